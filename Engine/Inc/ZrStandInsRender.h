// Stand-ins the scene renderer (Engine/Src/Render/) replaces. Besides these
// functions, FLevelSceneNode::Render (ZrSceneNode.cpp) draws only the
// statistics graph where the level view goes.
#pragma once

#include "ZrActor.h"
#include "ZrLevel.h"

class UTerrainSector;
class AProjector;

// The projection hook of terrain sectors: a sector keeps the quads
// X0..X1, Y0..Y1 (its own quad coordinates) of a projection (terrain
// projections are not drawn yet: nothing).
void appAttachTerrainSectorProjector(UTerrainSector* Sector, AProjector* Projector, FProjectorRenderInfo* RenderInfo,
                                     INT X0, INT Y0, INT X1, INT Y1);
