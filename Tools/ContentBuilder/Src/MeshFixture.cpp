// Writes "Maps/MeshFixture.krv": the generated figure and flag, the figure
// far off and a walking one standing in the kit's room ahead of its player
// start (Inc/MeshFixtureLayout.h), the test game as its game type.
#include "ContentBuilder.h"
#include "Engine.h"
#include "MeshFixtureLayout.h"

namespace
{
AActor* PlaceMeshFixtureActor(ULevel* Level, const FMeshFixturePlace& At, UMesh* Mesh,
                              UClass* Class = AKeypoint::StaticClass())
{
	AActor* A = Level->SpawnActor(Class, NAME_None, FVector(At.X, At.Y, At.Z), FRotator(0, At.Yaw, 0), nullptr, 1, 0,
	                              nullptr, nullptr, 1);
	if (!A)
		return nullptr;
	A->Tag = FName(At.Tag);
	A->bHidden = 0;
	A->DrawType = DT_Mesh;
	A->Mesh = Mesh;
	A->DrawScale = 1.f;
	A->DrawScale3D = FVector(1, 1, 1);
	A->bUnlit = 1;
	return A;
}

UTexture* MeshFixtureFlatTexture(UObject* Outer, const TCHAR* Name, const BYTE (&C)[3], INT Size = 8)
{
	UTexture* T = appNewGeneratedTexture(Outer, Name, TEXF_RGBA8, Size, 8, 1);
	const FColor Colour(C[0], C[1], C[2], 255);
	for (INT t = 0; t < Size * 8; t++)
		appMemcpy(&T->Mips(0).DataArray(t * 4), &Colour, 4);
	return T;
}

// The actor's skins: flat textures Prefix0, Prefix1 of the colours.
void MeshFixtureSkins(AActor* A, UObject* Outer, const TCHAR* Prefix, const BYTE (&Colours)[2][3])
{
	A->Skins.Empty();
	for (INT n = 0; n < 2; n++)
		A->Skins.AddItem(MeshFixtureFlatTexture(Outer, *FString::Printf(TEXT("%s%i"), Prefix, n), Colours[n]));
}
} // namespace

UBOOL appGenerateMeshFixtureMap(const FContentContext& Context)
{
	guard(appGenerateMeshFixtureMap);
	for (const TCHAR* Import : {TEXT("System/AnimGame.q"), TEXT("Sounds/SoundFixture.qax")})
		UObject::LoadPackage(nullptr, *Context.Path(Import), LF_Quiet | LF_NoWarning);
	UObject* Meshes = UObject::LoadPackage(nullptr, *Context.Path(TEXT("Animations/Figure.qkx")), LF_Quiet | LF_NoWarning);
	USkeletalMesh* Figure = Meshes ? FindObject<USkeletalMesh>(Meshes, TEXT("Figure")) : nullptr;
	UVertMesh* Flag = Meshes ? FindObject<UVertMesh>(Meshes, TEXT("Flag")) : nullptr;
	UClass* WalkerClass = FindObject<UClass>(ANY_PACKAGE, TEXT("TestWalker"));
	if (!Figure || !Flag || !WalkerClass)
	{
		Context.Report->Log(TEXT("MeshFixture: no Figure, Flag or TestWalker"));
		return 0;
	}
	const UBOOL SavedNaming = GTransientNaming;
	GTransientNaming = 1;
	FString Error;
	ULevel* Level = appNewKitLevel(TEXT("MeshFixture"), 1, Error);
	UBOOL bOk = Level != nullptr && Context.MakeFolder(TEXT("Maps"));
	if (bOk)
	{
		Level->GetLevelInfo()->DefaultGameType = TEXT("TestGame.TestGame");
		// The start is "Start", first of the navigation list: FixtureRoom's
		// game (a view without a HUD, logged) finds it by that tag.
		for (AActor* A : Level->Actors)
			if (A && A->IsA(APlayerStart::StaticClass()))
			{
				A->Tag = FName(TEXT("Start"));
				Level->GetLevelInfo()->NavigationPointList = static_cast<ANavigationPoint*>(A);
			}
		UObject* Pkg = Level->GetOuter();
		AActor* Body = PlaceMeshFixtureActor(Level, MESHFIX_FIGURE, Figure);
		AActor* Cloth = PlaceMeshFixtureActor(Level, MESHFIX_FLAG, Flag);
		AActor* Far = PlaceMeshFixtureActor(Level, MESHFIX_FAR_FIGURE, Figure);
		AActor* Walker = PlaceMeshFixtureActor(Level, MESHFIX_WALKER, Figure, WalkerClass);
		bOk = Body && Cloth && Far && Walker;
		if (bOk)
		{
			MeshFixtureSkins(Body, Pkg, TEXT("MeshFigureSlot"), GMeshFixtureFigureSkins);
			MeshFixtureSkins(Walker, Pkg, TEXT("MeshWalkerSlot"), GMeshFixtureWalkerSkins);
			// The far one shares the first one's skins (the same texture
			// objects), and its Texture sizes its impostor.
			Far->Skins = Body->Skins;
			Far->MeshLODScale = MESHFIX_FAR_LOD_SCALE;
			Far->Texture = MeshFixtureFlatTexture(Pkg, TEXT("MeshFarFigureSize"), GMeshFixtureFarTextureColor,
			                                      MESHFIX_FAR_TEXTURE_SIZE);
			// A vertex mesh is drawn only with a Texture to fall back on.
			Cloth->Texture = Flag->Textures.Num() ? Flag->Textures(0) : nullptr;
			Cloth->MeshLODBias = MESHFIX_FLAG_LOD_BIAS;
			bOk = Cloth->Texture != nullptr;
		}
		bOk = bOk && appSaveKitMap(Context, Level, TEXT("Maps/MeshFixture.krv"));
	}
	GTransientNaming = SavedNaming;
	if (!bOk)
		Context.Report->Logf(TEXT("MeshFixture: %s"), Error.Len() ? *Error : TEXT("could not build the map"));
	return bOk;
	unguard;
}
