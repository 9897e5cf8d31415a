// The vehicle fixture: the package "VehicleGame" (System/VehicleGame.q) with
// a four-wheeled buggy and its driver, and the map "VehicleFixture"
// (Maps/VehicleFixture.krv) in the kit's zoned room (floor at Z -256).
//
// TestSVehicle: a wheeled vehicle on Animations/Buggy.qkx. Its script
// UpdateVehicle drives every wheel with a traction force of 20 x
// ThrottleInput and a spin of 20 x ThrottleInput, and steers the front pair
// by -30 x SteerInput degrees; its body's state replicates to the clients
// (which take it through KUpdateState); once a second it logs where it is,
// the sum of its wheels' loads, how many wheels are down and its stuck count
// ("TestSVehicle Timer at X,Y,Z <Tag> load L down N stuck S states T").
// VehicleViewGame: FixtureRoom's game with its quiet HUD, made in this
// package, whose player sees vehicle overlays out to the layout's distances
// and joins team 0.
// VehicleBot: drives its vehicle toward its Goal with MoveToward, logs
// "VehicleBot <Tag> move ended" each time a move ends and "VehicleBot <Tag>
// reached goal" once it is there.
//
// The map: the player start in the west looks east at two vehicles, Friend
// (team 0 at 60 % health) and Locked (an empty team-locked one of team 1),
// with the overlay's bar and locked icon;
// Racer (south) is driven east to the node Goal; Rammer (north) is driven
// east toward the node WallGoal behind a wall; Rider stands on a platform
// that slides east from the start of play; Boxy has a static mesh (no
// wheels placed); a ramp rises in the north-east corner.
#include "BspKit.h"
#include "ContentBuilder.h"
#include "FixtureWriting.h"
#include "VehicleFixtureLayout.h"
#include "ZrKarma.h"

namespace
{
const FLOAT VehicleFxFloor = VEHFX_FLOOR;
// The buggy's wheel centres lie 8 below the actor and have a radius of 14:
// at rest its origin is 22 above the floor.
const FLOAT VehicleFxRide = 22.f;
const FLOAT VehicleFxMass = 20.f;

enum : INT
{
	VFX_N_Add_IntInt = 146,
	VFX_N_Add_FloatFloat = 174,
	VFX_N_MoveToward = 502,
	VFX_N_Sleep = 256,
	VFX_N_GotoState = 113,
	VFX_N_Less_FloatFloat = 176,
	VFX_N_VSize = 225,
};

struct FVehicleFxProps
{
	UProperty* Wheels = nullptr;
	UProperty* TractionForce = nullptr;
	UProperty* SpinRate = nullptr;
	UProperty* SteerAngle = nullptr;
	UProperty* NormalForce = nullptr;
	UProperty* bTouchingGround = nullptr;
	UProperty* ThrottleInput = nullptr;
	UProperty* SteerInput = nullptr;
	UProperty* StuckCount = nullptr;
	UProperty* Role = nullptr;
	UProperty* Location = nullptr;
	UProperty* Tag = nullptr;

	UBOOL Find()
	{
		Wheels = PhysFxProp(ASVehicle::StaticClass(), TEXT("Wheels"));
		TractionForce = PhysFxProp(USVehicleWheel::StaticClass(), TEXT("TractionForce"));
		SpinRate = PhysFxProp(USVehicleWheel::StaticClass(), TEXT("SpinRate"));
		SteerAngle = PhysFxProp(USVehicleWheel::StaticClass(), TEXT("SteerAngle"));
		NormalForce = PhysFxProp(USVehicleWheel::StaticClass(), TEXT("NormalForce"));
		bTouchingGround = PhysFxProp(USVehicleWheel::StaticClass(), TEXT("bTouchingGround"));
		ThrottleInput = PhysFxProp(AVehicle::StaticClass(), TEXT("ThrottleInput"));
		SteerInput = PhysFxProp(AVehicle::StaticClass(), TEXT("SteerInput"));
		StuckCount = PhysFxProp(AVehicle::StaticClass(), TEXT("StuckCount"));
		Role = PhysFxProp(AActor::StaticClass(), TEXT("Role"));
		Location = PhysFxProp(AActor::StaticClass(), TEXT("Location"));
		Tag = PhysFxProp(AActor::StaticClass(), TEXT("Tag"));
		return Wheels && TractionForce && SpinRate && SteerAngle && NormalForce && bTouchingGround && ThrottleInput &&
		       SteerInput && StuckCount && Role && Location && Tag;
	}
};

// Wheels[Index].<Member> (a float, or a bool when bBool).
void VehicleFxWheel(FScriptAssembler& A, const FVehicleFxProps& P, INT Index, UProperty* Member, UBOOL bBool = 0)
{
	A.Token(EX_Context).Token(EX_DynArrayElement).IntConst(Index).InstanceVar(P.Wheels);
	A.ContextMember(4);
	if (bBool)
		A.BoolVar(EX_InstanceVariable, Member);
	else
		A.InstanceVar(Member);
	A.EndSkip();
}

UBOOL MakeTestSVehicle(const FVehicleFxProps& P, FString& Error)
{
	guard(MakeTestSVehicle);
	FScriptClassBuilder B(TEXT("VehicleGame"), TEXT("TestSVehicle"), ASVehicle::StaticClass());
	UStruct* StateStruct = FindObject<UStruct>(AActor::StaticClass(), TEXT("KRigidBodyState"));
	UFunction* GetState = FindField<UFunction>(AActor::StaticClass(), TEXT("KGetRigidBodyState"));
	if (!StateStruct || !GetState)
	{
		Error = TEXT("Actor has no KRigidBodyState or KGetRigidBodyState");
		return 0;
	}
	const FRepBodyState S = appAddRepBodyState(B, StateStruct, GetState, P.Role);

	// UpdateVehicle: every wheel pulls and spins with the throttle; the
	// front pair steers.
	//   Wheels[i].TractionForce = ThrottleInput * 20; Wheels[i].SpinRate = ThrottleInput * 20;
	//   Wheels[0 and 1].SteerAngle = SteerInput * -30;
	{
		UFunction* F = B.AddFunction(TEXT("UpdateVehicle"), FUNC_Simulated);
		B.AddParm(F, TEXT("DeltaTime"), FSkType::Float());
		FScriptAssembler A;
		for (INT i = 0; i < 4; i++)
		{
			A.Token(EX_Let);
			VehicleFxWheel(A, P, i, P.TractionForce);
			A.Native(N_Multiply_FloatFloat).InstanceVar(P.ThrottleInput).FloatConst(20.f).EndParms();
			A.Token(EX_Let);
			VehicleFxWheel(A, P, i, P.SpinRate);
			A.Native(N_Multiply_FloatFloat).InstanceVar(P.ThrottleInput).FloatConst(20.f).EndParms();
			if (i < 2)
			{
				A.Token(EX_Let);
				VehicleFxWheel(A, P, i, P.SteerAngle);
				A.Native(N_Multiply_FloatFloat).InstanceVar(P.SteerInput).FloatConst(-30.f).EndParms();
			}
		}
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	appAddRepBodyStateFunctions(B, S, TEXT("VehicleStateReceived"));
	// Timer: "TestSVehicle Timer at <Location> <Tag> load <the loads' sum>
	// down <wheels down> stuck <StuckCount> states <StatesTaken>".
	{
		UFunction* F = B.AddFunction(TEXT("Timer"), FUNC_Simulated);
		FScriptAssembler A;
		const FPhysFxPiece Load = [&P](FScriptAssembler& X)
		{
			X.Token(EX_PrimitiveCast).Byte(CST_FloatToString);
			X.Native(VFX_N_Add_FloatFloat).Native(VFX_N_Add_FloatFloat).Native(VFX_N_Add_FloatFloat);
			VehicleFxWheel(X, P, 0, P.NormalForce);
			VehicleFxWheel(X, P, 1, P.NormalForce);
			X.EndParms();
			VehicleFxWheel(X, P, 2, P.NormalForce);
			X.EndParms();
			VehicleFxWheel(X, P, 3, P.NormalForce);
			X.EndParms();
		};
		const FPhysFxPiece Down = [&P](FScriptAssembler& X)
		{
			X.Token(EX_PrimitiveCast).Byte(CST_IntToString);
			X.Native(VFX_N_Add_IntInt).Native(VFX_N_Add_IntInt).Native(VFX_N_Add_IntInt);
			for (INT i = 0; i < 4; i++)
			{
				X.Token(EX_PrimitiveCast).Byte(CST_BoolToInt);
				VehicleFxWheel(X, P, i, P.bTouchingGround, 1);
				if (i)
					X.EndParms();
			}
		};
		const FPhysFxPiece Stuck = [&P](FScriptAssembler& X)
		{ X.Token(EX_PrimitiveCast).Byte(CST_IntToString).Token(EX_PrimitiveCast).Byte(CST_ByteToInt).InstanceVar(P.StuckCount); };
		PhysFxLog(A, {PhysFxText(TEXT("TestSVehicle Timer at ")), PhysFxString(CST_VectorToString, P.Location),
		              PhysFxText(TEXT(" ")), PhysFxString(CST_NameToString, P.Tag), PhysFxText(TEXT(" load ")), Load,
		              PhysFxText(TEXT(" down ")), Down, PhysFxText(TEXT(" stuck ")), Stuck,
		              PhysFxText(TEXT(" states ")), PhysFxString(CST_IntToString, S.StatesTaken)});
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	appAddRepBodyStateReplication(B, S);
	return appFinishScriptClass(B, Error);
	unguard;
}

// The overlay's view game: FixtureRoom's game and quiet HUD in VehicleGame,
// its player controller seeing vehicle overlays out to the layout's
// distances, and VehicleViewGame, whose PostLogin puts the new player on
// team 0 (a replication info when there is none, and a team of index 0).
UBOOL MakeVehicleViewGame(UPackage* Game, FString& Error)
{
	guard(MakeVehicleViewGame);
	UTexture* Overlay = appFixtureColourTexture(Game, TEXT("VehicleViewOverlay"), {255, 255, 255});
	if (!appMakeFixtureGameClasses(TEXT("VehicleGame"), Overlay, Error))
		return 0;
	UClass* FixtureGame = FindObject<UClass>(Game, TEXT("FixtureGame"));
	UClass* PCClass = FindObject<UClass>(Game, TEXT("FixturePlayerController"));
	UFunction* Super = FixtureGame ? FindField<UFunction>(FixtureGame, TEXT("PostLogin")) : nullptr;
	UProperty* PRI = FindField<UProperty>(AController::StaticClass(), TEXT("PlayerReplicationInfo"));
	UProperty* TeamProp = FindField<UProperty>(APlayerReplicationInfo::StaticClass(), TEXT("Team"));
	UProperty* TeamIndex = FindField<UProperty>(ATeamInfo::StaticClass(), TEXT("TeamIndex"));
	if (!PCClass || !Super || !PRI || !TeamProp || !TeamIndex)
	{
		Error = TEXT("VehicleViewGame: FixtureGame's PostLogin or the team fields are missing");
		return 0;
	}
	APlayerController* Defaults = reinterpret_cast<APlayerController*>(PCClass->GetDefaults());
	Defaults->OverlayDistanceScale = 1.f;
	Defaults->OverlayMaxDistance = VEHFX_OVERLAY_MAX_DISTANCE;
	Defaults->OverlayInfoDistance = VEHFX_OVERLAY_INFO_DISTANCE;

	FScriptClassBuilder B(TEXT("VehicleGame"), TEXT("VehicleViewGame"), FixtureGame);
	UFunction* F = B.AddFunction(TEXT("PostLogin"));
	UProperty* Other = B.AddParm(F, TEXT("Other"), FSkType::Object(APlayerController::StaticClass()));
	UProperty* Team = B.AddLocal(F, TEXT("T"), FSkType::Object(ATeamInfo::StaticClass()));
	const BYTE PtrSize = BYTE(sizeof(void*));
	auto OtherPRI = [&](FScriptAssembler& X)
	{ X.Token(EX_Context).LocalVar(Other).ContextMember(PtrSize).InstanceVar(PRI).EndSkip(); };
	FScriptAssembler A;
	// Super.PostLogin(Other);
	A.FinalFunction(Super).LocalVar(Other).EndParms();
	// if (Other.PlayerReplicationInfo == None)
	//     Other.PlayerReplicationInfo = Spawn(class'PlayerReplicationInfo', Other);
	const FSkLabel HavePRI = A.NewLabel();
	A.JumpIfNot(HavePRI).Native(N_EqualEqual_ObjectObject);
	OtherPRI(A);
	A.NoObject().EndParms();
	A.Token(EX_Let);
	OtherPRI(A);
	A.Native(N_Spawn).ObjectConst(APlayerReplicationInfo::StaticClass()).LocalVar(Other).Nothing().Nothing().Nothing();
	A.EndParms();
	A.Bind(HavePRI);
	// T = Spawn(class'TeamInfo'); T.TeamIndex = 0; Other.PlayerReplicationInfo.Team = T;
	A.Token(EX_Let).LocalVar(Team).Native(N_Spawn).ObjectConst(ATeamInfo::StaticClass()).Nothing().Nothing().Nothing();
	A.Nothing().EndParms();
	A.Token(EX_Let).Token(EX_Context).LocalVar(Team).ContextMember(4).InstanceVar(TeamIndex).EndSkip().IntZero();
	A.Token(EX_Let).Token(EX_Context);
	OtherPRI(A);
	A.ContextMember(PtrSize).InstanceVar(TeamProp).EndSkip().LocalVar(Team);
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return !B.HasError() && appFinishScriptClass(B, Error);
	unguard;
}

UBOOL MakeVehicleBot(const FVehicleFxProps& P, FString& Error)
{
	guard(MakeVehicleBot);
	UProperty* PawnProp = FindField<UProperty>(AController::StaticClass(), TEXT("Pawn"));
	if (!PawnProp)
	{
		Error = TEXT("VehicleBot: no Pawn");
		return 0;
	}
	FScriptClassBuilder B(TEXT("VehicleGame"), TEXT("VehicleBot"), AAIController::StaticClass());
	UProperty* Goal = B.AddProperty(TEXT("Goal"), FSkType::Object(AActor::StaticClass()));
	if (!appAddControllerListing(B, nullptr, Error))
		return 0;
	// PostBeginPlay: GotoState('Driving').
	{
		UFunction* Post = B.AddFunction(TEXT("PostBeginPlay"));
		FScriptAssembler Q;
		Q.Native(VFX_N_GotoState).NameConst(FName(TEXT("Driving"))).Nothing().EndParms();
		Q.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(Post, Q);
	}
	// Driving:
	//   Begin: MoveToward(Goal, Goal, 0.0, false, false);
	//          Log("VehicleBot " $ string(Tag) $ " move ended");
	//          if (VSize(Pawn.Location - Goal.Location) < 150) { Log("VehicleBot " $ string(Tag) $ " reached goal"); stop; }
	//          Sleep(0.5); goto Begin;
	UState* Driving = B.AddState(TEXT("Driving"));
	FScriptAssembler A;
	const FSkLabel Begin = A.NewLabel(TEXT("Begin"));
	const FSkLabel Again = A.NewLabel();
	A.Bind(Begin);
	A.Native(VFX_N_MoveToward).InstanceVar(Goal).InstanceVar(Goal).FloatConst(0.f).False().False().EndParms();
	PhysFxLog(A, {PhysFxText(TEXT("VehicleBot ")), PhysFxString(CST_NameToString, P.Tag), PhysFxText(TEXT(" move ended"))});
	A.JumpIfNot(Again).Native(VFX_N_Less_FloatFloat).Native(VFX_N_VSize).Native(N_Subtract_VectorVector);
	A.Token(EX_Context).InstanceVar(PawnProp).ContextMember(12).InstanceVar(P.Location).EndSkip();
	A.Token(EX_Context).InstanceVar(Goal).ContextMember(12).InstanceVar(P.Location).EndSkip();
	A.EndParms().EndParms().FloatConst(150.f).EndParms();
	PhysFxLog(A, {PhysFxText(TEXT("VehicleBot ")), PhysFxString(CST_NameToString, P.Tag), PhysFxText(TEXT(" reached goal"))});
	A.Token(EX_Stop);
	A.Bind(Again);
	A.Native(VFX_N_Sleep).FloatConst(0.5f).EndParms();
	A.Jump(Begin);
	TArray<FSkLabel> Labels;
	Labels.AddItem(Begin);
	const INT Table = A.LabelTable(Labels);
	B.SetStateCode(Driving, A, Table);
	return appFinishScriptClass(B, Error);
	unguard;
}

struct FVehicleFxMap
{
	ULevel* Level = nullptr;
	UPackage* Pkg = nullptr;
	UClass* VehicleClass = nullptr;
	UClass* BotClass = nullptr;
	USkeletalMesh* Buggy = nullptr;
	// Every buggy's skins.
	UTexture* BodySkin = nullptr;
	UTexture* WheelSkin = nullptr;
	FString Error;
	INT Models = 0;

	AActor* Spawn(UClass* Class, const FVector& Where) { return appFixturePlace(Level, Class, Where, Error); }
	AActor* BrushActor(UClass* Class, const TArray<FPlane>& Planes, const FVector& Where)
	{
		UModel* M = appBspKitBuildConvex(Pkg, *FString::Printf(TEXT("VehicleModel%i"), Models++), Planes, 0, 0, Error);
		AActor* A = M ? Spawn(Class, Where) : nullptr;
		if (!A)
			return nullptr;
		appFixtureSetBrush(A, M);
		return A;
	}
	UBOOL Solid(const TArray<FPlane>& Planes)
	{
		ABrush* B = static_cast<ABrush*>(BrushActor(ABrush::StaticClass(), Planes, FVector(0, 0, 0)));
		if (!B)
			return 0;
		appFixtureMakeSolid(B);
		return 1;
	}
	// A buggy facing east with its chassis at rest height over Floor.
	ASVehicle* Vehicle(const TCHAR* Tag, FLOAT X, FLOAT Y, FLOAT Floor = VehicleFxFloor)
	{
		ASVehicle* V = static_cast<ASVehicle*>(Spawn(VehicleClass, FVector(X, Y, Floor + VehicleFxRide + 1.f)));
		if (!V)
			return nullptr;
		UKarmaParams* P = ConstructObject<UKarmaParams>(UKarmaParams::StaticClass(), Pkg,
		                                                FName(*FString::Printf(TEXT("%sParams"), Tag)));
		P->Mass = VehicleFxMass;
		P->Friction = 0.5f;
		P->GravityScale = 1.f;
		P->MaxSpeed = 600.f;
		P->LinearDamping = 0.f;
		P->AngularDamping = 0.05f;
		P->BoxExtent = FVector(56.f, 24.f, 10.f);
		V->KParams = P;
		V->Tag = FName(Tag);
		V->Mesh = Buggy;
		V->DrawType = DT_Mesh;
		// The body (slot 0) and the wheels, roll bar and arms (slot 1).
		V->Skins.Empty();
		V->Skins.AddItem(BodySkin);
		V->Skins.AddItem(WheelSkin);
		V->Physics = PHYS_Karma;
		V->CollisionRadius = VEHFX_COLLISION_RADIUS;
		V->CollisionHeight = VEHFX_COLLISION_HEIGHT;
		V->bCollideActors = 1;
		V->bBlockActors = 1;
		V->bBlockKarma = 1;
		V->bCollideWorld = 0;
		V->TimerInterval = 1.f;
		V->bTimerRepeats = 1;
		V->Health = 100;
		V->HealthMax = VEHFX_HEALTH_MAX;
		V->EntryRadius = 100.f;
		// A client keeps the map's own vehicle and takes the server's
		// state into it.
		V->bNoDelete = 1;
		V->RemoteRole = ROLE_SimulatedProxy;
		V->bRelevantToAll = 1;
		const TCHAR* Bones[] = {TEXT("WheelFL"), TEXT("WheelFR"), TEXT("WheelRL"), TEXT("WheelRR")};
		for (INT i = 0; i < 4; i++)
		{
			USVehicleWheel* W = ConstructObject<USVehicleWheel>(
			    USVehicleWheel::StaticClass(), Pkg, FName(*FString::Printf(TEXT("%sWheel%i"), Tag, i)));
			W->WheelBone = FName(Bones[i]);
			W->SpinAxis = BAXIS_Y;
			W->SteerAxis = BAXIS_Z;
			W->Radius = 14.f;
			W->PenetrationScale = 1.f;
			W->SpringSoftness = 1e-4f;
			W->SpringTravel = 10.f;
			W->SideFriction = 200.f;
			W->ForwardFriction = 0.f;
			W->MaxVisualCompression = 5.f;
			if (i < 2)
			{
				W->SupportBone = FName(i ? TEXT("ArmFR") : TEXT("ArmFL"));
				W->SupportBoneAxis = BAXIS_X;
			}
			// The bones' places, until PostBeginPlay reads them from the
			// mesh.
			W->LocalCenter = FVector(i < 2 ? 40.f : -40.f, i & 1 ? 34.f : -34.f, -8.f);
			V->Wheels.AddItem(W);
		}
		return V;
	}
	// A node of the navigation list, tagged.
	ANavigationPoint* Node(const TCHAR* Tag, const FVector& Where)
	{
		ANavigationPoint* N = static_cast<ANavigationPoint*>(Spawn(APathNode::StaticClass(), Where));
		if (!N)
			return nullptr;
		N->Tag = FName(Tag);
		ALevelInfo* Info = Level->GetLevelInfo();
		N->NextNavigationPoint = Info->NavigationPointList;
		Info->NavigationPointList = N;
		return N;
	}
	// A bot driving V toward Goal.
	UBOOL Driver(ASVehicle* V, AActor* Goal, const TCHAR* Tag)
	{
		AAIController* C = V && Goal ? static_cast<AAIController*>(Spawn(BotClass, V->Location)) : nullptr;
		UObjectProperty* GoalProp = C ? FindField<UObjectProperty>(BotClass, TEXT("Goal")) : nullptr;
		if (!GoalProp)
			return 0;
		C->Tag = FName(Tag);
		C->Pawn = V;
		V->Controller = C;
		*reinterpret_cast<AActor**>(reinterpret_cast<BYTE*>(C) + GoalProp->Offset) = Goal;
		return 1;
	}
};
} // namespace

UBOOL appGenerateVehicleFixture(const FContentContext& Context)
{
	guard(appGenerateVehicleFixture);
	FString Error;
	FVehicleFxProps Props;
	UPackage* Game = FindObject<UPackage>(nullptr, TEXT("VehicleGame"));
	if (!Props.Find())
	{
		Context.Report->Logf(TEXT("VehicleGame: the Engine classes have no script side"));
		return 0;
	}
	if ((!Game || !FindObject<UClass>(Game, TEXT("TestSVehicle"))) &&
	    (!MakeTestSVehicle(Props, Error) || !MakeVehicleBot(Props, Error) ||
	     !MakeVehicleViewGame(UObject::CreatePackage(nullptr, TEXT("VehicleGame")), Error)))
	{
		Context.Report->Logf(TEXT("VehicleGame: %s"), *Error);
		return 0;
	}
	Game = FindObject<UPackage>(nullptr, TEXT("VehicleGame"));
	if (!Game || !Context.MakeFolder(TEXT("System")) ||
	    !appSaveGeneratedPackage(Context, Game, TEXT("System/VehicleGame.q"), RF_Public))
		return 0;
	UObject* Buggies = UObject::LoadPackage(nullptr, *Context.Path(TEXT("Animations/Buggy.qkx")), LF_Quiet | LF_NoWarning);
	UObject* Meshes = appLoadFixtureMeshes(Context);

	const UBOOL SavedNaming = GTransientNaming;
	GTransientNaming = 1;
	FVehicleFxMap M;
	M.VehicleClass = FindObject<UClass>(Game, TEXT("TestSVehicle"));
	M.BotClass = FindObject<UClass>(Game, TEXT("VehicleBot"));
	M.Buggy = Buggies ? FindObject<USkeletalMesh>(Buggies, TEXT("Buggy")) : nullptr;
	UStaticMesh* Crate = Meshes ? FindObject<UStaticMesh>(Meshes, TEXT("Crate")) : nullptr;
	M.Pkg = UObject::CreatePackage(nullptr, TEXT("VehicleFixture"));
	M.Level = appStartMapLevel(M.Pkg);
	M.BodySkin = appFixtureColourTexture(M.Pkg, TEXT("VehicleBodySkin"), GVehicleBodyColour);
	M.WheelSkin = appFixtureColourTexture(M.Pkg, TEXT("VehicleWheelSkin"), GVehicleWheelColour);
	UModel* Room = appBspKitBuild(BSPKIT_Room, M.Pkg, M.Error);
	UBOOL bOk = Room && M.VehicleClass && M.BotClass && M.Buggy && Crate && Context.MakeFolder(TEXT("Maps"));
	if (!M.Buggy && !M.Error.Len())
		M.Error = TEXT("no Animations/Buggy.qkx");
	if (bOk)
	{
		M.Level->Model = Room;
		ALevelInfo* Info = M.Level->GetLevelInfo();
		Info->bWorldGeometry = 1;
		// The overlay's view game: FixtureRoom's game, whose HUD draws
		// nothing over the view.
		Info->DefaultGameType = TEXT("VehicleGame.VehicleViewGame");
		AZoneInfo* Zone = static_cast<AZoneInfo*>(M.Spawn(AZoneInfo::StaticClass(), FVector(0, 0, 0)));
		if (Zone)
			Room->Zones[1].ZoneActor = Zone;
		// The start in the west, looking east at Friend and Locked.
		APlayerStart* Start = static_cast<APlayerStart*>(
		    M.Spawn(APlayerStart::StaticClass(), FVector(VEHFX_START.X, VEHFX_START.Y, VEHFX_START.Z)));
		bOk = Zone && Start;
		if (Start)
		{
			Start->Tag = FName(TEXT("Start"));
			Info->NavigationPointList = Start;
		}
	}
	if (bOk)
	{
		// The wall across Rammer's way (X 60..100, Y 250..470); the ramp
		// rising east at 1 in 4 from a lip of 1 at X 254 to the east face at
		// X 500 (62.5 high), Y 120..240.
		bOk = M.Solid(appFixtureBoxPlanes(60.f, 100.f, 250.f, 470.f, VehicleFxFloor, VehicleFxFloor + 200.f));
		const FLOAT NX = -1.f / appSqrt(17.f), NZ = 4.f / appSqrt(17.f);
		TArray<FPlane> Ramp;
		Ramp.AddItem(FPlane(NX, 0.f, NZ, NX * 250.f + NZ * VehicleFxFloor));
		Ramp.AddItem(FPlane(-1, 0, 0, -254.f));
		Ramp.AddItem(FPlane(1, 0, 0, 500.f));
		Ramp.AddItem(FPlane(0, 1, 0, 240.f));
		Ramp.AddItem(FPlane(0, -1, 0, -120.f));
		Ramp.AddItem(FPlane(0, 0, -1, -VehicleFxFloor));
		bOk = bOk && M.Solid(Ramp);
		ANavigationPoint* Goal = bOk ? M.Node(TEXT("Goal"), FVector(350, -380, VehicleFxFloor + 40.f)) : nullptr;
		ANavigationPoint* WallGoal = Goal ? M.Node(TEXT("WallGoal"), FVector(350, 380, VehicleFxFloor + 40.f)) : nullptr;
		// The drivers.
		ASVehicle* Racer = WallGoal ? M.Vehicle(TEXT("Racer"), -300.f, -380.f) : nullptr;
		ASVehicle* Rammer = Racer ? M.Vehicle(TEXT("Rammer"), -300.f, 380.f) : nullptr;
		bOk = Rammer && M.Driver(Racer, Goal, TEXT("RacerBot")) && M.Driver(Rammer, WallGoal, TEXT("RammerBot"));
		// Friend and Locked, facing the start.
		ASVehicle* Friend = bOk ? M.Vehicle(TEXT("Friend"), VEHFX_FRIEND_X, VEHFX_FRIEND_Y) : nullptr;
		ASVehicle* Locked = Friend ? M.Vehicle(TEXT("Locked"), VEHFX_LOCKED_X, VEHFX_LOCKED_Y) : nullptr;
		if (Locked)
		{
			UTexture* Bar = appNewGeneratedTexture(M.Pkg, TEXT("VehicleBeaconBar"), TEXF_RGBA8, VEHFX_BAR_U, VEHFX_BAR_V, 1);
			UTexture* Icon =
			    appNewGeneratedTexture(M.Pkg, TEXT("VehicleLockedIcon"), TEXF_RGBA8, VEHFX_ICON_U, VEHFX_ICON_V, 1);
			for (UTexture* T : {Bar, Icon})
				appMemset(&T->Mips(0).DataArray(0), 255, T->Mips(0).DataArray.Num());
			Friend->Team = 0;
			Friend->Health = VEHFX_FRIEND_HEALTH;
			Locked->Team = 1;
			Locked->bTeamLocked = 1;
			for (ASVehicle* V : {Friend, Locked})
			{
				V->BeaconBarTexture = Bar;
				V->LockedIcon = Icon;
			}
		}
		// Rider on a platform 96 x 160, 16 thick, sliding 150 east from the
		// start of play.
		AMover* Slide = Locked ? static_cast<AMover*>(M.BrushActor(AMover::StaticClass(),
		                                                           appFixtureBoxPlanes(-80.f, 80.f, -48.f, 48.f, -8.f, 8.f),
		                                                           FVector(150, 0, VehicleFxFloor + 8.f)))
		                       : nullptr;
		if (Slide)
			appFixtureStartMover(Slide, 94.f, 8.f, FVector(150, 0, 0), 0.2f);
		// Rider's wheels grip along their roll too, so that the platform
		// carries it.
		ASVehicle* Rider = Slide ? M.Vehicle(TEXT("Rider"), 150.f, 0.f, VehicleFxFloor + 16.f) : nullptr;
		if (Rider)
			for (INT i = 0; i < Rider->Wheels.Num(); i++)
				Rider->Wheels(i)->ForwardFriction = 200.f;
		// Boxy: a static mesh instead of the buggy.
		ASVehicle* Boxy = Rider ? M.Vehicle(TEXT("Boxy"), -380.f, -220.f) : nullptr;
		if (Boxy)
		{
			Boxy->Mesh = nullptr;
			Boxy->DrawType = DT_StaticMesh;
			Boxy->StaticMesh = Crate;
			Boxy->Skins.Empty();
			Boxy->Skins.AddItem(appFixtureColourTexture(M.Pkg, TEXT("VehicleBoxySides"), GVehicleBoxySides));
			Boxy->Skins.AddItem(appFixtureColourTexture(M.Pkg, TEXT("VehicleBoxyTop"), GVehicleBoxyTop));
		}
		// The room's looks, lit from above its middle.
		bOk = bOk && Boxy && appDressKitRoom(M.Level, {FVector(0, 0, 150)}, M.Error);
		bOk = bOk && appSaveGeneratedPackage(Context, M.Pkg, TEXT("Maps/VehicleFixture.krv"), 0, M.Level);
	}
	GTransientNaming = SavedNaming;
	if (!bOk)
		Context.Report->Logf(TEXT("VehicleFixture: %s"), M.Error.Len() ? *M.Error : TEXT("could not build the map"));
	return bOk;
	unguard;
}
