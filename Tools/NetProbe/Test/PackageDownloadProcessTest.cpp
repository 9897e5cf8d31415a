// Packages a client lacks, fetched from the server as real processes over
// UDP: over the connection's own channel, refused by the client's package
// verifier, from an HTTP server, and from a redirect server while a demo
// plays.
#include "ProbeProcessSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace ZrProbeTest;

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
// (it opens the file when asked). The probe's size and GUID checks pass;
// the map load, which loads a downloaded package whole, refuses its code,
// the join ends with the reason, and the bad file leaves the cache. Nothing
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
	EXPECT_TRUE(Has(Out, "SetProgress LoadMap Had error while connected 'Function "
	                     "NetFixture.NetFixtureActor.PostNetReceive: bad script code")) << Out;
	EXPECT_FALSE(Has(Out, "Spawn NetFixtureActor ")) << Out;
	EXPECT_FALSE(Has(Out, "Counter=")) << Out;
	EXPECT_NE(Status, 0) << Out;
	EXPECT_TRUE(Has(Out, "NetProbe: the connect failed")) << Out;
	EXPECT_FALSE(Has(Out, "NetProbe: joined TestMap")) << Out;
	EXPECT_TRUE(Has(Out, "Object subsystem successfully closed.")) << Out;
	EXPECT_FALSE(Has(Server.Log(), "Join succeeded: Probe")) << Server.Log();
	const std::string Cache = R.Root + "/probe/xdg/zarnak-korrin/Cache/";
	EXPECT_TRUE(Has(Out, "Removing a refused package from the cache: ../Cache/")) << Out;
	EXPECT_FALSE(Has(ListFolder(Cache), ".qxx")) << ListFolder(Cache);
	EXPECT_FALSE(Has(ReadFile(Cache + "cache.ini"), "=NetFixture.q")) << ReadFile(Cache + "cache.ini");
	EXPECT_TRUE(Server.Alive());

	// Nothing usable stayed behind: the next join fetches the package again
	// (and is refused again).
	const std::string Again = Probe(R, {"join", "127.0.0.1:" + std::to_string(Port) + "?Name=Again"}, &Status);
	EXPECT_NE(Status, 0) << Again;
	EXPECT_TRUE(Has(Again, "Receiving package 'NetFixture'")) << Again;
	EXPECT_TRUE(Has(Again, "bad script code")) << Again;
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
// A copy of NetFixture with the cast after the string constant Before
// ("ClientPing " in ClientPing's Log, "Counter=" in PostNetReceive's) made
// the cast Code: the file keeps its size, summary (so its GUID) and name
// table, which is all the package digest covers. Empty when the file is not
// laid out as expected.
std::string WithCastCode(const std::string& Good, const std::string& Before, unsigned char Code)
{
	const std::string Marker = Before + std::string(1, '\0');
	const size_t At = Good.find(Marker);
	if (At == std::string::npos || Good.find(Marker, At + 1) != std::string::npos ||
	    At + Marker.size() + 2 > Good.size())
		return std::string();
	// EX_PrimitiveCast, then CST_IntToString.
	const size_t Cast = At + Marker.size();
	if (static_cast<unsigned char>(Good[Cast]) != 0x39 || static_cast<unsigned char>(Good[Cast + 1]) != 0x53)
		return std::string();
	std::string Bad = Good;
	Bad[Cast + 1] = char(Code);
	return Bad;
}

// Whether Dir holds a sanitizer's report (its log_path files).
std::string SanitizerReports(const std::string& Dir)
{
	return CommandOutput("cat '" + Dir + "'/sanitizer.* 2>/dev/null");
}

// Adds log_path=Path to a sanitizer's options from the environment.
std::string SanitizerOptions(const char* Variable, const std::string& Path)
{
	const char* Old = getenv(Variable);
	return std::string(Variable) + "=" + (Old && *Old ? std::string(Old) + ":" : std::string()) + "log_path=" + Path;
}
} // namespace

// A hostile server: it plays with a sound NetFixture, and its HTTP download
// address serves, under the same name, a copy of the same size and GUID
// whose code is damaged (a cast that reads another kind than its operand's,
// in the replicated ClientPing and in PostNetReceive). The real game joins,
// headless and on the virtual display: the join is refused with the reason
// on its failure page and the game stays at Entry with its menu; the refused
// download leaves the cache (file and cache.ini line); no sanitizer report,
// no "Critical" line; the client's ini and saves are as they were.
TEST(RealClientProcessChild, AHostileServersPackageIsRefused)
{
	FProcessRoot R;
	R.bServerOnly = true;
	R.bFixtureActor = true;
	R.bHttpCompressed = false;
	const std::string Good = ReadFile(std::string(ZR_GAME_DIR) + "/ServerOnly/NetFixture.q");
	ASSERT_FALSE(Good.empty());
	const std::string Served = R.Root + "/http";
	ASSERT_EQ(system(("mkdir -p '" + Served + "'").c_str()), 0);
	ASSERT_TRUE(ReplaceFile(Served + "/NetFixture.q", Good));
	FHttpServer Http(R, Served);
	ASSERT_FALSE(Http.URL.empty());
	R.HttpParams = Http.URL;
	const int Port = ScenarioPort();
	FServer Server(R, Port, false);
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	EXPECT_TRUE(Has(Server.Log(), "Server Package: NetFixture")) << Server.Log();

	// The hostile build of NetFixture (a class overriding ClientMessage with
	// eight parameters) under the sound one's GUID, padded to its size.
	std::string Wide = ReadFile(std::string(ZR_GAME_DIR) + "/Hostile/NetFixture.q");
	ASSERT_GT(Wide.size(), 52u);
	ASSERT_LE(Wide.size(), Good.size());
	Wide.replace(36, 16, Good, 36, 16);
	Wide.resize(Good.size(), '\0');
	const struct
	{
		const char* Where;   // the string constant before the cast (null: the wide override)
		unsigned char Code;  // the cast put in place of int-to-string
		const char* Refusal; // what the refusal names
		bool bWindowed;
	} Cases[] = {
	    {"ClientPing ", 0x3F, "NetFixtureActor.ClientPing", false}, // int to float
	    {"ClientPing ", 0x4D, "NetFixtureActor.ClientPing", false}, // string to vector
	    {"ClientPing ", 0x4A, "NetFixtureActor.ClientPing", false}, // string to int
	    {"ClientPing ", 0x56, "NetFixtureActor.ClientPing", true},  // object to string
	    {"Counter=", 0x3F, "NetFixtureActor.PostNetReceive", false},
	    {"Counter=", 0x4D, "NetFixtureActor.PostNetReceive", true},
	    {"Counter=", 0x4A, "NetFixtureActor.PostNetReceive", false},
	    {"Counter=", 0x56, "NetFixtureActor.PostNetReceive", false},
	    {nullptr, 0, "WideMessages.ClientMessage overrides ", false},
	    {nullptr, 0, "WideMessages.ClientMessage overrides ", true},
	};
	std::unique_ptr<FDisplay> Display;
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(std::string(C.Refusal) + " cast " + std::to_string(C.Code) + (C.bWindowed ? " windowed" : ""));
		const std::string Bad = C.Where ? WithCastCode(Good, C.Where, C.Code) : Wide;
		ASSERT_EQ(Bad.size(), Good.size());
		ASSERT_TRUE(ReplaceFile(Served + "/NetFixture.q", Bad));
		// One home for the headless rows and one for the windowed ones: each
		// row finds what the rows before it left, which must be nothing of
		// the package.
		const std::string Who = C.bWindowed ? "windowed" : "headless";
		const std::string Dir = R.User(Who);
		const std::string Reports = R.Root + "/" + Who + "-reports";
		std::vector<std::string> Env = {SanitizerOptions("ASAN_OPTIONS", Reports + "/sanitizer"),
		                                SanitizerOptions("UBSAN_OPTIONS", Reports + "/sanitizer")};
		if (C.bWindowed)
		{
			if (!Display)
				Display = std::make_unique<FDisplay>(R);
			ASSERT_FALSE(Display->Name.empty()) << ReadFile(Display->Dir + "/xvfb.log");
			const char* Lsan = getenv("LSAN_OPTIONS");
			Env.push_back("LSAN_OPTIONS=" + (Lsan && *Lsan ? std::string(Lsan) + ":" : std::string()) +
			              "suppressions=" ZR_CLIENT_LSAN_SUPPRESSIONS ":print_suppressions=0");
			Env.push_back("DISPLAY=" + Display->Name);
			Env.push_back("SDL_VIDEODRIVER=x11");
		}
		// Starts the game on URL; its pid.
		auto StartClient = [&](const std::string& URL)
		{
			std::vector<std::string> Words = {ZR_KORRIN_EXE, URL, "-log"};
			if (!C.bWindowed)
				Words.push_back("-NULLRENDER");
			// Each start's own log: the waits below read no earlier one.
			unlink((Dir + "Korrin.log").c_str());
			return Spawn(R, Who, Words, R.Root + "/" + Who + ".out", Env);
		};
		auto ClientLog = [&] { return ReadFile(Dir + "Korrin.log"); };
		// Waits at most Seconds for a line with Text (or the end); whether
		// the game still runs.
		auto WaitFor = [&](pid_t Pid, const char* Text, int Seconds)
		{
			for (int i = 0; i < Seconds * 10; i++)
			{
				const std::string Log = ClientLog();
				if (Has(Log, Text) || Has(Log, "Critical: ") || Has(Log, "Exit: Exiting") ||
				    waitpid(Pid, nullptr, WNOHANG) == Pid)
					break;
				usleep(100000);
			}
			// A second more, as a player would see it.
			usleep(1000000);
			return waitpid(Pid, nullptr, WNOHANG) == 0;
		};
		if (FileMode(Dir + "Korrin.ini") < 0)
		{
			// The first start of this home: a plain one at Entry writes the
			// ini as the game keeps it; a saved game beside it.
			ASSERT_TRUE(R.WriteIni(Who, "Korrin.ini", Port, false));
			ASSERT_EQ(system(("mkdir -p '" + Reports + "' '" + Dir + "../Saves'").c_str()), 0);
			std::ofstream(Dir + "../Saves/Kept.usav") << "a save the join must not touch\n";
			const pid_t Plain = StartClient("Entry?Name=Client");
			ASSERT_GT(Plain, 0);
			EXPECT_TRUE(WaitFor(Plain, "Game engine initialized", 120)) << ClientLog();
			EXPECT_EQ(StopProgram(Plain, 60.0), 0) << ClientLog();
		}
		const std::string Kept = CommandOutput("cd '" + Dir + "' && md5sum *.ini ../Saves/*");
		const pid_t Client = StartClient("127.0.0.1:" + std::to_string(Port) + "?Name=Client");
		ASSERT_GT(Client, 0);
		// At most 120 s for the refusal and its page.
		const bool bRunning = WaitFor(Client, "MessagePage shows ", 120);
		const int Status = StopProgram(Client, 60.0);
		const std::string Log = ClientLog();
		EXPECT_TRUE(bRunning) << Log;
		EXPECT_EQ(Status, 0) << Log;
		EXPECT_EQ(SanitizerReports(Reports), "");
		EXPECT_EQ(CommandOutput("cd '" + Dir + "' && md5sum *.ini ../Saves/*"), Kept);
		EXPECT_FALSE(Has(Log, "Critical: ")) << Log;
		EXPECT_TRUE(Has(Log, "HTTP download of 'NetFixture' from " + Http.URL + "/NetFixture.q")) << Log;
		EXPECT_TRUE(Has(Log, "Receiving package 'NetFixture'")) << Log;
		EXPECT_TRUE(Has(Log, "bad script code")) << Log;
		EXPECT_TRUE(Has(Log, C.Refusal)) << Log;
		// The failure page shows the loader's reason; the game goes on at
		// Entry (no map loads after the refusal) until it is ended.
		const std::vector<std::string> Shown = LinesWith(Log, "MessagePage shows ");
		ASSERT_EQ(Shown.size(), 1u) << Log;
		EXPECT_TRUE(Has(Shown[0], C.Refusal)) << Shown[0];
		EXPECT_TRUE(Has(Log, "Loading object 'KorrinMenus.FailurePage'")) << Log;
		const size_t Refused = Log.find("SetProgress LoadMap Had error while connected");
		ASSERT_NE(Refused, std::string::npos) << Log;
		EXPECT_EQ(Log.find("Init: LoadMap: ", Refused), std::string::npos) << Log;
		EXPECT_TRUE(Has(Log, "Init: LoadMap: Entry")) << Log;
		EXPECT_FALSE(Has(Log, "Spawn NetFixtureActor ")) << Log;
		EXPECT_FALSE(Has(Log, "ScriptLog: ClientPing ")) << Log;
		const std::string Cache = R.Root + "/" + Who + "/xdg/zarnak-korrin/Cache/";
		EXPECT_TRUE(Has(Log, "Removing a refused package from the cache: ../Cache/")) << Log;
		EXPECT_FALSE(Has(ListFolder(Cache), ".qxx")) << ListFolder(Cache);
		EXPECT_FALSE(Has(ReadFile(Cache + "cache.ini"), "=NetFixture.q")) << ReadFile(Cache + "cache.ini");
		EXPECT_TRUE(Server.Alive());
	}
	EXPECT_FALSE(Has(Server.Log(), "Critical: ")) << Server.Log();
}

TEST(RealClientProcess, AHostileServersPackageIsRefused)
{
	RunScenario("RealClientProcessChild.AHostileServersPackageIsRefused");
}
