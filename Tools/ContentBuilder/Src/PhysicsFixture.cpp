// The physics fixture: the package "PhysicsGame" (System/PhysicsGame.q)
// with a logging pawn and its bot, lift, trigger, launcher, projectile and
// tracer, and
// the map "PhysicsFixture" (Maps/PhysicsFixture.krv): the kit's zoned room
// (floor at Z -256) with a step of 30, a ramp whose top has normal Z 0.72,
// a ledge against the west wall with a ladder volume on its face, a water
// volume and a lift (a brush mover with key 1 at (0, 0, 256)). Four pawns
// fall at the start: the walker lands and its bot (a PhysicsBot, whose state
// code moves it with a latent MoveTo) walks it east over the step and
// through the trigger into the east wall and along it; the swimmer lands, walks
// east into the water and out again to the wall; the climber walks west,
// climbs the ladder onto the ledge and walks there to the west wall; the
// rider lands on the lift and rides it up. The launcher fires one
// projectile at the east wall, where it explodes; the tracer traces a line
// into the ledge. Every logged line names where the actor is ("PhysicsPawn
// Landed at X,Y,Z Walker").
// A fifth pawn, the animation game's TestAnimPawn showing the figure (tag
// "Animated"), stands south-west at rest for the movement-animation tests.
#include "BspKit.h"
#include "ContentBuilder.h"
#include "FixtureWriting.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"

#include <functional>
#include <initializer_list>

namespace
{
const FLOAT PhysFxFloor = -256.f;

FPhysFxPiece PhysFxLocation()
{
	return PhysFxString(CST_VectorToString, PhysFxProp(AActor::StaticClass(), TEXT("Location")));
}

// string(Pawn.<Member>) in a controller's code; Size is the host size of
// the member's value.
FPhysFxPiece PhysFxPawnString(BYTE Cast, UProperty* Member, BYTE Size)
{
	UProperty* PawnProp = PhysFxProp(AController::StaticClass(), TEXT("Pawn"));
	return [Cast, Member, Size, PawnProp](FScriptAssembler& A)
	{
		A.Token(EX_PrimitiveCast).Byte(Cast);
		A.Token(EX_Context).InstanceVar(PawnProp).ContextMember(Size).InstanceVar(Member).EndSkip();
	};
}

// What an event's line holds after "<Class> <Event> at X,Y,Z".
enum EPhysFxLine
{
	PHYSFX_Plain,  // nothing more
	PHYSFX_Tag,    // " <Tag>"
	PHYSFX_OnBase, // " <Tag> on <Base> physics <Physics>"
	PHYSFX_ByOther // " by <Other's Tag>"
};

// One event of the fixture's classes: its parameters, its line and what
// it does after its line (Other is the object parameter, if any).
struct FPhysFxEvent
{
	const TCHAR* Name;
	UBOOL bVector; // a vector parameter (a hit normal) first
	UClass* ObjectParm;
	EPhysFxLine Line;
	void (*Extra)(FScriptAssembler& A, UProperty* Other);
};

UBOOL PhysFxEvents(FScriptClassBuilder& B, const TCHAR* Tag, std::initializer_list<FPhysFxEvent> Events)
{
	UStruct* Vector = FindObject<UStruct>(UObject::StaticClass(), TEXT("Vector"));
	UProperty* TagProp = PhysFxProp(AActor::StaticClass(), TEXT("Tag"));
	UProperty* BaseProp = PhysFxProp(AActor::StaticClass(), TEXT("Base"));
	for (const FPhysFxEvent& E : Events)
	{
		UFunction* F = B.AddFunction(E.Name);
		if (E.bVector)
			B.AddParm(F, TEXT("HitNormal"), FSkType::StructOf(Vector));
		UProperty* Other = E.ObjectParm ? B.AddParm(F, TEXT("Other"), FSkType::Object(E.ObjectParm)) : nullptr;
		FScriptAssembler A;
		const FPhysFxPiece Head = PhysFxText(FString::Printf(TEXT("%s %s at "), Tag, E.Name));
		const FPhysFxPiece TagText = PhysFxString(CST_NameToString, TagProp);
		switch (E.Line)
		{
		case PHYSFX_Tag:
			PhysFxLog(A, {Head, PhysFxLocation(), PhysFxText(TEXT(" ")), TagText});
			break;
		case PHYSFX_OnBase:
			PhysFxLog(A, {Head, PhysFxLocation(), PhysFxText(TEXT(" ")), TagText, PhysFxText(TEXT(" on ")),
			              PhysFxString(CST_ObjectToString, BaseProp), PhysFxText(TEXT(" physics ")),
			              PhysFxString(CST_ByteToString, PhysFxProp(AActor::StaticClass(), TEXT("Physics")))});
			break;
		case PHYSFX_ByOther:
			// string(Other.Tag)
			PhysFxLog(A, {Head, PhysFxLocation(), PhysFxText(TEXT(" by ")),
			              [Other, TagProp](FScriptAssembler& X)
			              {
				              X.Token(EX_PrimitiveCast).Byte(CST_NameToString);
				              X.Token(EX_Context).LocalVar(Other).ContextMember(4).InstanceVar(TagProp).EndSkip();
			              }});
			break;
		default:
			PhysFxLog(A, {Head, PhysFxLocation()});
		}
		if (E.Extra)
			E.Extra(A, Other);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	return !B.HasError();
}

// A pawn entering a ladder volume climbs it, one entering water swims:
// if (LadderVolume(Other) != None) SetPhysics(PHYS_Ladder);
// else if (Other != None && Other.bWaterVolume) SetPhysics(PHYS_Swimming).
void PhysFxEnterVolume(FScriptAssembler& A, UProperty* Other)
{
	UProperty* Water = PhysFxProp(APhysicsVolume::StaticClass(), TEXT("bWaterVolume"));
	FSkLabel NoLadder = A.NewLabel();
	FSkLabel Done = A.NewLabel();
	A.JumpIfNot(NoLadder).Native(N_NotEqual_ObjectObject);
	A.Token(EX_DynamicCast).Object(ALadderVolume::StaticClass()).LocalVar(Other).NoObject().EndParms();
	A.Native(3970).ByteConst(PHYS_Ladder).EndParms();
	A.Jump(Done);
	A.Bind(NoLadder);
	A.JumpIfNot(Done).Native(N_NotEqual_ObjectObject).LocalVar(Other).NoObject().EndParms();
	A.JumpIfNot(Done).Token(EX_Context).LocalVar(Other).ContextMember(4);
	A.BoolVar(EX_InstanceVariable, Water).EndSkip();
	A.Native(3970).ByteConst(PHYS_Swimming).EndParms();
	A.Bind(Done);
}

// A projectile that hits a wall explodes there: its line, then Destroy().
void PhysFxExplode(FScriptAssembler& A, UProperty*)
{
	PhysFxLog(A, {PhysFxText(TEXT("PhysicsProjectile Explode at ")), PhysFxLocation()});
	A.Native(279).EndParms();
}

// The launcher fires once, east:
// Spawn(class'PhysicsProjectile').Velocity = vect(1200, 0, 0).
void PhysFxFire(FScriptAssembler& A, UProperty*)
{
	UClass* Projectile = FindObject<UClass>(ANY_PACKAGE, TEXT("PhysicsProjectile"));
	UProperty* Velocity = PhysFxProp(AActor::StaticClass(), TEXT("Velocity"));
	A.Token(EX_Let).Token(EX_Context).Native(278).ObjectConst(Projectile);
	A.Nothing().Nothing().Nothing().Nothing().EndParms();
	A.ContextMember(sizeof(FVector)).InstanceVar(Velocity).EndSkip();
	A.VectorConst(1200.f, 0.f, 0.f);
}

UBOOL MakePhysicsGameClasses(FString& Error)
{
	guard(MakePhysicsGameClasses);
	const TCHAR* Pkg = TEXT("PhysicsGame");
	UStruct* Vector = FindObject<UStruct>(UObject::StaticClass(), TEXT("Vector"));
	UClass* BotClass = nullptr;
	{
		// PhysicsBot: an AI controller whose state code drives its pawn.
		// PostBeginPlay enters the state "Walking", whose code is
		//   Begin:
		//     if (Pawn == None) stop;
		//     Log("PhysicsBot MoveTo at " $ string(Pawn.Location) $ " "
		//         $ string(Pawn.Tag) $ " toward " $ string(WalkTarget));
		//     MoveTo(WalkTarget, None, false);
		//     goto 'Begin';
		// The latent MoveTo steers the pawn (its acceleration) every tick
		// until the move's timer runs out; the target lies beyond the
		// room's wall, so the pawn meets the wall and slides along it.
		// Walls are not walked around (bWallAdjustEnabled is off).
		FScriptClassBuilder B(Pkg, TEXT("PhysicsBot"), AAIController::StaticClass());
		UProperty* WalkTarget = B.AddProperty(TEXT("WalkTarget"), FSkType::StructOf(Vector));
		UProperty* PawnProp = PhysFxProp(AController::StaticClass(), TEXT("Pawn"));
		B.SetDefaultBool(TEXT("bWallAdjustEnabled"), 0);
		UState* Walking = B.AddState(TEXT("Walking"));
		FScriptAssembler A;
		const FSkLabel Begin = A.NewLabel(TEXT("Begin"));
		const FSkLabel NoPawn = A.NewLabel();
		A.Bind(Begin);
		A.JumpIfNot(NoPawn).Native(N_NotEqual_ObjectObject).InstanceVar(PawnProp).NoObject().EndParms();
		PhysFxLog(A, {PhysFxText(TEXT("PhysicsBot MoveTo at ")),
		              PhysFxPawnString(CST_VectorToString, PhysFxProp(AActor::StaticClass(), TEXT("Location")),
		                               BYTE(sizeof(FVector))),
		              PhysFxText(TEXT(" ")),
		              PhysFxPawnString(CST_NameToString, PhysFxProp(AActor::StaticClass(), TEXT("Tag")), 4),
		              PhysFxText(TEXT(" toward ")), PhysFxString(CST_VectorToString, WalkTarget)});
		A.Native(500).InstanceVar(WalkTarget).NoObject().False().EndParms();
		A.Jump(Begin);
		A.Bind(NoPawn);
		A.Token(EX_Stop);
		TArray<FSkLabel> Labels;
		Labels.AddItem(Begin);
		const INT Table = A.LabelTable(Labels);
		B.SetStateCode(Walking, A, Table);
		UFunction* F = B.AddFunction(TEXT("PostBeginPlay"));
		FScriptAssembler P;
		P.Native(113).NameConst(FName(TEXT("Walking"))).Nothing().EndParms();
		P.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, P);
		if (!WalkTarget || !PawnProp || !appFinishScriptClass(B, Error))
			return 0;
		BotClass = B.GetClass();
	}
	{
		// PhysicsPawn: logs landing, walls, volume changes and (on its
		// timer) where it is, what it stands on and its physics. Unless its
		// controller is a PhysicsBot, which steers it, every tick it
		// accelerates by its WalkAccel (a landing leaves only the direction
		// of the acceleration, so it is set again each tick):
		//   if (PhysicsBot(Controller) == None) Acceleration = WalkAccel;
		// It climbs the ladder volumes it enters and swims in the water it
		// enters.
		FScriptClassBuilder B(Pkg, TEXT("PhysicsPawn"), APawn::StaticClass());
		UProperty* WalkAccel = B.AddProperty(TEXT("WalkAccel"), FSkType::StructOf(Vector));
		B.SetDefaultFloat(TEXT("LadderSpeed"), 200.f);
		UFunction* Tick = B.AddFunction(TEXT("Tick"));
		B.AddParm(Tick, TEXT("DeltaTime"), FSkType::Float());
		FScriptAssembler TickCode;
		const FSkLabel Driven = TickCode.NewLabel();
		TickCode.JumpIfNot(Driven).Native(N_EqualEqual_ObjectObject);
		TickCode.Token(EX_DynamicCast)
		    .Object(BotClass)
		    .InstanceVar(PhysFxProp(APawn::StaticClass(), TEXT("Controller")));
		TickCode.NoObject().EndParms();
		TickCode.Token(EX_Let)
		    .InstanceVar(PhysFxProp(AActor::StaticClass(), TEXT("Acceleration")))
		    .InstanceVar(WalkAccel);
		TickCode.Bind(Driven);
		TickCode.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(Tick, TickCode);
		if (!WalkAccel ||
		    !PhysFxEvents(
		        B, TEXT("PhysicsPawn"),
		        {{TEXT("Landed"), 1, nullptr, PHYSFX_Tag, nullptr},
		         {TEXT("HitWall"), 1, AActor::StaticClass(), PHYSFX_Tag, nullptr},
		         {TEXT("PhysicsVolumeChange"), 0, APhysicsVolume::StaticClass(), PHYSFX_Tag, PhysFxEnterVolume},
		         {TEXT("Timer"), 0, nullptr, PHYSFX_OnBase, nullptr}}) ||
		    !appFinishScriptClass(B, Error))
			return 0;
	}
	{
		// PhysicsLift: logs each key it reaches.
		FScriptClassBuilder B(Pkg, TEXT("PhysicsLift"), AMover::StaticClass());
		if (!PhysFxEvents(B, TEXT("PhysicsLift"), {{TEXT("KeyFrameReached"), 0, nullptr, PHYSFX_Plain, nullptr}}) ||
		    !appFinishScriptClass(B, Error))
			return 0;
	}
	{
		// PhysicsTrigger: logs who touches it and who leaves it.
		FScriptClassBuilder B(Pkg, TEXT("PhysicsTrigger"), ATrigger::StaticClass());
		if (!PhysFxEvents(B, TEXT("PhysicsTrigger"),
		                  {{TEXT("Touch"), 0, AActor::StaticClass(), PHYSFX_ByOther, nullptr},
		                   {TEXT("UnTouch"), 0, AActor::StaticClass(), PHYSFX_ByOther, nullptr}}) ||
		    !appFinishScriptClass(B, Error))
			return 0;
	}
	{
		// PhysicsProjectile: flies as a projectile; a wall hit logs, then
		// it explodes and destroys itself.
		FScriptClassBuilder B(Pkg, TEXT("PhysicsProjectile"), AProjectile::StaticClass());
		B.SetDefaultByte(TEXT("Physics"), PHYS_Projectile);
		B.SetDefaultFloat(TEXT("MaxSpeed"), 2000.f);
		B.SetDefaultFloat(TEXT("CollisionRadius"), 4.f);
		B.SetDefaultFloat(TEXT("CollisionHeight"), 4.f);
		B.SetDefaultBool(TEXT("bCollideActors"), 1);
		B.SetDefaultBool(TEXT("bCollideWorld"), 1);
		B.SetDefaultBool(TEXT("bCanMove"), 1);
		if (!PhysFxEvents(B, TEXT("PhysicsProjectile"),
		                  {{TEXT("HitWall"), 1, AActor::StaticClass(), PHYSFX_Plain, PhysFxExplode}}) ||
		    !appFinishScriptClass(B, Error))
			return 0;
	}
	{
		// PhysicsLauncher: fires one projectile when its timer runs out.
		FScriptClassBuilder B(Pkg, TEXT("PhysicsLauncher"), AActor::StaticClass());
		if (!PhysFxEvents(B, TEXT("PhysicsLauncher"), {{TEXT("Timer"), 0, nullptr, PHYSFX_Plain, PhysFxFire}}) ||
		    !appFinishScriptClass(B, Error))
			return 0;
	}
	{
		// PhysicsTracer: when its timer runs out, traces the world 300
		// units west and logs what it hit, where and the hit normal:
		// "PhysicsTracer Trace hit <Actor> at X,Y,Z normal X,Y,Z".
		FScriptClassBuilder B(Pkg, TEXT("PhysicsTracer"), AActor::StaticClass());
		UFunction* F = B.AddFunction(TEXT("Timer"));
		UProperty* HitLocation = B.AddLocal(F, TEXT("HitLocation"), FSkType::StructOf(Vector));
		UProperty* HitNormal = B.AddLocal(F, TEXT("HitNormal"), FSkType::StructOf(Vector));
		UProperty* HitActor = B.AddLocal(F, TEXT("HitActor"), FSkType::Object(AActor::StaticClass()));
		UProperty* Location = PhysFxProp(AActor::StaticClass(), TEXT("Location"));
		FScriptAssembler A;
		// HitActor = Trace(HitLocation, HitNormal, Location - vect(300, 0, 0));
		A.Token(EX_Let).LocalVar(HitActor).Native(277).LocalVar(HitLocation).LocalVar(HitNormal);
		A.Native(216).InstanceVar(Location).VectorConst(300.f, 0.f, 0.f).EndParms();
		A.Nothing().Nothing().Nothing().Nothing().EndParms();
		PhysFxLog(A, {PhysFxText(TEXT("PhysicsTracer Trace hit ")), PhysFxString(CST_ObjectToString, HitActor, 1),
		              PhysFxText(TEXT(" at ")), PhysFxString(CST_VectorToString, HitLocation, 1),
		              PhysFxText(TEXT(" normal ")), PhysFxString(CST_VectorToString, HitNormal, 1)});
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
		if (!HitLocation || !HitNormal || !HitActor || !appFinishScriptClass(B, Error))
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

	AActor* Spawn(UClass* Class, const FVector& Where) { return appFixturePlace(Level, Class, Where, Error); }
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
	// A falling pawn of the logging class, under a controller of
	// ControllerClass, 22 by 44.
	APawn* Pawn(UClass* Class, const FVector& Where, UClass* ControllerClass)
	{
		return appPlaceFallingPawn(Level, Class, Where, ControllerClass, 22.f, 44.f, Error);
	}
};
} // namespace

namespace
{
// A pawn of the fixture, tagged, logging where it is four times a second,
// heading toward a far destination (its start plus 8 times Heading): with
// a BotClass its bot walks it there (the target at standing height over
// the floor); without, it accelerates by Heading each tick.
APawn* PhysFxPawn(FPhysFxMap& M, UClass* Class, const TCHAR* Tag, const FVector& Where, const FVector& Heading,
                  UClass* BotClass = nullptr)
{
	APawn* P = M.Pawn(Class, Where, BotClass ? BotClass : AAIController::StaticClass());
	UProperty* Walk = FindField<UProperty>(Class, TEXT("WalkAccel"));
	UProperty* Target = BotClass ? FindField<UProperty>(BotClass, TEXT("WalkTarget")) : nullptr;
	if (!P || !Walk || !P->Controller || (BotClass && !Target))
		return nullptr;
	P->Tag = FName(Tag);
	P->Controller->Destination = Where + Heading * 8.f;
	if (Target)
	{
		P->Controller->Destination.Z = PhysFxFloor + P->CollisionHeight;
		*reinterpret_cast<FVector*>(reinterpret_cast<BYTE*>(P->Controller) + Target->Offset) =
		    P->Controller->Destination;
	}
	else
		*reinterpret_cast<FVector*>(reinterpret_cast<BYTE*>(P) + Walk->Offset) = Heading;
	P->TimerInterval = 0.25f;
	P->bTimerRepeats = 1;
	return P;
}

// One of the other logging actors, its timer running out after Timer
// seconds (none when 0); a trigger collides with actors (a pawn's move is
// a swept box, which finds only actors that block extent checks).
AActor* PhysFxTimed(FPhysFxMap& M, UClass* Class, const FVector& Where, FLOAT Timer)
{
	AActor* A = Class ? M.Spawn(Class, Where) : nullptr;
	if (!A)
		return nullptr;
	A->TimerInterval = Timer;
	if (A->IsA(ATrigger::StaticClass()))
	{
		A->CollisionRadius = 40.f;
		A->CollisionHeight = 60.f;
		A->bCollideActors = 1;
		A->bBlockExtentChecks = 1;
	}
	return A;
}
} // namespace

APawn* appPlaceFallingPawn(ULevel* Level, UClass* Class, const FVector& Where, UClass* ControllerClass, FLOAT Radius,
                           FLOAT Height, FString& Error)
{
	APawn* P = static_cast<APawn*>(appFixturePlace(Level, Class, Where, Error));
	if (!P)
		return nullptr;
	P->CollisionRadius = Radius;
	P->CollisionHeight = Height;
	P->bCollideActors = P->bCollideWorld = P->bBlockActors = 1;
	P->bBlockLineTraces = P->bBlockExtentChecks = 1;
	P->bCanWalk = P->bCanSwim = P->bCanJump = 1;
	P->Health = 100;
	P->Physics = PHYS_Falling;
	// A pawn walks only under a controller; the controller's destination
	// lies far east, so an east wall is met squarely.
	AAIController* C = static_cast<AAIController*>(appFixturePlace(Level, ControllerClass, Where, Error));
	if (!C)
		return nullptr;
	C->Pawn = P;
	P->Controller = C;
	C->Destination = FVector(4096.f, Where.Y, Where.Z);
	return P;
}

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
	UClass* BotClass = FindObject<UClass>(Game, TEXT("PhysicsBot"));
	// The animated pawn: the animation game's class showing the figure.
	for (const TCHAR* Import : {TEXT("System/AnimGame.q"), TEXT("Sounds/SoundFixture.qax")})
		UObject::LoadPackage(nullptr, *Context.Path(Import), LF_Quiet | LF_NoWarning);
	UObject* Figures = UObject::LoadPackage(nullptr, *Context.Path(TEXT("Animations/Figure.qkx")), LF_Quiet | LF_NoWarning);
	USkeletalMesh* Figure = Figures ? FindObject<USkeletalMesh>(Figures, TEXT("Figure")) : nullptr;
	UClass* AnimPawnClass = FindObject<UClass>(ANY_PACKAGE, TEXT("TestAnimPawn"));
	if (!Figure || !AnimPawnClass)
	{
		Context.Report->Log(TEXT("PhysicsFixture: no TestAnimPawn class or no Figure"));
		return 0;
	}

	const UBOOL SavedNaming = GTransientNaming;
	GTransientNaming = 1;
	FPhysFxMap M;
	M.Pkg = UObject::CreatePackage(nullptr, TEXT("PhysicsFixture"));
	M.Level = appStartMapLevel(M.Pkg);
	UModel* Room = appBspKitBuild(BSPKIT_Room, M.Pkg, M.Error);
	UBOOL bOk = Room != nullptr && PawnClass && LiftClass && BotClass && Context.MakeFolder(TEXT("Maps"));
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
		APhysicsVolume* Water = M.Volume<APhysicsVolume>(100.f, 350.f, 150.f, 450.f, PhysFxFloor, PhysFxFloor + 90.f);
		if (Water)
		{
			Water->bWaterVolume = 1;
			Water->FluidFriction = 2.4f;
		}
		// The ledge against the west wall, 200 high, with the ladder on its
		// face up to 220 above the floor: a climber leaving the ladder's top
		// stands on the ledge.
		bOk = bOk && M.Solid(appFixtureBoxPlanes(-512.f, -420.f, 260.f, 460.f, PhysFxFloor, PhysFxFloor + 200.f));
		ALadderVolume* Ladder = M.Volume<ALadderVolume>(-420.f, -370.f, 300.f, 420.f, PhysFxFloor, PhysFxFloor + 220.f);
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
			appFixtureStartMover(Lift, 68.f, 8.f, FVector(0, 0, 256), 0.5f);
		// The walker (south-west, walked by its bot a little north of
		// east, so that it slides along the east wall), the swimmer
		// (north-west), the climber (heading west to the ladder), all high
		// above the floor, and the rider just above the lift.
		APawn* Walker =
		    PhysFxPawn(M, PawnClass, TEXT("Walker"), FVector(-250, -420, -100), FVector(2048, 300, 0), BotClass);
		APawn* Swimmer = PhysFxPawn(M, PawnClass, TEXT("Swimmer"), FVector(-250, 300, -100), FVector(2048, 0, 0));
		APawn* Climber = PhysFxPawn(M, PawnClass, TEXT("Climber"), FVector(-300, 360, -150), FVector(-2048, 0, 0));
		APawn* Rider = PhysFxPawn(M, PawnClass, TEXT("Rider"), FVector(300, -150, -240 + 44 + 1), FVector(0, 0, 0));
		bOk = bOk && Water && Ladder && Lift && Walker && Swimmer && Climber && Rider;
		// The animated pawn stands south-west, off every other pawn's way.
		if (bOk)
		{
			APawn* Animated = M.Pawn(AnimPawnClass, FVector(-250, -150, PhysFxFloor + 44.f + 1.f), AAIController::StaticClass());
			bOk = Animated != nullptr;
			if (Animated)
			{
				Animated->Tag = FName(TEXT("Animated"));
				Animated->Mesh = Figure;
				Animated->DrawScale = 1.f;
				Animated->DrawScale3D = FVector(1, 1, 1);
			}
		}
		// The trigger on the walker's way, well east of the step.
		if (bOk)
			bOk = PhysFxTimed(M, FindObject<UClass>(Game, TEXT("PhysicsTrigger")), FVector(360, -330, -200), 0.f) &&
			      // The launcher, 256 above the floor, fires east after half
			      // a second (over the ramp, the lift and the pawns).
			      PhysFxTimed(M, FindObject<UClass>(Game, TEXT("PhysicsLauncher")), FVector(-300, 0, 0), 0.5f) &&
			      // The tracer, east of the ledge's face, looks west.
			      PhysFxTimed(M, FindObject<UClass>(Game, TEXT("PhysicsTracer")), FVector(-300, 440, -100), 0.2f);
		if (bOk)
			bOk = appSaveGeneratedPackage(Context, M.Pkg, TEXT("Maps/PhysicsFixture.krv"), 0, M.Level);
	}
	GTransientNaming = SavedNaming;
	if (!bOk)
		Context.Report->Logf(TEXT("PhysicsFixture: %s"), M.Error.Len() ? *M.Error : TEXT("could not build the map"));
	return bOk;
	unguard;
}
