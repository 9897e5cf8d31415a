// The server's packing of channel 0's animation into SimAnim: the rate,
// frame and tween bytes, the one-frame rule, the clamps, what marks the
// actor dirty and when nothing is packed at all.
#include "ActorTestSupport.h"

using namespace ZrActorTest;

namespace
{
// Each test hands ReplicateAnim float values and reads back the bytes it leaves in SimAnim, along
// with bRepDirty. SetUp builds the state in which packing happens: a dedicated server and an actor
// with bSendSimAnim set. The tests then vary the numbers, the order of calls or one of those
// conditions. ReplicateAnim compares against what SimAnim already holds, so tests that need a
// known start reset SimAnim or bRepDirty before the call.
class FAnimPackingTest : public FActorTest
{
protected:
	AActor* A = nullptr;
	void SetUp() override
	{
		FActorTest::SetUp();
		Info->NetMode = NM_DedicatedServer;
		A = Spawn<AActor>();
		A->bSendSimAnim = 1;
	}
};
} // namespace

TEST_F(FAnimPackingTest, BytesFromRateFrameAndTween)
{
	// The expected bytes follow (rate + 4) * 31, (frame + 1) * 127 and tween * 4, cut to whole
	// numbers after clamping. Rate 1 gives 5 * 31 = 155, frame 0.5 gives 190.5 and so 190, tween
	// 10 gives 40. A LastFrame of 0 packs as rate 0, which is 124, whatever rate was passed.
	const struct
	{
		const char* Name;
		FLOAT Rate, Frame, Tween, LastFrame;
		INT RateByte, FrameByte, TweenByte;
	} Cases[] = {
	    {"rate 1", 1.f, 0.f, 0.f, 0.9f, 155, 127, 0},
	    {"rate 5 packs like 4", 5.f, 0.f, 0.f, 0.9f, 248, 127, 0},
	    {"rate 4", 4.f, 0.f, 0.f, 0.9f, 248, 127, 0},
	    {"rate -4", -4.f, 0.f, 0.f, 0.9f, 0, 127, 0},
	    {"rate -9 packs like -4", -9.f, 0.f, 0.f, 0.9f, 0, 127, 0},
	    {"rate 0", 0.f, 0.f, 0.f, 0.9f, 124, 127, 0},
	    {"one-frame sequence", 2.5f, 0.f, 0.f, 0.f, 124, 127, 0},
	    {"frame 0.5", 1.f, 0.5f, 0.f, 0.9f, 155, 190, 0},
	    {"frame -1", 1.f, -1.f, 0.f, 0.9f, 155, 0, 0},
	    {"frame 3 packs like 1", 1.f, 3.f, 0.f, 0.9f, 155, 254, 0},
	    {"tween 10", 1.f, 0.f, 10.f, 0.9f, 155, 127, 40},
	    {"tween 63", 1.f, 0.f, 63.f, 0.9f, 155, 127, 252},
	    {"tween 100 packs like 63", 1.f, 0.f, 100.f, 0.9f, 155, 127, 252},
	    {"tween -1 packs like 0", 1.f, 0.f, -1.f, 0.9f, 155, 127, 0},
	    {"rate not a number", std::numeric_limits<FLOAT>::quiet_NaN(), 0.f, 0.f, 0.9f, 0, 127, 0},
	};
	for (const auto& C : Cases)
	{
		A->SimAnim = FAnimRep();
		A->ReplicateAnim(0, FName(TEXT("Walk")), C.Rate, C.Frame, C.Tween, C.LastFrame, 1);
		EXPECT_EQ(A->SimAnim.AnimSequence, FName(TEXT("Walk"))) << C.Name;
		EXPECT_EQ(INT(A->SimAnim.AnimRate), C.RateByte) << C.Name;
		EXPECT_EQ(INT(A->SimAnim.AnimFrame), C.FrameByte) << C.Name;
		EXPECT_EQ(INT(A->SimAnim.TweenRate), C.TweenByte) << C.Name;
		EXPECT_TRUE(A->SimAnim.bAnimLoop) << C.Name;
	}
}

// A new sequence, rate byte or loop flag marks the actor dirty; a new frame
// or tween alone is stored without marking it.
TEST_F(FAnimPackingTest, OnlySequenceRateAndLoopMarkDirty)
{
	// The first call turns the sequence from None to Walk, so it must mark the actor dirty. It
	// also stores the values the table's first row repeats.
	A->ReplicateAnim(0, FName(TEXT("Walk")), 1.f, 0.f, 0.f, 0.9f, 0);
	EXPECT_TRUE(A->bRepDirty);
	// The rows run in order on one actor, each compared with what the row before stored, so
	// reordering them changes the expected flags. Rate 1.01 gives 5.01 * 31 = 155.31, still byte
	// 155, while rate 2 gives 186.
	const struct
	{
		const char* Name;
		const TCHAR* Sequence;
		FLOAT Rate, Frame, Tween;
		UBOOL bLoop, bDirty;
	} Cases[] = {
	    {"same again", TEXT("Walk"), 1.f, 0.f, 0.f, 0, 0},
	    {"new frame", TEXT("Walk"), 1.f, 0.5f, 0.f, 0, 0},
	    {"new tween", TEXT("Walk"), 1.f, 0.5f, 10.f, 0, 0},
	    {"rate within one byte step", TEXT("Walk"), 1.01f, 0.5f, 10.f, 0, 0},
	    {"new rate", TEXT("Walk"), 2.f, 0.5f, 10.f, 0, 1},
	    {"new loop flag", TEXT("Walk"), 2.f, 0.5f, 10.f, 1, 1},
	    {"new sequence", TEXT("Run"), 2.f, 0.5f, 10.f, 1, 1},
	};
	for (const auto& C : Cases)
	{
		// Cleared by hand, because a flag left from the previous row would hide a row that marks
		// nothing.
		A->bRepDirty = 0;
		A->ReplicateAnim(0, FName(C.Sequence), C.Rate, C.Frame, C.Tween, 0.9f, C.bLoop);
		EXPECT_EQ(A->bRepDirty != 0, C.bDirty != 0) << C.Name;
		EXPECT_EQ(A->SimAnim.AnimSequence, FName(C.Sequence)) << C.Name;
		EXPECT_EQ(INT(A->SimAnim.AnimFrame), appTrunc((C.Frame + 1.f) * 127.f)) << C.Name;
		EXPECT_EQ(INT(A->SimAnim.TweenRate), appTrunc(C.Tween * 4.f)) << C.Name;
	}
}

// Nothing is packed for another channel, without bSendSimAnim, in a
// standalone game or on a client.
TEST_F(FAnimPackingTest, NothingOffTheServersFirstChannel)
{
	const struct
	{
		const char* Name;
		INT Channel;
		UBOOL bSendSimAnim;
		BYTE NetMode;
	} Cases[] = {
	    {"channel 1", 1, 1, NM_DedicatedServer},
	    {"no bSendSimAnim", 0, 0, NM_DedicatedServer},
	    {"standalone", 0, 1, NM_Standalone},
	    {"client", 0, 1, NM_Client},
	};
	for (const auto& C : Cases)
	{
		// A fresh SimAnim makes the zero checks below mean that nothing was written, not even the
		// 124 that rate 0 would pack to.
		A->SimAnim = FAnimRep();
		A->bRepDirty = 0;
		A->bSendSimAnim = C.bSendSimAnim;
		Info->NetMode = C.NetMode;
		A->ReplicateAnim(C.Channel, FName(TEXT("Walk")), 1.f, 0.5f, 10.f, 0.9f, 1);
		EXPECT_EQ(A->SimAnim.AnimSequence, FName(NAME_None)) << C.Name;
		EXPECT_EQ(INT(A->SimAnim.AnimRate), 0) << C.Name;
		EXPECT_EQ(INT(A->SimAnim.AnimFrame), 0) << C.Name;
		EXPECT_FALSE(A->bRepDirty) << C.Name;
	}
	// A listen server packs.
	A->bSendSimAnim = 1;
	// The last row left the net mode at client, so both conditions are put back before the call
	// that must pack.
	Info->NetMode = NM_ListenServer;
	A->ReplicateAnim(0, FName(TEXT("Walk")), 1.f, 0.5f, 10.f, 0.9f, 1);
	EXPECT_EQ(INT(A->SimAnim.AnimRate), 155);
}
