// The editor's base finding of a navigation point over sloped floors in the
// zoned box room (floor at Z -256): a floor too steep to stand on leaves the
// node without a base where it is; a floor just flat enough bases it and
// settles it onto the floor.
#include "NavTestSupport.h"

#include <cmath>

using namespace ZrNavTest;

namespace
{
class NodeBaseTest : public FNavTest
{
protected:
	// A ramp rising along +X from X 0 over Y0..Y1, its top face's normal
	// (-sqrt(1 - NormalZ^2), 0, NormalZ); the face passes through (0, 0,
	// FloorZ).
	AActor* Ramp(FLOAT NormalZ, FLOAT Y0, FLOAT Y1)
	{
		const FVector Up(-std::sqrt(1.f - NormalZ * NormalZ), 0.f, NormalZ);
		TArray<FPlane> P;
		P.AddItem(FPlane(Up, Up | FVector(0, 0, FloorZ)));
		P.AddItem(FPlane(1, 0, 0, 300));
		P.AddItem(FPlane(0, 0, 1, FloorZ + 300.f));
		P.AddItem(FPlane(0, 1, 0, Y1));
		P.AddItem(FPlane(0, -1, 0, -Y0));
		P.AddItem(FPlane(0, 0, -1, -FloorZ));
		return Block(P);
	}
	// The Z of the ramp's top face at X.
	static FLOAT RampZ(FLOAT NormalZ, FLOAT X)
	{
		return FloorZ + X * std::sqrt(1.f - NormalZ * NormalZ) / NormalZ;
	}
};
} // namespace

TEST_F(NodeBaseTest, FloorNormalAtTheLimitLeavesNoBase)
{
	// 0.7f is the float the limit compares with, so the steep ramp's normal
	// is the limit itself; the other ramp's is the next float above it.
	struct FCase
	{
		const char* What;
		FLOAT NormalZ;
		FLOAT Y;
		bool bBased;
	};
	const FCase Cases[] = {
	    {"normal Z 0.7", 0.7f, -200.f, false},
	    {"normal Z just above 0.7", std::nextafter(0.7f, 1.f), 200.f, true},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		AActor* Slope = Ramp(C.NormalZ, C.Y - 100.f, C.Y + 100.f);
		// Over the middle of the ramp, 40 units above the highest point of
		// the floor under the base check's 26-unit box: within its reach of
		// twice the node's height.
		const FLOAT X = 150.f;
		APathNode* N = Node(FVector(X, C.Y, RampZ(C.NormalZ, X + 26.f) + 40.f));
		ASSERT_NE(N, nullptr);
		N->SetZone(1, 1);
		ASSERT_NE(N->Region.ZoneNumber, 0) << "the base check needs a zone";

		// What the base check sees: this ramp, with its own normal.
		FCheckResult Hit(1.f);
		const FLOAT E = 26.f;
		Level->SingleLineCheck(Hit, N, N->Location - FVector(0, 0, 2.f * N->CollisionHeight), N->Location,
		                       TRACE_HitPawns | TRACE_HitMovers | TRACE_HitLevel | TRACE_HitVolumes |
		                           TRACE_HitOthers | TRACE_OnlyBlocking | TRACE_HitWorldGeometry,
		                       FVector(E, E, 1.f));
		ASSERT_EQ(Hit.Actor, Slope);
		EXPECT_EQ(Hit.Normal.Z, C.NormalZ);

		const FVector Where = N->Location;
		N->SetBase(Info, FVector(0, 0, 1), 1);
		GIsEditor = 1;
		N->FindBase();
		GIsEditor = 0;
		if (C.bBased)
		{
			EXPECT_EQ(N->Base, Slope);
			EXPECT_NEAR(N->Location.Z, Hit.Location.Z + N->CollisionHeight - 1.f, 1e-3f) << "settled onto the ramp";
			EXPECT_EQ(N->Location.X, Where.X);
			EXPECT_EQ(N->Location.Y, Where.Y);
		}
		else
		{
			EXPECT_EQ(N->Base, nullptr);
			EXPECT_EQ(N->Location, Where) << "not moved";
		}
	}
}
