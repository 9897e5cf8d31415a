// The audio device's steady state: one frame of scheduling with N sounds
// playing on the OpenAL device (finished check, priorities, sort, the
// per-source update that sends gain, position and reference distance),
// against a plain loop making the same OpenAL calls for N sources. OpenAL
// Soft runs its "null" backend (it mixes, writes nothing).
#include "ALAudio.h"
#include "EngineBenchSupport.h"

#include <AL/al.h>
#include <benchmark/benchmark.h>

#include <stdlib.h>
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
	B.Device->Config.Channels = Count;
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
} // namespace
