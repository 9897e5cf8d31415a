// The physics fixture: the package "PhysicsGame" (System/PhysicsGame.q)
// with a logging pawn and a logging lift, and the map "PhysicsFixture"
// (Maps/PhysicsFixture.krv): the kit's zoned room (floor at Z -256) with a
// step of 30, a ramp whose top has normal Z 0.72, a ladder volume against
// the west wall, a water volume and a lift (a brush mover with key 1 at
// (0, 0, 256)). Two pawns fall at the start: the walker lands, walks east
// over the step into the east wall; the swimmer lands, walks east into the
// water and out again to the wall. Every logged line names where the actor
// is ("PhysicsPawn Landed at X,Y,Z").
#include "BspKit.h"
#include "ContentBuilder.h"
#include "FixtureWriting.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"

#include <initializer_list>

namespace
{
const FLOAT PhysFxFloor = -256.f;

// Log("<Tag> <Event> at " $ string(Location), 'ScriptLog').
void PhysFxLogHere(FScriptAssembler& A, const FString& Text)
{
	UProperty* Location = FindField<UProperty>(AActor::StaticClass(), TEXT("Location"));
	A.Native(231)
	    .Native(112)
	    .StringConst(*(Text + TEXT(" at ")))
	    .Token(EX_PrimitiveCast)
	    .Byte(CST_VectorToString)
	    .InstanceVar(Location)
	    .EndParms()
	    .NameConst(FName(TEXT("ScriptLog")))
	    .EndParms();
}

// One event of the fixture's classes: its parameters and what it does
// after its log line.
struct FPhysFxEvent
{
	const TCHAR* Name;
	UBOOL bVector; // a vector parameter (a hit normal) first
	UClass* ObjectParm;
	void (*Extra)(FScriptAssembler& A);
};

UBOOL PhysFxEvents(FScriptClassBuilder& B, const TCHAR* Tag, std::initializer_list<FPhysFxEvent> Events)
{
	UStruct* Vector = FindObject<UStruct>(UObject::StaticClass(), TEXT("Vector"));
	for (const FPhysFxEvent& E : Events)
	{
		UFunction* F = B.AddFunction(E.Name);
		if (E.bVector)
			B.AddParm(F, TEXT("HitNormal"), FSkType::StructOf(Vector));
		if (E.ObjectParm)
			B.AddParm(F, TEXT("Other"), FSkType::Object(E.ObjectParm));
		FScriptAssembler A;
		PhysFxLogHere(A, FString::Printf(TEXT("%s %s"), Tag, E.Name));
		if (E.Extra)
			E.Extra(A);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	return !B.HasError();
}

// Acceleration = (2048, 0, 0): the pawn walks east.
void PhysFxWalkEast(FScriptAssembler& A)
{
	UProperty* Accel = FindField<UProperty>(AActor::StaticClass(), TEXT("Acceleration"));
	A.Token(EX_Let).InstanceVar(Accel).VectorConst(2048.f, 0.f, 0.f);
}

UBOOL MakePhysicsGameClasses(FString& Error)
{
	guard(MakePhysicsGameClasses);
	const TCHAR* Pkg = TEXT("PhysicsGame");
	{
		// PhysicsPawn: logs landing, walls and volume changes where it is;
		// every tick it accelerates east (a landing leaves only the
		// direction of the acceleration, so it is set again each tick).
		FScriptClassBuilder B(Pkg, TEXT("PhysicsPawn"), APawn::StaticClass());
		UFunction* Tick = B.AddFunction(TEXT("Tick"));
		B.AddParm(Tick, TEXT("DeltaTime"), FSkType::Float());
		FScriptAssembler TickCode;
		PhysFxWalkEast(TickCode);
		TickCode.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(Tick, TickCode);
		if (!PhysFxEvents(B, TEXT("PhysicsPawn"),
		                  {{TEXT("Landed"), 1, nullptr, nullptr},
		                   {TEXT("HitWall"), 1, AActor::StaticClass(), nullptr},
		                   {TEXT("PhysicsVolumeChange"), 0, APhysicsVolume::StaticClass(), nullptr}}) ||
		    !appFinishScriptClass(B, Error))
			return 0;
	}
	{
		// PhysicsLift: logs each key it reaches.
		FScriptClassBuilder B(Pkg, TEXT("PhysicsLift"), AMover::StaticClass());
		if (!PhysFxEvents(B, TEXT("PhysicsLift"), {{TEXT("KeyFrameReached"), 0, nullptr, nullptr}}) ||
		    !appFinishScriptClass(B, Error))
			return 0;
	}
	return 1;
	unguard;
}

struct FPhysFxMap
{
	ULevel* Level = nullptr;
	UPackage* Pkg = nullptr;
	FString Error;
	INT Models = 0;

	AActor* Spawn(UClass* Class, const FVector& Where)
	{
		AActor* A = Level->SpawnActor(Class, NAME_None, Where, FRotator(0, 0, 0), nullptr, 1, 0, nullptr, nullptr, 1);
		if (!A && !Error.Len())
			Error = FString::Printf(TEXT("could not place %s"), Class->GetName());
		return A;
	}
	// An actor of Class (a brush or a mover) whose brush has the planes.
	AActor* BrushActor(UClass* Class, const TArray<FPlane>& Planes, const FVector& Where)
	{
		UModel* M = appBspKitBuildConvex(Pkg, *FString::Printf(TEXT("PhysModel%i"), Models++), Planes, 0, 0, Error);
		AActor* A = M ? Spawn(Class, Where) : nullptr;
		if (!A)
			return nullptr;
		appFixtureSetBrush(A, M);
		return A;
	}
	ABrush* Brush(UClass* Class, const TArray<FPlane>& Planes)
	{
		return static_cast<ABrush*>(BrushActor(Class, Planes, FVector(0, 0, 0)));
	}
	// Solid world geometry of the given planes.
	UBOOL Solid(const TArray<FPlane>& Planes)
	{
		ABrush* B = Brush(ABrush::StaticClass(), Planes);
		if (!B)
			return 0;
		appFixtureMakeSolid(B);
		return 1;
	}
	template <class T> T* Volume(FLOAT X0, FLOAT X1, FLOAT Y0, FLOAT Y1, FLOAT Z0, FLOAT Z1)
	{
		T* V = static_cast<T*>(Brush(T::StaticClass(), appFixtureBoxPlanes(X0, X1, Y0, Y1, Z0, Z1)));
		if (!V)
			return nullptr;
		appFixtureMakeVolume(V);
		return V;
	}
	// A falling pawn of the logging class.
	APawn* Pawn(UClass* Class, const FVector& Where)
	{
		APawn* P = static_cast<APawn*>(Spawn(Class, Where));
		if (!P)
			return nullptr;
		P->CollisionRadius = 22.f;
		P->CollisionHeight = 44.f;
		P->bCollideActors = P->bCollideWorld = P->bBlockActors = 1;
		P->bBlockLineTraces = P->bBlockExtentChecks = 1;
		P->bCanWalk = P->bCanSwim = P->bCanJump = 1;
		P->Health = 100;
		P->Physics = PHYS_Falling;
		// A pawn walks only under a controller; the controller's
		// destination lies far east, so the east wall is met squarely.
		AAIController* C = static_cast<AAIController*>(Spawn(AAIController::StaticClass(), Where));
		if (!C)
			return nullptr;
		C->Pawn = P;
		P->Controller = C;
		C->Destination = FVector(4096.f, Where.Y, Where.Z);
		return P;
	}
};
} // namespace

UBOOL appGeneratePhysicsFixture(const FContentContext& Context)
{
	guard(appGeneratePhysicsFixture);
	FString Error;
	UPackage* Game = FindObject<UPackage>(nullptr, TEXT("PhysicsGame"));
	if ((!Game || !FindObject<UClass>(Game, TEXT("PhysicsPawn"))) && !MakePhysicsGameClasses(Error))
	{
		Context.Report->Logf(TEXT("PhysicsGame: %s"), *Error);
		return 0;
	}
	Game = FindObject<UPackage>(nullptr, TEXT("PhysicsGame"));
	if (!Game || !Context.MakeFolder(TEXT("System")) ||
	    !appSaveGeneratedPackage(Context, Game, TEXT("System/PhysicsGame.q"), RF_Public))
		return 0;
	UClass* PawnClass = FindObject<UClass>(Game, TEXT("PhysicsPawn"));
	UClass* LiftClass = FindObject<UClass>(Game, TEXT("PhysicsLift"));

	const UBOOL SavedNaming = GTransientNaming;
	GTransientNaming = 1;
	FPhysFxMap M;
	M.Pkg = UObject::CreatePackage(nullptr, TEXT("PhysicsFixture"));
	M.Level = ULevel::CreateLevel(M.Pkg, FName(TEXT("MyLevel")), nullptr, 1);
	UModel* Room = appBspKitBuild(BSPKIT_Room, M.Pkg, M.Error);
	UBOOL bOk = Room != nullptr && PawnClass && LiftClass && Context.MakeFolder(TEXT("Maps"));
	if (bOk)
	{
		M.Level->Model = Room;
		AZoneInfo* Zone = static_cast<AZoneInfo*>(M.Spawn(AZoneInfo::StaticClass(), FVector(0, 0, 0)));
		bOk = Zone && M.Spawn(APlayerStart::StaticClass(), FVector(-400, 0, -150));
		if (Zone)
			Room->Zones[1].ZoneActor = Zone;
	}
	if (bOk)
	{
		ALevelInfo* Info = M.Level->GetLevelInfo();
		Info->bWorldGeometry = 1;
		Info->DefaultGameType = TEXT("TestGame.TestGame");
		// The step of 30 across the walker's way (south).
		bOk = M.Solid(appFixtureBoxPlanes(0.f, 200.f, -512.f, -300.f, PhysFxFloor, PhysFxFloor + 30.f));
		// The ramp in the middle, rising east: its top passes through
		// (0, 0, floor + 60) with normal Z 0.72.
		const FLOAT NZ = 0.72f;
		const FLOAT NX = appSqrt(1.f - NZ * NZ);
		TArray<FPlane> Ramp;
		Ramp.AddItem(FPlane(-NX, 0.f, NZ, NZ * (PhysFxFloor + 60.f)));
		Ramp.AddItem(FPlane(1, 0, 0, 150.f));
		// Cut off short of the floor (a lip of 21): a wedge's box centre
		// would lie on its slope, where the kit's hull check wants it
		// behind.
		Ramp.AddItem(FPlane(-1, 0, 0, 40.f));
		Ramp.AddItem(FPlane(0, 1, 0, 80.f));
		Ramp.AddItem(FPlane(0, -1, 0, 80.f));
		Ramp.AddItem(FPlane(0, 0, -1, -PhysFxFloor));
		bOk = bOk && M.Solid(Ramp);
		// The water (north), 90 deep.
		APhysicsVolume* Water =
		    M.Volume<APhysicsVolume>(100.f, 350.f, 150.f, 450.f, PhysFxFloor, PhysFxFloor + 90.f);
		if (Water)
		{
			Water->bWaterVolume = 1;
			Water->FluidFriction = 2.4f;
		}
		// The ladder against the west wall up to 250 above the floor.
		ALadderVolume* Ladder =
		    M.Volume<ALadderVolume>(-512.f, -440.f, 300.f, 420.f, PhysFxFloor, PhysFxFloor + 250.f);
		if (Ladder)
		{
			Ladder->ClimbDirection = FVector(0, 0, 1);
			Ladder->LadderFacing = FVector(-1, 0, 0);
			Ladder->LadderRotation = FRotator(0, 32768, 0);
		}
		// The lift: a 96 x 96 platform 16 thick, moving up 256 from the
		// start of play.
		AMover* Lift = static_cast<AMover*>(M.BrushActor(
		    LiftClass, appFixtureBoxPlanes(-48.f, 48.f, -48.f, 48.f, -8.f, 8.f), FVector(300, -150, -248)));
		if (Lift)
		{
			Lift->bCollideActors = 1;
			Lift->bBlockActors = 1;
			Lift->bBlockExtentChecks = 1;
			Lift->bBlockLineTraces = 1;
			Lift->CollisionRadius = 68.f;
			Lift->CollisionHeight = 8.f;
			Lift->Spawned();
			Lift->KeyPosition[1] = FVector(0, 0, 256);
			Lift->PrevPosition = Lift->Location;
			Lift->PrevRotation = Lift->Rotation;
			Lift->CurrentKey = 1;
			Lift->MoveAlpha = 0.f;
			Lift->MoveRate = 0.5f;
			Lift->bInterpolating = 1;
			Lift->Physics = PHYS_MovingBrush;
		}
		// The walker (south-west) and the swimmer (north-west), both high
		// above the floor.
		APawn* Walker = M.Pawn(PawnClass, FVector(-250, -400, -100));
		APawn* Swimmer = M.Pawn(PawnClass, FVector(-250, 300, -100));
		bOk = bOk && Water && Ladder && Lift && Walker && Swimmer;
		if (bOk)
			bOk = appSaveGeneratedPackage(Context, M.Pkg, TEXT("Maps/PhysicsFixture.krv"), 0, M.Level);
	}
	GTransientNaming = SavedNaming;
	if (!bOk)
		Context.Report->Logf(TEXT("PhysicsFixture: %s"), M.Error.Len() ? *M.Error : TEXT("could not build the map"));
	return bOk;
	unguard;
}
