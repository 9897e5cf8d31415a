// The WAV reader on whole and damaged blocks: what it finds, what it
// refuses and with which reason, and that it never reads past the block.
#include "Engine.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// A mono 16-bit WAV of Samples samples at Rate, sample i = i * 7.
TArray<BYTE> WaveBlock(INT Samples = 100, INT Rate = 22050, INT Channels = 1, INT Bits = 16)
{
	// The defaults give 100 * 1 * 2 = 200 bytes of samples; with the 44 bytes of headers the block
	// is 244 bytes long.
	std::vector<BYTE> Pcm(size_t(Samples) * Channels * (Bits / 8));
	for (size_t i = 0; i < Pcm.size(); i++)
		Pcm[i] = BYTE(i * 7);
	TArray<BYTE> Out;
	appWriteWave(Out, Pcm.data(), INT(Pcm.size()), Rate, Channels, Bits);
	return Out;
}

// Overwrites four bytes that must already be in the block; it does not grow the array.
void Put32(TArray<BYTE>& B, INT At, DWORD V)
{
	appMemcpy(&B(At), &V, 4);
}

// Inserts a chunk of Id with Body before the byte at At.
void InsertChunk(TArray<BYTE>& B, INT At, const char* Id, const std::vector<BYTE>& Body, SQWORD StatedSize = -1)
{
	// StatedSize lets the header claim another size than Body has. It is 64 bits wide so that
	// 0xfffffff7 stays positive and is not taken for the default -1. The RIFF size at byte 4 keeps
	// its old value, so a chunk added at the end lies beyond it.
	TArray<BYTE> Chunk;
	Chunk.AddZeroed(8 + INT(Body.size()));
	appMemcpy(&Chunk(0), Id, 4);
	Put32(Chunk, 4, DWORD(StatedSize >= 0 ? StatedSize : INT(Body.size())));
	for (size_t i = 0; i < Body.size(); i++)
		Chunk(8 + INT(i)) = Body[i];
	B.Insert(At, Chunk.Num());
	for (INT i = 0; i < Chunk.Num(); i++)
		B(At + i) = Chunk(i);
}

using ZrTest::FNamedLinesPass;
} // namespace

TEST(WaveReader, ReadsTheLayoutOfAPcmBlock)
{
	TArray<BYTE> B = WaveBlock(100, 22050);
	FWaveModInfo Info;
	ASSERT_TRUE(Info.ReadWaveInfo(B));
	EXPECT_EQ(Info.SamplesPerSec(), 22050u);
	EXPECT_EQ(Info.Channels(), 1u);
	EXPECT_EQ(Info.BitsPerSample(), 16u);
	EXPECT_EQ(Info.SampleDataSize, 200u);
	EXPECT_EQ(Info.SampleDataStart, B.GetData() + 44);
	EXPECT_EQ(Info.SampleDataEnd, B.GetData() + 244);
	EXPECT_EQ(Info.SampleLoopsNum, 0);
}

TEST(WaveReader, DamagedBlocksAreRefusedWithAReason)
{
	struct FCase
	{
		const char* Name;
		// The damage goes by fixed offsets: "WAVE" at 8, "fmt " at 12 with its size at 16 and
		// format tag at 20, "data" at 36 with its size at 40, samples from 44.
		std::function<void(TArray<BYTE>&)> Damage;
		const char* Failure; // null: read
	} Cases[] = {
	    {"Empty", [](TArray<BYTE>& B) { B.Empty(); }, "not a RIFF WAVE block"},
	    {"ElevenBytes", [](TArray<BYTE>& B) { B.Remove(11, B.Num() - 11); }, "not a RIFF WAVE block"},
	    {"NotWave", [](TArray<BYTE>& B) { B(8) = 'X'; }, "not a RIFF WAVE block"},
	    {"NoFmt", [](TArray<BYTE>& B) { B(12) = 'x'; }, "no fmt chunk"},
	    {"FmtSizeBelow16", [](TArray<BYTE>& B) { Put32(B, 16, 8); }, "fmt chunk too short"},
	    {"FmtCutByTheEnd", [](TArray<BYTE>& B) { B.Remove(30, B.Num() - 30); }, "fmt chunk too short"},
	    {"NoData", [](TArray<BYTE>& B) { B(36) = 'D'; }, "no data chunk"},
	    {"DataHeaderCut", [](TArray<BYTE>& B) { B.Remove(40, B.Num() - 40); }, "no data chunk"},
	    {"NotPcm", [](TArray<BYTE>& B) { B(20) = 2; }, "not PCM"},
	    {"Extensible", [](TArray<BYTE>& B) { B(20) = 0xfe, B(21) = 0xff; }, "not PCM"},
	    // A chunk before "fmt " whose size points past the block ends the
	    // walk instead of wrapping.
	    {"HugeChunkFirst",
	     [](TArray<BYTE>& B) {
		     // The chunk body starts at 20. Rounded up to even the size is 0xfffffff8, and 20 plus
		     // that wraps in 32 bits to 12, the chunk itself, so a wrapping walk would never end.
		     InsertChunk(B, 12, "junk", {1, 2}, 0xfffffff7);
	     },
	     "no fmt chunk"},
	    {"OddChunkFirst",
	     [](TArray<BYTE>& B) {
		     // The stated size is 3 and the fourth byte is padding. The walk has to round up to
		     // find "fmt " at 12 + 8 + 4 = 24.
		     InsertChunk(B, 12, "junk", {1, 2, 3, 0}, 3);
	     },
	     nullptr},
	    {"DataTooBig", [](TArray<BYTE>& B) { Put32(B, 40, 0x7fffffff); }, nullptr},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// Each case damages a fresh block, so no damage carries over to the next.
		TArray<BYTE> B = WaveBlock();
		C.Damage(B);
		FWaveModInfo Info;
		FNamedLinesPass Pass;
		ZrTest::FLogCapture Log;
		const UBOOL Read = Info.ReadWaveInfo(B);
		EXPECT_EQ(Read, C.Failure == nullptr);
		if (C.Failure)
			EXPECT_EQ(ZrTest::Narrow(Info.Failure), C.Failure);
		else
			EXPECT_LE(Info.SampleDataEnd, B.GetData() + B.Num());
	}
}

TEST(WaveReader, ADataChunkLongerThanTheBlockIsCutWithAWarning)
{
	TArray<BYTE> B = WaveBlock(100);
	// Claims 1000 bytes where only 244 - 44 = 200 follow.
	Put32(B, 40, 1000);
	FWaveModInfo Info;
	FNamedLinesPass Pass;
	ZrTest::FLogCapture Log;
	ASSERT_TRUE(Info.ReadWaveInfo(B));
	EXPECT_EQ(Info.SampleDataSize, 200u);
	// The reader also writes the cut size back into the block, so ReadWaveInfo can change the
	// array it is given.
	EXPECT_EQ(FWaveModInfo::ReadDword(&B(40)), 200u);
	EXPECT_TRUE(Log.Has("Warning: Wave data chunk is too big!"));
}

TEST(WaveReader, FindsTheFirstLoopOfASamplerChunk)
{
	TArray<BYTE> B = WaveBlock(100);
	std::vector<BYTE> Smpl(36 + 24, 0);
	Smpl[28] = 1;       // one loop
	Smpl[36 + 8] = 10;  // start
	Smpl[36 + 12] = 90; // end
	InsertChunk(B, B.Num(), "smpl", Smpl);
	FWaveModInfo Info;
	ASSERT_TRUE(Info.ReadWaveInfo(B));
	EXPECT_EQ(Info.SampleLoopsNum, 1);
	ASSERT_NE(Info.pSampleLoop, nullptr);
	EXPECT_EQ(FWaveModInfo::ReadDword(Info.pSampleLoop + 8), 10u);
	EXPECT_EQ(FWaveModInfo::ReadDword(Info.pSampleLoop + 12), 90u);

	// A count of loops whose record does not fit is no loop.
	TArray<BYTE> Short = WaveBlock(100);
	// 40 bytes hold the 36 fixed ones and only 4 of the 24 of a loop record.
	InsertChunk(Short, Short.Num(), "smpl", std::vector<BYTE>(Smpl.begin(), Smpl.begin() + 40));
	// The body is the last 40 bytes of the block, and its loop count is at 28.
	Short(Short.Num() - 40 + 28) = 5;
	// Info still holds the loop of the first block, so this read also has to clear the old count
	// and pointer.
	ASSERT_TRUE(Info.ReadWaveInfo(Short));
	EXPECT_EQ(Info.SampleLoopsNum, 0);
	EXPECT_EQ(Info.pSampleLoop, nullptr);
}

TEST(WaveReader, ThePeriodOfASoundFollowsItsData)
{
	struct FCase
	{
		INT Samples, Rate, Bits;
		// The period is samples divided by rate, whatever the depth: 11025 / 44100 = 0.25.
		FLOAT Seconds;
	} Cases[] = {{22050, 22050, 16, 1.f}, {11025, 44100, 16, 0.25f}, {8000, 8000, 8, 1.f}};
	for (const FCase& C : Cases)
	{
		FSoundData Data;
		// The cast selects the assignment of the array base, so only the bytes of the sound data
		// are replaced.
		static_cast<TArray<BYTE>&>(Data) = WaveBlock(C.Samples, C.Rate, 1, C.Bits);
		EXPECT_FLOAT_EQ(Data.GetPeriod(), C.Seconds);
	}
	FSoundData Damaged;
	static_cast<TArray<BYTE>&>(Damaged) = WaveBlock();
	// Changes the format tag from PCM's 1 to 3, so the block is refused and the period is 0.
	Damaged(20) = 3;
	EXPECT_EQ(Damaged.GetPeriod(), 0.f);
}
