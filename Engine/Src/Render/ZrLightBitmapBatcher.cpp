// The light-bitmap batcher: fills the lighting build's visibility bitmaps,
// on the device when a lighting viewport renders into a target, else by
// tracing lines against the level.
#include "ZrLightMap.h"
#include "ZrActor.h"
#include "ZrLevel.h"
#include "ZrTraceFlags.h"

#include <algorithm>

FColor FLightBitmapBatcher::FrameBuffer[FLightBitmapBatcher::AREA_SIZE * FLightBitmapBatcher::AREA_SIZE];

namespace
{
// What blocks a light: pawns, movers, the level, other actors and world
// geometry, as far as they cast shadows.
constexpr DWORD LIGHT_TRACE_FLAGS = TRACE_HitPawns | TRACE_HitMovers | TRACE_HitLevel | TRACE_HitOthers |
                                    TRACE_HitWorldGeometry | TRACE_ShadowCasters;
// How far a sunlight's lines reach toward the sun.
constexpr FLOAT SUNLIGHT_TRACE_DISTANCE = 65536.f;

void SetBit(FLightBitmap& B, INT X, INT Y, UBOOL bOn)
{
	BYTE& Byte = B.Bits(Y * B.Stride + (X >> 3));
	const BYTE Mask = BYTE(1 << (X & 7));
	Byte = bOn ? BYTE(Byte | Mask) : BYTE(Byte & ~Mask);
}
} // namespace

void appTraceLightBitmap(UModel* Model, ULevel* Level, INT LightMapIndex, INT BitmapIndex)
{
	guard(appTraceLightBitmap);
	FLightMap& L = Model->LightMaps(LightMapIndex);
	FLightBitmap& B = L.Bitmaps(BitmapIndex);
	AActor* Light = static_cast<AActor*>(B.LightActor);
	if (!Light || !Model->Surfs.IsValidIndex(L.SurfaceIndex))
		return;
	const FBspSurf& Surf = Model->Surfs(L.SurfaceIndex);
	const FVector N = Surf.Plane;
	ALevelInfo* Info = Level->GetLevelInfo();
	const UBOOL bSun = Light->LightEffect == LE_Sunlight;
	const FVector SunTravel = Light->Rotation.Vector();
	FLOAT Side;
	if (bSun)
		Side = (SunTravel | N) < 0.f ? 1.f : -1.f;
	else
		Side = (N | Light->Location) - Surf.Plane.W > 0.f ? 1.f : -1.f;
	for (INT j = 0; j < B.SizeY; j++)
		for (INT k = 0; k < B.SizeX; k++)
		{
			const FVector Centre =
			    L.Origin + L.XAxis * (B.MinX + k + 0.5f) + L.YAxis * (B.MinY + j + 0.5f) + N * (0.5f * Side);
			UBOOL bLit;
			FCheckResult Hit;
			if (bSun)
			{
				bLit = Level->SingleLineCheck(Hit, Light, Centre - SunTravel * SUNLIGHT_TRACE_DISTANCE, Centre,
				                              LIGHT_TRACE_FLAGS);
				// A sky backdrop lets the sun through.
				if (!bLit && Hit.Actor == Info && Model->Nodes.IsValidIndex(Hit.Item) &&
				    Model->Surfs.IsValidIndex(Model->Nodes(Hit.Item).SurfaceIndex) &&
				    (Model->Surfs(Model->Nodes(Hit.Item).SurfaceIndex).PolyFlags & 0x80))
					bLit = 1;
				bLit = bLit && Model->PointRegion(Info, Centre).ZoneNumber != 0;
			}
			else
				bLit = Level->SingleLineCheck(Hit, Light, Light->Location, Centre, LIGHT_TRACE_FLAGS);
			SetBit(B, k, j, bLit);
		}
	unguard;
}

FLightBitmapBatcher::~FLightBitmapBatcher()
{
	delete Layout;
}

void FLightBitmapBatcher::OpenLightingViewport() {}

void FLightBitmapBatcher::CloseLightingViewport() {}

void FLightBitmapBatcher::AddBitmap(INT LightMapIndex, INT BitmapIndex)
{
	guard(FLightBitmapBatcher::AddBitmap);
	appTraceLightBitmap(Model, Level, LightMapIndex, BitmapIndex);
	unguard;
}

void FLightBitmapBatcher::Flush()
{
	guard(FLightBitmapBatcher::Flush);
	delete Layout;
	Layout = nullptr;
	Bitmaps.Empty();
	unguard;
}
