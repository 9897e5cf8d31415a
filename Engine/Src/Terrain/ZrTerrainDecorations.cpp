// Terrain decorations: static meshes placed over a sector's quads by a
// density map, seeded by the layer's seed and the sector's index so that
// the same terrain always grows the same decorations; drawn with distance
// fading, sector by sector, back to front or front to back.
#include "ZrTerrain.h"
#include "ZrTerrainPrivate.h"

#include "ZrActorRecords.h"
#include "ZrEngineShells.h"
#include "ZrEngineStats.h"
#include "ZrLevel.h"
#include "ZrMaterial.h"
#include "ZrModifier.h"
#include "ZrRenderDevice.h"
#include "ZrRotatorAxes.h"
#include "ZrSceneNode.h"
#include "ZrSceneVisibility.h"
#include "ZrShader.h"
#include "ZrStaticMesh.h"
#include "ZrTexture.h"

#include <algorithm>

// Flips the direction of the sector sort in RenderDecorations; it is a global because the
// comparing lambda there captures nothing.
INT IntSortOrder = 1;
INT DecoSortOrder = 1;

// Decorations by their sort keys in DecoSortOrder's direction.
INT Compare(FDecoInfo& A, FDecoInfo& B)
{
	return DecoSortOrder * ((A.SortKey > B.SortKey) - (A.SortKey < B.SortKey));
}

namespace
{
// A value of a range: Max + (Min - Max) r.
FLOAT DecoValue(const FDecoRange& R)
{
	// r = 0 gives Max and r = 1 gives Min. Each call takes one number from the seeded sequence, so
	// adding, dropping or reordering calls moves the decorations placed after it in the sector.
	return R.Max + (R.Min - R.Max) * appSRand();
}

// DecorationWarnings' bit for the layer count (bit L is layer L's).
constexpr DWORD DECO_WARNED_LAYER_COUNT = 1u << 31;

// Placement data that fits DecoLayers and Sectors.
UBOOL DecoDataFits(const ATerrainInfo* T)
{
	// An empty layer list passes with empty data, which is why RenderDecorations also tests
	// DecoLayerData.Num() before it reads layer 0.
	if (T->DecoLayerData.Num() != T->DecoLayers.Num())
		return 0;
	for (const FDecorationLayerData& D : T->DecoLayerData)
		if (D.Sectors.Num() != T->Sectors.Num())
			return 0;
	return 1;
}
} // namespace

// Replaces what one sector holds in each layer. Since the random sequence restarts for each layer
// and sector, a sector can be placed again alone without disturbing its neighbours.
void ATerrainInfo::UpdateDecorations(INT SectorIndex)
{
	guard(ATerrainInfo::UpdateDecorations);
	if (!Sectors.IsValidIndex(SectorIndex) || !Sectors(SectorIndex))
		return;
	if (!DecoDataFits(this))
	{
		// A mismatch resets the data of every sector, not just this one; the others stay empty
		// until they are updated in turn.
		DecoLayerData.Empty(DecoLayers.Num());
		for (INT L = 0; L < DecoLayers.Num(); L++)
		{
			FDecorationLayerData* D = new (DecoLayerData) FDecorationLayerData();
			D->Sectors.Empty(Sectors.Num());
			for (INT s = 0; s < Sectors.Num(); s++)
				new (D->Sectors) FDecoSectorInfo();
		}
	}
	UTerrainSector* S = Sectors(SectorIndex);
	const INT MX = MapSizeX;
	const INT NumLayers = std::min(DecoLayers.Num(), INT(TERRAIN_MAX_DECO_LAYERS));
	if (DecoLayers.Num() > NumLayers && !(DWORD(DecorationWarnings) & DECO_WARNED_LAYER_COUNT))
	{
		GLog->Logf(NAME_Warning, TEXT("Terrain %s: %i decoration layers; only the first %i are placed"), GetName(),
		           DecoLayers.Num(), NumLayers);
		DecorationWarnings = INT(DWORD(DecorationWarnings) | DECO_WARNED_LAYER_COUNT);
	}
	// Nothing is drawn on a dedicated server.
	const UBOOL bDedicated = Level && Level->NetMode == NM_DedicatedServer;
	// The sector's fixed share of the terrain's decorations: what it holds
	// never depends on the other sectors.
	INT SectorLeft = INT(TERRAIN_MAX_TERRAIN_DECORATIONS) / std::max(Sectors.Num(), 1);
	// Widened to 64 bits before multiplying, so that a large map can't overflow the product here
	// or in the test against TERRAIN_MAX_DECO_TRIES.
	const SQWORD TerrainQuads = SQWORD(std::max(MX - 1, 0)) * std::max(MapSizeY - 1, 0);
	for (INT L = 0; L < DecoLayers.Num(); L++)
	{
		FDecorationLayer& Layer = DecoLayers(L);
		FDecoSectorInfo& D = DecoLayerData(L).Sectors(SectorIndex);
		// Emptied before the checks below, so a layer that lost its mesh or density map also loses
		// its old decorations. Location and Radius are set even for skipped layers, because
		// RenderDecorations orders sectors by layer 0's Location whether or not that layer draws.
		D.Decorations.Empty();
		D.Location = S->Location;
		D.Radius = S->Radius;
		if (L >= NumLayers || bDedicated || !Layer.StaticMesh || !Layer.DensityMap)
			continue;
		// Placement reads the vertices at hx + 1 and hy + 1, so the far edge must be inside the
		// map: with MX = 128, offset 112 and 15 quads reach vertex 127 and pass, while 16 quads
		// would reach 128 and are skipped.
		if (SQWORD(S->OffsetX) + S->QuadsX >= MX || SQWORD(S->OffsetY) + S->QuadsY >= MapSizeY ||
		    Vertices.Num() < MX * MapSizeY)
			continue;
		// One warning a layer, whichever cap it meets first; the text is
		// made only for that one (the caps are met in every sector).
		auto WarnCapped = [&](auto&& Text)
		{
			if (DWORD(DecorationWarnings) & (1u << L))
				return;
			GLog->Logf(NAME_Warning, TEXT("Terrain %s: decoration layer %i capped: %s"), GetName(), L, *Text());
			DecorationWarnings = INT(DWORD(DecorationWarnings) | (1u << L));
		};
		INT Tries = std::clamp(Layer.TriesPerQuad, 0, INT(TERRAIN_MAX_TRIES_PER_QUAD));
		// The cap is worked out from the whole terrain's quads, so the layer gets the same density
		// in each sector. The division rounds down and can leave zero tries on a very large map.
		if (TerrainQuads > 0 && SQWORD(Tries) * TerrainQuads > TERRAIN_MAX_DECO_TRIES)
		{
			const INT Asked = Tries;
			Tries = INT(TERRAIN_MAX_DECO_TRIES / TerrainQuads);
			WarnCapped(
			    [&]
			    {
				    return FString::Printf(TEXT("%i tries a quad, not %i (%i tries over the terrain at most)"), Tries,
				                           Asked, INT(TERRAIN_MAX_DECO_TRIES));
			    });
		}
		// Layers draw on the sector's share in order, so an early dense layer can leave little or
		// nothing for later ones.
		const INT Limit = std::min(INT(TERRAIN_MAX_DECORATIONS), SectorLeft);
		// Room for what the tries can place, trimmed to what they did: a
		// sector holds no more than its decorations.
		D.Decorations.Empty(INT(std::min(SQWORD(Limit), SQWORD(Tries) * S->QuadsX * S->QuadsY)));
		// The sum is unsigned so that it wraps instead of overflowing.
		appSRandInit(INT(DWORD(Layer.Seed) + DWORD(SectorIndex)));
		INT n = 0;
		UBOOL bFull = 0;
		FTerrainVertexStream* Stream =
		    VertexStreams.IsValidIndex(S->StreamIndex) ? &VertexStreams(S->StreamIndex) : nullptr;
		for (INT y = 0; y < S->QuadsY && !bFull; y++)
			for (INT x = 0; x < S->QuadsX && !bFull; x++)
			{
				const INT hx = S->OffsetX + x, hy = S->OffsetY + y;
				// A skipped quad takes no random numbers, so hiding or showing one shifts the
				// placements in the quads that follow it.
				if (!Layer.PlaceOnHiddenQuads && !QuadVisible(hx, hy))
					continue;
				for (INT t = 0; t < Tries; t++)
				{
					const INT a = GetLayerAlpha(hx, hy, 0, Layer.DensityMap);
					// Drawn in separate statements to fix their order. With alpha 128 and a scale
					// of 0.5 the chance is 128 / 255 * 0.5, about 0.25; alpha 0 never places
					// anything.
					const FLOAT r1 = appSRand();
					const FLOAT m = DecoValue(Layer.DensityScaleRange);
					if (!(r1 < a * (1.f / 255.f) * m))
						continue;
					// Tested only after a try has succeeded, so a sector that is exactly full
					// gives no warning until a further decoration is turned away.
					if (D.Decorations.Num() >= Limit)
					{
						if (Limit == SectorLeft)
							WarnCapped(
							    [&]
							    {
								    return FString::Printf(TEXT("%i decorations in sector %i, what its layers leave of "
								                                "the sector's share of the %i a terrain holds"),
								                           Limit, SectorIndex, INT(TERRAIN_MAX_TERRAIN_DECORATIONS));
							    });
						else
							WarnCapped([&] { return FString::Printf(TEXT("%i decorations a sector at most"), Limit); });
						// The break leaves only the loop over tries; bFull ends the two loops over
						// quads.
						bFull = 1;
						break;
					}
					FDecoInfo& E = D.Decorations(D.Decorations.AddZeroed());
					auto P = [&](INT i, INT j) { return Vertices(i + j * MX); };
					const FLOAT r3 = appSRand(), r4 = appSRand();
					FVector e1, e2, Point;
					// The quad is split along the diagonal from (hx, hy) to (hx + 1, hy + 1), and
					// each half gets corner weights that are not negative and add up to 1. With r3
					// = 0.25 and r4 = 0.75 they are 0.25 for (hx, hy), 0.25 for (hx + 1, hy + 1)
					// and 0.5 for (hx, hy + 1).
					if (r3 <= r4)
					{
						e1 = P(hx, hy) - P(hx, hy + 1);
						e2 = P(hx + 1, hy + 1) - P(hx, hy + 1);
						Point = P(hx, hy + 1) + e1 * r3 + e2 * (1.f - r4);
					}
					else
					{
						e1 = P(hx, hy) - P(hx + 1, hy);
						e2 = P(hx + 1, hy + 1) - P(hx + 1, hy);
						Point = P(hx + 1, hy) + e1 * (1.f - r3) + e2 * r4;
					}
					// The two halves give cross products of opposite sign, so the normal is first
					// turned upwards and only then flipped for an inverted terrain. A degenerate
					// triangle leaves a zero normal.
					FVector N = e1 ^ e2;
					const FLOAT NS = N.SizeSquared();
					N = NS >= 1e-8f ? N * (1.f / appSqrt(NS)) : FVector(0, 0, 0);
					if (N.Z < 0)
						N = -N;
					if (bInverted)
						N = -N;
					const FVector U = Layer.FollowSlope ? N : FVector(0, 0, bInverted ? -1.f : 1.f);
					E.Rotation = U.Rotation();
					// Rotation() aims the X axis along U; taking off a quarter turn of pitch
					// (16384 of 65536) brings the mesh's Z axis there instead. For U = (0, 0, 1)
					// the pitch returns to 0 and the mesh stands upright.
					E.Rotation.Pitch -= 16384;
					if (Layer.RandomHeading)
						E.Rotation.Yaw = appTrunc(appSRand() * 65535.f);
					E.Location = Point + U * DecoNormalOffset;
					E.Scale.X = DecoValue(Layer.ScaleRangeX);
					E.Scale.Y = DecoValue(Layer.ScaleRangeY);
					E.Scale.Z = DecoValue(Layer.ScaleRangeZ);
					// The placement number becomes the key's lower half; RenderDecorations later
					// puts the distance above it.
					E.SortKey = n++;
					if (Layer.ScaleMap)
					{
						// Each channel scales one axis, and 255 leaves it unchanged. A map can
						// therefore only shrink a decoration, so the reach computed when drawing
						// still holds.
						const FColor C = GetTextureColor(hx, hy, Layer.ScaleMap);
						E.Scale = FVector(E.Scale.X * C.R / 255.f, E.Scale.Y * C.G / 255.f, E.Scale.Z * C.B / 255.f);
					}
					// Stream rows are one vertex longer than the quads: with QuadsX = 16, x = 2
					// and y = 3 give VertexOffset + 53.
					const INT k = S->VertexOffset + x + y * (S->QuadsX + 1);
					if (Layer.DisregardTerrainLighting)
						E.Color = FColor(127, 127, 127, 255);
					else
						E.Color = Stream && Stream->Vertices.IsValidIndex(k) ? Stream->Vertices(k).Color
						                                                     : FColor(255, 255, 255, 255);
					if (Layer.ColorMap)
					{
						const FColor C = GetTextureColor(hx, hy, Layer.ColorMap);
						E.Color.R = BYTE(E.Color.R * C.R / 255);
						E.Color.G = BYTE(E.Color.G * C.G / 255);
						E.Color.B = BYTE(E.Color.B * C.B / 255);
					}
				}
			}
		D.Decorations.Shrink();
		SectorLeft -= D.Decorations.Num();
	}
	unguard;
}

namespace
{
UColorModifier* GDecoColorModifier = nullptr;
UShader* GDecoWireframeShader = nullptr;

const FSphere DecoZeroSphere(FVector(0, 0, 0), 0.f);

// Scale, then rotation, then translation.
FMatrix DecoMatrix(const FDecoInfo& E)
{
	FVector X, Y, Z;
	// Rows hold the scaled axes and the last row the location, the layout for row vectors
	// multiplied from the left.
	appRotatorAxes(E.Rotation, X, Y, Z);
	X *= E.Scale.X;
	Y *= E.Scale.Y;
	Z *= E.Scale.Z;
	FMatrix M;
	M.M[0][0] = X.X, M.M[0][1] = X.Y, M.M[0][2] = X.Z, M.M[0][3] = 0.f;
	M.M[1][0] = Y.X, M.M[1][1] = Y.Y, M.M[1][2] = Y.Z, M.M[1][3] = 0.f;
	M.M[2][0] = Z.X, M.M[2][1] = Z.Y, M.M[2][2] = Z.Z, M.M[2][3] = 0.f;
	M.M[3][0] = E.Location.X, M.M[3][1] = E.Location.Y, M.M[3][2] = E.Location.Z, M.M[3][3] = 1.f;
	return M;
}

// Distances in the sort keys' upper half; keys are 64 bits so that an
// index of 16 bits or more and distances of 32768 or more keep their order
// (below both, the order of the packed 32-bit keys).
SQWORD SectorKey(INT Index, FLOAT Distance)
{
	// Sector 3 at distance 100.7 gives 100 in the upper half and 3 in the lower, so equal whole
	// distances fall back on the index.
	return SQWORD(Index) + (SQWORD(std::max(appTrunc(Distance), 0)) << 32);
}
SQWORD DecoKey(SQWORD Key, FLOAT Distance)
{
	// The old distance is masked off first, so the same key can be updated every frame without
	// losing its placement number.
	return (SQWORD(std::max(appTrunc(Distance), 0)) << 32) | (Key & 0xFFFFFFFF);
}
} // namespace

void ATerrainInfo::RenderDecorations(FLevelSceneNode* SceneNode, FRenderInterface* RI, FVisibilityInterface* Visibility)
{
	guard(ATerrainInfo::RenderDecorations);
	if (!HeightMap || !DecoLayers.Num() || !SceneNode || !RI || !Visibility)
		return;
	if (GIsEditor && IsHiddenInEditor())
		return;
	// Must come before HasUsableData, which judges the state this call leaves behind.
	CheckComputeDataOnLoad();
	if (!HasUsableData() || !DecoDataFits(this) || !DecoLayerData.Num())
		return;
	UViewport* Viewport = SceneNode->Viewport;
	const UBOOL bWire = Viewport && Viewport->IsWire();
	const INT Mode = Viewport && Viewport->Actor ? appPlayerViewFacts(Viewport->Actor).RendMap : 5;
	const FVector& Origin = SceneNode->ViewLocation;
	// 3. The largest reach of a decoration.
	FLOAT Reach = 0.f;
	// Half the longest box side times the largest scale: a 100 x 60 x 200 box at up to 1.5 reaches
	// 150. It widens the visibility and distance tests below.
	for (const FDecorationLayer& L : DecoLayers)
	{
		if (!L.StaticMesh)
			continue;
		const FBox& B = L.StaticMesh->BoundingBox;
		const FVector H = (B.Max - B.Min) * 0.5f;
		const FLOAT h = std::max({H.X, H.Y, H.Z});
		const FLOAT s = std::max({L.ScaleRangeX.Min, L.ScaleRangeX.Max, L.ScaleRangeY.Min, L.ScaleRangeY.Max,
		                          L.ScaleRangeZ.Min, L.ScaleRangeZ.Max});
		Reach = std::max(Reach, h * s);
	}
	// 4, 5. Sector order by layer 0's sort mode.
	TArray<SQWORD> Keys;
	for (INT i = 0; i < Sectors.Num(); i++)
		Keys.AddItem(SectorKey(i, (DecoLayerData(0).Sectors(i).Location - Origin).Size()));
	const BYTE SectorSort = DecoLayers(0).SortMode;
	// With mode 0 the keys stay in index order, and the loop below then runs from the last sector
	// to the first.
	if (SectorSort)
	{
		IntSortOrder = SectorSort == 2 ? -1 : 1;
		// Compared rather than subtracted, as a 64-bit difference need not fit the INT result. The
		// loop below walks from the end, so ascending keys draw the farthest sector first and mode
		// 2 the nearest.
		Sort(Keys.GetData(), Keys.Num(), [](SQWORD A, SQWORD B) { return IntSortOrder * ((A > B) - (A < B)); });
	}
	INT Triangles = 0, Decorations = 0;
	for (INT k = Keys.Num() - 1; k >= 0; k--)
	{
		const INT s = INT(Keys(k) & 0xFFFFFFFF);
		UTerrainSector* S = Sectors.IsValidIndex(s) ? Sectors(s) : nullptr;
		if (!S)
			continue;
		FBox Grown = S->BoundingBox;
		Grown.Min -= FVector(Reach, Reach, Reach);
		Grown.Max += FVector(Reach, Reach, Reach);
		if (!Visibility->Visible(Grown))
			continue;
		for (INT l = 0; l < DecoLayers.Num(); l++)
		{
			FDecorationLayer& Layer = DecoLayers(l);
			if (!Layer.StaticMesh || !Layer.DensityMap || !Layer.LayerEnabled)
				continue;
			FDecoSectorInfo& D = DecoLayerData(l).Sectors(s);
			// Rejects a whole sector before any per-decoration work: with a fade end of 4000, a
			// reach of 150 and a radius of 1000, it is skipped beyond 5150.
			const FLOAT Far = Layer.FadeDistanceRange.Max + Reach + D.Radius;
			if (!D.Decorations.Num() || (D.Location - Origin).SizeSquared() > Far * Far)
				continue;
			const FLOAT Min = Layer.FadeDistanceRange.Min, Max = Layer.FadeDistanceRange.Max;
			// Avoids dividing by zero; when Max equals Min, whatever passes the distance test gets
			// full strength and K goes unused.
			const FLOAT K = Max == Min ? 1.f : 1.f / (Max - Min);
			INT Visible = 0;
			for (FDecoInfo& E : D.Decorations)
			{
				E.Distance = (E.Location - Origin).Size();
				if (E.Distance <= Max)
				{
					// Fading from 1000 to 3000, a decoration at 1500 gets 1 - 500 / 2000 = 0.75.
					// Those past Max are marked -1, which the draw loop skips.
					E.FrameFade = E.Distance <= Min ? 1.f : 1.f - (E.Distance - Min) * K;
					// The distance in the upper half; the index below.
					E.SortKey = DecoKey(E.SortKey, E.Distance);
					Visible++;
				}
				else
					E.FrameFade = -1.f;
			}
			Decorations += Visible;
			if (!Visible)
				continue;
			// Sunlight lights the decorations when the layer asks.
			if (Layer.LitDirectional)
			{
				INT Slot = 0;
				for (const FTerrainSectorLightInfo& R : S->StaticLightRecords)
				{
					AActor* A = R.LightActor && R.LightActor->IsA(AActor::StaticClass())
					                ? static_cast<AActor*>(R.LightActor)
					                : nullptr;
					// 20 is the sunlight effect, called LE_TerrainSunlight in the lighting source.
					// At most eight such lights are set, each with a fixed grey in place of its
					// own colour.
					if (!A || A->LightEffect != 20 || Slot >= 8)
						continue;
					FDynamicLight Light(A);
					Light.Color = FPlane(0.572f, 0.572f, 0.572f, 1.f);
					RI->SetLight(Slot++, &Light, 1.f);
				}
				// Clears the remaining slots so that no light from an earlier layer or sector
				// stays on.
				for (; Slot < 8; Slot++)
					RI->SetLight(Slot, nullptr, 1.f);
			}
			RI->EnableLighting(Layer.LitDirectional && !bWire, 0, 1, nullptr, Mode == 7, DecoZeroSphere);
			UStaticMesh* Mesh = Layer.StaticMesh;
			FVertexStream* Streams[1 + 8];
			INT NumStreams = 0;
			Streams[NumStreams++] = &Mesh->VertexStream;
			// The array has room for the positions and eight UV streams; further ones are left
			// out.
			for (INT u = 0; u < Mesh->UVStreams.Num() && NumStreams < 9; u++)
				Streams[NumStreams++] = &Mesh->UVStreams(u);
			RI->SetVertexStreams(VS_FixedFunction, Streams, NumStreams);
			RI->SetIndexBuffer(&Mesh->IndexBuffer, 0);
			for (INT sec = 0; sec < Mesh->Sections.Num(); sec++)
			{
				const FStaticMeshSection& Section = Mesh->Sections(sec);
				if (!Section.NumPrimitives)
					continue;
				UMaterial* M = Mesh->Materials.IsValidIndex(sec) ? Mesh->Materials(sec).Material : nullptr;
				if (!M)
					M = UMaterial::GetDefaultMaterial();
				// One modifier serves all sections, so its Material must be set again before each
				// SetMaterial.
				UColorModifier* Mod = appSharedTempObject(GDecoColorModifier, TEXT("DecorationColorModifier"));
				if (bWire)
				{
					appSharedTempObject(GDecoWireframeShader, TEXT("DecorationWireframeShader"));
					GDecoWireframeShader->Wireframe = 1;
					Mod->Material = GDecoWireframeShader;
				}
				else
					Mod->Material = M;
				RI->SetMaterial(Mod, nullptr, nullptr, nullptr);
				Triangles += Visible * Section.NumPrimitives;
				if (Layer.SortMode)
				{
					// The signs are the reverse of the sector sort because this array is walked
					// forwards: mode 2 draws near to far, other nonzero modes far to near.
					DecoSortOrder = Layer.SortMode == 2 ? 1 : -1;
					Sort(D.Decorations.GetData(), D.Decorations.Num());
				}
				for (const FDecoInfo& E : D.Decorations)
				{
					if (E.FrameFade < 0.f)
						continue;
					RI->SetTransform(TT_LocalToWorld, DecoMatrix(E));
					FColor C = E.Color;
					// Fading acts through alpha alone: 255 at a fade of 0.75 becomes 191.
					C.A = BYTE(appTrunc(C.A * E.FrameFade));
					RI->SetGlobalColor(C);
					RI->DrawPrimitive(Section.bStrip ? PT_TriangleStrip : PT_TriangleList, Section.FirstIndex,
					                  Section.NumPrimitives, Section.MinVertexIndex, Section.MaxVertexIndex);
				}
			}
		}
	}
	GStats.AddDword(GEngineStats.STATS_DecoLayer_Triangles, Triangles);
	GStats.AddDword(GEngineStats.STATS_DecoLayer_Decorations, Decorations);
	unguard;
}
