// The generated Engine.q holds the cache classes and structs laid out as
// their member tables say, and the standard content of three editions.
// Loaded in a fresh process, as the game loads it.
#include "CacheTestSupport.h"
#include "ChildTests.h"
#include "ZrFileManagerLinux.h"
#include "ZrPackageFind.h"

#include <unistd.h>

using namespace ZrCacheTest;

namespace
{
// Compares the classes and structs loaded from the Engine and VAzar packages with the member
// tables of the C++ code. The first test only starts the second in a child process and passes it
// the package folder in a variable. The child sets up its own file manager and search path, loads
// Core, Engine and VAzar in that order, then finds the type for each table and checks its size and
// member offsets by name. Fixed native numbers and a few default values are checked last.
UProperty* OwnProperty(UStruct* S, const TCHAR* Name)
{
	for (UField* F = S->Children; F; F = F->Next)
		if (F->IsA(UProperty::StaticClass()) && appStricmp(F->GetName(), Name) == 0)
			return static_cast<UProperty*>(F);
	return nullptr;
}

void CompareWithTable(UStruct* S, const FMemberTableInfo& T)
{
	const std::string What = Narrow(T.ClassName);
	ASSERT_NE(S, nullptr) << What;
	// A type registered by C++ alone could pass the size check; a linker shows that it came from
	// the package file.
	EXPECT_NE(S->GetLinker(), nullptr) << What << " was not loaded from the file";
	EXPECT_EQ(S->GetPropertiesSize(), T.Size) << What;
	for (INT i = 0; i < T.Count; i++)
	{
		const FMemberRow& R = T.Rows[i];
		if (R.Kind == EMemberKind::Bits)
			continue;
		UProperty* P = OwnProperty(S, R.Name);
		ASSERT_NE(P, nullptr) << What << "." << Narrow(R.Name);
		// Walk gets the whole table and the index of the row, since an offset depends on the rows
		// before it.
		EXPECT_EQ(P->Offset, ZrMemberLayout::Walk(T.Rows, T.Count, T.Start, i).Offset) << What << "." << Narrow(R.Name);
	}
}
} // namespace

TEST(CachePackageTest, EngineHoldsTheCacheClasses)
{
	EXPECT_EQ(ZrRunChildTest("CachePackageChild.LayoutsMatchTheTables", {{"ZR_CACHE_BASE_DIR", ZR_SYSTEM_DIR}}),
	          ZrChildPassed);
}

TEST(CachePackageChild, LayoutsMatchTheTables)
{
	const char* Dir = getenv("ZR_CACHE_BASE_DIR");
	if (!Dir)
		GTEST_SKIP() << "started by CachePackageTest.EngineHoldsTheCacheClasses";
	EnsureCacheObjects();
	GIsClient = GIsServer = 1;
	ASSERT_EQ(chdir(Dir), 0);
	// Static because GFileManager keeps pointing to it after the test body ends.
	static FFileManagerLinux Files;
	Files.SetHomeDir(TEXT(""));
	Files.Init(0);
	GFileManager = &Files;
	// Only the given folder is searched, so no package from elsewhere can stand in for the ones
	// tested.
	GPackageSearchPaths.Paths.Empty();
	GPackageSearchPaths.Paths.AddItem(FString(appFromAnsi(Dir)) + TEXT("/*.q"));
	ASSERT_NE(UObject::LoadPackage(nullptr, TEXT("Core"), LF_NoWarning), nullptr);
	ASSERT_NE(UObject::LoadPackage(nullptr, TEXT("Engine"), LF_NoWarning), nullptr);
	UPackage* Engine = FindObject<UPackage>(nullptr, TEXT("Engine"));
	ASSERT_NE(Engine, nullptr);

	// Engine's cache, play info, pickup base and file log; then the game
	// package.
	ASSERT_NE(UObject::LoadPackage(nullptr, TEXT("VAzar"), LF_NoWarning), nullptr);
	UPackage* VAzar = FindObject<UPackage>(nullptr, TEXT("VAzar"));
	ASSERT_NE(VAzar, nullptr);
	// The number is the expected count of tables for the package; adding or removing a table means
	// changing it here.
	for (const auto& Set : {std::make_pair(Engine, 13), std::make_pair(VAzar, 5)})
	{
		INT Count = 0;
		const FMemberTableInfo* Tables =
		    Set.first == Engine ? appGameNativesMemberTables(Count) : appVAzarMemberTables(Count);
		ASSERT_EQ(Count, Set.second);
		for (INT t = 0; t < Count; t++)
		{
			const FMemberTableInfo& T = Tables[t];
			UStruct* Found = nullptr;
			// Tables use C++ names, so the first letter is skipped: FMapRecord would be looked up
			// as MapRecord. A leading F asks for a plain struct and any other letter for a class,
			// which keeps the two apart when they share a name.
			for (TObjectIterator<UStruct> It; It && !Found; ++It)
				if (It->IsIn(Set.first) && appStrcmp(It->GetName(), T.ClassName + 1) == 0 &&
				    (T.ClassName[0] == 'F') == (It->GetClass() == UStruct::StaticClass()))
					Found = *It;
			// A type that was not found arrives as null and fails inside the helper, whose
			// assertion returns only from there, so the remaining tables are still checked.
			CompareWithTable(Found, T);
		}
	}
	const UxUtil* Util = static_cast<UxUtil*>(UxUtil::StaticClass()->GetDefaultObject());
	EXPECT_EQ(S(Util->RecordExtension), "qpl");
	EXPECT_EQ(S(Util->RecordSection), "Players");
	EXPECT_EQ(UxUtil::StaticClass()->GetPathName(), FString(TEXT("VAzar.xUtil")));
	EXPECT_EQ(UPlayInfo::StaticClass()->GetPathName(), FString(TEXT("Engine.PlayInfo")));
	EXPECT_TRUE(AGameStats::StaticClass()->ClassFlags & CLASS_Config);
	// The fixed numbers compiled packages store.
	EXPECT_EQ(GNatives[700], *static_cast<Native*>(appFindEnginePlayInfoNative(TEXT("intUPlayInfoexecClear"))));
	EXPECT_EQ(GNatives[709], *static_cast<Native*>(appFindEnginePlayInfoNative(TEXT("intUPlayInfoexecSort"))));
	EXPECT_EQ(GNatives[564],
	          *static_cast<Native*>(appFindVAzarUxUtilNative(TEXT("intUxUtilexecFindQPLPlayerRecord"))));
	UClass* Class = UCacheManager::StaticClass();
	EXPECT_EQ(Class->GetPathName(), FString(TEXT("Engine.CacheManager")));
	// The sizes have to agree for the cache to work at all: a manager whose class has another size
	// keeps an empty cache.
	EXPECT_EQ(Class->GetPropertiesSize(), INT(sizeof(UCacheManager)));
	EXPECT_EQ(Class->ClassConfigName, FName(NAME_System));
	const UCacheManager* Defaults = static_cast<UCacheManager*>(Class->GetDefaultObject());
	EXPECT_EQ(Defaults->DefaultContent.Num(), 3);
	// The file manager and tracker are created at run time, so the default object must hold
	// neither.
	EXPECT_EQ(Defaults->FileManager, nullptr);
	EXPECT_EQ(Defaults->Tracker, nullptr);
	EXPECT_EQ(Defaults->MapRecords.Num(), 0);
	EXPECT_EQ(UManifest::StaticClass()->GetPropertiesSize(), INT(sizeof(UManifest)));
	EXPECT_NE(OwnProperty(UManifest::StaticClass(), TEXT("ManifestEntries")), nullptr);
	ZrEndChild();
}
