// The FixtureRoom map on the real dedicated server: it loads with its game,
// logs no error and SIGTERM ends the server with status 0. A server draws
// nothing, so the level's render data are never built there. The figure
// standing in the room comes with its skeletal mesh, whose stored levels
// and animation links load as they are. The hidden collision probes find
// the static meshes solid: the pawn lands on the crate and stands on it,
// the tracer's line stops at the pillar's east face.
#include "FixtureRoomLayout.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

using namespace ZrProgramRun;

namespace
{
class FixtureRoomRun : public FServerRunTest
{
};
} // namespace

TEST_F(FixtureRoomRun, TheServerRunsTheMapAndStops)
{
	const pid_t Pid = SpawnKorrin(Root, {"SERVER", "FixtureRoom"});
	ASSERT_GT(Pid, 0);
	std::string Log = WaitForLog(LogPath(), "TestGame InitGame");
	const int Status = StopKorrin(Pid);
	Log = ReadFile(LogPath());
	EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status << "\n" << Log;
	EXPECT_NE(Log.find("TestGame InitGame"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Error: "), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Static mesh batches"), std::string::npos) << Log;
}

TEST_F(FixtureRoomRun, TheFiguresMeshLoadsWithTheMap)
{
	ASSERT_TRUE(ZrKorrin::WriteUserIni(Root, {{"Engine.Engine", "ServerReadsStdin", "True"}}));
	int Pipe[2];
	ASSERT_EQ(pipe2(Pipe, O_CLOEXEC), 0);
	const pid_t Pid = ZrKorrin::Spawn(Root, {"SERVER", "FixtureRoom"}, ZR_KORRIN_EXE, Pipe[0]);
	close(Pipe[0]);
	ASSERT_GT(Pid, 0);
	std::string Log = WaitForLog(LogPath(), "TestGame InitGame");
	const std::string Ask = "OBJ LIST CLASS=SkeletalMesh\n";
	EXPECT_EQ(write(Pipe[1], Ask.data(), Ask.size()), ssize_t(Ask.size()));
	Log = WaitForLog(LogPath(), "SkeletalMesh Figure.Figure");
	const int Status = StopKorrin(Pid);
	close(Pipe[1]);
	Log = ReadFile(LogPath());
	EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status << "\n" << Log;
	EXPECT_NE(Log.find("SkeletalMesh Figure.Figure"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Error: "), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Unable to match"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Postload-generating"), std::string::npos) << Log;
}

namespace
{
// The first line of the log that starts with Head, without Head; empty
// when there is none.
std::string RestOfLine(const std::string& Log, const std::string& Head)
{
	const size_t At = Log.find(Head);
	if (At == std::string::npos)
		return std::string();
	const size_t From = At + Head.size();
	return Log.substr(From, Log.find('\n', From) - From);
}

// The map's name for the static mesh tagged Tag.
std::string FixtureMeshActor(const TCHAR* Tag)
{
	return "FixtureRoom.StaticMeshActor" + std::to_string(appFixtureRoomMeshIndex(Tag));
}

// Whether both probes have reported: the tracer's line and a timer line of
// the pawn after its landing.
bool ProbesReported(const std::string& Log)
{
	const size_t Landed = Log.find("PhysicsPawn Landed at ");
	return Log.find("PhysicsTracer Trace hit ") != std::string::npos && Landed != std::string::npos &&
	       Log.find("PhysicsPawn Timer at ", Landed) != std::string::npos;
}
} // namespace

TEST_F(FixtureRoomRun, StaticMeshesStopThePawnAndTheTrace)
{
	ASSERT_NO_FATAL_FAILURE(RunServer("FixtureRoom", "PhysicsTracer Trace hit", 10, ProbesReported));
	EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status << "\n" << Log;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Error: "), std::string::npos) << Log;
	ASSERT_TRUE(ProbesReported(Log)) << Log;

	// The pawn lands on the crate's top, over the crate where it fell, and
	// stands on it as pawns stand on the level's floor: its height above
	// the top and at most 6 more (a hit is pulled back by a tenth of the
	// move, at most 4 units, and walking keeps about 2 off the floor; on
	// the physics fixture's floor the pawns land 3.8 above and walk 5.9
	// above).
	ASSERT_GE(appFixtureRoomMeshIndex(TEXT("Crate")), 0);
	ASSERT_GE(appFixtureRoomMeshIndex(TEXT("Pillar")), 0);
	const FFixtureRoomMesh& Crate = GFixtureRoomMeshes[appFixtureRoomMeshIndex(TEXT("Crate"))];
	const FFixtureRoomPlace& Fall = FIXROOM_PHYSICS_PAWN;
	const std::string Tag = std::string(" ") + appToAnsi(Fall.Tag);
	float X = 0, Y = 0, Z = 0;
	int Used = 0;
	const std::string Landed = RestOfLine(Log, "PhysicsPawn Landed at ");
	ASSERT_EQ(sscanf(Landed.c_str(), "%f,%f,%f%n", &X, &Y, &Z, &Used), 3) << Landed;
	EXPECT_EQ(Landed.substr(Used), Tag);
	EXPECT_NEAR(X, Fall.X, 0.01f);
	EXPECT_NEAR(Y, Fall.Y, 0.01f);
	const float Standing = Crate.Z + Crate.HalfHeight + FIXROOM_PHYSICS_PAWN_HEIGHT;
	EXPECT_GE(Z, Standing) << Landed;
	EXPECT_LE(Z, Standing + 6.f) << Landed;

	// Its timer after the landing names the crate as its base, walking.
	const size_t After = Log.find("PhysicsPawn Landed at ");
	const std::string Timer = RestOfLine(Log.substr(After), "PhysicsPawn Timer at ");
	ASSERT_EQ(sscanf(Timer.c_str(), "%f,%f,%f%n", &X, &Y, &Z, &Used), 3) << Timer;
	EXPECT_EQ(Timer.substr(Used), Tag + " on " + FixtureMeshActor(TEXT("Crate")) + " physics 1") << Log;
	EXPECT_GE(Z, Standing) << Timer;
	EXPECT_LE(Z, Standing + 6.f) << Timer;

	// The tracer's 300-unit line west hits the pillar's east face, pulled
	// back 4 units (4 / 300 of the line), with the face's normal.
	const FFixtureRoomMesh& Pillar = GFixtureRoomMeshes[appFixtureRoomMeshIndex(TEXT("Pillar"))];
	const FFixtureRoomPlace& From = FIXROOM_PHYSICS_TRACER;
	const std::string Traced = RestOfLine(Log, "PhysicsTracer Trace hit ");
	const std::string Hit = FixtureMeshActor(TEXT("Pillar")) + " at ";
	ASSERT_EQ(Traced.compare(0, Hit.size(), Hit), 0) << Traced;
	ASSERT_EQ(sscanf(Traced.c_str() + Hit.size(), "%f,%f,%f%n", &X, &Y, &Z, &Used), 3) << Traced;
	EXPECT_NEAR(X, Pillar.X + Pillar.Apothem + 4.f, 0.05f) << Traced;
	EXPECT_NEAR(Y, From.Y, 0.01f);
	EXPECT_NEAR(Z, From.Z, 0.01f);
	EXPECT_EQ(std::string(Traced.c_str() + Hit.size() + Used), " normal 1.00,0.00,0.00");
	EXPECT_LT(From.X - FIXROOM_PHYSICS_TRACE_LENGTH, Pillar.X + Pillar.Apothem) << "the line reaches the pillar";
}
