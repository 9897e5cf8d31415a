// Maps/BatchRoom.krv (Inc/BatchRoomLayout.h): the kit's zoned room with a
// flat floor of one colour lit by one static light, its light-map page 0
// carrying precomputed texels (a 512 x 512 RGBA8 page of one colour, both
// mips, of the page's revision), unlit walls and ceiling of another
// colour, and SortPanes: two partly overlapping 128-unit quads 16 apart in
// one section of one static mesh, mapped to the red and the blue half of a
// texture of alpha 128 under an alpha-blend final blend (a sorted batch).
// The starts Front and Back look at the panes from either side. Its game
// is a FixtureGame of its own (a test game whose HUD draws nothing over
// the view), which logs the start it puts the viewer at.
//
// Maps/BatchRoomShortMip.krv is the same room whose page's mip 1 holds one
// byte: a damaged page, drawn as one without precomputed texels.
#include "BatchRoomLayout.h"
#include "BspKit.h"
#include "ContentBuilder.h"
#include "FixtureWriting.h"
#include "MeshKit.h"
#include "ZrModifier.h"

namespace
{
// A surface that takes no light map.
constexpr DWORD BATCHROOM_PF_Unlit = 0x00400000;

void BatchRoomFill(TLazyArray<BYTE>& Data, INT Size, FColor C)
{
	Data.Empty();
	Data.AddZeroed(Size * Size * 4);
	for (INT i = 0; i < Size * Size; i++)
		appMemcpy(&Data(i * 4), &C, 4);
}

// One pane: a quad on the plane X facing -X, Y0..Y1 by Z -Half..Half,
// U0..U1 across it.
void BatchRoomPane(TArray<FStaticMeshTriangle>& T, const FBatchRoomPane& P, FLOAT U0, FLOAT U1)
{
	const FLOAT H = BATCHROOM_PANE_HALF;
	const FVector A(P.X, P.Y0, -H), B(P.X, P.Y1, -H), C(P.X, P.Y1, H), D(P.X, P.Y0, H);
	const FStaticMeshUV UA{U0, 1}, UB{U1, 1}, UC{U1, 0}, UD{U0, 0};
	const FStaticMeshUV First[3] = {UA, UB, UC}, Second[3] = {UA, UC, UD};
	T.AddItem(appMeshKitTriangle(A, B, C, 0, 0, First));
	T.AddItem(appMeshKitTriangle(A, C, D, 0, 0, Second));
}
// The map Name, written under Maps/<Name>.krv; with bShortMip its page's
// mip 1 holds one byte.
UBOOL WriteBatchRoom(const FContentContext& Context, const TCHAR* Name, UBOOL bShortMip)
{
	guard(WriteBatchRoom);
	FString Error;
	ULevel* Level = appNewKitLevel(Name, 1, Error);
	if (!Level)
	{
		Context.Report->Logf(TEXT("%s: %s"), Name, *Error);
		return 0;
	}
	UObject* Pkg = Level->GetOuter();
	// The game: FixtureRoom's, made here without its camera-effect commands
	// (the room's overlay texture is written later).
	if (!appMakeFixtureGameClasses(Name, nullptr, Error))
	{
		Context.Report->Logf(TEXT("%s: %s"), Name, *Error);
		return 0;
	}
	ALevelInfo* Info = Level->GetLevelInfo();
	Info->DefaultGameType = FString::Printf(TEXT("%s.FixtureGame"), Name);
	// The floor's texture; the walls and ceiling unlit in theirs.
	UTexture* Floor = appFixtureColourTexture(Pkg, TEXT("BatchRoomFloor"), GBatchRoomFloorColor);
	UTexture* Wall = appFixtureColourTexture(Pkg, TEXT("BatchRoomWall"), GBatchRoomWallColor);
	for (FBspSurf& Surf : Level->Model->Surfs)
	{
		const UBOOL bFloor = Surf.Plane.Z > 0.9f;
		Surf.Material = bFloor ? Floor : Wall;
		if (!bFloor)
			Surf.PolyFlags |= BATCHROOM_PF_Unlit;
	}
	// The starts: the kit's as Front and Back behind the panes, each facing
	// them, Front then Back on the navigation list.
	APlayerStart* Front = nullptr;
	for (AActor* A : Level->Actors)
		if (A && A->IsA(APlayerStart::StaticClass()))
			Front = static_cast<APlayerStart*>(A);
	APlayerStart* Back = static_cast<APlayerStart*>(Level->SpawnActor(
	    APlayerStart::StaticClass(), NAME_None, FVector(BATCHROOM_BACK.X, BATCHROOM_BACK.Y, BATCHROOM_BACK.Z),
	    FRotator(0, BATCHROOM_BACK.Yaw, 0), nullptr, 1));
	if (!Front || !Back)
	{
		Context.Report->Log(TEXT("BatchRoom: no player starts"));
		return 0;
	}
	Front->Location = FVector(BATCHROOM_FRONT.X, BATCHROOM_FRONT.Y, BATCHROOM_FRONT.Z);
	Front->Rotation = FRotator(0, BATCHROOM_FRONT.Yaw, 0);
	Front->Tag = FName(BATCHROOM_FRONT.Tag);
	Back->Tag = FName(BATCHROOM_BACK.Tag);
	Info->NavigationPointList = Front;
	Front->NextNavigationPoint = Back;
	// The floor's light: a static light above the middle.
	AActor* Light = Level->SpawnActor(ALight::StaticClass(), NAME_None,
	                                  FVector(BATCHROOM_LIGHT[0], BATCHROOM_LIGHT[1], BATCHROOM_LIGHT[2]),
	                                  FRotator(0, 0, 0), nullptr, 1);
	if (!Light)
	{
		Context.Report->Log(TEXT("BatchRoom: no light"));
		return 0;
	}
	// Static, so that a network client keeps it; hidden.
	Light->bStatic = 1;
	Light->bHidden = 1;
	appSetFixtureRoomLight(Light);
	if (!appLightFixtureRoom(Level, Error))
	{
		Context.Report->Logf(TEXT("BatchRoom: %s"), *Error);
		return 0;
	}
	FLightMapTexture& Page = Level->Model->LightMapTextures(0);
	Page.StaticTexture.Format = TEXF_RGBA8;
	Page.StaticTexture.Width = Page.StaticTexture.Height = LIGHTMAP_TEXTURE_WIDTH;
	const FColor PageColor(GBatchRoomPageColor[0], GBatchRoomPageColor[1], GBatchRoomPageColor[2], 255);
	BatchRoomFill(Page.StaticTexture.Data[0], LIGHTMAP_TEXTURE_WIDTH, PageColor);
	BatchRoomFill(Page.StaticTexture.Data[1], LIGHTMAP_TEXTURE_WIDTH / 2, PageColor);
	if (bShortMip)
		Page.StaticTexture.Data[1].Remove(1, Page.StaticTexture.Data[1].Num() - 1);
	Page.StaticTexture.Revision = Page.Revision;

	// SortPanes: the red pane first, then the blue one.
	UTexture* Halves = appNewGeneratedTexture(Pkg, TEXT("SortPanesHalves"), TEXF_RGBA8, 16, 16, 1);
	for (INT v = 0; v < 16; v++)
		for (INT u = 0; u < 16; u++)
		{
			const BYTE* Rgb = GBatchRoomPanes[u < 8 ? 0 : 1].Color;
			const FColor C(Rgb[0], Rgb[1], Rgb[2], BATCHROOM_PANE_ALPHA);
			appMemcpy(&Halves->Mips(0).DataArray((v * 16 + u) * 4), &C, 4);
		}
	UFinalBlend* Blend = ConstructObject<UFinalBlend>(UFinalBlend::StaticClass(), Pkg, TEXT("SortPanesBlend"), RF_Public);
	Blend->Material = Halves;
	Blend->FrameBufferBlending = FB_AlphaBlend;
	Blend->TwoSided = 1;
	Blend->ZTest = 1;
	Blend->ZWrite = 1;
	TArray<FStaticMeshTriangle> Tris;
	BatchRoomPane(Tris, GBatchRoomPanes[0], 0.1f, 0.4f);
	BatchRoomPane(Tris, GBatchRoomPanes[1], 0.6f, 0.9f);
	UStaticMesh* Mesh = appMeshKitBuild(Pkg, TEXT("SortPanes"), Tris, 1, Error);
	if (!Mesh || Mesh->Sections.Num() != 1)
	{
		Context.Report->Logf(TEXT("BatchRoom: SortPanes: %s"), Mesh ? TEXT("not one section") : *Error);
		return 0;
	}
	Mesh->Materials(0).Material = Blend;
	AActor* Panes = appFixturePlace(Level, AStaticMeshActor::StaticClass(),
	                                FVector(BATCHROOM_PANES[0], BATCHROOM_PANES[1], BATCHROOM_PANES[2]), Error);
	if (!Panes)
	{
		Context.Report->Logf(TEXT("BatchRoom: %s"), *Error);
		return 0;
	}
	Panes->Tag = FName(TEXT("SortPanes"));
	// Static and shown: the level's batches take it at load.
	Panes->DrawType = DT_StaticMesh;
	Panes->StaticMesh = Mesh;
	Panes->DrawScale = 1.f;
	Panes->DrawScale3D = FVector(1, 1, 1);
	Panes->bStatic = 1;
	Panes->bNoDelete = 1;
	Panes->bHidden = 0;
	Panes->bUnlit = 1;
	// Public objects (the game's classes) are saved with the level.
	return Context.MakeFolder(TEXT("Maps")) &&
	       appSaveGeneratedPackage(Context, static_cast<UPackage*>(Pkg), *FString::Printf(TEXT("Maps/%s.krv"), Name),
	                               RF_Public, Level);
	unguard;
}
} // namespace

UBOOL appGenerateBatchRoom(const FContentContext& Context)
{
	guard(appGenerateBatchRoom);
	// Placed actors get the unique names a map editor gives them.
	const UBOOL SavedNaming = GTransientNaming;
	GTransientNaming = 1;
	const UBOOL bOk = WriteBatchRoom(Context, TEXT("BatchRoom"), 0) && WriteBatchRoom(Context, TEXT("BatchRoomShortMip"), 1);
	GTransientNaming = SavedNaming;
	return bOk;
	unguard;
}
