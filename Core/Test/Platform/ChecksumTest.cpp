/*
 * Checks the checksum, logarithm, MD5 and block-swap functions against fixed answers and against
 * slow models written here. The CRC tests rest on a bitwise register that uses no table, so a
 * fault in the tables cannot hide in the expected value. Input that need not be readable comes
 * from a seeded generator, so a failing case repeats exactly on the next run. Two pieces of global
 * state matter: the CRC table, which one test reads as its model, and the folding switch, which
 * another test sets and leaves on.
 */
#include "ZrChecksum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Bit-at-a-time CRC register with the same parameters, independent of the
// tables.
DWORD BitwiseCrc(const BYTE* Data, SIZE_T Length, DWORD Start)
{
	// The complement on entry undoes the one on return, so an earlier result can be passed as
	// Start to continue. Start 0 gives a register of all ones, and a length of 0 returns Start
	// unchanged.
	DWORD CRC = ~Start;
	for (SIZE_T i = 0; i < Length; i++)
	{
		// The register shifts left, so each byte enters at the top. The cast comes before the
		// shift because a byte of 0x80 or more would otherwise be shifted into the sign bit of an
		// int.
		CRC ^= DWORD(Data[i]) << 24;
		for (INT Bit = 0; Bit < 8; Bit++)
			CRC = (CRC & 0x80000000u) ? (CRC << 1) ^ 0x04C11DB7u : (CRC << 1);
	}
	return ~CRC;
}

DWORD MemCrc(const char* Text, DWORD Start = 0)
{
	return appMemCrc(Text, static_cast<INT>(strlen(Text)), Start);
}

std::string HexDigits(const BYTE* Bytes, INT Count)
{
	static const char Digits[] = "0123456789abcdef";
	std::string Out;
	for (INT i = 0; i < Count; i++)
	{
		Out += Digits[Bytes[i] >> 4];
		Out += Digits[Bytes[i] & 15];
	}
	return Out;
}

std::string MD5Of(const std::string& Text)
{
	FMD5Context Context;
	appMD5Init(&Context);
	appMD5Update(&Context, reinterpret_cast<const BYTE*>(Text.data()), static_cast<DWORD>(Text.size()));
	BYTE Digest[16];
	appMD5Final(Digest, &Context);
	return HexDigits(Digest, 16);
}

// A linear congruential generator modulo 2^32: equal seeds give equal bytes. The top byte is taken
// because the low bits of such a generator repeat after short periods.
std::vector<BYTE> PseudoRandomBytes(SIZE_T Count, DWORD Seed)
{
	std::vector<BYTE> Bytes(Count);
	for (SIZE_T i = 0; i < Count; i++)
	{
		Seed = Seed * 1664525u + 1013904223u;
		Bytes[i] = static_cast<BYTE>(Seed >> 24);
	}
	return Bytes;
}
} // namespace

TEST(CrcTable, IsTheMostSignificantBitFirstTableOfThePolynomial)
{
	appInitChecksums();
	EXPECT_EQ(GCRCTable[0], 0u);
	EXPECT_EQ(GCRCTable[1], 0x04C11DB7u);
	for (DWORD i = 0; i < 256; i++)
	{
		// Start 0xFFFFFFFF makes the register begin at zero, and the outer complement takes off
		// the final one. For i = 1 the register is 0x01000000; seven shifts bring it to
		// 0x80000000, and the eighth drops the top bit and leaves the polynomial 0x04C11DB7.
		const BYTE B = static_cast<BYTE>(i);
		// The table entry is the raw register for one byte from zero.
		EXPECT_EQ(GCRCTable[i], ~BitwiseCrc(&B, 1, 0xFFFFFFFFu)) << i;
	}
}

TEST(MemCrc, KnownAnswers)
{
	// The nine digits are the customary check input for CRC parameters.
	EXPECT_EQ(MemCrc("123456789"), 0xFC891918u);
	EXPECT_EQ(MemCrc("abc"), 0x648CBB73u);
	EXPECT_EQ(appMemCrc("", 0, 0), 0u);
	EXPECT_EQ(appMemCrc(nullptr, 0, 0), 0u);
	// A negative length adds nothing.
	EXPECT_EQ(appMemCrc("abc", -5, 0x1234u), 0x1234u);
	// An earlier result continues the digest.
	EXPECT_EQ(MemCrc("c", MemCrc("ab")), MemCrc("abc"));
}

TEST(MemCrc, MatchesBitwiseRegisterForEveryLengthSplitAndAlignment)
{
	const std::vector<BYTE> Data = PseudoRandomBytes(300, 7);
	// Lengths go up one by one to 16, then in growing steps: 16, 18, 20 and, from 32, 35. The sum
	// with Offset stays within the 300 bytes.
	for (SIZE_T Offset = 0; Offset < 8; Offset++)
		for (SIZE_T Length = 0; Length + Offset <= Data.size(); Length += 1 + Length / 16)
		{
			const BYTE* P = Data.data() + Offset;
			const DWORD Expected = BitwiseCrc(P, Length, 0);
			ASSERT_EQ(appMemCrc(P, static_cast<INT>(Length), 0), Expected) << Offset << " " << Length;
			// A length of 10 splits into 3 and 7. Lengths below 3 give an empty head, so the
			// second call continues from a digest of 0.
			const SIZE_T Split = Length / 3;
			const DWORD Head = appMemCrc(P, static_cast<INT>(Split), 0);
			ASSERT_EQ(appMemCrc(P + Split, static_cast<INT>(Length - Split), Head), Expected);
		}
}

TEST(MemCrc, MatchesByteAtATimeTableOnRandomBuffers)
{
	// Random contents, lengths (past several 16-byte steps), alignments and
	// starting values against the one-lookup-per-byte form of GCRCTable.
	const std::vector<BYTE> Data = PseudoRandomBytes(70000, 23);
	DWORD Seed = 12345;
	// The state is captured by reference, so each call moves the sequence on. Dropping the low 8
	// bits leaves values below 2^24.
	auto Next = [&Seed]() {
		Seed = Seed * 1103515245u + 12345u;
		return Seed >> 8;
	};
	for (INT Round = 0; Round < 400; Round++)
	{
		const SIZE_T Offset = Next() % 64;
		// The first 200 rounds stay short, the others reach up to 69935 bytes. With the largest
		// Offset of 63 the end is at 69998, inside the 70000 bytes.
		const SIZE_T Length = Round < 200 ? Next() % 300 : Next() % (Data.size() - 64);
		const DWORD Start = Round % 3 ? Next() : 0;
		// Expected holds the raw register, so the complement is applied here and again in the
		// comparison.
		DWORD Expected = ~Start;
		for (SIZE_T i = 0; i < Length; i++)
			Expected = (Expected << 8) ^ GCRCTable[(Expected >> 24) ^ Data[Offset + i]];
		ASSERT_EQ(appMemCrc(Data.data() + Offset, static_cast<INT>(Length), Start), ~Expected)
		    << Round << " " << Offset << " " << Length;
	}
}

TEST(MemCrc, FoldingGivesTheTablesResultsOnRandomBuffers)
{
	// The carry-less folding path (64 bytes and more) against the tables
	// alone, over random lengths around and far past the fold widths,
	// alignments, starting values and 1 MB.
	const std::vector<BYTE> Data = PseudoRandomBytes((1 << 20) + 200, 41);
	DWORD Seed = 777;
	auto Next = [&Seed]() {
		Seed = Seed * 1103515245u + 12345u;
		return Seed >> 8;
	};
	// Runs the same input with the switch off, then on; the table result comes back through
	// Tables, the folded one as the return value. GCrcFolding is global and stays 1 afterwards.
	auto Both = [](const BYTE* P, INT Length, DWORD Start, DWORD& Tables) {
		GCrcFolding = 0;
		Tables = appMemCrc(P, Length, Start);
		GCrcFolding = 1;
		return appMemCrc(P, Length, Start);
	};
	for (INT Round = 0; Round < 600; Round++)
	{
		const SIZE_T Offset = Next() % 64;
		// Three groups: under 400 bytes, under 70000, and in the last ten rounds 1 MB less 0 to 6
		// bytes, so the tail length varies. The 200 spare bytes of the buffer leave room for
		// Offset.
		const INT Length = Round < 300 ? INT(Next() % 400) : Round < 590 ? INT(Next() % 70000) : (1 << 20) - Round % 7;
		const DWORD Start = Round % 4 ? Next() : 0;
		DWORD Tables = 0;
		const DWORD Folded = Both(Data.data() + Offset, Length, Start, Tables);
		ASSERT_EQ(Folded, Tables) << Round << " " << Offset << " " << Length;
	}
	// Each length from just below the 64-byte limit to 200 is tried, from an odd address and with
	// a starting value that is not zero.
	for (INT Length = 60; Length <= 200; Length++)
	{
		DWORD Tables = 0;
		ASSERT_EQ(Both(Data.data() + 3, Length, 0x5A5A5A5Au, Tables), Tables) << Length;
	}
}

TEST(StrCrc, KnownAnswers)
{
	EXPECT_EQ(appStrCrc(TEXT("abc")), 0xF2842F5Au);
	EXPECT_EQ(appStrCrcCaps(TEXT("abc")), 0x508CD654u);
	EXPECT_EQ(appStrCrcCaps(TEXT("ABC")), 0x508CD654u);
	EXPECT_EQ(appStrCrc(TEXT("ABC")), 0x508CD654u);
	EXPECT_EQ(appStrCrc(TEXT("")), 0u);
	EXPECT_EQ(appStrCrcCaps(TEXT("")), 0u);
	EXPECT_EQ(appStrCrc(nullptr), 0u);
	EXPECT_EQ(appStrCrcCaps(nullptr), 0u);
}

TEST(StrCrc, FeedsEachCharacterLowByteThenHighByte)
{
	// The zero high bytes of 'z' and 0x00E9 are part of the digest, and 0xFFFF is an ordinary
	// character. Five characters give ten bytes; the terminator is not fed.
	const TCHAR Text[] = {0x263A, 'z', 0x00E9, 0x1234, 0xFFFF, 0};
	const BYTE Bytes[] = {0x3A, 0x26, 'z', 0, 0xE9, 0, 0x34, 0x12, 0xFF, 0xFF};
	EXPECT_EQ(appStrCrc(Text), appMemCrc(Bytes, sizeof(Bytes), 0));
	// Two bytes per character: not the CRC of the 8-bit form.
	EXPECT_NE(appStrCrc(TEXT("abc")), MemCrc("abc"));
}

TEST(StrCrc, CapsFoldsOnlyAToZ)
{
	struct FCase
	{
		const TCHAR* Lower;
		const TCHAR* Upper;
		// Whether the two texts must have the same caps digest.
		bool Same;
	} Cases[] = {
	    {TEXT("hello world"), TEXT("HELLO WORLD"), true},
	    {TEXT("az"), TEXT("AZ"), true},
	    {TEXT("\u00e9"), TEXT("\u00c9"), false}, // e acute: not folded
	    {TEXT("\u00ff"), TEXT("\u0178"), false}, // y diaeresis
	    {TEXT("\u0101"), TEXT("\u0100"), false}, // beyond Latin-1
	    {TEXT("`{"), TEXT("@["), false},         // neighbours of a and z
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(appStrCrcCaps(Case.Lower) == appStrCrcCaps(Case.Upper), Case.Same);
		// None of the Upper texts holds a letter from a to z, so folding must leave them alone and
		// both functions agree.
		EXPECT_EQ(appStrCrcCaps(Case.Upper), appStrCrc(Case.Upper));
	}
	// Characters outside a-z are fed as they are.
	EXPECT_EQ(appStrCrcCaps(TEXT("\u00e9`{")), appStrCrc(TEXT("\u00e9`{")));
	EXPECT_EQ(appStrCrcCaps(TEXT("x\u00e9y")), appStrCrc(TEXT("X\u00e9Y")));
}

TEST(CeilLogTwo, KnownAnswers)
{
	// The result is the smallest n with 2^n >= Arg, and 0 for 0: 1002 lies between 512 and 1024
	// and gives 10. 16777217 is the first whole number a 32-bit float cannot hold, so a logarithm
	// taken through float would fail there.
	const struct
	{
		DWORD Arg;
		INT Result;
	} Cases[] = {
	    {0, 0},           {1, 0},           {2, 1},
	    {3, 2},           {4, 2},           {5, 3},
	    {8, 3},           {9, 4},           {255, 8},
	    {256, 8},         {257, 9},         {1002, 10},
	    {65536, 16},      {65537, 17},      {16777216, 24},
	    {16777217, 25},   {16777218, 25},   {0x7FFFFFFF, 31},
	    {0x80000000, 31}, {0x80000001, 32}, {4294967295u, 32},
	};
	for (const auto& Case : Cases)
		EXPECT_EQ(appCeilLogTwo(Case.Arg), Case.Result) << Case.Arg;
}

TEST(CeilLogTwo, EqualsBitLengthOfArgMinusOneAroundEveryPowerOfTwo)
{
	for (INT k = 0; k < 32; k++)
		for (INT Delta = -2; Delta <= 2; Delta++)
		{
			// The sum is made in 64 bits and then cut to 32. For k = 0 and Delta = -2 it wraps to
			// 4294967295, which is a valid case with the answer 32. Zero is skipped because Arg -
			// 1 would wrap in the model below and count 32 bits.
			const DWORD Arg = static_cast<DWORD>((QWORD(1) << k) + Delta);
			if (Arg == 0)
				continue;
			// Counts the bits of Arg - 1: for 5 that is 4, binary 100, so 3.
			INT Expected = 0;
			for (DWORD V = Arg - 1; V; V >>= 1)
				Expected++;
			EXPECT_EQ(appCeilLogTwo(Arg), Expected) << Arg;
		}
}

TEST(CeilLogTwo, LogsTableHoldsBitLengthsThrough256)
{
	// The index 256 is included, so the table needs 257 entries. The last one is 9, while 255
	// gives 8 and 0 gives 0.
	for (INT j = 0; j < 257; j++)
	{
		INT Len = 0;
		for (INT v = j; v; v >>= 1)
			Len++;
		EXPECT_EQ(GLogs[j], Len) << j;
	}
}

TEST(MD5, Rfc1321TestSuite)
{
	const struct
	{
		const char* Text;
		const char* Digest;
	} Cases[] = {
	    {"", "d41d8cd98f00b204e9800998ecf8427e"},
	    {"a", "0cc175b9c0f1b6a831c399e269772661"},
	    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
	    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
	    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
	    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
	    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
	     "57edf4a22be3c955ac49da2e2107b67a"},
	};
	for (const auto& Case : Cases)
		EXPECT_EQ(MD5Of(Case.Text), Case.Digest) << Case.Text;
}

TEST(MD5, PaddingBoundariesAndLongInput)
{
	// Lengths around the 56-byte padding limit and the block size.
	const struct
	{
		// Padding adds at least one byte and an 8-byte length. 55 + 1 + 8 fills one 64-byte block
		// exactly; 56 needs a second block, and 64 leaves a block of padding alone.
		SIZE_T Count;
		const char* Digest;
	} Cases[] = {
	    {55, "ef1772b6dff9a122358552954ad0df65"},      {56, "3b0c8ac703f828b04c6c197006d17218"},
	    {57, "652b906d60af96844ebd21b674f35e93"},      {63, "b06521f39153d618550606be297466d5"},
	    {64, "014842d480b571495a4a0363793f7367"},      {65, "c743a45e0d2e6a95cb859adae0248435"},
	    {1000000, "7707d6ae4e027c70eea2a935c2296f21"},
	};
	for (const auto& Case : Cases)
		EXPECT_EQ(MD5Of(std::string(Case.Count, 'a')), Case.Digest) << Case.Count;
}

TEST(MD5, PiecewiseUpdatesEqualOneUpdateAndFinalClearsContext)
{
	const std::vector<BYTE> Data = PseudoRandomBytes(1000, 99);
	FMD5Context Whole;
	appMD5Init(&Whole);
	appMD5Update(&Whole, Data.data(), static_cast<DWORD>(Data.size()));
	BYTE Expected[16];
	appMD5Final(Expected, &Whole);
	// The whole object is compared byte by byte, any padding included. A finished context
	// therefore has to go through appMD5Init again before further use.
	EXPECT_TRUE(std::all_of(reinterpret_cast<BYTE*>(&Whole), reinterpret_cast<BYTE*>(&Whole + 1),
	                        [](BYTE B) { return B == 0; }));

	// The sizes cover pieces that collect in the buffer, pieces that drift across the block border
	// by one byte, exact blocks, and one that holds several blocks.
	for (DWORD Piece : {1u, 3u, 63u, 64u, 65u, 200u})
	{
		FMD5Context Context;
		appMD5Init(&Context);
		// The last piece is cut to what is left: with 65 bytes, fifteen pieces cover 975 and the
		// last has 25.
		for (DWORD At = 0; At < Data.size(); At += Piece)
			appMD5Update(&Context, Data.data() + At, std::min<DWORD>(Piece, static_cast<DWORD>(Data.size()) - At));
		// An empty update before the end must not change the digest.
		appMD5Update(&Context, Data.data(), 0);
		BYTE Digest[16];
		appMD5Final(Digest, &Context);
		EXPECT_EQ(HexDigits(Digest, 16), HexDigits(Expected, 16)) << Piece;
	}
}

TEST(MD5, LengthCarriesIntoHighWord)
{
	FMD5Context Context;
	appMD5Init(&Context);
	// The count is in bits, low word first. Two bytes add 16, and 0xFFFFFFF8 + 16 is 2^32 + 8: the
	// low word becomes 8 and the high word 1.
	Context.count[0] = 0xFFFFFFF8u; // one byte short of 2^32 bits
	const BYTE Two[2] = {1, 2};
	appMD5Update(&Context, Two, 2);
	EXPECT_EQ(Context.count[0], 8u);
	EXPECT_EQ(Context.count[1], 1u);
}

TEST(MD5, EncodeAndDecodeAreLeastSignificantByteFirst)
{
	// The second word has high bits set in all its bytes, so a sign extension while decoding would
	// show. Lengths are given in bytes: 8 for two words.
	const DWORD Words[2] = {0x04030201u, 0xA0B0C0D0u};
	BYTE Bytes[8];
	appMD5Encode(Bytes, Words, 8);
	const BYTE Expected[8] = {1, 2, 3, 4, 0xD0, 0xC0, 0xB0, 0xA0};
	EXPECT_EQ(memcmp(Bytes, Expected, 8), 0);
	DWORD Back[2] = {};
	appMD5Decode(Back, Bytes, 8);
	EXPECT_EQ(Back[0], Words[0]);
	EXPECT_EQ(Back[1], Words[1]);
}

TEST(MD5, TransformOfPaddedEmptyBlockGivesEmptyDigest)
{
	// These are the starting values of RFC 1321. The block is the padded empty message: 0x80,
	// zeros, and a bit length of 0, so a single transform gives the whole digest.
	DWORD State[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
	BYTE Block[64] = {0x80};
	appMD5Transform(State, Block);
	BYTE Digest[16];
	appMD5Encode(Digest, State, 16);
	EXPECT_EQ(HexDigits(Digest, 16), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Memswap, ExchangesDisjointBlocksOfAnySize)
{
	for (SIZE_T Size : {SIZE_T(0), SIZE_T(1), SIZE_T(7), SIZE_T(255), SIZE_T(256), SIZE_T(257), SIZE_T(1000)})
	{
		std::vector<BYTE> A = PseudoRandomBytes(Size, 1), B = PseudoRandomBytes(Size, 2);
		const std::vector<BYTE> OldA = A, OldB = B;
		appMemswap(A.data(), B.data(), Size);
		EXPECT_EQ(A, OldB) << Size;
		EXPECT_EQ(B, OldA) << Size;
	}
}

TEST(Memswap, OverlappingBlocksEndAsCopyAsideThenTwoCopies)
{
	// Each shift is smaller than the 500-byte size, so the blocks overlap by 499, 497 or 200
	// bytes. bForward decides whether A or B lies lower.
	for (SIZE_T Shift : {SIZE_T(1), SIZE_T(3), SIZE_T(300)})
		for (UBOOL bForward : {0u, 1u})
		{
			const SIZE_T Size = 500;
			std::vector<BYTE> Buffer = PseudoRandomBytes(Size + Shift, 5);
			std::vector<BYTE> Model = Buffer;
			BYTE* A = Buffer.data() + (bForward ? 0 : Shift);
			BYTE* B = Buffer.data() + (bForward ? Shift : 0);
			// Model: A aside, B over A, the copy over B.
			const std::vector<BYTE> Temp(Model.begin() + (A - Buffer.data()),
			                             Model.begin() + (A - Buffer.data()) + Size);
			// The blocks overlap in Model too, so this has to be memmove; Temp is separate, so
			// memcpy will do after it. With bytes a b c d, size 3, A at 0 and B at 1, the first
			// copy gives b c d d and the second b a b c: B ends as the old A in full, while A
			// keeps only what the second copy did not cover.
			memmove(Model.data() + (A - Buffer.data()), Model.data() + (B - Buffer.data()), Size);
			memcpy(Model.data() + (B - Buffer.data()), Temp.data(), Size);
			appMemswap(A, B, Size);
			EXPECT_EQ(Buffer, Model) << Shift << " " << bForward;
		}
	// A block swapped with itself must survive; an exchange by XOR would clear it.
	BYTE Same[4] = {1, 2, 3, 4};
	appMemswap(Same, Same, 4);
	EXPECT_EQ(Same[0], 1);
	EXPECT_EQ(Same[3], 4);
}
