// Physics rotation: the actor's fixed-rate and desired-rotation turning,
// the pawn's turning with banking and slope alignment, and the rotation
// that lines an actor up with a floor.
#include "ZrPhysicsHelpers.h"

// Turns actors in angles where 65536 units make a full circle. fixedTurn steps a single axis, and
// both physicsRotation methods build on it: the plain actor steps each axis by its own rate, while
// the pawn first takes a step and a target from its controller and then settles yaw, pitch and
// roll in that order. Both collect the result in NewRotation and apply it through a MoveActor of
// zero distance instead of writing Rotation. FindSlopeRotation supplies the floor alignment for
// walking pawns and for landed actors.
INT AActor::fixedTurn(INT Current, INT Desired, INT DeltaRate)
{
	if (DeltaRate == 0)
		return Current & 0xffff;
	const INT C = Current & 0xffff;
	const INT D = Desired & 0xffff;
	if (bFixedRotationDir)
	{
		// With both flags set the turn keeps the direction of DeltaRate, even the long way round,
		// and stops at the target. From 65000 to 500 at +2000 the Distance is 500 - 65000 + 65536
		// = 1036, less than the rate, so the result is 500.
		if (bRotateToDesired)
		{
			INT Distance;
			if (DeltaRate > 0)
				Distance = D - C + (C > D ? 65536 : 0);
			else
				Distance = D - C - (C < D ? 65536 : 0);
			if (PhysAbs(DeltaRate) > PhysAbs(Distance))
				return D;
		}
		return (C + DeltaRate) & 0xffff;
	}
	if (bRotateToDesired)
	{
		// Without a fixed direction the sign of the rate is dropped and the shorter way is taken.
		// From 1000 to 60000, Forward is 59000, so a rate of 2000 turns back through zero to
		// 64536.
		const INT Rate = PhysAbs(DeltaRate);
		if (C < D)
		{
			const INT Forward = D - C;
			if (Forward <= 32767)
				return (C + PhysMin(Forward, Rate)) & 0xffff;
			return (C - PhysMin(65536 - Forward, Rate)) & 0xffff;
		}
		const INT Backward = C - D;
		if (Backward <= 32767)
			return (C - PhysMin(Backward, Rate)) & 0xffff;
		return (C + PhysMin(65536 - Backward, Rate)) & 0xffff;
	}
	return C;
}

void AActor::physicsRotation(FLOAT DeltaTime)
{
	guard(AActor::physicsRotation);
	if (!bRotateToDesired && !bFixedRotationDir)
		return;
	if (bRotateToDesired && Rotation == DesiredRotation)
		return;
	FRotator NewRotation = Rotation;
	// The step is cut to an integer, so a slow rate can stand still: 30 units a second over 0.02
	// seconds gives 0.
	const INT YawStep = appTrunc(FLOAT(RotationRate.Yaw) * DeltaTime);
	if (YawStep != 0 && (!bRotateToDesired || NewRotation.Yaw != DesiredRotation.Yaw))
		NewRotation.Yaw = fixedTurn(NewRotation.Yaw, DesiredRotation.Yaw, YawStep);
	const INT PitchStep = appTrunc(FLOAT(RotationRate.Pitch) * DeltaTime);
	if (PitchStep != 0 && (!bRotateToDesired || NewRotation.Pitch != DesiredRotation.Pitch))
		NewRotation.Pitch = fixedTurn(NewRotation.Pitch, DesiredRotation.Pitch, PitchStep);
	const INT RollStep = appTrunc(FLOAT(RotationRate.Roll) * DeltaTime);
	if (RollStep != 0 && (!bRotateToDesired || NewRotation.Roll != DesiredRotation.Roll))
		NewRotation.Roll = fixedTurn(NewRotation.Roll, DesiredRotation.Roll, RollStep);
	if (NewRotation != Rotation && XLevel)
	{
		FCheckResult Hit(1.f);
		XLevel->MoveActor(this, FVector(0, 0, 0), NewRotation, Hit);
	}
	// Raised only on the tick that arrives; on later ticks the equality test above returns first.
	if (!bDeleteMe && bRotateToDesired && Rotation == DesiredRotation)
		appSendActorEvent(this, ENGINE_EndedRotation, nullptr, 1);
	unguard;
}

FRotator AActor::FindSlopeRotation(FVector FloorNormal, FRotator NewRotation)
{
	const UBOOL bSomeNormal =
	    PhysAbs(FloorNormal.X) >= 0.0001f || PhysAbs(FloorNormal.Y) >= 0.0001f || PhysAbs(FloorNormal.Z) >= 0.0001f;
	// Floors tilted by less than about 18 degrees, and a zero normal, keep the yaw and level the
	// rest.
	if (FloorNormal.Z < 0.95f && bSomeNormal)
	{
		const FVector Facing = FRotator(0, NewRotation.Yaw, 0).Vector();
		// Lays the facing direction into the floor plane. Facing (1,0,0) on normal (0.6,0,0.8)
		// gives (0.64,0,-0.48), a nose-down pitch of about 37 degrees, with a level side vector
		// and so no roll.
		const FVector OnFloor = Facing - FloorNormal * (Facing | FloorNormal);
		FRotator Result(0, NewRotation.Yaw, 0);
		Result.Pitch = OnFloor.Rotation().Pitch;
		Result.Roll = (OnFloor ^ FloorNormal).Rotation().Pitch;
		return Result;
	}
	return FRotator(0, NewRotation.Yaw, 0);
}

FRotator APawn::FindSlopeRotation(FVector FloorNormal, FRotator NewRotation)
{
	// A spider pawn may cling to walls, where yaw alone cannot give its facing, so the frame is
	// built from the view direction and the floor.
	if (Physics == PHYS_Spider && Controller)
	{
		FCoords Frame;
		Frame.XAxis = Controller->ViewDirection ^ Floor;
		Frame.YAxis = Controller->ViewDirection;
		Frame.ZAxis = Floor;
		return Frame.OrthoRotation();
	}
	return AActor::FindSlopeRotation(FloorNormal, NewRotation);
}

namespace
{
// The nearest integer to V (the floor of V + 0.5).
INT NearestStep(FLOAT V)
{
	return appFloor(V + 0.5f);
}

// A roll moved toward level by the fraction A.
INT DecayRoll(INT Roll, FLOAT A)
{
	// Rolls above 32767 lean the other way and level out at 65536: 60000 with A at 0.5 becomes
	// 62768.
	if (Roll <= 32767)
		return appTrunc(FLOAT(Roll) * (1.f - A));
	return appTrunc(FLOAT(Roll) + FLOAT(65536 - Roll) * A);
}
} // namespace

// OldVelocity is compared with Velocity to find the acceleration that banks the pawn. DeltaTime is
// a divisor there, so the time step check must stay first.
void APawn::physicsRotation(FLOAT DeltaTime, FVector OldVelocity)
{
	guard(APawn::physicsRotation);
	if (!appPhysicsTimeStepOk(DeltaTime))
		return;
	FRotator NewRotation = Rotation;
	const UBOOL bLevelWalking = Physics == PHYS_Walking || Physics == PHYS_RootMotion;
	// Cleared so that fixedTurn takes the shorter way for pawns.
	bFixedRotationDir = 0;

	INT Step = 0;
	APlayerController* PC = Controller ? Controller->GetAPlayerController() : nullptr;
	if (PC)
	{
		bRotateToDesired = Controller->bRotateToDesired;
		if (bRotateToDesired)
		{
			Step = NearestStep(2.f * FLOAT(PC->DesiredTurnRate) * DeltaTime);
			DesiredRotation.Pitch = Controller->DesiredRotation.Pitch;
			DesiredRotation.Yaw = Controller->DesiredRotation.Yaw;
		}
	}
	else
	{
		bRotateToDesired = Controller ? 1 : 0;
		if (Controller && Controller->Enemy && Controller->Enemy == Controller->Focus)
		{
			FLOAT Rate = FLOAT(Controller->FocusYawRate);
			if (Controller->bEnemyAcquired && Controller->Enemy->Visibility >= 2)
				Rate = FLOAT(PhysMax(RotationRate.Yaw, Controller->RotationRate.Yaw));
			Step = NearestStep(Rate * DeltaTime);
			const INT Apart = PhysAbs((Rotation.Yaw & 0xffff) - (DesiredRotation.Yaw & 0xffff));
			// Within 2048 units, about 11 degrees, the enemy counts as acquired; the upper bound
			// catches the same closeness across the wrap at zero.
			if (Apart < 2048 || Apart > 63287)
				Controller->bEnemyAcquired = 1;
		}
		else
		{
			INT Diff = PhysAbs((Rotation.Yaw & 0xffff) - DesiredRotation.Yaw);
			if (Diff > 32768)
				Diff -= 32768;
			// The rate grows with the angle left, between one and two times RotationRate.Yaw. With
			// a yaw rate of 20000 and a Diff of 15000 it is 30000, or 1500 units in 0.05 seconds.
			const INT Rate = PhysClamp(2 * Diff, RotationRate.Yaw, 2 * RotationRate.Yaw);
			Step = NearestStep(FLOAT(Rate) * DeltaTime);
		}
	}

	if (Physics == PHYS_Ladder && OnLadder)
		NewRotation = OnLadder->LadderRotation;
	else if (bRotateToDesired)
	{
		NewRotation.Yaw = fixedTurn(NewRotation.Yaw, DesiredRotation.Yaw, Step);
		if (!bRollToDesired && (bLevelWalking || Physics == PHYS_Falling))
			DesiredRotation.Pitch = 0;
		// Walkers that follow the slope leave pitch alone here, since the slope alignment below
		// sets it.
		if (!(bLevelWalking && bFollowFloorSlope))
			NewRotation.Pitch = fixedTurn(NewRotation.Pitch, DesiredRotation.Pitch, Step);
		if (Controller && Controller->bRotateToDesired)
		{
			Controller->Rotation.Yaw = NewRotation.Yaw;
			Controller->Rotation.Pitch =
			    Controller->fixedTurn(Controller->Rotation.Pitch, Controller->DesiredRotation.Pitch, Step);
		}
	}

	if (bRollToDesired)
		NewRotation.Roll = fixedTurn(NewRotation.Roll, DesiredRotation.Roll, Step);
	else if (bFollowFloorSlope)
	{
		if (bLevelWalking)
		{
			// Needs the yaw already turned above, because the slope's pitch and roll depend on the
			// facing.
			const FRotator Slope = FindSlopeRotation(Floor, NewRotation);
			NewRotation = Slope;
		}
		else
		{
			const INT Level = appTrunc(FLOAT(RotationRate.Yaw) * DeltaTime);
			NewRotation.Pitch = fixedTurn(NewRotation.Pitch, 0, Level);
			NewRotation.Roll = fixedTurn(NewRotation.Roll, 0, Level);
		}
	}
	else if (RotationRate.Roll < 1)
		NewRotation.Roll = 0;
	else
	{
		INT Roll = NewRotation.Roll & 0xffff;
		// Limits the roll on both sides of level: a RotationRate.Roll of 3000 allows 0 to 3000 and
		// 62536 to 65535.
		if (Roll <= 32767)
			Roll = PhysMin(Roll, RotationRate.Roll);
		else
			Roll = PhysMax(Roll, 65536 - RotationRate.Roll);
		const FVector Accel = (Velocity - OldVelocity) / DeltaTime;
		const FLOAT A = PhysMin(1.f, 8.f * DeltaTime);
		const UBOOL bSlowWalker = Physics == PHYS_Walking && Velocity.SizeSquared() < 40000.f;
		// Walking slower than 200 units a second, or accelerating by 100 or less, gives no bank.
		if (bSlowWalker || Accel.SizeSquared() <= 10000.f || AccelRate <= 0.f)
			// A divisor of 0 from content drops banking: the roll levels out.
			NewRotation.Roll = DecayRoll(Roll, A);
		else
		{
			// Built without roll, so the sideways acceleration does not depend on the current
			// bank.
			const FCoords Axes = GMath.UnitCoords / FRotator(NewRotation.Pitch, NewRotation.Yaw, 0);
			const FLOAT K = Physics == PHYS_Walking ? 4096.f : 28000.f;
			// A sideways 400 with AccelRate 800 gives a walker 2048. The opposite side gives
			// -2048, stored as 63488.
			FLOAT Target = (Accel | Axes.YAxis) * K / AccelRate;
			if (Target > 0.f)
				Target = PhysMin(Target, FLOAT(RotationRate.Roll));
			else
				Target = PhysMax(Target + 65536.f, FLOAT(65536 - RotationRate.Roll));
			FLOAT Current = FLOAT(Roll);
			// Puts both angles on one side of the wrap so the blend passes through level. Current
			// 500 against Target 63488 becomes 66036, and at 0.05 seconds, where B is 0.25, the
			// roll is 65399.
			if (Target > 32767.f && Current <= 32767.f)
				Current += 65536.f;
			else if (Target <= 32767.f && Current > 32767.f)
				Current -= 65536.f;
			const FLOAT B = PhysMin(1.f, 5.f * DeltaTime);
			NewRotation.Roll = appTrunc(Target * B + Current * (1.f - B)) & 0xffff;
		}
	}

	if (NewRotation != Rotation && XLevel)
	{
		FCheckResult Hit(1.f);
		XLevel->MoveActor(this, FVector(0, 0, 0), NewRotation, Hit);
	}
	unguard;
}
