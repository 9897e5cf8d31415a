// A package's table of linked native classes and lookup functions.
#include "ZrNativePackage.h"

#include "ZrChar.h"

const FNativeClassInfo* FNativePackageInfo::FindClass(const TCHAR* NameCPP) const
{
	for (INT i = 0; i < NumClasses; i++)
		if (appStrcmp(Classes[i].NameCPP, NameCPP) == 0)
			return &Classes[i];
	return nullptr;
}

const FNativeLookupInfo* FNativePackageInfo::FindLookup(const TCHAR* Name) const
{
	for (INT i = 0; i < NumLookups; i++)
		if (appStrcmp(Lookups[i].Name, Name) == 0)
			return &Lookups[i];
	return nullptr;
}
