// Terrain collision: seeded lines against a brute-force model of the
// surface, the walk's edge cases, box sweeps and point checks.
#include "Terrain/TerrainTestSupport.h"

#include <cmath>
#include <random>

using namespace ZrTerrainTest;

namespace
{
// Bumps and a ramp: every quad slopes a little differently.
INT Bumpy(INT X, INT Y)
{
	return 32767 + INT(400.0 * std::sin(X * 0.7) * std::cos(Y * 0.45)) + 30 * X;
}

// The nearest front-facing hit of the segment on the surface's triangles,
// split as the terrain splits its quads: the parameter t along the
// segment, or a negative value for none. NearEdge is set when the hit
// lies within Margin (in barycentric terms) of a triangle's edge.
struct FOracleHit
{
	double T = -1.0;
	UBOOL bNearEdge = 0;
};

FOracleHit OracleTrace(const std::vector<FVector>& Corners, INT Size, const ATerrainInfo* Terrain,
                       const FVector& Start, const FVector& End, double Margin)
{
	FOracleHit Best;
	// Segments wholly before the first column or row or past the far edge
	// (in heightmap columns and rows) are not looked at.
	auto Column = [&](const FVector& P) { return (P.X - Terrain->Location.X) / Terrain->HeightMapScale.X + Size / 2; };
	auto Row = [&](const FVector& P) { return (P.Y - Terrain->Location.Y) / Terrain->HeightMapScale.Y + Size / 2; };
	const double X0 = Column(Start), X1 = Column(End), Y0 = Row(Start), Y1 = Row(End);
	if ((X0 < 0 && X1 < 0) || (Y0 < 0 && Y1 < 0) || (X0 > Size - 1 && X1 > Size - 1) || (Y0 > Size - 1 && Y1 > Size - 1))
	{
		Best.bNearEdge = std::fabs(X0 - (Size - 1)) < Margin || std::fabs(X1 - (Size - 1)) < Margin ||
		                 std::fabs(Y0 - (Size - 1)) < Margin || std::fabs(Y1 - (Size - 1)) < Margin;
		return Best;
	}
	const double SX = Start.X, SY = Start.Y, SZ = Start.Z;
	const double DX = End.X - SX, DY = End.Y - SY, DZ = End.Z - SZ;
	auto Tri = [&](const FVector& A, const FVector& B, const FVector& C)
	{
		const double E1x = B.X - A.X, E1y = B.Y - A.Y, E1z = B.Z - A.Z;
		const double E2x = C.X - A.X, E2y = C.Y - A.Y, E2z = C.Z - A.Z;
		const double Nx = E1y * E2z - E1z * E2y, Ny = E1z * E2x - E1x * E2z, Nz = E1x * E2y - E1y * E2x;
		const double NLen = std::sqrt(Nx * Nx + Ny * Ny + Nz * Nz);
		const double Facing = NLen > 0.0 ? (Nx * DX + Ny * DY + Nz * DZ) / NLen : 0.0;
		if (Facing >= 0.0)
			return; // from behind or parallel
		const double Px = DY * E2z - DZ * E2y, Py = DZ * E2x - DX * E2z, Pz = DX * E2y - DY * E2x;
		const double Det = E1x * Px + E1y * Py + E1z * Pz;
		const double Tx = SX - A.X, Ty = SY - A.Y, Tz = SZ - A.Z;
		const double U = (Tx * Px + Ty * Py + Tz * Pz) / Det;
		const double Qx = Ty * E1z - Tz * E1y, Qy = Tz * E1x - Tx * E1z, Qz = Tx * E1y - Ty * E1x;
		const double V = (DX * Qx + DY * Qy + DZ * Qz) / Det;
		const double T = (E2x * Qx + E2y * Qy + E2z * Qz) / Det;
		if (U < -Margin || V < -Margin || U + V > 1.0 + Margin || T < -Margin || T > 1.0 + Margin)
			return;
		const UBOOL bNear = U < Margin || V < Margin || U + V > 1.0 - Margin || T < Margin || T > 1.0 - Margin ||
		                    Facing > -0.01;
		if (Best.T < 0.0 || T < Best.T)
		{
			Best.T = T;
			Best.bNearEdge = bNear;
		}
		else if (std::fabs(T - Best.T) < Margin)
			Best.bNearEdge |= bNear;
	};
	for (INT y = 0; y < Size - 1; y++)
		for (INT x = 0; x < Size - 1; x++)
		{
			if (!Terrain->QuadVisible(x, y))
				continue;
			const FVector& A = Corners[x + y * Size];
			const FVector& B = Corners[x + 1 + y * Size];
			const FVector& C = Corners[x + 1 + (y + 1) * Size];
			const FVector& D = Corners[x + (y + 1) * Size];
			if (Terrain->QuadTurned(x, y))
			{
				Tri(A, B, D);
				Tri(D, B, C);
			}
			else
			{
				Tri(A, B, C);
				Tri(A, C, D);
			}
		}
	return Best;
}

class TerrainCollisionTest : public FTerrainTest
{
protected:
	ATerrainInfo* Terrain = nullptr;
	std::vector<FVector> Corners;
	static constexpr INT Size = 32;

	void SetUp() override
	{
		FTerrainTest::SetUp();
		Terrain = MakeTerrain(FVector(10, -20, -100), Size, FVector(12, 12, 64), 8, Bumpy);
		ASSERT_NE(Terrain, nullptr);
		// Holes and turned quads on the way of many lines.
		for (INT q : {5 + 5 * Size, 6 + 5 * Size, 20 + 11 * Size})
			Terrain->QuadVisibilityBitmap(q >> 5) &= ~(1u << (q & 31));
		for (INT q = 0; q < Size * Size; q += 3)
			Terrain->EdgeTurnBitmap(q >> 5) |= 1u << (q & 31);
		Terrain->Update(0.f);
		for (INT y = 0; y < Size; y++)
			for (INT x = 0; x < Size; x++)
				Corners.push_back(Corner(Terrain, x, y, Bumpy));
	}
};
} // namespace

TEST_F(TerrainCollisionTest, VerticesFollowTheFormula)
{
	for (INT i = 0; i < Size * Size; i += 37)
		EXPECT_LT((Terrain->Vertices(i) - Corners[i]).Size(), 1e-3f) << i;
}

TEST_F(TerrainCollisionTest, SeededLinesAgreeWithTheModel)
{
	std::mt19937 Rand(84);
	std::uniform_real_distribution<float> U(0.f, 1.f);
	const FBox Box(Corners.front() - FVector(60, 60, 300), Corners.back() + FVector(60, 60, 300));
	INT Compared = 0, Hits = 0;
	for (INT i = 0; i < 10000; i++)
	{
		auto Point = [&]()
		{
			return FVector(Box.Min.X + U(Rand) * (Box.Max.X - Box.Min.X), Box.Min.Y + U(Rand) * (Box.Max.Y - Box.Min.Y),
			               Box.Min.Z + U(Rand) * (Box.Max.Z - Box.Min.Z));
		};
		FVector Start = Point(), End = Point();
		// A third of the lines fall steeply, as traces of walking do.
		if (i % 3 == 0)
			End = Start + FVector(U(Rand) * 40.f - 20.f, U(Rand) * 40.f - 20.f, -(200.f + U(Rand) * 400.f));
		const FOracleHit O = OracleTrace(Corners, Size, Terrain, Start, End, 1e-3);
		if (O.bNearEdge)
			continue;
		FCheckResult Hit;
		const INT Answer = Terrain->LineCheck(Hit, End, Start, FVector(0, 0, 0), 0, 0);
		Compared++;
		ASSERT_EQ(Answer == 0, O.T >= 0.0)
		    << "line " << i << " from " << Start.X << "," << Start.Y << "," << Start.Z << " to " << End.X << ","
		    << End.Y << "," << End.Z << " oracle t " << O.T;
		if (Answer == 0)
		{
			Hits++;
			const double Length = (End - Start).Size();
			const double Expected = std::max(0.0, O.T - 0.5 / Length);
			ASSERT_NEAR(Hit.Time, Expected, 1e-4) << "line " << i;
			EXPECT_EQ(Hit.Actor, Terrain);
			EXPECT_LT((Hit.Location - (Start + (End - Start) * Hit.Time)).Size(), 1e-2f);
			EXPECT_NEAR(Hit.Normal.Size(), 1.f, 1e-4f);
			EXPECT_LT(Hit.Normal | (End - Start), 0.f);
		}
	}
	EXPECT_GT(Compared, 9000);
	EXPECT_GT(Hits, 2000);
}

TEST_F(TerrainCollisionTest, EdgeCasesOfTheWalk)
{
	FCheckResult Hit;
	const FVector Hole = (Corners[5 + 5 * Size] + Corners[6 + 6 * Size]) * 0.5f;
	const struct
	{
		const char* Name;
		FVector Start, End;
		UBOOL bIncludeHidden;
		INT Answer;
	} Cases[] = {
	    {"down through a hole", Hole + FVector(0, 0, 500), Hole - FVector(0, 0, 500), 0, 1},
	    {"down through a hole, hidden included", Hole + FVector(0, 0, 500), Hole - FVector(0, 0, 500), 1, 0},
	    {"up from below", Corners[40] - FVector(0, 0, 300) + FVector(3, 4, 0),
	     Corners[40] + FVector(3, 4, 300), 0, 1},
	    {"beyond the last quad in X", Corners[Size - 1] + FVector(20, 30, 300),
	     Corners[Size - 1] + FVector(40, 30, -300), 0, 1},
	    {"left of the map", Corners[0] - FVector(100, -30, -300), Corners[0] - FVector(50, -30, 300), 0, 1},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		EXPECT_EQ(Terrain->LineCheck(Hit, C.End, C.Start, FVector(0, 0, 0), 0, C.bIncludeHidden), C.Answer);
	}
	// Inside the last column and the last row the lines still hit.
	for (const INT Q : {(Size - 2) + 5 * Size, 7 + (Size - 2) * Size, (Size - 2) + (Size - 2) * Size})
	{
		// A point inside the quad, off its diagonal.
		const FVector Mid = Corners[Q] + (Corners[Q + 1] - Corners[Q]) * 0.25f + (Corners[Q + Size] - Corners[Q]) * 0.6f;
		EXPECT_EQ(Terrain->LineCheck(Hit, Mid - FVector(0, 0, 500), Mid + FVector(0, 0, 500), FVector(0, 0, 0), 0, 0), 0)
		    << "quad " << Q % Size << "," << Q / Size;
	}
	// Two hits on one line: the nearer one to the start wins.
	const FVector A = Corners[3 + 10 * Size] + FVector(0, 4.4f, 200), B = Corners[28 + 10 * Size] - FVector(0, -4.4f, 50);
	ASSERT_EQ(Terrain->LineCheck(Hit, B, A, FVector(0, 0, 0), 0, 0), 0);
	const FOracleHit O = OracleTrace(Corners, Size, Terrain, A, B, 0.0);
	EXPECT_NEAR(Hit.Time, std::max(0.0, O.T - 0.5 / (B - A).Size()), 1e-4);
}

TEST_F(TerrainCollisionTest, PointCheckOnFlatGroundRestsTheBoxOnTheSurface)
{
	ATerrainInfo* Flat = MakeTerrain(FVector(0, 0, -200), 16, FVector(15, 15, 256), 4, [](INT, INT) { return 32767; });
	ASSERT_NE(Flat, nullptr);
	FCheckResult Hit;
	const FVector Extent(22, 22, 44);
	// A box resting on the surface, and one sunk into it.
	ASSERT_EQ(Flat->PointCheck(Hit, FVector(5, 5, -200 + 44), Extent, 0), 0);
	EXPECT_NEAR(Hit.Location.Z, -200.f + 44.f, 0.51f);
	EXPECT_EQ(Hit.Normal, FVector(0, 0, 1));
	ASSERT_EQ(Flat->PointCheck(Hit, FVector(5, 5, -200 + 20), Extent, 0), 0);
	EXPECT_NEAR(Hit.Location.Z, -200.f + 44.f, 0.51f);
	// High above: no contact.
	EXPECT_EQ(Flat->PointCheck(Hit, FVector(5, 5, -200 + 100), Extent, 0), 1);
}

TEST_F(TerrainCollisionTest, SweptBoxStopsAboveTheSurfaceByItsHeight)
{
	ATerrainInfo* Flat = MakeTerrain(FVector(0, 0, -200), 16, FVector(15, 15, 256), 4, [](INT, INT) { return 32767; });
	ASSERT_NE(Flat, nullptr);
	FCheckResult Hit;
	ASSERT_EQ(Flat->LineCheck(Hit, FVector(3, 2, -400), FVector(3, 2, 0), FVector(22, 22, 44), 0, 0), 0);
	EXPECT_NEAR(Hit.Location.Z, -200.f + 44.f + 0.5f, 1e-3f);
	EXPECT_EQ(Hit.Normal, FVector(0, 0, 1));
	// The time never goes below 0: a short line ending just under the
	// surface is pulled back to its start.
	ASSERT_EQ(Flat->LineCheck(Hit, FVector(3, 2, -200.2f), FVector(3, 2, -199.8f), FVector(0, 0, 0), 0, 0), 0);
	EXPECT_EQ(Hit.Time, 0.f);
	EXPECT_EQ(Hit.Location, FVector(3, 2, -199.8f));
	// A box sliding along the ground just above it meets nothing; one
	// sliding down a little does.
	EXPECT_EQ(Flat->LineCheck(Hit, FVector(40, 2, -155), FVector(-40, 2, -155), FVector(22, 22, 44), 0, 0), 1);
	EXPECT_EQ(Flat->LineCheck(Hit, FVector(40, 2, -160), FVector(-40, 2, -150), FVector(22, 22, 44), 0, 0), 0);
}

TEST_F(TerrainCollisionTest, MaterialOfTheDominantLayerWhenAsked)
{
	FCheckResult Hit;
	const FVector P = Corners[12 + 12 * Size] + FVector(3, 3, 300);
	Terrain->DomMaterialBitmap.Empty();
	ASSERT_EQ(Terrain->LineCheck(Hit, P - FVector(0, 0, 900), P, FVector(0, 0, 0), TRACE_WantMaterial, 0), 0);
	EXPECT_EQ(Hit.Material, nullptr);
	UTexture* Mat = MakeTexture(Pkg, TEXF_RGBA8, 4, 4);
	Terrain->DomMaterialBitmap.AddZeroed(Size * Size);
	for (INT i = 0; i < Size * Size; i++)
		Terrain->DomMaterialBitmap(i) = Mat;
	ASSERT_EQ(Terrain->LineCheck(Hit, P - FVector(0, 0, 900), P, FVector(0, 0, 0), TRACE_WantMaterial, 0), 0);
	EXPECT_EQ(Hit.Material, Mat);
	ASSERT_EQ(Terrain->LineCheck(Hit, P - FVector(0, 0, 900), P, FVector(0, 0, 0), 0, 0), 0);
	EXPECT_EQ(Hit.Material, nullptr);
}
