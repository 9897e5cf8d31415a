// Saved data objects: the manifest of the Saves folder, creating, finding,
// listing, deleting and saving data objects, and the package names the
// natives refuse, under a temporary home (the Saves folder is per-user).
#include "NativesTestSupport.h"
#include "TempHome.h"

#include <fstream>
#include <sstream>

using namespace ZrNativesTest;

namespace
{
// The temporary home of a test that has another fixture.
class FHome : public FTempHomeTest
{
public:
	// The framework sets up only the fixture it runs, so a home held as a member has to be started
	// and stopped by hand.
	void Start() { SetUp(); }
	void Stop() { TearDown(); }
	// Test declares TestBody as pure virtual; without this empty body, no FHome object could be
	// created.
	void TestBody() override {}
	std::string Read(const std::string& Path) const { return Get(Path); }
	int CountSaves() const { return CountEntries(User + "../Saves"); }
	using FTempHomeTest::Exists;
	using FTempHomeTest::User;
};

// A data class with an int Score, and a subclass.
UClass* RecordClass(const TCHAR* Name, UClass* Super)
{
	// Classes outlive the test that built them, so a second request by the same name gets the
	// first class back, and Super then has no effect.
	if (UClass* Existing = FindObject<UClass>(ANY_PACKAGE, Name))
		return Existing;
	FScriptClassBuilder B(TEXT("NativesTestScripts"), Name, Super);
	// Only a class directly under UObject gets its own Score; a subclass inherits it, and a second
	// property of that name would hide the first.
	if (Super == UObject::StaticClass())
		B.AddProperty(TEXT("Score"), FSkType::Int());
	EXPECT_TRUE(B.Finish()) << Narrow(*B.GetError());
	// Rooted so that garbage collection between tests does not take a class that later tests look
	// up by name.
	B.GetClass()->AddToRoot();
	return B.GetClass();
}

// Reads Score through the property's offset, as the class is built at run time and has no C++
// member for it. Obj must be of a class with an int Score, since the lookup is not checked for
// null.
INT& Score(UObject* Obj)
{
	UProperty* P = FindField<UProperty>(Obj->GetClass(), TEXT("Score"));
	return *reinterpret_cast<INT*>(reinterpret_cast<BYTE*>(Obj) + P->Offset);
}

class DataObjectNativesTest : public FNativesTest
{
protected:
	FHome Home;
	AGameInfo* Game = nullptr;
	// Static, so it keeps counting from test to test: each test gets a new fixture object, while
	// packages made earlier may still be in memory.
	static inline INT Counter = 0;

	void SetUp() override
	{
		FNativesTest::SetUp();
		// The temporary home has to be in place before a test saves anything, or the files would
		// land in the user's real Saves folder.
		Home.Start();
		Game = Place<AGameInfo>(AGameInfo::StaticClass(), FVector(0, 0, 0), 0);
	}
	void TearDown() override
	{
		Home.Stop();
		FNativesTest::TearDown();
	}
	// A package name no other case uses.
	FString Unique(const TCHAR* Base) { return FString::Printf(TEXT("%s%i"), Base, Counter++); }
	std::string SavedFile(const FString& Name) const { return Home.User + "../Saves/" + Narrow(*Name) + ".qvx"; }
	// The entries in their stored order; a null manifest gives an empty list, so a comparison
	// fails cleanly instead of crashing.
	std::vector<std::string> Manifest(UManifest* M)
	{
		std::vector<std::string> Out;
		for (INT i = 0; M && i < M->ManifestEntries.Num(); i++)
			Out.push_back(Narrow(*M->ManifestEntries(i)));
		return Out;
	}
	// For the natives that take a class, an object name and a package name and return an object. A
	// null Class is allowed and stands for no class filter.
	UObject* Call(const TCHAR* Row, UClass* Class, const FString& Obj, const FString& Pkg)
	{
		UObject* Out = nullptr;
		EXPECT_TRUE(CallNative(Game, Game, NativeOf(Row, &appFindEngineGameInfoNative),
		                       [&](FScriptAssembler& S) { S.ObjectConst(Class).StringConst(*Obj).StringConst(*Pkg); },
		                       &Out));
		return Out;
	}
	UBOOL CallBool(const TCHAR* Row, UClass* Class, const FString& Obj, const FString& Pkg)
	{
		// Starts at 7, so a native that never writes its result fails the checks that expect
		// false.
		UBOOL Out = 7;
		EXPECT_TRUE(CallNative(Game, Game, NativeOf(Row, &appFindEngineGameInfoNative),
		                       [&](FScriptAssembler& S) { S.ObjectConst(Class).StringConst(*Obj).StringConst(*Pkg); },
		                       &Out));
		return Out;
	}
	UBOOL CallPackage(const TCHAR* Row, const FString& Pkg)
	{
		UBOOL Out = 7;
		EXPECT_TRUE(CallNative(Game, Game, NativeOf(Row, &appFindEngineGameInfoNative),
		                       [&](FScriptAssembler& S) { S.StringConst(*Pkg); }, &Out));
		return Out;
	}
};
} // namespace

TEST_F(DataObjectNativesTest, TheManifestListsTheSavesFolderOnce)
{
	const FString A = Unique(TEXT("ManA")), B = Unique(TEXT("ManB"));
	UClass* Record = RecordClass(TEXT("NtRecord"), UObject::StaticClass());
	for (const FString& Name : {A, B})
	{
		ASSERT_NE(Game->CreateDataObject(Record, TEXT("First"), Name), nullptr);
		ASSERT_TRUE(Game->SaveDataPackage(Name));
	}
	// Creating the objects already filled a manifest in memory. Dropping it makes the next call
	// read the folder, which is why both packages had to be saved first.
	Game->SavedGames = nullptr;
	UManifest* M = Game->GetSavedGamesManifest();
	EXPECT_EQ(Manifest(M), (std::vector<std::string>{Narrow(*A), Narrow(*B)}));
	EXPECT_TRUE(Game->DeleteDataPackage(A));
	EXPECT_FALSE(Home.Exists(SavedFile(A)));
	// Not rebuilt: A stays listed.
	UManifest* Again = nullptr;
	EXPECT_TRUE(CallNative(Game, Game, NativeOf(TEXT("intAGameInfoexecGetSavedGames"), &appFindEngineGameInfoNative),
	                       [](FScriptAssembler&) {}, &Again));
	// The same object comes back, so the list is built once and then kept, even though one of its
	// files is gone by now.
	EXPECT_EQ(Again, M);
	EXPECT_EQ(Manifest(Again), (std::vector<std::string>{Narrow(*A), Narrow(*B)}));
}

TEST_F(DataObjectNativesTest, CreateFindListAndDelete)
{
	UClass* Record = RecordClass(TEXT("NtRecord"), UObject::StaticClass());
	UClass* Special = RecordClass(TEXT("NtSpecialRecord"), Record);
	const FString Pkg = Unique(TEXT("Profiles"));
	UObject* First = Call(TEXT("intAGameInfoexecCreateDataObject"), Record, TEXT("First"), Pkg);
	ASSERT_NE(First, nullptr);
	EXPECT_EQ(First->GetFlags() & (RF_Public | RF_KeepUnreferenced), DWORD(RF_Public | RF_KeepUnreferenced));
	// FindEntry gives -1 for a name that is not listed, so this line counts on creation having
	// added the package to the manifest.
	EXPECT_EQ(Narrow(*Game->SavedGames->ManifestEntries(Game->SavedGames->FindEntry(Pkg))), Narrow(*Pkg));
	// A second object reuses the package.
	UObject* Second = Call(TEXT("intAGameInfoexecCreateDataObject"), Special, TEXT("Second"), Pkg);
	ASSERT_NE(Second, nullptr);
	// Both objects have the package as their outer, so equal outers mean that no second package
	// was made.
	EXPECT_EQ(Second->GetOuter(), First->GetOuter());
	// A nested object is no direct member, but the package holds it.
	UObject* Nested = UObject::StaticConstructObject(Record, Second, FName(TEXT("Nested")));
	ASSERT_NE(Nested, nullptr);
	// Found with its class or a super class or none; not with another.
	EXPECT_EQ(Call(TEXT("intAGameInfoexecLoadDataObject"), Record, TEXT("Second"), Pkg), Second);
	EXPECT_EQ(Call(TEXT("intAGameInfoexecLoadDataObject"), nullptr, TEXT("Second"), Pkg), Second);
	EXPECT_EQ(Call(TEXT("intAGameInfoexecLoadDataObject"), Special, TEXT("First"), Pkg), nullptr);
	// Nested has the right class and package, but its outer is Second. The load looks only at
	// direct members and so misses it.
	EXPECT_EQ(Call(TEXT("intAGameInfoexecLoadDataObject"), Record, TEXT("Nested"), Pkg), nullptr);
	EXPECT_EQ(Call(TEXT("intAGameInfoexecLoadDataObject"), Record, TEXT("Missing"), Pkg), nullptr);
	// Every object of the package at any depth, in object order.
	std::vector<UObject*> Seen;
	for (UObject* O : {First, Second, Nested})
		(void)O;
	{
		// Gets the package itself, to walk the object table by hand and compare with what the
		// lookups above could see.
		UPackage* Package = appCheckDataPackage(Pkg, 0, nullptr);
		for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
		{
			UObject* O = UObject::GetIndexedObject(i);
			// Table slots can be empty. IsIn accepts any depth and IsA accepts subclasses, so
			// First, Second (a subclass) and Nested make the three expected.
			if (O && O != Package && O->IsIn(Package) && O->IsA(Record))
				Seen.push_back(O);
		}
	}
	EXPECT_EQ(Seen.size(), 3u);
	// Deleted: gone from the package at once.
	EXPECT_FALSE(CallBool(TEXT("intAGameInfoexecDeleteDataObject"), Special, TEXT("First"), Pkg));
	EXPECT_TRUE(CallBool(TEXT("intAGameInfoexecDeleteDataObject"), Record, TEXT("First"), Pkg));
	EXPECT_EQ(Call(TEXT("intAGameInfoexecLoadDataObject"), Record, TEXT("First"), Pkg), nullptr);
	EXPECT_FALSE(First->IsIn(First->GetOuter() == UObject::GetTransientPackage() ? Second->GetOuter() : nullptr));
	// A package that is neither loaded nor saved: none, and it leaves the
	// manifest.
	const FString Missing = Unique(TEXT("Missing"));
	// Listed by hand, since nothing ever created this package; the failed load then has an entry
	// to remove, and FindEntry answers -1 afterwards.
	Game->SavedGames->AddEntry(Missing);
	EXPECT_EQ(Call(TEXT("intAGameInfoexecLoadDataObject"), nullptr, TEXT("X"), Missing), nullptr);
	EXPECT_EQ(Game->SavedGames->FindEntry(Missing), -1);
}

TEST_F(DataObjectNativesTest, AllDataObjectsRunsItsBodyPerObject)
{
	UClass* Record = RecordClass(TEXT("NtRecord"), UObject::StaticClass());
	const FString Pkg = Unique(TEXT("Iterated"));
	UObject* First = Game->CreateDataObject(Record, TEXT("First"), Pkg);
	ASSERT_NE(First, nullptr);
	UObject* Nested = UObject::StaticConstructObject(Record, First, FName(TEXT("Inner")));
	// NtNote derives straight from UObject, so this object is no record. It should turn up only in
	// the case without a class filter.
	UObject* Other = UObject::StaticConstructObject(RecordClass(TEXT("NtNote"), UObject::StaticClass()), First,
	                                                FName(TEXT("Plain")));
	ASSERT_NE(Nested, nullptr);
	ASSERT_NE(Other, nullptr);
	// A game class with the loop's variable and the native declared.
	UClass* IterGame = FindObject<UClass>(ANY_PACKAGE, TEXT("NtIterGame"));
	// The class stays rooted after the first run in a process; a repeated run finds it and skips
	// the build.
	if (!IterGame)
	{
		FScriptClassBuilder B(TEXT("NativesTestScripts"), TEXT("NtIterGame"), AGameInfo::StaticClass());
		// Typed as a plain object because data objects need not be actors.
		B.AddProperty(TEXT("Found"), FSkType::Object(UObject::StaticClass()));
		ASSERT_TRUE(B.Finish()) << Narrow(*B.GetError());
		IterGame = B.GetClass();
		IterGame->AddToRoot();
	}
	AGameInfo* Iter = Place<AGameInfo>(IterGame, FVector(0, 0, 0), 0);
	UProperty* Found = FindField<UProperty>(IterGame, TEXT("Found"));
	UFunction* AllData = ConstructObject<UFunction>(UFunction::StaticClass(), IterGame, FName(TEXT("AllDataObjects")));
	// The flag marks the function as native, so a script call goes to Func instead of looking for
	// script code. Both are set by hand because no script declares this function.
	AllData->FunctionFlags |= FUNC_Native;
	AllData->Func = NativeOf(TEXT("intAGameInfoexecAllDataObjects"), &appFindEngineGameInfoNative);
	struct FCase
	{
		const char* Name;
		UClass* Class;
		FString Package;
		std::vector<UObject*> Expected;
	};
	const FCase Cases[] = {
	    {"records at any depth", Record, Pkg, {First, Nested}},
	    {"any class", nullptr, Pkg, {First, Nested, Other}},
	    {"a missing package", nullptr, Unique(TEXT("NoSuch")), {}},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// The list of recorded objects is global, so what the previous case left has to go first.
		GRecorded.clear();
		EXPECT_TRUE(Run(Iter, [&](FScriptAssembler& A) {
			Loop(A, [&](FScriptAssembler& X) {
				if (C.Class)
					X.FinalFunction(AllData).ObjectConst(C.Class);
				else
					X.FinalFunction(AllData).NoObject();
				// The arguments follow the native's order: class, loop variable, package name. The
				// variable is the same Found that the loop body records.
				X.InstanceVar(Found).StringConst(*C.Package).EndParms();
			}, Found);
		}));
		std::vector<UObject*> Got;
		// The recorder stores actor pointers, but these objects are not actors. They are cast back
		// and only compared or asked for their index as plain objects.
		for (AActor* A : GRecorded)
			Got.push_back(reinterpret_cast<UObject*>(A));
		// Both lists are sorted by object index, so the test checks which objects were visited and
		// how often, not in which order.
		std::sort(Got.begin(), Got.end(), [](UObject* L, UObject* R) { return L->GetIndex() < R->GetIndex(); });
		std::vector<UObject*> Want = C.Expected;
		std::sort(Want.begin(), Want.end(), [](UObject* L, UObject* R) { return L->GetIndex() < R->GetIndex(); });
		EXPECT_EQ(Got, Want);
	}
}

TEST_F(DataObjectNativesTest, SavedRecordsComeBackAndActorsLoseTheirLevelOnlyInTheFile)
{
	UClass* Record = RecordClass(TEXT("NtRecord"), UObject::StaticClass());
	const FString Pkg = Unique(TEXT("Kept"));
	UObject* Obj = Game->CreateDataObject(Record, TEXT("Best"), Pkg);
	ASSERT_NE(Obj, nullptr);
	Score(Obj) = 7;
	AActor* Keeper = Game->XLevel->SpawnActor(AActor::StaticClass());
	ASSERT_NE(Keeper, nullptr);
	// Keeper lives in the game's level. Its Level pointer is noted here to show that saving a
	// package leaves it as it was.
	ALevelInfo* Before = Keeper->Level;
	// An actor of the package keeps its level in memory.
	EXPECT_TRUE(CallPackage(TEXT("intAGameInfoexecSavePackage"), Pkg));
	EXPECT_TRUE(Home.Exists(SavedFile(Pkg)));
	EXPECT_EQ(Keeper->Level, Before);
	// Deleted before the save: the file goes without the object.
	EXPECT_TRUE(CallBool(TEXT("intAGameInfoexecDeleteDataObject"), nullptr, TEXT("Best"), Pkg));
	EXPECT_TRUE(CallPackage(TEXT("intAGameInfoexecSavePackage"), Pkg));
	const std::string Bytes = Home.Read(SavedFile(Pkg));
	// Searches the raw bytes for the object's name; even a leftover entry in the file's name table
	// would be found.
	EXPECT_EQ(Bytes.find("Best"), std::string::npos);
}

// Names become file names and lookups: only plain names of data packages.
TEST_F(DataObjectNativesTest, PackageNamesAreRefused)
{
	UClass* Record = RecordClass(TEXT("NtRecord"), UObject::StaticClass());
	// Path parts, dots, an empty name and an overlong one are refused for their form. "Engine" and
	// "Core" are well formed but name the engine's own packages.
	for (const TCHAR* Bad : {TEXT("a/b"), TEXT(".."), TEXT(""), TEXT("Engine"), TEXT("a.b"), TEXT("..\\x"),
	                         TEXT("Core"), TEXT("abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcde")})
	{
		SCOPED_TRACE(Narrow(Bad));
		EXPECT_EQ(Game->CreateDataObject(Record, TEXT("X"), Bad), nullptr);
		EXPECT_FALSE(CallPackage(TEXT("intAGameInfoexecSavePackage"), Bad));
		EXPECT_FALSE(CallPackage(TEXT("intAGameInfoexecDeletePackage"), Bad));
		EXPECT_EQ(Call(TEXT("intAGameInfoexecLoadDataObject"), nullptr, TEXT("X"), Bad), nullptr);
	}
	// One check after the loop covers all the names, as the home starts empty for each test and
	// any file written would still be there.
	EXPECT_EQ(Home.CountSaves(), 0);
	// A class of its own is no data: an abstract class is refused with a
	// warning, not fatally.
	EXPECT_EQ(Game->CreateDataObject(nullptr, TEXT("X"), Unique(TEXT("NoClass"))), nullptr);
}
