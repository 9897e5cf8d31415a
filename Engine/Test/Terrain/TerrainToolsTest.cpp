// The editor's terrain tools, each in a child of this program that runs as
// the editor: vertex selection and moves, mirroring, soft selection, the
// brushes, the overlay lines and markers, and the rebuild presets in the
// editor's ini. Hostile settings (a huge box, Noise without a step, an
// unknown brush) end normally.
#include "ChildTests.h"
#include "RecordedCalls.h"
#include "TerrainTestSupport.h"
#include "ZrLineBatcher.h"
#include "ZrConfigCacheIni.h"
#include "ZrNullRenderInterface.h"
#include "ZrRebuildTools.h"
#include "ZrTerrainRender.h"
#include "ZrTerrainTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace ZrTerrainTest;

// The lines the overlays draw: one colour per flushed batch, and the
// vertices' colours.
class FLineRecorder : public FIgnoringRenderInterface
{
public:
	INT Batches = 0;
	std::vector<FColor> Colors;
	std::vector<FVector> Points;
	INT SetDynamicStream(EVertexShader, FVertexStream* Stream) override
	{
		std::vector<BYTE> Data(size_t(std::abs(Stream->GetSize())), 0);
		if (!Data.empty())
			Stream->GetStreamData(Data.data());
		if (Stream->GetStride() == INT(sizeof(FLineVertex)))
		{
			Batches++;
			for (size_t i = 0; i + sizeof(FLineVertex) <= Data.size(); i += sizeof(FLineVertex))
			{
				FLineVertex V;
				appMemcpy(&V, &Data[i], sizeof(V));
				Colors.push_back(V.Color);
				Points.push_back(V.Position);
			}
		}
		return 0;
	}
};

class TerrainToolsChild : public FTerrainTest
{
protected:
	ATerrainInfo* T = nullptr;
	UBOOL SavedEditor = 0;
	static constexpr INT Size = 32;

	void SetUp() override
	{
		SavedEditor = GIsEditor;
		GIsEditor = 1;
		FTerrainTest::SetUp();
		T = MakeTerrain(FVector(0, 0, 0), Size, FVector(16, 16, 256), 8, [](INT X, INT Y) { return 30000 + 40 * X + 9 * Y; });
		ASSERT_NE(T, nullptr);
		GTerrainTools.EmptyBrushes();
		GTerrainTools.Brushes.AddItem(new UTerrainBrushVertexEdit);
		GTerrainTools.Brushes.AddItem(new UTerrainBrushPaint);
		GTerrainTools.Brushes.AddItem(new UTerrainBrushSmooth);
		GTerrainTools.Brushes.AddItem(new UTerrainBrushNoise);
		GTerrainTools.Brushes.AddItem(new UTerrainBrushFlatten);
		GTerrainTools.Brushes.AddItem(new UTerrainBrushTexRotate);
		GTerrainTools.Brushes.AddItem(new UTerrainBrushSelect);
		GTerrainTools.CurrentTerrain = nullptr;
		GTerrainTools.SetCurrentBrush(0);
		GTerrainTools.SetCurrentTerrainInfo(T);
		GTerrainTools.Strength = 100;
		GTerrainTools.Adjust = 32;
		GTerrainTools.MirrorAxis = 0;
		GTerrainTools.PerToolSettings = 0;
	}
	void TearDown() override
	{
		GTerrainTools.EmptyBrushes();
		GTerrainTools.CurrentTerrain = nullptr;
		FTerrainTest::TearDown();
		GIsEditor = SavedEditor;
	}
	FVector At(INT X, INT Y) { return T->Vertices(X + Y * T->MapSizeX); }
	std::vector<INT> Heights()
	{
		std::vector<INT> H;
		for (INT y = 0; y < Size; y++)
			for (INT x = 0; x < Size; x++)
				H.push_back(T->GetHeightmap(x, y));
		return H;
	}
};

TEST_F(TerrainToolsChild, MovesMirrorsAndSoftWeights)
{
	// A move and its reverse restore every height exactly.
	const std::vector<INT> Before = Heights();
	T->SelectVerticesInBox(FBox(At(3, 4), At(9, 7)));
	EXPECT_EQ(T->SelectedVertices.Num(), 7 * 4);
	T->MoveVertices(13.7f);
	EXPECT_NE(Heights(), Before);
	T->MoveVertices(-13.7f);
	EXPECT_EQ(Heights(), Before);
	// A box far larger than the map selects the map.
	T->SelectVerticesInBox(FBox(FVector(-1e30f, -1e30f, 0), FVector(1e30f, 1e30f, 0)));
	EXPECT_EQ(T->SelectedVertices.Num(), Size * Size);

	// Mirroring both ways with the X mirror already selected: that mirror
	// is deselected, the answer is false and the others are untouched.
	T->SelectedVertices.Empty();
	GTerrainTools.MirrorAxis = 3;
	ASSERT_TRUE(T->SelectVertexX(Size - 5, 6));
	EXPECT_FALSE(T->SelectVertex(At(5, 6)));
	ASSERT_EQ(T->SelectedVertices.Num(), 1);
	EXPECT_EQ(T->SelectedVertices(0).X, 5);
	// Column 0's mirror lies past the last column: not selected.
	T->SelectedVertices.Empty();
	GTerrainTools.MirrorAxis = 1;
	EXPECT_FALSE(T->SelectVertex(At(0, 3)));
	EXPECT_EQ(T->SelectedVertices.Num(), 1);
	GTerrainTools.MirrorAxis = 0;

	// Soft weights: Strength / 100 inside, falling to 0 at the largest
	// distance below the outer radius.
	GTerrainTools.Strength = 100;
	T->SelectedVertices.Empty();
	ASSERT_TRUE(T->SelectVertexX(16, 16));
	T->SoftSelect(20.f, 70.f);
	FLOAT Inside = -1.f, Largest = 0.f, Next = -1.f;
	for (const FSelectedTerrainVertex& V : T->SelectedVertices)
	{
		const FLOAT d = FVector(At(V.X, V.Y).X - At(16, 16).X, At(V.X, V.Y).Y - At(16, 16).Y, 0).Size();
		if (d <= 20.f)
			Inside = V.Weight;
		if (d > Largest)
			Largest = d, Next = V.Weight;
		EXPECT_GT(V.Weight, 0.f);
		EXPECT_LE(V.Weight, 1.f);
	}
	EXPECT_FLOAT_EQ(Inside, 1.f);
	// The vertex at the largest distance below 70 (16 * sqrt(17)) weighs
	// (nearly) nothing, so it is either left out or tiny.
	EXPECT_LT(Largest, 70.f);
	EXPECT_LT(Next, 0.2f);
	T->SoftDeselect();
	for (const FSelectedTerrainVertex& V : T->SelectedVertices)
		EXPECT_EQ(V.Weight, 1.f);
	ZrEndChild();
}

TEST_F(TerrainToolsChild, BrushesStepAndGuard)
{
	// Paint in heightmap mode: Adjust 32, Strength 100 on a fully weighted
	// vertex moves it 256 a step; the alternate stroke raises.
	T->SelectedVertices.Empty();
	ASSERT_TRUE(T->SelectVertexX(10, 10));
	const INT H0 = T->GetHeightmap(10, 10);
	GTerrainTools.CurrentLayer = 0;
	GTerrainTools.PaintTexture = nullptr;
	GTerrainTools.SetCurrentBrush(1);
	ASSERT_NE(GTerrainTools.CurrentBrush, nullptr);
	EXPECT_EQ(GTerrainTools.CurrentBrush->ID, 1);
	GTerrainTools.CurrentBrush->Execute(0);
	// SetCurrentBrush empties the selection; select again.
	EXPECT_EQ(T->GetHeightmap(10, 10), H0);
	ASSERT_TRUE(T->SelectVertexX(10, 10));
	GTerrainTools.CurrentBrush->Execute(0);
	EXPECT_EQ(T->GetHeightmap(10, 10), H0 - 256);
	GTerrainTools.CurrentBrush->Execute(1);
	GTerrainTools.CurrentBrush->Execute(1);
	EXPECT_EQ(T->GetHeightmap(10, 10), H0 + 256);

	// Flatten in layer mode changes nothing; Noise without a step neither.
	const std::vector<INT> Before = Heights();
	GTerrainTools.CurrentLayer = 1;
	GTerrainTools.Brushes(4)->Execute(0);
	GTerrainTools.CurrentLayer = 0;
	GTerrainTools.Adjust = 0;
	GTerrainTools.Brushes(3)->Execute(0);
	EXPECT_EQ(Heights(), Before);
	// Smoothing at the map's corner reads the edge for the missing
	// neighbours.
	T->SelectedVertices.Empty();
	ASSERT_TRUE(T->SelectVertexX(0, 0));
	GTerrainTools.Brushes(2)->Execute(0);
	EXPECT_GT(T->GetHeightmap(0, 0), Before[0]);

	// An unknown brush keeps the current one; names find commands.
	UTerrainBrush* Current = GTerrainTools.CurrentBrush;
	GTerrainTools.SetCurrentBrush(99);
	EXPECT_EQ(GTerrainTools.CurrentBrush, Current);
	FString Name(TEXT("painting"));
	EXPECT_EQ(GTerrainTools.GetExecFromBrushName(Name), FString(TEXT("PAINT")));
	FString Unknown(TEXT("nothing"));
	EXPECT_EQ(GTerrainTools.GetExecFromBrushName(Unknown), FString(TEXT("NONE")));

	// Texture rotation wraps.
	T->Layers[0].Material = MakeTexture(Pkg, TEXF_RGBA8, 4, 4);
	T->Layers[0].AlphaMap = FlatAlpha(Pkg, Size, 255);
	T->Layers[0].TexRotation = 65000.f;
	GTerrainTools.CurrentLayer = 1;
	GTerrainTools.Brushes(5)->MouseMove(0.f, 1000.f);
	EXPECT_FLOAT_EQ(T->Layers[0].TexRotation, 464.f);
	ZrEndChild();
}

TEST_F(TerrainToolsChild, CirclesAndMarkers)
{
	for (const auto& C : {std::pair<INT, INT>{100, 8}, {480, 20}, {10000, 32}})
		EXPECT_EQ(appTerrainCircleSegments(C.first), C.second) << C.first;
	// Four circles with both mirrors, one without.
	FVector Centre = At(10, 12);
	for (const auto& C : {std::pair<INT, INT>{3, 4}, {0, 1}})
	{
		GTerrainTools.MirrorAxis = C.first;
		FLineRecorder Lines;
		DrawCircleOnTerrain(&Lines, T, Centre, 100, FColor(255, 255, 0, 255));
		EXPECT_EQ(Lines.Batches, C.second) << C.first;
		EXPECT_EQ(Lines.Points.size(), size_t(C.second * 8 * 2));
	}
	GTerrainTools.MirrorAxis = 0;

	// Selected vertices as markers: weight 1 white, 0.5 mid grey, the one
	// under the pointer's marker red-tinted.
	T->SelectedVertices.Empty();
	ASSERT_TRUE(T->SelectVertexX(4, 4));
	ASSERT_TRUE(T->SelectVertexX(6, 6));
	ASSERT_TRUE(T->SelectVertexX(8, 8));
	T->SelectedVertices(1).Weight = 0.5f;
	T->SelectedVertices(2).Weight = 0.5f;
	GTerrainTools.PointerLocation = At(8, 8);
	GTerrainTools.EditorMode = EM_TerrainEdit;
	GTerrainTools.WhiteCircle = nullptr;
	GTerrainTools.SetCurrentBrush(0);
	T->SelectedVertices.Empty();
	ASSERT_TRUE(T->SelectVertexX(4, 4));
	ASSERT_TRUE(T->SelectVertexX(6, 6));
	ASSERT_TRUE(T->SelectVertexX(8, 8));
	T->SelectedVertices(1).Weight = 0.5f;
	T->SelectedVertices(2).Weight = 0.5f;
	FLineRecorder Lines;
	FLevelSceneNode* Node = nullptr;
	{
		UViewport* Viewport = nullptr;
		(void)Viewport;
		// The overlays need no viewport for lines; the sprite is skipped
		// without the circle texture.
		FLevelSceneNode Scene(nullptr, nullptr);
		Node = &Scene;
		T->RenderEditorOverlays(Node, &Lines);
	}
	// The pointer marker, then the three vertices.
	ASSERT_GE(Lines.Colors.size(), 8u);
	EXPECT_EQ(Lines.Colors[0], FColor(255, 0, 0, 255));
	EXPECT_EQ(Lines.Colors[2], FColor(255, 255, 255, 255));
	EXPECT_EQ(Lines.Colors[4], FColor(127, 127, 127, 255));
	EXPECT_EQ(Lines.Colors[6], FColor(255, 64, 64, 255));
	GTerrainTools.EditorMode = 0;
	ZrEndChild();
}

// The presets in the editor's ini: six parts a preset, the second integer
// first; other counts ignored; a bounded count; names without commas.
TEST_F(TerrainToolsChild, RebuildPresetsReadBack)
{
	// A cache of its own; nothing is written to disk (the child ends
	// without flushing).
	FConfigCacheIni* Cache = new FConfigCacheIni();
	Cache->Init(TEXT("TerrainToolsTest.ini"), TEXT("TerrainToolsUser.ini"), 0);
	GConfig = Cache;
	GConfig->EmptySection(REBUILD_INI_SECTION, REBUILD_INI_FILE);
	GConfig->SetString(REBUILD_INI_SECTION, TEXT("NumItems"), TEXT("4"), REBUILD_INI_FILE);
	GConfig->SetString(REBUILD_INI_SECTION, TEXT("Config0"), TEXT("Default,15,2,79,70,7"), REBUILD_INI_FILE);
	GConfig->SetString(REBUILD_INI_SECTION, TEXT("Config1"), TEXT("Fast,5,1,0,10,5"), REBUILD_INI_FILE);
	GConfig->SetString(REBUILD_INI_SECTION, TEXT("Config2"), TEXT("Five,1,2,3,4"), REBUILD_INI_FILE);
	GConfig->SetString(REBUILD_INI_SECTION, TEXT("Config3"), TEXT("Seven,1,2,3,4,5,6"), REBUILD_INI_FILE);
	FRebuildTools Tools;
	Tools.Init();
	ASSERT_EQ(Tools.Options.Num(), 2);
	ASSERT_NE(Tools.Current, nullptr);
	const FRebuildOptions* Fast = Tools.GetFromName(TEXT("fast"));
	ASSERT_NE(Fast, nullptr);
	EXPECT_EQ(Fast->BuildSetting1, 1);
	EXPECT_EQ(Fast->BuildSetting2, 5);
	EXPECT_EQ(Fast->LightingFlags, 0);
	EXPECT_EQ(Fast->BuildSetting3, 10);
	EXPECT_EQ(Fast->LightMapSetting, 5);
	EXPECT_EQ(Fast->BuildFlag, 1);
	const FRebuildOptions* Default = Tools.GetFromName(TEXT("default"));
	ASSERT_NE(Default, nullptr);
	EXPECT_EQ(Default->BuildSetting1, 2);
	EXPECT_EQ(Default->BuildSetting2, 15);
	EXPECT_EQ(Default->LightingFlags, 79);
	EXPECT_EQ(Default->LightMapSetting, 7);
	EXPECT_EQ(Tools.GetIdxFromName(TEXT("DEFAULT")), 0);
	// An unknown name keeps the current preset; a comma is refused.
	Tools.SetCurrent(TEXT("Fast"));
	EXPECT_EQ(Tools.Current->LightMapSetting, 5);
	Tools.SetCurrent(TEXT("Nothing"));
	EXPECT_EQ(Tools.Current->LightMapSetting, 5);
	EXPECT_EQ(Tools.Save(TEXT("a,b")), nullptr);
	// Written and read back.
	Tools.Shutdown();
	EXPECT_EQ(Tools.Current, nullptr);
	FRebuildTools Again;
	Again.Init();
	ASSERT_EQ(Again.Options.Num(), 2);
	EXPECT_EQ(Again.Options(1).Name, FString(TEXT("Fast")));
	EXPECT_EQ(Again.Options(1).BuildSetting2, 5);
	// A count above the bound reads the entries below it, with one warning,
	// and never the entry at the bound; a huge count reads just as much.
	GConfig->SetString(REBUILD_INI_SECTION, *FString::Printf(TEXT("Config%i"), INT(REBUILD_MAX_CONFIGS) - 1),
	                   TEXT("Last,1,1,1,1,1"), REBUILD_INI_FILE);
	GConfig->SetString(REBUILD_INI_SECTION, *FString::Printf(TEXT("Config%i"), INT(REBUILD_MAX_CONFIGS)),
	                   TEXT("Beyond,1,1,1,1,1"), REBUILD_INI_FILE);
	for (const INT Count : {INT(REBUILD_MAX_CONFIGS) + 1, 2000000000})
	{
		GConfig->SetString(REBUILD_INI_SECTION, TEXT("NumItems"), *FString::Printf(TEXT("%i"), Count),
		                   REBUILD_INI_FILE);
		ZrTest::FLogCapture Log;
		FRebuildTools Bounded;
		Bounded.Init();
		ASSERT_EQ(Bounded.Options.Num(), 3) << Count;
		EXPECT_NE(Bounded.GetFromName(TEXT("Last")), nullptr) << Count;
		EXPECT_EQ(Bounded.GetFromName(TEXT("Beyond")), nullptr) << Count;
		INT Warnings = 0;
		for (const std::string& L : Log.NarrowLines())
			Warnings += L.rfind("Warning: Rebuild Configs: NumItems ", 0) == 0;
		EXPECT_EQ(Warnings, 1) << Count;
	}
	GConfig->EmptySection(REBUILD_INI_SECTION, REBUILD_INI_FILE);
	ZrEndChild();
}
} // namespace

TEST(TerrainTools, EditorToolsInAnEditorChild)
{
	for (const char* Name : {"TerrainToolsChild.MovesMirrorsAndSoftWeights", "TerrainToolsChild.BrushesStepAndGuard",
	                         "TerrainToolsChild.CirclesAndMarkers", "TerrainToolsChild.RebuildPresetsReadBack"})
		EXPECT_EQ(ZrRunChildTest(Name, {}), ZrChildPassed) << Name;
}
