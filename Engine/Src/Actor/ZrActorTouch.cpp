// Touching: the mutual touching lists and their events.
#include "ZrActor.h"
#include "ZrActorEvents.h"

UBOOL TouchTo(AActor* Actor, AActor* Other)
{
	guard(TouchTo);
	// clang-format off
	check(Actor);
	check(Other);
	check(Actor!=Other);
	// clang-format on
	if (Actor->TouchingActors.FindItemIndex(Other) != INDEX_NONE)
		return 1;
	Actor->TouchingActors.AddItem(Other);
	AActorEvents::Touch_Parms Parms{Other};
	appSendActorEvent(Actor, NAME_Touch, &Parms, 1);
	// The event may have ended the touch.
	return Actor->TouchingActors.FindItemIndex(Other) != INDEX_NONE;
	unguard;
}

void AActor::BeginTouch(AActor* Other)
{
	guard(AActor::BeginTouch);
	// The other side hears of the touch only when it survived this side's
	// event.
	if (TouchTo(this, Other))
		TouchTo(Other, this);
	unguard;
}

void AActor::EndTouch(AActor* Other, UBOOL bNoNotifySelf)
{
	guard(AActor::EndTouch);
	// clang-format off
	check(Other!=this);
	// clang-format on
	if (!Other)
		return;
	if (!bNoNotifySelf && TouchingActors.FindItemIndex(Other) != INDEX_NONE)
	{
		AActorEvents::UnTouch_Parms Parms{Other};
		appSendActorEvent(this, NAME_UnTouch, &Parms, 1);
	}
	TouchingActors.RemoveItem(Other);
	if (Other->TouchingActors.FindItemIndex(this) != INDEX_NONE)
	{
		AActorEvents::UnTouch_Parms Parms{this};
		appSendActorEvent(Other, NAME_UnTouch, &Parms, 1);
		Other->TouchingActors.RemoveItem(this);
	}
	unguard;
}
