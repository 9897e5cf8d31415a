// Volume decorations: when play begins a volume with a decoration list
// scatters the listed static meshes at random points of its box, drops each
// onto the floor below it and turns and scales it within the list's ranges.
// The counts, bounds and scales come from content: counts are clamped, and
// an entry or a volume whose numbers are not finite is skipped with a
// warning.
#include "ZrActor.h"
#include "ZrLevel.h"
#include "ZrModel.h"
#include "ZrPhysicsHelpers.h"

namespace
{
// The most decorations one entry makes.
const INT MaxDecorationsPerEntry = 1024;

UBOOL DecorationEntryFinite(const FDecorationEntry& E)
{
	return appIsFinite(E.MinCount) && appIsFinite(E.MaxCount) && appIsFinite(E.MinScale) && appIsFinite(E.MaxScale);
}

// A uniform value between -|H| and +|H|.
FLOAT DecorationOffset(FLOAT H)
{
	return (2.f * appPhysicsRand() - 1.f) * appFabs(H);
}
} // namespace

void AVolume::PostBeginPlay()
{
	guard(AVolume::PostBeginPlay);
	ABrush::PostBeginPlay();
	// 1. Only a list of this level counts.
	if (!DecorationList || !Brush || !XLevel)
		return;
	if (DecorationList->XLevel != XLevel || DecorationList->bDeleteMe)
	{
		GLog->Logf(NAME_Warning, TEXT("%s: DecorationList %s is not a decoration list of this level"), GetName(),
		           DecorationList->GetName());
		return;
	}
	// 2. The brush's box in its own space: its centre and half extents.
	// Points drawn in it and taken through the volume's transform lie in
	// the volume however it is turned (half the difference of corners
	// already transformed would be turned a second time and, for a turned
	// volume that is not square, scatter outside it).
	const FMatrix ToWorld = LocalToWorld();
	const FBox Box = Brush->GetRenderBoundingBox(nullptr);
	const FVector Centre = (Box.Min + Box.Max) * 0.5f;
	const FVector H = (Box.Max - Box.Min) * 0.5f;
	if (!Box.IsValid || !appIsFinite(H) || !appIsFinite(Centre) || !appIsFinite(ToWorld.TransformFVector(Centre)))
	{
		GLog->Logf(NAME_Warning, TEXT("%s: the volume's box is not finite, no decorations"), GetName());
		return;
	}
	// 3.
	for (INT e = 0; e < DecorationList->Decorations.Num(); e++)
	{
		const FDecorationEntry E = DecorationList->Decorations(e);
		if (!DecorationEntryFinite(E))
		{
			GLog->Logf(NAME_Warning, TEXT("%s: decoration entry %i has a bound that is not finite"),
			           DecorationList->GetName(), e);
			continue;
		}
		INT Count = appTrunc((E.MaxCount - E.MinCount) * appPhysicsRand() + E.MinCount);
		Count = Count < 0 ? 0 : Count > MaxDecorationsPerEntry ? MaxDecorationsPerEntry : Count;
		for (INT i = 0; i < Count && XLevel && !bDeleteMe; i++)
		{
			FVector P = Centre;
			P.X += DecorationOffset(H.X);
			P.Y += DecorationOffset(H.Y);
			P.Z += DecorationOffset(H.Z);
			AActor* Deco = XLevel->SpawnActor(ADecoVolumeObject::StaticClass(), NAME_None, ToWorld.TransformFVector(P),
			                                  FRotator(0, 0, 0));
			if (!Deco)
				continue;
			Deco->StaticMesh = E.StaticMesh;
			if (!XLevel->ToFloor(Deco, E.bAlignToFloor, this))
			{
				XLevel->DestroyActor(Deco);
				continue;
			}
			if (E.bRandomPitch)
				Deco->Rotation.Pitch += appRand() % 65536;
			if (E.bRandomYaw)
				Deco->Rotation.Yaw += appRand() % 65536;
			if (E.bRandomRoll)
				Deco->Rotation.Roll += appRand() % 65536;
			if (E.MaxScale != 0.f || E.MinScale != 0.f)
				Deco->SetDrawScale((E.MaxScale - E.MinScale) * appPhysicsRand() + E.MinScale);
		}
	}
	unguard;
}
