// End to end: the dedicated server and the probe as real processes over
// UDP. Each scenario runs in a private network namespace when one can be
// made (unshare -n, or -rn without privileges, with the loopback brought
// up), otherwise on 127.0.0.1 with a free port.
#include "ChildTests.h"
#include "SpeechSupport.h"
#include "TestSupport.h"
#include "UdpRelay.h"
#include "WaveAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
using ZrTest::ReadFile;

bool Has(const std::string& Text, const std::string& Part)
{
	return Text.find(Part) != std::string::npos;
}

// The parts of the lines of Text from Prefix on, in order.
std::vector<std::string> LinesWith(const std::string& Text, const std::string& Prefix)
{
	std::vector<std::string> Out;
	std::istringstream In(Text);
	std::string Line;
	while (std::getline(In, Line))
	{
		const size_t At = Line.find(Prefix);
		if (At != std::string::npos)
			Out.push_back(Line.substr(At));
	}
	return Out;
}

// What a shell command writes to its standard output; its status in
// *Status when asked.
std::string CommandOutput(const std::string& Cmd, int* Status = nullptr)
{
	std::string Out;
	FILE* P = popen(Cmd.c_str(), "r");
	if (!P)
		return Out;
	char Buf[4096];
	size_t Got;
	while ((Got = fread(Buf, 1, sizeof(Buf), P)) > 0)
		Out.append(Buf, Got);
	const int S = pclose(P);
	if (Status)
		*Status = S;
	return Out;
}

// The names in a folder, one a line, sorted.
std::string ListFolder(const std::string& Dir)
{
	return CommandOutput("ls -1 '" + Dir + "' 2>/dev/null");
}

// Whether the server's log says it closed the connection from the source
// address Host (the closing peer learns of it only by its timeout).
bool ClosedFrom(const std::string& Log, const std::string& Host)
{
	for (const std::string& Line : LinesWith(Log, "Close "))
		if (Has(Line, " " + Host + ":"))
			return true;
	return false;
}

// Every file under Dir but the logs, with its digest, one a line, sorted.
std::string TreeDigest(const std::string& Dir)
{
	return CommandOutput("cd '" + Dir + "' 2>/dev/null && find . -type f ! -name '*.log' | sort | xargs -r md5sum");
}

// The permission bits of a file, -1 when it is missing.
int FileMode(const std::string& Path)
{
	struct stat St;
	return stat(Path.c_str(), &St) == 0 ? int(St.st_mode & 0777) : -1;
}

// Seconds since Start.
double SecondsSince(const timespec& Start)
{
	timespec Now;
	clock_gettime(CLOCK_MONOTONIC, &Now);
	return double(Now.tv_sec - Start.tv_sec) + double(Now.tv_nsec - Start.tv_nsec) * 1e-9;
}

// A UDP port nobody uses on 127.0.0.1 right now.
int FreePort()
{
	return ZrTest::FLoopbackSocket().Port;
}

// Changes one byte of a package file in place, its size and summary (so its
// GUID) kept: the top bit of the first name's flags, a bit the loader does
// not read, which the package's quick digest covers. False when the file
// is not laid out as expected.
bool FlipPackageByte(const std::string& Path)
{
	std::string Bytes = ReadFile(Path);
	if (Bytes.size() < 20)
		return false;
	const unsigned char* B = reinterpret_cast<const unsigned char*>(Bytes.data());
	const size_t NameOffset = size_t(B[16]) | size_t(B[17]) << 8 | size_t(B[18]) << 16 | size_t(B[19]) << 24;
	// The first name: a one-byte length (below 64, terminator included),
	// its characters, then four bytes of flags.
	if (NameOffset + 1 > Bytes.size() || B[NameOffset] == 0 || B[NameOffset] >= 64)
		return false;
	const size_t FlagsTop = NameOffset + 1 + B[NameOffset] + 3;
	if (FlagsTop >= Bytes.size())
		return false;
	Bytes[FlagsTop] = char(Bytes[FlagsTop] ^ 0x80);
	std::ofstream(Path, std::ios::binary | std::ios::trunc) << Bytes;
	return ReadFile(Path) == Bytes;
}

// A temporary root with a home for the server and one for the probe.
class FProcessRoot
{
public:
	std::string Root;
	FProcessRoot()
	{
		char Template[] = "/tmp/zrprobeXXXXXX";
		if (mkdtemp(Template))
			Root = Template;
	}
	~FProcessRoot()
	{
		if (!Root.empty() && system(("rm -rf '" + Root + "'").c_str()) != 0)
			ADD_FAILURE() << "cannot remove " << Root;
	}
	std::string User(const std::string& Who) const { return Root + "/" + Who + "/xdg/zarnak-korrin/System/"; }
	// Whether the server's ini names the ServerOnly folder and NetFixture.
	bool bServerOnly = false;
	// The server's HTTP download address (empty: none) and the probes'
	// own redirect address (empty: none).
	std::string HttpParams;
	std::string ClientRedirect;
	// Whether the server spawns NetFixtureActor, and whether the probe finds
	// NetFixture itself (then it needs no download).
	bool bFixtureActor = false;
	bool bProbeServerOnly = false;
	// Whether the server reads console lines on its standard input.
	bool bServerStdin = false;
	// A line added to the server's ServerActors.
	std::string ServerActor;
	// Lines added to the server's ini, and to its environment.
	std::string ServerIniExtra;
	std::vector<std::string> ServerEnv;
	static void AddServerOnly(std::string& Ini)
	{
		auto After = [&](const std::string& Line, const std::string& Added)
		{
			const size_t At = Ini.find("\n" + Line + "\n");
			if (At != std::string::npos)
				Ini.insert(At + Line.size() + 2, Added + "\n");
		};
		After("Paths=../System/*.q", "Paths=../ServerOnly/*.q");
		After("ServerPackages=Engine", "ServerPackages=NetFixture");
	}
	// The main ini of Who (Korrin.ini or NetProbe.ini): the install's
	// Default.ini with the port, the UDP driver and the game password, and
	// an empty Suppress list: these tests read the replication's and the
	// loader's lines (DevNetTraffic, DevLoad), which Default.ini keeps out
	// of the log.
	bool WriteIni(const std::string& Who, const std::string& Name, int Port, bool bPassword) const
	{
		std::string Ini;
		{
			std::istringstream In(ReadFile(std::string(ZR_GAME_DIR) + "/System/Default.ini"));
			for (std::string L; std::getline(In, L);)
				if (L.rfind("Suppress=", 0) != 0)
					Ini += L + (L == "[Core.System]" ? "\nSuppress=\n" : "\n");
		}
		auto Replace = [&](const std::string& Key, const std::string& Value)
		{
			const size_t At = Ini.find("\n" + Key + "=");
			if (At == std::string::npos)
				return;
			const size_t End = Ini.find('\n', At + 1);
			Ini.replace(At + 1, End - At - 1, Key + "=" + Value);
		};
		Replace("Port", std::to_string(Port));
		Replace("NetworkDevice", "IpDrv.TcpNetDriver");
		if (Who == "server" && bServerStdin)
			Replace("ServerReadsStdin", "True");
		if (bPassword)
			Ini += "\n[TestGame.TestGame]\nGamePassword=secret\n";
		// The server alone finds the ServerOnly folder (NetFixture) and
		// sends its package to every client.
		if (Who == "server" && bServerOnly)
			AddServerOnly(Ini);
		// The server names the HTTP download manager first.
		if (Who == "server" && !HttpParams.empty())
		{
			const std::string Line = "\nDownloadManagers=Engine.ChannelDownload\n";
			const size_t At = Ini.find(Line);
			if (At != std::string::npos)
				Ini.insert(At + 1, "DownloadManagers=IpDrv.HTTPDownload\n");
			Ini += "\n[IpDrv.HTTPDownload]\nDownloadParams=" + HttpParams + "\nUseCompression=True\n";
		}
		if (Who != "server" && !ClientRedirect.empty())
			Ini += "\n[IpDrv.TcpNetDriver]\nClientRedirectURLs=" + ClientRedirect + "\n";
		if (Who == "server" && bFixtureActor)
		{
			const size_t At = Ini.find("\nServerActors=");
			if (At != std::string::npos)
				Ini.insert(At + 1, "ServerActors=NetFixture.NetFixtureActor\n");
		}
		if (Who == "server" && !ServerActor.empty())
		{
			const size_t At = Ini.find("\nServerActors=");
			if (At != std::string::npos)
				Ini.insert(At + 1, "ServerActors=" + ServerActor + "\n");
		}
		if (Who == "server")
			Ini += ServerIniExtra;
		if (Who == "probe" && bProbeServerOnly)
		{
			const size_t At = Ini.find("\nPaths=../System/*.q\n");
			if (At != std::string::npos)
				Ini.insert(At + 1, "Paths=../ServerOnly/*.q\n");
		}
		const std::string Dir = User(Who);
		if (system(("mkdir -p '" + Dir + "' && chmod 700 '" + Dir + "'").c_str()) != 0)
			return false;
		std::ofstream(Dir + Name) << Ini;
		return true;
	}
};

// Starts a program with HOME and XDG_DATA_HOME in Who's folder, SDL's
// dummy video driver unless Extra (more environment) names another.
pid_t Spawn(const FProcessRoot& R, const std::string& Who, const std::vector<std::string>& Words,
            const std::string& Stdout, const std::vector<std::string>& Extra = {}, int Stdin = -1)
{
	std::vector<std::string> Env = {"HOME=" + R.Root + "/" + Who + "/home",
	                                "XDG_DATA_HOME=" + R.Root + "/" + Who + "/xdg", "PATH=/usr/bin:/bin"};
	bool bVideo = false;
	for (const std::string& E : Extra)
		bVideo = bVideo || E.rfind("SDL_VIDEODRIVER=", 0) == 0;
	if (!bVideo)
		Env.push_back("SDL_VIDEODRIVER=dummy");
	Env.insert(Env.end(), Extra.begin(), Extra.end());
	std::vector<char*> Envp;
	for (std::string& E : Env)
		Envp.push_back(E.data());
	Envp.push_back(nullptr);
	std::vector<std::string> W = Words;
	std::vector<char*> Argv;
	for (std::string& A : W)
		Argv.push_back(A.data());
	Argv.push_back(nullptr);
	posix_spawn_file_actions_t Actions;
	posix_spawn_file_actions_init(&Actions);
	posix_spawn_file_actions_addopen(&Actions, 1, Stdout.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
	if (Stdin >= 0)
		posix_spawn_file_actions_adddup2(&Actions, Stdin, 0);
	pid_t Pid = 0;
	const int Rc = posix_spawn(&Pid, Argv[0], &Actions, nullptr, Argv.data(), Envp.data());
	posix_spawn_file_actions_destroy(&Actions);
	return Rc == 0 ? Pid : -1;
}

int WaitStatus(pid_t Pid)
{
	int Status = 0;
	if (waitpid(Pid, &Status, 0) != Pid)
		return -1;
	return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
}

// A running dedicated server on TestMap (or the map named).
class FServer
{
public:
	const FProcessRoot& R;
	pid_t Pid = -1;
	int Port;
	FServer(const FProcessRoot& InR, int InPort, bool bPassword, std::vector<std::string> Extra = {},
	        const std::string& Map = "TestMap")
	    : R(InR), Port(InPort)
	{
		if (!R.WriteIni("server", "Korrin.ini", Port, bPassword))
			return;
		std::vector<std::string> Words = {ZR_KORRIN_EXE, "SERVER", Map, "-log"};
		Words.insert(Words.end(), Extra.begin(), Extra.end());
		int Pipe[2] = {-1, -1};
		if (R.bServerStdin && pipe2(Pipe, O_CLOEXEC) == 0)
			StdinWrite = Pipe[1];
		Pid = Spawn(R, "server", Words, R.Root + "/server.out", R.ServerEnv, Pipe[0]);
		if (Pipe[0] >= 0)
			close(Pipe[0]);
		for (int i = 0; i < 300 && !Has(Log(), "Game engine initialized") && !Has(Log(), "Critical: "); i++)
			usleep(100000);
	}
	~FServer()
	{
		Stop();
		if (StdinWrite >= 0)
			close(StdinWrite);
	}
	// Writes a console line to the server's standard input.
	bool Command(const std::string& Line) const
	{
		const std::string Text = Line + "\n";
		return StdinWrite >= 0 && write(StdinWrite, Text.data(), Text.size()) == ssize_t(Text.size());
	}
	int StdinWrite = -1;
	std::string Log() const { return ReadFile(R.User("server") + "Korrin.log"); }
	bool Alive() const { return Pid > 0 && kill(Pid, 0) == 0; }
	// The exit status of the last Stop (-1 before it).
	int ExitStatus = -1;
	void Stop()
	{
		if (Pid > 0)
		{
			kill(Pid, SIGTERM);
			ExitStatus = WaitStatus(Pid);
			Pid = -1;
		}
	}
};

// Runs the probe to its end; its standard output.
std::string Probe(const FProcessRoot& R, std::vector<std::string> Args, int* Status = nullptr,
                  const std::string& Who = "probe")
{
	R.WriteIni(Who, "NetProbe.ini", 0, false);
	std::vector<std::string> Words = {ZR_NETPROBE_EXE};
	Words.insert(Words.end(), Args.begin(), Args.end());
	const std::string Out = R.Root + "/" + Who + ".out";
	const pid_t Pid = Spawn(R, Who, Words, Out);
	const int S = Pid > 0 ? WaitStatus(Pid) : -1;
	if (Status)
		*Status = S;
	return ReadFile(Out);
}

// Whether a private network namespace can be made here.
bool CanUnshare(std::string& Prefix)
{
	for (const char* Flags : {"-n", "-rn"})
		if (system((std::string("unshare ") + Flags + " sh -c 'ip link set lo up' >/dev/null 2>&1").c_str()) == 0)
		{
			Prefix = std::string("unshare ") + Flags + " sh -c 'ip link set lo up && exec \"$0\" \"$@\"' ";
			return true;
		}
	return false;
}

// Runs a child scenario in a private network namespace when possible,
// else directly on 127.0.0.1, in a fresh copy of this program either way;
// its output and status. The child is a plain Google Test run: it passed
// when it ended with 0 and reported its one test passed (a child that
// cannot do its part here says why and is skipped).
std::string RunScenarioOutput(const char* Child, int& Status)
{
	std::string Prefix;
	const bool bNamespace = !getenv("ZR_PROBE_NO_UNSHARE") && CanUnshare(Prefix);
	char Self[4096];
	const ssize_t N = readlink("/proc/self/exe", Self, sizeof(Self) - 1);
	Status = -1;
	if (N <= 0)
		return "cannot read /proc/self/exe";
	Self[N] = 0;
	const std::string Cmd =
	    (bNamespace ? "ZR_PROBE_IN_NAMESPACE=1 " + Prefix : std::string()) + "'" + std::string(Self) +
	    "' --gtest_filter=" + Child +
	    " > /tmp/zrprobe-child.$$ 2>&1; S=$?; cat /tmp/zrprobe-child.$$; rm -f /tmp/zrprobe-child.$$; exit $S";
	FILE* P = popen(Cmd.c_str(), "r");
	if (!P)
		return "cannot start the child";
	std::string Out;
	char Buf[4096];
	size_t Got;
	while ((Got = fread(Buf, 1, sizeof(Buf), P)) > 0)
		Out.append(Buf, Got);
	Status = pclose(P);
	return Out;
}

void RunScenario(const char* Child)
{
	int S = -1;
	const std::string Out = RunScenarioOutput(Child, S);
	if (Has(Out, "[  SKIPPED ] 1 test"))
		GTEST_SKIP() << Out;
	EXPECT_TRUE(WIFEXITED(S) && WEXITSTATUS(S) == 0) << Out;
	EXPECT_TRUE(Has(Out, "[  PASSED  ] 1 test")) << Out;
}

// The port: the ini's own in a private namespace, else a free one.
int ScenarioPort()
{
	return getenv("ZR_PROBE_IN_NAMESPACE") ? 7777 : FreePort();
}
} // namespace

TEST(NetProbeProcessChild, JoinWithPassword)
{
	FProcessRoot R;
	const int Port = ScenarioPort();
	FServer Server(R, Port, true);
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	int Status = -1;
	const std::string Out =
	    Probe(R, {"join", "127.0.0.1:" + std::to_string(Port) + "?Name=Probe?Password=secret"}, &Status);
	Server.Stop();
	const std::string Log = Server.Log();
	EXPECT_EQ(Status, 0) << Out;
	EXPECT_TRUE(Has(Out, "PendingLevel received: CHALLENGE VER=3183 ")) << Out;
	EXPECT_TRUE(Has(Out, "PendingLevel received: USES GUID=")) << Out;
	EXPECT_TRUE(Has(Out, "Welcomed by server: WELCOME LEVEL=TestMap")) << Out;
	EXPECT_TRUE(Has(Out, "LoadMap: ")) << Out;
	EXPECT_TRUE(Has(Out, "NetProbe: joined TestMap")) << Out;
	EXPECT_TRUE(Has(Log, "Client netspeed is ")) << Log;
	EXPECT_TRUE(Has(Log, "Login request: ")) << Log;
	EXPECT_TRUE(Has(Log, "?PASSWORD=XXXXX")) << Log;
	EXPECT_TRUE(Has(Log, "Join succeeded: Probe")) << Log;
	EXPECT_TRUE(Has(Log, "TestGame PostLogin")) << Log;
	EXPECT_FALSE(Has(Log, "secret")) << Log;
	EXPECT_FALSE(Has(Out, "secret")) << Out;
	EXPECT_FALSE(Has(ReadFile(R.User("probe") + "NetProbe.log"), "secret"));
	// One USES line per entry of the server's package map.
	size_t Uses = 0;
	for (size_t At = Out.find("PendingLevel received: USES "); At != std::string::npos;
	     At = Out.find("PendingLevel received: USES ", At + 1))
		Uses++;
	EXPECT_GE(Uses, 3u) << Out;
}

// The mutators the game's URL lists join its chain; the one that asks for
// its package to reach clients is announced after the game's package, the
// other stays server-side.
TEST(NetProbeProcessChild, JoinAnnouncesFlaggedMutatorPackages)
{
	FProcessRoot R;
	const int Port = ScenarioPort();
	FServer Server(R, Port, false, {}, "TestMap?Mutator=MutatorSent.SentMutator,MutatorQuiet.QuietMutator");
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	int Status = -1;
	const std::string Out = Probe(R, {"join", "127.0.0.1:" + std::to_string(Port) + "?Name=Probe"}, &Status);
	Server.Stop();
	EXPECT_EQ(Status, 0) << Out;
	std::vector<std::string> Packages;
	const std::string Uses = "PendingLevel received: USES ";
	for (size_t At = Out.find(Uses); At != std::string::npos; At = Out.find(Uses, At + 1))
	{
		const size_t Pkg = Out.find(" PKG=", At);
		if (Pkg != std::string::npos)
			Packages.push_back(Out.substr(Pkg + 5, Out.find(' ', Pkg + 5) - Pkg - 5));
	}
	auto IndexOf = [&](const std::string& Name) -> long
	{
		for (size_t i = 0; i < Packages.size(); i++)
			if (Packages[i] == Name)
				return long(i);
		return -1;
	};
	for (const char* Name : {"TestMap", "Core", "Engine", "TestGame"})
	{
		EXPECT_GE(IndexOf(Name), 0) << Name << "\n" << Out;
		EXPECT_LT(IndexOf(Name), IndexOf("MutatorSent")) << Name << "\n" << Out;
	}
	ASSERT_FALSE(Packages.empty()) << Out;
	EXPECT_EQ(Packages.back(), "MutatorSent") << Out;
	EXPECT_EQ(IndexOf("MutatorQuiet"), -1) << Out;
	EXPECT_TRUE(Has(Server.Log(), "Mutator=MutatorSent.SentMutator,MutatorQuiet.QuietMutator")) << Server.Log();
}

// A refused login ends the probe with its failure status, not a crash at
// exit: the pending level's driver and its still-open connection go down
// together when the connect fails.
TEST(NetProbeProcessChild, JoinWithWrongPassword)
{
	FProcessRoot R;
	const int Port = ScenarioPort();
	FServer Server(R, Port, true);
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	const std::string Address = "127.0.0.1:" + std::to_string(Port);
	for (const char* Options : {"?Name=Probe", "?Name=Probe?Password=wrong"})
	{
		int Status = -1;
		const std::string Out = Probe(R, {"join", Address + Options}, &Status);
		EXPECT_EQ(Status, 1) << Options << "\n" << Out;
		EXPECT_TRUE(Has(Out, "FAILCODE")) << Options << "\n" << Out;
		EXPECT_TRUE(Has(Out, "NetProbe: the connect failed")) << Options << "\n" << Out;
		EXPECT_TRUE(Has(Out, "Object subsystem successfully closed.")) << Options << "\n" << Out;
	}
	EXPECT_TRUE(Server.Alive());
}

TEST(NetProbeProcessChild, RefusalsAndTampering)
{
	FProcessRoot R;
	const int Port = ScenarioPort();
	FServer Server(R, Port, true);
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	const std::string Address = "127.0.0.1:" + std::to_string(Port);
	int Host = 2;
	auto Script = [&](std::vector<std::string> Lines)
	{
		std::vector<std::string> Args = {"script", Address};
		Args.insert(Args.end(), Lines.begin(), Lines.end());
		Args.push_back("--");
		Args.push_back("MULTIHOME=127.0.0." + std::to_string(Host++));
		return Probe(R, Args);
	};
	std::string Out = Script({"HELLO REVISION=0 MINVER=3140 VER=3139"});
	EXPECT_TRUE(Has(Out, "RECV UPGRADE MINVER=3140 VER=3183")) << Out;
	// What a client makes of that UPGRADE: Engine.int's ServerOutdated.
	EXPECT_TRUE(Has(Out, "NetProbe: The server runs an older version of the game (ServerOutdated)")) << Out;
	Out = Script({"HELLO"});
	EXPECT_TRUE(Has(Out, "RECV UPGRADE MINVER=3140 VER=3183")) << Out;
	Out = Script({"HELLO VER=4000 MINVER=3100"});
	EXPECT_TRUE(Has(Out, "RECV CHALLENGE VER=3183 ")) << Out;
	Out = Script({"HELLO REVISION=0 MINVER=3140 VER=3183", "LOGIN RESPONSE=1 URL=TestMap?Name=X"});
	EXPECT_TRUE(Has(Out, "RECV FAILCODE CHALLENGE")) << Out;
	EXPECT_TRUE(Has(Server.Log(), " failed CHALLENGE.")) << Server.Log();
	Out = Script(
	    {"HELLO REVISION=0 MINVER=3140 VER=3183", "LOGIN RESPONSE=%RESPONSE% URL=TestMap?Name=X?Password=wrong"});
	EXPECT_TRUE(Has(Out, "RECV FAILCODE WRONGPW")) << Out;
	EXPECT_TRUE(Has(Server.Log(), "PreLogin failure: (WRONGPW) (Wrong game password)")) << Server.Log();
	const std::string EarlyJoin = "127.0.0." + std::to_string(Host);
	Out = Script({"HELLO REVISION=0 MINVER=3140 VER=3183", "JOIN"});
	EXPECT_TRUE(Has(Server.Log(), "JOIN out of order, connection closed")) << Server.Log();
	EXPECT_TRUE(ClosedFrom(Server.Log(), EarlyJoin)) << EarlyJoin << "\n" << Server.Log();
	// No player: nothing of a join reached the game.
	for (const char* Line : {"Join request", "Join succeeded", "TestGame Login", "TestGame PostLogin"})
		EXPECT_FALSE(Has(Server.Log(), Line)) << Line << "\n" << Server.Log();
	Out = Script({"HELLO REVISION=0 MINVER=3140 VER=3183",
	              "LOGIN RESPONSE=%RESPONSE% URL=TestMap?Name=X?Password=secret", "JOIN"});
	EXPECT_TRUE(Has(Out, "RECV BRAWL SPOOF")) << Out;
	// Hostile lines close only their own connection.
	Out =
	    Script({"HELLO REVISION=0 MINVER=3140 VER=3183", "LOGIN RESPONSE=%RESPONSE% URL=TestMap?Name=X?Password=secret",
	            "HAVE GUID=00000000000000000000000000000000 GEN=-5", "JOIN"});
	EXPECT_FALSE(Has(Out, "RECV BRAWL")) << Out;
	Out = Script({"HELLO REVISION=0 MINVER=3140 VER=3183",
	              "LOGIN RESPONSE=%RESPONSE% URL=TestMap?Name=X?Password=secret", "KOLT PKT=100000 PKG=1"});
	EXPECT_TRUE(Has(Out, "RECV BRAWL SPOOF")) << Out;
	EXPECT_TRUE(Server.Alive());

	// A tampered digest: the four lines and BRAWL with the GUID.
	int Status = -1;
	Out = Probe(R, {"join", Address + "?Name=Probe?Password=secret", "-tamperdigest"}, &Status);
	EXPECT_NE(Status, 0) << Out;
	EXPECT_TRUE(Has(Out, "NetProbe: digest of ")) << Out;
	const std::string Log = Server.Log();
	for (const char* Line : {"[INVALID PACKAGE] Name   : Probe (", "[INVALID PACKAGE] GUID   : ",
	                         "[INVALID PACKAGE] MD5    : ", "[INVALID PACKAGE] Ver.   : 3183"})
		EXPECT_TRUE(Has(Log, Line)) << Line << "\n" << Log;
	// The refusal names the altered package's GUID, the one the probe
	// changed, and the probe's connect ends on it.
	const std::vector<std::string> Invalid = LinesWith(Log, "[INVALID PACKAGE] GUID   : ");
	ASSERT_EQ(Invalid.size(), 1u) << Log;
	const std::string Guid = Invalid[0].substr(std::string("[INVALID PACKAGE] GUID   : ").size(), 32);
	EXPECT_EQ(Guid.size(), 32u) << Invalid[0];
	EXPECT_TRUE(Has(Out, "NetProbe: digest of " + Guid + " altered")) << Guid << "\n" << Out;
	EXPECT_TRUE(Has(Out, "Level client received: BRAWL " + Guid)) << Guid << "\n" << Out;
	EXPECT_FALSE(Has(Log, "Join succeeded: Probe")) << Log;
	// A second probe still joins.
	Out = Probe(R, {"join", Address + "?Name=Second?Password=secret"}, &Status);
	EXPECT_EQ(Status, 0) << Out;
	EXPECT_TRUE(Server.Alive());
}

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

TEST(NetProbeProcessChild, NoCheatNeedsNoReport)
{
	FProcessRoot R;
	const int Port = ScenarioPort();
	FServer Server(R, Port, false, {"-nocheat"});
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	int Status = -1;
	const std::string Out = Probe(R, {"join", "127.0.0.1:" + std::to_string(Port) + "?Name=Probe"}, &Status);
	EXPECT_EQ(Status, 0) << Out;
	EXPECT_TRUE(Has(Out, " SEC=0 ")) << Out;
	EXPECT_TRUE(Has(Server.Log(), "Join succeeded: Probe")) << Server.Log();
	EXPECT_FALSE(Has(Server.Log(), "Level server received: KOLT")) << Server.Log();
}

// NetFixture only on the server: the server loads it from the ServerOnly
// folder and lists it with its file name; the probe downloads it into its
// cache (file and cache.ini record, mode 0600) and a second join finds it.
TEST(NetProbeProcessChild, ServerOnlyPackageIsDownloaded)
{
	FProcessRoot R;
	R.bServerOnly = true;
	const int Port = ScenarioPort();
	FServer Server(R, Port, false);
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	EXPECT_TRUE(Has(Server.Log(), "Server Package: NetFixture")) << Server.Log();
	int Status = -1;
	std::string Out = Probe(R, {"join", "127.0.0.1:" + std::to_string(Port) + "?Name=Probe"}, &Status);
	EXPECT_TRUE(Has(Out, " PKG=NetFixture ")) << Out;
	EXPECT_TRUE(Has(Out, " FNAME=NetFixture.q")) << Out;
	// The probe downloads it over a file channel into its cache, then joins.
	EXPECT_EQ(Status, 0) << Out;
	EXPECT_TRUE(Has(Out, "Receiving package 'NetFixture'")) << Out;
	EXPECT_TRUE(Has(Out, "NetProbe: joined TestMap")) << Out;
	EXPECT_TRUE(Has(Server.Log(), "Join succeeded: Probe")) << Server.Log();
	const std::string Cache = R.Root + "/probe/xdg/zarnak-korrin/Cache/";
	const std::string Listing = ListFolder(Cache);
	const size_t Guid = Out.find(" PKG=NetFixture ");
	ASSERT_NE(Guid, std::string::npos);
	const size_t GuidAt = Out.rfind("USES GUID=", Guid);
	ASSERT_NE(GuidAt, std::string::npos);
	const std::string GuidText = Out.substr(GuidAt + 10, 32);
	const size_t GenAt = Out.find(" GEN=", Guid);
	const int Gen = GenAt == std::string::npos ? -1 : atoi(Out.c_str() + GenAt + 5);
	const std::string Key = Gen > 0 ? GuidText + "-" + std::to_string(Gen) : GuidText;
	EXPECT_TRUE(Has(Listing, Key + ".qxx\n")) << Key << "\n" << Listing;
	EXPECT_EQ(FileMode(Cache + Key + ".qxx"), 0600);
	const std::string Index = ReadFile(Cache + "cache.ini");
	EXPECT_TRUE(Has(Index, "[Cache]\n" + Key + "=NetFixture.q\n")) << Index;
	EXPECT_EQ(FileMode(Cache + "cache.ini"), 0600);
	EXPECT_FALSE(Has(Listing, ".tmp")) << Listing;
	// A second join finds it in the cache; the server checks packages
	// (SEC=1) and the cached copy passes.
	Out = Probe(R, {"join", "127.0.0.1:" + std::to_string(Port) + "?Name=Again"}, &Status);
	EXPECT_EQ(Status, 0) << Out;
	EXPECT_TRUE(Has(Out, " SEC=1 ")) << Out;
	EXPECT_FALSE(Has(Out, "Receiving package")) << Out;
	EXPECT_TRUE(Server.Alive());

	// One byte of the cached file changed, its size and GUID kept: the next
	// join's package report names it and the server refuses with its GUID.
	// The byte is in the name table, not in an export: the package digest
	// the report carries is taken over the summary and the name table only,
	// so a changed export byte would pass this check (the loader's own
	// checks and the script verifier are what guard the exports).
	const std::string Cached = Cache + Key + ".qxx";
	const std::string Before = ReadFile(Cached);
	ASSERT_TRUE(FlipPackageByte(Cached)) << Cached;
	EXPECT_EQ(ReadFile(Cached).size(), Before.size());
	EXPECT_EQ(ReadFile(Cached).compare(0, 52, Before, 0, 52), 0); // summary and GUID
	Out = Probe(R, {"join", "127.0.0.1:" + std::to_string(Port) + "?Name=Tampered"}, &Status);
	EXPECT_NE(Status, 0) << Out;
	EXPECT_FALSE(Has(Out, "Receiving package")) << Out;
	EXPECT_TRUE(Has(Out, "Level client received: BRAWL " + GuidText)) << GuidText << "\n" << Out;
	EXPECT_TRUE(Has(Server.Log(), "[INVALID PACKAGE] GUID   : " + GuidText)) << Server.Log();
	EXPECT_FALSE(Has(Server.Log(), "Join succeeded: Tampered")) << Server.Log();
	EXPECT_TRUE(Server.Alive());
}

namespace
{
// A copy of a package file whose script code the verifier refuses while its
// size, summary (so its GUID) and name table stay: the cast code after the
// string constant "Counter=" (NetFixtureActor's PostNetReceive) becomes one
// no cast has. Empty when the file is not laid out as expected.
std::string WithRefusedBytecode(const std::string& Good)
{
	const std::string Marker("Counter=\0", 9);
	const size_t At = Good.find(Marker);
	if (At == std::string::npos || Good.find(Marker, At + 1) != std::string::npos || At + 11 > Good.size())
		return std::string();
	// EX_PrimitiveCast, then CST_IntToString.
	if (static_cast<unsigned char>(Good[At + 9]) != 0x39 || static_cast<unsigned char>(Good[At + 10]) != 0x53)
		return std::string();
	std::string Bad = Good;
	Bad[At + 10] = char(0x00);
	return Bad;
}

// Replaces a file at once (a new file renamed over it), as a careless
// administrator's copy would.
bool ReplaceFile(const std::string& Path, const std::string& Bytes)
{
	const std::string Temp = Path + ".new";
	{
		std::ofstream Out(Temp, std::ios::binary | std::ios::trunc);
		Out << Bytes;
		if (!Out)
			return false;
	}
	return rename(Temp.c_str(), Path.c_str()) == 0;
}
} // namespace

// The server loads a good NetFixture from its own ServerOnly folder and
// lists it; then the file there is replaced by a copy of the same size and
// GUID whose script code the verifier refuses, which the file channel sends
// (it opens the file when asked). The probe's size and GUID checks pass and
// it joins; when the server's NetFixtureActor arrives its class fails to
// load, the actor is refused, and the bad file leaves the cache. Nothing
// crashes and the server stays up.
TEST(NetProbeProcessChild, ServerOnlyPackageRefusedByVerifier)
{
	FProcessRoot R;
	R.bServerOnly = true;
	R.bFixtureActor = true;
	const std::string Good = ReadFile(std::string(ZR_GAME_DIR) + "/ServerOnly/NetFixture.q");
	const std::string Bad = WithRefusedBytecode(Good);
	ASSERT_FALSE(Bad.empty()) << "NetFixture.q has no PostNetReceive cast after \"Counter=\"";
	ASSERT_EQ(Bad.size(), Good.size());
	// Reads of the server look in its per-user folder first.
	const std::string ServerOnly = R.Root + "/server/xdg/zarnak-korrin/ServerOnly/";
	ASSERT_EQ(system(("mkdir -p '" + ServerOnly + "'").c_str()), 0);
	ASSERT_TRUE(ReplaceFile(ServerOnly + "NetFixture.q", Good));
	const int Port = ScenarioPort();
	FServer Server(R, Port, false);
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	EXPECT_TRUE(Has(Server.Log(), "Server Package: NetFixture")) << Server.Log();
	ASSERT_TRUE(ReplaceFile(ServerOnly + "NetFixture.q", Bad));

	int Status = -1;
	const std::string Out =
	    Probe(R, {"join", "127.0.0.1:" + std::to_string(Port) + "?Name=Probe", "--linger", "4"}, &Status);
	EXPECT_TRUE(Has(Out, "Receiving package 'NetFixture'")) << Out;
	EXPECT_TRUE(Has(Server.Log(), "Sending file")) << Server.Log();
	EXPECT_TRUE(Has(Out, "bad script code")) << Out;
	EXPECT_TRUE(Has(Out, "unknown cast code")) << Out;
	EXPECT_TRUE(Has(Out, "Received invalid actor class")) << Out;
	EXPECT_FALSE(Has(Out, "Spawn NetFixtureActor ")) << Out;
	EXPECT_FALSE(Has(Out, "Counter=")) << Out;
	// The package is only linked while connecting, so the join itself
	// succeeds; the refused class reads as None and the probe goes on.
	EXPECT_EQ(Status, 0) << Out;
	EXPECT_TRUE(Has(Out, "NetProbe: joined TestMap")) << Out;
	EXPECT_TRUE(Has(Out, "Object subsystem successfully closed.")) << Out;
	const std::string Cache = R.Root + "/probe/xdg/zarnak-korrin/Cache/";
	EXPECT_TRUE(Has(Out, "Removing a refused package from the cache: ../Cache/")) << Out;
	EXPECT_FALSE(Has(ListFolder(Cache), ".qxx")) << ListFolder(Cache);
	EXPECT_FALSE(Has(ReadFile(Cache + "cache.ini"), "=NetFixture.q")) << ReadFile(Cache + "cache.ini");
	EXPECT_TRUE(Server.Alive());

	// Nothing usable stayed behind: the next join fetches the package again.
	const std::string Again = Probe(R, {"join", "127.0.0.1:" + std::to_string(Port) + "?Name=Again"}, &Status);
	EXPECT_EQ(Status, 0) << Again;
	EXPECT_TRUE(Has(Again, "Receiving package 'NetFixture'")) << Again;
	EXPECT_TRUE(Server.Alive());
}

// An HTTP server (Python's http.server) on 127.0.0.1 serving a folder;
// stopped with the object.
class FHttpServer
{
public:
	pid_t Pid = -1;
	std::string URL;
	FHttpServer(const FProcessRoot& R, const std::string& Folder)
	{
		const std::string PortFile = R.Root + "/http.port";
		std::vector<std::string> Words = {"/usr/bin/python3", ZR_HTTP_FIXTURE_SERVER, Folder, PortFile};
		std::vector<char*> Argv;
		for (std::string& W : Words)
			Argv.push_back(W.data());
		Argv.push_back(nullptr);
		if (posix_spawn(&Pid, Argv[0], nullptr, nullptr, Argv.data(), environ) != 0)
			Pid = -1;
		for (int i = 0; i < 200 && URL.empty() && Pid > 0; i++)
		{
			const std::string Port = ReadFile(PortFile);
			if (!Port.empty())
				URL = "http://127.0.0.1:" + Port;
			else
				usleep(50000);
		}
	}
	~FHttpServer() { Stop(); }
	// The exit status of the last Stop (-1 before it).
	int ExitStatus = -1;
	void Stop()
	{
		if (Pid > 0)
		{
			kill(Pid, SIGTERM);
			ExitStatus = WaitStatus(Pid);
			Pid = -1;
		}
	}
};

// The server lists the HTTP manager (the ServerOnly folder over HTTP, the
// compressed form) before the file channel: the probe fetches, inflates and
// caches NetFixture over HTTP; with the HTTP server stopped a fresh probe
// gets it over the file channel. A probe's own redirect address is logged.
TEST(NetProbeProcessChild, ServerOnlyPackageOverHttp)
{
	FProcessRoot R;
	R.bServerOnly = true;
	FHttpServer Http(R, std::string(ZR_GAME_DIR) + "/ServerOnly");
	ASSERT_FALSE(Http.URL.empty());
	R.HttpParams = Http.URL;
	const int Port = ScenarioPort();
	FServer Server(R, Port, false);
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	int Status = -1;
	std::string Out = Probe(R, {"join", "127.0.0.1:" + std::to_string(Port) + "?Name=Probe"}, &Status);
	EXPECT_EQ(Status, 0) << Out;
	EXPECT_TRUE(Has(Out, "DLMGR CLASS=IpDrv.HTTPDownload PARAMS=" + Http.URL + " COMPRESSION=1")) << Out;
	EXPECT_TRUE(Has(Out, "HTTP download of 'NetFixture' from " + Http.URL + "/NetFixture.q.qz2")) << Out;
	EXPECT_TRUE(Has(Out, "Receiving package 'NetFixture'")) << Out;
	EXPECT_TRUE(Has(Out, "NetProbe: joined TestMap")) << Out;
	EXPECT_FALSE(Has(Server.Log(), "Sending file")) << Server.Log();
	EXPECT_TRUE(Has(ListFolder(R.Root + "/probe/xdg/zarnak-korrin/Cache/"), ".qxx")) << Out;
	// The cached file, inflated from the ".qz2", is the server's package
	// byte for byte.
	{
		const std::string Cache = R.Root + "/probe/xdg/zarnak-korrin/Cache/";
		std::istringstream Names(ListFolder(Cache));
		std::string Name, Cached;
		while (std::getline(Names, Name))
			if (Name.size() > 4 && Name.compare(Name.size() - 4, 4, ".qxx") == 0)
				Cached = Cache + Name;
		const std::string Source = ReadFile(std::string(ZR_GAME_DIR) + "/ServerOnly/NetFixture.q");
		ASSERT_FALSE(Source.empty());
		EXPECT_TRUE(ReadFile(Cached) == Source) << Cached;
	}

	// The HTTP server gone: the file channel takes over.
	Http.Stop();
	R.ClientRedirect = Http.URL;
	Out = Probe(R, {"join", "127.0.0.1:" + std::to_string(Port) + "?Name=Second"}, &Status, "second");
	EXPECT_EQ(Status, 0) << Out;
	EXPECT_TRUE(Has(Out, "Adding client redirect URL: " + Http.URL)) << Out;
	EXPECT_TRUE(Has(Out, "HTTP download of 'NetFixture' failed")) << Out;
	EXPECT_TRUE(Has(Out, "NetProbe: joined TestMap")) << Out;
	EXPECT_TRUE(Has(Server.Log(), "Sending file")) << Server.Log();
	EXPECT_TRUE(Has(ListFolder(R.Root + "/second/xdg/zarnak-korrin/Cache/"), ".qxx")) << Out;
	EXPECT_TRUE(Server.Alive());
}

// A demo recorded on a server with NetFixture, played by a client that
// lacks it: the client fetches the package from its redirect server (the
// demo driver's ClientRedirectURLs) and plays the time demo to its end; with
// the HTTP server gone the playback ends with DownloadFailed and no channel
// download is tried (nobody would answer it).
TEST(NetProbeProcessChild, DemoFetchesAMissingPackageFromARedirectServer)
{
	FProcessRoot R;
	R.bServerOnly = true;
	R.bFixtureActor = true;
	R.bServerStdin = true;
	const int Port = ScenarioPort();
	{
		FServer Server(R, Port, false);
		ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
		ASSERT_TRUE(Server.Command("DEMOREC redirectdemo"));
		for (int i = 0; i < 100 && !Has(Server.Log(), "Demo recording started"); i++)
			usleep(100000);
		usleep(1500000);
		ASSERT_TRUE(Server.Command("STOPDEMO"));
		for (int i = 0; i < 100 && !Has(Server.Log(), "stopped at frame"); i++)
			usleep(100000);
		ASSERT_TRUE(Has(Server.Log(), "stopped at frame")) << Server.Log();
	}
	const std::string Demo = ReadFile(R.Root + "/server/xdg/zarnak-korrin/Demos/redirectdemo.demox");
	ASSERT_GT(Demo.size(), 100u);
	FHttpServer Http(R, std::string(ZR_GAME_DIR) + "/ServerOnly");
	ASSERT_FALSE(Http.URL.empty());
	// Plays the demo as Who until it ends or fails; the client's log.
	auto Play = [&](const std::string& Who) -> std::string
	{
		R.WriteIni(Who, "Korrin.ini", 0, false);
		const std::string Dir = R.User(Who);
		std::string Ini = ReadFile(Dir + "Korrin.ini");
		const std::string Section = "\n[Engine.DemoRecDriver]\n";
		const size_t At = Ini.find(Section);
		if (At == std::string::npos)
			return "no demo driver section";
		Ini.insert(At + Section.size(), "ClientRedirectURLs=" + Http.URL + "\n");
		std::ofstream(Dir + "Korrin.ini") << Ini;
		std::ofstream(Dir + "demo.txt") << "DEMOPLAY redirectdemo?timedemo\n";
		if (system(("mkdir -p '" + Dir + "../Demos'").c_str()) != 0)
			return "no demo folder";
		std::ofstream(Dir + "../Demos/redirectdemo.demox", std::ios::binary) << Demo;
		const pid_t Pid =
		    Spawn(R, Who, {ZR_KORRIN_EXE, "Entry", "-NULLRENDER", "EXEC=demo.txt"}, R.Root + "/" + Who + ".out");
		std::string Log;
		for (int i = 0; i < 900; i++)
		{
			Log = ReadFile(Dir + "Korrin.log");
			if (Has(Log, "redirectdemo.demox ended") || Has(Log, "(DownloadFailed)") || Has(Log, "Critical: "))
				break;
			usleep(100000);
		}
		if (Pid > 0)
		{
			kill(Pid, SIGTERM);
			WaitStatus(Pid);
		}
		return ReadFile(Dir + "Korrin.log");
	};
	std::string Log = Play("client");
	EXPECT_TRUE(Has(Log, "HTTP download of 'NetFixture' from " + Http.URL + "/NetFixture.q.qz2")) << Log;
	EXPECT_TRUE(Has(Log, "Demo ../Demos/redirectdemo.demox ended")) << Log;
	EXPECT_FALSE(Has(Log, "Critical: ")) << Log;
	{
		const std::string Cache = R.Root + "/client/xdg/zarnak-korrin/Cache/";
		std::istringstream Names(ListFolder(Cache));
		std::string Name, Cached;
		while (std::getline(Names, Name))
			if (Name.size() > 4 && Name.compare(Name.size() - 4, 4, ".qxx") == 0)
				Cached = Cache + Name;
		EXPECT_TRUE(ReadFile(Cached) == ReadFile(std::string(ZR_GAME_DIR) + "/ServerOnly/NetFixture.q")) << Cached;
	}
	Http.Stop();
	Log = Play("offline");
	EXPECT_TRUE(Has(Log, "(DownloadFailed)")) << Log;
	EXPECT_EQ(LinesWith(Log, "DevNet: HTTP download of 'NetFixture' from ").size(), 1u) << Log;
	EXPECT_FALSE(Has(Log, "redirectdemo.demox ended")) << Log;
}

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

double Mean(const std::vector<double>& V)
{
	double Sum = 0.0;
	for (double X : V)
		Sum += X;
	return V.empty() ? 0.0 : Sum / double(V.size());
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
// The virtual display of the client tests (cmake/XvfbFixture.sh) in a
// folder of the test root, started in the test's own network namespace:
// X's abstract sockets belong to the namespace they were made in.
class FDisplay
{
public:
	std::string Dir;
	std::string Name;
	explicit FDisplay(const FProcessRoot& R, const std::string& Folder = "xvfb") : Dir(R.Root + "/" + Folder)
	{
		if (system(("sh '" ZR_XVFB_FIXTURE "' start '" + Dir + "'").c_str()) != 0)
			return;
		std::istringstream In(ReadFile(Dir + "/display"));
		std::string Number;
		In >> Number;
		if (!Number.empty())
			Name = ":" + Number;
	}
	~FDisplay()
	{
		if (system(("sh '" ZR_XVFB_FIXTURE "' stop '" + Dir + "'").c_str()) != 0)
			ADD_FAILURE() << "the virtual display did not stop";
	}
};

// Ends a program with TERM; its exit status, or -1 when it had to be killed
// after Seconds.
int StopProgram(pid_t Pid, double Seconds)
{
	kill(Pid, SIGTERM);
	for (int i = 0; i < int(Seconds * 10); i++)
	{
		int Status = 0;
		if (waitpid(Pid, &Status, WNOHANG) == Pid)
			return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
		usleep(100000);
	}
	kill(Pid, SIGKILL);
	WaitStatus(Pid);
	return -1;
}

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

TEST(NetProbeProcess, JoinWithPassword)
{
	RunScenario("NetProbeProcessChild.JoinWithPassword");
}

TEST(NetProbeProcess, JoinAnnouncesFlaggedMutatorPackages)
{
	RunScenario("NetProbeProcessChild.JoinAnnouncesFlaggedMutatorPackages");
}

TEST(NetProbeProcess, JoinWithWrongPassword)
{
	RunScenario("NetProbeProcessChild.JoinWithWrongPassword");
}

TEST(NetProbeProcess, RefusalsAndTampering)
{
	RunScenario("NetProbeProcessChild.RefusalsAndTampering");
}

TEST(NetProbeProcess, HostilePeers)
{
	RunScenario("NetProbeProcessChild.HostilePeers");
}

TEST(NetProbeProcess, NoCheatNeedsNoReport)
{
	RunScenario("NetProbeProcessChild.NoCheatNeedsNoReport");
}

TEST(NetProbeProcess, ServerOnlyPackageIsDownloaded)
{
	RunScenario("NetProbeProcessChild.ServerOnlyPackageIsDownloaded");
}

TEST(NetProbeProcess, ServerOnlyPackageRefusedByVerifier)
{
	RunScenario("NetProbeProcessChild.ServerOnlyPackageRefusedByVerifier");
}

TEST(NetProbeProcess, ServerOnlyPackageOverHttp)
{
	RunScenario("NetProbeProcessChild.ServerOnlyPackageOverHttp");
}

TEST(NetProbeProcess, DemoFetchesAMissingPackageFromARedirectServer)
{
	RunScenario("NetProbeProcessChild.DemoFetchesAMissingPackageFromARedirectServer");
}

namespace
{
// The text lines of control bunches in NetDecode's listing of a capture,
// split by direction: sent to the server's port, or sent from it.
void CapturedLines(const std::string& Listing, int Port, std::vector<std::string>& ToServer,
                   std::vector<std::string>& FromServer)
{
	const std::string ServerEnd = "127.0.0.1:" + std::to_string(Port);
	std::istringstream In(Listing);
	std::string Line;
	bool bToServer = false;
	while (std::getline(In, Line))
	{
		if (Line.rfind("datagram ", 0) == 0)
			bToServer = Line.size() >= ServerEnd.size() &&
			            Line.compare(Line.size() - ServerEnd.size(), ServerEnd.size(), ServerEnd) == 0;
		else if (Line.rfind("    line ", 0) == 0 && Line.size() >= 11)
			(bToServer ? ToServer : FromServer).push_back(Line.substr(10, Line.size() - 11));
	}
}

bool Contains(const std::vector<std::string>& Lines, const std::string& Line)
{
	for (const std::string& L : Lines)
		if (L == Line)
			return true;
	return false;
}

// Starts a capture of the UDP datagrams of Port into Pcap: tcpdump where it
// is installed and may write there (a user namespace refuses it the
// ownership change of its file), else Tools/NetDecode/Capture.py on a
// packet socket. Answers the capture's process id once it listens, -1 with
// Why set when no capture could start.
pid_t StartCapture(const std::string& Root, const std::string& Pcap, int Port, std::string& Why)
{
	auto Spawn = [](std::vector<std::string> Words, const std::string& ErrFile) -> pid_t
	{
		std::vector<char*> Argv;
		for (std::string& W : Words)
			Argv.push_back(W.data());
		Argv.push_back(nullptr);
		posix_spawn_file_actions_t Actions;
		posix_spawn_file_actions_init(&Actions);
		posix_spawn_file_actions_addopen(&Actions, 2, ErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		pid_t Pid = -1;
		const int Error = posix_spawn(&Pid, Argv[0], &Actions, nullptr, Argv.data(), environ);
		posix_spawn_file_actions_destroy(&Actions);
		return Error == 0 ? Pid : -1;
	};
	const std::string Err = Root + "/capture.err";
	// tcpdump says it listens on standard error once its socket is open;
	// the ownership change of its file comes after that message.
	auto Tcpdump = [&]() -> pid_t
	{
		const pid_t Pid = Spawn(
		    {"/usr/bin/tcpdump", "-i", "lo", "-U", "--immediate-mode", "-w", Pcap, "udp", "port", std::to_string(Port)},
		    Err);
		if (Pid < 0)
			return -1;
		int Status = 0;
		for (int i = 0; i < 100; i++)
		{
			if (waitpid(Pid, &Status, WNOHANG) == Pid)
				return -1;
			if (ReadFile(Err).find("listening on") != std::string::npos)
			{
				usleep(200000);
				if (waitpid(Pid, &Status, WNOHANG) == 0)
					return Pid;
				return -1;
			}
			usleep(50000);
		}
		kill(Pid, SIGKILL);
		WaitStatus(Pid);
		return -1;
	};
	if (access("/usr/bin/tcpdump", X_OK) == 0)
	{
		const pid_t Pid = Tcpdump();
		if (Pid > 0)
			return Pid;
		Why = "tcpdump: " + ReadFile(Err) + "; ";
		unlink(Pcap.c_str());
	}
	const std::string Ready = Root + "/capture.ready";
	const pid_t Pid = Spawn({"/usr/bin/python3", std::string(ZR_NETDECODE_DIR) + "/Capture.py", Pcap,
	                         std::to_string(Port), "--ready", Ready},
	                        Err);
	if (Pid < 0)
	{
		Why += "Capture.py did not start";
		return -1;
	}
	for (int i = 0; i < 100 && ReadFile(Ready).empty() && kill(Pid, 0) == 0; i++)
		usleep(50000);
	if (!ReadFile(Ready).empty())
		return Pid;
	const int Status = WaitStatus(Pid);
	Why += Status == 2 ? "packet sockets are not permitted in this network namespace: no capture"
	                   : "Capture.py ended with status " + std::to_string(Status);
	return -1;
}
} // namespace

// A login recorded from the loopback of a private network namespace
// (tcpdump, or Tools/NetDecode/Capture.py on a packet socket) and decoded by
// NetDecode: every control line either log shows as received is on the
// wire, in its direction; and with a schema built from PackageDump's
// listings of the packages the server uses, the server's opening bunches of
// its level info and of the probe's TestPlayerController read whole: the
// actor or class, the location, the first properties.
TEST(NetProbeProcessChild, CaptureOfALogin)
{
	if (!getenv("ZR_PROBE_IN_NAMESPACE"))
		GTEST_SKIP() << "a capture is taken only inside a private network namespace";
	FProcessRoot R;
	const int Port = ScenarioPort();
	const std::string Pcap = R.Root + "/login.pcap";
	std::string Why;
	const pid_t Capture = StartCapture(R.Root, Pcap, Port, Why);
	if (Capture < 0)
	{
		if (Why.find("not permitted") != std::string::npos)
			GTEST_SKIP() << Why;
		FAIL() << Why;
	}
	FServer Server(R, Port, false);
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	int Status = -1;
	const std::string Out = Probe(R, {"join", "127.0.0.1:" + std::to_string(Port) + "?Name=Probe"}, &Status);
	Server.Stop();
	kill(Capture, SIGTERM);
	EXPECT_EQ(WaitStatus(Capture), 0);
	ASSERT_EQ(Status, 0) << Out;

	int DecodeStatus = -1;
	const std::string Listing = CommandOutput(
	    "/usr/bin/python3 '" + std::string(ZR_NETDECODE_DIR) + "/NetDecode.py' --pcap '" + Pcap + "'", &DecodeStatus);
	EXPECT_EQ(DecodeStatus, 0) << Listing;
	std::vector<std::string> ToServer, FromServer;
	CapturedLines(Listing, Port, ToServer, FromServer);

	// What the server received, and what the probe received, line by line.
	const std::vector<std::string> ServerGot = LinesWith(Server.Log(), "Level server received: ");
	const std::vector<std::string> ProbeGot = LinesWith(Out, "PendingLevel received: ");
	ASSERT_FALSE(ServerGot.empty()) << Server.Log();
	ASSERT_FALSE(ProbeGot.empty()) << Out;
	for (const std::string& L : ServerGot)
		EXPECT_TRUE(Contains(ToServer, L.substr(std::string("Level server received: ").size()))) << L << "\n"
		                                                                                         << Listing;
	for (const std::string& L : ProbeGot)
		EXPECT_TRUE(Contains(FromServer, L.substr(std::string("PendingLevel received: ").size()))) << L << "\n"
		                                                                                           << Listing;
	// The whole dialogue is there, each line in its direction.
	for (const char* Start :
	     {"HELLO REVISION=0 MINVER=3140 VER=3183", "NETSPEED ", "LOGIN RESPONSE=", "KOLT PKT=", "REPEAT ", "JOIN"})
	{
		bool Found = false;
		for (const std::string& L : ToServer)
			Found = Found || L.rfind(Start, 0) == 0;
		EXPECT_TRUE(Found) << Start << "\n" << Listing;
	}
	for (const char* Start : {"CHALLENGE VER=3183 ", "USES GUID=", "WELCOME LEVEL=TestMap"})
	{
		bool Found = false;
		for (const std::string& L : FromServer)
			Found = Found || L.rfind(Start, 0) == 0;
		EXPECT_TRUE(Found) << Start << "\n" << Listing;
	}

	// The actor channels, decoded with a schema that Schema.py builds from
	// PackageDump's listings of the packages the server named, in its order.
	std::vector<std::string> Dumps;
	for (const std::string& L : ProbeGot)
	{
		const size_t At = L.find(" FNAME=");
		if (L.find("USES ") == std::string::npos || At == std::string::npos)
			continue;
		const std::string File = L.substr(At + 7, L.find(' ', At + 7) - At - 7);
		std::string Path;
		for (const char* Dir : {"/System/", "/Maps/"})
			if (FileMode(std::string(ZR_GAME_DIR) + Dir + File) >= 0)
				Path = std::string(ZR_GAME_DIR) + Dir + File;
		ASSERT_FALSE(Path.empty()) << L;
		const std::string Dump = R.Root + "/" + File + ".txt";
		int DumpStatus = -1;
		CommandOutput("'" ZR_PACKAGEDUMP_EXE "' '" + Path + "' > '" + Dump + "'", &DumpStatus);
		ASSERT_EQ(DumpStatus, 0) << Path;
		Dumps.push_back(Dump);
	}
	ASSERT_GE(Dumps.size(), 3u) << Out;
	std::string SchemaCmd = "/usr/bin/python3 '" + std::string(ZR_NETDECODE_DIR) + "/Schema.py'";
	for (const std::string& D : Dumps)
		SchemaCmd += " '" + D + "'";
	const std::string Schema = R.Root + "/schema.json";
	int SchemaStatus = -1;
	CommandOutput(SchemaCmd + " > '" + Schema + "' 2>&1", &SchemaStatus);
	ASSERT_EQ(SchemaStatus, 0) << ReadFile(Schema);
	const std::string Actors = CommandOutput("/usr/bin/python3 '" + std::string(ZR_NETDECODE_DIR) +
	                                             "/NetDecode.py' --actor-schema '" + Schema + "' --pcap '" + Pcap + "'",
	                                         &DecodeStatus);
	EXPECT_EQ(DecodeStatus, 0) << Actors;
	// The decoded lines of the first bunch from the server whose first line
	// starts with Start.
	const std::string ServerEnd = "127.0.0.1:" + std::to_string(Port) + " ->";
	auto FirstBunch = [&](const std::string& Start)
	{
		std::vector<std::string> Lines;
		std::istringstream In(Actors);
		std::string Line;
		bool bFromServer = false, bIn = false;
		while (std::getline(In, Line))
		{
			if (Line.rfind("datagram ", 0) == 0)
				bFromServer = Has(Line, ServerEnd);
			else if (Line.rfind("  ", 0) == 0 && Line.rfind("    ", 0) != 0)
				bIn = false;
			if (bFromServer && Lines.empty() && Line.rfind("    " + Start, 0) == 0)
				bIn = true;
			if (bIn && Line.rfind("    ", 0) == 0)
				Lines.push_back(Line.substr(4));
		}
		return Lines;
	};
	// The probe's controller: its class, its location, then its first
	// properties (Role under RemoteRole's index: the owner's autonomous
	// proxy).
	const std::vector<std::string> Controller = FirstBunch("class TestGame.TestPlayerController (object ");
	ASSERT_GE(Controller.size(), 3u) << Actors;
	EXPECT_EQ(Controller[1].rfind("location ", 0), 0u) << Actors;
	EXPECT_TRUE(Contains(Controller, "field Role = 3")) << Actors;
	for (size_t i = 2; i < Controller.size(); i++)
		EXPECT_EQ(Controller[i].rfind("field ", 0), 0u) << Controller[i] << "\n" << Actors;
	// The level info, static: the opening data is the actor itself, then
	// its first properties (Role under RemoteRole's index: a dumb proxy).
	const std::vector<std::string> Info = FirstBunch("actor TestMap.LevelInfo");
	ASSERT_GE(Info.size(), 2u) << Actors;
	EXPECT_TRUE(Contains(Info, "field Role = 1")) << Actors;
	for (size_t i = 1; i < Info.size(); i++)
		EXPECT_EQ(Info[i].rfind("field ", 0), 0u) << Info[i] << "\n" << Actors;
	EXPECT_FALSE(Has(Actors, "not in the schema")) << Actors;
	EXPECT_FALSE(Has(Actors, "error: ")) << Actors;
}

// Runs the capture in a private network namespace; where none can be made
// (or packet sockets are refused there) the test says so and is skipped.
TEST(NetProbeProcess, CaptureOfALogin)
{
	std::string Prefix;
	if (getenv("ZR_PROBE_NO_UNSHARE") || !CanUnshare(Prefix))
		GTEST_SKIP() << "no private network namespace here (unshare -n and -rn refused): a capture on the "
		                "machine's own loopback is not taken";
	RunScenario("NetProbeProcessChild.CaptureOfALogin");
}

// A joined probe that does nothing (no pawn) is warned during the last 10
// seconds before the game's IdleKickTime (12 here), counted from its join,
// and the game is told to kick it at 12 s. Map is the server's map.
namespace
{
void IdlePlayerIsWarnedAndKickedOn(const std::string& Map, const std::vector<std::string>& AlsoLogged = {})
{
	FProcessRoot R;
	R.ServerIniExtra = "\n[TestGame.TestGame]\nTestIdleKickTime=12\n";
	const int Port = ScenarioPort();
	FServer Server(R, Port, false, {}, Map);
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	R.WriteIni("probe", "NetProbe.ini", 0, false);
	const pid_t Pid = Spawn(
	    R, "probe", {ZR_NETPROBE_EXE, "join", "127.0.0.1:" + std::to_string(Port) + "?Name=Idle", "--linger", "30"},
	    R.Root + "/probe.out");
	ASSERT_GT(Pid, 0);
	timespec Start;
	clock_gettime(CLOCK_MONOTONIC, &Start);
	double Joined = -1.0, Warned = -1.0, Kicked = -1.0;
	while (Kicked < 0.0 && SecondsSince(Start) < 60.0)
	{
		const std::string Log = Server.Log();
		const double Now = SecondsSince(Start);
		if (Joined < 0.0 && Has(Log, "TestGame PostLogin"))
			Joined = Now;
		if (Warned < 0.0 && Has(Log, "TestPlayerController KickWarning"))
			Warned = Now;
		if (Has(Log, "TestGame KickIdler"))
			Kicked = Now;
		usleep(50000);
	}
	// The kick closes the player's connection: the probe sees it closed and
	// ends by itself long before its linger.
	int ProbeStatus = -1;
	while (Kicked >= 0.0 && ProbeStatus < 0 && SecondsSince(Start) < Kicked + 10.0)
	{
		int Status = 0;
		if (waitpid(Pid, &Status, WNOHANG) == Pid)
			ProbeStatus = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
		else
			usleep(50000);
	}
	if (ProbeStatus < 0)
	{
		kill(Pid, SIGTERM);
		WaitStatus(Pid);
	}
	// The server drops the closed connection and its controller.
	for (int i = 0; i < 100 && !Has(Server.Log(), "TestPlayerController Destroyed"); i++)
		usleep(50000);
	Server.Stop();
	const std::string Log = Server.Log();
	const std::string Probe = ReadFile(R.Root + "/probe.out");
	EXPECT_EQ(ProbeStatus, 1) << Probe;
	EXPECT_TRUE(Has(Probe, "NetProbe: the server closed the connection after JOIN")) << Probe;
	EXPECT_LT(Log.find("TestGame KickIdler"), Log.find("TestPlayerController Destroyed")) << Log;
	ASSERT_GE(Joined, 0.0) << Log;
	ASSERT_GE(Warned, 0.0) << Log;
	ASSERT_GE(Kicked, 0.0) << Log;
	// Warnings from 2 s after the join, the kick at 12 s (level time runs
	// no faster than the clock; a loaded machine may make it slower).
	EXPECT_GE(Warned - Joined, 1.5) << Log;
	EXPECT_LE(Warned - Joined, 8.0) << Log;
	EXPECT_GE(Kicked - Joined, 11.5) << Log;
	EXPECT_LE(Kicked - Joined, 25.0) << Log;
	// Warned every tick until the kick.
	EXPECT_GE(LinesWith(Log, "TestPlayerController KickWarning").size(), 20u) << Log;
	EXPECT_LT(Log.find("TestPlayerController KickWarning"), Log.find("TestGame KickIdler")) << Log;
	EXPECT_FALSE(Has(Log, "Critical: ")) << Log;
	EXPECT_TRUE(Has(Log, "LoadMap: " + Map)) << Log;
	for (const std::string& Line : AlsoLogged)
		EXPECT_TRUE(Has(Log, Line)) << Line << "\n" << Log;
}
} // namespace

TEST(NetProbeProcessChild, IdlePlayerIsWarnedAndKicked)
{
	IdlePlayerIsWarnedAndKickedOn("TestMap");
}

TEST(NetProbeProcess, IdlePlayerIsWarnedAndKicked)
{
	RunScenario("NetProbeProcessChild.IdlePlayerIsWarnedAndKicked");
}

// The same on the navigation fixture, whose bot walks its route and meets
// the player stand-in meanwhile: the idle kick looks only at the remote
// player.
TEST(NetProbeProcessChild, IdlePlayerIsWarnedAndKickedOnTheAIFixture)
{
	IdlePlayerIsWarnedAndKickedOn("AIFixture", {"landed", "reached goal"});
}

TEST(NetProbeProcess, IdlePlayerIsWarnedAndKickedOnTheAIFixture)
{
	RunScenario("NetProbeProcessChild.IdlePlayerIsWarnedAndKickedOnTheAIFixture");
}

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

// A server travel with the players' items: the server exports the probe's
// pawn and inventory, ignores connections during the countdown, switches
// to TestMap2, and hands the items back when "Probe" rejoins from its host
// (on a new port), not to a "Probe" from another address.
namespace
{
// The last "TestInventory Charge=<n>" before At in Log.
std::string LastChargeBefore(const std::string& Log, size_t At)
{
	const std::string Key = "TestInventory Charge=";
	const size_t Found = Log.rfind(Key, At);
	if (Found == std::string::npos)
		return "";
	const size_t End = Log.find('\n', Found);
	return Log.substr(Found + Key.size(), End - Found - Key.size());
}
} // namespace

TEST(NetProbeProcessChild, ServerTravelCarriesThePlayersItems)
{
	FProcessRoot R;
	R.bServerStdin = true;
	// A countdown long enough that the probe below cannot miss it.
	R.ServerIniExtra = "\n[TestGame.TestGame]\nbTestTravel=True\n[IpDrv.TcpNetDriver]\nServerTravelPause=12.0\n";
	const int Port = ScenarioPort();
	FServer Server(R, Port, false);
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	const std::string Address = "127.0.0.1:" + std::to_string(Port);
	R.WriteIni("probe", "NetProbe.ini", 0, false);
	const pid_t Pid = Spawn(R, "probe", {ZR_NETPROBE_EXE, "join", Address + "?Name=Probe", "--linger", "40"},
	                        R.Root + "/probe.out");
	ASSERT_GT(Pid, 0);
	timespec Start;
	clock_gettime(CLOCK_MONOTONIC, &Start);
	while (!Has(Server.Log(), "TestInventory Charge=2") && SecondsSince(Start) < 40.0)
		usleep(50000);
	ASSERT_TRUE(Has(Server.Log(), "TestInventory Charge=2")) << Server.Log();
	ASSERT_TRUE(Server.Command("SERVERTRAVEL TestMap2"));
	// During the countdown (12 s) a new connection gets no answer at all.
	usleep(500000);
	const std::string Ignored = Probe(
	    R, {"script", Address, "HELLO REVISION=0 MINVER=3140 VER=3183", "--", "MULTIHOME=127.0.0.3"}, nullptr, "ignored");
	ASSERT_FALSE(Has(Server.Log(), "Server switch level")) << "the probe came after the countdown";
	EXPECT_FALSE(Has(Ignored, "RECV ")) << Ignored;
	for (int i = 0; i < 500 && !Has(Server.Log(), "Bringing Level TestMap2.MyLevel up for play"); i++)
		usleep(50000);
	std::string Log = Server.Log();
	const size_t Exported = Log.find("Exporting travelling actor of class TestGame.TestInventory");
	const size_t Switched = Log.find("Server switch level: TestMap2");
	const size_t Up = Log.find("Bringing Level TestMap2.MyLevel up for play");
	ASSERT_NE(Exported, std::string::npos) << Log;
	ASSERT_NE(Switched, std::string::npos) << Log;
	ASSERT_NE(Up, std::string::npos) << Log;
	EXPECT_LT(Exported, Switched);
	EXPECT_LT(Switched, Up);
	EXPECT_TRUE(Has(Log, "NotifyAcceptingConnection: Server MyLevel refused")) << Log;
	const std::string Charge = LastChargeBefore(Log, Switched);
	ASSERT_FALSE(Charge.empty()) << Log;
	// The old connection went with the old level.
	int Status = 0;
	for (int i = 0; i < 200 && waitpid(Pid, &Status, WNOHANG) != Pid; i++)
		usleep(50000);
	if (kill(Pid, 0) == 0)
	{
		kill(Pid, SIGTERM);
		WaitStatus(Pid);
	}
	// Another host's "Probe" gets nothing; Probe's own host gets its items.
	Probe(R, {"join", Address + "?Name=Probe", "MULTIHOME=127.0.0.2"}, nullptr, "stranger");
	Log = Server.Log();
	EXPECT_FALSE(Has(Log.substr(Up), "Incoming travelling actor")) << Log.substr(Up);
	Probe(R, {"join", Address + "?Name=Probe"}, &Status, "rejoin");
	for (int i = 0; i < 100 && !Has(Server.Log(), "TestInventory TravelPostAccept"); i++)
		usleep(50000);
	Server.Stop();
	Log = Server.Log();
	EXPECT_EQ(Status, 0) << ReadFile(R.Root + "/rejoin.out");
	EXPECT_TRUE(Has(Log.substr(Up), "Incoming travelling actor of class TestGame.TestInventory")) << Log.substr(Up);
	EXPECT_TRUE(Has(Log.substr(Up), "TestInventory TravelPostAccept Charge=" + Charge + "\n")) << Log.substr(Up);
	EXPECT_FALSE(Has(Log, "Critical: ")) << Log;
}

TEST(NetProbeProcess, ServerTravelCarriesThePlayersItems)
{
	RunScenario("NetProbeProcessChild.ServerTravelCarriesThePlayersItems");
}

// Saved data objects outlive the server: one run creates the record "Best"
// (Score 7) of the data package "Fixture" and saves it to the per-user
// Saves folder, the next run loads it back.
TEST(NetProbeProcessChild, ADataObjectOutlivesTheServer)
{
	FProcessRoot R;
	const int Port = ScenarioPort();
	const std::string File = R.User("server") + "../Saves/Fixture.qvx";
	for (int Mode = 1; Mode <= 2; Mode++)
	{
		SCOPED_TRACE(Mode == 1 ? "saving" : "loading");
		R.ServerActor = "TestGame.TestSaver SaveMode=" + std::to_string(Mode);
		// The first run's log must not stand for the second's.
		unlink((R.User("server") + "Korrin.log").c_str());
		FServer Server(R, Port, false);
		ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
		Server.Stop();
		const std::string Log = Server.Log();
		EXPECT_TRUE(Has(Log, Mode == 1 ? "TestSaver saved Score=7" : "TestSaver loaded Score=7")) << Log;
		EXPECT_FALSE(Has(Log, "Critical: ")) << Log;
		EXPECT_GT(ReadFile(File).size(), 0u) << File;
	}
}

TEST(NetProbeProcess, ADataObjectOutlivesTheServer)
{
	RunScenario("NetProbeProcessChild.ADataObjectOutlivesTheServer");
}

// SAVEGAME on a server started with a password in its URL: the per-user
// Save folder gets the slot's package with the level and its actors, and no
// file there holds the password (8-bit or 16-bit).
TEST(NetProbeProcessChild, SaveGameWritesTheLevelWithoutItsPassword)
{
	FProcessRoot R;
	R.bServerStdin = true;
	const int Port = ScenarioPort();
	FServer Server(R, Port, false, {}, "TestMap?Name=Ann?Password=secret");
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	const std::string Saves = R.User("server") + "../Save/";
	ASSERT_TRUE(Server.Command("SAVEGAME 3"));
	for (int i = 0; i < 200 && FileMode(Saves + "Save3.qsa") < 0; i++)
		usleep(50000);
	usleep(200000);
	Server.Stop();
	const std::string Log = Server.Log();
	ASSERT_GE(FileMode(Saves + "Save3.qsa"), 0) << Log;
	int DumpStatus = -1;
	const std::string Dump =
	    CommandOutput("'" ZR_PACKAGEDUMP_EXE "' --exports '" + Saves + "Save3.qsa' 2>&1", &DumpStatus);
	EXPECT_EQ(DumpStatus, 0) << Dump;
	for (const char* Export : {"MyLevel", "LevelInfo", "TestActor", "TestTimerActor", "PlayerStart"})
		EXPECT_TRUE(Has(Dump, Export)) << Export << "\n" << Dump;
	EXPECT_FALSE(Has(Log, "SaveGame 3 failed")) << Log;
	const std::string Files = ListFolder(Saves);
	std::istringstream In(Files);
	std::string Name;
	const std::string Wide = std::string("s\0e\0c\0r\0e\0t\0", 12);
	while (std::getline(In, Name))
	{
		const std::string Bytes = ReadFile(Saves + Name);
		EXPECT_FALSE(Has(Bytes, "secret")) << Name;
		EXPECT_FALSE(Has(Bytes, Wide)) << Name;
	}
}

TEST(NetProbeProcess, SaveGameWritesTheLevelWithoutItsPassword)
{
	RunScenario("NetProbeProcessChild.SaveGameWritesTheLevelWithoutItsPassword");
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

// Voice chat through a server: B and C join and wait; A talks 50 packets.
// The server seats every player in TestGame's room (bTestVoice), announces
// A to B and C (129, which they answer with 131), forwards A's packets only
// once answered, and withdraws A (130) when A leaves.
TEST(NetProbeProcessChild, VoiceReachesTheOtherProbes)
{
	FProcessRoot R;
	R.ServerIniExtra = "\n[TestGame.TestGame]\nbTestVoice=True\n";
	const int Port = ScenarioPort();
	FServer Server(R, Port, false);
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	const std::string Address = "127.0.0.1:" + std::to_string(Port);
	pid_t Listeners[2] = {-1, -1};
	const char* Names[2] = {"B", "C"};
	for (int i = 0; i < 2; i++)
	{
		R.WriteIni(Names[i], "NetProbe.ini", 0, false);
		Listeners[i] = Spawn(R, Names[i],
		                     {ZR_NETPROBE_EXE, "join", Address + "?Name=" + Names[i], "--linger", "60",
		                      "MULTIHOME=127.0.0." + std::to_string(21 + i)},
		                     R.Root + "/" + Names[i] + ".out");
		ASSERT_GT(Listeners[i], 0);
	}
	auto Out = [&](const char* Who) { return ReadFile(R.Root + "/" + Who + ".out"); };
	for (int i = 0; i < 600 && !(Has(Out("B"), "NetProbe: voice 128 ") && Has(Out("C"), "NetProbe: voice 128 "));
	     i++)
		usleep(100000);
	ASSERT_TRUE(Has(Out("B"), "NetProbe: voice 128 ")) << Out("B") << Server.Log();
	ASSERT_TRUE(Has(Out("C"), "NetProbe: voice 128 ")) << Out("C");
	int Status = -1;
	const std::string A = Probe(R, {"join", Address + "?Name=A", "--talk", "50", "MULTIHOME=127.0.0.20"}, &Status, "A");
	EXPECT_EQ(Status, 0) << A;
	EXPECT_TRUE(Has(A, "NetProbe: voice 128 ")) << A;
	EXPECT_TRUE(Has(A, "NetProbe: talk sent 50 packets")) << A;
	// A's player id, from its own record.
	const std::vector<std::string> Own = LinesWith(A, "NetProbe: voice 128 ");
	ASSERT_FALSE(Own.empty()) << A;
	const size_t At = Own[0].find(" player ");
	ASSERT_NE(At, std::string::npos);
	const std::string Player = std::to_string(atoi(Own[0].c_str() + At + 8));
	for (int i = 0; i < 100 && !(Has(Out("B"), "NetProbe: voice 130 ") && Has(Out("C"), "NetProbe: voice 130 "));
	     i++)
		usleep(100000);
	for (int i = 0; i < 2; i++)
		EXPECT_EQ(StopProgram(Listeners[i], 20.0), 3);
	for (const char* Who : Names)
	{
		const std::string L = Out(Who);
		// Announced, then withdrawn.
		const size_t New = L.find("NetProbe: voice 129 ");
		const size_t Left = L.find("NetProbe: voice 130 ");
		ASSERT_NE(New, std::string::npos) << Who << "\n" << L;
		ASSERT_NE(Left, std::string::npos) << Who << "\n" << L;
		EXPECT_LT(New, Left) << L;
		EXPECT_TRUE(Has(L.substr(New, 80), " player " + Player + " codec 1 size 18")) << L;
		// The packets came after the answer: the first announced A, and
		// those that met the pending entry were not sent.
		const std::vector<std::string> Count = LinesWith(L, "NetProbe: voice packets from player " + Player + ": ");
		ASSERT_EQ(Count.size(), 1u) << L;
		const int Packets = atoi(Count[0].c_str() + Count[0].rfind(' ') + 1);
		EXPECT_GE(Packets, 30) << L;
		EXPECT_LE(Packets, 49) << L;
	}
	EXPECT_TRUE(Has(Server.Log(), "OPENVOICE for PlayerID: " + Player + " with codec: 1")) << Server.Log();
	EXPECT_FALSE(Has(Server.Log(), "Critical: ")) << Server.Log();
	EXPECT_TRUE(Server.Alive());
}

TEST(NetProbeProcess, VoiceReachesTheOtherProbes)
{
	RunScenario("NetProbeProcessChild.VoiceReachesTheOtherProbes");
}

namespace
{
// Runs xdotool on a display; whether it ended with 0 within ten seconds.
bool XDo(const std::string& Display, std::vector<std::string> Args)
{
	Args.insert(Args.begin(), "xdotool");
	std::vector<char*> Argv;
	for (std::string& A : Args)
		Argv.push_back(A.data());
	Argv.push_back(nullptr);
	std::string DisplayVar = "DISPLAY=" + Display, PathVar = "PATH=/usr/bin:/bin";
	char* Envp[] = {DisplayVar.data(), PathVar.data(), nullptr};
	pid_t Pid = 0;
	if (posix_spawnp(&Pid, "xdotool", nullptr, nullptr, Argv.data(), Envp) != 0)
		return false;
	for (int i = 0; i < 1000; i++)
	{
		int Status = 0;
		if (waitpid(Pid, &Status, WNOHANG) == Pid)
			return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
		usleep(10000);
	}
	kill(Pid, SIGKILL);
	WaitStatus(Pid);
	return false;
}

// OpenAL Soft's configuration: the wave writer plays into Wave; with
// Capture, capture goes through ALSA from that PCM.
std::string WriteAlsoftConf(const std::string& Path, const std::string& Wave, const std::string& Capture)
{
	std::ofstream(Path) << "[general]\ndrivers=" << (Capture.empty() ? "wave" : "wave,alsa")
	                    << "\nchannels=mono\nsample-type=int16\nfrequency=44100\nhrtf=false\n[wave]\nfile=" << Wave
	                    << "\n"
	                    << (Capture.empty() ? "" : "[alsa]\ncapture=" + Capture + "\n");
	return Path;
}
} // namespace

// Voice between two real clients on virtual displays of their own: A's
// microphone is an ALSA capture PCM that speaks a sentence in real time
// (the test kit's zrspeech, since ALSA's file PCM keeps no clock without a
// sound card); A holds its talk key (V, bound to BUTTON bVoiceTalk) through
// xdotool; B, whose OpenAL finds no capture device, plays what reaches it
// into its wave file, which holds the sentence after the moment it was
// spoken and silence before.
TEST(RealClientProcessChild, VoiceReachesTheOtherClient)
{
	const std::vector<int16_t> Speech = ZrSpeech::Speak16k(ZrSpeech::TestSentence());
	if (Speech.empty())
		GTEST_SKIP() << "espeak-ng does not speak here";
	if (system("command -v xdotool >/dev/null 2>&1") != 0)
		GTEST_SKIP() << "xdotool is not installed";
	FProcessRoot R;
	R.ServerIniExtra = "\n[TestGame.TestGame]\nbTestVoice=True\n";
	const int Port = ScenarioPort();
	FServer Server(R, Port, false);
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	FDisplay DisplayA(R, "xvfb-a"), DisplayB(R, "xvfb-b");
	ASSERT_FALSE(DisplayA.Name.empty()) << ReadFile(DisplayA.Dir + "/xvfb.log");
	ASSERT_FALSE(DisplayB.Name.empty()) << ReadFile(DisplayB.Dir + "/xvfb.log");

	// A's microphone: the sentence as raw samples, spoken once the trigger
	// file exists.
	const std::string Raw = R.Root + "/speech.raw", Trigger = R.Root + "/speak";
	{
		std::string Bytes;
		for (int16_t S : Speech)
		{
			Bytes.push_back(char(uint16_t(S) & 0xff));
			Bytes.push_back(char(uint16_t(S) >> 8));
		}
		std::ofstream(Raw, std::ios::binary) << Bytes;
	}
	ASSERT_EQ(system(("mkdir -p '" + R.Root + "/A/home' '" + R.Root + "/B/home'").c_str()), 0);
	std::ofstream(R.Root + "/A/home/.asoundrc")
	    << "pcm_type.zrspeech { lib \"" ZR_SPEECH_PCM "\" }\n"
	    << "pcm.zrspeech { type zrspeech file \"" << Raw << "\" trigger \"" << Trigger << "\" rate 16000 }\n";
	const std::string WaveA = R.Root + "/A.wav", WaveB = R.Root + "/B.wav";
	const std::string ConfA = WriteAlsoftConf(R.Root + "/A/alsoft.conf", WaveA, "zrspeech");
	const std::string ConfB = WriteAlsoftConf(R.Root + "/B/alsoft.conf", WaveB, "");
	// Small windows: the software renderer's frames stay short, so that
	// capture and playback are served often on a loaded machine.
	for (const char* Who : {"A", "B"})
	{
		ASSERT_TRUE(R.WriteIni(Who, "Korrin.ini", Port, false));
		std::string Ini = ReadFile(R.User(Who) + "Korrin.ini");
		for (const std::string& Line : {std::string("WindowedViewportX=320"), std::string("WindowedViewportY=240")})
		{
			const std::string Key = Line.substr(0, Line.find('=') + 1);
			const size_t At = Ini.find("\n" + Key);
			if (At != std::string::npos)
				Ini.replace(At + 1, Ini.find('\n', At + 1) - At - 1, Line);
		}
		std::ofstream(R.User(Who) + "Korrin.ini", std::ios::trunc) << Ini;
	}
	std::ofstream(R.User("A") + "User.ini")
	    << ReadFile(std::string(ZR_GAME_DIR) + "/System/DefUser.ini") << "\n[Engine.Input]\nV=Button bVoiceTalk\n";

	const char* Lsan = getenv("LSAN_OPTIONS");
	const std::string LeakOptions = (Lsan && *Lsan ? std::string(Lsan) + ":" : std::string()) +
	                                "suppressions=" ZR_CLIENT_LSAN_SUPPRESSIONS ":print_suppressions=0";
	auto Start = [&](const char* Who, const FDisplay& D, const std::string& Conf)
	{
		return Spawn(R, Who,
		             {ZR_KORRIN_EXE, "127.0.0.1:" + std::to_string(Port) + "?Name=" + Who, "-windowed", "-log"},
		             R.Root + "/" + Who + ".out",
		             {"DISPLAY=" + D.Name, "SDL_VIDEODRIVER=x11", "LIBGL_ALWAYS_SOFTWARE=1", "ALSOFT_CONF=" + Conf,
		              "LSAN_OPTIONS=" + LeakOptions});
	};
	const pid_t A = Start("A", DisplayA, ConfA);
	ASSERT_GT(A, 0);
	const pid_t B = Start("B", DisplayB, ConfB);
	ASSERT_GT(B, 0);
	auto LogOf = [&](const char* Who) { return ReadFile(R.User(Who) + "Korrin.log"); };
	auto Gone = [&](pid_t Pid) { return waitpid(Pid, nullptr, WNOHANG) == Pid; };
	bool bGoneA = false, bGoneB = false;
	// Both joined and seated with a voice channel (under the sanitizers a
	// client's start alone can take most of a minute).
	for (int i = 0; i < 1500; i++)
	{
		const std::string S = Server.Log();
		if (LinesWith(S, "OPENVOICE for PlayerID: ").size() >= 2 || Has(S, "Critical: ") ||
		    (bGoneA = Gone(A)) || (bGoneB = Gone(B)))
			break;
		usleep(100000);
	}
	ASSERT_EQ(LinesWith(Server.Log(), "OPENVOICE for PlayerID: ").size(), 2u)
	    << Server.Log() << "\n--- A\n" << LogOf("A") << "\n--- B\n" << LogOf("B");
	ASSERT_FALSE(bGoneA || bGoneB);
	// Each client opens its microphone once its talker slot has reached it
	// (a frame or so after the server seated it).
	for (int i = 0; i < 300; i++)
	{
		if (Has(LogOf("A"), "ALAudio: Using ALC_EXT_capture to record audio.") &&
		    Has(LogOf("B"), "ALAudio: Couldn't find a means to record audio."))
			break;
		usleep(100000);
	}
	EXPECT_TRUE(Has(LogOf("A"), "ALAudio: Using ALC_EXT_capture to record audio.")) << LogOf("A");
	EXPECT_TRUE(Has(LogOf("B"), "ALAudio: Couldn't find a means to record audio.")) << LogOf("B");

	// A holds its talk key; the server announces A to B, which answers,
	// before A's packets are forwarded.
	ASSERT_TRUE(XDo(DisplayA.Name, {"mousemove", "160", "120"}));
	usleep(300000);
	ASSERT_TRUE(XDo(DisplayA.Name, {"keydown", "v"}));
	usleep(2000000);
	// What B has played so far is the silence before the speech.
	struct stat Before = {};
	ASSERT_EQ(stat(WaveB.c_str(), &Before), 0);
	std::ofstream(Trigger) << "go\n";
	const double Seconds = double(Speech.size()) / 16000.0;
	usleep(useconds_t((Seconds + 3.0) * 1e6));
	EXPECT_TRUE(XDo(DisplayA.Name, {"keyup", "v"}));
	usleep(300000);

	const int StatusA = StopProgram(A, 60.0), StatusB = StopProgram(B, 60.0);
	EXPECT_EQ(StatusA, 0) << LogOf("A");
	EXPECT_EQ(StatusB, 0) << LogOf("B");
	Server.Stop();
	EXPECT_EQ(Server.ExitStatus, 0) << Server.Log();

	const ZrWave::FWave W = ZrWave::ReadWave(WaveB);
	ASSERT_GT(W.Rate, 0u);
	ASSERT_EQ(W.Channels, 1u);
	const size_t Header = size_t(ReadFile(WaveB).size()) - W.Samples.size() * 2;
	const size_t Mark = size_t(Before.st_size) > Header ? (size_t(Before.st_size) - Header) / 2 : 0;
	ASSERT_GT(Mark, 0u);
	ASSERT_LT(Mark, W.Samples.size());
	int Peak = 0;
	for (size_t i = 0; i < Mark; i++)
		Peak = std::max(Peak, std::abs(int(W.Samples[i])));
	EXPECT_LT(Peak, 64) << "B heard something before A spoke";
	const std::vector<int16_t> Heard(W.Samples.begin() + long(Mark), W.Samples.end());
	double Lag = -1.0;
	const double Correlation = ZrWave::EnvelopeCorrelation(Speech, 16000, Heard, W.Rate, 2.0, &Lag);
	EXPECT_GE(Correlation, 0.8) << "lag " << Lag << " s";
	printf("Voice: B heard the sentence at a correlation of %.3f, %.2f s after it was spoken\n", Correlation, Lag);
	EXPECT_GE(Lag, 0.0);
	EXPECT_LE(Lag, 2.0);
	EXPECT_FALSE(Has(Server.Log(), "Critical: ")) << Server.Log();
}

// Voice is real time from end to end: on a machine so loaded that a
// client's frames take longer than the ten voice buffers last, the
// listener drops and delays packets and the heard envelope drifts from the
// spoken one. Such a run, whose only miss is the correlation, runs once
// more; any other fault fails at once.
TEST(RealClientProcess, VoiceReachesTheOtherClient)
{
	std::string Out;
	int S = -1;
	for (int Run = 0; Run < 2; Run++)
	{
		Out = RunScenarioOutput("RealClientProcessChild.VoiceReachesTheOtherClient", S);
		const bool bOnlyCorrelation = LinesWith(Out, "Failure").size() == 1 && Has(Out, "(Correlation) >= (0.8)");
		if (!bOnlyCorrelation)
			break;
	}
	if (Has(Out, "[  SKIPPED ] 1 test"))
		GTEST_SKIP() << Out;
	EXPECT_TRUE(WIFEXITED(S) && WEXITSTATUS(S) == 0) << Out;
	EXPECT_TRUE(Has(Out, "[  PASSED  ] 1 test")) << Out;
}

// 65 talkers on one server: 64 get a slot, the 65th is refused with a line
// and no channel; once all have left, a fresh probe gets slot 0.
TEST(NetProbeProcessChild, TheSixtyFifthTalkerIsRefused)
{
	FProcessRoot R;
	R.ServerIniExtra = "\n[TestGame.TestGame]\nbTestVoice=True\n";
	const int Port = ScenarioPort();
	FServer Server(R, Port, false);
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	const std::string Address = "127.0.0.1:" + std::to_string(Port);
	R.WriteIni("swarm", "NetProbe.ini", 0, false);
	const pid_t Swarm =
	    Spawn(R, "swarm", {ZR_NETPROBE_EXE, "swarm", Address, "65", "--seconds", "3"}, R.Root + "/swarm.out");
	ASSERT_GT(Swarm, 0);
	const int Status = WaitStatus(Swarm);
	const std::string SwarmOut = ReadFile(R.Root + "/swarm.out");
	EXPECT_EQ(Status, 0) << SwarmOut.substr(SwarmOut.size() > 4000 ? SwarmOut.size() - 4000 : 0);
	for (int i = 0; i < 100 && LinesWith(Server.Log(), "OPENVOICE for PlayerID: ").size() < 65; i++)
		usleep(100000);
	const std::string Log = Server.Log();
	EXPECT_EQ(LinesWith(Log, "DevNet: OPENVOICE for PlayerID: ").size(), 65u);
	EXPECT_EQ(LinesWith(Log, "DevNet: OPENVOICE: all 64 talker slots are taken").size(), 1u);
	// Everyone left: the slots are free again.
	for (int i = 0; i < 100 && LinesWith(Server.Log(), "NetComeGo: Close ").size() < 65; i++)
		usleep(100000);
	int ProbeStatus = -1;
	const std::string Fresh = Probe(R, {"join", Address + "?Name=Fresh", "MULTIHOME=127.0.0.30"}, &ProbeStatus, "fresh");
	EXPECT_EQ(ProbeStatus, 0) << Fresh;
	EXPECT_TRUE(Has(Fresh, "NetProbe: voice 128 index 0 ")) << Fresh;
	EXPECT_FALSE(Has(Server.Log(), "Critical: "));
	EXPECT_TRUE(Server.Alive());
}

TEST(NetProbeScale, TheSixtyFifthTalkerIsRefused)
{
	RunScenario("NetProbeProcessChild.TheSixtyFifthTalkerIsRefused");
}
