// Static projections onto terrain sectors: a grid of the covered quads'
// corners with their attenuation, and the triangles the projector's volume
// touches (whole triangles, rejected by outcodes, never clipped).
#include "Engine.h"
#include "ZrProjector.h"
#include "ZrTerrainRender.h"

#include <algorithm>

void UTerrainSector::AttachProjector(AProjector* Projector, FProjectorRenderInfo* RenderInfo, INT MinX, INT MinY,
                                     INT MaxX, INT MaxY)
{
	guard(UTerrainSector::AttachProjector);
	ATerrainInfo* T = Info;
	if (!T || !Projector || !RenderInfo)
		return;
	T->CheckComputeDataOnLoad();

	// Lapsed projections of the sector go first.
	const DOUBLE Now = Projector->LevelTime();
	const UBOOL bDrawable = appProjectorsDrawable();
	for (INT i = 0; i < Projectors.Num();)
	{
		FStaticProjectorInfo* Record = Projectors(i).ProjectorInfo;
		if (Record && Record->RenderInfo && Record->RenderInfo->Keep(Now, bDrawable))
		{
			i++;
			continue;
		}
		Projectors.Remove(i);
		if (Record)
			Record->Release();
	}

	// The caller clamps the rectangle to the sector; a rectangle that is
	// not inside it, or a grid past 16-bit indices, projects nothing.
	if (MinX < 0 || MinY < 0 || MaxX < MinX || MaxY < MinY || MaxX >= QuadsX || MaxY >= QuadsY)
		return;
	const INT Row = MaxX - MinX + 2;
	const SQWORD GridVertices = SQWORD(Row) * (MaxY - MinY + 2);
	if (GridVertices > 65536)
		return;
	const INT MapX = T->MapSizeX;
	auto VertexAt = [&](INT x, INT y) { return (OffsetX + x) + (OffsetY + y) * MapX; };
	if (!T->Vertices.IsValidIndex(VertexAt(MaxX + 1, MaxY + 1)) || !T->Vertices.IsValidIndex(VertexAt(MinX, MinY)))
		return;

	FStaticProjectorInfo* Record = new FStaticProjectorInfo;
	const FVector Dir = Projector->Direction();
	const UBOOL bBackFaces = (RenderInfo->RenderFlags & PRI_BackFaces) != 0;
	for (INT y = MinY; y <= MaxY + 1; y++)
		for (INT x = MinX; x <= MaxX + 1; x++)
		{
			FStaticProjectorVertex V;
			V.Position = T->Vertices(VertexAt(x, y));
			const FLOAT Facing =
			    bBackFaces ? 1.f : std::max(0.f, FLOAT(-(T->GetVertexNormal(OffsetX + x, OffsetY + y) | Dir)));
			V.Attenuation = Facing * RenderInfo->Gradient(V.Position);
			Record->Vertices.AddItem(V);
		}

	// The quads' triangles in the sector's corner order, as grid indices.
	for (INT y = MinY; y <= MaxY; y++)
		for (INT x = MinX; x <= MaxX; x++)
		{
			if (!T->QuadVisible(OffsetX + x, OffsetY + y))
				continue;
			const _WORD C00 = _WORD((x - MinX) + (y - MinY) * Row), C10 = _WORD(C00 + 1);
			const _WORD C01 = _WORD(C00 + Row), C11 = _WORD(C01 + 1);
			auto Code = [&](_WORD G) { return DWORD(CheckVertexForProjector(Record->Vertices(G).Position, Projector->VolumePlanes)); };
			const DWORD O00 = Code(C00), O10 = Code(C10), O01 = Code(C01), O11 = Code(C11);
			struct FCorner
			{
				_WORD Index;
				DWORD Outcode;
			};
			const FCorner K00{C00, O00}, K10{C10, O10}, K01{C01, O01}, K11{C11, O11};
			const UBOOL bTurned = T->QuadTurned(OffsetX + x, OffsetY + y);
			const FCorner Tris[2][3] = {{K00, K01, bTurned ? K10 : K11}, {bTurned ? K01 : K00, K11, K10}};
			for (const auto& Tri : Tris)
			{
				if (Tri[0].Outcode & Tri[1].Outcode & Tri[2].Outcode)
					continue;
				for (const FCorner& C : Tri)
					Record->Indices.AddItem(C.Index);
			}
		}

	if (Record->Indices.Num() == 0)
	{
		delete Record;
		return;
	}
	Record->RenderInfo = RenderInfo->AddReference();
	FTerrainStaticProjectorInfo Entry;
	Entry.ProjectorInfo = Record;
	Entry.MinX = MinX;
	Entry.MinY = MinY;
	Entry.MaxX = MaxX;
	Entry.MaxY = MaxY;
	Projectors.AddItem(Entry);
	unguard;
}
