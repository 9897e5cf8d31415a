// The stand-ins the particle code calls until their subsystems land: the
// skeleton's joints (ZrStandInsAnim.h) and projectors onto particles
// (ZrStandInsRender.h).
#include "ZrParticlesPrivate.h"
#include "ZrStandInsAnim.h"
#include "ZrStandInsRender.h"

UBOOL appGetMeshJointsAndNormals(AActor* /*Owner*/, TArray<FVector>* /*Out*/)
{
	return 0;
}

UBOOL appUpdateParticleProjector(AActor* /*Candidate*/, FName /*Tag*/, UParticleMaterial* /*Material*/, INT /*Index*/)
{
	return 0;
}
