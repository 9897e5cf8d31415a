// The sound fixture map, Maps/SoundFixture.krv: the kit's room, a player
// who starts at its middle facing +X, a beacon looping Tone1k 256 units to
// the player's right (+Y) and an ambient sound 256 units to the left whose
// random sound plays Tone880Low once a second. The map's game, SoundGame,
// spawns the player.
//
// Its player controller, 0.5 s after it is made, plays the music
// "SoundFixture", the stream "Music/Stream3s.ogg" and a missing stream,
// logging "SoundFixture music|stream|missing <handle>"; 3.5 s later it
// sends "STOPSOUNDS" and logs "SoundFixture STOPSOUNDS". Each
// StreamFinished it gets is logged as "StreamFinished <handle> <code>".
//
// The server's side: "SoundTone" plays Tone440 every 2 s ahead of the
// player (a server-only actor, so a client hears it only through the
// server); "SoundBot", an AI controller with a pawn beside it, logs
// "SoundBot AIHearSound <sound>"; a third ambient sound removed on
// dedicated servers, "RemovableAmbient", logs "RemovableAmbient Destroyed".
#include "BspKit.h"
#include "ContentBuilder.h"
#include "FixtureWriting.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"
#include "SoundFixtureLayout.h"

namespace
{
enum : INT
{
	SOUNDFX_N_PlaySound = 264,
	SOUNDFX_N_SetTimer = 280,
};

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

UBOOL MissingSoundField(const TCHAR* What, FString& Error)
{
	Error = FString::Printf(TEXT("the Engine classes have no %s"), What);
	return 0;
}

// A hearing controller: a player's (bIsPlayer) in the level's controller
// list while it lives, so that the players' sounds ask it.
UBOOL AddSoundListening(FScriptClassBuilder& B, FString& Error)
{
	B.SetDefaultBool(TEXT("bIsPlayer"), 1);
	return appAddControllerListing(B, nullptr, Error);
}

// SoundPlayerController: the music, the streams and STOPSOUNDS on a timer.
UClass* MakeSoundPlayer(UPackage* Pkg, FString& Error)
{
	UFunction* PlayMusic = FindField<UFunction>(AActor::StaticClass(), TEXT("PlayMusic"));
	UFunction* PlayStream = FindField<UFunction>(AActor::StaticClass(), TEXT("PlayStream"));
	UFunction* Console = FindField<UFunction>(APlayerController::StaticClass(), TEXT("ConsoleCommand"));
	if (!PlayMusic || !PlayStream || !Console)
		return MissingSoundField(TEXT("PlayMusic, PlayStream or ConsoleCommand"), Error) ? nullptr : nullptr;
	FScriptClassBuilder P(Pkg->GetName(), TEXT("SoundPlayerController"), APlayerController::StaticClass());
	if (!AddSoundListening(P, Error))
		return nullptr;
	UProperty* Step = P.AddProperty(TEXT("FixtureStep"), FSkType::Int());
	UProperty* Handle = P.AddProperty(TEXT("FixtureHandle"), FSkType::Int());
	{
		// PostBeginPlay: SetTimer(0.5, false).
		UFunction* F = P.AddFunction(TEXT("PostBeginPlay"));
		FScriptAssembler A;
		A.Native(SOUNDFX_N_SetTimer).FloatConst(SoundFixture::MusicDelay).False().EndParms();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		P.SetCode(F, A);
	}
	{
		UFunction* F = P.AddFunction(TEXT("Timer"));
		FScriptAssembler A;
		const FSkLabel Later = A.NewLabel();
		// if (FixtureStep == 0) { the music and the streams; FixtureStep = 1; SetTimer(3.5, false); return; }
		A.JumpIfNot(Later).Native(N_EqualEqual_IntInt).InstanceVar(Step).IntZero().EndParms();
		auto Logged = [&](const TCHAR* What)
		{
			PhysFxLog(A, {PhysFxText(FString(TEXT("SoundFixture ")) + What + TEXT(" ")),
			              PhysFxString(CST_IntToString, Handle)});
		};
		A.Token(EX_Let).InstanceVar(Handle).FinalFunction(PlayMusic).StringConst(TEXT("SoundFixture")).Nothing();
		A.EndParms();
		Logged(TEXT("music"));
		A.Token(EX_Let).InstanceVar(Handle).FinalFunction(PlayStream).StringConst(TEXT("Music/Stream3s.ogg"));
		A.Nothing().Nothing().Nothing().Nothing().EndParms();
		Logged(TEXT("stream"));
		A.Token(EX_Let).InstanceVar(Handle).FinalFunction(PlayStream).StringConst(TEXT("Music/Missing.ogg"));
		A.Nothing().Nothing().Nothing().Nothing().EndParms();
		Logged(TEXT("missing"));
		A.Token(EX_Let).InstanceVar(Step).IntOne();
		A.Native(SOUNDFX_N_SetTimer)
		    .FloatConst(SoundFixture::StopSoundsAt - SoundFixture::MusicDelay)
		    .False()
		    .EndParms();
		A.Token(EX_Return).Nothing();
		// Later: ConsoleCommand("STOPSOUNDS"); Log("SoundFixture STOPSOUNDS").
		A.Bind(Later);
		A.FinalFunction(Console).StringConst(TEXT("STOPSOUNDS")).Nothing().EndParms();
		PhysFxLog(A, {PhysFxText(TEXT("SoundFixture STOPSOUNDS"))});
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		P.SetCode(F, A);
	}
	{
		UFunction* F = P.AddFunction(TEXT("StreamFinished"));
		UProperty* H = P.AddParm(F, TEXT("StreamHandle"), FSkType::Int());
		UProperty* R = P.AddParm(F, TEXT("Result"), FSkType::Int());
		FScriptAssembler A;
		PhysFxLog(A, {PhysFxText(TEXT("StreamFinished ")), PhysFxString(CST_IntToString, H, 1), PhysFxText(TEXT(" ")),
		              PhysFxString(CST_IntToString, R, 1)});
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		P.SetCode(F, A);
	}
	return appFinishScriptClass(P, Error) ? P.GetClass() : nullptr;
}

// SoundTone: PostBeginPlay sets a 2 s timer; Timer plays Tone440 (slot 0,
// volume 1, radius 2048, pitch 1, attenuated).
UClass* MakeSoundTone(UPackage* Pkg, USound* Tone, FString& Error)
{
	FScriptClassBuilder B(Pkg->GetName(), TEXT("SoundTone"), AActor::StaticClass());
	// Made on the server only: clients hear it through the server.
	B.SetDefaultByte(TEXT("RemoteRole"), ROLE_None);
	{
		UFunction* F = B.AddFunction(TEXT("PostBeginPlay"));
		FScriptAssembler A;
		A.Native(SOUNDFX_N_SetTimer).FloatConst(SoundFixture::ToneInterval).True().EndParms();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	{
		UFunction* F = B.AddFunction(TEXT("Timer"));
		FScriptAssembler A;
		A.Native(SOUNDFX_N_PlaySound).ObjectConst(Tone).ByteConst(0).FloatConst(1.f).False();
		A.FloatConst(SoundFixture::Radius).FloatConst(1.f).True().EndParms();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

// SoundBot: a listening controller that logs what its pawn hears.
UClass* MakeSoundBot(UPackage* Pkg, FString& Error)
{
	UStruct* Vector = FindObject<UStruct>(UObject::StaticClass(), TEXT("Vector"));
	if (!Vector)
		return MissingSoundField(TEXT("Vector"), Error) ? nullptr : nullptr;
	FScriptClassBuilder B(Pkg->GetName(), TEXT("SoundBot"), AAIController::StaticClass());
	if (!AddSoundListening(B, Error))
		return nullptr;
	{
		UFunction* F = B.AddFunction(TEXT("AIHearSound"));
		B.AddParm(F, TEXT("Actor"), FSkType::Object(AActor::StaticClass()));
		B.AddParm(F, TEXT("Id"), FSkType::Int());
		UProperty* S = B.AddParm(F, TEXT("S"), FSkType::Object(USound::StaticClass()));
		B.AddParm(F, TEXT("SoundLocation"), FSkType::StructOf(Vector));
		B.AddParm(F, TEXT("Parameters"), FSkType::StructOf(Vector));
		B.AddParm(F, TEXT("Attenuate"), FSkType::Bool());
		FScriptAssembler A;
		PhysFxLog(A, {PhysFxText(TEXT("SoundBot AIHearSound ")), PhysFxString(CST_ObjectToString, S, 1)});
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

// RemovableAmbient: an ambient sound that dedicated servers remove; its
// Destroyed is logged.
UClass* MakeRemovableAmbient(UPackage* Pkg, FString& Error)
{
	FScriptClassBuilder B(Pkg->GetName(), TEXT("RemovableAmbient"), AAmbientSound::StaticClass());
	UFunction* F = B.AddFunction(TEXT("Destroyed"));
	FScriptAssembler A;
	PhysFxLog(A, {PhysFxText(TEXT("RemovableAmbient Destroyed"))});
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

UBOOL MakeSoundGameClasses(UPackage* Pkg, UClass*& PlayerClass, FString& Error)
{
	UClass* TestGame = FindObject<UClass>(ANY_PACKAGE, TEXT("TestGame"));
	if (!TestGame)
	{
		Error = TEXT("no TestGame class");
		return 0;
	}
	PlayerClass = MakeSoundPlayer(Pkg, Error);
	if (!PlayerClass)
		return 0;
	FScriptClassBuilder G(Pkg->GetName(), TEXT("SoundGame"), TestGame);
	return appAddSpawnLogin(G, PlayerClass, TEXT("SoundGame")) && appFinishScriptClass(G, Error);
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
	USound* Tone = Sounds ? FindObject<USound>(Sounds, TEXT("Tone440")) : nullptr;
	if (!Beacon || !Burst || !Tone)
	{
		Context.Report->Log(TEXT("SoundFixture: no Tone1k, Tone880Low or Tone440 in Sounds/SoundFixture.qax"));
		return 0;
	}
	const UBOOL SavedNaming = GTransientNaming;
	GTransientNaming = 1;
	FString Error;
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("SoundFixture"));
	ULevel* Level = appStartMapLevel(Pkg);
	UModel* Room = appBspKitBuild(BSPKIT_Room, Pkg, Error);
	UClass* PlayerClass = nullptr;
	UBOOL bOk = Room && Context.MakeFolder(TEXT("Maps")) && MakeSoundGameClasses(Pkg, PlayerClass, Error);
	UClass* ToneClass = bOk ? MakeSoundTone(Pkg, Tone, Error) : nullptr;
	UClass* BotClass = ToneClass ? MakeSoundBot(Pkg, Error) : nullptr;
	UClass* RemovableClass = BotClass ? MakeRemovableAmbient(Pkg, Error) : nullptr;
	bOk = bOk && RemovableClass;
	if (bOk)
	{
		Level->Model = Room;
		AZoneInfo* Zone =
		    static_cast<AZoneInfo*>(Level->SpawnActor(AZoneInfo::StaticClass(), NAME_None, FVector(0, 0, 0),
		                                              FRotator(0, 0, 0), nullptr, 1, 0, nullptr, nullptr, 1));
		AActor* Right = PlaceSounding(Level, FVector(0, SoundFixture::Side, 0), Error);
		AActor* Left = PlaceSounding(Level, FVector(0, -SoundFixture::Side, 0), Error);
		AActor* Maker = Level->SpawnActor(ToneClass, NAME_None, FVector(SoundFixture::ToneX, 0, 0), FRotator(0, 0, 0),
		                                  nullptr, 1, 0, nullptr, nullptr, 1);
		APawn* BotPawn = static_cast<APawn*>(Level->SpawnActor(APawn::StaticClass(), NAME_None,
		                                                       FVector(SoundFixture::ToneX, SoundFixture::BotY, 0),
		                                                       FRotator(0, 0, 0), nullptr, 1, 0, nullptr, nullptr, 1));
		AController* Bot = static_cast<AController*>(
		    Level->SpawnActor(BotClass, NAME_None, FVector(SoundFixture::ToneX, SoundFixture::BotY, 0),
		                      FRotator(0, 0, 0), nullptr, 1, 0, nullptr, nullptr, 1));
		AActor* Removable = Level->SpawnActor(RemovableClass, NAME_None, FVector(-SoundFixture::Side, 0, 0),
		                                      FRotator(0, 0, 0), nullptr, 1, 0, nullptr, nullptr, 1);
		bOk = Zone && Right && Left && Maker && BotPawn && Bot && Removable;
		if (!bOk && !Error.Len())
			Error = TEXT("could not place the tone, the bot or the removable ambient sound");
		if (bOk)
		{
			BotPawn->Controller = Bot;
			Bot->Pawn = BotPawn;
			Removable->bRemoveOnDedicatedServer = 1;
			Removable->RemoteRole = ROLE_None;
			// The level's own sounds stay when a client loads the map.
			Right->bNoDelete = 1;
			Left->bNoDelete = 1;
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
	// The room's looks, lit from above its middle.
	bOk = bOk && appDressKitRoom(Level, {FVector(0, 0, 150)}, Error);
	// Public: the game's classes go with the map.
	bOk = bOk && appSaveGeneratedPackage(Context, Pkg, TEXT("Maps/SoundFixture.krv"), RF_Public, Level);
	GTransientNaming = SavedNaming;
	if (!bOk)
		Context.Report->Logf(TEXT("SoundFixture: %s"), Error.Len() ? *Error : TEXT("could not build the map"));
	return bOk;
	unguard;
}
