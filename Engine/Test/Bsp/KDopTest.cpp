// kDOP trees: the build's split rule and node order, the slab and triangle
// tests, the box and point checks, sphere queries, materials and normals,
// seeded soups against the brute-force loop, and the stored form.
#include "Actor/ActorTestSupport.h"
#include "KDopOracle.h"

#include <cmath>

using ZrBspOracle::FRandom;
using ZrKDopOracle::FMeshHolder;

namespace
{
const FVector Zero(0, 0, 0);

// A holder whose build triangles carry the given centroids (tiny triangles
// around each), built into a tree.
void BuildCentroids(FMeshHolder& H, const TArray<FVector>& Centroids)
{
	// Fills an empty holder: BuildTriangles(i) is the triangle just added only because nothing was
	// in the list before the loop.
	for (INT i = 0; i < Centroids.Num(); i++)
	{
		const FVector& C = Centroids(i);
		H.AddTriangle(C + FVector(-1, 0, 0), C + FVector(1, 0, 0), C + FVector(0, 1, 0));
		// Replaces the entry's centroid so that the split rule sees exactly C. The average of the
		// three corners would lie a third of a unit further on Y.
		H.BuildTriangles(i).Centroid = C;
	}
	// A failed ASSERT leaves only this helper, and the calling test goes on, so the callers check
	// the node count themselves before they rely on the tree.
	ASSERT_TRUE(H.Build());
}

// A flat square of two triangles in the plane Z = Height, from -Half to
// +Half on X and Y.
void AddSquare(FMeshHolder& H, FLOAT Height, FLOAT Half, INT MaterialIndex = 0)
{
	// Both triangles share the diagonal from (-Half, -Half) to (Half, Half). A line through a
	// point with X equal to Y meets the edge of both and hits neither, so the line tests aim at
	// (10, -5).
	H.AddTriangle(FVector(-Half, -Half, Height), FVector(Half, -Half, Height), FVector(Half, Half, Height),
	              MaterialIndex);
	H.AddTriangle(FVector(-Half, -Half, Height), FVector(Half, Half, Height), FVector(-Half, Half, Height),
	              MaterialIndex);
}

// The triangle count of a leaf, or -1 for an inner node. The same field holds a child index in an
// inner node, and -1 keeps that index from passing as a count in the comparisons below.
INT LeafCount(const FkDOPTree& T, INT Node)
{
	return T.Nodes(Node).IsLeaf ? T.Nodes(Node).CountOrFirstChild : -1;
}

class FKDopTest : public testing::Test
{
protected:
	void SetUp() override { ZrActorTest::StartObjects(); }
	// Writes the placement straight into a new actor. Tests that pass no owner work in the mesh's
	// own space instead.
	AActor* MakeOwner(const FVector& Location, const FRotator& Rotation, FLOAT DrawScale, const FVector& Scale3D)
	{
		AActor* A = ZrActorTest::Make<AActor>();
		A->Location = Location;
		A->Rotation = Rotation;
		A->DrawScale = DrawScale;
		A->DrawScale3D = Scale3D;
		return A;
	}
};
} // namespace

/*-----------------------------------------------------------------------------
    Build.
-----------------------------------------------------------------------------*/

TEST_F(FKDopTest, FiveTrianglesMakeOneLeafAndSixSplitOnce)
{
	// 0, 1 and 5 stay a single leaf, and 6 is the smallest count that splits. With 11 the mean is
	// 50 and the sixth centroid lies right on it. One side then has six triangles and splits
	// again, so only the root is checked for that count.
	for (const INT Count : {0, 1, 5, 6, 11})
	{
		FMeshHolder H;
		TArray<FVector> Centroids;
		for (INT i = 0; i < Count; i++)
			Centroids.AddItem(FVector(FLOAT(i * 10), 0, 0));
		BuildCentroids(H, Centroids);
		ASSERT_EQ(H.Tree.Triangles.Num(), Count);
		if (Count < 6)
		{
			ASSERT_EQ(H.Tree.Nodes.Num(), 1) << Count;
			EXPECT_EQ(LeafCount(H.Tree, 0), Count);
			EXPECT_EQ(H.Tree.Nodes(0).StartOrSecondChild, 0);
			// A lone leaf skips the bounds checks below. With no triangles their formula would ask
			// for a maximum of (0 - 1) * 10 + 1 = -9, while an empty leaf has inverted bounds.
			continue;
		}
		// The two index fields change meaning with IsLeaf. In a leaf they are the triangle count
		// and the first triangle, in an inner node the indices of its two children. The root is
		// node 0, so its children are 1 and 2.
		const FkDOPNode& Root = H.Tree.Nodes(0);
		ASSERT_FALSE(Root.IsLeaf) << Count;
		EXPECT_EQ(Root.CountOrFirstChild, 1);
		EXPECT_EQ(Root.StartOrSecondChild, 2);
		if (Count == 6)
		{
			ASSERT_EQ(H.Tree.Nodes.Num(), 3);
			// The mean of 0..50 is 25: three below, three above.
			EXPECT_EQ(LeafCount(H.Tree, 1), 3);
			EXPECT_EQ(LeafCount(H.Tree, 2), 3);
			// The right leaf's run starts where the left one's three triangles end.
			EXPECT_EQ(H.Tree.Nodes(2).StartOrSecondChild, 3);
		}
		// The root bounds every vertex (the tiny triangles reach 1 unit out).
		EXPECT_EQ(Root.BoundMin[0], -1.f);
		// With six triangles the last centroid is at 50 and its furthest vertex at 51; with eleven
		// they are at 100 and 101.
		EXPECT_EQ(Root.BoundMax[0], FLOAT((Count - 1) * 10 + 1));
		EXPECT_EQ(Root.BoundMax[1], 1.f);
	}
}

TEST_F(FKDopTest, EmptyListGivesAnEmptyLeafNothingHits)
{
	FMeshHolder H;
	ASSERT_TRUE(H.Build());
	ASSERT_EQ(H.Tree.Nodes.Num(), 1);
	EXPECT_EQ(LeafCount(H.Tree, 0), 0);
	// The empty leaf's minimum lies above its maximum, so no point is inside its bounds.
	EXPECT_EQ(H.Tree.Nodes(0).BoundMin[2], KDOP_MAX_FLOAT);
	EXPECT_EQ(H.Tree.Nodes(0).BoundMax[2], -KDOP_MAX_FLOAT);
	FCheckResult R;
	// The line and the box sweep run 1e30 units to each side of the origin, and the sphere below
	// has that radius, so a miss comes from the empty leaf and not from a short reach.
	const FVector A(-1e30f, 0, 0), B(1e30f, 0, 0), E(10, 10, 10);
	FkDOPLineCollisionCheck Line(R, nullptr, H.Mesh(), A, B);
	EXPECT_EQ(H.Tree.LineCheck(Line), 0);
	FkDOPBoxCollisionCheck Box(R, nullptr, H.Mesh(), A, B, E);
	EXPECT_EQ(H.Tree.BoxCheck(Box), 0);
	FkDOPPointCollisionCheck Point(R, nullptr, H.Mesh(), Zero, E);
	EXPECT_EQ(H.Tree.PointCheck(Point), 0);
	TArray<INT> Found;
	FkDOPSphereQuery Sphere(nullptr, H.Mesh(), FSphere(Zero, 1e30f), Found);
	H.Tree.SphereQuery(Sphere);
	EXPECT_EQ(Found.Num(), 0);
}

TEST_F(FKDopTest, IdenticalCentroidsSplitInTheMiddleAlongTheLastAxis)
{
	// Six identical centroids: every variance is 0, so axis 2 wins and all
	// fall on one side: 3 and 3, in their order.
	{
		FMeshHolder H;
		TArray<FVector> Centroids;
		for (INT i = 0; i < 6; i++)
			Centroids.AddItem(FVector(0.1f, 0.2f, 0.3f));
		BuildCentroids(H, Centroids);
		// The mean puts all six on the same side. Splitting there would give one child everything
		// and the other nothing, again and again, so the build has to fall back to the middle of
		// the list.
		ASSERT_EQ(H.Tree.Nodes.Num(), 3);
		EXPECT_EQ(LeafCount(H.Tree, 1), 3);
		EXPECT_EQ(LeafCount(H.Tree, 2), 3);
		for (INT i = 0; i < 6; i++)
			EXPECT_EQ(H.Tree.Triangles(i).Vertex1, 3 * i);
	}
	// Equal variances on all three axes with a different order on each:
	// the split follows axis 2 (Z below 2.5: triangles 0, 2, 4).
	{
		FMeshHolder H;
		// Each axis holds the values 0 to 5 once, so all have a mean of 2.5 and the same variance.
		// A split on X would put triangles 0, 1 and 2 on the left, one on Y would put 3, 4 and 5
		// there, so the left leaf shows which axis was taken.
		const FLOAT Y[6] = {5, 4, 3, 2, 1, 0}, Z[6] = {0, 5, 1, 4, 2, 3};
		TArray<FVector> Centroids;
		for (INT i = 0; i < 6; i++)
			Centroids.AddItem(FVector(FLOAT(i), Y[i], Z[i]));
		BuildCentroids(H, Centroids);
		ASSERT_EQ(H.Tree.Nodes.Num(), 3);
		ASSERT_EQ(LeafCount(H.Tree, 1), 3);
		// Every triangle brings three vertices of its own, so Vertex1 / 3 is its position in the
		// build list. The order within the leaf is left open, and the checks only ask whether each
		// number is present.
		TArray<INT> Left;
		for (INT i = 0; i < 3; i++)
			Left.AddItem(H.Tree.Triangles(i).Vertex1 / 3);
		EXPECT_NE(Left.FindItemIndex(0), INDEX_NONE);
		EXPECT_NE(Left.FindItemIndex(2), INDEX_NONE);
		EXPECT_NE(Left.FindItemIndex(4), INDEX_NONE);
	}
}

TEST_F(FKDopTest, ChildrenFollowTheirParentLeftSubtreeFirst)
{
	FMeshHolder H;
	ZrKDopOracle::MakeSoup(H, 11, 500, FBox(FVector(-1000, -1000, -1000), FVector(1000, 1000, 1000)), 50.f);
	FString Error;
	// MakeSoup has already built the tree. Validating it first keeps the walk below from following
	// a child index out of the array or round in a circle.
	ASSERT_TRUE(H.Tree.ValidateTree(H.Vertices.Num(), Error)) << ZrActorTest::Narrow(*Error);
	// Splits append their two children as a pair, so a preorder walk (left
	// first) meets the pairs in index order and the leaves' runs in
	// triangle order, covering every triangle once.
	TArray<INT> Stack;
	Stack.AddItem(0);
	// Pairs start at node 1 because the root takes node 0.
	INT Visited = 0, NextPair = 1, NextTriangle = 0;
	while (Stack.Num())
	{
		const INT Node = Stack.Pop();
		Visited++;
		const FkDOPNode& N = H.Tree.Nodes(Node);
		if (N.IsLeaf)
		{
			// The list is not empty, so each leaf must hold between one and five triangles.
			EXPECT_LE(N.CountOrFirstChild, 5);
			EXPECT_GE(N.CountOrFirstChild, 1);
			EXPECT_EQ(N.StartOrSecondChild, NextTriangle);
			NextTriangle += N.CountOrFirstChild;
			continue;
		}
		EXPECT_EQ(N.CountOrFirstChild, NextPair);
		EXPECT_EQ(N.StartOrSecondChild, NextPair + 1);
		NextPair += 2;
		// The second child goes on the stack first, so that the first child is popped next and its
		// whole subtree is walked before the second.
		Stack.AddItem(N.StartOrSecondChild);
		Stack.AddItem(N.CountOrFirstChild);
	}
	// Each split adds two nodes to the root, so NextPair ends at the node count. Together with
	// Visited this shows that no node is left over or met twice.
	EXPECT_EQ(Visited, H.Tree.Nodes.Num());
	EXPECT_EQ(NextPair, H.Tree.Nodes.Num());
	EXPECT_EQ(NextTriangle, 500);
}

TEST_F(FKDopTest, BuildsThe16BitIndicesCannotAddressAreRefused)
{
	struct FCase
	{
		const char* Name;
		INT Triangles;
		// The position in the build list of the triangle that gets vertex index 3, one past the
		// three vertices; -1 gives no triangle a bad index.
		INT BadVertex;
	};
	const FCase Cases[] = {
	    {"65537 triangles", 65537, -1},
	    {"a vertex index past the vertices", 10, 7},
	};
	for (const FCase& C : Cases)
	{
		FMeshHolder H;
		for (INT i = 0; i < 3; i++)
			H.AddVertex(FVector(FLOAT(i), FLOAT(i * i), 0));
		// All triangles share the same three vertices, so in the first case only the number of
		// triangles is out of range. In the second, triangle 7 of 10 is the one with the bad
		// index.
		for (INT i = 0; i < C.Triangles; i++)
			H.BuildTriangles.AddItem(FkDOPBuildCollisionTriangle(0, 1, i == C.BadVertex ? 3 : 2, 0,
			                                                     H.Vertices(0).Position, H.Vertices(1).Position,
			                                                     H.Vertices(2).Position));
		FString Error;
		EXPECT_FALSE(H.Build(&Error)) << C.Name;
		EXPECT_GT(Error.Len(), 0) << C.Name;
		// A refused build leaves a valid tree with one empty leaf, as an empty list does, and not
		// a half-built one.
		ASSERT_EQ(H.Tree.Nodes.Num(), 1) << C.Name;
		EXPECT_EQ(LeafCount(H.Tree, 0), 0) << C.Name;
		EXPECT_EQ(H.Tree.Triangles.Num(), 0) << C.Name;
	}
	// 65536 triangles still fit.
	FMeshHolder H;
	for (INT i = 0; i < 3; i++)
		H.AddVertex(FVector(FLOAT(i), FLOAT(i * i), 0));
	// The highest triangle index is 65535, the last that 16 bits hold. The centroids are spread
	// evenly along X, so halving them down to four a leaf gives 16384 leaves and 32767 nodes, and
	// the child indices fit as well.
	for (INT i = 0; i < 65536; i++)
		H.BuildTriangles.AddItem(FkDOPBuildCollisionTriangle(0, 1, 2, 0, FVector(FLOAT(i), 0, 0),
		                                                     FVector(FLOAT(i), 0, 0), FVector(FLOAT(i), 0, 0)));
	EXPECT_TRUE(H.Build());
	EXPECT_EQ(H.Tree.Triangles.Num(), 65536);
	FString Error;
	EXPECT_TRUE(H.Tree.ValidateTree(H.Vertices.Num(), Error)) << ZrActorTest::Narrow(*Error);
}

/*-----------------------------------------------------------------------------
    Slab test and triangle tests.
-----------------------------------------------------------------------------*/

TEST_F(FKDopTest, SlabTestOfANodesBounds)
{
	// The bounds are tested on their own, without a tree: a cube from 0 to 10 on each axis.
	FkDOP Box;
	Box.AddPoint(FVector(0, 0, 0));
	Box.AddPoint(FVector(10, 10, 10));
	struct FCase
	{
		const char* Name;
		FVector Start, End;
		bool Hit;
		FLOAT Time;
	};
	// The entry time is the latest of the axes' own entry times. In "enters Y after X" the segment
	// enters X at 0.5 but has to fall 2 of its 2.1 units on Y, so it enters at 2 / 2.1. The entry
	// point may lie slightly outside another slab: at time 0.5 the next two cases are at Y =
	// 10.03, a hit, and at 10.18, a miss. A segment parallel to a slab gets no such margin, so
	// 10.05 misses.
	const FCase Cases[] = {
	    {"starts inside", {5, 5, 5}, {50, 5, 5}, true, 0.f},
	    {"starts on a face", {0, 5, 5}, {-50, 5, 5}, true, 0.f},
	    {"enters along X", {-10, 5, 5}, {10, 5, 5}, true, 0.5f},
	    {"enters Y after X", {-10, 12, 5}, {10, 9.9f, 5}, true, 2.f / 2.1f},
	    {"entry point 0.03 outside on Y still enters", {-10, 9.96f, 5}, {10, 10.1f, 5}, true, 0.5f},
	    {"entry point 0.18 outside on Y", {-10, 9.96f, 5}, {10, 10.4f, 5}, false, 0.f},
	    {"parallel 0.05 above the slab", {-10, 10.05f, 5}, {10, 10.05f, 5}, false, 0.f},
	    {"moving away", {-10, 5, 5}, {-20, 5, 5}, false, 0.f},
	    {"parallel outside", {-10, 20, 5}, {20, 20, 5}, false, 0.f},
	    {"too short", {-10, 5, 5}, {-5, 5, 5}, false, 0.f},
	};
	for (const FCase& C : Cases)
	{
		// The holder stays empty; it only supplies the mesh that the check's constructor takes.
		FMeshHolder H;
		FCheckResult R;
		FkDOPLineCollisionCheck Check(R, nullptr, H.Mesh(), C.Start, C.End);
		// No valid entry time is negative, so a hit that failed to write Time would show up in the
		// comparison below.
		FLOAT Time = -1.f;
		const UBOOL Hit = Box.LineCheck(Check, Time);
		EXPECT_EQ(bool(Hit), C.Hit) << C.Name;
		if (C.Hit)
		{
			EXPECT_NEAR(Time, C.Time, 1e-6f) << C.Name;
		}
	}
}

TEST_F(FKDopTest, LineAgainstOneTriangle)
{
	// The triangle lies in the plane Z = 0 around the origin.
	const FVector V1(-10, -10, 0), V2(10, -10, 0), V3(0, 10, 0);
	// (V2 - V1) x (V3 - V1) is (0, 0, 400) for these corners, so the normal the code uses is the
	// opposite of that product.
	const FVector Own(0, 0, -1);
	struct FCase
	{
		const char* Name;
		FVector Start, End;
		bool Hit;
		FLOAT Time;
	};
	// The two ends must lie on opposite sides of the plane, each by more than 0.001. An end 0.0005
	// past the plane is still a miss, while one 0.002 past it is a hit at 10 / 10.002. A point
	// exactly on an edge is outside, so a line through an edge shared by two triangles can pass
	// both.
	const FCase Cases[] = {
	    {"from above", {0, 0, 10}, {0, 0, -10}, true, 0.5f},
	    {"from behind", {0, 0, -10}, {0, 0, 10}, true, 0.5f},
	    {"end within 0.001 of the plane", {0, 0, 10}, {0, 0, 0.0005f}, false, 0.f},
	    {"end 0.0005 past the plane", {0, 0, 10}, {0, 0, -0.0005f}, false, 0.f},
	    {"end 0.002 past the plane", {0, 0, 10}, {0, 0, -0.002f}, true, 10.f / 10.002f},
	    {"start within 0.001 of the plane", {0, 0, 0.0005f}, {0, 0, -10}, false, 0.f},
	    {"outside an edge", {0, -11, 10}, {0, -11, -10}, false, 0.f},
	    {"exactly on an edge", {0, -10, 10}, {0, -10, -10}, false, 0.f},
	    {"parallel", {-20, 0, 1}, {20, 0, 1}, false, 0.f},
	};
	for (const FCase& C : Cases)
	{
		FMeshHolder H;
		FCheckResult R;
		FkDOPLineCollisionCheck Check(R, nullptr, H.Mesh(), C.Start, C.End);
		// The best time starts at the largest value, so the first crossing found is always nearer.
		EXPECT_EQ(R.Time, KDOP_MAX_FLOAT);
		const INT Hit = FkDOPNode::LineCheckTriangle(Check, V1, V2, V3, 0);
		EXPECT_EQ(Hit != 0, C.Hit) << C.Name;
		// After a miss the time and the normal carry no answer to compare.
		if (!C.Hit)
			continue;
		EXPECT_NEAR(R.Time, C.Time, 1e-5f) << C.Name;
		// The triangle's own normal, whichever side the segment came from.
		EXPECT_NEAR((Check.LocalHitNormal - Own).Size(), 0.f, 1e-6f) << C.Name;
	}
	// A degenerate triangle is never hit.
	FMeshHolder H;
	FCheckResult R;
	const FVector S(0, 0, 10), E(0, 0, -10);
	FkDOPLineCollisionCheck Check(R, nullptr, H.Mesh(), S, E);
	// The corners lie on one line through the segment's crossing point, so only the missing area
	// makes this a miss. The same check is used again below, so the miss must leave its best time
	// alone or the next call would not return 1.
	EXPECT_EQ(FkDOPNode::LineCheckTriangle(Check, FVector(-1, 0, 0), FVector(1, 0, 0), FVector(2, 0, 0), 0), 0);
	// A hit no nearer than the best so far does not count.
	EXPECT_EQ(FkDOPNode::LineCheckTriangle(Check, V1, V2, V3, 0), 1);
	EXPECT_EQ(FkDOPNode::LineCheckTriangle(Check, V1, V2, V3, 0), 0);
}

TEST_F(FKDopTest, HitNormalsFlipOnlyForMirroredOwners)
{
	FMeshHolder H;
	AddSquare(H, 0.f, 50.f);
	ASSERT_TRUE(H.Build());
	struct FCase
	{
		const char* Name;
		FVector Scale3D;
		FVector Start, End;
		FVector Normal;
	};
	// The square's own normal is -Z (its triangles wind clockwise seen
	// from above).
	const FCase Cases[] = {
	    {"from above", {1, 1, 1}, {10, -5, 100}, {10, -5, -100}, {0, 0, -1}},
	    {"from below", {1, 1, 1}, {10, -5, -100}, {10, -5, 100}, {0, 0, -1}},
	    {"scaled", {2, 3, 4}, {10, -5, 100}, {10, -5, -100}, {0, 0, -1}},
	    {"mirrored in X", {-1, 1, 1}, {10, -5, 100}, {10, -5, -100}, {0, 0, -1}},
	    {"mirrored in Z", {1, 1, -1}, {10, -5, 100}, {10, -5, -100}, {0, 0, 1}},
	};
	// The expected normal goes with the owner's mirroring, not with the side the line comes from.
	// Mirroring X leaves a normal along Z as it is, and mirroring Z turns -Z into +Z.
	for (const FCase& C : Cases)
	{
		AActor* Owner = MakeOwner(FVector(0, 0, 0), FRotator(0, 0, 0), 1.f, C.Scale3D);
		FCheckResult R;
		FkDOPLineCollisionCheck Check(R, Owner, H.Mesh(), C.Start, C.End);
		ASSERT_EQ(H.Tree.LineCheck(Check), 1) << C.Name;
		// The square passes through the owner's origin, so it stays at Z = 0 under every scale and
		// is met halfway from 100 to -100.
		EXPECT_NEAR(R.Time, 0.5f, 1e-6f) << C.Name;
		EXPECT_NEAR((Check.GetHitNormal() - C.Normal).Size(), 0.f, 1e-6f) << C.Name;
	}
}

TEST_F(FKDopTest, HitMaterialsComeFromTheSkinTheSlotOrNone)
{
	FMeshHolder H;
	AddSquare(H, 0.f, 50.f, 1);
	AddSquare(H, 10.f, 50.f, 7);
	ASSERT_TRUE(H.Build());
	// Actors cast to the material type, used as distinct addresses. The test compares these
	// pointers and never reads a material through them.
	UMaterial* SlotMaterial = reinterpret_cast<UMaterial*>(ZrActorTest::Make<AActor>());
	UMaterial* SkinMaterial = reinterpret_cast<UMaterial*>(ZrActorTest::Make<AActor>());
	// Makes slots 0 and 1, so the lower square's index 1 has a slot and the upper square's index 7
	// has none.
	H.Materials.AddZeroed(2);
	H.Materials(1).Material = SlotMaterial;
	// Off the squares' diagonals, which both of their triangles leave out.
	const FVector Top(10, -5, 100), Middle(10, -5, 5), Bottom(10, -5, -100);
	{
		FCheckResult R;
		// The line starts at Z = 5, between the squares, so it can only meet the lower one.
		FkDOPLineCollisionCheck Check(R, nullptr, H.Mesh(), Middle, Bottom);
		ASSERT_EQ(H.Tree.LineCheck(Check), 1);
		EXPECT_EQ(R.Material, SlotMaterial);
	}
	{
		// Slot 7 does not exist: the default material applies.
		UMaterial* Defaults = static_cast<UMaterial*>(UMaterial::StaticClass()->GetDefaultObject());
		ASSERT_NE(Defaults, nullptr);
		// The class default object is shared with every later test, so its material is kept here
		// and put back.
		UMaterial* const Saved = Defaults->DefaultMaterial;
		UMaterial* DefaultMaterial = reinterpret_cast<UMaterial*>(ZrActorTest::Make<AActor>());
		Defaults->DefaultMaterial = DefaultMaterial;
		FCheckResult R;
		// From Z = 100 the upper square is met at 0.45 and the lower one at 0.5, so the nearer hit
		// is the one whose slot is missing.
		FkDOPLineCollisionCheck Check(R, nullptr, H.Mesh(), Top, Bottom);
		const INT Hit = H.Tree.LineCheck(Check);
		// Must come before the ASSERT below: a failed one returns at once and would leave the
		// changed default behind.
		Defaults->DefaultMaterial = Saved;
		ASSERT_EQ(Hit, 1);
		EXPECT_EQ(R.Material, DefaultMaterial);
	}
	{
		AActor* Owner = MakeOwner(FVector(0, 0, 0), FRotator(0, 0, 0), 1.f, FVector(1, 1, 1));
		// The skin has the same index as the slot that is filled in above, so this also shows that
		// a skin goes before the mesh's own material.
		Owner->Skins.AddZeroed(2);
		Owner->Skins(1) = SkinMaterial;
		FCheckResult R;
		FkDOPLineCollisionCheck Check(R, Owner, H.Mesh(), Middle, Bottom);
		ASSERT_EQ(H.Tree.LineCheck(Check), 1);
		EXPECT_EQ(R.Material, SkinMaterial);
	}
}

/*-----------------------------------------------------------------------------
    Box and point checks, sphere queries.
-----------------------------------------------------------------------------*/

TEST_F(FKDopTest, SweptBoxes)
{
	FMeshHolder H;
	AddSquare(H, 0.f, 50.f);
	ASSERT_TRUE(H.Build());
	struct FCase
	{
		const char* Name;
		FVector Start, End, Extent;
		INT Hit;
		bool StartedInside;
		FLOAT Time;
		FVector Normal;
	};
	// The box touches when its face reaches the square. Falling from 30 with a half-height of 10,
	// it touches at a centre of 10, after 20 of 60 units. Along the edge it touches at Y = -60,
	// after 40 of 200. The normal faces the box, up when it falls and down when it rises, unlike a
	// line hit's normal, which stays the triangle's own.
	const FCase Cases[] = {
	    {"falls onto the square", {0, 0, 30}, {0, 0, -30}, {10, 10, 10}, 1, false, 20.f / 60.f, {0, 0, 1}},
	    {"rises into the square", {0, 0, -30}, {0, 0, 30}, {10, 10, 10}, 1, false, 20.f / 60.f, {0, 0, -1}},
	    {"overlaps at the start", {0, 0, 5}, {0, 0, -30}, {10, 10, 10}, 0, true, 0.f, {0, 0, 0}},
	    {"passes beside", {80, 0, 30}, {80, 0, -30}, {10, 10, 10}, 0, false, 0.f, {0, 0, 0}},
	    {"stops short", {0, 0, 30}, {0, 0, 15}, {10, 10, 10}, 0, false, 0.f, {0, 0, 0}},
	    {"slides into the edge", {55, -100, 0}, {55, 100, 0}, {10, 10, 10}, 1, false, 0.2f, {0, -1, 0}},
	    {"meets the edge side on", {100, 0, 0}, {0, 0, 0}, {10, 10, 10}, 1, false, 40.f / 100.f, {1, 0, 0}},
	};
	for (const FCase& C : Cases)
	{
		FCheckResult R;
		FkDOPBoxCollisionCheck Check(R, nullptr, H.Mesh(), C.Start, C.End, C.Extent);
		EXPECT_EQ(H.Tree.BoxCheck(Check), C.Hit) << C.Name;
		// An overlap at the start is reported only through this flag; the check itself returns 0
		// and gives no time or normal.
		EXPECT_EQ(bool(Check.bStartedInside), C.StartedInside) << C.Name;
		if (!C.Hit)
			continue;
		EXPECT_NEAR(R.Time, C.Time, 1e-5f) << C.Name;
		EXPECT_NEAR((Check.GetHitNormal() - C.Normal).Size(), 0.f, 1e-6f) << C.Name;
	}
}

TEST_F(FKDopTest, PointChecksKeepTheSmallerPenetration)
{
	// Two parallel squares 10 apart, the lower one's triangles first. A box
	// of half-height 8 centred at 3 would leave the lower one by 5 (up) and
	// the upper one by 1 (down): the later 1 wins. Centred at 7 it leaves
	// the lower one by 1 (up) and the upper one by 5: the first one stays.
	FMeshHolder H;
	AddSquare(H, 0.f, 50.f, 0);
	AddSquare(H, 10.f, 50.f, 1);
	ASSERT_TRUE(H.Build());
	// Slot 0 keeps a null material, so the null expected at Z = 7 tells the lower square from the
	// upper one.
	H.Materials.AddZeroed(2);
	UMaterial* Upper = reinterpret_cast<UMaterial*>(ZrActorTest::Make<AActor>());
	H.Materials(1).Material = Upper;
	struct FTwoCase
	{
		FLOAT Z;
		FLOAT NormalZ;
		UMaterial* Material;
	};
	const FTwoCase Two[] = {{3.f, -1.f, Upper}, {7.f, 1.f, nullptr}};
	for (const FTwoCase& C : Two)
	{
		const FVector Where(0, 0, C.Z), Extent(8, 8, 8);
		FCheckResult R;
		FkDOPPointCollisionCheck Check(R, nullptr, H.Mesh(), Where, Extent);
		// The starting value is larger than any overlap these boxes can have, so the first one
		// found replaces it.
		EXPECT_EQ(Check.BestPenetration, 100000.f);
		ASSERT_EQ(H.Tree.PointCheck(Check), 1) << C.Z;
		EXPECT_NEAR(Check.BestPenetration, 1.f, 1e-5f) << C.Z;
		EXPECT_NEAR(Check.LocalHitNormal.Z, C.NormalZ, 1e-6f) << C.Z;
		EXPECT_EQ(R.Material, C.Material) << C.Z;
	}

	struct FCase
	{
		const char* Name;
		FVector Where, Extent;
		INT Hit;
		FLOAT Penetration;
	};
	// Touching counts as a hit: a box of half-height 4 centred at 14 ends exactly at 10 and
	// returns 1 with penetration 0. Centred at 12 it reaches down to 8, 2 units past the square.
	// Centred at 5 it spans 1 to 9 and touches neither.
	const FCase Cases[] = {
	    {"between the squares", {0, 0, 5}, {4, 4, 4}, 0, 0.f},
	    {"touches the upper face", {0, 0, 14}, {4, 4, 4}, 1, 0.f},
	    {"reaches 2 into the upper one", {0, 0, 12}, {4, 4, 4}, 1, 2.f},
	    {"beside the squares", {60, 0, 0}, {4, 4, 4}, 0, 0.f},
	};
	for (const FCase& C : Cases)
	{
		FCheckResult R2;
		FkDOPPointCollisionCheck P(R2, nullptr, H.Mesh(), C.Where, C.Extent);
		EXPECT_EQ(H.Tree.PointCheck(P), C.Hit) << C.Name;
		if (C.Hit)
		{
			EXPECT_NEAR(P.BestPenetration, C.Penetration, 1e-5f) << C.Name;
		}
	}
}

TEST_F(FKDopTest, SphereQueriesReturnWholeLeaves)
{
	// Twelve tiny triangles along X, 100 apart, in leaves of three; a sphere
	// touching one triangle returns its whole leaf, far triangles included.
	FMeshHolder H;
	TArray<FVector> Centroids;
	// The centroids run from 0 to 1100. The first split at 550 gives six and six, and the left six
	// split again at 250, so the leaf at the origin holds the triangles at 0, 100 and 200.
	for (INT i = 0; i < 12; i++)
		Centroids.AddItem(FVector(FLOAT(i * 100), 0, 0));
	BuildCentroids(H, Centroids);
	TArray<INT> Found;
	FkDOPSphereQuery Query(nullptr, H.Mesh(), FSphere(FVector(0, 0, 0), 5.f), Found);
	H.Tree.SphereQuery(Query);
	ASSERT_EQ(Found.Num(), 3);
	UBOOL bFar = 0;
	for (INT i = 0; i < Found.Num(); i++)
	{
		const FVector& P = H.Vertices(H.Tree.Triangles(Found(i)).Vertex1).Position;
		// Found holds indices into the tree's reordered triangles. Vertex1 lies 1 unit below its
		// centroid on X, so the far ones read 99 and 199, well outside the sphere's radius of 5.
		bFar |= P.X > 50.f;
	}
	EXPECT_TRUE(bFar);
	// The leaf is whole: its triangles are a run of Triangles.
	for (INT i = 1; i < Found.Num(); i++)
		EXPECT_EQ(Found(i), Found(i - 1) + 1);
	// Nothing near gives nothing; the list is appended to.
	FkDOPSphereQuery Away(nullptr, H.Mesh(), FSphere(FVector(0, 500, 0), 5.f), Found);
	const INT Before = Found.Num();
	H.Tree.SphereQuery(Away);
	EXPECT_EQ(Found.Num(), Before);
	// A transformed owner: the sphere goes to local space first.
	AActor* Owner = MakeOwner(FVector(1000, 0, 0), FRotator(0, 0, 0), 1.f, FVector(1, 1, 1));
	TArray<INT> Moved;
	FkDOPSphereQuery Shifted(Owner, H.Mesh(), FSphere(FVector(1000, 0, 0), 5.f), Moved);
	H.Tree.SphereQuery(Shifted);
	EXPECT_EQ(Moved.Num(), Before);
}

TEST_F(FKDopTest, NonFiniteQueriesNeverHit)
{
	FMeshHolder H;
	AddSquare(H, 0.f, 50.f);
	ASSERT_TRUE(H.Build());
	const FLOAT Inf = std::numeric_limits<FLOAT>::infinity(), NaN = std::numeric_limits<FLOAT>::quiet_NaN();
	// One bad component on each axis, and NaN and both infinities among them.
	const FVector Bad[] = {FVector(NaN, 0, 0), FVector(0, Inf, 0), FVector(0, 0, -Inf)};
	const FVector Good(0, 0, 10), Extent(5, 5, 5);
	for (const FVector& B : Bad)
	{
		FCheckResult R;
		FkDOPLineCollisionCheck L1(R, nullptr, H.Mesh(), B, Good);
		EXPECT_EQ(H.Tree.LineCheck(L1), 0);
		FkDOPLineCollisionCheck L2(R, nullptr, H.Mesh(), Good, B);
		EXPECT_EQ(H.Tree.LineCheck(L2), 0);
		FkDOPBoxCollisionCheck B1(R, nullptr, H.Mesh(), B, Good, Extent);
		EXPECT_EQ(H.Tree.BoxCheck(B1), 0);
		EXPECT_FALSE(B1.bStartedInside);
		// With a finite extent this sweep from Z = 10 to -10 would run into the square, so here
		// the miss comes from the extent alone.
		FkDOPBoxCollisionCheck B2(R, nullptr, H.Mesh(), Good, -Good, B);
		EXPECT_EQ(H.Tree.BoxCheck(B2), 0);
		FkDOPPointCollisionCheck P1(R, nullptr, H.Mesh(), B, Extent);
		EXPECT_EQ(H.Tree.PointCheck(P1), 0);
		FkDOPPointCollisionCheck P2(R, nullptr, H.Mesh(), Good, B);
		EXPECT_EQ(H.Tree.PointCheck(P2), 0);
	}
}

/*-----------------------------------------------------------------------------
    Seeded soups: the tree against the loop over every triangle.
-----------------------------------------------------------------------------*/

namespace
{
struct FSoupCase
{
	const char* Name;
	INT Count;
	// The owner's transform (none for the identity). Scales stay uniform up
	// to sign: the separating-axis tests take the box's axes for its face
	// normals, which holds only while they are orthogonal.
	bool Transformed;
	// Both scales are read only when Transformed is set.
	FLOAT Scale;
	FVector Scale3D;
};

class FKDopSoupTest : public FKDopTest, public testing::WithParamInterface<FSoupCase>
{
};

// Near-ties between two triangles may pick either; times must agree.
void CompareSoup(const FSoupCase& C, AActor* Owner)
{
	FMeshHolder H;
	const FBox Region(FVector(-1000, -1000, -1000), FVector(1000, 1000, 1000));
	// The seeds depend on the count alone, so all cases of one size share the same soup and the
	// same random draws, and differ only in the owner.
	ZrKDopOracle::MakeSoup(H, 1234 + C.Count, C.Count, Region, C.Count > 5000 ? 60.f : 150.f);
	FString Error;
	ASSERT_TRUE(H.Tree.ValidateTree(H.Vertices.Num(), Error));
	FRandom Rand(99 + C.Count);
	// Reaches 300 units past the soup's region on each side, so that queries also start or end
	// outside the mesh.
	const FBox Around(FVector(-1300, -1300, -1300), FVector(1300, 1300, 1300));
	INT LineHits = 0, BoxHits = 0, Inside = 0, PointHits = 0;
	for (INT i = 0; i < 300; i++)
	{
		// The two draws stand in separate initialisers, which run from left to right. As arguments
		// of one call their order would be open, and the seeded sequence would no longer be
		// repeatable.
		const FVector Start = Rand.InBox(Around), End = Rand.InBox(Around);
		// Each check needs its own result, because the best time so far is kept there and one
		// search would cut the other short.
		FCheckResult RT, RB;
		FkDOPLineCollisionCheck Tree(RT, Owner, H.Mesh(), Start, End);
		FkDOPLineCollisionCheck Brute(RB, Owner, H.Mesh(), Start, End);
		const INT HT = H.Tree.LineCheck(Tree), HB = ZrKDopOracle::BruteLineCheck(H, Brute);
		ASSERT_EQ(HT, HB) << C.Name << " line " << i;
		LineHits += HT;
		if (HT)
		{
			// The times must be equal to the last bit. The normal and the material are not
			// compared, since at a tie the two searches may settle on different triangles.
			EXPECT_EQ(RT.Time, RB.Time) << C.Name << " line " << i;
		}
	}
	for (INT i = 0; i < 200; i++)
	{
		const FVector Start = Rand.InBox(Around);
		const FVector End = Start + Rand.InCube(-400, 400);
		const FVector Extent = Rand.InCube(1, 40);
		FCheckResult RT, RB;
		FkDOPBoxCollisionCheck Tree(RT, Owner, H.Mesh(), Start, End, Extent);
		FkDOPBoxCollisionCheck Brute(RB, Owner, H.Mesh(), Start, End, Extent);
		const INT HT = H.Tree.BoxCheck(Tree), HB = ZrKDopOracle::BruteBoxCheck(H, Brute);
		ASSERT_EQ(HT, HB) << C.Name << " box " << i;
		BoxHits += HT;
		if (HT)
			EXPECT_EQ(RT.Time, RB.Time) << C.Name << " box " << i;
		else
		{
			// Without a hit every overlapping triangle is reached by both.
			EXPECT_EQ(Tree.bStartedInside, Brute.bStartedInside) << C.Name << " box " << i;
			Inside += Tree.bStartedInside;
		}
	}
	// The queries are given in world space and the vertices in the mesh's own, so a vertex has to
	// go through the owner's transform before a box is placed near it.
	const FMatrix ToWorld = Owner ? Owner->LocalToWorld() : FMatrix::Identity;
	for (INT i = 0; i < 200; i++)
	{
		// Near a vertex, so that about half the boxes touch something.
		const INT Vertex = INT(Rand.Next() % DWORD(H.Vertices.Num()));
		const FVector Where = ToWorld.TransformFVector(H.Vertices(Vertex).Position) +
		                      Rand.InCube(-40, 40);
		const FVector Extent = Rand.InCube(1, 40);
		FCheckResult RT, RB;
		FkDOPPointCollisionCheck Tree(RT, Owner, H.Mesh(), Where, Extent);
		FkDOPPointCollisionCheck Brute(RB, Owner, H.Mesh(), Where, Extent);
		const INT HT = H.Tree.PointCheck(Tree), HB = ZrKDopOracle::BrutePointCheck(H, Brute);
		ASSERT_EQ(HT, HB) << C.Name << " point " << i;
		PointHits += HT;
		if (HT)
		{
			// Leaves are met in triangle order, so even ties agree.
			EXPECT_EQ(Tree.BestPenetration, Brute.BestPenetration) << C.Name << " point " << i;
			EXPECT_EQ(Tree.LocalHitNormal, Brute.LocalHitNormal) << C.Name << " point " << i;
			EXPECT_EQ(RT.Material, RB.Material);
		}
	}
	// The soups are dense enough for every kind of answer to occur.
	EXPECT_GT(LineHits, 10) << C.Name;
	// There are 300 lines and 200 points in all, so the upper limits ask for at least one miss of
	// each kind.
	EXPECT_LT(LineHits, 300) << C.Name;
	EXPECT_GT(BoxHits, 10) << C.Name;
	EXPECT_GT(PointHits, 5) << C.Name;
	EXPECT_LT(PointHits, 200) << C.Name;
	(void)Inside;
}
} // namespace

TEST_P(FKDopSoupTest, TreeAgreesWithEveryTriangle)
{
	const FSoupCase& C = GetParam();
	// Without a transform the owner is null, and CompareSoup then takes world space and mesh space
	// as the same.
	AActor* Owner =
	    C.Transformed ? MakeOwner(FVector(120, -340, 55), FRotator(3000, 14000, -7000), C.Scale, C.Scale3D) : nullptr;
	CompareSoup(C, Owner);
}

INSTANTIATE_TEST_SUITE_P(Soups, FKDopSoupTest,
                         testing::Values(FSoupCase{"1k identity", 1000, false, 1.f, FVector(1, 1, 1)},
                                         FSoupCase{"1k rotated", 1000, true, 1.5f, FVector(1, 1, 1)},
                                         FSoupCase{"1k mirrored", 1000, true, 0.75f, FVector(1, -1, 1)},
                                         FSoupCase{"10k identity", 10000, false, 1.f, FVector(1, 1, 1)},
                                         FSoupCase{"10k rotated", 10000, true, 1.5f, FVector(1, 1, 1)}),
                         [](const testing::TestParamInfo<FSoupCase>& Info)
                         {
	                         std::string Name = Info.param.Name;
	                         // Test names may hold only letters, digits and underscores, so "1k
	                         // identity" becomes "1k_identity". The cast is needed because isalnum
	                         // is undefined for negative char values.
	                         for (char& Ch : Name)
		                         if (!isalnum(static_cast<unsigned char>(Ch)))
			                         Ch = '_';
	                         return Name;
                         });

TEST_F(FKDopTest, LineHitsMatchAnIndependentIntersection)
{
	// Moller-Trumbore in double precision over every triangle: the nearest
	// crossing's time, skipping segments that pass close to an edge or end
	// close to a plane, where the margins decide.
	FMeshHolder H;
	const FBox Region(FVector(-500, -500, -500), FVector(500, 500, 500));
	ZrKDopOracle::MakeSoup(H, 77, 400, Region, 120.f);
	FRandom Rand(5);
	INT Compared = 0;
	for (INT i = 0; i < 400; i++)
	{
		const FVector S = Rand.InBox(Region.ExpandBy(200)), E = Rand.InBox(Region.ExpandBy(200));
		// Starts above any time that can be accepted below, so a value over 1 at the end means
		// that nothing was crossed.
		double Best = 2.0;
		bool Ambiguous = false;
		for (INT t = 0; t < H.Tree.Triangles.Num(); t++)
		{
			const FkDOPCollisionTriangle& T = H.Tree.Triangles(t);
			const FVector& A = H.Vertices(T.Vertex1).Position;
			const FVector& B = H.Vertices(T.Vertex2).Position;
			const FVector& Cv = H.Vertices(T.Vertex3).Position;
			const double E1[3] = {B.X - A.X, B.Y - A.Y, B.Z - A.Z}, E2[3] = {Cv.X - A.X, Cv.Y - A.Y, Cv.Z - A.Z};
			const double D[3] = {E.X - S.X, E.Y - S.Y, E.Z - S.Z};
			const double P[3] = {D[1] * E2[2] - D[2] * E2[1], D[2] * E2[0] - D[0] * E2[2], D[0] * E2[1] - D[1] * E2[0]};
			const double Det = E1[0] * P[0] + E1[1] * P[1] + E1[2] * P[2];
			// A determinant near zero means the segment runs parallel to the triangle or the
			// triangle has no area; dividing by it would give meaningless values.
			if (std::fabs(Det) < 1e-9)
				continue;
			const double Tv[3] = {S.X - A.X, S.Y - A.Y, S.Z - A.Z};
			// U and V are the weights of the second and third corner at the crossing point, and
			// Time is the fraction of the way from S to E. The point is inside the triangle when U
			// and V are not negative and add up to at most 1.
			const double U = (Tv[0] * P[0] + Tv[1] * P[1] + Tv[2] * P[2]) / Det;
			const double Q[3] = {Tv[1] * E1[2] - Tv[2] * E1[1], Tv[2] * E1[0] - Tv[0] * E1[2],
			                     Tv[0] * E1[1] - Tv[1] * E1[0]};
			const double V = (D[0] * Q[0] + D[1] * Q[1] + D[2] * Q[2]) / Det;
			const double Time = (E2[0] * Q[0] + E2[1] * Q[1] + E2[2] * Q[2]) / Det;
			const double Margin = 1e-3;
			// Clear misses have to go first, because the next test is true for them too and would
			// throw out almost every segment. A U of -0.01 is a miss here, while -0.0005 is within
			// the margin and falls through to the next test.
			if (U < -Margin || V < -Margin || U + V > 1 + Margin || Time < -0.01 || Time > 1.01)
				continue;
			if (U < Margin || V < Margin || U + V > 1 - Margin || Time < 0.01 || Time > 0.99)
			{
				// One doubtful triangle drops the whole segment, even if another one is clearly
				// hit.
				Ambiguous = true;
				continue;
			}
			Best = std::min(Best, Time);
		}
		if (Ambiguous)
			continue;
		FCheckResult R;
		FkDOPLineCollisionCheck Check(R, nullptr, H.Mesh(), S, E);
		const INT Hit = H.Tree.LineCheck(Check);
		// Accepted times lie between 0.01 and 0.99, so a Best of at most 1 is exactly the case of
		// a crossing.
		ASSERT_EQ(Hit != 0, Best <= 1.0) << i;
		if (Hit)
		{
			EXPECT_NEAR(R.Time, Best, 1e-4) << i;
		}
		Compared++;
	}
	// Keeps the skipping honest: more than 300 of the 400 segments must really have been compared.
	EXPECT_GT(Compared, 300);
}

/*-----------------------------------------------------------------------------
    Stored form.
-----------------------------------------------------------------------------*/

namespace
{
// Takes the tree as non-const because the same Serialize both saves and loads. Saving does not
// refuse a damaged tree, which the damage test relies on to get its bytes.
TArray<BYTE> SaveTree(FkDOPTree& Tree, INT NumVertices)
{
	TArray<BYTE> Bytes;
	FBufferWriter Writer(Bytes);
	Tree.Serialize(Writer, NumVertices);
	return Bytes;
}

// Loads Bytes; the load error's text, or empty when it loaded.
std::string LoadTree(const TArray<BYTE>& Bytes, INT NumVertices, FkDOPTree& Tree)
{
	FBufferReader Reader(Bytes);
	try
	{
		// The name passed here is the one that the error text starts with.
		Tree.Serialize(Reader, NumVertices, TEXT("TestMesh"));
	}
	catch (FLoadError& E)
	{
		return ZrActorTest::Narrow(*E);
	}
	return std::string();
}
} // namespace

TEST_F(FKDopTest, SaveAndReloadKeepNodesAndTriangles)
{
	FMeshHolder H;
	ZrKDopOracle::MakeSoup(H, 3, 200, FBox(FVector(-100, -100, -100), FVector(100, 100, 100)), 30.f);
	// The node count and the triangle count are each stored as a compact index, whose size depends
	// on the value, so the expected length is worked out from the real counts.
	const TArray<BYTE> Bytes = SaveTree(H.Tree, H.Vertices.Num());
	// Compact counts, 32 bytes a node, 8 a triangle.
	EXPECT_EQ(Bytes.Num(), appCompactIndexSize(H.Tree.Nodes.Num()) + 32 * H.Tree.Nodes.Num() +
	                           appCompactIndexSize(200) + 8 * 200);
	FkDOPTree Loaded;
	ASSERT_EQ(LoadTree(Bytes, H.Vertices.Num(), Loaded), "");
	// These must be ASSERTs: the byte comparisons below read as many elements as the original has
	// and would run past a shorter array.
	ASSERT_EQ(Loaded.Nodes.Num(), H.Tree.Nodes.Num());
	ASSERT_EQ(Loaded.Triangles.Num(), H.Tree.Triangles.Num());
	// Compares raw bytes, so the bounds have to come back bit for bit as well.
	EXPECT_EQ(appMemcmp(Loaded.Nodes.GetData(), H.Tree.Nodes.GetData(), H.Tree.Nodes.Num() * sizeof(FkDOPNode)), 0);
	EXPECT_EQ(appMemcmp(Loaded.Triangles.GetData(), H.Tree.Triangles.GetData(),
	                    H.Tree.Triangles.Num() * sizeof(FkDOPCollisionTriangle)),
	          0);
}

TEST_F(FKDopTest, DamagedTreesAreLoadErrors)
{
	// A root with two leaves over four triangles.
	auto Make = []
	{
		FkDOPTree T;
		// The reference is good only until the next node is added, which may move the array, so
		// the root is filled in completely first.
		FkDOPNode& Root = *new (T.Nodes) FkDOPNode();
		Root.IsLeaf = 0;
		Root.CountOrFirstChild = 1;
		Root.StartOrSecondChild = 2;
		for (INT i = 0; i < 2; i++)
		{
			FkDOPNode& Leaf = *new (T.Nodes) FkDOPNode();
			Leaf.IsLeaf = 1;
			Leaf.CountOrFirstChild = 2;
			// The leaves take triangles 0 and 1, then 2 and 3.
			Leaf.StartOrSecondChild = _WORD(2 * i);
		}
		for (INT i = 0; i < 4; i++)
		{
			FkDOPCollisionTriangle& Tri = *new (T.Triangles) FkDOPCollisionTriangle();
			Tri.Vertex1 = 0;
			Tri.Vertex2 = 1;
			Tri.Vertex3 = 2;
			// Out of range on purpose: a material index is not checked on loading, unlike the
			// vertex indices.
			Tri.MaterialIndex = 99;
		}
		return T;
	};
	struct FCase
	{
		const char* Name;
		// A plain function pointer is enough, since the lambdas in the table capture nothing.
		void (*Damage)(FkDOPTree&);
		const char* Text;
	};
	// Each change breaks one rule, and the text names what was found. A child must come after its
	// parent, so index 0 is refused, which also rules out circles. With three nodes, child 3 is
	// past the end. Node 2 starts at triangle 2, so a count of 3 would end at 5 of 4. An empty
	// leaf as root leaves nodes 1 and 2 without a parent.
	const FCase Cases[] = {
	    {"no nodes", [](FkDOPTree& T) { T.Nodes.Empty(); }, "no nodes"},
	    {"child before its parent", [](FkDOPTree& T) { T.Nodes(0).CountOrFirstChild = 0; }, "child 0"},
	    {"child past the nodes", [](FkDOPTree& T) { T.Nodes(0).StartOrSecondChild = 3; }, "child 3"},
	    {"child twice", [](FkDOPTree& T) { T.Nodes(0).StartOrSecondChild = 1; }, "child twice"},
	    {"node not reached",
	     [](FkDOPTree& T)
	     {
		     T.Nodes(0).IsLeaf = 1;
		     T.Nodes(0).CountOrFirstChild = 0;
		     T.Nodes(0).StartOrSecondChild = 0;
	     },
	     "not reached"},
	    {"leaf run past the triangles", [](FkDOPTree& T) { T.Nodes(2).CountOrFirstChild = 3; }, "past the 4"},
	    {"vertex past the vertices", [](FkDOPTree& T) { T.Triangles(3).Vertex2 = 3; }, "triangle 3"},
	};
	for (const FCase& C : Cases)
	{
		FkDOPTree Tree = Make();
		C.Damage(Tree);
		const TArray<BYTE> Bytes = SaveTree(Tree, 3);
		FkDOPTree Loaded;
		const std::string Text = LoadTree(Bytes, 3, Loaded);
		EXPECT_NE(Text.find("TestMesh: kDOP tree: "), std::string::npos) << C.Name << ": " << Text;
		EXPECT_NE(Text.find(C.Text), std::string::npos) << C.Name << ": " << Text;
		// A failed load leaves no nodes at all, unlike a refused build, which leaves one empty
		// leaf.
		EXPECT_EQ(Loaded.Nodes.Num(), 0) << C.Name;
		EXPECT_EQ(Loaded.Triangles.Num(), 0) << C.Name;
	}
	// The undamaged tree loads; its out-of-range material reads as none.
	FkDOPTree Good = Make();
	const TArray<BYTE> Bytes = SaveTree(Good, 3);
	FkDOPTree Loaded;
	EXPECT_EQ(LoadTree(Bytes, 3, Loaded), "");
	// Every cut of the stored bytes is damage.
	for (INT Cut = 0; Cut < Bytes.Num(); Cut++)
	{
		TArray<BYTE> Short;
		Short.Add(Cut);
		// At a cut of 0 there is nothing to copy and the array is empty; loading from no bytes
		// must fail as well.
		if (Cut)
			appMemcpy(Short.GetData(), Bytes.GetData(), Cut);
		FkDOPTree Partial;
		EXPECT_NE(LoadTree(Short, 3, Partial), "") << Cut;
		EXPECT_EQ(Partial.Nodes.Num(), 0) << Cut;
	}
}
