// Every bundled map opened as a client under Xvfb (`Korrin <map> -windowed`,
// sound on OpenAL Soft's null backend), one process after another on one
// screen: each is brought up and drawn for a moment, and its log holds no
// "Warning:" or "Error:" line but those of a missing sound device and those
// listed here for the maps made to show a refusal. Skipped without Xvfb.
#include "KorrinProcess.h"
#include "XvfbScreen.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace ZrXvfb;

namespace
{
// The maps of the install tree, in name order.
std::vector<std::string> BundledMaps()
{
	std::vector<std::string> Out;
	if (DIR* D = opendir(ZR_SYSTEM_DIR "/../Maps"))
	{
		while (dirent* E = readdir(D))
		{
			const std::string Name = E->d_name;
			if (Name.size() > 4 && Name.compare(Name.size() - 4, 4, ".krv") == 0)
				Out.push_back(Name.substr(0, Name.size() - 4));
		}
		closedir(D);
	}
	std::sort(Out.begin(), Out.end());
	return Out;
}

// What a machine without a sound card says: the game goes on silent.
const char* const NoDeviceLines[] = {"Error: Audio initialization failed"};

// The lines of Log that begin with "Warning:" or "Error:", but those of a
// missing device.
std::vector<std::string> Complaints(const std::string& Log)
{
	std::vector<std::string> Out;
	std::istringstream In(Log);
	for (std::string L; std::getline(In, L);)
		if ((L.rfind("Warning:", 0) == 0 || L.rfind("Error:", 0) == 0) &&
		    std::none_of(std::begin(NoDeviceLines), std::end(NoDeviceLines),
		                 [&](const char* D) { return L.rfind(D, 0) == 0; }))
			Out.push_back(L);
	return Out;
}

// DecoFlood's complaints: its layers past the cap, then each placed layer
// whose tries the cap lowers.
std::vector<std::string> DecoFloodComplaints()
{
	std::vector<std::string> Out = {"Warning: Terrain TerrainInfo2: 18 decoration layers; only the first 16 are placed"};
	for (int Layer = 0; Layer < 16; Layer++)
		Out.push_back("Warning: Terrain TerrainInfo2: decoration layer " + std::to_string(Layer) + " capped");
	return Out;
}

// The maps made to show a refusal, each with the beginnings of the
// complaints it must log, in order: a music file that is not there, a forged
// render device name, a flood of debug lines, a light-map page whose second
// mip is cut short, a terrain whose decorations pass their caps.
const std::map<std::string, std::vector<std::string>> Refusals = {
    {"SoundFixture", {"Warning: ALAudio: cannot stream ..\\Music/Missing.ogg"}},
    {"MenuWidgets", {"Warning: SetRenderDevice: \"X?[Forged]\" is not a render device of this program"}},
    {"NativeFixture", {"Warning: Debug drawing: more than 65536 items of one kind this frame"}},
    {"BatchRoomShortMip",
     {"Warning: Model BatchRoomShortMip.Room: 1 light-map pages hold precomputed texels of no usable size"}},
    {"DecoFlood", DecoFloodComplaints()},
};

class BundledMapsRun : public FXvfbRunTest
{
};
} // namespace

TEST_F(BundledMapsRun, EveryMapLoadsAndDrawsWithoutAWarning)
{
	const std::vector<std::string> Maps = BundledMaps();
	ASSERT_GT(Maps.size(), 20u);
	FScreen Screen;
	ASSERT_TRUE(Screen.Start(Root + "/fb"));
	const std::vector<std::string> Env = ClientEnv(Screen);
	const std::string LogPath = ZrKorrin::UserDir(Root) + "Korrin.log";
	for (const std::string& Map : Maps)
	{
		SCOPED_TRACE(Map);
		unlink(LogPath.c_str());
		const pid_t Pid = SpawnWith({ZR_KORRIN_EXE, Map, "-windowed"}, Env);
		ASSERT_GT(Pid, 0);
		// Brought up (or a fatal error, or 40 seconds), then a moment of
		// frames: the first draws call the HUD's and the level's events.
		const std::string Brought = "Bringing Level " + Map;
		std::string Log;
		for (int i = 0; i < 400; i++)
		{
			Log = ZrKorrin::ReadFile(LogPath);
			if (Log.find(Brought) != std::string::npos || Log.find("Critical: ") != std::string::npos)
				break;
			usleep(100000);
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(1000));
		// A refusal map runs until it has refused (at most 20 seconds).
		std::vector<std::string> Expected;
		if (const auto It = Refusals.find(Map); It != Refusals.end())
			Expected = It->second;
		for (int i = 0; i < 200; i++)
		{
			Log = ZrKorrin::ReadFile(LogPath);
			if (std::all_of(Expected.begin(), Expected.end(),
			                [&](const std::string& E) { return Log.find("\n" + E) != std::string::npos; }))
				break;
			usleep(100000);
		}
		Reap(Pid, SIGTERM);
		Log = ZrKorrin::ReadFile(LogPath);
		ASSERT_NE(Log.find(Brought), std::string::npos) << Log;
		EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
		const std::vector<std::string> Said = Complaints(Log);
		EXPECT_EQ(Said.size(), Expected.size()) << Log;
		for (size_t i = 0; i < Said.size() && i < Expected.size(); i++)
			EXPECT_EQ(Said[i].rfind(Expected[i], 0), 0u) << Said[i];
	}
}
