// The OpenAL audio device (package "ALAudio"): a fixed set of OpenAL
// sources plus one spare (the transient source), one OpenAL buffer per
// sound in use, and the listener upload. OpenAL is linked directly; no
// OpenAL type appears in this header.
#pragma once

#include "Engine.h"

#include <atomic>
#include <pthread.h>
#include <stdio.h>

class UALAudioSubsystem;
struct OggVorbis_File;

/*-----------------------------------------------------------------------------
    File streams and the streaming thread.
-----------------------------------------------------------------------------*/

enum EAudioStreamType
{
	AUDIOSTREAM_Once = 0,    // ends at the end of the file
	AUDIOSTREAM_Looping = 1, // starts again at the beginning (music)
	AUDIOSTREAM_MP3 = 2,     // chosen by name, never created
};

// One open file stream. The manager's lock guards the destination, the
// pending chunks, the finished flag and the decoder; the streaming thread
// decodes requested chunks into the destination the consumer gave.
class FALAudioStream
{
public:
	FCriticalSection* Lock = nullptr;
	FALAudioStream* Prev = nullptr;
	FALAudioStream* Next = nullptr;
	BYTE* Destination = nullptr;
	FILE* File = nullptr;
	FLOAT Duration = 0.f;
	INT Bitstream = 0;
	INT ChunkSize = 0;
	INT PendingChunks = 0;
	INT LoopCount = 0;
	INT Format = 0;
	INT Rate = 0;
	INT Finished = 0;
	EAudioStreamType Type = AUDIOSTREAM_Once;
	// Whether anything was decoded since the last wrap of a looping
	// stream: a wrap with nothing in between ends it.
	INT DecodedSinceWrap = 0;
	// Bytes of real audio in the span of the last ReadChunks; the rest of
	// the span is silence once the stream finished.
	INT LastFill = 0;

	FALAudioStream(FCriticalSection* InLock, FALAudioStream* InPrev);
	virtual ~FALAudioStream();
	FALAudioStream(const FALAudioStream&) = delete;
	FALAudioStream& operator=(const FALAudioStream&) = delete;

	virtual INT Seek(FLOAT Seconds) = 0;
	// Opens the file (the per-user folder first); 1 when one is open. Only
	// regular files open, without blocking.
	virtual INT Init(const TCHAR* FileName, BYTE* InDestination, EAudioStreamType InType);
	// Decodes Count chunks into the destination; the lock is held.
	virtual void ReadChunks(INT Count) = 0;

	void RequestChunks(INT Count, BYTE* InDestination);
	// The pending chunks; 1 while the stream is not finished.
	INT QueryStream(INT& Pending);
};

// An Ogg Vorbis file stream (16-bit, mono or stereo; the format is fixed
// by the first section).
class FALAudioStreamOgg : public FALAudioStream
{
public:
	OggVorbis_File* VorbisFile = nullptr;

	using FALAudioStream::FALAudioStream;
	~FALAudioStreamOgg() override;
	INT Seek(FLOAT Seconds) override;
	INT Init(const TCHAR* FileName, BYTE* InDestination, EAudioStreamType InType) override;
	void ReadChunks(INT Count) override;
};

// The list of streams and the thread that decodes them ahead.
class FALAudioStreamManager
{
public:
	enum
	{
		CHUNK_SIZE = 65536
	};
	FCriticalSection Lock;
	FALAudioStream* First = nullptr;
	FALAudioStream* Last = nullptr;
	// 0 running, 1 stop requested, 2 stopped.
	std::atomic<INT> ThreadState{2};

	FALAudioStreamManager() {}
	~FALAudioStreamManager();
	FALAudioStreamManager(const FALAudioStreamManager&) = delete;
	FALAudioStreamManager& operator=(const FALAudioStreamManager&) = delete;

	// Starts the streaming thread; 0 when it cannot start.
	UBOOL Init();
	// A stream with its first Chunks decoded into Destination, or none.
	FALAudioStream* CreateStream(const TCHAR* FileName, INT Chunks, BYTE* Destination, EAudioStreamType Type,
	                             FLOAT SeekTime);
	void DestroyStream(FALAudioStream* Stream, INT Drain);
	// Stops the thread and waits for it; the thread frees what is left.
	void Destroy();
	// How long the thread sleeps between passes, in microseconds.
	static INT PassSleepMicros() { return 5000; }

	// One pass of the thread over every stream (under the lock).
	void ServiceStreams();
	// Passes the thread made (for the tests and the benchmark).
	std::atomic<QWORD> Passes{0};
	// The processor time the thread has used so far, in seconds (0 when it
	// is not running).
	DOUBLE ThreadCpuSeconds() const;

private:
	pthread_t Thread{};
	UBOOL ThreadStarted = 0;
	static void* ThreadMain(void* Manager);
	void DeleteAllStreams();
};

/*-----------------------------------------------------------------------------
    Buffers and sources.
-----------------------------------------------------------------------------*/

// A sound asset on the device: one OpenAL buffer holding a whole mono WAV,
// a ring of four fed from a file stream, or a ring of ten that the voice
// module refills with decoded voice.
class FALSoundBuffer
{
public:
	enum
	{
		VOICE_BUFFERS = 10
	};
	UALAudioSubsystem* AudioDevice = nullptr;
	FALAudioStream* Stream = nullptr;
	TArray<BYTE> ChunkData;
	USound* Sound = nullptr;
	TArray<INT> BufferIds;
	INT WritePos = 0;
	INT ReadPos = 0;
	// A stream source whose last chunk is queued: it ends once OpenAL has
	// played everything.
	INT Draining = 0;
	// A streamed sound's buffer (freed when its source stops).
	INT IsStream = 0;

	explicit FALSoundBuffer(UALAudioSubsystem* InDevice) : AudioDevice(InDevice) {}
	~FALSoundBuffer();
	FALSoundBuffer(const FALSoundBuffer&) = delete;
	FALSoundBuffer& operator=(const FALSoundBuffer&) = delete;

	// The sound's buffer, made on first use; none when the sound cannot be
	// played (the reason is logged).
	static FALSoundBuffer* Init(USound* Sound, UALAudioSubsystem* Device);
	// A streamed sound's ring, its first chunks queued.
	static FALSoundBuffer* InitStream(USound* Sound, UALAudioSubsystem* Device);
	// A voice sound's ring: ten buffers of one silent frame of its codec.
	static FALSoundBuffer* InitVoice(USound* Sound, UALAudioSubsystem* Device);
	// Releases the OpenAL buffers, stopping the sources that play them,
	// and the stream.
	void Reset();
	// Ends the stream: it is destroyed and the player told (not for music).
	void EndStream(INT Code);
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

private:
	// Recycles one played buffer of a stream; ends a drained stream.
	void UpdateStream();
};

/*-----------------------------------------------------------------------------
    Voice chat: the capture device and the voice module.
-----------------------------------------------------------------------------*/

// The microphone through OpenAL's capture extension: 16000 Hz, 16-bit mono,
// a ring of ten seconds. One read delivers at most the read buffer's 80000
// samples (40000 at 8000 Hz); the rest waits for the next. The reads go
// through CapturedSamples and ReadCaptured, which a test replaces to feed
// samples of its own.
class FALAudioCaptureDevice : public FAudioCaptureDevice
{
public:
	enum
	{
		CAPTURE_RATE = 16000,
		CAPTURE_RING = 160000,
		READ_SAMPLES = 80000,
		FILTER_ORDER = 10,
	};
	void* CaptureHandle = nullptr;
	BYTE* SampleBuffer = nullptr;
	INT CaptureSamplesEnum = 0;
	FCriticalSection CriticalSection;
	INT RecordCount = 0;
	FLOAT FilterMemory[FILTER_ORDER] = {};

	static const FLOAT FilterNumerator[FILTER_ORDER + 1];
	static const FLOAT FilterDenominator[FILTER_ORDER + 1];

	FALAudioCaptureDevice() {}
	~FALAudioCaptureDevice() override;
	FALAudioCaptureDevice(const FALAudioCaptureDevice&) = delete;
	FALAudioCaptureDevice& operator=(const FALAudioCaptureDevice&) = delete;

	UBOOL Init() override;
	void Record() override;
	void Stop() override;
	FLOAT GetSampleData(DWORD& Offset, void* Dest, DWORD& Count, EAudioCaptureType Type) override;
	DWORD GetCurrentOffset() override { return 0; }
	DWORD GetAvailableSamples(DWORD Offset, EAudioCaptureType Type) override;
	DWORD GetSamplesPerSecond() override { return CAPTURE_RATE; }

	// The decimation filter (order-10 IIR, direct form II transposed) over
	// Count samples in place, its state in Memory.
	static void Filter(FLOAT* Samples, INT Count, FLOAT* Memory);

protected:
	// Whether capture can deliver anything (a device is open).
	virtual UBOOL HasCapture() { return CaptureHandle != nullptr; }
	// The 16000 Hz samples captured and not read yet.
	virtual INT CapturedSamples();
	// Reads Count samples into Dest; 0 when the read failed.
	virtual UBOOL ReadCaptured(SWORD* Dest, INT Count);
	virtual void StartCapture();
	virtual void StopCapture();
};

struct FALVoiceDecoder;
struct SpeexBits;

// Encodes the local player's captured voice into packets of the talker's
// codec and sends them on the voice channel; decodes other talkers' packets
// onto the sources that play their voice sounds.
class FALVoiceModule
{
public:
	UALAudioSubsystem* AudioSubsystem = nullptr;
	FAudioCaptureDevice* CaptureDevice = nullptr;
	DWORD CaptureOffset = 0;
	UBOOL bTalking = 0;
	UBOOL bVoiceActivated = 0;
	TMap<INT, APawn*> TalkerPawns;
	void* Encoder = nullptr;
	void* Preprocessor = nullptr;
	TMap<USound*, FALVoiceDecoder*> Decoders;
	SpeexBits* SpeexData = nullptr;
	INT VoiceCodec = 0;
	// Codec 1's frames go through the narrowband coder as two-thirds of
	// their length: the resampler down before encoding.
	void* Downsampler = nullptr;
	// Whether SetEncoder's self-check passed (nothing is sent otherwise).
	UBOOL bEncoderReady = 0;
	// Every packet Encode makes, besides the channel's SendVoicePacket
	// (tests and the benchmark watch the packets here).
	void (*PacketHook)(void* Context, const FVoiceInfo& Info) = nullptr;
	void* PacketHookContext = nullptr;

	FALVoiceModule(UALAudioSubsystem* InAudioSubsystem, FAudioCaptureDevice* InCaptureDevice);
	~FALVoiceModule();
	FALVoiceModule(const FALVoiceModule&) = delete;
	FALVoiceModule& operator=(const FALVoiceModule&) = delete;

	// (Re)creates encoder and preprocessor for Codec; a codec other than 1
	// or 2, or a failed self-check, leaves none.
	void SetEncoder(INT Codec);
	// The packets sent in this call.
	INT Encode();
	// Encode's work once its checks passed: the captured frames of the
	// record's codec, sent on Channel (or only handed to PacketHook without
	// one). Controller may be null.
	INT EncodeCaptured(APlayerController* Controller, UNetConnection* Connection, UVoiceChannel* Channel,
	                   FVoiceInfo* VoiceInfo);
	// 1 when a decoded frame was queued on the talker's source.
	INT Decode(FVoiceInfo* VoiceInfo);
	void NoteDestroy(AActor* Actor);
	// A voice sound goes: its decoder goes with it.
	void NoteDestroy(USound* Sound);
	// The level goes: no pawn of it is kept.
	void ForgetPawns() { TalkerPawns.Empty(); }
	// The microphone the device opened (none once it closed it); reading
	// starts from its current position.
	void SetCaptureDevice(FAudioCaptureDevice* InCaptureDevice);

	// One frame of the codec through its coder: 16-bit samples in, the
	// packet out (PacketSize bytes); and back. Used by Encode and Decode
	// and by the tests.
	static INT CodecFrameBytes(INT Codec);
	// Float samples to 16-bit, clamped to -32767..32767 and truncated.
	static SWORD ToSample(FLOAT Value);
};

// The device's rows: its sources, buffers and handles (native), then the
// configuration (category "ALAudio"), section ALAudio.ALAudioSubsystem of
// the main ini.
#define ZR_UALAUDIOSUBSYSTEM_MEMBERS(M)                                                                                \
	M(NATIVE, TArrayNoInit<FALSoundSource*>, Sources, 1, 0, "")                                                        \
	M(NATIVE, TArrayNoInit<FALSoundBuffer*>, Buffers, 1, 0, "")                                                        \
	M(NATIVE, FALSoundSource*, TransientSource, 1, 0, "")                                                              \
	M(NATIVE, DOUBLE, LastHWUpdate, 1, 0, "")                                                                          \
	M(NATIVE, DOUBLE, LastVoiceTime, 1, 0, "")                                                                         \
	M(NATIVE, INT, Transmitting, 1, 0, "")                                                                             \
	M(NATIVE, void*, Device, 1, 0, "")                                                                                 \
	M(NATIVE, void*, Context, 1, 0, "")                                                                                \
	M(NATIVE, FALAudioStreamManager*, StreamManager, 1, 0, "")                                                         \
	M(NATIVE, FALVoiceModule*, VoiceModule, 1, 0, "")                                                                  \
	M(NATIVE, INT, CaptureRefused, 1, 0, "")                                                                           \
	M(INT, INT, Channels, 1, CPF_Config, "")                                                                           \
	M(FLOAT, FLOAT, RollOff, 1, CPF_Config, "")                                                                        \
	M(FLOAT, FLOAT, DopplerFactor, 1, CPF_Config, "")                                                                  \
	M(FLOAT, FLOAT, TimeBetweenHWUpdates, 1, CPF_Config, "")                                                           \
	M(FLOAT, FLOAT, LocalZOffset, 1, CPF_Config, "")                                                                   \
	M(FLOAT, FLOAT, SpatializedVoiceRadius, 1, CPF_Config, "")                                                         \
	M(INT, INT, MaxEAXVersion, 1, CPF_Config, "")                                                                      \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, UseDefaultDriver, 1, CPF_Config, "")                                                             \
	M(BOOL, BITFIELD, UseEAX, 1, CPF_Config, "")                                                                       \
	M(BOOL, BITFIELD, Use3DSound, 1, CPF_Config, "")                                                                   \
	M(BOOL, BITFIELD, UsePrecache, 1, CPF_Config, "")                                                                  \
	M(BOOL, BITFIELD, DisablePitch, 1, CPF_Config, "")                                                                 \
	M(BOOL, BITFIELD, UseVAD, 1, CPF_Config, "")                                                                       \
	M(BOOL, BITFIELD, EnhancedDenoiser, 1, CPF_Config, "")                                                             \
	M(BOOL, BITFIELD, UseSpatializedVoice, 1, CPF_Config, "")                                                          \
	M(BOOL, BITFIELD, ReverseStereo, 1, CPF_Config, "")                                                                \
	M(BOOL, BITFIELD, CompatibilityMode, 1, CPF_Config, "")                                                            \
	M(BITS, BITFIELD, _, 0, 0, "")

class UALAudioSubsystem : public UAudioSubsystem
{
	DECLARE_CLASS(UALAudioSubsystem, UAudioSubsystem, CLASS_Transient | CLASS_Config, ALAudio)
public:
	ZR_DECLARE_MEMBERS(ZR_UALAUDIOSUBSYSTEM_MEMBERS)
	// Slotless requests get slot ids from this counter (-16, -32, ...).
	static INT NextSlotlessId;
	// Whether the library offers capture (ALC_EXT_capture), found by Init.
	static INT SUPPORTS_ALC_EXT_capture;
	// Makes the microphone object that UpdateCapture opens (the OpenAL
	// capture device; a test gives one of its own).
	static FAudioCaptureDevice* (*MakeCaptureDevice)();

	UALAudioSubsystem() {}
	// The configuration rows with their defaults.
	void StaticConstructor();

	// Bounds the configuration (the ini is untrusted), opens the default
	// device and makes the sources and the streaming thread.
	UBOOL Init() override;
	void SetViewport(UViewport* InViewport) override;
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override;
	INT Update(FSceneNode* SceneNode) override;
	using UAudioSubsystem::PlaySound;
	void PlaySound(FSoundSource* Source) override;
	INT PlayVoicePacket(FVoiceInfo* VoiceInfo) override;
	void NoteDestroy(AActor* Actor) override;
	void NoteDestroy(USound* Sound) override;
	void SetTransientSource(FSoundSource* Source) override;
	FSoundSource* GetSource(INT Index) override { return Sources.IsValidIndex(Index) ? Sources(Index) : nullptr; }
	FSoundSource* GetTransientSource() override { return TransientSource; }
	INT GetNumSources() override { return Sources.Num(); }
	INT SeekStream(INT StreamHandle, FLOAT Seconds) override;
	void Destroy() override;
	void ShutdownAfterError() override;
	void Serialize(FArchive& Ar) override;
	// The volumes as the base clamps them, sent to the music and voice
	// sources right away.
	void PostEditChange() override;

	// Stops every source and frees the buffers (the base's Flush() stays).
	using UAudioSubsystem::Flush;
	virtual void Flush(INT All);
	// The listener's position and orientation to OpenAL.
	void UploadListener();
	// alcProcessContext at most every TimeBetweenHWUpdates milliseconds.
	void ProcessContext(DOUBLE Now);
	// Whether the server of the viewport player's level has given this
	// client a talker slot (its voice channel with the client's record).
	UBOOL HasTalkerSlot();
	// Opens the microphone when a talker slot is given and closes it once
	// the slot is gone (the client left that server); a microphone that
	// does not open is not tried again before the next slot.
	void UpdateCapture();
	// Silences alsa-lib's error messages and OpenAL Soft's own log (unless
	// ALSOFT_LOGLEVEL is set); called before the process's first OpenAL call.
	static void QuietAudioLibraries();
	// Reads and clears OpenAL's errors; 1 when there was one.
	static INT alError(const TCHAR* Where, UBOOL Log = 1);
	// Removes and frees one buffer of the device.
	void ReleaseBuffer(FALSoundBuffer* Buffer);
	// The first source playing the stream of that handle, or none.
	FALSoundSource* StreamSource(INT StreamHandle);

private:
	void Shutdown();
	void CloseCapture();
};

ZR_MEMBER_TABLE(UALAudioSubsystem, ZR_UALAUDIOSUBSYSTEM_MEMBERS, ZR_NO_EVENTS)

// The script classes of the package: X(Class, SuperClass). The content
// builder writes them into ALAudio.q from their tables.
#define ZR_ALAUDIO_SCRIPT_CLASSES(X) X(UALAudioSubsystem, UAudioSubsystem)
const FMemberTableInfo* appALAudioMemberTables(INT& Count);

// Registers the ALAudio package's classes (the launcher, the test mains).
void RegisterALAudioClasses();
const FNativePackageInfo& appALAudioPackageInfo();
