// The BSP model's render data: the sections that group its nodes'
// polygons by material, drawing flags and light-map page into vertex
// streams the render device uploads, and the light maps' answers to the
// device.
#include <algorithm>
#include "Engine.h"

/*-----------------------------------------------------------------------------
    Sections.
-----------------------------------------------------------------------------*/

void UModel::ClearRenderData(URenderDevice* RenDev)
{
	guard(UModel::ClearRenderData);
	if (!Sections.Num())
		return;
	if (RenDev)
		for (FBspSection& S : Sections)
			RenDev->FlushResource(S.Stream.CacheId);
	for (INT i = 0; i < Nodes.Num(); i++)
	{
		Nodes(i).SectionIndex = INDEX_NONE;
		Nodes(i).SectionVertexIndex = INDEX_NONE;
	}
	Sections.Empty();
	unguard;
}

void UModel::BuildRenderData()
{
	guard(UModel::BuildRenderData);
	ClearRenderData(nullptr);
	for (INT n = 0; n < Nodes.Num(); n++)
	{
		FBspNode& Node = Nodes(n);
		if (!Node.NumVertices || !Surfs.IsValidIndex(Node.SurfaceIndex))
			continue;
		const FBspSurf& Surf = Surfs(Node.SurfaceIndex);
		const FLightMap* LightMap = LightMaps.IsValidIndex(Node.LightMapIndex) ? &LightMaps(Node.LightMapIndex) : nullptr;
		UMaterial* Material = Cast<UMaterial>(Surf.Material);
		if (!Material)
			Material = UMaterial::GetDefaultMaterial();
		const DWORD Flags = Surf.PolyFlags & PF_SectionFlags;
		const INT LightMapTexture = LightMap ? LightMap->TextureIndex : INDEX_NONE;

		// The first section of the same key with room for the node.
		INT SectionIndex = INDEX_NONE;
		for (INT s = 0; s < Sections.Num() && SectionIndex == INDEX_NONE; s++)
		{
			const FBspSection& S = Sections(s);
			if (S.Material == Material && S.PolyFlags == Flags && S.LightMapTexture == LightMapTexture &&
			    S.Stream.Vertices.Num() <= BSP_SECTION_MAX_VERTICES - Node.NumVertices)
				SectionIndex = s;
		}
		if (SectionIndex == INDEX_NONE)
		{
			SectionIndex = Sections.Num();
			FBspSection* S = new (Sections) FBspSection();
			S->Material = Material;
			S->PolyFlags = Flags;
			S->LightMapTexture = LightMapTexture;
		}
		FBspSection& Section = Sections(SectionIndex);
		Node.SectionIndex = SectionIndex;
		Node.SectionVertexIndex = Section.Stream.Vertices.Num();
		const INT First = Section.Stream.Vertices.Add(Node.NumVertices);

		// The texture mapping; a material without a size counts as one
		// texel (a division by zero would fill the stream with
		// infinities).
		const FVector Base = Points.IsValidIndex(Surf.BasePointIndex) ? Points(Surf.BasePointIndex) : FVector(0, 0, 0);
		auto Vec = [&](INT Index) { return Vectors.IsValidIndex(Index) ? Vectors(Index) : FVector(0, 0, 0); };
		const FMatrix TextureMatrix =
		    FCoords(Base, Vec(Surf.TextureUIndex), Vec(Surf.TextureVIndex), Vec(Surf.NormalIndex)).Matrix();
		const FLOAT USize = Material ? FLOAT(std::max(Material->MaterialUSize(), 1)) : 1.f;
		const FLOAT VSize = Material ? FLOAT(std::max(Material->MaterialVSize(), 1)) : 1.f;
		DOUBLE SumU = 0, SumV = 0;
		for (INT k = 0; k < Node.NumVertices; k++)
		{
			FBspVertex& V = Section.Stream.Vertices(First + k);
			const FVector P = Points(Verts(Node.VertexPoolIndex + k).PointIndex);
			V.Position = P;
			V.Normal = Node.Plane;
			const FVector T = TextureMatrix.TransformFVector(P);
			V.U = T.X / USize;
			V.V = T.Y / VSize;
			if (LightMap)
			{
				const FPlane L = LightMap->WorldToLightMap.TransformFPlane(FPlane(P, 1.f));
				V.LightU = (L.X + FLOAT(LightMap->OffsetX)) / FLOAT(LIGHTMAP_TEXTURE_WIDTH);
				V.LightV = (L.Y + FLOAT(LightMap->OffsetY)) / FLOAT(LIGHTMAP_TEXTURE_WIDTH);
			}
			else
				V.LightU = V.LightV = 0.f;
			SumU += V.U;
			SumV += V.V;
		}
		// Whole texture repeats off the coordinates, so that they stay
		// near zero.
		const FLOAT ShiftU = FLOAT(appFloor(FLOAT(SumU / Node.NumVertices) + 0.5f));
		const FLOAT ShiftV = FLOAT(appFloor(FLOAT(SumV / Node.NumVertices) + 0.5f));
		for (INT k = 0; k < Node.NumVertices; k++)
		{
			Section.Stream.Vertices(First + k).U -= ShiftU;
			Section.Stream.Vertices(First + k).V -= ShiftV;
		}
		Section.Stream.Revision++;
		Section.NumNodes++;
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Light maps to the device.
-----------------------------------------------------------------------------*/

INT FLightMap::GetFormat()
{
	return TEXF_RGBA8;
}

