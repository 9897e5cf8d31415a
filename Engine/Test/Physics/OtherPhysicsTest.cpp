// The other physics modes in the box room (floor at Z -256): plain actors
// falling, walking, flying and in projectile flight; pawns flying,
// hovering, on ladders and walking on walls; trailers and root motion;
// movers and their keyframes; and hostile values that must stay finite.
#include "SkeletalKit.h"
#include "WorldTestSupport.h"

#include <cmath>
#include <sys/resource.h>

using namespace ZrWorldTest;

namespace
{
// The mover restart native: sends the mover back toward key 0 from where
// it stands (a KeyFrameReached handler calls it when GRestartMoves is set).
inline bool GRestartMoves = false;
// A stand-alone native that needs the global flag armed by a test first. Unarmed, it returns after
// reading its parameters, so movers in the other tests pass through KeyFrameReached unchanged.
inline void execRestartMove(UObject* Context, FFrame& Stack, void*)
{
	P_FINISH;
	AMover* M = static_cast<AMover*>(Context);
	if (!GRestartMoves || !M)
		return;
	// The flag is dropped before the move is set up, so one arming gives one restart. The
	// KeyFrameReached at the end of the way back then finds it clear, and the mover does not start
	// again.
	GRestartMoves = false;
	// The move is interpolated from PrevPosition and PrevRotation, so both must take the present
	// pose. Left alone, they would hold the start of the finished move. MoveRate is not touched,
	// so the way back runs at the same rate.
	M->PrevPosition = M->Location;
	M->PrevRotation = M->Rotation;
	M->CurrentKey = 0;
	M->MoveAlpha = 0.f;
	M->bInterpolating = 1;
}
// Finds a native slot for execRestartMove on the first call and keeps it in a static, so script
// code built later uses the same number. A Slot of -1 means that none has been picked yet.
INT RestartSlot()
{
	static INT Slot = -1;
	if (Slot < 0)
	{
		// The search runs down from the highest slot and stops at the first that is empty or holds
		// the undefined handler, so a slot already bound to a real native is not overwritten.
		for (INT i = EX_Max - 1; i >= EX_FirstNative && Slot < 0; i--)
			if (GNatives[i] == &ZrExecUndefined || !GNatives[i])
				Slot = i;
		GRegisterNative(Slot, &execRestartMove);
	}
	return Slot;
}

// Script classes whose events log "<Tag> <Event>".
struct FOtherClasses
{
	UClass* Actor = nullptr;
	UClass* Projectile = nullptr;
	UClass* Decoration = nullptr;
	UClass* Pawn = nullptr;
	UClass* Controller = nullptr;
	UClass* Mover = nullptr;

	// The script classes are built at the first call and shared by the tests after it. Tests
	// therefore change the actors they spawn, not these classes.
	static FOtherClasses& Get()
	{
		static FOtherClasses* C = nullptr;
		if (!C)
		{
			C = new FOtherClasses();
			C->Build();
		}
		return *C;
	}

private:
	struct FEv
	{
		const TCHAR* Name;
		INT Parms; // 0 none, 1 vector, 2 vector+actor, 3 byte
		UBOOL bReturns;
	};
	// Builds one script class under Super. For each listed event it adds a function with the
	// matching parameters and assembles a body that logs the tag and the event name, so HitWall on
	// the class tagged Actor gives "Actor HitWall", the text that CountLogged is asked for.
	static UClass* Make(const TCHAR* Name, UClass* Super, const TCHAR* Tag, std::initializer_list<FEv> Events)
	{
		FScriptClassBuilder B(TEXT("OtherPhysicsScripts"), Name, Super);
		// A struct laid out as FVector for the vector parameters.
		UStruct* VecS = B.AddStruct(TEXT("OpVector"));
		for (const TCHAR* Member : {TEXT("X"), TEXT("Y"), TEXT("Z")})
			B.AddProperty(VecS, Member, FSkType::Float());
		for (const FEv& E : Events)
		{
			// Parameters are added in the order vector, actor or byte, return value. That order
			// fixes the function's parameter layout, which has to agree with what the engine
			// passes when it raises the event.
			UFunction* F = B.AddFunction(E.Name);
			if (E.Parms == 1 || E.Parms == 2)
			{
				B.AddParm(F, TEXT("V"), FSkType::StructOf(VecS));
			}
			if (E.Parms == 2)
				B.AddParm(F, TEXT("A"), FSkType::Object(AActor::StaticClass()));
			if (E.Parms == 3)
				B.AddParm(F, TEXT("K"), FSkType::Byte());
			if (E.bReturns)
				B.AddReturn(F, FSkType::Bool());
			FScriptAssembler A;
			const FString Text = FString::Printf(TEXT("%s %s"), Tag, E.Name);
			A.Native(231).StringConst(*Text).NameConst(FName(TEXT("ScriptLog"))).EndParms();
			// Only the mover's event gets the extra call. It comes after the log call, so the
			// event is recorded whether or not a restart follows.
			if (appStrcmp(E.Name, TEXT("KeyFrameReached")) == 0)
				A.Native(RestartSlot()).EndParms();
			// Events with a return value answer false, and the rest return nothing. The bytecode
			// must match the return property added above.
			if (E.bReturns)
				A.Token(EX_Return).False();
			else
				A.Token(EX_Return).Nothing();
			A.Token(EX_EndOfScript);
			B.SetCode(F, A);
		}
		EXPECT_TRUE(B.Finish()) << ZrActorTest::Narrow(*B.GetError());
		// The static pointer held by FOtherClasses does not keep a class alive for the garbage
		// collector; the root set does. Without this a collection between tests could free a class
		// that is still in use.
		B.GetClass()->AddToRoot();
		return B.GetClass();
	}
	void Build()
	{
		const std::initializer_list<FEv> ActorEvents = {{TEXT("HitWall"), 2, 0},
		                                                {TEXT("Landed"), 1, 0},
		                                                {TEXT("Falling"), 0, 0},
		                                                {TEXT("FellOutOfWorld"), 3, 0}};
		Actor = Make(TEXT("OpActor"), AActor::StaticClass(), TEXT("Actor"), ActorEvents);
		Projectile = Make(TEXT("OpProjectile"), AProjectile::StaticClass(), TEXT("Projectile"), ActorEvents);
		Decoration = Make(TEXT("OpDecoration"), ADecoration::StaticClass(), TEXT("Decoration"), ActorEvents);
		Pawn = Make(TEXT("OpPawn"), APawn::StaticClass(), TEXT("Pawn"), ActorEvents);
		// The controller's events differ from the pawn's in name and in returning a bool, so
		// "Controller NotifyLanded" and "Pawn Landed" can be told apart in the log.
		Controller = Make(TEXT("OpController"), AController::StaticClass(), TEXT("Controller"),
		                  {{TEXT("NotifyLanded"), 1, 1}, {TEXT("NotifyHitWall"), 2, 1}});
		Mover = Make(TEXT("OpMover"), AMover::StaticClass(), TEXT("Mover"), {{TEXT("KeyFrameReached"), 0, 0}});
	}
};

// Fixture with a known default volume: gravity -1000, no fluid friction, not water. Tests change
// the volume freely, because SetUp writes these values again before each one.
class FOtherPhysicsTest : public FWorldTest
{
protected:
	APhysicsVolume* Volume = nullptr;

	void SetUp() override
	{
		// The base SetUp has to come first, since Info and its default volume are used right after
		// it.
		FWorldTest::SetUp();
		Volume = Info->GetDefaultPhysicsVolume();
		Volume->Gravity = FVector(0, 0, -1000);
		Volume->GroundFriction = 8.f;
		Volume->FluidFriction = 0.f;
		Volume->TerminalVelocity = 4000.f;
		Volume->bWaterVolume = 0;
		// No kill height in the room.
		Info->KillZ = -100000.f;
		appResetHoverJitter();
	}
	void TearDown() override
	{
		// The flag is global. A test that armed it but whose mover never reached its key would
		// otherwise leave it set for the next mover test.
		GRestartMoves = false;
		FWorldTest::TearDown();
	}
	// A script actor of Class in the default volume, inside the world.
	AActor* Make(UClass* Class, const FVector& Where, DWORD Flags = WF_Solid, FLOAT R = 10.f, FLOAT H = 10.f)
	{
		// Flags of 0 give an actor without collision, which many tests use so that nothing but the
		// physics under test acts on it. The volume is assigned by hand rather than looked up from
		// the place.
		AActor* A = Place(Class, Where, Flags, R, H);
		A->PhysicsVolume = Volume;
		A->Mass = 100.f;
		// Takes the actor out of the out-of-world handling. Tests about leaving the world must set
		// this back to 0 after making the actor.
		A->bIgnoreOutOfWorld = 1;
		return A;
	}
	// Makes a healthy pawn with fixed speeds, so expected values can be worked out by hand.
	// Passing bController as 0 leaves it without a controller, which the ladder test needs for its
	// falling case.
	APawn* MakePawn(const FVector& Where, UBOOL bController = 1, FLOAT R = 22.f, FLOAT H = 44.f)
	{
		FOtherClasses& C = FOtherClasses::Get();
		APawn* P = static_cast<APawn*>(Make(C.Pawn, Where, WF_Solid, R, H));
		P->AccelRate = 2048.f;
		P->GroundSpeed = 440.f;
		P->AirSpeed = 440.f;
		P->LadderSpeed = 200.f;
		P->DesiredSpeedFraction = 1.f;
		P->Health = 100;
		if (bController)
		{
			AController* Ctl = static_cast<AController*>(Level->SpawnActor(C.Controller, NAME_None, Where));
			EXPECT_NE(Ctl, nullptr);
			// Pawn and controller point at each other, and both links are set by hand here.
			// Destroying such a pawn between cases therefore means destroying its controller too.
			Ctl->Pawn = P;
			Ctl->MinHitWall = -1.f;
			P->Controller = Ctl;
		}
		return P;
	}
	// Builds a solid box from six outward-facing planes. The lower bounds are negated together
	// with their normals: X0 = 100 gives the plane (-1, 0, 0, -100), which keeps -x <= -100, that
	// is x >= 100.
	AActor* Box(FLOAT X0, FLOAT X1, FLOAT Y0, FLOAT Y1, FLOAT Z0, FLOAT Z1)
	{
		TArray<FPlane> P;
		P.AddItem(FPlane(1, 0, 0, X1));
		P.AddItem(FPlane(-1, 0, 0, -X0));
		P.AddItem(FPlane(0, 1, 0, Y1));
		P.AddItem(FPlane(0, -1, 0, -Y0));
		P.AddItem(FPlane(0, 0, 1, Z1));
		P.AddItem(FPlane(0, 0, -1, -Z0));
		return Block(P);
	}
	// A ladder volume of the kit's box brush moved to Where.
	ALadderVolume* Ladder(const FVector& Where)
	{
		// Placed with no collision flags, so a pawn does not find the ladder by itself. A test
		// either sets OnLadder directly or adds the volume to the collision hash.
		ALadderVolume* L = Place<ALadderVolume>(ALadderVolume::StaticClass(), Where, 0, 0.f, 0.f);
		L->Brush = BoxModel;
		L->MainScale = GMath.UnitScale;
		L->PostScale = GMath.UnitScale;
		L->Gravity = Volume->Gravity;
		return L;
	}
	static FLOAT Standing(FLOAT Z, FLOAT H = 44.f) { return Z + H + 2.f; }
};
} // namespace

/*-----------------------------------------------------------------------------
    Plain actors.
-----------------------------------------------------------------------------*/

TEST_F(FOtherPhysicsTest, FallSubStepsFollowTheTick)
{
	// In water with friction 1 and no gravity each sub-step of length t
	// scales the velocity by 1 - 2t: the count and size of the sub-steps
	// show in the speed that is left.
	Volume->bWaterVolume = 1;
	Volume->FluidFriction = 1.f;
	Volume->Gravity = FVector(0, 0, 0);
	// With t = 0.05 the factor is 0.9, so a tick of 0.3 leaves 0.9^6 = 0.531441 and a tick of 1.0
	// stops at 0.9^8 = 0.43046721. The tolerance of 0.3 still tells counts apart: a tick of 0.08
	// taken in one step would leave 84, not 84.64.
	struct
	{
		FLOAT Tick;
		FLOAT Factor;
	} Cases[] = {
	    {0.3f, 0.531441f},            // six of 0.05
	    {0.08f, 0.92f * 0.92f},       // two of 0.04
	    {0.04f, 0.92f},               // one
	    {1.0f, 0.43046721f},          // eight of 0.05, the rest unspent
	};
	for (const auto& C : Cases)
	{
		AActor* A = Make(FOtherClasses::Get().Actor, FVector(0, 0, 0), 0);
		A->Physics = PHYS_Falling;
		A->Velocity = FVector(100, 0, 0);
		A->performPhysics(C.Tick);
		EXPECT_NEAR(A->Velocity.X, 100.f * C.Factor, 0.3f) << C.Tick;
		Level->DestroyActor(A);
	}
}

TEST_F(FOtherPhysicsTest, NeutralBuoyancyFeelsNoGravity)
{
	Volume->bWaterVolume = 1;
	Volume->FluidFriction = 1.f;
	// Make gives a mass of 100, so a buoyancy of 100 cancels gravity exactly, while 0 leaves all
	// of it. The sideways velocity shows that the fluid's friction acts in both cases.
	struct
	{
		FLOAT Buoyancy;
		bool bSinks;
	} Cases[] = {{100.f, false}, {0.f, true}};
	for (const auto& C : Cases)
	{
		AActor* A = Make(FOtherClasses::Get().Actor, FVector(0, 0, 0), 0);
		A->Physics = PHYS_Falling;
		A->Buoyancy = C.Buoyancy;
		A->Velocity = FVector(50, 0, 0);
		A->performPhysics(0.1f);
		EXPECT_EQ(A->Location.Z < -0.01f, C.bSinks) << C.Buoyancy;
		EXPECT_LT(A->Velocity.X, 50.f) << "the fluid slows it";
		Level->DestroyActor(A);
	}
}

TEST_F(FOtherPhysicsTest, BouncingActorGetsHitWallNeverLanded)
{
	// The actor's underside starts 20 above the floor and a tick at speed 500 covers 25, so
	// contact comes in the first tick. The later ticks show that a bouncing actor keeps falling.
	AActor* A = Make(FOtherClasses::Get().Actor, FVector(0, 0, FloorZ + 30.f), WF_Solid);
	A->Physics = PHYS_Falling;
	A->bBounce = 1;
	A->Velocity = FVector(0, 0, -500);
	for (INT i = 0; i < 10; i++)
		A->performPhysics(0.05f);
	EXPECT_GE(CountLogged("Actor HitWall"), 1);
	EXPECT_EQ(CountLogged("Actor Landed"), 0);
	EXPECT_EQ(A->Physics, PHYS_Falling);

	// The same drop without bBounce, 100 units to the side so the two actors do not touch. The
	// first actor logged no Landed, so the single one counted below belongs to this actor.
	AActor* B = Make(FOtherClasses::Get().Actor, FVector(100, 0, FloorZ + 30.f), WF_Solid);
	B->Physics = PHYS_Falling;
	B->Velocity = FVector(0, 0, -500);
	for (INT i = 0; i < 10; i++)
		B->performPhysics(0.05f);
	EXPECT_EQ(CountLogged("Actor Landed"), 1);
	EXPECT_EQ(B->Physics, PHYS_None);
}

TEST_F(FOtherPhysicsTest, KillZAndOutOfTheWorld)
{
	AZoneInfo* Zone = Info;
	Zone->KillZ = -100.f;
	Zone->KillZType = 3;
	// Three cases against a kill height of -100: below it, below it with the soft flag set, and
	// above it. The event is expected only in the first.
	struct
	{
		UBOOL bSoft;
		FLOAT Z;
		bool bKilled;
	} Cases[] = {{0, -150.f, true}, {1, -150.f, false}, {0, -50.f, false}};
	for (const auto& C : Cases)
	{
		Zone->bSoftKillZ = C.bSoft;
		AActor* A = Make(FOtherClasses::Get().Actor, FVector(0, 0, C.Z), 0);
		// The kill height belongs to the zone, so the actor's region is pointed at the zone that
		// was changed above.
		A->Region.Zone = Zone;
		A->Physics = PHYS_Falling;
		// The log keeps growing over the cases, so each case compares the count before and after
		// its own tick.
		const INT Before = CountLogged("Actor FellOutOfWorld");
		A->performPhysics(0.05f);
		EXPECT_EQ(CountLogged("Actor FellOutOfWorld") - Before, C.bKilled ? 1 : 0) << C.Z << " " << C.bSoft;
		if (C.bKilled)
		{
			EXPECT_FLOAT_EQ(A->Location.Z, C.Z) << "does not move";
		}
		Level->DestroyActor(A);
	}
	Zone->KillZ = -100000.f;

	// Outside every zone: a decoration with authority is logged first; a
	// flying actor is destroyed.
	struct
	{
		BYTE Role;
		bool bLogged;
	} Roles[] = {{ROLE_Authority, true}, {ROLE_SimulatedProxy, false}};
	// The event is raised for both roles. The extra log line is what depends on authority, so it
	// is looked for among the lines added by this tick alone.
	for (const auto& R : Roles)
	{
		AActor* D = Make(FOtherClasses::Get().Decoration, FVector(0, 0, 0), 0);
		D->bIgnoreOutOfWorld = 0;
		D->Region.ZoneNumber = 0;
		D->Role = R.Role;
		D->Physics = PHYS_Falling;
		const INT Before = CountLogged("Decoration FellOutOfWorld");
		const size_t Lines = Log->Lines.size();
		D->performPhysics(0.05f);
		EXPECT_EQ(CountLogged("Decoration FellOutOfWorld") - Before, 1);
		bool bLogged = false;
		for (size_t i = Lines; i < Log->Lines.size(); i++)
			bLogged = bLogged || Log->Lines[i].find("fell out of the world at") != std::string::npos;
		EXPECT_EQ(bLogged, R.bLogged);
		Level->DestroyActor(D);
	}
	AActor* F = Make(FOtherClasses::Get().Actor, FVector(0, 0, 0), 0);
	F->bIgnoreOutOfWorld = 0;
	F->Physics = PHYS_Flying;
	F->performPhysics(0.05f);
	EXPECT_TRUE(F->bDeleteMe);
}

TEST_F(FOtherPhysicsTest, WalkingActorKeepsToItsFloor)
{
	// A flat base: a solid cylinder whose top is at Z 0.
	AActor* Floor = PlaceActor(FVector(0, 0, -50), WF_Solid, 300.f, 50.f);
	// The actor's half height is 10 and the floor's top is at 0, so Above is the gap under its
	// feet. With a base, a gap of 1 is raised by 1.15 to 2.15, 2 is left as it is and 3 is
	// dropped. The last case has the good gap but no base, and must find its floor again.
	struct
	{
		FLOAT Above;
		bool bBase;
		FLOAT Lift; // NAN: dropped onto the floor
	} Cases[] = {
	    {1.0f, true, 1.15f}, {2.0f, true, 0.f}, {3.0f, true, NAN}, {2.0f, false, NAN},
	};
	for (const auto& C : Cases)
	{
		AActor* A = Make(FOtherClasses::Get().Actor, FVector(0, 0, 10.f + C.Above), WF_Solid);
		A->Physics = PHYS_Walking;
		A->Base = C.bBase ? Floor : nullptr;
		const FLOAT Z = A->Location.Z;
		A->performPhysics(0.05f);
		if (std::isnan(C.Lift))
		{
			EXPECT_LE(A->Location.Z, Z) << C.Above;
			EXPECT_EQ(A->Base, Floor) << C.Above;
		}
		else
		{
			// (The cylinder check measures within a few hundredths.)
			EXPECT_NEAR(A->Location.Z - Z, C.Lift, 0.05f) << C.Above;
		}
		Level->DestroyActor(A);
	}
	// No floor within 37: it starts falling.
	AActor* High = Make(FOtherClasses::Get().Actor, FVector(0, 0, 100), WF_Solid);
	// Its feet are at Z 90, far beyond the reach of the floor check. The count of one Falling
	// event below also shows that no case in the table lost its floor.
	High->Physics = PHYS_Walking;
	High->performPhysics(0.05f);
	EXPECT_EQ(High->Physics, PHYS_Falling);
	EXPECT_EQ(CountLogged("Actor Falling"), 1);
}

TEST_F(FOtherPhysicsTest, ProjectileSpeedBounds)
{
	FOtherClasses& C = FOtherClasses::Get();
	// A tick of 0.01 adds at most 1 to the speed of 300, so a case that ends at 200, 100 or 0 was
	// cut by the bound. For a plain actor the acceleration serves as the limit: 100 along X brings
	// 300 down to 100.
	struct
	{
		bool bProjectile;
		FLOAT MaxSpeed;
		FVector Accel;
		FLOAT Speed; // after one tick
	} Cases[] = {
	    {true, 0.f, FVector(0, 0, 0), 300.f},     // no acceleration: the bound is never applied
	    {true, 0.f, FVector(10, 0, 0), 0.f},      // MaxSpeed 0 stops it
	    {true, 200.f, FVector(10, 0, 0), 200.f},  // cut to MaxSpeed
	    {true, -5.f, FVector(10, 0, 0), 0.f},     // a negative limit stops it too
	    {false, 0.f, FVector(100, 0, 0), 100.f},  // a plain actor: the acceleration's size
	};
	for (const auto& T : Cases)
	{
		AActor* A = Make(T.bProjectile ? C.Projectile : C.Actor, FVector(0, 0, 0), 0);
		// MaxSpeed exists on the projectile class only, so the cast must not be made for the plain
		// actor.
		if (T.bProjectile)
			static_cast<AProjectile*>(A)->MaxSpeed = T.MaxSpeed;
		A->Physics = PHYS_Projectile;
		A->Velocity = FVector(300, 0, 0);
		A->Acceleration = T.Accel;
		A->performPhysics(0.01f);
		EXPECT_NEAR(A->Velocity.Size(), T.Speed, 0.01f) << T.MaxSpeed;
		Level->DestroyActor(A);
	}
}

TEST_F(FOtherPhysicsTest, ProjectileHitsTheWall)
{
	AActor* A = Make(FOtherClasses::Get().Projectile, FVector(400, 0, 0), WF_Solid);
	static_cast<AProjectile*>(A)->MaxSpeed = 2000.f;
	A->Physics = PHYS_Projectile;
	// At 100 units a tick, five ticks would end at X 900 if nothing stopped it. The wall at X 512
	// is met in the second tick, since the front starts at 410.
	A->Velocity = FVector(2000, 0, 0);
	for (INT i = 0; i < 5; i++)
		A->performPhysics(0.05f);
	EXPECT_GE(CountLogged("Projectile HitWall"), 1);
	EXPECT_LT(A->Location.X, 512.f);
}

/*-----------------------------------------------------------------------------
    Pawns flying and hovering.
-----------------------------------------------------------------------------*/

TEST_F(FOtherPhysicsTest, FlyingOutOfTheWorld)
{
	// The same flight with and without bIsPlayer: an ordinary pawn is logged and destroyed, while
	// a player's pawn survives and stays exactly where it was.
	struct
	{
		UBOOL bPlayer;
		bool bDestroyed;
	} Cases[] = {{0, true}, {1, false}};
	for (const auto& C : Cases)
	{
		APawn* P = MakePawn(FVector(0, 0, 0));
		P->bIgnoreOutOfWorld = 0;
		P->Controller->bIsPlayer = C.bPlayer;
		P->Physics = PHYS_Flying;
		P->Velocity = FVector(100, 0, 0);
		const FVector Where = P->Location;
		// Remembers where this case's lines begin, so the message logged for the first pawn is not
		// counted for the second.
		const size_t Lines = Log->Lines.size();
		P->startNewPhysics(0.05f, 0);
		EXPECT_EQ(P->bDeleteMe != 0, C.bDestroyed);
		bool bLogged = false;
		for (size_t i = Lines; i < Log->Lines.size(); i++)
			bLogged = bLogged || Log->Lines[i].find("flew out of the world!") != std::string::npos;
		EXPECT_EQ(bLogged, C.bDestroyed);
		if (!C.bDestroyed)
		{
			EXPECT_EQ(P->Location, Where);
		}
	}
}

TEST_F(FOtherPhysicsTest, MinFlySpeedAcceleratesAlongTheFacing)
{
	APawn* P = MakePawn(FVector(0, 0, 0));
	P->Physics = PHYS_Flying;
	// One tick at 2048 adds about 102 along X, which with the 100 along Y gives a speed near 143.
	// Reaching 400 therefore shows that the speed itself is raised to the minimum, not just that
	// the pawn accelerates.
	P->MinFlySpeed = 400.f;
	P->Velocity = FVector(0, 100, 0);
	P->startNewPhysics(0.05f, 0);
	EXPECT_GE(P->Velocity.Size(), 400.f - 0.01f);
	EXPECT_NEAR(P->Acceleration.X, 2048.f, 0.01f) << "facing X at AccelRate";
}

TEST_F(FOtherPhysicsTest, LevelFlightStepsUpASteepWall)
{
	// A wall of normal Z 0.1 leaning over the path (x from 100 up).
	TArray<FPlane> Planes;
	const FVector N = FVector(-0.995f, 0, 0.1f).SafeNormal();
	Planes.AddItem(FPlane(N, (N | FVector(100, 0, 0))));
	Planes.AddItem(FPlane(1, 0, 0, 400));
	Planes.AddItem(FPlane(0, 1, 0, 200));
	Planes.AddItem(FPlane(0, -1, 0, 200));
	// The wall's top is at Z -180 while the pawn's underside is at -194, so only the lowest 14
	// units of the pawn are blocked and a short step up clears it.
	Planes.AddItem(FPlane(0, 0, 1, -180));
	Planes.AddItem(FPlane(0, 0, -1, 256));
	Block(Planes);
	APawn* P = MakePawn(FVector(40, 0, -150));
	P->Physics = PHYS_Flying;
	const FLOAT Z = P->Location.Z;
	for (INT i = 0; i < 6; i++)
	{
		P->Acceleration = FVector(2048, 0, 0);
		P->startNewPhysics(0.05f, 0);
	}
	EXPECT_GT(P->Location.Z, Z) << "it went up the wall";
	EXPECT_EQ(CountLogged("Pawn HitWall"), 0) << "a step-up, not a slide";
}

TEST_F(FOtherPhysicsTest, HoverProbeAndPitch)
{
	// Height 50: the rest height is 81 (and a little), the probe 162 down.
	struct
	{
		FLOAT Above;
		bool bHit;
	} Cases[] = {{161.f, true}, {175.f, false}, {181.f, false}};
	// A fixed seed, together with the jitter reset in each case, keeps the random part of hovering
	// the same from run to run. The probe's edge is tested just one unit inside its reach, so this
	// matters.
	appRandInit(3);
	for (const auto& C : Cases)
	{
		appResetHoverJitter();
		APawn* P = MakePawn(FVector(0, 0, FloorZ + C.Above), 1, 10.f, 50.f);
		AActor* Sound = Make(FOtherClasses::Get().Actor, FVector(0, 0, 0), 0);
		// The pitch starts at 0 as a marker. A pitch other than 0 after the tick means that the
		// probe found the floor and the hover code set the sound.
		Sound->SoundPitch = 0;
		P->HoverSoundActor = Sound;
		P->Region.ZoneNumber = 1;
		P->Physics = PHYS_Hovering;
		Volume->Gravity = FVector(0, 0, 0);
		P->startNewPhysics(0.05f, 0);
		EXPECT_EQ(Sound->SoundPitch != 0, C.bHit) << C.Above;
		if (C.bHit)
		{
			EXPECT_GE(Sound->SoundPitch, 32);
		}
		Level->DestroyActor(P->Controller);
		Level->DestroyActor(P);
	}
}

TEST_F(FOtherPhysicsTest, OneWaySpringTable)
{
	// The stiffness works out as 4 per unit away from the rest height: 40 below gives 160 up, and
	// 40 above gives 160 down. Despite the function's name, it pulls as well as pushes.
	struct
	{
		FLOAT Height, VelZ, Rest;
		FLOAT ForceZ;
		bool bOutSet;
	} Cases[] = {
	    {80.f, 0.f, 80.f, 0.f, true},     // at rest height: no force
	    {0.f, 0.f, 80.f, 0.f, false},     // on the ground: no force, Out untouched
	    {40.f, 0.f, 80.f, 160.f, true},   // below: pushed up by 2 x 2 x 40
	    {120.f, 0.f, 80.f, -160.f, true}, // above: pulled down
	    {40.f, 0.f, 0.f, 0.f, false},     // a rest height of 0: no spring
	};
	for (const auto& C : Cases)
	{
		// Force starts at 1 and Out at an unlikely number, so the checks can tell a value that was
		// written from one left alone. Force.Z must become 0 even in the cases where Out is not
		// touched.
		FVector Force(1, 1, 1);
		FLOAT Out = 12345.f;
		OneWaySpring(Force, C.Height, 20.f, FVector(0, 0, C.VelZ), C.Rest, Out);
		EXPECT_NEAR(Force.Z, C.ForceZ, 0.01f) << C.Height;
		EXPECT_EQ(Out != 12345.f, C.bOutSet) << C.Height;
	}
}

/*-----------------------------------------------------------------------------
    Ladders and spiders.
-----------------------------------------------------------------------------*/

TEST_F(FOtherPhysicsTest, LadderRestsOrFalls)
{
	ALadderVolume* L = Ladder(FVector(0, 0, 0));
	L->LadderFacing = FVector(1, 0, 0);
	L->ClimbDirection = FVector(0, 0, 1);
	// Neither pawn has speed or acceleration. The one with a controller hangs on the ladder, and
	// the one without changes to falling. In both cases the tick itself moves nothing.
	struct
	{
		UBOOL bController;
		BYTE Mode;
	} Cases[] = {{1, PHYS_Ladder}, {0, PHYS_Falling}};
	for (const auto& C : Cases)
	{
		APawn* P = MakePawn(FVector(0, 0, -30), C.bController, 10.f, 10.f);
		P->OnLadder = L;
		P->Physics = PHYS_Ladder;
		const FVector Where = P->Location;
		P->startNewPhysics(0.05f, 0);
		EXPECT_EQ(P->Physics, C.Mode);
		EXPECT_EQ(P->Location, Where);
		EXPECT_TRUE(P->Velocity.IsZero());
	}
}

TEST_F(FOtherPhysicsTest, ClimbingOutOfTheTopEndsOnTheLedge)
{
	// A ladder against a wall (x 100..) whose top, the ledge, is at Z 0;
	// the ladder volume (the kit's box, Z -80..16) reaches just above it.
	Box(100.f, 500.f, -400.f, 400.f, FloorZ, 0.f);
	// The kit's box moved to X -36..92, Y -32..160, Z -80..16.
	ALadderVolume* L = Ladder(FVector(-100, 0, 0));
	// The ladder was placed without collision, so it is switched on and added to the hash by hand,
	// in that order. SetVolumes below relies on this to find it.
	L->bCollideActors = 1;
	L->Priority = 1;
	Level->CollisionHash->AddActor(L);
	L->LadderFacing = FVector(1, 0, 0);
	L->ClimbDirection = FVector(0, 0, 1);
	L->LadderRotation = FRotator(0, 0, 0);
	// With a radius of 48 this leaves a gap of one unit to the wall at X 100, so the pawn is right
	// beside the ledge without starting inside the wall.
	APawn* P = MakePawn(FVector(100.f - 48.f - 1.f, 0, -40.f), 1, 48.f, 44.f);
	// MakePawn assigned the default volume by hand. Clearing it makes SetVolumes work out the
	// volumes from the pawn's place, and the ASSERT confirms that it arrived at the ladder.
	P->PhysicsVolume = nullptr;
	P->SetVolumes();
	ASSERT_EQ(P->OnLadder, L);
	P->setPhysics(PHYS_Ladder, nullptr, FVector(0, 0, 1));
	FLOAT LastX = P->Location.X;
	for (INT i = 0; i < 40 && P->Physics == PHYS_Ladder; i++)
	{
		// Holds X from before the latest tick. When the loop ends because the mode changed, the
		// difference covers just the tick that left the ladder, which is the push of 3 onto the
		// ledge.
		LastX = P->Location.X;
		P->Acceleration = FVector(0, 0, 1000);
		P->startNewPhysics(0.05f, 0);
	}
	ASSERT_EQ(P->Physics, PHYS_Walking);
	EXPECT_NEAR(P->Location.X - LastX, 3.f, 0.5f) << "3 along the facing";
	EXPECT_GT(P->Location.Z, 0.f) << "standing on the ledge";
}

TEST_F(FOtherPhysicsTest, ClimbingDownPressesTowardTheLadder)
{
	ALadderVolume* L = Ladder(FVector(0, 0, 100));
	L->LadderFacing = FVector(1, 0, 0);
	L->ClimbDirection = FVector(0, 0, 1);
	// Both pawns climb down the same way. The one at Z 100 has free space below and is pushed
	// along the facing, seen as a gain in X; the other has its feet 2 above the floor and is not.
	struct
	{
		FLOAT Z;
		bool bPressed;
	} Cases[] = {{100.f, true}, {FloorZ + 12.f, false}};
	// (The second case stands in a ladder volume near the floor.)
	ALadderVolume* Low = Ladder(FVector(0, 300, FloorZ + 70.f));
	Low->LadderFacing = FVector(1, 0, 0);
	Low->ClimbDirection = FVector(0, 0, 1);
	for (const auto& C : Cases)
	{
		const bool bLow = C.Z < 0.f;
		APawn* P = MakePawn(FVector(0, bLow ? 300.f : 0.f, C.Z), 1, 10.f, 10.f);
		P->OnLadder = bLow ? Low : L;
		P->Physics = PHYS_Ladder;
		P->Acceleration = FVector(0, 0, -1000);
		const FLOAT X = P->Location.X;
		P->startNewPhysics(0.05f, 0);
		EXPECT_EQ(P->Location.X > X + 1.f, C.bPressed) << C.Z;
		Level->DestroyActor(P->Controller);
		Level->DestroyActor(P);
	}
}

TEST_F(FOtherPhysicsTest, FindNewFloorTakesTheSurfaceBelowFirst)
{
	// The wall's face is 20 units from the pawn's side and the floor is 2 below its feet, so there
	// are two surfaces near enough to confuse.
	AActor* Wall = Box(30.f, 200.f, -200.f, 200.f, FloorZ, 200.f);
	APawn* P = MakePawn(FVector(0, 0, FloorZ + 12.f), 1, 10.f, 10.f);
	P->Physics = PHYS_Spider;
	FCheckResult Hit(1.f);
	EXPECT_TRUE(P->findNewFloor(P->Location, 0.05f, 0.05f, 0));
	EXPECT_NE(P->Base, Wall) << "the floor below, not the wall beside";
	// Needed beside the check above, which would also pass if no floor had been taken and Base
	// were still null.
	EXPECT_NE(P->Base, nullptr);
}

TEST_F(FOtherPhysicsTest, SpiderTurnsOntoAWall)
{
	Box(100.f, 500.f, -400.f, 400.f, FloorZ, 200.f);
	APawn* P = MakePawn(FVector(40, 0, FloorZ + 12.f), 1, 10.f, 10.f);
	P->setPhysics(PHYS_Spider, nullptr, FVector(0, 0, 1));
	P->Floor = FVector(0, 0, 1);
	for (INT i = 0; i < 20; i++)
	{
		// The push stays along world X even after the pawn has turned onto the wall. The climb
		// comes from the spider physics turning a push into the wall into movement up it.
		P->Acceleration = FVector(2048, 0, 0);
		P->startNewPhysics(0.05f, 0);
	}
	EXPECT_LT(P->Floor.X, -0.9f) << "the wall's normal is its up now";
	EXPECT_GT(P->Location.Z, FloorZ + 20.f) << "it climbs the wall";
}

/*-----------------------------------------------------------------------------
    Trailers and root motion.
-----------------------------------------------------------------------------*/

TEST_F(FOtherPhysicsTest, TrailersFollowTheirOwners)
{
	AActor* Owner = Make(FOtherClasses::Get().Actor, FVector(100, 50, 0), 0);
	// A yaw of 16384 is a quarter turn, so the owner faces along Y. The sprite cases below depend
	// on this direction.
	Owner->Rotation = FRotator(0, 16384, 0);
	AActor* T = Make(FOtherClasses::Get().Actor, FVector(0, 0, 0), 0);
	T->Owner = Owner;
	T->Physics = PHYS_Trailer;
	T->DrawType = 2;
	T->performPhysics(0.05f);
	EXPECT_EQ(T->Location, Owner->Location);
	EXPECT_EQ(T->Rotation, FRotator(16384, 0, 0)) << "a standing owner's trailer points up";
	Owner->Velocity = FVector(100, 0, 0);
	T->performPhysics(0.05f);
	// The owner moves along +X, so pointing back is half a turn, 32768. The mask folds a yaw of
	// -32768 onto the same value.
	EXPECT_NEAR(T->Rotation.Yaw & 0xffff, 32768, 1) << "points back along the path";

	// Sprites: PrePivot wins over the same rotation.
	struct
	{
		UBOOL bPrePivot, bSame;
		FVector Where;
	} Cases[] = {
	    {1, 1, FVector(100, 50, 10)},
	    {0, 1, FVector(100, 50 - 20, 0)},
	    {0, 0, FVector(100, 50, 0)},
	};
	for (const auto& C : Cases)
	{
		// PrePivot puts the sprite 10 above the owner. With the same rotation alone it trails
		// behind the owner's facing by its Mass, so 20 along Y gives 50 - 20 = 30. With neither
		// flag it sits on the owner.
		T->DrawType = 1; // a sprite
		T->bTrailerPrePivot = C.bPrePivot;
		T->bTrailerSameRotation = C.bSame;
		T->PrePivot = FVector(0, 0, 10);
		T->Mass = 20.f;
		T->performPhysics(0.05f);
		EXPECT_NEAR((T->Location - C.Where).Size(), 0.f, 0.01f) << C.bPrePivot << C.bSame;
	}
	// No owner, or a base: it stays.
	const FVector Where = T->Location;
	// The owner is moved away before the link is cut, so a trailer that still followed it would
	// visibly leave its place.
	Owner->Location = FVector(0, 0, 0);
	T->Owner = nullptr;
	T->performPhysics(0.05f);
	EXPECT_EQ(T->Location, Where);
}

// The kit character's "Move" carries its root 90 units forward over its
// one-shot (50 at half way): root motion hands that to the actor, a tick
// behind the pose that the end of each tick evaluates (as drawing does).
TEST_F(FOtherPhysicsTest, RootMotionLocksAndMoves)
{
	AActor* A = Make(FOtherClasses::Get().Actor, FVector(0, 0, 0), WF_Solid);
	A->DrawType = DT_Mesh;
	A->DrawScale = 1.f;
	A->DrawScale3D = FVector(1, 1, 1);
	A->Mesh = ZrSkelKit::KitBuildMesh(Pkg);
	USkeletalMeshInstance* I = A->Mesh->MeshGetInstance(A)->GetUSkeletalMeshInstance();
	ASSERT_NE(I, nullptr);
	ASSERT_TRUE(A->PlayAnim(0, FName(TEXT("Move")), 1.f, 0.f, 0));
	I->ForceBoneRefresh();
	GTicks++;
	A->setPhysics(PHYS_RootMotion, nullptr, FVector(0, 0, 1));
	EXPECT_EQ(I->RootLockMode, 1);
	// The order inside the loop matters: physics runs before the bones are refreshed, which gives
	// the lag of one tick. Fifteen ticks leave room for that lag, and since the sum ends at 90,
	// the ticks after the movement's end add nothing.
	for (INT Tick = 0; Tick < 15; Tick++)
	{
		GTicks++;
		I->UpdateAnimation(0.1f);
		A->performPhysics(0.1f);
		I->ForceBoneRefresh();
		// The drawn root stays where the lock found it (0.1: the play's
		// start frame).
		EXPECT_NEAR(I->BoneSpaces(0).Origin.X, 0.1f, 1e-4) << Tick;
	}
	EXPECT_NEAR(A->Location.X, 90.f, 0.05f);
	EXPECT_NEAR(A->Location.Y, 0.f, 0.05f);
	// This mode locks the root in a different way and also takes the actor out of collision, which
	// does not come back by itself. PHYS_None afterwards releases the root lock.
	A->setPhysics(PHYS_RootMotionNoCollision, nullptr, FVector(0, 0, 1));
	EXPECT_EQ(I->RootLockMode, 2);
	EXPECT_FALSE(A->bCollideActors);
	EXPECT_TRUE(A->Velocity.IsZero());
	A->setPhysics(PHYS_None, nullptr, FVector(0, 0, 1));
	EXPECT_EQ(I->RootLockMode, 0);
	// Off the collision structure: moving and destroying it are sound.
	EXPECT_TRUE(Level->FarMoveActor(A, FVector(0, 0, 50)));
	EXPECT_TRUE(Level->DestroyActor(A));

	AActor* B = Make(FOtherClasses::Get().Actor, FVector(0, 0, 0), 0);
	B->Physics = PHYS_RootMotion;
	B->Velocity = FVector(5, 5, 5);
	B->Acceleration = FVector(5, 5, 5);
	B->performPhysics(0.1f);
	EXPECT_TRUE(B->Velocity.IsZero() && B->Acceleration.IsZero()) << "no skeletal mesh: stopped dead";
}

/*-----------------------------------------------------------------------------
    Movers.
-----------------------------------------------------------------------------*/

class FMoverTest : public FOtherPhysicsTest
{
protected:
	// A mover without collision whose key 1 lies 100 above its placed position, so the height
	// gained reads directly as the percentage of the move that is done. Key 0 is the placed
	// position itself.
	AMover* MakeMover(const FVector& Where = FVector(0, 0, 0))
	{
		AMover* M = static_cast<AMover*>(Make(FOtherClasses::Get().Mover, Where, 0));
		M->Spawned();
		M->KeyPosition[1] = FVector(0, 0, 100);
		M->Physics = PHYS_MovingBrush;
		return M;
	}
	// Starts a move by hand from the present pose. MoveRate is the fraction done per second: a
	// rate of 0.5 over a tick of 0.1 brings MoveAlpha to 0.05.
	static void Start(AMover* M, BYTE Key, FLOAT Rate)
	{
		M->PrevPosition = M->Location;
		M->PrevRotation = M->Rotation;
		M->CurrentKey = Key;
		M->MoveAlpha = 0.f;
		M->MoveRate = Rate;
		M->bInterpolating = 1;
	}
};

TEST_F(FMoverTest, MoveAlphaAndGlide)
{
	// Both cases reach a MoveAlpha of 0.05. Without glide that is 5 of the 100 units. With glide
	// the fraction is eased as 3a^2 - 2a^3 = 0.0075 - 0.00025 = 0.00725, so the mover has risen
	// 0.725. MoveAlpha itself stays linear.
	struct
	{
		BYTE Glide;
		FLOAT Z;
	} Cases[] = {{0, 5.f}, {1, 0.725f}};
	for (const auto& C : Cases)
	{
		AMover* M = MakeMover();
		M->GlideType = C.Glide;
		Start(M, 1, 0.5f);
		M->performPhysics(0.1f);
		EXPECT_NEAR(M->MoveAlpha, 0.05f, 1e-5f);
		EXPECT_NEAR(M->Location.Z, C.Z, 1e-3f) << int(C.Glide);
		Level->DestroyActor(M);
	}
}

TEST_F(FMoverTest, OvershootRaisesOnceAndHandsTheRestOn)
{
	AMover* M = MakeMover();
	Start(M, 1, 1.f);
	M->performPhysics(0.5f);
	// Armed between the ticks. The second tick passes the end by 0.05, the handler turns the mover
	// round at Z 100, and the 0.05 seconds left are spent on the way back: 5 units down, to Z 95.
	GRestartMoves = true;
	M->performPhysics(0.55f);
	EXPECT_EQ(CountLogged("Mover KeyFrameReached"), 1);
	EXPECT_TRUE(M->bInterpolating) << "the handler started the way back";
	EXPECT_NEAR(M->MoveAlpha, 0.05f, 1e-4f);
	EXPECT_NEAR(M->Location.Z, 95.f, 0.01f);
}

TEST_F(FMoverTest, ShortestRotation)
{
	// 64536 is the same angle as -1000, so the short way from 1000 is -2000 and half of it ends at
	// 0. The long way is 63536, and half of it ends at 1000 + 31768 = 32768. After the full move
	// the yaw must be exactly To, not an equal angle such as -1000.
	struct
	{
		INT From, To;
		UBOOL bShortest;
		INT HalfWay;
	} Cases[] = {
	    {1000, 64536, 1, 0},      // -2000 the short way: half way is 0
	    {1000, 64536, 0, 32768},  // the long way round
	    {1000, 1008, 1, 1000},    // 8 units wait for the end
	};
	for (const auto& C : Cases)
	{
		AMover* M = MakeMover();
		// Key 1 is put at the base position, so this mover turns without travelling.
		M->KeyPosition[1] = FVector(0, 0, 0);
		M->BaseRotation = FRotator(0, 0, 0);
		M->Rotation = FRotator(0, C.From, 0);
		M->KeyRotation[1] = FRotator(0, C.To, 0);
		M->bShortestRotation = C.bShortest;
		Start(M, 1, 1.f);
		M->performPhysics(0.5f);
		EXPECT_EQ(M->Rotation.Yaw, C.HalfWay) << C.From << "->" << C.To;
		M->performPhysics(0.5f);
		EXPECT_EQ(M->Rotation.Yaw, C.To);
		Level->DestroyActor(M);
	}
}

TEST_F(FMoverTest, BasedOnAMoverOnlyTurns)
{
	AMover* Carrier = MakeMover(FVector(200, 0, 0));
	AMover* M = MakeMover();
	// MakeMover's key 1 is 100 up, so without a base the mover would be at Z 50 half way through.
	// With one, the position is left alone while the yaw still reaches 500 of 1000.
	M->Base = Carrier;
	M->KeyRotation[1] = FRotator(0, 1000, 0);
	Start(M, 1, 1.f);
	M->performPhysics(0.5f);
	EXPECT_EQ(M->Location, FVector(0, 0, 0));
	EXPECT_EQ(M->Rotation.Yaw, 500);
	M->Base = nullptr;
}

TEST_F(FMoverTest, EditorAndRaytraceKeys)
{
	AMover* M = MakeMover(FVector(10, 20, 30));
	M->PostLoad();
	// Loading leaves marker values in the saved pose, and PreRaytrace below replaces the saved
	// position with zero.
	EXPECT_EQ(M->SavedPosition, FVector(-12345, -12345, -12345));
	EXPECT_EQ(M->SavedRotation, FRotator(123, 456, 789));

	M->WorldRaytraceKey = 255;
	M->PreRaytrace();
	EXPECT_EQ(M->Location, FVector(10, 20, 30)) << "255 stays";
	EXPECT_EQ(M->SavedPosition, FVector(0, 0, 0));
	// A key above the last one is clamped to 23 and written back to the field, so code that uses
	// it as an index afterwards stays within the key arrays.
	M->WorldRaytraceKey = 40;
	M->SetWorldRaytraceKey();
	EXPECT_EQ(M->WorldRaytraceKey, 23);
	// The place is the base plus the key's offset: 30 + 100 = 130. PostRaytrace then returns the
	// mover to CurrentKey, which is still 0.
	M->BrushRaytraceKey = 1;
	M->SetBrushRaytraceKey();
	EXPECT_EQ(M->Location, FVector(10, 20, 130));
	M->PostRaytrace();
	EXPECT_EQ(M->Location, FVector(10, 20, 30)) << "back at CurrentKey 0";

	// The designer drags the mover at key 1: the key follows.
	M->CurrentKey = 1;
	// The key is stored relative to the base, so dragging the mover to Z 150 over a base of 30
	// gives an offset of 120.
	M->Location = FVector(10, 20, 150);
	M->PostEditMove();
	EXPECT_EQ(M->KeyPosition[1], FVector(0, 0, 120));
	M->CurrentKey = 200;
	M->PostEditChange();
	EXPECT_EQ(M->CurrentKey, 23);
}

/*-----------------------------------------------------------------------------
    Hostile values.
-----------------------------------------------------------------------------*/

namespace
{
// Runs Body in the child process of a death test and does not return. The exit code carries the
// result: 0 for finite values, 3 for values that are not.
template <class F> void RunHostileChild(F&& Body)
{
	// Caps the child at 20 seconds of CPU time. A bad value that sends the physics into an endless
	// loop then ends the child by a signal, which fails the case instead of hanging the whole run.
	rlimit Limit;
	Limit.rlim_cur = Limit.rlim_max = 20;
	setrlimit(RLIMIT_CPU, &Limit);
	exit(Body() ? 0 : 3);
}
} // namespace

TEST_F(FMoverTest, HostileValuesStayFinite)
{
	// Each case spoils one value in an otherwise working actor. Kind chooses the physics mode, and
	// Apply may cast to the mover or pawn class only because Kind made an actor of that class.
	struct FCase
	{
		const char* Name;
		INT Kind; // 0 mover, 1 spider pawn, 2 hovering pawn, 3 flying pawn, 4 falling actor
		void (*Apply)(AActor*);
	} Cases[] = {
	    {"CurrentKey 200", 0, [](AActor* A) { static_cast<AMover*>(A)->CurrentKey = 200; }},
	    {"MoveAlpha 1.5", 0, [](AActor* A) { static_cast<AMover*>(A)->MoveAlpha = 1.5f; }},
	    {"MoveRate NaN", 0, [](AActor* A) { static_cast<AMover*>(A)->MoveRate = NAN; }},
	    {"MoveRate 1e30", 0, [](AActor* A) { static_cast<AMover*>(A)->MoveRate = 1e30f; }},
	    {"spider huge velocity", 1, [](AActor* A) { A->Velocity = FVector(1e30f, 0, 0); }},
	    {"spider huge acceleration", 1, [](AActor* A) { A->Acceleration = FVector(3e38f, 3e38f, 0); }},
	    {"hover height 0", 2, [](AActor* A) { A->CollisionHeight = 0.f; }},
	    {"hover AirSpeed 0", 2, [](AActor* A) { static_cast<APawn*>(A)->AirSpeed = 0.f; }},
	    {"fly AirSpeed 0", 3, [](AActor* A) { static_cast<APawn*>(A)->AirSpeed = 0.f; }},
	    {"fall Mass 0", 4, [](AActor* A) { A->Mass = 0.f; }},
	};
	for (const FCase& C : Cases)
	{
		// The body runs in a separate process, so a crash or hang fails one case and the next
		// still runs. The actors it makes and the CPU limit do not reach the parent.
		EXPECT_EXIT(RunHostileChild(
		                [&]()
		                {
			                AActor* A = nullptr;
			                if (C.Kind == 0)
			                {
				                AMover* M = MakeMover();
				                Start(M, 1, 0.5f);
				                A = M;
			                }
			                else if (C.Kind == 4)
			                {
				                A = Make(FOtherClasses::Get().Actor, FVector(0, 0, 0), 0);
				                A->Physics = PHYS_Falling;
			                }
			                else
			                {
				                APawn* P = MakePawn(FVector(0, 0, FloorZ + 60.f), 1, 10.f, 10.f);
				                P->HoverSoundActor = Make(FOtherClasses::Get().Actor, FVector(0, 0, 0), 0);
				                P->Physics = C.Kind == 1 ? PHYS_Spider : C.Kind == 2 ? PHYS_Hovering : PHYS_Flying;
				                P->Floor = FVector(0, 0, 1);
				                P->Acceleration = FVector(1000, 0, 0);
				                A = P;
			                }
			                // The bad value goes in after all the setup. Start writes CurrentKey,
			                // MoveAlpha and MoveRate, the very fields the mover cases spoil, so
			                // applying it earlier would be undone.
			                C.Apply(A);
			                // Fifty ticks give a bad value time to spread from one field to the
			                // others. The loop ends early if the physics destroys the actor, which
			                // counts as an accepted outcome as long as its last position and
			                // velocity are finite.
			                for (INT i = 0; i < 50 && !A->bDeleteMe; i++)
				                A->performPhysics(0.05f);
			                return FiniteVector(A->Location) && FiniteVector(A->Velocity);
		                }),
		            ::testing::ExitedWithCode(0), "")
		    << C.Name;
	}
}
