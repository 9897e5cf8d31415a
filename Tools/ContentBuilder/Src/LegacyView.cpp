// Writes "Maps/LegacyView.krv": one legacy emitter per draw style in the kit
// room before a wall of one colour, rain stopped by a tagged roof over one
// side of the view, and a spawner that starts a one-shot emitter of zero
// life and delay whose Destroyed logs "LegacyOneShot Destroyed at <time>"
// (Inc/LegacyViewLayout.h), played with FixtureRoom's game.
#include "BspKit.h"
#include "ContentBuilder.h"
#include "Engine.h"
#include "FixtureWriting.h"
#include "LegacyViewLayout.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"

namespace
{
// Each palette entry is opaque white and each texel holds index 1, so the map reads as the same
// white wherever it is sampled. The object names are fixed, so two calls with the same Outer would
// ask for the same two names.
UTexture* LegacyViewLifeMap(UObject* Outer)
{
	UPalette* Pal = ConstructObject<UPalette>(UPalette::StaticClass(), Outer, FName(TEXT("LegacyLifePalette")), RF_Public);
	for (INT i = 0; i < 256; i++)
		Pal->Colors.AddItem(FColor(255, 255, 255, 255));
	UTexture* T =
	    appNewGeneratedTexture(Outer, TEXT("LegacyLifeMap"), TEXF_P8, LVIEW_LIFEMAP_SIZE, LVIEW_LIFEMAP_SIZE, 1);
	// A TEXF_P8 texel is only an index, so the texture needs this palette to have any colour. At
	// one byte per texel, the loop below fills the single mip exactly.
	T->Palette = Pal;
	BYTE* Texels = T->Mips(0).DataArray.GetData();
	for (INT t = 0; t < LVIEW_LIFEMAP_SIZE * LVIEW_LIFEMAP_SIZE; t++)
		Texels[t] = 1;
	return T;
}

// Shared last step of both class makers. It succeeds only if Finish returns true and no error is
// recorded; otherwise Error becomes "class: reason", with "?" standing in when the builder has no
// class to name.
UBOOL FinishLegacyViewClass(FScriptClassBuilder& B, FString& Error)
{
	if (!B.Finish() || B.HasError())
	{
		Error = FString::Printf(TEXT("%s: %s"), B.GetClass() ? B.GetClass()->GetName() : TEXT("?"), *B.GetError());
		return 0;
	}
	return 1;
}

// " at <Level.TimeSeconds>": the level's time, which the tests compare
// between two lines.
FPhysFxPiece LegacyViewTime()
{
	UProperty* Level = PhysFxProp(AActor::StaticClass(), TEXT("Level"));
	UProperty* Time = PhysFxProp(ALevelInfo::StaticClass(), TEXT("TimeSeconds"));
	// The two properties are looked up now and captured by value, so the piece can still be run
	// after this function has returned.
	return [Level, Time](FScriptAssembler& A)
	{
		// The concatenation takes two operands: the constant text and the float cast to a string.
		// The float is TimeSeconds read through the actor's own Level reference; EndSkip closes
		// that context before EndParms closes the call.
		A.Native(N_Concat_StrStr).StringConst(TEXT(" at ")).Token(EX_PrimitiveCast).Byte(CST_FloatToString);
		A.Token(EX_Context).InstanceVar(Level).ContextMember(4).InstanceVar(Time).EndSkip().EndParms();
	};
}

// The one-shot: no life, no delay; its Destroyed logs the level's time.
UClass* MakeLegacyOneShot(FString& Error)
{
	FScriptClassBuilder B(TEXT("LegacyView"), TEXT("LegacyOneShot"), AxEmitter::StaticClass());
	B.SetDefaultBool(TEXT("bContinuous"), 0);
	UFunction* F = B.AddFunction(TEXT("Destroyed"));
	FScriptAssembler A;
	PhysFxLog(A, {PhysFxText(TEXT("LegacyOneShot Destroyed")), LegacyViewTime()});
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	// A missing function is caught here, before SetCode would be given a null F. The null result
	// then keeps the spawner class from being built.
	if (!F || !B.SetCode(F, A))
	{
		Error = TEXT("LegacyOneShot: no Destroyed");
		return nullptr;
	}
	return FinishLegacyViewClass(B, Error) ? B.GetClass() : nullptr;
}

// The spawner: PostBeginPlay spawns the one-shot and logs the level's time.
UClass* MakeLegacySpawner(UClass* OneShot, FString& Error)
{
	FScriptClassBuilder B(TEXT("LegacyView"), TEXT("LegacySpawner"), AActor::StaticClass());
	UFunction* F = B.AddFunction(TEXT("PostBeginPlay"));
	FScriptAssembler A;
	// The two Nothing tokens leave Spawn's optional owner and tag unset, so that the vector and
	// rotation land in the location and rotation parameters. The class is embedded as an object
	// constant, which is why the one-shot must be built first.
	A.Native(N_Spawn).ObjectConst(OneShot).Nothing().Nothing();
	A.VectorConst(LVIEW_ONESHOT.X, LVIEW_ONESHOT.Y, LVIEW_ONESHOT.Z).RotationConst(0, 0, 0).EndParms();
	PhysFxLog(A, {PhysFxText(TEXT("LegacySpawner spawned the one-shot")), LegacyViewTime()});
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	if (!F || !B.SetCode(F, A))
	{
		Error = TEXT("LegacySpawner: no PostBeginPlay");
		return nullptr;
	}
	return FinishLegacyViewClass(B, Error) ? B.GetClass() : nullptr;
}

// Places an actor at a layout entry, turned by yaw only, and gives it the entry's tag. On failure
// it returns null and names that tag in Error.
AActor* PlaceLegacyActor(ULevel* Level, UClass* Class, const FLegacyViewPlace& At, FString& Error)
{
	AActor* A = Level->SpawnActor(Class, NAME_None, FVector(At.X, At.Y, At.Z), FRotator(0, At.Yaw, 0), nullptr, 1,
	                              0, nullptr, nullptr, 1);
	if (!A)
	{
		Error = FString::Printf(TEXT("could not place %s"), At.Tag);
		return nullptr;
	}
	A->Tag = FName(At.Tag);
	appFixtureKeepOnClients(A);
	return A;
}
} // namespace

UBOOL appGenerateLegacyView(const FContentContext& Context)
{
	guard(appGenerateLegacyView);
	UStaticMesh* Crate = appFixtureCrate(Context, TEXT("LegacyView"));
	if (!Crate)
		return 0;
	// The flag is saved after the crate check, so the early return above leaves it untouched, and
	// every later failure falls through to the restore near the end.
	const UBOOL SavedNaming = GTransientNaming;
	GTransientNaming = 1;
	FString Error;
	ULevel* Level = appNewKitLevel(TEXT("LegacyView"), 1, Error);
	UBOOL bOk = Level != nullptr && Context.MakeFolder(TEXT("Maps"));
	// Each step runs only if the one before it worked, so a null Spawner stands for a failure
	// anywhere in the chain.
	UClass* OneShot = bOk ? MakeLegacyOneShot(Error) : nullptr;
	UClass* Spawner = OneShot ? MakeLegacySpawner(OneShot, Error) : nullptr;
	bOk = bOk && Spawner;
	if (bOk)
	{
		// FixtureRoom's game: its HUD draws nothing over the view.
		Level->GetLevelInfo()->DefaultGameType = TEXT("FixtureRoom.FixtureGame");
		// The weather runs above the lowest detail mode.
		Level->GetLevelInfo()->DetailMode = 2;
		appFixtureTagKitStart(Level, LVIEW_START.Tag);
		UObject* Pkg = Level->GetOuter();

		// The wall, first: opaque, drawn before the emitters.
		bOk = appFixturePlaceWall(Level, Crate, LVIEW_CRATE_HALF, LVIEW_WALL.Tag, FVector(LVIEW_WALL.X, LVIEW_WALL.Y, LVIEW_WALL.Z),
		                          FVector(LVIEW_WALL_HALF[0], LVIEW_WALL_HALF[1], LVIEW_WALL_HALF[2]), TEXT("LegacyWallSkin"),
		                          GLegacyViewWallColor) != nullptr;
		// The count is written out here, so a row added to GLegacyViewEmitters is not placed until
		// the 7 is raised too.
		for (INT i = 0; i < 7 && bOk; i++)
		{
			const FLegacyViewEmitter& L = GLegacyViewEmitters[i];
			AxEmitter* E = static_cast<AxEmitter*>(PlaceLegacyActor(Level, AxEmitter::StaticClass(), L.At, Error));
			bOk = E != nullptr;
			if (!bOk)
				break;
			E->DrawType = DT_Particle;
			E->DrawStyle = L.DrawStyle;
			E->SpawnSource = PSS_Sphere;
			E->bContinuous = 1;
			// One particle with a huge life, no spawn rate, no speed and no spawn extent: it stays
			// where it started, so the picture does not change with time. Branch and beam replace
			// these counts in the switch below, which must therefore come later.
			E->StartParticles = E->MaxParticles = 1;
			E->ParticleLife = FRange(1.e6f, 1.e6f);
			E->SpawnRate = FRange(0.f, 0.f);
			E->SpawnExtent = FVector(0, 0, 0);
			E->ParticleSpeed = FRange(0.f, 0.f);
			// For stream and line the size stays 1 here and L.Size goes to ExtraSpriteSize in the
			// switch instead.
			E->ParticleSize = FRange(L.DrawStyle == PDS_Sprite || L.DrawStyle == PDS_Disc || L.DrawStyle == PDS_Mesh ||
			                                 L.DrawStyle == PDS_Branch || L.DrawStyle == PDS_Beam
			                             ? L.Size
			                             : 1.f);
			E->ParticleColor[0] = E->ParticleColor[1] = FColor(255, 255, 255, 255);
			E->USubdivisions = E->VSubdivisions = 1;
			E->ScaleGlow = 1.f;
			E->Style = 1;
			// Particle colours are white, so the emitter's own colour comes from this skin. Its
			// name is built from the tag, so each tag gives its own texture name.
			UTexture* Skin = appFixtureColourTexture(Pkg, *FString::Printf(TEXT("%sSkin"), L.At.Tag), L.Color);
			E->Skins.Empty();
			E->Skins.AddItem(Skin);
			switch (L.DrawStyle)
			{
			case PDS_Sprite:
				E->LifeMap = LegacyViewLifeMap(Pkg);
				break;
			case PDS_Stream:
			case PDS_Line:
				E->ExtraSpriteSize = L.Size;
				break;
			case PDS_Mesh:
				E->ParticleMesh = Crate;
				break;
			case PDS_Branch:
				// Eight points along the chain, no side branches.
				E->StartParticles = E->MaxParticles = 8;
				E->ExtraSpriteSize = 0.f;
				// Only Y differs from the emitter's position, so the chain runs straight along the
				// Y axis.
				E->TargetPoint = FVector(L.At.X, L.TargetY, L.At.Z);
				break;
			case PDS_Beam:
				// Two strands, a quarter turn apart, no noise.
				E->StartParticles = 0;
				E->MaxParticles = 2;
				E->MinSpawnDistance = 20.f;
				E->TargetPoint = FVector(L.At.X, L.TargetY, L.At.Z);
				break;
			default:
				break;
			}
		}
		if (bOk)
		{
			// The roof over the right half of the view, carrying the rain's
			// tag; then the rain.
			TArray<FPlane> Planes;
			// Six outward-facing planes bound the box. The lower sides have negated normals, so
			// their distances are negated too: a minimum X of -64 would give the plane (-1, 0, 0,
			// 64), which holds the points where X is -64.
			Planes.AddItem(FPlane(1, 0, 0, LVIEW_ROOF_MAX[0]));
			Planes.AddItem(FPlane(-1, 0, 0, -LVIEW_ROOF_MIN[0]));
			Planes.AddItem(FPlane(0, 1, 0, LVIEW_ROOF_MAX[1]));
			Planes.AddItem(FPlane(0, -1, 0, -LVIEW_ROOF_MIN[1]));
			Planes.AddItem(FPlane(0, 0, 1, LVIEW_ROOF_MAX[2]));
			Planes.AddItem(FPlane(0, 0, -1, -LVIEW_ROOF_MIN[2]));
			UModel* RoofModel = appBspKitBuildConvex(Pkg, TEXT("LegacyRoofBrush"), Planes, 0, 0, Error);
			// The planes are already in level coordinates, so the volume is placed at the origin
			// without rotation; any offset would shift the roof.
			AActor* Roof = RoofModel ? Level->SpawnActor(AVolume::StaticClass(), NAME_None, FVector(0, 0, 0),
			                                             FRotator(0, 0, 0), nullptr, 1, 0, nullptr, nullptr, 1)
			                         : nullptr;
			bOk = Roof != nullptr;
			if (bOk)
			{
				Roof->Brush = RoofModel;
				// The rain gets this same tag from PlaceLegacyActor, and the tag is what ties the
				// two together; the collision flags below are off.
				Roof->Tag = FName(LVIEW_RAIN.Tag);
				Roof->bCollideActors = 0;
				Roof->bBlockActors = 0;
				Roof->bHidden = 1;
			}
			AxWeatherEffect* Rain =
			    bOk ? static_cast<AxWeatherEffect*>(PlaceLegacyActor(Level, AxWeatherEffect::StaticClass(), LVIEW_RAIN, Error))
			        : nullptr;
			bOk = Rain != nullptr;
			if (bOk)
			{
				Rain->DrawType = DT_Particle;
				Rain->WeatherType = 0;
				Rain->NumParticles = LVIEW_RAIN_COUNT;
				Rain->FallDirection = FVector(0, 0, -1);
				Rain->ParticleSpeed = FRange(LVIEW_RAIN_SPEED, LVIEW_RAIN_SPEED);
				Rain->ParticleLife = FRange(LVIEW_RAIN_LIFE[0], LVIEW_RAIN_LIFE[1]);
				Rain->ParticleSize = FRange(LVIEW_RAIN_SIZE, LVIEW_RAIN_SIZE);
				Rain->SpawnBoxX = FRange(LVIEW_RAIN_BOX_X[0], LVIEW_RAIN_BOX_X[1]);
				Rain->SpawnBoxY = FRange(LVIEW_RAIN_BOX_Y[0], LVIEW_RAIN_BOX_Y[1]);
				Rain->SpawnBoxZ = FRange(LVIEW_RAIN_BOX_Z[0], LVIEW_RAIN_BOX_Z[1]);
				Rain->FadeRadius = 4000.f;
				Rain->NumCols = Rain->NumRows = 1.f;
				Rain->ScaleGlow = 1.f;
				Rain->Skins.Empty();
				Rain->Skins.AddItem(appFixtureColourTexture(Pkg, TEXT("LegacyRainSkin"), GLegacyViewRainColor));
				// Called once all the settings above are in place, so that it works from their
				// final values.
				Rain->PreCalc();
			}
			// The spawner's own position does not decide where the one-shot appears; its script
			// uses LVIEW_ONESHOT.
			AActor* S = bOk ? Level->SpawnActor(Spawner, NAME_None, FVector(0, 0, -200), FRotator(0, 0, 0), nullptr, 1,
			                                    0, nullptr, nullptr, 1)
			                : nullptr;
			bOk = S != nullptr;
			if (S)
			{
				S->bNoDelete = 1;
				// Zero is ROLE_None, so the spawner is not replicated to clients.
				S->RemoteRole = 0;
			}
		}
		// The room's looks, lit from above the viewer.
		bOk = bOk && appDressKitRoom(Level, {FVector(-128, -256, 100)}, Error);
		// Saving comes last and only if every step worked, so a failed build writes no map.
		bOk = bOk && appSaveKitMap(Context, Level, TEXT("Maps/LegacyView.krv"));
	}
	GTransientNaming = SavedNaming;
	// Some failures, such as the folder or the wall, do not fill Error, hence the general message.
	if (!bOk)
		Context.Report->Logf(TEXT("LegacyView: %s"), Error.Len() ? *Error : TEXT("could not build the map"));
	return bOk;
	unguard;
}
