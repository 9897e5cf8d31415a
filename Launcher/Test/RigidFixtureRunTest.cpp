// The rigid-body fixture on the real dedicated server, read from the bodies'
// once-a-second lines: the three crates fall onto the floor and are at rest
// in a stack by the third second, the ball rolls down the ramp, swings the
// hinged door open on its way and stops against the east wall, and the
// crate on the repulsor hovers clear of the floor within the probe's reach;
// SIGTERM ends the server with status 0.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace ZrProgramRun;

namespace
{
const float Floor = -256.f;

struct FBodyLine
{
	float X = 0, Y = 0, Z = 0;
	int Pitch = 0, Yaw = 0, Roll = 0;
};

// Every body's lines, by tag, in order ("RigidFixtureBody Timer at X,Y,Z
// <Tag> rotation P,Y,R").
std::map<std::string, std::vector<FBodyLine>> BodyLines(const std::string& Log)
{
	std::map<std::string, std::vector<FBodyLine>> Out;
	const std::string Key = "RigidFixtureBody Timer at ";
	for (size_t At = Log.find(Key); At != std::string::npos; At = Log.find(Key, At + 1))
	{
		FBodyLine L;
		char Tag[64] = {};
		if (sscanf(Log.c_str() + At + Key.size(), "%f,%f,%f %63s rotation %d,%d,%d", &L.X, &L.Y, &L.Z, Tag, &L.Pitch,
		           &L.Yaw, &L.Roll) == 7)
			Out[Tag].push_back(L);
	}
	return Out;
}

bool EnoughLines(const std::string& Log)
{
	const auto Lines = BodyLines(Log);
	for (const char* Tag : {"Crate1", "Crate2", "Crate3", "Ball", "Door", "Hover"})
		if (!Lines.count(Tag) || Lines.at(Tag).size() < 7)
			return false;
	return true;
}

float Distance(const FBodyLine& A, const FBodyLine& B)
{
	return std::sqrt((A.X - B.X) * (A.X - B.X) + (A.Y - B.Y) * (A.Y - B.Y) + (A.Z - B.Z) * (A.Z - B.Z));
}

class RigidFixtureRun : public FServerRunTest
{
};
} // namespace

TEST_F(RigidFixtureRun, CratesStackTheBallOpensTheDoorAndACrateHovers)
{
	// Seven lines of every body, within 30 seconds.
	ASSERT_NO_FATAL_FAILURE(RunServer("RigidFixture", "RigidFixtureBody Timer", 30, EnoughLines));
	EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Rigid body"), std::string::npos) << Log;
	ASSERT_TRUE(EnoughLines(Log)) << Log;
	const auto Lines = BodyLines(Log);

	// The crates (32 high) stand on the floor and on each other from the
	// third second on, where they started above each other.
	for (int i = 0; i < 3; i++)
	{
		const std::vector<FBodyLine>& L = Lines.at("Crate" + std::to_string(i + 1));
		for (size_t k = 2; k < L.size(); k++)
		{
			EXPECT_NEAR(L[k].Z, Floor + 16.f + 32.f * i, 1.f) << i << " line " << k;
			EXPECT_NEAR(L[k].X, 0.f, 2.f) << i;
			EXPECT_NEAR(L[k].Y, 300.f, 2.f) << i;
			EXPECT_LT(Distance(L[k], L[2]), 0.5f) << i << " moved after line 3";
		}
	}

	// The ball rolled off the ramp (X -500..-130) east and rests against
	// the east wall (X 512), on the floor.
	const std::vector<FBodyLine>& Ball = Lines.at("Ball");
	EXPECT_LT(Ball[0].X, -130.f);
	EXPECT_GT(Ball.back().X, 512.f - 16.f - 24.f);
	EXPECT_NEAR(Ball.back().Z, Floor + 16.f, 2.f);
	EXPECT_LT(Distance(Ball.back(), Ball[Ball.size() - 2]), 1.f);

	// The door stood shut across the ball's way until the ball reached
	// it; then it swung on its hinge (at 200, -52): turned, its centre 52
	// from the hinge.
	const std::vector<FBodyLine>& Door = Lines.at("Door");
	EXPECT_EQ(Door[0].Yaw & 0xFFFF, 0);
	bool Swung = false;
	for (const FBodyLine& D : Door)
	{
		const int Turn = (D.Yaw & 0xFFFF) > 32768 ? 65536 - (D.Yaw & 0xFFFF) : (D.Yaw & 0xFFFF);
		Swung |= Turn > 1820;
		EXPECT_NEAR(std::hypot(D.X - 200.f, D.Y + 52.f), 52.f, 2.f);
		EXPECT_NEAR(D.Z, Floor + 52.f, 2.f);
	}
	EXPECT_TRUE(Swung) << Log;

	// The hovering crate floats clear of the floor, within its probe's
	// reach of 60 from its centre, and stays there.
	const std::vector<FBodyLine>& Hover = Lines.at("Hover");
	for (size_t k = 2; k < Hover.size(); k++)
	{
		EXPECT_GT(Hover[k].Z - 16.f, Floor + 5.f) << k;
		EXPECT_LT(Hover[k].Z, Floor + 60.f) << k;
		EXPECT_LT(Distance(Hover[k], Hover[2]), 1.f) << k;
	}
}
