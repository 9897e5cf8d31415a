// Tagged property lists: each value stored after a tag naming its property,
// type, size and element index, so that readers skip what they do not know.
#include "ZrArchive.h"
#include "ZrChar.h"
#include "ZrClass.h"
#include "ZrError.h"
#include "ZrObjBas.h"
#include "ZrOutputDevice.h"
#include "ZrProp.h"

namespace
{
// Bits of the info byte.
constexpr BYTE INFO_TYPE_MASK = 0x0F;
// The info byte holds the type in its low four bits, a size code in the next three and the array
// bit on top. 0xA2 is type 2, size code 2 (four bytes) and the array bit set.
constexpr BYTE INFO_SIZE_MASK = 0x70;
constexpr INT INFO_SIZE_SHIFT = 4;
constexpr BYTE INFO_ARRAY_BIT = 0x80;

// The size codes with no size field, by code.
constexpr INT FixedSizes[5] = {1, 2, 4, 12, 16};

// The most elements a stored fixed-array value may make a dynamic array grow
// to when it is converted.
constexpr INT MAX_CONVERTED_INDEX = 65535;

BYTE SizeCode(INT Size)
{
	// An exact match costs no size field, so it is tried first: 4 gives code 2.
	for (INT i = 0; i < 5; i++)
		if (Size == FixedSizes[i])
			return static_cast<BYTE>(i);
	// Codes 5, 6 and 7 announce a byte, a word or a full INT after the tag's header. 5 gives code
	// 5, 300 gives code 6 and 70000 gives code 7. Zero has no fixed code and also takes code 5.
	if (Size >= 0 && Size <= 255)
		return 5;
	if (Size >= 0 && Size <= 65535)
		return 6;
	return 7;
}

UBOOL IsBoolProperty(const UProperty* P)
{
	return P->GetClass() == UBoolProperty::StaticClass();
}

UBOOL IsXLevel(const FName& Name)
{
	return appStricmp(*Name, TEXT("XLevel")) == 0;
}

// The bytes left before the end of the data or the archive's stopper (the
// end of the object being read), -1 when the archive cannot tell.
SQWORD BytesLeftForObject(FArchive& Ar)
{
	SQWORD Left = Ar.BytesLeft();
	const INT Pos = Ar.Tell();
	// The nearer limit wins. With 500 bytes left in the data, position 100 and a stopper at 140,
	// the result is 40; at or past the stopper it is 0.
	if (Pos != INDEX_NONE && Ar.GetStopper() != INDEX_NONE)
	{
		const SQWORD ToStopper = Ar.GetStopper() > Pos ? static_cast<SQWORD>(Ar.GetStopper()) - Pos : 0;
		if (Left < 0 || ToStopper < Left)
			Left = ToStopper;
	}
	return Left;
}

// Drops Size bytes, in chunks, stopping at the first failed read.
void SkipBytes(FArchive& Ar, INT Size)
{
	// The bytes are read and dropped, not seeked over, so this does not need an archive that knows
	// its position. 600 bytes go as 256, 256 and 88.
	BYTE Scratch[256];
	while (Size > 0 && !Ar.IsError())
	{
		const INT Step = Size < static_cast<INT>(sizeof(Scratch)) ? Size : static_cast<INT>(sizeof(Scratch));
		Ar.Serialize(Scratch, Step);
		Size -= Step;
	}
}
} // namespace

/*-----------------------------------------------------------------------------
    FPropertyTag.
-----------------------------------------------------------------------------*/

// The counter takes the real archive's versions too, so that kinds whose form
// depends on them are measured as they will be written.
FPropertyTag::FArchiveCountSize::FArchiveCountSize(FArchive& InSaveAr) : SaveAr(InSaveAr)
{
	// The counter copies the saving state so that a property's serializer takes the same path as
	// in the real write.
	Saving = InSaveAr.IsSaving();
	Persistent = InSaveAr.IsPersistent();
	Loading = 0;
	PackageVersion = InSaveAr.Ver();
	LicenseeVersion = InSaveAr.LicenseeVer();
	NetVersion = InSaveAr.NetVerRaw();
}

void FPropertyTag::FArchiveCountSize::Serialize(void*, INT Length)
{
	// The data itself is ignored; only its length is added.
	Count += Length;
}

FArchive& FPropertyTag::FArchiveCountSize::operator<<(FName& Name)
{
	// A name is written as a compact index whose length depends on its value, so the real
	// archive's mapping is needed to measure it. Object references below work the same way.
	Count += appCompactIndexSize(SaveAr.MapName(&Name));
	return *this;
}

FArchive& FPropertyTag::FArchiveCountSize::operator<<(UObject*& Obj)
{
	Count += appCompactIndexSize(SaveAr.MapObject(Obj));
	return *this;
}

FPropertyTag::FPropertyTag(FArchive& Ar, UProperty* Property, INT InIndex, BYTE* Value)
{
	guard(FPropertyTag::FPropertyTag);
	Type = Property->GetID();
	// The pointer kind's identifier does not fit the type bits; such values
	// (never in packages) are stored as type 0, which no kind reads.
	Info = Type & INFO_TYPE_MASK;
	// Type is cut to the stored bits too, so the tag in memory matches what a reader gets back.
	Type = Info;
	Name = Property->GetFName();
	ArrayIndex = InIndex;
	UStructProperty* StructProperty = Cast<UStructProperty>(Property);
	StructName = StructProperty && StructProperty->Struct ? StructProperty->Struct->GetFName() : FName(NAME_None);

	// The size precedes the value in the file, so the value is serialized twice: into the counter
	// here, then into the real archive by the caller. Both passes must produce the same bytes, or
	// the stored size is wrong.
	FArchiveCountSize Counter(Ar);
	SerializeTaggedProperty(Counter, Property, Value, 0);
	Size = Counter.Count;
	// Info must be complete before the tag is written, since operator<< takes the width of the
	// size field from it. A size of 4 adds 0x20.
	Info |= static_cast<BYTE>(SizeCode(Size) << INFO_SIZE_SHIFT);

	// A bool tag carries its value in the array bit and never an index.
	if (IsBoolProperty(Property))
	{
		// SerializeTaggedProperty writes no bytes for a bool, so this bit is the only place its
		// value is stored.
		if (*reinterpret_cast<const BITFIELD*>(Value) & static_cast<UBoolProperty*>(Property)->BitMask)
			Info |= INFO_ARRAY_BIT;
	}
	else if (ArrayIndex != 0)
	{
		// Index 0 is left out of the tag, and loading restores it as the default.
		Info |= INFO_ARRAY_BIT;
	}
	unguard;
}

void FPropertyTag::SerializeTaggedProperty(FArchive& Ar, UProperty* Property, BYTE* Value, INT MaxReadBytes) const
{
	guard(FPropertyTag::SerializeTaggedProperty);
	if (IsBoolProperty(Property))
	{
		UBoolProperty* Bool = static_cast<UBoolProperty*>(Property);
		check(Bool->BitMask != 0);
		if (Ar.IsLoading())
		{
			// Other bools can share the word, so only this property's bit is changed.
			BITFIELD& Word = *reinterpret_cast<BITFIELD*>(Value);
			if (Info & INFO_ARRAY_BIT)
				Word |= Bool->BitMask;
			else
				Word &= ~Bool->BitMask;
		}
		return;
	}
	Property->SerializeItem(Ar, Value, MaxReadBytes);
	unguard;
}

FArchive& operator<<(FArchive& Ar, FPropertyTag& Tag)
{
	guard(FPropertyTag <<);
	Ar << Tag.Name;
	// A None name stands alone as the end of the list; no info byte or size follows.
	if (Tag.Name == NAME_None)
		return Ar;
	Ar << Tag.Info;
	if (Ar.IsLoading())
	{
		// These members are not always in the data, so they are reset before the optional parts
		// are read.
		Tag.Type = Tag.Info & INFO_TYPE_MASK;
		Tag.StructName = NAME_None;
		Tag.ArrayIndex = 0;
	}
	if (Tag.Type == TAG_Struct)
		Ar << Tag.StructName;

	const INT Code = (Tag.Info & INFO_SIZE_MASK) >> INFO_SIZE_SHIFT;
	switch (Code)
	{
	case 5:
	{
		BYTE B = static_cast<BYTE>(Tag.Size);
		Ar << B;
		Tag.Size = B;
		break;
	}
	case 6:
	{
		_WORD W = static_cast<_WORD>(Tag.Size);
		Ar << W;
		Tag.Size = W;
		break;
	}
	case 7:
		Ar << Tag.Size;
		break;
	default:
		// Codes 0 to 4 imply the size, so nothing is read or written for it.
		Tag.Size = FixedSizes[Code];
		break;
	}

	if ((Tag.Info & INFO_ARRAY_BIT) && Tag.Type != TAG_Bool)
	{
		if (Ar.IsLoading())
		{
			BYTE B = 0;
			Ar << B;
			// The top bits of the first byte give the length: 0 means one byte, 10 two bytes and
			// 11 four bytes.
			if (B < 0x80)
			{
				Tag.ArrayIndex = B;
			}
			else if (B < 0xC0)
			{
				BYTE Low = 0;
				Ar << Low;
				// The marker bit is masked off and the rest is the high part. 300 is stored as 81
				// 2C and reads back as 1 * 256 + 44.
				Tag.ArrayIndex = (static_cast<INT>(B & 0x7F) << 8) | Low;
			}
			else
			{
				BYTE Rest[3] = {};
				Ar << Rest[0] << Rest[1] << Rest[2];
				// The two marker bits leave 30 bits for the index. 20000 is stored as C0 00 4E 20.
				Tag.ArrayIndex = (static_cast<INT>(B & 0x3F) << 24) | (static_cast<INT>(Rest[0]) << 16) |
				                 (static_cast<INT>(Rest[1]) << 8) | Rest[2];
			}
		}
		else
		{
			const DWORD Index = static_cast<DWORD>(Tag.ArrayIndex);
			if (Index <= 127)
			{
				BYTE B = static_cast<BYTE>(Index);
				Ar << B;
			}
			else if (Index <= 16383)
			{
				// The limit 16383 keeps the first byte at or below 0xBF, so it cannot be taken for
				// the four-byte form.
				BYTE B[2] = {static_cast<BYTE>((Index >> 8) + 0x80), static_cast<BYTE>(Index & 0xFF)};
				Ar << B[0] << B[1];
			}
			else
			{
				BYTE B[4] = {static_cast<BYTE>(((Index >> 24) & 0x3F) + 0xC0), static_cast<BYTE>((Index >> 16) & 0xFF),
				             static_cast<BYTE>((Index >> 8) & 0xFF), static_cast<BYTE>(Index & 0xFF)};
				Ar << B[0] << B[1] << B[2] << B[3];
			}
		}
	}
	return Ar;
	unguard;
}

/*-----------------------------------------------------------------------------
    UStruct::SerializeTaggedProperties.
-----------------------------------------------------------------------------*/

void UStruct::SerializeTaggedProperties(FArchive& Ar, BYTE* Data, UClass* DefaultsClass)
{
	guard(UStruct::SerializeTaggedProperties);
	check(Ar.IsLoading() || Ar.IsSaving());
	BYTE* Defaults = DefaultsClass && DefaultsClass->Defaults.Num() ? DefaultsClass->Defaults.GetData() : nullptr;
	const INT DefaultsSize = Defaults ? DefaultsClass->Defaults.Num() : 0;

	if (Ar.IsSaving())
	{
		const UBOOL IsClass = GetClass()->IsChildOf(UClass::StaticClass());
		for (TFieldFlagIterator<UProperty, CLASS_IsAUProperty> It(this); It; ++It)
		{
			UProperty* P = *It;
			if (!P->ShouldSerializeValue(Ar))
				continue;
			for (INT i = 0; i < P->ArrayDim; i++)
			{
				const INT At = P->Offset + i * P->ElementSize;
				BYTE* Value = Data + At;
				if (IsClass || Defaults)
				{
					// The default block can be shorter than this struct's data. With 64 bytes of
					// defaults, an 8-byte value at offset 60 would end at 68, so it is compared
					// against null instead.
					const BYTE* Default = Defaults && At + P->ElementSize <= DefaultsSize ? Defaults + At : nullptr;
					// A value equal to its default is not stored. The reader leaves such a value
					// untouched, so Data must already hold the same defaults when it is loaded.
					if (P->Identical(Value, Default))
						continue;
				}
				// Elements are tagged one by one. If only element 2 of an array of four differs, a
				// single tag with index 2 is written.
				FPropertyTag Tag(Ar, P, i, Value);
				Ar << Tag;
				Tag.SerializeTaggedProperty(Ar, P, Value, 0);
			}
		}
		// The loading loop runs until it meets this name or an error, so it must follow the last
		// value.
		FName Terminator(NAME_None);
		Ar << Terminator;
		return;
	}

	// The struct's full name, for the reports only: most loads have none.
	const auto StructName = [this] { return GetFullName(); };
	for (;;)
	{
		FPropertyTag Tag;
		Ar << Tag;
		if (Ar.IsError() || Tag.Name == NAME_None)
			return;
		// A value that cannot be in the data fails the load.
		const SQWORD Left = BytesLeftForObject(Ar);
		if (Tag.Size < 0 || (Left >= 0 && Tag.Size > Left))
		{
			GLog->Logf(NAME_Warning, TEXT("Tag %s of %s: size %i runs past the data"), *Tag.Name, *StructName(),
			           Tag.Size);
			Ar.SetError();
			return;
		}
		// INDEX_NONE means the archive cannot tell its position, and the size check after the
		// value is then left out.
		const INT Start = Ar.Tell();

		// Properties are matched by name from the head of the list, so stored order need not
		// follow declaration order.
		UProperty* P = PropertyLink;
		while (P && P->GetFName() != Tag.Name)
			P = P->PropertyLinkNext;

		// Every branch that sets Skip must do so before reading any of the value, because
		// SkipBytes drops the full Tag.Size. The two conversions come before the general type
		// test, which would otherwise reject them.
		UBOOL Skip = 0;
		if (!P)
		{
			GNull->Logf(TEXT("Property %s of %s not found"), *Tag.Name, *StructName());
			Skip = 1;
		}
		else if (UArrayProperty* Array = Cast<UArrayProperty>(P); Array && Tag.Type != TAG_Array && Array->Inner &&
		                                                          Array->Inner->ElementSize > 0 &&
		                                                          Array->Inner->GetID() == Tag.Type)
		{
			// A value stored while the property was a fixed array.
			GLog->Logf(NAME_Warning, TEXT("Converting in %s of %s to dynamic array."), *Tag.Name, *StructName());
			// The index comes from the file and decides how far the array grows, so it is bounded
			// before any memory is added.
			if (Tag.ArrayIndex < 0 || Tag.ArrayIndex > MAX_CONVERTED_INDEX)
			{
				GLog->Logf(NAME_Warning, TEXT("Array bounds in %s of %s: %i/%i"), *Tag.Name, *StructName(),
				           Tag.ArrayIndex, MAX_CONVERTED_INDEX + 1);
				Skip = 1;
			}
			else
			{
				FArray& Value = *reinterpret_cast<FArray*>(Data + P->Offset);
				const INT Size = Array->Inner->ElementSize;
				// Each old element arrives under its own tag, and elements equal to their default
				// may be absent. With 2 elements present and index 5, four are added and 2 to 5
				// are zeroed, so gaps read as zero. The array never shrinks here.
				if (Value.Num() <= Tag.ArrayIndex)
				{
					const INT First = Value.Add(Tag.ArrayIndex + 1 - Value.Num(), Size);
					appMemzero(static_cast<BYTE*>(Value.GetData()) + static_cast<SIZE_T>(First) * Size,
					           static_cast<SIZE_T>(Value.Num() - First) * Size);
				}
				Tag.SerializeTaggedProperty(
				    Ar, Array->Inner, static_cast<BYTE*>(Value.GetData()) + static_cast<SIZE_T>(Tag.ArrayIndex) * Size,
				    0);
			}
		}
		else if (Tag.Type == TAG_Byte && P->GetID() == TAG_Float)
		{
			if (Tag.ArrayIndex >= 0 && Tag.ArrayIndex < P->ArrayDim)
			{
				BYTE B = 0;
				// A property changed from byte to float keeps its number: a stored 200 becomes
				// 200.0.
				Ar << B;
				*reinterpret_cast<FLOAT*>(Data + P->Offset + Tag.ArrayIndex * P->ElementSize) = static_cast<FLOAT>(B);
			}
			else
			{
				GLog->Logf(NAME_Warning, TEXT("Array bounds in %s of %s: %i/%i"), *Tag.Name, *StructName(),
				           Tag.ArrayIndex, P->ArrayDim);
				Skip = 1;
			}
		}
		else if (P->GetID() != Tag.Type)
		{
			GLog->Logf(NAME_Warning, TEXT("Type mismatch in %s of %s: file %i, class %i"), *Tag.Name, *StructName(),
			           static_cast<INT>(Tag.Type), static_cast<INT>(P->GetID()));
			Skip = 1;
		}
		else if (Tag.ArrayIndex < 0 || Tag.ArrayIndex >= P->ArrayDim)
		{
			GLog->Logf(NAME_Warning, TEXT("Array bounds in %s of %s: %i/%i"), *Tag.Name, *StructName(), Tag.ArrayIndex,
			           P->ArrayDim);
			Skip = 1;
		}
		else if (UStructProperty* StructProperty = Cast<UStructProperty>(P);
		         Tag.Type == TAG_Struct &&
		         (!StructProperty || !StructProperty->Struct || Tag.StructName != StructProperty->Struct->GetFName()))
		{
			GLog->Logf(NAME_Warning, TEXT("Property %s of %s struct type mismatch %s/%s"), *Tag.Name, *StructName(),
			           *Tag.StructName,
			           StructProperty && StructProperty->Struct ? StructProperty->Struct->GetName() : TEXT("None"));
			Skip = 1;
		}
		else if (!P->ShouldSerializeValue(Ar))
		{
			if (!IsXLevel(Tag.Name))
				GLog->Logf(NAME_Warning, TEXT("Property %s of %s is not serialiable"), *Tag.Name, *StructName());
			Skip = 1;
		}
		else
		{
			// Type, index and struct name have all been matched by now, so the computed address
			// lies within the property's own elements.
			Tag.SerializeTaggedProperty(Ar, P, Data + P->Offset + Tag.ArrayIndex * P->ElementSize, Tag.Size);
		}

		if (Skip)
		{
			if (!IsXLevel(Tag.Name))
				GNull->Logf(TEXT("Skipping %i bytes of type %i"), Tag.Size, static_cast<INT>(Tag.Type));
			SkipBytes(Ar, Tag.Size);
		}
		else if (Start != INDEX_NONE && !Ar.IsError())
		{
			// A reader that consumed the wrong number of bytes would leave
			// every later tag out of step: always resume at the tag's end.
			const INT Consumed = Ar.Tell() - Start;
			if (Consumed != Tag.Size)
			{
				GLog->Logf(NAME_Warning, TEXT("Tag %s of %s size mismatch.  Serialized %d but expected %d"), *Tag.Name,
				           *StructName(), Consumed, Tag.Size);
				// This can move either way. A value starting at 200 with size 12 resumes at 212,
				// whether the reader took 8 bytes or 16.
				Ar.Seek(Start + Tag.Size);
			}
		}
		// An error ends the load here, and properties not yet reached keep the values they had.
		if (Ar.IsError())
			return;
	}
	unguard;
}
