// What the script writers share.
#include "ScriptWriting.h"

UProperty* appFindScriptField(UStruct* S, const TCHAR* Name)
{
	for (TFieldIterator<UProperty> It(S); It; ++It)
		if (appStricmp(It->GetName(), Name) == 0)
			return *It;
	return nullptr;
}

UBOOL appFinishScriptClass(FScriptClassBuilder& B, FString& Error)
{
	if (!B.Finish() || B.HasError())
	{
		Error = FString::Printf(TEXT("%s: %s"), B.GetClass() ? B.GetClass()->GetName() : TEXT("?"), *B.GetError());
		return 0;
	}
	return 1;
}
