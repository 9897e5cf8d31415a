// The pieces of the script machine that the object system touches: the
// execution frames, the native tables by number and by name. The machine
// itself fills these in.
#pragma once

#include "CoreTypes.h"

class UObject;
class UStruct;
class UState;
class UFunction;

// A native entry: a member function of UObject taking a frame and a result.
struct FFrame;
typedef void (UObject::*Native)(FFrame& Stack, void* Result);

// The number of slots of the native table by number.
enum
{
	EX_Max = 0x1000
};

/*-----------------------------------------------------------------------------
    Frames.
-----------------------------------------------------------------------------*/

// A script execution frame: the struct whose code runs, the object, the
// code position and the locals.
struct FFrame
{
	UStruct* Node = nullptr;
	UObject* Object = nullptr;
	BYTE* Code = nullptr;
	BYTE* Locals = nullptr;

	FFrame(UObject* InObject) : Object(InObject) {}
	FFrame(UObject* InObject, UStruct* InNode, BYTE* InCode, BYTE* InLocals)
	    : Node(InNode), Object(InObject), Code(InCode), Locals(InLocals)
	{
	}
};

// An object's state frame.
struct FStateFrame : public FFrame
{
	UState* StateNode = nullptr;
	QWORD ProbeMask = ~QWORD(0);
	INT LatentAction = 0;

	// Node and state node are the object's class; no code, no locals.
	explicit FStateFrame(UObject* InObject);
};

/*-----------------------------------------------------------------------------
    Native tables.
-----------------------------------------------------------------------------*/

// The native table by number; empty slots are null.
extern Native GNatives[EX_Max];
// A second registration of an index or of a cast code (0 = none).
extern INT GNativeDuplicate;
extern INT GCastDuplicate;
// Stores a native under a number (-1: by name only); returns 0.
BYTE GRegisterNative(INT iNative, const Native& Func);

// A lookup function answers a native's or a class pointer's name with its
// address, or null.
typedef void* (*FNativeLookupFunc)(const TCHAR* Name);
enum
{
	NATIVE_LOOKUP_SLOTS = 128
};
extern FNativeLookupFunc GNativeLookupFuncs[NATIVE_LOOKUP_SLOTS];
// Puts Func in the first free slot (once); false when the table is full.
UBOOL GRegisterNativeLookup(FNativeLookupFunc Func);

// Set once script may run.
extern UBOOL GIsScriptable;
