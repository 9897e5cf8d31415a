// Building a static mesh: welding, sections, wire edges and bounds of the
// fixture meshes; smoothing groups and thresholds; UV channel limits;
// collision slots; strip sections of converted meshes; edits of collision
// slots; the map check's counts; the welded-vertex limit; and the index
// buffer's vertex-cache order and strips on meshoptimizer.
#include "Mesh/StaticMeshTestSupport.h"

#include <algorithm>
#include <array>
#include <meshoptimizer.h>
#include <random>
#include <vector>

using namespace ZrMeshTest;

namespace
{
typedef std::array<INT, 3> FTri;

// A triangle rotated so that its least index comes first (winding kept).
FTri Rotated(INT A, INT B, INT C)
{
	if (B < A && B <= C)
		return {B, C, A};
	if (C < A && C < B)
		return {C, A, B};
	return {A, B, C};
}

// The sorted triangle multiset of a list.
std::vector<FTri> ListTriangles(const TArray<_WORD>& I)
{
	std::vector<FTri> Out;
	for (INT i = 0; i + 2 < I.Num(); i += 3)
		Out.push_back(Rotated(I(i), I(i + 1), I(i + 2)));
	std::sort(Out.begin(), Out.end());
	return Out;
}

// The sorted triangle multiset of a strip: windings alternate, degenerate
// joins dropped.
std::vector<FTri> StripTriangles(const TArray<_WORD>& I)
{
	std::vector<FTri> Out;
	for (INT j = 0; j + 2 < I.Num(); j++)
	{
		const INT A = I(j), B = I(j + 1), C = I(j + 2);
		if (A == B || A == C || B == C)
			continue;
		Out.push_back(j & 1 ? Rotated(B, A, C) : Rotated(A, B, C));
	}
	std::sort(Out.begin(), Out.end());
	return Out;
}

// A grid of N x N quads over (N + 1)^2 vertices, its triangles shuffled.
TArray<_WORD> ShuffledGrid(INT N, DWORD Seed)
{
	std::vector<FTri> Tris;
	for (INT y = 0; y < N; y++)
		for (INT x = 0; x < N; x++)
		{
			const INT A = y * (N + 1) + x, B = A + 1, C = A + N + 2, D = A + N + 1;
			Tris.push_back({A, C, B});
			Tris.push_back({A, D, C});
		}
	std::mt19937 Gen(Seed);
	std::shuffle(Tris.begin(), Tris.end(), Gen);
	TArray<_WORD> Out;
	for (const FTri& T : Tris)
		for (INT V : T)
			Out.AddItem(_WORD(V));
	return Out;
}

FLOAT Acmr(const TArray<_WORD>& I)
{
	INT Max = 0;
	for (INT i = 0; i < I.Num(); i++)
		Max = std::max(Max, INT(I(i)));
	std::vector<unsigned int> Wide(I.GetData(), I.GetData() + I.Num());
	return meshopt_analyzeVertexCache(Wide.data(), Wide.size(), size_t(Max) + 1, 16, 0, 0).acmr;
}

class FStaticMeshBuildTest : public FMeshFixture
{
};
} // namespace

TEST_F(FStaticMeshBuildTest, TheCrateWeldsIntoTwentyFourVerticesAndTwoSections)
{
	UStaticMesh* Crate = Mesh(appMeshKitCrate(), 2);
	EXPECT_EQ(Crate->VertexStream.Vertices.Num(), 24);
	EXPECT_EQ(Crate->ColorStream.Colors.Num(), 24);
	EXPECT_EQ(Crate->AlphaStream.Colors.Num(), 24);
	ASSERT_EQ(Crate->UVStreams.Num(), 1);
	EXPECT_EQ(Crate->UVStreams(0).UVs.Num(), 24);
	EXPECT_EQ(Crate->IndexBuffer.Indices.Num(), 36);
	ASSERT_EQ(Crate->Sections.Num(), 2);
	EXPECT_EQ(Crate->Sections(0).NumTriangles, 10);
	EXPECT_EQ(Crate->Sections(0).NumPrimitives, 10);
	EXPECT_EQ(Crate->Sections(1).NumTriangles, 2);
	EXPECT_EQ(Crate->Sections(1).FirstIndex, 30);
	EXPECT_EQ(Crate->Sections(0).bStrip, 0);
	EXPECT_EQ(Crate->WireIndexBuffer.Indices.Num(), 60);
	EXPECT_EQ(Crate->kDOPTree.Triangles.Num(), 12);
	EXPECT_EQ(Crate->BoundingBox, FBox(FVector(-32, -32, -32), FVector(32, 32, 32)));
	EXPECT_TRUE(Crate->BoundingBox.IsValid);
	// The top's vertices face up; every normal is unit length.
	const FStaticMeshSection& Top = Crate->Sections(1);
	for (INT i = 0; i < 6; i++)
		EXPECT_EQ(Crate->VertexStream.Vertices(Crate->IndexBuffer.Indices(Top.FirstIndex + i)).Normal,
		          FVector(0, 0, 1));
	FString Error;
	EXPECT_TRUE(Crate->ValidateRenderData(Error)) << ZrActorTest::Narrow(*Error);
	EXPECT_TRUE(Crate->ValidateAuthenticationKey());
	// Source triangles built in memory stay.
	EXPECT_EQ(Crate->SourceTriangles.Num(), 12);
}

TEST_F(FStaticMeshBuildTest, TheBallIsARoundShellInTwoStripedSectionsWithOutwardNormals)
{
	UStaticMesh* Ball = Mesh(appMeshKitBall(), 2);
	const INT Wedge = 2 * (MESHKIT_BALL_RINGS - 1);
	ASSERT_EQ(Ball->Sections.Num(), 2);
	EXPECT_EQ(Ball->Sections(0).NumTriangles, Wedge * MESHKIT_BALL_SEGMENTS / 2);
	EXPECT_EQ(Ball->Sections(1).NumTriangles, Wedge * MESHKIT_BALL_SEGMENTS / 2);
	const FLOAT R = MESHKIT_BALL_RADIUS;
	EXPECT_NEAR((Ball->BoundingBox.Max - FVector(R, R, R)).Size(), 0.f, 0.1f);
	EXPECT_NEAR((Ball->BoundingBox.Min + FVector(R, R, R)).Size(), 0.f, 0.1f);
	// Every corner on the sphere, its smoothed normal pointing out of it;
	// every triangle wound to face out (the engine's face normal).
	for (INT i = 0; i < Ball->VertexStream.Vertices.Num(); i++)
	{
		const FStaticMeshVertex& V = Ball->VertexStream.Vertices(i);
		EXPECT_NEAR(V.Position.Size(), R, 0.01f) << i;
		EXPECT_GT(V.Normal | V.Position.SafeNormal(), 0.9f) << i;
	}
	for (const FStaticMeshTriangle& T : Ball->SourceTriangles)
	{
		const FVector Face = (T.Vertices[1] - T.Vertices[2]) ^ (T.Vertices[0] - T.Vertices[2]);
		const FVector Centre = (T.Vertices[0] + T.Vertices[1] + T.Vertices[2]) / 3.f;
		EXPECT_GT(Face | Centre, 0.f);
	}
	FString Error;
	EXPECT_TRUE(Ball->ValidateRenderData(Error)) << ZrActorTest::Narrow(*Error);
}

namespace
{
// Two triangles sharing the edge (0,0,0)-(0,10,0), folded 90 degrees.
TArray<FStaticMeshTriangle> Fold(DWORD MaskA, DWORD MaskB)
{
	TArray<FStaticMeshTriangle> T;
	T.AddItem(appMeshKitTriangle(FVector(0, 0, 0), FVector(10, 0, 0), FVector(0, 10, 0), 0, MaskA));
	T.AddItem(appMeshKitTriangle(FVector(0, 0, 0), FVector(0, 10, 0), FVector(0, 0, 10), 0, MaskB));
	return T;
}
} // namespace

TEST_F(FStaticMeshBuildTest, SmoothingGroupsShareNormalsAndThresholdsExcludeSteepNeighbours)
{
	const struct
	{
		DWORD MaskA, MaskB;
		FLOAT Threshold; // < -1: none
		INT Vertices;
	} Cases[] = {
	    {1, 1, -2.f, 4},  // overlapping: the shared corners weld
	    {3, 2, -2.f, 4},  // overlapping in bit 1
	    {1, 2, -2.f, 6},  // disjoint: separate vertices
	    {0, 0, -2.f, 6},  // no groups
	    {1, 1, 0.5f, 6},  // group 1's threshold: 90 degrees is too steep
	    {1, 1, -0.5f, 4}, // a threshold the fold passes
	};
	for (const auto& C : Cases)
	{
		UStaticMesh* M = Mesh(TArray<FStaticMeshTriangle>());
		M->SourceTriangles = Fold(C.MaskA, C.MaskB);
		if (C.Threshold >= -1.f)
			M->SmoothingThresholds.AddItem(C.Threshold);
		ASSERT_TRUE(M->Build());
		EXPECT_EQ(M->VertexStream.Vertices.Num(), C.Vertices) << C.MaskA << " " << C.MaskB << " " << C.Threshold;
		if (C.Vertices == 4)
		{
			// The shared corner's normal is the mean of the two faces.
			const FVector Expected = FVector(-1, 0, -1).SafeNormal();
			INT Shared = 0;
			for (INT i = 0; i < M->VertexStream.Vertices.Num(); i++)
				if (M->VertexStream.Vertices(i).Position == FVector(0, 0, 0))
				{
					EXPECT_NEAR((M->VertexStream.Vertices(i).Normal - Expected).Size(), 0.f, 1e-4f);
					Shared++;
				}
			EXPECT_EQ(Shared, 1);
		}
	}
}

TEST_F(FStaticMeshBuildTest, ChannelsSlotsAndCollisionSlotsOfABuild)
{
	TArray<FStaticMeshTriangle> T = Fold(0, 0);
	T(0).NumUVs = 8;
	T(1).MaterialIndex = 1;
	UStaticMesh* M = Mesh(T, 2);
	// Eight channels end as six, stored back.
	EXPECT_EQ(M->UVStreams.Num(), 6);
	EXPECT_EQ(M->SourceTriangles(0).NumUVs, 6);
	for (INT i = 0; i < M->UVStreams.Num(); i++)
		EXPECT_EQ(M->UVStreams(i).UVChannel, i);
	EXPECT_EQ(M->kDOPTree.Triangles.Num(), 2);
	// A slot without collision draws but does not collide.
	M->Materials(1).EnableCollision = 0;
	ASSERT_TRUE(M->Build());
	EXPECT_EQ(M->Sections(1).NumTriangles, 1);
	ASSERT_EQ(M->kDOPTree.Triangles.Num(), 1);
	EXPECT_EQ(M->kDOPTree.Triangles(0).MaterialIndex, 0);
	// A triangle naming no slot is skipped.
	M->SourceTriangles(1).MaterialIndex = 7;
	ASSERT_TRUE(M->Build());
	EXPECT_EQ(M->Sections(0).NumTriangles + M->Sections(1).NumTriangles, 1);
}

TEST_F(FStaticMeshBuildTest, AnEditOfTwoCollisionSlotsBuildsOnceWithBoth)
{
	TArray<FStaticMeshTriangle> T = Fold(0, 0);
	T(1).MaterialIndex = 1;
	UStaticMesh* M = Mesh(T, 2);
	M->Materials(0).EnableCollision = 0;
	M->Materials(1).EnableCollision = 0;
	M->PostEditChange();
	// The build took both new values although only the first slot's was
	// marked built.
	EXPECT_EQ(M->kDOPTree.Triangles.Num(), 0);
	EXPECT_EQ(M->Materials(0).BuiltEnableCollision, 0);
	EXPECT_EQ(M->Materials(1).BuiltEnableCollision, 1);
	M->PostEditChange();
	EXPECT_EQ(M->Materials(1).BuiltEnableCollision, 0);
	EXPECT_EQ(M->kDOPTree.Triangles.Num(), 0);
}

TEST_F(FStaticMeshBuildTest, ConvertedMeshesBuildStripsUntilSaved)
{
	UStaticMesh* M = Mesh(appMeshKitCrate(), 2);
	M->BuildVersion = STATICMESH_BUILD_LEGACY;
	ASSERT_TRUE(M->Build());
	ASSERT_EQ(M->Sections(0).bStrip, 1);
	// A strip section draws its triangles as a strip of the index buffer.
	TArray<_WORD> Strip;
	for (INT i = 0; i < M->Sections(0).NumPrimitives + 2; i++)
		Strip.AddItem(M->IndexBuffer.Indices(M->Sections(0).FirstIndex + i));
	EXPECT_EQ(StripTriangles(Strip).size(), 10u);
	FString Error;
	EXPECT_TRUE(M->ValidateRenderData(Error)) << ZrActorTest::Narrow(*Error);
	// Saving writes the current version; the next build makes lists.
	TArray<BYTE> Bytes;
	FBufferWriter Writer(Bytes);
	M->Serialize(Writer);
	EXPECT_EQ(M->BuildVersion, STATICMESH_BUILD_VERSION);
	ASSERT_TRUE(M->Build());
	EXPECT_EQ(M->Sections(0).bStrip, 0);
}

TEST_F(FStaticMeshBuildTest, TrianglesMatchOnlyInTheSameWinding)
{
	const FStaticMeshTriangle A = appMeshKitTriangle(FVector(0, 0, 0), FVector(10, 0, 0), FVector(0, 10, 0));
	const FStaticMeshTriangle Turned = appMeshKitTriangle(FVector(10, 0, 0), FVector(0, 10, 0), FVector(0.005f, 0, 0));
	const FStaticMeshTriangle Mirror = appMeshKitTriangle(FVector(0, 0, 0), FVector(0, 10, 0), FVector(10, 0, 0));
	EXPECT_TRUE(TrianglesMatch(A, A));
	EXPECT_TRUE(TrianglesMatch(A, Turned));
	EXPECT_FALSE(TrianglesMatch(A, Mirror));
	TArray<FStaticMeshMaterial> Slots;
	EXPECT_EQ(FindMaterialIndex(Slots, nullptr), 0);
	EXPECT_EQ(FindMaterialIndex(Slots, nullptr), 0);
	EXPECT_EQ(Slots.Num(), 1);
	FVector Points[3] = {FVector(0, 0, 1), FVector(0, 0, 0), FVector(1, 0, -1)};
	EXPECT_EQ(ClassifyTriangleVertices(FPlane(0, 0, 1, 0), Points), 3);
	Points[2].Z = 0.00005f;
	EXPECT_EQ(ClassifyTriangleVertices(FPlane(0, 0, 1, 0), Points), 1);
}

TEST_F(FStaticMeshBuildTest, MapCheckAndBuildReportDegenerateAndRedundantTriangles)
{
	FMeshLog Log;
	TArray<FStaticMeshTriangle> T = Fold(0, 0);
	T.AddItem(T(0));
	T.AddItem(appMeshKitTriangle(FVector(0, 0, 0), FVector(0.004f, 0, 0), FVector(0, 10, 0)));
	UStaticMesh* M = Mesh(T);
	M->CheckForErrors();
	const std::string Name = ZrActorTest::Narrow(M->GetName());
	EXPECT_TRUE(Log.Has("Warning:     " + Name + " has 1 degenerate triangles!"));
	EXPECT_TRUE(Log.Has("Warning:     " + Name + " has 1 redundant triangles!"));
	EXPECT_TRUE(Log.Has("Log: " + Name + " StaticMesh had 1 degenerates"));
}

TEST_F(FStaticMeshBuildTest, MoreWeldedVerticesThanSixteenBitIndicesFailTheBuild)
{
	// 21846 separate triangles: 65538 vertices.
	TArray<FStaticMeshTriangle> T;
	for (INT i = 0; i < 21846; i++)
	{
		const FVector P(FLOAT(i % 200) * 20.f, FLOAT(i / 200) * 20.f, 0);
		T.AddItem(appMeshKitTriangle(P, P + FVector(10, 0, 0), P + FVector(0, 10, 0)));
	}
	UStaticMesh* M = Mesh(TArray<FStaticMeshTriangle>());
	M->SourceTriangles = T;
	EXPECT_FALSE(M->Build());
	EXPECT_EQ(M->VertexStream.Vertices.Num(), 0);
	EXPECT_EQ(M->Sections.Num(), 0);
	EXPECT_EQ(M->IndexBuffer.Indices.Num(), 0);
}

TEST(StaticMeshIndexBuffer, CacheOrderAndStripsKeepTheTriangles)
{
	ZrActorTest::StartObjects();
	std::vector<TArray<_WORD>> Lists;
	for (const TArray<FStaticMeshTriangle>& Source : {appMeshKitCrate(), appMeshKitPillar()})
	{
		TArray<_WORD> I;
		for (INT t = 0; t < Source.Num(); t++)
			for (INT c = 0; c < 3; c++)
				I.AddItem(_WORD(t * 3 + c));
		Lists.push_back(I);
	}
	const TArray<_WORD> Grid = ShuffledGrid(32, 7); // 2,048 triangles
	Lists.push_back(Grid);
	for (const TArray<_WORD>& List : Lists)
	{
		FRawIndexBuffer Cached;
		Cached.Indices = List;
		Cached.CacheOptimize();
		EXPECT_EQ(Cached.Revision, 1);
		EXPECT_EQ(ListTriangles(Cached.Indices), ListTriangles(List));
		FRawIndexBuffer Strip;
		Strip.Indices = List;
		const INT Count = Strip.Stripify();
		EXPECT_EQ(Count, Strip.Indices.Num() - 2);
		EXPECT_EQ(Strip.Revision, 1);
		EXPECT_EQ(StripTriangles(Strip.Indices), ListTriangles(List));
	}
	FRawIndexBuffer Cached;
	Cached.Indices = Grid;
	Cached.CacheOptimize();
	EXPECT_LT(Acmr(Cached.Indices), Acmr(Grid));
	FRawIndexBuffer Empty;
	EXPECT_EQ(Empty.Stripify(), 0);
	Empty.CacheOptimize();
	EXPECT_EQ(Empty.Indices.Num(), 0);
}
