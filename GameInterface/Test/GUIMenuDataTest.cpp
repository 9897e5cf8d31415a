// The menus' data on real files under a temporary install and home: the
// content lists (maps of the cache with their texts, weapons of the
// registry, music, demos, profiles), the mod list, demo headers written
// byte by byte, and the community map list's bytes, round trip and a cut
// entry; names from script that would leave their folder find nothing.
#include "GUITestSupport.h"
#include "TempHome.h"
#include "ZrCacheManager.h"
#include "ZrDemoRecDriver.h"
#include "ZrVAzar.h"

using namespace ZrGUITest;

namespace
{
// FTempHomeTest is a test fixture itself, and GUIMenuDataTest already derives from another one, so
// the temporary home is held as a member instead. The empty TestBody makes the class concrete,
// Start and Stop let the owner run its set-up and tear-down by hand, and the using lines open its
// helpers to the tests.
class FMenuHome : public FTempHomeTest
{
public:
	void Start() { SetUp(); }
	void Stop() { TearDown(); }
	void TestBody() override {}
	using FTempHomeTest::Get;
	using FTempHomeTest::Install;
	using FTempHomeTest::Put;
	using FTempHomeTest::User;
};

std::vector<std::string> Strings(const TArray<FString>& A)
{
	std::vector<std::string> Out;
	for (INT i = 0; i < A.Num(); i++)
		Out.push_back(Narrow(*A(i)));
	return Out;
}

// Bytes in the archive's forms.
struct FBytes
{
	std::string B;
	FBytes& Int(INT V)
	{
		// Low byte first, whatever the host's byte order: 0x1234 becomes 34 12 00 00. The cast to
		// DWORD keeps the shift of a negative number well defined, so -2 becomes FE FF FF FF.
		for (INT i = 0; i < 4; i++)
			B += char((DWORD(V) >> (8 * i)) & 0xFF);
		return *this;
	}
	// An 8-bit archive string: count with terminator (below 64), the
	// characters, the zero.
	FBytes& Str(const std::string& S)
	{
		// An empty string is a lone zero count, with no terminator after it.
		if (S.empty())
			return Byte(0);
		// "Ann" becomes 04 41 6E 6E 00, so a string of n characters takes n + 2 bytes. The cut
		// positions in the demo test rest on this sum.
		Byte(BYTE(S.size() + 1));
		B += S;
		return Byte(0);
	}
	FBytes& Byte(BYTE V)
	{
		B += char(V);
		return *this;
	}
};

// A demo header: 17 signature bytes, then the sum (right or wrong), the
// map, game, limits, client flag, recorder, stamp, then the packages.
FBytes DemoHeader(UBOOL bRightSum, const std::vector<std::string>& Packages, INT Count = -1)
{
	// With no packages the header is 88 bytes: 17 signature, 4 sum, 9 map, 19 game, 12 for the
	// three numbers, 5 recorder, 18 stamp and 4 package count. Each package then adds its name,
	// four numbers and one more.
	FBytes H;
	for (INT i = 0; i < DEMO_SIGNATURE_BYTES; i++)
		H.Byte(GDemoSignature[i]);
	H.Int(bRightSum ? appDemoSignatureSum() : appDemoSignatureSum() + 1);
	H.Str("TestMap").Str("TestGame.TestGame").Int(25).Int(10).Int(1).Str("Ann").Str("2026-12-28 23:00");
	// Count defaults to -1, which writes the true number of packages. A value of zero or more is
	// written as it stands, so a header can claim packages that do not follow.
	H.Int(Count >= 0 ? Count : INT(Packages.size()));
	for (const std::string& P : Packages)
	{
		H.Str(P);
		for (INT g = 0; g < 4; g++)
			H.Int(0x1234 + g);
		H.Int(1);
	}
	return H;
}

std::string Hex(const std::string& Bytes)
{
	std::string Out;
	char Buf[4];
	// Bytes are taken as unsigned char because a signed 0x82 would widen to a negative int and
	// print as FFFFFF82. Buf holds a space, two digits and the terminator.
	for (unsigned char C : Bytes)
	{
		snprintf(Buf, sizeof(Buf), "%s%02X", Out.empty() ? "" : " ", C);
		Out += Buf;
	}
	return Out;
}

// Gives each test its own folders and its own USystem in place of the global GSys. The natives
// under test take no folder argument, so what they find is steered by the files put into Home and,
// for some, by the entries added to Sys->Paths.
class GUIMenuDataTest : public FGUITest
{
protected:
	void SetUp() override
	{
		FGUITest::SetUp();
		Home.Start();
		SavedSys = GSys;
		Sys = ConstructObject<USystem>(USystem::StaticClass());
		// Rooted so that a garbage collection during a test cannot free the object while GSys
		// points to it.
		Sys->AddToRoot();
		GSys = Sys;
	}
	void TearDown() override
	{
		// Undone in the reverse order of SetUp. GSys is put back before Sys leaves the root set,
		// so the global does not stay on an object that may be collected.
		GSys = SavedSys;
		Sys->RemoveFromRoot();
		Home.Stop();
		FGUITest::TearDown();
	}
	// Install has no trailing slash while User ends in one, hence the different joins. Both step
	// up one level, so "Music/" lands beside the install's folder and "Demos/" beside the user's.
	std::string Installed(const std::string& Relative) const { return Home.Install + "/../" + Relative; }
	std::string PerUser(const std::string& Relative) const { return Home.User + "../" + Relative; }

	FMenuHome Home;
	USystem* Sys = nullptr;
	USystem* SavedSys = nullptr;
};
} // namespace

TEST_F(GUIMenuDataTest, MapsComeFromTheCacheByAcronymWithTheirTexts)
{
	UCacheManager* Cache = UCacheManager::GetDefaultCache();
	ASSERT_NE(Cache, nullptr);
	const struct
	{
		const TCHAR* Acronym;
		const TCHAR* MapName;
		const TCHAR* TextName;
	} Records[] = {{TEXT("DM"), TEXT("DM-One"), TEXT("The first arena")},
	               {TEXT("CTF"), TEXT("CTF-Two"), TEXT("Flags")},
	               {TEXT("dm"), TEXT("DM-Three"), TEXT("The third arena")}};
	for (const auto& R : Records)
	{
		// The default cache is shared by the whole process, so these records would be seen by
		// later tests if the end of this one did not empty them.
		FMapRecord& M = Cache->MapRecords(Cache->MapRecords.AddZeroed(1));
		M.Acronym = R.Acronym;
		M.MapName = R.MapName;
		M.TextName = R.TextName;
	}
	const struct
	{
		// The prefix is matched to the acronym without regard to case: "DM" and "dM" both find the
		// records marked "DM" and "dm". An empty prefix takes every record in cache order, and one
		// that matches nothing leaves the list empty.
		const TCHAR* Prefix;
		UBOOL bDecoText;
		std::vector<std::string> Maps;
	} Cases[] = {
	    {TEXT("DM"), 1, {"DM-One", "DM-Three"}},
	    {TEXT("dM"), 0, {"DM-One", "DM-Three"}},
	    {TEXT(""), 0, {"DM-One", "CTF-Two", "DM-Three"}},
	    {TEXT("BR"), 1, {}},
	};
	UGUIList* L = New<UGUIList>();
	for (const auto& C : Cases)
	{
		// A list passed in full comes back with the new maps only.
		L->Elements.AddZeroed(2);
		// One list serves all the cases, so it also still holds the previous case's maps. After
		// the first case it has two maps plus two blank rows, and the call must replace all four
		// and reset ItemCount.
		L->ItemCount = 2;
		appGUIGetMapList(C.Prefix, L, C.bDecoText);
		std::vector<std::string> Got;
		for (INT i = 0; i < L->Elements.Num(); i++)
		{
			const FGUIListElem& E = L->Elements(i);
			Got.push_back(Narrow(*E.Text));
			EXPECT_FALSE(E.bSection);
			EXPECT_EQ(E.ExtraText.Len(), 0);
			UDecoText* Deco = Cast<UDecoText>(E.ExtraObject);
			// The map's text travels as a UDecoText in ExtraObject, and only when asked for;
			// ExtraText stays empty either way.
			EXPECT_EQ(Deco != nullptr, C.bDecoText != 0) << Got.back();
			if (Deco)
			{
				ASSERT_EQ(Deco->Lines.Num(), 1);
				// Two texts are enough here: the cases that ask for the object are "DM", which
				// gives DM-One and DM-Three, and "BR", which gives no rows.
				EXPECT_EQ(Narrow(*Deco->Lines(0)), Got.back() == "DM-One" ? "The first arena" : "The third arena");
			}
		}
		EXPECT_EQ(Got, C.Maps) << Narrow(C.Prefix);
		EXPECT_EQ(L->ItemCount, INT(C.Maps.size()));
	}
	// No list: nothing happens.
	appGUIGetMapList(TEXT(""), nullptr, 1);
	Cache->MapRecords.Empty();
}

TEST_F(GUIMenuDataTest, WeaponsAreTheRegistrysLoadableWeaponsNotExcluded)
{
	const struct
	{
		const TCHAR* Name;
		UBOOL bExcluded;
	} Guns[] = {{TEXT("MenuGunA"), 0}, {TEXT("MenuGunHidden"), 1}, {TEXT("MenuGunB"), 0}};
	for (const auto& G : Guns)
	{
		// The three builders name the same package, so a single save writes all the weapons into
		// one file.
		FScriptClassBuilder B(TEXT("GUIWeaponTest"), G.Name, AWeapon::StaticClass());
		B.SetDefaultBool(TEXT("bMenuExcluded"), G.bExcluded);
		ASSERT_TRUE(B.Finish()) << Narrow(B.GetError());
	}
	// The weapons' package on the search paths, as the registry's classes
	// are.
	UPackage* Weapons = FindObject<UPackage>(nullptr, TEXT("GUIWeaponTest"));
	ASSERT_NE(Weapons, nullptr);
	// Saving makes a GUID, which reads the host's name under this lock.
	static FCriticalSection HostLock;
	if (!gethostbyname_mutex)
		gethostbyname_mutex = &HostLock;
	const FString File = FString(appFromAnsi(Home.Install.c_str())) + TEXT("/GUIWeaponTest.q");
	ASSERT_TRUE(UObject::SavePackage(Weapons, nullptr, RF_Public, *File, GLog));
	// Their imports resolve against the generated base packages.
	Sys->Paths.AddItem(TEXT("../System/*.q"));
	Sys->Paths.AddItem(FString(appFromAnsi(ZR_GAME_DIR "/System/*.q")));
	Sys->PublishPackageSearchPaths();
	// The registry as the localisation files would give it.
	appStrncpy(UObject::GObjCachedLanguage, UObject::GetLanguage(), ARRAY_COUNT(UObject::GObjCachedLanguage));
	// GObjDrivers is global, so the real registry is copied here and put back after the call.
	const TArray<FRegistryObjectInfo> Saved = UObject::GObjDrivers;
	UObject::GObjDrivers.Empty();
	// Of these five, three must drop out for different reasons: NoSuchGun cannot be loaded,
	// MenuGunHidden is marked excluded, and Actor is no weapon. A and B stay, in registry order.
	for (const TCHAR* Name :
	     {TEXT("GUIWeaponTest.MenuGunA"), TEXT("GUIWeaponTest.NoSuchGun"), TEXT("GUIWeaponTest.MenuGunHidden"),
	      TEXT("Engine.Actor"), TEXT("GUIWeaponTest.MenuGunB")})
	{
		FRegistryObjectInfo& R = UObject::GObjDrivers(UObject::GObjDrivers.AddZeroed(1));
		R.Name = Name;
		R.Class = TEXT("Class");
		R.MetaClass = TEXT("Engine.Weapon");
		R.Description = FString(Name) + TEXT(" text");
	}
	// A subclass of the weapon class as meta class is not asked for.
	FRegistryObjectInfo& Sub = UObject::GObjDrivers(UObject::GObjDrivers.AddZeroed(1));
	Sub.Name = TEXT("GUIWeaponTest.MenuGunA");
	Sub.Class = TEXT("Class");
	// Were this entry accepted, MenuGunA would be listed twice and the count below would be 3.
	Sub.MetaClass = TEXT("GUIWeaponTest.MenuGunB");
	TArray<UClass*> Classes;
	TArray<FString> Descs;
	// One stale entry in each array shows that both are cleared. They must stay parallel, as a
	// description belongs to the class at the same index.
	Classes.AddItem(nullptr);
	Descs.AddItem(TEXT("old"));
	appGUIGetWeaponList(Classes, Descs);
	// Put back before the first assertion on the result, because a failing ASSERT leaves the test
	// at once and would leave the made-up registry behind.
	UObject::GObjDrivers = Saved;
	ASSERT_EQ(Classes.Num(), 2);
	EXPECT_EQ(Narrow(Classes(0)->GetName()), "MenuGunA");
	EXPECT_EQ(Narrow(Classes(1)->GetName()), "MenuGunB");
	EXPECT_EQ(Strings(Descs), (std::vector<std::string>{"GUIWeaponTest.MenuGunA text", "GUIWeaponTest.MenuGunB text"}));
}

TEST_F(GUIMenuDataTest, MusicDemosAndProfilesComeFromTheirFolders)
{
	// The music extension matches in any case, but it must be the last one and match in full:
	// "d.ogg.txt" and "e.ogx" are left out.
	for (const char* F : {"A.OGG", "b.ogg", "c.Ogg", "d.ogg.txt", "e.ogx", "f.mp3"})
		Home.Put(Installed("Music/") + F, "x");
	// This makes Folder.ogg a directory. Its name fits the extension, yet only files may be
	// listed.
	Home.Put(Installed("Music/Folder.ogg/inner"), "x");
	// Unlike music, demos and profiles are expected only with the extension in lower case:
	// "two.DEMOX" here and "Anna.QVX" below are not found.
	for (const char* F : {"one.demox", "two.DEMOX", "three.demo"})
		Home.Put(PerUser("Demos/") + F, "x");
	for (const char* F : {"Ann.qvx", "Bob.qvx", ".qvx", "Carl.qvx.bak", "Anna.QVX"})
		Home.Put(PerUser("Saves/") + F, "x");
	TArray<FString> Out;
	Out.AddItem(TEXT("stale"));
	appGUIGetOGGList(Out);
	EXPECT_EQ(Strings(Out), (std::vector<std::string>{"A.OGG", "b.ogg", "c.Ogg"}));
	appGUIGetDEMList(Out);
	EXPECT_EQ(Strings(Out), (std::vector<std::string>{"one.demox"}));

	Sys->Paths.AddItem(TEXT("../System/*.q"));
	Sys->Paths.AddItem(TEXT("../Saves/*.qvx"));
	// Names come back without their extension, so the file ".qvx" gives the empty name under an
	// empty prefix. "..\Saves\A" would lead to Ann if it were followed as a path, and "*" would
	// match everything if it were taken as a wildcard; both give nothing.
	const struct
	{
		const TCHAR* Prefix;
		std::vector<std::string> Names;
	} Cases[] = {
	    {TEXT(""), {"", "Ann", "Bob"}}, {TEXT("A"), {"Ann"}}, {TEXT("Zed"), {}}, {TEXT("../x"), {}},
	    {TEXT("..\\Saves\\A"), {}},     {TEXT("*"), {}},
	};
	for (const auto& C : Cases)
	{
		appGUIGetProfileList(C.Prefix, Out);
		EXPECT_EQ(Strings(Out), C.Names) << Narrow(C.Prefix);
	}
	// Two entries leading to one folder list its profiles twice.
	Sys->Paths.AddItem(TEXT("../Saves/*.qvx"));
	appGUIGetProfileList(TEXT("B"), Out);
	EXPECT_EQ(Strings(Out), (std::vector<std::string>{"Bob", "Bob"}));
}

TEST_F(GUIMenuDataTest, ModsAreFoldersWithADescriptionAndATitle)
{
	// A folder counts as a mod only if its file gives a title. That leaves Alpha and Delta;
	// Delta's lower-case section and key show that neither depends on case.
	Home.Put(Installed("AlphaMod/korvomod.ini"), "[MOD]\nModTitle=Alpha\nModLogo=AlphaLogo.Logo\nAuthor=Ann\n");
	Home.Put(Installed("BetaEmpty/korvomod.ini"), "");
	Home.Put(Installed("CharlieNoTitle/korvomod.ini"), "[MOD]\nAuthor=Bob\n");
	Home.Put(Installed("DeltaMod/korvomod.ini"), "[mod]\nmodtitle=Delta\nModLogo=NoDot\n");
	Home.Put(Installed("EchoNoFile/readme"), "x");
	TArray<FString> Dirs, Titles;
	for (INT Round = 1; Round <= 2; Round++)
	{
		appGUIGetModList(Dirs, Titles);
		// The arrays are appended to: a second call lists every mod twice.
		std::vector<std::string> Expected;
		for (INT r = 0; r < Round; r++)
			Expected.insert(Expected.end(), {"AlphaMod", "DeltaMod"});
		EXPECT_EQ(Strings(Dirs), Expected);
		ASSERT_EQ(Titles.Num(), Dirs.Num());
	}
	EXPECT_EQ(Narrow(*Titles(0)), "Alpha");
	EXPECT_EQ(Narrow(*Titles(1)), "Delta");
	// A value can be read from a folder that is not listed as a mod: CharlieNoTitle has no title
	// but still gives its author. A missing key, file or folder, or a folder name with a path in
	// it, gives an empty string.
	const struct
	{
		const TCHAR* Dir;
		const TCHAR* Key;
		const char* Value;
	} Values[] = {{TEXT("AlphaMod"), TEXT("Author"), "Ann"}, {TEXT("AlphaMod"), TEXT("ModTitle"), "Alpha"},
	              {TEXT("AlphaMod"), TEXT("Missing"), ""},   {TEXT("CharlieNoTitle"), TEXT("Author"), "Bob"},
	              {TEXT("BetaEmpty"), TEXT("ModTitle"), ""}, {TEXT("../AlphaMod"), TEXT("Author"), ""},
	              {TEXT("../x"), TEXT("ModTitle"), ""},      {TEXT(""), TEXT("ModTitle"), ""},
	              {TEXT("NoSuchMod"), TEXT("ModTitle"), ""}};
	for (const auto& V : Values)
		EXPECT_EQ(Narrow(*appGUIGetModValue(V.Dir, V.Key)), V.Value) << Narrow(V.Dir) << " " << Narrow(V.Key);
	// Logos: no package file, no "." in the value, a folder that is no bare
	// name: none.
	for (const TCHAR* Dir : {TEXT("AlphaMod"), TEXT("DeltaMod"), TEXT("../x"), TEXT("NoSuchMod")})
		EXPECT_EQ(appGUIGetModLogo(Dir), nullptr) << Narrow(Dir);
	// A logo whose package names a path: none, and no file outside is read.
	Home.Put(Installed("SneakyMod/korvomod.ini"), "[MOD]\nModTitle=S\nModLogo=../../Textures/Fixture.Checker\n");
	EXPECT_EQ(appGUIGetModLogo(TEXT("SneakyMod")), nullptr);
}

TEST_F(GUIMenuDataTest, DemoHeadersReadWholeOrChangeOnlyTheMessage)
{
	const std::string Good = DemoHeader(1, {}).B;
	Home.Put(PerUser("Demos/good.demox"), Good);
	Home.Put(PerUser("Demos/missing2.demox"), DemoHeader(1, {"NoSuchPkgA", "NoSuchPkgB"}).B);
	// The signature alone counts as a file that could not be loaded. With the four bytes of the
	// sum added, as in the 21 bytes of x.demox, the file loads but is turned down as not valid.
	Home.Put(PerUser("Demos/exact17.demox"), Good.substr(0, 17));
	Home.Put(PerUser("Demos/x.demox"), DemoHeader(0, {}).B.substr(0, 21));
	// Claims 0x7FFFFFFF packages with none following, so the reader must stop at the end of the
	// data instead of trusting the count.
	Home.Put(PerUser("Demos/huge.demox"), DemoHeader(1, {}, 0x7FFFFFFF).B);
	// 17 + 4 + 9 = 30: the cut falls right after the map name, so that field is read whole and the
	// game type is missing. The map name must still not reach the caller.
	Home.Put(PerUser("Demos/cut.demox"), Good.substr(0, 30));
	// The 88 bytes up to and including the count of 1 are whole; the five after them are the
	// name's length byte and "NoSu".
	Home.Put(PerUser("Demos/cutpkg.demox"), DemoHeader(1, {"NoSuchPkgA"}).B.substr(0, Good.size() + 5));
	Home.Put(Installed("x"), Good);
	// On failure the message is returned in MapName, so that column holds either the map or the
	// message. Missing packages are appended to what ReqPackages already held, with ", " between
	// them but nothing before the first, which gives "keepNoSuchPkgA, NoSuchPkgB".
	const struct
	{
		const TCHAR* Name;
		UBOOL bResult;
		const char* MapName;
		const char* ReqPackages;
	} Cases[] = {
	    {TEXT(""), 0, "No demo name specified for GetDemoHeader() !", "keep"},
	    {TEXT("nope.demox"), 0, "Could not load ..\\Demos\\nope.demox", "keep"},
	    {TEXT("exact17.demox"), 0, "Could not load ..\\Demos\\exact17.demox", "keep"},
	    {TEXT("x.demox"), 0, "Demo x.demox is not a valid Demo", "keep"},
	    {TEXT("huge.demox"), 0, "Demo huge.demox is not a valid Demo", "keep"},
	    {TEXT("cut.demox"), 0, "Demo cut.demox is not a valid Demo", "keep"},
	    {TEXT("cutpkg.demox"), 0, "Demo cutpkg.demox is not a valid Demo", "keep"},
	    {TEXT("../x"), 0, "Could not load ..\\Demos\\../x", "keep"},
	    {TEXT("good.demox"), 1, "TestMap", "keep"},
	    {TEXT("missing2.demox"), 1, "TestMap", "keepNoSuchPkgA, NoSuchPkgB"},
	};
	for (const auto& C : Cases)
	{
		// Each field starts with a marker value, so a header that fails halfway shows up if it has
		// already overwritten one of them.
		FGUIDemoInfo Info;
		Info.MapName = TEXT("m");
		Info.GameType = TEXT("g");
		Info.ScoreLimit = 7;
		Info.TimeLimit = 8;
		Info.ClientSide = 9;
		Info.RecordedBy = TEXT("r");
		Info.Timestamp = TEXT("t");
		Info.ReqPackages = TEXT("keep");
		EXPECT_EQ(appGUIGetDemoHeader(C.Name, Info), C.bResult) << Narrow(C.Name);
		EXPECT_EQ(Narrow(*Info.MapName), C.MapName) << Narrow(C.Name);
		EXPECT_EQ(Narrow(*Info.ReqPackages), C.ReqPackages) << Narrow(C.Name);
		if (C.bResult)
		{
			EXPECT_EQ(Narrow(*Info.GameType), "TestGame.TestGame");
			EXPECT_EQ(Info.ScoreLimit, 25);
			EXPECT_EQ(Info.TimeLimit, 10);
			EXPECT_EQ(Info.ClientSide, 1);
			EXPECT_EQ(Narrow(*Info.RecordedBy), "Ann");
			EXPECT_EQ(Narrow(*Info.Timestamp), "2026-12-28 23:00");
		}
		else
		{
			// Only the message changed.
			EXPECT_EQ(Narrow(*Info.GameType), "g");
			EXPECT_EQ(Info.ScoreLimit, 7);
			EXPECT_EQ(Info.TimeLimit, 8);
			EXPECT_EQ(Info.ClientSide, 9);
			EXPECT_EQ(Narrow(*Info.RecordedBy), "r");
			EXPECT_EQ(Narrow(*Info.Timestamp), "t");
		}
	}
}

TEST_F(GUIMenuDataTest, TheCommunityMapListKeepsItsBytesAndItsWholeEntries)
{
	const std::string File = Home.User + "brelmmaps.dat";
	auto Entry = [](INT N, const TCHAR* H, const TCHAR* B, const TCHAR* U)
	{
		FeBrelmMap M;
		M.MapNumber = N;
		M.MapHeader = H;
		M.MapBody = B;
		M.MapURL = U;
		return M;
	};
	// Spelled as character codes so that the result does not depend on the source file's encoding.
	// The first needs 16 bits, the second fits in 8, and the two are stored differently.
	const TCHAR Smile[] = {0x263A, 0};
	const TCHAR EAcute[] = {0xE9, 0};
	// An entry is its number and three strings, with no count of entries before it, so the empty
	// one is 4 + 1 + 1 + 1 = 7 bytes. In the second, 82 is a count of 2 (character and terminator)
	// with the high bit marking 16-bit characters, low byte first. 0xE9 keeps the 8-bit form, 02
	// E9 00.
	const struct
	{
		FeBrelmMap Map;
		const char* Bytes;
	} Layouts[] = {
	    {Entry(0, TEXT(""), TEXT(""), TEXT("")), "00 00 00 00 00 00 00"},
	    {Entry(5, Smile, TEXT(""), TEXT("")), "05 00 00 00 82 3A 26 00 00 00 00"},
	    {Entry(-2, EAcute, TEXT("ab"), TEXT("")), "FE FF FF FF 02 E9 00 03 61 62 00 00"},
	};
	for (const auto& L : Layouts)
	{
		TArray<FeBrelmMap> One;
		One.AddItem(L.Map);
		ASSERT_TRUE(appGUISaveBrelmList(One));
		EXPECT_EQ(Hex(Home.Get(File)), L.Bytes);
	}
	// Three entries round-trip in order; a list passed in full comes back
	// holding the file's entries only.
	TArray<FeBrelmMap> Three;
	Three.AddItem(Entry(1, TEXT("First"), TEXT("Body one"), TEXT("http://example.invalid/1")));
	Three.AddItem(Entry(2, Smile, EAcute, TEXT("")));
	Three.AddItem(Entry(3, TEXT("Third"), TEXT(""), TEXT("http://example.invalid/3")));
	ASSERT_TRUE(appGUISaveBrelmList(Three));
	TArray<FeBrelmMap> Read;
	Read.AddItem(Entry(9, TEXT("stale"), TEXT(""), TEXT("")));
	appGUIReadBrelmList(Read);
	ASSERT_EQ(Read.Num(), 3);
	for (INT i = 0; i < 3; i++)
	{
		EXPECT_EQ(Read(i).MapNumber, Three(i).MapNumber);
		EXPECT_EQ(Narrow(*Read(i).MapHeader), Narrow(*Three(i).MapHeader));
		EXPECT_EQ(Read(i).MapBody == Three(i).MapBody, 1);
		EXPECT_EQ(Narrow(*Read(i).MapURL), Narrow(*Three(i).MapURL));
	}
	// The last entry cut short: the two before it stay.
	const std::string Whole = Home.Get(File);
	// The last URL takes 26 bytes: a count, 24 characters and a zero. The cuts drop just that
	// zero, then part of the text, then the whole string. The last one ends neatly after the body,
	// yet the entry is still incomplete and must be dropped.
	for (size_t Cut : {size_t(1), size_t(5), size_t(26)})
	{
		Home.Put(File, Whole.substr(0, Whole.size() - Cut));
		appGUIReadBrelmList(Read);
		EXPECT_EQ(Read.Num(), 2) << Cut;
	}
	// An empty list leaves an empty file, read back as no entries; a
	// missing file reads as none.
	ASSERT_TRUE(appGUISaveBrelmList(TArray<FeBrelmMap>()));
	EXPECT_EQ(Home.Get(File).size(), 0u);
	appGUIReadBrelmList(Read);
	EXPECT_EQ(Read.Num(), 0);
	ASSERT_EQ(remove(File.c_str()), 0);
	// The stale entry shows that a missing file still clears the caller's list.
	Read.AddItem(Entry(9, TEXT("stale"), TEXT(""), TEXT("")));
	appGUIReadBrelmList(Read);
	EXPECT_EQ(Read.Num(), 0);
}

// Script passes its own variables: the natives fill them in place.
TEST_F(GUIMenuDataTest, ScriptCallsTheNativesWithItsOwnVariables)
{
	Home.Put(Installed("Music/Tune.ogg"), "x");
	Home.Put(PerUser("Demos/good.demox"), DemoHeader(1, {"NoSuchPkgA"}).B);
	UClass* Controller = UGUIController::StaticClass();
	UStruct* MapStruct = FindField<UStruct>(Controller, TEXT("eBrelmMap"));
	ASSERT_NE(MapStruct, nullptr);
	const FSkType Str = FSkType::String(), Int = FSkType::Int(), MapType = FSkType::StructOf(MapStruct);
	const FSkType Strs = FSkType::Array(Str), Ints = FSkType::Array(Int), Maps = FSkType::Array(MapType);
	FScriptClassBuilder B(TEXT("GUIScriptTest"), *Unique(TEXT("DataController")), Controller);
	UProperty* Files = B.AddProperty(TEXT("Files"), Strs);
	// The order is that of the arguments GetDEMHeader takes after the name, and the loops below
	// rely on it. Indices 2 to 4 (score, time, client) are numbers, the rest strings.
	UProperty* Out[8];
	const TCHAR* OutNames[8] = {TEXT("OMap"),    TEXT("OGame"), TEXT("OScore"), TEXT("OTime"),
	                            TEXT("OClient"), TEXT("OBy"),   TEXT("OStamp"), TEXT("OReq")};
	for (INT i = 0; i < 8; i++)
		Out[i] = B.AddProperty(OutNames[i], i >= 2 && i <= 4 ? Int : Str);
	UProperty* Read = B.AddProperty(TEXT("bRead"), FSkType::Bool());
	UProperty* ToSave = B.AddProperty(TEXT("ToSave"), Maps);
	UProperty* Numbers = B.AddProperty(TEXT("Numbers"), Ints);
	UProperty* Headers = B.AddProperty(TEXT("Headers"), Strs);
	UProperty* Bodies = B.AddProperty(TEXT("Bodies"), Strs);
	UProperty* URLs = B.AddProperty(TEXT("URLs"), Strs);
	UFunction* Run = B.AddFunction(TEXT("Run"));
	FScriptAssembler A;
	A.FinalFunction(FindField<UFunction>(Controller, TEXT("GetOGGList"))).InstanceVar(Files).EndParms();
	// EX_LetBool takes the target first and then the expression, so the call assembled next stores
	// its result in bRead.
	A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, Read);
	A.FinalFunction(FindField<UFunction>(Controller, TEXT("GetDEMHeader"))).StringConst(TEXT("good.demox"));
	for (UProperty* P : Out)
		A.InstanceVar(P);
	A.EndParms();
	// SaveBrelmList(ToSave); GetBrelmList(Numbers, Headers, Bodies, URLs);
	A.FinalFunction(FindField<UFunction>(Controller, TEXT("SaveBrelmList"))).InstanceVar(ToSave).EndParms();
	A.FinalFunction(FindField<UFunction>(Controller, TEXT("GetBrelmList")))
	    .InstanceVar(Numbers)
	    .InstanceVar(Headers)
	    .InstanceVar(Bodies)
	    .InstanceVar(URLs)
	    .EndParms();
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	ASSERT_TRUE(B.SetCode(Run, A)) << Narrow(B.GetError());
	ASSERT_TRUE(B.Finish()) << Narrow(B.GetError());
	UGUIController* C = New<UGUIController>(B.GetClass());
	BYTE* Data = reinterpret_cast<BYTE*>(C);
	FeBrelmMap Seven;
	Seven.MapNumber = 7;
	Seven.MapHeader = TEXT("Seven");
	// The script array is filled through the native type at the property's offset, so FeBrelmMap
	// must have the same layout as the script struct eBrelmMap. Offsets are used only now that the
	// class is finished.
	reinterpret_cast<TArray<FeBrelmMap>*>(Data + ToSave->Offset)->AddItem(Seven);
	C->ProcessEvent(C->FindFunctionChecked(FName(TEXT("Run"))), nullptr);
	auto StrAt = [&](UProperty* P) { return Narrow(**reinterpret_cast<FString*>(Data + P->Offset)); };
	auto IntAt = [&](UProperty* P) { return *reinterpret_cast<INT*>(Data + P->Offset); };
	EXPECT_EQ(Strings(*reinterpret_cast<TArray<FString>*>(Data + Files->Offset)), std::vector<std::string>{"Tune.ogg"});
	// A script bool is one bit within a BITFIELD word that it may share with others, so it is
	// tested through its mask, not by comparing the whole word.
	EXPECT_NE(*reinterpret_cast<BITFIELD*>(Data + Read->Offset) & static_cast<UBoolProperty*>(Read)->BitMask, 0u);
	EXPECT_EQ(StrAt(Out[0]), "TestMap");
	EXPECT_EQ(StrAt(Out[1]), "TestGame.TestGame");
	EXPECT_EQ(IntAt(Out[2]), 25);
	EXPECT_EQ(IntAt(Out[3]), 10);
	EXPECT_EQ(IntAt(Out[4]), 1);
	EXPECT_EQ(StrAt(Out[5]), "Ann");
	EXPECT_EQ(StrAt(Out[7]), "NoSuchPkgA");
	const TArray<INT>& GotNumbers = *reinterpret_cast<TArray<INT>*>(Data + Numbers->Offset);
	ASSERT_EQ(GotNumbers.Num(), 1);
	EXPECT_EQ(GotNumbers(0), 7);
	EXPECT_EQ(Strings(*reinterpret_cast<TArray<FString>*>(Data + Headers->Offset)), std::vector<std::string>{"Seven"});
	// An empty URL still takes its place, so the four arrays keep one element per map and the same
	// index means the same map in each.
	EXPECT_EQ(Strings(*reinterpret_cast<TArray<FString>*>(Data + URLs->Offset)), std::vector<std::string>{""});
	// Number 7, then a count of 6 for "Seven" with its terminator, then one zero byte each for the
	// empty body and URL.
	EXPECT_EQ(Hex(Home.Get(Home.User + "brelmmaps.dat")), "07 00 00 00 06 53 65 76 65 6E 00 00 00");
	(void)Bodies;
}
