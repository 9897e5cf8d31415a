// Skeletal meshes as collision primitives: the cylinder by default, bone
// boxes posed on the skeleton (the nearest hit of a trace, the first box a
// point touches), spheres only in the bounding box, the collision-mesh path
// and its restored scale, the ragdoll rule and a box list that does not
// match its models; seeded rays checked against ODE's ray-box test.
#include "AnimTestSupport.h"
#include "BspKit.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cmath>
#include <random>
#include <vector>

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
// ODE's first contact of a ray from Start to End with a box of half sizes
// Half at Centre turned by Angle about Z: 1 and the distance and normal on a
// hit.
int OdeRayBox(const FVector& Start, const FVector& End, const FVector& Centre, const FVector& Half, double Angle,
              double& Dist, FVector& Normal)
{
	dGeomID Box = dCreateBox(nullptr, 2 * Half.X, 2 * Half.Y, 2 * Half.Z);
	dGeomSetPosition(Box, Centre.X, Centre.Y, Centre.Z);
	dMatrix3 R;
	dRFromAxisAndAngle(R, 0, 0, 1, Angle);
	dGeomSetRotation(Box, R);
	const FVector D = End - Start;
	const double Len = std::sqrt(double(D | D));
	dGeomID Ray = dCreateRay(nullptr, Len);
	dGeomRaySet(Ray, Start.X, Start.Y, Start.Z, D.X / Len, D.Y / Len, D.Z / Len);
	dContactGeom C;
	const int N = dCollide(Ray, Box, 1, &C, sizeof(dContactGeom));
	if (N)
	{
		Dist = C.depth;
		Normal = FVector(FLOAT(C.normal[0]), FLOAT(C.normal[1]), FLOAT(C.normal[2]));
	}
	dGeomDestroy(Ray);
	dGeomDestroy(Box);
	return N;
}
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

TEST_F(SkeletalCollision, PointChecksTakeTheFirstBoxListedThatOverlaps)
{
	// Two boxes that both hold the point (12, 0, 14), a third that does not.
	UModel* Away = BoxModel(-20, -16, -3, 3, 0, 8);
	UModel* Near = BoxModel(10, 14, -3, 3, 0, 8);
	UModel* Wide = BoxModel(8, 16, -5, 5, -2, 10);
	struct FCase
	{
		std::vector<UModel*> Order;
		UModel* Want;
	};
	const FCase Cases[] = {{{Away, Near, Wide}, Near}, {{Away, Wide, Near}, Wide}, {{Away}, nullptr}};
	for (const FCase& C : Cases)
	{
		Kit->BoneCollisionBoxes.Empty();
		Kit->BoneCollisionBoxModels.Empty();
		for (UModel* M : C.Order)
			AddBox(TEXT("Spine"), M);
		GTicks++;
		FCheckResult P;
		const INT Clear = Kit->PointCheck(P, Actor, FVector(12, 0, 14), FVector(1, 1, 1), 0);
		EXPECT_EQ(Clear, C.Want ? 0 : 1);
		if (C.Want)
		{
			EXPECT_EQ(P.Primitive, C.Want);
			EXPECT_EQ(P.Actor, Actor);
		}
	}
	// A box list that does not match its models: the line, no hit.
	Kit->BoneCollisionBoxModels.AddItem(nullptr);
	ZrTest::FLogCapture Captured;
	FCheckResult P;
	EXPECT_EQ(Kit->PointCheck(P, Actor, FVector(-18, 0, 14), FVector(1, 1, 1), 0), 1);
	EXPECT_TRUE(Captured.Has("Log: BoneCollisionBoxModels/BoneCollisionBoxes Number Mismatch."));
}

TEST_F(SkeletalCollision, ARagdollWithoutBoxesSendsExtentTracesToTheCylinder)
{
	Actor->Physics = PHYS_KarmaRagDoll;
	FCheckResult Hit;
	// Zero extent: the ragdoll's parts (none here); with an extent the
	// primitive's cylinder (radius 40).
	EXPECT_EQ(Trace(Hit, FVector(-100, 0, 0), FVector(100, 0, 0)), 1);
	ASSERT_EQ(Trace(Hit, FVector(-100, 0, 0), FVector(100, 0, 0), FVector(2, 2, 2)), 0);
	EXPECT_NEAR(Hit.Location.X, -42.f, 0.6f);
	EXPECT_NEAR(Hit.Normal.X, -1.f, 1e-3f);
	// The cylinder's box (with the primitive's unit of slack) bounds it.
	const FBox B = Kit->GetCollisionBoundingBox(Actor);
	for (INT a = 0; a < 3; a++)
	{
		EXPECT_NEAR(B.Min[a], -41.f, 1e-3f) << a;
		EXPECT_NEAR(B.Max[a], 41.f, 1e-3f) << a;
	}
	Actor->Physics = PHYS_None;
}

TEST_F(SkeletalCollision, AnOwnerOfTheCylinderIsFiledAndFoundByItsCylinder)
{
	AddBox(TEXT("Spine"), BoxModel(10, 14, -3, 3, 0, 8));
	AddBox(TEXT("Spine"), BoxModel(-20, -16, -3, 3, 0, 8));
	// The bones' box, until the owner collides as its cylinder.
	FBox B = Kit->GetCollisionBoundingBox(Actor);
	EXPECT_NEAR(B.Max.X, 14.f, 1e-3f);
	Actor->bUseCylinderCollision = 1;
	B = Kit->GetCollisionBoundingBox(Actor);
	EXPECT_NEAR(B.Max.X, 41.f, 1e-3f);
	// In the level: a trace at X 30 (outside the boxes, inside the
	// cylinder of radius 40) finds the actor.
	Actor->bCollideActors = 1;
	Actor->bBlockLineTraces = 1;
	Actor->bBlockExtentChecks = 1;
	Actor->bProjTarget = 1;
	Level->CollisionHash->AddActor(Actor);
	FCheckResult Hit(1.f);
	GTicks++;
	Level->SingleLineCheck(Hit, nullptr, FVector(30, 100, 14), FVector(30, -100, 14), TRACE_AllColliding,
	                       FVector(0, 0, 0));
	EXPECT_EQ(Hit.Actor, Actor);
	EXPECT_NEAR(Hit.Location.Y, -std::sqrt(40.f * 40.f - 30.f * 30.f), 0.6f);
	Level->CollisionHash->RemoveActor(Actor);
	Actor->bCollideActors = 0;
	Actor->bUseCylinderCollision = 0;
}

TEST_F(SkeletalCollision, TenThousandRaysAgreeWithOdesRayBox)
{
	// In the Spine's space (the bone stands at (0, 0, 10) unturned).
	AddBox(TEXT("Spine"), BoxModel(10, 14, -3, 3, 0, 8));
	dInitODE2(0);
	const FVector Half(2, 3, 4), LocalCentre(12, 0, 14);
	std::mt19937 Rng(72);
	std::uniform_real_distribution<double> U(-1.0, 1.0);
	auto OnSphere = [&](double Radius)
	{
		FVector V;
		do
			V = FVector(FLOAT(U(Rng)), FLOAT(U(Rng)), FLOAT(U(Rng)));
		while (V.SizeSquared() < 1e-2f || V.SizeSquared() > 1.f);
		return V * FLOAT(Radius / V.Size());
	};
	INT Hits = 0, Grazing = 0;
	for (INT r = 0; r < 10000; r++)
	{
		const INT Yaw = INT(Rng() & 0xFFFF);
		Actor->Rotation = FRotator(0, Yaw, 0);
		const double Angle = Yaw * (2.0 * 3.14159265358979323846 / 65536.0);
		const FVector Centre(FLOAT(LocalCentre.X * std::cos(Angle)), FLOAT(LocalCentre.X * std::sin(Angle)),
		                     LocalCentre.Z);
		const FVector Start = Centre + OnSphere(40.0);
		// Towards the box, aimed up to six units off its centre.
		const FVector Aim = Centre + FVector(FLOAT(U(Rng)) * 6.f, FLOAT(U(Rng)) * 6.f, FLOAT(U(Rng)) * 6.f);
		const FVector End = Start + (Aim - Start) * 2.f;
		GTicks++;
		FCheckResult Hit;
		const UBOOL bOurs = Kit->LineCheck(Hit, Actor, End, Start, FVector(0, 0, 0), 0, 0) == 0;
		double Dist = 0.0;
		FVector OdeNormal;
		const UBOOL bOde = OdeRayBox(Start, End, Centre, Half, Angle, Dist, OdeNormal) != 0;
		if (bOurs != bOde)
		{
			// Only a ray that grazes the box (within 0.01 of its surface) may
			// differ.
			double Ignored;
			FVector IgnoredN;
			const UBOOL bShrunk = OdeRayBox(Start, End, Centre, Half - FVector(0.01f, 0.01f, 0.01f), Angle, Ignored,
			                                IgnoredN) != 0;
			const UBOOL bGrown = OdeRayBox(Start, End, Centre, Half + FVector(0.01f, 0.01f, 0.01f), Angle, Ignored,
			                               IgnoredN) != 0;
			EXPECT_TRUE(!bShrunk && bGrown) << "ray " << r << " ours " << bOurs << " ode " << bOde;
			Grazing++;
			continue;
		}
		if (!bOurs)
			continue;
		Hits++;
		const FVector D = End - Start;
		const double Len = std::sqrt(double(D | D));
		// The normal is compared away from the box's edges.
		const FVector HitPoint = Start + D * FLOAT(Dist / Len) - Centre;
		const FVector Local(FLOAT(HitPoint.X * std::cos(Angle) + HitPoint.Y * std::sin(Angle)),
		                    FLOAT(-HitPoint.X * std::sin(Angle) + HitPoint.Y * std::cos(Angle)), HitPoint.Z);
		const INT OnFaces = (std::fabs(Local.X) > Half.X - 0.01f) + (std::fabs(Local.Y) > Half.Y - 0.01f) +
		                    (std::fabs(Local.Z) > Half.Z - 0.01f);
		// A line check stops half a unit short of the face it hits. A ray
		// within three degrees of the face's plane turns a hundredth of a
		// unit across the face into much more along the ray: there the hit
		// points are compared across the face.
		const double Cos = double(D | OdeNormal) / Len;
		const double DeltaTime = Hit.Time + 0.5 / Len - Dist / Len;
		if (std::fabs(Cos) >= 0.05)
			EXPECT_NEAR(DeltaTime, 0.0, 1e-3) << "ray " << r;
		else
			EXPECT_LT(std::fabs(DeltaTime * Len * Cos), 0.01) << "ray " << r;
		if (OnFaces == 1)
		{
			EXPECT_GT(std::fabs(Hit.Normal | OdeNormal), 1.f - 1e-3f) << "ray " << r;
		}
	}
	EXPECT_GT(Hits, 1000);
	EXPECT_LT(Grazing, 20);
	Actor->Rotation = FRotator(0, 0, 0);
	dCloseODE();
}
