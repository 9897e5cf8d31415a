// The audio device's steady state: one frame of scheduling with N sounds
// playing on the OpenAL device (finished check, priorities, sort, the
// per-source update that sends gain, position and reference distance),
// against a plain loop making the same OpenAL calls for N sources. OpenAL
// Soft runs its "null" backend (it mixes, writes nothing). Also: decoding
// a stream chunk against plain ov_read, the streaming thread's share of a
// core while it feeds a stream, and a frame with 1,000 ambient actors
// against the scheduling alone.
#include "ALAudio.h"
#include "EngineBenchSupport.h"

#include <AL/al.h>
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <stdlib.h>
#include <unistd.h>
#include <vector>

namespace
{
struct FAudioBenchDevice
{
	UALAudioSubsystem* Device = nullptr;
	std::vector<USound*> Sounds;
};

// A started device with Count looping sounds playing at spread positions.
FAudioBenchDevice StartDevice(INT Count)
{
	ZrBench::StartEngineObjects();
	RegisterALAudioClasses();
	setenv("ALSOFT_DRIVERS", "null", 1);
	FAudioBenchDevice B;
	ZrBench::FSilentLog Quiet;
	B.Device = ConstructObject<UALAudioSubsystem>(UALAudioSubsystem::StaticClass(), UObject::GetTransientPackage());
	B.Device->Channels = Count;
	B.Device->AddToRoot();
	if (!B.Device->Init())
		return B;
	std::vector<BYTE> Pcm(22050 * 2, 0);
	for (INT i = 0; i < Count; i++)
	{
		USound* S = ConstructObject<USound>(USound::StaticClass(), UObject::GetTransientPackage());
		S->AddToRoot();
		appWriteWave(S->Data, Pcm.data(), INT(Pcm.size()), 22050, 1, 16);
		B.Sounds.push_back(S);
		B.Device->PlaySound(nullptr, 0, S, FVector(FLOAT(i * 50), FLOAT(i % 7) * 30.f, 0), 0.5f + 0.01f * i, 400.f, 1.f,
		                    SOUND_Looping, 0.f);
	}
	B.Device->Schedule(0.016f);
	return B;
}

void StopDevice(FAudioBenchDevice& B)
{
	for (USound* S : B.Sounds)
		S->RemoveFromRoot();
	B.Device->RemoveFromRoot();
	appNetDestroyObject(B.Device);
	for (USound* S : B.Sounds)
		appNetDestroyObject(S);
}

void BM_AudioScheduleFrame(benchmark::State& State)
{
	const INT Count = INT(State.range(0));
	FAudioBenchDevice B = StartDevice(Count);
	if (!B.Device || B.Device->GetNumSources() != Count)
	{
		State.SkipWithError("no OpenAL device");
		return;
	}
	INT Playing = 0;
	for (INT i = 0; i < Count; i++)
		Playing += B.Device->GetSource(i)->IsPlaying();
	if (Playing != Count)
		State.SkipWithError("not every sound started");
	for (auto _ : State)
		B.Device->Schedule(0.016f);
	State.SetItemsProcessed(State.iterations() * Count);
	StopDevice(B);
}
BENCHMARK(BM_AudioScheduleFrame)->Arg(8)->Arg(32)->Arg(64);

// The same OpenAL calls for Count sources, with nothing around them: the
// stopped check, gain, position and reference distance per source.
void BM_AudioScheduleBaseline(benchmark::State& State)
{
	const INT Count = INT(State.range(0));
	FAudioBenchDevice B = StartDevice(Count);
	if (!B.Device || B.Device->GetNumSources() != Count)
	{
		State.SkipWithError("no OpenAL device");
		return;
	}
	std::vector<ALuint> Ids;
	for (INT i = 0; i < Count; i++)
		Ids.push_back(ALuint(static_cast<FALSoundSource*>(B.Device->GetSource(i))->SourceId));
	for (auto _ : State)
		for (INT i = 0; i < Count; i++)
		{
			ALint St = 0;
			alGetSourcei(Ids[i], AL_SOURCE_STATE, &St);
			benchmark::DoNotOptimize(St);
			alSourcef(Ids[i], AL_GAIN, 0.5f);
			const ALfloat P[3] = {FLOAT(i) * 0.9375f, 0.f, 0.f};
			alSourcefv(Ids[i], AL_POSITION, P);
			alSourcef(Ids[i], AL_REFERENCE_DISTANCE, 7.5f);
		}
	State.SetItemsProcessed(State.iterations() * Count);
	StopDevice(B);
}
BENCHMARK(BM_AudioScheduleBaseline)->Arg(8)->Arg(32)->Arg(64);
// Decoding one 64 KB chunk of the generated 3-second stream through the
// stream (under its lock, looping) against a plain ov_read loop filling
// the same span.
void BM_AudioStreamReadChunk(benchmark::State& State)
{
	ZrBench::StartEngineObjects();
	const FString Path = appFromAnsi(ZR_GAME_DIR "/Music/Stream3s.ogg");
	FALAudioStreamManager Manager;
	std::vector<BYTE> Block(FALAudioStreamManager::CHUNK_SIZE);
	FALAudioStream* S = Manager.CreateStream(*Path, 1, Block.data(), AUDIOSTREAM_Looping, 0.f);
	if (!S)
	{
		State.SkipWithError("no stream");
		return;
	}
	for (auto _ : State)
	{
		S->RequestChunks(1, Block.data());
		FScopeCriticalSection Guard(&Manager.Lock);
		S->ReadChunks(1);
	}
	State.SetBytesProcessed(State.iterations() * FALAudioStreamManager::CHUNK_SIZE);
	Manager.DestroyStream(S, 0);
}
BENCHMARK(BM_AudioStreamReadChunk);

void BM_AudioStreamPlainOvRead(benchmark::State& State)
{
	FILE* F = fopen(ZR_GAME_DIR "/Music/Stream3s.ogg", "rb");
	OggVorbis_File Vf;
	if (!F || ov_open(F, &Vf, nullptr, 0) != 0)
	{
		if (F)
			fclose(F);
		State.SkipWithError("no stream");
		return;
	}
	std::vector<char> Block(FALAudioStreamManager::CHUNK_SIZE);
	int Bitstream = 0;
	for (auto _ : State)
	{
		for (int Fill = 0; Fill < int(Block.size());)
		{
			const long Got = ov_read(&Vf, Block.data() + Fill, int(Block.size()) - Fill, 0, 2, 1, &Bitstream);
			if (Got > 0)
				Fill += int(Got);
			else if (Got == 0)
				ov_time_seek(&Vf, 0.0);
			else
				break;
		}
	}
	State.SetBytesProcessed(State.iterations() * FALAudioStreamManager::CHUNK_SIZE);
	ov_clear(&Vf);
}
BENCHMARK(BM_AudioStreamPlainOvRead);

// The streaming thread's share of one core while it feeds one stream in
// real time: the generated stream (44.1 kHz mono, 16-bit) consumes a
// 64 KB chunk every 0.743 s; the game thread asks for one chunk per that
// period for 3 s and sleeps between. The counter "thread_cpu_share" is the
// thread's processor time over the wall time.
void BM_AudioStreamThreadShare(benchmark::State& State)
{
	ZrBench::StartEngineObjects();
	const FString Path = appFromAnsi(ZR_GAME_DIR "/Music/Stream3s.ogg");
	const double ChunkSeconds = double(FALAudioStreamManager::CHUNK_SIZE) / (44100.0 * 2.0);
	double Share = 0.0, Passes = 0.0;
	for (auto _ : State)
	{
		FALAudioStreamManager Manager;
		std::vector<BYTE> Block(FALAudioStreamManager::CHUNK_SIZE);
		FALAudioStream* S =
		    Manager.Init() ? Manager.CreateStream(*Path, 1, Block.data(), AUDIOSTREAM_Looping, 0.f) : nullptr;
		if (!S)
		{
			State.SkipWithError("no stream or no thread");
			return;
		}
		const DOUBLE StartCpu = Manager.ThreadCpuSeconds();
		const QWORD StartPasses = Manager.Passes.load();
		const DOUBLE Start = appSeconds();
		for (int Chunk = 0; Chunk < 4; Chunk++)
		{
			S->RequestChunks(1, Block.data());
			usleep(useconds_t(ChunkSeconds * 1e6));
		}
		const DOUBLE Wall = appSeconds() - Start;
		Share = (Manager.ThreadCpuSeconds() - StartCpu) / Wall;
		Passes = double(Manager.Passes.load() - StartPasses) / Wall;
		Manager.DestroyStream(S, 0);
		Manager.Destroy();
	}
	State.counters["thread_cpu_share"] = Share;
	State.counters["passes_per_s"] = Passes;
}
BENCHMARK(BM_AudioStreamThreadShare)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// One frame of the base scheduler in a level of 1,000 actors with ambient
// sounds, 100 of them within reach of the ear: the ambient scan and the
// scheduling, against the scheduling alone (null backend).
void AmbientFrame(benchmark::State& State, UBOOL Scan)
{
	FAudioBenchDevice B = StartDevice(32);
	if (!B.Device || !B.Device->GetNumSources())
	{
		State.SkipWithError("no OpenAL device");
		return;
	}
	ULevel* Level = ZrBench::NewRootedLevel(TEXT("AudioBenchLevel"));
	USound* Hum = B.Sounds.size() ? B.Sounds[0] : nullptr;
	for (INT i = 0; i < 1000 && Hum; i++)
	{
		AActor* A = Level->SpawnActor(AActor::StaticClass(), NAME_None, FVector(FLOAT(i % 100) * 10.f, 0, 0));
		if (!A)
			continue;
		A->AmbientSound = Hum;
		A->SoundVolume = 128;
		A->SoundPitch = 64;
		// Ten in a hundred carry to the ear at the origin.
		A->SoundRadius = (i % 10 == 0) ? 100.f : 0.001f;
	}
	for (auto _ : State)
	{
		if (Scan)
			B.Device->RequestAmbientSounds(Level, nullptr);
		B.Device->Schedule(0.016f);
	}
	State.SetItemsProcessed(State.iterations() * 1000);
	Level->RemoveFromRoot();
	StopDevice(B);
}
void BM_AudioAmbientUpdate(benchmark::State& State)
{
	AmbientFrame(State, 1);
}
void BM_AudioScheduleOnly(benchmark::State& State)
{
	AmbientFrame(State, 0);
}
BENCHMARK(BM_AudioAmbientUpdate);
BENCHMARK(BM_AudioScheduleOnly);
} // namespace
