// Convex volume checks, zone visibility and the order of light influences.
#include "Actor/ActorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The axis box from -Half to +Half as six outward planes.
FConvexVolume CubeVolume(FLOAT Half, FVector Centre = FVector(0, 0, 0))
{
	FConvexVolume V;
	const FVector Axes[3] = {FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1)};
	for (const FVector& A : Axes)
	{
		EXPECT_TRUE(V.AddPlane(FPlane(A.X, A.Y, A.Z, (A | Centre) + Half)));
		EXPECT_TRUE(V.AddPlane(FPlane(-A.X, -A.Y, -A.Z, -(A | Centre) + Half)));
	}
	return V;
}
} // namespace

TEST(SceneVisibility, ConvexVolumeChecks)
{
	const FConvexVolume Empty;
	EXPECT_EQ(Empty.SphereCheck(FSphere(FVector(1e6f, 0, 0), 5.f)), CV_Inside);
	EXPECT_EQ(Empty.BoxCheck(FVector(1e6f, 0, 0), FVector(5, 5, 5)), CV_Inside);

	const FConvexVolume Cube = CubeVolume(10.f);
	const struct
	{
		FVector Centre;
		FLOAT Radius;
		INT Expected;
	} Spheres[] = {
	    {FVector(0, 0, 0), 5.f, CV_Inside},
	    {FVector(8, 0, 0), 5.f, CV_Inside | CV_Outside},
	    {FVector(15, 0, 0), 5.f, CV_Inside | CV_Outside}, // touching from outside (d = R)
	    {FVector(16, 0, 0), 5.f, CV_Outside},
	    {FVector(10, 0, 0), 0.f, CV_Inside},              // a point on a plane counts as inside
	};
	for (const auto& S : Spheres)
		EXPECT_EQ(Cube.SphereCheck(FSphere(S.Centre, S.Radius)), S.Expected) << S.Centre.X;
	const struct
	{
		FVector Origin, Extent;
		INT Expected;
	} Boxes[] = {
	    {FVector(0, 0, 0), FVector(2, 2, 2), CV_Inside},
	    {FVector(9, 0, 0), FVector(2, 2, 2), CV_Inside | CV_Outside},
	    {FVector(20, 0, 0), FVector(2, 2, 2), CV_Outside},
	    {FVector(10, 0, 0), FVector(0, 0, 0), CV_Inside},  // zero extent: a point, never crossing
	    {FVector(10.5f, 0, 0), FVector(0, 0, 0), CV_Outside},
	};
	for (const auto& B : Boxes)
		EXPECT_EQ(Cube.BoxCheck(B.Origin, B.Extent), B.Expected) << B.Origin.X;

	// At most 32 planes.
	FConvexVolume Full;
	for (INT i = 0; i < CV_MaxPlanes; i++)
		EXPECT_TRUE(Full.AddPlane(FPlane(1, 0, 0, FLOAT(i))));
	EXPECT_FALSE(Full.AddPlane(FPlane(1, 0, 0, 100.f)));
	EXPECT_EQ(Full.NumPlanes, CV_MaxPlanes);
}

TEST(SceneVisibility, ZoneSeesThroughViewsPastOccluders)
{
	FConvexVolume View = CubeVolume(100.f);
	FConvexVolume Occluder = CubeVolume(20.f, FVector(50, 0, 0));
	FZoneInfo Zone;
	// No view volume: nothing is seen.
	EXPECT_FALSE(Zone.Visible(FSphere(FVector(0, 0, 0), 1.f)));
	EXPECT_FALSE(Zone.Visible(FBox(FVector(-1, -1, -1), FVector(1, 1, 1))));
	Zone.ViewVolumes.AddItem(&View);
	const struct
	{
		FVector Centre;
		FLOAT Radius;
		bool WithOccluder, Visible;
	} Spheres[] = {
	    {FVector(0, 0, 0), 5.f, false, true},
	    {FVector(500, 0, 0), 5.f, false, false}, // outside every view volume
	    {FVector(50, 0, 0), 5.f, true, false},   // wholly behind the occluder
	    {FVector(50, 0, 0), 30.f, true, true},   // pokes out of it
	    {FVector(0, 0, 0), 5.f, true, true},
	};
	for (const auto& S : Spheres)
	{
		Zone.OcclusionVolumes.Empty();
		if (S.WithOccluder)
			Zone.OcclusionVolumes.AddItem(&Occluder);
		EXPECT_EQ(Zone.Visible(FSphere(S.Centre, S.Radius)) != 0, S.Visible) << S.Centre.X << " " << S.Radius;
	}
	// A box touching the view volume but wholly inside the occluder.
	Zone.OcclusionVolumes.Empty();
	Zone.OcclusionVolumes.AddItem(&Occluder);
	EXPECT_FALSE(Zone.Visible(FBox(FVector(45, -5, -5), FVector(55, 5, 5))));
	EXPECT_TRUE(Zone.Visible(FBox(FVector(45, -5, -5), FVector(95, 5, 5))));
	// Seen through a second view volume when the first misses.
	FConvexVolume Far = CubeVolume(10.f, FVector(1000, 0, 0));
	Zone.OcclusionVolumes.Empty();
	Zone.ViewVolumes.AddItem(&Far);
	EXPECT_TRUE(Zone.Visible(FBox(FVector(995, -1, -1), FVector(1005, 1, 1))));
}

TEST(SceneVisibility, InfluencesSortByTheirLightsKeys)
{
	ZrActorTest::StartObjects();
	const INT Keys[3] = {5, 9, 7};
	AActor* Lights[4] = {};
	FActorLightCache::FActorLightInfluence Influences[4];
	for (INT i = 0; i < 4; i++)
	{
		Lights[i] = ConstructObject<AActor>(AActor::StaticClass(), UObject::GetTransientPackage());
		if (i < 3)
		{
			Lights[i]->LightRenderData = new FDynamicLight;
			Lights[i]->LightRenderData->SortKey = Keys[i];
		}
		Influences[i].Light = Lights[i];
	}
	// The light without render data goes last.
	std::swap(Influences[0], Influences[3]);
	Sort(Influences, 4);
	EXPECT_EQ(Influences[0].Light, Lights[1]);
	EXPECT_EQ(Influences[1].Light, Lights[2]);
	EXPECT_EQ(Influences[2].Light, Lights[0]);
	EXPECT_EQ(Influences[3].Light, Lights[3]);
	for (AActor* A : Lights)
	{
		delete A->LightRenderData;
		A->LightRenderData = nullptr;
	}
}

TEST(SceneVisibility, EdgesOfTheChecksAndClipping)
{
	FConvexVolume None;
	EXPECT_EQ(None.SphereCheck(FSphere(FVector(1e6f, 0, 0), 5.f)), CV_Inside);
	EXPECT_EQ(None.BoxCheck(FVector(1e6f, 0, 0), FVector(5, 5, 5)), CV_Inside);
	EXPECT_EQ(None.BoxCheck_altivec(FVector(1e6f, 0, 0), FVector(5, 5, 5)), CV_Inside);
	FPoly Tri;
	Tri.NumVertices = 3;
	Tri.Vertices[0] = FVector(0, 0, 0);
	Tri.Vertices[1] = FVector(10, 0, 0);
	Tri.Vertices[2] = FVector(0, 10, 0);
	EXPECT_EQ(None.ClipPolygon(Tri).NumVertices, 3);

	FConvexVolume Box;
	Box.AddPlane(FPlane(1, 0, 0, 10));
	Box.AddPlane(FPlane(-1, 0, 0, 10));
	// A sphere touching the plane from outside (d = R) crosses it.
	EXPECT_EQ(Box.SphereCheck(FSphere(FVector(15, 0, 0), 5.f)), CV_Inside | CV_Outside);
	// A zero box is a point: inside or outside, never both; on a plane is
	// inside.
	EXPECT_EQ(Box.BoxCheck(FVector(10, 0, 0), FVector(0, 0, 0)), CV_Inside);
	EXPECT_EQ(Box.BoxCheck(FVector(11, 0, 0), FVector(0, 0, 0)), CV_Outside);
	EXPECT_EQ(Box.BoxCheck_altivec(FVector(10, 0, 0), FVector(0, 0, 0)), CV_Inside);
	// Clipping: the part inside; wholly outside leaves nothing.
	FPoly Wide = Tri;
	Wide.Vertices[1] = FVector(40, 0, 0);
	const FPoly In = Box.ClipPolygon(Wide);
	ASSERT_GT(In.NumVertices, 2);
	for (INT v = 0; v < In.NumVertices; v++)
		EXPECT_LE(In.Vertices[v].X, 10.f + 1e-3f);
	FPoly Away = Tri;
	for (INT v = 0; v < 3; v++)
		Away.Vertices[v].X += 100.f;
	EXPECT_EQ(Box.ClipPolygon(Away).NumVertices, 0);
	// A crossed 14-vertex polygon is only tested: it comes back whole.
	FPoly Many;
	Many.NumVertices = 14;
	for (INT v = 0; v < 14; v++)
	{
		const DOUBLE A = 2.0 * PI * v / 14;
		Many.Vertices[v] = FVector(FLOAT(std::cos(A)) * 20.f, FLOAT(std::sin(A)) * 20.f, 0);
	}
	const FPoly Kept = Box.ClipPolygon(Many);
	ASSERT_EQ(Kept.NumVertices, 14);
	EXPECT_EQ(Kept.Vertices[0], Many.Vertices[0]);
}

TEST(SceneVisibility, TheFourLaneBoxCheckAgreesWithTheScalarOne)
{
	// Seeded random volumes of 1 to 9 planes (so every split of single
	// planes and groups of four) and boxes.
	DWORD Seed = 12345;
	auto Next = [&Seed]()
	{
		Seed = Seed * 1103515245u + 12345u;
		return FLOAT((Seed >> 8) & 0xFFFF) / 65535.f * 2.f - 1.f;
	};
	INT Compared = 0;
	for (INT Case = 0; Case < 10000; Case++)
	{
		FConvexVolume V;
		const INT N = 1 + Case % 9;
		for (INT p = 0; p < N; p++)
		{
			const FVector Normal = FVector(Next(), Next(), Next()).SafeNormal();
			V.AddPlane(FPlane(Normal.IsZero() ? FVector(1, 0, 0) : Normal, Next() * 100.f));
		}
		const FVector Origin(Next() * 200.f, Next() * 200.f, Next() * 200.f);
		const FVector Extent(std::fabs(Next()) * 50.f, std::fabs(Next()) * 50.f, std::fabs(Next()) * 50.f);
		// Shapes within a hair of a plane may round either way.
		bool Near = false;
		for (INT p = 0; p < V.NumPlanes; p++)
		{
			const FPlane& P = V.BoundingPlanes[p];
			const FLOAT D = P.PlaneDot(Origin);
			const FLOAT R = std::fabs(P.X * Extent.X) + std::fabs(P.Y * Extent.Y) + std::fabs(P.Z * Extent.Z);
			Near = Near || std::fabs(D - R) < 1e-3f || std::fabs(D + R) < 1e-3f;
		}
		if (Near)
			continue;
		EXPECT_EQ(V.BoxCheck_altivec(Origin, Extent), V.BoxCheck(Origin, Extent)) << Case;
		Compared++;
	}
	EXPECT_GT(Compared, 9000);
}
