// Helpers shared by the engine tests: the object system, and counting class
// objects by name.
#pragma once

#include "Engine.h"
#include "ObjectTestSupport.h"

#include <gtest/gtest.h>

namespace ZrEngineTest
{
// Starts names and objects once per process (Core's classes included).
inline void EnsureObjects()
{
	ZrObjTest::EnsureObjects();
}

// How many class objects carry the name.
inline INT CountClassesNamed(const TCHAR* Name)
{
	INT Count = 0;
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
	{
		UObject* Obj = UObject::GetIndexedObject(i);
		if (Obj && Obj->GetClass() == UClass::StaticClass() && appStrcmp(Obj->GetName(), Name) == 0)
			Count++;
	}
	return Count;
}

// The property Name of Obj's class (element Index of an array), as T.
template <class T> T& Field(UObject* Obj, const TCHAR* Name, INT Index = 0)
{
	UProperty* P = FindField<UProperty>(Obj->GetClass(), Name);
	EXPECT_NE(P, nullptr) << ZrObjTest::Narrow(Name);
	return *reinterpret_cast<T*>(reinterpret_cast<BYTE*>(Obj) + P->Offset + Index * P->ElementSize);
}
} // namespace ZrEngineTest
