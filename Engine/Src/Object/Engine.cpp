// The engine module.
#include "Engine.h"
