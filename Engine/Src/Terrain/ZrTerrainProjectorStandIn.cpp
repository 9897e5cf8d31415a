// The terrain sectors' projection hook until terrain projections are drawn
// (ZrStandInsRender.h).
#include "Engine.h"

void appAttachTerrainSectorProjector(UTerrainSector* /*Sector*/, AProjector* /*Projector*/,
                                     FProjectorRenderInfo* /*RenderInfo*/, INT /*X0*/, INT /*Y0*/, INT /*X1*/,
                                     INT /*Y1*/)
{
}
