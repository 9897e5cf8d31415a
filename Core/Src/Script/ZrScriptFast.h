// The pre-decoded form of script function bodies.
//
// The first time a function body runs, its code is decoded once into a list
// of statements over resolved operands: local and instance variables as
// offsets, constants as values, the integer operators as direct operations,
// calls with their argument expressions. The interpreter then runs that form
// instead of dispatching token by token. The stored code stays what it was:
// every statement or sub-expression the form does not cover runs from the
// code through the token handlers, exactly as before, and the form is made
// again when the code, a layout (Link) or a native slot changes. It is only
// used while the token handlers it stands in for are the built-in ones.
#pragma once

#include "ZrClass.h"
#include "ZrObject.h"
#include "ZrScriptCalls.h"
#include "ZrScriptCore.h"

#include <alloca.h>

#if defined(__GNUC__) && !defined(ZR_SCRIPT_SWITCH_DISPATCH)
#define ZR_SCRIPT_COMPUTED_GOTO 1
#else
#define ZR_SCRIPT_COMPUTED_GOTO 0
#endif

// The decoded form's statements are dispatched by computed goto where the
// compiler offers it; GScriptSwitchDispatch = 1 runs them through the
// portable switch instead (the only dispatch in builds configured with
// ZR_SCRIPT_SWITCH_DISPATCH, where the flag stays 1). The script tests run
// once more with it set (ZR_SCRIPT_SWITCH_DISPATCH=1 in their environment).
extern UBOOL GScriptSwitchDispatch;

class UFunction;

// The jump counter of the current tick (ZrCheckRunaway).
extern INT GScriptRunaway;

// Runs the body of Stack's function (Stack.Code at its start) through its
// decoded form as far as the form goes. Returns 1 when the body's return
// expression was evaluated into Out (Stack.Code then lies just after it),
// 0 when the caller's token loop goes on from Stack.Code (null: the body
// ended). ZeroSize is how much of Buffer the token loop clears before each
// statement. Out may be null only when the caller handles the return itself.
UBOOL ZrRunFastBody(FFrame& Stack, void* Out, BYTE* Buffer, INT ZeroSize);


// The parameters of a call whose arguments the decoded form evaluates: set
// by a decoded call just before it calls CallFunction, taken by the script
// call that finds Stack at Code. Null otherwise.
struct FFastCallSite;
struct FFastCallHandoff
{
	FFrame* Stack = nullptr;
	BYTE* Code = nullptr;
	const FFastCallSite* Site = nullptr;
};
extern FFastCallHandoff GScriptFastCall;

// The frame of a call whose arguments a decoded call evaluated: set by the
// script call just before it runs the body, taken (and cleared) by the
// body's ZrRunFastBody. A body entered any other way starts a new round of
// checks of the decoded forms against their code and native slots.
extern FFrame* GScriptFastCallFrame;

// Evaluates the arguments of a handed-off call into Frame for Function when
// their shape allows it (each a plain 4-byte, non-out parameter); leaves
// Stack.Code on the end-of-parameters token and returns 1. Returns 0 (Stack
// untouched) when the call must step its arguments from the code.
UBOOL ZrFastCallArgs(const FFastCallSite* Site, FFrame& Stack, UFunction* Function, BYTE* Frame);

// The depth of CallFunction calls, and the body recursion counter of the
// current tick (ZrEnterScriptBody).
extern INT GScriptCallDepth;
extern INT GScriptRecurse;

// Destroys a value of Function's return type at Value (one that owns
// memory) and clears it.
void ZrDestroyReturnValue(UFunction* Function, void* Value);

// A zeroed block of Size bytes on the caller's stack, 16-byte aligned (its
// size rounded up to 16, so that small blocks are cleared without a call).
#define ZR_STACK_BLOCK(Var, Size)                                                                                      \
	const SIZE_T Var##Bytes = (SIZE_T(Size) + 15) & ~SIZE_T(15);                                                     \
	BYTE* Var = reinterpret_cast<BYTE*>((reinterpret_cast<PTRINT>(alloca(Var##Bytes + 16)) + 15) & ~PTRINT(15));      \
	ZrZeroStackBlock(Var, Var##Bytes)

// Clears a 16-byte aligned block whose size is a multiple of 16.
inline void ZrZeroStackBlock(BYTE* Block, SIZE_T Bytes)
{
	if (Bytes > 128)
	{
		appMemzero(Block, Bytes);
		return;
	}
	for (SIZE_T i = 0; i < Bytes; i += 16)
	{
		QWORD* Q = reinterpret_cast<QWORD*>(Block + i);
		Q[0] = 0;
		Q[1] = 0;
	}
}

// ZrEnterScriptBody, counted in place while the limit is not reached.
inline UBOOL ZrEnterScriptBodyInline(FFrame& Stack)
{
	if (GScriptRecurse < SCRIPT_RECURSION_LIMIT)
	{
		GScriptRecurse++;
		return 1;
	}
	return ZrEnterScriptBody(Stack);
}

// ZrLeaveScriptBody in place.
inline void ZrLeaveScriptBodyInline()
{
	if (GScriptRecurse > 0)
		GScriptRecurse--;
}

// ZrProbeAllows in place.
inline UBOOL ZrProbeAllowsInline(const UObject* Obj, FName Name)
{
	const INT I = Name.GetIndex();
	if (I < NAME_ProbeMin || I >= NAME_ProbeMax)
		return 1;
	const FStateFrame* SF = Obj->GetStateFrame();
	return !SF || (SF->ProbeMask & (QWORD(1) << (I - NAME_ProbeMin))) != 0;
}

// A debug token follows at the code position (never read past the code).
inline UBOOL ZrAtDebugInfo(const FFrame& Stack)
{
	if (!Stack.Code)
		return 0;
	if (Stack.Node && Stack.Node->Script.Num())
	{
		const BYTE* End = Stack.Node->Script.GetData() + Stack.Node->Script.Num();
		if (Stack.Code >= End)
			return 0;
	}
	return *Stack.Code == EX_DebugInfo;
}

// The body of a script function called on This, Stack being its new frame:
// the remote-call hook, the probe and singular tests and the recursion
// count, then RunFast(Buffer, ZeroSize) (the decoded form; true when it
// wrote the return value) and the token loop for what it leaves. Inlined
// into each caller (a function that allocates on the stack is otherwise
// never inlined).
#if defined(__GNUC__)
#define ZR_ALWAYS_INLINE __attribute__((always_inline))
#else
#define ZR_ALWAYS_INLINE
#endif
template <typename TRunFast>
ZR_ALWAYS_INLINE inline void ZrRunFunctionBody(UObject* This, FFrame& Stack, void* Result, TRunFast&& RunFast)
{
	UFunction* Function = static_cast<UFunction*>(Stack.Node);
	const DWORD Singular = Function->FunctionFlags & FUNC_Singular;
	if (This->ProcessRemoteFunction(Function, Stack.Locals, nullptr) || !ZrProbeAllowsInline(This, Function->GetFName()) ||
	    (This->GetFlags() & Singular))
		return;
	if (!Stack.Code)
		return;
	// The flag is written only for singular functions.
	if (Singular)
		This->SetFlags(Singular);
	const INT ScratchSize = GScriptScratchSize;
	BYTE* Buffer = static_cast<BYTE*>(alloca(ScratchSize));
	if (!ZrEnterScriptBodyInline(Stack))
	{
		if (Singular)
			This->ClearFlags(Singular);
		return;
	}
	// A caller without a result slot (a statement call) gets the scratch.
	void* Out = Result ? Result : Buffer;
	UBOOL Returned = RunFast(Buffer, 12);
	if (!Returned)
	{
		while (Stack.Code && *Stack.Code != EX_Return)
		{
			appMemzero(Buffer, 12);
			ZrStepStatement(Stack, Stack.Object, Buffer);
		}
		if (Stack.Code)
		{
			Stack.Code++;
			if (!Result)
				appMemzero(Buffer, ScratchSize);
			Stack.Step(Stack.Object, Out);
			Returned = 1;
		}
	}
	if (Returned && ZrAtDebugInfo(Stack))
	{
		Stack.Code++;
		GNatives[EX_DebugInfo](Stack.Object, Stack, Out);
	}
	if (Returned && !Result)
		ZrDestroyReturnValue(Function, Buffer);
	if (Singular)
		This->ClearFlags(Singular);
	ZrLeaveScriptBodyInline();
}

// The built-in handlers the decoded form stands in for (null for others).
Native ZrBuiltinTokenHandler(INT Token);
Native ZrBuiltinCallHandler(INT Token);
