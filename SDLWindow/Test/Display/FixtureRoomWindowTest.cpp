// The FixtureRoom map in the real windowed client, in a fresh home: the
// game puts the view at the start the URL's portal names (Start when it
// names none), the level's render data are built once for the first view
// (one batch a section of the static crate: 24 vertices of 36 bytes, 36
// indices), nothing logs an error, and SIGTERM ends the
// program with status 0; typed commands add the player's camera effects
// and make the device lose the screen's scripted texture.
#include "KorrinWindowSupport.h"

#include "FixtureRoomLayout.h"
#include "TestInterfaceLayout.h"

#include <cmath>

namespace
{
class FixtureRoomWindow : public KorrinWindow
{
protected:
	// The game's line for start S.
	static std::string ViewLine(const FFixtureRoomPlace& S)
	{
		std::string Tag;
		for (const TCHAR* C = S.Tag; *C; C++)
			Tag += char(*C);
		char Text[256];
		snprintf(Text, sizeof(Text), "FixtureGame view %s at %d,%d,%d yaw %d", Tag.c_str(), int(S.X), int(S.Y),
		         int(S.Z), S.Yaw);
		return Text;
	}
	static size_t Count(const std::string& Text, const std::string& What)
	{
		size_t N = 0;
		for (size_t At = Text.find(What); At != std::string::npos; At = Text.find(What, At + 1))
			N++;
		return N;
	}
	// Starts the client on URL, waits for the view line of Start and a few
	// frames, stops it; the log.
	std::string RunView(const std::string& URL, const FFixtureRoomPlace& S)
	{
		FreshHome();
		Start({URL, "-windowed"});
		const std::string Line = ViewLine(S);
		EXPECT_TRUE(WaitFor([&] { return Logged(Line) && Logged("Static mesh batches"); }, 90)) << Log();
		// A few more frames.
		std::this_thread::sleep_for(std::chrono::milliseconds(500));
		EXPECT_EQ(Stop(), 0);
		return Log();
	}
};
} // namespace

TEST_F(FixtureRoomWindow, TheViewStartsAtTheNamedStart)
{
	const std::string L = RunView("FixtureRoom", GFixtureRoomStarts[0]);
	EXPECT_NE(L.find(ViewLine(GFixtureRoomStarts[0])), std::string::npos) << L;
	EXPECT_EQ(Count(L, "Static mesh batches: 864 vertex bytes, 72 index bytes"), 1u) << L;
	EXPECT_EQ(L.find("Error: "), std::string::npos) << L;
	EXPECT_EQ(L.find("Critical: "), std::string::npos) << L;

	const std::string M = RunView("FixtureRoom#Mirror", GFixtureRoomStarts[1]);
	EXPECT_NE(M.find(ViewLine(GFixtureRoomStarts[1])), std::string::npos) << M;
	EXPECT_EQ(M.find("Critical: "), std::string::npos) << M;
}

// The player's camera effects and the screen's paints, by typed commands:
// TestOverlay tints every pixel toward the overlay's colour by its alpha
// times its strength, TestBlur (strength 0) then leaves the frame as it
// was, and the screen, painted once at the start, is painted once more
// after FLUSH (not once a frame).
TEST_F(FixtureRoomWindow, CameraEffectsTintOrKeepTheViewAndAFlushRepaintsTheScreen)
{
	FreshHome();
	WriteUserIni("F12=shot Shot\n");
	Start({"FixtureRoom", "-windowed"});
	ASSERT_TRUE(WaitFor([&] { return Logged(ViewLine(GFixtureRoomStarts[0])) && Logged("Static mesh batches"); }, 90))
	    << Log();
	std::this_thread::sleep_for(std::chrono::milliseconds(1000));
	ASSERT_EQ(XDo(Disp, {"mousemove", "200", "200"}), 0);
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	// A command typed and Return, again (after a Return that ends whatever
	// part of it arrived) until Line is logged, at most three times.
	auto Command = [&](const std::string& Cmd, const std::string& Line, size_t Times)
	{
		for (int Try = 0; Try < 3; Try++)
		{
			if (Try > 0 && XDo(Disp, {"key", "Return"}) != 0)
				return false;
			if (XDo(Disp, {"type", "--delay", "60", Cmd}) != 0 || XDo(Disp, {"key", "Return"}) != 0)
				return false;
			if (WaitFor([&] { return Count(Log(), Line) >= Times; }, 10))
				return true;
		}
		return false;
	};
	FPicture Plain, Tinted, Kept;
	ASSERT_TRUE(PressUntilShot("F12", "Shot.bmp", Plain)) << Log();
	EXPECT_EQ(Count(Log(), "ScreenPainter RenderTexture"), 1u) << Log();
	ASSERT_TRUE(Command("TestOverlay", "FixturePlayerController TestOverlay", 1)) << Log();
	std::this_thread::sleep_for(std::chrono::milliseconds(500));
	ASSERT_TRUE(PressUntilShot("F12", "Shot.bmp", Tinted)) << Log();
	ASSERT_TRUE(Command("TestBlur", "FixturePlayerController TestBlur", 1)) << Log();
	std::this_thread::sleep_for(std::chrono::milliseconds(500));
	ASSERT_TRUE(PressUntilShot("F12", "Shot.bmp", Kept)) << Log();
	ASSERT_EQ(Plain.Width, 640);
	ASSERT_EQ(Plain.Rgb.size(), Tinted.Rgb.size());
	ASSERT_EQ(Plain.Rgb.size(), Kept.Rgb.size());
	// Every pixel above the console's lines (drawn over the effects).
	const int ConsoleTop =
	    int(Plain.Height * TESTCONSOLE_PROMPT_Y_SHARE - TESTCONSOLE_LINE_STEP * (TESTCONSOLE_OUTPUT_LINES + 1));
	const int A = int(FIXROOM_OVERLAY_ALPHA * FIXROOM_OVERLAY_STRENGTH);
	const int Overlay[3] = {FIXROOM_OVERLAY_COLOR.R, FIXROOM_OVERLAY_COLOR.G, FIXROOM_OVERLAY_COLOR.B};
	int Checked = 0, NotTinted = 0, NotKept = 0;
	std::string FirstTint, FirstKept;
	for (int y = 0; y < ConsoleTop; y++)
		for (int x = 0; x < Plain.Width; x++)
			for (int c = 0; c < 3; c++)
			{
				const size_t At = (size_t(y) * Plain.Width + x) * 3 + c;
				const int P = Plain.Rgb[At], T = Tinted.Rgb[At], K = Kept.Rgb[At];
				const double E = P + (Overlay[c] - P) * A / 255.0;
				Checked++;
				if (std::fabs(T - E) > 3.0)
				{
					if (!NotTinted)
						FirstTint = "at " + std::to_string(x) + "," + std::to_string(y) + " channel " +
						            std::to_string(c) + ": " + std::to_string(P) + " became " + std::to_string(T) +
						            ", expected " + std::to_string(E);
					NotTinted++;
				}
				if (std::abs(K - T) > 1)
				{
					if (!NotKept)
						FirstKept = "at " + std::to_string(x) + "," + std::to_string(y) + " channel " +
						            std::to_string(c) + ": " + std::to_string(T) + " became " + std::to_string(K);
					NotKept++;
				}
			}
	EXPECT_GT(Checked, 600000);
	EXPECT_EQ(NotTinted, 0) << FirstTint;
	EXPECT_EQ(NotKept, 0) << FirstKept;
	// One more paint after the device lost its copy.
	ASSERT_EQ(XDo(Disp, {"type", "--delay", "60", "FLUSH"}), 0);
	ASSERT_EQ(XDo(Disp, {"key", "Return"}), 0);
	EXPECT_TRUE(WaitFor([&] { return Count(Log(), "ScreenPainter RenderTexture") >= 2; }, 15)) << Log();
	std::this_thread::sleep_for(std::chrono::milliseconds(1000));
	EXPECT_EQ(Count(Log(), "ScreenPainter RenderTexture"), 2u) << Log();
	EXPECT_EQ(Log().find("Critical: "), std::string::npos) << Log();
	EXPECT_EQ(Stop(), 0);
}
