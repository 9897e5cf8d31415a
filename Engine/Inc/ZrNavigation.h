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
