// The struct property kind: values laid out by a script struct's members,
// their package and text forms, and the compact network forms of the
// vector-like structs.
#include "ZrArchive.h"
#include "ZrChar.h"
#include "ZrChecksum.h"
#include "ZrClass.h"
#include "ZrError.h"
#include "ZrFloat.h"
#include "ZrObjBas.h"
#include "ZrOutputDevice.h"
#include "ZrProp.h"

#include <cmath>

namespace
{

// Members of a struct, own first.
using FMemberIterator = TFieldFlagIterator<UProperty, CLASS_IsAUProperty>;

// The longest member name struct text import reads.
constexpr INT STRUCT_KEY_MAX = 63;

// Packed vectors carry components of up to 20 bits of magnitude.
constexpr INT PACKED_VECTOR_MAX_BITS = 20;
// With 20 bits this is 1048575, so the bias of 1 << 20 added while packing keeps the sum above
// zero and below 1 << 21.
constexpr INT PACKED_VECTOR_LIMIT = (1 << PACKED_VECTOR_MAX_BITS) - 1;

// A component rounded to the nearest integer, inside the packed range: the
// sender clamps what the receiver could not be sent.
INT PackComponent(FLOAT C)
{
	// Halves round upwards: 2.5 becomes 3 and -2.5 becomes -2.
	const INT V = appFloor(C + 0.5f);
	return V < -PACKED_VECTOR_LIMIT ? -PACKED_VECTOR_LIMIT : V > PACKED_VECTOR_LIMIT ? PACKED_VECTOR_LIMIT : V;
}

// One width serves all three components and goes ahead of them. The sender picks the smallest
// width that fits the largest rounded magnitude, and each component travels as an unsigned number
// offset by a bias. For (100.4, -3, 0) the rounded values are 100, -3 and 0, the width is 7 and
// the bias 128, so 228, 125 and 128 are sent, each below 256. Fractions are lost.
void SerializePackedVector(FArchive& Ar, FLOAT* V)
{
	if (Ar.IsLoading())
	{
		DWORD BitsMinusOne = 0;
		Ar.SerializeInt(BitsMinusOne, PACKED_VECTOR_MAX_BITS);
		// Keeps the width at 20 or less, so the shifts below stay inside 32 bits whatever was
		// read.
		if (BitsMinusOne >= PACKED_VECTOR_MAX_BITS)
			BitsMinusOne = PACKED_VECTOR_MAX_BITS - 1;
		const INT Bits = static_cast<INT>(BitsMinusOne) + 1;
		const DWORD Bias = 1u << Bits;
		for (INT i = 0; i < 3; i++)
		{
			DWORD Packed = 0;
			Ar.SerializeInt(Packed, Bias << 1);
			// A value past the range is pulled to its top. With a width of 3 the top is 15, which
			// gives a component of 7.
			if (Packed >= (Bias << 1))
				Packed = (Bias << 1) - 1;
			V[i] = static_cast<FLOAT>(static_cast<INT>(Packed) - static_cast<INT>(Bias));
		}
		return;
	}
	INT Rounded[3];
	INT Max = 0;
	for (INT i = 0; i < 3; i++)
	{
		Rounded[i] = PackComponent(V[i]);
		const INT Magnitude = Rounded[i] < 0 ? -Rounded[i] : Rounded[i];
		if (Magnitude > Max)
			Max = Magnitude;
	}
	// The +1 matters at exact powers of two. A magnitude of 8 needs width 4: at width 3 the bias
	// would be 8, and 8 + 8 = 16 falls outside the range of 16 values.
	INT Bits = appCeilLogTwo(static_cast<DWORD>(Max) + 1);
	// An all-zero vector gives a width of 0, but the stream stores the width minus one, so 1 is
	// the least it can express.
	if (Bits < 1)
		Bits = 1;
	if (Bits > PACKED_VECTOR_MAX_BITS)
		Bits = PACKED_VECTOR_MAX_BITS;
	DWORD BitsMinusOne = static_cast<DWORD>(Bits - 1);
	Ar.SerializeInt(BitsMinusOne, PACKED_VECTOR_MAX_BITS);
	const DWORD Bias = 1u << Bits;
	for (INT i = 0; i < 3; i++)
	{
		DWORD Packed = static_cast<DWORD>(Rounded[i] + static_cast<INT>(Bias));
		Ar.SerializeInt(Packed, Bias << 1);
	}
}

// The high byte of a 16-bit angle.
BYTE AngleByte(INT C)
{
	return static_cast<BYTE>((C >> 8) & 255);
}

// Each angle costs one presence bit, plus a byte when its high byte is not zero. An angle of 49352
// is sent as 192 and arrives as 49152; one from 0 to 255 is sent as a lone zero bit and arrives as
// 0.
void SerializePackedRotator(FArchive& Ar, INT* R)
{
	for (INT i = 0; i < 3; i++)
	{
		BYTE Byte = Ar.IsLoading() ? 0 : AngleByte(R[i]);
		BYTE Present = Byte != 0;
		Ar.SerializeBits(&Present, 1);
		if (Ar.IsLoading())
		{
			Byte = 0;
			if (Present & 1)
				Ar << Byte;
			R[i] = static_cast<INT>(Byte) * 256;
		}
		else if (Present)
		{
			Ar << Byte;
		}
	}
}

// Works on a fixed layout: location at byte 0, rotation at 12, velocity at 24, 36 bytes in all,
// which the caller checks before coming here. Pitch and yaw are sent as one byte each; the third
// angle is not sent and is set to 0 on loading.
void SerializePackedPosition(FArchive& Ar, BYTE* Data)
{
	FLOAT* Location = reinterpret_cast<FLOAT*>(Data);
	INT* Rotation = reinterpret_cast<INT*>(Data + 12);
	FLOAT* Velocity = reinterpret_cast<FLOAT*>(Data + 24);
	SerializePackedVector(Ar, Location);
	// On loading these two bytes start from the old rotation and are then overwritten by the read.
	BYTE Pitch = AngleByte(Rotation[0]);
	BYTE Yaw = AngleByte(Rotation[1]);
	Ar << Pitch << Yaw;
	if (Ar.IsLoading())
	{
		Rotation[0] = static_cast<INT>(Pitch) * 256;
		Rotation[1] = static_cast<INT>(Yaw) * 256;
		Rotation[2] = 0;
	}
	SerializePackedVector(Ar, Velocity);
}

// Sends three components and rebuilds the fourth from unit length. For (0.6, 0, 0, 0.8) the
// receiver computes 1 - 0.36 = 0.64 and takes the root, 0.8.
void SerializePackedQuat(FArchive& Ar, FLOAT* Q)
{
	// The root taken on loading is never negative, so the sender must make the fourth component
	// positive first. Negating all four keeps the same rotation. This changes the caller's value
	// in place.
	if (!Ar.IsLoading() && Q[3] < 0.f)
		for (INT i = 0; i < 4; i++)
			Q[i] = -Q[i];
	Ar << Q[0] << Q[1] << Q[2];
	if (Ar.IsLoading())
	{
		// A peer's components are untrusted: the result is always a number.
		if (!std::isfinite(Q[0]) || !std::isfinite(Q[1]) || !std::isfinite(Q[2]))
			Q[0] = Q[1] = Q[2] = 0.f;
		// Rounding can push the sum of squares slightly above 1; the test below then yields 0
		// instead of the root of a negative number.
		const FLOAT Rest = 1.f - Q[0] * Q[0] - Q[1] * Q[1] - Q[2] * Q[2];
		Q[3] = Rest > 0.f ? std::sqrt(Rest) : 0.f;
	}
}

// Each component is rounded to an integer and sent in 16 bits, so whole numbers from -32768 to
// 32767 arrive unchanged, while 2.5 arrives as 3.
void SerializePackedPlane(FArchive& Ar, FLOAT* P)
{
	for (INT i = 0; i < 4; i++)
	{
		SWORD Short = static_cast<SWORD>(static_cast<_WORD>(static_cast<DWORD>(appFloor(P[i] + 0.5f)) & 0xFFFF));
		Ar << Short;
		if (Ar.IsLoading())
			P[i] = static_cast<FLOAT>(Short);
	}
}

// A parsed element index, bounded so that huge digit runs cannot overflow.
INT ParseIndex(const TCHAR* Start, const TCHAR* End)
{
	// The caller passes digits only. An empty run gives 0, so "Name[]=" addresses element 0. The
	// 64-bit sum is checked after every digit, and a larger number becomes 0x7FFFFFFF, which the
	// bounds test in ImportText then refuses.
	SQWORD Value = 0;
	for (const TCHAR* P = Start; P < End; P++)
	{
		Value = Value * 10 + (*P - '0');
		if (Value > 0x7FFFFFFF)
			return 0x7FFFFFFF;
	}
	return static_cast<INT>(Value);
}
} // namespace

/*-----------------------------------------------------------------------------
    UStructProperty.
-----------------------------------------------------------------------------*/

void UStructProperty::Serialize(FArchive& Ar)
{
	guard(UStructProperty::Serialize);
	UProperty::Serialize(Ar);
	Ar << *reinterpret_cast<UObject**>(&Struct);
	// The reference was read as a plain object, so its class must be checked before use. It is
	// cleared before the throw so that no later call follows a pointer to some other kind of
	// object.
	if (Ar.IsLoading() && Struct && !reinterpret_cast<UObject*>(Struct)->IsA(UStruct::StaticClass()))
	{
		Struct = nullptr;
		Ar.SetError(1);
		appThrowf(TEXT("%s: struct reference of the wrong class"), *GetFullName());
	}
	unguard;
}

// The strictest member decides, then the size sets a floor. A struct of four byte members has size
// 4 and is raised from 1 to 4; one of three byte members stays at 1.
INT UStructProperty::GetElementAlignment() const
{
	guard(UStructProperty::GetElementAlignment);
	if (!Struct)
		return 1;
	INT Alignment = 1;
	for (FMemberIterator It(Struct); It; ++It)
		if (It->GetElementAlignment() > Alignment)
			Alignment = It->GetElementAlignment();
	const INT Size = Struct->PropertiesSize;
	if (Size > 3 && Alignment < 4)
		Alignment = 4;
	else if (Size == 2 && Alignment < 2)
		Alignment = 2;
	return Alignment;
	unguard;
}

namespace
{
// Structs nest (a struct member of a struct); a loaded struct that holds
// itself, directly or through others, or nests without end has no size.
constexpr INT MAX_STRUCT_NESTING = 64;

// Depth-first walk. Open holds the chain of structs being entered, and meeting one of them again
// means a cycle. Done holds structs already walked to the end, so one shared by many members is
// walked once. On a return of 1, Open is left as it was, so the lists cannot be reused.
UBOOL StructNestsItself(UStruct* Struct, TArray<UStruct*>& Open, TArray<UStruct*>& Done)
{
	if (Done.FindItemIndex(Struct) != INDEX_NONE)
		return 0;
	if (Open.FindItemIndex(Struct) != INDEX_NONE || Open.Num() >= MAX_STRUCT_NESTING)
		return 1;
	Open.AddItem(Struct);
	for (FMemberIterator It(Struct); It; ++It)
	{
		const UStructProperty* Member = Cast<UStructProperty>(*It);
		if (Member && Member->Struct && StructNestsItself(Member->Struct, Open, Done))
			return 1;
	}
	Open.Pop();
	Done.AddItem(Struct);
	return 0;
}
} // namespace

// The struct is loaded first, since the steps after it read its members and its constructor list.
// The nesting check has to precede any alignment query, because GetElementAlignment recurses
// through struct members and would not end on a struct that holds itself.
void UStructProperty::Link(FArchive& Ar, UProperty*)
{
	guard(UStructProperty::Link);
	if (Struct)
		Ar.Preload(Struct);
	if (Struct && Ar.IsLoading())
	{
		TArray<UStruct*> Open, Done;
		if (StructNestsItself(Struct, Open, Done))
		{
			Ar.SetError(1);
			appThrowf(TEXT("%s: struct holds itself or nests too deeply"), *GetFullName());
		}
	}
	LinkAligned();
	// A struct with members that need construction or destruction makes this property need it too,
	// unless the property is native.
	if (Struct && Struct->ConstructorLink && !(PropertyFlags & CPF_Native))
		PropertyFlags |= CPF_NeedCtorLink;
	unguard;
}

void UStructProperty::CleanupDestroyed(BYTE* Data) const
{
	guard(UStructProperty::CleanupDestroyed);
	if (!Struct)
		return;
	for (INT i = 0; i < ArrayDim; i++)
		Struct->CleanupDestroyed(Data + i * ElementSize);
	unguard;
}

// Without a struct there is nothing to differ, so the values count as equal.
UBOOL UStructProperty::Identical(const void* A, const void* B) const
{
	guard(UStructProperty::Identical);
	return Struct ? Struct->StructCompare(A, B) : 1;
	unguard;
}

void UStructProperty::ExportCppItem(FOutputDevice& Out, UBOOL) const
{
	guard(UStructProperty::ExportCppItem);
	if (Struct)
		Out.Log(*Struct->GetNameCPP());
	unguard;
}

// Tests the name alone, while NetSerializeItem also wants a minimum size. The names here and there
// must be kept in step.
UBOOL UStructProperty::IsPackedNetStruct() const
{
	if (!Struct)
		return 0;
	const FName Name = Struct->GetFName();
	return Name == NAME_Vector || Name == NAME_Rotator || Name == NAME_CompressedPosition || Name == NAME_Quat ||
	       Name == NAME_Plane;
}

void UStructProperty::SerializeItem(FArchive& Ar, void* Value, INT MaxReadBytes) const
{
	guard(UStructProperty::SerializeItem);
	if (!Struct)
		return;
	const FName Name = Struct->GetFName();
	// These three keep the plain binary layout in packages of every version. Other structs are
	// written as tagged properties once the version is above 27.
	const UBOOL Raw = Name == NAME_Vector || Name == NAME_Rotator || Name == NAME_Color;
	// An archive that neither loads nor saves takes the binary route too. MaxReadBytes has effect
	// on that route alone.
	if ((Ar.IsLoading() || Ar.IsSaving()) && Ar.LicenseeVer() > 27 && !Raw)
	{
		Struct->SerializeTaggedProperties(Ar, static_cast<BYTE*>(Value), nullptr);
	}
	else
	{
		Ar.Preload(Struct);
		Struct->SerializeBin(Ar, static_cast<BYTE*>(Value), MaxReadBytes);
	}
	unguard;
}

UBOOL UStructProperty::NetSerializeItem(FArchive& Ar, UPackageMap* Map, void* Data) const
{
	guard(UStructProperty::NetSerializeItem);
	if (!Struct)
		return 1;
	BYTE* Value = static_cast<BYTE*>(Data);
	const INT Size = Struct->PropertiesSize;
	// The packed helpers write at fixed offsets, so the name is not enough: a struct smaller than
	// its form needs falls through to the member loop. Sender and receiver must agree on this
	// choice, as nothing in the stream records it.
	if (Ar.UsePackedNetStructs())
	{
		const FName Name = Struct->GetFName();
		if (Name == NAME_Vector && Size >= 12)
		{
			SerializePackedVector(Ar, reinterpret_cast<FLOAT*>(Value));
			return 1;
		}
		if (Name == NAME_Rotator && Size >= 12)
		{
			SerializePackedRotator(Ar, reinterpret_cast<INT*>(Value));
			return 1;
		}
		if (Name == NAME_CompressedPosition && Size >= 36)
		{
			SerializePackedPosition(Ar, Value);
			return 1;
		}
		if (Name == NAME_Quat && Size >= 16)
		{
			SerializePackedQuat(Ar, reinterpret_cast<FLOAT*>(Value));
			return 1;
		}
		if (Name == NAME_Plane && Size >= 16)
		{
			SerializePackedPlane(Ar, reinterpret_cast<FLOAT*>(Value));
			return 1;
		}
	}
	// Member by member, each in its own network form.
	for (FMemberIterator It(Struct); It; ++It)
		for (INT i = 0; i < It->ArrayDim; i++)
			It->NetSerializeItem(Ar, Map, Value + It->Offset + i * It->ElementSize);
	return 1;
	unguard;
}

// Produces text such as (A=1,B[2]=5). Members that ExportText declines are left out, and if none
// is written, nothing is appended, not even empty parentheses.
void UStructProperty::ExportTextItem(FString& ValueStr, const BYTE* PropertyValue, const BYTE* DefaultValue,
                                     DWORD PortFlags) const
{
	guard(UStructProperty::ExportTextItem);
	if (!Struct)
		return;
	INT Count = 0;
	for (FMemberIterator It(Struct); It; ++It)
	{
		UProperty* Member = *It;
		if (!Member->Port())
			continue;
		for (INT i = 0; i < Member->ArrayDim; i++)
		{
			FString Text;
			if (!Member->ExportText(i, Text, PropertyValue, DefaultValue, PortFlags | PORT_Delimited))
				continue;
			ValueStr += Count++ == 0 ? TEXT("(") : TEXT(",");
			if (Member->ArrayDim == 1)
				ValueStr += FString::Printf(TEXT("%s="), Member->GetName());
			else
				ValueStr += FString::Printf(TEXT("%s[%i]="), Member->GetName(), i);
			ValueStr += Text;
		}
	}
	if (Count > 0)
		ValueStr += TEXT(")");
	unguard;
}

// Reads what ExportTextItem writes and returns the position just after the closing parenthesis, or
// null on failure. Members are stored as they are parsed, so a failure midway leaves earlier ones
// changed, and members not named keep their old values.
const TCHAR* UStructProperty::ImportText(const TCHAR* InBuffer, BYTE* Data, DWORD PortFlags) const
{
	guard(UStructProperty::ImportText);
	if (!InBuffer || !Struct)
		return nullptr;
	const TCHAR* Buffer = InBuffer;
	if (*Buffer++ != '(')
	{
		GLog->Logf(NAME_Warning, TEXT("%s::ImportText: Struct missing '(' in: %s"), GetName(), InBuffer);
		return nullptr;
	}
	if (*Buffer == ')')
		return Buffer + 1;
	for (;;)
	{
		// The key, up to '=', '[' or the end.
		TCHAR Key[STRUCT_KEY_MAX + 1];
		INT KeyLen = 0;
		// A name longer than 63 characters stops the loop early; the next character is then
		// neither '[' nor '=', and the text is refused below.
		while (*Buffer && *Buffer != '=' && *Buffer != '[' && KeyLen < STRUCT_KEY_MAX)
			Key[KeyLen++] = *Buffer++;
		Key[KeyLen] = 0;

		INT Index = 0;
		if (*Buffer == '[')
		{
			const TCHAR* Start = ++Buffer;
			while (*Buffer >= '0' && *Buffer <= '9')
				Buffer++;
			if (*Buffer != ']')
			{
				appWarnDevice().Logf(NAME_Error, TEXT("%s::ImportText: Illegal array element in: %s"), GetName(),
				                  InBuffer);
				return nullptr;
			}
			Index = ParseIndex(Start, Buffer);
			Buffer++;
		}
		if (*Buffer != '=')
		{
			appWarnDevice().Logf(NAME_Error, TEXT("%s::ImportText: Illegal or missing key name in: %s"), GetName(),
			                  InBuffer);
			return nullptr;
		}
		if (Index < 0)
		{
			appWarnDevice().Logf(NAME_Error, TEXT("%s::ImportText: Negative array index in: %s"), GetName(), InBuffer);
			return nullptr;
		}
		Buffer++;

		UProperty* Member = nullptr;
		// Looks the name up without adding it to the name table. A key that is not there yields
		// NAME_None and is handled as an unknown member.
		const FName KeyName(Key, FNAME_FindOnly);
		if (KeyName != NAME_None)
			for (FMemberIterator It(Struct); It; ++It)
				if (It->Port() && It->GetSize() != 0 && It->GetFName() == KeyName)
				{
					Member = *It;
					break;
				}
		if (Member)
		{
			if (Index >= Member->ArrayDim)
			{
				appWarnDevice().Logf(NAME_Error, TEXT("%s::ImportText: Array index out of bounds in: %s"), GetName(),
				                  InBuffer);
				return nullptr;
			}
			// An empty value, as in (X=,Y=2), leaves X untouched and is not an error.
			if (*Buffer != ',' && *Buffer != ')')
			{
				Buffer = Member->ImportText(Buffer, Data + Member->Offset + Index * Member->ElementSize,
				                            PortFlags | PORT_Delimited);
				if (!Buffer)
				{
					appWarnDevice().Logf(NAME_Error, TEXT("%s::ImportText failed in: %s"), GetName(), InBuffer);
					return nullptr;
				}
			}
		}
		else
		{
			appWarnDevice().Logf(NAME_Error, TEXT("Unknown member %s in %s"), Key, GetName());
			INT Depth = 0;
			// An unknown member is reported and its value skipped, so the rest still loads. Depth
			// hides nested separators: in Foo=(A=1,B=2),X=3 the skip passes the inner comma and
			// stops at the one before X.
			while (*Buffer && *Buffer != '\r' && *Buffer != '\n' && (Depth > 0 || (*Buffer != ',' && *Buffer != ')')))
			{
				if (*Buffer == '(')
					Depth++;
				else if (*Buffer == ')')
					Depth--;
				Buffer++;
			}
			// The text or line ended inside a nested value, so there is no point from which to go
			// on.
			if (Depth > 0)
			{
				appWarnDevice().Logf(NAME_Error, TEXT("%s::ImportText: Incomplete parenthesised struct in: %s"), GetName(),
				                  InBuffer);
				return nullptr;
			}
		}

		if (*Buffer == ',')
		{
			Buffer++;
			// A trailing comma is accepted: (X=1,) reads like (X=1).
			if (*Buffer == ')')
				return Buffer + 1;
			continue;
		}
		if (*Buffer == ')')
			return Buffer + 1;
		appWarnDevice().Logf(NAME_Error, TEXT("%s::ImportText: Bad termination in: %s"), GetName(), InBuffer);
		return nullptr;
	}
	unguard;
}

void UStructProperty::CopySingleValue(void* Dest, void* Src, UObject* SubobjectRoot, UObject* DestOwnerObject,
                                      UBOOL InstanceSubobjects) const
{
	guard(UStructProperty::CopySingleValue);
	if (!Struct || Dest == Src)
		return;
	// CopyCompleteValue on a member covers its whole array, so there is no loop over elements
	// here.
	for (FMemberIterator It(Struct); It; ++It)
		It->CopyCompleteValue(static_cast<BYTE*>(Dest) + It->Offset, static_cast<BYTE*>(Src) + It->Offset,
		                      SubobjectRoot, DestOwnerObject, InstanceSubobjects);
	unguard;
}

void UStructProperty::CopyCompleteValue(void* Dest, void* Src, UObject* SubobjectRoot, UObject* DestOwnerObject,
                                        UBOOL InstanceSubobjects) const
{
	guard(UStructProperty::CopyCompleteValue);
	if (Dest == Src)
		return;
	// Without a constructor list no member owns anything that needs a real copy. An array of 3
	// elements of 12 bytes is moved as 36 bytes. Otherwise each element is copied member by
	// member.
	if (Struct && !Struct->ConstructorLink)
	{
		// Plain data: one block.
		appMemmove(Dest, Src, static_cast<SIZE_T>(ArrayDim) * ElementSize);
		return;
	}
	for (INT i = 0; i < ArrayDim; i++)
		CopySingleValue(static_cast<BYTE*>(Dest) + i * ElementSize, static_cast<BYTE*>(Src) + i * ElementSize,
		                SubobjectRoot, DestOwnerObject, InstanceSubobjects);
	unguard;
}

// Every element of every member, not only the first.
void UStructProperty::ClearValue(BYTE* Data) const
{
	guard(UStructProperty::ClearValue);
	if (!Struct)
		return;
	for (FMemberIterator It(Struct); It; ++It)
		for (INT i = 0; i < It->ArrayDim; i++)
			It->ClearValue(Data + It->Offset + i * It->ElementSize);
	unguard;
}

void UStructProperty::DestroyValue(void* Dest) const
{
	guard(UStructProperty::DestroyValue);
	// A property with both at zero is logged and left alone.
	if (Offset == 0 && ElementSize == 0)
	{
		GLog->Logf(TEXT("Bad UStructProperty destruction: %s"), *GetFullName());
		return;
	}
	if (!Struct)
		return;
	// Visits just the members on the constructor list. Each is called once per element of this
	// property, with the start of the member, and handles its own array, as this method does with
	// ArrayDim; ClearValue instead steps through member arrays itself.
	for (UProperty* P = Struct->ConstructorLink; P; P = P->ConstructorLinkNext)
		for (INT i = 0; i < ArrayDim; i++)
			P->DestroyValue(static_cast<BYTE*>(Dest) + i * ElementSize + P->Offset);
	unguard;
}

// Every element of every member, not only the first.
UBOOL UStructProperty::HasValue(const BYTE* Data) const
{
	guard(UStructProperty::HasValue);
	if (!Struct)
		return 0;
	// The first member element with a value settles the answer.
	for (FMemberIterator It(Struct); It; ++It)
		for (INT i = 0; i < It->ArrayDim; i++)
			if (It->HasValue(Data + It->Offset + i * It->ElementSize))
				return 1;
	return 0;
	unguard;
}

// The property's own flag is enough; otherwise one localized member makes the whole struct so, at
// any depth, since struct members answer through this same method.
UBOOL UStructProperty::IsLocalized() const
{
	guard(UStructProperty::IsLocalized);
	if (PropertyFlags & CPF_Localized)
		return 1;
	if (Struct)
		for (FMemberIterator It(Struct); It; ++It)
			if (It->IsLocalized())
				return 1;
	return 0;
	unguard;
}
