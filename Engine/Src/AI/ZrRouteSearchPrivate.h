// Shared by the route search, route following, the path natives and the
// latent moves.
#pragma once

#include "ZrActor.h"
#include "ZrActorEvents.h"
#include "ZrEngineNames.h"
#include "ZrEngineStats.h"
#include "ZrLevel.h"
#include "ZrRoute.h"
#include "ZrStats.h"
#include "ZrTraceFlags.h"

#include <cmath>

enum
{
	// The world trace of route code: level, movers, world geometry, the
	// first hit only.
	ROUTE_TRACE_World = TRACE_World | TRACE_AnyHit,
	// The largest cost one spec adds to a path.
	ROUTE_MAX_SPEC_COST = 10000000,
	// Latent actions of the moves, by the number of their poll natives.
	LATENT_MoveTo = 501,
	LATENT_MoveToward = 503,
	LATENT_FinishRotation = 509,
};

// A uniform number in [0, 1) from the engine's stream.
inline FLOAT appRouteRand()
{
	return FLOAT(DOUBLE(appRand()) / 2147483648.0);
}

// Whether F is a finite number.
inline UBOOL appRouteFinite(FLOAT F)
{
	return std::isfinite(F) ? 1 : 0;
}

// The full name of the function or state the object's script is running
// ("None" without one).
FString appScriptNodeName(UObject* Obj);

// Counts the time of a path native into the "Path" statistic and takes it
// out of the script time, on every way out.
struct FPathStatScope
{
	DWORD Start;
	FPathStatScope() : Start(appCycles()) {}
	~FPathStatScope()
	{
		const DWORD Spent = appCycles() - Start;
		GStats.AddDword(GEngineStats.STATS_Game_Path, Spent);
		GScriptCycles -= Spent;
	}
};
