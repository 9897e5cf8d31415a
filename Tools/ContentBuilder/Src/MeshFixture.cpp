// Writes "Maps/MeshFixture.krv": the generated figure and flag, the figure
// far off and a walking one standing in the kit's room ahead of its player
// start (Inc/MeshFixtureLayout.h), the figure's copy that collides as its
// cylinder and the TestTracer that traces through both chests, the test
// game as its game type.
#include "ContentBuilder.h"
#include "Engine.h"
#include "FixtureWriting.h"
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

// TestTracer: its timer runs the four traces of MeshFixtureLayout.h, each
// logged as "TestTracer <Label> hit <Tag> at X,Y,Z normal X,Y,Z":
//   HitActor = Trace(HitLocation, HitNormal, End, Start, true, Extent);
//   Log("TestTracer " $ Label $ " hit " $ string(HitActor.Tag) $ ...);
UClass* MakeMeshFixtureTracer(UPackage* Pkg, FString& Error)
{
	UStruct* Vector = FindObject<UStruct>(UObject::StaticClass(), TEXT("Vector"));
	UProperty* Tag = PhysFxProp(AActor::StaticClass(), TEXT("Tag"));
	if (!Vector || !Tag)
	{
		Error = TEXT("TestTracer: no Vector or Tag");
		return nullptr;
	}
	FScriptClassBuilder B(Pkg->GetName(), TEXT("TestTracer"), AActor::StaticClass());
	UFunction* F = B.AddFunction(TEXT("Timer"));
	UProperty* HitLocation = B.AddLocal(F, TEXT("HitLocation"), FSkType::StructOf(Vector));
	UProperty* HitNormal = B.AddLocal(F, TEXT("HitNormal"), FSkType::StructOf(Vector));
	UProperty* HitActor = B.AddLocal(F, TEXT("HitActor"), FSkType::Object(AActor::StaticClass()));
	if (!F || !HitLocation || !HitNormal || !HitActor)
	{
		Error = TEXT("TestTracer: no locals");
		return nullptr;
	}
	const FLOAT Z = MESHFIX_FIGURE.Z + MESHFIX_CHEST_HEIGHT;
	const FLOAT E = MESHFIX_TRACE_EXTENT;
	const FLOAT X = MESHFIX_FIGURE.X;
	const struct
	{
		const TCHAR* Label;
		FLOAT X, FromY, ToY, Extent;
	} Traces[] = {{TEXT("Box"), X, MESHFIX_TRACE_LOW_Y, MESHFIX_TRACE_HIGH_Y, 0.f},
	              {TEXT("Cylinder"), X, MESHFIX_TRACE_HIGH_Y, MESHFIX_TRACE_LOW_Y, 0.f},
	              {TEXT("Extent"), X, MESHFIX_TRACE_LOW_Y, MESHFIX_TRACE_HIGH_Y, E},
	              {TEXT("Side"), X + MESHFIX_SIDE_X, MESHFIX_TRACE_HIGH_Y, MESHFIX_TRACE_LOW_Y, 0.f}};
	FScriptAssembler A;
	for (const auto& T : Traces)
	{
		A.Token(EX_Let).LocalVar(HitActor).Native(277).LocalVar(HitLocation).LocalVar(HitNormal);
		A.VectorConst(T.X, T.ToY, Z).VectorConst(T.X, T.FromY, Z).True();
		A.VectorConst(T.Extent, T.Extent, T.Extent).Nothing().EndParms();
		const FPhysFxPiece HitTag = [&](FScriptAssembler& X)
		{
			X.Token(EX_PrimitiveCast).Byte(CST_NameToString);
			X.Token(EX_Context).LocalVar(HitActor).ContextMember(BYTE(sizeof(FName))).InstanceVar(Tag).EndSkip();
		};
		PhysFxLog(A, {PhysFxText(FString::Printf(TEXT("TestTracer %s hit "), T.Label)), HitTag,
		              PhysFxText(TEXT(" at ")), PhysFxString(CST_VectorToString, HitLocation, 1),
		              PhysFxText(TEXT(" normal ")), PhysFxString(CST_VectorToString, HitNormal, 1)});
	}
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	if (!appFinishScriptClass(B, Error))
		return nullptr;
	return B.GetClass();
}

// The figures collide: the first with its bone boxes (zero-extent traces
// only), the copy beside it as its cylinder; the tracer between them.
UBOOL PlaceMeshFixtureCollision(ULevel* Level, AActor* Body, USkeletalMesh* Figure, FString& Error)
{
	UPackage* Pkg = Cast<UPackage>(Level->GetOuter());
	UClass* Tracer = Pkg ? MakeMeshFixtureTracer(Pkg, Error) : nullptr;
	AActor* Copy = PlaceMeshFixtureActor(Level, MESHFIX_CYLINDER_FIGURE, Figure);
	if (!Tracer || !Copy)
	{
		if (!Error.Len())
			Error = TEXT("no cylinder figure");
		return 0;
	}
	for (AActor* A : {Body, Copy})
	{
		A->bCollideActors = 1;
		A->bBlockLineTraces = 1;
		A->bBlockExtentChecks = 1;
		A->bProjTarget = 1;
		A->CollisionRadius = MESHFIX_CYLINDER_RADIUS;
		A->CollisionHeight = MESHFIX_CYLINDER_HEIGHT;
	}
	Copy->bUseCylinderCollision = 1;
	MeshFixtureSkins(Copy, Pkg, TEXT("MeshCylinderFigureSlot"), GMeshFixtureCylinderSkins);
	// Hidden, and out of the start's view besides.
	AActor* T =
	    Level->SpawnActor(Tracer, NAME_None, FVector(MESHFIX_FIGURE.X, MESHFIX_TRACE_HIGH_Y, MESHFIX_FIGURE.Z + 64.f),
	                      FRotator(0, 0, 0), nullptr, 1, 0, nullptr, nullptr, 1);
	if (!T)
	{
		Error = TEXT("no tracer");
		return 0;
	}
	T->Tag = FName(TEXT("TestTracer"));
	T->bHidden = 1;
	T->TimerInterval = 1.f;
	return 1;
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
		// FixtureRoom's game: its HUD draws nothing over the view.
		Level->GetLevelInfo()->DefaultGameType = TEXT("FixtureRoom.FixtureGame");
		// The start is "Start", first of the navigation list: FixtureRoom's
		// game (a view without a HUD, logged) finds it by that tag.
		appFixtureTagKitStart(Level, TEXT("Start"));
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
		bOk = bOk && PlaceMeshFixtureCollision(Level, Body, Figure, Error);
		// The room's looks, unshaded: the meshes keep their flat colours.
		bOk = bOk && appDressKitRoomSurfaces(Level, Error);
		bOk = bOk && appSaveKitMap(Context, Level, TEXT("Maps/MeshFixture.krv"));
	}
	GTransientNaming = SavedNaming;
	if (!bOk)
		Context.Report->Logf(TEXT("MeshFixture: %s"), Error.Len() ? *Error : TEXT("could not build the map"));
	return bOk;
	unguard;
}
