// Reach specs in path building: measuring a new edge with the scout (its
// reach flags at the smallest size, then the largest size that still gets
// through), the comparisons pruning uses, joining two specs, and the colour
// an editor view draws a spec in. Nothing here runs in the game.
#include "ZrPawnNavHelpers.h"
#include "ZrEngineNames.h"

namespace
{
// The sizes findBestReachable tries, in order: (radius, height).
struct FScoutSize
{
	FLOAT Radius;
	FLOAT Height;
};
const FScoutSize SpecSizes[] = {{26.f, 29.f},   {26.f, 44.f},   {48.f, 80.f},   {72.f, 80.f},
                                {72.f, 100.f}, {120.f, 100.f}, {120.f, 120.f}, {260.f, 120.f}};
// Landing speeds up to this count as soft in the comparisons.
const INT SoftLandingVelocity = 1200;

inline INT IntMin(INT A, INT B)
{
	return A < B ? A : B;
}
inline INT IntMax(INT A, INT B)
{
	return A > B ? A : B;
}
// A sum of two distances that stays in range.
inline INT SaturatingAdd(INT A, INT B)
{
	const SQWORD S = SQWORD(A) + SQWORD(B);
	return S > MAXINT ? MAXINT : S < -MAXINT - 1 ? -MAXINT - 1 : INT(S);
}
} // namespace

UReachSpec* appNewReachSpec(UObject* Outer)
{
	return ConstructObject<UReachSpec>(UReachSpec::StaticClass(), Outer, NAME_None, RF_Public);
}

void AScout::InitForPathing()
{
	bCanWalk = 1;
	bCanSwim = 1;
	bJumpCapable = 1;
	bCanJump = 1;
	bCanClimbLadders = 1;
	bCanFly = 0;
	Physics = PHYS_Walking;
	JumpZ = 340.f;
	GroundSpeed = 440.f;
	MaxFallSpeed = 2500.f;
}

void UReachSpec::Init()
{
	Distance = 0;
	Start = nullptr;
	End = nullptr;
	CollisionRadius = 0;
	CollisionHeight = 0;
	ReachFlags = 0;
	MaxLandingVelocity = 0;
	bPruned = 0;
	bForced = 0;
}

UBOOL UReachSpec::defineFor(ANavigationPoint* Begin, ANavigationPoint* Dest, APawn* Scout)
{
	guard(UReachSpec::defineFor);
	AScout* TheScout = Cast<AScout>(Scout);
	Start = Begin;
	End = Dest;
	if (!TheScout || !Begin || !Dest)
		return 0;
	TheScout->InitForPathing();
	Begin->PrePath();
	Dest->PrePath();
	GLog->Logf(TEXT("Define path from %s to %s"), Begin->GetName(), Dest->GetName());
	const UBOOL Result = findBestReachable(TheScout);
	Begin->PostPath();
	Dest->PostPath();
	return Result;
	unguard;
}

UBOOL UReachSpec::findBestReachable(AScout* Scout)
{
	guard(UReachSpec::findBestReachable);
	if (!Scout || !Scout->XLevel || !Start || !End)
		return 0;
	ULevel* XLevel = Scout->XLevel;
	Scout->SetCollisionSize(SpecSizes[0].Radius, SpecSizes[0].Height);
	if (!PlaceScout(Scout))
		return 0;
	Scout->MaxLandingVelocity = 0.f;
	// The end must be in sight from the top of the start node or from the
	// scout.
	FCheckResult Hit(1.f);
	XLevel->SingleLineCheck(Hit, Scout, End->Location, Start->Location + FVector(0, 0, Start->CollisionHeight),
	                        TRACE_ReachWorld, FVector(0, 0, 0));
	if (Hit.Time < 1.f)
	{
		Hit = FCheckResult(1.f);
		XLevel->SingleLineCheck(Hit, Scout, End->Location, Scout->Location, TRACE_ReachWorld, FVector(0, 0, 0));
		if (Hit.Time < 1.f)
			return 0;
	}
	const INT Flags = Scout->actorReachable(End, 1, 1);
	if (!Flags)
		return 0;
	ReachFlags = Flags;
	MaxLandingVelocity = appTrunc(Scout->MaxLandingVelocity);
	FScoutSize Best = SpecSizes[0];
	for (INT i = 1; i < INT(ARRAY_COUNT(SpecSizes)); i++)
	{
		Scout->SetCollisionSize(SpecSizes[i].Radius, SpecSizes[i].Height);
		if (!PlaceScout(Scout) || !Scout->actorReachable(End, 1, 1))
			break;
		Best = SpecSizes[i];
	}
	CollisionRadius = appTrunc(Best.Radius);
	CollisionHeight = appTrunc(Best.Height);
	Distance = appTrunc((End->Location - Start->Location).Size());
	if (ReachFlags & REACH_Swim)
		Distance = SaturatingAdd(Distance, Distance);
	return 1;
	unguard;
}

UBOOL UReachSpec::PlaceScout(AScout* Scout)
{
	guard(UReachSpec::PlaceScout);
	if (!Scout || !Scout->XLevel || !Start)
		return 0;
	ULevel* XLevel = Scout->XLevel;
	FCheckResult Hit(1.f);
	UBOOL bPlaced = 0;
	if (Start->Base)
	{
		const FVector Up(0, 0,
		                 Scout->CollisionHeight - Start->CollisionHeight +
		                     PhysMax(Scout->CollisionRadius - Start->CollisionRadius, 0.f));
		if (XLevel->FarMoveActor(Scout, Start->Location + Up, 0, 0))
		{
			XLevel->MoveActor(Scout, -Up, Scout->Rotation, Hit);
			bPlaced = 1;
		}
	}
	if (!bPlaced && !XLevel->FarMoveActor(Scout, Start->Location, 0, 0))
		return 0;
	if (Scout->Physics == PHYS_Walking && !(Scout->PhysicsVolume && Scout->PhysicsVolume->bWaterVolume))
	{
		Hit = FCheckResult(1.f);
		XLevel->MoveActor(Scout, FVector(0, 0, -Start->CollisionHeight), Scout->Rotation, Hit);
	}
	return 1;
	unguard;
}

UBOOL UReachSpec::operator<=(const UReachSpec& Other) const
{
	return CollisionRadius >= Other.CollisionRadius && CollisionHeight >= Other.CollisionHeight &&
	       (ReachFlags | Other.ReachFlags) == Other.ReachFlags &&
	       MaxLandingVelocity <= (Other.MaxLandingVelocity > SoftLandingVelocity ? Other.MaxLandingVelocity
	                                                                             : SoftLandingVelocity);
}

UBOOL UReachSpec::operator==(const UReachSpec& Other) const
{
	return Distance == Other.Distance && CollisionRadius == Other.CollisionRadius &&
	       CollisionHeight == Other.CollisionHeight && ReachFlags == Other.ReachFlags &&
	       (MaxLandingVelocity > SoftLandingVelocity) == (Other.MaxLandingVelocity > SoftLandingVelocity);
}

UReachSpec* UReachSpec::operator+(const UReachSpec& Other) const
{
	UReachSpec* Sum = appNewReachSpec(GetOuter());
	Sum->CollisionRadius = IntMin(CollisionRadius, Other.CollisionRadius);
	Sum->CollisionHeight = IntMin(CollisionHeight, Other.CollisionHeight);
	Sum->ReachFlags = ReachFlags | Other.ReachFlags;
	Sum->Distance = SaturatingAdd(Distance, Other.Distance);
	Sum->MaxLandingVelocity = IntMax(MaxLandingVelocity, Other.MaxLandingVelocity);
	return Sum;
}

UBOOL UReachSpec::BotOnlyPath() const
{
	return CollisionRadius < 48;
}

FPlane UReachSpec::PathColor() const
{
	const UBOOL bFly = (ReachFlags & REACH_Fly) != 0;
	if (ReachFlags & REACH_Forced)
		return FPlane(1.f, 1.f, 0.f, 0.f);
	if (ReachFlags & REACH_Proscribed)
		return FPlane(1.f, 0.f, 0.f, 0.f);
	if (bFly && !(ReachFlags & REACH_Walk))
		return FPlane(1.f, 0.5f, 0.f, 0.f);
	if (ReachFlags & REACH_Special)
		return FPlane(1.f, 0.f, 1.f, 0.f);
	if (ReachFlags & REACH_Ladder)
		return FPlane(1.f, 0.5f, 1.f, 0.f);
	if (!bFly && CollisionRadius >= 260 && CollisionHeight >= 80)
		return FPlane(1.f, 1.f, 1.f, 0.f);
	if (!bFly && CollisionRadius >= 120)
		return FPlane(0.5f, 1.f, 0.5f, 0.f);
	if (!bFly && CollisionRadius >= 72 && CollisionHeight >= 80)
		return FPlane(0.f, 1.f, 0.f, 0.f);
	return FPlane(0.f, 0.f, 1.f, 0.f);
}
