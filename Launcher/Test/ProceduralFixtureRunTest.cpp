// The ProceduralFixture map on the real program under a virtual X server
// (Xvfb with Mesa), in a fresh home: its HUD draws each procedural texture
// 1:1 at the fixture's rectangles and logs each once. Two screens half a
// second apart differ inside every rectangle and nowhere else (the
// console's rows aside); with -SOFTWARE the textures are primed, then
// frozen: the two screens are equal and the fire tiles hold heat. Skipped
// when Xvfb is not on PATH.
#include "ProceduralFixtureLayout.h"
#include "XvfbScreen.h"

#include <gtest/gtest.h>

#include <string>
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

class ProceduralFixtureRun : public FXvfbRunTest
{
protected:
	void Shots(const std::vector<std::string>& Args, std::vector<std::vector<BYTE>>& Frames, std::string& Log)
	{
		const std::string Last = std::string("ProceduralFixture ") +
		                         ProceduralFixture::Tiles[ProceduralFixture::NumTiles - 1].Name + " at ";
		RunShots(Args, Last, {1.5, 2.0}, Frames, Log);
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
	Shots({"ProceduralFixture", "-windowed"}, Frames, Log);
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
	Shots({"ProceduralFixture", "-windowed", "-SOFTWARE"}, Frames, Log);
	if (HasFatalFailure())
		return;
	const std::vector<int> D = Differences(Frames[0], Frames[1]);
	for (int t = 0; t <= ProceduralFixture::NumTiles; t++)
		EXPECT_EQ(D[t], 0) << (t < ProceduralFixture::NumTiles ? ProceduralFixture::Tiles[t].Name : "outside");
	// The fire tiles were primed: heat shows (the cold entry is black).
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
					const BYTE* P = &Frames[1][(size_t(y) * 640 + x) * 3];
					Hot += P[0] > 16 || P[1] > 16 || P[2] > 16;
				}
			EXPECT_GT(Hot, T.Size * T.Size / 50) << Name;
		}
}
