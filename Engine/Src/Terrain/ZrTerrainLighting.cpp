// Terrain static lighting: the editor's ray-traced light records (one bit
// per sector vertex and light), the vertex colours built from them (zone
// ambient, additive lights, subtractive lights last), and the smoothing or
// light-map pass that finishes the colours.
#include "ZrTerrain.h"
#include "ZrTerrainPrivate.h"

#include "ZrActorRecords.h"
#include "ZrColorHSV.h"
#include "ZrLevel.h"
#include "ZrLightMap.h"
#include "ZrModel.h"
#include "ZrRebuildTools.h"
#include "ZrRotatorAxes.h"
#include "ZrTexture.h"

#include <algorithm>

namespace
{
// The light effect that terrain lighting subtracts, and sunlight.
constexpr BYTE LE_TerrainSubtract = 19;
constexpr BYTE LE_TerrainSunlight = 20;

// Null when the record has no light or its object is not an actor; callers skip such records.
AActor* LightOf(const FTerrainSectorLightInfo& R)
{
	return R.LightActor && R.LightActor->IsA(AActor::StaticClass()) ? static_cast<AActor*>(R.LightActor) : nullptr;
}

UBOOL IsSubtractive(const FTerrainSectorLightInfo& R)
{
	AActor* A = LightOf(R);
	return A && A->LightEffect == LE_TerrainSubtract;
}

// Bit K of a record (clear past its bytes).
UBOOL VertexBit(const FTerrainSectorLightInfo& R, INT K)
{
	// Bit 13 is bit 5 of byte 1. Illuminate writes the bits in this same layout, with K counted
	// row by row within the sector.
	return (K >> 3) < R.VisibilityBits.Num() && (R.VisibilityBits(K >> 3) & (1 << (K & 7)));
}

BYTE ChannelByte(FLOAT V)
{
	return BYTE(std::clamp(appFloor(V), 0, 255));
}

// Count white colours.
void ResetColors(TArray<FColor>& Colors, INT Count)
{
	Colors.Empty(Count);
	for (INT i = 0; i < Count; i++)
		Colors.AddItem(FColor(255, 255, 255, 255));
}

// A warning of the lighting, to the editor's feedback when there is one.
void LightWarning(const TCHAR* Text)
{
	if (GWarn)
		GWarn->Logf(TEXT("%s"), Text);
	else
		GLog->Logf(NAME_Warning, TEXT("%s"), Text);
}

// Outside any zone the level's own info stands in, and the result is null if that is missing too.
AZoneInfo* ZoneOf(ATerrainInfo* T)
{
	AZoneInfo* Zone = T->Region.Zone;
	return Zone ? Zone : static_cast<AZoneInfo*>(T->Level);
}
} // namespace

// Subtractive lights sort after every other record.
INT Compare(FTerrainSectorLightInfo& A, FTerrainSectorLightInfo& B)
{
	// Zero for two records of the same kind. The order among additive lights doesn't matter, as
	// their sums clip at 255 either way.
	return INT(IsSubtractive(A)) - INT(IsSubtractive(B));
}

// Rebuilds the sector's vertex colours from the records it already has, without tracing any rays.
// Illuminate forces it once the records are fresh; unforced, it works only if one of the recorded
// lights is dynamic or has changed.
void UTerrainSector::StaticLight(INT bForce)
{
	guard(UTerrainSector::StaticLight);
	ATerrainInfo* T = Info;
	if (!T || !T->VertexStreams.IsValidIndex(StreamIndex))
		return;
	if (!bForce)
	{
		UBOOL bWanted = 0;
		for (const FTerrainSectorLightInfo& R : StaticLightRecords)
			if (AActor* A = LightOf(R))
				bWanted |= A->bDynamicLight || A->bLightChanged;
		if (!bWanted)
			return;
	}
	FTerrainVertexStream& Stream = T->VertexStreams(StreamIndex);
	const INT NumVerts = (QuadsX + 1) * (QuadsY + 1);
	// The vertices are indexed without further checks below, so the sector's whole range has to
	// fit the stream.
	if (INT(VertexOffset) + NumVerts > Stream.Vertices.Num())
		return;
	// Ambient.
	FColor Ambient(0, 0, 0, 255);
	if (AZoneInfo* Zone = ZoneOf(T))
	{
		const FPlane H = FGetHSV(Zone->AmbientHue, Zone->AmbientSaturation, Zone->AmbientBrightness);
		// The factor 0.5 puts full ambient at half range: a component of 1 with a brightness scale
		// of 1 gives 127, leaving room for the lights.
		const FLOAT Scale = (T->Level ? T->Level->LightBrightnessScale : 1.f) * 0.5f * 255.f;
		auto Channel = [&](FLOAT V) { return BYTE(std::min(std::max(appTrunc(V * Scale), 0), 255)); };
		Ambient = FColor(Channel(H.X), Channel(H.Y), Channel(H.Z), 255);
	}
	// Overwrites rather than adds, so repeated calls don't pile light up.
	for (INT k = 0; k < NumVerts; k++)
		Stream.Vertices(VertexOffset + k).Color = Ambient;
	// Lights, subtractive ones last.
	Sort(StaticLightRecords.GetData(), StaticLightRecords.Num());
	for (const FTerrainSectorLightInfo& R : StaticLightRecords)
	{
		AActor* A = LightOf(R);
		if (!A)
			continue;
		FDynamicLight* L = A->GetLightRenderData();
		if (!L)
			continue;
		const UBOOL bSubtract = A->LightEffect == LE_TerrainSubtract;
		for (INT k = 0; k < NumVerts; k++)
		{
			// The bit says whether the light reaches this vertex; its strength is sampled anew
			// here, so a change of brightness or colour needs no new rays.
			if (!VertexBit(R, k))
				continue;
			FTerrainVertex& V = Stream.Vertices(VertexOffset + k);
			const FLOAT I = L->SampleIntensity(V.Position, V.Normal) * 255.f;
			const FColor C(ChannelByte(L->Color.X * I), ChannelByte(L->Color.Y * I), ChannelByte(L->Color.Z * I),
			               ChannelByte(L->Color.W * I));
			if (bSubtract)
				ColorSubtract(V.Color, C);
			else
			{
				V.Color.R = BYTE(std::min(V.Color.R + C.R, 255));
				V.Color.G = BYTE(std::min(V.Color.G + C.G, 255));
				V.Color.B = BYTE(std::min(V.Color.B + C.B, 255));
				V.Color.A = BYTE(std::min(V.Color.A + C.A, 255));
			}
		}
	}
	// The vertices were edited in place, so the raised revision is what marks the stream's
	// contents as new.
	Stream.Revision++;
	// Into the terrain's colours.
	if (T->VertexColors.Num() != T->MapSizeX * T->MapSizeY)
		ResetColors(T->VertexColors, T->MapSizeX * T->MapSizeY);
	// The ranges include the far edge, so neighbouring sectors both write their shared border
	// vertices and the last one lit decides the value.
	for (INT y = 0; y <= QuadsY; y++)
		for (INT x = 0; x <= QuadsX; x++)
		{
			const INT i = (OffsetX + x) + (OffsetY + y) * T->MapSizeX;
			if (T->VertexColors.IsValidIndex(i))
				T->VertexColors(i) = Stream.Vertices(VertexOffset + x + y * (QuadsX + 1)).Color;
		}
	unguard;
}

// Gathers one colour per map vertex in Work, either from VertexLightMap or by blurring the lit
// colours, then writes the result to the streams and to VertexColors. An unsuitable light map
// leaves the colours as they are and warns only once, through bLightWarned.
void ATerrainInfo::SmoothColors()
{
	guard(ATerrainInfo::SmoothColors);
	const INT MX = MapSizeX, MY = MapSizeY;
	if (MX <= 0 || MY <= 0)
		return;
	const INT N = MX * MY;
	TArray<FPlane> Work;
	Work.AddZeroed(N);
	if (GWarn) GWarn->StatusUpdatef(0, 3, TEXT("%s"), TEXT("Smoothing Terrain colors..."));
	if (VertexLightMap)
	{
		if (VertexLightMap->Format != TEXF_RGBA8)
		{
			if (!bLightWarned)
				LightWarning(TEXT("VertexLightMap must be 32 bit color!"));
			bLightWarned = 1;
			return;
		}
		BYTE* Data = ZrTerrain::TopMip(VertexLightMap);
		// The loop below reads MX * MY texels and matches them to vertices by index alone, so the
		// sizes have to agree exactly.
		if (!Data || VertexLightMap->USize != MX || VertexLightMap->VSize != MY)
		{
			if (!bLightWarned)
				LightWarning(TEXT("VertexLightMap must match heightfield dimesions!"));
			bLightWarned = 1;
			return;
		}
		for (INT i = 0; i < N; i++)
		{
			FColor C;
			appMemcpy(&C, Data + 4 * SIZE_T(i), 4);
			Work(i) = FPlane(C.R, C.G, C.B, C.A);
		}
	}
	else
	{
		// The colours as lit, kept unsmoothed in a texture of their own.
		for (UTerrainSector* S : Sectors)
		{
			if (!S || !VertexStreams.IsValidIndex(S->StreamIndex))
				continue;
			FTerrainVertexStream& Stream = VertexStreams(S->StreamIndex);
			for (INT y = 0; y <= S->QuadsY; y++)
				for (INT x = 0; x <= S->QuadsX; x++)
				{
					const INT i = (S->OffsetX + x) + (S->OffsetY + y) * MX;
					const INT k = S->VertexOffset + x + y * (S->QuadsX + 1);
					// The check on k covers sectors whose stream is shorter than their quads need;
					// such vertices stay zero in Work.
					if (i < N && Stream.Vertices.IsValidIndex(k))
					{
						const FColor& C = Stream.Vertices(k).Color;
						Work(i) = FPlane(C.R, C.G, C.B, C.A);
					}
				}
		}
		const FString Name = FString::Printf(TEXT("%sRayTrace"), GetName());
		// A texture left by an earlier pass is found by name and reused, so relighting doesn't
		// create another one each time.
		UTexture* Traced = FindObject<UTexture>(GetOuter(), *Name);
		if (!Traced)
			Traced = ConstructObject<UTexture>(UTexture::StaticClass(), GetOuter(), FName(*Name), 0x80004);
		Traced->Format = TEXF_RGBA8;
		Traced->Init(MX, MY);
		if (BYTE* Out = ZrTerrain::TopMip(Traced))
			for (INT i = 0; i < N; i++)
			{
				const FColor C(ChannelByte(Work(i).X), ChannelByte(Work(i).Y), ChannelByte(Work(i).Z),
				               ChannelByte(Work(i).W));
				appMemcpy(Out + 4 * SIZE_T(i), &C, 4);
			}
		if (GWarn) GWarn->StatusUpdatef(1, 3, TEXT("%s"), TEXT("Smoothing Terrain colors..."));
		// The weights add up to 16, hence the division below, which keeps an evenly coloured area
		// unchanged.
		static const FLOAT Weights[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
		// The map's outermost vertices are left out because they lack a full ring of neighbours;
		// they keep their lit colour.
		for (INT y = 1; y < MY - 1; y++)
			for (INT x = 1; x < MX - 1; x++)
			{
				FPlane Sum(0, 0, 0, 0);
				for (INT j = -1; j <= 1; j++)
					for (INT i = -1; i <= 1; i++)
					{
						const FPlane& P = Work((x + i) + (y + j) * MX);
						const FLOAT W = Weights[j + 1][i + 1];
						Sum = FPlane(Sum.X + P.X * W, Sum.Y + P.Y * W, Sum.Z + P.Z * W, Sum.W + P.W * W);
					}
				Work(x + y * MX) = FPlane(Sum.X / 16.f, Sum.Y / 16.f, Sum.Z / 16.f, Sum.W / 16.f);
			}
	}
	if (GWarn) GWarn->StatusUpdatef(2, 3, TEXT("%s"), TEXT("Smoothing Terrain colors..."));
	if (VertexColors.Num() != N)
		ResetColors(VertexColors, N);
	auto Cap = [](FLOAT V) { return BYTE(std::clamp(appTrunc(V), 0, 255)); };
	// Vertices shared by two sectors take the same Work entry, so no seam shows between them.
	// Alpha is not written back in either place.
	for (UTerrainSector* S : Sectors)
	{
		if (!S || !VertexStreams.IsValidIndex(S->StreamIndex))
			continue;
		FTerrainVertexStream& Stream = VertexStreams(S->StreamIndex);
		for (INT y = 0; y <= S->QuadsY; y++)
			for (INT x = 0; x <= S->QuadsX; x++)
			{
				const INT i = (S->OffsetX + x) + (S->OffsetY + y) * MX;
				const INT k = S->VertexOffset + x + y * (S->QuadsX + 1);
				if (i >= N || !Stream.Vertices.IsValidIndex(k))
					continue;
				FColor& C = Stream.Vertices(k).Color;
				C.R = Cap(Work(i).X);
				C.G = Cap(Work(i).Y);
				C.B = Cap(Work(i).Z);
				VertexColors(i).R = C.R;
				VertexColors(i).G = C.G;
				VertexColors(i).B = C.B;
			}
		Stream.Revision++;
	}
	unguard;
}

// Finds the lights that may matter, records for each sector which vertices every one of them
// reaches, then has the sector build its colours. With bChangedOnly just the changed lights are
// traced, and the records of the others are kept.
void UTerrainPrimitive::Illuminate(AActor* Owner, INT bChangedOnly)
{
	guard(UTerrainPrimitive::Illuminate);
	ATerrainInfo* T = Info && Info == Owner ? Info : Cast<ATerrainInfo>(Owner);
	if (!T)
		return;
	T->CheckComputeDataOnLoad();
	if (!T->HasUsableData())
		return;
	if ((appRebuildLightingFlags() & 0x10) && T->IsHiddenInEditor())
		return;
	ULevel* Level = T->XLevel;
	// Begun only after the early returns, so that it is paired with EndSlowTask at the end.
	if (GWarn) GWarn->BeginSlowTask(TEXT("Raytracing Terrain"), 1);
	// The lights that may reach the terrain.
	TArray<AActor*> Lights;
	if (Level)
		for (AActor* A : Level->Actors)
		{
			// Only static lights that can't be deleted count, since their effect is stored in the
			// records.
			if (!A || A->bDeleteMe || A->LightType != 1 || !A->bStatic || !A->bNoDelete)
				continue;
			// A light in a sky zone counts for every terrain, whatever zone the terrain is in.
			const UBOOL bZone = A->Region.ZoneNumber == T->Region.ZoneNumber ||
			                    (A->Region.Zone && A->Region.Zone->IsA(ASkyZoneInfo::StaticClass()));
			// Comparing with 0 reduces both flags to 0 or 1 before they are matched: specially lit
			// terrain takes only special lights, and other terrain only ordinary ones.
			if (!bZone || (A->bSpecialLit != 0) != (T->bSpecialLit != 0) || (bChangedOnly && !A->bLightChanged))
				continue;
			Lights.AddItem(A);
		}
	// Which vertices lie in the terrain's zone.
	const INT MX = T->MapSizeX, MY = T->MapSizeY;
	TArray<BYTE> InZone;
	InZone.AddZeroed(MX * MY);
	UModel* Model = Level ? Level->Model : nullptr;
	// Without a model there are no zones to tell apart, so every vertex counts as inside.
	for (INT i = 0; i < MX * MY; i++)
		InZone(i) = !Model || Model->PointRegion(T->Level, T->Vertices(i)).ZoneNumber == T->Region.ZoneNumber;

	for (INT s = 0; s < T->Sectors.Num(); s++)
	{
		UTerrainSector* S = T->Sectors(s);
		if (GWarn) GWarn->StatusUpdatef(s, T->Sectors.Num(), TEXT("%s"), TEXT("Raytracing Terrain"));
		if (!S || !T->VertexStreams.IsValidIndex(S->StreamIndex))
			continue;
		FTerrainVertexStream& Stream = T->VertexStreams(S->StreamIndex);
		const INT NumVerts = (S->QuadsX + 1) * (S->QuadsY + 1);
		if (INT(S->VertexOffset) + NumVerts > Stream.Vertices.Num())
			continue;
		const FVector Corners[2] = {S->BoundingBox.Min, S->BoundingBox.Max};
		const FSphere Sphere(Corners, 2);
		// A full pass starts from nothing, which also drops the records of lights that have since
		// been removed.
		if (!bChangedOnly)
			S->StaticLightRecords.Empty();
		TArray<AActor*> Relevant;
		TArray<INT> Records;
		for (AActor* L : Lights)
		{
			// Sunlight has no position that matters, so it skips the distance test. Other lights
			// must come nearer to the sector's bounding sphere than their radius.
			if (L->LightEffect != LE_TerrainSunlight &&
			    (L->Location - FVector(Sphere)).Size() >= L->WorldLightRadius() + Sphere.W)
				continue;
			INT Index = INDEX_NONE;
			if (bChangedOnly)
				for (INT r = 0; r < S->StaticLightRecords.Num() && Index == INDEX_NONE; r++)
					if (S->StaticLightRecords(r).LightActor == L)
						Index = r;
			if (Index == INDEX_NONE)
			{
				Index = S->StaticLightRecords.Num();
				new (S->StaticLightRecords) FTerrainSectorLightInfo();
				S->StaticLightRecords(Index).LightActor = L;
			}
			S->StaticLightRecords(Index).VisibilityBits.Empty();
			// Rounded up to whole bytes: a sector of 16 x 16 quads has 289 vertices and needs 37
			// bytes.
			S->StaticLightRecords(Index).VisibilityBits.AddZeroed((NumVerts + 7) / 8);
			// Relevant and Records run in parallel: entry l of one is the light, of the other its
			// record's index. The indices hold until empty records are removed after tracing.
			Relevant.AddItem(L);
			Records.AddItem(Index);
		}
		if (Relevant.Num())
			for (INT y = 0; y <= S->QuadsY; y++)
				for (INT x = 0; x <= S->QuadsX; x++)
				{
					const INT X = S->OffsetX + x, Y = S->OffsetY + y;
					UBOOL bNear = 0;
					// A vertex counts if it or one of its eight neighbours lies in the zone, so
					// terrain crossing a zone border stays lit a step beyond it.
					for (INT j = std::max(Y - 1, 0); j <= std::min(Y + 1, MY - 1) && !bNear; j++)
						for (INT i = std::max(X - 1, 0); i <= std::min(X + 1, MX - 1) && !bNear; i++)
							bNear = InZone(i + j * MX);
					if (!bNear)
						continue;
					// An inner vertex touches four quads and is skipped when all of them are
					// hidden. Vertices on the map's edge lack some of those quads and are traced
					// regardless.
					const UBOOL bInterior = X != 0 && Y != 0 && X != MX - 1 && Y != MY - 1;
					if (bInterior && !T->QuadVisible(X, Y) && !T->QuadVisible(X - 1, Y) &&
					    !T->QuadVisible(X, Y - 1) && !T->QuadVisible(X - 1, Y - 1))
						continue;
					const INT k = x + y * (S->QuadsX + 1);
					const FTerrainVertex& V = Stream.Vertices(S->VertexOffset + k);
					// Lifted one unit along the normal so that the ray doesn't start on the
					// surface it is testing.
					const FVector P = V.Position + V.Normal;
					for (INT l = 0; l < Relevant.Num(); l++)
					{
						AActor* L = Relevant(l);
						FVector Source;
						if (L->LightEffect == LE_TerrainSunlight)
						{
							FVector D, AY, AZ;
							appRotatorAxes(L->Rotation, D, AY, AZ);
							// Sunlight is traced from a point far back against its direction, so
							// the rays to all vertices run parallel.
							Source = P - D * 524288.f;
						}
						else
						{
							Source = L->Location;
							const FLOAT R = L->WorldLightRadius();
							// Skips lights out of range or behind the surface, which also saves
							// the costly line check.
							if ((L->Location - P).SizeSquared() >= R * R || ((L->Location - P) | V.Normal) <= 0.f)
								continue;
						}
						if (T->bShadowTraced && Level)
						{
							FCheckResult Hit;
							// A zero result means something blocks the line, so the bit stays
							// clear. With bShadowTraced off, the tests above decide alone.
							if (!Level->SingleLineCheck(Hit, nullptr, Source, P, 0x197, FVector(0, 0, 0)))
								continue;
						}
						S->StaticLightRecords(Records(l)).VisibilityBits(k >> 3) |= BYTE(1 << (k & 7));
					}
				}
		// Drops records that reach no vertex. The index advances only when a record is kept,
		// because a removal moves the next one into its place.
		for (INT r = 0; r < S->StaticLightRecords.Num();)
		{
			UBOOL bAny = 0;
			for (BYTE B : S->StaticLightRecords(r).VisibilityBits)
				bAny |= B != 0;
			if (bAny)
				r++;
			else
				S->StaticLightRecords.Remove(r);
		}
		S->StaticLight(1);
	}
	// Runs after all sectors are lit, since the blur reads across sector borders and StaticLight
	// writes unsmoothed colours.
	T->SmoothColors();
	if (GWarn) GWarn->EndSlowTask();
	unguard;
}
