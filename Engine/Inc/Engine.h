// Convenience header: all of Engine's public interface.
#pragma once

#include "Core.h"
#include "ZrBitStream.h"
