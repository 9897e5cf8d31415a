// The level's actor collision structure, seen through one interface.
//
// A level with actor collision switched on keeps one structure that holds
// every actor with bCollideActors and answers which actors a line, a box at
// a point, a radius, an actor placed elsewhere or a box overlaps. Result
// lists are chains of FCheckResult records on the caller's memory stack,
// released by the caller's mark; a null list is empty.
#pragma once

#include "Core.h"
#include "ZrPrimitive.h"

class AActor;
class ULevel;

class FCollisionHashBase
{
public:
	virtual ~FCollisionHashBase() noexcept(false) {}

	// Per-tick upkeep.
	virtual void Tick() = 0;
	// Files an actor that has bCollideActors (checked); an actor being
	// destroyed is not entered.
	virtual void AddActor(AActor* Actor) = 0;
	// Takes an actor that has bCollideActors (checked) out of the structure.
	virtual void RemoveActor(AActor* Actor) = 0;
	// The actors a line (or a box of half-size Extent swept along it) hits.
	virtual FCheckResult* ActorLineCheck(FMemStack& Mem, const FVector& End, const FVector& Start,
	                                     const FVector& Extent, DWORD TraceFlags, DWORD ExtraNodeFlags,
	                                     AActor* SourceActor) = 0;
	// The actors whose collision overlaps the box Location +- Extent.
	virtual FCheckResult* ActorPointCheck(FMemStack& Mem, const FVector& Location, const FVector& Extent,
	                                      DWORD TraceFlags, DWORD ExtraNodeFlags, UBOOL bSingleResult) = 0;
	// The actors whose location lies within Radius of Location.
	virtual FCheckResult* ActorRadiusCheck(FMemStack& Mem, const FVector& Location, FLOAT Radius,
	                                       DWORD ExtraNodeFlags) = 0;
	// The actors that Actor's shape, placed at Location and Rotation, overlaps.
	virtual FCheckResult* ActorEncroachmentCheck(FMemStack& Mem, AActor* Actor, FVector Location, FRotator Rotation,
	                                             DWORD TraceFlags, DWORD ExtraNodeFlags) = 0;
	// The actors whose collision box overlaps Box (Actor's own box when null).
	virtual FCheckResult* ActorOverlapCheck(FMemStack& Mem, AActor* Actor, FBox* Box, UBOOL bBlockKarmaOnly) = 0;
	// Debug checks.
	virtual void CheckActorNotReferenced(AActor* Actor) = 0;
	virtual void CheckIsEmpty() = 0;
	virtual void CheckActorLocations(ULevel* Level) = 0;
};

// A new, empty collision structure; the caller owns it.
FCollisionHashBase* GNewCollisionHash();

// The plain structure: every filed actor in one list, each query tests
// them all in filing order. Small levels and tests use it, and it is the
// reference the tree-shaped structure is tested against.
class FBruteForceCollisionHash : public FCollisionHashBase
{
public:
	FBruteForceCollisionHash() {}
	~FBruteForceCollisionHash() noexcept(false) override;

	void Tick() override {}
	void AddActor(AActor* Actor) override;
	void RemoveActor(AActor* Actor) override;
	FCheckResult* ActorLineCheck(FMemStack& Mem, const FVector& End, const FVector& Start, const FVector& Extent,
	                             DWORD TraceFlags, DWORD ExtraNodeFlags, AActor* SourceActor) override;
	FCheckResult* ActorPointCheck(FMemStack& Mem, const FVector& Location, const FVector& Extent, DWORD TraceFlags,
	                              DWORD ExtraNodeFlags, UBOOL bSingleResult) override;
	FCheckResult* ActorRadiusCheck(FMemStack& Mem, const FVector& Location, FLOAT Radius,
	                               DWORD ExtraNodeFlags) override;
	FCheckResult* ActorEncroachmentCheck(FMemStack& Mem, AActor* Actor, FVector Location, FRotator Rotation,
	                                     DWORD TraceFlags, DWORD ExtraNodeFlags) override;
	FCheckResult* ActorOverlapCheck(FMemStack& Mem, AActor* Actor, FBox* Box, UBOOL bBlockKarmaOnly) override;
	void CheckActorNotReferenced(AActor* Actor) override;
	void CheckIsEmpty() override;
	void CheckActorLocations(ULevel* Level) override;

	// The filed actors, in filing order.
	const TArray<AActor*>& GetActors() const { return Actors; }
	// Whether an actor is filed.
	UBOOL Contains(const AActor* Actor) const;

private:
	TArray<AActor*> Actors;
};
