// The edges of script control flow that a faster interpreter must keep, run
// through real calls of script functions (so that their bodies take the
// decoded form) with each of the interpreter's paths: the decoded form
// dispatched by computed goto, by the portable switch, and the token
// handlers alone. An iterator whose body destroys or spawns actors or
// leaves the loop, a delegate whose object is pending kill, a state change
// inside a switch case, state code that loops without a latent call.
#include "NativesTestSupport.h"

// Core's switch for the portable dispatch of decoded statements.
extern UBOOL GScriptSwitchDispatch;

using namespace ZrNativesTest;

namespace
{
enum
{
	FLOW_GotoState = 113,
	FLOW_EqualEqual_IntInt = 154,
	FLOW_Add_IntInt = 146,
	FLOW_Spawn = 278,
	FLOW_Destroy = 279,
	FLOW_Not_PreBool = 129,
};

// The interpreter paths a case runs on.
struct FFlowPath
{
	const char* Name;
	UBOOL Fast;
	UBOOL Switch;
};
const FFlowPath GFlowPaths[] = {
    {"decoded form, computed goto", 1, 0},
    {"decoded form, portable switch", 1, 1},
    {"token handlers only", 0, 0},
};

// The probe class: the iterator loops, the delegate, the switch and the
// state code under test. The loops walk FlowTarget actors.
struct FFlowClasses
{
	UClass* Target = nullptr;
	UClass* Probe = nullptr;
	UProperty* Found = nullptr;    // the loop's actor
	UProperty* Seen = nullptr;     // passes of the loop body
	UProperty* BreakAt = nullptr;  // the pass that leaves the loop (0: none)
	UProperty* bSpawned = nullptr; // the body spawned its actor
	UProperty* Spawned = nullptr;  // that actor
	UProperty* SpawnClass = nullptr;
	UProperty* Handler = nullptr; // delegate of OnValue
	UProperty* Hits = nullptr;    // calls of OnValue and Sq7 on this object
	UProperty* Result = nullptr;
	UProperty* Result2 = nullptr;
	UProperty* Pick = nullptr; // the switch's value
	UProperty* Count = nullptr; // passes of the state code's loop
	UProperty* Recovered = nullptr; // RecoverFromBadStateCode events received
	UState* Second = nullptr;

	// A loop function over FlowTarget actors with the iterator Number
	// whose body, after recording Found and counting the pass, runs Body.
	// Finishing the iterator's parameters looks at the byte after them for
	// debug information, so a loop end whose offset starts with that token
	// is moved on by a leading no-op, as the content's emitters do.
	void AddLoop(FScriptClassBuilder& B, const TCHAR* Name, INT Number,
	             const std::function<void(FScriptAssembler&)>& Body)
	{
		auto Emit = [&](FScriptAssembler& A, UBOOL bPad) -> INT {
			if (bPad)
				A.Nothing();
			const FSkLabel End = A.NewLabel();
			const FSkLabel After = A.NewLabel();
			const FSkLabel Stay = A.NewLabel();
			A.Iterator().Native(Number).ObjectConst(Target).InstanceVar(Found).NameConst(NAME_None).EndParms();
			A.IteratorEnd(End);
			A.Native(RecordSlot()).InstanceVar(Found).EndParms();
			A.Token(EX_Let).InstanceVar(Seen).Native(FLOW_Add_IntInt).InstanceVar(Seen).IntOne().EndParms();
			Body(A);
			A.JumpIfNot(Stay).Native(FLOW_EqualEqual_IntInt).InstanceVar(Seen).InstanceVar(BreakAt).EndParms();
			A.Token(EX_IteratorPop).Jump(After);
			A.Bind(Stay).Token(EX_IteratorNext);
			const INT EndAt = A.Pos();
			A.Bind(End).Token(EX_IteratorPop);
			A.Bind(After).Token(EX_Return).Nothing();
			A.Token(EX_EndOfScript);
			return EndAt;
		};
		FScriptAssembler Trial;
		const UBOOL bPad = (Emit(Trial, 0) & 0xFF) == EX_DebugInfo;
		FScriptAssembler A;
		Emit(A, bPad);
		EXPECT_TRUE(B.SetCode(B.AddFunction(Name), A)) << Narrow(*B.GetError());
	}

	// Hits = Hits + 1; return Value.
	void AddCounted(FScriptClassBuilder& B, UFunction* F, INT Value)
	{
		FScriptAssembler A;
		A.Token(EX_Let).InstanceVar(Hits).Native(FLOW_Add_IntInt).InstanceVar(Hits).IntOne().EndParms();
		A.Token(EX_Return).IntConst(Value);
		A.Token(EX_Return).Nothing();
		A.Token(EX_EndOfScript);
		EXPECT_TRUE(B.SetCode(F, A)) << Narrow(*B.GetError());
	}

	static FFlowClasses& Get()
	{
		static FFlowClasses* C = nullptr;
		if (!C)
		{
			C = new FFlowClasses();
			C->Make();
		}
		return *C;
	}

	void Make()
	{
		{
			FScriptClassBuilder T(TEXT("NativesTestScripts"), TEXT("FlowTarget"), AActor::StaticClass());
			EXPECT_TRUE(T.Finish()) << Narrow(*T.GetError());
			Target = T.GetClass();
			Target->AddToRoot();
		}
		FScriptClassBuilder B(TEXT("NativesTestScripts"), TEXT("FlowProbe"), AActor::StaticClass());
		Found = B.AddProperty(TEXT("Found"), FSkType::Object(AActor::StaticClass()));
		Seen = B.AddProperty(TEXT("Seen"), FSkType::Int());
		BreakAt = B.AddProperty(TEXT("BreakAt"), FSkType::Int());
		bSpawned = B.AddProperty(TEXT("bSpawned"), FSkType::Bool());
		Spawned = B.AddProperty(TEXT("Spawned"), FSkType::Object(AActor::StaticClass()));
		SpawnClass = B.AddProperty(TEXT("SpawnClass"), FSkType::Class(AActor::StaticClass()));
		Hits = B.AddProperty(TEXT("Hits"), FSkType::Int());
		Result = B.AddProperty(TEXT("Result"), FSkType::Int());
		Result2 = B.AddProperty(TEXT("Result2"), FSkType::Int());
		Pick = B.AddProperty(TEXT("Pick"), FSkType::Int());
		Count = B.AddProperty(TEXT("Count"), FSkType::Int());
		Recovered = B.AddProperty(TEXT("Recovered"), FSkType::Int());

		for (INT Number : {304, 313})
		{
			const FString Suffix = FString::Printf(TEXT("%i"), Number);
			AddLoop(B, *(FString(TEXT("Plain")) + Suffix), Number, [](FScriptAssembler&) {});
			// Found.Destroy()
			AddLoop(B, *(FString(TEXT("DestroyFound")) + Suffix), Number, [&](FScriptAssembler& A) {
				A.Token(EX_Context).InstanceVar(Found).ContextMember(4);
				A.Native(FLOW_Destroy).EndParms().EndSkip();
			});
			// Destroy(): the caller, in its own loop.
			AddLoop(B, *(FString(TEXT("DestroySelf")) + Suffix), Number, [&](FScriptAssembler& A) {
				A.Native(FLOW_Destroy).EndParms();
			});
			// if (!bSpawned) { bSpawned = true; Spawned = Spawn(SpawnClass); }
			AddLoop(B, *(FString(TEXT("Spawn")) + Suffix), Number, [&](FScriptAssembler& A) {
				const FSkLabel Skip = A.NewLabel();
				A.JumpIfNot(Skip).Native(FLOW_Not_PreBool).BoolVar(EX_InstanceVariable, bSpawned).EndParms();
				A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, bSpawned).True();
				A.Token(EX_Let).InstanceVar(Spawned).Native(FLOW_Spawn).InstanceVar(SpawnClass).EndParms();
				A.Bind(Skip);
			});
		}

		// The delegate: OnValue is its declared function (1), Sq7 another
		// (7); each counts its calls on the object it runs on.
		UFunction* OnValue = B.AddFunction(TEXT("OnValue"));
		B.AddReturn(OnValue, FSkType::Int());
		AddCounted(B, OnValue, 1);
		UFunction* Sq7 = B.AddFunction(TEXT("Sq7"));
		B.AddReturn(Sq7, FSkType::Int());
		AddCounted(B, Sq7, 7);
		Handler = B.AddProperty(TEXT("Handler"), FSkType::Delegate(OnValue));
		{
			// Result = Handler()
			UFunction* F = B.AddFunction(TEXT("CallHandler"));
			FScriptAssembler A;
			A.Token(EX_Let).InstanceVar(Result).DelegateFunction(Handler, FName(TEXT("OnValue"))).EndParms();
			A.Token(EX_Return).Nothing();
			A.Token(EX_EndOfScript);
			EXPECT_TRUE(B.SetCode(F, A)) << Narrow(*B.GetError());
		}

		// Which() answers 1, in state Second 2.
		Second = B.AddState(TEXT("Second"));
		for (INT Answer : {1, 2})
		{
			UFunction* F = B.AddFunction(TEXT("Which"), 0, Answer == 2 ? Second : nullptr);
			B.AddReturn(F, FSkType::Int());
			FScriptAssembler A;
			A.Token(EX_Return).IntConst(Answer);
			A.Token(EX_Return).Nothing();
			A.Token(EX_EndOfScript);
			EXPECT_TRUE(B.SetCode(F, A)) << Narrow(*B.GetError());
		}
		{
			// switch (Pick) { case 0: Result = 10; break;
			//   case 1: GotoState('Second'); Result = Which(); break;
			//   case 2: GotoState(''); Result = Which(); break; default: Result = -1; }
			// Result2 = Which();
			UFunction* F = B.AddFunction(TEXT("Choose"));
			FScriptAssembler A;
			const FSkLabel Break = A.NewLabel();
			const FSkLabel Case1 = A.NewLabel(), Case2 = A.NewLabel(), Default = A.NewLabel();
			A.Switch(4).InstanceVar(Pick);
			A.Case(Case1).IntConst(0);
			A.Token(EX_Let).InstanceVar(Result).IntConst(10);
			A.Jump(Break);
			A.Bind(Case1).Case(Case2).IntConst(1);
			A.Native(FLOW_GotoState).NameConst(FName(TEXT("Second"))).Nothing().EndParms();
			A.Token(EX_Let).InstanceVar(Result).VirtualFunction(FName(TEXT("Which"))).EndParms();
			A.Jump(Break);
			A.Bind(Case2).Case(Default).IntConst(2);
			A.Native(FLOW_GotoState).NameConst(NAME_None).Nothing().EndParms();
			A.Token(EX_Let).InstanceVar(Result).VirtualFunction(FName(TEXT("Which"))).EndParms();
			A.Jump(Break);
			A.Bind(Default).DefaultCase();
			A.Token(EX_Let).InstanceVar(Result).IntConst(-1);
			A.Bind(Break);
			A.Token(EX_Let).InstanceVar(Result2).VirtualFunction(FName(TEXT("Which"))).EndParms();
			A.Token(EX_Return).Nothing();
			A.Token(EX_EndOfScript);
			EXPECT_TRUE(B.SetCode(F, A)) << Narrow(*B.GetError());
		}

		// State code that loops without a latent call: Count = Count + 1,
		// then back to Begin by a Goto of the label or by a jump.
		for (const TCHAR* Name : {TEXT("SpinGoto"), TEXT("SpinJump")})
		{
			UState* S = B.AddState(Name);
			FScriptAssembler A;
			const FSkLabel Begin = A.NewLabel(TEXT("Begin"));
			A.Bind(Begin);
			A.Token(EX_Let).InstanceVar(Count).Native(FLOW_Add_IntInt).InstanceVar(Count).IntOne().EndParms();
			if (appStrcmp(Name, TEXT("SpinGoto")) == 0)
				A.Token(EX_GotoLabel).NameConst(NAME_Begin);
			else
				A.Jump(Begin);
			A.Token(EX_Stop);
			TArray<FSkLabel> Labels;
			Labels.AddItem(Begin);
			const INT Table = A.LabelTable(Labels);
			EXPECT_TRUE(B.SetStateCode(S, A, Table)) << Narrow(*B.GetError());
		}

		{
			// event RecoverFromBadStateCode() { Recovered = Recovered + 1; }
			UFunction* F = B.AddFunction(TEXT("RecoverFromBadStateCode"));
			FScriptAssembler A;
			A.Token(EX_Let).InstanceVar(Recovered).Native(FLOW_Add_IntInt).InstanceVar(Recovered).IntOne().EndParms();
			A.Token(EX_Return).Nothing();
			A.Token(EX_EndOfScript);
			EXPECT_TRUE(B.SetCode(F, A)) << Narrow(*B.GetError());
		}

		EXPECT_TRUE(B.Finish()) << Narrow(*B.GetError());
		Probe = B.GetClass();
		Probe->AddToRoot();
	}
};

class ScriptFlowEdges : public FNativesTest
{
protected:
	FFlowClasses* F = nullptr;
	UBOOL SavedFast = 1;
	UBOOL SavedSwitch = 0;

	void SetUp() override
	{
		FNativesTest::SetUp();
		F = &FFlowClasses::Get();
		SavedFast = GScriptFastEnabled;
		SavedSwitch = GScriptSwitchDispatch;
	}
	void TearDown() override
	{
		GScriptFastEnabled = SavedFast;
		GScriptSwitchDispatch = SavedSwitch;
		FNativesTest::TearDown();
	}
	static void Use(const FFlowPath& P)
	{
		GScriptFastEnabled = P.Fast;
		GScriptSwitchDispatch = P.Switch;
	}
	// Calls the parameterless function Name of Obj's class on Obj.
	static void Call(UObject* Obj, const TCHAR* Name)
	{
		UFunction* Fn = Obj->FindFunction(FName(Name));
		ASSERT_NE(Fn, nullptr) << Narrow(Name);
		Obj->ProcessEvent(Fn, nullptr);
	}
	AActor* Probe(const FVector& Where = FVector(0, 0, 0)) { return Place(F->Probe, Where, 0); }
	AActor* Target(FLOAT X) { return Place(F->Target, FVector(X, 0, 0), 0); }
};
} // namespace

TEST_F(ScriptFlowEdges, IteratorBodiesThatDestroySpawnAndLeave)
{
	struct FCase
	{
		const char* Name;
		const TCHAR* Function;
		INT BreakAt;
		// What the body met, with the level's actors before the loop.
		std::function<std::vector<AActor*>(const std::vector<AActor*>& Targets, AActor* Spawned)> Met;
		// The loop's actor after it, from the same.
		std::function<AActor*(const std::vector<AActor*>& Targets)> After;
		UBOOL bTargetsDestroyed;
		UBOOL bCallerDestroyed;
	};
	const auto All = [](const std::vector<AActor*>& T, AActor*) { return T; };
	const auto None = [](const std::vector<AActor*>&) -> AActor* { return nullptr; };
	const FCase Cases[] = {
	    {"a full loop leaves no actor", TEXT("Plain"), 0, All, None, 0, 0},
	    {"a break in the first pass keeps its actor", TEXT("Plain"), 1,
	     [](const std::vector<AActor*>& T, AActor*) { return std::vector<AActor*>{T[0]}; },
	     [](const std::vector<AActor*>& T) { return T[0]; }, 0, 0},
	    {"a break in the second pass keeps its actor", TEXT("Plain"), 2,
	     [](const std::vector<AActor*>& T, AActor*) { return std::vector<AActor*>{T[0], T[1]}; },
	     [](const std::vector<AActor*>& T) { return T[1]; }, 0, 0},
	    {"the body destroys each actor it meets", TEXT("DestroyFound"), 0, All, None, 1, 0},
	    {"the body destroys the caller", TEXT("DestroySelf"), 0, All, None, 0, 1},
	    {"an actor spawned in the first pass is met last", TEXT("Spawn"), 0,
	     [](const std::vector<AActor*>& T, AActor* S) {
		     std::vector<AActor*> Out = T;
		     Out.push_back(S);
		     return Out;
	     },
	     None, 0, 0},
	};
	for (const FFlowPath& Path : GFlowPaths)
		for (INT Number : {304, 313})
			for (const FCase& C : Cases)
			{
				SCOPED_TRACE(testing::Message() << Path.Name << ", native " << Number << ": " << C.Name);
				Use(Path);
				AActor* Caller = Probe();
				std::vector<AActor*> Targets;
				for (INT i = 0; i < 3; i++)
					Targets.push_back(Target(100.f + 50.f * i));
				// A target destroyed before the loop is never met.
				Level->DestroyActor(Target(400.f));
				Var<INT>(Caller, F->BreakAt) = C.BreakAt;
				Var<UClass*>(Caller, F->SpawnClass) = F->Target;
				GRecorded.clear();
				Call(Caller, *FString::Printf(TEXT("%s%i"), C.Function, Number));
				AActor* Spawned = Var<AActor*>(Caller, F->Spawned);
				EXPECT_EQ(GRecorded, C.Met(Targets, Spawned));
				EXPECT_EQ(Var<INT>(Caller, F->Seen), INT(GRecorded.size()));
				EXPECT_EQ(Var<AActor*>(Caller, F->Found), C.After(Targets));
				for (AActor* T : Targets)
					EXPECT_EQ(T->bDeleteMe, C.bTargetsDestroyed);
				EXPECT_EQ(Caller->bDeleteMe, C.bCallerDestroyed);
				// Clean up for the next case: every target and the caller go.
				for (AActor* T : Targets)
					if (!T->bDeleteMe)
						Level->DestroyActor(T);
				if (Spawned && !Spawned->bDeleteMe)
					Level->DestroyActor(Spawned);
				if (!Caller->bDeleteMe)
					Level->DestroyActor(Caller);
			}
}

TEST_F(ScriptFlowEdges, DelegateToAnObjectPendingKillFallsBack)
{
	struct FCase
	{
		const char* Name;
		const TCHAR* Bound;   // the function the delegate names
		UBOOL bWarm;          // called once before the object goes
		INT Result;           // of the call after it went
		INT CallerHits;       // calls that ran on the caller
	};
	const FCase Cases[] = {
	    {"another function", TEXT("Sq7"), 0, 1, 1},
	    {"another function, its target cached", TEXT("Sq7"), 1, 1, 1},
	    {"the declared function, its target cached", TEXT("OnValue"), 1, 1, 1},
	};
	for (const FFlowPath& Path : GFlowPaths)
		for (const FCase& C : Cases)
		{
			SCOPED_TRACE(testing::Message() << Path.Name << ": " << C.Name);
			Use(Path);
			AActor* Caller = Probe();
			AActor* Other = Probe(FVector(200, 0, 0));
			FScriptDelegate& D = Var<FScriptDelegate>(Caller, F->Handler);
			D.Object = Other;
			D.FunctionName = FName(C.Bound);
			const INT Bound = appStrcmp(C.Bound, TEXT("Sq7")) == 0 ? 7 : 1;
			if (C.bWarm)
				for (INT i = 0; i < 3; i++)
				{
					Call(Caller, TEXT("CallHandler"));
					EXPECT_EQ(Var<INT>(Caller, F->Result), Bound);
				}
			const INT OtherHits = Var<INT>(Other, F->Hits);
			EXPECT_EQ(OtherHits, C.bWarm ? 3 : 0);
			Level->DestroyActor(Other);
			ASSERT_TRUE(Other->IsPendingKill());
			Log->Clear();
			Call(Caller, TEXT("CallHandler"));
			// Cleared quietly: no "Accessed None" or other warning.
			EXPECT_TRUE(Log->Lines.empty()) << (Log->Lines.empty() ? std::string() : Log->Lines[0]);
			EXPECT_EQ(Var<INT>(Caller, F->Result), C.Result);
			EXPECT_EQ(D.Object, nullptr);
			EXPECT_EQ(D.FunctionName, NAME_None);
			EXPECT_EQ(Var<INT>(Caller, F->Hits), C.CallerHits);
			EXPECT_EQ(Var<INT>(Other, F->Hits), OtherHits);
			// Cleared, it goes on calling the declared function on the caller.
			Call(Caller, TEXT("CallHandler"));
			EXPECT_EQ(Var<INT>(Caller, F->Result), 1);
			EXPECT_EQ(Var<INT>(Caller, F->Hits), C.CallerHits + 1);
			Level->DestroyActor(Caller);
		}
}

TEST_F(ScriptFlowEdges, StateChangeInsideASwitchCase)
{
	struct FStep
	{
		INT Pick;
		INT Result;  // set in the case
		INT Result2; // after the switch
		UBOOL bInSecond;
	};
	// Each call after the first finds its call targets cached from the one
	// before, in the other state.
	const FStep Steps[] = {
	    {3, -1, 1, 0}, {0, 10, 1, 0}, {1, 2, 2, 1}, {1, 2, 2, 1}, {2, 1, 1, 0}, {1, 2, 2, 1}, {0, 10, 2, 1},
	    {2, 1, 1, 0},
	};
	for (const FFlowPath& Path : GFlowPaths)
	{
		SCOPED_TRACE(Path.Name);
		Use(Path);
		AActor* Obj = Probe();
		for (const FStep& S : Steps)
		{
			SCOPED_TRACE(testing::Message() << "pick " << S.Pick);
			Var<INT>(Obj, F->Pick) = S.Pick;
			Call(Obj, TEXT("Choose"));
			EXPECT_EQ(Var<INT>(Obj, F->Result), S.Result);
			EXPECT_EQ(Var<INT>(Obj, F->Result2), S.Result2);
			EXPECT_EQ(Obj->GetStateFrame()->StateNode == F->Second, S.bInSecond);
		}
		Level->DestroyActor(Obj);
	}
}

TEST_F(ScriptFlowEdges, StateCodeLoopWithoutALatentCallIsStoppedByTheStepGuard)
{
	for (const FFlowPath& Path : GFlowPaths)
		for (const TCHAR* State : {TEXT("SpinGoto"), TEXT("SpinJump")})
		{
			SCOPED_TRACE(testing::Message() << Path.Name << ": " << Narrow(State));
			Use(Path);
			AActor* Obj = Probe();
			ASSERT_TRUE(Obj->GotoState(FName(State)));
			const std::string Expected = "Critical: " + Narrow(*Obj->GetFullName()) +
			                             " Infinite loop in state code - possibly because of state change to " +
			                             Narrow(*Obj->GetStateFrame()->StateNode->GetFullName()) +
			                             " during execution of subexpression";
			ASSERT_TRUE(Obj->GotoLabel(NAME_Begin));
			Log->Clear();
			Obj->bBadStateCode = 0;
			Obj->ProcessState(0.1f);
			// 1,000,002 statements: the count and its Goto, the count first.
			EXPECT_EQ(Var<INT>(Obj, F->Count), 500001);
			EXPECT_TRUE(Obj->bBadStateCode);
			EXPECT_EQ(Obj->GetStateFrame()->Code, nullptr);
			EXPECT_EQ(Var<INT>(Obj, F->Recovered), 1);
			INT Logged = 0;
			for (const std::string& L : Log->Lines)
				Logged += L == Expected;
			EXPECT_EQ(Logged, 1) << Expected;
			// Stopped, its state code runs no more and the event is not sent
			// again, while the actor itself stays, in its state.
			Obj->ProcessState(0.1f);
			EXPECT_EQ(Var<INT>(Obj, F->Count), 500001);
			EXPECT_EQ(Var<INT>(Obj, F->Recovered), 1);
			EXPECT_FALSE(Obj->bDeleteMe);
			EXPECT_EQ(Obj->GetStateFrame()->StateNode->GetFName(), FName(State));
			Level->DestroyActor(Obj);
		}
}
