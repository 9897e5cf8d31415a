// Polygons: the geometric operations with their thresholds, the stored form
// and the vertex limit.
#include "Engine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The list must fit the vertex array, as nothing here checks the count. The result of CalcNormal
// is not looked at, so a degenerate list still gives a polygon; the two-point one of the area test
// relies on that.
FPoly MakePoly(std::initializer_list<FVector> Verts)
{
	FPoly P;
	for (const FVector& V : Verts)
		P.Vertices[P.NumVertices++] = V;
	P.CalcNormal(1);
	P.Base = P.Vertices[0];
	return P;
}
// A regular polygon of Count vertices, radius 100, in the plane Z = 0,
// counter-clockwise seen from above.
FPoly Regular(INT Count)
{
	FPoly P;
	for (INT i = 0; i < Count; i++)
	{
		// The angle is worked out in DOUBLE and narrowed only when stored. Vertex 0 is at (100, 0,
		// 0) for any Count, which the tests that cut off a single vertex depend on.
		const DOUBLE A = 2.0 * 3.14159265358979 * i / Count;
		P.Vertices[P.NumVertices++] = FVector(FLOAT(100.0 * std::cos(A)), FLOAT(100.0 * std::sin(A)), 0.f);
	}
	P.CalcNormal(1);
	P.Base = P.Vertices[0];
	return P;
}
} // namespace

TEST(Poly, AreaIsTwiceTheGeometricArea)
{
	// Area sums the cross products of the triangle fan without halving them. The unit square has
	// two triangles with a cross product of length 1 each, so it gives 2. Two points make no
	// triangle and give 0.
	EXPECT_FLOAT_EQ(MakePoly({FVector(0, 0, 0), FVector(1, 0, 0), FVector(1, 1, 0), FVector(0, 1, 0)}).Area(), 2.f);
	EXPECT_FLOAT_EQ(MakePoly({FVector(0, 0, 0), FVector(1, 0, 0)}).Area(), 0.f);
}

TEST(Poly, FixDropsNearPointsAgainstTheLastKeptVertex)
{
	// The first and last points are 0.001 apart across the wrap, so only two distinct points
	// remain. With fewer than three left, the count becomes 0, not 2.
	FPoly Tri = MakePoly({FVector(0, 0, 0), FVector(10, 0, 0), FVector(0.001f, 0, 0)});
	EXPECT_EQ(Tri.Fix(), 0);
	EXPECT_EQ(Tri.NumVertices, 0);
	// Here only (10.001, 0, 0) goes, being too near (10, 0, 0). The vertices after it move down,
	// so (0, 10, 0) passes from index 3 to index 2.
	FPoly Quad = MakePoly({FVector(0, 0, 0), FVector(10, 0, 0), FVector(10.001f, 0, 0), FVector(0, 10, 0)});
	EXPECT_EQ(Quad.Fix(), 3);
	EXPECT_EQ(Quad.Vertices[2], FVector(0, 10, 0));
}

TEST(Poly, SplitWithPlaneThresholds)
{
	// A square standing across the plane Z = 0.
	struct FCase
	{
		const char* Name;
		// Heights of the upper and lower edge. The plane passes through the origin with normal +Z,
		// so they are also the signed distances that are held against the threshold.
		FLOAT Up, Down;
		// Nonzero narrows the band that counts as on the plane from 0.25 to 0.01. The same edges
		// at 0.1 and -0.1 are then cut instead of being coplanar.
		INT VeryPrecise;
		INT Expected;
	} Cases[] = {
	    {"within 0.25 is coplanar", 0.1f, -0.1f, 0, POLYSPLIT_Coplanar},
	    {"within 0.01 it is cut", 0.1f, -0.1f, 1, POLYSPLIT_Split},
	    {"front beyond, back within", 1.f, -0.2f, 0, POLYSPLIT_Front},
	    {"back beyond, front within", 0.2f, -1.f, 0, POLYSPLIT_Back},
	    {"cut", 5.f, -5.f, 0, POLYSPLIT_Split},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// Two upper vertices are followed by two lower ones, so exactly two edges cross the plane.
		// Each piece of a cut keeps two old vertices and gains two new ones, which makes four.
		const FPoly Sq = MakePoly({FVector(0, 0, C.Up), FVector(1, 0, C.Up), FVector(1, 0, C.Down),
		                           FVector(0, 0, C.Down)});
		FPoly Front, Back;
		EXPECT_EQ(Sq.SplitWithPlane(FVector(0, 0, 0), FVector(0, 0, 1), &Front, &Back, C.VeryPrecise), C.Expected);
		if (C.Expected == POLYSPLIT_Split)
		{
			// Two rectangles, each a fragment.
			EXPECT_EQ(Front.NumVertices, 4);
			EXPECT_EQ(Back.NumVertices, 4);
			EXPECT_TRUE(Front.PolyFlags & PF_Fragment);
			// The pieces must cover the original with no gap or overlap. For the cut at 5 and -5
			// the square is 1 by 10, so Area gives 20 in total and 10 for each piece.
			EXPECT_NEAR(Front.Area() + Back.Area(), Sq.Area(), 1e-3f);
			for (INT i = 0; i < Front.NumVertices; i++)
				EXPECT_GE(Front.Vertices[i].Z, -1e-5f);
			for (INT i = 0; i < Back.NumVertices; i++)
				EXPECT_LE(Back.Vertices[i].Z, 1e-5f);
		}
	}
	// The fast split has a tolerance too: the lower edge is 0.2 behind the plane, yet the polygon
	// counts as wholly in front and is not cut.
	const FPoly Tilted = MakePoly({FVector(0, 0, 1), FVector(1, 0, 1), FVector(1, 0, -0.2f), FVector(0, 0, -0.2f)});
	FPoly F, B;
	EXPECT_EQ(Tilted.SplitWithPlaneFast(FPlane(0, 0, 1, 0), &F, &B), POLYSPLIT_Front);
}

TEST(Poly, SplitInHalfOfAPentagon)
{
	FPoly P = Regular(5);
	// SplitInHalf shortens P in place, so the vertices to compare with are copied first.
	const FPoly Orig = P;
	FPoly Other;
	P.SplitInHalf(&Other);
	ASSERT_EQ(P.NumVertices, 3);
	ASSERT_EQ(Other.NumVertices, 4);
	for (INT i = 0; i < 3; i++)
		EXPECT_EQ(P.Vertices[i], Orig.Vertices[i]);
	// The cut runs along the diagonal from vertex 2 to vertex 0. Both ends belong to both halves,
	// so five vertices become 3 + 4 = 7, and each half keeps the winding of the original.
	const INT OtherOrder[] = {2, 3, 4, 0};
	for (INT i = 0; i < 4; i++)
		EXPECT_EQ(Other.Vertices[i], Orig.Vertices[OtherOrder[i]]);
	EXPECT_TRUE(P.PolyFlags & PF_Fragment);
	EXPECT_TRUE(Other.PolyFlags & PF_Fragment);
}

TEST(Poly, SplitClipsToTheFrontAndKeepsLargePolygonsWithNoOverflow)
{
	FPoly P = Regular(14);
	// Half of this polygon is behind the plane X = 0, but with the last argument set, 14 vertices
	// come back unclipped. The return value is the number of vertices left.
	EXPECT_EQ(P.Split(FVector(1, 0, 0), FVector(0, 0, 0), 1), 14);
	EXPECT_EQ(P.NumVertices, 14);
	FPoly Q = Regular(8);
	// Vertices 2 and 6 of the octagon lie on the plane up to rounding, hence the lower bound on
	// the count and the small tolerance on X below.
	const INT Kept = Q.Split(FVector(1, 0, 0), FVector(0, 0, 0));
	EXPECT_EQ(Kept, Q.NumVertices);
	EXPECT_GE(Kept, 4);
	for (INT i = 0; i < Q.NumVertices; i++)
		EXPECT_GE(Q.Vertices[i].X, -1e-3f);
	FPoly R = Regular(8);
	// The plane X = 200 is beyond the radius of 100, so the whole polygon is behind it and nothing
	// is left.
	EXPECT_EQ(R.Split(FVector(1, 0, 0), FVector(200, 0, 0)), 0);
}

// Splits of 15 and 16 vertices whose pieces may need one vertex more than a
// polygon holds, and insertion into a full polygon: nothing is written past
// the vertex array (the sanitizer build checks), and a piece that cannot be
// made leaves the polygon unsplit on one side.
TEST(Poly, SplitsAndInsertionsStayWithinTheVertexArray)
{
	for (INT Count : {15, 16})
	{
		SCOPED_TRACE(Count);
		const FPoly P = Regular(Count);
		// A plane that cuts off one vertex: the other piece gets all the
		// rest plus two new points.
		const FVector Cut = P.Vertices[0] * 0.99f;
		FPoly Front, Back;
		// Cut is (99, 0, 0) and the normal points to -X, so vertex 0 is one unit behind, more than
		// the 0.25 threshold, and all other vertices are in front.
		const INT Result = P.SplitWithPlane(Cut, FVector(-1, 0, 0), &Front, &Back, 0);
		// With 15 vertices the front piece has 14 + 2 = 16, which just fits, and the back one 1 +
		// 2 = 3. With 16 the front piece would need 15 + 2 = 17, so the polygon is reported as
		// being in front instead of split.
		if (Count == 15)
		{
			EXPECT_EQ(Result, POLYSPLIT_Split);
			EXPECT_EQ(Front.NumVertices, 16);
			EXPECT_EQ(Back.NumVertices, 3);
		}
		else
			EXPECT_EQ(Result, POLYSPLIT_Front);
		EXPECT_LE(Front.NumVertices, FPoly::MAX_VERTICES);
		EXPECT_LE(Back.NumVertices, FPoly::MAX_VERTICES);
		FPoly Fast[2];
		P.SplitWithPlaneFast(FPlane(Cut, FVector(-1, 0, 0)), &Fast[0], &Fast[1]);
		EXPECT_LE(Fast[0].NumVertices, FPoly::MAX_VERTICES);
		EXPECT_LE(Fast[1].NumVertices, FPoly::MAX_VERTICES);
		FPoly Clip = P;
		EXPECT_LE(Clip.Split(FVector(-1, 0, 0), Cut), FPoly::MAX_VERTICES);
	}
	FPoly Full = Regular(16);
	Full.InsertVertex(3, FVector(1, 2, 3));
	EXPECT_EQ(Full.NumVertices, 16);
	FPoly Room = Regular(15);
	// The index equals the vertex count, so the new vertex is appended behind the last one rather
	// than put before an existing one.
	Room.InsertVertex(15, FVector(1, 2, 3));
	ASSERT_EQ(Room.NumVertices, 16);
	EXPECT_EQ(Room.Vertices[15], FVector(1, 2, 3));
}

TEST(Poly, LineAndPointTests)
{
	const FPoly Sq = MakePoly({FVector(0, 0, 0), FVector(10, 0, 0), FVector(10, 10, 0), FVector(0, 10, 0)});
	FPoly P = Sq;
	FVector I;
	EXPECT_TRUE(P.DoesLineIntersect(FVector(5, 5, 5), FVector(5, 5, -5), &I));
	EXPECT_EQ(I, FVector(5, 5, 0));
	// Starting on the plane, even inside the polygon: no intersection.
	EXPECT_FALSE(P.DoesLineIntersect(FVector(5, 5, 0), FVector(5, 5, -5)));
	// This segment does cross the plane, at (50, 5, 0), but outside the polygon.
	EXPECT_FALSE(P.DoesLineIntersect(FVector(50, 5, 5), FVector(50, 5, -5)));
	// The edges have some slack as well: 0.09 outside still counts as on the polygon, 0.2 does
	// not.
	EXPECT_TRUE(P.OnPoly(FVector(10.09f, 5, 0)));
	EXPECT_FALSE(P.OnPoly(FVector(10.2f, 5, 0)));
	EXPECT_TRUE(P.OnPlane(FVector(3, 3, 0.05f)));
	EXPECT_FALSE(P.OnPlane(FVector(3, 3, 0.2f)));
}

TEST(Poly, FinalizeRemoveColinearsAndFaces)
{
	FPoly P = MakePoly({FVector(0, 0, 0), FVector(5, 0, 0), FVector(10, 0, 0), FVector(10, 10, 0), FVector(0, 10, 0)});
	// Clearing the normal makes the next check prove that Finalize computes it again from the
	// vertices.
	P.Normal = FVector(0, 0, 0);
	EXPECT_EQ(P.Finalize(1), 0);
	EXPECT_EQ(P.Normal, FVector(0, 0, 1));
	EXPECT_NE(P.TextureU, FVector(0, 0, 0));
	EXPECT_NEAR(P.TextureU | P.Normal, 0.f, 1e-5f);
	// The result is not the vertex count, unlike that of Fix. Only (5, 0, 0), in the middle of the
	// lower edge, is dropped.
	EXPECT_EQ(P.RemoveColinears(), 1);
	EXPECT_EQ(P.NumVertices, 4);
	FPoly Two;
	Two.NumVertices = 2;
	// Finalize gives 0 on success and -1 for a polygon with too few vertices.
	EXPECT_EQ(Two.Finalize(1), -1);

	const FPoly Floor = MakePoly({FVector(0, 0, 0), FVector(10, 0, 0), FVector(10, 10, 0), FVector(0, 10, 0)});
	const FPoly Wall = MakePoly({FVector(0, 5, -5), FVector(10, 5, -5), FVector(10, 5, 5), FVector(0, 5, 5)});
	EXPECT_FALSE(Floor.Faces(Floor));
	// The wall crosses the middle of the floor, so each has vertices on both sides of the other's
	// plane. Only one of the two orders has to hold.
	EXPECT_TRUE(Floor.Faces(Wall) || Wall.Faces(Floor));
}

TEST(Poly, StoredFormAndThePanFoldOfOldPackages)
{
	FPoly P = MakePoly({FVector(0, 0, 0), FVector(10, 0, 0), FVector(10, 10, 0)});
	P.Base = FVector(1, 2, 3);
	P.TextureU = FVector(2, 0, 0);
	P.TextureV = FVector(0, 1, 0);
	P.PolyFlags = 0x1234;
	P.LinkIndex = 7;
	P.LightMapScale = 8.f;
	struct FGate
	{
		INT Version;
		// The base expected after loading. In version 77 a U pan of 16 is folded into it: along
		// TextureU (2, 0, 0) the base moves by 16 / 2 = 8 towards -X, from 1 to -7, which raises
		// (Point - Base) | TextureU by 16 everywhere.
		FVector Base;
		// The scale of 8 survives only in version 127; the two older forms read back as 32.
		FLOAT Scale;
	} Gates[] = {
	    {77, FVector(1 - 8, 2, 3), 32.f},
	    {105, FVector(1, 2, 3), 32.f},
	    {127, FVector(1, 2, 3), 8.f},
	};
	for (const FGate& G : Gates)
	{
		SCOPED_TRACE(G.Version);
		TArray<BYTE> Bytes;
		FBufferWriter Writer(Bytes);
		// The layout depends on the version, so writer and reader must be set to the same one.
		Writer.SetVer(G.Version);
		Writer << P;
		if (G.Version <= 77)
		{
			// The stored pans are the last four bytes: U = 16, V = 0.
			Bytes(Bytes.Num() - 4) = 16;
		}
		FBufferReader Reader(Bytes);
		Reader.SetVer(G.Version);
		FPoly Q;
		Reader << Q;
		ASSERT_FALSE(Reader.IsError());
		EXPECT_EQ(Q.NumVertices, 3);
		EXPECT_EQ(Q.Vertices[2], P.Vertices[2]);
		EXPECT_EQ(Q.PolyFlags, 0x1234u);
		EXPECT_EQ(Q.LinkIndex, 7);
		EXPECT_EQ(Q.Base, G.Base);
		EXPECT_EQ(Q.LightMapScale, G.Scale);
	}
	// A count past the vertex array is refused without reading on.
	TArray<BYTE> Bytes;
	FBufferWriter Writer(Bytes);
	Writer << P;
	// The stored form starts with the vertex count, and 17 is one more than the array holds. The
	// loaded polygon must end up with no vertices, so that no loop over them meets unread data.
	Bytes(0) = 17;
	FBufferReader Reader(Bytes);
	FPoly Q;
	Reader << Q;
	EXPECT_TRUE(Reader.IsError());
	EXPECT_EQ(Q.NumVertices, 0);
}
