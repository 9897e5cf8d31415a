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
