// Stand-ins the audio subsystem replaces: the level's links to the audio
// device. Each answers what the level may safely assume until it is wired.
#pragma once

#include "ZrActor.h"
#include "ZrLevel.h"

// Loads the data of every sound in memory (nothing yet).
void appLevelLoadSounds();
// Tells the engine's audio device an actor is gone (nothing yet).
void appLevelAudioNoteDestroy(UEngine* Engine, AActor* Actor);
