// Reading a script property of an object by its name, one lookup per kind.
#include "ZrChar.h"
#include "ZrClass.h"
#include "ZrObjBas.h"
#include "ZrProp.h"

namespace
{
// The first property of kind T of Obj's class and its supers (own first)
// whose name equals Name, ignoring case.
template <class T> T* FindNamedProperty(UObject* Obj, const FString& Name)
{
	guard(FindNamedProperty);
	if (!Obj->GetClass())
		return nullptr;
	// The own class comes before its supers, so when a property of the same kind and name exists
	// in both, the derived one is found.
	for (TFieldFlagIterator<UProperty, CLASS_IsAUProperty> It(Obj->GetClass()); It; ++It)
	{
		// A property of another kind is passed over and the search goes on, even if its name fits.
		// Class properties are object properties too, so FindObjectProperty finds them.
		T* P = Cast<T>(*It);
		if (P && appStricmp(P->GetName(), *Name) == 0)
			return P;
	}
	return nullptr;
	unguard;
}

// For a static array this is the address of element 0, the only element these lookups reach.
BYTE* ValueAddress(UObject* Obj, UProperty* P)
{
	return reinterpret_cast<BYTE*>(Obj) + P->Offset;
}
} // namespace

// Array points into the object, so changes through it change the property, and it must not outlive
// the object. ElementSize is 0 without an element property. When nothing is found, both outputs
// stay untouched and the result is 0.
INT UObject::FindArrayProperty(FString Name, FArray** Array, INT* ElementSize)
{
	UArrayProperty* P = FindNamedProperty<UArrayProperty>(this, Name);
	if (!P)
		return 0;
	*Array = reinterpret_cast<FArray*>(ValueAddress(this, P));
	*ElementSize = P->Inner ? P->Inner->ElementSize : 0;
	return 1;
}

// Gives the address of the reference and not the object, so the caller can replace it.
INT UObject::FindObjectProperty(FString Name, UObject*** Object)
{
	UObjectProperty* P = FindNamedProperty<UObjectProperty>(this, Name);
	if (!P)
		return 0;
	*Object = reinterpret_cast<UObject**>(ValueAddress(this, P));
	return 1;
}

INT UObject::FindStructProperty(FString Name, BYTE** StructValue)
{
	UStructProperty* P = FindNamedProperty<UStructProperty>(this, Name);
	if (!P)
		return 0;
	*StructValue = ValueAddress(this, P);
	return 1;
}

// Value receives a copy; later changes to the property do not reach it.
INT UObject::FindFloatProperty(FString Name, FLOAT* Value)
{
	UFloatProperty* P = FindNamedProperty<UFloatProperty>(this, Name);
	if (!P)
		return 0;
	appMemcpy(Value, ValueAddress(this, P), sizeof(FLOAT));
	return 1;
}

INT UObject::FindIntProperty(FString Name, INT* Value)
{
	UIntProperty* P = FindNamedProperty<UIntProperty>(this, Name);
	if (!P)
		return 0;
	appMemcpy(Value, ValueAddress(this, P), sizeof(INT));
	return 1;
}

INT UObject::FindPointerProperty(FString Name, PTRINT* Value)
{
	UPointerProperty* P = FindNamedProperty<UPointerProperty>(this, Name);
	if (!P)
		return 0;
	appMemcpy(Value, ValueAddress(this, P), sizeof(PTRINT));
	return 1;
}

INT UObject::FindBoolProperty(FString Name, INT* Value)
{
	UBoolProperty* P = FindNamedProperty<UBoolProperty>(this, Name);
	if (!P)
		return 0;
	appMemcpy(Value, ValueAddress(this, P), sizeof(INT));
	return 1;
}

INT UObject::FindFNameProperty(FString Name, FName* Value)
{
	UNameProperty* P = FindNamedProperty<UNameProperty>(this, Name);
	if (!P)
		return 0;
	appMemcpy(Value, ValueAddress(this, P), sizeof(FName));
	return 1;
}
