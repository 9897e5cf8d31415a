// The script machine's operations of UObject that are not calls or states
// (those live in ZrScriptCalls.cpp and ZrScriptStates.cpp).
#include "ZrClass.h"
#include "ZrObject.h"
#include "ZrScriptCore.h"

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

void UObject::ExecutingBadStateCode(FFrame& Stack)
{
	guard(UObject::ExecutingBadStateCode);
	Stack.Reportf(NAME_Critical, TEXT("Unknown code token %02X"), INT(Stack.Code ? Stack.Code[-1] : 0));
	unguard;
}
