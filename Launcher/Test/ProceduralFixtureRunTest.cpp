// The ProceduralFixture map on the real program under a virtual X server
// (Xvfb with Mesa), in a fresh home: its HUD draws each procedural texture
// 1:1 at the fixture's rectangles and logs each once. Two screens half a
// second and at least one frame apart differ inside every rectangle and
// nowhere else (the console's rows aside); with -SOFTWARE the textures are primed, then
// frozen: the two screens are equal and the fire tiles hold heat. Skipped
// when Xvfb is not on PATH.
#include "ProceduralFixtureLayout.h"
#include "XvfbScreen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace ZrXvfb;

namespace
{
int TileAt(int X, int Y)
{
	for (int t = 0; t < ProceduralFixture::NumTiles; t++)
	{
		const ProceduralFixture::FTile& T = ProceduralFixture::Tiles[t];
		if (X >= T.L && X < T.L + T.Size && Y >= T.T && Y < T.T + T.Size)
			return t;
	}
	return -1;
}

// Pixels that differ between two screens, per tile and outside every tile
// (the last entry), above the console's rows.
std::vector<int> Differences(const std::vector<BYTE>& A, const std::vector<BYTE>& B)
{
	std::vector<int> Out(ProceduralFixture::NumTiles + 1, 0);
	for (int y = 0; y < ProceduralFixture::ConsoleTop; y++)
		for (int x = 0; x < 640; x++)
		{
			const size_t At = (size_t(y) * 640 + x) * 3;
			if (A[At] == B[At] && A[At + 1] == B[At + 1] && A[At + 2] == B[At + 2])
				continue;
			const int T = TileAt(x, y);
			Out[T < 0 ? ProceduralFixture::NumTiles : T]++;
		}
	return Out;
}

// Whether the fire tiles of a screen hold heat (the cold entry is black).
bool FireTilesHot(const std::vector<BYTE>& Frame, std::string* Cold = nullptr)
{
	if (Frame.size() != size_t(640 * 480 * 3))
		return false;
	bool bHot = true;
	for (const char* Name : {"FireWrap", "FireSparks"})
		for (int t = 0; t < ProceduralFixture::NumTiles; t++)
		{
			const ProceduralFixture::FTile& T = ProceduralFixture::Tiles[t];
			if (std::string(T.Name) != Name)
				continue;
			int Hot = 0;
			for (int y = T.T; y < T.T + T.Size; y++)
				for (int x = T.L; x < T.L + T.Size; x++)
				{
					const BYTE* P = &Frame[(size_t(y) * 640 + x) * 3];
					Hot += P[0] > 16 || P[1] > 16 || P[2] > 16;
				}
			if (Hot <= T.Size * T.Size / 50)
			{
				bHot = false;
				if (Cold)
					*Cold += std::string(Name) + " ";
			}
		}
	return bHot;
}

class ProceduralFixtureRun : public FXvfbRunTest
{
protected:
	// Two screens: the first from 1.5 s after the last tile's line on, once
	// Ready holds of it (read every quarter second, up to 10 s more); the
	// second half a second later or, with bNewFrame, half a second after
	// the screen first changed at all (up to 10 s more): a busy machine may
	// present its first frames late and draw none for longer than the half
	// second.
	template <class FReady>
	void Shots(const std::vector<std::string>& Args, std::vector<std::vector<BYTE>>& Frames, std::string& Log,
	           bool bNewFrame, FReady Ready)
	{
		const std::string Last = std::string("ProceduralFixture ") +
		                         ProceduralFixture::Tiles[ProceduralFixture::NumTiles - 1].Name + " at ";
		RunScreen(Args, Last, Log,
		          [&](FScreen& Screen, std::chrono::steady_clock::time_point Seen)
		          {
			          using std::chrono::milliseconds;
			          const auto Poll = [&](auto From, auto Holds)
			          {
				          std::vector<BYTE> Frame;
				          for (auto At = From, Give = From + std::chrono::seconds(10);; At += milliseconds(250))
				          {
					          std::this_thread::sleep_until(At);
					          Frame = Screen.Read();
					          if (Holds(Frame) || std::chrono::steady_clock::now() >= Give)
						          return Frame;
				          }
			          };
			          Frames.push_back(Poll(Seen + milliseconds(1500), Ready));
			          auto Second = std::chrono::steady_clock::now() + milliseconds(500);
			          if (bNewFrame)
			          {
				          Poll(Second, [&](const std::vector<BYTE>& F) { return F != Frames[0]; });
				          Second = std::chrono::steady_clock::now() + milliseconds(500);
			          }
			          std::this_thread::sleep_until(Second);
			          Frames.push_back(Screen.Read());
		          });
		ASSERT_NE(Log.find(Last), std::string::npos) << Log;
		EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
		for (const ProceduralFixture::FTile& T : ProceduralFixture::Tiles)
		{
			const std::string Line = "ProceduralFixture " + std::string(T.Name) + " at " + std::to_string(T.L) + "," +
			                         std::to_string(T.T) + "," + std::to_string(T.Size) + "," + std::to_string(T.Size);
			const size_t First = Log.find(Line);
			EXPECT_NE(First, std::string::npos) << Line;
			EXPECT_EQ(Log.find(Line, First + 1), std::string::npos) << Line << " logged twice";
		}
		ASSERT_EQ(Frames.size(), 2u);
		ASSERT_EQ(Frames[0].size(), size_t(640 * 480 * 3));
		ASSERT_EQ(Frames[1].size(), size_t(640 * 480 * 3));
	}
};
} // namespace

TEST_F(ProceduralFixtureRun, TexturesAnimateInsideTheirRectanglesOnly)
{
	std::vector<std::vector<BYTE>> Frames;
	std::string Log;
	Shots({"ProceduralFixture", "-windowed"}, Frames, Log, true, [](const std::vector<BYTE>&) { return true; });
	if (HasFatalFailure())
		return;
	const std::vector<int> D = Differences(Frames[0], Frames[1]);
	for (int t = 0; t < ProceduralFixture::NumTiles; t++)
		EXPECT_GT(D[t], 0) << ProceduralFixture::Tiles[t].Name << " did not change";
	EXPECT_EQ(D[ProceduralFixture::NumTiles], 0) << "pixels outside the tiles changed";
}

TEST_F(ProceduralFixtureRun, SoftwareModePrimesAndFreezes)
{
	std::vector<std::vector<BYTE>> Frames;
	std::string Log;
	// The first screen once the primed fire shows.
	Shots({"ProceduralFixture", "-windowed", "-SOFTWARE"}, Frames, Log, false,
	      [](const std::vector<BYTE>& F) { return FireTilesHot(F); });
	if (HasFatalFailure())
		return;
	const std::vector<int> D = Differences(Frames[0], Frames[1]);
	for (int t = 0; t <= ProceduralFixture::NumTiles; t++)
		EXPECT_EQ(D[t], 0) << (t < ProceduralFixture::NumTiles ? ProceduralFixture::Tiles[t].Name : "outside");
	// The fire tiles were primed: heat shows.
	std::string Cold;
	EXPECT_TRUE(FireTilesHot(Frames[1], &Cold)) << Cold;
}
