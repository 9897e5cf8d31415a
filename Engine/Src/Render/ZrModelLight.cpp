// The lighting build of a level's BSP model: which surfaces get light maps,
// their size and place in the 512 x 512 pages, which static lights reach
// each surface, and one visibility bitmap per (light, light map), filled by
// the light-bitmap batcher (on the device, or by tracing lines).
#include "ZrLightMap.h"
#include "ZrActor.h"
#include "ZrLevel.h"
#include "ZrRebuildTools.h"
#include "ZrTexture.h"
#include "ZrTraceFlags.h"

#include <algorithm>
#include <cmath>

// Empty until the first page starts (nothing is allocated before start-up).
FSurfaceLayout LightMapLayout(0, 0);

namespace
{
// Surfaces with any of these flags get no light map: invisible, 0x10, sky
// backdrops and 0x400000.
constexpr DWORD PF_NoLightMap = 0x400091;
// Surfaces with this flag are lit only by actors with bSpecialLit set, and surfaces without it
// only by the other actors.
constexpr DWORD PF_SpecialLit = 0x00100000;
// The light-map scale a surface without a usable one takes.
constexpr FLOAT DEFAULT_LIGHTMAP_SCALE = 32.f;

UBOOL IsSunlight(const AActor* Light)
{
	return Light->LightEffect == LE_Sunlight;
}

UBOOL IsSkyZone(UObject* Zone)
{
	return Zone && Zone->IsA(ASkyZoneInfo::StaticClass());
}

// Appends L unless it is there already.
void AddUnique(TArray<AActor*>& List, AActor* L)
{
	if (List.FindItemIndex(L) == INDEX_NONE)
		List.AddItem(L);
}

} // namespace

// Orders negative lights after all others; two of the same kind, or a null, compare as equal or as
// ordinary. Illuminate sorts each surface's lights with it before it adds their bitmaps.
INT Compare(AActor* A, AActor* B)
{
	const UBOOL NegA = A && A->LightEffect == LE_Negative, NegB = B && B->LightEffect == LE_Negative;
	return NegA && !NegB ? 1 : NegB && !NegA ? -1 : 0;
}

/*-----------------------------------------------------------------------------
    Pages and light maps.
-----------------------------------------------------------------------------*/

void CreateLightMapTexture(ULevel* Level)
{
	guard(CreateLightMapTexture);
	// The layout describes only the newest page. Replacing it closes the page before to further
	// light maps, so the new layout and the new page must be made together.
	LightMapLayout = FSurfaceLayout(LIGHTMAP_TEXTURE_WIDTH, LIGHTMAP_TEXTURE_WIDTH);
	UModel* Model = Level->Model;
	FLightMapTexture* Page = new (Model->LightMapTextures) FLightMapTexture();
	Page->Level = Level;
	Page->Revision++;
	unguard;
}

// Returns the index of the light map for this surface and zone, making it on first use, or
// INDEX_NONE when there can be none. CreateLightMapTexture must have run before, since a model
// without pages gets no light maps.
INT SetupLightMap(ULevel* Level, INT SurfaceIndex, INT ZoneIndex)
{
	guard(SetupLightMap);
	UModel* Model = Level->Model;
	// Nodes of one surface in the same zone share a light map, while a surface that spans two
	// zones gets one for each.
	for (INT i = 0; i < Model->LightMaps.Num(); i++)
		if (Model->LightMaps(i).SurfaceIndex == SurfaceIndex && Model->LightMaps(i).ZoneIndex == ZoneIndex)
			return i;
	const FBspSurf& Surf = Model->Surfs(SurfaceIndex);
	const FVector Normal = Surf.Plane;
	// A surface without a normal has no plane to lay texels on.
	if (Normal.SizeSquared() < 1e-8f || !Model->LightMapTextures.Num())
		return INDEX_NONE;
	if (Model->LightMaps.Num() >= MAX_MODEL_LIGHTMAPS)
	{
		// Static, so the warning appears once per run of the program and not once per surface.
		static UBOOL Warned = 0;
		if (!Warned)
			GLog->Logf(NAME_Warning, TEXT("SetupLightMap: more than %i light maps; the rest stay unlit"),
			           MAX_MODEL_LIGHTMAPS);
		Warned = 1;
		return INDEX_NONE;
	}
	FVector AX, AY;
	Normal.FindBestAxisVectors(AX, AY);
	// The ranges start inverted, so MinU is still above MaxU afterwards if no valid vertex was
	// found.
	FLOAT MinU = 10000000.f, MinV = 10000000.f, MaxU = -10000000.f, MaxV = -10000000.f;
	// All nodes of the surface count, whatever their zone, so the light map covers the whole
	// surface.
	for (INT n = 0; n < Model->Nodes.Num(); n++)
	{
		const FBspNode& Node = Model->Nodes(n);
		if (Node.SurfaceIndex != SurfaceIndex)
			continue;
		for (INT v = 0; v < Node.NumVertices; v++)
		{
			const INT VertIndex = Node.VertexPoolIndex + v;
			if (!Model->Verts.IsValidIndex(VertIndex) || !Model->Points.IsValidIndex(Model->Verts(VertIndex).PointIndex))
				continue;
			const FVector& P = Model->Points(Model->Verts(VertIndex).PointIndex);
			MinU = std::min(MinU, P | AX);
			MaxU = std::max(MaxU, P | AX);
			MinV = std::min(MinV, P | AY);
			MaxV = std::max(MaxV, P | AY);
		}
	}
	if (MinU > MaxU)
		MinU = MaxU = MinV = MaxV = 0.f;

	const INT Index = Model->LightMaps.Num();
	FLightMap* L = new (Model->LightMaps) FLightMap();
	L->Level = Level;
	L->SurfaceIndex = SurfaceIndex;
	L->ZoneIndex = ZoneIndex;
	L->Revision++;

	// Sizes: the extent in texels plus a one-texel border on each side,
	// rounded up to the format's block; the scale doubles until both fit.
	const INT A = appRebuildLightMapSetting() == TEXF_RGBA8 ? 1 : 8;
	FLOAT Scale = Surf.LightMapScale;
	// SizeFor only ends because doubling enlarges the scale. A zero would stay zero however often
	// it was doubled.
	if (!std::isfinite(Scale) || Scale <= 0.f)
		Scale = DEFAULT_LIGHTMAP_SCALE;
	// Scale is captured by reference, so a doubling for the width also holds for the height. A
	// doubling for the height does not change the width again, which is why the texel sizes are
	// worked out per axis below.
	auto SizeFor = [&](FLOAT Extent)
	{
		for (;;)
		{
			const INT Cells = appCeil(Extent / Scale);
			// An extent of 300 at scale 32 needs 10 cells, and 12 with the border. Blocks of 8
			// make that (10 + 8 + 1) / 8 * 8 = 16; with A = 1 it stays 12.
			const INT Size = (Cells + A + 1) / A * A;
			if (Size <= LIGHTMAP_MAX_SIZE && Cells >= 0)
				return Size;
			Scale *= 2.f;
		}
	};
	L->SizeX = SizeFor(MaxU - MinU);
	L->SizeY = SizeFor(MaxV - MinV);

	// Texel sizes from the sizes; a zero extent takes the scale instead.
	FLOAT DU = (MaxU - MinU) / FLOAT(L->SizeX - 2), DV = (MaxV - MinV) / FLOAT(L->SizeY - 2);
	// A zero extent gives 0 / 6 = 0 with blocks of 8, but 0 / 0, not a number, with A = 1, where
	// the size is just the border. The negated test catches both.
	if (!(DU > 0.f) || !std::isfinite(DU))
		DU = Scale;
	if (!(DV > 0.f) || !std::isfinite(DV))
		DV = Scale;
	const FVector AZ = AX ^ AY;
	FMatrix& M = L->WorldToLightMap;
	M = FMatrix();
	for (INT i = 0; i < 3; i++)
	{
		// Points are row vectors, so each column holds one axis. U and V are divided by the texel
		// size, while the third column keeps world units.
		M.M[i][0] = AX[i] / DU;
		M.M[i][1] = AY[i] / DV;
		M.M[i][2] = AZ[i];
	}
	// The offset puts the lowest point at texel 1, inside the border. With MinU 100 and DU 10 it
	// is -9, and a point at 100 lands on 10 - 9 = 1.
	M.M[3][0] = -(MinU - DU) / DU;
	M.M[3][1] = -(MinV - DV) / DV;
	M.M[3][3] = 1.f;

	// A full page leads to a new one and a second try. A light map that does not fit even an empty
	// page is a fatal error.
	if (!LightMapLayout.AddSurface(&L->OffsetX, &L->OffsetY, L->SizeX, L->SizeY))
	{
		CreateLightMapTexture(Level);
		L = &Model->LightMaps(Index);
		if (!LightMapLayout.AddSurface(&L->OffsetX, &L->OffsetY, L->SizeX, L->SizeY))
			appFailAssert("LightMapLayout.AddSurface(&LightMap->OffsetX,&LightMap->OffsetY,LightMap->SizeX,LightMap->SizeY)",
			              "ZrModelLight", __LINE__);
	}
	// The layout belongs to the last page, so that is where the light map was placed.
	L->TextureIndex = Model->LightMapTextures.Num() - 1;
	Model->LightMapTextures(L->TextureIndex).LightMaps.AddItem(Index);

	// The world steps of the texels, then the whole frame moved onto the
	// surface plane along the texels' normal.
	const FMatrix Inverse = L->WorldToLightMap.Inverse();
	// The last row of the inverse is the world position of texel (0, 0), and the first two rows
	// are the world steps of one texel in X and Y.
	L->Origin = FVector(Inverse.M[3][0], Inverse.M[3][1], Inverse.M[3][2]);
	L->XAxis = FVector(Inverse.M[0][0], Inverse.M[0][1], Inverse.M[0][2]);
	L->YAxis = FVector(Inverse.M[1][0], Inverse.M[1][1], Inverse.M[1][2]);
	FVector C = L->XAxis ^ L->YAxis;
	// Texel axes that are nearly parallel give a zero vector here. CN is then 0, and the move onto
	// the plane, which divides by it, is left out.
	C = C.SizeSquared() < 1e-8f ? FVector(0, 0, 0) : C.SafeNormal();
	const FLOAT CN = C | Normal;
	if (CN != 0.f)
	{
		const FLOAT K = 1.f / CN;
		// The origin is a point, so its distance from the plane is removed, W included. The axes
		// are directions and lose only their part along the normal.
		L->Origin -= C * (((Normal | L->Origin) - Surf.Plane.W) * K);
		L->XAxis -= C * ((Normal | L->XAxis) * K);
		L->YAxis -= C * ((Normal | L->YAxis) * K);
	}
	return Index;
	unguard;
}

/*-----------------------------------------------------------------------------
    Which lights reach which surface.
-----------------------------------------------------------------------------*/

void CalculateLeafLights(UModel* Model, INT LeafIndex, TArray<AActor*>* Lights)
{
	guard(CalculateLeafLights);
	if (!Model->Leaves.IsValidIndex(LeafIndex))
		return;
	// LightList is the start of a run in Model->Lights that ends at a null entry. A negative start
	// gives no lights, and the end of the array also stops the run.
	for (INT i = Model->Leaves(LeafIndex).LightList; i >= 0 && i < Model->Lights.Num() && Model->Lights(i); i++)
	{
		AActor* Light = static_cast<AActor*>(Model->Lights(i));
		// Dynamic lights and actors being deleted get no bitmaps, so they are left out at the
		// source.
		if (!Light->bDynamicLight && !Light->bDeleteMe)
			Lights->AddItem(Light);
	}
	unguard;
}

// Tests each candidate in Lights against one node and adds those that reach it to the list of the
// node's surface. SurfaceLights must point to one list per surface, as it is indexed without a
// check.
void CalculateSurfaceLights(UModel* Model, INT NodeIndex, TArray<AActor*>* Lights, TArray<AActor*>* SurfaceLights)
{
	guard(CalculateSurfaceLights);
	const FBspNode& Node = Model->Nodes(NodeIndex);
	if (!Model->Surfs.IsValidIndex(Node.SurfaceIndex))
		return;
	const FBspSurf& Surf = Model->Surfs(Node.SurfaceIndex);
	const FVector N = Surf.Plane;
	const UBOOL bTwoSided = (Surf.PolyFlags & PF_TwoSided) != 0;
	const UBOOL bSpecialLit = (Surf.PolyFlags & PF_SpecialLit) != 0;
	for (AActor* L : *Lights)
	{
		if (UBOOL(L->bSpecialLit) != bSpecialLit)
			continue;
		UBOOL bAdd = 0;
		if (IsSunlight(L))
		{
			if (!L->Level)
				continue;
			// A sun in a sky zone reaches nodes of every zone; any other sun only those that
			// border its own zone on the lit side.
			const FPointRegion Region = Model->PointRegion(L->Level, L->Location);
			const UBOOL bSky = IsSkyZone(Region.Zone);
			// Negative when the sun shines against the normal, onto the front: a floor with normal
			// (0, 0, 1) and a sun pointing straight down give -1. The back is lit only on
			// two-sided surfaces.
			const FLOAT DN = L->Rotation.Vector() | N;
			if ((bSky || Node.Zones[1] == Region.ZoneNumber) && DN < 0.f)
				bAdd = 1;
			else if ((bSky || Node.Zones[0] == Region.ZoneNumber) && DN > 0.f && bTwoSided)
				bAdd = 1;
		}
		else
		{
			// The light's sphere must overlap the node's: radius 300 and a bound of 100 reach up
			// to 400 between the centres. A one-sided surface also needs the light in front of its
			// plane.
			const FLOAT Reach = L->WorldLightRadius() + Node.SphereBound.W;
			bAdd = (L->Location - FVector(Node.SphereBound)).SizeSquared() < Reach * Reach &&
			       (bTwoSided || (N | L->Location) - Surf.Plane.W > 0.f);
		}
		if (bAdd)
			AddUnique(SurfaceLights[Node.SurfaceIndex], L);
	}
	unguard;
}

void CalculateNodeLights(UModel* Model, INT NodeIndex, TArray<AActor*>* Lights, TArray<AActor*>* SurfaceLights)
{
	guard(CalculateNodeLights);
	// The tree is walked front side, back side, then the node, with a stack
	// of its own: each node's list waits in NodeLights until its parent
	// takes it.
	if (!Model->Nodes.IsValidIndex(NodeIndex))
		return;
	TArray<TArray<AActor*>> NodeLights;
	NodeLights.AddZeroed(Model->Nodes.Num());
	struct FStep
	{
		INT Node;
		INT Stage;
	};
	TArray<FStep> Stack;
	Stack.AddItem({NodeIndex, 0});
	// Each node takes three steps, one per side and one for itself, so a sound tree ends within
	// the limit, and a looped one cannot run on forever.
	const INT StepLimit = 4 * Model->Nodes.Num() + 4;
	for (INT Steps = 0; Stack.Num() && Steps < StepLimit; Steps++)
	{
		FStep& Top = Stack.Last();
		const FBspNode& Node = Model->Nodes(Top.Node);
		if (Top.Stage < 2)
		{
			// Stage 0 the front side (child 1), stage 1 the back (child 0).
			const INT Side = Top.Stage == 0 ? 1 : 0;
			// Top refers into Stack, which may move when an item is added, so the stage is raised
			// before the push and Top is not used after it.
			Top.Stage++;
			if (Node.Leaves[Side] == INDEX_NONE && Model->Nodes.IsValidIndex(Node.Children[Side]))
				Stack.AddItem({Node.Children[Side], 0});
			continue;
		}
		// Copied before the pop, which ends the life of Top.
		const INT Index = Top.Node;
		Stack.Pop();
		TArray<AActor*> Front, Back;
		for (INT Side = 1; Side >= 0; Side--)
		{
			TArray<AActor*>& List = Side ? Front : Back;
			if (Node.Leaves[Side] != INDEX_NONE)
				CalculateLeafLights(Model, Node.Leaves[Side], &List);
			else if (Model->Nodes.IsValidIndex(Node.Children[Side]))
				List = NodeLights(Node.Children[Side]);
			// The child's list has been taken over, so its memory is released. Only lists still
			// waiting for a parent remain.
			if (Model->Nodes.IsValidIndex(Node.Children[Side]))
				NodeLights(Node.Children[Side]).Empty();
		}
		// Children[2] links the nodes in the same plane. The walk above never visits them through
		// this link, so they are lit here with the first node's lists; Count stops a looped chain.
		for (INT n = Index, Count = 0; n != INDEX_NONE && Model->Nodes.IsValidIndex(n) && Count < Model->Nodes.Num();
		     n = Model->Nodes(n).Children[2], Count++)
		{
			CalculateSurfaceLights(Model, n, &Front, SurfaceLights);
			const INT S = Model->Nodes(n).SurfaceIndex;
			if (Model->Surfs.IsValidIndex(S) && (Model->Surfs(S).PolyFlags & PF_TwoSided))
				CalculateSurfaceLights(Model, n, &Back, SurfaceLights);
		}
		// The start node writes to the caller's list, which so ends up with every light found
		// below it. AddUnique is needed because one light may be listed in many leaves.
		TArray<AActor*>& Out = Index == NodeIndex ? *Lights : NodeLights(Index);
		for (AActor* L : Front)
			AddUnique(Out, L);
		for (AActor* L : Back)
			AddUnique(Out, L);
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    The build.
-----------------------------------------------------------------------------*/

void UModel::CompressLightmaps() {}

// With ChangedOnly zero, all pages and light maps are laid out again. Otherwise the layout stays
// and only bitmaps of changed or deleted lights are replaced or dropped. Only the level's own
// model is accepted.
void UModel::Illuminate(AActor* Owner, INT ChangedOnly)
{
	guard(UModel::Illuminate);
	ULevel* Level = Owner ? Owner->XLevel : nullptr;
	if (!Level || Level->Model != this || !Nodes.Num())
		return;
	const DOUBLE StartSeconds = appSeconds();
	if (GWarn)
		GWarn->BeginSlowTask(TEXT("Illuminating BSP"), 1);

	FLightBitmapBatcher Batcher;
	Batcher.Model = this;
	Batcher.Level = Level;
	Batcher.OpenLightingViewport();

	DirtyLightMaps.Empty();
	if (!ChangedOnly)
	{
		LightMaps.Empty();
		LightMapTextures.Empty();
		// The layout loop below goes section by section, so without sections no node would get a
		// light map.
		if (!Sections.Num())
			BuildRenderData();
		for (INT n = 0; n < Nodes.Num(); n++)
			Nodes(n).LightMapIndex = INDEX_NONE;
		for (INT s = 0; s < Sections.Num(); s++)
			Sections(s).LightMapTexture = INDEX_NONE;
		CreateLightMapTexture(Level);
		const INT Zones = std::clamp(NumZones, 1, INT(FBSPNODE_MAX_ZONES));
		// Going by section, then zone, then node places the light maps of one section in the pages
		// one after another. A node belongs to the zone on its front side, Zones[1].
		for (INT s = 0; s < Sections.Num(); s++)
			for (INT z = 0; z < Zones; z++)
				for (INT n = 0; n < Nodes.Num(); n++)
				{
					FBspNode& Node = Nodes(n);
					if (Node.Zones[1] != z || Node.SectionIndex != s || !Surfs.IsValidIndex(Node.SurfaceIndex) ||
					    (Surfs(Node.SurfaceIndex).PolyFlags & PF_NoLightMap))
						continue;
					Node.LightMapIndex = SetupLightMap(Level, Node.SurfaceIndex, z);
				}
	}

	// Every static light of the level, by surface.
	TArray<AActor*> AllLights;
	TArray<TArray<AActor*>> SurfaceLights;
	// One list per surface, even when empty, because the light walk indexes the raw array by
	// surface.
	SurfaceLights.AddZeroed(Surfs.Num());
	CalculateNodeLights(this, 0, &AllLights, SurfaceLights.GetData());

	QWORD Rays = 0;
	for (INT i = 0; i < LightMaps.Num(); i++)
	{
		if (GWarn)
			GWarn->StatusUpdatef(i, LightMaps.Num(), TEXT("Illuminating BSP"));
		FLightMap& L = LightMaps(i);
		FLightMapTexture* Page = LightMapTextures.IsValidIndex(L.TextureIndex) ? &LightMapTextures(L.TextureIndex) : nullptr;
		auto Bump = [&]()
		{
			LightMaps(i).Revision++;
			if (Page)
				Page->Revision++;
		};
		L.DynamicLights.Empty();
		// Runs downwards so that a removal does not skip an entry. A changed light that still
		// reaches the surface gets a new bitmap below; a deleted one does not, as the leaf lists
		// left it out.
		if (ChangedOnly)
			for (INT b = L.Bitmaps.Num() - 1; b >= 0; b--)
			{
				AActor* Light = static_cast<AActor*>(L.Bitmaps(b).LightActor);
				if (Light && (Light->bLightChanged || Light->bDeleteMe))
				{
					L.Bitmaps.Remove(b);
					Bump();
				}
			}
		if (!SurfaceLights.IsValidIndex(L.SurfaceIndex))
			continue;
		TArray<AActor*>& List = SurfaceLights(L.SurfaceIndex);
		Sort(List.GetData(), List.Num());
		for (AActor* Light : List)
		{
			if (ChangedOnly && !Light->bLightChanged)
				continue;
			FLightMap& Map = LightMaps(i);
			FLightBitmap* B = new (Map.Bitmaps) FLightBitmap();
			B->LightActor = Light;
			appLightMapLightBounds(Map, Surfs(Map.SurfaceIndex), Light->Location, Light->WorldLightRadius(),
			                       IsSunlight(Light), 1.05f, B->MinX, B->MinY, B->MaxX, B->MaxY);
			B->SizeX = B->MaxX - B->MinX + 1;
			B->SizeY = B->MaxY - B->MinY + 1;
			// One bit per texel, with each row rounded up to whole bytes: a width of 13 takes (13
			// + 7) / 8 = 2 bytes.
			B->Stride = (B->SizeX + 7) / 8;
			B->Bits.AddZeroed(B->SizeY * B->Stride);
			// Passed as indexes because the bitmap array may move when the next light adds to it.
			Batcher.AddBitmap(i, Map.Bitmaps.Num() - 1);
			Bump();
			Rays += QWORD(B->SizeX) * QWORD(B->SizeY);
		}
	}
	// Must come before the search for empty bitmaps. Bitmaps still waiting in the batcher would be
	// all zero and be removed, and the indexes it holds would shift.
	Batcher.Flush();
	for (FLightMap& L : LightMaps)
		for (INT b = L.Bitmaps.Num() - 1; b >= 0; b--)
		{
			UBOOL bAny = 0;
			for (BYTE Byte : L.Bitmaps(b).Bits)
				bAny |= Byte != 0;
			// A light that reaches no texel needs no bitmap.
			if (!bAny)
				L.Bitmaps.Remove(b);
		}

	Batcher.CloseLightingViewport();
	// Only the full build gives nodes new light map indexes, so only it clears the render data.
	if (!ChangedOnly)
		ClearRenderData(nullptr);
	if (GWarn)
		GWarn->EndSlowTask();
	// Rays counts the texels of all bitmaps in 64 bits, so it is capped to fit the 32-bit format.
	GLog->Logf(TEXT("UModel::Illuminate: %u rays, %f seconds"), DWORD(std::min<QWORD>(Rays, 0xFFFFFFFFu)),
	           appSeconds() - StartSeconds);
	unguard;
}
