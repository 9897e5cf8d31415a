// Convenience header: all of Engine's public interface.
#pragma once

#include "Core.h"
#include "ZrRenderResource.h"
#include "ZrSkeletalRecords.h"
#include "ZrMeshRecords.h"
#include "ZrTerrainRecords.h"
#include "ZrStats.h"
#include "ZrEngineStats.h"
