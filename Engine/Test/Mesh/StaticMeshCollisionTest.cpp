// A static mesh as a collision primitive: which answer the owner's flags
// and the trace flags choose (cylinder, simple hull or triangles), the
// pull-back of hit times, the retry of a box starting on a face, collision
// bounds, and seeded traces through turned, scaled and mirrored owners
// against the brute-force loop.
#include "Mesh/StaticMeshTestSupport.h"

#include "BspKit.h"
#include "KDopOracle.h"

using namespace ZrMeshTest;

namespace
{
class FStaticMeshCollisionTest : public FMeshFixture
{
protected:
	// A box hull -Half..Half on every axis, in the mesh's package.
	UModel* BoxHull(FLOAT Half)
	{
		TArray<FPlane> Planes;
		Planes.AddItem(FPlane(1, 0, 0, Half));
		Planes.AddItem(FPlane(-1, 0, 0, Half));
		Planes.AddItem(FPlane(0, 1, 0, Half));
		Planes.AddItem(FPlane(0, -1, 0, Half));
		Planes.AddItem(FPlane(0, 0, 1, Half));
		Planes.AddItem(FPlane(0, 0, -1, Half));
		FString Error;
		UModel* M = appBspKitBuildConvex(UObject::GetTransientPackage(),
		                                 *FString::Printf(TEXT("TestHull%i"), Counter++), Planes, 0, 0, Error);
		EXPECT_NE(M, nullptr) << ZrActorTest::Narrow(*Error);
		return M;
	}
};
} // namespace

// The crate (-32..32) with a hull twice its size: a trace from +X stops at
// the hull's face (64) or the crate's (32) as the flags decide.
TEST_F(FStaticMeshCollisionTest, FlagsChooseTheHullOrTheTriangles)
{
	UStaticMesh* Crate = Mesh(appMeshKitCrate(), 2);
	Crate->CollisionHull = BoxHull(64.f);
	AActor* A = Owner();
	const struct
	{
		FLOAT ExtentSize;
		UBOOL bSimpleLine, bSimpleBox;
		DWORD TraceFlags;
		FLOAT FaceX;
	} Cases[] = {
	    {0, 1, 0, 0, 64},     {0, 0, 1, 0, 32},     {4, 0, 1, 0, 64}, {4, 1, 0, 0, 32},
	    {0, 1, 1, 0x100, 32}, {4, 1, 1, 0x100, 32}, {0, 1, 1, 0, 64}, {4, 0, 0, 0, 32},
	};
	for (const auto& C : Cases)
	{
		Crate->UseSimpleLineCollision = C.bSimpleLine;
		Crate->UseSimpleBoxCollision = C.bSimpleBox;
		FCheckResult Hit;
		const FVector Extent(C.ExtentSize, C.ExtentSize, C.ExtentSize);
		ASSERT_EQ(Crate->LineCheck(Hit, A, FVector(0, 3, 5), FVector(300, 3, 5), Extent, 0, C.TraceFlags), 0)
		    << C.FaceX << " " << C.TraceFlags;
		EXPECT_NEAR(Hit.Location.X - C.ExtentSize, C.FaceX, 4.5f) << C.bSimpleLine << C.bSimpleBox << C.TraceFlags;
		EXPECT_NEAR(Hit.Normal.X, 1.f, 1e-4f);
		EXPECT_EQ(Hit.Actor, A);
	}
}

TEST_F(FStaticMeshCollisionTest, CylinderOwnersGetCylinderAnswersUnlessExactGeometryIsAsked)
{
	UStaticMesh* Crate = Mesh(appMeshKitCrate(), 2);
	AActor* A = Owner();
	A->bUseCylinderCollision = 1;
	A->CollisionRadius = 100.f;
	A->CollisionHeight = 100.f;
	EXPECT_EQ(Crate->UseCylinderCollision(A), 1);
	FCheckResult Hit;
	ASSERT_EQ(Crate->LineCheck(Hit, A, FVector(0, 3, 5), FVector(300, 3, 5), FVector(0, 0, 0), 0, 0), 0);
	EXPECT_NEAR(Hit.Location.X, 100.f, 0.5f);
	EXPECT_EQ(Hit.Primitive, nullptr);
	FCheckResult Exact;
	ASSERT_EQ(
	    Crate->LineCheck(Exact, A, FVector(0, 3, 5), FVector(300, 3, 5), FVector(0, 0, 0), 0, TRACE_ShadowCasters), 0);
	EXPECT_NEAR(Exact.Location.X, 32.f, 4.5f);
	EXPECT_EQ(Exact.Primitive, Crate);
	// Point checks always take the cylinder: a point outside the crate but
	// inside the cylinder hits.
	FCheckResult Point;
	EXPECT_EQ(Crate->PointCheck(Point, A, FVector(80, 0, 0), FVector(1, 1, 1), 0), 0);
	A->bUseCylinderCollision = 0;
	EXPECT_EQ(Crate->UseCylinderCollision(A), 0);
	FCheckResult Miss;
	EXPECT_EQ(Crate->PointCheck(Miss, A, FVector(80, 0, 0), FVector(1, 1, 1), 0), 1);
	// Bounds follow the same choice.
	A->bUseCylinderCollision = 1;
	EXPECT_NEAR(Crate->GetCollisionBoundingBox(A).Max.X, 101.f, 1e-3f);
	A->bUseCylinderCollision = 0;
	EXPECT_NEAR(Crate->GetCollisionBoundingBox(A).Max.X, 32.f, 1e-3f);
}

TEST_F(FStaticMeshCollisionTest, AnEmptyTreeWithoutHullNeverHits)
{
	UStaticMesh* Empty = Mesh(TArray<FStaticMeshTriangle>());
	Empty->kDOPTree.Empty();
	AActor* A = Owner();
	FCheckResult Hit;
	EXPECT_EQ(Empty->LineCheck(Hit, A, FVector(-100, 0, 0), FVector(100, 0, 0), FVector(0, 0, 0), 0, 0), 1);
	EXPECT_EQ(Empty->LineCheck(Hit, A, FVector(-100, 0, 0), FVector(100, 0, 0), FVector(2, 2, 2), 0, 0), 1);
	EXPECT_EQ(Empty->PointCheck(Hit, A, FVector(0, 0, 0), FVector(2, 2, 2), 0), 1);
}

TEST_F(FStaticMeshCollisionTest, HitTimesArePulledBackByTheTraceLength)
{
	UStaticMesh* Wall = Mesh(WallAtXZero());
	AActor* A = Owner();
	const struct
	{
		FLOAT Length, HitTime, Expected;
	} Cases[] = {{1, 0.5f, 0.4f}, {100, 0.5f, 0.46f}, {10, 0.05f, 0.f}, {40, 0.5f, 0.4f}, {0.5f, 0.5f, 0.3f}};
	for (const auto& C : Cases)
	{
		// Off the wall's diagonal, which no trace may meet exactly (each
		// triangle's edges are exclusive).
		const FVector Start(-C.Length * C.HitTime, 3, 5), End = Start + FVector(C.Length, 0, 0);
		FCheckResult Hit;
		ASSERT_EQ(Wall->LineCheck(Hit, A, End, Start, FVector(0, 0, 0), 0, 0), 0) << C.Length;
		EXPECT_NEAR(Hit.Time, C.Expected, 1e-5f) << C.Length;
		EXPECT_NEAR(Hit.Location.X, Start.X + C.Length * C.Expected, 1e-4f);
		EXPECT_NEAR(Hit.Normal.X, -1.f, 1e-5f);
		EXPECT_EQ(Hit.Primitive, Wall);
	}
}

TEST_F(FStaticMeshCollisionTest, ABoxStartingOnAFaceHitsTheRetryFromFiveUnitsBack)
{
	UStaticMesh* Crate = Mesh(appMeshKitCrate(), 2);
	AActor* A = Owner();
	// The box's face lies on the crate's +X face at the start.
	const FVector Extent(10, 10, 10), Start(42, 3, 5), End(0, 3, 5);
	FCheckResult Hit;
	ASSERT_EQ(Crate->LineCheck(Hit, A, End, Start, Extent, 0, 0), 0);
	// From 47 the box meets the face after 5 of 47 units, pulled back 4.
	const FLOAT Length = 47.f;
	EXPECT_NEAR(Hit.Time, PulledBack(5.f / Length, Length), 1e-3f);
	EXPECT_NEAR(Hit.Location.X, 47.f - Length * Hit.Time, 1e-3f);
	EXPECT_NEAR(Hit.Normal.X, 1.f, 1e-4f);
}

// Seeded traces through owners that are turned, scaled and mirrored: the
// mesh's answer is the brute-force loop's, pulled back.
TEST_F(FStaticMeshCollisionTest, TurnedScaledAndMirroredOwnersAgreeWithTheBruteForceLoop)
{
	ZrBspOracle::FRandom Rand(1234);
	TArray<FStaticMeshTriangle> Soup;
	const FBox Region(FVector(-200, -200, -200), FVector(200, 200, 200));
	for (INT i = 0; i < 300; i++)
	{
		const FVector P = Rand.InBox(Region);
		Soup.AddItem(appMeshKitTriangle(P, P + Rand.InCube(-60, 60), P + Rand.InCube(-60, 60)));
	}
	UStaticMesh* M = Mesh(Soup);
	ZrKDopOracle::FMeshHolder Holder;
	Holder.Vertices = M->VertexStream.Vertices;
	Holder.Materials = M->Materials;
	Holder.Tree = M->kDOPTree;
	const FVector Scales[] = {FVector(1, 1, 1), FVector(2.f, 0.5f, 1.5f), FVector(-1, 1, 1)};
	INT Hits = 0, Total = 0;
	for (const FVector& Scale : Scales)
	{
		AActor* A = Owner(FVector(30, -20, 10), FRotator(4000, 9000, -3000), Scale);
		for (INT t = 0; t < 334; t++, Total++)
		{
			const FVector Start = Rand.InBox(FBox(FVector(-500, -500, -500), FVector(500, 500, 500)));
			const FVector End = Rand.InBox(FBox(FVector(-500, -500, -500), FVector(500, 500, 500)));
			FCheckResult Hit;
			const INT Answer = M->LineCheck(Hit, A, End, Start, FVector(0, 0, 0), 0, 0);
			FCheckResult Oracle;
			FkDOPLineCollisionCheck Check(Oracle, A, Holder.Mesh(), Start, End);
			const INT OracleHit = ZrKDopOracle::BruteLineCheck(Holder, Check);
			ASSERT_EQ(Answer == 0, OracleHit != 0) << t;
			if (!OracleHit)
				continue;
			Hits++;
			const FLOAT L = (End - Start).Size();
			EXPECT_NEAR(Hit.Time, PulledBack(Oracle.Time, L), 1e-4f) << t;
			const FVector N = Check.GetHitNormal();
			EXPECT_NEAR((Hit.Normal - N).Size(), 0.f, 1e-4f) << t;
		}
	}
	EXPECT_GT(Hits, 50);
	EXPECT_EQ(Total, 1002);
}
