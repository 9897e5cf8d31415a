// Function calls from script and from native code, the body runner of
// script functions, delegates, the out-operand references, and the tokens
// that create objects, mark iterators and discard string values.
#include "ZrClass.h"
#include "ZrCoreClasses.h"
#include "ZrCoreInit.h"
#include "ZrError.h"
#include "ZrEventCall.h"
#include "ZrLaunchGlobals.h"
#include "ZrObject.h"
#include "ZrPlatform.h"
#include "ZrProp.h"
#include "ZrScriptCalls.h"
#include "ZrScriptCore.h"
#include "ZrScriptFast.h"

#include <alloca.h>

// Calls now nested through CallFunction. It also limits how deep calls are still counted and
// timed.
INT GScriptCallDepth = 0;

// Destroys a return value that nobody will read. Types without CPF_NeedCtorLink own nothing and
// are left as they are.
void ZrDestroyReturnValue(UFunction* Function, void* Value)
{
	UProperty* Ret = Function->GetReturnProperty();
	if (Ret && (Ret->PropertyFlags & CPF_NeedCtorLink))
	{
		Ret->DestroyValue(Value);
		// The old pointers are wiped, so a second destroy or a reuse of the buffer does not meet
		// freed memory.
		appMemzero(Value, Ret->GetSize());
	}
}


/*-----------------------------------------------------------------------------
    Out operands.
-----------------------------------------------------------------------------*/

UBOOL FScriptOutRef::Capture(INT Size)
{
	// Must run right after the operand was stepped, since it reads the globals that expression
	// left. A return of 0 means no place was recorded.
	Addr = GPropAddr;
	Path.Clear();
	if (!Addr)
		return 0;
	const FScriptElemPath& P = GPropElemPath;
	if (P.Depth > SCRIPT_MAX_ELEM_PATH)
	{
		// Nested too deep to look up again: the write goes nowhere.
		Addr = nullptr;
		return 0;
	}
	// The element path may belong to some other array access in the same expression, so it is kept
	// only when it leads to the element that holds the address.
	if (BYTE* Element = P.Resolve())
	{
		const INT ElementSize = P.Level[P.Depth - 1].Size;
		// All Size bytes must lie within the element. With an element at 1000 of 24 bytes, an
		// address of 1008 and a Size of 4 end at 1012, before 1024, so the path is kept.
		if (Addr >= Element && Addr + Size <= Element + ElementSize)
		{
			Path = P;
			// The innermost offset becomes the distance into the element, 8 in that case, so that
			// resolving leads to the member and not to the start of the element.
			Path.Level[Path.Depth - 1].Offset = INT(Addr - Element);
		}
	}
	return 1;
}

BYTE* FScriptOutRef::Resolve() const
{
	// With a path, the place is looked up in the array as it is now, and callers test the outcome
	// for null. Without one, the captured address is used as it stands.
	return Path.Root ? Path.Resolve() : Addr;
}

/*-----------------------------------------------------------------------------
    Probe test.
-----------------------------------------------------------------------------*/

UBOOL ZrProbeAllows(const UObject* Obj, FName Name)
{
	return ZrProbeAllowsInline(Obj, Name);
}

UBOOL ZrDelegateTargetFits(UFunction* Target, UFunction* Signature)
{
	// With either function missing there is nothing to compare, and the call is let through.
	if (!Target || !Signature || appSameFunctionShape(Target, Signature))
		return 1;
	static TArray<UFunction*> Warned;
	// The list is keyed by target alone, so a target that mismatches several signatures is
	// reported for the first one.
	if (Warned.FindItemIndex(Target) == INDEX_NONE)
	{
		// Kept by pointer only to warn once: never followed.
		Warned.AddItem(Target);
		GLog->Logf(NAME_Warning, TEXT("Delegate of %s not called: %s takes other parameters"),
		           *Signature->GetPathName(), *Target->GetPathName());
	}
	return 0;
}

INT ZrGetCallDepth()
{
	return GScriptCallDepth;
}

// Moves the frame past a call's arguments without evaluating them, for calls that will not run. A
// null Code afterwards ends the body.
void ZrSkipCallParms(FFrame& Stack)
{
	guard(ZrSkipCallParms);
	const BYTE* Start = Stack.Node ? Stack.Node->Script.GetData() : nullptr;
	const INT Size = Stack.Node ? Stack.Node->Script.Num() : 0;
	// Code that does not lie inside the node's script cannot be walked, so the frame is stopped.
	if (!Start || Stack.Code < Start || Stack.Code >= Start + Size)
	{
		Stack.Code = nullptr;
		return;
	}
	INT Pos = static_cast<INT>(Stack.Code - Start);
	// ZrSkipExpr moves Pos over one whole expression at a time. Searching for the end token byte
	// by byte would stop too early on an operand byte of the same value.
	while (Pos < Size && Start[Pos] != EX_EndFunctionParms)
		if (!ZrSkipExpr(Start, Size, Pos))
		{
			Stack.Reportf(NAME_Critical, TEXT("Malformed call parameters"));
			Stack.Code = nullptr;
			return;
		}
	Stack.Code = const_cast<BYTE*>(Start) + Pos;
	// If the script ran out before an end token, Code is left at its end and there is nothing to
	// finish.
	if (Pos < Size)
		Stack.Finish();
	unguard;
}

/*-----------------------------------------------------------------------------
    CallFunction.
-----------------------------------------------------------------------------*/

namespace
{
// ProcessInternal's work, inlined into the script call.
ZR_ALWAYS_INLINE inline void RunFunctionBody(UObject* This, FFrame& Stack, void* Result)
{
	// The lambda already holds the frame and Result, so ZrRunFunctionBody has to supply just the
	// buffer and its size.
	ZrRunFunctionBody(This, Stack, Result,
	                  [&](BYTE* Buffer, INT ZeroSize) { return ZrRunFastBody(Stack, Result, Buffer, ZeroSize); });
}
} // namespace

namespace
{
// The script half of CallFunction: parameters into a fresh block, the body
// (unless Skip), the out parameters back, the block's values destroyed.
void CallScriptFunction(UObject* This, FFrame& Stack, void* Result, UFunction* Function, UBOOL Skip)
{
	const INT Size = Function->GetPropertiesSize() < 0 ? 0 : Function->GetPropertiesSize();
	ZR_STACK_BLOCK(Frame, Size);
	// The new frame starts at the first byte of the function, with Frame as its locals. Parameters
	// and locals share this block, addressed by property offset.
	FFrame NewStack(This, Function, 0, Frame);

	// One out argument: the parameter whose slot holds the final value, and the caller's place to
	// copy it to.
	struct FOutRecord
	{
		UProperty* Parm;
		FScriptOutRef Ref;
	};
	// At least one, so the allocation below is not of zero bytes.
	const INT MaxOuts = Function->NumParms > 0 ? Function->NumParms : 1;
	FOutRecord* Outs = static_cast<FOutRecord*>(alloca(sizeof(FOutRecord) * MaxOuts));
	INT NumOuts = 0;

	UBOOL ArgsDone = 0;
	if (GScriptFastCall.Stack == &Stack)
	{
		// A decoded call: its arguments may be evaluated from their decoded
		// form, straight into their slots.
		const FFastCallHandoff Handoff = GScriptFastCall;
		// Cleared before any argument runs, so a nested call made by an argument cannot pick up
		// this hand-off.
		GScriptFastCall.Stack = nullptr;
		// The code position must match as well, which ties the hand-off to this very call. If
		// ZrFastCallArgs is not tried or returns 0, the tokens are evaluated in the ordinary way
		// below.
		ArgsDone = Handoff.Code == Stack.Code && Size > 0 && ZrFastCallArgs(Handoff.Site, Stack, Function, Frame);
	}
	if (ArgsDone)
		Stack.Code++;
	else if (Size == 0)
		Stack.Code++;
	else
	{
		// Arguments are matched to parameters by position, so the children list has to begin with
		// the parameters in declared order.
		UField* Field = Function->Children;
		while (*Stack.Code != EX_EndFunctionParms)
		{
			UProperty* Parm = FlagCast<UProperty, CLASS_IsAUProperty>(Field);
			if (!Parm || !(Parm->PropertyFlags & CPF_Parm))
			{
				Stack.Reportf(NAME_Critical, TEXT("Too many parameters in call to %s"), Function->GetName());
				return;
			}
			// Cleared for each argument, so a literal is not taken for the variable that an
			// earlier argument named.
			GPropAddr = nullptr;
			GPropObject = nullptr;
			GPropElemPath.Clear();
			Stack.Step(Stack.Object, Frame + Parm->Offset);
			if (UBoolProperty* Bool = FlagCast<UBoolProperty, CLASS_IsAUBoolProperty>(Parm))
			{
				// The body tests a bool through its bit mask, so a true value has to be stored as
				// that mask: with a mask of 4, an incoming 1 becomes 4.
				DWORD* Slot = reinterpret_cast<DWORD*>(Frame + Parm->Offset);
				*Slot = *Slot ? Bool->BitMask : 0;
			}
			// An out argument without an address, such as a literal, is passed by value and
			// nothing is copied back.
			if ((Parm->PropertyFlags & CPF_OutParameter) && GPropAddr && NumOuts < MaxOuts)
			{
				FOutRecord& R = Outs[NumOuts];
				// The array is raw stack memory, so the record is constructed in place before use.
				new (&R) FOutRecord();
				R.Parm = Parm;
				// When Capture fails the count stays put, and the next out argument reuses the
				// record.
				if (R.Ref.Capture(Parm->GetSize()))
					NumOuts++;
				if (GPropObject && GProperty && (GProperty->PropertyFlags & CPF_Net))
					GPropObject->NetDirty(GProperty);
			}
			Field = Field->Next;
		}
		Stack.Code++;
	}
	// Debug info that follows the argument list belongs to the caller, so it runs on the caller's
	// frame before the body starts.
	if (ZrAtDebugInfo(Stack))
	{
		Stack.Code++;
		GNatives[EX_DebugInfo](Stack.Object, Stack, nullptr);
	}
	// With Skip set, the arguments have still been evaluated, which moves the caller's code on;
	// the copy-back and destruction below also still happen.
	if (!Skip)
	{
		GScriptFastCallFrame = ArgsDone ? &NewStack : nullptr;
		guard(UObject::ProcessInternal);
		RunFunctionBody(This, NewStack, Result);
		unguard;
		GScriptFastCallFrame = nullptr;
	}
	// Places are resolved just now because the body may have resized the arrays they lie in. The
	// backward order decides a tie: when one variable is passed for two out parameters, the
	// earlier parameter is written last and wins.
	for (INT i = NumOuts - 1; i >= 0; i--)
		if (BYTE* Dest = Outs[i].Ref.Resolve())
			Outs[i].Parm->CopyCompleteValue(Dest, Frame + Outs[i].Parm->Offset);
	// Must follow the copy-back, which reads out values from this block. Parameters and locals in
	// the constructor list are both destroyed.
	for (UProperty* P = Function->ConstructorLink; P; P = P->ConstructorLinkNext)
		P->DestroyValue(Frame + P->Offset);
}
} // namespace

namespace
{
// Runs a native whose arguments the remote-call hook has already evaluated
// into Parms: the native reads them through parameter tokens of a code
// block of its own, so that no argument expression runs a second time.
void CallNativeFromParms(UObject* This, UFunction* Function, BYTE* Parms, void* Result)
{
	TArray<BYTE> Code;
	// The walk stops at the return value or the first local, so parameters have to come first
	// among the function's properties.
	for (TFieldIterator<UProperty> It(Function); It && (It->PropertyFlags & (CPF_Parm | CPF_ReturnParm)) == CPF_Parm;
	     ++It)
	{
		// Five bytes per parameter, the token and a four-byte reference, then two closing tokens:
		// two parameters give 12 bytes.
		Code.AddItem(BYTE(EX_NativeParm));
		const DWORD Ref = appEncodeScriptObject(*It);
		const INT At = Code.Add(4);
		appMemcpy(&Code(At), &Ref, 4);
	}
	Code.AddItem(BYTE(EX_EndFunctionParms));
	Code.AddItem(BYTE(EX_Nothing));
	FFrame NativeStack(This, Function, 0, Parms);
	// Taken once the array is complete, since adding to it may move its memory.
	NativeStack.Code = Code.GetData();
	Function->Func(This, NativeStack, Result);
}

// Destroys the argument values the hook evaluated into Parms.
void DestroyTakenParms(UFunction* Function, BYTE* Parms)
{
	// Same walk as above, so the return value is left alone; it belongs to Result.
	for (TFieldIterator<UProperty> It(Function); It && (It->PropertyFlags & (CPF_Parm | CPF_ReturnParm)) == CPF_Parm;
	     ++It)
		It->DestroyValue(Parms + It->Offset);
}
} // namespace

void UObject::CallFunction(FFrame& Stack, void* Result, UFunction* Function)
{
	guard(UObject::CallFunction);
	GScriptCallDepth++;
	// A call statement: the value returned into the statement buffer is
	// nobody's, and is destroyed here.
	const UBOOL bDiscard = Result && Result == GScriptStatementBuffer;
	// Read once, so a profiling switch flipped during the call cannot pair an end time with a
	// start that was not taken.
	const UBOOL Profiling = GIsScriptProfiling;
	const DWORD Start = Profiling ? appScriptCycles() : 0;
	// A numbered native reads its own operands from the caller's frame, so no parameter block is
	// built.
	if (Function->iNative)
		Function->Func(this, Stack, Result);
	else if (Function->FunctionFlags & FUNC_Native)
	{
		// The remote hook fills the block itself when it sends or records
		// the call; when it has taken the arguments (the code moved on), a
		// call that runs here runs from the block.
		BYTE* Scratch = static_cast<BYTE*>(alloca(1024));
		BYTE* const Before = Stack.Code;
		const UBOOL bAbsorbed = ProcessRemoteFunction(Function, Scratch, &Stack);
		// A changed code position is the sign that the hook evaluated the arguments itself.
		// Evaluating them again would repeat their side effects.
		const UBOOL bTaken = Stack.Code != Before;
		if (!bAbsorbed)
		{
			if (bTaken && Function->Func)
				CallNativeFromParms(this, Function, Scratch, Result);
			if (bTaken)
			{
				// The native has finished with the block by now, so the argument values can go.
				// The end token is then passed, unless the code was stopped.
				DestroyTakenParms(Function, Scratch);
				if (Stack.Code)
					Stack.Finish();
			}
			else if (Function->Func)
				Function->Func(this, Stack, Result);
			else
				ZrSkipCallParms(Stack);
		}
		else
		{
			if (bTaken)
				DestroyTakenParms(Function, Scratch);
			// The hook dealt with the call, so the body is skipped. This steps over whatever is
			// left of the argument list.
			CallScriptFunction(this, Stack, Result, Function, 1);
		}
	}
	else
		CallScriptFunction(this, Stack, Result, Function, 0);
	if (bDiscard)
		ZrDestroyReturnValue(Function, Result);
	// Deeper calls are neither counted nor timed. CallCount rises within the depth limit even when
	// profiling is off.
	if (GScriptCallDepth <= GMaxScriptProfilingStackDepth)
	{
		if (Profiling)
			Function->CycleCount += DWORD(appScriptCyclesSince(Start));
		Function->CallCount++;
	}
	GScriptCallDepth--;
	unguard;
}

/*-----------------------------------------------------------------------------
    ProcessInternal.
-----------------------------------------------------------------------------*/

void UObject::ProcessInternal(FFrame& Stack, void* Result)
{
	guard(UObject::ProcessInternal);
	RunFunctionBody(this, Stack, Result);
	unguard;
}

/*-----------------------------------------------------------------------------
    ProcessEvent and delegates from native code.
-----------------------------------------------------------------------------*/

void UObject::ProcessEvent(UFunction* Function, void* Parms, void*)
{
	guard(UObject::ProcessEvent);
	// On these early exits Parms stays as the caller filled it, so a return value in it should be
	// preset.
	if (!GIsScriptable || !Function || !ZrProbeAllows(this, Function->GetFName()) || IsPendingKill() ||
	    Function->iNative != 0)
		return;
	// Parms already holds evaluated values, so there is no frame to hand over, unlike in
	// CallFunction.
	if ((Function->FunctionFlags & FUNC_Native) && ProcessRemoteFunction(Function, Parms, nullptr))
		return;
	if (!Function->Func)
		return;
	const UBOOL bOutermost = ++GScriptEntryTag == 1;
	const DWORD EntryCycles = bOutermost ? appScriptCycles() : 0;
	const INT Size = Function->GetPropertiesSize() < 0 ? 0 : Function->GetPropertiesSize();
	// Clamped, so the copies in and out stay within the block.
	const INT ParmsSize = Function->ParmsSize <= Size ? Function->ParmsSize : Size;
	// At least 16 bytes, which gives a function without properties somewhere to write a result.
	ZR_STACK_BLOCK(Frame, Size < 16 ? 16 : Size);
	// A plain byte copy: strings and arrays inside the parameters stay owned by the caller and are
	// just borrowed while the function runs.
	if (Parms && ParmsSize)
		appMemcpy(Frame, Parms, ParmsSize);
	FFrame NewStack(this, Function, 0, Frame);
	// A native reads its parameters as operands: a code stream that names
	// each parameter of the block in order, then the end of the list.
	BYTE NativeCode[2 + 5 * 64];
	if (Function->FunctionFlags & FUNC_Native)
	{
		INT At = 0;
		for (TFieldIterator<UProperty> It(Function); It && (It->PropertyFlags & CPF_Parm); ++It)
		{
			// The return value is no operand, as natives write it through the result pointer. The
			// size test keeps two bytes free for the closing tokens: 64 entries of 5 bytes fill
			// 320 of the 322.
			if ((It->PropertyFlags & CPF_ReturnParm) || At + 5 > INT(sizeof(NativeCode)) - 2)
				continue;
			const DWORD Ref = appEncodeScriptObject(*It);
			NativeCode[At++] = EX_LocalVariable;
			appMemcpy(NativeCode + At, &Ref, sizeof(Ref));
			At += INT(sizeof(Ref));
		}
		NativeCode[At++] = EX_EndFunctionParms;
		NativeCode[At++] = EX_Nothing;
		NewStack.Code = NativeCode;
	}
	// Without a return value inside the block, the start of the block serves as a place to write.
	BYTE* ReturnAddr = Function->ReturnValueOffset < Size ? Frame + Function->ReturnValueOffset : Frame;
	Function->Func(this, NewStack, ReturnAddr);
	// Copied back as bytes, so out values, and a return value lying within the parameters, reach
	// the caller along with ownership of what they hold.
	if (Parms && ParmsSize)
		appMemcpy(Parms, Frame, ParmsSize);
	// Just the locals are destroyed. Values below ParmsSize were handed back above, and destroying
	// them would free memory the caller still uses.
	for (UProperty* P = Function->ConstructorLink; P; P = P->ConstructorLinkNext)
		if (P->Offset >= ParmsSize)
			P->DestroyValue(Frame + P->Offset);
	if (--GScriptEntryTag == 0 && bOutermost)
		GScriptCycles += appScriptCyclesSince(EntryCycles);
	unguard;
}

void UObject::ProcessDelegate(FName DelegateName, FScriptDelegate* Delegate, const FMemberEvent& Shape, void* Parms,
                              void*)
{
	guard(UObject::ProcessDelegate);
	// A binding to a destroyed object is cleared in the delegate itself, so later calls treat it
	// as unbound too.
	if (Delegate->Object && Delegate->Object->IsPendingKill())
	{
		Delegate->Object = nullptr;
		Delegate->FunctionName = NAME_None;
	}
	// An unbound delegate runs the function of the delegate's own name on this object, which acts
	// as its default body.
	if (!Delegate->Object)
	{
		if (UFunction* F = FindFunctionChecked(DelegateName))
			appCallShapedEvent(this, F, Shape, Parms);
	}
	else if (UFunction* F = Delegate->Object->FindFunctionChecked(Delegate->FunctionName))
		appCallShapedEvent(Delegate->Object, F, Shape, Parms);
	unguard;
}

void UObject::ProcessState(FLOAT) {}

UBOOL UObject::ProcessRemoteFunction(UFunction*, void*, FFrame*)
{
	// Not absorbed and the frame untouched, so CallFunction goes on to run the native here with
	// its arguments unread.
	return 0;
}

/*-----------------------------------------------------------------------------
    Call tokens.
-----------------------------------------------------------------------------*/

namespace
{
// Calls Function on Obj for the frame, or skips the call's parameters when
// the function is missing (a warning was logged).
void CallOrSkip(UObject* Obj, FFrame& Stack, void* Result, UFunction* Function)
{
	// A missing function still has its arguments in the code. Leaving them would make the frame
	// run them as statements.
	if (Function)
		Obj->CallFunction(Stack, Result, Function);
	else
		ZrSkipCallParms(Stack);
}

void execVirtualFunction(UObject* Context, FFrame& Stack, void* Result)
{
	// The code holds just a name, so the function is looked up on the actual object at each call.
	const FName Name = Stack.ReadName();
	CallOrSkip(Context, Stack, Result, Context->FindFunctionChecked(Name, 0));
}

void execFinalFunction(UObject* Context, FFrame& Stack, void* Result)
{
	UObject* Obj = Stack.ReadObject();
	UFunction* F = FlagCast<UFunction, CLASS_IsAUFunction>(Obj);
	// The function is fixed in the code, so nothing else ties it to this object. When the object
	// came through a context expression, its class must derive from the function's owner.
	if (F && Context == GScriptContextOn.Object && !ZrContextHasMemberSlow(Context, Stack, F->GetOwnerClass(), F))
	{
		// The call is dropped, so the result is zeroed to keep the caller from reading leftover
		// bytes.
		if (UProperty* Ret = Result ? F->GetReturnProperty() : nullptr)
			appMemzero(Result, Ret->GetSize());
		F = nullptr;
	}
	CallOrSkip(Context, Stack, Result, F);
}

void execGlobalFunction(UObject* Context, FFrame& Stack, void* Result)
{
	const FName Name = Stack.ReadName();
	// Differs from execVirtualFunction just in the second argument of the lookup.
	CallOrSkip(Context, Stack, Result, Context->FindFunctionChecked(Name, 1));
}

// The delegate's call when its target takes the signature's parameters.
void CallDelegateTarget(UObject* Obj, FFrame& Stack, void* Result, UFunction* Function, UProperty* D)
{
	UFunction* Sig = D ? static_cast<UDelegateProperty*>(D)->SignatureFunction : nullptr;
	if (Function && Sig && !ZrDelegateTargetFits(Function, Sig))
	{
		// Sized by the signature, not the target, because the calling code expects the signature's
		// return type.
		if (UProperty* Ret = Result ? Sig->GetReturnProperty() : nullptr)
			appMemzero(Result, Ret->GetSize());
		Function = nullptr;
	}
	CallOrSkip(Obj, Stack, Result, Function);
}

void execDelegateFunction(UObject* Context, FFrame& Stack, void* Result)
{
	// Both operands are read before any decision, so Code stands at the arguments on all paths.
	UProperty* D = static_cast<UProperty*>(Stack.ReadObject());
	const FName Name = Stack.ReadName();
	// A delegate of another class read through a context: the call goes by
	// name, as for an unbound delegate.
	if (D && !ZrContextHasField(Context, Stack, D))
		D = nullptr;
	FScriptDelegate* Value = D ? reinterpret_cast<FScriptDelegate*>(reinterpret_cast<BYTE*>(Context) + D->Offset)
	                           : nullptr;
	if (Value && Value->Object && Value->Object->IsPendingKill())
	{
		Value->Object = nullptr;
		Value->FunctionName = NAME_None;
	}
	// D goes along even when the delegate is unbound, so the function found by name is held to the
	// signature too.
	if (!Value || !Value->Object)
		CallDelegateTarget(Context, Stack, Result, Context->FindFunctionChecked(Name), D);
	else
	{
		UObject* Target = Value->Object;
		CallDelegateTarget(Target, Stack, Result, Target->FindFunctionChecked(Value->FunctionName), D);
	}
}

void execDelegateProperty(UObject* Context, FFrame& Stack, void* Result)
{
	// The name is read before Result is tested, so the code moves on even when nobody wants the
	// value.
	const FName Name = Stack.ReadName();
	if (!Result)
		return;
	FScriptDelegate* D = static_cast<FScriptDelegate*>(Result);
	// NAME_None stands for an unbound delegate and gets no object; any other name is bound to the
	// current context.
	D->Object = Name == NAME_None ? nullptr : Context;
	D->FunctionName = Name;
}

void execLetDelegate(UObject*, FFrame& Stack, void*)
{
	GPropAddr = nullptr;
	GPropObject = nullptr;
	GProperty = nullptr;
	Stack.Step(Stack.Object, nullptr);
	// Saved before the right side runs, as that may overwrite GPropAddr. The left side is stepped
	// without a result because just its place is wanted.
	BYTE* Addr = GPropAddr;
	FScriptDelegate Value;
	Stack.Step(Stack.Object, &Value);
	// Without a destination the value is dropped, but the right side has still been evaluated and
	// the code has moved past it.
	if (Addr)
	{
		FScriptDelegate* D = reinterpret_cast<FScriptDelegate*>(Addr);
		D->FunctionName = Value.FunctionName;
		D->Object = Value.Object;
	}
}

} // namespace

// Gives the built-in handler for the four call tokens and null for other tokens, including the two
// delegate value tokens registered below.
Native ZrBuiltinCallHandler(INT Token)
{
	switch (Token)
	{
	case EX_VirtualFunction: return &execVirtualFunction;
	case EX_FinalFunction: return &execFinalFunction;
	case EX_GlobalFunction: return &execGlobalFunction;
	case EX_DelegateFunction: return &execDelegateFunction;
	default: return nullptr;
	}
}

void RegisterCallNatives()
{
	guard(RegisterCallNatives);
	GRegisterNative(EX_VirtualFunction, &execVirtualFunction);
	GRegisterNative(EX_FinalFunction, &execFinalFunction);
	GRegisterNative(EX_GlobalFunction, &execGlobalFunction);
	GRegisterNative(EX_DelegateFunction, &execDelegateFunction);
	GRegisterNative(EX_DelegateProperty, &execDelegateProperty);
	GRegisterNative(EX_LetDelegate, &execLetDelegate);
	unguard;
}
