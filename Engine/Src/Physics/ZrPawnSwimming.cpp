// Swimming: the water line, one swimming move that keeps the pawn below
// the surface, the switch into the water and the swimming step.
#include "ZrPhysicsHelpers.h"

FVector APawn::findWaterLine(FVector InWater, FVector OutOfWater)
{
	guard(APawn::findWaterLine);
	if (!XLevel)
		return OutOfWater;
	// OutOfWater doubles as the answer for no water line found, and callers compare against it
	// exactly.
	FVector Result = OutOfWater;
	FMemStackMark Mark(GMem);
	FCheckResult* Hits = XLevel->MultiLineCheck(GMem, InWater, OutOfWater, FVector(0, 0, 0), Level, 0x8e, this);
	for (FCheckResult* H = Hits; H; H = H->Next)
	{
		AActor* A = H->Actor;
		if (!A)
			continue;
		UBOOL bOwn = A == this;
		INT Links = 0;
		// Skips the pawn's owners as well as itself. The cap on links ends the walk even if the
		// owner chain loops.
		for (AActor* O = Owner; O && !bOwn && Links < MAX_OWNER_CHAIN; O = O->Owner, Links++)
			bOwn = A == O;
		if (bOwn)
			continue;
		// Solid world met before any water means there is no surface to report.
		if (A->bWorldGeometry)
			break;
		APhysicsVolume* V = Cast<APhysicsVolume>(A);
		if (V && V->bWaterVolume)
		{
			const FVector Dir = (InWater - OutOfWater).SafeNormal();
			// Dir points into the water. If the volume is the pawn's current one, the point is
			// nudged just inside it; otherwise just outside.
			Result = V == PhysicsVolume ? H->Location + Dir * 0.1f : H->Location - Dir * 0.1f;
			break;
		}
	}
	// The hit list lives in this memory mark, so it must not be read after the pop; Result is
	// already a copy.
	Mark.Pop();
	return Result;
	unguard;
}

FLOAT APawn::Swim(FVector Delta, FCheckResult& Hit)
{
	guard(APawn::Swim);
	if (!XLevel)
		return 0.f;
	const FVector Start = Location;
	XLevel->MoveActor(this, Delta, Rotation, Hit);
	if (bDeleteMe || appPhysicsInWater(this))
		return 0.f;
	const FVector WaterLine = findWaterLine(Start, Location);
	if (WaterLine == Location)
		return 0.f;
	// A zero-length move gives a share of 0.
	const FLOAT DeltaSize = Delta.Size();
	// The share is the part of the move spent beyond the surface, which physSwimming turns into
	// time left over: 25 units out of a move of 100 give 0.25.
	FLOAT Share = DeltaSize > 0.f ? (WaterLine - Location).Size() / DeltaSize : 0.f;
	if (((Location - Start) | (WaterLine - Location)) > 0.f)
		Share = 0.f;
	XLevel->MoveActor(this, WaterLine - Location, Rotation, Hit);
	return Share;
	unguard;
}

void APawn::startSwimming(FVector OldLocation, FVector OldVelocity, FLOAT TimeTick, FLOAT RemainingTime,
                          INT Iterations)
{
	guard(APawn::startSwimming);
	if (!XLevel || bDeleteMe)
		return;
	if (!bBounce && !bTeleportMoved)
	{
		if (TimeTick > 0.f)
			Velocity = (Location - OldLocation) / TimeTick;
		// The average over the step, doubled, less the starting velocity gives the velocity at its
		// end: from 100 with an average of 150, it is 200.
		Velocity = Velocity * 2.f - OldVelocity;
		const FPhysicsVolumeFacts Vol(this);
		Velocity = appPhysicsClampSize(Velocity, Vol.TerminalVelocity);
	}
	const FVector WaterLine = findWaterLine(Location, OldLocation);
	if (WaterLine != Location)
	{
		// A zero-length move gives a share of 0.
		const FLOAT Moved = (Location - OldLocation).Size();
		// Time spent below the surface is handed back for swimming: with 40 of 100 units past the
		// line in a step of 0.05, 0.02 is added.
		if (Moved > 0.f)
			RemainingTime += TimeTick * (WaterLine - Location).Size() / Moved;
		FCheckResult Hit(1.f);
		XLevel->MoveActor(this, WaterLine - Location, Rotation, Hit);
		if (bDeleteMe)
			return;
	}
	// A slow entry is given a firmer sink that grows with horizontal speed: at 100 across,
	// Velocity.Z becomes -150.
	if (Velocity.Z > -160.f && Velocity.Z < 0.f)
		Velocity.Z = -80.f - 0.7f * Velocity.Size2D();
	// physSwimming raises Iterations and may change the physics mode again, so both limits keep
	// the two from calling each other without end.
	if (RemainingTime > 0.01f && Iterations < 8)
		physSwimming(RemainingTime, Iterations);
	unguard;
}

void APawn::physSwimming(FLOAT DeltaTime, INT Iterations)
{
	guard(APawn::physSwimming);
	if (!XLevel)
		return;
	FLOAT NetBuoyancy = 0.f, NetFluidFriction = 0.f;
	GetNetBuoyancy(NetBuoyancy, NetFluidFriction);
	if (Velocity.Z > 100.f && Buoyancy != 0.f)
		Velocity.Z = Velocity.Z * NetBuoyancy / Buoyancy;
	Iterations++;
	FVector OldLocation = Location;
	bTeleportMoved = 0;

	const FPhysicsVolumeFacts Vol(this);
	calcVelocity(Acceleration.SafeNormal(), DeltaTime, WaterSpeed, 0.5f * Vol.FluidFriction, 1, 0, 1);
	if (bDeleteMe)
		return;
	// 90000 is 300 squared: players feel any current, other pawns only one faster than 300.
	const FVector CurrentVel = (IsHumanControlled() || Vol.ZoneVelocity.SizeSquared() > 90000.f)
	                               ? Vol.ZoneVelocity * (25.f * DeltaTime)
	                               : FVector(0, 0, 0);
	const FVector Adjusted = (Velocity + CurrentVel) * DeltaTime;
	FCheckResult Hit(1.f);
	FLOAT RemainingTime = DeltaTime * Swim(Adjusted, Hit);
	if (bDeleteMe)
		return;

	if (Hit.Time == 1.f)
		Floor = FVector(0, 0, 1);
	else
	{
		const FVector N = Hit.Normal;
		const FLOAT T = Hit.Time;
		Floor = N;
		const FVector GravDir = Vol.Gravity.Z > 0.f ? FVector(0, 0, 1) : FVector(0, 0, -1);
		const FVector DesiredDir = Adjusted.SafeNormal();
		const FLOAT UpDown = GravDir | Velocity.SafeNormal();
		// Steep walls met while moving roughly level are climbed with stepUp. Sloped surfaces, or
		// a clear sink or rise, make the pawn slide along them instead.
		if (PhysAbs(N.Z) >= 0.2f || UpDown >= 0.5f || UpDown <= -0.2f)
		{
			processHitWall(N, Hit.Actor);
			if (bDeleteMe)
				return;
			// Dropping the part along the normal leaves a slide along the surface, scaled to the
			// unused share of the move.
			FVector Delta = (Adjusted - N * (Adjusted | N)) * (1.f - T);
			if ((Delta | Adjusted) >= 0.f)
			{
				RemainingTime = RemainingTime * (1.f - T) * Swim(Delta, Hit);
				if (bDeleteMe)
					return;
				if (Hit.Time < 1.f)
				{
					processHitWall(Hit.Normal, Hit.Actor);
					if (bDeleteMe)
						return;
					TwoWallAdjust(DesiredDir, Delta, Hit.Normal, N, Hit.Time);
					RemainingTime = RemainingTime * (1.f - Hit.Time) * Swim(Delta, Hit);
					if (bDeleteMe)
						return;
				}
			}
		}
		else
		{
			const FLOAT ZBefore = Location.Z;
			stepUp(GravDir, DesiredDir, Adjusted * (1.f - T), Hit);
			if (bDeleteMe)
				return;
			// Shifting the old location by the height gained keeps the step out of the velocity
			// worked out below.
			OldLocation.Z += Location.Z - ZBefore;
		}
	}

	if (!bTeleportMoved && RemainingTime < DeltaTime)
	{
		if (!bNoVelocityUpdate)
		{
			const FLOAT KeptZ = Velocity.Z;
			// Velocity is taken from the distance really covered, so blocked motion is lost. Out
			// of the water the old Z is kept, because Swim's pull back to the surface would
			// distort it.
			Velocity = (Location - OldLocation) / (DeltaTime - RemainingTime);
			if (!appPhysicsInWater(this))
				Velocity.Z = KeptZ;
		}
		bNoVelocityUpdate = 0;
	}
	if (!appPhysicsInWater(this))
	{
		if (Physics == PHYS_Swimming)
			setPhysics(PHYS_Falling, nullptr, FVector(0, 0, 1));
		if (bDeleteMe)
			return;
		// A weak exit gets a small hop out of the water: 100 across gives 40 + 40 = 80 upward.
		if (Velocity.Z > 0.f && Velocity.Z < 160.f)
			Velocity.Z = 40.f + 0.4f * Velocity.Size2D();
	}
	// The time left is passed to whichever mode took over, which may also have been set by an
	// event during the moves.
	if (Physics != PHYS_Swimming)
		startNewPhysics(RemainingTime, Iterations);
	unguard;
}
