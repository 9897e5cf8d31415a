// The TerrainView map drawn by the real program on the OpenGL device under
// a virtual X server, in a fresh home with decorations, decals and
// projectors on: per pixel, a ray from the start meets the layout's flat
// terrain, and where a quad's corners share one layer and one vertex colour
// the pixel shows the layer's colour under that colour (zone ambient plus
// the sunlight, and the point light where it reaches, but not in the
// crate's shadow) as the device's doubled modulation combines them; the hole
// shows no layer colour, the crate patch shows its crates and both decals,
// the static and the dynamic one, their colour. The wireframe view draws
// the terrain in its wire colour; with the terrain's show flag off nothing
// of it is drawn; the software settings draw neither decorations nor
// decals. Skipped when Xvfb is not on PATH.
#include "KorrinProcess.h"
#include "XvfbScreen.h"

#include "FixtureRoomOracle.h"
#include "TerrainViewLayout.h"
#include "TestInterfaceLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace ZrXvfb;

constexpr int W = 640, H = 480, Prompt = 32;
const char* ViewLine = "FixtureGame view Start at -440,0,-60 yaw 0";

// The world point the pixel's centre sees on the terrain's plane; false
// when it looks above the horizon or past the terrain.
bool GroundAt(double X, double Y, double& GX, double& GY)
{
	const double D[3] = {1.0, (X - W / 2.0) / (W / 2.0), -(Y - H / 2.0) / (W / 2.0)};
	if (D[2] >= -1e-6)
		return false;
	const double T = (TERRAINVIEW_Z - TERRAINVIEW_START_Z) / D[2];
	GX = TERRAINVIEW_START_X + D[0] * T;
	GY = TERRAINVIEW_START_Y + D[1] * T;
	const double Half = TERRAINVIEW_SIZE / 2.0 * TERRAINVIEW_SCALE;
	return GX > -Half + 1 && GX < Half - TERRAINVIEW_SCALE - 1 && GY > -Half + 1 && GY < Half - TERRAINVIEW_SCALE - 1;
}

// Heightmap position of a world point.
double Column(double X)
{
	return X / TERRAINVIEW_SCALE + TERRAINVIEW_SIZE / 2.0;
}

// The layer that shows at vertex (X, Y): 0 red, 1 green, 2 blue.
int LayerAt(int X, int Y)
{
	return Y >= TERRAINVIEW_BLUE_FROM_Y ? 2 : X >= TERRAINVIEW_GREEN_FROM_X ? 1 : 0;
}

// Whether the segment from A to B meets the box Lo..Hi (slabs).
bool SegmentMeetsBox(const double* A, const double* B, const double* Lo, const double* Hi)
{
	double T0 = 0.0, T1 = 1.0;
	for (int a = 0; a < 3; a++)
	{
		const double D = B[a] - A[a];
		if (std::fabs(D) < 1e-12)
		{
			if (A[a] < Lo[a] || A[a] > Hi[a])
				return false;
			continue;
		}
		double U = (Lo[a] - A[a]) / D, V = (Hi[a] - A[a]) / D;
		if (U > V)
			std::swap(U, V);
		T0 = std::max(T0, U);
		T1 = std::min(T1, V);
		if (T0 > T1)
			return false;
	}
	return true;
}
// The crate that shadows the point light, grown by Grow on every side.
bool CrateMeets(const double* A, const double* B, double Grow)
{
	const double H = TERRAINVIEW_CRATE_HALF + Grow;
	const double Lo[3] = {TERRAINVIEW_CRATE_X - H, TERRAINVIEW_CRATE_Y - H, TERRAINVIEW_CRATE_Z - H};
	const double Hi[3] = {TERRAINVIEW_CRATE_X + H, TERRAINVIEW_CRATE_Y + H, TERRAINVIEW_CRATE_Z + H};
	return SegmentMeetsBox(A, B, Lo, Hi);
}

// What the point light does at vertex (X, Y), from one unit above it: 0
// nothing (out of its reach), 1 lights it well (well within its reach,
// the crate clear of the ray), 3 nothing, for the crate stands in the way
// (the ray meets the crate a few units inside its faces), 2 neither for
// sure (under the crate, at its shadow's edge, the reach's fringe).
// The sunlight's shadow rays pass the room's sky ceiling, so ambient and
// sunlight light every vertex but those under the crate.
int PointLightAt(int X, int Y)
{
	const double P[3] = {(X - TERRAINVIEW_SIZE / 2.0) * TERRAINVIEW_SCALE,
	                     (Y - TERRAINVIEW_SIZE / 2.0) * TERRAINVIEW_SCALE, TERRAINVIEW_Z + 1.0};
	const double L[3] = {TERRAINVIEW_POINT.X, TERRAINVIEW_POINT.Y, TERRAINVIEW_POINT.Z};
	const double Under = TERRAINVIEW_CRATE_HALF + 3 * TERRAINVIEW_SCALE;
	if (std::fabs(P[0] - TERRAINVIEW_CRATE_X) < Under && std::fabs(P[1] - TERRAINVIEW_CRATE_Y) < Under)
		return 2;
	const double D = std::sqrt((P[0] - L[0]) * (P[0] - L[0]) + (P[1] - L[1]) * (P[1] - L[1]) +
	                           (P[2] - L[2]) * (P[2] - L[2]));
	const double Reach = 25.0 * (TERRAINVIEW_POINT.Radius + 1.0);
	if (D >= Reach)
		return 0;
	if (CrateMeets(P, L, -3.0))
		return D < Reach - 10.0 ? 3 : 2;
	return D < 250.0 && !CrateMeets(P, L, 3.0) ? 1 : 2;
}

// Whether quad (X, Y) is near the drawn extras: the hole, the crate patch,
// the decals (two quads of margin).
bool NearExtras(int X, int Y)
{
	auto Within = [&](int X0, int X1, int Y0, int Y1) { return X >= X0 - 2 && X <= X1 + 2 && Y >= Y0 - 2 && Y <= Y1 + 2; };
	if (Within(TERRAINVIEW_HOLE_X0, TERRAINVIEW_HOLE_X1, TERRAINVIEW_HOLE_Y0, TERRAINVIEW_HOLE_Y1))
		return true;
	// The crates reach up to 32 units (about two quads) past their quads.
	if (Within(TERRAINVIEW_DECO_X0 - 3, TERRAINVIEW_DECO_X1 + 3, TERRAINVIEW_DECO_Y0 - 3, TERRAINVIEW_DECO_Y1 + 3))
		return true;
	for (const FTerrainViewDecal& D : GTerrainViewDecals)
	{
		const double Half = FIXTURE_DECAL_SIZE * D.DrawScale / 2.0 / TERRAINVIEW_SCALE;
		const int X0 = int(std::floor(Column(D.X) - Half)), X1 = int(std::floor(Column(D.X) + Half));
		const int Y0 = int(std::floor(Column(D.Y) - Half)), Y1 = int(std::floor(Column(D.Y) + Half));
		if (Within(X0, X1, Y0, Y1))
			return true;
	}
	return false;
}

// A layer colour: one channel strong, the others dark.
bool IsLayerColour(const BYTE* P)
{
	const int Hi = std::max({P[0], P[1], P[2]});
	const int Others = P[0] + P[1] + P[2] - Hi;
	return Hi > 60 && Others < 40;
}

// Every 4th pixel against the layer colour under ambient and sunlight; the
// decals' squares against the decal's colour (or, drawn without decals,
// for a layer colour).
constexpr int NumDecals = int(sizeof(GTerrainViewDecals) / sizeof(GTerrainViewDecals[0]));
struct FTerrainCheck
{
	int Checked = 0, Wrong = 0, HoleChecked = 0, HoleWrong = 0, PatchChecked = 0, PatchCrates = 0, PatchGround = 0,
	    PatchGroundLayer = 0, LitChecked = 0, LitWrong = 0, ShadowChecked = 0, ShadowWrong = 0;
	int DecalChecked[NumDecals] = {}, DecalWrong[NumDecals] = {}, DecalLayer[NumDecals] = {};
	std::string First, ShadowFirst;
};
FTerrainCheck CheckTerrain(const std::vector<BYTE>& Frame)
{
	FTerrainCheck Out;
	if (Frame.size() != size_t(W * H * 3))
		return Out;
	const ZrFixtureOracle::FColor3 A =
	    ZrFixtureOracle::HsvColor(TERRAINVIEW_AMBIENT_HUE, TERRAINVIEW_AMBIENT_SATURATION, TERRAINVIEW_AMBIENT_BRIGHTNESS);
	const double Ambient[3] = {std::floor(A.R * 127.5), std::floor(A.G * 127.5), std::floor(A.B * 127.5)};
	// The sunlight straight down on a flat terrain: its colour at twice
	// the intensity (the full facing), per channel.
	const ZrFixtureOracle::FColor3 S = ZrFixtureOracle::HsvColor(0, 255, 255);
	const double SunScale = TERRAINVIEW_SUN.Brightness / 255.0 * 2.0 * 255.0;
	const double Sun[3] = {std::floor(S.R * SunScale), std::floor(S.G * SunScale), std::floor(S.B * SunScale)};
	auto InHole = [](int X, int Y)
	{
		return X >= TERRAINVIEW_HOLE_X0 && X <= TERRAINVIEW_HOLE_X1 && Y >= TERRAINVIEW_HOLE_Y0 && Y <= TERRAINVIEW_HOLE_Y1;
	};
	auto InPatch = [](int X, int Y)
	{
		return X >= TERRAINVIEW_DECO_X0 && X <= TERRAINVIEW_DECO_X1 && Y >= TERRAINVIEW_DECO_Y0 && Y <= TERRAINVIEW_DECO_Y1;
	};
	// The layer a quad shows when its corners share one layer and the
	// point light does the same (Light: 0, 1 or 3) to it and its
	// neighbours as far as the smoothing spreads, else -1.
	auto Uniform = [&](int QX, int QY, int Light)
	{
		const int L = LayerAt(QX, QY);
		for (int j = 0; j <= 1; j++)
			for (int i = 0; i <= 1; i++)
				if (LayerAt(QX + i, QY + j) != L)
					return -1;
		for (int j = -2; j <= 3; j++)
			for (int i = -2; i <= 3; i++)
				if (PointLightAt(QX + i, QY + j) != Light)
					return -1;
		return NearExtras(QX, QY) ? -1 : L;
	};

	for (int y = 2; y < H - Prompt; y++)
		for (int x = 2; x < W - 2; x += 2)
		{
			// The pixel and the points two pixels either way (one up and
			// down for the small extras, whose quads are few rows tall
			// this far away): what each sees.
			const bool bLayerPixel = x % 4 == 2 && y % 4 == 2;
			bool bGround = true, bHole = true, bPatch = true, bDecal[NumDecals];
			std::fill(bDecal, bDecal + NumDecals, true);
			int Layer = -2, Lit = -2, Shadow = -2;
			for (const auto& O : {std::pair<int, int>{0, 0}, {-2, -2}, {2, -2}, {-2, 2}, {2, 2}, {-2, -1}, {2, -1},
			                      {-2, 1}, {2, 1}})
			{
				const bool bCorner = O.second == -2 || O.second == 2;
				double GX, GY;
				if (!GroundAt(x + 0.5 + O.first, y + 0.5 + O.second, GX, GY))
				{
					bGround = false;
					break;
				}
				const int qx = int(std::floor(Column(GX))), qy = int(std::floor(Column(GY)));
				if (!bCorner)
				{
					bHole &= InHole(qx, qy);
					bPatch &= InPatch(qx, qy);
				}
				for (int d = 0; d < NumDecals; d++)
				{
					const FTerrainViewDecal& Decal = GTerrainViewDecals[d];
					const double Inner = FIXTURE_DECAL_SIZE * Decal.DrawScale / 2.0 - 4.0;
					bDecal[d] = bDecal[d] && std::fabs(GX - Decal.X) < Inner && std::fabs(GY - Decal.Y) < Inner;
				}
				const int L = Uniform(qx, qy, 0), K = Uniform(qx, qy, 1), C = Uniform(qx, qy, 3);
				Layer = Layer == -2 || Layer == L ? L : -1;
				Lit = Lit == -2 || Lit == K ? K : -1;
				Shadow = Shadow == -2 || Shadow == C ? C : -1;
			}
			if (!bGround)
				continue;
			// Pixels that see the crate, or its edge.
			{
				const double D[3] = {1.0, (x + 0.5 - W / 2.0) / (W / 2.0), -(y + 0.5 - H / 2.0) / (W / 2.0)};
				const double T = (TERRAINVIEW_Z - TERRAINVIEW_START_Z) / D[2];
				const double A[3] = {TERRAINVIEW_START_X, TERRAINVIEW_START_Y, TERRAINVIEW_START_Z};
				const double B[3] = {A[0] + D[0] * T, A[1] + D[1] * T, A[2] + D[2] * T};
				if (CrateMeets(A, B, 4.0))
					continue;
			}
			const BYTE* P = &Frame[(size_t(y) * W + x) * 3];
			if (bHole)
			{
				Out.HoleChecked++;
				Out.HoleWrong += IsLayerColour(P);
				continue;
			}
			if (bPatch)
				continue;
			if (!bLayerPixel)
				continue;
			const int d = int(std::find(bDecal, bDecal + NumDecals, true) - bDecal);
			if (d < NumDecals)
			{
				Out.DecalChecked[d]++;
				const bool bNear = std::abs(P[0] - FIXTURE_DECAL_TEXEL.R) <= 24 &&
				                   std::abs(P[1] - FIXTURE_DECAL_TEXEL.G) <= 24 &&
				                   std::abs(P[2] - FIXTURE_DECAL_TEXEL.B) <= 24;
				Out.DecalWrong[d] += !bNear;
				Out.DecalLayer[d] += IsLayerColour(P);
				continue;
			}
			if (Lit >= 0)
			{
				// Well lit by the point light: brighter than ambient and
				// sunlight alone by a clear margin (capped at full).
				const double Base = std::min(255.0, 2.0 * std::min(255.0, Ambient[Lit] + Sun[Lit]));
				Out.LitChecked++;
				Out.LitWrong += P[Lit] < std::min(255.0, Base + 40.0) - 24 || !IsLayerColour(P);
				continue;
			}
			// In the crate's shadow the point light adds nothing: ambient
			// and sunlight alone, as out of its reach.
			const bool bShadow = Shadow >= 0;
			if (bShadow)
				Layer = Shadow;
			if (Layer < 0)
				continue;
			double E[3] = {0, 0, 0};
			E[Layer] = std::min(255.0, 2.0 * std::min(255.0, Ambient[Layer] + Sun[Layer]));
			const bool bWrong = std::fabs(P[0] - E[0]) > 24 || std::fabs(P[1] - E[1]) > 24 || std::fabs(P[2] - E[2]) > 24;
			if (bShadow)
			{
				Out.ShadowChecked++;
				Out.ShadowWrong += bWrong;
				if (bWrong && Out.ShadowFirst.empty())
					Out.ShadowFirst = "at " + std::to_string(x) + "," + std::to_string(y) + " got " +
					                  std::to_string(P[0]) + "," + std::to_string(P[1]) + "," + std::to_string(P[2]);
				continue;
			}
			Out.Checked++;
			if (bWrong)
			{
				if (!Out.Wrong)
					Out.First = "at " + std::to_string(x) + "," + std::to_string(y) + " got " + std::to_string(P[0]) +
					            "," + std::to_string(P[1]) + "," + std::to_string(P[2]) + " expected " +
					            std::to_string(int(E[0])) + "," + std::to_string(int(E[1])) + "," +
					            std::to_string(int(E[2]));
				Out.Wrong++;
			}
		}
	// The crates: every one covers the patch's centre (they are wider than
	// the patch), so the column above it, up to the crates' height, shows
	// crates.
	const double CX = ((TERRAINVIEW_DECO_X0 + TERRAINVIEW_DECO_X1 + 1) / 2.0 - TERRAINVIEW_SIZE / 2.0) * TERRAINVIEW_SCALE;
	const double CY = ((TERRAINVIEW_DECO_Y0 + TERRAINVIEW_DECO_Y1 + 1) / 2.0 - TERRAINVIEW_SIZE / 2.0) * TERRAINVIEW_SCALE;
	for (double Z = TERRAINVIEW_Z + 8; Z <= TERRAINVIEW_Z + 48; Z += 4)
	{
		const double F = CX - TERRAINVIEW_START_X;
		const int PX = int(W / 2.0 + (CY - TERRAINVIEW_START_Y) / F * (W / 2.0));
		const int PY = int(H / 2.0 - (Z - TERRAINVIEW_START_Z) / F * (W / 2.0));
		if (PX < 0 || PX >= W || PY < 0 || PY >= H - Prompt)
			continue;
		Out.PatchChecked++;
		const bool bLayer = IsLayerColour(&Frame[(size_t(PY) * W + PX) * 3]);
		Out.PatchCrates += !bLayer;
		// Without the crates, what the pixel would see: the terrain
		// behind the patch, or beyond it.
		double GX, GY;
		if (GroundAt(PX + 0.5, PY + 0.5, GX, GY))
		{
			Out.PatchGround++;
			Out.PatchGroundLayer += bLayer;
		}
	}
	return Out;
}

// Pixels within Tol of a colour in the terrain's rows.
int CountColour(const std::vector<BYTE>& Frame, int R, int G, int B, int Tol)
{
	int N = 0;
	for (size_t i = 0; i + 3 <= Frame.size(); i += 3)
		N += std::abs(Frame[i] - R) <= Tol && std::abs(Frame[i + 1] - G) <= Tol && std::abs(Frame[i + 2] - B) <= Tol;
	return N;
}
int CountLayerColours(const std::vector<BYTE>& Frame)
{
	int N = 0;
	for (int y = H / 2 + 20; y < H - Prompt; y++)
		for (int x = 0; x < W; x++)
			N += IsLayerColour(&Frame[(size_t(y) * W + x) * 3]);
	return N;
}

class TerrainView : public FXvfbRunTest
{
protected:
	// The settings every run takes, and a start-up command file when one
	// is given.
	void Prepare(const std::string& Commands)
	{
		ASSERT_TRUE(ZrKorrin::WriteUserIni(Root, {{"SDLDrv.SDLClient", "DecoLayers", "True"},
		                                          {"SDLDrv.SDLClient", "Decals", "True"},
		                                          {"SDLDrv.SDLClient", "Projectors", "True"}}));
		if (!Commands.empty())
		{
			std::ofstream Out(ZrKorrin::UserDir(Root) + "TerrainView.txt");
			Out << Commands;
		}
	}
};
} // namespace

TEST_F(TerrainView, ThePixelsShowTheLayersUnderTheirLighting)
{
	Prepare("");
	std::string Log;
	RunUntilHolds({"TerrainView", "-windowed"}, ViewLine, 2, 20,
	              [&](const std::vector<BYTE>& Frame, const std::string& SoFar)
	              {
		              EXPECT_EQ(SoFar.find("Critical: "), std::string::npos);
		              ASSERT_EQ(Frame.size(), size_t(W * H * 3));
		              const FTerrainCheck C = CheckTerrain(Frame);
		              EXPECT_GT(C.Checked, 500);
		              EXPECT_EQ(C.Wrong, 0) << C.Wrong << " of " << C.Checked << ", first " << C.First;
		              // The point light: bright where it reaches past the
		              // crate.
		              EXPECT_GT(C.LitChecked, 100);
		              EXPECT_EQ(C.LitWrong, 0) << C.LitWrong << " of " << C.LitChecked;
		              // and none of it in the crate's shadow.
		              EXPECT_GT(C.ShadowChecked, 50);
		              EXPECT_EQ(C.ShadowWrong, 0) << C.ShadowWrong << " of " << C.ShadowChecked << ", first "
		                                          << C.ShadowFirst;
		              EXPECT_GT(C.HoleChecked, 5);
		              EXPECT_EQ(C.HoleWrong, 0) << C.HoleWrong << " of " << C.HoleChecked;
		              EXPECT_GT(C.PatchChecked, 3);
		              EXPECT_EQ(C.PatchCrates, C.PatchChecked);
		              for (int d = 0; d < NumDecals; d++)
		              {
			              EXPECT_GT(C.DecalChecked[d], 3) << d;
			              EXPECT_EQ(C.DecalWrong[d], 0) << "decal " << d << ": " << C.DecalWrong[d] << " of "
			                                            << C.DecalChecked[d];
		              }
	              },
	              Log);
	EXPECT_NE(Log.find(ViewLine), std::string::npos) << Log;
}

TEST_F(TerrainView, WireframeAndHiddenTerrain)
{
	const struct
	{
		const char* Commands;
		bool bWire;
	} Cases[] = {{"rmode 1\n", true}, {"show terrain\n", false}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Commands);
		Prepare(C.Commands);
		std::string Log;
		RunUntilHolds({"TerrainView", "-windowed", "EXEC=TerrainView.txt"}, ViewLine, 2, 20,
		              [&](const std::vector<BYTE>& Frame, const std::string&)
		              {
			              ASSERT_EQ(Frame.size(), size_t(W * H * 3));
			              // TerrainWireColor in Default.ini: 255, 160, 0.
			              const int Wire = CountColour(Frame, 255, 160, 0, 8);
			              if (C.bWire)
				              EXPECT_GT(Wire, 300);
			              else
				              EXPECT_EQ(Wire, 0);
			              EXPECT_EQ(CountLayerColours(Frame), 0);
		              },
		              Log);
		EXPECT_NE(Log.find("Execing TerrainView.txt"), std::string::npos) << Log;
		EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	}
}

TEST_F(TerrainView, SoftwareSettingsDrawNoDecorationsOrDecals)
{
	Prepare("");
	std::string Log;
	RunUntilHolds({"TerrainView", "-windowed", "-SOFTWARE"}, ViewLine, 2, 20,
	              [&](const std::vector<BYTE>& Frame, const std::string& SoFar)
	              {
		              EXPECT_EQ(SoFar.find("Critical: "), std::string::npos);
		              ASSERT_EQ(Frame.size(), size_t(W * H * 3));
		              const FTerrainCheck C = CheckTerrain(Frame);
		              // The layers as ever; over the patch and the decals'
		              // squares the terrain shows through.
		              EXPECT_GT(C.Checked, 500);
		              EXPECT_EQ(C.Wrong, 0) << C.Wrong << " of " << C.Checked << ", first " << C.First;
		              EXPECT_GT(C.PatchGround, 1);
		              EXPECT_EQ(C.PatchGroundLayer, C.PatchGround);
		              for (int d = 0; d < NumDecals; d++)
		              {
			              EXPECT_GT(C.DecalChecked[d], 3) << d;
			              EXPECT_EQ(C.DecalLayer[d], C.DecalChecked[d]) << d;
		              }
	              },
	              Log);
	EXPECT_NE(Log.find("SOFTWARE: no software render device"), std::string::npos) << Log;
}
