// Helpers shared by the engine tests: the object system, and counting class
// objects by name.
#pragma once

#include "Engine.h"
#include "ObjectTestSupport.h"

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
} // namespace ZrEngineTest
