// Collision rules of actors: which traces may hit an actor, which actors
// block each other, whether two actors overlap; the setters that keep the
// collision structure in step; the bump hooks; and the checks of an actor's
// collision primitive that the collision structures share.
#include "ZrActor.h"
#include "ZrActorEvents.h"
#include "ZrActorLinks.h"
#include "ZrLevel.h"
#include "ZrModel.h"
#include "ZrPrimitive.h"
#include "ZrProjector.h"
#include "ZrKarma.h"
#include "AxEmitter.h"

namespace
{
// Answers trace, blocking and overlap questions for actors and keeps an actor's place in the
// level's collision hash in step with its properties. The ShouldTrace functions filter by the
// trace flags and turn to IsBlockedBy for traces that want blockers only. IsOverlapping first
// throws out pairs that may not touch, then compares two cylinders or hands one actor's extent to
// appActorPointCheck against the other's shape. The setters take a filed actor out of the hash
// before they change it and file it again afterwards; SetCollision also ends or begins touches. In
// the point and line checks 0 means a hit and 1 means clear.
UBOOL IsProjector(const AActor* Actor)
{
	return Actor->IsA(AProjector::StaticClass());
}

UBOOL IsBrushActor(AActor* Actor)
{
	return Actor->Brush && Actor->IsABrush();
}

UBOOL IsVolumeActor(AActor* Actor)
{
	return Actor->Brush && Actor->IsAVolume();
}

UBOOL IsStaticMeshMover(AActor* Actor)
{
	return Actor->StaticMesh && Actor->IsAMover();
}

// The model a brush actor collides with, or null.
UModel* CollisionModel(AActor* Actor, UPrimitive* Primitive)
{
	// The brush counts only when GetPrimitive returned that same brush; an actor with a brush but
	// another primitive is checked through that primitive.
	if (Actor->Brush && Primitive == Actor->Brush)
		return Actor->Brush;
	return nullptr;
}

// Whether the primitive is the plain cylinder (or there is none).
UBOOL IsCylinder(UPrimitive* Primitive)
{
	// The class is compared exactly, so a primitive of a derived class goes to its own virtual
	// checks and not to the cylinder maths.
	return !Primitive || Primitive->GetClass() == UPrimitive::StaticClass();
}

// The trace rules the actor and the volume share (shadow casters, the
// pawns-only flags); 1 when they let the trace go on.
UBOOL PassesCommonRules(AActor* Actor, AActor* Source, DWORD Flags, UBOOL bLevelInfoException)
{
	// With bLevelInfoException set, an actor that is its own Level gets past this test even when
	// it casts no static shadow. AVolume passes 0 and so has no such exception.
	if ((Flags & TRACE_ShadowCasters) && !Actor->bCastsStaticShadow &&
	    !(bLevelInfoException && Actor->Level && static_cast<AActor*>(Actor->Level) == Actor))
		return 0;
	// A source that affects only pawns is turned away here whatever the target is.
	// APawn::ShouldTrace does not call this function, which is how such a source can still reach
	// pawns.
	if (Source && Source->bOnlyAffectPawns)
		return 0;
	// A trace without a source passes this test, because there is no actor to ask for a pawn.
	if (Actor->bOnlyAffectPawns && Source && !Source->GetAPawn())
		return 0;
	return 1;
}

// Rules (h) to (k) with the selecting bit given.
UBOOL SelectedBy(AActor* Actor, AActor* Source, DWORD Flags, DWORD SelectBit)
{
	if (!(Flags & SelectBit))
		return 0;
	// This flag is looked at before TRACE_OnlyBlocking, so with both set the projectile-target
	// rule alone decides and IsBlockedBy is not asked.
	if (Flags & TRACE_OnlyProjTargets)
		return Actor->bBlockActors || Actor->bProjTarget;
	if (!(Flags & TRACE_OnlyBlocking))
		return 1;
	// Without a source nothing can be blocked, so a blocking-only trace misses every actor that is
	// judged here.
	return Source && Source->IsBlockedBy(Actor);
}
} // namespace

/*-----------------------------------------------------------------------------
    Primitive checks of an actor.
-----------------------------------------------------------------------------*/

INT appActorPointCheck(FCheckResult& Hit, AActor* Actor, const FVector& Location, const FVector& Extent,
                       DWORD ExtraNodeFlags)
{
	guard(appActorPointCheck);
	UPrimitive* Primitive = Actor->GetPrimitive();
	if (UModel* Model = CollisionModel(Actor, Primitive))
	{
		// The frame carries the rotation, draw scale and PrePivot as well as the location, so the
		// model is tested as scaled and offset in the world.
		const FMatrix Frame = Actor->LocalToWorld();
		const INT Answer = Model->PointCheckMatrix(Hit, Actor, &Frame, Location, Extent, ExtraNodeFlags);
		if (Answer == 0)
			Hit.Actor = Actor;
		return Answer;
	}
	if (IsCylinder(Primitive))
	{
		if (appCylinderPointCheck(Hit, Actor->Location, Actor->CollisionRadius, Actor->CollisionHeight, Location,
		                          Extent) != 0)
			return 1;
		Hit.Actor = Actor;
		Hit.Primitive = Primitive;
		// A point check covers no distance, so a cylinder hit is reported at the very start.
		Hit.Time = 0.f;
		return 0;
	}
	return Primitive->PointCheck(Hit, Actor, Location, Extent, ExtraNodeFlags);
	unguard;
}

INT appActorLineCheck(FCheckResult& Hit, AActor* Actor, const FVector& End, const FVector& Start, const FVector& Extent,
                      DWORD ExtraNodeFlags, DWORD TraceFlags)
{
	guard(appActorLineCheck);
	UPrimitive* Primitive = Actor->GetPrimitive();
	if (UModel* Model = CollisionModel(Actor, Primitive))
	{
		const FMatrix Frame = Actor->LocalToWorld();
		const INT Answer = Model->LineCheckMatrix(Hit, Actor, &Frame, End, Start, Extent, ExtraNodeFlags, TraceFlags);
		if (Answer == 0)
			Hit.Actor = Actor;
		return Answer;
	}
	if (IsCylinder(Primitive))
	{
		// Any result other than CYLHIT_None counts as a hit. The hit's actor and primitive are
		// filled in below, as the cylinder routine is given numbers and no actor.
		if (appCylinderLineCheck(Hit, Actor->Location, Actor->CollisionRadius, Actor->CollisionHeight, End, Start,
		                         Extent) == CYLHIT_None)
			return 1;
		Hit.Actor = Actor;
		Hit.Primitive = Primitive;
		return 0;
	}
	return Primitive->LineCheck(Hit, Actor, End, Start, Extent, ExtraNodeFlags, TraceFlags);
	unguard;
}

FBox appActorCollisionBox(AActor* Actor)
{
	guard(appActorCollisionBox);
	UPrimitive* Primitive = Actor->GetPrimitive();
	if (UModel* Model = CollisionModel(Actor, Primitive))
	{
		// The model answers in the world, through its owner's frame.
		const FBox World = Model->GetCollisionBoundingBox(Actor);
		return World.IsValid ? World : FBox(0);
	}
	if (IsCylinder(Primitive))
	{
		// CollisionHeight is a half height: radius 30 and height 70 at the origin give a box from
		// (-30, -30, -70) to (30, 30, 70).
		const FVector Extent(Actor->CollisionRadius, Actor->CollisionRadius, Actor->CollisionHeight);
		return FBox(Actor->Location - Extent, Actor->Location + Extent);
	}
	return Primitive->GetCollisionBoundingBox(Actor);
	unguard;
}

/*-----------------------------------------------------------------------------
    Trace filters.
-----------------------------------------------------------------------------*/

UBOOL AActor::ShouldTrace(AActor* Source, DWORD Flags)
{
	// Projectors answer their own bit first.
	if ((Flags & TRACE_HitProjectors) && IsProjector(this))
		return 1;
	if (!PassesCommonRules(this, Source, Flags, 1))
		return 0;
	// From here a projector-receiver trace is settled by this one flag; the mesh, shadow and
	// geometry rules below are not consulted.
	if (Flags & TRACE_ProjectorReceivers)
		return bAcceptsProjectors;
	// A match accepts the actor at once, ahead of the world geometry rule. An actor that does not
	// match is not refused but goes on to the rules below.
	if ((Flags & TRACE_VisibleMeshes) && ((StaticMesh && DrawType == 8) || (Mesh && DrawType == 2)))
		return 1;
	if (Flags & TRACE_ShadowCasters)
		return bCastsStaticShadow;
	// World geometry answers to its own bit alone, so TRACE_HitOthers cannot select it.
	if (bWorldGeometry)
		return (Flags & TRACE_HitWorldGeometry) != 0;
	return SelectedBy(this, Source, Flags, TRACE_HitOthers);
}

UBOOL APawn::ShouldTrace(AActor* Source, DWORD Flags)
{
	if ((Flags & TRACE_ShadowCasters) && !bCastsStaticShadow)
		return 0;
	if (bOnlyAffectPawns && Source && !Source->GetAPawn())
		return 0;
	if (Flags & TRACE_ProjectorReceivers)
		return bAcceptsProjectors;
	// A stationary pawn is selected like an ordinary actor, through TRACE_HitOthers, and does not
	// answer to TRACE_HitPawns.
	if (bStationary)
		return (Flags & TRACE_HitOthers) != 0;
	return (Flags & TRACE_HitPawns) != 0;
}

UBOOL AVolume::ShouldTrace(AActor* Source, DWORD Flags)
{
	if (!PassesCommonRules(this, Source, Flags, 0))
		return 0;
	// Unlike AActor::ShouldTrace, a world geometry volume whose bit is missing is not refused
	// here; TRACE_HitVolumes can still select it.
	if (bWorldGeometry && (Flags & TRACE_HitWorldGeometry))
		return 1;
	return SelectedBy(this, Source, Flags, TRACE_HitVolumes);
}

UBOOL ABlockingVolume::ShouldTrace(AActor* Source, DWORD Flags)
{
	// The class list can only narrow what AVolume accepts; it cannot make the volume hit by a
	// trace that the base rules refuse.
	if (!AVolume::ShouldTrace(Source, Flags))
		return 0;
	if (!bClassBlocking)
		return 1;
	// Class blocking needs a source to compare, so a trace without one passes through the volume.
	if (!Source)
		return 0;
	// Subclasses of a listed class match too, and null entries are skipped. With an empty list the
	// volume stops no trace.
	for (INT i = 0; i < BlockedClasses.Num(); i++)
		if (BlockedClasses(i) && Source->GetClass()->IsChildOf(BlockedClasses(i)))
			return 1;
	return 0;
}

/*-----------------------------------------------------------------------------
    Blocking and overlapping.
-----------------------------------------------------------------------------*/

UBOOL AActor::IsEncroacher()
{
	// An actor that does not collide is never an encroacher, whatever its physics or mesh.
	if (!bCollideActors)
		return 0;
	if (StaticMesh && IsAMover())
		return 1;
	if (Physics == PHYS_KarmaRagDoll)
		return 1;
	// Constraints also run under PHYS_Karma, so they are excluded by class name.
	return Physics == PHYS_Karma && !IsAByName(TEXT("KConstraint"));
}

UBOOL AActor::IsBlockedBy(const AActor* InOther) const
{
	guard(AActor::IsBlockedBy);
	AActor* A = const_cast<AActor*>(this);
	AActor* O = const_cast<AActor*>(InOther);
	// World geometry needs no blocking flag of its own: the other actor's bCollideWorld alone
	// decides.
	if (O->bWorldGeometry)
		return bCollideWorld;
	const UBOOL AEnc = A->IsEncroacher(), OEnc = O->IsEncroacher();
	// bIgnoreEncroachers works in both directions, but only when the opposite actor is the
	// encroacher.
	if ((AEnc && O->bIgnoreEncroachers) || (OEnc && A->bIgnoreEncroachers))
		return 0;
	// Against a brush or an encroacher the other side counts by bCollideWorld, not bBlockActors.
	// An actor with bCollideWorld 1 and bBlockActors 0 is stopped by a mover with bBlockActors 1,
	// though the plain rule at the end would let it through.
	if (IsBrushActor(O) || OEnc)
	{
		// Vehicles are ignored only when the brush or encroacher is not a static mesh mover. For
		// such a mover the exception is for player controllers instead.
		if (!IsStaticMeshMover(O))
		{
			if (A->bIgnoreVehicles && O->IsA(AVehicle::StaticClass()))
				return 0;
		}
		else if (A->GetAPlayerController())
			return 0;
		return A->bCollideWorld && O->bBlockActors;
	}
	// The same rules with the roles exchanged, reached only when the other actor is neither brush
	// nor encroacher.
	if (IsBrushActor(A) || AEnc)
	{
		if (!IsStaticMeshMover(A))
		{
			if (O->bIgnoreVehicles && A->IsA(AVehicle::StaticClass()))
				return 0;
		}
		else if (O->GetAPlayerController())
			return 0;
		return O->bCollideWorld && A->bBlockActors;
	}
	return A->bBlockActors && O->bBlockActors;
	unguard;
}

UBOOL AActor::IsOverlapping(AActor* Other, FCheckResult* Hit)
{
	guard(AActor::IsOverlapping);
	if (!Other)
		return 0;
	// Two brush actors are not tested against each other; the check below needs one side that can
	// be reduced to an extent.
	if (IsBrushActor(this) && IsBrushActor(Other))
		return 0;
	if (static_cast<AActor*>(Level) == Other || Other == this)
		return 0;
	const UBOOL ThisEnc = IsEncroacher(), OtherEnc = Other->IsEncroacher();
	if (ThisEnc && OtherEnc)
		return 0;
	// Both directions are asked, so it does not matter which of the two is attached to the other.
	if (IsJoinedTo(Other) || Other->IsJoinedTo(this))
		return 0;
	if ((bOnlyAffectPawns && !Other->GetAPawn()) || (Other->bOnlyAffectPawns && !GetAPawn()))
		return 0;
	const UBOOL ThisProjector = IsProjector(this), OtherProjector = IsProjector(Other);
	// One side with bBlockExtentChecks is enough to go on, and a projector on either side lifts
	// the condition.
	if (!bBlockExtentChecks && !Other->bBlockExtentChecks && !ThisProjector && !OtherProjector)
		return 0;
	if ((ThisEnc && Other->IsA(AxEmitter::StaticClass())) || (OtherEnc && IsA(AxEmitter::StaticClass())))
		return 0;

	// Whose primitive is tested.
	AActor* P = nullptr;
	// The order matters: projectors come first, then volumes and fluid surfaces, then encroachers.
	// Within each kind this actor is preferred to Other. The side chosen keeps its exact shape
	// while the other is reduced to an extent.
	if (ThisProjector)
		P = this;
	else if (OtherProjector)
		P = Other;
	else if (IsVolumeActor(this) || IsAByName(TEXT("FluidSurfaceInfo")))
		P = this;
	else if (IsVolumeActor(Other) || Other->IsAByName(TEXT("FluidSurfaceInfo")))
		P = Other;
	else if (ThisEnc)
		P = this;
	else if (OtherEnc)
		P = Other;

	if (!P)
	{
		// Strict cylinder test.
		const FLOAT DZ = Location.Z - Other->Location.Z;
		const FLOAT HeightSum = CollisionHeight + Other->CollisionHeight;
		// Squares spare the sign test. Cylinders that just meet do not overlap: half heights 40
		// and 40 with centres 80 apart give 6400 < 6400, which is false. This branch leaves Hit
		// unwritten, so a caller may not read it after a cylinder overlap.
		if (!(DZ * DZ < HeightSum * HeightSum))
			return 0;
		const FLOAT DX = Location.X - Other->Location.X, DY = Location.Y - Other->Location.Y;
		const FLOAT RadiusSum = CollisionRadius + Other->CollisionRadius;
		return DX * DX + DY * DY < RadiusSum * RadiusSum;
	}
	AActor* B = P == this ? Other : this;
	UPrimitive* BPrimitive = B->GetPrimitive();
	FVector Extent, Center;
	if (IsCylinder(BPrimitive))
	{
		Extent = FVector(B->CollisionRadius, B->CollisionRadius, B->CollisionHeight);
		Center = B->Location;
	}
	else
	{
		// Other primitives supply their own extent and centre, since the actor's Location need not
		// be the middle of the shape.
		Extent = BPrimitive->GetEncroachExtent(B);
		Center = BPrimitive->GetEncroachCenter(B);
	}
	FCheckResult Local;
	// The check needs somewhere to write, so a caller that passes no Hit gets a local one.
	FCheckResult& Result = Hit ? *Hit : Local;
	ULevel* Lev = XLevel;
	const UBOOL bTimed = Lev && Lev->bCheckSlowOverlaps;
	const DWORD StartCycles = bTimed ? appCycles() : 0;
	const UBOOL bOverlap = appActorPointCheck(Result, P, Center, Extent, 0) == 0;
	if (bTimed)
	{
		// Cycles become milliseconds so that they can be compared with the level's
		// SlowOverlapTime; the pair is logged only above it.
		const DWORD Cycles = appCyclesSince(StartCycles);
		const DOUBLE Ms = DOUBLE(Cycles) * GSecondsPerCycle * 1000.0;
		if (Ms > Lev->SlowOverlapTime)
			GLog->Logf(TEXT("IOL: Testing: P:%s - B:%s Time: %f"), P->GetName(), B->GetName(), Ms);
	}
	return bOverlap;
	unguard;
}

/*-----------------------------------------------------------------------------
    Bumps.
-----------------------------------------------------------------------------*/

void AActor::NotifyBump(AActor* Other)
{
	guard(AActor::NotifyBump);
	AActorEvents::Bump_Parms Parms{Other};
	appSendActorEvent(this, NAME_Bump, &Parms, 1);
	unguard;
}

void APawn::NotifyBump(AActor* Other)
{
	guard(APawn::NotifyBump);
	if (Controller)
	{
		// The controller hears of the bump first. A nonzero return value swallows it, and the
		// pawn's own Bump event is then not sent.
		AControllerEvents::NotifyBump_Parms Parms{Other, 0};
		appSendActorEvent(Controller, NAME_NotifyBump, &Parms, 1);
		if (Parms.ReturnValue)
			return;
	}
	AActorEvents::Bump_Parms Parms{Other};
	appSendActorEvent(this, NAME_Bump, &Parms, 1);
	unguard;
}

/*-----------------------------------------------------------------------------
    Setters.
-----------------------------------------------------------------------------*/

namespace
{
// Whether the actor is in its level's collision structure's care.
UBOOL IsFiled(AActor* Actor)
{
	return Actor->bCollideActors && Actor->XLevel && Actor->XLevel->CollisionHash;
}

// Takes the filed actor out, runs Change, files it again; marks it dirty.
template <class F> void Refile(AActor* Actor, F Change)
{
	// The answer is kept so that the add matches the remove. Change must therefore leave
	// bCollideActors and XLevel alone; SetCollision, which alters the flag, does its own filing.
	const UBOOL bFiled = IsFiled(Actor);
	if (bFiled)
		Actor->XLevel->CollisionHash->RemoveActor(Actor);
	Change();
	if (bFiled)
		Actor->XLevel->CollisionHash->AddActor(Actor);
	Actor->bRepDirty = 1;
}
} // namespace

void AActor::SetCollisionSize(FLOAT NewRadius, FLOAT NewHeight)
{
	guard(AActor::SetCollisionSize);
	// Both values change inside one Refile, so the hash never files the actor with a new radius
	// and an old height.
	Refile(this,
	       [&]
	       {
		       CollisionRadius = NewRadius;
		       CollisionHeight = NewHeight;
	       });
	unguard;
}

void AActor::SetDrawScale(FLOAT NewScale)
{
	guard(AActor::SetDrawScale);
	// Scale goes into LocalToWorld and so into the collision shape, which is why it is changed
	// while the actor is out of the hash.
	Refile(this, [&] { DrawScale = NewScale; });
	ClearRenderData();
	unguard;
}

void AActor::SetDrawScale3D(FVector NewScale3D)
{
	guard(AActor::SetDrawScale3D);
	Refile(this, [&] { DrawScale3D = NewScale3D; });
	ClearRenderData();
	unguard;
}

void AActor::SetDrawType(BYTE NewDrawType)
{
	guard(AActor::SetDrawType);
	Refile(this, [&] { DrawType = NewDrawType; });
	ClearRenderData();
	unguard;
}

void AActor::SetStaticMesh(UStaticMesh* NewStaticMesh)
{
	guard(AActor::SetStaticMesh);
	// Setting the same mesh again has no effect at all: no refiling, no dirty mark and no clearing
	// of render data.
	if (NewStaticMesh == StaticMesh)
		return;
	Refile(this,
	       [&]
	       {
		       StaticMesh = NewStaticMesh;
		       if (XLevel)
			       XLevel->ResetStaticFilterState(this);
	       });
	ClearRenderData();
	unguard;
}

void AActor::SetCollision(UBOOL NewCollideActors, UBOOL NewBlockActors)
{
	guard(AActor::SetCollision);
	// Kept for the end of the function, where the start or stop of colliding is told from a mere
	// change of the blocking flag.
	const UBOOL OldCollide = bCollideActors;
	ULevel* Lev = XLevel;
	// The actor must leave the hash before the flag changes, as IsFiled would answer no once it is
	// cleared.
	if (IsFiled(this))
		Lev->CollisionHash->RemoveActor(this);
	if (bCollideActors && !NewCollideActors)
	{
		// Handlers may put touches back: the walk is bounded.
		INT Steps = 4 * TouchingActors.Num() + 64;
		// EndTouch normally removes the entry, so the index stays put and the next entry moves
		// into its place. Three touches allow 4 * 3 + 64 = 76 steps.
		for (INT i = 0; i < TouchingActors.Num() && Steps-- > 0;)
		{
			AActor* T = TouchingActors(i);
			if (T && T != this)
				T->EndTouch(this, 0);
			else
			{
				i++;
				continue;
			}
			// The entry is gone unless a handler put it back.
			if (i < TouchingActors.Num() && TouchingActors(i) == T)
				i++;
		}
	}
	bCollideActors = NewCollideActors ? 1 : 0;
	bBlockActors = NewBlockActors ? 1 : 0;
	// IsFiled now answers for the new flag, so an actor that has stopped colliding stays out.
	if (IsFiled(this))
		Lev->CollisionHash->AddActor(this);
	// Only a change from not colliding to colliding looks for new touches; a call that alters the
	// blocking flag alone leaves the touch list as it is.
	if (NewCollideActors && !OldCollide && Lev && Lev->CollisionHash)
	{
		// The result list is allocated in GMem, so the mark may be popped only after the walk is
		// over.
		FMemStackMark Mark(GMem);
		FCheckResult* List =
		    Lev->CollisionHash->ActorEncroachmentCheck(GMem, this, Location, Rotation, TRACE_AllColliding, 0);
		for (FCheckResult* H = List; H; H = H->Next)
		{
			AActor* A = H->Actor;
			// An actor that blocks this one is not touched, nor are joined actors or the level
			// info.
			if (!A || A == this || A->IsJoinedTo(this) || static_cast<AActor*>(Level) == A || IsBlockedBy(A))
				continue;
			BeginTouch(A);
		}
		Mark.Pop();
	}
	bRepDirty = 1;
	// Rigid-body contacts: an actor that starts colliding generates them,
	// one that stops drops out of the generators and forgets its pairs.
	if (bBlockKarma && !GIsEditor && Lev)
	{
		if (bCollideActors && !OldCollide && (Physics == PHYS_Karma || Physics == PHYS_KarmaRagDoll))
			KActorContactGen(this, 1);
		else if (OldCollide && !bCollideActors)
		{
			// Stopping does not ask for the physics mode, so an actor whose physics has changed
			// since it started is still taken out.
			KActorContactGen(this, 0);
			KGoodbyeActorAffectedPairs(this);
		}
	}
	unguard;
}

