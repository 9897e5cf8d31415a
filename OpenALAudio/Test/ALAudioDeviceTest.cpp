// The OpenAL device on OpenAL Soft's "wave" backend: start-up bounds, the
// generated tone heard in the written file, the scheduler choosing by
// priority, hostile request values bounded before OpenAL, refused sounds
// and the console commands.
#include "ALAudioTestSupport.h"

#include <AL/al.h>

#include <cmath>

using ZrALTest::FALAudioTest;

namespace
{
// The device source that plays Sound, or none.
FSoundSource* PlayingSourceOf(UALAudioSubsystem* D, USound* Sound)
{
	for (INT i = 0; i < D->GetNumSources(); i++)
		if (D->GetSource(i)->IsPlaying() && D->GetSource(i)->Sound == Sound)
			return D->GetSource(i);
	return nullptr;
}

INT PlayingCount(UALAudioSubsystem* D)
{
	INT N = 0;
	for (INT i = 0; i < D->GetNumSources(); i++)
		N += D->GetSource(i)->IsPlaying();
	return N;
}

std::vector<BYTE> Silence(INT Bytes)
{
	// Zero bytes are silence in signed PCM. The 44100 bytes used in many tests last one second at
	// 22050 Hz, mono, 16 bits, which outlasts the few short frames a test runs.
	return std::vector<BYTE>(size_t(Bytes), 0);
}
} // namespace

TEST_F(FALAudioTest, ChannelsBoundTheSources)
{
	// With 4 channels Init refuses to start and makes no sources; 5 are enough, and 100 are cut to
	// 64.
	const struct
	{
		INT Channels;
		UBOOL Starts;
		INT Sources;
	} Cases[] = {{4, 0, 0}, {5, 1, 5}, {100, 1, 64}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Channels);
		UALAudioSubsystem* D = NewDevice(C.Channels);
		ZrTest::FLogCapture Log;
		EXPECT_EQ(D->Init(), C.Starts);
		EXPECT_EQ(D->GetNumSources(), C.Sources);
		// The global device pointer must be set only by a successful start, and cleared again when
		// the device is destroyed.
		EXPECT_EQ(USound::Audio, C.Starts ? D : nullptr);
		EXPECT_EQ(Log.Has("Init: ALAudio: subsystem initialized."), C.Starts != 0);
		DestroyDevice(D);
		EXPECT_EQ(USound::Audio, nullptr);
	}
}

TEST_F(FALAudioTest, TheGeneratedToneIsHeardInTheWrittenFile)
{
	USound* Tone = FixtureSound(TEXT("Tone440"));
	ASSERT_NE(Tone, nullptr);
	EXPECT_NEAR(Tone->GetDuration(), 0.5f, 1e-4f);
	UALAudioSubsystem* D = NewDevice(8);
	ASSERT_TRUE(D->Init());
	D->PlaySound(nullptr, 0, Tone, FVector(0, 0, 0), 1.f, 100.f, 1.f, SOUND_NonPositional, 0.f);
	D->Schedule(0.01f);
	ASSERT_NE(PlayingSourceOf(D, Tone), nullptr);
	RunUntilSilent(D, 5.0);
	EXPECT_EQ(PlayingCount(D), 0);
	// Destroyed before the file is read, so that the backend has finished writing it.
	DestroyDevice(D);

	const ZrALTest::FWrittenWave W = ZrALTest::ReadWrittenWave();
	ASSERT_EQ(W.Rate, 44100u);
	ASSERT_EQ(W.Channels, 1u);
	ASSERT_EQ(W.Bits, 16u);
	// The tone's stretch: from the first to the last sample above a
	// threshold far over the mixer's noise.
	INT First = -1, Last = -1, Peak = 0;
	// First and Last mark the tone's ends, so the silence written before and after it doesn't
	// count towards its length.
	for (size_t i = 0; i < W.Samples.size(); i++)
		if (std::abs(INT(W.Samples[i])) > 2000)
		{
			if (First < 0)
				First = INT(i);
			Last = INT(i);
			Peak = std::max(Peak, std::abs(INT(W.Samples[i])));
		}
	ASSERT_GE(First, 0) << "the written file is silent";
	const DOUBLE Seconds = DOUBLE(Last - First) / W.Rate;
	EXPECT_NEAR(Seconds, 0.5, 0.02);
	// Half of full scale, through a gain of 1 (the mixer may shape it a
	// little).
	EXPECT_GT(Peak, 12000);
	// Half of full scale is 16384, which lies between the two bounds.
	EXPECT_LT(Peak, 20000);
	// Its pitch: rising zero crossings over the stretch.
	INT Rising = 0;
	// A sine crosses zero upwards once per cycle: 440 Hz over half a second gives about 220
	// crossings. The tolerance of 10 Hz allows about 5 more or fewer.
	for (INT i = First + 1; i <= Last; i++)
		Rising += W.Samples[i - 1] < 0 && W.Samples[i] >= 0;
	EXPECT_NEAR(Rising / Seconds, 440.0, 10.0);
}

TEST_F(FALAudioTest, PriorityDecidesWhichRequestsPlay)
{
	UALAudioSubsystem* D = NewDevice(5);
	ASSERT_TRUE(D->Init());
	std::vector<USound*> Sounds;
	for (INT i = 0; i < 8; i++)
		Sounds.push_back(MemorySound(*FString::Printf(TEXT("Quiet%i"), i), Silence(44100), 22050, 1, 16));
	// Volumes 0 (never starts), 0.1 .. 0.7: the five loudest play.
	for (INT i = 0; i < 8; i++)
		D->PlaySound(nullptr, 0, Sounds[i], FVector(0, 0, 0), i * 0.1f, 100.f, 1.f, SOUND_NonPositional, 0.f);
	// All eight requests are waiting when this runs, so they compete by volume and not by order of
	// arrival.
	D->Schedule(0.01f);
	EXPECT_EQ(PlayingCount(D), 5);
	for (INT i = 0; i < 8; i++)
		EXPECT_EQ(PlayingSourceOf(D, Sounds[i]) != nullptr, i >= 3) << i;
	// Slotless sounds get distinct slot ids and never replace each other.
	for (INT i = 0; i < D->GetNumSources(); i++)
		for (INT j = i + 1; j < D->GetNumSources(); j++)
			EXPECT_NE(D->GetSource(i)->SlotId, D->GetSource(j)->SlotId);
	// A louder request takes the quietest source over.
	USound* Loud = MemorySound(TEXT("Loud"), Silence(44100), 22050, 1, 16);
	D->PlaySound(nullptr, 0, Loud, FVector(0, 0, 0), 1.f, 100.f, 1.f, SOUND_NonPositional, 0.f);
	D->Schedule(0.01f);
	EXPECT_NE(PlayingSourceOf(D, Loud), nullptr);
	// Sounds[3], at volume 0.3, was the quietest of the five that played, and the count below
	// stays at five.
	EXPECT_EQ(PlayingSourceOf(D, Sounds[3]), nullptr);
	EXPECT_EQ(PlayingCount(D), 5);
}

TEST_F(FALAudioTest, ANoOverrideSoundKeepsItsSlot)
{
	UALAudioSubsystem* D = NewDevice(5);
	ASSERT_TRUE(D->Init());
	USound* First = MemorySound(TEXT("First"), Silence(44100), 22050, 1, 16);
	USound* Second = MemorySound(TEXT("Second"), Silence(44100), 22050, 1, 16);
	// The lowest bit of a slot id is the no-override flag, so the slot itself is kept even: 116
	// here, and 117 with the flag.
	const INT Slot = 7 * 16 + 2 * 2;
	// Three or more of the five sources are free in both rounds, so First can only be stopped by
	// the slot rule, not by a shortage of sources.
	for (const UBOOL NoOverride : {1, 0})
	{
		SCOPED_TRACE(NoOverride);
		D->StopAllSounds();
		D->PlaySound(nullptr, Slot + NoOverride, First, FVector(0, 0, 0), 0.2f, 100.f, 1.f, SOUND_NonPositional, 0.f);
		D->Schedule(0.01f);
		ASSERT_NE(PlayingSourceOf(D, First), nullptr);
		// Much louder than First, which shows that volume doesn't get past the no-override flag.
		D->PlaySound(nullptr, Slot, Second, FVector(0, 0, 0), 1.f, 100.f, 1.f, SOUND_NonPositional, 0.f);
		D->Schedule(0.01f);
		EXPECT_EQ(PlayingSourceOf(D, First) != nullptr, NoOverride);
		EXPECT_EQ(PlayingSourceOf(D, Second) != nullptr, !NoOverride);
	}
}

TEST_F(FALAudioTest, HostileRequestValuesReachOpenALBounded)
{
	const FLOAT NaN = std::nanf("");
	const FLOAT Inf = INFINITY;
	const struct
	{
		const char* Name;
		FVector Location;
		FLOAT Volume, Radius, Pitch, Fade;
	} Cases[] = {
	    {"NaN everywhere", FVector(NaN, NaN, NaN), NaN, NaN, NaN, NaN},
	    {"Infinities", FVector(Inf, -Inf, Inf), Inf, Inf, Inf, Inf},
	    {"Negative", FVector(-1e30f, 1e30f, 0), -5.f, -100.f, -3.f, -1.f},
	    {"Huge", FVector(3e38f, 3e38f, 3e38f), 1e30f, 1e30f, 1e30f, 1e30f},
	};
	UALAudioSubsystem* D = NewDevice(5);
	ASSERT_TRUE(D->Init());
	USound* S = MemorySound(TEXT("Target"), Silence(44100), 22050, 1, 16);
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		D->StopAllSounds();
		// Positional, so that the location reaches OpenAL.
		D->PlaySound(nullptr, 0, S, C.Location, C.Volume, C.Radius, C.Pitch, 0, C.Fade);
		D->Schedule(0.01f);
		// The second frame also runs the update of a source that is already playing, not just its
		// start.
		D->Schedule(0.01f);
		// Looks at every source, playing or not, so the test doesn't depend on which one took the
		// request or on whether it was taken.
		for (INT i = 0; i < D->GetNumSources(); i++)
		{
			FALSoundSource* Src = static_cast<FALSoundSource*>(D->GetSource(i));
			// The starting values all lie outside the accepted ranges, so a query that writes
			// nothing fails the checks below.
			ALfloat Gain = -1.f, Pitch = -1.f, Ref = -1.f, Pos[3] = {NaN, NaN, NaN};
			alGetSourcef(ALuint(Src->SourceId), AL_GAIN, &Gain);
			alGetSourcef(ALuint(Src->SourceId), AL_PITCH, &Pitch);
			alGetSourcef(ALuint(Src->SourceId), AL_REFERENCE_DISTANCE, &Ref);
			alGetSourcefv(ALuint(Src->SourceId), AL_POSITION, Pos);
			EXPECT_EQ(alGetError(), AL_NO_ERROR);
			EXPECT_TRUE(Gain >= 0.f && Gain <= 1.f) << Gain;
			EXPECT_TRUE(Pitch >= 0.5f && Pitch <= 2.f) << Pitch;
			EXPECT_TRUE(std::isfinite(Ref) && Ref >= 0.f) << Ref;
			for (ALfloat P : Pos)
				EXPECT_TRUE(std::isfinite(P)) << P;
			EXPECT_TRUE(std::isfinite(Src->Priority));
			EXPECT_TRUE(std::isfinite(Src->CurrentRadius));
		}
	}
}

TEST_F(FALAudioTest, UnplayableSoundsAreRefusedWithAReason)
{
	UALAudioSubsystem* D = NewDevice(5);
	ASSERT_TRUE(D->Init());
	USound* Stereo = MemorySound(TEXT("Stereo"), Silence(4000), 22050, 2, 16);
	// 3000 bytes make 1000 whole samples of 24 bits, so the depth is the only thing wrong with
	// this sound.
	USound* Deep = MemorySound(TEXT("Deep"), Silence(3000), 22050, 1, 24);
	USound* Fast = MemorySound(TEXT("Fast"), Silence(4000), 400000, 1, 16);
	USound* Damaged = MemorySound(TEXT("Damaged"), Silence(4000), 22050, 1, 16);
	// Offset 20 is the format tag of a WAVE file whose format chunk comes first, and 1 there means
	// PCM.
	Damaged->Data(20) = 3; // not PCM
	USound* Empty =
	    ConstructObject<USound>(USound::StaticClass(), UObject::GetTransientPackage(), FName(TEXT("Empty")));
	const struct
	{
		USound* Sound;
		const char* Before; // the line is Before, the sound's path name, After
		const char* After;
	} Cases[] = {
	    {Stereo, "Warning: Shouldn't use stereo sound: ", ""},
	    {Deep, "Warning: ", ": 24 bits at 22050 Hz cannot be played"},
	    {Fast, "Warning: ", ": 16 bits at 400000 Hz cannot be played"},
	    {Damaged, "Warning: ", " is not a WAVE file? (not PCM)"},
	    {Empty, "Log: ", " has no sound data"},
	};
	for (const auto& C : Cases)
	{
		// Built from the sound's real path name, so the log has to name the sound that was
		// refused.
		const std::string Line = C.Before + ZrTest::Narrow(*C.Sound->GetPathName()) + C.After;
		SCOPED_TRACE(Line);
		ZrTest::FLogCapture Log;
		D->PlaySound(nullptr, 0, C.Sound, FVector(0, 0, 0), 1.f, 100.f, 1.f, SOUND_NonPositional, 0.f);
		D->Schedule(0.01f);
		EXPECT_EQ(PlayingCount(D), 0);
		EXPECT_EQ(C.Sound->GetHandle(), nullptr);
		EXPECT_TRUE(Log.Has(Line)) << ::testing::PrintToString(Log.NarrowLines());
	}
	// None of the refusals may leave a half-made buffer registered with the device.
	EXPECT_EQ(D->Buffers.Num(), 0);
}

TEST_F(FALAudioTest, ConsoleCommandsStopFlushAndReport)
{
	UALAudioSubsystem* D = NewDevice(5);
	ASSERT_TRUE(D->Init());
	USound* S = MemorySound(TEXT("Cmd"), Silence(44100), 22050, 1, 16);
	D->PlaySound(nullptr, 0, S, FVector(0, 0, 0), 1.f, 100.f, 1.f, SOUND_NonPositional, 0.f);
	D->Schedule(0.01f);
	ASSERT_EQ(PlayingCount(D), 1);
	FStringOutputDevice Out;
	EXPECT_TRUE(D->Exec(TEXT("CHECKSOUNDPLAYING Cmd"), Out));
	EXPECT_TRUE(D->Exec(TEXT("CHECKSOUNDPLAYING cmd"), Out));
	// Both answers are appended to Out: 1 for the exact name, then 0 for the lower-case one, so
	// the command tells case apart.
	EXPECT_EQ(ZrTest::Narrow(*Out), "10");
	// Without its argument the flush isn't accepted, and the sound's buffer stays.
	EXPECT_FALSE(D->Exec(TEXT("AUDIO FLUSH"), Out));
	EXPECT_EQ(D->Buffers.Num(), 1);
	EXPECT_TRUE(D->Exec(TEXT("STOPSOUNDS"), Out));
	EXPECT_EQ(PlayingCount(D), 0);
	EXPECT_TRUE(D->Exec(TEXT("AUDIO FLUSH 1"), Out));
	EXPECT_EQ(D->Buffers.Num(), 0);
	EXPECT_EQ(S->GetHandle(), nullptr);
	// The command is recognised, but the value must not get through to the global radius.
	EXPECT_TRUE(D->Exec(TEXT("WEAPONRADIUS nan"), Out));
	EXPECT_TRUE(std::isfinite(GAudioDefaultRadius));
	EXPECT_FALSE(D->Exec(TEXT("NOSUCHAUDIOCOMMAND"), Out));
}

TEST_F(FALAudioTest, DestroyingASoundReleasesItsBuffer)
{
	UALAudioSubsystem* D = NewDevice(5);
	ASSERT_TRUE(D->Init());
	USound* S = MemorySound(TEXT("Gone"), Silence(44100), 22050, 1, 16);
	D->PlaySound(nullptr, 0, S, FVector(0, 0, 0), 1.f, 100.f, 1.f, SOUND_NonPositional, 0.f);
	D->Schedule(0.01f);
	ASSERT_EQ(D->Buffers.Num(), 1);
	// The sound is now both playing and waiting in the queue, so its destruction has to clear
	// both.
	D->PlaySound(nullptr, 0, S, FVector(0, 0, 0), 1.f, 100.f, 1.f, SOUND_NonPositional, 0.f);
	EXPECT_TRUE(D->IsQueued(S));
	appNetDestroyObject(S);
	EXPECT_EQ(D->Buffers.Num(), 0);
	EXPECT_EQ(PlayingCount(D), 0);
	// A request left in the queue would be started by this frame, with a sound that no longer
	// exists.
	D->Schedule(0.01f);
	EXPECT_EQ(PlayingCount(D), 0);
}

// A sound that plays for an actor forgets the actor when the level
// destroys it: an ambient one stops, any other plays on where the actor
// was. The frames after the actor's memory is gone touch none of it.
TEST_F(FALAudioTest, ADestroyedActorsSoundsLetGoOfIt)
{
	struct FCase
	{
		const char* What;
		// The slot number is shifted left by one, because the lowest bit is the no-override flag.
		INT SlotId;
		UBOOL bPlaysOn;
	} Cases[] = {
	    {"ambient loop", SOUNDSLOT_Ambient << 1, 0},
	    {"looping sound of another slot", 1 << 1, 1},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		UALAudioSubsystem* D = NewDevice(5);
		ASSERT_TRUE(D->Init());
		UGameEngine* Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
		// Links the level to the device through its engine, so that destroying an actor reaches
		// the sounds playing for it.
		Engine->AudioDevice = D;
		// Rooted, like the level below, so that garbage collection can't take them during the
		// test.
		Engine->AddToRoot();
		UPackage* Pkg = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("SoundingActor%i"), C.SlotId));
		ULevel* Level = ULevel::CreateLevel(Pkg, NAME_None, Engine, 1);
		ASSERT_NE(Level, nullptr);
		Level->AddToRoot();
		AActor* Actor = Level->SpawnActor(AActor::StaticClass(), NAME_None, FVector(100, 0, 0));
		ASSERT_NE(Actor, nullptr);
		Actor->SoundRadius = 64;
		Actor->SoundVolume = 128;

		USound* S = MemorySound(TEXT("Hum"), Silence(44100), 22050, 1, 16);
		// An ambient-slot sound plays while it is its actor's ambient sound.
		Actor->AmbientSound = S;
		D->PlaySound(Actor, C.SlotId, S, Actor->Location, 1.f, 1000.f, 1.f, SOUND_Looping, 0.f);
		D->Schedule(0.01f);
		FSoundSource* Source = PlayingSourceOf(D, S);
		ASSERT_NE(Source, nullptr);
		ASSERT_EQ(Source->Actor, Actor);

		ASSERT_TRUE(Level->DestroyActor(Actor));
		// Disposes of the destroyed actor before the next frames run, so they would touch freed
		// memory if a source still pointed to it.
		Level->CleanupDestroyed(1);
		for (INT Frame = 0; Frame < 3; Frame++)
			D->Schedule(0.01f);
		for (INT i = 0; i < D->GetNumSources(); i++)
			EXPECT_EQ(D->GetSource(i)->Actor, nullptr);
		EXPECT_EQ(PlayingSourceOf(D, S) != nullptr, C.bPlaysOn != 0);
		if (C.bPlaysOn)
		{
			// The source keeps its own copy of the location, which outlives the actor.
			EXPECT_EQ(PlayingSourceOf(D, S)->Location, FVector(100, 0, 0));
		}

		// The links between engine, level and device are cut before the device goes, and the sound
		// is destroyed last, when no source can be using it.
		Engine->AudioDevice = nullptr;
		Level->Engine = nullptr;
		Level->RemoveFromRoot();
		Engine->RemoveFromRoot();
		DestroyDevice(D);
		appNetDestroyObject(S);
	}
}

// Bound again to the viewport it serves (as an abort to the entry level
// does), the device plays nothing of the level left behind: a looping sound
// stops and stays stopped on later frames.
TEST_F(FALAudioTest, BindingTheViewportAgainStopsTheOldLevelsSounds)
{
	UALAudioSubsystem* D = NewDevice(5);
	ASSERT_TRUE(D->Init());
	USound* Loop = MemorySound(TEXT("OldLevelLoop"), Silence(44100), 22050, 1, 16);
	USound* Once = MemorySound(TEXT("OldLevelOnce"), Silence(44100), 22050, 1, 16);
	D->PlaySound(nullptr, 0, Loop, FVector(0, 0, 0), 1.f, 100.f, 1.f, SOUND_NonPositional | SOUND_Looping, 0.f);
	// A slot of its own, so that neither sound replaces the other. It lasts a second, so it can't
	// have ended by itself in the frames below.
	D->PlaySound(nullptr, 8, Once, FVector(0, 0, 0), 1.f, 100.f, 1.f, SOUND_NonPositional, 0.f);
	D->Schedule(0.01f);
	ASSERT_EQ(PlayingCount(D), 2);
	// The same viewport is passed again on purpose: the device must not treat this as no change.
	D->SetViewport(D->GetViewport());
	EXPECT_EQ(PlayingCount(D), 0);
	// A stopped loop could be started again by a later frame, so the check is repeated after three
	// more.
	for (INT Frame = 0; Frame < 3; Frame++)
		D->Schedule(0.05f);
	EXPECT_EQ(PlayingCount(D), 0);
	EXPECT_EQ(PlayingSourceOf(D, Loop), nullptr);
}
