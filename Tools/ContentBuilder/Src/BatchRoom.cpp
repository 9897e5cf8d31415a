// Maps/BatchRoom.krv: the kit's zoned room (the test game) with a lit flat
// floor whose light-map page 0 carries precomputed texels (a 512 x 512
// RGBA8 page of one colour, both mips, of the page's revision), and
// SortPanes: two partly overlapping 128-unit quads 16 apart in one section
// of one static mesh, mapped to the red and the blue half of a texture of
// alpha 128 under an alpha-blend final blend (a sorted batch). The starts
// Front and Back look at the panes from either side.
#include "BspKit.h"
#include "ContentBuilder.h"
#include "FixtureWriting.h"
#include "MeshKit.h"
#include "ZrModifier.h"

namespace
{
// The precomputed page's colour.
const FColor BatchRoomPageColor(160, 96, 200, 255);

void BatchRoomFill(TLazyArray<BYTE>& Data, INT Size, FColor C)
{
	Data.Empty();
	Data.AddZeroed(Size * Size * 4);
	for (INT i = 0; i < Size * Size; i++)
		appMemcpy(&Data(i * 4), &C, 4);
}

// One pane: a quad on the plane X facing -X, Y0..Y1 by Z -64..64 around
// Centre, U0..U1 across it.
void BatchRoomPane(TArray<FStaticMeshTriangle>& T, FLOAT X, FLOAT Y0, FLOAT Y1, FLOAT U0, FLOAT U1)
{
	const FVector A(X, Y0, -64), B(X, Y1, -64), C(X, Y1, 64), D(X, Y0, 64);
	const FStaticMeshUV UA{U0, 1}, UB{U1, 1}, UC{U1, 0}, UD{U0, 0};
	const FStaticMeshUV First[3] = {UA, UB, UC}, Second[3] = {UA, UC, UD};
	T.AddItem(appMeshKitTriangle(A, B, C, 0, 0, First));
	T.AddItem(appMeshKitTriangle(A, C, D, 0, 0, Second));
}
// The map, written under Maps/BatchRoom.krv.
UBOOL WriteBatchRoom(const FContentContext& Context)
{
	guard(WriteBatchRoom);
	FString Error;
	ULevel* Level = appNewKitLevel(TEXT("BatchRoom"), 1, Error);
	if (!Level)
	{
		Context.Report->Logf(TEXT("BatchRoom: %s"), *Error);
		return 0;
	}
	UObject* Pkg = Level->GetOuter();
	Level->GetLevelInfo()->DefaultGameType = TEXT("TestGame.TestGame");
	// The starts: the kit's as Front, 300 before the panes, and Back behind
	// them, each facing the panes.
	APlayerStart* Front = nullptr;
	for (AActor* A : Level->Actors)
		if (A && A->IsA(APlayerStart::StaticClass()))
			Front = static_cast<APlayerStart*>(A);
	APlayerStart* Back = static_cast<APlayerStart*>(Level->SpawnActor(
	    APlayerStart::StaticClass(), NAME_None, FVector(300, 0, -200), FRotator(0, 32768, 0), nullptr, 1));
	if (!Front || !Back)
	{
		Context.Report->Log(TEXT("BatchRoom: no player starts"));
		return 0;
	}
	Front->Location = FVector(-300, 0, -200);
	Front->Rotation = FRotator(0, 0, 0);
	Front->Tag = FName(TEXT("Front"));
	Back->Tag = FName(TEXT("Back"));
	// The floor's light: a static light above the middle.
	AActor* Light = Level->SpawnActor(ALight::StaticClass(), NAME_None, FVector(0, 0, 128), FRotator(0, 0, 0),
	                                  nullptr, 1);
	if (!Light)
	{
		Context.Report->Log(TEXT("BatchRoom: no light"));
		return 0;
	}
	appSetFixtureRoomLight(Light);
	if (!appLightFixtureRoom(Level, Error))
	{
		Context.Report->Logf(TEXT("BatchRoom: %s"), *Error);
		return 0;
	}
	FLightMapTexture& Page = Level->Model->LightMapTextures(0);
	Page.StaticTexture.Format = TEXF_RGBA8;
	Page.StaticTexture.Width = Page.StaticTexture.Height = LIGHTMAP_TEXTURE_WIDTH;
	BatchRoomFill(Page.StaticTexture.Data[0], LIGHTMAP_TEXTURE_WIDTH, BatchRoomPageColor);
	BatchRoomFill(Page.StaticTexture.Data[1], LIGHTMAP_TEXTURE_WIDTH / 2, BatchRoomPageColor);
	Page.StaticTexture.Revision = Page.Revision;

	// SortPanes: the red pane first at X = -8, the blue one at X = 8.
	UTexture* Halves = appNewGeneratedTexture(Pkg, TEXT("SortPanesHalves"), TEXF_RGBA8, 16, 16, 1);
	for (INT v = 0; v < 16; v++)
		for (INT u = 0; u < 16; u++)
		{
			const FColor C = u < 8 ? FColor(255, 0, 0, 128) : FColor(0, 0, 255, 128);
			appMemcpy(&Halves->Mips(0).DataArray((v * 16 + u) * 4), &C, 4);
		}
	UFinalBlend* Blend = ConstructObject<UFinalBlend>(UFinalBlend::StaticClass(), Pkg, TEXT("SortPanesBlend"), RF_Public);
	Blend->Material = Halves;
	Blend->FrameBufferBlending = FB_AlphaBlend;
	Blend->TwoSided = 1;
	Blend->ZTest = 1;
	Blend->ZWrite = 1;
	TArray<FStaticMeshTriangle> Tris;
	BatchRoomPane(Tris, -8, -96, 32, 0.1f, 0.4f);
	BatchRoomPane(Tris, 8, -32, 96, 0.6f, 0.9f);
	UStaticMesh* Mesh = appMeshKitBuild(Pkg, TEXT("SortPanes"), Tris, 1, Error);
	if (!Mesh || Mesh->Sections.Num() != 1)
	{
		Context.Report->Logf(TEXT("BatchRoom: SortPanes: %s"), Mesh ? TEXT("not one section") : *Error);
		return 0;
	}
	Mesh->Materials(0).Material = Blend;
	AActor* Panes = appFixturePlace(Level, AStaticMeshActor::StaticClass(), FVector(0, 0, -160), Error);
	if (!Panes)
	{
		Context.Report->Logf(TEXT("BatchRoom: %s"), *Error);
		return 0;
	}
	Panes->Tag = FName(TEXT("SortPanes"));
	Panes->StaticMesh = Mesh;
	Panes->bUnlit = 1;
	return appSaveKitMap(Context, Level, TEXT("Maps/BatchRoom.krv"));
	unguard;
}
} // namespace

UBOOL appGenerateBatchRoom(const FContentContext& Context)
{
	guard(appGenerateBatchRoom);
	// Placed actors get the unique names a map editor gives them.
	const UBOOL SavedNaming = GTransientNaming;
	GTransientNaming = 1;
	const UBOOL bOk = WriteBatchRoom(Context);
	GTransientNaming = SavedNaming;
	return bOk;
	unguard;
}
