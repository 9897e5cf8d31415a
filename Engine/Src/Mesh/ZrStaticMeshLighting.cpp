// Baked per-vertex lighting of static-mesh actors: which lights reach which
// vertices (facing and, for shadow-traced actors, a trace), and the sum of
// the static lights in the actor's instance colour stream.
#include "Engine.h"
#include "ZrStaticMeshRender.h"

#include <algorithm>

namespace
{
// Lights that keep out of baked lighting: flagged so, or dynamic.
UBOOL KeptOutOfBakedLighting(AActor* Light)
{
	return Light->bNoStaticLighting || Light->bDynamicLight;
}

// Vertex i of the mesh in world space, and its normal (zero when it
// transforms to near nothing).
void WorldVertex(const FMatrix& LocalToWorld, const FStaticMeshVertex& V, FVector& P, FVector& N)
{
	P = LocalToWorld.TransformFVector(V.Position);
	N = LocalToWorld.TransformNormal(V.Normal);
	N = N.SizeSquared() < 1e-8f ? FVector(0, 0, 0) : N.SafeNormal();
}

FVector LightDirection(AActor* Light)
{
	return Light->Rotation.Vector().SafeNormal();
}

// Whether the light is a candidate for the actor seen from one leaf.
UBOOL TakesLight(AActor* Actor, AActor* Light, INT LeafZone, const FSphere& Bound)
{
	// The double negation reduces both flags to true or false, so special-lit lights reach
	// special-lit actors only, and ordinary lights ordinary ones.
	if (appActorPendingDestroy(Light) || !Light->LightType || !Light->bSpecialLit != !Actor->bSpecialLit ||
	    KeptOutOfBakedLighting(Light))
		return 0;
	// Sunlight has no radius test. It counts when its zone is a sky zone or is the zone of the
	// leaf, so one light can fail for one leaf of an actor and pass for another.
	if (Light->LightEffect == LE_Sunlight)
		return Light->Region.Zone &&
		       (Light->Region.Zone->IsA(ASkyZoneInfo::StaticClass()) || Light->Region.ZoneNumber == LeafZone);
	// Sphere against sphere, on squared distances: a light of radius 500 reaches a bound of radius
	// 100 when the centres are less than 600 apart.
	const FLOAT Reach = Light->WorldLightRadius() + Bound.W;
	return (Light->Location - Bound).SizeSquared() < Reach * Reach;
}

// Fills the light's bit per vertex: facing, then the trace for a
// shadow-traced actor.
void FillVisibility(AActor* Actor, AActor* Light, UStaticMesh* Mesh, const FMatrix& LocalToWorld,
                    FStaticMeshLightInfo& Info)
{
	// Only sets bits, so the caller must hand over VisibilityBits zeroed and large enough for
	// every vertex.
	const TArray<FStaticMeshVertex>& Vertices = Mesh->VertexStream.Vertices;
	const UBOOL bSun = Light->LightEffect == LE_Sunlight;
	const FVector D = LightDirection(Light);
	for (INT i = 0; i < Vertices.Num(); i++)
	{
		FVector P, N;
		WorldVertex(LocalToWorld, Vertices(i), P, N);
		// Sunlight travels along D, so a facing normal points against it; for other lights the
		// vector runs from the vertex to the light. A zero normal gives 0 in both cases and counts
		// as facing.
		const UBOOL bFacing = bSun ? (D | N) <= 0.f : ((Light->Location - P) | N) >= 0.f;
		if (!bFacing)
			continue;
		// Without shadow tracing, or without a level to trace in, facing alone decides.
		UBOOL bLit = 1;
		if (Actor->bShadowTraced && Actor->XLevel)
		{
			FCheckResult Hit;
			// The check returns nonzero when nothing is in the way. Traces start 4 units from the
			// vertex towards the light, so they don't hit the surface the vertex lies on.
			if (bSun)
				bLit = Actor->XLevel->SingleLineCheck(Hit, nullptr, P - D * 262144.f, P - D * 4.f, 0x197);
			else
				bLit = Actor->XLevel->SingleLineCheck(Hit, nullptr, Light->Location,
				                                      P + (Light->Location - P).SafeNormal() * 4.f, 0x197);
		}
		// One bit per vertex, lowest first: vertex 10 is bit 2 of byte 1.
		if (bLit)
			Info.VisibilityBits(i / 8) |= BYTE(1 << (i % 8));
	}
}
} // namespace

UBOOL appTakesBakedLighting(AActor* Actor)
{
	if (Actor->bBakedLighting)
		return 1;
	AMover* Mover = Actor->GetAMover();
	return Mover && !Mover->bNoBakedMoverLighting;
}

// Puts negative lights last. Sums are clamped to 0..255 at each step, so order matters: adding 100
// and then taking 60 leaves 40, while taking 60 from black first stays at 0 and ends at 100.
void appSortStaticMeshLightInfos(FStaticMeshLightInfo* Infos, INT Count)
{
	auto Negative = [](const FStaticMeshLightInfo& I)
	{
		AActor* Light = Cast<AActor>(I.LightActor);
		return Light && Light->LightEffect == LE_Negative;
	};
	::Sort(Infos, Count,
	       [&](const FStaticMeshLightInfo& A, const FStaticMeshLightInfo& B)
	       {
		       if (!A.LightActor || !B.LightActor)
			       return 0;
		       return INT(Negative(A)) - INT(Negative(B));
	       });
}

// With bIncremental only lights marked dirty have their visibility worked out again, and the
// entries of the others are kept. The colours are summed anew from all entries either way.
void UStaticMesh::Illuminate(AActor* Actor, INT bIncremental)
{
	guard(UStaticMesh::Illuminate);
	// 1.
	if (!Actor)
		return;
	if (!appTakesBakedLighting(Actor))
	{
		// Drops lighting baked earlier, so an actor that no longer takes it isn't left with old
		// colours.
		Actor->MeshLightingInstance = nullptr;
		return;
	}
	if (appActorPendingDestroy(Actor))
		return;
	// 2.
	FDynamicActor* Proxy = Actor->GetActorRenderData();
	if (!Proxy)
		return;
	const FMatrix LocalToWorld = Proxy->LocalToWorld;
	const FSphere Bound = Proxy->BoundingSphere;
	// 3.
	TArray<AActor*> Lights;
	UModel* Model = Actor->XLevel ? Actor->XLevel->Model : nullptr;
	if (Model)
		for (INT Leaf : Actor->RenderLeaves)
		{
			if (!Model->Leaves.IsValidIndex(Leaf) || Model->Leaves(Leaf).LightList < 0)
				continue;
			const INT LeafZone = Model->Leaves(Leaf).Zone;
			// A leaf's lights lie one after another in Model->Lights from LightList on, ended by a
			// null entry.
			for (INT i = Model->Leaves(Leaf).LightList; i < Model->Lights.Num() && Model->Lights(i); i++)
			{
				AActor* Light = Cast<AActor>(Model->Lights(i));
				// An actor may touch several leaves that list the same light; it is taken once, or
				// its light would be added twice.
				if (Light && Lights.FindItemIndex(Light) == INDEX_NONE && TakesLight(Actor, Light, LeafZone, Bound))
					Lights.AddItem(Light);
			}
		}
	// 4.
	const INT NumVertices = VertexStream.Vertices.Num();
	// An actor that is dirty itself, or has no instance yet, is done in full whatever the caller
	// asked for.
	const UBOOL bRedoAll = !bIncremental || Actor->bLightingDirty || !Actor->MeshLightingInstance;
	if (bRedoAll)
	{
		UStaticMeshInstance* Instance = static_cast<UStaticMeshInstance*>(
		    StaticConstructObject(UStaticMeshInstance::StaticClass(), Actor->GetOuter(), NAME_None, 0));
		Actor->MeshLightingInstance = Instance;
		Instance->ColorStream.Colors.AddZeroed(NumVertices);
	}
	else
	{
		TArray<FStaticMeshLightInfo>& Infos = Actor->MeshLightingInstance->LightInfos;
		// Removing moves the next entry into place i, so i advances only when an entry is kept.
		// Dirty lights that still reach the actor get a new entry in step 5; the rest are gone for
		// good.
		for (INT i = 0; i < Infos.Num();)
		{
			AActor* Light = Cast<AActor>(Infos(i).LightActor);
			if (Light && Light->bLightingDirty)
				Infos.Remove(i);
			else
				i++;
		}
	}
	UStaticMeshInstance* Instance = Actor->MeshLightingInstance;
	Instance->ColorStream.Revision++;
	// 5.
	for (AActor* Light : Lights)
	{
		// The light's dirty flag is read but not cleared here, so it still holds for the next
		// actor the light reaches.
		if (!bRedoAll && !Light->bLightingDirty)
			continue;
		// Appends in place. The pointer holds only until the next append, so it is filled within
		// this iteration.
		FStaticMeshLightInfo* Info = new (Instance->LightInfos) FStaticMeshLightInfo;
		Info->LightActor = Light;
		// Rounds up to whole bytes: 10 vertices need 2.
		Info->VisibilityBits.AddZeroed((NumVertices + 7) / 8);
		Info->Applied = 0;
		FillVisibility(Actor, Light, this, LocalToWorld, *Info);
	}
	// 6.
	CalculateStaticMeshLighting(this, Instance, Proxy);
	// 7.
	Actor->bLightingDirty = 0;
	unguard;
}

// Starts again from black and sums each entry's light over its visible vertices, so it can be run
// repeatedly on the same entries without colours building up.
void CalculateStaticMeshLighting(UStaticMesh* Mesh, UStaticMeshInstance* Instance, FDynamicActor* Proxy)
{
	guard(CalculateStaticMeshLighting);
	if (!Mesh || !Instance || !Proxy || !Proxy->Actor)
		return;
	const TArray<FStaticMeshVertex>& Vertices = Mesh->VertexStream.Vertices;
	TArray<FColor>& Colors = Instance->ColorStream.Colors;
	// Colours saved for another build of the mesh: one a vertex again.
	if (Colors.Num() != Vertices.Num())
	{
		Colors.Empty();
		Colors.AddZeroed(Vertices.Num());
	}
	// 1.
	for (FColor& C : Colors)
		C = FColor(0, 0, 0, 0);
	Instance->ColorStream.Revision++;
	// 2.
	appSortStaticMeshLightInfos(Instance->LightInfos.GetData(), Instance->LightInfos.Num());
	// 3.
	const FLOAT ScaleGlow = Proxy->Actor->ScaleGlow;
	for (FStaticMeshLightInfo& Info : Instance->LightInfos)
	{
		// Applied ends up 1 only for entries whose light was added in this pass; a missing light,
		// or one whose data is dynamic, stays at 0.
		Info.Applied = 0;
		AActor* Light = Cast<AActor>(Info.LightActor);
		FDynamicLight* Data = Light ? Light->GetLightRenderData() : nullptr;
		if (!Data || Data->Dynamic)
			continue;
		const UBOOL bNegative = Light->LightEffect == LE_Negative;
		// Vertices past the bits (another build's data) are not lit.
		const INT NumLit = std::min(Vertices.Num(), Info.VisibilityBits.Num() * 8);
		for (INT i = 0; i < NumLit; i++)
		{
			if (!(Info.VisibilityBits(i / 8) & (1 << (i % 8))))
				continue;
			FVector P, N;
			WorldVertex(Proxy->LocalToWorld, Vertices(i), P, N);
			const FLOAT I = Data->SampleIntensity(P, N);
			auto Channel = [&](FLOAT C)
			{
				// Scaled to 0..255 and rounded down: colour 0.5 at glow 1 and intensity 0.5 gives
				// 63.75, stored as 63. A non-finite value counts as 0 and never reaches the
				// conversion to an integer.
				const FLOAT V = C * ScaleGlow * I * 255.f;
				return appIsFinite(V) ? std::clamp(appFloor(V), 0, 255) : 0;
			};
			const INT R = Channel(Data->Color.X), G = Channel(Data->Color.Y), B = Channel(Data->Color.Z);
			FColor& C = Colors(i);
			if (bNegative)
			{
				// Worked out as INT and held at 0, as a BYTE would wrap round to a bright value.
				C.R = BYTE(std::max(INT(C.R) - R, 0));
				C.G = BYTE(std::max(INT(C.G) - G, 0));
				C.B = BYTE(std::max(INT(C.B) - B, 0));
			}
			else
			{
				C.R = BYTE(std::min(INT(C.R) + R, 255));
				C.G = BYTE(std::min(INT(C.G) + G, 255));
				C.B = BYTE(std::min(INT(C.B) + B, 255));
			}
		}
		Info.Applied = 1;
	}
	// 4.
	const TArray<FColor>& MeshColors = Mesh->ColorStream.Colors;
	for (INT i = 0; i < Colors.Num(); i++)
	{
		// A vertex without a mesh colour counts as opaque white, which leaves the lighting
		// unchanged when multiplied.
		const FColor M = MeshColors.IsValidIndex(i) ? MeshColors(i) : FColor(255, 255, 255, 255);
		FColor& C = Colors(i);
		if (Mesh->UseVertexColor)
		{
			// Applied after all lights are summed, so it tints the clamped total: 200 lit by a
			// mesh colour of 128 gives 100.
			C.R = BYTE(C.R * M.R / 255);
			C.G = BYTE(C.G * M.G / 255);
			C.B = BYTE(C.B * M.B / 255);
		}
		// Alpha comes from the mesh colour whether or not UseVertexColor is set, replacing the 0
		// written at the start.
		C.A = M.A;
	}
	unguard;
}
