/*
 * Builds module archives in memory, writes them into a temporary installation and opens them
 * through FFileManagerArc, which looks a name up in the archive and turns to the base manager for
 * names it does not find. An archive is file data followed by a directory and a trailer; the
 * damage cases spoil one part and expect refusal with one of three messages. Tests write the
 * archive before Init reads it and delete the readers they receive, in two cases after their
 * archive has been closed. Messages are collected in the fixture's Out.
 */
#include "ModArchiveBuilder.h"
#include "TempHome.h"
#include "TestSupport.h"
#include "ZrChecksum.h"
#include "ZrFileManagerArc.h"
#include "ZrName.h"
#include "ZrOutputDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace ZrTest;

namespace
{
// A linear congruential generator: the same size and seed give the same bytes on each run. It uses
// bits 16 to 23 because the low bits of such a generator repeat after short periods. The DWORD
// arithmetic wraps, as intended.
std::string Pattern(size_t Size, DWORD Seed)
{
	std::string S(Size, 0);
	for (size_t i = 0; i < Size; i++)
	{
		Seed = Seed * 1103515245u + 12345u;
		S[i] = char(Seed >> 16);
	}
	return S;
}

using ZrTest::AnsiNames;

// Reads TotalSize bytes from the current position, so the reader must still be at its start. The
// caller keeps ownership and deletes it.
std::string ReadAll(FArchive* Ar)
{
	std::string S(size_t(Ar->TotalSize()), 0);
	Ar->Serialize(S.data(), INT(S.size()));
	return S;
}

const std::string FooIni = "[Section]\r\nKey=Value\r\n";
const std::string BarMap = Pattern(5000, 7); // crosses the file reader's 1 KB buffer
const std::string DeepTxt = "deep";

// The order matters, since one test expects Maps/Bar.krv as item 1. The set covers a name outside
// System, a name stored with backslashes and an empty file.
std::vector<FFile> SampleFiles()
{
	return {{"System/Foo.ini", FooIni},
	        {"Maps/Bar.krv", BarMap},
	        {"System\\Sub\\Deep.txt", DeepTxt},
	        {"System/Empty.txt", ""}};
}

/*-----------------------------------------------------------------------------
    The fixture: a temporary installation, warnings let through, messages
    caught.
-----------------------------------------------------------------------------*/

class FModArchiveTest : public FTempHomeTest
{
protected:
	void SetUp() override
	{
		FTempHomeTest::SetUp();
		// The flag is a global of the whole test program, so its old value is saved here and put
		// back in TearDown before the base class cleans up.
		SavedSys = GSysCreated;
		GSysCreated = 1;
	}
	void TearDown() override
	{
		GSysCreated = SavedSys;
		FTempHomeTest::TearDown();
	}
	void PutArchive(const std::string& Bytes, const std::string& Name = "Test.qmod")
	{
		Put(Install + "/" + Name, Bytes);
	}
	std::string Messages() const { return appToAnsi(*Out); }

	FStringOutputDevice Out;
	UBOOL SavedSys = 0;
};

// The three texts separate how far opening got: nothing to read, no valid trailer at the end, or a
// valid trailer with a wrong checksum or directory.
const std::string IncompleteText =
    "The module Test.qmod is incomplete -- probably due to an incomplete or failed download";
const std::string CorruptText = "The module Test.qmod is corrupt -- probably due to an incomplete or corrupt download";
const std::string MissingText = "Can't find module Test.qmod";

/*-----------------------------------------------------------------------------
    Names and wildcards.
-----------------------------------------------------------------------------*/

TEST(ModArchiveNames, ToAndFromArchiveNames)
{
	// Names are relative to System. One leading "../", with either separator, is taken off;
	// anything else gets "System/" in front. A bare ".." has no separator after it and so counts
	// as an ordinary name. The remaining separators are kept as written.
	struct FCase
	{
		const char16_t* Name;
		const char16_t* Arc;
	} Cases[] = {
	    {u"Foo.ini", u"System/Foo.ini"},
	    {u"../Maps/Bar.krv", u"Maps/Bar.krv"},
	    {u"..\\Maps\\Bar.krv", u"Maps\\Bar.krv"},
	    {u"Sub/X.q", u"System/Sub/X.q"},
	    {u"..", u"System/.."},
	    {u"", u"System/"},
	};
	for (const FCase& C : Cases)
	{
		EXPECT_EQ(std::u16string(*FFileManagerArc::ToArcFilename(C.Name)), std::u16string(C.Arc));
	}
	// The way back drops a leading "System" in any case, but only with a separator behind it.
	// "Systemx/A" and plain "System" lack that and get "../" like names from other directories.
	struct FBack
	{
		const char16_t* Arc;
		const char16_t* Listed;
	} Back[] = {
	    {u"System/Foo.ini", u"Foo.ini"},       {u"SYSTEM\\Foo.ini", u"Foo.ini"}, {u"system/Sub/X.q", u"Sub/X.q"},
	    {u"Maps/Bar.krv", u"../Maps/Bar.krv"}, {u"Systemx/A", u"../Systemx/A"},  {u"System", u"../System"},
	};
	for (const FBack& C : Back)
	{
		EXPECT_EQ(std::u16string(*FFileManagerArc::FromArcFilename(C.Arc)), std::u16string(C.Listed));
	}
}

TEST(ModArchiveNames, WildcardMatch)
{
	// The pattern has to cover the whole name, so a missing last letter on either side is a
	// mismatch. In the last case a matcher that tried every way of dividing the letters among the
	// stars would run for a very long time before finding that there is no b.
	struct FCase
	{
		const char16_t* Pattern;
		const char16_t* Name;
		bool Match;
	} Cases[] = {
	    {u"System/Foo.ini", u"System/Foo.ini", true},
	    {u"system/foo.INI", u"System/Foo.ini", true},
	    {u"System\\Foo.ini", u"System/Foo.ini", true},
	    {u"System/Foo.ini", u"System\\Foo.ini", true},
	    {u"System/Foo.in", u"System/Foo.ini", false},
	    {u"System/Foo.ini", u"System/Foo.in", false},
	    {u"System/*.ini", u"System/Foo.ini", true},
	    {u"System/*.ini", u"System/Sub/Foo.ini", true}, // '*' crosses separators
	    {u"*", u"", true},
	    {u"", u"", true},
	    {u"", u"a", false},
	    {u"a*", u"a", true},
	    {u"*a", u"ba", true},
	    {u"*a", u"ab", false},
	    {u"*.q", u"System/A.q", true},
	    {u"a*b*c", u"aXbYbZc", true},
	    {u"a*b*c", u"aXbYbZ", false},
	    {u"?", u"a", false},           // no single-character wildcard
	    {u"\u00e9", u"\u00c9", false}, // only a to z fold
	    {u"*a*a*a*a*a*a*a*a*b", u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
	};
	for (const FCase& C : Cases)
	{
		EXPECT_EQ(bool(FFileManagerArc::WildcardMatch(C.Pattern, C.Name)), C.Match)
		    << appToAnsi(C.Pattern) << " vs " << appToAnsi(C.Name);
	}
}

/*-----------------------------------------------------------------------------
    Reading an archive.
-----------------------------------------------------------------------------*/

TEST_F(FModArchiveTest, ListsAndReadsItsFiles)
{
	PutArchive(BuildArchive(SampleFiles()));
	FFileManagerArc Arc(&FM, TEXT("Test.qmod"), 1, &Out);
	Arc.Init(0);
	ASSERT_TRUE(Arc.IsOpen()) << Messages();
	EXPECT_EQ(Messages(), "");
	ASSERT_EQ(Arc.GetItems().Num(), 4);
	EXPECT_EQ(std::string(appToAnsi(*Arc.GetItems()(1).Filename)), "Maps/Bar.krv");
	EXPECT_EQ(Arc.GetItems()(1).Flags, 0x5Au);

	// Lookup ignores case and treats both separators alike: "Sub/Deep.txt" finds the entry stored
	// as "System\\Sub\\Deep.txt".
	struct FCase
	{
		const char16_t* Name;
		const std::string* Data;
	} Cases[] = {
	    {u"Foo.ini", &FooIni},           {u"FOO.INI", &FooIni},       {u"../Maps/Bar.krv", &BarMap},
	    {u"..\\maps\\BAR.krv", &BarMap}, {u"Sub/Deep.txt", &DeepTxt}, {u"Sub\\deep.TXT", &DeepTxt},
	};
	for (const FCase& C : Cases)
	{
		EXPECT_EQ(Arc.FileSize(C.Name), INT(C.Data->size())) << appToAnsi(C.Name);
		FArchive* Reader = Arc.CreateFileReader(C.Name);
		ASSERT_NE(Reader, nullptr) << appToAnsi(C.Name);
		EXPECT_TRUE(Reader->IsLoading());
		EXPECT_TRUE(Reader->IsPersistent());
		EXPECT_EQ(ReadAll(Reader), *C.Data) << appToAnsi(C.Name);
		EXPECT_FALSE(Reader->IsError());
		EXPECT_TRUE(Reader->AtEnd());
		delete Reader;
	}
	FArchive* Empty = Arc.CreateFileReader(TEXT("Empty.txt"));
	// An entry of size zero still gets a reader, unlike a missing file, which gives null.
	ASSERT_NE(Empty, nullptr);
	EXPECT_EQ(Empty->TotalSize(), 0);
	delete Empty;

	EXPECT_EQ(AnsiNames(Arc.FindFiles(TEXT("*"), 1, 0)),
	          (std::vector<std::string>{"Test.qmod", "Foo.ini", "Sub\\Deep.txt", "Empty.txt"}));
	EXPECT_EQ(AnsiNames(Arc.FindFiles(TEXT("../Maps/*.krv"), 1, 0)), (std::vector<std::string>{"../Maps/Bar.krv"}));
}

TEST_F(FModArchiveTest, NamesNotInTheArchiveGoToTheBase)
{
	PutArchive(BuildArchive(SampleFiles()));
	Put(Install + "/Disk.txt", "on disk");
	FFileManagerArc Arc(&FM, TEXT("Test.qmod"), 0, &Out);
	Arc.Init(0);
	ASSERT_TRUE(Arc.IsOpen());
	EXPECT_EQ(Arc.FileSize(TEXT("Disk.txt")), 7);
	FArchive* Reader = Arc.CreateFileReader(TEXT("Disk.txt"));
	ASSERT_NE(Reader, nullptr);
	EXPECT_EQ(ReadAll(Reader), "on disk");
	delete Reader;
	EXPECT_EQ(Arc.CreateFileReader(TEXT("Nowhere.txt")), nullptr);
	EXPECT_EQ(Arc.FileSize(TEXT("Nowhere.txt")), -1);
	// A name that climbs out of the archive's tree matches nothing in it.
	EXPECT_EQ(Arc.CreateFileReader(TEXT("../../System/Foo.ini")), nullptr);
}

TEST_F(FModArchiveTest, AlternatingReadersGetTheirOwnBytes)
{
	PutArchive(BuildArchive(SampleFiles()));
	FFileManagerArc Arc(&FM, TEXT("Test.qmod"), 0, &Out);
	Arc.Init(0);
	ASSERT_TRUE(Arc.IsOpen());
	// Both readers draw on the same open archive, so each has to restore its own position when the
	// other has read in between.
	FArchive* A = Arc.CreateFileReader(TEXT("Foo.ini"));
	FArchive* B = Arc.CreateFileReader(TEXT("../Maps/Bar.krv"));
	ASSERT_TRUE(A && B);
	std::string GotA, GotB;
	// Foo.ini has 22 bytes, so B reads 66 bytes in steps of three while A goes through its whole
	// file.
	for (size_t i = 0; i < FooIni.size(); i++)
	{
		char C;
		A->Serialize(&C, 1);
		GotA += C;
		char Run[3];
		B->Serialize(Run, 3);
		GotB.append(Run, 3);
	}
	EXPECT_EQ(GotA, FooIni);
	EXPECT_EQ(GotB, BarMap.substr(0, GotB.size()));
	// A seek of the reader that is not current takes effect at its next read.
	B->Seek(4000);
	A->Seek(1);
	char C = 0;
	B->Serialize(&C, 1);
	EXPECT_EQ(C, BarMap[4000]);
	A->Serialize(&C, 1);
	EXPECT_EQ(C, FooIni[1]);
	// Tell is kept per reader: 4000 plus the one byte read, whatever A did meanwhile.
	EXPECT_EQ(B->Tell(), 4001);
	EXPECT_FALSE(A->IsError() || B->IsError());
	// A made the last read and is therefore the current reader. Its deletion must clear that role,
	// or the next read by B would deal with a deleted object.
	delete A;
	// The deleted reader's place is taken at once.
	B->Serialize(&C, 1);
	EXPECT_EQ(C, BarMap[4001]);
	delete B;
}

TEST_F(FModArchiveTest, ReadsAndSeeksOutsideAFileAreErrors)
{
	PutArchive(BuildArchive(SampleFiles()));
	FFileManagerArc Arc(&FM, TEXT("Test.qmod"), 0, &Out);
	Arc.Init(0);
	ASSERT_TRUE(Arc.IsOpen());
	{
		FArchive* R = Arc.CreateFileReader(TEXT("Sub/Deep.txt"));
		ASSERT_NE(R, nullptr);
		R->Seek(2);
		char Buf[8];
		appMemset(Buf, 'x', sizeof(Buf));
		// Four bytes asked where two remain: nothing of the next file leaks.
		R->Serialize(Buf, 4);
		EXPECT_TRUE(R->IsError());
		// The request fails as a whole: the two bytes that were available are not delivered
		// either, and all four are cleared. The 'x' fill beforehand makes the clearing visible.
		EXPECT_EQ(std::string(Buf, 4), std::string(4, '\0'));
		delete R;
	}
	// The file has 4 bytes, and position 4, its end, is still valid. Positions outside are errors
	// and are clamped to the nearer limit: 5 becomes 4 and -1 becomes 0.
	struct FSeek
	{
		INT Pos;
		bool Error;
		INT Tell;
	} Seeks[] = {{0, false, 0}, {4, false, 4}, {5, true, 4}, {-1, true, 0}, {0x7FFFFFFF, true, 4}};
	for (const FSeek& S : Seeks)
	{
		// A new reader for each position keeps the error of one case out of the next.
		FArchive* R = Arc.CreateFileReader(TEXT("Sub/Deep.txt"));
		ASSERT_NE(R, nullptr);
		R->Seek(S.Pos);
		EXPECT_EQ(bool(R->IsError()), S.Error) << S.Pos;
		EXPECT_EQ(R->Tell(), S.Tell) << S.Pos;
		delete R;
	}
	FArchive* R = Arc.CreateFileReader(TEXT("Foo.ini"));
	char C;
	R->Serialize(&C, -1);
	EXPECT_TRUE(R->IsError());
	delete R;
}

TEST_F(FModArchiveTest, ReaderOutlivingItsManagerReportsErrors)
{
	PutArchive(BuildArchive(SampleFiles()));
	FArchive* R = nullptr;
	{
		FFileManagerArc Arc(&FM, TEXT("Test.qmod"), 0, &Out);
		Arc.Init(0);
		ASSERT_TRUE(Arc.IsOpen());
		R = Arc.CreateFileReader(TEXT("Foo.ini"));
		ASSERT_NE(R, nullptr);
	}
	// The manager is gone here, but the reader still belongs to the test. A read must set the
	// error flag and clear the buffer, which starts non-zero so that the clearing shows.
	char Buf[4] = {1, 2, 3, 4};
	R->Serialize(Buf, 4);
	EXPECT_TRUE(R->IsError());
	EXPECT_EQ(std::string(Buf, 4), std::string(4, '\0'));
	delete R;
}

TEST_F(FModArchiveTest, FindFilesMergesDiskAndArchive)
{
	// a.Q repeats A.q in another case, and Both.q exists on disk as well. Each of them may appear
	// once in the merged list.
	PutArchive(BuildArchive({{"System/A.q", "a"}, {"System/Both.q", "archive"}, {"System/a.Q", "dup"}}));
	Put(Install + "/B.q", "b");
	Put(Install + "/Both.q", "disk");
	FFileManagerArc Arc(&FM, TEXT("Test.qmod"), 0, &Out);
	Arc.Init(0);
	ASSERT_TRUE(Arc.IsOpen());
	// The disk's names first, then the archive's, each once (ignoring case).
	EXPECT_EQ(AnsiNames(Arc.FindFiles(TEXT("*.q"), 1, 0)), (std::vector<std::string>{"B.q", "Both.q", "A.q"}));
}

TEST_F(FModArchiveTest, WritesGoToTheBaseManager)
{
	PutArchive(BuildArchive(SampleFiles()));
	FFileManagerArc Arc(&FM, TEXT("Test.qmod"), 0, &Out);
	Arc.Init(0);
	ASSERT_TRUE(Arc.IsOpen());
	FArchive* W = Arc.CreateFileWriter(TEXT("Foo.ini"));
	ASSERT_NE(W, nullptr);
	char Data[] = "new";
	W->Serialize(Data, 3);
	EXPECT_TRUE(W->Close());
	delete W;
	// The write went to the user directory through the base manager. The archive is searched
	// first, so the new file does not hide the entry of the same name.
	EXPECT_EQ(Get(User + "Foo.ini"), "new");
	// Reads still come from the archive, which is unchanged.
	FArchive* R = Arc.CreateFileReader(TEXT("Foo.ini"));
	EXPECT_EQ(ReadAll(R), FooIni);
	delete R;
	// Deleting also acts on the base manager: the file on disk goes and the archive is not
	// touched.
	EXPECT_TRUE(Arc.Delete(TEXT("Foo.ini")));
	EXPECT_FALSE(Exists(User + "Foo.ini"));
}

TEST_F(FModArchiveTest, ArchiveAppendedToAProgram)
{
	const std::string Program = Pattern(3000, 99);
	std::string Bytes = BuildArchive(SampleFiles(), Program);
	// A wrong CRC: checked for the plain archive, skipped for a ".exe".
	Bytes[Bytes.size() - 1] ^= 0x55;
	// The upper-case extension shows that the test for ".exe" ignores case. Both files have the
	// same bytes, so any difference in the outcome comes from the name.
	PutArchive(Bytes, "Setup.EXE");
	PutArchive(Bytes, "Setup.qmod");
	{
		FFileManagerArc Arc(&FM, TEXT("Setup.EXE"), 1, &Out);
		Arc.Init(0);
		ASSERT_TRUE(Arc.IsOpen()) << Messages();
		// The entry must read correctly although 3000 bytes of program stand before the archive.
		FArchive* R = Arc.CreateFileReader(TEXT("../Maps/Bar.krv"));
		EXPECT_EQ(ReadAll(R), BarMap);
		delete R;
	}
	{
		FFileManagerArc Arc(&FM, TEXT("Setup.qmod"), 1, &Out);
		Arc.Init(0);
		EXPECT_FALSE(Arc.IsOpen());
		EXPECT_EQ(std::string(appToAnsi(*Arc.GetErrorText())),
		          "The module Setup.qmod is corrupt -- probably due to an incomplete or corrupt download");
	}
	{
		FFileManagerArc Arc(&FM, TEXT("Setup.qmod"), 0, &Out);
		// With the CRC check turned off by the third constructor argument, the same bytes open.
		Arc.Init(0);
		EXPECT_TRUE(Arc.IsOpen());
	}
}

/*-----------------------------------------------------------------------------
    Damaged archives: each is an error for that archive alone.
-----------------------------------------------------------------------------*/

// Body of files Foo (8 bytes at 0) and Bar (8 bytes at 8), directory at 16.
std::string TwoFileData()
{
	return "FOOFOOFOBARBARBA";
}

// 16 is the length of TwoFileData, where the directory begins. If that text changes in length,
// this offset and the entries in the cases below must change too.
std::string WithDirectory(const std::string& Dir)
{
	return Seal(TwoFileData() + Dir, 16);
}

TEST_F(FModArchiveTest, DamagedArchivesAreRefused)
{
	const std::string Good = BuildArchive(SampleFiles());
	// Make builds the bytes when the case runs. The lambdas that capture Good do so by reference,
	// which works because Good is declared before Cases and outlives it.
	struct FCase
	{
		const char* What;
		std::function<std::string()> Make;
		const std::string* Message;
		UBOOL CheckCRC;
	} Cases[] = {
	    {"empty file", [] { return std::string(); }, &MissingText, 0},
	    {"shorter than the trailer", [] { return std::string(10, 'x'); }, &IncompleteText, 0},
	    {"cut at the end", [&] { return Good.substr(0, Good.size() - 5); }, &IncompleteText, 0},
	    {"first half only", [&] { return Good.substr(0, Good.size() / 2); }, &IncompleteText, 0},
	    {"trailer size one too large",
	     [&]
	     {
		     // The total size is stored 12 bytes before the end. One more than the real size
		     // claims a byte that the file does not have.
		     std::string S = Good;
		     S.replace(S.size() - 12, 4, Le32(DWORD(Good.size() + 1)));
		     return S;
	     },
	     &IncompleteText, 0},
	    {"bad tag",
	     [&]
	     {
		     // The tag starts 20 bytes before the end; one flipped bit must be enough to reject
		     // it.
		     std::string S = Good;
		     S[S.size() - 20] ^= 1;
		     return S;
	     },
	     &IncompleteText, 0},
	    {"version 2",
	     [&]
	     {
		     std::string S = Good;
		     S.replace(S.size() - 8, 4, Le32(2));
		     return S;
	     },
	     &IncompleteText, 0},
	    {"bad crc",
	     [&]
	     {
		     // Alters a byte of file data and leaves directory and trailer intact, so nothing but
		     // the checksum can notice. That is why this case turns the check on.
		     std::string S = Good;
		     S[3] ^= 0x10;
		     return S;
	     },
	     &CorruptText, 1},
	    {"directory offset past the end",
	     [] {
		     // As a signed 32-bit number this offset is -16, so a signed comparison with the end
		     // would let it pass.
		     return Seal(TwoFileData() + Directory({{"System/Foo", 0, 8}}), 0xFFFFFFF0u);
	     },
	     &CorruptText, 0},
	    {"directory offset at the trailer",
	     []
	     {
		     const std::string Body = TwoFileData() + Directory({{"System/Foo", 0, 8}});
		     return Seal(Body, DWORD(Body.size()));
	     },
	     &CorruptText, 0},
	    {"entry past the directory",
	     [] {
		     // 12 + 8 = 20 runs past the 16 bytes of data and into the directory.
		     return WithDirectory(Directory({{"System/Foo", 12, 8}}));
	     },
	     &CorruptText, 0},
	    {"entry far past the end",
	     [] {
		     return WithDirectory(Directory({{"System/Foo", 0x7FFFFFF0, 8}}));
	     },
	     &CorruptText, 0},
	    {"entry wrapping 32 bits",
	     [] {
		     // 0xFFFFFFF8 + 0x10 wraps to 8 in 32 bits, which would look like an end inside the
		     // data. The bounds test has to avoid that sum.
		     return WithDirectory(Directory({{"System/Foo", 0xFFFFFFF8u, 0x10}}));
	     },
	     &CorruptText, 0},
	    {"huge size",
	     [] {
		     // Read as a signed number this size is -1, which a plain upper limit would accept.
		     return WithDirectory(Directory({{"System/Foo", 0, 0xFFFFFFFFu}}));
	     },
	     &CorruptText, 0},
	    {"overlapping entries",
	     [] {
		     // The first entry covers bytes 0 to 8 and the second begins at 8, so they share one
		     // byte.
		     return WithDirectory(Directory({{"System/Foo", 0, 9}, {"System/Bar", 8, 8}}));
	     },
	     &CorruptText, 0},
	    {"overlapping out of order",
	     [] {
		     // Bytes 8 to 15 and 4 to 8 share byte 8, but the later range is listed first. A check
		     // that relied on the stored order could miss it.
		     return WithDirectory(Directory({{"System/Bar", 8, 8}, {"System/Foo", 4, 5}}));
	     },
	     &CorruptText, 0},
	    {"one entry inside another",
	     [] {
		     return WithDirectory(Directory({{"System/All", 0, 16}, {"System/Bar", 8, 2}}));
	     },
	     &CorruptText, 0},
	    {"huge count", [] { return WithDirectory(CompactIndex(0x7FFFFFFF)); }, &CorruptText, 0},
	    {"negative count", [] { return WithDirectory(CompactIndex(-4)); }, &CorruptText, 0},
	    {"count beyond the entries",
	     []
	     {
		     std::string Dir = Directory({{"System/Foo", 0, 8}, {"System/Bar", 8, 8}});
		     // The directory starts with the count, and both 2 and 3 take one byte in the compact
		     // form, so the entries behind it do not move. The third entry would have to be read
		     // from beyond the directory.
		     Dir[0] = char(CompactIndex(3)[0]);
		     return WithDirectory(Dir);
	     },
	     &CorruptText, 0},
	    {"entry cut short",
	     []
	     {
		     const std::string Dir = Directory({{"System/Foo", 0, 8}});
		     return WithDirectory(Dir.substr(0, Dir.size() - 2));
	     },
	     &CorruptText, 0},
	    {"huge name length", [] { return WithDirectory(CompactIndex(1) + CompactIndex(0x3FFFFFFF) + "System/Foo"); },
	     &CorruptText, 0},
	    {"climbing name",
	     [] {
		     return WithDirectory(Directory({{"../../etc/passwd", 0, 8}}));
	     },
	     &CorruptText, 0},
	    {"climbing inside",
	     [] {
		     return WithDirectory(Directory({{"System/../../x", 0, 8}}));
	     },
	     &CorruptText, 0},
	    {"absolute name",
	     [] {
		     return WithDirectory(Directory({{"/etc/passwd", 0, 8}}));
	     },
	     &CorruptText, 0},
	    {"parent name",
	     [] {
		     return WithDirectory(Directory({{"../x", 0, 8}}));
	     },
	     &CorruptText, 0},
	    {"separator pair climbing",
	     [] {
		     // The doubled separator must not count as a directory level that would make up for
		     // one of the ".." parts.
		     return WithDirectory(Directory({{"System\\/../../x", 0, 8}}));
	     },
	     &CorruptText, 0},
	    {"control byte in a name",
	     [] {
		     // The literal is split because "\x01b" would be read as the single hexadecimal escape
		     // 0x1B.
		     return WithDirectory(Directory({{"System/a\x01" "b", 0, 8}}));
	     },
	     &CorruptText, 0},
	    {"second entry climbing",
	     [] {
		     // The first entry is valid, so every name has to be checked, and the item list must
		     // still be empty after the refusal.
		     return WithDirectory(Directory({{"System/Foo", 0, 4}, {"Maps/../../x", 4, 4}}));
	     },
	     &CorruptText, 0},
	    {"backslash absolute",
	     [] {
		     return WithDirectory(Directory({{"\\x", 0, 8}}));
	     },
	     &CorruptText, 0},
	    {"drive name",
	     [] {
		     return WithDirectory(Directory({{"C:/x", 0, 8}}));
	     },
	     &CorruptText, 0},
	    {"empty name",
	     [] {
		     return WithDirectory(Directory({{"", 0, 8}}));
	     },
	     &CorruptText, 0},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		// Out keeps its text from case to case; without clearing it, the message of an earlier
		// case could satisfy the search below.
		Out.Empty();
		PutArchive(C.Make());
		Put(Install + "/Disk.txt", "on disk");
		FFileManagerArc Arc(&FM, TEXT("Test.qmod"), C.CheckCRC, &Out);
		Arc.Init(0);
		EXPECT_FALSE(Arc.IsOpen());
		EXPECT_EQ(std::string(appToAnsi(*Arc.GetErrorText())), *C.Message);
		EXPECT_NE(Messages().find(*C.Message), std::string::npos) << Messages();
		EXPECT_EQ(Arc.GetItems().Num(), 0);
		// A refused archive leaves a plain pass-through manager.
		EXPECT_EQ(Arc.CreateFileReader(TEXT("Foo")), nullptr);
		EXPECT_EQ(Arc.FileSize(TEXT("Disk.txt")), 7);
	}
}

TEST_F(FModArchiveTest, SoundVariantsOfTheDamagedCasesOpen)
{
	// The neighbours of the refused cases: touching entries, zero-size
	// entries anywhere in the data, an empty directory.
	struct FCase
	{
		// Entries may touch, since 0 + 8 = 8 is where the next begins, and an entry of size zero
		// occupies nothing, so it may lie inside another or at offset 16. In the 2-byte name the
		// length -4 means four 16-bit characters including the terminator, which is 8 bytes. The
		// string is given that length explicitly because it contains zero bytes.
		const char* What;
		std::string Bytes;
		INT Items;
	} Cases[] = {
	    {"touching", WithDirectory(Directory({{"System/Bar", 8, 8}, {"System/Foo", 0, 8}})), 2},
	    {"zero size inside another", WithDirectory(Directory({{"System/Foo", 0, 16}, {"System/Nil", 4, 0}})), 2},
	    {"zero size at the directory", WithDirectory(Directory({{"System/Nil", 16, 0}})), 1},
	    {"no entries", WithDirectory(Directory({})), 0},
	    {"2-byte name",
	     WithDirectory(CompactIndex(1) + CompactIndex(-4) + std::string("S\0/\0x\0\0\0", 8) + Le32(0) + Le32(8) +
	                   Le32(0)),
	     1},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		PutArchive(C.Bytes);
		FFileManagerArc Arc(&FM, TEXT("Test.qmod"), 1, &Out);
		Arc.Init(0);
		EXPECT_TRUE(Arc.IsOpen()) << Messages();
		EXPECT_EQ(Arc.GetItems().Num(), C.Items);
	}
	PutArchive(WithDirectory(CompactIndex(1) + CompactIndex(-4) + std::string("S\0/\0x\0\0\0", 8) + Le32(8) + Le32(8) +
	                         Le32(0)));
	FFileManagerArc Arc(&FM, TEXT("Test.qmod"), 0, &Out);
	Arc.Init(0);
	ASSERT_TRUE(Arc.IsOpen());
	// "../S/x" becomes "S/x" in the archive, the decoded form of the 2-byte name. With offset 8
	// the entry reads the second half of the data.
	FArchive* R = Arc.CreateFileReader(TEXT("../S/x"));
	ASSERT_NE(R, nullptr);
	EXPECT_EQ(ReadAll(R), "BARBARBA");
	delete R;
}

TEST_F(FModArchiveTest, MissingArchiveThroughTheDefaultDevice)
{
	// No device given: the warning goes to the log, and the program goes on.
	FFileManagerArc Arc(&FM, TEXT("Nothing.qmod"), 1);
	// The warning takes a path without an output device here, and Init must return normally,
	// leaving the manager closed with its error text set.
	Arc.Init(0);
	EXPECT_FALSE(Arc.IsOpen());
	EXPECT_EQ(std::string(appToAnsi(*Arc.GetErrorText())), "Can't find module Nothing.qmod");
}

TEST_F(FModArchiveTest, InitAgainReadsTheNewArchive)
{
	PutArchive(BuildArchive({{"System/One.txt", "1"}}));
	FFileManagerArc Arc(&FM, TEXT("Test.qmod"), 0, &Out);
	Arc.Init(0);
	ASSERT_TRUE(Arc.IsOpen());
	FArchive* Old = Arc.CreateFileReader(TEXT("One.txt"));
	ASSERT_NE(Old, nullptr);
	PutArchive(BuildArchive({{"System/Two.txt", "22"}}));
	// The second Init closes the first archive and replaces its item list. One.txt is then neither
	// in the archive nor on disk, hence the size -1.
	Arc.Init(0);
	ASSERT_TRUE(Arc.IsOpen());
	EXPECT_EQ(Arc.FileSize(TEXT("One.txt")), -1);
	EXPECT_EQ(Arc.FileSize(TEXT("Two.txt")), 2);
	// The reader of the archive that was closed reads nothing any more.
	char C = 'x';
	Old->Serialize(&C, 1);
	EXPECT_TRUE(Old->IsError());
	delete Old;
}

TEST(ModArchiveBuilder, CompactIndexBytes)
{
	// The builder's own encoder against the archive's reader.
	const INT Values[] = {0,    1,       63,      64,        -1,        -64,        8191,
	                      8192, 1048575, 1048576, 134217727, 134217728, 0x7FFFFFFF, -0x7FFFFFFF};
	for (INT V : Values)
	{
		const std::string S = CompactIndex(V);
		FBufferReader Reader(S.data(), INT(S.size()));
		INT Got = 0;
		Reader << AR_INDEX(Got);
		EXPECT_FALSE(Reader.IsError()) << V;
		EXPECT_EQ(Got, V);
		// Being at the end shows that the decoder used every byte the encoder wrote.
		EXPECT_TRUE(Reader.AtEnd()) << V;
	}
	// In the first byte 0x80 is the sign and 0x40 says that another byte follows. 64 has its low
	// six bits clear, so it becomes 0x40 and then 64 >> 6 = 1; -1 is 0x80 | 1 = 0x81.
	EXPECT_EQ(CompactIndex(64), std::string("\x40\x01", 2));
	EXPECT_EQ(CompactIndex(-1), std::string("\x81", 1));
}
} // namespace
