// A package of objects of every property kind, made in memory for the
// saving tests: class Holder, objects Thing and Other, a reference to an
// object of a second package and one to a native class.
#pragma once

#include "PropertyCompoundSupport.h"

namespace ZrSavedKinds
{
using namespace ZrPropTest;

// A script-like class Name in Pkg deriving from Object, ready for
// properties (FinishClass lays it out).
inline UClass* MakePackageClass(UPackage* Pkg, const TCHAR* Name)
{
	UClass* C = ConstructObject<UClass>(UClass::StaticClass(), Pkg, FName(Name), RF_Public);
	C->SuperField = UObject::StaticClass();
	C->Children = nullptr;
	C->ClassFlags = 0;
	C->ClassWithin = UObject::StaticClass();
	// No native code stands behind the new class, so it borrows Object's constructor and virtual
	// table.
	C->ClassConstructor = UObject::StaticClass()->ClassConstructor;
	C->ClassVTable = UObject::StaticClass()->ClassVTable;
	C->PropertiesSize = UObject::StaticClass()->GetPropertiesSize();
	C->FriendlyName = C->GetFName();
	C->ClassConfigName = NAME_System;
	return C;
}

// Class Holder with a property of each kind, objects Thing and Other of it,
// Thing referring to Other, to an object of a second package and to a
// native class.
struct FKindsPackage
{
	// These are plain pointers filled in by the constructor; the struct has no destructor and
	// releases none of them.
	UPackage* Pkg = nullptr;
	UClass* Holder = nullptr;
	UObject* Thing = nullptr;
	UObject* Other = nullptr;

	// Finds the value through Holder's layout, so Obj must be an instance of Holder, Prop must
	// name one of its properties, and T must match the stored type. Index steps by ElementSize:
	// element 2 of the INT array FI lies 2 * 4 = 8 bytes past the property's offset.
	template <class T> T& At(UObject* Obj, const TCHAR* Prop, INT Index = 0)
	{
		UProperty* P = FindField<UProperty>(Holder, Prop);
		return *reinterpret_cast<T*>(reinterpret_cast<BYTE*>(Obj) + P->Offset + Index * P->ElementSize);
	}

	// Builds the types first, then the objects, then their values. Foreign is stored as given in
	// Thing's O.
	FKindsPackage(const std::string& Name, UObject* Foreign)
	{
		Pkg = UObject::CreatePackage(nullptr, appFromAnsi(Name.c_str()));
		Holder = MakePackageClass(Pkg, TEXT("Holder"));
		UStruct* Vec = ConstructObject<UStruct>(UStruct::StaticClass(), Holder, FName(TEXT("Vec")), RF_Public);
		Vec->FriendlyName = Vec->GetFName();
		AddProp<UFloatProperty>(Vec, TEXT("X"));
		AddProp<UFloatProperty>(Vec, TEXT("Y"));
		AddProp<UNameProperty>(Vec, TEXT("Tag"));
		// Vec must be linked before Holder is, because V and the elements of AV take their size
		// from it.
		LinkStruct(Vec);

		AddProp<UByteProperty>(Holder, TEXT("B"));
		AddProp<UIntProperty>(Holder, TEXT("I"));
		AddProp<UBoolProperty>(Holder, TEXT("Flag"));
		AddProp<UBoolProperty>(Holder, TEXT("Flag2"));
		AddProp<UFloatProperty>(Holder, TEXT("F"));
		AddProp<UObjectProperty>(Holder, TEXT("O"))->PropertyClass = UObject::StaticClass();
		AddProp<UObjectProperty>(Holder, TEXT("Peer"))->PropertyClass = UObject::StaticClass();
		UClassProperty* PC = AddProp<UClassProperty>(Holder, TEXT("C"));
		PC->PropertyClass = UClass::StaticClass();
		PC->MetaClass = UObject::StaticClass();
		AddProp<UNameProperty>(Holder, TEXT("N"));
		AddProp<UStrProperty>(Holder, TEXT("S"));
		AddArray<UIntProperty>(Holder, TEXT("A"));
		AddArray<UStrProperty>(Holder, TEXT("AS"));
		UArrayProperty* AV = AddArray<UStructProperty>(Holder, TEXT("AV"));
		static_cast<UStructProperty*>(AV->Inner)->Struct = Vec;
		UMapProperty* M = AddProp<UMapProperty>(Holder, TEXT("M"));
		// Key and Value belong to the map property and are not chained into Holder's children. The
		// map itself gets no entries in either object.
		M->Key = ConstructObject<UIntProperty>(UIntProperty::StaticClass(), M);
		M->Value = ConstructObject<UStrProperty>(UStrProperty::StaticClass(), M);
		AddProp<UStructProperty>(Holder, TEXT("V"))->Struct = Vec;
		// FI and FS repeat through ArrayDim, while FA below describes its four elements with an
		// inner property and a count.
		AddProp<UIntProperty>(Holder, TEXT("FI"), 0, 3);
		AddProp<UStrProperty>(Holder, TEXT("FS"), 0, 2);
		UFixedArrayProperty* FA = AddProp<UFixedArrayProperty>(Holder, TEXT("FA"));
		FA->Inner = ConstructObject<UFloatProperty>(UFloatProperty::StaticClass(), FA);
		FA->Count = 4;
		// Every property has to be in place by now: linking assigns the offsets and bit masks that
		// At and the flag writes rely on, and fixes the size of the objects made next.
		FinishClass(Holder);

		Thing = UObject::StaticConstructObject(Holder, Pkg, FName(TEXT("Thing")), RF_Public);
		Other = UObject::StaticConstructObject(Holder, Pkg, FName(TEXT("Other")), RF_Public);
		// 200 fits only an unsigned byte; read as signed it would come out as -56.
		At<BYTE>(Thing, TEXT("B")) = 200;
		At<INT>(Thing, TEXT("I")) = -123456;
		// Or-ing in the mask sets this flag alone and leaves the other bits of the DWORD as they
		// were.
		At<DWORD>(Thing, TEXT("Flag2")) |= FindField<UBoolProperty>(Holder, TEXT("Flag2"))->BitMask;
		// 0.15625 is 5/32, which a float holds exactly.
		At<FLOAT>(Thing, TEXT("F")) = 0.15625f;
		At<UObject*>(Thing, TEXT("O")) = Foreign;
		At<UObject*>(Thing, TEXT("Peer")) = Other;
		At<UObject*>(Thing, TEXT("C")) = UTextBuffer::StaticClass();
		At<FName>(Thing, TEXT("N")) = FName(TEXT("SomeSavedName"));
		At<FString>(Thing, TEXT("S")) = TEXT("Text with \"quotes\" and \x263A");
		TArray<INT>& A = At<TArray<INT>>(Thing, TEXT("A"));
		// Gives -3, -2, 1, 6, 13.
		for (INT i = 0; i < 5; i++)
			A.AddItem(i * i - 3);
		TArray<FString>& AS = At<TArray<FString>>(Thing, TEXT("AS"));
		AS.AddItem(FString(TEXT("first")));
		AS.AddItem(FString(TEXT("")));
		AS.AddItem(FString(TEXT("third")));
		// Vec has no C++ counterpart, so the array is handled untyped and its element size is
		// passed by hand.
		FArray& AVArr = At<FArray>(Thing, TEXT("AV"));
		AVArr.Add(2, Vec->GetPropertiesSize());
		BYTE* AV0 = static_cast<BYTE*>(AVArr.GetData());
		// Clears both elements, so the fields not written below are zero: Y and Tag in the first,
		// X and Y in the second.
		appMemzero(AV0, 2 * Vec->GetPropertiesSize());
		*reinterpret_cast<FLOAT*>(AV0 + FindField<UProperty>(Vec, TEXT("X"))->Offset) = 1.5f;
		*reinterpret_cast<FName*>(AV0 + Vec->GetPropertiesSize() + FindField<UProperty>(Vec, TEXT("Tag"))->Offset) =
		    FName(TEXT("ElementTag"));
		BYTE* V = &At<BYTE>(Thing, TEXT("V"));
		*reinterpret_cast<FLOAT*>(V + FindField<UProperty>(Vec, TEXT("Y"))->Offset) = -7.25f;
		*reinterpret_cast<FName*>(V + FindField<UProperty>(Vec, TEXT("Tag"))->Offset) = FName(TEXT("VecTag"));
		// Element 1 is skipped and keeps its default, as does element 0 of FS.
		At<INT>(Thing, TEXT("FI"), 0) = 10;
		At<INT>(Thing, TEXT("FI"), 2) = 30;
		At<FString>(Thing, TEXT("FS"), 1) = TEXT("second of two");
		FLOAT* FAV = &At<FLOAT>(Thing, TEXT("FA"));
		FAV[1] = 2.0f;
		FAV[3] = 4.0f;

		At<INT>(Other, TEXT("I")) = 99;
		// Closes a cycle, since Thing's Peer already points to Other.
		At<UObject*>(Other, TEXT("Peer")) = Thing;
		At<DWORD>(Other, TEXT("Flag")) |= FindField<UBoolProperty>(Holder, TEXT("Flag"))->BitMask;
	}
};

} // namespace ZrSavedKinds
