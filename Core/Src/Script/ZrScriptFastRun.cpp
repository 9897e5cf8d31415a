// The runner of the decoded form (see ZrScriptFastForm.h): the forms by
// function, checked against their code and native slots, the statement
// runner, and the decoded calls with the evaluation of their arguments.
#include "ZrScriptFastForm.h"

#include "ZrClass.h"
#include "ZrCoreInit.h"
#include "ZrObject.h"
#include "ZrProp.h"
#include "ZrScriptCalls.h"

INT GScriptFastGeneration = 0;
UBOOL GScriptFastEnabled = 1;
FFastCallHandoff GScriptFastCall;
FFrame* GScriptFastCallFrame = nullptr;
UBOOL GScriptSwitchDispatch = !ZR_SCRIPT_COMPUTED_GOTO;

namespace ZrFast
{
namespace
{
// What a variable token of the operand leaves in the globals.
ZR_ALWAYS_INLINE inline void NoteOperand(const FFastOperand& O, FFastRun& R)
{
	if (O.Kind == K_Local)
		NoteVariable(O.Prop, R.Locals + O.Value, nullptr);
	else
		NoteVariable(O.Prop, reinterpret_cast<BYTE*>(R.Object) + O.Value, R.Object);
}

UBOOL FitArgs(const FFastCallSite& Site, UFunction* Function);
inline UBOOL ArgsFit(const FFastCallSite& Site, UFunction* Function);
inline UBOOL DirectFit(const FFastCallSite& Site, UFunction* Function);
ZR_ALWAYS_INLINE inline void CallDecoded(UObject* This, FFrame& Stack, void* Result, UFunction* F, const FFastCallSite& S, FFastRun& R);

// A call: the function looked up as the call token does, then, for a
// script function whose arguments the decoded form evaluates, the call
// run here (CallDecoded), otherwise CallFunction with the arguments handed
// to the decoded form.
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
} // namespace

const FFastCallEval GFastCallEvals[CK_Count] = {
    {&IntoCall<CK_Final>, &EvalCall<CK_Final>},
    {&IntoCall<CK_ByName>, &EvalCall<CK_ByName>},
    {&IntoCall<CK_Delegate>, &EvalCall<CK_Delegate>},
};

/*-----------------------------------------------------------------------------
    The forms.
-----------------------------------------------------------------------------*/

namespace
{
// The forms by slot and the free slots. Never destroyed: forms stay
// reachable until the process ends, whatever static destructors run first.
TArray<FScriptFastCode*>& GFastCodes = *new TArray<FScriptFastCode*>();
TArray<INT>& GFreeFastSlots = *new TArray<INT>();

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
} // namespace ZrFast

UBOOL ZrRunFastBody(FFrame& Stack, void* Out, BYTE* Buffer, INT ZeroSize)
{
	using namespace ZrFast;
	const UBOOL FromSite = &Stack == GScriptFastCallFrame;
	GScriptFastCallFrame = nullptr;
	if (!FromSite)
		GFastVerifyRound++;
	UFunction* F = FlagCast<UFunction, CLASS_IsAUFunction>(Stack.Node);
	return F && RunForm(F, Stack, Out, Buffer, ZeroSize, FromSite);
}

void ZrFreeFastCode(UFunction* Function)
{
	using namespace ZrFast;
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

namespace ZrFast
{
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
} // namespace ZrFast

UBOOL ZrFastCallArgs(const FFastCallSite* Site, FFrame& Stack, UFunction* Function, BYTE* Frame)
{
	using namespace ZrFast;
	if (!ArgsFit(*Site, Function))
		return 0;
	FFastRun R{&Stack, Stack.Object, Stack.Locals};
	EvalCallArgs(*Site, R, Frame);
	return 1;
}
