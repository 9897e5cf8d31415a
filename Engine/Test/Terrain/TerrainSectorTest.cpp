// Terrain sectors: vertex ranges in the shared streams, pass lists by the
// layers' alpha maps, the complete triangle list and the quad diagonals.
#include "Terrain/TerrainTestSupport.h"

using namespace ZrTerrainTest;

namespace
{
class TerrainSectorTest : public FTerrainTest
{
protected:
	// A 16 x 16 terrain of four sectors, flat.
	ATerrainInfo* Make()
	{
		return MakeTerrain(FVector(0, 0, 0), 16, FVector(8, 8, 64), 8, [](INT, INT) { return 32767; });
	}
	UTexture* Material(UBOOL bTransparent = 0)
	{
		UTexture* M = MakeTexture(Pkg, TEXF_RGBA8, 4, 4);
		M->bAlphaTexture = bTransparent ? 1 : 0;
		return M;
	}
	// An RGBA8 alpha map (weights are made from RGBA8 alphas): Left for
	// columns below Split, Right from it on.
	UTexture* SplitAlpha(INT Split, BYTE Left, BYTE Right)
	{
		UTexture* A = MakeTexture(Pkg, TEXF_RGBA8, 16, 16);
		for (INT y = 0; y < 16; y++)
			for (INT x = 0; x < 16; x++)
				reinterpret_cast<FColor*>(Texels(A))[x + y * 16] = FColor(0, 0, 0, x < Split ? Left : Right);
		return A;
	}
	static std::vector<INT> PassLayers(ATerrainInfo* T, UTerrainSector* S)
	{
		std::vector<INT> Out;
		for (const FTerrainSectorRenderPass& P : S->RenderPasses)
			for (INT L : T->RenderCombinations(P.RenderCombinationNum).Layers)
				Out.push_back(L);
		return Out;
	}
};
} // namespace

TEST_F(TerrainSectorTest, ZeroAlphaEverywhereGivesNoPassesButEveryTriangle)
{
	ATerrainInfo* T = Make();
	ASSERT_NE(T, nullptr);
	T->Layers[0].Material = Material();
	T->Layers[0].AlphaMap = FlatAlpha(Pkg, 16, 0);
	T->Layers[1].Material = Material();
	T->Layers[1].AlphaMap = FlatAlpha(Pkg, 16, 0);
	T->Update(0.f);
	UTerrainSector* S = T->Sectors(0);
	EXPECT_EQ(S->RenderPasses.Num(), 0);
	EXPECT_EQ(S->AllTrianglesCount, 2 * 8 * 8);
	EXPECT_EQ(S->AllTrianglesIndexCount, 6 * 8 * 8);
	EXPECT_EQ(S->AllTrianglesMinIndex, DWORD(S->VertexOffset));
	EXPECT_EQ(S->AllTrianglesMaxIndex, DWORD(S->VertexOffset + 9 * 9 - 1));
}

TEST_F(TerrainSectorTest, LayersHiddenUnderALaterOpaqueLayerAreSkipped)
{
	const struct
	{
		const char* Name;
		UBOOL bTopTransparent;
		std::vector<INT> Left, Right;
	} Cases[] = {
	    // The right sectors lie wholly under layer 1 (alpha 255 from column 8).
	    {"opaque top layer", 0, {0, 1}, {1}},
	    // A transparent layer never hides the one below it.
	    {"transparent top layer", 1, {0, 1}, {0, 1}},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		ATerrainInfo* T = Make();
		ASSERT_NE(T, nullptr);
		T->Layers[0].Material = Material();
		T->Layers[0].AlphaMap = FlatAlpha(Pkg, 16, 255);
		T->Layers[1].Material = Material(C.bTopTransparent);
		T->Layers[1].AlphaMap = SplitAlpha(8, 0, 255);
		T->Update(0.f);
		EXPECT_EQ(PassLayers(T, T->Sectors(0)), C.Left);
		// The left sectors' second pass holds only the triangles next to
		// column 8, where layer 1 has weight.
		if (C.Left.size() == 2)
		{
			EXPECT_EQ(T->Sectors(0)->RenderPasses(1).NumTriangles, 2 * 8);
		}
		EXPECT_EQ(PassLayers(T, T->Sectors(1)), C.Right);
		// Pass 0 takes every visible triangle.
		for (UTerrainSector* S : T->Sectors)
			if (S->RenderPasses.Num())
			{
				EXPECT_EQ(S->RenderPasses(0).NumTriangles, S->AllTrianglesCount);
			}
		// Same layers, same method: one shared combination.
		EXPECT_EQ(T->Sectors(0)->RenderPasses(0).RenderCombinationNum,
		          T->Sectors(2)->RenderPasses(0).RenderCombinationNum);
	}
}

TEST_F(TerrainSectorTest, CombinationsAreSharedByLayersAndMethod)
{
	ATerrainInfo* T = Make();
	ASSERT_NE(T, nullptr);
	TArray<INT> A;
	A.AddItem(0);
	A.AddItem(2);
	const INT First = T->GetRenderCombinationNum(A, RM_WeightMap);
	EXPECT_EQ(T->GetRenderCombinationNum(A, RM_WeightMap), First);
	EXPECT_NE(T->GetRenderCombinationNum(A, RM_AlphaMap), First);
	A.AddItem(3);
	EXPECT_NE(T->GetRenderCombinationNum(A, RM_WeightMap), First);
}

TEST_F(TerrainSectorTest, HiddenQuadIsInNoListAndTurnedQuadsSplitTheOtherWay)
{
	ATerrainInfo* T = Make();
	ASSERT_NE(T, nullptr);
	T->Layers[0].Material = Material();
	T->Layers[0].AlphaMap = FlatAlpha(Pkg, 16, 255);
	// Quad (2, 1) hidden, quad (0, 0) turned.
	T->QuadVisibilityBitmap(0) &= ~(1u << (2 + 1 * 16));
	T->EdgeTurnBitmap(0) |= 1u;
	T->Update(0.f);
	UTerrainSector* S = T->Sectors(0);
	EXPECT_EQ(S->AllTrianglesCount, 2 * (8 * 8 - 1));
	ASSERT_EQ(S->RenderPasses.Num(), 1);
	EXPECT_EQ(S->RenderPasses(0).NumTriangles, 2 * (8 * 8 - 1));
	const INT Base = S->VertexOffset, Row = 9;
	const _WORD C00 = _WORD(Base), C10 = _WORD(Base + 1), C01 = _WORD(Base + Row), C11 = _WORD(Base + Row + 1);
	const TArray<_WORD>& I = S->AllTrianglesIndexBuffer.Indices;
	ASSERT_GE(I.Num(), 12);
	// Turned: c00, c01, c10 and c01, c11, c10.
	const _WORD Turned[6] = {C00, C01, C10, C01, C11, C10};
	for (INT k = 0; k < 6; k++)
		EXPECT_EQ(I(k), Turned[k]) << k;
	// The next quad is not turned: c00, c01, c11 and c00, c11, c10.
	const _WORD Plain[6] = {_WORD(C00 + 1), _WORD(C01 + 1), _WORD(C11 + 1), _WORD(C00 + 1), _WORD(C11 + 1),
	                        _WORD(C10 + 1)};
	for (INT k = 0; k < 6; k++)
		EXPECT_EQ(I(6 + k), Plain[k]) << k;
	// The hidden quad's vertices stay in the stream.
	EXPECT_EQ(T->VertexStreams(S->StreamIndex).Vertices(Base + 2 + Row).Position, T->Vertices(2 + 16));
}

TEST_F(TerrainSectorTest, SharedStreamsFillTo65534Vertices)
{
	// 256 x 256 at 64: sixteen sectors of 65 x 65 (the last ones 64 wide).
	ATerrainInfo* T = MakeTerrain(FVector(0, 0, 0), 256, FVector(8, 8, 64), 64, [](INT, INT) { return 32767; });
	ASSERT_NE(T, nullptr);
	ASSERT_EQ(T->Sectors.Num(), 16);
	INT Total = 0;
	for (const FTerrainVertexStream& S : T->VertexStreams)
	{
		EXPECT_LE(S.Vertices.Num(), 65534);
		Total += S.Vertices.Num();
	}
	EXPECT_EQ(Total, (3 * 65 + 64) * (3 * 65 + 64));
	// A sector goes to the first stream with room for it.
	ASSERT_GE(T->VertexStreams.Num(), 2);
	const INT Big = 65 * 65;
	EXPECT_GT(T->VertexStreams(0).Vertices.Num() + Big, 65534);
	EXPECT_EQ(T->Sectors(0)->StreamIndex, 0);
	EXPECT_EQ(T->Sectors(1)->VertexOffset, Big);
}

TEST_F(TerrainSectorTest, InTheEditorEverySectorOwnsAStream)
{
	const UBOOL Saved = GIsEditor;
	GIsEditor = 1;
	ATerrainInfo* T = Make();
	GIsEditor = Saved;
	ASSERT_NE(T, nullptr);
	EXPECT_EQ(T->VertexStreams.Num(), 4);
	for (INT i = 0; i < 4; i++)
	{
		EXPECT_EQ(T->Sectors(i)->StreamIndex, i);
		EXPECT_EQ(T->Sectors(i)->VertexOffset, 0);
	}
}

TEST_F(TerrainSectorTest, AlphaMapsThatAreMissingOrNotSquareAnswerFalseWithOneWarning)
{
	ATerrainInfo* T = Make();
	ASSERT_NE(T, nullptr);
	T->Layers[0].Material = Material();
	T->Layers[0].AlphaMap = MakeTexture(Pkg, TEXF_L8, 16, 8);
	Log->Clear();
	UTerrainSector* S = T->Sectors(0);
	EXPECT_FALSE(S->IsTriangleAll(0, 0, 0, 0, 0, 0));
	EXPECT_FALSE(S->IsTriangleAll(0, 1, 0, 1, 0, 0));
	EXPECT_FALSE(S->IsTriangleAll(5, 1, 0, 1, 0, 0));
	INT Warnings = 0;
	for (const std::string& L : Log->Lines)
		Warnings += L.rfind("Warning: Terrain", 0) == 0;
	EXPECT_EQ(Warnings, 1);
}
