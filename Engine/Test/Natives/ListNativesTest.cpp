// The list natives: classes of a kind from the content cache and then the
// registry, the download cache's entries and the install of one, the map
// and skin steps, the cached maps of a game type and the last URL's map.
// The content cache is a small stand-in registered for the test; the
// registry, the map files and the download cache are files in a fresh
// folder.
#include "NativesTestSupport.h"
#include "ZrConfigCacheIni.h"
#include "ZrContentCache.h"
#include "ZrContentLists.h"
#include "ZrGameEngine.h"
#include "ZrPackageFind.h"
#include "ZrPackageSummary.h"
#include "ZrSystem.h"
#include "ZrURL.h"

#include <initializer_list>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

using namespace ZrNativesTest;

namespace
{
// Serves two mutators ("Engine.Mutator" in any case) and three maps.
class FListTestCache : public FContentCache
{
public:
	TArray<FString> Mutators, Maps, Acronyms;
	void GetGameTypes(TArray<FCachedGameType>&) override {}
	void GetMapNames(TArray<FString>& Names, TArray<FString>& Acr) override
	{
		Names = Maps;
		Acr = Acronyms;
	}
	UBOOL Serves(const FString& MetaClass) const { return appStricmp(*MetaClass, TEXT("Engine.Mutator")) == 0; }
	UBOOL CacheInt(FString& Name, const FString& MetaClass, INT Index) override
	{
		if (!Serves(MetaClass) || Index < 0 || Index >= Mutators.Num())
			return 0;
		Name = Mutators(Index);
		return 1;
	}
	UBOOL CacheInt(FString& Name, FString& Description, const FString& MetaClass, INT Index) override
	{
		if (!CacheInt(Name, MetaClass, Index))
			return 0;
		Description = Name + TEXT(" described");
		return 1;
	}
	UBOOL CacheInt(TArray<FString>& Names, const FString& MetaClass) override
	{
		if (!Serves(MetaClass))
			return 0;
		Names = Mutators;
		return 1;
	}
	UBOOL CacheInt(TArray<FString>& Names, TArray<FString>& /*Descriptions*/, const FString& MetaClass) override
	{
		if (!Serves(MetaClass))
			return 0;
		for (INT i = 0; i < Mutators.Num(); i++)
			Names.AddItem(Mutators(i));
		return 1;
	}
};

std::string S(const FString& Text)
{
	return Narrow(*Text);
}

TArray<FString> Strs(std::initializer_list<const TCHAR*> Items)
{
	TArray<FString> Out;
	for (const TCHAR* I : Items)
		Out.AddItem(I);
	return Out;
}

class ListNativesTest : public FNativesTest
{
protected:
	std::string Root;
	// The cache interface may throw from its destructor: kept off the
	// fixture's own members.
	FListTestCache& Cache = *new FListTestCache;
	FContentCache* SavedCache = nullptr;
	// Engine containers may throw from their destructors: the saved
	// settings are kept off the fixture's own members too.
	struct FSaved
	{
		FPackageSearchPaths Paths;
		FString MapExt;
	};
	FSaved& Saved = *new FSaved;
	USystem* SavedSys = nullptr;
	// The registry reads the localisation files through the config cache:
	// one of the test's own when the process has none.
	FConfigCacheIni* OwnConfig = nullptr;

	void SetUp() override
	{
		FNativesTest::SetUp();
		char Template[] = "/tmp/zrlistsXXXXXX";
		Root = mkdtemp(Template) ? Template : "";
		ASSERT_FALSE(Root.empty());
		for (const char* Dir : {"/System", "/Maps", "/Ext", "/Cache"})
			mkdir((Root + Dir).c_str(), 0700);
		Saved.Paths = GPackageSearchPaths;
		SavedSys = GSys;
		Saved.MapExt = FURL::DefaultMapExt;
		FURL::DefaultMapExt = TEXT("krv");
		GPackageSearchPaths.Empty();
		USystem* Sys = ConstructObject<USystem>(USystem::StaticClass(), UObject::GetTransientPackage());
		for (const char* P : {"/System/*.q", "/Maps/*.krv", "/Ext/*.ext"})
		{
			GPackageSearchPaths.Paths.AddItem(F(Root + P));
			Sys->Paths.AddItem(F(Root + P));
		}
		GPackageSearchPaths.CachePath = F(Root + "/Cache");
		GPackageSearchPaths.CacheExt = TEXT(".qxx");
		GSys = Sys;
		if (!GConfig)
		{
			OwnConfig = new FConfigCacheIni();
			OwnConfig->Init(*F(Root + "/Korrin.ini"), *F(Root + "/User.ini"), 0);
			GConfig = OwnConfig;
		}
		UObject::GObjCachedLanguage[0] = 0;
		SavedCache = appSetContentCache(&Cache);
	}
	void TearDown() override
	{
		appSetContentCache(SavedCache);
		delete &Cache;
		if (OwnConfig)
		{
			GConfig = nullptr;
			delete OwnConfig;
		}
		GSys = SavedSys;
		GPackageSearchPaths = Saved.Paths;
		FURL::DefaultMapExt = Saved.MapExt;
		delete &Saved;
		UObject::GObjCachedLanguage[0] = 0;
		if (Root.rfind("/tmp/zrlists", 0) == 0)
			(void)system(("rm -rf '" + Root + "'").c_str());
		FNativesTest::TearDown();
	}
	static FString F(const std::string& Text) { return FString(appFromAnsi(Text.c_str())); }
	void Put(const std::string& Path, const std::string& Text)
	{
		if (FILE* File = fopen((Root + Path).c_str(), "wb"))
		{
			fwrite(Text.data(), 1, Text.size(), File);
			fclose(File);
		}
	}
	std::string Get(const std::string& Path) const
	{
		std::string Out;
		if (FILE* File = fopen((Root + Path).c_str(), "rb"))
		{
			char Buf[4096];
			for (size_t N; (N = fread(Buf, 1, sizeof(Buf), File)) > 0;)
				Out.append(Buf, N);
			fclose(File);
		}
		return Out;
	}
	bool Exists(const std::string& Path) const
	{
		struct stat St;
		return stat((Root + Path).c_str(), &St) == 0;
	}
	// A saved package named Name in the download cache under its own key;
	// the key.
	std::string CachePackage(const TCHAR* Name)
	{
		UPackage* P = UObject::CreatePackage(nullptr, Name);
		ConstructObject<UTexture>(UTexture::StaticClass(), P, FName(TEXT("Thing")), RF_Public);
		const FString Temp = F(Root + "/package.tmp");
		FStringOutputDevice Errors;
		EXPECT_TRUE(UObject::SavePackage(P, nullptr, RF_Public, *Temp, &Errors)) << S(Errors);
		FPackageFileSummary Summary;
		EXPECT_EQ(appReadPackageFileSummary(*Temp, Summary), PACKAGESUMMARY_Package);
		const std::string Key = S(appPackageCacheName(Summary.Guid, 0));
		rename((Root + "/package.tmp").c_str(), (Root + "/Cache/" + Key + ".qxx").c_str());
		return Key;
	}
};
} // namespace

// The cache answers its kinds in any case; past its records, and for -1,
// the registry answers the same index or nothing; no cache, or an unknown
// meta class, gives nothing (one warning).
TEST_F(ListNativesTest, ClassListsAskTheCacheThenTheRegistry)
{
	Cache.Mutators = Strs({TEXT("Cached.A"), TEXT("Cached.B")});
	Put("/System/Mods.int", "[Public]\n"
	                        "Object=(Name=Mods.One,Class=Class,MetaClass=Engine.Mutator,Description=\"First\")\n"
	                        "Object=(Name=Mods.Two,Class=Class,MetaClass=Engine.Mutator)\n"
	                        "Object=(Name=Mods.Three,Class=Class,MetaClass=Engine.Mutator,Description=\"Third\")\n"
	                        "Object=(Name=Mods.Pic,Class=Texture,MetaClass=Engine.Mutator)\n");
	const struct
	{
		const TCHAR* Meta;
		INT Index;
		const char* Expected;
	} Cases[] = {
	    {TEXT("Engine.Mutator"), 0, "Cached.A"}, {TEXT("engine.mutator"), 1, "Cached.B"},
	    {TEXT("Engine.Mutator"), 2, "Mods.Three"}, {TEXT("Engine.Mutator"), 3, ""},
	    {TEXT("Engine.Mutator"), -1, ""},          {TEXT("Mutator"), 0, "Mods.One"},
	};
	for (const auto& C : Cases)
		EXPECT_EQ(S(appGetNextInt(C.Meta, C.Index)), C.Expected) << S(C.Meta) << " " << C.Index;

	TArray<FString> Names, Descriptions;
	Names.AddItem(TEXT("old"));
	appGetAllInt(TEXT("ENGINE.MUTATOR"), Names);
	EXPECT_EQ(Names.Num(), 2);
	FString Name, Description;
	appGetNextIntDesc(TEXT("Mutator"), 2, Name, Description);
	EXPECT_EQ(S(Name), "Mods.Three");
	EXPECT_EQ(S(Description), "Third");
	appGetNextIntDesc(TEXT("Mutator"), 3, Name, Description);
	EXPECT_EQ(S(Name) + S(Description), "");
	Descriptions.AddItem(TEXT("kept"));
	Names.Empty();
	appGetAllIntDesc(TEXT("Mutator"), Names, Descriptions);
	ASSERT_EQ(Names.Num(), 3);
	ASSERT_EQ(Descriptions.Num(), 4);
	EXPECT_EQ(S(Descriptions(0)), "kept");
	EXPECT_EQ(S(Descriptions(1)), "First");

	// Without the cache the registry answers alone.
	appSetContentCache(nullptr);
	EXPECT_EQ(S(appGetNextInt(TEXT("Engine.Mutator"), 0)), "Mods.One");
	EXPECT_EQ(S(appGetNextInt(TEXT("Engine.Mutator"), 3)), "");
	appSetContentCache(&Cache);

	// A meta class that names no loaded class: nothing, and one warning.
	Log->Lines.clear();
	EXPECT_EQ(S(appGetNextInt(TEXT("Nowhere.NoSuchClass"), 0)), "");
	appGetAllInt(TEXT("Nowhere.NoSuchClass"), Names);
	EXPECT_EQ(Names.Num(), 0);
	int Warnings = 0;
	for (const std::string& L : Log->Lines)
		Warnings += L.find("No meta class Nowhere.NoSuchClass") != std::string::npos;
	EXPECT_EQ(Warnings, 1);
}

// GetCacheEntry skips emptied entries; MoveCacheEntry installs the last
// part of a path-like name under the search path of its last extension,
// clears the entry's value in place, and refuses a name without an
// extension, an installed name and a file that is not the key's package.
TEST_F(ListNativesTest, CacheEntriesAreListedAndInstalled)
{
	const std::string First = CachePackage(TEXT("ListFirst"));
	const std::string Second = CachePackage(TEXT("ListSecond"));
	Put("/Cache/cache.ini", "[Cache]\nDEADBEEFDEADBEEFDEADBEEFDEADBEEF=\n" + First + "=ListFirst.ext\n" + Second +
	                            "=ListSecond.ext\n");
	FString Key, File;
	EXPECT_FALSE(appGetCacheEntry(-1, Key, File));
	EXPECT_EQ(S(Key) + S(File), "");
	ASSERT_TRUE(appGetCacheEntry(0, Key, File));
	EXPECT_EQ(S(Key), First);
	EXPECT_EQ(S(File), "ListFirst.ext");
	EXPECT_FALSE(appGetCacheEntry(2, Key, File));

	// Refused: no extension; a missing key; the emptied entry.
	Log->Lines.clear();
	EXPECT_FALSE(appMoveCacheEntry(F(First), TEXT("dir/NoExtension")));
	EXPECT_TRUE(Log->Has("Log: MoveCacheEntry: No extension: NoExtension"));
	EXPECT_FALSE(appMoveCacheEntry(TEXT("0123"), TEXT("")));
	EXPECT_FALSE(appMoveCacheEntry(TEXT("DEADBEEFDEADBEEFDEADBEEFDEADBEEF"), TEXT("")));
	EXPECT_TRUE(Log->Has("Log: MoveCacheEntry: No extension: "));

	// The last part of a path-like name, under the .ext search path.
	ASSERT_TRUE(appMoveCacheEntry(F(First), TEXT("a/b\\c:d.ext")));
	EXPECT_TRUE(Exists("/Ext/d.ext"));
	EXPECT_FALSE(Exists("/Ext/d.ext.tmp"));
	EXPECT_FALSE(Exists("/Cache/" + First + ".qxx"));
	EXPECT_EQ(Get("/Cache/cache.ini").find("[Cache]\nDEADBEEFDEADBEEFDEADBEEFDEADBEEF=\n" + First + "=\n" + Second +
	                                       "=ListSecond.ext\n"),
	          0u)
	    << Get("/Cache/cache.ini");
	ASSERT_TRUE(appGetCacheEntry(0, Key, File));
	EXPECT_EQ(S(Key), Second);

	// Never over a package of that name on the search paths.
	Put("/System/a.b.ext", "installed");
	EXPECT_FALSE(appMoveCacheEntry(F(Second), TEXT("a.b.ext")));
	EXPECT_EQ(Get("/System/a.b.ext"), "installed");
	// A file that is not the key's package stays where it is.
	Put("/Cache/" + Second + ".qxx", "not a package");
	EXPECT_FALSE(appMoveCacheEntry(F(Second), TEXT("x.y.ext")));
	EXPECT_FALSE(Exists("/Ext/x.y.ext"));
	EXPECT_TRUE(appGetCacheEntry(0, Key, File));
}

// A name with two points takes the last as its extension.
TEST_F(ListNativesTest, TheLastPointStartsTheExtension)
{
	const std::string Key = CachePackage(TEXT("ListThird"));
	Put("/Cache/cache.ini", "[Cache]\n" + Key + "=a.b.ext\n");
	ASSERT_TRUE(appMoveCacheEntry(F(Key), TEXT("")));
	EXPECT_TRUE(Exists("/Ext/a.b.ext"));
}

// GetMapName: the cache's own spelling first; then the map files of the
// prefix, a step past either end landing on the far end; a prefix that
// leaves the folder gives nothing. LoadMapList filters by acronym.
TEST_F(ListNativesTest, MapStepsLandOnTheFarEnd)
{
	for (const char* M : {"/Maps/DM-A.krv", "/Maps/DM-B.krv", "/Maps/DM-C.krv", "/Maps/CTF-X.krv"})
		Put(M, "map");
	const struct
	{
		const char* Map;
		INT Direction;
		const char* Expected;
	} Cases[] = {
	    {"DM-A.krv", 1, "DM-B.krv"},  {"DM-C.krv", 1, "DM-A.krv"},  {"DM-A.krv", -1, "DM-C.krv"},
	    {"DM-C.krv", 2, "DM-A.krv"},  {"DM-A.krv", -2, "DM-C.krv"}, {"DM-B.krv", 0, "DM-B.krv"},
	    {"DM-B.krv", 2, "DM-A.krv"},  {"dm-b.krv", 1, "DM-A.krv"},  {"Nothing.krv", 1, "DM-A.krv"},
	};
	for (const auto& C : Cases)
		EXPECT_EQ(S(appGetMapName(TEXT("DM-"), F(C.Map), C.Direction)), C.Expected) << C.Map << " " << C.Direction;
	EXPECT_EQ(S(appGetMapName(TEXT("XX-"), TEXT("DM-A.krv"), 1)), "");
	for (const TCHAR* Bad : {TEXT("../"), TEXT("a/"), TEXT("a\\"), TEXT("c:"), TEXT("..")})
		EXPECT_EQ(S(appGetMapName(Bad, TEXT("DM-A.krv"), 1)), "") << S(Bad);

	Cache.Maps = Strs({TEXT("DM-Cached"), TEXT("CTF-Cached"), TEXT("DM-Other")});
	Cache.Acronyms = Strs({TEXT("DM"), TEXT("CTF"), TEXT("DM")});
	EXPECT_EQ(S(appGetMapName(TEXT("XX-"), TEXT("dm-CACHED"), 5)), "DM-Cached");
	TArray<FString> Maps;
	appLoadMapList(TEXT(""), Maps);
	EXPECT_EQ(Maps.Num(), 3);
	appLoadMapList(TEXT("dm"), Maps);
	ASSERT_EQ(Maps.Num(), 2);
	EXPECT_EQ(S(Maps(1)), "DM-Other");
	appLoadMapList(TEXT("BR"), Maps);
	EXPECT_EQ(Maps.Num(), 0);
}

// GetNextSkin over the declared textures with no meta class.
TEST_F(ListNativesTest, SkinStepsFollowTheirDirections)
{
	Put("/System/Skins.int", "[Public]\n"
	                         "Object=(Name=Skins.RedA,Class=Texture,Description=\"Red one\")\n"
	                         "Object=(Name=Skins.BlueA,Class=Texture)\n"
	                         "Object=(Name=Skins.RedB,Class=Texture)\n"
	                         "Object=(Name=Skins.RedC,Class=Texture,Description=\"Red three\")\n"
	                         "Object=(Name=Skins.RedMeta,Class=Texture,MetaClass=Engine.Mutator)\n");
	const struct
	{
		const char* Prefix;
		const char* Current;
		INT Direction;
		const char* Expected;
	} Cases[] = {
	    {"Skins.Red", "Skins.RedA", 1, "Skins.RedB"},  {"Skins.Red", "Skins.RedC", 1, "Skins.RedA"},
	    {"Skins.Red", "Skins.RedA", -1, ""},           {"Skins.Red", "Skins.RedC", -1, "Skins.RedB"},
	    {"Skins.Red", "skins.redb", 0, "Skins.RedB"},  {"Skins.Red", "Skins.RedA", 2, "Skins.RedB"},
	    {"Skins.Red", "Skins.None", 1, "Skins.RedC"},  {"Skins.Red", "Skins.None", -1, "Skins.RedC"},
	    {"Skins.Red", "Skins.None", 0, "Skins.RedC"},  {"Skins.Green", "Skins.RedA", 1, ""},
	    {"", "Skins.BlueA", -1, "Skins.RedA"},
	};
	for (const auto& C : Cases)
	{
		FString Name = TEXT("stale"), Description = TEXT("stale");
		appGetNextSkin(F(C.Prefix), F(C.Current), C.Direction, Name, Description);
		EXPECT_EQ(S(Name), C.Expected) << C.Prefix << " " << C.Current << " " << C.Direction;
		if (!*C.Expected)
		{
			EXPECT_EQ(S(Description), "");
		}
	}
	FString Name, Description;
	appGetNextSkin(TEXT("Skins.Red"), TEXT("Skins.RedB"), 1, Name, Description);
	EXPECT_EQ(S(Description), "Red three");
}

// GetURLMap: the map alone, or with the options but the player's name,
// class, character and team; nothing from an engine that is not the game
// engine.
TEST_F(ListNativesTest, TheURLMapLeavesOutThePlayersIdentity)
{
	UGameEngine* Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
	Engine->LastURL = FURL(nullptr, TEXT("Arena?Name=Pat?team=1?Class=X.Y?Character=Z?Game=TestGame.TestGame"),
	                       TRAVEL_Absolute);
	EXPECT_EQ(S(appGetURLMap(Engine, 0)), "Arena");
	EXPECT_EQ(S(appGetURLMap(Engine, 1)), "Arena?Game=TestGame.TestGame");
	EXPECT_EQ(S(appGetURLMap(nullptr, 1)), "");
}
