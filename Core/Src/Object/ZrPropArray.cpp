// The kinds that hold several values of another property: fixed arrays,
// dynamic arrays and (declared only) maps.
#include "ZrArchive.h"
#include "ZrClass.h"
#include "ZrError.h"
#include "ZrMap.h"
#include "ZrObjBas.h"
#include "ZrOutputDevice.h"
#include "ZrProp.h"

namespace
{
// A loaded element property must be a property: a damaged package must not
// make an array apply another kind of object's operations to its values.
void SerializeInnerRef(FArchive& Ar, UProperty*& Ref, UObject* Owner)
{
	// The archive handles plain object references, so a load can put any object here; until the
	// IsA test below passes, the UProperty type of Ref is only assumed.
	Ar << *reinterpret_cast<UObject**>(&Ref);
	if (Ar.IsLoading() && Ref && !Ref->IsA(UProperty::StaticClass()))
	{
		// Cleared before the throw, so that the owner does not keep a pointer whose type is wrong.
		Ref = nullptr;
		Ar.SetError(1);
		appThrowf(TEXT("%s: element property of the wrong class"), *Owner->GetFullName());
	}
}

// Element properties nest (arrays of arrays); a loaded chain of them that
// loops or nests without end is damaged data.
constexpr INT MAX_INNER_DEPTH = 64;
// How many LinkInner calls are active. It is shared by all array and map properties, because a
// chain may pass through several of them.
INT GInnerLinkDepth = 0;

struct FInnerLinkScope
{
	// The count falls again in the destructor, on each way out of LinkInner, including an
	// exception from a deeper level.
	FInnerLinkScope() { GInnerLinkDepth++; }
	~FInnerLinkScope() { GInnerLinkDepth--; }
	FInnerLinkScope(const FInnerLinkScope&) = delete;
	FInnerLinkScope& operator=(const FInnerLinkScope&) = delete;
};

// Places an element property inside its owner: linked on its own, at offset
// 0, a single element.
void LinkInner(FArchive& Ar, UProperty* Inner)
{
	if (!Inner)
		return;
	// An array's Link calls LinkInner for its own element, so a chain that leads back to itself
	// would recurse until the stack ran out. The 65th nested call stops here, before the element
	// is touched.
	if (GInnerLinkDepth >= MAX_INNER_DEPTH)
	{
		Ar.SetError(1);
		appThrowf(TEXT("%s: element properties nested too deeply or looping"), *Inner->GetFullName());
	}
	FInnerLinkScope Scope;
	Ar.Preload(Inner);
	// The loops in this file step through elements by ElementSize alone and call the element
	// property once per step, so it must stand for exactly one value whatever dimension was
	// loaded.
	Inner->ArrayDim = 1;
	Inner->Link(Ar, nullptr);
	// Set after Link, which may have given the element an offset of its own. Callers pass the
	// address of the element itself, so nothing may be added to it.
	Inner->Offset = 0;
}

// The most elements a loaded fixed array may hold.
constexpr INT MAX_FIXED_COUNT = 65535;
// The most elements loaded from an archive that cannot tell how many bytes
// it has left.
constexpr INT MAX_UNBOUNDED_ARRAY_COUNT = 1 << 20;

FArray& ArrayAt(void* P)
{
	return *static_cast<FArray*>(P);
}
const FArray& ArrayAt(const void* P)
{
	return *static_cast<const FArray*>(P);
}
} // namespace

/*-----------------------------------------------------------------------------
    UFixedArrayProperty.
-----------------------------------------------------------------------------*/

INT UFixedArrayProperty::GetElementSize() const
{
	// The size covers all Count elements, so an INT element with Count 4 gives 16 bytes. The
	// product is an INT; Link refuses combinations that would overflow it.
	return Inner ? Inner->ElementSize * Count : 0;
}

INT UFixedArrayProperty::GetElementAlignment() const
{
	return Inner ? Inner->GetElementAlignment() : 4;
}

void UFixedArrayProperty::AddCppProperty(UProperty* Property, INT InCount)
{
	guard(UFixedArrayProperty::AddCppProperty);
	// The element property is set once; a second call would replace one that is already in use.
	check(!Inner);
	check(Property);
	check(InCount > 0);
	Inner = Property;
	Count = InCount;
	unguard;
}

void UFixedArrayProperty::Serialize(FArchive& Ar)
{
	guard(UFixedArrayProperty::Serialize);
	UProperty::Serialize(Ar);
	SerializeInnerRef(Ar, Inner, this);
	Ar << Count;
	if (Ar.IsLoading() && (Count < 1 || Count > MAX_FIXED_COUNT))
	{
		const INT Bad = Count;
		// Count goes back to 1 before the throw, because other methods divide by it and loop over
		// it.
		Count = 1;
		Ar.SetError(1);
		appThrowf(TEXT("%s: bad element count %i"), *GetFullName(), Bad);
	}
	unguard;
}

void UFixedArrayProperty::Link(FArchive& Ar, UProperty*)
{
	guard(UFixedArrayProperty::Link);
	LinkInner(Ar, Inner);
	// Tested in 64 bits and before LinkAligned, as GetElementSize multiplies in 32. An element of
	// 40000 bytes with Count 65535 needs 2,621,400,000 bytes, over the limit of 2,147,483,647,
	// although both numbers are acceptable alone.
	if (Inner && static_cast<SQWORD>(Inner->ElementSize) * Count > 0x7FFFFFFF)
	{
		const INT Bad = Count;
		Count = 1;
		appThrowf(TEXT("%s: %i elements do not fit"), *GetFullName(), Bad);
	}
	LinkAligned();
	// A fixed array owns no memory itself, so it needs construction and destruction only when its
	// element does. Containers of this property look at the flag to choose between a deep and a
	// bytewise copy.
	if (Inner && (Inner->PropertyFlags & CPF_NeedCtorLink) && !(PropertyFlags & CPF_Native))
		PropertyFlags |= CPF_NeedCtorLink;
	unguard;
}

void UFixedArrayProperty::CleanupDestroyed(BYTE* Data) const
{
	guard(UFixedArrayProperty::CleanupDestroyed);
	if (!Inner)
		return;
	// Runs over the whole static array as one flat row: ArrayDim 2 with Count 3 visits 6 elements.
	// Identical and the text methods handle one value of Count elements instead.
	for (INT i = 0; i < ArrayDim * Count; i++)
		Inner->CleanupDestroyed(Data + i * Inner->ElementSize);
	unguard;
}

UBOOL UFixedArrayProperty::Identical(const void* A, const void* B) const
{
	guard(UFixedArrayProperty::Identical);
	if (!Inner)
		return 1;
	for (INT i = 0; i < Count; i++)
	{
		const INT At = i * Inner->ElementSize;
		// A null B stands for the default and is handed on as null, so each element kind compares
		// with its own zero value.
		if (!Inner->Identical(static_cast<const BYTE*>(A) + At, B ? static_cast<const BYTE*>(B) + At : nullptr))
			return 0;
	}
	return 1;
	unguard;
}

void UFixedArrayProperty::ExportCppItem(FOutputDevice& Out, UBOOL) const
{
	guard(UFixedArrayProperty::ExportCppItem);
	if (Inner)
		Inner->ExportCppItem(Out, 0);
	// The count follows the element type, so four INT elements give INT[4].
	Out.Logf(TEXT("[%i]"), Count);
	unguard;
}

void UFixedArrayProperty::SerializeItem(FArchive& Ar, void* Value, INT MaxReadBytes) const
{
	guard(UFixedArrayProperty::SerializeItem);
	if (!Inner)
		return;
	// Each element gets an equal share of the byte limit: 100 bytes over 4 elements is 25 each.
	// Without a limit, 0 is passed on. Count is at least 1 here, as AddCppProperty and Serialize
	// see to it.
	const INT Budget = MaxReadBytes > 0 ? MaxReadBytes / Count : 0;
	for (INT i = 0; i < Count && !Ar.IsError(); i++)
		Inner->SerializeItem(Ar, static_cast<BYTE*>(Value) + i * Inner->ElementSize, Budget);
	unguard;
}

UBOOL UFixedArrayProperty::NetSerializeItem(FArchive&, UPackageMap*, void*) const
{
	return 1;
}

void UFixedArrayProperty::ExportTextItem(FString& ValueStr, const BYTE* PropertyValue, const BYTE* DefaultValue,
                                         DWORD PortFlags) const
{
	guard(UFixedArrayProperty::ExportTextItem);
	if (!Inner)
		return;
	ValueStr += TEXT("(");
	for (INT i = 0; i < Count; i++)
	{
		if (i > 0)
			ValueStr += TEXT(",");
		const INT At = i * Inner->ElementSize;
		// Elements are written as delimited items, which lets strings and names add the quotes
		// that keep their text apart from the list's commas.
		Inner->ExportTextItem(ValueStr, PropertyValue + At, DefaultValue ? DefaultValue + At : nullptr,
		                      PortFlags | PORT_Delimited);
	}
	ValueStr += TEXT(")");
	unguard;
}

const TCHAR* UFixedArrayProperty::ImportText(const TCHAR* Buffer, BYTE* Data, DWORD PortFlags) const
{
	guard(UFixedArrayProperty::ImportText);
	// The text must hold exactly Count items in parentheses. The old value is still intact when
	// this test fails; after it the elements are cleared, so a later failure leaves the items read
	// so far and zeros behind them.
	if (!Buffer || !Inner || *Buffer != '(')
		return nullptr;
	Buffer++;
	// What the old elements own goes before the bytes are cleared.
	if (Inner->PropertyFlags & CPF_NeedCtorLink)
		for (INT i = 0; i < Count; i++)
			Inner->DestroyValue(Data + i * Inner->ElementSize);
	appMemzero(Data, ElementSize);
	for (INT i = 0; i < Count; i++)
	{
		Buffer = Inner->ImportText(Buffer, Data + i * Inner->ElementSize, PortFlags | PORT_Delimited);
		if (!Buffer)
			return nullptr;
		// A comma must follow each item but the last, which needs the closing parenthesis. For
		// Count 3, "(1,2,3)" passes, while "(1,2)" fails at the second item.
		if (*Buffer++ != (i + 1 < Count ? ',' : ')'))
			return nullptr;
	}
	return Buffer;
	unguard;
}

void UFixedArrayProperty::CopySingleValue(void* Dest, void* Src, UObject* SubobjectRoot, UObject* DestOwnerObject,
                                          UBOOL InstanceSubobjects) const
{
	guard(UFixedArrayProperty::CopySingleValue);
	if (!Inner || Dest == Src)
		return;
	for (INT i = 0; i < Count; i++)
	{
		const INT At = i * Inner->ElementSize;
		Inner->CopyCompleteValue(static_cast<BYTE*>(Dest) + At, static_cast<BYTE*>(Src) + At, SubobjectRoot,
		                         DestOwnerObject, InstanceSubobjects);
	}
	unguard;
}

void UFixedArrayProperty::ClearValue(BYTE*) const {}

void UFixedArrayProperty::DestroyValue(void* Dest) const
{
	guard(UFixedArrayProperty::DestroyValue);
	// Offset and size both 0 mean that Link has not placed this property, so Dest cannot be
	// trusted to hold its values and is left alone.
	if (Offset == 0 && ElementSize == 0)
	{
		GLog->Logf(TEXT("Bad UFixedArrayProperty destruction: %s"), *GetFullName());
		return;
	}
	if (!Inner)
		return;
	for (INT i = 0; i < ArrayDim * Count; i++)
		Inner->DestroyValue(static_cast<BYTE*>(Dest) + i * Inner->ElementSize);
	unguard;
}

UBOOL UFixedArrayProperty::HasValue(const BYTE*) const
{
	return 0;
}

/*-----------------------------------------------------------------------------
    UArrayProperty.
-----------------------------------------------------------------------------*/

namespace
{
// Frees one array and what its elements own.
void DestroyArray(const UProperty* Inner, FArray& Array)
{
	// Elements are destroyed while the block still exists, as Empty releases only the array's own
	// memory and knows nothing of what the elements point to.
	if (Inner && (Inner->PropertyFlags & CPF_NeedCtorLink))
		for (INT i = 0; i < Array.Num(); i++)
			Inner->DestroyValue(static_cast<BYTE*>(Array.GetData()) + i * Inner->ElementSize);
	Array.Empty(Inner ? Inner->ElementSize : 1);
}

// Element Index exists: zero-filled elements are appended up to it.
BYTE* EnsureElement(const UProperty* Inner, FArray& Array, INT Index)
{
	const INT Size = Inner->ElementSize;
	if (Array.Num() <= Index)
	{
		// Add returns the index of the first new element, and its bytes are not yet values.
		// Zeroing makes them valid empty strings and arrays, which the element's import or load
		// may then replace. Index 4 on an array of 2 adds 3 elements.
		const INT First = Array.Add(Index + 1 - Array.Num(), Size);
		appMemzero(static_cast<BYTE*>(Array.GetData()) + static_cast<SIZE_T>(First) * Size,
		           static_cast<SIZE_T>(Array.Num() - First) * Size);
	}
	return static_cast<BYTE*>(Array.GetData()) + static_cast<SIZE_T>(Index) * Size;
}
} // namespace

void UArrayProperty::AddCppProperty(UProperty* Property)
{
	guard(UArrayProperty::AddCppProperty);
	check(!Inner);
	check(Property);
	Inner = Property;
	unguard;
}

void UArrayProperty::Serialize(FArchive& Ar)
{
	guard(UArrayProperty::Serialize);
	UProperty::Serialize(Ar);
	SerializeInnerRef(Ar, Inner, this);
	unguard;
}

void UArrayProperty::Link(FArchive& Ar, UProperty*)
{
	guard(UArrayProperty::Link);
	LinkInner(Ar, Inner);
	LinkAligned();
	// Unlike a fixed array, a dynamic one owns a block whatever its elements are, so the flag does
	// not depend on Inner.
	if (!(PropertyFlags & CPF_Native))
		PropertyFlags |= CPF_NeedCtorLink;
	unguard;
}

void UArrayProperty::CleanupDestroyed(BYTE* Data) const
{
	guard(UArrayProperty::CleanupDestroyed);
	if (!Inner)
		return;
	for (INT d = 0; d < ArrayDim; d++)
	{
		FArray& Array = ArrayAt(Data + d * ElementSize);
		for (INT i = 0; i < Array.Num(); i++)
			Inner->CleanupDestroyed(static_cast<BYTE*>(Array.GetData()) + i * Inner->ElementSize);
	}
	unguard;
}

UBOOL UArrayProperty::Identical(const void* A, const void* B) const
{
	guard(UArrayProperty::Identical);
	const FArray& ArrayA = ArrayAt(A);
	// A null B counts as an empty array, so only an empty A equals the default.
	const INT CountB = B ? ArrayAt(B).Num() : 0;
	if (ArrayA.Num() != CountB)
		return 0;
	if (!Inner)
		return 1;
	const BYTE* DataA = static_cast<const BYTE*>(ArrayA.GetData());
	// With a null B the address comes from A merely to have a valid array to ask; CountB is 0 then
	// and the loop does not run.
	const BYTE* DataB = static_cast<const BYTE*>(ArrayAt(B ? B : A).GetData());
	for (INT i = 0; i < CountB; i++)
		if (!Inner->Identical(DataA + i * Inner->ElementSize, DataB + i * Inner->ElementSize))
			return 0;
	return 1;
	unguard;
}

void UArrayProperty::ExportCppItem(FOutputDevice& Out, UBOOL IsEventOrStruct) const
{
	guard(UArrayProperty::ExportCppItem);
	// Events and structs get TArray, other uses TArrayNoInit, so an INT element gives TArray<INT>
	// or TArrayNoInit<INT>.
	Out.Log(IsEventOrStruct ? TEXT("TArray<") : TEXT("TArrayNoInit<"));
	if (Inner)
		Inner->ExportCppItem(Out, 0);
	Out.Log(TEXT(">"));
	unguard;
}

void UArrayProperty::SerializeItem(FArchive& Ar, void* Value, INT MaxReadBytes) const
{
	guard(UArrayProperty::SerializeItem);
	FArray& Array = ArrayAt(Value);
	INT Count = Array.Num();
	Ar << AR_INDEX(Count);
	const INT Size = GetInnerSize();
	if (Ar.IsLoading())
	{
		// The old contents go before the new count is examined, so a load that fails or brings no
		// elements leaves an empty array and not stale values.
		DestroyArray(Inner, Array);
		if (Ar.IsError() || Count == 0)
			return;
		// The count is untrusted: every element takes at least one byte, so
		// it cannot exceed what is left; an archive that cannot tell gets a
		// fixed bound, and the array grows only as elements arrive.
		const SQWORD Left = Ar.BytesLeft();
		if (Count < 0 || !Inner || Size <= 0 || (Left >= 0 && Count > Left) ||
		    (Left < 0 && Count > MAX_UNBOUNDED_ARRAY_COUNT))
		{
			Ar.SetError();
			return;
		}
		// Count is above 0 here, since 0 returned earlier and negative counts were refused, so the
		// division is defined.
		const INT Budget = MaxReadBytes > 0 ? MaxReadBytes / Count : 0;
		for (INT i = 0; i < Count; i++)
		{
			// The element address is asked for anew on each pass, because growing the array may
			// move its block.
			Inner->SerializeItem(Ar, EnsureElement(Inner, Array, i), Budget);
			if (Ar.IsError())
			{
				// A partly loaded array is thrown away whole; a caller sees either all elements or
				// none.
				DestroyArray(Inner, Array);
				return;
			}
		}
		return;
	}
	if (!Inner || Count <= 0)
		return;
	const INT Budget = MaxReadBytes > 0 ? MaxReadBytes / Count : 0;
	for (INT i = 0; i < Count; i++)
		Inner->SerializeItem(Ar, static_cast<BYTE*>(Array.GetData()) + i * Size, Budget);
	unguard;
}

UBOOL UArrayProperty::NetSerializeItem(FArchive&, UPackageMap*, void*) const
{
	// Dynamic arrays are not replicated.
	return 1;
}

void UArrayProperty::ExportTextItem(FString& ValueStr, const BYTE* PropertyValue, const BYTE* DefaultValue,
                                    DWORD PortFlags) const
{
	guard(UArrayProperty::ExportTextItem);
	const FArray& Array = ArrayAt(PropertyValue);
	if (!Inner || Array.Num() == 0)
		return;
	const FArray* Default = DefaultValue ? &ArrayAt(DefaultValue) : nullptr;
	const INT Size = Inner->ElementSize;
	ValueStr += TEXT("(");
	for (INT i = 0; i < Array.Num(); i++)
	{
		// The comma comes before the skip below, so an unchanged element still leaves its place.
		// If only the second of two elements differs from its default, the text is "(,x)", and
		// ImportText puts x back at index 1.
		if (i > 0)
			ValueStr += TEXT(",");
		const BYTE* Element = static_cast<const BYTE*>(Array.GetData()) + i * Size;
		const BYTE* DefaultElement =
		    Default && i < Default->Num() ? static_cast<const BYTE*>(Default->GetData()) + i * Size : nullptr;
		if ((PortFlags & PORT_LocalizedOnly) && Inner->Identical(Element, DefaultElement))
			continue;
		Inner->ExportTextItem(ValueStr, Element, DefaultElement, PortFlags | PORT_Delimited);
	}
	ValueStr += TEXT(")");
	unguard;
}

const TCHAR* UArrayProperty::ImportText(const TCHAR* Buffer, BYTE* Data, DWORD PortFlags) const
{
	guard(UArrayProperty::ImportText);
	if (!Buffer || !Inner || Inner->ElementSize <= 0 || *Buffer != '(')
		return nullptr;
	Buffer++;
	FArray& Array = ArrayAt(Data);
	// A localized import lays its text over the existing elements, so these must survive; any
	// other import starts from an empty array.
	if (!(PortFlags & PORT_LocalizedOnly))
		DestroyArray(Inner, Array);
	// Index counts the items seen. "(1,,3)" imports element 0, creates element 1 without reading a
	// value for it, imports element 2 and ends with Index 3.
	INT Index = 0;
	for (;;)
	{
		if (*Buffer == ')')
			break;
		if (*Buffer == ',')
		{
			// An empty item: the element exists and keeps its value.
			EnsureElement(Inner, Array, Index++);
			Buffer++;
			continue;
		}
		BYTE* Element = EnsureElement(Inner, Array, Index++);
		Buffer = Inner->ImportText(Buffer, Element, PortFlags | PORT_Delimited);
		if (!Buffer)
			return nullptr;
		if (*Buffer != ',')
			break;
		Buffer++;
	}
	if (*Buffer != ')')
		return nullptr;
	Buffer++;
	// Drops old elements past the last item, which exist only when the array was not emptied
	// above. What they own must be released first, as Remove just closes the gap in the block.
	if (PortFlags && Array.Num() > Index)
	{
		if (Inner->PropertyFlags & CPF_NeedCtorLink)
			for (INT i = Index; i < Array.Num(); i++)
				Inner->DestroyValue(static_cast<BYTE*>(Array.GetData()) + i * Inner->ElementSize);
		Array.Remove(Index, Array.Num() - Index, Inner->ElementSize);
	}
	return Buffer;
	unguard;
}

void UArrayProperty::CopySingleValue(void* Dest, void* Src, UObject* SubobjectRoot, UObject* DestOwnerObject,
                                     UBOOL InstanceSubobjects) const
{
	guard(UArrayProperty::CopySingleValue);
	if (Dest == Src)
		return;
	FArray& To = ArrayAt(Dest);
	const FArray& From = ArrayAt(Src);
	if (!Inner)
		return;
	const INT Size = Inner->ElementSize;
	const INT Count = From.Num();
	// Elements that own memory are copied one by one through their property; a bytewise copy would
	// leave two arrays pointing at the same strings or inner blocks, to be freed twice. Plain
	// elements take the faster path below.
	if (Inner->PropertyFlags & CPF_NeedCtorLink)
	{
		DestroyArray(Inner, To);
		if (Count == 0)
			return;
		To.Add(Count, Size);
		// CopyCompleteValue assigns to existing values, and a string, for example, releases its
		// old text first. Zeroed elements are valid empty values for that.
		appMemzero(To.GetData(), static_cast<SIZE_T>(Count) * Size);
		BYTE* ToData = static_cast<BYTE*>(To.GetData());
		BYTE* FromData = static_cast<BYTE*>(const_cast<void*>(From.GetData()));
		for (INT i = 0; i < Count; i++)
			Inner->CopyCompleteValue(ToData + i * Size, FromData + i * Size, SubobjectRoot, DestOwnerObject,
			                         InstanceSubobjects);
	}
	else
	{
		To.Empty(Size, Count);
		if (Count == 0)
			return;
		To.Add(Count, Size);
		appMemcpy(To.GetData(), From.GetData(), static_cast<SIZE_T>(Count) * Size);
	}
	unguard;
}

// Every element is a separate array: each is copied deeply, so that no two
// values ever share a block.
void UArrayProperty::CopyCompleteValue(void* Dest, void* Src, UObject* SubobjectRoot, UObject* DestOwnerObject,
                                       UBOOL InstanceSubobjects) const
{
	guard(UArrayProperty::CopyCompleteValue);
	for (INT i = 0; i < ArrayDim; i++)
		CopySingleValue(static_cast<BYTE*>(Dest) + i * ElementSize, static_cast<BYTE*>(Src) + i * ElementSize,
		                SubobjectRoot, DestOwnerObject, InstanceSubobjects);
	unguard;
}

// Clearing frees what the elements own too.
void UArrayProperty::ClearValue(BYTE* Data) const
{
	guard(UArrayProperty::ClearValue);
	DestroyArray(Inner, ArrayAt(Data));
	unguard;
}

void UArrayProperty::DestroyValue(void* Dest) const
{
	guard(UArrayProperty::DestroyValue);
	// No object keeps an array at its very start, so offset 0 directly in a class means an
	// unlinked property. An element array also has offset 0, but its outer is not a class, so it
	// passes.
	if (Offset == 0 && GetOuter() && GetOuter()->IsA(UClass::StaticClass()))
	{
		GLog->Logf(TEXT("Bad UArrayProperty destruction: %s"), *GetFullName());
		return;
	}
	for (INT i = 0; i < ArrayDim; i++)
		DestroyArray(Inner, ArrayAt(static_cast<BYTE*>(Dest) + i * ElementSize));
	unguard;
}

UBOOL UArrayProperty::HasValue(const BYTE* Data) const
{
	return ArrayAt(Data).Num() != 0;
}

// An array counts as localized through its own flag or through its element, however deeply that is
// nested.
UBOOL UArrayProperty::IsLocalized() const
{
	return (Inner && Inner->IsLocalized()) || (PropertyFlags & CPF_Localized) != 0;
}

/*-----------------------------------------------------------------------------
    UMapProperty.
-----------------------------------------------------------------------------*/

INT UMapProperty::GetElementSize() const
{
	// One instantiation gives the size for all maps, whatever the key and value properties are.
	return static_cast<INT>(sizeof(TMap<INT, INT>));
}

void UMapProperty::Serialize(FArchive& Ar)
{
	guard(UMapProperty::Serialize);
	UProperty::Serialize(Ar);
	SerializeInnerRef(Ar, Key, this);
	SerializeInnerRef(Ar, Value, this);
	unguard;
}

void UMapProperty::Link(FArchive& Ar, UProperty*)
{
	guard(UMapProperty::Link);
	LinkInner(Ar, Key);
	LinkInner(Ar, Value);
	LinkAligned();
	if (!(PropertyFlags & CPF_Native))
		PropertyFlags |= CPF_NeedCtorLink;
	unguard;
}

void UMapProperty::CleanupDestroyed(BYTE*) const {}

// Two maps are reported equal without a look at either, so a comparison with the default finds no
// difference.
UBOOL UMapProperty::Identical(const void*, const void*) const
{
	return 1;
}

void UMapProperty::ExportCppItem(FOutputDevice& Out, UBOOL) const
{
	guard(UMapProperty::ExportCppItem);
	Out.Log(TEXT("TMap<"));
	if (Key)
		Key->ExportCppItem(Out, 0);
	Out.Log(TEXT(","));
	if (Value)
		Value->ExportCppItem(Out, 0);
	Out.Log(TEXT(">"));
	unguard;
}

void UMapProperty::SerializeItem(FArchive&, void*, INT) const {}

UBOOL UMapProperty::NetSerializeItem(FArchive&, UPackageMap*, void*) const
{
	return 1;
}

void UMapProperty::ExportTextItem(FString&, const BYTE*, const BYTE*, DWORD) const {}

const TCHAR* UMapProperty::ImportText(const TCHAR* Buffer, BYTE*, DWORD) const
{
	// The text is returned unread: nothing is consumed and the map is not changed.
	return Buffer;
}

void UMapProperty::CopySingleValue(void*, void*, UObject*, UObject*, UBOOL) const {}

void UMapProperty::ClearValue(BYTE*) const {}

void UMapProperty::DestroyValue(void*) const
{
	guard(UMapProperty::DestroyValue);
	if (Offset == 0 && ElementSize == 0)
		GLog->Logf(TEXT("Bad UMapProperty destruction: %s"), *GetFullName());
	unguard;
}

UBOOL UMapProperty::HasValue(const BYTE*) const
{
	return 0;
}
