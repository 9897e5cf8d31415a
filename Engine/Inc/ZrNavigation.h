// The navigation network of a loaded map.
#pragma once

#include "ZrActor.h"
#include "ZrLevel.h"

// Checks the network a map brought, once after it loads: the level info's
// list is cut at a node met twice or after as many nodes as the level has
// actors; specs that are null, have no start, or end outside the list are
// dropped (one warning per node); the per-search links and marks are
// cleared; a distance of 0 or less stays and is reported once. Answers the
// number of listed nodes.
INT appCheckNavigationNetwork(ULevel* Level);

// The most links a walk of Info's navigation point list follows (the
// level's actor count and one); a longer list loops, which is warned about
// once per level.
INT appNavigationWalkLimit(ALevelInfo* Info);
void appWarnNavigationLoop(ALevelInfo* Info, INT Limit);

// Visits the links of a list from Head along Next in order until Visit
// answers true; answers whether it did. A list longer than Limit links
// loops: OnLoop is called and the walk ends.
template <class T, class FLoop, class FVisit>
UBOOL appBoundedListWalk(T* Head, T* T::*Next, INT Limit, FLoop&& OnLoop, FVisit&& Visit)
{
	INT Steps = 0;
	for (T* Link = Head; Link; Link = Link->*Next)
	{
		if (++Steps > Limit)
		{
			OnLoop();
			return 0;
		}
		if (Visit(Link))
			return 1;
	}
	return 0;
}

// Visits the nodes of Info's navigation point list in order until Visit
// answers true; answers whether it did. A list that loops (script may set
// NextNavigationPoint) ends after the limit.
template <class F> UBOOL appNavigationWalk(ALevelInfo* Info, F&& Visit)
{
	if (!Info)
		return 0;
	const INT Limit = appNavigationWalkLimit(Info);
	return appBoundedListWalk(
	    Info->NavigationPointList, &ANavigationPoint::NextNavigationPoint, Limit,
	    [&]() { appWarnNavigationLoop(Info, Limit); }, Visit);
}
