// Bit streams: golden bit layouts, capacity and error handling, hostile
// readers, marks, and random round trips.
#include "ZrBitStream.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace
{
// A fixed-seed generator, so every run sees the same sequences.
struct FTestRandom
{
	// Unsigned 64-bit state, so the multiply and add in Next wrap by definition and a seed gives
	// the same sequence on each run.
	QWORD State;
	explicit FTestRandom(QWORD Seed) : State(Seed) {}
	DWORD Next()
	{
		// Multiplier and increment are both odd, so the lowest bit of State merely flips from step
		// to step. Next returns the upper half because the low bits repeat after short cycles.
		State = State * 6364136223846793005ull + 1442695040888963407ull;
		return static_cast<DWORD>(State >> 32);
	}
	// 0 .. Range-1.
	DWORD Below(DWORD Range) { return Range ? Next() % Range : 0; }
};

// Copies the bytes out, so the result still holds the old content after further writes; the
// overflow test compares such a copy with the writer later. A last byte that is only partly used
// is included: 13 bits give two bytes.
std::vector<BYTE> WriterBytes(const FBitWriter& W)
{
	return std::vector<BYTE>(W.GetData(), W.GetData() + W.GetNumBytes());
}

// Bit k of a byte block, in stream order.
INT BitAt(const BYTE* Data, SQWORD K)
{
	// The low bit of a byte comes first. K = 10 picks byte 1, bit 2.
	return (Data[K >> 3] >> (K & 7)) & 1;
}

/*-----------------------------------------------------------------------------
    Integers below a maximum.
-----------------------------------------------------------------------------*/

struct FIntCase
{
	// Exclusive bound: the legal values are 0 to Max-1. Some rows go past it on purpose.
	DWORD Max;
	DWORD Value;
	// Can be less than the full width of Max, because the coding leaves out a bit that could only
	// be zero.
	INT Bits;                // bits written
	std::vector<BYTE> Bytes; // the writer's bytes
	// Differs from Value only in rows where Value is not below Max.
	DWORD ReadBack;          // what a reader with the same maximum returns
};

// Bits go from low to high, and a bit is stored only while the sum so far plus its weight stays
// below Max. For Max 1023, value 511 takes nine bits, since 511 + 512 is not below 1023, while 5
// takes all ten. Max 255 with value 255 stops at 127 after seven ones, as 127 + 128 is not below
// 255. With a power of two the high bits simply drop out: 300 below 256 becomes 44.
const FIntCase IntCases[] = {
    {1, 0, 0, {}, 0},
    {1, 5, 0, {}, 0},
    {2, 0, 1, {0x00}, 0},
    {2, 1, 1, {0x01}, 1},
    {2, 3, 1, {0x01}, 1},
    {3, 0, 2, {0x00}, 0},
    {3, 1, 1, {0x01}, 1},
    {3, 2, 2, {0x02}, 2},
    {255, 254, 8, {0xFE}, 254},
    {255, 127, 7, {0x7F}, 127},
    {255, 255, 7, {0x7F}, 127},
    {256, 0xA5, 8, {0xA5}, 0xA5},
    {256, 300, 8, {0x2C}, 44},
    {8, 5, 3, {0x05}, 5},
    {1023, 5, 10, {0x05, 0x00}, 5},
    {1023, 511, 9, {0xFF, 0x01}, 511},
    {1023, 1022, 10, {0xFE, 0x03}, 1022},
    {1024, 1000, 10, {0xE8, 0x03}, 1000},
    {16384, 20000, 14, {0x20, 0x0E}, 3616},
    {0x7FFFFFFF, 0x12345678, 31, {0x78, 0x56, 0x34, 0x12}, 0x12345678},
    {0x7FFFFFFF, 0x3FFFFFFF, 30, {0xFF, 0xFF, 0xFF, 0x3F}, 0x3FFFFFFF},
    {0x7FFFFFFF, 0x7FFFFFFE, 31, {0xFE, 0xFF, 0xFF, 0x7F}, 0x7FFFFFFE},
    {0x80000000, 0xFFFFFFFF, 31, {0xFF, 0xFF, 0xFF, 0x7F}, 0x7FFFFFFF},
    {0xFFFFFFFF, 0x7FFFFFFF, 31, {0xFF, 0xFF, 0xFF, 0x7F}, 0x7FFFFFFF},
    {0xFFFFFFFF, 0xFFFFFFFE, 32, {0xFE, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFE},
    {0xFFFFFFFF, 0xFFFFFFFF, 31, {0xFF, 0xFF, 0xFF, 0x7F}, 0x7FFFFFFF},
};

TEST(BitStream, IntegerCodingGolden)
{
	for (const FIntCase& C : IntCases)
	{
		SCOPED_TRACE(testing::Message() << "Max " << C.Max << " Value " << C.Value);
		FBitWriter W(64);
		// SerializeInt takes its value by reference, because the same call stores the result when
		// reading; the table row is const, so a copy is passed.
		DWORD V = C.Value;
		W.SerializeInt(V, C.Max);
		EXPECT_FALSE(W.IsError());
		EXPECT_EQ(W.GetNumBits(), C.Bits);
		EXPECT_EQ(WriterBytes(W), C.Bytes);

		// WriteInt writes the same bits.
		FBitWriter W2(64);
		W2.WriteInt(C.Value, C.Max);
		EXPECT_EQ(WriterBytes(W2), C.Bytes);

		// The reader gets the exact bit count, not whole bytes, so AtEnd below proves that it left
		// out the same bits as the writer.
		FBitReader R(W.GetData(), W.GetNumBits());
		EXPECT_EQ(R.ReadInt(C.Max), C.ReadBack);
		EXPECT_FALSE(R.IsError());
		EXPECT_EQ(R.GetPosBits(), C.Bits);
		EXPECT_TRUE(R.AtEnd());
	}
}

TEST(BitStream, IntegerAtOddOffsetsLandsAfterThePreviousBits)
{
	// Three set bits, then 1022 below 1023 (bits 0111111111 from bit 3).
	FBitWriter W(32);
	W.WriteBit(1);
	W.WriteBit(1);
	W.WriteBit(1);
	W.WriteInt(1022, 1023);
	EXPECT_EQ(W.GetNumBits(), 13);
	// 1022 is a zero followed by nine ones, low bit first. After the three set bits, bit 3 is the
	// zero (0xF7) and bits 8 to 12 are ones (0x1F).
	EXPECT_EQ(WriterBytes(W), (std::vector<BYTE>{0xF7, 0x1F}));
	FBitReader R(W.GetData(), W.GetNumBits());
	EXPECT_EQ(R.ReadBit(), 1);
	EXPECT_EQ(R.ReadBit(), 1);
	EXPECT_EQ(R.ReadBit(), 1);
	EXPECT_EQ(R.ReadInt(1023), 1022u);
	EXPECT_TRUE(R.AtEnd());
	EXPECT_FALSE(R.IsError());
}

// No value is below zero, so both directions fail without moving their position, unlike a maximum
// of 1, which also takes no bits but succeeds.
TEST(BitStream, MaximumZeroHasNoValueAndSetsTheErrorFlag)
{
	FBitWriter W(32);
	W.WriteInt(0, 0);
	EXPECT_TRUE(W.IsError());
	EXPECT_EQ(W.GetNumBits(), 0);

	const BYTE Data[] = {0xFF};
	FBitReader R(Data, 8);
	// A nonzero start value shows that the failed read stores 0 rather than leaving the variable
	// alone.
	DWORD V = 123;
	R.SerializeInt(V, 0);
	EXPECT_EQ(V, 0u);
	EXPECT_TRUE(R.IsError());
	EXPECT_EQ(R.GetPosBits(), 0);
}

TEST(BitStream, ReadIntegersStayBelowTheirMaximumWhateverTheBits)
{
	// All ones and all zeros, against maxima of every shape.
	const BYTE Ones[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
	const BYTE Zeros[] = {0, 0, 0, 0, 0};
	const DWORD Maxima[] = {1, 2, 3, 5, 7, 100, 255, 1023, 65535, 0x7FFFFFFF, 0x80000001, 0xFFFFFFFF};
	for (DWORD Max : Maxima)
	{
		// Forty bits cover the widest integer, so the error flag must stay clear. With Max 5 the
		// ones give 1 + 2 = 3 and the read stops, since 3 + 4 is not below 5.
		FBitReader R1(Ones, 40);
		EXPECT_LT(R1.ReadInt(Max), Max);
		EXPECT_FALSE(R1.IsError());
		FBitReader R0(Zeros, 40);
		EXPECT_EQ(R0.ReadInt(Max), 0u);
		EXPECT_FALSE(R0.IsError());
		// Zeros add nothing to the sum, so each weight below Max costs a bit and the full width is
		// read. Max 5 reads weights 1, 2 and 4: three bits.
		EXPECT_EQ(R0.GetPosBits(), appCeilLogTwo(Max));
	}
}

/*-----------------------------------------------------------------------------
    Mixed writes.
-----------------------------------------------------------------------------*/

TEST(BitStream, MixedBitAndByteWritesGolden)
{
	FBitWriter W(128);
	W.WriteBit(1);
	W.WriteBit(0);
	// Any nonzero byte is written as a single set bit; the reader gets 1 back, not 7.
	W.WriteBit(7);
	BYTE B = 0xFF;
	W << B;
	W.WriteInt(2, 3);
	DWORD D = 0x12345678;
	W << D;
	BYTE Five = 0x2D; // low five bits 01101
	W.SerializeBits(&Five, 5);
	W.WriteInt(511, 1023);
	_WORD Wd = 0xBEEF;
	W << Wd;
	EXPECT_FALSE(W.IsError());
	// 3 single bits + 8 + 2 + 32 + 5 + 9 + 16 = 75. The 511 takes nine bits, not ten.
	EXPECT_EQ(W.GetNumBits(), 75);
	EXPECT_EQ(W.GetNumBytes(), 10);
	// The first byte holds 1, 0, 1 and five ones of the 0xFF: 0xFD. The last holds just three
	// bits, the top ones of 0xBEEF (101), hence 0x05 with zeros above.
	EXPECT_EQ(WriterBytes(W), (std::vector<BYTE>{0xFD, 0x17, 0xCF, 0x8A, 0x46, 0xA2, 0xFD, 0x7F, 0xF7, 0x05}));

	FBitReader R(W.GetData(), W.GetNumBits());
	EXPECT_EQ(R.ReadBit(), 1);
	EXPECT_EQ(R.ReadBit(), 0);
	EXPECT_EQ(R.ReadBit(), 1);
	BYTE RB = 0;
	R << RB;
	EXPECT_EQ(RB, 0xFF);
	EXPECT_EQ(R.ReadInt(3), 2u);
	DWORD RD = 0;
	R << RD;
	EXPECT_EQ(RD, 0x12345678u);
	// The read clears the unused high bits of the byte; had it kept them, 0xAA would leave 0xAD
	// here instead of 0x0D.
	BYTE RFive = 0xAA;
	R.SerializeBits(&RFive, 5);
	EXPECT_EQ(RFive, 0x0D);
	EXPECT_EQ(R.ReadInt(1023), 511u);
	_WORD RW = 0;
	R << RW;
	EXPECT_EQ(RW, 0xBEEF);
	EXPECT_TRUE(R.AtEnd());
	EXPECT_FALSE(R.IsError());
}

TEST(BitStream, ArchiveIntegerIsLittleEndianWhenAligned)
{
	FBitWriter W(64);
	DWORD D = 0x12345678;
	W << D;
	EXPECT_EQ(WriterBytes(W), (std::vector<BYTE>{0x78, 0x56, 0x34, 0x12}));
	FLOAT F = 1.0f; // 0x3F800000
	W << F;
	EXPECT_EQ(WriterBytes(W), (std::vector<BYTE>{0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F}));
}

TEST(BitStream, ArchiveFlags)
{
	FBitWriter W(8);
	EXPECT_TRUE(W.IsSaving());
	EXPECT_FALSE(W.IsLoading());
	EXPECT_TRUE(W.IsPersistent());
	EXPECT_TRUE(W.IsNet());
	// The raw value carries the top bit as a marker on top of the version, and NetVer returns the
	// version without it.
	EXPECT_EQ(static_cast<DWORD>(W.NetVerRaw()), 0x80000000u | FArchive::DEFAULT_NET_VERSION);
	EXPECT_EQ(W.NetVer(), FArchive::DEFAULT_NET_VERSION);
	EXPECT_FALSE(W.IsError());

	FBitReader R(nullptr, 8);
	EXPECT_TRUE(R.IsLoading());
	EXPECT_FALSE(R.IsSaving());
	EXPECT_TRUE(R.IsPersistent());
	EXPECT_TRUE(R.IsNet());
	EXPECT_EQ(R.NetVer(), FArchive::DEFAULT_NET_VERSION);
	EXPECT_FALSE(R.IsError());
}

/*-----------------------------------------------------------------------------
    Writer capacity.
-----------------------------------------------------------------------------*/

TEST(BitStream, WriterOfCapacityZeroAcceptsNothing)
{
	FBitWriter W(0);
	EXPECT_EQ(W.GetNumBytes(), 0);
	W.WriteInt(0, 1); // no bits: never fails
	EXPECT_FALSE(W.IsError());
	// Even a zero bit needs room, in contrast to the integer above, whose maximum of 1 takes none.
	W.WriteBit(0);
	EXPECT_TRUE(W.IsError());
	EXPECT_EQ(W.GetNumBits(), 0);
	EXPECT_EQ(W.GetNumBytes(), 0);

	// A negative capacity becomes 0, after which the writer refuses data in the same way as W.
	FBitWriter N(-5);
	EXPECT_EQ(N.GetMaxBits(), 0);
	BYTE B = 1;
	N << B;
	EXPECT_TRUE(N.IsError());
	EXPECT_EQ(N.GetNumBits(), 0);
}

// A write that does not fit is refused whole: ten bits with nine left store nothing, so no
// half-written value stays in the stream. The flag is sticky, yet it does not block a later write
// that fits.
TEST(BitStream, OverflowLeavesTheWriterUnchangedAndLaterFitsStillWork)
{
	FBitWriter W(16);
	W.WriteInt(0x7F, 128); // 7 bits, 9 left
	const std::vector<BYTE> Before = WriterBytes(W);
	const BYTE Ones[] = {0xFF, 0xFF};
	// SerializeBits takes a non-const pointer because the same call fills the buffer when reading;
	// a writer only reads from it, so the cast is harmless here.
	W.SerializeBits(const_cast<BYTE*>(Ones), 10);
	EXPECT_TRUE(W.IsError());
	EXPECT_EQ(W.GetNumBits(), 7);
	EXPECT_EQ(WriterBytes(W), Before);
	W.SerializeBits(const_cast<BYTE*>(Ones), 9);
	EXPECT_EQ(W.GetNumBits(), 16);
	EXPECT_EQ(WriterBytes(W), (std::vector<BYTE>{0xFF, 0xFF}));
	EXPECT_TRUE(W.IsError()); // the flag stays
}

// Room is checked against the width of the maximum, not the bits the value will take. A caller
// that sizes a buffer by the shorter count, nine bits here, gets an error.
TEST(BitStream, IntegerCapacityIsCheckedForTheFullWidth)
{
	FBitWriter W(9);
	W.WriteInt(511, 1023); // needs only 9 bits, but the width is 10
	EXPECT_TRUE(W.IsError());
	EXPECT_EQ(W.GetNumBits(), 0);
	EXPECT_EQ(W.GetData()[0], 0);

	FBitWriter W2(16);
	W2.WriteInt(511, 1023);
	EXPECT_FALSE(W2.IsError());
	EXPECT_EQ(W2.GetNumBits(), 9);
}

TEST(BitStream, HugeAndNegativeWriteCountsSetTheErrorFlag)
{
	FBitWriter W(64);
	BYTE Src[8] = {};
	// Src has eight bytes, so the count must be refused before the source is read.
	W.SerializeBits(Src, INT_MAX);
	EXPECT_TRUE(W.IsError());
	FBitWriter W2(64);
	W2.SerializeBits(Src, -1);
	EXPECT_TRUE(W2.IsError());
	FBitWriter W3(64);
	// 0x20000001 * 8 is 0x100000008. Cut to 32 bits that is 8, which would seem to fit in the 64
	// bits of room.
	W3.Serialize(Src, 0x20000001); // bytes * 8 is beyond 32 bits
	EXPECT_TRUE(W3.IsError());
	FBitWriter W4(64);
	W4.Serialize(Src, -3);
	EXPECT_TRUE(W4.IsError());
	EXPECT_EQ(W.GetNumBits() + W2.GetNumBits() + W3.GetNumBits() + W4.GetNumBits(), 0);
}

/*-----------------------------------------------------------------------------
    Marks.
-----------------------------------------------------------------------------*/

TEST(BitStream, PopClearsBitsFromTheMark)
{
	FBitWriter W(64);
	// 0x1FFF is the largest value below 1 << 13, so the mark lands in the middle of the second
	// byte and Pop has to clear part of a byte.
	W.WriteInt(0x1FFF, 1u << 13); // bits 0-12
	const FBitWriterMark Mark(W);
	EXPECT_EQ(Mark.GetNumBits(), 13);
	for (INT i = 13; i < 40; i++)
		W.WriteBit(1);
	EXPECT_EQ(WriterBytes(W), (std::vector<BYTE>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
	// Pop moves the position back to 13 and zeroes what followed: byte 1 keeps its low five bits
	// (0x1F) and bytes 2 to 4 become 0.
	Mark.Pop(W);
	EXPECT_EQ(W.GetNumBits(), 13);
	const BYTE* Data = W.GetData();
	EXPECT_EQ(Data[0], 0xFF);
	EXPECT_EQ(Data[1], 0x1F);
	EXPECT_EQ(Data[2], 0);
	EXPECT_EQ(Data[3], 0);
	EXPECT_EQ(Data[4], 0);
	// The cleared bits can be written again.
	W.WriteBit(0);
	W.WriteBit(1);
	// Bit 13 is 0 and bit 14 is 1, so 0x1F + 0x40 = 0x5F. A set bit left over at 13 would show as
	// 0x7F.
	EXPECT_EQ(Data[1], 0x5F);
}

TEST(BitStream, PopRestoresTheErrorFlag)
{
	FBitWriter W(8);
	W.WriteBit(1);
	const FBitWriterMark Mark(W);
	// Only seven bits are left, so this write sets the flag after the mark was taken.
	W.WriteInt(0, 1024); // 10 bits do not fit
	EXPECT_TRUE(W.IsError());
	Mark.Pop(W);
	EXPECT_FALSE(W.IsError());
	EXPECT_EQ(W.GetNumBits(), 1);

	W.SetOverflowed();
	const FBitWriterMark ErrorMark(W);
	EXPECT_TRUE(ErrorMark.bWasError);
	// A default mark stands for bit 0 without an error, so popping it empties the writer and
	// clears its flag.
	FBitWriterMark Empty;
	EXPECT_EQ(Empty.GetNumBits(), 0);
	Empty.Pop(W);
	EXPECT_FALSE(W.IsError());
	EXPECT_EQ(W.GetNumBits(), 0);
	EXPECT_EQ(W.GetData()[0], 0);
	// Pop copies the saved flag in both directions: it also sets an error that has been cleared
	// since.
	ErrorMark.Pop(W);
	EXPECT_TRUE(W.IsError());
}

// A mark at bit 40 has no place in a writer of 16 bits. Misuse of this kind ends the process with
// an assertion instead of setting the error flag, so a mark belongs with the writer it was taken
// from.
TEST(BitStreamDeathTest, PopOfAMarkBeyondTheWriterIsFatal)
{
	FBitWriter Big(64);
	for (INT i = 0; i < 40; i++)
		Big.WriteBit(1);
	const FBitWriterMark Mark(Big);
	// The statement runs in a child process, so its exit does not end the test run.
	EXPECT_EXIT(
	    {
		    FBitWriter Small(16);
		    Mark.Pop(Small);
	    },
	    testing::ExitedWithCode(1), "Assertion failed");
}

/*-----------------------------------------------------------------------------
    Readers over short and hostile data.
-----------------------------------------------------------------------------*/

TEST(BitStream, ReaderOfTwelveBits)
{
	// The upper four bits of 0xFC are set, so a read beyond bit 12 that looked at the data would
	// return 1 instead of 0.
	const BYTE Data[] = {0xA5, 0xFC};
	FBitReader R(Data, 12);
	EXPECT_EQ(R.GetNumBytes(), 2);
	EXPECT_EQ(R.GetNumBits(), 12);
	const INT Expected[] = {1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 1};
	for (INT i = 0; i < 12; i++)
	{
		EXPECT_FALSE(R.AtEnd());
		EXPECT_EQ(R.ReadBit(), Expected[i]) << i;
	}
	EXPECT_TRUE(R.AtEnd());
	EXPECT_FALSE(R.IsError());
	// The bits of the last byte past the count are never read.
	EXPECT_EQ(R.ReadBit(), 0);
	EXPECT_TRUE(R.IsError());
	EXPECT_EQ(R.GetPosBits(), 12);
}

TEST(BitStream, ExhaustedReaderGivesZerosAndTheErrorFlag)
{
	const BYTE Data[] = {0xFF};
	FBitReader R(Data, 8);
	BYTE Out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
	// One bit more than there is: the read fails whole, zeroes the bytes it was asked to fill and
	// stays at bit 0, so the eight bits can still be read afterwards.
	R.SerializeBits(Out, 9);
	EXPECT_TRUE(R.IsError());
	EXPECT_EQ(Out[0], 0);
	EXPECT_EQ(Out[1], 0);
	EXPECT_EQ(Out[2], 0xAA); // only (9 + 7) / 8 bytes are touched
	EXPECT_EQ(R.GetPosBits(), 0);
	EXPECT_FALSE(R.AtEnd() && R.GetPosBits() == R.GetNumBits());

	// A read that fits still works after the error.
	R.SerializeBits(Out, 8);
	EXPECT_EQ(Out[0], 0xFF);
	EXPECT_TRUE(R.AtEnd());

	BYTE One = 0xAA;
	R.SerializeBits(&One, 1);
	EXPECT_EQ(One, 0);

	DWORD D = 0xDEADBEEF;
	R << D;
	EXPECT_EQ(D, 0u);
	EXPECT_EQ(R.GetPosBits(), 8);
}

TEST(BitStream, ShortReadOfAnIntegerKeepsTheLowBits)
{
	const BYTE Data[] = {0x05};
	FBitReader R(Data, 3);
	// Unlike SerializeBits, an integer read goes bit by bit. It takes 1, 0, 1 from the data,
	// making 5, and fails at the fourth bit, so the position does move.
	EXPECT_EQ(R.ReadInt(1024), 5u); // 3 of 10 bits
	EXPECT_TRUE(R.IsError());
	EXPECT_EQ(R.GetPosBits(), 3);

	FBitReader Empty(nullptr, 0);
	EXPECT_TRUE(Empty.AtEnd());
	EXPECT_EQ(Empty.ReadInt(0xFFFFFFFF), 0u);
	EXPECT_TRUE(Empty.IsError());
	EXPECT_EQ(Empty.ReadInt(1), 0u); // nothing to read for a maximum of 1
}

TEST(BitStream, HostileReadCountsNeverReadOutOfBounds)
{
	// Exactly sized heap block, so the sanitizer build sees any overrun.
	std::vector<BYTE> Data(3, 0xFF);
	FBitReader R(Data.data(), 20);
	std::vector<BYTE> Out(3, 0x11);
	// Bit 20 still lies inside the third byte; the refusal comes from the bit count, not from the
	// end of the memory. All three bytes of Out are zeroed.
	R.SerializeBits(Out.data(), 21);
	EXPECT_TRUE(R.IsError());
	EXPECT_EQ(Out, (std::vector<BYTE>{0, 0, 0}));

	FBitReader R2(Data.data(), 20);
	R2.SerializeBits(Out.data(), -1);
	EXPECT_TRUE(R2.IsError());
	R2.Serialize(Out.data(), -1);
	R2.Serialize(Out.data(), 3); // 24 bits of 20
	// The source is all ones, so a refused read that had copied anything would show here.
	EXPECT_EQ(Out, (std::vector<BYTE>{0, 0, 0}));
	EXPECT_EQ(R2.GetPosBits(), 0);
}

TEST(BitStream, ReaderBuiltFromNullOrNegativeCounts)
{
	// Null data with a positive count acts as that many zero bits. An integer below 1 << 20 uses
	// up exactly the 20 bits, without an error.
	FBitReader Null(nullptr, 20);
	EXPECT_EQ(Null.GetNumBits(), 20);
	EXPECT_EQ(Null.GetNumBytes(), 3);
	EXPECT_EQ(Null.ReadInt(1u << 20), 0u);
	EXPECT_FALSE(Null.IsError());

	const BYTE Data[] = {0xFF};
	// A negative count sets the flag in the constructor and leaves a reader of zero bits, although
	// the data pointer is valid.
	FBitReader Neg(Data, -8);
	EXPECT_TRUE(Neg.IsError());
	EXPECT_EQ(Neg.GetNumBits(), 0);
	EXPECT_EQ(Neg.ReadBit(), 0);
}

TEST(BitStream, ReaderReportsBytePositionsForBoundedLoads)
{
	const BYTE Data[] = {1, 2, 3};
	FBitReader R(Data, 20);
	EXPECT_EQ(R.BytesLeft(), 3);
	R.ReadBit();
	// 19 bits left: never understated.
	EXPECT_EQ(R.BytesLeft(), 3);
	BYTE B = 0;
	R << B;
	// 20 - 1 - 8 = 11 bits are left, rounded up to 2 bytes. Rounding down would reject loads that
	// still fit.
	EXPECT_EQ(R.BytesLeft(), 2);
	EXPECT_GE(R.BytesLeft() * 8, R.GetBitsLeft());

	// A hostile array count is refused before anything is allocated.
	const BYTE Count[] = {0x7F, 0xFF, 0xFF, 0xFF, 0x7F}; // large compact index
	FBitReader A(Count, 40);
	TArray<INT> Ints;
	A << Ints;
	EXPECT_TRUE(A.IsError());
	EXPECT_EQ(Ints.Num(), 0);
}

/*-----------------------------------------------------------------------------
    SetData.
-----------------------------------------------------------------------------*/

TEST(BitStream, SetDataTakesTheNextBitsOfAnotherReader)
{
	const BYTE Data[] = {0xB4, 0x5A, 0xFF};
	FBitReader Src(Data, 24);
	// Skipping two bits makes the later copy start inside a byte.
	Src.ReadBit();
	Src.ReadBit();
	FBitReader Sub(nullptr, 0);
	// The flag is set first to show that SetData clears it in the receiving reader.
	Sub.SetOverflowed();
	Sub.SetData(Src, 13);
	EXPECT_FALSE(Sub.IsError());
	EXPECT_FALSE(Src.IsError());
	EXPECT_EQ(Sub.GetNumBits(), 13);
	EXPECT_EQ(Sub.GetPosBits(), 0);
	// The source moves past the bits it handed over: 2 + 13 = 15.
	EXPECT_EQ(Src.GetPosBits(), 15);
	for (INT i = 0; i < 13; i++)
		EXPECT_EQ(Sub.ReadBit(), BitAt(Data, 2 + i)) << i;
	EXPECT_TRUE(Sub.AtEnd());
}

TEST(BitStream, SetDataBeyondTheSourceTakesNothing)
{
	const BYTE Data[] = {0xFF, 0xFF};
	// One bit of 16 is read first, so 15 are left and 17 is too many.
	const INT Counts[] = {17, INT_MAX, -1};
	for (INT Count : Counts)
	{
		FBitReader Src(Data, 16);
		Src.ReadBit();
		FBitReader Sub(Data, 16);
		Sub.SetData(Src, Count);
		// The error goes to the source, which could not deliver; the receiver ends up empty but
		// without an error. Sub starts with 16 bits, so its count of 0 shows that the old content
		// is dropped.
		EXPECT_TRUE(Src.IsError()) << Count;
		EXPECT_FALSE(Sub.IsError());
		EXPECT_EQ(Sub.GetNumBits(), 0);
		EXPECT_EQ(Sub.GetNumBytes(), 0);
		EXPECT_TRUE(Sub.AtEnd());
		EXPECT_EQ(Src.GetPosBits(), 1);
	}
}

/*-----------------------------------------------------------------------------
    appBitsCpy against a bit-at-a-time model.
-----------------------------------------------------------------------------*/

TEST(BitStream, BitsCpyMatchesTheBitMapping)
{
	FTestRandom Rand(0x5EED);
	for (INT Iter = 0; Iter < 3000; Iter++)
	{
		// Offsets of 0 to 23 cover each bit position within a byte and also starts in the second
		// or third byte.
		const INT SrcBit = static_cast<INT>(Rand.Below(24));
		const INT DestBit = static_cast<INT>(Rand.Below(24));
		// The first half stays below 20 bits, where a copy often begins and ends in the same or
		// the next byte; the second half reaches 299.
		const INT Count = static_cast<INT>(Rand.Below(Iter < 1500 ? 20 : 300));
		// Exactly the bytes the copy may touch, so an overrun is caught by
		// the sanitizer build.
		std::vector<BYTE> Src(static_cast<SIZE_T>((SrcBit + Count + 7) / 8));
		std::vector<BYTE> Dest(static_cast<SIZE_T>((DestBit + Count + 7) / 8));
		for (BYTE& B : Src)
			B = static_cast<BYTE>(Rand.Next());
		for (BYTE& B : Dest)
			B = static_cast<BYTE>(Rand.Next());
		const std::vector<BYTE> Old = Dest;
		appBitsCpy(Dest.data(), DestBit, Src.data(), SrcBit, Count);
		// Walks the whole destination, not just the copied range, so a changed neighbour bit in
		// the first or last byte is found. With SrcBit 5, DestBit 10 and Count 4, bits 10 to 13
		// must equal source bits 5 to 8 and the others their old values.
		for (INT k = 0; k < static_cast<INT>(Dest.size()) * 8; k++)
		{
			const INT Want =
			    (k >= DestBit && k < DestBit + Count) ? BitAt(Src.data(), SrcBit + k - DestBit) : BitAt(Old.data(), k);
			ASSERT_EQ(BitAt(Dest.data(), k), Want)
			    << "SrcBit " << SrcBit << " DestBit " << DestBit << " Count " << Count << " bit " << k;
		}
	}
}

TEST(BitStream, BitsCpyOfNothingTouchesNothing)
{
	BYTE Dest = 0x5A;
	// With a count of zero or less the source may be null, as it is not read.
	appBitsCpy(&Dest, 3, nullptr, 0, 0);
	appBitsCpy(&Dest, 3, nullptr, 0, -4);
	EXPECT_EQ(Dest, 0x5A);
	// GShift[n] is the single bit n and GMask[n] is the n bits below it, so GMask[0] is empty.
	EXPECT_EQ(GShift[0], 0x01);
	EXPECT_EQ(GShift[7], 0x80);
	EXPECT_EQ(GMask[0], 0x00);
	EXPECT_EQ(GMask[7], 0x7F);
}

/*-----------------------------------------------------------------------------
    Random round trips.
-----------------------------------------------------------------------------*/

TEST(BitStream, RandomSequencesRoundTrip)
{
	enum EOp
	{
		OP_Bit,
		OP_Int,
		OP_Bits,
		OP_Bytes,
		OP_Dword,
		// The number of kinds, used as the range for the random pick; a new kind goes before it.
		OP_Count
	};
	// One write as it was made. The stream carries no types or lengths, so the replay needs the
	// kind, maximum and bit count from here, in the same order.
	struct FOp
	{
		EOp Op;
		DWORD Max;
		DWORD Value;
		std::vector<BYTE> Data;
		INT Bits;
	};
	FTestRandom Rand(20240611);
	for (INT Round = 0; Round < 200; Round++)
	{
		std::vector<FOp> Ops;
		FBitWriter W(8192);
		// The largest write is 39 bytes, 312 bits, so with more than 600 bits left no write can
		// overflow.
		while (W.GetBitsLeft() > 600)
		{
			FOp Op{static_cast<EOp>(Rand.Below(OP_Count)), 0, 0, {}, 0};
			switch (Op.Op)
			{
			case OP_Bit:
				Op.Value = Rand.Below(2);
				// A set bit is passed as a random byte from 1 to 255, and the reader must still
				// return 1.
				W.WriteBit(static_cast<BYTE>(Op.Value ? Rand.Below(255) + 1 : 0));
				break;
			case OP_Int:
			{
				// The last shape is made odd so that the maximum cannot be 0, which would set the
				// error flag.
				const DWORD Shapes[] = {1, 2, 3, 7, 8, 255, 256, 1023, 16384, 0x7FFFFFFF, 0xFFFFFFFF, Rand.Next() | 1};
				Op.Max = Shapes[Rand.Below(ARRAY_COUNT(Shapes))];
				// Kept below Max, since a larger value would not come back unchanged.
				Op.Value = Rand.Below(Op.Max);
				W.WriteInt(Op.Value, Op.Max);
				break;
			}
			case OP_Bits:
				Op.Bits = static_cast<INT>(Rand.Below(200));
				Op.Data.resize(static_cast<SIZE_T>((Op.Bits + 7) / 8));
				for (BYTE& B : Op.Data)
					B = static_cast<BYTE>(Rand.Next());
				// The reader zeroes the unused bits of the last byte, so they must be zero here
				// for the comparison: 13 bits keep the low five. The test also keeps back() away
				// from an empty vector when Bits is 0.
				if (Op.Bits & 7)
					Op.Data.back() &= GMask[Op.Bits & 7];
				W.SerializeBits(Op.Data.data(), Op.Bits);
				break;
			case OP_Bytes:
				Op.Data.resize(Rand.Below(40));
				for (BYTE& B : Op.Data)
					B = static_cast<BYTE>(Rand.Next());
				W.Serialize(Op.Data.data(), static_cast<INT>(Op.Data.size()));
				break;
			default:
				Op.Value = Rand.Next();
				W << Op.Value;
				break;
			}
			Ops.push_back(Op);
		}
		ASSERT_FALSE(W.IsError());

		FBitReader R(W.GetData(), W.GetNumBits());
		for (SIZE_T i = 0; i < Ops.size(); i++)
		{
			const FOp& Op = Ops[i];
			SCOPED_TRACE(testing::Message() << "round " << Round << " op " << i);
			switch (Op.Op)
			{
			case OP_Bit:
				ASSERT_EQ(R.ReadBit(), Op.Value);
				break;
			case OP_Int:
				ASSERT_EQ(R.ReadInt(Op.Max), Op.Value);
				break;
			case OP_Bits:
			{
				// The spare byte provides a buffer even for 0 bits and is dropped before the
				// comparison; the 0xCC filling exposes bytes the read did not set.
				std::vector<BYTE> Out(Op.Data.size() + 1, 0xCC);
				R.SerializeBits(Out.data(), Op.Bits);
				Out.pop_back();
				ASSERT_EQ(Out, Op.Data);
				break;
			}
			case OP_Bytes:
			{
				std::vector<BYTE> Out(Op.Data.size());
				R.Serialize(Out.data(), static_cast<INT>(Out.size()));
				ASSERT_EQ(Out, Op.Data);
				break;
			}
			default:
			{
				DWORD V = 0;
				R << V;
				ASSERT_EQ(V, Op.Value);
				break;
			}
			}
		}
		// Ending exactly at the last bit shows that each read took as many bits as its write.
		EXPECT_TRUE(R.AtEnd());
		EXPECT_FALSE(R.IsError());
	}
}

TEST(BitStream, RandomGarbageNeverLeavesTheReader)
{
	// Reads of every kind over random short buffers: the position never
	// passes the end and integers stay below their maximum.
	FTestRandom Rand(77);
	for (INT Round = 0; Round < 500; Round++)
	{
		std::vector<BYTE> Data(Rand.Below(12) + 1);
		for (BYTE& B : Data)
			B = static_cast<BYTE>(Rand.Next());
		// Takes off up to seven bits, so the end often falls inside the last byte; the smallest
		// reader has one bit.
		FBitReader R(Data.data(), static_cast<INT>(Data.size() * 8 - Rand.Below(8)));
		BYTE Out[64];
		for (INT Step = 0; Step < 20; Step++)
		{
			switch (Rand.Below(4))
			{
			case 0:
				R.ReadBit();
				break;
			case 1:
			{
				// May be 0, for which no result could be below it, hence the check before the
				// assertion.
				const DWORD Max = Rand.Next();
				const DWORD V = R.ReadInt(Max);
				if (Max)
				{
					ASSERT_LT(V, Max);
				}
				break;
			}
			case 2:
				// At most 511 bits, or 64 bytes. The limit must follow the size of Out, because a
				// refused read still zeroes the requested bytes.
				R.SerializeBits(Out, static_cast<INT>(Rand.Below(sizeof(Out) * 8)));
				break;
			default:
				R.Serialize(Out, static_cast<INT>(Rand.Below(sizeof(Out))));
				break;
			}
			ASSERT_LE(R.GetPosBits(), R.GetNumBits());
		}
	}
}
} // namespace
