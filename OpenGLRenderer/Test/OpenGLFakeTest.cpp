// The OpenGL device against the fake GL: binding, the state stack, streams,
// drawing, commands and gamma.
#include "Kit/RenderTestKit.h"
#include "TestSupport.h"
#include "ZrScriptedTexture.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

using namespace ZrRenderTest;

namespace
{
// A device bound to the fake GL, with a 640×480 test viewport and a mode
// set; the recorded calls start empty.
class OpenGLFake : public testing::Test
{
protected:
	// These members are destroyed after TearDown has run, so the fake GL, the viewport hooks and
	// the log capture are still in place while the device is being destroyed.
	FFakeGL Fake;
	FTestViewportHooks Hooks;
	ZrTest::FLogCapture Log;
	UOpenGLRenderDevice* Device = nullptr;

	// A failed ASSERT here returns at once and gtest then skips the test body, so tests can rely
	// on a device that has been initialised and has a 640x480 mode. Clearing the calls last keeps
	// the start-up traffic out of the tests' exact comparisons.
	void SetUp() override
	{
		Device = NewDevice();
		ASSERT_TRUE(Device->Init());
		ASSERT_TRUE(Device->SetRes(TestViewport(), 640, 480, 0, 4));
		Fake.Calls.clear();
	}
	void TearDown() override
	{
		// TearDown runs even when SetUp stopped early, so the pointer may still be null.
		if (Device)
			Device->ConditionalDestroy();
	}
	// Locks the device on the test viewport. Lock pushes one state, so SavedStateIndex is 1
	// afterwards, and a test must pop its own pushes before Unlock, which insists on getting back
	// to 0. The cast gives tests the GL class's own fields, such as CurrentState.
	FOpenGLRenderInterface* Lock()
	{
		FRenderInterface* RI = Device->Lock(TestViewport(), nullptr, nullptr);
		return static_cast<FOpenGLRenderInterface*>(RI);
	}
};

using Calls = std::vector<std::string>;

// Formats an expected call in the form the fake records, for calls whose arguments are named GL
// constants. Text beyond 255 characters would be cut off by snprintf.
template <typename... A> std::string CallText(const char* Fmt, A... Args)
{
	char Buf[256];
	std::snprintf(Buf, sizeof(Buf), Fmt, Args...);
	return Buf;
}

} // namespace

/*-----------------------------------------------------------------------------
    Binding.
-----------------------------------------------------------------------------*/

TEST_F(OpenGLFake, InitLooksUpEveryCoreNameOnceAndSetResNoneAgain)
{
	// SetUp ran Init and SetRes.
	INT Core = 0;
// The included list expands X once for each core function name. Each expansion checks that the
// name was looked up exactly once over both Init and SetRes, and counts it.
#define X(Name)                                                                                                        \
	EXPECT_EQ(Fake.Lookups[#Name], 1) << #Name;                                                                        \
	Core++;
#include "ZrOpenGLCoreNames.inl"
#undef X
	// Ties the name list to the constant: a name added to one without the other fails here.
	EXPECT_EQ(Core, GL_CORE_PROC_COUNT);
	EXPECT_FALSE(Log.HasPrefix("Log: OpenGL: Missing function"));
	EXPECT_TRUE(Log.Has("Log: Initializing OpenGLDrv..."));
	EXPECT_TRUE(Log.Has("Log: Enter SetRes: 640x480 Fullscreen 0"));
	EXPECT_TRUE(Log.Has("Log: GL_VENDOR     : Fake"));
}

TEST_F(OpenGLFake, ExtensionSearchIsASubstringSearch)
{
	// The list holds only the longer name, ending in 2. The shorter name is still found because it
	// is part of the longer one, and that is the behaviour the test pins down.
	Fake.Extensions = "GL_EXT_bgra GL_NV_vertex_array_range2";
	EXPECT_TRUE(Device->FindExt(TEXT("GL_NV_vertex_array_range")));
	EXPECT_TRUE(Device->FindExt(TEXT("GL_NV_vertex_array_range2")));
	EXPECT_FALSE(Device->FindExt(TEXT("GL_ARB_multisample")));
	EXPECT_TRUE(Log.Has("Log: OpenGL: Device supports: GL_NV_vertex_array_range"));
}

// An optional function that cannot be found must switch off its own extension and leave the others
// usable. The device is built by hand here because the missing name and UseVBO have to be set
// before Init.
TEST(OpenGLFakeBinding, MissingExtensionFunctionClearsOnlyItsFlag)
{
	FFakeGL Fake;
	FTestViewportHooks Hooks;
	ZrTest::FLogCapture Log;
	Fake.Missing.insert("glUnmapBufferARB");
	UOpenGLRenderDevice* Device = NewDevice();
	// With UseVBO left off the buffer object flag would be clear anyway and the test would prove
	// nothing about the missing function.
	Device->UseVBO = 1;
	Device->Init();
	Device->SetRes(TestViewport(), 640, 480, 0, 4);
	EXPECT_TRUE(Log.Has("Log: OpenGL: Missing function 'glUnmapBufferARB' for '_GL_ARB_vertex_buffer_object' support"));
	EXPECT_FALSE(UOpenGLRenderDevice::SUPPORTS_GL_ARB_vertex_buffer_object);
	EXPECT_TRUE(UOpenGLRenderDevice::SUPPORTS_GL_ARB_multitexture);
	EXPECT_TRUE(UOpenGLRenderDevice::SUPPORTS_GL_EXT_bgra);
	// Found at Init with the flag still 0: nothing was logged then.
	EXPECT_EQ(Fake.Lookups["glUnmapBufferARB"], 2);
	Device->ConditionalDestroy();
}

// EXPECT_DEATH runs its block in a child process, so neither the fake nor the changed GLog reaches
// the other tests. The log is sent to stderr because that is where gtest looks for the expected
// message.
TEST(OpenGLFakeBindingDeath, MissingCoreFunctionOrBgraIsFatal)
{
	EXPECT_DEATH(
	    {
		    FFakeGL Fake;
		    ZrTest::FStderrLog Err;
		    GLog = &Err;
		    Fake.Missing.insert("glViewport");
		    NewDevice()->Init();
	    },
	    "Missing symbols - aborting.");
	// Every core function is present this time, but the extension string lacks GL_EXT_bgra, so
	// Init passes and SetRes has to stop.
	EXPECT_DEATH(
	    {
		    FFakeGL Fake;
		    FTestViewportHooks Hooks;
		    Fake.Extensions = "GL_ARB_multitexture";
		    UOpenGLRenderDevice* Device = NewDevice();
		    Device->Init();
		    Device->SetRes(TestViewport(), 640, 480, 0, 4);
	    },
	    "GL_EXT_bgra");
}

// A refused resize makes SetRes return 0, yet the device goes on to set up the context with the
// requested size, so callers must look at the result and not at ValidContext.
TEST_F(OpenGLFake, SetResReportsAFailedResize)
{
	FTestViewportHooks::OnResize = [](DWORD, INT, INT) -> UBOOL { return 0; };
	EXPECT_FALSE(Device->SetRes(TestViewport(), 800, 600, 1, 4));
	EXPECT_EQ(FTestViewportHooks::Resizes.back(), "Resize(0x81,800,600)");
	// The context was still prepared.
	EXPECT_TRUE(Device->ValidContext);
	EXPECT_FALSE(Fake.CallsStarting("glViewport(0,0,800,600)").empty());
}

TEST_F(OpenGLFake, SetResChoosesUnitsCapsAndFlags)
{
	struct FCase
	{
		INT MaxTextureUnits, DriverUnits, Expected;
	};
	// A setting of 0 leaves the driver's 4 units, 1 is raised to 2, and 3 holds a driver with 8
	// units to 3. The upper bound is 8: a setting of 12 on a driver with 16 units still gives 8.
	const FCase Cases[] = {{0, 4, 4}, {1, 8, 2}, {8, 8, 8}, {3, 8, 3}, {12, 16, 8}};
	for (const FCase& C : Cases)
	{
		Device->MaxTextureUnits = C.MaxTextureUnits;
		// The fake answers integer queries from this table, and the device reads the unit count
		// again in each SetRes.
		Fake.Integers[GL_MAX_TEXTURE_UNITS_ARB] = C.DriverUnits;
		Device->SetRes(TestViewport(), 640, 480, 0, 4);
		EXPECT_EQ(Device->NumTextureUnits, C.Expected) << C.MaxTextureUnits << " " << C.DriverUnits;
	}
	const FRenderCaps* Caps = Device->GetRenderCaps();
	EXPECT_EQ(Caps->TerrainLayersPerPass, 1);
	EXPECT_EQ(Caps->TerrainMultiLayerPath, 0);
	EXPECT_EQ(Caps->MergeTerrainBatches, 1);
	EXPECT_EQ(Device->SupportsCubemaps, 1);
	EXPECT_EQ(Device->SupportsDecals, 1);
	EXPECT_EQ(Device->SupportsShadowBitmaps, 1) << "the driver has framebuffer objects";
	EXPECT_EQ(Device->SupportsIntroMovies, 0);
	EXPECT_EQ(GGPUVendorID, 0xEEEEu);
	// UseVBO off: buffer objects are not used even though the driver has them.
	EXPECT_FALSE(UOpenGLRenderDevice::SUPPORTS_GL_ARB_vertex_buffer_object);
	// The swap interval is set before the mode.
	EXPECT_NE(std::find(Fake.SdlCalls.begin(), Fake.SdlCalls.end(),
	                    "SetAttribute(" + std::to_string(int(SDL_GL_SWAP_CONTROL)) + ",0)"),
	          Fake.SdlCalls.end());
}

/*-----------------------------------------------------------------------------
    The state stack.
-----------------------------------------------------------------------------*/

TEST_F(OpenGLFake, LockedThenUnlockedSendsOnlyTheViewportReset)
{
	// Lock has pushed a state, so the Unlock below has exactly one to pop.
	FOpenGLRenderInterface* RI = Lock();
	EXPECT_EQ(RI->SavedStateIndex, 1);
	Fake.Calls.clear();
	Device->Unlock(RI);
	// The restored viewport is an empty rectangle at the origin. It is sent while the flip still
	// applies, so its y becomes 480 - 0 - 0 = 480.
	EXPECT_EQ(Fake.Calls, (Calls{"glViewport(0,480,0,0)", "glScissor(0,480,0,0)"}));
	EXPECT_EQ(RI->SavedStateIndex, 0);
	// The matrices and lights are left marked as changed even though Unlock sent neither of them.
	EXPECT_EQ(RI->MatricesChanged, 3u);
	EXPECT_TRUE(RI->LightsChanged);
}

TEST_F(OpenGLFake, CullModesAndTheirRestore)
{
	struct FCase
	{
		INT Mode;
		Calls Sent;
		Calls OnPop; // restoring the default mode 2
	};
	// Setting mode 2 sends a call although it is already the current mode: SetCullMode does not
	// filter, while PopState does. Mode 7 is not one of the handled modes, so nothing is sent, but
	// it is stored; the pop therefore sees a difference and sends the default again.
	const FCase Cases[] = {
	    {0, {"glEnable(0xB44)", "glCullFace(0x405)"}, {"glDisable(0xB44)"}},
	    {1, {"glEnable(0xB44)", "glCullFace(0x404)"}, {"glDisable(0xB44)"}},
	    {2, {"glDisable(0xB44)"}, {}},
	    {7, {}, {"glDisable(0xB44)"}},
	};
	FOpenGLRenderInterface* RI = Lock();
	for (const FCase& C : Cases)
	{
		RI->PushState();
		// Cleared once after the push and again before the pop, so that each comparison sees the
		// calls of one step alone.
		Fake.Calls.clear();
		RI->SetCullMode(static_cast<ECullMode>(C.Mode));
		EXPECT_EQ(Fake.Calls, C.Sent) << C.Mode;
		EXPECT_EQ(INT(RI->CurrentState->CullMode), C.Mode);
		Fake.Calls.clear();
		RI->PopState();
		EXPECT_EQ(Fake.Calls, C.OnPop) << C.Mode;
	}
	Device->Unlock(RI);
}

// PopState compares the state being dropped with the one being restored and sends GL only the
// groups that differ. A redundant call would fail these exact comparisons, just as a missing one
// would.
TEST_F(OpenGLFake, PopStateResendsOnlyWhatDiffers)
{
	struct FCase
	{
		const char* Name;
		void (*Change)(FOpenGLRenderInterface*);
		Calls OnPop;
	};
	// The expected viewport is the full 640x480 one; flipped, its y is 480 - 0 - 480 = 0. A
	// changed transform costs no GL call at the pop itself.
	const FCase Cases[] = {
	    {"nothing", [](FOpenGLRenderInterface*) {}, {}},
	    {"zbias", [](FOpenGLRenderInterface* RI) { RI->SetZBias(4); }, {"glPolygonOffset(0,0)"}},
	    {"viewport",
	     [](FOpenGLRenderInterface* RI) { RI->SetViewport(0, 0, 10, 10); },
	     {"glViewport(0,0,640,480)", "glScissor(0,0,640,480)"}},
	    {"fog",
	     [](FOpenGLRenderInterface* RI) { RI->SetDistanceFog(1, 10, 100, FColor(255, 0, 0)); },
	     {"glDisable(0xB60)"}},
	    {"alpha",
	     [](FOpenGLRenderInterface* RI) {
		     // The fields are written directly, with no GL call made. This shows that PopState
		     // judges by the stored state and not by what was last sent.
		     RI->CurrentState->AlphaTest = 1;
		     RI->CurrentState->AlphaRef = 128;
	     },
	     {"glAlphaFunc(0x204,0)", "glDisable(0xBC0)"}},
	    {"depth",
	     [](FOpenGLRenderInterface* RI) {
		     RI->CurrentState->ZTest = 0;
		     RI->CurrentState->ZWrite = 0;
	     },
	     {"glDepthFunc(0x203)", "glDepthMask(1)"}},
	    {"transform", [](FOpenGLRenderInterface* RI) { RI->SetTransform(TT_LocalToWorld, FMatrix::Identity); }, {}},
	};
	FOpenGLRenderInterface* RI = Lock();
	for (const FCase& C : Cases)
	{
		RI->PushState();
		C.Change(RI);
		Fake.Calls.clear();
		RI->PopState();
		EXPECT_EQ(Fake.Calls, C.OnPop) << C.Name;
	}
	Device->Unlock(RI);
}

// A positive bias becomes a negative offset for both arguments: 3 sends (-3,-3) and -2 sends
// (2,2). With OldRadeonZBias set, a bias of 3 sends -255 as the second argument, while 0 still
// gives (0,0).
TEST_F(OpenGLFake, ZBiasSendsNegatedOffsets)
{
	struct FCase
	{
		INT Bias;
		UBOOL OldRadeon;
		const char* Sent;
	};
	const FCase Cases[] = {{0, 0, "glPolygonOffset(0,0)"}, {3, 0, "glPolygonOffset(-3,-3)"},
	                       {-2, 0, "glPolygonOffset(2,2)"},   {0, 1, "glPolygonOffset(0,0)"},
	                       {3, 1, "glPolygonOffset(-3,-255)"}};
	FOpenGLRenderInterface* RI = Lock();
	for (const FCase& C : Cases)
	{
		Device->OldRadeonZBias = C.OldRadeon;
		Fake.Calls.clear();
		RI->SetZBias(C.Bias);
		EXPECT_EQ(Fake.Calls, Calls{C.Sent}) << C.Bias;
		// The state keeps the bias as it was asked for. The negated values exist only in the GL
		// call.
		EXPECT_EQ(RI->CurrentState->ZBias, C.Bias);
	}
	RI->SetZBias(0);
	Device->Unlock(RI);
}

TEST_F(OpenGLFake, ViewportFlipsOnlyWhileLocked)
{
	// The interface belongs to the device and Lock hands out this same object, so RI stays valid
	// across the Lock below.
	FOpenGLRenderInterface* RI = Device->RenderInterface;
	RI->SetViewport(5, 10, 100, 50);
	EXPECT_EQ(Fake.Calls, (Calls{"glViewport(5,10,100,50)", "glScissor(5,10,100,50)"}));
	Lock();
	Fake.Calls.clear();
	RI->SetViewport(5, 10, 100, 50);
	// GL counts rows from the bottom and callers count from the top, so while locked y is turned:
	// 480 - 10 - 50 = 420.
	EXPECT_EQ(Fake.Calls, (Calls{"glViewport(5,420,100,50)", "glScissor(5,420,100,50)"}));
	// The state must hold the unflipped y. PopState sends it through the flip again, and a stored
	// 420 would be turned a second time.
	EXPECT_EQ(RI->CurrentState->ViewportY, 10);
	Device->Unlock(RI);
}

TEST_F(OpenGLFake, NoRenderTargetDrawsOnTheScreen)
{
	FOpenGLRenderInterface* RI = Lock();
	RI->PushState();
	// A null target is a valid request that means the screen, so it answers 1; targets that cannot
	// be made answer 0.
	EXPECT_TRUE(RI->SetRenderTarget(nullptr));
	EXPECT_EQ(Fake.BoundFramebuffer, 0u);
	Fake.Calls.clear();
	RI->Clear(1, FColor(255, 0, 0), 0, 1.0f, 1, 0);
	// No stencil in use: only the colour clear.
	EXPECT_EQ(Fake.Calls, (Calls{"glClearColor(1,0,0,1)", "glClear(0x4000)"}));
	RI->PopState();
	Device->Unlock(RI);
}

TEST_F(OpenGLFake, RenderTargetsDrawIntoFramebufferObjects)
{
	// The device keeps what it makes for a target under the target's id, so the same object is
	// used throughout to exercise reuse, renewal and reading back.
	FAuxRenderTarget Target(64, 32, TEXF_RGBA8);
	FOpenGLRenderInterface* RI = Lock();
	RI->PushState();
	Fake.Calls.clear();
	ASSERT_TRUE(RI->SetRenderTarget(&Target));
	// An RGBA8 texture, a framebuffer object and a depth-stencil buffer of
	// the target's size, checked and bound; the windings turn over.
	EXPECT_EQ(Fake.CallsStarting("glGenFramebuffersEXT").size(), 1u);
	EXPECT_EQ(Fake.CallsStarting("glRenderbufferStorageEXT"),
	          (Calls{CallText("glRenderbufferStorageEXT(0x%X,0x%X,64,32)", GL_RENDERBUFFER_EXT, GL_DEPTH24_STENCIL8_EXT)}));
	EXPECT_EQ(Fake.CallsStarting("glTexImage2D"),
	          (Calls{CallText("glTexImage2D(0xDE1,0,0x%X,64,32,0,0x%X,0x1401)", GL_RGBA8, GL_BGRA)}));
	EXPECT_EQ(Fake.CallsStarting("glCheckFramebufferStatusEXT").size(), 1u);
	EXPECT_NE(Fake.BoundFramebuffer, 0u);
	// Drawing into the framebuffer object is upside down compared with the screen, so front faces
	// wind the other way and the front face setting has to change with the target.
	EXPECT_EQ(Fake.CallsStarting("glFrontFace"), (Calls{CallText("glFrontFace(0x%X)", GL_CW)}));
	// Kept so that the second bind can be shown to reuse this very object.
	const GLuint Framebuffer = Fake.BoundFramebuffer;
	// Its rows count from the top: no flip of the viewport.
	Fake.Calls.clear();
	RI->SetViewport(5, 10, 20, 8);
	// The y of 10 goes through unchanged. Flipped within the target's 32 rows it would have been
	// 32 - 10 - 8 = 14.
	EXPECT_EQ(Fake.Calls, (Calls{"glViewport(5,10,20,8)", "glScissor(5,10,20,8)"}));
	// Clears and draws reach it.
	Fake.Calls.clear();
	RI->Clear(1, FColor(0, 255, 0), 0, 1.0f, 0, 0);
	// The opening bracket in the prefix keeps glClearColor out of the count.
	EXPECT_EQ(Fake.CallsStarting("glClear(").size(), 1u);
	// Popping goes back to the screen.
	RI->PopState();
	EXPECT_EQ(Fake.BoundFramebuffer, 0u);
	// Popping must also put the winding back, or everything drawn on the screen afterwards would
	// be culled the wrong way round.
	EXPECT_EQ(Fake.CallsStarting("glFrontFace").back(), CallText("glFrontFace(0x%X)", GL_CCW));

	// The same target again: found by its id. A new revision or size makes
	// it afresh.
	RI->PushState();
	Fake.Calls.clear();
	ASSERT_TRUE(RI->SetRenderTarget(&Target));
	EXPECT_TRUE(Fake.CallsStarting("glGenFramebuffersEXT").empty());
	EXPECT_EQ(Fake.BoundFramebuffer, Framebuffer);
	RI->PopState();
	// A raised revision marks the stored framebuffer as out of date. The next bind deletes it and
	// makes one new, so the count of live objects does not grow.
	Target.Revision++;
	RI->PushState();
	Fake.Calls.clear();
	ASSERT_TRUE(RI->SetRenderTarget(&Target));
	EXPECT_EQ(Fake.CallsStarting("glGenFramebuffersEXT").size(), 1u);
	EXPECT_EQ(Fake.CallsStarting("glDeleteFramebuffersEXT").size(), 1u);
	RI->PopState();
	Device->Unlock(RI);

	// A frame that pops its target is read from the screen.
	std::vector<FColor> Pixels(640 * 480);
	Fake.Calls.clear();
	Device->ReadPixels(TestViewport(), Pixels.data(), 0);
	EXPECT_EQ(Fake.CallsStarting("glReadPixels"), (Calls{"glReadPixels(0,0,640,480,0x80E1,0x1401)"}));

	// One that ends drawing into it is read from its framebuffer object, as
	// it is stored (top row first).
	RI = Lock();
	// No PushState this time: the target goes into the state that Lock pushed, so it is still
	// current when Unlock ends the frame. That is what makes ReadPixels choose the framebuffer
	// object.
	ASSERT_TRUE(RI->SetRenderTarget(&Target));
	Device->Unlock(RI);
	// Unlock goes back to the screen even so; the device has to remember the frame's target
	// separately for the read.
	EXPECT_EQ(Fake.BoundFramebuffer, 0u);
	Fake.Calls.clear();
	Device->ReadPixels(TestViewport(), Pixels.data(), 0);
	EXPECT_EQ(Fake.CallsStarting("glReadPixels"), (Calls{"glReadPixels(0,0,64,32,0x80E1,0x1401)"}));
	EXPECT_EQ(Pixels[0].R, 0);
	// The red value tells which row a pixel came from. Row 31 is the target's last and is found at
	// 640 * 31, because the output keeps the viewport's 640 pixels a row although the target is 64
	// wide.
	EXPECT_EQ(Pixels[640 * 31].R, 31);
	// Reading binds the target's framebuffer for a moment and must leave the screen bound.
	EXPECT_EQ(Fake.BoundFramebuffer, 0u);
}

// The first two cases fail on size alone, as the fake would report their framebuffers complete. In
// the third the size is fine and the reported status is the reason for refusal.
TEST_F(OpenGLFake, TargetsTheDeviceCannotMakeAnswerZero)
{
	FOpenGLRenderInterface* RI = Lock();
	struct FCase
	{
		const char* Name;
		INT W, H;
		GLenum Status;
	} Cases[] = {
	    {"empty", 0, 0, GL_FRAMEBUFFER_COMPLETE_EXT},
	    {"beyond the largest texture", 4096, 16, GL_FRAMEBUFFER_COMPLETE_EXT},
	    {"incomplete", 16, 16, GL_FRAMEBUFFER_UNSUPPORTED_EXT},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FAuxRenderTarget Target(C.W, C.H, TEXF_RGBA8);
		// The fake returns this value when the device asks whether the framebuffer is complete.
		Fake.FramebufferStatus = C.Status;
		RI->PushState();
		EXPECT_FALSE(RI->SetRenderTarget(&Target));
		EXPECT_EQ(Fake.BoundFramebuffer, 0u);
		// A refused target must not stay in the state, or a later pop or clear would act on a
		// framebuffer that was never made.
		EXPECT_EQ(RI->CurrentState->RenderTarget, nullptr);
		// Drawing goes on to the screen.
		Fake.Calls.clear();
		RI->Clear(1, FColor(255, 0, 0), 0, 1.0f, 0, 0);
		EXPECT_EQ(Fake.Calls, (Calls{"glClearColor(1,0,0,1)", "glClear(0x4000)"}));
		RI->PopState();
	}
	Device->Unlock(RI);
}

TEST(OpenGLFakeWithheld, WithoutFramebuffersTargetsAnswerZero)
{
	FFakeGL Fake;
	// Has to come before Init and SetRes, which look up the functions and decide what is
	// supported.
	Fake.WithholdFramebuffers();
	FTestViewportHooks Hooks;
	ZrTest::FLogCapture Log;
	UOpenGLRenderDevice* Device = NewDevice();
	ASSERT_TRUE(Device->Init());
	ASSERT_TRUE(Device->SetRes(TestViewport(), 640, 480, 0, 4));
	auto* RI = static_cast<FOpenGLRenderInterface*>(Device->Lock(TestViewport(), nullptr, nullptr));
	FAuxRenderTarget Target(64, 32, TEXF_RGBA8);
	Fake.Calls.clear();
	EXPECT_FALSE(RI->SetRenderTarget(&Target));
	// The refusal comes before any GL object is made, so there is nothing to clean up.
	EXPECT_TRUE(Fake.CallsStarting("glGenFramebuffersEXT").empty());
	RI->Clear(1, FColor(255, 0, 0), 0, 1.0f, 0, 0);
	EXPECT_EQ(Fake.CallsStarting("glClear("), (Calls{"glClear(0x4000)"}));
	Device->Unlock(RI);
	Device->ConditionalDestroy();
}

// A viewport object for the scripted texture's paints (the kit's hooks
// answer for it).
class UFakePaintTestClient : public UClient
{
	DECLARE_CLASS(UFakePaintTestClient, UClient, CLASS_Transient, OpenGLFakeTest)
public:
	UFakePaintTestClient() {}
};
IMPLEMENT_CLASS(UFakePaintTestClient)
class UFakePaintTestViewport : public UViewport
{
	DECLARE_CLASS(UFakePaintTestViewport, UViewport, CLASS_Transient, OpenGLFakeTest)
public:
	UFakePaintTestViewport() {}
	void ReadInput(FLOAT) override {}
};
IMPLEMENT_CLASS(UFakePaintTestViewport)

TEST(OpenGLFakeWithheld, AScriptedTexturesRefusedPaintIsNeverTriedAgain)
{
	FFakeGL Fake;
	Fake.WithholdFramebuffers();
	FTestViewportHooks Hooks;
	ZrTest::FLogCapture Log;
	EnsureRenderObjects();
	// The hooks are saved and put back around the construction of the viewport, so the device
	// below gets the kit's answers whatever the constructor does to them.
	const FRenderViewportHooks KitHooks = GRenderViewportHooks;
	UViewport* Viewport = ConstructObject<UFakePaintTestViewport>(
	    UFakePaintTestViewport::StaticClass(),
	    ConstructObject<UFakePaintTestClient>(UFakePaintTestClient::StaticClass(), UObject::GetTransientPackage()));
	GRenderViewportHooks = KitHooks;
	UOpenGLRenderDevice* Device = NewDevice();
	ASSERT_TRUE(Device->Init());
	ASSERT_TRUE(Device->SetRes(Viewport, 640, 480, 0, 4));
	Viewport->RenDev = Device;
	FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
	// Wraps the real interface: calls are counted and passed on. The texture paints through the
	// viewport's FrameInterface, so pointing that at the wrapper makes its calls visible here.
	FCountingRenderInterface Counting(*RI);
	Viewport->FrameInterface = &Counting;
	UScriptedTexture* T =
	    ConstructObject<UScriptedTexture>(UScriptedTexture::StaticClass(), UObject::GetTransientPackage());
	T->SetSize(64, 32);
	T->Get(0.0, Viewport);
	// The first Get tries to paint and is refused. The flag records the refusal and is what holds
	// back later attempts.
	EXPECT_TRUE(T->bRenderTargetFailed);
	EXPECT_EQ(Counting.Count("SetRenderTarget"), 1);
	// The paint gives up half way, so it must still pop what it pushed; otherwise Unlock would
	// stop on an unbalanced stack.
	EXPECT_EQ(Counting.Count("PushState"), Counting.Count("PopState"));
	// A new size, the device drawing with it (its material setup asks for
	// it) and a flush: never painted again.
	T->SetSize(32, 32);
	Device->Flush(Viewport);
	T->Get(0.0, Viewport);
	Counting.SetMaterial(T, nullptr, nullptr, nullptr);
	// The count covers the whole test, so 1 means that nothing after the first Get tried again.
	EXPECT_EQ(Counting.Count("SetRenderTarget"), 1);
	EXPECT_TRUE(Fake.CallsStarting("glGenFramebuffersEXT").empty());
	// Unlock gets the device's own interface, not the counting wrapper around it.
	Device->Unlock(RI);
	// The wrapper lives on this function's stack and the device is about to be destroyed, while
	// the viewport object lives on. Both pointers are cleared so that it does not keep dangling
	// ones.
	Viewport->FrameInterface = nullptr;
	Viewport->RenDev = nullptr;
	Device->ConditionalDestroy();
}

TEST(OpenGLFakeStackDeath, OverflowUnderflowAndUnbalancedPushesAreFatal)
{
	// Builds a locked device and runs Body on it, all inside the death test's child process. Body
	// is a plain function pointer, so the lambdas passed in cannot capture and receive the device
	// and interface as arguments.
	auto Run = [](void (*Body)(UOpenGLRenderDevice*, FOpenGLRenderInterface*)) {
		FFakeGL Fake;
		FTestViewportHooks Hooks;
		ZrTest::FStderrLog Err;
		GLog = &Err;
		UOpenGLRenderDevice* Device = NewDevice();
		Device->Init();
		Device->SetRes(TestViewport(), 640, 480, 0, 4);
		auto* RI = static_cast<FOpenGLRenderInterface*>(Device->Lock(TestViewport(), nullptr, nullptr));
		Body(Device, RI);
	};
	// Lock leaves the index at 1 and 126 pushes bring it to 127. The next push would need 128 to
	// be below the limit, and fails. The printed line must come before the assertion text in the
	// pattern, which proves that the first 126 pushes went through.
	EXPECT_DEATH(Run([](UOpenGLRenderDevice*, FOpenGLRenderInterface* RI) {
		             // Locked pushed once: 126 more fit, the 127th does not.
		             for (INT i = 0; i < 126; i++)
			             RI->PushState();
		             fprintf(stderr, "pushed 126\n");
		             RI->PushState();
	             }),
	             "pushed 126(.|\n)*SavedStateIndex\\+1 < MAX_STATESTACKDEPTH");
	// The extra push leaves the index at 2, so Unlock's own pop reaches 1 and not 0.
	EXPECT_DEATH(Run([](UOpenGLRenderDevice* D, FOpenGLRenderInterface* RI) {
		             RI->PushState();
		             D->Unlock(RI);
	             }),
	             "SavedStateIndex == 0");
	// The first pop takes away the state that Lock pushed; the second finds nothing left to pop.
	EXPECT_DEATH(Run([](UOpenGLRenderDevice*, FOpenGLRenderInterface* RI) {
		             RI->PopState();
		             RI->PopState();
	             }),
	             "PopState stack underflow");
}

// Saved states share material states by reference count, and a state nobody refers to goes back to
// a pool for reuse instead of being freed.
TEST_F(OpenGLFake, MaterialStatesArePooledAcrossPushAndPop)
{
	FOpenGLRenderInterface* RI = Lock();
	INT Passes = 0;
	RI->SetMaterial(nullptr, nullptr, nullptr, &Passes);
	EXPECT_EQ(Passes, 1);
	FOpenGLMaterialState* First = RI->CurrentState->MaterialStates[0];
	RI->PushState();
	// Pushing copies the pointer, not the material state, so two saved states now refer to it.
	EXPECT_EQ(First->RefCount, 2);
	RI->SetMaterial(nullptr, nullptr, nullptr, nullptr);
	// A material state that is shared must not be overwritten: SetMaterial moves the current state
	// to another one and leaves First to the saved state.
	EXPECT_EQ(First->RefCount, 1);
	RI->PopState();
	// The pop drops the only reference to the second material state, which returns to the pool.
	EXPECT_EQ(RI->MaterialStatePool.Num(), 1);
	RI->SetMaterial(nullptr, nullptr, nullptr, nullptr);
	// One state is taken from the pool and the replaced one goes back, so repeated material
	// changes do not make the pool grow.
	EXPECT_EQ(RI->MaterialStatePool.Num(), 1);
	Device->Unlock(RI);
}

/*-----------------------------------------------------------------------------
    Streams and index buffers.
-----------------------------------------------------------------------------*/

TEST_F(OpenGLFake, DynamicAppendRoundsTheTailToTheStride)
{
	struct FCase
	{
		INT Tail, Size, Stride, Expected, ExpectedTail;
	};
	// Expected is the index of the first new vertex, not a byte offset. The tail of 50 rounds up
	// to 72, which is vertex 72 / 24 = 3, and the new tail is 72 + 2400 = 2472. A tail of 64000
	// rounds to 64008, and 64008 + 2400 = 66408 is more than the 65536 bytes there are.
	const FCase Cases[] = {
	    {50, 2400, 24, 3, 2472},      // 100 vertices after a 50-byte tail go to offset 72
	    {0, 2400, 24, 0, 2400},       //
	    {50, -2400, 24, 0, 2400},     // a negative size restarts at 0
	    {64000, 2400, 24, 0, 2400},   // does not fit: restarts
	    {0, 48, 12, 0, 48},           //
	};
	for (const FCase& C : Cases)
	{
		FOpenGLVertexStreamARB_VA Stream(Device, 0, 1);
		Stream.Reallocate(65536);
		// Set by hand to stand for earlier appends that ended at this byte.
		Stream.Tail = C.Tail;
		FTestVertexStream Source;
		Source.Size = C.Size;
		Source.Stride = C.Stride;
		EXPECT_EQ(Stream.AddVertices(&Source), C.Expected) << C.Tail << " " << C.Size;
		EXPECT_EQ(Stream.Tail, C.ExpectedTail);
	}
}

TEST_F(OpenGLFake, VertexIndicesStayBelow65536)
{
	FOpenGLVertexStreamARB_VA Stream(Device, 0, 1);
	// A megabyte is plenty in bytes, as 260000 + 4000 fits easily. The vertices would however run
	// from 65000 to 65999, past what a 16-bit index can reach, so the stream restarts at vertex 0.
	Stream.Reallocate(1 << 20);
	FTestVertexStream Source;
	Source.Stride = 4;
	Source.Size = 4 * 1000;
	Stream.Tail = 4 * 65000;
	EXPECT_EQ(Stream.AddVertices(&Source), 0);
}

TEST_F(OpenGLFake, SmallIndexBuffersAreCachedAsOneIndex)
{
	// Sizes below one 16-bit index are raised to 2 bytes, so even an empty index buffer has
	// storage behind it.
	for (INT Bytes : {0, 1, 2})
	{
		struct FOdd : FTestIndexBuffer
		{
			INT Bytes = 0;
			INT GetSize() override { return Bytes; }
			// Fills just the bytes that GetSize promised, which can be fewer than the cache has
			// set aside.
			void GetContents(void* Data) override { std::memset(Data, 0x7, Bytes); }
		} Source;
		// A local struct cannot use the loop variable of the function around it, so the size is
		// handed over through the member of the same name.
		Source.Bytes = Bytes;
		FOpenGLIndexBufferARB Cached(Device, Source.CacheId, 0);
		Cached.Cache(&Source);
		EXPECT_EQ(Cached.CachedSize, 2) << Bytes;
		EXPECT_EQ(Cached.Data.Num(), 2);
	}
}

TEST(OpenGLResources, QuadIndexBufferAndDynamicVertexLayout)
{
	FQuadIndexBuffer Quads;
	// 0xFFFC is 65532 bytes, or 32766 indices, which makes 5461 quads of six indices. The last
	// quad starts at vertex 5460 * 4 = 21840, as checked below.
	ASSERT_EQ(Quads.GetSize(), 0xFFFC);
	std::vector<_WORD> I(Quads.GetSize() / 2);
	Quads.GetContents(I.data());
	EXPECT_EQ((std::vector<_WORD>(I.begin(), I.begin() + 12)),
	          (std::vector<_WORD>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
	EXPECT_EQ((std::vector<_WORD>(I.end() - 6, I.end())),
	          (std::vector<_WORD>{21840, 21841, 21842, 21840, 21842, 21843}));
	// The low byte of a cache id tells the kind of resource; the bits above it are a running
	// number.
	EXPECT_EQ(Quads.GetCacheId() & 0xFF, 0xE2u);

	FDynVertStream Dyn;
	EXPECT_EQ(Dyn.GetCacheId() & 0xFF, 0xE1u);
	// Three bits are set in 0x15, so three components must come back, in the order in which they
	// lie in the vertex.
	Dyn.ComponentFlags = 0x15;
	FVertexComponent C[8];
	ASSERT_EQ(Dyn.GetComponents(C), 3);
	EXPECT_EQ(C[0].Function, FVF_Position);
	EXPECT_EQ(C[1].Function, FVF_Diffuse);
	EXPECT_EQ(C[1].Type, CT_Color);
	EXPECT_EQ(C[2].Function, FVF_TexCoord0);
	// Starts as a non-null pointer, so the null checked below can only have come from the call.
	void* Raw = &Dyn;
	Dyn.GetRawStreamData(&Raw, 0);
	EXPECT_EQ(Raw, nullptr);
}

TEST(OpenGLResources, ColoursAreReorderedForGL)
{
	// A vertex is 16 bytes: 12 of position and then the colour, which is why the tests look at
	// offset 12.
	const FVertexComponent Layout[] = {FVertexComponent(CT_Float3, FVF_Position), FVertexComponent(CT_Color, FVF_Diffuse)};
	BYTE Data[32] = {};
	for (INT v = 0; v < 2; v++)
	{
		BYTE* C = Data + v * 16 + 12;
		C[0] = 1, C[1] = 2, C[2] = 3, C[3] = 4;
	}
	// The layout tells the function where the colours are. It exchanges the first and third byte
	// of each, so 1,2,3,4 becomes 3,2,1,4, and the fourth byte stays where it was. The 32 bytes at
	// a stride of 16 make two vertices.
	appOpenGLReorderColors(Data, 32, 16, Layout, 2);
	for (INT v = 0; v < 2; v++)
	{
		const BYTE* C = Data + v * 16 + 12;
		EXPECT_EQ((std::vector<BYTE>(C, C + 4)), (std::vector<BYTE>{3, 2, 1, 4}));
	}
}

TEST_F(OpenGLFake, LockDynBufferGrantsWhatTheQuadBufferCanIndex)
{
	FOpenGLRenderInterface* RI = Lock();
	struct FCase
	{
		INT Asked, Stride, Granted;
	};
	// A request for 30000 vertices is cut to 21843, which is also the highest vertex number in the
	// quad index buffer. Counts of zero or less and a stride of zero are granted nothing. Callers
	// must therefore write only as many vertices as the return value says.
	const FCase Cases[] = {{30000, 24, 21843}, {0, 24, 0}, {-5, 24, 0}, {10, 0, 0}, {100, 24, 100}};
	for (const FCase& C : Cases)
	{
		// Any non-null value will do: a refused lock has to overwrite it with null, so that a
		// caller's old pointer cannot be taken for a buffer.
		BYTE* Buffer = reinterpret_cast<BYTE*>(RI);
		EXPECT_EQ(RI->LockDynBuffer(&Buffer, C.Asked, C.Stride, 0x1), C.Granted) << C.Asked;
		EXPECT_EQ(Buffer == nullptr, C.Granted == 0);
	}
	Device->Unlock(RI);
}

TEST_F(OpenGLFake, DrawCallsByPrimitiveType)
{
	struct FCase
	{
		INT Type, Primitives;
		Calls Drawn;
	};
	// The vertex count follows from the primitives: a list of 2 triangles needs 2 * 3 = 6, a strip
	// of 10 needs 10 + 2 = 12, a fan of 3 needs 3 + 2 = 5 and 4 lines need 8. Type 5 is none of
	// the known types and draws nothing.
	const FCase Cases[] = {
	    {PT_TriangleList, 2, {"glDrawArrays(0x4,0,6)"}},  {PT_TriangleStrip, 10, {"glDrawArrays(0x5,0,12)"}},
	    {PT_TriangleFan, 3, {"glDrawArrays(0x6,0,5)"}},   {PT_PointList, 4, {"glDrawArrays(0x0,0,4)"}},
	    {PT_LineList, 4, {"glDrawArrays(0x1,0,8)"}},      {5, 10, {}},
	};
	FOpenGLRenderInterface* RI = Lock();
	RI->SetMaterial(nullptr, nullptr, nullptr, nullptr);
	FTestVertexStream Source;
	Source.Stride = 12;
	Source.Size = 12 * 64;
	FVertexStream* Streams[] = {&Source};
	// The result is the number of bytes uploaded: 768 the first time, and 0 the second time
	// because the stream is already cached.
	EXPECT_EQ(RI->SetVertexStreams(VS_FixedFunction, Streams, 1), 12 * 64);
	EXPECT_EQ(RI->SetVertexStreams(VS_FixedFunction, Streams, 1), 0);
	for (const FCase& C : Cases)
	{
		Fake.Calls.clear();
		RI->DrawPrimitive(static_cast<EPrimitiveType>(C.Type), 0, C.Primitives, 0, 0);
		EXPECT_EQ(Fake.CallsStarting("glDraw"), C.Drawn) << C.Type;
	}
	Device->Unlock(RI);
}

TEST_F(OpenGLFake, DynamicQuadsDrawFromTheQuadIndexBuffer)
{
	FOpenGLRenderInterface* RI = Lock();
	RI->SetMaterial(nullptr, nullptr, nullptr, nullptr);
	BYTE* Buffer = nullptr;
	// Twelve vertices make three quads, which use vertices 0 to 11 and 3 * 6 = 18 indices.
	ASSERT_EQ(RI->LockDynBuffer(&Buffer, 12, 16, 0x5), 12);
	Fake.Calls.clear();
	RI->DrawDynQuads(3);
	const Calls Drawn = Fake.CallsStarting("glDrawRangeElements");
	ASSERT_EQ(Drawn.size(), 1u);
	// Searching backwards from position 0 can only match at the start, so this is a prefix test.
	// The last argument is left out of the comparison.
	EXPECT_EQ(Drawn[0].rfind("glDrawRangeElements(0x4,0,11,18,0x1403,", 0), 0u) << Drawn[0];

	// More quads than were lent: only the lent ones are drawn.
	ASSERT_EQ(RI->LockDynBuffer(&Buffer, 8, 16, 0x5), 8);
	Fake.Calls.clear();
	// Eight vertices were lent, which is two quads: vertices 0 to 7 and 12 indices, however many
	// quads are asked for.
	RI->DrawDynQuads(1000);
	EXPECT_EQ(Fake.CallsStarting("glDrawRangeElements")[0].rfind("glDrawRangeElements(0x4,0,7,12,", 0), 0u);
	Device->Unlock(RI);
}

// DrawQuads draws no more quads than the bound stream holds from its first
// vertex on, and no more than the quad index buffer indexes.
TEST_F(OpenGLFake, QuadsStopAtTheBoundStreamsEnd)
{
	FOpenGLRenderInterface* RI = Lock();
	RI->SetMaterial(nullptr, nullptr, nullptr, nullptr);
	struct FCase
	{
		const char* Name;
		INT Vertices, FirstVertex, Quads;
		const char* Drawn; // the call's start, null for none
	} const Cases[] = {
	    {"short stream", 8, 0, 100000, "glDrawRangeElements(0x4,0,7,12,"},
	    {"from a later vertex", 40, 8, 100, "glDrawRangeElements(0x4,0,31,48,"},
	    {"a part quad is not drawn", 42, 0, 100, "glDrawRangeElements(0x4,0,39,60,"},
	    {"long stream: the index buffer bounds", 100000, 0, 100000, "glDrawRangeElements(0x4,0,21843,32766,"},
	    {"first vertex past the end", 8, 8, 1, nullptr},
	    {"negative first vertex", 8, -4, 1, nullptr},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FTestVertexStream Source;
		Source.Stride = 12;
		Source.Size = 12 * C.Vertices;
		FVertexStream* Streams[] = {&Source};
		RI->SetVertexStreams(VS_FixedFunction, Streams, 1);
		Fake.Calls.clear();
		RI->DrawQuads(C.FirstVertex, C.Quads);
		const Calls Drawn = Fake.CallsStarting("glDrawRangeElements");
		// With a first vertex outside the stream there must be no call at all, not one with a
		// count of zero.
		if (!C.Drawn)
		{
			EXPECT_TRUE(Drawn.empty());
			continue;
		}
		ASSERT_EQ(Drawn.size(), 1u);
		EXPECT_EQ(Drawn[0].rfind(C.Drawn, 0), 0u) << Drawn[0];
	}
	// Nothing bound: nothing drawn.
	RI->SetVertexStreams(VS_FixedFunction, nullptr, 0);
	Fake.Calls.clear();
	RI->DrawQuads(0, 10);
	EXPECT_TRUE(Fake.CallsStarting("glDraw").empty());
	Device->Unlock(RI);
}

// A stride of zero gives no vertex count, so both ways of binding a stream must refuse it before
// anything is cached or the state is changed.
TEST_F(OpenGLFake, ZeroStrideStreamsAreRefused)
{
	FOpenGLRenderInterface* RI = Lock();
	FTestVertexStream Source;
	Source.Stride = 0;
	Source.Size = 100;
	FVertexStream* Streams[] = {&Source};
	EXPECT_EQ(RI->SetVertexStreams(VS_FixedFunction, Streams, 1), 0);
	EXPECT_EQ(RI->SetDynamicStream(VS_FixedFunction, &Source), 0);
	EXPECT_EQ(RI->CurrentState->NumStreams, 0);
	EXPECT_FALSE(Device->ResourceCached(Source.CacheId));
	EXPECT_TRUE(Log.HasPrefix("Log: OpenGL: refusing a vertex stream")) << ::testing::PrintToString(Log.NarrowLines());
	Device->Unlock(RI);
}

TEST_F(OpenGLFake, ResourceCacheFindsFlushesAndReports)
{
	FOpenGLRenderInterface* RI = Lock();
	FTestVertexStream A, B;
	// Both streams are uploaded in one call. The different cache ids keep them apart although
	// their sizes are equal.
	A.Size = B.Size = 240;
	FVertexStream* Streams[] = {&A, &B};
	RI->SetVertexStreams(VS_FixedFunction, Streams, 2);
	FTestIndexBuffer I;
	I.Indices = {0, 1, 2};
	RI->SetIndexBuffer(&I, 0);
	Device->Unlock(RI);
	EXPECT_TRUE(Device->ResourceCached(A.CacheId));
	EXPECT_TRUE(Device->ResourceCached(I.CacheId));
	EXPECT_EQ(Device->GetCachedResource(B.CacheId)->GetVertexStream()->CachedSize, 240);
	// Only the resource with this id may go; its neighbour and the index buffer stay cached.
	Device->FlushResource(A.CacheId);
	EXPECT_FALSE(Device->ResourceCached(A.CacheId));
	EXPECT_TRUE(Device->ResourceCached(B.CacheId));

	ZrTest::FLogCapture Out;
	// One stream is left after the flush, with B's 240 bytes. The index buffer reports 3 indices *
	// 2 bytes = 6. Together they are the 2 resources of the hash report.
	EXPECT_TRUE(Device->Exec(TEXT("RESOURCES"), *GLog));
	EXPECT_TRUE(Out.Has("Log: Vertex Streams         1           240"));
	EXPECT_TRUE(Out.Has("Log: Index Buffers          1             6"));
	EXPECT_TRUE(Device->Exec(TEXT("DUMPHASHCOLLISIONS"), *GLog));
	EXPECT_TRUE(Out.Has("Log: OpenGL resource hash: 2 resources, 0 collisions"));

	// Cleared first, so that the check at the end proves that Flush asked for a new precache.
	Device->PrecacheRequested = 0;
	Device->Flush(TestViewport());
	EXPECT_EQ(Device->ResourceList, nullptr);
	EXPECT_EQ(Device->VertexShaders, nullptr);
	EXPECT_TRUE(Device->PrecacheRequested);
}

// Ids from MakeCacheID differ only above the low byte, so a hash that merely kept the low 12 bits
// would reach 16 buckets for all 4096 ids. More than half of the buckets must be used.
TEST(OpenGLResources, HashSpreadsSequentialIds)
{
	std::set<DWORD> Buckets;
	for (QWORD i = 0; i < 4096; i++)
	{
		const DWORD B = appOpenGLResourceHash((i << 8) | 0xE1);
		EXPECT_LT(B, 4096u);
		Buckets.insert(B);
	}
	EXPECT_GT(Buckets.size(), 2048u);
}

TEST_F(OpenGLFake, VertexShadersAreSharedByDeclaration)
{
	FShaderDeclaration D;
	D.NumStreams = 1;
	D.Streams[0].NumComponents = 1;
	D.Streams[0].Components[0] = FVertexComponent(CT_Float3, FVF_Position);
	FOpenGLVertexShader* S = Device->GetVertexShader(VS_FixedFunction, D);
	ASSERT_NE(S, nullptr);
	// An equal declaration gives the same shader object, not just an equal one.
	EXPECT_EQ(Device->GetVertexShader(VS_FixedFunction, D), S);
	EXPECT_EQ(Device->GetVertexShader(static_cast<EVertexShader>(1), D), nullptr);
}

/*-----------------------------------------------------------------------------
    Commands, gamma, frames.
-----------------------------------------------------------------------------*/

TEST_F(OpenGLFake, NearClipTakesOnlyUsableDistances)
{
	struct FCase
	{
		const TCHAR* Cmd;
		FLOAT Expected;
	};
	// The cases run in order and depend on each other: after 5 has been set, zero, a negative
	// number and a missing number must all leave it at 5. 0.01 shows that small positive distances
	// are accepted.
	const FCase Cases[] = {{TEXT("NEARCLIP 5"), 5.0f},   {TEXT("NEARCLIP 0"), 5.0f},  {TEXT("NEARCLIP -3"), 5.0f},
	                       {TEXT("NEARCLIP"), 5.0f},     {TEXT("NEARCLIP 0.01"), 0.01f}, {TEXT("NEARCLIP 12.5"), 12.5f}};
	for (const FCase& C : Cases)
	{
		EXPECT_TRUE(Device->Exec(C.Cmd, *GLog));
		EXPECT_FLOAT_EQ(NEAR_CLIPPING_PLANE, C.Expected) << Narrow(C.Cmd);
	}
	// The distance is a global, so it is put back for the tests that follow.
	NEAR_CLIPPING_PLANE = 10.0f;
}

// Exec returns 1 for a command it knows, even when the answer in the log is a refusal. Only an
// unknown command returns 0, which lets the caller offer it elsewhere.
TEST_F(OpenGLFake, CommandsAnswerAsTheDriverAllows)
{
	struct FCase
	{
		const TCHAR* Cmd;
		const char* Line;
	};
	const FCase Cases[] = {
	    {TEXT("SUPPORTEDRESOLUTION WIDTH=800 HEIGHT=600 BITDEPTH=32"), "Log: 1"},
	    {TEXT("SUPPORTEDRESOLUTION WIDTH=800 HEIGHT=600 BITDEPTH=16"), "Log: 0"},
	    {TEXT("SUPPORTEDRESOLUTION WIDTH=800 HEIGHT=600"), "Log: 0"},
	    {TEXT("FSAAHINT NICEST"), "Log: OpenGL: No FSAA hinting available"},
	    {TEXT("FSAA ENABLE"), "Log: OpenGL: No FSAA support available"},
	};
	for (const FCase& C : Cases)
	{
		Log.Clear();
		EXPECT_TRUE(Device->Exec(C.Cmd, *GLog)) << Narrow(C.Cmd);
		EXPECT_TRUE(Log.Has(C.Line)) << Narrow(C.Cmd);
	}
	EXPECT_FALSE(Device->Exec(TEXT("NOSUCHCOMMAND"), *GLog));
}

TEST_F(OpenGLFake, GammaRampsThroughTheSeam)
{
	Fake.GammaRamps.clear();
	Device->UpdateGamma(TestViewport());
	ASSERT_EQ(Fake.GammaRamps.size(), 1u);
	// Multiplying by 257 spreads 0..255 over the full 16-bit range: 255 * 257 = 65535.
	for (INT i = 0; i < 256; i++)
		ASSERT_EQ(Fake.GammaRamps[0][i], 257 * i) << i;
	Device->RestoreGamma();
	ASSERT_EQ(Fake.GammaRamps.size(), 2u);
	// The restored ramp uses a factor of 256, so it ends at 65280. This tells it apart from the
	// neutral ramp above, which ends at 65535.
	EXPECT_EQ(Fake.GammaRamps[1][255], 255 * 256);

	// Settings that would divide by zero give the neutral ramp.
	FTestViewportHooks::Gamma = 0.0f;
	Device->UpdateGamma(TestViewport());
	EXPECT_EQ(Fake.GammaRamps.back()[128], 257 * 128);

	Fake.GammaRamps.clear();
	TCHAR Saved[CMDLINE_CHARS];
	// The command line is global, so the whole buffer is saved and put back for the other tests.
	appMemcpy(Saved, GCmdLine, sizeof(Saved));
	appStrcpy(GCmdLine, TEXT(" -NOGAMMA"));
	Device->UpdateGamma(TestViewport());
	Device->RestoreGamma();
	appMemcpy(GCmdLine, Saved, sizeof(Saved));
	EXPECT_TRUE(Fake.GammaRamps.empty());
}

TEST_F(OpenGLFake, ShutdownAfterErrorRestoresTheRamp)
{
	Fake.GammaRamps.clear();
	Device->ShutdownAfterError();
	ASSERT_EQ(Fake.GammaRamps.size(), 1u);
	// Entry 1 is 256 in the restoring ramp and would be 257 in the neutral one, so this one value
	// shows which of them was sent.
	EXPECT_EQ(Fake.GammaRamps[0][1], 256);
}

// GL returns the bottom row first. The fake marks each row's number in the blue value, so with
// three rows the turned image starts with row 2 and ends with row 0. A last argument of 1 keeps
// GL's own order.
TEST_F(OpenGLFake, ReadPixelsTurnsRowsTopDownUnlessAsked)
{
	FTestViewportHooks::SizeX = 2;
	FTestViewportHooks::SizeY = 3;
	std::vector<FColor> Pixels(6);
	Device->ReadPixels(TestViewport(), Pixels.data(), 0);
	EXPECT_EQ(Pixels[0].B, 2);
	EXPECT_EQ(Pixels[5].B, 0);
	Device->ReadPixels(TestViewport(), Pixels.data(), 1);
	EXPECT_EQ(Pixels[0].B, 0);
	EXPECT_EQ(Pixels[5].B, 2);
	// Neither a missing viewport nor a missing buffer may be touched; the test passes if both
	// calls simply return.
	Device->ReadPixels(nullptr, Pixels.data(), 0);
	Device->ReadPixels(TestViewport(), nullptr, 0);
}

TEST_F(OpenGLFake, PresentSwapsAndSetResWhileLockedIsFatal)
{
	Device->Present(TestViewport());
	EXPECT_EQ(Fake.Swaps, 1);
	Lock();
	// The lock was taken in the parent and the child process inherits it. Only the child dies, so
	// the parent still has to unlock below.
	EXPECT_DEATH(
	    {
		    ZrTest::FStderrLog Err;
		    GLog = &Err;
		    Device->SetRes(TestViewport(), 640, 480, 0, 4);
	    },
	    "Can't change resolution while render device is locked");
	Device->Unlock(Device->RenderInterface);
}

/*-----------------------------------------------------------------------------
    The seam and the test kit.
-----------------------------------------------------------------------------*/

TEST(RenderSeam, CacheIdsDeclarationsAndTextureQueries)
{
	const QWORD A = MakeCacheID(CID_Texture), B = MakeCacheID(CID_VertexStream);
	// With the kind byte masked off, two ids made in a row differ by 256, which is one step of the
	// running number. The number is shared by all kinds.
	EXPECT_EQ((B & ~QWORD(0xFF)) - (A & ~QWORD(0xFF)), 256u);
	EXPECT_EQ(A & 0xFF, 0xE0u);

	FShaderDeclaration X, Y;
	X.NumStreams = Y.NumStreams = 1;
	X.Streams[0].NumComponents = Y.Streams[0].NumComponents = 2;
	// Both declarations hold the same two components, but in opposite order. That is a different
	// vertex layout, so they must not compare equal.
	X.Streams[0].Components[0] = Y.Streams[0].Components[1] = FVertexComponent(CT_Float3, FVF_Position);
	X.Streams[0].Components[1] = Y.Streams[0].Components[0] = FVertexComponent(CT_Float3, FVF_Normal);
	EXPECT_FALSE(X == Y);
	Y = X;
	EXPECT_TRUE(X == Y);
	Y.NumStreams = 2;
	EXPECT_FALSE(X == Y);

	// The smallest possible texture. It overrides none of the interface queries, so the checks
	// below see the base class's own answers: itself as a texture and null for the rest.
	struct FTex : FTexture
	{
		QWORD GetCacheId() override { return 0; }
		INT GetRevision() override { return 1; }
		INT GetWidth() override { return 1; }
		INT GetHeight() override { return 1; }
		INT GetFirstMip() override { return 0; }
		INT GetNumMips() override { return 1; }
		INT GetFormat() override { return 5; }
		INT GetUClamp() override { return 0; }
		INT GetVClamp() override { return 0; }
		void* GetRawTextureData(INT) override { return nullptr; }
		void GetTextureData(INT, void*, INT, INT, UBOOL) override {}
		void UnloadRawTextureData(INT) override {}
		UObject* GetUTexture() override { return nullptr; }
	} T;
	EXPECT_EQ(T.GetTextureInterface(), &T);
	EXPECT_EQ(T.GetBaseTextureInterface(), &T);
	EXPECT_EQ(T.GetCubemapInterface(), nullptr);
	EXPECT_EQ(T.GetCompositeTextureInterface(), nullptr);
	EXPECT_EQ(T.GetRenderTargetInterface(), nullptr);

	EnsureRenderObjects();
	EXPECT_TRUE(UOpenGLRenderDevice::StaticClass()->IsChildOf(URenderDevice::StaticClass()));
	EXPECT_TRUE(URenderDevice::StaticClass()->IsChildOf(USubsystem::StaticClass()));
}

TEST(RenderTestKit, RecordsCallsWithContentsAndCounts)
{
	FRecordingRenderInterface Rec;
	// The calls go through the counter into the recorder, so one run checks both wrappers.
	FCountingRenderInterface Count(Rec);
	FTestIndexBuffer I;
	I.Indices = {3, 4, 5};
	Count.SetViewport(0, 0, 10, 10);
	Count.SetIndexBuffer(&I, 7);
	// Changed after the call on purpose: the recorder must have copied the contents and not kept a
	// pointer to the buffer.
	I.Indices = {9};
	Count.DrawPrimitive(PT_TriangleList, 0, 1, 0, 5);
	BYTE* Buffer = nullptr;
	EXPECT_EQ(Count.LockDynBuffer(&Buffer, 0, 16, 1), 0);
	EXPECT_EQ(Buffer, nullptr);
	EXPECT_EQ(Rec.Lines(), (Calls{"SetViewport(0,0,10,10)", "SetIndexBuffer(buffer,7)", "DrawPrimitive(0,0,1,0,5)",
	                              "LockDynBuffer(0,16,1)"}));
	// The contents as they were at the call.
	EXPECT_EQ(Rec.Calls[1].Contents, (std::vector<BYTE>{3, 0, 4, 0, 5, 0}));
	EXPECT_EQ(Count.Count("SetViewport"), 1);
	EXPECT_EQ(Count.Count("DrawPrimitive"), 1);
	EXPECT_EQ(Count.Count("Clear"), 0);

	// The base interface's defaults.
	struct FBase : FRecordingRenderInterface
	{
		// Naming the class calls the base version directly and passes by the recorder's override.
		INT BaseLock(BYTE** Out) { return FRenderInterface::LockDynBuffer(Out, 4, 16, 1); }
		INT BaseUnlock() { return FRenderInterface::UnlockDynBuffer(); }
		FTexture* BasePixo() { return FRenderInterface::PixoCreateTexture(nullptr, 0); }
	} Base;
	Buffer = reinterpret_cast<BYTE*>(&Base);
	EXPECT_EQ(Base.BaseLock(&Buffer), 0);
	EXPECT_EQ(Buffer, nullptr);
	EXPECT_EQ(Base.BaseUnlock(), 0);
	EXPECT_EQ(Base.BasePixo(), nullptr);
}

TEST_F(OpenGLFake, VertexArrayRangeSizeIsClampedToPhysicalMemory)
{
	struct FCase
	{
		QWORD Memory;
		INT Configured, Expected;
		const char* Line;
	};
	// Memory of 0 means that the amount is unknown: the setting stays at 500 and a line is logged.
	// With a gigabyte, 500 is cut to 192 while 100 is kept, and a negative size becomes 0.
	const FCase Cases[] = {
	    {0, 500, 500, "Log: OpenGL: Don't know how much RAM you've got to clamp VARsize!"},
	    {QWORD(1) << 30, 500, 192, "Log: OpenGL: Clamping VARsize to 192 (was 500): not enough physical RAM."},
	    {QWORD(1) << 30, 100, 100, nullptr},
	    {QWORD(1) << 30, -4, 0, nullptr},
	};
	const QWORD Saved = GPhysicalMemory;
	for (const FCase& C : Cases)
	{
		GPhysicalMemory = C.Memory;
		// SetRes writes the clamped size back into this same field, so it has to be set again for
		// every case.
		Device->VARSize = C.Configured;
		Log.Clear();
		Device->SetRes(TestViewport(), 640, 480, 0, 4);
		EXPECT_EQ(Device->VARSize, C.Expected) << C.Configured;
		if (C.Line)
		{
			EXPECT_TRUE(Log.Has(C.Line)) << C.Line;
		}
	}
	GPhysicalMemory = Saved;
}

TEST_F(OpenGLFake, MultisampleAndItsHint)
{
	// Added to the list instead of replacing it, as SetRes stops without GL_EXT_bgra. The leading
	// space separates the new names from the last old one.
	Fake.Extensions += " GL_ARB_multisample GL_NV_multisample_filter_hint";
	Fake.Integers[GL_SAMPLE_BUFFERS_ARB] = 1;
	Fake.Integers[GL_SAMPLES_ARB] = 4;
	Device->MultisampleHint = 7;
	Device->SetRes(TestViewport(), 640, 480, 0, 4);
	// The hint of 7 is out of range and is brought down to 2, the value logged as GL_NICEST.
	EXPECT_EQ(Device->MultisampleHint, 2);
	EXPECT_TRUE(Log.Has("Log: OpenGL: Have 1 multisamples buffer, 4 samples."));
	EXPECT_TRUE(Log.Has("Log: OpenGL: Using multisample (1 buffers, 4 samples)"));
	EXPECT_TRUE(Log.Has("Log: OpenGL: Using multisample hint: GL_NICEST"));
	struct FCase
	{
		const TCHAR* Cmd;
		const char* Line;
		const char* Sent;
	};
	// An unknown hint is logged and sends nothing to GL, but the command still counts as handled.
	const FCase Cases[] = {
	    {TEXT("FSAAHINT FASTEST"), "Log: OpenGL: Changing multisample hint", "glHint(0x8534,0x1101)"},
	    {TEXT("FSAAHINT SOMETIMES"), "Log: OpenGL: Unknown FSAA hinting option", nullptr},
	    {TEXT("FSAA DISABLE"), "Log: OpenGL: Disabling GL_MULTISAMPLE_ARB...", "glDisable(0x809D)"},
	    {TEXT("FSAA ENABLE"), "Log: OpenGL: Enabling GL_MULTISAMPLE_ARB...", "glEnable(0x809D)"},
	};
	for (const FCase& C : Cases)
	{
		Log.Clear();
		Fake.Calls.clear();
		EXPECT_TRUE(Device->Exec(C.Cmd, *GLog));
		EXPECT_TRUE(Log.Has(C.Line)) << C.Line;
		EXPECT_EQ(Fake.Calls, C.Sent ? Calls{C.Sent} : Calls{}) << Narrow(C.Cmd);
	}

	// No multisample buffers: the context is refused and both flags go.
	Fake.Integers[GL_SAMPLE_BUFFERS_ARB] = 0;
	// The driver still lists the extension, but the context came without sample buffers. The hint
	// is of no use without multisampling, so its flag has to go along with it.
	Device->SetRes(TestViewport(), 640, 480, 0, 4);
	EXPECT_TRUE(Log.Has("Log: OpenGL: Failed to get a multisample GL context"));
	EXPECT_FALSE(UOpenGLRenderDevice::SUPPORTS_GL_ARB_multisample);
	EXPECT_FALSE(UOpenGLRenderDevice::SUPPORTS_GL_NV_multisample_filter_hint);
}

// A fatal start-up error shuts SDL's video down before the device restores
// the gamma ramp: the SDL seam then answers a failure instead of reading
// SDL's missing display.
TEST(OpenGLSDLPlatform, GammaRampWithoutVideoFails)
{
	// An earlier test in the same process may have left SDL's video running, and the ramp call
	// could then succeed.
	if (SDL_WasInit(SDL_INIT_VIDEO))
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
	_WORD Ramp[256] = {};
	// SDL's convention is 0 for success, so any other value is the expected failure.
	EXPECT_NE(appOpenGLSDLPlatform().SetGammaRamp(Ramp, Ramp, Ramp), 0);
}
