// The dedicated server on UDP, end to end: the real program on the build's
// install tree listens with the UDP driver, answers a HELLO sent from
// Python with a packet the independent decoder reads, admits new senders
// within its caps, and keeps its port from a second server.
#include "KorrinProcess.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace ZrKorrin;

// The HELLO line a fresh client connection writes on channel 0.
const char* const HelloHex = "00 80 05 20 80 E0 84 09 52 11 13 D3 13 88 54 91 55 D2 54 D2 93 53 0F 0C 48 53 92 93 55 91 "
                             "54 CF 4C 0C 0D 0C 88 55 91 54 CF 4C 0C CE 0C 40";

std::string MakeRoot()
{
	char Template[] = "/tmp/zrservernetXXXXXX";
	return mkdtemp(Template) ? std::string(Template) : std::string();
}

// One sender's line of UdpSend.py: its address and the reply (empty for
// none).
struct FSenderReply
{
	std::string Sender;
	std::string Reply;
};

// Sends the HELLO to Port from each source (Sources) or from Senders fresh
// sockets on 127.0.0.1.
std::vector<FSenderReply> SendHello(int Port, const std::vector<std::string>& Sources, int Senders = 0,
                                    double Wait = 3.0)
{
	std::string Cmd = std::string("'" ZR_PYTHON "' '" ZR_NETDECODE_DIR "/UdpSend.py' --port ") + std::to_string(Port) +
	                  " --wait " + std::to_string(Wait);
	for (const std::string& S : Sources)
		Cmd += " --from " + S;
	if (Senders)
		Cmd += " --senders " + std::to_string(Senders);
	Cmd += std::string(" '") + HelloHex + "'";
	std::vector<FSenderReply> Out;
	std::istringstream In(Capture(Cmd));
	for (std::string Line; std::getline(In, Line);)
	{
		const size_t Blank = Line.find(' ');
		if (Blank == std::string::npos)
			continue;
		const std::string Reply = Line.substr(Blank + 1);
		Out.push_back({Line.substr(0, Blank), Reply == "-" ? std::string() : Reply});
	}
	return Out;
}

int Answered(const std::vector<FSenderReply>& Replies)
{
	int N = 0;
	for (const FSenderReply& R : Replies)
		N += !R.Reply.empty();
	return N;
}

class ServerNetTest : public ::testing::Test
{
protected:
	void TearDown() override
	{
		for (pid_t Pid : Started)
			Stop(Pid);
		for (const std::string& R : Roots)
			(void)system(("rm -rf '" + R + "'").c_str());
	}
	// A fresh home whose main ini is the install's with Settings.
	std::string Home(const std::vector<FIniSetting>& Settings)
	{
		Roots.push_back(MakeRoot());
		EXPECT_TRUE(WriteUserIni(Roots.back(), Settings));
		return Roots.back();
	}
	pid_t Start(const std::string& Root, const std::vector<std::string>& Args)
	{
		const pid_t Pid = Spawn(Root, Args);
		if (Pid > 0)
			Started.push_back(Pid);
		return Pid;
	}
	int End(pid_t Pid)
	{
		for (size_t i = 0; i < Started.size(); i++)
			if (Started[i] == Pid)
				Started.erase(Started.begin() + long(i));
		return Stop(Pid);
	}
	std::vector<std::string> Roots;
	std::vector<pid_t> Started;
};
} // namespace

// One server: its start-up lines, the port in the system's socket list, the
// HELLO answered with an acknowledgement of packet 0, the per-address limit
// on new senders; a second server on the next port; a third that must have
// the taken port fails through the listen error.
TEST_F(ServerNetTest, DedicatedServerListensOnUdp)
{
	const int Port = ServerPort(1);
	ASSERT_GT(Port, 0);
	const std::string Root = Home({{"URL", "Port", std::to_string(Port)}});
	const pid_t Pid = Start(Root, {"SERVER", "TestMap", "-log"});
	ASSERT_GT(Pid, 0);
	std::string Log = WaitForUserLog(Root, "Game engine initialized");
	ASSERT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	for (const std::string& Line : std::vector<std::string>{"Server Package: Core", "Server Package: Engine",
	                                                         "DevNet: TcpNetDriver on port " + std::to_string(Port),
	                                                         "Game engine initialized"})
		EXPECT_NE(Log.find(Line), std::string::npos) << Line << "\n" << Log;

	const std::string Sockets = Capture("ss -Hunl");
	EXPECT_NE(Sockets.find(":" + std::to_string(Port) + " "), std::string::npos) << Sockets;

	// The HELLO from a Python socket: the answer acknowledges packet 0.
	const std::vector<FSenderReply> Hello = SendHello(Port, {"127.0.0.1"});
	ASSERT_EQ(Hello.size(), 1u);
	ASSERT_FALSE(Hello[0].Reply.empty()) << "no answer to the HELLO";
	const std::string Decoded =
	    Capture("echo '" + Hello[0].Reply + "' | '" ZR_PYTHON "' '" ZR_NETDECODE_DIR "/NetDecode.py'");
	EXPECT_NE(Decoded.find("\n  ack 0\n"), std::string::npos) << Hello[0].Reply << "\n" << Decoded;
	Log = WaitForUserLog(Root, "NetComeGo: Open ", 5.0);
	EXPECT_NE(Log.find("DevNet: NotifyAcceptingConnection: Server "), std::string::npos) << Log;
	EXPECT_NE(Log.find("NetComeGo: Open "), std::string::npos) << Log;

	// Five more new senders from the same address: the sixth within a
	// minute gets nothing.
	const std::vector<FSenderReply> More = SendHello(Port, {}, 5);
	ASSERT_EQ(More.size(), 5u);
	for (int i = 0; i < 4; i++)
		EXPECT_FALSE(More[size_t(i)].Reply.empty()) << "sender " << i;
	EXPECT_TRUE(More[4].Reply.empty()) << More[4].Reply;

	// A second server with the same ini takes the next port.
	const std::string Second = Home({{"URL", "Port", std::to_string(Port)}});
	const pid_t SecondPid = Start(Second, {"SERVER", "TestMap", "-log"});
	ASSERT_GT(SecondPid, 0);
	const std::string SecondLog = WaitForUserLog(Second, "Game engine initialized");
	EXPECT_NE(SecondLog.find("DevNet: TcpNetDriver on port " + std::to_string(Port + 1)), std::string::npos)
	    << SecondLog;
	EXPECT_EQ(End(SecondPid), 0);

	// One that must have the taken port ends through the listen error.
	const std::string Third = Home({{"URL", "Port", std::to_string(Port)}});
	const pid_t ThirdPid = Start(Third, {"SERVER", "TestMap", "-log", "PORT=" + std::to_string(Port)});
	ASSERT_GT(ThirdPid, 0);
	int Status = 0;
	for (int i = 0; i < 300 && waitpid(ThirdPid, &Status, WNOHANG) == 0; i++)
		usleep(100000);
	End(ThirdPid);
	EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 1) << Status;
	const std::string ThirdLog = ReadFile(UserDir(Third) + "Korrin.log");
	EXPECT_NE(ThirdLog.find("Failed to listen: Sockets: binding to port " + std::to_string(Port) + " failed ("),
	          std::string::npos)
	    << ThirdLog;

	EXPECT_EQ(End(Pid), 0);
	Log = ReadFile(UserDir(Root) + "Korrin.log");
	EXPECT_NE(Log.find("Game engine shut down"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
}

// Connections that have not passed the challenge are capped: with
// MaxPendingConnections=4, eight senders from 127.0.0.2 to 127.0.0.9 make
// four connections and only those four are answered.
TEST_F(ServerNetTest, PendingConnectionsAreCapped)
{
	const int Port = ServerPort(0);
	ASSERT_GT(Port, 0);
	const std::string Root =
	    Home({{"URL", "Port", std::to_string(Port)}, {"IpDrv.TcpNetDriver", "MaxPendingConnections", "4"}});
	const pid_t Pid = Start(Root, {"SERVER", "TestMap", "-log"});
	ASSERT_GT(Pid, 0);
	std::string Log = WaitForUserLog(Root, "Game engine initialized");
	ASSERT_NE(Log.find("Game engine initialized"), std::string::npos) << Log;
	std::vector<std::string> Sources;
	for (int i = 2; i <= 9; i++)
		Sources.push_back("127.0.0." + std::to_string(i));
	const std::vector<FSenderReply> Replies = SendHello(Port, Sources);
	ASSERT_EQ(Replies.size(), 8u);
	EXPECT_EQ(Answered(Replies), 4);
	for (int i = 0; i < 4; i++)
		EXPECT_FALSE(Replies[size_t(i)].Reply.empty()) << Replies[size_t(i)].Sender;
	EXPECT_EQ(End(Pid), 0);
	Log = ReadFile(UserDir(Root) + "Korrin.log");
	size_t Opens = 0;
	for (size_t At = Log.find("NetComeGo: Open "); At != std::string::npos; At = Log.find("NetComeGo: Open ", At + 1))
		Opens++;
	EXPECT_EQ(Opens, 4u) << Log;
}
