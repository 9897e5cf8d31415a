// The arena: "Maps/ArenaMap.krv", a map large enough for a crowd of
// players and for relevancy to mean something. Sixteen rooms in a four by
// four grid, each joined to its neighbours by a corridor, the walls
// between them solid, so that a player in one room sees into the next only
// down a corridor. Four player starts a room (64 in all), a pickup in the
// middle of each room and a door (a mover) in four corridors, which rises
// when play begins. Its game type, ArenaGame, is the test game's, and
// gives every player who joins a pawn at the next player start. The
// layout's numbers are in ArenaLayout.h, which the tests read too.
#include "ArenaLayout.h"
#include "BspKit.h"
#include "ContentBuilder.h"
#include "FixtureWriting.h"

namespace
{
// The arena's regions: every room and corridor empty, the rest solid.
TArray<FBspKitRegion> ArenaRegions()
{
	TArray<FBspKitRegion> Regions;
	auto Empty = [&](FLOAT X0, FLOAT X1, FLOAT Y0, FLOAT Y1, FLOAT Z0, FLOAT Z1)
	{
		FBspKitRegion R;
		R.Planes = appFixtureBoxPlanes(X0, X1, Y0, Y1, Z0, Z1);
		R.bSolid = 0;
		Regions.AddItem(R);
	};
	const FLOAT H = ARENA_ROOM_HALF, C = ARENA_CORRIDOR_HALF;
	for (INT i = 0; i < ARENA_GRID; i++)
		for (INT j = 0; j < ARENA_GRID; j++)
		{
			const FVector Centre = appArenaRoomCentre(i, j);
			Empty(Centre.X - H, Centre.X + H, Centre.Y - H, Centre.Y + H, ARENA_FLOOR_Z, ARENA_CEILING_Z);
		}
	for (INT i = 0; i < ARENA_GRID; i++)
		for (INT j = 0; j < ARENA_GRID; j++)
		{
			const FVector Centre = appArenaRoomCentre(i, j);
			// Towards +X and towards +Y.
			if (i + 1 < ARENA_GRID)
				Empty(Centre.X + H, Centre.X + ARENA_SPACING - H, Centre.Y - C, Centre.Y + C, ARENA_FLOOR_Z,
				      ARENA_CORRIDOR_TOP_Z);
			if (j + 1 < ARENA_GRID)
				Empty(Centre.X - C, Centre.X + C, Centre.Y + H, Centre.Y + ARENA_SPACING - H, ARENA_FLOOR_Z,
				      ARENA_CORRIDOR_TOP_Z);
		}
	return Regions;
}

struct FArenaMap
{
	ULevel* Level = nullptr;
	UPackage* Pkg = nullptr;
	FString Error;
	INT Models = 0;

	AActor* Spawn(UClass* Class, const FVector& Where) { return appFixturePlace(Level, Class, Where, Error); }
};

// ArenaPickup: a pickup that stands in a room (the test game gives no
// inventory for it).
UClass* MakeArenaPickup(UPackage* Pkg, FString& Error)
{
	FScriptClassBuilder B(Pkg->GetName(), TEXT("ArenaPickup"), APickup::StaticClass());
	B.SetDefaultFloat(TEXT("CollisionRadius"), 24.f);
	B.SetDefaultFloat(TEXT("CollisionHeight"), 24.f);
	B.SetDefaultBool(TEXT("bCollideActors"), 1);
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}
// ArenaPawn: a test pawn that other players' clients see (simulated).
UClass* MakeArenaPawn(UPackage* Pkg, FString& Error)
{
	UClass* TestPawn = FindObject<UClass>(ANY_PACKAGE, TEXT("TestPawn"));
	if (!TestPawn)
		return nullptr;
	FScriptClassBuilder B(Pkg->GetName(), TEXT("ArenaPawn"), TestPawn);
	B.SetDefaultByte(TEXT("RemoteRole"), ROLE_SimulatedProxy);
	// Ten updates a second at most, its position packed (sent when its
	// velocity changes, and now and then while it stands).
	B.SetDefaultFloat(TEXT("NetUpdateRate"), 10.f);
	B.SetDefaultFloat(TEXT("NetPriority"), 2.f);
	B.SetDefaultBool(TEXT("bPackedPawnPosition"), 1);
	// Walls stop it.
	B.SetDefaultBool(TEXT("bCollideWorld"), 1);
	B.SetDefaultFloat(TEXT("CollisionRadius"), 24.f);
	B.SetDefaultFloat(TEXT("CollisionHeight"), 48.f);
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

// ArenaPlayerController: the test game's player controller whose pawn
// walks to the spots its client sends, and when it
// goes (its player left: the connection closed and took the controller
// with it) its pawn goes too, before the test controller's own Destroyed:
//   event Destroyed() { if (Pawn != None) Pawn.Destroy(); Super.Destroyed(); }
UClass* MakeArenaPlayerController(UPackage* Pkg, FString& Error)
{
	UClass* TestController = FindObject<UClass>(ANY_PACKAGE, TEXT("TestPlayerController"));
	UFunction* SuperDestroyed = TestController ? FindField<UFunction>(TestController, TEXT("Destroyed")) : nullptr;
	UProperty* PawnProp = FindField<UProperty>(AController::StaticClass(), TEXT("Pawn"));
	if (!SuperDestroyed || !PawnProp)
	{
		Error = TEXT("ArenaPlayerController: no TestPlayerController, its Destroyed or the Pawn field");
		return nullptr;
	}
	FScriptClassBuilder B(Pkg->GetName(), TEXT("ArenaPlayerController"), TestController);
	B.SetDefaultFloat(TEXT("NetUpdateRate"), 10.f);
	B.SetDefaultFloat(TEXT("NetPriority"), 3.f);
	// TakeSpot(Spot), the spot of each of its client's moves (ServerMoveTo):
	//   if (Pawn != None) { Step = Pawn.Location; Pawn.Move(Spot - Step);
	//                       Pawn.Velocity = (Pawn.Location - Step) * 10; }
	// the pawn walks there as far as walls let it; its velocity is the step
	// it took over a tenth of a second (a client sends ten moves a second),
	// so the others' clients get its position with each step (a pawn's
	// packed position goes out when its velocity changes), and a pawn that
	// takes no step (its client sends the spot it stands on, or a wall
	// stops it) stands still.
	UProperty* Location = FindField<UProperty>(AActor::StaticClass(), TEXT("Location"));
	UProperty* Velocity = FindField<UProperty>(AActor::StaticClass(), TEXT("Velocity"));
	UStruct* Vector = FindObject<UStruct>(UObject::StaticClass(), TEXT("Vector"));
	UFunction* Take = Location && Velocity && Vector ? B.AddFunction(TEXT("TakeSpot")) : nullptr;
	if (!Take)
	{
		Error = TEXT("ArenaPlayerController: no Location, Velocity or Vector");
		return nullptr;
	}
	UProperty* Spot = B.AddParm(Take, TEXT("Spot"), FSkType::StructOf(Vector));
	UProperty* Step = B.AddLocal(Take, TEXT("Step"), FSkType::StructOf(Vector));
	{
		const BYTE VecSize = BYTE(sizeof(FVector));
		FScriptAssembler A;
		const FSkLabel NoPawn = A.NewLabel();
		A.JumpIfNot(NoPawn).Native(N_NotEqual_ObjectObject).InstanceVar(PawnProp).NoObject().EndParms();
		auto PawnLocation = [&]()
		{ A.Token(EX_Context).InstanceVar(PawnProp).ContextMember(VecSize).InstanceVar(Location).EndSkip(); };
		A.Token(EX_Let).LocalVar(Step);
		PawnLocation();
		A.Token(EX_Context).InstanceVar(PawnProp).ContextMember(4).Native(N_Move);
		A.Native(N_Subtract_VectorVector).LocalVar(Spot).LocalVar(Step).EndParms();
		A.EndParms().EndSkip();
		A.Token(EX_Let).Token(EX_Context).InstanceVar(PawnProp).ContextMember(VecSize).InstanceVar(Velocity).EndSkip();
		A.Native(N_Multiply_VectorFloat).Native(N_Subtract_VectorVector);
		PawnLocation();
		A.LocalVar(Step).EndParms().FloatConst(10.f).EndParms();
		A.Bind(NoPawn);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(Take, A);
	}
	UFunction* F = B.AddFunction(TEXT("Destroyed"));
	FScriptAssembler A;
	const FSkLabel NoPawn = A.NewLabel();
	A.JumpIfNot(NoPawn).Native(N_NotEqual_ObjectObject).InstanceVar(PawnProp).NoObject().EndParms();
	A.Token(EX_Context).InstanceVar(PawnProp).ContextMember(4).Native(279).EndParms().EndSkip();
	A.Bind(NoPawn);
	A.FinalFunction(SuperDestroyed).EndParms();
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

// ArenaGame: the test game, and every player who joins gets an ArenaPawn
// at the next player start (in the order the actor list holds them,
// round the 64), owned by the player's controller:
//   PostLogin(Other): Super.PostLogin(Other); i = 0;
//     foreach AllActors(class'PlayerStart', S) { if (i == NextStart) Spot = S; i++; }
//     NextStart = (NextStart + 1) % 64 ... (as NextStart++ and a reset at 64)
//     P = Spawn(class'ArenaPawn', Other,, Spot.Location, Spot.Rotation);
//     if (P != None) { Other.Pawn = P; P.Controller = Other; }
// Its Login spawns an ArenaPlayerController, whose pawn leaves with it.
UClass* MakeArenaGame(UPackage* Pkg, FString& Error)
{
	UClass* Controller = MakeArenaPlayerController(Pkg, Error);
	if (!Controller)
		return nullptr;
	UClass* TestGame = FindObject<UClass>(ANY_PACKAGE, TEXT("TestGame"));
	UClass* TestPawn = MakeArenaPawn(Pkg, Error);
	UFunction* SuperPostLogin = TestGame ? FindField<UFunction>(TestGame, TEXT("PostLogin")) : nullptr;
	UProperty* PawnProp = FindField<UProperty>(AController::StaticClass(), TEXT("Pawn"));
	UProperty* ControllerProp = FindField<UProperty>(APawn::StaticClass(), TEXT("Controller"));
	UProperty* Location = FindField<UProperty>(AActor::StaticClass(), TEXT("Location"));
	UProperty* Rotation = FindField<UProperty>(AActor::StaticClass(), TEXT("Rotation"));
	if (!TestGame || !TestPawn || !SuperPostLogin || !PawnProp || !ControllerProp || !Location || !Rotation)
	{
		Error = TEXT("ArenaGame: no TestGame, TestPawn or their fields");
		return nullptr;
	}
	FScriptClassBuilder B(Pkg->GetName(), TEXT("ArenaGame"), TestGame);
	UProperty* NextStart = B.AddProperty(TEXT("NextStart"), FSkType::Int());
	UFunction* F = B.AddFunction(TEXT("PostLogin"));
	UProperty* Other = B.AddParm(F, TEXT("Other"), FSkType::Object(APlayerController::StaticClass()));
	UProperty* Start = B.AddLocal(F, TEXT("S"), FSkType::Object(APlayerStart::StaticClass()));
	UProperty* Spot = B.AddLocal(F, TEXT("Spot"), FSkType::Object(APlayerStart::StaticClass()));
	UProperty* Index = B.AddLocal(F, TEXT("i"), FSkType::Int());
	UProperty* NewPawn = B.AddLocal(F, TEXT("P"), FSkType::Object(APawn::StaticClass()));
	const BYTE PtrSize = BYTE(sizeof(void*));
	FScriptAssembler A;
	A.FinalFunction(SuperPostLogin).LocalVar(Other).EndParms();
	A.Token(EX_Let).LocalVar(Index).IntZero();
	const FSkLabel End = A.NewLabel(), NotThis = A.NewLabel();
	A.Iterator();
	A.Native(N_AllActors).ObjectConst(APlayerStart::StaticClass()).LocalVar(Start).EndParms();
	A.IteratorEnd(End);
	A.JumpIfNot(NotThis).Native(N_EqualEqual_IntInt).LocalVar(Index).InstanceVar(NextStart).EndParms();
	A.Token(EX_Let).LocalVar(Spot).LocalVar(Start);
	A.Bind(NotThis);
	A.Native(N_PreIncrement_Int).LocalVar(Index).EndParms();
	A.Token(EX_IteratorNext);
	A.Bind(End);
	A.Token(EX_IteratorPop);
	// NextStart++; if (NextStart >= i) NextStart = 0;
	const FSkLabel NoWrap = A.NewLabel(), NoSpot = A.NewLabel();
	A.Native(N_PreIncrement_Int).InstanceVar(NextStart).EndParms();
	A.JumpIfNot(NoWrap).Native(N_GreaterEqual_IntInt).InstanceVar(NextStart).LocalVar(Index).EndParms();
	A.Token(EX_Let).InstanceVar(NextStart).IntZero();
	A.Bind(NoWrap);
	A.JumpIfNot(NoSpot).Native(N_NotEqual_ObjectObject).LocalVar(Spot).NoObject().EndParms();
	A.Token(EX_Let).LocalVar(NewPawn).Native(278).ObjectConst(TestPawn).LocalVar(Other).Nothing();
	A.Token(EX_Context).LocalVar(Spot).ContextMember(BYTE(sizeof(FVector))).InstanceVar(Location).EndSkip();
	A.Token(EX_Context).LocalVar(Spot).ContextMember(BYTE(sizeof(FRotator))).InstanceVar(Rotation).EndSkip();
	A.EndParms();
	A.JumpIfNot(NoSpot).Native(N_NotEqual_ObjectObject).LocalVar(NewPawn).NoObject().EndParms();
	A.Token(EX_Let).Token(EX_Context).LocalVar(Other).ContextMember(PtrSize).InstanceVar(PawnProp).EndSkip();
	A.LocalVar(NewPawn);
	A.Token(EX_Let).Token(EX_Context).LocalVar(NewPawn).ContextMember(PtrSize).InstanceVar(ControllerProp).EndSkip();
	A.LocalVar(Other);
	A.Bind(NoSpot);
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	if (!appAddSpawnLogin(B, Controller, TEXT("ArenaGame")))
		B.SetError(TEXT("ArenaGame: no Login"));
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}
} // namespace

UBOOL appGenerateArenaMap(const FContentContext& Context)
{
	guard(appGenerateArenaMap);
	if (!FindObject<UClass>(ANY_PACKAGE, TEXT("TestGame")))
		UObject::LoadPackage(nullptr, *Context.Path(TEXT("System/TestGame.q")), LF_Quiet | LF_NoWarning);
	if (!Context.MakeFolder(TEXT("Maps")))
		return 0;
	const UBOOL SavedNaming = GTransientNaming;
	GTransientNaming = 1;
	FArenaMap M;
	M.Pkg = UObject::CreatePackage(nullptr, TEXT("ArenaMap"));
	M.Level = appStartMapLevel(M.Pkg);
	UClass* PickupClass = MakeArenaPickup(M.Pkg, M.Error);
	UClass* GameClass = PickupClass ? MakeArenaGame(M.Pkg, M.Error) : nullptr;
	UModel* Model = GameClass ? appBspKitBuildComposite(M.Pkg, TEXT("ArenaModel"), ArenaRegions(), 2, M.Error) : nullptr;
	UBOOL bOk = Model != nullptr;
	if (bOk)
	{
		M.Level->Model = Model;
		ALevelInfo* Info = M.Level->GetLevelInfo();
		// The level's geometry blocks what collides with the world.
		Info->bWorldGeometry = 1;
		Info->DefaultGameType = TEXT("ArenaMap.ArenaGame");
		AZoneInfo* Zone = static_cast<AZoneInfo*>(M.Spawn(AZoneInfo::StaticClass(), appArenaRoomCentre(0, 0)));
		bOk = Zone != nullptr;
		if (Zone)
		{
			Model->Zones[1].ZoneActor = Zone;
		}
		for (INT s = 0; s < ARENA_PLAYER_STARTS && bOk; s++)
			bOk = M.Spawn(APlayerStart::StaticClass(), appArenaPlayerStart(s)) != nullptr;
		for (INT r = 0; r < ARENA_GRID * ARENA_GRID && bOk; r++)
		{
			FVector Where = appArenaRoomCentre(r % ARENA_GRID, r / ARENA_GRID);
			Where.Z = ARENA_FLOOR_Z + 24.f;
			bOk = M.Spawn(PickupClass, Where) != nullptr;
		}
		// The doors: in the corridors east of the first row's rooms and
		// north of the last column's, a slab across the corridor that rises
		// into the ceiling at the start of play.
		for (INT d = 0; d < ARENA_DOORS && bOk; d++)
		{
			const UBOOL bEast = d < ARENA_GRID - 1;
			const FVector Room = bEast ? appArenaRoomCentre(d, 0) : appArenaRoomCentre(ARENA_GRID - 1, d - (ARENA_GRID - 1));
			const FVector Where = bEast ? FVector(Room.X + 0.5f * ARENA_SPACING, Room.Y, ARENA_FLOOR_Z + ARENA_DOOR_HALF_Z)
			                            : FVector(Room.X, Room.Y + 0.5f * ARENA_SPACING, ARENA_FLOOR_Z + ARENA_DOOR_HALF_Z);
			const FLOAT T = 8.f, W = ARENA_CORRIDOR_HALF, Hz = ARENA_DOOR_HALF_Z;
			const TArray<FPlane> Planes =
			    bEast ? appFixtureBoxPlanes(-T, T, -W, W, -Hz, Hz) : appFixtureBoxPlanes(-W, W, -T, T, -Hz, Hz);
			UModel* Brush =
			    appBspKitBuildConvex(M.Pkg, *FString::Printf(TEXT("ArenaDoor%i"), M.Models++), Planes, 0, 0, M.Error);
			AMover* Door = Brush ? static_cast<AMover*>(M.Spawn(AMover::StaticClass(), Where)) : nullptr;
			bOk = Door != nullptr;
			if (!Door)
				break;
			appFixtureSetBrush(Door, Brush);
			Door->bCollideActors = 1;
			Door->bBlockActors = 1;
			Door->bBlockExtentChecks = 1;
			Door->bBlockLineTraces = 1;
			Door->Spawned();
			Door->KeyPosition[1] = FVector(0, 0, 2.f * Hz);
			Door->PrevPosition = Door->Location;
			Door->PrevRotation = Door->Rotation;
			Door->CurrentKey = 1;
			Door->MoveAlpha = 0.f;
			Door->MoveRate = 0.5f;
			Door->bInterpolating = 1;
			Door->Physics = PHYS_MovingBrush;
		}
	}
	if (bOk)
		// Public: the game type is named by its level info, not reached.
		bOk = appSaveGeneratedPackage(Context, M.Pkg, TEXT("Maps/ArenaMap.krv"), RF_Public, M.Level);
	GTransientNaming = SavedNaming;
	if (M.Error.Len())
		Context.Report->Logf(TEXT("ArenaMap: %s"), *M.Error);
	return bOk;
	unguard;
}
