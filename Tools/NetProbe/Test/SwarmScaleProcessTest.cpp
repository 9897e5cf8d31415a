// A dedicated server at scale, as real processes over UDP: a swarm of
// clients from one probe.
#include "ProbeProcessSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sched.h>
#include <signal.h>
#include <sstream>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

using namespace ZrProbeTest;

/*-----------------------------------------------------------------------------
    The server at scale: a swarm of clients from one probe.
-----------------------------------------------------------------------------*/

namespace
{
// The resident size of a process (VmRSS), in kB; -1 when unknown.
long ResidentKb(pid_t Pid)
{
	std::istringstream In(ReadFile("/proc/" + std::to_string(Pid) + "/status"));
	std::string Line;
	while (std::getline(In, Line))
		if (Line.rfind("VmRSS:", 0) == 0)
			return atol(Line.c_str() + 6);
	return -1;
}

// Pins a process to one processor: the last this process may use.
bool PinToOneCore(pid_t Pid)
{
	cpu_set_t Mine;
	CPU_ZERO(&Mine);
	if (sched_getaffinity(0, sizeof(Mine), &Mine) != 0)
		return false;
	int Last = -1;
	for (int c = 0; c < CPU_SETSIZE; c++)
		if (CPU_ISSET(c, &Mine))
			Last = c;
	cpu_set_t One;
	CPU_ZERO(&One);
	CPU_SET(Last, &One);
	return Last >= 0 && sched_setaffinity(Pid, sizeof(One), &One) == 0;
}

// A server's load line, read back.
struct FLoadLine
{
	double MeanMs = 0, P99Ms = 0, WorstMs = 0;
	int Ticks = 0, Connections = 0, Actors = 0, ChannelsMin = 0, ChannelsMax = 0;
	// The open connections when the report was made (the entries of the
	// relevancy line after it; Connections is the period's most).
	int OpenAtReport = 0;
	long BytesOut = 0;
};
std::vector<FLoadLine> LoadLinesOf(const std::string& Log)
{
	std::vector<FLoadLine> Out;
	std::istringstream Lines(Log);
	for (std::string Raw; std::getline(Lines, Raw);)
	{
		const std::string Relevant = "NetRelevant: pawn channels per connection";
		const size_t RelevantAt = Raw.find(Relevant);
		if (RelevantAt != std::string::npos && !Out.empty())
		{
			std::istringstream In(Raw.substr(RelevantAt + Relevant.size()));
			for (int N; In >> N;)
				Out.back().OpenAtReport++;
			continue;
		}
		const size_t LoadAt = Raw.find("NetLoad: ");
		if (LoadAt == std::string::npos)
			continue;
		const std::string Line = Raw.substr(LoadAt);
		FLoadLine L;
		const char* P = Line.c_str();
		auto After = [&](const char* Key) -> const char*
		{
			const char* At = strstr(P, Key);
			return At ? At + strlen(Key) : "0";
		};
		L.Ticks = atoi(After("NetLoad: "));
		L.MeanMs = atof(After("tick mean "));
		L.P99Ms = atof(After("p99 "));
		L.WorstMs = atof(After("worst "));
		const char* Conn = strstr(P, " connections;");
		if (Conn)
		{
			const char* Start = Conn;
			while (Start > P && Start[-1] != ' ')
				Start--;
			L.Connections = atoi(Start);
		}
		L.BytesOut = atol(After("sent; "));
		const char* ActorsAt = strstr(P, " actors; actor channels");
		if (ActorsAt)
		{
			const char* Start = ActorsAt;
			while (Start > P && Start[-1] != ' ')
				Start--;
			L.Actors = atoi(Start);
		}
		L.ChannelsMin = atoi(After("channels per connection "));
		L.ChannelsMax = atoi(After(" to "));
		Out.push_back(L);
	}
	return Out;
}

// One row of the swarm's final table.
struct FSwarmRow
{
	int Index = -1, Relayed = 0, Actors = 0;
	double JoinedAfter = -1, RttMs = 0;
	long Updates = 0, Calls = 0;
	int Moves = 0;
	std::string State;
	int Pawns = -1;
	// The property updates when the run's seconds were over.
	long UpdatesInRun = -1;
};
std::vector<FSwarmRow> SwarmRows(const std::string& Out)
{
	std::vector<FSwarmRow> Rows;
	for (const std::string& Line : LinesWith(Out, "NetProbe: swarm "))
	{
		FSwarmRow R;
		char Address[64] = {}, State[32] = {};
		if (sscanf(Line.c_str(), "NetProbe: swarm %d %63s %d %lf %d %ld %ld %lf %d %31s %d %ld", &R.Index, Address,
		           &R.Relayed, &R.JoinedAfter, &R.Actors, &R.Updates, &R.Calls, &R.RttMs, &R.Moves, State,
		           &R.Pawns, &R.UpdatesInRun) >= 10)
		{
			R.State = State;
			Rows.push_back(R);
		}
	}
	return Rows;
}

// The server's relevancy answers by player ("NetRelevant: pawn channels by
// player Swarm0=6 ..."), one map of name to pawn channels a report, in the
// order of the reports.
std::vector<std::map<std::string, int>> RelevantPawnsByPlayer(const std::string& Log)
{
	std::vector<std::map<std::string, int>> Out;
	for (const std::string& Line : LinesWith(Log, "NetRelevant: pawn channels by player"))
	{
		std::map<std::string, int> Answer;
		std::istringstream In(Line.substr(Line.find("by player") + 9));
		for (std::string Entry; In >> Entry;)
		{
			const size_t Eq = Entry.find('=');
			if (Eq != std::string::npos)
				Answer[Entry.substr(0, Eq)] = atoi(Entry.c_str() + Eq + 1);
		}
		Out.push_back(Answer);
	}
	return Out;
}

// Those of the answers with Players players (not those the joins or the
// end of a run cut into).
std::vector<std::map<std::string, int>> RelevantPawnsByPlayer(const std::string& Log, size_t Players)
{
	std::vector<std::map<std::string, int>> Out;
	for (std::map<std::string, int>& Answer : RelevantPawnsByPlayer(Log))
		if (Answer.size() == Players)
			Out.push_back(std::move(Answer));
	return Out;
}

struct FSwarmRun
{
	std::string Out, Log;
	int Status = -1;
	std::vector<FSwarmRow> Rows;
	std::vector<FLoadLine> Loads;
	long RssAt10 = -1, RssAtEnd = -1;
};

// One swarm run: a server of its own and a swarm of Clients for Seconds
// after every client joined; Extra: more swarm switches.
struct FSwarmSpec
{
	int Clients = 64;
	int Seconds = 20;
	std::vector<std::string> Extra;
	std::string Map = "TestMap";
};

// Runs the swarms side by side, each with a server on the same one core
// ticking at 20 Hz (so that runs compared with each other meet the same
// machine). Each server reports its load every second; a channel of an
// actor no longer relevant closes after 2 s (not 5), so that relevancy
// settles soon after the players stand still. Its sanitizer quarantine is
// kept small, so the memory it holds for its own checks is not counted as
// the server's.
// A run whose players stand still at its end (--still) goes on after its
// seconds until the server's answer has settled (a busy server's ticks
// can take a second): the same answer, with every player there, in three
// reports after the players began to stand still, at most
// SwarmSettleBound seconds more; then the check of the answer reports
// what it saw.
const double SwarmSettleBound = 30.0;
const size_t SwarmSettledReports = 3;
std::vector<FSwarmRun> RunSwarms(const std::vector<FSwarmSpec>& Specs)
{
	struct FRunning
	{
		FProcessRoot R;
		std::unique_ptr<FServer> Server;
		pid_t Pid = -1;
		double JoinedAt = -1.0, StillAt = -1.0, SettledAt = -1.0;
		// The server's answers with every player there (read as its log
		// grows: the whole lines up to LogRead), and how many of them there
		// were when the players began to stand still.
		std::vector<std::map<std::string, int>> Answers;
		size_t LogRead = 0, AnswersAtStill = 0;
		bool bStill = false;
		int Status = 0;
		bool bDone = false;
	};
	std::vector<FSwarmRun> Runs(Specs.size());
	std::vector<std::unique_ptr<FRunning>> Running;
	int MaxSeconds = 0;
	for (size_t i = 0; i < Specs.size(); i++)
	{
		const FSwarmSpec& Spec = Specs[i];
		MaxSeconds = std::max(MaxSeconds, Spec.Seconds);
		Running.push_back(std::make_unique<FRunning>());
		FRunning& X = *Running.back();
		X.R.ServerIniExtra =
		    "\n[IpDrv.TcpNetDriver]\nLoadReportPeriod=1.0\nNetServerMaxTickRate=20\nRelevantTimeout=2.0\n";
		X.R.ServerEnv = {"ASAN_OPTIONS=quarantine_size_mb=1"};
		const int Port = i == 0 ? ScenarioPort() : FreePort();
		X.Server = std::make_unique<FServer>(X.R, Port, false, std::vector<std::string>{}, Spec.Map);
		EXPECT_TRUE(Has(X.Server->Log(), "Game engine initialized")) << X.Server->Log();
		EXPECT_TRUE(PinToOneCore(X.Server->Pid));
	}
	timespec Start;
	clock_gettime(CLOCK_MONOTONIC, &Start);
	for (size_t i = 0; i < Specs.size(); i++)
	{
		const FSwarmSpec& Spec = Specs[i];
		FRunning& X = *Running[i];
		X.R.WriteIni("swarm", "NetProbe.ini", 0, false);
		std::vector<std::string> Words = {ZR_NETPROBE_EXE,          "swarm",
		                                  "127.0.0.1:" + std::to_string(X.Server->Port), std::to_string(Spec.Clients),
		                                  "--seconds",              std::to_string(Spec.Seconds)};
		Words.insert(Words.end(), Spec.Extra.begin(), Spec.Extra.end());
		X.bStill = std::find(Spec.Extra.begin(), Spec.Extra.end(), "--still") != Spec.Extra.end();
		if (X.bStill)
			Words.insert(Words.end(), {"--still-until", X.R.Root + "/settled", std::to_string(int(SwarmSettleBound))});
		X.Pid = Spawn(X.R, "swarm", Words, X.R.Root + "/swarm.out");
		EXPECT_GT(X.Pid, 0);
	}
	// Each server's resident size 10 s after every client joined, and at
	// the end; the settled answers.
	for (bool bAll = false; !bAll && SecondsSince(Start) < MaxSeconds + SwarmSettleBound + 90.0;)
	{
		usleep(100000);
		bAll = true;
		for (size_t i = 0; i < Specs.size(); i++)
		{
			FRunning& X = *Running[i];
			if (X.bStill && X.SettledAt < 0.0 && !X.bDone)
			{
				std::ifstream In(X.R.User("server") + "Korrin.log", std::ios::binary);
				In.seekg(std::streamoff(X.LogRead));
				std::stringstream Grown;
				Grown << In.rdbuf();
				const std::string New = Grown.str();
				const size_t Whole = New.rfind('\n');
				if (Whole != std::string::npos)
				{
					for (std::map<std::string, int>& Answer :
					     RelevantPawnsByPlayer(New.substr(0, Whole + 1), size_t(Specs[i].Clients)))
						X.Answers.push_back(std::move(Answer));
					X.LogRead += Whole + 1;
				}
				const std::vector<std::map<std::string, int>>& All = X.Answers;
				if (X.StillAt < 0.0 && Has(ReadFile(X.R.Root + "/swarm.out"), "the players stand still"))
				{
					X.StillAt = SecondsSince(Start);
					X.AnswersAtStill = All.size();
				}
				else if (X.StillAt >= 0.0 && All.size() >= X.AnswersAtStill + SwarmSettledReports)
				{
					bool bSame = true;
					for (size_t k = All.size() - SwarmSettledReports; k + 1 < All.size(); k++)
						bSame = bSame && All[k] == All.back();
					if (bSame)
					{
						X.SettledAt = SecondsSince(Start);
						std::ofstream(X.R.Root + "/settled") << "settled\n";
						printf("run %zu: the players stood still %.1f s in, the server's answer settled %.1f s later\n",
						       i, X.StillAt, X.SettledAt - X.StillAt);
					}
				}
			}
			if (X.bDone)
				continue;
			if (X.JoinedAt < 0.0 && Has(ReadFile(X.R.Root + "/swarm.out"), " joined in "))
				X.JoinedAt = SecondsSince(Start);
			if (X.JoinedAt >= 0.0 && Runs[i].RssAt10 < 0 && SecondsSince(Start) - X.JoinedAt >= 10.0)
				Runs[i].RssAt10 = ResidentKb(X.Server->Pid);
			X.bDone = X.Pid <= 0 || waitpid(X.Pid, &X.Status, WNOHANG) == X.Pid;
			if (X.bDone)
				Runs[i].RssAtEnd = ResidentKb(X.Server->Pid);
			bAll = bAll && X.bDone;
		}
	}
	for (size_t i = 0; i < Specs.size(); i++)
	{
		FRunning& X = *Running[i];
		FSwarmRun& Run = Runs[i];
		if (!X.bDone)
		{
			kill(X.Pid, SIGKILL);
			waitpid(X.Pid, &X.Status, 0);
			Run.RssAtEnd = ResidentKb(X.Server->Pid);
		}
		Run.Status = WIFEXITED(X.Status) ? WEXITSTATUS(X.Status) : 128 + WTERMSIG(X.Status);
		Run.Out = ReadFile(X.R.Root + "/swarm.out");
		Run.Log = X.Server->Log();
		Run.Rows = SwarmRows(Run.Out);
		Run.Loads = LoadLinesOf(Run.Log);
		EXPECT_TRUE(X.Server->Alive());
		EXPECT_FALSE(Has(Run.Log, "Critical: "));
		// Both programs end cleanly: the sanitizer's leak check at their
		// exits found nothing.
		X.Server->Stop();
		EXPECT_EQ(X.Server->ExitStatus, 0) << ReadFile(X.R.Root + "/server.out").substr(0, 20000);
	}
	return Runs;
}

FSwarmRun RunSwarm(int Clients, int Seconds, const std::vector<std::string>& Extra, const std::string& Map = "TestMap")
{
	return RunSwarms({FSwarmSpec{Clients, Seconds, Extra, Map}})[0];
}

// The server's last relevancy answer while it had Players open
// connections (not one the end of the run cut into): each connection's
// pawn channels, in ascending order.
std::vector<int> LastRelevantPawns(const std::string& Log, size_t Players)
{
	std::vector<int> Out;
	for (const std::string& Line : LinesWith(Log, "NetRelevant: pawn channels per connection"))
	{
		std::vector<int> Counts;
		std::istringstream In(Line.substr(Line.find("per connection") + 14));
		for (int N; In >> N;)
			Counts.push_back(N);
		if (Counts.size() == Players)
			Out = Counts;
	}
	return Out;
}

// The swarm's final table as it printed it.
std::string SwarmTable(const FSwarmRun& Run)
{
	std::string Out;
	for (const std::string& Line : LinesWith(Run.Out, "NetProbe: swarm "))
		if (Line.size() > 16 && isdigit(static_cast<unsigned char>(Line[16])) && Line.find(" s: ") == std::string::npos)
			Out += Line + "\n";
	return Out;
}

// Client by client, the pawns each joined client of Run holds at the end
// against the server's relevancy answer for its player ("Swarm<index>"):
// in the last Settled reports with Players players the answer is the same
// (the run ends with its players standing still, --still, so the answer
// settles once the channels of the pawns they no longer see have timed
// out), and the client holds exactly that many pawns. Returns the
// answers' mean.
double ExpectPawnsAsTheServerAnswered(const FSwarmRun& Run, size_t Players, size_t Settled)
{
	const std::vector<std::map<std::string, int>> Answers = RelevantPawnsByPlayer(Run.Log, Players);
	EXPECT_GE(Answers.size(), Settled) << Run.Log.substr(Run.Log.size() > 20000 ? Run.Log.size() - 20000 : 0);
	if (Answers.size() < Settled || Settled == 0)
		return 0.0;
	double Mean = 0.0;
	size_t Checked = 0;
	std::string Both;
	for (const FSwarmRow& Row : Run.Rows)
	{
		if (Row.State != "joined")
			continue;
		const std::string Name = "Swarm" + std::to_string(Row.Index);
		const auto Last = Answers.back().find(Name);
		if (Last == Answers.back().end())
		{
			ADD_FAILURE() << Name << " is not in the server's last answer";
			continue;
		}
		std::string History;
		for (const std::map<std::string, int>& Answer : Answers)
			History += " " + std::to_string(Answer.count(Name) ? Answer.at(Name) : -1);
		for (size_t k = Answers.size() - Settled; k + 1 < Answers.size(); k++)
			EXPECT_EQ(Answers[k].count(Name) ? Answers[k].at(Name) : -1, Last->second)
			    << Name << ": the server's answer changed between its last reports; its answers:" << History;
		EXPECT_EQ(Row.Pawns, Last->second) << Name << " holds other pawns than the server's relevancy gave it";
		Mean += Last->second;
		Checked++;
		Both += " " + std::to_string(Last->second) + "/" + std::to_string(Row.Pawns);
	}
	EXPECT_EQ(Checked, Players);
	printf("pawns per client by index, the server's answer/the client's count:%s\n", Both.c_str());
	std::string Ticks;
	for (const FLoadLine& Load : Run.Loads)
		Ticks += " " + std::to_string(Load.Ticks) + "/" + std::to_string(int(Load.WorstMs));
	printf("the server's load reports, ticks/worst tick in ms:%s\n", Ticks.c_str());
	return Checked ? Mean / double(Checked) : 0.0;
}

// The load lines while every client of the run was joined (the first
// after the join is left out: it holds the joins; so are those the end of
// the run cut into, when connections were closing).
std::vector<FLoadLine> FullLoads(const FSwarmRun& Run, int Clients)
{
	std::vector<FLoadLine> Out;
	bool bSkipped = false;
	for (const FLoadLine& L : Run.Loads)
		if (L.Connections >= Clients && L.OpenAtReport >= Clients && L.ChannelsMin > 0)
		{
			if (bSkipped)
				Out.push_back(L);
			bSkipped = true;
		}
	return Out;
}

// The mean of the joined direct clients' (or, with bAll, all joined
// clients') property updates in the run's seconds, and of their actors at
// its end.
void DirectFigures(const FSwarmRun& Run, double& Updates, double& Actors, bool bAll = false)
{
	double U = 0.0, A = 0.0;
	int N = 0;
	for (const FSwarmRow& Row : Run.Rows)
		if ((bAll || !Row.Relayed) && Row.State == "joined")
		{
			U += double(Row.UpdatesInRun);
			A += double(Row.Actors);
			N++;
		}
	Updates = N ? U / N : 0.0;
	Actors = N ? A / N : 0.0;
}
} // namespace

// 64 clients from one probe (four a source address) in the arena, whose
// game gives each joined player a pawn at a player start, the server on
// one core: every client joins; each holds as many actors as the server
// has channels open for its connection, and, client by client, the pawns
// the server's own relevancy gave its connection (its settled answer in
// its last reports, against what the client holds at the end, once the
// walking pawns stand still); its resident memory
// grows by less than 8 MB after the first 10 s; the tick at 20 Hz has a
// 99th percentile of at most 50 ms and never reaches 200 ms. The tick's
// bounds are checked in optimised builds without the sanitizers (there
// the 99th percentile stays at a fifth to a half of its bound on a busy
// machine) and wherever ZR_SCALE_TIMING=1 asks for them (=0: nowhere); a
// sanitizer build prints its figures only, since on a busy machine its
// tick is the machine's (Bench/SwarmSoak.sh measures them at length).
namespace
{
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZR_SCALE_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZR_SCALE_SANITIZED 1
#endif

bool ScaleTimingIsChecked()
{
	if (const char* Asked = getenv("ZR_SCALE_TIMING"))
		return atoi(Asked) != 0;
#if defined(__OPTIMIZE__) && !defined(ZR_SCALE_SANITIZED)
	return true;
#else
	return false;
#endif
}
} // namespace

TEST(NetProbeScaleChild, SixtyFourClientsOnOneCore)
{
	const FSwarmRun Run = RunSwarm(64, 20, {"--still", "7"}, "ArenaMap");
	ASSERT_EQ(Run.Status, 0) << Run.Out.substr(Run.Out.size() > 20000 ? Run.Out.size() - 20000 : 0);
	ASSERT_EQ(Run.Rows.size(), 64u) << Run.Out;
	int MinActors = 1 << 30, MaxActors = 0;
	std::vector<int> Pawns;
	for (const FSwarmRow& Row : Run.Rows)
	{
		EXPECT_EQ(Row.State, "joined") << Row.Index;
		// Its own pawn at least; walls keep most of the others away.
		EXPECT_GE(Row.Pawns, 1) << Row.Index;
		EXPECT_LT(Row.Pawns, 64) << Row.Index;
		Pawns.push_back(Row.Pawns);
		EXPECT_GT(Row.Updates, 0) << Row.Index;
		EXPECT_GT(Row.Moves, 0) << Row.Index;
		MinActors = std::min(MinActors, Row.Actors);
		MaxActors = std::max(MaxActors, Row.Actors);
	}
	const std::vector<FLoadLine> Loads = FullLoads(Run, 64);
	ASSERT_GE(Loads.size(), 3u) << Run.Log.substr(Run.Log.size() > 20000 ? Run.Log.size() - 20000 : 0);
	// The pawns relevancy gave the connections against what the clients
	// hold at the end: the sorted counts, then client by client (the same
	// answer in the server's last three reports, two seconds of ticks).
	// The pawns walk for 13 s and stand still for the last 7 (and on until
	// the server's answer has settled).
	std::vector<int> Relevant = LastRelevantPawns(Run.Log, 64);
	std::sort(Pawns.begin(), Pawns.end());
	ASSERT_EQ(Relevant.size(), Pawns.size()) << Run.Log.substr(Run.Log.size() > 20000 ? Run.Log.size() - 20000 : 0);
	EXPECT_EQ(Relevant, Pawns);
	const double ServerMean = ExpectPawnsAsTheServerAnswered(Run, 64, 3);
	// Walls keep most pawns away, the corridors show some.
	EXPECT_GT(ServerMean, 1.0);
	EXPECT_LT(ServerMean, 32.0);
	// What the server's last report saw against what the clients hold.
	EXPECT_GE(MinActors, Loads.back().ChannelsMin - 1);
	EXPECT_LE(MaxActors, Loads.back().ChannelsMax + 1);
	EXPECT_GT(MinActors, 0);
	double WorstP99 = 0.0, Worst = 0.0;
	for (const FLoadLine& L : Loads)
	{
		WorstP99 = std::max(WorstP99, L.P99Ms);
		Worst = std::max(Worst, L.WorstMs);
	}
	if (ScaleTimingIsChecked())
	{
		EXPECT_LE(WorstP99, 50.0);
		EXPECT_LT(Worst, 200.0);
	}
	else
		printf("the tick's bounds (p99 <= 50 ms, worst < 200 ms) are not checked in this build\n");
	ASSERT_GT(Run.RssAt10, 0);
	EXPECT_LT(Run.RssAtEnd - Run.RssAt10, 8 * 1024) << Run.RssAt10 << " kB at 10 s, " << Run.RssAtEnd << " kB at the end";
	printf("swarm of 64: tick p99 up to %.2f ms, worst %.2f ms, mean %.2f ms; %ld bytes out/s; actors per client "
	       "%i to %i; server resident %ld kB at 10 s, %ld kB at the end\n",
	       WorstP99, Worst, Loads.back().MeanMs, Loads.back().BytesOut, MinActors, MaxActors, Run.RssAt10,
	       Run.RssAtEnd);
}

TEST(NetProbeScale, SixtyFourClientsOnOneCore)
{
	RunScenario("NetProbeScaleChild.SixtyFourClientsOnOneCore");
}

// The same crowd in the arena with a quarter of it through the relay (5 %
// loss, 100 ms delay), side by side with a run without it: every client
// joins, the crowd's actors change by no more than a fifth, the direct
// clients' property updates do not fall by more than a fifth, and each
// client, relayed or not, holds the pawns the server's relevancy gives it
// once the players stand still. The clients walk at four moves a second,
// which both programs keep up with on a busy machine.
TEST(NetProbeScaleChild, AQuarterThroughALossyRelay)
{
	// Both runs side by side, their servers on the same core: the machine's
	// load is the same for both.
	const std::vector<FSwarmRun> Both = RunSwarms(
	    {FSwarmSpec{64, 15, {"--still", "7", "--moves", "4"}, "ArenaMap"},
	     FSwarmSpec{64, 15, {"--still", "7", "--moves", "4", "--relay-every", "4", "-relay=drop:5,delay:100,seed:20261219"},
	                "ArenaMap"}});
	const FSwarmRun& Plain = Both[0];
	const FSwarmRun& Lossy = Both[1];
	ASSERT_EQ(Plain.Status, 0) << Plain.Out;
	ASSERT_EQ(Lossy.Status, 0) << Lossy.Out;
	int Relayed = 0;
	for (const FSwarmRow& Row : Lossy.Rows)
	{
		Relayed += Row.Relayed;
		EXPECT_EQ(Row.State, "joined") << Row.Index;
	}
	EXPECT_EQ(Relayed, 16);
	double PlainUpdates = 0, PlainActors = 0, LossyUpdates = 0, LossyActors = 0;
	DirectFigures(Plain, PlainUpdates, PlainActors);
	DirectFigures(Lossy, LossyUpdates, LossyActors);
	ASSERT_GT(PlainUpdates, 0.0);
	// The direct clients get no less than four fifths of the property
	// updates they get without the relay. (They get 10 to 20 % more, as a
	// rule: on the busy core the relay's server ticks more often than the
	// other, so their figure is not held from above.)
	EXPECT_GE(LossyUpdates / PlainUpdates, 0.8) << PlainUpdates << " against " << LossyUpdates << "\n"
	                                           << SwarmTable(Plain) << SwarmTable(Lossy);
	// The pawns walk the same paths in both runs (a walk is seeded by the
	// start it begins at), but which client holds which start is the order
	// of their joins: the actors are compared over the whole crowd.
	double PlainAll = 0, LossyAll = 0, Unused = 0;
	DirectFigures(Plain, Unused, PlainAll, true);
	DirectFigures(Lossy, Unused, LossyAll, true);
	EXPECT_NEAR(LossyAll / PlainAll, 1.0, 0.2) << PlainAll << " against " << LossyAll;
	// Relevancy still holds client by client in both runs, through the
	// relay too, once the players stand still.
	ExpectPawnsAsTheServerAnswered(Plain, 64, 3);
	ExpectPawnsAsTheServerAnswered(Lossy, 64, 3);
	printf("direct clients: %.0f property updates and %.1f actors each without the relay, %.0f and %.1f with it; "
	       "actors of all clients %.1f and %.1f\n",
	       PlainUpdates, PlainActors, LossyUpdates, LossyActors, PlainAll, LossyAll);
}

TEST(NetProbeScale, AQuarterThroughALossyRelay)
{
	RunScenario("NetProbeScaleChild.AQuarterThroughALossyRelay");
}

// Clients leave in the middle (16 of 32 close, 16 new ones join) in the
// arena: the server's actor count returns to its former value (a leaving
// player's pawn goes with it) and the clients that stayed notice nothing
// (none is closed, each holds the pawns relevancy gives it).
TEST(NetProbeScaleChild, ClientsLeaveAndOthersJoin)
{
	const FSwarmRun Run = RunSwarm(32, 16, {"--churn", "16", "5", "--still", "7"}, "ArenaMap");
	ASSERT_EQ(Run.Status, 0) << Run.Out;
	EXPECT_TRUE(Has(Run.Out, "16 clients left, 16 new ones connect")) << Run.Out;
	ASSERT_EQ(Run.Rows.size(), 48u) << Run.Out;
	int Left = 0, Joined = 0;
	for (const FSwarmRow& Row : Run.Rows)
	{
		Left += Row.State == "left";
		Joined += Row.State == "joined";
	}
	EXPECT_EQ(Left, 16);
	EXPECT_EQ(Joined, 32);
	const std::vector<FLoadLine> Full = FullLoads(Run, 32);
	ASSERT_GE(Full.size(), 2u) << Run.Log.substr(Run.Log.size() > 20000 ? Run.Log.size() - 20000 : 0);
	// Before the churn and at the end: 32 players, the same actors.
	EXPECT_EQ(Full.front().Actors, Full.back().Actors) << Run.Log.substr(Run.Log.size() > 20000 ? Run.Log.size() - 20000 : 0);
	EXPECT_EQ(Full.back().Connections, 32);
	// A leaving player's controller takes its pawn along: the clients that
	// stayed and those that came hold their own pawn and, client by client,
	// the pawns relevancy gives them now, none of the leavers'.
	for (const FSwarmRow& Row : Run.Rows)
	{
		if (Row.State == "joined")
		{
			EXPECT_GE(Row.Pawns, 1) << Row.Index;
		}
	}
	ExpectPawnsAsTheServerAnswered(Run, 32, 3);
	printf("churn: the server's actors %i before, %i after 16 left and 16 joined\n", Full.front().Actors,
	       Full.back().Actors);
}

TEST(NetProbeScale, ClientsLeaveAndOthersJoin)
{
	RunScenario("NetProbeScaleChild.ClientsLeaveAndOthersJoin");
}
