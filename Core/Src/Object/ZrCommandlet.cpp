// Commandlets: the native default of Main, which runs the script event
// Main, and the script-callable native behind it.
#include "ZrCommandlet.h"
#include "ZrCoreTables.h"

#include "ZrClass.h"
#include "ZrCoreClasses.h"
#include "ZrObject.h"
#include "ZrOutputDevice.h"
#include "ZrProp.h"
#include "ZrScriptCalls.h"
#include "ZrScriptCore.h"

INT UCommandlet::Main(const TCHAR* Parms)
{
	guard(UCommandlet::Main);
	UCommandletEvents::Main_Parms Block;
	Block.Parms = Parms ? Parms : TEXT("");
	Block.ReturnValue = 0;
	UFunction* Function = FindFunctionChecked(NAME_Main);
	if (!Function)
		return 0;
	// The class's Main is the native one: no script implements the event,
	// and calling it would come straight back here.
	if (Function->FunctionFlags & FUNC_Native)
		return 0;
	// A Main of another shape (a damaged or foreign class) is not called.
	if (!appCallEvent(this, Function, &Block))
		return 0;
	return Block.ReturnValue;
	unguard;
}

void UCommandlet::execMain(FFrame& Stack, void* Result)
{
	guard(UCommandlet::execMain);
	P_GET_STR(Parms);
	P_FINISH;
	const INT Value = Main(*Parms);
	if (Result)
		*static_cast<INT*>(Result) = Value;
	unguard;
}

// Its row in the name table comes from the catalogue (ZrNativeTables.cpp).
