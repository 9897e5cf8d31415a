// The FixtureRoom map in the real windowed client, in a fresh home: the
// game puts the view at the start the URL's portal names (Start when it
// names none), the level's render data are built once for the first view
// (one batch a skin of the three static crates: 24 vertices of 36 bytes
// and 36 indices a crate), nothing logs an error, and SIGTERM ends the
// program with status 0; typed commands add the player's camera effects
// and make the device lose the screen's scripted texture; the test HUD's
// 3-D drawing shows over the view.
#include "KorrinWindowSupport.h"

#include "FixtureRoomLayout.h"
#include "FixtureRoomOracle.h"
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
	EXPECT_EQ(Count(L, "Static mesh batches: 2592 vertex bytes, 216 index bytes"), 1u) << L;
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

// The membrane, poked every two seconds, is the only thing that moves: two
// shots 0.3 s apart, taken just after a poke, differ inside its projected
// box (its square and its swing) and nowhere else.
TEST_F(FixtureRoomWindow, OnlyThePokedMembraneMovesBetweenTwoShots)
{
	FreshHome();
	WriteUserIni("F12=shot Shot\n");
	Start({"FixtureRoom#Membrane", "-windowed"});
	const FFixtureRoomPlace& Eye = FIXROOM_MEMBRANE_START;
	ASSERT_TRUE(WaitFor([&] { return Logged(ViewLine(Eye)) && Logged("MembranePlinger ProcPling"); }, 90)) << Log();
	const size_t Pokes = Count(Log(), "MembranePlinger ProcPling");
	ASSERT_TRUE(WaitFor([&] { return Count(Log(), "MembranePlinger ProcPling") > Pokes; }, 10)) << Log();
	FPicture First, Second;
	ASSERT_TRUE(PressUntilShot("F12", "Shot.bmp", First)) << Log();
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	ASSERT_TRUE(PressUntilShot("F12", "Shot.bmp", Second)) << Log();
	EXPECT_EQ(Stop(), 0);
	ASSERT_EQ(First.Width, 640);
	ASSERT_EQ(First.Rgb.size(), Second.Rgb.size());
	// The membrane's box projected from the eye (90 degrees across), grown
	// by 3 pixels.
	const double Yaw = Eye.Yaw * 3.14159265358979323846 * 2.0 / 65536.0;
	const double F[2] = {std::cos(Yaw), std::sin(Yaw)}, R[2] = {-std::sin(Yaw), std::cos(Yaw)};
	const double Half = FIXROOM_MEMBRANE_HALF, Swing = FIXROOM_MEMBRANE_SPRING.Swing;
	double X0 = 1e9, X1 = -1e9, Y0 = 1e9, Y1 = -1e9;
	for (int k = 0; k < 8; k++)
	{
		const double P[3] = {FIXROOM_MEMBRANE.X + (k & 1 ? Half : -Half) - Eye.X,
		                     FIXROOM_MEMBRANE.Y + (k & 2 ? Half : -Half) - Eye.Y,
		                     FIXROOM_MEMBRANE.Z + (k & 4 ? Swing : -Swing) - Eye.Z};
		const double Depth = P[0] * F[0] + P[1] * F[1];
		ASSERT_GT(Depth, 1.0);
		const double X = (1.0 + (P[0] * R[0] + P[1] * R[1]) / Depth) * 320.0;
		const double Y = (1.0 - P[2] / Depth / 0.75) * 240.0;
		X0 = std::fmin(X0, X), X1 = std::fmax(X1, X), Y0 = std::fmin(Y0, Y), Y1 = std::fmax(Y1, Y);
	}
	X0 -= 3, Y0 -= 3, X1 += 3, Y1 += 3;
	const int ConsoleTop =
	    int(First.Height * TESTCONSOLE_PROMPT_Y_SHARE - TESTCONSOLE_LINE_STEP * (TESTCONSOLE_OUTPUT_LINES + 1));
	int Moved = 0, MovedOutside = 0;
	std::string FirstOutside;
	for (int y = 0; y < ConsoleTop; y++)
		for (int x = 0; x < First.Width; x++)
		{
			int Diff = 0;
			for (int c = 0; c < 3; c++)
			{
				const size_t At = (size_t(y) * First.Width + x) * 3 + c;
				Diff = std::max(Diff, std::abs(int(First.Rgb[At]) - int(Second.Rgb[At])));
			}
			const bool bInside = x + 0.5 > X0 && x + 0.5 < X1 && y + 0.5 > Y0 && y + 0.5 < Y1;
			if (bInside && Diff > 8)
				Moved++;
			else if (!bInside && Diff > 2)
			{
				if (!MovedOutside)
					FirstOutside = "at " + std::to_string(x) + "," + std::to_string(y) + " by " + std::to_string(Diff);
				MovedOutside++;
			}
		}
	EXPECT_GT(Moved, 50) << "the membrane swings (box " << X0 << ".." << X1 << " x " << Y0 << ".." << Y1 << ")";
	EXPECT_EQ(MovedOutside, 0) << FirstOutside;
}

// With the test HUD's Test3D on, a shot of FixtureRoom from its start: the
// top-right quarter shows the room from the portal camera as the room's
// picture check computes it; elsewhere the HUD's text and its screen
// sprite's square as the expected frame has them, over the player's view;
// pixels along the projected 3-D line, the canvas line and (once a key
// has turned SHOWLINECHECK on, not before) the tracer's traced line are
// in their colours.
namespace
{
struct FLineLook
{
	int Samples = 0, InColour = 0;
	std::string First;
};

// Every pixel step along the segment from (X0, Y0) to (X1, Y1), three
// pixels short of either end: whether a pixel within one of the point is
// within 2 of Colour.
FLineLook LookAlong(const FPicture& P, double X0, double Y0, double X1, double Y1, const FFixtureTexel& Colour)
{
	FLineLook Out;
	const double Length = std::hypot(X1 - X0, Y1 - Y0);
	for (double d = 3.0; d < Length - 3.0; d += 1.0)
	{
		const int X = int(std::floor(X0 + (X1 - X0) * d / Length)), Y = int(std::floor(Y0 + (Y1 - Y0) * d / Length));
		bool bFound = false;
		for (int dy = -1; dy <= 1 && !bFound; dy++)
			for (int dx = -1; dx <= 1 && !bFound; dx++)
			{
				if (X + dx < 0 || Y + dy < 0 || X + dx >= P.Width || Y + dy >= P.Height)
					continue;
				const uint8_t* C = P.At(X + dx, Y + dy);
				bFound =
				    std::abs(C[0] - Colour.R) <= 2 && std::abs(C[1] - Colour.G) <= 2 && std::abs(C[2] - Colour.B) <= 2;
			}
		Out.Samples++;
		if (bFound)
			Out.InColour++;
		else if (Out.First.empty())
			Out.First = "not at " + std::to_string(X) + "," + std::to_string(Y);
	}
	return Out;
}

// A world point in the pixels of the 640 x 480 view from the start Eye
// (yaw 0, FIXROOM_VIEW_FOV across).
void ProjectFromStart(const FFixtureRoomPlace& Eye, double X, double Y, double Z, double& SX, double& SY)
{
	const double Focal = 320.0 / std::tan(FIXROOM_VIEW_FOV * 3.14159265358979323846 / 360.0);
	const double Depth = X - Eye.X;
	SX = 320.0 + (Y - Eye.Y) * Focal / Depth;
	SY = 240.0 - (Z - Eye.Z) * Focal / Depth;
}

} // namespace

TEST_F(FixtureRoomWindow, TheTestHUDDrawsThePortalTheSpriteAndTheLinesOverTheView)
{
	FreshHome();
	{
		std::ofstream Out(User + "Korrin.ini");
		Out << ReadText(std::string(ZR_SYSTEM_DIR) + "/Default.ini") << "\n[TestGame.TestHUD]\nTest3D=True\n";
	}
	WriteUserIni("F12=shot Shot\nF11=SHOWLINECHECK\n");
	Start({"FixtureRoom", "-windowed"});
	const FFixtureRoomPlace& Eye = GFixtureRoomStarts[0];
	ASSERT_TRUE(WaitFor([&] { return Logged(ViewLine(Eye)) && Logged("Static mesh batches"); }, 90)) << Log();
	std::this_thread::sleep_for(std::chrono::milliseconds(1000));
	ASSERT_EQ(XDo(Disp, {"mousemove", "200", "200"}), 0);
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	FPicture Before, After;
	ASSERT_TRUE(PressUntilShot("F12", "Shot.bmp", Before)) << Log();
	// The traced line shows from the first frame whose tick traced after
	// the key: a busy machine may take the next shot before that frame, so
	// up to five shots are taken until it shows.
	const FFixtureRoomLine& LT = FIXROOM_TRACE_LINE;
	const FFixtureTexel Cyan = {0, 255, 255, 255};
	double Traced[4];
	ProjectFromStart(Eye, LT.X0, LT.Y0, LT.Z0, Traced[0], Traced[1]);
	ProjectFromStart(Eye, LT.X1, LT.Y1, LT.Z1, Traced[2], Traced[3]);
	ASSERT_EQ(XDo(Disp, {"key", "F11"}), 0);
	for (int Try = 0; Try < 5; Try++)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(500));
		ASSERT_TRUE(PressUntilShot("F12", "Shot.bmp", After)) << Log();
		if (LookAlong(After, Traced[0], Traced[1], Traced[2], Traced[3], Cyan).InColour > 0)
			break;
	}
	EXPECT_EQ(Log().find("Critical: "), std::string::npos) << Log();
	EXPECT_EQ(Stop(), 0);
	ASSERT_EQ(After.Width, 640);
	ASSERT_EQ(After.Height, 480);

	// The portal quarter, every 4th pixel of its 320 x 240.
	const ZrFixtureOracle::FViewCheck Portal =
	    ZrFixtureOracle::CheckView(After.Rgb.data(), 640, 320, 0, 320, 240, FIXROOM_PORTAL_CAMERA, 90.0, 2, 4, 240);
	EXPECT_GT(Portal.Checked, 1500);
	EXPECT_EQ(Portal.Wrong, 0) << Portal.Wrong << " of " << Portal.Checked << " differ; first " << Portal.First;

	FExpectedFrame Expected(640, 480);
	Expected.DrawTest3DInterface(FIXROOM_VIEW_FOV);
	const FFrameComparison HUD = CompareFrame(After, Expected);
	EXPECT_GT(HUD.Pixels, 1000);
	EXPECT_TRUE(HUD.Passes()) << HUD.Describe();

	struct
	{
		const char* Name;
		double X0, Y0, X1, Y1;
		FFixtureTexel Colour;
	} Lines[3] = {};
	const FFixtureRoomLine& L3 = FIXROOM_HUD_LINE;
	Lines[0] = {"3-D line", 0, 0, 0, 0, TEST3D_LINE3D_COLOR};
	ProjectFromStart(Eye, L3.X0, L3.Y0, L3.Z0, Lines[0].X0, Lines[0].Y0);
	ProjectFromStart(Eye, L3.X1, L3.Y1, L3.Z1, Lines[0].X1, Lines[0].Y1);
	const FTestHUDLine& LC = TEST3D_CANVAS_LINE;
	Lines[1] = {"canvas line", LC.X0, LC.Y0, LC.X1, LC.Y1, TEST3D_CANVAS_LINE_COLOR};
	Lines[2] = {"traced line", Traced[0], Traced[1], Traced[2], Traced[3], Cyan};
	for (const auto& L : Lines)
	{
		const FLineLook Look = LookAlong(After, L.X0, L.Y0, L.X1, L.Y1, L.Colour);
		EXPECT_GT(Look.Samples, 100) << L.Name;
		EXPECT_EQ(Look.InColour, Look.Samples) << L.Name << ": " << Look.First;
	}
	// Before the key, no traced line.
	const FLineLook Untraced = LookAlong(Before, Lines[2].X0, Lines[2].Y0, Lines[2].X1, Lines[2].Y1, Cyan);
	EXPECT_EQ(Untraced.InColour, 0);
}
