// The package file summary: its stored bytes, old heritage summaries, and
// damaged summaries that must only set the archive's error flag.
#include "TestSupport.h"
#include "ZrPackageSummary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using ZrTest::FBytes;

// Parses "C1 83 2A 9E ..." into bytes.
FBytes FromHex(const char* Text)
{
	// Two digits make one byte, and only blanks and newlines are skipped between pairs, so the
	// text can be grouped by field. A lone digit would be paired with whatever character follows
	// it.
	FBytes Out;
	std::string S(Text);
	for (size_t i = 0; i < S.size();)
	{
		if (S[i] == ' ' || S[i] == '\n')
		{
			i++;
			continue;
		}
		Out.push_back(BYTE(std::stoi(S.substr(i, 2), nullptr, 16)));
		i += 2;
	}
	return Out;
}

// Stores V lowest byte first, the order the summary uses: 0x001D0043 becomes 43 00 1D 00. It
// overwrites bytes that exist and grows the buffer when the field lies past the end, so a test can
// set just the fields it needs and leave the gaps zero.
void PutInt(FBytes& B, size_t At, DWORD V)
{
	if (B.size() < At + 4)
		B.resize(At + 4);
	for (int i = 0; i < 4; i++)
		B[At + i] = BYTE(V >> (8 * i));
}

// Sum is not const because the same << operator both loads and saves.
FBytes SaveSummary(FPackageFileSummary& Sum)
{
	TArray<BYTE> Out;
	FBufferWriter Ar(Out);
	Ar << Sum;
	EXPECT_FALSE(Ar.IsError());
	return FBytes(Out.GetData(), Out.GetData() + Out.Num());
}

// Holds what must outlive the reader: the summary, the error flag and the position where reading
// stopped.
struct FLoaded
{
	FPackageFileSummary Sum;
	UBOOL bError = 0;
	INT Pos = 0;
};

FLoaded LoadSummary(const FBytes& Bytes, size_t Count = size_t(-1))
{
	FLoaded L;
	// The default Count is the largest size_t, so the whole buffer is used. A smaller one shows
	// the reader a file cut off at that length.
	FBufferReader Ar(Bytes.data(), INT(Count < Bytes.size() ? Count : Bytes.size()));
	Ar << L.Sum;
	L.bError = Ar.IsError();
	L.Pos = Ar.Tell();
	return L;
}

// The summary the golden bytes below describe: version 127, licensee 29,
// two names at 72, one import at 82, one export at 89, two generations.
FPackageFileSummary MakeSummary()
{
	FPackageFileSummary Sum;
	Sum.Tag = PACKAGE_FILE_TAG;
	// Both numbers share one field, the licensee version in the upper 16 bits: 29 * 65536 + 127 =
	// 0x001D007F.
	Sum.SetFileVersions(127, 29);
	Sum.PackageFlags = 0x00040001;
	Sum.NameCount = 2;
	Sum.NameOffset = 72;
	Sum.ExportCount = 1;
	Sum.ExportOffset = 89;
	Sum.ImportCount = 1;
	Sum.ImportOffset = 82;
	Sum.Guid = FGuid(0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00);
	Sum.Generations.AddItem(FGenerationInfo(1, 1));
	Sum.Generations.AddItem(FGenerationInfo(1, 2));
	return Sum;
}

// The tests below patch these bytes by offset: name count at 12 and offset at 16, exports at 20
// and 24, imports at 28 and 32, GUID at 36, generation count at 52. Two generations of 8 bytes
// start at 56, so the summary ends at 72.
const char* const GoldenSummary = "C1 83 2A 9E  7F 00 1D 00  01 00 04 00"
                                  " 02 00 00 00  48 00 00 00  01 00 00 00  59 00 00 00  01 00 00 00  52 00 00 00"
                                  " 44 33 22 11  88 77 66 55  CC BB AA 99  00 FF EE DD"
                                  " 02 00 00 00  01 00 00 00  01 00 00 00  01 00 00 00  02 00 00 00";

// The golden summary followed by room for its tables (101 bytes in all).
FBytes GoldenFile()
{
	FBytes B = FromHex(GoldenSummary);
	// Without this room the tables would lie past the end of the file and the load would fail.
	// Names get bytes 72 to 81, the import 82 to 88 and the export 89 to 100.
	B.resize(101, 0);
	return B;
}
} // namespace

TEST(PackageSummaryTest, EmptySummaryIsAllZero)
{
	const FPackageFileSummary Sum;
	EXPECT_EQ(Sum.Tag, 0u);
	EXPECT_EQ(Sum.FileVersion, 0);
	EXPECT_EQ(Sum.PackageFlags, 0u);
	// The OR is zero only if all six fields are zero.
	EXPECT_EQ(Sum.NameCount | Sum.NameOffset | Sum.ExportCount | Sum.ExportOffset | Sum.ImportCount | Sum.ImportOffset,
	          0);
	EXPECT_FALSE(Sum.Guid.IsValid());
	EXPECT_EQ(Sum.Generations.Num(), 0);
	const FGenerationInfo Info(3, 4);
	// The constructor takes the export count first and the name count second, an order the
	// generation checks below rely on.
	EXPECT_EQ(Info.ExportCount, 3);
	EXPECT_EQ(Info.NameCount, 4);
}

TEST(PackageSummaryTest, WritesGoldenBytes)
{
	FPackageFileSummary Sum = MakeSummary();
	EXPECT_EQ(SaveSummary(Sum), FromHex(GoldenSummary));
}

TEST(PackageSummaryTest, ReadsGoldenBytes)
{
	const FLoaded L = LoadSummary(GoldenFile());
	EXPECT_FALSE(L.bError);
	// Reading ends right behind the generations; the table bytes from 72 on are not consumed.
	EXPECT_EQ(L.Pos, 72);
	const FPackageFileSummary Want = MakeSummary();
	EXPECT_TRUE(L.Sum.HasPackageTag());
	EXPECT_EQ(L.Sum.FileVersion, 0x001D007F);
	EXPECT_EQ(L.Sum.GetFileVersion(), 127);
	EXPECT_EQ(L.Sum.GetFileVersionLicensee(), 29);
	EXPECT_EQ(L.Sum.PackageFlags, Want.PackageFlags);
	EXPECT_EQ(L.Sum.NameCount, 2);
	EXPECT_EQ(L.Sum.NameOffset, 72);
	EXPECT_EQ(L.Sum.ExportCount, 1);
	EXPECT_EQ(L.Sum.ExportOffset, 89);
	EXPECT_EQ(L.Sum.ImportCount, 1);
	EXPECT_EQ(L.Sum.ImportOffset, 82);
	EXPECT_EQ(L.Sum.Guid, Want.Guid);
	ASSERT_EQ(L.Sum.Generations.Num(), 2);
	EXPECT_EQ(L.Sum.Generations(0), FGenerationInfo(1, 1));
	EXPECT_EQ(L.Sum.Generations(1), FGenerationInfo(1, 2));
}

TEST(PackageSummaryTest, GenerationCounts)
{
	for (INT Count : {0, 1, 3})
	{
		FPackageFileSummary Sum = MakeSummary();
		Sum.Generations.Empty();
		for (INT i = 0; i < Count; i++)
			Sum.Generations.AddItem(FGenerationInfo(10 + i, 20 + i));
		// The saved bytes stop after the generations, so a table with entries would lie outside
		// the file. With zero counts the offsets do no harm, even when 72 is past the end, as in
		// the 56 bytes saved for no generations.
		Sum.NameCount = Sum.ExportCount = Sum.ImportCount = 0;
		const FLoaded L = LoadSummary(SaveSummary(Sum));
		EXPECT_FALSE(L.bError) << Count;
		ASSERT_EQ(L.Sum.Generations.Num(), Count);
		for (INT i = 0; i < Count; i++)
			EXPECT_EQ(L.Sum.Generations(i), FGenerationInfo(10 + i, 20 + i)) << i;
	}
}

TEST(PackageSummaryTest, WrongTagStopsAfterTheTag)
{
	FBytes B = GoldenFile();
	// Changes the highest byte of the tag, which is stored last.
	B[3] = 0x9F;
	FLoaded L;
	// Values set before the load show that fields behind the tag are left as they were, not
	// cleared. A foreign tag is no archive error, so a caller has to ask HasPackageTag.
	L.Sum.FileVersion = 5;
	L.Sum.NameCount = 7;
	FBufferReader Ar(B.data(), INT(B.size()));
	Ar << L.Sum;
	EXPECT_FALSE(Ar.IsError());
	EXPECT_EQ(Ar.Tell(), 4);
	EXPECT_FALSE(L.Sum.HasPackageTag());
	EXPECT_EQ(L.Sum.FileVersion, 5);
	EXPECT_EQ(L.Sum.NameCount, 7);
	EXPECT_FALSE(L.Sum.Guid.IsValid());
}

// Version 67: heritage count and offset at 36, a heritage table elsewhere.
TEST(PackageSummaryTest, OldSummaryTakesTheLastHeritageGuid)
{
	struct FCase
	{
		// A heritage table is a row of 16-byte GUIDs. With two entries at 60 the last one starts
		// at 60 + 16 = 76 and holds 5, 6, 7, 8. Offset 44 puts the table directly behind the
		// summary, and a count of zero means the offset is not looked at, even 99999.
		INT HeritageCount;
		INT HeritageOffset;
		FGuid Expected;
	} Cases[] = {
	    {2, 60, FGuid(5, 6, 7, 8)}, {2, 44, FGuid(5, 6, 7, 8)}, {1, 60, FGuid(1, 2, 3, 4)},
	    {0, 60, FGuid()},           {0, 99999, FGuid()},
	};
	for (const FCase& C : Cases)
	{
		FBytes B;
		PutInt(B, 0, PACKAGE_FILE_TAG);
		PutInt(B, 4, 0x001D0043); // 67
		PutInt(B, 12, 1);         // one name
		PutInt(B, 16, 100);
		PutInt(B, 20, 3); // three exports
		PutInt(B, 24, 100);
		PutInt(B, 36, DWORD(C.HeritageCount));
		PutInt(B, 40, DWORD(C.HeritageOffset));
		B.resize(200, 0);
		const DWORD Words[] = {1, 2, 3, 4, 5, 6, 7, 8};
		for (int i = 0; i < 8; i++)
			PutInt(B, size_t(C.HeritageOffset == 99999 ? 60 : C.HeritageOffset) + 4 * i, Words[i]);
		const FLoaded L = LoadSummary(B);
		EXPECT_FALSE(L.bError) << C.HeritageCount << " at " << C.HeritageOffset;
		// The reader returns to the end of the summary (36 + 8) after visiting the heritage table.
		EXPECT_EQ(L.Pos, 44);
		EXPECT_EQ(L.Sum.Guid, C.Expected) << C.HeritageCount << " at " << C.HeritageOffset;
		// This old form stores no generations, so one is made from the summary's own counts: three
		// exports, one name.
		ASSERT_EQ(L.Sum.Generations.Num(), 1);
		EXPECT_EQ(L.Sum.Generations(0), FGenerationInfo(3, 1));
	}
}

TEST(PackageSummaryTest, OldSummaryIsWrittenWithoutHeritage)
{
	FPackageFileSummary Sum = MakeSummary();
	Sum.SetFileVersions(67, 0);
	const FBytes B = SaveSummary(Sum);
	// The GUID and both generations of MakeSummary are dropped. What remains is 36 bytes of common
	// fields plus a zero heritage count and offset.
	ASSERT_EQ(B.size(), 44u);
	EXPECT_EQ(FBytes(B.begin() + 36, B.end()), FBytes(8, 0));
}

// Every damaged summary sets the error flag; none reads out of bounds or
// allocates for a count the data cannot hold.
TEST(PackageSummaryTest, DamagedSummariesSetTheErrorFlag)
{
	struct FCase
	{
		// Each case changes one field of a good file. Six names would share the 29 bytes after 72
		// and two exports the 12 bytes after 89, too few for either; seven generations would need
		// 56 + 7 * 8 = 112 of 101 bytes.
		const char* What;
		size_t At;
		DWORD Value;
	} Cases[] = {
	    {"negative generation count", 52, 0xFFFFFFFFu},
	    {"huge generation count", 52, 0x7FFFFFFFu},
	    {"generations beyond the data", 52, 7},
	    {"negative name count", 12, 0xFFFFFFFFu},
	    {"names beyond the file", 12, 6},
	    {"negative export offset", 24, 0x80000000u},
	    {"exports beyond the file", 20, 2},
	    {"import table after the end", 32, 200},
	    {"huge import count", 28, 0x7FFFFFFFu},
	};
	for (const FCase& C : Cases)
	{
		FBytes B = GoldenFile();
		PutInt(B, C.At, C.Value);
		EXPECT_TRUE(LoadSummary(B).bError) << C.What;
	}
	// Old summaries whose heritage table lies outside the file.
	struct FHeritage
	{
		// The large counts catch 32-bit arithmetic: 0x7FFFFFFF * 16 wraps to -16, which would put
		// the table's end at 44, inside the file. One GUID at 98 is the plain case, ending at 114
		// of 100 bytes.
		DWORD Count, Offset;
	} Heritages[] = {{0xFFFFFFFFu, 60}, {1, 0x80000000u}, {1, 98}, {0x7FFFFFFFu, 60}, {0x10000000u, 0x7FFFFFF0u}};
	for (const FHeritage& H : Heritages)
	{
		FBytes B;
		PutInt(B, 0, PACKAGE_FILE_TAG);
		PutInt(B, 4, 60);
		PutInt(B, 36, H.Count);
		PutInt(B, 40, H.Offset);
		B.resize(100, 0);
		EXPECT_TRUE(LoadSummary(B).bError) << H.Count << " at " << H.Offset;
	}
}

TEST(PackageSummaryTest, TruncatedSummariesSetTheErrorFlag)
{
	const FBytes B = GoldenFile();
	// 72 is the length of the summary itself, so each shorter prefix lacks some of it.
	for (size_t Count = 0; Count < 72; Count++)
	{
		const FLoaded L = LoadSummary(B, Count);
		EXPECT_TRUE(L.bError) << Count << " bytes";
		// Even 71 bytes, which hold the first generation complete, must not leave a partly filled
		// list.
		EXPECT_EQ(L.Sum.Generations.Num(), 0) << Count << " bytes";
	}
}

// An archive that cannot tell its size still reads a sound summary; its
// counts are bounded by the data that actually arrives.
TEST(PackageSummaryTest, ArchiveWithoutSizeReadsAsFarAsTheDataGoes)
{
	class FStream : public FArchive
	{
	public:
		explicit FStream(const FBytes& In) : Bytes(In) { Loading = Persistent = 1; }
		void Serialize(void* V, INT Length) override
		{
			for (INT i = 0; i < Length; i++)
			{
				if (Pos < Bytes.size())
					static_cast<BYTE*>(V)[i] = Bytes[Pos++];
				else
				{
					// Zeros past the end keep the caller from using unset memory, while the error
					// flag tells it that the data ran out.
					static_cast<BYTE*>(V)[i] = 0;
					SetError();
				}
			}
		}

	private:
		FBytes Bytes;
		size_t Pos = 0;
	};
	{
		FStream Ar(GoldenFile());
		FPackageFileSummary Sum;
		Ar << Sum;
		EXPECT_FALSE(Ar.IsError());
		EXPECT_EQ(Sum.Generations.Num(), 2);
	}
	{
		FBytes B = FromHex(GoldenSummary);
		// The count promises far more generations than the two that follow. Reading has to stop at
		// the error and leave the list empty.
		PutInt(B, 52, 0x7FFFFFFFu);
		FStream Ar(B);
		FPackageFileSummary Sum;
		Ar << Sum;
		EXPECT_TRUE(Ar.IsError());
		EXPECT_EQ(Sum.Generations.Num(), 0);
	}
}
