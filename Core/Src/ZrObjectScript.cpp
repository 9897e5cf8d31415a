// The script machine's operations of UObject and its tables, in the form
// they take until the interpreter fills them in: script calls do nothing.
#include "ZrClass.h"
#include "ZrObject.h"
#include "ZrScriptCore.h"

Native GNatives[EX_Max];
INT GNativeDuplicate = 0;
INT GCastDuplicate = 0;
FNativeLookupFunc GNativeLookupFuncs[NATIVE_LOOKUP_SLOTS];
UBOOL GIsScriptable = 0;

BYTE GRegisterNative(INT iNative, const Native& Func)
{
	if (iNative != INDEX_NONE)
	{
		if (iNative < 0 || iNative >= EX_Max)
			return 0;
		if (GNatives[iNative] != nullptr)
			GNativeDuplicate = iNative;
		GNatives[iNative] = Func;
	}
	return 0;
}

UBOOL GRegisterNativeLookup(FNativeLookupFunc Func)
{
	for (INT i = 0; i < NATIVE_LOOKUP_SLOTS; i++)
	{
		if (GNativeLookupFuncs[i] == Func)
			return 1;
		if (!GNativeLookupFuncs[i])
		{
			GNativeLookupFuncs[i] = Func;
			return 1;
		}
	}
	return 0;
}

UBOOL UObject::QueryInterface(const FGuid&, void** InterfacePtr)
{
	*InterfacePtr = nullptr;
	return 0;
}
DWORD UObject::AddRef()
{
	return 0;
}
DWORD UObject::Release()
{
	return 0;
}
void UObject::ProcessEvent(UFunction*, void*, void*) {}
void UObject::ProcessDelegate(FName, FScriptDelegate*, void*, void*) {}
void UObject::ProcessState(FLOAT) {}
UBOOL UObject::ProcessRemoteFunction(UFunction*, void*, FFrame*)
{
	return 0;
}
INT UObject::GotoState(FName)
{
	return 0;
}
INT UObject::GotoLabel(FName)
{
	return 0;
}
void UObject::CallFunction(FFrame&, void*, UFunction*) {}
UBOOL UObject::ScriptConsoleExec(const TCHAR*, FOutputDevice&, UObject*)
{
	return 0;
}
void UObject::ExecutingBadStateCode(FFrame&) {}
void UObject::ProcessInternal(FFrame&, void*) {}
