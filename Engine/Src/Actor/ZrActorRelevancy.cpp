// Network relevancy: whether a client's player (RealViewer, looking
// through Viewer from SrcLocation) must be sent an actor. Pawns and
// vehicles keep their last answer for one level time.
#include "ZrActor.h"
#include "ZrLevel.h"
#include "ZrModel.h"
#include "ZrMesh.h"

FLOAT GAudioMaxRadiusMultiplier = 100.f;

namespace
{
FLOAT DistSquared(const FVector& A, const FVector& B)
{
	const FVector D = A - B;
	return D.X * D.X + D.Y * D.Y + D.Z * D.Z;
}

// Walking from Actor along Base (Actor included), whether Target is met.
UBOOL IsBasedOnActor(const AActor* Actor, const AActor* Target)
{
	if (!Target)
		return 0;
	INT Links = 0;
	for (const AActor* A = Actor; A && Links <= MAX_BASE_CHAIN; A = A->Base, Links++)
		if (A == Target)
			return 1;
	return 0;
}

// The level's BSP answers whether the straight line crosses no solid
// geometry; a level without a model hides nothing.
UBOOL LineIsClear(AActor* Actor, const FVector& End, const FVector& Start)
{
	if (!Actor->XLevel || !Actor->XLevel->Model)
		return 1;
	return Actor->XLevel->Model->FastLineCheck(End, Start) != 0;
}

UBOOL HearsAmbientSound(AActor* Actor, AActor* Viewer)
{
	if (!Actor->AmbientSound || !Viewer)
		return 0;
	const FLOAT Radius = GAudioMaxRadiusMultiplier * Actor->SoundRadius;
	return DistSquared(Actor->Location, Viewer->Location) < Radius * Radius;
}

UBOOL HiddenRule(AActor* Actor)
{
	return (Actor->bHidden || Actor->bOnlyOwnerSee) && !Actor->bBlockActors && !Actor->AmbientSound;
}

AZoneInfo* ZoneOf(AActor* Actor)
{
	return Actor->Region.Zone;
}

// The carriers asked so far in one question: a ring of owners or bases
// answers "not relevant" after as many links as the other walks take.
INT GCarrierDepth = 0;

UBOOL AskCarrier(AActor* Carrier, APlayerController* RealViewer, AActor* Viewer, const FVector& SrcLocation)
{
	if (GCarrierDepth >= MAX_OWNER_CHAIN)
		return 0;
	struct FDepth
	{
		FDepth() { GCarrierDepth++; }
		~FDepth() { GCarrierDepth--; }
	} Depth;
	return Carrier->IsNetRelevantFor(RealViewer, Viewer, SrcLocation);
}

// Rules 6 and 7: an actor carried by its owner or hanging on a bone is
// relevant with its carrier. True when one applies; the answer in Result.
UBOOL CarrierRule(AActor* Actor, APlayerController* RealViewer, AActor* Viewer, const FVector& SrcLocation,
                  UBOOL& Result)
{
	if (Actor->Owner && Actor->Owner == Actor->Base && !Actor->bOnlyOwnerSee)
	{
		Result = AskCarrier(Actor->Owner, RealViewer, Viewer, SrcLocation);
		return 1;
	}
	if (Actor->Base && Actor->AttachmentBone != NAME_None &&
	    appMeshIsSkeletal(reinterpret_cast<UObject*>(Actor->Base->Mesh)))
	{
		Result = AskCarrier(Actor->Base, RealViewer, Viewer, SrcLocation);
		return 1;
	}
	return 0;
}
} // namespace

UBOOL AActor::IsNetRelevantFor(APlayerController* RealViewer, AActor* Viewer, FVector SrcLocation)
{
	guard(AActor::IsNetRelevantFor);
	if (bRelevantToAll)
		return 1;
	if (IsOwnedBy(Viewer) || IsOwnedBy(RealViewer))
		return 1;
	if (this == Viewer || (Viewer && Viewer == Instigator))
		return 1;
	if (RealViewer && RealViewer->bSeesEveryActor)
		return 1;
	if (HearsAmbientSound(this, Viewer))
		return 1;
	UBOOL Carried = 0;
	if (CarrierRule(this, RealViewer, Viewer, SrcLocation, Carried))
		return Carried;
	if (HiddenRule(this))
		return 0;
	AZoneInfo* Zone = ZoneOf(this);
	if (Zone && Zone->bHasDistanceFog && DistSquared(Location, SrcLocation) > Zone->DistanceFogEnd * Zone->DistanceFogEnd)
		return 0;
	return LineIsClear(this, Location, SrcLocation);
	unguard;
}

UBOOL APlayerController::IsNetRelevantFor(APlayerController* RealViewer, AActor* /*Viewer*/, FVector /*SrcLocation*/)
{
	return this == RealViewer;
}

UBOOL APawn::CacheNetRelevancy(UBOOL bIsRelevant, APlayerController* RealViewer, AActor* Viewer)
{
	bCachedRelevant = bIsRelevant ? 1 : 0;
	RelevancyCacheTime = Level ? Level->TimeSeconds : 0.f;
	RelevancyCacheController = RealViewer;
	RelevancyCacheViewer = Viewer;
	return bIsRelevant;
}

namespace
{
// The pawn's steps shared with vehicles: the cache, ownership and bases,
// what the viewer sees or hears, the hidden rule and the carrier. True when
// one decided; the answer in Result.
UBOOL PawnCommonRules(APawn* Pawn, APlayerController* RealViewer, AActor* Viewer, const FVector& SrcLocation,
                      UBOOL& Result)
{
	const FLOAT Now = Pawn->Level ? Pawn->Level->TimeSeconds : 0.f;
	if (Pawn->RelevancyCacheTime == Now && Pawn->RelevancyCacheController == RealViewer &&
	    Pawn->RelevancyCacheViewer == Viewer)
	{
		Result = Pawn->bCachedRelevant;
		return 1;
	}
	if (Pawn->bRelevantToAll || Pawn->IsOwnedBy(Viewer) || Pawn->IsOwnedBy(RealViewer) || Pawn == Viewer ||
	    (Viewer && Viewer == Pawn->Instigator) || IsBasedOnActor(Pawn, Viewer) || IsBasedOnActor(Viewer, Pawn) ||
	    (RealViewer && RealViewer->bSeesEveryActor) || HearsAmbientSound(Pawn, Viewer))
	{
		Result = Pawn->CacheNetRelevancy(1, RealViewer, Viewer);
		return 1;
	}
	if (HiddenRule(Pawn))
	{
		Result = Pawn->CacheNetRelevancy(0, RealViewer, Viewer);
		return 1;
	}
	// Carried answers are not cached.
	return CarrierRule(Pawn, RealViewer, Viewer, SrcLocation, Result);
}
} // namespace

UBOOL APawn::IsNetRelevantFor(APlayerController* RealViewer, AActor* Viewer, FVector SrcLocation)
{
	guard(APawn::IsNetRelevantFor);
	UBOOL Result = 0;
	if (PawnCommonRules(this, RealViewer, Viewer, SrcLocation, Result))
		return Result;
	AZoneInfo* Zone = ZoneOf(this);
	if (Zone && Zone->bHasDistanceFog)
	{
		const FLOAT Reach = Zone->DistanceFogEnd + CollisionRadius;
		if (DistSquared(Location, SrcLocation) > Reach * Reach)
			return CacheNetRelevancy(0, RealViewer, Viewer);
	}
	if (LineIsClear(this, Location + FVector(0, 0, BaseEyeHeight), SrcLocation))
		return CacheNetRelevancy(1, RealViewer, Viewer);
	if (LineIsClear(this, Location, SrcLocation))
		return CacheNetRelevancy(1, RealViewer, Viewer);
	return CacheNetRelevancy(0, RealViewer, Viewer);
	unguard;
}

UBOOL AVehicle::IsNetRelevantFor(APlayerController* RealViewer, AActor* Viewer, FVector SrcLocation)
{
	guard(AVehicle::IsNetRelevantFor);
	if (bRelevantToAll)
		return 1;
	UBOOL Result = 0;
	if (PawnCommonRules(this, RealViewer, Viewer, SrcLocation, Result))
		return Result;
	AZoneInfo* Zone = ZoneOf(this);
	if (Zone && Zone->bHasDistanceFog)
	{
		const FLOAT Reach = CollisionRadius + 500.f + Zone->DistanceFogEnd;
		if (DistSquared(Location, SrcLocation) > Reach * Reach)
			return CacheNetRelevancy(0, RealViewer, Viewer);
	}
	return CacheNetRelevancy(1, RealViewer, Viewer);
	unguard;
}
