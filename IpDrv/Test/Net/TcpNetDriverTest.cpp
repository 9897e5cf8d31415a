// The UDP net driver on 127.0.0.0/8: listening, the HELLO answer, client
// connections by address and by name, admission caps and hostile peers.
#include "IpDrvTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace ZrIpTest;
using ZrNetTest::FTestNotify;
using ZrTest::FLogCapture;
using ZrTest::Narrow;

namespace
{
// Ticks the driver's receive side until Done() holds or about Ms
// milliseconds have passed.
template <class F> bool TickUntil(UNetDriver* Driver, F Done, int Ms = 3000)
{
	for (int i = 0; i < Ms / 5; i++)
	{
		Driver->TickDispatch(0.005f);
		if (Done())
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return Done();
}

// Lets datagrams already sent on the loopback reach the driver's socket.
void Settle()
{
	std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

class FIgnoringNotify : public FTestNotify
{
public:
	EAcceptConnection NotifyAcceptingConnection() override { return ACCEPTC_Ignore; }
};

// The client connections whose peer address ends in Last.
INT ConnectionsFrom(UTcpNetDriver* Driver, BYTE Last)
{
	INT Count = 0;
	for (INT i = 0; i < Driver->ClientConnections.Num(); i++)
		if ((IpGetInt(static_cast<UTcpipConnection*>(Driver->ClientConnections(i))->RemoteAddr.sin_addr) & 255) == Last)
			Count++;
	return Count;
}

struct FTimeScope
{
	DOUBLE Saved = GCurrentTime;
	explicit FTimeScope(DOUBLE Now) { GCurrentTime = Now; }
	~FTimeScope() { GCurrentTime = Saved; }
};
} // namespace

TEST(TcpNetDriver, ListensAndLogsItsPort)
{
	FTestNotify Notify;
	FLogCapture Log;
	FListeningDriver L(&Notify);
	ASSERT_TRUE(L.bListening) << Narrow(*L.Error);
	EXPECT_TRUE(Log.HasPrefix("Init: Sockets: Socket queue "));
	EXPECT_TRUE(Log.Has("DevNet: TcpNetDriver on port " + std::to_string(L.Port())));
	EXPECT_EQ(Narrow(*L.URL.Host), "127.0.0.1");
	EXPECT_EQ(Narrow(*L.Driver->LowLevelGetNetworkNumber()), "127.0.0.1");
	const FSocketData Data = L.Driver->GetSocketData();
	EXPECT_EQ(Data.Port, L.Port());
	EXPECT_EQ(Data.Socket, L.Driver->Socket);
	EXPECT_GT(L.Driver->Socket, 2);
}

TEST(TcpNetDriver, HelloIsAnsweredWithAnAckOfPacketZero)
{
	FTestNotify Notify;
	FListeningDriver L(&Notify);
	ASSERT_TRUE(L.bListening) << Narrow(*L.Error);
	FBareSocket Peer;
	ASSERT_TRUE(Peer.SendTo(L.Port(), HelloVector()));
	ASSERT_TRUE(TickUntil(L.Driver, [&] { return L.Driver->ClientConnections.Num() == 1; }));
	ASSERT_EQ(Notify.Texts.Num(), 1);
	EXPECT_EQ(Narrow(*Notify.Texts(0)).rfind("HELLO ", 0), 0u) << Narrow(*Notify.Texts(0));
	UTcpipConnection* C = static_cast<UTcpipConnection*>(L.Driver->ClientConnections(0));
	EXPECT_EQ(C->State, USOCK_Open);
	EXPECT_FALSE(C->OpenedLocally);
	EXPECT_EQ(Narrow(*C->URL.Host), "127.0.0.1");
	EXPECT_EQ(Narrow(*C->LowLevelGetRemoteAddress()), "127.0.0.1:" + std::to_string(Peer.Port()));
	EXPECT_EQ(Narrow(*C->LowLevelDescribe()), "127.0.0.1 127.0.0.1:" + std::to_string(Peer.Port()) + " state: Open");

	// Nothing answers the HELLO here: the acknowledgement leaves once the
	// keep-alive time has passed.
	L.Driver->TickDispatch(0.3f);
	L.Driver->TickFlush();
	const std::vector<BYTE> Reply = Peer.Receive();
	ASSERT_FALSE(Reply.empty());
	FBitReader R(Reply.data(), INT(Reply.size()) * 8);
	EXPECT_EQ(R.ReadInt(MAX_PACKET_NUMBER), 0u);
	EXPECT_EQ(R.ReadBit(), 1);
	EXPECT_EQ(R.ReadInt(MAX_PACKET_NUMBER), 0u);
}

TEST(TcpNetDriver, ClientAndServerExchangeControlLines)
{
	FTestNotify ServerNotify, ClientNotify;
	FListeningDriver L(&ServerNotify);
	ASSERT_TRUE(L.bListening) << Narrow(*L.Error);
	UTcpNetDriver* Client = ConstructObject<UTcpNetDriver>(UTcpNetDriver::StaticClass());
	Client->ConnectionTimeout = Client->InitialConnectTimeout = 60.f;
	Client->KeepAliveTime = 0.2f;
	FURL To;
	To.Host = TEXT("127.0.0.1");
	To.Port = L.Port();
	FString Error;
	FLogCapture Log;
	ASSERT_TRUE(Client->InitConnect(&ClientNotify, To, Error)) << Narrow(*Error);
	UTcpipConnection* S = Client->GetServerConnection();
	ASSERT_TRUE(S);
	EXPECT_EQ(S->State, USOCK_Pending);
	EXPECT_TRUE(S->OpenedLocally);
	EXPECT_FALSE(S->ResolveInfo);
	EXPECT_TRUE(Log.HasPrefix("DevNet: Game client on port "));
	S->Logf(TEXT("HELLO REVISION=0 MINVER=%i VER=%i"), INT(ENGINE_MIN_NET_VERSION), INT(ENGINE_NEGOTIATION_VERSION));
	S->FlushNet();
	ASSERT_TRUE(TickUntil(L.Driver, [&] { return ServerNotify.Texts.Num() == 1; }));
	EXPECT_EQ(Narrow(*ServerNotify.Texts(0)), "HELLO REVISION=0 MINVER=3140 VER=3183");
	appNetDestroyObject(Client);
}

TEST(TcpNetDriver, ClientAddressFromTheURL)
{
	EnsureIpObjects();
	UTcpNetDriver* Driver = ConstructObject<UTcpNetDriver>(UTcpNetDriver::StaticClass());
	struct
	{
		const TCHAR* Host;
		const char* Address; // null: looked up
	} const Cases[] = {
	    {TEXT("10.0.0.5"), "10.0.0.5"},
	    {TEXT("127.0.0.1"), "127.0.0.1"},
	    {TEXT("1.2.3"), nullptr},
	    {TEXT("localhost"), nullptr},
	};
	for (const auto& T : Cases)
	{
		FLogCapture Log;
		UTcpipConnection* C = ConstructObject<UTcpipConnection>(UTcpipConnection::StaticClass());
		FURL URL;
		URL.Host = T.Host;
		URL.Port = 7777;
		sockaddr_in Remote = Loopback(1, 7777);
		Remote.sin_addr.s_addr = 0;
		// No socket: nothing leaves this machine.
		C->InitConnection(0, Driver, Remote, USOCK_Pending, 1, URL);
		Driver->ClientConnections.AddItem(C);
		if (T.Address)
		{
			EXPECT_FALSE(C->ResolveInfo) << Narrow(T.Host);
			EXPECT_EQ(Narrow(*IpString(C->RemoteAddr.sin_addr)), T.Address);
		}
		else
		{
			EXPECT_TRUE(C->ResolveInfo) << Narrow(T.Host);
			EXPECT_TRUE(Log.Has("Log: Resolving " + Narrow(T.Host) + "..."));
			// The lookup ends before the test does (bounded).
			for (int i = 0; i < 600 && C->ResolveInfo->Busy.load(); i++)
				std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		appNetDestroyObject(C);
	}
	appNetDestroyObject(Driver);
}

TEST(TcpNetDriver, ClientByNameSendsOnceResolved)
{
	FBareSocket Server;
	EnsureIpObjects();
	UTcpNetDriver* Client = ConstructObject<UTcpNetDriver>(UTcpNetDriver::StaticClass());
	Client->ConnectionTimeout = Client->InitialConnectTimeout = 60.f;
	FTestNotify Notify;
	FURL To;
	To.Host = TEXT("localhost");
	To.Port = Server.Port();
	FString Error;
	FLogCapture Log;
	ASSERT_TRUE(Client->InitConnect(&Notify, To, Error)) << Narrow(*Error);
	UTcpipConnection* S = Client->GetServerConnection();
	EXPECT_TRUE(Log.Has("Log: Resolving localhost..."));
	std::vector<BYTE> Got;
	for (int i = 0; i < 600 && Got.empty(); i++)
	{
		S->Logf(TEXT("NETSPEED %i"), 5000);
		S->FlushNet();
		Got = Server.Receive(50);
	}
	ASSERT_FALSE(Got.empty());
	EXPECT_TRUE(Log.Has("Log: Resolved localhost (127.0.0.1)"));
	EXPECT_EQ(Narrow(*IpString(S->RemoteAddr.sin_addr)), "127.0.0.1");
	appNetDestroyObject(Client);
}

TEST(TcpNetDriver, FailedLookupClosesTheServerConnection)
{
	EnsureIpObjects();
	UTcpNetDriver* Client = ConstructObject<UTcpNetDriver>(UTcpNetDriver::StaticClass());
	Client->ConnectionTimeout = Client->InitialConnectTimeout = 600.f;
	FTestNotify Notify;
	FURL To;
	To.Host = TEXT("no-such-host.invalid");
	To.Port = 7777;
	FString Error;
	FLogCapture Log;
	ASSERT_TRUE(Client->InitConnect(&Notify, To, Error)) << Narrow(*Error);
	UTcpipConnection* S = Client->GetServerConnection();
	for (int i = 0; i < 1200 && S->State != USOCK_Closed; i++)
	{
		S->Logf(TEXT("NETSPEED %i"), 5000);
		S->FlushNet();
		if (S->State != USOCK_Closed)
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
	}
	EXPECT_EQ(S->State, USOCK_Closed);
	EXPECT_TRUE(Log.HasPrefix("Log: Can't find host no-such-host.invalid"));
	// A client keeps its closed server connection; its owner notices.
	Client->TickDispatch(0.1f);
	EXPECT_EQ(Client->ServerConnection, S);
	appNetDestroyObject(Client);
}

TEST(TcpNetDriver, SecondServerTakesTheNextPortUnlessThePortIsForced)
{
	FTestNotify Notify;
	FListeningDriver First(&Notify);
	ASSERT_TRUE(First.bListening) << Narrow(*First.Error);
	{
		FListeningDriver Second(&Notify, First.Port());
		ASSERT_TRUE(Second.bListening) << Narrow(*Second.Error);
		EXPECT_GT(Second.Port(), First.Port());
		EXPECT_LE(Second.Port(), First.Port() + 19);
	}
	{
		const std::string Cmd = "MULTIHOME=127.0.0.1 PORT=" + std::to_string(First.Port());
		const FString Wide(Cmd.c_str());
		FListeningDriver Forced(&Notify, First.Port() + 1, *Wide);
		EXPECT_FALSE(Forced.bListening);
		EXPECT_EQ(Narrow(*Forced.Error), "Sockets: binding to port " + std::to_string(First.Port()) + " failed (98)");
		EXPECT_EQ(Forced.URL.Port, First.Port());
	}
}

TEST(TcpNetDriver, IgnoredSenderCreatesNothing)
{
	FIgnoringNotify Notify;
	FListeningDriver L(&Notify);
	ASSERT_TRUE(L.bListening);
	FBareSocket Peer;
	ASSERT_TRUE(Peer.SendTo(L.Port(), HelloVector()));
	Settle();
	L.Driver->TickDispatch(0.01f);
	L.Driver->TickFlush();
	EXPECT_EQ(L.Driver->ClientConnections.Num(), 0);
	EXPECT_TRUE(Peer.Receive(100).empty());
}

/*-----------------------------------------------------------------------------
    Admission.
-----------------------------------------------------------------------------*/

TEST(TcpNetDriverAdmission, SixthNewSenderFromOneAddressWithinAMinuteGetsNothing)
{
	FTimeScope Time(1000.0);
	for (INT Configured : {0, 5})
	{
		FTestNotify Notify;
		FListeningDriver L(&Notify);
		ASSERT_TRUE(L.bListening);
		L.Driver->MaxConnPerIPPerMinute = Configured;
		std::vector<std::unique_ptr<FBareSocket>> Peers;
		for (int i = 0; i < 6; i++)
		{
			Peers.push_back(std::make_unique<FBareSocket>());
			ASSERT_TRUE(Peers.back()->SendTo(L.Port(), HelloVector()));
		}
		Settle();
		L.Driver->TickDispatch(0.01f);
		EXPECT_EQ(L.Driver->ClientConnections.Num(), 5);
		EXPECT_EQ(L.Driver->MaxConnPerIPPerMinute, 5);
		L.Driver->TickFlush();
		EXPECT_TRUE(Peers[5]->Receive(100).empty());
		// A connected address is never counted against itself.
		UNetConnection* First = L.Driver->ClientConnections(0);
		const INT Before = First->InPackets;
		ASSERT_TRUE(Peers[0]->SendTo(L.Port(), {0x05, 0x40}));
		ASSERT_TRUE(TickUntil(L.Driver, [&] { return First->InPackets > Before; }));
		// A minute later the sixth gets in.
		FTimeScope Later(1061.0);
		ASSERT_TRUE(Peers[5]->SendTo(L.Port(), HelloVector()));
		ASSERT_TRUE(TickUntil(L.Driver, [&] { return L.Driver->ClientConnections.Num() == 6; }));
	}
}

TEST(TcpNetDriverAdmission, PendingCapLimitsConnectionsThatHaveNotPassedTheChallenge)
{
	FTimeScope Time(1000.0);
	FTestNotify Notify;
	FListeningDriver L(&Notify);
	ASSERT_TRUE(L.bListening);
	L.Driver->MaxPendingConnections = 4;
	std::vector<std::unique_ptr<FBareSocket>> Peers;
	for (BYTE Last = 2; Last <= 9; Last++)
	{
		Peers.push_back(std::make_unique<FBareSocket>(Last));
		ASSERT_GE(Peers.back()->Fd, 0);
		ASSERT_TRUE(Peers.back()->SendTo(L.Port(), HelloVector()));
	}
	Settle();
	L.Driver->TickDispatch(0.01f);
	EXPECT_EQ(L.Driver->ClientConnections.Num(), 4);
	EXPECT_EQ(L.Driver->DroppedAdmission, 4);
	// One passes the challenge: a place is free again.
	L.Driver->ClientConnections(0)->bChallengePassed = 1;
	ASSERT_TRUE(Peers[7]->SendTo(L.Port(), HelloVector()));
	ASSERT_TRUE(TickUntil(L.Driver, [&] { return L.Driver->ClientConnections.Num() == 5; }));
	EXPECT_EQ(ConnectionsFrom(L.Driver, 9), 1);
}

// With the cap reached, a new sender takes the place of the oldest
// connection that has not passed the challenge once that one is older than
// TCP_NET_PENDING_GRACE; a younger one keeps its place, and one that passed
// the challenge is never given up. A given-up connection still counts
// against its address's new connections of the minute.
TEST(TcpNetDriverAdmission, FullPendingTableGivesWayToNewSendersAfterTheGrace)
{
	FTimeScope Time(1000.0);
	FTestNotify Notify;
	FListeningDriver L(&Notify);
	ASSERT_TRUE(L.bListening);
	L.Driver->MaxPendingConnections = 3;
	L.Driver->MaxConnPerIPPerMinute = 1;
	std::vector<std::unique_ptr<FBareSocket>> Peers;
	for (BYTE Last = 2; Last <= 4; Last++)
	{
		Peers.push_back(std::make_unique<FBareSocket>(Last));
		ASSERT_TRUE(Peers.back()->SendTo(L.Port(), HelloVector()));
	}
	ASSERT_TRUE(TickUntil(L.Driver, [&] { return L.Driver->ClientConnections.Num() == 3; }));
	L.Driver->ClientConnections(0)->bChallengePassed = 1;
	UNetConnection* Passed = L.Driver->ClientConnections(0);
	Peers.push_back(std::make_unique<FBareSocket>(5));
	ASSERT_TRUE(Peers.back()->SendTo(L.Port(), HelloVector()));
	ASSERT_TRUE(TickUntil(L.Driver, [&] { return L.Driver->ClientConnections.Num() == 4; }));

	struct FStep
	{
		DOUBLE Now;
		BYTE Sender;
		// The address given up (0: the sender is refused).
		BYTE Gone;
	};
	const FStep Steps[] = {
	    {1001.0, 6, 0},                        // every pending one is younger than the grace
	    {1000.0 + TCP_NET_PENDING_GRACE, 6, 3}, // .3 is the oldest pending
	    {1000.0 + TCP_NET_PENDING_GRACE, 7, 4},
	    {1000.0 + TCP_NET_PENDING_GRACE, 8, 5}, // .5, admitted after .2 passed, is as old
	    {1000.0 + TCP_NET_PENDING_GRACE, 9, 0}, // .6, .7, .8 are new: refused
	};
	for (const FStep& Step : Steps)
	{
		FTimeScope At(Step.Now);
		const INT Evicted = L.Driver->EvictedPending;
		const INT Dropped = L.Driver->DroppedAdmission;
		FBareSocket Sender(Step.Sender);
		ASSERT_TRUE(Sender.SendTo(L.Port(), HelloVector()));
		ASSERT_TRUE(TickUntil(L.Driver, [&] { return L.Driver->EvictedPending + L.Driver->DroppedAdmission > Evicted + Dropped; }))
		    << int(Step.Sender);
		EXPECT_EQ(ConnectionsFrom(L.Driver, Step.Sender), Step.Gone ? 1 : 0) << int(Step.Sender);
		if (Step.Gone)
		{
			EXPECT_EQ(ConnectionsFrom(L.Driver, Step.Gone), 0) << int(Step.Sender);
		}
		EXPECT_EQ(L.Driver->CountPendingConnections(), 3) << int(Step.Sender);
		EXPECT_EQ(L.Driver->ClientConnections(0), Passed);
	}
	EXPECT_EQ(L.Driver->EvictedPending, 3);
	// The given-up .3 may not come back from a new port within its minute
	// (one new connection a minute here); after it, it may.
	{
		FTimeScope At(1030.0);
		FBareSocket Again(3);
		const INT Dropped = L.Driver->DroppedAdmission;
		ASSERT_TRUE(Again.SendTo(L.Port(), HelloVector()));
		ASSERT_TRUE(TickUntil(L.Driver, [&] { return L.Driver->DroppedAdmission > Dropped; }));
		EXPECT_EQ(ConnectionsFrom(L.Driver, 3), 0);
	}
	{
		FTimeScope At(1061.0);
		FBareSocket Again(3);
		ASSERT_TRUE(Again.SendTo(L.Port(), HelloVector()));
		ASSERT_TRUE(TickUntil(L.Driver, [&] { return ConnectionsFrom(L.Driver, 3) == 1; }));
		// The first three evictions have expired; .6 gave way just now.
		EXPECT_EQ(L.Driver->Evictions.Num(), 1);
		EXPECT_EQ(ConnectionsFrom(L.Driver, 6), 0);
	}
}

/*-----------------------------------------------------------------------------
    Hostile peers.
-----------------------------------------------------------------------------*/

TEST(TcpNetDriverHostile, OversizeDatagramIsDroppedWhole)
{
	FTestNotify Notify;
	FListeningDriver L(&Notify);
	ASSERT_TRUE(L.bListening);
	FBareSocket Peer;
	std::vector<BYTE> Big = HelloVector();
	Big.resize(600, 0x01);
	ASSERT_TRUE(Peer.SendTo(L.Port(), Big));
	Settle();
	L.Driver->TickDispatch(0.01f);
	EXPECT_EQ(L.Driver->ClientConnections.Num(), 0);
	EXPECT_EQ(L.Driver->DroppedOversize, 1);
	// 576 bytes still count as a datagram.
	std::vector<BYTE> Edge(576, 0x01);
	ASSERT_TRUE(Peer.SendTo(L.Port(), Edge));
	ASSERT_TRUE(TickUntil(L.Driver, [&] { return L.Driver->ClientConnections.Num() == 1; }));
}

TEST(TcpNetDriverHostile, SendersThatCannotBePeersAreDropped)
{
	FTestNotify Notify;
	FListeningDriver L(&Notify);
	ASSERT_TRUE(L.bListening);
	struct
	{
		BYTE A, B, C, D;
		INT Port;
	} const Bad[] = {{0, 0, 0, 0, 7777}, {255, 255, 255, 255, 7777}, {224, 0, 0, 1, 7777}, {127, 0, 0, 1, 0}};
	std::vector<BYTE> Hello = HelloVector();
	for (const auto& B : Bad)
	{
		sockaddr_in From{};
		From.sin_family = AF_INET;
		IpSetBytes(From.sin_addr, B.A, B.B, B.C, B.D);
		From.sin_port = htons(_WORD(B.Port));
		L.Driver->ReceivedDatagram(From, Hello.data(), INT(Hello.size()));
	}
	EXPECT_EQ(L.Driver->ClientConnections.Num(), 0);
	EXPECT_EQ(L.Driver->DroppedSource, 4);
}

TEST(TcpNetDriverHostile, FloodIsReadInBoundedTicksAndAKnownPeerIsStillServed)
{
	FTimeScope Time(1000.0);
	FTestNotify Notify;
	FListeningDriver L(&Notify);
	ASSERT_TRUE(L.bListening);
	FBareSocket Known;
	ASSERT_TRUE(Known.SendTo(L.Port(), HelloVector()));
	ASSERT_TRUE(TickUntil(L.Driver, [&] { return L.Driver->ClientConnections.Num() == 1; }));
	UNetConnection* KnownConnection = L.Driver->ClientConnections(0);

	FBareSocket Flood(3);
	const std::vector<BYTE> Junk = {0x12, 0x34, 0x56, 0x78, 0x9A, 0x01};
	const auto Start = std::chrono::steady_clock::now();
	double WorstTick = 0.0;
	INT Sent = 0;
	while (Sent < 100000 && std::chrono::steady_clock::now() - Start < std::chrono::seconds(60))
	{
		for (int i = 0; i < 2000 && Sent < 100000; i++, Sent++)
			Flood.SendTo(L.Port(), Junk);
		const INT InBefore = L.Driver->ClientConnections.Num() > 1 ? L.Driver->ClientConnections(1)->InPackets : 0;
		const auto T0 = std::chrono::steady_clock::now();
		L.Driver->TickDispatch(0.001f);
		WorstTick = std::max(WorstTick, std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count());
		const INT InAfter = L.Driver->ClientConnections.Num() > 1 ? L.Driver->ClientConnections(1)->InPackets : 0;
		EXPECT_LE(InAfter - InBefore, TCP_NET_RECEIVE_BUDGET);
	}
	EXPECT_EQ(Sent, 100000);
	EXPECT_LT(WorstTick, 1.0);
	// The known peer is heard within a few ticks.
	const INT Before = KnownConnection->InPackets;
	ASSERT_TRUE(Known.SendTo(L.Port(), {0x05, 0x40}));
	EXPECT_TRUE(TickUntil(L.Driver, [&] { return KnownConnection->InPackets > Before; }));
	EXPECT_EQ(L.Driver->ClientConnections(0), KnownConnection);
}

TEST(TcpNetDriverHostile, TwoHundredFakeSendersStayUnderThePendingCap)
{
	FTimeScope Time(1000.0);
	FTestNotify Notify;
	FListeningDriver L(&Notify);
	ASSERT_TRUE(L.bListening);
	for (int i = 0; i < 200; i++)
	{
		FBareSocket Fake(BYTE(10 + i));
		ASSERT_GE(Fake.Fd, 0);
		Fake.SendTo(L.Port(), HelloVector());
		if (i % 50 == 49)
		{
			Settle();
			L.Driver->TickDispatch(0.01f);
		}
	}
	Settle();
	L.Driver->TickDispatch(0.01f);
	EXPECT_EQ(L.Driver->ClientConnections.Num(), INT(TCP_NET_DEFAULT_MAX_PENDING));
	EXPECT_EQ(L.Driver->DroppedAdmission, 200 - INT(TCP_NET_DEFAULT_MAX_PENDING));
}

TEST(TcpNetDriverHostile, PortUnreachableReportDeletesNothing)
{
	FTestNotify Notify;
	FListeningDriver L(&Notify);
	ASSERT_TRUE(L.bListening);
	FBareSocket Peer;
	ASSERT_TRUE(Peer.SendTo(L.Port(), HelloVector()));
	ASSERT_TRUE(TickUntil(L.Driver, [&] { return L.Driver->ClientConnections.Num() == 1; }));
	for (UBOOL Allow : {0, 1})
	{
		L.Driver->AllowPlayerPortUnreach = Allow;
		L.Driver->LogPortUnreach = 1;
		FLogCapture Log;
		L.Driver->ReceivedPortUnreach(Peer.Addr);
		L.Driver->ReceivedPortUnreach(Loopback(1, 9));
		L.Driver->TickDispatch(0.01f);
		EXPECT_EQ(L.Driver->ClientConnections.Num(), 1);
		EXPECT_EQ(L.Driver->ClientConnections(0)->State, USOCK_Open);
		EXPECT_TRUE(Log.Has("Log: Received ICMP port unreachable from 127.0.0.1:9.  No matching connection found."));
	}
}
