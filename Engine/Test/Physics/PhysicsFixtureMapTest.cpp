// The generated map PhysicsFixture in a fresh process: as the game loads it,
// its pawns fall onto the floor, the lift rises to its upper key carrying
// its rider, the climber climbs the ladder onto the ledge, the walker (moved
// by its bot's state code) passes through the trigger, the launcher's
// projectile explodes at the east wall and the tracer names the ledge, when
// the level ticks.
#include "NavTestSupport.h"

#include "ChildTests.h"
#include "ZrSkeletalMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ZrNavTest;

namespace
{
// A line "<What> at X,Y,Z<Rest>".
struct FPhysFxLine
{
	FVector At = FVector(0, 0, 0);
	std::string Rest;
};

std::vector<FPhysFxLine> PhysFxLinesOf(const std::vector<std::string>& Lines, const std::string& What)
{
	std::vector<FPhysFxLine> Out;
	const std::string Key = What + " at ";
	for (const std::string& L : Lines)
	{
		if (L.rfind(Key, 0) != 0)
			continue;
		FPhysFxLine F;
		int Used = 0;
		if (sscanf(L.c_str() + Key.size(), "%f,%f,%f%n", &F.At.X, &F.At.Y, &F.At.Z, &Used) == 3)
		{
			F.Rest = L.substr(Key.size() + Used);
			Out.push_back(F);
		}
	}
	return Out;
}

APawn* TaggedPawn(const std::vector<APawn*>& Pawns, const TCHAR* Tag)
{
	for (APawn* P : Pawns)
		if (P->Tag == FName(Tag))
			return P;
	return nullptr;
}
} // namespace

TEST(PhysicsFixtureMap, PawnsLandAndTheLiftRises)
{
	EXPECT_EQ(ZrRunChildTest("PhysicsFixtureMapChild.PawnsLandAndTheLiftRises",
	                         {{"ZR_BASE_DIR", std::string(ZR_GAME_DIR) + "/System"}}),
	          ZrChildPassed);
}

TEST(PhysicsFixtureMapChild, PawnsLandAndTheLiftRises)
{
	FGameFolderLoad Load;
	ULevel* Level = Load.LoadGeneratedMap(TEXT("PhysicsFixture"));
	ASSERT_NE(Level, nullptr);
	ALevelInfo* Info = Level->GetLevelInfo();
	GIsScriptable = 1;
	Info->bPlayBegun = 1;
	Level->SetActorCollision(1);
	std::vector<APawn*> Pawns;
	AMover* Lift = nullptr;
	AActor* Ledge = nullptr;
	for (INT i = 0; i < Level->Actors.Num(); i++)
		if (AActor* A = Level->Actors(i))
		{
			// The fixture's logging pawns (the animated pawn has a test of
			// its own).
			if (APawn* P = A->GetAPawn())
				if (Narrow(P->GetClass()->GetName()) == "PhysicsPawn")
					Pawns.push_back(P);
			if (AMover* M = A->GetAMover())
				Lift = M;
			if (A->GetClass() == ABrush::StaticClass() && A->bWorldGeometry && A->Brush)
			{
				// The world brush around a point inside the ledge.
				const FBox Box = A->Brush->GetCollisionBoundingBox(A);
				if (Box.Min.X < -460.f && Box.Max.X > -460.f && Box.Min.Y < 360.f && Box.Max.Y > 360.f &&
				    Box.Min.Z < -200.f && Box.Max.Z > -200.f)
					Ledge = A;
			}
		}
	ASSERT_EQ(Pawns.size(), 4u);
	ASSERT_NE(Lift, nullptr);
	ASSERT_NE(Ledge, nullptr);
	APawn* Rider = TaggedPawn(Pawns, TEXT("Rider"));
	APawn* Climber = TaggedPawn(Pawns, TEXT("Climber"));
	ASSERT_TRUE(Rider && Climber);
	// As play begins: the pawns in the level's default volume, each with
	// its controller.
	for (APawn* P : Pawns)
	{
		ASSERT_NE(P->Controller, nullptr);
		EXPECT_TRUE(P->bCanMove);
		P->PhysicsVolume = Info->GetDefaultPhysicsVolume();
		P->SetVolumes();
	}
	EXPECT_EQ(Info->GetDefaultPhysicsVolume()->Gravity.Z, -950.f) << "the physics volume class default";
	FScriptLogLines Log;
	// What the level's start of play sends the controllers: the walker's
	// bot enters its state "Walking", whose code starts a latent MoveTo at
	// the first tick.
	for (APawn* P : Pawns)
		if (UFunction* F = P->Controller->FindFunction(NAME_PostBeginPlay))
			P->Controller->ProcessEvent(F, nullptr);
	APawn* Walker = TaggedPawn(Pawns, TEXT("Walker"));
	ASSERT_NE(Walker, nullptr);
	AController* Bot = Walker->Controller;
	ASSERT_EQ(Narrow(Bot->GetClass()->GetName()), "PhysicsBot");
	ASSERT_NE(Bot->GetStateFrame(), nullptr);
	ASSERT_NE(Bot->GetStateFrame()->StateNode, nullptr);
	EXPECT_EQ(Bot->GetStateFrame()->StateNode->GetFName(), FName(TEXT("Walking")));
	UProperty* TargetProp = FindField<UProperty>(Bot->GetClass(), TEXT("WalkTarget"));
	ASSERT_NE(TargetProp, nullptr);
	const FVector WalkTarget = *reinterpret_cast<FVector*>(reinterpret_cast<BYTE*>(Bot) + TargetProp->Offset);
	EXPECT_EQ(WalkTarget, FVector(-250.f + 8.f * 2048.f, -420.f + 8.f * 300.f, -256.f + 44.f));
	for (APawn* P : Pawns)
		if (P != Walker)
		{
			EXPECT_NE(Narrow(P->Controller->GetClass()->GetName()), "PhysicsBot");
		}
	// Two and a half seconds: the lift's move takes two.
	for (INT i = 0; i < 50; i++)
		Level->Tick(LEVELTICK_All, 0.05f);
	for (APawn* P : Pawns)
		if (P != Rider && P != Climber)
		{
			EXPECT_EQ(P->Physics, PHYS_Walking);
			EXPECT_NEAR(P->Location.Z, -256.f + 44.f, 6.f);
		}
	// The bot's latent MoveTo runs (the poll of MoveTo is its latent
	// action) toward its target, and steers the walking pawn there.
	EXPECT_EQ(Bot->GetStateFrame()->LatentAction, 501);
	EXPECT_EQ(Bot->Destination, WalkTarget);
	EXPECT_EQ(Walker->Physics, PHYS_Walking);
	EXPECT_GT(Walker->Acceleration.X, 0.f);
	EXPECT_GT(Walker->Acceleration.Y, 0.f);
	EXPECT_NEAR(Lift->Location.Z, -248.f + 256.f, 0.01f);
	EXPECT_FALSE(Lift->bInterpolating);
	// The rider was carried up with it and still stands on it.
	EXPECT_EQ(Rider->Base, Lift);
	EXPECT_EQ(Rider->Physics, PHYS_Walking);
	EXPECT_NEAR(Rider->Location.Z, -240.f + 256.f + 44.f, 3.f);

	// Twelve seconds more: everything has happened.
	for (INT i = 0; i < 240; i++)
		Level->Tick(LEVELTICK_All, 0.05f);
	const std::string All = Log.All();

	// The rider landed on the lift where it started and stays on it.
	const std::vector<FPhysFxLine> Landed = PhysFxLinesOf(Log.Lines, "PhysicsPawn Landed");
	bool RiderLanded = false;
	for (const FPhysFxLine& L : Landed)
		if (L.Rest == " Rider")
		{
			RiderLanded = true;
			EXPECT_NEAR(L.At.Z, -240.f + 44.f, 4.f);
		}
	EXPECT_TRUE(RiderLanded) << All;
	const std::string OnLift = std::string(" Rider on ") + Narrow(*Lift->GetPathName());
	const std::vector<FPhysFxLine> Timers = PhysFxLinesOf(Log.Lines, "PhysicsPawn Timer");
	ASSERT_FALSE(Timers.empty()) << All;
	int RiderHigh = 0;
	for (const FPhysFxLine& L : Timers)
		if (L.Rest == OnLift + " physics 1" && L.At.Z > 50.f)
			RiderHigh++;
	EXPECT_GE(RiderHigh, 40) << All;

	// The walker walked over the step of 30 (X 0..200, Y -512..-300); the
	// swimmer swam in the pool (X 100..350); the climber was on the ladder
	// above the floor.
	bool OnStep = false, Swam = false, Climbed = false;
	for (const FPhysFxLine& L : Timers)
	{
		// The step is the only raised floor on the walker's way.
		OnStep |= L.Rest.rfind(" Walker on ", 0) == 0 && L.At.Z > -256.f + 30.f + 44.f - 2.f &&
		          L.At.Z < -256.f + 30.f + 44.f + 8.f;
		Swam |= L.Rest == " Swimmer on None physics 3" && L.At.X > 100.f && L.At.X < 350.f;
		Climbed |= L.Rest == " Climber on None physics 11" && L.At.Z > -190.f;
	}
	EXPECT_TRUE(OnStep) << All;
	EXPECT_TRUE(Swam) << All;
	EXPECT_TRUE(Climbed) << All;
	EXPECT_EQ(Rider->Base, Lift);

	// The climber: into the ladder volume, up the ladder, off at its top
	// onto the ledge (top at Z -56), walking there to the west wall.
	bool IntoLadder = false;
	for (const FPhysFxLine& L : PhysFxLinesOf(Log.Lines, "PhysicsPawn PhysicsVolumeChange"))
		IntoLadder |= L.Rest == " Climber" && L.At.X < -340.f && L.At.Z < -200.f;
	EXPECT_TRUE(IntoLadder) << All;
	bool AtWestWall = false;
	for (const FPhysFxLine& L : PhysFxLinesOf(Log.Lines, "PhysicsPawn HitWall"))
		AtWestWall |= L.Rest == " Climber" && L.At.X < -480.f && L.At.Z > -56.f + 30.f && L.At.Z < -56.f + 54.f;
	EXPECT_TRUE(AtWestWall) << All;
	EXPECT_EQ(Climber->Physics, PHYS_Walking);
	EXPECT_EQ(Climber->Base, Ledge);
	EXPECT_NEAR(Climber->Location.Z, -56.f + 44.f, 6.f);
	EXPECT_EQ(Climber->OnLadder, nullptr);

	// The walker hit the east wall and then moved north along it.
	FLOAT WallY = 1e9f, LastY = -1e9f;
	for (const FPhysFxLine& L : PhysFxLinesOf(Log.Lines, "PhysicsPawn HitWall"))
		if (L.Rest == " Walker" && L.At.X > 480.f)
			WallY = std::min(WallY, L.At.Y);
	for (const FPhysFxLine& L : Timers)
		if (L.Rest.rfind(" Walker on ", 0) == 0 && L.At.X > 480.f)
			LastY = std::max(LastY, L.At.Y);
	EXPECT_LT(WallY, -280.f) << All;
	EXPECT_GT(LastY, WallY + 100.f) << All;

	// The trigger saw the walker come and go, once: a touch begins only
	// where a move reached, not in the sweep's skin beyond its end.
	std::vector<std::string> TriggerLines;
	for (const std::string& L : Log.Lines)
		if (L.rfind("PhysicsTrigger ", 0) == 0)
			TriggerLines.push_back(L);
	const std::vector<std::string> TouchedOnce = {"PhysicsTrigger Touch at 360.00,-330.00,-200.00 by Walker",
	                                              "PhysicsTrigger UnTouch at 360.00,-330.00,-200.00 by Walker"};
	EXPECT_EQ(TriggerLines, TouchedOnce) << All;

	// The bot's state code started one MoveTo, while its pawn was still
	// falling at its start, before it landed: the move's timer outlasts
	// the run.
	const std::vector<FPhysFxLine> Moves = PhysFxLinesOf(Log.Lines, "PhysicsBot MoveTo");
	ASSERT_EQ(Moves.size(), 1u) << All;
	EXPECT_EQ(Moves[0].Rest, " Walker toward 16134.00,1980.00,-212.00");
	EXPECT_NEAR(Moves[0].At.X, -250.f, 0.01f);
	EXPECT_NEAR(Moves[0].At.Y, -420.f, 0.01f);
	EXPECT_GT(Moves[0].At.Z, -212.f + 40.f);
	EXPECT_EQ(Bot->GetStateFrame()->LatentAction, 501);

	// One projectile flew east, hit the east wall and exploded there; it
	// is gone.
	const std::vector<FPhysFxLine> Hits = PhysFxLinesOf(Log.Lines, "PhysicsProjectile HitWall");
	const std::vector<FPhysFxLine> Blasts = PhysFxLinesOf(Log.Lines, "PhysicsProjectile Explode");
	ASSERT_EQ(Hits.size(), 1u) << All;
	ASSERT_EQ(Blasts.size(), 1u) << All;
	// Short of the wall by the projectile's radius of 4 and the blocked
	// move's pull-back.
	EXPECT_GT(Blasts[0].At.X, 512.f - 4.f - 12.f);
	EXPECT_LT(Blasts[0].At.X, 512.f - 4.f);
	EXPECT_EQ(Hits[0].At, Blasts[0].At);
	EXPECT_NEAR(Blasts[0].At.Y, 0.f, 0.01f);
	EXPECT_NEAR(Blasts[0].At.Z, 0.f, 0.01f);
	INT Projectiles = 0;
	for (INT i = 0; i < Level->Actors.Num(); i++)
		if (AActor* A = Level->Actors(i))
			Projectiles += A->GetAProjectile() != nullptr;
	EXPECT_EQ(Projectiles, 0);

	// The tracer's line names the ledge, the point on its face (a line
	// check stops half a unit short) and the face's normal.
	const std::vector<FPhysFxLine> Traces =
	    PhysFxLinesOf(Log.Lines, "PhysicsTracer Trace hit " + Narrow(*Ledge->GetPathName()));
	ASSERT_EQ(Traces.size(), 1u) << All;
	EXPECT_NEAR(Traces[0].At.X, -420.f, 0.6f);
	EXPECT_NEAR(Traces[0].At.Y, 440.f, 0.01f);
	EXPECT_NEAR(Traces[0].At.Z, -100.f, 0.01f);
	EXPECT_EQ(Traces[0].Rest, " normal 1.00,0.00,0.00");
	ZrEndChild();
}

// The fifth pawn of the fixture, the figure animated from its movement
// (the tick stamps LastDrawnTime as drawing would): it idles at rest, runs
// when it moves, falls when it leaves the floor and lands, then idles
// again; a pawn not drawn for over a second keeps its animation.
TEST(PhysicsFixtureMap, TheAnimatedPawnIdlesRunsFallsAndLands)
{
	EXPECT_EQ(ZrRunChildTest("PhysicsFixtureMapChild.TheAnimatedPawnIdlesRunsFallsAndLands",
	                         {{"ZR_BASE_DIR", std::string(ZR_GAME_DIR) + "/System"}}),
	          ZrChildPassed);
}

TEST(PhysicsFixtureMapChild, TheAnimatedPawnIdlesRunsFallsAndLands)
{
	FGameFolderLoad Load;
	ULevel* Level = Load.LoadGeneratedMap(TEXT("PhysicsFixture"));
	ASSERT_NE(Level, nullptr);
	ALevelInfo* Info = Level->GetLevelInfo();
	GIsScriptable = 1;
	Info->bPlayBegun = 1;
	Level->SetActorCollision(1);
	APawn* P = nullptr;
	for (INT i = 0; i < Level->Actors.Num(); i++)
		if (AActor* A = Level->Actors(i))
			if (A->GetAPawn() && A->Tag == FName(TEXT("Animated")))
				P = A->GetAPawn();
	ASSERT_NE(P, nullptr);
	ASSERT_EQ(Narrow(P->GetClass()->GetName()), "TestAnimPawn");
	ASSERT_TRUE(P->bAnimateMovement);
	ASSERT_NE(P->Mesh, nullptr);
	EXPECT_EQ(Narrow(P->Mesh->GetName()), "Figure");
	USkeletalMeshInstance* I = P->Mesh->MeshGetInstance(P)->GetUSkeletalMeshInstance();
	ASSERT_NE(I, nullptr);
	P->PhysicsVolume = Info->GetDefaultPhysicsVolume();
	P->SetVolumes();

	// Every channel-0 sequence the pawn plays, in order.
	std::vector<std::string> Played;
	auto Tick = [&](INT Ticks, bool bDrawn, const FVector& Accel)
	{
		for (INT i = 0; i < Ticks; i++)
		{
			if (bDrawn)
				P->LastDrawnTime = Info->TimeSeconds;
			P->Acceleration = Accel;
			Level->Tick(LEVELTICK_All, 0.05f);
			const std::string Now = Narrow(*I->GetActiveAnimSequence(0));
			if (Played.empty() || Played.back() != Now)
				Played.push_back(Now);
		}
	};
	// It starts a unit above the floor: settled, it idles.
	Tick(30, true, FVector(0, 0, 0));
	ASSERT_EQ(P->Physics, PHYS_Walking);
	EXPECT_NEAR(P->Location.Z, -256.f + 44.f, 6.f);
	EXPECT_TRUE(P->bIsIdle);
	EXPECT_EQ(Played.back(), "Idle");
	EXPECT_TRUE(I->IsAnimLooping(0));
	Played.assign(1, "Idle");

	// Running west: Walk, looping.
	Tick(8, true, FVector(-2048.f, 0, 0));
	EXPECT_EQ(P->Physics, PHYS_Walking);
	EXPECT_GT(P->Velocity.Size(), 50.f);
	EXPECT_FALSE(P->bIsIdle);
	EXPECT_EQ(P->LastRunDirection, P->Get4WayDirection());
	EXPECT_EQ(Played.back(), "Walk");
	EXPECT_TRUE(I->IsAnimLooping(0));
	EXPECT_GT(I->GetAnimRateOnChannel(0), 0.f);

	// Lifted off the floor at rest: it falls, then lands and waits for the
	// landing before it idles again.
	P->Velocity = FVector(0, 0, -10.f);
	ASSERT_TRUE(Level->FarMoveActor(P, P->Location + FVector(0, 0, 150.f)));
	P->setPhysics(PHYS_Falling);
	Tick(1, true, FVector(0, 0, 0));
	EXPECT_EQ(P->Physics, PHYS_Falling);
	EXPECT_EQ(Played.back(), "Reach");
	bool bLanded = false;
	for (INT i = 0; i < 60 && !bLanded; i++)
	{
		Tick(1, true, FVector(0, 0, 0));
		bLanded = P->Physics == PHYS_Walking;
	}
	ASSERT_TRUE(bLanded);
	EXPECT_EQ(Played.back(), "Land");
	EXPECT_TRUE(P->bWaitForAnim);
	EXPECT_FALSE(I->IsAnimLooping(0));
	Tick(20, true, FVector(0, 0, 0));
	EXPECT_FALSE(P->bWaitForAnim);
	const std::vector<std::string> Order = {"Idle", "Walk", "Reach", "Land", "Idle"};
	EXPECT_EQ(Played, Order);

	// Not drawn for over a second: moving (east, away from the wall it
	// came near) changes nothing, the legs face the pawn's way.
	Tick(25, false, FVector(0, 0, 0));
	Tick(8, false, FVector(2048.f, 0, 0));
	EXPECT_GT(P->Velocity.Size(), 50.f);
	EXPECT_EQ(Played.back(), "Idle");
	EXPECT_EQ(P->LegYaw, P->Rotation.Yaw);
	ZrEndChild();
}
