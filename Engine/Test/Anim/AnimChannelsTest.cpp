// Animation channels of skeletal mesh instances: making channels, starting
// sequences (one-shot, loop, tween), advancing them with their notifies and
// sequence ends, the queries and setters, blends and bone controllers.
#include "AnimTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ZrAnimTest;

namespace
{
// Drives one kit-built actor per test through PlayAnim and UpdateAnimation and checks the channel
// state its mesh instance keeps. AnimFrame is a fraction of the sequence, so a 10-frame sequence
// has its last frame at 1 - 1/10 = 0.9, and a negative AnimFrame means the channel is still
// tweening towards frame 0. A play has to come first, since it sets the sequence and rates that
// the next update advances. The tests run their steps in order on the same channels, so the
// expected numbers build on the frame, rate or alpha left by the step before.
class AnimChannels : public FAnimWorld
{
};
// These are macros so that the FName is built at each use inside a running test, not during static
// initialization.
#define NTen FName(TEXT("Ten"))
#define NFive FName(TEXT("Five"))
#define NOne FName(TEXT("One"))
} // namespace

TEST_F(AnimChannels, ValidateMakesChannelsUpTo256)
{
	AActor* A = NewAnimActor();
	USkeletalMeshInstance* I = Inst(A);
	EXPECT_EQ(I->GetAnimChannelCount(), 0);
	EXPECT_TRUE(I->ValidateAnimChannel(256));
	// Channels are indexed from 0, so asking for channel 256 grows the array to 257 entries, and
	// the ones in between are made too. A refused index leaves the size alone.
	EXPECT_EQ(I->Channels.Num(), 257);
	EXPECT_FALSE(I->ValidateAnimChannel(257));
	EXPECT_FALSE(I->ValidateAnimChannel(-1));
	EXPECT_EQ(I->Channels.Num(), 257);
	EXPECT_EQ(I->Channels(200).AnimSequence, NAME_None);
	EXPECT_EQ(I->Channels(200).LinkupIndex, 0);
}

TEST_F(AnimChannels, InvalidChannelIsLogged)
{
	AActor* A = NewAnimActor();
	USkeletalMeshInstance* I = Inst(A);
	EXPECT_FALSE(A->PlayAnim(-1, NTen, 1.f, 0.f, 0));
	EXPECT_FALSE(A->PlayAnim(300, NTen, 1.f, 0.f, 0));
	EXPECT_TRUE(Log->Has(std::string("Log: Invalid active channel: [300] for MeshInstance [") + Narrow(I->GetName()) + "]"));
	// Channel 0 is valid here, so it is the failed sequence lookup that refuses the play and
	// writes the log line.
	EXPECT_FALSE(A->PlayAnim(0, FName(TEXT("Nothing")), 1.f, 0.f, 0));
	EXPECT_TRUE(Log->Has(std::string("Log: PlayAnim: Sequence 'Nothing' not found for mesh '") + Narrow(Kit->GetName()) +
	                     "'"));
	// A one-shot cannot be speed-scaled.
	EXPECT_FALSE(A->PlayAnim(0, NTen, -1.f, 0.f, 0));
}

TEST_F(AnimChannels, OneShotPlaysToItsLastFrame)
{
	AActor* A = NewAnimActor();
	USkeletalMeshInstance* I = Inst(A);
	// A first play with a tween starts without one.
	ASSERT_TRUE(A->PlayAnim(0, NTen, 1.f, 0.5f, 0));
	// C points into the Channels array, which can move when it grows, so it is read only before
	// the update. Later checks fetch the channel again.
	const MeshAnimChannel& C = I->Channels(0);
	EXPECT_FLOAT_EQ(C.AnimFrame, 0.001f);
	EXPECT_FLOAT_EQ(C.TweenRate, 0.f);
	EXPECT_FLOAT_EQ(C.BaseRate, 1.f);
	EXPECT_FLOAT_EQ(C.LastFrame, 0.9f);
	EXPECT_FLOAT_EQ(C.AnimRate, 1.f);
	EXPECT_TRUE(A->IsAnimating(0));
	// 0.001 + 0.95 would be 0.951, so the frame is held at 0.9, the rate drops to 0 and one end is
	// reported. The zero rate is what keeps the next update from reporting it again.
	I->UpdateAnimation(0.95f);
	EXPECT_FLOAT_EQ(I->Channels(0).AnimFrame, 0.9f);
	EXPECT_EQ(I->Channels(0).AnimRate, 0.f);
	EXPECT_EQ(Ends(A), 1);
	EXPECT_EQ(I->AnimEndChannel, 0);
	EXPECT_FALSE(A->IsAnimating(0));
	I->UpdateAnimation(0.5f);
	EXPECT_EQ(Ends(A), 1);
	EXPECT_TRUE(I->IsAnimPastLastFrame(0));

	// Played again with a tween: from -1/N towards frame 0.
	ASSERT_TRUE(A->PlayAnim(0, NTen, 2.f, 0.5f, 0));
	EXPECT_FLOAT_EQ(I->Channels(0).AnimFrame, -0.1f);
	// The tween has to cover 1/10 of the sequence in 0.5 s: 0.1 / 0.5 = 0.2 per second.
	EXPECT_FLOAT_EQ(I->Channels(0).TweenRate, 0.2f);
	EXPECT_TRUE(I->IsAnimTweening(0));
	I->UpdateAnimation(0.25f);
	EXPECT_NEAR(I->Channels(0).AnimFrame, -0.05f, 1e-6);
	// 0.25 s more reaches 0, the rest of nothing plays on.
	I->UpdateAnimation(0.3f);
	// From -0.05 at 0.2 per second, frame 0 is reached after 0.25 s. The 0.05 s left over is
	// played at the sequence rate of 2, which gives 0.1.
	EXPECT_NEAR(I->Channels(0).AnimFrame, 0.05f * 2.f, 1e-5);
}

TEST_F(AnimChannels, LoopWrapsAndReportsEachCrossing)
{
	AActor* A = NewAnimActor();
	USkeletalMeshInstance* I = Inst(A);
	ASSERT_TRUE(A->PlayAnim(0, NTen, 1.f, 0.f, 1));
	EXPECT_FLOAT_EQ(I->Channels(0).AnimFrame, 0.0001f);
	// 0.0001 + 0.85 = 0.8501 stays just short of the last frame at 0.9, so no end is due yet.
	I->UpdateAnimation(0.85f);
	EXPECT_EQ(Ends(A), 0);
	I->UpdateAnimation(0.2f); // passes 0.9 and 1.0: wraps with the rest
	EXPECT_EQ(Ends(A), 1);
	EXPECT_NEAR(I->Channels(0).AnimFrame, 0.0501f, 1e-4);
	I->UpdateAnimation(0.8f);
	EXPECT_EQ(Ends(A), 1);
	// 0.8501 + 0.06 = 0.9101 passes 0.9 but not 1.0. The second end shows that a loop reports at
	// its last frame, not when it wraps.
	I->UpdateAnimation(0.06f);
	EXPECT_EQ(Ends(A), 2);

	// Looping it again keeps the frame, changes the speed.
	const FLOAT Frame = I->Channels(0).AnimFrame;
	ASSERT_TRUE(A->PlayAnim(0, NTen, 2.f, 0.f, 1));
	EXPECT_FLOAT_EQ(I->Channels(0).AnimFrame, Frame);
	EXPECT_FLOAT_EQ(I->Channels(0).AnimRate, 2.f);
	// After AnimStopLooping the same play restarts it.
	I->AnimStopLooping(0);
	ASSERT_TRUE(A->PlayAnim(0, NTen, 1.f, 0.f, 1));
	EXPECT_FLOAT_EQ(I->Channels(0).AnimFrame, 0.0001f);
}

// A negative loop rate ties the playing speed to the actor's velocity: its size times the rate's
// magnitude, but not below 0.3 per second. At rest, one second therefore moves the frame from
// 0.0001 to 0.3001.
TEST_F(AnimChannels, NegativeLoopRateAtRestMovesAtPointThree)
{
	AActor* A = NewAnimActor();
	USkeletalMeshInstance* I = Inst(A);
	ASSERT_TRUE(A->PlayAnim(0, NTen, -1.f, 0.f, 1));
	I->UpdateAnimation(1.f);
	EXPECT_NEAR(I->Channels(0).AnimFrame, 0.3001f, 1e-5);
	A->Velocity = FVector(0, 0, 0.2f);
	I->UpdateAnimation(0.5f); // 0.2 x 1.0 is below the floor: 0.3 per second
	EXPECT_NEAR(I->Channels(0).AnimFrame, 0.4501f, 1e-5);
	// Above the floor the velocity counts: 0.5 per second for 0.5 s adds 0.25 to 0.4501.
	A->Velocity = FVector(0, 0, 0.5f);
	I->UpdateAnimation(0.5f); // 0.5 x 1.0 per second
	EXPECT_NEAR(I->Channels(0).AnimFrame, 0.7001f, 1e-5);
}

TEST_F(AnimChannels, FourOfFiveNotifiesFirePerAdvance)
{
	AActor* A = NewAnimActor();
	USkeletalMeshInstance* I = Inst(A);
	ASSERT_TRUE(A->PlayAnim(0, NFive, 1.f, 0.f, 0));
	EXPECT_TRUE(I->Channels(0).bAnimNotify);
	// Without stops the frame would reach 0.601. The advance gives up after its fourth notify, and
	// the time left over is dropped, not saved: the zero-length update that follows does not move
	// the frame.
	I->UpdateAnimation(0.6f);
	// Each notify stops the step at its time: the fourth at 0.4.
	EXPECT_FLOAT_EQ(I->Channels(0).AnimFrame, 0.4f);
	I->UpdateAnimation(0.f);
	EXPECT_FLOAT_EQ(I->Channels(0).AnimFrame, 0.4f);
	I->UpdateAnimation(0.05f);
	EXPECT_FLOAT_EQ(I->Channels(0).AnimFrame, 0.45f);
	I->UpdateAnimation(0.1f);
	EXPECT_NEAR(I->Channels(0).AnimFrame, 0.55f, 1e-6);
	// Notifies disabled: no stops, and no AnimEnd either.
	ASSERT_TRUE(I->EnableChannelNotify(0, 0));
	// The disabled state belongs to the channel and outlasts a new play, so this sequence runs
	// past 0.9 without an end.
	ASSERT_TRUE(A->PlayAnim(0, NTen, 1.f, 0.f, 0));
	I->UpdateAnimation(2.f);
	EXPECT_EQ(Ends(A), 0);
	EXPECT_EQ(I->AnimEndChannel, 0);
}

TEST_F(AnimChannels, FramesInUnits)
{
	AActor* A = NewAnimActor();
	USkeletalMeshInstance* I = Inst(A);
	ASSERT_TRUE(A->PlayAnim(0, NTen, 1.f, 0.f, 0));
	// The two calls scale frame units differently. SetAnimFrame divides by N - 1, so 9 becomes 9/9
	// = 1.0, while FreezeAnimAt divides by N, so 9 becomes 9/10 = 0.9. With one frame N - 1 is 0,
	// which is why that case keeps the raw value.
	I->SetAnimFrame(0, 9.f, 1);
	EXPECT_FLOAT_EQ(I->Channels(0).AnimFrame, 1.0f);
	EXPECT_TRUE(I->FreezeAnimAt(9.f, 0));
	EXPECT_FLOAT_EQ(I->Channels(0).AnimFrame, 0.9f);
	EXPECT_EQ(I->Channels(0).AnimRate, 0.f);
	// A one-frame sequence keeps the value as given.
	ASSERT_TRUE(A->PlayAnim(0, NOne, 1.f, 0.f, 0));
	I->SetAnimFrame(0, 3.f, 1);
	EXPECT_FLOAT_EQ(I->Channels(0).AnimFrame, 3.f);
	// Out of range: ignored, nothing made.
	I->SetAnimFrame(5, 1.f, 0);
	EXPECT_EQ(I->Channels.Num(), 1);
	EXPECT_FALSE(I->FreezeAnimAt(1.f, 5));
}

TEST_F(AnimChannels, OneFrameAndTweenOnlyPlays)
{
	AActor* A = NewAnimActor();
	USkeletalMeshInstance* I = Inst(A);
	ASSERT_TRUE(A->PlayAnim(0, NOne, 1.f, 0.f, 0));
	// With N = 1 the last frame is 1 - 1/1 = 0, so there is nothing to play and the rate is 0. The
	// channel only tweens from -1/1, and at 10 per second it arrives after 0.1 s although the
	// tween time passed was 0.
	EXPECT_EQ(I->Channels(0).LastFrame, 0.f);
	EXPECT_EQ(I->Channels(0).AnimRate, 0.f);
	EXPECT_FLOAT_EQ(I->Channels(0).AnimFrame, -1.f);
	EXPECT_FLOAT_EQ(I->Channels(0).TweenRate, 10.f);
	// A tween to the first frame ends with one report.
	ASSERT_TRUE(A->PlayAnim(0, NTen, 0.f, 0.5f, 0));
	EXPECT_FLOAT_EQ(I->Channels(0).AnimFrame, -0.1f);
	EXPECT_FLOAT_EQ(I->Channels(0).TweenRate, 0.2f);
	// The tween needs 0.5 s. The rest of the second moves nothing because the play rate is 0, so
	// the frame stays exactly at 0.
	I->UpdateAnimation(1.f);
	EXPECT_EQ(I->Channels(0).AnimFrame, 0.f);
	EXPECT_EQ(Ends(A), 1);
	// A tween whose rate is not finite starts untweened.
	ASSERT_TRUE(A->PlayAnim(0, NTen, 0.f, 1e-44f, 0));
	EXPECT_EQ(I->Channels(0).AnimFrame, 0.f);
	EXPECT_EQ(I->Channels(0).TweenRate, 0.f);
	ASSERT_TRUE(A->PlayAnim(0, NTen, 1.f, 1e-44f, 0));
	EXPECT_FLOAT_EQ(I->Channels(0).AnimFrame, 0.001f);
	// A rate that is not a number is refused.
	EXPECT_FALSE(A->PlayAnim(0, NTen, std::nanf(""), 0.f, 1));
}

TEST_F(AnimChannels, TweenTimeMinusOneTakesThePreviousRate)
{
	AActor* A = NewAnimActor();
	USkeletalMeshInstance* I = Inst(A);
	ASSERT_TRUE(A->PlayAnim(0, NTen, 2.f, 0.f, 0));
	// A tween time of -1 uses the speed of the play before it, here 2, as the tween rate.
	ASSERT_TRUE(A->PlayAnim(0, NFive, 1.f, -1.f, 0));
	EXPECT_FLOAT_EQ(I->Channels(0).TweenRate, 2.f);
	EXPECT_FLOAT_EQ(I->Channels(0).AnimFrame, -0.1f);
	// With no previous speed to take over, the tween falls back to 0.025 s: 1 / (0.025 x 10) = 4
	// per second.
	I->Channels(0).OldAnimRate = 0.f;
	ASSERT_TRUE(A->PlayAnim(0, NTen, 1.f, -1.f, 0));
	EXPECT_FLOAT_EQ(I->Channels(0).TweenRate, 1.f / (0.025f * 10.f));
	// A negative previous rate is scaled by the actor's speed, as in a velocity-driven loop: 1.5 x
	// 100 = 150.
	I->Channels(0).OldAnimRate = -1.5f;
	A->Velocity = FVector(100, 0, 0);
	ASSERT_TRUE(A->PlayAnim(0, NTen, 1.f, -1.f, 0));
	EXPECT_FLOAT_EQ(I->Channels(0).TweenRate, 150.f);
}

TEST_F(AnimChannels, QueriesSettersAndBlends)
{
	AActor* A = NewAnimActor();
	USkeletalMeshInstance* I = Inst(A);
	EXPECT_EQ(I->GetAnimCount(), INT(KitSeqs().size()));
	void* Ten = I->GetAnimNamed(NTen);
	ASSERT_NE(Ten, nullptr);
	EXPECT_EQ(I->AnimGetName(Ten), NTen);
	EXPECT_EQ(I->AnimGetGroup(Ten), FName(TEXT("Walking")));
	EXPECT_TRUE(I->AnimIsInGroup(Ten, FName(TEXT("Walking"))));
	EXPECT_EQ(I->AnimGetFrameCount(Ten), 10.f);
	EXPECT_EQ(I->AnimGetRate(Ten), 10.f);
	EXPECT_EQ(I->AnimGetGroup(nullptr), NAME_None);
	EXPECT_EQ(I->GetAnimIndexed(99), nullptr);
	EXPECT_EQ(I->AnimGetNotifyCount(I->GetAnimNamed(NFive)), 5);

	// Blend parameters: the alpha as given, times limited to 1.
	EXPECT_FALSE(I->SetBlendParams(0, 0.5f, 0.f, 0.f, NAME_None, 0));
	EXPECT_TRUE(Log->Has(std::string("Log: Warning: attempt to set blending parameters for base stage in meshinstance [") +
	                     Narrow(I->GetName()) + "]"));
	// SetBlendParams stores an alpha above 1 unchanged, whereas SetBlendAlpha below limits 3 to 1.
	EXPECT_TRUE(I->SetBlendParams(2, 1.5f, 3.f, 0.25f, FName(TEXT("Spine")), 1));
	EXPECT_EQ(I->Channels(2).BlendAlpha, 1.5f);
	EXPECT_EQ(I->Channels(2).BlendInTime, 1.f);
	EXPECT_EQ(I->Channels(2).BlendOutTime, 0.25f);
	EXPECT_EQ(I->Channels(2).StartBone, 1);
	EXPECT_TRUE(I->Channels(2).bGlobalPose);
	// An unknown bone is not an error: the call succeeds and the blend starts at bone 0.
	EXPECT_TRUE(I->SetBlendParams(2, 0.5f, 0.f, 0.f, FName(TEXT("NoBone")), 0));
	EXPECT_EQ(I->Channels(2).StartBone, 0);
	I->SetBlendAlpha(2, 3.f);
	EXPECT_EQ(I->GetBlendAlpha(2), 1.f);
	// The last argument is the largest step towards the target: 1 - 0.3 = 0.7. The next call would
	// step past 0.6, so it lands on the target instead.
	I->UpdateBlendAlpha(2, 0.f, 0.3f);
	EXPECT_FLOAT_EQ(I->GetBlendAlpha(2), 0.7f);
	I->UpdateBlendAlpha(2, 0.6f, 0.3f);
	EXPECT_FLOAT_EQ(I->GetBlendAlpha(2), 0.6f);
	// A timed blend runs in the advance.
	ASSERT_TRUE(A->PlayAnim(2, NTen, 1.f, 0.f, 1));
	// The blend starts from the current alpha of 0.6 and runs linearly over 1 s, so half a second
	// leaves 0.3. On reaching the target it clears bBlending.
	I->BlendToAlpha(2, 0.f, 1.f);
	I->UpdateAnimation(0.5f);
	EXPECT_FLOAT_EQ(I->GetBlendAlpha(2), 0.3f);
	I->UpdateAnimation(0.5f);
	EXPECT_FLOAT_EQ(I->GetBlendAlpha(2), 0.f);
	EXPECT_FALSE(I->Channels(2).bBlending);
	EXPECT_EQ(I->GetAnimRateOnChannel(2), 10.f);
	// A channel index out of range answers with a default of 30 instead of failing.
	EXPECT_EQ(I->GetAnimRateOnChannel(300), 30.f);

	// Copy and stop.
	I->CopyAnimation(2, 5);
	EXPECT_EQ(I->Channels(5).AnimSequence, NTen);
	EXPECT_EQ(I->Channels(5).StartBone, 0);
	// Passing 1 also clears the sequence of channel 5, a channel above the base.
	I->StopAnimating(1);
	EXPECT_EQ(I->Channels(5).AnimSequence, NAME_None);
	EXPECT_EQ(I->Channels(0).AnimRate, 0.f);
}

TEST_F(AnimChannels, BoneControllers)
{
	AActor* A = NewAnimActor();
	USkeletalMeshInstance* I = Inst(A);
	// An alias stands for its bone.
	EXPECT_EQ(I->MatchRefBone(FName(TEXT("Weapon"))), 2);
	EXPECT_EQ(I->MatchRefBone(NAME_None), INDEX_NONE);
	// The first argument is a slot, not a bone. Using slot 3 makes slots 0 to 2 as well, marked
	// unused by INDEX_NONE.
	EXPECT_TRUE(I->SetBoneScale(3, 0.5f, FName(TEXT("Arm"))));
	EXPECT_EQ(I->BoneScalers.Num(), 4);
	EXPECT_EQ(I->BoneScalers(0).Bone, INDEX_NONE);
	EXPECT_EQ(I->BoneScalers(3).Bone, 2);
	// A scale of 1 changes nothing, so setting it frees the slot.
	EXPECT_TRUE(I->SetBoneScale(3, 1.f, FName(TEXT("Arm"))));
	EXPECT_EQ(I->BoneScalers(3).Bone, INDEX_NONE);
	EXPECT_FALSE(I->SetBoneScale(257, 0.5f, FName(TEXT("Arm"))));

	EXPECT_FALSE(I->SetBoneLocation(FName(TEXT("NoBone")), FVector(1, 0, 0), 1.f));
	EXPECT_EQ(I->BoneDirectors.Num(), 0);
	EXPECT_TRUE(I->SetBoneRotation(FName(TEXT("Spine")), FRotator(100, 0, 0), 0, 0.5f));
	EXPECT_TRUE(I->SetBoneLocation(FName(TEXT("Spine")), FVector(1, 2, 3), 1.f));
	// Rotation and location for the same bone share one entry and keep separate alphas.
	ASSERT_EQ(I->BoneDirectors.Num(), 1);
	EXPECT_EQ(I->BoneDirectors(0).RotationAlpha, 0.5f);
	EXPECT_EQ(I->BoneDirectors(0).TranslationAlpha, 1.f);
	// A full list refuses every call, also for a bone already in it.
	for (INT i = 1; i < 256; i++)
		I->BoneDirectors.AddItem(I->BoneDirectors(0));
	EXPECT_FALSE(I->SetBoneRotation(FName(TEXT("Spine")), FRotator(0, 0, 0), 0, 1.f));
	// Directions are kept in their own list, so the full BoneDirectors list does not block this
	// call.
	EXPECT_TRUE(I->SetBoneDirection(FName(TEXT("Arm")), FRotator(0, 100, 0), FVector(0, 0, 0), 0.25f, 1));
	EXPECT_EQ(I->BoneDirections(0).TranslationAlpha, 0.25f);
}

TEST_F(AnimChannels, LoopWaitEndsWhenTheCyclePassesItsLastFrame)
{
	AActor* A = NewAnimActor();
	USkeletalMeshInstance* I = Inst(A);
	ASSERT_TRUE(A->PlayAnim(0, NTen, 1.f, 0.f, 1));
	I->UpdateAnimation(0.5f);
	A->LatentFloat = 0.f;
	// Starting the wait takes the channel out of looping, so the cycle under way can finish. At
	// 0.5001 it is still short of 0.9, and the next 0.45 s carries it past.
	A->StartAnimPoll();
	EXPECT_FALSE(I->IsAnimLooping(0));
	EXPECT_FALSE(A->CheckAnimFinished(0));
	I->UpdateAnimation(0.45f);
	EXPECT_TRUE(A->CheckAnimFinished(0));
	// Without a mesh the wait is over at once.
	A->Mesh = nullptr;
	EXPECT_TRUE(A->CheckAnimFinished(0));
}
