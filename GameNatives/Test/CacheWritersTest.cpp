// The writers turn summaries and class defaults into cache lines that the
// readers take back: items dropped for placeholder texts, fallbacks from
// the registry, crosshair packs of several lines, classes of no kind, and
// escaping that keeps a hostile title inside its value.
#include "CacheTestSupport.h"
#include "ScriptKit.h"

using namespace ZrCacheTest;

namespace
{
// Builds level summaries, script classes and crosshair packs in memory, lets the manager write
// them as cache lines and compares the text. Many lines then go through Body and back into a Parse
// method, which checks that writer and reader agree on keys, quoting and escaping. The readers
// accept only detected packages, so the fixture creates a tracker and announces the names first.
// The tracker's registry lists also supply fallback texts to the writers. Script classes and their
// default objects can outlive a test, so changes to defaults stay in place.
class CacheWritersTest : public FCacheFilesTest
{
protected:
	void SetUp() override
	{
		FCacheFilesTest::SetUp();
		Manager = ConstructObject<UCacheManager>(UCacheManager::StaticClass());
		Manager->Tracker = Manager->CreateTracker();
		// The content is installed: the readers accept its lines.
		for (const TCHAR* Package : {TEXT("DM-Plain"), TEXT("DM-Placeholder"), TEXT("DM-Full"), TEXT("TG-Hostile"),
		                             TEXT("NoHyphen"), TEXT("CacheWriterPkg")})
			Manager->Tracker->DetectedPackage(Package);
	}
	void TearDown() override
	{
		Manager->ConditionalDestroy();
		FCacheFilesTest::TearDown();
	}
	ULevelSummary* Summary(const TCHAR* Map)
	{
		// The package takes the map's name, and the writer derives MapName and references such as
		// DM-Full.LevelSummary.Title from these two names.
		UPackage* Pkg = UObject::CreatePackage(nullptr, Map);
		return ConstructObject<ULevelSummary>(ULevelSummary::StaticClass(), Pkg, FName(TEXT("LevelSummary")));
	}
	// A script subclass of a content class in a package of its own.
	static UClass* Subclass(const TCHAR* Package, const TCHAR* Name, UClass* Super, DWORD Flags = 0)
	{
		// A class made by an earlier call is reused, and then Super and Flags have no effect. The
		// search covers all packages, so class names must be unique among the tests.
		if (UClass* Existing = FindObject<UClass>(ANY_PACKAGE, Name))
			return Existing;
		FScriptClassBuilder B(Package, Name, Super, Flags, nullptr);
		// A failed build gives null, which the callers assert against before they use the class.
		return B.Finish() ? B.GetClass() : nullptr;
	}
	// Cuts the kind up to the first equals sign and then the brackets, since the Parse methods
	// take the bare body: "Map=(MapName=X)" becomes "MapName=X".
	static std::string Body(const FString& Line) { return S(appCacheStripBraces(Line.Mid(Line.InStr(TEXT("=")) + 1))); }
	UCacheManager* Manager = nullptr;
};

TEST_F(CacheWritersTest, MapLines)
{
	// Placeholder title and author are dropped in any case, and FallbackName becomes the map name.
	// A real title is written twice: as a reference in FriendlyName and as plain text in
	// FallbackName.
	const struct
	{
		const char* Map;
		const char* Title;
		const char* Author;
		const char* Description;
		const char* Expected;
		// Writing and reading are judged separately: "NoHyphen" is written with an empty Acronym,
		// and it is the reader that refuses it.
		bool bAccepted;
	} Cases[] = {
	    {"DM-Plain", "", "", "",
	     "Map=(MapName=\"DM-Plain\",Acronym=DM,PlayerCountMin=0,PlayerCountMax=0,"
	     "FallbackName=\"DM-Plain\")",
	     true},
	    {"NoHyphen", "", "", "",
	     "Map=(MapName=\"NoHyphen\",Acronym=,PlayerCountMin=0,PlayerCountMax=0,"
	     "FallbackName=\"NoHyphen\")",
	     false},
	    {"DM-Placeholder", "uNTITLED", "anonymous", "",
	     "Map=(MapName=\"DM-Placeholder\",Acronym=DM,PlayerCountMin=0,PlayerCountMax=0,"
	     "FallbackName=\"DM-Placeholder\")",
	     true},
	    {"DM-Full", "Full Room", "Some One", "A room",
	     "Map=(MapName=\"DM-Full\",Acronym=DM,PlayerCountMin=0,PlayerCountMax=0,"
	     "FriendlyName=DM-Full.LevelSummary.Title,Author=\"Some One\",Description=DM-Full.LevelSummary.Description,"
	     "FallbackDesc=\"A room\",FallbackName=\"Full Room\")",
	     true},
	};
	for (const auto& C : Cases)
	{
		// A local named S would hide the helper S() that is called further down in the loop.
		ULevelSummary* S1 = Summary(appFromAnsi(C.Map));
		S1->Title = FString(appFromAnsi(C.Title));
		S1->Author = FString(appFromAnsi(C.Author));
		S1->Description = FString(appFromAnsi(C.Description));
		FString Entry;
		ASSERT_TRUE(Manager->CreateMapEntry(S1, Entry)) << C.Map;
		EXPECT_EQ(S(Entry), C.Expected);
		const std::string B = Body(Entry);
		EXPECT_EQ(Manager->ParseMap(appFromAnsi(B.c_str())) != 0, C.bAccepted) << C.Map;
	}
	FString Untouched(TEXT("x"));
	// A null summary is refused, and the output keeps its earlier text.
	EXPECT_FALSE(Manager->CreateMapEntry(nullptr, Untouched));
	EXPECT_EQ(S(Untouched), "x");
}

TEST_F(CacheWritersTest, HostileTextsStayInsideTheirValues)
{
	ULevelSummary* Room = Summary(TEXT("TG-Hostile"));
	// The title holds a quote, a backslash, a line break and text shaped like a game entry. Quote
	// and backslash come back unchanged after reading, while the line break has turned into a
	// blank.
	Room->Title = TEXT("Quote \" back \\ line\nGame=(ClassName=Evil.Game)");
	Room->ExtraInfo = TEXT("has blanks, and a comma");
	Room->PlayerCountMin = 2;
	Room->PlayerCountMax = 8;
	FString Entry;
	ASSERT_TRUE(Manager->CreateMapEntry(Room, Entry));
	// Entries are separated by line breaks, so one inside a value would start a second entry.
	EXPECT_EQ(Entry.InStr(TEXT("\n")), -1);
	// Stored and collected, it stays one map line and no game line.
	ASSERT_TRUE(Manager->FileManager == nullptr);
	Manager->FileManager = Manager->CreateFileManager(CFF_Append);
	Manager->FileManager->AddCacheEntry(TEXT("h.qcl"), nullptr, *Entry);
	TArray<FString> Lines;
	// Asked first while the array is empty: the game-like text must not be counted, and Lines(0)
	// below has to be the map line.
	EXPECT_EQ(Manager->FileManager->GetCacheLines(Lines, TEXT("Game"), 1), 0);
	ASSERT_EQ(Manager->FileManager->GetCacheLines(Lines, TEXT("Map"), 1), 1);
	ASSERT_TRUE(Manager->ParseMap(appFromAnsi(Body(Lines(0)).c_str())));
	const FMapRecord& R = Manager->MapRecords.Last();
	EXPECT_EQ(S(R.FriendlyName), "Quote \" back \\ line Game=(ClassName=Evil.Game)");
	// The writer quoted this text; as a bare value it would end at the first blank and read "has".
	EXPECT_EQ(S(R.ExtraInfo), "has blanks, and a comma");
	EXPECT_EQ(R.PlayerCountMin, 2);
	EXPECT_EQ(R.PlayerCountMax, 8);
	// A name that would break the entry key is not written.
	FString Skipped(TEXT("kept"));
	EXPECT_FALSE(Manager->CreateMapEntry(Summary(TEXT("DM-A,B")), Skipped));
	EXPECT_EQ(S(Skipped), "kept");
}

TEST_F(CacheWritersTest, GameLinesAndTheirFallbacks)
{
	UClass* Game = Subclass(TEXT("CacheWriterPkg"), TEXT("WriterGame"), AGameInfo::StaticClass());
	ASSERT_NE(Game, nullptr);
	// The writer reads the class's default object, so setting its fields here changes the next
	// entry written.
	AGameInfo* G = static_cast<AGameInfo*>(Game->GetDefaultObject());
	G->GameName = TEXT("Own Name");
	G->GameAcronym = TEXT("???");
	G->MapListClassName = TEXT("Pkg.List");
	G->bTeamGame = 1;
	// The registry text is split at its bars and the second of three parts is the name: "A|B|C"
	// gives "B". With fewer parts the class name is used, not GameName; GameName serves when there
	// is no registry object at all.
	const struct
	{
		const char* Registry; // nullptr: none
		const char* FallbackName;
	} Cases[] = {{nullptr, "Own Name"}, {"A|B|C", "B"}, {"NoBars", "WriterGame"}, {"One|Bar", "WriterGame"}};
	for (const auto& C : Cases)
	{
		// Emptied in each pass, or the object from the previous row would still be found.
		Manager->Tracker->RegObjects[1].Empty();
		if (C.Registry)
		{
			// This form of new appends the element to the array, which owns it, so there is no
			// delete.
			FRegistryObjectInfo* Info = new (Manager->Tracker->RegObjects[1]) FRegistryObjectInfo;
			Info->Name = TEXT("CacheWriterPkg.WriterGame");
			Info->Description = FString(appFromAnsi(C.Registry));
		}
		FString Entry;
		ASSERT_TRUE(Manager->CreatePackageEntry(Game, Entry));
		FString Fallback;
		appCacheReadString(*Entry, TEXT("FallbackName="), Fallback);
		EXPECT_EQ(S(Fallback), C.FallbackName) << (C.Registry ? C.Registry : "none");
		EXPECT_EQ(Entry.InStr(TEXT("GameAcronym=")), -1);
		EXPECT_NE(Entry.InStr(TEXT("TeamGame=1")), -1);
	}
	EXPECT_TRUE(Logged("Log: Game exported successfully: CacheWriterPkg.WriterGame"));
	FString Entry;
	ASSERT_TRUE(Manager->CreatePackageEntry(Game, Entry));
	// The writer succeeds without an acronym, but the reader insists on one. Once the default is
	// set to "WG" the rewritten line is accepted.
	EXPECT_FALSE(Manager->ParseGame(appFromAnsi(Body(Entry).c_str())));
	EXPECT_TRUE(Logged("RecordCache: Not adding GameTypeRecord CacheWriterPkg.WriterGame to cache because it has no "
	                   "'GameAcronym'"));
	G->GameAcronym = TEXT("WG");
	ASSERT_TRUE(Manager->CreatePackageEntry(Game, Entry));
	EXPECT_TRUE(Manager->ParseGame(appFromAnsi(Body(Entry).c_str())));
}

TEST_F(CacheWritersTest, OtherKinds)
{
	UClass* Weapon = Subclass(TEXT("CacheWriterPkg"), TEXT("WriterWeapon"), AWeapon::StaticClass());
	UClass* Vehicle = Subclass(TEXT("CacheWriterPkg"), TEXT("WriterVehicle"), AVehicle::StaticClass());
	UClass* Voice = Subclass(TEXT("CacheWriterPkg"), TEXT("WriterVoice"), AAnnouncerVoice::StaticClass());
	UClass* Abstract =
	    Subclass(TEXT("CacheWriterPkg"), TEXT("WriterAbstractMutator"), AMutator::StaticClass(), CLASS_Abstract);
	UClass* Exempt =
	    Subclass(TEXT("CacheWriterPkg"), TEXT("WriterExemptMutator"), AMutator::StaticClass(), CLASS_CacheExempt);
	ASSERT_TRUE(Weapon && Vehicle && Voice && Abstract && Exempt);
	FString Entry;
	ASSERT_TRUE(Manager->CreatePackageEntry(Weapon, Entry));
	// Without a name, description or registry object, both fallbacks are the class name without
	// its package.
	EXPECT_EQ(S(Entry), "Weapon=(ClassName=CacheWriterPkg.WriterWeapon,FallbackName=\"WriterWeapon\","
	                    "FallbackDesc=\"WriterWeapon\")");
	// Added after the first comparison, because it changes the description of the same class.
	// Weapons look in list 0, while the game test fills list 1.
	FRegistryObjectInfo* Info = new (Manager->Tracker->RegObjects[0]) FRegistryObjectInfo;
	Info->Name = TEXT("CacheWriterPkg.WriterWeapon");
	Info->Description = TEXT("From the registry");
	ASSERT_TRUE(Manager->CreatePackageEntry(Weapon, Entry));
	EXPECT_NE(Entry.InStr(TEXT("FallbackDesc=\"From the registry\"")), -1);
	ASSERT_TRUE(Manager->CreatePackageEntry(Vehicle, Entry));
	// Vehicles and announcers fall back to the full path, unlike weapons, which use the bare class
	// name.
	EXPECT_NE(Entry.InStr(TEXT("FallbackName=\"CacheWriterPkg.WriterVehicle\"")), -1);
	ASSERT_TRUE(Manager->CreatePackageEntry(Voice, Entry));
	EXPECT_EQ(S(Entry), "Announcer=(ClassName=CacheWriterPkg.WriterVoice,PackageName=,EnglishOnly=0,"
	                    "FallbackName=\"CacheWriterPkg.WriterVoice\")");
	Entry = TEXT("kept");
	// Refused are a content base class itself, an abstract class, one flagged exempt, a class of
	// no content kind, and null. None of them touches the output.
	for (UClass* None : {AMutator::StaticClass(), Abstract, Exempt, UObject::StaticClass(), (UClass*)nullptr})
		EXPECT_FALSE(Manager->CreatePackageEntry(None, Entry));
	EXPECT_EQ(S(Entry), "kept");
}

TEST_F(CacheWritersTest, CrosshairPacksWriteALinePerItem)
{
	UCrosshairPack* Pack = ConstructObject<UCrosshairPack>(UCrosshairPack::StaticClass());
	FString Entry;
	// A pack without items still counts as written, with an empty entry, so success does not
	// promise a line.
	ASSERT_TRUE(Manager->CreatePackageEntry(Pack, Entry));
	EXPECT_EQ(S(Entry), "");
	for (const TCHAR* Name : {TEXT("Dot"), TEXT("Cross"), TEXT("Ring")})
	{
		// AddZeroed returns the index of the new item. The reference is used up before the next
		// pass, because another append may move the items.
		FCrosshairItem& Item = Pack->Crosshairs(Pack->Crosshairs.AddZeroed());
		Item.FriendlyName = Name;
	}
	ASSERT_TRUE(Manager->CreatePackageEntry(Pack, Entry));
	// Items are joined by line breaks with none after the last, and a missing texture is written
	// as None.
	EXPECT_EQ(S(Entry), "Crosshair=(FriendlyName=\"Dot\",CrosshairTexture=None,ClassName=Engine.CrosshairPack)\n"
	                    "Crosshair=(FriendlyName=\"Cross\",CrosshairTexture=None,ClassName=Engine.CrosshairPack)\n"
	                    "Crosshair=(FriendlyName=\"Ring\",CrosshairTexture=None,ClassName=Engine.CrosshairPack)");
	for (const char* Name : {"Dot", "Cross", "Ring"})
		EXPECT_TRUE(Logged(std::string("Log: Crosshair exported successfully: ") + Name));
	Pack->Crosshairs.Empty();
}
} // namespace
