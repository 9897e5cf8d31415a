// Helpers of the property tests: structs and classes built at run time, and
// a small bit archive that maps names and objects by index.
#pragma once

#include "ObjectTestSupport.h"
#include "ZrArchive.h"
#include "ZrProp.h"

namespace ZrPropTest
{
// The text of one property value as ExportTextItem writes it.
inline FString ExportItem(UProperty* P, const BYTE* Value, const BYTE* Default = nullptr, DWORD Flags = 0)
{
	FString Out;
	P->ExportTextItem(Out, Value, Default, Flags);
	return Out;
}

// A struct made at run time in the transient package.
inline UStruct* MakeStruct(UStruct* Super = nullptr)
{
	UStruct* S = ConstructObject<UStruct>(UStruct::StaticClass());
	S->SuperField = Super;
	S->Children = nullptr;
	S->PropertiesSize = 0;
	return S;
}

// A property of kind T appended to Owner's children (declaration order).
template <class T> T* AddProp(UStruct* Owner, const TCHAR* Name = nullptr, DWORD Flags = 0, INT ArrayDim = 1)
{
	T* P = ConstructObject<T>(T::StaticClass(), Owner, Name ? FName(Name) : FName(NAME_None));
	P->ArrayDim = ArrayDim;
	P->PropertyFlags = Flags;
	UField** Tail = &Owner->Children;
	while (*Tail)
		Tail = &(*Tail)->Next;
	*Tail = P;
	P->Next = nullptr;
	return P;
}

// A script-like class deriving from Super, ready for properties.
inline UClass* MakeClass(const TCHAR* Name, UClass* Super = UObject::StaticClass())
{
	UClass* C = ConstructObject<UClass>(UClass::StaticClass(), UObject::GetTransientPackage(), FName(Name));
	C->SuperField = Super;
	C->Children = nullptr;
	C->ClassFlags = 0;
	C->ClassWithin = UObject::StaticClass();
	C->ClassConstructor = Super->ClassConstructor;
	C->ClassVTable = Super->ClassVTable;
	C->PropertiesSize = Super->GetPropertiesSize();
	return C;
}

// Lays the class out and gives it zeroed defaults.
inline void FinishClass(UClass* C)
{
	FArchive Ar;
	C->Link(Ar, 1);
	C->Defaults.Empty();
	C->Defaults.AddZeroed(C->GetPropertiesSize());
	UObject::InitClassDefaultObject(C);
}

// A bit stream of its own: bits are written least significant first; names
// and objects travel as their indices. Reading past the end sets the error
// flag and gives zero bits.
class FTestBitArchive : public FArchive
{
public:
	TArray<BYTE> Bits;
	INT NumBits = 0;
	INT ReadPos = 0;

	FTestBitArchive() { Saving = 1; }
	void StartReading()
	{
		Saving = 0;
		Loading = 1;
		ReadPos = 0;
	}
	void SerializeBits(void* V, INT Count) override
	{
		BYTE* Data = static_cast<BYTE*>(V);
		if (Loading)
			for (INT i = 0; i < (Count + 7) / 8; i++)
				Data[i] = 0;
		for (INT i = 0; i < Count; i++)
		{
			if (Saving)
			{
				if ((NumBits & 7) == 0)
					Bits.AddItem(0);
				if (Data[i >> 3] & (1 << (i & 7)))
					Bits(NumBits >> 3) |= static_cast<BYTE>(1 << (NumBits & 7));
				NumBits++;
			}
			else
			{
				if (ReadPos >= NumBits)
				{
					SetError();
					return;
				}
				if (Bits(ReadPos >> 3) & (1 << (ReadPos & 7)))
					Data[i >> 3] |= static_cast<BYTE>(1 << (i & 7));
				ReadPos++;
			}
		}
	}
	void Serialize(void* V, INT Length) override { SerializeBits(V, Length * 8); }
	FArchive& operator<<(FName& N) override
	{
		INT Index = N.GetIndex();
		*this << Index;
		if (Loading)
			N = FName(static_cast<EName>(Index));
		return *this;
	}
	FArchive& operator<<(UObject*& Obj) override
	{
		INT Index = Obj ? Obj->GetIndex() : INDEX_NONE;
		*this << Index;
		if (Loading)
			Obj = Index == INDEX_NONE ? nullptr : UObject::GetIndexedObject(Index);
		return *this;
	}
};
} // namespace ZrPropTest
