// The ParticleView map drawn by the real program in a window under a
// virtual X server (Xvfb with Mesa), played with FixtureRoom's game from
// the kit room's start: each emitter kind shows its colour where the layout
// and the view put it, blended over the wall as its draw style computes,
// and nowhere else; SHOW PARTICLES hides every emitter, REND BOUND adds the
// emitters' yellow boxes. Skipped when Xvfb is not on PATH.
#include "KorrinProcess.h"
#include "XvfbScreen.h"

#include "ParticleViewLayout.h"
#include "ViewProjection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace ZrParticleViewTest
{
class ParticleView : public ZrXvfb::FXvfbRunTest
{
protected:
	// Runs the map with a command file of Commands (none when empty) until
	// Check holds on a frame; Check reports on the last one.
	template <typename FCheck> void Run(const std::string& Commands, FCheck Check)
	{
		// Fixed steps of a thirtieth of a second: a particle moves the same
		// short way each frame however slowly a busy machine draws them, so
		// a spark's streak (drawn ahead by its age at its spawn) ends
		// within a few units of its band.
		std::vector<std::string> Args = {"ParticleView?Game=FixtureRoom.FixtureGame", "-windowed", "FIXEDFPS=30"};
		if (!Commands.empty())
		{
			ASSERT_EQ(system(("mkdir -p '" + ZrKorrin::UserDir(Root) + "'").c_str()), 0);
			std::ofstream(ZrKorrin::UserDir(Root) + "View.txt") << Commands << "\n";
			Args.push_back("EXEC=View.txt");
		}
		RunFixtureGameView(Args, 1.0, Check);
	}
};

using ZrView::FRect;

const ZrView::FEye& Eye()
{
	static const ZrView::FEye E = ZrView::EyeAt(PVIEW_START, PVIEW_VIEW_FOV);
	return E;
}

FRect Square(FLOAT X, FLOAT Y, FLOAT Z, FLOAT Half)
{
	const double At[3] = {X, Y, Z};
	return ZrView::ProjectFacing(Eye(), At, Half, Half);
}

struct FBand
{
	double X0, Y0, X1, Y1, Half;
};

// A world segment along +Y on screen, half as wide (in pixels) as Half
// units at its depth.
FBand Band(const FParticleViewPlace& From, FLOAT Length, FLOAT Half)
{
	const double A[3] = {From.X, From.Y, From.Z}, B[3] = {From.X, From.Y + Length, From.Z},
	             Up[3] = {From.X, From.Y, From.Z + Half};
	FBand Out{};
	double UX, UY;
	ZrView::ProjectExact(Eye(), A, Out.X0, Out.Y0);
	ZrView::ProjectExact(Eye(), B, Out.X1, Out.Y1);
	ZrView::ProjectExact(Eye(), Up, UX, UY);
	Out.Half = std::fabs(UY - Out.Y0);
	return Out;
}

// The distance of pixel (x, y)'s centre from a band's centre line.
double DistanceToBand(const FBand& B, int X, int Y)
{
	const double PX = X + 0.5, PY = Y + 0.5, DX = B.X1 - B.X0, DY = B.Y1 - B.Y0;
	const double L2 = DX * DX + DY * DY;
	const double T = L2 > 0 ? std::clamp(((PX - B.X0) * DX + (PY - B.Y0) * DY) / L2, 0.0, 1.0) : 0.0;
	return std::hypot(PX - (B.X0 + T * DX), PY - (B.Y0 + T * DY));
}

// Every pixel of the colour lies within 3 pixels of the band (grown by its
// half-width), and the band shows the colour along the Shown part of its
// length from its start: at every tenth of that part but its ends.
void ExpectBand(const std::vector<BYTE>& Frame, const BYTE (&C)[3], const FBand& B, const std::string& What,
                double Shown = 1.0)
{
	int Stray = 0, Inside = 0;
	std::string First;
	for (int y = 0; y < ZrView::GHeight; y++)
		for (int x = 0; x < ZrView::GWidth; x++)
			if (ZrView::Near(ZrView::PixelAt(Frame, x, y), C, 3.0))
			{
				if (DistanceToBand(B, x, y) <= B.Half + 3.0)
					Inside++;
				else if (!Stray++)
					First = std::to_string(x) + "," + std::to_string(y);
			}
	EXPECT_EQ(Stray, 0) << What << ": first stray at " << First;
	// Along the band (clear of its ends): the colour within 3 pixels of
	// every tenth of it.
	int Missing = 0;
	for (int s = 1; s <= 9; s++)
	{
		const double X = B.X0 + (B.X1 - B.X0) * Shown * s / 10.0, Y = B.Y0 + (B.Y1 - B.Y0) * Shown * s / 10.0;
		bool bFound = false;
		for (int dy = -3; dy <= 3 && !bFound; dy++)
			for (int dx = -3; dx <= 3 && !bFound; dx++)
				bFound = ZrView::Near(ZrView::PixelAt(Frame, int(X) + dx, int(Y) + dy), C, 3.0);
		Missing += !bFound;
	}
	EXPECT_EQ(Missing, 0) << What << ": " << Inside << " pixels of it";
}

std::array<double, 3> Blended(const BYTE (&S)[3], const BYTE* D, bool bAdditive)
{
	const double A = PVIEW_BLEND_ALPHA / 255.0;
	std::array<double, 3> Out;
	for (int c = 0; c < 3; c++)
		Out[c] = bAdditive ? std::min(255.0, double(S[c]) + D[c]) : S[c] * A + D[c] * (1.0 - A);
	return Out;
}

// The crate of the mesh emitter: its eight corners' rectangle on screen.
FRect CrateRect()
{
	std::vector<std::array<double, 3>> Corners;
	const double H = PVIEW_CRATE_HALF * PVIEW_MESH_SIZE;
	for (int c = 0; c < 8; c++)
		Corners.push_back({PVIEW_MESH.X + (c & 1 ? H : -H), PVIEW_MESH.Y + (c & 2 ? H : -H),
		                   PVIEW_MESH.Z + (c & 4 ? H : -H)});
	return ZrView::ProjectPoints(Eye(), Corners);
}

const BYTE* const GEmitterColours[] = {GParticleViewSpriteColor, GParticleViewAlphaColor, GParticleViewAdditiveColor,
                                       GParticleViewMeshColor,   GParticleViewSparkColor, GParticleViewTrailColor,
                                       GParticleViewBeamColor};

int CountNear(const std::vector<BYTE>& Frame, const BYTE* C, double Tol)
{
	int N = 0;
	for (int y = 0; y < ZrView::GHeight; y++)
		for (int x = 0; x < ZrView::GWidth; x++)
			N += ZrView::Near(ZrView::PixelAt(Frame, x, y), C[0], C[1], C[2], Tol);
	return N;
}

struct FRgb
{
	double R, G, B;
};
} // namespace ZrParticleViewTest

using namespace ZrParticleViewTest;

TEST_F(ParticleView, EachEmitterShowsItsColourWhereTheLayoutPutsIt)
{
	Run("",
	    [&](const std::vector<BYTE>& Frame)
	    {
		    // The opaque sprite: its texture colour, square, to 2 pixels.
		    const FRect Sprite = Square(PVIEW_SPRITE.X, PVIEW_SPRITE.Y, PVIEW_SPRITE.Z, PVIEW_SPRITE_HALF);
		    FRect Inner{Sprite.X0 + 2, Sprite.Y0 + 2, Sprite.X1 - 2, Sprite.Y1 - 2};
		    const ZrView::FPixelCheck S = ZrView::CheckRect(
		        Frame, Inner, 2.0, [](int, int) { return FRgb{double(GParticleViewSpriteColor[0]), double(GParticleViewSpriteColor[1]), double(GParticleViewSpriteColor[2])}; });
		    EXPECT_GT(S.Checked, 1000);
		    EXPECT_EQ(S.Wrong, 0) << S.First;
		    EXPECT_EQ(ZrView::ColourOutside(Frame, GParticleViewSpriteColor, 3.0, Sprite, 2.0).Count, 0);

		    // The two blended sprites over the wall colour read beside them.
		    const struct
		    {
			    FLOAT OffsetY;
			    const BYTE (&Colour)[3];
			    bool bAdditive;
			    const char* Name;
		    } Blends[] = {{PVIEW_ALPHA_OFFSET_Y, GParticleViewAlphaColor, false, "alpha"},
		                  {PVIEW_ADDITIVE_OFFSET_Y, GParticleViewAdditiveColor, true, "additive"}};
		    for (const auto& B : Blends)
		    {
			    const FRect R = Square(PVIEW_BLEND.X, PVIEW_BLEND.Y + B.OffsetY, PVIEW_BLEND.Z, PVIEW_SPRITE_HALF);
			    const BYTE* D = ZrView::PixelAt(Frame, int(R.X0) - 8, int((R.Y0 + R.Y1) / 2));
			    EXPECT_TRUE(ZrView::Near(D, GParticleViewWallColor, 3.0)) << B.Name << " beside: " << int(D[0]) << ","
			                                                              << int(D[1]) << "," << int(D[2]);
			    const auto Want = Blended(B.Colour, D, B.bAdditive);
			    FRect In{R.X0 + 2, R.Y0 + 2, R.X1 - 2, R.Y1 - 2};
			    const ZrView::FPixelCheck C = ZrView::CheckRect(
			        Frame, In, 3.0, [&](int, int) { return FRgb{Want[0], Want[1], Want[2]}; });
			    EXPECT_GT(C.Checked, 1000) << B.Name;
			    EXPECT_EQ(C.Wrong, 0) << B.Name << ": " << C.First;
		    }

		    // Sparks, trail and beam along their bands.
		    ExpectBand(Frame, GParticleViewSparkColor, Band(PVIEW_SPARKS, PVIEW_SPARK_SPEED * PVIEW_SPARK_LIFE, 0.f),
		               "sparks");
		    // Every trail reaches back to the emitter, but the oldest one
		    // alive may have been born up to a spawn interval after the
		    // one that just died: the trails always cover the band only to
		    // a life less that interval, whenever the frame is taken.
		    ExpectBand(Frame, GParticleViewTrailColor,
		               Band(PVIEW_TRAIL, PVIEW_TRAIL_SPEED * PVIEW_TRAIL_LIFE, PVIEW_TRAIL_HALF), "trail",
		               (PVIEW_TRAIL_LIFE - 1.0 / PVIEW_TRAIL_RATE) / PVIEW_TRAIL_LIFE);
		    ExpectBand(Frame, GParticleViewBeamColor, Band(PVIEW_BEAM, PVIEW_BEAM_END.Y - PVIEW_BEAM.Y, PVIEW_BEAM_HALF),
		               "beam");

		    // The crate: its colour at its box's centre, none outside.
		    const FRect Crate = CrateRect();
		    const BYTE* Centre = ZrView::PixelAt(Frame, int((Crate.X0 + Crate.X1) / 2), int((Crate.Y0 + Crate.Y1) / 2));
		    EXPECT_TRUE(ZrView::Near(Centre, GParticleViewMeshColor, 3.0));
		    const ZrView::FStray M = ZrView::ColourOutside(Frame, GParticleViewMeshColor, 3.0, Crate, 1.0);
		    EXPECT_EQ(M.Count, 0) << M.First;
		    EXPECT_GT(M.Inside, 200);
		    // No bounds without REND BOUND.
		    const BYTE Yellow[3] = {255, 255, 0};
		    EXPECT_EQ(CountNear(Frame, Yellow, 2.0), 0);
	    });
}

TEST_F(ParticleView, ShowParticlesHidesEveryEmitterAndRendBoundDrawsTheirBoxes)
{
	Run("SHOW PARTICLES",
	    [&](const std::vector<BYTE>& Frame)
	    {
		    // The wall stands, the emitters are gone.
		    EXPECT_GT(CountNear(Frame, GParticleViewWallColor, 3.0), 20000);
		    for (const BYTE* C : GEmitterColours)
			    EXPECT_EQ(CountNear(Frame, C, 3.0), 0) << int(C[0]) << "," << int(C[1]) << "," << int(C[2]);
	    });
	if (HasFatalFailure())
		return;
	Run("REND BOUND",
	    [&](const std::vector<BYTE>& Frame)
	    {
		    const BYTE Yellow[3] = {255, 255, 0};
		    EXPECT_GT(CountNear(Frame, Yellow, 2.0), 200);
		    // The emitters are still drawn.
		    EXPECT_GT(CountNear(Frame, GParticleViewSpriteColor, 3.0), 1000);
	    });
}

namespace ZrParticleViewTest
{
// The box the fountain's drops can reach: their spread over a life around
// the actor, from the floor to the top of their flight, grown by a drop.
FRect FountainReach()
{
	const double Side = PVIEW_FOUNTAIN_SPREAD * PVIEW_FOUNTAIN_LIFE + PVIEW_FOUNTAIN_HALF;
	const double Top = PVIEW_FOUNTAIN.Z + PVIEW_FOUNTAIN_RISE * PVIEW_FOUNTAIN_RISE / (2.0 * PVIEW_FOUNTAIN_FALL) +
	                   PVIEW_FOUNTAIN_HALF;
	std::vector<std::array<double, 3>> Corners;
	for (int c = 0; c < 8; c++)
		Corners.push_back({PVIEW_FOUNTAIN.X + (c & 1 ? Side : -Side), PVIEW_FOUNTAIN.Y + (c & 2 ? Side : -Side),
		                   c & 4 ? Top : PVIEW_FOUNTAIN.Z - PVIEW_FOUNTAIN_HALF});
	return ZrView::ProjectPoints(Eye(), Corners);
}

// A young drop added over the room: near its own colour or brighter, which
// nothing else in the view is.
bool IsDrop(const BYTE* P)
{
	return P[0] >= GParticleViewFountainColor[0] - 25 && P[1] >= GParticleViewFountainColor[1] - 15 &&
	       P[2] >= GParticleViewFountainColor[2] - 20;
}
} // namespace ZrParticleViewTest

TEST_F(ParticleView, TheFountainsDropsFlyWithinTheirReachAndMove)
{
	// The bare command: the map names FixtureRoom's game itself.
	std::vector<std::vector<BYTE>> Frames;
	std::string Log;
	RunShots({"ParticleView", "-windowed", "FIXEDFPS=30"}, "FixtureGame view Start at", {1.5, 2.0}, Frames, Log);
	EXPECT_NE(Log.find("FixtureGame view Start at -256,-256,-128 yaw 0"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	ASSERT_EQ(Frames.size(), 2u);
	const FRect Reach = FountainReach();
	int Moved = 0;
	for (const std::vector<BYTE>& Frame : Frames)
	{
		ASSERT_EQ(Frame.size(), size_t(640 * 480 * 3));
		int Inside = 0, Stray = 0;
		std::string First;
		for (int y = 0; y < ZrView::GHeight - ZrView::GPromptRows; y++)
			for (int x = 0; x < ZrView::GWidth; x++)
			{
				// (The console's white prompt mark sits at the bottom left.)
				const bool bPromptMark = x < 24 && y >= ZrView::GHeight - 64;
				if (bPromptMark || !IsDrop(ZrView::PixelAt(Frame, x, y)))
					continue;
				if (x >= Reach.X0 - 3 && x <= Reach.X1 + 3 && y >= Reach.Y0 - 3 && y <= Reach.Y1 + 3)
					Inside++;
				else if (!Stray++)
					First = std::to_string(x) + "," + std::to_string(y);
			}
		EXPECT_GT(Inside, 50);
		EXPECT_EQ(Stray, 0) << "first at " << First;
	}
	// Half a second later the drops are elsewhere.
	for (int y = int(Reach.Y0); y <= int(Reach.Y1); y++)
		for (int x = int(Reach.X0); x <= int(Reach.X1); x++)
			Moved += IsDrop(ZrView::PixelAt(Frames[0], x, y)) != IsDrop(ZrView::PixelAt(Frames[1], x, y));
	EXPECT_GT(Moved, 50);
}
