// The renderer's records of actors and lights: matrices, bounds and the
// sorting need of an actor (lights: ZrDynamicLight.cpp).
#include <algorithm>
#include "Engine.h"
#include "ZrPhysicsHelpers.h"

UBOOL RequiresSorting(AActor* Actor)
{
	guard(RequiresSorting);
	// A chain of attachments is walked with a stack of its own: attached
	// actors attached to their own chain never recurse without end.
	TArray<AActor*> Pending;
	Pending.AddItem(Actor);
	for (INT Seen = 0; Pending.Num() && Seen < 4096; Seen++)
	{
		AActor* A = Pending(Pending.Num() - 1);
		Pending.Remove(Pending.Num() - 1);
		if (!A)
			continue;
		if (A->bDisableSorting)
		{
			if (A == Actor)
				return 0;
			continue;
		}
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
	LocalToWorld = Actor->LocalToWorld();
	WorldToLocal = LocalToWorld.Inverse();
	Determinant = LocalToWorld.Determinant();
	if (UPrimitive* Primitive = Actor->GetPrimitive())
	{
		BoundingBox = Primitive->GetRenderBoundingBox(Actor).TransformBy(LocalToWorld);
		const FSphere Local = Primitive->GetRenderBoundingSphere(Actor);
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
