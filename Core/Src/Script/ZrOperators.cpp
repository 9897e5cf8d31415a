// The script operators on bools, bytes and ints, the integer functions and
// the name and object comparisons. Every operand value has a defined
// result; nothing here logs or fails.
#include "ZrClass.h"
#include "ZrFloat.h"
#include "ZrIntOps.h"
#include "ZrObject.h"
#include "ZrPlatform.h"
#include "ZrScriptCalls.h"
#include "ZrScriptCore.h"

namespace
{
// An out operand: its value is read and written through the place the
// variable token named, looked up again at each access so that an array
// resized by a later operand is not written after it was freed. A
// non-addressable operand uses the local copy.
template <class T> struct TOutOperand
{
	// What the token evaluated to. It stands in for the variable when Ref has no address.
	T Local{};
	// The variable's place, captured once in the constructor and resolved again by Get and Set.
	FScriptOutRef Ref;

	explicit TOutOperand(FFrame& Stack)
	{
		// Cleared first, since a token that names no place would otherwise appear to have the
		// address left by an earlier expression.
		GPropAddr = nullptr;
		Stack.Step(Stack.Object, &Local);
		// The variable is about to change, so its owner is told now, while GPropObject and
		// GProperty still describe this operand. Evaluating the next operand may overwrite both.
		if (GPropObject)
			GPropObject->NetDirty(GProperty);
		// Capture reads the same globals, so it too must run before another operand is stepped.
		// The size lets it check that the whole value lies inside the array element it refers to.
		Ref.Capture(sizeof(T));
	}
	// Gives the value at the time of the call, not at the time the operand was evaluated. With an
	// int variable X holding 3, X += X++ evaluates the right side to 3 and leaves 4 in X; Get then
	// reads 4 and the result is 7.
	T Get() const
	{
		// A missing address and a place that no longer resolves both fall back to Local.
		const BYTE* A = Ref.Addr ? Ref.Resolve() : nullptr;
		return A ? appReadUnaligned<T>(A) : Local;
	}
	// Local is updated as well, so a later Get agrees with Set even when the operand has no
	// address. If the place no longer resolves, the write to the variable is dropped.
	void Set(T V)
	{
		Local = V;
		if (BYTE* A = Ref.Addr ? Ref.Resolve() : nullptr)
			appWriteUnaligned<T>(A, V);
	}
};

// Evaluates the next expression of the frame's code as a T. This moves Stack.Code on, so callers
// must ask for operands in the order the code holds them, with the type the code was built for.
template <class T> T Operand(FFrame& Stack)
{
	// Value-initialised, so an expression that writes nothing yields the type's default and not
	// leftover stack bytes.
	T V{};
	Stack.Step(Stack.Object, &V);
	return V;
}

// Result must be non-null and aligned for T: it is written directly, where the out operands go
// through appWriteUnaligned.
template <class T> void Write(void* Result, T V)
{
	*static_cast<T*>(Result) = V;
}

// Reduces a bool to 0 or 1. An operand may hold any nonzero bits: 4 and 1 are both true, yet a raw
// comparison would call them different.
UBOOL Truth(UBOOL B)
{
	return B ? 1 : 0;
}

/*-----------------------------------------------------------------------------
    Bool.
-----------------------------------------------------------------------------*/

void execNot_PreBool(UObject*, FFrame& Stack, void* Result)
{
	const UBOOL A = Operand<UBOOL>(Stack);
	Stack.Finish();
	// Logical not accepts any nonzero bits, so Truth is not needed: 4 gives 0, and 0 gives 1.
	Write<UBOOL>(Result, !A);
}

void execEqualEqual_BoolBool(UObject*, FFrame& Stack, void* Result)
{
	// Declarators in one declaration are evaluated left to right, so A takes the first operand and
	// B the second. The same two calls written as arguments of one function would have no fixed
	// order.
	const UBOOL A = Operand<UBOOL>(Stack), B = Operand<UBOOL>(Stack);
	Stack.Finish();
	Write<UBOOL>(Result, Truth(A) == Truth(B));
}

void execNotEqual_BoolBool(UObject*, FFrame& Stack, void* Result)
{
	const UBOOL A = Operand<UBOOL>(Stack), B = Operand<UBOOL>(Stack);
	Stack.Finish();
	Write<UBOOL>(Result, Truth(A) != Truth(B));
}

void execXorXor_BoolBool(UObject* Context, FFrame& Stack, void* Result)
{
	// On truth values, exclusive or and inequality give the same answer, so the operands are read
	// and compared there.
	execNotEqual_BoolBool(Context, Stack, Result);
}

// Short-circuit: A, the skip token with its WORD, B, end of parameters.
void ShortCircuit(FFrame& Stack, void* Result, UBOOL SkipWhen)
{
	const UBOOL A = Truth(Operand<UBOOL>(Stack));
	// Steps over the skip token itself, which leaves Code at its WORD.
	Stack.Code++;
	const _WORD W = Stack.ReadWord();
	// For false && B, SkipWhen is 0 and A is 0: the result is 0, and B is jumped over without its
	// side effects. W counts from just after the WORD and has to cover B and the end-of-parameters
	// token, since nothing else on this path steps over them.
	if (A == SkipWhen)
	{
		Write<UBOOL>(Result, SkipWhen);
		Stack.Code += W;
		return;
	}
	const UBOOL B = Operand<UBOOL>(Stack);
	Write<UBOOL>(Result, Truth(B));
	// B was evaluated, so Code stands at the end-of-parameters token, which is passed by hand.
	Stack.Code++;
}

void execAndAnd_BoolBool(UObject*, FFrame& Stack, void* Result)
{
	// A false left side settles an and.
	ShortCircuit(Stack, Result, 0);
}

void execOrOr_BoolBool(UObject*, FFrame& Stack, void* Result)
{
	// A true left side settles an or.
	ShortCircuit(Stack, Result, 1);
}

/*-----------------------------------------------------------------------------
    Byte.
-----------------------------------------------------------------------------*/

template <BYTE (*Op)(BYTE, BYTE)> void ByteAssign(UObject*, FFrame& Stack, void* Result)
{
	// The place of A is captured before B is evaluated, matching the code order, but A's value is
	// read after B and Finish. Op therefore sees any change that evaluating B made to the
	// variable.
	TOutOperand<BYTE> A(Stack);
	const BYTE B = Operand<BYTE>(Stack);
	Stack.Finish();
	const BYTE V = Op(A.Get(), B);
	A.Set(V);
	Write<BYTE>(Result, V);
}

BYTE ByteMul(BYTE A, BYTE B)
{
	// Both bytes are promoted to INT, so the product cannot overflow, and the cast keeps the low
	// eight bits: 200 * 2 = 400 gives 144.
	return static_cast<BYTE>(A * B);
}
BYTE ByteAdd(BYTE A, BYTE B)
{
	// Wraps modulo 256: 250 + 10 = 260 gives 4.
	return static_cast<BYTE>(A + B);
}
BYTE ByteSub(BYTE A, BYTE B)
{
	// Wraps below zero as well: 3 - 5 = -2 gives 254.
	return static_cast<BYTE>(A - B);
}

void execDivideEqual_ByteByte(UObject*, FFrame& Stack, void* Result)
{
	TOutOperand<BYTE> A(Stack);
	const BYTE B = Operand<BYTE>(Stack);
	Stack.Finish();
	// A zero divisor gives the result 0 and leaves the variable unchanged, whereas
	// execDivideEqual_IntFloat stores its 0. Finish has already run, so the code has moved past
	// the parameters on this path too.
	if (B == 0)
	{
		Write<BYTE>(Result, 0);
		return;
	}
	// Integer division drops the remainder: 7 / 2 gives 3.
	const BYTE V = static_cast<BYTE>(A.Get() / B);
	A.Set(V);
	Write<BYTE>(Result, V);
}

// Increment and decrement: Delta +1 or -1, Post gives the old value.
template <class T, INT Delta, UBOOL Post> void Step(UObject*, FFrame& Stack, void* Result)
{
	TOutOperand<T> A(Stack);
	Stack.Finish();
	const T Old = A.Get();
	T New;
	// The byte sum is formed as an INT and cut back, so 255 + 1 gives 0 and 0 - 1 gives 255. An
	// INT has no wider type to fall back on here, and signed overflow is undefined in C++, hence
	// appWrapAdd.
	if constexpr (sizeof(T) == 1)
		New = static_cast<T>(Old + Delta);
	else
		New = appWrapAdd(Old, Delta);
	A.Set(New);
	// With a variable at 5 and Delta 1, Post gives 5 and the prefix form gives 6; the variable
	// holds 6 either way.
	Write<T>(Result, Post ? Old : New);
}

/*-----------------------------------------------------------------------------
    Int.
-----------------------------------------------------------------------------*/

template <INT (*Op)(INT, INT)> void IntBinary(UObject*, FFrame& Stack, void* Result)
{
	// One body serves the int operators and functions that take two values. Op is a template
	// argument, so each instantiation is a plain handler with the signature the native table
	// needs.
	const INT A = Operand<INT>(Stack), B = Operand<INT>(Stack);
	Stack.Finish();
	Write<INT>(Result, Op(A, B));
}

template <UBOOL (*Op)(INT, INT)> void IntCompare(UObject*, FFrame& Stack, void* Result)
{
	const INT A = Operand<INT>(Stack), B = Operand<INT>(Stack);
	Stack.Finish();
	// Any nonzero answer from Op becomes 1, so script sees one form of true.
	Write<UBOOL>(Result, Op(A, B) ? 1 : 0);
}

INT IntAnd(INT A, INT B)
{
	return A & B;
}
INT IntXor(INT A, INT B)
{
	return A ^ B;
}
INT IntOr(INT A, INT B)
{
	return A | B;
}
INT IntMin(INT A, INT B)
{
	return A <= B ? A : B;
}
INT IntMax(INT A, INT B)
{
	return A >= B ? A : B;
}
UBOOL IntLess(INT A, INT B)
{
	return A < B;
}
UBOOL IntGreater(INT A, INT B)
{
	return A > B;
}
UBOOL IntLessEqual(INT A, INT B)
{
	return A <= B;
}
UBOOL IntGreaterEqual(INT A, INT B)
{
	return A >= B;
}
UBOOL IntEqual(INT A, INT B)
{
	return A == B;
}
UBOOL IntNotEqual(INT A, INT B)
{
	return A != B;
}

void execComplement_PreInt(UObject*, FFrame& Stack, void* Result)
{
	const INT A = Operand<INT>(Stack);
	Stack.Finish();
	// Flips all bits, so 5 gives -6.
	Write<INT>(Result, ~A);
}

void execSubtract_PreInt(UObject*, FFrame& Stack, void* Result)
{
	const INT A = Operand<INT>(Stack);
	Stack.Finish();
	// The most negative INT has no positive counterpart, and a plain minus on it would overflow.
	Write<INT>(Result, appWrapNeg(A));
}

template <INT (*Op)(INT, INT)> void IntAssign(UObject*, FFrame& Stack, void* Result)
{
	TOutOperand<INT> A(Stack);
	const INT B = Operand<INT>(Stack);
	Stack.Finish();
	// The int counterpart of ByteAssign: A is read after B was evaluated, and the new value goes
	// to both the variable and the result.
	const INT V = Op(A.Get(), B);
	A.Set(V);
	Write<INT>(Result, V);
}

void execMultiplyEqual_IntFloat(UObject*, FFrame& Stack, void* Result)
{
	TOutOperand<INT> A(Stack);
	const FLOAT B = Operand<FLOAT>(Stack);
	Stack.Finish();
	// The int becomes a FLOAT before the multiplication, so large values lose low digits: 16777217
	// becomes 16777216.
	const FLOAT Product = static_cast<FLOAT>(A.Get()) * B;
	// The fraction is dropped, not rounded: 7 * 0.5 = 3.5 stores 3.
	const INT V = appTrunc(Product);
	A.Set(V);
	Write<INT>(Result, V);
}

void execDivideEqual_IntFloat(UObject*, FFrame& Stack, void* Result)
{
	TOutOperand<INT> A(Stack);
	const FLOAT B = Operand<FLOAT>(Stack);
	Stack.Finish();
	INT V = 0;
	// A zero divisor, of either sign, skips the division and leaves V at 0, which is then stored
	// in the variable as well as returned.
	if (B != 0.f)
	{
		const FLOAT Quotient = static_cast<FLOAT>(A.Get()) / B;
		V = appTrunc(Quotient);
	}
	A.Set(V);
	Write<INT>(Result, V);
}

void execRand(UObject*, FFrame& Stack, void* Result)
{
	const INT Max = Operand<INT>(Stack);
	Stack.Finish();
	// The test for a positive Max also keeps the modulo from dividing by zero. With Max 6, a
	// random 17 gives 5; a Max of 0 or less gives 0.
	Write<INT>(Result, Max > 0 ? appRand() % Max : 0);
}

void execClamp(UObject*, FFrame& Stack, void* Result)
{
	const INT V = Operand<INT>(Stack), A = Operand<INT>(Stack), B = Operand<INT>(Stack);
	Stack.Finish();
	// The lower bound is tested first, which decides the outcome when the bounds are reversed.
	// With A = 10 and B = 3, a V of 5 gives 10, while a V of 12 passes the first test and gives 3.
	Write<INT>(Result, V < A ? A : (B <= V ? B : V));
}

/*-----------------------------------------------------------------------------
    Names and objects.
-----------------------------------------------------------------------------*/

void execEqualEqual_NameName(UObject*, FFrame& Stack, void* Result)
{
	const FName A = Operand<FName>(Stack), B = Operand<FName>(Stack);
	Stack.Finish();
	// Names are compared by table index, without touching their text.
	Write<UBOOL>(Result, A.GetIndex() == B.GetIndex());
}

void execNotEqual_NameName(UObject*, FFrame& Stack, void* Result)
{
	const FName A = Operand<FName>(Stack), B = Operand<FName>(Stack);
	Stack.Finish();
	Write<UBOOL>(Result, A.GetIndex() != B.GetIndex());
}

// A destroyed object compares as none.
UObject* Effective(UObject* Obj)
{
	// The condition groups as (Obj && pending kill), so a null reference skips the member call and
	// comes back as null.
	return Obj && Obj->IsPendingKill() ? nullptr : Obj;
}

void execEqualEqual_ObjectObject(UObject*, FFrame& Stack, void* Result)
{
	UObject* A = Operand<UObject*>(Stack);
	UObject* B = Operand<UObject*>(Stack);
	Stack.Finish();
	// Two different destroyed objects compare equal, and so do a destroyed object and none,
	// because both sides reduce to null.
	Write<UBOOL>(Result, Effective(A) == Effective(B));
}

void execNotEqual_ObjectObject(UObject*, FFrame& Stack, void* Result)
{
	UObject* A = Operand<UObject*>(Stack);
	UObject* B = Operand<UObject*>(Stack);
	Stack.Finish();
	// Uses the same reduction as the equality operator, so the two give opposite answers for the
	// same operands.
	Write<UBOOL>(Result, Effective(A) != Effective(B));
}
} // namespace

// The operator natives by number and by name.
#define ZR_OPERATOR_NATIVES(X)                                                                                         \
	X(Not_PreBool, 129, &execNot_PreBool)                                                                              \
	X(EqualEqual_BoolBool, 242, &execEqualEqual_BoolBool)                                                              \
	X(NotEqual_BoolBool, 243, &execNotEqual_BoolBool)                                                                  \
	X(XorXor_BoolBool, 131, &execXorXor_BoolBool)                                                                      \
	X(AndAnd_BoolBool, 130, &execAndAnd_BoolBool)                                                                      \
	X(OrOr_BoolBool, 132, &execOrOr_BoolBool)                                                                          \
	X(MultiplyEqual_ByteByte, 133, &ByteAssign<&ByteMul>)                                                              \
	X(DivideEqual_ByteByte, 134, &execDivideEqual_ByteByte)                                                            \
	X(AddEqual_ByteByte, 135, &ByteAssign<&ByteAdd>)                                                                   \
	X(SubtractEqual_ByteByte, 136, &ByteAssign<&ByteSub>)                                                              \
	X(AddAdd_PreByte, 137, (&Step<BYTE, 1, 0>))                                                                        \
	X(SubtractSubtract_PreByte, 138, (&Step<BYTE, -1, 0>))                                                             \
	X(AddAdd_Byte, 139, (&Step<BYTE, 1, 1>))                                                                           \
	X(SubtractSubtract_Byte, 140, (&Step<BYTE, -1, 1>))                                                                \
	X(Complement_PreInt, 141, &execComplement_PreInt)                                                                  \
	X(Subtract_PreInt, 143, &execSubtract_PreInt)                                                                      \
	X(Multiply_IntInt, 144, &IntBinary<&appWrapMul>)                                                                   \
	X(Divide_IntInt, 145, &IntBinary<&appScriptDiv>)                                                                   \
	X(Add_IntInt, 146, &IntBinary<&appWrapAdd>)                                                                        \
	X(Subtract_IntInt, 147, &IntBinary<&appWrapSub>)                                                                   \
	X(LessLess_IntInt, 148, &IntBinary<&appScriptShl>)                                                                 \
	X(GreaterGreater_IntInt, 149, &IntBinary<&appScriptShr>)                                                           \
	X(GreaterGreaterGreater_IntInt, 196, &IntBinary<&appScriptUShr>)                                                   \
	X(Less_IntInt, 150, &IntCompare<&IntLess>)                                                                         \
	X(Greater_IntInt, 151, &IntCompare<&IntGreater>)                                                                   \
	X(LessEqual_IntInt, 152, &IntCompare<&IntLessEqual>)                                                               \
	X(GreaterEqual_IntInt, 153, &IntCompare<&IntGreaterEqual>)                                                         \
	X(EqualEqual_IntInt, 154, &IntCompare<&IntEqual>)                                                                  \
	X(NotEqual_IntInt, 155, &IntCompare<&IntNotEqual>)                                                                 \
	X(And_IntInt, 156, &IntBinary<&IntAnd>)                                                                            \
	X(Xor_IntInt, 157, &IntBinary<&IntXor>)                                                                            \
	X(Or_IntInt, 158, &IntBinary<&IntOr>)                                                                              \
	X(MultiplyEqual_IntFloat, 159, &execMultiplyEqual_IntFloat)                                                        \
	X(DivideEqual_IntFloat, 160, &execDivideEqual_IntFloat)                                                            \
	X(AddEqual_IntInt, 161, &IntAssign<&appWrapAdd>)                                                                   \
	X(SubtractEqual_IntInt, 162, &IntAssign<&appWrapSub>)                                                              \
	X(AddAdd_PreInt, 163, (&Step<INT, 1, 0>))                                                                          \
	X(SubtractSubtract_PreInt, 164, (&Step<INT, -1, 0>))                                                               \
	X(AddAdd_Int, 165, (&Step<INT, 1, 1>))                                                                             \
	X(SubtractSubtract_Int, 166, (&Step<INT, -1, 1>))                                                                  \
	X(Rand, 167, &execRand)                                                                                            \
	X(Min, 249, &IntBinary<&IntMin>)                                                                                   \
	X(Max, 250, &IntBinary<&IntMax>)                                                                                   \
	X(Clamp, 251, &execClamp)                                                                                          \
	X(EqualEqual_NameName, 254, &execEqualEqual_NameName)                                                              \
	X(NotEqual_NameName, 255, &execNotEqual_NameName)                                                                  \
	X(EqualEqual_ObjectObject, 114, &execEqualEqual_ObjectObject)                                                      \
	X(NotEqual_ObjectObject, 119, &execNotEqual_ObjectObject)

// Turns a list entry into a global Native variable; Less_IntInt, for example, becomes
// intUObjectexecLess_IntInt. Step entries carry extra parentheses in the list because the
// preprocessor would otherwise split them at the template commas.
#define ZR_DEFINE_OPERATOR(Name, Number, Func) Native intUObjectexec##Name = Func;
// The list is expanded three times: here for the variables, next for the name table, which ends in
// a null row, and last for registration. A new operator needs just one new entry.
ZR_OPERATOR_NATIVES(ZR_DEFINE_OPERATOR)
#undef ZR_DEFINE_OPERATOR

const FNativeTableRow GCoreUObjectOperatorRows[] = {
#define ZR_OPERATOR_ROW(Name, Number, Func) {TEXT("intUObjectexec" #Name), Func},
    ZR_OPERATOR_NATIVES(ZR_OPERATOR_ROW)
#undef ZR_OPERATOR_ROW
        {nullptr, nullptr}};

// Binds the handlers to their token numbers. The number in the list is what bytecode uses to reach
// an operator, so changing one breaks code already built with it.
void RegisterOperatorNatives()
{
	guard(RegisterOperatorNatives);
#define ZR_REGISTER_OPERATOR(Name, Number, Func) GRegisterNative(Number, intUObjectexec##Name);
	ZR_OPERATOR_NATIVES(ZR_REGISTER_OPERATOR)
#undef ZR_REGISTER_OPERATOR
	unguard;
}
