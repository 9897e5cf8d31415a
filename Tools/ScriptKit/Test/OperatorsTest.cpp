/*
 * Runs single script expressions through a bare interpreter frame and checks what native operators
 * return, and for the in-place ones what they leave in the variable. Tests assemble an expression,
 * then hand it to the runner, which finishes the bytecode, steps once and returns the result. The
 * script object doubles as frame context and as storage for the variables, so tests set a variable
 * again before relying on it.
 */
#include "CallsTestSupport.h"

#include <climits>

using namespace SkCallsTest;

namespace
{
struct FOpObject
{
	// The parent class matters: the destroyed-object test casts Obj to it.
	FScriptClassBuilder B{TEXT("SkOps"), *Unique(TEXT("Ops")), UCallsDoomable::StaticClass()};
	UProperty* IntVar = nullptr;
	UProperty* ByteVar = nullptr;
	UProperty* Count = nullptr;
	UObject* Obj = nullptr;
	FOpObject()
	{
		IntVar = B.AddProperty(TEXT("IntVar"), FSkType::Int());
		ByteVar = B.AddProperty(TEXT("ByteVar"), FSkType::Byte());
		Count = B.AddProperty(TEXT("Count"), FSkType::Int());
		// A constructor can't use the fatal ASSERT macros, so a failed build is reported and
		// execution goes on.
		EXPECT_TRUE(B.Finish()) << Narrow(B.GetError());
		Obj = Make(B.GetClass());
	}
	// Runs one expression (padded so that a finishing native may look one
	// byte past its end) and returns its 32-bit result.
	template <class T> T Run(FScriptAssembler& A, BYTE** End = nullptr)
	{
		A.Token(EX_Nothing).Token(EX_Nothing);
		TArray<BYTE> Code;
		EXPECT_TRUE(A.Finish(Code)) << Narrow(A.GetError());
		FFrame Stack(Obj);
		Stack.Code = Code.GetData();
		T Result{};
		Stack.Step(Obj, &Result);
		// The stop position is an offset stored in a pointer type, not an address; Code dies on
		// return, so a real pointer into it would dangle.
		if (End)
			*End = reinterpret_cast<BYTE*>(Stack.Code - Code.GetData());
		return Result;
	}
};

class ScriptOperators : public FScriptOn
{
};

struct FIntCase
{
	INT Native;
	INT A, B, Expected;
};
} // namespace

TEST_F(ScriptOperators, IntBinaryTable)
{
	// Rows pin edge results: 145 gives 0 for 7 and 0, and 144 wraps INT_MAX times 2 to -2. For 148
	// the count acts modulo 64: 64 leaves 1 unchanged, while 32, 33 and -1 (63) give 0.
	static const FIntCase Cases[] = {
	    {145, 7, 0, 0},          {145, -7, 2, -3},        {145, INT_MIN, -1, INT_MIN}, {144, INT_MAX, 2, -2},
	    {146, INT_MAX, 1, INT_MIN}, {147, INT_MIN, 1, INT_MAX}, {148, 1, 32, 0},          {148, 1, 33, 0},
	    {148, 1, 64, 1},         {148, 1, -1, 0},   {149, -1, 40, -1}, {148, 1, 31, INT_MIN},          {149, 5, 40, 0},
	    {149, -8, 1, -4},        {196, -1, 1, INT_MAX},   {196, -1, 32, 0},           {150, -1, 0, 1},
	    {151, -1, 0, 0},         {152, 3, 3, 1},          {153, 2, 3, 0},             {154, 4, 4, 1},
	    {155, 4, 4, 0},          {156, 6, 3, 2},          {157, 6, 3, 5},             {158, 6, 3, 7},
	    {249, 3, -2, -2},        {250, 3, -2, 3},         {254, 5, 5, 1},             {255, 5, 6, 1},
	};
	FOpObject O;
	for (const FIntCase& C : Cases)
	{
		FScriptAssembler A;
		A.Native(C.Native).IntConst(C.A).IntConst(C.B).EndParms();
		EXPECT_EQ(O.Run<INT>(A), C.Expected) << C.Native << " " << C.A << " " << C.B;
	}
}

TEST_F(ScriptOperators, UnaryAndClampAndRand)
{
	FOpObject O;
	auto Unary = [&](INT N, INT V) {
		FScriptAssembler A;
		A.Native(N).IntConst(V).EndParms();
		return O.Run<INT>(A);
	};
	EXPECT_EQ(Unary(143, INT_MIN), INT_MIN);
	EXPECT_EQ(Unary(141, 0), -1);
	EXPECT_EQ(Unary(129, 2), 0);
	// Each of these inputs has 0 as its one accepted result, so no seed is needed.
	EXPECT_EQ(Unary(167, 0), 0);
	EXPECT_EQ(Unary(167, -5), 0);
	EXPECT_EQ(Unary(167, 1), 0);
	auto Clamp = [&](INT V, INT Lo, INT Hi) {
		FScriptAssembler A;
		A.Native(251).IntConst(V).IntConst(Lo).IntConst(Hi).EndParms();
		return O.Run<INT>(A);
	};
	// With crossed bounds the low one is tested first and ends the matter: 5 is below 10 and gives
	// 10, while 20 passes it and is cut to 0.
	EXPECT_EQ(Clamp(5, 10, 0), 10);
	EXPECT_EQ(Clamp(20, 10, 0), 0);
	EXPECT_EQ(Clamp(5, 0, 10), 5);
	FScriptAssembler A;
	A.Native(242).IntConst(2).IntOne().EndParms();
	EXPECT_EQ(O.Run<UBOOL>(A), 1);
}

TEST_F(ScriptOperators, ByteAndIntInPlace)
{
	FOpObject O;
	struct FCase
	{
		INT Native;
		BYTE Start;
		BYTE Operand;
		BYTE After;
		BYTE Result;
		UBOOL HasOperand;
	};
	// After and Result differ only where the old value is returned, as in 139: 255 becomes 0 but
	// yields 255. Bytes wrap, so 250 and 10 leave 4; a zero operand to 134 leaves 9 untouched.
	static const FCase Bytes[] = {
	    {137, 255, 0, 0, 0, 0},   {139, 255, 0, 0, 255, 0}, {138, 0, 0, 255, 255, 0}, {140, 0, 0, 255, 0, 0},
	    {134, 9, 0, 9, 0, 1},     {134, 9, 2, 4, 4, 1},     {133, 16, 16, 0, 0, 1},   {135, 250, 10, 4, 4, 1},
	    {136, 3, 5, 254, 254, 1},
	};
	for (const FCase& C : Bytes)
	{
		Var<BYTE>(O.Obj, O.ByteVar) = C.Start;
		FScriptAssembler A;
		A.Native(C.Native).InstanceVar(O.ByteVar);
		if (C.HasOperand)
			A.ByteConst(C.Operand);
		A.EndParms();
		EXPECT_EQ(O.Run<BYTE>(A), C.Result) << C.Native;
		EXPECT_EQ(Var<BYTE>(O.Obj, O.ByteVar), C.After) << C.Native;
	}
	struct FFloatCase
	{
		INT Native;
		INT Start;
		FLOAT B;
		INT After;
	};
	// Results truncate toward zero (-3.5 gives -3), either zero divisor gives 0, and 2^33
	// saturates to INT_MAX.
	static const FFloatCase Floats[] = {
	    {159, 7, 0.5f, 3}, {159, -7, 0.5f, -3}, {160, 9, 0.f, 0}, {160, 9, -0.f, 0}, {159, 1 << 30, 8.f, INT_MAX},
	    {160, 9, 2.f, 4},
	};
	for (const FFloatCase& C : Floats)
	{
		Var<INT>(O.Obj, O.IntVar) = C.Start;
		FScriptAssembler A;
		A.Native(C.Native).InstanceVar(O.IntVar).FloatConst(C.B).EndParms();
		EXPECT_EQ(O.Run<INT>(A), C.After);
		EXPECT_EQ(Var<INT>(O.Obj, O.IntVar), C.After);
	}
	Var<INT>(O.Obj, O.IntVar) = INT_MAX;
	FScriptAssembler A;
	A.Native(165).InstanceVar(O.IntVar).EndParms();
	EXPECT_EQ(O.Run<INT>(A), INT_MAX);
	EXPECT_EQ(Var<INT>(O.Obj, O.IntVar), INT_MIN);
}

TEST_F(ScriptOperators, ShortCircuitSkipsTheSecondOperand)
{
	FOpObject O;
	for (const INT Native : {130, 132})
	{
		// The first operand that settles the answer is also the expected result.
		const UBOOL SkipWhen = Native == 132;
		Var<INT>(O.Obj, O.Count) = 0;
		FScriptAssembler A;
		A.Native(Native);
		SkipWhen ? A.True() : A.False();
		A.Skip();
		// The second operand increments Count, so a Count still at 0 proves it never ran.
		A.Native(163).InstanceVar(O.Count).EndParms();
		A.EndParms();
		A.EndSkip();
		// Taken before Run appends its padding. The outer end marker lies inside the skipped
		// stretch, so a skip must land just past it.
		const INT EndPos = A.Pos();
		BYTE* End = nullptr;
		EXPECT_EQ(O.Run<UBOOL>(A, &End), SkipWhen);
		EXPECT_EQ(Var<INT>(O.Obj, O.Count), 0);
		EXPECT_EQ(reinterpret_cast<PTRINT>(End), EndPos);
	}
	// The opposite case: true does not settle 130, so the increment runs, taking Count from the
	// loop's final 0 to 1.
	FScriptAssembler A;
	A.Native(130).True().Skip();
	A.Native(163).InstanceVar(O.Count).EndParms();
	A.EndParms();
	A.EndSkip();
	EXPECT_EQ(O.Run<UBOOL>(A), 1);
	EXPECT_EQ(Var<INT>(O.Obj, O.Count), 1);
}

TEST_F(ScriptOperators, DestroyedObjectEqualsNone)
{
	FOpObject O;
	auto Compare = [&](INT N, UObject* X, UObject* Y) {
		FScriptAssembler A;
		A.Native(N).ObjectConst(X).ObjectConst(Y).EndParms();
		return O.Run<UBOOL>(A);
	};
	EXPECT_EQ(Compare(114, O.Obj, nullptr), 0);
	// Only the flag changes; the pointer compared stays non-null, and the object still serves as
	// the frame's context.
	static_cast<UCallsDoomable*>(O.Obj)->bDoomed = 1;
	EXPECT_EQ(Compare(114, O.Obj, nullptr), 1);
	EXPECT_EQ(Compare(119, O.Obj, nullptr), 0);
}
