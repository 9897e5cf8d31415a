// The script side of the projector: its natives bound by name and the
// class defaults.
#include "ContentBuilder.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"

namespace
{
// A function that subclasses cannot override.
const DWORD PROJECTOR_FUNC_Final = 0x00000001;
} // namespace

UBOOL appAddProjectorScript(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error)
{
	guard(appAddProjectorScript);
	if (appStricmp(ClassName, TEXT("Projector")) != 0)
		return 1;
	UClass* Actor = FindObject<UClass>(B.GetPackage(), TEXT("Actor"));
	if (!Actor)
	{
		Error = TEXT("Projector: no Actor");
		return 0;
	}
	struct FProjectorNative
	{
		const TCHAR* Name;
		const TCHAR* Parm;
		FSkType Type;
		DWORD Flags;
	};
	const FProjectorNative Natives[] = {
	    {TEXT("AttachProjector"), TEXT("FadeInDuration"), FSkType::Float(), SK_CPF_OptionalParm},
	    {TEXT("DetachProjector"), TEXT("bClearSeen"), FSkType::Bool(), SK_CPF_OptionalParm},
	    {TEXT("AbandonProjector"), TEXT("Lifetime"), FSkType::Float(), SK_CPF_OptionalParm},
	    {TEXT("AttachActor"), TEXT("A"), FSkType::Object(Actor), 0},
	    {TEXT("DetachActor"), TEXT("A"), FSkType::Object(Actor), 0},
	};
	for (const FProjectorNative& N : Natives)
		if (UFunction* F = B.AddFunction(N.Name, DWORD(FUNC_Native) | PROJECTOR_FUNC_Final))
			B.AddParm(F, N.Parm, N.Type, N.Flags);
	// A projector reaches the world's surfaces and the actors that accept
	// projections, a thousand units deep; it is not drawn itself.
	B.SetDefaultInt(TEXT("TraceDistance"), 1000);
	for (const TCHAR* Flag : {TEXT("bAttachBsp"), TEXT("bAttachTerrain"), TEXT("bAttachStaticMeshes"),
	                          TEXT("bAttachActors"), TEXT("bHidden")})
		B.SetDefaultBool(Flag, 1);
	if (B.HasError())
	{
		Error = FString::Printf(TEXT("%s: %s"), ClassName, *B.GetError());
		return 0;
	}
	return 1;
	unguard;
}
