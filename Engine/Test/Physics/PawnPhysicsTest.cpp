// Pawn physics in the box room (floor at Z -256): mode changes and bases,
// rotation, crouching, walking up steps and on slopes, ledges, falling and
// landing, water; and hostile values that must leave the state finite.
#include "WorldTestSupport.h"

#include <cmath>
#include <sys/resource.h>

using namespace ZrWorldTest;

namespace
{
FLOAT PhysMaxF(FLOAT A, FLOAT B)
{
	return A < B ? B : A;
}
bool FiniteState(APawn* P)
{
	return FiniteVector(P->Location) && FiniteVector(P->Velocity) && FiniteVector(P->Acceleration);
}

// Script classes whose physics events log "<Tag> <Event>"; the controller's
// NotifyLanded and NotifyHitWall answer bAnswer.
struct FPhysClasses
{
	UClass* Pawn = nullptr;
	UClass* Controller = nullptr;
	UClass* Actor = nullptr;
	UClass* AutoActor = nullptr;

	static FPhysClasses& Get()
	{
		static FPhysClasses* C = nullptr;
		if (!C)
		{
			C = new FPhysClasses();
			C->Build();
		}
		return *C;
	}

private:
	struct FEv
	{
		const TCHAR* Name;
		INT Parms; // 0 none, 1 vector, 2 vector+actor, 3 float, 4 float+vector
		UBOOL bReturns;
	};
	static UClass* Make(const TCHAR* Name, UClass* Super, const TCHAR* Tag, std::initializer_list<FEv> Events,
	                    void (*Extra)(FScriptClassBuilder&) = nullptr)
	{
		FScriptClassBuilder B(TEXT("PawnPhysicsScripts"), Name, Super);
		// A struct laid out as FVector for the vector parameters.
		UStruct* VecS = B.AddStruct(TEXT("PpVector"));
		for (const TCHAR* Member : {TEXT("X"), TEXT("Y"), TEXT("Z")})
			B.AddProperty(VecS, Member, FSkType::Float());
		UProperty* Answer = B.AddProperty(TEXT("bAnswer"), FSkType::Bool());
		for (const FEv& E : Events)
		{
			UFunction* F = B.AddFunction(E.Name);
			UProperty* FloatParm = nullptr;
			if (E.Parms == 3 || E.Parms == 4)
				FloatParm = B.AddParm(F, TEXT("F"), FSkType::Float());
			if (E.Parms == 1 || E.Parms == 2 || E.Parms == 4)
			{
				B.AddParm(F, TEXT("V"), FSkType::StructOf(VecS));
			}
			if (E.Parms == 2)
				B.AddParm(F, TEXT("A"), FSkType::Object(AActor::StaticClass()));
			if (E.bReturns)
				B.AddReturn(F, FSkType::Bool());
			FScriptAssembler A;
			const FString Text = FString::Printf(TEXT("%s %s"), Tag, E.Name);
			// A lone float parameter is logged after the name ("%.2f").
			if (E.Parms == 3)
				A.Native(231)
				    .Native(112)
				    .StringConst(*(Text + TEXT(" ")))
				    .Token(EX_PrimitiveCast)
				    .Byte(CST_FloatToString)
				    .LocalVar(FloatParm)
				    .EndParms()
				    .NameConst(FName(TEXT("ScriptLog")))
				    .EndParms();
			else
				A.Native(231).StringConst(*Text).NameConst(FName(TEXT("ScriptLog"))).EndParms();
			if (E.bReturns)
				A.Token(EX_Return).BoolVar(EX_InstanceVariable, Answer);
			else
				A.Token(EX_Return).Nothing();
			A.Token(EX_EndOfScript);
			B.SetCode(F, A);
		}
		if (Extra)
			Extra(B);
		EXPECT_TRUE(B.Finish()) << ZrActorTest::Narrow(*B.GetError());
		B.GetClass()->AddToRoot();
		return B.GetClass();
	}
	void Build()
	{
		Pawn = Make(TEXT("PpPawn"), APawn::StaticClass(), TEXT("Pawn"),
		            {{TEXT("HitWall"), 2, 0},
		             {TEXT("Landed"), 1, 0},
		             {TEXT("Falling"), 0, 0},
		             {TEXT("StartCrouch"), 3, 0},
		             {TEXT("EndCrouch"), 3, 0},
		             {TEXT("FellOutOfWorld"), 0, 0}});
		Controller = Make(TEXT("PpController"), AController::StaticClass(), TEXT("Controller"),
		                  {{TEXT("NotifyLanded"), 1, 1},
		                   {TEXT("NotifyHitWall"), 2, 1},
		                   {TEXT("NotifyJumpApex"), 0, 0},
		                   {TEXT("MayFall"), 0, 0}});
		Actor = Make(TEXT("PpActor"), AActor::StaticClass(), TEXT("Actor"), {{TEXT("EndedRotation"), 0, 0}});
		// AutoActor.Run(): AutonomousPhysics(0) by its native number.
		AutoActor = Make(TEXT("PpAutoActor"), AActor::StaticClass(), TEXT("Auto"), {},
		                 [](FScriptClassBuilder& B)
		                 {
			                 UFunction* F = B.AddFunction(TEXT("Run"));
			                 FScriptAssembler A;
			                 A.Native(3971).FloatConst(0.f).EndParms();
			                 A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
			                 B.SetCode(F, A);
		                 });
	}
};

class FPawnPhysicsTest : public FWorldTest
{
protected:
	APhysicsVolume* Volume = nullptr;

	void SetUp() override
	{
		FWorldTest::SetUp();
		Volume = Info->GetDefaultPhysicsVolume();
		Volume->Gravity = FVector(0, 0, -1000);
		Volume->GroundFriction = 8.f;
		Volume->FluidFriction = 0.f;
		Volume->TerminalVelocity = 4000.f;
	}

	// A pawn of the room with a controller, movement defaults that are not
	// zero, standing height 44 (crouched 34).
	APawn* MakePawn(const FVector& Where, UBOOL bController = 1)
	{
		FPhysClasses& C = FPhysClasses::Get();
		APawn* D = DefaultsOf<APawn>(C.Pawn);
		D->CollisionRadius = 22.f;
		D->CollisionHeight = 44.f;
		APawn* P = Place<APawn>(C.Pawn, Where, WF_Solid, 22.f, 44.f);
		P->PhysicsVolume = Volume;
		P->Mass = 100.f;
		P->AccelRate = 2048.f;
		P->GroundSpeed = 440.f;
		P->WaterSpeed = 300.f;
		P->AirSpeed = 440.f;
		P->JumpZ = 420.f;
		P->AirControl = 0.05f;
		P->WalkingSpeedFraction = 0.5f;
		P->DesiredSpeedFraction = 1.f;
		P->CrouchHeight = 34.f;
		P->CrouchRadius = 22.f;
		P->Health = 100;
		P->bCanJump = 1;
		P->bCanCrouch = 1;
		P->bCanWalk = 1;
		// The room has no zones: the pawn may be outside them.
		P->bIgnoreOutOfWorld = 1;
		if (bController)
		{
			AController* Ctl = static_cast<AController*>(Level->SpawnActor(C.Controller, NAME_None, Where));
			EXPECT_NE(Ctl, nullptr);
			Ctl->Pawn = P;
			Ctl->MinHitWall = -1.f;
			P->Controller = Ctl;
		}
		return P;
	}
	// A box X0..X1 by Y0..Y1 from the floor up to Top.
	AActor* Step(FLOAT X0, FLOAT X1, FLOAT Y0, FLOAT Y1, FLOAT Top)
	{
		TArray<FPlane> P;
		P.AddItem(FPlane(1, 0, 0, X1));
		P.AddItem(FPlane(-1, 0, 0, -X0));
		P.AddItem(FPlane(0, 1, 0, Y1));
		P.AddItem(FPlane(0, -1, 0, -Y0));
		P.AddItem(FPlane(0, 0, 1, Top));
		P.AddItem(FPlane(0, 0, -1, -FloorZ));
		return Block(P);
	}
	void Run(APawn* P, FLOAT Step, INT Ticks)
	{
		for (INT i = 0; i < Ticks && !P->bDeleteMe; i++)
			P->performPhysics(Step);
	}
	// A child's run of one hostile case: exit 0 when the state stays finite.
	void RunHostile(void (*Apply)(APawn*), FLOAT Step, BYTE Mode)
	{
		rlimit Limit;
		Limit.rlim_cur = Limit.rlim_max = 20;
		setrlimit(RLIMIT_CPU, &Limit);
		APawn* P = MakePawn(FVector(0, 0, Standing(FloorZ)));
		P->Physics = Mode;
		P->Acceleration = FVector(1000, 500, 0);
		Apply(P);
		for (INT i = 0; i < 20; i++)
			P->performPhysics(Step);
		exit(FiniteState(P) ? 0 : 3);
	}
	// Standing height of a pawn of height H on the floor at Z.
	static FLOAT Standing(FLOAT Z, FLOAT H = 44.f) { return Z + H + 2.f; }
};
} // namespace

TEST_F(FPawnPhysicsTest, FindBaseReachesEightUnitsDown)
{
	struct
	{
		FLOAT Above;
		bool bFinds;
	} Cases[] = {{5.f, true}, {10.f, false}};
	for (const auto& C : Cases)
	{
		AActor* A = PlaceActor(FVector(0, 0, FloorZ + 40.f + C.Above), WF_Solid);
		A->Physics = PHYS_Falling;
		A->setPhysics(PHYS_Walking, nullptr, FVector(0, 0, 1));
		EXPECT_EQ(A->Base != nullptr, C.bFinds) << C.Above;
		A->setPhysics(PHYS_Falling, nullptr, FVector(0, 0, 1));
		EXPECT_EQ(A->Base, nullptr);
		A->Velocity = FVector(1, 2, 3);
		A->setPhysics(PHYS_Rotating, nullptr, FVector(0, 0, 1));
		EXPECT_TRUE(A->Velocity.IsZero());
		Level->DestroyActor(A);
	}
}

TEST_F(FPawnPhysicsTest, FixedTurnTable)
{
	AActor* A = PlaceActor(FVector(0, 0, 0), 0);
	struct
	{
		UBOOL bFixed, bDesired;
		INT Current, Desired, Rate, Result;
	} Cases[] = {
	    {0, 1, 65000, 100, 1000, 100}, {1, 1, 100, 200, -50, 50}, {1, 1, 100, 200, 1000, 200},
	    {0, 0, 5, 100, 10, 5},         {1, 0, 65530, 0, 10, 4},   {0, 1, 100, 90000, 0, 100},
	};
	for (const auto& C : Cases)
	{
		A->bFixedRotationDir = C.bFixed;
		A->bRotateToDesired = C.bDesired;
		EXPECT_EQ(A->fixedTurn(C.Current, C.Desired, C.Rate), C.Result) << C.Current << " " << C.Rate;
	}
}

TEST_F(FPawnPhysicsTest, RotationRatesAndEndedRotation)
{
	AActor* A = Place(FPhysClasses::Get().Actor, FVector(0, 0, 0), 0);
	A->Physics = PHYS_Rotating;
	A->bFixedRotationDir = 1;
	A->RotationRate = FRotator(0, 65536, 0);
	A->LastDrawnTime = Info->TimeSeconds;
	A->performPhysics(0.1f);
	EXPECT_EQ(A->Rotation.Yaw, 0) << "a whole turn per second does not turn";
	A->RotationRate = FRotator(0, 1000, 0);
	A->performPhysics(0.1f);
	EXPECT_EQ(A->Rotation.Yaw, 100);
	A->bFixedRotationDir = 0;
	A->bRotateToDesired = 1;
	A->DesiredRotation = FRotator(0, 150, 0);
	A->performPhysics(0.1f);
	A->performPhysics(0.1f);
	EXPECT_EQ(A->Rotation.Yaw, 150);
	EXPECT_EQ(CountLogged("Actor EndedRotation"), 1);
}

TEST_F(FPawnPhysicsTest, AutonomousPhysicsQuantisesAcceleration)
{
	AActor* A = Place(FPhysClasses::Get().AutoActor, FVector(0, 0, 0), 0);
	A->Physics = PHYS_Rotating;
	A->Acceleration = FVector(12.37f, -0.05f, 3.99f);
	A->ProcessEvent(A->FindFunctionChecked(FName(TEXT("Run"))), nullptr);
	EXPECT_FLOAT_EQ(A->Acceleration.X, 12.3f);
	EXPECT_FLOAT_EQ(A->Acceleration.Y, 0.f);
	EXPECT_FLOAT_EQ(A->Acceleration.Z, 3.9f);
}

TEST_F(FPawnPhysicsTest, CrouchAndBlockedUncrouch)
{
	APawn* P = MakePawn(FVector(0, 0, Standing(FloorZ)));
	P->Physics = PHYS_Walking;
	const FLOAT Z = P->Location.Z;
	P->Crouch(0);
	EXPECT_TRUE(P->bIsCrouched);
	EXPECT_FLOAT_EQ(P->CollisionHeight, 34.f);
	EXPECT_NEAR(P->Location.Z, Z - 10.f, 0.01f);
	EXPECT_FLOAT_EQ(P->PrePivot.Z, 10.f);
	P->Crouch(0);
	// Raised once, with the height adjust 44 - 34.
	EXPECT_EQ(CountLogged("Pawn StartCrouch 10.00"), 1);
	// A blocking pawn right above: standing up fails and stays crouched.
	APawn* Above = MakePawn(FVector(0, 0, P->Location.Z + 34.f + 44.f + 1.f), 0);
	P->UnCrouch(0);
	EXPECT_TRUE(P->bIsCrouched);
	EXPECT_FLOAT_EQ(P->CollisionHeight, 34.f);
	EXPECT_EQ(CountLogged("Pawn EndCrouch 10.00"), 0);
	Level->DestroyActor(Above);
	P->UnCrouch(0);
	EXPECT_FALSE(P->bIsCrouched);
	EXPECT_EQ(CountLogged("Pawn EndCrouch 10.00"), 1);
}

// Where a walking pawn comes to rest over its floor. Walking keeps the
// distance its floor probe (a 37-unit sweep of its box) reads between 1.9
// and 2.4, snapping down with a move that stops 2 units short of its hit.
// A BSP model (the level's, a brush's) reports a swept box's hit pulled
// back by a tenth of the sweep, at most 4 units: the probe reads 3.7 short
// of the true gap, so the pawn rests 5.6 to 6.1 above a BSP floor (the
// snap, a 39-unit sweep with the skin, stops 3.9 + 2 short: 5.9). A
// cylinder (a plain actor, a mover) pulls its hit back by a thousandth of
// the sweep: the pawn rests about 2 above it.
TEST_F(FPawnPhysicsTest, RestingHeightOverFloors)
{
	enum EFloor
	{
		FLOOR_Level,
		FLOOR_Brush,
		FLOOR_Mover,
		FLOOR_Cylinder
	};
	struct FCase
	{
		const char* Name;
		EFloor Kind;
		FLOAT Top;
		FLOAT PullBack; // how far short of the floor the probe reads
	} Cases[] = {
	    {"the level's floor", FLOOR_Level, FloorZ, 3.7f},
	    {"a brush block", FLOOR_Brush, FloorZ + 30.f, 3.7f},
	    {"a mover", FLOOR_Mover, FloorZ + 48.f, 0.037f},
	    {"a cylinder", FLOOR_Cylinder, FloorZ + 40.f, 0.037f},
	};
	for (const FCase& C : Cases)
	{
		AActor* Floor = Info;
		if (C.Kind == FLOOR_Brush)
			Floor = Step(-200.f, 200.f, -200.f, 200.f, C.Top);
		else if (C.Kind == FLOOR_Cylinder)
			Floor = PlaceActor(FVector(0, 0, C.Top - 20.f), WF_Solid, 150.f, 20.f);
		else if (C.Kind == FLOOR_Mover)
		{
			// A lift with a brush: the mover's native class is no brush,
			// so it collides by its cylinder (no mesh, no static mesh).
			TArray<FPlane> Planes;
			Planes.AddItem(FPlane(1, 0, 0, 150.f));
			Planes.AddItem(FPlane(-1, 0, 0, 150.f));
			Planes.AddItem(FPlane(0, 1, 0, 150.f));
			Planes.AddItem(FPlane(0, -1, 0, 150.f));
			Planes.AddItem(FPlane(0, 0, 1, 8.f));
			Planes.AddItem(FPlane(0, 0, -1, 8.f));
			FString Error;
			UModel* M = appBspKitBuildConvex(Pkg, TEXT("RestMover"), Planes, 0, 0, Error);
			ASSERT_NE(M, nullptr) << ZrBspTest::N(Error);
			AMover* Lift = Place<AMover>(AMover::StaticClass(), FVector(0, 0, C.Top - 8.f), WF_Solid, 212.f, 8.f);
			Lift->Brush = M;
			Floor = Lift;
		}
		APawn* P = MakePawn(FVector(0, 0, C.Top + 44.f + 30.f));
		P->setPhysics(PHYS_Falling, nullptr, FVector(0, 0, 1));
		Run(P, 0.05f, 40);
		ASSERT_EQ(P->Physics, PHYS_Walking) << C.Name;
		EXPECT_EQ(P->Base, Floor) << C.Name;
		// The gap the probe's band allows, less its pull-back.
		const FLOAT Gap = P->Location.Z - 44.f - C.Top;
		EXPECT_GE(Gap, 1.9f + C.PullBack - 0.01f) << C.Name;
		EXPECT_LE(Gap, 2.4f + C.PullBack + 0.01f) << C.Name;
		// At rest there: the probe's reading lies in the band, and nothing
		// moves.
		const FVector Rest = P->Location;
		Run(P, 0.05f, 40);
		EXPECT_EQ(P->Location, Rest) << C.Name;
		FCheckResult Hit(1.f);
		Level->SingleLineCheck(Hit, P, P->Location - FVector(0, 0, 37.f), P->Location, 0xdf, FVector(22.f, 22.f, 44.f));
		EXPECT_EQ(Hit.Actor, Floor) << C.Name;
		EXPECT_GE(Hit.Time * 37.f, 1.9f) << C.Name;
		EXPECT_LE(Hit.Time * 37.f, 2.4f) << C.Name;
		Level->DestroyActor(P->Controller);
		Level->DestroyActor(P);
		if (Floor != Info)
			Level->DestroyActor(Floor);
	}
}

TEST_F(FPawnPhysicsTest, StepsBelowTheRaisedFeetAreClimbed)
{
	struct
	{
		FLOAT Height;
		bool bClimbs;
	} Cases[] = {{30.f, true}, {40.f, true}, {42.f, true}, {43.f, false}, {45.f, false}};
	// A walker clears a step when its feet, raised by the step height 37,
	// are above the step's top. Over a floor of BSP it stands about 5.85 up,
	// not 2 (see RestingHeightOverFloors: the model pulls a swept box's hit
	// back by a tenth of the 37-unit probe): raised, its feet are at 42.85,
	// so a step of 40 is climbed as well and the first one it cannot climb
	// is 43. Over a floor that collides by its cylinder (0.001 of the
	// sweep) it would stand 2 up and stop at a step of 40.
	for (const auto& C : Cases)
	{
		AActor* S = Step(100.f, 400.f, -200.f, 200.f, FloorZ + C.Height);
		APawn* P = MakePawn(FVector(0, 0, Standing(FloorZ)));
		P->Physics = PHYS_Walking;
		P->Acceleration = FVector(2048, 0, 0);
		FLOAT MaxX = P->Location.X, MaxZ = P->Location.Z;
		for (INT i = 0; i < 12; i++)
		{
			P->Acceleration = FVector(2048, 0, 0);
			P->performPhysics(0.05f);
			MaxX = PhysMaxF(MaxX, P->Location.X);
			MaxZ = PhysMaxF(MaxZ, P->Location.Z);
		}
		EXPECT_EQ(MaxX > 130.f, C.bClimbs) << C.Height << ": " << MaxX;
		EXPECT_EQ(MaxZ > Standing(FloorZ) + 20.f, C.bClimbs) << C.Height << ": " << MaxZ;
		Level->DestroyActor(P->Controller);
		Level->DestroyActor(P);
		Level->DestroyActor(S);
	}
}

// The kit's step room as the level's own geometry, its steps and ramp in
// the one model with the floor: a walker climbs the 30-unit step, the
// 40-unit one as well (over BSP, see above) and walks up the ramp; a pawn
// dropped over the pit lands on its bottom.
TEST_F(FPawnPhysicsTest, StepRoomIsClimbedWalkedUpAndFallenInto)
{
	FString Error;
	UModel* StepRoom = appBspKitBuildStepRoom(Pkg, 0, Error);
	ASSERT_NE(StepRoom, nullptr) << ZrBspTest::N(Error);
	Level->Model = StepRoom;
	const FLOAT Rise = std::sqrt(1.f - 0.72f * 0.72f) / 0.72f;
	struct
	{
		const char* Name;
		FVector Start;
		FLOAT Direction; // along X
		INT Ticks;
		FLOAT PastX; // reached along X
		bool bRamp;
		FLOAT Top; // of the step
	} Cases[] = {
	    {"step 30", FVector(0, -300, Standing(FloorZ)), 1.f, 12, 130.f, false, FloorZ + 30.f},
	    {"step 40", FVector(0, 300, Standing(FloorZ)), 1.f, 12, 130.f, false, FloorZ + 40.f},
	    {"ramp", FVector(0, 275, Standing(FloorZ)), -1.f, 30, 300.f, true, 0.f},
	};
	for (const auto& C : Cases)
	{
		APawn* P = MakePawn(C.Start);
		P->Physics = PHYS_Walking;
		for (INT i = 0; i < C.Ticks && P->Location.X * C.Direction < C.PastX; i++)
		{
			P->Acceleration = FVector(2048.f * C.Direction, 0, 0);
			P->performPhysics(0.05f);
		}
		EXPECT_GE(P->Location.X * C.Direction, C.PastX) << C.Name;
		EXPECT_EQ(P->Physics, PHYS_Walking) << C.Name;
		// Standing on what it climbed at the rest height over BSP (about
		// 5.9, see RestingHeightOverFloors); on the ramp the box rests on
		// its uphill edge, 22 up the slope from its centre.
		const FLOAT Top = C.bRamp ? FloorZ + (-200.f - (P->Location.X - 22.f)) * Rise : C.Top;
		EXPECT_GT(P->Location.Z - 44.f, Top + 5.5f) << C.Name;
		EXPECT_LT(P->Location.Z - 44.f, Top + 6.3f) << C.Name;
		Level->DestroyActor(P->Controller);
		Level->DestroyActor(P);
	}
	// Dropped over the pit, a pawn falls past the floor's level and lands
	// on the pit's bottom, 128 down.
	APawn* P = MakePawn(FVector(250, 0, FloorZ + 100.f));
	P->setPhysics(PHYS_Falling, nullptr, FVector(0, 0, 1));
	Run(P, 0.05f, 40);
	EXPECT_EQ(P->Physics, PHYS_Walking);
	EXPECT_EQ(P->Base, Info);
	EXPECT_GT(P->Location.Z - 44.f, -384.f + 5.5f);
	EXPECT_LT(P->Location.Z - 44.f, -384.f + 6.3f);
}

TEST_F(FPawnPhysicsTest, SlopeOfNormalZ072SlidesWithFrictionFourNotFive)
{
	// A ramp rising toward +X whose top has normal Z 0.72: 0.72 x 4 is below
	// the slippery limit 3.3, 0.72 x 5 is not.
	const FLOAT NZ = 0.72f;
	const FLOAT NX = std::sqrt(1.f - NZ * NZ);
	TArray<FPlane> Planes;
	// The top passes through (0, 0, floor + 100).
	Planes.AddItem(FPlane(-NX, 0.f, NZ, NZ * (FloorZ + 100.f)));
	Planes.AddItem(FPlane(1, 0, 0, 300.f));
	// A lip of 13 at the low end keeps the box centre behind the slope.
	Planes.AddItem(FPlane(-1, 0, 0, 90.f));
	Planes.AddItem(FPlane(0, 1, 0, 200.f));
	Planes.AddItem(FPlane(0, -1, 0, 200.f));
	Planes.AddItem(FPlane(0, 0, -1, -FloorZ));
	AActor* Ramp = Block(Planes);
	struct
	{
		FLOAT Friction;
		bool bSlides;
	} Cases[] = {{4.f, true}, {5.f, false}};
	for (const auto& C : Cases)
	{
		Volume->GroundFriction = C.Friction;
		// Dropped onto the ramp above X 100, where its top is at
		// floor + 100 + 100 x NX / NZ.
		APawn* P = MakePawn(FVector(100, 0, FloorZ + 100.f + 100.f * NX / NZ + 80.f));
		P->setPhysics(PHYS_Falling, nullptr, FVector(0, 0, 1));
		for (INT i = 0; i < 60 && P->Physics != PHYS_Walking; i++)
		{
			P->Acceleration = FVector(0, 0, 0);
			P->performPhysics(0.05f);
		}
		ASSERT_EQ(P->Physics, PHYS_Walking) << C.Friction;
		Run(P, 0.05f, 5);
		const FVector Rest = P->Location;
		for (INT i = 0; i < 40; i++)
		{
			P->Acceleration = FVector(0, 0, 0);
			P->performPhysics(0.05f);
		}
		const FLOAT Moved = Rest.X - P->Location.X;
		if (C.bSlides)
		{
			EXPECT_GT(Moved, 2.f) << "slides down the ramp";
			EXPECT_LT(P->Location.Z, Rest.Z);
		}
		else
			EXPECT_NEAR(Moved, 0.f, 0.2f) << "stays on the ramp";
		Level->DestroyActor(P->Controller);
		Level->DestroyActor(P);
	}
	Level->DestroyActor(Ramp);
}

TEST_F(FPawnPhysicsTest, WallHitRaisesNotifyHitWallThenHitWall)
{
	APawn* P = MakePawn(FVector(400, 0, Standing(FloorZ)));
	P->Physics = PHYS_Walking;
	P->Controller->Destination = FVector(1000, 0, P->Location.Z);
	for (INT i = 0; i < 10; i++)
	{
		P->Acceleration = FVector(2048, 0, 0);
		P->performPhysics(0.05f);
	}
	EXPECT_GE(CountLogged("Controller NotifyHitWall"), 1);
	EXPECT_GE(CountLogged("Pawn HitWall"), 1);
	EXPECT_LT(P->Location.X, 512.f - 21.f);
}

TEST_F(FPawnPhysicsTest, PawnWithoutJumpIsPutBackAtLedge)
{
	Step(-300.f, 0.f, -200.f, 200.f, FloorZ + 100.f);
	APawn* P = MakePawn(FVector(-60, 0, Standing(FloorZ + 100.f)), 0);
	// A running player's pawn: its controller asks for no ledge check.
	APlayerController* PC = static_cast<APlayerController*>(
	    Level->SpawnActor(APlayerController::StaticClass(), NAME_None, FVector(0, 0, 0)));
	ASSERT_NE(PC, nullptr);
	PC->Pawn = P;
	P->Controller = PC;
	P->bCanJump = 0;
	P->setPhysics(PHYS_Walking, nullptr, FVector(0, 0, 1));
	PC->MoveTimer = 10.f;
	FVector TickStart = P->Location;
	for (INT i = 0; i < 20 && PC->MoveTimer > 0.f; i++)
	{
		TickStart = P->Location;
		P->Acceleration = FVector(2048, 0, 0);
		P->performPhysics(0.05f);
	}
	EXPECT_EQ(P->Physics, PHYS_Walking);
	EXPECT_LT(PC->MoveTimer, 0.f);
	EXPECT_NEAR(PC->MoveTimer, -1.05f, 0.001f) << "put back at -1, then the tick's time";
	EXPECT_NEAR((P->Location - TickStart).Size(), 0.f, 0.01f) << "back where the tick started";
	EXPECT_TRUE(P->Velocity.IsZero());
}

TEST_F(FPawnPhysicsTest, OneFallStepAndLanding)
{
	APawn* P = MakePawn(FVector(0, 0, 0));
	P->setPhysics(PHYS_Falling, nullptr, FVector(0, 0, 1));
	P->Velocity = FVector(0, 0, 0);
	const FLOAT Z = P->Location.Z;
	P->performPhysics(0.05f);
	EXPECT_NEAR(P->Location.Z - Z, -1.25f, 0.001f);
	EXPECT_NEAR(P->Velocity.Z, -50.f, 0.001f);
	Run(P, 0.05f, 60);
	EXPECT_EQ(P->Physics, PHYS_Walking);
	EXPECT_EQ(CountLogged("Controller NotifyLanded"), 1);
	EXPECT_EQ(CountLogged("Pawn Landed"), 1);
}

TEST_F(FPawnPhysicsTest, NotifyLandedTrueSuppressesLandedAndApexOnce)
{
	APawn* P = MakePawn(FVector(0, 0, FloorZ + 100.f));
	UBoolProperty* Answer = FindField<UBoolProperty>(P->Controller->GetClass(), TEXT("bAnswer"));
	ASSERT_NE(Answer, nullptr);
	*reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(P->Controller) + Answer->Offset) |= Answer->BitMask;
	P->setPhysics(PHYS_Falling, nullptr, FVector(0, 0, 1));
	P->Velocity = FVector(0, 0, 200);
	P->Controller->bNotifyApex = 1;
	Run(P, 0.05f, 60);
	EXPECT_EQ(P->Physics, PHYS_Walking);
	EXPECT_EQ(CountLogged("Controller NotifyJumpApex"), 1);
	EXPECT_EQ(CountLogged("Controller NotifyLanded"), 1);
	EXPECT_EQ(CountLogged("Pawn Landed"), 0);
}

TEST_F(FPawnPhysicsTest, WaterEntryAndExitSpeeds)
{
	APawn* P = MakePawn(FVector(0, 0, 0));
	// Entering: -100 down, 200 across becomes -80 - 0.7 x 200.
	P->Physics = PHYS_Swimming;
	P->Velocity = FVector(200, 0, -100);
	P->bTeleportMoved = 1;
	P->startSwimming(P->Location, P->Velocity, 0.f, 0.f, 8);
	EXPECT_NEAR(P->Velocity.Z, -220.f, 0.01f);
	P->Velocity = FVector(200, 0, -200);
	P->startSwimming(P->Location, P->Velocity, 0.f, 0.f, 8);
	EXPECT_NEAR(P->Velocity.Z, -200.f, 0.01f);
	// Leaving (the volume is no water): 100 up, 300 across gives 160.
	P->bTeleportMoved = 0;
	P->Velocity = FVector(300, 0, 100);
	P->bNoVelocityUpdate = 1;
	P->WaterSpeed = 1000.f;
	P->physSwimming(0.0001f, 8);
	EXPECT_EQ(P->Physics, PHYS_Falling);
	EXPECT_NEAR(P->Velocity.Z, 40.f + 0.4f * P->Velocity.Size2D(), 0.5f);
	// The literal speeds: without gravity and fluid friction the swimming
	// step keeps the velocity as it is, and the fall that follows adds
	// nothing. 100 up and 300 across gives 160; 170 up is kept.
	Volume->Gravity = FVector(0, 0, 0);
	const struct
	{
		FLOAT Up, Expected;
	} Leaving[] = {{100.f, 160.f}, {170.f, 170.f}};
	for (const auto& Case : Leaving)
	{
		P->setPhysics(PHYS_Swimming, nullptr, FVector(0, 0, 1));
		P->Acceleration = FVector(0, 0, 0);
		P->Velocity = FVector(300, 0, Case.Up);
		P->bNoVelocityUpdate = 1;
		P->physSwimming(0.0001f, 8);
		EXPECT_EQ(P->Physics, PHYS_Falling) << Case.Up;
		EXPECT_FLOAT_EQ(P->Velocity.X, 300.f) << Case.Up;
		EXPECT_FLOAT_EQ(P->Velocity.Z, Case.Expected) << Case.Up;
	}
}

TEST_F(FPawnPhysicsTest, HalfSubmergedGivesHalfBuoyancy)
{
	// A water volume of the kit's box brush (Z -80..16): a pawn of height 40
	// centred on Z 16 is half in it.
	FString Error;
	APhysicsVolume* Water = Place<APhysicsVolume>(APhysicsVolume::StaticClass(), FVector(0, 0, 0), 0);
	Water->Brush = BoxModel;
	Water->MainScale = GMath.UnitScale;
	Water->PostScale = GMath.UnitScale;
	Water->bWaterVolume = 1;
	Water->FluidFriction = 2.f;
	AActor* A = PlaceActor(FVector(128, 64, 16), 0, 20.f, 40.f);
	A->Buoyancy = 50.f;
	A->PhysicsVolume = Water;
	FLOAT B = 0.f, F = 0.f;
	A->GetNetBuoyancy(B, F);
	EXPECT_NEAR(B, 25.f, 0.5f);
	EXPECT_NEAR(F, 1.f, 0.02f);
	A->CollisionHeight = 0.f;
	B = F = 0.f;
	A->GetNetBuoyancy(B, F);
	EXPECT_FLOAT_EQ(B, 50.f);
}

TEST_F(FPawnPhysicsTest, RestDoesNotDriftAndRandomWalkStaysInside)
{
	APawn* P = MakePawn(FVector(0, 0, 0));
	P->setPhysics(PHYS_Falling, nullptr, FVector(0, 0, 1));
	Run(P, 0.05f, 80);
	ASSERT_EQ(P->Physics, PHYS_Walking);
	const FVector Rest = P->Location;
	Run(P, 0.05f, 100);
	EXPECT_NEAR((P->Location - Rest).Size(), 0.f, 0.01f);

	appRandInit(7);
	for (INT i = 0; i < 10000; i++)
	{
		if (i % 20 == 0)
			P->Acceleration = FVector(4096.f * appFrand() - 2048.f, 4096.f * appFrand() - 2048.f, 0.f);
		P->performPhysics(0.01f + 0.04f * appFrand());
		ASSERT_TRUE(std::isfinite(P->Location.X) && std::isfinite(P->Location.Y) && std::isfinite(P->Location.Z));
		ASSERT_TRUE(std::isfinite(P->Velocity.X) && std::isfinite(P->Velocity.Z));
		ASSERT_LT(std::fabs(P->Location.X), 512.f) << i;
		ASSERT_LT(std::fabs(P->Location.Y), 512.f) << i;
		ASSERT_GT(P->Location.Z, FloorZ) << i;
	}
}

// A simulated pawn's received location: inside a wall it shrinks by one
// unit once (while its radius is still the class default) and is placed
// there unsmoothed with gravity suspended; in the open and moving it is put
// 2 up with gravity back; in the open and still, gravity stays suspended.
// The shrunk size stays.
TEST_F(FPawnPhysicsTest, ReceivedLocationInAWallShrinksOnce)
{
	APawn* P = MakePawn(FVector(0, 0, Standing(FloorZ)), 0);
	P->Role = ROLE_SimulatedProxy;
	P->RemoteRole = ROLE_Authority;
	P->Physics = PHYS_Walking;
	const struct
	{
		const char* Name;
		FVector Received, Velocity, Expected;
		FLOAT Radius, Height;
		UBOOL bSuspended;
	} Cases[] = {
	    {"into the wall", FVector(500, 0, 0), FVector(0, 0, 0), FVector(500, 0, 0), 21.f, 43.f, 1},
	    {"deeper, shrunk already", FVector(505, 0, 0), FVector(100, 0, 0), FVector(505, 0, 0), 21.f, 43.f, 1},
	    {"open and still", FVector(64, 0, 0), FVector(0, 0, 0), FVector(64, 0, 0), 21.f, 43.f, 1},
	    // Within 4 units of where it was: no smoothing back towards it.
	    {"open and moving", FVector(66, 0, 0), FVector(100, 0, 0), FVector(66, 0, 2), 21.f, 43.f, 0},
	};
	for (const auto& C : Cases)
	{
		P->PreNetReceive();
		P->Location = C.Received;
		P->Velocity = C.Velocity;
		P->PostNetReceive();
		EXPECT_EQ(P->Location, C.Expected) << C.Name;
		EXPECT_FLOAT_EQ(P->CollisionRadius, C.Radius) << C.Name;
		EXPECT_FLOAT_EQ(P->CollisionHeight, C.Height) << C.Name;
		EXPECT_EQ(P->bSimGravitySuspended != 0, C.bSuspended != 0) << C.Name;
	}
	// The server's own pawn is placed as any actor: no shrink.
	APawn* Own = MakePawn(FVector(0, 64, Standing(FloorZ)), 0);
	Own->PreNetReceive();
	Own->Location = FVector(500, 64, 0);
	Own->PostNetReceive();
	EXPECT_EQ(Own->Location, FVector(500, 64, 0));
	EXPECT_FLOAT_EQ(Own->CollisionRadius, 22.f);
}

// Hostile values from content, script or peers: each runs in a child with a
// CPU limit and must leave the pawn finite.
TEST_F(FPawnPhysicsTest, HostileValuesKeepTheStateFinite)
{
	struct FCase
	{
		const char* Name;
		void (*Apply)(APawn*);
		FLOAT Step;
		BYTE Mode;
	} Cases[] = {
	    {"Mass 0", [](APawn* P) { P->Mass = 0.f; }, 0.05f, PHYS_Falling},
	    {"AccelRate 0", [](APawn* P) { P->AccelRate = 0.f; }, 0.05f, PHYS_Walking},
	    {"GroundSpeed 0", [](APawn* P) { P->GroundSpeed = 0.f; }, 0.05f, PHYS_Walking},
	    {"WalkingSpeedFraction 0",
	     [](APawn* P)
	     {
		     P->WalkingSpeedFraction = 0.f;
		     P->bIsWalking = 1;
	     },
	     0.05f, PHYS_Walking},
	    {"CollisionHeight 0", [](APawn* P) { P->SetCollisionSize(22.f, 0.f); }, 0.05f, PHYS_Falling},
	    {"time step 0", [](APawn*) {}, 0.f, PHYS_Walking},
	    {"time step NaN", [](APawn*) {}, NAN, PHYS_Falling},
	    {"time step 1e9", [](APawn*) {}, 1e9f, PHYS_Walking},
	    {"time step 1e9 falling", [](APawn*) {}, 1e9f, PHYS_Falling},
	    {"NaN velocity", [](APawn* P) { P->Velocity = FVector(NAN, 0, 0); }, 0.05f, PHYS_Falling},
	    {"NaN acceleration", [](APawn* P) { P->Acceleration = FVector(0, NAN, 0); }, 0.05f, PHYS_Walking},
	};
	for (const FCase& C : Cases)
	{
		EXPECT_EXIT(RunHostile(C.Apply, C.Step, C.Mode), ::testing::ExitedWithCode(0), "") << C.Name;
	}
}
