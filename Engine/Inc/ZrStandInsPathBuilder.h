// Stand-ins the path builder (defining, reviewing and pruning paths,
// Engine/Src/AI/) replaces.
#pragma once

#include "ZrActor.h"

// Whether the actor blocks paths (false: no actor class declares it yet).
UBOOL appActorBlocksPaths(AActor* Actor);
