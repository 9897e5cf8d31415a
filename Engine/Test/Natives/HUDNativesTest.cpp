// The HUD's line natives: which HUDs find a viewport to draw into, what
// the 3-D and the 2-D line draw there (and that the canvas's pending tiles
// go first), and the canvas line queued on a given canvas with its two
// refusals.
#include "NativesTestSupport.h"
#include "Object/HeadlessClient.h"
#include "ZrCanvasUtil.h"
#include "ZrLineBatcher.h"
#include "ZrNullRenderInterface.h"
#include "ZrRegistration.h"
#include "ZrSceneNode.h"

#include <cstring>
#include <functional>
#include <limits>

using namespace ZrNativesTest;

namespace
{
// One draw call: its primitive type, the vertex stride and the vertices'
// bytes, the depth test of a line material, the view transform in force.
struct FHUDDraw
{
	EPrimitiveType Type = PT_LineList;
	INT Stride = 0;
	std::vector<BYTE> Bytes;
	INT ZTest = -1;
	FMatrix WorldToCamera = FMatrix::Identity;

	template <class T> T Vertex(INT i) const
	{
		T V;
		std::memcpy(&V, Bytes.data() + size_t(i) * sizeof(T), sizeof(T));
		return V;
	}
	INT NumVertices() const { return Stride ? INT(Bytes.size()) / Stride : 0; }
};

class FHUDDrawRecorder : public FIgnoringRenderInterface
{
public:
	std::vector<FHUDDraw> Draws;
	FVertexStream* Stream = nullptr;
	INT ZTest = -1;
	FMatrix WorldToCamera = FMatrix::Identity;
	std::vector<FMatrix> Saved;

	void PushState() override { Saved.push_back(WorldToCamera); }
	void PopState() override
	{
		WorldToCamera = Saved.back();
		Saved.pop_back();
	}
	void SetTransform(ETransformType Type, const FMatrix& M) override
	{
		if (Type == TT_WorldToCamera)
			WorldToCamera = M;
	}
	INT SetDynamicStream(EVertexShader, FVertexStream* S) override
	{
		Stream = S;
		return 0;
	}
	void SetMaterial(UMaterial* M, FString*, UMaterial**, INT*) override
	{
		UFinalBlend* Blend = Cast<UFinalBlend>(M);
		ZTest = Blend ? INT(Blend->ZTest) : -1;
	}
	void DrawPrimitive(EPrimitiveType Type, INT, INT, INT, INT) override
	{
		FHUDDraw D;
		D.Type = Type;
		D.Stride = Stream->GetStride();
		D.Bytes.resize(size_t(Stream->GetSize()));
		Stream->GetStreamData(D.Bytes.data());
		D.ZTest = ZTest;
		D.WorldToCamera = WorldToCamera;
		Draws.push_back(D);
	}
};

// A colour as the int constant of its four bytes (a colour parameter
// reads four bytes).
INT HUDColorBits(FColor C)
{
	INT Bits;
	std::memcpy(&Bits, &C, sizeof(Bits));
	return Bits;
}

bool SameDeviceColor(FColor Seen, FColor Wanted)
{
	const FColor W = appDeviceOrderColor(Wanted);
	return Seen.R == W.R && Seen.G == W.G && Seen.B == W.B && Seen.A == W.A;
}

// A main view of the frame: only its matrices are read.
class FHUDTestView : public FSceneNode
{
public:
	using FSceneNode::FSceneNode;
	void Render(FRenderInterface*) override {}
};

class HUDNativesTest : public FNativesTest
{
protected:
	UClient* Client = nullptr;
	UViewport* Viewport = nullptr;
	UCanvas* Canvas = nullptr;
	FHUDDrawRecorder Recorder;
	APlayerController* Controller = nullptr;
	AHUD* HUD = nullptr;

	void SetUp() override
	{
		FNativesTest::SetUp();
		Client = ConstructObject<UHeadlessClient>(UHeadlessClient::StaticClass(), UObject::GetTransientPackage());
		Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
		Viewport->SizeX = 320;
		Viewport->SizeY = 240;
		Viewport->FrameInterface = &Recorder;
		Canvas = ConstructObject<UCanvas>(UCanvas::StaticClass(), UObject::GetTransientPackage());
		Canvas->Batcher = new FCanvasUtil(&Viewport->BackBufferTarget, &Recorder);
		Viewport->Canvas = Canvas;
		Controller = Place<APlayerController>(APlayerController::StaticClass(), FVector(0, 0, 0), 0);
		Controller->Player = Viewport;
		HUD = Place<AHUD>(AHUD::StaticClass(), FVector(0, 0, 0), 0);
		HUD->Owner = Controller;
	}
	void TearDown() override
	{
		delete Canvas->Batcher;
		Canvas->Batcher = nullptr;
		Viewport->Canvas = nullptr;
		Viewport->FrameInterface = nullptr;
		Viewport->LodSceneNode = nullptr;
		Controller->Player = nullptr;
		FNativesTest::TearDown();
	}

	void Draw3DLine(const FVector& S, const FVector& E, FColor C)
	{
		EXPECT_TRUE(CallNative(
		    HUD, HUD, NativeOf(TEXT("intAHUDexecDraw3DLine"), &appFindEngineHUDNative),
		    [&](FScriptAssembler& A)
		    { A.VectorConst(S.X, S.Y, S.Z).VectorConst(E.X, E.Y, E.Z).IntConst(HUDColorBits(C)); },
		    nullptr));
	}
	void DrawCanvasLine(FLOAT X1, FLOAT Y1, FLOAT X2, FLOAT Y2, FColor C)
	{
		EXPECT_TRUE(CallNative(
		    HUD, HUD, NativeOf(TEXT("intAHUDexecDrawCanvasLine"), &appFindEngineHUDNative),
		    [&](FScriptAssembler& A)
		    { A.FloatConst(X1).FloatConst(Y1).FloatConst(X2).FloatConst(Y2).IntConst(HUDColorBits(C)); },
		    nullptr));
	}
	void StaticDrawCanvasLine(UCanvas* On, FLOAT X1, FLOAT Y1, FLOAT X2, FLOAT Y2, FColor C)
	{
		EXPECT_TRUE(CallNative(
		    HUD, HUD, NativeOf(TEXT("intAHUDexecStaticDrawCanvasLine"), &appFindEngineHUDNative),
		    [&](FScriptAssembler& A)
		    {
			    if (On)
				    A.ObjectConst(On);
			    else
				    A.NoObject();
			    A.FloatConst(X1).FloatConst(Y1).FloatConst(X2).FloatConst(Y2);
			    A.IntConst(HUDColorBits(C));
		    },
		    nullptr));
	}
};
} // namespace

// Only a HUD owned by a player controller whose player is a viewport that
// is being rendered draws; the others read their arguments and draw
// nothing, without failing.
TEST_F(HUDNativesTest, OnlyAHUDWhosePlayersViewportIsRenderedDraws)
{
	AActor* Stranger = PlaceActor(FVector(0, 0, 0), 0);
	UPlayer* NotAViewport = ConstructObject<UPlayer>(UPlayer::StaticClass(), UObject::GetTransientPackage());
	const struct
	{
		const char* Case;
		std::function<void()> Arrange;
		INT Draws;
	} Cases[] = {
	    {"drawn", [] {}, 1},
	    {"no owner", [&] { HUD->Owner = nullptr; }, 0},
	    {"owned by an actor", [&] { HUD->Owner = Stranger; }, 0},
	    {"controller without a player", [&] { Controller->Player = nullptr; }, 0},
	    {"player that is no viewport", [&] { Controller->Player = NotAViewport; }, 0},
	    {"viewport not being rendered", [&] { Viewport->FrameInterface = nullptr; }, 0},
	};
	for (const auto& C : Cases)
	{
		HUD->Owner = Controller;
		Controller->Player = Viewport;
		Viewport->FrameInterface = &Recorder;
		C.Arrange();
		Recorder.Draws.clear();
		Draw3DLine(FVector(1, 2, 3), FVector(4, 5, 6), FColor(10, 20, 30));
		DrawCanvasLine(1, 2, 3, 4, FColor(10, 20, 30));
		EXPECT_EQ(INT(Recorder.Draws.size()), 2 * C.Draws) << C.Case;
	}
	Viewport->FrameInterface = &Recorder;
	EXPECT_EQ(HUD->RenderingViewport(), Viewport);
	Viewport->FrameInterface = nullptr;
	EXPECT_EQ(HUD->RenderingViewport(), nullptr);
}

// The 3-D line: one depth-tested line in the main view's transform, put
// back after; a point that is not finite draws nothing.
TEST_F(HUDNativesTest, Draw3DLineDrawsOneDepthTestedLineInTheMainView)
{
	FHUDTestView View(Viewport, &Viewport->BackBufferTarget);
	View.WorldToView = FMatrix(FPlane(0, 0, 1, 0), FPlane(1, 0, 0, 0), FPlane(0, 1, 0, 0), FPlane(0, 0, 0, 1));
	Viewport->LodSceneNode = &View;
	Draw3DLine(FVector(1, 2, 3), FVector(-4, 5, 60), FColor(200, 100, 50));
	ASSERT_EQ(Recorder.Draws.size(), 1u);
	const FHUDDraw& D = Recorder.Draws[0];
	EXPECT_EQ(D.Type, PT_LineList);
	ASSERT_EQ(D.Stride, INT(sizeof(FLineVertex)));
	ASSERT_EQ(D.NumVertices(), 2);
	EXPECT_EQ(D.Vertex<FLineVertex>(0).Position, FVector(1, 2, 3));
	EXPECT_EQ(D.Vertex<FLineVertex>(1).Position, FVector(-4, 5, 60));
	EXPECT_TRUE(SameDeviceColor(D.Vertex<FLineVertex>(1).Color, FColor(200, 100, 50)));
	EXPECT_EQ(D.ZTest, 1);
	EXPECT_EQ(D.WorldToCamera, View.WorldToView);
	EXPECT_EQ(Recorder.WorldToCamera, FMatrix::Identity);
	EXPECT_TRUE(Recorder.Saved.empty());

	Recorder.Draws.clear();
	const FLOAT NaN = std::numeric_limits<FLOAT>::quiet_NaN();
	Draw3DLine(FVector(NaN, 0, 0), FVector(1, 0, 0), FColor(1, 1, 1));
	Draw3DLine(FVector(0, 0, 0), FVector(0, std::numeric_limits<FLOAT>::infinity(), 0), FColor(1, 1, 1));
	EXPECT_TRUE(Recorder.Draws.empty());
}

// The 2-D line goes out at once, after the tiles the canvas held.
TEST_F(HUDNativesTest, DrawCanvasLineDrawsAfterTheCanvasesPendingTiles)
{
	Canvas->Batcher->DrawTile(0, 0, 10, 10, 0, 0, 1, 1, 0, nullptr, FColor(9, 9, 9));
	DrawCanvasLine(10.5f, 20.f, 300.f, 200.25f, FColor(0, 255, 128));
	ASSERT_EQ(Recorder.Draws.size(), 2u);
	EXPECT_EQ(Recorder.Draws[0].Type, PT_TriangleList);
	const FHUDDraw& D = Recorder.Draws[1];
	EXPECT_EQ(D.Type, PT_LineList);
	ASSERT_EQ(D.Stride, INT(sizeof(FCanvasVertex)));
	ASSERT_EQ(D.NumVertices(), 2);
	EXPECT_FLOAT_EQ(D.Vertex<FCanvasVertex>(0).X, 10.5f);
	EXPECT_FLOAT_EQ(D.Vertex<FCanvasVertex>(0).Y, 20.f);
	EXPECT_FLOAT_EQ(D.Vertex<FCanvasVertex>(1).X, 300.f);
	EXPECT_FLOAT_EQ(D.Vertex<FCanvasVertex>(1).Y, 200.25f);
	EXPECT_EQ(D.Vertex<FCanvasVertex>(1).Color, appPackVertexColor(appDeviceOrderColor(FColor(0, 255, 128))));
	EXPECT_EQ(Canvas->Batcher->NumPrimitives, 0);
}

// The canvas line on a given canvas joins its batch (drawn with the
// canvas's next flush); no canvas and a canvas without a batcher log
// their line once a call and draw nothing.
TEST_F(HUDNativesTest, StaticDrawCanvasLineQueuesOnTheCanvasOrLogsWhy)
{
	StaticDrawCanvasLine(Canvas, 1, 2, 3, 4, FColor(5, 6, 7));
	EXPECT_TRUE(Recorder.Draws.empty());
	EXPECT_EQ(Canvas->Batcher->NumPrimitives, 1);
	EXPECT_EQ(Canvas->Batcher->CurrentType, PT_LineList);
	Canvas->Batcher->Flush();
	ASSERT_EQ(Recorder.Draws.size(), 1u);
	EXPECT_FLOAT_EQ(Recorder.Draws[0].Vertex<FCanvasVertex>(1).X, 3.f);

	Recorder.Draws.clear();
	Log->Clear();
	UCanvas* Bare = ConstructObject<UCanvas>(UCanvas::StaticClass(), UObject::GetTransientPackage());
	const std::string NoCanvas = "Log: StaticDrawCanvasLine: None value specified for Canvas parameter";
	const std::string NoBatcher = "Log: StaticDrawCanvasLine: Canvas has invalid pCanvasUtil";
	StaticDrawCanvasLine(nullptr, 1, 2, 3, 4, FColor(5, 6, 7));
	StaticDrawCanvasLine(nullptr, 1, 2, 3, 4, FColor(5, 6, 7));
	StaticDrawCanvasLine(Bare, 1, 2, 3, 4, FColor(5, 6, 7));
	EXPECT_EQ(Log->Lines, (std::vector<std::string>{NoCanvas, NoCanvas, NoBatcher}));
	EXPECT_TRUE(Recorder.Draws.empty());
	// Neither needs a viewport being rendered.
	Viewport->FrameInterface = nullptr;
	StaticDrawCanvasLine(Canvas, 1, 2, 3, 4, FColor(5, 6, 7));
	EXPECT_EQ(Canvas->Batcher->NumPrimitives, 1);
}
