// The generated script package System/Skirvane.q as the game loads it, over
// the registered classes, in a fresh copy of this program: the classes keep
// their package, supers, flags and configuration, every row of every table
// lies where the table puts it, the turret's native binds by name, and the
// package is in the checksum database.
#include "ChildTests.h"
#include "ObjectTestSupport.h"
#include "ZrPackageFind.h"
#include "ZrVehicleMode.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string>
#include <unistd.h>

namespace
{
using ZrObjTest::FindProperty;
using ZrObjTest::Narrow;
} // namespace

TEST(SkirvanePackage, LoadsOverTheNativeClasses)
{
	EXPECT_EQ(ZrRunChildTest("SkirvanePackageChild.LayoutsMatchTheTables", {{"ZR_SKV_SYSTEM", ZR_SYSTEM_DIR}}),
	          ZrChildPassed);
}

TEST(SkirvanePackageChild, LayoutsMatchTheTables)
{
	const char* Dir = getenv("ZR_SKV_SYSTEM");
	ASSERT_NE(Dir, nullptr);
	ZrObjTest::EnsureObjects();
	RegisterEngineClasses();
	RegisterVehicleModeClasses();
	GIsClient = GIsServer = 1;
	ASSERT_EQ(chdir(Dir), 0);
	static FFileManagerLinux Files;
	Files.SetHomeDir(TEXT(""));
	Files.Init(0);
	GFileManager = &Files;
	GPackageSearchPaths.Paths.Empty();
	GPackageSearchPaths.Paths.AddItem(FString(appFromAnsi(Dir)) + TEXT("/*.q"));
	for (const TCHAR* Package : {TEXT("Core"), TEXT("Engine"), TEXT("Skirvane")})
		ASSERT_NE(UObject::LoadPackage(nullptr, Package, LF_NoWarning), nullptr) << Narrow(Package);

	// Every class: still the native one, in "Skirvane", with its super,
	// flags and configuration, and the script side's size.
	const FNativePackageInfo& Info = appVehicleModePackageInfo();
	ASSERT_EQ(Info.NumClasses, 15);
	for (INT i = 0; i < Info.NumClasses; i++)
	{
		UClass* C = *Info.Classes[i].Slot;
		ASSERT_NE(C, nullptr);
		const std::string What = Narrow(C->GetName());
		EXPECT_EQ(Narrow(C->GetOuter()->GetName()), "Skirvane") << What;
		EXPECT_NE(C->GetLinker(), nullptr) << What << " was not loaded from the file";
		EXPECT_EQ(C->ClassConfigName, FName(TEXT("System"))) << What;
		EXPECT_NE(C->GetSuperClass(), nullptr) << What;
	}
	EXPECT_EQ(ASKVVehicle::StaticClass()->ClassFlags & 0x804u, 0x804u);
	EXPECT_EQ(ASKVWeapon::StaticClass()->ClassFlags & 0x804u, 0x800u);
	EXPECT_EQ(ASKVImpactSparks::StaticClass()->ClassFlags & 0x804u, 0u);

	INT NumTables = 0;
	const FMemberTableInfo* Tables = appVehicleModeMemberTables(NumTables);
	ASSERT_GE(NumTables, 3);
	UPackage* Skirvane = FindObject<UPackage>(nullptr, TEXT("Skirvane"));
	for (INT t = 0; t < NumTables; t++)
	{
		const FMemberTableInfo& T = Tables[t];
		const std::string What = Narrow(T.ClassName);
		UClass* C = FindObject<UClass>(Skirvane, T.ClassName + 1);
		ASSERT_NE(C, nullptr) << What;
		EXPECT_EQ(C->GetPropertiesSize(), T.Size) << What;
		for (INT i = 0; i < T.Count; i++)
		{
			const FMemberRow& R = T.Rows[i];
			if (R.Kind == EMemberKind::Bits)
				continue;
			UProperty* P = FindProperty(C, R.Name);
			ASSERT_NE(P, nullptr) << What << "." << Narrow(R.Name);
			EXPECT_EQ(P->GetOwnerClass(), C) << What << "." << Narrow(R.Name);
			const ZrMemberLayout::FPlace Place = ZrMemberLayout::Walk(T.Rows, T.Count, T.Start, i);
			EXPECT_EQ(P->Offset, Place.Offset) << What << "." << Narrow(R.Name);
			if (R.Kind == EMemberKind::Bool)
			{
				EXPECT_EQ(static_cast<UBoolProperty*>(P)->BitMask, 1u << Place.Bit) << What << "." << Narrow(R.Name);
			}
		}
		// The events the native code raises are script functions.
		for (INT e = 0; e < T.NumEvents; e++)
			EXPECT_NE(FindField<UFunction>(C, T.Events[e].Name), nullptr) << What << "." << Narrow(T.Events[e].Name);
	}
	// The turret's pitch limit binds by name.
	UFunction* Limit = FindField<UFunction>(ASKVWeapon::StaticClass(), TEXT("LimitPitch"));
	ASSERT_NE(Limit, nullptr);
	EXPECT_TRUE(Limit->FunctionFlags & FUNC_Native);
	EXPECT_NE(Limit->Func, nullptr);

	// The package is in the checksum database: its quick digest is there.
	UMasterMD5Commandlet* Digester =
	    ConstructObject<UMasterMD5Commandlet>(UMasterMD5Commandlet::StaticClass(), UObject::GetTransientPackage());
	FString Digest, Guid;
	ASSERT_TRUE(Digester->DoQuickMD5(TEXT("Skirvane.q"), Digest, Guid));
	TArray<BYTE> Md5;
	ASSERT_TRUE(appLoadFileToArray(Md5, TEXT("Packages.md5"), &Files));
	const std::string Bytes(reinterpret_cast<const char*>(Md5.GetData()), Md5.Num());
	EXPECT_NE(Bytes.find(Narrow(*Digest)), std::string::npos) << "Skirvane.q's digest " << Narrow(*Digest);
	ZrEndChild();
}
