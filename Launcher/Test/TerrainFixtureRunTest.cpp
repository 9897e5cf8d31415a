// The terrain fixture on the real dedicated server, which never builds
// render data and so walks the zone's terrain list as the map saved it: the
// walker lands on the terrain's flat part and walks east up its ramp with
// the terrain as its base, the faller drops through the hole onto the BSP
// floor, and the tracer hits the terrain, dents it and hits it again 30
// lower; SIGTERM ends the server with status 0. The server runs fixed
// steps, so the walk is the same however busy the machine is.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace ZrProgramRun;

namespace
{
// The terrain's surface under world X: flat at -200 to column 24, then up
// 4 units a column of 15 units, the map's centre at column 32.
float SurfaceZ(float X)
{
	const float Column = X / 15.f + 32.f;
	return -200.f + 4.f * (Column > 24.f ? Column - 24.f : 0.f);
}

// Landed and then twenty timer lines (five seconds) of the walker.
bool Done(const std::string& Log)
{
	const std::vector<FLoggedSpot> Landed = SpotsOfPawn(Log, "PhysicsPawn Landed", "Walker");
	return !Landed.empty() && SpotsOfPawn(Log, "PhysicsPawn Timer", "Walker").size() >= 24 &&
	       !SpotsOfPawn(Log, "PhysicsPawn Landed", "Faller").empty() &&
	       SpotsOf(Log, "TerrainTracer hit TerrainFixture.TerrainInfo0").size() >= 2;
}

class TerrainFixtureRun : public FServerRunTest
{
};
} // namespace

TEST_F(TerrainFixtureRun, PawnsWalkOnTheTerrainAndTheTracerDentsIt)
{
	// Fixed steps of a twentieth of a second: a busy machine's long frames
	// would otherwise move the pawns in steps of their own length, and where
	// a fall stops short of the floor depends on the step.
	ASSERT_NO_FATAL_FAILURE(RunServer("TerrainFixture", "PhysicsPawn Landed", 30, Done, {"FIXEDFPS=20"}));
	EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;

	// The walker lands on the flat part, standing 44 high (the moves stop
	// a little short of what they meet).
	const std::vector<FLoggedSpot> Landed = SpotsOfPawn(Log, "PhysicsPawn Landed", "Walker");
	ASSERT_FALSE(Landed.empty()) << Log;
	EXPECT_NEAR(Landed[0].Z, SurfaceZ(Landed[0].X) + 44.f, 3.f);
	// For five seconds it walks east and up the ramp on the terrain.
	const std::vector<FLoggedSpot> Timers = SpotsOfPawn(Log, "PhysicsPawn Timer", "Walker");
	ASSERT_GE(Timers.size(), 24u) << Log;
	int OnTerrain = 0;
	float LastX = -1e9f;
	for (const FLoggedSpot& S : Timers)
	{
		if (S.Rest.find(" on None ") != std::string::npos)
			continue; // still falling
		if (OnTerrain == 20)
			break;
		EXPECT_EQ(S.Rest, " Walker on TerrainFixture.TerrainInfo0 physics 1") << S.X;
		EXPECT_NEAR(S.Z, SurfaceZ(S.X) + 44.f, 3.f) << S.X;
		EXPECT_GT(S.X, LastX);
		LastX = S.X;
		OnTerrain++;
	}
	EXPECT_EQ(OnTerrain, 20);
	EXPECT_GT(LastX, -120.f + 200.f) << "up the ramp";

	// The faller drops through the hole onto the BSP floor (Z -256), far
	// below the terrain's -200: it lands and then stands no lower than its
	// height above the floor and no more than the 6 units above it that a
	// pawn keeps on the kit's floor (the fall's last move stops short, the
	// walk keeps a gap to the floor), on the level's geometry.
	const std::vector<FLoggedSpot> Fell = SpotsOfPawn(Log, "PhysicsPawn Landed", "Faller");
	ASSERT_FALSE(Fell.empty()) << Log;
	const float FloorStand = -256.f + 44.f;
	EXPECT_GE(Fell[0].Z, FloorStand);
	EXPECT_LE(Fell[0].Z, FloorStand + 6.f);
	EXPECT_NEAR(Fell[0].X, -330.f, 0.01f);
	int Standing = 0;
	for (const FLoggedSpot& S : SpotsOfPawn(Log, "PhysicsPawn Timer", "Faller"))
		if (S.Rest.find(" on None ") == std::string::npos)
		{
			EXPECT_EQ(S.Rest.find("TerrainInfo"), std::string::npos) << S.Rest;
			EXPECT_GE(S.Z, FloorStand) << S.Rest;
			EXPECT_LE(S.Z, FloorStand + 6.f) << S.Rest;
			Standing++;
		}
	EXPECT_GT(Standing, 0) << Log;

	// The tracer hits the terrain, dents it by 30 and hits it 30 lower.
	const std::vector<FLoggedSpot> Traces = SpotsOf(Log, "TerrainTracer hit TerrainFixture.TerrainInfo0");
	ASSERT_EQ(Traces.size(), 2u) << Log;
	EXPECT_NEAR(Traces[0].X, -232.5f, 0.01f);
	EXPECT_NEAR(Traces[0].Y, 7.5f, 0.01f);
	EXPECT_NEAR(Traces[0].Z, -200.f, 1.f);
	EXPECT_EQ(Traces[0].Rest, " normal 0.00,0.00,1.00");
	EXPECT_NEAR(Traces[1].Z, Traces[0].Z - 30.f, 1.f);
	EXPECT_EQ(Traces[1].Rest, " normal 0.00,0.00,1.00");
}
