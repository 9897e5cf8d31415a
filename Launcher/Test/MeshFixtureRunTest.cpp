// The MeshFixture map run by the real program: as a dedicated server its
// tracer hits the figure's chest box, the copy's cylinder (also where the
// copy's bones do not reach), and passes the box figure with an extent, and
// SIGTERM stops it cleanly; in a window under a virtual X server (Xvfb with
// Mesa), played with FixtureRoom's game from the kit room's start, its
// unlit meshes show their flat colours where the figure's reference
// skinning, the flag's frame data, the impostor's quad and the view put
// them, and nowhere else; the walking figure moves only within what its
// sequence sweeps; REND BOUND draws the figure's bounding box.
// The window tests are skipped when Xvfb is not on PATH.
#include "KorrinProcess.h"
#include "ProgramRun.h"
#include "XvfbScreen.h"

#include "FigureOracle.h"
#include "FlagShape.h"
#include "MeshFixtureLayout.h"
#include "ViewProjection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace
{
class MeshFixtureRun : public ZrProgramRun::FProgramRunTest
{
};

class MeshFixtureView : public ZrXvfb::FXvfbRunTest
{
protected:
	// FixtureRoom's game: the start's view, logged, and no HUD over it.
	// From a second after the view, the screen is read every quarter second
	// until Ready(frame) holds (a busy machine may take seconds to present
	// the first frames; at most 30 s), then shots are kept at each of After
	// (seconds from that frame, rising).
	template <typename FReady>
	void Shots(const std::vector<double>& After, std::vector<std::vector<BYTE>>& Frames, std::string& Log, FReady Ready,
	           const std::vector<std::string>& More = {})
	{
		std::vector<std::string> Args = {"MeshFixture?Game=FixtureRoom.FixtureGame", "-windowed"};
		Args.insert(Args.end(), More.begin(), More.end());
		RunScreen(Args, "FixtureGame view Start at", Log,
		          [&](ZrXvfb::FScreen& Screen, std::chrono::steady_clock::time_point Seen)
		          {
			          auto Shown = Seen;
			          for (double T = 1.0; T < 30.0; T += 0.25)
			          {
				          std::this_thread::sleep_until(Seen + std::chrono::microseconds(long(T * 1e6)));
				          Shown = std::chrono::steady_clock::now();
				          if (Ready(Screen.Read()))
					          break;
			          }
			          for (double T : After)
			          {
				          std::this_thread::sleep_until(Shown + std::chrono::microseconds(long(T * 1e6)));
				          Frames.push_back(Screen.Read());
			          }
		          });
		EXPECT_NE(Log.find("FixtureGame view Start at -256,-256,-128 yaw 0"), std::string::npos) << Log;
		EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
		ASSERT_EQ(Frames.size(), After.size());
		for (const std::vector<BYTE>& F : Frames)
			ASSERT_EQ(F.size(), size_t(640 * 480 * 3));
	}
};

using ZrView::FRect;
using FPoints = std::vector<std::array<double, 3>>;

const ZrView::FEye& Eye()
{
	static const ZrView::FEye E = ZrView::EyeAt(MESHFIX_START, MESHFIX_VIEW_FOV);
	return E;
}

// The figure's corners in a pose (its reference pose when it plays
// nothing), placed.
FPoints FigureCorners(const FMeshFixturePlace& At, const ZrFigureRef::FLocal& Pose)
{
	const FFigureSource& S = ZrFigureRef::Source();
	return ZrFigureRef::PosedCorners(S, ZrFigureRef::Compose(S, ZrFigureRef::RefPose(S)), ZrFigureRef::Compose(S, Pose),
	                                 ZrFigureRef::PlacedAt(At));
}

// What the walker's Walk sweeps on the screen: its corners at 240 frames
// of the loop.
FRect WalkSweep()
{
	const FFigureSource& S = ZrFigureRef::Source();
	const FFigureAnim* Walk = S.Anim("Walk");
	FRect Out;
	if (!Walk)
		return Out;
	for (int f = 0; f <= 240; f++)
		Out.Add(
		    ZrView::ProjectPoints(Eye(), FigureCorners(MESHFIX_WALKER, ZrFigureRef::SampleAnim(S, *Walk, f / 240.0))));
	return Out;
}

// The flag's points in frame 0 (it plays nothing), placed.
std::array<double, 3> FlagPoint(double Row, double Column)
{
	// Between grid points: the bilinear blend of the four around.
	const int R0 = std::min(int(Row), GFlagRows - 2), C0 = std::min(int(Column), GFlagColumns - 2);
	const double WR = Row - R0, WC = Column - C0;
	std::array<double, 3> M = {0, 0, 0};
	for (int dr = 0; dr < 2; dr++)
		for (int dc = 0; dc < 2; dc++)
		{
			INT P[3];
			appFlagPoint(0, R0 + dr, C0 + dc, P);
			const double W = (dr ? WR : 1 - WR) * (dc ? WC : 1 - WC);
			for (int k = 0; k < 3; k++)
				M[k] += W * P[k];
		}
	return ZrFigureRef::ToWorld(ZrFigureRef::PlacedAt(MESHFIX_FLAG), M);
}
FRect FlagRect()
{
	FPoints Points;
	for (int r = 0; r < GFlagRows; r++)
		for (int c = 0; c < GFlagColumns; c++)
			Points.push_back(FlagPoint(r, c));
	return ZrView::ProjectPoints(Eye(), Points);
}

// The far figure's impostor: a quad facing the view, sized by its
// Texture's U size, lifted above the actor's origin.
FRect ImpostorQuad()
{
	const double Centre[3] = {MESHFIX_FAR_FIGURE.X, MESHFIX_FAR_FIGURE.Y, MESHFIX_FAR_FIGURE.Z + GFigureImpostorLift};
	return ZrView::ProjectFacing(Eye(), Centre, MESHFIX_FAR_TEXTURE_SIZE * GFigureImpostorScale[0] * 0.5,
	                             MESHFIX_FAR_TEXTURE_SIZE * GFigureImpostorScale[1] * 0.5);
}

// The figure standing at At (in its reference pose from the spine up) in
// its skins: its chest and head at the points on their faces toward the
// eye, within 3.
ZrView::FPixelCheck CheckFaces(const std::vector<BYTE>& Frame, const FMeshFixturePlace& At, const BYTE (&Skins)[2][3])
{
	const FFigureSource& S = ZrFigureRef::Source();
	const double E[3] = {Eye().X, Eye().Y, Eye().Z};
	ZrView::FPixelCheck Out;
	for (const ZrFigureRef::FFacePoint& P : ZrFigureRef::FacingPoints(
	         S, ZrFigureRef::Compose(S, ZrFigureRef::RefPose(S)), ZrFigureRef::PlacedAt(At), E, {"Spine", "Head"}))
	{
		int X, Y;
		if (ZrView::ProjectPoint(Eye(), P.P.data(), X, Y))
		{
			const BYTE(&C)[3] = Skins[P.Slot];
			Out.Tally(X, Y, ZrView::PixelAt(Frame, X, Y), C[0], C[1], C[2], 3.0, P.Bone);
		}
	}
	return Out;
}

// Whether a frame shows a colour anywhere.
bool Shows(const std::vector<BYTE>& Frame, const BYTE (&C)[3])
{
	for (size_t p = 0; p + 2 < Frame.size(); p += 3)
		if (ZrView::Near(&Frame[p], C, 3.0))
			return true;
	return false;
}

// Whether a frame shows every mesh: the first figure, the flag, the
// walker and the impostor.
bool ShowsTheMeshes(const std::vector<BYTE>& Frame)
{
	return Frame.size() == size_t(640 * 480 * 3) && Shows(Frame, GMeshFixtureFigureSkins[0]) &&
	       Shows(Frame, GMeshFixtureFlagColors[0]) && Shows(Frame, GMeshFixtureWalkerSkins[0]) &&
	       Shows(Frame, GFigureImpostorColor);
}

std::string Describe(const ZrView::FStray& S)
{
	return std::to_string(S.Count) + " outside, first " + S.First + ", " + std::to_string(S.Inside) + " inside";
}

// A colour in a frame: none of it outside the rectangle grown by a pixel,
// at least Least inside.
void ExpectOnlyInside(const std::vector<BYTE>& Frame, const BYTE (&C)[3], const FRect& R, int Least,
                      const std::string& What)
{
	const ZrView::FStray S = ZrView::ColourOutside(Frame, C, 3.0, R, 1.0);
	EXPECT_EQ(S.Count, 0) << What << ": " << Describe(S);
	EXPECT_GE(S.Inside, Least) << What << ": " << Describe(S);
}

// The tracer's line for Label: "TestTracer <Label> hit <Tag> at X,Y,Z
// normal X,Y,Z"; false when the log has none.
struct FTracerHit
{
	std::string Tag;
	float At[3] = {0, 0, 0};
	float Normal[3] = {0, 0, 0};
};

bool TracerHit(const std::string& Log, const std::string& Label, FTracerHit& Out)
{
	const std::string Key = "TestTracer " + Label + " hit ";
	const size_t At = Log.find(Key);
	if (At == std::string::npos)
		return false;
	const size_t TagEnd = Log.find(' ', At + Key.size());
	if (TagEnd == std::string::npos)
		return false;
	Out.Tag = Log.substr(At + Key.size(), TagEnd - At - Key.size());
	return sscanf(Log.c_str() + TagEnd, " at %f,%f,%f normal %f,%f,%f", &Out.At[0], &Out.At[1], &Out.At[2],
	              &Out.Normal[0], &Out.Normal[1], &Out.Normal[2]) == 6;
}

void ExpectHit(const FTracerHit& Hit, const char* Tag, const float (&At)[3], const float (&Normal)[3])
{
	EXPECT_EQ(Hit.Tag, Tag);
	for (int a = 0; a < 3; a++)
	{
		EXPECT_NEAR(Hit.At[a], At[a], 0.5f) << Tag << " axis " << a;
		EXPECT_NEAR(Hit.Normal[a], Normal[a], 0.5f) << Tag << " axis " << a;
	}
}
} // namespace

TEST_F(MeshFixtureRun, TheServerRunsTheMapAndStops)
{
	using namespace ZrProgramRun;
	const pid_t Pid = SpawnKorrin(Root, {"SERVER", "MeshFixture"});
	ASSERT_GT(Pid, 0);
	std::string Log = WaitForLog(LogPath(), "TestTracer Extent hit");
	const int Status = StopKorrin(Pid);
	Log = ReadFile(LogPath());
	EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status << "\n" << Log;
	EXPECT_NE(Log.find("TestGame InitGame"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Error: "), std::string::npos) << Log;

	// The traces run along Y at the figures' X and chest height. A reported
	// point lies just before the surface along the trace: half a unit for a
	// model's face, a thousandth of the trace for a cylinder.
	const float X = MESHFIX_FIGURE.X, Z = MESHFIX_FIGURE.Z + MESHFIX_CHEST_HEIGHT;
	const float Length = MESHFIX_TRACE_HIGH_Y - MESHFIX_TRACE_LOW_Y;
	const float CylinderPullBack = 0.001f * Length;
	FTracerHit Box, Cylinder, Extent, Side;
	ASSERT_TRUE(TracerHit(Log, "Box", Box)) << Log;
	ASSERT_TRUE(TracerHit(Log, "Cylinder", Cylinder)) << Log;
	ASSERT_TRUE(TracerHit(Log, "Extent", Extent)) << Log;
	ASSERT_TRUE(TracerHit(Log, "Side", Side)) << Log;
	// Without extent from -Y: the box figure's chest box, on its -Y face
	// (the figure is turned half round, and the box is as wide each way).
	ExpectHit(Box, "MeshFigure", {X, MESHFIX_FIGURE.Y - MESHFIX_CHEST_HALF_WIDTH - 0.5f, Z}, {0, -1, 0});
	// Without extent from +Y: the copy's cylinder.
	ExpectHit(Cylinder, "MeshCylinderFigure",
	          {X, MESHFIX_CYLINDER_FIGURE.Y + MESHFIX_CYLINDER_RADIUS + CylinderPullBack, Z}, {0, 1, 0});
	// With extent from -Y: past the box figure (its boxes block zero-extent
	// traces only) to the copy's cylinder, grown by the extent.
	ExpectHit(Extent, "MeshCylinderFigure",
	          {X, MESHFIX_CYLINDER_FIGURE.Y - MESHFIX_CYLINDER_RADIUS - MESHFIX_TRACE_EXTENT - CylinderPullBack, Z},
	          {0, -1, 0});
	// Off to the side: the copy's cylinder where the bones' box does not
	// reach (the copy is filed in the level by its cylinder).
	const float R = MESHFIX_CYLINDER_RADIUS, Off = MESHFIX_SIDE_X;
	const float Across = std::sqrt(R * R - Off * Off);
	ExpectHit(Side, "MeshCylinderFigure", {X + Off, MESHFIX_CYLINDER_FIGURE.Y + Across + CylinderPullBack, Z},
	          {Off / R, Across / R, 0});
}

// Shots 0.5 s apart: the figure's chest and head in its skins at the
// points its reference pose puts on their faces toward the eye, the flag's
// slots inside its columns, the far figure's impostor over its whole quad,
// every mesh colour only within its mesh's rectangle; the walker's pixels
// change between shots, only within the rectangle its Walk sweeps.
TEST_F(MeshFixtureView, EachMeshShowsItsColoursWhereTheViewPutsIt)
{
	std::vector<std::vector<BYTE>> Frames;
	std::string Log;
	Shots({0.5, 1.0, 1.5, 2.0}, Frames, Log, ShowsTheMeshes);
	if (HasFatalFailure())
		return;
	const FFigureSource& S = ZrFigureRef::Source();
	ASSERT_FALSE(S.Bones.empty());
	const FRect Figure = ZrView::ProjectPoints(Eye(), FigureCorners(MESHFIX_FIGURE, ZrFigureRef::RefPose(S)));
	const FRect Sweep = WalkSweep(), Flag = FlagRect(), Quad = ImpostorQuad();
	const BYTE(&Impostor)[3] = GFigureImpostorColor;
	for (size_t f = 0; f < Frames.size(); f++)
	{
		const std::vector<BYTE>& Frame = Frames[f];
		const std::string Shot = "shot " + std::to_string(f) + " ";
		// (The far figure wears the first one's skins: drawn as a mesh
		// they would show outside the first one.)
		ExpectOnlyInside(Frame, GMeshFixtureFigureSkins[0], Figure, 200, Shot + "figure body");
		ExpectOnlyInside(Frame, GMeshFixtureFigureSkins[1], Figure, 20, Shot + "figure head");
		ExpectOnlyInside(Frame, GMeshFixtureFlagColors[0], Flag, 200, Shot + "flag slot 0");
		ExpectOnlyInside(Frame, GMeshFixtureFlagColors[1], Flag, 50, Shot + "flag slot 1");
		ExpectOnlyInside(Frame, GMeshFixtureWalkerSkins[0], Sweep, 100, Shot + "walker body");
		ExpectOnlyInside(Frame, GMeshFixtureWalkerSkins[1], Sweep, 10, Shot + "walker head");
		ExpectOnlyInside(Frame, Impostor, Quad, 100, Shot + "impostor");
		EXPECT_EQ(ZrView::ColourOutside(Frame, GMeshFixtureFarTextureColor, 3.0, FRect(), 0).Count, 0) << Shot;

		// Points inside each mesh: the chest and head faces toward the eye
		// (Walk turns neither, nor do the walker's swinging arms pass in
		// front of their middles from here).
		for (const auto& [At, Skins, Name] : {std::make_tuple(MESHFIX_FIGURE, &GMeshFixtureFigureSkins, "figure"),
		                                      std::make_tuple(MESHFIX_WALKER, &GMeshFixtureWalkerSkins, "walker")})
		{
			const ZrView::FPixelCheck Faces = CheckFaces(Frame, At, *Skins);
			EXPECT_GE(Faces.Checked, 18) << Shot << Name;
			EXPECT_EQ(Faces.Wrong, 0) << Shot << Name << ": " << Faces.Wrong << " of " << Faces.Checked << ", first "
			                          << Faces.First;
		}
		// The flag: the middle of each column's run of rows, in its slot.
		ZrView::FPixelCheck Cloth;
		for (int c = 0; c < GFlagColumns - 1; c++)
			for (int r = 0; r < GFlagRows - 1; r++)
			{
				const std::array<double, 3> P = FlagPoint(r + 0.5, c + 0.5);
				int X, Y;
				if (!ZrView::ProjectPoint(Eye(), P.data(), X, Y))
					continue;
				const BYTE(&C)[3] = GMeshFixtureFlagColors[appFlagColumnSlot(c)];
				Cloth.Tally(X, Y, ZrView::PixelAt(Frame, X, Y), C[0], C[1], C[2], 3.0, "column " + std::to_string(c));
			}
		EXPECT_GE(Cloth.Checked, 6) << Shot;
		EXPECT_EQ(Cloth.Wrong, 0) << Shot << Cloth.Wrong << " of " << Cloth.Checked << ", first " << Cloth.First;
		// The impostor fills its quad.
		struct FC
		{
			double R, G, B;
		};
		const ZrView::FPixelCheck Fill =
		    ZrView::CheckRect(Frame, Quad, 3.0,
		                      [&](int, int) {
			                      return FC{double(Impostor[0]), double(Impostor[1]), double(Impostor[2])};
		                      });
		EXPECT_GT(Fill.Checked, 300) << Shot;
		EXPECT_EQ(Fill.Wrong, 0) << Shot << Fill.Wrong << " of " << Fill.Checked << ", first " << Fill.First;
	}
	// The walker moves, within what it sweeps; nothing else moves.
	for (size_t f = 1; f < Frames.size(); f++)
	{
		int Inside = 0, Outside = 0;
		std::string First;
		for (int y = 0; y < 480; y++)
			for (int x = 0; x < 640; x++)
			{
				const BYTE* A = ZrView::PixelAt(Frames[f - 1], x, y);
				const BYTE* B = ZrView::PixelAt(Frames[f], x, y);
				if (ZrView::Near(A, B[0], B[1], B[2], 3.0))
					continue;
				if (Sweep.Touches(x, y, 1.0))
					Inside++;
				else if (!Outside++)
					First = "at " + std::to_string(x) + "," + std::to_string(y);
			}
		EXPECT_GT(Inside, 20) << "shots " << f - 1 << " and " << f;
		EXPECT_EQ(Outside, 0) << "shots " << f - 1 << " and " << f << ": first " << First;
	}
}

// After "REND BOUND" (a start-up command file) every drawn mesh shows its
// bounds: the figure's box, its reference points' box under its turn, has
// (72, 90, 255) within a pixel of its projected edges wherever the figure
// itself is not next to them.
TEST_F(MeshFixtureView, RendBoundDrawsTheFiguresBox)
{
	ASSERT_EQ(system(("mkdir -p '" + ZrKorrin::UserDir(Root) + "'").c_str()), 0);
	{
		std::ofstream Out(ZrKorrin::UserDir(Root) + "Bound.txt");
		Out << "REND BOUND\n";
	}
	std::vector<std::vector<BYTE>> Frames;
	std::string Log;
	const BYTE Blue[3] = {72, 90, 255};
	Shots({0.5}, Frames, Log, [&](const std::vector<BYTE>& F) { return ShowsTheMeshes(F) && Shows(F, Blue); },
	      {"EXEC=Bound.txt"});
	if (HasFatalFailure())
		return;
	EXPECT_NE(Log.find("Execing Bound.txt"), std::string::npos) << Log;
	const std::vector<BYTE>& Frame = Frames[0];
	const FFigureSource& S = ZrFigureRef::Source();
	ASSERT_FALSE(S.Bones.empty());
	double Lo[3] = {1e9, 1e9, 1e9}, Hi[3] = {-1e9, -1e9, -1e9};
	for (const auto& P : FigureCorners(MESHFIX_FIGURE, ZrFigureRef::RefPose(S)))
		for (int k = 0; k < 3; k++)
			Lo[k] = std::min(Lo[k], P[k]), Hi[k] = std::max(Hi[k], P[k]);
	int Checked = 0, Missing = 0;
	std::string First;
	// The twelve edges: along axis A, the other two at their low or high.
	for (int A = 0; A < 3; A++)
		for (int Ends = 0; Ends < 4; Ends++)
			for (int Step = 1; Step < 20; Step++)
			{
				double P[3];
				const int U = (A + 1) % 3, V = (A + 2) % 3;
				P[A] = Lo[A] + (Hi[A] - Lo[A]) * Step / 20.0;
				P[U] = Ends & 1 ? Hi[U] : Lo[U];
				P[V] = Ends & 2 ? Hi[V] : Lo[V];
				int X, Y;
				if (!ZrView::ProjectPoint(Eye(), P, X, Y) || X < 3 || Y < 3 || X > 636)
					continue;
				bool bNearMesh = false, bBlue = false;
				for (int dy = -3; dy <= 3; dy++)
					for (int dx = -3; dx <= 3; dx++)
					{
						const BYTE* Got = ZrView::PixelAt(Frame, X + dx, Y + dy);
						bNearMesh = bNearMesh || ZrView::Near(Got, GMeshFixtureFigureSkins[0], 3.0) ||
						            ZrView::Near(Got, GMeshFixtureFigureSkins[1], 3.0);
						bBlue = bBlue || (std::abs(dx) <= 1 && std::abs(dy) <= 1 && ZrView::Near(Got, Blue, 2.0));
					}
				if (bNearMesh)
					continue;
				Checked++;
				if (!bBlue && !Missing++)
					First = "axis " + std::to_string(A) + " edge " + std::to_string(Ends) + " at " + std::to_string(X) +
					        "," + std::to_string(Y);
			}
	EXPECT_GT(Checked, 60);
	EXPECT_EQ(Missing, 0) << Missing << " of " << Checked << ", first " << First;
}
