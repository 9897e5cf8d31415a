// The cache-record files on real files in a temporary home: line ends and
// encodings, duplicate entry keys, adding, replacing and removing lines,
// saving (sorted, only when changed, refused when read-only or missing),
// and where the files land.
#include "CacheTestSupport.h"

#include "ChildTests.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ZrCacheTest;

namespace
{
// Checks FCacheFileManager on real files: a test writes bytes, lets a manager read them with Init,
// edits lines through AddCacheEntry or RemoveCacheEntry, and compares what is on disk afterwards.
// Changed files are written by Close or, where a test ends an inner block instead, by the
// manager's destructor, so those blocks are part of the test. The inherited helpers are made
// public because CheckRefusedSaves is a free function that both the normal fixture and the child
// fixture call. The child fixture repeats that one check in a process without super-user rights.
class CacheFilesTest : public FCacheFilesTest
{
public:
	using FCacheFilesTest::Logged;
	using FIniTempHomeTest::ReadBytes;
	using FIniTempHomeTest::UserExists;
	using FIniTempHomeTest::UserPath;
	using FIniTempHomeTest::WriteBytes;

	// The list starts with a stale line that no expected result contains, so each comparison also
	// shows that GetCacheLines empties the list before filling it.
	std::vector<std::string> Collect(FCacheFileManager& M, const TCHAR* Kind, UBOOL bAllowDuplicates)
	{
		TArray<FString> Out;
		Out.AddItem(TEXT("stale"));
		M.GetCacheLines(Out, Kind, bAllowDuplicates);
		return Lines(Out);
	}
};

typedef std::vector<std::string> FLines;

// The text as two-byte characters after a byte-order mark.
std::string Wide(const std::string& Text, bool bBigEndian)
{
	std::string Out = bBigEndian ? std::string("\xfe\xff") : std::string("\xff\xfe");
	// Each byte becomes one two-byte unit with a zero half: 'M' (0x4D) is written as 00 4D
	// big-endian and as 4D 00 little-endian.
	for (char C : Text)
		Out += bBigEndian ? std::string(1, '\0') + C : std::string(1, C) + '\0';
	return Out;
}

TEST_F(CacheFilesTest, LineEndsAndEncodings)
{
	const struct
	{
		const char* File;
		std::string Bytes;
	} Files[] = {
	    {"a.qcl", "Map=(MapName=A,x)\nGame=(ClassName=B,y)"},
	    {"b.qcl", "Map=(MapName=A,x)\r\nGame=(ClassName=B,y)"},
	    {"c.qcl", "Map=(MapName=A,x)\rGame=(ClassName=B,y)"},
	    {"d.qcl", Wide("Map=(MapName=A,x)\nGame=(ClassName=B,y)", false)},
	    {"e.qcl", Wide("Map=(MapName=A,x)\r\nGame=(ClassName=B,y)", true)},
	};
	for (const auto& F : Files)
	{
		SCOPED_TRACE(F.File);
		// Init reads every matching file in the folder, so the file of the previous round must go
		// or its lines would be counted too. The quotes cover only the folder, which leaves *.qcl
		// for the shell to expand.
		system(("rm -f '" + User + "'*.qcl").c_str());
		WriteBytes(F.File, F.Bytes);
		FCacheFileManager M(CFF_Append);
		M.Init();
		ASSERT_EQ(M.Initialized(), 1);
		// A null kind returns the lines of all kinds in file order; a named kind is matched
		// without regard to case, as "map" shows below.
		EXPECT_EQ(Collect(M, nullptr, 1), (FLines{"Map=(MapName=A,x)", "Game=(ClassName=B,y)"}));
		EXPECT_EQ(Collect(M, TEXT("map"), 1), (FLines{"Map=(MapName=A,x)"}));
	}
}

TEST_F(CacheFilesTest, EmptyLinesHaveNoKind)
{
	// Three line ends give four lines: the blank one in the middle and an empty one after the last
	// line end. Both appear only when no kind is asked for.
	WriteBytes("a.qcl", "Map=(MapName=A,x)\n\nGame=(ClassName=B,y)\n");
	FCacheFileManager M(CFF_Append);
	M.Init();
	EXPECT_EQ(Collect(M, nullptr, 1), (FLines{"Map=(MapName=A,x)", "", "Game=(ClassName=B,y)", ""}));
	EXPECT_EQ(Collect(M, TEXT("Game"), 1), (FLines{"Game=(ClassName=B,y)"}));
}

TEST_F(CacheFilesTest, TheFirstLineOfAnEntryKeyWins)
{
	// The key is the first name and value up to the comma, compared without case, so A and B share
	// one key. W.Gun2 is a key of its own, because the whole value counts and not just its
	// beginning.
	WriteBytes("a.qcl", "Weapon=(ClassName=W.Gun,A)\nWeapon=(CLASSNAME=w.gun,B)\nWeapon=(ClassName=W.Gun2,C)");
	WriteBytes("b.qcl", "Weapon=(classname=W.GUN,D)\nWeapon=(ClassName=W.Other,E)");
	FCacheFileManager M(CFF_Append);
	M.Init();
	EXPECT_EQ(Collect(M, TEXT("Weapon"), 0),
	          (FLines{"Weapon=(ClassName=W.Gun,A)", "Weapon=(ClassName=W.Gun2,C)", "Weapon=(ClassName=W.Other,E)"}));
	// With duplicates allowed, the three lines of a.qcl and the two of b.qcl all come back.
	EXPECT_EQ(Collect(M, TEXT("Weapon"), 1).size(), 5u);
	// A file asked on its own also skips keys the list already holds.
	TArray<FString> Out;
	Out.AddItem(TEXT("Weapon=(ClassName=W.Other,Z)"));
	// Unlike the manager's GetCacheLines, a single file's GetLines appends to the list it is
	// given. W.GUN is added here because neither the list nor this file has that key earlier.
	M.CacheFiles(1).GetLines(Out, nullptr, 0);
	EXPECT_EQ(Lines(Out), (FLines{"Weapon=(ClassName=W.Other,Z)", "Weapon=(classname=W.GUN,D)"}));
}

TEST_F(CacheFilesTest, AddingReplacesInPlaceAndCreatesFiles)
{
	WriteBytes("CacheRecords.qcl", "Map=(MapName=A,old)\nMap=(MapName=B,b)");
	{
		FCacheFileManager M(CFF_Append);
		M.Init();
		// The result tells whether a line was added: false here, since the key MapName=A exists
		// and its line is replaced at the same index. The file is found although its name is in
		// another case.
		EXPECT_FALSE(M.AddCacheEntry(TEXT("cacherecords.QCL"), TEXT("Map"), TEXT("MapName=A,new")));
		EXPECT_EQ(M.CacheFiles.Num(), 1);
		EXPECT_EQ(M.CacheFiles(0).Num(), 2);
		EXPECT_EQ(S(M.CacheFiles(0)(0)), "Map=(MapName=A,new)");
		// A2 is not the key A, so this line is added and the result is true.
		EXPECT_TRUE(M.AddCacheEntry(TEXT("CacheRecords.qcl"), TEXT("Map"), TEXT("MapName=A2,x")));
		EXPECT_EQ(M.CacheFiles(0).Num(), 3);
		// With a null kind the entry is taken as the complete line, with kind and braces already
		// in place.
		EXPECT_TRUE(M.AddCacheEntry(TEXT("New.qcl"), nullptr, TEXT("Game=(ClassName=G,x)")));
		EXPECT_EQ(M.CacheFiles.Num(), 2);
		// Only bare file names.
		for (const TCHAR* Bad : {TEXT("../x.qcl"), TEXT("a/b.qcl"), TEXT("/tmp/x.qcl"), TEXT("a..qcl"), TEXT("")})
			EXPECT_FALSE(M.AddCacheEntry(Bad, TEXT("Map"), TEXT("MapName=Z,z")));
		// A refused name must not leave a file object behind either, so the count stays at two.
		EXPECT_EQ(M.CacheFiles.Num(), 2);
	}
	// Saved in ascending order, LF between lines, nothing after the last.
	EXPECT_EQ(ReadBytes("CacheRecords.qcl"), "Map=(MapName=A,new)\nMap=(MapName=A2,x)\nMap=(MapName=B,b)");
	EXPECT_EQ(ReadBytes("New.qcl"), "Game=(ClassName=G,x)");
	// Saved files are readable and writable by their owner only, whether the save created the file
	// or rewrote an existing one.
	EXPECT_EQ(UserMode("New.qcl"), 0600);
	EXPECT_EQ(UserMode("CacheRecords.qcl"), 0600);
}

TEST_F(CacheFilesTest, RemovingTheLastLineDeletesTheFile)
{
	WriteBytes("a.qcl", "Map=(MapName=A,x)");
	WriteBytes("b.qcl", "Map=(MapName=B,x)\nMap=(MapName=C,x)");
	FCacheFileManager M(CFF_Append);
	M.Init();
	EXPECT_FALSE(M.RemoveCacheEntry(TEXT("Map=(MapName=Nowhere,x)")));
	// The whole line is compared without case. It was the only line of a.qcl, so the file is
	// deleted at once, without waiting for Close, and its object leaves CacheFiles; b.qcl moves to
	// index 0.
	EXPECT_TRUE(M.RemoveCacheEntry(TEXT("map=(mapname=a,X)")));
	EXPECT_FALSE(UserExists("a.qcl"));
	ASSERT_EQ(M.CacheFiles.Num(), 1);
	EXPECT_EQ(S(M.CacheFiles(0).FileName), "b.qcl");
	// One line remains in b.qcl, so the removal only marks the file as changed and Close writes
	// it.
	EXPECT_TRUE(M.RemoveCacheEntry(TEXT("Map=(MapName=B,x)")));
	EXPECT_TRUE(M.CacheFiles(0).bChanged);
	M.Close();
	EXPECT_EQ(ReadBytes("b.qcl"), "Map=(MapName=C,x)");
}

TEST_F(CacheFilesTest, SavingOnlyWhatChanged)
{
	// An installed file is read but never written; its change goes to the
	// per-user folder.
	WriteInstalled("Inst.qcl", "Map=(MapName=Z,z)\nMap=(MapName=A,a)");
	// The lines are in descending order on purpose: a save would sort them, so unchanged bytes
	// after Close prove that the file was not written.
	WriteBytes("Same.qcl", "Map=(MapName=Z,z)\nMap=(MapName=A,a)");
	const std::string InstalledBefore = Get(Install + "/Inst.qcl");
	{
		FCacheFileManager M(CFF_Append);
		M.Init();
		ASSERT_EQ(M.CacheFiles.Num(), 2);
		M.Close();
	}
	EXPECT_FALSE(UserExists("Inst.qcl"));
	EXPECT_EQ(ReadBytes("Same.qcl"), "Map=(MapName=Z,z)\nMap=(MapName=A,a)");
	{
		FCacheFileManager M(CFF_Append);
		M.Init();
		M.AddCacheEntry(TEXT("Inst.qcl"), TEXT("Map"), TEXT("MapName=M,m"));
	}
	// The per-user copy holds the installed lines as well as the new one, sorted, so nothing of
	// the installed file is lost.
	EXPECT_EQ(ReadBytes("Inst.qcl"), "Map=(MapName=A,a)\nMap=(MapName=M,m)\nMap=(MapName=Z,z)");
	EXPECT_EQ(Get(Install + "/Inst.qcl"), InstalledBefore);
	// The installed folder still holds one entry, so saving left no extra file there.
	EXPECT_EQ(CountEntries(Install), 1);
}

TEST_F(CacheFilesTest, WithoutAppendSavingReplacesTheFile)
{
	WriteBytes("a.qcl", "Map=(MapName=Old,x)");
	{
		// Without CFF_Append the existing file gets an object but its lines are not loaded. The
		// save therefore writes only what was added since, and the old line is gone.
		FCacheFileManager M(0);
		M.Init();
		ASSERT_EQ(M.CacheFiles.Num(), 1);
		EXPECT_EQ(M.CacheFiles(0).Num(), 0);
		M.AddCacheEntry(TEXT("a.qcl"), TEXT("Map"), TEXT("MapName=New,x"));
	}
	EXPECT_EQ(ReadBytes("a.qcl"), "Map=(MapName=New,x)");
}

void CheckRefusedSaves(CacheFilesTest& T)
{
	T.WriteBytes("ro.qcl", "Map=(MapName=A,x)");
	chmod(T.UserPath("ro.qcl").c_str(), 0400);
	// Makes sure the mode really blocks writing for this user; otherwise the refusal below would
	// not be tested.
	ASSERT_NE(access(T.UserPath("ro.qcl").c_str(), W_OK), 0);
	FCacheFileManager M(CFF_Append | CFF_NoCreate);
	M.Init();
	M.AddCacheEntry(TEXT("ro.qcl"), TEXT("Map"), TEXT("MapName=B,x"));
	M.AddCacheEntry(TEXT("missing.qcl"), TEXT("Map"), TEXT("MapName=C,x"));
	M.Close();
	EXPECT_TRUE(T.Logged("RecordCache: Error saving ro.qcl: Read-Only"));
	EXPECT_TRUE(T.Logged("RecordCache: Error saving missing.qcl: File not found"));
	// A refused save keeps the changed mark, so the lines stay pending and a later Close can still
	// write them.
	EXPECT_TRUE(M.FindCacheFile(TEXT("ro.qcl"))->bChanged);
	EXPECT_TRUE(M.FindCacheFile(TEXT("missing.qcl"))->bChanged);
	EXPECT_EQ(T.ReadBytes("ro.qcl"), "Map=(MapName=A,x)");
	EXPECT_FALSE(T.UserExists("missing.qcl"));
	// With the overwrite flag the read-only file is written.
	M.Flags = CFF_Append | CFF_OverwriteReadOnly;
	// The file has its own Flags, and its own Close is called next, so setting the manager's flags
	// alone is not enough.
	M.FindCacheFile(TEXT("ro.qcl"))->Flags = M.Flags;
	M.FindCacheFile(TEXT("ro.qcl"))->Close();
	EXPECT_FALSE(M.FindCacheFile(TEXT("ro.qcl"))->bChanged);
	EXPECT_EQ(T.ReadBytes("ro.qcl"), "Map=(MapName=A,x)\nMap=(MapName=B,x)");
	// The manager's destructor would try to save a file that is still marked, so the mark is
	// cleared before M goes out of scope.
	M.FindCacheFile(TEXT("missing.qcl"))->bChanged = 0;
}

// File modes do not bind for the super-user: the check then runs in a
// child that gives up its privileges first.
TEST_F(CacheFilesTest, RefusedSavesKeepTheChange)
{
	if (geteuid() != 0)
	{
		CheckRefusedSaves(*this);
		return;
	}
	// The name must match the child fixture and its test exactly, and the variable is the one its
	// SetUp looks for; without it the child skips.
	EXPECT_EQ(ZrRunChildTest("CacheFilesChild.RefusedSavesKeepTheChange", {{"ZR_CACHE_CHILD", "1"}}), ZrChildPassed);
}

// Gives up super-user rights before the normal SetUp runs, so that the temporary files belong to
// the unprivileged user and file modes apply to it. In an ordinary run, without the variable, the
// test is skipped.
class CacheFilesChild : public CacheFilesTest
{
protected:
	void SetUp() override
	{
		if (!getenv("ZR_CACHE_CHILD"))
			GTEST_SKIP() << "started by CacheFilesTest.RefusedSavesKeepTheChange";
		ASSERT_EQ(chdir("/"), 0);
		const gid_t Nobody = 65534;
		// The groups have to be dropped before the user: after setuid the process no longer has
		// the right to change them.
		ASSERT_EQ(setgroups(0, nullptr), 0);
		ASSERT_EQ(setgid(Nobody), 0);
		ASSERT_EQ(setuid(Nobody), 0);
		ASSERT_NE(geteuid(), 0u);
		CacheFilesTest::SetUp();
	}
};

TEST_F(CacheFilesChild, RefusedSavesKeepTheChange)
{
	CheckRefusedSaves(*this);
	// Called by hand so that the temporary files are cleaned up before ZrEndChild.
	TearDown();
	ZrEndChild();
}

TEST_F(CacheFilesTest, SortOrderFollowsTheParseSwitch)
{
	{
		// Adding needs no Init: the file object is made when the first entry names it.
		FCacheFileManager M(CFF_Append);
		for (const TCHAR* E : {TEXT("MapName=B,x"), TEXT("MapName=a,x"), TEXT("MapName=C,x")})
			M.AddCacheEntry(TEXT("s.qcl"), TEXT("Map"), E);
	}
	// Case-sensitive by character code.
	EXPECT_EQ(ReadBytes("s.qcl"), "Map=(MapName=B,x)\nMap=(MapName=C,x)\nMap=(MapName=a,x)");
	// The switch is static and so applies to every manager. The order is the exact reverse by
	// character code: 'a' (97) comes before 'D' (68), 'C' and 'B'.
	FCacheFileManager::bReverseSort = 1;
	{
		FCacheFileManager M(CFF_Append);
		M.Init();
		M.AddCacheEntry(TEXT("s.qcl"), TEXT("Map"), TEXT("MapName=D,x"));
	}
	EXPECT_EQ(ReadBytes("s.qcl"), "Map=(MapName=a,x)\nMap=(MapName=D,x)\nMap=(MapName=C,x)\nMap=(MapName=B,x)");
}

TEST_F(CacheFilesTest, WideCharactersAreSavedBigEndian)
{
	{
		FCacheFileManager M(CFF_Append);
		// 0x263A does not fit in one byte, which makes the save use two-byte characters. The entry
		// is spelled out as an array to give that code directly.
		const TCHAR Entry[] = {'M', 'a', 'p', 'N', 'a', 'm', 'e', '=', 0x263A, ',', 'x', 0};
		M.AddCacheEntry(TEXT("w.qcl"), TEXT("Map"), Entry);
	}
	const std::string Bytes = ReadBytes("w.qcl");
	ASSERT_GE(Bytes.size(), 4u);
	// The length is given because the expected bytes, FE FF 00 4D, contain a zero that would end a
	// plain string.
	EXPECT_EQ(Bytes.substr(0, 4), std::string("\xfe\xff\0M", 4));
	FCacheFileManager M(CFF_Append);
	M.Init();
	ASSERT_EQ(M.CacheFiles.Num(), 1);
	ASSERT_EQ(M.CacheFiles(0).Num(), 1);
	// "Map=(" fills indexes 0 to 4 and "MapName=" 5 to 12, so the wide character is at 13.
	EXPECT_EQ(M.CacheFiles(0)(0)[13], 0x263A);
}

TEST_F(CacheFilesTest, FileNamesAndTheDirectory)
{
	// The name is cut at its first dot, so "a.b.krv" becomes "a", and the extension of the
	// configured pattern is added. With "*.rec" configured, "a.b" becomes "a.rec".
	const struct
	{
		const char* Name;
		const char* Expected;
	} Names[] = {{"a.b.krv", "a.qcl"}, {"TG-Room", "TG-Room.qcl"}, {"TG-Room.krv", "TG-Room.qcl"}};
	for (const auto& N : Names)
	{
		FString Out;
		CreateCacheFileName(FString(appFromAnsi(N.Name)), Out);
		EXPECT_EQ(S(Out), N.Expected);
	}
	SetCacheRecordPath("../Cache/*.rec");
	FString Out;
	CreateCacheFileName(TEXT("a.b"), Out);
	EXPECT_EQ(S(Out), "a.rec");

	const struct
	{
		const char* Setting;
		bool bOk;
		const char* Directory;
		const char* Pattern;
	} Dirs[] = {
	    {"", true, "../System/", "*.qcl"},
	    {"../System/*.qcl", true, "../System/", "*.qcl"},
	    {"../Cache/*.rec", true, "../Cache/", "*.rec"},
	    {"*.qcl", true, "", "*.qcl"},
	    {"../System/", false, nullptr, nullptr},
	    {"/etc/*.qcl", false, nullptr, nullptr},
	    {"../../../*.qcl", false, nullptr, nullptr},
	    {"../../*.qcl", false, nullptr, nullptr},
	    {"../System/*.qcl/../../x", false, nullptr, nullptr},
	};
	// One manager serves all rows, since GetCacheDirectory reads the setting anew on each call.
	FCacheFileManager M(CFF_Append);
	for (const auto& D : Dirs)
	{
		SetCacheRecordPath(D.Setting);
		FString Dir(TEXT("unset")), Pattern(TEXT("unset"));
		EXPECT_EQ(M.GetCacheDirectory(Dir, &Pattern) != 0, D.bOk) << D.Setting;
		// Refused rows have null in Directory and Pattern, so only accepted rows may compare them.
		// A refusal must leave the caller's string as it was.
		if (D.bOk)
		{
			EXPECT_EQ(S(Dir), D.Directory) << D.Setting;
			EXPECT_EQ(S(Pattern), D.Pattern) << D.Setting;
		}
		else
			EXPECT_EQ(S(Dir), "unset") << D.Setting;
	}
	// An absolute folder inside the per-user tree is allowed.
	SetCacheRecordPath((User + "*.qcl").c_str());
	FString Dir;
	EXPECT_TRUE(M.GetCacheDirectory(Dir));
	EXPECT_EQ(S(Dir), User);
}

TEST_F(CacheFilesTest, WithoutADirectoryNothingIsReadOrWritten)
{
	// Files outside both roots, where a hostile setting points.
	Put(Root + "/outside.qcl", "Map=(MapName=Outside,x)");
	for (const char* Setting : {"../System/", "../../*.qcl", "/etc/*.qcl"})
	{
		SCOPED_TRACE(Setting);
		SetCacheRecordPath(Setting);
		// CFF_NoCreate makes the later save end in the logged "File not found".
		FCacheFileManager M(CFF_Append | CFF_NoCreate);
		EXPECT_EQ(M.LoadCacheFiles(), 0);
		EXPECT_EQ(Collect(M, nullptr, 1), FLines{});
		M.AddCacheEntry(TEXT("CacheRecords.qcl"), TEXT("Map"), TEXT("MapName=A,x"));
		// The entry exists in memory, but without a directory the file has no full name and so no
		// place to be written.
		EXPECT_EQ(S(M.CacheFiles(0).GetFullFileName()), "");
		M.Close();
		EXPECT_TRUE(Logged("RecordCache: Error saving CacheRecords.qcl: File not found"));
		// Keeps the destructor from trying the refused save again at the end of each round.
		M.CacheFiles(0).bChanged = 0;
	}
	EXPECT_EQ(Get(Root + "/outside.qcl"), "Map=(MapName=Outside,x)");
	EXPECT_FALSE(UserExists("CacheRecords.qcl"));
}

TEST_F(CacheFilesTest, OversizedFilesGiveNoLines)
{
	// One byte above the limit, the smallest size that is refused. The file beside it must still
	// be read.
	WriteBytes("big.qcl", std::string(MAX_CACHE_FILE_BYTES + 1, 'x'));
	WriteBytes("small.qcl", "Map=(MapName=A,x)");
	FCacheFileManager M(CFF_Append);
	M.Init();
	EXPECT_EQ(Collect(M, nullptr, 1), (FLines{"Map=(MapName=A,x)"}));
	EXPECT_TRUE(Log->HasPrefix("Warning: Cache file ../System/big.qcl is larger"));
}
} // namespace
