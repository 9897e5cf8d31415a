// The tests' UDP relay on its own: plain sockets on 127.0.0.1, a table of
// rules against what arrives, the rules' text form, and its bounds.
#include "UdpRelay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

using ZrTest::FRelayRules;
using ZrTest::FUdpRelay;

namespace
{
using Clock = std::chrono::steady_clock;

// A loopback socket that also gathers what arrives.
struct FSocket : ZrTest::FLoopbackSocket
{
	struct FGot
	{
		std::string Bytes;
		int From;
		double Ms; // since Start
	};
	// Everything that arrives until QuietMs pass without a datagram.
	std::vector<FGot> Drain(int QuietMs, Clock::time_point Start, size_t Max = 100000) const
	{
		std::vector<FGot> Out;
		char Buffer[4096];
		int From = 0;
		long N;
		while (Out.size() < Max && (N = Receive(Buffer, sizeof(Buffer), QuietMs, &From)) >= 0)
			Out.push_back({std::string(Buffer, size_t(N)), From,
			               std::chrono::duration<double, std::milli>(Clock::now() - Start).count()});
		return Out;
	}
};

std::string Numbered(int I)
{
	return "datagram " + std::to_string(1000 + I);
}
} // namespace

TEST(UdpRelay, RulesReadFromTheirTextForm)
{
	struct FCase
	{
		const char* Spec;
		bool Ok;
	};
	const FCase Cases[] = {
	    {"", true},
	    {"drop:10,delay:150,jitter:50,dup:2,reorder:5", true},
	    {"cut:3,seed:7", true},
	    {"drop:101", false},
	    {"delay:-1", false},
	    {"delay:20000", false},
	    {"drop", false},
	    {"drop:", false},
	    {"drop:1x", false},
	    {"loss:10", false},
	};
	for (const FCase& C : Cases)
	{
		FRelayRules R;
		std::string Error;
		EXPECT_EQ(FRelayRules::Parse(C.Spec, R, Error), C.Ok) << C.Spec << ": " << Error;
		EXPECT_EQ(Error.empty(), C.Ok) << C.Spec;
	}
	FRelayRules R;
	std::string Error;
	ASSERT_TRUE(FRelayRules::Parse("drop:10,delay:150,jitter:50,dup:2,reorder:5,cut:3,seed:7", R, Error));
	EXPECT_EQ(R.DropPercent, 10);
	EXPECT_EQ(R.DelayMs, 150);
	EXPECT_EQ(R.JitterMs, 50);
	EXPECT_EQ(R.DupPercent, 2);
	EXPECT_EQ(R.ReorderPercent, 5);
	EXPECT_EQ(R.CutSeconds, 3.0);
	EXPECT_EQ(R.Seed, 7u);
}

TEST(UdpRelay, OnlyLoopbackTargets)
{
	FUdpRelay Relay;
	std::string Error;
	EXPECT_FALSE(Relay.Start(FRelayRules(), 0x0A000001u, 7777, Error));
	EXPECT_FALSE(Error.empty());
	EXPECT_FALSE(Relay.Start(FRelayRules(), 0x7F000001u, 0, Error));
}

// 200 datagrams from a client through the relay to a server, answered one
// for one; what each side gets against the rules.
TEST(UdpRelay, RulesShapeWhatArrives)
{
	struct FCase
	{
		const char* Name;
		const char* Spec;
		int MinUp, MaxUp;   // datagrams reaching the server
		double MinDelayMs;  // the earliest arrival after its send
		bool bReordered;    // some arrive out of order
		bool bRepeats;      // some arrive twice
	};
	const FCase Cases[] = {
	    {"plain", "", 200, 200, 0.0, false, false},
	    {"all lost", "drop:100", 0, 0, 0.0, false, false},
	    {"a tenth lost", "drop:10,seed:3", 160, 195, 0.0, false, false},
	    {"delayed", "delay:80", 200, 200, 75.0, false, false},
	    {"every one twice", "dup:100", 400, 400, 0.0, false, true},
	    {"reordered", "reorder:30,seed:5", 200, 200, 0.0, true, false},
	    {"jitter reorders", "delay:40,jitter:30,seed:9", 200, 200, 9.0, true, false},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FSocket Server, Client;
		ASSERT_GT(Server.Port, 0);
		FRelayRules Rules;
		std::string Error;
		ASSERT_TRUE(FRelayRules::Parse(C.Spec, Rules, Error)) << Error;
		FUdpRelay Relay;
		ASSERT_TRUE(Relay.Start(Rules, 0x7F000001u, Server.Port, Error)) << Error;
		const Clock::time_point Start = Clock::now();
		std::map<std::string, double> SentAt;
		// Read while sending, so the socket buffer never overflows.
		std::vector<FSocket::FGot> Up;
		auto Gather = [&](int QuietMs)
		{
			for (FSocket::FGot& G : Server.Drain(QuietMs, Start))
				Up.push_back(std::move(G));
		};
		for (int i = 0; i < 200; i++)
		{
			SentAt[Numbered(i)] = std::chrono::duration<double, std::milli>(Clock::now() - Start).count();
			Client.SendTo(Relay.Port(), Numbered(i));
			// Sends 1 ms apart: reordering shows against the send order.
			usleep(1000);
			Gather(0);
		}
		Gather(300);
		EXPECT_GE(int(Up.size()), C.MinUp);
		EXPECT_LE(int(Up.size()), C.MaxUp);
		bool bOutOfOrder = false, bTwice = false;
		std::map<std::string, int> Seen;
		for (size_t k = 0; k < Up.size(); k++)
		{
			ASSERT_TRUE(SentAt.count(Up[k].Bytes)) << Up[k].Bytes;
			EXPECT_GE(Up[k].Ms - SentAt[Up[k].Bytes], C.MinDelayMs) << Up[k].Bytes;
			bTwice = bTwice || ++Seen[Up[k].Bytes] > 1;
			bOutOfOrder = bOutOfOrder || (k > 0 && Up[k].Bytes < Up[k - 1].Bytes);
			// Every datagram comes from the relay's socket for this client.
			EXPECT_NE(Up[k].From, Client.Port);
		}
		EXPECT_EQ(bOutOfOrder, C.bReordered);
		EXPECT_EQ(bTwice, C.bRepeats);
		// The server's answers go back to the client through the same rules.
		if (!Up.empty())
		{
			std::vector<FSocket::FGot> Down;
			for (const FSocket::FGot& G : Up)
			{
				Server.SendTo(G.From, "re " + G.Bytes);
				usleep(200);
				for (FSocket::FGot& D : Client.Drain(0, Start))
					Down.push_back(std::move(D));
			}
			for (FSocket::FGot& D : Client.Drain(300, Start))
				Down.push_back(std::move(D));
			for (const FSocket::FGot& G : Down)
			{
				EXPECT_EQ(G.Bytes.rfind("re datagram ", 0), 0u) << G.Bytes;
				EXPECT_EQ(G.From, Relay.Port());
			}
			if (C.MinUp == C.MaxUp && !C.bRepeats)
			{
				EXPECT_EQ(Down.size(), Up.size());
			}
		}
		const FUdpRelay::FStats S = Relay.Stats();
		EXPECT_GE(S.Received, 200u);
		Relay.Stop();
	}
}

// The same seed and rules drop the same datagrams of one sequence.
TEST(UdpRelay, SeededLossRepeats)
{
	std::vector<std::string> Runs[2];
	for (std::vector<std::string>& Run : Runs)
	{
		FSocket Server, Client;
		FRelayRules Rules;
		std::string Error;
		ASSERT_TRUE(FRelayRules::Parse("drop:30,seed:11", Rules, Error));
		FUdpRelay Relay;
		ASSERT_TRUE(Relay.Start(Rules, 0x7F000001u, Server.Port, Error)) << Error;
		const Clock::time_point Start = Clock::now();
		for (int i = 0; i < 100; i++)
		{
			Client.SendTo(Relay.Port(), Numbered(i));
			usleep(500);
		}
		for (const FSocket::FGot& G : Server.Drain(200, Start))
			Run.push_back(G.Bytes);
	}
	EXPECT_EQ(Runs[0], Runs[1]);
	EXPECT_GT(Runs[0].size(), 50u);
	EXPECT_LT(Runs[0].size(), 90u);
}

// A cut loses everything from its time after Arm, in both directions.
TEST(UdpRelay, CutLosesEverythingAfterItsTime)
{
	FSocket Server, Client;
	FRelayRules Rules;
	std::string Error;
	ASSERT_TRUE(FRelayRules::Parse("cut:0.2", Rules, Error));
	FUdpRelay Relay;
	ASSERT_TRUE(Relay.Start(Rules, 0x7F000001u, Server.Port, Error)) << Error;
	const Clock::time_point Start = Clock::now();
	Client.SendTo(Relay.Port(), "before arming");
	Relay.Arm();
	Client.SendTo(Relay.Port(), "armed");
	const std::vector<FSocket::FGot> Early = Server.Drain(100, Start);
	ASSERT_EQ(Early.size(), 2u);
	usleep(250000);
	Client.SendTo(Relay.Port(), "after the cut");
	Server.SendTo(Early[0].From, "answer after the cut");
	EXPECT_TRUE(Server.Drain(150, Start).empty());
	EXPECT_TRUE(Client.Drain(150, Start).empty());
	EXPECT_EQ(Relay.Stats().Dropped, 2u);
}

// Clients beyond the peer table are dropped, counted, and the relay keeps
// serving the ones it has.
TEST(UdpRelay, ClientsBeyondThePeerTableAreDropped)
{
	FSocket Server;
	FUdpRelay Relay;
	std::string Error;
	ASSERT_TRUE(Relay.Start(FRelayRules(), 0x7F000001u, Server.Port, Error)) << Error;
	std::vector<FSocket> Clients(FUdpRelay::MAX_PEERS + 8);
	const Clock::time_point Start = Clock::now();
	for (const FSocket& C : Clients)
		C.SendTo(Relay.Port(), "hello");
	const std::vector<FSocket::FGot> Got = Server.Drain(200, Start);
	EXPECT_EQ(Got.size(), size_t(FUdpRelay::MAX_PEERS));
	EXPECT_EQ(Relay.Stats().Dropped, 8u);
	Clients[0].SendTo(Relay.Port(), "still here");
	const std::vector<FSocket::FGot> Again = Server.Drain(200, Start);
	ASSERT_EQ(Again.size(), 1u);
	EXPECT_EQ(Again[0].Bytes, "still here");
}
