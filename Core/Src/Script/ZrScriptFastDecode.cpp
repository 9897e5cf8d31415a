// The decoder of the decoded form (see ZrScriptFastForm.h): a function's
// code read once into statements over resolved operands, operator and call
// nodes and the nodes stepped from the code, then the statements computed
// in place put on quiet evaluators.
#include "ZrScriptFastForm.h"

#include "ZrClass.h"
#include "ZrObject.h"
#include "ZrProp.h"

namespace ZrFast
{
namespace
{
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
		const FFastCallEval& E = GFastCallEvals[Site->IsFinal ? CK_Final : Site->IsDelegate ? CK_Delegate : CK_ByName];
		N->Into = E.Into;
		N->Eval = E.Eval;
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
} // namespace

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
} // namespace ZrFast
