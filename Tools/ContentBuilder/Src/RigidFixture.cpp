// The rigid-body fixture: the package "RigidGame" (System/RigidGame.q) with
// a logging rigid body, and the map "RigidFixture" (Maps/RigidFixture.krv):
// the kit's zoned room (floor at Z -256) with a ramp in the west falling
// east, a stack of three crates (32 x 32 x 32, a little apart) in the north,
// a ball on the ramp's top that rolls east, a door (8 x 96 x 96) hinged at
// its south edge across the ball's way, and a fourth crate in the north east
// whose repulsor probes 60 down; a mesh of the ramp's shape shows it. The
// start by the south wall looks north across all of them. Every body replicates its state to the
// clients (which take it through KUpdateState) and logs where it is, how it
// is turned and how many states it took once a second ("RigidFixtureBody
// Timer at X,Y,Z Crate1 rotation P,Y,R states N").
#include "BspKit.h"
#include "ContentBuilder.h"
#include "FixtureWriting.h"
#include "MeshKit.h"

namespace
{
const FLOAT RigidFxFloor = -256.f;

UBOOL MakeRigidGameClasses(FString& Error)
{
	guard(MakeRigidGameClasses);
	// RigidFixtureBody: a rigid body that replicates its state to the
	// clients and logs where it is once a second.
	FScriptClassBuilder B(TEXT("RigidGame"), TEXT("RigidFixtureBody"), AKActor::StaticClass());
	UStruct* StateStruct = FindObject<UStruct>(AActor::StaticClass(), TEXT("KRigidBodyState"));
	UFunction* GetState = FindField<UFunction>(AActor::StaticClass(), TEXT("KGetRigidBodyState"));
	UProperty* Role = PhysFxProp(AActor::StaticClass(), TEXT("Role"));
	if (!StateStruct || !GetState || !Role)
	{
		Error = TEXT("Actor has no KRigidBodyState, KGetRigidBodyState or Role");
		return 0;
	}
	const FRepBodyState S = appAddRepBodyState(B, StateStruct, GetState, Role);
	appAddRepBodyStateFunctions(B, S, TEXT("PostNetReceive"));
	// Timer:
	//   Log("RigidFixtureBody Timer at " $ string(Location) $ " "
	//       $ string(Tag) $ " rotation " $ string(Rotation)
	//       $ " states " $ string(StatesTaken), 'ScriptLog');
	{
		UFunction* F = B.AddFunction(TEXT("Timer"), FUNC_Simulated);
		FScriptAssembler A;
		PhysFxLog(A, {PhysFxText(TEXT("RigidFixtureBody Timer at ")),
		              PhysFxString(CST_VectorToString, PhysFxProp(AActor::StaticClass(), TEXT("Location"))),
		              PhysFxText(TEXT(" ")), PhysFxString(CST_NameToString, PhysFxProp(AActor::StaticClass(), TEXT("Tag"))),
		              PhysFxText(TEXT(" rotation ")),
		              PhysFxString(CST_RotatorToString, PhysFxProp(AActor::StaticClass(), TEXT("Rotation"))),
		              PhysFxText(TEXT(" states ")), PhysFxString(CST_IntToString, S.StatesTaken)});
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	appAddRepBodyStateReplication(B, S);
	return appFinishScriptClass(B, Error);
	unguard;
}

struct FRigidFxMap
{
	ULevel* Level = nullptr;
	UPackage* Pkg = nullptr;
	UClass* BodyClass = nullptr;
	FString Error;
	INT Models = 0;
	// What the bodies are drawn as: the crate (64 units a side) and the
	// ball (radius 32), scaled to each body's size.
	UStaticMesh* Crate = nullptr;
	UStaticMesh* Ball = nullptr;

	AActor* Spawn(UClass* Class, const FVector& Where) { return appFixturePlace(Level, Class, Where, Error); }
	// Solid world geometry of the given planes.
	UBOOL Solid(const TArray<FPlane>& Planes)
	{
		UModel* M = appBspKitBuildConvex(Pkg, *FString::Printf(TEXT("RigidModel%i"), Models++), Planes, 0, 0, Error);
		ABrush* B = M ? static_cast<ABrush*>(Spawn(ABrush::StaticClass(), FVector(0, 0, 0))) : nullptr;
		if (!B)
			return 0;
		appFixtureSetBrush(B, M);
		appFixtureMakeSolid(B);
		return 1;
	}
	// A logging rigid body: a box of the half sizes (or a sphere of
	// Radius), of Mass kilograms and Friction.
	AActor* Body(const TCHAR* Tag, const FVector& Where, FLOAT Radius, FLOAT Height, FLOAT Mass, FLOAT Friction,
	             UKarmaParams** Out = nullptr)
	{
		AActor* A = Spawn(BodyClass, Where);
		if (!A)
			return nullptr;
		UKarmaParams* P = ConstructObject<UKarmaParams>(UKarmaParams::StaticClass(), Pkg,
		                                                FName(*FString::Printf(TEXT("%sParams"), Tag)));
		P->Mass = Mass;
		P->Friction = Friction;
		P->GravityScale = 1.f;
		A->KParams = P;
		A->Tag = FName(Tag);
		A->Physics = PHYS_Karma;
		A->CollisionRadius = Radius;
		A->CollisionHeight = Height;
		A->bCollideActors = 1;
		A->bBlockKarma = 1;
		A->bCollideWorld = 0;
		A->TimerInterval = 1.f;
		A->bTimerRepeats = 1;
		// A client keeps the map's own body and takes the server's state
		// into it.
		A->bNoDelete = 1;
		A->RemoteRole = ROLE_SimulatedProxy;
		A->bRelevantToAll = 1;
		if (Out)
			*Out = P;
		return A;
	}
	// Draws body A as Mesh scaled to its half sizes, its sides (or a
	// ball's every other stripe) in Sides and its top (the other stripes)
	// in Top.
	void Look(AActor* A, UStaticMesh* Mesh, FLOAT MeshHalf, const FVector& Half, const BYTE (&Sides)[3],
	          const BYTE (&Top)[3])
	{
		A->DrawType = DT_StaticMesh;
		A->StaticMesh = Mesh;
		A->DrawScale = 1.f;
		A->DrawScale3D = Half / MeshHalf;
		A->bHidden = 0;
		A->Skins.Empty();
		A->Skins.AddItem(appFixtureColourTexture(Pkg, *FString::Printf(TEXT("%sSides"), *A->Tag), Sides));
		A->Skins.AddItem(appFixtureColourTexture(Pkg, *FString::Printf(TEXT("%sTop"), *A->Tag), Top));
	}
};

// The bodies' colours, sides and top: away from the debug lines' green,
// blue and orange.
constexpr BYTE GRigidCrateSides[3] = {196, 150, 64}, GRigidCrateTop[3] = {226, 190, 110};
constexpr BYTE GRigidBallStripes[2][3] = {{200, 36, 70}, {236, 224, 70}};
constexpr BYTE GRigidDoorSides[3] = {122, 78, 46}, GRigidDoorTop[3] = {156, 104, 64};
constexpr BYTE GRigidHoverSides[3] = {50, 90, 200}, GRigidHoverTop[3] = {110, 150, 235};
constexpr BYTE GRigidRampSides[3] = {92, 128, 84}, GRigidRampTop[3] = {128, 170, 112};

// The ramp's looks: the crate's faces moved onto the ramp's block (X0..X1,
// Y -HalfY..HalfY, from the floor up to its top, which falls from TopZ0 at
// X0 to TopZ1 at X1), the top in slot 1; around its foot's middle, where
// its actor stands.
TArray<FStaticMeshTriangle> RigidRampTriangles(FLOAT X0, FLOAT X1, FLOAT HalfY, FLOAT TopZ0, FLOAT TopZ1)
{
	TArray<FStaticMeshTriangle> Out = appMeshKitCrate();
	const FLOAT MidX = 0.5f * (X0 + X1);
	for (FStaticMeshTriangle& T : Out)
		for (FVector& V : T.Vertices)
		{
			const FLOAT t = V.X > 0.f ? 1.f : 0.f;
			V = FVector(X0 + (X1 - X0) * t - MidX, V.Y > 0.f ? HalfY : -HalfY,
			            V.Z > 0.f ? TopZ0 + (TopZ1 - TopZ0) * t - RigidFxFloor : 0.f);
		}
	return Out;
}
} // namespace

UBOOL appGenerateRigidFixture(const FContentContext& Context)
{
	guard(appGenerateRigidFixture);
	FString Error;
	UPackage* Game = FindObject<UPackage>(nullptr, TEXT("RigidGame"));
	if ((!Game || !FindObject<UClass>(Game, TEXT("RigidFixtureBody"))) && !MakeRigidGameClasses(Error))
	{
		Context.Report->Logf(TEXT("RigidGame: %s"), *Error);
		return 0;
	}
	Game = FindObject<UPackage>(nullptr, TEXT("RigidGame"));
	if (!Game || !Context.MakeFolder(TEXT("System")) ||
	    !appSaveGeneratedPackage(Context, Game, TEXT("System/RigidGame.q"), RF_Public))
		return 0;

	const UBOOL SavedNaming = GTransientNaming;
	GTransientNaming = 1;
	FRigidFxMap M;
	M.BodyClass = FindObject<UClass>(Game, TEXT("RigidFixtureBody"));
	M.Pkg = UObject::CreatePackage(nullptr, TEXT("RigidFixture"));
	M.Level = appStartMapLevel(M.Pkg);
	M.Crate = appFixtureCrate(Context, TEXT("RigidFixture"));
	M.Ball = M.Crate ? appMeshKitBuild(M.Pkg, TEXT("RigidBall"), appMeshKitBall(), 2, M.Error) : nullptr;
	UModel* Room = M.Ball ? appBspKitBuild(BSPKIT_Room, M.Pkg, M.Error) : nullptr;
	UBOOL bOk = Room != nullptr && M.BodyClass && Context.MakeFolder(TEXT("Maps"));
	if (bOk)
	{
		M.Level->Model = Room;
		AZoneInfo* Zone = static_cast<AZoneInfo*>(M.Spawn(AZoneInfo::StaticClass(), FVector(0, 0, 0)));
		// The start ("Start", the navigation list's only point) stands by
		// the south wall and looks north across the room: the ramp on the
		// right (the west), the ball's way across the middle, the door and
		// the hovering crate on the left and the stack at the back.
		ANavigationPoint* Start =
		    Zone ? static_cast<ANavigationPoint*>(M.Spawn(APlayerStart::StaticClass(), FVector(-100, -470, -150)))
		         : nullptr;
		bOk = Start != nullptr;
		if (Start)
		{
			Start->Rotation = FRotator(0, 16384, 0);
			Start->Tag = FName(TEXT("Start"));
			M.Level->GetLevelInfo()->NavigationPointList = Start;
		}
		if (Zone)
			Room->Zones[1].ZoneActor = Zone;
	}
	if (bOk)
	{
		ALevelInfo* Info = M.Level->GetLevelInfo();
		Info->bWorldGeometry = 1;
		// FixtureRoom's game: its HUD draws nothing over the view.
		Info->DefaultGameType = TEXT("FixtureRoom.FixtureGame");
		// The ramp: its top falls east at 1 in 3 and would meet the floor at
		// X -100; it is cut at X -130 (a lip of 10), from X -500 and 120
		// wide.
		const FLOAT NX = 1.f / appSqrt(10.f), NZ = 3.f / appSqrt(10.f);
		TArray<FPlane> Ramp;
		Ramp.AddItem(FPlane(NX, 0.f, NZ, NX * -100.f + NZ * RigidFxFloor));
		Ramp.AddItem(FPlane(-1, 0, 0, 500.f));
		Ramp.AddItem(FPlane(1, 0, 0, -130.f));
		Ramp.AddItem(FPlane(0, 1, 0, 60.f));
		Ramp.AddItem(FPlane(0, -1, 0, 60.f));
		Ramp.AddItem(FPlane(0, 0, -1, -RigidFxFloor));
		bOk = M.Solid(Ramp);
		// The brush only blocks: a mesh of its shape shows it, blocking
		// nothing.
		const FLOAT RampX0 = -500.f, RampX1 = -130.f;
		auto RampTop = [&](FLOAT X) { return RigidFxFloor + (-100.f - X) / 3.f; };
		UStaticMesh* RampMesh =
		    bOk ? appMeshKitBuild(M.Pkg, TEXT("RigidRamp"),
		                          RigidRampTriangles(RampX0, RampX1, 60.f, RampTop(RampX0), RampTop(RampX1)), 2, M.Error)
		        : nullptr;
		AActor* RampLook =
		    RampMesh ? M.Spawn(AStaticMeshActor::StaticClass(), FVector(0.5f * (RampX0 + RampX1), 0.f, RigidFxFloor))
		             : nullptr;
		bOk = RampLook != nullptr;
		if (RampLook)
		{
			RampLook->Tag = FName(TEXT("Ramp"));
			RampLook->bStatic = 0;
			RampLook->bNoDelete = 1;
			RampLook->bCollideActors = 0;
			RampLook->bBlockActors = 0;
			RampLook->bBlockKarma = 0;
			M.Look(RampLook, RampMesh, 1.f, FVector(1, 1, 1), GRigidRampSides, GRigidRampTop);
		}
		// The stack: three crates above each other, 8 apart.
		for (INT i = 0; i < 3 && bOk; i++)
		{
			AActor* Crate = M.Body(*FString::Printf(TEXT("Crate%i"), i + 1),
			                       FVector(0, 300, RigidFxFloor + 24.f + i * 40.f), 16.f, 16.f, 10.f, 0.8f);
			bOk = Crate != nullptr;
			if (Crate)
				M.Look(Crate, M.Crate, 32.f, FVector(16, 16, 16), GRigidCrateSides, GRigidCrateTop);
		}
		// The ball on the ramp's top (Z -256 + 107 at X -420), rolling east.
		UKarmaParams* BallParams = nullptr;
		AActor* Ball =
		    bOk ? M.Body(TEXT("Ball"), FVector(-420, 0, RigidFxFloor + 140.f), 16.f, 16.f, 10.f, 1.f, &BallParams) : nullptr;
		bOk = Ball != nullptr;
		if (BallParams)
			BallParams->bSphereShape = 1;
		if (Ball)
			M.Look(Ball, M.Ball, MESHKIT_BALL_RADIUS, FVector(16, 16, 16), GRigidBallStripes[0], GRigidBallStripes[1]);
		// The door across the ball's way at X 200, hinged at its south edge
		// (Y -52) about the vertical, 4 above the floor.
		UKarmaParams* DoorParams = nullptr;
		AActor* Door =
		    bOk ? M.Body(TEXT("Door"), FVector(200, 0, RigidFxFloor + 52.f), 4.f, 48.f, 4.f, 0.5f, &DoorParams) : nullptr;
		if (Door)
			M.Look(Door, M.Crate, 32.f, FVector(4, 48, 48), GRigidDoorSides, GRigidDoorTop);
		if (DoorParams)
		{
			DoorParams->BoxExtent = FVector(4.f, 48.f, 48.f);
			// It swings and comes to rest.
			DoorParams->AngularDamping = 0.02f;
		}
		AKHinge* Hinge = Door ? static_cast<AKHinge*>(M.Spawn(AKHinge::StaticClass(), FVector(200, -52, RigidFxFloor + 52.f)))
		                      : nullptr;
		if (Hinge)
		{
			Hinge->JointActor1 = Door;
			Hinge->Physics = PHYS_Karma;
			// Every machine keeps its own hinge and repulsor.
			Hinge->bNoDelete = 1;
			Hinge->RemoteRole = ROLE_None;
		}
		// The hovering crate and its repulsor.
		UKarmaParams* HoverParams = nullptr;
		AActor* Hover = bOk && Hinge ? M.Body(TEXT("Hover"), FVector(300, 300, RigidFxFloor + 100.f), 16.f, 16.f, 10.f,
		                                      0.8f, &HoverParams)
		                             : nullptr;
		bOk = Hover != nullptr;
		if (Hover)
			M.Look(Hover, M.Crate, 32.f, FVector(16, 16, 16), GRigidHoverSides, GRigidHoverTop);
		AKRepulsor* R =
		    HoverParams ? static_cast<AKRepulsor*>(M.Spawn(AKRepulsor::StaticClass(), FVector(300, 300, RigidFxFloor + 100.f)))
		                : nullptr;
		if (R)
		{
			R->bRepulsorActive = 1;
			R->bNoDelete = 1;
			R->RemoteRole = ROLE_None;
			R->ProbeDirection = FVector(0, 0, -1);
			R->Reach = 60.f;
			R->Stiffness = 600.f;
			R->Damping = 80.f;
			HoverParams->AngularDamping = 0.5f;
			HoverParams->Repulsors.AddItem(R);
		}
		// The room's looks, lit from above its middle.
		bOk = bOk && R && appDressKitRoom(M.Level, {FVector(0, 0, 200)}, M.Error);
		bOk = bOk && appSaveGeneratedPackage(Context, M.Pkg, TEXT("Maps/RigidFixture.krv"), 0, M.Level);
	}
	GTransientNaming = SavedNaming;
	if (!bOk)
		Context.Report->Logf(TEXT("RigidFixture: %s"), M.Error.Len() ? *M.Error : TEXT("could not build the map"));
	return bOk;
	unguard;
}

FRepBodyState appAddRepBodyState(FScriptClassBuilder& B, UStruct* StateStruct, UFunction* GetState, UProperty* Role)
{
	FRepBodyState S;
	S.GetState = GetState;
	S.Role = Role;
	S.StateType = FSkType::StructOf(StateStruct);
	S.RepState = B.AddProperty(TEXT("RepState"), S.StateType);
	S.bRepStateValid = B.AddProperty(TEXT("bRepStateValid"), FSkType::Bool());
	S.bNewRepState = B.AddProperty(TEXT("bNewRepState"), FSkType::Bool());
	S.StatesTaken = B.AddProperty(TEXT("StatesTaken"), FSkType::Int());
	B.SetDefaultBool(TEXT("bNotifyNetReceive"), 1);
	return S;
}

void appAddRepBodyStateFunctions(FScriptClassBuilder& B, const FRepBodyState& S, const TCHAR* ReceivedEvent)
{
	guard(appAddRepBodyStateFunctions);
	// Tick:
	//   if (Role == ROLE_Authority) { KGetRigidBodyState(RepState); bRepStateValid = true; }
	{
		UFunction* F = B.AddFunction(TEXT("Tick"));
		B.AddParm(F, TEXT("DeltaTime"), FSkType::Float());
		FScriptAssembler A;
		const FSkLabel Done = A.NewLabel();
		A.JumpIfNot(Done).Native(N_EqualEqual_IntInt).Token(EX_PrimitiveCast).Byte(CST_ByteToInt).InstanceVar(S.Role);
		A.IntConst(ROLE_Authority).EndParms();
		A.FinalFunction(S.GetState).InstanceVar(S.RepState).EndParms();
		A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, S.bRepStateValid).True();
		A.Bind(Done);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	// The received event: bNewRepState = bRepStateValid;
	{
		UFunction* F = B.AddFunction(ReceivedEvent, FUNC_Simulated);
		FScriptAssembler A;
		A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, S.bNewRepState).BoolVar(EX_InstanceVariable, S.bRepStateValid);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	// KUpdateState:
	//   if (!bNewRepState) return false;
	//   NewState = RepState; bNewRepState = false; ++StatesTaken; return true;
	{
		UFunction* F = B.AddFunction(TEXT("KUpdateState"), FUNC_Simulated);
		UProperty* NewState = B.AddParm(F, TEXT("NewState"), S.StateType, SK_CPF_OutParm);
		B.AddReturn(F, FSkType::Bool());
		FScriptAssembler A;
		const FSkLabel None = A.NewLabel();
		A.JumpIfNot(None).BoolVar(EX_InstanceVariable, S.bNewRepState);
		A.Token(EX_Let).LocalVar(NewState).InstanceVar(S.RepState);
		A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, S.bNewRepState).False();
		A.Native(N_PreIncrement_Int).InstanceVar(S.StatesTaken).EndParms();
		A.Token(EX_Return).True();
		A.Bind(None);
		A.Token(EX_Return).False().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	unguard;
}

void appAddRepBodyStateReplication(FScriptClassBuilder& B, const FRepBodyState& S)
{
	FScriptAssembler Conditions;
	const INT Authority = Conditions.Pos();
	Conditions.Native(N_EqualEqual_IntInt).Token(EX_PrimitiveCast).Byte(CST_ByteToInt).InstanceVar(S.Role);
	Conditions.IntConst(ROLE_Authority).EndParms();
	Conditions.Token(EX_EndOfScript);
	B.SetCode(B.GetClass(), Conditions);
	B.SetRepOffset(S.RepState, Authority);
	B.SetRepOffset(S.bRepStateValid, Authority);
}
