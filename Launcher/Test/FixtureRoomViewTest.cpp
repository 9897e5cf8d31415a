// The FixtureRoom map drawn by the real program on the OpenGL device under a
// virtual X server (Xvfb with Mesa), in a fresh home: each start logs its
// view, and the frame the X server holds (its screen kept as a file) shows
// what the layout's boxes predict, pixel by pixel (every 8th), away from
// predicted edges. Skipped when Xvfb is not on PATH.
#include "KorrinProcess.h"
#include "XvfbScreen.h"

#include "FixtureRoomOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace ZrXvfb;

struct FCheck
{
	int Checked = 0, Wrong = 0;
	std::string First;
};

// Every 8th pixel against the oracle; tolerance 1 on flat faces, 2 on the
// checker and through the pane; pixels whose neighbours two away predict
// another colour are edges and not checked; so are the prompt rows.
FCheck CheckFrame(const std::vector<BYTE>& Frame, const FFixtureRoomPlace& Eye)
{
	using namespace ZrFixtureOracle;
	FCheck Out;
	auto Predict = [&](int X, int Y) { return Trace(PixelRay(Eye, X, Y, 640, 480, FIXROOM_VIEW_FOV)); };
	auto Same = [](const FColor3& A, const FColor3& B)
	{ return std::fabs(A.R - B.R) < 0.5 && std::fabs(A.G - B.G) < 0.5 && std::fabs(A.B - B.B) < 0.5; };
	for (int y = 4; y < 480 - 32; y += 8)
		for (int x = 4; x < 640; x += 8)
		{
			const FPixel P = Predict(x, y);
			bool bEdge = false;
			for (int dy = -2; dy <= 2 && !bEdge; dy += 2)
				for (int dx = -2; dx <= 2 && !bEdge; dx += 2)
					if ((dx || dy) && !Same(Predict(x + dx, y + dy).Color, P.Color))
						bEdge = true;
			if (bEdge)
				continue;
			const BYTE* Got = &Frame[(size_t(y) * 640 + x) * 3];
			const double Tol = (P.CheckerEdge < 1e8 || P.bPane) ? 2.5 : 1.5;
			Out.Checked++;
			if (std::fabs(Got[0] - P.Color.R) > Tol || std::fabs(Got[1] - P.Color.G) > Tol ||
			    std::fabs(Got[2] - P.Color.B) > Tol)
			{
				if (!Out.Wrong)
					Out.First = "at " + std::to_string(x) + "," + std::to_string(y) + " got " + std::to_string(Got[0]) +
					            "," + std::to_string(Got[1]) + "," + std::to_string(Got[2]) + " expected " +
					            std::to_string(P.Color.R) + "," + std::to_string(P.Color.G) + "," +
					            std::to_string(P.Color.B) + " (region " + std::to_string(P.Region) + " face " +
					            std::to_string(P.Face) + ")";
				Out.Wrong++;
			}
		}
	return Out;
}

class FixtureRoomView : public FXvfbRunTest
{
protected:
	// Runs the program on the map from the start Portal (empty: the map's
	// default) until its view is logged and a few frames later; the frame
	// and the log.
	void Run(const std::string& Portal, const std::string& ViewLine, std::vector<BYTE>& Frame, std::string& Log)
	{
		RunUntil({"FixtureRoom" + Portal, "-windowed"}, ViewLine, 3, Frame, Log);
	}
};
} // namespace

TEST_F(FixtureRoomView, TheStartViewShowsWhatTheBoxesPredict)
{
	std::vector<BYTE> Frame;
	std::string Log;
	Run("", "FixtureGame view Start at -192,0,-64 yaw 0", Frame, Log);
	EXPECT_NE(Log.find("FixtureGame view Start at -192,0,-64 yaw 0"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	ASSERT_EQ(Frame.size(), size_t(640 * 480 * 3));
	const FCheck C = CheckFrame(Frame, GFixtureRoomStarts[0]);
	EXPECT_GT(C.Checked, 2000);
	EXPECT_EQ(C.Wrong, 0) << C.Wrong << " of " << C.Checked << ", first " << C.First;
}

TEST_F(FixtureRoomView, TheMirrorViewIsTheReflection)
{
	std::vector<BYTE> Frame;
	std::string Log;
	Run("#Mirror", "FixtureGame view Mirror at -400,0,0 yaw 32768", Frame, Log);
	EXPECT_NE(Log.find("FixtureGame view Mirror at -400,0,0 yaw 32768"), std::string::npos) << Log;
	ASSERT_EQ(Frame.size(), size_t(640 * 480 * 3));
	const FCheck C = CheckFrame(Frame, GFixtureRoomStarts[1]);
	EXPECT_GT(C.Checked, 2000);
	EXPECT_EQ(C.Wrong, 0) << C.Wrong << " of " << C.Checked << ", first " << C.First;
}

TEST_F(FixtureRoomView, TheColumnHidesTheDoorwayFromTheAntiPortalStart)
{
	std::vector<BYTE> Frame;
	std::string Log;
	Run("#AntiPortal", "FixtureGame view AntiPortal at 160,0,-64 yaw 0", Frame, Log);
	EXPECT_NE(Log.find("FixtureGame view AntiPortal at 160,0,-64 yaw 0"), std::string::npos) << Log;
	ASSERT_EQ(Frame.size(), size_t(640 * 480 * 3));
	const FCheck C = CheckFrame(Frame, GFixtureRoomStarts[2]);
	EXPECT_GT(C.Checked, 1000);
	EXPECT_EQ(C.Wrong, 0) << C.Wrong << " of " << C.Checked << ", first " << C.First;
}
