// Typed object templates: casts, construction, lookup and defaults by
// native class.
#pragma once

#include "ZrClass.h"
#include "ZrCoreClasses.h"
#include "ZrError.h"
#include "ZrParse.h"

// The object when T's class is on its class chain, else null.
template <class T> T* Cast(UObject* Src)
{
	return Src && Src->IsA(T::StaticClass()) ? static_cast<T*>(Src) : nullptr;
}

template <class T> const T* ConstCast(const UObject* Src)
{
	return Src && Src->IsA(T::StaticClass()) ? static_cast<const T*>(Src) : nullptr;
}

// As Cast, but a null or unsuitable object is fatal.
template <class T, class U> T* CastChecked(U* Src)
{
	if (!Src || !Src->IsA(T::StaticClass()))
		GError->Logf(TEXT("Cast of %s to %s failed"), Src ? *Src->GetFullName() : TEXT("NULL"),
		             T::StaticClass()->GetName());
	return static_cast<T*>(Src);
}

// Creates an object of Class, which must be T's class or derive from it.
// The outer ANY_PACKAGE (the default) means the transient package.
template <class T>
T* ConstructObject(UClass* Class, UObject* Outer = reinterpret_cast<UObject*>(ANY_PACKAGE), FName Name = NAME_None,
                   DWORD SetFlags = 0)
{
	UClass* TClass = T::StaticClass();
	if (!Class || !Class->IsChildOf(TClass))
		appFailAssert("Class->IsChildOf(T::StaticClass())", "Core/Inc/ZrObjBas.h", __LINE__);
	if (Outer == reinterpret_cast<UObject*>(ANY_PACKAGE))
		Outer = UObject::GetTransientPackage();
	return static_cast<T*>(
	    UObject::StaticConstructObject(Class, Outer, Name, SetFlags, nullptr, UObject::GErrorDevice(), nullptr));
}

template <class T> T* FindObject(UObject* Outer, const TCHAR* Name, UBOOL ExactClass = 0)
{
	return static_cast<T*>(UObject::StaticFindObject(T::StaticClass(), Outer, Name, ExactClass));
}

template <class T> T* FindObjectChecked(UObject* Outer, const TCHAR* Name, UBOOL ExactClass = 0)
{
	return static_cast<T*>(UObject::StaticFindObjectChecked(T::StaticClass(), Outer, Name, ExactClass));
}

// Loads an object of T's class (or a subclass) by name; null on failure,
// reported as LoadFlags say.
template <class T>
T* LoadObject(UObject* Outer, const TCHAR* Name, const TCHAR* Filename, DWORD LoadFlags, UPackageMap* Sandbox)
{
	return static_cast<T*>(UObject::StaticLoadObject(T::StaticClass(), Outer, Name, Filename, LoadFlags, Sandbox));
}

// Loads a class that is T's class or derives from it; null on failure.
template <class T>
UClass* LoadClass(UObject* Outer, const TCHAR* Name, const TCHAR* Filename, DWORD LoadFlags, UPackageMap* Sandbox)
{
	return UObject::StaticLoadClass(T::StaticClass(), Outer, Name, Filename, LoadFlags, Sandbox);
}

// The start of T's class defaults, viewed as a T.
template <class T> T* GetDefault()
{
	return reinterpret_cast<T*>(T::StaticClass()->GetDefaults());
}

// The object named after Key in Stream: "none" gives null and true; a name
// of no object of T's class gives false and leaves Obj alone.
template <class T> UBOOL ParseObject(const TCHAR* Stream, const TCHAR* Match, T*& Obj, UObject* Outer)
{
	FString Temp;
	if (!Parse(Stream, Match, Temp))
		return 0;
	Temp = Temp.Left(63);
	if (appStricmp(*Temp, TEXT("NONE")) == 0)
	{
		Obj = nullptr;
		return 1;
	}
	UObject* Res = UObject::StaticFindObject(T::StaticClass(), Outer, *Temp, 0);
	if (!Res)
		return 0;
	Obj = static_cast<T*>(Res);
	return 1;
}

// Every object of class T in the table, in index order.
template <class T> class TObjectIterator
{
public:
	TObjectIterator() : Index(-1) { ++*this; }
	void operator++()
	{
		while (++Index < UObject::GetObjectTableSize())
		{
			UObject* Obj = UObject::GetIndexedObject(Index);
			if (Obj && Obj->IsA(T::StaticClass()))
				return;
		}
	}
	explicit operator bool() const { return Index < UObject::GetObjectTableSize(); }
	T* operator*() const { return static_cast<T*>(UObject::GetIndexedObject(Index)); }
	T* operator->() const { return static_cast<T*>(UObject::GetIndexedObject(Index)); }

private:
	INT Index;
};
