// Damaged packages found by fuzzing the loader: each must fail its load
// cleanly and leave every remaining object whole.
#include "FFileManagerLinux.h"
#include "PackageTestSupport.h"

#include <set>

using namespace ZrPkgTest;

namespace
{
// Every live object's outer and class are live objects too.
void ExpectObjectTableWhole()
{
	std::set<UObject*> Live;
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
		if (UObject* Obj = UObject::GetIndexedObject(i))
			Live.insert(Obj);
	for (UObject* Obj : Live)
	{
		EXPECT_TRUE(!Obj->GetOuter() || Live.count(Obj->GetOuter())) << "an object outlived its outer";
		EXPECT_TRUE(Live.count(Obj->GetClass())) << "an object outlived its class";
	}
}

class PackageLoadDamageTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ZrObjTest::EnsureObjects();
		OldClient = GIsClient;
		OldServer = GIsServer;
		GIsClient = GIsServer = 1;
		FM.Init(0);
		OldManager = GFileManager;
		GFileManager = &FM;
	}
	void TearDown() override
	{
		ResetAllLoaders();
		GFileManager = OldManager;
		GIsClient = OldClient;
		GIsServer = OldServer;
	}

	UObject* Load(const char* File, const TArray<BYTE>& Bytes)
	{
		const FString Path = Dir.Save(File, Bytes);
		return UObject::LoadPackage(nullptr, *Path, LF_Quiet | LF_NoWarning);
	}

	FPackageDir Dir;
	FFileManagerLinux FM;
	FFileManager* OldManager = nullptr;
	UBOOL OldClient = 0, OldServer = 0;
};
} // namespace

// A package may mark its exports native. When its load fails, the objects
// it made go whatever their flags say: a "native" export kept after its
// outer and class were destroyed would point at freed memory.
TEST_F(PackageLoadDamageTest, FailedLoadDestroysExportsMarkedNative)
{
	FTestPackage P;
	const INT CorePkg = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
	const INT PackageClass = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("Package"));
	const INT TextBuffer = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("TextBuffer"));
	const DWORD NativeFlags = DWORD(RF_Public) | RF_LoadContextFlags | RF_Native;
	const INT Group = P.Export(PackageClass, 0, 0, TEXT("Group"), TArray<BYTE>());
	P.Export(TextBuffer, 0, Group, TEXT("Child"), P.PlainData(), NativeFlags);
	// Damaged data: a property name outside the name table.
	TArray<BYTE> Bad;
	Bad.AddItem(0x3F);
	P.Export(TextBuffer, 0, Group, TEXT("Broken"), Bad, NativeFlags);
	EXPECT_EQ(Load("NativeMarked.q", P.Write()), nullptr);
	EXPECT_EQ(UObject::StaticFindObject(nullptr, ANY_PACKAGE, TEXT("NativeMarked.Group.Child")), nullptr);
	ExpectObjectTableWhole();
}

// A load that succeeds keeps its exports marked native.
TEST_F(PackageLoadDamageTest, LoadedExportsMarkedNativeLoad)
{
	FTestPackage P;
	const INT CorePkg = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
	const INT TextBuffer = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("TextBuffer"));
	P.Export(TextBuffer, 0, 0, TEXT("Child"), P.PlainData(), DWORD(RF_Public) | RF_LoadContextFlags | RF_Native);
	UObject* Pkg = Load("NativeLoaded.q", P.Write());
	ASSERT_NE(Pkg, nullptr);
	EXPECT_NE(UObject::StaticFindObject(nullptr, ANY_PACKAGE, TEXT("NativeLoaded.Child")), nullptr);
	ExpectObjectTableWhole();
}
