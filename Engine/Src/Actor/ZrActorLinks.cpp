// The actor code's links to classes of other subsystems (see ZrActorLinks.h)
// and the actor code's stand-ins for meshes, animation and the renderer.
#include "ZrActorLinks.h"
#include "ZrAudio.h"
#include "ZrColorHSV.h"
#include "ZrEngine.h"
#include "ZrFPoly.h"
#include "ZrLevel.h"
#include "ZrMesh.h"
#include "ZrModel.h"
#include "ZrSkeletalMesh.h"

UBOOL appLevelGeneratesContactsFor(ULevel* Level, AActor* Actor)
{
	return Level && Level->KContactGenActors.FindItemIndex(Actor) != INDEX_NONE;
}

void appLevelStopContactsFor(ULevel* Level, AActor* Actor)
{
	if (Level)
		Level->KContactGenActors.RemoveItem(Actor);
}

UBOOL appLevelRemoveFromCollision(ULevel* Level, AActor* Actor)
{
	if (!Level || !Level->CollisionHash)
		return 0;
	if (Actor->bCollideActors)
		Level->CollisionHash->RemoveActor(Actor);
	else if (Actor->OctreeNodeIds.Num())
	{
		// Filed, then its flag was cleared behind the structure's back: it
		// still leaves every node that holds it.
		Actor->bCollideActors = 1;
		Level->CollisionHash->RemoveActor(Actor);
		Actor->bCollideActors = 0;
	}
	return 1;
}

void appLevelAddToCollision(ULevel* Level, AActor* Actor)
{
	if (Level && Level->CollisionHash && Actor->bCollideActors)
		Level->CollisionHash->AddActor(Actor);
}

UPrimitive* appDefaultCylinderPrimitive(ULevel* Level)
{
	return Level && Level->Engine ? Level->Engine->CylinderPrimitive : nullptr;
}

UPrimitive* appModelPrimitive(UModel* Model)
{
	return Model;
}

void appMarkBrushTransactional(AActor* Actor)
{
	if (!Actor || !Actor->Brush)
		return;
	Actor->Brush->SetFlags(RF_Undoable);
	if (Actor->Brush->Polys)
		Actor->Brush->Polys->SetFlags(RF_Undoable);
}

void appBuildModelBound(UModel* Model)
{
	if (Model)
		Model->BuildBound();
}

INT appActorMeshBoneIndex(AActor* Actor, FName BoneName, UBOOL& bSkeletal)
{
	bSkeletal = Actor && appMeshIsSkeletal(Actor->Mesh);
	if (!bSkeletal)
		return INDEX_NONE;
	return Actor->Mesh->MeshGetInstance(Actor)->MatchRefBone(BoneName);
}

FVector appZoneAmbientVector(BYTE Hue, BYTE Saturation, BYTE Brightness)
{
	const FPlane Colour = FGetHSV(Hue, Saturation, Brightness);
	return FVector(Colour.X, Colour.Y, Colour.Z);
}

void appActorAudioNoteDestroy(AActor* Actor)
{
	if (USound::Audio && Actor)
		USound::Audio->NoteDestroy(Actor);
}
