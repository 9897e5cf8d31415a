// The pre-decoded form of script function bodies (see ZrScriptFast.h): the
// decoder, the statement runner and the argument evaluation of decoded
// calls.
#include "ZrScriptFast.h"

#include "ZrClass.h"
#include "ZrCoreInit.h"
#include "ZrIntOps.h"
#include "ZrNativeCatalogue.h"
#include "ZrObject.h"
#include "ZrProp.h"
#include "ZrScriptCalls.h"

#include <memory>
#include <vector>

// The decoded form's records are file-local types held by the two records
// the header names; a unity build includes this file into a larger one,
// where GCC would take that for a header's types.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsubobject-linkage"
#endif

INT GScriptFastGeneration = 0;
UBOOL GScriptFastEnabled = 1;
FFastCallHandoff GScriptFastCall;
FFrame* GScriptFastCallFrame = nullptr;

// The integer operators' entries in the native tables (ZrOperators.cpp).
extern Native intUObjectexecMultiply_IntInt, intUObjectexecDivide_IntInt, intUObjectexecAdd_IntInt,
    intUObjectexecSubtract_IntInt, intUObjectexecLessLess_IntInt, intUObjectexecGreaterGreater_IntInt,
    intUObjectexecGreaterGreaterGreater_IntInt, intUObjectexecLess_IntInt, intUObjectexecGreater_IntInt,
    intUObjectexecLessEqual_IntInt, intUObjectexecGreaterEqual_IntInt, intUObjectexecEqualEqual_IntInt,
    intUObjectexecNotEqual_IntInt, intUObjectexecAnd_IntInt, intUObjectexecXor_IntInt, intUObjectexecOr_IntInt,
    intUObjectexecMin, intUObjectexecMax;

namespace
{
/*-----------------------------------------------------------------------------
    Operations.
-----------------------------------------------------------------------------*/

enum EFastOp
{
	OP_Mul,
	OP_Div,
	OP_Add,
	OP_Sub,
	OP_Shl,
	OP_Shr,
	OP_UShr,
	OP_Less,
	OP_Greater,
	OP_LessEqual,
	OP_GreaterEqual,
	OP_Equal,
	OP_NotEqual,
	OP_And,
	OP_Xor,
	OP_Or,
	OP_Min,
	OP_Max,
	// The float operators: operands and results are the 4-byte values the
	// natives step and write, carried as their bits.
	OP_FMul,
	OP_FDiv,
	OP_FAdd,
	OP_FSub,
	OP_FLess,
	OP_FGreater,
	OP_FLessEqual,
	OP_FGreaterEqual,
	OP_FEqual,
	OP_FNotEqual,
	OP_Count,
	OP_None = -1,
};

// The float operators' entries, found by name in the math natives' table.
const Native* FloatOperatorEntry(INT Op)
{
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
	if (!Found)
	{
		INT Count = 0;
		const FObjectNativeEntry* Table = ZrMathNatives(Count);
		for (INT i = 0; i < INT(ARRAY_COUNT(Names)); i++)
			for (INT j = 0; j < Count; j++)
				if (appStrcmp(Table[j].Name, Names[i]) == 0)
					Entries[i] = &Table[j].Func;
		Found = true;
	}
	return Entries[Op - OP_FMul];
}

// The operation a native table entry performs, when it is one of the
// integer operators (each takes two ints, finishes and writes 4 bytes) or
// one of the float operators (two floats, finishes, writes 4 bytes).
INT OperatorOf(Native F)
{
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
	if (!F)
		return OP_None;
	for (INT i = 0; i < OP_FMul; i++)
		if (*Table[i] == F)
			return i;
	for (INT i = OP_FMul; i < OP_Count; i++)
		if (const Native* Entry = FloatOperatorEntry(i))
			if (*Entry == F)
				return i;
	return OP_None;
}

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

/*-----------------------------------------------------------------------------
    The decoded form.
-----------------------------------------------------------------------------*/

// Where an operand comes from.
enum EFastKind
{
	K_Const,    // Value
	K_Local,    // the frame's locals + Value
	K_Instance, // the frame's object + Value
	K_Node,     // another node
	K_Count,
};

struct FFastRun
{
	FFrame* Stack;
	UObject* Object;
	BYTE* Locals;
};

struct FFastNode;
typedef INT (*FFastEval)(const FFastNode& N, FFastRun& R);
typedef void (*FFastInto)(const FFastNode& N, FFastRun& R, void* Result);

struct FFastOperand
{
	INT Kind = K_Const;
	INT Value = 0;
	UProperty* Prop = nullptr;
	const FFastNode* Node = nullptr;
};

} // namespace

struct FScriptFastCode;

struct FFastCallSite
{
	INT NameIndex = 0;         // virtual and global calls
	UBOOL Global = 0;          // a global call
	UBOOL IsFinal = 0;         // a final call: Final is the function (or null)
	UFunction* Final = nullptr;
	UBOOL IsDelegate = 0;      // a delegate call: NameIndex is the declared function
	INT DelegateOffset = 0;    // the delegate's offset in the calling object
	UFunction* DelegateSig = nullptr; // the delegate's signature
	BYTE* Args = nullptr;      // the first argument
	BYTE* End = nullptr;       // the end-of-parameters token
	INT NumArgs = 0;
	UBOOL DebugAfter = 0;      // a debug token follows the end of the parameters
	const FFastNode* const* ArgNodes = nullptr;
	// The function the last lookup found, for the class, state and name
	// entry it was found with.
	mutable UClass* FoundClass = nullptr;
	mutable UState* FoundState = nullptr;
	mutable INT FoundName = -1;
	mutable INT FoundGeneration = -1;
	mutable UFunction* Found = nullptr;
	// The last function checked against the arguments, with its verdict.
	mutable UFunction* ShapeFunction = nullptr;
	mutable INT ShapeGeneration = -1;
	mutable UBOOL ShapeFits = 0;
	// And whether the call runs here (CallDecoded): a script function, the
	// arguments fitting, no debug token after the call.
	mutable UBOOL DirectFits = 0;
	mutable INT FrameSize = 0; // the function's properties size
	UBOOL LeafArgs = 0;        // every argument a variable or a constant
	// The plan of the last direct call, for the function, the verification
	// round and the count of form changes it was made in: the function's
	// pure form when the call copies its leaf arguments without their notes
	// and runs that form (else null: the general path).
	mutable UFunction* PlanFunction = nullptr;
	mutable DWORD PlanRound = 0;
	mutable DWORD PlanChanges = 0;
	mutable const FScriptFastCode* PlanPure = nullptr;
	mutable std::vector<INT> ParmOffsets;
};

namespace
{
struct FFastNode
{
	FFastEval Eval = nullptr;
	FFastInto Into = nullptr; // set for nodes that write into the caller's place
	FFastOperand A, B;
	INT Op = OP_None;                // an operator node's operation (else a leaf or a call)
	BYTE* Code = nullptr;            // a node run from the code: where it starts
	const FFastCallSite* Call = nullptr;
};

// What a variable token leaves in the interpreter globals.
inline void NoteVariable(UProperty* P, BYTE* Addr, UObject* Obj)
{
	GPropElemPath.Clear();
	GProperty = P;
	GPropAddr = Addr;
	GPropObject = Obj;
}

// An operand's value. Note is false where the next thing read is another
// variable, which overwrites the globals before anything can look at them.
template <INT K, bool Note = true> inline INT Read(const FFastOperand& O, FFastRun& R)
{
	if constexpr (K == K_Const)
		return O.Value;
	else if constexpr (K == K_Local)
	{
		BYTE* Addr = R.Locals + O.Value;
		if constexpr (Note)
			NoteVariable(O.Prop, Addr, nullptr);
		return appReadUnaligned<INT>(Addr);
	}
	else if constexpr (K == K_Instance)
	{
		BYTE* Addr = reinterpret_cast<BYTE*>(R.Object) + O.Value;
		if constexpr (Note)
			NoteVariable(O.Prop, Addr, R.Object);
		return appReadUnaligned<INT>(Addr);
	}
	else
		return O.Node->Eval(*O.Node, R);
}

// Quiet evaluators leave the interpreter globals alone: they run trees of
// operators over variables and constants only, whose statement notes the
// last variable the tree reads once, when anything may look (NoteOperand).
template <INT K, bool Quiet = false> INT EvalLeaf(const FFastNode& N, FFastRun& R)
{
	return Read<K, !Quiet>(N.A, R);
}

template <INT Op, INT KA, INT KB, bool Quiet = false> INT EvalBinary(const FFastNode& N, FFastRun& R)
{
	const INT A = Read<KA, !Quiet && !(KB == K_Local || KB == K_Instance)>(N.A, R);
	const INT B = Read<KB, !Quiet>(N.B, R);
	return Apply<Op>(A, B);
}

// What a variable token of the operand leaves in the globals.
ZR_ALWAYS_INLINE inline void NoteOperand(const FFastOperand& O, FFastRun& R)
{
	if (O.Kind == K_Local)
		NoteVariable(O.Prop, R.Locals + O.Value, nullptr);
	else
		NoteVariable(O.Prop, reinterpret_cast<BYTE*>(R.Object) + O.Value, R.Object);
}

// Nodes that write into the caller's place: as an operand they write into
// a zeroed int, as the natives' operands do.
INT EvalInto(const FFastNode& N, FFastRun& R)
{
	INT V = 0;
	N.Into(N, R, &V);
	return V;
}

// A sub-expression the form does not cover: stepped from the code.
void IntoFromCode(const FFastNode& N, FFastRun& R, void* Result)
{
	R.Stack->Code = N.Code;
	R.Stack->Step(R.Stack->Object, Result);
}

UBOOL FitArgs(const FFastCallSite& Site, UFunction* Function);
inline UBOOL ArgsFit(const FFastCallSite& Site, UFunction* Function);
inline UBOOL DirectFit(const FFastCallSite& Site, UFunction* Function);
ZR_ALWAYS_INLINE inline void CallDecoded(UObject* This, FFrame& Stack, void* Result, UFunction* F, const FFastCallSite& S, FFastRun& R);

// A call: the function looked up as the call token does, then, for a
// script function whose arguments the decoded form evaluates, the call
// run here (CallDecoded), otherwise CallFunction with the arguments handed
// to the decoded form.
enum ECallKind
{
	CK_Final,
	CK_ByName,   // a virtual or global call
	CK_Delegate,
};

template <INT Kind> ZR_ALWAYS_INLINE inline void CallInto(const FFastNode& N, FFastRun& R, void* Result)
{
	FFrame& Stack = *R.Stack;
	const FFastCallSite& S = *N.Call;
	UObject* Context = Stack.Object;
	UFunction* F;
	if constexpr (Kind == CK_Final)
		F = S.Final;
	else
	{
		INT NameIndex = S.NameIndex;
		if constexpr (Kind == CK_Delegate)
		{
			// The bound object and function, read at each call as the token
			// reads them: a bound object that is pending kill clears the
			// delegate, and the declared function runs on the caller.
			FScriptDelegate* Value =
			    reinterpret_cast<FScriptDelegate*>(reinterpret_cast<BYTE*>(Stack.Object) + S.DelegateOffset);
			if (Value->Object && Value->Object->IsPendingKill())
			{
				Value->Object = nullptr;
				Value->FunctionName = NAME_None;
			}
			if (Value->Object)
			{
				Context = Value->Object;
				NameIndex = Value->FunctionName.GetIndex();
			}
		}
		// The lookup depends on the class, the state (unless global) and the
		// name; the classes' function hashes change only when they are linked.
		const FStateFrame* SF = S.Global ? nullptr : Context->GetStateFrame();
		UState* State = SF ? SF->StateNode : nullptr;
		UClass* Class = Context->GetClass();
		if (ZR_LIKELY(S.FoundClass == Class && S.FoundState == State &&
		              (Kind != CK_Delegate || S.FoundName == NameIndex) &&
		              S.FoundGeneration == GScriptFastGeneration && GIsScriptable))
			F = S.Found;
		else
		{
			const FName Name =
			    FName::GetEntry(NameIndex) ? FName(static_cast<EName>(NameIndex)) : FName(NAME_None);
			F = Context->FindFunctionChecked(Name, S.Global);
			if constexpr (Kind == CK_Delegate)
				if (F && S.DelegateSig && !ZrDelegateTargetFits(F, S.DelegateSig))
					F = nullptr;
			S.Found = F;
			S.FoundClass = Class;
			S.FoundState = State;
			S.FoundName = NameIndex;
			S.FoundGeneration = GScriptFastGeneration;
		}
	}
	Stack.Code = S.Args;
	if (ZR_UNLIKELY(!F))
	{
		ZrSkipCallParms(Stack);
		return;
	}
	if (ZR_LIKELY(DirectFit(S, F) && !GIsScriptProfiling))
	{
		CallDecoded(Context, Stack, Result, F, S, R);
		return;
	}
	GScriptFastCall.Stack = &Stack;
	GScriptFastCall.Code = S.Args;
	GScriptFastCall.Site = &S;
	Context->CallFunction(Stack, Result, F);
	GScriptFastCall.Stack = nullptr;
}

template <INT Kind> void IntoCall(const FFastNode& N, FFastRun& R, void* Result)
{
	CallInto<Kind>(N, R, Result);
}

// A call as an operand: its value written into a zeroed int, the call
// made in place.
template <INT Kind> INT EvalCall(const FFastNode& N, FFastRun& R)
{
	INT V = 0;
	CallInto<Kind>(N, R, &V);
	return V;
}

/*-----------------------------------------------------------------------------
    Statements.
-----------------------------------------------------------------------------*/

enum EFastStmt
{
	ST_FromCode,      // stepped from the code
	ST_Bail,          // the token loop goes on from here
	ST_LetLocal,      // Lhs.Value: the local's offset
	ST_LetInstance,   // Lhs.Value: the instance variable's offset
	ST_JumpIfNot,
	ST_Jump,
	ST_Return,
	ST_ReturnNothing,
	ST_Switch,        // a 4-byte switch whose cases are constants: Cases
	ST_Case,          // a case met by falling through: its constant is not looked at
	ST_Count,
};

struct FFastStmt;

// A case of a decoded switch: its constant and where its body starts.
struct FFastCase
{
	INT Value = 0;
	INT BodyPos = 0;
	const FFastStmt* At = nullptr;
};

struct FFastStmt
{
	INT Kind = ST_Bail;
	INT Start = 0;  // the statement's first byte
	INT End = 0;    // just after it
	INT Target = 0; // a jump's target offset
	INT TargetStmt = -1;
	FFastOperand Lhs;
	const FFastNode* Expr = nullptr;
	FFastEval Eval = nullptr; // Expr's, for expressions that give their value
	// Expr is computed in place by quiet evaluators; Note is the variable
	// whose note the statement leaves (null: it leaves the globals as they
	// were).
	UBOOL Quiet = 0;
	const FFastOperand* Note = nullptr;
	const FFastStmt* TargetAt = nullptr; // a jump's target statement (null: outside the form)
	// A switch: its cases in the order the token tries them, and the
	// default's body (TargetAt).
	const FFastCase* Cases = nullptr;
	INT NumCases = 0;
};

struct FFastDep
{
	INT Slot;
	Native Func;
};

} // namespace

struct FScriptFastCode
{
	UFunction* Owner = nullptr; // null: replaced or freed while running
	INT Running = 0;            // bodies running on this form now
	const BYTE* ScriptData = nullptr;
	INT Generation = -1;
	DWORD VerifiedIn = ~0u; // the verification round it was last checked in
	TArray<BYTE> Code; // the code the form was decoded from
	UBOOL Useful = 0;
	// The body starts with PureLets assignments of locals, then a Return,
	// each value computed in place from variables and constants only (no
	// call, nothing run from the code), and no debug token follows the
	// return: a decoded call runs it without a frame object, a scratch
	// buffer or the statement runner.
	UBOOL PureReturn = 0;
	INT PureLets = 0;
	const FFastOperand* PureNote = nullptr; // the note such a body leaves (null: none)
	std::vector<FFastStmt> Stmts;
	std::vector<INT> StmtAt; // per code offset: the statement starting there, or -1
	std::vector<std::unique_ptr<FFastNode>> Nodes;
	std::vector<std::unique_ptr<FFastCallSite>> Sites;
	std::vector<std::unique_ptr<const FFastNode*[]>> ArgLists;
	std::vector<std::unique_ptr<FFastCase[]>> CaseLists;
	std::vector<FFastDep> Deps;
};

namespace
{
// The forms by slot and the free slots. Never destroyed: forms stay
// reachable until the process ends, whatever static destructors run first.
TArray<FScriptFastCode*>& GFastCodes = *new TArray<FScriptFastCode*>();
TArray<INT>& GFreeFastSlots = *new TArray<INT>();

/*-----------------------------------------------------------------------------
    The decoder.
-----------------------------------------------------------------------------*/

typedef FFastEval FBinaryTable[OP_Count][K_Count][K_Count];
FBinaryTable GQuietBinary = {};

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
template <INT... Op> void FillBinaryOps(FBinaryTable& T, std::integer_sequence<INT, Op...>)
{
	(FillBinaryA<Op>(T, std::make_integer_sequence<INT, K_Count>()), ...);
}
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

constexpr INT MaxDecodeDepth = 64;
constexpr INT MaxDecodedArgs = 32;
constexpr INT MaxDecodedCases = 256;

struct FDecoder
{
	FScriptFastCode& C;
	UFunction* Function;
	BYTE* Base;
	INT Size;

	// Records the native slot a decoded token relies on; true when it holds
	// the built-in handler Expected.
	UBOOL Relies(INT Slot, Native Expected)
	{
		const Native Now = GNatives[Slot];
		UBOOL Seen = 0;
		for (const FFastDep& D : C.Deps)
			Seen |= D.Slot == Slot;
		if (!Seen)
			C.Deps.push_back({Slot, Now});
		return Expected && Now == Expected;
	}

	FFastNode* NewNode()
	{
		C.Nodes.push_back(std::make_unique<FFastNode>());
		return C.Nodes.back().get();
	}

	// A property operand of a variable token at Pos: a plain 4-byte one.
	UProperty* PlainVariable(INT Pos)
	{
		if (Pos + 5 > Size)
			return nullptr;
		const BYTE T = Base[Pos];
		if ((T != EX_LocalVariable && T != EX_InstanceVariable) || !Relies(T, ZrBuiltinTokenHandler(T)))
			return nullptr;
		const DWORD Ref = appReadUnaligned<DWORD>(Base + Pos + 1);
		UObject* Obj = Ref - 1 < 0x7FFFFFFFu ? UObject::GetIndexedObject(static_cast<INT>(Ref - 1)) : nullptr;
		UProperty* P = FlagCast<UProperty, CLASS_IsAUProperty>(Obj);
		return P && P->GetScriptCopyKind() == UProperty::SCK_Dword ? P : nullptr;
	}

	// A leaf operand at Pos (a variable or a constant); false for others.
	UBOOL Leaf(INT Pos, FFastOperand& O, INT& End)
	{
		if (Pos >= Size)
			return 0;
		const BYTE T = Base[Pos];
		switch (T)
		{
		case EX_LocalVariable:
		case EX_InstanceVariable:
			if (UProperty* P = PlainVariable(Pos))
			{
				O.Kind = T == EX_LocalVariable ? K_Local : K_Instance;
				O.Value = P->Offset;
				O.Prop = P;
				End = Pos + 5;
				return 1;
			}
			return 0;
		case EX_IntConst:
			if (Pos + 5 > Size || !Relies(T, ZrBuiltinTokenHandler(T)))
				return 0;
			O.Value = appReadUnaligned<INT>(Base + Pos + 1);
			End = Pos + 5;
			break;
		case EX_IntConstByte:
			if (Pos + 2 > Size || !Relies(T, ZrBuiltinTokenHandler(T)))
				return 0;
			O.Value = Base[Pos + 1];
			End = Pos + 2;
			break;
		case EX_FloatConst:
			// Its 4 bytes, as the token writes them.
			if (Pos + 5 > Size || !Relies(T, ZrBuiltinTokenHandler(T)))
				return 0;
			O.Value = appReadUnaligned<INT>(Base + Pos + 1);
			End = Pos + 5;
			break;
		case EX_IntZero:
		case EX_IntOne:
		case EX_True:
		case EX_False:
			if (!Relies(T, ZrBuiltinTokenHandler(T)))
				return 0;
			O.Value = T == EX_IntOne || T == EX_True ? 1 : 0;
			End = Pos + 1;
			break;
		default: return 0;
		}
		O.Kind = K_Const;
		return 1;
	}

	// The expression at Pos as a node giving its 4-byte value; null when the
	// code is not well formed there.
	const FFastNode* Expr(INT Pos, INT& End, INT Depth)
	{
		if (Pos >= Size)
			return nullptr;
		FFastOperand O;
		if (Leaf(Pos, O, End))
		{
			FFastNode* N = NewNode();
			N->A = O;
			N->Eval = O.Kind == K_Const ? &EvalLeaf<K_Const> : O.Kind == K_Local ? &EvalLeaf<K_Local> : &EvalLeaf<K_Instance>;
			return N;
		}
		const BYTE T = Base[Pos];
		if (Depth < MaxDecodeDepth)
		{
			if (T >= EX_FirstNative)
			{
				const INT Op = OperatorOf(GNatives[T]);
				Relies(T, nullptr);
				if (Op != OP_None)
					if (const FFastNode* N = Binary(Op, Pos, End, Depth))
						return N;
			}
			else if (T == EX_VirtualFunction || T == EX_GlobalFunction || T == EX_FinalFunction ||
			         T == EX_DelegateFunction)
			{
				if (Relies(T, ZrBuiltinCallHandler(T)))
					if (const FFastNode* N = Call(Pos, End, Depth))
						return N;
			}
		}
		INT Q = Pos;
		if (!ZrSkipExpr(Base, Size, Q))
			return nullptr;
		FFastNode* N = NewNode();
		N->Code = Base + Pos;
		N->Into = &IntoFromCode;
		N->Eval = &EvalInto;
		End = Q;
		return N;
	}

	// An operand of an operator: a leaf inline, anything else as a node.
	UBOOL Operand(INT Pos, FFastOperand& O, INT& End, INT Depth)
	{
		if (Leaf(Pos, O, End))
			return 1;
		O.Kind = K_Node;
		O.Node = Expr(Pos, End, Depth + 1);
		return O.Node != nullptr;
	}

	// A two-int operator whose parameter list ends without a debug token.
	const FFastNode* Binary(INT Op, INT Pos, INT& End, INT Depth)
	{
		FFastOperand A, B;
		INT P = Pos + 1;
		if (!Operand(P, A, P, Depth) || !Operand(P, B, P, Depth))
			return nullptr;
		if (P + 1 >= Size || Base[P] != EX_EndFunctionParms || Base[P + 1] == EX_DebugInfo)
			return nullptr;
		FFastNode* N = NewNode();
		N->A = A;
		N->B = B;
		N->Eval = BinaryTable()[Op][A.Kind][B.Kind];
		N->Op = Op;
		End = P + 1;
		return N;
	}

	// A call by name or a final call, with its argument expressions.
	const FFastNode* Call(INT Pos, INT& End, INT Depth)
	{
		if (Pos + 5 > Size)
			return nullptr;
		auto Site = std::make_unique<FFastCallSite>();
		const BYTE T = Base[Pos];
		const DWORD Operand = appReadUnaligned<DWORD>(Base + Pos + 1);
		if (T == EX_FinalFunction)
		{
			UObject* Obj = Operand - 1 < 0x7FFFFFFFu ? UObject::GetIndexedObject(static_cast<INT>(Operand - 1)) : nullptr;
			Site->IsFinal = 1;
			Site->Final = FlagCast<UFunction, CLASS_IsAUFunction>(Obj);
		}
		else
		{
			Site->NameIndex = static_cast<INT>(Operand);
			Site->Global = T == EX_GlobalFunction;
		}
		INT P = Pos + 5;
		if (T == EX_DelegateFunction)
		{
			// The delegate property, then the declared function's name.
			UObject* Obj = Operand - 1 < 0x7FFFFFFFu ? UObject::GetIndexedObject(static_cast<INT>(Operand - 1)) : nullptr;
			UProperty* D = FlagCast<UProperty, CLASS_IsAUProperty>(Obj);
			if (!D || !D->IsA(UDelegateProperty::StaticClass()) || D->Offset < 0 || P + 4 > Size)
				return nullptr;
			Site->IsDelegate = 1;
			Site->DelegateOffset = D->Offset;
			Site->DelegateSig = static_cast<UDelegateProperty*>(D)->SignatureFunction;
			Site->NameIndex = appReadUnaligned<INT>(Base + P);
			P += 4;
		}
		Site->Args = Base + P;
		std::unique_ptr<const FFastNode*[]> Args(new const FFastNode*[MaxDecodedArgs]);
		INT NumArgs = 0;
		while (P < Size && Base[P] != EX_EndFunctionParms)
		{
			if (NumArgs == MaxDecodedArgs)
				return nullptr;
			const FFastNode* Arg = Expr(P, P, Depth + 1);
			if (!Arg)
				return nullptr;
			Args[NumArgs++] = Arg;
		}
		if (P >= Size)
			return nullptr;
		Site->End = Base + P;
		Site->NumArgs = NumArgs;
		Site->DebugAfter = P + 1 < Size && Base[P + 1] == EX_DebugInfo;
		Site->ArgNodes = Args.get();
		Site->LeafArgs = 1;
		for (INT i = 0; i < NumArgs; i++)
			Site->LeafArgs &= !Args[i]->Into && Args[i]->Op == OP_None;
		C.ArgLists.push_back(std::move(Args));
		FFastNode* N = NewNode();
		N->Call = Site.get();
		if (Site->IsFinal)
		{
			N->Into = &IntoCall<CK_Final>;
			N->Eval = &EvalCall<CK_Final>;
		}
		else if (Site->IsDelegate)
		{
			N->Into = &IntoCall<CK_Delegate>;
			N->Eval = &EvalCall<CK_Delegate>;
		}
		else
		{
			N->Into = &IntoCall<CK_ByName>;
			N->Eval = &EvalCall<CK_ByName>;
		}
		C.Sites.push_back(std::move(Site));
		End = P + 1;
		return N;
	}

	// A plain 4-byte return value (the return expression writes 4 bytes).
	UBOOL PlainReturn()
	{
		UProperty* Ret = Function->GetReturnProperty();
		return Ret && Ret->GetScriptCopyKind() == UProperty::SCK_Dword;
	}

	// The case chain of a switch starting at Pos, as the switch token walks
	// it: every case a constant, each next case further on, ending in the
	// default. Sets S's cases and the default's body (S.Target).
	UBOOL SwitchCases(INT Pos, FFastStmt& S)
	{
		std::unique_ptr<FFastCase[]> Cases(new FFastCase[MaxDecodedCases]);
		INT Num = 0;
		for (;;)
		{
			if (Pos + 3 > Size || Base[Pos] != EX_Case)
				return 0;
			const _WORD Next = appReadUnaligned<_WORD>(Base + Pos + 1);
			if (Next == 0xFFFF)
			{
				S.Target = Pos + 3;
				break;
			}
			FFastOperand O;
			INT End = 0;
			if (Num == MaxDecodedCases || Next <= Pos || Next >= Size || !Leaf(Pos + 3, O, End) || O.Kind != K_Const)
				return 0;
			Cases[Num].Value = O.Value;
			Cases[Num].BodyPos = End;
			Num++;
			Pos = Next;
		}
		S.Cases = Cases.get();
		S.NumCases = Num;
		C.CaseLists.push_back(std::move(Cases));
		return 1;
	}

	void Statement(INT Pos, FFastStmt& S)
	{
		S.Start = Pos;
		S.Kind = ST_FromCode;
		const BYTE T = Base[Pos];
		INT End = Pos;
		switch (T)
		{
		case EX_Return:
			if (Pos + 1 < Size && Base[Pos + 1] == EX_Nothing && Relies(EX_Nothing, ZrBuiltinTokenHandler(EX_Nothing)))
			{
				S.Kind = ST_ReturnNothing;
				S.End = Pos + 2;
				return;
			}
			if (PlainReturn())
				if (const FFastNode* E = Expr(Pos + 1, End, 0))
				{
					S.Kind = ST_Return;
					S.Expr = E;
					S.End = End;
					return;
				}
			S.Kind = ST_Bail;
			break;
		case EX_Let:
			if (Relies(EX_Let, ZrBuiltinTokenHandler(EX_Let)))
				if (UProperty* P = PlainVariable(Pos + 1))
					if (const FFastNode* E = Expr(Pos + 6, End, 0))
					{
						S.Kind = Base[Pos + 1] == EX_LocalVariable ? ST_LetLocal : ST_LetInstance;
						S.Lhs.Kind = S.Kind == ST_LetLocal ? K_Local : K_Instance;
						S.Lhs.Value = P->Offset;
						S.Lhs.Prop = P;
						S.Expr = E;
						S.End = End;
						return;
					}
			break;
		case EX_JumpIfNot:
			if (Pos + 3 < Size && Relies(EX_JumpIfNot, ZrBuiltinTokenHandler(EX_JumpIfNot)))
				if (const FFastNode* E = Expr(Pos + 3, End, 0))
				{
					S.Kind = ST_JumpIfNot;
					S.Target = appReadUnaligned<_WORD>(Base + Pos + 1);
					S.Expr = E;
					S.End = End;
					return;
				}
			break;
		case EX_Switch:
			// A switch on a 4-byte value given in place (not written into a
			// buffer); the cases' constants are compared as the token
			// compares them, all four bytes.
			if (Pos + 2 < Size && Base[Pos + 1] == 4 && Relies(EX_Switch, ZrBuiltinTokenHandler(EX_Switch)) &&
			    Relies(EX_Case, ZrBuiltinTokenHandler(EX_Case)))
				if (const FFastNode* E = Expr(Pos + 2, End, 0))
					if (!E->Into && SwitchCases(End, S))
					{
						S.Kind = ST_Switch;
						S.Expr = E;
						S.End = End;
						return;
					}
			S.Cases = nullptr;
			S.NumCases = 0;
			break;
		case EX_Case:
			// Met by falling through from the case before: a constant's
			// value is stepped and thrown away, which changes nothing.
			if (Pos + 3 <= Size && Relies(EX_Case, ZrBuiltinTokenHandler(EX_Case)))
			{
				if (appReadUnaligned<_WORD>(Base + Pos + 1) == 0xFFFF)
				{
					S.Kind = ST_Case;
					S.End = Pos + 3;
					return;
				}
				FFastOperand O;
				if (Leaf(Pos + 3, O, End) && O.Kind == K_Const)
				{
					S.Kind = ST_Case;
					S.End = End;
					return;
				}
			}
			break;
		case EX_Jump:
			if (Pos + 3 <= Size && Relies(EX_Jump, ZrBuiltinTokenHandler(EX_Jump)))
			{
				S.Kind = ST_Jump;
				S.Target = appReadUnaligned<_WORD>(Base + Pos + 1);
				S.End = Pos + 3;
				return;
			}
			break;
		default: break;
		}
		// Stepped from the code; its end is where the next statement starts.
		End = Pos;
		if (!ZrSkipExpr(Base, Size, End))
		{
			S.Kind = ST_Bail;
			S.End = Size;
			return;
		}
		S.End = End;
	}

	void Run()
	{
		C.StmtAt.assign(Size + 1, -1);
		INT Pos = 0;
		UBOOL AnyDecoded = 0;
		while (Pos < Size)
		{
			FFastStmt S;
			Statement(Pos, S);
			C.StmtAt[Pos] = static_cast<INT>(C.Stmts.size());
			AnyDecoded |= S.Kind != ST_FromCode && S.Kind != ST_Bail;
			const UBOOL Stop = S.Kind == ST_Bail && S.End == Size;
			C.Stmts.push_back(S);
			if (Stop)
				break;
			Pos = S.End;
		}
		// Running off the end: the token loop takes over where it would.
		FFastStmt Tail;
		Tail.Kind = ST_Bail;
		Tail.Start = Tail.End = Pos < Size ? Pos : Size;
		C.Stmts.push_back(Tail);
		const INT Count = static_cast<INT>(C.Stmts.size());
		for (INT i = 0; i < Count; i++)
		{
			FFastStmt& S = C.Stmts[i];
			if (S.Kind == ST_Switch)
			{
				// Every body starts a statement of the form, or the switch is
				// stepped from the code (it ends where the code's switch ends).
				UBOOL Fits = S.Target < Size && C.StmtAt[S.Target] >= 0;
				for (INT k = 0; Fits && k < S.NumCases; k++)
				{
					FFastCase& Case = const_cast<FFastCase&>(S.Cases[k]);
					Fits = Case.BodyPos < Size && C.StmtAt[Case.BodyPos] >= 0;
					if (Fits)
						Case.At = &C.Stmts[C.StmtAt[Case.BodyPos]];
				}
				if (Fits)
					S.TargetStmt = C.StmtAt[S.Target];
				else
				{
					S.Kind = ST_FromCode;
					S.Expr = nullptr;
				}
			}
			if (S.Kind == ST_Jump || S.Kind == ST_JumpIfNot)
				S.TargetStmt = S.Target < Size ? C.StmtAt[S.Target] : -1;
			S.TargetAt = S.TargetStmt >= 0 ? &C.Stmts[S.TargetStmt] : nullptr;
			S.Eval = S.Expr && !S.Expr->Into ? S.Expr->Eval : nullptr;
		}
		C.Useful = AnyDecoded;
	}
};

// A node tree of operators over variables and constants only.
UBOOL ComputedInPlace(const FFastNode* N)
{
	if (N->Into || N->Call || N->Code)
		return 0;
	for (const FFastOperand* O : {&N->A, &N->B})
		if (O->Kind == K_Node && !ComputedInPlace(O->Node))
			return 0;
	return 1;
}

// Makes a tree computed in place run on quiet evaluators; returns the
// operand the tree reads last (null: it reads no variable).
const FFastOperand* Quieten(const FFastNode* Node)
{
	FFastNode* N = const_cast<FFastNode*>(Node);
	auto IsVariable = [](const FFastOperand& O) { return O.Kind == K_Local || O.Kind == K_Instance; };
	if (N->Op == OP_None)
	{
		N->Eval = N->A.Kind == K_Const   ? &EvalLeaf<K_Const, true>
		          : N->A.Kind == K_Local ? &EvalLeaf<K_Local, true>
		                                 : &EvalLeaf<K_Instance, true>;
		return IsVariable(N->A) ? &N->A : nullptr;
	}
	const FFastOperand* Last = nullptr;
	for (const FFastOperand* O : {&N->A, &N->B})
		if (const FFastOperand* L = O->Kind == K_Node ? Quieten(O->Node) : IsVariable(*O) ? O : nullptr)
			Last = L;
	N->Eval = GQuietBinary[N->Op][N->A.Kind][N->B.Kind];
	return Last;
}

// Statements whose expression is computed in place note their last
// variable only when something may look.
void QuietenStatements(FScriptFastCode& C)
{
	for (FFastStmt& S : C.Stmts)
	{
		const UBOOL Lets = S.Kind == ST_LetLocal || S.Kind == ST_LetInstance;
		if (!(Lets || S.Kind == ST_JumpIfNot || S.Kind == ST_Switch || S.Kind == ST_Return) || !S.Expr ||
		    !ComputedInPlace(S.Expr))
			continue;
		const FFastOperand* Last = Quieten(S.Expr);
		S.Note = Last ? Last : Lets ? &S.Lhs : nullptr;
		S.Eval = S.Expr->Eval;
		S.Quiet = 1;
	}
}

void Decode(FScriptFastCode& C, UFunction* F)
{
	C.Stmts.clear();
	C.StmtAt.clear();
	C.Nodes.clear();
	C.Sites.clear();
	C.ArgLists.clear();
	C.CaseLists.clear();
	C.Deps.clear();
	C.Useful = 0;
	C.PureReturn = 0;
	C.PureLets = 0;
	C.PureNote = nullptr;
	C.Owner = F;
	C.Code = F->Script;
	C.ScriptData = F->Script.GetData();
	C.Generation = GScriptFastGeneration;
	C.VerifiedIn = ~0u;
	const INT Size = F->Script.Num();
	if (Size <= 0 || Size > SCRIPT_MAX_CODE + 1)
		return;
	FDecoder D{C, F, F->Script.GetData(), Size};
	D.Run();
	QuietenStatements(C);
	// Straight-line bodies: a few lets of locals, then the return.
	constexpr INT MaxPureLets = 8;
	INT Lets = 0;
	while (Lets < MaxPureLets && C.Stmts[Lets].Kind == ST_LetLocal && C.Stmts[Lets].Eval &&
	       ComputedInPlace(C.Stmts[Lets].Expr))
		Lets++;
	const FFastStmt& Last = C.Stmts[Lets];
	C.PureLets = Lets;
	C.PureReturn = C.Useful && Last.Kind == ST_Return && Last.Eval && ComputedInPlace(Last.Expr) &&
	               !(Last.End < Size && F->Script(Last.End) == EX_DebugInfo);
	for (INT i = 0; C.PureReturn && i <= Lets; i++)
		if (C.Stmts[i].Note)
			C.PureNote = C.Stmts[i].Note;
}

// The verification round: a new one starts whenever a body is entered
// other than by a decoded call (from native code, the token handlers or
// state code). Forms are checked against their code and native slots once
// per round; bodies reached through decoded calls of bodies already
// running do not look again within the round. The counters wrap (a server
// enters script some thousands of times a second).
DWORD GFastVerifyRound = 0;

// Counts the forms retired or decoded again: a call site's plan holds a
// form only while the count stands.
DWORD GFastFormChanges = 0;

// The form was decoded from the function's current code buffer, in this
// generation of layouts.
inline UBOOL SameCodeBuffer(const FScriptFastCode& C, const UFunction* F)
{
	return C.ScriptData == F->Script.GetData() && C.Generation == GScriptFastGeneration &&
	       C.Code.Num() == F->Script.Num();
}

inline UBOOL StillFits(FScriptFastCode& C, const UFunction* F, UBOOL FromSite)
{
	if (!SameCodeBuffer(C, F))
		return 0;
	if (FromSite && C.VerifiedIn == GFastVerifyRound)
		return 1;
	for (const FFastDep& D : C.Deps)
		if (GNatives[D.Slot] != D.Func)
			return 0;
	if (appMemcmp(C.Code.GetData(), F->Script.GetData(), C.Code.Num()) != 0)
		return 0;
	C.VerifiedIn = GFastVerifyRound;
	return 1;
}

// A form that is no longer its function's: freed now, or by the last body
// still running on it.
void Retire(FScriptFastCode* C)
{
	GFastFormChanges++;
	C->Owner = nullptr;
	if (C->Running == 0)
		delete C;
}

// The function's decoded form, made or made again when needed. A form in
// use by a running body (an outer call of the same function) is never
// changed: a new one takes its slot.
FScriptFastCode* MakeFastCodeOf(UFunction* F, UBOOL FromSite)
{
	const INT Slot = F->FastCodeSlot - 1;
	FScriptFastCode* C = Slot >= 0 && Slot < GFastCodes.Num() ? GFastCodes(Slot) : nullptr;
	if (C && C->Owner == F)
	{
		if (StillFits(*C, F, FromSite))
			return C;
		if (C->Running == 0)
		{
			GFastFormChanges++;
			Decode(*C, F);
			return C;
		}
		Retire(C);
		C = new FScriptFastCode();
		GFastCodes(Slot) = C;
		Decode(*C, F);
		return C;
	}
	C = new FScriptFastCode();
	INT NewSlot;
	if (GFreeFastSlots.Num())
	{
		NewSlot = GFreeFastSlots.Last();
		GFreeFastSlots.Pop();
		GFastCodes(NewSlot) = C;
	}
	else
		NewSlot = GFastCodes.AddItem(C);
	F->FastCodeSlot = NewSlot + 1;
	Decode(*C, F);
	return C;
}

// The same, checked in place for a body entered by a decoded call whose
// form was checked already in this round.
inline FScriptFastCode* FastCodeOf(UFunction* F, UBOOL FromSite)
{
	const INT Slot = F->FastCodeSlot - 1;
	if (ZR_LIKELY(FromSite && Slot >= 0 && Slot < GFastCodes.Num()))
	{
		FScriptFastCode* C = GFastCodes(Slot);
		if (ZR_LIKELY(C && C->Owner == F && C->VerifiedIn == GFastVerifyRound && SameCodeBuffer(*C, F)))
			return C;
	}
	return MakeFastCodeOf(F, FromSite);
}

// Keeps a form alive while a body runs on it (also when a fatal error
// unwinds through the body).
void FreeRetiredForm(FScriptFastCode* C)
{
	delete C;
}

struct FRunningForm
{
	FScriptFastCode* C;
	explicit FRunningForm(FScriptFastCode* InC) : C(InC) { C->Running++; }
	ZR_ALWAYS_INLINE ~FRunningForm()
	{
		if (--C->Running == 0 && !C->Owner)
			FreeRetiredForm(C);
	}
	FRunningForm(const FRunningForm&) = delete;
	FRunningForm& operator=(const FRunningForm&) = delete;
};

// A jump counted as the token handler counts it (reported at the operand).
inline void CountJump(FFrame& Stack, BYTE* Base, const FFastStmt& S)
{
	if (++GScriptRunaway > SCRIPT_RUNAWAY_LIMIT)
	{
		GScriptRunaway--;
		Stack.Code = Base + S.Start + 1;
		ZrCheckRunaway(Stack);
	}
}

inline INT EvalTop(const FFastNode& N, FFastRun& R)
{
	return N.Eval(N, R);
}

inline void EvalTopInto(const FFastNode& N, FFastRun& R, void* Dest)
{
	if (N.Into)
		N.Into(N, R, Dest);
	else
		appWriteUnaligned<INT>(Dest, N.Eval(N, R));
}
} // namespace

/*-----------------------------------------------------------------------------
    The runner.
-----------------------------------------------------------------------------*/

namespace
{
// A statement's value as a condition or a 4-byte result.
inline INT EvalStmt(const FFastStmt& S, FFastRun& R)
{
	return S.Eval ? S.Eval(*S.Expr, R) : EvalTop(*S.Expr, R);
}

inline void EvalStmtInto(const FFastStmt& S, FFastRun& R, void* Dest)
{
	if (S.Eval)
		appWriteUnaligned<INT>(Dest, S.Eval(*S.Expr, R));
	else
		S.Expr->Into(*S.Expr, R, Dest);
}

// The statement loop. The statements lie in order in one array, so that
// the next one is found without a load. Each statement kind's handler ends
// in a dispatch of its own: with Goto, an indirect jump through a table of the handlers'
// addresses (a separate jump per handler, so that the processor predicts
// each from the statement before it); otherwise the portable switch.
template <bool Goto>
UBOOL RunStatements(FScriptFastCode* C, FFrame& Stack, void* Out, BYTE* Buffer, INT ZeroSize, BYTE* const Base,
                    const INT Size)
{
	FFastRun R{&Stack, Stack.Object, Stack.Locals};
	const FFastStmt* S = C->Stmts.data();
	// The note of the last quiet statement, made when anything may look:
	// before a statement that is not quiet and on the way out.
	const FFastOperand* Pending = nullptr;
#define ZR_FAST_FLUSH                                                                                                  \
	do                                                                                                                 \
	{                                                                                                                  \
		if (Pending)                                                                                                   \
		{                                                                                                              \
			NoteOperand(*Pending, R);                                                                                  \
			Pending = nullptr;                                                                                         \
		}                                                                                                              \
	} while (0)
#if ZR_SCRIPT_COMPUTED_GOTO
	static void* const Handlers[ST_Count] = {&&H_ST_FromCode,  &&H_ST_Bail, &&H_ST_LetLocal, &&H_ST_LetInstance,
	                                         &&H_ST_JumpIfNot, &&H_ST_Jump, &&H_ST_Return,   &&H_ST_ReturnNothing,
	                                         &&H_ST_Switch,    &&H_ST_Case};
#define ZR_FAST_NEXT                                                                                                   \
	do                                                                                                                 \
	{                                                                                                                  \
		if constexpr (Goto)                                                                                            \
			goto* Handlers[S->Kind];                                                                                   \
		else                                                                                                           \
			goto Dispatch;                                                                                             \
	} while (0)
#define ZR_FAST_HANDLER(Kind) H_##Kind : case Kind:
	if constexpr (Goto)
		goto* Handlers[S->Kind];
#else
	static_assert(!Goto, "computed goto is not built");
#define ZR_FAST_NEXT goto Dispatch
#define ZR_FAST_HANDLER(Kind) case Kind:
#endif
	// Reached by the switch dispatch only.
#if defined(__GNUC__)
Dispatch:
	__attribute__((unused));
#else
Dispatch:
#endif
	switch (S->Kind)
	{
		ZR_FAST_HANDLER(ST_LetLocal)
		{
			if (GRuntimeUCFlags & RUC_ArrayLengthSet)
			{
				ZR_FAST_FLUSH;
				Stack.Code = Base + S->Start;
				return 0;
			}
			BYTE* Addr = R.Locals + S->Lhs.Value;
			if (S->Quiet)
			{
				appWriteUnaligned<INT>(Addr, S->Eval(*S->Expr, R));
				Pending = S->Note;
			}
			else
			{
				ZR_FAST_FLUSH;
				NoteVariable(S->Lhs.Prop, Addr, nullptr);
				EvalStmtInto(*S, R, Addr);
			}
			S++;
			ZR_FAST_NEXT;
		}
		ZR_FAST_HANDLER(ST_LetInstance)
		{
			if (GRuntimeUCFlags & RUC_ArrayLengthSet)
			{
				ZR_FAST_FLUSH;
				Stack.Code = Base + S->Start;
				return 0;
			}
			BYTE* Addr = reinterpret_cast<BYTE*>(R.Object) + S->Lhs.Value;
			if (!S->Quiet)
			{
				ZR_FAST_FLUSH;
				NoteVariable(S->Lhs.Prop, Addr, R.Object);
			}
			if (S->Lhs.Prop->PropertyFlags & CPF_Net)
				R.Object->NetDirty(S->Lhs.Prop);
			if (S->Quiet)
			{
				appWriteUnaligned<INT>(Addr, S->Eval(*S->Expr, R));
				Pending = S->Note;
			}
			else
				EvalStmtInto(*S, R, Addr);
			S++;
			ZR_FAST_NEXT;
		}
		ZR_FAST_HANDLER(ST_JumpIfNot)
		{
		TestAndJump:
			CountJump(Stack, Base, *S);
			UBOOL Holds;
			if (S->Quiet)
			{
				Holds = S->Eval(*S->Expr, R);
				if (S->Note)
					Pending = S->Note;
			}
			else
			{
				ZR_FAST_FLUSH;
				Holds = EvalStmt(*S, R);
			}
			if (Holds)
				S++;
			else if (S->TargetAt)
				S = S->TargetAt;
			else
			{
				ZR_FAST_FLUSH;
				Stack.Code = Base + S->Target;
				return 0;
			}
			ZR_FAST_NEXT;
		}
		ZR_FAST_HANDLER(ST_Jump)
		{
			CountJump(Stack, Base, *S);
			if (!S->TargetAt)
			{
				ZR_FAST_FLUSH;
				Stack.Code = Base + S->Target;
				return 0;
			}
			S = S->TargetAt;
			// A loop's jump back to its test goes straight on to the test.
			if (S->Kind == ST_JumpIfNot)
				goto TestAndJump;
			ZR_FAST_NEXT;
		}
		ZR_FAST_HANDLER(ST_Return)
		{
			if (!Out)
			{
				ZR_FAST_FLUSH;
				Stack.Code = Base + S->Start;
				return 0;
			}
			if (S->Quiet)
			{
				appWriteUnaligned<INT>(Out, S->Eval(*S->Expr, R));
				if (S->Note)
					Pending = S->Note;
			}
			else
			{
				ZR_FAST_FLUSH;
				EvalStmtInto(*S, R, Out);
			}
			ZR_FAST_FLUSH;
			Stack.Code = Base + S->End;
			return 1;
		}
		ZR_FAST_HANDLER(ST_Switch)
		{
			// The first case whose constant equals the value, else the default.
			if (!S->Quiet)
				ZR_FAST_FLUSH;
			const INT V = EvalStmt(*S, R);
			if (S->Quiet && S->Note)
				Pending = S->Note;
			const FFastCase* Case = S->Cases;
			const FFastCase* const CaseEnd = Case + S->NumCases;
			while (Case != CaseEnd && Case->Value != V)
				Case++;
			S = Case != CaseEnd ? Case->At : S->TargetAt;
			ZR_FAST_NEXT;
		}
		ZR_FAST_HANDLER(ST_Case)
		{
			S++;
			ZR_FAST_NEXT;
		}
		ZR_FAST_HANDLER(ST_ReturnNothing)
		{
			ZR_FAST_FLUSH;
			Stack.Code = Base + S->End;
			return 1;
		}
		ZR_FAST_HANDLER(ST_FromCode)
		{
			ZR_FAST_FLUSH;
			Stack.Code = Base + S->Start;
			if (!ZrStatementLeavesNoValue(Stack.Code))
				appMemzero(Buffer, ZeroSize);
			ZrStepStatement(Stack, Stack.Object, Buffer);
			if (!Stack.Code)
				return 0;
			const SQWORD At = Stack.Code - Base;
			if (At == S->End)
				S++;
			else if (At >= 0 && At < Size && C->StmtAt[At] >= 0)
				S = &C->Stmts[C->StmtAt[At]];
			else
				return 0;
			ZR_FAST_NEXT;
		}
		ZR_FAST_HANDLER(ST_Bail)
		default:
		{
			ZR_FAST_FLUSH;
			Stack.Code = Base + S->Start;
			return 0;
		}
	}
#undef ZR_FAST_FLUSH
#undef ZR_FAST_NEXT
#undef ZR_FAST_HANDLER
}
} // namespace

UBOOL GScriptSwitchDispatch = !ZR_SCRIPT_COMPUTED_GOTO;

namespace
{
// The body of F, Stack's function, through its decoded form
// (ZrRunFastBody); FromSite: entered by a decoded call, within the current
// round.
ZR_ALWAYS_INLINE inline UBOOL RunForm(UFunction* F, FFrame& Stack, void* Out, BYTE* Buffer, INT ZeroSize,
                                      UBOOL FromSite)
{
	if (!GScriptFastEnabled || !Stack.Code || Stack.Code != F->Script.GetData())
		return 0;
	FScriptFastCode* C = FastCodeOf(F, FromSite);
	if (!C->Useful)
		return 0;
	const FRunningForm Hold(C);
	BYTE* const Base = F->Script.GetData();
	const FFastStmt& First = C->Stmts[0];
	if (First.Kind == ST_Return && Out && First.Eval)
	{
		// A body that starts by returning a value computed in place (an
		// accessor, a formula): the runner's first step without entering it.
		FFastRun R{&Stack, Stack.Object, Stack.Locals};
		appWriteUnaligned<INT>(Out, First.Eval(*First.Expr, R));
		if (First.Note)
			NoteOperand(*First.Note, R);
		Stack.Code = Base + First.End;
		return 1;
	}
	const INT Size = F->Script.Num();
#if ZR_SCRIPT_COMPUTED_GOTO
	if (!GScriptSwitchDispatch)
		return RunStatements<true>(C, Stack, Out, Buffer, ZeroSize, Base, Size);
#endif
	return RunStatements<false>(C, Stack, Out, Buffer, ZeroSize, Base, Size);
}
} // namespace

UBOOL ZrRunFastBody(FFrame& Stack, void* Out, BYTE* Buffer, INT ZeroSize)
{
	const UBOOL FromSite = &Stack == GScriptFastCallFrame;
	GScriptFastCallFrame = nullptr;
	if (!FromSite)
		GFastVerifyRound++;
	UFunction* F = FlagCast<UFunction, CLASS_IsAUFunction>(Stack.Node);
	return F && RunForm(F, Stack, Out, Buffer, ZeroSize, FromSite);
}

void ZrFreeFastCode(UFunction* Function)
{
	const INT Slot = Function->FastCodeSlot - 1;
	if (Slot < 0 || Slot >= GFastCodes.Num() || !GFastCodes(Slot) || GFastCodes(Slot)->Owner != Function)
		return;
	Retire(GFastCodes(Slot));
	GFastCodes(Slot) = nullptr;
	GFreeFastSlots.AddItem(Slot);
	Function->FastCodeSlot = 0;
}

/*-----------------------------------------------------------------------------
    Arguments of decoded calls.
-----------------------------------------------------------------------------*/

namespace
{
// Whether each argument of the site is a plain 4-byte, non-out parameter of
// Function (the verdict kept for the function and generation).
UBOOL FitArgs(const FFastCallSite& Site, UFunction* Function)
{
	Site.ShapeFunction = Function;
	Site.ShapeGeneration = GScriptFastGeneration;
	Site.ShapeFits = Function->GetPropertiesSize() > 0;
	Site.ParmOffsets.assign(Site.NumArgs, 0);
	UField* Field = Function->Children;
	for (INT i = 0; Site.ShapeFits && i < Site.NumArgs; i++)
	{
		UProperty* Parm = FlagCast<UProperty, CLASS_IsAUProperty>(Field);
		Field = Field ? Field->Next : nullptr;
		if (!Parm || !(Parm->PropertyFlags & CPF_Parm) || (Parm->PropertyFlags & CPF_OutParameter) ||
		    Parm->GetScriptCopyKind() != UProperty::SCK_Dword || Parm->Offset < 0 ||
		    Parm->Offset + 4 > Function->GetPropertiesSize())
			Site.ShapeFits = 0;
		else
			Site.ParmOffsets[i] = Parm->Offset;
	}
	Site.FrameSize = Function->GetPropertiesSize();
	Site.DirectFits = Site.ShapeFits && !Function->iNative && !(Function->FunctionFlags & FUNC_Native) &&
	                  !Site.DebugAfter;
	return Site.ShapeFits;
}

inline UBOOL ArgsFit(const FFastCallSite& Site, UFunction* Function)
{
	if (Site.ShapeFunction == Function && Site.ShapeGeneration == GScriptFastGeneration)
		return Site.ShapeFits;
	return FitArgs(Site, Function);
}

inline UBOOL DirectFit(const FFastCallSite& Site, UFunction* Function)
{
	if (ZR_UNLIKELY(Site.ShapeFunction != Function || Site.ShapeGeneration != GScriptFastGeneration))
		FitArgs(Site, Function);
	return Site.DirectFits;
}

// The site's arguments evaluated in the caller's frame into their slots
// of Frame (ArgsFit holds); the caller's code is left on the
// end-of-parameters token.
inline void EvalCallArgs(const FFastCallSite& Site, FFastRun& R, BYTE* Frame)
{
	const INT* Offsets = Site.ParmOffsets.data();
	for (INT i = 0; i < Site.NumArgs; i++)
	{
		const FFastNode& Arg = *Site.ArgNodes[i];
		BYTE* const Slot = Frame + Offsets[i];
		// A local leaf's note replaces the cleared globals whole.
		if (ZR_LIKELY(Arg.Eval == &EvalLeaf<K_Local>))
		{
			BYTE* Addr = R.Locals + Arg.A.Value;
			NoteVariable(Arg.A.Prop, Addr, nullptr);
			appWriteUnaligned<INT>(Slot, appReadUnaligned<INT>(Addr));
			continue;
		}
		GPropAddr = nullptr;
		GPropObject = nullptr;
		GPropElemPath.Clear();
		EvalTopInto(Arg, R, Slot);
	}
	R.Stack->Code = Site.End;
}

// The same for arguments that are all variables and constants, when
// nothing looks at the notes they leave before the body's own replace
// them (a pure return that notes a variable).
inline void CopyLeafArgs(const FFastCallSite& Site, FFastRun& R, BYTE* Frame)
{
	const INT* Offsets = Site.ParmOffsets.data();
	for (INT i = 0; i < Site.NumArgs; i++)
	{
		const FFastOperand& A = Site.ArgNodes[i]->A;
		const INT V = A.Kind == K_Local      ? appReadUnaligned<INT>(R.Locals + A.Value)
		              : A.Kind == K_Instance ? appReadUnaligned<INT>(reinterpret_cast<BYTE*>(R.Object) + A.Value)
		                                     : A.Value;
		appWriteUnaligned<INT>(Frame + Offsets[i], V);
	}
	R.Stack->Code = Site.End;
}

// The notes CopyLeafArgs left out, as EvalCallArgs leaves them.
void NoteLeafArgs(const FFastCallSite& Site, FFastRun& R)
{
	for (INT i = 0; i < Site.NumArgs; i++)
	{
		const FFastOperand& A = Site.ArgNodes[i]->A;
		if (A.Kind == K_Const)
		{
			GPropAddr = nullptr;
			GPropObject = nullptr;
			GPropElemPath.Clear();
		}
		else
			NoteOperand(A, R);
	}
}

// F's form when it is a pure return (FScriptFastCode::PureReturn) that
// can run now for a call with a result slot; null otherwise.
ZR_ALWAYS_INLINE inline FScriptFastCode* PureFormOf(UFunction* F, void* Result)
{
	if (ZR_UNLIKELY(!Result || !GScriptFastEnabled || !F->Script.Num()))
		return nullptr;
	FScriptFastCode* C = FastCodeOf(F, 1);
	// A let leaves an array length change to the token loop.
	if (ZR_UNLIKELY(!C->PureReturn || (C->PureLets && (GRuntimeUCFlags & RUC_ArrayLengthSet))))
		return nullptr;
	return C;
}

// The body of F on the frame Frame through its pure form C: the steps of
// ZrRunFunctionBody (the remote-call hook, the probe and singular tests,
// the recursion count) around the return value computed in place. Nothing
// in such a body can fail. False when the body did not run.
ZR_ALWAYS_INLINE inline UBOOL RunPure(UObject* This, UFunction* F, const FScriptFastCode* C, BYTE* Frame,
                                     void* Result)
{
	const DWORD Singular = F->FunctionFlags & FUNC_Singular;
	if (ZR_UNLIKELY(This->ProcessRemoteFunction(F, Frame, nullptr) || !ZrProbeAllowsInline(This, F->GetFName()) ||
	                (This->GetFlags() & Singular)))
		return 0;
	// The flag is written only for singular functions: the object's flags
	// stay off the path of every other call.
	if (ZR_UNLIKELY(Singular))
		This->SetFlags(Singular);
	if (ZR_LIKELY(GScriptRecurse < SCRIPT_RECURSION_LIMIT))
		GScriptRecurse++;
	else
	{
		// Past the limit: reported on the frame as a body entry reports it.
		FFrame Report(This, F, 0, Frame);
		if (!ZrEnterScriptBody(Report))
		{
			if (Singular)
				This->ClearFlags(Singular);
			return 0;
		}
	}
	// Operators over variables and constants never reach the frame object.
	const FFastStmt* S = C->Stmts.data();
	FFastRun Run{nullptr, This, Frame};
	// The first two lets from call sites of their own, so that the
	// processor predicts each one's evaluator apart from the other's.
	const INT Lets = C->PureLets;
	if (Lets > 0)
	{
		appWriteUnaligned<INT>(Frame + S->Lhs.Value, S->Eval(*S->Expr, Run));
		S++;
		if (Lets > 1)
		{
			appWriteUnaligned<INT>(Frame + S->Lhs.Value, S->Eval(*S->Expr, Run));
			S++;
			for (const FFastStmt* const LetsEnd = C->Stmts.data() + Lets; S != LetsEnd; S++)
				appWriteUnaligned<INT>(Frame + S->Lhs.Value, S->Eval(*S->Expr, Run));
		}
	}
	appWriteUnaligned<INT>(Result, S->Eval(*S->Expr, Run));
	if (C->PureNote)
		NoteOperand(*C->PureNote, Run);
	if (ZR_UNLIKELY(Singular))
		This->ClearFlags(Singular);
	ZrLeaveScriptBodyInline();
	return 1;
}

// CallFunction of a script function F from a decoded call site whose
// arguments fit: the same steps (the call depth and count, the frame, the
// arguments, the body, the values destroyed) without the generic call's
// tests, the body run on its decoded form within the current round.
ZR_ALWAYS_INLINE inline void CallDecoded(UObject* This, FFrame& Stack, void* Result, UFunction* F,
                                         const FFastCallSite& S, FFastRun& R)
{
	GScriptCallDepth++;
	// Small frames (most) in a block of this call's own, cleared in place.
	alignas(16) BYTE Small[128];
	BYTE* Frame = Small;
	const SIZE_T FrameBytes = (SIZE_T(S.FrameSize) + 15) & ~SIZE_T(15);
	if (ZR_LIKELY(FrameBytes <= 32))
	{
		QWORD* Q = reinterpret_cast<QWORD*>(Small);
		Q[0] = Q[1] = Q[2] = Q[3] = 0;
	}
	else if (FrameBytes <= sizeof(Small))
		ZrZeroStackBlock(Small, FrameBytes);
	else
	{
		Frame = reinterpret_cast<BYTE*>((reinterpret_cast<PTRINT>(alloca(FrameBytes + 16)) + 15) & ~PTRINT(15));
		ZrZeroStackBlock(Frame, FrameBytes);
	}
	// Leaf arguments cannot fail or change what the form's tests read:
	// the form is taken first, and a pure body with leaf arguments runs
	// without a guard (nothing in it can fail).
	const FScriptFastCode* Pure = nullptr;
	if (S.LeafArgs && Result)
	{
		if (ZR_LIKELY(S.PlanFunction == F && S.PlanRound == GFastVerifyRound && S.PlanChanges == GFastFormChanges))
		{
			// The plan's form is live (no form changed since); its code is
			// checked as FastCodeOf checks it within a round.
			Pure = S.PlanPure;
			if (Pure && (!GScriptFastEnabled || !SameCodeBuffer(*Pure, F) ||
			             (Pure->PureLets && (GRuntimeUCFlags & RUC_ArrayLengthSet))))
				Pure = nullptr;
		}
		else
		{
			Pure = PureFormOf(F, Result);
			if (Pure && !Pure->PureNote)
				Pure = nullptr;
			S.PlanFunction = F;
			S.PlanRound = GFastVerifyRound;
			S.PlanChanges = GFastFormChanges;
			S.PlanPure = Pure;
		}
	}
	if (Pure)
	{
		CopyLeafArgs(S, R, Frame);
		Stack.Code++;
		if (ZR_UNLIKELY(!RunPure(This, F, Pure, Frame, Result)))
			NoteLeafArgs(S, R);
	}
	else
	{
		guard(UObject::CallFunction);
		EvalCallArgs(S, R, Frame);
		Stack.Code++;
		Pure = PureFormOf(F, Result);
		if (Pure)
			RunPure(This, F, Pure, Frame, Result);
		else
		{
			guard(UObject::ProcessInternal);
			FFrame NewStack(This, F, 0, Frame);
			ZrRunFunctionBody(This, NewStack, Result, [&](BYTE* Buffer, INT ZeroSize)
			                  { return RunForm(F, NewStack, Result, Buffer, ZeroSize, 1); });
			unguard;
		}
		unguard;
	}
	for (UProperty* P = F->ConstructorLink; P; P = P->ConstructorLinkNext)
		P->DestroyValue(Frame + P->Offset);
	if (GScriptCallDepth <= GMaxScriptProfilingStackDepth)
		F->CallCount++;
	GScriptCallDepth--;
}
} // namespace

UBOOL ZrFastCallArgs(const FFastCallSite* Site, FFrame& Stack, UFunction* Function, BYTE* Frame)
{
	if (!ArgsFit(*Site, Function))
		return 0;
	FFastRun R{&Stack, Stack.Object, Stack.Locals};
	EvalCallArgs(*Site, R, Frame);
	return 1;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
