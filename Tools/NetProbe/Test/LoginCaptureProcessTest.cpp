// A login captured on the wire between a dedicated server and the probe,
// as real processes, and decoded by NetDecode.
#include "ProbeProcessSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace ZrProbeTest;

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
