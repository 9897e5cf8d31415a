// The property base: what every kind stores, its default operations, the
// text export wrapper, the native declaration text and the token reader of
// text import.
#include "ZrArchive.h"
#include "ZrChar.h"
#include "ZrClass.h"
#include "ZrError.h"
#include "ZrOutputDevice.h"
#include "ZrProp.h"

namespace
{
// Supplies the behaviour a property falls back on, mostly by treating an element as ElementSize
// raw bytes to compare, copy, clear or serialize. A constructed property registers with its outer
// field, while a loaded one gets its stored fields through Serialize. Linking must come before the
// value operations, because LinkAligned sets ElementSize and Offset. ExportText then filters one
// array element and hands it to ExportTextItem, and ReadToken cuts the next token out of a text.
INT AlignUp(INT Value, INT Alignment)
{
	// Works only for a power-of-two Alignment: 13 aligned to 8 is (13 + 7) & ~7 = 16, and 16 stays
	// 16.
	return (Value + Alignment - 1) & ~(Alignment - 1);
}

constexpr UBOOL IsAsciiAlnum(TCHAR c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The most elements a loaded static array may declare.
constexpr INT MAX_ARRAY_DIM = 65535;
} // namespace

/*-----------------------------------------------------------------------------
    Tokens.
-----------------------------------------------------------------------------*/

INT HexDigit(TCHAR c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	// Any other character counts as 0, so ReadToken turns the escape \4G into 4 * 16 + 0 = 64.
	return 0;
}

const TCHAR* ReadToken(const TCHAR* Buffer, TCHAR* Result, INT MaxLength, UBOOL DottedNames)
{
	guard(ReadToken);
	if (!Buffer || !Result || MaxLength < 2)
		return nullptr;
	INT Count = 0;
	if (*Buffer == '"')
	{
		const TCHAR* P = Buffer + 1;
		// Stops one short of the buffer to leave room for the terminator. Reaching that count is
		// treated as overflow, so MaxLength 8 accepts at most 6 characters, for quoted and bare
		// tokens alike.
		while (*P && *P != '"' && *P != '\r' && *P != '\n' && Count < MaxLength - 1)
		{
			if (*P == '\\')
			{
				P++;
				if (*P == '\\')
				{
					Result[Count++] = '\\';
					P++;
				}
				else
				{
					// Two hexadecimal digits; an escape cut off by the end of
					// the text leaves the string unterminated.
					if (!P[0])
						break;
					if (!P[1])
					{
						// Moves onto the terminator so that the test for a closing quote fails. In
						// a text ending in \" the last character would otherwise be taken for that
						// quote.
						P++;
						break;
					}
					Result[Count++] = static_cast<TCHAR>(HexDigit(P[0]) * 16 + HexDigit(P[1]));
					P += 2;
				}
			}
			else
			{
				Result[Count++] = *P++;
			}
		}
		Result[Count] = 0;
		if (Count == MaxLength - 1)
		{
			GLog->Logf(NAME_Warning, TEXT("ReadToken: Quoted string too long"));
			return nullptr;
		}
		if (*P != '"')
		{
			appWarnDevice().Logf(NAME_Warning, TEXT("ReadToken: Bad quoted string"));
			return nullptr;
		}
		return P + 1;
	}
	if (IsAsciiAlnum(*Buffer))
	{
		const TCHAR* P = Buffer;
		while ((IsAsciiAlnum(*P) || *P == '_' || *P == '-' || (*P == '.' && DottedNames)) && Count < MaxLength - 1)
			Result[Count++] = *P++;
		Result[Count] = 0;
		if (Count == MaxLength - 1)
		{
			GLog->Logf(NAME_Warning, TEXT("ReadToken: Alphanumeric overflow"));
			return nullptr;
		}
		return P;
	}
	// A single other character (empty at the end of the text); the caller
	// steps over it.
	Result[0] = *Buffer;
	Result[1] = 0;
	return Buffer;
	unguard;
}

/*-----------------------------------------------------------------------------
    UProperty.
-----------------------------------------------------------------------------*/

UProperty::UProperty() : ArrayDim(1), NextRef(nullptr) {}

UProperty::UProperty(ECppProperty, INT InOffset, const TCHAR* InCategory, DWORD InFlags)
    : ArrayDim(1), PropertyFlags(InFlags), Category(InCategory ? InCategory : TEXT(""), FNAME_FindOrAdd),
      Offset(InOffset), NextRef(nullptr)
{
	guard(UProperty::UProperty);
	// The outer must already be set and be a UField, since the cast in GetOuterField is unchecked.
	GetOuterField()->AddCppProperty(this);
	unguard;
}

UField* UProperty::GetOuterField() const
{
	return static_cast<UField*>(GetOuter());
}

void UProperty::Serialize(FArchive& Ar)
{
	guard(UProperty::Serialize);
	UField::Serialize(Ar);
	// The flags must be in place before the two optional fields, because they tell whether
	// RepOffset and CommentText are in the stream at all.
	Ar << ArrayDim << PropertyFlags << Category;
	if (PropertyFlags & CPF_Net)
		Ar << RepOffset;
	if (PropertyFlags & CPF_HasComment)
		Ar << CommentText;
	if (Ar.IsLoading())
	{
		Offset = 0;
		ConstructorLinkNext = nullptr;
		// The owner lays the elements out from this count: a stored count
		// out of range would overflow the layout.
		if (ArrayDim < 1 || ArrayDim > MAX_ARRAY_DIM)
		{
			const INT Bad = ArrayDim;
			// Puts a legal count back before throwing, so the object left behind does not carry
			// the bad one.
			ArrayDim = 1;
			Ar.SetError(1);
			appThrowf(TEXT("%s: bad array dimension %i"), *GetFullName(), Bad);
		}
	}
	unguard;
}

void UProperty::LinkAligned()
{
	ScriptCopyKind = SCK_Unknown;
	ElementSize = GetElementSize();
	// The outer may be an array or map property (inner elements: size 0).
	Offset = AlignUp(GetOuterField()->GetPropertiesSize(), GetElementAlignment());
}

void UProperty::Link(FArchive&, UProperty*)
{
	LinkAligned();
}

UBOOL UProperty::Identical(const void* A, const void* B) const
{
	// A null B stands for an all-zero value; ExportText relies on this when it has no defaults to
	// compare with.
	if (!B)
		return appMemIsZero(A, ElementSize);
	return appMemcmp(A, B, ElementSize) == 0;
}

void UProperty::ExportCppItem(FOutputDevice&, UBOOL) const {}

void UProperty::ExportCpp(FOutputDevice& Out, UBOOL IsLocal, UBOOL IsParm, UBOOL IsEvent, UBOOL IsStruct) const
{
	guard(UProperty::ExportCpp);
	const FString Dim = ArrayDim != 1 ? FString::Printf(TEXT("[%i]"), ArrayDim) : FString();
	const UBOOL IsString = IsA(UStrProperty::StaticClass());
	// Pairs with the & or * added below, so a string parameter that is not an output cannot be
	// changed by the callee.
	if (IsString && IsParm && !(PropertyFlags & CPF_OutParameter))
		Out.Log(TEXT("const "));
	ExportCppItem(Out, IsEvent || IsStruct);
	// An array parameter is declared as a pointer without its dimension, while a member with
	// ArrayDim 4 becomes Name[4].
	if (IsParm && ArrayDim > 1)
		Out.Logf(TEXT("* %s"), GetName());
	else if (IsString)
	{
		if (IsParm)
			Out.Logf(TEXT("& %s"), GetName());
		else if (IsLocal)
			Out.Logf(TEXT(" %s"), GetName());
		else if (IsStruct)
			Out.Logf(TEXT(" %s%s"), GetName(), *Dim);
		else
			Out.Logf(TEXT("NoInit %s%s"), GetName(), *Dim);
	}
	else if (IsParm && (PropertyFlags & CPF_OutParameter))
		Out.Logf(TEXT("& %s%s"), GetName(), *Dim);
	else
		Out.Logf(TEXT(" %s%s"), GetName(), *Dim);
	unguard;
}

void UProperty::SerializeItem(FArchive& Ar, void* Value, INT) const
{
	Ar.Serialize(Value, ElementSize);
}

UBOOL UProperty::NetSerializeItem(FArchive& Ar, UPackageMap*, void* Data) const
{
	guard(UProperty::NetSerializeItem);
	SerializeItem(Ar, Data, 0);
	return 1;
	unguard;
}

void UProperty::ExportTextItem(FString&, const BYTE*, const BYTE*, DWORD) const {}

const TCHAR* UProperty::ImportText(const TCHAR*, BYTE*, DWORD) const
{
	return nullptr;
}

UBOOL UProperty::ExportText(INT Index, FString& ValueStr, const BYTE* Data, const BYTE* Delta, DWORD PortFlags) const
{
	guard(UProperty::ExportText);
	// Emptied before the tests, so a return of 0 leaves no old text behind.
	ValueStr.Empty();
	if ((PortFlags & PORT_LocalizedOnly) && !IsLocalized())
		return 0;
	if (!Data || Index < 0 || Index >= ArrayDim)
		return 0;
	// Data and Delta point to the start of the container, not to the value: with Offset 16,
	// ElementSize 4 and Index 2 the element is at byte 24.
	const BYTE* Element = Data + Offset + Index * ElementSize;
	const BYTE* Default = Delta ? Delta + Offset + Index * ElementSize : nullptr;
	// A value equal to its default is skipped, and without defaults a zero value is. Passing the
	// same pointer as Data and Delta switches this test off and exports the value regardless.
	if (Data != Delta && Identical(Element, Default))
		return 0;
	ExportTextItem(ValueStr, Element, Default, PortFlags);
	return 1;
	unguard;
}

void UProperty::CopySingleValue(void* Dest, void* Src, UObject*, UObject*, UBOOL) const
{
	if (Dest != Src)
		appMemcpy(Dest, Src, ElementSize);
}

void UProperty::CopyCompleteValue(void* Dest, void* Src, UObject* SubobjectRoot, UObject* DestOwnerObject,
                                  UBOOL InstanceSubobjects) const
{
	guard(UProperty::CopyCompleteValue);
	for (INT i = 0; i < ArrayDim; i++)
		CopySingleValue(static_cast<BYTE*>(Dest) + i * ElementSize, static_cast<BYTE*>(Src) + i * ElementSize,
		                SubobjectRoot, DestOwnerObject, InstanceSubobjects);
	unguard;
}

void UProperty::ClearValue(BYTE* Data) const
{
	appMemzero(Data, ElementSize);
}

UBOOL UProperty::HasValue(const BYTE* Data) const
{
	return !appMemIsZero(Data, ElementSize);
}

UBOOL UProperty::Port() const
{
	if (ArrayDim * ElementSize == 0)
		return 0;
	if (Category == NAME_None && (PropertyFlags & (CPF_Native | CPF_Transient)))
		return 0;
	if (GetFName() == NAME_Class)
		return 0;
	return (PropertyFlags & CPF_NoPort) == 0;
}

BYTE UProperty::GetID() const
{
	return static_cast<BYTE>(GetClass()->GetFName().GetIndex());
}

UBOOL UProperty::ShouldSerializeValue(FArchive& Ar) const
{
	if (PropertyFlags & CPF_Native)
		return 0;
	// A transient value still goes through archives that are not persistent.
	if ((PropertyFlags & CPF_Transient) && Ar.IsPersistent())
		return 0;
	// Deprecated values are still read, so older data keeps loading, but they are not written
	// again.
	if ((PropertyFlags & CPF_Deprecated) && Ar.IsSaving())
		return 0;
	return 1;
}

/*-----------------------------------------------------------------------------
    The interpreter's copy kinds.
-----------------------------------------------------------------------------*/

BYTE UProperty::ComputeScriptCopyKind()
{
	guard(UProperty::ComputeScriptCopyKind);
	BYTE Kind = SCK_Generic;
	const UClass* C = GetClass();
	if (ArrayDim == 1)
	{
		// Compares the exact class instead of using IsA, so a subclass stays SCK_Generic and does
		// not inherit a shortcut that may not fit its data.
		if (C == UIntProperty::StaticClass() || C == UFloatProperty::StaticClass() ||
		    C == UNameProperty::StaticClass())
			Kind = SCK_Dword;
		else if (C == UByteProperty::StaticClass())
			Kind = SCK_Byte;
		else if (C == UObjectProperty::StaticClass() || C == UClassProperty::StaticClass())
			Kind = SCK_Object;
		else if (C == UBoolProperty::StaticClass())
			Kind = SCK_Bool;
		else if (C == UPointerProperty::StaticClass())
			Kind = SCK_Qword;
	}
	ScriptCopyKind = Kind;
	return Kind;
	unguard;
}
