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
			if (P.bMasked)
				continue;
			bool bEdge = false;
			for (int dy = -2; dy <= 2 && !bEdge; dy += 2)
				for (int dx = -2; dx <= 2 && !bEdge; dx += 2)
				{
					const FPixel N = Predict(x + dx, y + dy);
					if ((dx || dy) && (!Same(N.Color, P.Color) || N.bMasked))
						bEdge = true;
				}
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

// The pixel rectangle a camera-facing square of half size Half at World
// covers in the view from Eye (yaw only, FIXROOM_VIEW_FOV across, 640 x
// 480): the projection of its corners along the camera's right and up.
struct FRect
{
	double X0 = 1e9, Y0 = 1e9, X1 = -1e9, Y1 = -1e9;
};
FRect ProjectSquare(const FFixtureRoomPlace& Eye, const double World[3], double Half)
{
	const double Yaw = Eye.Yaw * 3.14159265358979323846 * 2.0 / 65536.0;
	const double F[3] = {std::cos(Yaw), std::sin(Yaw), 0.0};
	const double R[3] = {-std::sin(Yaw), std::cos(Yaw), 0.0};
	const double U[3] = {0, 0, 1};
	const double T = std::tan(FIXROOM_VIEW_FOV * 3.14159265358979323846 / 360.0);
	FRect Out;
	for (int c = 0; c < 4; c++)
	{
		const double SR = c & 1 ? Half : -Half, SU = c & 2 ? Half : -Half;
		double P[3];
		const double E[3] = {Eye.X, Eye.Y, Eye.Z};
		for (int k = 0; k < 3; k++)
			P[k] = World[k] + R[k] * SR + U[k] * SU - E[k];
		const double Depth = P[0] * F[0] + P[1] * F[1] + P[2] * F[2];
		const double SX = (P[0] * R[0] + P[1] * R[1]) / Depth / T;
		const double SY = P[2] / Depth / (T * 480.0 / 640.0);
		const double X = (SX + 1.0) / 2.0 * 640.0, Y = (1.0 - SY) / 2.0 * 480.0;
		Out.X0 = std::fmin(Out.X0, X), Out.X1 = std::fmax(Out.X1, X);
		Out.Y0 = std::fmin(Out.Y0, Y), Out.Y1 = std::fmax(Out.Y1, Y);
	}
	return Out;
}

// Every pixel whose centre lies inside the rectangle less a margin of one
// pixel: how many, and how many differ from Expected(x, y) by more than Tol.
template <typename ExpectT>
FCheck CheckRect(const std::vector<BYTE>& Frame, const FRect& R, double Tol, ExpectT&& Expected)
{
	FCheck Out;
	for (int y = int(std::ceil(R.Y0 + 1.0)); y + 0.5 < R.Y1 - 1.0; y++)
		for (int x = int(std::ceil(R.X0 + 1.0)); x + 0.5 < R.X1 - 1.0; x++)
		{
			if (x < 0 || x >= 640 || y < 0 || y >= 480)
				continue;
			const ZrFixtureOracle::FColor3 E = Expected(x, y);
			const BYTE* Got = &Frame[(size_t(y) * 640 + x) * 3];
			Out.Checked++;
			if (std::fabs(Got[0] - E.R) > Tol || std::fabs(Got[1] - E.G) > Tol || std::fabs(Got[2] - E.B) > Tol)
			{
				if (!Out.Wrong)
					Out.First = "at " + std::to_string(x) + "," + std::to_string(y) + " got " + std::to_string(Got[0]) +
					            "," + std::to_string(Got[1]) + "," + std::to_string(Got[2]) + " expected " +
					            std::to_string(E.R) + "," + std::to_string(E.G) + "," + std::to_string(E.B);
				Out.Wrong++;
			}
		}
	return Out;
}

// A sprite's square in its texture's colour.
FCheck CheckSprite(const std::vector<BYTE>& Frame, const FFixtureRoomPlace& Eye, const FFixtureRoomSprite& S,
                   const double Where[3])
{
	const ZrFixtureOracle::FColor3 C = ZrFixtureOracle::Col(S.Color);
	return CheckRect(Frame, ProjectSquare(Eye, Where, ZrFixtureOracle::SpriteHalf(S)), 2.0,
	                 [&](int, int) { return C; });
}

// The floor within the dynamic light's circle against its prediction (away
// from the checker's cell edges and the circle's rim), every other pixel;
// how many were lit well above the floor's own colour.
struct FLitCheck : FCheck
{
	int Brightened = 0;
};
FLitCheck CheckLitFloor(const std::vector<BYTE>& Frame, const FFixtureRoomPlace& Eye)
{
	using namespace ZrFixtureOracle;
	FLitCheck Out;
	for (int y = 1; y < 480 - 32; y += 2)
		for (int x = 1; x < 640; x += 2)
		{
			const FRay Ray = PixelRay(Eye, x, y, 640, 480, FIXROOM_VIEW_FOV);
			double T;
			int Region, Face;
			if (!FirstHit(Ray, T, Region, Face) || Region != 0 || Face != FIXROOM_Bottom)
				continue;
			const double P[2] = {Ray.P[0] + Ray.D[0] * T, Ray.P[1] + Ray.D[1] * T};
			const FPixel Base = Trace(Ray);
			if (!InLitCircle(P[0], P[1], -4.0) || Base.CheckerEdge < 3.0)
				continue;
			const FColor3 E = FIXROOM_FLOOR_LIGHT_MAPPED ? LitFloor(P[0], P[1], Base.Color) : Base.Color;
			const BYTE* Got = &Frame[(size_t(y) * 640 + x) * 3];
			Out.Checked++;
			if (Got[0] > Base.Color.R + 20)
				Out.Brightened++;
			if (std::fabs(Got[0] - E.R) > 5 || std::fabs(Got[1] - E.G) > 5 || std::fabs(Got[2] - E.B) > 5)
			{
				if (!Out.Wrong)
					Out.First = "at " + std::to_string(x) + "," + std::to_string(y) + " got " + std::to_string(Got[0]) +
					            "," + std::to_string(Got[1]) + "," + std::to_string(Got[2]) + " expected " +
					            std::to_string(E.R) + "," + std::to_string(E.G) + "," + std::to_string(E.B);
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

	// The room's sprite where it stands.
	const FFixtureRoomPlace& Eye = GFixtureRoomStarts[0];
	const FFixtureRoomSprite& A = GFixtureRoomSprites[0];
	const double AtA[3] = {A.X, A.Y, A.Z};
	const FCheck SA = CheckSprite(Frame, Eye, A, AtA);
	EXPECT_GT(SA.Checked, 100);
	EXPECT_EQ(SA.Wrong, 0) << SA.Wrong << " of " << SA.Checked << ", first " << SA.First;
	// The sky room's sprite through the window, where the sky view puts
	// it: its offset from the sky info, turned back by the info's yaw, from
	// the eye.
	const FFixtureRoomSprite& Sky = GFixtureRoomSprites[1];
	const double Yaw = FIXROOM_SKY_INFO.Yaw * 3.14159265358979323846 * 2.0 / 65536.0;
	const double DX = Sky.X - FIXROOM_SKY_INFO.X, DY = Sky.Y - FIXROOM_SKY_INFO.Y;
	const double AtSky[3] = {Eye.X + DX * std::cos(Yaw) + DY * std::sin(Yaw),
	                         Eye.Y - DX * std::sin(Yaw) + DY * std::cos(Yaw), Eye.Z + Sky.Z - FIXROOM_SKY_INFO.Z};
	const FCheck SS = CheckSprite(Frame, Eye, Sky, AtSky);
	EXPECT_GT(SS.Checked, 50);
	EXPECT_EQ(SS.Wrong, 0) << SS.Wrong << " of " << SS.Checked << ", first " << SS.First;
	// The visible corona: its skin added over the wall, s + d (1 - s); the
	// hidden one's place is checked with the boxes above.
	const FFixtureRoomCorona& Co = GFixtureRoomCoronas[0];
	const double Where[3] = {Co.X, Co.Y, Co.Z};
	const double E[3] = {Eye.X, Eye.Y, Eye.Z};
	ASSERT_TRUE(ZrFixtureOracle::CoronaSeen(Co, E));
	ASSERT_FALSE(ZrFixtureOracle::CoronaSeen(GFixtureRoomCoronas[1], E));
	const ZrFixtureOracle::FColor3 Skin = ZrFixtureOracle::Col(Co.SkinColor);
	const FCheck CC = CheckRect(Frame, ProjectSquare(Eye, Where, ZrFixtureOracle::CoronaHalf(Co, E)), 4.0,
	                            [&](int X, int Y)
	                            {
		                            using namespace ZrFixtureOracle;
		                            const FColor3 D = Trace(PixelRay(Eye, X, Y, 640, 480, FIXROOM_VIEW_FOV)).Color;
		                            auto Screen = [](double S, double Dst) { return S + Dst * (1.0 - S / 255.0); };
		                            return FColor3{Screen(Skin.R, D.R), Screen(Skin.G, D.G), Screen(Skin.B, D.B)};
	                            });
	EXPECT_GT(CC.Checked, 100);
	EXPECT_EQ(CC.Wrong, 0) << CC.Wrong << " of " << CC.Checked << ", first " << CC.First;
	// The dynamic light's circle on the floor (without light maps the
	// plain floor).
	const FLitCheck L = CheckLitFloor(Frame, Eye);
	EXPECT_GT(L.Checked, 200);
	if (FIXROOM_FLOOR_LIGHT_MAPPED)
		EXPECT_GT(L.Brightened, L.Checked / 8);
	EXPECT_EQ(L.Wrong, 0) << L.Wrong << " of " << L.Checked << ", first " << L.First;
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
	// The sprite beside the start, reflected about the mirror's plane.
	const FFixtureRoomSprite& S = GFixtureRoomSprites[2];
	double Plane = 0.0;
	for (const FFixtureRoomRegion& R : GFixtureRoomRegions)
		if (R.Looks[FIXROOM_West] == FIXLOOK_Mirror)
			Plane = R.Box.X0;
	const double Reflected[3] = {2.0 * Plane - S.X, S.Y, S.Z};
	const FCheck SM = CheckSprite(Frame, GFixtureRoomStarts[1], S, Reflected);
	EXPECT_GT(SM.Checked, 20);
	EXPECT_EQ(SM.Wrong, 0) << SM.Wrong << " of " << SM.Checked << ", first " << SM.First;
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
