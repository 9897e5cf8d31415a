// Operand helpers of the value natives (strings, vectors, rotators, curves
// and quaternions) and their name-table rows.
//
// Operands are stepped in declaration order into zeroed locals (or their
// defaults). An out operand remembers where it came from: a plain variable
// by its address, a dynamic array element by its array and index, so that
// a later operand that resizes or empties the array cannot make the native
// write into freed memory. The address is found again (and checked) at
// every read and write; an element that no longer exists takes the value
// into the native's local instead, with one script warning.
#pragma once

#include "ZrObject.h"
#include "ZrScriptCore.h"
#include "ZrString.h"

namespace ZrNativeArgs
{
// Steps one operand into a local that starts as Default.
template <class T> inline T Get(FFrame& Stack, const T& Default = T())
{
	T Value(Default);
	Stack.Step(Stack.Object, &Value);
	return Value;
}

// An out operand of type T.
template <class T> class TOut
{
public:
	explicit TOut(FFrame& InStack) : Stack(InStack), Local()
	{
		GPropAddr = nullptr;
		GPropElemPath.Clear();
		Stack.Step(Stack.Object, &Local);
		if (GPropObject)
			GPropObject->NetDirty(GProperty);
		Addr = GPropAddr;
		if (!Addr)
			return;
		if (GPropElemPath.Depth > SCRIPT_MAX_ELEM_PATH)
		{
			// Nested deeper than can be followed: never written through.
			Addr = nullptr;
			return;
		}
		if (BYTE* Element = GPropElemPath.Resolve())
		{
			const INT Size = GPropElemPath.Level[GPropElemPath.Depth - 1].Size;
			if (Addr >= Element && Addr + sizeof(T) <= Element + Size)
			{
				Path = GPropElemPath;
				Path.Level[Path.Depth - 1].Offset = INT(Addr - Element);
			}
		}
	}
	TOut(const TOut&) = delete;
	TOut& operator=(const TOut&) = delete;

	// Where the value lives now.
	T& Ref()
	{
		if (!Addr)
			return Local;
		if (!Path.Root)
			return *reinterpret_cast<T*>(Addr);
		if (BYTE* Now = Path.Resolve())
			return *reinterpret_cast<T*>(Now);
		if (!Lost)
		{
			Lost = 1;
			Stack.Reportf(NAME_Warning, TEXT("Out parameter's array element no longer exists"));
		}
		return Local;
	}
	const T& Get() { return Ref(); }
	void Set(const T& Value) { Ref() = Value; }

private:
	FFrame& Stack;
	T Local;
	BYTE* Addr = nullptr;
	FScriptElemPath Path;
	UBOOL Lost = 0;
};

// Writes a native's result.
template <class T> inline void Result(void* Result, const T& Value)
{
	*static_cast<T*>(Result) = Value;
}
// A string made for the result is moved into the slot, not copied. A
// native called as a statement of its own writes no string: the statement's
// buffer is read by nothing and never destroyed.
inline void Result(void* Result, FString&& Value)
{
	if (Result != GScriptStatementBuffer)
		*static_cast<FString*>(Result) = static_cast<FString&&>(Value);
}
inline void Result(void* Result, const FString& Value)
{
	if (Result != GScriptStatementBuffer)
		*static_cast<FString*>(Result) = Value;
}

// A boolean result slot.
inline UBOOL& OutBool(void* Result)
{
	return *static_cast<UBOOL*>(Result);
}
} // namespace ZrNativeArgs

// A row of a name table: "int" + class + "exec" + function, and the entry.
struct FNativeNameRow
{
	const TCHAR* Name;
	Native Func;
};
// The rows of the string, vector, rotator, curve and quaternion natives of
// UObject (every one of them, numbered or not), ended by a null row.
extern const FNativeNameRow GCoreUObjectNativesB[];
// The address of the entry of the row named Name (exact, case-sensitive
// comparison), or null.
void* FindCoreUObjectNativeB(const TCHAR* Name);
