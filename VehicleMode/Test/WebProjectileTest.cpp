// The web projectile on a real level: balls placed in the kit's room, the
// suction vehicles filed in its collision octree, the beams on real beam
// emitters. A script subclass of the leader (made with ScriptKit) records
// "DetonateWeb" and, in a second class, ends the web from it.
#include "CraftTestSupport.h"

#include "ZrActorEvents.h"
#include "ZrBeamEmitter.h"
#include "ZrParticleSystem.h"
#include "ZrVehicleMode.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace ZrRigidTest;
using namespace ZrCraftTest;

namespace
{
INT GWebDetonations = 0;

void execWebRecord(UObject*, FFrame& Stack, void*)
{
	P_FINISH;
	GWebDetonations++;
}
// Ends the leader and every ball of its list.
void execWebEnd(UObject* Self, FFrame& Stack, void*)
{
	P_FINISH;
	GWebDetonations++;
	ASKVRVWebProjectileLeader* L = static_cast<ASKVRVWebProjectileLeader*>(Self);
	for (INT i = 0; i < L->Projectiles.Num(); i++)
		if (L->Projectiles(i) && L->Projectiles(i) != L && !L->Projectiles(i)->bDeleteMe)
			L->XLevel->DestroyActor(L->Projectiles(i));
	L->XLevel->DestroyActor(L);
}

// SKVRVWebProjectileLeader as the tests' script has it: DetonateWeb
// counts, and in the ending class also destroys the web.
UClass* WebLeaderClass(UBOOL bEnding = 0)
{
	static UClass* Classes[2] = {nullptr, nullptr};
	UClass*& C = Classes[bEnding ? 1 : 0];
	if (C)
		return C;
	static const INT RecordSlot = CraftFreeNativeSlot(&execWebRecord);
	static const INT EndSlot = CraftFreeNativeSlot(&execWebEnd);
	FScriptClassBuilder B(TEXT("WebProjectileTestScripts"),
	                      bEnding ? TEXT("TestWebLeaderEnding") : TEXT("TestWebLeader"),
	                      ASKVRVWebProjectileLeader::StaticClass());
	UFunction* F = B.AddFunction(TEXT("DetonateWeb"));
	FScriptAssembler A;
	A.Native(bEnding ? EndSlot : RecordSlot).EndParms();
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	EXPECT_TRUE(B.Finish()) << ZrTest::Narrow(*B.GetError());
	C = B.GetClass();
	C->AddToRoot();
	return C;
}

void WebExpectNear(const FVector& A, const FVector& B, const char* What, FLOAT Tol = 1e-3f)
{
	EXPECT_NEAR(A.X, B.X, Tol) << What;
	EXPECT_NEAR(A.Y, B.Y, Tol) << What;
	EXPECT_NEAR(A.Z, B.Z, Tol) << What;
}

class WebProjectile : public FRigidTest
{
protected:
	ASKVRVWebProjectileLeader* Leader = nullptr;
	std::vector<ASKVRVWebProjectile*> Balls;

	void SetUp() override
	{
		FRigidTest::SetUp();
		if (!GMem.GetDefaultChunkSize())
			GMem.Init(65536);
		RegisterVehicleModeClasses();
		if (SKIRVANE_DetonateWeb == NAME_None)
			RegisterNamesSkirvane();
		GWebDetonations = 0;
		Info->TimeSeconds = 10.f;
	}
	void TearDown() override
	{
		if (Leader)
		{
			Leader->GravityScaleCurve.Reset();
			Leader->SuckableClasses.Empty();
			Leader->Projectiles.Empty();
		}
		FRigidTest::TearDown();
	}

	// A web of the leader and one ball at each of Where (the leader at the
	// first), at rest and without physics of their own, with springs of
	// length 100 and stiffness 2 and no gravity, drag or suction.
	void Web(std::initializer_list<FVector> Where, UBOOL bEnding = 0)
	{
		Balls.clear();
		for (const FVector& W : Where)
		{
			ASKVRVWebProjectile* B =
			    Balls.empty() ? Place<ASKVRVWebProjectile>(WebLeaderClass(bEnding), W, 0, 4.f, 4.f)
			                  : Place<ASKVRVWebProjectile>(ASKVRVWebProjectile::StaticClass(), W, 0, 4.f, 4.f);
			ASSERT_NE(B, nullptr);
			B->Physics = PHYS_None;
			B->Role = ROLE_Authority;
			B->Velocity = FVector(0, 0, 0);
			B->Acceleration = FVector(0, 0, 0);
			B->LastTickTime = 0.f;
			if (!B->PhysicsVolume)
				B->PhysicsVolume = Info->GetDefaultPhysicsVolume();
			Balls.push_back(B);
		}
		Leader = static_cast<ASKVRVWebProjectileLeader*>(Balls[0]);
		for (ASKVRVWebProjectile* B : Balls)
		{
			B->Leader = Leader;
			Leader->Projectiles.AddItem(B);
		}
		Leader->SpringLength = 100.f;
		Leader->SpringStiffness = 2.f;
		Leader->SpringDamping = 0.f;
		Leader->SpringMaxForce = 1000.f;
		Leader->SpringExplodeLength = 1000.f;
		Leader->FlightDrag = 0.f;
		Leader->AttachedNeighbourDrag = 0.f;
		Leader->GravityScaleCurve.Reset();
		Leader->bEnableSuck = 0;
		Leader->bSuckMirroredPoint = 0;
		Leader->bSuckAnyTeam = 1;
		Leader->bSuckFromAboveOnly = 0;
		Leader->bSuckDrivenOnly = 0;
		Leader->SuckableClasses.Empty();
		Leader->SuckReach = 200.f;
		Leader->SuckForce = 500.f;
		Leader->SuckOffset = FVector(0, 0, 0);
		Leader->SuckVelocityInherit = 0.f;
		Leader->ProjTeam = 1;
		Leader->LaunchTime = Info->TimeSeconds;
		Leader->BeamEmitterIndex = 0;
	}
	// A parked tread craft (team 0) filed in the octree, suckable.
	ASKVTreadCraft* Vehicle(const FVector& Where, FRotator Rotation = FRotator(0, 0, 0))
	{
		ASKVTreadCraft* V = Place<ASKVTreadCraft>(ASKVTreadCraft::StaticClass(), Where, WF_CollideActors, 20.f, 10.f);
		EXPECT_NE(V, nullptr);
		if (!V)
			return nullptr;
		V->Rotation = Rotation;
		V->Team = 0;
		V->bDriving = 0;
		V->Velocity = FVector(0, 0, 0);
		return V;
	}
	void Suck(std::initializer_list<UClass*> Classes)
	{
		Leader->bEnableSuck = 1;
		for (UClass* C : Classes)
			Leader->SuckableClasses.AddItem(C);
	}
	// One frame: the level's clock on by Delta, the first ball ticks.
	void Frame(FLOAT Delta = 0.02f, INT Ball = 0)
	{
		Info->TimeSeconds += Delta;
		Balls[Ball]->TickAuthoritative(Delta);
	}
};
} // namespace

TEST_F(WebProjectile, OneUpdateAFrameAndNoneWhileTheClockStands)
{
	Web({FVector(0, 0, 0), FVector(150, 0, 0), FVector(300, 0, 0)});
	Leader->SpringStiffness = 1.f;
	// The middle ball ticks first: the whole web is updated (each spring
	// 50 stretched) and every ball stamps the time as it ticks.
	Frame(0.02f, 1);
	WebExpectNear(Balls[0]->Acceleration, FVector(50, 0, 0), "the leader");
	WebExpectNear(Balls[1]->Acceleration, FVector(0, 0, 0), "the middle ball");
	WebExpectNear(Balls[2]->Acceleration, FVector(-50, 0, 0), "the last ball");
	EXPECT_EQ(Balls[1]->LastTickTime, Info->TimeSeconds);
	for (ASKVRVWebProjectile* B : Balls)
		B->Acceleration = FVector(7, 7, 7);
	// The same frame's other balls skip, and so does a paused level's next
	// frame.
	Balls[0]->TickAuthoritative(0.02f);
	Balls[2]->TickAuthoritative(0.02f);
	Frame(0.f, 0);
	Frame(0.f, 2);
	for (ASKVRVWebProjectile* B : Balls)
		WebExpectNear(B->Acceleration, FVector(7, 7, 7), "paused");
	// The clock moves on: updated again. A missing ball is passed over.
	Leader->Projectiles(1) = nullptr;
	Frame();
	WebExpectNear(Balls[0]->Acceleration, FVector(0, 0, 0), "no neighbour");
	// A leader being destroyed updates nothing.
	Leader->Projectiles(1) = Balls[1];
	Leader->bDeleteMe = 1;
	Balls[1]->Acceleration = FVector(7, 7, 7);
	Info->TimeSeconds += 0.02f;
	Leader->TryPreAllProjectileTick(0.02f);
	Leader->bDeleteMe = 0;
	WebExpectNear(Balls[1]->Acceleration, FVector(7, 7, 7), "the leader goes");
}

TEST_F(WebProjectile, GravityFollowsTheCurveOverTheWebsAgeAndDragOpposesTheVelocity)
{
	Web({FVector(0, 0, 0)});
	Leader->GravityScaleCurve.AddPoint(0.f, 1.f);
	Leader->GravityScaleCurve.AddPoint(2.f, 0.5f);
	Leader->FlightDrag = 0.5f;
	const struct
	{
		FLOAT Age, Scale;
	} Cases[] = {{0.5f, 0.875f}, {1.f, 0.75f}, {2.f, 0.5f}, {2.5f, 0.f}, {30.f, 0.f}, {-1.f, 0.f}};
	const FLOAT G = Info->GetDefaultPhysicsVolume()->Gravity.Z;
	ASSERT_EQ(G, -950.f);
	for (const auto& C : Cases)
	{
		Leader->Velocity = FVector(100, -40, 0);
		Leader->LaunchTime = Info->TimeSeconds + 0.02f - C.Age;
		Frame();
		WebExpectNear(Leader->Acceleration, FVector(-50, 20, G * C.Scale), "age");
	}
}

TEST_F(WebProjectile, SpringsPushTogetherPullApartAndAreCapped)
{
	// Pairs of balls: the force along the spring, capped by the size of
	// SpringMaxForce; A's acceleration is minus B's.
	const struct
	{
		const char* What;
		FVector B, VelB;
		FLOAT Damping, MaxForce;
		FVector AccelB;
	} Cases[] = {
	    {"in one place: pushed apart along X by stiffness times length", FVector(0, 0, 0), FVector(0, 0, 0), 0.f,
	     1000.f, FVector(200, 0, 0)},
	    {"in one place, capped", FVector(0, 0, 0), FVector(0, 0, 0), 0.f, 50.f, FVector(50, 0, 0)},
	    {"a negative cap counts as its size", FVector(0, 0, 0), FVector(0, 0, 0), 0.f, -50.f, FVector(50, 0, 0)},
	    {"stretched along Y: pulled together", FVector(0, 160, 0), FVector(0, 0, 0), 0.f, 1000.f, FVector(0, -120, 0)},
	    {"at rest length, closing: damped apart", FVector(0, 0, 100), FVector(0, 0, -10), 3.f, 1000.f,
	     FVector(0, 0, 30)},
	};
	for (const auto& C : Cases)
	{
		Web({FVector(0, 0, 0), C.B});
		Leader->SpringDamping = C.Damping;
		Leader->SpringMaxForce = C.MaxForce;
		Balls[1]->Velocity = C.VelB;
		Frame();
		WebExpectNear(Balls[1]->Acceleration, C.AccelB, C.What);
		WebExpectNear(Balls[0]->Acceleration, -C.AccelB, C.What);
		EXPECT_EQ(GWebDetonations, 0) << C.What;
	}
}

TEST_F(WebProjectile, AnOverstretchedSpringDetonatesOnlyWithAuthority)
{
	Web({FVector(0, 0, 0), FVector(50, 0, 0), FVector(1150, 0, 0), FVector(1200, 0, 0)});
	Leader->SpringMaxForce = 100.f;
	// Below authority: no detonation, every spring's force applied.
	Leader->Role = ROLE_SimulatedProxy;
	Frame(0.02f, 1);
	EXPECT_EQ(GWebDetonations, 0);
	WebExpectNear(Balls[1]->Acceleration, FVector(200, 0, 0), "pushed from the first, pulled to the third");
	WebExpectNear(Balls[3]->Acceleration, FVector(100, 0, 0), "past the long spring");
	// With authority: detonated at the long spring, and the springs after
	// it get nothing this frame.
	Leader->Role = ROLE_Authority;
	Frame(0.02f, 1);
	EXPECT_EQ(GWebDetonations, 1);
	WebExpectNear(Balls[1]->Acceleration, FVector(100, 0, 0), "before the long spring");
	WebExpectNear(Balls[3]->Acceleration, FVector(0, 0, 0), "after it");
}

TEST_F(WebProjectile, ADetonationThatEndsTheWebEndsTheUpdate)
{
	Web({FVector(0, 0, 0), FVector(2000, 0, 0), FVector(2100, 0, 0)}, 1);
	AEmitter* Effect = Place<AEmitter>(AEmitter::StaticClass(), FVector(0, 0, 0), 0);
	ASSERT_NE(Effect, nullptr);
	UBeamEmitter* Beam = ConstructObject<UBeamEmitter>(UBeamEmitter::StaticClass(), Pkg);
	Beam->EndPoints.AddZeroed(1);
	Beam->bDisabled = 1;
	Effect->Emitters.AddItem(Beam);
	Balls[1]->WebEffect = Effect;
	Frame(0.02f, 2);
	EXPECT_EQ(GWebDetonations, 1);
	for (ASKVRVWebProjectile* B : Balls)
		EXPECT_TRUE(B->bDeleteMe);
	EXPECT_TRUE(Beam->bDisabled) << "no beam after the web is gone";
}

TEST_F(WebProjectile, ABallNextToAnAttachedOneHasTheHigherDrag)
{
	// Five balls at rest length, all moving alike: only drag acts. Ball 1
	// is stuck; its neighbours 0 and 2 drag more, the ends have one
	// neighbour only.
	Web({FVector(0, 0, 0), FVector(100, 0, 0), FVector(200, 0, 0), FVector(300, 0, 0), FVector(400, 0, 0)});
	Leader->FlightDrag = 0.5f;
	Leader->AttachedNeighbourDrag = 2.f;
	AActor* Wall = PlaceActor(FVector(100, 0, -100), 0);
	Balls[1]->AttachedTo = Wall;
	for (ASKVRVWebProjectile* B : Balls)
		B->Velocity = FVector(10, 0, 0);
	Frame();
	const FLOAT Want[] = {-25.f, -5.f, -25.f, -5.f, -5.f};
	for (size_t i = 0; i < Balls.size(); i++)
		EXPECT_NEAR(Balls[i]->Acceleration.X, Want[i], 1e-4f) << i;
	EXPECT_TRUE(NeighbourIsAttached(Leader, 0));
	EXPECT_FALSE(NeighbourIsAttached(Leader, 1));
	EXPECT_FALSE(NeighbourIsAttached(Leader, 5)) << "past the list";
	EXPECT_FALSE(NeighbourIsAttached(Leader, -1));
	// The stuck ball at the list's end: one neighbour only.
	Balls[1]->AttachedTo = nullptr;
	Balls[4]->AttachedTo = Wall;
	EXPECT_TRUE(NeighbourIsAttached(Leader, 3));
	EXPECT_FALSE(NeighbourIsAttached(Leader, 4));
}

TEST_F(WebProjectile, TheNearestQualifyingPointPulls)
{
	// One ball at the origin; the point it is pulled toward, by its unit
	// direction times SuckForce (500). Vehicles are team 0, the web team 1.
	struct FCase
	{
		const char* What;
		std::vector<FVector> Vehicles;
		FVector Offset;
		UBOOL bMirrored, bFromAbove, bAnyTeam, bDrivenOnly;
		BYTE Team;
		FVector Pull; // zero: not pulled
	};
	const std::vector<FCase> Cases = {
	    {"the strictly nearer of two",
	     {FVector(100, 0, 0), FVector(-60, 0, 0)},
	     FVector(0, 0, 0),
	     0,
	     0,
	     1,
	     0,
	     1,
	     FVector(-500, 0, 0)},
	    {"out of reach", {FVector(250, 0, 0)}, FVector(0, 0, 0), 0, 0, 1, 0, 1, FVector(0, 0, 0)},
	    {"the offset in the vehicle's frame",
	     {FVector(0, 0, -150)},
	     FVector(0, 0, 100),
	     0,
	     0,
	     1,
	     0,
	     1,
	     FVector(0, 0, -500)},
	    {"the mirrored point nearer", {FVector(0, 0, 0)}, FVector(0, 50, 20), 1, 0, 1, 0, 1, FVector(0, 0, 0)},
	    {"from above only: the ball below", {FVector(0, 0, 50)}, FVector(0, 0, 0), 0, 1, 1, 0, 1, FVector(0, 0, 0)},
	    {"from above only: the ball above", {FVector(0, 0, -50)}, FVector(0, 0, 0), 0, 1, 1, 0, 1, FVector(0, 0, -500)},
	    {"a vehicle of another team", {FVector(60, 0, 0)}, FVector(0, 0, 0), 0, 0, 0, 0, 1, FVector(500, 0, 0)},
	    {"one of the web's team", {FVector(60, 0, 0)}, FVector(0, 0, 0), 0, 0, 0, 0, 0, FVector(0, 0, 0)},
	    {"one of the web's team, any team", {FVector(60, 0, 0)}, FVector(0, 0, 0), 0, 0, 1, 0, 0, FVector(500, 0, 0)},
	    {"undriven, driven only", {FVector(60, 0, 0)}, FVector(0, 0, 0), 0, 0, 1, 1, 1, FVector(0, 0, 0)},
	};
	for (const FCase& C : Cases)
	{
		Web({FVector(0, 0, 0)});
		Suck({ASKVVehicle::StaticClass()});
		Leader->SuckOffset = C.Offset;
		Leader->bSuckMirroredPoint = C.bMirrored;
		Leader->bSuckFromAboveOnly = C.bFromAbove;
		Leader->bSuckAnyTeam = C.bAnyTeam;
		Leader->bSuckDrivenOnly = C.bDrivenOnly;
		Leader->ProjTeam = C.Team;
		Leader->SuckReach = 200.f;
		std::vector<AActor*> Made;
		for (const FVector& W : C.Vehicles)
			Made.push_back(Vehicle(W));
		// The main point lies 50 along +Y, the mirrored one on -Y: the ball
		// beside the mirrored one.
		if (C.bMirrored)
			Leader->Location = FVector(0, -40, 20);
		Frame();
		const FLOAT Size = C.Pull.Size();
		if (C.bMirrored)
			WebExpectNear(Leader->Acceleration, FVector(0, -500, 0), C.What);
		else
			WebExpectNear(Leader->Acceleration, C.Pull, C.What);
		EXPECT_EQ(Leader->bSucked != 0, C.bMirrored || Size > 0.f) << C.What;
		// Without the mirrored point, the main one pulls.
		if (C.bMirrored)
		{
			Leader->bSuckMirroredPoint = 0;
			Frame();
			WebExpectNear(Leader->Acceleration, FVector(0, 500, 0), "the main point");
		}
		for (AActor* A : Made)
			Level->DestroyActor(A);
		Level->DestroyActor(Leader);
		Leader->GravityScaleCurve.Reset();
		Leader->SuckableClasses.Empty();
		Leader->Projectiles.Empty();
		Leader = nullptr;
	}
}

TEST_F(WebProjectile, OnATieTheFirstVehicleFoundPulls)
{
	Web({FVector(0, 0, 0)});
	Suck({ASKVTreadCraft::StaticClass()});
	AActor* East = Vehicle(FVector(80, 0, 0));
	AActor* West = Vehicle(FVector(-80, 0, 0));
	// The octree's own order decides which one is first.
	AActor* First = nullptr;
	{
		FMemStackMark Mark(GMem);
		for (FCheckResult* H = Level->CollisionHash->ActorRadiusCheck(GMem, FVector(0, 0, 0), 200.f, 0); H; H = H->Next)
			if ((H->Actor == East || H->Actor == West) && !First)
				First = H->Actor;
	}
	ASSERT_NE(First, nullptr);
	Frame();
	EXPECT_TRUE(Leader->bSucked);
	WebExpectNear(Leader->Acceleration, FVector(First == East ? 500.f : -500.f, 0, 0), "the first found");
}

TEST_F(WebProjectile, APullBlendsTheVehiclesVelocityOnceAndPulledPairsHaveNoSpring)
{
	// Two balls 300 apart, each beside a vehicle of its own: both pulled,
	// no spring between them (no pull force either: SuckForce 0).
	Web({FVector(0, 0, 0), FVector(300, 0, 0)});
	Suck({ASKVTreadCraft::StaticClass()});
	Leader->SuckForce = 0.f;
	Leader->SuckReach = 50.f;
	Leader->SuckVelocityInherit = 0.5f;
	ASKVTreadCraft* A = Vehicle(FVector(0, 20, 0));
	ASKVTreadCraft* B = Vehicle(FVector(300, 20, 0));
	A->Velocity = FVector(100, 0, 0);
	B->Velocity = FVector(0, 0, 40);
	Balls[1]->Velocity = FVector(0, 0, 10);
	Frame();
	EXPECT_TRUE(Balls[0]->bSucked && Balls[1]->bSucked);
	WebExpectNear(Balls[0]->Acceleration, FVector(0, 0, 0), "both pulled: no spring");
	WebExpectNear(Balls[1]->Acceleration, FVector(0, 0, 0), "both pulled: no spring");
	WebExpectNear(Balls[0]->Velocity, FVector(50, 0, 0), "the pull starts: half the vehicle's velocity");
	WebExpectNear(Balls[1]->Velocity, FVector(0, 0, 25), "the pull starts");
	// Still pulled next frame: no second blend.
	A->Velocity = FVector(300, 0, 0);
	Frame();
	WebExpectNear(Balls[0]->Velocity, FVector(50, 0, 0), "no second blend");
	// One vehicle gone: the spring is back (200 stretched, times 2).
	Level->DestroyActor(B);
	Frame();
	EXPECT_TRUE(Balls[0]->bSucked);
	EXPECT_FALSE(Balls[1]->bSucked);
	EXPECT_NEAR(Balls[1]->Acceleration.X, -400.f, 1e-3f);
	EXPECT_NEAR(Balls[0]->Acceleration.X, 400.f, 1e-3f);
}

TEST_F(WebProjectile, ContentThatCannotPullPullsNothing)
{
	// Reaches that are not finite positive distances, a huge one (capped),
	// a ball whose location is not finite, and a match that is no vehicle
	// (an empty entry matches every actor: one warning per class).
	const FLOAT Inf = std::numeric_limits<FLOAT>::infinity(), NaN = std::numeric_limits<FLOAT>::quiet_NaN();
	const struct
	{
		const char* What;
		FLOAT Reach;
		UBOOL bPulled;
	} Cases[] = {{"NaN", NaN, 0}, {"infinite", Inf, 0}, {"zero", 0.f, 0}, {"negative", -10.f, 0}, {"huge", 1e30f, 1}};
	for (const auto& C : Cases)
	{
		Web({FVector(0, 0, 0)});
		Suck({ASKVTreadCraft::StaticClass()});
		Leader->SuckReach = C.Reach;
		AActor* V = Vehicle(FVector(60, 0, 0));
		Frame();
		EXPECT_EQ(Leader->bSucked != 0, C.bPulled != 0) << C.What;
		Leader->Location = FVector(NaN, 0, 0);
		Frame();
		EXPECT_FALSE(Leader->bSucked) << C.What << ": a ball nowhere";
		Level->DestroyActor(V);
		Level->DestroyActor(Leader);
		Leader->SuckableClasses.Empty();
		Leader->Projectiles.Empty();
		Leader = nullptr;
	}
	Web({FVector(0, 0, 0)});
	Suck({nullptr});
	PlaceActor(FVector(30, 0, 0), WF_CollideActors);
	PlaceActor(FVector(-30, 0, 0), WF_CollideActors);
	Frame();
	Frame();
	EXPECT_FALSE(Leader->bSucked);
	EXPECT_EQ(CountWarned("is no vehicle"), 1) << "one warning for the class";
}

TEST_F(WebProjectile, EachBeamEndsWhereTheNextBallWillBe)
{
	Web({FVector(0, 0, 0), FVector(100, 0, 0), FVector(200, 0, 0)});
	Leader->GravityScaleCurve.AddPoint(0.f, 1.f);
	Leader->GravityScaleCurve.AddPoint(100.f, 1.f);
	Balls[1]->Velocity = FVector(10, 0, 0);
	Balls[2]->Velocity = FVector(10, 0, 0);
	// Each ball's effect: a sprite emitter, then the beam (index 1).
	std::vector<UBeamEmitter*> Beams;
	for (ASKVRVWebProjectile* B : Balls)
	{
		AEmitter* E = Place<AEmitter>(AEmitter::StaticClass(), B->Location, 0);
		ASSERT_NE(E, nullptr);
		E->Emitters.AddItem(ConstructObject<USpriteEmitter>(USpriteEmitter::StaticClass(), Pkg));
		UBeamEmitter* Beam = ConstructObject<UBeamEmitter>(UBeamEmitter::StaticClass(), Pkg);
		Beam->EndPoints.AddZeroed(2);
		Beam->EndPoints(1).Offset = FRangeVector(FRange(1, 2), FRange(3, 4), FRange(5, 6));
		Beam->bDisabled = 1;
		Beam->TextureUScale = 7.f;
		E->Emitters.AddItem(Beam);
		B->WebEffect = E;
		Beams.push_back(Beam);
	}
	Leader->BeamEmitterIndex = 1;
	// Balls 1 and 2 fall at 950 and move 10 a second along X: the end one
	// step ahead, (Location + (Velocity + Acceleration dt) dt).
	const FLOAT Dt = 0.1f;
	INT Negative = 0;
	for (INT Round = 0; Round < 200; Round++)
	{
		Frame(Dt);
		for (INT i = 0; i < 2; i++)
		{
			const FVector Q = Balls[i + 1]->Location + (Balls[i + 1]->Velocity + Balls[i + 1]->Acceleration * Dt) * Dt;
			const FRangeVector& R = Beams[i]->EndPoints(0).Offset;
			ASSERT_EQ(R.X.Min, Q.X);
			ASSERT_EQ(R.X.Max, Q.X);
			ASSERT_EQ(R.Y.Min, Q.Y);
			ASSERT_EQ(R.Y.Max, Q.Y);
			ASSERT_EQ(R.Z.Min, Q.Z);
			ASSERT_EQ(R.Z.Max, Q.Z);
			EXPECT_FALSE(Beams[i]->bDisabled);
			const FLOAT U = Beams[i]->TextureUScale;
			EXPECT_GT(std::fabs(U), 0.5f) << U;
			EXPECT_LE(std::fabs(U), 2.5f) << U;
			Negative += U < 0.f;
			// Only the first end point moves.
			EXPECT_EQ(Beams[i]->EndPoints(1).Offset.Y.Max, 4.f);
		}
	}
	// The balls have no physics of their own: the ends stay one step ahead
	// of where they stand.
	const FRangeVector& First = Beams[0]->EndPoints(0).Offset;
	WebExpectNear(FVector(First.X.Min, First.Y.Min, First.Z.Min), FVector(101, 0, -9.5f), "the first beam's end");
	const FRangeVector& Second = Beams[1]->EndPoints(0).Offset;
	WebExpectNear(FVector(Second.X.Max, Second.Y.Max, Second.Z.Max), FVector(201, 0, -9.5f), "the second's");
	EXPECT_GT(Negative, 100) << "either way round";
	EXPECT_LT(Negative, 300);
	// The last ball has no next: its beam is left alone.
	EXPECT_TRUE(Beams[2]->bDisabled);
	EXPECT_EQ(Beams[2]->TextureUScale, 7.f);

	// An index past the list, an emitter that is no beam, a beam without
	// end points: left alone.
	const struct
	{
		const char* What;
		INT Index;
		UBOOL bEmptyEnds;
	} Cases[] = {{"past the list", 2, 0}, {"negative", -1, 0}, {"a sprite emitter", 0, 0}, {"no end points", 1, 1}};
	for (const auto& C : Cases)
	{
		Leader->BeamEmitterIndex = C.Index;
		Beams[0]->bDisabled = 1;
		Beams[0]->TextureUScale = 7.f;
		if (C.bEmptyEnds)
			Beams[0]->EndPoints.Empty();
		Frame(Dt);
		EXPECT_TRUE(Beams[0]->bDisabled) << C.What;
		EXPECT_EQ(Beams[0]->TextureUScale, 7.f) << C.What;
	}
}
