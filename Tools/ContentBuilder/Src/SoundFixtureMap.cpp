// The sound fixture map, Maps/SoundFixture.krv: the kit's room, a player
// who starts at its middle facing +X, a beacon looping Tone1k 256 units to
// the player's right (+Y) and an ambient sound 256 units to the left whose
// random sound plays Tone880Low once a second. The map's game, SoundGame,
// spawns the player.
#include "BspKit.h"
#include "ContentBuilder.h"
#include "FixtureWriting.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"
#include "SoundFixtureLayout.h"

namespace
{
AActor* PlaceSounding(ULevel* Level, const FVector& At, FString& Error)
{
	AActor* A = Level->SpawnActor(AAmbientSound::StaticClass(), NAME_None, At, FRotator(0, 0, 0), nullptr, 1, 0,
	                              nullptr, nullptr, 1);
	if (!A)
	{
		Error = TEXT("could not place an ambient sound");
		return nullptr;
	}
	A->SoundVolume = 255;
	A->SoundPitch = 64;
	A->SoundRadius = SoundFixture::Radius;
	return A;
}

UBOOL MakeSoundGameClasses(UPackage* Pkg, FString& Error)
{
	UClass* TestGame = FindObject<UClass>(ANY_PACKAGE, TEXT("TestGame"));
	if (!TestGame)
	{
		Error = TEXT("no TestGame class");
		return 0;
	}
	FScriptClassBuilder P(Pkg->GetName(), TEXT("SoundPlayerController"), APlayerController::StaticClass());
	if (!appFinishScriptClass(P, Error))
		return 0;
	FScriptClassBuilder G(Pkg->GetName(), TEXT("SoundGame"), TestGame);
	return appAddSpawnLogin(G, P.GetClass(), TEXT("SoundGame")) && appFinishScriptClass(G, Error);
}
} // namespace

UBOOL appGenerateSoundFixtureMap(const FContentContext& Context)
{
	guard(appGenerateSoundFixtureMap);
	if (!FindObject<UClass>(ANY_PACKAGE, TEXT("TestGame")))
		UObject::LoadPackage(nullptr, *Context.Path(TEXT("System/TestGame.q")), LF_Quiet | LF_NoWarning);
	UObject* Sounds =
	    UObject::LoadPackage(nullptr, *Context.Path(TEXT("Sounds/SoundFixture.qax")), LF_Quiet | LF_NoWarning);
	USound* Beacon = Sounds ? FindObject<USound>(Sounds, TEXT("Tone1k")) : nullptr;
	USound* Burst = Sounds ? FindObject<USound>(Sounds, TEXT("Tone880Low")) : nullptr;
	if (!Beacon || !Burst)
	{
		Context.Report->Log(TEXT("SoundFixture: no Tone1k or Tone880Low in Sounds/SoundFixture.qax"));
		return 0;
	}
	const UBOOL SavedNaming = GTransientNaming;
	GTransientNaming = 1;
	FString Error;
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("SoundFixture"));
	ULevel* Level = ULevel::CreateLevel(Pkg, FName(TEXT("MyLevel")), nullptr, 1);
	UModel* Room = appBspKitBuild(BSPKIT_Room, Pkg, Error);
	UBOOL bOk = Room && Context.MakeFolder(TEXT("Maps")) && MakeSoundGameClasses(Pkg, Error);
	if (bOk)
	{
		Level->Model = Room;
		AZoneInfo* Zone = static_cast<AZoneInfo*>(Level->SpawnActor(AZoneInfo::StaticClass(), NAME_None, FVector(0, 0, 0),
		                                                            FRotator(0, 0, 0), nullptr, 1, 0, nullptr, nullptr, 1));
		AActor* Right = PlaceSounding(Level, FVector(0, SoundFixture::Side, 0), Error);
		AActor* Left = PlaceSounding(Level, FVector(0, -SoundFixture::Side, 0), Error);
		bOk = Zone && Right && Left;
		if (bOk)
		{
			Room->Zones[1].ZoneActor = Zone;
			Right->Tag = FName(TEXT("Beacon"));
			Right->AmbientSound = Beacon;
			Left->Tag = FName(TEXT("Bursts"));
			AAmbientSound* Ambient = static_cast<AAmbientSound*>(Left);
			const INT At = Ambient->Emitters.AddZeroed();
			Ambient->Emitters(At).Interval = SoundFixture::BurstInterval;
			Ambient->Emitters(At).IntervalVariance = 0.f;
			Ambient->Emitters(At).Sound = Burst;
			Ambient->EmitterVolumeScale = 1.f;
			ALevelInfo* Info = Level->GetLevelInfo();
			Info->bWorldGeometry = 1;
			Info->DefaultGameType = TEXT("SoundFixture.SoundGame");
		}
	}
	// Public: the game's classes go with the map.
	bOk = bOk && appSaveGeneratedPackage(Context, Pkg, TEXT("Maps/SoundFixture.krv"), RF_Public, Level);
	GTransientNaming = SavedNaming;
	if (!bOk)
		Context.Report->Logf(TEXT("SoundFixture: %s"), Error.Len() ? *Error : TEXT("could not build the map"));
	return bOk;
	unguard;
}
