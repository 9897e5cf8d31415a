// OpenAL voices and the buffers of sound assets.
#include "ALAudio.h"

#include <AL/al.h>
#include <AL/alc.h>

namespace
{
// Must equal the scale PlaySound uses: that method places a source and Update then moves it, so
// different values would make a sound jump after its start.
constexpr FLOAT AL_SOURCE_UNITS = 0.01875f;
// Sample rates OpenAL is asked to take from a sound's data.
constexpr DWORD MIN_SAMPLE_RATE = 1000;
constexpr DWORD MAX_SAMPLE_RATE = 192000;
} // namespace

/*-----------------------------------------------------------------------------
    FALSoundSource.
-----------------------------------------------------------------------------*/

FALSoundSource::FALSoundSource(UALAudioSubsystem* InDevice) : FSoundSource(InDevice) {}

// Stop runs first, so the OpenAL source is silent and holds no buffer when its id is deleted. The
// device's context must still be current at this point.
FALSoundSource::~FALSoundSource()
{
	Stop();
	if (SourceId >= 0)
	{
		const ALuint Id = ALuint(SourceId);
		alDeleteSources(1, &Id);
		SourceId = -1;
	}
}

UALAudioSubsystem* FALSoundSource::Device() const
{
	return static_cast<UALAudioSubsystem*>(AudioSubsystem);
}

// Starts a source and also resumes a paused one. UpdateStream calls it as well, to restart a
// stream that ran dry.
void FALSoundSource::Play()
{
	if (!Initialized || SourceId < 0)
		return;
	alSourcePlay(ALuint(SourceId));
	Playing = 1;
	Paused = 0;
}

// Returns the source to its empty state, keeping only its OpenAL id for reuse. An empty source
// returns at once, so repeated calls do no harm.
void FALSoundSource::Stop()
{
	if (!Initialized)
		return;
	if (SourceId >= 0)
	{
		alSourceStop(ALuint(SourceId));
		// Detaching buffer 0 also clears the whole queue, which must happen before any of its
		// buffers can be deleted.
		alSourcei(ALuint(SourceId), AL_BUFFER, 0);
	}
	// Remembered because the fields are cleared before the release. Releasing a buffer searches
	// the sources for it, and this one must no longer match.
	FALSoundBuffer* Old = Buffer;
	Flags = 0;
	Priority = 0.f;
	Buffer = nullptr;
	Initialized = 0;
	Paused = 0;
	Playing = 0;
	Sound = nullptr;
	// A stream's ring and its sound serve this one play.
	if (Old && Old->IsStream && AudioSubsystem)
		Device()->ReleaseBuffer(Old);
}

void FALSoundSource::Pause()
{
	if (!Initialized || SourceId < 0)
		return;
	alSourcePause(ALuint(SourceId));
	// Update does nothing while this is set, so a paused stream is not refilled either.
	Paused = 1;
}

// True only for a source that has played to its end or was stopped. One that never started, or is
// paused, has another state and gives 0.
INT FALSoundSource::IsStopped()
{
	if (!Initialized || SourceId < 0)
		return 0;
	ALint State = 0;
	alGetSourcei(ALuint(SourceId), AL_SOURCE_STATE, &State);
	return State == AL_STOPPED;
}

// Tells whether the source can be given up. An empty source is never finished, since there is
// nothing to end.
INT FALSoundSource::IsFinished(FLOAT DeltaTime)
{
	if (!Initialized || !Buffer)
	{
		StoppedTime = 0.f;
		return 0;
	}
	// The stream has been closed by EndStream, so the play is over whatever OpenAL reports.
	if ((Flags & SOUND_Stream) && !Buffer->Stream)
		return 1;
	if (IsStopped())
	{
		// A voice may pause between packets, so it ends only after more than 0.5 s of silence: at
		// 0.2 s per update, the third stopped update passes the limit. A single long frame adds at
		// most 1 s.
		StoppedTime += appAudioClamp(DeltaTime, 0.f, 1.f, 0.f);
		if (Flags & SOUND_Voice)
			return StoppedTime > 0.5f;
		// A stopped stream is not finished: it may just have run dry, and UpdateStream starts it
		// again.
		return !(Flags & (SOUND_Looping | SOUND_Stream | SOUND_Music));
	}
	StoppedTime = 0.f;
	return 0;
}

INT FALSoundSource::Update(FLOAT /*DeltaTime*/)
{
	if (!Initialized || Paused || SourceId < 0)
		return 0;
	UALAudioSubsystem* Dev = Device();
	const ALuint Id = ALuint(SourceId);
	if ((Flags & SOUND_TrackPitch) && !Dev->DisablePitch)
	{
		Pitch = appAudioClamp(Pitch, 0.5f, 2.f, 1.f);
		alSourcef(Id, AL_PITCH, Pitch);
	}
	// For 0.2 s after a voice packet other sounds are lowered when VoiceVolume is above 1: at 2
	// they play at half gain. A voice's own gain is cut at 1, so this is how it still becomes
	// louder by comparison.
	FLOAT Factor = 1.f;
	if (appSeconds() - Dev->LastVoiceTime < 0.2 && !(Flags & SOUND_Voice) && Dev->VoiceVolume > 1.f)
		Factor = 1.f / Dev->VoiceVolume;
	FLOAT Gain = Factor * CurrentVolume * (Dev->Transmitting ? Dev->VolumeScaleRec : 1.f);
	alSourcef(Id, AL_GAIN, appAudioClamp(Gain, 0.f, 1.f, 0.f));
	// Non-positional sounds keep the listener-relative position PlaySound gave them.
	if (!(Flags & SOUND_NonPositional))
	{
		const FVector S = appAudioSafeVector(Location);
		const ALfloat Position[3] = {S.X * AL_SOURCE_UNITS, S.Z * AL_SOURCE_UNITS, S.Y * AL_SOURCE_UNITS};
		alSourcefv(Id, AL_POSITION, Position);
		alSourcef(Id, AL_REFERENCE_DISTANCE, appAudioClamp(CurrentRadius, 1.f, 1.e7f, 1.f) * AL_SOURCE_UNITS);
	}
	if ((Flags & SOUND_Stream) && Buffer && Buffer->Stream)
		UpdateStream();
	return 1;
}

// Moves at most one chunk per call from the streaming thread to OpenAL. ChunkData passes back and
// forth: the thread fills it after RequestChunks, and it is read here only when nothing is
// pending.
void FALSoundSource::UpdateStream()
{
	guard(FALSoundSource::UpdateStream);
	const ALuint Id = ALuint(SourceId);
	FALSoundBuffer* B = Buffer;
	ALint State = 0, Processed = 0;
	alGetSourcei(Id, AL_SOURCE_STATE, &State);
	alGetSourcei(Id, AL_BUFFERS_PROCESSED, &Processed);
	if (B->Draining)
	{
		// The last chunk is queued: the stream ends once OpenAL has played
		// it all.
		if (State == AL_STOPPED)
			B->EndStream(0);
		return;
	}
	INT Pending = 0;
	const INT Live = B->Stream->QueryStream(Pending);
	// Needs both a buffer OpenAL has finished with and a chunk that is ready; otherwise the queue
	// is left as it is.
	if (Processed > 0 && Pending == 0 && B->BufferIds.Num())
	{
		ALuint Played = ALuint(B->BufferIds(B->ReadPos));
		alSourceUnqueueBuffers(Id, 1, &Played);
		const ALuint Fill = ALuint(B->BufferIds(B->WritePos));
		FALAudioStream* S = B->Stream;
		// The final chunk holds silence after the end: only what was
		// decoded is queued.
		INT Bytes = S->ChunkSize;
		if (!Live)
		{
			// Rounds down to whole frames: a LastFill of 1003 bytes with 4-byte frames gives 1000.
			// If nothing was decoded, one frame is still queued, so the buffer is never empty.
			const INT Frame = S->Format == 0x1103 ? 4 : 2;
			Bytes = (S->LastFill / Frame) * Frame;
			if (Bytes <= 0)
				Bytes = Frame;
		}
		alBufferData(Fill, ALenum(S->Format), B->ChunkData.GetData(), ALsizei(Bytes), ALsizei(S->Rate));
		alSourceQueueBuffers(Id, 1, &Fill);
		B->ReadPos = (B->ReadPos + 1) % B->BufferIds.Num();
		B->WritePos = (B->WritePos + 1) % B->BufferIds.Num();
		// Safe to overwrite ChunkData now, as alBufferData has taken its own copy. After the last
		// chunk no more is asked for and the queue just plays out.
		if (Live)
			S->RequestChunks(1, B->ChunkData.GetData());
		else
			B->Draining = 1;
	}
	// The ring ran dry while the thread fell behind: start again.
	if (State == AL_STOPPED)
		Play();
	unguard;
}

/*-----------------------------------------------------------------------------
    FALSoundBuffer.
-----------------------------------------------------------------------------*/

FALSoundBuffer::~FALSoundBuffer()
{
	Reset();
}

// Closes the stream but keeps the OpenAL buffers and the sound, which the source still holds. With
// Stream null, IsFinished reports the end, and stopping the source then frees the rest. Music ends
// without a notice.
void FALSoundBuffer::EndStream(INT Code)
{
	guard(FALSoundBuffer::EndStream);
	if (Stream && AudioDevice && AudioDevice->StreamManager)
		AudioDevice->StreamManager->DestroyStream(Stream, 0);
	Stream = nullptr;
	ChunkData.Empty();
	Draining = 0;
	if (Sound && AudioDevice && !(Sound->GetFlags() & SOUND_Music))
		AudioDevice->NotifyStreamFinished(Sound->GetIndex(), Code);
	unguard;
}

void FALSoundBuffer::Reset()
{
	if (BufferIds.Num() && AudioDevice)
	{
		// The sources let go of this buffer before they stop, so a stream
		// source does not release it a second time.
		for (INT i = 0; i < AudioDevice->Sources.Num(); i++)
			if (AudioDevice->Sources(i)->Buffer == this)
			{
				AudioDevice->Sources(i)->Buffer = nullptr;
				AudioDevice->Sources(i)->Stop();
			}
		if (AudioDevice->TransientSource && AudioDevice->TransientSource->Buffer == this)
		{
			AudioDevice->TransientSource->Buffer = nullptr;
			AudioDevice->TransientSource->Stop();
		}
	}
	for (INT i = 0; i < BufferIds.Num(); i++)
	{
		const ALuint Id = ALuint(BufferIds(i));
		// Possible only because the sources above have detached it.
		alDeleteBuffers(1, &Id);
	}
	BufferIds.Empty();
	// The handle is cleared only if it still names this buffer, so another buffer's handle is not
	// lost.
	if (Sound && Sound->GetHandle() == this)
		Sound->SetHandle(nullptr);
	Sound = nullptr;
	// The stream is closed before ChunkData is emptied, since a chunk request may still point into
	// that memory.
	if (Stream && AudioDevice && AudioDevice->StreamManager)
		AudioDevice->StreamManager->DestroyStream(Stream, 0);
	Stream = nullptr;
	ChunkData.Empty();
	Draining = 0;
}

// Returns the sound's buffer, making it on first use, or null if the sound cannot be played. Plain
// sounds must be mono WAVE data of 8 or 16 bits within the rate limits.
FALSoundBuffer* FALSoundBuffer::Init(USound* Sound, UALAudioSubsystem* Device)
{
	guard(FALSoundBuffer::Init);
	if (!Sound || !Device)
		return nullptr;
	// One buffer serves all plays of a plain sound; several sources can share it.
	if (Sound->GetHandle())
		return static_cast<FALSoundBuffer*>(Sound->GetHandle());
	if (Sound->GetFlags() & SOUND_Stream)
		return InitStream(Sound, Device);
	if (Sound->GetFlags() & SOUND_Voice)
		return InitVoice(Sound, Device);
	FALSoundBuffer* Buffer = new FALSoundBuffer(Device);
	FSoundData& Data = Sound->GetData();
	Sound->Load();
	if (!Data.Num())
	{
		GLog->Logf(TEXT("%s has no sound data"), *Sound->GetPathName());
		Sound->SetHandle(nullptr);
		delete Buffer;
		return nullptr;
	}
	FWaveModInfo Info;
	UBOOL Ok = 0;
	if (!Info.ReadWaveInfo(Data))
		GLog->Logf(NAME_Warning, TEXT("%s is not a WAVE file? (%s)"), *Sound->GetPathName(), Info.Failure);
	else if (Info.Channels() != 1)
		GLog->Logf(NAME_Warning, TEXT("Shouldn't use stereo sound: %s"), *Sound->GetPathName());
	else if ((Info.BitsPerSample() != 8 && Info.BitsPerSample() != 16) || Info.SamplesPerSec() < MIN_SAMPLE_RATE ||
	         Info.SamplesPerSec() > MAX_SAMPLE_RATE)
		GLog->Logf(NAME_Warning, TEXT("%s: %i bits at %i Hz cannot be played"), *Sound->GetPathName(),
		           INT(Info.BitsPerSample()), INT(Info.SamplesPerSec()));
	else
	{
		UALAudioSubsystem::alError(TEXT("Emptying error stack"), 0);
		ALuint Id = 0;
		alGenBuffers(1, &Id);
		if (!UALAudioSubsystem::alError(TEXT("RegisterSound (generating buffer)")))
		{
			// An odd size in 16-bit data loses its last byte: 1001 becomes 1000. 8-bit data keeps
			// its full size.
			const UBOOL Eight = Info.BitsPerSample() == 8;
			// 16-bit data must hold whole samples.
			const DWORD Bytes = Eight ? Info.SampleDataSize : Info.SampleDataSize & ~1u;
			alBufferData(Id, Eight ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16, Info.SampleDataStart, ALsizei(Bytes),
			             ALsizei(Info.SamplesPerSec()));
			if (UALAudioSubsystem::alError(TEXT("RegisterSound (creating buffer)")))
				alDeleteBuffers(1, &Id);
			else
			{
				Buffer->BufferIds.AddItem(INT(Id));
				Ok = 1;
			}
		}
	}
	// OpenAL holds its own copy by now, so the loaded data can go, whether or not the upload
	// worked.
	Data.Unload();
	if (!Ok)
	{
		Sound->SetHandle(nullptr);
		// Nothing is linked to the sound or the device yet, so deleting the buffer disturbs
		// neither.
		delete Buffer;
		return nullptr;
	}
	Buffer->Sound = Sound;
	Sound->SetHandle(Buffer);
	Device->Buffers.AddItem(Buffer);
	return Buffer;
	unguard;
}

FALSoundBuffer* FALSoundBuffer::InitVoice(USound* Sound, UALAudioSubsystem* Device)
{
	guard(FALSoundBuffer::InitVoice);
	// Only the two codecs have a frame; a voice sound of any other makes
	// no buffer.
	if (!appIsVoiceCodec(Sound->VoiceCodec))
		return nullptr;
	const INT Index = CODEC_TO_INDEX(Sound->VoiceCodec);
	const INT FrameSize = UAudioSubsystem::CodecFrameSize[Index];
	const INT Rate = UAudioSubsystem::CodecFrequency[Index];
	UALAudioSubsystem::alError(TEXT("Emptying error stack"), 0);
	ALuint Ids[VOICE_BUFFERS] = {};
	alGenBuffers(VOICE_BUFFERS, Ids);
	if (UALAudioSubsystem::alError(TEXT("RegisterSound (generating voice buffers)")))
		return nullptr;
	FALSoundBuffer* Buffer = new FALSoundBuffer(Device);
	TArray<BYTE> Silence;
	// The frame size counts samples and each takes two bytes: 160 samples give 320 bytes of
	// silence.
	Silence.AddZeroed(FrameSize * 2);
	for (INT i = 0; i < VOICE_BUFFERS; i++)
	{
		alBufferData(Ids[i], AL_FORMAT_MONO16, Silence.GetData(), ALsizei(Silence.Num()), ALsizei(Rate));
		Buffer->BufferIds.AddItem(INT(Ids[i]));
	}
	Buffer->Sound = Sound;
	Sound->SetHandle(Buffer);
	Device->Buffers.AddItem(Buffer);
	return Buffer;
	unguard;
}

// Opens the file, fills a ring of four OpenAL buffers with its beginning and asks for the next
// chunk. The result serves a single play and is released when its source stops.
FALSoundBuffer* FALSoundBuffer::InitStream(USound* Sound, UALAudioSubsystem* Device)
{
	guard(FALSoundBuffer::InitStream);
	const FString Name = Sound->GetFilename();
	EAudioStreamType Type = AUDIOSTREAM_Once;
	UBOOL Known = 1;
	// The music flag wins over the file's extension. Other files must end in mp3 or ogg, in any
	// case; anything else gives no buffer.
	if (Sound->GetFlags() & SOUND_Music)
		Type = AUDIOSTREAM_Looping;
	else if (Name.Len() >= 3 && appStricmp(*Name.Right(3), TEXT("mp3")) == 0)
		Type = AUDIOSTREAM_MP3;
	else if (!(Name.Len() >= 3 && appStricmp(*Name.Right(3), TEXT("ogg")) == 0))
		Known = 0;
	if (!Known)
		return nullptr;
	enum
	{
		STARTUP_CHUNKS = 4
	};
	TArray<BYTE> Startup;
	Startup.AddZeroed(INT(STARTUP_CHUNKS) * FALAudioStreamManager::CHUNK_SIZE);
	FALAudioStream* Stream = Device->StreamManager ? Device->StreamManager->CreateStream(
	                                                     *Name, STARTUP_CHUNKS, Startup.GetData(), Type,
	                                                     appAudioClamp(Sound->InitialSeekTime, 0.f, 1.e7f, 0.f))
	                                               : nullptr;
	if (!Stream)
	{
		GLog->Logf(NAME_Warning, TEXT("ALAudio: cannot stream %s"), *Name);
		// Code 1 reports a stream that could not be opened, where a normal end reports 0.
		if (!(Sound->GetFlags() & SOUND_Music))
			Device->NotifyStreamFinished(Sound->GetIndex(), 1);
		Sound->SetHandle(nullptr);
		return nullptr;
	}
	FALSoundBuffer* Buffer = new FALSoundBuffer(Device);
	Buffer->Stream = Stream;
	// Makes FALSoundSource::Stop release this buffer instead of leaving it for another play.
	Buffer->IsStream = 1;
	Sound->SetDuration(Stream->Duration);
	UALAudioSubsystem::alError(TEXT("Emptying error stack"), 0);
	ALuint Ids[STARTUP_CHUNKS] = {};
	alGenBuffers(STARTUP_CHUNKS, Ids);
	if (UALAudioSubsystem::alError(TEXT("RegisterSound (generating streaming buffers)")))
	{
		// Deleting the buffer also closes the stream it was given above.
		delete Buffer;
		Sound->SetHandle(nullptr);
		return nullptr;
	}
	INT Pending = 0;
	const INT Live = Stream->QueryStream(Pending);
	// A file shorter than the start-up block is queued without the
	// silence after its end.
	const INT Frame = Stream->Format == 0x1103 ? 4 : 2;
	// With chunks of 1000 bytes, a LastFill of 302 and 4-byte frames, a file that has ended gives
	// 3302, rounded to 3300: three full buffers and one of 300 bytes.
	const INT Real = Live ? STARTUP_CHUNKS * Stream->ChunkSize
	                      : ((STARTUP_CHUNKS - 1) * Stream->ChunkSize + Stream->LastFill) / Frame * Frame;
	for (INT i = 0; i < STARTUP_CHUNKS; i++)
	{
		INT Bytes = Real - i * Stream->ChunkSize;
		// Each buffer gets between one frame and one chunk, so none is left empty.
		Bytes = Bytes > Stream->ChunkSize ? Stream->ChunkSize : Bytes < Frame ? Frame : Bytes;
		alBufferData(Ids[i], ALenum(Stream->Format), Startup.GetData() + i * Stream->ChunkSize, ALsizei(Bytes),
		             ALsizei(Stream->Rate));
		Buffer->BufferIds.AddItem(INT(Ids[i]));
	}
	Buffer->Sound = Sound;
	Sound->SetHandle(Buffer);
	Device->Buffers.AddItem(Buffer);
	// Sized once, before the first request, because the streaming thread writes into this memory.
	Buffer->ChunkData.AddZeroed(Stream->ChunkSize);
	if (Live)
		Stream->RequestChunks(1, Buffer->ChunkData.GetData());
	else
		Buffer->Draining = 1;
	return Buffer;
	unguard;
}
