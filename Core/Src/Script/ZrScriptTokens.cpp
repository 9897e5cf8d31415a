// The expression and statement tokens: variables, arrays, struct members,
// contexts, assignment, control flow, constants, casts and the extended
// native prefixes. Each handler sits in GNatives at its token byte.
#include "ZrClass.h"
#include "ZrError.h"
#include "ZrObject.h"
#include "ZrProp.h"
#include "ZrScriptCalls.h"
#include "ZrScriptCore.h"
#include "ZrScriptFast.h"

#include <alloca.h>

extern INT GScriptScratchSize;

namespace
{
// The most elements and bytes script may grow one dynamic array to.
constexpr INT MaxScriptArrayNum = 1 << 24;
constexpr SQWORD MaxScriptArrayBytes = SQWORD(1) << 28;

// The inner property of a dynamic array property, when the property kind
// carries one.
template <class T> UProperty* InnerOf(T* P)
{
	// The test is made at compile time, so a property type without an Inner member still compiles
	// and yields null.
	if constexpr (requires { P->Inner; })
		return P ? P->Inner : nullptr;
	else
		return nullptr;
}

UProperty* ArrayInner(UProperty* P)
{
	// The class is checked before the cast. Callers take a null inner property to mean that the
	// variable is not a dynamic array.
	UArrayProperty* A = P && P->IsA(UArrayProperty::StaticClass()) ? static_cast<UArrayProperty*>(P) : nullptr;
	return InnerOf(A);
}

const TCHAR* PropName(UProperty* P)
{
	return P ? P->GetName() : TEXT("None");
}

UBOOL IsPendingKillObject(UObject* Obj)
{
	return Obj && Obj->IsPendingKill();
}

// The value of a variable token into Result: every element, except an object
// variable whose object is pending kill (Result keeps what it held).
inline void CopyVariable(UProperty* P, BYTE* Addr, void* Result, UBOOL PendingKillRule)
{
	// A variable that is a statement of its own: its value is read by
	// nothing, and a copy that owns memory would never be destroyed.
	if (!Result || Result == GScriptStatementBuffer)
		return;
	const BYTE Kind = P->GetScriptCopyKind();
	if (Kind == UProperty::SCK_Dword)
	{
		appWriteUnaligned<DWORD>(Result, appReadUnaligned<DWORD>(Addr));
		return;
	}
	// Keeping what Result held works because callers preset it: execContext starts from a null
	// object, so a variable whose object is pending kill reads as None there. Default values are
	// read with the rule off.
	if (PendingKillRule &&
	    (Kind == UProperty::SCK_Object || (Kind == UProperty::SCK_Generic && P->ArrayDim == 1 &&
	                                       (P->GetClass()->ClassFlags & CLASS_IsAUObjectProperty))))
	{
		UObject* Obj = appReadUnaligned<UObject*>(Addr);
		if (IsPendingKillObject(Obj))
			return;
	}
	P->CopyScriptValue(Result, Addr);
}

// Destroys every value of a struct block that needs it.
void DestroyStructValue(UStruct* S, BYTE* Data)
{
	// Static arrays are destroyed element by element: with Offset 8 and ElementSize 12, element 2
	// lies at 8 + 24 = 32.
	for (TFieldIterator<UProperty> It(S); It; ++It)
		for (INT i = 0; i < It->ArrayDim; i++)
			It->DestroyValue(Data + It->Offset + i * It->ElementSize);
}

// A temporary on the native stack for a struct value; the size is checked
// by the verifier and clamped here.
INT TempSize(UStruct* S)
{
	// A null struct or a negative size gives 0. Callers add 16 bytes, so the block they allocate
	// is never empty.
	const INT Size = S ? S->GetPropertiesSize() : 0;
	return Size < 0 ? 0 : (Size > SCRIPT_MAX_FRAME ? SCRIPT_MAX_FRAME : Size);
}

// Resizes a dynamic array to NewNum elements: new ones zeroed, surplus ones
// destroyed from the last down; the bytes cleared count toward the runaway
// limit.
void ResizeArray(FFrame& Stack, FArray* Array, UProperty* Inner, INT NewNum)
{
	const INT Size = Inner ? Inner->ElementSize : 0;
	if (Size <= 0)
		return;
	const INT OldNum = Array->Num();
	// Growing and shrinking both cost the difference in bytes: going from 10 to 4 elements of 12
	// bytes charges 72. The charge comes before the work.
	ZrChargeScriptWork(Stack, SQWORD(NewNum > OldNum ? NewNum - OldNum : OldNum - NewNum) * Size);
	if (NewNum > OldNum)
	{
		const INT Index = Array->Add(NewNum - OldNum, Size);
		// Zeroed bytes stand for an empty value, so a later copy or DestroyValue never meets
		// leftover memory.
		appMemzero(static_cast<BYTE*>(Array->GetData()) + SQWORD(Index) * Size, SQWORD(NewNum - OldNum) * Size);
	}
	else if (NewNum < OldNum)
	{
		// Remove is given an element size and no property, so it cannot destroy the values itself;
		// that has to happen first.
		for (INT i = OldNum - 1; i >= NewNum; i--)
			Inner->DestroyValue(static_cast<BYTE*>(Array->GetData()) + SQWORD(i) * Size);
		Array->Remove(NewNum, OldNum - NewNum, Size);
	}
}

// A length or count that script asks a dynamic array to reach, clamped to
// what one array may hold.
INT ClampArrayNum(FFrame& Stack, SQWORD Want, UProperty* Array, INT ElementSize)
{
	// The stricter of the two limits holds. Elements of 4 bytes stop at 1 << 24 by count; elements
	// of 64 bytes stop at 1 << 22, because (1 << 28) / 64 is the smaller number.
	SQWORD Max = MaxScriptArrayNum;
	if (ElementSize > 0 && MaxScriptArrayBytes / ElementSize < Max)
		Max = MaxScriptArrayBytes / ElementSize;
	// Setting a negative length therefore empties the array.
	if (Want < 0)
	{
		Stack.Reportf(NAME_Log, TEXT("Attempt to set a negative length for array '%s'"), PropName(Array));
		return 0;
	}
	if (Want > Max)
	{
		Stack.Reportf(NAME_Log, TEXT("Attempt to grow array '%s' to %i elements"), PropName(Array),
		              static_cast<INT>(Want > 0x7FFFFFFF ? 0x7FFFFFFF : Want));
		// The result can be smaller than what was asked for, so a caller that needs a certain
		// index must check the array again after resizing.
		return static_cast<INT>(Max);
	}
	return static_cast<INT>(Want);
}

void NoteAccessedNone()
{
	if (GDebugger)
		GDebugger->NotifyAccessedNone();
}

// The scratch area of an assignment through None: as large as the largest
// value script produces.
BYTE* LetScratch()
{
	// One block serves all assignments through None and only ever grows. Only the newly added part
	// is zeroed here; execLet clears the whole block before each use.
	static TArray<BYTE> Scratch;
	if (Scratch.Num() < GScriptScratchSize)
		Scratch.AddZeroed(GScriptScratchSize - Scratch.Num());
	return Scratch.GetData();
}

/*-----------------------------------------------------------------------------
    Variables.
-----------------------------------------------------------------------------*/

void execLocalVariable(UObject*, FFrame& Stack, void* Result)
{
	// A variable token does two jobs: it copies the value when Result is given, and it leaves
	// GProperty, GPropAddr and GPropObject describing the place for the token around it.
	// Assignments, array elements and struct members step it with a null Result, or read the
	// globals afterwards, to find where to write.
	GPropElemPath.Clear();
	UProperty* P = static_cast<UProperty*>(Stack.ReadObject());
	GProperty = P;
	GPropAddr = Stack.Locals + P->Offset;
	// A local belongs to no object, so an assignment to it marks nothing dirty for the network.
	GPropObject = nullptr;
	CopyVariable(P, GPropAddr, Result, 1);
}

// A variable read through a context that is not of its class: nothing is
// read or written there.
void NoVariable(UProperty* P, void* Result)
{
	// The null address tells the enclosing token that there is no place to write, while GProperty
	// stays set so that its message can name the variable.
	GProperty = P;
	GPropAddr = nullptr;
	GPropObject = nullptr;
	if (Result)
		appMemzero(Result, P->GetSize());
}

void execInstanceVariable(UObject* Context, FFrame& Stack, void* Result)
{
	GPropElemPath.Clear();
	UProperty* P = static_cast<UProperty*>(Stack.ReadObject());
	if (!ZrContextHasField(Context, Stack, P))
		return NoVariable(P, Result);
	GProperty = P;
	GPropAddr = reinterpret_cast<BYTE*>(Context) + P->Offset;
	GPropObject = Context;
	CopyVariable(P, GPropAddr, Result, 1);
}

void execDefaultVariable(UObject* Context, FFrame& Stack, void* Result)
{
	GPropElemPath.Clear();
	UProperty* P = static_cast<UProperty*>(Stack.ReadObject());
	if (!ZrContextHasField(Context, Stack, P))
		return NoVariable(P, Result);
	// In a class context, Context points at a block of defaults, and GScriptContextOn carries the
	// class that goes with it. Only an ordinary object is asked for its class.
	UClass* C = Context == GScriptContextOn.Object ? GScriptContextOn.Class : Context->GetClass();
	GProperty = P;
	GPropObject = nullptr;
	if (C->Defaults.Num() < P->Offset + P->GetSize())
	{
		// A class whose defaults do not cover the variable yields nothing.
		GPropAddr = nullptr;
		if (Result)
			appMemzero(Result, P->GetSize());
		return;
	}
	GPropAddr = C->Defaults.GetData() + P->Offset;
	CopyVariable(P, GPropAddr, Result, 0);
}

void execNativeParm(UObject*, FFrame& Stack, void* Result)
{
	GPropElemPath.Clear();
	UProperty* P = static_cast<UProperty*>(Stack.ReadObject());
	if (Result)
	{
		GPropAddr = Stack.Locals + P->Offset;
		GPropObject = nullptr;
		// A statement of its own: its buffer is read and destroyed by
		// nothing, so a string copied there would leak.
		if (Result != GScriptStatementBuffer)
			P->CopyScriptValue(Result, GPropAddr);
	}
}

void execBoolVariable(UObject* Context, FFrame& Stack, void* Result)
{
	// Looks ahead without moving Code: byte 0 is the token of the wrapped variable and the 4 bytes
	// after it are its property. The Step below then runs that token and sets GPropAddr.
	UBoolProperty* B = static_cast<UBoolProperty*>(appDecodeScriptObject(appReadUnaligned<DWORD>(Stack.Code + 1)));
	Stack.Step(Context, nullptr);
	GProperty = B;
	GPropObject = Context;
	if (Result)
	{
		// Several bools can share one DWORD, so the mask picks the bit and the result is brought
		// to 0 or 1: with mask 4, a word of 6 gives 4 and thus 1.
		const UBOOL Set = GPropAddr && (appReadUnaligned<DWORD>(GPropAddr) & B->BitMask);
		*static_cast<UBOOL*>(Result) = Set ? 1 : 0;
	}
}

void execSelf(UObject* Context, FFrame&, void* Result)
{
	*static_cast<UObject**>(Result) = Context;
}

/*-----------------------------------------------------------------------------
    Arrays.
-----------------------------------------------------------------------------*/

void execArrayElement(UObject* Context, FFrame& Stack, void* Result)
{
	INT Index = 0;
	// The index is evaluated against the object whose code is running, the array against Context.
	// In A.List[i], i belongs to the running code.
	Stack.Step(Stack.Object, &Index);
	// Evaluating the index may have set GProperty, so it is cleared to make sure that what is
	// found below comes from the array expression.
	GProperty = nullptr;
	Stack.Step(Context, nullptr);
	if (!GProperty || !GPropAddr)
		return;
	if (Index < 0 || Index >= GProperty->ArrayDim)
	{
		Stack.Reportf(NAME_Error, TEXT("Accessed array '%s' out of bounds (%i/%i)"), GProperty->GetName(), Index,
		              GProperty->ArrayDim);
		// After the report the access goes on with the nearest element: index 7 in an array of 4
		// uses element 3.
		Index = Index < 0 ? 0 : GProperty->ArrayDim - 1;
	}
	GPropAddr += Index * GProperty->ElementSize;
	if (Result)
		GProperty->CopySingleValue(Result, GPropAddr);
}

void execDynArrayElement(UObject* Context, FFrame& Stack, void* Result)
{
	INT Index = 0;
	Stack.Step(Stack.Object, &Index);
	GProperty = nullptr;
	// Elements the index went through are not part of this variable's path.
	GPropElemPath.Clear();
	Stack.Step(Context, nullptr);
	GPropObject = Context;
	if (!GProperty || !GPropAddr)
	{
		GPropElemPath.Clear();
		return;
	}
	UProperty* Inner = ArrayInner(GProperty);
	FArray* Array = reinterpret_cast<FArray*>(GPropAddr);
	const INT Size = Inner ? Inner->ElementSize : 0;
	// An index past the end fails only for a read. With a null Result the element is about to be
	// written, and the array grows below instead.
	if (Index < 0 || (Index >= Array->Num() && Result) || !Inner)
	{
		Stack.Reportf(NAME_Error, TEXT("Accessed array '%s' out of bounds (%i/%i)"), GProperty->GetName(), Index,
		              Array->Num());
		// A null address makes an enclosing assignment write to the scratch area, so its right
		// side is still evaluated.
		GPropObject = nullptr;
		GPropAddr = nullptr;
		if (Result && Size > 0)
			appMemzero(Result, Size);
		return;
	}
	if (Index >= Array->Num())
	{
		// Writing index 9 of a 4-element array asks for 10 elements and adds 6 zeroed ones.
		const INT NewNum = ClampArrayNum(Stack, SQWORD(Index) + 1, GProperty, Size);
		ResizeArray(Stack, Array, Inner, NewNum);
		if (Index >= Array->Num())
		{
			// Past what one array may hold: the assignment goes nowhere.
			GPropObject = nullptr;
			GPropAddr = nullptr;
			return;
		}
	}
	// The address is worked out only now, because growing may have moved the array's storage.
	GPropAddr = static_cast<BYTE*>(Array->GetData()) + SQWORD(Index) * Size;
	GPropElemPath.NoteElement(Array, Index, Size);
	if (Result)
		Inner->CopySingleValue(Result, GPropAddr);
}

// With a Result it reads the length. Without one it is the left side of an assignment: it raises
// RUC_ArrayLengthSet, and execLet then takes GPropAddr for the array itself and the right side for
// a new length.
void execDynArrayLength(UObject* Context, FFrame& Stack, void* Result)
{
	GProperty = nullptr;
	Stack.Step(Context, nullptr);
	GPropObject = Context;
	if (!GPropAddr)
		return;
	if (Result)
		*static_cast<INT*>(Result) = reinterpret_cast<FArray*>(GPropAddr)->Num();
	else
		GRuntimeUCFlags |= RUC_ArrayLengthSet;
}

void execDynArrayInsert(UObject* Context, FFrame& Stack, void*)
{
	GProperty = nullptr;
	GPropObject = Context;
	Stack.Step(Context, nullptr);
	// The property and the array are saved before the two operands run, since these overwrite the
	// same globals.
	UProperty* ArrayProp = GProperty;
	FArray* Array = reinterpret_cast<FArray*>(GPropAddr);
	INT Index = 0, Count = 0;
	Stack.Step(Stack.Object, &Index);
	Stack.Step(Stack.Object, &Count);
	UProperty* Inner = ArrayInner(ArrayProp);
	// The checks wait until all three operands have been evaluated; an earlier return would leave
	// Code in the middle of the expression.
	if (!Array || !Inner || Count == 0)
		return;
	if (Count < 0)
	{
		Stack.Reportf(NAME_Log, TEXT("Attempt to insert a negative number of elements '%s'"), PropName(ArrayProp));
		return;
	}
	if (Index < 0 || Index > Array->Num())
	{
		Stack.Reportf(NAME_Log, TEXT("Attempt to insert %i elements at %i an %i-element array '%s'"), Count, Index,
		              Array->Num(), PropName(ArrayProp));
		// A position out of range is reported and moved to the nearest end, so inserting at 9 in a
		// 5-element array appends at 5.
		Index = Index < 0 ? 0 : Array->Num();
	}
	const INT Size = Inner->ElementSize;
	const INT NewNum = ClampArrayNum(Stack, SQWORD(Array->Num()) + Count, ArrayProp, Size);
	// Close to the limit fewer elements are inserted than asked for, and none when the array is
	// already full.
	Count = NewNum - Array->Num();
	if (Count <= 0 || Size <= 0)
		return;
	// The elements after Index move up and the new ones are cleared.
	ZrChargeScriptWork(Stack, (SQWORD(Array->Num()) - Index + Count) * Size);
	Array->Insert(Index, Count, Size);
	appMemzero(static_cast<BYTE*>(Array->GetData()) + SQWORD(Index) * Size, SQWORD(Count) * Size);
}

void execDynArrayRemove(UObject* Context, FFrame& Stack, void*)
{
	GProperty = nullptr;
	GPropObject = Context;
	Stack.Step(Context, nullptr);
	UProperty* ArrayProp = GProperty;
	FArray* Array = reinterpret_cast<FArray*>(GPropAddr);
	INT Index = 0, Count = 0;
	Stack.Step(Stack.Object, &Index);
	Stack.Step(Stack.Object, &Count);
	UProperty* Inner = ArrayInner(ArrayProp);
	if (!Array || !Inner || Count == 0)
		return;
	if (Count < 0)
	{
		Stack.Reportf(NAME_Log, TEXT("Attempt to remove a negative number of elements '%s'"), PropName(ArrayProp));
		return;
	}
	const INT Num = Array->Num();
	// The sum is taken in 64 bits, because a large Index plus a large Count would wrap in 32 and
	// pass the test.
	if (Index < 0 || Index >= Num || SQWORD(Index) + Count > Num)
	{
		if (Count == 1)
			Stack.Reportf(NAME_Log, TEXT("Attempt to remove element %i in an %i-element array '%s'"), Index, Num,
			              PropName(ArrayProp));
		else
			Stack.Reportf(NAME_Log, TEXT("Attempt to remove elements %i through %i in an %i-element array '%s'"),
			              Index, static_cast<INT>(SQWORD(Index) + Count - 1), Num, PropName(ArrayProp));
		Index = Index < 0 ? 0 : (Index > Num ? Num : Index);
		// A count that runs past the end is cut to what is there: removing 5 at 8 from 10 elements
		// removes 2.
		if (Count > Num - Index)
			Count = Num - Index;
	}
	const INT Size = Inner->ElementSize;
	if (Count <= 0 || Size <= 0)
		return;
	// The removed elements are destroyed and the ones after them move down.
	ZrChargeScriptWork(Stack, (SQWORD(Num) - Index) * Size);
	// Destroyed before Remove moves the later elements down over them.
	for (INT i = Index + Count - 1; i >= Index; i--)
		Inner->DestroyValue(static_cast<BYTE*>(Array->GetData()) + SQWORD(i) * Size);
	Array->Remove(Index, Count, Size);
}

/*-----------------------------------------------------------------------------
    Struct members.
-----------------------------------------------------------------------------*/

void execStructMember(UObject* Context, FFrame& Stack, void* Result)
{
	UProperty* M = static_cast<UProperty*>(Stack.ReadObject());
	UStruct* S = M->GetOuterStruct();
	const INT Size = TempSize(S);
	BYTE* Temp = static_cast<BYTE*>(alloca(Size + 16));
	// Zeroed because the struct expression may write nothing, and Temp is destroyed below in any
	// case.
	appMemzero(Temp, Size + 16);
	// Cleared so that a struct expression that is no variable leaves no stale address behind for
	// the member.
	GPropAddr = nullptr;
	// One step serves both uses: it fills Temp with the whole struct and, when the struct is a
	// variable, leaves its address in GPropAddr.
	Stack.Step(Context, Temp);
	GPropObject = Context;
	GProperty = M;
	// Moves the address from the start of the struct to the member, so that an assignment writes
	// the real variable and not Temp.
	if (GPropAddr)
		GPropAddr += M->Offset;
	// Temp may have been clamped to a smaller size, so a member that reaches past it is not
	// copied. The copy is made before Temp is destroyed.
	if (Result && M->Offset + M->GetSize() <= Size)
		M->CopyCompleteValue(Result, Temp + M->Offset);
	DestroyStructValue(S, Temp);
}

// Both operands go into zeroed temporaries, which are destroyed only after the comparison. Equal
// chooses between the result and its negation, so both tokens share this code.
void StructCompareToken(UObject* Context, FFrame& Stack, void* Result, UBOOL Equal)
{
	UStruct* S = static_cast<UStruct*>(Stack.ReadObject());
	const INT Size = TempSize(S);
	BYTE* A = static_cast<BYTE*>(alloca(Size + 16));
	BYTE* B = static_cast<BYTE*>(alloca(Size + 16));
	appMemzero(A, Size + 16);
	appMemzero(B, Size + 16);
	Stack.Step(Context, A);
	Stack.Step(Context, B);
	const UBOOL Same = S->StructCompare(A, B) ? 1 : 0;
	*static_cast<UBOOL*>(Result) = Equal ? Same : !Same;
	DestroyStructValue(S, A);
	DestroyStructValue(S, B);
}

void execStructCmpEq(UObject* Context, FFrame& Stack, void* Result)
{
	StructCompareToken(Context, Stack, Result, 1);
}

void execStructCmpNe(UObject* Context, FFrame& Stack, void* Result)
{
	StructCompareToken(Context, Stack, Result, 0);
}

/*-----------------------------------------------------------------------------
    Contexts.
-----------------------------------------------------------------------------*/

// Skips a member expression that a failed context does not run.
void SkipContextMember(FFrame& Stack, void* Result)
{
	// After the object expression come a 2-byte skip length, a 1-byte result size and then the
	// member. Both must be read before Code moves, since the skip counts from the first byte of
	// the member.
	const _WORD Skip = Stack.ReadWord();
	const BYTE Size = Stack.ReadByte();
	Stack.Code += Skip;
	GProperty = nullptr;
	GPropAddr = nullptr;
	GPropObject = nullptr;
	// The failed expression yields zero, which reads as 0, false or None, over exactly the bytes
	// that the code gives for the result.
	if (Result)
		appMemzero(Result, Size);
}

void execContext(UObject* Context, FFrame& Stack, void* Result)
{
	UObject* NewContext = nullptr;
	Stack.Step(Context, &NewContext);
	// An object pending kill is treated like None, so script cannot reach its members.
	if (!NewContext || NewContext->IsPendingKill())
	{
		if (GProperty)
			Stack.Reportf(NAME_Warning, TEXT("Accessed None '%s'"), GProperty->GetName());
		else
			Stack.Reportf(NAME_Warning, TEXT("Accessed None"));
		NoteAccessedNone();
		SkipContextMember(Stack, Result);
		return;
	}
	// Passes over the skip length and the result size, 2 + 1 bytes, which only a failed context
	// needs.
	Stack.Code += 3;
	// The scope stays alive while the member runs, so execDefaultVariable can find the class that
	// belongs to the current context.
	FScriptContextScope On(NewContext, NewContext->GetClass());
	Stack.Step(NewContext, Result);
}

void execClassContext(UObject*, FFrame& Stack, void* Result)
{
	UClass* C = nullptr;
	Stack.Step(Stack.Object, &C);
	// The expression may yield an object that is no class, so its type is checked before the class
	// fields are read.
	if (!C || !C->IsA(UClass::StaticClass()))
	{
		if (GProperty)
			Stack.Reportf(NAME_Error, TEXT("Accessed null class context '%s'"), GProperty->GetName());
		else
			Stack.Reportf(NAME_Error, TEXT("Accessed null class context"));
		NoteAccessedNone();
		SkipContextMember(Stack, Result);
		return;
	}
	if (C->Defaults.Num() != C->GetPropertiesSize())
	{
		// A class without its defaults (a failed load) reads as none.
		appFaultf(C, TEXT("%s has no defaults to read"), *C->GetFullName());
		SkipContextMember(Stack, Result);
		return;
	}
	Stack.Code += 3;
	// The defaults are laid out like an instance, so a member's usual offset finds its default
	// value. The block is no full object, which is why the scope is given C and GetClass is not
	// asked.
	UObject* Defaults = reinterpret_cast<UObject*>(C->Defaults.GetData());
	FScriptContextScope On(Defaults, C);
	Stack.Step(Defaults, Result);
}

/*-----------------------------------------------------------------------------
    Assignment.
-----------------------------------------------------------------------------*/

void execLet(UObject*, FFrame& Stack, void*)
{
	GPropAddr = nullptr;
	// The left side runs with a null Result and only leaves its address in GPropAddr. The right
	// side then writes its value straight to that address.
	Stack.Step(Stack.Object, nullptr);
	if (!GPropAddr)
	{
		if (GProperty)
			Stack.Reportf(NAME_Warning, TEXT("Attempt to assign variable through None '%s'"), GProperty->GetName());
		else
			Stack.Reportf(NAME_Warning, TEXT("Attempt to assign variable through None"));
		// The right side has to run even without a target, or Code would stop in front of it. The
		// block is cleared because the right side may treat it as an existing value.
		GPropAddr = LetScratch();
		appMemzero(GPropAddr, GScriptScratchSize);
	}
	else if (GPropObject && GProperty && (GProperty->PropertyFlags & CPF_Net))
		GPropObject->NetDirty(GProperty);
	if (!(GRuntimeUCFlags & RUC_ArrayLengthSet))
	{
		BYTE* Addr = GPropAddr;
		Stack.Step(Stack.Object, Addr);
		return;
	}
	// Lowered before the right side runs: a function called there may hold assignments of its own,
	// which would otherwise be taken for length changes.
	GRuntimeUCFlags &= ~RUC_ArrayLengthSet;
	FArray* Array = reinterpret_cast<FArray*>(GPropAddr);
	// Saved because evaluating the new length overwrites GProperty.
	UProperty* ArrayProp = GProperty;
	INT NewNum = 0;
	Stack.Step(Stack.Object, &NewNum);
	UProperty* Inner = ArrayInner(ArrayProp);
	if (!Inner)
		return;
	NewNum = ClampArrayNum(Stack, NewNum, ArrayProp, Inner->ElementSize);
	ResizeArray(Stack, Array, Inner, NewNum);
}

void execLetBool(UObject*, FFrame& Stack, void*)
{
	GPropObject = nullptr;
	GPropAddr = nullptr;
	GProperty = nullptr;
	Stack.Step(Stack.Object, nullptr);
	// The address is kept because the right side overwrites GPropAddr.
	BYTE* Addr = GPropAddr;
	// Damaged code may name any variable here: only a bool's bit is set.
	UBoolProperty* B = FlagCast<UBoolProperty, CLASS_IsAUBoolProperty>(GProperty);
	if (GProperty && !B)
		Stack.Reportf(NAME_Error, TEXT("Bool assignment to '%s', which is not a bool"), GProperty->GetName());
	if (GPropObject && B && (B->PropertyFlags & CPF_Net))
		GPropObject->NetDirty(B);
	// The right side writes a whole UBOOL, so it goes to a local first; written to the variable
	// directly, it would destroy the neighbouring bits.
	UBOOL Value = 0;
	Stack.Step(Stack.Object, &Value);
	if (Addr && B)
	{
		DWORD Word = appReadUnaligned<DWORD>(Addr);
		// With mask 2, setting true turns a word of 5 into 7, and setting false turns 7 back into
		// 5.
		Word = Value ? (Word | B->BitMask) : (Word & ~B->BitMask);
		appWriteUnaligned<DWORD>(Addr, Word);
	}
}

/*-----------------------------------------------------------------------------
    Control flow.
-----------------------------------------------------------------------------*/

BYTE* CodeAt(FFrame& Stack, _WORD Offset)
{
	// Offsets count from the start of the script of the frame's Node, which GotoLabel sets to the
	// state that owns the code.
	return Stack.Node->Script.GetData() + Offset;
}

// Compares a switch value with a case value.
UBOOL SwitchMatches(const BYTE* A, const BYTE* B, INT Size)
{
	// A size of 0 marks a string switch: the buffers hold FStrings and are compared without regard
	// to case. Other values are compared byte by byte.
	if (Size == 0)
	{
		const FString& SA = *reinterpret_cast<const FString*>(A);
		const FString& SB = *reinterpret_cast<const FString*>(B);
		return appStricmp(*SA, *SB) == 0;
	}
	return appMemcmp(A, B, Size) == 0;
}

void execSwitch(UObject*, FFrame& Stack, void*)
{
	const BYTE Size = Stack.ReadByte();
	// Both buffers hold the largest value script produces (a string value
	// is a constructed FString, zeroed = empty).
	const INT BufferSize = GScriptScratchSize;
	BYTE* SwitchBuffer = static_cast<BYTE*>(alloca(BufferSize));
	BYTE* CaseBuffer = static_cast<BYTE*>(alloca(BufferSize));
	appMemzero(SwitchBuffer, BufferSize);
	appMemzero(CaseBuffer, BufferSize);
	Stack.Step(Stack.Object, SwitchBuffer);
	for (;;)
	{
		// Steps over the case token itself, which this loop handles without calling execCase.
		Stack.Code++;
		const _WORD Next = Stack.ReadWord();
		// 0xFFFF marks the default case. It has no value to test, so Code already stands at its
		// body.
		if (Next == 0xFFFF)
			break;
		// The text of the previous case is freed before the buffer is used again.
		if (Size == 0)
			reinterpret_cast<FString*>(CaseBuffer)->Empty();
		Stack.Step(Stack.Object, CaseBuffer);
		// On a match Code stands just behind the case value, which is where the body begins.
		if (SwitchMatches(SwitchBuffer, CaseBuffer, Size))
			break;
		Stack.Code = CodeAt(Stack, Next);
	}
	if (Size == 0)
	{
		reinterpret_cast<FString*>(SwitchBuffer)->Empty();
		reinterpret_cast<FString*>(CaseBuffer)->Empty();
	}
}

// Runs when the body of one case falls through into the next. The case value lies in the way and
// has to be evaluated to get past it; a default case has none.
void execCase(UObject*, FFrame& Stack, void*)
{
	const _WORD Next = Stack.ReadWord();
	if (Next != 0xFFFF)
	{
		// The value is evaluated and thrown away; a string's text is freed.
		const INT BufferSize = GScriptScratchSize;
		BYTE* Buffer = static_cast<BYTE*>(alloca(BufferSize));
		appMemzero(Buffer, BufferSize);
		Stack.Step(Stack.Object, Buffer);
	}
}

void execJump(UObject*, FFrame& Stack, void*)
{
	// A loop in script has to jump back, so checking at the jumps stops one that never ends.
	ZrCheckRunaway(Stack);
	Stack.Code = CodeAt(Stack, Stack.ReadWord());
}

void execJumpIfNot(UObject*, FFrame& Stack, void*)
{
	ZrCheckRunaway(Stack);
	const _WORD Target = Stack.ReadWord();
	UBOOL Value = 0;
	Stack.Step(Stack.Object, &Value);
	// When the condition holds, Code already stands behind it and execution simply goes on.
	if (!Value)
		Stack.Code = CodeAt(Stack, Target);
}

void execAssert(UObject*, FFrame& Stack, void*)
{
	const INT Line = Stack.ReadWord();
	UBOOL Value = 0;
	Stack.Step(Stack.Object, &Value);
	// The debugger is asked first, and a nonzero answer from it suppresses the critical report.
	if (!Value && !(GDebugger && GDebugger->NotifyAssertionFailed(Line)))
		Stack.Reportf(NAME_Critical, TEXT("Assertion failed, line %i"), Line);
}

void execGotoLabel(UObject* Context, FFrame& Stack, void*)
{
	FName Label = NAME_None;
	Stack.Step(Stack.Object, &Label);
	if (!Context->GotoLabel(Label))
		Stack.Reportf(NAME_Error, TEXT("GotoLabel (%s): Label not found"), *Label);
}

void execStop(UObject*, FFrame& Stack, void*)
{
	// A null Code means that nothing is left to run, the same mark that GotoLabel leaves when it
	// finds no label.
	Stack.Code = nullptr;
}

// Result is left untouched on purpose: this token stands for an omitted argument, and the native
// keeps the value it preset.
void execNothing(UObject*, FFrame&, void*) {}

void execEndFunctionParms(UObject*, FFrame& Stack, void*)
{
	GPropObject = nullptr;
	// Puts Code back on this token, so each further Step of a native with omitted arguments lands
	// here again and changes nothing.
	Stack.Code--;
}

void execEndOfScript(UObject*, FFrame&, void*)
{
	GError->Log(TEXT("Execution beyond end of script!"));
}

void execDebugInfo(UObject*, FFrame& Stack, void*)
{
	const INT Version = Stack.ReadInt();
	if (Version != DEBUGINFO_VERSION)
	{
		// An unknown version is a bad token, never re-read.
		Stack.Code -= 4;
		Stack.Reportf(NAME_Critical, TEXT("Unknown code token %02X"), INT(EX_DebugInfo));
		// The length of an unknown record cannot be known, so there is no next token to go on from
		// and the code is stopped.
		Stack.Code = nullptr;
		return;
	}
	const INT LineNum = Stack.ReadInt();
	const INT InputPos = Stack.ReadInt();
	const BYTE OpCode = Stack.ReadByte();
	if (GDebugger)
		GDebugger->DebugInfo(Stack.Object, &Stack, OpCode, LineNum, InputPos);
}

/*-----------------------------------------------------------------------------
    Constants.
-----------------------------------------------------------------------------*/

void execIntConst(UObject*, FFrame& Stack, void* Result)
{
	*static_cast<INT*>(Result) = Stack.ReadInt();
}

void execFloatConst(UObject*, FFrame& Stack, void* Result)
{
	*static_cast<FLOAT*>(Result) = Stack.ReadFloat();
}

void execStringConst(UObject*, FFrame& Stack, void* Result)
{
	const BYTE* Start = Stack.Code;
	INT Len = 0;
	while (Start[Len])
		Len++;
	// Moved past the text and its terminator before any return, so the next token is found even
	// when no string is made.
	Stack.Code += Len + 1;
	// A string that is a statement of its own is read by nothing: it is not
	// made (the statement's buffer is never destroyed).
	if (!Result || Result == GScriptStatementBuffer)
		return;
	// Bounds the stack buffer. A longer text is cut to 1023 characters, though Code has already
	// passed all of it.
	const INT Keep = Len < 1023 ? Len : 1023;
	TCHAR* Buffer = static_cast<TCHAR*>(alloca((Keep + 1) * sizeof(TCHAR)));
	for (INT i = 0; i < Keep; i++)
		Buffer[i] = Start[i];
	Buffer[Keep] = 0;
	*static_cast<FString*>(Result) = Buffer;
}

void execUnicodeStringConst(UObject*, FFrame& Stack, void* Result)
{
	const BYTE* Start = Stack.Code;
	INT Len = 0;
	// Read unaligned because the text may begin at an odd offset in the code.
	while (appReadUnaligned<_WORD>(Start + Len * 2))
		Len++;
	// The terminator counts too: 3 characters take (3 + 1) * 2 = 8 bytes.
	Stack.Code += (Len + 1) * 2;
	if (!Result || Result == GScriptStatementBuffer)
		return;
	FString S;
	TArray<TCHAR>& Chars = S.GetCharArray();
	Chars.Add(Len + 1);
	appMemcpy(Chars.GetData(), Start, Len * 2);
	Chars(Len) = 0;
	*static_cast<FString*>(Result) = S;
}

void execObjectConst(UObject*, FFrame& Stack, void* Result)
{
	*static_cast<UObject**>(Result) = Stack.ReadObject();
}

void execNameConst(UObject*, FFrame& Stack, void* Result)
{
	*static_cast<FName*>(Result) = Stack.ReadName();
}

void execRotationConst(UObject*, FFrame& Stack, void* Result)
{
	INT* R = static_cast<INT*>(Result);
	R[0] = Stack.ReadInt();
	R[1] = Stack.ReadInt();
	R[2] = Stack.ReadInt();
}

void execVectorConst(UObject*, FFrame& Stack, void* Result)
{
	FLOAT* V = static_cast<FLOAT*>(Result);
	V[0] = Stack.ReadFloat();
	V[1] = Stack.ReadFloat();
	V[2] = Stack.ReadFloat();
}

void execByteConst(UObject*, FFrame& Stack, void* Result)
{
	*static_cast<BYTE*>(Result) = Stack.ReadByte();
}

// A small integer constant takes one byte of code and is widened without a sign, so it covers 0 to
// 255.
void execIntConstByte(UObject*, FFrame& Stack, void* Result)
{
	*static_cast<INT*>(Result) = Stack.ReadByte();
}

void execIntZero(UObject*, FFrame&, void* Result)
{
	*static_cast<INT*>(Result) = 0;
}

void execIntOne(UObject*, FFrame&, void* Result)
{
	*static_cast<INT*>(Result) = 1;
}

void execTrue(UObject*, FFrame&, void* Result)
{
	*static_cast<UBOOL*>(Result) = 1;
}

void execFalse(UObject*, FFrame&, void* Result)
{
	*static_cast<UBOOL*>(Result) = 0;
}

void execNoObject(UObject*, FFrame&, void* Result)
{
	*static_cast<UObject**>(Result) = nullptr;
}

/*-----------------------------------------------------------------------------
    Casts and extended natives.
-----------------------------------------------------------------------------*/

void execDynamicCast(UObject*, FFrame& Stack, void* Result)
{
	// The class operand comes before the object expression in the code. An object of another class
	// turns into None, while a null class lets any object through.
	UClass* C = static_cast<UClass*>(Stack.ReadObject());
	UObject* Obj = nullptr;
	Stack.Step(Stack.Object, &Obj);
	*static_cast<UObject**>(Result) = Obj && (!C || Obj->IsA(C)) ? Obj : nullptr;
}

void execMetaCast(UObject*, FFrame& Stack, void* Result)
{
	UClass* C = static_cast<UClass*>(Stack.ReadObject());
	UObject* Obj = nullptr;
	Stack.Step(Stack.Object, &Obj);
	// Obj must be known to be a class before the cast to UClass. Unlike execDynamicCast, a null
	// class here yields None.
	UBOOL Ok = C && Obj && Obj->IsA(UClass::StaticClass()) && static_cast<UClass*>(Obj)->IsChildOf(C);
	*static_cast<UObject**>(Result) = Ok ? Obj : nullptr;
}

void execPrimitiveCast(UObject*, FFrame& Stack, void* Result)
{
	const INT Code = Stack.ReadByte();
	// A code outside the table uses entry 0, so the index never leaves GCasts.
	GCasts[Code < CST_Max ? Code : 0](Stack.Object, Stack, Result);
}

template <INT K> void execHighNative(UObject* Context, FFrame& Stack, void* Result)
{
	const INT B = Stack.ReadByte();
	// The prefix token gives the high part and the next byte the low part: K = 1 and B = 44 call
	// native 256 + 44 = 300. Sixteen prefixes thus reach numbers up to 4095.
	GNatives[K * 256 + B](Context, Stack, Result);
}

template <INT... K> void RegisterHighNatives(std::integer_sequence<INT, K...>)
{
	(GRegisterNative(EX_ExtendedNative + K, &execHighNative<K>), ...);
}
} // namespace

// Gives null for a token not listed. The table of statement tokens below is filled from here, so
// each token named there needs a case in this switch.
Native ZrBuiltinTokenHandler(INT Token)
{
	switch (Token)
	{
	case EX_LocalVariable: return &execLocalVariable;
	case EX_InstanceVariable: return &execInstanceVariable;
	case EX_Let: return &execLet;
	case EX_LetBool: return &execLetBool;
	case EX_GotoLabel: return &execGotoLabel;
	case EX_Stop: return &execStop;
	case EX_Jump: return &execJump;
	case EX_JumpIfNot: return &execJumpIfNot;
	case EX_Switch: return &execSwitch;
	case EX_Case: return &execCase;
	case EX_Nothing: return &execNothing;
	case EX_IntConst: return &execIntConst;
	case EX_IntConstByte: return &execIntConstByte;
	case EX_FloatConst: return &execFloatConst;
	case EX_IntZero: return &execIntZero;
	case EX_IntOne: return &execIntOne;
	case EX_True: return &execTrue;
	case EX_False: return &execFalse;
	case EX_StringConst: return &execStringConst;
	default: return nullptr;
	}
}

Native GStatementNoValue[256] = {};

namespace
{
// The statement tokens whose built-in handlers leave nothing in the
// statement buffer.
[[maybe_unused]] const UBOOL GStatementNoValueMade = []
{
	// GStatementNoValue is constant-initialized and so exists before this code runs at startup. A
	// handler belongs here only if it never writes to Result.
	const BYTE Tokens[] = {EX_Let, EX_LetBool, EX_Jump, EX_JumpIfNot, EX_GotoLabel, EX_Stop, EX_Nothing};
	for (const BYTE T : Tokens)
		GStatementNoValue[T] = ZrBuiltinTokenHandler(T);
	return UBOOL(1);
}();
} // namespace

void RegisterCoreNatives()
{
	guard(RegisterCoreNatives);
	// Runs on every call, ahead of the check; everything after the check is registered once.
	RegisterCoreNativesA(); // conversions, float math, the built-in library
	static UBOOL Registered = 0;
	if (Registered)
		return;
	// Set before the registration starts, so a call made from within it does not begin again.
	Registered = 1;
	RegisterCoreNativesB();
	static const struct
	{
		INT Number;
		Native Func;
	} Tokens[] = {
	    {EX_LocalVariable, &execLocalVariable},
	    {EX_InstanceVariable, &execInstanceVariable},
	    {EX_DefaultVariable, &execDefaultVariable},
	    {EX_Switch, &execSwitch},
	    {EX_Jump, &execJump},
	    {EX_JumpIfNot, &execJumpIfNot},
	    {EX_Stop, &execStop},
	    {EX_Assert, &execAssert},
	    {EX_Case, &execCase},
	    {EX_Nothing, &execNothing},
	    {EX_GotoLabel, &execGotoLabel},
	    {EX_Let, &execLet},
	    {EX_DynArrayElement, &execDynArrayElement},
	    {EX_ClassContext, &execClassContext},
	    {EX_MetaCast, &execMetaCast},
	    {EX_LetBool, &execLetBool},
	    {EX_EndFunctionParms, &execEndFunctionParms},
	    {EX_Self, &execSelf},
	    {EX_Context, &execContext},
	    {EX_ArrayElement, &execArrayElement},
	    {EX_IntConst, &execIntConst},
	    {EX_FloatConst, &execFloatConst},
	    {EX_StringConst, &execStringConst},
	    {EX_ObjectConst, &execObjectConst},
	    {EX_NameConst, &execNameConst},
	    {EX_RotationConst, &execRotationConst},
	    {EX_VectorConst, &execVectorConst},
	    {EX_ByteConst, &execByteConst},
	    {EX_IntZero, &execIntZero},
	    {EX_IntOne, &execIntOne},
	    {EX_True, &execTrue},
	    {EX_False, &execFalse},
	    {EX_NativeParm, &execNativeParm},
	    {EX_NoObject, &execNoObject},
	    {EX_IntConstByte, &execIntConstByte},
	    {EX_BoolVariable, &execBoolVariable},
	    {EX_DynamicCast, &execDynamicCast},
	    {EX_StructCmpEq, &execStructCmpEq},
	    {EX_StructCmpNe, &execStructCmpNe},
	    {EX_UnicodeStringConst, &execUnicodeStringConst},
	    {EX_StructMember, &execStructMember},
	    {EX_DynArrayLength, &execDynArrayLength},
	    {EX_PrimitiveCast, &execPrimitiveCast},
	    {EX_DynArrayInsert, &execDynArrayInsert},
	    {EX_DynArrayRemove, &execDynArrayRemove},
	    {EX_DebugInfo, &execDebugInfo},
	    {EX_EndOfScript, &execEndOfScript},
	};
	for (const auto& T : Tokens)
		GRegisterNative(T.Number, T.Func);
	// Makes one handler for each of the prefixes 0 to 15, each with its own K compiled in.
	RegisterHighNatives(std::make_integer_sequence<INT, 16>());
	RegisterCallNatives();
	RegisterStateNatives();
	RegisterOperatorNatives();
	GRegisterCast(INDEX_NONE, &ZrExecUndefined);
	unguard;
}
