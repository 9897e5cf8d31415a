// Delivery of many control lines under simulated loss, reordering,
// duplication and lag, and the hostile-peer table: what a peer that breaks
// the protocol can and cannot do to a server.
#include "NetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZrNetTest;

namespace
{
struct FDeliveryCase
{
	const char* Name;
	INT PktLoss, PktOrder, PktDup, PktLag, PktLagVariance;
	FLOAT Step; // seconds per tick
};
} // namespace

TEST(NetDelivery, ThousandLinesArriveInOrder)
{
	const FDeliveryCase Cases[] = {
	    {"clean", 0, 0, 0, 0, 0, 0.05f},
	    {"loss and order", 30, 1, 0, 0, 0, 0.05f},
	    {"loss and duplicates", 30, 0, 10, 0, 0, 0.05f},
	    // Ticks finer than the spread of the lag, so that it can reorder.
	    {"lag", 0, 0, 0, 100, 50, 0.01f},
	};
	for (const FDeliveryCase& T : Cases)
	{
		FTestClock Clock;
		appRandInit(20261217);
		FTestPair P;
		P.Wire.bRecordDelivered = 1;
		UNetConnection* Cl = P.ClientSide;
		UNetConnection* S = P.ServerSide;
		Cl->PktLoss = T.PktLoss;
		Cl->PktOrder = T.PktOrder;
		Cl->PktDup = T.PktDup;
		Cl->PktLag = T.PktLag;
		Cl->PktLagVariance = T.PktLagVariance;
		// The counters keep counting for the whole run.
		S->StatPeriod = Cl->StatPeriod = 1e9f;
		enum
		{
			Lines = 1000
		};
		INT Sent = 0;
		for (INT Tick = 0; Tick < 20000 && P.ServerNotify.Texts.Num() < Lines; Tick++)
		{
			UChannel* Ch = Cl->Channels[0];
			ASSERT_NE(Ch, nullptr) << T.Name;
			// A few lines a tick, so that the run takes many packets.
			for (INT n = 0; n < 3 && Sent < Lines && Ch->IsNetReady(0); n++)
				Cl->Logf(TEXT("LINE %i"), Sent++);
			P.Tick(T.Step);
			ASSERT_NE(S->State, USOCK_Closed) << T.Name;
			ASSERT_NE(Cl->State, USOCK_Closed) << T.Name;
		}
		ASSERT_EQ(P.ServerNotify.Texts.Num(), INT(Lines)) << T.Name;
		for (INT i = 0; i < Lines; i++)
			ASSERT_EQ(NarrowAscii(*P.ServerNotify.Texts(i)), "LINE " + std::to_string(i)) << T.Name;

		// The counters follow their definitions over what the server got.
		INT Ref = -1, Lost = 0, OutOfOrder = 0, Arrived = 0;
		for (const FDatagram& D : P.Wire.Delivered)
		{
			if (D.To != S)
				continue;
			FBitReader R(D.Data.data(), INT(D.Data.size()) * 8);
			const INT Id = appNetWiden(INT(R.ReadInt(MAX_PACKET_NUMBER)), Ref, MAX_PACKET_NUMBER);
			Arrived++;
			if (Id > Ref)
			{
				Lost += Id - Ref - 1;
				Ref = Id;
			}
			else
				OutOfOrder++;
		}
		EXPECT_EQ(S->InPacketsLost, Lost) << T.Name;
		EXPECT_EQ(S->InOutOfOrder, OutOfOrder) << T.Name;
		if (T.PktLoss)
		{
			EXPECT_GT(Lost, 0) << T.Name;
		}
		if (T.PktOrder || T.PktDup || T.PktLagVariance)
		{
			EXPECT_GT(OutOfOrder, 0) << T.Name;
		}
		if (!T.PktLoss && !T.PktOrder && !T.PktDup && !T.PktLag)
		{
			EXPECT_EQ(Lost + OutOfOrder, 0) << T.Name;
		}
	}
}

/*-----------------------------------------------------------------------------
    Hostile peers.
-----------------------------------------------------------------------------*/

namespace
{
// A server with two clients that have said hello; the first is the one the
// cases attack through its server-side connection.
struct FHostileSetup
{
	FTestClock Clock;
	FTestPair P;
	UTestNetDriver* Driver2 = nullptr;
	UTestNetConnection* Client2 = nullptr;
	UTestNetConnection* Server2 = nullptr;
	INT NextPacket = 100;

	FHostileSetup()
	{
		Server2 = P.AddClient(Driver2, Client2);
		P.ClientSide->Logf(TEXT("HELLO"));
		Client2->Logf(TEXT("HELLO"));
		// Long enough for keep-alives both ways: each end has sent and
		// had something acknowledged.
		for (INT i = 0; i < 12; i++)
			P.Tick(0.05f);
	}
	void Inject(const std::vector<BYTE>& D)
	{
		P.ServerSide->ReceivedRawPacket(const_cast<BYTE*>(D.data()), INT(D.size()));
	}
	// The second client still gets a line through.
	UBOOL SecondUnharmed()
	{
		const INT Before = P.ServerNotify.Texts.Num();
		Client2->Logf(TEXT("still here"));
		for (INT i = 0; i < 4; i++)
			P.Tick(0.05f);
		for (INT i = Before; i < P.ServerNotify.Texts.Num(); i++)
			if (P.ServerNotify.TextFrom(i) == Server2 && NarrowAscii(*P.ServerNotify.Texts(i)) == "still here")
				return Server2->State == USOCK_Open;
		return 0;
	}
};

FBitWriter OneBit()
{
	FBitWriter W(8);
	W.WriteBit(1);
	return W;
}
} // namespace

TEST(NetHostile, AckOfUnsentPacketCloses)
{
	FHostileSetup H;
	UNetConnection* S = H.P.ServerSide;
	ASSERT_EQ(S->State, USOCK_Open);
	FLogCapture Log;
	// An old acknowledgement is fine; one beyond what was sent is not.
	H.Inject(FPacketBuilder(H.NextPacket++).Ack(0).Finish());
	EXPECT_EQ(S->State, USOCK_Open);
	H.Inject(FPacketBuilder(H.NextPacket++).Ack(S->OutPacketId + 3).Finish());
	EXPECT_EQ(S->State, USOCK_Closed);
	EXPECT_EQ(S->OutPacketsLost, 0);
	EXPECT_TRUE(Log.Has(TEXT("Received corrupted packet data from client test:1.  Disconnecting.")));
	EXPECT_TRUE(H.SecondUnharmed());
}

TEST(NetHostile, RefusedOpensBeforeAndAfterTheChallenge)
{
	FHostileSetup H;
	UNetConnection* S = H.P.ServerSide;
	S->FlushNet();
	const INT BunchesBefore = S->OutBunches;
	// Before the login: no reply at all.
	H.Inject(FPacketBuilder(H.NextPacket++).Bunch(5, 1, 1, CHTYPE_Control, 1, 0, OneBit()).Finish());
	EXPECT_EQ(S->Channels[5], nullptr);
	EXPECT_EQ(S->OutBunches, BunchesBefore);
	EXPECT_EQ(S->State, USOCK_Open);
	// After it: a closing reply, flushed once for the packet.
	S->bChallengePassed = 1;
	H.P.Wire.bRecordSent = 1;
	const size_t SentBefore = H.P.Wire.Sent.size();
	H.Inject(FPacketBuilder(H.NextPacket++)
	             .Bunch(5, 1, 1, CHTYPE_Control, 1, 0, OneBit())
	             .Bunch(6, 1, 1, CHTYPE_Control, 1, 0, OneBit())
	             .Finish());
	EXPECT_EQ(S->OutBunches, BunchesBefore + 2);
	EXPECT_EQ(H.P.Wire.Sent.size(), SentBefore + 1);
	EXPECT_EQ(S->State, USOCK_Open);
	// More than a few refusals in one packet close the connection.
	FPacketBuilder Flood(H.NextPacket++);
	for (INT i = 10; i < 10 + MAX_REFUSALS_PER_PACKET + 1; i++)
		Flood.Bunch(i, 1, 1, CHTYPE_Control, 1, 0, OneBit());
	H.Inject(Flood.Finish());
	EXPECT_EQ(S->State, USOCK_Closed);
	EXPECT_TRUE(H.SecondUnharmed());
}

TEST(NetHostile, EarlyQueueLimits)
{
	struct
	{
		INT MaxClientRate;
		INT Bunches;  // early bunches sent
		UBOOL Closed; // expected
	} Cases[] = {
	    {15000, 127, 0},
	    {15000, 128, 1},
	    {100, 3, 1},
	};
	for (const auto& T : Cases)
	{
		FHostileSetup H;
		UNetConnection* S = H.P.ServerSide;
		H.P.ServerDriver->MaxClientRate = T.MaxClientRate;
		const INT In = S->InReliable[0];
		// Sequence In + 1 never comes; the others wait for it.
		for (INT i = 0; i < T.Bunches; i++)
		{
			FBitWriter Line(4000);
			FString Text(TEXT("early"));
			Line << Text;
			H.Inject(FPacketBuilder(H.NextPacket++).Bunch(0, 1, In + 2 + i, CHTYPE_Control, 0, 0, Line).Finish());
		}
		EXPECT_EQ(S->State == USOCK_Closed, T.Closed) << T.Bunches;
		if (!T.Closed)
		{
			EXPECT_EQ(S->Channels[0]->NumInQueue, T.Bunches);
		}
		EXPECT_TRUE(H.SecondUnharmed());
	}
}

TEST(NetHostile, OverlongStringCloses)
{
	FHostileSetup H;
	UNetConnection* S = H.P.ServerSide;
	FLogCapture Log;
	FBitWriter Payload(4000);
	INT Count = MAX_BUNCH_STRING + 1;
	Payload << AR_INDEX(Count);
	H.Inject(FPacketBuilder(H.NextPacket++).Bunch(0, 1, S->InReliable[0] + 1, CHTYPE_Control, 0, 0, Payload).Finish());
	EXPECT_EQ(S->State, USOCK_Closed);
	EXPECT_TRUE(Log.Has(TEXT("Received corrupted packet data from client test:1.  Disconnecting.")));
	// Exactly the limit is a string like any other (it just does not fit
	// here, so the bunch ends without a line).
	EXPECT_TRUE(H.SecondUnharmed());
}

TEST(NetHostile, GarbageChangesNothingElse)
{
	FHostileSetup H;
	UNetConnection* S = H.P.ServerSide;
	DWORD Seed = 7;
	auto Next = [&Seed]()
	{
		Seed = Seed * 1664525u + 1013904223u;
		return Seed >> 8;
	};
	for (INT i = 0; i < 3000 && S->State != USOCK_Closed; i++)
	{
		std::vector<BYTE> D(1 + Next() % 600);
		for (BYTE& B : D)
			B = BYTE(Next());
		H.Inject(D);
	}
	EXPECT_TRUE(H.SecondUnharmed());
	// Whatever happened to the first, the server still ticks and cleans up.
	for (INT i = 0; i < 4; i++)
		H.P.Tick(0.05f);
}
