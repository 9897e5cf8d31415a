// Groups and procedural sounds (picks by weight, pitch and duration,
// nesting bounds), the "PS2" period, and the WAV reductions with the
// header, loop and chunk rewrites that follow them.
#include "EngineTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using ZrTest::FNamedLinesPass;

// Builds small sounds and WAV blocks in memory and checks how they play, how long they last and
// how they shrink. The sound tests make transient objects through NewSound, which prepares the
// object system and the engine classes first, then link them into groups and procedural sounds and
// follow RenderSoundPlay down to the sound it picks. The reduction tests read a block into
// FWaveModInfo, reduce it, let UpdateWaveData fit the array to the result, and read the block
// again to compare header and data.
template <typename T> T* NewSound(const TCHAR* Name)
{
	ZrEngineTest::EnsureObjects();
	RegisterEngineClasses();
	return ConstructObject<T>(T::StaticClass(), UObject::GetTransientPackage(), FName(Name));
}

// A plain sound of Seconds of silence, mono 16-bit at 22050 Hz.
USound* PlainSound(const TCHAR* Name, FLOAT Seconds, FLOAT Weight = 1.f)
{
	USound* S = NewSound<USound>(Name);
	// The cast cuts to whole samples before doubling, so the byte count stays even: 0.1 s gives
	// 2205 samples and 4410 bytes.
	std::vector<BYTE> Pcm(size_t(Seconds * 22050) * 2, 0);
	appWriteWave(S->Data, Pcm.data(), INT(Pcm.size()), 22050, 1, 16);
	S->Weight = Weight;
	return S;
}

// A 16-bit mono WAV of the given samples with one loop and a chunk after
// the data.
TArray<BYTE> LoopedWave(const std::vector<SWORD>& Samples, INT Rate, DWORD LoopStart, DWORD LoopEnd)
{
	TArray<BYTE> B;
	appWriteWave(B, Samples.data(), INT(Samples.size() * 2), Rate, 1, 16);
	// The body of a "smpl" chunk is 36 fixed bytes, with the loop count at 28, then one 24-byte
	// record per loop, with start at 8 and end at 12 of the record.
	std::vector<BYTE> Body(36 + 24, 0);
	auto Put = [&](size_t At, DWORD V) { appMemcpy(&Body[At], &V, 4); };
	Put(28, 1);
	Put(36 + 8, LoopStart);
	Put(36 + 12, LoopEnd);
	const INT At = B.Num();
	B.AddZeroed(8 + INT(Body.size()));
	appMemcpy(&B(At), "smpl", 4);
	const DWORD Size = DWORD(Body.size());
	appMemcpy(&B(At + 4), &Size, 4);
	appMemcpy(&B(At + 8), Body.data(), Body.size());
	// The RIFF size counts all bytes after its own 8-byte header. appWriteWave set it before the
	// chunk was added, so it is written again here.
	const DWORD Riff = DWORD(B.Num() - 8);
	appMemcpy(&B(4), &Riff, 4);
	return B;
}
} // namespace

TEST(SoundGroup, PicksItsMembersByWeight)
{
	USoundGroup* Group = NewSound<USoundGroup>(TEXT("WeightedGroup"));
	USound* A = PlainSound(TEXT("WeightA"), 0.1f, 1.f);
	USound* B = PlainSound(TEXT("WeightB"), 0.1f, 1.f);
	USound* C = PlainSound(TEXT("WeightC"), 0.1f, 2.f);
	Group->Sounds.AddItem(A);
	Group->Sounds.AddItem(B);
	Group->Sounds.AddItem(C);
	// A fixed seed repeats the same draws on every run. Weights 1, 1 and 2 of a total of 4 expect
	// 2500, 2500 and 5000 picks of 10000; the tolerance of 200 is at least four standard
	// deviations.
	appSRandInit(1234);
	INT Counts[3] = {0, 0, 0};
	for (INT i = 0; i < 10000; i++)
	{
		FLOAT Volume = 1.f, Pitch = 1.f;
		USound* Picked = Group->RenderSoundPlay(&Volume, &Pitch);
		// Whatever is neither A nor B counts as C, so a wrong pick would show as a surplus in the
		// third count.
		Counts[Picked == A ? 0 : Picked == B ? 1 : 2]++;
		EXPECT_EQ(Group->RenderedSound, Picked);
	}
	EXPECT_NEAR(Counts[0], 2500, 200);
	EXPECT_NEAR(Counts[1], 2500, 200);
	EXPECT_NEAR(Counts[2], 5000, 200);
	EXPECT_TRUE(Group->IsValid());
	// The three members last equally long, so the answer does not depend on which one the group
	// asks.
	EXPECT_FLOAT_EQ(Group->GetDuration(), A->GetDuration());

	// All weights 0: always the first member.
	for (USound* S : {A, B, C})
		S->Weight = 0.f;
	for (INT i = 0; i < 100; i++)
	{
		FLOAT Volume = 1.f, Pitch = 1.f;
		EXPECT_EQ(Group->RenderSoundPlay(&Volume, &Pitch), A);
	}
}

TEST(SoundGroup, AnEmptyGroupWarnsAndIsNotValid)
{
	FNamedLinesPass Pass;
	USoundGroup* Group = NewSound<USoundGroup>(TEXT("EmptyGroup"));
	ZrTest::FLogCapture Log;
	FLOAT Volume = 1.f, Pitch = 1.f;
	// An empty group gives itself back instead of null, so callers find out through IsValid.
	EXPECT_EQ(Group->RenderSoundPlay(&Volume, &Pitch), Group);
	EXPECT_TRUE(Log.Has("Warning: SoundGroup EmptyGroup has no members!"));
	EXPECT_FALSE(Group->IsValid());
	EXPECT_EQ(Group->GetDuration(), 0.f);
	EXPECT_EQ(Group->GetRadius(), 0.f);
}

TEST(ProceduralSound, PitchChangesTheDurationAndComposesWithGroups)
{
	USound* Base = PlainSound(TEXT("ProcBase"), 1.f);
	UProceduralSound* Proc = NewSound<UProceduralSound>(TEXT("HalfPitch"));
	Proc->BaseSound = Base;
	// The modification is a percentage: -50 turns pitch 1 into 0.5, and 1 second at half pitch
	// lasts 2 seconds. Below, -150 would give -0.5 and ends at 0, while 100 gives 2.
	Proc->PitchModification = -50.f;
	FLOAT Volume = 0.7f, Pitch = 1.f;
	EXPECT_EQ(Proc->RenderSoundPlay(&Volume, &Pitch), Base);
	EXPECT_FLOAT_EQ(Pitch, 0.5f);
	EXPECT_FLOAT_EQ(Volume, 0.7f);
	EXPECT_FLOAT_EQ(Proc->GetDuration(), 2.f);

	// A rendered pitch of 0 or below plays at pitch 0 and lasts nothing.
	Proc->PitchModification = -150.f;
	Pitch = 1.f;
	Proc->RenderSoundPlay(&Volume, &Pitch);
	EXPECT_EQ(Pitch, 0.f);
	EXPECT_EQ(Proc->GetDuration(), 0.f);

	// A procedural sound of a group picks a member on every play.
	USoundGroup* Group = NewSound<USoundGroup>(TEXT("ProcGroup"));
	USound* Other = PlainSound(TEXT("ProcOther"), 1.f);
	Group->Sounds.AddItem(Base);
	Group->Sounds.AddItem(Other);
	Proc->BaseSound = Group;
	Proc->PitchModification = 100.f;
	appSRandInit(7);
	INT SawBase = 0, SawOther = 0;
	for (INT i = 0; i < 50; i++)
	{
		// Pitch is read and written through the pointer, so each play has to start from 1 again
		// for the expected 2.
		Pitch = 1.f;
		USound* Picked = Proc->RenderSoundPlay(&Volume, &Pitch);
		EXPECT_FLOAT_EQ(Pitch, 2.f);
		SawBase += Picked == Base;
		SawOther += Picked == Other;
	}
	EXPECT_GT(SawBase, 0);
	EXPECT_GT(SawOther, 0);
}

TEST(ProceduralSound, CyclesEndAtTheNestingBound)
{
	FNamedLinesPass Pass;
	// A procedural sound of itself, and two groups holding each other.
	UProceduralSound* Self = NewSound<UProceduralSound>(TEXT("SelfProc"));
	// The shortest cycle: validity and duration both follow BaseSound, and without a bound they
	// would recurse until the stack ran out.
	Self->BaseSound = Self;
	EXPECT_FALSE(Self->IsValid());
	EXPECT_EQ(Self->GetDuration(), 0.f);

	USoundGroup* G1 = NewSound<USoundGroup>(TEXT("CycleG1"));
	USoundGroup* G2 = NewSound<USoundGroup>(TEXT("CycleG2"));
	UProceduralSound* P = NewSound<UProceduralSound>(TEXT("CycleP"));
	// The cycle runs G1, P, G2 and back to G1, so it passes through both kinds of sound.
	G1->Sounds.AddItem(P);
	P->BaseSound = G2;
	G2->Sounds.AddItem(G1);
	FLOAT Volume = 1.f, Pitch = 1.f;
	USound* Out = G1->RenderSoundPlay(&Volume, &Pitch);
	// Which sound comes out is left open; it must only exist and be invalid.
	ASSERT_NE(Out, nullptr);
	EXPECT_FALSE(Out->IsValid());
	EXPECT_FALSE(G1->IsValid());
	// Load has no result to compare. The check is that it returns at all.
	G1->Load();
	EXPECT_EQ(G1->GetDuration(), 0.f);

	// Seven levels of nesting still play.
	USound* Leaf = PlainSound(TEXT("DeepLeaf"), 0.5f);
	USound* Top = Leaf;
	// Wrap0 holds the leaf and Wrap6 ends up as Top, so a play passes seven procedural sounds
	// before it reaches the leaf.
	for (INT i = 0; i < 7; i++)
	{
		UProceduralSound* Wrap = NewSound<UProceduralSound>(*FString::Printf(TEXT("Wrap%i"), i));
		Wrap->BaseSound = Top;
		Top = Wrap;
	}
	EXPECT_TRUE(Top->IsValid());
	EXPECT_EQ(Top->RenderSoundPlay(&Volume, &Pitch), Leaf);
}

TEST(SoundPeriod, APs2SoundTakesItsDurationFromBytesFourToSeven)
{
	const struct
	{
		// Bytes 4 to 7 hold a big-endian float: 40 20 00 00 has exponent 1 and mantissa 1.25,
		// which is 2.5. Too few bytes, a value that is not finite or a negative one gives 0.
		std::vector<BYTE> Bytes;
		FLOAT Seconds;
	} Cases[] = {
	    {{0, 0, 0, 0, 0x40, 0x20, 0, 0}, 2.5f},                // 2.5 big-endian
	    {{0, 0, 0, 0, 0x40, 0x20, 0}, 0.f},                    // 7 bytes
	    {{0, 0, 0, 0, 0x7f, 0xc0, 0, 0}, 0.f},                 // NaN
	    {{0, 0, 0, 0, 0x7f, 0x80, 0, 0}, 0.f},                 // infinity
	    {{0, 0, 0, 0, 0xbf, 0x80, 0, 0, 9, 9}, 0.f},           // -1
	};
	for (const auto& C : Cases)
	{
		USound* S = NewSound<USound>(TEXT("Ps2Sound"));
		S->FileType = FName(TEXT("PS2"));
		S->Data.Empty();
		S->Data.Add(INT(C.Bytes.size()));
		appMemcpy(S->Data.GetData(), C.Bytes.data(), C.Bytes.size());
		EXPECT_FLOAT_EQ(S->GetDuration(), C.Seconds);
	}
}

TEST(WaveReductions, EachRateAndDepthTakesItsReduction)
{
	// The reduction FSoundData::Load picks is the one named here; each
	// leaves the header matching its data.
	const struct
	{
		INT Rate, Bits;
		void (FWaveModInfo::*Reduce)();
		// Halving the rate and halving the depth each divide the data by 2, so doing both divides
		// it by 4: 8000 bytes at 44100 Hz and 16 bits become 2000 at 22050 Hz and 8 bits.
		INT NewRate, NewBits, NewSizeDivisor;
	} Cases[] = {
	    {11025, 16, &FWaveModInfo::Reduce16to8, 11025, 8, 2},
	    {22050, 8, &FWaveModInfo::HalveData, 11025, 8, 2},
	    {44100, 16, &FWaveModInfo::HalveReduce16to8, 22050, 8, 4},
	    {22050, 16, &FWaveModInfo::HalveData, 11025, 16, 2},
	};
	for (const auto& C : Cases)
	{
		// Packs rate and depth into one readable number, such as 4410016 for 44100 Hz at 16 bits.
		SCOPED_TRACE(C.Rate * 100 + C.Bits);
		const INT Samples = 4000;
		std::vector<BYTE> Pcm(size_t(Samples) * (C.Bits / 8));
		for (size_t i = 0; i < Pcm.size(); i++)
			Pcm[i] = BYTE(i);
		TArray<BYTE> B;
		appWriteWave(B, Pcm.data(), INT(Pcm.size()), C.Rate, 1, C.Bits);
		const INT OldBytes = B.Num();
		FWaveModInfo Info;
		ASSERT_TRUE(Info.ReadWaveInfo(B));
		(Info.*C.Reduce)();
		EXPECT_TRUE(Info.Reduced);
		ASSERT_TRUE(Info.UpdateWaveData(B));
		// Only the sample data may shrink; the 44 bytes before it stay. For the divisor 4 that is
		// 8044 - 8000 + 2000 = 2044.
		EXPECT_EQ(B.Num(), OldBytes - INT(Pcm.size()) + INT(Pcm.size()) / C.NewSizeDivisor);
		FWaveModInfo Again;
		ASSERT_TRUE(Again.ReadWaveInfo(B));
		EXPECT_EQ(Again.SamplesPerSec(), DWORD(C.NewRate));
		EXPECT_EQ(Again.BitsPerSample(), DWORD(C.NewBits));
		EXPECT_EQ(Again.SampleDataSize, Pcm.size() / C.NewSizeDivisor);
		EXPECT_EQ(FWaveModInfo::ReadDword(B.GetData() + 4), DWORD(B.Num() - 8));
		EXPECT_EQ(FWaveModInfo::ReadDword(Again.pAvgBytesPerSec), DWORD(C.NewRate * C.NewBits / 8));
	}
}

TEST(WaveReductions, FullScaleAndSilenceKeepTheirLevel)
{
	const struct
	{
		SWORD In;
		SWORD Halved;
		// 8-bit samples are unsigned with silence at 128, so the top byte of the 16-bit value
		// moves up by 128: 32767 gives 127 + 128 = 255 and -32768 gives 0.
		BYTE Reduced;
	} Cases[] = {{32767, 32767, 255}, {-32768, -32768, 0}, {0, 0, 128}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.In);
		const std::vector<SWORD> Samples(64, C.In);
		// Kind 0 halves the rate, 1 halves the depth and 2 does both. The input is constant, so
		// mixing neighbouring samples must not change the level or overflow at full scale.
		for (INT Kind = 0; Kind < 3; Kind++)
		{
			TArray<BYTE> B;
			appWriteWave(B, Samples.data(), INT(Samples.size() * 2), 44100, 1, 16);
			FWaveModInfo Info;
			ASSERT_TRUE(Info.ReadWaveInfo(B));
			if (Kind == 0)
			{
				Info.HalveData();
				for (INT i = 0; i < 32; i++)
				{
					SWORD V;
					appMemcpy(&V, Info.SampleDataStart + 2 * i, 2);
					ASSERT_EQ(V, C.Halved) << i;
				}
			}
			else
			{
				Kind == 1 ? Info.Reduce16to8() : Info.HalveReduce16to8();
				// Both kinds leave one byte per sample: all 64 when only the depth changes, 32
				// when the rate is halved too.
				const INT Out = Kind == 1 ? 64 : 32;
				for (INT i = 0; i < Out; i++)
					ASSERT_NEAR(Info.SampleDataStart[i], C.Reduced, 1) << Kind << " " << i;
			}
		}
	}
}

TEST(WaveReductions, LoopsFollowTheNewRateAndLaterChunksMoveDown)
{
	const std::vector<SWORD> Samples(4410, 100);
	const struct
	{
		void (FWaveModInfo::*Reduce)();
		// Loop points count samples, not bytes. Half the rate turns 1000 to 2000 into 500 to 1000,
		// the same moments in time, while a change of depth alone leaves them.
		DWORD Start, End;
	} Cases[] = {{&FWaveModInfo::HalveReduce16to8, 500, 1000}, {&FWaveModInfo::Reduce16to8, 1000, 2000}};
	for (const auto& C : Cases)
	{
		TArray<BYTE> B = LoopedWave(Samples, 44100, 1000, 2000);
		FWaveModInfo Info;
		ASSERT_TRUE(Info.ReadWaveInfo(B));
		ASSERT_EQ(Info.SampleLoopsNum, 1);
		(Info.*C.Reduce)();
		// The "smpl" chunk lies after the data and has to follow it down. HalveReduce16to8 leaves
		// 2205 data bytes, an odd count, so finding the loop again also shows that writer and
		// reader agree on where the next chunk starts.
		Info.UpdateWaveData(B);
		FWaveModInfo Again;
		ASSERT_TRUE(Again.ReadWaveInfo(B));
		ASSERT_NE(Again.pSampleLoop, nullptr);
		EXPECT_EQ(FWaveModInfo::ReadDword(Again.pSampleLoop + 8), C.Start);
		EXPECT_EQ(FWaveModInfo::ReadDword(Again.pSampleLoop + 12), C.End);
	}
}

TEST(WaveReductions, TheNoiseGateSilencesOnlyLongQuietRuns)
{
	// 11025 Hz: runs of 860 quiet samples or more become 128; a loud
	// sample inside the first 32 of a run does not end it.
	std::vector<BYTE> Pcm(3000, 140);
	for (INT i = 0; i < 100; i++)
		Pcm[size_t(i)] = 200;
	// The run starts at 100, so this is its sample 10, inside the first 32. The run therefore
	// counts as 100 to 999, 900 samples, and is silenced with the click.
	Pcm[110] = 200; // a click early in the long run
	// Loudness is the distance from 128 in either direction, so 20 is as much a loud sample as 200
	// and ends the run.
	for (INT i = 1000; i < 1100; i++)
		Pcm[size_t(i)] = 20;
	// 1100..1599 is a short run (500), then loud, then a long run to the end.
	for (INT i = 1600; i < 1700; i++)
		Pcm[size_t(i)] = 230;
	TArray<BYTE> B;
	appWriteWave(B, Pcm.data(), INT(Pcm.size()), 11025, 1, 8);
	FWaveModInfo Info;
	ASSERT_TRUE(Info.ReadWaveInfo(B));
	Info.NoiseGateFilter();
	const BYTE* D = Info.SampleDataStart;
	EXPECT_EQ(D[50], 200);
	EXPECT_EQ(D[105], 128);
	EXPECT_EQ(D[110], 128);
	EXPECT_EQ(D[999], 128);
	EXPECT_EQ(D[1050], 20);
	// The run of 500 is below 860 and keeps its 140, although the same value became 128 in the
	// long runs.
	EXPECT_EQ(D[1300], 140);
	EXPECT_EQ(D[1650], 230);
	// The last run, 1700 to 2999, is closed by the end of the data and not by a loud sample.
	EXPECT_EQ(D[2999], 128);
}
