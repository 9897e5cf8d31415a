// The viewport's frame protocol, the game engine's frame on a recording
// device, the client's display commands and LOD bias, hit buffers, the
// camera node's matrices, and what the client's view gives textures (the
// level's world-texture offset, the engine's group colouring).
#include "Actor/ActorTestSupport.h"
#include "Level/LevelTestSupport.h"
#include "ScriptKit.h"
#include "ZrCanvasUtil.h"
#include "ZrFileManagerLinux.h"
#include "ZrRenderLevel.h"
#include "ZrSceneNodeKinds.h"
#include "ZrTempLineBatcher.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace
{
std::vector<std::string>& Calls()
{
	static std::vector<std::string> Lines;
	return Lines;
}

// A render interface that records what the frame asks of it.
class FRecordingInterface : public FIgnoringRenderInterface
{
public:
	void PushState() override { Calls().push_back("PushState"); }
	void PopState() override { Calls().push_back("PopState"); }
	void SetViewport(INT X, INT Y, INT W, INT H) override
	{
		Calls().push_back("SetViewport " + std::to_string(X) + "," + std::to_string(Y) + "," + std::to_string(W) +
		                  "," + std::to_string(H));
	}
	void Clear(UBOOL UseColor, FColor, UBOOL UseDepth, FLOAT, UBOOL UseStencil, DWORD Stencil) override
	{
		char Line[128];
		snprintf(Line, sizeof(Line), "Clear %d %d %d %08X", UseColor ? 1 : 0, UseDepth ? 1 : 0, UseStencil ? 1 : 0,
		         unsigned(Stencil));
		Calls().push_back(Line);
	}
	void SetStencilOp(ECompareFunction Test, DWORD Ref, DWORD Mask, EStencilOp Fail, EStencilOp ZFail,
	                  EStencilOp Pass, DWORD Write) override
	{
		Calls().push_back("SetStencilOp " + std::to_string(INT(Test)));
		char Line[128];
		snprintf(Line, sizeof(Line), "Stencil %d,%u,%u,%d,%d,%d,%u", INT(Test), unsigned(Ref), unsigned(Mask),
		         INT(Fail), INT(ZFail), INT(Pass), unsigned(Write));
		Calls().push_back(Line);
	}
	void SetMaterial(UMaterial* Material, FString*, UMaterial**, INT*) override
	{
		Calls().push_back(std::string("SetMaterial ") + (Material ? ZrActorTest::Narrow(Material->GetName()) : "None"));
	}
	void SetPrecacheMode(EPrecacheMode Mode) override { Calls().push_back("SetPrecacheMode " + std::to_string(INT(Mode))); }
	// The streams set (by count and stride) and index buffers, kept apart
	// from the calls so that the frames' call sequences stay as they are.
	std::vector<std::string> Uploads;
	INT SetVertexStreams(EVertexShader, FVertexStream** Streams, INT Num) override
	{
		std::string Line = "streams";
		for (INT i = 0; i < Num; i++)
			Line += " " + std::to_string(Streams[i]->GetStride());
		Uploads.push_back(Line);
		return 0;
	}
	INT SetIndexBuffer(FIndexBuffer* Buffer, INT Base) override
	{
		if (Buffer)
			Uploads.push_back("indices " + std::to_string(Buffer->GetSize()) + " " + std::to_string(Base));
		return 0;
	}
	void PixoSetHint(DWORD Hint) override { Calls().push_back("PixoSetHint " + std::to_string(Hint)); }
};

// An audio subsystem that notes where each frame's scene node hears from.
class UFrameTestAudio : public UAudioSubsystem
{
	DECLARE_CLASS(UFrameTestAudio, UAudioSubsystem, CLASS_Transient, EngineTest)
public:
	std::vector<FVector> Heard;
	UFrameTestAudio() {}
	INT Update(FSceneNode* SceneNode) override
	{
		Heard.push_back(SceneNode ? SceneNode->ViewLocation : FVector(-1, -1, -1));
		return 1;
	}
};

class UFrameTestDevice : public URenderDevice
{
	DECLARE_CLASS(UFrameTestDevice, URenderDevice, CLASS_Transient, EngineTest)
public:
	FRecordingInterface RI;
	UFrameTestDevice() {}
	FRenderInterface* Lock(UViewport*, BYTE*, INT*) override
	{
		Calls().push_back("Lock");
		return &RI;
	}
	void Unlock(FRenderInterface*) override { Calls().push_back("Unlock"); }
	void Present(UViewport*) override { Calls().push_back("Present"); }
	void UpdateGamma(UViewport*) override { Calls().push_back("UpdateGamma"); }
};

class UFrameTestClient : public UClient
{
	DECLARE_CLASS(UFrameTestClient, UClient, CLASS_Transient, EngineTest)
public:
	UFrameTestClient() {}
};

FPlayerViewFacts GFacts;
FPlayerViewFacts TestFacts(APlayerController*)
{
	return GFacts;
}

using ZrLevelTest::FLevelLog;
// A player controller that keeps the messages it is sent.
class AMessageProbeController : public APlayerController
{
	DECLARE_CLASS(AMessageProbeController, APlayerController, CLASS_Transient, EngineTest)
public:
	std::vector<std::string> Messages;
	AMessageProbeController() {}
	void ProcessEvent(UFunction* Function, void* Parms, void* Result = nullptr) override
	{
		if (appStricmp(Function->GetName(), TEXT("ClientMessage")) == 0)
		{
			const auto* P = static_cast<APlayerControllerEvents::ClientMessage_Parms*>(Parms);
			Messages.push_back(ZrActorTest::Narrow(*P->S) + "|" + ZrActorTest::Narrow(*P->Type));
		}
		APlayerController::ProcessEvent(Function, Parms, Result);
	}
};
// A viewport that notes each mouse capture asked of it and can claim to be
// full screen.
class UMouseTestViewport : public UViewport
{
	DECLARE_CLASS(UMouseTestViewport, UViewport, CLASS_Transient, EngineTest)
public:
	std::vector<std::string> Captures;
	UBOOL bFull = 0;
	UMouseTestViewport() {}
	UBOOL IsFullscreen() override { return bFull; }
	void SetMouseCapture(UBOOL Capture, UBOOL Clip, UBOOL FocusOnly) override
	{
		Captures.push_back(std::to_string(Capture) + " " + std::to_string(Clip) + " " + std::to_string(FocusOnly));
	}
};
} // namespace
IMPLEMENT_CLASS(UMouseTestViewport)
IMPLEMENT_CLASS(UFrameTestDevice)
IMPLEMENT_CLASS(UFrameTestAudio)
IMPLEMENT_CLASS(UFrameTestClient)
IMPLEMENT_CLASS(AMessageProbeController)

namespace
{
class FClientTest : public testing::Test
{
protected:
	UBOOL SavedScriptable = 0, SavedRunning = 0;
	UGameEngine* Engine = nullptr;
	UFrameTestClient* Client = nullptr;
	UViewport* Viewport = nullptr;
	UFrameTestDevice* Device = nullptr;
	APlayerController* Controller = nullptr;
	ULevel* Level = nullptr;
	static INT Counter;

	void SetUp() override
	{
		ZrActorTest::StartObjects();
		appInitEngineNames();
		SavedScriptable = GIsScriptable;
		SavedRunning = GIsRunning;
		GIsScriptable = 1;
		GFacts = FPlayerViewFacts();
		GPlayerViewFacts = &TestFacts;
		UObject* Transient = UObject::GetTransientPackage();
		UPackage* Pkg = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("ClientTest%i"), Counter++));
		Level = ULevel::CreateLevel(Pkg, NAME_None, nullptr, 1);
		Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), Transient);
		Client = ConstructObject<UFrameTestClient>(UFrameTestClient::StaticClass(), Transient);
		Client->Init(Engine);
		Engine->Client = Client;
		Engine->GLevel = Level;
		Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
		Device = ConstructObject<UFrameTestDevice>(UFrameTestDevice::StaticClass(), Transient);
		Viewport->RenDev = Device;
		Viewport->SizeX = 640;
		Viewport->SizeY = 480;
		Controller = ConstructObject<APlayerController>(APlayerController::StaticClass(), Transient);
		Controller->XLevel = Level;
		Viewport->Actor = Controller;
		for (UObject* Obj : std::initializer_list<UObject*>{Engine, Client, Viewport, Device, Controller, Level})
			Obj->AddToRoot();
		Calls().clear();
	}
	void TearDown() override
	{
		Viewport->Actor = nullptr;
		Viewport->RenDev = nullptr;
		Engine->Client = nullptr;
		Engine->GLevel = nullptr;
		for (UObject* Obj : std::initializer_list<UObject*>{Engine, Client, Viewport, Device, Controller, Level})
			Obj->RemoveFromRoot();
		// The client is the texture code's client while it lives.
		Viewport->ConditionalDestroy();
		Client->ConditionalDestroy();
		EXPECT_EQ(UTexture::__Client, nullptr);
		GPlayerViewFacts = &appPlayerViewFactsDefault;
		GIsScriptable = SavedScriptable;
		GIsRunning = SavedRunning;
	}
	INT Count(const std::string& Line) const
	{
		INT N = 0;
		for (const std::string& L : Calls())
			N += L == Line;
		return N;
	}
	void DrawFrame()
	{
		GIsRunning = 1;
		Engine->Draw(Viewport, 1, nullptr, nullptr);
		GIsRunning = SavedRunning;
	}
};
INT FClientTest::Counter = 0;
} // namespace

/*-----------------------------------------------------------------------------
    The frame protocol.
-----------------------------------------------------------------------------*/

TEST_F(FClientTest, ConstructionEntersTheViewportAndMakesCanvasAndInput)
{
	EXPECT_EQ(Client->Viewports.Num(), 1);
	EXPECT_EQ(Client->Viewports(0), Viewport);
	ASSERT_NE(Viewport->Canvas, nullptr);
	EXPECT_EQ(Viewport->Canvas->Viewport, Viewport);
	EXPECT_NE(Viewport->Input, nullptr);
	EXPECT_EQ(Viewport->BytesPerPixel, 4);
	EXPECT_FLOAT_EQ(Viewport->LetterboxRatio, 1.66f);
	EXPECT_EQ(Viewport->BackBufferTarget.GetCacheId() & 0xFF, QWORD(CID_Texture));
	EXPECT_EQ(Viewport->BackBufferTarget.GetWidth(), 640);
	EXPECT_EQ(Viewport->BackBufferTarget.GetFormat(), INT(TEXF_RGBA8));
}

TEST_F(FClientTest, TwoFramesWithoutPresentKeepOnePendingFrame)
{
	ASSERT_TRUE(Viewport->Lock());
	Viewport->Unlock();
	ASSERT_TRUE(Viewport->Lock());
	Viewport->Unlock();
	EXPECT_TRUE(Viewport->PendingFrame);
	EXPECT_EQ(Viewport->LockCount, 2);
	Viewport->PendingRepaint = 1;
	Viewport->Present();
	EXPECT_FALSE(Viewport->PendingFrame);
	EXPECT_EQ(Viewport->PendingRepaint, 0);
	EXPECT_EQ(Viewport->PresentTime, Viewport->FrameTime);
	EXPECT_EQ(Count("Present"), 1);
}

TEST_F(FClientTest, PresentWithoutAPendingFrameEndsTheProcess)
{
	EXPECT_DEATH(Viewport->Present(), "PendingFrame");
}

TEST_F(FClientTest, LockChoosesTheFirstStencilBitByRenderMode)
{
	const struct
	{
		INT RendMap;
		UBOOL HasActor;
		BYTE Expected;
	} Cases[] = {{8, 1, 0x10}, {5, 1, 1}, {13, 1, 1}, {8, 0, 1}};
	for (const auto& C : Cases)
	{
		GFacts.RendMap = C.RendMap;
		Viewport->Actor = C.HasActor ? Controller : nullptr;
		ASSERT_TRUE(Viewport->Lock());
		EXPECT_EQ(Viewport->NextStencilBit, C.Expected) << C.RendMap << " " << C.HasActor;
		Viewport->FrameInterface = nullptr;
	}
}

TEST_F(FClientTest, HitBuffersThatDoNotAddUpExecuteNothing)
{
	const INT Header = INT(2 * sizeof(void*));
	alignas(8) BYTE Buffer[64] = {};
	auto SetSize = [&](INT At, PTRINT Size) { appMemcpy(Buffer + At + sizeof(void*), &Size, sizeof(Size)); };
	SetSize(0, Header);
	SetSize(Header, Header + 8);
	EXPECT_EQ(Viewport->ExecuteHits(Buffer, 2 * Header + 8), Buffer + Header);
	// The first record now points at none, the second at the first.
	void* Parent = nullptr;
	appMemcpy(&Parent, Buffer + Header + sizeof(void*), sizeof(Parent));
	EXPECT_EQ(Parent, static_cast<void*>(Buffer));
	SetSize(0, Header);
	SetSize(Header, Header + 8);
	EXPECT_EQ(Viewport->ExecuteHits(Buffer, 2 * Header + 4), nullptr);
	SetSize(0, 1);
	EXPECT_EQ(Viewport->ExecuteHits(Buffer, Header), nullptr);
}

// A hit buffer as a hit-testing interface fills it: an actor's proxy with
// a surface's inside it. The innermost match acts: its Click tells the
// cause's observer, or it answers its first data word or its actor.
TEST_F(FClientTest, TheInnermostMatchingProxyActsOnTheHit)
{
	struct FObserver : FHitObserver
	{
		std::vector<std::string> Hits;
		void Click(const FHitCause& Cause, const HHitProxy& Hit) override
		{
			Hits.push_back(ZrActorTest::Narrow(Hit.GetName()) + " " + std::to_string(Cause.Buttons));
			if (Hit.IsA(TEXT("HBspSurf")))
				Hits.back() += " " + std::to_string(static_cast<const HBspSurf&>(Hit).iSurf);
		}
	} Observer;
	HActor ActorHit(Controller);
	HBspSurf SurfHit(0x00336699);
	alignas(16) BYTE Buffer[sizeof(HActor) + sizeof(HBspSurf)];
	auto Fill = [&]
	{
		// What PushHit writes: each record's size in its size word.
		Viewport->PushHit(reinterpret_cast<BYTE*>(&ActorHit), sizeof(ActorHit));
		Viewport->PushHit(reinterpret_cast<BYTE*>(&SurfHit), sizeof(SurfHit));
		Viewport->PopHit(0);
		Viewport->PopHit(0);
		appMemcpy(Buffer, &ActorHit, sizeof(ActorHit));
		appMemcpy(Buffer + sizeof(ActorHit), &SurfHit, sizeof(SurfHit));
	};
	FHitCause Cause;
	Cause.Observer = &Observer;
	Cause.Viewport = Viewport;
	Cause.Buttons = 1;

	Fill();
	EXPECT_EQ(Viewport->ExecuteHits(Cause, Buffer, sizeof(Buffer), nullptr, nullptr, nullptr),
	          Buffer + sizeof(ActorHit));
	Fill();
	EXPECT_EQ(Viewport->ExecuteHits(Cause, Buffer, sizeof(Buffer), TEXT("hactor"), nullptr, nullptr), Buffer);
	EXPECT_EQ(Observer.Hits, (std::vector<std::string>{"HBspSurf 1 3368601", "HActor 1"}));

	AActor* Found = nullptr;
	Fill();
	Viewport->ExecuteHits(Cause, Buffer, sizeof(Buffer), TEXT("HActor"), nullptr, &Found);
	EXPECT_EQ(Found, Controller);
	FColor Color(0, 0, 0, 0);
	Fill();
	Viewport->ExecuteHits(Cause, Buffer, sizeof(Buffer), TEXT("HBspSurf"), &Color, &Found);
	EXPECT_EQ(appPackVertexColor(Color), 0x00336699u);
	// No record of the class, or none to tell: nothing happens.
	Fill();
	EXPECT_EQ(Viewport->ExecuteHits(Cause, Buffer, sizeof(Buffer), TEXT("HBrushVertex"), nullptr, nullptr), nullptr);
	Cause.Observer = nullptr;
	Fill();
	Viewport->ExecuteHits(Cause, Buffer, sizeof(Buffer), nullptr, nullptr, nullptr);
	EXPECT_EQ(Observer.Hits.size(), 2u);
}

/*-----------------------------------------------------------------------------
    The game engine's frame.
-----------------------------------------------------------------------------*/

TEST_F(FClientTest, TheFirstFrameAfterAFlushPrecachesAndPresentsNothing)
{
	FLevelLog Log;
	Device->PrecacheRequested = 1;
	Viewport->PendingFrame = 1;
	DrawFrame();
	EXPECT_EQ(Count("Present"), 0);
	EXPECT_EQ(Count("SetPrecacheMode 0"), 1);
	EXPECT_EQ(Count("SetPrecacheMode 1"), 1);
	EXPECT_FALSE(Viewport->PendingFrame);
	EXPECT_FALSE(Device->PrecacheRequested);
	EXPECT_TRUE(Level->bPrecached);
	INT Precaching = 0, Finished = 0;
	for (const std::string& L : Log.Lines)
	{
		Precaching += L.rfind("Log: Precaching: ", 0) == 0;
		Finished += L.rfind("Log: Finished precaching geometry in ", 0) == 0 ||
		            L.rfind("Log: Finished precaching textures in ", 0) == 0;
	}
	EXPECT_EQ(Precaching, 1);
	EXPECT_EQ(Finished, 2);

	// The next frame draws and leaves its frame pending; the one after
	// presents it first.
	Calls().clear();
	DrawFrame();
	EXPECT_EQ(Count("Present"), 0);
	EXPECT_EQ(Count("Lock"), 1);
	EXPECT_TRUE(Viewport->PendingFrame);
	Calls().clear();
	DrawFrame();
	ASSERT_FALSE(Calls().empty());
	EXPECT_EQ(Calls().front(), "Present");
}

TEST_F(FClientTest, TheFrameClearsStencilByRenderMode)
{
	const struct
	{
		INT RendMap;
		const char* Clear;
	} Cases[] = {{8, "Clear 0 1 1 FFFFFFF0"}, {5, "Clear 0 1 1 FFFFFFFF"}, {1, "Clear 0 1 1 FFFFFFFF"}};
	for (const auto& C : Cases)
	{
		GFacts.RendMap = C.RendMap;
		Calls().clear();
		DrawFrame();
		EXPECT_EQ(Count(C.Clear), 1) << C.RendMap;
		// The player node: state pushed and popped, the software hint; in
		// the depth-complexity view the overlay's 32 tiles push their own,
		// and 16 counts and the legend set their stencil tests.
		EXPECT_EQ(Count("PushState"), C.RendMap == 8 ? 1 + 32 : 1);
		EXPECT_EQ(Count("PopState"), Count("PushState"));
		EXPECT_EQ(Count("PixoSetHint 2"), 1);
		EXPECT_EQ(Count("SetStencilOp 8"), C.RendMap == 8 ? 1 + 16 : 0);
		EXPECT_EQ(Count("SetStencilOp 3"), C.RendMap == 8 ? 16 : 0);
	}
}

TEST_F(FClientTest, AControllerOutsideTheCurrentLevelDrawsNothing)
{
	Controller->XLevel = nullptr;
	DrawFrame();
	EXPECT_EQ(Count("Lock"), 0);
	EXPECT_FALSE(Viewport->PendingFrame);
}

TEST_F(FClientTest, TheHUDBandFollowsScaleHUDX)
{
	const struct
	{
		FLOAT Scale;
		INT Bands;
	} Cases[] = {{0.f, 0}, {1.f, 0}, {1.f / 3.f, 1}};
	for (const auto& C : Cases)
	{
		Client->ScaleHUDX = C.Scale;
		Calls().clear();
		DrawFrame();
		EXPECT_EQ(Count("SetViewport 213,0,213,480"), C.Bands) << C.Scale;
		EXPECT_EQ(Count("SetViewport 0,0,640,480"), C.Bands) << C.Scale;
	}
}

/*-----------------------------------------------------------------------------
    The client.
-----------------------------------------------------------------------------*/

TEST_F(FClientTest, DisplayCommandsStepClampAndWrap)
{
	const struct
	{
		FLOAT UClient::*Field;
		FLOAT Before;
		const TCHAR* Cmd;
		FLOAT After;
	} Cases[] = {
	    {&UClient::Brightness, 0.95f, TEXT("BRIGHTNESS +"), 0.0f},
	    {&UClient::Brightness, 0.5f, TEXT("BRIGHTNESS +"), 0.6f},
	    {&UClient::Brightness, 0.3f, TEXT("BRIGHTNESS -1"), 0.0f},
	    {&UClient::Brightness, 0.3f, TEXT("brightness text"), 0.0f},
	    {&UClient::Brightness, 0.3f, TEXT("BRIGHTNESS nan"), 0.3f},
	    {&UClient::Brightness, 0.3f, TEXT("BRIGHTNESS inf"), 0.3f},
	    {&UClient::Contrast, 1.5f, TEXT("CONTRAST +"), 0.0f},
	    {&UClient::Contrast, 0.2f, TEXT("CONTRAST 1.5"), 1.5f},
	    {&UClient::Gamma, 1.0f, TEXT("GAMMA"), 1.7f},
	    {&UClient::Gamma, 1.0f, TEXT("GAMMA 3"), 2.5f},
	    {&UClient::Gamma, 1.0f, TEXT("GAMMA 0.1"), 0.5f},
	    {&UClient::Gamma, 2.4f, TEXT("GAMMA +"), 0.5f},
	};
	for (const auto& C : Cases)
	{
		Client->*C.Field = C.Before;
		EXPECT_TRUE(Client->Exec(C.Cmd, *GLog)) << ZrActorTest::Narrow(C.Cmd);
		EXPECT_NEAR(Client->*C.Field, C.After, 1e-6f) << ZrActorTest::Narrow(C.Cmd);
	}
	EXPECT_FALSE(Client->Exec(TEXT("BRIGHT"), *GLog));
}

// Each display command tells the first viewport's player what it set;
// a refused value says nothing.
TEST_F(FClientTest, DisplayCommandsTellThePlayer)
{
	static UClass* ProbeClass = nullptr;
	if (!ProbeClass)
	{
		FScriptClassBuilder B(TEXT("ClientTestScripts"), TEXT("MessageProbePC"),
		                      AMessageProbeController::StaticClass());
		UFunction* F = B.AddFunction(TEXT("ClientMessage"));
		B.AddParm(F, TEXT("S"), FSkType::String());
		B.AddParm(F, TEXT("Type"), FSkType::Name());
		FScriptAssembler A;
		A.Token(EX_Return).Nothing();
		A.Token(EX_EndOfScript);
		B.SetCode(F, A);
		ASSERT_TRUE(B.Finish()) << ZrActorTest::Narrow(*B.GetError());
		ProbeClass = B.GetClass();
		ProbeClass->AddToRoot();
	}
	ALevelInfo* Info = Level->GetLevelInfo();
	Info->bPlayBegun = 1;
	auto* Probe = static_cast<AMessageProbeController*>(
	    UObject::StaticConstructObject(ProbeClass, UObject::GetTransientPackage()));
	Probe->ScriptInit(Info);
	Probe->AddToRoot();
	Viewport->Actor = Probe;
	const struct
	{
		FLOAT UClient::*Field;
		FLOAT Before;
		const TCHAR* Cmd;
		const char* Message;
	} Cases[] = {
	    {&UClient::Brightness, 0.5f, TEXT("BRIGHTNESS +"), "Brightness 6|None"},
	    {&UClient::Brightness, 0.95f, TEXT("BRIGHTNESS +"), "Brightness 0|None"},
	    {&UClient::Brightness, 0.3f, TEXT("BRIGHTNESS"), "Brightness 5|None"},
	    {&UClient::Contrast, 0.2f, TEXT("CONTRAST 1.55"), "Contrast 15|None"},
	    {&UClient::Gamma, 1.0f, TEXT("GAMMA"), "Gamma 1.7|None"},
	    {&UClient::Brightness, 0.3f, TEXT("BRIGHTNESS nan"), nullptr},
	};
	for (const auto& C : Cases)
	{
		Probe->Messages.clear();
		Client->*C.Field = C.Before;
		EXPECT_TRUE(Client->Exec(C.Cmd, *GLog)) << ZrActorTest::Narrow(C.Cmd);
		if (C.Message)
		{
			ASSERT_EQ(Probe->Messages.size(), 1u) << ZrActorTest::Narrow(C.Cmd);
			EXPECT_EQ(Probe->Messages[0], C.Message);
		}
		else
			EXPECT_TRUE(Probe->Messages.empty()) << ZrActorTest::Narrow(C.Cmd);
	}
	Viewport->Actor = Controller;
	Probe->RemoveFromRoot();
}

TEST_F(FClientTest, TheLODBiasIsTheSettingLessTheMiddle)
{
	ASSERT_NE(Client->PTextureDetail, nullptr);
	EXPECT_EQ(Client->PTextureDetail->Names.Num(), 9);
	EXPECT_EQ(Client->TextureDetailWord(0), 0u);
	EXPECT_EQ(Client->GetTextureLODBias(0), -4);
	Client->TextureDetailWord(LODSET_World) = 4; // Normal
	EXPECT_EQ(Client->GetTextureLODBias(LODSET_World), 0);
	Client->TextureDetailWord(LODSET_Lightmap) = 8; // UltraLow
	EXPECT_EQ(Client->GetTextureLODBias(LODSET_Lightmap), 4);
	EXPECT_EQ(UTexture::__Client, static_cast<UClient*>(Client));
}

/*-----------------------------------------------------------------------------
    Scene nodes.
-----------------------------------------------------------------------------*/

TEST_F(FClientTest, TheCameraAtTheOriginHasTheStatedProjection)
{
	FCameraSceneNode Node(Viewport, &Viewport->BackBufferTarget, Controller, FVector(0, 0, 0), FRotator(0, 0, 0), 90.f);
	EXPECT_NEAR(Node.ViewToScreen.M[0][0], 1.f, 1e-5f);
	EXPECT_NEAR(Node.ViewToScreen.M[1][1], 1.33333f, 1e-4f);
	EXPECT_NEAR(Node.ViewToScreen.M[2][2], 1.00015f, 1e-5f);
	EXPECT_EQ(Node.ViewToScreen.M[2][3], 1.f);
	EXPECT_NEAR(Node.ViewToScreen.M[3][2], -10.0015f, 1e-3f);
	const FVector Ahead = Node.WorldToView.TransformFVector(FVector(1, 0, 0));
	EXPECT_NEAR(Ahead.Z, 1.f, 1e-6f);
	EXPECT_NEAR(Node.PixelStepX.X, 0.f, 1e-6f);
	EXPECT_NEAR(Node.PixelStepX.Y, 0.003125f, 1e-6f);
	EXPECT_NEAR(Node.PixelStepX.Z, 0.f, 1e-6f);
	EXPECT_GT(Node.Determinant, 0.f);
	EXPECT_EQ(Node.GetCameraSceneNode(), &Node);
	EXPECT_EQ(Node.GetLevelSceneNode(), &Node);
	EXPECT_EQ(Node.Parent, nullptr);
	EXPECT_EQ(Node.RecursionDepth, 0);
	// A point in front projects and comes back.
	const FVector P(300, -40, 25);
	const FVector Back = Node.Deproject(Node.Project(P));
	EXPECT_NEAR(Back.X, P.X, 1e-2f);
	EXPECT_NEAR(Back.Y, P.Y, 1e-2f);
	EXPECT_NEAR(Back.Z, P.Z, 1e-2f);
	// The eye itself has w = 0.
	const FPlane Eye = Node.Project(FVector(0, 0, 0));
	EXPECT_EQ(Eye.W, 0.f);
	EXPECT_FALSE(std::isfinite(Eye.X));
}

// Gives a level one node while it lives: a level with nodes is no
// wireframe view.
struct FSolidLevel
{
	ULevel* Level;
	explicit FSolidLevel(ULevel* InLevel) : Level(InLevel) { Level->Model->Nodes.AddItem(FBspNode()); }
	~FSolidLevel() { Level->Model->Nodes.Empty(); }
};

// The view frustum: four sides through the eye and the near rectangle,
// then the far plane (at the zone's fog end while fog shows); an
// orthographic view has the four sides only.
TEST_F(FClientTest, TheFrustumOfACameraAtTheOrigin)
{
	FCameraSceneNode Node(Viewport, &Viewport->BackBufferTarget, Controller, FVector(0, 0, 0), FRotator(0, 0, 0), 90.f);
	// A level without nodes is a wireframe view (no far plane).
	EXPECT_EQ(Node.GetViewFrustum().NumPlanes, 4);
	FSolidLevel Solid(Level);
	const FConvexVolume V = Node.GetViewFrustum();
	ASSERT_EQ(V.NumPlanes, 5);
	const FPlane Expected[5] = {FPlane(-0.70711f, -0.70711f, 0, 0), FPlane(-0.6f, 0, -0.8f, 0),
	                            FPlane(-0.70711f, 0.70711f, 0, 0), FPlane(-0.6f, 0, 0.8f, 0), FPlane(1, 0, 0, 65536)};
	for (INT i = 0; i < 5; i++)
	{
		EXPECT_NEAR(V.BoundingPlanes[i].X, Expected[i].X, 1e-4f) << i;
		EXPECT_NEAR(V.BoundingPlanes[i].Y, Expected[i].Y, 1e-4f) << i;
		EXPECT_NEAR(V.BoundingPlanes[i].Z, Expected[i].Z, 1e-4f) << i;
		EXPECT_NEAR(V.BoundingPlanes[i].W, Expected[i].W, i == 4 ? 0.5f : 1e-3f) << i;
	}
	EXPECT_EQ(V.SphereCheck(FSphere(FVector(100, 0, 0), 1.f)), CV_Inside);
	EXPECT_EQ(V.SphereCheck(FSphere(FVector(-100, 0, 0), 1.f)), CV_Outside);
	// Fog of end 5000 in the view zone, shown: the far plane moves in.
	ALevelInfo* Info = Level->GetLevelInfo();
	ASSERT_NE(Info, nullptr);
	Info->bHasDistanceFog = 1;
	Info->DistanceFogEnd = 5000.f;
	GFacts.ShowFlags |= 0x80000;
	EXPECT_NEAR(Node.GetViewFrustum().BoundingPlanes[4].W, 5000.f, 0.1f);
	// A larger fog end of the blend now wins.
	Controller->CurrentFogEnd = 7000.f;
	EXPECT_NEAR(Node.GetViewFrustum().BoundingPlanes[4].W, 7000.f, 0.1f);
	Controller->CurrentFogEnd = 0.f;
	GFacts.ShowFlags &= ~0x80000u;
	EXPECT_NEAR(Node.GetViewFrustum().BoundingPlanes[4].W, 65536.f, 0.5f);
	Info->bHasDistanceFog = 0;
	// Orthographic: four sides, each with a unit normal facing out.
	GFacts.RendMap = 13;
	FCameraSceneNode Top(Viewport, &Viewport->BackBufferTarget, Controller, FVector(0, 0, 0), FRotator(0, 0, 0), 90.f);
	const FConvexVolume O = Top.GetViewFrustum();
	ASSERT_EQ(O.NumPlanes, 4);
	for (INT i = 0; i < 4; i++)
		EXPECT_NEAR(FVector(O.BoundingPlanes[i]).Size(), 1.f, 1e-4f) << i;
	EXPECT_EQ(O.SphereCheck(FSphere(FVector(0, 0, -100), 1.f)), CV_Inside);
	EXPECT_EQ(O.SphereCheck(FSphere(FVector(1000, 0, 0), 1.f)), CV_Outside);
}

// A mirrored view's frustum still faces out.
TEST_F(FClientTest, AMirroredFrustumFacesOut)
{
	Viewport->NextStencilBit = 1;
	FCameraSceneNode Camera(Viewport, &Viewport->BackBufferTarget, Controller, FVector(0, 0, 0), FRotator(0, 0, 0),
	                        90.f);
	FMirrorSceneNode Mirror(&Camera, FPlane(1, 0, 0, 100), 0, 0);
	FSolidLevel Solid(Level);
	const FConvexVolume V = Mirror.GetViewFrustum();
	ASSERT_EQ(V.NumPlanes, 5);
	// The mirrored eye at x 200 looks back along -X.
	EXPECT_EQ(V.SphereCheck(FSphere(FVector(100, 0, 0), 1.f)), CV_Inside);
	EXPECT_EQ(V.SphereCheck(FSphere(FVector(300, 0, 0), 1.f)), CV_Outside);
}

// The actor filter, case by case; owner-only actors show to their owner's
// view, not to a mirror's (which has no view actor).
TEST_F(FClientTest, TheActorFilter)
{
	FCameraSceneNode Node(Viewport, &Viewport->BackBufferTarget, Controller, FVector(0, 0, 0), FRotator(0, 0, 0), 90.f);
	AActor* A = Level->SpawnActor(AActor::StaticClass(), NAME_None, FVector(100, 0, 0), FRotator(0, 0, 0), nullptr, 1);
	ASSERT_NE(A, nullptr);
	ALevelInfo* Info = Level->GetLevelInfo();
	const BYTE SavedDetail = Info->DetailMode;
	struct FCase
	{
		const char* What;
		void (*Set)(AActor*, ALevelInfo*);
		UBOOL Drawn;
	} Cases[] = {
	    {"plain", [](AActor*, ALevelInfo*) {}, 1},
	    {"hidden", [](AActor* X, ALevelInfo*) { X->bHidden = 1; }, 0},
	    {"attached only, no base", [](AActor* X, ALevelInfo*) { X->bOnlyDrawIfAttached = 1; }, 0},
	    {"high detail at low", [](AActor* X, ALevelInfo* L) { X->bHighDetailOnly = 1, L->DetailMode = 0; }, 0},
	    {"high detail at high", [](AActor* X, ALevelInfo* L) { X->bHighDetailOnly = 1, L->DetailMode = 1; }, 1},
	    {"super high at high", [](AActor* X, ALevelInfo* L) { X->bSuperHighDetailOnly = 1, L->DetailMode = 1; }, 0},
	    {"super high at super high",
	     [](AActor* X, ALevelInfo* L) { X->bSuperHighDetailOnly = 1, L->DetailMode = 2; }, 1},
	    {"owner-hidden, not owned", [](AActor* X, ALevelInfo*) { X->bOwnerNoSee = 1; }, 1},
	    {"owner only, not owned", [](AActor* X, ALevelInfo*) { X->bOnlyOwnerSee = 1; }, 0},
	};
	for (const FCase& C : Cases)
	{
		A->bHidden = A->bOnlyDrawIfAttached = A->bHighDetailOnly = A->bSuperHighDetailOnly = 0;
		A->bOwnerNoSee = A->bOnlyOwnerSee = 0;
		Info->DetailMode = 1;
		C.Set(A, Info);
		EXPECT_EQ(Node.FilterActor(A), C.Drawn) << C.What;
	}
	A->bHidden = A->bHighDetailOnly = A->bSuperHighDetailOnly = A->bOnlyDrawIfAttached = 0;
	Info->DetailMode = SavedDetail;
	// Owned by the view actor.
	A->bOnlyOwnerSee = 1;
	A->Owner = Controller;
	EXPECT_TRUE(Node.FilterActor(A));
	Viewport->NextStencilBit = 1;
	FMirrorSceneNode Mirror(&Node, FPlane(1, 0, 0, 100), 0, 0);
	EXPECT_FALSE(Mirror.FilterActor(A)) << "a mirror has no view actor";
	A->bOnlyOwnerSee = 0;
	A->bOwnerNoSee = 1;
	EXPECT_FALSE(Node.FilterActor(A));
	Controller->bShowOwnerHidden = 1;
	EXPECT_TRUE(Node.FilterActor(A));
	Controller->bShowOwnerHidden = 0;
	A->bOwnerNoSee = 0;
	A->Owner = nullptr;
	// Show flags: no actors but brushes.
	GFacts.ShowFlags &= ~0x8u;
	EXPECT_FALSE(Node.FilterActor(A));
	GFacts.ShowFlags |= 0x8;
	EXPECT_FALSE(Node.FilterActor(nullptr));
	Level->DestroyActor(A);
}

// A child view with a stencil bit on a device that uses stencil keeps to
// its bit: the compare-not-equal test on its mask and a black tile over the
// view, before and after its level.
TEST_F(FClientTest, AChildWithAStencilBitMarksItsArea)
{
	Viewport->NextStencilBit = 2;
	Device->UseStencil = 1;
	FCameraSceneNode Camera(Viewport, &Viewport->BackBufferTarget, Controller, FVector(0, 0, 0), FRotator(0, 0, 0),
	                        90.f);
	FSkySceneNode Sky(&Camera, 0);
	ASSERT_EQ(Sky.StencilMask, 2);
	Calls().clear();
	Sky.Render(&Device->RI);
	EXPECT_EQ(Count("Stencil 6,2,2,1,1,7,0"), 1);
	EXPECT_EQ(Count("SetMaterial StencilFinalBlend"), 2) << "the tile before and after the level";
	Device->UseStencil = 0;
	Calls().clear();
	Sky.Render(&Device->RI);
	EXPECT_EQ(Count("Stencil 6,2,2,1,1,7,0"), 0) << "without stencil the child covers the view";
}

// The frame's debug lines are drawn by the view that has no parent: a
// child view (a sky zone's) drawn first leaves them queued for it.
TEST_F(FClientTest, OnlyTheViewWithoutAParentDrawsTheFramesDebugLines)
{
	FTempLineBatcher* Saved = GTempLineBatcher;
	FTempLineBatcher Queue;
	GTempLineBatcher = &Queue;
	FCameraSceneNode Camera(Viewport, &Viewport->BackBufferTarget, Controller, FVector(0, 0, 0), FRotator(0, 0, 0),
	                        90.f);
	FSkySceneNode Sky(&Camera, 0);
	Queue.AddLine(FVector(100, 0, 0), FVector(100, 10, 0), FColor(0, 255, 255));
	Sky.Render(&Device->RI);
	EXPECT_EQ(Queue.NumItems(), 1);
	Camera.Render(&Device->RI);
	EXPECT_EQ(Queue.NumItems(), 0);
	GTempLineBatcher = Saved;
}

// The screen flash's tile colour and the depth-complexity colours.
TEST_F(FClientTest, FlashAndDepthComplexityColours)
{
	UBOOL bDraw = 0;
	const FColor Flash = appScreenFlashColor(FVector(0.5f, 1, 1), FVector(1, 0, 0), bDraw);
	EXPECT_TRUE(bDraw);
	EXPECT_EQ(Flash, FColor(255, 0, 0, 127));
	appScreenFlashColor(FVector(1, 1, 1), FVector(1, 0, 0), bDraw);
	EXPECT_FALSE(bDraw);
	appScreenFlashColor(FVector(NAN, 1, 1), FVector(1, 0, 0), bDraw);
	EXPECT_TRUE(bDraw) << "a scale that is not a number counts as 0";
	const struct
	{
		INT Layers;
		FColor Color;
	} Cases[] = {{0, FColor(0, 255, 0, 255)},
	             {3, FColor(192, 255, 0, 255)},
	             {4, FColor(255, 231, 0, 255)},
	             {15, FColor(255, 0, 0, 255)}};
	for (const auto& C : Cases)
		EXPECT_EQ(appDepthComplexityColor(C.Layers), C.Color) << C.Layers;
}

TEST_F(FClientTest, YawAndMirroredAxisScale)
{
	FCameraSceneNode Turned(Viewport, &Viewport->BackBufferTarget, Controller, FVector(0, 0, 0), FRotator(0, 16384, 0),
	                        90.f);
	const FVector AlongY = Turned.WorldToView.TransformFVector(FVector(0, 1, 0));
	EXPECT_NEAR(AlongY.Z, 1.f, 1e-5f);
	const FVector MinusX = Turned.WorldToView.TransformFVector(FVector(-1, 0, 0));
	EXPECT_NEAR(MinusX.X, 1.f, 1e-5f);
	Viewport->ViewAxisScaleX = -1.f;
	FCameraSceneNode Mirrored(Viewport, &Viewport->BackBufferTarget, Controller, FVector(0, 0, 0),
	                          FRotator(0, 0, 0), 90.f);
	EXPECT_LT(Mirrored.Determinant, 0.f);
	Viewport->ViewAxisScaleX = 1.f;
}

TEST_F(FClientTest, OrthographicTopViewSpansTheZoom)
{
	GFacts.RendMap = 13;
	GFacts.OrthoZoom = 10000.f;
	FCameraSceneNode Node(Viewport, &Viewport->BackBufferTarget, Controller, FVector(0, 0, 0), FRotator(0, 0, 0), 90.f);
	const FPlane Edge = Node.Project(FVector(333.333f, -250.f, 0));
	EXPECT_NEAR(Edge.X, 1.f, 1e-3f);
	EXPECT_NEAR(Edge.Y, 1.f, 1e-3f);
}

/*-----------------------------------------------------------------------------
    What the client's view gives the textures: the level's world-texture
    offset and the game engine's debug colouring of texture groups.
-----------------------------------------------------------------------------*/

namespace
{
// A texture of one zeroed mip in a texture group.
UTexture* MakeGroupTexture(INT Format, INT Size, INT LODSet)
{
	UTexture* T = ConstructObject<UTexture>(UTexture::StaticClass(), UObject::GetTransientPackage());
	T->Format = static_cast<BYTE>(Format);
	T->Init(Size, Size);
	T->LODSet = static_cast<BYTE>(LODSet);
	return T;
}
} // namespace

// The offset counts as its absolute value, for world textures only,
// outside the editor and only while a viewing player is in a level; the
// sum stays within the texture's own bounds.
TEST_F(FClientTest, TheLevelsOffsetLowersWorldTexturesOnly)
{
	ALevelInfo* Info = Level->GetLevelInfo();
	ASSERT_NE(Info, nullptr);
	const UBOOL SavedEditor = GIsEditor;
	// Every group at "Normal": no bias of the client's own.
	for (INT i = 0; i < LODSET_MAX; i++)
		Client->TextureDetailWord(i) = 4;
	EXPECT_EQ(Info->WorldTextureLODOffset, 0);
	const struct
	{
		INT LODSet;
		INT Offset;
		UBOOL Editor;
		UBOOL InLevel;
		INT Expected;
	} Cases[] = {
	    {LODSET_World, 0, 0, 1, 1},
	    {LODSET_World, 2, 0, 1, 3},
	    {LODSET_World, -2, 0, 1, 3},
	    {LODSET_World, 9, 0, 1, 5},
	    {LODSET_World, INT_MIN, 0, 1, 5},
	    {LODSET_World, INT_MAX, 0, 1, 5},
	    {LODSET_Interface, 2, 0, 1, 1},
	    {LODSET_PlayerSkin, 2, 0, 1, 1},
	    {LODSET_World, 2, 1, 1, 1},
	    {LODSET_World, 2, 0, 0, 1},
	};
	for (const auto& C : Cases)
	{
		UTexture* T = MakeGroupTexture(TEXF_RGBA8, 4, C.LODSet);
		T->BaseLOD = 1;
		T->MinLOD = 0;
		T->MaxLOD = 5;
		Info->WorldTextureLODOffset = C.Offset;
		GIsEditor = C.Editor;
		Controller->XLevel = C.InLevel ? Level : nullptr;
		EXPECT_EQ(T->DefaultLOD(), C.Expected)
		    << "set " << C.LODSet << " offset " << C.Offset << " editor " << C.Editor << " in level " << C.InLevel;
	}
	GIsEditor = SavedEditor;
	Controller->XLevel = Level;
	// The client's bias and the offset add up.
	UTexture* T = MakeGroupTexture(TEXF_RGBA8, 4, LODSET_World);
	T->MaxLOD = 8;
	Client->TextureDetailWord(LODSET_World) = 6; // Low: +2
	Info->WorldTextureLODOffset = -3;
	EXPECT_EQ(T->DefaultLOD(), 5);
	// A second viewport whose player is in a level counts when the first
	// has no player.
	UViewport* Second = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
	Second->Actor = Controller;
	Viewport->Actor = nullptr;
	EXPECT_EQ(T->DefaultLOD(), 5);
	Second->Actor = nullptr;
	EXPECT_EQ(T->DefaultLOD(), 2);
	Viewport->Actor = Controller;
	Second->ConditionalDestroy();
	Info->WorldTextureLODOffset = 0;
}

// Each switch colours its groups in their colour, in a standalone game the
// first viewport shows; the mip colours win when asked for.
TEST_F(FClientTest, EngineSwitchesColourTheirGroups)
{
	ALevelInfo* Info = Level->GetLevelInfo();
	ASSERT_NE(Info, nullptr);
	const FColor Red(255, 0, 0, 255), Blue(0, 0, 255, 255), Green(0, 255, 0, 255), Untouched(0, 0, 0, 0);
	const struct
	{
		INT LODSet;
		UBOOL World, Skin, Interface;
		BYTE NetMode;
		FColor Expected;
	} Cases[] = {
	    {LODSET_World, 1, 0, 0, NM_Standalone, Red},
	    {LODSET_PlayerSkin, 0, 1, 0, NM_Standalone, Blue},
	    {LODSET_WeaponSkin, 0, 1, 0, NM_Standalone, Blue},
	    {LODSET_Interface, 0, 0, 1, NM_Standalone, Green},
	    {LODSET_World, 0, 1, 1, NM_Standalone, Untouched},
	    {LODSET_Terrain, 1, 1, 1, NM_Standalone, Untouched},
	    {LODSET_World, 1, 0, 0, NM_Client, Untouched},
	    {LODSET_World, 1, 0, 0, NM_ListenServer, Untouched},
	};
	for (const auto& C : Cases)
	{
		Engine->bColorWorldTextures = C.World;
		Engine->bColorSkinTextures = C.Skin;
		Engine->bColorInterfaceTextures = C.Interface;
		Info->NetMode = C.NetMode;
		UTexture* T = MakeGroupTexture(TEXF_RGBA8, 2, C.LODSet);
		FColor Out[4];
		T->RenderInterface->GetTextureData(0, Out, 8, TEXF_RGBA8, 0);
		for (const FColor& Texel : Out)
			EXPECT_EQ(Texel, C.Expected) << "set " << C.LODSet << " net mode " << INT(C.NetMode);
	}
	Info->NetMode = NM_Standalone;
	Engine->bColorWorldTextures = 1;
	// The mip colours take precedence (mip 0: red at half alpha).
	UTexture* T = MakeGroupTexture(TEXF_RGBA8, 2, LODSET_World);
	FColor Out[4];
	T->RenderInterface->GetTextureData(0, Out, 8, TEXF_RGBA8, 1);
	EXPECT_EQ(Out[0], FColor(255, 0, 0, 128));
	// A block texture gets a block of the colour: every texel decodes red.
	UTexture* D = MakeGroupTexture(TEXF_DXT1, 4, LODSET_World);
	BYTE Block[8] = {};
	D->RenderInterface->GetTextureData(0, Block, 8, TEXF_DXT1, 0);
	EXPECT_EQ(Block[0] | (Block[1] << 8), 0xF800);
	EXPECT_EQ(Block[4] | Block[5] | Block[6] | Block[7], 0);
	// Without a player in a level, or with an engine that is not the game
	// engine, nothing is coloured.
	Viewport->Actor = nullptr;
	T->RenderInterface->GetTextureData(0, Out, 8, TEXF_RGBA8, 0);
	EXPECT_EQ(Out[0], Untouched);
	Viewport->Actor = Controller;
	Client->Engine = nullptr;
	T->RenderInterface->GetTextureData(0, Out, 8, TEXF_RGBA8, 0);
	EXPECT_EQ(Out[0], Untouched);
	Client->Engine = Engine;
	Engine->bColorWorldTextures = 0;
}

/*-----------------------------------------------------------------------------
    Scene-node kinds and the child views.
-----------------------------------------------------------------------------*/

namespace
{
bool SameMatrix(const FMatrix& A, const FMatrix& B, FLOAT Tolerance)
{
	for (INT i = 0; i < 4; i++)
		for (INT j = 0; j < 4; j++)
			if (!(std::fabs(A.M[i][j] - B.M[i][j]) <= Tolerance))
				return false;
	return true;
}
void ExpectNearVector(const FVector& A, const FVector& B, FLOAT Tolerance, const char* What)
{
	EXPECT_NEAR(A.X, B.X, Tolerance) << What;
	EXPECT_NEAR(A.Y, B.Y, Tolerance) << What;
	EXPECT_NEAR(A.Z, B.Z, Tolerance) << What;
}

// Records the transforms a node sets.
class FTransformRecorder : public FRecordingInterface
{
public:
	std::vector<std::pair<INT, FMatrix>> Transforms;
	void SetTransform(ETransformType Type, const FMatrix& Matrix) override
	{
		Calls().push_back("SetTransform " + std::to_string(INT(Type)));
		Transforms.push_back({INT(Type), Matrix});
	}
};

// A warp zone linked to one in zone ToZone, both frames at the origin.
AWarpZoneInfo* LinkedWarpZone(INT ToZone)
{
	auto Make = []()
	{
		AWarpZoneInfo* W = ConstructObject<AWarpZoneInfo>(AWarpZoneInfo::StaticClass(), UObject::GetTransientPackage());
		W->WarpCoords = FCoords(FVector(0, 0, 0));
		return W;
	};
	AWarpZoneInfo* Far = Make();
	Far->Region.ZoneNumber = ToZone;
	AWarpZoneInfo* Near = Make();
	Near->LinkedWarpZone = Far;
	Near->bLinked = 1;
	Near->DestinationZone = ToZone;
	return Near;
}
} // namespace

TEST_F(FClientTest, EveryNodeAnswersItsOwnKindsOnly)
{
	Viewport->NextStencilBit = 1;
	FCameraSceneNode Camera(Viewport, &Viewport->BackBufferTarget, Controller, FVector(0, 0, 0), FRotator(0, 0, 0), 90.f);
	FActorSceneNode Actor(Viewport, &Viewport->BackBufferTarget, Controller, Controller, FVector(0, 0, 0),
	                      FRotator(0, 0, 0), 90.f);
	FSkySceneNode Sky(&Camera, 0);
	FMirrorSceneNode Mirror(&Camera, FPlane(1, 0, 0, 100), 0, 7);
	FWarpZoneSceneNode Warp(&Camera, LinkedWarpZone(0));
	const struct
	{
		const char* Name;
		FSceneNode* Node;
		bool Level, Camera, Actor, Sky, Mirror, Warp;
	} Cases[] = {
	    {"camera", &Camera, true, true, false, false, false, false},
	    {"actor", &Actor, true, true, true, false, false, false},
	    {"sky", &Sky, true, false, false, true, false, false},
	    {"mirror", &Mirror, true, false, false, false, true, false},
	    {"warp zone", &Warp, true, false, false, false, false, true},
	};
	for (const auto& C : Cases)
	{
		EXPECT_EQ(C.Node->GetLodSceneNode(), C.Node) << C.Name;
		EXPECT_EQ(C.Node->GetLevelSceneNode() != nullptr, C.Level) << C.Name;
		EXPECT_EQ(C.Node->GetCameraSceneNode() != nullptr, C.Camera) << C.Name;
		EXPECT_EQ(C.Node->GetActorSceneNode() != nullptr, C.Actor) << C.Name;
		EXPECT_EQ(C.Node->GetSkySceneNode() != nullptr, C.Sky) << C.Name;
		EXPECT_EQ(C.Node->GetMirrorSceneNode() != nullptr, C.Mirror) << C.Name;
		EXPECT_EQ(C.Node->GetWarpZoneSceneNode() != nullptr, C.Warp) << C.Name;
	}
	EXPECT_EQ(static_cast<FSceneNode*>(Actor.GetActorSceneNode()), static_cast<FSceneNode*>(&Actor));
	EXPECT_EQ(Actor.DrawnActor, Controller);
	EXPECT_EQ(Mirror.GetMirrorSceneNode()->MirrorSurface, 7);
}

// A child takes the parent's level, no view actor, its zone, and the
// viewport's next stencil bit; the ninth child of a frame gets none. With
// the identity transform it sees exactly what its parent sees.
TEST_F(FClientTest, ChildNodesTakeOneStencilBitEach)
{
	Viewport->NextStencilBit = 1;
	FCameraSceneNode Camera(Viewport, &Viewport->BackBufferTarget, Controller, FVector(10, 20, 30),
	                        FRotator(1000, 2000, 0), 90.f);
	ASSERT_EQ(Camera.Level, Level);
	std::vector<INT> Masks;
	AWarpZoneInfo* Warp = LinkedWarpZone(4);
	for (INT i = 0; i < 9; i++)
	{
		FWarpZoneSceneNode Child(&Camera, Warp);
		Masks.push_back(Child.StencilMask);
		EXPECT_EQ(Child.Parent, &Camera);
		EXPECT_EQ(Child.RecursionDepth, 1);
		EXPECT_EQ(Child.Level, Level);
		EXPECT_EQ(Child.Model, Camera.Model);
		EXPECT_EQ(Child.ViewActor, nullptr);
		EXPECT_EQ(Child.ViewZone, 4);
		EXPECT_TRUE(SameMatrix(Child.WorldToView, Camera.WorldToView, 1e-4f));
		EXPECT_TRUE(SameMatrix(Child.WorldToScreen, Camera.WorldToScreen, 1e-4f));
		ExpectNearVector(Child.ViewLocation, Camera.ViewLocation, 1e-3f, "eye");
		EXPECT_NEAR(Child.Determinant, Camera.Determinant, std::fabs(Camera.Determinant) * 1e-4f);
	}
	EXPECT_EQ(Masks, std::vector<INT>({1, 2, 4, 8, 16, 32, 64, 128, 0}));
	// A depth-complexity frame starts at 16.
	Viewport->NextStencilBit = 16;
	std::vector<INT> Deep;
	for (INT i = 0; i < 5; i++)
		Deep.push_back(FSkySceneNode(&Camera, 0).StencilMask);
	EXPECT_EQ(Deep, std::vector<INT>({16, 32, 64, 128, 0}));
}

// A mirror child sees the level reflected about the plane: the eye moves to
// its mirror image, the determinant changes sign.
TEST_F(FClientTest, MirrorChildReflectsTheEye)
{
	const FMatrix M = MirrorMatrix(FPlane(1, 0, 0, 100));
	ExpectNearVector(M.TransformFVector(FVector(30, 5, -2)), FVector(170, 5, -2), 1e-4f, "reflected point");
	EXPECT_TRUE(SameMatrix(M * M, FMatrix::Identity, 1e-6f));
	EXPECT_NEAR(M.Determinant(), -1.f, 1e-6f);
	const FMatrix Slanted = MirrorMatrix(FPlane(0.6f, 0.8f, 0, 10));
	ExpectNearVector(Slanted.TransformFVector(FVector(0, 0, 7)), FVector(12, 16, 7), 1e-4f, "slanted plane");

	Viewport->NextStencilBit = 1;
	FCameraSceneNode Camera(Viewport, &Viewport->BackBufferTarget, Controller, FVector(0, 0, 50), FRotator(0, 0, 0),
	                        90.f);
	FMirrorSceneNode Mirror(&Camera, FPlane(1, 0, 0, 100), 2, 11);
	ExpectNearVector(Mirror.ViewLocation, FVector(200, 0, 50), 1e-3f, "mirrored eye");
	EXPECT_LT(Mirror.Determinant * Camera.Determinant, 0.f);
	EXPECT_EQ(Mirror.ViewZone, 2);
	EXPECT_EQ(Mirror.MirrorSurface, 11);
	EXPECT_EQ(Mirror.ExcludedZone, -1);
	// A point in front of the mirror, seen in it, lies where its image lies
	// for the parent.
	const FPlane Seen = Mirror.Project(FVector(60, 10, 50));
	const FPlane Image = Camera.Project(FVector(140, 10, 50));
	EXPECT_NEAR(Seen.X, Image.X, 1e-4f);
	EXPECT_NEAR(Seen.Y, Image.Y, 1e-4f);
}

// The sky is seen from its zone actor, turned by the actor's rotation, in
// the parent's view direction: moving the player does not move the sky's
// eye. A zone without an actor uses the level info.
TEST_F(FClientTest, SkyChildSeesFromTheSkyZoneActor)
{
	ASSERT_NE(Level->Model, nullptr);
	AActor* Zone = Level->SpawnActor(ASkyZoneInfo::StaticClass(), NAME_None, FVector(1000, 2000, 3000),
	                                 FRotator(0, 16384, 0), nullptr, 1);
	ASSERT_NE(Zone, nullptr);
	Level->Model->Zones[2].ZoneActor = Zone;
	for (const FVector& Eye : {FVector(0, 0, 0), FVector(-500, 40, 75)})
	{
		Viewport->NextStencilBit = 1;
		FCameraSceneNode Camera(Viewport, &Viewport->BackBufferTarget, Controller, Eye, FRotator(0, 0, 0), 90.f);
		FSkySceneNode Sky(&Camera, 2);
		ExpectNearVector(Sky.ViewLocation, Zone->Location, 1e-2f, "the sky's eye");
		EXPECT_EQ(Sky.ViewZone, 2);
		// The zone actor faces +Y: a sky point 100 along +Y is straight ahead.
		const FVector Ahead = Sky.WorldToView.TransformFVector(Zone->Location + FVector(0, 100, 0));
		EXPECT_NEAR(Ahead.X, 0.f, 1e-2f);
		EXPECT_NEAR(Ahead.Y, 0.f, 1e-2f);
		EXPECT_NEAR(Ahead.Z, 100.f, 1e-2f);
	}
	Level->Model->Zones[2].ZoneActor = nullptr;
	ALevelInfo* Info = Level->GetLevelInfo();
	ASSERT_NE(Info, nullptr);
	Viewport->NextStencilBit = 1;
	FCameraSceneNode Camera(Viewport, &Viewport->BackBufferTarget, Controller, FVector(5, 6, 7), FRotator(0, 0, 0), 90.f);
	FSkySceneNode Sky(&Camera, 2);
	ExpectNearVector(Sky.ViewLocation, Info->Location, 1e-2f, "the level info stands for the zone");
}

// A warp zone child carries the linked zone's space behind the portal: a
// point of the far side, relative to the far warp frame, appears at the
// same place relative to the near one; the far zone is the view's and is
// not drawn in it.
TEST_F(FClientTest, WarpZoneChildSeesTheLinkedZoneBehindThePortal)
{
	const FCoords Near(FVector(100, 0, 0), FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1));
	const FCoords Far(FVector(0, 500, 0), FVector(0, 1, 0), FVector(-1, 0, 0), FVector(0, 0, 1));
	const FMatrix M = appCoordsMatrix(Far);
	ExpectNearVector(M.TransformFVector(FVector(0, 510, 3)), FVector(10, 0, 3), 1e-4f, "into the far frame");
	Viewport->NextStencilBit = 1;
	FCameraSceneNode Camera(Viewport, &Viewport->BackBufferTarget, Controller, FVector(40, 0, 0), FRotator(0, 0, 0),
	                        90.f);
	AWarpZoneInfo* NearZone = LinkedWarpZone(3);
	NearZone->WarpCoords = Near;
	NearZone->LinkedWarpZone->WarpCoords = Far;
	FWarpZoneSceneNode Warp(&Camera, NearZone);
	EXPECT_EQ(Warp.ViewZone, 3);
	EXPECT_EQ(Warp.ExcludedZone, 3);
	// The eye 60 before the near portal (along its X) is 60 before the far
	// one along the far X axis (+Y).
	ExpectNearVector(Warp.ViewLocation, FVector(0, 440, 0), 1e-3f, "the eye behind the far portal");
	// A far-side point 20 beyond the far portal shows where a point 20
	// beyond the near portal would.
	const FPlane Seen = Warp.Project(FVector(0, 520, 0));
	const FPlane Here = Camera.Project(FVector(120, 0, 0));
	EXPECT_NEAR(Seen.X, Here.X, 1e-4f);
	EXPECT_NEAR(Seen.Y, Here.Y, 1e-4f);
	EXPECT_NEAR(Seen.W, Here.W, 1e-3f);
}

// The actor node draws with its own view, or with the fixed view while the
// viewer's visibility is fixed.
TEST_F(FClientTest, ActorNodeSetsItsViewOrTheFixedOne)
{
	FActorSceneNode Node(Viewport, &Viewport->BackBufferTarget, Controller, Controller, FVector(0, 0, 0),
	                     FRotator(0, 0, 0), 90.f);
	for (bool Fixed : {false, true})
	{
		GFacts.bFixedVisibility = Fixed;
		GFacts.FixedLocation = FVector(10, 0, 0);
		GFacts.FixedRotation = FRotator(0, 16384, 0);
		FTransformRecorder RI;
		Calls().clear();
		Node.Render(&RI);
		EXPECT_EQ(Calls(), std::vector<std::string>({"PushState", "SetTransform 1", "SetTransform 2", "PopState"}))
		    << Fixed;
		ASSERT_EQ(RI.Transforms.size(), 2u);
		const FMatrix Expected = Fixed ? appCameraWorldToView(FVector(10, 0, 0), FRotator(0, 16384, 0), 5, 1.f, 1.f)
		                               : Node.WorldToView;
		EXPECT_TRUE(SameMatrix(RI.Transforms[0].second, Expected, 1e-5f)) << Fixed;
		EXPECT_TRUE(SameMatrix(RI.Transforms[1].second, Node.ViewToScreen, 1e-6f)) << Fixed;
	}
	GFacts.bFixedVisibility = 0;
}

// Each drawn frame reaches the audio subsystem once, from the frame's view
// or from the controller's separate listener place.
TEST_F(FClientTest, EachFrameIsHeardFromTheViewOrTheSeparateListener)
{
	UFrameTestAudio* Audio =
	    ConstructObject<UFrameTestAudio>(UFrameTestAudio::StaticClass(), UObject::GetTransientPackage());
	Engine->AudioDevice = Audio;
	GFacts.ListenerLocation = FVector(1234.f, 5.f, 6.f);
	DrawFrame();
	ASSERT_EQ(Audio->Heard.size(), 1u);
	EXPECT_NE(Audio->Heard[0], GFacts.ListenerLocation);
	GFacts.bUseSeparateListener = 1;
	DrawFrame();
	ASSERT_EQ(Audio->Heard.size(), 2u);
	EXPECT_EQ(Audio->Heard[1], GFacts.ListenerLocation);
	Engine->AudioDevice = nullptr;
	appNetDestroyObject(Audio);
}

/*-----------------------------------------------------------------------------
    Precache lists, fixed visibility and the intro frame.
-----------------------------------------------------------------------------*/

namespace
{
// A mesh of Vertices vertices, one UV stream and a material slot.
UStaticMesh* PrecacheMesh(const TCHAR* Name, INT Vertices, UMaterial* Material, UBOOL bColors)
{
	UStaticMesh* Mesh = ConstructObject<UStaticMesh>(UStaticMesh::StaticClass(), UObject::GetTransientPackage(),
	                                                 FName(Name));
	Mesh->VertexStream.Vertices.AddZeroed(Vertices);
	FStaticMeshUVStream UV;
	UV.UVs.AddZeroed(Vertices);
	Mesh->UVStreams.AddItem(UV);
	Mesh->IndexBuffer.Indices.AddZeroed(3);
	Mesh->UseVertexColor = bColors;
	if (bColors)
		Mesh->ColorStream.Colors.AddZeroed(Vertices);
	FStaticMeshMaterial& Slot = Mesh->Materials(Mesh->Materials.AddZeroed(1));
	Slot.Material = Material;
	return Mesh;
}

UMaterial* PrecacheMaterial(const TCHAR* Name)
{
	return ConstructObject<UTexture>(UTexture::StaticClass(), UObject::GetTransientPackage(), FName(Name));
}
} // namespace

// After a flush the geometry pass uploads each listed mesh with vertices
// (streams, index buffer) and lists its materials; the texture pass sets
// every listed material; both lists are empty after. Lists filled later
// are uploaded at the end of a normal frame.
TEST_F(FClientTest, ThePrecacheListsAreUploadedAndEmptied)
{
	ALevelInfo* Info = Level->GetLevelInfo();
	ASSERT_NE(Info, nullptr);
	for (UBOOL bFlush : {1, 0})
	{
		Device->RI.Uploads.clear();
		Calls().clear();
		Info->PrecacheMaterials.AddItem(PrecacheMaterial(TEXT("ListedTex")));
		Info->PrecacheMaterials.AddItem(nullptr);
		Info->PrecacheStaticMeshes.AddItem(PrecacheMesh(TEXT("Crate"), 4, PrecacheMaterial(TEXT("CrateTex")), 1));
		Info->PrecacheStaticMeshes.AddItem(PrecacheMesh(TEXT("Empty"), 0, PrecacheMaterial(TEXT("EmptyTex")), 0));
		Info->PrecacheStaticMeshes.AddItem(nullptr);
		Device->PrecacheRequested = bFlush;
		DrawFrame();
		EXPECT_EQ(Count("SetMaterial ListedTex"), 1) << bFlush;
		EXPECT_EQ(Count("SetMaterial CrateTex"), 1) << bFlush;
		EXPECT_EQ(Count("SetMaterial EmptyTex"), 0) << bFlush;
		// Position and normal, the colours, one UV set; three indices.
		const std::string Streams = "streams " + std::to_string(sizeof(FStaticMeshVertex)) + " 4 8";
		EXPECT_EQ(std::count(Device->RI.Uploads.begin(), Device->RI.Uploads.end(), Streams), 1) << bFlush;
		EXPECT_EQ(std::count(Device->RI.Uploads.begin(), Device->RI.Uploads.end(), "indices 6 0"), 1) << bFlush;
		EXPECT_EQ(Info->PrecacheMaterials.Num(), 0);
		EXPECT_EQ(Info->PrecacheStaticMeshes.Num(), 0);
		// Script's own entries are set first, the meshes' materials after.
		const auto Listed = std::find(Calls().begin(), Calls().end(), "SetMaterial ListedTex");
		EXPECT_EQ(std::find(Calls().begin(), Listed, "SetMaterial CrateTex"), Listed) << bFlush;
	}
}

// Under fixed visibility the frame stores the real camera's transform in
// the controller, for each kind of view, and the scene stands at the
// fixed place.
TEST_F(FClientTest, AFixedViewKeepsTheRealCamerasTransform)
{
	UFrameTestAudio* Audio =
	    ConstructObject<UFrameTestAudio>(UFrameTestAudio::StaticClass(), UObject::GetTransientPackage());
	Engine->AudioDevice = Audio;
	Controller->Location = FVector(100, -50, 30);
	Controller->Rotation = FRotator(1000, 9000, 0);
	GFacts.bFixedVisibility = 1;
	GFacts.FixedLocation = FVector(-300, 200, 10);
	GFacts.FixedRotation = FRotator(0, 16384, 0);
	for (INT Mode : {5, 13, 14, 15})
	{
		GFacts.RendMap = Mode;
		// The frame's own full clears, without the fixed view.
		GFacts.bFixedVisibility = 0;
		Calls().clear();
		DrawFrame();
		const INT PlainClears = Count("Clear 1 1 1 00000000");
		GFacts.bFixedVisibility = 1;
		Controller->FixedWorldToCamera = FMatrix::Identity;
		Calls().clear();
		Audio->Heard.clear();
		Audio->Heard.clear();
		DrawFrame();
		const FMatrix Real = appCameraWorldToView(Controller->Location, Controller->Rotation, Mode,
		                                          Viewport->ViewAxisScaleX, Viewport->ViewAxisScaleY);
		EXPECT_TRUE(SameMatrix(Controller->FixedWorldToCamera, Real, 1e-5f)) << Mode;
		EXPECT_FALSE(SameMatrix(Real, appCameraWorldToView(GFacts.FixedLocation, GFacts.FixedRotation, Mode,
		                                                   Viewport->ViewAxisScaleX, Viewport->ViewAxisScaleY),
		                        1e-3f))
		    << Mode;
		EXPECT_EQ(Count("Clear 1 1 1 00000000"), PlainClears + 1) << Mode;
		ASSERT_EQ(Audio->Heard.size(), 1u);
		if (Mode == 5)
		{
			EXPECT_EQ(Audio->Heard[0], GFacts.FixedLocation);
		}
	}
	// Not fixed: the matrix is left alone and the scene is the camera's.
	GFacts.bFixedVisibility = 0;
	GFacts.RendMap = 5;
	Controller->FixedWorldToCamera = FMatrix::Identity;
	Audio->Heard.clear();
	DrawFrame();
	EXPECT_EQ(Controller->FixedWorldToCamera, FMatrix::Identity);
	ASSERT_EQ(Audio->Heard.size(), 1u);
	EXPECT_EQ(Audio->Heard[0], Controller->Location);
	Engine->AudioDevice = nullptr;
	appNetDestroyObject(Audio);
}

// On the intro level with a device that shows intro movies the frame
// renders no scene and presents nothing, but flushes the canvas and takes
// the queued screenshot; the flag alone or the level alone changes nothing.
TEST_F(FClientTest, TheIntroFrameRendersAndPresentsNothingButTakesTheShot)
{
	if (!GMem.GetDefaultChunkSize())
		GMem.Init(65536);
	UPackage* IntroPkg = UObject::CreatePackage(nullptr, TEXT("KRV-Intro"));
	ULevel* Intro = ULevel::CreateLevel(IntroPkg, FName(TEXT("MyLevel")), nullptr, 1);
	Intro->AddToRoot();
	ASSERT_EQ(ZrActorTest::Narrow(*Intro->GetPathName()), "KRV-Intro.MyLevel");
	char Dir[] = "/tmp/zr-introshot-XXXXXX";
	ASSERT_NE(mkdtemp(Dir), nullptr);
	char Saved[4096];
	ASSERT_NE(getcwd(Saved, sizeof(Saved)), nullptr);
	ASSERT_EQ(chdir(Dir), 0);
	FFileManagerLinux Files;
	Files.SetHomeDir(TEXT(""));
	Files.Init(0);
	FFileManager* SavedFiles = GFileManager;
	GFileManager = &Files;
	UCanvas* Canvas = Viewport->Canvas;
	ASSERT_NE(Canvas, nullptr);
	FCanvasUtil* SavedBatcher = Canvas->Batcher;
	FCanvasUtil Batcher(&Viewport->BackBufferTarget, &Device->RI);
	Canvas->Batcher = &Batcher;
	const struct
	{
		const char* Case;
		UBOOL bIntroLevel, bFlag, bIntroFrame;
	} Cases[] = {{"intro", 1, 1, 1}, {"flag only", 0, 1, 0}, {"level only", 1, 0, 0}};
	for (const auto& C : Cases)
	{
		ULevel* L = C.bIntroLevel ? Intro : Level;
		Engine->GLevel = L;
		Controller->XLevel = L;
		Device->SupportsIntroMovies = C.bFlag;
		Viewport->PendingFrame = 1;
		Batcher.DrawLine(0, 0, 10, 10, FColor(1, 2, 3));
		QueueScreenShot = 1;
		GFileManager->Delete(TEXT("Shot.bmp"));
		Calls().clear();
		DrawFrame();
		EXPECT_EQ(Count("Present"), C.bIntroFrame ? 0 : 1) << C.Case;
		EXPECT_EQ(Count("Lock"), 1) << C.Case;
		// The player node's render sets the software hint once.
		EXPECT_EQ(Count("PixoSetHint 2"), C.bIntroFrame ? 0 : 1) << C.Case;
		EXPECT_EQ(Batcher.NumPrimitives, 0) << C.Case;
		EXPECT_FALSE(QueueScreenShot);
		EXPECT_GT(GFileManager->FileSize(TEXT("Shot.bmp")), 0) << C.Case;
	}
	Canvas->Batcher = SavedBatcher;
	Device->SupportsIntroMovies = 0;
	Engine->GLevel = Level;
	Controller->XLevel = Level;
	GFileManager->Delete(TEXT("Shot.bmp"));
	GFileManager = SavedFiles;
	EXPECT_EQ(chdir(Saved), 0);
	rmdir(Dir);
	Intro->RemoveFromRoot();
}

/*-----------------------------------------------------------------------------
    The mouse.
-----------------------------------------------------------------------------*/

// The first movement of a press captures the mouse only in the client's
// lone, windowed viewport of a running, unpaused level whose script shows
// no system cursor; the movement that ends a press releases it unless the
// client keeps it captured. A drag that starts or ends tells the engine
// once.
TEST_F(FClientTest, APressCapturesTheMouseOnlyWhereItMay)
{
	UMouseTestViewport* Mouse = ConstructObject<UMouseTestViewport>(UMouseTestViewport::StaticClass(), Client);
	Mouse->AddToRoot();
	APlayerReplicationInfo* Pauser =
	    ConstructObject<APlayerReplicationInfo>(APlayerReplicationInfo::StaticClass(), UObject::GetTransientPackage());
	ALevelInfo* Info = Level->GetLevelInfo();
	ASSERT_NE(Info, nullptr);
	const struct
	{
		const char* Case;
		DWORD Buttons;
		UBOOL bTwoViewports, bNoLevel, bFull, bPaused, bWindowsMouse, bCaptureMouse;
		const char* Expected;
	} Cases[] = {
	    {"press", 8, 0, 0, 0, 0, 0, 0, "1 1 1"},
	    {"press, two viewports", 8, 1, 0, 0, 0, 0, 0, ""},
	    {"press, no level", 8, 0, 1, 0, 0, 0, 0, ""},
	    {"press, full screen", 8, 0, 0, 1, 0, 0, 0, ""},
	    {"press, paused", 8, 0, 0, 0, 1, 0, 0, ""},
	    {"press, system cursor", 8, 0, 0, 0, 0, 1, 0, ""},
	    {"release", 16, 0, 0, 0, 0, 0, 0, "0 0 0"},
	    {"release, kept captured", 16, 0, 0, 0, 0, 0, 1, ""},
	    {"release, full screen", 16, 0, 0, 1, 0, 0, 0, "0 0 0"},
	    {"both, may capture", 24, 0, 0, 0, 0, 0, 0, "1 1 1"},
	    {"both, may not capture", 24, 1, 0, 0, 0, 0, 0, "0 0 0"},
	    {"both, may not capture, kept", 24, 1, 0, 0, 0, 0, 1, ""},
	    {"plain movement", 0, 0, 0, 0, 0, 0, 0, ""},
	};
	for (const auto& C : Cases)
	{
		Client->Viewports.RemoveItem(Viewport);
		if (C.bTwoViewports)
			Client->Viewports.AddItem(Viewport);
		Engine->GLevel = C.bNoLevel ? nullptr : Level;
		Mouse->bFull = C.bFull;
		Info->Pauser = C.bPaused ? Pauser : nullptr;
		Mouse->bWindowsMouseAvailable = C.bWindowsMouse;
		Client->CaptureMouse = C.bCaptureMouse;
		Mouse->Captures.clear();
		Engine->MouseDelta(Mouse, C.Buttons, 3.f, -2.f);
		const std::string Seen = Mouse->Captures.empty() ? "" : Mouse->Captures[0];
		EXPECT_LE(Mouse->Captures.size(), 1u) << C.Case;
		EXPECT_EQ(Seen, C.Expected) << C.Case;
	}
	Client->Viewports.RemoveItem(Viewport);
	Client->Viewports.AddItem(Viewport);
	Engine->GLevel = Level;
	Info->Pauser = nullptr;
	Mouse->bFull = 0;
	Mouse->bWindowsMouseAvailable = 0;
	Client->CaptureMouse = 0;

	// The drag: a change calls, the same state again does not; not while
	// the engine is stopped.
	Client->Viewports.RemoveItem(Viewport);
	Mouse->Captures.clear();
	GIsRunning = 1;
	EXPECT_FALSE(Mouse->SetDrag(1));
	EXPECT_TRUE(Mouse->SetDrag(1));
	EXPECT_EQ(Mouse->Captures, std::vector<std::string>{"1 1 1"});
	EXPECT_TRUE(Mouse->SetDrag(0));
	EXPECT_FALSE(Mouse->SetDrag(0));
	EXPECT_EQ(Mouse->Captures, (std::vector<std::string>{"1 1 1", "0 0 0"}));
	GIsRunning = 0;
	EXPECT_FALSE(Mouse->SetDrag(1));
	EXPECT_EQ(Mouse->Captures.size(), 2u);
	GIsRunning = SavedRunning;
	Client->Viewports.AddItem(Viewport);

	// The position is kept in the viewport; none given, nothing happens.
	Engine->MousePosition(Mouse, 0, 12.5f, 40.f);
	EXPECT_EQ(Mouse->WindowsMouseX, 12.5f);
	EXPECT_EQ(Mouse->WindowsMouseY, 40.f);
	Engine->MousePosition(nullptr, 0, 1.f, 1.f);

	Client->Viewports.RemoveItem(Mouse);
	Mouse->RemoveFromRoot();
	Mouse->ConditionalDestroy();
}
