// Sending script events to actors and other objects from native code.
#pragma once

#include "Core.h"
#include "ZrMemberTable.h"

#include <cstddef>

class AActor;

// Sends the script event Event to Receiver with the parameter block Parms,
// laid out as Shape says. Probed: only when the receiver has no state frame
// or its state probes the event. A receiver whose class lacks the event
// does nothing (one warning per class and name), as does one whose event
// takes other parameters (appEventFits); an actor's events also pass its
// gate.
void appSendShapedActorEvent(UObject* Receiver, FName Event, const FMemberEvent& Shape, void* Parms, UBOOL Probed);

// The same by parameter struct: an event's `<Class>Events::<Event>_Parms`,
// or none for an event without parameters.
template <class TParms> void appSendActorEvent(UObject* Receiver, FName Event, TParms* Parms, UBOOL Probed)
{
	appSendShapedActorEvent(Receiver, Event, ZrEventShapeOf(static_cast<const TParms*>(Parms)), Parms, Probed);
}
inline void appSendActorEvent(UObject* Receiver, FName Event, std::nullptr_t, UBOOL Probed)
{
	appSendShapedActorEvent(Receiver, Event, GNoEventParms, nullptr, Probed);
}
