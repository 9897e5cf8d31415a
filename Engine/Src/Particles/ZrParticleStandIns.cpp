// The skeleton's joints for particles, and the stand-in the particle code
// calls until projectors onto particles land (ZrStandInsRender.h).
#include "ZrParticlesPrivate.h"
#include "ZrSkeletalMesh.h"
#include "ZrStandInsRender.h"

UBOOL appGetMeshJointsAndNormals(AActor* Owner, TArray<FVector>* Out)
{
	guard(appGetMeshJointsAndNormals);
	if (!Owner || !Out || !Owner->Mesh)
		return 0;
	UMeshInstance* Instance = Owner->Mesh->MeshGetInstance(Owner);
	USkeletalMeshInstance* Skeletal = Instance ? Instance->GetUSkeletalMeshInstance() : nullptr;
	if (!Skeletal)
		return 0;
	Skeletal->GetMeshJointsAndNormals(Owner, Out, 0);
	return Out->Num() > 0;
	unguard;
}

UBOOL appUpdateParticleProjector(AActor* /*Candidate*/, FName /*Tag*/, UParticleMaterial* /*Material*/, INT /*Index*/)
{
	return 0;
}
