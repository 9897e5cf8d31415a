// The rebuild presets of the level build tools: each a name and five
// integer options. The lighting build reads the current one: the fifth
// option is the light-map texture format, bit 0x10 of the second keeps
// hidden actors from casting light-map shadows.
#pragma once

#include "Core.h"

struct FRebuildOptions
{
	FString Name;
	INT Options[5] = {0, 0, 0, 0, 7};

	INT LightMapFormat() const { return Options[4]; }
	UBOOL HiddenActorsCastNoShadows() const { return (Options[1] & 0x10) != 0; }
};
ZR_DECLARE_RELOCATABLE(FRebuildOptions)

class FRebuildTools
{
public:
	TArray<FRebuildOptions> Presets;
	INT Current = 0;

	// The current preset; a "Default" one is made when there is none.
	FRebuildOptions* GetCurrent();
};

extern FRebuildTools GRebuildTools;
