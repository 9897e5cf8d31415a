// The default cylinder checks and the check result record.
#include "Engine.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Serves as the cylinder's position and as filler for the normal of the misses, which is not
// compared.
const FVector Origin(0, 0, 0);
// The cylinder of every case: radius 10, half-height 20, centred at the origin.
constexpr FLOAT R = 10.f, H = 20.f;

struct FLineCase
{
	const char* Name;
	FVector Start, End, Extent;
	// CYLHIT_Inside is kept apart from CYLHIT_Swept because the time alone cannot tell them apart:
	// both can be 0.
	ECylinderLineHit Expected;
	FLOAT Time;     // expected time on a hit (to 1e-4)
	FVector Normal; // expected normal on a hit
};
} // namespace

TEST(CheckResult, FreshRecordHoldsTheNoHitValues)
{
	FCheckResult Hit;
	EXPECT_EQ(Hit.Next, nullptr);
	EXPECT_EQ(Hit.Actor, nullptr);
	EXPECT_EQ(Hit.Primitive, nullptr);
	EXPECT_EQ(Hit.Material, nullptr);
	// A time of 1 is the whole length of the sweep, so a record that no check has written reads as
	// a clear path.
	EXPECT_EQ(Hit.Time, 1.f);
	EXPECT_EQ(Hit.Item, INDEX_NONE);
	EXPECT_EQ(Hit.Location, FVector(0, 0, 0));
	EXPECT_EQ(Hit.Normal, FVector(0, 0, 0));

	FMemStack Mem;
	Mem.Init(4096);
	// The mark is taken before the records are allocated, so Pop gives both back. A and B must not
	// be used after it.
	FMemStackMark Mark(Mem);
	FCheckResult* A = FCheckResult::New(Mem);
	// The second argument becomes the Next of the new record, so a list grows at its head.
	FCheckResult* B = FCheckResult::New(Mem, A);
	EXPECT_EQ(B->Next, A);
	EXPECT_EQ(reinterpret_cast<uintptr_t>(B) % 8, 0u);
	EXPECT_EQ(A->Item, INDEX_NONE);
	Mark.Pop();
	Mem.Exit();
}

TEST(CylinderChecks, LineCasesAgainstTheBareCylinder)
{
	// Swept times are the entry fraction less 0.001. The side is entered after 90 of 200 units,
	// 0.45; an extent of 10 makes the radius 20, so entry comes after 80, 0.4. A start at -10.05
	// is 0.05 outside on a line of 100 units: 0.0005 less 0.001 would be negative and is held at
	// 0, but it is still a swept hit, as the start is outside.
	const FLineCase Cases[] = {
	    {"side hit along X", FVector(-100, 0, 0), FVector(100, 0, 0), FVector(0, 0, 0), CYLHIT_Swept,
	     0.45f - 0.001f, FVector(-1, 0, 0)},
	    {"miss beside", FVector(-100, 50, 0), FVector(100, 50, 0), FVector(0, 0, 0), CYLHIT_None, 1.f, Origin},
	    {"both ends beyond the same face", FVector(20, -100, 0), FVector(20, 100, 0), FVector(0, 0, 0),
	     CYLHIT_None, 1.f, Origin},
	    {"extent grows the radius", FVector(-100, 0, 0), FVector(100, 0, 0), FVector(10, 10, 10), CYLHIT_Swept,
	     0.4f - 0.001f, FVector(-1, 0, 0)},
	    {"vertical through the top cap", FVector(0, 0, 100), FVector(0, 0, -100), FVector(0, 0, 0), CYLHIT_Swept,
	     0.4f - 0.001f, FVector(0, 0, 1)},
	    {"vertical through the bottom cap", FVector(3, 0, -100), FVector(3, 0, 100), FVector(0, 0, 0),
	     CYLHIT_Swept, 0.4f - 0.001f, FVector(0, 0, -1)},
	    {"start inside moving out misses", FVector(2, 0, 0), FVector(100, 0, 0), FVector(0, 0, 0), CYLHIT_None,
	     1.f, Origin},
	    {"start inside moving sideways misses", FVector(2, 0, 0), FVector(2, 100, 0), FVector(0, 0, 0),
	     CYLHIT_None, 1.f, Origin},
	    {"start inside moving in hits at the start", FVector(5, 0, 0), FVector(-100, 0, 0), FVector(0, 0, 0),
	     CYLHIT_Inside, 0.f, FVector(1, 0, 0)},
	    {"entry below 0.001 is time 0", FVector(-10.05f, 0, 0), FVector(89.95f, 0, 0), FVector(0, 0, 0),
	     CYLHIT_Swept, 0.f, FVector(-1, 0, 0)},
	    {"above the top misses", FVector(-100, 0, 30), FVector(100, 0, 30), FVector(0, 0, 0), CYLHIT_None, 1.f,
	     Origin},
	    {"NaN start misses", FVector(std::numeric_limits<FLOAT>::quiet_NaN(), 0, 0), FVector(100, 0, 0),
	     FVector(0, 0, 0), CYLHIT_None, 1.f, Origin},
	};
	for (const FLineCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FCheckResult Hit;
		const ECylinderLineHit Got = appCylinderLineCheck(Hit, Origin, R, H, C.End, C.Start, C.Extent);
		EXPECT_EQ(Got, C.Expected);
		if (Got == CYLHIT_None)
		{
			// A miss must leave the time at 1, so that the record still reads as no hit.
			EXPECT_EQ(Hit.Time, 1.f);
			continue;
		}
		EXPECT_NEAR(Hit.Time, C.Time, 1e-4f);
		EXPECT_NEAR(Hit.Normal.X, C.Normal.X, 1e-4f);
		EXPECT_NEAR(Hit.Normal.Y, C.Normal.Y, 1e-4f);
		EXPECT_NEAR(Hit.Normal.Z, C.Normal.Z, 1e-4f);
		// Worked out from the returned time, not the expected one. The 1e-4 allowed on the time
		// would be 0.02 units on a line of 200, more than the tolerance on the location.
		const FVector Expect = C.Start + (C.End - C.Start) * Hit.Time;
		EXPECT_NEAR(Hit.Location.X, Expect.X, 1e-3f);
		EXPECT_NEAR(Hit.Location.Z, Expect.Z, 1e-3f);
	}
}

TEST(CylinderChecks, PointCasesAgainstTheBareCylinder)
{
	struct FPointCase
	{
		const char* Name;
		FVector Point, Extent;
		// 0 is a hit. The limits are strict, so a point at exactly the radius is outside. The X
		// extent is added to the radius and the Z extent to the half-height: 11 is within 10 + 2,
		// and 21 within 20 + 2.
		INT Expected;
	} Cases[] = {
	    {"centre", FVector(0, 0, 0), FVector(0, 0, 0), 0},
	    {"beside", FVector(11, 0, 0), FVector(0, 0, 0), 1},
	    {"on the rim is outside", FVector(10, 0, 0), FVector(0, 0, 0), 1},
	    {"extent reaches", FVector(11, 0, 0), FVector(2, 2, 2), 0},
	    {"Y extent is not used", FVector(0, 11, 0), FVector(0, 2, 0), 1},
	    {"above", FVector(0, 0, 21), FVector(0, 0, 0), 1},
	    {"above within extent", FVector(0, 0, 21), FVector(0, 0, 2), 0},
	};
	for (const FPointCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FCheckResult Hit;
		EXPECT_EQ(appCylinderPointCheck(Hit, Origin, R, H, C.Point, C.Extent), C.Expected);
	}
	FCheckResult Top;
	ASSERT_EQ(appCylinderPointCheck(Top, Origin, R, H, FVector(0, 0, 21), FVector(0, 0, 2)), 0);
	EXPECT_EQ(Top.Normal, FVector(0, 0, 1));
	// The hit is placed on the cap, at 20, not at the tested point at 21.
	EXPECT_EQ(Top.Location, FVector(0, 0, H));
}
