// The level code's links to subsystems that are not in this build yet (see
// ZrLevelPrivate.h).
#include "ZrActorEvents.h"
#include "ZrActorRecords.h"
#include "ZrLevelPrivate.h"
#include "ZrModel.h"

void appLevelDeleteDriver(UNetDriver* Driver)
{
	// Drivers are objects of the object system: deleting one destroys it.
	if (Driver)
		delete reinterpret_cast<UObject*>(Driver);
}

UBOOL appLevelDriverHasServerConnection(UNetDriver* /*Driver*/)
{
	return 0;
}

void appLevelDriverActorDestroyed(UNetDriver* /*Driver*/, AActor* /*Actor*/) {}

DWORD appLevelViewShowFlags(APlayerController* /*Controller*/)
{
	return 0;
}

void appLevelBuildModelRenderData(UModel* /*Model*/) {}

void appLevelReleaseProjector(FProjectorRenderInfo* Info)
{
	if (Info)
		Info->RemoveReference();
}

void appLevelTermKarma(ULevel* Level)
{
	Level->KWorld = Level->KBridge = Level->KLevelModel = Level->KFrameworkData = nullptr;
	Level->KContactGenActors.Empty();
}

void appLevelResetCoronas() {}

void appLevelCoronasForgetDestroyed() {}

void appLevelLoadSounds() {}

void appLevelAudioNoteDestroy(UEngine* /*Engine*/, AActor* /*Actor*/) {}

UBOOL appLevelViewportUses(UEngine* /*Engine*/, AActor* /*Actor*/, UBOOL /*bDetach*/)
{
	return 0;
}

UBOOL appLevelCloseRemotePlayer(APlayerController* /*Controller*/)
{
	return 0;
}

void appLevelSetBase(AActor* Actor, AActor* NewBase)
{
	guard(appLevelSetBase);
	AActor* OldBase = Actor->Base;
	if (NewBase == OldBase)
		return;
	if (OldBase)
	{
		OldBase->AttachedActors.RemoveItem(Actor);
		AActorEvents::Detach_Parms Parms{Actor};
		appSendActorEvent(OldBase, NAME_Detach, &Parms, 1);
	}
	Actor->Base = NewBase;
	if (NewBase)
	{
		NewBase->AttachedActors.AddItem(Actor);
		AActorEvents::Attach_Parms Parms{Actor};
		appSendActorEvent(NewBase, NAME_Attach, &Parms, 1);
	}
	appSendActorEvent(Actor, NAME_BaseChange, nullptr, 1);
	unguard;
}

void appLevelEndTouch(AActor* Actor, AActor* Other, UBOOL bNoNotifySelf)
{
	guard(appLevelEndTouch);
	check(Other != Actor);
	if (!bNoNotifySelf && Actor->TouchingActors.FindItemIndex(Other) != INDEX_NONE)
	{
		AActorEvents::UnTouch_Parms Parms{Other};
		appSendActorEvent(Actor, NAME_UnTouch, &Parms, 1);
	}
	Actor->TouchingActors.RemoveItem(Other);
	if (Other->TouchingActors.FindItemIndex(Actor) != INDEX_NONE)
	{
		AActorEvents::UnTouch_Parms Parms{Actor};
		appSendActorEvent(Other, NAME_UnTouch, &Parms, 1);
		Other->TouchingActors.RemoveItem(Actor);
	}
	unguard;
}

UBOOL appActorBlocksPaths(AActor* /*Actor*/)
{
	return 0;
}

UBOOL appActorMeshIsSkeletal(AActor* /*Actor*/)
{
	return 0;
}
