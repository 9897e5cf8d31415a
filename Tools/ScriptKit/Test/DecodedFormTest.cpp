// The decoded form of function bodies against the token handlers: random
// integer programs (lets of locals and instance variables, every integer
// operator, branches, bounded loops, virtual and final calls, and tokens the
// form leaves to the handlers) run once each way on the same object, and
// must give the same return value, the same variables and the same
// interpreter globals.
#include "CallsTestSupport.h"
#include "NativeNumbers.h"

#include <limits>
#include <vector>

// An object whose remote-call hook counts the calls of "Pure" it sees and
// takes them (the body does not run) while bAbsorb is set.
class UDecodedRemote : public UObject
{
	DECLARE_CLASS(UDecodedRemote, UObject, 0, ScriptKitTest)
public:
	INT HookCalls;
	UBOOL bAbsorb;
	UDecodedRemote() {}
	UBOOL ProcessRemoteFunction(UFunction* Function, void*, FFrame*) override
	{
		if (Function->GetFName() != FName(TEXT("Pure")))
			return 0;
		HookCalls++;
		return bAbsorb;
	}
};
IMPLEMENT_CLASS(UDecodedRemote)

using namespace SkCallsTest;

namespace
{
// The integer operators the decoded form covers, and natives it leaves to
// the handlers (unary minus and complement, Clamp).
const INT GBinaryNatives[] = {144, 145, 146, 147, 148, 149, 196, 150, 151, 152, 153, 154, 155, 156, 157, 158, 249, 250};
enum
{
	NUM_INSTANCE = 3,
	NUM_LOCALS = 3,
};

struct FRandom
{
	DWORD Seed;
	INT Below(INT N)
	{
		Seed = Seed * 1664525u + 1013904223u;
		return static_cast<INT>((Seed >> 8) % static_cast<DWORD>(N));
	}
	INT AnyInt()
	{
		static const INT Edges[] = {0, 1, -1, 2, 7, 31, 32, 33, 64, 0x7FFFFFFF, INT(0x80000000), -7};
		if (Below(3) == 0)
			return Edges[Below(ARRAY_COUNT(Edges))];
		Seed = Seed * 1664525u + 1013904223u;
		return static_cast<INT>(Seed) >> Below(31);
	}
};

struct FProgram
{
	FScriptClassBuilder B{TEXT("SkDecoded"), *Unique(TEXT("Decoded")), UCallsDoomable::StaticClass()};
	UProperty* Inst[NUM_INSTANCE] = {};
	UFunction* Helper = nullptr;
	UFunction* Main = nullptr;
	UProperty* Parms[2] = {};
	UProperty* Locals[NUM_LOCALS] = {};
	UProperty* Counter = nullptr;
	UProperty* Handler = nullptr;
	UObject* Obj = nullptr;
	UObject* Doomed = nullptr; // a delegate target that is pending kill
	UObject* Other = nullptr;  // a live delegate target
	FRandom R;
	// Also switches and delegate calls.
	const UBOOL Extended;

	explicit FProgram(DWORD Seed, UBOOL InExtended = 0) : R{Seed}, Extended(InExtended)
	{
		for (INT i = 0; i < NUM_INSTANCE; i++)
			Inst[i] = B.AddProperty(*FString::Printf(TEXT("V%i"), i), FSkType::Int());
		// Helper(X): a few statements over X and the instance variables.
		Helper = B.AddFunction(TEXT("Helper"));
		UProperty* X = B.AddParm(Helper, TEXT("X"), FSkType::Int());
		B.AddReturn(Helper, FSkType::Int());
		Main = B.AddFunction(TEXT("Main"));
		Parms[0] = B.AddParm(Main, TEXT("A"), FSkType::Int());
		Parms[1] = B.AddParm(Main, TEXT("B"), FSkType::Int());
		B.AddReturn(Main, FSkType::Int());
		for (INT i = 0; i < NUM_LOCALS; i++)
			Locals[i] = B.AddLocal(Main, *FString::Printf(TEXT("L%i"), i), FSkType::Int());
		Counter = B.AddLocal(Main, TEXT("Count"), FSkType::Int());
		{
			FScriptAssembler A;
			UProperty* HelperVars[] = {X, nullptr};
			INT NumHelperVars = 1;
			if (Extended && R.Below(2))
			{
				// A let of a local before the return (a straight-line body).
				HelperVars[1] = B.AddLocal(Helper, TEXT("HL"), FSkType::Int());
				A.Token(EX_Let).LocalVar(HelperVars[1]);
				Expr(A, HelperVars, 1, 2, 0);
				NumHelperVars = 2;
			}
			else if (R.Below(2))
			{
				A.Token(EX_Let).InstanceVar(Inst[R.Below(NUM_INSTANCE)]);
				Expr(A, HelperVars, 1, 2, 0);
			}
			A.Token(EX_Return);
			Expr(A, HelperVars, NumHelperVars, 1 + R.Below(3), 0);
			A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
			EXPECT_TRUE(B.SetCode(Helper, A)) << Narrow(B.GetError());
		}
		if (Extended)
			Handler = B.AddProperty(TEXT("Handler"), FSkType::Delegate(Helper));
		{
			FScriptAssembler A;
			UProperty* Vars[] = {Parms[0], Parms[1], Locals[0], Locals[1], Locals[2]};
			const INT Statements = 2 + R.Below(6);
			for (INT s = 0; s < Statements; s++)
				Statement(A, Vars, ARRAY_COUNT(Vars), 1);
			A.Token(EX_Return);
			if (R.Below(8) == 0)
				A.Nothing();
			else
				Expr(A, Vars, ARRAY_COUNT(Vars), 3, 1);
			A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
			EXPECT_TRUE(B.SetCode(Main, A)) << Narrow(B.GetError());
		}
		EXPECT_TRUE(B.Finish()) << Narrow(B.GetError());
		Obj = Make(B.GetClass());
		if (Extended)
		{
			Doomed = Make(B.GetClass());
			static_cast<UCallsDoomable*>(Doomed)->bDoomed = 1;
			Other = Make(B.GetClass());
		}
	}

	// switch (value) { case k: lets [break] ... default: lets }, the cases
	// constants (now and then a variable, which the form leaves to the
	// handlers), some repeated, some falling through.
	void Switch(FScriptAssembler& A, UProperty** Vars, INT NumVars, UBOOL Calls)
	{
		const FSkLabel Break = A.NewLabel();
		A.Switch(4);
		if (R.Below(4) == 0)
			Expr(A, Vars, NumVars, 2, Calls);
		else
		{
			A.Native(N_And_IntInt);
			Expr(A, Vars, NumVars, 2, Calls);
			A.IntConstByte(7).EndParms();
		}
		FSkLabel Next = A.NewLabel();
		for (INT k = R.Below(6); k >= 0; k--)
		{
			const FSkLabel Here = Next;
			Next = A.NewLabel();
			A.Bind(Here).Case(Next);
			switch (R.Below(8))
			{
			case 0: A.LocalVar(Vars[R.Below(NumVars)]); break;
			case 1: A.IntConst(R.AnyInt()); break;
			case 2: A.IntZero(); break;
			default: A.IntConstByte(BYTE(R.Below(8))); break;
			}
			for (INT i = R.Below(3); i > 0; i--)
				Let(A, Vars, NumVars, Calls);
			if (R.Below(3))
				A.Jump(Break);
		}
		A.Bind(Next).DefaultCase();
		for (INT i = R.Below(3); i > 0; i--)
			Let(A, Vars, NumVars, Calls);
		A.Bind(Break);
	}

	void Let(FScriptAssembler& A, UProperty** Vars, INT NumVars, UBOOL Calls)
	{
		A.Token(EX_Let);
		if (R.Below(3) == 0)
			A.InstanceVar(Inst[R.Below(NUM_INSTANCE)]);
		else
			A.LocalVar(Vars[2 + R.Below(NumVars - 2)]);
		Expr(A, Vars, NumVars, 3, Calls);
	}

	void Statement(FScriptAssembler& A, UProperty** Vars, INT NumVars, UBOOL Calls)
	{
		switch (R.Below(Extended ? 7 : 5))
		{
		case 5:
		case 6: Switch(A, Vars, NumVars, Calls); break;
		case 0:
		{
			// if (cond) { lets }
			const FSkLabel Skip = A.NewLabel();
			A.JumpIfNot(Skip);
			Expr(A, Vars, NumVars, 2, Calls);
			for (INT i = R.Below(3); i >= 0; i--)
				Let(A, Vars, NumVars, Calls);
			A.Bind(Skip);
			break;
		}
		case 1:
		{
			// for (Count = 0; Count < k; Count++) { lets }
			const FSkLabel Top = A.NewLabel(), End = A.NewLabel();
			A.Token(EX_Let).LocalVar(Counter).IntZero();
			A.Bind(Top).JumpIfNot(End).Native(N_Less_IntInt).LocalVar(Counter).IntConstByte(BYTE(1 + R.Below(6)));
			A.EndParms();
			for (INT i = R.Below(2); i >= 0; i--)
				Let(A, Vars, NumVars, Calls);
			A.Token(EX_Let).LocalVar(Counter).Native(N_Add_IntInt).LocalVar(Counter).IntOne().EndParms();
			A.Jump(Top).Bind(End);
			break;
		}
		case 2:
			// A statement the form leaves to the handlers.
			A.Native(N_Subtract_PreInt);
			Expr(A, Vars, NumVars, 1, Calls);
			A.EndParms();
			break;
		default: Let(A, Vars, NumVars, Calls); break;
		}
	}

	void Expr(FScriptAssembler& A, UProperty** Vars, INT NumVars, INT Depth, UBOOL Calls)
	{
		const INT Pick = Depth <= 0 ? R.Below(6) : R.Below(Calls ? (Extended ? 15 : 13) : 11);
		switch (Pick)
		{
		case 0: A.LocalVar(Vars[R.Below(NumVars)]); break;
		case 1: A.InstanceVar(Inst[R.Below(NUM_INSTANCE)]); break;
		case 2: A.IntConst(R.AnyInt()); break;
		case 3: A.IntConstByte(BYTE(R.Below(256))); break;
		case 4: R.Below(2) ? A.IntZero() : A.IntOne(); break;
		case 5: R.Below(2) ? A.True() : A.False(); break;
		case 6:
		case 7:
		case 8:
			A.Native(GBinaryNatives[R.Below(ARRAY_COUNT(GBinaryNatives))]);
			Expr(A, Vars, NumVars, Depth - 1, Calls);
			Expr(A, Vars, NumVars, Depth - 1, Calls);
			A.EndParms();
			break;
		case 9:
			A.Native(R.Below(2) ? N_Subtract_PreInt : N_Complement_PreInt);
			Expr(A, Vars, NumVars, Depth - 1, Calls);
			A.EndParms();
			break;
		case 10:
			A.Native(N_Clamp);
			for (INT i = 0; i < 3; i++)
				Expr(A, Vars, NumVars, Depth - 1, Calls);
			A.EndParms();
			break;
		default:
			if (Pick == 11)
				A.VirtualFunction(FName(TEXT("Helper")));
			else if (Pick >= 13)
				A.DelegateFunction(Handler, FName(TEXT("Helper")));
			else
				A.FinalFunction(Helper);
			Expr(A, Vars, NumVars, Depth - 1, Calls);
			A.EndParms();
			break;
		}
	}

	struct FOutcome
	{
		INT Ret = 0;
		INT Vars[NUM_INSTANCE] = {};
		UProperty* Property = nullptr;
		UObject* PropObject = nullptr;
		INT Runaway = 0;
		QWORD HelperCalls = 0;
		INT OtherVars[NUM_INSTANCE] = {};
		UObject* Bound = nullptr;
	};

	// Delegate: 0 unbound, 1 bound to the object itself, 2 to a pending-kill
	// object, 3 to another live object.
	FOutcome Run(UBOOL Decoded, INT A, INT Bv, const INT* Start, INT Delegate = 0)
	{
		for (INT i = 0; i < NUM_INSTANCE; i++)
			Var<INT>(Obj, Inst[i]) = Start[i];
		if (Handler)
		{
			for (INT i = 0; i < NUM_INSTANCE; i++)
				Var<INT>(Other, Inst[i]) = Start[(i + 1) % NUM_INSTANCE];
			UObject* const Targets[] = {nullptr, Obj, Doomed, Other};
			FScriptDelegate& D = Var<FScriptDelegate>(Obj, Handler);
			D.Object = Targets[Delegate];
			D.FunctionName = Delegate ? FName(TEXT("Helper")) : FName(NAME_None);
		}
		struct
		{
			INT A, B, Ret;
		} P = {A, Bv, 0x5EED};
		const UBOOL Saved = GScriptFastEnabled;
		GScriptFastEnabled = Decoded;
		GInitRunaway();
		GProperty = nullptr;
		GPropObject = nullptr;
		const QWORD Calls = Helper->CallCount;
		Obj->ProcessEvent(Main, &P);
		GScriptFastEnabled = Saved;
		FOutcome O;
		O.Ret = P.Ret;
		for (INT i = 0; i < NUM_INSTANCE; i++)
			O.Vars[i] = Var<INT>(Obj, Inst[i]);
		O.Property = GProperty;
		O.PropObject = GPropObject;
		O.Runaway = GetScriptRunaway();
		O.HelperCalls = Helper->CallCount - Calls;
		if (Handler)
		{
			for (INT i = 0; i < NUM_INSTANCE; i++)
				O.OtherVars[i] = Var<INT>(Other, Inst[i]);
			O.Bound = Var<FScriptDelegate>(Obj, Handler).Object;
		}
		return O;
	}
};

class ScriptDecodedForm : public FScriptOn
{
};
} // namespace

TEST_F(ScriptDecodedForm, RandomProgramsGiveTheHandlersResults)
{
	for (DWORD Seed = 1; Seed <= 300; Seed++)
	{
		FProgram Prog(Seed * 2654435761u);
		ASSERT_TRUE(Prog.Obj) << Seed;
		for (INT Round = 0; Round < 4; Round++)
		{
			const INT A = Prog.R.AnyInt(), Bv = Prog.R.AnyInt();
			const INT Start[NUM_INSTANCE] = {Prog.R.AnyInt(), Prog.R.AnyInt(), Prog.R.AnyInt()};
			const FProgram::FOutcome Tokens = Prog.Run(0, A, Bv, Start);
			const FProgram::FOutcome Decoded = Prog.Run(1, A, Bv, Start);
			ASSERT_NE(Prog.Main->FastCodeSlot, 0) << "the decoded form was not made";
			ASSERT_EQ(Decoded.Ret, Tokens.Ret) << "seed " << Seed << " round " << Round;
			for (INT i = 0; i < NUM_INSTANCE; i++)
				ASSERT_EQ(Decoded.Vars[i], Tokens.Vars[i]) << "seed " << Seed << " variable " << i;
			ASSERT_EQ(Decoded.Property, Tokens.Property) << "seed " << Seed;
			ASSERT_EQ(Decoded.PropObject, Tokens.PropObject) << "seed " << Seed;
			ASSERT_EQ(Decoded.Runaway, Tokens.Runaway) << "seed " << Seed;
			ASSERT_EQ(Decoded.HelperCalls, Tokens.HelperCalls) << "seed " << Seed;
		}
	}
}

TEST_F(ScriptDecodedForm, RandomSwitchesAndDelegateCallsGiveTheHandlersResults)
{
	for (DWORD Seed = 1; Seed <= 300; Seed++)
	{
		FProgram Prog(Seed * 2246822519u, 1);
		ASSERT_TRUE(Prog.Obj) << Seed;
		for (INT Round = 0; Round < 8; Round++)
		{
			const INT A = Prog.R.Below(4) ? Prog.R.Below(16) : Prog.R.AnyInt(), Bv = Prog.R.AnyInt();
			const INT Start[NUM_INSTANCE] = {Prog.R.AnyInt(), Prog.R.Below(8), Prog.R.AnyInt()};
			const INT Delegate = Round % 4;
			const FProgram::FOutcome Tokens = Prog.Run(0, A, Bv, Start, Delegate);
			const FProgram::FOutcome Decoded = Prog.Run(1, A, Bv, Start, Delegate);
			ASSERT_EQ(Decoded.Ret, Tokens.Ret) << "seed " << Seed << " round " << Round;
			for (INT i = 0; i < NUM_INSTANCE; i++)
			{
				ASSERT_EQ(Decoded.Vars[i], Tokens.Vars[i]) << "seed " << Seed << " variable " << i;
				ASSERT_EQ(Decoded.OtherVars[i], Tokens.OtherVars[i]) << "seed " << Seed << " variable " << i;
			}
			ASSERT_EQ(Decoded.Property, Tokens.Property) << "seed " << Seed;
			ASSERT_EQ(Decoded.PropObject, Tokens.PropObject) << "seed " << Seed;
			ASSERT_EQ(Decoded.Runaway, Tokens.Runaway) << "seed " << Seed;
			ASSERT_EQ(Decoded.HelperCalls, Tokens.HelperCalls) << "seed " << Seed;
			ASSERT_EQ(Decoded.Bound, Tokens.Bound) << "seed " << Seed;
		}
	}
}

TEST_F(ScriptDecodedForm, FollowsCodeChangesAndReplacedNatives)
{
	// The same function given new code of the same length, and a native
	// slot replaced behind the interpreter's back: the decoded form must
	// notice both.
	FScriptClassBuilder B(TEXT("SkDecoded"), *Unique(TEXT("Swap")), UCallsDoomable::StaticClass());
	UFunction* F = B.AddFunction(TEXT("F"));
	UProperty* X = B.AddParm(F, TEXT("X"), FSkType::Int());
	B.AddReturn(F, FSkType::Int());
	auto Code = [&](FScriptAssembler& A, INT Native) {
		A.Token(EX_Return).Native(Native).LocalVar(X).IntConstByte(3).EndParms();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	};
	{
		FScriptAssembler A;
		Code(A, N_Add_IntInt);
		ASSERT_TRUE(B.SetCode(F, A));
	}
	ASSERT_TRUE(B.Finish()) << Narrow(B.GetError());
	UObject* Obj = Make(B.GetClass());
	auto Call = [&](INT V) {
		struct
		{
			INT X, Ret;
		} P = {V, 0};
		Obj->ProcessEvent(F, &P);
		return P.Ret;
	};
	EXPECT_EQ(Call(10), 13);
	{
		FScriptAssembler A;
		Code(A, 144);
		TArray<BYTE> NewCode;
		ASSERT_TRUE(A.Finish(NewCode));
		ASSERT_EQ(NewCode.Num(), F->Script.Num());
		appMemcpy(F->Script.GetData(), NewCode.GetData(), NewCode.Num());
	}
	EXPECT_EQ(Call(10), 30);
	const Native Saved = GNatives[144];
	GNatives[144] = GNatives[147];
	EXPECT_EQ(Call(10), 7);
	GNatives[144] = Saved;
	EXPECT_EQ(Call(10), 30);
}

TEST_F(ScriptDecodedForm, CalledFunctionsFollowChangesAtTheNextEntry)
{
	// Outer calls G by name many times in a loop; G's code and a native slot
	// it relies on change between two entries from native code. Checks of
	// the decoded forms are made once per entry, so the second entry must
	// see both changes in every call of the loop.
	FScriptClassBuilder B(TEXT("SkDecoded"), *Unique(TEXT("Rounds")), UCallsDoomable::StaticClass());
	UFunction* G = B.AddFunction(TEXT("G"));
	UProperty* X = B.AddParm(G, TEXT("X"), FSkType::Int());
	B.AddReturn(G, FSkType::Int());
	auto GCode = [&](FScriptAssembler& A, INT Native) {
		A.Token(EX_Return).Native(Native).LocalVar(X).IntConstByte(3).EndParms();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	};
	{
		FScriptAssembler A;
		GCode(A, N_Add_IntInt);
		ASSERT_TRUE(B.SetCode(G, A));
	}
	UFunction* Outer = B.AddFunction(TEXT("Outer"));
	B.AddReturn(Outer, FSkType::Int());
	UProperty* I = B.AddLocal(Outer, TEXT("I"), FSkType::Int());
	UProperty* S = B.AddLocal(Outer, TEXT("S"), FSkType::Int());
	{
		// while (I < 10) { S = S + G(I); I = I + 1; } return S;
		FScriptAssembler A;
		const FSkLabel Top = A.NewLabel(), End = A.NewLabel();
		A.Bind(Top).JumpIfNot(End).Native(N_Less_IntInt).LocalVar(I).IntConstByte(10).EndParms();
		A.Token(EX_Let).LocalVar(S).Native(N_Add_IntInt).LocalVar(S);
		A.VirtualFunction(FName(TEXT("G"))).LocalVar(I).EndParms().EndParms();
		A.Token(EX_Let).LocalVar(I).Native(N_Add_IntInt).LocalVar(I).IntOne().EndParms();
		A.Jump(Top);
		A.Bind(End).Token(EX_Return).LocalVar(S);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		ASSERT_TRUE(B.SetCode(Outer, A)) << Narrow(B.GetError());
	}
	ASSERT_TRUE(B.Finish()) << Narrow(B.GetError());
	UObject* Obj = Make(B.GetClass());
	auto Call = [&] {
		INT Ret = 0;
		Obj->ProcessEvent(Outer, &Ret);
		return Ret;
	};
	EXPECT_EQ(Call(), 45 + 30); // the sum of I + 3
	{
		FScriptAssembler A;
		GCode(A, 144);
		TArray<BYTE> NewCode;
		ASSERT_TRUE(A.Finish(NewCode));
		ASSERT_EQ(NewCode.Num(), G->Script.Num());
		appMemcpy(G->Script.GetData(), NewCode.GetData(), NewCode.Num());
	}
	EXPECT_EQ(Call(), 45 * 3); // the sum of I * 3
	const Native Saved = GNatives[144];
	GNatives[144] = GNatives[147];
	EXPECT_EQ(Call(), 45 - 30); // the sum of I - 3
	GNatives[144] = Saved;
	EXPECT_EQ(Call(), 45 * 3);
}

TEST_F(ScriptDecodedForm, FloatOperatorsGiveTheNativesResults)
{
	// Every float operator the decoded form covers, on locals, a float
	// constant and an instance variable, over signed zeros, a denormal,
	// infinities and a NaN: both ways give the same bits (comparisons are
	// let into an int local, as their 4-byte results).
	const INT Natives[] = {171, 172, 174, 175, 176, 177, 178, 179, 180, 181};
	const FLOAT Inf = std::numeric_limits<FLOAT>::infinity();
	const FLOAT Values[] = {0.f, -0.f, 1.5f, -2.25f, 1e-40f, 3e38f, Inf, -Inf, std::numeric_limits<FLOAT>::quiet_NaN()};
	FScriptClassBuilder B(TEXT("SkDecoded"), *Unique(TEXT("Floats")), UCallsDoomable::StaticClass());
	UProperty* Inst = B.AddProperty(TEXT("F"), FSkType::Float());
	struct FFunc
	{
		UFunction* Func;
		INT Native;
		INT Shape; // 0: local, local; 1: local, constant; 2: instance, local
	};
	std::vector<FFunc> Funcs;
	for (INT Native : Natives)
		for (INT Shape = 0; Shape < 3; Shape++)
		{
			const UBOOL Compare = Native >= 176;
			UFunction* F = B.AddFunction(*FString::Printf(TEXT("Op%i_%i"), Native, Shape));
			UProperty* PA = B.AddParm(F, TEXT("A"), FSkType::Float());
			UProperty* PB = B.AddParm(F, TEXT("B"), FSkType::Float());
			B.AddReturn(F, Compare ? FSkType::Int() : FSkType::Float());
			UProperty* R = Compare ? B.AddLocal(F, TEXT("R"), FSkType::Int()) : nullptr;
			FScriptAssembler A;
			if (Compare)
				A.Token(EX_Let).LocalVar(R).Native(Native);
			else
				A.Token(EX_Return).Native(Native);
			if (Shape == 2)
				A.InstanceVar(Inst);
			else
				A.LocalVar(PA);
			if (Shape == 1)
				A.FloatConst(-0.375f);
			else
				A.LocalVar(PB);
			A.EndParms();
			if (Compare)
				A.Token(EX_Return).LocalVar(R);
			A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
			ASSERT_TRUE(B.SetCode(F, A)) << Narrow(B.GetError());
			Funcs.push_back({F, Native, Shape});
		}
	ASSERT_TRUE(B.Finish()) << Narrow(B.GetError());
	UObject* Obj = Make(B.GetClass());
	auto Run = [&](const FFunc& F, FLOAT A, FLOAT Bv, UBOOL Decoded) {
		Var<FLOAT>(Obj, Inst) = A;
		struct
		{
			FLOAT A, B;
			DWORD Ret;
		} P = {A, Bv, 0x5EEDu};
		GScriptFastEnabled = Decoded;
		Obj->ProcessEvent(F.Func, &P);
		GScriptFastEnabled = 1;
		return P.Ret;
	};
	for (const FFunc& F : Funcs)
		for (FLOAT A : Values)
			for (FLOAT Bv : Values)
			{
				const DWORD Tokens = Run(F, A, Bv, 0);
				ASSERT_EQ(Run(F, A, Bv, 1), Tokens) << "native " << F.Native << " shape " << F.Shape << " " << A << ", " << Bv;
			}
	// The decoded form was used.
	EXPECT_NE(Funcs[0].Func->FastCodeSlot, 0);
}

TEST_F(ScriptDecodedForm, RecursiveCallsShareOneForm)
{
	// Fact(N) = N <= 1 ? 1 : N * Fact(N - 1), through a call by name.
	FScriptClassBuilder B(TEXT("SkDecoded"), *Unique(TEXT("Fact")), UCallsDoomable::StaticClass());
	UFunction* F = B.AddFunction(TEXT("Fact"));
	UProperty* N = B.AddParm(F, TEXT("N"), FSkType::Int());
	B.AddReturn(F, FSkType::Int());
	{
		FScriptAssembler A;
		const FSkLabel Recurse = A.NewLabel();
		A.JumpIfNot(Recurse).Native(152).LocalVar(N).IntOne().EndParms();
		A.Token(EX_Return).IntOne();
		A.Bind(Recurse).Token(EX_Return).Native(144).LocalVar(N);
		A.VirtualFunction(FName(TEXT("Fact"))).Native(147).LocalVar(N).IntOne().EndParms().EndParms();
		A.EndParms();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		ASSERT_TRUE(B.SetCode(F, A)) << Narrow(B.GetError());
	}
	ASSERT_TRUE(B.Finish()) << Narrow(B.GetError());
	UObject* Obj = Make(B.GetClass());
	for (UBOOL Decoded = 0; Decoded <= 1; Decoded++)
	{
		GScriptFastEnabled = Decoded;
		struct
		{
			INT N, Ret;
		} P = {10, 0};
		Obj->ProcessEvent(F, &P);
		EXPECT_EQ(P.Ret, 3628800) << Decoded;
	}
	GScriptFastEnabled = 1;
}

TEST_F(ScriptDecodedForm, CallsOfPureReturnsKeepTheCallsChecks)
{
	// Outer(A) = Pure(A) + Pure(7) with Pure(X) = X * X + 1, a body that
	// only returns operators over its parameter: a decoded call runs it in
	// place, and must still pass the remote-call hook, the singular test and
	// the call count exactly as the handlers do.
	struct FCase
	{
		const TCHAR* What;
		DWORD Flags;      // Pure's function flags
		UBOOL bInSingular; // the object runs a singular function already
		UBOOL bAbsorb;    // the hook takes the call
		INT Expected;     // Outer(3)
	} Cases[] = {
	    {TEXT("plain"), 0, 0, 0, 10 + 50},
	    {TEXT("taken by the hook"), 0, 0, 1, 0},
	    {TEXT("singular"), FUNC_Singular, 0, 0, 10 + 50},
	    {TEXT("singular, already in one"), FUNC_Singular, 1, 0, 0},
	};
	for (const FCase& C : Cases)
	{
		FScriptClassBuilder B(TEXT("SkDecoded"), *Unique(TEXT("Pure")), UDecodedRemote::StaticClass());
		UFunction* Pure = B.AddFunction(TEXT("Pure"), C.Flags);
		UProperty* X = B.AddParm(Pure, TEXT("X"), FSkType::Int());
		B.AddReturn(Pure, FSkType::Int());
		{
			FScriptAssembler A;
			A.Token(EX_Return).Native(N_Add_IntInt).Native(144).LocalVar(X).LocalVar(X).EndParms().IntOne().EndParms();
			A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
			ASSERT_TRUE(B.SetCode(Pure, A)) << Narrow(B.GetError());
		}
		UFunction* Outer = B.AddFunction(TEXT("Outer"));
		UProperty* PA = B.AddParm(Outer, TEXT("A"), FSkType::Int());
		B.AddReturn(Outer, FSkType::Int());
		{
			FScriptAssembler A;
			A.Token(EX_Return).Native(N_Add_IntInt);
			A.VirtualFunction(FName(TEXT("Pure"))).LocalVar(PA).EndParms();
			A.FinalFunction(Pure).IntConstByte(7).EndParms().EndParms();
			A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
			ASSERT_TRUE(B.SetCode(Outer, A)) << Narrow(B.GetError());
		}
		ASSERT_TRUE(B.Finish()) << Narrow(B.GetError());
		UDecodedRemote* Obj = static_cast<UDecodedRemote*>(Make(B.GetClass()));
		Obj->bAbsorb = C.bAbsorb;
		INT HookCalls[2], Results[2];
		QWORD Counts[2];
		UProperty* Props[2];
		for (UBOOL Decoded = 0; Decoded <= 1; Decoded++)
		{
			GScriptFastEnabled = Decoded;
			Obj->HookCalls = 0;
			if (C.bInSingular)
				Obj->SetFlags(RF_InSingularFunc);
			const QWORD Before = Pure->CallCount;
			GProperty = nullptr;
			struct
			{
				INT A, Ret;
			} P = {3, 0x5EED};
			Obj->ProcessEvent(Outer, &P);
			Obj->ClearFlags(RF_InSingularFunc);
			Results[Decoded] = P.Ret;
			HookCalls[Decoded] = Obj->HookCalls;
			Counts[Decoded] = Pure->CallCount - Before;
			Props[Decoded] = GProperty;
		}
		GScriptFastEnabled = 1;
		EXPECT_EQ(Results[0], C.Expected) << Narrow(FString(C.What));
		EXPECT_EQ(Results[1], Results[0]) << Narrow(FString(C.What));
		EXPECT_EQ(HookCalls[1], HookCalls[0]) << Narrow(FString(C.What));
		EXPECT_EQ(HookCalls[0], 2) << Narrow(FString(C.What));
		EXPECT_EQ(Counts[1], Counts[0]) << Narrow(FString(C.What));
		EXPECT_EQ(Props[1], Props[0]) << Narrow(FString(C.What));
		EXPECT_FALSE(Obj->GetFlags() & RF_InSingularFunc) << Narrow(FString(C.What));
	}
}

namespace
{
// A loop of four calls, S = S*10 + Handler(I) or S*10 + Value(I) (Value
// overridden in the state St), round a switch on I whose case 1 sends the
// object to St.
struct FEdgeClass
{
	FScriptClassBuilder B{TEXT("SkDecoded"), *Unique(TEXT("Edges")), UCallsDoomable::StaticClass()};
	UProperty* Handler = nullptr;
	UFunction* Loop = nullptr;
	UFunction* Switch = nullptr;

	// Name(X) = X + Add, its value held in a local.
	UFunction* Func(const TCHAR* Name, INT Add, UState* In = nullptr)
	{
		UFunction* F = B.AddFunction(Name, 0, In);
		UProperty* X = B.AddParm(F, TEXT("X"), FSkType::Int());
		B.AddReturn(F, FSkType::Int());
		UProperty* T = B.AddLocal(F, TEXT("T"), FSkType::Int());
		FScriptAssembler A;
		A.Token(EX_Let).LocalVar(T).Native(N_Add_IntInt).LocalVar(X).IntConstByte(BYTE(Add)).EndParms();
		A.Token(EX_Return).LocalVar(T);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		EXPECT_TRUE(B.SetCode(F, A)) << Narrow(B.GetError());
		return F;
	}

	UFunction* LoopOf(const TCHAR* Name, UBOOL WithSwitch)
	{
		UFunction* F = B.AddFunction(Name);
		B.AddReturn(F, FSkType::Int());
		UProperty* I = B.AddLocal(F, TEXT("I"), FSkType::Int());
		UProperty* S = B.AddLocal(F, TEXT("S"), FSkType::Int());
		FScriptAssembler A;
		const FSkLabel Top = A.NewLabel(), End = A.NewLabel();
		A.Bind(Top).JumpIfNot(End).Native(N_Less_IntInt).LocalVar(I).IntConstByte(4).EndParms();
		if (WithSwitch)
		{
			const FSkLabel Break = A.NewLabel(), Default = A.NewLabel();
			A.Switch(4).LocalVar(I).Case(Default).IntOne();
			A.Native(113).NameConst(FName(TEXT("St"))).Nothing().EndParms();
			A.Jump(Break);
			A.Bind(Default).DefaultCase().Bind(Break);
		}
		A.Token(EX_Let).LocalVar(S).Native(N_Add_IntInt).Native(N_Multiply_IntInt).LocalVar(S).IntConstByte(10);
		A.EndParms();
		if (WithSwitch)
			A.VirtualFunction(FName(TEXT("Value")));
		else
			A.DelegateFunction(Handler, FName(TEXT("OnValue")));
		A.LocalVar(I).EndParms().EndParms();
		A.Token(EX_Let).LocalVar(I).Native(N_Add_IntInt).LocalVar(I).IntOne().EndParms();
		A.Jump(Top);
		A.Bind(End).Token(EX_Return).LocalVar(S);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		EXPECT_TRUE(B.SetCode(F, A)) << Narrow(B.GetError());
		return F;
	}

	FEdgeClass()
	{
		UState* St = B.AddState(TEXT("St"));
		UFunction* OnValue = Func(TEXT("OnValue"), 5);
		Func(TEXT("Target"), 1);
		Func(TEXT("Value"), 0);
		Func(TEXT("Value"), 2, St);
		Handler = B.AddProperty(TEXT("Handler"), FSkType::Delegate(OnValue));
		Loop = LoopOf(TEXT("Loop"), 0);
		Switch = LoopOf(TEXT("SwitchLoop"), 1);
		EXPECT_TRUE(B.Finish()) << Narrow(B.GetError());
	}

	static INT Call(UObject* Obj, UFunction* F, UBOOL Decoded)
	{
		const UBOOL Saved = GScriptFastEnabled;
		GScriptFastEnabled = Decoded;
		INT Ret = 0;
		Obj->ProcessEvent(F, &Ret);
		GScriptFastEnabled = Saved;
		return Ret;
	}
};
} // namespace

TEST_F(ScriptDecodedForm, DelegatesAndSwitchesAtTheirEdges)
{
	FEdgeClass E;
	for (UBOOL Decoded = 0; Decoded < 2; Decoded++)
	{
		// A delegate bound to a live object runs its function there; once
		// the object is pending kill (its target cached by then) the
		// delegate is cleared and the declared function runs on the caller.
		UObject* Obj = Make(E.B.GetClass());
		UObject* Target = Make(E.B.GetClass());
		FScriptDelegate& D = Var<FScriptDelegate>(Obj, E.Handler);
		D.Object = Target;
		D.FunctionName = FName(TEXT("Target"));
		EXPECT_EQ(FEdgeClass::Call(Obj, E.Loop, Decoded), 1234) << Decoded;
		EXPECT_EQ(FEdgeClass::Call(Obj, E.Loop, Decoded), 1234) << Decoded;
		static_cast<UCallsDoomable*>(Target)->bDoomed = 1;
		EXPECT_EQ(FEdgeClass::Call(Obj, E.Loop, Decoded), 5678) << Decoded;
		EXPECT_EQ(D.Object, nullptr);
		EXPECT_EQ(D.FunctionName, FName(NAME_None));
		// Unbound: the declared function.
		EXPECT_EQ(FEdgeClass::Call(Obj, E.Loop, Decoded), 5678) << Decoded;
		// Bound to the object itself.
		D.Object = Obj;
		D.FunctionName = FName(TEXT("Target"));
		EXPECT_EQ(FEdgeClass::Call(Obj, E.Loop, Decoded), 1234) << Decoded;

		// A state change inside a switch case: the calls after it find the
		// state's function.
		UObject* S = Make(E.B.GetClass());
		S->InitExecution();
		EXPECT_EQ(FEdgeClass::Call(S, E.Switch, Decoded), 345) << Decoded;
		EXPECT_EQ(FEdgeClass::Call(S, E.Switch, Decoded), 2345) << Decoded;
	}
}
