// The FixtureRoom map drawn by the real program on the OpenGL device under a
// virtual X server (Xvfb with Mesa), in a fresh home: each start logs its
// view, and the frame the X server holds (its screen kept as a file) shows
// what the layout's boxes predict, pixel by pixel (every 8th), away from
// predicted edges. Skipped when Xvfb is not on PATH.
#include "KorrinProcess.h"
#include "XvfbScreen.h"

#include "FigureOracle.h"
#include "FixtureRoomOracle.h"
#include "TestInterfaceLayout.h"
#include "ViewProjection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace ZrXvfb;

using FCheck = ZrFixtureOracle::FViewCheck;

// Every 8th pixel of the 640 x 480 frame against the oracle from Eye, above
// the prompt rows.
FCheck CheckFrame(const std::vector<BYTE>& Frame, const FFixtureRoomPlace& Eye, int Step = 8, bool bMeshesOnly = false)
{
	return ZrFixtureOracle::CheckView(Frame.data(), 640, 0, 0, 640, 480, Eye, FIXROOM_VIEW_FOV, 4, Step, 480 - 32,
	                                  bMeshesOnly);
}

// The view from a start: FIXROOM_VIEW_FOV across.
ZrView::FEye ViewFrom(const FFixtureRoomPlace& Eye)
{
	return ZrView::EyeAt(Eye, FIXROOM_VIEW_FOV);
}

// The pixel rectangle a camera-facing square of half size Half at World
// covers in the view from Eye.
using ZrView::FRect;
FRect ProjectSquare(const FFixtureRoomPlace& Eye, const double World[3], double Half)
{
	return ZrView::ProjectFacing(ViewFrom(Eye), World, Half, Half);
}

// Every pixel whose centre lies inside the rectangle less a margin of one
// pixel: how many, and how many differ from Expected(x, y) by more than Tol.
template <typename ExpectT>
FCheck CheckInRect(const std::vector<BYTE>& Frame, const FRect& R, double Tol, ExpectT&& Expected)
{
	return ZrView::CheckRect<FCheck>(Frame, R, Tol, Expected);
}

// A sprite's square in its texture's colour.
FCheck CheckSprite(const std::vector<BYTE>& Frame, const FFixtureRoomPlace& Eye, const FFixtureRoomSprite& S,
                   const double Where[3])
{
	const ZrFixtureOracle::FColor3 C = ZrFixtureOracle::Col(S.Color);
	return CheckInRect(Frame, ProjectSquare(Eye, Where, ZrFixtureOracle::SpriteHalf(S)), 2.0,
	                   [&](int, int) { return C; });
}

// The floor within the dynamic light's circle against its prediction (away
// from the checker's cell edges, the circle's rim and the edges of the
// block's shadow), every other pixel; how many were lit well above the
// floor's own colour, and the largest difference seen.
struct FLitCheck : FCheck
{
	int Brightened = 0;
	double Largest = 0;
};
FLitCheck CheckLitFloor(const std::vector<BYTE>& Frame, const FFixtureRoomPlace& Eye, double Tol)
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
			if (!InLitCircle(P[0], P[1], -4.0) || Base.CheckerEdge < 3.0 || Base.Region != 0 || Base.bShadowEdge)
				continue;
			// Over a light-mapped floor the light pass adds the floor's own
			// texture lit by the light over the light-mapped colour; over a
			// plain floor it changes nothing.
			const FColor3 E =
			    FIXROOM_FLOOR_LIGHT_MAPPED ? LitFloor(P[0], P[1], CheckerTexel(P[0], P[1]), Base.Color) : Base.Color;
			const BYTE* Got = &Frame[(size_t(y) * 640 + x) * 3];
			Out.Checked++;
			if (Got[0] > Base.Color.R + 20)
				Out.Brightened++;
			const double Diff =
			    std::fmax(std::fabs(Got[0] - E.R), std::fmax(std::fabs(Got[1] - E.G), std::fabs(Got[2] - E.B)));
			Out.Largest = std::fmax(Out.Largest, Diff);
			if (Diff > Tol)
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
	return ZrView::ProjectPoint(ViewFrom(Eye), World, X, Y);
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

/*-----------------------------------------------------------------------------
    The hanging meshes: the lit crate, TwoPanes and Screen, each against its
    projection from the view.
-----------------------------------------------------------------------------*/

struct FScreenPoint
{
	double X, Y;
};

// The projection of a world point in the view from Eye (continuous pixel
// coordinates, row 0 at the top).
FScreenPoint ProjectExact(const FFixtureRoomPlace& Eye, const double World[3])
{
	const double Yaw = Eye.Yaw * 3.14159265358979323846 * 2.0 / 65536.0;
	const double F[3] = {std::cos(Yaw), std::sin(Yaw), 0.0};
	const double R[3] = {-std::sin(Yaw), std::cos(Yaw), 0.0};
	const double T = std::tan(FIXROOM_VIEW_FOV * 3.14159265358979323846 / 360.0);
	const double P[3] = {World[0] - Eye.X, World[1] - Eye.Y, World[2] - Eye.Z};
	const double Depth = P[0] * F[0] + P[1] * F[1] + P[2] * F[2];
	const double SX = (P[0] * R[0] + P[1] * R[1]) / Depth / T;
	const double SY = P[2] / Depth / (T * 480.0 / 640.0);
	return {(SX + 1.0) / 2.0 * 640.0, (1.0 - SY) / 2.0 * 480.0};
}

// The convex hull of points, counter-clockwise on the screen.
std::vector<FScreenPoint> Hull(std::vector<FScreenPoint> P)
{
	std::sort(P.begin(), P.end(), [](const FScreenPoint& A, const FScreenPoint& B)
	          { return A.X < B.X || (A.X == B.X && A.Y < B.Y); });
	auto Cross = [](const FScreenPoint& O, const FScreenPoint& A, const FScreenPoint& B)
	{ return (A.X - O.X) * (B.Y - O.Y) - (A.Y - O.Y) * (B.X - O.X); };
	std::vector<FScreenPoint> H(2 * P.size());
	size_t K = 0;
	for (size_t i = 0; i < P.size(); i++)
	{
		while (K >= 2 && Cross(H[K - 2], H[K - 1], P[i]) <= 0)
			K--;
		H[K++] = P[i];
	}
	for (size_t i = P.size() - 1, T = K + 1; i-- > 0;)
	{
		while (K >= T && Cross(H[K - 2], H[K - 1], P[i]) <= 0)
			K--;
		H[K++] = P[i];
	}
	H.resize(K - 1);
	return H;
}

// How far (X, Y) lies inside a convex polygon (negative: outside), in
// pixels from its nearest edge line; either winding.
double Inside(const std::vector<FScreenPoint>& Poly, double X, double Y)
{
	double Area = 0.0;
	for (size_t i = 0; i < Poly.size(); i++)
	{
		const FScreenPoint &A = Poly[i], &B = Poly[(i + 1) % Poly.size()];
		Area += A.X * B.Y - B.X * A.Y;
	}
	const double Sign = Area >= 0.0 ? 1.0 : -1.0;
	double D = 1e9;
	for (size_t i = 0; i < Poly.size(); i++)
	{
		const FScreenPoint &A = Poly[i], &B = Poly[(i + 1) % Poly.size()];
		const double L = std::hypot(B.X - A.X, B.Y - A.Y);
		if (L > 0.0)
			D = std::fmin(D, Sign * ((B.X - A.X) * (Y - A.Y) - (B.Y - A.Y) * (X - A.X)) / L);
	}
	return D;
}

// The projected corners of a hanging mesh's face: the points Corner(k)
// (k = 0..3, in order around the face) of its place.
template <typename CornerT> std::vector<FScreenPoint> Face(const FFixtureRoomPlace& Eye, CornerT&& Corner)
{
	std::vector<FScreenPoint> Out;
	for (int k = 0; k < 4; k++)
	{
		double W[3];
		Corner(k, W);
		Out.push_back(ProjectExact(Eye, W));
	}
	return Out;
}

// Calls Visit(x, y, depth inside) for every pixel centre of the frame
// within the polygon's bounds grown by Grow pixels.
template <typename VisitT> void ForPixels(const std::vector<FScreenPoint>& Poly, double Grow, VisitT&& Visit)
{
	double X0 = 1e9, Y0 = 1e9, X1 = -1e9, Y1 = -1e9;
	for (const FScreenPoint& P : Poly)
		X0 = std::fmin(X0, P.X), X1 = std::fmax(X1, P.X), Y0 = std::fmin(Y0, P.Y), Y1 = std::fmax(Y1, P.Y);
	for (int y = std::max(0, int(Y0 - Grow)); y <= std::min(480 - 33, int(Y1 + Grow)); y++)
		for (int x = std::max(0, int(X0 - Grow)); x <= std::min(639, int(X1 + Grow)); x++)
			Visit(x, y, Inside(Poly, x + 0.5, y + 0.5));
}

std::string Describe(int X, int Y, const BYTE* Got, const ZrFixtureOracle::FColor3& E)
{
	return "at " + std::to_string(X) + "," + std::to_string(Y) + " got " + std::to_string(Got[0]) + "," +
	       std::to_string(Got[1]) + "," + std::to_string(Got[2]) + " expected " + std::to_string(int(E.R)) + "," +
	       std::to_string(int(E.G)) + "," + std::to_string(int(E.B));
}

bool Near3(const BYTE* Got, const ZrFixtureOracle::FColor3& E, double Tol)
{
	return std::fabs(Got[0] - E.R) <= Tol && std::fabs(Got[1] - E.G) <= Tol && std::fabs(Got[2] - E.B) <= Tol;
}

// The lit crate: every pixel a pixel inside its corners' projection shows
// neither the wall nor the floor behind it; the pixels one and a half to
// three outside it do (off the background's own edges); its face toward
// the static light (-X) is brighter than its bottom, which faces away.
struct FLitCrateCheck
{
	FCheck Inside, Ring;
	double TowardLight = 0.0, AwayFromLight = 0.0;
};
FLitCrateCheck CheckLitCrate(const std::vector<BYTE>& Frame, const FFixtureRoomPlace& Eye)
{
	using namespace ZrFixtureOracle;
	const FFixtureRoomHanging& C = FIXROOM_LIT_CRATE;
	const FFixtureRoomBox& B = C.Bound;
	std::vector<FScreenPoint> Corners;
	for (int k = 0; k < 8; k++)
	{
		const double W[3] = {C.X + (k & 1 ? B.X1 : B.X0), C.Y + (k & 2 ? B.Y1 : B.Y0), C.Z + (k & 4 ? B.Z1 : B.Z0)};
		Corners.push_back(ProjectExact(Eye, W));
	}
	const std::vector<FScreenPoint> H = Hull(Corners);
	FLitCrateCheck Out;
	auto Behind = [&](int X, int Y) { return Trace(PixelRay(Eye, X, Y, 640, 480, FIXROOM_VIEW_FOV)); };
	ForPixels(H, 4.0,
	          [&](int X, int Y, double D)
	          {
		          const BYTE* Got = &Frame[(size_t(Y) * 640 + X) * 3];
		          const FPixel P = Behind(X, Y);
		          if (D >= 1.0)
		          {
			          Out.Inside.Checked++;
			          if (Near3(Got, P.Color, 12.0))
			          {
				          if (!Out.Inside.Wrong)
					          Out.Inside.First = Describe(X, Y, Got, P.Color) + " (the wall behind)";
				          Out.Inside.Wrong++;
			          }
		          }
		          else if (D <= -1.5 && D >= -3.0)
		          {
			          for (int dy = -2; dy <= 2; dy += 2)
				          for (int dx = -2; dx <= 2; dx += 2)
				          {
					          const FPixel N = Behind(X + dx, Y + dy);
					          if (N.Region != P.Region || N.Face != P.Face || N.bShadowEdge)
						          return;
				          }
			          Out.Ring.Checked++;
			          if (!Near3(Got, P.Color, P.bLit ? 4.5 : 2.5))
			          {
				          if (!Out.Ring.Wrong)
					          Out.Ring.First = Describe(X, Y, Got, P.Color);
				          Out.Ring.Wrong++;
			          }
		          }
	          });
	// The mean brightness well inside a face.
	auto Mean = [&](const std::vector<FScreenPoint>& F)
	{
		double Sum = 0.0;
		int N = 0;
		ForPixels(F, 0.0,
		          [&](int X, int Y, double D)
		          {
			          if (D < 2.0)
				          return;
			          const BYTE* Got = &Frame[(size_t(Y) * 640 + X) * 3];
			          Sum += Got[0] + Got[1] + Got[2];
			          N++;
		          });
		return N ? Sum / (3.0 * N) : -1.0;
	};
	// -X: x = X0, (y, z) around; the bottom: z = Z0.
	const int Round[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
	Out.TowardLight = Mean(Face(Eye,
	                            [&](int k, double W[3])
	                            {
		                            W[0] = C.X + B.X0;
		                            W[1] = C.Y + (Round[k][0] ? B.Y1 : B.Y0);
		                            W[2] = C.Z + (Round[k][1] ? B.Z1 : B.Z0);
	                            }));
	Out.AwayFromLight = Mean(Face(Eye,
	                              [&](int k, double W[3])
	                              {
		                              W[0] = C.X + (Round[k][0] ? B.X1 : B.X0);
		                              W[1] = C.Y + (Round[k][1] ? B.Y1 : B.Y0);
		                              W[2] = C.Z + B.Z0;
	                              }));
	return Out;
}

// A pane of TwoPanes at X offset DX: its projected corners.
std::vector<FScreenPoint> PaneCorners(const FFixtureRoomPlace& Eye, double DX)
{
	const FFixtureRoomHanging& P = FIXROOM_TWOPANES;
	const double H = FIXROOM_TWOPANES_HALF;
	const int Round[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
	return Face(Eye,
	            [&](int k, double W[3])
	            {
		            W[0] = P.X + DX;
		            W[1] = P.Y + Round[k][0] * H;
		            W[2] = P.Z + Round[k][1] * H;
	            });
}

// TwoPanes: where both show, the far pane then the near one blended over
// the wall; where only the near one shows, it alone over the wall.
struct FPanesCheck
{
	FCheck Both, NearOnly;
};
FPanesCheck CheckTwoPanes(const std::vector<BYTE>& Frame, const FFixtureRoomPlace& Eye)
{
	using namespace ZrFixtureOracle;
	const std::vector<FScreenPoint> Near = PaneCorners(Eye, -0.5 * FIXROOM_TWOPANES_GAP),
	                                Far = PaneCorners(Eye, 0.5 * FIXROOM_TWOPANES_GAP);
	const double A = FIXROOM_TWOPANES_ALPHA / 255.0;
	const FColor3 N = Col(FIXROOM_TWOPANES_NEAR), F = Col(FIXROOM_TWOPANES_FAR);
	auto Over = [A](const FColor3& S, const FColor3& D)
	{ return FColor3{A * S.R + (1.0 - A) * D.R, A * S.G + (1.0 - A) * D.G, A * S.B + (1.0 - A) * D.B}; };
	FPanesCheck Out;
	ForPixels(Near, 0.0,
	          [&](int X, int Y, double D)
	          {
		          if (D < 2.0)
			          return;
		          const FPixel Wall = Trace(PixelRay(Eye, X, Y, 640, 480, FIXROOM_VIEW_FOV));
		          const double InFar = Inside(Far, X + 0.5, Y + 0.5);
		          if (InFar > -2.0 && InFar < 2.0)
			          return;
		          FCheck& C = InFar >= 2.0 ? Out.Both : Out.NearOnly;
		          const FColor3 E = InFar >= 2.0 ? Over(N, Over(F, Wall.Color)) : Over(N, Wall.Color);
		          const BYTE* Got = &Frame[(size_t(Y) * 640 + X) * 3];
		          C.Checked++;
		          if (!Near3(Got, E, 3.0))
		          {
			          if (!C.Wrong)
				          C.First = Describe(X, Y, Got, E);
			          C.Wrong++;
		          }
	          });
	return Out;
}

// Screen: the painted texture through the pixel's ray: red above its
// middle row, blue below, dark pixels only in the text's box.
struct FScreenCheck
{
	FCheck Colours;
	int Dark = 0, DarkOutside = 0;
	std::string FirstDarkOutside;
};
FScreenCheck CheckScreen(const std::vector<BYTE>& Frame, const FFixtureRoomPlace& Eye)
{
	using namespace ZrFixtureOracle;
	const FFixtureRoomHanging& S = FIXROOM_SCREEN;
	const double HY = FIXROOM_SCREEN_HALF_Y, HZ = FIXROOM_SCREEN_HALF_Z;
	const int Round[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
	const std::vector<FScreenPoint> Quad = Face(Eye,
	                                            [&](int k, double W[3])
	                                            {
		                                            W[0] = S.X;
		                                            W[1] = S.Y + Round[k][0] * HY;
		                                            W[2] = S.Z + Round[k][1] * HZ;
	                                            });
	// The text's box in texels: the block font's cells, a margin of one
	// and a half texels.
	int Glyphs = 0;
	for (const TCHAR* C = FIXROOM_SCREEN_TEXT; *C; C++)
		Glyphs++;
	const double TX0 = FIXROOM_SCREEN_TEXT_X - 1.5, TY0 = FIXROOM_SCREEN_TEXT_Y - 1.5;
	const double TX1 = FIXROOM_SCREEN_TEXT_X + Glyphs * 6 + 1.5, TY1 = FIXROOM_SCREEN_TEXT_Y + 8 + 1.5;
	FScreenCheck Out;
	ForPixels(Quad, 0.0,
	          [&](int X, int Y, double D)
	          {
		          if (D < 2.0)
			          return;
		          // Where the pixel's ray meets the screen's plane.
		          const FRay R = PixelRay(Eye, X, Y, 640, 480, FIXROOM_VIEW_FOV);
		          const double T = (S.X - R.P[0]) / R.D[0];
		          const double U = (R.P[1] + R.D[1] * T - (S.Y - HY)) / (2.0 * HY) * FIXROOM_SCREEN_U;
		          const double V = ((S.Z + HZ) - (R.P[2] + R.D[2] * T)) / (2.0 * HZ) * FIXROOM_SCREEN_V;
		          const BYTE* Got = &Frame[(size_t(Y) * 640 + X) * 3];
		          const bool bInText = U > TX0 && U < TX1 && V > TY0 && V < TY1;
		          const bool bDark = Got[0] + Got[1] + Got[2] < 120;
		          Out.Dark += bDark;
		          if (bDark && !bInText)
		          {
			          if (!Out.DarkOutside)
				          Out.FirstDarkOutside = "at " + std::to_string(X) + "," + std::to_string(Y) + " texel " +
				                                 std::to_string(U) + "," + std::to_string(V);
			          Out.DarkOutside++;
		          }
		          if (bInText || std::fabs(V - FIXROOM_SCREEN_V * 0.5) < 1.5)
			          return;
		          const FColor3 E = V < FIXROOM_SCREEN_V * 0.5 ? FColor3{255, 0, 0} : FColor3{0, 0, 255};
		          Out.Colours.Checked++;
		          if (!Near3(Got, E, 3.0))
		          {
			          if (!Out.Colours.Wrong)
				          Out.Colours.First = Describe(X, Y, Got, E);
			          Out.Colours.Wrong++;
		          }
	          });
	return Out;
}

// The figure in its skins: points inside the faces of its chest (slot 0)
// and head (slot 1) that look towards the eye, placed by its reference pose
// (it plays nothing) under its yaw, each in its skin's colour within 3 (it
// is unlit). Points whose ray meets a box of the room or a placed static
// mesh first are skipped.
FCheck CheckFigure(const std::vector<BYTE>& Frame, const FFixtureRoomPlace& Eye)
{
	using namespace ZrFixtureOracle;
	FCheck Out;
	const FFigureSource& S = ZrFigureRef::Source();
	const ZrFigureRef::FGlobal G = ZrFigureRef::Compose(S, ZrFigureRef::RefPose(S));
	const double E[3] = {Eye.X, Eye.Y, Eye.Z};
	for (const ZrFigureRef::FFacePoint& F :
	     ZrFigureRef::FacingPoints(S, G, ZrFigureRef::PlacedAt(FIXROOM_FIGURE), E, {"Spine", "Head"}))
	{
		const double* P = F.P.data();
		int X, Y;
		if (!ProjectPoint(Eye, P, X, Y))
			continue;
		// The room in front of it.
		const FRay Ray = PixelRay(Eye, X, Y, 640, 480, FIXROOM_VIEW_FOV);
		double T;
		int Region, Face;
		const double D[3] = {P[0] - E[0], P[1] - E[1], P[2] - E[2]};
		const double Along = (D[0] * Ray.D[0] + D[1] * Ray.D[1] + D[2] * Ray.D[2]) /
		                     (Ray.D[0] * Ray.D[0] + Ray.D[1] * Ray.D[1] + Ray.D[2] * Ray.D[2]);
		int Mesh, MeshFace;
		double MT;
		if ((FirstHit(Ray, T, Region, Face) && T < Along) || MeshHit(Ray, Along, MT, Mesh, MeshFace))
			continue;
		const ZrFixtureOracle::FColor3 Want = Col(GFixtureRoomFigureSkins[F.Slot]);
		Out.Tally(X, Y, ZrView::PixelAt(Frame, X, Y), Want.R, Want.G, Want.B, 3.0, F.Bone);
	}
	return Out;
}

class FixtureRoomView : public FXvfbRunTest
{
protected:
	// Runs the program on the map from the start Portal (empty: the map's
	// default) until its view is logged and, from a few frames later, until
	// Check (frame, log) holds on two frames a second apart (at most 20 s),
	// reporting what it finds on the last; the log.
	template <typename FCheckView>
	void Run(const std::string& Portal, const std::string& ViewLine, FCheckView Check, std::string& Log)
	{
		RunUntilHolds({"FixtureRoom" + Portal, "-windowed"}, ViewLine, 3, 20, Check, Log);
	}
};
} // namespace

TEST_F(FixtureRoomView, TheStartViewShowsWhatTheBoxesPredict)
{
	std::string Log;
	const auto CheckView = [&](const std::vector<BYTE>& Frame, const std::string& Log)
	{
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
		EXPECT_EQ(Floor.Lit.Wrong, 0) << Floor.Lit.Wrong << " of " << Floor.Lit.Checked << ", first "
		                              << Floor.Lit.First;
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
		const FCheck CC =
		    CheckInRect(Frame, ProjectSquare(Eye, Where, ZrFixtureOracle::CoronaHalf(Co, E)), 4.0,
		                [&](int X, int Y)
		                {
			                using namespace ZrFixtureOracle;
			                const FColor3 D = Trace(PixelRay(Eye, X, Y, 640, 480, FIXROOM_VIEW_FOV)).Color;
			                auto Screen = [](double S, double Dst) { return S + Dst * (1.0 - S / 255.0); };
			                return FColor3{Screen(Skin.R, D.R), Screen(Skin.G, D.G), Screen(Skin.B, D.B)};
		                });
		EXPECT_GT(CC.Checked, 100);
		EXPECT_EQ(CC.Wrong, 0) << CC.Wrong << " of " << CC.Checked << ", first " << CC.First;
		// The dynamic light's circle on the floor, the light pass over the
		// light-mapped floor within 3 of its prediction (without light maps the
		// plain floor).
		const FLitCheck L = CheckLitFloor(Frame, Eye, 3.0);
		EXPECT_GT(L.Checked, 150);
		if (FIXROOM_FLOOR_LIGHT_MAPPED)
		{
			EXPECT_GT(L.Brightened, L.Checked / 8);
		}
		EXPECT_EQ(L.Wrong, 0) << L.Wrong << " of " << L.Checked << ", first " << L.First << ", largest " << L.Largest;
		printf("lit floor: %d checked, %d brightened, largest difference %.1f\n", L.Checked, L.Brightened, L.Largest);

		// The hanging meshes.
		const FLitCrateCheck Crate = CheckLitCrate(Frame, Eye);
		EXPECT_GT(Crate.Inside.Checked, 500);
		EXPECT_EQ(Crate.Inside.Wrong, 0) << Crate.Inside.Wrong << " of " << Crate.Inside.Checked << ", first "
		                                 << Crate.Inside.First;
		EXPECT_GT(Crate.Ring.Checked, 40);
		EXPECT_EQ(Crate.Ring.Wrong, 0) << Crate.Ring.Wrong << " of " << Crate.Ring.Checked << ", first "
		                               << Crate.Ring.First;
		EXPECT_GT(Crate.TowardLight, Crate.AwayFromLight + 20.0)
		    << "toward the light " << Crate.TowardLight << ", away " << Crate.AwayFromLight;
		const FPanesCheck Panes = CheckTwoPanes(Frame, Eye);
		EXPECT_GT(Panes.Both.Checked, 500);
		EXPECT_EQ(Panes.Both.Wrong, 0) << Panes.Both.Wrong << " of " << Panes.Both.Checked << ", first "
		                               << Panes.Both.First;
		EXPECT_EQ(Panes.NearOnly.Wrong, 0)
		    << Panes.NearOnly.Wrong << " of " << Panes.NearOnly.Checked << ", first " << Panes.NearOnly.First;
		const FScreenCheck Screen = CheckScreen(Frame, Eye);
		EXPECT_GT(Screen.Colours.Checked, 2000);
		EXPECT_EQ(Screen.Colours.Wrong, 0)
		    << Screen.Colours.Wrong << " of " << Screen.Colours.Checked << ", first " << Screen.Colours.First;
		EXPECT_GT(Screen.Dark, 20) << "the text is drawn";
		EXPECT_EQ(Screen.DarkOutside, 0) << Screen.DarkOutside << ", first " << Screen.FirstDarkOutside;
		// Painted once, not once a frame.
		EXPECT_EQ(CountLines(Log, "ScreenPainter RenderTexture"), 1) << Log;
		// The pillar hides the figure from here: what shows of it is its skins.
		const FCheck Figure = CheckFigure(Frame, Eye);
		EXPECT_EQ(Figure.Wrong, 0) << Figure.Wrong << " of " << Figure.Checked << ", first " << Figure.First;
	};
	Run("", "FixtureGame view Start at -192,0,-64 yaw 0", CheckView, Log);
	EXPECT_NE(Log.find("FixtureGame view Start at -192,0,-64 yaw 0"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;

	// The client's own game runs the hidden probes: the pawn stands on the
	// crate about half a second into the level, long before the shot, and
	// the tracer has hit the pillar; the mesh check above found the crate
	// under the pawn and the pillar beside the tracer as the meshes alone
	// predict (neither probe is drawn).
	const INT CrateAt = appFixtureRoomMeshIndex(TEXT("Crate")), PillarAt = appFixtureRoomMeshIndex(TEXT("Pillar"));
	ASSERT_GE(CrateAt, 0);
	ASSERT_GE(PillarAt, 0);
	const std::string MeshActor = "FixtureRoom.StaticMeshActor";
	EXPECT_NE(Log.find(std::string(" ") + appToAnsi(FIXROOM_PHYSICS_PAWN.Tag) + " on " + MeshActor +
	                   std::to_string(CrateAt) + " physics 1"),
	          std::string::npos)
	    << Log;
	EXPECT_NE(Log.find("PhysicsTracer Trace hit " + MeshActor + std::to_string(PillarAt) + " at "), std::string::npos)
	    << Log;
}

TEST_F(FixtureRoomView, TheMirrorViewIsTheReflection)
{
	std::string Log;
	const auto CheckView = [&](const std::vector<BYTE>& Frame, const std::string&)
	{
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
	};
	Run("#Mirror", "FixtureGame view Mirror at -400,0,0 yaw 32768", CheckView, Log);
	EXPECT_NE(Log.find("FixtureGame view Mirror at -400,0,0 yaw 32768"), std::string::npos) << Log;
}

TEST_F(FixtureRoomView, TheColumnHidesTheDoorwayFromTheAntiPortalStart)
{
	std::string Log;
	const auto CheckView = [&](const std::vector<BYTE>& Frame, const std::string&)
	{
		ASSERT_EQ(Frame.size(), size_t(640 * 480 * 3));
		const FCheck C = CheckFrame(Frame, GFixtureRoomStarts[2]);
		EXPECT_GT(C.Checked, 1000);
		EXPECT_EQ(C.Wrong, 0) << C.Wrong << " of " << C.Checked << ", first " << C.First;
	};
	Run("#AntiPortal", "FixtureGame view AntiPortal at 160,0,-64 yaw 0", CheckView, Log);
	EXPECT_NE(Log.find("FixtureGame view AntiPortal at 160,0,-64 yaw 0"), std::string::npos) << Log;
}

TEST_F(FixtureRoomView, TheFigureStandsInItsSkins)
{
	std::string Log;
	const FFixtureRoomPlace& Eye = GFixtureRoomStarts[3];
	const auto CheckView = [&](const std::vector<BYTE>& Frame, const std::string&)
	{
		ASSERT_EQ(Frame.size(), size_t(640 * 480 * 3));
		const FCheck Figure = CheckFigure(Frame, Eye);
		EXPECT_GE(Figure.Checked, 18);
		EXPECT_EQ(Figure.Wrong, 0) << Figure.Wrong << " of " << Figure.Checked << ", first " << Figure.First;
		// Around it the room as the boxes predict.
		const FCheck C = CheckFrame(Frame, Eye);
		EXPECT_GT(C.Checked, 1000);
		EXPECT_EQ(C.Wrong, 0) << C.Wrong << " of " << C.Checked << ", first " << C.First;
	};
	Run("#FigureView", "FixtureGame view FigureView at 250,130,-160 yaw 0", CheckView, Log);
	EXPECT_NE(Log.find("FixtureGame view FigureView at 250,130,-160 yaw 0"), std::string::npos) << Log;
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
	// The floor point the pixel shows, and whether it lies on an edge of
	// the checker or of the block's shadow.
	double WX, WY;
	bool bEdge;
};
// A square of half size Half on the floor at FloorZ of zone Zone about
// (X, Y), inside it a border Border units wide.
struct FFloorSquare
{
	double X, Y, FloorZ, Half, Border;
	int Zone;
};
std::vector<FDecalPixel> SquarePixels(const FFixtureRoomPlace& Eye, const FFloorSquare& D)
{
	using namespace ZrFixtureOracle;
	const double Half = D.Half;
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
			const double Inner = Half - D.Border;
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
			const FRay Ray = PixelRay(Eye, x, y, 640, 480, FIXROOM_VIEW_FOV);
			const double T = (D.FloorZ - Ray.P[2]) / Ray.D[2];
			const double WX = Ray.P[0] + Ray.D[0] * T, WY = Ray.P[1] + Ray.D[1] * T;
			const bool bEdge = Floor.bShadowEdge || Floor.CheckerEdge < 2.0;
			if (bAllIn)
				Out.push_back({x, y, true, Floor.Color, 2.0, WX, WY, bEdge});
			else if (bNear && !bEdge)
				Out.push_back({x, y, false, Floor.Color, Floor.bLit ? 4.5 : 2.5, WX, WY, bEdge});
		}
	return Out;
}
std::vector<FDecalPixel> DecalPixels(const FFixtureRoomPlace& Eye, const FFixtureRoomDecal& D)
{
	return SquarePixels(Eye, {D.X, D.Y, D.FloorZ, D.DrawScale * FIXTURE_DECAL_SIZE * 0.5, D.DrawScale, D.Zone});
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

// With TestProjectors on, the shadow projector throws its caster's shadow:
// the shadow's raw target (written by SHADOWSHOT) holds the caster's
// square, seen from the light, in the shadow's grey at the alpha its
// Darkness leaves, and the cleared grey at full alpha around it; on the
// floor the middle of the shadow is at most half as bright as the room's
// picture check predicts there, and the floor around the projection's
// square is as predicted.
TEST_F(FixtureRoomView, TheShadowProjectorDarkensTheFloorBeneathItsCaster)
{
	ASSERT_TRUE(ZrKorrin::WriteUserIni(Root, {{"TestGame.TestGame", "TestProjectors", "True"},
	                                          {"SDLDrv.SDLClient", "Projectors", "True"},
	                                          {"SDLDrv.SDLClient", "Decals", "True"}}));
	const FFixtureRoomShadow& S = FIXROOM_SHADOW;
	// On the floor, from a few seconds after the view on.
	const auto CheckFloor = [&](const std::vector<BYTE>& Frame, const std::string&)
	{
		ASSERT_EQ(Frame.size(), size_t(640 * 480 * 3));
		const FFixtureRoomPlace& Eye = GFixtureRoomStarts[0];
		// The middle of the caster's shadow: the blurred silhouette covers the
		// square of the caster's footprint (one unit a texel); all of it but
		// an outer margin, away from the checker's edges.
		const double T = std::tan(S.SourceFov * 3.14159265358979323846 / 360.0);
		const double Footprint = S.CasterHalf / ((S.SourceDistance + 5.0) * T) * (S.Size / 2.0);
		int Dark = 0, NotDark = 0;
		std::string FirstLight;
		for (const FDecalPixel& P : SquarePixels(Eye, {S.X, S.Y, S.FloorZ, Footprint * 0.7, 0.0, S.Zone}))
		{
			if (!P.bInside || P.bEdge || ZrFixtureOracle::InLitCircle(P.WX, P.WY, 8.0))
				continue;
			const BYTE* Got = &Frame[(size_t(P.Y) * 640 + P.X) * 3];
			const double Want[3] = {P.Floor.R * 0.5, P.Floor.G * 0.5, P.Floor.B * 0.5};
			if (Got[0] > Want[0] + 1.0 || Got[1] > Want[1] + 1.0 || Got[2] > Want[2] + 1.0)
			{
				if (!NotDark)
					FirstLight = "at " + std::to_string(P.X) + "," + std::to_string(P.Y) + " got " +
					             std::to_string(Got[0]) + "," + std::to_string(Got[1]) + "," + std::to_string(Got[2]) +
					             " over the floor's " + std::to_string(P.Floor.R) + "," + std::to_string(P.Floor.G) +
					             "," + std::to_string(P.Floor.B);
				NotDark++;
			}
			else
				Dark++;
		}
		EXPECT_GT(Dark, 40);
		EXPECT_EQ(NotDark, 0) << NotDark << " of " << Dark + NotDark << ", first " << FirstLight;
		// Around the projection's square, the floor as predicted.
		int Ring = 0, RingWrong = 0;
		std::string FirstRing;
		for (const FDecalPixel& P : SquarePixels(Eye, {S.X, S.Y, S.FloorZ, S.Size * 0.5, 0.0, S.Zone}))
		{
			if (P.bInside || ZrFixtureOracle::InLitCircle(P.WX, P.WY, 8.0))
				continue;
			const BYTE* Got = &Frame[(size_t(P.Y) * 640 + P.X) * 3];
			const double Tol = std::fmax(P.Tol, 3.0);
			Ring++;
			if (std::fabs(Got[0] - P.Floor.R) > Tol || std::fabs(Got[1] - P.Floor.G) > Tol ||
			    std::fabs(Got[2] - P.Floor.B) > Tol)
			{
				if (!RingWrong)
					FirstRing = "at " + std::to_string(P.X) + "," + std::to_string(P.Y) + " got " +
					            std::to_string(Got[0]) + "," + std::to_string(Got[1]) + "," + std::to_string(Got[2]) +
					            " expected " + std::to_string(P.Floor.R) + "," + std::to_string(P.Floor.G) + "," +
					            std::to_string(P.Floor.B);
				RingWrong++;
			}
		}
		EXPECT_GT(Ring, 20);
		EXPECT_EQ(RingWrong, 0) << RingWrong << " of " << Ring << ", first " << FirstRing;
	};
	std::string Log;
	RunUntilHolds({"FixtureRoom", "-windowed"}, "FixtureGame view Start at -192,0,-64 yaw 0", 4.5, 20, CheckFloor, Log);
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;

	// The raw target, by the name the log gives.
	const std::string Key = "Shadow target ";
	const size_t Line = Log.find(Key);
	ASSERT_NE(Line, std::string::npos) << Log;
	const std::string Name = Log.substr(Line + Key.size(), Log.find(' ', Line + Key.size()) - Line - Key.size());
	const std::string Shots = ZrKorrin::UserDir(Root) + "../ScreenShots/";
	const FBitmap Raw = ReadBitmap(Shots + Name + ".bmp"), Alpha = ReadBitmap(Shots + Name + "Alpha.bmp");
	ASSERT_EQ(Raw.Width, S.Size) << Name;
	ASSERT_EQ(Raw.Height, S.Size);
	ASSERT_EQ(Alpha.Width, S.Size);
	ASSERT_EQ(Alpha.Height, S.Size);
	{
		// The light looks straight down at the caster from SourceDistance
		// above its centre, which is 5 above the sprite.
		const double T = std::tan(S.SourceFov * 3.14159265358979323846 / 360.0);
		const double Half = S.CasterHalf / ((S.SourceDistance + 5.0) * T) * (S.Size / 2.0);
		const int Expected = 255 - S.Darkness;
		int In = 0, Out = 0, Wrong = 0;
		std::string First;
		for (int y = 0; y < S.Size; y++)
			for (int x = 0; x < S.Size; x++)
			{
				const double D = std::fmax(std::fabs(x + 0.5 - S.Size / 2.0), std::fabs(y + 0.5 - S.Size / 2.0));
				const bool bIn = D < Half - 2.0, bOut = D > Half + 2.0;
				if (!bIn && !bOut)
					continue;
				(bIn ? In : Out)++;
				const BYTE* C = Raw.At(x, y);
				const int A = Alpha.At(x, y)[0];
				const int WantA = bIn ? Expected : 255;
				if (std::abs(C[0] - 128) > 1 || std::abs(C[1] - 128) > 1 || std::abs(C[2] - 128) > 1 ||
				    std::abs(A - WantA) > 1)
				{
					if (!Wrong)
						First = "at " + std::to_string(x) + "," + std::to_string(y) + " got " + std::to_string(C[0]) +
						        "," + std::to_string(C[1]) + "," + std::to_string(C[2]) + "," + std::to_string(A) +
						        " expected 128,128,128," + std::to_string(WantA);
					Wrong++;
				}
			}
		EXPECT_GT(In, 3000);
		EXPECT_GT(Out, 3000);
		EXPECT_EQ(Wrong, 0) << Wrong << " of " << In + Out << ", first " << First;
	}
}
