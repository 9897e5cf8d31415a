// Perception: how controllers see and hear pawns, the two target pickers,
// and the pawn and actor natives of view, visibility and noise.
#include "ZrPerception.h"

#include "ZrActorEvents.h"
#include "ZrEngineNames.h"
#include "ZrEngineStats.h"
#include "ZrLevel.h"
#include "ZrModel.h"
#include "ZrPhysicsHelpers.h"
#include "ZrRegistration.h"
#include "ZrStats.h"
#include "ZrTraceFlags.h"

namespace
{
// The world trace that stops at the first hit (movers, level, world
// geometry actors).
constexpr DWORD SIGHT_TRACE = TRACE_World | TRACE_AnyHit;

// The latent action of WaitToSeeEnemy, by the number of its poll native.
constexpr INT LATENT_WaitToSeeEnemy = 511;

// A zero-extent line trace from Start to End by Source; 1 when it is clear
// or its first hit is Target.
UBOOL TraceReaches(AActor* Source, AActor* Target, const FVector& End, const FVector& Start)
{
	// Without a level there is nothing to trace against, and the answer is "not reached", so
	// callers treat the target as hidden.
	if (!Source->XLevel)
		return 0;
	FCheckResult Hit(1.f);
	Source->XLevel->SingleLineCheck(Hit, Source, End, Start, SIGHT_TRACE);
	// A trace that ends with no actor in Hit counts as clear, so Target need not be part of what
	// SIGHT_TRACE can hit.
	return !Hit.Actor || Hit.Actor == Target;
}

// 1 when a zero-extent trace from Start to End by Source hits no actor.
UBOOL TraceClear(AActor* Source, const FVector& End, const FVector& Start)
{
	// With a null Target the second half of the test in TraceReaches adds nothing, so a hit on any
	// actor blocks, the one being looked at included.
	return TraceReaches(Source, nullptr, End, Start);
}

// Whether the actor's zone has distance fog (zone of its region, else the
// level info).
AZoneInfo* ZoneOf(AActor* A)
{
	return A->Region.Zone ? A->Region.Zone : static_cast<AZoneInfo*>(A->Level);
}

// The zone of Viewer alone decides; fog around Other is not looked at. Margin and the radius of
// Other push the limit outwards: a fog end of 3000, a margin of 500 and a radius of 40 hide Other
// beyond 3540 units. Both sides are compared squared to save a square root.
UBOOL FoggedOut(AActor* Viewer, AActor* Other, FLOAT Margin)
{
	AZoneInfo* Zone = ZoneOf(Viewer);
	if (!Zone || !Zone->bHasDistanceFog)
		return 0;
	const FLOAT Limit = Zone->DistanceFogEnd + Margin + Other->CollisionRadius;
	return (Viewer->Location - Other->Location).SizeSquared() > Limit * Limit;
}

// The cycles spent since Start into the "See" statistic.
void CountSeeCycles(DWORD Start)
{
	// The unsigned subtraction still gives the right span when the cycle counter wraps once
	// between the two readings.
	GStats.AddDword(GEngineStats.STATS_Game_See, appCycles() - Start);
}
} // namespace

FLOAT appRandFraction()
{
	// rand() / 2^31, kept below 1 after rounding to a float.
	const FLOAT F = FLOAT(DOUBLE(appRand()) / 2147483648.0);
	// A float holds 24 significant bits, so a draw of 2147483647 rounds up to exactly 1. It is
	// replaced by the largest float below 1, which lets callers rely on a result under 1.
	return F < 1.f ? F : 0.99999994f;
}

UBOOL appHandlesEvent(UObject* Receiver, FName Event)
{
	return Receiver && ZrProbeAllows(Receiver, Event);
}

INT appControllerWalkLimit(ALevelInfo* Info)
{
	// The same bound as every list of the level's actors.
	return appNavigationWalkLimit(Info);
}

void appWarnControllerLoop(ALevelInfo* Info, INT Limit)
{
	// One flag serves the whole process: after the first warning, a loop in another level is cut
	// short silently.
	static UBOOL bWarned = 0;
	if (bWarned)
		return;
	bWarned = 1;
	GLog->Logf(NAME_Warning, TEXT("The controller list of %s loops; the walk stops after %i links"),
	           Info ? Info->GetName() : TEXT("None"), Limit);
}

/*-----------------------------------------------------------------------------
    Sight.
-----------------------------------------------------------------------------*/

UBOOL AController::SeePawn(APawn* Other, UBOOL bMaySkip)
{
	// The tests run from cheap to costly: fog, range, a random skip, the view cone, and last the
	// traces of LineOfSightTo. bMaySkip turns on the random parts and the alternating traces; with
	// 0 the result depends on the world state alone.
	guard(AController::SeePawn);
	APawn* P = Pawn;
	if (!Other || !P)
		return 0;
	// The current enemy bypasses range, cone and chance, and leaves SightStimulus and
	// bAlternateSightTest as they were.
	if (Other == Enemy)
		return LineOfSightTo(Other, 0);
	// Flipped before any test can return, so successive calls take turns even when they fail
	// early. LineOfSightTo reads the flag to choose between its head trace and its side traces.
	bAlternateSightTest = bAlternateSightTest ? 0 : 1;

	if (FoggedOut(P, Other, 500.f))
		return 0;
	// Visibility scales the sight radius up to a cap: 64 halves it, 128 and above leave it whole.
	const FLOAT MaxDist = P->SightRadius * PhysMin(1.f, FLOAT(Other->Visibility) / 128.f);
	const FVector Delta = Other->Location - P->Location;
	if (Delta.SizeSquared() > MaxDist * MaxDist)
		return 0;
	const FLOAT Dist = Delta.Size();
	// Within a tenth of MaxDist nothing is skipped, since the random factor stays below 1. Farther
	// out the chance to go on is 0.1 * MaxDist / Dist: with a MaxDist of 2000, a pawn 1000 units
	// away passes in about 20% of the calls, one at 2000 in about 10%.
	if (bMaySkip && appRandFraction() * Dist > 0.1f * MaxDist)
		return 0;

	// Two pawns at the same spot have no direction between them; the zero vector gives a cosine of
	// 0 instead of a division by zero.
	FVector SightDir = Delta.SizeSquared() < 1e-8f ? FVector(0, 0, 0) : Delta.SafeNormal();
	const FVector LookDir = Rotation.Vector();
	// The cosine of the angle between the view direction and the pawn, 1 being straight ahead. It
	// is kept in the member, so after a rejection by the cone the field still holds this cosine.
	SightStimulus = SightDir | LookDir;
	if (SightStimulus < P->PeripheralVision)
		return 0;
	if (bMaySkip && bSlowVerticalAcquire && appRandFraction() * Dist > 0.1f * MaxDist)
	{
		// Doubling Z makes a pawn above or below look farther off the view axis. Looking along (1,
		// 0, 0), a direction of (0.8, 0, 0.6) has a cosine of 0.8; stretched to (0.8, 0, 1.2) and
		// normalised it drops to about 0.55, which then has to pass the same cone.
		SightDir.Z *= 2.f;
		if (SightDir.SizeSquared() >= 1e-8f)
			SightDir = SightDir.SafeNormal();
		if ((SightDir | LookDir) < P->PeripheralVision)
			return 0;
		// Rejects with a chance of height difference over distance: 300 units up at a distance of
		// 500 fails in about 60% of the calls.
		if (appRandFraction() * Dist < PhysAbs(Other->Location.Z - P->Location.Z))
			return 0;
	}
	// Set before the traces, so it reads 1 even when LineOfSightTo then finds the view blocked.
	SightStimulus = 1.f;
	return LineOfSightTo(Other, bMaySkip);
	unguard;
}

// Tries a few points on Other from the view point and returns at the first one reached. Enemy gets
// a centre and an eye trace and refreshes the sighting fields; other actors get a centre and a
// head trace under distance limits. Both branches may end in the side test. bAlternate spreads the
// head and side traces over successive calls.
UBOOL AController::LineOfSightTo(AActor* Other, UBOOL bAlternate)
{
	guard(AController::LineOfSightTo);
	if (!Other)
		return 0;
	AActor* ViewTarget = GetViewTarget();
	if (!ViewTarget)
		return 0;
	// The eye height is added when the controller looks through its own pawn; any other view
	// target is traced from its plain location.
	FVector ViewPoint = ViewTarget->Location;
	if (ViewTarget == Pawn)
		ViewPoint.Z += Pawn->BaseEyeHeight;

	FLOAT DistSq = 0.f;
	if (Other == Enemy)
	{
		if (FoggedOut(ViewTarget, Other, 1000.f))
			return 0;
		UBOOL bReached = TraceReaches(this, Other, Other->Location, ViewPoint);
		if (!bReached)
		{
			// The centre may be behind low cover while the eyes are not, so a second trace goes to
			// eye height. An enemy that is no pawn gets the same point again.
			FVector Eye = Other->Location;
			if (APawn* EnemyPawn = Other->GetAPawn())
				Eye.Z += EnemyPawn->BaseEyeHeight;
			bReached = TraceReaches(this, Other, Eye, ViewPoint);
		}
		if (bReached)
		{
			// The record of the last sighting. execPollWaitToSeeEnemy compares EnemySeenTime with
			// the current time. A success in the side test further down returns 1 without touching
			// these fields.
			EnemySeenTime = Level ? Level->TimeSeconds : 0.f;
			AActor* Seer = GetViewTarget();
			EnemySeenFromLocation = Seer ? Seer->Location : ViewPoint;
			EnemySeenLocation = Enemy->Location;
			bEnemySightingValid = 1;
			return 1;
		}
		DistSq = (ViewTarget->Location - Other->Location).SizeSquared();
		// Skips the side test when the enemy looks too small, which is beyond 100 times its
		// radius: 4000 units for a radius of 40.
		if (Other->CollisionRadius * Other->CollisionRadius / DistSq < 0.0001f)
			return 0;
	}
	else
	{
		if (FoggedOut(ViewTarget, Other, 500.f))
			return 0;
		if (TraceReaches(this, Other, Other->Location, ViewPoint))
			return 1;
		DistSq = (ViewTarget->Location - Other->Location).SizeSquared();
		// The limits are squares: past 8000 units the centre trace was the last chance. Between
		// 2000 and 8000 units the test goes on just for a player looking at a pawn.
		if (DistSq > 64000000.f)
			return 0;
		if (DistSq > 4000000.f && !(bIsPlayer && Other->GetAPawn()))
			return 0;
		// With bAlternate set, a call traces either the head (flag 0) or the sides (flag 1).
		// Without it both are tried.
		if (!(bAlternate && bAlternateSightTest))
		{
			const FVector Head = Other->Location + FVector(0, 0, 0.8f * Other->CollisionHeight);
			if (TraceReaches(this, Other, Head, ViewPoint))
				return 1;
		}
		if (bAlternate && !bAlternateSightTest)
			return 0;
		// A stricter size limit than for the enemy, about 82 radii: roughly 3270 units for a
		// radius of 40.
		if (Other->CollisionRadius * Other->CollisionRadius / DistSq < 0.00015f)
			return 0;
	}

	// The side test: of the four corners around Other, the ones that are
	// neither the farthest nor the nearest from the world origin (P3 is
	// never traced).
	const FLOAT R = Other->CollisionRadius;
	const FVector L = Other->Location;
	const FVector Points[4] = {FVector(L.X - R, L.Y + R, L.Z), FVector(L.X + R, L.Y + R, L.Z),
	                           FVector(L.X - R, L.Y - R, L.Z), FVector(L.X + R, L.Y - R, L.Z)};
	INT Largest = 0, Smallest = 0;
	FLOAT Max = Points[0].SizeSquared(), MinSq = Max;
	// Ties keep the earlier index, as both comparisons are strict. For Other at (1000, 0, 0) with
	// R = 40, corners 0 and 2 share the smallest distance and 1 and 3 the largest, so Smallest is
	// 0, Largest is 1 and corner 2 gets the trace.
	for (INT i = 1; i < 4; i++)
	{
		const FLOAT S = Points[i].SizeSquared();
		if (S > Max)
		{
			Max = S;
			Largest = i;
		}
		else if (S < MinSq)
		{
			MinSq = S;
			Smallest = i;
		}
	}
	for (INT i = 0; i < 3; i++)
		if (i != Largest && i != Smallest && TraceReaches(this, Other, Points[i], ViewPoint))
			return 1;
	return 0;
	unguard;
}

// Sight is driven from the side of the one being seen: this controller offers its pawn to the
// others, and each that sees it gets the event. Two controllers that are both no players do not
// notice each other here.
void AController::ShowSelf()
{
	guard(AController::ShowSelf);
	APawn* P = Pawn;
	if (!P)
		return;
	const DWORD Start = appCycles();
	// The kind of the seen controller picks the event, not that of the observer.
	const FName Event = bIsPlayer ? FName(ENGINE_SeePlayer) : FName(ENGINE_SeeMonster);
	appControllerWalk(Level,
	                  [&](AController* C)
	                  {
		                  // The order matters: SeePawn flips the alternation flag, writes
		                  // SightStimulus and may trace, so it comes last, after the tests that
		                  // can rule a controller out for free. A SightCounter of 0 or more means
		                  // that this observer is not due yet.
		                  if (C != this && (bIsPlayer || C->bIsPlayer) && C->SightCounter < 0.f &&
		                      appHandlesEvent(C, Event) && C->SeePawn(P, 1))
		                  {
			                  // Both events are sent with this one parameter block, so their
			                  // script parameters must keep the same layout.
			                  AControllerEvents::SeePlayer_Parms Parms{P};
			                  appSendActorEvent(C, Event, &Parms, 1);
		                  }
		                  // An event that removed this controller's pawn ends
		                  // the pass.
		                  return Pawn != P || bDeleteMe;
	                  });
	CountSeeCycles(Start);
	unguard;
}

// Run for its side effect as much as for the event: LineOfSightTo refreshes the sighting fields
// while the enemy is in view. That is why the trace comes before the question whether the event is
// handled.
void AController::CheckEnemyVisible()
{
	guard(AController::CheckEnemyVisible);
	const DWORD Start = appCycles();
	if (Enemy)
	{
		// The object table's slot check, without the lines IsValid logs on
		// every call: a stale reference counts as no enemy, with one warning
		// per controller class.
		if (UObject::GetIndexedObject(Enemy->GetIndex()) != Enemy)
		{
			// Shared by all controllers, with the class name as key, so a second controller of the
			// same class stays silent.
			static TArray<FName> Warned;
			const FName Key = GetClass()->GetFName();
			if (Warned.FindItemIndex(Key) == INDEX_NONE)
			{
				Warned.AddItem(Key);
				GLog->Logf(NAME_Warning, TEXT("%s: Enemy is not a valid object; it is ignored"), GetName());
			}
		}
		else if (!LineOfSightTo(Enemy, 0) && appHandlesEvent(this, ENGINE_EnemyNotVisible))
			appSendActorEvent(this, ENGINE_EnemyNotVisible, nullptr, 1);
	}
	CountSeeCycles(Start);
	unguard;
}

/*-----------------------------------------------------------------------------
    Hearing.
-----------------------------------------------------------------------------*/

UBOOL AController::CanHear(FVector NoiseLoc, FLOAT Loudness, AActor* NoiseMaker)
{
	// Cheap answers first: distance, then zones, then a line through the level, then the wall and
	// corner rules that the pawn's flags allow. The noise must come from an actor whose instigator
	// has a controller.
	guard(AController::CanHear);
	APawn* P = Pawn;
	if (bDeaf || !NoiseMaker || !NoiseMaker->Instigator || !NoiseMaker->Instigator->Controller || !P)
		return 0;
	const FLOAT DistSq = (P->Location - NoiseLoc).SizeSquared();
	// Perceived is a squared distance. Loudness 1, threshold 2000 and Alertness 0 give 4000000, so
	// the noise carries 2000 units; a loudness of 0.25 halves that to 1000. An Alertness of -1 or
	// less brings it to 0.
	const FLOAT Perceived = Loudness * P->HearingThreshold * P->HearingThreshold * PhysMax(0.f, P->Alertness + 1.f);
	// Written as a negation so that a NaN on either side counts as not heard.
	if (!(Perceived >= DistSq))
		return 0;
	if ((P->bHearSameZone || P->bHearAdjacentZones) && P->Region.Zone == NoiseMaker->Region.Zone)
		return 1;
	if (P->bHearAdjacentZones && XLevel && XLevel->Model)
	{
		// Zone numbers past the model's zones or the mask's 64 bits (the
		// listener's or the noise maker's) are not connected to anything.
		const INT Mine = P->Region.ZoneNumber, Theirs = NoiseMaker->Region.ZoneNumber;
		const INT Zones = PhysMin<INT>(XLevel->Model->NumZones, 64);
		// Bit n of the listener's mask stands for zone n: noise from zone 3 tests the value 8. The
		// bounds checks come first because they guard the array index and the shift, which C++
		// leaves undefined from 64 on.
		if (Mine < Zones && Theirs < Zones && (XLevel->Model->Zones[Mine].Connectivity & (QWORD(1) << Theirs)))
			return 1;
	}
	if (!P->bHearInLineOfSight || !XLevel)
		return 0;

	const FVector Eye = P->Location + FVector(0, 0, P->BaseEyeHeight);
	FCheckResult Hit(1.f);
	// A nonzero return means that the line is free. Otherwise Hit.Location is where the line from
	// the listener meets the level, which the wall rule below needs.
	if (XLevel->SingleLineCheck(Hit, this, NoiseLoc, Eye, TRACE_HitLevel))
		return 1;

	// The wall is measured from both sides: one trace from the eye, one back from the noise, and W
	// is the squared distance between the two hits. As W is squared again, thickness costs dearly.
	// With Perceived 4000000 at a distance of 500, 3000000 remain after 4 * DistSq, so W must stay
	// under 1732, a wall of about 41 units.
	if (P->bHearThroughWalls && Perceived > 4.f * DistSq)
	{
		const FVector H1 = Hit.Location;
		FCheckResult Back(1.f);
		XLevel->SingleLineCheck(Back, this, Eye, NoiseLoc, TRACE_HitLevel);
		const FLOAT W = (H1 - Back.Location).SizeSquared();
		if (Perceived > W * W + 4.f * DistSq)
			return 1;
	}
	if (!P->bHearAroundCorners || !XLevel->Model)
		return 0;

	// Sound propagators near both ends, nearest pair first.
	struct FCorner
	{
		ANavigationPoint* Nav;
		INT Key;
	};
	TArray<FCorner> Corners;
	// Each leg must be shorter than the root of an eighth of Perceived: 4000000 allows about 707
	// units from the propagator to either end.
	const FLOAT Limit = Perceived / 8.f;
	// (The navigation points in the level's actor order, which is the
	// order the navigation list is built in.)
	for (INT a = 0; a < XLevel->Actors.Num(); a++)
	{
		ANavigationPoint* N = Cast<ANavigationPoint>(XLevel->Actors(a));
		if (!N || !N->bSoundPropagator)
			continue;
		const FLOAT D1 = (N->Location - P->Location).SizeSquared();
		const FLOAT D2 = (N->Location - NoiseMaker->Location).SizeSquared();
		if (D1 < Limit && D2 < Limit)
		{
			const INT Key = appFloor(D1 + D2 + 0.5f);
			// Insertion sort by the sum of the squared legs, rounded to an integer. The strict
			// comparison keeps equal keys in actor order, so the result is the same on every run.
			INT At = Corners.Num();
			while (At > 0 && Corners(At - 1).Key > Key)
				At--;
			Corners.Insert(At);
			Corners(At) = FCorner{N, Key};
		}
	}
	for (INT i = 0; i < Corners.Num(); i++)
	{
		const FVector At = Corners(i).Nav->Location;
		// A single propagator has to have a free line to both ends; chains over several are not
		// tried. The lines test the level model, so actors do not block them.
		if (XLevel->Model->FastLineCheck(NoiseLoc, At) && XLevel->Model->FastLineCheck(Eye, At))
			return 1;
	}
	return 0;
	unguard;
}

// Records the noise in one of two slots on the instigator, then offers it to the controllers. The
// slots exist to drop repeats, so a burst of noises from one spot does not run the hearing tests
// each time.
void AActor::CheckNoiseHearing(FLOAT Loudness)
{
	guard(AActor::CheckNoiseHearing);
	APawn* I = Instigator;
	if (!I || !I->Controller || !XLevel || !Level)
		return;
	const FLOAT Now = FLOAT(XLevel->LevelTime);

	// A noise close to a recent one at least as loud is dropped.
	if (I->Noise1Time > Now - 0.2f && (I->Noise1Spot - Location).SizeSquared() < 2500.f &&
	    I->Noise1Loudness >= 0.9f * Loudness)
		return;
	// The same filter on the second slot: within 0.2 seconds and 50 units. After a noise of
	// loudness 1, one of 1.1 is dropped (0.99 is not above 1) while one of 1.2 goes through (1.08
	// is).
	if (I->Noise2Time > Now - 0.2f && (I->Noise2Spot - Location).SizeSquared() < 2500.f &&
	    I->Noise2Loudness >= 0.9f * Loudness)
		return;

	// A slot older than 0.18 seconds is free for reuse. If Slot stays 0, both records are left
	// alone, but the noise is still offered to the listeners.
	const FLOAT T = Now - 0.18f;
	INT Slot = 0;
	if (I->Noise1Time < T)
		Slot = 1;
	else if (I->Noise2Time < T)
		Slot = 2;
	else if ((I->Noise1Spot - Location).SizeSquared() < 2500.f && I->Noise1Loudness <= Loudness)
		Slot = 1;
	else if (I->Noise2Loudness <= Loudness)
		Slot = 1;
	if (Slot == 1)
	{
		I->Noise1Time = Now;
		I->Noise1Spot = Location;
		I->Noise1Loudness = Loudness;
	}
	else if (Slot == 2)
	{
		I->Noise2Time = Now;
		I->Noise2Spot = Location;
		I->Noise2Loudness = Loudness;
	}

	// Noise by a player, or by a pawn whose controller has a player as enemy, may reach every
	// other controller. Other noise goes just to controllers that share the Tag of this actor.
	const UBOOL bPlayerNoise =
	    I->IsPlayer() || (I->Controller && I->Controller->Enemy && I->Controller->Enemy->IsPlayer());
	// Copied once, so an event handler that moves this actor does not shift the noise for the
	// controllers still to come.
	const FVector NoiseLoc = Location;
	appControllerWalk(Level,
	                  [&](AController* C)
	                  {
		                  if (C->Pawn != I && (bPlayerNoise || C->Tag == Tag) &&
		                      appHandlesEvent(C, ENGINE_HearNoise) && C->CanHear(NoiseLoc, Loudness, this))
		                  {
			                  AControllerEvents::HearNoise_Parms Parms{Loudness, this};
			                  appSendActorEvent(C, ENGINE_HearNoise, &Parms, 1);
		                  }
		                  // Ends the walk once a handler has deleted this actor, since the next
		                  // event would carry it as its noise maker.
		                  return bDeleteMe;
	                  });
	unguard;
}

/*-----------------------------------------------------------------------------
    Target pickers.
-----------------------------------------------------------------------------*/

AActor* AController::PickTarget(FLOAT& BestAim, FLOAT& BestDist, FVector FireDir, FVector ProjStart, FLOAT MaxRange)
{
	// BestAim and BestDist are both input and output: the caller passes the least cosine it
	// accepts in BestAim, and each better target raises it. If nothing is found, both keep their
	// values.
	guard(AController::PickTarget);
	if (!Pawn)
		return nullptr;
	// The floor for the horizontal fallback, three times as far from 1 as BestAim: 0.9 gives 0.7.
	// It is taken before the walk, so later gains in BestAim do not move it.
	const FLOAT AimFloor = 3.f * BestAim - 2.f;
	FVector FireDir2D(FireDir.X, FireDir.Y, 0.f);
	if (FireDir2D.SizeSquared() >= 1e-8f)
		FireDir2D = FireDir2D.SafeNormal();
	const UBOOL bTeamGame = Level && Level->Game && Level->Game->bTeamGame;
	AActor* Best = nullptr;
	APawn* Shooter = Pawn;
	appControllerWalk(Level,
	                  [&](AController* C)
	                  {
		                  if (C == this || !C->Pawn || C->Pawn->Health <= 0)
			                  return 0;
		                  // Without a replication info on both sides the teams cannot be compared,
		                  // and the other counts as a target.
		                  if (bTeamGame && PlayerReplicationInfo && C->PlayerReplicationInfo &&
		                      PlayerReplicationInfo->Team == C->PlayerReplicationInfo->Team)
			                  return 0;
		                  AActor* Target = nullptr;
		                  // A pawn that is no projectile target itself can stand for the vehicle
		                  // it is based on, provided that vehicle has no controller.
		                  if (C->Pawn->bProjTarget)
			                  Target = C->Pawn;
		                  else if (AVehicle* V = C->Pawn->GetVehicleBase())
			                  Target = V->Controller ? nullptr : V;
		                  if (!Target)
			                  return 0;
		                  const FVector AimDir = Target->Location - ProjStart;
		                  FLOAT Aim = FireDir | AimDir;
		                  // The dot product is not yet divided by the distance, but its sign
		                  // already rules out targets behind. It also rules out a zero AimDir, so
		                  // the division by Dist below is sound.
		                  if (Aim <= 0.f || !(AimDir.SizeSquared() < MaxRange * MaxRange))
			                  return 0;
		                  const FLOAT Dist = AimDir.Size();
		                  Aim /= Dist;
		                  const FVector Eye = Shooter->Location + FVector(0, 0, Shooter->EyeHeight);
		                  // A lambda, so that its one or two traces, to the centre and to the top,
		                  // are paid for just by targets that pass the aim test.
		                  auto Visible = [&]()
		                  {
			                  return TraceClear(this, Target->Location, Eye) ||
			                         TraceClear(this, Target->Location + FVector(0, 0, Target->CollisionHeight), Eye);
		                  };
		                  if (Aim > BestAim)
		                  {
			                  if (Visible())
			                  {
				                  BestAim = Aim;
				                  BestDist = Dist;
				                  Best = Target;
			                  }
		                  }
		                  else if (!Best && ((FireDir2D | AimDir) / Dist) > BestAim && Aim > AimFloor && Visible())
		                  {
			                  // Fallback for a shot whose pitch is off. With FireDir (0.8, 0,
			                  // 0.6), a BestAim of 0.9 and a target straight ahead at the same
			                  // height, the true cosine is 0.8, above the floor of 0.7, and the
			                  // horizontal one is 1, so it is taken. BestAim is left unchanged, so
			                  // a target that is truly in line can still replace this one.
			                  BestDist = Dist;
			                  Best = Target;
		                  }
		                  return 0;
	                  });
	return Best;
	unguard;
}

// The counterpart of PickTarget for projectile targets that are no pawns. These have no controller
// to walk, so it scans the level's actors, and it has neither a horizontal fallback nor a team
// test.
AActor* AController::PickAnyTarget(FLOAT& BestAim, FLOAT& BestDist, FVector FireDir, FVector ProjStart)
{
	guard(AController::PickAnyTarget);
	AActor* Best = nullptr;
	if (!XLevel)
		return nullptr;
	for (INT i = 0; i < XLevel->Actors.Num(); i++)
	{
		AActor* A = XLevel->Actors(i);
		if (!A || !A->bProjTarget || A->GetAPawn())
			continue;
		const FVector AimDir = A->Location - ProjStart;
		FLOAT Aim = FireDir | AimDir;
		// The range is fixed at 2000 units here, compared as a square.
		if (Aim <= 0.f || AimDir.SizeSquared() >= 4000000.f)
			continue;
		const FLOAT Dist = AimDir.Size();
		Aim /= Dist;
		// The aim is compared first, as LineOfSightTo may cost several traces. That test starts at
		// the controller's view target, not at ProjStart.
		if (Aim > BestAim && LineOfSightTo(A, 0))
		{
			BestAim = Aim;
			BestDist = Dist;
			Best = A;
		}
	}
	return Best;
	unguard;
}

/*-----------------------------------------------------------------------------
    Being seen, making noise.
-----------------------------------------------------------------------------*/

UBOOL AActor::TestCanSeeMe(APlayerController* Viewer)
{
	guard(AActor::TestCanSeeMe);
	if (!Viewer)
		return 0;
	AActor* ViewTarget = Viewer->GetViewTarget();
	// An actor that is itself the view target counts as seen, before any range or cone test.
	if (ViewTarget == this)
		return 1;
	if (!ViewTarget)
		return 0;
	const FVector D = Location - ViewTarget->Location;
	const FLOAT DistSq = D.SizeSquared();
	// The range grows with the root of the radius: 40 gives 4360000, about 2088 units.
	if (DistSq >= 100000.f * (CollisionRadius + 3.6f))
		return 0;
	if (!Viewer->bNoViewCone)
	{
		// The squared cosine: within 60 degrees of straight behind passes too.
		const FLOAT Along = Viewer->Rotation.Vector() | D;
		if (Along * Along < 0.25f * DistSq)
			return 0;
	}
	return Viewer->LineOfSightTo(this, 0);
	unguard;
}

// Where this machine draws the game for its player, the answer comes from the last draw time.
// Otherwise each controller is asked in turn; TestCanSeeMe answers 0 for the null that a
// controller without a player yields, and the walk stops at the first viewer.
void AActor::execPlayerCanSeeMe(FFrame& Stack, void* Result)
{
	P_FINISH;
	UBOOL bSeen = 0;
	if (Level && (Level->NetMode == NM_Standalone || Level->NetMode == NM_Client))
		bSeen = XLevel && FLOAT(XLevel->LevelTime) - LastDrawnTime < 1.f;
	else
		appControllerWalk(Level, [&](AController* C) { return bSeen = TestCanSeeMe(C->GetAPlayerController()); });
	*static_cast<UBOOL*>(Result) = bSeen;
}

void AActor::execMakeNoise(FFrame& Stack, void* /*Result*/)
{
	// The arguments have to be read up to P_FINISH before any return, or the script would go on in
	// the middle of the call.
	P_GET_FLOAT(Loudness);
	P_FINISH;
	if ((Level && Level->NetMode == NM_Client) || !Instigator)
		return;
	const DWORD Start = appCycles();
	// Covers noise of the pawn itself and of an actor it owns directly.
	if (Owner == Instigator || this == Instigator)
		Loudness *= Instigator->SelfNoiseScale;
	// Hearing compares loudness with a squared distance, so a factor of 0.3 shortens the reach to
	// about 55%.
	if (Instigator->Visibility <= 1)
		Loudness *= 0.3f;
	CheckNoiseHearing(Loudness);
	CountSeeCycles(Start);
}

void APawn::execSetViewPitch(FFrame& Stack, void* /*Result*/)
{
	P_GET_INT(NewPitch);
	P_FINISH;
	// Keeps the high byte of the 16-bit angle: 16384 becomes 64, and -16384 wraps to 49152 and
	// becomes 192. The low 8 bits are lost.
	ViewPitch = BYTE((DWORD(NewPitch) & 65535u) >> 8);
}

/*-----------------------------------------------------------------------------
    Controller natives.
-----------------------------------------------------------------------------*/

void AController::execCanSee(FFrame& Stack, void* Result)
{
	P_GET_OBJECT(APawn, Other);
	P_FINISH;
	*static_cast<UBOOL*>(Result) = SeePawn(Other, 0);
}

void AController::execLineOfSightTo(FFrame& Stack, void* Result)
{
	P_GET_OBJECT(AActor, Other);
	P_FINISH;
	*static_cast<UBOOL*>(Result) = LineOfSightTo(Other, 0);
}

void AController::execPickTarget(FFrame& Stack, void* Result)
{
	// The reads must follow the order of the script parameters. The two references let PickTarget
	// write its results straight into the caller's variables.
	P_GET_FLOAT_REF(BestAim);
	P_GET_FLOAT_REF(BestDist);
	FVector FireDir(0, 0, 0);
	Stack.Step(Stack.Object, &FireDir);
	FVector ProjStart(0, 0, 0);
	Stack.Step(Stack.Object, &ProjStart);
	// A range of 0 finds nothing, as the squared distance has to be below its square.
	FLOAT MaxRange = 0.f;
	Stack.Step(Stack.Object, &MaxRange);
	P_FINISH;
	*static_cast<AActor**>(Result) = PickTarget(*BestAim, *BestDist, FireDir, ProjStart, MaxRange);
}

void AController::execPickAnyTarget(FFrame& Stack, void* Result)
{
	P_GET_FLOAT_REF(BestAim);
	P_GET_FLOAT_REF(BestDist);
	FVector FireDir(0, 0, 0);
	Stack.Step(Stack.Object, &FireDir);
	FVector ProjStart(0, 0, 0);
	Stack.Step(Stack.Object, &ProjStart);
	P_FINISH;
	*static_cast<AActor**>(Result) = PickAnyTarget(*BestAim, *BestDist, FireDir, ProjStart);
}

// Starts a latent wait: the state code is held until execPollWaitToSeeEnemy clears LatentAction.
// Without a pawn or an enemy no wait begins.
void AAIController::execWaitToSeeEnemy(FFrame& Stack, void* /*Result*/)
{
	// Three parameters, evaluated and ignored.
	BYTE Scratch[64] = {};
	// Each Step evaluates one argument and moves the script past it, so all three are needed
	// although the values are overwritten unread.
	Stack.Step(Stack.Object, Scratch);
	Stack.Step(Stack.Object, Scratch);
	Stack.Step(Stack.Object, Scratch);
	P_FINISH;
	if (!Pawn || !Enemy)
		return;
	Focus = Enemy;
	if (FStateFrame* SF = GetStateFrame())
		SF->LatentAction = LATENT_WaitToSeeEnemy;
}

void AAIController::execPollWaitToSeeEnemy(FFrame& /*Stack*/, void* /*Result*/)
{
	FStateFrame* SF = GetStateFrame();
	if (!SF)
		return;
	// Losing the pawn or the enemy ends the wait, or the state code would stay blocked.
	if (!Pawn || !Enemy)
	{
		SF->LatentAction = 0;
		return;
	}
	const FLOAT Now = Level ? Level->TimeSeconds : 0.f;
	// The wait ends when the enemy was seen within the last 0.1 seconds and the pawn has finished
	// turning. The poll does no trace itself; it relies on LineOfSightTo being called elsewhere to
	// keep EnemySeenTime fresh.
	if (Now - EnemySeenTime <= 0.1f && Pawn->ReachedDesiredRotation())
		SF->LatentAction = 0;
}

/*-----------------------------------------------------------------------------
    Registration.
-----------------------------------------------------------------------------*/

namespace
{
struct FPerceptionNative
{
	const TCHAR* Name; // null: a poll, by number only
	INT Number;        // -1: by name only
	Native Func;
};
// One table feeds both ways of binding: appFindEnginePerceptionNative goes by name,
// RegisterEnginePerceptionNatives by number. A row with both, such as 512, is served by both.
const FPerceptionNative GPerceptionNatives[] = {
    {TEXT("intAActorexecPlayerCanSeeMe"), 532, ZR_NATIVE(AActor, execPlayerCanSeeMe)},
    {TEXT("intAActorexecMakeNoise"), 512, ZR_NATIVE(AActor, execMakeNoise)},
    {TEXT("intAPawnexecSetViewPitch"), -1, ZR_NATIVE(APawn, execSetViewPitch)},
    {TEXT("intAControllerexecCanSee"), -1, ZR_NATIVE(AController, execCanSee)},
    {TEXT("intAControllerexecLineOfSightTo"), -1, ZR_NATIVE(AController, execLineOfSightTo)},
    {TEXT("intAControllerexecPickTarget"), -1, ZR_NATIVE(AController, execPickTarget)},
    {TEXT("intAControllerexecPickAnyTarget"), -1, ZR_NATIVE(AController, execPickAnyTarget)},
    {TEXT("intAAIControllerexecWaitToSeeEnemy"), -1, ZR_NATIVE(AAIController, execWaitToSeeEnemy)},
    {nullptr, LATENT_WaitToSeeEnemy, ZR_NATIVE(AAIController, execPollWaitToSeeEnemy)},
    // Controller bookkeeping (ZrAIControllerNatives.cpp).
    {TEXT("intAControllerexecWaitForLanding"), -1, ZR_NATIVE(AController, execWaitForLanding)},
    {nullptr, 528, ZR_NATIVE(AController, execPollWaitForLanding)},
    {TEXT("intAControllerexecStopWaiting"), -1, ZR_NATIVE(AController, execStopWaiting)},
    {TEXT("intAControllerexecAddController"), -1, ZR_NATIVE(AController, execAddController)},
    {TEXT("intAControllerexecRemoveController"), -1, ZR_NATIVE(AController, execRemoveController)},
    {TEXT("intAControllerexecPickWallAdjust"), -1, ZR_NATIVE(AController, execPickWallAdjust)},
    {TEXT("intAControllerexecEAdjustJump"), -1, ZR_NATIVE(AController, execEAdjustJump)},
    {TEXT("intAControllerexecactorReachable"), -1, ZR_NATIVE(AController, execactorReachable)},
    {TEXT("intAControllerexecpointReachable"), -1, ZR_NATIVE(AController, execpointReachable)},
    {TEXT("intAActorexecSuggestFallVelocity"), -1, ZR_NATIVE(AActor, execSuggestFallVelocity)},
    {TEXT("intAPawnexecReachedDestination"), -1, ZR_NATIVE(APawn, execReachedDestination)},
    {TEXT("intAPickupexecAddToNavigation"), -1, ZR_NATIVE(APickup, execAddToNavigation)},
    {TEXT("intAPickupexecRemoveFromNavigation"), -1, ZR_NATIVE(APickup, execRemoveFromNavigation)},
};
} // namespace

// Returns the address of the table's Func entry, not the function itself, so the caller has to
// read a Native through it. The table is static and const: the pointer stays valid, but must not
// be written through.
void* appFindEnginePerceptionNative(const TCHAR* Name)
{
	if (!Name)
		return nullptr;
	for (const FPerceptionNative& N : GPerceptionNatives)
		if (N.Name && appStrcmp(N.Name, Name) == 0)
			return const_cast<Native*>(&N.Func);
	return nullptr;
}

void RegisterEnginePerceptionNatives()
{
	guard(RegisterEnginePerceptionNatives);
	// The sign test comes first because it keeps -1 from being used as an index. Slots that
	// already hold the same function are passed over, so a repeated call does not register them
	// again.
	for (const FPerceptionNative& N : GPerceptionNatives)
		if (N.Number >= 0 && GNatives[N.Number] != N.Func)
			GRegisterNative(N.Number, N.Func);
	unguard;
}
