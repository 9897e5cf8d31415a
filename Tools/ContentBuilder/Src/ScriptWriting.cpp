// What the script writers share.
#include "ScriptWriting.h"

// Looks up script fields and feeds native declarations to a class builder. The builder keeps its
// own error state, which the functions below turn into a zero result and a text that opens with
// the class name.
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
		// The class can be null here, and the text then starts with "?".
		Error = FString::Printf(TEXT("%s: %s"), B.GetClass() ? B.GetClass()->GetName() : TEXT("?"), *B.GetError());
		return 0;
	}
	return 1;
}

UBOOL appAddNativeDecls(FScriptClassBuilder& B, const TCHAR* ClassName, const FScriptNativeDecl* Decls, INT Count,
                        DWORD Flags, FString& Error)
{
	guard(appAddNativeDecls);
	for (INT i = 0; i < Count; i++)
	{
		const FScriptNativeDecl& N = Decls[i];
		// Entries of other classes are skipped, so one table can serve several classes.
		if (appStricmp(N.Class, ClassName) != 0)
			continue;
		UFunction* F = B.AddFunction(N.Name, Flags);
		if (!F)
			break;
		for (const FScriptParmDecl& P : N.Parms)
			B.AddParm(F, P.Name, P.Type, P.Flags);
		if (N.Return)
			B.AddReturn(F, *N.Return);
	}
	if (B.HasError())
	{
		Error = FString::Printf(TEXT("%s: %s"), ClassName, *B.GetError());
		return 0;
	}
	return 1;
	unguard;
}
