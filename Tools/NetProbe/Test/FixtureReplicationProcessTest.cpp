// What the server replicates reaches its clients, as real processes over
// UDP: the fixture actor (plain, with simulated loss, lag and duplicates,
// and through the UDP relay), the real game as a client, rigid bodies,
// vehicles and a simulated figure's animation.
#include "ProbeProcessSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace ZrProbeTest;

namespace
{
// The fixture actor reaches the probe: spawned, updated with a rising
// Counter, pinged; the probe's five ServerMoveTo calls reach the server.
// Switches (simulated loss, lag, duplicates) go to both programs, ProbeOnly
// (the relay) to the probe alone.
void FixtureScenario(const std::vector<std::string>& Switches, const std::vector<std::string>& ProbeOnly = {})
{
	FProcessRoot R;
	R.bServerOnly = true;
	R.bFixtureActor = true;
	R.bProbeServerOnly = true;
	const int Port = ScenarioPort();
	FServer Server(R, Port, false, Switches);
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	int Status = -1;
	std::vector<std::string> Args = {"join", "127.0.0.1:" + std::to_string(Port) + "?Name=Probe", "--call", "5"};
	Args.insert(Args.end(), Switches.begin(), Switches.end());
	Args.insert(Args.end(), ProbeOnly.begin(), ProbeOnly.end());
	const std::string Out = Probe(R, Args, &Status);
	EXPECT_EQ(Status, 0) << Out;
	EXPECT_TRUE(Has(Out, "PendingLevel received: CHALLENGE")) << Out;
	EXPECT_TRUE(Has(Out, "Welcomed by server")) << Out;
	EXPECT_TRUE(Has(Out, "Spawn NetFixtureActor ")) << Out;
	// Every update logs the counter (a step of the location alone too), so
	// values repeat; they never fall, and at least three different ones come.
	const std::vector<std::string> Counters = LinesWith(Out, "Counter=");
	int Last = -1;
	int Rises = 0;
	for (const std::string& C : Counters)
	{
		const int V = atoi(C.c_str() + 8);
		EXPECT_GE(V, Last) << C;
		Rises += V > Last;
		Last = V;
	}
	EXPECT_GE(Rises, 3) << Out;
	EXPECT_FALSE(LinesWith(Out, "ClientPing ").empty()) << Out;
	EXPECT_EQ(LinesWith(Out, " setplayer ").size(), 1u) << Out;
	// The probe's calls, in order, all after its controller arrived.
	const size_t SetPlayerAt = Out.find(" setplayer ");
	const std::vector<std::string> Calls = LinesWith(Out, "NetProbe: call ");
	ASSERT_EQ(Calls.size(), 5u) << Out;
	for (size_t k = 0; k < Calls.size(); k++)
		EXPECT_EQ(Calls[k], "NetProbe: call " + std::to_string(k + 1) + " of ServerMoveTo") << Out;
	ASSERT_NE(SetPlayerAt, std::string::npos) << Out;
	EXPECT_GT(Out.find("NetProbe: call 1 "), SetPlayerAt) << Out;
	for (int i = 0; i < 50 && LinesWith(Server.Log(), "ServerMoveTo ").size() < 5; i++)
		usleep(100000);
	const std::string ServerLog = Server.Log();
	const std::vector<std::string> Moves = LinesWith(ServerLog, "ServerMoveTo ");
	ASSERT_EQ(Moves.size(), 5u) << ServerLog << "\nProbe:\n" << Out;
	// Reliable calls arrive once each and in order: (16k, 0, 0).
	for (size_t k = 0; k < Moves.size(); k++)
		EXPECT_EQ(atof(Moves[k].c_str() + 13), 16.0 * double(k + 1)) << Moves[k];
	// The client asks for voice once it has its controller; the server
	// logs the request after the join.
	const size_t JoinAt = ServerLog.find("Join succeeded: Probe");
	const size_t VoiceAt = ServerLog.find("received: OPENVOICE 1");
	ASSERT_NE(JoinAt, std::string::npos) << ServerLog;
	ASSERT_NE(VoiceAt, std::string::npos) << ServerLog;
	EXPECT_GT(VoiceAt, JoinAt) << ServerLog;
	EXPECT_EQ(LinesWith(ServerLog, "received: OPENVOICE").size(), 1u) << ServerLog;
	EXPECT_FALSE(Has(ServerLog, "OPENVOICE out of order")) << ServerLog;
	EXPECT_TRUE(Server.Alive());
}

// The seed of the lossy runs: the simulated loss draws the same numbers
// in every run.
const char* const LossSeed = "RANDSEED=20261219";
} // namespace

TEST(NetProbeProcessChild, FixtureActorReplicates)
{
	FixtureScenario({});
}

TEST(NetProbeProcessChild, FixtureActorReplicatesWithLossAndLag)
{
	FixtureScenario({"PktLoss=20", "PktLag=100", LossSeed});
}

TEST(NetProbeProcessChild, FixtureActorReplicatesWithLossAndDuplicates)
{
	FixtureScenario({"PktLoss=20", "PktDup=5", LossSeed});
}

// The same through the UDP relay on loopback, by a table of its rules: the
// datagrams are really lost, held, repeated and reordered between the two
// programs (both directions), by the relay's own seeded draws.
struct FRelayCase
{
	const char* Child;
	const char* Rules;
};
const FRelayCase RelayCases[] = {
    {"FixtureActorReplicatesThroughALossySlowRelay", "-relay=drop:10,delay:150,jitter:50,dup:2,reorder:5,seed:20261219"},
    {"FixtureActorReplicatesThroughARepeatingReorderingRelay", "-relay=drop:5,jitter:30,dup:25,reorder:25,seed:7"},
};
void RelayScenario(const char* Child)
{
	for (const FRelayCase& C : RelayCases)
		if (std::string(C.Child) == Child)
		{
			FixtureScenario({}, {C.Rules});
			return;
		}
	FAIL() << "no relay case " << Child;
}

TEST(NetProbeProcessChild, FixtureActorReplicatesThroughALossySlowRelay)
{
	RelayScenario("FixtureActorReplicatesThroughALossySlowRelay");
}

TEST(NetProbeProcessChild, FixtureActorReplicatesThroughARepeatingReorderingRelay)
{
	RelayScenario("FixtureActorReplicatesThroughARepeatingReorderingRelay");
}

TEST(NetProbeProcess, FixtureActorReplicatesThroughALossySlowRelay)
{
	RunScenario("NetProbeProcessChild.FixtureActorReplicatesThroughALossySlowRelay");
}

TEST(NetProbeProcess, FixtureActorReplicatesThroughARepeatingReorderingRelay)
{
	RunScenario("NetProbeProcessChild.FixtureActorReplicatesThroughARepeatingReorderingRelay");
}

TEST(NetProbeProcess, FixtureActorReplicates)
{
	RunScenario("NetProbeProcessChild.FixtureActorReplicates");
}

TEST(NetProbeProcess, FixtureActorReplicatesWithLossAndLag)
{
	RunScenario("NetProbeProcessChild.FixtureActorReplicatesWithLossAndLag");
}

TEST(NetProbeProcess, FixtureActorReplicatesWithLossAndDuplicates)
{
	RunScenario("NetProbeProcessChild.FixtureActorReplicatesWithLossAndDuplicates");
}

namespace
{

// The distinct values of the "Counter=%i" lines, which must never fall.
int CounterRises(const std::string& Log, std::string& Fault)
{
	int Last = -1;
	int Rises = 0;
	for (const std::string& C : LinesWith(Log, "Counter="))
	{
		const int V = atoi(C.c_str() + 8);
		if (V < Last)
			Fault += C + " after Counter=" + std::to_string(Last) + "\n";
		Rises += V > Last;
		Last = V > Last ? V : Last;
	}
	return Rises;
}
} // namespace

// The real game as the client, in place of the probe: a windowed Korrin on
// the virtual display joins the fixture server, downloads NetFixture (its
// ini does not name the ServerOnly folder), gets the fixture actor with a
// rising Counter and its pings, and its own controller (bound to its
// viewport) sends ServerMoveTo from PlayerTick twice a second.
TEST(RealClientProcessChild, JoinsAndReplicates)
{
	FProcessRoot R;
	R.bServerOnly = true;
	R.bFixtureActor = true;
	const int Port = ScenarioPort();
	FServer Server(R, Port, false);
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	FDisplay Display(R);
	ASSERT_FALSE(Display.Name.empty()) << ReadFile(Display.Dir + "/xvfb.log");
	ASSERT_TRUE(R.WriteIni("client", "Korrin.ini", Port, false));
	// The system's GL libraries keep memory until exit: the display tests'
	// suppressions, after whatever leak options the run has.
	const char* Lsan = getenv("LSAN_OPTIONS");
	const std::string LeakOptions = (Lsan && *Lsan ? std::string(Lsan) + ":" : std::string()) +
	                                "suppressions=" ZR_CLIENT_LSAN_SUPPRESSIONS ":print_suppressions=0";
	const pid_t Client = Spawn(
	    R, "client", {ZR_KORRIN_EXE, "127.0.0.1:" + std::to_string(Port) + "?Name=Client", "-log"},
	    R.Root + "/client.out", {"DISPLAY=" + Display.Name, "SDL_VIDEODRIVER=x11", "LSAN_OPTIONS=" + LeakOptions});
	ASSERT_GT(Client, 0);
	auto ClientLog = [&] { return ReadFile(R.User("client") + "Korrin.log"); };
	// Under the sanitizers on a loaded machine the client's start alone can
	// take most of a minute: at most 150 s for three rising counters, a
	// ping and three moves at the server.
	std::string Fault;
	for (int i = 0; i < 1500; i++)
	{
		const std::string Log = ClientLog();
		if ((CounterRises(Log, Fault) >= 3 && Has(Log, "ClientPing ") &&
		     LinesWith(Server.Log(), "ServerMoveTo ").size() >= 3) ||
		    Has(Log, "Critical: ") || Has(Log, "Exit: Exiting") || waitpid(Client, nullptr, WNOHANG) == Client)
			break;
		usleep(100000);
	}
	const int ClientStatus = StopProgram(Client, 60.0);
	const std::string Log = ClientLog();
	const std::string ServerLog = Server.Log();
	EXPECT_EQ(ClientStatus, 0) << Log;
	EXPECT_TRUE(Has(Log, "PendingLevel received: CHALLENGE")) << Log;
	EXPECT_TRUE(Has(Log, "Welcomed by server: WELCOME LEVEL=TestMap")) << Log;
	EXPECT_TRUE(Has(Log, "Receiving package 'NetFixture'")) << Log;
	EXPECT_TRUE(Has(ListFolder(R.Root + "/client/xdg/zarnak-korrin/Cache/"), ".qxx")) << Log;
	EXPECT_TRUE(Has(Log, "Spawn NetFixtureActor ")) << Log;
	EXPECT_EQ(Fault, "") << Log;
	EXPECT_GE(CounterRises(Log, Fault), 3) << Log;
	EXPECT_FALSE(LinesWith(Log, "ClientPing ").empty()) << Log;
	// The server's controller for the client takes the client's viewport.
	const std::vector<std::string> SetPlayer = LinesWith(Log, "TestPlayerController");
	bool bViewport = false;
	for (const std::string& L : SetPlayer)
		bViewport = bViewport || (Has(L, " setplayer ") && Has(L, "Viewport"));
	EXPECT_TRUE(bViewport) << Log;
	EXPECT_TRUE(Has(ServerLog, "Join succeeded: Client")) << ServerLog;
	EXPECT_GE(LinesWith(ServerLog, "ServerMoveTo ").size(), 3u) << ServerLog;
	EXPECT_FALSE(Has(ServerLog, "Received unwanted function")) << ServerLog;
	EXPECT_TRUE(Server.Alive());
}

TEST(RealClientProcess, JoinsAndReplicates)
{
	RunScenario("RealClientProcessChild.JoinsAndReplicates");
}

namespace
{
// The last once-a-second line of each rigid body of RigidFixture in Log
// ("RigidFixtureBody Timer at X,Y,Z <Tag> rotation P,Y,R states N"), and
// the number of lines of each.
struct FRigidBodyLine
{
	float X = 0, Y = 0, Z = 0;
	int States = 0;
	int Lines = 0;
};
std::map<std::string, FRigidBodyLine> LastRigidBodyLines(const std::string& Log)
{
	std::map<std::string, FRigidBodyLine> Out;
	for (const std::string& L : LinesWith(Log, "RigidFixtureBody Timer at "))
	{
		FRigidBodyLine B;
		char Tag[64] = {};
		int P = 0, Y = 0, Rl = 0;
		if (sscanf(L.c_str() + L.find(" at ") + 4, "%f,%f,%f %63s rotation %d,%d,%d states %d", &B.X, &B.Y, &B.Z, Tag,
		           &P, &Y, &Rl, &B.States) != 8)
			continue;
		B.Lines = Out[Tag].Lines + 1;
		Out[Tag] = B;
	}
	return Out;
}
} // namespace

// The rigid-body fixture on a server and a probe joined to it: the server
// replicates each body's state, the probe's bodies take it through the
// event KUpdateState, and once the crates rest the probe's crates lie where
// the server's do.
TEST(NetProbeProcessChild, RigidBodiesReplicate)
{
	FProcessRoot R;
	const int Port = ScenarioPort();
	FServer Server(R, Port, false, {}, "RigidFixture");
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	// The crates rest by the third second of the server's.
	for (int i = 0; i < 300 && LastRigidBodyLines(Server.Log())["Crate3"].Lines < 3; i++)
		usleep(100000);
	int Status = -1;
	const std::string Out =
	    Probe(R, {"join", "127.0.0.1:" + std::to_string(Port) + "?Name=Probe", "--linger", "6"}, &Status);
	const std::string ServerLog = Server.Log();
	EXPECT_EQ(Status, 0) << Out;
	EXPECT_TRUE(Has(Out, "NetProbe: joined RigidFixture")) << Out;
	EXPECT_FALSE(Has(Out, "Rigid body")) << Out;
	EXPECT_FALSE(Has(ServerLog, "Rigid body")) << ServerLog;
	const auto Client = LastRigidBodyLines(Out);
	const auto Served = LastRigidBodyLines(ServerLog);
	for (const char* Tag : {"Crate1", "Crate2", "Crate3"})
	{
		ASSERT_TRUE(Client.count(Tag) && Served.count(Tag)) << Tag << "\n" << Out;
		const FRigidBodyLine& C = Client.at(Tag);
		const FRigidBodyLine& S = Served.at(Tag);
		EXPECT_GE(C.Lines, 3) << Tag << "\n" << Out;
		// The server packs states and takes none; the client takes them.
		EXPECT_EQ(S.States, 0) << Tag;
		EXPECT_GE(C.States, 1) << Tag << "\n" << Out;
		const float Apart = std::sqrt((C.X - S.X) * (C.X - S.X) + (C.Y - S.Y) * (C.Y - S.Y) + (C.Z - S.Z) * (C.Z - S.Z));
		EXPECT_LT(Apart, 2.f) << Tag << " client " << C.X << "," << C.Y << "," << C.Z << " server " << S.X << ","
		                      << S.Y << "," << S.Z;
	}
	EXPECT_TRUE(Server.Alive());
}

TEST(NetProbeProcess, RigidBodiesReplicate)
{
	RunScenario("NetProbeProcessChild.RigidBodiesReplicate");
}

// The vehicle fixture on a server and a probe joined to it: the resting
// vehicle Friend's chassis state replicates, the probe's copy takes it
// through KUpdateState and stands within 2 units of the server's.
TEST(NetProbeProcessChild, VehiclesReplicate)
{
	FProcessRoot R;
	const int Port = ScenarioPort();
	FServer Server(R, Port, false, {}, "VehicleFixture");
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	for (int i = 0; i < 300 && !Has(Server.Log(), "TestSVehicle Timer at "); i++)
		usleep(100000);
	int Status = -1;
	const std::string Out =
	    Probe(R, {"join", "127.0.0.1:" + std::to_string(Port) + "?Name=Probe", "--linger", "5"}, &Status);
	const std::string ServerLog = Server.Log();
	EXPECT_EQ(Status, 0) << Out;
	EXPECT_TRUE(Has(Out, "NetProbe: joined VehicleFixture")) << Out;
	EXPECT_FALSE(Has(Out, "Rigid body")) << Out;
	// The last line of Friend on each side ("TestSVehicle Timer at X,Y,Z
	// Friend load L down N stuck S states T").
	auto Last = [](const std::string& Log, float* P, int& States)
	{
		bool Found = false;
		for (const std::string& L : LinesWith(Log, "TestSVehicle Timer at "))
		{
			char Tag[64] = {};
			float Load = 0;
			int Down = 0, Stuck = 0, T = 0;
			float X = 0, Y = 0, Z = 0;
			if (sscanf(L.c_str() + L.find(" at ") + 4, "%f,%f,%f %63s load %f down %d stuck %d states %d", &X, &Y, &Z,
			           Tag, &Load, &Down, &Stuck, &T) == 8 &&
			    std::string(Tag) == "Friend")
			{
				P[0] = X;
				P[1] = Y;
				P[2] = Z;
				States = T;
				Found = true;
			}
		}
		return Found;
	};
	float C[3] = {}, S[3] = {};
	int CStates = 0, SStates = 0;
	ASSERT_TRUE(Last(Out, C, CStates)) << Out;
	ASSERT_TRUE(Last(ServerLog, S, SStates)) << ServerLog;
	EXPECT_EQ(SStates, 0);
	EXPECT_GE(CStates, 1) << Out;
	const float Apart = std::sqrt((C[0] - S[0]) * (C[0] - S[0]) + (C[1] - S[1]) * (C[1] - S[1]) +
	                              (C[2] - S[2]) * (C[2] - S[2]));
	EXPECT_LT(Apart, 2.f) << "client " << C[0] << "," << C[1] << "," << C[2] << " server " << S[0] << "," << S[1]
	                      << "," << S[2];
	EXPECT_TRUE(Server.Alive());
}

TEST(NetProbeProcess, VehiclesReplicate)
{
	RunScenario("NetProbeProcessChild.VehiclesReplicate");
}

// The animation fixture: the probe's simulated copy of the figure plays
// what the server sends it. Its AnimEnd logs Walk's ends at the server's
// rate, then Jump's end once the server plays it (every 3.5 s: the probe
// stays long enough to see one whenever it joins).
TEST(NetProbeProcessChild, SimulatedFigurePlaysTheServersAnimation)
{
	FProcessRoot R;
	const int Port = ScenarioPort();
	FServer Server(R, Port, false, {}, "AnimFixture");
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	int Status = -1;
	const std::string Out =
	    Probe(R, {"join", "127.0.0.1:" + std::to_string(Port) + "?Name=Probe", "--linger", "12"}, &Status);
	EXPECT_EQ(Status, 0) << Out;
	const std::string Log = Server.Log();
	Server.Stop();
	// The rate each side logs with Walk's end.
	auto WalkRate = [](const std::string& Text, double& Rate)
	{
		const size_t At = Text.find("AnimEnd 0 Walk ");
		return At != std::string::npos && std::sscanf(Text.c_str() + At, "AnimEnd 0 Walk %lf", &Rate) == 1;
	};
	double ServerRate = 0, ProbeRate = 0;
	ASSERT_TRUE(WalkRate(Log, ServerRate)) << Log;
	ASSERT_TRUE(WalkRate(Out, ProbeRate)) << Out;
	EXPECT_NEAR(ProbeRate, ServerRate, 1e-4);
	const size_t Walk = Out.find("AnimEnd 0 Walk ");
	EXPECT_NE(Out.find("AnimEnd 0 Jump", Walk), std::string::npos) << Out;
	EXPECT_FALSE(Has(Log, "Critical: ")) << Log;
}

TEST(NetProbeProcess, SimulatedFigurePlaysTheServersAnimation)
{
	RunScenario("NetProbeProcessChild.SimulatedFigurePlaysTheServersAnimation");
}
