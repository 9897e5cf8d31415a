// BatchRoom drawn by the real program under a virtual X server
// (Inc/BatchRoomLayout.h), one program start per setting of the render
// device's UseCompressedLightmaps, each from the start Front and then, after
// "open BatchRoom#Back" typed into the console, from Back:
// - the floor: with the setting on, the page's precomputed texels (colour
//   C) light it, texel x C x 2, clamped, within 4; off, its own page does:
//   the white static light and the zone's grey ambient, so each pixel is
//   the texel times one grey value, brighter under the light, and not C's
//   colour;
// - SortPanes, the sorted batch of two alpha-blended panes (a = 128/255):
//   their overlap is the far pane blended first and the near one over it,
//   predicted from the same shot's single-pane regions and background,
//   within 3. The mesh holds the pane nearer to Front first, so a batch
//   drawn in mesh order would show the near pane alone there from Front;
//   the check refuses that.
// The map's own game draws no HUD over the view. The setting-on run skips
// its floor check on a driver without S3TC (the device keeps the setting
// off there). Skipped without Xvfb or xdotool.
#include "BatchRoomLayout.h"
#include "MenuRunSupport.h"
#include "TestSupport.h"
#include "ViewProjection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace ZrXvfb;
using ZrTest::Narrow;

namespace
{
const double BatchRoomAlpha = BATCHROOM_PANE_ALPHA / 255.0;

struct FBatchRoomMean
{
	double C[3] = {0, 0, 0};
	int N = 0;
	void Add(const BYTE* P)
	{
		for (int c = 0; c < 3; c++)
			C[c] += P[c];
		N++;
	}
	double operator[](int c) const { return N ? C[c] / N : 0.0; }
};

std::string BatchRoomColour(const FBatchRoomMean& M)
{
	return std::to_string(M[0]) + "," + std::to_string(M[1]) + "," + std::to_string(M[2]);
}

// The screen rectangle of a pane seen from Eye, and its depth along the view.
ZrView::FRect BatchRoomPaneRect(const ZrView::FEye& Eye, const FBatchRoomPane& P, double& Depth)
{
	std::vector<std::array<double, 3>> Corners;
	for (double Y : {double(P.Y0), double(P.Y1)})
		for (double Z : {-BATCHROOM_PANE_HALF, BATCHROOM_PANE_HALF})
			Corners.push_back({BATCHROOM_PANES[0] + P.X, BATCHROOM_PANES[1] + Y, BATCHROOM_PANES[2] + Z});
	double F[3], R[3];
	ZrView::EyeAxes(Eye, F, R);
	Depth = (BATCHROOM_PANES[0] + P.X - Eye.X) * F[0];
	return ZrView::ProjectPoints(Eye, Corners);
}

bool BatchRoomInside(const ZrView::FRect& R, int X, int Y, double Margin)
{
	return X >= R.X0 + Margin && X + 1 <= R.X1 - Margin && Y >= R.Y0 + Margin && Y + 1 <= R.Y1 - Margin;
}

// The panes from Eye: the single-pane regions and the background give the
// overlap's prediction (the far pane blended first); every overlap pixel
// within 3 of it. A draw in the mesh's order (depth written) would leave
// the near pane alone over the overlap when the mesh holds it first: from
// such a side the prediction must differ from that by more than the
// tolerance, so that the check fails an unsorted draw.
void CheckPanes(const std::vector<BYTE>& Frame, const FBatchRoomPlace& Start)
{
	ASSERT_EQ(Frame.size(), size_t(640 * 480 * 3));
	const ZrView::FEye Eye = ZrView::EyeAt(Start, BATCHROOM_VIEW_FOV);
	double Depth[2];
	const ZrView::FRect Rect[2] = {BatchRoomPaneRect(Eye, GBatchRoomPanes[0], Depth[0]),
	                               BatchRoomPaneRect(Eye, GBatchRoomPanes[1], Depth[1])};
	const int Near = Depth[0] < Depth[1] ? 0 : 1, Far = 1 - Near;
	// Rows above the eye: behind the panes lies the unlit wall or ceiling,
	// never the floor.
	const int Top = int(std::ceil(std::min(Rect[0].Y0, Rect[1].Y0))) + 3, Bottom = ZrView::GHeight / 2 - 3;
	FBatchRoomMean Back, Single[2], Over;
	for (int y = int(Rect[0].Y0) - 60; y < int(Rect[0].Y0) - 10; y++)
		for (int x = 160; x < 480; x++)
			Back.Add(ZrView::PixelAt(Frame, x, y));
	std::vector<std::pair<int, int>> OverPixels;
	for (int y = Top; y < Bottom; y++)
		for (int x = 0; x < ZrView::GWidth; x++)
		{
			const bool In[2] = {BatchRoomInside(Rect[0], x, y, 3), BatchRoomInside(Rect[1], x, y, 3)};
			const bool Out[2] = {!Rect[0].Touches(x, y, 3), !Rect[1].Touches(x, y, 3)};
			for (int p = 0; p < 2; p++)
				if (In[p] && Out[1 - p])
					Single[p].Add(ZrView::PixelAt(Frame, x, y));
			if (In[0] && In[1])
			{
				Over.Add(ZrView::PixelAt(Frame, x, y));
				OverPixels.push_back({x, y});
			}
		}
	ASSERT_GT(Back.N, 1000);
	ASSERT_GT(Single[0].N, 500);
	ASSERT_GT(Single[1].N, 500);
	ASSERT_GT(OverPixels.size(), 500u);
	// The background is the wall's colour, the single panes their colour
	// blended over it at a = 128/255.
	for (int c = 0; c < 3; c++)
	{
		EXPECT_NEAR(Back[c], GBatchRoomWallColor[c], 2.0) << "background channel " << c;
		for (int p = 0; p < 2; p++)
			EXPECT_NEAR(Single[p][c], BatchRoomAlpha * GBatchRoomPanes[p].Color[c] + (1 - BatchRoomAlpha) * Back[c],
			            3.0)
			    << "pane " << p << " alone, channel " << c;
	}
	// Far first, near over it.
	double Want[3], Unsorted[3];
	for (int c = 0; c < 3; c++)
	{
		Want[c] = Single[Near][c] + (1 - BatchRoomAlpha) * (Single[Far][c] - Back[c]);
		Unsorted[c] = Near == 0 ? Single[Near][c] : Want[c];
	}
	ZrView::FPixelCheck Check;
	for (const auto& P : OverPixels)
		Check.Tally(P.first, P.second, ZrView::PixelAt(Frame, P.first, P.second), Want[0], Want[1], Want[2], 3.0,
		            "overlap");
	EXPECT_EQ(Check.Wrong, 0) << Check.Wrong << " of " << Check.Checked << ", first " << Check.First
	                          << "; background " << BatchRoomColour(Back) << " over " << Back.N;
	if (Near == 0)
	{
		double Apart = 0;
		for (int c = 0; c < 3; c++)
			Apart = std::max(Apart, std::fabs(Unsorted[c] - Want[c]));
		EXPECT_GT(Apart, 3.0 + 10.0) << "the mesh's order would pass the check from " << Narrow(Start.Tag);
	}
}

// The floor's rows in front of the panes, away from the frame's sides and
// the prompt.
template <typename FEach> void EachFloorPixel(const std::vector<BYTE>& Frame, FEach Each)
{
	for (int y = 290; y < ZrView::GHeight - ZrView::GPromptRows; y += 2)
		for (int x = 10; x < ZrView::GWidth - 10; x += 2)
			Each(x, y, ZrView::PixelAt(Frame, x, y));
}

// With the precomputed texels: texel x C x 2, clamped, within 4.
void CheckPrecomputedFloor(const std::vector<BYTE>& Frame)
{
	ASSERT_EQ(Frame.size(), size_t(640 * 480 * 3));
	double Want[3];
	for (int c = 0; c < 3; c++)
		Want[c] = std::min(255.0, GBatchRoomFloorColor[c] * (GBatchRoomPageColor[c] / 255.0) * 2.0);
	ZrView::FPixelCheck Check;
	EachFloorPixel(Frame, [&](int X, int Y, const BYTE* P) { Check.Tally(X, Y, P, Want[0], Want[1], Want[2], 4.0); });
	EXPECT_GT(Check.Checked, 5000);
	EXPECT_EQ(Check.Wrong, 0) << Check.Wrong << " of " << Check.Checked << ", first " << Check.First;
}

// Without them: the page's own grey light, texel x L x 2 for one L a
// pixel, brighter under the light than near the eye, nowhere C's colour.
void CheckOwnPageFloor(const std::vector<BYTE>& Frame)
{
	ASSERT_EQ(Frame.size(), size_t(640 * 480 * 3));
	double OnWant[3];
	for (int c = 0; c < 3; c++)
		OnWant[c] = std::min(255.0, GBatchRoomFloorColor[c] * (GBatchRoomPageColor[c] / 255.0) * 2.0);
	ZrView::FPixelCheck Grey;
	int LikeC = 0;
	FBatchRoomMean Under, Close;
	EachFloorPixel(Frame,
	               [&](int X, int Y, const BYTE* P)
	               {
		               // The grey value from the red channel (the floor's darkest).
		               const double L = P[0] / double(GBatchRoomFloorColor[0]);
		               Grey.Tally(X, Y, P, P[0], std::min(255.0, GBatchRoomFloorColor[1] * L),
		                          std::min(255.0, GBatchRoomFloorColor[2] * L), 4.0);
		               if (ZrView::Near(P, OnWant[0], OnWant[1], OnWant[2], 8.0))
			               LikeC++;
		               if (std::abs(X - 320) < 40 && Y < 300)
			               Under.Add(P);
		               else if (std::abs(X - 320) < 40 && Y >= 430)
			               Close.Add(P);
	               });
	EXPECT_GT(Grey.Checked, 5000);
	EXPECT_EQ(Grey.Wrong, 0) << Grey.Wrong << " of " << Grey.Checked << ", first " << Grey.First;
	EXPECT_EQ(LikeC, 0) << "pixels lit as the precomputed texels light them";
	ASSERT_GT(Under.N, 0);
	ASSERT_GT(Close.N, 0);
	EXPECT_GT(Under[0], Close[0] + 3.0) << "under the light " << Under[0] << ", near the eye " << Close[0];
}

class BatchRoomView : public FXvfbRunTest
{
protected:
	void SetUp() override
	{
		FXvfbRunTest::SetUp();
		if (!IsSkipped() && !OnPath("xdotool"))
			GTEST_SKIP() << "xdotool is not installed";
	}
	// Whether Check finds nothing wrong with Frame (its failures kept quiet).
	static bool Holds(const std::function<void()>& Check)
	{
		testing::TestPartResultArray Results;
		{
			testing::ScopedFakeTestPartResultReporter Quiet(
			    testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &Results);
			Check();
		}
		for (int i = 0; i < Results.size(); i++)
			if (Results.GetTestPartResult(i).failed())
				return false;
		return true;
	}
	std::string LogNow() { return ZrKorrin::ReadFile(ZrKorrin::UserDir(Root) + "Korrin.log"); }
};

std::string BatchRoomViewLine(const FBatchRoomPlace& P)
{
	return "FixtureGame view " + Narrow(P.Tag) + " at " + std::to_string(int(P.X)) + "," + std::to_string(int(P.Y)) +
	       "," + std::to_string(int(P.Z)) + " yaw " + std::to_string(P.Yaw);
}
} // namespace

TEST_F(BatchRoomView, TheFloorFollowsTheSettingAndThePanesSortFromEitherSide)
{
	const struct
	{
		const char* Setting;
		bool bPrecomputed;
	} Runs[] = {{"True", true}, {"False", false}};
	bool bNoS3TC = false;
	const std::string S3TC = "Device supports: GL_EXT_texture_compression_s3tc";
	for (const auto& Run : Runs)
	{
		SCOPED_TRACE(std::string("UseCompressedLightmaps=") + Run.Setting);
		(void)system(("rm -rf '" + Root + "/home' '" + Root + "/xdg'").c_str());
		ASSERT_TRUE(ZrKorrin::WriteUserIni(Root, {{"OpenGLDrv.OpenGLRenderDevice", "UseCompressedLightmaps", Run.Setting}}));
		std::string Log;
		std::vector<BYTE> Frames[2];
		bool bS3TC = true;
		RunScreen(
		    {"BatchRoom#Front", "-windowed"}, BatchRoomViewLine(BATCHROOM_FRONT), Log,
		    [&](FScreen& Screen, std::chrono::steady_clock::time_point)
		    {
			    // The device lists its extensions once the window is up.
			    for (int i = 0; i < 100 && LogNow().find("Startup time:") == std::string::npos; i++)
				    usleep(100000);
			    bS3TC = LogNow().find(S3TC) != std::string::npos;
			    const bool bPrecomputed = Run.bPrecomputed && bS3TC;
			    const FBatchRoomPlace* Starts[2] = {&BATCHROOM_FRONT, &BATCHROOM_BACK};
			    for (int s = 0; s < 2; s++)
			    {
				    const std::string Line = BatchRoomViewLine(*Starts[s]);
				    if (s == 1)
				    {
					    // A Return first ends whatever part of a line the
					    // console holds; at most three tries.
					    for (int Try = 0; Try < 3 && CountLines(LogNow(), Line) == 0; Try++)
					    {
						    if (!XDo(Screen.Display, {"key", "Return"}) ||
						        !XDo(Screen.Display, {"type", "--delay", "40", "open BatchRoom#Back"}) ||
						        !XDo(Screen.Display, {"key", "Return"}))
							    break;
						    for (int i = 0; i < 100 && CountLines(LogNow(), Line) == 0; i++)
							    usleep(100000);
					    }
				    }
				    if (CountLines(LogNow(), Line) == 0)
					    return;
				    // The picture may come late on a busy machine: read it
				    // every half second until it holds (at most 20 s), then
				    // once more a second later.
				    Settle(1.0);
				    const auto Check = [&, s]
				    {
					    CheckPanes(Frames[s], *Starts[s]);
					    bPrecomputed ? CheckPrecomputedFloor(Frames[s]) : CheckOwnPageFloor(Frames[s]);
				    };
				    for (int i = 0; i < 40; i++)
				    {
					    Frames[s] = Screen.Read();
					    if (Holds(Check))
						    break;
					    Settle(0.5);
				    }
				    Settle(1.0);
				    Frames[s] = Screen.Read();
				    // The setting-off run looks from Front only.
				    if (!Run.bPrecomputed)
					    return;
			    }
		    });
		EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
		ASSERT_NE(Log.find("Startup time:"), std::string::npos) << Log;
		bS3TC = Log.find(S3TC) != std::string::npos;
		const bool bPrecomputed = Run.bPrecomputed && bS3TC;
		bNoS3TC = bNoS3TC || (Run.bPrecomputed && !bS3TC);
		const FBatchRoomPlace* Starts[2] = {&BATCHROOM_FRONT, &BATCHROOM_BACK};
		for (int s = 0; s < (Run.bPrecomputed ? 2 : 1); s++)
		{
			SCOPED_TRACE(Narrow(Starts[s]->Tag));
			ASSERT_NE(Log.find(BatchRoomViewLine(*Starts[s])), std::string::npos) << Log;
			CheckPanes(Frames[s], *Starts[s]);
			if (bPrecomputed)
				CheckPrecomputedFloor(Frames[s]);
			else if (!Run.bPrecomputed)
				CheckOwnPageFloor(Frames[s]);
		}
	}
	if (bNoS3TC)
		GTEST_SKIP() << "no S3TC: the device keeps compressed light maps off; the precomputed floor is not checked";
}

// The copy whose page's mip 1 holds one byte, with compressed light maps
// on: the load drops the page's precomputed texels with one warning, and
// the floor is drawn lit by its own page, as with the setting off.
TEST_F(BatchRoomView, APageWithAShortSecondMipIsDrawnWithoutItsTexels)
{
	ASSERT_TRUE(ZrKorrin::WriteUserIni(Root, {{"OpenGLDrv.OpenGLRenderDevice", "UseCompressedLightmaps", "True"}}));
	std::string Log;
	std::vector<BYTE> Frame;
	const std::string Line = BatchRoomViewLine(BATCHROOM_FRONT);
	RunScreen({"BatchRoomShortMip#Front", "-windowed"}, Line, Log,
	          [&](FScreen& Screen, std::chrono::steady_clock::time_point)
	          {
		          if (CountLines(LogNow(), Line) == 0)
			          return;
		          // The picture may come late on a busy machine (at most 20 s).
		          Settle(1.0);
		          for (int i = 0; i < 40; i++)
		          {
			          Frame = Screen.Read();
			          if (Holds([&] { CheckOwnPageFloor(Frame); }))
				          break;
			          Settle(0.5);
		          }
	          });
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	ASSERT_NE(Log.find(Line), std::string::npos) << Log;
	EXPECT_EQ(CountLines(Log, "light-map pages hold precomputed texels of no usable size"), 1) << Log;
	CheckOwnPageFloor(Frame);
}
