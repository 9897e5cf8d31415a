/*
 * Builds a script class with four states in memory and checks how an object moves between them,
 * from label lookup to the return codes of GotoState. FStatesClass assembles the states, their
 * event functions and one label table. Each test makes an object from that class, changes its
 * state, and reads the state frame and the two counters. The frame exists only after
 * InitExecution, so MakeRunning comes before any state change that is meant to work.
 */
#include "CallsTestSupport.h"

using namespace SkCallsTest;

namespace
{
class ScriptStates : public FScriptOn
{
};

// States Parent (labels Begin, Loop), Child extends Parent, Other and
// Third; Parent's EndState sends the object to Third when Redirect is set.
struct FStatesClass
{
	FScriptClassBuilder B;
	UProperty* Ends = nullptr;
	UProperty* Begins = nullptr;
	UProperty* Redirect = nullptr;
	UState* Parent = nullptr;
	UState* Child = nullptr;
	UState* Other = nullptr;
	UState* Third = nullptr;

	// Adds Event to state S with the body Counter = Counter + 1, so a test can read how often the
	// event ran.
	void Count(UState* S, const TCHAR* Event, UProperty* Counter, UBOOL WithRedirect)
	{
		UFunction* F = B.AddFunction(Event, 0, S);
		FScriptAssembler A;
		A.Token(EX_Let).InstanceVar(Counter).Native(146).InstanceVar(Counter).IntOne().EndParms();
		if (WithRedirect)
		{
			const FSkLabel Skip = A.NewLabel();
			// With Redirect clear this jumps past the call, so EndState only counts and the change
			// under way completes.
			A.JumpIfNot(Skip).BoolVar(EX_InstanceVariable, Redirect);
			A.Native(113).NameConst(FName(TEXT("Third"))).Nothing().EndParms();
			A.Bind(Skip);
		}
		A.Token(EX_Return).Nothing();
		EXPECT_TRUE(B.SetCode(F, A)) << Narrow(B.GetError());
	}

	FStatesClass() : B(TEXT("SkStates"), *Unique(TEXT("States")))
	{
		Ends = B.AddProperty(TEXT("Ends"), FSkType::Int());
		Begins = B.AddProperty(TEXT("Begins"), FSkType::Int());
		Redirect = B.AddProperty(TEXT("Redirect"), FSkType::Bool());
		Parent = B.AddState(TEXT("Parent"));
		Child = B.AddState(TEXT("Child"), 0, Parent);
		// Other alone gets this flag, and it is the state that the name Auto is expected to find.
		Other = B.AddState(TEXT("Other"), 0x2);
		Third = B.AddState(TEXT("Third"));
		Count(Parent, TEXT("EndState"), Ends, 1);
		Count(Other, TEXT("BeginState"), Begins, 0);
		B.IgnoreProbe(Other, FName(TEXT("Touch")));
		B.AddFunction(TEXT("Touch"));
		FScriptAssembler A;
		const FSkLabel Begin = A.NewLabel(TEXT("Begin"));
		const FSkLabel Loop = A.NewLabel(TEXT("Loop"));
		A.Bind(Begin).Nothing();
		A.Bind(Loop).Token(EX_Stop);
		TArray<FSkLabel> Labels;
		Labels.AddItem(Begin);
		Labels.AddItem(Loop);
		// The table is laid down after the code, once both labels are bound, and its offset goes
		// to SetStateCode.
		const INT Table = A.LabelTable(Labels);
		EXPECT_TRUE(B.SetStateCode(Parent, A, Table)) << Narrow(B.GetError());
		EXPECT_TRUE(B.Finish()) << Narrow(B.GetError());
	}
};

UObject* MakeRunning(UClass* C)
{
	UObject* Obj = Make(C);
	Obj->InitExecution();
	return Obj;
}
} // namespace

TEST_F(ScriptStates, LabelsAreFoundInParentStates)
{
	FStatesClass S;
	UObject* Obj = MakeRunning(S.B.GetClass());
	EXPECT_EQ(Obj->GotoState(FName(TEXT("Child"))), 1);
	EXPECT_EQ(Obj->GetStateFrame()->StateNode, S.Child);
	EXPECT_EQ(Obj->GetStateFrame()->Code, nullptr);
	EXPECT_TRUE(Obj->GotoLabel(FName(TEXT("Loop"))));
	// Child has no code of its own: Node moves to Parent, where the label was found.
	EXPECT_EQ(Obj->GetStateFrame()->Node, S.Parent);
	EXPECT_EQ(*Obj->GetStateFrame()->Code, EX_Stop);
	EXPECT_FALSE(Obj->GotoLabel(FName(TEXT("Nowhere"))));
	EXPECT_EQ(Obj->GetStateFrame()->Code, nullptr);
}

TEST_F(ScriptStates, StateChangeInEndStateReportsPreemption)
{
	FStatesClass S;
	UObject* Obj = MakeRunning(S.B.GetClass());
	ASSERT_EQ(Obj->GotoState(FName(TEXT("Parent"))), 1);
	Var<UBOOL>(Obj, S.Redirect) = 1;
	// The 2 means preempted: EndState raised Ends to 1 and moved to Third, so Other's BeginState
	// never ran and Begins stays 0.
	EXPECT_EQ(Obj->GotoState(FName(TEXT("Other"))), 2);
	EXPECT_EQ(Obj->GetStateFrame()->StateNode, S.Third);
	EXPECT_EQ(Var<INT>(Obj, S.Ends), 1);
	EXPECT_EQ(Var<INT>(Obj, S.Begins), 0);
	EXPECT_FALSE(Obj->GetFlags() & RF_InEndState);
}

TEST_F(ScriptStates, EndAndBeginStateRunOnAChange)
{
	FStatesClass S;
	UObject* Obj = MakeRunning(S.B.GetClass());
	ASSERT_EQ(Obj->GotoState(FName(TEXT("Parent"))), 1);
	EXPECT_EQ(Obj->GotoState(FName(TEXT("Other"))), 1);
	EXPECT_EQ(Var<INT>(Obj, S.Ends), 1);
	EXPECT_EQ(Var<INT>(Obj, S.Begins), 1);
	EXPECT_TRUE(Obj->GetFlags() & RF_StateChanged);
	// Unknown names leave every state.
	EXPECT_EQ(Obj->GotoState(FName(TEXT("NoSuchState"))), 0);
	EXPECT_EQ(Obj->GetStateFrame()->StateNode, S.B.GetClass());
	// Auto finds the auto state.
	EXPECT_EQ(Obj->GotoState(FName(NAME_Auto)), 1);
	EXPECT_EQ(Obj->GetStateFrame()->StateNode, S.Other);
}

TEST_F(ScriptStates, ProbeMaskFollowsTheStateAndIgnores)
{
	FStatesClass S;
	UObject* Obj = MakeRunning(S.B.GetClass());
	// The mask has one bit per probe name, counted from NAME_ProbeMin.
	const QWORD Touch = QWORD(1) << (INT(NAME_Touch) - INT(NAME_ProbeMin));
	ASSERT_EQ(Obj->GotoState(FName(TEXT("Parent"))), 1);
	EXPECT_TRUE(Obj->GetStateFrame()->ProbeMask & Touch);
	ASSERT_EQ(Obj->GotoState(FName(TEXT("Other"))), 1);
	EXPECT_FALSE(Obj->GetStateFrame()->ProbeMask & Touch);
	EXPECT_FALSE(ZrProbeAllows(Obj, NAME_Touch));
}

TEST_F(ScriptStates, NoStateFrameMeansNoState)
{
	FStatesClass S;
	// Make alone, without InitExecution, leaves the object with no state frame.
	UObject* Obj = Make(S.B.GetClass());
	EXPECT_EQ(Obj->GotoState(FName(TEXT("Parent"))), 0);
	EXPECT_FALSE(Obj->GotoLabel(FName(NAME_Begin)));
}
