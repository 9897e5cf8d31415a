// The line rules and the seven readers: keys in any case and order, quoted
// and bare values, limits, localisation references and their fallbacks,
// and the rejections with their messages.
#include "CacheTestSupport.h"

using namespace ZrCacheTest;

namespace
{
// Feeds hand-written record bodies to the free reading functions and to the manager's Parse
// methods, then checks the returned values, the record arrays and the captured log. A test starts
// with a new manager that has three empty editions of standard content and a small localisation
// file to resolve names from. An accepted map or game body appends a record whose ListIndex is the
// array's size before the call, so the expected counts and indexes depend on the order of calls
// within a test. One test also gives the manager a tracker, which makes detection of the package a
// further condition for a record.
class CacheReadersTest : public FCacheFilesTest
{
protected:
	void SetUp() override
	{
		// The base goes first: it registers the classes that ConstructObject needs and selects the
		// language "int", which is the extension of the file written next.
		FCacheFilesTest::SetUp();
		WriteInstalled("XMaps.int", "[Rooms]\nHall=Great Hall\nHallDesc=A big room\n");
		Manager = ConstructObject<UCacheManager>(UCacheManager::StaticClass());
		// Editions 0 to 2 exist but are empty, so a test can fill one by index without adding it
		// first.
		Manager->DefaultContent.AddZeroed(3);
	}
	void TearDown() override
	{
		// The manager goes while the configuration and the system object still exist; the base
		// teardown takes both away.
		Manager->ConditionalDestroy();
		FCacheFilesTest::TearDown();
	}
	UCacheManager* Manager = nullptr;
};

TEST_F(CacheReadersTest, ValuesFollowTheLineRules)
{
	const std::string Long(5000, 'x');
	const struct
	{
		const char* Body;
		const char* Key;
		// An empty string is a different result from nullptr: "A=" is found and has an empty
		// value.
		const char* Expected; // nullptr: absent
	} Cases[] = {
	    {"ClassName=A.B,PickupClassName=C.D", "ClassName=", "A.B"},
	    {"PickupClassName=C.D,ClassName=A.B", "ClassName=", "A.B"},
	    {"PickupClassName=C.D", "ClassName=", nullptr},
	    {"mapname=Lower", "MapName=", "Lower"},
	    {"ExtraInfo=two words", "ExtraInfo=", "two"},
	    {"ExtraInfo=\"two words\",X=1", "ExtraInfo=", "two words"},
	    {"A=\"say \\\"hi\\\" \\\\ \\n\"", "A=", "say \"hi\" \\ \\n"},
	    {"A=\"open, runs to the end", "A=", "open, runs to the end"},
	    {"A=tab\there", "A=", "tab"},
	    {"A=", "A=", ""},
	    // A key missing from its place is found after punctuation in a value.
	    {"Title=\"x (Game=Evil)\"", "Game=", "Evil)\""},
	};
	for (const auto& C : Cases)
	{
		// The preset text shows that a failed read leaves the caller's string as it was.
		FString Value(TEXT("unset"));
		const UBOOL Found = appCacheReadString(appFromAnsi(C.Body), appFromAnsi(C.Key), Value);
		EXPECT_EQ(Found != 0, C.Expected != nullptr) << C.Body;
		EXPECT_EQ(S(Value), C.Expected ? C.Expected : "unset") << C.Body;
	}
	FString Value;
	FString Body = TEXT("A=");
	for (size_t i = 0; i < Long.size(); i++)
		Body += TEXT("x");
	// A value that is too long is cut, not refused: 5000 characters go in, the call succeeds and
	// 4095 come out.
	ASSERT_TRUE(appCacheReadString(*Body, TEXT("A="), Value));
	EXPECT_EQ(Value.Len(), 4095);
	INT Number = -5;
	// A missing key leaves the number alone, so a caller can preset its default.
	EXPECT_FALSE(appCacheReadInt(TEXT("B=3"), TEXT("A="), Number));
	EXPECT_EQ(Number, -5);
	// Digits are taken up to the first other character, so "42x" reads as 42 and still counts as
	// found.
	EXPECT_TRUE(appCacheReadInt(TEXT("A=42x"), TEXT("A="), Number));
	EXPECT_EQ(Number, 42);
}

TEST_F(CacheReadersTest, LocalisationReferencesAndFallbacks)
{
	// A reference is split at its dots into file, section and key. A fourth part is ignored; with
	// fewer than three parts, or with a key the file lacks, the result is empty text and not an
	// error marker.
	const struct
	{
		const char* Reference;
		const char* Expected;
	} Cases[] = {
	    {"XMaps.Rooms.Hall", "Great Hall"},
	    {"XMaps.Rooms.Hall.Ignored", "Great Hall"},
	    {"XMaps.Rooms", ""},
	    {"NoDots", ""},
	    {"XMaps.Rooms.Missing", ""},
	    // Only a bare package names a localisation file.
	    {"/etc/passwd.x.y", ""},
	    {"../XMaps.Rooms.Hall", ""},
	};
	for (const auto& C : Cases)
		EXPECT_EQ(S(appCacheLocalize(FString(appFromAnsi(C.Reference)))), C.Expected) << C.Reference;
	// "XMaps.Rooms" has no key part and resolves to nothing, so the fallback text is used.
	EXPECT_EQ(S(appCacheLocalized(TEXT("FriendlyName=XMaps.Rooms,FallbackName=\"Fall back\""), TEXT("FriendlyName="),
	                              TEXT("FallbackName="))),
	          "Fall back");
	// Here the reference resolves, and the fallback "F" is ignored.
	EXPECT_EQ(S(appCacheLocalized(TEXT("FriendlyName=XMaps.Rooms.Hall,FallbackName=F"), TEXT("FriendlyName="),
	                              TEXT("FallbackName="))),
	          "Great Hall");
	// With neither a resolved reference nor a fallback the result is empty; the raw text "x" is
	// not passed on as a name.
	EXPECT_EQ(S(appCacheLocalized(TEXT("FriendlyName=x"), TEXT("FriendlyName="), TEXT("FallbackName="))), "");
}

TEST_F(CacheReadersTest, MapRecordsAndTheirRejections)
{
	// MapName and Acronym are enough for a record; the other fields are optional.
	ASSERT_TRUE(Manager->ParseMap(TEXT("MapName=\"DM-A\",Acronym=DM")));
	ASSERT_TRUE(Manager->ParseMap(TEXT("mapname=\"DM-B\",acronym=DM,playercountmin=2,PLAYERCOUNTMAX=8,"
	                                   "FriendlyName=XMaps.Rooms.Hall,Description=XMaps.Rooms.HallDesc,"
	                                   "Author=\"Some One\",ExtraInfo=two words")));
	ASSERT_EQ(Manager->MapRecords.Num(), 2);
	// References into the array are taken after both records are in, because a later append may
	// move the elements. For the same reason A and B are not used after the next successful parse.
	const FMapRecord& A = Manager->MapRecords(0);
	EXPECT_EQ(S(A.MapName), "DM-A");
	EXPECT_EQ(S(A.Acronym), "DM");
	// Absent counts read as 0, and absent texts as empty strings.
	EXPECT_EQ(A.PlayerCountMin, 0);
	EXPECT_EQ(A.PlayerCountMax, 0);
	EXPECT_EQ(A.ListIndex, 0);
	for (const FString* Empty : {&A.TextName, &A.FriendlyName, &A.Author, &A.Description, &A.Screenshot, &A.ExtraInfo})
		EXPECT_EQ(Empty->Len(), 0);
	const FMapRecord& B = Manager->MapRecords(1);
	EXPECT_EQ(B.ListIndex, 1);
	EXPECT_EQ(B.PlayerCountMin, 2);
	EXPECT_EQ(B.PlayerCountMax, 8);
	EXPECT_EQ(S(B.FriendlyName), "Great Hall");
	EXPECT_EQ(S(B.Description), "A big room");
	EXPECT_EQ(S(B.Author), "Some One");
	// The value was written without quotes, so it ends at the blank: "two words" becomes "two".
	EXPECT_EQ(S(B.ExtraInfo), "two");

	EXPECT_FALSE(Manager->ParseMap(TEXT("Acronym=DM")));
	// Once the map name is known the refusal is logged with that name, so the missing field can be
	// traced to its entry.
	EXPECT_FALSE(Manager->ParseMap(TEXT("MapName=\"DM-C\"")));
	EXPECT_TRUE(Logged("RecordCache: Not adding MapRecord DM-C to cache because it has no 'Acronym'"));
	// An acronym that is present can still be refused, with a message of its own that quotes it.
	EXPECT_FALSE(Manager->ParseMap(TEXT("MapName=krv-D,Acronym=krv")));
	EXPECT_TRUE(Logged("RecordCache: Not adding krv-D to cache because it has an invalid acronym: 'krv'"));
	// Refused bodies leave no gap, so the next accepted record gets index 2.
	EXPECT_EQ(Manager->MapRecords.Num(), 2);
	// The same line twice gives two records.
	EXPECT_TRUE(Manager->ParseMap(TEXT("MapName=\"DM-A\",Acronym=DM")));
	EXPECT_EQ(Manager->MapRecords.Num(), 3);
	EXPECT_EQ(Manager->MapRecords(2).ListIndex, 2);
}

TEST_F(CacheReadersTest, GameRecords)
{
	// The same class is listed in editions 1 and 2. The expected group is 1, so the lowest
	// matching edition wins.
	Manager->DefaultContent(1).Packages.AddItem(TEXT("Pkg.BonusGame"));
	Manager->DefaultContent(2).Packages.AddItem(TEXT("Pkg.BonusGame"));
	const struct
	{
		const char* Body;
		bool bAccepted;
		const char* Message; // nullptr: none
		int TeamGame;
		// This column and TeamGame are not compared for refused rows, which leave no record to
		// look at.
		int ContentGroup;
	} Cases[] = {
	    {"ClassName=Pkg.Plain,GameAcronym=PL,MapListClassName=Pkg.List", true, nullptr, 0, 3},
	    {"ClassName=Pkg.T2,GameAcronym=T,MapListClassName=L,TeamGame=2", true, nullptr, 0, 3},
	    {"ClassName=Pkg.T3,GameAcronym=T,MapListClassName=L,TeamGame=3", true, nullptr, 1, 3},
	    {"ClassName=pkg.bonusgame,GameAcronym=B,MapListClassName=L", true, nullptr, 0, 1},
	    {"ClassName=Pkg.NoAcr,MapListClassName=L", false,
	     "RecordCache: Not adding GameTypeRecord Pkg.NoAcr to cache because it has no 'GameAcronym'", 0, 0},
	    {"ClassName=Pkg.Q,GameAcronym=???,MapListClassName=L", false,
	     "RecordCache: Not adding GameTypeRecord Pkg.Q to cache because it has no 'GameAcronym'", 0, 0},
	    {"ClassName=Pkg.NoList,GameAcronym=NL", false,
	     "RecordCache: Not adding GameTypeRecord Pkg.NoList to cache because it has no 'MapListClassName'", 0, 0},
	};
	for (const auto& C : Cases)
	{
		// Taken anew in each pass, since accepted rows make the array grow.
		const INT Before = Manager->GameRecords.Num();
		EXPECT_EQ(Manager->ParseGame(appFromAnsi(C.Body)) != 0, C.bAccepted) << C.Body;
		if (C.Message)
		{
			EXPECT_TRUE(Logged(C.Message)) << C.Body;
		}
		if (!C.bAccepted)
		{
			EXPECT_EQ(Manager->GameRecords.Num(), Before);
			continue;
		}
		// An assertion, because Last() below would otherwise look at the wrong record or at an
		// empty array.
		ASSERT_EQ(Manager->GameRecords.Num(), Before + 1);
		const FGameRecord& R = Manager->GameRecords.Last();
		EXPECT_EQ(int(R.TeamGame), C.TeamGame) << C.Body;
		EXPECT_EQ(int(R.ContentGroup), C.ContentGroup) << C.Body;
		EXPECT_EQ(R.ListIndex, Before);
	}
	// Fewer editions: only those that exist are searched.
	Manager->DefaultContent.Remove(1, 2);
	// With one edition left the group is still 3, so that value is a fixed mark for "in no
	// edition" and not the number of editions.
	EXPECT_TRUE(Manager->ParseGame(TEXT("ClassName=Pkg.BonusGame,GameAcronym=B,MapListClassName=L")));
	EXPECT_EQ(int(Manager->GameRecords.Last().ContentGroup), 3);
}

TEST_F(CacheReadersTest, ClassKindsRecords)
{
	// The pickup class comes first on purpose of the key rule: ClassName must still read as W.Gun.
	// There is no FriendlyName, so the name comes from FallbackName.
	ASSERT_TRUE(Manager->ParseWeapon(
	    TEXT("PickupClassName=W.Pickup,ClassName=W.Gun,AttachmentClassName=W.Att,FallbackName=\"Gun\"")));
	const FWeaponRecord& W = Manager->WeaponRecords(0);
	EXPECT_EQ(S(W.ClassName), "W.Gun");
	EXPECT_EQ(S(W.PickupClassName), "W.Pickup");
	EXPECT_EQ(S(W.AttachmentClassName), "W.Att");
	EXPECT_EQ(S(W.FriendlyName), "Gun");
	EXPECT_EQ(W.ScriptText.Len(), 0);

	// A friendly name alone does not make a mutator record; this body has no ClassName.
	EXPECT_FALSE(Manager->ParseMutator(TEXT("FriendlyName=X")));
	ASSERT_TRUE(Manager->ParseMutator(TEXT("ClassName=M.Mut,GroupName=G,IconMaterialName=M.Icon,"
	                                       "ConfigMenuClassName=M.Menu,FallbackDesc=\"Does things\"")));
	const FMutatorRecord& M = Manager->MutatorRecords(0);
	EXPECT_EQ(S(M.GroupName), "G");
	EXPECT_EQ(S(M.IconMaterialName), "M.Icon");
	EXPECT_EQ(S(M.ConfigMenuClassName), "M.Menu");
	// No Description key was given, so the text comes from FallbackDesc.
	EXPECT_EQ(S(M.Description), "Does things");
	EXPECT_EQ(M.ScriptFlag, 0);

	ASSERT_TRUE(Manager->ParseVehicle(TEXT("ClassName=V.Car,FriendlyName=XMaps.Rooms.Hall")));
	EXPECT_EQ(S(Manager->VehicleRecords(0).FriendlyName), "Great Hall");
	// The kind is matched in any case. A kind that has records answers 1 and one without records
	// 0, but a null or unknown kind also answers 1, so 1 does not prove that the kind exists.
	EXPECT_EQ(Manager->Initialized(TEXT("vehicle")), 1);
	EXPECT_EQ(Manager->Initialized(TEXT("Crosshair")), 0);
	EXPECT_EQ(Manager->Initialized(nullptr), 1);
	EXPECT_EQ(Manager->Initialized(TEXT("NoKind")), 1);
}

TEST_F(CacheReadersTest, AnnouncersDependOnTheLanguage)
{
	// Under "det" a body without EnglishOnly is left out, just like one with EnglishOnly=1, while
	// an explicit 0 is added. The value 2 is added as well, which fits a flag that keeps the
	// lowest bit.
	const struct
	{
		const char* Language;
		const char* Body;
		bool bAdded;
	} Cases[] = {
	    {"int", "ClassName=A.Voice,FallbackName=\"Voice\",PackageName=AS,FallbackPackage=AF", true},
	    {"det", "ClassName=A.Voice,FallbackName=\"Voice\"", false},
	    {"det", "ClassName=A.Voice,EnglishOnly=1", false},
	    {"det", "ClassName=A.Voice,EnglishOnly=0", true},
	    {"det", "ClassName=A.Voice,EnglishOnly=2", true},
	};
	for (const auto& C : Cases)
	{
		// The language must be set before the parse, which decides by the language current at that
		// moment.
		appSetLanguage(appFromAnsi(C.Language));
		const INT Before = Manager->AnnouncerRecords.Num();
		// The parse reports success even when it leaves the announcer out, so only the count shows
		// whether a record was added.
		EXPECT_TRUE(Manager->ParseAnnouncer(appFromAnsi(C.Body))) << C.Body;
		EXPECT_EQ(Manager->AnnouncerRecords.Num(), Before + (C.bAdded ? 1 : 0)) << C.Language << " " << C.Body;
	}
	appSetLanguage(u"int");
	// Record 0 comes from the first row, the one read under "int"; its missing EnglishOnly is
	// stored as 0.
	const FAnnouncerRecord& R = Manager->AnnouncerRecords(0);
	EXPECT_EQ(S(R.FriendlyName), "Voice");
	EXPECT_EQ(S(R.PackageName), "AS");
	EXPECT_EQ(S(R.FallbackPackage), "AF");
	EXPECT_EQ(R.EnglishOnly, 0u);
}

TEST_F(CacheReadersTest, CrosshairsNeedATexture)
{
	// A texture of a package whose objects may come from memory.
	appRegisterLinkedPackage(TEXT("CacheFixture"));
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("CacheFixture"));
	UObject::BindPackage(Pkg);
	// Checked before the texture is made, so that a package that failed to bind is not mistaken
	// for a fault of the crosshair reader.
	ASSERT_NE(Pkg->DllHandle, nullptr);
	UTexture* Tex = ConstructObject<UTexture>(UTexture::StaticClass(), Pkg, FName(TEXT("CacheTestDot")));
	ASSERT_TRUE(
	    Manager->ParseCrosshair(TEXT("FriendlyName=\"Dot\",CrosshairTexture=CacheFixture.CacheTestDot,ClassName=X.Y")))
	    << ::testing::PrintToString(Log->NarrowLines());
	// The record holds a pointer to this very object, not its name.
	EXPECT_EQ(Manager->CrosshairRecords(0).CrosshairTexture, Tex);
	EXPECT_EQ(S(Manager->CrosshairRecords(0).FriendlyName), "Dot");

	EXPECT_FALSE(Manager->ParseCrosshair(TEXT("FriendlyName=\"\",CrosshairTexture=CacheFixture.CacheTestDot")));
	EXPECT_FALSE(Manager->ParseCrosshair(TEXT("FriendlyName=\"Dot\"")));
	// An empty name and a missing texture are refused without a "Removing" line. This has to be
	// checked here, because the next two bodies do log one.
	EXPECT_FALSE(Log->HasPrefix("RecordCache: Removing"));
	EXPECT_FALSE(Manager->ParseCrosshair(TEXT("FriendlyName=\"None\",CrosshairTexture=NoSuchPackage.Tex")));
	EXPECT_TRUE(Logged("RecordCache: Removing cache entry for NoSuchPackage.Tex: Package wasn't found!"));
	EXPECT_FALSE(Manager->ParseCrosshair(TEXT("FriendlyName=\"Evil\",CrosshairTexture=/etc/passwd.x")));
	EXPECT_TRUE(Logged("RecordCache: Removing cache entry for /etc/passwd.x: Package wasn't found!"));
	EXPECT_EQ(Manager->CrosshairRecords.Num(), 1);
	// The record still points at the texture, so the records go before the texture is destroyed.
	Manager->CrosshairRecords.Empty();
	Tex->ConditionalDestroy();
}

TEST_F(CacheReadersTest, TheTrackerRefusesUndetectedPackages)
{
	Manager->Tracker = Manager->CreateTracker();
	Manager->Tracker->DetectedPackage(TEXT("DM-Here"));
	// Detection is by package: "W" covers W.Gun, while X.Gun is refused because "X" was not
	// detected.
	Manager->Tracker->DetectedPackage(TEXT("W"));
	EXPECT_TRUE(Manager->ParseMap(TEXT("MapName=DM-Here,Acronym=DM")));
	EXPECT_FALSE(Manager->ParseMap(TEXT("MapName=DM-Gone,Acronym=DM")));
	EXPECT_TRUE(Manager->ParseWeapon(TEXT("ClassName=W.Gun")));
	EXPECT_FALSE(Manager->ParseWeapon(TEXT("ClassName=X.Gun")));
	EXPECT_EQ(Manager->MapRecords.Num(), 1);
	EXPECT_EQ(Manager->WeaponRecords.Num(), 1);
}

TEST_F(CacheReadersTest, StandardContent)
{
	// With no standard packages listed even an empty name fails; once "CorePack" is in, an empty
	// name matches.
	EXPECT_FALSE(Manager->IsDefaultPackage(TEXT("")));
	Manager->DefaultContent(0).Packages.AddItem(TEXT("CorePack"));
	Manager->DefaultContent(2).Maps.AddItem(TEXT("DM-Std"));
	EXPECT_TRUE(Manager->IsDefaultPackage(TEXT("corepack")));
	// A shorter text matches a listed package, so "Core" finds "CorePack", but the longer
	// "CorePackage" does not.
	EXPECT_TRUE(Manager->IsDefaultPackage(TEXT("Core")));
	EXPECT_TRUE(Manager->IsDefaultPackage(TEXT("")));
	EXPECT_FALSE(Manager->IsDefaultPackage(TEXT("CorePackage")));
	// Maps need the whole name, in any case: one character less or more fails. The entry sits in
	// edition 2, so the search goes beyond the first edition.
	EXPECT_TRUE(Manager->IsDefaultMap(TEXT("dm-std")));
	EXPECT_FALSE(Manager->IsDefaultMap(TEXT("DM-St")));
	EXPECT_FALSE(Manager->IsDefaultMap(TEXT("DM-Std2")));
}
} // namespace
