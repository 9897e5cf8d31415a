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

#include "ZrScriptCore.h"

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

// The built-in handlers the decoded form stands in for (null for others).
Native ZrBuiltinTokenHandler(INT Token);
Native ZrBuiltinCallHandler(INT Token);
