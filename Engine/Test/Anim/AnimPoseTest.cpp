// Pose evaluation against the reference evaluator of the test kit: the
// reference pose, channel blends from a start bone, fade-ins, tweens,
// controllers, forced reference poses and long tracks; the per-tick cache;
// root motion; and the skinning of hand-made streams.
#include "AnimTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace ZrAnimTest;

namespace
{
class AnimPose : public FAnimWorld
{
protected:
	FPlacement At;
	AActor* Actor = nullptr;
	USkeletalMeshInstance* I = nullptr;

	void SetUp() override
	{
		FAnimWorld::SetUp();
		Actor = NewAnimActor(FVector(100, -50, 20));
		Actor->Rotation = FRotator(0, 16384, 0);
		At.Location[0] = 100;
		At.Location[1] = -50;
		At.Location[2] = 20;
		At.Axes = RotatorAxes(0, 16384, 0);
		I = Inst(Actor);
	}
	void NextTick() { GTicks++; }
	// Every bone's world coordinates against the reference.
	void ExpectPose(const FMeshPose& G, const char* What, double Tol = 1e-4)
	{
		NextTick();
		for (INT b = 0; b < KIT_BONES; b++)
		{
			const FCoords C = I->GetBoneCoords(b);
			double O[3], Ax[3][3];
			BoneWorld(G, At, b, O, Ax);
			const FVector Got[4] = {C.Origin, C.XAxis, C.YAxis, C.ZAxis};
			const double* Want[4] = {O, Ax[0], Ax[1], Ax[2]};
			for (INT v = 0; v < 4; v++)
			{
				EXPECT_NEAR(Got[v].X, Want[v][0], Tol) << What << " bone " << b << " row " << v;
				EXPECT_NEAR(Got[v].Y, Want[v][1], Tol) << What << " bone " << b << " row " << v;
				EXPECT_NEAR(Got[v].Z, Want[v][2], Tol) << What << " bone " << b << " row " << v;
			}
		}
	}
	void Play(INT Channel, const TCHAR* Seq, FLOAT Frame, UBOOL bLoop = 1)
	{
		ASSERT_TRUE(Actor->PlayAnim(Channel, FName(Seq), 1.f, 0.f, bLoop));
		I->Channels(Channel).AnimFrame = Frame;
	}
};

FLocalPose BlendFrom(const FLocalPose& Base, const FLocalPose& Over, INT Start, double Alpha)
{
	FLocalPose L = Base;
	for (INT b = 0; b < KIT_BONES; b++)
		if (KitBelow(b, Start))
		{
			L.Q[b] = Blend(Base.Q[b], Over.Q[b], Alpha);
			for (INT k = 0; k < 3; k++)
				L.P[b][k] = Base.P[b][k] + (Over.P[b][k] - Base.P[b][k]) * Alpha;
		}
	return L;
}
} // namespace

TEST_F(AnimPose, WithoutAnimationTheReferencePose)
{
	ExpectPose(Compose(KitRefPose()), "no animation");
	// A bone out of range: the unit system.
	EXPECT_EQ(I->GetBoneCoords(KIT_BONES).Origin, FVector(0, 0, 0));
	// The mesh-to-world matrix and MeshCoords agree on a point.
	const FVector P(3, 4, 5);
	const FVector A = I->MeshToWorld().TransformFVector(P), B = P.TransformPointBy(I->MeshCoords);
	EXPECT_NEAR(A.X, B.X, 1e-4);
	EXPECT_NEAR(A.Y, B.Y, 1e-4);
	EXPECT_NEAR(A.Z, B.Z, 1e-4);
}

TEST_F(AnimPose, ChannelsBlendFromTheirStartBone)
{
	Play(0, TEXT("Ten"), 0.3f);
	ExpectPose(Compose(SamplePose(*KitSeq(TEXT("Ten")), 0.3)), "channel 0");
	// Channel 1 from the spine at half weight: the leg keeps channel 0.
	Play(1, TEXT("Wave"), 0.2f);
	ASSERT_TRUE(I->SetBlendParams(1, 0.5f, 0.f, 0.f, FName(TEXT("Spine")), 0));
	const FLocalPose Base = SamplePose(*KitSeq(TEXT("Ten")), 0.3), Over = SamplePose(*KitSeq(TEXT("Wave")), 0.2);
	ExpectPose(Compose(BlendFrom(Base, Over, 1, 0.5)), "channel 1 from the spine");
	// A fade-in of 0.2 at frame 0.05: a quarter of the weight.
	ASSERT_TRUE(I->SetBlendParams(1, 0.5f, 0.2f, 0.f, FName(TEXT("Spine")), 0));
	I->Channels(1).AnimFrame = 0.05f;
	ExpectPose(Compose(BlendFrom(Base, SamplePose(*KitSeq(TEXT("Wave")), 0.05), 1, 0.125)), "fade-in");
	// While it tweens (a negative frame) it gives nothing.
	I->Channels(1).AnimFrame = -0.05f;
	ExpectPose(Compose(Base), "fading channel tweening");
}

TEST_F(AnimPose, TweenMovesLinearlyToTheFirstKey)
{
	Play(0, TEXT("Ten"), 0.3f);
	ExpectPose(Compose(SamplePose(*KitSeq(TEXT("Ten")), 0.3)), "before the tween");
	ASSERT_TRUE(Actor->PlayAnim(0, FName(TEXT("Wave")), 1.f, 0.5f, 0));
	EXPECT_FLOAT_EQ(I->Channels(0).AnimFrame, -0.1f);
	const FLocalPose From = SamplePose(*KitSeq(TEXT("Ten")), 0.3), To = SamplePose(*KitSeq(TEXT("Wave")), 0.0);
	ExpectPose(Compose(From), "tween start");
	I->UpdateAnimation(0.25f);
	EXPECT_NEAR(I->Channels(0).AnimFrame, -0.05f, 1e-6);
	ExpectPose(Compose(BlendFrom(From, To, 0, 0.5)), "half way");
	I->UpdateAnimation(0.25f);
	ExpectPose(Compose(To), "the first key");
}

TEST_F(AnimPose, ControllersAndForcedReferencePose)
{
	Play(0, TEXT("Ten"), 0.3f);
	// An aim in world space: the bone faces the rotation whatever the
	// actor's; its child follows.
	const FRotator Aim(2000, 9000, 0);
	ASSERT_TRUE(I->SetBoneDirection(FName(TEXT("Arm")), Aim, FVector(0, 0, 0), 1.f, 1));
	NextTick();
	const FCoords Arm = I->GetBoneCoords(2);
	const ZrSkelKit::FM Want = RotatorAxes(2000, 9000, 0);
	for (INT k = 0; k < 3; k++)
	{
		EXPECT_NEAR((&Arm.XAxis.X)[k], Want.M[0][k], 2e-3) << k;
		EXPECT_NEAR((&Arm.ZAxis.X)[k], Want.M[2][k], 2e-3) << k;
	}
	// A direction on the root is ignored.
	ASSERT_TRUE(I->SetBoneDirection(FName(TEXT("Root")), Aim, FVector(0, 0, 0), 1.f, 1));
	I->BoneDirections.Remove(0);
	ExpectPose(Compose(SamplePose(*KitSeq(TEXT("Ten")), 0.3)), "root direction ignored");
	I->BoneDirections.Empty();
	// Forced reference pose: channels change nothing.
	I->bForceRefPose = 1;
	ExpectPose(Compose(KitRefPose()), "forced reference pose");
	I->bForceRefPose = 0;
	// A scale of 0 on the arm leaves its origin and shrinks its axes.
	ASSERT_TRUE(I->SetBoneScale(0, 0.f, FName(TEXT("Arm"))));
	NextTick();
	I->ForceGetFrame();
	EXPECT_EQ(I->BoneSpaces(2).XAxis.SizeSquared(), 0.f);
}

TEST_F(AnimPose, LongTrackUsesTheBisection)
{
	for (FLOAT F : {0.f, 0.013f, 0.31f, 0.5f, 0.77f, 0.9751f, 0.99f})
	{
		Play(0, TEXT("Long"), F);
		ExpectPose(Compose(SamplePose(*KitSeq(TEXT("Long")), F)), "40 keys");
	}
}

TEST_F(AnimPose, OneEvaluationPerTick)
{
	Play(0, TEXT("Ten"), 0.3f);
	NextTick();
	const FCoords First = I->GetBoneCoords(2);
	// A scaler set now is not seen until the pose is evaluated again.
	ASSERT_TRUE(I->SetBoneScale(0, 2.f, FName(TEXT("Spine"))));
	EXPECT_EQ(I->GetBoneCoords(2).Origin, First.Origin);
	// Advancing channel 0 forces a second evaluation in the same tick.
	I->UpdateAnimation(0.f);
	I->Channels(0).AnimFrame = 0.31f;
	I->ForceGetFrame();
	INT LOD = 0;
	I->GetFrame(Actor, nullptr, nullptr, 0, LOD, GETFRAME_Bones);
	EXPECT_NE(I->GetBoneCoords(2).Origin, First.Origin);
}

TEST_F(AnimPose, RootMotionDeltas)
{
	Play(0, TEXT("Move"), 0.f, 0);
	I->Channels(0).AnimRate = 0.f;
	I->ForceBoneRefresh();
	// In the tick of a full evaluation a root sample changes nothing.
	ASSERT_TRUE(I->LockRootMotion(1));
	EXPECT_TRUE(I->bRootMotionDirty);
	NextTick();
	ASSERT_TRUE(I->LockRootMotion(1));
	EXPECT_EQ(I->GetRootRotationDelta(), FRotator(0, 0, 0));
	// No advance since the lock: the root at the lock minus the actor.
	const FVector First = I->GetRootLocationDelta();
	EXPECT_NEAR(First.X, 0.f, 1e-3);
	EXPECT_NEAR(First.Y, 0.f, 1e-3);
	EXPECT_EQ(I->GetRootLocationDelta(), FVector(0, 0, 0));
	// Half way the root is 50 forward in mesh space: the actor is yawed a
	// quarter turn, so 50 along world Y.
	I->Channels(0).AnimFrame = 0.5f;
	NextTick();
	I->ForceBoneRefresh();
	I->UpdateAnimation(0.f);
	NextTick();
	const FVector D = I->GetRootLocationDelta();
	EXPECT_NEAR(D.X, 0.f, 1e-3);
	EXPECT_NEAR(D.Y, 50.f, 1e-3);
	EXPECT_EQ(I->GetRootLocationDelta(), FVector(0, 0, 0));
	// Locked, the drawn root stays at the locked origin.
	EXPECT_NEAR(I->BoneSpaces(0).Origin.X, I->LockedRootLocal.Origin.X, 1e-5);
	EXPECT_FALSE(I->bRootMotionDirty);
}

/*-----------------------------------------------------------------------------
    Skinning.
-----------------------------------------------------------------------------*/

namespace
{
DWORD FloatWord(FLOAT F)
{
	DWORD W;
	std::memcpy(&W, &F, 4);
	return W;
}
DWORD Influence(INT Bone, FLOAT Weight)
{
	return (DWORD(appTrunc(Weight * 65535.f)) << 12 & 0x0FFFF000u) | DWORD(Bone * 6);
}
} // namespace

TEST_F(AnimPose, SkinningReadsItsRecords)
{
	Play(0, TEXT("Ten"), 0.3f);
	I->ForceBoneRefresh();
	FStaticLODModel* M = new (Kit->LODModels) FStaticLODModel();
	const FVector P0(1, 2, 12), P1(0, 6, 15);
	for (const FVector& P : {P0, P1})
	{
		FSkinPoint* S = new (M->SkinPoints) FSkinPoint();
		S->Point = P;
		S->Normal = FMeshNorm(1022, 511, 511);
	}
	M->NumSharedPoints = 1;
	M->MaxInfluences = 2;
	// Point 0 on the spine alone (its weight bits say 0.25: ignored),
	// cached; point 1 half on the arm and a quarter on the spine; a copy of
	// point 0 with its own U, V.
	M->SkinningData.AddItem(0x80000000u | Influence(1, 0.25f));
	M->SkinningData.AddItem(FloatWord(0.5f));
	M->SkinningData.AddItem(FloatWord(0.25f));
	M->SkinningData.AddItem(0x10000000u | Influence(2, 0.5f));
	M->SkinningData.AddItem(Influence(1, 0.25f));
	M->SkinningData.AddItem(FloatWord(1.f));
	M->SkinningData.AddItem(FloatWord(0.f));
	M->SkinningData.AddItem(0xF0000000u);
	M->SkinningData.AddItem(FloatWord(0.75f));
	M->SkinningData.AddItem(FloatWord(0.125f));
	M->SkinningData.AddItem(0xFFFFFFFFu);
	M->NumDynWedges = 3;
	FAnimMeshVertex Out[4];
	std::memset(static_cast<void*>(Out), 0x7F, sizeof(Out));
	INT Count = 0;
	ComputeSkinVerts(Kit, I, Out, 32, Count);
	const FMeshPose Ref = Compose(KitRefPose()), Pose = Compose(SamplePose(*KitSeq(TEXT("Ten")), 0.3));
	double Want0[3], Want1[3];
	const double D0[3] = {1, 2, 12}, D1[3] = {0, 6, 15};
	SkinPoint(Ref, Pose, D0, {{1, 1.0}}, Want0);
	SkinPoint(Ref, Pose, D1, {{2, 0.5}, {1, 0.25}}, Want1);
	for (INT k = 0; k < 3; k++)
	{
		EXPECT_NEAR((&Out[0].Position.X)[k], Want0[k], 1e-4) << k;
		EXPECT_NEAR((&Out[1].Position.X)[k], Want1[k], 1e-3) << k;
		EXPECT_EQ((&Out[2].Position.X)[k], (&Out[0].Position.X)[k]) << k;
	}
	EXPECT_EQ(Out[0].U, 0.5f);
	EXPECT_EQ(Out[2].U, 0.75f);
	EXPECT_EQ(Out[2].V, 0.125f);
	// The normal keeps the packed scale (about 511).
	EXPECT_NEAR(Out[0].Normal.Size(), 511.f, 0.5f);
	// Nothing past the records.
	FAnimMeshVertex Sentinel;
	std::memset(static_cast<void*>(&Sentinel), 0x7F, sizeof(Sentinel));
	EXPECT_EQ(std::memcmp(&Out[3], &Sentinel, sizeof(Sentinel)), 0);

	// A stream of the end word alone writes nothing.
	M->SkinningData.Empty();
	M->SkinningData.AddItem(0xFFFFFFFFu);
	std::memset(static_cast<void*>(Out), 0x7F, sizeof(Out));
	ComputeSkinVerts(Kit, I, Out, 32, Count);
	EXPECT_EQ(std::memcmp(&Out[0], &Sentinel, sizeof(Sentinel)), 0);

	// A record too many (a model built in memory): NumDynWedges records.
	M->SkinningData.Empty();
	for (INT r = 0; r < 3; r++)
	{
		M->SkinningData.AddItem(Influence(1, 1.f));
		M->SkinningData.AddItem(FloatWord(0.f));
		M->SkinningData.AddItem(FloatWord(0.f));
	}
	M->SkinningData.AddItem(0xFFFFFFFFu);
	M->NumDynWedges = 1;
	TArray<FAnimMeshVertex> Exact;
	Exact.AddZeroed(1);
	ComputeSkinVerts(Kit, I, Exact.GetData(), 32, Count);
	EXPECT_NEAR(Exact(0).Position.X, Want0[0], 1e-4);
	EXPECT_EQ(I->ActiveVertStreamSize(), 1);
}
