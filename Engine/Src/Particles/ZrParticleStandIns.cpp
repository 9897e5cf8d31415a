// The stand-in the particle code calls until projectors onto particles land
// (ZrStandInsRender.h).
#include "ZrParticlesPrivate.h"
#include "ZrStandInsRender.h"

UBOOL appUpdateParticleProjector(AActor* /*Candidate*/, FName /*Tag*/, UParticleMaterial* /*Material*/, INT /*Index*/)
{
	return 0;
}
