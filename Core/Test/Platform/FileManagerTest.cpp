/*
 * Tests the Linux file manager on real files in a temporary home. Relative reads look in the
 * user's folder first and then in the installation, while writes, deletes and new folders go to
 * the user's side. The fixture's helpers set up and inspect the disk directly, so the checks need
 * not rely on the manager's own answers. Further groups cover path rules, copying with chunked
 * compression, and buffered readers and writers. A stand-by manager that refuses its work and a
 * log written through the manager come last. The read-only checks depend on file modes, so a root
 * run repeats them in an unprivileged child.
 */
#include "ZrFileManagerLinux.h"
#include "TempHome.h"
#include "TestSupport.h"
#include "ZrFile.h"
#include "ZrOutputDevice.h"
#include "ZrLocalize.h"
#include "ZrPlatform.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace
{
using FFileManagerTest = FTempHomeTest;

using ZrTest::AnsiNames;

// The bytes depend on the position alone, so equal sizes give equal data and a shorter pattern is
// the start of a longer one. Positions 0 to 255 hold runs of seven equal bytes, 256 to 511 hold
// generator output, and so on in turn.
std::string Pattern(size_t Size)
{
	std::string S(Size, 0);
	DWORD X = 12345;
	for (size_t i = 0; i < Size; i++)
	{
		// The unsigned product is meant to wrap. The byte is later taken from bit 16 upwards
		// because the low bits of such a generator repeat after a short period.
		X = X * 1103515245u + 12345u;
		// Half random, half runs: compressible but not trivially.
		S[i] = char((i & 256) ? (X >> 16) : (i / 7));
	}
	return S;
}

// The caller must make sure that four bytes exist at At. Going through BYTE keeps a negative char
// from spreading its sign into the higher bytes.
DWORD ReadLe32(const std::string& S, size_t At)
{
	return DWORD(BYTE(S[At])) | (DWORD(BYTE(S[At + 1])) << 8) | (DWORD(BYTE(S[At + 2])) << 16) |
	       (DWORD(BYTE(S[At + 3])) << 24);
}
// The reverse of ReadLe32: 33097 is 0x8149 and becomes the bytes 49 81 00 00.
std::string MakeLe32(DWORD V)
{
	std::string S(4, 0);
	for (int i = 0; i < 4; i++)
		S[i] = char(BYTE(V >> (8 * i)));
	return S;
}

/*-----------------------------------------------------------------------------
    The per-user overlay.
-----------------------------------------------------------------------------*/

TEST_F(FFileManagerTest, HomeDirFollowsXdgDataHome)
{
	// User ends in a slash and is joined directly with a name, whereas Install needs one added;
	// the paths in the tests below depend on this.
	EXPECT_EQ(std::string(appToAnsi(FM.GetHomeDir())), User);
	EXPECT_EQ(Mode(Root + "/xdg/zarnak-korrin"), 0700);
	EXPECT_EQ(Mode(User), 0700);
}

TEST_F(FFileManagerTest, WritesLandInUserDirWithPrivateModes)
{
	// Neither folder exists yet, so the writer has to make both, with the private mode checked
	// below.
	FArchive* Ar = FM.CreateFileWriter(TEXT("Sub/Deeper/a.txt"));
	ASSERT_NE(Ar, nullptr);
	char Data[] = "hello";
	Ar->Serialize(Data, 5);
	EXPECT_TRUE(Ar->Close());
	delete Ar;
	EXPECT_EQ(Get(User + "Sub/Deeper/a.txt"), "hello");
	EXPECT_FALSE(Exists(Install + "/Sub"));
	EXPECT_EQ(Mode(User + "Sub"), 0700);
	EXPECT_EQ(Mode(User + "Sub/Deeper"), 0700);
	EXPECT_EQ(Mode(User + "Sub/Deeper/a.txt"), 0600);
}

TEST_F(FFileManagerTest, ReadsPreferUserCopy)
{
	Put(Install + "/Both.ini", "install");
	Put(User + "Both.ini", "user");
	Put(Install + "/Only.ini", "install only");
	TArray<BYTE> Bytes;
	ASSERT_TRUE(appLoadFileToArray(Bytes, TEXT("Both.ini"), &FM));
	EXPECT_EQ(std::string(reinterpret_cast<char*>(Bytes.GetData()), Bytes.Num()), "user");
	// The same array is loaded again and must hold these 12 bytes alone, not follow on from the
	// first file.
	ASSERT_TRUE(appLoadFileToArray(Bytes, TEXT("Only.ini"), &FM));
	EXPECT_EQ(std::string(reinterpret_cast<char*>(Bytes.GetData()), Bytes.Num()), "install only");
	// The size is 4, from "user", and not 7, from "install": sizes follow the same order of
	// folders as reads.
	EXPECT_EQ(FM.FileSize(TEXT("Both.ini")), 4);
	EXPECT_EQ(FM.FileSize(TEXT("Missing.ini")), -1);
	// A folder is not a file.
	EXPECT_EQ(FM.FileSize(TEXT("../System")), -1);
}

TEST_F(FFileManagerTest, NamesAreCaseCorrected)
{
	Put(Install + "/../Textures/Stone.QTX", "tex");
	EXPECT_EQ(FM.FileSize(TEXT("../textures/stone.qtx")), 3);
	// Backslashes count as separators, and the folder and file names are corrected separately.
	EXPECT_EQ(FM.FileSize(TEXT("..\\TEXTURES\\STONE.qtx")), 3);
	// A write through a wrongly cased folder name reaches the existing one.
	Put(User + "Saves/Old.qsa", "x");
	FArchive* Ar = FM.CreateFileWriter(TEXT("saves/New.qsa"));
	ASSERT_NE(Ar, nullptr);
	// Deleting a writer without writing or closing still leaves an empty file.
	delete Ar;
	// The exact case matters here: a writer that made a new "saves" folder would fail this on a
	// case-sensitive file system.
	EXPECT_TRUE(Exists(User + "Saves/New.qsa"));
}

// The file lies outside both the user's folder and the installation, so joining the name to either
// would miss it. Writing, sizing and deleting must agree on this.
TEST_F(FFileManagerTest, AbsoluteNamesAreNotJoined)
{
	const std::string Abs = Root + "/elsewhere.log";
	FArchive* Ar = FM.CreateFileWriter(W(Abs).c_str());
	ASSERT_NE(Ar, nullptr);
	delete Ar;
	EXPECT_TRUE(Exists(Abs));
	EXPECT_EQ(FM.FileSize(W(Abs).c_str()), 0);
	EXPECT_TRUE(FM.Delete(W(Abs).c_str(), 1));
	EXPECT_FALSE(Exists(Abs));
}

TEST_F(FFileManagerTest, NoHomeDirUsesInstallation)
{
	FFileManagerLinux Plain;
	Plain.SetHomeDir(TEXT(""));
	FArchive* Ar = Plain.CreateFileWriter(TEXT("Direct.txt"));
	ASSERT_NE(Ar, nullptr);
	delete Ar;
	// Without a user's folder, writes go straight to the installation.
	EXPECT_TRUE(Exists(Install + "/Direct.txt"));
	appStrcpy(GCmdLine, TEXT("-nohomedir"));
	EXPECT_EQ(std::u16string(*Plain.CalcHomeDir()), std::u16string(appBaseDir()));
	// Init runs while the switch is still on the command line and must leave the home folder
	// unset.
	Plain.Init(0);
	// The command line is global, so a switch left in it would reach later tests.
	GCmdLine[0] = 0;
	EXPECT_EQ(Plain.GetHomeDir()[0], 0);
}

TEST_F(FFileManagerTest, WriterFlags)
{
	Put(User + "Exists.txt", "old");
	// Do not replace: null, quietly, even with the fatal flag.
	EXPECT_EQ(FM.CreateFileWriter(TEXT("Exists.txt"), FILEWRITE_NoReplaceExisting | FILEWRITE_NoFail), nullptr);
	EXPECT_EQ(Get(User + "Exists.txt"), "old");
	// Append.
	FArchive* Ar = FM.CreateFileWriter(TEXT("Exists.txt"), FILEWRITE_Append);
	ASSERT_NE(Ar, nullptr);
	char More[] = "+new";
	Ar->Serialize(More, 4);
	delete Ar;
	// Both parts are present, so an appending writer starts at the end of the file and does not
	// empty it.
	EXPECT_EQ(Get(User + "Exists.txt"), "old+new");
}

namespace
{
// Read-only files are refused unless the caller insists, and IsReadOnly
// tests the file a write would reach. File modes do not bind the
// super-user: as root the checks run in a child that gives up its
// privileges (FileManagerChild).
class FReadOnlyFilesTest : public FTempHomeTest
{
protected:
	void CheckReadOnlyFiles();
};

void FReadOnlyFilesTest::CheckReadOnlyFiles()
{
	Put(User + "Exists.txt", "old");
	chmod((User + "Exists.txt").c_str(), 0400);
	EXPECT_TRUE(FM.IsReadOnly(TEXT("Exists.txt")));
	EXPECT_EQ(FM.CreateFileWriter(TEXT("Exists.txt")), nullptr);
	// An atomic writer leaves the old file in place until it is closed, but a read-only target
	// must be refused at creation all the same.
	EXPECT_EQ(FM.CreateFileWriter(TEXT("Exists.txt"), FILEWRITE_Atomic), nullptr);
	EXPECT_EQ(Get(User + "Exists.txt"), "old");
	FArchive* Ar = FM.CreateFileWriter(TEXT("Exists.txt"), FILEWRITE_EvenIfReadOnly);
	ASSERT_NE(Ar, nullptr);
	delete Ar;
	// Nothing was written, so the empty file shows that the flag got past mode 0400 and that
	// opening discarded the old text.
	EXPECT_EQ(Get(User + "Exists.txt"), "");

	Put(Install + "/Shipped.ini", "x");
	chmod((Install + "/Shipped.ini").c_str(), 0444);
	// Writes go to the user's copy, which can be made.
	EXPECT_FALSE(FM.IsReadOnly(TEXT("Shipped.ini")));
	Put(User + "Mine.ini", "x");
	chmod((User + "Mine.ini").c_str(), 0444);
	EXPECT_TRUE(FM.IsReadOnly(TEXT("Mine.ini")));
	EXPECT_FALSE(FM.IsReadOnly(TEXT("Missing.ini")));
	// A missing or null name counts as not read-only, so a false answer does not prove that there
	// is a file.
	EXPECT_FALSE(FM.IsReadOnly(nullptr));
}

// A child that passed ends with this code (one that skipped ends with 0).
constexpr INT ReadOnlyChildPassed = 7;
} // namespace

// An ordinary user runs the checks in place. Root starts this same program again with a filter for
// the one child test and judges it by its exit code.
TEST_F(FReadOnlyFilesTest, ReadOnlyFilesAreRefused)
{
	if (geteuid() != 0)
	{
		CheckReadOnlyFiles();
		return;
	}
	char Self[1024] = {};
	// readlink does not end the text with a zero; the cleared array and the byte held back do
	// that.
	ASSERT_GT(readlink("/proc/self/exe", Self, sizeof(Self) - 1), 0);
	// The variable is set just around the start, so the child inherits it and processes started
	// later by this one do not.
	setenv("ZR_FM_CHILD", "1", 1);
	void* Proc = appCreateProc(appFromAnsi(Self), TEXT("--gtest_filter=FileManagerChild.ReadOnlyFilesAreRefused"));
	unsetenv("ZR_FM_CHILD");
	// Starts at a value that cannot pass for the expected 7 if the wait fills in nothing.
	INT Code = -1;
	ASSERT_NE(Proc, nullptr);
	ASSERT_TRUE(appWaitForProc(Proc, &Code));
	EXPECT_EQ(Code, ReadOnlyChildPassed);
}

namespace
{
// Gives up the super-user's privileges (user and group "nobody" of most
// systems) before the temporary home is made, so that it owns its files.
class FileManagerChild : public FReadOnlyFilesTest
{
protected:
	void SetUp() override
	{
		if (!getenv("ZR_FM_CHILD"))
			GTEST_SKIP() << "started by FReadOnlyFilesTest.ReadOnlyFilesAreRefused";
		// The parent's folder is its own temporary one, closed to others.
		ASSERT_EQ(chdir("/"), 0);
		const gid_t Nobody = 65534;
		// The order matters: once setuid has given up root, the process may no longer change its
		// groups or its group id.
		ASSERT_EQ(setgroups(0, nullptr), 0);
		ASSERT_EQ(setgid(Nobody), 0);
		ASSERT_EQ(setuid(Nobody), 0);
		ASSERT_NE(geteuid(), 0u);
		FReadOnlyFilesTest::SetUp();
	}
};
} // namespace

TEST_F(FileManagerChild, ReadOnlyFilesAreRefused)
{
	CheckReadOnlyFiles();
	// _exit does not return to the test framework, so the temporary home has to be removed by
	// hand.
	TearDown();
	// _exit does not write out buffered text either, and failure messages would be lost without
	// these calls.
	fflush(stdout);
	fflush(stderr);
	// HasFailure turns failed expectations into code 1, because the framework gets no chance to
	// report them through its own exit status.
	_exit(::testing::Test::HasFailure() ? 1 : ReadOnlyChildPassed);
}

TEST_F(FFileManagerTest, DeleteGoesToUserCopy)
{
	Put(Install + "/Shared.txt", "i");
	Put(User + "Shared.txt", "u");
	EXPECT_TRUE(FM.Delete(TEXT("Shared.txt"), 1));
	EXPECT_FALSE(Exists(User + "Shared.txt"));
	// The installed file stays, so a later read of the same name finds that one again.
	EXPECT_TRUE(Exists(Install + "/Shared.txt"));
	// The second argument says whether the file must exist: a missing file is a success with 0 and
	// a failure with 1.
	EXPECT_TRUE(FM.Delete(TEXT("Missing.txt"), 0));
	EXPECT_FALSE(FM.Delete(TEXT("Missing.txt"), 1));
}

TEST_F(FFileManagerTest, FindFilesHonoursFlagsAndSorts)
{
	Put(User + "Cfg/b.ini", "");
	Put(User + "Cfg/a.ini", "");
	Put(Install + "/Cfg/a.ini", "");
	Put(Install + "/Cfg/c.ini", "");
	Put(Install + "/Cfg/a.ini.bak", "");
	Put(Install + "/Cfg/A.INI", "");
	Put(Install + "/Cfg/readme", "");
	// sub.ini is a folder with a file's name, so the lists below must go by the kind of entry and
	// not by its ending.
	ASSERT_EQ(system(("mkdir -p '" + Install + "/Cfg/sub.ini' '" + Install + "/Cfg/Dir'").c_str()), 0);

	// The result merges both folders: b.ini comes from the user, c.ini from the installation, and
	// a.ini, present in both, is listed once. A.INI stays out because matching respects case.
	EXPECT_EQ(AnsiNames(FM.FindFiles(TEXT("Cfg/*.ini"), 1, 0)), (std::vector<std::string>{"a.ini", "b.ini", "c.ini"}));
	EXPECT_EQ(AnsiNames(FM.FindFiles(TEXT("Cfg/*.ini"), 0, 1)), (std::vector<std::string>{"sub.ini"}));
	EXPECT_EQ(AnsiNames(FM.FindFiles(TEXT("Cfg/*"), 0, 1)), (std::vector<std::string>{"Dir", "sub.ini"}));
	// Names sort by character value, so the capitals of A.INI and Dir come before the small
	// letters.
	EXPECT_EQ(AnsiNames(FM.FindFiles(TEXT("Cfg/*"), 1, 1)),
	          (std::vector<std::string>{"A.INI", "Dir", "a.ini", "a.ini.bak", "b.ini", "c.ini", "readme", "sub.ini"}));
	// The dot in "*.*" must be present in the name, which leaves out readme.
	EXPECT_EQ(AnsiNames(FM.FindFiles(TEXT("Cfg/*.*"), 1, 0)),
	          (std::vector<std::string>{"A.INI", "a.ini", "a.ini.bak", "b.ini", "c.ini"}));
	EXPECT_EQ(AnsiNames(FM.FindFiles(TEXT("Cfg/a*"), 1, 0)), (std::vector<std::string>{"a.ini", "a.ini.bak"}));
	EXPECT_EQ(AnsiNames(FM.FindFiles(TEXT("Cfg/a*bak"), 1, 0)), (std::vector<std::string>{"a.ini.bak"}));
	EXPECT_EQ(AnsiNames(FM.FindFiles(TEXT("Cfg/readme"), 1, 0)), (std::vector<std::string>{"readme"}));
	// A folder that does not exist gives an empty list and no error.
	EXPECT_TRUE(FM.FindFiles(TEXT("Nowhere/*"), 1, 1).Num() == 0);
}

TEST(FileManagerWildcard, Table)
{
	// "ab*ba" must not match "aba": the start "ab" and the end "ba" both fit, but they would share
	// the b. Such a name needs at least four characters, as "abba" has.
	struct FCase
	{
		const char* Wildcard;
		const char* Name;
		bool Match;
	} Cases[] = {
	    {"*", "anything", true},    {"*", "", true},          {"*.*", "a.b", true},
	    {"*.*", "ab", false},       {"*.ini", "a.ini", true}, {"*.ini", "a.ini.bak", false},
	    {"*.ini", "A.INI", false},  {"a*", "abc", true},      {"a*", "ba", false},
	    {"ab*ba", "aba", false},    {"ab*ba", "abba", true},  {"a*b*c", "axxbyyc", true},
	    {"a*b*c", "axxbyy", false}, {"exact", "exact", true}, {"exact", "exactly", false},
	};
	for (const FCase& C : Cases)
		EXPECT_EQ(bool(FFileManagerLinux::WildcardMatch(C.Wildcard, C.Name)), C.Match) << C.Wildcard << " " << C.Name;
}

/*-----------------------------------------------------------------------------
    Directories.
-----------------------------------------------------------------------------*/

TEST_F(FFileManagerTest, MakeDirectoryTreeCreatesEveryLevel)
{
	EXPECT_TRUE(FM.MakeDirectory(TEXT("One/Two/Three"), 1));
	EXPECT_EQ(Mode(User + "One"), 0700);
	EXPECT_EQ(Mode(User + "One/Two/Three"), 0700);
	EXPECT_TRUE(FM.MakeDirectory(TEXT("Single"), 1));
	EXPECT_TRUE(Exists(User + "Single"));
	// An existing folder counts as success, and a closing slash does not add a level.
	EXPECT_TRUE(FM.MakeDirectory(TEXT("One/Two/"), 1));
	const std::string Abs = Root + "/abs/a/b";
	EXPECT_TRUE(FM.MakeDirectory(W(Abs).c_str(), 1));
	EXPECT_TRUE(Exists(Abs));
	Put(User + "AFile", "");
	// A plain file in the middle of the path cannot hold a folder, so the call fails.
	EXPECT_FALSE(FM.MakeDirectory(TEXT("AFile/Below"), 1));
	// The override makes a single folder and returns true, and only then does && go on to the
	// qualified call, which skips virtual dispatch and reaches the base version. That one is fatal
	// without the tree flag. If the first call failed, the child would not die and the test would
	// fail.
	EXPECT_EXIT(FM.MakeDirectory(TEXT("x"), 0) && FM.FFileManagerGeneric::MakeDirectory(TEXT("y"), 0),
	            ::testing::ExitedWithCode(1), "Tree");
}

TEST_F(FFileManagerTest, DeleteDirectoryTree)
{
	Put(User + "Tree/a.txt", "");
	Put(User + "Tree/Sub/b.txt", "");
	Put(User + "Tree/Sub/Deep/c.txt", "");
	// A link out of the tree is removed, not followed.
	Put(Root + "/outside/keep.txt", "keep");
	ASSERT_EQ(symlink((Root + "/outside").c_str(), (User + "Tree/Sub/link").c_str()), 0);
	EXPECT_TRUE(FM.DeleteDirectory(TEXT("Tree"), 1, 1));
	EXPECT_FALSE(Exists(User + "Tree"));
	EXPECT_EQ(Get(Root + "/outside/keep.txt"), "keep");
	// The tree is already gone: that is accepted when the folder need not exist and refused on the
	// next line, where it must.
	EXPECT_TRUE(FM.DeleteDirectory(TEXT("Tree"), 0, 1));
	EXPECT_FALSE(FM.DeleteDirectory(TEXT("Tree"), 1, 1));
	EXPECT_FALSE(FM.DeleteDirectory(TEXT(""), 0, 1));
	// Single level: only empty folders.
	Put(User + "Full/x", "");
	// Without the tree flag a folder that still holds a file is refused and its contents stay.
	EXPECT_FALSE(FM.DeleteDirectory(TEXT("Full"), 1, 0));
	EXPECT_TRUE(Exists(User + "Full/x"));
}

/*-----------------------------------------------------------------------------
    Paths.
-----------------------------------------------------------------------------*/

class FFixedDirManager : public FFileManagerLinux
{
public:
	const TCHAR* Dir = TEXT("");
	// ExpandPath takes its base from this virtual call, so the table can name folders that do not
	// exist.
	FString GetDefaultDirectory() override { return FString(Dir); }
};

TEST(FileManagerPaths, ExpandPath)
{
	// Leading "../" steps each take one folder off the base, but not the first one: "/g/s" with
	// "../../../a" stops at "/g/a". A ".." further inside is kept as written. Names that begin
	// with a slash or backslash, or hold a colon, come back unchanged.
	struct FCase
	{
		const TCHAR* Dir;
		const TCHAR* Path;
		const TCHAR* Expected;
	} Cases[] = {
	    {u"/games/system/", u"../maps/x.krv", u"/games/maps/x.krv"},
	    {u"/games/system/", u"./a", u"/games/system/a"},
	    {u"/games/system", u"/abs/x", u"/abs/x"},
	    {u"/games/system", u"c:whatever", u"c:whatever"},
	    {u"/games/system", u"a/b:c", u"a/b:c"},
	    {u"/g/s", u"../../../a", u"/g/a"},
	    {u"/g/s", u"x/../y", u"/g/s/x/../y"},
	    {u"/g/s", u"\\abs", u"\\abs"},
	};
	FFixedDirManager FM;
	for (const auto& C : Cases)
	{
		FM.Dir = C.Dir;
		EXPECT_EQ(std::u16string(*FM.ExpandPath(C.Path)), std::u16string(C.Expected)) << appToAnsi(C.Path);
	}
}

TEST(FileManagerPaths, IsDrive)
{
	// A server with its share still counts as a drive, but one more level below makes it a folder.
	// "C:" is a drive and "C:\" is not, so a closing backslash matters.
	struct FCase
	{
		const TCHAR* Path;
		bool Drive;
	} Cases[] = {
	    {u"", true},
	    {u"C:", true},
	    {u"\\", true},
	    {u"\\\\", true},
	    {u"\\\\server", true},
	    {u"\\\\server\\share", true},
	    {u"\\\\server\\share\\dir", false},
	    {u"/", false},
	    {u"C:\\", false},
	    {u"dir", false},
	};
	FFileManagerLinux FM;
	for (const auto& C : Cases)
		EXPECT_EQ(bool(FM.IsDrive(C.Path)), C.Drive) << appToAnsi(C.Path);
}

TEST(FileManagerPaths, SafeRelativePath)
{
	// The rule works on whole parts of the path. A part that is "..", "." or empty is refused, so
	// "a/" fails through its empty last part, while "..a" passes because it merely begins with
	// dots. Leading separators, colons and line breaks are refused too.
	struct FCase
	{
		const TCHAR* Path;
		bool Safe;
	} Cases[] = {
	    {u"Maps/DM-Test.krv", true},
	    {u"file.txt", true},
	    {u"a\\b", true},
	    {u"..", false},
	    {u"../x", false},
	    {u"a/../b", false},
	    {u"a/..", false},
	    {u"/etc/passwd", false},
	    {u"\\x", false},
	    {u"C:x", false},
	    {u"a//b", false},
	    {u"a/", false},
	    {u"./a", false},
	    {u"", false},
	    {u"a\nb", false},
	    {u"..a", true},
	};
	for (const auto& C : Cases)
		EXPECT_EQ(bool(appIsSafeRelativePath(C.Path)), C.Safe) << appToAnsi(C.Path);
	EXPECT_FALSE(appIsSafeRelativePath(nullptr));
}

TEST_F(FFileManagerTest, TimesAndDefaultDirectory)
{
	Put(User + "t.txt", "x");
	// The hour, minute, second, month and year start outside their valid ranges, so a value the
	// call did not fill in would fail its check.
	DWORD H = 99, Mi = 99, S = 99, D = 0, Mo = 0, Y = 0;
	ASSERT_TRUE(FM.GetFileLastModTime(TEXT("t.txt"), H, Mi, S, D, Mo, Y));
	EXPECT_LT(H, 24u);
	EXPECT_LT(Mi, 60u);
	EXPECT_LT(S, 60u);
	EXPECT_GE(Mo, 1u);
	EXPECT_LE(Mo, 12u);
	EXPECT_GE(Y, 2000u);
	EXPECT_LT(Y, 10000u);
	EXPECT_FALSE(FM.GetFileLastModTime(TEXT("none.txt"), H, Mi, S, D, Mo, Y));
	const std::u16string Path = W(User + "t.txt");
	EXPECT_EQ(FM.CompareFileTimes(Path.c_str(), Path.c_str()), 0.f);
	// A missing file compares as 0, just like equal times, so callers cannot take 0 as proof that
	// both files exist.
	EXPECT_EQ(FM.CompareFileTimes(TEXT("/no/such"), Path.c_str()), 0.f);
	EXPECT_EQ(std::string(appToAnsi(*FM.GetDefaultDirectory())), Install);
	EXPECT_FALSE(FM.SetDefaultDirectory(TEXT("/no/such/dir")));
	EXPECT_FALSE(FM.SetDefaultDirectory(nullptr));
}

/*-----------------------------------------------------------------------------
    Copy and the compressed form.
-----------------------------------------------------------------------------*/

TEST_F(FFileManagerTest, PlainCopyAndMove)
{
	// More than three blocks of 32768 bytes, so the copy has to loop and end on a partial block.
	const std::string Data = Pattern(100000);
	Put(Install + "/src.bin", Data);
	// The destination comes first and the source second. The source is found in the installation
	// and the copy lands in the user's folder.
	EXPECT_EQ(FM.Copy(TEXT("dst.bin"), TEXT("src.bin")), DWORD(COPY_OK));
	EXPECT_EQ(Get(User + "dst.bin"), Data);
	EXPECT_EQ(Mode(User + "dst.bin"), 0600);
	// Replace off onto an existing file.
	EXPECT_EQ(FM.Copy(TEXT("dst.bin"), TEXT("src.bin"), 0), DWORD(COPY_WriteFail));
	// Missing source: no destination.
	EXPECT_EQ(FM.Copy(TEXT("new.bin"), TEXT("missing.bin")), DWORD(COPY_ReadFail));
	EXPECT_FALSE(Exists(User + "new.bin"));
	// Onto itself: refused, the file survives.
	EXPECT_EQ(FM.Copy(TEXT("dst.bin"), TEXT("dst.bin")), DWORD(COPY_WriteFail));
	// Another spelling of the same file must be recognised as well. Comparing the names alone
	// would miss "./dst.bin" here and "DST.bin" below, where a move could end by deleting the one
	// copy there is.
	EXPECT_EQ(FM.Copy(TEXT("./dst.bin"), TEXT("dst.bin")), DWORD(COPY_WriteFail));
	EXPECT_FALSE(FM.Move(TEXT("dst.bin"), TEXT("DST.bin")));
	EXPECT_EQ(Get(User + "dst.bin"), Data);
	// Move.
	EXPECT_TRUE(FM.Move(TEXT("moved.bin"), TEXT("dst.bin")));
	EXPECT_FALSE(Exists(User + "dst.bin"));
	EXPECT_EQ(Get(User + "moved.bin"), Data);
	EXPECT_FALSE(FM.Move(TEXT("other.bin"), TEXT("missing.bin")));
	// No temporary files are left behind.
	EXPECT_EQ(CountEntries(User), 1);
}

TEST_F(FFileManagerTest, CompressedChunksRoundTrip)
{
	const std::string Data = Pattern(70000);
	Put(User + "pkg.q", Data);
	// The caller gives the plain name and the compressed file gets ".qz2" added; decompressing
	// adds it to the source name in the same way.
	EXPECT_EQ(FM.Copy(TEXT("out/pkg.q"), TEXT("pkg.q"), 1, 0, 0, FILECOPY_Compress), DWORD(COPY_OK));
	const std::string Packed = Get(User + "out/pkg.q.qz2");
	ASSERT_FALSE(Packed.empty());
	std::vector<DWORD> Sizes;
	size_t At = 0;
	// A chunk is two little-endian numbers, the packed size and the unpacked size, followed by the
	// packed bytes. The loop hops from header to header.
	while (At + 8 <= Packed.size())
	{
		const DWORD PackedSize = ReadLe32(Packed, At);
		Sizes.push_back(ReadLe32(Packed, At + 4));
		EXPECT_LE(PackedSize, DWORD(COMPRESSED_CHUNK_MAX));
		At += 8 + PackedSize;
	}
	// A wrong packed size would carry At past the end or stop it short, so landing exactly on the
	// end confirms the sizes as a whole.
	EXPECT_EQ(At, Packed.size());
	// 70000 bytes split into two full chunks of 32768 and a rest of 4464.
	EXPECT_EQ(Sizes, (std::vector<DWORD>{32768, 32768, 4464}));
	EXPECT_EQ(FM.Copy(TEXT("back.q"), TEXT("out/pkg.q"), 1, 0, 0, FILECOPY_Decompress), DWORD(COPY_OK));
	EXPECT_EQ(Get(User + "back.q"), Data);
}

// These chunks are packed by zlib directly, so decompression is tested apart from the manager's
// own compressor.
TEST_F(FFileManagerTest, ReadsFilesMadeByZlib)
{
	const std::string A = Pattern(1000), B = "tail bytes";
	std::string File;
	for (const std::string& Chunk : {A, B})
	{
		std::vector<Bytef> Out(compressBound(uLong(Chunk.size())));
		// Passed in as the room available and handed back as the length used, which is why only
		// OutLen bytes are appended.
		uLongf OutLen = uLongf(Out.size());
		ASSERT_EQ(compress2(Out.data(), &OutLen, reinterpret_cast<const Bytef*>(Chunk.data()), uLong(Chunk.size()), 9),
		          Z_OK);
		File += MakeLe32(DWORD(OutLen)) + MakeLe32(DWORD(Chunk.size()));
		File.append(reinterpret_cast<const char*>(Out.data()), OutLen);
	}
	Put(Install + "/z.bin.qz2", File);
	// The names may be equal here, since the source is really z.bin.qz2 in the installation and
	// the destination is z.bin in the user's folder.
	EXPECT_EQ(FM.Copy(TEXT("z.bin"), TEXT("z.bin"), 1, 0, 0, FILECOPY_Decompress), DWORD(COPY_OK));
	EXPECT_EQ(Get(User + "z.bin"), A + B);
}

TEST_F(FFileManagerTest, DamagedChunksFailWithoutDestination)
{
	std::string Good;
	{
		const std::string Chunk = Pattern(5000);
		std::vector<Bytef> Out(compressBound(uLong(Chunk.size())));
		uLongf OutLen = uLongf(Out.size());
		ASSERT_EQ(compress(Out.data(), &OutLen, reinterpret_cast<const Bytef*>(Chunk.data()), uLong(Chunk.size())),
		          Z_OK);
		Good = MakeLe32(DWORD(OutLen)) + MakeLe32(5000);
		Good.append(reinterpret_cast<const char*>(Out.data()), OutLen);
	}
	std::string Corrupt = Good;
	// Byte 20 lies beyond the 8-byte chunk header and the 2-byte zlib header, so the damage hits
	// the packed data and the sizes stay right.
	Corrupt[20] ^= 0x5a;
	// The codes separate two failures. Packed data that ends early is a read failure, as with the
	// five bytes cut off; a cut header, an unacceptable size or a bad stream is a decompression
	// failure. The first case has no data after its header and still gives the latter, so the
	// sizes are checked before the data is read. The last case declares 10 bytes for data that
	// unpacks to 5000, which must not overrun the output.
	struct FCase
	{
		std::string Bytes;
		DWORD Code;
	} Cases[] = {
	    {MakeLe32(33097) + MakeLe32(100), COPY_DecompFail},
	    {MakeLe32(10) + MakeLe32(32769) + std::string(10, 'x'), COPY_DecompFail},
	    {Good + MakeLe32(12), COPY_DecompFail}, // a cut header
	    {Corrupt, COPY_DecompFail},             // bad deflate data
	    {MakeLe32(20) + MakeLe32(100) + std::string(20, 'q'), COPY_DecompFail},
	    {Good.substr(0, Good.size() - 5), COPY_ReadFail},                           // cut data
	    {MakeLe32(ReadLe32(Good, 0)) + MakeLe32(10) + Good.substr(8), COPY_DecompFail}, // too small
	};
	for (const FCase& C : Cases)
	{
		Put(User + "bad.q.qz2", C.Bytes);
		EXPECT_EQ(FM.Copy(TEXT("bad.q"), TEXT("bad.q"), 1, 0, 0, FILECOPY_Decompress), C.Code);
		EXPECT_FALSE(Exists(User + "bad.q"));
	}
	// An existing destination survives a failed copy unchanged.
	Put(User + "keep.q", "precious");
	Put(User + "keep.q.qz2", Corrupt);
	EXPECT_EQ(FM.Copy(TEXT("keep.q"), TEXT("keep.q"), 1, 0, 0, FILECOPY_Decompress), DWORD(COPY_DecompFail));
	EXPECT_EQ(Get(User + "keep.q"), "precious");
	// What remains is bad.q.qz2, keep.q and keep.q.qz2; a temporary file left by a failed copy
	// would raise the count.
	EXPECT_EQ(CountEntries(User), 3);
}

// No bytes means no chunks, so an empty file packs to an empty file without a header, and an empty
// packed file unpacks to an empty one.
TEST_F(FFileManagerTest, EmptySources)
{
	Put(User + "empty", "");
	EXPECT_EQ(FM.Copy(TEXT("e0"), TEXT("empty")), DWORD(COPY_OK));
	EXPECT_EQ(FM.Copy(TEXT("e1"), TEXT("empty"), 1, 0, 0, FILECOPY_Compress), DWORD(COPY_OK));
	Put(User + "e2.qz2", "");
	EXPECT_EQ(FM.Copy(TEXT("e2"), TEXT("e2"), 1, 0, 0, FILECOPY_Decompress), DWORD(COPY_OK));
	EXPECT_EQ(FM.FileSize(TEXT("e0")), 0);
	EXPECT_EQ(FM.FileSize(TEXT("e1.qz2")), 0);
	EXPECT_EQ(FM.FileSize(TEXT("e2")), 0);
}

struct FRecordProgress : public FCopyProgress
{
	std::vector<FLOAT> Seen;
	// The largest size_t value, a count of polls that is not reached, so a copy runs to its end
	// unless a test sets another.
	size_t CancelAt = size_t(-1);
	UBOOL Poll(FLOAT Fraction) override
	{
		Seen.push_back(Fraction);
		// The poll is recorded before the comparison, so CancelAt = 1 cancels at the first one. A
		// zero result asks the copy to stop.
		return Seen.size() != CancelAt;
	}
};

TEST_F(FFileManagerTest, ProgressAndCancel)
{
	Put(User + "big", Pattern(32768 * 4));
	FRecordProgress P;
	EXPECT_EQ(FM.Copy(TEXT("big2"), TEXT("big"), 1, 0, 0, FILECOPY_Normal, &P), DWORD(COPY_OK));
	// One poll at the start and one after each of the four blocks. Quarters are exact in binary
	// floating point, so plain equality works.
	EXPECT_EQ(P.Seen, (std::vector<FLOAT>{0.f, 0.25f, 0.5f, 0.75f, 1.f}));
	FRecordProgress Cancel;
	Cancel.CancelAt = 2;
	EXPECT_EQ(FM.Copy(TEXT("big3"), TEXT("big"), 1, 0, 0, FILECOPY_Normal, &Cancel), DWORD(COPY_Canceled));
	// The second poll comes at 0.25, after a block has been copied, and still no partial
	// destination may remain.
	EXPECT_FALSE(Exists(User + "big3"));
	FRecordProgress First;
	First.CancelAt = 1;
	// The source does not exist, yet the result is a cancel and not a read failure: the first poll
	// comes before the missing source is reported.
	EXPECT_EQ(FM.Copy(TEXT("big4"), TEXT("missing"), 1, 0, 0, FILECOPY_Normal, &First), DWORD(COPY_Canceled));
}

/*-----------------------------------------------------------------------------
    The file reader.
-----------------------------------------------------------------------------*/

TEST_F(FFileManagerTest, ReaderBuffering)
{
	const std::string Data = Pattern(3000);
	Put(User + "r.bin", Data);
	// The buffer getters belong to the concrete reader, so the cast relies on the manager
	// returning that type.
	FArchiveFileReader* Ar = static_cast<FArchiveFileReader*>(FM.CreateFileReader(TEXT("r.bin")));
	ASSERT_NE(Ar, nullptr);
	EXPECT_TRUE(Ar->IsLoading());
	EXPECT_TRUE(Ar->IsPersistent());
	EXPECT_EQ(Ar->TotalSize(), 3000);
	char Buf[3000];
	Ar->Serialize(Buf, 10);
	EXPECT_EQ(Ar->GetBufferBase(), 0);
	// A read of 10 bytes fills the buffer with 1024.
	EXPECT_EQ(Ar->GetBufferCount(), 1024);
	EXPECT_EQ(std::string(Buf, 10), Data.substr(0, 10));
	Ar->Seek(2048);
	Ar->Serialize(Buf, 10);
	EXPECT_EQ(Ar->GetBufferBase(), 2048);
	// From 2048 the file has 3000 - 2048 = 952 bytes left, so the buffer is filled only in part.
	EXPECT_EQ(Ar->GetBufferCount(), 952);
	EXPECT_EQ(std::string(Buf, 10), Data.substr(2048, 10));
	// One byte at a time, across buffer boundaries.
	Ar->Seek(1020);
	std::string Bytes;
	for (int i = 0; i < 10; i++)
	{
		BYTE B;
		*Ar << B;
		Bytes += char(B);
	}
	EXPECT_EQ(Bytes, Data.substr(1020, 10));
	// Large reads bypass the buffer.
	Ar->Seek(0);
	Ar->Serialize(Buf, 2000);
	// 2000 bytes are more than the buffer holds, so they go straight to the caller and the buffer
	// is left empty.
	EXPECT_EQ(Ar->GetBufferCount(), 0);
	EXPECT_EQ(std::string(Buf, 2000), Data.substr(0, 2000));
	EXPECT_EQ(Ar->Tell(), 2000);
	EXPECT_FALSE(Ar->IsError());
	EXPECT_TRUE(Ar->Close());
	delete Ar;
}

TEST_F(FFileManagerTest, ReaderHostileSeeksAndReads)
{
	Put(User + "h.bin", Pattern(3000));
	// One before the start, one past the size of 3000, and both ends of the range of INT.
	const INT Seeks[] = {-1, 3001, MAXINT, -MAXINT - 1};
	for (INT Pos : Seeks)
	{
		// Declared ahead of the reader, because the reader reports to it until it is deleted.
		FStringOutputDevice Errors;
		FArchive* Ar = FM.CreateFileReader(TEXT("h.bin"), 0, &Errors);
		ASSERT_NE(Ar, nullptr);
		Ar->Seek(Pos);
		EXPECT_TRUE(Ar->IsError()) << Pos;
		// A refused seek must leave the position within the file.
		EXPECT_GE(Ar->Tell(), 0);
		EXPECT_LE(Ar->Tell(), 3000);
		char Buf[16];
		Ar->Serialize(Buf, 16);
		// The error sticks: Close still reports it after the later read.
		EXPECT_FALSE(Ar->Close());
		delete Ar;
		EXPECT_NE(Errors.InStr(TEXT("seek Failed")), INDEX_NONE);
	}
	// Reads past the end, small and large, zero-fill and flag the error.
	for (INT Length : {10, 5000})
	{
		FStringOutputDevice Errors;
		FArchive* Ar = FM.CreateFileReader(TEXT("h.bin"), 0, &Errors);
		// Five bytes are left here. A request for 10 goes through the buffer and one for 5000
		// around it, so both ways of reading meet the end of the file.
		Ar->Seek(2995);
		std::vector<char> Buf(size_t(Length), 'z');
		Ar->Serialize(Buf.data(), Length);
		EXPECT_TRUE(Ar->IsError());
		// The buffer was filled with 'z', so a zero in the last byte shows that the missing part
		// was cleared.
		EXPECT_EQ(Buf[size_t(Length) - 1], 0);
		EXPECT_NE(Errors.InStr(TEXT("ReadFile beyond EOF")), INDEX_NONE);
		// Later reads copy nothing and stay in error.
		Ar->Seek(0);
		char One = 'z';
		Ar->Serialize(&One, 1);
		EXPECT_EQ(One, 0);
		// A reader in error must also put up with a null buffer and a negative length.
		Ar->Serialize(nullptr, 10);
		Ar->Serialize(&One, -5);
		EXPECT_FALSE(Ar->Close());
		delete Ar;
	}
}

TEST_F(FFileManagerTest, ReaderFailureFlag)
{
	EXPECT_EQ(FM.CreateFileReader(nullptr), nullptr);
	EXPECT_EQ(FM.CreateFileReader(TEXT("nothing.here")), nullptr);
	std::u16string Long(2000, u'a');
	// Names that are too long, or that hold a character above 255, give null like a missing file;
	// the process ends only when the caller passes the no-fail flag.
	EXPECT_EQ(FM.CreateFileReader(Long.c_str()), nullptr);
	EXPECT_EQ(FM.CreateFileWriter(Long.c_str()), nullptr);
	const TCHAR Wide[] = {u'a', 0x263a, 0};
	EXPECT_EQ(FM.CreateFileWriter(Wide), nullptr);
	EXPECT_EXIT(FM.CreateFileReader(TEXT("nothing.here"), FILEREAD_NoFail), ::testing::ExitedWithCode(1),
	            "Failed to read file: nothing.here");
}

/*-----------------------------------------------------------------------------
    The file writer.
-----------------------------------------------------------------------------*/

TEST_F(FFileManagerTest, WriterBufferingAndSeek)
{
	FArchive* Ar = FM.CreateFileWriter(TEXT("w.bin"));
	ASSERT_NE(Ar, nullptr);
	EXPECT_TRUE(Ar->IsSaving());
	const std::string Data = Pattern(10000);
	for (size_t i = 0; i < Data.size(); i += 100)
		Ar->Serialize(const_cast<char*>(Data.data() + i), 100);
	// The position counts what has been handed over, whether or not it is still waiting in the
	// buffer.
	EXPECT_EQ(Ar->Tell(), 10000);
	// Waiting bytes must reach the file before the position moves, or the three letters would land
	// in the wrong place.
	Ar->Seek(5);
	char X[] = "XYZ";
	Ar->Serialize(X, 3);
	EXPECT_TRUE(Ar->Close());
	delete Ar;
	std::string Expected = Data;
	Expected.replace(5, 3, "XYZ");
	EXPECT_EQ(Get(User + "w.bin"), Expected);
}

TEST_F(FFileManagerTest, WriterReportsDiskFull)
{
	// On Linux this device can be opened but fails writes as a full disk would.
	if (!Exists("/dev/full"))
		GTEST_SKIP();
	FStringOutputDevice Errors;
	FArchive* Ar = FM.CreateFileWriter(TEXT("/dev/full"), FILEWRITE_Append, &Errors);
	ASSERT_NE(Ar, nullptr);
	char Byte = 1;
	Ar->Serialize(&Byte, 1);
	// A single byte may still be in the buffer after Serialize, so the failure has to show by the
	// time of Close.
	EXPECT_FALSE(Ar->Close());
	EXPECT_TRUE(Ar->IsError());
	// The localised "WriteFailed" of Core.
	const std::string Text = ZrTest::Narrow(*Errors);
	// The expected text comes from the same localisation call, so the test does not depend on the
	// language.
	EXPECT_NE(Text.find(ZrTest::Narrow(LocalizeError(TEXT("WriteFailed"), TEXT("Core")))), std::string::npos) << Text;
	delete Ar;

	// A seek the stream refuses: the localised "SeekFailed".
	FStringOutputDevice SeekErrors;
	Ar = FM.CreateFileWriter(TEXT("seek.bin"), 0, &SeekErrors);
	ASSERT_NE(Ar, nullptr);
	Ar->Seek(-1);
	EXPECT_TRUE(Ar->IsError());
	const std::string SeekText = ZrTest::Narrow(*SeekErrors);
	EXPECT_NE(SeekText.find(ZrTest::Narrow(LocalizeError(TEXT("SeekFailed"), TEXT("Core")))), std::string::npos)
	    << SeekText;
	delete Ar;
}

TEST_F(FFileManagerTest, AtomicWriterReplacesOnlyOnSuccess)
{
	Put(User + "a.ini", "old");
	FArchive* Ar = FM.CreateFileWriter(TEXT("a.ini"), FILEWRITE_Atomic);
	ASSERT_NE(Ar, nullptr);
	char New[] = "new contents";
	Ar->Serialize(New, 12);
	Ar->Flush();
	// Even a flush must not show in the target: the old text stays until Close succeeds.
	EXPECT_EQ(Get(User + "a.ini"), "old");
	EXPECT_TRUE(Ar->Close());
	delete Ar;
	EXPECT_EQ(Get(User + "a.ini"), "new contents");
	EXPECT_EQ(Mode(User + "a.ini"), 0600);
	// Abandoned.
	Ar = FM.CreateFileWriter(TEXT("a.ini"), FILEWRITE_Atomic);
	Ar->Serialize(New, 3);
	// Marking the error before deletion abandons the write, so the three bytes are dropped and no
	// temporary file stays behind.
	Ar->SetError();
	delete Ar;
	EXPECT_EQ(Get(User + "a.ini"), "new contents");
	EXPECT_EQ(CountEntries(User), 1);
}

/*-----------------------------------------------------------------------------
    The stand-by manager and the log.
-----------------------------------------------------------------------------*/

TEST(FileManagerStandby, RefusesEverything)
{
	// Queries and changes get a quiet failure or an empty result, whereas opening a reader or
	// writer ends the process, since a caller could not go on without one.
	FFileManager* FM = appFileManagerStandby();
	EXPECT_EQ(FM->FileSize(TEXT("x")), -1);
	EXPECT_EQ(FM->Copy(TEXT("a"), TEXT("b"), 1, 0, 0, 0, nullptr), DWORD(COPY_MiscFail));
	EXPECT_FALSE(FM->Delete(TEXT("x"), 0, 0));
	EXPECT_FALSE(FM->MakeDirectory(TEXT("x"), 1));
	EXPECT_EQ(FM->FindFiles(TEXT("*"), 1, 1).Num(), 0);
	EXPECT_EQ(FM->GetDefaultDirectory().Len(), 0);
	EXPECT_EQ(FM->GetGlobalTime(TEXT("x")), 0);
	EXPECT_EXIT(FM->CreateFileReader(TEXT("x"), 0, nullptr), ::testing::ExitedWithCode(1),
	            "Called FFileManagerError::CreateFileReader");
	EXPECT_EXIT(FM->CreateFileWriter(TEXT("x"), 0, nullptr), ::testing::ExitedWithCode(1),
	            "Called FFileManagerError::CreateFileWriter");
}

TEST_F(FFileManagerTest, LogFileThroughFileManager)
{
	// Log lines carry a name such as Init, so the name table must exist before the first one.
	if (!FName::GetInitialized())
		FName::StaticInit();
	appInstallFileManagerLogServices();
	// Narrow output lets the log be searched as plain bytes. The setting is global, so the old
	// value is put back further down.
	const UBOOL SavedUnicode = GUnicodeOS;
	GUnicodeOS = 0;
	{
		FOutputDeviceFile Log(TEXT("Test.log"));
		Log.Log(NAME_Init, TEXT("first"));
		// The log is still open at this point, so a line must reach the disk as soon as it is
		// logged.
		EXPECT_NE(Get(User + "Test.log").find("Init: first"), std::string::npos);
		Log.TearDown();
		// Logging after TearDown opens the file again and adds to it: the checks below find the
		// first line, the later one and the opening line at the very start.
		Log.Log(NAME_Init, TEXT("again"));
	}
	const std::string Text = Get(User + "Test.log");
	EXPECT_EQ(Text.find("Log: Log file open, "), 0u);
	EXPECT_NE(Text.find("Init: again"), std::string::npos);
	EXPECT_NE(Text.find("Init: first"), std::string::npos);
	EXPECT_EQ(Mode(User + "Test.log"), 0600);
	// ABSLOG= names are used as they are.
	const std::string Abs = Root + "/abs.log";
	const std::u16string Cmd = u"ABSLOG=" + W(Abs);
	// Set before the device is made, because a device without a name of its own takes it from the
	// command line.
	appStrcpy(GCmdLine, Cmd.c_str());
	{
		FOutputDeviceFile Log;
		Log.Log(NAME_Init, TEXT("absolute"));
	}
	// Cleared after the log has been written and closed, so that later tests do not log to this
	// file.
	GCmdLine[0] = 0;
	GUnicodeOS = SavedUnicode;
	EXPECT_NE(Get(Abs).find("Init: absolute"), std::string::npos);
	EXPECT_EQ(Mode(Abs), 0600);
}
} // namespace
