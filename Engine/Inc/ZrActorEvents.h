// Sending script events to actors and other objects from native code.
#pragma once

#include "Core.h"

class AActor;

// Sends the script event Event to Receiver with the parameter block Parms.
// Probed: only when the receiver has no state frame or its state probes the
// event. A receiver whose class lacks the event does nothing (one warning
// per class and name); an actor's events also pass its gate.
void appSendActorEvent(UObject* Receiver, FName Event, void* Parms, UBOOL Probed);
