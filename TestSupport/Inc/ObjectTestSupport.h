// Helpers of the object system tests.
#pragma once

#include "ZrClass.h"
#include "ZrCoreClasses.h"
#include "ZrName.h"
#include "ZrObjBas.h"
#include "ZrObject.h"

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

inline std::string Narrow(const FString& S)
{
	std::string Out;
	for (const TCHAR* P = *S; *P; P++)
		Out += char(*P & 0xff);
	return Out;
}
inline std::string Narrow(const TCHAR* S)
{
	std::string Out;
	for (; S && *S; S++)
		Out += char(*S & 0xff);
	return Out;
}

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
