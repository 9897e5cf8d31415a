// The stand-ins the particle code calls until their subsystems land: the
// skeleton's joints (ZrStandInsAnim.h), projectors onto particles and the
// bounds lines (ZrStandInsRender.h).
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

void appDrawParticleBounds(FRenderInterface* /*RI*/, const FBox& /*Box*/, FColor /*Color*/)
{
}
