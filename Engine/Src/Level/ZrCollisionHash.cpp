// The plain actor collision structure: one list, every query tests every
// filed actor in filing order.
#include "ZrCollisionHash.h"
#include "ZrActor.h"
#include "ZrLevel.h"
#include "ZrModel.h"

FCollisionHashBase* GNewCollisionHash()
{
	return new FBruteForceCollisionHash();
}

namespace
{
// Which actors a trace may hit, by kind. The actors' own trace rules
// replace this when they land; until then volumes answer the volume bit,
// pawns the pawn bit, movers the mover bit, world geometry its bit and
// everything else the others bit.
UBOOL TraceSelects(AActor* Actor, DWORD TraceFlags)
{
	if (Actor->IsAVolume())
		return (TraceFlags & TRACE_HitVolumes) != 0;
	if (Actor->GetAPawn())
		return (TraceFlags & TRACE_HitPawns) != 0;
	if (Actor->IsAMover())
		return (TraceFlags & TRACE_HitMovers) != 0;
	if (Actor->bWorldGeometry)
		return (TraceFlags & TRACE_HitWorldGeometry) != 0;
	return (TraceFlags & TRACE_HitOthers) != 0;
}

// The brush model an actor collides with, or null for its cylinder.
UModel* BrushModel(AActor* Actor)
{
	return Actor->IsABrush() ? Actor->Brush : nullptr;
}

// Point check of one actor: 0 and Hit filled when the box overlaps it.
INT ActorPointCheckOne(FCheckResult& Hit, AActor* Actor, const FVector& Location, const FVector& Extent,
                       DWORD ExtraNodeFlags)
{
	if (UModel* Model = BrushModel(Actor))
	{
		const FMatrix Frame = Actor->LocalToWorld();
		return Model->PointCheckMatrix(Hit, Actor, &Frame, Location, Extent, ExtraNodeFlags);
	}
	return appCylinderPointCheck(Hit, Actor->Location, Actor->CollisionRadius, Actor->CollisionHeight, Location,
	                             Extent);
}

// Line check of one actor: 0 and Hit filled on a hit.
INT ActorLineCheckOne(FCheckResult& Hit, AActor* Actor, const FVector& End, const FVector& Start, const FVector& Extent,
                      DWORD ExtraNodeFlags, DWORD TraceFlags)
{
	if (UModel* Model = BrushModel(Actor))
	{
		const FMatrix Frame = Actor->LocalToWorld();
		return Model->LineCheckMatrix(Hit, Actor, &Frame, End, Start, Extent, ExtraNodeFlags, TraceFlags);
	}
	return appCylinderLineCheck(Hit, Actor->Location, Actor->CollisionRadius, Actor->CollisionHeight, End, Start,
	                            Extent) == CYLHIT_None
	           ? 1
	           : 0;
}

// The actor's collision box in the world.
FBox ActorBox(AActor* Actor)
{
	if (UModel* Model = BrushModel(Actor))
	{
		const FBox World = Model->GetCollisionBoundingBox(Actor);
		if (World.IsValid)
			return World;
	}
	const FVector Extent(Actor->CollisionRadius, Actor->CollisionRadius, Actor->CollisionHeight);
	return FBox(Actor->Location - Extent, Actor->Location + Extent);
}
} // namespace

FBruteForceCollisionHash::~FBruteForceCollisionHash() noexcept(false)
{
	// Filed actors forget their entry.
	for (AActor* Actor : Actors)
		if (Actor)
			Actor->OctreeNodeIds.Empty();
}

UBOOL FBruteForceCollisionHash::Contains(const AActor* Actor) const
{
	for (const AActor* A : Actors)
		if (A == Actor)
			return 1;
	return 0;
}

void FBruteForceCollisionHash::AddActor(AActor* Actor)
{
	guard(FBruteForceCollisionHash::AddActor);
	check(Actor->bCollideActors);
	if (Actor->bDeleteMe || Actor->bBeingDestroyed || Contains(Actor))
		return;
	Actors.AddItem(Actor);
	// One node holds every actor: the list itself, id 1.
	Actor->OctreeNodeIds.Empty();
	Actor->OctreeNodeIds.AddItem(1);
	unguard;
}

void FBruteForceCollisionHash::RemoveActor(AActor* Actor)
{
	guard(FBruteForceCollisionHash::RemoveActor);
	check(Actor->bCollideActors);
	Actors.RemoveItem(Actor);
	Actor->OctreeNodeIds.Empty();
	unguard;
}

FCheckResult* FBruteForceCollisionHash::ActorLineCheck(FMemStack& Mem, const FVector& End, const FVector& Start,
                                                       const FVector& Extent, DWORD TraceFlags, DWORD ExtraNodeFlags,
                                                       AActor* SourceActor)
{
	guard(FBruteForceCollisionHash::ActorLineCheck);
	FCheckResult* Result = nullptr;
	for (AActor* Actor : Actors)
	{
		if (!Actor || Actor == SourceActor || Actor->bDeleteMe || !TraceSelects(Actor, TraceFlags))
			continue;
		FCheckResult Hit(1.f);
		if (ActorLineCheckOne(Hit, Actor, End, Start, Extent, ExtraNodeFlags, TraceFlags) != 0)
			continue;
		Hit.Actor = Actor;
		if (TraceFlags & TRACE_NearestOnly)
		{
			if (Result && Result->Time <= Hit.Time)
				continue;
			if (!Result)
				Result = FCheckResult::New(Mem);
			Hit.Next = nullptr;
			*Result = Hit;
			continue;
		}
		FCheckResult* New = FCheckResult::New(Mem, Result);
		Hit.Next = Result;
		*New = Hit;
		Result = New;
		if (TraceFlags & TRACE_AnyHit)
			break;
	}
	return Result;
	unguard;
}

FCheckResult* FBruteForceCollisionHash::ActorPointCheck(FMemStack& Mem, const FVector& Location, const FVector& Extent,
                                                        DWORD TraceFlags, DWORD ExtraNodeFlags, UBOOL bSingleResult)
{
	guard(FBruteForceCollisionHash::ActorPointCheck);
	FCheckResult* Result = nullptr;
	FCheckResult** Tail = &Result;
	for (AActor* Actor : Actors)
	{
		if (!Actor || Actor->bDeleteMe || !TraceSelects(Actor, TraceFlags))
			continue;
		FCheckResult Hit(1.f);
		if (ActorPointCheckOne(Hit, Actor, Location, Extent, ExtraNodeFlags) != 0)
			continue;
		Hit.Actor = Actor;
		Hit.Next = nullptr;
		// Hits keep the filing order.
		FCheckResult* New = FCheckResult::New(Mem);
		*New = Hit;
		*Tail = New;
		Tail = &New->Next;
		if (bSingleResult)
			break;
	}
	return Result;
	unguard;
}

FCheckResult* FBruteForceCollisionHash::ActorRadiusCheck(FMemStack& Mem, const FVector& Location, FLOAT Radius,
                                                         DWORD /*ExtraNodeFlags*/)
{
	guard(FBruteForceCollisionHash::ActorRadiusCheck);
	FCheckResult* Result = nullptr;
	FCheckResult** Tail = &Result;
	const FLOAT RadiusSquared = Radius * Radius;
	for (AActor* Actor : Actors)
	{
		if (!Actor || Actor->bDeleteMe || (Actor->Location - Location).SizeSquared() > RadiusSquared)
			continue;
		FCheckResult* New = FCheckResult::New(Mem);
		New->Actor = Actor;
		New->Location = Actor->Location;
		*Tail = New;
		Tail = &New->Next;
	}
	return Result;
	unguard;
}

FCheckResult* FBruteForceCollisionHash::ActorEncroachmentCheck(FMemStack& Mem, AActor* Actor, FVector Location,
                                                               FRotator Rotation, DWORD TraceFlags,
                                                               DWORD ExtraNodeFlags)
{
	guard(FBruteForceCollisionHash::ActorEncroachmentCheck);
	check(Actor);
	// The actor's shape, moved there for the test and moved back after.
	const FVector SavedLocation = Actor->Location;
	const FRotator SavedRotation = Actor->Rotation;
	Actor->Location = Location;
	Actor->Rotation = Rotation;
	const FVector Extent(Actor->CollisionRadius, Actor->CollisionRadius, Actor->CollisionHeight);
	UModel* Own = BrushModel(Actor);

	FCheckResult* Result = nullptr;
	FCheckResult** Tail = &Result;
	for (AActor* Other : Actors)
	{
		if (!Other || Other == Actor || Other->bDeleteMe || !TraceSelects(Other, TraceFlags))
			continue;
		FCheckResult Hit(1.f);
		INT Free = 1;
		if (Own)
		{
			// A brush encroaches on what its model contains at the other's
			// place with the other's extent.
			const FMatrix Frame = Actor->LocalToWorld();
			const FVector OtherExtent(Other->CollisionRadius, Other->CollisionRadius, Other->CollisionHeight);
			Free = Own->PointCheckMatrix(Hit, Actor, &Frame, Other->Location, OtherExtent, ExtraNodeFlags);
		}
		else
		{
			Free = ActorPointCheckOne(Hit, Other, Location, Extent, ExtraNodeFlags);
		}
		if (Free != 0)
			continue;
		FCheckResult* New = FCheckResult::New(Mem);
		*New = Hit;
		New->Next = nullptr;
		New->Actor = Other;
		*Tail = New;
		Tail = &New->Next;
	}
	Actor->Location = SavedLocation;
	Actor->Rotation = SavedRotation;
	return Result;
	unguard;
}

FCheckResult* FBruteForceCollisionHash::ActorOverlapCheck(FMemStack& Mem, AActor* Actor, FBox* Box,
                                                          UBOOL bBlockKarmaOnly)
{
	guard(FBruteForceCollisionHash::ActorOverlapCheck);
	const FBox Test = Box ? *Box : (Actor ? ActorBox(Actor) : FBox(0));
	FCheckResult* Result = nullptr;
	FCheckResult** Tail = &Result;
	for (AActor* Other : Actors)
	{
		if (!Other || Other == Actor || Other->bDeleteMe || (bBlockKarmaOnly && !Other->bBlockKarma))
			continue;
		if (!ActorBox(Other).Intersect(Test))
			continue;
		FCheckResult* New = FCheckResult::New(Mem);
		New->Actor = Other;
		*Tail = New;
		Tail = &New->Next;
	}
	return Result;
	unguard;
}

void FBruteForceCollisionHash::CheckActorNotReferenced(AActor* Actor)
{
	if (Contains(Actor))
		appErrorf(TEXT("%s is still in the collision structure"), *Actor->GetFullName());
}

void FBruteForceCollisionHash::CheckIsEmpty()
{
	if (Actors.Num())
		GLog->Logf(TEXT("Collision structure not empty: %i actors"), Actors.Num());
}

void FBruteForceCollisionHash::CheckActorLocations(ULevel* Level)
{
	guard(FBruteForceCollisionHash::CheckActorLocations);
	if (!Level)
		return;
	for (INT i = 0; i < Level->Actors.Num(); i++)
	{
		AActor* Actor = Level->Actors(i);
		if (Actor && Actor->bCollideActors && !Actor->bDeleteMe && !Contains(Actor))
			GLog->Logf(TEXT("%s collides but is not in the collision structure"), *Actor->GetFullName());
	}
	unguard;
}
