// The terrain actor: its stored form with the version gates, the checks of
// loaded data, set-up after loading and editing (coordinate systems, the
// sector grid, dominant materials, layer weights, render combinations and
// texture matrices), and the collision primitive's class.
#include "ZrTerrain.h"
#include "ZrTerrainPrivate.h"

#include "ZrLevel.h"
#include "ZrShader.h"
#include "ZrTexture.h"

// Takes a terrain from its archive to a state that collision can use. Serialize reads the stored
// fields, PostLoad refuses bad data or completes it and raises bComputeDataOnLoad, and the first
// CheckComputeDataOnLoad then runs the costly Update. An edit goes through PostEditChange, which
// rebuilds the sector grid before the coordinate systems and updates at once.
// PrecomputeLayerWeights fills the weight maps in Layers, from which CombineLayerWeights packs the
// entries of RenderCombinations. Vertices and the per-quad bitmaps share one index, x + y *
// MapSizeX, and a refused terrain stays refused until PostEditChange clears bRefused.
IMPLEMENT_CLASS(ATerrainInfo)
IMPLEMENT_CLASS(UTerrainSector)
IMPLEMENT_CLASS(UTerrainPrimitive)

/*-----------------------------------------------------------------------------
    Shared helpers.
-----------------------------------------------------------------------------*/

BYTE* ZrTerrain::TopMip(UTexture* Texture)
{
	// Callers index the whole top mip without further tests, so the result is null unless the
	// array holds at least the bytes the format needs at USize by VSize.
	if (!Texture || !Texture->Mips.Num() || Texture->USize <= 0 || Texture->VSize <= 0)
		return nullptr;
	FMipmap& M = Texture->Mips(0);
	// The mip's bytes may still be waiting to be read, so they are loaded before the size test
	// below; a parametric texture skips the load.
	if (!Texture->bParametric)
		M.DataArray.Load();
	if (M.DataArray.Num() < appTextureMipBytes(Texture->Format, Texture->USize, Texture->VSize))
		return nullptr;
	return M.DataArray.Num() ? M.DataArray.GetData() : nullptr;
}

// Bit 37 is bit 5 of word 1: 37 >> 5 is 1 and 37 & 31 is 5. A bit outside the bitmap reads as 0,
// so a quad missing from the visibility bitmap counts as hidden and one missing from the edge-turn
// bitmap as unturned.
UBOOL ZrTerrain::BitOf(const TArray<DWORD>& Bitmap, INT Bit)
{
	if (Bit < 0 || (Bit >> 5) >= Bitmap.Num())
		return 0;
	return (Bitmap(Bit >> 5) >> (Bit & 31)) & 1;
}

// Rounds up to whole words: a 129 by 129 map has 16641 bits and needs 521 words. Negative sizes
// count as zero, and the product is formed in 64 bits so that it can't overflow before the
// division.
INT ZrTerrain::BitmapWords(INT MapSizeX, INT MapSizeY)
{
	const SQWORD Bits = SQWORD(MapSizeX > 0 ? MapSizeX : 0) * SQWORD(MapSizeY > 0 ? MapSizeY : 0);
	return INT((Bits + 31) / 32);
}

// The texture is created under the level, or under the terrain's own outer while there is no
// level. Format is set ahead of Init, which is passed only the sizes.
UTexture* ZrTerrain::NewWorkTexture(ATerrainInfo* Terrain, INT USize, INT VSize)
{
	UObject* Outer = Terrain->Level ? static_cast<UObject*>(Terrain->Level) : Terrain->GetOuter();
	UTexture* T = ConstructObject<UTexture>(UTexture::StaticClass(), Outer, NAME_None, 4);
	T->Format = TEXF_RGBA8;
	T->Init(USize, VSize);
	T->PostLoad();
	T->LODSet = LODSET_None;
	return T;
}

namespace
{
void SerializeCoords(FArchive& Ar, FCoords& C)
{
	Ar << C.Origin << C.XAxis << C.YAxis << C.ZAxis;
}

// Resizes a bitmap to Words words of Fill.
void ResetBitmap(TArray<DWORD>& Bitmap, INT Words, DWORD Fill)
{
	Bitmap.Empty(Words);
	for (INT i = 0; i < Words; i++)
		Bitmap.AddItem(Fill);
}

// NaN compares unequal to zero, so it is the second test that turns it away.
UBOOL IsFiniteNonZero(FLOAT V)
{
	return V != 0.f && appIsFinite(V);
}
} // namespace

/*-----------------------------------------------------------------------------
    Construction and the stored form.
-----------------------------------------------------------------------------*/

ATerrainInfo::ATerrainInfo()
{
	// Both systems hold finite values from the start, even while the scale is zero, because
	// CalcCoords puts 1 in place of an unusable scale.
	CalcCoords();
}

// The order of the fields and the version gates are the stored form itself: moving a field or
// changing a gate shifts everything read after it in existing packages.
void ATerrainInfo::Serialize(FArchive& Ar)
{
	guard(ATerrainInfo::Serialize);
	AActor::Serialize(Ar);
	Ar << reinterpret_cast<TArray<UObject*>&>(Sectors);
	// The array is read as plain objects through the cast, so each entry's class is checked
	// afterwards. An entry of another class becomes null, which ValidateLoadedData then refuses.
	if (Ar.IsLoading())
		for (UTerrainSector*& S : Sectors)
			if (S && !S->IsA(UTerrainSector::StaticClass()))
				S = nullptr;
	Ar << Vertices;
	Ar << SectorCountX << SectorCountY;
	Ar << QuadNormals;
	// Old packages hold planes here that nothing uses now; they are still read, into a local, to
	// bring the archive to the next field.
	if (Ar.Ver() <= VER_TERRAIN_OBSOLETE_PLANES)
	{
		TArray<FPlane> Obsolete;
		Ar << Obsolete;
	}
	SerializeCoords(Ar, ToWorld);
	SerializeCoords(Ar, ToHeightmap);
	if (Ar.Ver() <= VER_TERRAIN_LEGACY_HEIGHTS)
		Ar << LegacyHeights;
	Ar << MapSizeX << MapSizeY;
	if (Ar.Ver() >= VER_TERRAIN_LEGACY_HEIGHTS && Ar.Ver() <= VER_TERRAIN_OBSOLETE_RECORDS_LAST)
	{
		// Sixteen records of an old layer layout: seven values and a name.
		for (INT i = 0; i < 16 && !Ar.IsError(); i++)
		{
			INT Values[7] = {0, 0, 0, 0, 0, 0, 0};
			for (INT& V : Values)
				Ar << V;
			FString Obsolete;
			Ar << Obsolete;
		}
	}
	// Taken before PostLoad can put a texture converted from LegacyHeights into HeightMap, so this
	// keeps pointing at the one that came with the package.
	if (Ar.IsLoading())
		LoadedHeightMap = HeightMap;
	if (Ar.Ver() >= VER_TERRAIN_NATIVE_VISIBILITY_FIRST && Ar.Ver() <= VER_TERRAIN_NATIVE_VISIBILITY_LAST)
		Ar << QuadVisibilityBitmap;
	if (Ar.IsLoading())
	{
		for (INT i = 0; i < DecoLayers.Num(); i++)
		{
			// Packages up to these versions get the switches turned off, whatever the loaded layer
			// record holds.
			if (Ar.Ver() <= VER_TERRAIN_DECO_LIGHTING)
				DecoLayers(i).LitDirectional = DecoLayers(i).DisregardTerrainLighting = 0;
			if (Ar.Ver() <= VER_TERRAIN_DECO_HEADING)
				DecoLayers(i).RandomHeading = 0;
		}
	}
	if (Ar.Ver() >= VER_TERRAIN_VERTEX_COLORS)
		Ar << VertexColors;
	if (!Ar.IsLoading() && !Ar.IsSaving())
	{
		// Reference walks keep what the run-time data refers to alive (the
		// actor's own projections are walked by the actor).
		Ar << SelectedVertices << DecoLayerData << ShowLayerMask;
		UObject* Loaded = LoadedHeightMap;
		Ar << Loaded;
		UObject* Prim = Primitive;
		Ar << Prim;
		Ar << VertexStreams;
		for (FTerrainRenderCombination& C : RenderCombinations)
			Ar << C;
		UObject* LowQuality = LowQualityTexture;
		Ar << LowQuality;
	}
	unguard;
}

// The terrain's own primitive is made on first use and then kept. Info must be set to this
// terrain, since the primitive's checks assert that it equals the actor they are given. A terrain
// without sectors, such as a refused one, falls back to the actor's primitive.
UPrimitive* ATerrainInfo::GetPrimitive()
{
	guard(ATerrainInfo::GetPrimitive);
	if (!Sectors.Num())
		return AActor::GetPrimitive();
	if (!Primitive)
	{
		Primitive = ConstructObject<UTerrainPrimitive>(UTerrainPrimitive::StaticClass(), this);
		Primitive->Info = this;
	}
	return Primitive;
	unguard;
}

/*-----------------------------------------------------------------------------
    Loading.
-----------------------------------------------------------------------------*/

UBOOL ATerrainInfo::ValidateLoadedData()
{
	guard(ATerrainInfo::ValidateLoadedData);
	const TCHAR* Fault = nullptr;
	// Formed in 64 bits because the sizes come straight from the archive and have not been
	// range-checked yet. The tests below form one chain, so only the first fault found is
	// reported.
	const SQWORD Vertex = SQWORD(MapSizeX) * SQWORD(MapSizeY);
	if (!IsFiniteNonZero(HeightMapScale.X) || !IsFiniteNonZero(HeightMapScale.Y) || !IsFiniteNonZero(HeightMapScale.Z))
		Fault = TEXT("its height-map scale is not finite and non-zero");
	else if (MapSizeX < 0 || MapSizeY < 0 || MapSizeX > TERRAIN_MAX_MAP_SIZE || MapSizeY > TERRAIN_MAX_MAP_SIZE)
		Fault = TEXT("its map size is out of range");
	else if (HeightMap && (HeightMap->USize != MapSizeX || HeightMap->VSize != MapSizeY) &&
	         (MapSizeX || MapSizeY || Vertices.Num() || Sectors.Num()))
		Fault = TEXT("its map size is not its height map's size");
	else if (!HeightMap && (MapSizeX || MapSizeY) && !LegacyHeights.Num())
		Fault = TEXT("it has a map size but no height map");
	else if (LegacyHeights.Num() && LegacyHeights.Num() != Vertex)
		Fault = TEXT("its old heights do not fill its map");
	else if (Vertices.Num() && Vertices.Num() != Vertex)
		Fault = TEXT("its vertex count is not its map size");
	else if (QuadNormals.Num() && QuadNormals.Num() != Vertex)
		Fault = TEXT("its normal count is not its map size");
	else if (VertexColors.Num() && VertexColors.Num() != Vertex)
		Fault = TEXT("its colour count is not its map size");
	else if (SectorCountX < 0 || SectorCountY < 0 || SQWORD(SectorCountX) * SectorCountY != Sectors.Num())
		Fault = TEXT("its sector count is not its sector grid");
	if (!Fault)
	{
		// Runs only when the sizes have passed. A map of 256 vertices has 255 quads, so a sector
		// at offset 240 may hold at most 15 quads: 240 + 15 = 255 = MapSizeX - 1.
		for (INT i = 0; i < Sectors.Num() && !Fault; i++)
		{
			UTerrainSector* S = Sectors(i);
			if (!S || S->Info != this)
				Fault = TEXT("a sector belongs to another terrain");
			else if (S->QuadsX < 0 || S->QuadsY < 0 || S->OffsetX < 0 || S->OffsetY < 0 ||
			         SQWORD(S->OffsetX) + S->QuadsX > MapSizeX - 1 || SQWORD(S->OffsetY) + S->QuadsY > MapSizeY - 1)
				Fault = TEXT("a sector lies outside the map");
		}
	}
	if (!Fault)
		return 1;
	bRefused = 1;
	GLog->Logf(NAME_Warning, TEXT("Terrain %s refused: %s"), GetName(), Fault);
	return 0;
	unguard;
}

// Two vertices each way are the least that make a quad. LineCheck relies on this test before it
// indexes Vertices, so the count has to match the map size exactly.
UBOOL ATerrainInfo::HasUsableData() const
{
	return !bRefused && HeightMap && Vertices.Num() && MapSizeX >= 2 && MapSizeY >= 2 &&
	       Vertices.Num() == MapSizeX * MapSizeY;
}

void ATerrainInfo::PostLoad()
{
	guard(ATerrainInfo::PostLoad);
	AActor::PostLoad();
	if (!ValidateLoadedData())
	{
		// Nothing of the stored data is trusted: no collision, nothing drawn.
		Sectors.Empty();
		Vertices.Empty();
		QuadNormals.Empty();
		return;
	}
	// The origin: the location is the heightmap's centre at height 32767.
	const FVector Centre = FVector(MapSizeX / 2, MapSizeY / 2, 32767).TransformPointBy(ToWorld);
	// The limit is a squared distance, so Location is replaced once it is more than about 2.24
	// units off; smaller rounding differences are left alone.
	if ((Centre - Location).SizeSquared() > 5.f)
	{
		GLog->Logf(TEXT("Terrain origin is incorrect"));
		GLog->Logf(TEXT("Resetting terrain origin to (%f, %f, %f)"), Centre.X, Centre.Y, Centre.Z);
		Location = Centre;
	}
	// Old packages carry their heights as an array instead of a texture. Validation has already
	// made sure that there is one height per vertex, so the loop fills the map exactly.
	if (LegacyHeights.Num())
	{
		UObject* Outer = Level ? Level->GetOuter() : GetOuter();
		UTexture* T = ConstructObject<UTexture>(UTexture::StaticClass(), Outer,
		                                        FName(*FString::Printf(TEXT("%sHeightMap"), GetName())));
		T->Format = TEXF_G16;
		T->Init(MapSizeX, MapSizeY);
		T->PostLoad();
		if (BYTE* Data = ZrTerrain::TopMip(T))
			for (INT i = 0; i < LegacyHeights.Num(); i++)
			{
				// The low byte goes first: height 0x1234 is stored as 0x34, 0x12.
				Data[2 * i] = BYTE(LegacyHeights(i));
				Data[2 * i + 1] = BYTE(LegacyHeights(i) >> 8);
			}
		HeightMap = T;
		LegacyHeights.Empty();
	}
	const INT Words = ZrTerrain::BitmapWords(MapSizeX, MapSizeY);
	// A bitmap of the wrong length can't be matched to quads, so it is replaced whole: every quad
	// visible here, and no edge turned below.
	if (QuadVisibilityBitmap.Num() != Words)
		ResetBitmap(QuadVisibilityBitmap, Words, 0xFFFFFFFFu);
	if (EdgeTurnBitmap.Num() != Words)
		ResetBitmap(EdgeTurnBitmap, Words, 0);
	// The real build is put off until CheckComputeDataOnLoad is first called, for instance by a
	// line check.
	bComputeDataOnLoad = 1;
	if (!GIsEditor)
		BuildDominantMaterials();
	unguard;
}

void ATerrainInfo::CheckComputeDataOnLoad()
{
	guard(ATerrainInfo::CheckComputeDataOnLoad);
	if (bComputeDataOnLoad && !bRefused)
	{
		// Cleared before Update, so that a line check made while the update runs comes back
		// through here without starting a second one.
		bComputeDataOnLoad = 0;
		const DOUBLE Start = appSeconds();
		Update(0.f, 0, 0, 0, 0, 0);
		// What the first use of a loaded terrain cost: on a large one, the
		// longest step of a map's start after the level is up.
		INT Decorations = 0;
		for (const FDecorationLayerData& L : DecoLayerData)
			for (const FDecoSectorInfo& S : L.Sectors)
				Decorations += S.Decorations.Num();
		GLog->Logf(TEXT("Terrain %s: built %i sectors with %i decorations in %.2f seconds"), GetName(), Sectors.Num(),
		           Decorations, appSeconds() - Start);
	}
	unguard;
}

void ATerrainInfo::PostEditChange()
{
	guard(ATerrainInfo::PostEditChange);
	AActor::PostEditChange();
	if (XLevel)
		XLevel->UpdateTerrainArrays();
	DecoLayerData.Empty();
	RenderCombinations.Empty();
	// An edit gives a refused terrain a new chance: the sector grid is set up again from the
	// height map instead of from the stored data.
	bRefused = 0;
	// Must come before CalcCoords, which takes the centre offset from the MapSizeX and MapSizeY
	// set here.
	SetupSectors();
	CalcCoords();
	Update(0.f, 0, 0, 0, 0, 0);
	unguard;
}

void ATerrainInfo::Destroy()
{
	guard(ATerrainInfo::Destroy);
	if (GIsEditor && XLevel && !bDeleteMe)
		XLevel->UpdateTerrainArrays();
	AActor::Destroy();
	unguard;
}

/*-----------------------------------------------------------------------------
    Coordinate systems and the sector grid.
-----------------------------------------------------------------------------*/

void ATerrainInfo::CalcCoords()
{
	guard(ATerrainInfo::CalcCoords);
	// A zero scale would make the systems singular; the terrain is then
	// refused at load, and the systems stay finite.
	const FVector S(IsFiniteNonZero(HeightMapScale.X) ? HeightMapScale.X : 1.f,
	                IsFiniteNonZero(HeightMapScale.Y) ? HeightMapScale.Y : 1.f,
	                IsFiniteNonZero(HeightMapScale.Z) ? HeightMapScale.Z : 1.f);
	// A height-map point p maps to (p - Origin) times the scale. With Location.X 1000, scale 100
	// and MapSizeX 256, Origin.X is -10 + 128 = 118, so the centre vertex 128 lands at (128 - 118)
	// * 100 = 1000, the actor's location. Heights are scaled by S.Z / 256, which is why the Z
	// origin is multiplied by 256.
	ToWorld = FCoords(FVector(-Location.X / S.X, -Location.Y / S.Y, -256.f * Location.Z / S.Z), FVector(S.X, 0, 0),
	                  FVector(0, S.Y, 0), FVector(0, 0, S.Z / 256.f));
	if (HeightMap)
		ToWorld.Origin += FVector(MapSizeX / 2, MapSizeY / 2, 32767);
	ToHeightmap = ToWorld.Inverse();
	unguard;
}

// SetupSectors lays out the grid with this size and SectorRejectFailed divides by it to find a
// quad's sector, so both must use the clamped value and not SectorSize.
INT ATerrainInfo::EffectiveSectorSize() const
{
	return SectorSize < TERRAIN_MIN_SECTOR_SIZE   ? TERRAIN_MIN_SECTOR_SIZE
	       : SectorSize > TERRAIN_MAX_SECTOR_SIZE ? TERRAIN_MAX_SECTOR_SIZE
	                                              : SectorSize;
}

void ATerrainInfo::SetupSectors()
{
	guard(ATerrainInfo::SetupSectors);
	INT S = EffectiveSectorSize();
	// Without a usable height map the grid shrinks to nothing; the count test further down then
	// drops the old sectors and empties the bitmaps.
	if (!HeightMap || HeightMap->USize < 2 || HeightMap->VSize < 2)
	{
		MapSizeX = MapSizeY = SectorCountX = SectorCountY = 0;
	}
	else
	{
		const UBOOL bWasEmpty = MapSizeX == 0 && MapSizeY == 0;
		MapSizeX = HeightMap->USize;
		MapSizeY = HeightMap->VSize;
		SectorCountX = MapSizeX / S;
		SectorCountY = MapSizeY / S;
		const INT Words = ZrTerrain::BitmapWords(MapSizeX, MapSizeY);
		// On the first set-up the bitmaps are only lengthened, so bits that are already there
		// survive.
		if (bWasEmpty)
		{
			while (QuadVisibilityBitmap.Num() < Words)
				QuadVisibilityBitmap.AddItem(0xFFFFFFFFu);
			while (EdgeTurnBitmap.Num() < Words)
				EdgeTurnBitmap.AddItem(0);
		}
	}
	// Sectors are kept as long as their number still fits the grid. Otherwise they are rebuilt,
	// along with the vertex streams and render combinations made for the old ones.
	if (Sectors.Num() != SectorCountX * SectorCountY)
	{
		const INT Words = ZrTerrain::BitmapWords(MapSizeX, MapSizeY);
		if (QuadVisibilityBitmap.Num() != Words)
			ResetBitmap(QuadVisibilityBitmap, Words, 0xFFFFFFFFu);
		if (EdgeTurnBitmap.Num() != Words)
			ResetBitmap(EdgeTurnBitmap, Words, 0);
		Sectors.Empty();
		VertexStreams.Empty();
		RenderCombinations.Empty();
		for (INT y = 0; y < SectorCountY; y++)
			for (INT x = 0; x < SectorCountX; x++)
			{
				// The last column and row hold one quad fewer: n vertices
				// make n - 1 quads.
				const INT QX = x == SectorCountX - 1 ? S - 1 : S;
				const INT QY = y == SectorCountY - 1 ? S - 1 : S;
				UTerrainSector* Sector = ConstructObject<UTerrainSector>(UTerrainSector::StaticClass(), this);
				// Sectors are added row by row, so sector (x, y) has index x + y * SectorCountX,
				// the order SectorRejectFailed counts on.
				Sector->Init(this, x * S, y * S, QX, QY);
				Sectors.AddItem(Sector);
			}
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Layers: dominant materials, weights, combinations, texture matrices.
-----------------------------------------------------------------------------*/

INT ATerrainInfo::NumLayersInUse() const
{
	// Counts the unbroken run from layer 0: a used layer behind an unused one is not counted, so
	// callers can treat 0 to N - 1 as all in use.
	INT N = 0;
	while (N < TERRAIN_MAX_LAYERS && Layers[N].InUse())
		N++;
	return N;
}

// Blends the layers at the quad's four corners as they are drawn, each over those below it, and
// returns the one with the largest summed weight, or -1 without layers. Reads column X + 1 and row
// Y + 1.
INT ATerrainInfo::DominantLayer(INT X, INT Y)
{
	guard(ATerrainInfo::DominantLayer);
	const INT N = NumLayersInUse();
	if (!N)
		return -1;
	FLOAT Sums[TERRAIN_MAX_LAYERS] = {};
	const INT Corners[4][2] = {{X, Y}, {X + 1, Y}, {X, Y + 1}, {X + 1, Y + 1}};
	for (const auto& C : Corners)
	{
		FLOAT Weights[TERRAIN_MAX_LAYERS] = {};
		Weights[0] = 1.f;
		for (INT i = 1; i < N; i++)
		{
			// Each layer takes its alpha and leaves the rest to those below. With three layers and
			// alphas of 0.5 for layers 1 and 2, the weights go from 1 to 0.5, 0.5 and then to
			// 0.25, 0.25, 0.5.
			const FLOAT A = GetLayerAlpha(C[0], C[1], i, nullptr) / 255.f;
			for (INT j = 0; j < i; j++)
				Weights[j] *= 1.f - A;
			Weights[i] = A;
		}
		for (INT i = 0; i < N; i++)
			Sums[i] += Weights[i];
	}
	INT Best = 0;
	// The strict comparison gives a tie to the lower layer.
	for (INT i = 1; i < N; i++)
		if (Sums[i] > Sums[Best])
			Best = i;
	return Best;
	unguard;
}

void ATerrainInfo::BuildDominantMaterials()
{
	guard(ATerrainInfo::BuildDominantMaterials);
	if (DomMaterialBitmap.Num())
	{
		GLog->Logf(TEXT("DomMaterialBitmap not empty."));
		DomMaterialBitmap.Empty();
	}
	if (MapSizeX <= 0 || MapSizeY <= 0)
		return;
	// One entry per vertex, so that the quad index used by LineCheckWithQuad fits. The last column
	// and row start no quad and keep null.
	DomMaterialBitmap.AddZeroed(MapSizeX * MapSizeY);
	if (!NumLayersInUse())
		return;
	for (INT y = 0; y < MapSizeY - 1; y++)
		for (INT x = 0; x < MapSizeX - 1; x++)
		{
			const INT L = DominantLayer(x, y);
			if (L >= 0)
				DomMaterialBitmap(x + y * MapSizeX) = Layers[L].Material;
		}
	unguard;
}

void ATerrainInfo::PrecomputeLayerWeights()
{
	guard(ATerrainInfo::PrecomputeLayerWeights);
	const INT N = NumLayersInUse();
	for (INT i = 0; i < N; i++)
	{
		FTerrainLayerSlot& L = Layers[i];
		UTexture* W = L.WeightMap;
		// An existing weight map is reused while it has the alpha map's size and the right format.
		if (!W || W->USize != L.AlphaMap->USize || W->VSize != L.AlphaMap->VSize || W->Format != TEXF_RGBA8)
		{
			// Alpha maps of no usable size get no weights.
			const INT U = L.AlphaMap->USize, V = L.AlphaMap->VSize;
			// U & (U - 1) is zero only for powers of two: 256 & 255 is 0, while 96 & 95 is 64 and
			// is turned away.
			if (U < 1 || V < 1 || (U & (U - 1)) || (V & (V - 1)) || U > TEXTURE_MAX_PARAMETRIC_SIZE ||
			    V > TEXTURE_MAX_PARAMETRIC_SIZE)
			{
				L.WeightMap = nullptr;
				continue;
			}
			L.WeightMap = ZrTerrain::NewWorkTexture(this, U, V);
		}
	}
	if (!N || !Layers[0].WeightMap)
		return;
	Layers[0].WeightMap->Clear(FColor(255, 255, 255, 255));
	for (INT i = 1; i < N; i++)
	{
		if (!Layers[i].WeightMap)
			continue;
		// Layers must be taken in rising order: each gets its own alpha first and is then darkened
		// by every later one, giving the same weights as DominantLayer computes per corner.
		Layers[i].WeightMap->ArithOp(Layers[i].AlphaMap, TAO_AssignAlphaAsGrey);
		for (INT j = 0; j < i; j++)
			if (Layers[j].WeightMap)
				Layers[j].WeightMap->ArithOp(Layers[i].AlphaMap, TAO_DarkenByAlpha);
	}
	// Mips come last, because they are made from the finished top level.
	for (INT i = 0; i < N; i++)
		if (Layers[i].WeightMap)
			Layers[i].WeightMap->CreateMips(1, 1);
	unguard;
}

INT ATerrainInfo::GetRenderCombinationNum(const TArray<INT>& LayerIndices, INT RenderMethod)
{
	guard(ATerrainInfo::GetRenderCombinationNum);
	// Order counts: layers 0, 2 and layers 2, 0 are different combinations. RenderMethod must fit
	// in a byte, as it is stored as one but compared in full.
	for (INT i = 0; i < RenderCombinations.Num(); i++)
	{
		const FTerrainRenderCombination& C = RenderCombinations(i);
		if (C.RenderMethod != RenderMethod || C.Layers.Num() != LayerIndices.Num())
			continue;
		UBOOL bSame = 1;
		for (INT j = 0; j < LayerIndices.Num() && bSame; j++)
			bSame = C.Layers(j) == LayerIndices(j);
		if (bSame)
			return i;
	}
	// Adding may move the array, so callers keep the returned index and not a pointer to the
	// entry. Indices go stale when RenderCombinations is emptied.
	FTerrainRenderCombination* C = new (RenderCombinations) FTerrainRenderCombination();
	C->Layers = LayerIndices;
	C->RenderMethod = BYTE(RenderMethod);
	C->CombinedWeightMap = nullptr;
	return RenderCombinations.Num() - 1;
	unguard;
}

void ATerrainInfo::CombineLayerWeights()
{
	guard(ATerrainInfo::CombineLayerWeights);
	for (FTerrainRenderCombination& C : RenderCombinations)
	{
		if (C.RenderMethod != RM_CombinedWeightMap)
			continue;
		const INT Count = C.Layers.Num();
		if (Count == 0 || Count > 5)
		{
			appFaultf(this, TEXT("CombineLayerWeights: invalid number of passes %d"), Count);
			continue;
		}
		auto Slot = [&](INT k) -> FTerrainLayerSlot*
		{
			const INT L = C.Layers(k);
			return L >= 0 && L < TERRAIN_MAX_LAYERS ? &Layers[L] : nullptr;
		};
		FTerrainLayerSlot* First = Slot(0);
		if (!First || !First->AlphaMap)
			continue;
		UTexture* Packed = ZrTerrain::NewWorkTexture(this, First->AlphaMap->USize, First->AlphaMap->VSize);
		Packed->Clear(FColor(0, 0, 0, 0));
		C.CombinedWeightMap = Packed;
		const ETextureArithOp Ops[4] = {TAO_RedToRed, TAO_RedToGreen, TAO_RedToBlue, TAO_RedToAlpha};
		// Only four channels exist, so a fifth layer gets none. With two layers, the second goes
		// to green and then the first to red; blue and alpha keep the zero from Clear. The weight
		// maps must already be computed, and a layer without one leaves its channel at zero.
		for (INT k = (Count >= 4 ? 3 : Count - 1); k >= 0; k--)
			if (FTerrainLayerSlot* L = Slot(k))
				if (L->WeightMap)
					Packed->ArithOp(L->WeightMap, Ops[k]);
		Packed->CreateMips(1, 1);
	}
	unguard;
}

void ATerrainInfo::CalcLayerTexCoords()
{
	guard(ATerrainInfo::CalcLayerTexCoords);
	for (INT i = 0; i < TERRAIN_MAX_LAYERS; i++)
	{
		FTerrainLayerSlot& L = Layers[i];
		if (!L.InUse())
			continue;
		// Copies red into alpha, so that a palettised alpha map also yields its level through the
		// alpha channel. This changes the palette itself, for every texture that shares it.
		if (L.AlphaMap->Format == TEXF_P8 && L.AlphaMap->Palette)
			for (FColor& C : L.AlphaMap->Palette->Colors)
				C.A = C.R;
		const INT R = appTrunc(L.TexRotation);
		const FLOAT CosR = GMath.CosTab(R), SinR = GMath.SinTab(R);
		const FVector A(CosR, SinR, 0), B(-SinR, CosR, 0);
		const FVector &H1 = ToHeightmap.XAxis, &H2 = ToHeightmap.YAxis, &H3 = ToHeightmap.ZAxis;
		const FVector &W1 = ToWorld.XAxis, &W2 = ToWorld.YAxis, &W3 = ToWorld.ZAxis;
		const FVector& O = ToHeightmap.Origin;
		// A zero scale would divide by zero below, so 1 stands in for it; the pan keeps the raw
		// scale and becomes zero.
		const FLOAT SU = L.TexScaleU != 0.f ? L.TexScaleU : 1.f, SV = L.TexScaleV != 0.f ? L.TexScaleV : 1.f;
		const FVector P(L.TexPanU * L.TexScaleU, L.TexPanV * L.TexScaleV, 0);
		FCoords C;
		C.XAxis = (H1 * A.X + H2 * A.Y + H3 * A.Z) / SU;
		C.YAxis = (H1 * B.X + H2 * B.Y + H3 * B.Z) / SV;
		C.ZAxis = H3;
		C.Origin = H1 * (H1 | O) + H2 * (H2 | O) + H3 * (H3 | O) + FVector(W1 | P, W2 | P, W3 | P);
		if (L.ProjectionPlane == 1)
		{
			C.Origin = FVector(C.Origin.Y, C.Origin.Z, C.Origin.X);
			C.XAxis = FVector(C.XAxis.Z, C.XAxis.Y, C.XAxis.X);
			C.YAxis = FVector(C.YAxis.Y, C.YAxis.X, C.YAxis.Z);
			C.ZAxis = FVector(C.ZAxis.X, C.ZAxis.Z, C.ZAxis.Y);
		}
		else if (L.ProjectionPlane == 2)
		{
			C.Origin = FVector(C.Origin.Z, C.Origin.Y, C.Origin.X);
			C.XAxis = FVector(C.XAxis.Z, C.XAxis.Y, C.XAxis.X);
			C.ZAxis = FVector(C.ZAxis.Z, C.ZAxis.Y, C.ZAxis.X);
		}
		const FRotator& PR = L.ProjectionRotation;
		const FLOAT SP = GMath.SinTab(PR.Pitch), CP = GMath.CosTab(PR.Pitch);
		const FLOAT SY = GMath.SinTab(PR.Yaw), CY = GMath.CosTab(PR.Yaw);
		const FLOAT SR = GMath.SinTab(PR.Roll), CR = GMath.CosTab(PR.Roll);
		const FVector Xr(CP * CY, CP * SY, SP);
		const FVector Yr(SR * SP * CY - CR * SY, SR * SP * SY + CR * CY, -SR * CP);
		const FVector Zr(-(CR * SP * CY + SR * SY), CY * SR - CR * SP * SY, CR * CP);
		// Dot products with the three rotated axes. With a zero rotation these are the unit axes
		// and the vectors come out unchanged.
		auto Rotate = [&](const FVector& V) { return FVector(V | Xr, V | Yr, V | Zr); };
		C.Origin = Rotate(C.Origin);
		C.XAxis = Rotate(C.XAxis);
		C.YAxis = Rotate(C.YAxis);
		C.ZAxis = Rotate(C.ZAxis);
		L.TextureMatrix = C.Matrix();
	}
	unguard;
}

void ATerrainInfo::ConvertHeightmapFormat()
{
	guard(ATerrainInfo::ConvertHeightmapFormat);
	if (!HeightMap || HeightMap->Format != TEXF_P8)
		return;
	BYTE* Data = ZrTerrain::TopMip(HeightMap);
	if (!Data)
		return;
	const INT U = HeightMap->USize, V = HeightMap->VSize;
	TArray<BYTE> Indices;
	Indices.Add(U * V);
	// The indices are copied out first because Init sets up the texture's data anew for the wider
	// format.
	appMemcpy(Indices.GetData(), Data, U * V);
	HeightMap->Palette = nullptr;
	HeightMap->Format = TEXF_G16;
	HeightMap->Init(U, V);
	HeightMap->bRealtimeChanged = 1;
	if (BYTE* Out = ZrTerrain::TopMip(HeightMap))
		for (INT i = 0; i < U * V; i++)
		{
			// The palette index itself is the height, moved to the high byte: 127 becomes 32512,
			// stored as 0x00, 0x7F. The largest, 255, gives 65280 and still fits.
			const _WORD H = _WORD(Indices(i) * 256);
			Out[2 * i] = BYTE(H);
			Out[2 * i + 1] = BYTE(H >> 8);
		}
	unguard;
}

/*-----------------------------------------------------------------------------
    The collision primitive.
-----------------------------------------------------------------------------*/

void UTerrainPrimitive::Serialize(FArchive& Ar)
{
	guard(UTerrainPrimitive::Serialize);
	UPrimitive::Serialize(Ar);
	UObject* I = Info;
	Ar << I;
	// Info is read through a plain object pointer and accepted only if it really is a terrain;
	// otherwise it becomes null.
	if (Ar.IsLoading())
		Info = I && I->IsA(ATerrainInfo::StaticClass()) ? static_cast<ATerrainInfo*>(I) : nullptr;
	unguard;
}

INT UTerrainPrimitive::LineCheck(FCheckResult& Result, AActor* Owner, FVector End, FVector Start, FVector Extent,
                                 DWORD /*ExtraNodeFlags*/, DWORD TraceFlags)
{
	guard(UTerrainPrimitive::LineCheck);
	check(Info == Owner);
	return Info->LineCheck(Result, End, Start, Extent, TraceFlags, 0);
	unguard;
}

INT UTerrainPrimitive::PointCheck(FCheckResult& Result, AActor* Owner, FVector Location, FVector Extent,
                                  DWORD /*ExtraNodeFlags*/)
{
	guard(UTerrainPrimitive::PointCheck);
	check(Info == Owner);
	return Info->PointCheck(Result, Location, Extent, 0);
	unguard;
}

// The box has no size: it tells where the owner is, not how far the terrain reaches.
FBox UTerrainPrimitive::GetRenderBoundingBox(const AActor* Owner, INT)
{
	return Owner ? FBox(Owner->Location, Owner->Location) : FBox(FVector(0, 0, 0), FVector(0, 0, 0));
}

/*-----------------------------------------------------------------------------
    Natives.
-----------------------------------------------------------------------------*/

void ATerrainInfo::execPokeTerrain(FFrame& Stack, void* /*Result*/)
{
	FVector WorldLocation(0, 0, 0);
	// Parameters are taken from the script's code stream in the order the script passes them, so
	// these reads can't be swapped, and P_FINISH has to follow the last one.
	Stack.Step(Stack.Object, &WorldLocation);
	P_GET_INT(Radius);
	P_GET_INT(Depth);
	P_FINISH;
	PokeTerrain(WorldLocation, Radius, Depth);
}

namespace
{
const Native GPokeTerrain = ZR_NATIVE(ATerrainInfo, execPokeTerrain);
} // namespace

// The result points to the Native record, not to the function in it. A null or different name
// gives null.
void* appFindEngineTerrainInfoNative(const TCHAR* Name)
{
	if (Name && appStrcmp(Name, TEXT("intATerrainInfoexecPokeTerrain")) == 0)
		return const_cast<Native*>(&GPokeTerrain);
	return nullptr;
}
