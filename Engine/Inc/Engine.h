// Convenience header: all of Engine's public interface.
#pragma once

#include "Core.h"
#include "ZrRenderIdentity.h"
#include "ZrBspRecords.h"
#include "ZrFontRecords.h"
#include "ZrLevelRecords.h"
