// The web's beam drawn by a real client of the craft fixture's server: a
// dedicated server on CraftFixture with FixtureRoom's game (its quiet HUD,
// no test HUD's grey back) and a windowed client under a virtual X server
// at the player start. The still web's two balls lie across the view at
// eye height, 200 ahead; the client's own copy of the web points the first
// ball's beam at the second: the beam's colour on the segment between
// their projected centres, the lane behind it (none of the beam's colour)
// beside it. Skipped when Xvfb is not on PATH.
#include "CraftFixtureLayout.h"
#include "KorrinProcess.h"
#include "SoftwareGL.h"
#include "ViewProjection.h"
#include "XvfbScreen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace ZrKorrin;

// Where the fixture puts the still web and the player start (yaw 0, east).
const double WebViewEye[3] = {CRAFTFX_START[0], CRAFTFX_START[1], CRAFTFX_START[2]};
const double WebBallA[3] = {CRAFTFX_STILL_WEB_X, CRAFTFX_STILL_WEB_Y[0], CRAFTFX_STILL_WEB_Z},
             WebBallB[3] = {CRAFTFX_STILL_WEB_X, CRAFTFX_STILL_WEB_Y[1], CRAFTFX_STILL_WEB_Z};
const BYTE (&WebBeam)[3] = CRAFTFX_BEAM_COLOUR;

class CraftFixtureView : public ZrXvfb::FXvfbRunTest
{
};
} // namespace

TEST_F(CraftFixtureView, AClientDrawsTheBeamBetweenTwoBalls)
{
	const int Port = ServerPort();
	ASSERT_GT(Port, 0);
	ASSERT_TRUE(WriteUserIni(Root + "/server", {{"URL", "Port", std::to_string(Port)}}));
	const std::string ServerLogPath = UserDir(Root + "/server") + "Korrin.log";
	const std::string ClientLogPath = UserDir(Root + "/client") + "Korrin.log";
	const pid_t Server =
	    ZrXvfb::SpawnWith({ZR_KORRIN_EXE, "SERVER", "CraftFixture?Game=FixtureRoom.FixtureGame", "-log"},
	                      {"HOME=" + Root + "/server/home", "XDG_DATA_HOME=" + Root + "/server/xdg",
	                       "SDL_VIDEODRIVER=dummy", "ALSOFT_DRIVERS=null"});
	ASSERT_GT(Server, 0);
	std::string ServerText;
	for (int i = 0; i < 600 && ServerText.find("Game engine initialized") == std::string::npos; i++)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
		ServerText = ReadFile(ServerLogPath);
		if (ServerText.find("Critical: ") != std::string::npos)
			break;
	}
	ASSERT_NE(ServerText.find("Game engine initialized"), std::string::npos) << ServerText;

	ZrXvfb::FScreen Screen;
	ASSERT_TRUE(Screen.Start(Root + "/fb"));
	const pid_t Client =
	    ZrXvfb::SpawnWith({ZR_KORRIN_EXE, "127.0.0.1:" + std::to_string(Port), "-windowed"},
	                      {"HOME=" + Root + "/client/home", "XDG_DATA_HOME=" + Root + "/client/xdg",
	                       "SDL_VIDEODRIVER=x11", "DISPLAY=" + Screen.Display, "LIBGL_ALWAYS_SOFTWARE=1",
	                       ZrShaderCacheVar(), ZrRasterThreadsVar(), "ALSOFT_DRIVERS=null"});
	ASSERT_GT(Client, 0);

	// The beam's segment on the screen, kept inside the balls' ends.
	const ZrView::FEye Eye{WebViewEye[0], WebViewEye[1], WebViewEye[2], 0, 90.0};
	double AX, AY, BX, BY;
	ASSERT_TRUE(ZrView::ProjectExact(Eye, WebBallA, AX, AY) && ZrView::ProjectExact(Eye, WebBallB, BX, BY));
	ASSERT_GT(BX - AX, 80.0);
	// On the segment: beam-coloured; 12 pixels above and below it: the
	// lit lane, never the beam's colour.
	auto Check = [&](const std::vector<BYTE>& Frame, int& OnBeam, int& Samples, int& Beside, std::string& First)
	{
		OnBeam = Samples = Beside = 0;
		if (Frame.size() != size_t(640 * 480 * 3))
			return;
		for (int s = 1; s < 20; s++)
		{
			const double T = 0.2 + 0.6 * s / 20.0;
			const int X = int(std::lround(AX + (BX - AX) * T)), Y = int(std::lround(AY + (BY - AY) * T));
			Samples++;
			if (ZrView::Near(ZrView::PixelAt(Frame, X, Y), WebBeam, 40.0))
				OnBeam++;
			else if (First.empty())
			{
				const BYTE* P = ZrView::PixelAt(Frame, X, Y);
				First = "at " + std::to_string(X) + "," + std::to_string(Y) + ": " + std::to_string(P[0]) + "," +
				        std::to_string(P[1]) + "," + std::to_string(P[2]);
			}
			for (const int D : {-12, 12})
			{
				const BYTE* P = ZrView::PixelAt(Frame, X, Y + D);
				if (!ZrView::Near(P, WebBeam, 40.0))
					Beside++;
			}
		}
	};
	std::vector<BYTE> Frame;
	int OnBeam = 0, Samples = 0, Beside = 0;
	std::string First;
	const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
	std::string ClientText;
	while (std::chrono::steady_clock::now() < Until)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(500));
		ClientText = ReadFile(ClientLogPath);
		if (ClientText.find("Critical: ") != std::string::npos)
			break;
		Frame = Screen.Read();
		First.clear();
		Check(Frame, OnBeam, Samples, Beside, First);
		if (Samples && OnBeam == Samples && Beside == 2 * Samples)
			break;
	}
	ZrXvfb::Reap(Client, SIGTERM);
	ZrXvfb::Reap(Server, SIGTERM);
	ServerText = ReadFile(ServerLogPath);
	ClientText = ReadFile(ClientLogPath);
	EXPECT_NE(ServerText.find("FixtureGame view Start at -1900,300,-196 yaw 0"), std::string::npos) << ServerText;
	EXPECT_EQ(ClientText.find("Critical: "), std::string::npos) << ClientText;
	ASSERT_EQ(Frame.size(), size_t(640 * 480 * 3));
	EXPECT_EQ(OnBeam, Samples) << "the beam between the balls' centres " << First;
	EXPECT_EQ(Beside, 2 * Samples) << "the lane beside it";
}
