// The decoded form's records (see ZrScriptFast.h), shared by the decoder
// (ZrScriptFastDecode.cpp), the operators it computes in place
// (ZrScriptFastOps.cpp) and the runner (ZrScriptFastRun.cpp): operands,
// nodes, call sites, statements and the form itself, the leaf evaluators,
// and the functions by which the three files reach one another.
#pragma once

#include "ZrScriptFast.h"

#include "ZrProp.h"

#include <memory>
#include <vector>

struct FScriptFastCode;

namespace ZrFast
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
} // namespace ZrFast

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
	const ZrFast::FFastNode* const* ArgNodes = nullptr;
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

namespace ZrFast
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

// The kinds of decoded calls.
enum ECallKind
{
	CK_Final,
	CK_ByName,   // a virtual or global call
	CK_Delegate,
	CK_Count,
};

// The evaluators of a call node by kind (ZrScriptFastRun.cpp): the call
// writing into the caller's place, and as an operand.
struct FFastCallEval
{
	FFastInto Into;
	FFastEval Eval;
};
extern const FFastCallEval GFastCallEvals[CK_Count];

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
} // namespace ZrFast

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
	const ZrFast::FFastOperand* PureNote = nullptr; // the note such a body leaves (null: none)
	std::vector<ZrFast::FFastStmt> Stmts;
	std::vector<INT> StmtAt; // per code offset: the statement starting there, or -1
	std::vector<std::unique_ptr<ZrFast::FFastNode>> Nodes;
	std::vector<std::unique_ptr<FFastCallSite>> Sites;
	std::vector<std::unique_ptr<const ZrFast::FFastNode*[]>> ArgLists;
	std::vector<std::unique_ptr<ZrFast::FFastCase[]>> CaseLists;
	std::vector<ZrFast::FFastDep> Deps;
};

namespace ZrFast
{
// The evaluators of operator nodes by operation and operand kinds
// (BinaryTable, made on first use), and their quiet forms (GQuietBinary,
// filled with it) (ZrScriptFastOps.cpp).
typedef FFastEval FBinaryTable[OP_Count][K_Count][K_Count];
extern FBinaryTable GQuietBinary;
const FBinaryTable& BinaryTable();

// The operation a native table entry performs, when it is one of the
// integer operators (each takes two ints, finishes and writes 4 bytes) or
// one of the float operators (two floats, finishes, writes 4 bytes).
INT OperatorOf(Native F);

// Decodes F's code into C, replacing what C held (ZrScriptFastDecode.cpp).
void Decode(FScriptFastCode& C, UFunction* F);
} // namespace ZrFast
