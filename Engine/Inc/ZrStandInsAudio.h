// Stand-ins the audio subsystem replaces: the level's link to the audio
// device's sound loading, which answers what the level may safely assume
// until it is wired.
#pragma once

#include "ZrActor.h"
#include "ZrLevel.h"

// Loads the data of every sound in memory (nothing yet).
void appLevelLoadSounds();
