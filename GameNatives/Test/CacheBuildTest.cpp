// Building the catalogue from cache files and exporting new content: the
// timing lines, repeated builds of an empty kind, lines handed to the
// readers in ascending order without their braces, rejected lines dropped
// from their files, maps exported into files of their own or the standard
// file, and the natives' lists, records, editions and registry answers.
#include "CacheTestSupport.h"

using namespace ZrCacheTest;

namespace
{
class CacheBuildTest : public FCacheFilesTest
{
protected:
	void SetUp() override
	{
		FCacheFilesTest::SetUp();
		Manager = ConstructObject<UCacheManager>(UCacheManager::StaticClass());
		Manager->DefaultContent.AddZeroed(3);
	}
	void TearDown() override
	{
		Manager->ConditionalDestroy();
		FCacheFilesTest::TearDown();
	}
	INT Count(const std::string& Prefix) const
	{
		INT N = 0;
		for (const std::string& L : Log->NarrowLines())
			N += L.rfind(Prefix, 0) == 0;
		return N;
	}
	// A map whose summary is in memory (its package needs no file).
	static ULevelSummary* MemoryMap(const TCHAR* Name)
	{
		appRegisterLinkedPackage(Name);
		UPackage* Pkg = UObject::CreatePackage(nullptr, Name);
		UObject::BindPackage(Pkg);
		ULevelSummary* S1 = FindObject<ULevelSummary>(Pkg, TEXT("LevelSummary"));
		return S1 ? S1 : ConstructObject<ULevelSummary>(ULevelSummary::StaticClass(), Pkg, FName(TEXT("LevelSummary")));
	}
	// Map files on the maps path, so that the scan detects them.
	void InstallMaps(std::initializer_list<const char*> Maps)
	{
		Sys->Paths.Empty();
		Sys->Paths.AddItem(TEXT("../Maps/*.krv"));
		for (const char* Map : Maps)
			Put(Root + "/install/Maps/" + Map + ".krv", "x");
	}
	UCacheManager* Manager = nullptr;
};

TEST_F(CacheBuildTest, AnEmptyKindIsBuiltAgainOnEveryRequest)
{
	FArray* Maps = Manager->GetRecords(TEXT("Map"));
	ASSERT_EQ(Maps, static_cast<FArray*>(&Manager->MapRecords));
	EXPECT_EQ(Maps->Num(), 0);
	for (const char* Line :
	     {"RecordCache: Initialization of Tracker & FileManager took ", "RecordCache: ScanDirectories took ",
	      "RecordCache: Parsing took ", "RecordCache: Saving took "})
		EXPECT_EQ(Count(Line), 1) << Line;
	Manager->GetRecords(TEXT("Map"));
	EXPECT_EQ(Count("RecordCache: Parsing took "), 2);
	EXPECT_EQ(Manager->GetRecords(TEXT("NoKind")), nullptr);
	EXPECT_EQ(Manager->GetRecords(nullptr), static_cast<FArray*>(&Manager->GameRecords));
	EXPECT_EQ(Manager->GetRecords(TEXT("game")), static_cast<FArray*>(&Manager->GameRecords));
}

TEST_F(CacheBuildTest, LinesReachTheReadersInAscendingOrder)
{
	InstallMaps({"DM-A", "DM-B", "DM-Bad", "DM-C"});
	WriteBytes("a.qcl", "Map=(MapName=\"DM-B\",Acronym=DM)\nMap=(MapName=\"DM-A\",Acronym=DM)\n"
	                    "Map=((MapName=\"DM-C\",Acronym=DM))\nNothing=(X=1)\nNoEquals\n"
	                    "Map=(MapName=\"DM-Bad\")");
	FArray* Maps = Manager->GetRecords(TEXT("Map"));
	ASSERT_EQ(Maps->Num(), 3);
	// By the lines' characters: "((" sorts before "(M".
	EXPECT_EQ(S(Manager->MapRecords(1).MapName), "DM-A");
	EXPECT_EQ(S(Manager->MapRecords(2).MapName), "DM-B");
	// Doubled braces: only the outer pair goes.
	EXPECT_EQ(S(Manager->MapRecords(0).MapName), "DM-C");
	EXPECT_EQ(S(Manager->MapRecords(0).Acronym), "DM)");
	EXPECT_TRUE(FCacheFileManager::bReverseSort);
	// Built: the next request touches nothing.
	Manager->GetRecords(TEXT("Map"));
	EXPECT_EQ(Count("RecordCache: Parsing took "), 1);
	// Parsing every kind drops the line of no kind; the line without "="
	// stays. The rejected map went already.
	Manager->ParseCacheFiles(nullptr);
	Manager->FileManager->Close();
	const std::string Saved = ReadBytes("a.qcl");
	EXPECT_EQ(Saved.find("DM-Bad"), std::string::npos) << Saved;
	EXPECT_EQ(Saved.find("Nothing="), std::string::npos) << Saved;
	EXPECT_NE(Saved.find("NoEquals"), std::string::npos) << Saved;
}

TEST_F(CacheBuildTest, ScanningFindsMapsAndPackages)
{
	Sys->Paths.Empty();
	Sys->Paths.AddItem(TEXT("../Maps/*.krv"));
	Sys->Paths.AddItem(TEXT("../System/*.q"));
	Sys->Paths.AddItem(TEXT("../Textures/*.qtx"));
	for (const char* File :
	     {"Maps/DM-One.krv", "Maps/NoHyphen.krv", "Maps/Krv-Two.krv", "System/Pkg.q", "Textures/Tex.qtx"})
		Put(Root + "/install/" + File, "x");
	Manager->InitCacheManager(CFF_Append);
	FCacheTracker* T = Manager->Tracker;
	Manager->ScanDirectories(T);
	EXPECT_TRUE(T->WasDetected(TEXT("DM-One")));
	EXPECT_TRUE(T->WasDetected(TEXT("Pkg")));
	EXPECT_FALSE(T->WasDetected(TEXT("NoHyphen")));
	EXPECT_FALSE(T->WasDetected(TEXT("Krv-Two")));
	EXPECT_FALSE(T->WasDetected(TEXT("Tex")));
	EXPECT_TRUE(T->IsUnregistered(TEXT("DM-One")));
	EXPECT_FALSE(T->IsUnregistered(TEXT("Pkg")));
}

TEST_F(CacheBuildTest, NewMapsAreExportedIntoTheirFiles)
{
	ULevelSummary* Own = MemoryMap(TEXT("TG-OwnFile"));
	Own->Title = TEXT("Own");
	ULevelSummary* Std = MemoryMap(TEXT("TG-Standard"));
	Std->Title = TEXT("Standard");
	Manager->DefaultContent(2).Maps.AddItem(TEXT("TG-Standard"));
	Manager->InitCacheManager(CFF_Append);
	for (const TCHAR* Map : {TEXT("TG-OwnFile"), TEXT("TG-Standard"), TEXT("TG-Missing")})
	{
		Manager->Tracker->FoundUnregistered(TEXT("Map"), Map);
		Manager->Tracker->DetectedPackage(Map);
	}
	Manager->SaveNewPackages(Manager->Tracker, Manager->FileManager, TEXT("Map"), nullptr);
	EXPECT_TRUE(Logged("Progress: Exporting TG-OwnFile..."));
	EXPECT_TRUE(Logged("Log: Exporting TG-OwnFile.....Successful!"));
	EXPECT_TRUE(Logged("Warning: Error loading TG-Missing !"));
	EXPECT_NE(ReadBytes("TG-OwnFile.qcl").find("MapName=\"TG-OwnFile\""), std::string::npos);
	EXPECT_NE(ReadBytes("CacheRecords.qcl").find("MapName=\"TG-Standard\""), std::string::npos);
	EXPECT_FALSE(UserExists("TG-Missing.qcl"));
	// The posted lines become records, once.
	Manager->IntegrateNewPackages(TEXT("Map"));
	ASSERT_EQ(Manager->MapRecords.Num(), 2);
	Manager->IntegrateNewPackages(TEXT("Map"));
	EXPECT_EQ(Manager->MapRecords.Num(), 2);
}

TEST_F(CacheBuildTest, TheMapExtensionIsDroppedInAnyCase)
{
	MemoryMap(TEXT("TG-Ext"))->Title = TEXT("Ext");
	Manager->InitCacheManager(CFF_Append);
	std::vector<std::string> Seen;
	for (const TCHAR* Name : {TEXT("TG-Ext.krv"), TEXT("TG-Ext.KRV"), TEXT("TG-Ext")})
	{
		TArray<FString> Lines;
		Manager->ExportCacheMaps(FString(Name), FString(TEXT("x.qcl")), Lines);
		ASSERT_EQ(Lines.Num(), 1) << S(FString(Name));
		Seen.push_back(S(Lines(0)));
	}
	EXPECT_EQ(Seen[0], Seen[1]);
	EXPECT_EQ(Seen[0], Seen[2]);
	TArray<FString> None;
	Manager->ExportCacheMaps(FString(TEXT("NoHyphen.krv")), FString(TEXT("x.qcl")), None);
	Manager->ExportCacheMaps(FString(TEXT("../Evil-Map")), FString(TEXT("x.qcl")), None);
	EXPECT_EQ(None.Num(), 0);
	EXPECT_FALSE(Log->HasPrefix("Progress: Exporting NoHyphen"));
}

TEST_F(CacheBuildTest, NativeListsAndRecords)
{
	InstallMaps({"DM-One", "CTF-Two"});
	WriteBytes("a.qcl", "Map=(MapName=\"DM-One\",Acronym=DM)\nMap=(MapName=\"CTF-Two\",Acronym=CTF)");
	TArray<FMapRecord> Out;
	Manager->FillMapList(Out, FString());
	EXPECT_EQ(Out.Num(), 2);
	EXPECT_FALSE(Log->HasPrefix("RecordCache: Filling"));
	EXPECT_TRUE(Logged("Timer: Cache hit for type 'Map' took 0 ms.") ||
	            Log->HasPrefix("Timer: Cache hit for type 'Map'"));
	Manager->FillMapList(Out, FString(TEXT("ctf")));
	EXPECT_TRUE(Logged("RecordCache: Filling MapsList From Cache"));
	ASSERT_EQ(Out.Num(), 1);
	EXPECT_EQ(S(Out(0).MapName), "CTF-Two");
	Manager->FillMapList(Out, FString(TEXT("None")));
	EXPECT_EQ(Out.Num(), 0);
	EXPECT_EQ(S(Manager->FindMapRecord(TEXT("dm-one")).MapName), "DM-One");
	const FMapRecord Blank = Manager->FindMapRecord(TEXT("CTF"));
	EXPECT_EQ(Blank.MapName.Len() + Blank.Acronym.Len() + Blank.ListIndex, 0);
}

TEST_F(CacheBuildTest, Editions)
{
	Manager->DefaultContent(0).Maps.AddItem(TEXT("DM-Old"));
	Manager->DefaultContent(1).Packages.AddItem(TEXT("BonusPack"));
	Manager->DefaultContent(2).Maps.AddItem(TEXT("DM-New"));
	EXPECT_TRUE(Manager->IsEditionContent(0, TEXT("dm-old")));
	EXPECT_TRUE(Manager->IsEditionContent(1, TEXT("BONUSPACK")));
	EXPECT_FALSE(Manager->IsEditionContent(1, TEXT("Bonus")));
	EXPECT_TRUE(Manager->IsOwnEditionContent(TEXT("DM-New")));
	EXPECT_FALSE(Manager->IsEditionContent(7, TEXT("DM-New")));
	Manager->DefaultContent.Remove(2);
	EXPECT_FALSE(Manager->IsOwnEditionContent(TEXT("DM-New")));
}

// A package the registry lists under several item types: a build of one
// kind reads that kind's lines only, and each record takes one of the
// package's items off the tracker. A package the loaded files describe is
// not loaded again; one they do not describe is.
TEST_F(CacheBuildTest, APackageTheFilesDescribeIsNotExportedAgain)
{
	WriteBytes("CacheRecords.qcl", "Game=(ClassName=MultiPkg.Game,GameAcronym=MP,MapPrefix=MP,MapListClassName=MultiPkg.List)\n"
	                               "Weapon=(ClassName=MultiPkg.Gun)");
	Manager->InitCacheManager(CFF_Append);
	FCacheTracker* T = Manager->Tracker;
	for (const TCHAR* Type : {TEXT("Weapon"), TEXT("GameType")})
		T->FoundUnregistered(Type, TEXT("MultiPkg"));
	T->FoundUnregistered(TEXT("GameType"), TEXT("FreshPkg"));
	T->DetectedPackage(TEXT("MultiPkg"));
	T->DetectedPackage(TEXT("FreshPkg"));
	FArray* Games = Manager->GetRecords(TEXT("Game"));
	ASSERT_NE(Games, nullptr);
	EXPECT_EQ(Games->Num(), 1);
	// The game record took the package's first item (its weapon) away; its
	// game type item is still there, yet nothing loads it.
	EXPECT_TRUE(T->IsUnregistered(TEXT("MultiPkg")));
	EXPECT_FALSE(Log->HasPrefix("Progress: Loading MultiPkg"));
	EXPECT_FALSE(Log->HasPrefix("Warning: Error loading MultiPkg"));
	EXPECT_TRUE(Logged("Progress: Loading FreshPkg..."));
	EXPECT_TRUE(Logged("Warning: Error loading FreshPkg !!!"));
}

// The registry natives' answers from the default object's records.
TEST_F(CacheBuildTest, RegistryEnumerationFromTheCache)
{
	UCacheManager* Cache = UCacheManager::GetDefaultCache();
	ASSERT_NE(Cache, nullptr);
	FGameRecord Team{}, Solo{};
	Team.ClassName = TEXT("Pkg.TeamGame");
	Team.GameAcronym = TEXT("TG");
	Team.GameName = TEXT("Teams");
	Team.MapListClassName = TEXT("Pkg.List");
	Team.TeamGame = 1;
	Solo.ClassName = TEXT("Pkg.Solo");
	Cache->GameRecords.AddItem(Team);
	Cache->GameRecords.AddItem(Solo);
	FString Name(TEXT("unset")), Desc(TEXT("unset"));
	EXPECT_TRUE(CacheInt(Name, Desc, FString(TEXT("engine.gameinfo")), 0));
	EXPECT_EQ(S(Name), "Pkg.TeamGame");
	EXPECT_EQ(S(Desc), "TG|Teams||Pkg.List|1");
	EXPECT_TRUE(CacheInt(Name, Desc, FString(TEXT("Engine.GameInfo")), 1));
	EXPECT_EQ(S(Desc), "||||0");
	Name = TEXT("unset");
	for (INT Index : {-1, 2})
		EXPECT_FALSE(CacheInt(Name, FString(TEXT("Engine.GameInfo")), Index));
	EXPECT_EQ(S(Name), "unset");
	EXPECT_FALSE(CacheInt(Name, FString(TEXT("Engine.GameInfoX")), 0));
	EXPECT_FALSE(CacheInt(Name, FString(TEXT("Other.GameInfo")), 0));
	TArray<FString> Names, Descs;
	EXPECT_TRUE(CacheInt(Names, Descs, FString(TEXT("Engine.GameInfo"))));
	EXPECT_EQ(Names.Num(), 2);
	EXPECT_EQ(Descs.Num(), 2);
	// Engine asks through the registered content cache.
	ASSERT_EQ(appContentCache(), &appCacheManagerContent());
	TArray<FCachedGameType> Games;
	appContentCache()->GetGameTypes(Games);
	ASSERT_EQ(Games.Num(), 2);
	EXPECT_EQ(S(Games(0).ClassName), "Pkg.TeamGame");
	Cache->GameRecords.Empty();
}
} // namespace

// A manager whose class a package gave another size keeps an empty cache:
// one error, no tracker or file manager, no records, no files.
TEST_F(CacheBuildTest, AManagerOfAnotherSizeStaysEmpty)
{
	InstallMaps({"DM-Sized"});
	UClass* Class = UCacheManager::StaticClass();
	const INT Size = Class->GetPropertiesSize();
	Class->SetPropertiesSize(Size + 8);
	FArray* Maps = Manager->GetRecords(TEXT("Map"));
	Manager->GetRecords(TEXT("Map"));
	Class->SetPropertiesSize(Size);
	ASSERT_NE(Maps, nullptr);
	EXPECT_EQ(Maps->Num(), 0);
	EXPECT_EQ(Manager->Tracker, nullptr);
	EXPECT_EQ(Manager->FileManager, nullptr);
	EXPECT_EQ(Count("Error: "), 1);
	EXPECT_EQ(Count("RecordCache: ScanDirectories took "), 0);
	// With its own size again the same manager builds its cache.
	Manager->GetRecords(TEXT("Map"));
	EXPECT_NE(Manager->Tracker, nullptr);
	EXPECT_EQ(Count("RecordCache: ScanDirectories took "), 1);
}
