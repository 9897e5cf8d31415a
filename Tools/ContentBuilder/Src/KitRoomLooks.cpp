// The fixture maps' room looks: textures by the way a surface faces, a
// light and the light maps.
#include "BspKit.h"
#include "ContentBuilder.h"
#include "Engine.h"
#include "FixtureWriting.h"
#include "KitRoomLooks.h"

#include <algorithm>

namespace
{
constexpr INT KitTextureSize = 32;

void PutKitTexel(UTexture* T, INT U, INT V, const BYTE (&C)[3], INT Shade)
{
	auto Channel = [Shade](BYTE X) { return BYTE(std::clamp(INT(X) + Shade, 0, 255)); };
	const FColor Colour(Channel(C[0]), Channel(C[1]), Channel(C[2]), 255);
	appMemcpy(&T->Mips(0).DataArray((V * KitTextureSize + U) * 4), &Colour, 4);
}

// A small fixed grain, so that a surface does not read as one flat colour
// once it is filtered and lit.
INT KitGrain(INT U, INT V)
{
	const DWORD H = DWORD(U * 73856093) ^ DWORD(V * 19349663);
	return INT((H >> 7) % 5) - 2;
}

// A plain surface in colour C with its grain.
UTexture* KitPlainTexture(UObject* Outer, const TCHAR* Name, const BYTE (&C)[3])
{
	UTexture* T = appNewGeneratedTexture(Outer, Name, TEXF_RGBA8, KitTextureSize, KitTextureSize, 1);
	for (INT V = 0; V < KitTextureSize; V++)
		for (INT U = 0; U < KitTextureSize; U++)
			PutKitTexel(T, U, V, C, KitGrain(U, V));
	return T;
}

// The floor: two by two tiles of the two floor tones, a darker line at
// each tile's edge.
UTexture* KitFloorTexture(UObject* Outer)
{
	UTexture* T = appNewGeneratedTexture(Outer, TEXT("KitRoomFloor"), TEXF_RGBA8, KitTextureSize, KitTextureSize, 1);
	const INT Half = KitTextureSize / 2;
	for (INT V = 0; V < KitTextureSize; V++)
		for (INT U = 0; U < KitTextureSize; U++)
		{
			const INT Tone = ((U / Half) + (V / Half)) & 1;
			const UBOOL bEdge = U % Half == 0 || V % Half == 0;
			PutKitTexel(T, U, V, GKitRoomFloorColours[Tone], (bEdge ? -24 : 0) + KitGrain(U, V));
		}
	return T;
}

// Which of the looks a surface of normal N takes: 0 the floor, 1..4 the
// walls facing +X, -X, +Y, -Y, 5 the ceiling.
INT KitLookOf(const FVector& N)
{
	if (N.Z > 0.7f)
		return 0;
	if (N.Z < -0.7f)
		return 5;
	if (appFabs(N.X) >= appFabs(N.Y))
		return N.X > 0 ? 1 : 2;
	return N.Y > 0 ? 3 : 4;
}
} // namespace

UBOOL appDressKitRoomSurfaces(ULevel* Level, FString& Error)
{
	guard(appDressKitRoomSurfaces);
	UModel* Model = Level ? Level->Model : nullptr;
	if (!Model)
	{
		Error = TEXT("no level model to dress");
		return 0;
	}
	UObject* Pkg = Level->GetOuter();
	UTexture* Looks[6] = {KitFloorTexture(Pkg),
	                      KitPlainTexture(Pkg, TEXT("KitRoomWallEast"), GKitRoomWallColours[0]),
	                      KitPlainTexture(Pkg, TEXT("KitRoomWallWest"), GKitRoomWallColours[1]),
	                      KitPlainTexture(Pkg, TEXT("KitRoomWallNorth"), GKitRoomWallColours[2]),
	                      KitPlainTexture(Pkg, TEXT("KitRoomWallSouth"), GKitRoomWallColours[3]),
	                      KitPlainTexture(Pkg, TEXT("KitRoomCeiling"), GKitRoomCeilingColour)};
	// A texel every KITROOM_TILE / 16 units: the floor's texture holds two
	// tiles a side; the plain ones repeat at the same scale.
	const FLOAT Scale = FLOAT(KitTextureSize) / (2.f * KITROOM_TILE);
	for (INT s = 0; s < Model->Surfs.Num(); s++)
	{
		const FBspSurf& Surf = Model->Surfs(s);
		if (Surf.Actor || !Model->Vectors.IsValidIndex(Surf.NormalIndex))
			continue;
		const FVector N = Model->Vectors(Surf.NormalIndex);
		const INT Which = KitLookOf(N);
		FBspKitLook Look;
		Look.Material = Looks[Which];
		Look.PolyFlags = Surf.PolyFlags;
		if (Which == 0 || Which == 5)
		{
			Look.TextureU = FVector(Scale, 0, 0);
			Look.TextureV = FVector(0, Scale, 0);
		}
		else
		{
			Look.TextureU = Which <= 2 ? FVector(0, Scale, 0) : FVector(Scale, 0, 0);
			Look.TextureV = FVector(0, 0, -Scale);
		}
		appBspKitSetLook(Model, s, Look);
	}
	return 1;
	unguard;
}

UBOOL appDressKitRoom(ULevel* Level, const std::vector<FVector>& Lights, FString& Error)
{
	guard(appDressKitRoom);
	if (!appDressKitRoomSurfaces(Level, Error))
		return 0;
	UModel* Model = Level->Model;
	for (const FVector& At : Lights)
	{
		ALight* Light = static_cast<ALight*>(appFixturePlace(Level, ALight::StaticClass(), At, Error));
		if (!Light)
			return 0;
		Light->bStatic = 1;
		Light->bHidden = 1;
		Light->LightType = 1;
		Light->LightEffect = 0;
		Light->LightHue = 0;
		Light->LightSaturation = 255;
		Light->LightBrightness = KITROOM_LIGHT_BRIGHTNESS;
		Light->LightRadius = KITROOM_LIGHT_RADIUS;
	}
	// Every zone's ambient light: the level info's and its zone infos'.
	ALevelInfo* Info = Level->GetLevelInfo();
	Info->AmbientSaturation = 255;
	Info->AmbientBrightness = KITROOM_AMBIENT_BRIGHTNESS;
	for (INT z = 0; z < FBSPNODE_MAX_ZONES; z++)
		if (AZoneInfo* Zone = Cast<AZoneInfo>(Model->Zones[z].ZoneActor))
		{
			Zone->AmbientSaturation = 255;
			Zone->AmbientBrightness = KITROOM_AMBIENT_BRIGHTNESS;
		}
	return appLightFixtureRoom(Level, Error);
	unguard;
}
