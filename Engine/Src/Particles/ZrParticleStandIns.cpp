// The stand-in the particle code calls until its subsystem lands:
// projectors onto particles (ZrStandInsRender.h).
#include "ZrParticlesPrivate.h"
#include "ZrStandInsRender.h"

UBOOL appUpdateParticleProjector(AActor* /*Candidate*/, FName /*Tag*/, UParticleMaterial* /*Material*/, INT /*Index*/)
{
	return 0;
}
