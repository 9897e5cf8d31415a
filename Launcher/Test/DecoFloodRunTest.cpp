// A decoration flood served and joined: DecoFlood's terrain asks for
// millions of decorations over more layers than a terrain places. A
// dedicated server on it and a client joined to it (drawing nothing, so the
// terrain is built and decorated at its first frame) run beside the same
// pair on DecoFloodBare, the map with the layers removed, in the same build
// and on the same machine at the same time. The flood's pair must come up
// and build its terrain no more than 10 seconds later than the bare pair,
// and use no more memory (peak resident size) than the capped decorations'
// records and 16 MB over it; the client places exactly the terrain's cap
// and warns once a capped layer, the server places none.
#include "KorrinProcess.h"
#include "XvfbScreen.h"

#include "Engine.h"
#include "ZrTerrain.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace ZrKorrin;
using Clock = std::chrono::steady_clock;

// Seconds a run may take to come up and to build its terrain: a bound on
// the test, not a figure it checks.
const double RunUpSeconds = 150.0;
// How much later than the bare map the flood may come up and build.
const double LaterSeconds = 10.0;
// Memory the flood may use beyond its decorations' records.
const long SlackKiB = 16 * 1024;
// The sanitizers keep freed blocks for a while to catch late uses of them;
// at its default of 256 MB that store grows with the memory a run frees
// (the terrain's build frees much) for as long as the run lasts and swamps
// what is compared. Both runs keep the same small store (1 MB), which each
// fills: their peaks then vary by well under a megabyte.
// The records' blocks also carry the sanitizers' guard bytes (about a
// quarter more); the slack holds them.
const char* const SanitizerOptions = "ASAN_OPTIONS=quarantine_size_mb=1";

// The peak resident size of a running process in KiB, or -1.
long PeakKiB(pid_t Pid)
{
	std::ifstream In("/proc/" + std::to_string(Pid) + "/status");
	for (std::string Line; std::getline(In, Line);)
		if (Line.rfind("VmHWM:", 0) == 0)
			return std::stol(Line.substr(6));
	return -1;
}

// One map's dedicated server and joined client, with the figures taken.
struct FFloodRun
{
	std::string Map, Root;
	int Port = 0;
	pid_t Server = -1, Client = -1;
	Clock::time_point ServerStart, ClientStart;
	// Seconds from start to the server's "Game engine initialized" and to
	// the client's terrain built; -1 until seen.
	double ServerUp = -1.0, ClientBuilt = -1.0;
	long ServerPeak = -1, ClientPeak = -1;
	std::string Failure;

	std::string ServerLog() const { return ReadFile(UserDir(Root + "/server") + "Korrin.log"); }
	std::string ClientLog() const { return ReadFile(UserDir(Root + "/client") + "Korrin.log"); }
	bool Done() const { return ClientBuilt >= 0.0 || !Failure.empty(); }

	std::vector<std::string> Env(const std::string& Who) const
	{
		return {"HOME=" + Root + "/" + Who + "/home", "XDG_DATA_HOME=" + Root + "/" + Who + "/xdg",
		        "SDL_VIDEODRIVER=dummy", "ALSOFT_DRIVERS=null", SanitizerOptions};
	}
	// The connection's timeouts are not what this test checks: a loaded
	// machine may take long over the terrain.
	static std::vector<FIniSetting> Timeouts()
	{
		return {{"IpDrv.TcpNetDriver", "ConnectionTimeout", "120.0"},
		        {"IpDrv.TcpNetDriver", "InitialConnectTimeout", "120.0"}};
	}

	void Start(int InPort)
	{
		mkdir(Root.c_str(), 0700);
		std::vector<FIniSetting> Settings = Timeouts();
		Settings.push_back({"URL", "Port", std::to_string(InPort)});
		if (!WriteUserIni(Root + "/server", Settings) || !WriteUserIni(Root + "/client", Timeouts()))
		{
			Failure = "no user ini";
			return;
		}
		Port = InPort;
		ServerStart = Clock::now();
		Server = ZrXvfb::SpawnWith({ZR_KORRIN_EXE, "SERVER", Map, "-log"}, Env("server"));
		if (Server <= 0)
			Failure = "the server did not start";
	}

	void Poll()
	{
		if (Done())
			return;
		const std::string ServerText = ServerLog();
		if (ServerText.find("Critical: ") != std::string::npos)
			Failure = "the server logged a critical error";
		else if (!Running(Server))
			Failure = "the server ended";
		else if (ServerUp < 0.0 && ServerText.find("Game engine initialized") != std::string::npos)
		{
			ServerUp = Seconds(ServerStart);
			ClientStart = Clock::now();
			Client =
			    ZrXvfb::SpawnWith({ZR_KORRIN_EXE, "127.0.0.1:" + std::to_string(Port), "-NULLRENDER"}, Env("client"));
			if (Client <= 0)
				Failure = "the client did not start";
		}
		else if (ServerUp < 0.0 && Seconds(ServerStart) > RunUpSeconds)
			Failure = "the server did not come up";
		if (ServerUp < 0.0 || !Failure.empty())
			return;
		const std::string ClientText = ClientLog();
		if (ClientText.find("Critical: ") != std::string::npos)
			Failure = "the client logged a critical error";
		else if (!Running(Client))
			Failure = "the client ended";
		else if (ClientText.find(": built ") != std::string::npos &&
		         ClientText.find(" decorations in ") != std::string::npos)
			ClientBuilt = Seconds(ClientStart);
		else if (Seconds(ClientStart) > RunUpSeconds)
			Failure = "the client did not build the terrain";
	}

	void Stop()
	{
		ZrXvfb::Reap(Client, SIGTERM);
		ZrXvfb::Reap(Server, SIGTERM);
		Client = Server = -1;
	}

	static double Seconds(Clock::time_point Since)
	{
		return std::chrono::duration<double>(Clock::now() - Since).count();
	}
};

// The decorations the client's terrain holds, from its "built" line; -1
// without one.
int BuiltDecorations(const std::string& Log)
{
	std::smatch M;
	if (!std::regex_search(Log, M, std::regex("Terrain \\w+: built \\d+ sectors with (\\d+) decorations")))
		return -1;
	return std::stoi(M[1].str());
}

class DecoFloodRun : public testing::Test
{
protected:
	std::string Root;
	FFloodRun Bare, Flood;
	void SetUp() override
	{
		char Template[] = "/tmp/zrdecofloodXXXXXX";
		Root = mkdtemp(Template) ? Template : "";
		ASSERT_FALSE(Root.empty());
	}
	void TearDown() override
	{
		Bare.Stop();
		Flood.Stop();
		if (Root.rfind("/tmp/zrdecoflood", 0) == 0)
			(void)system(("rm -rf '" + Root + "'").c_str());
	}
};
} // namespace

TEST_F(DecoFloodRun, TheCappedFloodLoadsAndFitsBesideTheBareMap)
{
	Bare.Map = "DecoFloodBare";
	Flood.Map = "DecoFlood";
	Bare.Root = Root + "/bare";
	Flood.Root = Root + "/flood";
	const int BarePort = FreePort({});
	ASSERT_GT(BarePort, 0);
	const int FloodPort = FreePort({BarePort});
	ASSERT_GT(FloodPort, 0);
	Bare.Start(BarePort);
	Flood.Start(FloodPort);
	const auto Deadline = Clock::now() + std::chrono::seconds(long(3 * RunUpSeconds));
	while (!(Bare.Done() && Flood.Done()) && Clock::now() < Deadline)
	{
		usleep(100000);
		Bare.Poll();
		Flood.Poll();
	}
	// The peaks when both have built their terrain: the server's after the
	// join, the client's with the level up and its first frame drawn.
	for (FFloodRun* R : {&Bare, &Flood})
	{
		R->ServerPeak = PeakKiB(R->Server);
		R->ClientPeak = PeakKiB(R->Client);
	}
	const std::string BareClient = Bare.ClientLog(), FloodClient = Flood.ClientLog();
	const std::string FloodServer = Flood.ServerLog();
	Bare.Stop();
	Flood.Stop();
	ASSERT_TRUE(Bare.Failure.empty()) << Bare.Map << ": " << Bare.Failure << "\n" << Bare.ServerLog() << BareClient;
	ASSERT_TRUE(Flood.Failure.empty()) << Flood.Map << ": " << Flood.Failure << "\n" << FloodServer << FloodClient;
	ASSERT_TRUE(Bare.Done() && Flood.Done()) << "out of time";

	const long RecordsKiB = long(TERRAIN_MAX_TERRAIN_DECORATIONS) * long(sizeof(FDecoInfo)) / 1024;
	printf("server up: bare %.2f s, flood %.2f s; client built: bare %.2f s, flood %.2f s\n", Bare.ServerUp,
	       Flood.ServerUp, Bare.ClientBuilt, Flood.ClientBuilt);
	printf("peak KiB: server bare %ld, flood %ld; client bare %ld, flood %ld (records %ld, slack %ld)\n",
	       Bare.ServerPeak, Flood.ServerPeak, Bare.ClientPeak, Flood.ClientPeak, RecordsKiB, SlackKiB);

	EXPECT_LE(Flood.ServerUp, Bare.ServerUp + LaterSeconds);
	EXPECT_LE(Flood.ClientBuilt, Bare.ClientBuilt + LaterSeconds);
	ASSERT_GT(Bare.ServerPeak, 0);
	ASSERT_GT(Bare.ClientPeak, 0);
	EXPECT_LE(Flood.ServerPeak, Bare.ServerPeak + RecordsKiB + SlackKiB);
	EXPECT_LE(Flood.ClientPeak, Bare.ClientPeak + RecordsKiB + SlackKiB);

	// The client keeps the terrain and places the cap, with one warning for
	// the layer count and one a placed layer (each meets a cap); the bare
	// map places and warns nothing, the dedicated server places nothing.
	EXPECT_EQ(BuiltDecorations(FloodClient), int(TERRAIN_MAX_TERRAIN_DECORATIONS)) << FloodClient;
	EXPECT_EQ(BuiltDecorations(BareClient), 0) << BareClient;
	const std::string LayerCount =
	    "decoration layers; only the first " + std::to_string(int(TERRAIN_MAX_DECO_LAYERS)) + " are placed";
	EXPECT_EQ(ZrXvfb::CountLines(FloodClient, LayerCount), 1) << FloodClient;
	for (int L = 0; L < TERRAIN_MAX_DECO_LAYERS; L++)
		EXPECT_EQ(ZrXvfb::CountLines(FloodClient, ": decoration layer " + std::to_string(L) + " capped: "), 1)
		    << L << "\n"
		    << FloodClient;
	EXPECT_EQ(ZrXvfb::CountLines(FloodClient, " capped: "), int(TERRAIN_MAX_DECO_LAYERS)) << FloodClient;
	EXPECT_EQ(ZrXvfb::CountLines(BareClient, "decoration layer"), 0) << BareClient;
	EXPECT_EQ(ZrXvfb::CountLines(FloodServer, " capped: "), 0) << FloodServer;
}
