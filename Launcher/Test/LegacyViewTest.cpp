// The LegacyView map on the real program: drawn in a window under a virtual
// X server (Xvfb with Mesa) with FixtureRoom's game, each legacy emitter's
// skin colour appears inside its screen box from the layout and the view
// and nowhere outside it; with WeatherEffects on, the rain's hue falls on
// the open side of the view and never below the roof's top face (plus one
// streak) on the roofed side; with it off, no rain. On the dedicated server
// the script-spawned one-shot of zero life is given 0.3 seconds and logs its
// Destroyed within 0.5 seconds of level time; SIGTERM ends the server with
// status 0. The drawn runs are skipped without Xvfb.
#include "KorrinProcess.h"
#include "ProgramRun.h"
#include "XvfbScreen.h"

#include "LegacyViewLayout.h"
#include "ViewProjection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace ZrLegacyViewTest
{
using FRect = ZrView::FRect;

const ZrView::FEye& LegacyEye()
{
	static const ZrView::FEye E = ZrView::EyeAt(LVIEW_START, LVIEW_VIEW_FOV);
	return E;
}

// The screen box of one emitter, from the layout and the view.
FRect LegacyEmitterBox(const FLegacyViewEmitter& L)
{
	const double X = L.At.X, Y = L.At.Y, Z = L.At.Z, S = L.Size;
	std::vector<std::array<double, 3>> P;
	switch (L.DrawStyle)
	{
	case 4: // the crate at particle size S
	{
		const double H = LVIEW_CRATE_HALF * S;
		for (int c = 0; c < 8; c++)
			P.push_back({X + (c & 1 ? H : -H), Y + (c & 2 ? H : -H), Z + (c & 4 ? H : -H)});
		break;
	}
	case 5: // a ribbon to the target, half width S
	case 6: // two strands to the target, half width S
		for (const double At : {Y, double(L.TargetY)})
			for (int c = 0; c < 8; c++)
				P.push_back({X + (c & 1 ? S : -S), At + (c & 2 ? S : -S), Z + (c & 4 ? S : -S)});
		break;
	default: // a diamond or square of half size S facing the start
		for (const double D : {-S, S})
		{
			P.push_back({X, Y + D, Z});
			P.push_back({X, Y, Z + D});
		}
		break;
	}
	return ZrView::ProjectPoints(LegacyEye(), P);
}

// Whether a pixel has the rain's hue: green well above red and blue.
bool LegacyRainHue(const BYTE* C)
{
	return C[1] >= 30 && C[1] > 2 * C[0] + 10 && C[1] > 2 * C[2] + 10;
}

class LegacyView : public ZrXvfb::FXvfbRunTest
{
protected:
	template <typename FCheck> void Run(bool bWeather, FCheck Check)
	{
		// Only the weather switch: weather runs above the lowest detail,
		// which the installed settings of the device give the level.
		ASSERT_TRUE(ZrKorrin::WriteUserIni(Root, {{"SDLDrv.SDLClient", "WeatherEffects", bWeather ? "True" : "False"}}));
		const std::string Log =
		    RunFixtureGameView({"LegacyView?Game=FixtureRoom.FixtureGame", "-windowed"}, 1.5, Check);
		if (HasFailure())
		{
			std::string Warnings;
			for (size_t At = Log.find("Warning: "); At != std::string::npos && Warnings.size() < 4000;
			     At = Log.find("Warning: ", At + 1))
				Warnings += Log.substr(At, Log.find('\n', At) - At) + "\n";
			ADD_FAILURE() << Warnings;
		}
	}
};
} // namespace ZrLegacyViewTest

using ZrLegacyViewTest::LegacyView;
using ZrLegacyViewTest::LegacyEmitterBox;
using ZrLegacyViewTest::LegacyEye;
using ZrLegacyViewTest::LegacyRainHue;

TEST_F(LegacyView, EachStyleInItsBoxAndNoRainWithWeatherOff)
{
	Run(false,
	    [](const std::vector<BYTE>& Frame)
	    {
		    for (const FLegacyViewEmitter& L : GLegacyViewEmitters)
		    {
			    const ZrView::FRect Box = LegacyEmitterBox(L);
			    const ZrView::FStray S = ZrView::ColourOutside(Frame, L.Color, 3.0, Box, 3.0);
			    EXPECT_EQ(S.Count, 0) << "style " << int(L.DrawStyle) << ": first stray " << S.First;
			    EXPECT_GT(S.Inside, 20) << "style " << int(L.DrawStyle);
		    }
		    int Rain = 0;
		    for (int y = 0; y < ZrView::GHeight; y++)
			    for (int x = 0; x < ZrView::GWidth; x++)
				    Rain += LegacyRainHue(ZrView::PixelAt(Frame, x, y));
		    EXPECT_EQ(Rain, 0);
	    });
}

TEST_F(LegacyView, RainFallsOnTheOpenSideAndStopsOnTheRoof)
{
	// The lowest a pixel of rain on the roofed side may be: the roof's top
	// face less one streak (0.03 s of fall), at the far end of the rain box.
	const double Far[3] = {LVIEW_START.X + LVIEW_RAIN_BOX_X[1], LVIEW_START.Y + 100.0,
	                       LVIEW_ROOF_TOP - LVIEW_RAIN_SPEED * 0.03};
	double FarX = 0, FarY = 0;
	ASSERT_TRUE(ZrView::ProjectExact(LegacyEye(), Far, FarX, FarY));
	const int Limit = int(std::ceil(FarY)) + 2;
	Run(true,
	    [&](const std::vector<BYTE>& Frame)
	    {
		    int Open = 0, Roofed = 0, Below = 0;
		    std::string First;
		    for (int y = 0; y < ZrView::GHeight - ZrView::GPromptRows; y++)
			    for (int x = 0; x < ZrView::GWidth; x++)
			    {
				    if (!LegacyRainHue(ZrView::PixelAt(Frame, x, y)))
					    continue;
				    // Left of the centre lies the open side, right of it the
				    // roofed one (a few pixels of streak width aside).
				    if (x < ZrView::GWidth / 2 - 8)
					    Open++;
				    else if (x > ZrView::GWidth / 2 + 8)
				    {
					    Roofed++;
					    if (y > Limit && !Below++)
						    First = std::to_string(x) + "," + std::to_string(y);
				    }
			    }
		    EXPECT_GT(Open, 100);
		    EXPECT_EQ(Below, 0) << "first at " << First << ", limit row " << Limit << ", roofed " << Roofed;
	    });
}

namespace
{
class LegacyViewServer : public ZrProgramRun::FProgramRunTest
{
};

// The level's time a line of the log gives after Text and " at ", or -1.
double LegacyLoggedTime(const std::string& Log, const std::string& Text)
{
	const size_t At = Log.find(Text + " at ");
	return At == std::string::npos ? -1.0 : std::strtod(Log.c_str() + At + Text.size() + 4, nullptr);
}
} // namespace

TEST_F(LegacyViewServer, TheOneShotIsGivenAShortLifeAndDies)
{
	using namespace ZrProgramRun;
	const pid_t Pid = SpawnKorrin(Root, {"SERVER", "LegacyView"});
	ASSERT_GT(Pid, 0);
	WaitForLog(LogPath(), "LegacyOneShot Destroyed at ", 20);
	const int Status = StopKorrin(Pid);
	const std::string Log = ReadFile(LogPath());
	const size_t At = Log.find(" force lifespan to 0.3 on dedicated server");
	ASSERT_NE(At, std::string::npos) << Log;
	const size_t LineStart = Log.rfind('\n', At);
	EXPECT_NE(Log.substr(LineStart == std::string::npos ? 0 : LineStart, At).find("LegacyOneShot"), std::string::npos);
	// Measured in the level's time (two decimals in the log), not by the
	// clock: a loaded machine slows the server's ticks, not its level
	// time. The 0.3 seconds of life run out in the tick that destroys the
	// one-shot, within 0.5 seconds of its spawn.
	const double Spawned = LegacyLoggedTime(Log, "ScriptLog: LegacySpawner spawned the one-shot");
	const double Destroyed = LegacyLoggedTime(Log, "ScriptLog: LegacyOneShot Destroyed");
	ASSERT_GE(Spawned, 0.0) << Log;
	ASSERT_GE(Destroyed, 0.0) << Log;
	EXPECT_GE(Destroyed - Spawned, 0.3 - 1e-3) << Log;
	EXPECT_LE(Destroyed - Spawned, 0.5) << Log;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos);
	EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
}
