// The physics fixture on the real dedicated server: the pawns fall and land,
// the walker, moved by its bot's state code (a latent MoveTo), climbs the
// step of 30, passes through the trigger (Touch and
// UnTouch), stops at the east wall and slides along it, the swimmer passes
// through the water to the same wall, the climber climbs the ladder onto the
// ledge and walks there, the rider rides the lift to its upper key and stays
// on it, the launcher's projectile explodes at the east wall and the tracer
// names the ledge; SIGTERM ends the server with status 0.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace ZrProgramRun;

namespace
{
// The climber walked on the ledge (top at Z -56) to the west wall.
bool ClimberOnLedgeAtWall(const std::string& Log)
{
	for (const FLoggedSpot& S : SpotsOfPawn(Log, "PhysicsPawn HitWall", "Climber"))
		if (S.X < -480.f && S.Z > -56.f + 30.f && S.Z < -56.f + 54.f)
			return true;
	return false;
}

// The walker's first hit of the east wall and how far north it got there.
void WalkerAlongWall(const std::string& Log, float& WallY, float& LastY)
{
	WallY = 1e9f;
	LastY = -1e9f;
	for (const FLoggedSpot& S : SpotsOfPawn(Log, "PhysicsPawn HitWall", "Walker"))
		if (S.X > 480.f && S.Y < WallY)
			WallY = S.Y;
	for (const FLoggedSpot& S : SpotsOfPawn(Log, "PhysicsPawn Timer", "Walker"))
		if (S.X > 480.f && S.Y > LastY)
			LastY = S.Y;
}

bool EverythingHappened(const std::string& Log)
{
	float WallY = 0, LastY = 0;
	WalkerAlongWall(Log, WallY, LastY);
	return SpotsOf(Log, "PhysicsPawn HitWall").size() >= 2 && ClimberOnLedgeAtWall(Log) && LastY > WallY + 100.f &&
	       Log.rfind("PhysicsTrigger ") != std::string::npos &&
	       Log.compare(Log.rfind("PhysicsTrigger "), 22, "PhysicsTrigger UnTouch") == 0 &&
	       Log.find("PhysicsProjectile Explode") != std::string::npos &&
	       Log.find("PhysicsTracer Trace hit") != std::string::npos;
}

class PhysicsFixtureRun : public FServerRunTest
{
};
} // namespace

TEST_F(PhysicsFixtureRun, PawnsFallWalkSwimAndTheLiftRises)
{
	// Everything the fixture shows, within 40 seconds.
	ASSERT_NO_FATAL_FAILURE(RunServer("PhysicsFixture", "PhysicsLift KeyFrameReached", 40, EverythingHappened));
	EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;

	// The walker, the swimmer and the climber land on the floor (Z -256)
	// standing 44 high, the rider on the lift (top at Z -240).
	for (const char* Tag : {"Walker", "Swimmer", "Climber", "Rider"})
	{
		const std::vector<FLoggedSpot> Landed = SpotsOfPawn(Log, "PhysicsPawn Landed", Tag);
		ASSERT_FALSE(Landed.empty()) << Tag << "\n" << Log;
		EXPECT_NEAR(Landed[0].Z, (std::string(Tag) == "Rider" ? -240.f : -256.f) + 44.f, 6.f) << Tag;
	}

	// The walker (south, Y -400) crossed the step at X 0..200 and both end
	// at the east wall (X 512 less the radius 22).
	const std::vector<FLoggedSpot> Walls = SpotsOf(Log, "PhysicsPawn HitWall");
	ASSERT_GE(Walls.size(), 2u) << Log;
	bool SawWalker = false, SawSwimmer = false;
	for (const FLoggedSpot& S : Walls)
		if (S.Rest == " Walker" || S.Rest == " Swimmer")
		{
			EXPECT_GT(S.X, 512.f - 22.f - 8.f) << S.X << "," << S.Y << "," << S.Z;
			SawWalker |= S.Rest == " Walker";
			SawSwimmer |= S.Rest == " Swimmer" && S.Y > 150.f;
		}
	EXPECT_TRUE(SawWalker && SawSwimmer) << Log;
	// The walker met the wall south of Y -280 and moved north along it.
	float WallY = 0, LastY = 0;
	WalkerAlongWall(Log, WallY, LastY);
	EXPECT_LT(WallY, -280.f) << Log;
	EXPECT_GT(LastY, WallY + 100.f) << Log;

	// The trigger east of the step: the walker came and went, once (a
	// touch begins only where a move reached).
	std::vector<std::string> TriggerLines;
	for (size_t At = Log.find("PhysicsTrigger "); At != std::string::npos; At = Log.find("PhysicsTrigger ", At + 1))
		TriggerLines.push_back(Log.substr(At, Log.find('\n', At) - At));
	const std::vector<std::string> TouchedOnce = {"PhysicsTrigger Touch at 360.00,-330.00,-200.00 by Walker",
	                                              "PhysicsTrigger UnTouch at 360.00,-330.00,-200.00 by Walker"};
	EXPECT_EQ(TriggerLines, TouchedOnce) << Log;

	// The walker's bot: its state code started one MoveTo toward its far
	// target at the walker's start, while the walker fell, before it
	// landed; the move lasts the whole run.
	const std::vector<FLoggedSpot> Moves = SpotsOf(Log, "PhysicsBot MoveTo");
	ASSERT_EQ(Moves.size(), 1u) << Log;
	EXPECT_EQ(Moves[0].Rest, " Walker toward 16134.00,1980.00,-212.00");
	EXPECT_NEAR(Moves[0].X, -250.f, 0.01f);
	EXPECT_NEAR(Moves[0].Y, -420.f, 0.01f);
	EXPECT_LT(Log.find("PhysicsBot MoveTo"), Log.find("PhysicsPawn Landed at -250.00,-420.00,"));

	// The climber entered the ladder volume at the ledge's foot, climbed
	// and walked on the ledge to the west wall.
	bool IntoLadder = false;
	for (const FLoggedSpot& S : SpotsOfPawn(Log, "PhysicsPawn PhysicsVolumeChange", "Climber"))
		IntoLadder |= S.X < -340.f && S.Z < -200.f;
	EXPECT_TRUE(IntoLadder) << Log;
	EXPECT_TRUE(ClimberOnLedgeAtWall(Log)) << Log;

	// The projectile flew east 256 above the floor and exploded where it
	// hit the east wall.
	const std::vector<FLoggedSpot> Hits = SpotsOf(Log, "PhysicsProjectile HitWall");
	const std::vector<FLoggedSpot> Blasts = SpotsOf(Log, "PhysicsProjectile Explode");
	ASSERT_EQ(Hits.size(), 1u) << Log;
	ASSERT_EQ(Blasts.size(), 1u) << Log;
	EXPECT_GT(Blasts[0].X, 512.f - 4.f - 12.f);
	EXPECT_LT(Blasts[0].X, 512.f - 4.f);
	EXPECT_NEAR(Blasts[0].Y, 0.f, 0.01f);
	EXPECT_NEAR(Blasts[0].Z, 0.f, 0.01f);

	// The tracer names the ledge (a world brush), the point on its face and
	// the face's normal.
	const size_t TraceAt = Log.find("PhysicsTracer Trace hit PhysicsFixture.Brush");
	ASSERT_NE(TraceAt, std::string::npos) << Log;
	const std::string TraceLine = Log.substr(TraceAt, Log.find('\n', TraceAt) - TraceAt);
	const size_t NameEnd = TraceLine.find(" at ");
	ASSERT_NE(NameEnd, std::string::npos) << TraceLine;
	const std::vector<FLoggedSpot> Traced = SpotsOf(TraceLine, TraceLine.substr(0, NameEnd));
	ASSERT_EQ(Traced.size(), 1u) << TraceLine;
	EXPECT_NEAR(Traced[0].X, -420.f, 0.6f);
	EXPECT_NEAR(Traced[0].Y, 440.f, 0.01f);
	EXPECT_NEAR(Traced[0].Z, -100.f, 0.01f);
	EXPECT_EQ(Traced[0].Rest, " normal 1.00,0.00,0.00");

	// The swimmer entered the water (a volume change inside the pool's
	// span, X 100..350) and left it.
	const std::vector<FLoggedSpot> Changes = SpotsOf(Log, "PhysicsPawn PhysicsVolumeChange");
	bool InWater = false;
	for (const FLoggedSpot& S : Changes)
		InWater |= S.Y > 150.f && S.X > 60.f && S.X < 360.f;
	EXPECT_TRUE(InWater) << Log;

	// The lift reached its upper key: 256 above where it started; the
	// rider came with it and stays on it.
	const std::vector<FLoggedSpot> Keys = SpotsOf(Log, "PhysicsLift KeyFrameReached");
	ASSERT_EQ(Keys.size(), 1u) << Log;
	EXPECT_NEAR(Keys[0].Z, -248.f + 256.f, 0.5f);
	const size_t KeyAt = Log.find("PhysicsLift KeyFrameReached");
	const std::vector<FLoggedSpot> Riding = SpotsOfPawn(Log.substr(KeyAt), "PhysicsPawn Timer", "Rider");
	ASSERT_GE(Riding.size(), 2u) << Log;
	for (const FLoggedSpot& S : Riding)
	{
		EXPECT_NEAR(S.Z, -240.f + 256.f + 44.f, 3.f);
		EXPECT_EQ(S.Rest, " Rider on PhysicsFixture.PhysicsLift0 physics 1");
	}

	// The walker walked over the step of 30 (X 0..200, Y -512..-300); the
	// swimmer swam in the pool (X 100..350); the climber was on the ladder
	// above the floor.
	bool OnStep = false, Swam = false, Climbed = false;
	for (const FLoggedSpot& S : SpotsOf(Log, "PhysicsPawn Timer"))
	{
		// The step is the only raised floor on the walker's way.
		OnStep |=
		    S.Rest.rfind(" Walker on ", 0) == 0 && S.Z > -256.f + 30.f + 44.f - 2.f && S.Z < -256.f + 30.f + 44.f + 8.f;
		Swam |= S.Rest == " Swimmer on None physics 3" && S.X > 100.f && S.X < 350.f;
		Climbed |= S.Rest == " Climber on None physics 11" && S.Z > -190.f;
	}
	EXPECT_TRUE(OnStep) << Log;
	EXPECT_TRUE(Swam) << Log;
	EXPECT_TRUE(Climbed) << Log;
}
