// Moving actors in the box room: swept moves, carrying attached actors,
// teleports, encroachment with pushes, fitting boxes and dropping to the
// floor; and the actor collision rules they rest on.
#include "WorldTestSupport.h"

using namespace ZrWorldTest;

namespace
{
// Script classes that write their events to the test log. The label given to MakeLoggingClass
// begins the log entry, which is why the tests look for texts such as "Pawn Bump" or "Actor
// Touch".
struct FMoveClasses
{
	UClass* Actor = nullptr;
	UClass* Pawn = nullptr;
	UClass* Controller = nullptr;

	static FMoveClasses& Get()
	{
		// Made on first use and never deleted, so the tests share one set of classes for the whole
		// run instead of registering the same names again.
		static FMoveClasses* C = nullptr;
		if (!C)
		{
			C = new FMoveClasses();
			UClass* A = AActor::StaticClass();
			// The last field is 1 for an event that returns an answer. A test chooses that answer
			// per actor with SetAnswer.
			const std::initializer_list<FLoggedEvent> Events = {
			    {TEXT("Bump"), A, 0},    {TEXT("Touch"), A, 0},        {TEXT("UnTouch"), A, 0},
			    {TEXT("RanInto"), A, 0}, {TEXT("EncroachedBy"), A, 0}, {TEXT("EncroachingOn"), A, 1},
			};
			C->Actor = MakeLoggingClass(TEXT("WmActor"), A, TEXT("Actor"), Events);
			C->Pawn = MakeLoggingClass(TEXT("WmPawn"), APawn::StaticClass(), TEXT("Pawn"), Events);
			C->Controller = MakeLoggingClass(TEXT("WmController"), AController::StaticClass(), TEXT("Controller"),
			                                 {{TEXT("NotifyBump"), A, 1}});
		}
		return *C;
	}
};

class FLevelMoveTest : public FWorldTest
{
protected:
	// R is the radius and H half the height of the collision cylinder, so the default thing is 40
	// wide and 80 high around Where.
	AActor* Thing(const FVector& Where, DWORD Flags, FLOAT R = 20.f, FLOAT H = 40.f)
	{
		return Place(FMoveClasses::Get().Actor, Where, Flags, R, H);
	}
	APawn* Pawn(const FVector& Where, DWORD Flags = WF_Solid, FLOAT R = 20.f, FLOAT H = 40.f)
	{
		return Place<APawn>(FMoveClasses::Get().Pawn, Where, Flags, R, H);
	}
};
} // namespace

TEST_F(FLevelMoveTest, SweptMovesAgainstTheWall)
{
	// The wall is at X 512 and the pawn's radius is 20, so they meet with the pawn at 492. A
	// blocked move keeps 2 more units, which gives 490. From 490.5 just 1.5 units are left, less
	// than that margin, so the pawn stays put and the move reports failure.
	struct FCase
	{
		const char* Name;
		FLOAT StartX, DeltaX;
		UBOOL bNoFail;
		UBOOL bResult;
		FLOAT EndX;
		bool bNamesWall;
	} Cases[] = {
	    {"free", 0.f, 100.f, 0, 1, 100.f, false},
	    {"1.5 units from the wall does not move", 490.5f, 10.f, 0, 0, 490.5f, true},
	    {"blocked stops 2 units short", 300.f, 300.f, 0, 1, 490.f, true},
	    {"no-fail moves the whole delta", 300.f, 300.f, 1, 1, 600.f, true},
	};
	for (const FCase& C : Cases)
	{
		APawn* P = Pawn(FVector(C.StartX, 0, 0));
		// Where the level's own sweep (with the 2-unit skin) stops: a
		// blocked move ends 2 units in front of it.
		FCheckResult Wall(1.f);
		FLOAT EndX = C.EndX;
		// SingleLineCheck takes the end before the start and returns 0 on a hit. Time times the
		// sweep length is the distance to the hit. From 300 the sweep is 302 long and hits after
		// about 192, so the pawn stops 2 short, near 490. From 490.5 it hits after at most 1.5,
		// not above 2, so the start is expected.
		if (!C.bNoFail && !Level->SingleLineCheck(Wall, P, FVector(C.StartX + C.DeltaX + 2.f, 0, 0),
		                                          FVector(C.StartX, 0, 0), TRACE_World, FVector(20, 20, 40)))
			EndX = Wall.Time * (C.DeltaX + 2.f) > 2.f ? Wall.Location.X - 2.f : C.StartX;
		// Holds the computed end close to the table's value, so a sweep that goes wrong cannot
		// quietly move the expectation along with it.
		EXPECT_NEAR(EndX, C.EndX, 4.5f) << C.Name << ": the BSP's box checks stop up to 4 units short";
		FCheckResult Hit(1.f);
		EXPECT_EQ(Level->MoveActor(P, FVector(C.DeltaX, 0, 0), P->Rotation, Hit, 0, 0, 0, C.bNoFail), C.bResult)
		    << C.Name;
		EXPECT_NEAR(P->Location.X, EndX, 0.01f) << C.Name;
		// A hit on the level's own geometry is reported with the level info as its actor. The
		// no-fail move goes through the wall and still reports it.
		EXPECT_EQ(Hit.Actor == Info, C.bNamesWall) << C.Name;
		EXPECT_EQ(P->OctreeNodeIds.Num(), 1) << C.Name << ": filed again";
		// Removed so that the next case does not run into this pawn.
		Level->DestroyActor(P);
	}
}

TEST_F(FLevelMoveTest, StaticOrImmovableActorsAreNotMoved)
{
	APawn* P = Pawn(FVector(0, 0, 0));
	FCheckResult Hit(1.f);
	P->bCanMove = 0;
	EXPECT_FALSE(Level->MoveActor(P, FVector(10, 0, 0), P->Rotation, Hit));
	EXPECT_FALSE(Level->FarMoveActor(P, FVector(10, 0, 0)));
	// Allowed to move again, so that bStatic is the one reason left for the next refusal.
	P->bCanMove = 1;
	P->bStatic = 1;
	EXPECT_FALSE(Level->MoveActor(P, FVector(10, 0, 0), P->Rotation, Hit));
	EXPECT_EQ(P->Location, FVector(0, 0, 0));
}

TEST_F(FLevelMoveTest, BumpsAndTouches)
{
	FMoveClasses::Get();
	struct FCase
	{
		const char* Name;
		DWORD OtherFlags;
		bool bBump;
		bool bTouch;
	} Cases[] = {
	    {"a blocking actor is bumped", WF_Solid, true, false},
	    {"world geometry gets no bump", WF_Solid | WF_WorldGeometry, false, false},
	    {"a non-blocking actor is touched", WF_CollideActors | WF_LineTraces | WF_ExtentChecks, false, true},
	};
	for (const FCase& C : Cases)
	{
		Log->Clear();
		APawn* P = Pawn(FVector(-200, 0, 0));
		AActor* Other = Thing(FVector(0, 0, 0), C.OtherFlags);
		FCheckResult Hit(1.f);
		// Heads for the centre of Other. The cylinders meet at X -40, so a blocking actor stops
		// the pawn there, while a touchable one lets it through to end inside, with the touch
		// still active.
		Level->MoveActor(P, FVector(200, 0, 0), P->Rotation, Hit);
		// A bump or a touch is an event for both sides, so the pawn and the other actor each have
		// to log theirs.
		EXPECT_EQ(Logged("Pawn Bump") != 0, C.bBump) << C.Name;
		EXPECT_EQ(Logged("Actor Bump") != 0, C.bBump) << C.Name;
		EXPECT_EQ(Logged("Pawn Touch") != 0, C.bTouch) << C.Name;
		EXPECT_EQ(P->TouchingActors.FindItemIndex(Other) != INDEX_NONE, C.bTouch) << C.Name;
		Level->DestroyActor(P);
		Level->DestroyActor(Other);
	}
}

TEST_F(FLevelMoveTest, MovingAwayEndsATouch)
{
	APawn* P = Pawn(FVector(0, 0, 0));
	AActor* Other = Thing(FVector(10, 0, 0), WF_CollideActors | WF_ExtentChecks);
	// The two are placed overlapping and the touch is begun by hand, so the test covers only how
	// it ends. The log is cleared afterwards for the same reason.
	P->BeginTouch(Other);
	Log->Clear();
	FCheckResult Hit(1.f);
	Level->MoveActor(P, FVector(-200, 0, 0), P->Rotation, Hit);
	// A touch is recorded in both actors' lists. Ending it must clear both, or one would keep a
	// pointer to an actor it no longer touches.
	EXPECT_EQ(P->TouchingActors.Num(), 0);
	EXPECT_EQ(Other->TouchingActors.Num(), 0);
	EXPECT_TRUE(Logged("Pawn UnTouch"));
	EXPECT_TRUE(Logged("Actor UnTouch"));
}

// A touch is begun only for what the move reached: the sweep looks 2
// units past the end of the move (and a blocked move stops 2 units short
// of its hit), but the actor never was there. Before, a move ending within
// those 2 units of a touchable actor began a touch, the end of the same
// move ended it, and the next move began it again.
TEST_F(FLevelMoveTest, TouchesOnlyWhatTheMoveReached)
{
	FMoveClasses::Get();
	struct FCase
	{
		const char* Name;
		// Measured from X -200: 159 ends at -41, one unit before contact, and 161 ends at -39, one
		// unit inside. 400 ends at 200, out on the far side, so that move has to begin and end the
		// touch by itself.
		FLOAT DeltaX;
		INT Touches, UnTouches;
		bool bTouchingAfter;
	} Cases[] = {
	    // The cylinders meet when the pawn's centre is at X -40.
	    {"ends 1 unit short, inside the skin", 159.f, 0, 0, false},
	    {"ends half a unit short", 159.5f, 0, 0, false},
	    {"ends 1 unit inside", 161.f, 1, 0, true},
	    {"passes through and out", 400.f, 1, 1, false},
	};
	for (const FCase& C : Cases)
	{
		APawn* P = Pawn(FVector(-200, 0, 0));
		AActor* Other = Thing(FVector(0, 0, 0), WF_CollideActors | WF_LineTraces | WF_ExtentChecks);
		Log->Clear();
		FCheckResult Hit(1.f);
		EXPECT_TRUE(Level->MoveActor(P, FVector(C.DeltaX, 0, 0), P->Rotation, Hit)) << C.Name;
		EXPECT_NEAR(P->Location.X, -200.f + C.DeltaX, 0.001f) << C.Name;
		// Counted and not just looked up, because a touch that is begun twice would otherwise
		// pass.
		EXPECT_EQ(CountLogged("Pawn Touch"), C.Touches) << C.Name;
		EXPECT_EQ(CountLogged("Actor Touch"), C.Touches) << C.Name;
		EXPECT_EQ(CountLogged("Pawn UnTouch"), C.UnTouches) << C.Name;
		EXPECT_EQ(P->TouchingActors.FindItemIndex(Other) != INDEX_NONE, C.bTouchingAfter) << C.Name;
		EXPECT_EQ(Other->TouchingActors.FindItemIndex(P) != INDEX_NONE, C.bTouchingAfter) << C.Name;
		Level->DestroyActor(P);
		Level->DestroyActor(Other);
	}
	// Stepping up to a trigger's edge in moves of one unit: one touch, when
	// the pawn's cylinder first overlaps, and no untouch (the old rule gave
	// two touches with an untouch each before that).
	APawn* P = Pawn(FVector(-60.5f, 0, 0));
	AActor* Other = Thing(FVector(0, 0, 0), WF_CollideActors | WF_LineTraces | WF_ExtentChecks);
	Log->Clear();
	// The half unit in the start keeps the pawn from landing exactly on the contact point. Step 20
	// ends at -40.5 without contact, step 21 at -39.5 with it, and the other nine steps stay
	// inside and must add no event.
	for (INT i = 0; i < 30; i++)
	{
		FCheckResult Hit(1.f);
		Level->MoveActor(P, FVector(1.f, 0, 0), P->Rotation, Hit);
	}
	EXPECT_NEAR(P->Location.X, -30.5f, 0.01f);
	EXPECT_EQ(CountLogged("Pawn Touch"), 1);
	EXPECT_EQ(CountLogged("Pawn UnTouch"), 0);
	EXPECT_NE(P->TouchingActors.FindItemIndex(Other), INDEX_NONE);
}

TEST_F(FLevelMoveTest, ABumpGoesToTheControllerFirst)
{
	struct FCase
	{
		const char* Name;
		UBOOL bControllerTakesIt;
		bool bPawnBump;
	} Cases[] = {{"controller declines", 0, true}, {"controller takes it", 1, false}};
	for (const FCase& C : Cases)
	{
		Log->Clear();
		APawn* P = Pawn(FVector(0, 0, 0));
		AController* Ctl = static_cast<AController*>(Level->SpawnActor(FMoveClasses::Get().Controller));
		P->Controller = Ctl;
		// A nonzero answer means that the controller has dealt with the bump, and the pawn's own
		// Bump event is then left out.
		SetAnswer(Ctl, C.bControllerTakesIt);
		P->NotifyBump(Info);
		EXPECT_TRUE(Logged("Controller NotifyBump")) << C.Name;
		EXPECT_EQ(Logged("Pawn Bump") != 0, C.bPawnBump) << C.Name;
		// Without a controller there is nobody to ask, so the bump goes straight to the pawn. It
		// also unlinks the two before they are destroyed.
		P->Controller = nullptr;
		P->NotifyBump(Info);
		EXPECT_TRUE(Logged("Pawn Bump")) << C.Name << ": without a controller";
		Level->DestroyActor(P);
		Level->DestroyActor(Ctl);
	}
}

TEST_F(FLevelMoveTest, ARotatingBaseCarriesAPawnAndItsControllerWithoutRoll)
{
	// Neither the base nor the pawn has any collision flags, so nothing can block the turn and
	// only the carrying is tested.
	AActor* Base = Thing(FVector(0, 0, 0), 0, 10.f, 10.f);
	APawn* P = Pawn(FVector(100, 0, 0), 0);
	AController* Ctl = static_cast<AController*>(Level->SpawnActor(FMoveClasses::Get().Controller));
	P->Controller = Ctl;
	// The two rolls differ from each other and from the base's, so a roll copied from the wrong
	// actor shows up.
	Ctl->Rotation = FRotator(0, 0, 300);
	P->Rotation = FRotator(0, 0, 200);
	P->SetBase(Base);
	ASSERT_EQ(Base->AttachedActors.FindItemIndex(P), 0);
	P->RelativeLocation = P->Location - Base->Location;

	FCheckResult Hit(1.f);
	// A full turn is 65536 units, so a yaw of 16384 is a quarter turn and takes the pawn from
	// (100, 0) to (0, 100). The base's roll of 1000 must not reach the pawn or the controller.
	EXPECT_TRUE(Level->MoveActor(Base, FVector(0, 0, 0), FRotator(0, 16384, 1000), Hit));
	EXPECT_NEAR(P->Location.X, 0.f, 0.5f);
	EXPECT_NEAR(P->Location.Y, 100.f, 0.5f);
	EXPECT_EQ(P->Rotation.Yaw, 16384);
	EXPECT_EQ(P->Rotation.Roll, 200) << "the pawn keeps its roll";
	EXPECT_EQ(Ctl->Rotation.Yaw, 16384);
	EXPECT_EQ(Ctl->Rotation.Roll, 300) << "the controller keeps its roll";

	// A pawn that steers its roll takes the roll change too.
	P->bSteersRoll = 1;
	// The yaw stays the same and the base's roll goes from 1000 to 2000. The pawn adds the change
	// and does not copy the value: 200 + 1000 = 1200.
	EXPECT_TRUE(Level->MoveActor(Base, FVector(0, 0, 0), FRotator(0, 16384, 2000), Hit));
	EXPECT_EQ(P->Rotation.Roll, 1200);
}

TEST_F(FLevelMoveTest, EncroachingOnUndoesTheCarriersAndCarriedMoves)
{
	struct FCase
	{
		const char* Name;
		UBOOL bAnswer;
		bool bMoved;
	} Cases[] = {{"the handler refuses", 1, false}, {"the handler allows", 0, true}};
	for (const FCase& C : Cases)
	{
		Log->Clear();
		AActor* Base = Thing(FVector(0, 0, 0), WF_Solid, 50.f, 50.f);
		AActor* Rider = Thing(FVector(10, 0, 0), WF_Solid, 20.f, 20.f);
		Rider->SetBase(Base);
		// For EncroachingOn a nonzero answer refuses the move.
		SetAnswer(Base, C.bAnswer);
		FCheckResult Hit(1.f);
		const UBOOL bResult = Level->MoveActor(Base, FVector(0, 0, 30), Base->Rotation, Hit);
		EXPECT_EQ(bResult != 0, C.bMoved) << C.Name;
		EXPECT_TRUE(Logged("Actor EncroachingOn")) << C.Name;
		// A refused move has to put back the base and its rider. If the base alone went back, the
		// rider would be left hanging 30 units higher.
		EXPECT_NEAR(Base->Location.Z, C.bMoved ? 30.f : 0.f, 0.01f) << C.Name;
		EXPECT_NEAR(Rider->Location.Z, C.bMoved ? 30.f : 0.f, 0.01f) << C.Name;
		Level->DestroyActor(Rider);
		Level->DestroyActor(Base);
	}
}

TEST_F(FLevelMoveTest, OverlapRules)
{
	struct FCase
	{
		// The cylinders have radius 20 and half height 40, so they meet at 40 units sideways or 80
		// in height. Merely meeting is no overlap: 80 gives false and 79.9 true. The last pair
		// sits in the same spot and still does not overlap, as neither has the extent flag.
		const char* Name;
		FVector Other;
		FLOAT OtherHeight;
		DWORD Flags;
		bool bOverlap;
	} Cases[] = {
	    {"cylinders that meet in height", FVector(0, 0, 80), 40.f, WF_Solid, false},
	    {"just inside in height", FVector(0, 0, 79.9f), 40.f, WF_Solid, true},
	    {"radii that meet", FVector(40, 0, 0), 40.f, WF_Solid, false},
	    {"radii overlapping", FVector(39.9f, 0, 0), 40.f, WF_Solid, true},
	    {"neither checks extents", FVector(0, 0, 0), 40.f, WF_CollideActors | WF_BlockActors, false},
	};
	for (const FCase& C : Cases)
	{
		AActor* A = Thing(FVector(0, 0, 0), C.Flags, 20.f, 40.f);
		AActor* B = Thing(C.Other, C.Flags, 20.f, C.OtherHeight);
		EXPECT_EQ(A->IsOverlapping(B) != 0, C.bOverlap) << C.Name;
		// Asked both ways round, as the answer must not depend on which actor does the asking.
		EXPECT_EQ(B->IsOverlapping(A) != 0, C.bOverlap) << C.Name;
		EXPECT_FALSE(A->IsOverlapping(A)) << C.Name;
		EXPECT_FALSE(A->IsOverlapping(Info)) << C.Name;
		Level->DestroyActor(A);
		Level->DestroyActor(B);
	}
}

TEST_F(FLevelMoveTest, BlockingAndTraceRules)
{
	AActor* A = Thing(FVector(0, 0, 0), WF_Solid);
	AActor* B = Thing(FVector(500, 0, 0), WF_Solid);
	AActor* World = Thing(FVector(-300, 0, 0), WF_Solid | WF_WorldGeometry);
	APawn* P = Pawn(FVector(300, 0, 0));
	struct FCase
	{
		// Source is the actor on whose behalf the trace runs. TRACE_OnlyBlocking compares it with
		// the actor that is hit, so without a source nothing counts as blocking, even a solid
		// actor.
		const char* Name;
		AActor* Actor;
		AActor* Source;
		DWORD Flags;
		bool bTrace;
	} Cases[] = {
	    {"others bit", A, nullptr, TRACE_HitOthers, true},
	    {"pawn bit misses others", A, nullptr, TRACE_HitPawns, false},
	    {"pawn bit hits pawns", P, nullptr, TRACE_HitPawns, true},
	    {"others bit misses pawns", P, nullptr, TRACE_HitOthers, false},
	    {"world geometry needs its bit", World, nullptr, TRACE_HitOthers, false},
	    {"world geometry bit", World, nullptr, TRACE_HitWorldGeometry, true},
	    {"only blocking, no source", A, nullptr, TRACE_HitOthers | TRACE_OnlyBlocking, false},
	    {"only blocking, blocked source", A, B, TRACE_HitOthers | TRACE_OnlyBlocking, true},
	    {"projectile targets", A, nullptr, TRACE_HitOthers | TRACE_OnlyProjTargets, true},
	    {"shadow trace without the flag", A, nullptr, TRACE_ShadowCasters | TRACE_HitOthers, false},
	};
	for (const FCase& C : Cases)
		EXPECT_EQ(C.Actor->ShouldTrace(C.Source, C.Flags) != 0, C.bTrace) << C.Name;

	EXPECT_TRUE(A->IsBlockedBy(B));
	EXPECT_TRUE(A->IsBlockedBy(World)) << "world geometry blocks what collides with the world";
	// World geometry blocks by the mover's bCollideWorld, not by bBlockActors, so clearing this
	// one flag lets A through.
	A->bCollideWorld = 0;
	EXPECT_FALSE(A->IsBlockedBy(World));
	// A keeps its own blocking flag. It is enough that one of the two lacks it for neither to be
	// blocked.
	B->bBlockActors = 0;
	EXPECT_FALSE(A->IsBlockedBy(B));
}

TEST_F(FLevelMoveTest, SwitchingCollisionFilesAndTouches)
{
	AActor* A = Thing(FVector(0, 0, 0), WF_CollideActors | WF_ExtentChecks);
	// Lacks WF_CollideActors and so is not filed in the octree, though it already overlaps A.
	AActor* B = Thing(FVector(10, 0, 0), WF_ExtentChecks);
	EXPECT_EQ(B->OctreeNodeIds.Num(), 0);
	Log->Clear();
	// Collides but does not block, so the overlap with A becomes a touch.
	B->SetCollision(1, 0);
	EXPECT_EQ(B->OctreeNodeIds.Num(), 1);
	EXPECT_EQ(B->TouchingActors.FindItemIndex(A), 0) << "switching on touches what overlaps";
	EXPECT_EQ(A->TouchingActors.FindItemIndex(B), 0);
	B->SetCollision(0, 0);
	EXPECT_EQ(B->OctreeNodeIds.Num(), 0);
	EXPECT_EQ(B->TouchingActors.Num(), 0) << "switching off ends every touch";
	EXPECT_EQ(A->TouchingActors.Num(), 0);
	// One event for each of the two actors.
	EXPECT_EQ(CountLogged("Actor UnTouch"), 2);

	// Resizing re-files the actor by its new box.
	A->SetCollisionSize(300.f, 50.f);
	// The filed box reaches 4.2 units past the new radius of 300, so it is a little larger than
	// the cylinder.
	EXPECT_NEAR(A->OctreeBox.Max.X, 304.2f, 0.01f);
	EXPECT_TRUE(A->bRepDirty);
}

TEST_F(FLevelMoveTest, TeleportsFitAndRefuse)
{
	APawn* P = Pawn(FVector(0, 0, 0));
	EXPECT_TRUE(Level->FarMoveActor(P, FVector(-200, 100, 0)));
	EXPECT_EQ(P->Location, FVector(-200, 100, 0));
	EXPECT_TRUE(P->bTeleportMoved);
	// The octree keeps its own record of where the actor was filed. It has to follow the teleport,
	// or the actor would still be filed at its old place.
	EXPECT_EQ(P->OctreeLocation, P->Location);

	// Into the wall: fitted out of it.
	EXPECT_TRUE(Level->FarMoveActor(P, FVector(500, 0, 0)));
	// At X 500 the pawn would reach 520, some 8 units into the wall at 512. The teleport succeeds
	// but ends at a corrected spot, not the one asked for.
	EXPECT_LE(P->Location.X + P->CollisionRadius, 512.5f);
	// Deep in solid space: refused and left where it was.
	const FVector Before = P->Location;
	EXPECT_FALSE(Level->FarMoveActor(P, FVector(2000, 0, 0)));
	EXPECT_EQ(P->Location, Before);
	// Without checks it goes anywhere.
	EXPECT_TRUE(Level->FarMoveActor(P, FVector(2000, 0, 0), 0, 1));
	EXPECT_EQ(P->Location, FVector(2000, 0, 0));
}

TEST_F(FLevelMoveTest, FindSpotAndCheckSlice)
{
	// The floor is at Z -256. In the last case the box reaches down to -280, so FindSpot has to
	// lift it by at least 24 units. A zero extent cannot be moved out like that; the point is
	// either free or refused.
	struct FCase
	{
		const char* Name;
		FVector Extent, Where;
		UBOOL bFound;
	} Cases[] = {
	    {"zero extent, free", FVector(0, 0, 0), FVector(0, 0, 0), 1},
	    {"zero extent inside geometry", FVector(0, 0, 0), FVector(700, 0, 0), 0},
	    {"box already fits", FVector(20, 20, 40), FVector(0, 0, 0), 1},
	    {"box through the floor", FVector(20, 20, 40), FVector(0, 0, -240), 1},
	};
	for (const FCase& C : Cases)
	{
		// A copy, because FindSpot writes the spot it found back into its argument.
		FVector Where = C.Where;
		EXPECT_EQ(Level->FindSpot(C.Extent, Where), C.bFound) << C.Name;
		if (C.bFound)
		{
			FCheckResult Hit(1.f);
			EXPECT_FALSE(Level->EncroachingWorldGeometry(Hit, Where, C.Extent, 0, Info)) << C.Name;
		}
	}

	// A floor 0.3 of the way down the slice trace lifts the box by
	// 0.4 x extent Z + 1.
	const FVector Extent(20, 20, 50);
	// Puts the slice, 1 unit in half height, 30 units above the floor: -256 + 1 + 30 = -225. The
	// trace goes 100 units down and so hits at 0.3.
	FVector Where(0, 0, -256.f + 1.f + 0.3f * 100.f);
	const FLOAT StartZ = Where.Z;
	FCheckResult Floor(1.f);
	ASSERT_EQ(
	    Level->SingleLineCheck(Floor, nullptr, Where - FVector(0, 0, 100), Where, TRACE_World, FVector(20, 20, 1)), 0);
	// The BSP's box check stops up to 4 units short of the floor.
	EXPECT_NEAR(Floor.Time, 0.3f, 0.045f);
	// Set beforehand, so the check below proves that a successful slice clears it.
	INT bKeepTrying = 1;
	EXPECT_TRUE(Level->CheckSlice(Where, Extent, bKeepTrying));
	EXPECT_FALSE(bKeepTrying);
	// At a Time of 0.3 the lift is 0.4 x 50 + 1 = 21, which takes the centre to -204 and the box's
	// bottom to -254, just clear of the floor. The measured Time is used because the box check may
	// stop early.
	EXPECT_NEAR(Where.Z - StartZ, (1.f - 2.f * Floor.Time) * 50.f + 1.f, 0.01f);

	// A slice already in the wall asks for more tries.
	Where = FVector(505, 0, 0);
	// With its 20-unit extent the slice reaches X 525, past the wall at 512. The flag is 0 from
	// the call before, so this call must set it.
	EXPECT_FALSE(Level->CheckSlice(Where, Extent, bKeepTrying));
	EXPECT_TRUE(bKeepTrying);
}

TEST_F(FLevelMoveTest, ARotatingEncroacherPushesAndPullsBack)
{
	AActor* Mover = Thing(FVector(0, 0, 0), WF_Solid, 50.f, 50.f);
	// Physics is what makes the mover an encroacher that pushes; with the default it would shove
	// nothing aside.
	Mover->Physics = PHYS_Karma;
	ASSERT_TRUE(Mover->IsEncroacher());
	APawn* P = Pawn(FVector(90, 0, 0), WF_Solid, 20.f, 40.f);
	Log->Clear();

	const FRotator Turn(0, 4096, 0);
	// At X 30 the mover reaches 80 and the pawn at 90 begins at 70, so they overlap by 10. False
	// means that the encroacher may go there, because the pawn could be pushed away.
	EXPECT_FALSE(Level->CheckEncroachment(Mover, FVector(30, 0, 0), Turn, 1));
	// Where the pawn's spot goes when carried with the encroacher.
	const FLOAT Angle = 4096.f * 2.f * 3.14159265f / 65536.f;
	// 4096 units are 22.5 degrees, so the pawn's spot is carried to about (113.1, 34.4). The push
	// is the move of 30 plus 1.5 times that shift, about (64.7, 51.7). The pawn ends half of it
	// away from its start, near (122.4, 25.8).
	const FVector Carried(30.f + 90.f * cosf(Angle), 90.f * sinf(Angle), 0.f);
	const FVector Push = FVector(30, 0, 0) + (Carried - FVector(90, 0, 0)) * 1.5f;
	const FVector Expected = FVector(90, 0, 0) + Push * 0.5f;
	EXPECT_NEAR(P->Location.X, Expected.X, 1.f);
	EXPECT_NEAR(P->Location.Y, Expected.Y, 1.f);
	EXPECT_TRUE(Logged("Actor RanInto"));
	EXPECT_FALSE(Logged("Actor EncroachingOn")) << "a successful push asks no handler";
	EXPECT_EQ(Mover->Location, FVector(0, 0, 0)) << "the caller moves the encroacher";
}

// An encroacher pushes a pawn the way the pawn walks: the push steps up a
// 20-unit ledge in its way instead of stopping at it.
TEST_F(FLevelMoveTest, APushedPawnStepsUpALedge)
{
	const FLOAT Floor = -256.f, LedgeTop = Floor + 20.f;
	TArray<FPlane> Ledge;
	// The planes face outwards and enclose a block from X 130 to 400, 20 units high on the floor.
	// The pawn at X 100 has its front at 120, so the ledge is 10 units ahead of it.
	Ledge.AddItem(FPlane(-1, 0, 0, -130));
	Ledge.AddItem(FPlane(1, 0, 0, 400));
	Ledge.AddItem(FPlane(0, 1, 0, 500));
	Ledge.AddItem(FPlane(0, -1, 0, 500));
	Ledge.AddItem(FPlane(0, 0, 1, LedgeTop));
	Ledge.AddItem(FPlane(0, 0, -1, -Floor));
	Block(Ledge);
	APawn* P = Pawn(FVector(100, 0, Floor + 41.f), WF_Solid, 20.f, 40.f);
	// Lets the pawn settle first, so StartZ already holds the clearance that the box checks keep
	// above a floor and the difference below is the ledge alone.
	ASSERT_TRUE(Level->ToFloor(P, 0, nullptr));
	const FLOAT StartZ = P->Location.Z;
	AActor* Mover = Thing(FVector(0, 0, Floor + 60.f), WF_Solid, 50.f, 60.f);
	Mover->Physics = PHYS_Karma;
	ASSERT_TRUE(Mover->IsEncroacher());
	Log->Clear();

	// Moved to X 60 the mover reaches 110, well into the pawn, which begins at 80.
	EXPECT_FALSE(Level->CheckEncroachment(Mover, Mover->Location + FVector(60, 0, 0), Mover->Rotation, 1));
	// Up by the ledge's height (the BSP's box checks keep up to 4 units
	// more clearance on top), and on over its edge.
	EXPECT_GE(P->Location.Z - StartZ, 19.f);
	EXPECT_LE(P->Location.Z - StartZ, 26.f);
	// Stopped by the ledge, the pawn could get no further than X 110, its radius of 20 against the
	// edge at 130. More than 120 means that it went over.
	EXPECT_GT(P->Location.X, 120.f);
	EXPECT_TRUE(Logged("Actor RanInto"));
	EXPECT_FALSE(Logged("Actor EncroachingOn"));
}

TEST_F(FLevelMoveTest, EncroachingOnStopsTheCheck)
{
	AActor* Mover = Thing(FVector(0, 0, 0), WF_Solid, 50.f, 50.f);
	AActor* Other = Thing(FVector(60, 0, 0), WF_Solid, 20.f, 40.f);
	Log->Clear();
	// The mover is asked first. A nonzero answer makes CheckEncroachment return true, which tells
	// the caller not to move, and the others hear nothing of it.
	SetAnswer(Mover, 1);
	EXPECT_TRUE(Level->CheckEncroachment(Mover, FVector(20, 0, 0), Mover->Rotation, 1));
	EXPECT_TRUE(Logged("Actor EncroachingOn"));
	EXPECT_FALSE(Logged("Actor EncroachedBy")) << "later events are not sent";
	// Now the handler agrees, so the check runs on to the later events and returns false.
	SetAnswer(Mover, 0);
	Log->Clear();
	EXPECT_FALSE(Level->CheckEncroachment(Mover, FVector(20, 0, 0), Mover->Rotation, 0));
	EXPECT_TRUE(Logged("Actor RanInto"));
	EXPECT_TRUE(Logged("Actor EncroachedBy"));
	EXPECT_EQ(Other->Location, FVector(60, 0, 0)) << "a plain actor pushes nothing";
}

TEST_F(FLevelMoveTest, ToFloor)
{
	APawn* P = Pawn(FVector(0, 0, 100), WF_Solid, 20.f, 40.f);
	EXPECT_TRUE(Level->ToFloor(P, 0, nullptr));
	// On the floor, less the BSP box check's pull-back of up to 4 units.
	EXPECT_NEAR(P->Location.Z, -256.f + 40.f + 4.f, 0.5f);
	P->Location = FVector(0, 0, 100);
	EXPECT_TRUE(Level->ToFloor(P, 1, nullptr));
	// With the second argument set the actor is also aligned to the floor. The normal of a flat
	// floor points straight up, a pitch of 16384, so the difference is 0 and the pawn stands
	// upright.
	EXPECT_EQ(P->Rotation.Pitch, (FVector(0, 0, 1).Rotation().Pitch) - 16384);

	// Over nothing: false, and the actor stays.
	Level->Model = nullptr;
	// Without a Model the level has no geometry for the trace to hit.
	P->Location = FVector(0, 0, 100);
	EXPECT_FALSE(Level->ToFloor(P, 0, nullptr));
	EXPECT_EQ(P->Location, FVector(0, 0, 100));
	// Put back because the fixture's own clean-up still follows.
	Level->Model = Room;
}

TEST_F(FLevelMoveTest, HostileMovesAreRefused)
{
	const FLOAT NaN = std::numeric_limits<FLOAT>::quiet_NaN();
	const FLOAT Inf = std::numeric_limits<FLOAT>::infinity();
	APawn* P = Pawn(FVector(0, 0, 0));
	const FVector Bad[] = {FVector(NaN, 0, 0), FVector(0, Inf, 0), FVector(0, 0, -Inf)};
	for (const FVector& V : Bad)
	{
		FCheckResult Hit(1.f);
		EXPECT_FALSE(Level->MoveActor(P, V, P->Rotation, Hit));
		EXPECT_FALSE(Level->FarMoveActor(P, V));
		EXPECT_FALSE(Level->CheckEncroachment(P, V, P->Rotation, 1));
		// A copy, since FindSpot takes the spot by reference and may change it.
		FVector Spot = V;
		EXPECT_FALSE(Level->FindSpot(FVector(10, 10, 10), Spot));
		EXPECT_EQ(P->Location, FVector(0, 0, 0));
	}
	// One warning per actor.
	INT Warnings = 0;
	// P was named in nine refused calls, three for each bad vector, yet the warning may appear
	// once. Otherwise a bad value sent each tick would flood the log.
	for (const std::string& L : Log->Lines)
		Warnings += L.find("refused a location or delta") != std::string::npos;
	EXPECT_EQ(Warnings, 1);
	// A non-finite size files nothing.
	P->SetCollisionSize(Inf, 40.f);
	// An infinite radius gives a box that fits nowhere, so the actor is taken out of the octree
	// until it has a finite size again.
	EXPECT_EQ(P->OctreeNodeIds.Num(), 0);
	EXPECT_TRUE(Log->Has(std::string("Log: Octree Warning (AddActor): ") + Narrow(P->GetName()) + " Outside World."));
	// A huge one is filed at the root.
	P->SetCollisionSize(1e6f, 40.f);
	EXPECT_EQ(P->OctreeNodeIds.Num(), 1);
	// A size of zero is still finite, so the actor stays filed, as a point.
	P->SetCollisionSize(0.f, 0.f);
	EXPECT_EQ(P->OctreeNodeIds.Num(), 1);
}
