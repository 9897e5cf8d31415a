// The actor code's links to classes of other subsystems (see ZrActorLinks.h).
#include "ZrActorLinks.h"
#include "ZrColorHSV.h"

UBOOL appLevelGeneratesContactsFor(ULevel* /*Level*/, AActor* /*Actor*/)
{
	return 0;
}

void appLevelStopContactsFor(ULevel* /*Level*/, AActor* /*Actor*/) {}

UBOOL appLevelRemoveFromCollision(ULevel* /*Level*/, AActor* /*Actor*/)
{
	return 0;
}

void appLevelAddToCollision(ULevel* /*Level*/, AActor* /*Actor*/) {}

UPrimitive* appDefaultCylinderPrimitive(ULevel* /*Level*/)
{
	return nullptr;
}

UPrimitive* appMeshPrimitive(UMesh* /*Mesh*/)
{
	return nullptr;
}

UPrimitive* appStaticMeshPrimitive(UStaticMesh* /*StaticMesh*/)
{
	return nullptr;
}

UPrimitive* appModelPrimitive(UModel* /*Model*/)
{
	return nullptr;
}

void appMarkBrushTransactional(AActor* /*Actor*/) {}

void appBuildModelBound(UModel* /*Model*/) {}

INT appActorMeshBoneIndex(AActor* /*Actor*/, FName /*BoneName*/, UBOOL& bSkeletal)
{
	bSkeletal = 0;
	return INDEX_NONE;
}

void appClearActorRenderData(AActor* Actor)
{
	Actor->RenderRevision++;
}

FVector appZoneAmbientVector(BYTE Hue, BYTE Saturation, BYTE Brightness)
{
	const FPlane Colour = FGetHSV(Hue, Saturation, Brightness);
	return FVector(Colour.X, Colour.Y, Colour.Z);
}
