// The vehicle fixture on the real dedicated server, read from the vehicles'
// once-a-second lines and the bots' lines: a vehicle at rest carries its
// weight on four wheels (the loads' sum m |g| within 2 %, g 950 units a
// second squared, 50 units a metre), the bot driving to its goal gets there
// within 20 seconds, the bot driving into the wall ends moves while its
// vehicle counts itself stuck, the vehicle with a static mesh says so; SIGTERM
// ends the server with status 0.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace ZrProgramRun;

namespace
{
// The chassis mass of the fixture's buggies (kilograms) and the zone's
// gravity in metres a second squared.
const float VehicleFixtureMass = 20.f;
const float VehicleFixtureGravity = 950.f / 50.f;

struct FVehicleFixtureLine
{
	float X = 0, Y = 0, Z = 0, Load = 0;
	int Down = 0, Stuck = 0;
};

// Every vehicle's lines by tag ("TestSVehicle Timer at X,Y,Z <Tag> load L
// down N stuck S states T").
std::map<std::string, std::vector<FVehicleFixtureLine>> VehicleFixtureLines(const std::string& Log)
{
	std::map<std::string, std::vector<FVehicleFixtureLine>> Out;
	const std::string Key = "TestSVehicle Timer at ";
	for (size_t At = Log.find(Key); At != std::string::npos; At = Log.find(Key, At + 1))
	{
		FVehicleFixtureLine L;
		char Tag[64] = {};
		if (sscanf(Log.c_str() + At + Key.size(), "%f,%f,%f %63s load %f down %d stuck %d", &L.X, &L.Y, &L.Z, Tag,
		           &L.Load, &L.Down, &L.Stuck) == 7)
			Out[Tag].push_back(L);
	}
	return Out;
}

bool VehicleFixtureDone(const std::string& Log)
{
	const auto Lines = VehicleFixtureLines(Log);
	return Log.find("VehicleBot RacerBot reached goal") != std::string::npos && Lines.count("Rammer") &&
	       Lines.at("Rammer").back().Stuck >= 1 && Lines.count("Friend") && Lines.at("Friend").size() >= 3;
}

class VehicleFixtureRun : public FServerRunTest
{
};
} // namespace

TEST_F(VehicleFixtureRun, RestingReachingAndStuckVehicles)
{
	// The goal within 20 seconds of the first line.
	ASSERT_NO_FATAL_FAILURE(RunServer("VehicleFixture", "TestSVehicle Timer", 20, VehicleFixtureDone));
	EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Rigid body"), std::string::npos) << Log;
	ASSERT_TRUE(VehicleFixtureDone(Log)) << Log;
	const auto Lines = VehicleFixtureLines(Log);

	// Friend and Locked stand still on four wheels carrying their weight.
	for (const char* Tag : {"Friend", "Locked"})
		for (const FVehicleFixtureLine& L : Lines.at(Tag))
		{
			EXPECT_EQ(L.Down, 4) << Tag;
			EXPECT_NEAR(L.Load, VehicleFixtureMass * VehicleFixtureGravity, 0.02f * VehicleFixtureMass * VehicleFixtureGravity) << Tag;
		}
	// Rammer's bot ends moves at the wall (X 60) while its vehicle counts
	// itself stuck; Racer's bot got to its goal.
	EXPECT_NE(Log.find("VehicleBot RammerBot move ended"), std::string::npos);
	EXPECT_LT(Lines.at("Rammer").back().X, 60.f);
	EXPECT_GE(Lines.at("Rammer").back().Stuck, 1);
	EXPECT_EQ(Log.find("VehicleBot RammerBot reached goal"), std::string::npos);
	// Rider stays on its sliding platform (16 above the floor), carried
	// east.
	ASSERT_TRUE(Lines.count("Rider"));
	EXPECT_GT(Lines.at("Rider").back().X, Lines.at("Rider").front().X);
	EXPECT_NEAR(Lines.at("Rider").back().Z, -256.f + 16.f + 22.f, 3.f);
	// Boxy has no skeletal mesh to place its wheels from.
	EXPECT_NE(Log.find("ASVehicle::PostBeginPlay : No Skeletal Mesh! ("), std::string::npos);
}
