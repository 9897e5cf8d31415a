// The SDL client's joystick set-up through the seam, and the null render
// device driving whole frames on SDL's dummy video driver (no X server).
#include "TestSupport.h"
#include "WindowTestSupport.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string>
#include <vector>

namespace
{
// Joysticks as a table: one entry per stick.
struct FFakeStick
{
	const char* Name;
	INT Buttons, Hats, Balls, Axes;
	bool Opens;
};

// The handle Open returns is the address of a table entry, and the Num calls cast it back to read
// the counts. A handle therefore lasts only until Sticks is assigned again.
class FFakeJoysticks : public FSDLJoysticks
{
public:
	std::vector<FFakeStick> Sticks;
	INT Opened = -1;

	INT Count() override { return INT(Sticks.size()); }
	const ANSICHAR* Name(INT Index) override { return Sticks[Index].Name; }
	// A stick with Opens false returns null, which is how the table plays a device that is listed
	// and named but can't be used.
	void* Open(INT Index) override
	{
		if (!Sticks[Index].Opens)
			return nullptr;
		Opened = Index;
		return &Sticks[Index];
	}
	void Close(void*) override {}
	INT NumButtons(void* J) override { return static_cast<FFakeStick*>(J)->Buttons; }
	INT NumHats(void* J) override { return static_cast<FFakeStick*>(J)->Hats; }
	INT NumBalls(void* J) override { return static_cast<FFakeStick*>(J)->Balls; }
	INT NumAxes(void* J) override { return static_cast<FFakeStick*>(J)->Axes; }
};

class FSDLClientTest : public testing::Test
{
protected:
	FFakeJoysticks Fake;
	USDLClient* Client = nullptr;

	void SetUp() override
	{
		EnsureWindowObjects();
		// The fake goes in before the tests call InitJoysticks themselves. Client->Init is not run
		// in this fixture.
		GSDLJoysticks = &Fake;
		Client = ConstructObject<USDLClient>(USDLClient::StaticClass(), UObject::GetTransientPackage());
	}
	void TearDown() override
	{
		// Joystick is static and outlives the fixture, so it is cleared here and no handle into
		// Fake's table is left for a later test.
		USDLClient::Joystick = nullptr;
		GSDLJoysticks = nullptr;
		Client->ConditionalDestroy();
	}
};
} // namespace

TEST_F(FSDLClientTest, JoysticksAreClampedAndCorrected)
{
	// Twenty buttons are cut to 12 while the pad's hat is in use and to 16 with IgnoreHat set, and
	// 14 buttons without a hat stay 14. Ten axes become 8. JoystickNumber 3 with two sticks, or a
	// hat number of -1, falls back to 0.
	const struct
	{
		std::vector<FFakeStick> Sticks;
		INT JoystickNumber, HatNumber;
		UBOOL IgnoreHat;
		INT Buttons, Axes, FinalNumber, FinalHat;
		std::vector<std::string> Lines;    // must be logged
		std::vector<std::string> NotLines; // must not be logged
	} Cases[] = {
	    {{}, 0, 0, 0, 0, 0, 0, 0, {"Init: Detected 0 joysticks"}, {"Init: Joystick has 0 buttons"}},
	    {{{"Pad", 20, 1, 0, 4, true}},
	     0, 0, 0, 12, 4, 0, 0,
	     {"Init: Joystick [0] : Pad", "Init: Too many joystick buttons; clamped to 12.",
	      "Init: (Disable hat switches with \"IgnoreHat=True\" to raise this.)"},
	     {}},
	    {{{"Pad", 20, 1, 0, 4, true}},
	     0, 0, 1, 16, 4, 0, 0,
	     {"Init: Too many joystick buttons; clamped to 16."},
	     {"Init: (Disable hat switches with \"IgnoreHat=True\" to raise this.)"}},
	    {{{"Pad", 14, 0, 0, 2, true}}, 0, 0, 0, 14, 2, 0, 0, {"Init: Joystick has 14 buttons"},
	     {"Init: Too many joystick buttons; clamped to 14."}},
	    {{{"Pad", 4, 0, 0, 10, true}}, 0, 0, 0, 4, 8, 0, 0,
	     {"Init: Joystick has 10 axes", "Init: Too many joystick axes; clamped to 8."}, {}},
	    {{{"A", 4, 0, 0, 2, true}, {nullptr, 4, 0, 0, 2, true}},
	     3, 0, 0, 4, 2, 0, 0,
	     {"Init: JoystickNumber exceeds the number of detected joysticks, setting to 0.", "Init: Joystick [0] : A"},
	     {}},
	    {{{"A", 4, 2, 0, 2, true}}, 0, -1, 0, 4, 2, 0, 0,
	     {"Init: JoystickHatNumber exceeds the number of detected hats, setting to 0."}, {}},
	    {{{nullptr, 4, 0, 0, 2, false}}, 0, 0, 0, 0, 0, 0, 0,
	     {"Init: Joystick [0] : Unknown Joystick", "Init: Couldn't open joystick [Unknown Joystick]"}, {}},
	};
	for (const auto& C : Cases)
	{
		// A fresh capture per case keeps an earlier case's lines from satisfying Lines or breaking
		// NotLines.
		ZrTest::FLogCapture Log;
		Fake.Sticks = C.Sticks;
		// One client serves all the cases and InitJoysticks writes corrected values back into it,
		// so each setting is put in again before the call.
		Client->JoystickNumber = C.JoystickNumber;
		Client->JoystickHatNumber = C.HatNumber;
		Client->IgnoreHat = C.IgnoreHat;
		// The case whose stick fails to open clears this flag, hence the reset on each pass.
		Client->UseJoystick = 1;
		// A handle from the case before would point into the table that was just replaced.
		USDLClient::Joystick = nullptr;
		Client->InitJoysticks();
		EXPECT_EQ(USDLClient::JoystickButtons, C.Buttons);
		EXPECT_EQ(USDLClient::JoystickAxes, C.Axes);
		EXPECT_EQ(Client->JoystickNumber, C.FinalNumber);
		EXPECT_EQ(Client->JoystickHatNumber, C.FinalHat);
		for (const std::string& L : C.Lines)
			EXPECT_TRUE(Log.Has(L)) << L;
		for (const std::string& L : C.NotLines)
			EXPECT_FALSE(Log.Has(L)) << L;
		// The empty check has to come first, as the case without sticks has no Sticks[0]. A stick
		// that won't open must switch UseJoystick off.
		if (!C.Sticks.empty() && !C.Sticks[0].Opens)
		{
			EXPECT_FALSE(Client->UseJoystick);
		}
	}
}

TEST_F(FSDLClientTest, AtExitStopsVideoOnce)
{
	// Safe to call repeatedly, with or without SDL running.
	sdl_atexit_handler();
	sdl_atexit_handler();
	// There is no value to compare: the test passes if both calls return.
	SUCCEED();
}

TEST(SDLCaption, TextGoesToSDLAsUTF8)
{
	EXPECT_EQ(appToUTF8(TEXT("Zarnak")), "Zarnak");
	EXPECT_EQ(appToUTF8(u"K\u00f6rrin \u263a"), "K\xc3\xb6rrin \xe2\x98\xba");
	// In UTF-16 this character is the surrogate pair D83D DE00, which must be joined into one
	// four-byte sequence and not encoded as two halves.
	EXPECT_EQ(appToUTF8(u"\U0001F600"), "\xf0\x9f\x98\x80");
	// A high surrogate with no partner becomes U+FFFD, the bytes EF BF BD, and the x after it is
	// kept.
	EXPECT_EQ(appToUTF8(u"\xd800x"), "\xef\xbf\xbdx");
}

/*-----------------------------------------------------------------------------
    The null device on SDL's dummy driver.
-----------------------------------------------------------------------------*/

namespace
{
// A stream with a chosen size and no components, enough to make the device report how much dynamic
// data it was given.
class FBytesStream : public FVertexStream
{
public:
	INT Size;
	explicit FBytesStream(INT InSize) : Size(InSize) {}
	QWORD GetCacheId() override { return 0; }
	INT GetRevision() override { return 1; }
	INT GetStride() override { return 4; }
	INT GetSize() override { return Size; }
	INT GetComponents(FVertexComponent*) override { return 0; }
	// Writes Size bytes, so Dest must have room for at least that many.
	void GetStreamData(void* Dest) override { appMemset(Dest, 0x5A, Size); }
	void GetRawStreamData(void** Dest, INT) override { *Dest = nullptr; }
};

// Counts the lookups of GL functions. It must still be 0 after the frames are drawn.
INT GResolverCalls = 0;
} // namespace

TEST(NullDevice, DrawsFramesWithoutGLOrADisplay)
{
	EnsureWindowObjects();
	// The environment has to be set before Client->Init, because SDL picks its video driver when
	// video starts. The last argument of setenv replaces a value that is already there.
	unsetenv("DISPLAY");
	setenv("SDL_VIDEODRIVER", "dummy", 1);
	// A copy of the whole table, put back at the end, since the next line changes the shared one.
	FOpenGLPlatform Saved = appOpenGLPlatform();
	appOpenGLPlatform().GetProcAddress = [](const char*) -> void* {
		GResolverCalls++;
		return nullptr;
	};
	ZrTest::FLogCapture Log;
	UObject* Transient = UObject::GetTransientPackage();
	USDLClient* Client = ConstructObject<USDLClient>(USDLClient::StaticClass(), Transient);
	Client->Init(nullptr);
	// The joystick seam is not faked here, so the count depends on the machine and any number is
	// accepted.
	EXPECT_TRUE(Log.Has("Init: Detected 0 joysticks") || Log.HasPrefix("Init: Detected "));
	EXPECT_TRUE(Log.Has("Init: SDLClient initialized."));
	UViewport* Viewport = Client->NewViewport(FName(TEXT("NullViewport")));
	ASSERT_NE(Viewport, nullptr);
	EXPECT_TRUE(Log.Has("Log: Created and initialized a new SDL viewport."));
	APlayerController* Controller = ConstructObject<APlayerController>(APlayerController::StaticClass(), Transient);
	Viewport->Actor = Controller;
	Viewport->OpenWindow(0, 1, 640, 480, -1, -1);
	ASSERT_NE(Viewport->RenDev, nullptr);
	EXPECT_TRUE(Viewport->RenDev->IsA(UNullRenderDevice::StaticClass()));
	USDLViewport* SDLViewport = static_cast<USDLViewport*>(Viewport);
	EXPECT_EQ(SDLViewport->ModeFlags, DWORD(SDLMODE_Direct3D));
	// No pixel buffer is made for this device, although the window does get its size.
	EXPECT_EQ(Viewport->OffscreenPixels, nullptr);
	EXPECT_EQ(Viewport->SizeX, 640);
	for (INT Frame = 0; Frame < 100; Frame++)
	{
		// A frame left pending by the previous pass is presented before the next Lock.
		if (Viewport->PendingFrame)
			Viewport->Present();
		ASSERT_TRUE(Viewport->Lock());
		Viewport->FrameInterface->Clear(1, FColor(0, 0, 255), 1, 1.f, 1, 0);
		// The larger stream goes first: 100000 bytes set a new maximum and are logged, then 1000
		// bytes stay below it and log nothing. That is why one size line is expected below.
		if (Frame == 10)
		{
			FBytesStream Big(100000), Small(1000);
			Viewport->FrameInterface->SetDynamicStream(VS_FixedFunction, &Big);
			Viewport->FrameInterface->SetDynamicStream(VS_FixedFunction, &Small);
		}
		Viewport->Unlock();
	}
	// LockCount counts the locks taken, not those still held: each of the 100 was matched by an
	// Unlock.
	EXPECT_EQ(Viewport->LockCount, 100);
	EXPECT_EQ(GResolverCalls, 0);
	INT SizeLines = 0;
	for (const std::string& L : Log.NarrowLines())
		SizeLines += L.rfind("Log: NullDrv: dynamic data size = ", 0) == 0;
	EXPECT_EQ(SizeLines, 1);
	EXPECT_TRUE(Log.Has("Log: NullDrv: dynamic data size = 100000"));
	// A size the viewport refuses is a failed mode change.
	EXPECT_FALSE(Viewport->RenDev->SetRes(Viewport, -5, 600, 0));
	EXPECT_FALSE(Viewport->RenDev->SetRes(Viewport, 20000, 600, 0));
	// The refused sizes must leave the old one in place.
	EXPECT_EQ(Viewport->SizeX, 640);
	EXPECT_EQ(Viewport->RenDev->GetRenderCaps()->TerrainLayersPerPass, 1);

	Viewport->Actor = nullptr;
	Client->ConditionalDestroy();
	// Destroying the client also takes its viewports out of the list.
	EXPECT_EQ(Client->Viewports.Num(), 0);
	appOpenGLPlatform() = Saved;
}
