// Bone boxes against an independent ray-box test: seeded rays at a box posed
// on the kit's Spine, the actor turned at random, must agree with ODE's ray
// against the same box on hit or miss, time and face normal.
#include "AnimTestSupport.h"
#include "BspKit.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cmath>
#include <random>

using namespace ZrAnimTest;

namespace
{
class SkeletalCollisionOde : public FAnimWorld
{
protected:
	void SetUp() override
	{
		FAnimWorld::SetUp();
		dInitODE2(0);
	}
	void TearDown() override
	{
		dCloseODE();
		FAnimWorld::TearDown();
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

TEST_F(SkeletalCollisionOde, TenThousandRaysAgreeWithOdesRayBox)
{
	AActor* Actor = NewAnimActor(FVector(0, 0, 0));
	// In the Spine's space (the bone stands at (0, 0, 10) unturned).
	TArray<FPlane> P;
	P.AddItem(FPlane(1, 0, 0, 14));
	P.AddItem(FPlane(-1, 0, 0, -10));
	P.AddItem(FPlane(0, 1, 0, 3));
	P.AddItem(FPlane(0, -1, 0, 3));
	P.AddItem(FPlane(0, 0, 1, 8));
	P.AddItem(FPlane(0, 0, -1, 0));
	FString Error;
	UModel* Model = appBspKitBuildConvex(Pkg, TEXT("OdeBoneBox"), P, 0, 0, Error);
	ASSERT_NE(Model, nullptr) << Narrow(Error);
	FSkelBoneBox* B = new (Kit->BoneCollisionBoxes) FSkelBoneBox();
	B->BoneName = FName(TEXT("Spine"));
	B->BlockZeroExtent = 1;
	B->BlockNonZeroExtent = 1;
	Kit->BoneCollisionBoxModels.AddItem(Model);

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
}
