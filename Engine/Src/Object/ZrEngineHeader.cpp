// Compiles the umbrella header on its own, so that it stays complete.
#include "Engine.h"
