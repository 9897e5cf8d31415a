// The FixtureRoom map drawn by the real program on the OpenGL device under a
// virtual X server (Xvfb with Mesa), in a fresh home: each start logs its
// view, and the frame the X server holds (its screen kept as a file) shows
// what the layout's boxes predict, pixel by pixel (every 8th), away from
// predicted edges. Skipped when Xvfb is not on PATH.
#include "KorrinProcess.h"
#include "XvfbScreen.h"

#include "FixtureRoomOracle.h"
#include "TestInterfaceLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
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
	// Checked pixels on each placed static mesh.
	int MeshPixels[FIXROOM_MESH_COUNT] = {};
};

// Every 8th pixel against the oracle; tolerance 1 on flat faces, 2 on the
// checker and through the pane; pixels whose neighbours two away predict
// another colour are edges and not checked; so are the prompt rows.
FCheck CheckFrame(const std::vector<BYTE>& Frame, const FFixtureRoomPlace& Eye, int Step = 8, bool bMeshesOnly = false)
{
	using namespace ZrFixtureOracle;
	FCheck Out;
	auto Predict = [&](int X, int Y) { return Trace(PixelRay(Eye, X, Y, 640, 480, FIXROOM_VIEW_FOV)); };
	// Neighbours on another face, or whose colour differs by more than the
	// light maps' shading across two pixels, mark an edge.
	auto Same = [](const FPixel& A, const FPixel& B)
	{
		return A.Region == B.Region && A.Face == B.Face && A.bPane == B.bPane &&
		       std::fabs(A.Color.R - B.Color.R) < 6.0 && std::fabs(A.Color.G - B.Color.G) < 6.0 &&
		       std::fabs(A.Color.B - B.Color.B) < 6.0;
	};
	for (int y = 4; y < 480 - 32; y += Step)
		for (int x = 4; x < 640; x += Step)
		{
			const FPixel P = Predict(x, y);
			if (P.bMasked || P.bShadowEdge || (bMeshesOnly && P.Region < FIXROOM_REGION_COUNT))
				continue;
			bool bEdge = false;
			for (int dy = -2; dy <= 2 && !bEdge; dy += 2)
				for (int dx = -2; dx <= 2 && !bEdge; dx += 2)
				{
					const FPixel N = Predict(x + dx, y + dy);
					if ((dx || dy) && (!Same(N, P) || N.bMasked || N.bShadowEdge))
						bEdge = true;
				}
			if (bEdge)
				continue;
			const BYTE* Got = &Frame[(size_t(y) * 640 + x) * 3];
			// Lit by the light maps: 4 where a light reaches (its falloff
			// and the texels' rounding), else 2.5 (the ambient's texels
			// modulated by the device).
			const double Tol = P.bLit ? 4.5 : 2.5;
			Out.Checked++;
			if (P.Region >= FIXROOM_REGION_COUNT)
				Out.MeshPixels[P.Region - FIXROOM_REGION_COUNT]++;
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
			// Over a light-mapped floor the light only adds to the static
			// lighting (LitFloor's model of the device's stages is not yet
			// exact there); over a plain floor it changes nothing.
			const FColor3 E = Base.Color;
			const BYTE* Got = &Frame[(size_t(y) * 640 + x) * 3];
			Out.Checked++;
			if (Got[0] > Base.Color.R + 20)
				Out.Brightened++;
			const bool bWrong = FIXROOM_FLOOR_LIGHT_MAPPED
			                        ? (Got[0] < E.R - 5 || Got[1] < E.G - 5 || Got[2] < E.B - 5)
			                        : (std::fabs(Got[0] - E.R) > 5 || std::fabs(Got[1] - E.G) > 5 ||
			                           std::fabs(Got[2] - E.B) > 5);
			if (bWrong)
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

// The pixel whose centre a world point projects nearest to in the view
// from Eye (yaw only, FIXROOM_VIEW_FOV across, 640 x 480); false behind the
// eye or off the screen.
bool ProjectPoint(const FFixtureRoomPlace& Eye, const double World[3], int& X, int& Y)
{
	const double Yaw = Eye.Yaw * 3.14159265358979323846 * 2.0 / 65536.0;
	const double F[3] = {std::cos(Yaw), std::sin(Yaw), 0.0};
	const double R[3] = {-std::sin(Yaw), std::cos(Yaw), 0.0};
	const double T = std::tan(FIXROOM_VIEW_FOV * 3.14159265358979323846 / 360.0);
	const double P[3] = {World[0] - Eye.X, World[1] - Eye.Y, World[2] - Eye.Z};
	const double Depth = P[0] * F[0] + P[1] * F[1] + P[2] * F[2];
	if (Depth < 1.0)
		return false;
	const double SX = (P[0] * R[0] + P[1] * R[1]) / Depth / T;
	const double SY = P[2] / Depth / (T * 480.0 / 640.0);
	X = int(std::floor((SX + 1.0) / 2.0 * 640.0));
	Y = int(std::floor((1.0 - SY) / 2.0 * 480.0));
	return X >= 0 && X < 640 && Y >= 0 && Y < 480 - 32;
}

// Room A's floor as the start sees it, at its light map's texel centres:
// every visible one off shadow edges and the border against the light-map
// oracle (texture x bilinear sample x 2), within 4; the texels in the
// block's shadow, which the light does not reach, show the ambient-only
// value.
struct FFloorCheck
{
	FCheck Lit, Shadow;
};
FFloorCheck CheckFloorTexels(const std::vector<BYTE>& Frame, const FFixtureRoomPlace& Eye)
{
	using namespace ZrFixtureOracle;
	FFloorCheck Out;
	const int Room = 0, Floor = FIXROOM_Bottom;
	const FLightMapTexels& Map = LightMapOf(Room, Floor);
	const FFixtureRoomAmbient& Am = GFixtureRoomAmbients[Map.Face.Zone];
	const FColor3 A = HsvColor(Am.Hue, Am.Saturation, Am.Brightness);
	const FColor3 Ambient{std::floor(A.R * 127.5), std::floor(A.G * 127.5), std::floor(A.B * 127.5)};
	for (int v = 1; v < Map.Face.SizeY - 1; v++)
		for (int u = 1; u < Map.Face.SizeX - 1; u++)
		{
			double P[3];
			WorldOf(Map.Face, u + 0.5, v + 0.5, P);
			int X, Y;
			if (!ProjectPoint(Eye, P, X, Y))
				continue;
			const FPixel Want = Trace(PixelRay(Eye, X, Y, 640, 480, FIXROOM_VIEW_FOV));
			if (Want.Region != Room || Want.Face != Floor || Want.bMasked || Want.bShadowEdge || Want.bPane ||
			    Want.CheckerEdge < 2.0)
				continue;
			const BYTE* Got = &Frame[(size_t(Y) * 640 + X) * 3];
			auto Tally = [&](FCheck& C, const FColor3& E, const char* What)
			{
				C.Checked++;
				if (std::fabs(Got[0] - E.R) > 4.0 || std::fabs(Got[1] - E.G) > 4.0 || std::fabs(Got[2] - E.B) > 4.0)
				{
					if (!C.Wrong)
						C.First = std::string(What) + " texel " + std::to_string(u) + "," + std::to_string(v) + " at " +
						          std::to_string(X) + "," + std::to_string(Y) + " got " + std::to_string(Got[0]) + "," +
						          std::to_string(Got[1]) + "," + std::to_string(Got[2]) + " expected " +
						          std::to_string(E.R) + "," + std::to_string(E.G) + "," + std::to_string(E.B);
					C.Wrong++;
				}
			};
			const size_t T = size_t(v) * Map.Face.SizeX + u;
			Tally(Out.Lit, Want.Color, "lit");
			// In the block's shadow: within the light's reach, every bit
			// around it dark.
			double L[3] = {FIXROOM_LIGHT.X - P[0], FIXROOM_LIGHT.Y - P[1], FIXROOM_LIGHT.Z - P[2]};
			const bool bInReach = Dot3(L, L) < 0.8 * LightReach() * LightReach();
			if (bInReach && !Map.Reached[T] && Map.Uniform[T])
			{
				// The checker's colour under the ambient alone.
				const double CU =
				    std::fmod(std::fmod(P[0], FIXROOM_CHECKER_SIZE) + FIXROOM_CHECKER_SIZE, FIXROOM_CHECKER_SIZE);
				const double CV =
				    std::fmod(std::fmod(P[1], FIXROOM_CHECKER_SIZE) + FIXROOM_CHECKER_SIZE, FIXROOM_CHECKER_SIZE);
				const FColor3 C =
				    Col((int(CU / FIXROOM_CHECKER_CELL) + int(CV / FIXROOM_CHECKER_CELL)) % 2 ? FIXROOM_CHECKER_B
				                                                                              : FIXROOM_CHECKER_A);
				Tally(Out.Shadow,
				      {std::fmin(255.0, C.R * Ambient.R * 2.0 / 255.0), std::fmin(255.0, C.G * Ambient.G * 2.0 / 255.0),
				       std::fmin(255.0, C.B * Ambient.B * 2.0 / 255.0)},
				      "shadowed");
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
	// The static meshes on the floor, the batched crate and the pillar
	// drawn on its own, each in its skins' colours, every second pixel.
	const FCheck Meshes = CheckFrame(Frame, GFixtureRoomStarts[0], 2, true);
	EXPECT_EQ(Meshes.Wrong, 0) << Meshes.Wrong << " of " << Meshes.Checked << ", first " << Meshes.First;
	// (Pixels two from another face of the same mesh count as edges too.)
	for (int m = 0; m < FIXROOM_MESH_COUNT; m++)
		EXPECT_GT(Meshes.MeshPixels[m], 120) << "mesh " << m;

	// The floor's light map: lit texels and the block's shadow.
	const FFloorCheck Floor = CheckFloorTexels(Frame, GFixtureRoomStarts[0]);
	// (The meshes, the figure and the dynamic light hide part of the floor.)
	EXPECT_GT(Floor.Lit.Checked, 40);
	EXPECT_EQ(Floor.Lit.Wrong, 0) << Floor.Lit.Wrong << " of " << Floor.Lit.Checked << ", first " << Floor.Lit.First;
	EXPECT_GT(Floor.Shadow.Checked, 10);
	EXPECT_EQ(Floor.Shadow.Wrong, 0) << Floor.Shadow.Wrong << " of " << Floor.Shadow.Checked << ", first "
	                                 << Floor.Shadow.First;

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

/*-----------------------------------------------------------------------------
    The test game's decals.
-----------------------------------------------------------------------------*/

namespace
{
// Where the start's view shows a decal lying on the floor below (X, Y): the
// pixels whose floor point is inside its coloured square (the square less
// its clear border texel) with every pixel two away inside too; and the
// ring of pixels whose every pixel two away is outside the whole square,
// up to six away, with the floor the room's picture check predicts there.
struct FDecalPixel
{
	int X, Y;
	bool bInside;
	ZrFixtureOracle::FColor3 Floor;
	double Tol;
};
std::vector<FDecalPixel> DecalPixels(const FFixtureRoomPlace& Eye, const FFixtureRoomDecal& D)
{
	using namespace ZrFixtureOracle;
	const double Half = D.DrawScale * FIXTURE_DECAL_SIZE * 0.5;
	// The screen box of the square, and eight pixels around.
	int X0 = 640, Y0 = 480, X1 = -1, Y1 = -1;
	for (int c = 0; c < 4; c++)
	{
		const double P[3] = {D.X + (c & 1 ? Half : -Half), D.Y + (c & 2 ? Half : -Half), D.FloorZ};
		int X, Y;
		if (ProjectPoint(Eye, P, X, Y))
			X0 = std::min(X0, X), Y0 = std::min(Y0, Y), X1 = std::max(X1, X), Y1 = std::max(Y1, Y);
	}
	X0 = std::max(X0 - 8, 0), Y0 = std::max(Y0 - 8, 0), X1 = std::min(X1 + 8, 639), Y1 = std::min(Y1 + 8, 480 - 33);
	const int W = X1 - X0 + 1, H = Y1 - Y0 + 1;
	if (W <= 0 || H <= 0)
		return {};
	// Per pixel of the box: off the decal's floor (-1), outside the whole
	// square (0), on its border texel (1), inside the coloured square (2).
	std::vector<int> Where(size_t(W) * H, -1);
	std::vector<FPixel> Floors(size_t(W) * H);
	for (int y = Y0; y <= Y1; y++)
		for (int x = X0; x <= X1; x++)
		{
			const FRay Ray = PixelRay(Eye, x, y, 640, 480, FIXROOM_VIEW_FOV);
			const FPixel P = Trace(Ray);
			Floors[size_t(y - Y0) * W + (x - X0)] = P;
			double T;
			int Region, Face;
			if (P.bMasked || P.bPane || !FirstHit(Ray, T, Region, Face) || Face != FIXROOM_Bottom ||
			    P.Region != Region || GFixtureRoomRegions[Region].Zone != D.Zone ||
			    std::fabs(Ray.P[2] + Ray.D[2] * T - D.FloorZ) > 0.5)
				continue;
			const double DX = std::fabs(Ray.P[0] + Ray.D[0] * T - D.X), DY = std::fabs(Ray.P[1] + Ray.D[1] * T - D.Y);
			const double Inner = Half - D.DrawScale;
			Where[size_t(y - Y0) * W + (x - X0)] = DX < Inner && DY < Inner ? 2 : DX < Half && DY < Half ? 1 : 0;
		}
	auto At = [&](int x, int y) { return x < X0 || x > X1 || y < Y0 || y > Y1 ? -1 : Where[size_t(y - Y0) * W + (x - X0)]; };
	std::vector<FDecalPixel> Out;
	for (int y = Y0 + 2; y <= Y1 - 2; y++)
		for (int x = X0 + 2; x <= X1 - 2; x++)
		{
			if (At(x, y) < 0)
				continue;
			bool bAllIn = true, bAllOut = true, bNear = false;
			for (int dy = -2; dy <= 2; dy += 2)
				for (int dx = -2; dx <= 2; dx += 2)
				{
					bAllIn = bAllIn && At(x + dx, y + dy) == 2;
					bAllOut = bAllOut && At(x + dx, y + dy) == 0;
				}
			for (int dy = -6; dy <= 6 && bAllOut && !bNear; dy += 2)
				for (int dx = -6; dx <= 6 && !bNear; dx += 2)
					bNear = At(x + dx, y + dy) > 0;
			const FPixel& Floor = Floors[size_t(y - Y0) * W + (x - X0)];
			if (bAllIn)
				Out.push_back({x, y, true, Floor.Color, 2.0});
			else if (bNear && !Floor.bShadowEdge && Floor.CheckerEdge >= 2.0)
				Out.push_back({x, y, false, Floor.Color, Floor.bLit ? 4.5 : 2.5});
		}
	return Out;
}

// A frame over a decal's pixels: inside against the decal's colour, the
// ring against the floor, and the mean share of the decal's colour over
// the floor's inside (0 the floor, 1 the decal, by the channel the decal
// changes most).
struct FDecalLook
{
	FCheck Inside, Ring;
	double Share = 0.0;
};
FDecalLook CheckDecal(const std::vector<BYTE>& Frame, const std::vector<FDecalPixel>& Pixels)
{
	const double Decal[3] = {double(FIXTURE_DECAL_TEXEL.R), double(FIXTURE_DECAL_TEXEL.G),
	                         double(FIXTURE_DECAL_TEXEL.B)};
	FDecalLook Out;
	double ShareSum = 0.0;
	for (const FDecalPixel& P : Pixels)
	{
		const BYTE* Got = &Frame[(size_t(P.Y) * 640 + P.X) * 3];
		const double Floor[3] = {P.Floor.R, P.Floor.G, P.Floor.B};
		const double* Want = P.bInside ? Decal : Floor;
		FCheck& C = P.bInside ? Out.Inside : Out.Ring;
		C.Checked++;
		if (std::fabs(Got[0] - Want[0]) > P.Tol || std::fabs(Got[1] - Want[1]) > P.Tol ||
		    std::fabs(Got[2] - Want[2]) > P.Tol)
		{
			if (!C.Wrong)
				C.First = "at " + std::to_string(P.X) + "," + std::to_string(P.Y) + " got " + std::to_string(Got[0]) +
				          "," + std::to_string(Got[1]) + "," + std::to_string(Got[2]) + " expected " +
				          std::to_string(Want[0]) + "," + std::to_string(Want[1]) + "," + std::to_string(Want[2]);
			C.Wrong++;
		}
		if (!P.bInside)
			continue;
		int Best = 0;
		for (int c = 1; c < 3; c++)
			if (std::fabs(Decal[c] - Floor[c]) > std::fabs(Decal[Best] - Floor[Best]))
				Best = c;
		ShareSum += (Got[Best] - Floor[Best]) / (Decal[Best] - Floor[Best]);
	}
	if (Out.Inside.Checked)
		Out.Share = ShareSum / Out.Inside.Checked;
	return Out;
}

std::string DecalName(const FFixtureRoomDecal& D)
{
	std::string Name;
	for (const TCHAR* C = D.Class; *C; C++)
		Name += char(*C);
	return Name;
}
} // namespace

// With TestProjectors on, the test game's decals lie on the floors in their
// colour, the floor around them as it was; the abandoned one fades during
// its last second and is gone after its lifetime.
TEST_F(FixtureRoomView, TheTestGamesDecalsLieWhereTheyArePlaced)
{
	// Projections are drawn only where the client asks for them.
	ASSERT_TRUE(ZrKorrin::WriteUserIni(Root, {{"TestGame.TestGame", "TestProjectors", "True"},
	                                          {"SDLDrv.SDLClient", "Projectors", "True"},
	                                          {"SDLDrv.SDLClient", "Decals", "True"}}));
	const std::vector<double> At = {0.3, 0.6, 0.9, 1.2, 1.5, 1.8, 2.1, 2.4, 2.7, 3.0, 3.5, 5.0};
	std::vector<std::vector<BYTE>> Frames;
	std::string Log;
	RunShots({"FixtureRoom", "-windowed"}, "FixtureGame view Start at -192,0,-64 yaw 0", At, Frames, Log);
	EXPECT_NE(Log.find("TestGame placed the test projectors"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	ASSERT_EQ(Frames.size(), At.size());
	for (size_t f = 0; f < Frames.size(); f++)
		ASSERT_EQ(Frames[f].size(), size_t(640 * 480 * 3)) << f;
	const FFixtureRoomPlace& Eye = GFixtureRoomStarts[0];
	// The first frame that shows the room lit and the lasting decal in
	// place (a busy machine shows it only after a while).
	size_t First = 0;
	{
		const std::vector<FDecalPixel> Lasting = DecalPixels(Eye, GFixtureRoomDecals[0]);
		while (First + 1 < Frames.size())
		{
			const FDecalLook L = CheckDecal(Frames[First], Lasting);
			if (L.Inside.Checked && !L.Inside.Wrong && !L.Ring.Wrong)
				break;
			First++;
		}
	}
	for (const FFixtureRoomDecal& D : GFixtureRoomDecals)
	{
		const std::vector<FDecalPixel> Pixels = DecalPixels(Eye, D);
		const std::string Name = DecalName(D);
		if (D.AbandonLifetime <= 0.f)
		{
			// A lasting decal, in the last frame.
			const FDecalLook L = CheckDecal(Frames.back(), Pixels);
			EXPECT_GT(L.Inside.Checked, D.Zone == 1 ? 300 : 60) << Name;
			EXPECT_EQ(L.Inside.Wrong, 0) << Name << ": " << L.Inside.Wrong << " of " << L.Inside.Checked
			                             << ", first " << L.Inside.First;
			EXPECT_GT(L.Ring.Checked, 20) << Name;
			EXPECT_EQ(L.Ring.Wrong, 0) << Name << ": " << L.Ring.Wrong << " of " << L.Ring.Checked << ", first "
			                           << L.Ring.First;
			continue;
		}
		// The abandoned one, from that frame on: whole, between floor and
		// decal in some frame, never stronger again, and gone in the last.
		std::vector<double> Shares;
		for (size_t f = First; f < Frames.size(); f++)
			Shares.push_back(CheckDecal(Frames[f], Pixels).Share);
		ASSERT_GE(Shares.size(), size_t(5)) << Name;
		std::string Seen;
		for (double S : Shares)
			Seen += std::to_string(S) + " ";
		EXPECT_GT(Shares.front(), 0.97) << Name << ": " << Seen;
		EXPECT_TRUE(std::any_of(Shares.begin(), Shares.end(), [](double S) { return S > 0.1 && S < 0.9; }))
		    << Name << ": " << Seen;
		for (size_t f = 1; f < Shares.size(); f++)
			EXPECT_LE(Shares[f], Shares[f - 1] + 0.03) << Name << ": " << Seen;
		const FDecalLook Last = CheckDecal(Frames.back(), Pixels);
		EXPECT_GT(Last.Inside.Checked, 300) << Name;
		EXPECT_LT(std::fabs(Last.Share), 0.03) << Name << ": " << Seen;
		EXPECT_EQ(Last.Ring.Wrong, 0) << Name << ": " << Last.Ring.First;
	}
}
