// The actor-natives fixture on the real dedicated server: the probe's state
// code calls the natives and logs each result; touches follow the collision
// switches, the volume holds the probe until it is moved out, the warp
// zones turn its velocity, the console, kill-message and network-number
// natives answer, and the error probe's Error line names the object, the
// state and the code offset before it is destroyed; the debug-drawing
// probe's lines leave nothing queued. SIGTERM ends the server
// with status 0 (a sanitizer report would end it otherwise).
#include "ProgramRun.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

using namespace ZrProgramRun;

namespace
{
// The probe's and its neighbours' script lines, in order, without the
// event name.
std::vector<std::string> ProbeLines(const std::string& Log)
{
	std::vector<std::string> Out;
	size_t At = 0;
	while (At < Log.size())
	{
		const size_t End = Log.find('\n', At);
		const std::string Line = Log.substr(At, End == std::string::npos ? std::string::npos : End - At);
		const std::string Key = "ScriptLog: Native";
		if (Line.rfind(Key, 0) == 0)
			Out.push_back(Line.substr(11));
		if (End == std::string::npos)
			break;
		At = End + 1;
	}
	return Out;
}

// The lines after Marker up to the next probe line that is not a touch.
std::vector<std::string> After(const std::vector<std::string>& Lines, const std::string& Marker)
{
	std::vector<std::string> Out;
	for (size_t i = 0; i < Lines.size(); i++)
		if (Lines[i] == Marker)
		{
			for (size_t j = i + 1; j < Lines.size(); j++)
			{
				if (Lines[j] != "NativeProbe Touch" && Lines[j] != "NativeProbe UnTouch")
					break;
				Out.push_back(Lines[j]);
			}
			break;
		}
	return Out;
}

using ZrTest::HasLine;

std::string Starting(const std::vector<std::string>& Lines, const std::string& Head)
{
	for (const std::string& L : Lines)
		if (L.rfind(Head, 0) == 0)
			return L.substr(Head.size());
	return "<none>";
}

class NativeFixtureRun : public FProgramRunTest
{
};
} // namespace

TEST_F(NativeFixtureRun, TheProbesNativesAnswerOnTheDedicatedServer)
{
	const pid_t Pid = SpawnKorrin(Root, {"SERVER", "NativeFixture"});
	ASSERT_GT(Pid, 0);
	// The probe finishes within its first tick after half a second, the
	// error probe after a second.
	WaitForLog(LogPath(), "NativeErrorProbe Destroyed");
	WaitForLog(LogPath(), "DebugDrawProbe calls");
	const int Status = StopKorrin(Pid);
	const std::string Log = ReadFile(LogPath());
	EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	const std::vector<std::string> Lines = ProbeLines(Log);
	ASSERT_TRUE(HasLine(Lines, "NativeProbe finished")) << Log;

	// Touches: none around the kept switch, an UnTouch when collision goes
	// off, a Touch when it comes back on.
	EXPECT_EQ(After(Lines, "NativeProbe SetCollision true 1"), std::vector<std::string>{"NativeProbe Touch"});
	EXPECT_TRUE(After(Lines, "NativeProbe SetCollision keep").empty());
	EXPECT_EQ(After(Lines, "NativeProbe SetCollision false 2"), std::vector<std::string>{"NativeProbe UnTouch"});
	EXPECT_EQ(After(Lines, "NativeProbe SetCollision true 2"), std::vector<std::string>{"NativeProbe Touch"});

	EXPECT_TRUE(HasLine(Lines, "NativeProbe OnlyAffectPawns True"));
	EXPECT_TRUE(HasLine(Lines, "NativeProbe SetCollisionSize True"));
	EXPECT_TRUE(HasLine(Lines, "NativeProbe SetDrawScale 1.50"));
	// The cylinder's sphere (30 by 40: radius 50) at the probe.
	EXPECT_TRUE(HasLine(Lines, "NativeProbe GetRenderBoundingSphere 100.00 50.00 -20.00 50.00")) << Log;

	// Inside the volume, then not once moved out.
	std::vector<std::string> Encompasses;
	for (const std::string& L : Lines)
		if (L.rfind("NativeProbe Encompasses ", 0) == 0)
			Encompasses.push_back(L);
	EXPECT_EQ(Encompasses,
	          (std::vector<std::string>{"NativeProbe Encompasses True", "NativeProbe Encompasses False"}));

	// The half turn reverses the velocity both ways; the unit zone keeps
	// the location.
	EXPECT_TRUE(HasLine(Lines, "NativeProbe UnWarp -1.00,0.00,0.00"));
	EXPECT_TRUE(HasLine(Lines, "NativeProbe Warp 1.00,0.00,0.00"));
	EXPECT_TRUE(HasLine(Lines, "NativeProbe UnWarp unit 100.00,50.00,-20.00"));

	// The configured value of the driver's connection timeout (15.0).
	EXPECT_TRUE(HasLine(Lines, "NativeProbe ConsoleCommand 15.000000")) << Log;
	EXPECT_TRUE(HasLine(Lines, "NativeProbe UnClock True"));
	EXPECT_TRUE(HasLine(Lines, "NativeProbe ShouldBeHidden False"));
	EXPECT_TRUE(HasLine(Lines, "NativeProbe ForceFeedbackSupported False"));
	EXPECT_TRUE(HasLine(Lines, "NativeProbe ParseKillMessage Ann killed Bob"));
	// Four dotted numbers, no port.
	const std::string Number = Starting(Lines, "NativeProbe GetNetworkNumber ");
	EXPECT_TRUE(std::regex_match(Number, std::regex("[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}"))) << Number;
	for (const char* Done : {"CopyObjectToClipboard", "TextToSpeech", "LoadSRGrammar", "InitWeaponFires"})
		EXPECT_TRUE(HasLine(Lines, std::string("NativeProbe ") + Done + " done")) << Done;

	// Error: one line through the frame (object, state, offset), then the
	// actor is destroyed.
	const std::regex ErrorLine("Log: NativeErrorProbe NativeFixture\\.NativeErrorProbe[0-9]+ "
	                           "\\(State TestGame\\.NativeErrorProbe\\.Failing:[0-9A-F]{4}\\) done");
	std::smatch M;
	ASSERT_TRUE(std::regex_search(Log, M, ErrorLine)) << Log;
	const size_t Destroyed = Log.find("ScriptLog: NativeErrorProbe Destroyed");
	ASSERT_NE(Destroyed, std::string::npos);
	EXPECT_LT(size_t(M.position(0)), Destroyed);

	// A dedicated server queues no debug drawing: 100,000 one-frame and as
	// many staying lines leave nothing at exit, and never reach the cap.
	EXPECT_NE(Log.find("ScriptLog: DebugDrawProbe calls 100000"), std::string::npos) << Log;
	EXPECT_NE(Log.find("Debug drawing: 0 items queued at exit"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Debug drawing: more than"), std::string::npos);
}
