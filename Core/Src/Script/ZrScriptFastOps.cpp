// The operators the decoded form computes in place (see
// ZrScriptFastForm.h): which native table entries are the integer and float
// operators, what each computes, and the evaluators of operator nodes.
#include "ZrScriptFastForm.h"

#include "ZrIntOps.h"
#include "ZrNativeCatalogue.h"

// The integer operators' entries in the native tables (ZrOperators.cpp).
extern Native intUObjectexecMultiply_IntInt, intUObjectexecDivide_IntInt, intUObjectexecAdd_IntInt,
    intUObjectexecSubtract_IntInt, intUObjectexecLessLess_IntInt, intUObjectexecGreaterGreater_IntInt,
    intUObjectexecGreaterGreaterGreater_IntInt, intUObjectexecLess_IntInt, intUObjectexecGreater_IntInt,
    intUObjectexecLessEqual_IntInt, intUObjectexecGreaterEqual_IntInt, intUObjectexecEqualEqual_IntInt,
    intUObjectexecNotEqual_IntInt, intUObjectexecAnd_IntInt, intUObjectexecXor_IntInt, intUObjectexecOr_IntInt,
    intUObjectexecMin, intUObjectexecMax;

namespace ZrFast
{
namespace
{
// The float operators' entries, found by name in the math natives' table.
const Native* FloatOperatorEntry(INT Op)
{
	// Index i here stands for operator OP_FMul + i, so the names must keep the order of the
	// enumerators: the name at index 2, the float add, answers for OP_FMul + 2. The assertion
	// below checks the count, not the order.
	static const TCHAR* const Names[] = {
	    TEXT("intUObjectexecMultiply_FloatFloat"),  TEXT("intUObjectexecDivide_FloatFloat"),
	    TEXT("intUObjectexecAdd_FloatFloat"),       TEXT("intUObjectexecSubtract_FloatFloat"),
	    TEXT("intUObjectexecLess_FloatFloat"),      TEXT("intUObjectexecGreater_FloatFloat"),
	    TEXT("intUObjectexecLessEqual_FloatFloat"), TEXT("intUObjectexecGreaterEqual_FloatFloat"),
	    TEXT("intUObjectexecEqualEqual_FloatFloat"), TEXT("intUObjectexecNotEqual_FloatFloat"),
	};
	static_assert(ARRAY_COUNT(Names) == OP_Count - OP_FMul, "one name per float operator");
	static const Native* Entries[ARRAY_COUNT(Names)] = {};
	static bool Found = false;
	// The table is searched once, on the first call. A name that is not found leaves its entry
	// null, and that null is returned on later calls too.
	if (!Found)
	{
		INT Count = 0;
		const FObjectNativeEntry* Table = ZrMathNatives(Count);
		// There is no early exit, so if a name occurs twice the later entry wins. The address of
		// the Func slot is kept, not its value, so a comparison through it reads what the slot
		// holds at that time.
		for (INT i = 0; i < INT(ARRAY_COUNT(Names)); i++)
			for (INT j = 0; j < Count; j++)
				if (appStrcmp(Table[j].Name, Names[i]) == 0)
					Entries[i] = &Table[j].Func;
		Found = true;
	}
	// Op must lie from OP_FMul up to OP_Count - 1, as the subtraction is not range checked.
	return Entries[Op - OP_FMul];
}
} // namespace

// Maps a native function to its operator by comparing it with the slots' current contents, integer
// operators first, then float ones. The index of the match is itself the operator value.
INT OperatorOf(Native F)
{
	// Position is the operator value, so the order must follow the enumeration. Each integer
	// operator needs an entry, since the loop below dereferences all OP_FMul of them.
	const Native* const Table[OP_FMul] = {
	    &intUObjectexecMultiply_IntInt,   &intUObjectexecDivide_IntInt,
	    &intUObjectexecAdd_IntInt,        &intUObjectexecSubtract_IntInt,
	    &intUObjectexecLessLess_IntInt,   &intUObjectexecGreaterGreater_IntInt,
	    &intUObjectexecGreaterGreaterGreater_IntInt, &intUObjectexecLess_IntInt,
	    &intUObjectexecGreater_IntInt,    &intUObjectexecLessEqual_IntInt,
	    &intUObjectexecGreaterEqual_IntInt, &intUObjectexecEqualEqual_IntInt,
	    &intUObjectexecNotEqual_IntInt,   &intUObjectexecAnd_IntInt,
	    &intUObjectexecXor_IntInt,        &intUObjectexecOr_IntInt,
	    &intUObjectexecMin,               &intUObjectexecMax,
	};
	// Tested first so that a null function cannot match a slot that holds null.
	if (!F)
		return OP_None;
	for (INT i = 0; i < OP_FMul; i++)
		if (*Table[i] == F)
			return i;
	// An operator whose name was not found has a null entry and is passed over, so its native is
	// not recognised here.
	for (INT i = OP_FMul; i < OP_Count; i++)
		if (const Native* Entry = FloatOperatorEntry(i))
			if (*Entry == F)
				return i;
	return OP_None;
}

namespace
{
// Reinterprets the four bytes without converting the number: the integer 1065353216 becomes 1.0f.
// Copying avoids the aliasing rules a pointer cast would break.
inline FLOAT AsFloat(INT Bits)
{
	FLOAT F;
	appMemcpy(&F, &Bits, sizeof(F));
	return F;
}

inline INT FloatBits(FLOAT F)
{
	INT Bits;
	appMemcpy(&Bits, &F, sizeof(Bits));
	return Bits;
}

// Operands and results travel as INT. Float operators take and return bit patterns, while
// comparisons return a plain 1 or 0. The final else is float inequality, so a new operator needs
// its own branch above it.
template <INT Op> inline INT Apply(INT A, INT B)
{
	if constexpr (Op == OP_Mul)
		return appWrapMul(A, B);
	else if constexpr (Op == OP_Div)
		return appScriptDiv(A, B);
	else if constexpr (Op == OP_Add)
		return appWrapAdd(A, B);
	else if constexpr (Op == OP_Sub)
		return appWrapSub(A, B);
	else if constexpr (Op == OP_Shl)
		return appScriptShl(A, B);
	else if constexpr (Op == OP_Shr)
		return appScriptShr(A, B);
	else if constexpr (Op == OP_UShr)
		return appScriptUShr(A, B);
	else if constexpr (Op == OP_Less)
		return A < B ? 1 : 0;
	else if constexpr (Op == OP_Greater)
		return A > B ? 1 : 0;
	else if constexpr (Op == OP_LessEqual)
		return A <= B ? 1 : 0;
	else if constexpr (Op == OP_GreaterEqual)
		return A >= B ? 1 : 0;
	else if constexpr (Op == OP_Equal)
		return A == B ? 1 : 0;
	else if constexpr (Op == OP_NotEqual)
		return A != B ? 1 : 0;
	else if constexpr (Op == OP_And)
		return A & B;
	else if constexpr (Op == OP_Xor)
		return A ^ B;
	else if constexpr (Op == OP_Or)
		return A | B;
	else if constexpr (Op == OP_Min)
		return A <= B ? A : B;
	else if constexpr (Op == OP_Max)
		return A >= B ? A : B;
	else if constexpr (Op == OP_FMul)
		return FloatBits(AsFloat(A) * AsFloat(B));
	else if constexpr (Op == OP_FDiv)
		return FloatBits(AsFloat(A) / AsFloat(B));
	else if constexpr (Op == OP_FAdd)
		return FloatBits(AsFloat(A) + AsFloat(B));
	else if constexpr (Op == OP_FSub)
		return FloatBits(AsFloat(A) - AsFloat(B));
	else if constexpr (Op == OP_FLess)
		return AsFloat(A) < AsFloat(B) ? 1 : 0;
	else if constexpr (Op == OP_FGreater)
		return AsFloat(A) > AsFloat(B) ? 1 : 0;
	else if constexpr (Op == OP_FLessEqual)
		return AsFloat(A) <= AsFloat(B) ? 1 : 0;
	else if constexpr (Op == OP_FGreaterEqual)
		return AsFloat(A) >= AsFloat(B) ? 1 : 0;
	else if constexpr (Op == OP_FEqual)
		return AsFloat(A) == AsFloat(B) ? 1 : 0;
	else
		return AsFloat(A) != AsFloat(B) ? 1 : 0;
}

template <INT Op, INT KA, INT KB, bool Quiet = false> INT EvalBinary(const FFastNode& N, FFastRun& R)
{
	// The left read passes false for its note flag when the right operand is a local or instance
	// variable, whose own note comes last. With a local on the left and a constant on the right,
	// the left one is noted.
	const INT A = Read<KA, !Quiet && !(KB == K_Local || KB == K_Instance)>(N.A, R);
	const INT B = Read<KB, !Quiet>(N.B, R);
	return Apply<Op>(A, B);
}
} // namespace

// Stays all null until BinaryTable has run once, since that call fills both tables. Its evaluators
// pass false for both note flags, so a caller that needs the note must make it.
FBinaryTable GQuietBinary = {};

namespace
{
template <INT Op, INT KA, INT KB> void FillBinary(FBinaryTable& T)
{
	T[Op][KA][KB] = &EvalBinary<Op, KA, KB>;
	GQuietBinary[Op][KA][KB] = &EvalBinary<Op, KA, KB, true>;
}
template <INT Op, INT KA, INT... KB> void FillBinaryB(FBinaryTable& T, std::integer_sequence<INT, KB...>)
{
	(FillBinary<Op, KA, KB>(T), ...);
}
template <INT Op, INT... KA> void FillBinaryA(FBinaryTable& T, std::integer_sequence<INT, KA...>)
{
	(FillBinaryB<Op, KA>(T, std::make_integer_sequence<INT, K_Count>()), ...);
}
// The sequences turn operator and operand kinds into template arguments, giving one noting and one
// quiet evaluator for each operator and pair of kinds.
template <INT... Op> void FillBinaryOps(FBinaryTable& T, std::integer_sequence<INT, Op...>)
{
	(FillBinaryA<Op>(T, std::make_integer_sequence<INT, K_Count>()), ...);
}
} // namespace

const FBinaryTable& BinaryTable()
{
	static FBinaryTable T = {};
	static bool Filled = false;
	if (!Filled)
	{
		FillBinaryOps(T, std::make_integer_sequence<INT, OP_Count>());
		Filled = true;
	}
	return T;
}
} // namespace ZrFast
