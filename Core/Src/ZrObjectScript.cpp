// The script machine's operations of UObject that have their final form
// here; function calls, events, delegates and states keep their stand-ins
// (script calls do nothing) until the calls code replaces them.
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

void UObject::ExecutingBadStateCode(FFrame& Stack)
{
	guard(UObject::ExecutingBadStateCode);
	Stack.Reportf(NAME_Critical, TEXT("Unknown code token %02X"), INT(Stack.Code ? Stack.Code[-1] : 0));
	unguard;
}

void UObject::ProcessInternal(FFrame& Stack, void* Result)
{
	guard(UObject::ProcessInternal);
	ZrRunScriptBody(Stack, Result);
	unguard;
}
