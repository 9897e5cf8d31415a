// A dedicated server's players and saved state across time, as real
// processes over UDP: the idle kick, a server travel that carries the
// players' items, data objects that outlive the server, and SAVEGAME.
#include "ProbeProcessSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

using namespace ZrProbeTest;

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
