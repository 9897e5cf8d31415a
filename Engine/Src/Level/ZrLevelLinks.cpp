// The level code's links to the net drivers, viewports, projectors, the
// audio device and the actor's base and touch services (see
// ZrLevelPrivate.h).
#include "ZrAudio.h"
#include "ZrActorEvents.h"
#include "ZrActorRecords.h"
#include "ZrEngineShells.h"
#include "ZrLevelPrivate.h"
#include "ZrModel.h"
#include "ZrNet.h"
#include "ZrKarma.h"

void appLevelDeleteDriver(UNetDriver* Driver)
{
	// The driver's own Destroy must run before its memory goes: a plain
	// delete reaches only UObject's part of it (the destructor runs after the
	// driver's part is gone), which would leave its connections open with a
	// dangling pointer to it and its socket unclosed.
	appNetDestroyObject(Driver);
}

UBOOL appLevelDriverHasServerConnection(UNetDriver* Driver)
{
	return Driver && Driver->ServerConnection;
}

void appLevelDriverActorDestroyed(UNetDriver* Driver, AActor* Actor)
{
	if (Driver)
		Driver->NotifyActorDestroyed(Actor);
}

DWORD appLevelViewShowFlags(APlayerController* Controller)
{
	return Controller ? Controller->ShowFlags : 0;
}

void appLevelReleaseProjector(FProjectorRenderInfo* Info)
{
	if (Info)
		Info->RemoveReference();
}



void appLevelLoadSounds()
{
	guard(appLevelLoadSounds);
	// A freshly loaded map has its sound data resident.
	for (TObjectIterator<USound> It; It; ++It)
		It->Load();
	unguard;
}

void appLevelAudioNoteDestroy(UEngine* Engine, AActor* Actor)
{
	if (Engine && Engine->AudioDevice && Actor)
		Engine->AudioDevice->NoteDestroy(Actor);
}

UBOOL appLevelViewportUses(UEngine* Engine, AActor* Actor, UBOOL bDetach)
{
	guard(appLevelViewportUses);
	// Whether a viewport of the engine's client views through Actor; with
	// bDetach every such viewport lets go of it, so none keeps a pointer to
	// an actor that is about to be deleted.
	if (!Engine || !Engine->Client || !Actor)
		return 0;
	UBOOL bUsed = 0;
	for (INT i = 0; i < Engine->Client->Viewports.Num(); i++)
	{
		UViewport* Viewport = Engine->Client->Viewports(i);
		if (!Viewport || static_cast<AActor*>(Viewport->Actor) != Actor)
			continue;
		bUsed = 1;
		if (bDetach)
		{
			Viewport->Actor = nullptr;
			if (static_cast<AActor*>(Viewport->ScriptController) == Actor)
				Viewport->ScriptController = nullptr;
		}
	}
	return bUsed;
	unguard;
}

UBOOL appLevelCloseRemotePlayer(APlayerController* Controller)
{
	guard(appLevelCloseRemotePlayer);
	// A remote player's controller is never destroyed directly: its
	// connection's control channel closes, and the connection takes the
	// controller with it once the peer has seen the close.
	UNetConnection* Connection = Controller ? Cast<UNetConnection>(Controller->Player) : nullptr;
	if (!Connection)
		return 0;
	// The closing control channel marks the controller as being destroyed
	// (its connection then times out after 2 s).
	if (Connection->Channels[0] && Connection->State != USOCK_Closed)
		Connection->Channels[0]->Close();
	return 1;
	unguard;
}

void appLevelSetBase(AActor* Actor, AActor* NewBase)
{
	Actor->SetBase(NewBase, FVector(0, 0, 1), 1);
}

void appLevelEndTouch(AActor* Actor, AActor* Other, UBOOL bNoNotifySelf)
{
	Actor->EndTouch(Other, bNoNotifySelf);
}
