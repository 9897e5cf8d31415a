// The native tables: every code token, numbered native and conversion is
// entered by number (GNatives) or by cast code (GCasts) from the explicit
// registration functions.
#include "ZrClass.h"
#include "ZrError.h"
#include "ZrObject.h"
#include "ZrScriptCore.h"

Native GNatives[EX_Max];
Native GCasts[CST_Max];
INT GNativeDuplicate = 0;
INT GCastDuplicate = 0;
FNativeLookupFunc GNativeLookupFuncs[NATIVE_LOOKUP_SLOTS];
UBOOL GIsScriptable = 0;

namespace
{
UBOOL GNativesInitialized = 0;
UBOOL GCastsInitialized = 0;

// Enters Func at Index of a table of Count slots, filling the table with the
// filler on its first use; a slot taken twice or an index out of range is
// recorded in Duplicate.
BYTE RegisterIn(Native* Table, INT Count, UBOOL& Initialized, INT& Duplicate, INT Index, Native Func)
{
	if (!Initialized)
	{
		Initialized = 1;
		for (INT i = 0; i < Count; i++)
			Table[i] = &ZrExecUndefined;
	}
	if (Index == INDEX_NONE)
		return 0;
	if (Index < 0 || Index >= Count)
	{
		Duplicate = Index;
		return 0;
	}
	if (Table[Index] != &ZrExecUndefined)
		Duplicate = Index;
	Table[Index] = Func;
	return 0;
}
} // namespace

BYTE GRegisterNative(INT iNative, const Native& Func)
{
	GScriptFastGeneration++;
	return RegisterIn(GNatives, EX_Max, GNativesInitialized, GNativeDuplicate, iNative, Func);
}

BYTE GRegisterCast(INT CastCode, const Native& Func)
{
	return RegisterIn(GCasts, CST_Max, GCastsInitialized, GCastDuplicate, CastCode, Func);
}

void ZrResetNativeTables()
{
	GScriptFastGeneration++;
	GNativesInitialized = GCastsInitialized = 0;
	GNativeDuplicate = GCastDuplicate = 0;
	GRegisterNative(INDEX_NONE, &ZrExecUndefined);
	GRegisterCast(INDEX_NONE, &ZrExecUndefined);
}

UBOOL GRegisterNativeLookup(FNativeLookupFunc Func)
{
	for (INT i = 0; i < NATIVE_LOOKUP_SLOTS; i++)
	{
		if (GNativeLookupFuncs[i] == Func)
			return 1;
		if (!GNativeLookupFuncs[i])
		{
			GNativeLookupFuncs[i] = Func;
			return 1;
		}
	}
	return 0;
}

void ZrExecUndefined(UObject* Context, FFrame& Stack, void* /*Result*/)
{
	guard(ZrExecUndefined);
	// A null context is answered on the frame's object.
	UObject* Target = Context ? Context : Stack.Object;
	if (Target)
		Target->ExecutingBadStateCode(Stack);
	else
		Stack.Logf(NAME_Critical, TEXT("Unknown code token %02X"), INT(Stack.Code[-1]));
	unguard;
}

UBOOL ZrObjectIsA(const UObject* Obj, UClass* Class)
{
	return Obj && Obj->IsA(Class);
}

void ZrSkipExtraParms(FFrame& Stack)
{
	guard(ZrSkipExtraParms);
	const BYTE* Start = Stack.Node ? Stack.Node->Script.GetData() : nullptr;
	const INT Size = Stack.Node ? Stack.Node->Script.Num() : 0;
	if (!Start || !Stack.Code || Stack.Code < Start || Stack.Code >= Start + Size)
	{
		Stack.Code = nullptr;
		return;
	}
	Stack.Logf(NAME_Error, TEXT("More arguments than the native takes"));
	INT Pos = static_cast<INT>(Stack.Code - Start);
	while (Pos < Size && Start[Pos] != EX_EndFunctionParms)
		if (!ZrSkipExpr(Start, Size, Pos))
			break;
	Stack.Code = Pos < Size && Start[Pos] == EX_EndFunctionParms ? const_cast<BYTE*>(Start) + Pos : nullptr;
	unguard;
}

void ZrNativeWrongClass(UObject* Context, FFrame& Stack, UClass* Owner)
{
	guard(ZrNativeWrongClass);
	// The native's own operands are skipped unrun: the call has no effect
	// and leaves its result as the caller prepared it.
	Stack.Logf(NAME_Error, TEXT("Native of class %s called on %s"), Owner ? Owner->GetName() : TEXT("None"),
	           Context ? *Context->GetFullName() : TEXT("None"));
	const BYTE* Start = Stack.Node ? Stack.Node->Script.GetData() : nullptr;
	const INT Size = Stack.Node ? Stack.Node->Script.Num() : 0;
	if (!Start || Stack.Code < Start || Stack.Code >= Start + Size)
	{
		Stack.Code = nullptr;
		return;
	}
	INT Pos = static_cast<INT>(Stack.Code - Start);
	while (Pos < Size && Start[Pos] != EX_EndFunctionParms)
		if (!ZrSkipExpr(Start, Size, Pos))
		{
			Stack.Logf(NAME_Critical, TEXT("Malformed native parameters"));
			return;
		}
	Stack.Code = const_cast<BYTE*>(Start) + Pos;
	if (Pos < Size)
		Stack.Finish();
	unguard;
}
