// The device-independent half of sound: sound assets (USound) and the WAV
// reader, the scheduler's sources and listener, and the audio subsystem
// that a device (a module of its own) derives from.
//
// A sound plays in two stages: PlaySound queues a request, and the next
// frame's scheduling weighs the queued requests against what plays, by
// priority, and hands the winners to the device's PlaySound(FSoundSource*).
// Everything here runs on the game thread.
#pragma once

#include "Core.h"
#include "ZrLazyArray.h"
#include "ZrMemberTable.h"

class UAudioSubsystem;
class UViewport;
class AActor;
class FSceneNode;
class ULevel;
class USound;
struct FVoiceInfo;

/*-----------------------------------------------------------------------------
    Sound flags and globals.
-----------------------------------------------------------------------------*/

enum ESoundFlags : INT
{
	SOUND_Looping = 0x2,
	SOUND_Stream = 0x4,
	SOUND_Music = 0x8,
	SOUND_NonPositional = 0x10,
	SOUND_TrackPitch = 0x20,
	SOUND_IgnoreActor = 0x40,
	SOUND_RootLocation = 0x80,
	SOUND_Voice = 0x100,
	SOUND_PresetVolume = 0x200,
};

// The slot number of the ambient slot (bits 1..3 of a slot id).
enum
{
	SOUNDSLOT_Ambient = 4
};

// A sound is audible up to its radius times this factor.
extern FLOAT GAudioMaxRadiusMultiplier;
// The radius callers give sounds that have none.
extern FLOAT GAudioDefaultRadius;

// Values from script or packages made safe for arithmetic: a non-finite
// value gives Default, anything else is clamped to Min..Max.
inline FLOAT appAudioClamp(FLOAT Value, FLOAT Min, FLOAT Max, FLOAT Default)
{
	if (!(Value == Value) || Value - Value != 0.f)
		return Default;
	return Value < Min ? Min : Value > Max ? Max : Value;
}
// A position from script: non-finite components become 0.
inline FVector appAudioSafeVector(const FVector& V)
{
	return FVector(appAudioClamp(V.X, -1.e9f, 1.e9f, 0.f), appAudioClamp(V.Y, -1.e9f, 1.e9f, 0.f),
	               appAudioClamp(V.Z, -1.e9f, 1.e9f, 0.f));
}

/*-----------------------------------------------------------------------------
    The WAV reader.
-----------------------------------------------------------------------------*/

// Reads the RIFF WAVE layout of a byte block in place. The pointers point
// into the block itself, so edits write straight into the WAV. The block
// is untrusted: every chunk walk is bounded by the bytes there are, and a
// block that is not a PCM WAV gives 0.
struct FWaveModInfo
{
	// Fields inside the block (unaligned: read and written through the
	// helpers below).
	BYTE* pSamplesPerSec = nullptr;
	BYTE* pAvgBytesPerSec = nullptr;
	BYTE* pBlockAlign = nullptr;
	BYTE* pBitsPerSample = nullptr;
	BYTE* pChannels = nullptr;
	DWORD OldBitsPerSample = 0;
	BYTE* pWaveDataSize = nullptr;
	BYTE* pMasterSize = nullptr;
	BYTE* SampleDataStart = nullptr;
	BYTE* SampleDataEnd = nullptr;
	DWORD SampleDataSize = 0;
	BYTE* WaveDataEnd = nullptr;
	INT SampleLoopsNum = 0;
	BYTE* pSampleLoop = nullptr; // the first 24-byte loop record
	DWORD NewDataSize = 0;
	UBOOL Reduced = 0;
	// The format tag read, and why the last read failed (for messages).
	DWORD FormatTag = 0;
	const TCHAR* Failure = TEXT("");

	// 1 when the block is a PCM WAV with "fmt " and "data" chunks.
	UBOOL ReadWaveInfo(TArray<BYTE>& WavData);
	// After a reduction: the header fields, the loops and the later chunks
	// follow the new data size, and the block shrinks. 1.
	UBOOL UpdateWaveData(TArray<BYTE>& WavData);
	// The reductions work in place on the sample data, carrying each
	// output sample's rounding error into the next.
	void Reduce16to8();
	void HalveReduce16to8();
	void HalveData();
	// Silences long quiet stretches of 8-bit data.
	void NoiseGateFilter();
	// The sample rate, channels and bits of the last successful read.
	DWORD SamplesPerSec() const { return pSamplesPerSec ? ReadDword(pSamplesPerSec) : 0; }
	DWORD Channels() const { return pChannels ? ReadWord(pChannels) : 0; }
	DWORD BitsPerSample() const { return pBitsPerSample ? ReadWord(pBitsPerSample) : 0; }

	static DWORD ReadDword(const BYTE* P)
	{
		DWORD V;
		appMemcpy(&V, P, 4);
		return V;
	}
	static DWORD ReadWord(const BYTE* P)
	{
		_WORD V;
		appMemcpy(&V, P, 2);
		return V;
	}
	static void WriteDword(BYTE* P, DWORD V) { appMemcpy(P, &V, 4); }
	static void WriteWord(BYTE* P, DWORD V)
	{
		const _WORD W = _WORD(V);
		appMemcpy(P, &W, 2);
	}
};

// Writes a mono or stereo PCM WAV of the given samples into Out (the
// content builder's tones and the tests' damaged forms start from it).
void appWriteWave(TArray<BYTE>& Out, const void* Samples, INT NumBytes, INT SampleRate, INT Channels,
                  INT BitsPerSample);

/*-----------------------------------------------------------------------------
    USound.
-----------------------------------------------------------------------------*/

// The RIFF WAVE bytes of a sound, loaded lazily.
class FSoundData : public TLazyArray<BYTE>
{
public:
	USound* Owner = nullptr;
	explicit FSoundData(USound* InOwner = nullptr) : Owner(InOwner) {}
	void Load() override;
	// The duration in seconds the data holds (0 when it is not a WAV).
	FLOAT GetPeriod();
};

class USound : public UObject
{
	DECLARE_CLASS(USound, UObject, 0x40, Engine)
public:
	FLOAT Weight = 1.f;
	FSoundData Data;
	FName FileType;
	FStringNoInit FileName;
	INT OriginalSize = 0;
	FLOAT Duration = -1.f;
	void* Handle = nullptr;
	INT Flags = 0;
	INT VoiceCodec = 0;
	FLOAT InitialSeekTime = 0.f;
	FLOAT Radius = 0.f;
	FLOAT VelocityScale = 0.f;

	// The live audio device, set while it runs.
	static UAudioSubsystem* Audio;

	USound();
	explicit USound(INT InFlags);
	USound(const TCHAR* InFileName, INT InFlags);

	void Serialize(FArchive& Ar) override;
	void Destroy() override;

	virtual USound* RenderSoundPlay(FLOAT* /*Volume*/, FLOAT* /*Pitch*/) { return this; }
	virtual UBOOL IsValid() { return 1; }
	virtual FSoundData& GetData() { return Data; }
	virtual FName GetFileType() { return FileType; }
	virtual void SetFileType(FName InType) { FileType = InType; }
	virtual const TCHAR* GetFilename() { return *FileName; }
	virtual INT GetOriginalSize() { return OriginalSize; }
	virtual void* GetHandle() { return Handle; }
	virtual void SetHandle(void* InHandle) { Handle = InHandle; }
	virtual INT GetFlags() { return Flags; }
	virtual FLOAT GetDuration();
	virtual FLOAT GetRadius() { return Radius; }
	virtual FLOAT GetVelocityScale() { return VelocityScale; }
	virtual void SetDuration(FLOAT InDuration) { Duration = InDuration; }
	virtual void PS2Convert() {}
	virtual void Load();
};

// Groups and procedural sounds nest; a chain deeper than this (a cycle in
// a package) is not valid and plays nothing.
enum
{
	MAX_SOUND_NESTING = 8
};

// The sound interface of a sound that plays another (a procedural sound's
// base, a group's member).
#define ZR_FORWARDING_SOUND_OVERRIDES                                                                                  \
	USound* RenderSoundPlay(FLOAT* Volume, FLOAT* Pitch) override;                                                     \
	UBOOL IsValid() override;                                                                                          \
	FSoundData& GetData() override;                                                                                    \
	FName GetFileType() override;                                                                                      \
	void SetFileType(FName InType) override;                                                                           \
	const TCHAR* GetFilename() override;                                                                               \
	INT GetOriginalSize() override;                                                                                    \
	void* GetHandle() override;                                                                                        \
	void SetHandle(void* InHandle) override;                                                                           \
	INT GetFlags() override;                                                                                           \
	FLOAT GetDuration() override;                                                                                      \
	FLOAT GetRadius() override;                                                                                        \
	FLOAT GetVelocityScale() override;                                                                                 \
	void SetDuration(FLOAT InDuration) override;                                                                       \
	void Load() override;

// A sound that plays another with a random change of pitch.
class UProceduralSound : public USound
{
	DECLARE_CLASS(UProceduralSound, USound, 0x40, Engine)
public:
	USound* BaseSound = nullptr;
	FLOAT PitchModification = 0.f;
	FLOAT VolumeModification = 0.f;
	FLOAT PitchVariance = 0.f;
	FLOAT VolumeVariance = 0.f;
	FLOAT RenderedPitchModification = 1.f;
	FLOAT RenderedVolumeModification = 1.f;

	UProceduralSound() {}
	void Serialize(FArchive& Ar) override;
	void Destroy() override;
	void PostEditChange() override;

	ZR_FORWARDING_SOUND_OVERRIDES
};

// A sound that plays one of its members, picked at random by weight.
class USoundGroup : public USound
{
	DECLARE_CLASS(USoundGroup, USound, 0x40, Engine)
public:
	FStringNoInit Package;
	TArray<USound*> Sounds;
	FLOAT TotalWeight = -1.f;
	USound* RenderedSound = nullptr;

	USoundGroup() {}
	void Serialize(FArchive& Ar) override;
	void Destroy() override;
	void PostLoad() override;
	void PostEditChange() override;

	// Rebuilds the members from the sounds of a package (the old form).
	void RefreshGroup(const FString& InPackage);
	// Refreshes nested groups.
	void RefreshGroup(UBOOL Force = 0);

	ZR_FORWARDING_SOUND_OVERRIDES
};

// The script-edited description of a listener's environment effect.
class UI3DL2Listener : public UObject
{
	DECLARE_CLASS(UI3DL2Listener, UObject, 0, Engine)
public:
	UBOOL bUpdated = 0;
	UI3DL2Listener() {}
	void PostEditChange() override;
};

/*-----------------------------------------------------------------------------
    Sources and listener.
-----------------------------------------------------------------------------*/

class FListener
{
public:
	FVector Location{0, 0, 0};
	FVector LastLocation{0, 0, 0};
	FVector Velocity{0, 0, 0};
	FVector Up{0, 0, 1};
	FVector Right{0, 1, 0};
	FVector Front{1, 0, 0};
	// The BSP region of the ear: zone, leaf and zone number.
	UObject* RegionZone = nullptr;
	INT RegionLeaf = -1;
	INT RegionZoneNumber = 0;
	UObject* Effect = nullptr;
	UObject* LastEffect = reinterpret_cast<UObject*>(~static_cast<PTRINT>(0));
	INT Initialized = 0;

	virtual ~FListener() {}
	// Stores one frame's ear; a step of 0 or less (or not finite) gives no
	// velocity.
	virtual void Update(FVector InUp, FVector InRight, FVector InFront, FVector InLocation, FLOAT FrameStep,
	                    UObject* InEffect);
	virtual void Reset() {}
};

// One sound of the scheduler: a queued request, or (derived by the device)
// one of the device's voices.
class FSoundSource
{
public:
	INT Initialized = 0;
	INT Playing = 0;
	FLOAT RadiusTimer = -1.f;
	AActor* Actor = nullptr;
	INT SlotId = 0;
	USound* Sound = nullptr;
	FVector Location{0, 0, 0};
	FLOAT Volume = 0.f;
	FLOAT Radius = 0.f;
	FLOAT Pitch = 1.f;
	INT Flags = 0;
	FLOAT FadeTime = 0.f;
	FVector Velocity{0, 0, 0};
	FLOAT Priority = 0.f;
	FLOAT OcclusionRadius = 0.f;
	FLOAT CurrentRadius = 0.f;
	FLOAT TargetRadius = 0.f;
	FLOAT CurrentVolume = 0.f;
	FLOAT StoppedTime = 0.f;
	FLOAT FadeElapsed = 0.f;
	INT FadeState = 0;
	UAudioSubsystem* AudioSubsystem = nullptr;

	explicit FSoundSource(UAudioSubsystem* InAudio) : AudioSubsystem(InAudio) {}
	virtual ~FSoundSource() {}

	// Fills the request. Volume, radius, pitch, location and fade time are
	// made finite and bounded here, before anything reaches a device.
	virtual void Init(AActor* InActor, INT InSlotId, USound* InSound, FVector InLocation, FLOAT InVolume,
	                  FLOAT InRadius, FLOAT InPitch, INT InFlags, FLOAT InFadeTime);
	virtual INT Update(FLOAT /*DeltaTime*/) { return 0; }
	virtual void UpdateRadii();
	virtual void UpdatePriority();
	virtual void Play() {}
	virtual void Stop() {}
	virtual void Pause() {}
	virtual INT IsPlaying() { return Playing; }
	virtual INT IsPaused() { return 0; }
	virtual INT IsStopped() { return 1; }
	virtual INT IsFinished(FLOAT /*DeltaTime*/) { return 1; }

	// The per-frame step of every candidate: position, fades, radii,
	// priority.
	INT UpdateBase(FLOAT DeltaTime);

	// Copies every member of Other (the device's start of a request).
	void CopyRequest(const FSoundSource& Other);
};

/*-----------------------------------------------------------------------------
    Voice codecs and the capture device.
-----------------------------------------------------------------------------*/

// A voice codec is a bit value; 0 is none.
enum EVoiceCodec : INT
{
	CODEC_None = 0,
	CODEC_48NB = 1, // narrowband, 8000 Hz, 240-sample frames, 18-byte packets
	CODEC_96WB = 2, // wideband, 16000 Hz, 320-sample frames, 24-byte packets
};

enum
{
	// Entries of each codec table.
	VOICE_CODEC_SLOTS = 32,
};

// The index of a codec in the codec tables: the base-2 logarithm rounded
// up (codec 1 gives 0, codec 2 gives 1). Values of 0 or less give 0; a
// caller checks appIsVoiceCodec before it trusts the entry.
inline INT CODEC_TO_INDEX(INT Codec)
{
	return Codec > 0 ? appCeilLogTwo(DWORD(Codec)) : 0;
}
// Whether a codec makes a record, an encoder, a decoder or a voice buffer:
// only 1 and 2 do. Any other value is logged "Unknown voice codec %i", once
// a value.
UBOOL appIsVoiceCodec(INT Codec);

// The forms in which the capture device hands out samples.
enum EAudioCaptureType : INT
{
	CAPTURE_Float8k = 0,  // floats at 8000 Hz: low-pass filtered, every second sample
	CAPTURE_Float16k = 1, // floats at 16000 Hz
	CAPTURE_Short16k = 2, // 16-bit samples at 16000 Hz, as captured
};

// A microphone recording at 16000 Hz, 16-bit mono. Float samples keep the
// 16-bit scale. GetAvailableSamples reports what GetSampleData then
// delivers (its count is in and out: wanted, then written); the peak is
// the largest positive level read, s / 32768.
class FAudioCaptureDevice
{
public:
	virtual ~FAudioCaptureDevice() {}
	virtual UBOOL Init() = 0;
	virtual void Record() = 0;
	virtual void Stop() = 0;
	virtual FLOAT GetSampleData(DWORD& Offset, void* Dest, DWORD& Count, EAudioCaptureType Type) = 0;
	virtual DWORD GetCurrentOffset() = 0;
	virtual DWORD GetAvailableSamples(DWORD Offset, EAudioCaptureType Type) = 0;
	virtual DWORD GetSamplesPerSecond() = 0;
};

/*-----------------------------------------------------------------------------
    UAudioSubsystem.
-----------------------------------------------------------------------------*/

// A song name for PlayMusic: not empty, no path separator, "..", colon or
// control character.
UBOOL appIsBareSongName(const FString& Song);

// The value indices of the audio statistics in GStats (-1 until Init).
struct FAudioStats
{
	INT UpdateCycles = -1;
	INT OcclusionCycles = -1;
	INT SourcesActive = -1;
	INT SourcesStopped = -1;
	INT SourcesStarted = -1;
	// Registers the five (once per process) or finds them.
	void Init();
};

// The subsystem's rows: the listener, viewport and frame bookkeeping, the
// request queue and statistics (native), and the configuration (category
// "Audio"), loaded from the device class's section of the main ini.
#define ZR_UAUDIOSUBSYSTEM_MEMBERS(M)                                                                                  \
	M(NATIVE, FListener*, Listener, 1, 0, "")                                                                          \
	M(NATIVE, UViewport*, Viewport, 1, 0, "")                                                                          \
	M(NATIVE, AActor*, LastViewTarget, 1, 0, "")                                                                       \
	M(NATIVE, DOUBLE, LastUpdateTime, 1, 0, "")                                                                        \
	M(NATIVE, FLOAT, FrameStep, 1, 0, "")                                                                              \
	M(NATIVE, INT, WasPlaying, 1, 0, "")                                                                               \
	M(NATIVE, INT, MusicAllowed, 1, 0, "")                                                                             \
	M(NATIVE, FStringNoInit, CurrentSong, 1, 0, "")                                                                    \
	M(NATIVE, TArrayNoInit<FSoundSource*>, Queue, 1, 0, "")                                                            \
	M(FLOAT, FLOAT, AmbientVolume, 1, CPF_Config, "")                                                                  \
	M(FLOAT, FLOAT, SoundVolume, 1, CPF_Config, "")                                                                    \
	M(FLOAT, FLOAT, VoiceVolume, 1, CPF_Config, "")                                                                    \
	M(FLOAT, FLOAT, MusicVolume, 1, CPF_Config, "")                                                                    \
	M(FLOAT, FLOAT, VolumeScaleRec, 1, CPF_Config, "")                                                                 \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, UseVoIP, 1, CPF_Config, "")                                                                      \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(NATIVE, FAudioStats, AudioStats, 1, 0, "")

class UAudioSubsystem : public USubsystem
{
	DECLARE_CLASS(UAudioSubsystem, USubsystem, CLASS_Abstract | CLASS_Transient | CLASS_Config, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UAUDIOSUBSYSTEM_MEMBERS)

	// The codec tables, indexed by CODEC_TO_INDEX: rate (Hz), samples per
	// frame, bytes per packet, milliseconds per frame. Two entries filled.
	static INT CodecFrequency[VOICE_CODEC_SLOTS];
	static INT CodecFrameSize[VOICE_CODEC_SLOTS];
	static INT CodecPacketSize[VOICE_CODEC_SLOTS];
	static INT CodecPacketTime[VOICE_CODEC_SLOTS];
	// The one live capture device, or none.
	static FAudioCaptureDevice* CaptureDevice;

	UAudioSubsystem() {}
	// The configuration rows with their defaults; they load from the ini
	// before Engine.q gives the class its script side.
	void StaticConstructor();
	void Destroy() override;

	// Allows music and forgets the view target; 1.
	virtual UBOOL Init();
	// Drops queued requests that are not streams.
	virtual void SetViewport(UViewport* InViewport);
	virtual UViewport* GetViewport() { return Viewport; }
	virtual void Flush() {}
	UBOOL Exec(const TCHAR* /*Cmd*/, FOutputDevice& /*Ar*/) override { return 0; }
	// One frame: the listener from the frame's camera, then Schedule.
	// 0 without a viewport or listener.
	virtual INT Update(FSceneNode* SceneNode);
	virtual void PlaySound(FSoundSource* /*Source*/) {}
	// Decodes and plays a talker's packet through its voice sound; a record
	// without data releases the talker's decoder. The base plays nothing.
	virtual INT PlayVoicePacket(FVoiceInfo* /*VoiceInfo*/) { return 0; }
	virtual void NoteDestroy(AActor* Actor);
	virtual void NoteDestroy(USound* Sound);
	// Chooses a device source for the request in the transient source.
	virtual INT FindSource();
	virtual void SetTransientSource(FSoundSource* /*Source*/) {}
	virtual FSoundSource* GetSource(INT /*Index*/) { return nullptr; }
	virtual FSoundSource* GetTransientSource() { return nullptr; }
	virtual INT GetNumSources() { return 0; }
	virtual INT LowQualitySound() { return 0; }
	// The device seeks the stream of a handle; 1 on success.
	virtual INT SeekStream(INT /*StreamHandle*/, FLOAT /*Seconds*/) { return 0; }

	// Clamps the volumes; a song asked for while music was silent starts
	// once the music volume is raised.
	void PostEditChange() override;

	// Music and streams: a handle (the object index of the stream's
	// transient sound), 0 when nothing was started. Names from script
	// are refused unless they stay inside the music folder or the
	// installation.
	INT PlayStream(const FString& FileName, INT UseMusicVolume, FLOAT Volume, FLOAT FadeInTime, FLOAT SeekTime);
	INT PlayMusic(const FString& Song, FLOAT FadeInTime);
	INT PauseStream(INT StreamHandle);
	INT IsPaused(INT StreamHandle);
	INT SetVolume(INT StreamHandle, FLOAT Volume);
	void StopStream(INT StreamHandle, FLOAT FadeOutTime);
	void StopAllMusic(FLOAT FadeOutTime);
	// Sends StreamFinished (handle, Code) to the viewport's player.
	void NotifyStreamFinished(INT StreamHandle, INT Code);
	// The device source playing a stream handle (the first from StartIndex).
	FSoundSource* FindStreamSource(INT StreamHandle, INT StartIndex = 0, INT* FoundIndex = nullptr);

	// Queues a request; nothing plays before the next scheduling.
	void PlaySound(AActor* Actor, INT SlotId, USound* Sound, FVector Location, FLOAT Volume, FLOAT Radius, FLOAT Pitch,
	               INT Flags, FLOAT FadeInTime);
	INT IsQueued(USound* Sound);
	void StopAllSounds();
	void AllowMusicPlayback(INT Allow) { MusicAllowed = Allow; }

	// The scheduling of one frame of DeltaTime seconds: finished sources
	// stop, requests and playing sources are weighed by priority, the
	// winners start and every playing source updates. Returns 1.
	INT Schedule(FLOAT DeltaTime);
	// Empties the request queue.
	void FreeQueue();
	// Requests the ambient sound of every audible actor of Level that is
	// not playing yet.
	void RequestAmbientSounds(ULevel* Level, AActor* ViewTarget);
};
ZR_MEMBER_TABLE(UAudioSubsystem, ZR_UAUDIOSUBSYSTEM_MEMBERS, ZR_NO_EVENTS)

