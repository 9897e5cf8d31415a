// The actor's cached render records: the FDynamicActor that the renderer
// draws from and the FDynamicLight of a light, made on first use, marked
// stale by ClearRenderData (the revision counter) and refreshed lazily.
#include <algorithm>
#include "ZrActorRecords.h"
#include "ZrEngineStats.h"
#include "ZrLevel.h"
#include "ZrModel.h"
#include "ZrPhysicsHelpers.h"
#include "ZrStats.h"

namespace
{
// The zone info of a leaf: the model's zone actor, or the level info.
AActor* LeafZoneActor(ULevel* Level, INT Leaf)
{
	UModel* Model = Level->Model;
	const INT Zone = Model->Leaves(Leaf).Zone;
	if (Zone >= 0 && Zone < FBSPNODE_MAX_ZONES && Model->Zones[Zone].ZoneActor)
		return static_cast<AActor*>(Model->Zones[Zone].ZoneActor);
	return Level->GetLevelInfo();
}

// The level's anti-portal list of the zone of a leaf; null for a leaf or
// zone outside the level's records.
TArray<AActor*>* LeafAntiPortals(ULevel* Level, INT Leaf)
{
	if (!Level || !Level->Model || !Level->Model->Leaves.IsValidIndex(Leaf))
		return nullptr;
	const INT Zone = Level->Model->Leaves(Leaf).Zone;
	return Level->ZoneRenderInfos.IsValidIndex(Zone) ? &Level->ZoneRenderInfos(Zone).AntiPortals : nullptr;
}

UBOOL BoxInside(const FBox& Inner, const FBox& Outer)
{
	for (INT a = 0; a < 3; a++)
	{
		const FLOAT Lo = (&Outer.Min.X)[a], Hi = (&Outer.Max.X)[a];
		const FLOAT Min = (&Inner.Min.X)[a], Max = (&Inner.Max.X)[a];
		if (!(Min >= Lo && Min <= Hi && Max >= Lo && Max <= Hi))
			return 0;
	}
	return 1;
}
} // namespace

void AActor::ClearRenderData()
{
	guard(AActor::ClearRenderData);
	RenderRevision++;
	if (!GIsEditor && AntiPortal)
		for (INT Leaf : RenderLeaves)
			if (TArray<AActor*>* List = LeafAntiPortals(XLevel, Leaf))
				List->RemoveItem(this);
	unguard;
}

FDynamicActor* AActor::GetActorRenderData()
{
	guard(AActor::GetActorRenderData);
	if (!ActorRenderData)
		ActorRenderData = new FDynamicActor(this);
	if (ActorRenderData->Revision != RenderRevision)
		UpdateRenderData();
	return ActorRenderData;
	unguard;
}

FDynamicLight* AActor::GetLightRenderData()
{
	guard(AActor::GetLightRenderData);
	if (!LightRenderData)
		LightRenderData = new FDynamicLight(this);
	if (LightRenderData->Revision != RenderRevision)
		LightRenderData->Update();
	return LightRenderData;
	unguard;
}

AActor* AActor::GetAmbientLightingActor()
{
	guard(AActor::GetAmbientLightingActor);
	// A chain of bases ends (a base of its own base is a loop the base
	// setter refuses; the count bounds it all the same).
	AActor* A = this;
	for (INT Steps = 0; A->bLightingFromBase && A->Base && Steps < 1024; Steps++)
		A = A->Base;
	return A;
	unguard;
}

void AActor::UpdateRenderData()
{
	guard(AActor::UpdateRenderData);
	const DWORD Start = appCycles();
	if (bDeleteMe)
		return;
	check(ActorRenderData);
	FDynamicActor& R = *ActorRenderData;
	R.Update();

	UModel* Model = XLevel ? XLevel->Model : nullptr;
	const UBOOL bKeepLeaves = !GIsEditor && R.LeafBox.IsValid && R.BoundingBox.IsValid &&
	                          BoxInside(R.BoundingBox, R.LeafBox);
	if (!bKeepLeaves)
	{
		if (Physics == PHYS_Rotating)
		{
			const FVector Centre = (R.BoundingBox.Min + R.BoundingBox.Max) * 0.5f;
			const FLOAT Half = ((R.BoundingBox.Max - R.BoundingBox.Min) * 0.5f).Size() * 1.2f;
			R.LeafBox = FBox(Centre - FVector(Half, Half, Half), Centre + FVector(Half, Half, Half));
		}
		else if (Physics == PHYS_None)
			R.LeafBox = R.BoundingBox;
		else
			R.LeafBox = FBox(R.BoundingBox.Min - FVector(128, 128, 128), R.BoundingBox.Max + FVector(128, 128, 128));
		RenderLeaves.Empty();
		if (Model && R.LeafBox.IsValid)
			RenderLeaves = Model->BoxLeaves(R.LeafBox);
		if (Model && VisibilityZoneTag != NAME_None)
			for (INT i = 0; i < RenderLeaves.Num();)
			{
				const INT Leaf = RenderLeaves(i);
				AActor* Zone = Model->Leaves.IsValidIndex(Leaf) ? LeafZoneActor(XLevel, Leaf) : nullptr;
				if (!Zone || Zone->Tag != VisibilityZoneTag)
					RenderLeaves.Remove(i);
				else
					i++;
			}
		R.ZoneAmbient = FVector(0, 0, 0);
		for (INT Leaf : RenderLeaves)
			if (Model && Model->Leaves.IsValidIndex(Leaf))
				if (AZoneInfo* Zone = Cast<AZoneInfo>(LeafZoneActor(XLevel, Leaf)))
				{
					const FVector& A = Zone->AmbientVector;
					R.ZoneAmbient = FVector(std::max(R.ZoneAmbient.X, A.X), std::max(R.ZoneAmbient.Y, A.Y),
					                        std::max(R.ZoneAmbient.Z, A.Z));
				}
	}

	// The ambient colour, from the lighting actor's glow (255 pulses).
	AActor* Lit = bLightingFromBase && Base ? GetAmbientLightingActor() : this;
	FLOAT Glow = Lit->AmbientGlow / 255.f;
	if (Lit->AmbientGlow == 255)
		Glow = appSin(FLOAT((Lit->Level ? Lit->Level->TimeSeconds : 0.f) * 8.f)) * 0.2f + 0.25f;
	const FVector C = (R.ZoneAmbient + FVector(Glow, Glow, Glow)) * 255.f;
	R.AmbientColor = FColor(BYTE(std::clamp(appFloor(C.X), 0, 255)), BYTE(std::clamp(appFloor(C.Y), 0, 255)),
	                        BYTE(std::clamp(appFloor(C.Z), 0, 255)), 0);

	// An anti-portal occludes in the zones of its leaves.
	if (!GIsEditor && DrawType == DT_AntiPortal && AntiPortal)
		for (INT Leaf : RenderLeaves)
			if (TArray<AActor*>* List = LeafAntiPortals(XLevel, Leaf))
				List->AddUniqueItem(this);
	GStats.AddDword(GEngineStats.STATS_Game_RenderData, appCyclesSince(Start));
	unguard;
}
