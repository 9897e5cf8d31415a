// The terrain fixture: the map "TerrainFixture" (Maps/TerrainFixture.krv):
// the kit's zoned room (floor at Z -256) whose zone holds a terrain at
// (0, 0, -200), 64 x 64 height samples, 15 world units a step, one height
// unit a world unit, sectors of 16 quads; flat at Z -200 up to column 24,
// then rising 4 units a column to the east; quads 8..11 x 8..11 are a hole.
// Two layers (Materials.Red everywhere by an RGBA8 alpha map, Materials.Green
// on the ramp by an L8 one) paint it. PhysicsGame's PhysicsPawn "Walker"
// lands on the flat part and accelerates east up the ramp, "Faller" drops
// through the hole onto the floor, and the map's TerrainTracer traces down
// at the centre of quad (16, 32), logs "TerrainTracer hit <Actor> at X,Y,Z
// normal X,Y,Z", dents the terrain there (PokeTerrain(HitLocation, 30, 32))
// and traces again. The zone's terrain list is saved with the map: a
// dedicated server walks it as it was built.
#include "BspKit.h"
#include "ContentBuilder.h"
#include "FixtureWriting.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"

namespace
{
constexpr INT TerrainFxSize = 64;

// The height sample of vertex (X, Y).
INT TerrainFxHeight(INT X, INT /*Y*/)
{
	return 32767 + 4 * (X > 24 ? X - 24 : 0);
}

UTexture* TerrainFxTexture(UPackage* Pkg, const TCHAR* Name, BYTE Format)
{
	UTexture* T = ConstructObject<UTexture>(UTexture::StaticClass(), Pkg, FName(Name), RF_Public);
	T->Format = Format;
	T->Init(TerrainFxSize, TerrainFxSize);
	T->Mips(0).DataArray.Load();
	return T;
}

// TerrainTracer: when its timer runs out it traces 1000 units down, logs
// the hit, dents the terrain it hit and traces again:
//   HitActor = Trace(HitLocation, HitNormal, Location - vect(0, 0, 1000));
//   Log(...);
//   TerrainInfo(HitActor).PokeTerrain(HitLocation, 30, 32);
//   HitActor = Trace(...); Log(...);
UClass* MakeTerrainTracer(UPackage* Pkg, FString& Error)
{
	UStruct* Vector = FindObject<UStruct>(UObject::StaticClass(), TEXT("Vector"));
	UFunction* Poke = FindField<UFunction>(ATerrainInfo::StaticClass(), TEXT("PokeTerrain"));
	if (!Vector || !Poke)
	{
		Error = TEXT("TerrainTracer: no Vector or PokeTerrain");
		return nullptr;
	}
	FScriptClassBuilder B(Pkg->GetName(), TEXT("TerrainTracer"), AActor::StaticClass());
	UFunction* F = B.AddFunction(TEXT("Timer"));
	UProperty* HitLocation = B.AddLocal(F, TEXT("HitLocation"), FSkType::StructOf(Vector));
	UProperty* HitNormal = B.AddLocal(F, TEXT("HitNormal"), FSkType::StructOf(Vector));
	UProperty* HitActor = B.AddLocal(F, TEXT("HitActor"), FSkType::Object(AActor::StaticClass()));
	UProperty* Location = PhysFxProp(AActor::StaticClass(), TEXT("Location"));
	if (!HitLocation || !HitNormal || !HitActor || !Location)
	{
		Error = TEXT("TerrainTracer: no locals");
		return nullptr;
	}
	FScriptAssembler A;
	auto TraceAndLog = [&]()
	{
		A.Token(EX_Let).LocalVar(HitActor).Native(277).LocalVar(HitLocation).LocalVar(HitNormal);
		A.Native(216).InstanceVar(Location).VectorConst(0.f, 0.f, 1000.f).EndParms();
		A.Nothing().Nothing().Nothing().Nothing().EndParms();
		PhysFxLog(A, {PhysFxText(TEXT("TerrainTracer hit ")), PhysFxString(CST_ObjectToString, HitActor, 1),
		              PhysFxText(TEXT(" at ")), PhysFxString(CST_VectorToString, HitLocation, 1),
		              PhysFxText(TEXT(" normal ")), PhysFxString(CST_VectorToString, HitNormal, 1)});
	};
	TraceAndLog();
	A.Token(EX_Context).Token(EX_DynamicCast).Object(ATerrainInfo::StaticClass()).LocalVar(HitActor);
	A.ContextMember(0).FinalFunction(Poke).LocalVar(HitLocation).IntConst(30).IntConst(32).EndParms().EndSkip();
	TraceAndLog();
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	if (!appFinishScriptClass(B, Error))
		return nullptr;
	return B.GetClass();
}

// A falling PhysicsPawn under a plain controller, tagged, accelerating by
// Heading each tick and logging where it is four times a second.
APawn* TerrainFxPawn(ULevel* Level, UClass* Class, const TCHAR* Tag, const FVector& Where, const FVector& Heading)
{
	APawn* P = static_cast<APawn*>(
	    Level->SpawnActor(Class, NAME_None, Where, FRotator(0, 0, 0), nullptr, 1, 0, nullptr, nullptr, 1));
	UProperty* Walk = FindField<UProperty>(Class, TEXT("WalkAccel"));
	if (!P || !Walk)
		return nullptr;
	AAIController* C = static_cast<AAIController*>(Level->SpawnActor(AAIController::StaticClass(), NAME_None, Where,
	                                                                 FRotator(0, 0, 0), nullptr, 1, 0, nullptr,
	                                                                 nullptr, 1));
	if (!C)
		return nullptr;
	P->CollisionRadius = 22.f;
	P->CollisionHeight = 44.f;
	P->bCollideActors = P->bCollideWorld = P->bBlockActors = 1;
	P->bBlockLineTraces = P->bBlockExtentChecks = 1;
	P->bCanWalk = P->bCanJump = 1;
	P->Health = 100;
	P->GroundSpeed = 100.f;
	P->Physics = PHYS_Falling;
	P->Tag = FName(Tag);
	P->TimerInterval = 0.25f;
	P->bTimerRepeats = 1;
	*reinterpret_cast<FVector*>(reinterpret_cast<BYTE*>(P) + Walk->Offset) = Heading;
	C->Pawn = P;
	P->Controller = C;
	C->Destination = Where + Heading * 8.f;
	return P;
}
} // namespace

UBOOL appGenerateTerrainFixture(const FContentContext& Context)
{
	guard(appGenerateTerrainFixture);
	FString Error;
	UPackage* Game = FindObject<UPackage>(nullptr, TEXT("PhysicsGame"));
	UClass* PawnClass = Game ? FindObject<UClass>(Game, TEXT("PhysicsPawn")) : nullptr;
	UPackage* Materials = FindObject<UPackage>(nullptr, TEXT("Materials"));
	if (!Materials)
		Materials = Cast<UPackage>(UObject::LoadPackage(
		    nullptr, *Context.Path(TEXT("Textures/Materials.qtx")), LF_NoWarning));
	UTexture* Red = Materials ? FindObject<UTexture>(Materials, TEXT("Red")) : nullptr;
	UTexture* Green = Materials ? FindObject<UTexture>(Materials, TEXT("Green")) : nullptr;
	if (!PawnClass || !Red || !Green || !Context.MakeFolder(TEXT("Maps")))
	{
		Context.Report->Logf(TEXT("TerrainFixture: needs PhysicsGame.PhysicsPawn and Materials.Red, Green"));
		return 0;
	}

	const UBOOL SavedNaming = GTransientNaming;
	GTransientNaming = 1;
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("TerrainFixture"));
	UClass* Tracer = MakeTerrainTracer(Pkg, Error);
	ULevel* Level = Tracer ? appStartMapLevel(Pkg) : nullptr;
	UModel* Room = Level ? appBspKitBuild(BSPKIT_Room, Pkg, Error) : nullptr;
	UBOOL bOk = Room != nullptr;
	ATerrainInfo* Terrain = nullptr;
	if (bOk)
	{
		Level->Model = Room;
		auto Spawn = [&](UClass* Class, const FVector& Where)
		{
			return Level->SpawnActor(Class, NAME_None, Where, FRotator(0, 0, 0), nullptr, 1, 0, nullptr, nullptr, 1);
		};
		// The room's inside is zone 1; its zone actor keeps the terrain.
		AZoneInfo* Zone = static_cast<AZoneInfo*>(Spawn(AZoneInfo::StaticClass(), FVector(0, 0, 0)));
		bOk = Zone && Spawn(APlayerStart::StaticClass(), FVector(400, 400, -100));
		if (Zone)
		{
			Room->Zones[1].ZoneActor = Zone;
			Zone->bTerrainZone = 1;
		}
		ALevelInfo* Info = Level->GetLevelInfo();
		Info->bWorldGeometry = 1;
		Info->DefaultGameType = TEXT("TestGame.TestGame");

		Terrain = static_cast<ATerrainInfo*>(Spawn(ATerrainInfo::StaticClass(), FVector(0, 0, -200)));
		bOk = bOk && Terrain;
		if (Terrain)
		{
			UTexture* Heights = TerrainFxTexture(Pkg, TEXT("TerrainHeights"), TEXF_G16);
			BYTE* H = Heights->Mips(0).DataArray.GetData();
			for (INT y = 0; y < TerrainFxSize; y++)
				for (INT x = 0; x < TerrainFxSize; x++)
				{
					const INT V = TerrainFxHeight(x, y);
					H[2 * (x + y * TerrainFxSize)] = BYTE(V);
					H[2 * (x + y * TerrainFxSize) + 1] = BYTE(V >> 8);
				}
			UTexture* Everywhere = TerrainFxTexture(Pkg, TEXT("TerrainRedAlpha"), TEXF_RGBA8);
			Everywhere->Clear(FColor(255, 255, 255, 255));
			UTexture* Ramp = TerrainFxTexture(Pkg, TEXT("TerrainGreenAlpha"), TEXF_L8);
			BYTE* R = Ramp->Mips(0).DataArray.GetData();
			for (INT y = 0; y < TerrainFxSize; y++)
				for (INT x = 0; x < TerrainFxSize; x++)
					R[x + y * TerrainFxSize] = x >= 24 ? 255 : 0;
			Terrain->HeightMap = Heights;
			Terrain->HeightMapScale = FVector(15.f, 15.f, 256.f);
			Terrain->SectorSize = 16;
			Terrain->Layers[0].Material = Red;
			Terrain->Layers[0].AlphaMap = Everywhere;
			Terrain->Layers[1].Material = Green;
			Terrain->Layers[1].AlphaMap = Ramp;
			for (INT i = 0; i < 2; i++)
				Terrain->Layers[i].TexScaleU = Terrain->Layers[i].TexScaleV = 1.f;
			// The derived data, as an edit of the properties computes it;
			// then the hole.
			Terrain->PostEditChange();
			for (INT y = 8; y <= 11; y++)
				for (INT x = 8; x <= 11; x++)
				{
					const INT q = x + y * TerrainFxSize;
					Terrain->QuadVisibilityBitmap(q >> 5) &= ~(1u << (q & 31));
				}
			Terrain->Update(0.f);
		}
		// The walker on the flat part, heading east; the faller over the
		// hole; the tracer over the centre of quad (16, 32).
		bOk = bOk && TerrainFxPawn(Level, PawnClass, TEXT("Walker"), FVector(-210, -100, -120), FVector(2048, 0, 0));
		bOk = bOk && TerrainFxPawn(Level, PawnClass, TEXT("Faller"), FVector(-330, -330, -120), FVector(0, 0, 0));
		AActor* T = bOk ? Spawn(Tracer, FVector((16.5f - 32.f) * 15.f, (32.5f - 32.f) * 15.f, 0.f)) : nullptr;
		if (T)
			T->TimerInterval = 0.3f;
		bOk = bOk && T;
		// The zones' terrain lists go into the map.
		Level->UpdateTerrainArrays();
		bOk = bOk && Zone && Zone->Terrains.Num() == 1;
		if (bOk)
			bOk = appSaveGeneratedPackage(Context, Pkg, TEXT("Maps/TerrainFixture.krv"), 0, Level);
	}
	GTransientNaming = SavedNaming;
	if (!bOk)
		Context.Report->Logf(TEXT("TerrainFixture: %s"), Error.Len() ? *Error : TEXT("could not build the map"));
	return bOk;
	unguard;
}
