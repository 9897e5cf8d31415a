// Terrain set-up and updates: the sector grid, the origin check, the
// dominant layer, region rebuilds, height access and PokeTerrain.
#include "Terrain/TerrainTestSupport.h"

using namespace ZrTerrainTest;

namespace
{
class TerrainSetupTest : public FTerrainTest
{
};

INT Flat(INT, INT)
{
	return 32767;
}
} // namespace

TEST_F(TerrainSetupTest, SectorSizesAreKeptToTwoThroughSixtyFour)
{
	const struct
	{
		INT SectorSize, MapSize, Effective, Count;
	} Cases[] = {{1, 64, 2, 32}, {64, 64, 64, 1}, {100, 64, 64, 1}, {16, 256, 16, 16}, {0, 16, 2, 8}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.SectorSize);
		ATerrainInfo* T = MakeTerrain(FVector(0, 0, 0), C.MapSize, FVector(1, 1, 1), C.SectorSize, Flat);
		ASSERT_NE(T, nullptr);
		EXPECT_EQ(T->EffectiveSectorSize(), C.Effective);
		EXPECT_EQ(T->SectorCountX, C.Count);
		EXPECT_EQ(T->SectorCountY, C.Count);
		ASSERT_EQ(T->Sectors.Num(), C.Count * C.Count);
		// Interior sectors span the size; the last column and row one less.
		EXPECT_EQ(T->Sectors(0)->QuadsX, C.Count > 1 ? C.Effective : C.Effective - 1);
		UTerrainSector* Last = T->Sectors(C.Count * C.Count - 1);
		EXPECT_EQ(Last->QuadsX, C.Effective - 1);
		EXPECT_EQ(Last->QuadsY, C.Effective - 1);
		EXPECT_EQ(Last->OffsetX, (C.Count - 1) * C.Effective);
		// Bitmaps cover every quad, rounded up to whole words.
		EXPECT_EQ(T->QuadVisibilityBitmap.Num(), (C.MapSize * C.MapSize + 31) / 32);
	}
}

TEST_F(TerrainSetupTest, SmallMapsKeepTheirLastQuadsInTheBitmaps)
{
	// 3 x 3 vertices: 9 bits, one word (a floor of 9/32 would give none).
	ATerrainInfo* T = MakeTerrain(FVector(0, 0, 0), 4, FVector(10, 10, 256), 2, Flat);
	ASSERT_NE(T, nullptr);
	EXPECT_EQ(T->QuadVisibilityBitmap.Num(), 1);
	EXPECT_TRUE(T->QuadVisible(2, 2));
	FCheckResult Hit;
	// The last quad (2, 2) still collides (a line starting on its left
	// edge: one wholly past the last quad's index is left out).
	const FVector Corner = T->Vertices(2 + 2 * 4);
	ASSERT_EQ(T->LineCheck(Hit, Corner + FVector(5, 5, -100), Corner + FVector(-1, -1, 100), FVector(0, 0, 0), 0, 0), 0);
	EXPECT_EQ(Hit.Actor, T);
}

TEST_F(TerrainSetupTest, OriginOffByMoreThanTheToleranceIsReset)
{
	ATerrainInfo* T = MakeTerrain(FVector(100, 200, -50), 16, FVector(8, 8, 64), 8, Flat);
	ASSERT_NE(T, nullptr);
	const struct
	{
		FLOAT Off;
		UBOOL Reset;
	} Cases[] = {{2.f, 0}, {3.f, 1}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Off);
		Log->Clear();
		T->Location = FVector(100 + C.Off, 200, -50);
		T->PostLoad();
		EXPECT_EQ(Log->Has("Log: Terrain origin is incorrect"), C.Reset);
		if (C.Reset)
		{
			EXPECT_TRUE(Log->Has("Log: Resetting terrain origin to (100.000000, 200.000000, -50.000000)"));
			EXPECT_EQ(T->Location, FVector(100, 200, -50));
		}
		else
			EXPECT_EQ(T->Location.X, 102.f);
	}
}

TEST_F(TerrainSetupTest, DominantLayerWeighsEachLayerByTheLayersAboveIt)
{
	const struct
	{
		BYTE Alpha;
		INT Dominant;
	} Cases[] = {{255, 1}, {128, 1}, {127, 0}, {0, 0}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Alpha);
		ATerrainInfo* T = MakeTerrain(FVector(0, 0, 0), 8, FVector(8, 8, 64), 4, Flat);
		ASSERT_NE(T, nullptr);
		UTexture* Red = MakeTexture(Pkg, TEXF_RGBA8, 8, 8);
		UTexture* Green = MakeTexture(Pkg, TEXF_RGBA8, 8, 8);
		T->Layers[0].Material = Red;
		T->Layers[0].AlphaMap = FlatAlpha(Pkg, 8, 255);
		T->Layers[1].Material = Green;
		T->Layers[1].AlphaMap = FlatAlpha(Pkg, 8, C.Alpha);
		EXPECT_EQ(T->DominantLayer(3, 3), C.Dominant);
		T->BuildDominantMaterials();
		ASSERT_EQ(T->DomMaterialBitmap.Num(), 64);
		EXPECT_EQ(T->DomMaterialBitmap(3 + 3 * 8), C.Dominant ? Green : Red);
	}
}

TEST_F(TerrainSetupTest, RebuildFromAColumnRefreshesTheQuadsToItsLeft)
{
	ATerrainInfo* T = MakeTerrain(FVector(0, 0, 0), 16, FVector(10, 10, 256), 8, Flat);
	ASSERT_NE(T, nullptr);
	// Raise column 5 and rebuild from there: quad 4 leans, quad 3 stays.
	for (INT y = 0; y < 16; y++)
		T->SetHeightmap(5, y, 32767 + 10);
	T->UpdateVertices(0.f, 5, 0, 16, 16);
	EXPECT_LT(T->QuadNormals(4 + 3 * 16).Normal1.X, -0.5f);
	EXPECT_EQ(T->QuadNormals(3 + 3 * 16).Normal1, FVector(0, 0, 1));
	// Heights and normals: a vertex normal on a corner uses one quad.
	EXPECT_NEAR(T->GetVertexNormal(0, 0).Z, 1.f, 1e-6f);
	EXPECT_EQ(T->Vertices(5 + 3 * 16).Z, 10.f);
}

TEST_F(TerrainSetupTest, HeightsOfEachHeightmapFormat)
{
	ATerrainInfo* T = MakeTerrain(FVector(0, 0, 0), 8, FVector(8, 8, 64), 4, Flat);
	ASSERT_NE(T, nullptr);
	UTexture* G16 = T->HeightMap;
	UTexture* P8 = MakeTexture(Pkg, TEXF_P8, 8, 8);
	Texels(P8)[3 + 2 * 8] = 200;
	T->HeightMap = P8;
	EXPECT_EQ(T->GetHeightmap(3, 2), 51200);
	// Only G16 heightmaps are written.
	T->SetHeightmap(3, 2, 7);
	EXPECT_EQ(Texels(P8)[3 + 2 * 8], 200);
	T->HeightMap = G16;
	T->SetHeightmap(3, 2, 0x1234);
	EXPECT_EQ(Texels(G16)[2 * (3 + 2 * 8)], 0x34);
	EXPECT_EQ(Texels(G16)[2 * (3 + 2 * 8) + 1], 0x12);
	EXPECT_EQ(T->GetHeightmap(3, 2), 0x1234);
	// Outside the map: 0, and writes go nowhere.
	EXPECT_EQ(T->GetHeightmap(8, 0), 0);
	EXPECT_EQ(T->GetHeightmap(-1, 0), 0);
	T->SetHeightmap(-1, 100000, 1);
}

TEST_F(TerrainSetupTest, LayerAlphaAndColourAccess)
{
	ATerrainInfo* T = MakeTerrain(FVector(0, 0, 0), 8, FVector(8, 8, 64), 4, Flat);
	ASSERT_NE(T, nullptr);
	// An alpha map twice the heightmap's size reads texel (2X, 2Y).
	UTexture* A = MakeTexture(Pkg, TEXF_L8, 16, 16);
	Texels(A)[6 + 4 * 16] = 99;
	T->Layers[0].AlphaMap = A;
	EXPECT_EQ(T->GetLayerAlpha(3, 2, 0, nullptr), 99);
	EXPECT_EQ(T->GetLayerAlpha(6, 4, -2, A), 99);
	EXPECT_EQ(T->GetLayerAlpha(100, 2, 0, nullptr), 0);
	// The caller's colour takes the texel's alpha.
	UTexture* C = MakeTexture(Pkg, TEXF_RGBA8, 8, 8);
	reinterpret_cast<FColor*>(Texels(C))[1 + 8] = FColor(1, 2, 3, 77);
	FColor New(10, 20, 30, 0);
	T->SetTextureColor(1, 1, C, New);
	EXPECT_EQ(New, FColor(10, 20, 30, 77));
	EXPECT_EQ(T->GetTextureColor(1, 1, C), FColor(10, 20, 30, 77));
}

TEST_F(TerrainSetupTest, PokeTerrainDentsTheCentreAndKeepsTheRim)
{
	const struct
	{
		INT Start, Depth, Centre;
	} Cases[] = {
	    // Depth 30 at scale Z 256: one height unit a world unit.
	    {32767, 30, 32737},
	    {10, 30, 0},            // clamped at 0
	    {65530, -30, 65535},    // clamped at 65535
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Depth);
		ATerrainInfo* T = MakeTerrain(FVector(0, 0, 0), 32, FVector(10, 10, 256), 8,
		                              [&](INT, INT) { return C.Start; });
		ASSERT_NE(T, nullptr);
		// The centre on vertex (16, 16), radius 3 steps.
		const FVector At = T->Vertices(16 + 16 * 32);
		T->PokeTerrain(At, 30, C.Depth);
		EXPECT_EQ(T->GetHeightmap(16, 16), C.Centre);
		EXPECT_EQ(T->GetHeightmap(19, 16), C.Start); // on the rim
		EXPECT_EQ(T->GetHeightmap(20, 16), C.Start);
		EXPECT_NE(T->GetHeightmap(18, 16), C.Start);
		EXPECT_EQ(T->Vertices(16 + 16 * 32).Z, FLOAT(C.Centre - 32767));
	}
	// Non-finite positions and a centre on the edge change nothing outside.
	ATerrainInfo* T = MakeTerrain(FVector(0, 0, 0), 32, FVector(10, 10, 256), 8, Flat);
	ASSERT_NE(T, nullptr);
	T->PokeTerrain(FVector(NAN, 0, 0), 30, 30);
	T->PokeTerrain(FVector(INFINITY, 0, 0), 30, 30);
	for (INT i = 0; i < 32 * 32; i++)
		ASSERT_EQ(T->GetHeightmap(i % 32, i / 32), 32767);
	T->PokeTerrain(T->Vertices(0), 30, 30);
	EXPECT_EQ(T->GetHeightmap(0, 0), 32737);
}
