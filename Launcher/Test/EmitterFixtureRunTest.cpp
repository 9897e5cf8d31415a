// The emitter fixture on the real dedicated server with fixed steps of an
// eighth of a second: the Fountain fills and keeps 9 particles, its first
// particle follows its path and colours, the Bouncer's particles rest on
// the floor, the Burst and the killed Looper destroy themselves, ServerOnly
// leaves in the first tick; SIGTERM ends the server with status 0.
#include "EmitterFixtureLayout.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

using namespace ZrProgramRun;

namespace
{
// The script lines of a log, without their event name.
std::vector<std::string> EmitterScriptLines(const std::string& Log)
{
	std::vector<std::string> Out;
	std::istringstream In(Log);
	const std::string Prefix = "ScriptLog: ";
	for (std::string Line; std::getline(In, Line);)
		if (Line.rfind(Prefix, 0) == 0)
			Out.push_back(Line.substr(Prefix.size()));
	return Out;
}

class EmitterFixtureRun : public FProgramRunTest
{
};
} // namespace

TEST_F(EmitterFixtureRun, EmittersSpawnMoveFinishAndDieOnTheServer)
{
	const pid_t Pid = SpawnKorrin(Root, {"SERVER", "EmitterFixture", "FIXEDFPS=8"});
	ASSERT_GT(Pid, 0);
	// The server runs its fixed steps as fast as it can, but a busy machine
	// may hold it back right after any line: wait for the ticks themselves,
	// not for a moment after the Looper's end.
	WaitForLogUntil(LogPath(),
	                [](const std::string& SoFar)
	                {
		                const std::vector<std::string> Lines = EmitterScriptLines(SoFar);
		                return std::find(Lines.begin(), Lines.end(), "Emitter Looper Destroyed") != Lines.end() &&
		                       appEmitterFixtureTicks(Lines) >= EMITTERFX_TICKS;
	                });
	const int Status = StopKorrin(Pid);
	const std::string Log = ReadFile(LogPath());
	EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos);
	// The lines up to the Looper's end and the checked ticks, and whatever
	// ticks more ran before the signal.
	std::vector<std::string> Lines = EmitterScriptLines(Log);
	EXPECT_EQ(appEmitterFixtureProblems(Lines), "");
}
