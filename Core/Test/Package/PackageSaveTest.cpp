// Saving packages: the saving linker's references, the file's tables and
// their order, conformal saves, failures that must leave the old file as it
// was, and a round trip of objects of every property kind through a file
// loaded in a fresh process.
//
// The fresh process is this test program started again with a test filter
// that selects one PackageSaveChild test and environment variables that
// name the files; without them those tests skip.
#include "ChildTests.h"
#include "PackageTestSupport.h"
#include "PropertyCompoundSupport.h"
#include "SavedKindsSupport.h"
#include "TestSupport.h"
#include "ZrConfigCacheIni.h"
#include "ZrFileManagerLinux.h"

#include <dirent.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

using namespace ZrPkgTest;
using namespace ZrPropTest;
using namespace ZrSavedKinds;
using ZrObjTest::Narrow;

namespace
{
using ZrTest::ReadFile;
using ZrTest::ToFString;
using ZrTest::UniqueName;

void WriteFile(const std::string& Path, const std::string& Bytes)
{
	std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
	Out << Bytes;
}

using ZrPkgTest::ListDir;
using FSaveDir = ZrPkgTest::FPackageDir;

// Collects what a save reports.
class FErrorText : public FOutputDevice
{
public:
	FString Text;
	void Serialize(const TCHAR* V, EName) override
	{
		Text += V;
		Text += TEXT("\n");
	}
	UBOOL Has(const TCHAR* Part) const { return appStrfind(*Text, Part) != nullptr; }
};

// The summary of a package file's bytes.
FPackageFileSummary ReadSummary(const std::string& Bytes)
{
	TArray<BYTE> Data;
	Data.Add(INT(Bytes.size()));
	if (Bytes.size())
		appMemcpy(Data.GetData(), Bytes.data(), INT(Bytes.size()));
	FBufferReader R(Data);
	FPackageFileSummary Sum;
	R << Sum;
	return Sum;
}

// The file system's view and the contexts of a client and a server, as the
// loader needs them; restored afterwards.
class FSaveEnvironment
{
public:
	FSaveEnvironment()
	{
		ZrObjTest::EnsureObjects();
		OldClient = GIsClient;
		OldServer = GIsServer;
		GIsClient = GIsServer = 1;
		FM.Init(0);
		OldManager = GFileManager;
		GFileManager = &FM;
		OldPaths = GPackageSearchPaths;
		// New package GUIDs ask for the host's address under this lock.
		OldHostLock = gethostbyname_mutex;
		if (!gethostbyname_mutex)
			gethostbyname_mutex = &HostLock;
		// Warnings (named events) reach the devices as they do once the
		// system exists.
		OldSysCreated = GSysCreated;
		GSysCreated = 1;
	}
	~FSaveEnvironment()
	{
		ResetAllLoaders();
		GSysCreated = OldSysCreated;
		gethostbyname_mutex = OldHostLock;
		GPackageSearchPaths = OldPaths;
		GFileManager = OldManager;
		GIsClient = OldClient;
		GIsServer = OldServer;
	}
	void SearchIn(const std::string& Dir)
	{
		GPackageSearchPaths.Paths.Empty();
		GPackageSearchPaths.Paths.AddItem(ToFString(Dir) + TEXT("/*.q"));
	}

	FFileManagerLinux FM;
	FFileManager* OldManager = nullptr;
	FPackageSearchPaths OldPaths;
	FCriticalSection HostLock;
	FCriticalSection* OldHostLock = nullptr;
	UBOOL OldClient = 0, OldServer = 0, OldSysCreated = 0;
};

// The text with every character above 255 as \uXXXX.
std::string Escaped(const FString& S)
{
	std::string Out;
	for (const TCHAR* P = *S; *P; P++)
	{
		if (*P < 256)
			Out += char(*P);
		else
		{
			char Buf[8];
			snprintf(Buf, sizeof(Buf), "\\u%04X", unsigned(*P));
			Out += Buf;
		}
	}
	return Out;
}

// Every object inside Pkg, sorted by path: its class and path; properties
// with their kind, layout and flags; objects of script classes with the
// text of every element of every property.
std::string DumpPackage(UObject* Pkg)
{
	std::vector<std::string> Lines;
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
	{
		UObject* Obj = UObject::GetIndexedObject(i);
		if (!Obj || !Obj->IsIn(Pkg))
			continue;
		std::string Text = Narrow(Obj->GetFullName());
		if (UProperty* P = Cast<UProperty>(Obj))
			Text += " offset " + std::to_string(P->Offset) + " dim " + std::to_string(P->ArrayDim) + " size " +
			        std::to_string(P->ElementSize) + " flags " + std::to_string(P->PropertyFlags);
		if (UStruct* S = Cast<UStruct>(Obj))
			Text += " super " + Narrow(GetFullNameSafe(S->GetSuperStruct())) + " size " +
			        std::to_string(S->GetPropertiesSize());
		Lines.push_back(Text);
		UClass* C = Obj->GetClass();
		if (C->GetOuter() != Pkg)
			continue;
		for (TFieldIterator<UProperty> It(C); It; ++It)
			for (INT j = 0; j < It->ArrayDim; j++)
			{
				FString Value;
				It->ExportTextItem(Value, reinterpret_cast<BYTE*>(Obj) + It->Offset + j * It->ElementSize, nullptr,
				                   PORT_None);
				Lines.push_back(Narrow(Obj->GetPathName()) + "." + Narrow(It->GetName()) + "[" + std::to_string(j) +
				                "]=" + Escaped(Value));
			}
	}
	std::sort(Lines.begin(), Lines.end());
	std::string Out;
	for (const std::string& L : Lines)
		Out += L + "\n";
	return Out;
}

// The T3D export of every object inside Pkg, as the console's or the
// editor's export makes it, in path order; each object's text is headed by
// its full name.
std::string ExportPackage(UObject* Pkg)
{
	std::vector<std::pair<std::string, std::string>> Objects;
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
	{
		UObject* Obj = UObject::GetIndexedObject(i);
		if (!Obj || !Obj->IsIn(Pkg))
			continue;
		FStringOutputDevice Out;
		UExporter::ExportToOutputDevice(Obj, nullptr, Out, TEXT("T3D"), 0);
		Objects.emplace_back(Narrow(Obj->GetFullName()), Escaped(Out));
	}
	std::sort(Objects.begin(), Objects.end());
	std::string Text;
	for (const auto& O : Objects)
		Text += "== " + O.first + "\n" + O.second;
	return Text;
}

// Runs one PackageSaveChild test in a fresh copy of this program with the
// given environment; its exit code (ChildPassed when the child test passed).
INT RunChild(const char* TestName, std::initializer_list<std::pair<const char*, std::string>> Env)
{
	return ZrRunChildTest((std::string("PackageSaveChild.") + TestName).c_str(), Env);
}

const char* ChildEnv(const char* Name)
{
	return getenv(Name);
}

constexpr INT ChildPassed = ZrChildPassed;
void EndChild()
{
	ZrEndChild();
}
} // namespace

/*-----------------------------------------------------------------------------
    Tests.
-----------------------------------------------------------------------------*/

class PackageSaveTest : public ::testing::Test
{
protected:
	~PackageSaveTest() noexcept override {}

	FSaveEnvironment Env;
	FSaveDir Dir;
	FErrorText Errors;

	UBOOL Save(UObject* Pkg, const std::string& File, ULinkerLoad* Conform = nullptr, DWORD TopFlags = RF_Public)
	{
		Errors.Text = FString();
		return UObject::SavePackage(Pkg, nullptr, TopFlags, *ToFString(Dir.Path(File)), &Errors, Conform);
	}
	// A package of text buffers named Names, each public.
	UPackage* TextBuffers(const std::string& PkgName, std::initializer_list<const TCHAR*> Names)
	{
		UPackage* Pkg = UObject::CreatePackage(nullptr, *ToFString(PkgName));
		for (const TCHAR* Name : Names)
			UObject::StaticConstructObject(UTextBuffer::StaticClass(), Pkg, FName(Name), RF_Public);
		return Pkg;
	}
};

TEST_F(PackageSaveTest, SummaryCarriesTagVersionFlagsAndOneGeneration)
{
	const std::string Name = UniqueName("SumPkg");
	UPackage* Pkg = TextBuffers(Name, {TEXT("One"), TEXT("Two")});
	ASSERT_TRUE(Save(Pkg, Name + ".q")) << Narrow(Errors.Text);
	const std::string Bytes = ReadFile(Dir.Path(Name + ".q"));
	ASSERT_GE(Bytes.size(), 64u);
	EXPECT_EQ(Bytes.substr(0, 8), std::string("\xC1\x83\x2A\x9E\x7F\x00\x1D\x00", 8));
	const FPackageFileSummary Sum = ReadSummary(Bytes);
	EXPECT_TRUE(Sum.PackageFlags & PKG_Downloadable);
	EXPECT_TRUE(Pkg->PackageFlags & PKG_Downloadable);
	EXPECT_EQ(Sum.ExportCount, 2);
	ASSERT_EQ(Sum.Generations.Num(), 1);
	EXPECT_EQ(Sum.Generations(0), FGenerationInfo(Sum.ExportCount, Sum.NameCount));
	// The tables follow the summary, names first, exports last.
	EXPECT_LT(Sum.NameOffset, Sum.ImportOffset);
	EXPECT_LT(Sum.ImportOffset, Sum.ExportOffset);
	// Only the target is left in the folder: no temporary file.
	EXPECT_EQ(ListDir(Dir.Root), std::vector<std::string>{Name + ".q"});

	// Each plain save gets a new GUID.
	ASSERT_TRUE(Save(Pkg, Name + ".q"));
	const FPackageFileSummary Again = ReadSummary(ReadFile(Dir.Path(Name + ".q")));
	EXPECT_FALSE(Again.Guid == Sum.Guid);
	EXPECT_EQ(Again.Generations.Num(), 1);
}

TEST_F(PackageSaveTest, OfficialSettingMarksThePackageOfficial)
{
	// An ini cache whose "Official.ini" is never written back.
	FConfigCacheIni* Cache = new FConfigCacheIni();
	Cache->Init(TEXT("SaveTestSystem.ini"), TEXT("SaveTestUser.ini"), 0);
	Cache->Detach(TEXT("Official.ini"));
	Cache->SetBool(TEXT("Packages"), TEXT("SavePackagesAsOfficial"), 1, TEXT("Official.ini"));
	FConfigCache* OldConfig = GConfig;
	GConfig = Cache;
	const std::string Name = UniqueName("Official");
	UPackage* Pkg = TextBuffers(Name, {TEXT("Thing")});
	const UBOOL Saved = Save(Pkg, Name + ".q");
	GConfig = OldConfig;
	delete Cache;
	ASSERT_TRUE(Saved) << Narrow(Errors.Text);
	EXPECT_EQ(ReadSummary(ReadFile(Dir.Path(Name + ".q"))).PackageFlags & (PKG_Downloadable | PKG_Official),
	          DWORD(PKG_Downloadable | PKG_Official));
}

TEST_F(PackageSaveTest, EmptyPackageAndNonPackageRoot)
{
	// Nothing carries the top-level flags: empty tables, one generation.
	const std::string Name = UniqueName("EmptyPkg");
	UPackage* Pkg = UObject::CreatePackage(nullptr, *ToFString(Name));
	UObject::StaticConstructObject(UTextBuffer::StaticClass(), Pkg, FName(TEXT("Private")), 0);
	ASSERT_TRUE(Save(Pkg, Name + ".q"));
	const FPackageFileSummary Sum = ReadSummary(ReadFile(Dir.Path(Name + ".q")));
	EXPECT_EQ(Sum.NameCount, 0);
	EXPECT_EQ(Sum.ImportCount, 0);
	EXPECT_EQ(Sum.ExportCount, 0);
	ASSERT_EQ(Sum.Generations.Num(), 1);
	EXPECT_EQ(Sum.Generations(0), FGenerationInfo(0, 0));
	UObject* Loaded = UObject::LoadPackage(nullptr, *ToFString(Dir.Path(Name + ".q")), LF_Quiet | LF_NoWarning);
	EXPECT_EQ(Loaded, Pkg);
	ResetAllLoaders();

	// A root that is not a package stores package flags 0.
	UObject* Root = UObject::StaticConstructObject(UTextBuffer::StaticClass(), Pkg, FName(TEXT("Root")), RF_Public);
	UObject::StaticConstructObject(UTextBuffer::StaticClass(), Root, FName(TEXT("Inside")), RF_Public);
	ASSERT_TRUE(Save(Root, "Root.q")) << Narrow(Errors.Text);
	const FPackageFileSummary RootSum = ReadSummary(ReadFile(Dir.Path("Root.q")));
	EXPECT_EQ(RootSum.PackageFlags, 0u);
	EXPECT_EQ(RootSum.ExportCount, 1);
}

TEST_F(PackageSaveTest, ReferencesWriteMappedCompactIndicesAndRefuseUnmapped)
{
	UPackage* Pkg = TextBuffers(UniqueName("RefPkg"), {TEXT("Exported"), TEXT("Imported")});
	UObject* Exported = FindObject<UObject>(Pkg, TEXT("Exported"));
	UObject* Imported = FindObject<UObject>(Pkg, TEXT("Imported"));
	const FName Named(TEXT("NameAtSixtyFour"));
	const std::string Path = Dir.Path("Refs.bin");

	auto OpenLinker = [&]()
	{
		ULinkerSave* L = static_cast<ULinkerSave*>(
		    UObject::StaticConstructObject(ULinkerSave::StaticClass(), UObject::GetTransientPackage()));
		L->Open(Pkg, *ToFString(Path));
		return L;
	};
	auto Destroy = [](ULinkerSave* L)
	{
		L->ConditionalDestroy();
		delete L;
	};
	Exported->SetFlags(RF_ExportTag);
	Imported->SetFlags(RF_ImportTag);
	Named.SetFlags(RF_ExportTag);

	ULinkerSave* L = OpenLinker();
	EXPECT_EQ(L->ObjectIndices.Num(), UObject::GetObjectTableSize());
	EXPECT_EQ(L->NameIndices.Num(), FName::GetMaxNames());
	EXPECT_EQ(L->Summary.Tag, PACKAGE_FILE_TAG);
	EXPECT_EQ(DWORD(L->Summary.FileVersion), 0x001D007Fu);
	L->ObjectIndices(Exported->GetIndex()) = 1;
	L->ObjectIndices(Imported->GetIndex()) = -1;
	L->NameIndices(Named.GetIndex()) = 64;
	L->NameMap.AddZeroed(64);
	L->NameMap.AddItem(Named);
	UObject* None = nullptr;
	FName NameRef = Named;
	FArchive& Ar = *L;
	Ar << None << Exported << Imported << NameRef;
	EXPECT_EQ(L->Tell(), 5);
	ASSERT_TRUE(L->CloseFile());
	Destroy(L);
	EXPECT_EQ(ReadFile(Path), std::string("\x00\x01\x81\x40\x01", 5));

	// References the maps do not hold fail instead of writing index 0.
	struct FCase
	{
		const char* What;
		std::function<void(FArchive&)> Write;
	};
	UObject* Untagged =
	    UObject::StaticConstructObject(UTextBuffer::StaticClass(), Pkg, FName(TEXT("Untagged")), RF_Public);
	const FName Unmarked(TEXT("UnmarkedSaveName"));
	const FCase Cases[] = {
	    {"object neither exported nor imported",
	     [&](FArchive& A)
	     {
		     UObject* O = Untagged;
		     A << O;
	     }},
	    {"name not in the table",
	     [&](FArchive& A)
	     {
		     FName N = Unmarked;
		     A << N;
	     }},
	    {"object made after the maps",
	     [&](FArchive& A)
	     {
		     UObject* O = UObject::StaticConstructObject(UTextBuffer::StaticClass(), Pkg, NAME_None, RF_ExportTag);
		     A << O;
	     }},
	    {"tagged name whose entry is another name's",
	     [&](FArchive& A)
	     {
		     ULinkerSave& Linker = static_cast<ULinkerSave&>(A);
		     Linker.NameMap.AddItem(Named);
		     FName N = Unmarked;
		     N.SetFlags(RF_ExportTag);
		     Linker.NameIndices(N.GetIndex()) = 0;
		     A << N;
	     }},
	    {"name made after the maps",
	     [&](FArchive& A)
	     {
		     FName N(*FString::Printf(TEXT("MadeLater%i"), FName::GetMaxNames()));
		     N.SetFlags(RF_ExportTag);
		     A << N;
	     }},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		WriteFile(Path, "old");
		ULinkerSave* Bad = OpenLinker();
		UBOOL Threw = 0;
		try
		{
			C.Write(*Bad);
		}
		catch (FLoadError&)
		{
			Threw = 1;
		}
		EXPECT_TRUE(Threw);
		EXPECT_EQ(Bad->Tell(), 0);
		Destroy(Bad);
		// The linker was never closed: the old file stays.
		EXPECT_EQ(ReadFile(Path), "old");
	}
	EXPECT_EQ(ListDir(Dir.Root), std::vector<std::string>{"Refs.bin"});
	Exported->ClearFlags(RF_ExportTag);
	Imported->ClearFlags(RF_ImportTag);
	Named.ClearFlags(RF_ExportTag);
	Unmarked.ClearFlags(RF_ExportTag);
}

TEST_F(PackageSaveTest, TemporaryObjectsAreWrittenAsNoneAndMoreReferencedEntriesComeFirst)
{
	// Source package: Once referenced once, Many ten times.
	const std::string SrcName = UniqueName("OrderSrc");
	UPackage* Src = TextBuffers(SrcName, {TEXT("Once"), TEXT("Many")});
	ASSERT_TRUE(Save(Src, SrcName + ".q"));
	UObject* Once = FindObject<UObject>(Src, TEXT("Once"));
	UObject* Many = FindObject<UObject>(Src, TEXT("Many"));

	const std::string Name = UniqueName("OrderPkg");
	UPackage* Pkg = UObject::CreatePackage(nullptr, *ToFString(Name));
	UClass* C = MakePackageClass(Pkg, TEXT("RefHolder"));
	UObjectProperty* Refs = AddProp<UObjectProperty>(C, TEXT("Refs"), 0, 12);
	Refs->PropertyClass = UObject::StaticClass();
	FinishClass(C);
	UObject* Holder = UObject::StaticConstructObject(C, Pkg, FName(TEXT("Holder")), RF_Public);
	UObject* Temp = UObject::StaticConstructObject(UTextBuffer::StaticClass(), UObject::GetTransientPackage(),
	                                               FName(TEXT("TempThing")), RF_Temporary);
	UObject** Slots = reinterpret_cast<UObject**>(reinterpret_cast<BYTE*>(Holder) + Refs->Offset);
	Slots[0] = Once;
	for (INT i = 1; i <= 10; i++)
		Slots[i] = Many;
	Slots[11] = Temp;
	ASSERT_TRUE(Save(Pkg, Name + ".q")) << Narrow(Errors.Text);

	// The tables, read by a loader of the file.
	Env.SearchIn(Dir.Root);
	UObject::BeginLoad();
	ULinkerLoad* L =
	    UObject::GetPackageLinker(Pkg, *ToFString(Dir.Path(Name + ".q")), LF_Quiet | LF_NoWarning, nullptr, nullptr);
	UObject::EndLoad();
	ASSERT_NE(L, nullptr);
	INT iOnce = INDEX_NONE, iMany = INDEX_NONE;
	for (INT i = 0; i < L->ImportMap.Num(); i++)
	{
		EXPECT_NE(L->ImportMap(i).ObjectName, FName(TEXT("TempThing")));
		if (L->ImportMap(i).ObjectName == FName(TEXT("Once")))
			iOnce = i;
		if (L->ImportMap(i).ObjectName == FName(TEXT("Many")))
			iMany = i;
	}
	ASSERT_NE(iOnce, INDEX_NONE);
	ASSERT_NE(iMany, INDEX_NONE);
	EXPECT_LT(iMany, iOnce);
	// Names: the most used first (one tag per element of Refs).
	EXPECT_EQ(L->NameMap(0), FName(TEXT("Refs")));
	ResetAllLoaders();

	// The same file as another package: its holder has the references,
	// none for the temporary object.
	const std::string CopyName = UniqueName("OrderCopy");
	WriteFile(Dir.Path(CopyName + ".q"), ReadFile(Dir.Path(Name + ".q")));
	UObject* Copy = UObject::LoadPackage(nullptr, *ToFString(Dir.Path(CopyName + ".q")), LF_Quiet | LF_NoWarning);
	ASSERT_NE(Copy, nullptr);
	UObject* CopyHolder = FindObject<UObject>(Copy, TEXT("Holder"));
	ASSERT_NE(CopyHolder, nullptr);
	ASSERT_NE(CopyHolder->GetClass(), C);
	UObject** CopySlots = reinterpret_cast<UObject**>(reinterpret_cast<BYTE*>(CopyHolder) + Refs->Offset);
	EXPECT_EQ(CopySlots[0], Once);
	EXPECT_EQ(CopySlots[10], Many);
	EXPECT_EQ(CopySlots[11], nullptr);
}

TEST_F(PackageSaveTest, ReferencesThatCannotBeStoredFailAndLeaveTheOldFile)
{
	const std::string SrcName = UniqueName("PrivSrc");
	UPackage* Src = UObject::CreatePackage(nullptr, *ToFString(SrcName));
	UObject* Private = UObject::StaticConstructObject(UTextBuffer::StaticClass(), Src, FName(TEXT("Hidden")), 0);
	UObject* InTransient = UObject::StaticConstructObject(UTextBuffer::StaticClass(), UObject::GetTransientPackage(),
	                                                      FName(TEXT("Loose")), RF_Public);

	const std::string Name = UniqueName("PrivUser");
	UPackage* Pkg = UObject::CreatePackage(nullptr, *ToFString(Name));
	UClass* C = MakePackageClass(Pkg, TEXT("PrivHolder"));
	UObjectProperty* Ref = AddProp<UObjectProperty>(C, TEXT("Ref"));
	Ref->PropertyClass = UObject::StaticClass();
	FinishClass(C);
	UObject* Holder = UObject::StaticConstructObject(C, Pkg, FName(TEXT("User")), RF_Public);
	// Temporary but public, inside the package: never saved, so it could
	// only be an import of the package itself.
	UObject* Unsaved = UObject::StaticConstructObject(UTextBuffer::StaticClass(), Pkg, FName(TEXT("Scratch")),
	                                                  RF_Public | RF_Temporary);
	UObject*& Slot = *reinterpret_cast<UObject**>(reinterpret_cast<BYTE*>(Holder) + Ref->Offset);

	struct FCase
	{
		const char* What;
		UObject* Target;
		const TCHAR* Error;
	};
	const FCase Cases[] = {
	    {"private object of another package", Private, TEXT("FailedSavePrivate")},
	    {"object in the transient package", InTransient, TEXT("TransientImport")},
	    {"object inside the package that is not saved", Unsaved, TEXT("not saved with it")},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		Slot = Case.Target;
		WriteFile(Dir.Path(Name + ".q"), "previous contents");
		FCaptureLog Log;
		EXPECT_FALSE(Save(Pkg, Name + ".q"));
		EXPECT_TRUE(Errors.Has(Case.Error)) << Narrow(Errors.Text);
		if (Case.Target == Private)
		{
			EXPECT_TRUE(Log.Has(TEXT("Referencers of TextBuffer"))) << Narrow(Log.Text);
			EXPECT_TRUE(Log.Has(*(FString(TEXT("   PrivHolder ")) + ToFString(Name) + TEXT(".User"))))
			    << Narrow(Log.Text);
		}
		EXPECT_EQ(ReadFile(Dir.Path(Name + ".q")), "previous contents");
		EXPECT_EQ(ListDir(Dir.Root), std::vector<std::string>{Name + ".q"});
	}
	// With the reference gone the package saves.
	Slot = nullptr;
	EXPECT_TRUE(Save(Pkg, Name + ".q")) << Narrow(Errors.Text);
}

TEST_F(PackageSaveTest, ReadOnlyPlacesFailAndLeaveTheOldFile)
{
	const std::string Name = UniqueName("ReadOnly");
	UPackage* Pkg = TextBuffers(Name, {TEXT("Thing")});
	const std::string Target = Dir.Path(Name + ".q");
	WriteFile(Target, "old bytes");

	// Places no one can write to: a folder that does not exist, a target
	// that is a folder, a file system that takes no files.
	for (const std::string& Bad : {Dir.Path("missing/" + Name + ".q"), Dir.Root, std::string("/proc/" + Name + ".q")})
	{
		SCOPED_TRACE(Bad);
		EXPECT_FALSE(UObject::SavePackage(Pkg, nullptr, RF_Public, *ToFString(Bad), &Errors));
	}
	EXPECT_EQ(ReadFile(Target), "old bytes");
	EXPECT_EQ(ListDir(Dir.Root), std::vector<std::string>{Name + ".q"});

	if (geteuid() == 0)
	{
		// File modes do not bind the super-user: a child that has given up
		// its privileges tries to replace a file it may only read in a
		// folder it may only read.
		chmod(Dir.Root.c_str(), 0755);
		chmod(Target.c_str(), 0644);
		EXPECT_EQ(RunChild("SaveWithoutPrivileges", {{"ZR_SAVE_CHILD_FILE", Target}}), ChildPassed);
		chmod(Dir.Root.c_str(), 0700);
	}
	else
	{
		// A read-only target in a writable folder.
		chmod(Target.c_str(), 0400);
		EXPECT_FALSE(Save(Pkg, Name + ".q"));
		EXPECT_TRUE(Errors.Has(TEXT("OpenFailed"))) << Narrow(Errors.Text);
		chmod(Target.c_str(), 0600);
		// A writable target in a read-only folder: no temporary file can
		// be made beside it.
		chmod(Dir.Root.c_str(), 0500);
		EXPECT_FALSE(Save(Pkg, Name + ".q"));
		chmod(Dir.Root.c_str(), 0700);
	}
	EXPECT_EQ(ReadFile(Target), "old bytes");
	EXPECT_EQ(ListDir(Dir.Root), std::vector<std::string>{Name + ".q"});
}

TEST(PackageSaveChild, SaveWithoutPrivileges)
{
	const char* File = ChildEnv("ZR_SAVE_CHILD_FILE");
	if (!File)
		GTEST_SKIP() << "started by PackageSaveTest.ReadOnlyPlacesFailAndLeaveTheOldFile";
	// The user and group "nobody" of most systems.
	const gid_t Nobody = 65534;
	ASSERT_EQ(setgroups(0, nullptr), 0);
	ASSERT_EQ(setgid(Nobody), 0);
	ASSERT_EQ(setuid(Nobody), 0);
	FSaveEnvironment Env;
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("Unprivileged"));
	UObject::StaticConstructObject(UTextBuffer::StaticClass(), Pkg, FName(TEXT("Thing")), RF_Public);
	FErrorText Errors;
	EXPECT_FALSE(UObject::SavePackage(Pkg, nullptr, RF_Public, appFromAnsi(File), &Errors));
	EXPECT_TRUE(Errors.Has(TEXT("OpenFailed"))) << Narrow(Errors.Text);
	EndChild();
}

TEST_F(PackageSaveTest, FullDiskFailsAndLeavesTheOldFile)
{
	const std::string Target = Dir.Path("Full.q");
	std::string Old(3000, 'x');
	WriteFile(Target, Old);
	const INT Code = RunChild("SaveUnderFileSizeLimit", {{"ZR_SAVE_CHILD_FILE", Target}});
	EXPECT_EQ(Code, ChildPassed);
	EXPECT_EQ(ReadFile(Target), Old);
	EXPECT_EQ(ListDir(Dir.Root), std::vector<std::string>{"Full.q"});
}

TEST(PackageSaveChild, SaveUnderFileSizeLimit)
{
	const char* File = ChildEnv("ZR_SAVE_CHILD_FILE");
	if (!File)
		GTEST_SKIP() << "started by PackageSaveTest.FullDiskFailsAndLeavesTheOldFile";
	FSaveEnvironment Env;
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("FullDisk"));
	// A class whose one string holds a megabyte.
	UClass* C = MakePackageClass(Pkg, TEXT("BigHolder"));
	UStrProperty* S = AddProp<UStrProperty>(C, TEXT("Payload"));
	FinishClass(C);
	UObject* Holder = UObject::StaticConstructObject(C, Pkg, FName(TEXT("Holder")), RF_Public);
	FString& Payload = *reinterpret_cast<FString*>(reinterpret_cast<BYTE*>(Holder) + S->Offset);
	Payload = TEXT("0123456789abcdef");
	while (Payload.Len() < 1 << 20)
		Payload += FString(Payload);

	signal(SIGXFSZ, SIG_IGN);
	rlimit Limit;
	ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Limit), 0);
	Limit.rlim_cur = 256 * 1024;
	ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Limit), 0);
	FErrorText Errors;
	EXPECT_FALSE(UObject::SavePackage(Pkg, nullptr, RF_Public, appFromAnsi(File), &Errors));
	EXPECT_TRUE(Errors.Text.Len() > 0);
	EndChild();
}

TEST_F(PackageSaveTest, DeletePackageClosesItsLoadersAndRemovesTheFile)
{
	const std::string Name = UniqueName("Doomed");
	UPackage* Pkg = TextBuffers(Name, {TEXT("One")});
	ASSERT_TRUE(Save(Pkg, Name + ".q"));
	// Under another name, so that the load makes new objects.
	const std::string CopyName = UniqueName("DoomedCopy");
	WriteFile(Dir.Path(CopyName + ".q"), ReadFile(Dir.Path(Name + ".q")));
	const INT LoadersBefore = UObject::GObjLoaders.Num();
	EXPECT_TRUE(UObject::DeletePackage(*ToFString(Dir.Path(CopyName + ".q"))));
	EXPECT_EQ(UObject::GObjLoaders.Num(), LoadersBefore);
	EXPECT_EQ(ListDir(Dir.Root), std::vector<std::string>{Name + ".q"});
	// The objects stay, with their data.
	UObject* Copy = UObject::StaticFindObject(nullptr, ANY_PACKAGE, *(ToFString(CopyName) + TEXT(".One")));
	ASSERT_NE(Copy, nullptr);
	EXPECT_EQ(Copy->GetLinker(), nullptr);
	EXPECT_FALSE(Copy->GetFlags() & RF_NeedLoad);
}

TEST_F(PackageSaveTest, ConformalSaveKeepsGuidNamesAndExportPositions)
{
	const std::string Name = UniqueName("Conform");
	const std::string File = Name + ".q";
	UPackage* Pkg = TextBuffers(Name, {TEXT("Alpha"), TEXT("Beta"), TEXT("Gamma"), TEXT("Delta")});
	ASSERT_TRUE(Save(Pkg, File));
	const FPackageFileSummary First = ReadSummary(ReadFile(Dir.Path(File)));

	auto OpenOld = [&]()
	{
		UObject::BeginLoad();
		ULinkerLoad* L =
		    UObject::GetPackageLinker(Pkg, *ToFString(Dir.Path(File)), LF_Quiet | LF_NoWarning, nullptr, nullptr);
		UObject::EndLoad();
		return L;
	};
	ULinkerLoad* Old = OpenOld();
	ASSERT_NE(Old, nullptr);
	const TArray<FName> OldNames = Old->NameMap;
	TArray<FName> OldExports;
	for (INT i = 0; i < Old->ExportMap.Num(); i++)
		OldExports.AddItem(Old->ExportMap(i).ObjectName);

	// Beta goes, Epsilon comes; the package now uses fewer names.
	FindObject<UObject>(Pkg, TEXT("Beta"))->ClearFlags(RF_Public);
	UObject::StaticConstructObject(UTextBuffer::StaticClass(), Pkg, FName(TEXT("Epsilon")), RF_Public);
	FindObject<UObject>(Pkg, TEXT("Gamma"))->ClearFlags(RF_Public);
	FindObject<UObject>(Pkg, TEXT("Delta"))->ClearFlags(RF_Public);
	FCaptureLog Log;
	ASSERT_TRUE(Save(Pkg, File, Old)) << Narrow(Errors.Text);
	EXPECT_TRUE(Log.Has(TEXT("Generation 2"))) << Narrow(Log.Text);
	const FPackageFileSummary Second = ReadSummary(ReadFile(Dir.Path(File)));
	EXPECT_EQ(Second.Guid, First.Guid);
	ASSERT_EQ(Second.Generations.Num(), 2);
	EXPECT_EQ(Second.Generations(0), First.Generations(0));
	EXPECT_EQ(Second.Generations(1), FGenerationInfo(Second.ExportCount, Second.NameCount));

	ULinkerLoad* New = OpenOld();
	ASSERT_NE(New, nullptr);
	ASSERT_GE(New->NameMap.Num(), OldNames.Num());
	for (INT i = 0; i < OldNames.Num(); i++)
		EXPECT_EQ(New->NameMap(i), OldNames(i)) << "name " << i;
	ASSERT_EQ(New->ExportMap.Num(), OldExports.Num() + 1);
	for (INT i = 0; i < OldExports.Num(); i++)
	{
		const FName Expected = OldExports(i) == FName(TEXT("Alpha")) ? OldExports(i) : FName(NAME_None);
		EXPECT_EQ(New->ExportMap(i).ObjectName, Expected) << "export " << i;
		if (Expected == NAME_None)
		{
			EXPECT_EQ(New->ExportMap(i).ObjectFlags, 0u);
		}
	}
	EXPECT_EQ(New->ExportMap.Last().ObjectName, FName(TEXT("Epsilon")));

	// A third save, conformed to the second, changes no position.
	FindObject<UObject>(Pkg, TEXT("Beta"))->SetFlags(RF_Public);
	ASSERT_TRUE(Save(Pkg, File, New)) << Narrow(Errors.Text);
	ULinkerLoad* Third = OpenOld();
	ASSERT_NE(Third, nullptr);
	EXPECT_EQ(Third->Summary.Guid, First.Guid);
	EXPECT_EQ(Third->Summary.Generations.Num(), 3);
	const INT BetaAt = OldExports.FindItemIndex(FName(TEXT("Beta")));
	ASSERT_NE(BetaAt, INDEX_NONE);
	// Beta's earlier slot is empty in the second file, so Beta returns at
	// the end.
	EXPECT_EQ(Third->ExportMap(BetaAt).ObjectName, FName(NAME_None));
	EXPECT_EQ(Third->ExportMap(OldExports.Num()).ObjectName, FName(TEXT("Epsilon")));
	EXPECT_EQ(Third->ExportMap.Last().ObjectName, FName(TEXT("Beta")));
	UObject* Loaded = UObject::LoadPackage(nullptr, *ToFString(Dir.Path(File)), LF_Quiet | LF_NoWarning);
	EXPECT_EQ(Loaded, Pkg);
}

TEST_F(PackageSaveTest, EveryPropertyKindRoundTripsThroughAFreshProcess)
{
	const std::string SrcName = UniqueName("KindsSrc");
	UPackage* Src = TextBuffers(SrcName, {TEXT("Shared")});
	ASSERT_TRUE(Save(Src, SrcName + ".q")) << Narrow(Errors.Text);

	const std::string Name = UniqueName("Kinds");
	FKindsPackage P(Name, FindObject<UObject>(Src, TEXT("Shared")));
	const std::string Before = DumpPackage(P.Pkg);
	const std::string ExportBefore = ExportPackage(P.Pkg);
	ASSERT_TRUE(Save(P.Pkg, Name + ".q")) << Narrow(Errors.Text);
	// Saving changes nothing in memory.
	EXPECT_EQ(DumpPackage(P.Pkg), Before);
	EXPECT_EQ(ExportPackage(P.Pkg), ExportBefore);
	WriteFile(Dir.Path("before.txt"), Before);

	const INT Code = RunChild(
	    "LoadAndDump", {{"ZR_SAVE_CHILD_DIR", Dir.Root}, {"ZR_SAVE_CHILD_PKG", Name}, {"ZR_SAVE_CHILD_SRC", SrcName}});
	EXPECT_EQ(Code, ChildPassed);
	const std::string After = ReadFile(Dir.Path("after.txt"));
	EXPECT_EQ(After, Before);
	// The text export of every object reads the same in the loading process.
	EXPECT_EQ(ReadFile(Dir.Path("export.txt")), ExportBefore);
	// The export covers every kind, with the references spelled as paths.
	for (const std::string& Line : std::vector<std::string>{"Begin Object Class=Holder Name=Thing",
	                                                        "B=200",
	                                                        "I=-123456",
	                                                        "Flag2=True",
	                                                        "F=0.156250",
	                                                        "O=TextBuffer'" + SrcName + ".Shared'",
	                                                        "Peer=Holder'" + Name + ".Other'",
	                                                        "C=Core.TextBuffer",
	                                                        "N=\"SomeSavedName\"",
	                                                        "S=\"Text with \"quotes\" and \\u263A\"",
	                                                        "A(4)=13",
	                                                        "AS(2)=\"third\"",
	                                                        "AV(0)=(X=1.500000)",
	                                                        "AV(1)=(Tag=\"ElementTag\")",
	                                                        "V=(Y=-7.250000,Tag=\"VecTag\")",
	                                                        "FI(2)=30",
	                                                        "FS(1)=\"second of two\"",
	                                                        "FA=(0.000000,2.000000,0.000000,4.000000)",
	                                                        "Begin Object Class=Holder Name=Other",
	                                                        "Flag=True",
	                                                        "Peer=Holder'" + Name + ".Thing'"})
		EXPECT_NE(ExportBefore.find(Line), std::string::npos) << Line << "\n" << ExportBefore;
	// The dump covers what it should.
	EXPECT_NE(Before.find(Name + ".Thing.O[0]=TextBuffer'" + SrcName + ".Shared'"), std::string::npos) << Before;
	EXPECT_NE(Before.find(Name + ".Thing.FS[1]="), std::string::npos) << Before;
	EXPECT_NE(Before.find(Name + ".Thing.AV[0]="), std::string::npos) << Before;
	EXPECT_NE(Before.find("and \\u263A"), std::string::npos) << Before;
}

TEST(PackageSaveChild, LoadAndDump)
{
	const char* DirText = ChildEnv("ZR_SAVE_CHILD_DIR");
	const char* PkgText = ChildEnv("ZR_SAVE_CHILD_PKG");
	const char* SrcText = ChildEnv("ZR_SAVE_CHILD_SRC");
	if (!DirText || !PkgText || !SrcText)
		GTEST_SKIP() << "started by PackageSaveTest.EveryPropertyKindRoundTripsThroughAFreshProcess";
	FSaveEnvironment Env;
	Env.SearchIn(DirText);
	// Nothing of either package is in this process yet.
	ASSERT_EQ(UObject::StaticFindObject(nullptr, ANY_PACKAGE, appFromAnsi(PkgText)), nullptr);
	const std::string Path = std::string(DirText) + "/" + PkgText + ".q";
	UObject* Pkg = UObject::LoadPackage(nullptr, appFromAnsi(Path.c_str()), LF_Quiet | LF_NoWarning);
	ASSERT_NE(Pkg, nullptr);
	UObject* Thing = UObject::StaticFindObject(nullptr, Pkg, TEXT("Thing"));
	ASSERT_NE(Thing, nullptr);
	// The import from the second package was loaded from its own file.
	UObject* Shared = UObject::StaticFindObject(nullptr, ANY_PACKAGE, *(ToFString(SrcText) + TEXT(".Shared")));
	ASSERT_NE(Shared, nullptr);
	EXPECT_EQ(Shared->GetClass(), UTextBuffer::StaticClass());
	WriteFile(std::string(DirText) + "/after.txt", DumpPackage(Pkg));
	WriteFile(std::string(DirText) + "/export.txt", ExportPackage(Pkg));
	EndChild();
}
