// The renderer's records of actors and lights: matrices, bounds and the
// sorting need of an actor (lights: ZrDynamicLight.cpp).
#include <algorithm>
#include <cmath>
#include "Engine.h"
#include "ZrPhysicsHelpers.h"

// Gathers what the renderer needs to know of an actor: its matrices, its bounds and whether it
// must be drawn in sorted order. FDynamicActor::Update takes the first two from the actor and its
// mesh or primitive, and RequiresSorting answers the last by looking at the materials and draw
// types of the actor and its attachments. The record is a snapshot, so Update has to run again
// after the actor changes.
UBOOL RequiresSorting(AActor* Actor)
{
	guard(RequiresSorting);
	// A chain of attachments is walked with a stack of its own: attached
	// actors attached to their own chain never recurse without end.
	TArray<AActor*> Pending;
	Pending.AddItem(Actor);
	// Two actors attached to each other would keep refilling the stack; the count of 4096 ends
	// that walk, and the answer is then 0.
	for (INT Seen = 0; Pending.Num() && Seen < 4096; Seen++)
	{
		AActor* A = Pending(Pending.Num() - 1);
		Pending.Remove(Pending.Num() - 1);
		if (!A)
			continue;
		if (A->bDisableSorting)
		{
			// The flag on the first actor settles the answer before its attachments are looked at;
			// on an attached one it skips only that branch.
			if (A == Actor)
				return 0;
			continue;
		}
		auto Sorts = [](UMaterial* M) { return M && M->RequiresSorting(); };
		if (A->DrawType == DT_StaticMesh && A->StaticMesh)
		{
			// The material drawn in each slot: the skin, the mesh's, the
			// default one.
			UStaticMesh* Mesh = A->StaticMesh;
			for (INT s = 0; s < Mesh->Materials.Num(); s++)
			{
				UMaterial* M = A->GetSkin(s);
				if (!M)
					M = Mesh->Materials(s).Material;
				if (!M)
					M = UMaterial::GetDefaultMaterial();
				if (Sorts(M))
					return 1;
			}
		}
		else if (A->DrawType == DT_Mesh && A->Mesh && A->Mesh->IsA(ULodMesh::StaticClass()))
		{
			for (UMaterial* M : static_cast<ULodMesh*>(A->Mesh)->Textures)
				if (Sorts(M))
					return 1;
		}
		else
			switch (A->DrawType)
			{
			case DT_Sprite:
			case DT_Brush:
			case DT_Particle:
			case DT_AntiPortal:
				return 1;
			default:
				break;
			}
		if (A->DrawType == DT_Mesh || A->DrawType == DT_FluidSurface)
			for (UMaterial* M : A->Skins)
				if (Sorts(M))
					return 1;
		for (AActor* Attached : A->AttachedActors)
			if (Attached && Attached != A)
				Pending.AddItem(Attached);
	}
	return 0;
	unguard;
}

void FDynamicActor::Update()
{
	guard(FDynamicActor::Update);
	check(Actor);
	UMeshInstance* Instance =
	    Actor->DrawType == DT_Mesh && Actor->Mesh ? Actor->Mesh->MeshGetInstance(Actor) : nullptr;
	LocalToWorld = Instance ? Instance->MeshToWorld() : Actor->LocalToWorld();
	WorldToLocal = LocalToWorld.Inverse();
	Determinant = LocalToWorld.Determinant();
	if (Actor->DrawType == DT_Particle)
	{
		// Emitters keep their own box; other particle actors keep theirs.
		if (AEmitter* Emitter = Cast<AEmitter>(Actor))
			BoundingBox = Emitter->BoundingBox;
		else if (AxEmitter* Legacy = Cast<AxEmitter>(Actor))
			BoundingBox = Legacy->ParticleBox;
		else if (AxWeatherEffect* Weather = Cast<AxWeatherEffect>(Actor))
			BoundingBox = FBox(Weather->WeatherBoxMin - FVector(65535.f, 65535.f, 65535.f),
			                   Weather->WeatherBoxMax + FVector(65535.f, 65535.f, 65535.f));
		if (GIsEditor)
		{
			// The largest scale on any axis pads the box on each side: DrawScale 2 with
			// DrawScale3D (1, -3, 1) gives 6.
			const FLOAT Grow = std::fabs(Actor->DrawScale) *
			                   std::max({std::fabs(Actor->DrawScale3D.X), std::fabs(Actor->DrawScale3D.Y),
			                             std::fabs(Actor->DrawScale3D.Z)});
			if (BoundingBox.IsValid)
				BoundingBox += Actor->Location;
			else
				BoundingBox = FBox(Actor->Location, Actor->Location);
			BoundingBox.Min -= FVector(Grow, Grow, Grow);
			BoundingBox.Max += FVector(Grow, Grow, Grow);
		}
		// An invalid box leaves the previous sphere as it was.
		if (BoundingBox.IsValid)
		{
			const FVector Centre = (BoundingBox.Min + BoundingBox.Max) * 0.5f;
			BoundingSphere = FSphere(Centre, (BoundingBox.Max - Centre).Size());
		}
	}
	else if (UPrimitive* Primitive = Actor->GetPrimitive())
	{
		BoundingBox = Primitive->GetRenderBoundingBox(Actor).TransformBy(LocalToWorld);
		const FSphere Local = Primitive->GetRenderBoundingSphere(Actor);
		// The matrix rows are the scaled local axes, and the longest sets the radius: a scale of
		// (1, 2, 3) gives Scale2 = 9 and a radius of three times Local.W, so the sphere still
		// encloses an unevenly scaled actor.
		FLOAT Scale2 = 0.f;
		for (INT r = 0; r < 3; r++)
			Scale2 = std::max(Scale2, FVector(LocalToWorld.M[r][0], LocalToWorld.M[r][1], LocalToWorld.M[r][2]).SizeSquared());
		const FVector Centre = LocalToWorld.TransformFVector(FVector(Local.X, Local.Y, Local.Z));
		BoundingSphere = FSphere(Centre, Local.W * appSqrt(Scale2));
	}
	else
		BoundingBox = FBox(Actor->Location, Actor->Location);
	BaseColor = FColor(0, 0, 0, 255);
	bRequiresSorting = RequiresSorting(Actor);
	Revision = Actor->RenderRevision;
	unguard;
}
