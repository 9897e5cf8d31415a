// Helpers shared by perception and controller ticking: the random fraction
// the AI draws, whether a receiver's state takes an event, the bounded walk
// of the level's controller list.
#pragma once

#include "ZrActor.h"
#include "ZrNavigation.h"

// rand() / 2^31: a fraction in [0, 1).
FLOAT appRandFraction();
// Whether Receiver's state takes Event (no state frame: every event).
UBOOL appHandlesEvent(UObject* Receiver, FName Event);
// The most links a walk of Info's controller list follows (the level's
// actor count and one); a longer list loops and is warned about once.
INT appControllerWalkLimit(ALevelInfo* Info);
void appWarnControllerLoop(ALevelInfo* Info, INT Limit);

// Visits the controllers of Info's list in order until Visit answers 1;
// answers whether it did. A list that loops ends after the limit.
template <class F> UBOOL appControllerWalk(ALevelInfo* Info, F&& Visit)
{
	if (!Info)
		return 0;
	const INT Limit = appControllerWalkLimit(Info);
	return appBoundedListWalk(
	    Info->ControllerList, &AController::NextController, Limit, [&]() { appWarnControllerLoop(Info, Limit); },
	    Visit);
}

// Unlinks C from Info's controller list (nothing when it is not listed);
// C's own NextController is left as it was.
void appRemoveFromControllerList(ALevelInfo* Info, AController* C);
