// What the mesh sources share among themselves.
#pragma once

#include "Core.h"

// The warning device for progress and map-check output; the log when the
// program has none.
inline FOutputDevice* appMeshWarnDevice()
{
	return GWarn ? static_cast<FOutputDevice*>(GWarn) : GLog;
}
