// Wall adjustment: a pawn that ran into a wall on its way to the
// controller's Destination probes for a way around it, a side step or (on
// foot) a jump over it, or for swimmers and fliers a step up or down. The
// pick is handed to the controller as an adjust point (SetAdjustLocation)
// that the latent move reaches first.
#include "ZrRouteSearchPrivate.h"

namespace
{
// Trace flags of the probes against a wall made by an actor: the world
// plus pawns, volumes, other blocking actors, the first hit only.
enum
{
	WALL_TRACE_Actors = TRACE_HitPawns | TRACE_HitMovers | TRACE_HitLevel | TRACE_HitVolumes | TRACE_HitOthers |
	                    TRACE_OnlyBlocking | TRACE_HitWorldGeometry | TRACE_AnyHit,
	WALL_TRACE_Up = TRACE_World,
};

// The probes of one adjustment: the pawn, its set-up values and the trace
// helpers.
struct FWallProbe
{
	APawn* P;
	DWORD Flags;
	FVector Extent;
	FVector CheckPoint;
	FVector Dir;
	FLOAT DZ;
	FLOAT SideStep;
	AActor* AssocGeom;

	FWallProbe(APawn* InPawn, AActor* HitActor) : P(InPawn)
	{
		Flags = (!HitActor || HitActor->bWorldGeometry) ? DWORD(ROUTE_TRACE_World) : DWORD(WALL_TRACE_Actors);
		Extent = FVector(P->CollisionRadius, P->CollisionRadius, P->CollisionHeight);
		CheckPoint = P->Location + FVector(0, 0, P->BaseEyeHeight);
		const FVector Dest = P->Controller->Destination;
		Dir = Dest - P->Location;
		Dir.Z = 0.f;
		DZ = Dest.Z - P->Location.Z;
		SideStep = 1.5f * P->CollisionRadius + 16.f;
		AActor* Target = P->Controller->MoveTarget;
		AssocGeom = Target ? Target->AssociatedLevelGeometry() : nullptr;
	}
	FVector Destination() const { return P->Controller->Destination; }
	// A zero-extent line trace; the hit as the level fills it.
	FCheckResult Line(const FVector& Start, const FVector& End) const
	{
		FCheckResult Hit(1.f);
		P->XLevel->SingleLineCheck(Hit, P, End, Start, Flags);
		return Hit;
	}
	// A sweep of the pawn's box.
	FCheckResult Box(const FVector& Start, const FVector& End, DWORD TraceFlags) const
	{
		FCheckResult Hit(1.f);
		P->XLevel->SingleLineCheck(Hit, P, End, Start, TraceFlags, Extent);
		return Hit;
	}
	UBOOL BoxClear(const FVector& Start, const FVector& End) const { return Box(Start, End, Flags).Time >= 1.f; }
	// Whether the pawn can step by Step and then a little forward.
	UBOOL StepClear(const FVector& Step, const FVector& Forward) const
	{
		return BoxClear(P->Location, P->Location + Step) &&
		       BoxClear(P->Location + Step, P->Location + Step + Forward);
	}
	void Adjust(const FVector& Where) const { P->Controller->SetAdjustLocation(Where); }
};
} // namespace

UBOOL APawn::PickWallAdjust(FVector WallHitNormal, AActor* HitActor)
{
	guard(APawn::PickWallAdjust);
	if (Physics == PHYS_Falling || !Controller || !XLevel)
		return 0;
	if (Physics == PHYS_Swimming || Physics == PHYS_Flying)
		return Pick3DWallAdjust(WallHitNormal, HitActor);
	FWallProbe W(this, HitActor);
	if (W.DZ < CollisionHeight && W.Dir.SizeSquared() < CollisionRadius * CollisionRadius)
		return 0;
	if (W.Dir.IsZero())
		return 0;
	W.Dir = W.Dir.SafeNormal();
	FLOAT L = W.SideStep;

	FCheckResult Hit = W.Line(W.CheckPoint, W.Destination());
	if (Hit.Actor && Hit.Actor != W.AssocGeom)
		L += CollisionRadius;

	FVector Side(W.Dir.Y, -W.Dir.X, 0.f);
	FVector SideOffset = Side * (1.4f * CollisionRadius);
	UBOOL bFlipped = 0;
	Hit = W.Line(W.CheckPoint + SideOffset, W.Destination());
	if (Hit.Actor && Hit.Actor != W.AssocGeom)
	{
		Side = -Side;
		SideOffset = -SideOffset;
		bFlipped = 1;
		Hit = W.Line(W.CheckPoint + SideOffset, W.Destination());
		if (Hit.Actor && Hit.Actor != W.AssocGeom)
			return 0;
	}
	const FVector Forward = W.Dir * 14.f;

	if (Physics == PHYS_Walking && bCanJump)
	{
		const FLOAT Mult = bCanDoubleJump ? 2.f : 1.f;
		const FCheckResult Up = W.Box(Location, Location + FVector(0, 0, 64.f * Mult), WALL_TRACE_Up);
		const FLOAT T = Up.Time < 1.f ? Up.Time : 1.f;
		if (T > 0.5f / Mult)
		{
			FVector Top = Location + FVector(0, 0, 64.f * Mult * T);
			UBOOL bClear = W.BoxClear(Top, Top + Forward);
			if (!bClear && Mult > 1.f && T > 1.f / Mult)
			{
				Top = Location + FVector(0, 0, 64.f);
				bClear = W.BoxClear(Top, Top + Forward);
			}
			if (bClear)
			{
				FVector J = W.Destination() - Location;
				J.Z = 0.f;
				J = J.SafeNormal();
				Velocity = FVector(J.X * GroundSpeed, J.Y * GroundSpeed, JumpZ);
				Acceleration = J * AccelRate;
				bNoWallAdjustJump = 1;
				Controller->bJumpOverWall = 1;
				Controller->bNotifyApex = 1;
				setPhysics(PHYS_Falling, nullptr, FVector(0, 0, 1));
				return 1;
			}
		}
	}

	FVector Step = Side * L;
	if (W.StepClear(Step, Forward))
	{
		W.Adjust(Location + Step);
		return 1;
	}
	if (bFlipped)
		return 0;
	if (W.Line(W.CheckPoint - SideOffset, W.Destination()).Time < 1.f)
		return 0;
	Step = -Step;
	if (!W.StepClear(Step, Forward))
		return 0;
	W.Adjust(Location + Step);
	return 1;
	unguard;
}

UBOOL APawn::Pick3DWallAdjust(FVector /*WallHitNormal*/, AActor* HitActor)
{
	guard(APawn::Pick3DWallAdjust);
	if (!Controller || !XLevel)
		return 0;
	FWallProbe W(this, HitActor);
	INT Vert = 0;
	const FLOAT DirSq = W.Dir.SizeSquared();
	if (W.DZ < CollisionHeight)
	{
		if (DirSq < CollisionRadius * CollisionRadius)
			return 0;
		if (DirSq < 4.f * CollisionHeight * CollisionHeight)
		{
			FVector Up(0, 0, 2.f * CollisionHeight);
			Vert = 1;
			if (Location.Z > W.Destination().Z)
			{
				Up = -Up;
				Vert = -1;
			}
			if (W.BoxClear(Location, Location + Up) &&
			    W.BoxClear(Location + Up, Location + Up + W.Dir.SafeNormal() * CollisionRadius))
			{
				W.Adjust(Location + Up);
				return 1;
			}
		}
	}
	if (W.Dir.IsZero())
		return 0;
	W.Dir = W.Dir.SafeNormal();

	FCheckResult Hit = W.Line(W.CheckPoint, W.Destination());
	if (Hit.Actor != W.AssocGeom && W.DZ > 0.f &&
	    W.BoxClear(Location, Location + FVector(0, 0, 4.f * CollisionHeight)))
	{
		W.Adjust(Location + FVector(0, 0, 2.f * CollisionHeight));
		return 1;
	}

	// A side counts as blocked whenever its trace's actor is not the move
	// target's own geometry, a miss included.
	FVector Side(W.Dir.Y, -W.Dir.X, 0.f);
	FVector SideOffset = Side * (1.4f * CollisionRadius);
	UBOOL bFlipped = 0;
	if (W.Line(W.CheckPoint + SideOffset, W.Destination()).Actor != W.AssocGeom)
	{
		Side = -Side;
		SideOffset = -SideOffset;
		bFlipped = 1;
		if (W.Line(W.CheckPoint + SideOffset, W.Destination()).Actor != W.AssocGeom)
			return 0;
	}
	const FVector Forward = W.Dir * 14.f;
	FVector Step = Side * W.SideStep;
	if (W.StepClear(Step, Forward))
	{
		W.Adjust(Location + Step);
		return 1;
	}
	if (!bFlipped)
	{
		if (W.Line(W.CheckPoint - SideOffset, W.Destination()).Time < 1.f)
			return 0;
		Step = -Step;
		if (W.StepClear(Step, Forward))
		{
			W.Adjust(Location + Step);
			return 1;
		}
	}

	const FVector V(0, 0, 2.5f * CollisionHeight);
	if (Vert != 1 && W.Box(Location, Location + V, W.Flags).Time > 0.7f)
	{
		const FCheckResult Ahead = W.Box(Location + V, Location + V + Forward, W.Flags);
		if (Ahead.Time >= 1.f || Ahead.Normal.Z > 0.7f)
		{
			W.Adjust(Location + V);
			return 1;
		}
	}
	if (Vert != -1 && W.Box(Location, Location - V, W.Flags).Time > 0.7f && W.BoxClear(Location - V, Location - V + Forward))
	{
		W.Adjust(Location - V);
		return 1;
	}
	return 0;
	unguard;
}
