// The warp zones' conversions: location, velocity and rotation out of the
// world into a zone's own coordinates (UnWarp) and back (Warp), written
// back into the caller's variables.
#include "NativesTestSupport.h"

#include <cmath>
#include <random>

using namespace ZrNativesTest;

namespace
{
// Obj supplies the script variables the natives write into, while Zone holds the WarpCoords that
// each test sets before calling Carry.
class WarpNativesTest : public FNativesTest
{
protected:
	AWarpZoneInfo* Zone = nullptr;
	AActor* Obj = nullptr;

	void SetUp() override
	{
		FNativesTest::SetUp();
		Zone = Place<AWarpZoneInfo>(AWarpZoneInfo::StaticClass(), FVector(0, 0, 0), 0, 0.f, 0.f);
		Obj = Caller(FVector(0, 0, 0), 0);
	}
	// Runs Warp (314) or UnWarp (315) on the zone over Obj's Vec, Vec2
	// and Rot.
	void Carry(INT Number, FVector& Loc, FVector& Vel, FRotator& Rot)
	{
		// The natives write back through variable references, so the values travel through Obj's
		// properties: stored here, named by InstanceVar in the call, and read back afterwards.
		Var<FVector>(Obj, NA->Vec) = Loc;
		Var<FVector>(Obj, NA->Vec2) = Vel;
		Var<FRotator>(Obj, NA->Rot) = Rot;
		EXPECT_TRUE(CallNative(Zone, Obj, NativeOf(Number),
		                       [&](FScriptAssembler& S)
		                       { S.InstanceVar(NA->Vec).InstanceVar(NA->Vec2).InstanceVar(NA->Rot); },
		                       nullptr));
		Loc = Var<FVector>(Obj, NA->Vec);
		Vel = Var<FVector>(Obj, NA->Vec2);
		Rot = Var<FRotator>(Obj, NA->Rot);
	}
};

INT YawDifference(INT A, INT B)
{
	// The % operator keeps the sign of its left side, so the turn is added and reduced again to
	// land in 0..65535. For A = -31768 and B = 1000 the difference -32768 becomes 32768.
	return ((A - B) % 65536 + 65536) % 65536;
}

// The largest of the three axis differences, each taken the short way round: 65535 against 1 gives
// 65534, which counts as 2.
INT RotationError(const FRotator& A, const FRotator& B)
{
	auto Diff = [](INT X, INT Y)
	{
		const INT D = ((X - Y) % 65536 + 65536) % 65536;
		return D > 32768 ? 65536 - D : D;
	};
	INT E = Diff(A.Pitch, B.Pitch);
	E = std::max(E, Diff(A.Yaw, B.Yaw));
	return std::max(E, Diff(A.Roll, B.Roll));
}
} // namespace

TEST_F(WarpNativesTest, UnitCoordinatesKeepLocationAndVelocity)
{
	Zone->WarpCoords = GMath.UnitCoords;
	for (const INT Number : {314, 315})
	{
		SCOPED_TRACE(Number);
		FVector Loc(10.5f, -20.25f, 300.f), Vel(1, 2, 3);
		FRotator Rot(1000, 20000, -3000);
		const FRotator Start = Rot;
		Carry(Number, Loc, Vel, Rot);
		EXPECT_EQ(Loc, FVector(10.5f, -20.25f, 300.f));
		EXPECT_EQ(Vel, FVector(1, 2, 3));
		EXPECT_LE(RotationError(Rot, Start), 4);
	}
}

TEST_F(WarpNativesTest, WarpUndoesUnWarpForOrthonormalFrames)
{
	// The fixed seed repeats the same sequence of frames on each run, and the index i printed on
	// failure identifies the frame.
	std::mt19937 Random(1234);
	std::uniform_real_distribution<float> Coord(-100.f, 100.f);
	std::uniform_int_distribution<int> Angle(0, 65535);
	for (INT i = 0; i < 1000; i++)
	{
		// An orthonormal frame from a random rotation, at a random origin.
		const FRotator FrameRot(Angle(Random), Angle(Random), Angle(Random));
		// Rotating the unit axes keeps them perpendicular and of length one, the condition under
		// which this test expects Warp to undo UnWarp.
		FCoords Frame = GMath.UnitCoords / FrameRot;
		Frame.Origin = FVector(Coord(Random), Coord(Random), Coord(Random));
		Zone->WarpCoords = Frame;
		const FVector StartLoc(Coord(Random), Coord(Random), Coord(Random));
		const FVector StartVel(Coord(Random), Coord(Random), Coord(Random));
		FVector Loc = StartLoc, Vel = StartVel;
		FRotator Rot(0, 0, 0);
		// UnWarp goes first, then Warp on its results. Only location and velocity are compared;
		// the rotation is just passed along.
		Carry(315, Loc, Vel, Rot);
		Carry(314, Loc, Vel, Rot);
		for (INT c = 0; c < 3; c++)
		{
			ASSERT_NEAR((&Loc.X)[c], (&StartLoc.X)[c], 1e-3f) << i;
			ASSERT_NEAR((&Vel.X)[c], (&StartVel.X)[c], 1e-3f) << i;
		}
	}
}

TEST_F(WarpNativesTest, HalfTurnAboutZReversesVelocityAndTurnsYaw)
{
	// X and Y are negated about a zero origin. This frame is its own inverse, so both natives must
	// give the same results.
	Zone->WarpCoords = FCoords(FVector(0, 0, 0), FVector(-1, 0, 0), FVector(0, -1, 0), FVector(0, 0, 1));
	for (const INT Number : {314, 315})
	{
		SCOPED_TRACE(Number);
		FVector Loc(5, 6, 7), Vel(1, 0, 0);
		FRotator Rot(0, 1000, 0);
		Carry(Number, Loc, Vel, Rot);
		EXPECT_NEAR(Vel.X, -1.f, 1e-6f);
		EXPECT_NEAR(Vel.Y, 0.f, 1e-6f);
		EXPECT_NEAR(Vel.Z, 0.f, 1e-6f);
		EXPECT_EQ(Loc, FVector(-5, -6, 7));
		// Yaw 1000 should become about 33768. The wrapped difference accepts the equal angle
		// -31768 too, with 4 units of tolerance.
		EXPECT_LE(std::abs(YawDifference(Rot.Yaw, 1000) - 32768), 4);
	}
}
