// The scene room played by the real client under a virtual X server: Intro
// moves the player's view, its subtitle sub-actions advance the lines the
// test HUD logs, its field of view ends at 60, and its closing fade to
// black leaves the frame black while the client's ScreenFlashes is on (and
// not when it is off; the test HUD draws nothing in this map); in benchmark mode the statistics lines show
// the scenes' tick time while they play and none once they have ended.
// Skipped when Xvfb is not on PATH.
#include "KorrinProcess.h"
#include "SceneRoomLayout.h"
#include "TestInterfaceLayout.h"
#include "TestSupport.h"
#include "XvfbScreen.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace ZrXvfb;

namespace
{
using ZrTest::Narrow;

// Pixels whose channels all lie within 1 of black.
size_t BlackPixels(const std::vector<BYTE>& Frame)
{
	size_t N = 0;
	for (size_t i = 0; i + 2 < Frame.size(); i += 3)
		N += Frame[i] <= 1 && Frame[i + 1] <= 1 && Frame[i + 2] <= 1;
	return N;
}

class SceneRoomView : public FXvfbRunTest
{
protected:
	// The user's ini: the default one with the client's ScreenFlashes set.
	void WriteIni(bool bFlashes)
	{
		ASSERT_EQ(system(("mkdir -p '" + ZrKorrin::UserDir(Root) + "'").c_str()), 0);
		std::string Ini = ZrKorrin::ReadFile(ZR_SYSTEM_DIR "/Default.ini");
		const std::string Key = "ScreenFlashes=True";
		const size_t At = Ini.find(Key);
		ASSERT_NE(At, std::string::npos);
		Ini.replace(At, Key.size(), bFlashes ? "ScreenFlashes=True" : "ScreenFlashes=False");
		std::ofstream(ZrKorrin::UserDir(Root) + "Korrin.ini") << Ini;
	}
};
} // namespace

TEST_F(SceneRoomView, IntroShowsItsSubtitlesAndFadesToBlack)
{
	std::string Log;
	WriteIni(true);
	// The fade to black held after the scene: the frame is black above the
	// test console's lines and prompt, which draw after the screen flash
	// (from a second after the scene, on two frames a second apart).
	const size_t ConsoleTop =
	    size_t(480 * TESTCONSOLE_PROMPT_Y_SHARE - TESTCONSOLE_OUTPUT_LINES * TESTCONSOLE_LINE_STEP);
	const auto CheckBlack = [&](const std::vector<BYTE>& Frame, const std::string& SoFar)
	{
		ASSERT_EQ(Frame.size(), size_t(640 * 480 * 3)) << SoFar;
		const std::vector<BYTE> Above(Frame.begin(), Frame.begin() + ConsoleTop * 640 * 3);
		EXPECT_EQ(BlackPixels(Above), ConsoleTop * 640);
	};
	RunUntilHolds({"SceneRoom", "-windowed"}, "TestSceneManager Intro TriggerEvent IntroDone", 1, 20, CheckBlack, Log);
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	ASSERT_NE(Log.find("TestSceneManager Intro TriggerEvent IntroDone"), std::string::npos) << Log;

	// The lines in order, then none once the index passed the last.
	size_t At = 0;
	for (int i = 0; i < 3; i++)
	{
		const std::string Line = "TestHUD subtitle " + std::to_string(i) + " " + Narrow(SCENEROOM_SUBTITLES[i]);
		const size_t Found = Log.find(Line, At);
		ASSERT_NE(Found, std::string::npos) << Line << "\n" << Log;
		At = Found;
	}
	EXPECT_NE(Log.find("TestHUD subtitle none", At), std::string::npos) << Log;
	// The player's view was Intro's viewer: its field of view ended at 60
	// (script's float text has two decimals).
	EXPECT_NE(Log.find("TestSceneManager Intro Viewer FovAngle 60.00\n"), std::string::npos) << Log;
}

TEST_F(SceneRoomView, WithoutScreenFlashesTheFadeIsNotDrawn)
{
	std::string Log;
	WriteIni(false);
	const auto CheckNotBlack = [](const std::vector<BYTE>& Frame, const std::string& SoFar)
	{
		ASSERT_EQ(Frame.size(), size_t(640 * 480 * 3)) << SoFar;
		EXPECT_LT(BlackPixels(Frame), Frame.size() / 3 / 2);
	};
	RunUntilHolds({"SceneRoom", "-windowed"}, "TestSceneManager Intro TriggerEvent IntroDone", 1, 20, CheckNotBlack,
	              Log);
	ASSERT_NE(Log.find("TestSceneManager Intro TriggerEvent IntroDone"), std::string::npos) << Log;
}

namespace
{
// The files under Dir whose names begin with Prefix.
std::vector<std::string> FilesStarting(const std::string& Dir, const std::string& Prefix)
{
	std::vector<std::string> Out;
	if (DIR* D = opendir(Dir.c_str()))
	{
		while (dirent* E = readdir(D))
			if (std::string(E->d_name).rfind(Prefix, 0) == 0)
				Out.push_back(Dir + "/" + E->d_name);
		closedir(D);
	}
	return Out;
}

std::vector<std::string> SplitFields(const std::string& Line)
{
	std::vector<std::string> Out;
	std::stringstream In(Line);
	std::string Field;
	while (std::getline(In, Field, ','))
		Out.push_back(Field);
	return Out;
}
} // namespace

TEST_F(SceneRoomView, BenchmarkStatisticsShowTheScenesWhileTheyPlay)
{
	// Intro takes about ten seconds of game time; the run lasts fourteen
	// (30 frames a second) and ends by itself.
	FScreen Screen;
	ASSERT_TRUE(Screen.Start(Root + "/fb"));
	const std::vector<std::string> Env = ClientEnv(Screen);
	const pid_t Pid = SpawnWith({ZR_KORRIN_EXE, "SceneRoom", "-windowed", "-BENCHMARK", "SECONDS=14"}, Env);
	ASSERT_GT(Pid, 0);
	int Status = -1;
	bool bExited = false;
	for (int i = 0; i < 1800 && !bExited; i++)
	{
		bExited = waitpid(Pid, &Status, WNOHANG) == Pid;
		if (!bExited)
			usleep(100000);
	}
	if (!bExited)
		Reap(Pid, SIGKILL);
	const std::string Log = ZrKorrin::ReadFile(ZrKorrin::UserDir(Root) + "Korrin.log");
	ASSERT_TRUE(bExited) << Log;
	EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
	EXPECT_NE(Log.find("TestSceneManager Intro SceneEnded"), std::string::npos) << Log;
	const std::vector<std::string> Csv = FilesStarting(ZrKorrin::UserDir(Root) + "../Benchmark/CSVs", "stats-");
	ASSERT_EQ(Csv.size(), 1u) << Log;
	std::stringstream In(ZrKorrin::ReadFile(Csv[0]));
	std::string Line;
	int Column = -1;
	std::vector<double> Values;
	while (std::getline(In, Line))
	{
		if (!Line.empty() && Line.back() == '\r')
			Line.pop_back();
		const std::vector<std::string> Fields = SplitFields(Line);
		if (Column < 0)
		{
			for (size_t i = 0; i < Fields.size(); i++)
				if (Fields[i] == "Matinee Tick")
					Column = int(i);
			continue;
		}
		if (int(Fields.size()) > Column)
			Values.push_back(atof(Fields[Column].c_str()));
	}
	ASSERT_GE(Column, 0) << "no Matinee Tick column";
	ASSERT_GT(Values.size(), 100u);
	size_t Playing = 0;
	for (double V : Values)
		Playing += V > 0.0;
	EXPECT_GT(Playing, 0u) << "the scenes' ticks are timed while they play";
	// The last second: every scene has ended.
	for (size_t i = Values.size() - 30; i < Values.size(); i++)
		EXPECT_EQ(Values[i], 0.0) << i;
}
