// Line and swept-box tests against an axis-aligned box.
#include "ZrMath.h"

#include <gtest/gtest.h>

namespace
{
const FBox Box(FVector(0, 0, 0), FVector(10, 10, 10));

FVector Reciprocal(const FVector& D)
{
	return FVector(1.f / D.X, 1.f / D.Y, 1.f / D.Z);
}

UBOOL LineHits(const FBox& B, const FVector& Start, const FVector& End)
{
	const FVector Dir = End - Start;
	return FLineBoxIntersection(B, Start, End, Dir, Reciprocal(Dir));
}
} // namespace

TEST(ZrIntersect, LineBox)
{
	struct FCase
	{
		FVector Start, End;
		UBOOL Hit;
	};
	const FCase Cases[] = {
	    {FVector(-5, 5, 5), FVector(5, 5, 5), 1},   // enters through X
	    {FVector(5, 5, 5), FVector(50, 50, 50), 1}, // starts inside
	    {FVector(-5, 5, 5), FVector(-1, 5, 5), 0},  // stops short
	    {FVector(-5, 5, 5), FVector(-20, 5, 5), 0}, // moves away
	    {FVector(-5, 20, 5), FVector(5, 20, 5), 0}, // passes beside
	    {FVector(-10, 5, 5), FVector(0, 5, 5), 1},  // reaches the face at time 1
	    {FVector(5, 15, 5), FVector(5, -15, 5), 1}, // enters from above in Y
	    {FVector(-5, -5, 5), FVector(5, 5, 5), 1},  // corner entry, times tie
	    // Outside on an axis it does not move along: no hit, slack or not.
	    {FVector(-1, 10.05f, 5), FVector(1, 10.05f, 5), 0},
	    // Leaves through Y before entering through X: the hit point counts
	    // when it lies within the 0.1 slack.
	    {FVector(-5, 9.99f, 5), FVector(5, 10.19f, 5), 1}, // Y 10.09 at the X entry
	    {FVector(-5, 9.99f, 5), FVector(5, 10.23f, 5), 0}, // Y 10.11
	    {FVector(-5, 12, 5), FVector(5, 10.15f, 5), 0},    // enters X at Y 11.075
	};
	for (const FCase& C : Cases)
		EXPECT_EQ(C.Hit, LineHits(Box, C.Start, C.End)) << C.Start.X << "," << C.Start.Y << "," << C.Start.Z << " -> "
		                                                << C.End.X << "," << C.End.Y << "," << C.End.Z;
}

TEST(ZrIntersect, LineBoxTimeOneBoundary)
{
	// Reaching the box exactly at time 1 hits; at time 1.0001 it does not.
	const FVector Start(-10, 5, 5);
	EXPECT_TRUE(LineHits(Box, Start, FVector(0, 5, 5)));
	const FVector Dir(10, 0, 0);
	const FVector Short(-10.001f, 5, 5); // needs 10.001 / 10 = 1.0001 of the segment
	EXPECT_FALSE(FLineBoxIntersection(Box, Short, Short + Dir, Dir, Reciprocal(Dir)));
}

TEST(ZrIntersect, ExtentBoxOutputs)
{
	FVector Location, Normal;
	FLOAT Time = -1.f;
	const FVector Extent(1, 1, 1);

	// Starting inside the grown box: time 0, normal (0, 0, 1).
	EXPECT_TRUE(
	    FLineExtentBoxIntersection(Box, FVector(-0.5f, 5, 5), FVector(20, 5, 5), Extent, Location, Normal, Time));
	EXPECT_EQ(0.f, Time);
	EXPECT_EQ(FVector(0, 0, 1), Normal);
	EXPECT_EQ(FVector(-0.5f, 5, 5), Location);

	struct FCase
	{
		FVector Start, End;
		UBOOL Hit;
		FVector Normal;
		FLOAT Time;
	};
	const FCase Cases[] = {
	    // Along X from the left: the X slab's entry time and normal -X.
	    {FVector(-11, 5, 5), FVector(9, 5, 5), 1, FVector(-1, 0, 0), 0.5f},
	    // From the right, moving left.
	    {FVector(21, 5, 5), FVector(1, 5, 5), 1, FVector(1, 0, 0), 0.5f},
	    // From above in Z.
	    {FVector(5, 5, 31), FVector(5, 5, -9), 1, FVector(0, 0, 1), 0.5f},
	    // From below in Y.
	    {FVector(5, -5, 5), FVector(5, 3, 5), 1, FVector(0, -1, 0), 0.5f},
	    // Equal entry times in X and Y: Y wins over X.
	    {FVector(-3, -3, 5), FVector(1, 1, 5), 1, FVector(0, -1, 0), 0.5f},
	    // Equal entry times in Y and Z: Z wins over Y.
	    {FVector(5, -3, -3), FVector(5, 1, 1), 1, FVector(0, 0, -1), 0.5f},
	    // Exactly at time 1.
	    {FVector(-21, 5, 5), FVector(-1, 5, 5), 1, FVector(-1, 0, 0), 1.f},
	    // Moving away or parallel outside: no hit.
	    {FVector(-11, 5, 5), FVector(-20, 5, 5), 0, FVector(), 0.f},
	    {FVector(-11, 5, 5), FVector(-11, 9, 5), 0, FVector(), 0.f},
	    // Passing beside the grown box.
	    {FVector(-11, 13, 5), FVector(20, 13, 5), 0, FVector(), 0.f},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(testing::Message() << C.Start.X << "," << C.Start.Y << "," << C.Start.Z);
		const UBOOL Hit = FLineExtentBoxIntersection(Box, C.Start, C.End, Extent, Location, Normal, Time);
		EXPECT_EQ(C.Hit, Hit);
		if (Hit && C.Hit)
		{
			EXPECT_EQ(C.Normal, Normal);
			EXPECT_EQ(C.Time, Time);
			const FVector Expected = C.Start + (C.End - C.Start) * C.Time;
			EXPECT_EQ(Expected, Location);
		}
	}
}

TEST(ZrIntersect, ExtentBoxTimeOneBoundary)
{
	FVector Location, Normal;
	FLOAT Time;
	const FVector Extent(1, 1, 1);
	// The grown box starts at -1: reaching it at exactly time 1 hits, at
	// 1.0001 it does not.
	EXPECT_TRUE(FLineExtentBoxIntersection(Box, FVector(-11, 5, 5), FVector(-1, 5, 5), Extent, Location, Normal, Time));
	EXPECT_EQ(1.f, Time);
	EXPECT_FALSE(FLineExtentBoxIntersection(Box, FVector(-11.001f, 5, 5), FVector(-1.001f, 5, 5), Extent, Location,
	                                        Normal, Time));
}

TEST(ZrIntersect, NonFiniteInputsDoNotHit)
{
	FVector Location, Normal;
	FLOAT Time;
	const FLOAT NaN = std::numeric_limits<FLOAT>::quiet_NaN();
	const FLOAT Inf = std::numeric_limits<FLOAT>::infinity();
	EXPECT_FALSE(FLineExtentBoxIntersection(Box, FVector(-11, 5, 5), FVector(Inf, NaN, 5), FVector(1, 1, 1), Location,
	                                        Normal, Time));
	EXPECT_FALSE(FLineExtentBoxIntersection(Box, FVector(-Inf, 5, 5), FVector(Inf, 5, 5), FVector(1, 1, 1), Location,
	                                        Normal, Time));
	EXPECT_FALSE(LineHits(Box, FVector(-Inf, 5, 5), FVector(5, 5, 5)));
}
