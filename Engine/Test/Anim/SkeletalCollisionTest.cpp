// Skeletal meshes as collision primitives: the cylinder by default, bone
// boxes posed on the skeleton (the nearest hit of a trace, the first box a
// point touches), spheres only in the bounding box, the collision-mesh path
// and its restored scale, the ragdoll rule and a box list that does not
// match its models.
#include "AnimTestSupport.h"
#include "BspKit.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace ZrAnimTest;

namespace
{
class SkeletalCollision : public FAnimWorld
{
protected:
	AActor* Actor = nullptr;

	void SetUp() override
	{
		FAnimWorld::SetUp();
		Actor = NewAnimActor(FVector(0, 0, 0));
		Actor->CollisionRadius = 40.f;
		Actor->CollisionHeight = 40.f;
	}
	// A solid box [X0, X1] x [Y0, Y1] x [Z0, Z1] in the bone's space.
	UModel* BoxModel(FLOAT X0, FLOAT X1, FLOAT Y0, FLOAT Y1, FLOAT Z0, FLOAT Z1)
	{
		TArray<FPlane> P;
		P.AddItem(FPlane(1, 0, 0, X1));
		P.AddItem(FPlane(-1, 0, 0, -X0));
		P.AddItem(FPlane(0, 1, 0, Y1));
		P.AddItem(FPlane(0, -1, 0, -Y0));
		P.AddItem(FPlane(0, 0, 1, Z1));
		P.AddItem(FPlane(0, 0, -1, -Z0));
		FString Error;
		static INT Count = 0;
		UModel* M = appBspKitBuildConvex(Pkg, *FString::Printf(TEXT("BoneBox%i"), Count++), P, 0, 0, Error);
		EXPECT_NE(M, nullptr) << Narrow(Error);
		return M;
	}
	void AddBox(const TCHAR* Bone, UModel* Model, UBOOL bZeroExtent = 1, UBOOL bNonZeroExtent = 1)
	{
		FSkelBoneBox* B = new (Kit->BoneCollisionBoxes) FSkelBoneBox();
		B->BoneName = FName(Bone);
		B->BlockZeroExtent = bZeroExtent;
		B->BlockNonZeroExtent = bNonZeroExtent;
		Kit->BoneCollisionBoxModels.AddItem(Model);
	}
	INT Trace(FCheckResult& Hit, const FVector& Start, const FVector& End, const FVector& Extent = FVector(0, 0, 0),
	          DWORD ExtraNodeFlags = 0)
	{
		GTicks++;
		Hit = FCheckResult();
		return Kit->LineCheck(Hit, Actor, End, Start, Extent, ExtraNodeFlags, 0);
	}
};
} // namespace

// The kit's Spine stands at (0, 0, 10) unturned in the reference pose.
TEST_F(SkeletalCollision, BonesBoxesAnswerTracesWithTheNearestHit)
{
	EXPECT_TRUE(Kit->UseCylinderCollision(Actor)) << "no boxes or spheres: the cylinder";
	// Hit at 0.6 listed first, at 0.3 second: the trace reports 0.3.
	AddBox(TEXT("Spine"), BoxModel(10, 14, -3, 3, 0, 8));
	AddBox(TEXT("Spine"), BoxModel(-20, -16, -3, 3, 0, 8));
	EXPECT_FALSE(Kit->UseCylinderCollision(Actor));
	FCheckResult Hit;
	// (A model's trace stops half a unit short of the face it hits.)
	ASSERT_EQ(Trace(Hit, FVector(-50, 0, 14), FVector(50, 0, 14)), 0);
	EXPECT_NEAR(Hit.Time, 0.3f, 0.006f);
	EXPECT_NEAR(Hit.Location.X, -20.f, 0.6f);
	EXPECT_NEAR(Hit.Normal.X, -1.f, 1e-3);
	// The actor was put back where it stood.
	EXPECT_EQ(Actor->Location, FVector(0, 0, 0));
	EXPECT_EQ(Actor->Rotation, FRotator(0, 0, 0));
	// Above the boxes: nothing (the cylinder is not asked).
	EXPECT_EQ(Trace(Hit, FVector(-50, 0, 30), FVector(50, 0, 30)), 1);
	// The boxes follow the actor's turn: a quarter turn puts the 0.3 box on
	// the -Y side.
	Actor->Rotation = FRotator(0, 16384, 0);
	ASSERT_EQ(Trace(Hit, FVector(0, -50, 14), FVector(0, 50, 14)), 0);
	EXPECT_NEAR(Hit.Location.Y, -20.f, 0.6f);
	Actor->Rotation = FRotator(0, 0, 0);
	// A point inside a box hits; outside every box it does not.
	FCheckResult P;
	EXPECT_EQ(Kit->PointCheck(P, Actor, FVector(12, 0, 14), FVector(1, 1, 1), 0), 0);
	P = FCheckResult();
	EXPECT_EQ(Kit->PointCheck(P, Actor, FVector(0, 0, 14), FVector(1, 1, 1), 0), 1);
}

TEST_F(SkeletalCollision, ExtentFlagsChooseTheBoxes)
{
	// Zero-extent traces only.
	AddBox(TEXT("Spine"), BoxModel(-2, 2, -3, 3, 0, 8), 1, 0);
	FCheckResult Hit;
	EXPECT_EQ(Trace(Hit, FVector(-50, 0, 14), FVector(50, 0, 14)), 0);
	EXPECT_EQ(Trace(Hit, FVector(-50, 0, 14), FVector(50, 0, 14), FVector(4, 4, 4)), 1) << "an extent passes";
	FCheckResult P;
	EXPECT_EQ(Kit->PointCheck(P, Actor, FVector(0, 0, 14), FVector(1, 1, 1), 0), 1);
}

TEST_F(SkeletalCollision, SpheresOnlyBoundTheMesh)
{
	FSkelBoneSphere* S = new (Kit->BoneCollisionSpheres) FSkelBoneSphere();
	S->BoneName = FName(TEXT("Spine"));
	S->Center = FVector(0, 0, 4);
	S->Radius = 3.f;
	FCheckResult Hit;
	EXPECT_EQ(Trace(Hit, FVector(-50, 0, 14), FVector(50, 0, 14)), 1) << "spheres take no part in traces";
	const FBox B = Kit->GetCollisionBoundingBox(Actor);
	ASSERT_TRUE(B.IsValid);
	EXPECT_NEAR(B.Min.Z, 11.f, 1e-3);
	EXPECT_NEAR(B.Max.Z, 17.f, 1e-3);
	EXPECT_NEAR(B.Min.X, -3.f, 1e-3);
	EXPECT_NEAR(B.Max.Y, 3.f, 1e-3);
}

TEST_F(SkeletalCollision, RagdollsMismatchesAndTheCollisionMesh)
{
	// A ragdoll never uses the cylinder; its zero-extent trace finds no
	// parts (the rigid-body layer keeps none here).
	Actor->Physics = PHYS_KarmaRagDoll;
	EXPECT_FALSE(Kit->UseCylinderCollision(Actor));
	FCheckResult Hit;
	EXPECT_EQ(Trace(Hit, FVector(-50, 0, 0), FVector(50, 0, 0)), 1);
	Actor->Physics = PHYS_None;
	Actor->bUseCylinderCollision = 1;
	AddBox(TEXT("Spine"), BoxModel(-2, 2, -3, 3, 0, 8));
	EXPECT_TRUE(Kit->UseCylinderCollision(Actor));
	Actor->bUseCylinderCollision = 0;
	// Box models that do not match the boxes: a line, no hit.
	Kit->BoneCollisionBoxModels.AddItem(nullptr);
	{
		ZrTest::FLogCapture Captured;
		EXPECT_EQ(Trace(Hit, FVector(-50, 0, 14), FVector(50, 0, 14)), 1);
		EXPECT_TRUE(Captured.Has("Log: BoneCollisionBoxModels/BoneCollisionBoxes Number Mismatch."));
	}
	Kit->BoneCollisionBoxModels.Pop();
	// A box whose bone is not found takes no part.
	AddBox(TEXT("NoSuchBone"), BoxModel(-40, 40, -40, 40, -40, 40));
	EXPECT_EQ(Trace(Hit, FVector(-50, 0, 30), FVector(50, 0, 30)), 1);
	// The collision mesh answers traces that ask for it, with the mesh's
	// scale for the duration only.
	Kit->Scale = FVector(2, 2, 2);
	Kit->CollisionMesh = BoxModel(-5, 5, -5, 5, -5, 5);
	Actor->DrawScale3D = FVector(1, 1, 3);
	EXPECT_EQ(Trace(Hit, FVector(-50, 0, 0), FVector(50, 0, 0), FVector(0, 0, 0), 0x100), 0);
	EXPECT_EQ(Actor->DrawScale3D, FVector(1, 1, 3));
	Kit->CollisionMesh = nullptr;
}
