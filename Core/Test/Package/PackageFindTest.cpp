// Finding package files on a real install tree: the search order, language
// variants, the download cache, names that differ in case, untrusted names,
// the output buffer, and the summary readers on damaged files.
#include "ZrConfigCacheIni.h"
#include "TempHome.h"
#include "TestSupport.h"
#include "ZrLocalize.h"
#include "ZrPackageFind.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <utime.h>

using ZrTest::FText;
using ZrTest::Narrow;

namespace
{
const FGuid GuidA(0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00);
const FGuid GuidB(1, 2, 3, 4);
// GuidA's four words as eight upper-case hex digits each, the form cache file names take; the two
// must change together.
const char* const GuidAHex = "112233445566778899AABBCCDDEEFF00";

// The bytes of a package file: a summary with the GUID and flags and no
// tables.
std::string PackageBytes(const FGuid& Guid, DWORD Flags = 0)
{
	FPackageFileSummary Sum;
	Sum.Tag = PACKAGE_FILE_TAG;
	Sum.SetFileVersions(127, 29);
	Sum.PackageFlags = Flags;
	Sum.Guid = Guid;
	Sum.Generations.AddItem(FGenerationInfo(0, 0));
	TArray<BYTE> Out;
	FBufferWriter Ar(Out);
	Ar << Sum;
	// The bytes contain zeros, so the length is passed; without it the string would end at the
	// first one.
	return std::string(reinterpret_cast<const char*>(Out.GetData()), size_t(Out.Num()));
}

// Builds an install tree and a cache under a temporary root and points the global configuration
// and search paths at them. Tests run with System as the working folder, so "../Maps" is Base plus
// "Maps", while "../Cache" is served from the user's cache folder. Globals replaced in SetUp are
// put back in TearDown.
class PackageFindTest : public FTempHomeTest
{
protected:
	void SetUp() override
	{
		FTempHomeTest::SetUp();
		Base = Root + "/install/";
		Cache = Root + "/xdg/zarnak-korrin/Cache/";
		Put(Install + "/Main.ini", "[Core.System]\n"
		                           "Paths=../System/*.q\n"
		                           "Paths=../Maps/*.krv\n"
		                           "Paths=../Textures/*.qtx\n"
		                           "CachePath=../Cache\n"
		                           "CacheExt=.qxx\n"
		                           "PurgeCacheDays=30\n"
		                           "[Other]\n"
		                           "Paths=../Nowhere/*.x\n");
		SavedConfig = GConfig;
		Config = new FConfigCacheIni();
		Config->Init(u"Main.ini", u"Person.ini", 1);
		GConfig = Config;
		// The copy is taken before appLoadPackageSearchPaths replaces the global; that call reads
		// GConfig, so GConfig is set above.
		SavedPaths = new FPackageSearchPaths(GPackageSearchPaths);
		ASSERT_TRUE(appLoadPackageSearchPaths());
	}
	void TearDown() override
	{
		appSetLanguage(nullptr);
		GPackageSearchPaths = *SavedPaths;
		delete SavedPaths;
		// The global is switched back before the object it points to is deleted.
		GConfig = SavedConfig;
		delete Config;
		FTempHomeTest::TearDown();
	}

	// Looks the name up; the path found, or "<none>".
	std::string Find(const char16_t* Name, const FGuid* Guid = nullptr, INT Generation = 0, DWORD Flags = 0)
	{
		TCHAR Out[256];
		// Out is only looked at on success, since a failed search also leaves a name in it.
		if (!appFindPackageFile(Name, Guid, Out, 256, Generation, Flags))
			return "<none>";
		return Narrow(Out);
	}

	static time_t ModTime(const std::string& Path)
	{
		struct stat St;
		return stat(Path.c_str(), &St) == 0 ? St.st_mtime : 0;
	}
	static void MakeOld(const std::string& Path)
	{
		// A fixed time long past, in seconds since 1970, so that a later touch shows up.
		struct utimbuf T = {1000000, 1000000};
		ASSERT_EQ(utime(Path.c_str(), &T), 0);
	}

	std::string Base, Cache;
	FConfigCache* SavedConfig = nullptr;
	FConfigCacheIni* Config = nullptr;
	// Kept by pointer: arrays may throw from their destructors.
	FPackageSearchPaths* SavedPaths = nullptr;
};
} // namespace

TEST_F(PackageFindTest, ReadsTheSearchSettings)
{
	const FPackageSearchPaths& P = GPackageSearchPaths;
	ASSERT_EQ(P.Paths.Num(), 3);
	EXPECT_EQ(Narrow(*P.Paths(0)), "../System/*.q");
	EXPECT_EQ(Narrow(*P.Paths(1)), "../Maps/*.krv");
	EXPECT_EQ(Narrow(*P.Paths(2)), "../Textures/*.qtx");
	EXPECT_EQ(Narrow(*P.CachePath), "../Cache");
	EXPECT_EQ(Narrow(*P.CacheExt), ".qxx");
	EXPECT_EQ(P.PurgeCacheDays, 30);

	FPackageSearchPaths Other;
	EXPECT_FALSE(appLoadPackageSearchPaths(Other, u"Missing.ini"));
	EXPECT_EQ(Other.Paths.Num(), 0);
	GConfig = nullptr;
	EXPECT_FALSE(appLoadPackageSearchPaths(Other));
	EXPECT_EQ(Other.Paths.Num(), 0);
}

TEST_F(PackageFindTest, SearchOrder)
{
	// A language variant puts the language and an underscore before the extension, as in .det_q.
	// Both forms are tried in one directory before the next, so with det the plain System/Engine.q
	// beats Maps/Engine.det_krv. The int language has no variants. A dynamic library is refused
	// although the file exists.
	struct FCase
	{
		const char* What;
		std::vector<std::string> Files; // relative to the install root
		const char* Language;
		const char16_t* Name;
		const char* Expected;
	} Cases[] = {
	    {"first path first", {"System/Engine.q", "Maps/Engine.krv"}, "int", u"Engine", "../System/Engine.q"},
	    {"later path", {"Maps/Engine.krv"}, "int", u"Engine", "../Maps/Engine.krv"},
	    {"language variant first",
	     {"System/Engine.q", "System/Engine.det_q"},
	     "det",
	     u"Engine",
	     "../System/Engine.det_q"},
	    {"plain after the variant", {"System/Engine.q"}, "det", u"Engine", "../System/Engine.q"},
	    {"no variant in int", {"System/Engine.det_q"}, "int", u"Engine", "<none>"},
	    {"variant per directory", {"System/Engine.q", "Maps/Engine.det_krv"}, "det", u"Engine", "../System/Engine.q"},
	    {"name with its extension", {"Maps/Level.krv"}, "int", u"Level.krv", "../Maps/Level.krv"},
	    {"name with a dot is a path", {"Maps/Level.krv"}, "int", u"../Maps/Level.krv", "../Maps/Level.krv"},
	    {"file in the working folder", {"System/Some.thing"}, "int", u"Some.thing", "Some.thing"},
	    {"dynamic library", {"System/Engine.so"}, "int", u"Engine.so", "<none>"},
	    {"dynamic library, any case", {"System/Engine.SO"}, "int", u"Engine.SO", "<none>"},
	    {"nothing", {}, "int", u"Nothing", "<none>"},
	};
	for (const FCase& C : Cases)
	{
		for (const std::string& F : C.Files)
			Put(Base + F, "not a package");
		appSetLanguage(FText(W(C.Language)).c_str());
		EXPECT_EQ(Find(C.Name), C.Expected) << C.What;
		// Removed again so that a case sees only its own files.
		for (const std::string& F : C.Files)
			unlink((Base + F).c_str());
	}
}

TEST_F(PackageFindTest, FailureLeavesTheLastCandidate)
{
	TCHAR Out[256];
	EXPECT_FALSE(appFindPackageFile(u"Nothing", nullptr, Out, 256));
	// The last name tried stays in the buffer, so callers must go by the result. Search paths run
	// in order and the cache comes last, as the GUID, a dash and the generation.
	EXPECT_EQ(Narrow(Out), "../Textures/Nothing.qtx");
	EXPECT_FALSE(appFindPackageFile(u"Nothing", &GuidA, Out, 256, 3));
	EXPECT_EQ(Narrow(Out), "../Cache/" + std::string(GuidAHex) + "-3.qxx");
}

TEST_F(PackageFindTest, GuidsDecide)
{
	Put(Base + "Textures/Tex.qtx", PackageBytes(GuidB));
	Put(Base + "System/Scripts.q", PackageBytes(GuidB));
	// The flag in the file's own summary makes a differing GUID acceptable.
	Put(Base + "Maps/Ignore.krv", PackageBytes(GuidB, PACKAGE_FLAG_IGNORE_GUID));
	Put(Base + "Maps/Right.krv", PackageBytes(GuidA));
	// A texture package with another GUID is passed over.
	EXPECT_EQ(Find(u"Tex", &GuidA), "<none>");
	EXPECT_EQ(Find(u"Tex", &GuidB), "../Textures/Tex.qtx");
	EXPECT_EQ(Find(u"Tex"), "../Textures/Tex.qtx");
	// A script package keeps its name whatever its GUID.
	EXPECT_EQ(Find(u"Scripts", &GuidA), "../System/Scripts.q");
	EXPECT_EQ(Find(u"Ignore", &GuidA), "../Maps/Ignore.krv");
	EXPECT_EQ(Find(u"Right", &GuidA), "../Maps/Right.krv");
}

TEST_F(PackageFindTest, DownloadCacheByGuid)
{
	struct FCase
	{
		// Generation 0 adds no suffix to the cache name; 2 adds -2.
		INT Generation;
		const char* File;
	} Cases[] = {{0, ""}, {2, "-2"}, {17, "-17"}};
	for (const FCase& C : Cases)
	{
		const std::string Name = std::string(GuidAHex) + C.File + ".qxx";
		Put(Cache + Name, PackageBytes(GuidA));
		// Must follow Put, which sets the current time. The search then moves the time forward;
		// one second of slack allows for a file clock that lags behind time().
		MakeOld(Cache + Name);
		const time_t Before = time(nullptr);
		EXPECT_EQ(Find(u"Remote", &GuidA, C.Generation), "../Cache/" + Name) << C.Generation;
		EXPECT_GE(ModTime(Cache + Name), Before - 1) << "the cache file was touched";
		// Without a GUID the cache is not searched.
		EXPECT_EQ(Find(u"Remote", nullptr, C.Generation), "<none>");
		unlink((Cache + Name).c_str());
	}
	// Another GUID's cache file is not taken.
	Put(Cache + GuidAHex + ".qxx", PackageBytes(GuidB));
	EXPECT_EQ(Find(u"Remote", &GuidA), "<none>");
	// A search path wins over the cache, and the cache is left alone.
	Put(Cache + GuidAHex + ".qxx", PackageBytes(GuidA));
	MakeOld(Cache + GuidAHex + ".qxx");
	Put(Base + "Maps/Remote.krv", PackageBytes(GuidA));
	EXPECT_EQ(Find(u"Remote", &GuidA), "../Maps/Remote.krv");
	// Still the exact old time: a cache file that was not chosen is not touched.
	EXPECT_EQ(ModTime(Cache + GuidAHex + ".qxx"), 1000000);
}

TEST_F(PackageFindTest, CacheLanguageVariantFirst)
{
	appSetLanguage(u"det");
	Put(Cache + GuidAHex + ".qxx", PackageBytes(GuidA));
	// Both files carry the right GUID, so only the order of the names decides.
	Put(Cache + GuidAHex + ".det_qxx", PackageBytes(GuidA));
	EXPECT_EQ(Find(u"Remote", &GuidA), "../Cache/" + std::string(GuidAHex) + ".det_qxx");
}

// The platform's file manager corrects the case of names itself, taking
// the lowest matching name; when that one carries another GUID the listing
// finds the right one, and the first acceptable name wins.
TEST_F(PackageFindTest, CaseInsensitiveSearchTakesTheFirstGoodMatch)
{
	// Upper case sorts first, so the corrected lookup of Tex.qtx lands on TEX.qtx with GuidB. For
	// GuidA that is refused and the directory listing yields TeX.qtx, with a log line. For GuidB
	// the direct lookup suffices, so the path keeps the spelling asked for and nothing is logged.
	Put(Base + "Textures/TEX.qtx", PackageBytes(GuidB));
	Put(Base + "Textures/TeX.qtx", PackageBytes(GuidA));
	Put(Base + "Textures/tex.qtx", PackageBytes(GuidB));
	ZrTest::FLogCapture Log;
	EXPECT_EQ(Find(u"Tex", &GuidA), "../Textures/TeX.qtx");
	EXPECT_TRUE(Log.Has("Log: Case-insensitive search: Tex -> ../Textures/TeX.qtx"));
	Log.Clear();
	EXPECT_EQ(Find(u"Tex", &GuidB), "../Textures/Tex.qtx");
	EXPECT_TRUE(Log.Lines().empty());
}

namespace
{
// A file manager whose exact lookups do not correct the case of names, as
// on a plain case-sensitive file system.
class FCaseExactManager : public FFileManagerLinux
{
public:
	std::string UserDir;
	INT FileSize(const TCHAR* Filename) override
	{
		const std::string Name = Narrow(Filename);
		struct stat St;
		// On a case-sensitive file system stat compares names exactly. A name found neither under
		// UserDir nor from the working folder counts as missing, so the base class never gets to
		// correct its case.
		if (stat((UserDir + Name).c_str(), &St) != 0 && stat(Name.c_str(), &St) != 0)
			return -1;
		return FFileManagerLinux::FileSize(Filename);
	}
};
} // namespace

TEST_F(PackageFindTest, CaseInsensitiveSearchOnCaseExactNames)
{
	FCaseExactManager Exact;
	Exact.Init(0);
	Exact.UserDir = User;
	GFileManager = &Exact;
	Put(Base + "System/engine.q", "script");
	// The search builds the name in upper case, so only the listing can match this one.
	Put(Cache + "112233445566778899aabbccddeeff00.qxx", PackageBytes(GuidA));
	MakeOld(Cache + "112233445566778899aabbccddeeff00.qxx");
	ZrTest::FLogCapture Log;
	EXPECT_EQ(Find(u"Engine"), "../System/engine.q");
	EXPECT_TRUE(Log.Has("Log: Case-insensitive search: Engine -> ../System/engine.q"));
	const time_t Before = time(nullptr);
	EXPECT_EQ(Find(u"Remote", &GuidA), "../Cache/112233445566778899aabbccddeeff00.qxx");
	EXPECT_TRUE(Log.Has("Log: Case-insensitive search: Remote -> ../Cache/112233445566778899aabbccddeeff00.qxx"));
	EXPECT_GE(ModTime(Cache + "112233445566778899aabbccddeeff00.qxx"), Before - 1);
	// Exact is a local, so the global must let go of it before the test ends; no early return may
	// be added above.
	GFileManager = &FM;
}

TEST_F(PackageFindTest, UntrustedNamesStayOnTheSearchPaths)
{
	Put(Base + "System/Engine.q", "script");
	Put(Base + "System/Foo.q", "script");
	Put(Base + "Maps/Level.krv", "map");
	// With FINDPACKAGE_Untrusted a name is matched against the search paths and never taken as a
	// path. Foo.q may contain a dot because System is searched for *.q; Main.ini exists in the
	// working folder but no search path covers it. Separators, drive prefixes, bare dots, empty
	// names and control characters are refused.
	struct FCase
	{
		const char16_t* Name;
		const char* Expected;
	} Cases[] = {
	    {u"Engine", "../System/Engine.q"},
	    {u"Foo.q", "../System/Foo.q"},
	    {u"Main.ini", "<none>"},
	    {u"../Maps/Level.krv", "<none>"},
	    {u"../System/Engine", "<none>"},
	    {u"..\\Maps\\Level", "<none>"},
	    {u"/etc/passwd", "<none>"},
	    {u"C:Engine", "<none>"},
	    {u"..", "<none>"},
	    {u".", "<none>"},
	    {u"", "<none>"},
	    {u"Eng\nine", "<none>"},
	};
	for (const FCase& C : Cases)
		EXPECT_EQ(Find(C.Name, nullptr, 0, FINDPACKAGE_Untrusted), C.Expected) << Narrow(C.Name);
	// The same names from the engine itself may be paths.
	EXPECT_EQ(Find(u"Main.ini"), "Main.ini");
	EXPECT_EQ(Find(u"../Maps/Level.krv"), "../Maps/Level.krv");
	TCHAR Out[64];
	EXPECT_TRUE(appFindUntrustedPackageFile(u"Level", nullptr, Out, 64));
	EXPECT_EQ(Narrow(Out), "../Maps/Level.krv");
}

TEST_F(PackageFindTest, OutputBufferIsRespected)
{
	Put(Base + "System/Engine.q", "script");
	const std::string Path = "../System/Engine.q"; // 18 characters
	// The path has 18 characters and needs 19 with its terminator, so 18 fails and 19 succeeds.
	for (INT Count : {1, 5, 18, 19, 20})
	{
		TCHAR Out[32];
		// The fill shows a write past Count: Out[Count] must still be x.
		for (TCHAR& C : Out)
			C = 'x';
		const UBOOL bFound = appFindPackageFile(u"Engine", nullptr, Out, Count);
		EXPECT_EQ(bFound != 0, Count >= 19) << Count;
		EXPECT_EQ(Out[Count], 'x') << "written past the buffer at " << Count;
		// Even on failure the text ends inside the buffer; with Count 1 that leaves an empty
		// string.
		EXPECT_LT(appStrlen(Out), Count);
		if (bFound)
		{
			EXPECT_EQ(Narrow(Out), Path);
		}
	}
	TCHAR Out[4] = {'x', 'x', 'x', 'x'};
	EXPECT_FALSE(appFindPackageFile(u"Engine", nullptr, Out, 0));
	EXPECT_EQ(Out[0], 'x');
	EXPECT_FALSE(appFindPackageFile(u"Engine", nullptr, nullptr, 10));
	EXPECT_FALSE(appFindPackageFile(nullptr, nullptr, Out, 4));
}

// A longer name is refused rather than cut into the name of another file.
TEST_F(PackageFindTest, LongNamesAreRefused)
{
	const std::string Long(MAX_PACKAGE_NAME_CHARS, 'E');
	Put(Base + "System/" + Long + ".q", "script");
	// Both files exist, so cutting the longer name to the limit would return the wrong one, not
	// fail.
	Put(Base + "System/" + Long + "X.q", "script");
	EXPECT_EQ(Find(W(Long).c_str()), "../System/" + Long + ".q");
	EXPECT_EQ(Find(W(Long + "X").c_str()), "<none>");
}

TEST_F(PackageFindTest, SummaryReaders)
{
	const std::string Package = PackageBytes(GuidA, 0x00040021);
	Put(Base + "Maps/Good.krv", Package);
	Put(Base + "Maps/Text.krv", std::string(200, 'z'));
	Put(Base + "Maps/Empty.krv", "");
	EXPECT_EQ(appGetPackageFileFlags(u"../Maps/Good.krv"), 0x00040021u);
	// appCheckPackageFileGUID is strict: it needs a readable package and a matching GUID, and null
	// matches nothing. CheckPotentialFileGuid only refuses a package with another GUID; a missing
	// file, a non-package, a script file or a null GUID passes.
	EXPECT_TRUE(appCheckPackageFileGUID(u"../Maps/Good.krv", &GuidA));
	EXPECT_FALSE(appCheckPackageFileGUID(u"../Maps/Good.krv", &GuidB));
	EXPECT_FALSE(appCheckPackageFileGUID(u"../Maps/Good.krv", nullptr));
	// Long enough for a summary, but no package tag.
	EXPECT_EQ(appGetPackageFileFlags(u"../Maps/Text.krv"), 0u);
	EXPECT_FALSE(appCheckPackageFileGUID(u"../Maps/Text.krv", &GuidA));
	EXPECT_TRUE(CheckPotentialFileGuid(u"../Maps/Text.krv", &GuidA));
	EXPECT_EQ(appGetPackageFileFlags(u"../Maps/Empty.krv"), 0u);
	// A missing file.
	EXPECT_FALSE(appCheckPackageFileGUID(u"../Maps/Missing.krv", &GuidA));
	EXPECT_TRUE(CheckPotentialFileGuid(u"../Maps/Missing.krv", &GuidA));
	EXPECT_EQ(appGetPackageFileFlags(u"../Maps/Missing.krv"), 0u);
	FPackageFileSummary Sum;
	EXPECT_EQ(appReadPackageFileSummary(u"../Maps/Missing.krv", Sum), PACKAGESUMMARY_NoFile);
	EXPECT_EQ(appReadPackageFileSummary(u"../Maps/Text.krv", Sum), PACKAGESUMMARY_NotPackage);
	EXPECT_EQ(appReadPackageFileSummary(u"../Maps/Good.krv", Sum), PACKAGESUMMARY_Package);
	// The script extension in any case skips the file entirely.
	Put(Base + "System/Other.Q", PackageBytes(GuidB));
	EXPECT_TRUE(CheckPotentialFileGuid(u"../System/Other.Q", &GuidA));
	EXPECT_TRUE(CheckPotentialFileGuid(u"../Maps/Good.krv", nullptr));
}

// A truncated download is not a package: the readers answer as for any
// other file that is not one, and the program goes on.
TEST_F(PackageFindTest, TruncatedFilesAreNotPackages)
{
	const std::string Package = PackageBytes(GuidB, 0x1);
	// Every proper prefix is tried, the empty one included. The flag value is 1, so a result of 0
	// shows that nothing was taken from the cut summary.
	for (size_t Count = 0; Count < Package.size(); Count++)
	{
		Put(Base + "Textures/Cut.qtx", Package.substr(0, Count));
		EXPECT_EQ(appGetPackageFileFlags(u"../Textures/Cut.qtx"), 0u) << Count;
		EXPECT_FALSE(appCheckPackageFileGUID(u"../Textures/Cut.qtx", &GuidB)) << Count;
		EXPECT_TRUE(CheckPotentialFileGuid(u"../Textures/Cut.qtx", &GuidA)) << Count;
		// A non-package has no GUID to disagree with, so the search takes it; the whole file
		// below, with GuidB, is refused.
		EXPECT_EQ(Find(u"Cut", &GuidA), "../Textures/Cut.qtx") << Count;
	}
	Put(Base + "Textures/Cut.qtx", Package);
	EXPECT_EQ(appGetPackageFileFlags(u"../Textures/Cut.qtx"), 1u);
	EXPECT_EQ(Find(u"Cut", &GuidA), "<none>");
	// A damaged generation count is no better.
	std::string Damaged = Package;
	// Bytes 52 to 55 hold the generation count, after 36 bytes of tag, version, flags and table
	// entries and 16 of GUID. Low byte first this reads 0x7FFFFFFF, a positive count far beyond
	// the file, which a check for negative values would not catch.
	Damaged[52] = char(0xFF);
	Damaged[53] = char(0xFF);
	Damaged[54] = char(0xFF);
	Damaged[55] = char(0x7F);
	Put(Base + "Textures/Cut.qtx", Damaged);
	EXPECT_EQ(appGetPackageFileFlags(u"../Textures/Cut.qtx"), 0u);
}
