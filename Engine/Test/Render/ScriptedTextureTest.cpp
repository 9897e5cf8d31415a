// Scripted textures through a recording render interface: when they paint,
// their sizes, the detached-client placeholder, text measures, portals, and
// the paints that must end.
#include "Actor/ActorTestSupport.h"
#include "NativeCallSupport.h"
#include "RecordedCalls.h"
#include "TestSupport.h"
#include "ZrScriptedTexture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// The viewports' client.
class UScriptedTestViewClient : public UClient
{
	DECLARE_CLASS(UScriptedTestViewClient, UClient, CLASS_Transient, EngineTest)
public:
	UScriptedTestViewClient() {}
};
// One flushed canvas batch: its material and vertices.
struct FBatch
{
	UMaterial* Material;
	std::vector<FCanvasVertex> Vertices;
};

// Keeps two records of a paint: Calls, the text of each logged call in order, and Batches, the
// geometry. A batch comes together over three calls: SetDynamicStream copies the vertices,
// SetMaterial notes the material, and DrawPrimitive joins the two.
class FPaintRecorder : public FIgnoringRenderInterface, public FRecordedCalls
{
public:
	std::vector<FBatch> Batches;
	// When set, SetRenderTarget still logs its call but returns 0, so a refused attempt also
	// counts in Paints().
	UBOOL bRefuseTargets = 0;
	UMaterial* Pending = nullptr;
	std::vector<FCanvasVertex> PendingVertices;
	// Runs inside SetViewport, after the call is logged, so a test can read state that lasts only
	// while a portal is drawn.
	std::function<void()> OnViewport;

	UBOOL SetRenderTarget(FRenderTarget*) override
	{
		Calls.push_back("SetRenderTarget");
		return !bRefuseTargets;
	}
	void Clear(UBOOL, FColor C, UBOOL, FLOAT, UBOOL, DWORD) override
	{
		// Only red and alpha go into the text, so "Clear 0,0" says nothing about green and blue.
		Calls.push_back("Clear " + std::to_string(C.R) + "," + std::to_string(C.A));
	}
	void PushState() override { Calls.push_back("PushState"); }
	void PopState() override { Calls.push_back("PopState"); }
	void SetViewport(INT X, INT Y, INT W, INT H) override
	{
		Calls.push_back("SetViewport " + std::to_string(X) + "," + std::to_string(Y) + "," + std::to_string(W) + "," +
		                std::to_string(H));
		if (OnViewport)
			OnViewport();
	}
	INT SetDynamicStream(EVertexShader, FVertexStream* Stream) override
	{
		// The stream gives its size in bytes. The vector needs its full length before
		// GetStreamData writes through the raw pointer.
		PendingVertices.assign(size_t(Stream->GetSize()) / sizeof(FCanvasVertex), FCanvasVertex{});
		Stream->GetStreamData(PendingVertices.data());
		return 0;
	}
	void SetMaterial(UMaterial* Material, FString*, UMaterial**, INT*) override { Pending = Material; }
	void DrawPrimitive(EPrimitiveType, INT, INT, INT, INT) override
	{
		// The vertices are copied, so the next stream cannot change an earlier batch. The draw's
		// own ranges are ignored: a batch holds the whole of the last stream.
		Batches.push_back({Pending, PendingVertices});
		Calls.push_back("Draw");
	}
};

// A device that answers whether it holds a resource as the test says.
class UScriptedTestDevice : public URenderDevice
{
	DECLARE_CLASS(UScriptedTestDevice, URenderDevice, CLASS_Transient, EngineTest)
public:
	// One answer for every resource id. It starts at 1, so a test sees repaints for a lost target
	// only after clearing it.
	UBOOL bCached = 1;
	UScriptedTestDevice() {}
	UBOOL ResourceCached(QWORD) override { return bCached; }
};

// A client whose paint event runs native code through a hook.
class UScriptedTestClient : public UObject
{
	DECLARE_CLASS(UScriptedTestClient, UObject, CLASS_Transient, EngineTest)
public:
	UScriptedTestClient() {}
};
} // namespace

IMPLEMENT_CLASS(UScriptedTestViewClient)
IMPLEMENT_CLASS(UScriptedTestDevice)
IMPLEMENT_CLASS(UScriptedTestClient)

namespace
{
namespace ZrMeshLogFree
{
// Captures the log, warnings included (they pass once the system exists).
class FWarnLog : public ZrTest::FLogCapture
{
public:
	FWarnLog() : SavedSys(GSysCreated) { GSysCreated = 1; }
	~FWarnLog() { GSysCreated = SavedSys; }

private:
	UBOOL SavedSys;
};
} // namespace ZrMeshLogFree

// Wires a viewport to the recorder and the fake device, so that Get(0.0, Viewport) paints into RI.
class ScriptedTextureTest : public testing::Test
{
protected:
	FPaintRecorder RI;
	UViewport* Viewport = nullptr;
	UScriptedTestDevice* Device = nullptr;

	void SetUp() override
	{
		ZrActorTest::StartObjects();
		UObject* Transient = UObject::GetTransientPackage();
		Viewport = ConstructObject<UViewport>(
		    UViewport::StaticClass(),
		    ConstructObject<UScriptedTestViewClient>(UScriptedTestViewClient::StaticClass(), Transient));
		Device = ConstructObject<UScriptedTestDevice>(UScriptedTestDevice::StaticClass(), Transient);
		Viewport->RenDev = Device;
		Viewport->FrameInterface = &RI;
	}
	void TearDown() override
	{
		// RI is a member and dies with the fixture, while the viewport is an engine object that is
		// not deleted here. Without this it would keep a pointer to a dead recorder.
		Viewport->RenDev = nullptr;
		Viewport->FrameInterface = nullptr;
	}
	UScriptedTexture* Texture(INT W = 64, INT H = 32)
	{
		UScriptedTexture* T =
		    ConstructObject<UScriptedTexture>(UScriptedTexture::StaticClass(), UObject::GetTransientPackage());
		T->SetSize(W, H);
		return T;
	}
	// Gives all 256 characters the same cell, except that character 0 is 11 high. The odd height
	// shows where a measure comes from: "KORRIN" at width 6 and height 20 measures 36 by 11, not
	// 36 by 20.
	static UFont* BoxFont(const TCHAR* Name, INT Width, INT Height)
	{
		UFont* Font = ConstructObject<UFont>(UFont::StaticClass(), UObject::GetTransientPackage(), FName(Name));
		Font->Textures.AddItem(ConstructObject<UTexture>(UTexture::StaticClass(), UObject::GetTransientPackage()));
		for (INT c = 0; c < 256; c++)
		{
			FFontCharacter G{};
			G.USize = Width;
			G.VSize = c == 0 ? 11 : Height;
			Font->Characters.AddItem(G);
		}
		Font->Scale = 1.f;
		return Font;
	}
	// Counts attempts, not finished paints, since the call is logged before the target is accepted
	// or refused.
	INT Paints() const { return RI.Count("SetRenderTarget"); }
};

TEST_F(ScriptedTextureTest, PaintsOnceARevisionAgainAfterSetSizeOrAFlush)
{
	UScriptedTexture* T = Texture();
	EXPECT_EQ(T->Get(0.0, Viewport), T);
	T->Get(0.0, Viewport);
	EXPECT_EQ(Paints(), 1);
	EXPECT_EQ(RI.Count("Clear 0,0"), 1);
	EXPECT_EQ(RI.Count("PushState"), RI.Count("PopState"));
	// The size is the one it already has. SetSize still makes a new paint due and does not skip
	// equal values.
	T->SetSize(64, 32);
	T->Get(0.0, Viewport);
	EXPECT_EQ(Paints(), 2);
	// The device no longer holds the target: painted although nothing
	// changed.
	Device->bCached = 0;
	T->Get(0.0, Viewport);
	EXPECT_EQ(Paints(), 3);
	Device->bCached = 1;
	// The forced paint left the texture up to date, so once the device holds the target again
	// nothing more is painted.
	T->Get(0.0, Viewport);
	EXPECT_EQ(Paints(), 3);
	EXPECT_EQ(T->GetRenderInterface(), static_cast<FBaseTexture*>(T->RenderTarget));
	EXPECT_EQ(T->RenderTarget->GetRevision(), T->Revision);
	// The viewport is known to the texture only during a paint.
	EXPECT_EQ(T->RenderViewport, nullptr);
}

TEST_F(ScriptedTextureTest, SizesTheirBitsAndLimits)
{
	const struct
	{
		// Sizes are held to 0 through 4096, and the bits are the smallest power of two that covers
		// the size: 100 lies above 64 and within 128, so 7; 5000 becomes 4096, so 12; -3 becomes 0
		// with 0 bits.
		INT W, H, USize, VSize, UBits, VBits;
	} Cases[] = {
	    {100, 50, 100, 50, 7, 6},
	    {1, 256, 1, 256, 0, 8},
	    {5000, -3, 4096, 0, 12, 0},
	};
	for (const auto& C : Cases)
	{
		UScriptedTexture* T = Texture(C.W, C.H);
		EXPECT_EQ(T->USize, C.USize);
		EXPECT_EQ(T->UClamp, C.USize);
		EXPECT_EQ(T->VSize, C.VSize);
		EXPECT_EQ(T->VClamp, C.VSize);
		EXPECT_EQ(T->UBits, C.UBits) << C.W;
		EXPECT_EQ(T->VBits, C.VBits) << C.H;
		EXPECT_EQ(T->RenderTarget, nullptr);
	}
	// A side of zero never paints.
	RI.Calls.clear();
	Texture(64, 0)->Get(0.0, Viewport);
	EXPECT_EQ(Paints(), 0);
}

TEST_F(ScriptedTextureTest, ARefusedTargetIsNeverTriedAgain)
{
	RI.bRefuseTargets = 1;
	UScriptedTexture* T = Texture();
	T->Get(0.0, Viewport);
	EXPECT_TRUE(T->bRenderTargetFailed);
	EXPECT_EQ(RI.Count("Clear"), 0);
	// The pushed state has to be popped on the refused path too.
	EXPECT_EQ(RI.Count("PopState"), 1);
	// The new size and the lost resource would each call for a paint. The count staying at 1 shows
	// that bRenderTargetFailed outranks both.
	T->SetSize(32, 32);
	Device->bCached = 0;
	T->Get(0.0, Viewport);
	EXPECT_EQ(Paints(), 1);
}

TEST_F(ScriptedTextureTest, ADetachedTextureShowsTheDefaultMaterialAndItsNotice)
{
	// The font is never handed to the texture, so its name alone links it to the notice.
	UFont* Font = BoxFont(TEXT("DefaultFont"), 8, 16);
	UScriptedTexture* T = Texture(128, 64);
	T->Get(0.0, Viewport);
	ASSERT_GE(RI.Batches.size(), size_t(2));
	// The tile over the whole target at half opacity.
	const FBatch& Tile = RI.Batches[0];
	ASSERT_EQ(Tile.Vertices.size(), size_t(6));
	EXPECT_EQ(Tile.Vertices[0].Color, appPackVertexColor(FColor(255, 255, 255, 128)));
	FLOAT MaxX = 0, MaxY = 0;
	for (const FCanvasVertex& V : Tile.Vertices)
		MaxX = std::max(MaxX, V.X), MaxY = std::max(MaxY, V.Y);
	EXPECT_EQ(MaxX, 128.f);
	EXPECT_EQ(MaxY, 64.f);
	// "Detached client" (15 glyphs of 8) measured invisibly at the origin,
	// then drawn centred, 8 above the middle, in black.
	const FBatch& Text = RI.Batches.back();
	// Both passes land in one batch: 2 passes of 15 glyphs with 6 vertices each, 180 in all.
	ASSERT_EQ(Text.Vertices.size(), size_t(2 * 15 * 6));
	EXPECT_EQ(Text.Vertices[0].Color, appPackVertexColor(FColor(0, 0, 0, 0)));
	FLOAT MinX = 1e9f, MinY = 1e9f;
	// Starts at vertex 90, past the measuring pass, whose glyphs at the origin would pull both
	// minimums to 0.
	for (size_t i = 15 * 6; i < Text.Vertices.size(); i++)
		MinX = std::min(MinX, Text.Vertices[i].X), MinY = std::min(MinY, Text.Vertices[i].Y);
	// The text is 15 * 8 = 120 wide, so it starts at 64 - 60 = 4, and its top is at 32 - 8 = 24.
	EXPECT_EQ(MinX, FLOAT(INT(128 * 0.5f - 120 * 0.5f)));
	EXPECT_EQ(MinY, FLOAT(INT(64 * 0.5f - 8.f)));
	EXPECT_EQ(Text.Vertices[15 * 6].Color, appPackVertexColor(FColor(0, 0, 0, 255)));
	// Frees the name, so that later tests do not pick up this font as the default.
	Font->Rename(TEXT("NoLongerDefault"));
}

TEST_F(ScriptedTextureTest, TextMeasuresAndMissingFonts)
{
	UFont* Font = BoxFont(TEXT("MeasureFont"), 6, 20);
	UScriptedTexture* T = Texture();
	INT XL = -1, YL = -1;
	// Outside a paint the measure works and draws nothing.
	EXPECT_TRUE(T->TextSize(TEXT(""), Font, XL, YL));
	EXPECT_EQ(XL, 0);
	EXPECT_EQ(YL, 11); // the first glyph record's height, whatever the text
	EXPECT_TRUE(T->TextSize(TEXT("KORRIN"), Font, XL, YL));
	EXPECT_EQ(XL, 36);
	EXPECT_EQ(YL, 11);
	EXPECT_TRUE(RI.Calls.empty());
	ZrMeshLogFree::FWarnLog Log;
	// A value no measure here yields, to show that a call without a font leaves XL as it was.
	XL = YL = 7;
	EXPECT_FALSE(T->TextSize(TEXT("abc"), nullptr, XL, YL));
	EXPECT_EQ(XL, 7);
	T->DrawText(0, 0, TEXT("abc"), nullptr, FColor(0, 0, 0, 255));
	EXPECT_TRUE(Log.Has("ExecWarning: No font passed to ScriptedTexture.TextSize(abc)"));
	EXPECT_TRUE(Log.Has("ExecWarning: No font passed to ScriptedTexture.DrawText(abc)"));
	// Drawing outside a paint neither draws nor fails.
	T->DrawText(0, 0, TEXT("abc"), Font, FColor(0, 0, 0, 255));
	T->DrawTile(0, 0, 1, 1, 0, 0, 1, 1, nullptr, FColor(0, 0, 0, 255));
	T->DrawPortal(0, 0, 10, 10, nullptr, FVector(0, 0, 0), FRotator(0, 0, 0), 90);
	EXPECT_TRUE(RI.Calls.empty());
}

TEST_F(ScriptedTextureTest, ATextureDoesNotPaintWhilePainting)
{
	UScriptedTexture* T = Texture();
	// As inside its own paint (a paint showing itself, or raising its
	// revision and drawing itself again).
	T->bPainting = 1;
	// Makes a paint due, so bPainting is the only thing that holds it back. The due paint is not
	// lost: it happens once the flag is down.
	T->Revision++;
	EXPECT_EQ(T->Get(0.0, Viewport), T);
	EXPECT_EQ(Paints(), 0);
	T->bPainting = 0;
	T->Get(0.0, Viewport);
	EXPECT_EQ(Paints(), 1);
}

TEST_F(ScriptedTextureTest, APortalLooksWithItsFieldOfViewAndGivesThePlayersBack)
{
	APlayerController* Player =
	    ConstructObject<APlayerController>(APlayerController::StaticClass(), UObject::GetTransientPackage());
	// Differs from every expected angle below, so a missing restore would show.
	Player->FovAngle = 75.f;
	Viewport->Actor = Player;
	UScriptedTexture* T = Texture();
	// As inside its paint.
	T->RenderTarget = new FScriptedRenderTarget(T);
	T->RenderViewport = Viewport;
	T->bPainting = 1;
	FLOAT Seen = 0.f;
	RI.OnViewport = [&] { Seen = Player->FovAngle; };
	// -1: the argument left out.
	const struct
	{
		// The angle is held to 1 through 179, and an argument left out means 90.
		INT Fov;
		FLOAT Expected;
	} Cases[] = {{-1, 90.f}, {60, 60.f}, {500, 179.f}, {0, 1.f}};
	for (const auto& C : Cases)
	{
		// Cleared for each case, so a hook that did not run cannot pass on the last case's value.
		Seen = 0.f;
		RI.Calls.clear();
		// Goes through the script entry point because only there can an optional argument be left
		// out, which S.Nothing() encodes. The arguments must be written in the order the native
		// reads them.
		ZrNativeCall::CallNative<INT>(T, &UScriptedTexture::execDrawPortal,
		                              [&](FScriptAssembler& S)
		                              {
			                              S.IntConst(8).IntConst(4).IntConst(32).IntConst(16).NoObject();
			                              S.VectorConst(0, 0, 0).RotationConst(0, 0, 0);
			                              if (C.Fov < 0)
				                              S.Nothing();
			                              else
				                              S.IntConst(C.Fov);
			                              S.Nothing();
		                              });
		EXPECT_EQ(RI.Count("SetViewport 8,4,32,16"), 1) << C.Fov;
		EXPECT_EQ(Seen, C.Expected) << C.Fov;
		EXPECT_EQ(Player->FovAngle, 75.f) << C.Fov;
		EXPECT_EQ(RI.Count("PushState"), RI.Count("PopState")) << C.Fov;
	}
	// The hook holds references to this test's locals, so it goes before they do.
	RI.OnViewport = nullptr;
	T->bPainting = 0;
	T->RenderViewport = nullptr;
	Viewport->Actor = nullptr;
}
} // namespace
