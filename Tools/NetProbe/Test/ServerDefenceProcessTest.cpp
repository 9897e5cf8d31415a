// A dedicated server against what its peers do wrong, as real processes
// over UDP: hostile peers, a cut link, floods of datagrams and of calls,
// and timed moves judged by the speed-hack check.
#include "ProbeProcessSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <signal.h>
#include <sstream>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

using namespace ZrProbeTest;

// Hostile peers against one server: each line or sequence either closes
// only its own connection or is ignored with a log line, the server stays
// up, and a fresh probe still joins afterwards. Every peer comes from its
// own source address (the server admits only a few new connections per
// address and minute). The lines that need a joined connection go through
// the join mode's --send.
TEST(NetProbeProcessChild, HostilePeers)
{
	FProcessRoot R;
	const int Port = ScenarioPort();
	FServer Server(R, Port, false);
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	const std::string Address = "127.0.0.1:" + std::to_string(Port);
	const std::string Hello = "HELLO REVISION=0 MINVER=3140 VER=3183";
	const std::string Login = "LOGIN RESPONSE=%RESPONSE% URL=TestMap?Name=Hostile";
	// What the server has on disk: its home and the install tree, checked
	// again at the end (only logs may change).
	const std::string ServerFiles = TreeDigest(R.Root + "/server") + TreeDigest(ZR_GAME_DIR);
	ASSERT_TRUE(Has(ServerFiles, "./System/Default.ini")) << ServerFiles;
	int Host = 2;
	// Every case ends with the server closing the peer's connection: at the
	// hostile line itself, or (where that line is only ignored) at the JOIN
	// after it, whose answer shows the connection was still being read.
	struct FCase
	{
		const char* Name;
		std::vector<std::string> Lines;
		// What the probe must print, and what the server must log.
		std::vector<std::string> ProbeHas, ServerHas;
	};
	const FCase Cases[] = {
	    {"KOLT PKG=0", {Hello, Login, "KOLT PKT=1 PKG=0"}, {"RECV BRAWL SPOOF"}, {"package report refused (KOLT)"}},
	    {"KOLT PKG=-1", {Hello, Login, "KOLT PKT=1 PKG=-1"}, {"RECV BRAWL SPOOF"}, {"package report refused (KOLT)"}},
	    {"KOLT PKG=10^9",
	     {Hello, Login, "KOLT PKT=1 PKG=1000000000"},
	     {"RECV BRAWL SPOOF"},
	     {"package report refused (KOLT)"}},
	    {"KOLT PKT=100000",
	     {Hello, Login, "KOLT PKT=100000 PKG=1"},
	     {"RECV BRAWL SPOOF"},
	     {"package report refused (KOLT)"}},
	    // The largest report the server takes is 1311 lines (1024 packages):
	    // the 1311th line completes it, too short, and ends the connection.
	    {"10,000 REPEAT lines",
	     {Hello, Login, "KOLT PKT=1311 PKG=1024", "%TIMES=10000% REPEAT 0123456789"},
	     {"RECV BRAWL SPOOF"},
	     {"package report refused (length)"}},
	    {"SKIP of a required package",
	     {Hello, Login, "SKIP GUID=%PKGGUID%", "JOIN"},
	     {"RECV BRAWL SPOOF"},
	     {"SKIP of required package '"}},
	    {"a second LOGIN", {Hello, Login, Login}, {}, {"LOGIN out of order, connection closed"}},
	    {"HAVE GEN=-5 then JOIN",
	     {Hello, Login, "HAVE GUID=%PKGGUID% GEN=-5", "JOIN"},
	     {},
	     {"HAVE with generation -5, connection closed"}},
	};
	for (const FCase& C : Cases)
	{
		const std::string Before = Server.Log();
		const std::string From = "127.0.0." + std::to_string(Host++);
		std::vector<std::string> Args = {"script", Address};
		Args.insert(Args.end(), C.Lines.begin(), C.Lines.end());
		Args.push_back("--");
		Args.push_back("MULTIHOME=" + From);
		const std::string Out = Probe(R, Args);
		const std::string Log = Server.Log().substr(Before.size() <= Server.Log().size() ? Before.size() : 0);
		EXPECT_TRUE(Has(Out, "RECV WELCOME LEVEL=TestMap")) << C.Name << "\n" << Out;
		for (const std::string& Line : C.ProbeHas)
			EXPECT_TRUE(Has(Out, Line)) << C.Name << ": " << Line << "\n" << Out;
		for (const std::string& Line : C.ServerHas)
			EXPECT_TRUE(Has(Log, Line)) << C.Name << ": " << Line << "\n" << Log;
		EXPECT_TRUE(ClosedFrom(Log, From)) << C.Name << "\n" << Log;
		for (const char* Line : {"Join request", "Join succeeded", "Critical: "})
			EXPECT_FALSE(Has(Log, Line)) << C.Name << ": " << Line << "\n" << Log;
		EXPECT_TRUE(Server.Alive()) << C.Name;
	}
	// The refused connection read no report line after the refusal. Lines
	// still arriving from that address afterwards reach a new connection of
	// its own, which is not logged in, so each is only ignored.
	const std::string Log = Server.Log();
	EXPECT_EQ(LinesWith(Log, "package report refused (length)").size(), 1u);
	const size_t Refused = Log.find("package report refused (length)");
	ASSERT_NE(Refused, std::string::npos);
	EXPECT_EQ(LinesWith(Log.substr(0, Refused), "Level server received: REPEAT ").size(), 1311u);
	const std::string After = Log.substr(Refused);
	EXPECT_EQ(LinesWith(After, "Level server received: REPEAT ").size(),
	          LinesWith(After, "REPEAT out of order ignored").size());
	EXPECT_EQ(LinesWith(Log, "package report refused (").size(), 5u) << "one per refused report case";

	// Joined peers: SKIP and OPENVOICE after JOIN are logged and change
	// nothing (the connection is still read); a LOGIN after JOIN closes
	// only its own connection and its player goes.
	struct FJoinedCase
	{
		const char* Line;
		const char* ServerHas;
		bool bCloses;
	};
	const FJoinedCase Joined[] = {
	    {"SKIP GUID=%PKGGUID%", "SKIP out of order ignored", false},
	    {"OPENVOICE 1", "Level server received: OPENVOICE 1", false},
	    {"LOGIN RESPONSE=0 URL=TestMap?Name=Again", "LOGIN out of order, connection closed", true},
	};
	int Name = 0;
	for (const FJoinedCase& C : Joined)
	{
		const std::string Before = Server.Log();
		const std::string Player = "Joined" + std::to_string(Name++);
		const std::string From = "127.0.0." + std::to_string(Host++);
		int Status = -1;
		const std::string Out = Probe(R,
		                              {"join", Address + "?Name=" + Player, "--send", C.Line, "--send",
		                               "BADBOY still read", "--linger", "2", "MULTIHOME=" + From},
		                              &Status);
		const std::string Log = Server.Log().substr(Before.size() <= Server.Log().size() ? Before.size() : 0);
		EXPECT_EQ(Status, 0) << C.Line << "\n" << Out;
		EXPECT_TRUE(Has(Out, "SEND ")) << C.Line << "\n" << Out;
		EXPECT_TRUE(Has(Log, "Join succeeded: " + Player)) << C.Line << "\n" << Log;
		EXPECT_TRUE(Has(Log, C.ServerHas)) << C.Line << "\n" << Log;
		EXPECT_FALSE(Has(Log, "Critical: ")) << C.Line << "\n" << Log;
		EXPECT_TRUE(Server.Alive()) << C.Line;
		// The line sent after it is read only on a connection still open.
		EXPECT_EQ(Has(Log, "[POSSIBLE CHEAT] still read"), !C.bCloses) << C.Line << "\n" << Log;
		if (C.bCloses)
		{
			EXPECT_TRUE(ClosedFrom(Log, From)) << C.Line << "\n" << Log;
			EXPECT_TRUE(Has(Log, "TestPlayerController Destroyed")) << C.Line << "\n" << Log;
		}
	}

	// After all of it a fresh probe joins.
	int Status = -1;
	const std::string Out =
	    Probe(R, {"join", Address + "?Name=Final", "MULTIHOME=127.0.0." + std::to_string(Host++)}, &Status);
	EXPECT_EQ(Status, 0) << Out;
	EXPECT_TRUE(Has(Server.Log(), "Join succeeded: Final")) << Server.Log();
	EXPECT_TRUE(Server.Alive());
	EXPECT_EQ(TreeDigest(R.Root + "/server") + TreeDigest(ZR_GAME_DIR), ServerFiles);
}

TEST(NetProbeProcess, HostilePeers)
{
	RunScenario("NetProbeProcessChild.HostilePeers");
}

// A joined probe whose link is cut (the relay loses everything a second
// after the join): the server's connection ends through its
// ConnectionTimeout (4 s here) with its log line and the player's exit,
// and the server goes on serving: a second probe joins directly.
TEST(NetProbeProcessChild, ACutLinkTimesOutAndTheServerServesOthers)
{
	FProcessRoot R;
	R.ServerIniExtra = "\n[IpDrv.TcpNetDriver]\nConnectionTimeout=4.0\n";
	const int Port = ScenarioPort();
	FServer Server(R, Port, false);
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	R.WriteIni("probe", "NetProbe.ini", 0, false);
	const pid_t Pid = Spawn(R, "probe",
	                        {ZR_NETPROBE_EXE, "join", "127.0.0.1:" + std::to_string(Port) + "?Name=Cut", "--linger",
	                         "40", "-relay=cut:1"},
	                        R.Root + "/probe.out");
	ASSERT_GT(Pid, 0);
	timespec Start;
	clock_gettime(CLOCK_MONOTONIC, &Start);
	double Joined = -1.0, TimedOut = -1.0;
	while (TimedOut < 0.0 && SecondsSince(Start) < 60.0)
	{
		const std::string Log = Server.Log();
		if (Joined < 0.0 && Has(Log, "Join succeeded: Cut"))
			Joined = SecondsSince(Start);
		if (Joined >= 0.0 && Has(Log, "Connection timed out after 4.0"))
			TimedOut = SecondsSince(Start);
		usleep(50000);
	}
	kill(Pid, SIGTERM);
	WaitStatus(Pid);
	const std::string ProbeOut = ReadFile(R.Root + "/probe.out");
	ASSERT_GE(Joined, 0.0) << ProbeOut << Server.Log();
	ASSERT_GE(TimedOut, 0.0) << Server.Log();
	// One second to the cut, four of silence, and the server's tick.
	EXPECT_GE(TimedOut - Joined, 4.5) << Server.Log();
	EXPECT_LE(TimedOut - Joined, 20.0) << Server.Log();
	EXPECT_TRUE(Has(ProbeOut, "NetProbe: relay on port ")) << ProbeOut;
	for (int i = 0; i < 100 && !Has(Server.Log(), "TestPlayerController Destroyed"); i++)
		usleep(50000);
	EXPECT_TRUE(Has(Server.Log(), "TestPlayerController Destroyed")) << Server.Log();
	EXPECT_TRUE(ClosedFrom(Server.Log(), "127.0.0.1")) << Server.Log();

	int Status = -1;
	const std::string Out = Probe(R, {"join", "127.0.0.1:" + std::to_string(Port) + "?Name=After"}, &Status, "after");
	EXPECT_EQ(Status, 0) << Out;
	EXPECT_TRUE(Has(Server.Log(), "Join succeeded: After")) << Server.Log();
	EXPECT_TRUE(Server.Alive());
	EXPECT_FALSE(Has(Server.Log(), "Critical: ")) << Server.Log();
}

TEST(NetProbeProcess, ACutLinkTimesOutAndTheServerServesOthers)
{
	RunScenario("NetProbeProcessChild.ACutLinkTimesOutAndTheServerServesOthers");
}

namespace
{
// The peak resident size of a process (VmHWM), in kB; -1 when unknown.
long PeakKb(pid_t Pid)
{
	std::istringstream In(ReadFile("/proc/" + std::to_string(Pid) + "/status"));
	std::string Line;
	while (std::getline(In, Line))
		if (Line.rfind("VmHWM:", 0) == 0)
			return atol(Line.c_str() + 6);
	return -1;
}

// A UDP socket bound to Host (any port).
int BoundSocket(const std::string& Host)
{
	const int S = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
	sockaddr_in A = {};
	A.sin_family = AF_INET;
	inet_pton(AF_INET, Host.c_str(), &A.sin_addr);
	if (S >= 0 && bind(S, reinterpret_cast<sockaddr*>(&A), sizeof(A)) != 0)
	{
		close(S);
		return -1;
	}
	return S;
}
} // namespace

// A flood from 64 source addresses of 127.0.0.0/8 while a probe stays
// joined: Datagrams datagrams of random bytes, the probe's own login
// traffic with flipped bits, truncated packets, junk of 2 KB and packets
// from new ports. Afterwards the joined probe is still connected, a new
// probe joins at once, the server's peak memory grew by less than 16 MB,
// and it logged at most a few warnings per source address (its quarantine
// kept small, so the sanitizer's own holding of freed memory is not
// counted).
//
// Found by it: the flood's HELLOs from fresh ports filled the table of
// connections that have not passed the challenge (64) for as long as each
// lasted (InitialConnectTimeout, 30 s after its last datagram), and while
// it was full every new sender was refused, the new probe too. Now the
// oldest of them gives way to a new sender once it is older than the
// grace a real client needs to answer the challenge, so the new probe
// joins within seconds.
void FloodScenario(int Datagrams)
{
	FProcessRoot R;
	R.ServerEnv = {"ASAN_OPTIONS=quarantine_size_mb=1"};
	timespec Begin;
	clock_gettime(CLOCK_MONOTONIC, &Begin);
	const int Port = ScenarioPort();
	FServer Server(R, Port, false, {}, "TestMap");
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	// The joined probe through a plain relay of the test's own, which keeps
	// the probe's first datagrams for the flood.
	ZrTest::FUdpRelay Tap;
	std::string Error;
	ASSERT_TRUE(Tap.Start(ZrTest::FRelayRules(), 0x7F000001u, Port, Error)) << Error;
	R.WriteIni("probe", "NetProbe.ini", 0, false);
	const pid_t Pid = Spawn(
	    R, "probe", {ZR_NETPROBE_EXE, "join", "127.0.0.1:" + std::to_string(Tap.Port()) + "?Name=Stays", "--linger", "90"},
	    R.Root + "/probe.out");
	ASSERT_GT(Pid, 0);
	for (int i = 0; i < 600 && !Has(Server.Log(), "Join succeeded: Stays"); i++)
		usleep(50000);
	ASSERT_TRUE(Has(Server.Log(), "Join succeeded: Stays")) << Server.Log();
	usleep(500000);
	const double JoinedAt = SecondsSince(Begin);
	const std::vector<std::string> Real = Tap.Captured();
	ASSERT_FALSE(Real.empty());
	const long PeakBefore = PeakKb(Server.Pid);
	ASSERT_GT(PeakBefore, 0);
	const size_t LogBefore = Server.Log().size();

	sockaddr_in To = {};
	To.sin_family = AF_INET;
	To.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	To.sin_port = htons(uint16_t(Port));
	std::vector<int> Sockets;
	for (int a = 0; a < 64; a++)
		Sockets.push_back(BoundSocket("127.9.0." + std::to_string(a + 1)));
	for (int S : Sockets)
		ASSERT_GE(S, 0);
	uint64_t Rand = 20261219;
	auto Next = [&]
	{
		Rand ^= Rand << 13;
		Rand ^= Rand >> 7;
		Rand ^= Rand << 17;
		return Rand;
	};
	timespec Start;
	clock_gettime(CLOCK_MONOTONIC, &Start);
	int Sent = 0;
	std::string Bytes;
	for (int i = 0; i < Datagrams && SecondsSince(Start) < 60.0; i++)
	{
		const int Kind = i % 5;
		Bytes.clear();
		if (Kind == 0)
			for (uint64_t n = 1 + Next() % 512; n; n--)
				Bytes += char(Next());
		else if (Kind == 1)
		{
			Bytes = Real[Next() % Real.size()];
			const size_t Bit = Next() % (Bytes.size() * 8);
			Bytes[Bit / 8] = char(Bytes[Bit / 8] ^ (1 << (Bit % 8)));
		}
		else if (Kind == 2)
		{
			const std::string& From = Real[Next() % Real.size()];
			Bytes = From.substr(0, Next() % From.size());
		}
		else if (Kind == 3)
			Bytes.assign(2048, char(Next()));
		int S = Sockets[size_t(i) % Sockets.size()];
		if (Kind == 4)
		{
			// The probe's first packet from a fresh port of the address.
			close(Sockets[size_t(i) % Sockets.size()]);
			S = Sockets[size_t(i) % Sockets.size()] =
			    BoundSocket("127.9.0." + std::to_string(int(size_t(i) % Sockets.size()) + 1));
			Bytes = Real[0];
		}
		if (S >= 0 &&
		    sendto(S, Bytes.data(), Bytes.size(), 0, reinterpret_cast<sockaddr*>(&To), sizeof(To)) >= 0)
			Sent++;
		// Now and then a breath, so the flood reaches the server rather
		// than the socket buffers' floor.
		if (i % 2000 == 1999)
			usleep(2000);
	}
	for (int S : Sockets)
		if (S >= 0)
			close(S);
	const double FloodSeconds = SecondsSince(Start);
	usleep(2000000);
	EXPECT_GE(Sent, Datagrams * 95 / 100);
	EXPECT_TRUE(Server.Alive());
	const long PeakAfter = PeakKb(Server.Pid);

	// The joined probe is still there, and a new one joins.
	int ProbeStatus = -1;
	{
		int Status = 0;
		if (waitpid(Pid, &Status, WNOHANG) == Pid)
			ProbeStatus = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
	}
	EXPECT_EQ(ProbeStatus, -1) << ReadFile(R.Root + "/probe.out");
	int Status = -1;
	timespec LaterStart;
	clock_gettime(CLOCK_MONOTONIC, &LaterStart);
	const std::string Out = Probe(R, {"join", "127.0.0.1:" + std::to_string(Port) + "?Name=Later"}, &Status, "later");
	const double LaterSeconds = SecondsSince(LaterStart);
	EXPECT_EQ(Status, 0) << Out;
	// A join takes a few seconds under the sanitizer; waiting for the
	// flood's connections to lapse took 25 s more.
	EXPECT_LT(LaterSeconds, 15.0) << Out;
	if (ProbeStatus < 0)
	{
		kill(Pid, SIGTERM);
		WaitStatus(Pid);
	}
	const std::string Log = Server.Log();
	const std::string During = Log.substr(LogBefore < Log.size() ? LogBefore : Log.size());
	EXPECT_TRUE(Has(Log, "Join succeeded: Later")) << During.substr(0, 20000);
	EXPECT_FALSE(Has(Log, "Critical: "));
	EXPECT_FALSE(ClosedFrom(During.substr(0, During.find("Later")), "127.0.0.1")) << During.substr(0, 20000);
	ASSERT_GT(PeakAfter, 0);
	EXPECT_LT(PeakAfter - PeakBefore, 16 * 1024) << PeakBefore << " kB before, " << PeakAfter << " kB after";
	// Warnings: a few per source address at most.
	for (int a = 0; a < 64; a++)
	{
		const std::string Host = "127.9.0." + std::to_string(a + 1) + ":";
		size_t Warnings = 0;
		for (const std::string& Line : LinesWith(During, "Warning: "))
			Warnings += Has(Line, Host) ? 1 : 0;
		EXPECT_LE(Warnings, 5u) << Host << "\n" << During.substr(0, 20000);
	}
	EXPECT_TRUE(Has(During, "connections have not passed the challenge: the oldest give way to new senders"))
	    << During.substr(0, 20000);
	printf("flood: joined after %.1f s; %i datagrams in %.1f s; the new join took %.1f s (%.1f s in all); server "
	       "peak %ld kB before, %ld kB after; %zu log bytes\n",
	       JoinedAt, Sent, FloodSeconds, LaterSeconds, SecondsSince(Start), PeakBefore, PeakAfter, During.size());
}

// 200,000 datagrams: since the full table gives way, the whole scenario
// takes about 15 s (it took 90 s while the flood's connections locked the
// new probe out).
TEST(NetProbeProcessChild, AFloodLeavesTheServerServing)
{
	FloodScenario(200000);
}

TEST(NetProbeHostile, AFloodLeavesTheServerServing)
{
	RunScenario("NetProbeProcessChild.AFloodLeavesTheServerServing");
}

namespace
{
// The mean tick times (ms) of the server's load lines in Log, and the sum
// of their dropped calls.
struct FLoadLines
{
	std::vector<double> MeanMs;
	long Dropped = 0;
};
FLoadLines ReadLoadLines(const std::string& Log)
{
	FLoadLines Out;
	for (const std::string& Line : LinesWith(Log, "NetLoad: "))
	{
		const size_t Mean = Line.find("tick mean ");
		const size_t Dropped = Line.find("bytes out/s; ");
		if (Mean != std::string::npos)
			Out.MeanMs.push_back(atof(Line.c_str() + Mean + 10));
		if (Dropped != std::string::npos)
			Out.Dropped += atol(Line.c_str() + Dropped + 13);
	}
	return Out;
}
} // namespace

// A client that sends replicated calls as fast as its link takes them is
// held to the server's budget (50 a second here): the calls beyond it are
// dropped and counted in the server's load lines, with one warning for
// the connection; the server's tick stays within twice its cost before
// the flood (the same server, both clients joined); and another client's
// calls, made during the flood, still arrive, each once and in order.
TEST(NetProbeProcessChild, ACallFloodIsHeldToItsBudget)
{
	FProcessRoot R;
	R.ServerIniExtra = "\n[IpDrv.TcpNetDriver]\nMaxClientCallsPerSecond=50\nLoadReportPeriod=1.0\n";
	const int Port = ScenarioPort();
	FServer Server(R, Port, false);
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	const std::string Address = "127.0.0.1:" + std::to_string(Port);
	// A quiet client first, then the flooder: the quiet cost is that of
	// the two joined, from the flooder's join until its flood begins.
	R.WriteIni("caller", "NetProbe.ini", 0, false);
	const pid_t Caller = Spawn(R, "caller",
	                           {ZR_NETPROBE_EXE, "join", Address + "?Name=Caller", "--linger", "30",
	                            "MULTIHOME=127.0.0.3"},
	                           R.Root + "/caller.out");
	ASSERT_GT(Caller, 0);
	for (int i = 0; i < 400 && !Has(Server.Log(), "Join succeeded: Caller"); i++)
		usleep(50000);
	ASSERT_TRUE(Has(Server.Log(), "Join succeeded: Caller")) << Server.Log();
	// The flood lasts until the second client below is done and at least
	// FloodAtLeast seconds, at most a minute: on a loaded machine that
	// client's start and join take longer than any fixed flood.
	const double FloodAtLeast = 8.0;
	const std::string FloodStop = R.Root + "/flood.stop";
	R.WriteIni("flooder", "NetProbe.ini", 0, false);
	const pid_t Flooder = Spawn(R, "flooder",
	                            {ZR_NETPROBE_EXE, "join", Address + "?Name=Flooder", "--flood-calls", "60",
	                             "--flood-until", FloodStop, "MULTIHOME=127.0.0.2"},
	                            R.Root + "/flooder.out");
	ASSERT_GT(Flooder, 0);
	for (int i = 0; i < 400 && !Has(Server.Log(), "Join succeeded: Flooder"); i++)
		usleep(50000);
	const size_t QuietFrom = Server.Log().size();
	for (int i = 0; i < 400 && !Has(ReadFile(R.Root + "/flooder.out"), "flood of calls begins"); i++)
		usleep(50000);
	const std::string FloodOut = ReadFile(R.Root + "/flooder.out");
	ASSERT_TRUE(Has(FloodOut, "flood of calls begins")) << FloodOut << Server.Log();
	timespec FloodBegan;
	clock_gettime(CLOCK_MONOTONIC, &FloodBegan);
	const std::string AtFlood = Server.Log();
	const FLoadLines Quiet = ReadLoadLines(AtFlood.substr(QuietFrom < AtFlood.size() ? QuietFrom : AtFlood.size()));
	// During the flood another client joins and makes five calls.
	int Status = -1;
	const std::string CallerOut = Probe(R, {"join", Address + "?Name=Second", "--call", "5", "MULTIHOME=127.0.0.4"},
	                                    &Status, "second");
	EXPECT_EQ(Status, 0) << CallerOut;
	EXPECT_FALSE(Has(ReadFile(R.Root + "/flooder.out"), "flood of calls ends")) << "the calls were not made during the flood";
	while (SecondsSince(FloodBegan) < FloodAtLeast)
		usleep(100000);
	std::ofstream(FloodStop) << "stop\n";
	EXPECT_EQ(WaitStatus(Flooder), 0) << ReadFile(R.Root + "/flooder.out");
	kill(Caller, SIGTERM);
	WaitStatus(Caller);
	EXPECT_FALSE(Has(ReadFile(R.Root + "/caller.out"), "closed the connection")) << ReadFile(R.Root + "/caller.out");
	const std::string Log = Server.Log();
	const std::string During = Log.substr(AtFlood.size());
	const FLoadLines Flood = ReadLoadLines(During);

	// The second client's calls, in order, each once.
	// The flood's calls move to (0, 0, -k), the second client's to (16k, 0, 0).
	std::vector<std::string> Moves;
	long Taken = 0;
	for (const std::string& Line : LinesWith(Log, "ServerMoveTo "))
	{
		if (atof(Line.c_str() + 13) != 0.0)
			Moves.push_back(Line);
		else
			Taken++;
	}
	ASSERT_EQ(Moves.size(), 5u) << During.substr(0, 20000);
	for (size_t k = 0; k < Moves.size(); k++)
		EXPECT_EQ(atof(Moves[k].c_str() + 13), 16.0 * double(k + 1)) << Moves[k];
	// The flooder made far more calls than its budget; the server took about
	// 50 a second (plus the first second's worth) and dropped the rest.
	const std::string FloodEnd = ReadFile(R.Root + "/flooder.out");
	const size_t Made = FloodEnd.find("flood of calls ends: ");
	ASSERT_NE(Made, std::string::npos) << FloodEnd;
	const long Calls = atol(FloodEnd.c_str() + Made + 21);
	const size_t In = FloodEnd.find(" calls in ", Made);
	ASSERT_NE(In, std::string::npos) << FloodEnd;
	const double Seconds = atof(FloodEnd.c_str() + In + 10);
	EXPECT_GE(Seconds, FloodAtLeast - 0.5) << FloodEnd;
	EXPECT_GT(Calls, long(4 * Seconds * 50)) << FloodEnd;
	EXPECT_LE(Taken, long(50 * (Seconds + 2) + 50)) << "taken " << Taken << " of " << Calls;
	EXPECT_GE(Taken, long(50 * Seconds / 2)) << "taken " << Taken << " of " << Calls;
	EXPECT_GT(Flood.Dropped, Calls / 2) << During.substr(0, 20000);
	EXPECT_EQ(LinesWith(Log, "more than 50 replicated calls a second").size(), 1u) << During.substr(0, 20000);
	// The tick.
	ASSERT_FALSE(Quiet.MeanMs.empty()) << AtFlood;
	ASSERT_GE(Flood.MeanMs.size(), 4u) << During.substr(0, 20000);
	// A quiet tick is well under a millisecond, where a busy machine's noise
	// alone can double it: the flood may add that noise, and otherwise no more
	// than the quiet tick again.
	EXPECT_LE(Mean(Flood.MeanMs), 2.0 * Mean(Quiet.MeanMs) + 2.0) << "quiet " << Mean(Quiet.MeanMs) << " ms";
	EXPECT_FALSE(Has(Log, "Critical: "));
	EXPECT_TRUE(Server.Alive());
	printf("call flood: %ld calls made, %ld taken, %ld dropped; tick mean %.2f ms quiet, %.2f ms in the flood\n",
	       Calls, Taken, Flood.Dropped, Mean(Quiet.MeanMs), Mean(Flood.MeanMs));
}

TEST(NetProbeHostile, ACallFloodIsHeldToItsBudget)
{
	RunScenario("NetProbeProcessChild.ACallFloodIsHeldToItsBudget");
}

// Timed moves judged by the server's speed-hack check (TestGame names the
// player's replication info "Probe"; the server's own player defaults name
// "Tester"). Moves claiming the time that passed are all accepted; moves
// claiming half as much again gain about 0.02 s each (0.15 claimed, 1.1 ×
// 0.1 allowed, 0.02 slack; more when a loaded probe calls late) until the
// margin passes the limit of 0.25 near the 14th move: that move logs the
// speed hack once and every later one is refused without another line. The first move also logs the server's
// GetDefaultURL("Name") and its GETPING answer.
TEST(NetProbeProcessChild, TimedMovesMeetTheSpeedHackCheck)
{
	FProcessRoot R;
	R.ServerIniExtra = "\n[TestGame.TestGame]\nbTestTravel=True\n";
	const int Port = ScenarioPort();
	ASSERT_EQ(system(("mkdir -p '" + R.User("server") + "'").c_str()), 0);
	std::ofstream(R.User("server") + "User.ini") << "[DefaultPlayer]\nName=Tester\n";
	FServer Server(R, Port, false);
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	const std::string Address = "127.0.0.1:" + std::to_string(Port);
	struct FCase
	{
		const char* Factor;
		bool bHack;
	} Cases[] = {{"1.0", false}, {"1.5", true}};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Factor);
		const size_t From = Server.Log().size();
		int Status = -1;
		const std::string Out =
		    Probe(R, {"join", Address + "?Name=Probe", "--moves", "20", C.Factor}, &Status, "probe");
		EXPECT_EQ(Status, 0) << Out;
		EXPECT_TRUE(Has(Out, "NetProbe: move 20 claims")) << Out;
		// Each move's line, in order, and where the speed-hack line falls.
		std::vector<std::string> Moves;
		int HackLines = 0, HackAfter = -1;
		for (int Wait = 0; Wait < 100; Wait++)
		{
			Moves.clear();
			HackLines = 0;
			std::istringstream In(Server.Log().substr(From));
			std::string Line;
			while (std::getline(In, Line))
			{
				if (Has(Line, "move accepted") || Has(Line, "move refused"))
					Moves.push_back(Has(Line, "accepted") ? "accepted" : "refused");
				if (Has(Line, "Possible speed hack by "))
				{
					HackLines++;
					HackAfter = int(Moves.size());
					EXPECT_TRUE(Has(Line, "Possible speed hack by Probe")) << Line;
				}
			}
			if (Moves.size() >= 20)
				break;
			usleep(50000);
		}
		const std::string Log = Server.Log().substr(From);
		ASSERT_EQ(Moves.size(), 20u) << Log;
		if (!C.bHack)
		{
			EXPECT_EQ(HackLines, 0) << Log;
			for (const std::string& M : Moves)
				EXPECT_EQ(M, "accepted") << Log;
		}
		else
		{
			ASSERT_EQ(HackLines, 1) << Log;
			// The refused move is the one whose line follows the hack's.
			EXPECT_GE(HackAfter, 6) << Log;
			EXPECT_LE(HackAfter, 18) << Log;
			for (int i = 0; i < int(Moves.size()); i++)
				EXPECT_EQ(Moves[i], i < HackAfter ? "accepted" : "refused") << i << "\n" << Log;
		}
		EXPECT_TRUE(Has(Log, "ServerTimedMove Name=Tester")) << Log;
		const size_t Ping = Log.find("ServerTimedMove GETPING=");
		ASSERT_NE(Ping, std::string::npos) << Log;
		EXPECT_GE(atoi(Log.c_str() + Ping + strlen("ServerTimedMove GETPING=")), 5) << Log;
	}
	Server.Stop();
	EXPECT_EQ(Server.ExitStatus, 0);
	EXPECT_FALSE(Has(Server.Log(), "Critical: ")) << Server.Log();
}

TEST(NetProbeProcess, TimedMovesMeetTheSpeedHackCheck)
{
	RunScenario("NetProbeProcessChild.TimedMovesMeetTheSpeedHackCheck");
}
