// OpenAL voices and the buffers of sound assets.
#include "ALAudio.h"

#include <AL/al.h>
#include <AL/alc.h>

namespace
{
constexpr FLOAT AL_SOURCE_UNITS = 0.01875f;
// Sample rates OpenAL is asked to take from a sound's data.
constexpr DWORD MIN_SAMPLE_RATE = 1000;
constexpr DWORD MAX_SAMPLE_RATE = 192000;
} // namespace

/*-----------------------------------------------------------------------------
    FALSoundSource.
-----------------------------------------------------------------------------*/

FALSoundSource::FALSoundSource(UALAudioSubsystem* InDevice) : FSoundSource(InDevice) {}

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

void FALSoundSource::Play()
{
	if (!Initialized || SourceId < 0)
		return;
	alSourcePlay(ALuint(SourceId));
	Playing = 1;
	Paused = 0;
}

void FALSoundSource::Stop()
{
	if (!Initialized)
		return;
	if (SourceId >= 0)
	{
		alSourceStop(ALuint(SourceId));
		alSourcei(ALuint(SourceId), AL_BUFFER, 0);
	}
	Flags = 0;
	Priority = 0.f;
	Buffer = nullptr;
	Initialized = 0;
	Paused = 0;
	Playing = 0;
	Sound = nullptr;
}

void FALSoundSource::Pause()
{
	if (!Initialized || SourceId < 0)
		return;
	alSourcePause(ALuint(SourceId));
	Paused = 1;
}

INT FALSoundSource::IsStopped()
{
	if (!Initialized || SourceId < 0)
		return 0;
	ALint State = 0;
	alGetSourcei(ALuint(SourceId), AL_SOURCE_STATE, &State);
	return State == AL_STOPPED;
}

INT FALSoundSource::IsFinished(FLOAT DeltaTime)
{
	if (!Initialized || !Buffer)
	{
		StoppedTime = 0.f;
		return 0;
	}
	if (IsStopped())
	{
		StoppedTime += appAudioClamp(DeltaTime, 0.f, 1.f, 0.f);
		if (Flags & SOUND_Voice)
			return StoppedTime > 0.5f;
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
	if ((Flags & SOUND_TrackPitch) && !Dev->Config.DisablePitch)
	{
		Pitch = appAudioClamp(Pitch, 0.5f, 2.f, 1.f);
		alSourcef(Id, AL_PITCH, Pitch);
	}
	FLOAT Factor = 1.f;
	if (appSeconds() - Dev->LastVoiceTime < 0.2 && !(Flags & SOUND_Voice) && Dev->VoiceVolume > 1.f)
		Factor = 1.f / Dev->VoiceVolume;
	FLOAT Gain = Factor * CurrentVolume * (Dev->Transmitting ? Dev->VolumeScaleRec : 1.f);
	alSourcef(Id, AL_GAIN, appAudioClamp(Gain, 0.f, 1.f, 0.f));
	if (!(Flags & SOUND_NonPositional))
	{
		const FVector S = appAudioSafeVector(Location);
		const ALfloat Position[3] = {S.X * AL_SOURCE_UNITS, S.Z * AL_SOURCE_UNITS, S.Y * AL_SOURCE_UNITS};
		alSourcefv(Id, AL_POSITION, Position);
		alSourcef(Id, AL_REFERENCE_DISTANCE, appAudioClamp(CurrentRadius, 1.f, 1.e7f, 1.f) * AL_SOURCE_UNITS);
	}
	return 1;
}

/*-----------------------------------------------------------------------------
    FALSoundBuffer.
-----------------------------------------------------------------------------*/

FALSoundBuffer::~FALSoundBuffer()
{
	Reset();
}

void FALSoundBuffer::Reset()
{
	if (BufferIds.Num() && AudioDevice)
	{
		for (INT i = 0; i < AudioDevice->Sources.Num(); i++)
			if (AudioDevice->Sources(i)->Buffer == this)
				AudioDevice->Sources(i)->Stop();
		if (AudioDevice->TransientSource && AudioDevice->TransientSource->Buffer == this)
			AudioDevice->TransientSource->Stop();
	}
	for (INT i = 0; i < BufferIds.Num(); i++)
	{
		const ALuint Id = ALuint(BufferIds(i));
		alDeleteBuffers(1, &Id);
	}
	BufferIds.Empty();
	if (Sound && Sound->GetHandle() == this)
		Sound->SetHandle(nullptr);
	Sound = nullptr;
}

FALSoundBuffer* FALSoundBuffer::Init(USound* Sound, UALAudioSubsystem* Device)
{
	guard(FALSoundBuffer::Init);
	if (!Sound || !Device)
		return nullptr;
	if (Sound->GetHandle())
		return static_cast<FALSoundBuffer*>(Sound->GetHandle());
	if (Sound->GetFlags() & (SOUND_Stream | SOUND_Voice))
	{
		// File streams and voice buffers are not built yet.
		return nullptr;
	}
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
	Data.Unload();
	if (!Ok)
	{
		Sound->SetHandle(nullptr);
		delete Buffer;
		return nullptr;
	}
	Buffer->Sound = Sound;
	Sound->SetHandle(Buffer);
	Device->Buffers.AddItem(Buffer);
	return Buffer;
	unguard;
}
