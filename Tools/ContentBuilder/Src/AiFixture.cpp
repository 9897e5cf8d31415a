// The map "AIFixture" (Maps/AIFixture.krv): the kit's zoned room with a
// step, a pit between two platforms, a pool, a ladder, a pickup, a player
// start and a goal corner. The designer's navigation points are placed by
// hand; the network is what the path builder makes of them, run here as
// the editor runs it (the pickup's inventory spot, the builder's own path
// nodes, the reach specs, the bases, the NextNavigationPoint chain),
// followed by the review. Every map-check entry goes into the report; an
// error of the define passes fails the build.
//
// The floor is at Z -256. Nodes stand 50 above their floor.
//
// The map carries its own fixture bot and a player stand-in: the script
// classes "FixturePawn" (a walking, swimming, jumping pawn of radius 26 and
// height 44 that turns toward its focus), "FixtureBot" and "FixturePlayer"
// (AI controllers) live in the map package. Both controllers list
// themselves with AddController at PreBeginPlay and leave the list when
// destroyed.
//
// The bot stands on the west platform's node. Its state Walking loops
// FindPathToward(Goal), logs "node <tag>" (every node's tag is its object
// name) and moves toward that node until its pawn's anchor is the goal,
// then watches WatchSpot and logs "reached goal"; without a route it logs
// "no route". When the next node is JumpEnd (the far end of the jump spec
// across the pit) it jumps instead: Destination is the node, its pawn
// falls with Velocity = EAdjustJump(), WaitForLanding holds the state code
// and "landed" is logged. Its Desireability and SuperDesireability answer
// what a test sets, and the pickup on the inventory spot is a
// "FixturePickup" that can sleep. SeePlayer logs "SeePlayer <pawn>" for a
// new enemy and takes it as Enemy; HearNoise logs "HearNoise <loudness>
// <maker>"; EnemyNotVisible logs its name and forgets the enemy.
//
// The stand-in (bIsPlayer) hides south-west of the west platform, sleeps
// HideTime, walks its pawn north into the view of the goal corner, has it
// make a noise of loudness 1 every 2 s and walks back into hiding.
#include "BspKit.h"
#include "ContentBuilder.h"
#include "FixtureWriting.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"
#include "ZrNavigation.h"
#include "ZrPathBuilder.h"

namespace
{
const FLOAT AiFloor = -256.f;
const FLOAT AiNodeHeight = 50.f;

struct FAiMap
{
	ULevel* Level = nullptr;
	UPackage* Pkg = nullptr;
	TArray<ANavigationPoint*> Nodes;
	FString Error;
	INT Models = 0;

	template <class T> T* Spawn(const FVector& Where)
	{
		AActor* A = Level->SpawnActor(T::StaticClass(), NAME_None, Where, FRotator(0, 0, 0), nullptr, 1, 0, nullptr,
		                              nullptr, 1);
		if (!A && !Error.Len())
			Error = FString::Printf(TEXT("could not place %s"), T::StaticClass()->GetName());
		return static_cast<T*>(A);
	}
	AActor* SpawnOf(UClass* Class, const FVector& Where)
	{
		AActor* A = Class ? Level->SpawnActor(Class, NAME_None, Where, FRotator(0, 0, 0), nullptr, 1, 0, nullptr,
		                                      nullptr, 1)
		                  : nullptr;
		if (!A && !Error.Len())
			Error = FString::Printf(TEXT("could not place %s"), Class ? Class->GetName() : TEXT("a fixture class"));
		return A;
	}
	template <class T = APathNode> T* Node(FLOAT X, FLOAT Y, FLOAT Floor = AiFloor)
	{
		T* N = Spawn<T>(FVector(X, Y, Floor + AiNodeHeight));
		if (N)
		{
			N->CollisionRadius = 40.f;
			N->CollisionHeight = AiNodeHeight;
			// A node stays where the network was written for it.
			N->bCanMove = 0;
			Nodes.AddItem(N);
		}
		return N;
	}
	UModel* Model(const TArray<FPlane>& Planes)
	{
		UModel* M = appBspKitBuildConvex(Pkg, *FString::Printf(TEXT("AiModel%i"), Models++), Planes, 0, 0, Error);
		return M;
	}
	// A solid block from the floor up to Top: a brush that is world
	// geometry.
	// The block made last: the base of the nodes on it.
	ABrush* LastBlock = nullptr;
	UBOOL Block(FLOAT X0, FLOAT X1, FLOAT Y0, FLOAT Y1, FLOAT Top)
	{
		UModel* M = Model(appFixtureBoxPlanes(X0, X1, Y0, Y1, AiFloor, Top));
		ABrush* B = M ? Spawn<ABrush>(FVector(0, 0, 0)) : nullptr;
		LastBlock = B;
		if (!B)
			return 0;
		appFixtureSetBrush(B, M);
		appFixtureMakeSolid(B);
		return 1;
	}
	template <class T> T* Volume(FLOAT X0, FLOAT X1, FLOAT Y0, FLOAT Y1, FLOAT Z0, FLOAT Z1)
	{
		UModel* M = Model(appFixtureBoxPlanes(X0, X1, Y0, Y1, Z0, Z1));
		T* V = M ? Spawn<T>(FVector(0, 0, 0)) : nullptr;
		if (!V)
			return nullptr;
		appFixtureSetBrush(V, M);
		appFixtureMakeVolume(V);
		return V;
	}
};

// Log(Text, 'ScriptLog') where Body writes the text expression.
template <class F> void EmitFixtureLog(FScriptAssembler& A, F Body)
{
	A.Native(231);
	Body(A);
	A.NameConst(FName(TEXT("ScriptLog"))).EndParms();
}

// Object.Member as an expression: the context token, the object, the
// member's host size and the member.
void EmitFixtureMember(FScriptAssembler& A, UProperty* Object, UProperty* Member, BYTE Size)
{
	A.Token(EX_Context).InstanceVar(Object).ContextMember(Size).InstanceVar(Member).EndSkip();
}

UBOOL FinishFixtureClass(FScriptClassBuilder& B, FString& Error)
{
	if (!B.Finish() || B.HasError())
	{
		Error = FString::Printf(TEXT("%s: %s"), B.GetClass() ? B.GetClass()->GetName() : TEXT("?"), *B.GetError());
		return 0;
	}
	return 1;
}

// A fixture controller's start of play: it is in the controller list while
// it lives (PreBeginPlay: AddController(), Destroyed: RemoveController());
// PostBeginPlay: GotoState(State).
UBOOL AddFixtureStart(FScriptClassBuilder& B, const TCHAR* State, FString& Error)
{
	if (!appAddControllerListing(B, nullptr, Error))
		return 0;
	UFunction* Post = B.AddFunction(TEXT("PostBeginPlay"));
	FScriptAssembler Q;
	Q.Native(113).NameConst(FName(State)).Nothing().EndParms();
	Q.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	return Post && B.SetCode(Post, Q);
}

// FixturePawn: the pawn the fixture's specs are made for.
UClass* MakeFixturePawn(FString& Error)
{
	FScriptClassBuilder B(TEXT("AIFixture"), TEXT("FixturePawn"), APawn::StaticClass());
	B.SetDefaultFloat(TEXT("CollisionRadius"), 26.f);
	B.SetDefaultFloat(TEXT("CollisionHeight"), 44.f);
	B.SetDefaultFloat(TEXT("MaxFallSpeed"), 1200.f);
	B.SetDefaultFloat(TEXT("BaseEyeHeight"), 30.f);
	B.SetDefaultFloat(TEXT("EyeHeight"), 30.f);
	B.SetDefaultByte(TEXT("Physics"), PHYS_Walking);
	const TCHAR* Flags[] = {TEXT("bCanWalk"),       TEXT("bCanSwim"),     TEXT("bJumpCapable"), TEXT("bCanJump"),
	                        TEXT("bCollideActors"), TEXT("bBlockActors"), TEXT("bCollideWorld")};
	for (const TCHAR* Flag : Flags)
		B.SetDefaultBool(Flag, 1);
	B.SetDefaultBool(TEXT("bCanCrouch"), 0);
	// It sees up to 2000 units within 60 degrees of where its controller
	// looks (a cosine of 0.5) and hears a noise of loudness 1 up to 1000
	// units in its zone.
	B.SetDefaultByte(TEXT("Visibility"), 128);
	B.SetDefaultFloat(TEXT("SightRadius"), 2000.f);
	B.SetDefaultFloat(TEXT("PeripheralVision"), 0.5f);
	B.SetDefaultFloat(TEXT("HearingThreshold"), 1000.f);
	B.SetDefaultFloat(TEXT("SelfNoiseScale"), 1.f);
	B.SetDefaultBool(TEXT("bHearSameZone"), 1);
	// It turns toward what its controller looks at.
	B.SetDefaultBool(TEXT("bRotateToDesired"), 1);
	B.SetDefaultInt(TEXT("Health"), 100);
	if (!FinishFixtureClass(B, Error))
		return nullptr;
	// How fast it turns (units a second).
	if (FRotator* Value = appDefaultOf<FRotator>(B.GetClass(), TEXT("RotationRate")))
		*Value = FRotator(4096, 20000, 3072);
	return B.GetClass();
}

// FixtureBot: walks its route to Goal (see the head of this file).
UClass* MakeFixtureBot(FString& Error)
{
	UProperty* PawnProp = FindField<UProperty>(AController::StaticClass(), TEXT("Pawn"));
	UProperty* AnchorProp = FindField<UProperty>(APawn::StaticClass(), TEXT("Anchor"));
	UProperty* TagProp = FindField<UProperty>(AActor::StaticClass(), TEXT("Tag"));
	UProperty* LocationProp = FindField<UProperty>(AActor::StaticClass(), TEXT("Location"));
	UProperty* VelocityProp = FindField<UProperty>(AActor::StaticClass(), TEXT("Velocity"));
	UProperty* DestinationProp = FindField<UProperty>(AController::StaticClass(), TEXT("Destination"));
	UFunction* AdjustJump = FindField<UFunction>(AController::StaticClass(), TEXT("EAdjustJump"));
	UFunction* WaitForLanding = FindField<UFunction>(AController::StaticClass(), TEXT("WaitForLanding"));
	if (!PawnProp || !AnchorProp || !TagProp || !LocationProp || !VelocityProp || !DestinationProp || !AdjustJump ||
	    !WaitForLanding)
	{
		Error = TEXT("FixtureBot: the Engine classes have no script side");
		return nullptr;
	}
	FScriptClassBuilder B(TEXT("AIFixture"), TEXT("FixtureBot"), AAIController::StaticClass());
	UProperty* Goal = B.AddProperty(TEXT("Goal"), FSkType::Object(ANavigationPoint::StaticClass()));
	UProperty* Next = B.AddProperty(TEXT("NextNode"), FSkType::Object(AActor::StaticClass()));
	// The node at the far end of the map's jump spec (none: never jumps).
	UProperty* JumpEnd = B.AddProperty(TEXT("JumpEnd"), FSkType::Object(ANavigationPoint::StaticClass()));
	// The point it watches once it is at its goal.
	UStruct* Vector = FindObject<UStruct>(UObject::StaticClass(), TEXT("Vector"));
	UProperty* FocusProp = FindField<UProperty>(AController::StaticClass(), TEXT("Focus"));
	UProperty* FocalPointProp = FindField<UProperty>(AController::StaticClass(), TEXT("FocalPoint"));
	if (!Vector || !FocusProp || !FocalPointProp)
	{
		Error = TEXT("FixtureBot: no Vector, Focus or FocalPoint");
		return nullptr;
	}
	UProperty* WatchSpot = B.AddProperty(TEXT("WatchSpot"), FSkType::StructOf(Vector));
	UState* Walking = B.AddState(TEXT("Walking"));
	FScriptAssembler A;
	const FSkLabel Begin = A.NewLabel(TEXT("Begin"));
	const FSkLabel Arrived = A.NewLabel();
	const FSkLabel NoRoute = A.NewLabel();
	const FSkLabel Walk = A.NewLabel();
	A.Bind(Begin);
	// if (Pawn == None) goto NoRoute; if (Pawn.Anchor == Goal) goto Arrived
	A.JumpIfNot(NoRoute).Native(119).InstanceVar(PawnProp).NoObject().EndParms();
	A.JumpIfNot(Arrived).Native(119);
	EmitFixtureMember(A, PawnProp, AnchorProp, 8);
	A.InstanceVar(Goal).EndParms();
	// NextNode = FindPathToward(Goal, false); if (NextNode == None) goto NoRoute
	A.Token(EX_Let).InstanceVar(Next).Native(517).InstanceVar(Goal).False().EndParms();
	A.JumpIfNot(NoRoute).Native(119).InstanceVar(Next).NoObject().EndParms();
	// Log("node " $ string(NextNode.Tag))
	EmitFixtureLog(A,
	               [&](FScriptAssembler& X)
	               {
		               X.Native(112).StringConst(TEXT("node ")).Token(EX_PrimitiveCast).Byte(CST_NameToString);
		               EmitFixtureMember(X, Next, TagProp, 4);
		               X.EndParms();
	               });
	// if (NextNode == JumpEnd) { the jump across the gap:
	//     Destination = NextNode.Location; Pawn.SetPhysics(PHYS_Falling);
	//     Pawn.Velocity = EAdjustJump(); WaitForLanding(); Log("landed");
	//     goto Begin; }
	A.JumpIfNot(Walk).Native(N_EqualEqual_ObjectObject).InstanceVar(Next).InstanceVar(JumpEnd).EndParms();
	A.Token(EX_Let).InstanceVar(DestinationProp);
	EmitFixtureMember(A, Next, LocationProp, 12);
	A.Token(EX_Context).InstanceVar(PawnProp).ContextMember(0);
	A.Native(3970).ByteConst(PHYS_Falling).EndParms().EndSkip();
	A.Token(EX_Let);
	EmitFixtureMember(A, PawnProp, VelocityProp, 12);
	A.FinalFunction(AdjustJump).Nothing().Nothing().EndParms();
	A.FinalFunction(WaitForLanding).EndParms();
	EmitFixtureLog(A, [](FScriptAssembler& X) { X.StringConst(TEXT("landed")); });
	A.Jump(Begin);
	A.Bind(Walk);
	// MoveToward(NextNode, NextNode, 0.0, false, false); goto Begin
	A.Native(502).InstanceVar(Next).InstanceVar(Next).FloatConst(0.f).False().False().EndParms();
	A.Jump(Begin);
	A.Bind(Arrived);
	// Focus = None; FocalPoint = WatchSpot; Log("reached goal")
	A.Token(EX_Let).InstanceVar(FocusProp).NoObject();
	A.Token(EX_Let).InstanceVar(FocalPointProp).InstanceVar(WatchSpot);
	EmitFixtureLog(A, [](FScriptAssembler& X) { X.StringConst(TEXT("reached goal")); });
	A.Token(EX_Stop);
	A.Bind(NoRoute);
	EmitFixtureLog(A, [](FScriptAssembler& X) { X.StringConst(TEXT("no route")); });
	A.Token(EX_Stop);
	TArray<FSkLabel> Labels;
	Labels.AddItem(Begin);
	const INT Table = A.LabelTable(Labels);
	B.SetStateCode(Walking, A, Table);
	// The inventory events the path natives raise: Desireability counts its
	// calls in DesireAsked and answers PickupDesire; SuperDesireability
	// answers SuperDesire. Both are 0 until a test sets them.
	UProperty* PickupDesire = B.AddProperty(TEXT("PickupDesire"), FSkType::Float());
	UProperty* SuperDesire = B.AddProperty(TEXT("SuperDesire"), FSkType::Float());
	UProperty* Asked = B.AddProperty(TEXT("DesireAsked"), FSkType::Int());
	const struct
	{
		const TCHAR* Name;
		UProperty* Answer;
		UBOOL bCount;
	} DesireEvents[] = {{TEXT("Desireability"), PickupDesire, 1}, {TEXT("SuperDesireability"), SuperDesire, 0}};
	for (const auto& E : DesireEvents)
	{
		UFunction* D = B.AddFunction(E.Name);
		B.AddParm(D, TEXT("Item"), FSkType::Object(APickup::StaticClass()));
		B.AddReturn(D, FSkType::Float());
		FScriptAssembler X;
		if (E.bCount)
			X.Native(163).InstanceVar(Asked).EndParms();
		X.Token(EX_Return).InstanceVar(E.Answer);
		X.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(D, X);
	}
	// What it perceives: SeePlayer logs "SeePlayer <pawn>" and takes the
	// pawn as its Enemy; HearNoise logs "HearNoise <loudness> <maker>";
	// EnemyNotVisible logs its name.
	UProperty* EnemyProp = FindField<UProperty>(AController::StaticClass(), TEXT("Enemy"));
	if (!EnemyProp)
	{
		Error = TEXT("FixtureBot: the controller has no Enemy");
		return nullptr;
	}
	{
		UFunction* See = B.AddFunction(TEXT("SeePlayer"));
		UProperty* Seen = B.AddParm(See, TEXT("Seen"), FSkType::Object(APawn::StaticClass()));
		FScriptAssembler X;
		// if (Seen == Enemy) return;
		const FSkLabel New = X.NewLabel();
		X.JumpIfNot(New).Native(N_EqualEqual_ObjectObject).LocalVar(Seen).InstanceVar(EnemyProp).EndParms();
		X.Token(EX_Return).Nothing();
		X.Bind(New);
		EmitFixtureLog(X,
		               [&](FScriptAssembler& Y)
		               {
			               Y.Native(112).StringConst(TEXT("SeePlayer ")).Token(EX_PrimitiveCast).Byte(CST_ObjectToString);
			               Y.LocalVar(Seen).EndParms();
		               });
		X.Token(EX_Let).InstanceVar(EnemyProp).LocalVar(Seen);
		X.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(See, X);
	}
	{
		UFunction* Hear = B.AddFunction(TEXT("HearNoise"));
		UProperty* Loudness = B.AddParm(Hear, TEXT("Loudness"), FSkType::Float());
		UProperty* Maker = B.AddParm(Hear, TEXT("NoiseMaker"), FSkType::Object(AActor::StaticClass()));
		FScriptAssembler X;
		EmitFixtureLog(X,
		               [&](FScriptAssembler& Y)
		               {
			               Y.Native(112).Native(112).StringConst(TEXT("HearNoise ")).Token(EX_PrimitiveCast);
			               Y.Byte(CST_FloatToString).LocalVar(Loudness).EndParms();
			               Y.Native(112).StringConst(TEXT(" ")).Token(EX_PrimitiveCast).Byte(CST_ObjectToString);
			               Y.LocalVar(Maker).EndParms().EndParms();
		               });
		X.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(Hear, X);
	}
	{
		UFunction* Lost = B.AddFunction(TEXT("EnemyNotVisible"));
		FScriptAssembler X;
		EmitFixtureLog(X, [](FScriptAssembler& Y) { Y.StringConst(TEXT("EnemyNotVisible")); });
		X.Token(EX_Let).InstanceVar(EnemyProp).NoObject();
		X.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(Lost, X);
	}
	if (!AddFixtureStart(B, TEXT("Walking"), Error))
		return nullptr;
	return FinishFixtureClass(B, Error) ? B.GetClass() : nullptr;
}

// FixturePlayer: the player stand-in (an AI controller with bIsPlayer).
// Its state Showing sleeps HideTime at HideSpot, walks its pawn to
// ViewSpot, has the pawn make a noise of loudness 1 every 2 s (three
// times there), walks back to HideSpot and goes on making a noise every
// 2 s.
UClass* MakeFixturePlayer(FString& Error)
{
	UProperty* PawnProp = FindField<UProperty>(AController::StaticClass(), TEXT("Pawn"));
	UStruct* Vector = FindObject<UStruct>(UObject::StaticClass(), TEXT("Vector"));
	if (!PawnProp || !Vector)
	{
		Error = TEXT("FixturePlayer: the Engine classes have no script side");
		return nullptr;
	}
	FScriptClassBuilder B(TEXT("AIFixture"), TEXT("FixturePlayer"), AAIController::StaticClass());
	UProperty* HideSpot = B.AddProperty(TEXT("HideSpot"), FSkType::StructOf(Vector));
	UProperty* ViewSpot = B.AddProperty(TEXT("ViewSpot"), FSkType::StructOf(Vector));
	UProperty* HideTime = B.AddProperty(TEXT("HideTime"), FSkType::Float());
	UProperty* Noises = B.AddProperty(TEXT("Noises"), FSkType::Int());
	B.SetDefaultBool(TEXT("bIsPlayer"), 1);
	B.SetDefaultFloat(TEXT("HideTime"), 10.f);
	UState* Showing = B.AddState(TEXT("Showing"));
	FScriptAssembler A;
	const FSkLabel Begin = A.NewLabel(TEXT("Begin"));
	const FSkLabel Noise = A.NewLabel(), Back = A.NewLabel(), Hidden = A.NewLabel();
	// Pawn.MakeNoise(1.0); Sleep(2.0)
	auto NoiseAndWait = [&]()
	{
		A.Token(EX_Context).InstanceVar(PawnProp).ContextMember(0);
		A.Native(512).FloatConst(1.f).EndParms().EndSkip();
		A.Native(256).FloatConst(2.f).EndParms();
	};
	A.Bind(Begin);
	// Sleep(HideTime); MoveTo(ViewSpot); Noises = 0
	A.Native(256).InstanceVar(HideTime).EndParms();
	A.Native(500).InstanceVar(ViewSpot).NoObject().Nothing().EndParms();
	A.Token(EX_Let).InstanceVar(Noises).IntZero();
	// Noise: ...; if (++Noises < 3) goto Noise
	A.Bind(Noise);
	NoiseAndWait();
	A.JumpIfNot(Back).Native(N_Less_IntInt).Native(N_PreIncrement_Int).InstanceVar(Noises).EndParms();
	A.IntConst(3).EndParms();
	A.Jump(Noise);
	// MoveTo(HideSpot); Hidden: ...; goto Hidden
	A.Bind(Back);
	A.Native(500).InstanceVar(HideSpot).NoObject().Nothing().EndParms();
	A.Bind(Hidden);
	NoiseAndWait();
	A.Jump(Hidden);
	TArray<FSkLabel> Labels;
	Labels.AddItem(Begin);
	const INT Table = A.LabelTable(Labels);
	B.SetStateCode(Showing, A, Table);
	if (!AddFixtureStart(B, TEXT("Showing"), Error))
		return nullptr;
	return FinishFixtureClass(B, Error) ? B.GetClass() : nullptr;
}
// FixturePickup: the map's pickup. Touch is handled in every state but
// "Sleeping", which disables it as it begins, waits RespawnTime seconds
// (the pickup's LatentTime is the time left) and goes back to "Pickup".
UClass* MakeFixturePickup(FString& Error)
{
	FScriptClassBuilder B(TEXT("AIFixture"), TEXT("FixturePickup"), APickup::StaticClass());
	UProperty* Respawn = B.AddProperty(TEXT("RespawnTime"), FSkType::Float());
	B.SetDefaultFloat(TEXT("RespawnTime"), 4.f);
	B.SetDefaultFloat(TEXT("MaxDesireability"), 1.f);
	UFunction* Touch = B.AddFunction(TEXT("Touch"));
	B.AddParm(Touch, TEXT("Other"), FSkType::Object(AActor::StaticClass()));
	FScriptAssembler T;
	T.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(Touch, T);
	B.AddState(TEXT("Pickup"));
	UState* Sleeping = B.AddState(TEXT("Sleeping"));
	// BeginState: Disable('Touch').
	UFunction* Begin = B.AddFunction(TEXT("BeginState"), 0, Sleeping);
	FScriptAssembler D;
	D.Native(118).NameConst(FName(TEXT("Touch"))).EndParms();
	D.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(Begin, D);
	// Begin: Sleep(RespawnTime); GotoState('Pickup').
	FScriptAssembler A;
	const FSkLabel Start = A.NewLabel(TEXT("Begin"));
	A.Bind(Start);
	A.Native(256).InstanceVar(Respawn).EndParms();
	A.Native(113).NameConst(FName(TEXT("Pickup"))).Nothing().EndParms();
	A.Token(EX_Stop);
	TArray<FSkLabel> Labels;
	Labels.AddItem(Start);
	const INT Table = A.LabelTable(Labels);
	B.SetStateCode(Sleeping, A, Table);
	return FinishFixtureClass(B, Error) ? B.GetClass() : nullptr;
}
} // namespace

namespace
{
// Takes GWarn's place while the path builder runs: every map-check entry
// goes into the report, and the errors are counted (the build fails on an
// error of the define passes). Everything else goes to the previous GWarn.
class FFixtureMapCheck : public FFeedbackContext
{
public:
	INT Errors = 0;
	FFixtureMapCheck(FOutputDevice* InReport) : Report(InReport), Saved(GWarn) { GWarn = this; }
	~FFixtureMapCheck() { GWarn = Saved; }
	FFixtureMapCheck(const FFixtureMapCheck&) = delete;
	FFixtureMapCheck& operator=(const FFixtureMapCheck&) = delete;

	void Serialize(const TCHAR* V, EName Event) override { Saved->Serialize(V, Event); }
	UBOOL YesNo(const TCHAR*) override { return 1; }
	void BeginSlowTask(const TCHAR*, UBOOL) override {}
	void EndSlowTask() override {}
	UBOOL StatusUpdate(INT, INT, const TCHAR*) override { return 1; }
	void SetContext(FContextSupplier*) override {}
	void MapCheck_Clear() override {}
	void MapCheck_ShowConditionally() override {}
	void MapCheck_Add(INT Kind, void* Actor, const TCHAR* Text) override
	{
		Errors += Kind == MAPCHECK_Error ? 1 : 0;
		const UObject* Obj = static_cast<const UObject*>(Actor);
		Report->Logf(TEXT("AIFixture map check: %s %s: %s"), Kind == MAPCHECK_Error ? TEXT("error") : TEXT("warning"),
		             Obj ? Obj->GetName() : TEXT("(level)"), Text);
	}

private:
	FOutputDevice* Report;
	FFeedbackContext* Saved;
};

// The navigation network built by the path builder as the editor builds
// it, then reviewed. False when a define pass reported an error.
UBOOL BuildFixturePaths(ULevel* Level, FOutputDevice* Report, FString& Error)
{
	FFixtureMapCheck Check(Report);
	const UBOOL SavedEditor = GIsEditor;
	GIsEditor = 1;
	FPathBuilder Builder;
	const INT Made = Builder.buildPaths(Level);
	const INT DefineErrors = Check.Errors;
	Builder.ReviewPaths(Level);
	GIsEditor = SavedEditor;
	Report->Logf(TEXT("AIFixture: the path builder placed %i path nodes"), Made);
	if (DefineErrors)
		Error = FString::Printf(TEXT("the path builder reported %i errors"), DefineErrors);
	return DefineErrors == 0;
}
} // namespace

UBOOL appGenerateAIFixture(const FContentContext& Context)
{
	guard(appGenerateAIFixture);
	const UBOOL SavedNaming = GTransientNaming;
	GTransientNaming = 1;
	FAiMap M;
	M.Pkg = UObject::CreatePackage(nullptr, TEXT("AIFixture"));
	M.Level = appStartMapLevel(M.Pkg);
	UModel* Room = appBspKitBuild(BSPKIT_Room, M.Pkg, M.Error);
	UBOOL bOk = Room != nullptr && Context.MakeFolder(TEXT("Maps"));
	if (bOk)
	{
		M.Level->Model = Room;
		AZoneInfo* Zone = M.Spawn<AZoneInfo>(FVector(0, 0, 0));
		bOk = Zone != nullptr;
		if (Zone)
			Room->Zones[1].ZoneActor = Zone;
	}
	if (bOk)
	{
		ALevelInfo* Info = M.Level->GetLevelInfo();
		// The world model blocks as world geometry.
		Info->bWorldGeometry = 1;
		// The start corridor along the south wall, over a step of 30.
		bOk = M.Block(-250.f, -50.f, -512.f, -350.f, AiFloor + 30.f);
		APathNode* N1 = M.Node(-430, -430);
		APathNode* N2 = M.Node(-150, -430, AiFloor + 30.f);
		APathNode* N3 = M.Node(150, -430);
		APathNode* N4 = M.Node(430, -430);
		APathNode* N5 = M.Node(430, -150);
		APathNode* N6 = M.Node(430, 150);
		// The pit: two platforms 100 high with a gap of 100 between them.
		bOk = bOk && M.Block(-350.f, -50.f, -250.f, -50.f, AiFloor + 100.f);
		bOk = bOk && M.Block(50.f, 350.f, -250.f, -50.f, AiFloor + 100.f);
		// Walls to the ceiling close the west platform and the pit on every
		// side but the east: the way off the west platform is the jump.
		const FLOAT WallTop = AiFloor + 700.f;
		bOk = bOk && M.Block(-360.f, 50.f, -50.f, -40.f, WallTop);
		bOk = bOk && M.Block(-360.f, 50.f, -260.f, -250.f, WallTop);
		bOk = bOk && M.Block(-360.f, -350.f, -250.f, -50.f, WallTop);
		APathNode* J1 = M.Node(-200, -150, AiFloor + 100.f);
		APathNode* J2 = M.Node(200, -150, AiFloor + 100.f);
		// No builder node hangs over the pit beside the jump, and there is
		// no way back.
		if (J1 && J2)
		{
			J1->bNoIntermediatePaths = 1;
			J2->ProscribedPaths[0] = J1->GetFName();
		}
		// The pool: water 90 deep.
		APhysicsVolume* Pool = M.Volume<APhysicsVolume>(50.f, 300.f, 100.f, 300.f, AiFloor, AiFloor + 90.f);
		if (Pool)
		{
			Pool->bWaterVolume = 1;
			Pool->bBlockLineTraces = 1;
			Pool->FluidFriction = 2.4f;
		}
		APathNode* W = M.Node(200, 200);
		// The pickup (the path builder gives it its inventory spot), the
		// goal corner and the way to the ladder along the north wall.
		UClass* PickupClass = MakeFixturePickup(M.Error);
		APickup* Item = static_cast<APickup*>(M.SpawnOf(PickupClass, FVector(430, 430, AiFloor + 20.f)));
		// A pickup base on the floor of the corridor's east half: its
		// inventory spot names it as the base it marks.
		AActor* Base = M.SpawnOf(FindObject<UClass>(ANY_PACKAGE, TEXT("xPickUpBase")), FVector(300, -300, AiFloor + 20.f));
		APathNode* Goal = M.Node(150, 430);
		APathNode* Hall = M.Node(-200, 430);
		// The ladder: a volume against the west wall, a node at its foot and
		// one near its top.
		ALadderVolume* LadderVolume = M.Volume<ALadderVolume>(-512.f, -400.f, 380.f, 512.f, AiFloor, AiFloor + 250.f);
		ALadder* Foot = M.Node<ALadder>(-450, 450);
		ALadder* Top = M.Node<ALadder>(-450, 450, AiFloor + 180.f);
		// Where a player begins: the west end of the corridor.
		APlayerStart* Start = M.Node<APlayerStart>(-430, -300);
		bOk = bOk && Pool && Item && Base && LadderVolume && Foot && Top && Start && N1 && N2 && N3 && N4 && N5 && N6 && J1 &&
		      J2 && W && Goal && Hall;
		if (bOk)
		{
			LadderVolume->ClimbDirection = FVector(0, 0, 1);
			LadderVolume->LadderFacing = FVector(-1, 0, 0);
			// The node near the ladder's top stands on nothing.
			Top->bNotBased = 1;
			// The blocks collide as they do in the editor while the paths
			// are built.
			M.Level->SetActorCollision(1);
			bOk = BuildFixturePaths(M.Level, Context.Report, M.Error);
			M.Level->SetActorCollision(0);
		}
		if (bOk)
		{
			// Every node is tagged with its own name, for the bot's log.
			appNavigationWalk(Info,
			                  [](ANavigationPoint* N)
			                  {
				                  N->Tag = N->GetFName();
				                  return 0;
			                  });
			// The fixture bot and its pawn on the west platform's node, the
			// goal corner as the bot's goal: its route jumps the pit, drops
			// off the east platform into the corridor's east corner and
			// follows the east wall to the goal.
			UClass* PawnClass = MakeFixturePawn(M.Error);
			UClass* BotClass = PawnClass ? MakeFixtureBot(M.Error) : nullptr;
			UClass* PlayerClass = BotClass ? MakeFixturePlayer(M.Error) : nullptr;
			APawn* BotPawn = static_cast<APawn*>(M.SpawnOf(PawnClass, J1->Location - FVector(0, 0, 5.f)));
			AAIController* Bot = static_cast<AAIController*>(M.SpawnOf(BotClass, J1->Location));
			UProperty* GoalProp = BotClass ? FindField<UProperty>(BotClass, TEXT("Goal")) : nullptr;
			UProperty* JumpEndProp = BotClass ? FindField<UProperty>(BotClass, TEXT("JumpEnd")) : nullptr;
			// The player stand-in hides south-west of the west platform, out of
			// the bot's sight along its whole route, and shows itself north
			// of the platform, in view of the goal corner.
			const FVector HideSpot(-450.f, -260.f, AiFloor + 45.f), ViewSpot(-450.f, 100.f, AiFloor + 45.f);
			APawn* PlayerPawn = static_cast<APawn*>(M.SpawnOf(PawnClass, HideSpot));
			AAIController* Player = static_cast<AAIController*>(M.SpawnOf(PlayerClass, HideSpot));
			UProperty* HideProp = PlayerClass ? FindField<UProperty>(PlayerClass, TEXT("HideSpot")) : nullptr;
			UProperty* ViewProp = PlayerClass ? FindField<UProperty>(PlayerClass, TEXT("ViewSpot")) : nullptr;
			UProperty* WatchProp = BotClass ? FindField<UProperty>(BotClass, TEXT("WatchSpot")) : nullptr;
			bOk = BotPawn && Bot && GoalProp && JumpEndProp && WatchProp && PlayerPawn && Player && HideProp &&
			      ViewProp;
			if (bOk)
			{
				BotPawn->Controller = Bot;
				Bot->Pawn = BotPawn;
				*reinterpret_cast<ANavigationPoint**>(reinterpret_cast<BYTE*>(Bot) + GoalProp->Offset) = Goal;
				*reinterpret_cast<ANavigationPoint**>(reinterpret_cast<BYTE*>(Bot) + JumpEndProp->Offset) = J2;
				// At the goal the bot watches where the stand-in shows itself.
				*reinterpret_cast<FVector*>(reinterpret_cast<BYTE*>(Bot) + WatchProp->Offset) = ViewSpot;
				PlayerPawn->Controller = Player;
				Player->Pawn = PlayerPawn;
				// Its noises are its own.
				PlayerPawn->Instigator = PlayerPawn;
				*reinterpret_cast<FVector*>(reinterpret_cast<BYTE*>(Player) + HideProp->Offset) = HideSpot;
				*reinterpret_cast<FVector*>(reinterpret_cast<BYTE*>(Player) + ViewProp->Offset) = ViewSpot;
			}
		}
		if (bOk)
			bOk = appSaveGeneratedPackage(Context, M.Pkg, TEXT("Maps/AIFixture.krv"), 0, M.Level);
	}
	GTransientNaming = SavedNaming;
	if (!bOk)
		Context.Report->Logf(TEXT("AIFixture: %s"), M.Error.Len() ? *M.Error : TEXT("could not build the map"));
	return bOk;
	unguard;
}
