// The vehicle overlay drawn by the real program under a virtual X server:
// VehicleFixture played with VehicleGame's view game (a viewer of team 0,
// FixtureRoom's quiet HUD) from the start in the west. The friendly buggy at
// 60 % health shows its health bar in (0.8, 1, 0) over the rectangle the
// overlay's rules give from the view; the empty, team-locked buggy of the
// other team shows only the red locked icon, centred on its origin; neither
// colour appears anywhere else. Skipped when Xvfb is not on PATH.
#include "KorrinProcess.h"
#include "VehicleFixtureLayout.h"
#include "ViewProjection.h"
#include "XvfbScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace ZrXvfb;

namespace
{
// The engine's view depth of a point (the screen matrix's Z, before the
// perspective division): the distance along the view, less the near plane,
// scaled by far / (far - near).
double VehicleViewDepth(const ZrView::FEye& Eye, const double P[3])
{
	double F[3], R[3];
	ZrView::EyeAxes(Eye, F, R);
	const double Near = 10.0, Far = 65536.0;
	const double Along = (P[0] - Eye.X) * F[0] + (P[1] - Eye.Y) * F[1] + (P[2] - Eye.Z) * F[2];
	return (Along - Near) * Far / (Far - Near);
}

// The last "TestSVehicle Timer at X,Y,Z <Tag>" place of a vehicle.
bool VehicleViewPlace(const std::string& Log, const std::string& Tag, double P[3])
{
	bool bFound = false;
	const std::string Key = "TestSVehicle Timer at ";
	for (size_t At = Log.find(Key); At != std::string::npos; At = Log.find(Key, At + 1))
	{
		float X, Y, Z;
		char Got[64] = {};
		if (sscanf(Log.c_str() + At + Key.size(), "%f,%f,%f %63s", &X, &Y, &Z, Got) == 4 && Tag == Got)
		{
			P[0] = X, P[1] = Y, P[2] = Z;
			bFound = true;
		}
	}
	return bFound;
}

struct FVehicleViewColour
{
	double R, G, B;
};

double Clamp(double V, double Lo, double Hi)
{
	return std::min(std::max(V, Lo), Hi);
}

// The health bar's rectangle: the screen point 1.75 collision heights over
// the origin, the overlay's scale from the depth, the bar texture's size,
// Health / HealthMax of its width and a quarter of its height.
ZrView::FRect HealthBarRect(const ZrView::FEye& Eye, const double Loc[3])
{
	const double D = VehicleViewDepth(Eye, Loc);
	const double Max = VEHFX_OVERLAY_MAX_DISTANCE, Radius = VEHFX_COLLISION_RADIUS;
	const double MaxDist = Max * Clamp(Radius * 0.04, 1.0, 3.0);
	const double F = Clamp((Max - D) / Max, 0.7, 1.0);
	double Scale = F * F * 0.5;
	if (D < 10.0 * Radius)
		Scale *= 3.0 * std::max((10.0 * Radius - D) / (10.0 * Radius), 0.333);
	else if (D > 1.5 * Max)
		Scale *= std::max((MaxDist - D) / (MaxDist - 1.5 * Max), 0.5);
	const double Top[3] = {Loc[0], Loc[1], Loc[2] + 1.75 * VEHFX_COLLISION_HEIGHT};
	double X, Y;
	ZrView::FRect R;
	if (!ZrView::ProjectExact(Eye, Top, X, Y))
		return R;
	const double X0 = X - VEHFX_BAR_U * Scale * 0.5, Y0 = Y - VEHFX_BAR_V * Scale * 0.5;
	R.Add(X0, Y0);
	R.Add(X0 + VEHFX_BAR_U * Scale * VEHFX_FRIEND_HEALTH / VEHFX_HEALTH_MAX, Y0 + VEHFX_BAR_V * Scale * 0.25);
	return R;
}

// The locked icon's rectangle: centred on the origin's screen point, the
// icon's size times K squared, K falling from 1 at the viewer to 0.55 at
// twice the info distance.
ZrView::FRect LockedIconRect(const ZrView::FEye& Eye, const double Loc[3])
{
	const double Info2 = 2.0 * VEHFX_OVERLAY_INFO_DISTANCE;
	const double K = Clamp((Info2 - VehicleViewDepth(Eye, Loc)) / Info2, 0.55, 1.0);
	double X, Y;
	ZrView::FRect R;
	if (!ZrView::ProjectExact(Eye, Loc, X, Y))
		return R;
	R.Add(X - VEHFX_ICON_U * K * K * 0.5, Y - VEHFX_ICON_V * K * K * 0.5);
	R.Add(X + VEHFX_ICON_U * K * K * 0.5, Y + VEHFX_ICON_V * K * K * 0.5);
	return R;
}

class VehicleFixtureView : public FXvfbRunTest
{
};
} // namespace

TEST_F(VehicleFixtureView, FriendShowsItsHealthBarAndTheLockedOneItsIcon)
{
	const ZrView::FEye Eye = ZrView::EyeAt(VEHFX_START, VEHFX_VIEW_FOV);
	const BYTE Bar[3] = {204, 255, 0};
	const BYTE Red[3] = {255, 0, 0};
	std::string Log;
	RunUntilHolds(
	    {"VehicleFixture?Game=VehicleGame.VehicleViewGame", "-windowed"}, "FixtureGame view Start at", 2, 20,
	    [&](const std::vector<BYTE>& Frame, const std::string& SoFar)
	    {
		    ASSERT_EQ(Frame.size(), size_t(640 * 480 * 3));
		    ASSERT_EQ(SoFar.find("Critical: "), std::string::npos) << SoFar;
		    double Friend[3], Locked[3];
		    ASSERT_TRUE(VehicleViewPlace(SoFar, "Friend", Friend) && VehicleViewPlace(SoFar, "Locked", Locked));
		    const ZrView::FRect BarRect = HealthBarRect(Eye, Friend);
		    const ZrView::FRect IconRect = LockedIconRect(Eye, Locked);
		    ASSERT_GT(BarRect.X1 - BarRect.X0, 10.0);
		    ASSERT_GT(BarRect.Y1 - BarRect.Y0, 5.0);
		    ASSERT_GT(IconRect.X1 - IconRect.X0, 20.0);

		    const ZrView::FPixelCheck InBar =
		        ZrView::CheckRect(Frame, BarRect, 2.0, [&](int, int) { return FVehicleViewColour{double(Bar[0]), double(Bar[1]), double(Bar[2])}; });
		    EXPECT_GT(InBar.Checked, 50);
		    EXPECT_EQ(InBar.Wrong, 0) << InBar.First;
		    const ZrView::FPixelCheck InIcon =
		        ZrView::CheckRect(Frame, IconRect, 2.0, [&](int, int) { return FVehicleViewColour{double(Red[0]), double(Red[1]), double(Red[2])}; });
		    EXPECT_GT(InIcon.Checked, 200);
		    EXPECT_EQ(InIcon.Wrong, 0) << InIcon.First;
		    // Neither colour beyond its rectangle (2 pixels of rounding).
		    const ZrView::FStray BarOut = ZrView::ColourOutside(Frame, Bar, 2.0, BarRect, 2.0);
		    EXPECT_EQ(BarOut.Count, 0) << BarOut.First;
		    const ZrView::FStray RedOut = ZrView::ColourOutside(Frame, Red, 2.0, IconRect, 2.0);
		    EXPECT_EQ(RedOut.Count, 0) << RedOut.First;
	    },
	    Log);
	EXPECT_NE(Log.find("FixtureGame view Start at -420,0,-200 yaw 0"), std::string::npos) << Log;
}
