/*
 * Exercises the whole-file load, save, bitmap, temporary-name and touch helpers inside the folders
 * of FTempHomeTest. Put and Get handle the files' raw bytes beside the helpers, so each direction
 * can be checked without trusting its counterpart. Plain relative names are saved under User,
 * while loading also finds files in Install. Failures are provoked with missing files, ordinary
 * files standing where a folder is needed, and unusable arguments.
 */
#include "TempHome.h"
#include "ZrFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
using FWholeFileTest = FTempHomeTest;

std::string Bytes(const TArray<BYTE>& A)
{
	// The explicit length keeps zero bytes, at which a string built from the pointer alone would
	// stop.
	return std::string(reinterpret_cast<const char*>(A.GetData()), size_t(A.Num()));
}

TEST_F(FWholeFileTest, LoadArray)
{
	Put(User + "empty", "");
	TArray<BYTE> A;
	// Leaves an old element behind, so loading the empty file has to clear the array.
	A.Add(5);
	ASSERT_TRUE(appLoadFileToArray(A, TEXT("empty")));
	EXPECT_EQ(A.Num(), 0);
	Put(Install + "/data", std::string("a\0b", 3));
	ASSERT_TRUE(appLoadFileToArray(A, TEXT("data")));
	EXPECT_EQ(Bytes(A), std::string("a\0b", 3));
	EXPECT_FALSE(appLoadFileToArray(A, TEXT("missing")));
}

TEST_F(FWholeFileTest, LoadStringByteOrderMarks)
{
	struct FCase
	{
		// Inputs with zero bytes need an explicit length. The literals are split after \xFE
		// because a following A would be read as another hex digit.
		std::string File;
		// A mark counts only if the file's size is even: FF FE 41 00 42 has five bytes, so it
		// loads as five characters, mark included. Without a mark, each byte becomes the character
		// of the same value.
		std::u16string Text;
	} Cases[] = {
	    {"", u""},
	    {"abc", u"abc"},
	    {"\xE9t\xE9", u"\u00e9t\u00e9"},
	    {std::string("\xFF\xFE"
	                 "A\0B\0",
	                 6),
	     u"AB"},
	    {std::string("\xFE\xFF\0A\x20\xAC", 6), u"A\u20ac"},
	    {std::string("\xFF\xFE"
	                 "A\0\xAC\x20",
	                 6),
	     u"A\u20ac"},
	    {"\xFE\xFF", u""},
	    {"\xFF\xFEx", u"\u00ff\u00fex"},
	    {std::string("\xFF\xFE"
	                 "A\0B",
	                 5),
	     u"\u00ff\u00fe"
	     u"A" +
	         std::u16string(1, u'\0') + u"B"},
	    {std::string("a\0b", 3), u"a" + std::u16string(1, u'\0') + u"b"},
	};
	int Index = 0;
	for (const FCase& C : Cases)
	{
		const std::string Name = "t" + std::to_string(Index++);
		Put(User + Name, C.File);
		FString S;
		ASSERT_TRUE(appLoadFileToString(S, W(Name).c_str())) << Name;
		// Num() includes the terminator, so even an empty file gives 1.
		EXPECT_EQ(S.Num(), INT(C.Text.size()) + 1) << Name;
		EXPECT_EQ(std::u16string(*S, size_t(S.Len())), C.Text) << Name;
	}
	FString S;
	EXPECT_FALSE(appLoadFileToString(S, TEXT("missing")));
}

TEST_F(FWholeFileTest, SaveString)
{
	EXPECT_TRUE(appSaveStringToFile(FString(TEXT("abc")), TEXT("a.txt")));
	EXPECT_EQ(Get(User + "a.txt"), "abc");
	EXPECT_TRUE(appSaveStringToFile(FString(u"\u20ac"), TEXT("b.txt")));
	// U+20AC does not fit in one byte, so the text is saved as a big-endian mark and two bytes per
	// character. U+00E9 below fits and is saved as the single byte E9.
	EXPECT_EQ(Get(User + "b.txt"), "\xFE\xFF\x20\xAC");
	EXPECT_TRUE(appSaveStringToFile(FString(u"\u00e9"), TEXT("c.txt")));
	EXPECT_EQ(Get(User + "c.txt"), "\xE9");
	EXPECT_FALSE(appSaveStringToFile(FString(), TEXT("d.txt")));
	EXPECT_FALSE(Exists(User + "d.txt"));
	// Round trip of wide text.
	const FString Wide(u"x\u263ay\u0100");
	ASSERT_TRUE(appSaveStringToFile(Wide, TEXT("e.txt")));
	FString Back;
	ASSERT_TRUE(appLoadFileToString(Back, TEXT("e.txt")));
	EXPECT_EQ(std::u16string(*Back), std::u16string(*Wide));
	EXPECT_EQ(Mode(User + "e.txt"), 0600);
}

TEST_F(FWholeFileTest, SavesReplaceAtomicallyAndReportFailure)
{
	Put(User + "k.ini", "old");
	TArray<BYTE> A;
	A.AddItem('n');
	ASSERT_TRUE(appSaveArrayToFile(A, TEXT("k.ini")));
	EXPECT_EQ(Get(User + "k.ini"), "n");
	// One entry means that the save left no temporary file beside the target.
	EXPECT_EQ(CountEntries(User), 1);
	// A folder in the way: nothing can be written.
	Put(User + "blocker", "");
	EXPECT_FALSE(appSaveArrayToFile(A, TEXT("blocker/x.ini")));
	EXPECT_FALSE(appSaveStringToFile(FString(TEXT("x")), TEXT("blocker/x.ini")));
	ASSERT_EQ(mkdir((User + "adir").c_str(), 0700), 0);
	EXPECT_FALSE(appSaveArrayToFile(A, TEXT("adir")));
	// A full disk: the write fails at close and the result says so.
	if (Exists("/dev/full"))
	{
		// /dev/full is a Linux device that refuses writes as if no space were left.
		FFileManagerLinux Plain;
		Plain.SetHomeDir(TEXT(""));
		EXPECT_FALSE(appSaveArrayToFile(A, TEXT("/dev/full"), &Plain, FILEWRITE_Append));
	}
}

TEST_F(FWholeFileTest, BitmapBytes)
{
	// Top row: red, green; bottom row: blue, white (B, G, R, A bytes).
	const BYTE Pixels[] = {0, 0, 255, 1, 0, 255, 0, 2, 255, 0, 0, 3, 255, 255, 255, 4};
	ASSERT_EQ(appCreateBitmap(TEXT("Shot"), 2, 2, Pixels), 0);
	const std::string B = Get(User + "Shot.bmp");
	// A row of two pixels takes 6 bytes, padded to 8; two rows and the 54 header bytes make 70.
	// The fourth byte of each pixel is dropped.
	ASSERT_EQ(B.size(), 70u);
	// The header holds, in little-endian order, file size 0x46 (70), pixel offset 0x36 (54),
	// header size 0x28 (40), width and height 2, 0x18 (24) bits per pixel and 0x10 (16) image
	// bytes.
	const std::string Expected =
	    std::string("BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x18\0\0\0\0\0\x10\0\0\0", 38) +
	    std::string(16, '\0') +
	    // Bottom row first: blue, white, two bytes of padding.
	    std::string("\xFF\0\0\xFF\xFF\xFF\0\0", 8) +
	    // Then the top row: red, green, padding.
	    std::string("\0\0\xFF\0\xFF\0\0\0", 8);
	EXPECT_EQ(B, Expected);
	// Four pixels take 12 bytes and need no padding; one pixel takes 3, padded to 4, in each of
	// three rows below.
	EXPECT_EQ(appBitmapFileSize(4, 1), 66);
	EXPECT_EQ(appBitmapFileSize(1, 3), 54 + 12);
	EXPECT_EQ(appBitmapFileSize(0, 3), -1);
	EXPECT_EQ(appBitmapFileSize(-1, 3), -1);
	// 300000 bytes by 100000 rows exceeds a 32-bit INT, so the size is refused, not wrapped.
	EXPECT_EQ(appBitmapFileSize(100000, 100000), -1);
	EXPECT_EQ(appCreateBitmap(TEXT("Bad"), 0, 2, Pixels), -1);
	EXPECT_EQ(appCreateBitmap(TEXT("Bad"), 2, 2, nullptr), -1);
	EXPECT_FALSE(Exists(User + "Bad.bmp"));
	Put(User + "ScreenShots", "");
	EXPECT_EQ(appCreateBitmap(TEXT("ScreenShots/Shot"), 2, 2, Pixels), -1);
}

TEST_F(FWholeFileTest, TempFilenamesAreCreatedExclusively)
{
	TCHAR Name[256];
	appCreateTempFilename(TEXT("Cache/"), Name, 256);
	EXPECT_EQ(std::u16string(Name), u"Cache/0000.tmp");
	// The file itself reserves the name, which is why the next call moves on to 0001.
	EXPECT_TRUE(Exists(User + "Cache/0000.tmp"));
	appCreateTempFilename(TEXT("Cache/"), Name, 256);
	EXPECT_EQ(std::u16string(Name), u"Cache/0001.tmp");
	// A name taken by someone else, even an empty file, is skipped.
	Put(User + "Cache/0002.tmp", "");
	appCreateTempFilename(TEXT("Cache/"), Name, 256);
	EXPECT_EQ(std::u16string(Name), u"Cache/0003.tmp");
	// No room for the name, or nowhere to make it: empty.
	appCreateTempFilename(TEXT("Cache/"), Name, 5);
	// The name needs 14 characters and a terminator, far more than 5.
	EXPECT_EQ(Name[0], 0);
	Put(User + "NotDir", "");
	appCreateTempFilename(TEXT("NotDir/"), Name, 256);
	EXPECT_EQ(Name[0], 0);
}

TEST_F(FWholeFileTest, UpdateFileModTime)
{
	EXPECT_TRUE(appUpdateFileModTime(TEXT("touched")));
	EXPECT_TRUE(Exists(User + "touched"));
	Put(User + "old", "keep");
	// Sets access and modification times to 1000 seconds after the epoch, so the update shows
	// without waiting for the clock.
	const timespec Old[2] = {{1000, 0}, {1000, 0}};
	ASSERT_EQ(utimensat(AT_FDCWD, (User + "old").c_str(), Old, 0), 0);
	EXPECT_TRUE(appUpdateFileModTime(TEXT("old")));
	struct stat St;
	ASSERT_EQ(stat((User + "old").c_str(), &St), 0);
	EXPECT_GT(St.st_mtime, 1000);
	EXPECT_EQ(Get(User + "old"), "keep");
}
} // namespace
