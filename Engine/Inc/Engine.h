// Convenience header: all of Engine's public interface.
#pragma once

#include "Core.h"
#include "ZrRenderResource.h"
#include "ZrSkeletalRecords.h"
#include "ZrMeshRecords.h"
#include "ZrTerrainRecords.h"
#include "ZrBspRecords.h"
#include "ZrFontRecords.h"
#include "ZrLevelRecords.h"
#include "ZrRenderIdentity.h"
#include "ZrBitStream.h"
#include "ZrStats.h"
#include "ZrEngineStats.h"
#include "ZrEngine.h"
#include "ZrRegistration.h"
#include "ZrMainLoop.h"
#include "ZrURL.h"
