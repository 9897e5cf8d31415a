// The scalar property kinds: byte, int, bool, float, name, string, pointer,
// object, class and delegate.
#include "ZrArchive.h"
#include "ZrChar.h"
#include "ZrChecksum.h"
#include "ZrClass.h"
#include "ZrCoreClasses.h"
#include "ZrError.h"
#include "ZrObjBas.h"
#include "ZrOutputDevice.h"
#include "ZrParse.h"
#include "ZrProp.h"

namespace
{
// Implements, for each basic property kind, how a raw block of memory is compared, copied, saved,
// sent over the network and turned into text and back. Callers pass the address of a value; a
// method views it through Elem as the kind's own type, while linking fixes offset, size and the
// flag that marks values needing more than a bytewise copy. A null second value in a comparison
// stands for the kind's empty default. Text import returns the position after the value or null on
// failure, which lets array properties chain items. References that come from a file or a peer are
// checked against the expected class or signature before they are kept.
constexpr UBOOL IsDigit(TCHAR c)
{
	return c >= '0' && c <= '9';
}

// Nothing checks that the memory holds a T: the address must belong to a value of the calling
// property's kind, aligned for it.
template <typename T> T& Elem(void* P)
{
	return *static_cast<T*>(P);
}
template <typename T> const T& Elem(const void* P)
{
	return *static_cast<const T*>(P);
}

// A loaded reference must be of the expected class: a damaged package must
// not make a property point at an object of another kind.
template <typename T> void SerializeTypedRef(FArchive& Ar, T*& Ref, UObject* Owner)
{
	// Any object can arrive from the archive, so T is only assumed until IsA confirms it. The
	// pointer is cleared before the throw so that the property does not keep it.
	Ar << *reinterpret_cast<UObject**>(&Ref);
	if (Ar.IsLoading() && Ref && !reinterpret_cast<UObject*>(Ref)->IsA(T::StaticClass()))
	{
		Ref = nullptr;
		Ar.SetError(1);
		appThrowf(TEXT("%s: reference of the wrong class"), *Owner->GetFullName());
	}
}


// The longest object or function name a delegate text may give.
constexpr INT DELEGATE_PART_MAX = 63;
} // namespace

/*-----------------------------------------------------------------------------
    UByteProperty.
-----------------------------------------------------------------------------*/

void UByteProperty::Serialize(FArchive& Ar)
{
	guard(UByteProperty::Serialize);
	UProperty::Serialize(Ar);
	SerializeTypedRef(Ar, Enum, this);
	unguard;
}

void UByteProperty::Link(FArchive&, UProperty*)
{
	LinkAligned();
}

UBOOL UByteProperty::Identical(const void* A, const void* B) const
{
	return Elem<BYTE>(A) == (B ? Elem<BYTE>(B) : 0);
}

void UByteProperty::ExportCppItem(FOutputDevice& Out, UBOOL) const
{
	Out.Log(TEXT("BYTE"));
}

void UByteProperty::SerializeItem(FArchive& Ar, void* Value, INT) const
{
	Ar << Elem<BYTE>(Value);
}

// The width follows from the number of names: 5 names need 3 bits, 300 would need 9 and are held
// to 8, and a single name needs none. It is not sent, so both ends must have the same enumeration
// or they read the stream at different places.
INT UByteProperty::GetNetBits() const
{
	if (!Enum)
		return 8;
	const INT Count = Enum->Names.Num();
	if (Count <= 1)
		return 0;
	const INT Bits = appCeilLogTwo(static_cast<DWORD>(Count));
	return Bits > 8 ? 8 : Bits;
}

UBOOL UByteProperty::NetSerializeItem(FArchive& Ar, UPackageMap*, void* Data) const
{
	guard(UByteProperty::NetSerializeItem);
	const INT Bits = GetNetBits();
	// With no bits to transfer the stream is left untouched; the loading side sets the value to 0
	// below.
	if (Bits > 0)
		Ar.SerializeBits(Data, Bits);
	if (Ar.IsLoading() && Enum)
	{
		// A peer's value stays inside the enumeration.
		const INT Count = Enum->Names.Num();
		// Three bits can carry 7 where only 5 names exist; that becomes 4, the last index. The
		// test for zero bits comes first because an empty enumeration would otherwise give Count -
		// 1 = -1.
		BYTE& Value = Elem<BYTE>(Data);
		if (Bits == 0)
			Value = 0;
		else if (Value >= Count)
			Value = static_cast<BYTE>(Count - 1);
	}
	return 1;
	unguard;
}

void UByteProperty::ExportTextItem(FString& ValueStr, const BYTE* PropertyValue, const BYTE*, DWORD) const
{
	guard(UByteProperty::ExportTextItem);
	const BYTE Value = *PropertyValue;
	// A value past the last name is written as a marker, since indexing Names with it would read
	// outside the array.
	if (Enum)
		ValueStr += Value < Enum->Names.Num() ? *Enum->Names(Value) : TEXT("(INVALID)");
	else
		ValueStr += FString::Printf(TEXT("%i"), Value);
	unguard;
}

const TCHAR* UByteProperty::ImportText(const TCHAR* Buffer, BYTE* Data, DWORD) const
{
	guard(UByteProperty::ImportText);
	if (!Buffer)
		return nullptr;
	if (Enum)
	{
		// An enumerator name is tried first. If the token is no such name, Buffer has not moved
		// and the text is tried as a number below, so "2" is accepted for an enumerated byte too.
		TCHAR Temp[PROPERTY_TOKEN_MAX];
		const TCHAR* After = ReadToken(Buffer, Temp, PROPERTY_TOKEN_MAX);
		if (!After)
			return nullptr;
		// The lookup only finds names that exist already; a wrong word in the text does not add an
		// entry to the name table.
		const FName EnumName(Temp, FNAME_FindOnly);
		if (EnumName != NAME_None)
			for (INT i = 0; i < Enum->Names.Num() && i < 256; i++)
				if (Enum->Names(i) == EnumName)
				{
					*Data = static_cast<BYTE>(i);
					return After;
				}
	}
	if (!IsDigit(*Buffer))
		return nullptr;
	*Data = static_cast<BYTE>(appAtoi(Buffer));
	while (IsDigit(*Buffer))
		Buffer++;
	return Buffer;
	unguard;
}

void UByteProperty::CopySingleValue(void* Dest, void* Src, UObject*, UObject*, UBOOL) const
{
	Elem<BYTE>(Dest) = Elem<BYTE>(Src);
}

void UByteProperty::CopyCompleteValue(void* Dest, void* Src, UObject*, UObject*, UBOOL) const
{
	// One element is one byte, so ArrayDim is also the byte count, and the whole static array
	// moves in one call.
	if (Dest != Src)
		appMemmove(Dest, Src, ArrayDim);
}

/*-----------------------------------------------------------------------------
    UIntProperty.
-----------------------------------------------------------------------------*/

UBOOL UIntProperty::Identical(const void* A, const void* B) const
{
	return Elem<INT>(A) == (B ? Elem<INT>(B) : 0);
}

void UIntProperty::ExportCppItem(FOutputDevice& Out, UBOOL) const
{
	Out.Log(TEXT("INT"));
}

void UIntProperty::SerializeItem(FArchive& Ar, void* Value, INT) const
{
	Ar << Elem<INT>(Value);
}

UBOOL UIntProperty::NetSerializeItem(FArchive& Ar, UPackageMap*, void* Data) const
{
	Ar << Elem<INT>(Data);
	return 1;
}

void UIntProperty::ExportTextItem(FString& ValueStr, const BYTE* PropertyValue, const BYTE*, DWORD) const
{
	ValueStr += FString::Printf(TEXT("%i"), Elem<INT>(PropertyValue));
}

const TCHAR* UIntProperty::ImportText(const TCHAR* Buffer, BYTE* Data, DWORD) const
{
	guard(UIntProperty::ImportText);
	if (!Buffer)
		return nullptr;
	// Text that starts with neither a digit nor a minus leaves the value alone and returns Buffer
	// unmoved, which is not a failure to the caller. For "-12,5" the value is -12 and the result
	// points at the comma.
	if (*Buffer == '-' || IsDigit(*Buffer))
	{
		Elem<INT>(Data) = appAtoi(Buffer);
		while (*Buffer == '-' || IsDigit(*Buffer))
			Buffer++;
	}
	return Buffer;
	unguard;
}

void UIntProperty::CopySingleValue(void* Dest, void* Src, UObject*, UObject*, UBOOL) const
{
	Elem<INT>(Dest) = Elem<INT>(Src);
}

void UIntProperty::ClearValue(BYTE* Data) const
{
	Elem<INT>(Data) = 0;
}

UBOOL UIntProperty::HasValue(const BYTE* Data) const
{
	return Elem<INT>(Data) != 0;
}

/*-----------------------------------------------------------------------------
    UBoolProperty.
-----------------------------------------------------------------------------*/

void UBoolProperty::Serialize(FArchive& Ar)
{
	guard(UBoolProperty::Serialize);
	UProperty::Serialize(Ar);
	// A stored boolean tag carries its value and never an index, so the
	// elements of a boolean static array could not come back: refuse them.
	if (Ar.IsLoading() && ArrayDim > 1)
	{
		// Kept for the message, because ArrayDim is put back to 1 before the throw.
		const INT Bad = ArrayDim;
		ArrayDim = 1;
		Ar.SetError(1);
		appThrowf(TEXT("%s: boolean static arrays are not supported (dimension %i)"), *GetFullName(), Bad);
	}
	// Masks never reach files or the network: Link recomputes them.
	if (!Ar.IsLoading() && !Ar.IsSaving())
		Ar << BitMask;
	unguard;
}

// Neighbouring booleans share one BITFIELD: the first gets mask 1, the next 2, then 4, all at the
// same offset. Properties must therefore be linked in order, each with its direct predecessor as
// Prev; another kind in between makes PrevBool null and ends the run.
void UBoolProperty::Link(FArchive&, UProperty* Prev)
{
	ScriptCopyKind = SCK_Unknown;
	UBoolProperty* PrevBool = FlagCast<UBoolProperty, CLASS_IsAUBoolProperty>(Prev);
	// The outer may be an array property: no struct, no merging with Prev.
	UField* OuterStruct = GetOuterField();
	// Once the predecessor holds the top bit, the shift gives 0 and a new word is begun.
	if (OuterStruct->MergeBools() && PrevBool && (PrevBool->BitMask << 1) != 0)
	{
		Offset = PrevBool->Offset;
		BitMask = PrevBool->BitMask << 1;
	}
	else
	{
		// Rounds the size so far up to a multiple of 4: 13 gives 16, and 16 stays 16.
		Offset = (OuterStruct->GetPropertiesSize() + 3) & ~3;
		BitMask = 1;
	}
	ElementSize = sizeof(BITFIELD);
}

UBOOL UBoolProperty::Identical(const void* A, const void* B) const
{
	// The other bits of the word belong to other properties, so both sides are masked before they
	// are compared.
	const BITFIELD ValueA = Elem<BITFIELD>(A) & BitMask;
	const BITFIELD ValueB = B ? (Elem<BITFIELD>(B) & BitMask) : 0;
	return ValueA == ValueB;
}

void UBoolProperty::ExportCpp(FOutputDevice& Out, UBOOL IsLocal, UBOOL IsParm, UBOOL IsEvent, UBOOL IsStruct) const
{
	guard(UBoolProperty::ExportCpp);
	const FString Dim = ArrayDim != 1 ? FString::Printf(TEXT("[%i]"), ArrayDim) : FString();
	ExportCppItem(Out, IsEvent || IsStruct);
	// A member becomes a one-bit field, as in "BITFIELD bOpen:1", matching the packing done by
	// Link. Parameters and locals stand alone and get no width; an out parameter becomes a
	// reference, which C++ does not allow to a bit field.
	if (ArrayDim == 1 && !IsLocal && !IsParm)
		Out.Logf(TEXT(" %s%s:1"), GetName(), *Dim);
	else if (IsParm && (PropertyFlags & CPF_OutParameter))
		Out.Logf(TEXT("& %s%s"), GetName(), *Dim);
	else
		Out.Logf(TEXT(" %s%s"), GetName(), *Dim);
	unguard;
}

void UBoolProperty::ExportCppItem(FOutputDevice& Out, UBOOL) const
{
	Out.Log(TEXT("BITFIELD"));
}

void UBoolProperty::SerializeItem(FArchive& Ar, void* Value, INT) const
{
	// Archives carry a whole byte with 0 or 1, not the mask, so data stays readable when the
	// boolean moves to another bit. A load changes this one bit and keeps the rest of the word.
	BYTE B = (Elem<BITFIELD>(Value) & BitMask) ? 1 : 0;
	Ar << B;
	if (Ar.IsLoading())
	{
		if (B)
			Elem<BITFIELD>(Value) |= BitMask;
		else
			Elem<BITFIELD>(Value) &= ~BitMask;
	}
}

UBOOL UBoolProperty::NetSerializeItem(FArchive& Ar, UPackageMap*, void* Data) const
{
	guard(UBoolProperty::NetSerializeItem);
	// The value is moved into a byte of its own first, because the mask may select any bit of the
	// word while SerializeBits is given an address.
	BYTE B = (Elem<BITFIELD>(Data) & BitMask) ? 1 : 0;
	Ar.SerializeBits(&B, 1);
	if (Ar.IsLoading())
	{
		if (B)
			Elem<BITFIELD>(Data) |= BitMask;
		else
			Elem<BITFIELD>(Data) &= ~BitMask;
	}
	return 1;
	unguard;
}

void UBoolProperty::ExportTextItem(FString& ValueStr, const BYTE* PropertyValue, const BYTE*, DWORD PortFlags) const
{
	const UBOOL Set = (Elem<BITFIELD>(PropertyValue) & BitMask) != 0;
	// Localized text uses the words in GTrue and GFalse. ImportText accepts these as well as the
	// fixed English ones.
	if (PortFlags & PORT_Localized)
		ValueStr += Set ? GTrue : GFalse;
	else
		ValueStr += Set ? TEXT("True") : TEXT("False");
}

const TCHAR* UBoolProperty::ImportText(const TCHAR* Buffer, BYTE* Data, DWORD) const
{
	guard(UBoolProperty::ImportText);
	if (!Buffer)
		return nullptr;
	TCHAR Temp[PROPERTY_TOKEN_MAX];
	const TCHAR* After = ReadToken(Buffer, Temp, PROPERTY_TOKEN_MAX);
	if (!After)
		return nullptr;
	// Accepts 1 or 0, the English words and the localized ones, ignoring case. Any other token
	// fails and leaves the bit as it was.
	if (appStricmp(Temp, TEXT("1")) == 0 || appStricmp(Temp, TEXT("True")) == 0 || appStricmp(Temp, GTrue) == 0)
		Elem<BITFIELD>(Data) |= BitMask;
	else if (appStricmp(Temp, TEXT("0")) == 0 || appStricmp(Temp, TEXT("False")) == 0 || appStricmp(Temp, GFalse) == 0)
		Elem<BITFIELD>(Data) &= ~BitMask;
	else
		return nullptr;
	return After;
	unguard;
}

void UBoolProperty::CopySingleValue(void* Dest, void* Src, UObject*, UObject*, UBOOL) const
{
	// Replaces just this property's bit. With mask 2, Dest 5 and Src 2 the result is (5 & ~2) | 2
	// = 7, so bits 0 and 2 of Dest survive. Assigning the word would overwrite the neighbouring
	// booleans.
	Elem<BITFIELD>(Dest) = (Elem<BITFIELD>(Dest) & ~BitMask) | (Elem<BITFIELD>(Src) & BitMask);
}

void UBoolProperty::ClearValue(BYTE* Data) const
{
	Elem<BITFIELD>(Data) &= ~BitMask;
}

UBOOL UBoolProperty::HasValue(const BYTE* Data) const
{
	return (Elem<BITFIELD>(Data) & BitMask) != 0;
}

/*-----------------------------------------------------------------------------
    UFloatProperty.
-----------------------------------------------------------------------------*/

UBOOL UFloatProperty::Identical(const void* A, const void* B) const
{
	// Compares as numbers and not as bits: -0 equals 0, and a NaN differs even from itself.
	return Elem<FLOAT>(A) == (B ? Elem<FLOAT>(B) : 0.f);
}

void UFloatProperty::ExportCppItem(FOutputDevice& Out, UBOOL) const
{
	Out.Log(TEXT("FLOAT"));
}

void UFloatProperty::SerializeItem(FArchive& Ar, void* Value, INT) const
{
	Ar << Elem<FLOAT>(Value);
}

UBOOL UFloatProperty::NetSerializeItem(FArchive& Ar, UPackageMap*, void* Data) const
{
	Ar << Elem<FLOAT>(Data);
	return 1;
}

void UFloatProperty::ExportTextItem(FString& ValueStr, const BYTE* PropertyValue, const BYTE*, DWORD) const
{
	ValueStr += FString::Printf(TEXT("%f"), Elem<FLOAT>(PropertyValue));
}

const TCHAR* UFloatProperty::ImportText(const TCHAR* Buffer, BYTE* Data, DWORD) const
{
	guard(UFloatProperty::ImportText);
	if (!Buffer)
		return nullptr;
	Elem<FLOAT>(Data) = appAtof(Buffer);
	// Skips to the next separator, closing parenthesis, line end or end of text, so that blanks
	// after the number do not disturb the list reader: "1.5 ,2" stores 1.5 and returns at the
	// comma.
	while (*Buffer && *Buffer != ',' && *Buffer != ')' && *Buffer != '\r' && *Buffer != '\n')
		Buffer++;
	return Buffer;
	unguard;
}

void UFloatProperty::CopySingleValue(void* Dest, void* Src, UObject*, UObject*, UBOOL) const
{
	appMemcpy(Dest, Src, sizeof(FLOAT));
}

void UFloatProperty::ClearValue(BYTE* Data) const
{
	appMemzero(Data, sizeof(FLOAT));
}

UBOOL UFloatProperty::HasValue(const BYTE* Data) const
{
	return Elem<FLOAT>(Data) != 0.f;
}

/*-----------------------------------------------------------------------------
    UNameProperty.
-----------------------------------------------------------------------------*/

UBOOL UNameProperty::Identical(const void* A, const void* B) const
{
	return Elem<FName>(A) == (B ? Elem<FName>(B) : FName(NAME_None));
}

void UNameProperty::ExportCppItem(FOutputDevice& Out, UBOOL) const
{
	Out.Log(TEXT("FName"));
}

void UNameProperty::SerializeItem(FArchive& Ar, void* Value, INT) const
{
	Ar << Elem<FName>(Value);
}

void UNameProperty::ExportTextItem(FString& ValueStr, const BYTE* PropertyValue, const BYTE*, DWORD PortFlags) const
{
	guard(UNameProperty::ExportTextItem);
	const FName Name = Elem<FName>(PropertyValue);
	// Inside a list, a None name is written as nothing between the commas, and other names are
	// quoted. On its own, the name is written bare, None included.
	if (PortFlags & PORT_Delimited)
	{
		if (Name != NAME_None)
			ValueStr += FString::Printf(TEXT("\"%s\""), *Name);
	}
	else
	{
		ValueStr += *Name;
	}
	unguard;
}

const TCHAR* UNameProperty::ImportText(const TCHAR* Buffer, BYTE* Data, DWORD) const
{
	guard(UNameProperty::ImportText);
	if (!Buffer)
		return nullptr;
	TCHAR Temp[PROPERTY_TOKEN_MAX];
	const TCHAR* After = ReadToken(Buffer, Temp, PROPERTY_TOKEN_MAX);
	if (!After)
		return nullptr;
	// Unlike an enumerator lookup, any token is a valid name here, so one not seen before is added
	// to the name table.
	Elem<FName>(Data) = FName(Temp, FNAME_FindOrAdd);
	return After;
	unguard;
}

void UNameProperty::CopySingleValue(void* Dest, void* Src, UObject*, UObject*, UBOOL) const
{
	Elem<FName>(Dest) = Elem<FName>(Src);
}

void UNameProperty::ClearValue(BYTE* Data) const
{
	Elem<FName>(Data) = NAME_None;
}

UBOOL UNameProperty::HasValue(const BYTE* Data) const
{
	return Elem<FName>(Data) != NAME_None;
}

/*-----------------------------------------------------------------------------
    UStrProperty.
-----------------------------------------------------------------------------*/

void UStrProperty::Link(FArchive&, UProperty*)
{
	LinkAligned();
	// The flag makes arrays copy such elements one by one and destroy them before their block is
	// freed. A native property does not get it here.
	if (!(PropertyFlags & CPF_Native))
		PropertyFlags |= CPF_NeedCtorLink;
}

UBOOL UStrProperty::Identical(const void* A, const void* B) const
{
	// A null B compares as the empty string. The comparison heeds case, unlike the appStricmp used
	// for keywords in this file.
	return appStrcmp(*Elem<FString>(A), B ? *Elem<FString>(B) : TEXT("")) == 0;
}

void UStrProperty::ExportCppItem(FOutputDevice& Out, UBOOL) const
{
	Out.Log(TEXT("FString"));
}

void UStrProperty::SerializeItem(FArchive& Ar, void* Value, INT) const
{
	Ar << Elem<FString>(Value);
}

void UStrProperty::ExportTextItem(FString& ValueStr, const BYTE* PropertyValue, const BYTE*, DWORD PortFlags) const
{
	guard(UStrProperty::ExportTextItem);
	const FString& Value = Elem<FString>(PropertyValue);
	// In a list, an empty string leaves an empty item; otherwise quotes keep commas inside the
	// text from ending it.
	if (PortFlags & PORT_Delimited)
	{
		if (Value.Len() > 0)
		{
			ValueStr += TEXT("\"");
			ValueStr += Value;
			ValueStr += TEXT("\"");
		}
	}
	else
	{
		ValueStr += Value;
	}
	unguard;
}

const TCHAR* UStrProperty::ImportText(const TCHAR* Buffer, BYTE* Data, DWORD PortFlags) const
{
	guard(UStrProperty::ImportText);
	if (!Buffer)
		return nullptr;
	if (PortFlags & PORT_Delimited)
	{
		TCHAR Temp[4096];
		// ParseToken moves Buffer past the token, which is why Buffer is what gets returned. If
		// there is no token, the value becomes an empty string and the import still succeeds.
		if (!ParseToken(Buffer, Temp, 4096, 1))
			Temp[0] = 0;
		Elem<FString>(Data) = Temp;
		return Buffer;
	}
	// Outside a list, all of the remaining text is the value, commas and quotes included. The
	// returned pointer is not advanced, so it does not show that the text was used up.
	Elem<FString>(Data) = Buffer;
	return Buffer;
	unguard;
}

void UStrProperty::CopySingleValue(void* Dest, void* Src, UObject*, UObject*, UBOOL) const
{
	// Assigning the string makes a copy of its own for Dest; a value copied onto itself is
	// skipped.
	if (Dest != Src)
		Elem<FString>(Dest) = Elem<FString>(Src);
}

void UStrProperty::ClearValue(BYTE* Data) const
{
	Elem<FString>(Data).Empty();
}

void UStrProperty::DestroyValue(void* Dest) const
{
	guard(UStrProperty::DestroyValue);
	// An unlinked property has neither offset nor size, so the memory at Dest may hold no strings
	// and is not touched.
	if (Offset == 0 && ElementSize == 0)
	{
		GLog->Logf(TEXT("Bad UStrProperty destruction: %s"), *GetFullName());
		return;
	}
	// Frees the whole static array. For an element property ArrayDim is 1, so a call from an
	// array's element loop frees just that element.
	for (INT i = 0; i < ArrayDim; i++)
		static_cast<FString*>(Dest)[i].Empty();
	unguard;
}

UBOOL UStrProperty::HasValue(const BYTE* Data) const
{
	return Elem<FString>(Data).Len() > 0;
}

/*-----------------------------------------------------------------------------
    UPointerProperty.
-----------------------------------------------------------------------------*/

void UPointerProperty::Link(FArchive&, UProperty*)
{
	LinkAligned();
	// An address has no meaning in a later run, so pointer values are marked as transient whatever
	// flags were declared.
	PropertyFlags |= CPF_Transient;
}

UBOOL UPointerProperty::Identical(const void* A, const void* B) const
{
	return Elem<PTRINT>(A) == (B ? Elem<PTRINT>(B) : 0);
}

void UPointerProperty::ExportCppItem(FOutputDevice& Out, UBOOL) const
{
	Out.Log(TEXT("PTRINT"));
}

// The whole host pointer: its bits are never cut to 32.
void UPointerProperty::SerializeItem(FArchive& Ar, void* Value, INT) const
{
	// Going through a QWORD gives the stored value the same width on 32-bit and 64-bit hosts.
	QWORD V = static_cast<QWORD>(Elem<PTRINT>(Value));
	Ar << V;
	if (Ar.IsLoading())
		Elem<PTRINT>(Value) = static_cast<PTRINT>(V);
}

UBOOL UPointerProperty::NetSerializeItem(FArchive& Ar, UPackageMap*, void* Data) const
{
	SerializeItem(Ar, Data, 0);
	return 1;
}

void UPointerProperty::ExportTextItem(FString& ValueStr, const BYTE* PropertyValue, const BYTE*, DWORD) const
{
	ValueStr += FString::Printf(TEXT("%I64u"), static_cast<QWORD>(Elem<PTRINT>(PropertyValue)));
}

const TCHAR* UPointerProperty::ImportText(const TCHAR* Buffer, BYTE* Data, DWORD) const
{
	guard(UPointerProperty::ImportText);
	if (!Buffer)
		return nullptr;
	if (*Buffer == '-' || IsDigit(*Buffer))
	{
		const UBOOL Negative = *Buffer == '-';
		const QWORD V = appStrtoq(Buffer + (Negative ? 1 : 0), nullptr, 10);
		// The digits are read as an unsigned number and then negated: "-1" gives 0 - 1, all bits
		// set, which is -1 as a PTRINT. Unsigned arithmetic wraps without overflow, so the full
		// range that ExportTextItem prints can be read back.
		Elem<PTRINT>(Data) = static_cast<PTRINT>(Negative ? 0 - V : V);
		while (*Buffer == '-' || IsDigit(*Buffer))
			Buffer++;
	}
	return Buffer;
	unguard;
}

void UPointerProperty::CopySingleValue(void* Dest, void* Src, UObject*, UObject*, UBOOL) const
{
	Elem<PTRINT>(Dest) = Elem<PTRINT>(Src);
}

void UPointerProperty::ClearValue(BYTE* Data) const
{
	Elem<PTRINT>(Data) = 0;
}

UBOOL UPointerProperty::HasValue(const BYTE* Data) const
{
	return Elem<PTRINT>(Data) != 0;
}

/*-----------------------------------------------------------------------------
    UObjectProperty.
-----------------------------------------------------------------------------*/

void UObjectProperty::Serialize(FArchive& Ar)
{
	guard(UObjectProperty::Serialize);
	// References to inline-created objects are saved as owned ones.
	if (Ar.IsSaving() && PropertyClass && (PropertyClass->ClassFlags & CLASS_EditInlineNew))
		PropertyFlags |= CPF_ExportObject | CPF_InlineObject;
	UProperty::Serialize(Ar);
	SerializeTypedRef(Ar, PropertyClass, this);
	unguard;
}

void UObjectProperty::Link(FArchive&, UProperty*)
{
	LinkAligned();
	// Both the export and the inline flag are needed, or automatic instancing alone. The resulting
	// flag marks the reference as owning its object; a plain reference stays without it and is
	// shared by copies.
	if (((PropertyFlags & CPF_ExportObject) && (PropertyFlags & CPF_InlineObject)) ||
	    (PropertyFlags & CPF_AutoInstance))
		PropertyFlags |= CPF_NeedCtorLink;
}

void UObjectProperty::CleanupDestroyed(BYTE* Data) const
{
	guard(UObjectProperty::CleanupDestroyed);
	for (INT i = 0; i < ArrayDim; i++)
	{
		// A reference to the slot itself, so that setting Obj to null clears the property and not
		// a local copy.
		UObject*& Obj = reinterpret_cast<UObject**>(Data)[i];
		if (Obj)
		{
			check(Obj->IsValid());
			if (Obj->IsPendingKill())
			{
				Obj->Modify();
				Obj = nullptr;
			}
		}
	}
	unguard;
}

UBOOL UObjectProperty::Identical(const void* A, const void* B) const
{
	return Elem<UObject*>(A) == (B ? Elem<UObject*>(B) : nullptr);
}

void UObjectProperty::ExportCppItem(FOutputDevice& Out, UBOOL) const
{
	guard(UObjectProperty::ExportCppItem);
	Out.Logf(TEXT("class %s*"), PropertyClass ? *PropertyClass->GetNameCPP() : TEXT("UObject"));
	unguard;
}

void UObjectProperty::SerializeItem(FArchive& Ar, void* Value, INT) const
{
	Ar << Elem<UObject*>(Value);
}

UBOOL UObjectProperty::NetSerializeItem(FArchive& Ar, UPackageMap* Map, void* Data) const
{
	guard(UObjectProperty::NetSerializeItem);
	UObject*& Obj = Elem<UObject*>(Data);
	UBOOL Result = 1;
	// The package map, when there is one, decides how a reference crosses the network and may
	// report that it could not; its result is then returned to the caller.
	if (Map)
		Result = Map->SerializeObject(Ar, PropertyClass, Obj);
	else
		Ar << Obj;
	// A reference from a peer must be of the property's class.
	if (Ar.IsLoading() && Obj && PropertyClass && !Obj->IsA(PropertyClass))
	{
		Obj = nullptr;
		Result = 0;
	}
	return Result;
	unguard;
}

void UObjectProperty::ExportTextItem(FString& ValueStr, const BYTE* PropertyValue, const BYTE*, DWORD) const
{
	guard(UObjectProperty::ExportTextItem);
	UObject* Obj = Elem<UObject*>(PropertyValue);
	if (!Obj)
		ValueStr += TEXT("None");
	else if (Obj->GetClass() == PropertyClass)
		ValueStr += Obj->GetPathName();
	else
		ValueStr += FString::Printf(TEXT("%s'%s'"), Obj->GetClass()->GetName(), *Obj->GetPathName());
	unguard;
}

const TCHAR* UObjectProperty::ImportText(const TCHAR* Buffer, BYTE* Data, DWORD PortFlags) const
{
	guard(UObjectProperty::ImportText);
	if (!Buffer)
		return nullptr;
	// Kept for the error messages, which show the text from where this value began.
	const TCHAR* Given = Buffer;
	UObject*& Result = Elem<UObject*>(Data);
	TCHAR Temp[PROPERTY_TOKEN_MAX];
	const TCHAR* After = ReadToken(Buffer, Temp, PROPERTY_TOKEN_MAX, 1);
	if (!After)
		return nullptr;
	if (appStricmp(Temp, TEXT("None")) == 0)
	{
		Result = nullptr;
		return After;
	}
	UClass* SearchClass = PropertyClass ? PropertyClass : UObject::StaticClass();
	// A separate pointer looks past the blanks for a quote. If there is none, After still points
	// right behind the token and the blanks are left to the caller.
	const TCHAR* P = After;
	while (*P == ' ' || *P == '\t')
		P++;
	if (*P == '\'')
	{
		// Class'Path'.
		TCHAR Other[PROPERTY_TOKEN_MAX];
		// The closing quote must stand directly behind the path. Up to here, and when the class
		// name is unknown, a failure leaves the old reference in place.
		const TCHAR* End = ReadToken(P + 1, Other, PROPERTY_TOKEN_MAX, 1);
		if (!End || *End != '\'')
			return nullptr;
		UClass* ObjectClass = FindObject<UClass>(reinterpret_cast<UObject*>(ANY_PACKAGE), Temp);
		if (!ObjectClass)
		{
			if (PortFlags & PORT_ReportErrors)
				appWarnDevice().Logf(NAME_Error, TEXT("%s: unresolved cast in '%s'"), *GetFullName(), Given);
			return nullptr;
		}
		// Found in memory; loading by path comes with the package loader.
		Result = UObject::StaticFindObject(ObjectClass, reinterpret_cast<UObject*>(ANY_PACKAGE), Other);
		if (Result && !Result->IsA(SearchClass))
		{
			// Never kept: a reference of another class.
			if (PortFlags & PORT_ReportErrors)
				appWarnDevice().Logf(NAME_Error, TEXT("%s: bad cast in '%s'"), *GetFullName(), Given);
			Result = nullptr;
			return nullptr;
		}
		After = End + 1;
	}
	else
	{
		// A bare path is searched with the property's class, so what it finds needs no cast check.
		Result = UObject::StaticFindObject(SearchClass, reinterpret_cast<UObject*>(ANY_PACKAGE), Temp);
	}
	// The failed search has already set the value to null, so an unresolved name clears the old
	// reference as well as returning null.
	if (!Result)
	{
		if (PortFlags & PORT_ReportErrors)
			appWarnDevice().Logf(NAME_Error, TEXT("%s: unresolved reference to '%s'"), *GetFullName(), Given);
		return nullptr;
	}
	return After;
	unguard;
}

void UObjectProperty::CopySingleValue(void* Dest, void* Src, UObject*, UObject*, UBOOL) const
{
	// Copies just the reference; owned sub-objects are duplicated only in CopyCompleteValue.
	Elem<UObject*>(Dest) = Elem<UObject*>(Src);
}

void UObjectProperty::CopyCompleteValue(void* Dest, void* Src, UObject* SubobjectRoot, UObject* DestOwnerObject,
                                        UBOOL InstanceSubobjects) const
{
	guard(UObjectProperty::CopyCompleteValue);
	UObject** D = static_cast<UObject**>(Dest);
	UObject** S = static_cast<UObject**>(Src);
	// Three things must hold: the caller asks for instancing, Link marked the property as owning,
	// and there is an owner for the copies. Otherwise Dest ends up sharing the objects of Src.
	if (InstanceSubobjects && (PropertyFlags & CPF_NeedCtorLink) && DestOwnerObject)
	{
		// Owned sub-objects: a private copy per owner, the default as template.
		for (INT i = 0; i < ArrayDim; i++)
		{
			UObject* Template = S[i];
			// Each new object is built from its template, in the outer of the owner and with the
			// owner passed along. Null entries stay null. This also runs when Dest and Src are the
			// same memory: the shared objects there are replaced by private ones.
			D[i] = Template
			           ? UObject::StaticConstructObject(Template->GetClass(), DestOwnerObject->GetOuter(), NAME_None, 0,
			                                            Template, UObject::GErrorDevice(), DestOwnerObject)
			           : nullptr;
		}
		return;
	}
	(void)SubobjectRoot;
	if (D != S)
		for (INT i = 0; i < ArrayDim; i++)
			D[i] = S[i];
	unguard;
}

void UObjectProperty::ClearValue(BYTE* Data) const
{
	Elem<UObject*>(Data) = nullptr;
}

UBOOL UObjectProperty::HasValue(const BYTE* Data) const
{
	return Elem<UObject*>(Data) != nullptr;
}

/*-----------------------------------------------------------------------------
    UClassProperty.
-----------------------------------------------------------------------------*/

void UClassProperty::Serialize(FArchive& Ar)
{
	guard(UClassProperty::Serialize);
	UObjectProperty::Serialize(Ar);
	SerializeTypedRef(Ar, MetaClass, this);
	// A file never holds a class property without a meta class. A property
	// still being built may lack one: walks over references (collection,
	// referencers, listings) present the null like any other reference.
	if (!MetaClass)
	{
		if (Ar.IsLoading())
		{
			Ar.SetError(1);
			appThrowf(TEXT("%s: class property without a meta class"), *GetFullName());
		}
		if (Ar.IsSaving())
			check(MetaClass);
	}
	unguard;
}

const TCHAR* UClassProperty::ImportText(const TCHAR* Buffer, BYTE* Data, DWORD PortFlags) const
{
	guard(UClassProperty::ImportText);
	const TCHAR* Result = UObjectProperty::ImportText(Buffer, Data, PortFlags);
	if (Result)
	{
		UObject*& Obj = Elem<UObject*>(Data);
		// The class test comes first, since the cast to UClass is valid only for objects that are
		// classes. A class outside MetaClass is dropped, but the text was well formed, so the
		// position after it is still returned and a list can go on.
		if (Obj && (Obj->GetClass() != UClass::StaticClass() || !static_cast<UClass*>(Obj)->IsChildOf(MetaClass)))
			Obj = nullptr;
	}
	return Result;
	unguard;
}

BYTE UClassProperty::GetID() const
{
	// Class references carry the same id as object references, so the two kinds are not told apart
	// by it.
	return NAME_ObjectProperty;
}

/*-----------------------------------------------------------------------------
    UDelegateProperty.
-----------------------------------------------------------------------------*/

void UDelegateProperty::Serialize(FArchive& Ar)
{
	guard(UDelegateProperty::Serialize);
	UProperty::Serialize(Ar);
	SerializeTypedRef(Ar, SignatureFunction, this);
	unguard;
}

void UDelegateProperty::Link(FArchive&, UProperty*)
{
	LinkAligned();
	// Set for each delegate, native or not. Without it, arrays would copy their delegates bytewise
	// and skip the rebinding done in CopyCompleteValue.
	PropertyFlags |= CPF_NeedCtorLink;
}

void UDelegateProperty::CleanupDestroyed(BYTE* Data) const
{
	guard(UDelegateProperty::CleanupDestroyed);
	for (INT i = 0; i < ArrayDim; i++)
	{
		FScriptDelegate& Delegate = reinterpret_cast<FScriptDelegate*>(Data)[i];
		if (Delegate.Object)
		{
			check(Delegate.Object->IsValid());
			// Object and function name are cleared together, so no name is left behind without the
			// object it belonged to.
			if (Delegate.Object->IsPendingKill())
			{
				Delegate.Object->Modify();
				Delegate.Object = nullptr;
				Delegate.FunctionName = NAME_None;
			}
		}
	}
	unguard;
}

UBOOL UDelegateProperty::Identical(const void* A, const void* B) const
{
	const FScriptDelegate& DA = Elem<FScriptDelegate>(A);
	// Against the null default only the object counts: a delegate without one is unbound, whatever
	// name it still carries.
	if (!B)
		return DA.Object == nullptr;
	const FScriptDelegate& DB = Elem<FScriptDelegate>(B);
	return DA.Object == DB.Object && DA.FunctionName == DB.FunctionName;
}

void UDelegateProperty::ExportCppItem(FOutputDevice& Out, UBOOL) const
{
	Out.Log(TEXT("FScriptDelegate"));
}

void UDelegateProperty::SerializeItem(FArchive& Ar, void* Value, INT) const
{
	FScriptDelegate& D = Elem<FScriptDelegate>(Value);
	// The object precedes the name; NetSerializeItem uses the same order.
	Ar << D.Object << D.FunctionName;
}

UBOOL UDelegateProperty::MatchesSignature(UFunction* Function) const
{
	guard(UDelegateProperty::MatchesSignature);
	if (!Function || !SignatureFunction)
		return 0;
	UField* A = Function->Children;
	UField* B = SignatureFunction->Children;
	// Walks both field lists in step. The first field that is not a parameter ends its list, so
	// locals behind the parameters are not compared.
	for (;;)
	{
		UProperty* PA = FlagCast<UProperty, CLASS_IsAUProperty>(A);
		UProperty* PB = FlagCast<UProperty, CLASS_IsAUProperty>(B);
		const UBOOL ParmA = PA && (PA->PropertyFlags & CPF_Parameter);
		const UBOOL ParmB = PB && (PB->PropertyFlags & CPF_Parameter);
		// When at least one list has ended, the signatures match only if both did. A function with
		// one parameter against a signature with two gets here on the second pass with 0 and 1,
		// and fails.
		if (!ParmA || !ParmB)
			return ParmA == ParmB;
		// Each pair must be the same kind of property and agree on being an out parameter; names
		// play no part.
		if (PA->GetClass() != PB->GetClass() ||
		    (PA->PropertyFlags & CPF_OutParameter) != (PB->PropertyFlags & CPF_OutParameter))
			return 0;
		A = A->Next;
		B = B->Next;
	}
	unguard;
}

namespace
{
// The function named Name of Obj itself when it is a class, else of its
// class.
UFunction* FindDelegateFunction(UObject* Obj, const TCHAR* Name)
{
	UStruct* Scope = Obj->GetClass() == UClass::StaticClass() ? static_cast<UStruct*>(static_cast<UClass*>(Obj))
	                                                          : static_cast<UStruct*>(Obj->GetClass());
	return FindField<UFunction>(Scope, Name);
}
} // namespace

UBOOL UDelegateProperty::NetSerializeItem(FArchive& Ar, UPackageMap*, void* Data) const
{
	guard(UDelegateProperty::NetSerializeItem);
	FScriptDelegate& D = Elem<FScriptDelegate>(Data);
	Ar << D.Object << D.FunctionName;
	if (Ar.IsLoading() && D.Object)
	{
		// A peer's delegate binds only to a function of the right signature.
		UFunction* Function = D.FunctionName != NAME_None ? FindDelegateFunction(D.Object, *D.FunctionName) : nullptr;
		// An object without a usable function is unbound completely, and the method still returns
		// 1, so the rest of the data is read on.
		if (!Function || !MatchesSignature(Function))
		{
			D.Object = nullptr;
			D.FunctionName = NAME_None;
		}
	}
	return 1;
	unguard;
}

void UDelegateProperty::ExportTextItem(FString& ValueStr, const BYTE* PropertyValue, const BYTE*, DWORD) const
{
	guard(UDelegateProperty::ExportTextItem);
	const FScriptDelegate& D = Elem<FScriptDelegate>(PropertyValue);
	// An unbound delegate gives None.None, even if a function name is still stored.
	ValueStr += FString::Printf(TEXT("%s.%s"), D.Object ? D.Object->GetName() : TEXT("None"),
	                            D.Object ? *D.FunctionName : TEXT("None"));
	unguard;
}

const TCHAR* UDelegateProperty::ImportText(const TCHAR* Buffer, BYTE* Data, DWORD) const
{
	guard(UDelegateProperty::ImportText);
	if (!Buffer)
		return nullptr;
	FScriptDelegate& D = Elem<FScriptDelegate>(Data);
	// The rest of the text is always taken as the value, so End is returned whether or not binding
	// succeeds. Null comes back only for a null Buffer; callers must look at the delegate itself
	// to see if it was bound.
	const TCHAR* End = Buffer + appStrlen(Buffer);
	const TCHAR* Dot = appStrchr(Buffer, '.');
	// Unbound first, so each early return below leaves an empty delegate and not the previous one.
	D.Object = nullptr;
	D.FunctionName = NAME_None;
	if (!Dot)
		return End;
	// Splits at the first dot: "Door.Open" gives lengths 4 and 4.
	const INT ObjLen = static_cast<INT>(Dot - Buffer);
	const INT FuncLen = static_cast<INT>(End - (Dot + 1));
	// Longer parts than any name can be are refused, never cut.
	if (ObjLen <= 0 || FuncLen <= 0 || ObjLen > DELEGATE_PART_MAX || FuncLen > DELEGATE_PART_MAX)
		return End;
	TCHAR ObjName[DELEGATE_PART_MAX + 1];
	TCHAR FuncName[DELEGATE_PART_MAX + 1];
	// The count passed is one more than the length, to leave room for the terminator; the arrays
	// are sized for 63 characters plus that.
	appStrncpy(ObjName, Buffer, ObjLen + 1);
	appStrncpy(FuncName, Dot + 1, FuncLen + 1);

	UObject* Obj = UObject::StaticFindObject(UObject::StaticClass(), reinterpret_cast<UObject*>(ANY_PACKAGE), ObjName);
	if (!Obj)
		return End;
	UFunction* Function = FindDelegateFunction(Obj, FuncName);
	if (!Function)
		return End;

	// The signature: in the owner class, by the property's name without its
	// two-character prefix and ten-character suffix; the stored signature
	// when there is none.
	UFunction* Signature = nullptr;
	const TCHAR* PropName = GetName();
	const INT PropLen = appStrlen(PropName);
	UClass* OwnerClass = const_cast<UDelegateProperty*>(this)->GetOwnerClass();
	// More than 12 characters are needed so that something is left after both cuts. A name of 19
	// characters gives the 7 that start at index 2; the length is also held to what SigName can
	// store.
	if (OwnerClass && PropLen > 12)
	{
		TCHAR SigName[NAME_SIZE];
		const INT SigLen = PropLen - 12 < NAME_SIZE - 1 ? PropLen - 12 : NAME_SIZE - 1;
		appStrncpy(SigName, PropName + 2, SigLen + 1);
		Signature = FindField<UFunction>(OwnerClass, SigName);
	}
	if (!Signature)
		Signature = SignatureFunction;
	if (!Signature)
	{
		GLog->Logf(NAME_Warning, TEXT("%s: no delegate signature"), *GetFullName());
		return End;
	}
	UDelegateProperty* Self = const_cast<UDelegateProperty*>(this);
	UFunction* Saved = Self->SignatureFunction;
	// MatchesSignature reads the member, so the chosen signature is swapped in for the call and
	// the stored one put back right after. The property changes for that moment although the
	// method is const.
	Self->SignatureFunction = Signature;
	const UBOOL Matches = MatchesSignature(Function);
	Self->SignatureFunction = Saved;
	if (!Matches)
		return End;
	// Written only now that object, function and signature are all settled, so a delegate is never
	// half bound.
	D.Object = Obj;
	D.FunctionName = Function->GetFName();
	return End;
	unguard;
}

void UDelegateProperty::CopySingleValue(void* Dest, void* Src, UObject*, UObject*, UBOOL) const
{
	Elem<FScriptDelegate>(Dest) = Elem<FScriptDelegate>(Src);
}

void UDelegateProperty::CopyCompleteValue(void* Dest, void* Src, UObject*, UObject* DestOwnerObject, UBOOL) const
{
	guard(UDelegateProperty::CopyCompleteValue);
	FScriptDelegate* D = static_cast<FScriptDelegate*>(Dest);
	FScriptDelegate* S = static_cast<FScriptDelegate*>(Src);
	// Without a real owner there is nothing to rebind to, so the delegates are copied as they are.
	if (!DestOwnerObject || appStricmp(DestOwnerObject->GetName(), TEXT("None")) == 0)
	{
		if (D != S)
			for (INT i = 0; i < ArrayDim; i++)
				D[i] = S[i];
		return;
	}
	// The block that receives the copy, when it is the owner object itself;
	// a delegate inside a struct value has no object at its block's start.
	UObject* Container = reinterpret_cast<UObject*>(static_cast<BYTE*>(Dest) - Offset);
	if (Container != DestOwnerObject)
		Container = nullptr;
	for (INT i = 0; i < ArrayDim; i++)
	{
		// Both parts are read before D is written, since Dest and Src may be the same memory.
		UObject* SrcObject = S[i].Object;
		const FName SrcFunction = S[i].FunctionName;
		UClass* SrcClass =
		    SrcObject && SrcObject->GetClass() == UClass::StaticClass() ? static_cast<UClass*>(SrcObject) : nullptr;
		D[i].FunctionName = SrcFunction;
		// A binding to a class that the owner belongs to becomes a binding to the owner. In the
		// owner's own block, a binding to an ordinary object also moves to the owner if it names a
		// function, so a copied default calls the new object. A class the owner does not belong to
		// is kept, as is any object when the delegate lies elsewhere, such as in an array's block.
		if (SrcClass && DestOwnerObject->IsA(SrcClass))
			D[i].Object = DestOwnerObject;
		else if (Container && (!SrcClass || Container->IsA(SrcClass)) && SrcFunction != NAME_None)
			D[i].Object = Container;
		else
			D[i].Object = SrcObject;
	}
	unguard;
}

void UDelegateProperty::ClearValue(BYTE* Data) const
{
	FScriptDelegate& D = Elem<FScriptDelegate>(Data);
	D.Object = nullptr;
	D.FunctionName = NAME_None;
}

UBOOL UDelegateProperty::HasValue(const BYTE* Data) const
{
	const FScriptDelegate& D = Elem<FScriptDelegate>(Data);
	// Both parts are needed for a value, which is stricter than the comparison with a null default
	// in Identical.
	return D.Object != nullptr && D.FunctionName != NAME_None;
}
