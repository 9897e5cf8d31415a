// Route search over the navigation network: the short sorted candidate
// lists of anchor searches (also used by hearing and by pickups looking for
// their navigation point) and the path-weight functions of the searches.
#pragma once

#include "ZrActor.h"

// Up to 32 navigation points in ascending key order (callers key by the
// squared distance, rounded). Built on the stack for each use.
struct FSortedPathList
{
	enum
	{
		MAX_POINTS = 32
	};
	ANavigationPoint* Path[MAX_POINTS];
	INT Dist[MAX_POINTS];
	INT numPoints = 0;

	// Inserts Node before every entry whose key is not below Key; a full
	// list drops its last entry, or the new one when it sorts last.
	void addPath(ANavigationPoint* Node, INT Key);
	// The first candidate the searcher sees (or sees over) and can reach.
	ANavigationPoint* findStartAnchor(APawn* Searcher);
	// The first candidate that sees the goal and from which the goal is
	// reachable; with bAcceptVisible, else the first that only sees it;
	// bVisibleOnly takes the first that sees it (only with bAcceptVisible).
	ANavigationPoint* findEndAnchor(APawn* Searcher, AActor* GoalActor, FVector EndLocation, INT bAcceptVisible,
	                                INT bVisibleOnly);
};

// The key of a candidate at squared distance DistSquared: floor(d + 0.5),
// the largest int beyond the int range (and for a value that is not a
// number).
INT appPathListKey(FLOAT DistSquared);

// The path-weight functions: end points (2 at a node marked bEndPoint,
// else 0), the best pickup, a random place.
FLOAT FindEndPoint(ANavigationPoint* Node, APawn* Seeker, FLOAT BestWeight);
FLOAT FindBestInventory(ANavigationPoint* Node, APawn* Seeker, FLOAT BestWeight);
FLOAT FindRandomPath(ANavigationPoint* Node, APawn* Seeker, FLOAT BestWeight);

// The longest route (steps back from its end) SetRouteCache walks; a longer
// one fails the search.
enum
{
	MAX_ROUTE_STEPS = 600
};

