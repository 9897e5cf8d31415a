// Terrain sectors: their stored form, their vertex ranges in the shared
// streams, and their pass and triangle lists.
#include "ZrProjector.h"
#include "ZrTerrain.h"
#include "ZrTerrainPrivate.h"

#include "ZrEngine.h"
#include "ZrLevel.h"
#include "ZrMaterial.h"
#include "ZrRenderDevice.h"
#include "ZrShader.h"
#include "ZrTexture.h"

// Passes on the objects a static projection refers to, together with its quad rectangle. The
// objects go through local pointers, so nothing the archive writes there reaches the record.
// UTerrainSector::Serialize uses this only for archives that neither load nor save; a loading one
// is marked as failed.
FArchive& operator<<(FArchive& Ar, FTerrainStaticProjectorInfo& P)
{
	if (Ar.IsLoading())
	{
		// Nothing to point a loaded record at.
		Ar.SetError();
		return Ar;
	}
	FStaticProjectorInfo* Info = P.ProjectorInfo;
	UObject* Projector = Info && Info->RenderInfo ? Info->RenderInfo->Projector : nullptr;
	UObject* Material = Info && Info->RenderInfo ? Info->RenderInfo->Material : nullptr;
	UObject* Own = Info ? Info->Material : nullptr;
	Ar << Projector << Material << Own;
	return Ar << P.MinX << P.MinY << P.MaxX << P.MaxY;
}

// StreamIndex -1 marks a sector without a vertex range, and the next GenerateTriangles then
// reserves one.
void UTerrainSector::Init(ATerrainInfo* InInfo, INT InOffsetX, INT InOffsetY, INT InQuadsX, INT InQuadsY)
{
	Info = InInfo;
	OffsetX = InOffsetX;
	OffsetY = InOffsetY;
	QuadsX = InQuadsX;
	QuadsY = InQuadsY;
	StreamIndex = -1;
}

// The order of the fields and the version tests are the stored format. Fields that are no longer
// used are still read, because skipping them would shift all that follows.
void UTerrainSector::Serialize(FArchive& Ar)
{
	guard(UTerrainSector::Serialize);
	UObject::Serialize(Ar);
	if (Ar.Ver() <= VER_SECTOR_OLD_BOUNDS)
	{
		FBox OldBox;
		Ar << OldBox;
		FLOAT Sphere[4] = {0, 0, 0, 0};
		// Depending on the version, three or four floats were stored after the box. Their values
		// are dropped.
		for (INT i = 0; i < (Ar.Ver() <= VER_SECTOR_OLD_SPHERE3 ? 3 : 4); i++)
			Ar << Sphere[i];
	}
	UObject* I = Info;
	Ar << I;
	// The reference is read as a plain object and kept only if it really is a terrain, so an
	// object of another class becomes null instead of a wrong cast.
	if (Ar.IsLoading())
		Info = I && I->IsA(ATerrainInfo::StaticClass()) ? static_cast<ATerrainInfo*>(I) : nullptr;
	Ar << QuadsX << QuadsY << OffsetX << OffsetY;
	if (Ar.Ver() > VER_SECTOR_POINT_BOX)
		Ar << static_cast<FBox&>(BoundingBox);
	else
	{
		// Older sectors stored the box's eight corners.
		FVector Points[8];
		// The bits of i choose the corner: 5 is binary 101, which takes the maximum of X and Z and
		// the minimum of Y. Loading accepts the corners in any order, since the box is grown
		// around them.
		if (!Ar.IsLoading())
			for (INT i = 0; i < 8; i++)
				Points[i] = FVector((i & 1) ? BoundingBox.Max.X : BoundingBox.Min.X,
				                    (i & 2) ? BoundingBox.Max.Y : BoundingBox.Min.Y,
				                    (i & 4) ? BoundingBox.Max.Z : BoundingBox.Min.Z);
		for (FVector& P : Points)
			Ar << P;
		if (Ar.IsLoading())
		{
			BoundingBox = FBox(0);
			for (const FVector& P : Points)
				BoundingBox += P;
		}
	}
	Ar << StaticLightRecords;
	if (Ar.Ver() <= VER_SECTOR_OLD_REFERENCE)
	{
		UObject* Obsolete = nullptr;
		Ar << Obsolete;
	}
	if (Ar.Ver() <= VER_SECTOR_POINT_BOX)
	{
		FRawColorStream Obsolete;
		Ar << Obsolete;
	}
	// Vertex streams are rebuilt rather than stored, so a loaded sector must ask for a new range.
	if (Ar.IsLoading())
		StreamIndex = -1;
	// These members are derived or refer to live objects, so they stay out of stored files and are
	// visited only by archives of other kinds.
	if (!Ar.IsLoading() && !Ar.IsSaving())
	{
		Ar << AllTrianglesIndexBuffer.Indices << AllTrianglesIndexBuffer.Revision;
		Ar << AllTrianglesCount << AllTrianglesIndexCount << AllTrianglesMinIndex << AllTrianglesMaxIndex;
		Ar << Projectors;
		Ar << RenderPasses;
		Ar << StreamIndex;
	}
	unguard;
}

void UTerrainSector::Destroy()
{
	guard(UTerrainSector::Destroy);
	UObject::Destroy();
	for (FTerrainStaticProjectorInfo& P : Projectors)
		if (FStaticProjectorInfo* Info = P.ProjectorInfo)
		{
			// The sector gives up its reference to each record here, and clearing the pointer
			// keeps the entry from leading to a record that may be gone.
			Info->Release();
			P.ProjectorInfo = nullptr;
		}
	Projectors.Empty();
	unguard;
}

/*-----------------------------------------------------------------------------
    Triangles.
-----------------------------------------------------------------------------*/

void UTerrainSector::TriangleIndices(INT X, INT Y, INT T, UBOOL bTurned, _WORD Out[3]) const
{
	// One more vertex than quads in each row, with VertexOffset as the start of the sector's
	// range. In a sector 16 quads wide, quad (3, 2) has its first corner at VertexOffset + 37 and
	// the one below it 17 further on.
	const INT Row = QuadsX + 1;
	const _WORD C00 = _WORD(VertexOffset + X + Y * Row), C10 = _WORD(C00 + 1);
	const _WORD C01 = _WORD(C00 + Row), C11 = _WORD(C01 + 1);
	// An unturned quad is split along C00-C11, a turned one along C01-C10, and both keep the same
	// winding. IsTriangleAll repeats this choice of corners and has to change along with it.
	if (!bTurned)
	{
		Out[0] = C00;
		Out[1] = T == 0 ? C01 : C11;
		Out[2] = T == 0 ? C11 : C10;
	}
	else if (T == 0)
	{
		Out[0] = C00;
		Out[1] = C01;
		Out[2] = C10;
	}
	else
	{
		Out[0] = C01;
		Out[1] = C11;
		Out[2] = C10;
	}
}

UBOOL UTerrainSector::IsSectorAll(INT Layer, BYTE Value)
{
	guard(UTerrainSector::IsSectorAll);
	if (!Info || Layer < 0 || Layer >= TERRAIN_MAX_LAYERS || Info->MapSizeX <= 0)
		return 0;
	UTexture* A = Info->Layers[Layer].AlphaMap;
	if (!A)
		return 0;
	const FLOAT R = FLOAT(A->USize) / Info->MapSizeX;
	// Map positions are scaled to texels and rounded outwards, with both ends included. For a 512
	// alpha map on a 256 map, a sector at 16 with 16 quads covers texels 32 to 64.
	const INT X0 = appFloor(R * OffsetX), X1 = appCeil(R * (OffsetX + QuadsX));
	const INT Y0 = appFloor(R * OffsetY), Y1 = appCeil(R * (OffsetY + QuadsY));
	for (INT x = X0; x <= X1; x++)
		for (INT y = Y0; y <= Y1; y++)
			if (Info->GetLayerAlpha(x, y, -2, A) != Value)
				return 0;
	return 1;
	unguard;
}

UBOOL UTerrainSector::IsTriangleAll(INT Layer, INT QuadX, INT QuadY, INT Triangle, INT bTurned, BYTE Value)
{
	guard(UTerrainSector::IsTriangleAll);
	if (!Info || Layer < 0 || Layer >= TERRAIN_MAX_LAYERS || Info->MapSizeX <= 0)
		return 0;
	UTexture* A = Info->Layers[Layer].AlphaMap;
	// A missing or non-square alpha map answers false, with one warning per
	// terrain.
	if (!A || A->USize != A->VSize)
	{
		if (!Info->bAlphaMapWarned)
		{
			Info->bAlphaMapWarned = 1;
			GLog->Logf(NAME_Warning, TEXT("Terrain %s: layer %i has %s alpha map"), Info->GetName(), Layer,
			           A ? TEXT("a non-square") : TEXT("no"));
		}
		return 0;
	}
	const INT X = OffsetX + QuadX, Y = OffsetY + QuadY;
	if (A->USize == Info->MapSizeX)
	{
		// With one texel per vertex, testing the triangle's three corners is enough. The corner
		// numbers below must match the ones that TriangleIndices selects.
		const INT C[4][2] = {{X, Y}, {X + 1, Y}, {X, Y + 1}, {X + 1, Y + 1}}; // c00 c10 c01 c11
		INT Corners[3];
		if (!bTurned)
		{
			Corners[0] = 0;
			Corners[1] = Triangle == 0 ? 2 : 3;
			Corners[2] = Triangle == 0 ? 3 : 1;
		}
		else if (Triangle == 0)
		{
			Corners[0] = 0;
			Corners[1] = 2;
			Corners[2] = 1;
		}
		else
		{
			Corners[0] = 2;
			Corners[1] = 3;
			Corners[2] = 1;
		}
		for (INT k : Corners)
			if (Info->GetLayerAlpha(C[k][0], C[k][1], Layer, nullptr) != Value)
				return 0;
		return 1;
	}
	const FLOAT R = FLOAT(A->USize) / Info->MapSizeX;
	// The quad becomes a square of Span + 1 texels a side. At 4 texels a quad, X = 2 gives M = 8,
	// O = 12 and a Span of 4.
	const INT M = appFloor(R * X), O = appCeil(R * (X + 1)), N = appFloor(R * Y);
	const INT Span = O - M;
	for (INT i = 0; i <= Span; i++)
		for (INT j = 0; j <= Span; j++)
		{
			// i runs along X and j along Y, and texels on the diagonal belong to both triangles.
			// In a turned quad with Span 4, texel (1, 2) has the sum 3 and belongs to triangle 0
			// only, while (2, 2) is on the diagonal and is tested for both.
			const UBOOL bInside = !bTurned ? (Triangle == 0 ? j >= i : j <= i)
			                               : (Triangle == 0 ? i + j <= Span : i + j >= Span);
			if (bInside && Info->GetLayerAlpha(M + i, N + j, -2, A) != Value)
				return 0;
		}
	return 1;
	unguard;
}

// Decides whether a pass adds anything on one triangle. An alpha map pass is left out where its
// layers are all 0, or where a later opaque layer is fully 255 and covers it. A weight map pass
// after the first is left out where its maps are empty.
UBOOL UTerrainSector::PassShouldRenderTriangle(INT Pass, INT QuadX, INT QuadY, INT Triangle, INT bTurned)
{
	guard(UTerrainSector::PassShouldRenderTriangle);
	if (!RenderPasses.IsValidIndex(Pass) || !Info->RenderCombinations.IsValidIndex(RenderPasses(Pass).RenderCombinationNum))
		return 0;
	const FTerrainRenderCombination& C = Info->RenderCombinations(RenderPasses(Pass).RenderCombinationNum);
	auto ValidLayer = [](INT L) { return L >= 0 && L < TERRAIN_MAX_LAYERS; };
	if (C.RenderMethod == RM_AlphaMap)
	{
		UBOOL bAllClear = 1;
		for (INT L : C.Layers)
			if (!ValidLayer(L) || !IsTriangleAll(L, QuadX, QuadY, Triangle, bTurned, 0))
			{
				bAllClear = 0;
				break;
			}
		if (bAllClear)
			return 0;
		for (INT P = Pass + 1; P < RenderPasses.Num(); P++)
		{
			const INT CI = RenderPasses(P).RenderCombinationNum;
			if (!Info->RenderCombinations.IsValidIndex(CI))
				continue;
			for (INT L : Info->RenderCombinations(CI).Layers)
			{
				if (!ValidLayer(L))
					continue;
				UMaterial* Mat = Info->Layers[L].Material;
				if (Mat && !Mat->IsTransparent() && IsTriangleAll(L, QuadX, QuadY, Triangle, bTurned, 255))
					return 0;
			}
		}
		return 1;
	}
	if (Pass == 0)
		return 1;
	const INT X = OffsetX + QuadX, Y = OffsetY + QuadY;
	const INT Corners[4][2] = {{X, Y}, {X + 1, Y}, {X + 1, Y + 1}, {X, Y + 1}};
	for (INT L : C.Layers)
	{
		if (!ValidLayer(L))
			continue;
		for (const auto& K : Corners)
		{
			const FColor T = Info->GetTextureColor(K[0], K[1], Info->Layers[L].WeightMap);
			// A corner counts as empty only when it is black with an alpha of 255. The whole quad
			// is tested, so both of its triangles get the same answer.
			if (T.R || T.G || T.B || T.A != 255)
				return 1;
		}
	}
	return 0;
	unguard;
}

// Refreshes the sector's vertices and bounds on each call, and its passes and index lists only if
// bUpdatePasses is set. Indices refer to the range reserved here, so that step comes first.
// Decorations and static projections are updated last, from the current terrain vertices.
void UTerrainSector::GenerateTriangles(INT bUpdatePasses)
{
	guard(UTerrainSector::GenerateTriangles);
	if (!Info || !Info->HeightMap || QuadsX < 0 || QuadsY < 0)
		return;
	ATerrainInfo& T = *Info;
	const INT MapX = T.MapSizeX;
	// A sector has one more vertex than quads each way, hence >=: at offset 240 on a map of 256,
	// 15 quads fit and 16 do not. The sums are 64-bit so that large offsets cannot overflow.
	if (SQWORD(OffsetX) + QuadsX >= MapX || SQWORD(OffsetY) + QuadsY >= T.MapSizeY ||
	    T.Vertices.Num() < MapX * T.MapSizeY)
		return;
	const INT NumVerts = (QuadsX + 1) * (QuadsY + 1);
	if (NumVerts > TERRAIN_MAX_STREAM_VERTICES)
		return;
	// The vertex range.
	if (!T.VertexStreams.IsValidIndex(StreamIndex))
	{
		StreamIndex = -1;
		// Outside the editor, sectors share the first stream with enough room, which lets Render
		// merge their passes. In the editor each new range gets a stream of its own.
		if (!GIsEditor)
			for (INT i = 0; i < T.VertexStreams.Num(); i++)
				if (T.VertexStreams(i).Vertices.Num() + NumVerts <= TERRAIN_MAX_STREAM_VERTICES)
				{
					StreamIndex = i;
					break;
				}
		if (StreamIndex < 0)
		{
			new (T.VertexStreams) FTerrainVertexStream();
			StreamIndex = T.VertexStreams.Num() - 1;
		}
		// The reference is taken after the array may have grown, since growing can move its
		// elements. The offset must be read before AddZeroed extends the stream.
		FTerrainVertexStream& S = T.VertexStreams(StreamIndex);
		VertexOffset = _WORD(S.Vertices.Num());
		S.Vertices.AddZeroed(NumVerts);
	}
	FTerrainVertexStream& Stream = T.VertexStreams(StreamIndex);
	BoundingBox = FBox(0);
	// Vertices are written row by row, QuadsX + 1 to a row, which is the layout TriangleIndices
	// assumes.
	INT Out = VertexOffset;
	for (INT y = 0; y <= QuadsY; y++)
		for (INT x = 0; x <= QuadsX; x++)
		{
			const INT i = (OffsetX + x) + (OffsetY + y) * MapX;
			BoundingBox += T.Vertices(i);
			FTerrainVertex& V = Stream.Vertices(Out++);
			V.Position = T.Vertices(i);
			V.Normal = T.GetVertexNormal(OffsetX + x, OffsetY + y);
			V.Color = T.VertexColors.IsValidIndex(i) ? T.VertexColors(i) : FColor(255, 255, 255, 255);
			// The half step points at texel centres: on a map 256 wide, vertex 0 gets 0.5 / 256
			// and vertex 255 gets 255.5 / 256.
			V.U = ((OffsetX + x) + 0.5f) / MapX;
			V.V = ((OffsetY + y) + 0.5f) / T.MapSizeY;
		}
	Stream.Revision++;

	if (bUpdatePasses)
	{
		// The layers that can be seen in this sector.
		TArray<INT> Visible;
		for (INT u = 0; u < TERRAIN_MAX_LAYERS && T.Layers[u].InUse(); u++)
		{
			if (IsSectorAll(u, 0))
				continue;
			UBOOL bHidden = 0;
			// A layer is dropped when some later opaque layer has full alpha across the sector,
			// since nothing of it could show through.
			for (INT v = u + 1; v < TERRAIN_MAX_LAYERS && T.Layers[v].InUse() && !bHidden; v++)
				bHidden = !T.Layers[v].Material->IsTransparent() && IsSectorAll(v, 255);
			if (!bHidden)
				Visible.AddItem(u);
		}
		// Passes.
		INT MaxLayers = 1;
		UBOOL bPacked = 0;
		URenderDevice* Device = T.XLevel && T.XLevel->Engine ? T.XLevel->Engine->RenderDevice : nullptr;
		if (FRenderCaps* Caps = Device ? Device->GetRenderCaps() : nullptr)
		{
			// A limit of at least 1 is needed, because with 0 the grouping loop below would take
			// no layer and never advance.
			MaxLayers = Caps->TerrainLayersPerPass > 0 ? Caps->TerrainLayersPerPass : 1;
			bPacked = Caps->TerrainMultiLayerPath != 0;
		}
		UBOOL bForce = GIsEditor;
		RenderPasses.Empty();
		for (INT i = 0; i < Visible.Num();)
		{
			UMaterial* Mat = T.Layers[Visible(i)].Material;
			const UBOOL bTexture = Mat->IsA(UTexture::StaticClass());
			if (bForce || !bTexture || Mat->IsTransparent() || GIsOpenGL || GIsPixomatic)
			{
				TArray<INT> One;
				One.AddItem(Visible(i));
				FTerrainSectorRenderPass* P = new (RenderPasses) FTerrainSectorRenderPass();
				P->RenderCombinationNum = T.GetRenderCombinationNum(One, RM_AlphaMap);
				// Once one layer needs an alpha map pass, all later ones get one too. For texture,
				// texture, shader, texture with 4 layers a pass, the result is one weight map pass
				// of two layers and then two alpha map passes.
				bForce = 1;
				i++;
				continue;
			}
			TArray<INT> Group;
			while (i < Visible.Num() && Group.Num() < MaxLayers)
			{
				UMaterial* M = T.Layers[Visible(i)].Material;
				if (!M->IsA(UTexture::StaticClass()) || M->IsTransparent())
					break;
				Group.AddItem(Visible(i++));
			}
			FTerrainSectorRenderPass* P = new (RenderPasses) FTerrainSectorRenderPass();
			P->RenderCombinationNum = T.GetRenderCombinationNum(
			    Group, Group.Num() >= 3 && bPacked ? RM_CombinedWeightMap : RM_WeightMap);
		}
		// Index lists.
		for (INT p = 0; p < RenderPasses.Num();)
		{
			FTerrainSectorRenderPass& P = RenderPasses(p);
			P.Indices.Empty();
			P.NumTriangles = 0;
			for (INT y = 0; y < QuadsY; y++)
				for (INT x = 0; x < QuadsX; x++)
				{
					if (!T.QuadVisible(OffsetX + x, OffsetY + y))
						continue;
					const UBOOL bTurned = T.QuadTurned(OffsetX + x, OffsetY + y);
					// The first pass takes all visible triangles as the base, and later passes
					// only those where they contribute.
					for (INT t = 0; t < 2; t++)
						if (p == 0 || PassShouldRenderTriangle(p, x, y, t, bTurned))
						{
							_WORD Tri[3];
							TriangleIndices(x, y, t, bTurned, Tri);
							for (_WORD I : Tri)
								RenderPasses(p).Indices.AddItem(I);
							RenderPasses(p).NumTriangles++;
						}
				}
			FTerrainSectorRenderPass& Done = RenderPasses(p);
			Done.NumIndices = Done.Indices.Num();
			if (!Done.NumIndices)
			{
				// A pass that draws nothing is removed. p stays the same, because the next pass
				// now has this index.
				RenderPasses.Remove(p);
				continue;
			}
			// The bounds start inverted so that the first index sets both. At least one index
			// exists here, as empty passes were removed above.
			Done.MinIndex = 2147483647;
			Done.MaxIndex = 0;
			for (_WORD I : Done.Indices)
			{
				Done.MinIndex = I < Done.MinIndex ? I : Done.MinIndex;
				Done.MaxIndex = I > Done.MaxIndex ? I : Done.MaxIndex;
			}
			p++;
		}
		// Every visible triangle.
		AllTrianglesIndexBuffer.Indices.Empty();
		AllTrianglesCount = 0;
		for (INT y = 0; y < QuadsY; y++)
			for (INT x = 0; x < QuadsX; x++)
			{
				if (!T.QuadVisible(OffsetX + x, OffsetY + y))
					continue;
				const UBOOL bTurned = T.QuadTurned(OffsetX + x, OffsetY + y);
				for (INT t = 0; t < 2; t++)
				{
					_WORD Tri[3];
					TriangleIndices(x, y, t, bTurned, Tri);
					for (_WORD I : Tri)
						AllTrianglesIndexBuffer.Indices.AddItem(I);
				}
				AllTrianglesCount += 2;
			}
		AllTrianglesIndexCount = AllTrianglesIndexBuffer.Indices.Num();
		AllTrianglesMinIndex = 2147483647;
		AllTrianglesMaxIndex = 0;
		for (_WORD I : AllTrianglesIndexBuffer.Indices)
		{
			AllTrianglesMinIndex = I < AllTrianglesMinIndex ? I : AllTrianglesMinIndex;
			AllTrianglesMaxIndex = I > AllTrianglesMaxIndex ? I : AllTrianglesMaxIndex;
		}
		AllTrianglesIndexBuffer.Revision++;
	}

	// The sphere through the sector's corners (heights inside do not widen
	// it).
	const FVector& P00 = T.Vertices(OffsetX + OffsetY * MapX);
	const FVector& P01 = T.Vertices(OffsetX + (OffsetY + QuadsY) * MapX);
	const FVector& P10 = T.Vertices(OffsetX + QuadsX + OffsetY * MapX);
	// The centre is halfway between two opposite corners, P01 and P10, and the radius is the
	// distance from there to P00.
	Location = P00 + (P01 - P00) * 0.5f + (P10 - P00) * 0.5f;
	Radius = (P00 - Location).Size();

	const INT Index = T.Sectors.FindItemIndex(this);
	if (Index != INDEX_NONE)
		T.UpdateDecorations(Index);

	for (FTerrainStaticProjectorInfo& P : Projectors)
	{
		if (!P.ProjectorInfo)
			continue;
		// k walks the record's vertices in the row order in which AttachProjector stored them,
		// including the extra row and column at the far edges. It advances even when a vertex is
		// skipped, so the rest stay matched. Only positions follow the terrain; attenuation and
		// the triangle list stay as they were.
		INT k = 0;
		for (INT y = P.MinY; y <= P.MaxY + 1; y++)
			for (INT x = P.MinX; x <= P.MaxX + 1; x++, k++)
			{
				const INT i = (OffsetX + x) + (OffsetY + y) * MapX;
				if (P.ProjectorInfo->Vertices.IsValidIndex(k) && T.Vertices.IsValidIndex(i))
					P.ProjectorInfo->Vertices(k).Position = T.Vertices(i);
			}
	}
	unguard;
}
