// Helpers of the compound property tests: package-like archives that map
// names and objects to compact indices, a bit archive that records ranged
// integers, and named structs built at run time.
#pragma once

#include "PropertyTestSupport.h"
#include "ZrChecksum.h"
#include "ZrMap.h"
#include "ZrOutputDevice.h"

#include <string>
#include <utility>
#include <vector>

namespace ZrPropTest
{
// Writes like a package: names and objects as compact indices (the name's
// table index; an object's index + 1, 0 for none).
class FPkgWriter : public FBufferWriter
{
public:
	explicit FPkgWriter(TArray<BYTE>& InBytes) : FBufferWriter(InBytes) { Persistent = 1; }
	INT MapName(FName* Name) override { return Name->GetIndex(); }
	INT MapObject(UObject* Obj) override { return Obj ? Obj->GetIndex() + 1 : 0; }
	FArchive& operator<<(FName& Name) override
	{
		INT Index = MapName(&Name);
		return *this << AR_INDEX(Index);
	}
	FArchive& operator<<(UObject*& Obj) override
	{
		INT Index = MapObject(Obj);
		return *this << AR_INDEX(Index);
	}
};

// Reads what FPkgWriter wrote; an index the tables do not hold sets the
// error flag and reads as none.
class FPkgReader : public FBufferReader
{
public:
	explicit FPkgReader(const TArray<BYTE>& InBytes) : FBufferReader(InBytes)
	{
		Persistent = 1;
		Loading = 1;
	}
	FArchive& operator<<(FName& Name) override
	{
		INT Index = 0;
		*this << AR_INDEX(Index);
		if (!FName::GetEntry(Index))
		{
			SetError();
			Index = NAME_None;
		}
		Name = FName(static_cast<EName>(Index));
		return *this;
	}
	FArchive& operator<<(UObject*& Obj) override
	{
		INT Index = 0;
		*this << AR_INDEX(Index);
		Obj = Index > 0 ? UObject::GetIndexedObject(Index - 1) : nullptr;
		return *this;
	}
};

// A bit archive whose ranged integers take the bits their maximum needs;
// every ranged integer is recorded as (value, maximum).
class FRangedBitArchive : public FTestBitArchive
{
public:
	std::vector<std::pair<DWORD, DWORD>> Ints;

	void SerializeInt(DWORD& Value, DWORD Max) override
	{
		const INT Bits = appCeilLogTwo(Max);
		DWORD V = Loading ? 0 : Value;
		SerializeBits(&V, Bits);
		if (Loading)
			Value = V;
		Ints.push_back({Value, Max});
	}
};

// Lines logged while it is hooked into GLog and GWarn.
class FCaptureLog : public FOutputDevice
{
public:
	FString Text;
	FOutputDevice* OldLog;
	FFeedbackContext* OldWarn;
	UBOOL OldSysCreated;

	// Named events pass as they do once the system exists.
	FCaptureLog() : OldLog(GLog), OldWarn(GWarn), OldSysCreated(GSysCreated)
	{
		GLog = this;
		GWarn = nullptr;
		GSysCreated = 1;
	}
	~FCaptureLog()
	{
		GLog = OldLog;
		GWarn = OldWarn;
		GSysCreated = OldSysCreated;
	}
	void Serialize(const TCHAR* V, EName) override
	{
		Text += V;
		Text += TEXT("\n");
	}
	UBOOL Has(const TCHAR* Part) const { return appStrfind(*Text, Part) != nullptr; }
};

// A linked struct of the given name, in a package of its own so that
// several structs may share a name.
inline UStruct* MakeNamedStruct(const TCHAR* Name)
{
	static INT Serial = 0;
	UPackage* Pkg = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("CompoundStructs%i"), ++Serial));
	UStruct* S = ConstructObject<UStruct>(UStruct::StaticClass(), Pkg, FName(Name));
	S->SuperField = nullptr;
	S->Children = nullptr;
	S->PropertiesSize = 0;
	return S;
}

inline void LinkStruct(UStruct* S)
{
	FArchive Ar;
	S->Link(Ar, 1);
}

// Struct Vector {X, Y, Z: floats}.
inline UStruct* MakeVectorStruct(const TCHAR* Name = TEXT("Vector"))
{
	UStruct* S = MakeNamedStruct(Name);
	AddProp<UFloatProperty>(S, TEXT("X"));
	AddProp<UFloatProperty>(S, TEXT("Y"));
	AddProp<UFloatProperty>(S, TEXT("Z"));
	LinkStruct(S);
	return S;
}

// An array property on Owner whose elements are of kind T.
template <class T> UArrayProperty* AddArray(UStruct* Owner, const TCHAR* Name, DWORD Flags = 0)
{
	UArrayProperty* A = AddProp<UArrayProperty>(Owner, Name, Flags);
	A->Inner = ConstructObject<T>(T::StaticClass(), A);
	return A;
}

template <class T> T* Member(UStruct* S, const TCHAR* Name)
{
	return static_cast<T*>(FindField<UProperty>(S, Name));
}

// A block of a struct's size, zero-filled, destroyed through the struct.
class FValueBlock
{
public:
	explicit FValueBlock(UStruct* InStruct) : Struct(InStruct) { Bytes.AddZeroed(Struct->GetPropertiesSize() + 16); }
	~FValueBlock()
	{
		for (UProperty* P = Struct->ConstructorLink; P; P = P->ConstructorLinkNext)
			P->DestroyValue(Bytes.GetData() + P->Offset);
	}
	FValueBlock(const FValueBlock&) = delete;
	FValueBlock& operator=(const FValueBlock&) = delete;
	BYTE* operator*() { return Bytes.GetData(); }
	template <class T> T& At(const TCHAR* Name, INT Index = 0)
	{
		UProperty* P = FindField<UProperty>(Struct, Name);
		return *reinterpret_cast<T*>(Bytes.GetData() + P->Offset + Index * P->ElementSize);
	}

	UStruct* Struct;
	TArray<BYTE> Bytes;
};
} // namespace ZrPropTest
