// The craft fixture on the real dedicated server, read from the car's
// once-a-second lines, its driver's phases and the events the native code
// raises: the car's speed rises over the first 4 s and its gear reaches 2;
// braked, it stops within 3 s and then backs in gear 0; "Jumping" lifts
// its chassis 20 units or more above its rest; it takes impact damage at
// the wall; the turret is asked to fire while fire is held; both guns
// point at the post within 2000 rotation units; in the airfield beside the
// lane the tread craft turns on the spot while its driver steers, and the
// plane leaves its runway and climbs; on a lane of their own the hover
// craft floats while driven and settles undriven, and the chopper holds its
// height at rise 0 and climbs at rise 1; the web its launcher's script
// spawns and fires at the parked tread keeps its balls within the explode
// length of their neighbours in flight, is pulled near the tread, and
// detonates once the ball stuck to the tread overstretches its spring;
// SIGTERM ends the server with status 0.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace ZrProgramRun;

namespace
{
// One "TestCar at X,Y,Z vel V gear G rpm R gun P,Y,R seat P,Y,R yaw Y peak
// Z" line and where it stands in the log.
struct FCraftLine
{
	size_t At = 0;
	float X = 0, Y = 0, Z = 0, Vel = 0, Rpm = 0;
	int Gear = -1;
	int GunPitch = 0, GunYaw = 0, GunRoll = 0;
	int SeatPitch = 0, SeatYaw = 0, SeatRoll = 0;
	int Yaw = 0;
	float Peak = 0;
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
		if (const char* G = strstr(S, " yaw "))
			sscanf(G, " yaw %d peak %f", &L.Yaw, &L.Peak);
		Out.push_back(L);
	}
	return Out;
}

// One "<Name> at X,Y,Z rot P,Y,R ..." line of the airfield's craft.
struct FAirfieldLine
{
	size_t At = 0;
	float X = 0, Y = 0, Z = 0;
	int Pitch = 0, Yaw = 0, Roll = 0;
};

std::vector<FAirfieldLine> AirfieldLines(const std::string& Log, const std::string& Name)
{
	std::vector<FAirfieldLine> Out;
	const std::string Key = "ScriptLog: " + Name + " at ";
	for (size_t At = Log.find(Key); At != std::string::npos; At = Log.find(Key, At + 1))
	{
		FAirfieldLine L;
		L.At = At;
		if (sscanf(Log.c_str() + At + Key.size(), "%f,%f,%f rot %d,%d,%d", &L.X, &L.Y, &L.Z, &L.Pitch, &L.Yaw,
		           &L.Roll) == 6)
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

// Where the fixture puts the post, the wall and the guns (on the car, in
// its frame).
const float CraftPostX = 1500.f, CraftPostY = 330.f, CraftPostZ = -156.f;
const float CraftWallX = 6000.f;
const float CraftGunX = -10.f, CraftGunZ = 22.f, CraftSeatGunX = -40.f, CraftSeatGunZ = 30.f;

// The signed difference of two angles in rotation units, -32768..32767.
int CraftAngle(int A, int B)
{
	return int(short((A - B) & 65535));
}
int CraftUnits(double Radians)
{
	return int(std::lround(Radians * 32768.0 / 3.14159265358979));
}

// The line's gun aim (relative to the car) against the direction from a gun
// at (Dx, Dz) in the car's frame to the post.
void ExpectAimsAtPost(const FCraftLine& L, float Dx, float Dz, int Pitch, int Yaw, const char* Which)
{
	const double C = std::cos(L.Yaw * 3.14159265358979 / 32768.0), S = std::sin(L.Yaw * 3.14159265358979 / 32768.0);
	const double X = L.X + Dx * C, Y = L.Y + Dx * S, Z = L.Z + Dz;
	const double Ex = CraftPostX - X, Ey = CraftPostY - Y, Ez = CraftPostZ - Z;
	const int WantYaw = CraftUnits(std::atan2(Ey, Ex)) - L.Yaw;
	const int WantPitch = CraftUnits(std::atan2(Ez, std::sqrt(Ex * Ex + Ey * Ey)));
	EXPECT_LE(std::abs(CraftAngle(Yaw, WantYaw)), 2000) << Which << " at " << L.X << " yaw " << Yaw << " want " << WantYaw;
	EXPECT_LE(std::abs(CraftAngle(Pitch, WantPitch)), 2000)
	    << Which << " at " << L.X << " pitch " << Pitch << " want " << WantPitch;
}

// One "<Name> at X,Y,Z out O" line of the hover craft or the chopper.
struct FFlyerLine
{
	size_t At = 0;
	float X = 0, Y = 0, Z = 0, Out = 0;
};
std::vector<FFlyerLine> FlyerLines(const std::string& Log, const std::string& Name, size_t From, size_t To)
{
	std::vector<FFlyerLine> Out;
	const std::string Key = "ScriptLog: " + Name + " at ";
	for (size_t At = Log.find(Key, From); At != std::string::npos && At < To; At = Log.find(Key, At + 1))
	{
		FFlyerLine L;
		L.At = At;
		if (sscanf(Log.c_str() + At + Key.size(), "%f,%f,%f out %f", &L.X, &L.Y, &L.Z, &L.Out) == 4)
			Out.push_back(L);
	}
	return Out;
}

// One "TestWebBall <n> at X,Y,Z bSucked True|False" line.
struct FWebLine
{
	size_t At = 0;
	int Ball = -1;
	float X = 0, Y = 0, Z = 0;
	bool bSucked = false;
};
std::vector<FWebLine> WebLines(const std::string& Log)
{
	std::vector<FWebLine> Out;
	const std::string Key = "ScriptLog: TestWebBall ";
	for (size_t At = Log.find(Key); At != std::string::npos; At = Log.find(Key, At + 1))
	{
		FWebLine L;
		L.At = At;
		char Sucked[8] = {};
		if (sscanf(Log.c_str() + At + Key.size(), "%d at %f,%f,%f bSucked %7s", &L.Ball, &L.X, &L.Y, &L.Z, Sucked) == 5)
		{
			L.bSucked = std::string(Sucked) == "True";
			Out.push_back(L);
		}
	}
	return Out;
}

// The web's tuning and target, as the fixture sets them.
const int WebBalls = 5;
const float WebExplodeLength = 260.f, WebSuckReach = 120.f;
const float WebTreadX = 2000.f, WebTreadY = 1100.f, WebTreadZ = -243.f;

// The web: fired, its neighbours within the explode length while it flies
// (every timer round of the five balls); a ball pulled near the parked
// tread; one stuck to the tread, and then the one detonation.
void ExpectWeb(const std::string& Log)
{
	const size_t Fire = Log.find("ScriptLog: TestWebLauncher fire");
	const size_t Stuck = Log.find("stuck to ParkedTread");
	const size_t Boom = Log.find("ScriptLog: DetonateWeb");
	ASSERT_NE(Fire, std::string::npos) << Log;
	ASSERT_NE(Stuck, std::string::npos) << Log;
	ASSERT_NE(Boom, std::string::npos) << Log;
	EXPECT_LT(Fire, Stuck);
	EXPECT_LT(Stuck, Boom) << "the detonation follows the ball stuck to the tread";
	EXPECT_EQ(CraftCount(Log, "ScriptLog: DetonateWeb"), 1u);
	// The launcher's script spawns and sets up the web without a fault.
	EXPECT_EQ(Log.find("SpawnActor failed"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Accessed None"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("out of bounds"), std::string::npos) << Log;
	const std::vector<FWebLine> Lines = WebLines(Log);
	float Pos[WebBalls][3] = {};
	int Seen = 0, Rounds = 0, Sucked = 0;
	for (const FWebLine& L : Lines)
	{
		ASSERT_TRUE(L.Ball >= 0 && L.Ball < WebBalls) << L.Ball;
		EXPECT_LT(L.At, Boom) << "the balls' timers end with the web";
		Pos[L.Ball][0] = L.X, Pos[L.Ball][1] = L.Y, Pos[L.Ball][2] = L.Z;
		Seen |= 1 << L.Ball;
		if (L.bSucked)
		{
			EXPECT_LE(std::hypot(L.X - WebTreadX, L.Y - WebTreadY, L.Z - WebTreadZ), WebSuckReach + 1.f)
			    << "ball " << L.Ball << " at " << L.X << "," << L.Y;
			Sucked++;
		}
		if (Seen != (1 << WebBalls) - 1)
			continue;
		Seen = 0;
		if (L.At < Fire || L.At > Stuck)
			continue;
		// A round in flight: every spring within the explode length.
		Rounds++;
		for (int i = 0; i + 1 < WebBalls; i++)
			EXPECT_LE(std::hypot(Pos[i + 1][0] - Pos[i][0], Pos[i + 1][1] - Pos[i][1], Pos[i + 1][2] - Pos[i][2]),
			          WebExplodeLength)
			    << "balls " << i << " and " << i + 1 << " at " << L.At;
	}
	EXPECT_GE(Rounds, 5) << "the web's flight, a round a tenth of a second";
	EXPECT_GE(Sucked, 1) << "a ball near the tread is pulled";
}

bool CraftFixtureDone(const std::string& Log)
{
	if (Log.find("ScriptLog: DetonateWeb") == std::string::npos)
		return false;
	if (Log.find("ScriptLog: HoverDriver done") == std::string::npos ||
	    Log.find("ScriptLog: ChopperDriver done") == std::string::npos)
		return false;
	const size_t Wall = Log.find("ScriptLog: CarDriver wall");
	if (Wall == std::string::npos)
		return false;
	const size_t Hit = Log.find("ScriptLog: TakeImpactDamage ", Wall);
	return Hit != std::string::npos && Log.find("ScriptLog: TestCar at ", Hit) != std::string::npos;
}

// The hover craft and the chopper on their own lane of the same run: the
// hover craft floats on its repulsors 10 units or more clear of the floor
// while driven and settles once its driver leaves; the chopper at rise 0
// holds its height within 30 units over 5 s and climbs at rise 1.
void ExpectFlyers(const std::string& Log)
{
	const float Floor = -256.f, HalfHeight = 16.f;
	auto Phase = [&](const char* Line)
	{
		const size_t At = Log.find(std::string("ScriptLog: ") + Line);
		EXPECT_NE(At, std::string::npos) << Line << "\n" << Log;
		return At;
	};
	const size_t Drive = Phase("HoverDriver drive"), Leave = Phase("HoverDriver leave"),
	             HoverDone = Phase("HoverDriver done");
	const size_t Hold = Phase("ChopperDriver hold"), Climb = Phase("ChopperDriver climb"),
	             Stop = Phase("ChopperDriver stop");
	if (::testing::Test::HasFailure())
		return;

	// Driven: after its first second, clear of the floor.
	const std::vector<FFlyerLine> Driven = FlyerLines(Log, "TestHover", Drive, Leave);
	ASSERT_GE(Driven.size(), 3u) << Log;
	for (size_t i = 1; i < Driven.size(); i++)
		EXPECT_GE(Driven[i].Z - HalfHeight, Floor + 10.f) << i << "\n" << Log;
	// Undriven: down on the floor and still.
	const std::vector<FFlyerLine> Left = FlyerLines(Log, "TestHover", Leave, HoverDone);
	ASSERT_GE(Left.size(), 3u) << Log;
	EXPECT_NEAR(Left.back().Z, Floor + HalfHeight, 4.f) << Log;
	EXPECT_NEAR(Left.back().Z, Left[Left.size() - 2].Z, 2.f) << Log;

	// Rise 0: the height held; rise 1: a climb.
	const std::vector<FFlyerLine> Held = FlyerLines(Log, "TestChopper", Hold, Climb);
	ASSERT_GE(Held.size(), 4u) << Log;
	float Low = Held.front().Z, High = Held.front().Z;
	for (const FFlyerLine& L : Held)
	{
		Low = std::min(Low, L.Z);
		High = std::max(High, L.Z);
		EXPECT_EQ(L.Out, 0.f);
	}
	EXPECT_LE(High - Low, 30.f) << Log;
	// The climb's lines, and the first after it (a line may come just before
	// the phase's own).
	const size_t After = Log.find("ScriptLog: TestChopper at ", Stop);
	const std::vector<FFlyerLine> Climbed =
	    FlyerLines(Log, "TestChopper", Climb, After == std::string::npos ? After : After + 1);
	ASSERT_GE(Climbed.size(), 2u) << Log;
	EXPECT_GT(Climbed.back().Z, Held.back().Z + 30.f) << Log;
	EXPECT_EQ(Climbed[Climbed.size() - 2].Out, 1.f);
}

class CraftFixtureRun : public FServerRunTest
{
};
} // namespace

TEST_F(CraftFixtureRun, TheCarIsDrivenAndItsGunsFollowThePost)
{
	ASSERT_NO_FATAL_FAILURE(RunServer("CraftFixture", "ScriptLog: CarDriver throttle", 45, CraftFixtureDone));
	EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Failed to find function"), std::string::npos) << Log;
	ASSERT_TRUE(CraftFixtureDone(Log)) << Log;
	// The driver's phases, in order; fire is held from the first.
	std::map<std::string, size_t> At;
	size_t Last = 0;
	for (const char* Phase : {"throttle", "release", "brake", "coast", "rise", "jump", "wall"})
	{
		At[Phase] = Log.find(std::string("ScriptLog: CarDriver ") + Phase);
		ASSERT_NE(At[Phase], std::string::npos) << Phase;
		EXPECT_GE(At[Phase], Last) << Phase;
		Last = At[Phase];
	}
	EXPECT_GE(CraftCount(Log, "ScriptLog: AttemptFire"), 5u) << "a shot a second while fire is held";
	const std::vector<FCraftLine> Lines = CraftLines(Log);
	ASSERT_GE(Lines.size(), 10u) << Log;
	for (const FCraftLine& L : Lines)
		ASSERT_TRUE(L.bDrive && L.bSeat) << Log;
	const float RestZ = Lines.front().Z;
	EXPECT_NEAR(RestZ, -256.f + 22.f, 4.f);
	auto Between = [&](size_t From, size_t To)
	{
		std::vector<FCraftLine> Out;
		for (const FCraftLine& L : Lines)
			if (L.At > From && L.At < To)
				Out.push_back(L);
		return Out;
	};

	// Throttle: the speed rises line by line and the gearbox reaches 2.
	const std::vector<FCraftLine> Throttle = Between(At["throttle"], At["release"]);
	ASSERT_GE(Throttle.size(), 3u) << Log;
	int TopGear = 0;
	for (size_t i = 0; i < Throttle.size(); i++)
	{
		if (i)
		{
			EXPECT_GT(Throttle[i].Vel, Throttle[i - 1].Vel) << i;
		}
		TopGear = std::max(TopGear, Throttle[i].Gear);
	}
	EXPECT_GT(Throttle.front().Vel, 0.f);
	EXPECT_GE(TopGear, 2);

	// Brake: stopped within 3 s, then backing in reverse.
	const std::vector<FCraftLine> Brake = Between(At["brake"], At["coast"]);
	ASSERT_GE(Brake.size(), 4u) << Log;
	size_t Stopped = Brake.size();
	for (size_t i = 0; i < Brake.size() && Stopped == Brake.size(); i++)
		if (Brake[i].Vel <= 50.f)
			Stopped = i;
	EXPECT_LT(Stopped, 3u) << "the car stops within 3 s of braking\n" << Log;
	bool bBacked = false;
	for (size_t i = Stopped; i < Brake.size(); i++)
		bBacked = bBacked || (Brake[i].Vel < -100.f && Brake[i].Gear == 0);
	EXPECT_TRUE(bBacked) << Log;

	// The jump: released after the charge, the chassis rises 20 or more.
	const size_t Jumped = Log.find("ScriptLog: Jumping", At["rise"]);
	ASSERT_NE(Jumped, std::string::npos) << Log;
	const std::vector<FCraftLine> AfterJump = Between(Jumped, std::string::npos);
	ASSERT_FALSE(AfterJump.empty());
	EXPECT_GE(AfterJump.back().Peak, RestZ + 20.f) << Log;

	// The wall: impact damage once the car reaches it.
	const size_t Hit = Log.find("ScriptLog: TakeImpactDamage ", At["wall"]);
	ASSERT_NE(Hit, std::string::npos);
	const std::vector<FCraftLine> AtWall = Between(Hit, std::string::npos);
	ASSERT_FALSE(AtWall.empty());
	EXPECT_GE(AtWall.front().X, CraftWallX - 120.f);

	// Both guns follow the post while the car drives toward it (more than
	// 300 units off, so that the muzzle's offset does not count).
	INT Checked = 0;
	for (const FCraftLine& L : Between(At["throttle"], At["brake"]))
		if (std::fabs(L.X - CraftPostX) > 300.f)
		{
			ExpectAimsAtPost(L, CraftGunX, CraftGunZ, L.GunPitch, L.GunYaw, "the car's gun");
			ExpectAimsAtPost(L, CraftSeatGunX, CraftSeatGunZ, L.SeatPitch, L.SeatYaw, "the seat's gun");
			Checked++;
		}
	EXPECT_GE(Checked, 2);

	// The tread craft turns on the spot while steered: it stays where it
	// stands and its yaw moves the same way by 2000 units a second or more.
	const size_t Turn = Log.find("ScriptLog: TreadDriver turn");
	const size_t Stop = Log.find("ScriptLog: TreadDriver stop");
	ASSERT_NE(Turn, std::string::npos) << Log;
	ASSERT_NE(Stop, std::string::npos) << Log;
	std::vector<FAirfieldLine> Tread;
	for (const FAirfieldLine& L : AirfieldLines(Log, "TestTread"))
		if (L.At > Turn && L.At < Stop)
			Tread.push_back(L);
	ASSERT_GE(Tread.size(), 4u) << Log;
	int Sign = 0;
	for (size_t i = 1; i < Tread.size(); i++)
	{
		EXPECT_LE(std::hypot(Tread[i].X - Tread[0].X, Tread[i].Y - Tread[0].Y), 30.f) << i;
		const int Turned = CraftAngle(Tread[i].Yaw, Tread[i - 1].Yaw);
		EXPECT_GE(std::abs(Turned), 2000) << i << "\n" << Log;
		if (!Sign)
			Sign = Turned > 0 ? 1 : -1;
		EXPECT_EQ(Turned > 0 ? 1 : -1, Sign) << i;
	}

	// The plane: on its runway at first, then off it and climbing line by
	// line before it nears the far wall.
	const std::vector<FAirfieldLine> Plane = AirfieldLines(Log, "TestPlane");
	ASSERT_GE(Plane.size(), 4u) << Log;
	const float RunwayZ = Plane.front().Z;
	EXPECT_NEAR(RunwayZ, -256.f + 10.f, 4.f);
	size_t Climbing = 0;
	for (size_t i = 1; i < Plane.size() && Plane[i].X < CraftWallX - 600.f; i++)
		if (Plane[i].Z > RunwayZ + 20.f && Plane[i].Z > Plane[i - 1].Z + 20.f)
			Climbing++;
	EXPECT_GE(Climbing, 3u) << Log;
	float Highest = RunwayZ;
	for (const FAirfieldLine& L : Plane)
		Highest = std::max(Highest, L.Z);
	EXPECT_GE(Highest, RunwayZ + 200.f) << Log;
	ExpectFlyers(Log);
	ExpectWeb(Log);
}
