// Jump and fall velocities: the launch velocity that brings an actor from
// one point to another under its volume's gravity, and the simulated flight
// of a pawn's jump in coarse test steps, which the walking reachability
// test uses to cross gaps and climb ledges.
#include "ZrPawnNavHelpers.h"

namespace
{
const FLOAT JumpTimeStep = 0.1f;
const INT JumpMaxSteps = 35;
const FLOAT JumpWalkableZ = 0.7f;
const FLOAT JumpSmallestTime = 0.05f;
const FLOAT JumpUpHeight = 29.f;
const FLOAT JumpDropBack = 64.f;
const FLOAT JumpProgressSquared = 16.81f;
} // namespace

FVector AActor::SuggestFallVelocity(FVector Dest, FVector Start, FLOAT XYSpeed, FLOAT BaseZ, FLOAT JumpZ,
                                    FLOAT MaxXYSpeed)
{
	guard(AActor::SuggestFallVelocity);
	const FLOAT G = PhysicsVolume ? PhysicsVolume->Gravity.Z : 0.f;
	const FLOAT HalfG = 0.5f * G;
	const FVector D = Dest - Start;
	const FLOAT DZ = D.Z;
	const FLOAT XYDist = D.Size2D();
	if (XYDist == 0.f || XYSpeed == 0.f)
		return FVector(0.f, 0.f, PhysMax(BaseZ, JumpZ));
	const FVector Dir = FVector(D.X, D.Y, 0.f) / XYDist;
	if (G >= 0.f)
		return Dir * XYSpeed;

	const FLOAT DefaultG = appDefaultGravityZ(this);
	FLOAT T = XYDist / XYSpeed;
	if (DZ < 0.f && G > DefaultG)
		T -= appSqrt(DZ / HalfG);
	// A drop longer than the flight would give a time of 0 or less.
	T = PhysMax(T, JumpSmallestTime);
	// Solves DZ = VZ * T + HalfG * T * T for VZ; HalfG is negative, so the second term adds lift.
	// With G at -1000, 400 units away at speed 400 and DZ 0, T is 1 and VZ 500.
	FLOAT VZ = DZ / T - HalfG * T;
	if (DZ > 0.f && G <= DefaultG)
		VZ += 50.f;
	if (VZ < BaseZ)
	{
		VZ = BaseZ;
		const FLOAT Disc = BaseZ * BaseZ + 4.f * HalfG * DZ;
		if (Disc < 0.f)
			T = JumpSmallestTime;
		else
			T = ((Disc == 0.f ? 0.f : appSqrt(Disc)) - BaseZ) / (2.f * HalfG);
		T = PhysMax(T, JumpSmallestTime);
		XYSpeed = PhysMin(XYDist / T, MaxXYSpeed);
	}
	else if (VZ > BaseZ + JumpZ)
	{
		// Too high for the jump: VZ is cut to the limit and the horizontal speed by the same
		// ratio. At a limit of 420, a wanted 500 turns speed 400 into 336.
		XYSpeed = XYSpeed * (BaseZ + JumpZ) / VZ;
		VZ = BaseZ + JumpZ;
	}
	return FVector(Dir.X * XYSpeed, Dir.Y * XYSpeed, VZ);
	unguard;
}

FVector APawn::SuggestJumpVelocity(FVector Dest, FLOAT XYSpeed, FLOAT BaseZ)
{
	guard(APawn::SuggestJumpVelocity);
	if (GIsEditor)
		return SuggestFallVelocity(Dest, Location, XYSpeed, BaseZ, JumpZ, GroundSpeed);
	const FLOAT G = PhysicsVolume ? PhysicsVolume->Gravity.Z : 0.f;
	const FLOAT HalfG = 0.5f * G;
	const FVector D = Dest - Location;
	const FLOAT DZ = D.Z;
	const FLOAT XYDist = D.Size2D();
	// A pawn that cannot run (GroundSpeed 0 or less) only jumps straight up.
	if (XYDist == 0.f || !(GroundSpeed > 0.f))
		return FVector(0.f, 0.f, PhysMax(BaseZ, JumpZ));
	const FVector Dir = FVector(D.X, D.Y, 0.f) / XYDist;
	if (G >= 0.f)
		return Dir * GroundSpeed;

	FLOAT T = XYDist / GroundSpeed;
	FLOAT VZ = DZ / T - HalfG * T;
	// Rounds the upward speed to one of three values rather than using it exactly. With BaseZ 0
	// and JumpZ 420, a needed 180 gives 210, while 300 and even 600 give 420.
	if (VZ > BaseZ)
		VZ = (BaseZ + 0.5f * JumpZ >= VZ) ? BaseZ + 0.5f * JumpZ : BaseZ + JumpZ;
	else
		VZ = BaseZ;
	const FLOAT Disc = VZ * VZ + 4.f * HalfG * DZ;
	if (Disc >= 0.f)
	{
		// The later root, when the pawn comes down through the height of Dest. With HalfG -500, VZ
		// 420 and DZ 0, T is 0.84, so 210 units need a horizontal speed of 250.
		T = (-VZ - appSqrt(Disc)) / (2.f * HalfG);
		// A time of 0 or less would launch backwards: keep XYSpeed.
		if (T > 0.f)
			XYSpeed = PhysMin(XYDist / T, GroundSpeed);
	}
	return FVector(Dir.X * XYSpeed, Dir.Y * XYSpeed, VZ);
	unguard;
}

// Flies the pawn itself with test moves, not a copy. Refused flights end back at Start, which is
// how the return value, a plain comparison of positions, reports failure.
UBOOL APawn::jumpLanding(FVector TestVelocity, INT bMoveActor)
{
	guard(APawn::jumpLanding);
	const FVector Start = Location;
	UBOOL bLanded = 0;
	INT N = 0;
	FCheckResult Hit(1.f);
	while (!bLanded)
	{
		const FPhysicsVolumeFacts Vol(this);
		const FLOAT Friction = Vol.bWater ? Vol.FluidFriction : 0.f;
		TestVelocity = TestVelocity * (1.f - JumpTimeStep * Friction) + Vol.Gravity * JumpTimeStep;
		const FVector Delta = (TestVelocity + Vol.ZoneVelocity) * JumpTimeStep;
		appPawnTestMove(this, Delta, Hit);
		// Water is tested before the fall speed, so a plunge that would be too hard on land still
		// counts as a landing.
		if (appPhysicsInWater(this))
			bLanded = 1;
		else if (TestVelocity.Z < -MaxFallSpeed)
		{
			// It would land too hard.
			appPawnSnapBack(this, Start);
			bLanded = 1;
		}
		else if (Hit.Time < 1.f)
		{
			if (Hit.Normal.Z >= JumpWalkableZ)
				bLanded = 1;
			else
			{
				const FVector OldNormal = Hit.Normal;
				FVector Slide = (Delta - Hit.Normal * (Delta | Hit.Normal)) * (1.f - Hit.Time);
				if ((Slide | Delta) >= 0.f)
				{
					appPawnTestMove(this, Slide, Hit);
					if (Hit.Time < 1.f)
					{
						if (Hit.Normal.Z >= JumpWalkableZ)
							bLanded = 1;
						else
						{
							const FVector DesiredDir = Delta.SafeNormal();
							TwoWallAdjust(DesiredDir, Slide, Hit.Normal, OldNormal, Hit.Time);
							appPawnTestMove(this, Slide, Hit);
							if (Hit.Time < 1.f && Hit.Normal.Z >= JumpWalkableZ)
								bLanded = 1;
						}
					}
				}
			}
		}
		N++;
		// Checked even after a landing: N reaches 36 on the 36th step, so a flight has 3.5 seconds
		// to land before it is undone.
		if (Region.ZoneNumber == 0 || N > JumpMaxSteps)
		{
			appPawnSnapBack(this, Start);
			bLanded = 1;
		}
	}
	if (AScout* Scout = Cast<AScout>(this))
		Scout->MaxLandingVelocity = PhysMax(Scout->MaxLandingVelocity, -TestVelocity.Z);
	// Read before the snap back, so a dry run with bMoveActor 0 still reports whether the flight
	// got anywhere.
	const FVector End = Location;
	if (!bMoveActor)
		appPawnSnapBack(this, Start);
	return End != Start;
	unguard;
}

// Leaves the pawn at the landing spot even when it returns STEP_Stopped for harm, water or no gain
// in horizontal distance; a caller that wants the old place must save it first.
INT APawn::FindBestJump(FVector Dest)
{
	guard(APawn::FindBestJump);
	const FVector Start = Location;
	const FVector JumpVelocity = SuggestJumpVelocity(Dest, GroundSpeed, 0.f);
	if (!jumpLanding(JumpVelocity, 1))
		return STEP_Stopped;
	if (HurtByVolume(this) || (appPhysicsInWater(this) && !bCanSwim))
		return STEP_Stopped;
	const FLOAT Gain = (Dest - Start).Size2D() - (Dest - Location).Size2D();
	return Gain > 0.f ? STEP_Moved : STEP_Stopped;
	unguard;
}

INT APawn::FindJumpUp(FVector Delta)
{
	guard(APawn::FindJumpUp);
	FVector Start = Location;
	FCheckResult Hit(1.f);
	appPawnTestMove(this, FVector(0.f, 0.f, JumpUpHeight), Hit);
	const INT Result = walkMove(Delta, Hit, nullptr, 4.1f);
	// From here Start joins the old X and Y to the new height, so the snap back undoes only the
	// horizontal part.
	Start.Z = Location.Z;
	if (Result == STEP_Stopped)
	{
		appPawnSnapBack(this, Start);
		return STEP_Stopped;
	}
	appPawnTestMove(this, FVector(0.f, 0.f, -JumpDropBack), Hit);
	if ((Location - Start).SizeSquared2D() < JumpProgressSquared)
		return STEP_Stopped;
	return Result;
	unguard;
}
