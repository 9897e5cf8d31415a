// Hearing (who hears an actor's one-shot sound and how), the actors'
// sound, music and stream natives, ambient volumes, the ambient sound's
// random sounds and the speech text's aliases.
#include "ZrActor.h"
#include "ZrActorEvents.h"
#include "ZrAudio.h"
#include "ZrEngine.h"
#include "ZrEngineShells.h"
#include "ZrLevel.h"
#include "ZrModel.h"
#include "ZrNet.h"

/*-----------------------------------------------------------------------------
    Hearing.
-----------------------------------------------------------------------------*/

namespace
{
// A weapon's sounds come from the pawn that holds it.
FVector SoundLocationOf(AActor* Maker)
{
	if (Maker->IsA(AWeapon::StaticClass()) && Maker->Instigator)
		return Maker->Instigator->Location;
	return Maker->Location;
}

// Each link is tested in turn, so a null actor, or one with no level or engine, gives null.
// Callers must test the result before they use it.
UAudioSubsystem* AudioOf(AActor* Actor)
{
	return Actor && Actor->XLevel && Actor->XLevel->Engine ? Actor->XLevel->Engine->AudioDevice : nullptr;
}

UClient* ClientOf(AActor* Actor)
{
	return Actor && Actor->XLevel && Actor->XLevel->Engine ? Actor->XLevel->Engine->Client : nullptr;
}

// The fallback handed to appAudioClamp (1e31) lies above the clamp's upper bound (1e30), so a
// result under 1e31 marks a component that was accepted. One bad component is enough to refuse the
// whole vector.
UBOOL IsWithinSoundRange(const FVector& V)
{
	return appAudioClamp(V.X, -1.e30f, 1.e30f, 1.e31f) < 1.e31f && appAudioClamp(V.Y, -1.e30f, 1.e30f, 1.e31f) < 1.e31f &&
	       appAudioClamp(V.Z, -1.e30f, 1.e30f, 1.e31f) < 1.e31f;
}
} // namespace

// Finds the zone of each point in the level's model and asks the level for the multiplier between
// the two zones. Without a level or model it returns 1, which leaves the caller's radius as it
// was.
FLOAT appHearingRadiusMultiplier(ULevel* Level, AActor* Maker, const FVector& Hearer, const FVector& Source)
{
	guard(appHearingRadiusMultiplier);
	if (!Level || !Level->Model)
		return 1.f;
	UObject* DefaultZone = Maker && Maker->Level ? static_cast<UObject*>(Maker->Level) : nullptr;
	const FPointRegion A = Level->Model->PointRegion(DefaultZone, Hearer);
	const FPointRegion B = Level->Model->PointRegion(DefaultZone, Source);
	return Level->CalculateRadiusMultiplier(A.ZoneNumber, B.ZoneNumber);
	unguard;
}

// Scales the radius first and then compares distances. With a global multiplier of 1 and an
// audible source, a radius of 1000 reaches 1000 units, but only 500 on a dedicated server.
UBOOL AController::CanHearSound(FVector HearLocation, AActor* Maker, FLOAT Radius)
{
	guard(AController::CanHearSound);
	if (!Maker || !XLevel)
		return 0;
	const FVector SoundLocation = SoundLocationOf(Maker);
	// The zone multiplier applies only when the direct audibility test fails, so an unobstructed
	// sound keeps its full radius and skips both zone lookups.
	if (!XLevel->IsAudibleAt(SoundLocation, HearLocation, Maker, Maker->SoundOcclusion))
		Radius *= appHearingRadiusMultiplier(XLevel, Maker, HearLocation, SoundLocation);
	Radius *= GAudioMaxRadiusMultiplier;
	if (Maker->Level && Maker->Level->NetMode == NM_DedicatedServer)
		Radius *= 0.5f;
	// Comparing squares avoids a square root. The test is strict: a radius of 0 hears nothing, not
	// even a sound at the hearer's own location.
	return (HearLocation - SoundLocation).SizeSquared() < Radius * Radius;
	unguard;
}

void AController::CheckHearSound(AActor* Maker, INT Id, USound* Sound, FVector Parameters, FLOAT Radius, UBOOL Attenuate)
{
	guard(AController::CheckHearSound);
	// The pawn's location is the point of hearing here, so a controller without a pawn is deaf.
	// Unlike the player's version, Attenuate does not widen who hears; it is only passed on in the
	// event.
	if (!Pawn)
		return;
	if (!CanHearSound(Pawn->Location, Maker, Radius))
		return;
	// State code that does not probe it hears nothing (the probed send).
	AControllerEvents::AIHearSound_Parms Parms{Maker, Id, Sound, Pawn->Location, Parameters, Attenuate ? 1u : 0u};
	appSendActorEvent(this, ENGINE_AIHearSound, &Parms, 1);
	unguard;
}

void APlayerController::CheckHearSound(AActor* Maker, INT Id, USound* Sound, FVector Parameters, FLOAT Radius,
                                       UBOOL Attenuate)
{
	guard(APlayerController::CheckHearSound);
	if (!Maker)
		return;
	const FVector SoundLocation = SoundLocationOf(Maker);
	// A player hears from the view target rather than from the pawn, so the result follows the
	// camera when another actor is being viewed.
	AActor* Hearer = GetViewTarget();
	if (!Hearer)
		return;
	if (bMagnifiedHearing)
	{
		Radius *= 10.f;
		// Raises the volume to at least 1.5. The negated comparison also replaces a volume that is
		// not a number, which a plain "less than" would let through.
		if (!(Parameters.X >= 1.5f))
			Parameters.X = 1.5f;
	}
	const UBOOL Heard = CanHearSound(Hearer->Location, Maker, Radius);
	// A sound that does not attenuate is sent even when it is out of range; the range test drops
	// only attenuated ones.
	if (!Heard && Attenuate)
		return;
	// Volume and pitch travel multiplied by 1000 and the radius as it is. ClientHearSound undoes
	// this, so the factors there and here must change together.
	APlayerControllerEvents::ClientHearSound_Parms Parms{Maker,
	                                                     Id,
	                                                     Sound,
	                                                     SoundLocation,
	                                                     FVector(Parameters.X * 1000.f, Parameters.Y, Parameters.Z * 1000.f),
	                                                     Attenuate ? 1u : 0u};
	appSendActorEvent(this, ENGINE_ClientHearSound, &Parms, 0);
	unguard;
}

void APlayerController::execClientHearSound(FFrame& Stack, void* /*Result*/)
{
	guard(APlayerController::execClientHearSound);
	P_GET_OBJECT(AActor, Maker);
	P_GET_INT(Id);
	P_GET_OBJECT(USound, Sound);
	FVector SoundLocation(0, 0, 0), Parameters(0, 0, 0);
	Stack.Step(Stack.Object, &SoundLocation);
	Stack.Step(Stack.Object, &Parameters);
	P_GET_UBOOL(Attenuate);
	P_FINISH;
	ClientHearSound(Maker, Id, Sound, SoundLocation, Parameters, Attenuate);
	unguard;
}

void APlayerController::ClientHearSound(AActor* Maker, INT Id, USound* Sound, FVector SoundLocation,
                                        FVector Parameters, UBOOL Attenuate)
{
	guard(APlayerController::ClientHearSound);
	// A server's values are untrusted: anything not finite drops the sound.
	if (!IsWithinSoundRange(SoundLocation) || !IsWithinSoundRange(Parameters))
		return;
	// Undoes the sender's scaling and halves the volume: a volume of 1 arrives as 1000 and becomes
	// 0.5, while a pitch of 1 arrives as 1000 and becomes 1 again.
	const FLOAT Volume = Parameters.X * 0.0005f, Radius = Parameters.Y, Pitch = Parameters.Z * 0.001f;
	UAudioSubsystem* Audio = AudioOf(this);
	if (!LocalPlayerController() || !Audio || !Sound)
		return;
	// A maker that is being destroyed is not handed to the audio device. The sound still plays at
	// SoundLocation, but it can no longer count as the viewer's own below.
	if (Maker && Maker->bDeleteMe)
		Maker = nullptr;
	INT Flags = 0;
	// An unattenuated sound loses its position when the view target is the maker or is found up
	// its Owner chain, such as a weapon owned by the viewed pawn. Other sounds stay positional.
	if (!Attenuate && Maker && Audio->GetViewport() && Audio->GetViewport()->Actor)
	{
		AActor* ViewTarget = Audio->GetViewport()->Actor->GetViewTarget();
		for (AActor* A = Maker; A; A = A->Owner)
			if (A == ViewTarget)
			{
				Flags = SOUND_NonPositional;
				break;
			}
	}
	Audio->PlaySound(Maker, Id, Sound, SoundLocation, Volume, Radius == 0.f ? Sound->GetRadius() : Radius, Pitch, Flags,
	                 0.f);
	unguard;
}

/*-----------------------------------------------------------------------------
    One-shot sounds.
-----------------------------------------------------------------------------*/

namespace
{
// The controllers a one-shot sound asks: the local players of the actor's
// level, or the level's player controllers (without Skip's controller).
void AskLocalListeners(AActor* Actor, INT Id, USound* Sound, const FVector& Parameters, FLOAT Radius, UBOOL Attenuate)
{
	// Sound is dereferenced below, so callers must have ruled out a null one. Viewports whose
	// player is in another level are passed over, and without a client nobody is asked.
	UClient* Client = ClientOf(Actor);
	if (!Client)
		return;
	// Only the radius for the hearing test is replaced here. Parameters keeps its own radius in Y,
	// and ClientHearSound resolves a 0 there by itself.
	const FLOAT Passed = Radius == 0.f ? Sound->GetRadius() : Radius;
	for (INT i = 0; i < Client->Viewports.Num(); i++)
	{
		UViewport* V = Client->Viewports(i);
		if (V && V->Actor && V->Actor->XLevel == Actor->XLevel)
			V->Actor->CheckHearSound(Actor, Id, Sound, Parameters, Passed, Attenuate);
	}
}

void AskPlayers(AActor* Actor, INT Id, USound* Sound, const FVector& Parameters, FLOAT Radius, UBOOL Attenuate,
                APawn* Skip)
{
	if (!Actor->Level)
		return;
	const FLOAT Passed = Radius == 0.f ? Sound->GetRadius() : Radius;
	// A bounded walk: a damaged list cannot loop for ever.
	INT Left = 1 << 20;
	// Only controllers marked bIsPlayer are asked. A null Skip leaves nobody out, so a controller
	// without a pawn is not mistaken for the skipped one.
	for (AController* C = Actor->Level->ControllerList; C && Left-- > 0; C = C->NextController)
		if (C->bIsPlayer && !(Skip && C->Pawn == Skip))
			C->CheckHearSound(Actor, Id, Sound, Parameters, Passed, Attenuate);
}

// A demo driver that has a ServerConnection does not count as recording, so no demo event is sent
// for it.
UBOOL RecordsDemo(AActor* Actor)
{
	UNetDriver* Demo = Actor->XLevel ? Actor->XLevel->DemoRecDriver : nullptr;
	return Demo && !Demo->ServerConnection;
}

// ReadOneShot and SendDemoPlaySound fill and copy these fields by position, so their order must
// stay in step with both.
struct FOneShot
{
	USound* Sound;
	BYTE Slot;
	FLOAT Volume;
	UBOOL NoOverride;
	FLOAT Radius;
	FLOAT Pitch;
	UBOOL Attenuate;
};

// Reads the seven parameters of PlaySound and its kin.
FOneShot ReadOneShot(AActor* Actor, FFrame& Stack, UBOOL DefaultAttenuate)
{
	// Each read consumes the next parameter from the caller's code, so the order must match the
	// script declaration. A variable is given its default before its Step, and an omitted optional
	// parameter leaves that default in place.
	P_GET_OBJECT(USound, Sound);
	BYTE Slot = 1;
	Stack.Step(Stack.Object, &Slot);
	FLOAT Volume = Actor->OneShotSoundVolume;
	Stack.Step(Stack.Object, &Volume);
	P_GET_UBOOL_OPTX(NoOverride, 0);
	FLOAT Radius = Actor->OneShotSoundRadius;
	Stack.Step(Stack.Object, &Radius);
	FLOAT Pitch = 1.f;
	Stack.Step(Stack.Object, &Pitch);
	P_GET_UBOOL_OPTX(Attenuate, DefaultAttenuate);
	P_FINISH;
	return {Sound, Slot, Volume, NoOverride ? 1u : 0u, Radius, Pitch, Attenuate ? 1u : 0u};
}

// The pawn's dampening applies to its own sounds and its weapons'.
void Dampen(AActor* Actor, FOneShot& S)
{
	// The second test covers things the instigator owns, such as a weapon. A volume of 0.8 with a
	// damping factor of 0.5 becomes 0.4; a projectile with another owner keeps 0.8.
	if (Actor->Instigator && (Actor->Instigator == Actor || Actor->Instigator == Actor->Owner))
		S.Volume *= Actor->Instigator->SoundDampingFactor;
}

// Reads a one-shot's parameters and applies the radius rule (a radius of 0
// becomes ZeroRadiusScale of the sound's own) and the dampening; false
// without a sound.
UBOOL PrepareOneShot(AActor* Actor, FFrame& Stack, UBOOL DefaultAttenuate, FLOAT ZeroRadiusScale, FOneShot& S)
{
	// The parameters are read before the sound is tested, because the caller's code must be moved
	// past them even when nothing is played.
	S = ReadOneShot(Actor, Stack, DefaultAttenuate);
	if (!S.Sound)
		return 0;
	// For a sound whose own radius is 1000, a radius of 0 becomes 150 with a scale of 0.15, and
	// 1000 with a scale of 1.
	if (S.Radius == 0.f)
		S.Radius = ZeroRadiusScale * S.Sound->GetRadius();
	Dampen(Actor, S);
	return 1;
}

// Runs after PrepareOneShot, so the event carries the resolved radius. When it is not 0, the
// receiving native does not scale it again.
void SendDemoPlaySound(AActor* Actor, const FOneShot& S)
{
	AActorEvents::DemoPlaySound_Parms Parms{S.Sound, S.Slot, S.Volume, S.NoOverride, S.Radius, S.Pitch, S.Attenuate};
	appSendActorEvent(Actor, ENGINE_DemoPlaySound, &Parms, 0);
}
} // namespace

// Packs the three values into one number: index 100, slot 3 and NoOverride give 1600 + 6 + 1 =
// 1607. Slots 0 to 7 stay within the sixteen ids of an index; slot 8 would give 1616, which is
// slot 0 of index 101. Unsigned arithmetic makes a large index wrap instead of overflowing.
INT appSoundId(INT ObjectIndex, BYTE Slot, UBOOL NoOverride)
{
	return INT(DWORD(ObjectIndex) * 16u + DWORD(Slot) * 2u + (NoOverride ? 1u : 0u));
}

void AActor::execPlaySound(FFrame& Stack, void* /*Result*/)
{
	guard(AActor::execPlaySound);
	FOneShot S;
	if (!PrepareOneShot(this, Stack, 1, 0.15f, S))
		return;
	const BYTE NetMode = Level ? Level->NetMode : 0;
	if (RecordsDemo(this) && NetMode != NM_Client)
		SendDemoPlaySound(this, S);
	const INT Id = appSoundId(GetIndex(), S.Slot, S.NoOverride);
	const FVector Parameters(S.Volume, S.Radius, S.Pitch);
	// A simulated function can run on clients as well as on the server, so each machine then asks
	// only its own local players instead of the server asking everybody.
	const UBOOL Simulated = Stack.Node && (Stack.Node->IsA(UFunction::StaticClass())) &&
	                        (static_cast<UFunction*>(Stack.Node)->FunctionFlags & FUNC_Simulated);
	if (NetMode == NM_Client || Simulated)
		AskLocalListeners(this, Id, S.Sound, Parameters, S.Radius, S.Attenuate);
	else
		AskPlayers(this, Id, S.Sound, Parameters, S.Radius, S.Attenuate, nullptr);
	unguard;
}

void AActor::execPlayOwnedSound(FFrame& Stack, void* /*Result*/)
{
	guard(AActor::execPlayOwnedSound);
	FOneShot S;
	if (!PrepareOneShot(this, Stack, 0, 0.15f, S))
		return;
	if (RecordsDemo(this))
		SendDemoPlaySound(this, S);
	const INT Id = appSoundId(GetIndex(), S.Slot, S.NoOverride);
	const FVector Parameters(S.Volume, S.Radius, S.Pitch);
	const BYTE NetMode = Level ? Level->NetMode : 0;
	if (NetMode == NM_Client)
	{
		AskLocalListeners(this, Id, S.Sound, Parameters, S.Radius, S.Attenuate);
		return;
	}
	// Skip stays null in a standalone game. Otherwise it is the actor's pawn, or failing that its
	// owner's, but only if that pawn is controlled from another machine; a locally controlled pawn
	// still has to be asked here.
	APawn* Skip = nullptr;
	if (NetMode != NM_Standalone)
	{
		APawn* Own = GetAPawn();
		if (!Own && Owner)
			Own = Owner->GetAPawn();
		if (Own && !Own->IsLocallyControlled())
			Skip = Own;
	}
	AskPlayers(this, Id, S.Sound, Parameters, S.Radius, S.Attenuate, Skip);
	unguard;
}

void AActor::execDemoPlaySound(FFrame& Stack, void* /*Result*/)
{
	guard(AActor::execDemoPlaySound);
	FOneShot S;
	if (!PrepareOneShot(this, Stack, 1, 1.f, S))
		return;
	// Only local players are asked, whatever the net mode, so nothing goes to the level's other
	// controllers.
	AskLocalListeners(this, appSoundId(GetIndex(), S.Slot, S.NoOverride), S.Sound, FVector(S.Volume, S.Radius, S.Pitch),
	                  S.Radius, S.Attenuate);
	unguard;
}

void AActor::execGetSoundDuration(FFrame& Stack, void* Result)
{
	P_GET_OBJECT(USound, Sound);
	P_FINISH;
	*static_cast<FLOAT*>(Result) = Sound ? Sound->GetDuration() : 0.f;
}

/*-----------------------------------------------------------------------------
    Music and streams.
-----------------------------------------------------------------------------*/

void AActor::execPlayMusic(FFrame& Stack, void* Result)
{
	P_GET_STR(Song);
	FLOAT FadeIn = 0.f;
	Stack.Step(Stack.Object, &FadeIn);
	P_FINISH;
	// The result is 0 when there is no audio device or the command line holds "nomusic".
	UAudioSubsystem* Audio = AudioOf(this);
	*static_cast<INT*>(Result) =
	    Audio && !ParseParam(appCmdLine(), TEXT("nomusic")) ? Audio->PlayMusic(Song, FadeIn) : 0;
}

namespace
{
// The (handle, optional float) parameters of the stream natives.
void ReadHandleAndValue(FFrame& Stack, INT& Handle, FLOAT& Value)
{
	// Both values are set before they are read, so an omitted second parameter arrives as 0.
	// P_FINISH is included, so callers must not finish the parameters again.
	Handle = 0;
	Stack.Step(Stack.Object, &Handle);
	Value = 0.f;
	Stack.Step(Stack.Object, &Value);
	P_FINISH;
}
} // namespace

void AActor::execStopMusic(FFrame& Stack, void* /*Result*/)
{
	INT Handle;
	FLOAT FadeOut;
	ReadHandleAndValue(Stack, Handle, FadeOut);
	if (UAudioSubsystem* Audio = AudioOf(this))
		Audio->StopStream(Handle, FadeOut);
}

void AActor::execStopAllMusic(FFrame& Stack, void* /*Result*/)
{
	FLOAT FadeOut = 0.f;
	Stack.Step(Stack.Object, &FadeOut);
	P_FINISH;
	if (UAudioSubsystem* Audio = AudioOf(this))
		Audio->StopAllMusic(FadeOut);
}

void AActor::execAllowMusicPlayback(FFrame& Stack, void* /*Result*/)
{
	P_GET_UBOOL(Allow);
	P_FINISH;
	if (UAudioSubsystem* Audio = AudioOf(this))
		Audio->AllowMusicPlayback(Allow ? 1 : 0);
}

void AActor::execPlayStream(FFrame& Stack, void* Result)
{
	P_GET_STR(FileName);
	P_GET_UBOOL_OPTX(UseMusicVolume, 1);
	// When omitted, these mean full volume, no fade and a start at the beginning of the stream.
	FLOAT Volume = 1.f, FadeIn = 0.f, Seek = 0.f;
	Stack.Step(Stack.Object, &Volume);
	Stack.Step(Stack.Object, &FadeIn);
	Stack.Step(Stack.Object, &Seek);
	P_FINISH;
	UAudioSubsystem* Audio = AudioOf(this);
	*static_cast<INT*>(Result) = Audio ? Audio->PlayStream(FileName, UseMusicVolume, Volume, FadeIn, Seek) : 0;
}

void AActor::execSeekStream(FFrame& Stack, void* Result)
{
	INT Handle;
	FLOAT Seconds;
	ReadHandleAndValue(Stack, Handle, Seconds);
	UAudioSubsystem* Audio = AudioOf(this);
	*static_cast<UBOOL*>(Result) = Audio && Audio->SeekStream(Handle, Seconds) ? 1 : 0;
}

// The same operation as StopMusic.
void AActor::execStopStream(FFrame& Stack, void* Result)
{
	// Stack must be handed on unread, because execStopMusic reads the parameters and finishes
	// them. Result is left unwritten.
	execStopMusic(Stack, Result);
}

void AActor::execPauseStream(FFrame& Stack, void* Result)
{
	P_GET_INT(Handle);
	P_FINISH;
	UAudioSubsystem* Audio = AudioOf(this);
	*static_cast<UBOOL*>(Result) = Audio && Audio->PauseStream(Handle) ? 1 : 0;
}

void AActor::execAdjustVolume(FFrame& Stack, void* Result)
{
	INT Handle;
	FLOAT Volume;
	// An omitted volume reads as 0, not as full volume.
	ReadHandleAndValue(Stack, Handle, Volume);
	UAudioSubsystem* Audio = AudioOf(this);
	*static_cast<UBOOL*>(Result) = Audio && Audio->SetVolume(Handle, Volume) ? 1 : 0;
}

/*-----------------------------------------------------------------------------
    Ambient sound.
-----------------------------------------------------------------------------*/

FLOAT AActor::GetAmbientVolume(FLOAT Attenuation)
{
	// The factor is 1/510, so a SoundVolume of 255 gives 0.5, the same level at which
	// ClientHearSound plays a volume of 1. With bAmbientFullVolume set the attenuation is ignored.
	const FLOAT Volume = FLOAT(SoundVolume) * 0.0019607844f;
	return bAmbientFullVolume ? Volume : Volume * Attenuation;
}

namespace
{
// The next countdown: Interval ± IntervalVariance, evenly.
void DrawCountdown(FSoundEmitter& E)
{
	// Scales the random number to the range 0 to 1. An interval of 10 with a variance of 4 gives 6
	// at R = 0, 10 at R = 0.5 and nearly 14 at the top. A variance larger than the interval can
	// give a countdown below zero, which plays on the next tick.
	const FLOAT R = FLOAT(DOUBLE(appRand()) * (1.0 / 2147483648.0));
	E.Countdown = (E.Interval - E.IntervalVariance) + 2.f * R * E.IntervalVariance;
}

// An entry that plays; one whose times are not finite is disabled.
UBOOL EmitterPlays(FSoundEmitter& E)
{
	// Written as a negation so that an interval that is not a number is refused together with zero
	// and negative ones.
	if (!E.Sound || !(E.Interval > 0.f))
		return 0;
	if (appAudioClamp(E.Interval, -1.e30f, 1.e30f, 1.e31f) > 1.e30f ||
	    appAudioClamp(E.IntervalVariance, -1.e30f, 1.e30f, 1.e31f) > 1.e30f)
	{
		// The zero is stored in the emitter, so later calls stop at the first test.
		E.Interval = 0.f;
		return 0;
	}
	return 1;
}
} // namespace

void AAmbientSound::PostBeginPlay()
{
	guard(AAmbientSound::PostBeginPlay);
	Super::PostBeginPlay();
	if (Level && Level->NetMode == NM_DedicatedServer)
		return;
	// Gives each playable emitter its first wait, so that it does not start from whatever
	// Countdown held before.
	for (INT i = 0; i < Emitters.Num(); i++)
		if (EmitterPlays(Emitters(i)))
			DrawCountdown(Emitters(i));
	unguard;
}

UBOOL AAmbientSound::Tick(FLOAT DeltaTime, ELevelTick TickType)
{
	guard(AAmbientSound::Tick);
	if (Level && Level->NetMode == NM_DedicatedServer)
	{
		if (bRemoveOnDedicatedServer && RemoteRole == ROLE_None && XLevel)
		{
			// An actor marked bNoDelete is refused by DestroyActor, so the flag has to go first.
			// The base Tick is skipped after this because the actor is being destroyed.
			bNoDelete = 0;
			XLevel->DestroyActor(this);
			return 1;
		}
		return Super::Tick(DeltaTime, TickType);
	}
	if (bEditorHidden)
		return Super::Tick(DeltaTime, TickType);
	for (INT i = 0; i < Emitters.Num(); i++)
	{
		FSoundEmitter& E = Emitters(i);
		if (!EmitterPlays(E))
			continue;
		E.Countdown -= DeltaTime;
		if (E.Countdown > 0.f)
			continue;
		// The new wait is drawn before the client is looked up, so the timing goes on without one.
		// Time overshot is dropped: a countdown of 0.1 with a tick of 0.5 restarts from a full
		// draw, and an emitter plays at most once per tick.
		DrawCountdown(E);
		UClient* Client = ClientOf(this);
		if (!Client)
			continue;
		const FLOAT V = FLOAT(SoundVolume) * EmitterVolumeScale;
		// The factor is 1/64, so a SoundPitch of 64 plays at normal speed. A value of 16 gives
		// 0.25 and is raised to 0.5; 255 gives almost 4 and is held at 2.
		const FLOAT P = appAudioClamp(FLOAT(SoundPitch) * 0.015625f, 0.5f, 2.f, 1.f);
		const FLOAT R = SoundRadius;
		// All emitters of this actor share this id, since neither the slot nor the emitter's index
		// varies.
		const INT Id = appSoundId(GetIndex(), 0, 1);
		USound* Sound = E.Sound;
		for (INT v = 0; v < Client->Viewports.Num(); v++)
		{
			UViewport* Viewport = Client->Viewports(v);
			APlayerController* PC = Viewport ? Viewport->Actor : nullptr;
			if (!PC)
				continue;
			// In the game the sound goes through the player's hearing test, and ClientHearSound's
			// halving turns V * 4 into V * 2. The editor plays it directly at V, with no range
			// test.
			if (!GIsEditor)
			{
				if (PC->XLevel == XLevel)
					PC->CheckHearSound(this, Id, Sound, FVector(V * 4.f, R, P), R, 1);
			}
			else if (PC->LocalPlayerController())
				if (UAudioSubsystem* Audio = AudioOf(this))
					Audio->PlaySound(this, Id, Sound, Location, V, R, P, 0, 0.f);
		}
	}
	return Super::Tick(DeltaTime, TickType);
	unguard;
}

/*-----------------------------------------------------------------------------
    Speech.
-----------------------------------------------------------------------------*/

void PreformatSpeechString(FString& Result, const FString& Text)
{
	guard(PreformatSpeechString);
	UTextToSpeechAlias* Alias = static_cast<UTextToSpeechAlias*>(UTextToSpeechAlias::StaticClass()->GetDefaultObject());
	TArray<FString> Words;
	// Every single blank splits: runs give empty words, and the text after
	// the last blank is a word even when empty.
	INT Start = 0;
	// The loop goes one step past the text so that the last word is stored too; the length is
	// tested first, so no character is read there. "a  b" with two blanks gives "a", an empty word
	// and "b".
	for (INT i = 0; i <= Text.Len(); i++)
		if (i == Text.Len() || (*Text)[i] == ' ')
		{
			new (Words) FString(Text.Mid(Start, i - Start));
			Start = i + 1;
		}
	// Text is not read after this point and the words are copies, so Result may be the same string
	// as Text.
	Result.Empty();
	for (INT w = 0; w < Words.Num(); w++)
	{
		// Blanks at the start vanish because no separator is added while Result is empty; runs of
		// blanks between words are kept.
		if (Result.Len())
			Result += TEXT(" ");
		const FString* Word = &Words(w);
		UBOOL Found = 0;
		// The first match in list order wins, and its replacement is not looked up again. Whole
		// words are compared before any stripping, so "hi," does not match an alias for "hi".
		for (INT r = 0; Alias && r < Alias->Replacements.Num() && !Found; r++)
			for (INT m = 0; m < Alias->Replacements(r).MatchWords.Num(); m++)
				if (appStricmp(*Alias->Replacements(r).MatchWords(m), **Word) == 0)
				{
					Word = &Alias->Replacements(r).Replacement;
					Found = 1;
					break;
				}
		Result += *Word;
	}
	// Stripping works on the joined text, so it also removes listed characters that came from
	// replacements.
	if (Alias && Alias->StripCharacters.Len())
	{
		FString Stripped;
		for (INT i = 0; i < Result.Len(); i++)
			if (Alias->StripCharacters.InStr(Result.Mid(i, 1)) < 0)
				Stripped += Result.Mid(i, 1);
		Result = Stripped;
	}
	unguard;
}

void AActor::TextToSpeech(const FString& Text, FLOAT Volume)
{
	guard(AActor::TextToSpeech);
	FString Formatted;
	PreformatSpeechString(Formatted, Text);
	// Uses the global client rather than the actor's level, so an actor without a level can still
	// speak. Only the first viewport receives the text.
	UClient* Client = UTexture::__Client;
	if (Client && Client->Viewports.Num() && Client->Viewports(0))
		Client->Viewports(0)->TextToSpeech(Formatted, Volume);
	unguard;
}
