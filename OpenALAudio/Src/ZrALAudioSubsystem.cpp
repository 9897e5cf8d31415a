// The OpenAL device: start-up from the ini, the listener upload, starting
// the scheduler's winners on OpenAL sources, console commands, shutdown.
#include "ALAudio.h"
#include "ZrStats.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <alsa/asoundlib.h>

#include <stdlib.h>

// Runs the game's sound on one OpenAL device and context. Start-up opens them and fills a fixed
// pool of OpenAL sources plus one spare; a play request is written into the spare, which then
// trades places with a pool source, so no OpenAL source is created during play. Each update first
// settles the microphone, then runs the base class's scheduling, and after that uploads the
// listener and sends captured voice. Sounds reach OpenAL through buffers listed here, and a buffer
// must leave its sources before it is deleted. Every failed start after the device opens, and
// every normal end, goes through the same shutdown.
IMPLEMENT_CLASS(UALAudioSubsystem)

void UALAudioSubsystem::StaticConstructor()
{
	guard(UALAudioSubsystem::StaticConstructor);
	Channels = 32;
	RollOff = 1.f;
	DopplerFactor = 1.f;
	TimeBetweenHWUpdates = 15.f;
	LocalZOffset = 0.f;
	SpatializedVoiceRadius = 1000.f;
	appDeclareConfigMembers(this);
	unguard;
}

// Applies changed music and voice volumes to sources that are already playing. Ordinary effects
// are skipped here; their volume was multiplied in when PlaySound started them.
void UALAudioSubsystem::PostEditChange()
{
	guard(UALAudioSubsystem::PostEditChange);
	UAudioSubsystem::PostEditChange();
	for (INT i = 0; i < Sources.Num(); i++)
	{
		FALSoundSource* Source = Sources(i);
		if (!(Source->Flags & (SOUND_Music | SOUND_Voice)))
			continue;
		Source->Volume = appAudioClamp((Source->Flags & SOUND_Music) ? MusicVolume : VoiceVolume, 0.f, 1.f, 0.f);
		if (Source->SourceId >= 0)
			alSourcef(ALuint(Source->SourceId), AL_GAIN, Source->Volume);
	}
	unguard;
}

INT UALAudioSubsystem::NextSlotlessId = 0;
INT UALAudioSubsystem::SUPPORTS_ALC_EXT_capture = 0;
FAudioCaptureDevice* (*UALAudioSubsystem::MakeCaptureDevice)() = []() -> FAudioCaptureDevice*
{ return new FALAudioCaptureDevice; };

namespace
{
// Engine units (Z up) to OpenAL's (Y up), scaled.
constexpr FLOAT AL_UNITS = 0.01875f;

// Swaps Y and Z and scales: (100, 200, 300) in engine units becomes (1.875, 5.625, 3.75) in
// OpenAL's.
void ToAL(const FVector& V, ALfloat Out[3])
{
	const FVector S = appAudioSafeVector(V);
	Out[0] = S.X * AL_UNITS;
	Out[1] = S.Z * AL_UNITS;
	Out[2] = S.Y * AL_UNITS;
}

// alsa-lib's messages (a machine without a sound card, a missing device)
// would go to the terminal: they are dropped. The handler can run on
// OpenAL Soft's threads, so it touches nothing and throws nothing.
void ALAudioDropAlsaMessage(const char*, int, const char*, int, const char*, ...) noexcept {}

} // namespace

// Keeps the libraries under the device quiet: alsa-lib's error messages are
// dropped, and OpenAL Soft logs nothing unless the user asked for its log
// with ALSOFT_LOGLEVEL. OpenAL Soft reads that variable once, at its first
// call, so this runs before any OpenAL call of the process.
void UALAudioSubsystem::QuietAudioLibraries()
{
	static UBOOL Done = 0;
	if (Done)
		return;
	// Set before the work, so later starts of the device in the same process skip both calls.
	Done = 1;
	snd_lib_error_set_handler(ALAudioDropAlsaMessage);
	// The last argument, 0, leaves a value the user has already set in place.
	setenv("ALSOFT_LOGLEVEL", "0", 0);
}

// Drains OpenAL's error state and returns 1 if there was any error. With Log at 0 it serves to
// clear old errors before a call whose own result is to be checked; otherwise an earlier error
// would be blamed on that call.
INT UALAudioSubsystem::alError(const TCHAR* Where, UBOOL Log)
{
	INT Any = 0;
	// OpenAL keeps one error at a time; the loop is bounded all the same.
	for (INT i = 0; i < 64; i++)
	{
		const ALenum Error = alGetError();
		if (Error == AL_NO_ERROR)
			break;
		Any = 1;
		if (!Log)
			continue;
		switch (Error)
		{
		case AL_INVALID_NAME:
			GLog->Logf(TEXT("ALAudio: AL_INVALID_NAME in %s"), Where);
			break;
		case AL_INVALID_VALUE:
			GLog->Logf(TEXT("ALAudio: AL_INVALID_VALUE in %s"), Where);
			break;
		case AL_OUT_OF_MEMORY:
			GLog->Logf(TEXT("ALAudio: AL_OUT_OF_MEMORY in %s"), Where);
			break;
		default:
			GLog->Logf(TEXT("ALAudio: Unknown error in %s"), Where);
			break;
		}
	}
	return Any;
}

// Returns 1 only with a working device. USound::Audio is set near the end, once everything else
// exists, so a failed start never publishes a half-built device. Each failure after the device is
// opened calls Shutdown, which copes with members that are still null.
UBOOL UALAudioSubsystem::Init()
{
	guard(UALAudioSubsystem::Init);
	// A device is already registered, so the call succeeds without opening a second one.
	if (USound::Audio)
		return 1;
	// The ini is untrusted: values that are not finite or out of range are
	// clamped to what OpenAL takes.
	DopplerFactor = appAudioClamp(DopplerFactor, 0.f, 100.f, 1.f);
	TimeBetweenHWUpdates = appAudioClamp(TimeBetweenHWUpdates, 0.f, 10000.f, 15.f);
	LocalZOffset = appAudioClamp(LocalZOffset, -1.e6f, 1.e6f, 0.f);
	RollOff = appAudioClamp(RollOff, -1.e6f, 1.e6f, 1.f);
	if (UseEAX)
		Use3DSound = 1;

	// Must come before alcOpenDevice, the first OpenAL call here.
	QuietAudioLibraries();
	ALCdevice* Dev = alcOpenDevice(nullptr);
	if (!Dev)
	{
		GLog->Log(NAME_Init, TEXT("ALAudio: no OpenAL devices found."));
		return 0;
	}
	// Stored at once, so that Shutdown can close the device if the context cannot be made.
	Device = Dev;
	const ALCint Attributes[] = {ALC_FREQUENCY, 44100, 0};
	ALCcontext* Ctx = alcCreateContext(Dev, Attributes);
	if (!Ctx)
	{
		GLog->Log(NAME_Init, TEXT("ALAudio: context creation failed."));
		Shutdown();
		return 0;
	}
	Context = Ctx;
	alGetError();
	if (!alcMakeContextCurrent(Ctx) || alError(TEXT("Init")))
	{
		GLog->Log(NAME_Init, TEXT("ALAudio: makecurrent failed."));
		Shutdown();
		return 0;
	}
	auto ImplementationString = [](ALenum Name, TCHAR(&Text)[1024])
	{
		const ALchar* Value = alGetString(Name);
		appFromAnsi(Value ? Value : "", Text, ARRAY_COUNT(Text));
		return Text;
	};
	TCHAR Text[1024];
	GLog->Logf(NAME_Init, TEXT("AL_VENDOR      : %s"), ImplementationString(AL_VENDOR, Text));
	GLog->Logf(NAME_Init, TEXT("AL_RENDERER    : %s"), ImplementationString(AL_RENDERER, Text));
	GLog->Logf(NAME_Init, TEXT("AL_VERSION     : %s"), ImplementationString(AL_VERSION, Text));
	GLog->Logf(NAME_Init, TEXT("AL_EXTENSIONS  : %s"), ImplementationString(AL_EXTENSIONS, Text));
	// Fewer than five channels is treated as a failed start, not raised to a minimum.
	if (Channels < 5)
	{
		Shutdown();
		return 0;
	}
	// The clamp above lets zero and negative factors through; they are replaced by 1 here, before
	// the sources receive the value.
	if (RollOff <= 0.f)
		RollOff = 1.f;

	alError(TEXT("Emptying error stack"), 0);
	ALuint Id = 0;
	alGenSources(1, &Id);
	if (alError(TEXT("Init (creating transient source)")))
	{
		GLog->Log(NAME_Error, TEXT("ALAudio: couldn't allocate transient source"));
		Shutdown();
		return 0;
	}
	// The spare source comes on top of the pool: with Channels at 32, up to 33 OpenAL sources are
	// made. From here on the object owns the id and deletes it in its destructor.
	TransientSource = new FALSoundSource(this);
	TransientSource->SourceId = INT(Id);
	// The pool is capped at 64 sources, whatever the ini asks for.
	const INT Wanted = Channels < 64 ? Channels : 64;
	for (INT i = 0; i < Wanted; i++)
	{
		alGenSources(1, &Id);
		// Running out of sources is no failure: the pool keeps those it got, and only an empty
		// pool stops the start.
		if (alError(TEXT("Init (creating sources)"), 0))
			break;
		FALSoundSource* Source = new FALSoundSource(this);
		Source->SourceId = INT(Id);
		alSourcef(Id, AL_ROLLOFF_FACTOR, RollOff);
		Sources.AddItem(Source);
	}
	if (!Sources.Num())
	{
		GLog->Log(NAME_Error, TEXT("ALAudio: couldn't allocate sources"));
		Shutdown();
		return 0;
	}
	alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
	alDopplerFactor(DopplerFactor);
	// Voice capture: the microphone stays closed until a server gives this
	// client a talker slot (UpdateCapture); the voice module is handed it
	// then.
	SUPPORTS_ALC_EXT_capture = alcIsExtensionPresent(nullptr, "ALC_EXT_capture") ? 1 : 0;
	if (SUPPORTS_ALC_EXT_capture)
		GLog->Log(NAME_Init, TEXT("Device supports: ALC_EXT_capture"));
	if (GIsEditor)
		CaptureDevice = nullptr;
	// Lets UpdateCapture try the microphone once for the first talker slot.
	CaptureRefused = 0;
	alcProcessContext(Ctx);
	VoiceModule = new FALVoiceModule(this, nullptr);
	// Without its streaming thread the device would play no music: the
	// start fails and the game runs silent.
	StreamManager = new FALAudioStreamManager;
	if (!StreamManager->Init())
	{
		GLog->Log(NAME_Error, TEXT("ALAudio: couldn't start the file streaming thread"));
		Shutdown();
		return 0;
	}

	UAudioSubsystem::Init();
	LastHWUpdate = 0.0;
	// The clocks start fresh: LastHWUpdate at 0 makes the first ProcessContext call due, while
	// LastVoiceTime at the present moment is what the sources compare against when they lower
	// their gain for speech.
	WasPlaying = 1;
	LastVoiceTime = appSeconds();
	Listener = new FListener;
	USound::Audio = this;
	GLog->Log(NAME_Init, TEXT("ALAudio: subsystem initialized."));
	return 1;
	unguard;
}

void UALAudioSubsystem::SetViewport(UViewport* InViewport)
{
	guard(UALAudioSubsystem::SetViewport);
	UAudioSubsystem::SetViewport(InViewport);
	// A new view is a new level (or none): the old level's pawns go
	// without being noted one by one.
	if (VoiceModule)
		VoiceModule->ForgetPawns();
	// Streams are spared in this loop, so setting the same viewport again leaves music playing. A
	// different viewport goes on to Flush, which stops the streams too.
	for (INT i = 0; i < Sources.Num(); i++)
		if (!(Sources(i)->Flags & SOUND_Stream))
			Sources(i)->Stop();
	if (InViewport == Viewport)
		return;
	Viewport = InViewport;
	if (Listener)
		Listener->Reset();
	// With 0, the buffers of voice sounds survive the change of view; the others are made again
	// when needed.
	Flush(0);
	// Precaching runs after the flush, which would otherwise throw away the new buffers, and only
	// when this device is the registered one.
	if (Viewport && UsePrecache && USound::Audio == this)
		for (TObjectIterator<USound> It; It; ++It)
		{
			// Scratch values: the call needs somewhere to write volume and pitch, but only the
			// sound it returns matters here.
			FLOAT Volume = 1.f, Pitch = 1.f;
			USound* Rendered = It->RenderSoundPlay(&Volume, &Pitch);
			// Streams are left out because their buffer holds an open file and serves a single
			// play.
			if (Rendered && Rendered->IsValid() && !(Rendered->GetFlags() & SOUND_Stream))
				FALSoundBuffer::Init(Rendered, this);
		}
	unguard;
}

void UALAudioSubsystem::UploadListener()
{
	if (!Listener || !Context)
		return;
	ALfloat Position[3];
	ToAL(Listener->Location, Position);
	alListenerfv(AL_POSITION, Position);
	// Six numbers, the front vector and then the up vector. The axes are swapped as for positions,
	// but directions are not scaled.
	ALfloat Orientation[6];
	const FVector Front = appAudioSafeVector(Listener->Front), Up = appAudioSafeVector(Listener->Up);
	Orientation[0] = Front.X;
	Orientation[1] = Front.Z;
	Orientation[2] = Front.Y;
	Orientation[3] = Up.X;
	Orientation[4] = Up.Z;
	Orientation[5] = Up.Y;
	alListenerfv(AL_ORIENTATION, Orientation);
}

void UALAudioSubsystem::ProcessContext(DOUBLE Now)
{
	if (!Context)
		return;
	// If the clock has gone backwards, the last update time is pulled back with it; otherwise no
	// update would be due until the clock caught up.
	if (LastHWUpdate > Now)
		LastHWUpdate = Now;
	// TimeBetweenHWUpdates is in milliseconds and the clock in seconds: 15 means at least 0.015 s
	// between calls, and 0 lets every call through.
	if (Now - LastHWUpdate >= TimeBetweenHWUpdates * 0.001)
	{
		LastHWUpdate = Now;
		alcProcessContext(static_cast<ALCcontext*>(Context));
	}
}

// Follows the local player to its level, server connection and voice channel; any missing link
// means no slot. The index is compared with VOICE_MAX_CHATTERS before it is used on the VoiceInfos
// array.
UBOOL UALAudioSubsystem::HasTalkerSlot()
{
	APlayerController* Local = Viewport ? Viewport->Actor : nullptr;
	ULevel* Level = Local ? Local->XLevel : nullptr;
	UNetConnection* Connection = Level && Level->NetDriver ? Level->NetDriver->ServerConnection : nullptr;
	UVoiceChannel* Channel = Connection ? Connection->VoiceChannel : nullptr;
	return Channel && Connection->Driver && Channel->VoiceIndex < VOICE_MAX_CHATTERS &&
	       Connection->Driver->VoiceInfos[Channel->VoiceIndex];
}

void UALAudioSubsystem::CloseCapture()
{
	// The voice module drops its pointer first, so it never holds a deleted device.
	if (VoiceModule)
		VoiceModule->SetCaptureDevice(nullptr);
	// Deleting it stops the recording and closes the microphone.
	delete CaptureDevice;
	CaptureDevice = nullptr;
}

// Opens the microphone when a talker slot appears and closes it when the slot goes. It runs at the
// start of each Update, so the calls must be cheap when nothing has changed.
void UALAudioSubsystem::UpdateCapture()
{
	guard(UALAudioSubsystem::UpdateCapture);
	if (GIsEditor || !VoiceModule)
		return;
	if (!HasTalkerSlot())
	{
		// Losing the slot forgets an earlier refusal, so the next slot brings a new attempt.
		CaptureRefused = 0;
		// Closes only a device that the voice module is using; one that was replaced there is left
		// alone.
		if (CaptureDevice && VoiceModule->CaptureDevice == CaptureDevice)
		{
			CloseCapture();
			GLog->Log(TEXT("ALAudio: Voice chat ended; the microphone is closed."));
		}
		return;
	}
	// Already open, or already refused for this slot: without the second test a machine with no
	// microphone would try to open one on every update.
	if (CaptureDevice || CaptureRefused)
		return;
	FAudioCaptureDevice* Capture = MakeCaptureDevice ? MakeCaptureDevice() : nullptr;
	if (!Capture || !Capture->Init())
	{
		// Capture may be null here, which delete accepts.
		delete Capture;
		CaptureRefused = 1;
		return;
	}
	// Recording starts before the voice module is given the device.
	Capture->Record();
	CaptureDevice = Capture;
	VoiceModule->SetCaptureDevice(Capture);
	unguard;
}

// A zero result from the base update skips the listener, voice and context work, but the time
// spent is still counted.
INT UALAudioSubsystem::Update(FSceneNode* SceneNode)
{
	guard(UALAudioSubsystem::Update);
	const DWORD Start = appCycles();
	UpdateCapture();
	const INT Result = UAudioSubsystem::Update(SceneNode);
	if (Result)
	{
		UploadListener();
		if (CaptureDevice && VoiceModule)
		{
			APlayerController* Local = Viewport ? Viewport->Actor : nullptr;
			// Set before Encode. The same value makes PlaySound and the sources' own updates scale
			// gains by VolumeScaleRec while the player talks.
			Transmitting = Local ? Local->bVoiceTransmit : 0;
			VoiceModule->Encode();
		}
		ProcessContext(appSeconds());
	}
	GStats.AddDword(AudioStats.UpdateCycles, appCycles() - Start);
	return Result;
	unguard;
}

// Starts one request: finds or builds the sound's buffer, fills the spare source, lets FindSource
// place it, then sends its full state to OpenAL. A source taken from the pool may still carry the
// settings of its previous sound, so each property is set again, including those at their default.
void UALAudioSubsystem::PlaySound(FSoundSource* Request)
{
	guard(UALAudioSubsystem::PlaySound);
	// A device serving no level (menus) still plays what it is asked.
	USound* Sound = Request ? Request->Sound : nullptr;
	if (!Sound || !Sound->IsValid() || !TransientSource)
		return;
	FALSoundBuffer* Buffer = FALSoundBuffer::Init(Sound, this);
	if (!Buffer)
		return;
	FLOAT Volume = appAudioClamp(Request->Volume, 0.f, 1.f, 0.f);
	// Unless the volume is preset, it is multiplied by the user's setting: 0.8 with SoundVolume
	// 0.5 gives 0.4. A voice at 0.8 with VoiceVolume 2 gives 1.6 and is cut to 1.
	if (!(Request->Flags & SOUND_PresetVolume))
		Volume = appAudioClamp(Volume * ((Request->Flags & SOUND_Voice) ? VoiceVolume : SoundVolume), 0.f, 1.f, 0.f);
	Request->Volume = Volume;
	Request->Pitch = appAudioClamp(Request->Pitch, 0.5f, 2.f, 1.f);
	// A silent request takes no source. The clamped values have already been written back to the
	// caller's request.
	if (Volume == 0.f)
		return;
	// A sound in fade state 1 starts at zero gain, while its target stays in Volume.
	Request->CurrentVolume = Request->FadeState == 1 ? 0.f : Volume;
	// Bits 1 to 3 of SlotId hold the slot. Sounds without one get a unique negative id with the
	// low four bits clear: the first gets -16, the next -32. The lowest counter, -2^27, times 16
	// is -2^31, which still fits an INT.
	if (((Request->SlotId >> 1) & 7) == 0)
	{
		// Wraps only after 2^27 slotless sounds, and stays clear of the
		// slot and no-override bits.
		NextSlotlessId = NextSlotlessId <= -(1 << 27) ? -1 : NextSlotlessId - 1;
		Request->SlotId = NextSlotlessId * 16;
	}
	TransientSource->CopyRequest(*Request);
	if (TransientSource->Flags & SOUND_NonPositional)
		TransientSource->Location = FVector(0, LocalZOffset, 0);
	TransientSource->Buffer = Buffer;
	// FindSource swaps the filled source into the sources array.
	FALSoundSource* Source = TransientSource;
	if (!FindSource())
	{
		// No source was given up for this sound. Stop empties the spare for the next request and,
		// for a stream, also releases its buffer.
		Source->Stop();
		return;
	}
	const ALuint Id = ALuint(Source->SourceId);
	FLOAT Gain = Source->CurrentVolume * (Transmitting ? VolumeScaleRec : 1.f);
	alSourcef(Id, AL_GAIN, appAudioClamp(Gain, 0.f, 1.f, 0.f));
	ALfloat Position[3];
	if (Source->Flags & SOUND_NonPositional)
	{
		// The position of a non-positional sound is relative to the listener, see
		// AL_SOURCE_RELATIVE below, so only the offset along OpenAL's upward axis remains.
		Position[0] = Position[2] = 0.f;
		Position[1] = appAudioClamp(LocalZOffset, -1.e6f, 1.e6f, 0.f) * AL_UNITS;
	}
	else
		ToAL(Source->Location, Position);
	alSourcefv(Id, AL_POSITION, Position);
	// The reference distance uses the same scale as positions: a radius of 1000 becomes 18.75. The
	// lower bound of 1 keeps it above zero.
	alSourcef(Id, AL_REFERENCE_DISTANCE, appAudioClamp(Source->CurrentRadius, 1.f, 1.e7f, 1.f) * AL_UNITS);
	alSourcei(Id, AL_LOOPING, (Source->Flags & SOUND_Looping) ? AL_TRUE : AL_FALSE);
	alSourcef(Id, AL_ROLLOFF_FACTOR, RollOff);
	alSourcei(Id, AL_SOURCE_RELATIVE, (Source->Flags & SOUND_NonPositional) ? AL_TRUE : AL_FALSE);
	alSourcef(Id, AL_PITCH, DisablePitch ? 1.f : Source->Pitch);
	// A new play begins at the first buffer of the ring, in step with the order in which the
	// buffers are queued below.
	Buffer->ReadPos = Buffer->WritePos = 0;
	check(Buffer->BufferIds.Num());
	// A voice sound is only set up here; its buffers are not queued and the source is not started.
	if (!(Source->Flags & SOUND_Voice))
	{
		// One buffer is attached directly. Several form a queue, which UpdateStream needs to take
		// played buffers off and put refilled ones back.
		if (Buffer->BufferIds.Num() == 1)
			alSourcei(Id, AL_BUFFER, ALint(Buffer->BufferIds(0)));
		else
			for (INT i = 0; i < Buffer->BufferIds.Num(); i++)
			{
				const ALuint Queued = ALuint(Buffer->BufferIds(i));
				alSourceQueueBuffers(Id, 1, &Queued);
			}
		Source->Play();
	}
	alError(TEXT("PlaySound END"));
	unguard;
}

// Frees a buffer that belongs to one play. It leaves the list before it is deleted, so the list
// never holds a dead pointer; a buffer that is not listed is left untouched.
void UALAudioSubsystem::ReleaseBuffer(FALSoundBuffer* Buffer)
{
	guard(UALAudioSubsystem::ReleaseBuffer);
	for (INT i = 0; i < Buffers.Num(); i++)
		if (Buffers(i) == Buffer)
		{
			Buffers.Remove(i);
			delete Buffer;
			return;
		}
	unguard;
}

// The handle is the object index of the stream's sound. A match must also have an open stream, so
// callers can use Buffer->Stream without testing it.
FALSoundSource* UALAudioSubsystem::StreamSource(INT StreamHandle)
{
	if (StreamHandle <= 0)
		return nullptr;
	for (INT i = 0; i < Sources.Num(); i++)
		if (Sources(i)->Sound && Sources(i)->Sound->GetIndex() == StreamHandle && Sources(i)->Buffer &&
		    Sources(i)->Buffer->Stream)
			return Sources(i);
	return nullptr;
}

INT UALAudioSubsystem::SeekStream(INT StreamHandle, FLOAT Seconds)
{
	guard(UALAudioSubsystem::SeekStream);
	FALSoundSource* Source = StreamSource(StreamHandle);
	return Source ? Source->Buffer->Stream->Seek(Seconds) : 0;
	unguard;
}

// Trades the filled spare for the pool source given up for it. Each object keeps its own OpenAL
// id, so nothing is created or deleted. The displaced source is stopped and becomes the new spare;
// an InSource outside the pool changes nothing.
void UALAudioSubsystem::SetTransientSource(FSoundSource* InSource)
{
	guard(UALAudioSubsystem::SetTransientSource);
	for (INT i = 0; i < Sources.Num(); i++)
		if (Sources(i) == InSource)
		{
			Sources(i) = TransientSource;
			TransientSource = static_cast<FALSoundSource*>(InSource);
			TransientSource->Stop();
			return;
		}
	unguard;
}

INT UALAudioSubsystem::PlayVoicePacket(FVoiceInfo* VoiceInfo)
{
	guard(UALAudioSubsystem::PlayVoicePacket);
	// Noted before the checks, so other sounds are lowered for arriving speech even if the packet
	// cannot be decoded.
	LastVoiceTime = appSeconds();
	if (!VoiceModule || !VoiceInfo)
		return 0;
	return VoiceModule->Decode(VoiceInfo);
	unguard;
}

void UALAudioSubsystem::NoteDestroy(AActor* Actor)
{
	guard(UALAudioSubsystem::NoteDestroy);
	check(Actor);
	check(Actor->IsValid());
	UAudioSubsystem::NoteDestroy(Actor);
	if (VoiceModule)
		VoiceModule->NoteDestroy(Actor);
	// Only ambient sounds end with their actor; the rest play on without one.
	for (INT i = 0; i < Sources.Num(); i++)
		if (Sources(i)->Actor == Actor)
		{
			// A stopped voice keeps no pointer either: a later actor at the
			// same address must not find its slot taken.
			if (((Sources(i)->SlotId >> 1) & 7) == SOUNDSLOT_Ambient)
				Sources(i)->Stop();
			Sources(i)->Actor = nullptr;
		}
	unguard;
}

void UALAudioSubsystem::NoteDestroy(USound* Sound)
{
	guard(UALAudioSubsystem::NoteDestroy);
	UAudioSubsystem::NoteDestroy(Sound);
	if (VoiceModule)
		VoiceModule->NoteDestroy(Sound);
	// Sources stop before the buffers go. For a stream, Stop has already released the buffer, so
	// the loop below no longer meets it.
	for (INT i = 0; i < Sources.Num(); i++)
		if (Sources(i)->Sound == Sound)
			Sources(i)->Stop();
	// Counts down because Remove shifts the later entries.
	for (INT i = Buffers.Num() - 1; i >= 0; i--)
		if (Buffers(i)->Sound == Sound)
		{
			delete Buffers(i);
			Buffers.Remove(i);
		}
	unguard;
}

// Stops everything and frees buffers. With All at 0, buffers of sounds with a voice codec stay;
// with any other value they go too.
void UALAudioSubsystem::Flush(INT All)
{
	guard(UALAudioSubsystem::Flush);
	// OpenAL refuses to delete a buffer that is still attached to a source, so the sources let go
	// first.
	for (INT i = 0; i < Sources.Num(); i++)
		Sources(i)->Stop();
	if (TransientSource)
		TransientSource->Stop();
	for (INT i = Buffers.Num() - 1; i >= 0; i--)
		if (All || !Buffers(i)->Sound || !Buffers(i)->Sound->VoiceCodec)
		{
			delete Buffers(i);
			Buffers.Remove(i);
		}
	unguard;
}

// Returns 1 when a command was handled. A 0 tells the caller that it was not, which also covers a
// known command that lacks its argument or its stream.
UBOOL UALAudioSubsystem::Exec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	guard(UALAudioSubsystem::Exec);
	const TCHAR* Str = Cmd;
	if (ParseCommand(&Str, TEXT("PAUSESOUNDS")))
	{
		for (INT i = 0; i < Sources.Num(); i++)
			Sources(i)->Pause();
		return 1;
	}
	if (ParseCommand(&Str, TEXT("AUDIO")))
	{
		// The number is required: AUDIO FLUSH 1 frees all buffers, AUDIO FLUSH 0 keeps the voice
		// ones, and without a number the command counts as not handled.
		if (ParseCommand(&Str, TEXT("FLUSH")))
		{
			while (*Str == ' ')
				Str++;
			if (*Str)
			{
				Flush(appAtoi(Str));
				return 1;
			}
		}
		return 0;
	}
	if (ParseCommand(&Str, TEXT("UNPAUSESOUNDS")))
	{
		for (INT i = 0; i < Sources.Num(); i++)
			Sources(i)->Play();
		return 1;
	}
	if (ParseCommand(&Str, TEXT("STOPSOUNDS")))
	{
		// Music and other streams keep playing.
		for (INT i = 0; i < Sources.Num(); i++)
			if (!(Sources(i)->Flags & SOUND_Stream))
				Sources(i)->Stop();
		return 1;
	}
	if (ParseCommand(&Str, TEXT("WEAPONRADIUS")))
	{
		while (*Str == ' ')
			Str++;
		if (*Str)
			GAudioDefaultRadius = appAudioClamp(appAtof(Str), 0.f, 1.e7f, GAudioDefaultRadius);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("ROLLOFF")))
	{
		while (*Str == ' ')
			Str++;
		if (*Str)
		{
			// A factor of 0 or less (or not finite) is refused.
			const FLOAT Factor = appAudioClamp(appAtof(Str), -1.e6f, 1.e6f, 0.f);
			if (Factor > 0.f)
			{
				RollOff = Factor;
				// Playing sources keep the factor they were started with, so they are stopped; new
				// sounds get the new one in PlaySound.
				for (INT i = 0; i < Sources.Num(); i++)
					Sources(i)->Stop();
			}
		}
		return 1;
	}
	if (ParseCommand(&Str, TEXT("CHECKSOUNDPLAYING")))
	{
		while (*Str == ' ')
			Str++;
		INT Found = 0;
		// Compares the whole rest of the line with the sound's name. A paused sound counts as
		// playing, since its source still holds it.
		for (INT i = 0; i < Sources.Num() && !Found; i++)
			if (Sources(i)->Sound && appStrcmp(Sources(i)->Sound->GetName(), Str) == 0)
				Found = 1;
		Ar.Log(Found ? TEXT("1") : TEXT("0"));
		return 1;
	}
	if (ParseCommand(&Str, TEXT("SETTEMPMUSICVOLUME")))
	{
		while (*Str == ' ')
			Str++;
		if (*Str)
		{
			// Lasts until the source's next update sends its own gain.
			const FLOAT Gain = appAudioClamp(appAtof(Str), 0.f, 1.f, 0.f);
			for (INT i = 0; i < Sources.Num(); i++)
				if ((Sources(i)->Flags & SOUND_Music) && Sources(i)->SourceId >= 0)
					alSourcef(ALuint(Sources(i)->SourceId), AL_GAIN, Gain);
		}
		return 1;
	}
	if (ParseCommand(&Str, TEXT("GETDURATION")))
	{
		while (*Str == ' ')
			Str++;
		const INT Handle = appAtoi(Str);
		FALSoundSource* Source = Handle ? StreamSource(Handle) : nullptr;
		if (!Source)
			return 0;
		// The fraction is dropped: a duration of 183.9 prints 183.
		Ar.Logf(TEXT("%i"), appTrunc(Source->Buffer->Stream->Duration));
		return 1;
	}
	return 0;
	unguard;
}

void UALAudioSubsystem::Serialize(FArchive& Ar)
{
	guard(UALAudioSubsystem::Serialize);
	Super::Serialize(Ar);
	// Only archives that neither load nor save, such as the garbage collector's, see these
	// references. They keep a sound alive while a source or a listed buffer points at it.
	if (!Ar.IsLoading() && !Ar.IsSaving())
	{
		for (INT i = 0; i < Sources.Num(); i++)
			Ar << *reinterpret_cast<UObject**>(&Sources(i)->Sound);
		// A voice sound belongs to its talker's record: its buffer alone
		// does not keep it (its going frees the buffer and the decoder).
		for (INT i = 0; i < Buffers.Num(); i++)
			if (!Buffers(i)->Sound || !Buffers(i)->Sound->VoiceCodec)
				Ar << *reinterpret_cast<UObject**>(&Buffers(i)->Sound);
	}
	unguard;
}

// Releases everything in reverse dependence and nulls each pointer, so it can run after a partial
// start or a second time.
void UALAudioSubsystem::Shutdown()
{
	guard(UALAudioSubsystem::Shutdown);
	if (USound::Audio == this)
		USound::Audio = nullptr;
	// Must run while the stream manager and the context still exist: freeing the buffers closes
	// their streams through the one and deletes OpenAL names in the other.
	Flush(1);
	for (INT i = 0; i < Sources.Num(); i++)
		delete Sources(i);
	Sources.Empty();
	// The microphone belongs to the device that opened it for its voice
	// module.
	if (CaptureDevice && VoiceModule && VoiceModule->CaptureDevice == CaptureDevice)
		CloseCapture();
	delete VoiceModule;
	VoiceModule = nullptr;
	delete TransientSource;
	TransientSource = nullptr;
	delete Listener;
	Listener = nullptr;
	FreeQueue();
	if (Context)
	{
		alcProcessContext(static_cast<ALCcontext*>(Context));
		// A context should not be current when it is destroyed, so it is detached first.
		alcMakeContextCurrent(nullptr);
		alcDestroyContext(static_cast<ALCcontext*>(Context));
		Context = nullptr;
	}
	Viewport = nullptr;
	// The manager goes after the flush, when no buffer holds a stream of it any longer.
	if (StreamManager)
	{
		StreamManager->Destroy();
		delete StreamManager;
		StreamManager = nullptr;
	}
	// Comes after the context, because OpenAL will not close a device that still has one.
	if (Device)
	{
		alcCloseDevice(static_cast<ALCdevice*>(Device));
		Device = nullptr;
		GLog->Log(NAME_Exit, TEXT("OpenAL Audio subsystem shut down."));
	}
	unguard;
}

void UALAudioSubsystem::Destroy()
{
	guard(UALAudioSubsystem::Destroy);
	Shutdown();
	Super::Destroy();
	unguard;
}

void UALAudioSubsystem::ShutdownAfterError()
{
	guard(UALAudioSubsystem::ShutdownAfterError);
	Shutdown();
	Super::ShutdownAfterError();
	unguard;
}

/*-----------------------------------------------------------------------------
    Registration.
-----------------------------------------------------------------------------*/

namespace
{
const FNativeClassInfo GALAudioClasses[] = {
    {TEXT("UALAudioSubsystem"), &UALAudioSubsystem::StaticClass, UALAudioSubsystem::StaticClassSlot()},
};
} // namespace

const FMemberTableInfo* appALAudioMemberTables(INT& Count)
{
#define ZR_ALAUDIO_TABLE_ENTRY(TClass, TSuper) appMemberTableInfo<TClass>(TEXT(#TClass)),
	// Static, because callers keep the returned pointer beyond this call. The macro makes one
	// entry for each class in the list.
	static const FMemberTableInfo Tables[] = {ZR_ALAUDIO_SCRIPT_CLASSES(ZR_ALAUDIO_TABLE_ENTRY)};
#undef ZR_ALAUDIO_TABLE_ENTRY
	Count = INT(ARRAY_COUNT(Tables));
	return Tables;
}

// The native layouts the loader checks ALAudio.q's classes against.
static void RegisterALAudioMemberTables()
{
	INT Count = 0;
	const FMemberTableInfo* Tables = appALAudioMemberTables(Count);
	appRegisterNativeMemberTables(TEXT("ALAudio"), Tables, Count);
}

const FNativePackageInfo& appALAudioPackageInfo()
{
	RegisterALAudioMemberTables();
	static const FNativePackageInfo Info = {TEXT("ALAudio"), GALAudioClasses, ARRAY_COUNT(GALAudioClasses), nullptr, 0};
	return Info;
}

void RegisterALAudioClasses()
{
	guard(RegisterALAudioClasses);
	appRegisterLinkedPackage(TEXT("ALAudio"));
	RegisterALAudioMemberTables();
	// Calling StaticClass makes sure each native class object exists.
	for (const FNativeClassInfo& C : GALAudioClasses)
		C.StaticClass();
	unguard;
}
