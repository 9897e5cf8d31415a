// Sound assets, the WAV reader, the scheduler's sources and listener, and
// the device-independent audio subsystem.
#include "ZrAudio.h"
#include "ZrActor.h"
#include "ZrEngineShells.h"
#include "ZrLevel.h"
#include "ZrSceneNode.h"
#include "ZrActorEvents.h"
#include "ZrNet.h"
#include "ZrModel.h"
#include "ZrStats.h"

// GAudioMaxRadiusMultiplier lives beside the network relevancy, its first
// user (Actor/ZrActorRelevancy.cpp).
FLOAT GAudioDefaultRadius = 80.f;

// The four tables run in parallel, with one entry per codec slot, so a change to one slot must
// keep all of them in step. A packet's time follows from the first two: 240 samples at 8000 Hz
// last 30 ms, and 320 at 16000 Hz last 20 ms.
INT UAudioSubsystem::CodecFrequency[VOICE_CODEC_SLOTS] = {8000, 16000};
INT UAudioSubsystem::CodecFrameSize[VOICE_CODEC_SLOTS] = {240, 320};
INT UAudioSubsystem::CodecPacketSize[VOICE_CODEC_SLOTS] = {18, 24};
INT UAudioSubsystem::CodecPacketTime[VOICE_CODEC_SLOTS] = {30, 20};
FAudioCaptureDevice* UAudioSubsystem::CaptureDevice = nullptr;

UBOOL appIsVoiceCodec(INT Codec)
{
	if (Codec == CODEC_48NB || Codec == CODEC_96WB)
		return 1;
	// Peers may send any value: each is logged once, and the list of those
	// logged stays small.
	static TArray<INT> Logged;
	// Once 64 different values are logged, further unknown ones are still refused but no longer
	// reported, so a peer can't grow the list or flood the log.
	if (Logged.FindItemIndex(Codec) == INDEX_NONE && Logged.Num() < 64)
	{
		Logged.AddItem(Codec);
		GLog->Logf(NAME_Warning, TEXT("Unknown voice codec %i"), Codec);
	}
	return 0;
}
// FSoundData::Load and USound::Destroy reach the running subsystem through this pointer. While it
// is null, loaded data isn't shrunk and destroyed sounds are not reported.
UAudioSubsystem* USound::Audio = nullptr;

IMPLEMENT_CLASS(USound)

/*-----------------------------------------------------------------------------
    The WAV reader.
-----------------------------------------------------------------------------*/

namespace
{
// Offset of the first chunk of Id at or after 12, or -1. The walk stops
// when the next chunk's 8-byte header would not fit in the block.
SQWORD FindWaveChunk(const TArray<BYTE>& Data, const char* Id)
{
	// Positions are 64-bit because a stated chunk size can be anything up to 32 bits. Adding it to
	// an INT position could wrap around and send the walk backwards.
	const SQWORD Num = Data.Num();
	for (SQWORD Pos = 12; Pos + 8 <= Num;)
	{
		const BYTE* P = &Data(INT(Pos));
		if (appMemcmp(P, Id, 4) == 0)
			return Pos;
		const SQWORD Size = FWaveModInfo::ReadDword(P + 4);
		// Chunks start on even offsets, so an odd size is followed by one pad byte. A chunk of 5
		// bytes moves the walk by 8 + 5 + 1 = 14.
		Pos += 8 + Size + (Size & 1);
	}
	return -1;
}
} // namespace

// Fills this object with pointers into WavData rather than copies, so they hold only until that
// array is resized or freed. On failure it returns 0 and leaves the reason in Failure. The array
// isn't const because an oversized data length is corrected in place.
UBOOL FWaveModInfo::ReadWaveInfo(TArray<BYTE>& WavData)
{
	guard(FWaveModInfo::ReadWaveInfo);
	*this = FWaveModInfo();
	const SQWORD Num = WavData.Num();
	if (Num < 12 || appMemcmp(&WavData(8), "WAVE", 4) != 0)
	{
		Failure = TEXT("not a RIFF WAVE block");
		return 0;
	}
	const SQWORD Fmt = FindWaveChunk(WavData, "fmt ");
	if (Fmt < 0)
	{
		Failure = TEXT("no fmt chunk");
		return 0;
	}
	// The format fields must lie inside the chunk and the block.
	if (ReadDword(&WavData(INT(Fmt + 4))) < 16 || Fmt + 8 + 16 > Num)
	{
		Failure = TEXT("fmt chunk too short");
		return 0;
	}
	const SQWORD DataChunk = FindWaveChunk(WavData, "data");
	if (DataChunk < 0)
	{
		Failure = TEXT("no data chunk");
		return 0;
	}
	BYTE* Base = WavData.GetData();
	BYTE* F = Base + Fmt + 8;
	pMasterSize = Base + 4;
	FormatTag = ReadWord(F);
	pChannels = F + 2;
	pSamplesPerSec = F + 4;
	pAvgBytesPerSec = F + 8;
	pBlockAlign = F + 12;
	pBitsPerSample = F + 14;
	OldBitsPerSample = ReadWord(pBitsPerSample);

	pWaveDataSize = Base + DataChunk + 4;
	SampleDataStart = Base + DataChunk + 8;
	SQWORD Size = ReadDword(pWaveDataSize);
	const SQWORD Room = Num - (DataChunk + 8);
	// A length that runs past the block is cut to what is there, and the header is rewritten to
	// match. With the data chunk at 36 in a block of 1044 bytes there is room for 1000, so a
	// stated 5000 becomes 1000.
	if (Size > Room)
	{
		GLog->Log(NAME_Warning, TEXT("Wave data chunk is too big!"));
		Size = Room;
		WriteDword(pWaveDataSize, DWORD(Size));
	}
	SampleDataSize = DWORD(Size);
	SampleDataEnd = SampleDataStart + Size;
	WaveDataEnd = Base + Num;
	NewDataSize = SampleDataSize;
	// This test comes after the fields are filled, so a caller may still read the rate, channels
	// and data size of a block refused here.
	if (FormatTag != 1)
	{
		Failure = TEXT("not PCM");
		return 0;
	}
	const SQWORD Smpl = FindWaveChunk(WavData, "smpl");
	if (Smpl >= 0)
	{
		const SQWORD Body = Smpl + 8;
		const SQWORD ChunkEnd = Body + SQWORD(ReadDword(&WavData(INT(Smpl + 4))));
		// The loop table ends at the chunk's end or the block's end, whichever comes first, since
		// the stated chunk size may reach beyond the array.
		const SQWORD End = ChunkEnd < Num ? ChunkEnd : Num;
		if (Body + 36 <= End)
		{
			// Only the loop records that fit in the chunk count.
			const SQWORD Fit = (End - (Body + 36)) / 24;
			// The loop count is taken from the file but limited by the 24-byte records that fit
			// after the 36 fixed bytes. A body of 84 bytes has room for (84 - 36) / 24 = 2, so a
			// stated count of 5 gives 2.
			const SQWORD Stated = ReadDword(Base + Body + 28) & 0x7fffffff;
			SampleLoopsNum = INT(Stated < Fit ? Stated : Fit);
			if (SampleLoopsNum > 0)
				pSampleLoop = Base + Body + 36;
			else
				SampleLoopsNum = 0;
		}
	}
	return 1;
	unguard;
}

// Builds a 44-byte header followed by the samples. Samples must not point into Out, which is
// emptied before the copy.
void appWriteWave(TArray<BYTE>& Out, const void* Samples, INT NumBytes, INT SampleRate, INT Channels, INT BitsPerSample)
{
	guard(appWriteWave);
	check(NumBytes >= 0 && SampleRate > 0 && Channels > 0 && BitsPerSample > 0);
	Out.Empty();
	// An odd byte count gets one zero pad byte. The outer size counts it and the data chunk's size
	// doesn't: 5 bytes make a block of 50, with 42 written at offset 4 and 5 at offset 40.
	Out.AddZeroed(44 + NumBytes + (NumBytes & 1));
	BYTE* P = Out.GetData();
	auto Put32 = [&](INT At, DWORD V) { appMemcpy(P + At, &V, 4); };
	auto Put16 = [&](INT At, _WORD V) { appMemcpy(P + At, &V, 2); };
	appMemcpy(P, "RIFF", 4);
	Put32(4, DWORD(Out.Num() - 8));
	appMemcpy(P + 8, "WAVEfmt ", 8);
	Put32(16, 16);
	Put16(20, 1);
	Put16(22, _WORD(Channels));
	Put32(24, DWORD(SampleRate));
	// Align is the bytes of one sample across all channels. Two channels of 16 bits give 4, and at
	// 22050 Hz that makes 88200 bytes a second.
	const INT Align = Channels * BitsPerSample / 8;
	Put32(28, DWORD(Align * SampleRate));
	Put16(32, _WORD(Align));
	Put16(34, _WORD(BitsPerSample));
	appMemcpy(P + 36, "data", 4);
	Put32(40, DWORD(NumBytes));
	if (NumBytes)
		appMemcpy(P + 44, Samples, NumBytes);
	unguard;
}

/*-----------------------------------------------------------------------------
    USound.
-----------------------------------------------------------------------------*/

void FSoundData::Load()
{
	guard(FSoundData::Load);
	// A positive SavedPos means the bytes have not been read yet. It is noted before the base load
	// so that the shrinking below runs only on data this call brought in; shrinking the same data
	// again would degrade it further.
	const UBOOL WasLoaded = SavedPos <= 0;
	if (!WasLoaded)
		TLazyArray<BYTE>::Load();
	if (Owner)
	{
		Owner->Duration = GetPeriod();
		// Low-quality sound shrinks freshly loaded data once.
		if (!WasLoaded && Owner->FileType != FName(TEXT("PS2")) && USound::Audio && USound::Audio->LowQualitySound() &&
		    !GIsEditor)
		{
			FWaveModInfo Info;
			if (Info.ReadWaveInfo(*this) && Info.SampleDataSize > 4)
			{
				// 16-bit data at 11025 Hz only has its samples reduced, and 8-bit data at 44100 Hz
				// is only halved. 8-bit data at 11025 Hz takes none of the three branches.
				const UBOOL Sixteen = Info.BitsPerSample() == 16, Fast = Info.SamplesPerSec() >= 22050;
				if (Sixteen && Fast)
					Info.HalveReduce16to8();
				else if (Sixteen)
					Info.Reduce16to8();
				else if (Fast)
					Info.HalveData();
				Info.UpdateWaveData(*this);
			}
		}
		// Taken after any shrinking, so it is the size held in memory. USound::Serialize reports
		// this figure to archives that neither load nor save.
		Owner->OriginalSize = Num();
	}
	unguard;
}

// Returns the length in seconds, or 0 when the data can't be read as a sound. It may have to load
// the bytes first, and does so through the base class, which skips the owner updates and the
// shrinking in FSoundData::Load.
FLOAT FSoundData::GetPeriod()
{
	guard(FSoundData::GetPeriod);
	if (SavedPos > 0)
		TLazyArray<BYTE>::Load();
	if (Owner && Owner->FileType == FName(TEXT("PS2")))
	{
		// The duration is stored big-endian at byte 4.
		if (Num() < 8)
			return 0.f;
		const BYTE* P = GetData() + 4;
		// The bytes are put together by hand so the result doesn't depend on the machine's byte
		// order. 3F 80 00 00 gives the bits of 1.0, a one-second sound.
		const DWORD Bits = (DWORD(P[0]) << 24) | (DWORD(P[1]) << 16) | (DWORD(P[2]) << 8) | DWORD(P[3]);
		FLOAT Seconds;
		appMemcpy(&Seconds, &Bits, 4);
		return appAudioClamp(Seconds, 0.f, 1.e7f, 0.f);
	}
	FWaveModInfo Info;
	if (!Info.ReadWaveInfo(*this))
		return 0.f;
	// Bits per second, computed in DOUBLE because header values can be large enough to overflow an
	// INT. Two channels of 16 bits at 22050 Hz give 705600, so 176400 bytes last 176400 * 8 /
	// 705600 = 2 seconds. A zero in any of the fields makes the rate 0 and is caught before the
	// division.
	const DOUBLE Rate = DOUBLE(Info.Channels()) * Info.BitsPerSample() * Info.SamplesPerSec();
	if (Rate <= 0.0)
		return 0.f;
	return FLOAT(DOUBLE(Info.SampleDataSize) * 8.0 / Rate);
	unguard;
}

USound::USound() : Data(this) {}

USound::USound(INT InFlags) : Data(this), Duration(1.f), Flags(InFlags) {}

// A sound made from a file name is marked as a stream here, whatever flags the caller passes.
USound::USound(const TCHAR* InFileName, INT InFlags) : Data(this), Duration(1.f), Flags(InFlags | SOUND_Stream)
{
	FileName = InFileName;
}

void USound::Serialize(FArchive& Ar)
{
	guard(USound::Serialize);
	Super::Serialize(Ar);
	// Set before Data is serialized, because Load and GetPeriod find the file type and store the
	// duration through Owner.
	Data.Owner = this;
	Ar << FileType;
	// Archives of licensee version 1 and below hold no weight. Reading one there would shift
	// everything after it, and the fields must stay in this order.
	if (Ar.LicenseeVer() > 1)
		Ar << Weight;
	// An archive that only counts or visits gets the recorded size, so the sample bytes are not
	// pulled in just to be measured.
	if (Ar.IsLoading() || Ar.IsSaving())
		Ar << Data;
	else
		Ar.CountBytes(OriginalSize, OriginalSize);
	if (Ar.IsLoading())
	{
		// A group weighs its members by this: a damaged value weighs 0.
		Weight = appAudioClamp(Weight, 0.f, 1.e6f, 0.f);
		// These are not stored in the archive, so a loaded sound starts with them cleared.
		Flags = 0;
		VoiceCodec = 0;
		OriginalSize = Data.Num();
	}
	unguard;
}

void USound::Destroy()
{
	guard(USound::Destroy);
	// Queued requests hold a bare pointer to the sound, so they are dropped before the object goes
	// away.
	if (Audio)
		Audio->NoteDestroy(this);
	Super::Destroy();
	unguard;
}

FLOAT USound::GetDuration()
{
	guard(USound::GetDuration);
	// A negative duration means it has not been worked out. The result is kept, and so is a 0 for
	// unreadable data, so the sound is measured once.
	if (Duration < 0.f)
		Duration = Data.GetPeriod();
	return Duration;
	unguard;
}

void USound::Load()
{
	guard(USound::Load);
	Data.Load();
	unguard;
}

/*-----------------------------------------------------------------------------
    FListener.
-----------------------------------------------------------------------------*/

void FListener::Update(FVector InUp, FVector InRight, FVector InFront, FVector InLocation, FLOAT FrameStep,
                       UObject* InEffect)
{
	// The old location must be saved before it is overwritten, since the velocity is the
	// difference of the two.
	LastLocation = Location;
	Location = appAudioSafeVector(InLocation);
	Up = InUp;
	Right = InRight;
	Front = InFront;
	LastEffect = Effect;
	Effect = InEffect;
	// The first update has no earlier location to compare with, and a zero step can't be divided
	// by, so both give a velocity of 0. Otherwise a move of 50 units in 0.1 seconds gives 500 a
	// second.
	if (Initialized && FrameStep > 0.f)
		Velocity = (Location - LastLocation) / FrameStep;
	else
	{
		Velocity = FVector(0, 0, 0);
		Initialized = 1;
	}
}

/*-----------------------------------------------------------------------------
    FSoundSource.
-----------------------------------------------------------------------------*/

void FSoundSource::Init(AActor* InActor, INT InSlotId, USound* InSound, FVector InLocation, FLOAT InVolume,
                        FLOAT InRadius, FLOAT InPitch, INT InFlags, FLOAT InFadeTime)
{
	// Init leaves Playing, RadiusTimer and AudioSubsystem as they are. A negative RadiusTimer
	// makes the first UpdateRadii jump straight to the target radius.
	Actor = InActor;
	SlotId = InSlotId;
	Sound = InSound;
	Location = appAudioSafeVector(InLocation);
	Volume = appAudioClamp(InVolume, 0.f, 1.f, 0.f);
	Radius = appAudioClamp(InRadius, 0.f, 1.e7f, GAudioDefaultRadius);
	Pitch = appAudioClamp(InPitch, 0.f, 16.f, 1.f);
	Flags = InFlags;
	FadeTime = appAudioClamp(InFadeTime, 0.f, 3600.f, 0.f);
	// FadeState is 0 for no fade, 1 for fading in and 2 for fading out, as UpdateBase reads it.
	FadeState = FadeTime > 0.f ? 1 : 0;
	Velocity = FVector(0, 0, 0);
	Priority = OcclusionRadius = CurrentRadius = TargetRadius = CurrentVolume = StoppedTime = FadeElapsed = 0.f;
	Initialized = 1;
}

// Takes over the other source's request and its progress field by field, but keeps its own
// AudioSubsystem. A new field that describes the sound has to be added here, or it is lost in the
// copy.
void FSoundSource::CopyRequest(const FSoundSource& Other)
{
	Initialized = Other.Initialized;
	Playing = Other.Playing;
	RadiusTimer = Other.RadiusTimer;
	Actor = Other.Actor;
	SlotId = Other.SlotId;
	Sound = Other.Sound;
	Location = Other.Location;
	Volume = Other.Volume;
	Radius = Other.Radius;
	Pitch = Other.Pitch;
	Flags = Other.Flags;
	FadeTime = Other.FadeTime;
	Velocity = Other.Velocity;
	Priority = Other.Priority;
	OcclusionRadius = Other.OcclusionRadius;
	CurrentRadius = Other.CurrentRadius;
	TargetRadius = Other.TargetRadius;
	CurrentVolume = Other.CurrentVolume;
	StoppedTime = Other.StoppedTime;
	FadeElapsed = Other.FadeElapsed;
	FadeState = Other.FadeState;
}

namespace
{
// The view target of the subsystem's viewport, or none.
AActor* AudioViewTarget(UAudioSubsystem* Audio)
{
	UViewport* Viewport = Audio ? Audio->Viewport : nullptr;
	APlayerController* Player = Viewport ? Viewport->Actor : nullptr;
	return Player ? Player->GetViewTarget() : nullptr;
}
} // namespace

// Works out two radii. OcclusionRadius is how far the sound carries and feeds the priority;
// TargetRadius is where CurrentRadius is heading. They are equal unless geometry lies between the
// sound and the listener.
void FSoundSource::UpdateRadii()
{
	guard(FSoundSource::UpdateRadii);
	const FLOAT OldTarget = TargetRadius;
	AActor* ViewTarget = (Flags & SOUND_NonPositional) ? nullptr : AudioViewTarget(AudioSubsystem);
	if (!ViewTarget || !ViewTarget->XLevel || !AudioSubsystem->Listener)
		OcclusionRadius = TargetRadius = Radius;
	else if (ViewTarget->XLevel->IsAudibleAt(Location, AudioSubsystem->Listener->Location, Actor,
	                                         Actor ? Actor->SoundOcclusion : 0))
		OcclusionRadius = TargetRadius = Radius;
	else
	{
		// Heard through the level's geometry: it carries as far as the
		// zones between allow, and its device radius shrinks.
		const DWORD Start = appCycles();
		ULevel* Level = ViewTarget->XLevel;
		FLOAT Multiplier = 1.f;
		if (Level->Model)
		{
			const FPointRegion Region = Level->Model->PointRegion(ViewTarget->Level, Location);
			Multiplier = appAudioClamp(
			    Level->CalculateRadiusMultiplier(Region.ZoneNumber, AudioSubsystem->Listener->RegionZoneNumber), 0.f,
			    1.f, 1.f);
		}
		// With a radius of 100 and a multiplier of 0.5 the sound carries 50 units, and its target
		// radius is 50 * 0.35 = 17.5.
		OcclusionRadius = Radius * Multiplier;
		TargetRadius = OcclusionRadius * 0.35f;
		GStats.AddDword(AudioSubsystem->AudioStats.OcclusionCycles, appCycles() - Start);
	}
	// A negative timer marks a source whose radius was never set. It takes the target at once
	// instead of sliding there from 0.
	if (RadiusTimer < 0.f)
	{
		RadiusTimer = 0.f;
		CurrentRadius = TargetRadius;
	}
	// A new target restarts the one-second slide done in UpdateBase.
	if (TargetRadius != OldTarget)
		RadiusTimer = 0.f;
	unguard;
}

// Gives the number by which sounds compete for voices: a base of at most 1 from volume and
// distance, plus a bonus for some flags. The smallest bonus is 2, so a sound with one of these
// flags outranks every sound without.
void FSoundSource::UpdatePriority()
{
	guard(FSoundSource::UpdatePriority);
	// The distance counts from the view target; without a view (menus, a
	// device serving no level) from the listener.
	FLOAT A = 1.f;
	// A radius of 0 skips the division and leaves A at 1.
	if (OcclusionRadius != 0.f)
	{
		AActor* ViewTarget = AudioViewTarget(AudioSubsystem);
		const FVector From = ViewTarget                 ? FVector(ViewTarget->Location)
		                     : AudioSubsystem->Listener ? AudioSubsystem->Listener->Location
		                                                : FVector(0, 0, 0);
		const FLOAT Distance = (Location - From).Size();
		A = 1.f - Distance / (GAudioMaxRadiusMultiplier * OcclusionRadius);
	}
	// The floor keeps a distant sound above 0, the value that marks a loser in Schedule.
	A = appAudioClamp(A, 0.01f, 1.f, 0.01f);
	Volume = appAudioClamp(Volume, 0.f, 1.f, 0.f);
	// Distance matters far more than volume. At half the reach A is 0.5, so full volume gives 0.5
	// and half volume gives (0.075 + 0.85) * 0.5 = 0.4625. Volume 0 gives a base of 0, but the
	// bonuses below still apply.
	Priority = Volume == 0.f ? 0.f : (Volume * 0.15f + 0.85f) * A;
	if (Flags & SOUND_Music)
		Priority += 4.f;
	if (Flags & SOUND_Stream)
		Priority += 3.f;
	if (Flags & SOUND_Voice)
		Priority += 3.f;
	if (Flags & SOUND_NonPositional)
		Priority += 2.f;
	unguard;
}

// Advances one request or source: position, pitch, volume, fade, radii and then priority. It
// returns 0 when there is nothing to update or when a fade-out has just ended. A paused source is
// left untouched, so its fade stands still too.
INT FSoundSource::UpdateBase(FLOAT DeltaTime)
{
	guard(FSoundSource::UpdateBase);
	if (Actor)
		check(Actor->IsValid());
	if (!Initialized || IsPaused())
		return 0;
	const FListener* Ear = AudioSubsystem->Listener;
	if (!Actor || (Flags & SOUND_IgnoreActor))
	{
		// A positional voice without an actor is carried along with the listener.
		if ((Flags & SOUND_Voice) && !(Flags & SOUND_NonPositional))
		{
			if (Ear)
				Location = Ear->Location;
		}
		else
			CurrentVolume = Volume;
	}
	else
	{
		// A sound at the root follows a skeletal actor's root bone, which
		// animation may carry away from the actor's own location.
		Location = appAudioSafeVector((Flags & SOUND_RootLocation) ? Actor->GetRootLocation() : FVector(Actor->Location));
		// Velocity is relative to the listener, so a sound moving along with it has none.
		// Non-positional sounds keep the 0 from Init.
		if (!(Flags & SOUND_NonPositional))
			Velocity = (FVector(Actor->Velocity) - (Ear ? Ear->Velocity : FVector(0, 0, 0))) *
			           (Sound ? appAudioClamp(Sound->GetVelocityScale(), -100.f, 100.f, 0.f) : 0.f);
		// A SoundPitch of 64 is normal speed and 96 gives 1.5. The clamp takes effect below 32 and
		// above 128.
		if (Flags & SOUND_TrackPitch)
			Pitch = appAudioClamp(Actor->SoundPitch / 64.f, 0.5f, 2.f, 1.f);
		// Bit 0 of SlotId protects the sound from being replaced, bits 1 to 3 hold the slot, and
		// for ambient sounds the bits above hold the actor's index.
		if (((SlotId >> 1) & 7) == SOUNDSLOT_Ambient)
		{
			// Recomputed on each update, so a change to the actor or to the volume settings is
			// heard while the sound plays. A light's brightness dims CurrentVolume alone, and the
			// priority, which uses Volume, is unaffected.
			Volume = CurrentVolume =
			    appAudioClamp(Actor->GetAmbientVolume(AudioSubsystem->AmbientVolume), 0.f, 1.f, 0.f) *
			    AudioSubsystem->SoundVolume;
			if (Actor->LightType != 0)
				CurrentVolume *= appAudioClamp(Actor->LightBrightness / 255.f, 0.f, 1.f, 0.f);
		}
	}
	if (FadeState == 1 || FadeState == 2)
	{
		// A step of a second or more isn't counted, so a long stall doesn't swallow a fade.
		if (DeltaTime < 1.f)
			FadeElapsed += DeltaTime;
		// With a FadeTime of 2 and 0.5 elapsed, fading in scales by 0.25 and fading out by 0.75.
		if (FadeElapsed < FadeTime)
			CurrentVolume *= FadeState == 1 ? FadeElapsed / FadeTime : 1.f - FadeElapsed / FadeTime;
		else if (FadeState == 1)
			FadeState = 0;
		else
		{
			// Returning here matters: UpdatePriority would give the stopped source a priority
			// again, and Schedule could restart it.
			Priority = 0.f;
			Stop();
			return 0;
		}
	}
	UpdateRadii();
	UpdatePriority();
	// Each update covers a share of the remaining gap equal to the timer, and after one second the
	// radius sits on the target. At 0.5 a radius of 100 heading for 50 becomes 75.
	RadiusTimer += DeltaTime;
	if (RadiusTimer < 1.f)
		CurrentRadius = CurrentRadius + RadiusTimer * (TargetRadius - CurrentRadius);
	else
		CurrentRadius = TargetRadius;
	// Written as a negated test so that a NaN radius also ends up as 1.
	if (!(CurrentRadius >= 1.f))
		CurrentRadius = 1.f;
	return 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    UAudioSubsystem.
-----------------------------------------------------------------------------*/

void UAudioSubsystem::StaticConstructor()
{
	guard(UAudioSubsystem::StaticConstructor);
	AmbientVolume = SoundVolume = VoiceVolume = MusicVolume = VolumeScaleRec = 1.f;
	UseVoIP = 0;
	appDeclareConfigMembers(this);
	unguard;
}

void UAudioSubsystem::Destroy()
{
	guard(UAudioSubsystem::Destroy);
	// The queue owns its requests through plain pointers, so they must be deleted here.
	FreeQueue();
	Super::Destroy();
	unguard;
}

void FAudioStats::Init()
{
	guard(FAudioStats::Init);
	FStats& Stats = GStats;
	// These must be listed in the order of the registrations below. When the category already
	// exists, the indices are picked up by position, and an entry that is missing gets -1.
	INT* Fields[] = {&UpdateCycles, &OcclusionCycles, &SourcesActive, &SourcesStopped, &SourcesStarted};
	if (Stats.CategoryRegistered[STATCAT_Audio])
	{
		const TArray<FStats::FSingleStatsInfo>& List = Stats.CategoryStats[STATCAT_Audio];
		for (INT i = 0; i < 5; i++)
			*Fields[i] = i < List.Num() ? List(i).ValueIndex : -1;
		return;
	}
	UpdateCycles = Stats.RegisterStats(STATCAT_Audio, STATDATA_Dword, TEXT("Update"), TEXT("Audio"), STATUNIT_Cycles);
	OcclusionCycles =
	    Stats.RegisterStats(STATCAT_Audio, STATDATA_Dword, TEXT("Occlusion"), TEXT("Audio"), STATUNIT_Cycles);
	SourcesActive =
	    Stats.RegisterStats(STATCAT_Audio, STATDATA_Dword, TEXT("Sources Active"), TEXT("Audio"), STATUNIT_Count);
	SourcesStopped =
	    Stats.RegisterStats(STATCAT_Audio, STATDATA_Dword, TEXT("Sources Stopped"), TEXT("Audio"), STATUNIT_Count);
	SourcesStarted =
	    Stats.RegisterStats(STATCAT_Audio, STATDATA_Dword, TEXT("Sources Started"), TEXT("Audio"), STATUNIT_Count);
	Stats.CategoryRegistered[STATCAT_Audio] = 1;
	unguard;
}

UBOOL UAudioSubsystem::Init()
{
	// The ini is untrusted: values out of range or not finite are clamped.
	AmbientVolume = appAudioClamp(AmbientVolume, 0.f, 10.f, 1.f);
	SoundVolume = appAudioClamp(SoundVolume, 0.f, 1.f, 1.f);
	MusicVolume = appAudioClamp(MusicVolume, 0.f, 1.f, 1.f);
	VoiceVolume = appAudioClamp(VoiceVolume, 1.f, 10.f, 1.f);
	VolumeScaleRec = appAudioClamp(VolumeScaleRec, 0.f, 10.f, 1.f);
	AudioStats.Init();
	MusicAllowed = 1;
	// With no last target, the first Update treats its view target as new.
	LastViewTarget = nullptr;
	return 1;
}

void UAudioSubsystem::FreeQueue()
{
	for (INT i = 0; i < Queue.Num(); i++)
		delete Queue(i);
	Queue.Empty();
}

void UAudioSubsystem::SetViewport(UViewport* /*InViewport*/)
{
	guard(UAudioSubsystem::SetViewport);
	// Streams survive a change of viewport; other waiting requests are dropped. The loop runs
	// backwards because Remove shifts the later entries down.
	for (INT i = Queue.Num() - 1; i >= 0; i--)
		if (!(Queue(i)->Flags & SOUND_Stream))
		{
			delete Queue(i);
			Queue.Remove(i);
		}
	unguard;
}

void UAudioSubsystem::NoteDestroy(AActor* Actor)
{
	guard(UAudioSubsystem::NoteDestroy);
	// Nothing keeps an actor that goes: a later one at its address is
	// another view target and another zone.
	if (LastViewTarget == Actor)
		LastViewTarget = nullptr;
	if (Listener && Listener->RegionZone == Actor)
		Listener->RegionZone = nullptr;
	for (INT i = Queue.Num() - 1; i >= 0; i--)
		if (Queue(i)->Actor == Actor)
		{
			// An ambient sound has no meaning without its actor and goes with it. Other requests
			// lose only the pointer and play where they were placed.
			if (((Queue(i)->SlotId >> 1) & 7) == SOUNDSLOT_Ambient)
			{
				delete Queue(i);
				Queue.Remove(i);
			}
			else
				Queue(i)->Actor = nullptr;
		}
	unguard;
}

void UAudioSubsystem::NoteDestroy(USound* Sound)
{
	guard(UAudioSubsystem::NoteDestroy);
	for (INT i = Queue.Num() - 1; i >= 0; i--)
		if (Queue(i)->Sound == Sound)
		{
			delete Queue(i);
			Queue.Remove(i);
		}
	unguard;
}

// Only queues the sound; Schedule decides later whether it gets a voice. The queue owns the
// request until then.
void UAudioSubsystem::PlaySound(AActor* Actor, INT SlotId, USound* Sound, FVector Location, FLOAT Volume, FLOAT Radius,
                                FLOAT Pitch, INT Flags, FLOAT FadeInTime)
{
	guard(UAudioSubsystem::PlaySound);
	if (!Sound)
		return;
	// The call may change the volume and pitch and may return a different sound. The request holds
	// the returned one, which is also what IsQueued compares against.
	USound* Rendered = Sound->RenderSoundPlay(&Volume, &Pitch);
	if (!Rendered)
		return;
	FSoundSource* Request = new FSoundSource(this);
	Request->Init(Actor, SlotId, Rendered, Location, Volume, Radius, Pitch, Flags, FadeInTime);
	Queue.AddItem(Request);
	unguard;
}

INT UAudioSubsystem::IsQueued(USound* Sound)
{
	for (INT i = 0; i < Queue.Num(); i++)
		if (Queue(i)->Sound == Sound)
			return 1;
	return 0;
}

void UAudioSubsystem::StopAllSounds()
{
	guard(UAudioSubsystem::StopAllSounds);
	for (INT i = 0; i < GetNumSources(); i++)
		GetSource(i)->Stop();
	unguard;
}

// Picks a voice for the transient source, stops what it was playing and makes it the transient
// source. Returns 0 if there is no request or no voice may be taken.
INT UAudioSubsystem::FindSource()
{
	guard(UAudioSubsystem::FindSource);
	FSoundSource* Request = GetTransientSource();
	if (!Request)
		return 0;
	FSoundSource* Best = nullptr;
	// Starts at the request's own priority and drops with each weaker source, so Best ends as the
	// weakest one below the request.
	FLOAT Bar = Request->Priority;
	for (INT i = 0; i < GetNumSources(); i++)
	{
		FSoundSource* Source = GetSource(i);
		if (!Source->Initialized)
		{
			Best = Source;
			break;
		}
		// Bit 0 is masked out, so ids 80 and 81 name the same slot. A sound already in that slot
		// is replaced whatever its priority, unless its bit 0 is set, in which case the request is
		// refused.
		if ((Source->SlotId & ~1) != (Request->SlotId & ~1))
		{
			if (Source->Priority < Bar)
			{
				Best = Source;
				Bar = Source->Priority;
			}
		}
		else
		{
			if (Source->SlotId & 1)
				return 0;
			Best = Source;
			break;
		}
	}
	if (!Best)
		return 0;
	Best->Stop();
	SetTransientSource(Best);
	return 1;
	unguard;
}

namespace
{
// Candidates sort highest priority first.
struct FCompareSourcePriority
{
	static INT Compare(FSoundSource* const& A, FSoundSource* const& B)
	{
		return B->Priority > A->Priority ? 1 : B->Priority < A->Priority ? -1 : 0;
	}
};
} // namespace

INT UAudioSubsystem::Update(FSceneNode* SceneNode)
{
	guard(UAudioSubsystem::Update);
	// Without a viewport, listener or player nothing is scheduled, and the queue waits for a later
	// call.
	if (!Viewport || !Listener || !Viewport->Actor)
		return 0;
	AActor* ViewTarget = Viewport->Actor->GetViewTarget();
	if (!ViewTarget || !ViewTarget->XLevel)
		return 0;
	ULevel* Level = ViewTarget->XLevel;
	const INT Playing =
	    (appPlayerViewFacts(Viewport->Actor).ShowFlags & (SHOW_PlayerCtrl | SHOW_RealTime)) && !Level->IsPaused();

	// The listener's axes from the camera.
	FVector Up(0, 0, 1), Right(0, 1, 0), Front(1, 0, 0);
	FVector Origin = ViewTarget->Location;
	if (SceneNode)
	{
		const FMatrix& M = SceneNode->ViewToWorld;
		Up = FVector(M.M[1][0], M.M[1][1], M.M[1][2]) * 1000.f;
		if (Up.Z < 0.f)
			Up.Z = -Up.Z;
		Right = FVector(M.M[0][0], M.M[0][1], M.M[0][2]) * 1000.f;
		// The cross product matches the default axes: (0, 1, 0) ^ (0, 0, 1) = (1, 0, 0). An axis
		// too short to normalize is left as it is.
		Front = Right ^ Up;
		Origin = SceneNode->ViewLocation;
		for (FVector* V : {&Up, &Right, &Front})
			if (V->SizeSquared() >= 1e-8f)
				*V = V->SafeNormal();
	}
	const DOUBLE Now = appSeconds();
	// The lower bound keeps the step above 0, so the listener's velocity can be divided by it.
	FrameStep = FLOAT(appAudioClamp(FLOAT(Now - LastUpdateTime), 0.0001f, 1.f, 1.f));
	LastUpdateTime = Now;
	// The ear's region, and the environment effect of its zone, or of the
	// volume the view is in when that volume has one.
	UI3DL2Listener* Effect = nullptr;
	if (Level->Model)
	{
		const FPointRegion Region = Level->Model->PointRegion(ViewTarget->Level, Origin);
		Listener->RegionZone = Region.Zone;
		Listener->RegionLeaf = Region.LeafIndex;
		Listener->RegionZoneNumber = Region.ZoneNumber;
		if (Region.Zone)
			Effect = Region.Zone->ZoneEffect;
	}
	APawn* Pawn = ViewTarget->GetAPawn();
	// For a pawn the volume at its head decides. A volume's effect replaces the zone's; a volume
	// without one leaves the zone's in place.
	APhysicsVolume* Volume = Pawn ? Pawn->HeadVolume : ViewTarget->PhysicsVolume;
	if (Volume && Volume->VolumeEffect)
		Effect = Volume->VolumeEffect;
	Listener->Update(Up, Right, Front, Origin, FrameStep, Effect);

	// Runs only on the change from playing to not playing. Streams go on, so music continues
	// through a pause.
	if (!Playing && WasPlaying)
		for (INT i = 0; i < GetNumSources(); i++)
			if (!(GetSource(i)->Flags & SOUND_Stream))
				GetSource(i)->Stop();
	WasPlaying = Playing;
	// Whether an ambient sound is positional depends on who is viewing. They are stopped before
	// the requests below, which skip playing sounds and would otherwise leave the old flags in
	// use.
	if (ViewTarget != LastViewTarget)
	{
		for (INT i = 0; i < GetNumSources(); i++)
			if (((GetSource(i)->SlotId >> 1) & 7) == SOUNDSLOT_Ambient)
				GetSource(i)->Stop();
		LastViewTarget = ViewTarget;
	}
	if (Playing)
		RequestAmbientSounds(Level, ViewTarget);
	// Runs even when the level isn't playing, so queued streams still start.
	return Schedule(FrameStep);
	unguard;
}

// Queues the ambient sound of each actor in reach that isn't already playing. Called on every
// playing update, it also brings back sounds that lost their voice earlier.
void UAudioSubsystem::RequestAmbientSounds(ULevel* Level, AActor* ViewTarget)
{
	guard(UAudioSubsystem::RequestAmbientSounds);
	if (!Level || !Listener)
		return;
	const BYTE DetailMode = ViewTarget && ViewTarget->Level ? ViewTarget->Level->DetailMode : 2;
	const FVector Ear = Listener->Location;
	for (INT i = 0; i < Level->Actors.Num(); i++)
	{
		AActor* Actor = Level->Actors(i);
		if (!Actor || !Actor->AmbientSound || Actor->bDeleteMe)
			continue;
		if (Actor->bHighDetailOnly && DetailMode == 0)
			continue;
		// One id per actor: index 5 gives 80 plus twice the slot. Bit 0 stays clear, so an ambient
		// sound can be outbid.
		const INT SlotId = Actor->GetIndex() * 16 + SOUNDSLOT_Ambient * 2;
		UBOOL Playing = 0;
		for (INT s = 0; s < GetNumSources() && !Playing; s++)
			Playing = GetSource(s)->IsPlaying() && GetSource(s)->SlotId == SlotId;
		if (Playing)
			continue;
		INT Flags = SOUND_Looping | SOUND_TrackPitch;
		// A sound on the view target, or on something it owns directly or through other owners, is
		// played without a position.
		for (AActor* A = Actor; A; A = A->Owner)
			if (A == ViewTarget)
			{
				Flags |= SOUND_NonPositional;
				break;
			}
		// An actor radius of 0 means the sound's own radius applies.
		const FLOAT Radius = Actor->SoundRadius != 0.f ? Actor->SoundRadius : Actor->AmbientSound->GetRadius();
		const FLOAT Reach = Radius * GAudioMaxRadiusMultiplier;
		if ((Flags & SOUND_NonPositional) || (FVector(Actor->Location) - Ear).SizeSquared() < Reach * Reach)
			PlaySound(Actor, SlotId, Actor->AmbientSound, Actor->Location, Actor->GetAmbientVolume(AmbientVolume),
			          Radius, appAudioClamp(Actor->SoundPitch / 64.f, 0.5f, 2.f, 1.f), Flags, 0.f);
	}
	unguard;
}

// Shares the voices among queued requests and playing sources. The order matters: finished sounds
// free their voices, everyone is ranked on fresh priorities, losers stop before winners start, and
// the requests are deleted last.
INT UAudioSubsystem::Schedule(FLOAT DeltaTime)
{
	guard(UAudioSubsystem::Schedule);
	DeltaTime = appAudioClamp(DeltaTime, 0.f, 1.f, 0.f);
	for (INT i = 0; i < GetNumSources(); i++)
		if (GetSource(i)->IsFinished(DeltaTime))
			GetSource(i)->Stop();

	TArray<FSoundSource*> Candidates;
	// The queue is emptied before any work, so a sound queued during this pass waits for the next
	// one.
	TArray<FSoundSource*> Requests = Queue;
	Queue.Empty();
	Candidates = Requests;
	for (INT i = 0; i < GetNumSources(); i++)
		if (GetSource(i)->IsPlaying())
		{
			check(GetSource(i)->Initialized);
			Candidates.AddItem(GetSource(i));
		}
	for (INT i = 0; i < Candidates.Num(); i++)
		Candidates(i)->UpdateBase(DeltaTime);
	// Ambient sounds whose actor moved out of reach or changed its sound
	// lose the contest.
	for (INT i = 0; i < Candidates.Num(); i++)
	{
		FSoundSource* C = Candidates(i);
		if (((C->SlotId >> 1) & 7) != SOUNDSLOT_Ambient || !C->Actor)
			continue;
		// Priority 0 is never above the threshold, so a demoted request doesn't start and a
		// playing one is stopped below. In the editor a changed radius does the same, and the
		// sound is then requested again with the new value.
		const FLOAT Reach = C->OcclusionRadius * GAudioMaxRadiusMultiplier;
		const UBOOL Far = Listener && !(C->Flags & SOUND_NonPositional) &&
		                  (FVector(C->Actor->Location) - Listener->Location).SizeSquared() > Reach * Reach;
		if (Far || C->Actor->AmbientSound != C->Sound || (GIsEditor && C->Actor->SoundRadius != C->Radius))
			C->Priority = 0.f;
	}
	if (Candidates.Num())
		Sort(&Candidates(0), Candidates.Num(),
		     [](FSoundSource*& A, FSoundSource*& B) { return FCompareSourcePriority::Compare(A, B); });
	const INT N = GetNumSources();
	// The best priority that gets no voice. With 2 voices and priorities 0.9, 0.5 and 0.5 it is
	// 0.5, so only the first plays: a tie at the limit loses. If all fit, only those at 0 lose.
	const FLOAT Threshold = Candidates.Num() > N ? Candidates(N)->Priority : 0.f;
	for (INT i = 0; i < N; i++)
	{
		FSoundSource* Source = GetSource(i);
		// Sources with bit 0 set keep their voice even when outranked.
		if (Source->IsPlaying() && Source->Priority <= Threshold && !(Source->SlotId & 1))
		{
			GStats.AddDword(AudioStats.SourcesStopped, 1);
			Source->Stop();
		}
	}
	for (INT i = 0; i < N && i < Candidates.Num(); i++)
		if (Candidates(i)->Priority > Threshold && !Candidates(i)->IsPlaying())
		{
			GStats.AddDword(AudioStats.SourcesStarted, 1);
			PlaySound(Candidates(i));
		}
	for (INT i = 0; i < N; i++)
		if (GetSource(i)->IsPlaying())
		{
			GStats.AddDword(AudioStats.SourcesActive, 1);
			GetSource(i)->Update(DeltaTime);
		}
	// Candidates points at these objects too, so they can't go earlier. Whatever a voice needs
	// from a request must have been copied by now.
	for (INT i = 0; i < Requests.Num(); i++)
		delete Requests(i);
	return 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    Music and streams.
-----------------------------------------------------------------------------*/

namespace
{
UBOOL HasControlCharacter(const FString& Text)
{
	for (INT i = 0; i < Text.Len(); i++)
		if ((*Text)[i] < 32 || (*Text)[i] == 127)
			return 1;
	return 0;
}
} // namespace

// PlayMusic puts the name straight into a path, so separators, drive colons and double dots are
// refused. Even "a..b" fails, and the length must be 1 to 255.
UBOOL appIsBareSongName(const FString& Song)
{
	return Song.Len() > 0 && Song.Len() < 256 && !HasControlCharacter(Song) && Song.InStr(TEXT("/")) < 0 &&
	       Song.InStr(TEXT("\\")) < 0 && Song.InStr(TEXT(":")) < 0 && Song.InStr(TEXT("..")) < 0;
}

// Passes the handle and code to the player controller's event. Without a player the notice is
// dropped.
void UAudioSubsystem::NotifyStreamFinished(INT StreamHandle, INT Code)
{
	guard(UAudioSubsystem::NotifyStreamFinished);
	if (!Viewport || !Viewport->Actor)
		return;
	APlayerControllerEvents::StreamFinished_Parms Parms{StreamHandle, Code};
	appSendActorEvent(Viewport->Actor, ENGINE_StreamFinished, &Parms, 0);
	unguard;
}

namespace
{
// A transient sound that names a file to stream.
USound* NewStreamSound(const FString& FileName, INT Flags)
{
	USound* Sound = ConstructObject<USound>(USound::StaticClass(), UObject::GetTransientPackage());
	Sound->FileName = FileName;
	Sound->Flags = Flags | SOUND_Stream;
	Sound->Duration = 1.f;
	Sound->Weight = 1.f;
	Sound->InitialSeekTime = 0.f;
	return Sound;
}
} // namespace

// Queues a file and returns the new sound's object index as its handle, or 0 on failure. The
// handle finds nothing until Schedule has given the sound a voice, because the stream calls look
// through sources and not the queue.
INT UAudioSubsystem::PlayStream(const FString& FileName, INT UseMusicVolume, FLOAT Volume, FLOAT FadeInTime,
                                FLOAT SeekTime)
{
	guard(UAudioSubsystem::PlayStream);
	if (!FileName.Len())
		return 0;
	if (!appIsSafeRelativePath(*FileName))
	{
		GLog->Logf(NAME_Warning, TEXT("PlayStream: refused file name %s"), *appNetLogText(*FileName));
		// A refused name is reported to the player with handle 0 and code 1, while an empty name
		// returns silently.
		NotifyStreamFinished(0, 1);
		return 0;
	}
	if (UseMusicVolume)
		Volume = MusicVolume;
	// The name is relative to the installation (or per-user) root; the
	// stream layer looks from the System folder.
	USound* Sound = NewStreamSound(FString(TEXT("..\\")) + FileName, 0);
	Sound->InitialSeekTime = appAudioClamp(SeekTime, 0.f, 1.e7f, 0.f);
	// Slot id 1 has bit 0 set, so Schedule doesn't stop the stream for a higher priority.
	PlaySound(nullptr, 1, Sound, FVector(0, 0, 0), appAudioClamp(Volume, 0.f, 1.f, 0.f), 1000.f, 1.f,
	          UseMusicVolume ? 0x214 : 0x14, FadeInTime);
	return Sound->GetIndex();
	unguard;
}

// CurrentSong holds a song only while it waits for the music volume to rise from 0. It is cleared
// when the song is queued or refused, so PostEditChange doesn't start it again.
INT UAudioSubsystem::PlayMusic(const FString& Song, FLOAT FadeInTime)
{
	guard(UAudioSubsystem::PlayMusic);
	if (!Song.Len() || !MusicAllowed || !Viewport || !Viewport->Actor)
	{
		CurrentSong.Empty();
		return 0;
	}
	if (!appIsBareSongName(Song))
	{
		GLog->Logf(NAME_Warning, TEXT("PlayMusic: refused song name %s"), *appNetLogText(*Song));
		CurrentSong.Empty();
		return 0;
	}
	FLOAT Volume = MusicVolume;
	// A level volume of 0 or more replaces the user's music volume and is capped at 1. A negative
	// one means the level sets none.
	if (ALevelInfo* Info = Viewport->Actor->Level)
		if (Info->LevelMusicVolume >= 0.f)
			Volume = Info->LevelMusicVolume < 1.f ? Info->LevelMusicVolume : 1.f;
	Volume = appAudioClamp(Volume, 0.f, 1.f, 0.f);
	if (Volume == 0.f)
	{
		CurrentSong = Song;
		return 0;
	}
	CurrentSong.Empty();
	const FString Path = (GSys ? FString(GSys->MusicPath) : FString(TEXT("../Music"))) + TEXT("\\") + Song + TEXT(".ogg");
	USound* Sound = NewStreamSound(Path, SOUND_Music);
	PlaySound(nullptr, 1, Sound, FVector(0, 0, 0), Volume, 1000.f, 1.f, 0x21C, FadeInTime);
	return Sound->GetIndex();
	unguard;
}

// Returns the first streaming source from StartIndex on whose sound has this handle. FoundIndex
// lets a caller resume the search after it.
FSoundSource* UAudioSubsystem::FindStreamSource(INT StreamHandle, INT StartIndex, INT* FoundIndex)
{
	if (StreamHandle <= 0)
		return nullptr;
	for (INT i = StartIndex; i < GetNumSources(); i++)
	{
		FSoundSource* Source = GetSource(i);
		if (Source && (Source->Flags & SOUND_Stream) && Source->Sound && Source->Sound->GetIndex() == StreamHandle)
		{
			if (FoundIndex)
				*FoundIndex = i;
			return Source;
		}
	}
	return nullptr;
}

// A toggle: a paused stream resumes and a playing one pauses. Returns 0 only if the handle matches
// no source.
INT UAudioSubsystem::PauseStream(INT StreamHandle)
{
	guard(UAudioSubsystem::PauseStream);
	FSoundSource* Source = FindStreamSource(StreamHandle);
	if (!Source)
		return 0;
	if (Source->IsPaused())
		Source->Play();
	else if (Source->IsPlaying())
		Source->Pause();
	return 1;
	unguard;
}

INT UAudioSubsystem::IsPaused(INT StreamHandle)
{
	FSoundSource* Source = FindStreamSource(StreamHandle);
	return Source ? Source->IsPaused() : 0;
}

INT UAudioSubsystem::SetVolume(INT StreamHandle, FLOAT Volume)
{
	FSoundSource* Source = FindStreamSource(StreamHandle);
	if (!Source)
		return 0;
	// Heard from the next UpdateBase, which copies it to CurrentVolume for a source without an
	// actor.
	Source->Volume = appAudioClamp(Volume, 0.f, 1.f, 0.f);
	return 1;
}

void UAudioSubsystem::StopStream(INT StreamHandle, FLOAT /*FadeOutTime*/)
{
	guard(UAudioSubsystem::StopStream);
	// The sources stop at once; a fade-out time has no further effect.
	INT Index = 0;
	while (FSoundSource* Source = FindStreamSource(StreamHandle, Index, &Index))
	{
		Source->Stop();
		// Moves past the source just stopped, so the loop ends even if that source still matches
		// the handle.
		Index++;
	}
	unguard;
}

void UAudioSubsystem::StopAllMusic(FLOAT /*FadeOutTime*/)
{
	guard(UAudioSubsystem::StopAllMusic);
	// Only voices are stopped; a song still in the queue will start.
	for (INT i = 0; i < GetNumSources(); i++)
		if (GetSource(i)->Flags & SOUND_Music)
			GetSource(i)->Stop();
	unguard;
}

void UAudioSubsystem::PostEditChange()
{
	guard(UAudioSubsystem::PostEditChange);
	Super::PostEditChange();
	SoundVolume = appAudioClamp(SoundVolume, 0.f, 1.f, 1.f);
	MusicVolume = appAudioClamp(MusicVolume, 0.f, 1.f, 1.f);
	VoiceVolume = appAudioClamp(VoiceVolume, 1.f, 10.f, 1.f);
	// Starts a song that was held back at volume 0. The name is passed as a copy because PlayMusic
	// takes a reference and empties CurrentSong before it builds the path.
	if (CurrentSong.Len() && MusicVolume > 0.f)
		PlayMusic(FString(CurrentSong), 0.f);
	unguard;
}
