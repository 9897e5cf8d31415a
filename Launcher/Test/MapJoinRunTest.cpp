// Every map of the install tree served and joined: a dedicated server on
// the map on a free loopback port and a client joined to it, a few maps at
// a time. Each pair must come up without a critical error, the server must
// log the join and no closed connection, the client must bring the map's
// level up for play, and both must still run when the pair's time is up.
// A map that fails is named with the reason and the end of both logs.
// The maps are listed when the test runs: a new map is joined too.
#include "SoftwareGL.h"
#include "XvfbScreen.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace ZrKorrin;
using Clock = std::chrono::steady_clock;

// Seconds a pair may take to come up (server, then client), and how long
// the joined client then plays before both are checked.
const double PairUpSeconds = 90.0;
const double PlaySeconds = 3.0;
// Pairs that run at once.
const size_t NullRenderPairs = 3;
const size_t WindowedPairs = 3;

// The maps of the install tree, sorted by name (without ".krv").
std::vector<std::string> InstalledMaps()
{
	std::vector<std::string> Maps;
	if (DIR* D = opendir(ZR_GAME_DIR "/Maps"))
	{
		while (dirent* E = readdir(D))
		{
			const std::string Name = E->d_name;
			if (Name.size() > 4 && Name.compare(Name.size() - 4, 4, ".krv") == 0)
				Maps.push_back(Name.substr(0, Name.size() - 4));
		}
		closedir(D);
	}
	std::sort(Maps.begin(), Maps.end());
	return Maps;
}

// The last Lines lines of a log.
std::string Tail(const std::string& Log, int Lines = 12)
{
	size_t At = Log.size();
	for (int i = 0; i <= Lines && At != std::string::npos && At > 0; i++)
		At = Log.rfind('\n', At - 1);
	// An empty log, or one of fewer lines, is given whole.
	return At == std::string::npos || At == 0 ? Log : Log.substr(At + 1);
}

// One map's server and client, stepped by Poll until it is done.
struct FPair
{
	enum EPhase
	{
		Starting,
		ServerUp,
		Joining,
		Playing,
		Done
	};
	std::string Map, Root;
	bool bWindowed = false;
	int Port = 0;
	pid_t Server = -1, Client = -1;
	std::unique_ptr<ZrXvfb::FScreen> Screen;
	EPhase Phase = Starting;
	Clock::time_point Since;
	std::string Failure;

	std::string ServerLog() const { return ReadFile(UserDir(Root + "/server") + "Korrin.log"); }
	std::string ClientLog() const { return ReadFile(UserDir(Root + "/client") + "Korrin.log"); }
	double Elapsed() const { return std::chrono::duration<double>(Clock::now() - Since).count(); }

	void Fail(const std::string& Reason)
	{
		Failure = Map + ": " + Reason + "\n-- server log ends:\n" + Tail(ServerLog()) + "\n-- client log ends:\n" +
		          Tail(ClientLog());
		Finish();
	}
	void Finish()
	{
		ZrXvfb::Reap(Client, SIGTERM);
		ZrXvfb::Reap(Server, SIGTERM);
		Client = Server = -1;
		Screen.reset();
		Phase = Done;
	}

	void Start(int InPort)
	{
		Port = InPort;
		Since = Clock::now();
		// A loaded machine may take long over the largest maps: the
		// connection's timeouts are not what this test checks.
		if (!WriteUserIni(Root + "/server", {{"URL", "Port", std::to_string(Port)},
		                                     {"IpDrv.TcpNetDriver", "ConnectionTimeout", "120.0"},
		                                     {"IpDrv.TcpNetDriver", "InitialConnectTimeout", "120.0"}}))
			return Fail("no user ini for the server");
		Server = ZrXvfb::SpawnWith({ZR_KORRIN_EXE, "SERVER", Map, "-log"},
		                           {"HOME=" + Root + "/server/home", "XDG_DATA_HOME=" + Root + "/server/xdg",
		                            "SDL_VIDEODRIVER=dummy", "ALSOFT_DRIVERS=null"});
		if (Server <= 0)
			return Fail("the server did not start");
	}
	void StartClient()
	{
		Phase = Joining;
		Since = Clock::now();
		if (!WriteUserIni(Root + "/client", {{"IpDrv.TcpNetDriver", "ConnectionTimeout", "120.0"},
		                                     {"IpDrv.TcpNetDriver", "InitialConnectTimeout", "120.0"}}))
			return Fail("no user ini for the client");
		std::vector<std::string> Env = {"HOME=" + Root + "/client/home", "XDG_DATA_HOME=" + Root + "/client/xdg",
		                                "ALSOFT_DRIVERS=null"};
		std::vector<std::string> Args = {ZR_KORRIN_EXE, "127.0.0.1:" + std::to_string(Port)};
		if (bWindowed)
		{
			Screen = std::make_unique<ZrXvfb::FScreen>();
			mkdir((Root + "/fb").c_str(), 0700);
			if (!Screen->Start(Root + "/fb"))
				return Fail("no Xvfb screen");
			Env.insert(Env.end(), {"SDL_VIDEODRIVER=x11", "DISPLAY=" + Screen->Display, "LIBGL_ALWAYS_SOFTWARE=1",
			                       ZrShaderCacheVar(), ZrRasterThreadsVar()});
			Args.push_back("-windowed");
		}
		else
		{
			Env.push_back("SDL_VIDEODRIVER=dummy");
			Args.push_back("-NULLRENDER");
		}
		Client = ZrXvfb::SpawnWith(Args, Env);
		if (Client <= 0)
			return Fail("the client did not start");
	}

	void Poll()
	{
		if (Phase == Done)
			return;
		const std::string ServerText = ServerLog();
		if (ServerText.find("Critical: ") != std::string::npos)
			return Fail("the server logged a critical error");
		if (!ZrKorrin::Running(Server))
		{
			Server = -1;
			return Fail("the server ended");
		}
		if (Phase == Starting)
		{
			if (ServerText.find("Game engine initialized") != std::string::npos)
				StartClient();
			else if (Elapsed() > PairUpSeconds)
				Fail("the server did not come up");
			return;
		}
		const std::string ClientText = ClientLog();
		if (ClientText.find("Critical: ") != std::string::npos)
			return Fail("the client logged a critical error");
		if (!ZrKorrin::Running(Client))
		{
			Client = -1;
			return Fail("the client ended");
		}
		if (ServerText.find("NetComeGo: Close ") != std::string::npos)
			return Fail("the server closed the client's connection");
		const std::string Up = "Bringing Level " + Map + ".MyLevel up for play";
		if (Phase == Joining)
		{
			if (ClientText.find(Up) != std::string::npos && ServerText.find("Join succeeded: ") != std::string::npos)
			{
				Phase = Playing;
				Since = Clock::now();
			}
			else if (Elapsed() > PairUpSeconds)
				Fail(ClientText.find(Up) == std::string::npos ? "the client did not bring the level up for play"
				                                              : "the server logged no join");
			return;
		}
		if (Elapsed() >= PlaySeconds)
			Finish();
	}
};

std::string Joined(const std::vector<std::string>& Failures)
{
	std::ostringstream Out;
	for (const std::string& F : Failures)
		Out << F << "\n\n";
	return Out.str();
}

class MapJoinRun : public testing::Test
{
protected:
	std::string Root;
	void SetUp() override
	{
		char Template[] = "/tmp/zrmapjoinXXXXXX";
		Root = mkdtemp(Template) ? Template : "";
		ASSERT_FALSE(Root.empty());
	}
	void TearDown() override
	{
		if (Root.rfind("/tmp/zrmapjoin", 0) == 0)
			(void)system(("rm -rf '" + Root + "'").c_str());
	}
	void JoinNullRenderHalf(size_t Half)
	{
		const std::vector<std::string> All = InstalledMaps();
		ASSERT_GE(All.size(), 10u) << "the install tree's maps are missing";
		std::vector<std::string> Maps;
		for (size_t i = Half; i < All.size(); i += 2)
			Maps.push_back(All[i]);
		const std::vector<std::string> Failures = JoinAll(Maps, NullRenderPairs, false);
		EXPECT_TRUE(Failures.empty()) << Failures.size() << " of " << Maps.size() << " maps failed:\n"
		                              << Joined(Failures);
	}
	// Joins every map of Maps, At pairs at a time; the failures, one per map.
	std::vector<std::string> JoinAll(const std::vector<std::string>& Maps, size_t At, bool bWindowed)
	{
		std::vector<std::unique_ptr<FPair>> Pairs;
		std::vector<std::string> Failures;
		size_t Next = 0;
		const auto Deadline = Clock::now() + std::chrono::seconds(long(Maps.size() * (2 * PairUpSeconds + PlaySeconds)));
		while ((Next < Maps.size() || !Pairs.empty()) && Clock::now() < Deadline)
		{
			while (Pairs.size() < At && Next < Maps.size())
			{
				auto P = std::make_unique<FPair>();
				P->Map = Maps[Next];
				P->Root = Root + "/" + std::to_string(Next) + "-" + Maps[Next];
				P->bWindowed = bWindowed;
				std::set<int> Taken;
				for (const auto& Q : Pairs)
					Taken.insert(Q->Port);
				const int Port = FreePort(Taken);
				Next++;
				if (!Port)
				{
					Failures.push_back(P->Map + ": no free port");
					continue;
				}
				P->Start(Port);
				Pairs.push_back(std::move(P));
			}
			usleep(100000);
			for (size_t i = 0; i < Pairs.size();)
			{
				Pairs[i]->Poll();
				if (Pairs[i]->Phase != FPair::Done)
				{
					i++;
					continue;
				}
				if (!Pairs[i]->Failure.empty())
					Failures.push_back(Pairs[i]->Failure);
				Pairs.erase(Pairs.begin() + long(i));
			}
		}
		for (auto& P : Pairs)
			P->Fail("out of time");
		for (auto& P : Pairs)
			Failures.push_back(P->Failure);
		for (; Next < Maps.size(); Next++)
			Failures.push_back(Maps[Next] + ": not joined in time");
		return Failures;
	}
};
} // namespace

// Every map with a client that draws nothing, in two halves (the maps of
// even and of odd place in the sorted list) that may run side by side.
TEST_F(MapJoinRun, EvenMapsTakeANullRenderClient)
{
	JoinNullRenderHalf(0);
}

TEST_F(MapJoinRun, OddMapsTakeANullRenderClient)
{
	JoinNullRenderHalf(1);
}

// The maps whose clients draw the most with a windowed client under Xvfb.
TEST_F(MapJoinRun, WindowedClientsJoin)
{
	if (!ZrXvfb::OnPath("Xvfb"))
		GTEST_SKIP() << "Xvfb is not installed";
	const std::vector<std::string> Failures =
	    JoinAll({"AIFixture", "FixtureRoom", "PhysicsFixture"}, WindowedPairs, true);
	EXPECT_TRUE(Failures.empty()) << Joined(Failures);
}
