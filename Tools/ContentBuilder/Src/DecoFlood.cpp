// Maps/DecoFlood.krv: the kit's zoned room over a 1024 x 1024 terrain of
// 16-quad sectors with more decoration layers than a terrain places, each
// at full density with 64 tries a quad, asking for far more decorations
// than the caps let it hold. Maps/DecoFloodBare.krv is the same map with
// its layers removed, the measure of what the flood may cost.
//
// The terrain is stored with its sectors set up and nothing computed: the
// load builds its vertices and decorations, so writing the maps stays
// cheap.
#include "ContentBuilder.h"
#include "Engine.h"
#include "FixtureWriting.h"
#include "ZrStaticMesh.h"
#include "ZrTerrain.h"

namespace
{
constexpr INT DECOFLOOD_SIZE = 1024;
constexpr INT DECOFLOOD_SECTOR_SIZE = 16;
constexpr INT DECOFLOOD_LAYERS = TERRAIN_MAX_DECO_LAYERS + 2;

UTexture* DecoFloodTexture(UPackage* Pkg, const TCHAR* Name, BYTE Format, BYTE Fill)
{
	UTexture* T = ConstructObject<UTexture>(UTexture::StaticClass(), Pkg, FName(Name), RF_Public);
	T->Format = Format;
	T->Init(DECOFLOOD_SIZE, DECOFLOOD_SIZE);
	T->Mips(0).DataArray.Load();
	appMemset(T->Mips(0).DataArray.GetData(), Fill, T->Mips(0).DataArray.Num());
	return T;
}

UBOOL WriteDecoFlood(const FContentContext& Context, const TCHAR* Name, UStaticMesh* Mesh, FString& Error)
{
	guard(WriteDecoFlood);
	ULevel* Level = appNewKitLevel(Name, 1, Error);
	if (!Level)
		return 0;
	UPackage* Pkg = static_cast<UPackage*>(Level->GetOuter());
	Level->GetLevelInfo()->DefaultGameType = TEXT("TestGame.TestGame");
	AZoneInfo* Zone = Level->Model ? Cast<AZoneInfo>(Level->Model->Zones[1].ZoneActor) : nullptr;
	ATerrainInfo* Terrain = static_cast<ATerrainInfo*>(Level->SpawnActor(
	    ATerrainInfo::StaticClass(), NAME_None, FVector(0, 0, -200), FRotator(0, 0, 0), nullptr, 1, 0, nullptr, nullptr, 1));
	if (!Zone || !Terrain)
	{
		Error = TEXT("no zone actor or no terrain");
		return 0;
	}
	Zone->bTerrainZone = 1;
	// Static and no-delete, as a level's terrain is: a joined client
	// removes every other actor of the map at its start.
	Terrain->bStatic = 1;
	Terrain->bNoDelete = 1;
	// A flat field 1024 units across, at the middle of the room.
	Terrain->HeightMap = DecoFloodTexture(Pkg, TEXT("DecoFloodHeights"), TEXF_G16, 0);
	BYTE* H = Terrain->HeightMap->Mips(0).DataArray.GetData();
	for (INT i = 0; i < DECOFLOOD_SIZE * DECOFLOOD_SIZE; i++)
	{
		H[2 * i] = 0xFF;
		H[2 * i + 1] = 0x7F;
	}
	Terrain->HeightMapScale = FVector(1.f, 1.f, 64.f);
	Terrain->SectorSize = DECOFLOOD_SECTOR_SIZE;
	if (appStricmp(Name, TEXT("DecoFlood")) == 0)
	{
		UTexture* Full = DecoFloodTexture(Pkg, TEXT("DecoFloodDensity"), TEXF_L8, 255);
		for (INT L = 0; L < DECOFLOOD_LAYERS; L++)
		{
			FDecorationLayer* D = new (Terrain->DecoLayers) FDecorationLayer();
			appMemzero(D, sizeof(*D));
			D->LayerEnabled = 1;
			D->StaticMesh = Mesh;
			D->DensityMap = Full;
			D->ScaleRangeX = D->ScaleRangeY = D->ScaleRangeZ = FDecoRange{0.05f, 0.05f};
			D->DensityScaleRange = FDecoRange{1.f, 1.f};
			D->FadeDistanceRange = FDecoRange{2000.f, 4000.f};
			D->TriesPerQuad = 64;
			D->Seed = L;
			D->PlaceOnHiddenQuads = 1;
		}
	}
	Terrain->SetupSectors();
	Terrain->CalcCoords();
	Level->UpdateTerrainArrays();
	return appSaveKitMap(Context, Level, *FString::Printf(TEXT("Maps/%s.krv"), Name));
	unguard;
}
} // namespace

UBOOL appGenerateDecoFlood(const FContentContext& Context)
{
	guard(appGenerateDecoFlood);
	const UBOOL SavedNaming = GTransientNaming;
	GTransientNaming = 1;
	FString Error;
	UStaticMesh* Crate = appFixtureMesh(Context, TEXT("Crate"));
	UBOOL bOk = Crate != nullptr;
	if (!Crate)
		Error = TEXT("StaticMeshes/FixtureMeshes.qsx has no Crate");
	bOk = bOk && Context.MakeFolder(TEXT("Maps")) && WriteDecoFlood(Context, TEXT("DecoFloodBare"), Crate, Error) &&
	      WriteDecoFlood(Context, TEXT("DecoFlood"), Crate, Error);
	GTransientNaming = SavedNaming;
	if (!bOk)
		Context.Report->Logf(TEXT("DecoFlood: %s"), Error.Len() ? *Error : TEXT("could not write the maps"));
	return bOk;
	unguard;
}
