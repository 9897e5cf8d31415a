// Static projections on BSP nodes: the node's polygon, attenuated by its
// facing and the depth gradient, masked by the surface's material where it
// needs that, clipped against the projection volume once and kept on the
// node until it lapses.
#include "Engine.h"
#include "ZrModel.h"
#include "ZrProjector.h"

void UModel::ReleaseProjectors()
{
	guard(UModel::ReleaseProjectors);
	for (INT i = 0; i < Nodes.Num(); i++)
	{
		TArray<FStaticProjectorInfo*>& List = Nodes(i).Projectors;
		for (FStaticProjectorInfo* Info : List)
			if (Info)
				Info->Release();
		List.Empty();
	}
	unguard;
}

void UModel::AttachProjector(INT iNode, FProjectorRenderInfo* RenderInfo, FPlane* Frustum)
{
	guard(UModel::AttachProjector);
	if (!RenderInfo || !Nodes.IsValidIndex(iNode))
		return;
	FBspNode& Node = Nodes(iNode);
	if (!Surfs.IsValidIndex(Node.SurfaceIndex))
		return;
	FBspSurf& Surf = Surfs(Node.SurfaceIndex);

	// Lapsed projections of the node go first.
	AProjector* Projector = RenderInfo->Projector;
	const DOUBLE Now = Projector ? Projector->LevelTime() : 0.0;
	const UBOOL bDrawable = appProjectorsDrawable();
	appKeepStaticProjectors(Node.Projectors, Now, bDrawable);

	// The polygon, reversed, with its attenuation.
	if (Node.NumVertices < 3 || Node.VertexPoolIndex < 0 || Node.VertexPoolIndex + Node.NumVertices > Verts.Num())
		return;
	const FVector Normal = Node.Plane;
	const FLOAT Facing =
	    (RenderInfo->RenderFlags & PRI_BackFaces) ? 1.f : std::max(0.f, FLOAT(-(RenderInfo->Direction | Normal)));
	TArray<FStaticProjectorVertex> Poly;
	for (INT k = Node.NumVertices - 1; k >= 0; k--)
	{
		const INT iPoint = Verts(Node.VertexPoolIndex + k).PointIndex;
		if (!Points.IsValidIndex(iPoint))
			return;
		FStaticProjectorVertex V;
		V.Position = Points(iPoint);
		V.Attenuation = Facing * RenderInfo->Gradient(V.Position);
		Poly.AddItem(V);
	}

	// The surface's material, when the projection is masked by it.
	UMaterial* SurfMaterial = Cast<UMaterial>(Surf.Material);
	UMaterial* Mask = nullptr;
	INT TwoSided = 0;
	if (RenderInfo->RenderFlags & PRI_BaseAlpha)
		Mask = SurfMaterial;
	else if (UTexture* Tex = Cast<UTexture>(SurfMaterial))
	{
		if (Tex->bMasked || Tex->bAlphaTexture)
			Mask = SurfMaterial;
	}
	else if (UShader* Shader = Cast<UShader>(SurfMaterial))
	{
		if (Shader->Opacity)
			Mask = SurfMaterial;
		TwoSided = Shader->TwoSided ? 1 : 0;
	}
	else if (UFinalBlend* Blend = Cast<UFinalBlend>(SurfMaterial))
	{
		if (Blend->FrameBufferBlending == 2)
		{
			Mask = SurfMaterial;
			TwoSided = Blend->TwoSided ? 1 : 0;
		}
	}
	TArray<FStaticProjectorUV> UVs;
	if (Mask && Points.IsValidIndex(Surf.BasePointIndex) && Vectors.IsValidIndex(Surf.TextureUIndex) &&
	    Vectors.IsValidIndex(Surf.TextureVIndex))
	{
		// A material of size 0 maps as size 1.
		const INT USize = Mask->MaterialUSize(), VSize = Mask->MaterialVSize();
		const FVector B0 = Points(Surf.BasePointIndex);
		const FVector AU = Vectors(Surf.TextureUIndex) / FLOAT(USize > 0 ? USize : 1);
		const FVector AV = Vectors(Surf.TextureVIndex) / FLOAT(VSize > 0 ? VSize : 1);
		for (const FStaticProjectorVertex& V : Poly)
		{
			FStaticProjectorUV UV;
			UV.U = (V.Position - B0) | AU;
			UV.V = (V.Position - B0) | AV;
			UVs.AddItem(UV);
		}
	}
	else
		Mask = nullptr;

	// Clipped against the volume, one plane at a time.
	if (Frustum)
	{
		const UBOOL bUVs = UVs.Num() == Poly.Num() && UVs.Num() > 0;
		for (INT p = 0; p < 6 && Poly.Num(); p++)
		{
			const FPlane& Plane = Frustum[p];
			TArray<FLOAT> Dist;
			for (const FStaticProjectorVertex& V : Poly)
				Dist.AddItem(Plane.PlaneDot(V.Position));
			for (INT i = Poly.Num() - 1, k = 0; k < Poly.Num(); i = k, k++)
			{
				if (Dist(i) * Dist(k) >= 0.f)
					continue;
				const FLOAT t = -Dist(i) / (Dist(k) - Dist(i));
				FStaticProjectorVertex N;
				N.Position = Poly(i).Position + (Poly(k).Position - Poly(i).Position) * t;
				N.Attenuation = Poly(i).Attenuation + (Poly(k).Attenuation - Poly(i).Attenuation) * t;
				Poly.Insert(k);
				Poly(k) = N;
				Dist.Insert(k);
				Dist(k) = 0.f;
				if (bUVs)
				{
					FStaticProjectorUV UV;
					UV.U = UVs(i).U + (UVs(k).U - UVs(i).U) * t;
					UV.V = UVs(i).V + (UVs(k).V - UVs(i).V) * t;
					UVs.Insert(k);
					UVs(k) = UV;
				}
				k++;
			}
			for (INT k = Poly.Num() - 1; k >= 0; k--)
				if (Dist(k) < 0.f)
				{
					Poly.Remove(k);
					if (bUVs)
						UVs.Remove(k);
				}
		}
	}
	// A piece of fewer than three vertices draws nothing.
	if (Poly.Num() < 3)
		return;
	FStaticProjectorInfo* Info = new FStaticProjectorInfo;
	Info->Vertices = Poly;
	Info->UVs = UVs;
	Info->Material = Mask;
	Info->TwoSided = TwoSided;
	Info->RenderInfo = RenderInfo->AddReference();
	Node.Projectors.AddItem(Info);
	unguard;
}
