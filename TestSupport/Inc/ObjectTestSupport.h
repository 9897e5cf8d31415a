// Helpers of the object system tests.
#pragma once

#include "TestSupport.h"
#include "ZrClass.h"
#include "ZrCoreClasses.h"
#include "ZrName.h"
#include "ZrObjBas.h"
#include "ZrObject.h"
#include "ZrProp.h"

#include <string>

namespace ZrObjTest
{
// Starts names and objects in a process that has neither (death-test
// children).
inline void EnsureObjects()
{
	if (!FName::GetInitialized())
		FName::StaticInit();
	if (!UObject::GetInitialized())
	{
		RegisterCoreClasses();
		UObject::StaticInit();
	}
}

using ZrTest::Narrow;

// The property of C (or of a super class) whose name matches Name in any
// case, or null.
inline UProperty* FindProperty(UClass* C, const TCHAR* Name)
{
	for (TFieldIterator<UProperty> It(C); It; ++It)
		if (appStricmp(It->GetName(), Name) == 0)
			return *It;
	return nullptr;
}
} // namespace ZrObjTest
