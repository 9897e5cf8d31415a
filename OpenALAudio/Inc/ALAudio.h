// The OpenAL audio device (package "ALAudio"): a fixed set of OpenAL
// sources plus one spare (the transient source), one OpenAL buffer per
// sound in use, and the listener upload. OpenAL is linked directly; no
// OpenAL type appears in this header.
#pragma once

#include "Engine.h"

class UALAudioSubsystem;

// A sound asset on the device: one OpenAL buffer holding a whole mono WAV.
class FALSoundBuffer
{
public:
	UALAudioSubsystem* AudioDevice = nullptr;
	USound* Sound = nullptr;
	TArray<INT> BufferIds;
	INT WritePos = 0;
	INT ReadPos = 0;

	explicit FALSoundBuffer(UALAudioSubsystem* InDevice) : AudioDevice(InDevice) {}
	~FALSoundBuffer();
	FALSoundBuffer(const FALSoundBuffer&) = delete;
	FALSoundBuffer& operator=(const FALSoundBuffer&) = delete;

	// The sound's buffer, made on first use; none when the sound cannot be
	// played (the reason is logged).
	static FALSoundBuffer* Init(USound* Sound, UALAudioSubsystem* Device);
	// Releases the OpenAL buffers, stopping the sources that play them.
	void Reset();
};

// One OpenAL voice of the device.
class FALSoundSource : public FSoundSource
{
public:
	INT Paused = 0;
	INT SourceId = -1;
	FALSoundBuffer* Buffer = nullptr;

	explicit FALSoundSource(UALAudioSubsystem* InDevice);
	~FALSoundSource() override;

	INT Update(FLOAT DeltaTime) override;
	void Play() override;
	void Stop() override;
	void Pause() override;
	INT IsPaused() override { return Paused; }
	INT IsStopped() override;
	INT IsFinished(FLOAT DeltaTime) override;

	UALAudioSubsystem* Device() const;
};

// Configuration, section "ALAudio.ALAudioSubsystem" of the main ini.
struct FALAudioConfig
{
	INT Channels = 32;
	FLOAT RollOff = 1.f;
	FLOAT DopplerFactor = 1.f;
	FLOAT TimeBetweenHWUpdates = 15.f;
	FLOAT LocalZOffset = 0.f;
	UBOOL DisablePitch = 0;
	UBOOL UsePrecache = 0;
	FLOAT SoundVolume = 1.f;
	FLOAT MusicVolume = 1.f;
	FLOAT VoiceVolume = 1.f;
	FLOAT AmbientVolume = 1.f;
	FLOAT VolumeScaleRec = 1.f;
};

class UALAudioSubsystem : public UAudioSubsystem
{
	DECLARE_CLASS(UALAudioSubsystem, UAudioSubsystem, CLASS_Transient | CLASS_Config, ALAudio)
public:
	TArray<FALSoundSource*> Sources;
	TArray<FALSoundBuffer*> Buffers;
	FALSoundSource* TransientSource = nullptr;
	DOUBLE LastHWUpdate = 0.0;
	DOUBLE LastVoiceTime = 0.0;
	INT Transmitting = 0;
	void* Device = nullptr;
	void* Context = nullptr;
	FALAudioConfig Config;
	// Slotless requests get slot ids from this counter (-16, -32, ...).
	static INT NextSlotlessId;

	UALAudioSubsystem() {}

	// Reads the configuration from the ini (non-finite and out-of-range
	// values are refused there), opens the default device and makes the
	// sources.
	UBOOL Init() override;
	void SetViewport(UViewport* InViewport) override;
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override;
	INT Update(FSceneNode* SceneNode) override;
	using UAudioSubsystem::PlaySound;
	void PlaySound(FSoundSource* Source) override;
	void NoteDestroy(AActor* Actor) override;
	void NoteDestroy(USound* Sound) override;
	void SetTransientSource(FSoundSource* Source) override;
	FSoundSource* GetSource(INT Index) override { return Sources.IsValidIndex(Index) ? Sources(Index) : nullptr; }
	FSoundSource* GetTransientSource() override { return TransientSource; }
	INT GetNumSources() override { return Sources.Num(); }
	void Destroy() override;
	void ShutdownAfterError() override;
	void Serialize(FArchive& Ar) override;

	// Stops every source and frees the buffers.
	virtual void Flush(INT All);
	// The listener's position and orientation to OpenAL.
	void UploadListener();
	// alcProcessContext at most every TimeBetweenHWUpdates milliseconds.
	void ProcessContext(DOUBLE Now);
	// Reads and clears OpenAL's errors; 1 when there was one.
	static INT alError(const TCHAR* Where, UBOOL Log = 1);

private:
	void Shutdown();
};

// Registers the ALAudio package's classes (the launcher, the test mains).
void RegisterALAudioClasses();
const FNativePackageInfo& appALAudioPackageInfo();
