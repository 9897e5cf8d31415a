/*
 * Tests UUID creation through the global functions appCreateGuid and appGetGUID, and in detail
 * through FGuidGenerator, which takes its clock and address as function pointers. The fakes behind
 * those pointers read file-level globals, so a generator test calls ResetFakes first, then seeds a
 * generator, moves the clock by hand and creates UUIDs. StampOf and ClockSeqOf take the fields
 * apart again for comparison.
 */
#include "ZrChar.h"
#include "ZrGuid.h"
#include "ZrMem.h"
#include "ZrPlatform.h"
#include "ZrThreads.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace
{
// A clock the test moves by hand.
QWORD GFakeNow = 0;
INT GFakeCalls = 0;
INT GFakeMoveAfter = -1; // calls after which the clock jumps by one tick
QWORD FakeClock()
{
	GFakeCalls++;
	// The call is counted before the comparison: with GFakeMoveAfter = 5, calls one to five return
	// GFakeNow and the sixth GFakeNow + 1. A negative value turns the jump off.
	if (GFakeMoveAfter >= 0 && GFakeCalls > GFakeMoveAfter)
		return GFakeNow + 1;
	return GFakeNow;
}
DWORD GFakeAddress = 0;
DWORD FakeAddress()
{
	return GFakeAddress;
}
void ResetFakes(QWORD Now, DWORD Address)
{
	GFakeNow = Now;
	GFakeCalls = 0;
	GFakeMoveAfter = -1;
	GFakeAddress = Address;
}

FGuid Make(FGuidGenerator& Gen)
{
	BYTE Bytes[16];
	Gen.Create(Bytes);
	return FGuid::FromBytes(Bytes);
}
QWORD StampOf(const FGuid& G)
{
	// Joins the 60-bit timestamp from its top 12 bits (low end of B), middle 16 (high half of B)
	// and low 32 (A). The mask drops the version digit: A = 0x6789ABD7 and B = 0x234511DE give
	// 0x01DE23456789ABD7.
	return (QWORD(G.B & 0x0FFF) << 48) | (QWORD(G.B >> 16) << 32) | G.A;
}
DWORD ClockSeqOf(const FGuid& G)
{
	// The mask removes the two variant bits that sit above the 14-bit sequence.
	return (G.C >> 16) & 0x3FFF;
}

struct FHostLock
{
	FCriticalSection Section;
	FCriticalSection* Saved;
	// The destructor body runs before Section is destroyed, so the global pointer never refers to
	// a dead section.
	FHostLock() : Saved(gethostbyname_mutex) { gethostbyname_mutex = &Section; }
	~FHostLock() { gethostbyname_mutex = Saved; }
};
} // namespace

TEST(Guid, TenThousandAreUniqueWithVersionAndVariantBits)
{
	FHostLock Lock;
	std::set<std::tuple<DWORD, DWORD, DWORD, DWORD>> Seen;
	for (INT i = 0; i < 10000; i++)
	{
		const FGuid G = appCreateGuid();
		BYTE Bytes[16];
		G.ToBytes(Bytes);
		ASSERT_EQ(Bytes[6] >> 4, 0x1) << i;
		ASSERT_EQ(Bytes[8] >> 6, 0x2) << i;
		ASSERT_TRUE(Seen.insert({G.A, G.B, G.C, G.D}).second) << "duplicate at " << i;
	}
}

// A buffer gets exactly the 16 bytes of a new UUID; a null pointer gets
// nothing and the process goes on making them.
TEST(Guid, FillsSixteenBytesAndIgnoresANullPointer)
{
	FHostLock Lock;
	BYTE Buffer[24];
	appMemset(Buffer, 0xA5, sizeof(Buffer));
	// Writing at offset 4 leaves four marker bytes on each side of the UUID, so a write past
	// either end shows.
	appGetGUID(Buffer + 4);
	for (INT i : {0, 1, 2, 3, 20, 21, 22, 23})
		EXPECT_EQ(Buffer[i], 0xA5) << "byte " << i << " outside the UUID was written";
	EXPECT_EQ(Buffer[4 + 6] >> 4, 0x1);
	EXPECT_EQ(Buffer[4 + 8] >> 6, 0x2);
	const FGuid First = FGuid::FromBytes(Buffer + 4);

	appGetGUID(nullptr);

	BYTE Next[16];
	appGetGUID(Next);
	const FGuid Second = FGuid::FromBytes(Next);
	EXPECT_NE(Second, First);
	EXPECT_GT(StampOf(Second), StampOf(First));
}

TEST(Guid, FieldsHoldTheTimestampAndClockSequence)
{
	const QWORD Now = 0x01DE23456789ABCDull;
	ResetFakes(Now, 0);
	FGuidGenerator Gen(FakeClock, FakeAddress);
	Gen.Seed(12345);
	GFakeNow = Now + 10;
	const FGuid G = Make(Gen);
	EXPECT_EQ(StampOf(G), Now + 10);
	EXPECT_EQ(G.A, DWORD(Now + 10));
	EXPECT_EQ(G.B >> 16, DWORD((Now >> 32) & 0xFFFF));
	EXPECT_EQ(G.B & 0xF000, 0x1000u);
	EXPECT_EQ(ClockSeqOf(G), Gen.GetClockSeq() & 0x3FFFu);
}

TEST(Guid, SameTickDiffersByTheAdjustmentNotTheClockSequence)
{
	ResetFakes(0x01DE000000000000ull, 0);
	FGuidGenerator Gen(FakeClock, FakeAddress);
	Gen.Seed(777);
	const FGuid First = Make(Gen);
	const FGuid Second = Make(Gen);
	EXPECT_EQ(StampOf(Second), StampOf(First) + 1);
	EXPECT_EQ(ClockSeqOf(Second), ClockSeqOf(First));
	EXPECT_EQ(Gen.GetTimeLast(), GFakeNow); // the unadjusted time is kept
}

TEST(Guid, ClockGoingBackAdvancesTheClockSequence)
{
	ResetFakes(0x01DE000000001000ull, 0);
	FGuidGenerator Gen(FakeClock, FakeAddress);
	Gen.Seed(4242);
	const FGuid Before = Make(Gen);
	GFakeNow -= 500;
	const FGuid After = Make(Gen);
	// Only the sequence tells the two apart reliably here: it moves by one, while the stamp is the
	// plain earlier time with no adjustment.
	EXPECT_EQ(ClockSeqOf(After), (ClockSeqOf(Before) + 1) & 0x3FFF);
	EXPECT_EQ(StampOf(After), GFakeNow);
}

TEST(Guid, ClockSequenceWrapsToOneNeverZero)
{
	// Find a seed whose clock sequence is 0x3FFF in its low 14 bits.
	ResetFakes(0x01DE000000001000ull, 0);
	FGuidGenerator Gen(FakeClock, FakeAddress);
	DWORD Seed = 0;
	// The break leaves Gen seeded with the match; if the limit is reached first, the assertion
	// below stops the test.
	for (; Seed < 4000000; Seed++)
	{
		Gen.Seed(Seed);
		if ((Gen.GetClockSeq() & 0x3FFF) == 0x3FFF)
			break;
	}
	ASSERT_EQ(Gen.GetClockSeq() & 0x3FFF, 0x3FFF);
	GFakeNow -= 1;
	const FGuid After = Make(Gen);
	// 0x3FFF + 1 is 0 in 14 bits, and 1 is used in its place.
	EXPECT_EQ(ClockSeqOf(After), 1u);
}

TEST(Guid, WaitsForTheClockAfter32767InOneTick)
{
	ResetFakes(0x01DE000000002000ull, 0);
	FGuidGenerator Gen(FakeClock, FakeAddress);
	Gen.Seed(99);
	FGuid Last;
	for (INT i = 0; i < 32767; i++)
		Last = Make(Gen);
	// The first UUID after seeding in an unmoved tick already carries an adjustment of 1, so the
	// 32767th carries 32767.
	EXPECT_EQ(StampOf(Last), GFakeNow + 32767);
	// The next one must wait until the clock has moved.
	GFakeMoveAfter = GFakeCalls + 5;
	// Five more clock readings stay on the old tick and the next is one later. The adjustment then
	// starts from zero, so the stamp is exactly GFakeNow + 1; GFakeNow itself does not change.
	const FGuid Next = Make(Gen);
	EXPECT_EQ(StampOf(Next), GFakeNow + 1);
	EXPECT_GT(GFakeCalls, GFakeMoveAfter);
}

TEST(Guid, NodeIsTheAddressOrRandomWithoutOne)
{
	ResetFakes(0x01DE000000003000ull, 0x0100007Fu); // 127.0.0.1 as it lies in memory
	FGuidGenerator Gen(FakeClock, FakeAddress);
	Gen.Seed(1);
	BYTE Bytes[16];
	Gen.Create(Bytes);
	EXPECT_EQ(Bytes[10], 127);
	EXPECT_EQ(Bytes[11], 0);
	EXPECT_EQ(Bytes[12], 0);
	EXPECT_EQ(Bytes[13], 1);

	// Without an address the first four node bytes come from the stream and
	// differ between differently seeded generators.
	GFakeAddress = 0;
	FGuidGenerator A(FakeClock, FakeAddress), B(FakeClock, FakeAddress);
	A.Seed(1000);
	B.Seed(2000);
	BYTE BytesA[16], BytesB[16];
	A.Create(BytesA);
	B.Create(BytesB);
	EXPECT_NE(appMemcmp(BytesA + 10, BytesB + 10, 4), 0);
}

TEST(Guid, SameSeedGivesTheSameGuids)
{
	ResetFakes(0x01DE000000004000ull, 0);
	FGuidGenerator A(FakeClock, FakeAddress), B(FakeClock, FakeAddress);
	A.Seed(31337);
	B.Seed(31337);
	for (INT i = 0; i < 100; i++)
	{
		// Equal seeds are not enough for equal UUIDs; both generators must also read the same
		// time, so the clock moves once per round, before either is used.
		GFakeNow += 3;
		EXPECT_EQ(Make(A), Make(B)) << i;
	}
}

TEST(Guid, TextAndBytes)
{
	const FGuid G(0x1u, 0xABCDEF01u, 0x80000000u, 0xFFFFFFFFu);
	EXPECT_EQ(appStrcmp(*G.String(), TEXT("00000001ABCDEF0180000000FFFFFFFF")), 0);
	BYTE Bytes[16];
	G.ToBytes(Bytes);
	// Fields are stored with the high byte first, so B = 0xABCDEF01 starts with 0xAB at byte 4 and
	// ends with 0x01 at byte 7.
	EXPECT_EQ(Bytes[4], 0xAB);
	EXPECT_EQ(Bytes[7], 0x01);
	EXPECT_EQ(FGuid::FromBytes(Bytes), G);
	EXPECT_TRUE(G.IsValid());
	FGuid Z = G;
	Z.Invalidate();
	EXPECT_FALSE(Z.IsValid());
	EXPECT_NE(Z, G);
}

TEST(Guid, SystemTimestampCountsFrom1582)
{
	// 1 January 2020 in 100 ns steps since 15 October 1582.
	const QWORD Year2020 = 1577836800ull * 10000000ull + GUID_EPOCH_OFFSET;
	EXPECT_GT(FGuidGenerator::SystemTimestamp(), Year2020);
}
