// Around every change of level: telling the client's long-lived parts that
// the level changes, and repairing known faults of loaded maps.
#include "Engine.h"

void UGameEngine::NotifyLevelChange()
{
	guard(UGameEngine::NotifyLevelChange);
	if (Client && Client->Viewports.Num() > 0)
	{
		for (INT i = 0; i < Client->Viewports.Num(); i++)
			if (UViewport* Viewport = Client->Viewports(i))
				Viewport->bLetterbox = 0;

		UViewport* First = Client->Viewports(0);
		if (First && Client->InteractionMaster)
		{
			// Copies: what the script does with them leaves the lists alone.
			UInteractionMaster* Master = Client->InteractionMaster;
			UInteractionMasterEvents::NotifyLevelChange_Parms Global;
			Global.Interactions = Master->GlobalInteractionList;
			appSendActorEvent(Master, ENGINE_NotifyLevelChange, &Global, 0);
			// The script may have changed the client; look again.
			First = Client && Client->Viewports.Num() > 0 ? Client->Viewports(0) : nullptr;
			if (First && Client->InteractionMaster)
			{
				UInteractionMasterEvents::NotifyLevelChange_Parms Local;
				Local.Interactions = First->LocalInteractions;
				appSendActorEvent(Client->InteractionMaster, ENGINE_NotifyLevelChange, &Local, 0);
			}
		}
		// A fixed step (benchmark, movie recording, fixed frame rate) ends
		// with the level.
		if (GUseFixedTimeStep)
		{
			GUseFixedTimeStep = 0;
			GFixedTimeStep = 0.f;
		}
		if (First)
			First->MovieEncodeStop();
	}
	GDemoPlayback = GPendingLevel && GPendingLevel->IsA(UDemoPlayPendingLevel::StaticClass());
	unguard;
}

void appFixUpLevel(ULevel* Level, const FLevelFixUp* Fixes, INT NumFixes, const FShaderFixUp* ShaderFixes,
                   INT NumShaderFixes)
{
	guard(appFixUpLevel);
	if (Level && Fixes)
	{
		const FString FullName = Level->GetFullName();
		UBOOL Applied = 0;
		for (INT i = 0; i < NumFixes && !Applied; i++)
			for (INT j = 0; j < Fixes[i].NumLevelNames && !Applied; j++)
				if (appStricmp(*FullName, Fixes[i].LevelNames[j]) == 0)
				{
					GLog->Logf(NAME_Log, TEXT("Fixing up %s"), Fixes[i].DisplayName);
					if (Fixes[i].Apply)
						Fixes[i].Apply(Level);
					Applied = 1;
				}
	}
	for (INT i = 0; ShaderFixes && i < NumShaderFixes; i++)
	{
		const FShaderFixUp& Fix = ShaderFixes[i];
		UPackage* Package = FindObject<UPackage>(ANY_PACKAGE, Fix.Package);
		UPackage* Group = Package ? FindObject<UPackage>(Package, TEXT("Shaders")) : nullptr;
		UObject* Shader = Group ? FindObject<UObject>(Group, Fix.Shader) : nullptr;
		if (!Shader)
			continue;
		UObjectProperty* Fallback = FindField<UObjectProperty>(Shader->GetClass(), TEXT("FallbackMaterial"));
		if (!Fallback)
			continue;
		UObject* Material = FindObject<UObject>(Group, Fix.Material);
		if (Material && !Material->IsA(Fallback->PropertyClass))
			Material = nullptr;
		*reinterpret_cast<UObject**>(reinterpret_cast<BYTE*>(Shader) + Fallback->Offset) = Material;
	}
	unguard;
}

namespace
{
// The bundled maps are the project's own and need no repair: both tables
// are empty. An entry is one line here.
const FLevelFixUp* const GLevelFixUps = nullptr;
const INT GNumLevelFixUps = 0;
const FShaderFixUp* const GShaderFixUps = nullptr;
const INT GNumShaderFixUps = 0;
} // namespace

void UGameEngine::FixUpLevel()
{
	guard(UGameEngine::FixUpLevel);
	appFixUpLevel(GLevel, GLevelFixUps, GNumLevelFixUps, GShaderFixUps, GNumShaderFixUps);
	unguard;
}
