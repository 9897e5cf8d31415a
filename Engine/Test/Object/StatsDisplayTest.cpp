// The on-screen statistics page and the statistics graph's drawing, checked
// through a canvas that records every text it prints and every tile it is
// asked for, and a render interface that records the line batches.
#include "NetTestKit.h"
#include "Object/HeadlessClient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace ZrHeadless;

namespace
{
// One printed text: where the pen was, in which colour and font.
struct FPrinted
{
	std::string Text;
	FLOAT X, Y;
	FColor Color;
	UFont* Font;
};

// One tile the canvas was asked for.
struct FAskedTile
{
	UMaterial* Material;
	FLOAT X, Y, XL, YL;
};
} // namespace

class URecordingCanvas : public UCanvas
{
	DECLARE_CLASS(URecordingCanvas, UCanvas, CLASS_Transient, EngineTest)
public:
	std::vector<FPrinted> Printed;
	std::vector<FAskedTile> Tiles;
	URecordingCanvas() {}
	// The test sets the canvas up itself.
	void Update() override {}
	void WrappedPrintText(UFont* Font, FLOAT ScaleX, FLOAT ScaleY, UBOOL Center, const TCHAR* Text) override
	{
		Printed.push_back({Narrow(Text), PenX, PenY, PenColor, Font});
		UCanvas::WrappedPrintText(Font, ScaleX, ScaleY, Center, Text);
	}
	void DrawTile(UMaterial* Material, FLOAT X, FLOAT Y, FLOAT XL, FLOAT YL, FLOAT, FLOAT, FLOAT, FLOAT, FLOAT,
	              FPlane Color, FPlane Fog) override
	{
		Tiles.push_back({Material, X, Y, XL, YL});
		UCanvas::DrawTile(Material, X, Y, XL, YL, 0.f, 0.f, 0.f, 0.f, 1.f, Color, Fog);
	}
};
IMPLEMENT_CLASS(URecordingCanvas)

namespace
{
// The line batches that reach the device: each batch's vertices.
class FLineRecordingInterface : public FIgnoringRenderInterface
{
public:
	struct FBatch
	{
		EPrimitiveType Type;
		INT Count;
		std::vector<FCanvasVertex> Vertices;
	};
	std::vector<FBatch> Batches;
	std::vector<FCanvasVertex> Pending;

	INT SetDynamicStream(EVertexShader, FVertexStream* Stream) override
	{
		Pending.assign(Stream->GetSize() / sizeof(FCanvasVertex), FCanvasVertex{});
		if (!Pending.empty())
			Stream->GetStreamData(Pending.data());
		return 0;
	}
	void DrawPrimitive(EPrimitiveType Type, INT, INT Count, INT, INT) override
	{
		Batches.push_back({Type, Count, Pending});
	}
};

class FNullDevice : public FOutputDevice
{
public:
	void Serialize(const TCHAR*, EName) override {}
};

// A font of Width x Height glyphs for codes 0..255, without pages: it
// measures and wraps like a real one and draws nothing.
UFont* BoxFont(INT Width, INT Height)
{
	UFont* Font = ConstructObject<UFont>(UFont::StaticClass(), UObject::GetTransientPackage());
	for (INT c = 0; c < 256; c++)
	{
		FFontCharacter G{};
		G.USize = Width;
		G.VSize = Height;
		Font->Characters.AddItem(G);
	}
	Font->Kerning = 0;
	Font->Scale = 1.f;
	return Font;
}

const FColor Cyan(0, 255, 255, 255), Green(0, 255, 0, 255), Red(255, 0, 0, 255), Magenta(255, 0, 255, 255),
    Yellow(255, 255, 0, 255);

bool SameColor(FColor A, FColor B)
{
	return A.R == B.R && A.G == B.G && A.B == B.B && A.A == B.A;
}

// A frame time of Seconds as a cycles value.
DWORD Cycles(DOUBLE Seconds)
{
	return DWORD(appTrunc(Seconds / GSecondsPerCycle + 0.5));
}

class FStatsDisplayTest : public testing::Test
{
public:
	FHeadlessSetup* S = nullptr;
	URecordingCanvas* Canvas = nullptr;
	UFont* Tiny = nullptr;   // 6 x 10
	UFont* Small = nullptr;  // 7 x 12
	UFont* Medium = nullptr; // 8 x 16

	void SetUp() override
	{
		S = new FHeadlessSetup();
		GEngineStats.Init();
		ZeroStore();
		Canvas = ConstructObject<URecordingCanvas>(URecordingCanvas::StaticClass(), S->Viewport);
		Canvas->AddToRoot();
		Tiny = BoxFont(6, 10);
		Small = BoxFont(7, 12);
		Medium = BoxFont(8, 16);
		for (UFont* F : {Tiny, Small, Medium})
			F->AddToRoot();
		Canvas->StockTinyFont = Tiny;
		Canvas->StockSmallFont = Small;
		Canvas->StockMediumFont = Medium;
		Canvas->Viewport = S->Viewport;
		Canvas->Batcher = &S->Batcher;
		Canvas->TextScaleX = Canvas->TextScaleY = 1.f;
		Canvas->ColorScale = FPlane(1, 1, 1, 1);
		Resize(800, 600);
		S->Viewport->Canvas = Canvas;
		for (INT UEngine::*F : {&UEngine::StatFps, &UEngine::StatRender, &UEngine::StatHardware, &UEngine::StatGame,
		                        &UEngine::StatNet, &UEngine::StatAudio})
			S->Engine->*F = 0;
	}
	void TearDown() override
	{
		S->Viewport->Canvas = S->Canvas;
		Canvas->Batcher = nullptr;
		Canvas->RemoveFromRoot();
		for (UFont* F : {Tiny, Small, Medium})
			F->RemoveFromRoot();
		ZeroStore();
		delete S;
	}

	// Both value arrays at zero, no smoothed frame time, no averages.
	static void ZeroStore()
	{
		GStats.Clear();
		GStats.Clear();
		GStats.SmoothedFrameTime = 0.f;
		GStats.MovingAverages.Empty();
	}
	void Resize(INT W, INT H)
	{
		S->Viewport->SizeX = W;
		S->Viewport->SizeY = H;
		Canvas->ClipWidth = FLOAT(W);
		Canvas->ClipHeight = FLOAT(H);
		Canvas->ScreenWidth = W;
		Canvas->ScreenHeight = H;
	}
	void Page()
	{
		Canvas->Printed.clear();
		Canvas->PenX = Canvas->PenY = 0.f;
		GStats.Render(S->Viewport, S->Engine);
	}
	static void SetPrevious(INT Index, DWORD Value) { GStats.DwordPrevious(Index) = Value; }
	std::vector<std::string> Texts() const
	{
		std::vector<std::string> Out;
		for (const FPrinted& P : Canvas->Printed)
			Out.push_back(P.Text);
		return Out;
	}
	std::vector<std::string> Headers() const
	{
		std::vector<std::string> Out;
		for (const FPrinted& P : Canvas->Printed)
			if (SameColor(P.Color, Cyan))
				Out.push_back(P.Text);
		return Out;
	}
	const FPrinted* Find(const std::string& Text) const
	{
		for (const FPrinted& P : Canvas->Printed)
			if (P.Text == Text)
				return &P;
		return nullptr;
	}
};

/*-----------------------------------------------------------------------------
    The page.
-----------------------------------------------------------------------------*/

TEST_F(FStatsDisplayTest, EverySwitchClearDrawsNothingAndLeavesPrintYAtEight)
{
	Canvas->PenColor = FColor(1, 2, 3, 4);
	Page();
	EXPECT_TRUE(Canvas->Printed.empty());
	EXPECT_EQ(Canvas->PenY, 8.f);
	EXPECT_TRUE(SameColor(Canvas->PenColor, FColor(1, 2, 3, 4)));
}

TEST_F(FStatsDisplayTest, HardwareAloneIsItsCyanHeaderAtEightTwelve)
{
	S->Engine->StatHardware = 1;
	Page();
	ASSERT_EQ(Canvas->Printed.size(), 1u);
	const FPrinted& P = Canvas->Printed[0];
	EXPECT_EQ(P.Text, "- Hardware -----");
	EXPECT_EQ(P.X, 8.f);
	EXPECT_EQ(P.Y, 12.f);
	EXPECT_TRUE(SameColor(P.Color, Cyan));
	EXPECT_EQ(P.Font, Tiny);
	// The canvas moved one tiny line down; the draw colour is the lines'.
	EXPECT_EQ(Canvas->PenY, 22.f);
	EXPECT_TRUE(SameColor(Canvas->PenColor, Green));
}

TEST_F(FStatsDisplayTest, EachSwitchShowsItsGroupsInPageOrder)
{
	const std::vector<std::string> RenderGroups = {"- Frame ---------", "- BSP -----------", "- LightMap ------",
	                                               "- Projector -----", "- Stencil -------", "- Visibility ----",
	                                               "- Terrain ------",  "- DecoLayer ----",  "- Mesh ---------",
	                                               "- Particle -----",  "- StaticMesh ---",  "- Batch --------"};
	const std::vector<std::string> GameGroups = {"- Collision ----", "- Karma --------", "- Fluid  --------",
	                                             "- Game ---------"};
	struct FCase
	{
		INT UEngine::*Switch;
		std::vector<std::string> Headers;
		size_t Lines; // counter lines, headers not counted
	};
	const FCase Cases[] = {
	    {&UEngine::StatRender, RenderGroups, 3 + 6 + 2 + 4 + 3 + 8 + 4 + 3 + 7 + 4 + 15 + 3},
	    {&UEngine::StatGame, GameGroups, 7 + 10 + 3 + 22},
	    {&UEngine::StatHardware, {"- Hardware -----"}, 0},
	    // 19 entries, five of them In counters that take their Out partner.
	    {&UEngine::StatNet, {"- Net ----------"}, 14},
	    // The switches this page does not read.
	    {&UEngine::StatAnim, {}, 0},
	    {&UEngine::StatHistograph, {}, 0},
	    {&UEngine::StatXboxMem, {}, 0},
	    {&UEngine::StatMatinee, {}, 0},
	    {&UEngine::StatLight, {}, 0},
	};
	for (const FCase& C : Cases)
	{
		S->Engine->*C.Switch = 1;
		Page();
		S->Engine->*C.Switch = 0;
		SCOPED_TRACE(C.Headers.empty() ? "unread switch" : C.Headers[0]);
		EXPECT_EQ(Headers(), C.Headers);
		EXPECT_EQ(Canvas->Printed.size(), C.Headers.size() + C.Lines);
		for (const FPrinted& P : Canvas->Printed)
		{
			EXPECT_EQ(P.Font, Tiny) << P.Text;
			EXPECT_TRUE(SameColor(P.Color, Cyan) || SameColor(P.Color, Green)) << P.Text;
		}
	}
	// Everything at once: render, game, hardware, audio, net, in that order.
	for (INT UEngine::*F :
	     {&UEngine::StatRender, &UEngine::StatHardware, &UEngine::StatGame, &UEngine::StatNet, &UEngine::StatAudio})
		S->Engine->*F = 1;
	Resize(800, 100000);
	Page();
	std::vector<std::string> All = RenderGroups;
	All.insert(All.end(), GameGroups.begin(), GameGroups.end());
	All.insert(All.end(), {"- Hardware -----", "- Audio --------", "- Net ----------"});
	EXPECT_EQ(Headers(), All);
}

TEST_F(FStatsDisplayTest, GroupLinesFormatTheirCountersByTheTable)
{
	SetPrevious(GEngineStats.STATS_Frame_Frame, 12345678); // 12.345678 ms
	SetPrevious(GEngineStats.STATS_Frame_Render, 6000);    // 0.006 ms
	SetPrevious(GEngineStats.STATS_BSP_Sections, 7);
	SetPrevious(GEngineStats.STATS_Visibility_ScratchBytes, 5000); // a count here, not KByte
	SetPrevious(GEngineStats.STATS_StaticMesh_Triangles, 1234);
	SetPrevious(GEngineStats.STATS_StaticMesh_TrianglesCycles, 2500000);
	SetPrevious(GEngineStats.STATS_Game_MoveCount, 42);
	SetPrevious(GEngineStats.STATS_Game_MoveCycles, 300000000);
	SetPrevious(GEngineStats.STATS_Karma_KIntersect, 0xFFFFFFFFu);
	SetPrevious(GEngineStats.STATS_StaticMeshCacheHits, 0xFFFFFFFFu);
	S->Engine->StatRender = 1;
	S->Engine->StatGame = 1;
	Resize(800, 100000);
	Page();
	const std::vector<std::string> T = Texts();
	ASSERT_GE(T.size(), 4u);
	// The Frame group, its header at (8, 12), its lines one tiny line apart.
	EXPECT_EQ(T[0], "- Frame ---------");
	EXPECT_EQ(T[1], "12.35 Frame ms");
	EXPECT_EQ(T[2], "0.01 Render ms");
	EXPECT_EQ(T[3], "0.00 Stats Render ms");
	for (size_t i = 0; i < 4; i++)
	{
		EXPECT_EQ(Canvas->Printed[i].X, 8.f);
		EXPECT_EQ(Canvas->Printed[i].Y, 12.f + 10.f * FLOAT(i));
		EXPECT_TRUE(SameColor(Canvas->Printed[i].Color, i == 0 ? Cyan : Green));
	}
	// The next header: 4 pixels of space above it.
	EXPECT_EQ(Canvas->Printed[4].Text, "- BSP -----------");
	EXPECT_EQ(Canvas->Printed[4].Y, 12.f + 40.f + 4.f);

	const struct
	{
		const char* Text;
	} Present[] = {
	    {"7 Sections"},  {"5000 ScratchBytes"}, {"1234 Triangles"},          {"2.50 Triangles ms"},
	    {"42 Move"},     {"300.00 Move ms"},    {"4294.97   KIntersect ms"}, {"4294967295 StaticMesh Cache Hits"},
	    {"0.00 Draw ms"}};
	for (const auto& P : Present)
		EXPECT_NE(Find(P.Text), nullptr) << P.Text;

	// The StaticMesh group's two breaks add 4 pixels each.
	const FPrinted* Header = Find("- StaticMesh ---");
	ASSERT_NE(Header, nullptr);
	const size_t First = size_t(Header - Canvas->Printed.data());
	const FLOAT Expected[] = {10, 10, 14, 10, 10, 10, 10, 10, 10, 14, 10, 10, 10, 10, 10};
	for (size_t i = 0; i < 15; i++)
		EXPECT_EQ(Canvas->Printed[First + 1 + i].Y - Canvas->Printed[First + i].Y, Expected[i]) << i;
}

TEST_F(FStatsDisplayTest, ColumnsBreakWhenTheBottomMarginIsReached)
{
	S->Engine->StatRender = 1;
	// 80 high: a line whose Y + 32 reaches 80 starts the next column at 8.
	Resize(800, 80);
	Page();
	const struct
	{
		const char* Text;
		FLOAT X, Y;
	} Rows[] = {
	    {"- Frame ---------", 8, 12},    {"0.00 Frame ms", 8, 22},      {"0.00 Render ms", 8, 32},
	    {"0.00 Stats Render ms", 8, 42}, {"- BSP -----------", 208, 8}, {"0.00 Render ms", 208, 18},
	    {"0 Sections", 208, 28},         {"0 Nodes", 208, 38},          {"0 Triangles", 408, 8},
	};
	ASSERT_GE(Canvas->Printed.size(), std::size(Rows));
	for (size_t i = 0; i < std::size(Rows); i++)
	{
		const FPrinted& P = Canvas->Printed[i];
		EXPECT_EQ(P.Text, Rows[i].Text) << i;
		EXPECT_EQ(P.X, Rows[i].X) << P.Text;
		EXPECT_EQ(P.Y, Rows[i].Y) << P.Text;
	}
	// At most 40 high every line, headers too, is a column of its own.
	Resize(800, 40);
	Page();
	for (size_t i = 0; i < Canvas->Printed.size(); i++)
	{
		EXPECT_EQ(Canvas->Printed[i].X, 208.f + 200.f * FLOAT(i)) << Canvas->Printed[i].Text;
		EXPECT_EQ(Canvas->Printed[i].Y, 8.f) << Canvas->Printed[i].Text;
	}
}

TEST_F(FStatsDisplayTest, FrameRateLinesAndTheirColours)
{
	S->Engine->StatFps = 1;
	// The first frame: no previous frame time, rate 0 in red, nothing smoothed.
	Page();
	ASSERT_EQ(Canvas->Printed.size(), 2u);
	const FPrinted Cur = Canvas->Printed[0], Avg = Canvas->Printed[1];
	EXPECT_EQ(Cur.Text, "0 cur FPS");
	EXPECT_EQ(Avg.Text, "0 avg FPS");
	// "0 avg FPS" is 9 medium glyphs of 8: 800 - 72 - 16.
	EXPECT_EQ(Cur.X, 712.f);
	EXPECT_EQ(Cur.Y, 96.f);
	EXPECT_EQ(Avg.X, 712.f);
	EXPECT_EQ(Avg.Y, 112.f);
	EXPECT_EQ(Cur.Font, Medium);
	EXPECT_EQ(Avg.Font, Medium);
	EXPECT_TRUE(SameColor(Cur.Color, Red));
	EXPECT_TRUE(SameColor(Avg.Color, Red));
	EXPECT_EQ(GStats.SmoothedFrameTime, 0.f);
	EXPECT_EQ(Canvas->PenY, 8.f);

	// Steady frames: both lines show the rate, coloured by its band.
	const struct
	{
		DOUBLE Rate;
		const char* Cur;
		FColor Color;
		FLOAT X;
	} Bands[] = {
	    {19.5, "19 cur FPS", Red, 800 - 80 - 16},     {20.5, "20 cur FPS", Magenta, 800 - 80 - 16},
	    {29.5, "29 cur FPS", Magenta, 800 - 80 - 16}, {30.5, "30 cur FPS", Yellow, 800 - 80 - 16},
	    {32.0, "32 cur FPS", Yellow, 800 - 80 - 16},  {39.5, "39 cur FPS", Yellow, 800 - 80 - 16},
	    {40.5, "40 cur FPS", Green, 800 - 80 - 16},   {250.5, "250 cur FPS", Green, 800 - 88 - 16},
	};
	for (const auto& B : Bands)
	{
		SetPrevious(GEngineStats.STATS_Frame_Frame, Cycles(1.0 / B.Rate));
		GStats.SmoothedFrameTime = FLOAT(DOUBLE(Cycles(1.0 / B.Rate)) * GSecondsPerCycle);
		Page();
		ASSERT_EQ(Canvas->Printed.size(), 2u);
		EXPECT_EQ(Canvas->Printed[0].Text, B.Cur);
		EXPECT_TRUE(SameColor(Canvas->Printed[0].Color, B.Color)) << B.Cur;
		EXPECT_TRUE(SameColor(Canvas->Printed[1].Color, B.Color)) << B.Cur;
		EXPECT_EQ(Canvas->Printed[0].X, B.X) << B.Cur;
		EXPECT_EQ(Canvas->Printed[1].X, B.X) << B.Cur;
	}

	// Smoothing: 0.98 of the old average and 0.02 of the new frame time;
	// the two rates take their colours apart.
	GStats.SmoothedFrameTime = 0.05f;
	SetPrevious(GEngineStats.STATS_Frame_Frame, Cycles(1.0 / 40.5));
	Page();
	const FLOAT FrameTime = FLOAT(DOUBLE(Cycles(1.0 / 40.5)) * GSecondsPerCycle);
	EXPECT_FLOAT_EQ(GStats.SmoothedFrameTime, 0.98f * 0.05f + 0.02f * FrameTime);
	EXPECT_EQ(Canvas->Printed[0].Text, "40 cur FPS");
	EXPECT_EQ(Canvas->Printed[1].Text, "20 avg FPS");
	EXPECT_TRUE(SameColor(Canvas->Printed[0].Color, Green));
	EXPECT_TRUE(SameColor(Canvas->Printed[1].Color, Magenta));

	// With the frame rate off the average keeps its value.
	S->Engine->StatFps = 0;
	const FLOAT Kept = GStats.SmoothedFrameTime;
	Page();
	EXPECT_EQ(GStats.SmoothedFrameTime, Kept);
}

TEST_F(FStatsDisplayTest, CategoryListsShowEachUnitInItsForm)
{
	// A store of its own, listed in the hardware category.
	FStats Store;
	const auto Add = [&](const TCHAR* Name, EStatsUnit Unit, DWORD Value)
	{
		const INT Index = Store.RegisterStats(STATCAT_Hardware, STATDATA_Dword, Name, TEXT("Test"), Unit);
		Store.DwordPrevious(Index) = Value;
		return Index;
	};
	Add(TEXT("Pings"), STATUNIT_Count, 7);
	Add(TEXT("Moves"), STATUNIT_CountWithTime, 3);
	Add(TEXT("MoveTime"), STATUNIT_Cycles, 2500000); // the partner: 2.5 ms
	Add(TEXT("Bytes"), STATUNIT_InOut, 5);
	Add(TEXT("BytesOut"), STATUNIT_Count, 0xFFFFFFFFu); // the partner, shown signed
	Add(TEXT("Plain"), STATUNIT_Plain, 9);
	Add(TEXT("Scratch"), STATUNIT_KBytes, 5000);
	Add(TEXT("Pool"), STATUNIT_MBytes, (3u << 20) + 5);
	Add(TEXT("Time"), STATUNIT_Cycles, 1260000);
	Add(TEXT("Strange"), EStatsUnit(99), 1); // takes no room
	Store.RegisterStats(STATCAT_Hardware, STATDATA_Float, TEXT("AFloat"), TEXT("Test"), STATUNIT_Count);
	Add(TEXT(""), STATUNIT_Count, 4);       // an empty name prints empty
	Add(TEXT("Lonely"), STATUNIT_InOut, 1); // the last entry, without a partner
	S->Engine->StatHardware = 1;
	Canvas->Printed.clear();
	Store.Render(S->Viewport, S->Engine);
	const std::vector<std::string> Expected = {
	    "- Hardware -----",     "7 Pings",     "2.5 Moves ms [3]",
	    "In: 5, Out: -1 Bytes", "9 Plain",     "4 KByte Scratch",
	    "3 MByte Pool",         "1.3 Time ms", "4 ",
	};
	EXPECT_EQ(Texts(), Expected);
	for (size_t i = 0; i < Canvas->Printed.size(); i++)
		EXPECT_EQ(Canvas->Printed[i].Y, 12.f + 10.f * FLOAT(i)) << Canvas->Printed[i].Text;
}

TEST_F(FStatsDisplayTest, NetListWithoutAConnectionShowsTheCountersAsTheyAre)
{
	SetPrevious(GEngineStats.STATS_Net_UnorderedIn, 3);
	SetPrevious(GEngineStats.STATS_Net_UnorderedOut, 4);
	SetPrevious(GEngineStats.STATS_Net_Ping, 120);
	SetPrevious(GEngineStats.STATS_Net_VoiceTime, 1500000);
	GStats.DwordValues(GEngineStats.STATS_Net_Ping) = 77;
	S->Engine->StatNet = 1;
	Page();
	const std::vector<std::string> T = Texts();
	ASSERT_EQ(T.size(), 15u);
	EXPECT_EQ(T[0], "- Net ----------");
	EXPECT_EQ(T[1], "120 Ping");
	EXPECT_EQ(T[2], "0 Channels");
	EXPECT_EQ(T[3], "In: 3, Out: 4 Unorderd");
	EXPECT_EQ(T[4], "In: 0, Out: 0 PacketLoss");
	EXPECT_EQ(T[13], "1.5 VoiceTime ms");
	// No connection: nothing was refreshed.
	EXPECT_EQ(GStats.DwordValues(GEngineStats.STATS_Net_Ping), 77u);
}

TEST_F(FStatsDisplayTest, AClientsNetListIsRefreshedFromItsServerConnection)
{
	ZrNetTest::FTestWire Wire;
	ZrNetTest::FTestNotify Notify;
	UTestNetConnection* Connection = nullptr;
	UTestNetDriver* Driver = ZrNetTest::MakeLoneDriver(Wire, &Notify, 0, Connection);
	ULevel* Level = ConstructObject<ULevel>(ULevel::StaticClass(), UObject::GetTransientPackage());
	Level->NetDriver = Driver;
	ULevel* SavedLevel = S->Controller->XLevel;
	S->Controller->XLevel = Level;
	INT Open = 0;
	for (INT i = 0; i < MAX_CHANNELS; i++)
		Open += Connection->Channels[i] ? 1 : 0;
	// Figures of every kind: fractions truncate, NaN and negatives give 0,
	// a figure past 32 bits is held at the top.
	Connection->AvgLag = 0.1234f;
	Connection->InOrderRate = 3.7f;
	Connection->InLoss = 12.5f;
	Connection->OutLoss = std::numeric_limits<FLOAT>::quiet_NaN();
	Connection->InPacketRate = 30.9f;
	Connection->OutPacketRate = 5e12f;
	Connection->InBunchRate = -3.f;
	Connection->OutBunchRate = 3e9f;
	Connection->InRate = 2500.f;
	Connection->OutRate = std::numeric_limits<FLOAT>::infinity();
	Connection->NetSpeed = 10000;
	S->Engine->StatNet = 1;
	Page();
	struct
	{
		INT Index;
		DWORD Value;
	} const Expected[] = {
	    {GEngineStats.STATS_Net_Ping, 123},        {GEngineStats.STATS_Net_Channels, DWORD(Open)},
	    {GEngineStats.STATS_Net_UnorderedIn, 3},   {GEngineStats.STATS_Net_UnorderedOut, 0},
	    {GEngineStats.STATS_Net_PacketLossIn, 12}, {GEngineStats.STATS_Net_PacketLossOut, 0},
	    {GEngineStats.STATS_Net_PacketsIn, 30},    {GEngineStats.STATS_Net_PacketsOut, 0xFFFFFFFFu},
	    {GEngineStats.STATS_Net_BunchesIn, 0},     {GEngineStats.STATS_Net_BunchesOut, 3000000000u},
	    {GEngineStats.STATS_Net_BytesIn, 2500},    {GEngineStats.STATS_Net_BytesOut, 0xFFFFFFFFu},
	    {GEngineStats.STATS_Net_Speed, 10000},
	};
	for (const auto& E : Expected)
		EXPECT_EQ(GStats.DwordValues(E.Index), E.Value) << Narrow(*GStats.DwordFullNames(E.Index));
	EXPECT_GE(Open, 1);
	// The list shows the previous frame's values: the refresh shows next frame.
	EXPECT_EQ(Texts()[1], "0 Ping");
	GStats.Clear();
	Page();
	EXPECT_EQ(Texts()[1], "123 Ping");
	EXPECT_EQ(Texts()[7], "In: 2500, Out: -1 Bytes");

	// With a replication info the ping is its byte times 4.
	APlayerReplicationInfo* PRI =
	    ConstructObject<APlayerReplicationInfo>(APlayerReplicationInfo::StaticClass(), UObject::GetTransientPackage());
	PRI->Ping = 25;
	S->Controller->PlayerReplicationInfo = PRI;
	Page();
	EXPECT_EQ(GStats.DwordValues(GEngineStats.STATS_Net_Ping), 100u);
	S->Controller->PlayerReplicationInfo = nullptr;
	S->Controller->XLevel = SavedLevel;
	appNetDestroyObject(Level);
}

TEST_F(FStatsDisplayTest, MeshTimingsAreAveragedOnlyWhileTheRenderGroupsShow)
{
	const INT Skin = GEngineStats.STATS_Mesh_Skin;
	S->Engine->StatRender = 1;
	// Three warm-up frames leave the value; then the mean of the samples.
	const DWORD Expected[] = {100, 200, 300, 400, 450, 500};
	for (INT Frame = 1; Frame <= 6; Frame++)
	{
		GStats.DwordValues(Skin) = DWORD(Frame) * 100;
		Page();
		EXPECT_EQ(GStats.DwordValues(Skin), Expected[Frame - 1]) << Frame;
	}
	S->Engine->StatRender = 0;
	GStats.DwordValues(Skin) = 1000;
	Page();
	EXPECT_EQ(GStats.DwordValues(Skin), 1000u);
}

TEST_F(FStatsDisplayTest, AWideLinePushesTheNextLinesDown)
{
	S->Engine->StatHardware = 1;
	S->Engine->StatAudio = 1;
	// "- Hardware -----" is 96 pixels of tiny glyphs from x 8: in a clip
	// width of 100 it takes two lines.
	Canvas->ClipWidth = 100.f;
	Page();
	ASSERT_GE(Canvas->Printed.size(), 2u);
	EXPECT_EQ(Canvas->Printed[1].Text, "- Audio --------");
	EXPECT_EQ(Canvas->Printed[1].Y, 12.f + 20.f + 4.f);
}

TEST_F(FStatsDisplayTest, HostileValuesAndMissingPartsNeverCrash)
{
	for (INT i = 0; i < GStats.DwordPrevious.Num(); i++)
		GStats.DwordPrevious(i) = 0xFFFFFFFFu;
	for (INT UEngine::*F : {&UEngine::StatFps, &UEngine::StatRender, &UEngine::StatHardware, &UEngine::StatGame,
	                        &UEngine::StatNet, &UEngine::StatAudio})
		S->Engine->*F = 1;
	const FLOAT Smoothed[] = {std::numeric_limits<FLOAT>::quiet_NaN(), std::numeric_limits<FLOAT>::infinity(), -1.f,
	                          1e-30f};
	for (FLOAT F : Smoothed)
	{
		GStats.SmoothedFrameTime = F;
		Page();
		EXPECT_FALSE(Canvas->Printed.empty());
	}
	// A frame time of 2^32 - 1 cycles: 4.29 seconds, rate 0.
	GStats.SmoothedFrameTime = 0.f;
	Page();
	EXPECT_EQ(Canvas->Printed[0].Text, "0 cur FPS");
	EXPECT_NE(Find("4294967295 Sections"), nullptr);
	EXPECT_NE(Find("4294.97 Frame ms"), nullptr);

	// Sizes of nothing and less.
	for (INT H : {0, -5, 1})
	{
		Resize(H, H);
		Page();
	}
	Resize(800, 600);
	// No fonts: the lines take no room, only the gaps above the 19 headers
	// and the StaticMesh group's two breaks.
	Canvas->StockTinyFont = Canvas->StockMediumFont = nullptr;
	Page();
	EXPECT_EQ(Headers().size(), 19u);
	EXPECT_EQ(Canvas->PenY, 8.f + 4.f * (19.f + 2.f));
	Canvas->StockTinyFont = Tiny;
	Canvas->StockMediumFont = Medium;
	// An empty store of its own: every counter reads 0 with an empty name.
	FStats Empty;
	Canvas->Printed.clear();
	Empty.Render(S->Viewport, S->Engine);
	EXPECT_NE(Find("0.00  ms"), nullptr);
	// No engine: only print Y moves; no viewport or canvas: nothing at all.
	Canvas->Printed.clear();
	Canvas->PenY = 50.f;
	GStats.Render(S->Viewport, nullptr);
	EXPECT_TRUE(Canvas->Printed.empty());
	EXPECT_EQ(Canvas->PenY, 8.f);
	GStats.Render(nullptr, S->Engine);
	S->Viewport->Canvas = nullptr;
	GStats.Render(S->Viewport, S->Engine);
	S->Viewport->Canvas = Canvas;
}

TEST_F(FStatsDisplayTest, ThePlayerViewDrawsThePageAndTimesIt)
{
	S->Engine->StatHardware = 1;
	ULevel* Level = ConstructObject<ULevel>(ULevel::StaticClass(), UObject::GetTransientPackage());
	Level->Engine = S->Engine;
	ULevel* SavedLevel = S->Controller->XLevel;
	S->Controller->XLevel = Level;
	FPlayerSceneNode Node(S->Viewport, &S->Viewport->BackBufferTarget, S->Controller, FVector(0, 0, 0),
	                      FRotator(0, 0, 0), 90.f);
	Canvas->Printed.clear();
	Canvas->PenColor = FColor(9, 9, 9, 9);
	Node.Render(&S->RI);
	S->Controller->XLevel = SavedLevel;
	ASSERT_EQ(Canvas->Printed.size(), 1u);
	EXPECT_EQ(Canvas->Printed[0].Text, "- Hardware -----");
	EXPECT_EQ(Canvas->Printed[0].Y, 12.f);
}

/*-----------------------------------------------------------------------------
    The graph.
-----------------------------------------------------------------------------*/

class FStatGraphDrawTest : public FStatsDisplayTest
{
public:
	// Held by pointer: the graph's destructor may throw, the fixture's may not.
	std::unique_ptr<FStatGraph> Owned = std::make_unique<FStatGraph>();
	FStatGraph& Graph = *Owned;
	FLineRecordingInterface Lines;

	void Draw()
	{
		Canvas->Printed.clear();
		Canvas->Tiles.clear();
		Lines.Batches.clear();
		Graph.Render(S->Viewport, &Lines);
	}
	// Every line drawn, in order, as (x1, y1, x2, y2).
	std::vector<std::vector<FLOAT>> Drawn() const
	{
		std::vector<std::vector<FLOAT>> Out;
		for (const auto& B : Lines.Batches)
		{
			EXPECT_EQ(B.Type, PT_LineList);
			for (size_t i = 0; i + 1 < B.Vertices.size(); i += 2)
				Out.push_back({B.Vertices[i].X, B.Vertices[i].Y, B.Vertices[i + 1].X, B.Vertices[i + 1].Y});
		}
		return Out;
	}
};

TEST_F(FStatGraphDrawTest, HiddenOrEmptyDrawsNothing)
{
	Draw();
	EXPECT_TRUE(Canvas->Tiles.empty());
	Graph.bHidden = 0;
	Draw();
	EXPECT_TRUE(Canvas->Tiles.empty());
	EXPECT_TRUE(Lines.Batches.empty());
	EXPECT_TRUE(Canvas->Printed.empty());
}

TEST_F(FStatGraphDrawTest, PanelsAxesKeyAndSegmentsInOrder)
{
	Graph.bHidden = 0;
	Graph.AddDataPoint(TEXT("Speed"), 10.f, 1);
	Graph.AddDataPoint(TEXT("Speed"), 20.f, 1);
	Graph.AddDataPoint(TEXT("Other"), -5.f, 1);
	Canvas->OriginX = 30.f;
	Draw();
	// The clip went to the whole viewport.
	EXPECT_EQ(Canvas->OriginX, 0.f);
	EXPECT_EQ(Canvas->ClipWidth, 800.f);
	// Background and key panel, both the modulating blend of the grey.
	ASSERT_EQ(Canvas->Tiles.size(), 2u);
	const FAskedTile& Back = Canvas->Tiles[0];
	EXPECT_EQ(Back.X, 88.f);
	EXPECT_EQ(Back.Y, 212.f);
	EXPECT_EQ(Back.XL, 274.f);
	EXPECT_EQ(Back.YL, -174.f);
	const FAskedTile& Key = Canvas->Tiles[1];
	EXPECT_EQ(Key.X, 370.f);
	EXPECT_EQ(Key.Y, 212.f);
	EXPECT_EQ(Key.XL, 124.f);
	EXPECT_EQ(Key.YL, -174.f);
	UFinalBlend* Blend = Cast<UFinalBlend>(Back.Material);
	ASSERT_NE(Blend, nullptr);
	EXPECT_EQ(Blend->FrameBufferBlending, FB_Modulate);
	UConstantColor* Grey = Cast<UConstantColor>(Blend->Material);
	ASSERT_NE(Grey, nullptr);
	EXPECT_TRUE(SameColor(Grey->Color, FColor(100, 100, 100, 255)));
	// The key texts in the small font, one row of 10 apart, in line colours.
	ASSERT_EQ(Canvas->Printed.size(), 2u);
	EXPECT_EQ(Canvas->Printed[0].Text, "Speed: 20.000000");
	EXPECT_EQ(Canvas->Printed[0].X, 382.f);
	EXPECT_EQ(Canvas->Printed[0].Y, 50.f);
	EXPECT_EQ(Canvas->Printed[0].Font, Small);
	EXPECT_TRUE(SameColor(Canvas->Printed[0].Color, FStatGraph::LineColorFor(0)));
	EXPECT_EQ(Canvas->Printed[1].Text, "Other: 0.000000");
	EXPECT_EQ(Canvas->Printed[1].Y, 60.f);
	EXPECT_TRUE(SameColor(Canvas->Printed[1].Color, FStatGraph::LineColorFor(1)));
	// One batch of lines: the two axes, then each line's segments, newest first.
	const FLOAT ZeroY = 200.f - 150.f * 0.33f;
	const FLOAT SpeedScale = (1.f - 0.33f) * 150.f / 20.f;
	const FLOAT OtherScale = 0.33f * 150.f / 5.f;
	std::vector<std::vector<FLOAT>> Expected = {
	    {100, 200, 100, 50},
	    {100, ZeroY, 350, ZeroY},
	    {347.5f, ZeroY - 10.f * SpeedScale, 350, ZeroY - 20.f * SpeedScale},
	};
	// The rest of Speed's ring (zeros) and Other's: 253 more and 254.
	const std::vector<std::vector<FLOAT>> D = Drawn();
	ASSERT_EQ(Lines.Batches.size(), 1u);
	ASSERT_EQ(D.size(), 2u + 99u + 99u);
	for (size_t i = 0; i < Expected.size(); i++)
		for (size_t k = 0; k < 4; k++)
			EXPECT_NEAR(D[i][k], Expected[i][k], 1e-3) << i << " " << k;
	// Other's newest segment ends at its one sample, -5, below the zero line.
	EXPECT_NEAR(D[2 + 99][3], ZeroY + 5.f * OtherScale, 1e-3);
	for (const auto& Seg : D)
		EXPECT_GT(Seg[0], 100.f - 1e-3f);

	// A new grey shows on the next frame, in the same materials.
	FNullDevice Null;
	Graph.Exec(TEXT("GRAPH ALPHA=300"), Null);
	Draw();
	ASSERT_EQ(Canvas->Tiles.size(), 2u);
	EXPECT_EQ(Canvas->Tiles[0].Material, Blend);
	EXPECT_TRUE(SameColor(Grey->Color, FColor(44, 44, 44, 255)));
}

TEST_F(FStatGraphDrawTest, FilterAndHiddenKeyChooseWhatShows)
{
	Graph.bHidden = 0;
	Graph.AddDataPoint(TEXT("Frame Render"), 1.f, 1);
	Graph.AddDataPoint(TEXT("Game Script"), 1.f, 1);
	Graph.AddDataPoint(TEXT("BSP render"), 1.f, 1);
	FNullDevice Null;
	Graph.Exec(TEXT("GRAPH FILTER=rEnDeR"), Null);
	Draw();
	ASSERT_EQ(Canvas->Printed.size(), 2u);
	EXPECT_EQ(Canvas->Printed[0].Text, "Frame Render: 1.000000");
	EXPECT_EQ(Canvas->Printed[1].Text, "BSP render: 1.000000");
	EXPECT_EQ(Canvas->Printed[1].Y, 60.f); // the filtered line takes no row
	EXPECT_EQ(Drawn().size(), 2u + 2u * 99u);
	Graph.Exec(TEXT("GRAPH KEY"), Null);
	Draw();
	EXPECT_TRUE(Canvas->Printed.empty());
	EXPECT_EQ(Canvas->Tiles.size(), 1u);
}

TEST_F(FStatGraphDrawTest, LinkedCountersAreSampledEachShownFrame)
{
	GStats.DwordPrevious(GEngineStats.STATS_Frame_Render) = 2000000; // 2 ms
	FNullDevice Null;
	Graph.Exec(TEXT("GRAPH ADDSTAT=\"Frame Render\""), Null);
	Draw(); // hidden: no sample
	EXPECT_EQ(Graph.Lines.Num(), 0);
	Graph.Exec(TEXT("GRAPH SHOW"), Null);
	Draw();
	ASSERT_EQ(Graph.Lines.Num(), 1);
	EXPECT_EQ(Graph.Lines(0).NextSample, 1);
	EXPECT_FLOAT_EQ(Graph.Lines(0).SampleRing(0), 2.f);
	ASSERT_EQ(Canvas->Printed.size(), 1u);
	EXPECT_EQ(Canvas->Printed[0].Text, "Frame Render: 2.000000");
}

TEST_F(FStatGraphDrawTest, HostileSettingsAndValuesNeverCrash)
{
	Graph.bHidden = 0;
	const FLOAT NaN = std::numeric_limits<FLOAT>::quiet_NaN(), Inf = std::numeric_limits<FLOAT>::infinity();
	for (FLOAT V : {NaN, Inf, -Inf, 3e38f, -3e38f, 0.f})
		Graph.AddDataPoint(TEXT("Wild %s %n"), V, 1);
	FNullDevice Null;
	const TCHAR* Commands[] = {
	    TEXT("GRAPH XRANGE=0"),          TEXT("GRAPH XRANGE=-3"),  TEXT("GRAPH XRANGE=2147483647"),
	    TEXT("GRAPH XSIZE=0"),           TEXT("GRAPH XSIZE=-100"), TEXT("GRAPH XSIZE=1e39 YSIZE=1e39"),
	    TEXT("GRAPH XPOS=nan YPOS=inf"), TEXT("GRAPH ALPHA=-1"),   TEXT("GRAPH LOCKSCALE"),
	    TEXT("GRAPH RESCALE"),
	};
	for (const TCHAR* Cmd : Commands)
	{
		Graph.Exec(Cmd, Null);
		Draw();
		EXPECT_EQ(Canvas->Printed.size(), 1u) << Narrow(Cmd);
		if (!Canvas->Printed.empty())
		{
			EXPECT_EQ(Canvas->Printed[0].Text.rfind("Wild %s %n: ", 0), 0u);
		}
	}
	// XRANGE=0 and XSIZE of 0 or less: panels, axes and key, no segments.
	FStatGraph Fresh;
	Fresh.bHidden = 0;
	Fresh.AddDataPoint(TEXT("A"), 1.f, 1);
	for (const TCHAR* Cmd : {TEXT("GRAPH XRANGE=0"), TEXT("GRAPH XRANGE=100 XSIZE=0")})
	{
		Fresh.Exec(Cmd, Null);
		Lines.Batches.clear();
		Fresh.Render(S->Viewport, &Lines);
		EXPECT_EQ(Drawn().size(), 2u) << Narrow(Cmd);
	}
	// A negative range draws to the right of the box, 254 segments.
	Fresh.Exec(TEXT("GRAPH XRANGE=-100 XSIZE=250"), Null);
	Lines.Batches.clear();
	Fresh.Render(S->Viewport, &Lines);
	EXPECT_EQ(Drawn().size(), 2u + 254u);
	// Without a canvas or an interface: sampled, nothing drawn.
	S->Viewport->Canvas = nullptr;
	Graph.Render(S->Viewport, &Lines);
	S->Viewport->Canvas = Canvas;
	Graph.Render(S->Viewport, nullptr);
	Graph.Render(nullptr, &Lines);
}

TEST_F(FStatGraphDrawTest, TheLevelViewDrawsTheGlobalGraph)
{
	FStatGraph* Saved = GStatGraph;
	GStatGraph = &Graph;
	Graph.bHidden = 0;
	Graph.AddDataPoint(TEXT("Line"), 1.f, 1);
	FLevelSceneNode Node(S->Viewport, &S->Viewport->BackBufferTarget);
	Canvas->Tiles.clear();
	Node.Render(&Lines);
	GStatGraph = Saved;
	EXPECT_EQ(Canvas->Tiles.size(), 2u);
	// The axes and the line over its 100 newest samples.
	EXPECT_EQ(Drawn().size(), 2u + 99u);
}
} // namespace
