// The physics fixture on the real dedicated server: the two pawns fall and
// land on the floor, the walker climbs the step of 30 and stops at the east
// wall, the swimmer passes through the water to the same wall, the lift
// reaches its upper key; SIGTERM ends the server with status 0.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace ZrProgramRun;

namespace
{
struct FPhysFxSpot
{
	float X = 0, Y = 0, Z = 0;
};

// Every "<What> at X,Y,Z" of the log, in order.
std::vector<FPhysFxSpot> SpotsOf(const std::string& Log, const std::string& What)
{
	std::vector<FPhysFxSpot> Out;
	const std::string Key = What + " at ";
	for (size_t At = Log.find(Key); At != std::string::npos; At = Log.find(Key, At + 1))
	{
		FPhysFxSpot S;
		if (sscanf(Log.c_str() + At + Key.size(), "%f,%f,%f", &S.X, &S.Y, &S.Z) == 3)
			Out.push_back(S);
	}
	return Out;
}

class PhysicsFixtureRun : public testing::Test
{
protected:
	std::string Root;
	void SetUp() override
	{
		Root = MakeTempDir();
		ASSERT_FALSE(Root.empty());
	}
	void TearDown() override
	{
		if (Root.rfind("/tmp/zrlaunch", 0) == 0)
			(void)system(("rm -rf '" + Root + "'").c_str());
	}
	std::string LogPath() const { return Root + "/xdg/zarnak-korrin/System/Korrin.log"; }
};
} // namespace

TEST_F(PhysicsFixtureRun, PawnsFallWalkSwimAndTheLiftRises)
{
	const pid_t Pid = SpawnKorrin(Root, {"SERVER", "PhysicsFixture"});
	ASSERT_GT(Pid, 0);
	std::string Log = WaitForLog(LogPath(), "PhysicsLift KeyFrameReached");
	// Both walls: the walker's and the swimmer's.
	for (int i = 0; i < 300 && SpotsOf(Log, "PhysicsPawn HitWall").size() < 2 &&
	                Log.find("Critical: ") == std::string::npos;
	     i++)
	{
		usleep(100000);
		Log = ReadFile(LogPath());
	}
	const int Status = StopKorrin(Pid);
	Log = ReadFile(LogPath());
	EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;

	// Both land on the floor (Z -256) standing 44 high.
	const std::vector<FPhysFxSpot> Landed = SpotsOf(Log, "PhysicsPawn Landed");
	ASSERT_GE(Landed.size(), 2u) << Log;
	for (const FPhysFxSpot& S : Landed)
		EXPECT_NEAR(S.Z, -256.f + 44.f, 6.f);

	// The walker (south, Y -400) crossed the step at X 0..200 and both end
	// at the east wall (X 512 less the radius 22).
	const std::vector<FPhysFxSpot> Walls = SpotsOf(Log, "PhysicsPawn HitWall");
	ASSERT_GE(Walls.size(), 2u) << Log;
	bool SawWalker = false, SawSwimmer = false;
	for (const FPhysFxSpot& S : Walls)
	{
		EXPECT_GT(S.X, 512.f - 22.f - 8.f) << S.X << "," << S.Y << "," << S.Z;
		SawWalker |= S.Y < -300.f;
		SawSwimmer |= S.Y > 150.f;
	}
	EXPECT_TRUE(SawWalker && SawSwimmer) << Log;

	// The swimmer entered the water (a volume change inside the pool's
	// span, X 100..350) and left it.
	const std::vector<FPhysFxSpot> Changes = SpotsOf(Log, "PhysicsPawn PhysicsVolumeChange");
	bool InWater = false;
	for (const FPhysFxSpot& S : Changes)
		InWater |= S.Y > 150.f && S.X > 60.f && S.X < 360.f;
	EXPECT_TRUE(InWater) << Log;

	// The lift reached its upper key: 256 above where it started.
	const std::vector<FPhysFxSpot> Keys = SpotsOf(Log, "PhysicsLift KeyFrameReached");
	ASSERT_EQ(Keys.size(), 1u) << Log;
	EXPECT_NEAR(Keys[0].Z, -248.f + 256.f, 0.5f);
}
