// The mover's remaining hooks in the box room (floor at Z -256): the trace
// filter, a client starting the server's move from received values, the
// door node path building places with the scout, and beside them the
// projectile's one-time shrink, the controllers' spawn numbers and the
// latent move's ledge shortcuts.
#include "WorldTestSupport.h"

#include <cmath>

using namespace ZrWorldTest;

namespace
{
const FLOAT MxFloorZ = -256.f;

class FMoverExtrasTest : public FWorldTest
{
protected:
	void SetUp() override
	{
		FWorldTest::SetUp();
		APhysicsVolume* Volume = Info->GetDefaultPhysicsVolume();
		Volume->Gravity = FVector(0, 0, -1000);
		Volume->GroundFriction = 8.f;
		Volume->TerminalVelocity = 4000.f;
	}
	// A blocking mover, or one only touched (Flags) that does not stand in
	// the scout's way.
	AMover* MakeMover(const FVector& Where,
	                  DWORD Flags = WF_CollideActors | WF_BlockActors | WF_LineTraces | WF_ExtentChecks)
	{
		AMover* M = Place<AMover>(AMover::StaticClass(), Where, Flags, 40.f, 40.f);
		M->Spawned();
		return M;
	}
	AScout* MakeScout(const FVector& Where)
	{
		AScout* S = Place<AScout>(AScout::StaticClass(), Where, WF_Solid, 20.f, 40.f);
		S->PhysicsVolume = Info->GetDefaultPhysicsVolume();
		return S;
	}
};
} // namespace

TEST_F(FMoverExtrasTest, TracesSeeAMoverOnlyThroughTheMoverBit)
{
	AMover* M = MakeMover(FVector(0, 0, -100));
	struct
	{
		DWORD Flags;
		UBOOL bHit;
	} Cases[] = {{TRACE_HitMovers, 1},
	             {TRACE_HitOthers, 0},
	             {TRACE_AllColliding, 1},
	             {TRACE_HitLevel | TRACE_HitWorldGeometry, 0},
	             {TRACE_ShadowCasters | TRACE_HitMovers, 1},
	             {0, 0}};
	for (const auto& C : Cases)
	{
		EXPECT_EQ(M->ShouldTrace(nullptr, C.Flags) != 0, C.bHit != 0) << std::hex << C.Flags;
		EXPECT_EQ(M->ShouldTrace(M, C.Flags) != 0, C.bHit != 0) << std::hex << C.Flags;
	}
	// A line down through the mover finds it only when movers are asked for.
	FCheckResult Hit(1.f);
	Level->SingleLineCheck(Hit, nullptr, FVector(0, 0, -200), FVector(0, 0, 100), TRACE_HitMovers);
	EXPECT_EQ(Hit.Actor, M);
	FCheckResult Miss(1.f);
	Level->SingleLineCheck(Miss, nullptr, FVector(0, 0, -200), FVector(0, 0, 100), TRACE_HitOthers);
	EXPECT_NE(Miss.Actor, M);
}

TEST_F(FMoverExtrasTest, ReceivedInterpolationStartsTheMove)
{
	AMover* M = MakeMover(FVector(0, 0, -100));
	M->KeyPosition[5] = FVector(0, 0, 100);
	M->PreNetReceive();
	M->SimOldPos = FVector(0, 0, -90);
	M->SimOldRotYaw = 1000;
	M->SimInterpolate = FVector(30, 50, 517);
	M->PostNetReceive();
	EXPECT_NEAR(M->MoveAlpha, 0.3f, 1e-6f);
	EXPECT_NEAR(M->MoveRate, 0.5f, 1e-6f);
	EXPECT_EQ(M->PreviousKey, 2);
	EXPECT_EQ(M->CurrentKey, 5);
	EXPECT_EQ(M->Physics, PHYS_MovingBrush);
	EXPECT_TRUE(M->bInterpolating);
	EXPECT_EQ(FVector(M->PrevPosition), FVector(0, 0, -90));
	EXPECT_EQ(M->PrevRotation.Yaw, 1000);
	EXPECT_TRUE(M->bCollideActors) << "filed again after the update";

	// The move runs on from the received fraction: 0.3 + 0.1 x 0.5.
	M->performPhysics(0.1f);
	EXPECT_NEAR(M->MoveAlpha, 0.35f, 1e-5f);
	EXPECT_NEAR(M->Location.Z, -90.f + (0.f - -90.f) * 0.35f, 0.01f);

	// An update that does not change SimInterpolate starts nothing again.
	M->bInterpolating = 0;
	M->PreNetReceive();
	M->PostNetReceive();
	EXPECT_FALSE(M->bInterpolating);

	// The stopped position: 1 stops the mover, 0 gives it its brush
	// physics back; an unchanged value does nothing.
	struct
	{
		BYTE Stopped;
		BYTE Physics;
	} Stops[] = {{1, PHYS_None}, {1, PHYS_None}, {0, PHYS_MovingBrush}};
	for (const auto& S : Stops)
	{
		M->PreNetReceive();
		M->StoppedPosition = S.Stopped;
		M->PostNetReceive();
		EXPECT_EQ(M->ClientStoppedPosition, S.Stopped);
		EXPECT_EQ(M->Physics, S.Physics) << int(S.Stopped);
	}
}

TEST_F(FMoverExtrasTest, HostileReceivedValuesStayHarmless)
{
	AMover* M = MakeMover(FVector(0, 0, -100));
	const FVector Start = M->Location;
	M->PrevPosition = Start;
	M->PreNetReceive();
	M->SimOldPos = FVector(NAN, 0, INFINITY);
	M->SimInterpolate = FVector(NAN, 1e30f, 1e30f);
	M->PostNetReceive();
	EXPECT_EQ(FVector(M->PrevPosition), Start) << "a start that is not finite is not taken";
	EXPECT_EQ(M->CurrentKey, 255) << "a key number out of range saturates: its low byte is 255";
	for (INT i = 0; i < 5; i++)
		M->performPhysics(0.1f);
	EXPECT_FALSE(M->bInterpolating) << "a fraction that is not a number ends the move";
	EXPECT_TRUE(std::isfinite(M->Location.X) && std::isfinite(M->Location.Y) && std::isfinite(M->Location.Z));

	// A key above the last is clamped by the step.
	M->PreNetReceive();
	M->SimInterpolate = FVector(0, 100, 200);
	M->PostNetReceive();
	EXPECT_EQ(M->CurrentKey, 200);
	M->performPhysics(0.1f);
	EXPECT_EQ(M->CurrentKey, MOVER_NUM_KEYS - 1);
}

TEST_F(FMoverExtrasTest, DoorNodeIsPlacedOnTheFloorAndCleared)
{
	AMover* M = MakeMover(FVector(100, 0, -200), WF_CollideActors);
	M->Tag = FName(TEXT("FrontDoor"));
	AScout* Scout = MakeScout(FVector(-300, 0, -100));
	AActor* NotAScout = PlaceActor(FVector(-300, 200, -100), WF_CollideActors);

	EXPECT_EQ(M->AddMyMarker(Scout), 0) << "no door wanted";
	M->bWantsDoorMarker = 1;
	EXPECT_EQ(M->AddMyMarker(NotAScout), 0);
	EXPECT_EQ(M->AddMyMarker(nullptr), 0);
	EXPECT_EQ(M->MoverMarker, nullptr);

	ASSERT_EQ(M->AddMyMarker(Scout), 1);
	AAutoDoor* Door = Cast<AAutoDoor>(M->MoverMarker);
	ASSERT_NE(Door, nullptr);
	EXPECT_EQ(Door->MyDoor, M);
	EXPECT_EQ(Door->DoorTag, M->Tag);
	// The scout came down onto the floor below the mover.
	EXPECT_NEAR(Door->Location.X, 100.f, 1.f);
	EXPECT_NEAR(Scout->Location.Z, MxFloorZ + 40.f, 6.f);

	M->ClearMarker();
	EXPECT_EQ(M->MoverMarker, nullptr);
	EXPECT_FALSE(Door->bDeleteMe) << "the marker itself is left to path building";
}

TEST_F(FMoverExtrasTest, ScoutFallsBackWhenTheFloorIsFar)
{
	// A mover high above the floor: the scout's floor is more than its
	// height away, so it stands 26 above the mover's bottom instead.
	AMover* M = MakeMover(FVector(0, 0, 100), WF_CollideActors);
	M->bWantsDoorMarker = 1;
	AScout* Scout = MakeScout(FVector(-300, 0, -100));
	ASSERT_EQ(M->AddMyMarker(Scout), 1);
	EXPECT_NEAR(Scout->Location.Z, 100.f + 26.f - 40.f, 0.01f);
	EXPECT_NEAR(M->MoverMarker->Location.Z, 100.f + 26.f - 40.f, 0.01f);
}

TEST_F(FMoverExtrasTest, ScoutFindStartTable)
{
	AScout* Scout = MakeScout(FVector(0, 0, -100));
	struct
	{
		FVector Start;
		UBOOL bFound;
	} Cases[] = {
	    {FVector(0, 0, 200), 1},    // high in the room: falls onto the floor
	    {FVector(0, 0, -200), 1},   // near the floor
	    {FVector(0, 0, 5000), 0},   // outside the room: does not fit
	    {FVector(0, NAN, -200), 0}, // not a place
	};
	for (const auto& C : Cases)
	{
		EXPECT_EQ(Scout->findStart(C.Start) != 0, C.bFound != 0) << C.Start.Z;
		if (C.bFound)
		{
			EXPECT_NEAR(Scout->Location.Z, MxFloorZ + 40.f, 6.f);
		}
	}
}

/*-----------------------------------------------------------------------------
    The projectile's shrink.
-----------------------------------------------------------------------------*/

TEST_F(FMoverExtrasTest, ProjectileShrinksOnceWhenALineWouldPass)
{
	// The hit actor blocks the cylinder but no line.
	AActor* Post = PlaceActor(FVector(100, 0, -100), WF_CollideActors | WF_BlockActors | WF_ExtentChecks, 10.f, 40.f);
	AActor* Wall = PlaceActor(FVector(100, 100, -100), WF_Solid, 10.f, 40.f);
	struct
	{
		const char* Name;
		UBOOL bSwitch;
		FLOAT Radius;
		AActor* HitActor;
		UBOOL bShrinks;
	} Cases[] = {
	    {"line passes", 1, 5.f, Post, 1},
	    {"already shrunk", 0, 5.f, Post, 0},
	    {"no collision size", 1, 0.f, Post, 0},
	    {"line-blocking hit actor", 1, 5.f, Wall, 0},
	};
	for (const auto& C : Cases)
	{
		AProjectile* P =
		    Place<AProjectile>(AProjectile::StaticClass(), FVector(80, 0, -100), WF_CollideActors, C.Radius, C.Radius);
		P->bSwitchToZeroCollision = C.bSwitch;
		P->CollisionHeight = C.Radius;
		const UBOOL bShrank = P->ShrinkCollision(C.HitActor, FVector(0, 0, -100));
		EXPECT_EQ(bShrank != 0, C.bShrinks != 0) << C.Name;
		if (C.bShrinks)
		{
			EXPECT_EQ(P->CollisionRadius, 0.f);
			EXPECT_EQ(P->CollisionHeight, 0.f);
			EXPECT_FALSE(P->bSwitchToZeroCollision);
			EXPECT_EQ(P->ShrinkTouchActor, C.HitActor);
			EXPECT_FALSE(P->ShrinkCollision(C.HitActor, FVector(0, 0, -100))) << "only once";
		}
		else
			EXPECT_EQ(P->ShrinkTouchActor, nullptr) << C.Name;
		Level->DestroyActor(P);
	}
}

/*-----------------------------------------------------------------------------
    Controllers.
-----------------------------------------------------------------------------*/

TEST_F(FMoverExtrasTest, ControllersAreNumberedInSpawnOrder)
{
	const INT First = Level->ControllerSpawnCount;
	AController* A = static_cast<AController*>(Level->SpawnActor(AAIController::StaticClass()));
	AController* B = static_cast<AController*>(Level->SpawnActor(AAIController::StaticClass()));
	AActor* NotAController = Level->SpawnActor(AActor::StaticClass());
	AController* C = static_cast<AController*>(Level->SpawnActor(AAIController::StaticClass()));
	ASSERT_TRUE(A && B && C && NotAController);
	EXPECT_EQ(A->SpawnNumber, First);
	EXPECT_EQ(B->SpawnNumber, First + 1);
	EXPECT_EQ(C->SpawnNumber, First + 2);
	EXPECT_EQ(Level->ControllerSpawnCount, First + 3);
}

TEST_F(FMoverExtrasTest, LedgeCheckShortcutsOfTheLatentMove)
{
	APawn* P = Place<APawn>(APawn::StaticClass(), FVector(0, 0, MxFloorZ + 46.f), WF_Solid, 22.f, 44.f);
	P->PhysicsVolume = Info->GetDefaultPhysicsVolume();
	P->GroundSpeed = 440.f;
	P->JumpZ = 420.f;
	P->bCanJump = 1;
	AAIController* Ctl = static_cast<AAIController*>(Level->SpawnActor(AAIController::StaticClass()));
	ASSERT_NE(Ctl, nullptr);
	ASSERT_NE(Ctl->GetStateFrame(), nullptr);
	Ctl->Pawn = P;
	P->Controller = Ctl;
	AActor* Near = PlaceActor(FVector(200, 0, MxFloorZ + 46.f), 0);
	AActor* High = PlaceActor(FVector(200, 0, 200.f), 0);

	struct
	{
		const char* Name;
		AActor* Target;
		INT Latent;
		UBOOL bCanFly;
		UBOOL bWants;
	} Cases[] = {
	    {"no latent move", Near, 0, 0, 1},
	    {"a jump reaches the target", Near, 503, 0, 0},
	    {"the target is out of a jump's reach", High, 503, 0, 1},
	    {"another latent move", Near, 501, 0, 1},
	    {"a flyer", High, 503, 1, 0},
	};
	for (const auto& C : Cases)
	{
		Ctl->MoveTarget = C.Target;
		Ctl->GetStateFrame()->LatentAction = C.Latent;
		P->bCanFly = C.bCanFly;
		EXPECT_EQ(Ctl->WantsLedgeCheck() != 0, C.bWants != 0) << C.Name;
	}
	P->bCanFly = 0;

	// On the path line toward the target: no ledge check; off it, the jump
	// test decides.
	UReachSpec* Spec = ConstructObject<UReachSpec>(UReachSpec::StaticClass(), Pkg);
	ANavigationPoint* From = Place<ANavigationPoint>(ANavigationPoint::StaticClass(), FVector(-200, 0, P->Location.Z), 0);
	ANavigationPoint* To = Place<ANavigationPoint>(ANavigationPoint::StaticClass(), FVector(200, 0, 200.f), 0);
	Spec->Start = From;
	Spec->End = To;
	Ctl->CurrentPath = Spec;
	Ctl->CurrentPathDir = FVector(1, 0, 0);
	Ctl->MoveTarget = To;
	Ctl->GetStateFrame()->LatentAction = 503;
	EXPECT_FALSE(Ctl->WantsLedgeCheck()) << "on the path line";
	Ctl->CurrentPathDir = FVector(0, 1, 0);
	EXPECT_TRUE(Ctl->WantsLedgeCheck()) << "off the path line, out of a jump's reach";
	Ctl->GetStateFrame()->LatentAction = 0;
	Ctl->CurrentPath = nullptr;
	Ctl->MoveTarget = nullptr;
}
