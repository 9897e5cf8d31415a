// Commandlets: the native default of Main, which runs the script event
// Main, and the script-callable native behind it.
#include "ZrCommandlet.h"

#include "ZrClass.h"
#include "ZrCoreClasses.h"
#include "ZrObject.h"
#include "ZrOutputDevice.h"
#include "ZrProp.h"
#include "ZrScriptCalls.h"
#include "ZrScriptCore.h"

#include <cstddef>

namespace
{
// The parameter block of the event Main(string Parms) returning int.
struct FCommandletMainParms
{
	FString Parms;
	INT ReturnValue;
};

// The event's parameters are laid out exactly like the block: one string
// at its start and an int return value after it. A function of another
// shape (a damaged or foreign class) would read and write past the block.
UBOOL MainFitsParms(UFunction* Function)
{
	if (Function->ParmsSize > sizeof(FCommandletMainParms))
		return 0;
	INT Strings = 0;
	for (TFieldFlagIterator<UProperty, CLASS_IsAUProperty> It(Function); It; ++It)
	{
		UProperty* P = *It;
		if (!(P->PropertyFlags & CPF_Parm))
			continue;
		if (P->ArrayDim != 1)
			return 0;
		if (P->PropertyFlags & CPF_ReturnParm)
		{
			if (P->GetClass() != UIntProperty::StaticClass() ||
			    P->Offset != static_cast<INT>(offsetof(FCommandletMainParms, ReturnValue)))
				return 0;
		}
		else if (Strings++ || P->GetClass() != UStrProperty::StaticClass() ||
		         P->Offset != static_cast<INT>(offsetof(FCommandletMainParms, Parms)))
			return 0;
	}
	return 1;
}
} // namespace

INT UCommandlet::Main(const TCHAR* Parms)
{
	guard(UCommandlet::Main);
	FCommandletMainParms Block;
	Block.Parms = Parms ? Parms : TEXT("");
	Block.ReturnValue = 0;
	UFunction* Function = FindFunctionChecked(NAME_Main);
	if (!Function)
		return 0;
	// The class's Main is the native one: no script implements the event,
	// and calling it would come straight back here.
	if (Function->FunctionFlags & FUNC_Native)
		return 0;
	if (!MainFitsParms(Function))
	{
		GLog->Logf(NAME_Warning, TEXT("%s: Main does not take one string and return an int"),
		           *GetClass()->GetFullName());
		return 0;
	}
	ProcessEvent(Function, &Block);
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
