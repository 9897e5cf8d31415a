// What the engine's shell classes do themselves. The viewport, client,
// canvas and input live in Engine/Src/Client/.
#include "Engine.h"
