// The canvas's actor, portal and projection natives on a recording render
// interface: the screen actor's lighting and hiding, the screen lights, the
// render mode and field of view put back after a draw, the clipped actor's
// viewport, the portal's default field of view, the projection of a point
// and the player's camera as its PlayerCalcView leaves it.
#include "NativesTestSupport.h"
#include "Object/HeadlessClient.h"
#include "ZrCanvasActors.h"
#include "ZrNullRenderInterface.h"
#include "ZrSceneNode.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

using namespace ZrNativesTest;

namespace
{
std::vector<std::string>& CanvasCalls()
{
	static std::vector<std::string> Lines;
	return Lines;
}

std::string CanvasFormat(const char* Fmt, ...) __attribute__((format(printf, 1, 2)));
std::string CanvasFormat(const char* Fmt, ...)
{
	char Buf[256];
	va_list Args;
	va_start(Args, Fmt);
	vsnprintf(Buf, sizeof(Buf), Fmt, Args);
	va_end(Args);
	return Buf;
}

class FCanvasActorRecorder : public FIgnoringRenderInterface
{
public:
	void PushState() override { CanvasCalls().push_back("PushState"); }
	void PopState() override { CanvasCalls().push_back("PopState"); }
	void SetViewport(INT X, INT Y, INT W, INT H) override
	{
		CanvasCalls().push_back(CanvasFormat("SetViewport %d,%d,%d,%d", X, Y, W, H));
	}
	void Clear(UBOOL Color, FColor, UBOOL Depth, FLOAT, UBOOL Stencil, DWORD) override
	{
		CanvasCalls().push_back(CanvasFormat("Clear %d %d %d", Color ? 1 : 0, Depth ? 1 : 0, Stencil ? 1 : 0));
	}
	void SetAmbientLight(FColor C) override
	{
		CanvasCalls().push_back(CanvasFormat("SetAmbientLight %d,%d,%d,%d", C.R, C.G, C.B, C.A));
	}
	void EnableLighting(UBOOL Dynamic, UBOOL Static, UBOOL Modulate, FBaseTexture*, UBOOL Only, FSphere S) override
	{
		CanvasCalls().push_back(CanvasFormat("EnableLighting %d %d %d %d %g,%g,%g,%g", Dynamic ? 1 : 0, Static ? 1 : 0,
		                                     Modulate ? 1 : 0, Only ? 1 : 0, S.X, S.Y, S.Z, S.W));
	}
	void SetLight(INT Index, FDynamicLight* Light, FLOAT Scale) override
	{
		if (!Light)
			CanvasCalls().push_back(CanvasFormat("SetLight %d none", Index));
		else
			CanvasCalls().push_back(CanvasFormat("SetLight %d %.3f,%.3f,%.3f %g", Index, Light->Color.X, Light->Color.Y,
			                                     Light->Color.Z, Scale));
	}
	void DrawPrimitive(EPrimitiveType, INT, INT, INT, INT) override { CanvasCalls().push_back("DrawPrimitive"); }
};

// What the view code read of the controller while it drew: its render
// mode and field of view at each read.
std::vector<std::pair<INT, FLOAT>> GSeenViews;
FPlayerViewFacts RecordingFacts(APlayerController* Controller)
{
	if (Controller)
		GSeenViews.push_back({Controller->RendMap, Controller->FovAngle});
	return appPlayerViewFactsDefault(Controller);
}

// A controller whose PlayerCalcView moves the camera to (500, 0, 0).
UClass* CalcViewControllerClass()
{
	static UClass* Class = nullptr;
	if (Class)
		return Class;
	FScriptClassBuilder B(TEXT("CanvasActorTestScripts"), TEXT("CalcViewController"), APlayerController::StaticClass());
	UStruct* VecS = B.AddStruct(TEXT("CvVector"));
	for (const TCHAR* F : {TEXT("X"), TEXT("Y"), TEXT("Z")})
		B.AddProperty(VecS, F, FSkType::Float());
	UStruct* RotS = B.AddStruct(TEXT("CvRotator"));
	for (const TCHAR* F : {TEXT("Pitch"), TEXT("Yaw"), TEXT("Roll")})
		B.AddProperty(RotS, F, FSkType::Int());
	UFunction* F = B.AddFunction(TEXT("PlayerCalcView"));
	B.AddParm(F, TEXT("ViewActor"), FSkType::Object(AActor::StaticClass()), SK_CPF_OutParm);
	UProperty* Loc = B.AddParm(F, TEXT("CameraLocation"), FSkType::StructOf(VecS), SK_CPF_OutParm);
	B.AddParm(F, TEXT("CameraRotation"), FSkType::StructOf(RotS), SK_CPF_OutParm);
	FScriptAssembler A;
	A.Token(EX_Let).LocalVar(Loc).VectorConst(500.f, 0.f, 0.f);
	A.Token(EX_Return).Nothing();
	A.Token(EX_EndOfScript);
	B.SetCode(F, A);
	EXPECT_TRUE(B.Finish()) << Narrow(*B.GetError());
	Class = B.GetClass();
	Class->AddToRoot();
	return Class;
}

INT CanvasColorBits(FColor C)
{
	INT Bits;
	std::memcpy(&Bits, &C, sizeof(Bits));
	return Bits;
}

class CanvasActorNativesTest : public FNativesTest
{
protected:
	UClient* Client = nullptr;
	UViewport* Viewport = nullptr;
	UCanvas* Canvas = nullptr;
	FCanvasActorRecorder Recorder;
	APlayerController* Controller = nullptr;
	AActor* Runner = nullptr;
	FPlayerViewFacts (*SavedFacts)(APlayerController*) = nullptr;

	void SetUp() override
	{
		FNativesTest::SetUp();
		appInitEngineNames();
		Client = ConstructObject<UHeadlessClient>(UHeadlessClient::StaticClass(), UObject::GetTransientPackage());
		Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
		Viewport->SizeX = 320;
		Viewport->SizeY = 240;
		Viewport->FrameInterface = &Recorder;
		Canvas = Viewport->Canvas;
		Controller = Place<APlayerController>(CalcViewControllerClass(), FVector(0, 0, 0), 0);
		Controller->FovAngle = 75.f;
		Controller->RendMap = 5;
		Controller->Player = Viewport;
		Viewport->Actor = Controller;
		Runner = Caller(FVector(0, 0, 0));
		SavedFacts = GPlayerViewFacts;
		GPlayerViewFacts = &RecordingFacts;
		GSeenViews.clear();
		CanvasCalls().clear();
		for (INT i = 0; i < 8; i++)
			appSetScreenLight(i, FVector(0, 0, 0), FColor(0, 0, 0), 0.f);
	}
	void TearDown() override
	{
		GPlayerViewFacts = SavedFacts;
		for (INT i = 0; i < 8; i++)
			appSetScreenLight(i, FVector(0, 0, 0), FColor(0, 0, 0), 0.f);
		Viewport->FrameInterface = nullptr;
		Viewport->Actor = nullptr;
		Controller->Player = nullptr;
		FNativesTest::TearDown();
	}
	Native CanvasNative(const TCHAR* Name) { return NativeOf(Name, &appFindEngineCanvasNative); }
	INT Count(const std::string& Line) const
	{
		INT N = 0;
		for (const std::string& L : CanvasCalls())
			N += L == Line;
		return N;
	}
	std::vector<std::string> Starting(const std::string& Head) const
	{
		std::vector<std::string> Out;
		for (const std::string& L : CanvasCalls())
			if (L.rfind(Head, 0) == 0)
				Out.push_back(L);
		return Out;
	}
};
} // namespace

// A screen actor: the glow scaled by the smallest colour scale as the
// ambient light, the screen lights at that scale during the draw and at
// full colour after, lights of radius 0 off; the actor and its
// attachments hidden afterwards; the render mode put back.
TEST_F(CanvasActorNativesTest, TheScreenActorIsLitByTheScreenLightsAndHidden)
{
	AActor* Shown = PlaceActor(FVector(40, 0, 0), 0);
	AActor* Attached = PlaceActor(FVector(40, 0, 10), 0);
	Shown->AttachedActors.AddItem(Attached);
	Shown->AmbientGlow = 200;
	Shown->bHidden = 0;
	Attached->bHidden = 0;
	Canvas->ColorScale = FPlane(1.f, 1.f, 0.5f, 1.f);
	EXPECT_TRUE(CallNative(
	    Canvas, Runner, CanvasNative(TEXT("intUCanvasexecSetScreenLight")),
	    [&](FScriptAssembler& A)
	    {
		    A.IntConst(2).VectorConst(10, 20, 30).IntConst(CanvasColorBits(FColor(255, 0, 102)));
		    A.FloatConst(50.f);
	    },
	    nullptr));
	// Out of range: nothing changes.
	appSetScreenLight(8, FVector(1, 1, 1), FColor(255, 255, 255), 10.f);
	appSetScreenLight(-1, FVector(1, 1, 1), FColor(255, 255, 255), 10.f);
	EXPECT_TRUE(CallNative(
	    Canvas, Runner, CanvasNative(TEXT("intUCanvasexecDrawScreenActor")),
	    [&](FScriptAssembler& A) { A.ObjectConst(Shown).Nothing().Nothing().Nothing(); }, nullptr));
	EXPECT_EQ(Starting("SetAmbientLight"), std::vector<std::string>{"SetAmbientLight 100,100,100,100"});
	const std::vector<std::string> Lights = Starting("SetLight");
	ASSERT_EQ(Lights.size(), 8u);
	for (INT i = 0; i < 8; i++)
		EXPECT_EQ(Lights[i], i == 2 ? "SetLight 2 0.500,0.000,0.200 1" : CanvasFormat("SetLight %d none", i)) << i;
	EXPECT_NEAR(screenLights[2].Color.X, 1.f, 1e-6f);
	EXPECT_NEAR(screenLights[2].Color.Z, 0.4f, 1e-6f);
	EXPECT_EQ(screenLights[2].Position, FVector(10, 20, 30));
	EXPECT_EQ(screenLights[2].Radius, 50.f);
	EXPECT_EQ(screenLights[3].Radius, 0.f);
	EXPECT_EQ(Count("EnableLighting 1 0 1 0 0,0,0,0"), 1);
	EXPECT_TRUE(Shown->bHidden);
	EXPECT_TRUE(Attached->bHidden);
	EXPECT_EQ(Controller->RendMap, 5);
	ASSERT_FALSE(GSeenViews.empty()) << "the actor was drawn";
	for (const auto& Seen : GSeenViews)
		EXPECT_EQ(Seen.first, 34) << "the screen-actor mode while it draws";

	// A radius that is no number turns the light off.
	appSetScreenLight(2, FVector(0, 0, 0), FColor(255, 255, 255), std::nanf(""));
	EXPECT_EQ(screenLights[2].Radius, 0.f);
	// No actor: nothing at all.
	CanvasCalls().clear();
	EXPECT_TRUE(CallNative(
	    Canvas, Runner, CanvasNative(TEXT("intUCanvasexecDrawScreenActor")),
	    [&](FScriptAssembler& A) { A.NoObject().Nothing().Nothing().Nothing(); }, nullptr));
	EXPECT_TRUE(CanvasCalls().empty());
}

// Wire-frame draws set mode 1 while they draw and put the player's back.
TEST_F(CanvasActorNativesTest, WireFrameDrawsPutTheRenderModeBack)
{
	AActor* Shown = PlaceActor(FVector(40, 0, 0), 0);
	EXPECT_TRUE(CallNative(
	    Canvas, Runner, NativeOf(467), [&](FScriptAssembler& A) { A.ObjectConst(Shown).True().True().Nothing(); },
	    nullptr));
	EXPECT_EQ(Controller->RendMap, 5);
	ASSERT_FALSE(GSeenViews.empty());
	for (const auto& Seen : GSeenViews)
		EXPECT_EQ(Seen.first, 1);
	EXPECT_EQ(Count("Clear 0 1 0"), 1);
	GSeenViews.clear();
	EXPECT_TRUE(CallNative(
	    Canvas, Runner, CanvasNative(TEXT("intUCanvasexecDrawScreenActor")),
	    [&](FScriptAssembler& A) { A.ObjectConst(Shown).Nothing().True().Nothing(); }, nullptr));
	EXPECT_EQ(Controller->RendMap, 5);
	ASSERT_FALSE(GSeenViews.empty()) << "the actor was drawn";
	for (const auto& Seen : GSeenViews)
		EXPECT_EQ(Seen.first, 1);
}

// The clipped actor sets the viewport to the truncated rectangle and back
// to the full one; a rectangle outside the viewport draws nothing.
TEST_F(CanvasActorNativesTest, TheClippedActorDrawsInItsRectangle)
{
	AActor* Shown = PlaceActor(FVector(40, 0, 0), 0);
	auto Clipped = [&](FLOAT L, FLOAT T, FLOAT W, FLOAT H)
	{
		CanvasCalls().clear();
		EXPECT_TRUE(CallNative(
		    Canvas, Runner, CanvasNative(TEXT("intUCanvasexecDrawActorClipped")),
		    [&](FScriptAssembler& A)
		    {
			    A.ObjectConst(Shown).False().FloatConst(L).FloatConst(T).FloatConst(W);
			    A.FloatConst(H).False().Nothing();
		    },
		    nullptr));
		return Starting("SetViewport");
	};
	EXPECT_EQ(Clipped(10.9f, 20.2f, 100.7f, 50.5f),
	          (std::vector<std::string>{"SetViewport 10,20,100,50", "SetViewport 0,0,320,240"}));
	EXPECT_EQ(Clipped(300.f, 200.f, 100.f, 100.f),
	          (std::vector<std::string>{"SetViewport 300,200,20,40", "SetViewport 0,0,320,240"}));
	EXPECT_TRUE(Clipped(400.f, 0.f, 10.f, 10.f).empty());
	EXPECT_TRUE(Clipped(10.f, 10.f, -5.f, 10.f).empty());
	EXPECT_EQ(Controller->FovAngle, 75.f);
}

// A portal renders at 90 degrees unless told otherwise, leaves the
// player's field of view as it was, goes black first and restores the
// state; a field of view outside 1..179 is clamped.
TEST_F(CanvasActorNativesTest, ThePortalRendersAtItsOwnFieldOfView)
{
	const struct
	{
		const char* Case;
		INT FOV; // -1: left out
		FLOAT Seen;
	} Cases[] = {{"default", -1, 90.f}, {"given", 60, 60.f}, {"too wide", 500, 179.f}, {"too narrow", -20, 1.f}};
	for (const auto& C : Cases)
	{
		CanvasCalls().clear();
		GSeenViews.clear();
		EXPECT_TRUE(CallNative(
		    Canvas, Runner, NativeOf(480),
		    [&](FScriptAssembler& A)
		    {
			    A.IntConst(160).IntConst(0).IntConst(160).IntConst(120).NoObject();
			    A.VectorConst(0, 0, 100);
			    A.RotationConst(0, 0, 0);
			    if (C.FOV == -1)
				    A.Nothing();
			    else
				    A.IntConst(C.FOV);
			    A.Nothing();
		    },
		    nullptr));
		EXPECT_EQ(Controller->FovAngle, 75.f) << C.Case;
		// The portal's view reads the field of view it renders at.
		ASSERT_FALSE(GSeenViews.empty()) << C.Case;
		EXPECT_EQ(GSeenViews.back().second, C.Seen) << C.Case;
		ASSERT_GE(CanvasCalls().size(), 4u);
		EXPECT_EQ(CanvasCalls().front(), "PushState") << C.Case;
		// The black tile goes out before the viewport is narrowed.
		const auto& Calls = CanvasCalls();
		const auto Tile = std::find(Calls.begin(), Calls.end(), "DrawPrimitive");
		const auto Narrowed = std::find(Calls.begin(), Calls.end(), "SetViewport 160,0,160,120");
		EXPECT_NE(Narrowed, Calls.end()) << C.Case;
		EXPECT_LT(Tile, Narrowed) << C.Case;
		EXPECT_EQ(CanvasCalls().back(), "PopState") << C.Case;
	}
}

// The projection: the point the camera looks at is the target's centre
// (OpenGL's pixel grid), a point behind is still finite; the camera is
// what PlayerCalcView leaves; without a player controller both give zeros.
TEST_F(CanvasActorNativesTest, WorldToScreenAndTheCameraFollowPlayerCalcView)
{
	const UBOOL SavedOpenGL = GIsOpenGL;
	GIsOpenGL = 1;
	auto Project = [&](const FVector& P)
	{
		FVector Out(-1, -1, -1);
		EXPECT_TRUE(CallNative(
		    Canvas, Runner, CanvasNative(TEXT("intUCanvasexecWorldToScreen")),
		    [&](FScriptAssembler& A) { A.VectorConst(P.X, P.Y, P.Z); }, &Out));
		return Out;
	};
	// PlayerCalcView puts the camera at (500, 0, 0), looking along +X.
	const FVector Ahead = Project(FVector(900, 0, 0));
	EXPECT_NEAR(Ahead.X, 160.f, 1e-3f);
	EXPECT_NEAR(Ahead.Y, 120.f, 1e-3f);
	const FVector Behind = Project(FVector(100, 30, 20));
	EXPECT_TRUE(std::isfinite(Behind.X) && std::isfinite(Behind.Y) && std::isfinite(Behind.Z));
	EXPECT_NE(Behind.X, 160.f);

	Var<FVector>(Runner, NA->Vec) = FVector(-1, -1, -1);
	Var<FRotator>(Runner, NA->Rot) = FRotator(1, 1, 1);
	Controller->Location = FVector(7, 8, 9);
	Controller->Rotation = FRotator(0, 1000, 0);
	auto Camera = [&]
	{
		EXPECT_TRUE(CallNative(
		    Canvas, Runner, CanvasNative(TEXT("intUCanvasexecGetCameraLocation")),
		    [&](FScriptAssembler& A) { A.InstanceVar(NA->Vec).InstanceVar(NA->Rot); }, nullptr));
	};
	Camera();
	EXPECT_EQ(Var<FVector>(Runner, NA->Vec), FVector(500, 0, 0));
	EXPECT_EQ(Var<FRotator>(Runner, NA->Rot), FRotator(0, 1000, 0));

	Viewport->Actor = nullptr;
	Camera();
	EXPECT_EQ(Var<FVector>(Runner, NA->Vec), FVector(0, 0, 0));
	EXPECT_EQ(Var<FRotator>(Runner, NA->Rot), FRotator(0, 0, 0));
	EXPECT_EQ(Project(FVector(900, 0, 0)), FVector(0, 0, 0));
	GIsOpenGL = SavedOpenGL;
}
