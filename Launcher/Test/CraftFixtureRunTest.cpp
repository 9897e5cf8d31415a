// The craft fixture on the real dedicated server, read from the car's
// once-a-second lines, its driver's phases and the events the native code
// raises: the turret is asked to fire while fire is held; SIGTERM ends the
// server with status 0.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace ZrProgramRun;

namespace
{
// One "TestCar at X,Y,Z vel V gear G rpm R gun P,Y,R seat P,Y,R" line and
// where it stands in the log.
struct FCraftLine
{
	size_t At = 0;
	float X = 0, Y = 0, Z = 0, Vel = 0, Rpm = 0;
	int Gear = -1;
	int GunPitch = 0, GunYaw = 0, GunRoll = 0;
	int SeatPitch = 0, SeatYaw = 0, SeatRoll = 0;
	bool bDrive = false, bSeat = false;
};

std::vector<FCraftLine> CraftLines(const std::string& Log)
{
	std::vector<FCraftLine> Out;
	const std::string Key = "ScriptLog: TestCar at ";
	for (size_t At = Log.find(Key); At != std::string::npos; At = Log.find(Key, At + 1))
	{
		FCraftLine L;
		L.At = At;
		const char* S = Log.c_str() + At + Key.size();
		if (sscanf(S, "%f,%f,%f", &L.X, &L.Y, &L.Z) != 3)
			continue;
		L.bDrive = sscanf(strstr(S, " vel ") ? strstr(S, " vel ") : "", " vel %f gear %d rpm %f", &L.Vel, &L.Gear,
		                  &L.Rpm) == 3;
		if (const char* G = strstr(S, " gun "))
			sscanf(G, " gun %d,%d,%d", &L.GunPitch, &L.GunYaw, &L.GunRoll);
		if (const char* G = strstr(S, " seat "))
			L.bSeat = sscanf(G, " seat %d,%d,%d", &L.SeatPitch, &L.SeatYaw, &L.SeatRoll) == 3;
		Out.push_back(L);
	}
	return Out;
}

size_t CraftCount(const std::string& Log, const std::string& Line)
{
	size_t N = 0;
	for (size_t At = Log.find(Line); At != std::string::npos; At = Log.find(Line, At + 1))
		N++;
	return N;
}

bool CraftFixtureDone(const std::string& Log)
{
	return Log.find("ScriptLog: CarDriver wall") != std::string::npos &&
	       Log.find("ScriptLog: AttemptFire") != std::string::npos && CraftLines(Log).size() >= 3;
}

class CraftFixtureRun : public FServerRunTest
{
};
} // namespace

TEST_F(CraftFixtureRun, TheCarIsDrivenAndItsGunFires)
{
	ASSERT_NO_FATAL_FAILURE(RunServer("CraftFixture", "ScriptLog: CarDriver throttle", 30, CraftFixtureDone));
	EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Failed to find function"), std::string::npos) << Log;
	ASSERT_TRUE(CraftFixtureDone(Log)) << Log;
	// The driver's phases, in order; fire is held from the first.
	size_t Last = 0;
	for (const char* Phase : {"throttle", "release", "brake", "coast", "rise", "jump", "wall"})
	{
		const size_t At = Log.find(std::string("ScriptLog: CarDriver ") + Phase);
		ASSERT_NE(At, std::string::npos) << Phase;
		EXPECT_GE(At, Last) << Phase;
		Last = At;
	}
	EXPECT_GE(CraftCount(Log, "ScriptLog: AttemptFire"), 1u);
	// The once-a-second lines carry the car's place and both guns' aims.
	const std::vector<FCraftLine> Lines = CraftLines(Log);
	ASSERT_GE(Lines.size(), 3u) << Log;
	EXPECT_NEAR(Lines.front().Z, -256.f + 22.f, 4.f);
}
