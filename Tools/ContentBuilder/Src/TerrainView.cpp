// The TerrainView map (TerrainViewLayout.h): the kit's zoned room, its
// ceiling sky, whose zone holds a 64 x 64 terrain of three hard-edged
// layers with a hole, lit by a sunlight and a point light (the terrain's light records built by
// the editor's lighting with shadow rays, a crate in the point light's
// reach), a crate decoration patch and a static and a dynamic decal. Its
// game is a FixtureGame of its own (no HUD over the view); the player
// starts looking east over the terrain.
#include "BspKit.h"
#include "ContentBuilder.h"
#include "FixtureWriting.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"
#include "TerrainViewLayout.h"
#include "ZrProjector.h"
#include "ZrStaticMesh.h"
#include "ZrTerrain.h"

namespace
{
UTexture* TerrainViewTexture(UPackage* Pkg, const TCHAR* Name, BYTE Format)
{
	UTexture* T = ConstructObject<UTexture>(UTexture::StaticClass(), Pkg, FName(Name), RF_Public);
	T->Format = Format;
	T->Init(TERRAINVIEW_SIZE, TERRAINVIEW_SIZE);
	T->Mips(0).DataArray.Load();
	return T;
}

// An L8 map of 255 where Inside(X, Y), else 0.
template <class F> UTexture* TerrainViewMask(UPackage* Pkg, const TCHAR* Name, F&& Inside)
{
	UTexture* T = TerrainViewTexture(Pkg, Name, TEXF_L8);
	BYTE* D = T->Mips(0).DataArray.GetData();
	for (INT y = 0; y < TERRAINVIEW_SIZE; y++)
		for (INT x = 0; x < TERRAINVIEW_SIZE; x++)
			D[x + y * TERRAINVIEW_SIZE] = Inside(x, y) ? 255 : 0;
	return T;
}

// The decal classes: the test game's decals, onto terrain instead of BSP.
UBOOL MakeTerrainViewDecals(const TCHAR* Pkg, FString& Error)
{
	const TCHAR* Bases[] = {TEXT("TestDecal"), TEXT("TestDynamicDecal")};
	for (INT i = 0; i < 2; i++)
	{
		UClass* Base = FindObject<UClass>(ANY_PACKAGE, Bases[i]);
		if (!Base)
		{
			Error = FString::Printf(TEXT("no %s class"), Bases[i]);
			return 0;
		}
		FScriptClassBuilder B(Pkg, GTerrainViewDecals[i].Class, Base);
		B.SetDefaultBool(TEXT("bAttachTerrain"), 1);
		B.SetDefaultBool(TEXT("bAttachBsp"), 0);
		B.SetDefaultBool(TEXT("bClipBsp"), 0);
		B.SetDefaultFloat(TEXT("DrawScale"), GTerrainViewDecals[i].DrawScale);
		if (!appFinishScriptClass(B, Error))
			return 0;
	}
	return 1;
}

ALight* TerrainViewLight(ULevel* Level, const FTerrainViewLight& L)
{
	ALight* A = static_cast<ALight*>(Level->SpawnActor(ALight::StaticClass(), NAME_None, FVector(L.X, L.Y, L.Z),
	                                                   FRotator(L.Pitch, 0, 0), nullptr, 1, 0, nullptr, nullptr, 1));
	if (!A)
		return nullptr;
	A->bStatic = 1;
	A->bNoDelete = 1;
	A->bHidden = 1;
	A->LightType = 1;
	A->LightEffect = L.Effect;
	A->LightHue = 0;
	A->LightSaturation = 255;
	A->LightBrightness = L.Brightness;
	A->LightRadius = L.Radius;
	A->Rotation = FRotator(L.Pitch, 0, 0);
	return A;
}
} // namespace

UBOOL appGenerateTerrainView(const FContentContext& Context)
{
	guard(appGenerateTerrainView);
	FString Error;
	UPackage* Materials = FindObject<UPackage>(nullptr, TEXT("Materials"));
	if (!Materials)
		Materials = Cast<UPackage>(
		    UObject::LoadPackage(nullptr, *Context.Path(TEXT("Textures/Materials.qtx")), LF_NoWarning));
	UObject* Meshes = appLoadFixtureMeshes(Context);
	UPackage* RoomTextures = FindObject<UPackage>(nullptr, TEXT("FixtureRoomTex"));
	UTexture* Layers[3] = {Materials ? FindObject<UTexture>(Materials, TEXT("Red")) : nullptr,
	                       Materials ? FindObject<UTexture>(Materials, TEXT("Green")) : nullptr,
	                       Materials ? FindObject<UTexture>(Materials, TEXT("Blue")) : nullptr};
	UStaticMesh* Crate = Meshes ? FindObject<UStaticMesh>(Meshes, TEXT("Crate")) : nullptr;
	if (!Layers[0] || !Layers[1] || !Layers[2] || !Crate || !RoomTextures || !Context.MakeFolder(TEXT("Maps")))
	{
		Context.Report->Logf(TEXT("TerrainView: needs Materials.Red, Green, Blue, FixtureMeshes.Crate and FixtureRoomTex"));
		return 0;
	}
	const UBOOL SavedNaming = GTransientNaming;
	GTransientNaming = 1;
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("TerrainView"));
	ULevel* Level = ULevel::CreateLevel(Pkg, FName(TEXT("MyLevel")), nullptr, 1);
	UMaterial* Overlay = appMakeFixtureRoomOverlay(Pkg, RoomTextures);
	UBOOL bOk = Overlay && appMakeFixtureGameClasses(TEXT("TerrainView"), Overlay, Error) &&
	            MakeTerrainViewDecals(TEXT("TerrainView"), Error);
	UModel* Room = bOk ? appBspKitBuild(BSPKIT_Room, Pkg, Error) : nullptr;
	bOk = bOk && Room;
	if (bOk)
	{
		// The ceiling is sky: shadow rays pass through it, so the sunlight
		// reaches the terrain. With no sky zone behind it, it still draws
		// as the room's surface.
		for (FBspSurf& Surf : Room->Surfs)
			if (Surf.Plane.Z < -0.9f)
				Surf.PolyFlags |= PF_FakeBackdrop;
		Level->Model = Room;
		auto Spawn = [&](UClass* Class, const FVector& Where, const FRotator& Rotation = FRotator(0, 0, 0))
		{
			return Level->SpawnActor(Class, NAME_None, Where, Rotation, nullptr, 1, 0, nullptr, nullptr, 1);
		};
		ALevelInfo* Info = Level->GetLevelInfo();
		Info->bWorldGeometry = 1;
		Info->DefaultGameType = TEXT("TerrainView.FixtureGame");
		AZoneInfo* Zone = static_cast<AZoneInfo*>(Spawn(AZoneInfo::StaticClass(), FVector(0, 0, 0)));
		bOk = Zone != nullptr;
		if (Zone)
		{
			Room->Zones[1].ZoneActor = Zone;
			Zone->bTerrainZone = 1;
			Zone->AmbientHue = TERRAINVIEW_AMBIENT_HUE;
			Zone->AmbientSaturation = TERRAINVIEW_AMBIENT_SATURATION;
			Zone->AmbientBrightness = TERRAINVIEW_AMBIENT_BRIGHTNESS;
		}
		APlayerStart* Start = static_cast<APlayerStart*>(
		    Spawn(APlayerStart::StaticClass(), FVector(TERRAINVIEW_START_X, TERRAINVIEW_START_Y, TERRAINVIEW_START_Z),
		          FRotator(TERRAINVIEW_START_PITCH, TERRAINVIEW_START_YAW, 0)));
		bOk = bOk && Start;
		if (Start)
		{
			Start->Tag = FName(TEXT("Start"));
			Info->NavigationPointList = Start;
		}

		ATerrainInfo* Terrain =
		    bOk ? static_cast<ATerrainInfo*>(Spawn(ATerrainInfo::StaticClass(), FVector(0, 0, TERRAINVIEW_Z))) : nullptr;
		bOk = bOk && Terrain;
		if (Terrain)
		{
			UTexture* Heights = TerrainViewTexture(Pkg, TEXT("TerrainViewHeights"), TEXF_G16);
			BYTE* H = Heights->Mips(0).DataArray.GetData();
			for (INT y = 0; y < TERRAINVIEW_SIZE; y++)
				for (INT x = 0; x < TERRAINVIEW_SIZE; x++)
				{
					const INT V = TerrainViewHeight(x, y);
					H[2 * (x + y * TERRAINVIEW_SIZE)] = BYTE(V);
					H[2 * (x + y * TERRAINVIEW_SIZE) + 1] = BYTE(V >> 8);
				}
			UTexture* Everywhere = TerrainViewTexture(Pkg, TEXT("TerrainViewRedAlpha"), TEXF_RGBA8);
			Everywhere->Clear(FColor(255, 255, 255, 255));
			UTexture* Alphas[3] = {
			    Everywhere,
			    TerrainViewMask(Pkg, TEXT("TerrainViewGreenAlpha"), [](INT x, INT) { return x >= TERRAINVIEW_GREEN_FROM_X; }),
			    TerrainViewMask(Pkg, TEXT("TerrainViewBlueAlpha"), [](INT, INT y) { return y >= TERRAINVIEW_BLUE_FROM_Y; })};
			Terrain->HeightMap = Heights;
			Terrain->HeightMapScale = FVector(TERRAINVIEW_SCALE, TERRAINVIEW_SCALE, TERRAINVIEW_SCALE_Z);
			Terrain->SectorSize = TERRAINVIEW_SECTOR_SIZE;
			Terrain->bShadowTraced = 1;
			for (INT i = 0; i < 3; i++)
			{
				Terrain->Layers[i].Material = Layers[i];
				Terrain->Layers[i].AlphaMap = Alphas[i];
				Terrain->Layers[i].TexScaleU = Terrain->Layers[i].TexScaleV = 1.f;
			}
			// The crate decorations.
			FDecorationLayer* Deco = new (Terrain->DecoLayers) FDecorationLayer();
			appMemzero(Deco, sizeof(*Deco));
			Deco->LayerEnabled = 1;
			Deco->StaticMesh = Crate;
			Deco->DensityMap = TerrainViewMask(Pkg, TEXT("TerrainViewDecoDensity"), [](INT x, INT y) {
				return x >= TERRAINVIEW_DECO_X0 && x <= TERRAINVIEW_DECO_X1 && y >= TERRAINVIEW_DECO_Y0 &&
				       y <= TERRAINVIEW_DECO_Y1;
			});
			Deco->ScaleRangeX = Deco->ScaleRangeY = Deco->ScaleRangeZ = FDecoRange{1.f, 1.f};
			Deco->DensityScaleRange = FDecoRange{1.f, 1.f};
			Deco->FadeDistanceRange = FDecoRange{TERRAINVIEW_DECO_FADE_MIN, TERRAINVIEW_DECO_FADE_MAX};
			Deco->TriesPerQuad = 1;
			Deco->Seed = TERRAINVIEW_DECO_SEED;
			Terrain->PostEditChange();
			for (INT y = TERRAINVIEW_HOLE_Y0; y <= TERRAINVIEW_HOLE_Y1; y++)
				for (INT x = TERRAINVIEW_HOLE_X0; x <= TERRAINVIEW_HOLE_X1; x++)
				{
					const INT q = x + y * TERRAINVIEW_SIZE;
					Terrain->QuadVisibilityBitmap(q >> 5) &= ~(1u << (q & 31));
				}
			Terrain->Update(0.f);
		}
		// The lights and the crate that shadows the point light.
		ALight* Sun = bOk ? TerrainViewLight(Level, TERRAINVIEW_SUN) : nullptr;
		ALight* Point = bOk ? TerrainViewLight(Level, TERRAINVIEW_POINT) : nullptr;
		AActor* Blocker = bOk ? Spawn(AStaticMeshActor::StaticClass(), FVector(TERRAINVIEW_CRATE_X, TERRAINVIEW_CRATE_Y,
		                                                                        TERRAINVIEW_CRATE_Z))
		                      : nullptr;
		bOk = bOk && Sun && Point && Blocker;
		if (Blocker)
		{
			Blocker->DrawType = DT_StaticMesh;
			Blocker->StaticMesh = Crate;
			Blocker->bStatic = 1;
			Blocker->bHidden = 0;
			Blocker->bUnlit = 1;
			Blocker->bBlockActors = 1;
			Blocker->bBlockLineTraces = 1;
			Blocker->bCastsStaticShadow = 1;
			Blocker->SetCollision(1, 1);
		}
		// The decals, straight down onto the terrain.
		for (const FTerrainViewDecal& D : GTerrainViewDecals)
		{
			UClass* Class = bOk ? FindObject<UClass>(Pkg, D.Class) : nullptr;
			bOk = bOk && Class &&
			      Spawn(Class, FVector(D.X, D.Y, TERRAINVIEW_Z + D.Height), FRotator(-16384, 0, 0)) != nullptr;
		}
		if (bOk)
		{
			Level->UpdateTerrainArrays();
			bOk = Zone->Terrains.Num() == 1;
		}
		// The terrain's light records, as the editor's lighting builds them:
		// the actors collide as they do in the editor, so the shadow rays
		// meet the crate.
		if (bOk)
		{
			Level->SetActorCollision(1);
			const UBOOL SavedEditor = GIsEditor;
			GIsEditor = 1;
			Terrain->GetPrimitive()->Illuminate(Terrain, 0);
			GIsEditor = SavedEditor;
			Level->SetActorCollision(0);
		}
		// The room's walls in the looks of the kit rooms, unshaded, and the
		// sky ceiling in the sky's colour.
		bOk = bOk && appDressKitRoomSurfaces(Level, Error);
		if (bOk)
		{
			UTexture* Sky = appFixtureColourTexture(Pkg, TEXT("TerrainViewSky"), GTerrainViewSkyColour);
			for (FBspSurf& Surf : Room->Surfs)
				if (Surf.Plane.Z < -0.9f)
					Surf.Material = Sky;
		}
		if (bOk)
			bOk = appSaveGeneratedPackage(Context, Pkg, TEXT("Maps/TerrainView.krv"), RF_Public, Level);
	}
	GTransientNaming = SavedNaming;
	if (!bOk)
		Context.Report->Logf(TEXT("TerrainView: %s"), Error.Len() ? *Error : TEXT("could not build the map"));
	return bOk;
	unguard;
}
