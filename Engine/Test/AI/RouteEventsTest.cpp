// The script events of route search and following, answered by C++ hooks:
// each event of the test classes returns what a test native reports, so a
// test decides per event what script says (hostile values, nested
// searches, a new actor each call).
#include "RouteTestSupport.h"
#include "ZrMover.h"

#include <functional>
#include <map>
#include <string>

using namespace ZrRouteTest;

namespace
{
// Hooks by event name; the native writes the event's result.
std::map<std::string, std::function<void(UObject*, void*)>> GHooks;
// Counts the calls by event name, whether or not a hook is set. Reading a name that was never
// called gives 0, so a test can check for silence directly.
std::map<std::string, INT> GCalls;

// One native serves all the events. It learns which one is running from the function on the stack
// frame, so the name in GHooks must match the event's name exactly.
void execRouteHook(UObject* Obj, FFrame& Stack, void* Result)
{
	// The native takes no parameters of its own, so just the end marker is consumed. Hooks
	// therefore see the object and the result, not the event's arguments.
	P_FINISH;
	const std::string Name = Stack.Node ? Narrow(Stack.Node->GetName()) : std::string();
	GCalls[Name]++;
	// Uses find because indexing the map would insert an empty function for an event without a
	// hook, and calling that would throw. Without a hook the result is left untouched.
	auto It = GHooks.find(Name);
	if (It != GHooks.end() && Result)
		It->second(Obj, Result);
}
// Claims a free native number on the first call and keeps it for good: the number is assembled
// into the bytecode of each hooked event, so it must not change afterwards.
INT HookSlot()
{
	static INT Slot = -1;
	if (Slot < 0)
	{
		// Searches from the top down and stops at the first entry that is null or still the
		// undefined handler, so no native in use is replaced.
		for (INT i = EX_Max - 1; i >= EX_FirstNative && Slot < 0; i--)
			if (GNatives[i] == &ZrExecUndefined || !GNatives[i])
				Slot = i;
		GRegisterNative(Slot, &execRouteHook);
	}
	return Slot;
}

// An event of B's class whose body returns what the hook native reports.
void HookedEvent(FScriptClassBuilder& B, const TCHAR* Name,
                 std::initializer_list<std::pair<const TCHAR*, FSkType>> Parms, const FSkType* Return)
{
	UFunction* F = B.AddFunction(Name);
	for (const auto& P : Parms)
		B.AddParm(F, P.first, P.second);
	if (Return)
		B.AddReturn(F, *Return);
	// With a return type the body amounts to "return Hook()", so what the hook writes becomes the
	// event's value. Without one the hook is called as a plain statement, which still counts the
	// call.
	FScriptAssembler A;
	if (Return)
		A.Token(EX_Return).Native(HookSlot()).EndParms();
	else
		A.Native(HookSlot()).EndParms();
	A.Token(EX_Return).Nothing();
	A.Token(EX_EndOfScript);
	EXPECT_TRUE(B.SetCode(F, A));
}

// The script classes are built on first use and shared by all the tests. They hold no behaviour of
// a single test; that lives in GHooks, so a test can change an answer without building a class
// again.
struct FRouteClasses
{
	UClass* Node = nullptr;
	UClass* Controller = nullptr;
	UClass* Door = nullptr;
	static FRouteClasses& Get()
	{
		static FRouteClasses* C = nullptr;
		if (C)
			return *C;
		C = new FRouteClasses();
		const FSkType Int = FSkType::Int(), Float = FSkType::Float(), Bool = FSkType::Bool();
		const FSkType PawnT = FSkType::Object(APawn::StaticClass());
		const FSkType ActorT = FSkType::Object(AActor::StaticClass());
		{
			FScriptClassBuilder B(TEXT("RouteTestScripts"), TEXT("RtNode"), APathNode::StaticClass());
			HookedEvent(B, TEXT("SpecialCost"),
			            {{TEXT("Seeker"), PawnT}, {TEXT("Path"), FSkType::Object(UReachSpec::StaticClass())}}, &Int);
			HookedEvent(B, TEXT("DetourWeight"), {{TEXT("Other"), PawnT}, {TEXT("PathWeight"), Float}}, &Float);
			HookedEvent(B, TEXT("SpecialHandling"), {{TEXT("Other"), PawnT}}, &ActorT);
			HookedEvent(B, TEXT("SuggestMovePreparation"), {{TEXT("Other"), PawnT}}, &Bool);
			EXPECT_TRUE(B.Finish()) << Narrow(*B.GetError());
			C->Node = B.GetClass();
			// The pointers in this C++ struct are not visible to the garbage collector, so each
			// class is rooted to live on for later tests.
			C->Node->AddToRoot();
		}
		{
			FScriptClassBuilder B(TEXT("RouteTestScripts"), TEXT("RtController"), AAIController::StaticClass());
			HookedEvent(B, TEXT("AllowDetourTo"), {{TEXT("N"), FSkType::Object(ANavigationPoint::StaticClass())}},
			            &Bool);
			HookedEvent(B, TEXT("Desireability"), {{TEXT("Item"), FSkType::Object(APickup::StaticClass())}}, &Float);
			// Returns nothing, so tests look just at how often it is called.
			HookedEvent(B, TEXT("SetupSpecialPathAbilities"), {}, nullptr);
			// A struct laid out as FVector for the hit normal.
			UStruct* VecS = B.AddStruct(TEXT("RtVector"));
			for (const TCHAR* F : {TEXT("X"), TEXT("Y"), TEXT("Z")})
				B.AddProperty(VecS, F, FSkType::Float());
			HookedEvent(B, TEXT("NotifyHitMover"), {{TEXT("HitNormal"), FSkType::StructOf(VecS)}, {TEXT("Wall"), ActorT}},
			            nullptr);
			EXPECT_TRUE(B.Finish()) << Narrow(*B.GetError());
			C->Controller = B.GetClass();
			C->Controller->AddToRoot();
		}
		{
			FScriptClassBuilder B(TEXT("RouteTestScripts"), TEXT("RtDoor"), ADoor::StaticClass());
			HookedEvent(B, TEXT("SpecialHandling"), {{TEXT("Other"), PawnT}}, &ActorT);
			HookedEvent(B, TEXT("SuggestMovePreparation"), {{TEXT("Other"), PawnT}}, &Bool);
			EXPECT_TRUE(B.Finish()) << Narrow(*B.GetError());
			C->Door = B.GetClass();
			C->Door->AddToRoot();
		}
		return *C;
	}
};

// Gives each test a pawn whose controller is of the hooked class, with empty hooks and counts.
class RouteEventsTest : public FRouteTest
{
protected:
	FRouteClasses* RC = nullptr;
	void SetUp() override
	{
		FRouteTest::SetUp();
		RC = &FRouteClasses::Get();
		// Both maps are global and outlive a test. They are cleared before the pawn is made so
		// that nothing from an earlier test answers or is counted.
		GHooks.clear();
		GCalls.clear();
		MakePawn(FVector(0, 0, StandZ), RC->Controller);
	}
	void TearDown() override
	{
		// Hooks go before the base class tears down: some capture locals of the test body by
		// reference, and those are gone by now, so a late event must not reach them.
		GHooks.clear();
		FRouteTest::TearDown();
	}
	ANavigationPoint* ScriptNode(const FVector& Where) { return Node<ANavigationPoint>(Where, RC->Node); }
};
} // namespace

TEST_F(RouteEventsTest, SpecialCostHostileValuesStayBounded)
{
	// The spec costs 100 and the script's value is added, but the total never drops below 1: 100 -
	// 100 gives 1, as does the lowest INT, while 50 gives 150. The highest INT makes the node
	// unreachable instead of wrapping round to a cheap one.
	const struct
	{
		INT Special;
		INT Expected; // -1: not reached through the forced spec
	} Cases[] = {{-2147483647 - 1, 1}, {2147483647, -1}, {-100, 1}, {50, 150}, {0, 100}};
	for (const auto& C : Cases)
	{
		// Nodes of the earlier cases stand on the same spots, so their specs are cut to leave the
		// new pair as the only connection.
		for (ANavigationPoint* N : Nodes)
			N->PathList.Empty();
		ANavigationPoint* S = ScriptNode(FVector(0, 0, StandZ));
		ANavigationPoint* E = ScriptNode(FVector(100, 0, StandZ));
		UReachSpec* Sp = Spec(S, E, 100);
		Sp->bForced = 1;
		E->bPrepareForcedMove = 1;
		E->bTransientEndPoint = 1;
		const INT Special = C.Special;
		GHooks["SpecialCost"] = [Special](UObject*, void* R) { *static_cast<INT*>(R) = Special; };
		Clear(S);
		FLOAT Weight = 0.f;
		ANavigationPoint* Best = Pawn->breadthPathTo(&FindEndPoint, S, REACH_Walk | REACH_Forced, &Weight, 0);
		EXPECT_EQ(Best, C.Expected < 0 ? nullptr : E) << C.Special;
		if (C.Expected >= 0)
		{
			EXPECT_EQ(E->visitedWeight, C.Expected) << C.Special;
		}
	}
	// One search may ask for the cost more than once, hence "at least". The abilities are set up
	// exactly once per search: five cases, five calls.
	EXPECT_GE(GCalls["SpecialCost"], 5);
	EXPECT_EQ(GCalls["SetupSpecialPathAbilities"], 5);
}

// Script can start a search while one is running. The inner one must give up with a warning,
// because the outer one still has to finish with its own weights and route.
TEST_F(RouteEventsTest, NestedSearchFromSpecialCostGetsNoRoute)
{
	ANavigationPoint* S = ScriptNode(FVector(0, 0, StandZ));
	ANavigationPoint* M = ScriptNode(FVector(100, 0, StandZ));
	ANavigationPoint* E = ScriptNode(FVector(200, 0, StandZ));
	UReachSpec* Sp = Spec(S, M, 100);
	Sp->bForced = 1;
	M->bPrepareForcedMove = 1;
	Spec(M, E, 100);
	Pawn->Location = S->Location;
	Pawn->Anchor = S;
	// Starts at -1 so that 0 below proves the nested search ran and found nothing, rather than
	// never having been called.
	FLOAT Nested = -1.f;
	APawn* P = Pawn;
	GHooks["SpecialCost"] = [&Nested, P, E](UObject*, void* R) {
		Nested = P->findPathToward(E, E->Location, nullptr, 0.f, 0);
		*static_cast<INT*>(R) = 5;
	};
	Log->Clear();
	const FLOAT W = Pawn->findPathToward(E, E->Location, nullptr, 0.f, 0);
	EXPECT_GT(W, 0.f);
	EXPECT_EQ(Nested, 0.f);
	EXPECT_EQ(Ctrl->RouteGoal, E);
	// The outer route is 100 + 5 from the hook for the forced spec, then 100 for the plain one:
	// 205. A nested search that disturbed the weights would show here.
	EXPECT_FLOAT_EQ(Ctrl->RouteDistance, 205.f);
	UBOOL bWarned = 0;
	// Looks for the warning at the start of a line; rfind with position 0 is a prefix test.
	for (const std::string& L : Log->Lines)
		if (L.rfind("DevPath: Warning:", 0) == 0)
			bWarned = 1;
	EXPECT_TRUE(bWarned);
}

TEST_F(RouteEventsTest, DetourIsSplicedAfterTheAnchor)
{
	// Anchor A, route A -> B -> C -> End; D a neighbour of A with a spec
	// back, reached for less than 2400.
	ANavigationPoint* A = ScriptNode(FVector(0, 0, StandZ));
	ANavigationPoint* B = ScriptNode(FVector(100, 0, StandZ));
	ANavigationPoint* C = ScriptNode(FVector(200, 0, StandZ));
	ANavigationPoint* End = ScriptNode(FVector(300, 0, StandZ));
	ANavigationPoint* D = ScriptNode(FVector(0, 100, StandZ));
	ANavigationPoint* D2 = ScriptNode(FVector(0, -100, StandZ));
	Link(A, B, 100);
	Link(B, C, 100);
	Link(C, End, 100);
	Link(A, D, 150);
	Link(A, D2, 150);
	Pawn->Anchor = A;
	Pawn->Location = A->Location;
	// D2 rates itself 0: only D is offered.
	GHooks["DetourWeight"] = [D](UObject* Obj, void* R) { *static_cast<FLOAT*>(R) = Obj == D ? 0.5f : 0.f; };
	const struct
	{
		UBOOL bAllow;
		ANavigationPoint* First;
	} Cases[] = {{0, B}, {1, D}};
	// The graph and the weights stay the same in both cases; just the controller's permission
	// changes, so the first hop shows its effect alone.
	for (const auto& Cs : Cases)
	{
		const UBOOL bAllow = Cs.bAllow;
		GHooks["AllowDetourTo"] = [bAllow](UObject*, void* R) { *static_cast<UBOOL*>(R) = bAllow; };
		// The last argument is 1 here because this test needs detours weighed; the other searches
		// in this file pass 0.
		const FLOAT W = Pawn->findPathToward(End, End->Location, nullptr, 0.f, 1);
		ASSERT_GT(W, 0.f) << bAllow;
		EXPECT_EQ(Ctrl->RouteCache[0], Cs.First) << bAllow;
		if (bAllow)
		{
			// The detour pushes the route back by one entry. The way from D to B leads over A
			// again, yet A gets no entry of its own: B follows D directly.
			EXPECT_EQ(Ctrl->RouteCache[1], B);
			EXPECT_EQ(Ctrl->RouteCache[2], C);
		}
		// Both weights are recorded even when the detour is refused, so the nodes are rated
		// regardless of what AllowDetourTo says.
		EXPECT_EQ(D->LastDetourWeight, 0.5f);
		EXPECT_EQ(D2->LastDetourWeight, 0.f);
	}
}

TEST_F(RouteEventsTest, SpecialHandlingIsBoundedAndGuarded)
{
	ANavigationPoint* A = ScriptNode(FVector(0, 0, StandZ));
	ANavigationPoint* B = ScriptNode(FVector(100, 0, StandZ));
	Link(A, B, 100);
	Pawn->Anchor = A;
	Pawn->Location = A->Location;
	Ctrl->bCanUseSpecialPaths = 1;
	Ctrl->RouteCache[0] = B;
	Ctrl->RouteGoal = B;

	// A new actor every call: each one is reachable (or routed to) and asks
	// again, but the depth stays bounded.
	ULevel* L = Level;
	// Numbers the spawned nodes and counts the calls. The X position repeats after ten nodes,
	// which keeps them within 180 units of the anchor however long the chain gets.
	INT Made = 0;
	GHooks["SpecialHandling"] = [L, &Made](UObject*, void* R)
	{
		AActor* New = L->SpawnActor(APathNode::StaticClass(), NAME_None, FVector(FLOAT(Made % 10) * 20.f, 50, StandZ));
		Made++;
		*static_cast<AActor**>(R) = New;
	};
	AActor* Next = Ctrl->SetPath(1);
	EXPECT_NE(Next, nullptr);
	// Each answer is a new actor, so a check for repeated ones cannot end this chain; a limit on
	// depth has to.
	EXPECT_LE(Made, 16);

	// The same point returned again in one chain is handled only once.
	GCalls.clear();
	// The route goal is unchanged, so the next SetPath would keep the stack. Entries left by the
	// chain above would then be taken for sub-goals.
	Ctrl->GoalStack[0] = nullptr;
	Ctrl->GoalStack[1] = Ctrl->GoalStack[2] = Ctrl->GoalStack[3] = nullptr;
	GHooks["SpecialHandling"] = [B](UObject*, void* R) { *static_cast<AActor**>(R) = B; };
	EXPECT_EQ(Ctrl->SetPath(1), B);
	// B names itself as the actor to go to first. Without the guard it would be asked again and
	// again.
	EXPECT_EQ(GCalls["SpecialHandling"], 1);

	// Without special paths, the route's own hop.
	Ctrl->bCanUseSpecialPaths = 0;
	// The hook now answers A, so getting B back shows that its answer is not followed.
	GHooks["SpecialHandling"] = [A](UObject*, void* R) { *static_cast<AActor**>(R) = A; };
	EXPECT_EQ(Ctrl->SetPath(1), B);
}

TEST_F(RouteEventsTest, GoalStackPushAndPop)
{
	ANavigationPoint* A = ScriptNode(FVector(0, 0, StandZ));
	ANavigationPoint* B = ScriptNode(FVector(100, 0, StandZ));
	ANavigationPoint* Sub = ScriptNode(FVector(0, 100, StandZ));
	Link(A, B, 100);
	Pawn->Anchor = A;
	Pawn->Location = A->Location;
	Ctrl->RouteCache[0] = B;

	// A new goal replaces the stack.
	Ctrl->RouteGoal = B;
	// A leftover from some earlier goal. The bottom entry is not B yet, so SetPath sees a new
	// goal, stores B at the bottom and drops this one.
	Ctrl->GoalStack[1] = Sub;
	EXPECT_EQ(Ctrl->SetPath(1), B);
	EXPECT_EQ(Ctrl->GoalStack[0], B);
	EXPECT_EQ(Ctrl->GoalStack[1], nullptr);

	// The same goal with a sub-goal: a reachable one is popped and
	// returned without special handling; one without a route keeps the
	// route's hop and the saved preparation.
	Ctrl->GoalStack[1] = Sub;
	// Set so that the two outcomes can be told apart: popping the sub-goal clears it, keeping the
	// sub-goal leaves it set.
	Ctrl->bPreparingMove = 1;
	GCalls.clear();
	// The pawn is asked the question beforehand instead of the test assuming an answer, and each
	// answer has its own expectations.
	const UBOOL bReachable = Pawn->actorReachable(Sub, 0, 0) != 0;
	if (bReachable)
	{
		EXPECT_EQ(Ctrl->SetPath(1), Sub);
		EXPECT_EQ(Ctrl->GoalStack[1], nullptr);
		EXPECT_FALSE(Ctrl->bPreparingMove);
		EXPECT_EQ(GCalls["SpecialHandling"], 0);
	}
	else
	{
		EXPECT_EQ(Ctrl->SetPath(1), B);
		EXPECT_EQ(Ctrl->GoalStack[1], Sub);
		EXPECT_TRUE(Ctrl->bPreparingMove);
	}
	Ctrl->GoalStack[1] = nullptr;
	Ctrl->bPreparingMove = 0;

	// SetPath(0) pushes the route goal into the first free entry; a full
	// stack stays as it is.
	Ctrl->GoalStack[1] = A;
	Ctrl->RouteGoal = Sub;
	Ctrl->SetPath(0);
	EXPECT_EQ(Ctrl->GoalStack[2], Sub);
	// Fills the last entry, leaving B, A, Sub, A. The next push finds no room and must not
	// overwrite the top.
	Ctrl->GoalStack[3] = A;
	Ctrl->RouteGoal = B;
	Ctrl->SetPath(0);
	EXPECT_EQ(Ctrl->GoalStack[3], A);
}

/*-----------------------------------------------------------------------------
    Doors and lifts on the way.
-----------------------------------------------------------------------------*/

TEST_F(RouteEventsTest, WallHitOnADoorsMoverTellsTheController)
{
	ADoor* Door = Node<ADoor>(FVector(300, 0, StandZ), RC->Door);
	AMover* First = Place<AMover>(AMover::StaticClass(), FVector(150, -60, StandZ), WF_Solid, 20.f, 40.f);
	AMover* Second = Place<AMover>(AMover::StaticClass(), FVector(150, 60, StandZ), WF_Solid, 20.f, 40.f);
	AMover* Stranger = Place<AMover>(AMover::StaticClass(), FVector(150, 200, StandZ), WF_Solid, 20.f, 40.f);
	Door->MyDoor = First;
	// The door points at First alone; Second is found through this link, which is why the first
	// hit below uses Second.
	First->NextDoorMover = Second;
	// LatentAction lives in the state frame, so the frame has to exist before it is set.
	if (!Ctrl->GetStateFrame())
		Ctrl->InitExecution();
	Ctrl->GetStateFrame()->LatentAction = 503;
	Ctrl->bWallAdjustEnabled = 1;
	Ctrl->MoveTarget = Door;
	Ctrl->Destination = Door->Location;

	// The door's second mover: the controller hears of it.
	Ctrl->AdjustFromWall(FVector(-1, 0, 0), Second);
	EXPECT_EQ(GCalls["NotifyHitMover"], 1);
	EXPECT_EQ(GCalls["SuggestMovePreparation"], 0);

	// A door that prepares moves itself answers first: true keeps the
	// controller out of it, false tells it.
	Door->bAlwaysPrepareMove = 1;
	// The counts run on from the hit above: true adds a preparation call and no notice, false adds
	// one of each. That makes 2 preparations and 1 + 0 + 1 = 2 notices.
	for (const UBOOL bPrepared : {1, 0})
	{
		GHooks["SuggestMovePreparation"] = [bPrepared](UObject*, void* R) { *static_cast<UBOOL*>(R) = bPrepared; };
		Ctrl->AdjustFromWall(FVector(-1, 0, 0), First);
	}
	EXPECT_EQ(GCalls["SuggestMovePreparation"], 2);
	EXPECT_EQ(GCalls["NotifyHitMover"], 2);

	// A mover that is not the door's is a wall like any other; so is any
	// mover while no move runs.
	Ctrl->AdjustFromWall(FVector(-1, 0, 0), Stranger);
	// Same door and same mover as before; just the latent action differs, and that alone keeps the
	// controller from being told.
	Ctrl->GetStateFrame()->LatentAction = 509;
	Ctrl->AdjustFromWall(FVector(-1, 0, 0), First);
	EXPECT_EQ(GCalls["NotifyHitMover"], 2);
	Ctrl->GetStateFrame()->LatentAction = 0;
}

TEST_F(RouteEventsTest, MoveTowardADoorAsksItToPrepare)
{
	ANavigationPoint* A = ScriptNode(FVector(0, 0, StandZ));
	ADoor* Door = Node<ADoor>(FVector(200, 0, StandZ), RC->Door);
	UReachSpec* Forced = Spec(A, Door, 200);
	Pawn->Anchor = A;
	Pawn->Location = A->Location;
	if (!Ctrl->GetStateFrame())
		Ctrl->InitExecution();
	// The door is asked for two independent reasons: it always prepares, or the spec is forced and
	// the door prepares forced moves. When both hold it is asked twice, and a forced spec alone,
	// as in the last case, is not enough.
	const struct
	{
		UBOOL bAlways, bForced, bPrepareForced;
		INT Calls;
	} Cases[] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {0, 1, 1, 1}, {1, 1, 1, 2}, {0, 1, 0, 0}};
	for (const auto& C : Cases)
	{
		// Calls are counted per case, so the count has to start from zero each time.
		GCalls.clear();
		Door->bAlwaysPrepareMove = C.bAlways;
		Door->bPrepareForcedMove = C.bPrepareForced;
		Forced->bForced = C.bForced;
		Ctrl->StartMoveToward(Door, Door, 0.f, 0, 0);
		// The move picks up the spec that leads from the anchor to the door; its bForced flag is
		// what the cases above switch.
		EXPECT_EQ(Ctrl->CurrentPath, Forced);
		EXPECT_EQ(GCalls["SuggestMovePreparation"], C.Calls) << C.bAlways << C.bForced << C.bPrepareForced;
		// Ends the move just started so that the next case begins with none running.
		Ctrl->GetStateFrame()->LatentAction = 0;
	}
}

TEST_F(RouteEventsTest, DoorAndLiftPathsNeedTheirAbilities)
{
	// Start -> Door -> End is short but needs a door; Start -> Exit ->
	// Centre -> Exit2 -> End rides a lift; the long way round is plain.
	ANavigationPoint* Start = ScriptNode(FVector(0, 0, StandZ));
	ADoor* Door = Node<ADoor>(FVector(200, 0, StandZ), RC->Door);
	ANavigationPoint* End = ScriptNode(FVector(400, 0, StandZ));
	ALiftExit* Exit = Node<ALiftExit>(FVector(0, 200, StandZ));
	ALiftCenter* Centre = Node<ALiftCenter>(FVector(200, 200, StandZ));
	ALiftExit* Exit2 = Node<ALiftExit>(FVector(400, 200, StandZ));
	ANavigationPoint* Round = ScriptNode(FVector(200, -400, StandZ));
	Spec(Start, Door, 200, REACH_Walk | REACH_Door);
	Spec(Door, End, 200, REACH_Walk | REACH_Door);
	Spec(Start, Exit, 200);
	Spec(Exit, Centre, 250, REACH_Special);
	Spec(Centre, Exit2, 250, REACH_Special);
	Spec(Exit2, End, 200);
	Spec(Start, Round, 500);
	Spec(Round, End, 500);
	Pawn->Anchor = Start;
	Pawn->Location = Start->Location;
	// The shortest route the controller is able to use wins: the door costs 200 + 200 = 400, the
	// lift 200 + 250 + 250 + 200 = 900 and the way round 500 + 500 = 1000. With both abilities the
	// door still wins, since being able to ride the lift does not make it shorter.
	const struct
	{
		UBOOL bDoors, bSpecial;
		ANavigationPoint* First;
		FLOAT Distance;
	} Cases[] = {{0, 0, Round, 1000.f}, {0, 1, Exit, 900.f}, {1, 0, Door, 400.f}, {1, 1, Door, 400.f}};
	// The same graph is searched four times, so weights left by one search must not leak into the
	// next.
	for (const auto& C : Cases)
	{
		Ctrl->bCanOpenDoors = C.bDoors;
		Ctrl->bCanUseSpecialPaths = C.bSpecial;
		const FLOAT W = Pawn->findPathToward(End, End->Location, nullptr, 0.f, 0);
		ASSERT_GT(W, 0.f) << C.bDoors << C.bSpecial;
		// The first cached entry is the next hop; the anchor the pawn stands on is not listed.
		EXPECT_EQ(Ctrl->RouteCache[0], C.First) << C.bDoors << C.bSpecial;
		EXPECT_FLOAT_EQ(Ctrl->RouteDistance, C.Distance) << C.bDoors << C.bSpecial;
	}
}

TEST_F(RouteEventsTest, FlyingPawnRisesOnTheLiftBeforeLeavingIt)
{
	ALiftCenter* Centre = Node<ALiftCenter>(FVector(0, 0, StandZ));
	ANavigationPoint* Plain = ScriptNode(FVector(0, -100, StandZ));
	// The exit is 300 across and 200 up, about 360 from the lift centre. A straight flight would
	// move sideways at once, which is what the ride must avoid.
	ALiftExit* Exit = Node<ALiftExit>(FVector(300, 0, StandZ + 200.f));
	UReachSpec* Ride = Spec(Centre, Exit, 360, REACH_Special);
	UReachSpec* Walk = Spec(Plain, Exit, 360);
	Pawn->bCanFly = 1;
	Pawn->bCanStrafe = 1;
	Pawn->setPhysics(PHYS_Flying);
	if (!Ctrl->GetStateFrame())
		Ctrl->InitExecution();
	// Pawn, position and target are the same in both passes. Just the current path differs, so the
	// change in steering comes from the path alone.
	for (UReachSpec* Path : {Ride, Walk})
	{
		// Motion left from the first pass would blur the signs checked in the second.
		Pawn->Velocity = FVector(0, 0, 0);
		Pawn->Acceleration = FVector(0, 0, 0);
		Pawn->ClearSerpentine();
		Ctrl->MoveTarget = Exit;
		Ctrl->CurrentPath = Path;
		Ctrl->bAdjusting = 0;
		Ctrl->bPreparingMove = 0;
		Ctrl->MoveTimer = 5.f;
		Ctrl->GetStateFrame()->LatentAction = 503;
		Ctrl->PollMoveToward();
		// The latent action is unchanged, so the poll neither finished the move nor gave it up,
		// and the acceleration checked below belongs to a running move.
		EXPECT_EQ(Ctrl->GetLatentAction(), 503);
		if (Path == Ride)
		{
			// Straight up to the exit's height first.
			EXPECT_NEAR(Pawn->Acceleration.X, 0.f, 1e-3f);
			EXPECT_NEAR(Pawn->Acceleration.Y, 0.f, 1e-3f);
			EXPECT_GT(Pawn->Acceleration.Z, 0.f);
		}
		else
		{
			EXPECT_GT(Pawn->Acceleration.X, 0.f) << "off a plain node it heads for the exit";
			EXPECT_GT(Pawn->Acceleration.Z, 0.f);
		}
	}
	Ctrl->GetStateFrame()->LatentAction = 0;
}
