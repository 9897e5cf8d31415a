// Helpers of the NetProbe process tests: temporary homes for a server and
// its probes, the dedicated server and the probe as child processes, and
// the scenario runner that starts a child test in a private network
// namespace when one can be made (unshare -n, or -rn without privileges,
// with the loopback brought up), otherwise on 127.0.0.1 with a free port.
#pragma once

#include "SoftwareGL.h"
#include "TestSupport.h"
#include "UdpRelay.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace ZrProbeTest
{
using ZrTest::ReadFile;

inline bool Has(const std::string& Text, const std::string& Part)
{
	return Text.find(Part) != std::string::npos;
}

// The parts of the lines of Text from Prefix on, in order.
inline std::vector<std::string> LinesWith(const std::string& Text, const std::string& Prefix)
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
inline std::string CommandOutput(const std::string& Cmd, int* Status = nullptr)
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
inline std::string ListFolder(const std::string& Dir)
{
	return CommandOutput("ls -1 '" + Dir + "' 2>/dev/null");
}

// Whether the server's log says it closed the connection from the source
// address Host (the closing peer learns of it only by its timeout).
inline bool ClosedFrom(const std::string& Log, const std::string& Host)
{
	for (const std::string& Line : LinesWith(Log, "Close "))
		if (Has(Line, " " + Host + ":"))
			return true;
	return false;
}

// Every file under Dir but the logs, with its digest, one a line, sorted.
inline std::string TreeDigest(const std::string& Dir)
{
	return CommandOutput("cd '" + Dir + "' 2>/dev/null && find . -type f ! -name '*.log' | sort | xargs -r md5sum");
}

// The permission bits of a file, -1 when it is missing.
inline int FileMode(const std::string& Path)
{
	struct stat St;
	return stat(Path.c_str(), &St) == 0 ? int(St.st_mode & 0777) : -1;
}

// Seconds since Start.
inline double SecondsSince(const timespec& Start)
{
	timespec Now;
	clock_gettime(CLOCK_MONOTONIC, &Now);
	return double(Now.tv_sec - Start.tv_sec) + double(Now.tv_nsec - Start.tv_nsec) * 1e-9;
}

// A UDP port nobody uses on 127.0.0.1 right now.
inline int FreePort()
{
	return ZrTest::FLoopbackSocket().Port;
}

// Changes one byte of a package file in place, its size and summary (so its
// GUID) kept: the top bit of the first name's flags, a bit the loader does
// not read, which the package's quick digest covers. False when the file
// is not laid out as expected.
inline bool FlipPackageByte(const std::string& Path)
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
	// Whether the HTTP download asks for the compressed form (".qz2").
	bool bHttpCompressed = true;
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
			Ini += "\n[IpDrv.HTTPDownload]\nDownloadParams=" + HttpParams +
			       "\nUseCompression=" + (bHttpCompressed ? "True" : "False") + "\n";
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
inline pid_t Spawn(const FProcessRoot& R, const std::string& Who, const std::vector<std::string>& Words,
                   const std::string& Stdout, const std::vector<std::string>& Extra = {}, int Stdin = -1)
{
	std::vector<std::string> Env = {"HOME=" + R.Root + "/" + Who + "/home",
	                                "XDG_DATA_HOME=" + R.Root + "/" + Who + "/xdg", "PATH=/usr/bin:/bin",
	                                ZrShaderCacheVar(), ZrRasterThreadsVar()};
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

inline int WaitStatus(pid_t Pid)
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
inline std::string Probe(const FProcessRoot& R, std::vector<std::string> Args, int* Status = nullptr,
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
inline bool CanUnshare(std::string& Prefix)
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
inline std::string RunScenarioOutput(const char* Child, int& Status)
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

inline void RunScenario(const char* Child)
{
	int S = -1;
	const std::string Out = RunScenarioOutput(Child, S);
	if (Has(Out, "[  SKIPPED ] 1 test"))
		GTEST_SKIP() << Out;
	EXPECT_TRUE(WIFEXITED(S) && WEXITSTATUS(S) == 0) << Out;
	EXPECT_TRUE(Has(Out, "[  PASSED  ] 1 test")) << Out;
}

// The port: the ini's own in a private namespace, else a free one.
inline int ScenarioPort()
{
	return getenv("ZR_PROBE_IN_NAMESPACE") ? 7777 : FreePort();
}

inline double Mean(const std::vector<double>& V)
{
	double Sum = 0.0;
	for (double X : V)
		Sum += X;
	return V.empty() ? 0.0 : Sum / double(V.size());
}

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
inline int StopProgram(pid_t Pid, double Seconds)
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
} // namespace ZrProbeTest
