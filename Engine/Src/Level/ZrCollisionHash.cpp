// The plain actor collision structure: one list, every query tests every
// filed actor in filing order with the same per-actor tests as the octree.
#include "ZrCollisionFilters.h"
#include "ZrLevel.h"

using namespace ZrCollision;

// Callers hold the structure through FCollisionHashBase, so returning another subclass here needs
// no change on their side.
FCollisionHashBase* GNewCollisionHash()
{
	return new FCollisionOctree();
}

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

// Filing an actor that is already in the list first takes it out, so its box is measured afresh
// and it moves to the end of the filing order. If SetFilingBox then refuses the new box, the actor
// stays out of the list.
void FBruteForceCollisionHash::AddActor(AActor* Actor)
{
	guard(FBruteForceCollisionHash::AddActor);
	if (!Actor)
		return;
	check(Actor->bCollideActors);
	if (Actor->bDeleteMe || Actor->bBeingDestroyed)
		return;
	if (Contains(Actor))
		RemoveActor(Actor);
	if (!SetFilingBox(Actor))
		return;
	Actors.AddItem(Actor);
	// One node holds every actor: the list itself, id 1.
	Actor->OctreeNodeIds.Empty();
	Actor->OctreeNodeIds.AddItem(1);
	Actor->bOctreeSingleNode = 1;
	Actor->OctreeLocation = Actor->Location;
	unguard;
}

// Needs no position, since the list is searched by pointer: an actor that moved since filing is
// still found.
void FBruteForceCollisionHash::RemoveActor(AActor* Actor)
{
	guard(FBruteForceCollisionHash::RemoveActor);
	if (!Actor)
		return;
	// Outside the editor the flag must still be set here, so unfile an actor first and clear
	// bCollideActors after.
	check(Actor->bCollideActors || GIsEditor);
	Actors.RemoveItem(Actor);
	Actor->OctreeNodeIds.Empty();
	unguard;
}

// Hits are pushed at the head, so the returned chain runs in reverse filing order unless
// TRACE_NearestOnly reduces it. No hit gives null.
FCheckResult* FBruteForceCollisionHash::ActorLineCheck(FMemStack& Mem, const FVector& End, const FVector& Start,
                                                       const FVector& Extent, DWORD TraceFlags, DWORD ExtraNodeFlags,
                                                       AActor* SourceActor)
{
	guard(FBruteForceCollisionHash::ActorLineCheck);
	if (!ZrCollision::IsFinite(Start) || !ZrCollision::IsFinite(End) || !ZrCollision::IsFinite(Extent))
		return nullptr;
	if (SourceActor && SourceActor->bTraceBoneModels)
		ExtraNodeFlags |= 0x100;
	const UBOOL bZeroExtent = Extent == FVector(0, 0, 0);
	const FVector Dir = End - Start;
	// A zero component gets 0 in place of a division by zero: a Dir of (0, -200, 50) gives (0,
	// -0.005, 0.02).
	const FVector InvDir(Dir.X != 0.f ? 1.f / Dir.X : 0.f, Dir.Y != 0.f ? 1.f / Dir.Y : 0.f,
	                     Dir.Z != 0.f ? 1.f / Dir.Z : 0.f);
	FCheckResult* Result = nullptr;
	for (INT i = 0; i < Actors.Num(); i++)
	{
		AActor* Actor = Actors(i);
		if (!Actor || Actor->bDeleteMe || !IsLineCandidate(Actor, SourceActor, TraceFlags, bZeroExtent))
			continue;
		// Growing the box by the extent lets a swept box be tested as a thin line: a filed
		// half-size of 40 and an extent of 20 are tested as 60. This rejects most misses before
		// the exact test below.
		if (!appOctreeLineBoxIntersect(Actor->OctreeBoxCenter, Actor->OctreeBoxExtent + Extent, Start, Dir, InvDir))
			continue;
		FCheckResult Hit(1.f);
		if (appActorLineCheck(Hit, Actor, End, Start, Extent, ExtraNodeFlags, TraceFlags) != 0)
			continue;
		FCheckResult* New = FCheckResult::New(Mem, Result);
		// Next is set on the local copy because the assignment below overwrites the whole new
		// entry, link included.
		Hit.Next = Result;
		*New = Hit;
		Result = New;
		if (TraceFlags & TRACE_AnyHit)
			break;
	}
	if (Result && (TraceFlags & TRACE_NearestOnly))
		Result = appFindFirstResult(Result);
	return Result;
	unguard;
}

FCheckResult* FBruteForceCollisionHash::ActorPointCheck(FMemStack& Mem, const FVector& Location, const FVector& Extent,
                                                        DWORD TraceFlags, DWORD /*ExtraNodeFlags*/, UBOOL bSingleResult)
{
	guard(FBruteForceCollisionHash::ActorPointCheck);
	if (!ZrCollision::IsFinite(Location) || !ZrCollision::IsFinite(Extent))
		return nullptr;
	const FBox Query(Location - Extent, Location + Extent);
	FCheckResult* Result = nullptr;
	// Tail points at the link to fill next, at first Result itself, so the first hit needs no
	// special case.
	FCheckResult** Tail = &Result;
	for (INT i = 0; i < Actors.Num(); i++)
	{
		AActor* Actor = Actors(i);
		if (!Actor || Actor->bDeleteMe || !Actor->bBlockExtentChecks || !Actor->ShouldTrace(nullptr, TraceFlags))
			continue;
		// Touching counts: a filed box ending at X 100 meets a query starting at X 100.
		if (!BoxesOverlap(Actor->OctreeBox, Query))
			continue;
		FCheckResult Hit(1.f);
		if (appActorPointCheck(Hit, Actor, Location, Extent, 0) != 0)
			continue;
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

// Tests the centre of the filed box against the sphere, not the actor's shape or its Location, and
// asks neither the blocking flags nor ShouldTrace.
FCheckResult* FBruteForceCollisionHash::ActorRadiusCheck(FMemStack& Mem, const FVector& Location, FLOAT Radius,
                                                         DWORD /*ExtraNodeFlags*/)
{
	guard(FBruteForceCollisionHash::ActorRadiusCheck);
	if (!ZrCollision::IsFinite(Location) || !ZrCollision::IsFinite(Radius))
		return nullptr;
	FCheckResult* Result = nullptr;
	FCheckResult** Tail = &Result;
	const FLOAT RadiusSquared = Radius * Radius;
	for (INT i = 0; i < Actors.Num(); i++)
	{
		AActor* Actor = Actors(i);
		if (!Actor || Actor->bDeleteMe)
			continue;
		const FVector Center = (Actor->OctreeBox.Min + Actor->OctreeBox.Max) * 0.5f;
		// The comparison is strict: with a radius of 100, a centre offset by (60, 80, 0) gives
		// 3600 + 6400 = 10000, which is not below 10000, and is left out. A radius of 0 therefore
		// finds nothing.
		if (!((Center - Location).SizeSquared() < RadiusSquared))
			continue;
		FCheckResult* New = FCheckResult::New(Mem);
		New->Actor = Actor;
		*Tail = New;
		Tail = &New->Next;
	}
	return Result;
	unguard;
}

FCheckResult* FBruteForceCollisionHash::ActorEncroachmentCheck(FMemStack& Mem, AActor* Actor, FVector Location,
                                                               FRotator Rotation, DWORD TraceFlags,
                                                               DWORD /*ExtraNodeFlags*/)
{
	guard(FBruteForceCollisionHash::ActorEncroachmentCheck);
	// This return must stay ahead of the move below; past it, control runs down to the restore.
	if (!Actor || !ZrCollision::IsFinite(Location))
		return nullptr;
	// The actor's shape, moved there for the test and moved back after.
	const FVector SavedLocation = Actor->Location;
	const FRotator SavedRotation = Actor->Rotation;
	Actor->Location = Location;
	Actor->Rotation = Rotation;
	const FBox Query = appActorCollisionBox(Actor);
	const UBOOL bEncroacher = Actor->IsEncroacher();
	FCheckResult* Result = nullptr;
	FCheckResult** Tail = &Result;
	// Rotation was not tested on entry; if it spoils the box, the loop is skipped here but the
	// actor is still put back.
	if (Query.IsValid && ZrCollision::IsFinite(Query.Min) && ZrCollision::IsFinite(Query.Max))
	{
		for (INT i = 0; i < Actors.Num(); i++)
		{
			AActor* Other = Actors(i);
			if (!Other || Other->bDeleteMe || Other->IsJoinedTo(Actor) || !Other->ShouldTrace(Actor, TraceFlags))
				continue;
			if (bEncroacher && Other->bWorldGeometry)
				continue;
			if (!BoxesOverlap(Other->OctreeBox, Query))
				continue;
			FCheckResult Hit(1.f);
			if (!Actor->IsOverlapping(Other, &Hit))
				continue;
			FCheckResult* New = FCheckResult::New(Mem);
			*New = Hit;
			New->Next = nullptr;
			New->Actor = Other;
			New->Primitive = nullptr;
			*Tail = New;
			Tail = &New->Next;
		}
	}
	Actor->Location = SavedLocation;
	Actor->Rotation = SavedRotation;
	return Result;
	unguard;
}

// Compares filed boxes alone, with no ShouldTrace and no exact shape test, so a hit means that the
// boxes meet, not that the shapes do.
FCheckResult* FBruteForceCollisionHash::ActorOverlapCheck(FMemStack& Mem, AActor* Actor, FBox* Box,
                                                          UBOOL bBlockKarmaOnly)
{
	guard(FBruteForceCollisionHash::ActorOverlapCheck);
	// A given Box wins over the actor's own filed box; Actor then serves just to keep itself out
	// of the answer.
	const FBox Test = Box ? *Box : (Actor ? Actor->OctreeBox : FBox(0));
	if (!Test.IsValid || !ZrCollision::IsFinite(Test.Min) || !ZrCollision::IsFinite(Test.Max))
		return nullptr;
	FCheckResult* Result = nullptr;
	FCheckResult** Tail = &Result;
	for (INT i = 0; i < Actors.Num(); i++)
	{
		AActor* Other = Actors(i);
		if (!Other || Other == Actor || Other->bDeleteMe || (bBlockKarmaOnly && !Other->bBlockKarma))
			continue;
		if (!BoxesOverlap(Other->OctreeBox, Test))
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

// Compares membership, not positions: it reports level actors that collide and are not filed.
// Actors that SetFilingBox refused are reported as well.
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
