// Packets, acknowledgements, channels, the control channel and the driver,
// on the in-memory test transport.
#include "NetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZrNetTest;

namespace
{
// Narrows both sides first, so a mismatch prints as readable characters.
#define EXPECT_TEXT(A, B) EXPECT_EQ(NarrowAscii(A), NarrowAscii(B))

// Spells bytes as upper-case hex with single blanks between them, so N bytes give 3N - 1
// characters. HelloAndChallenge relies on this when it cuts 29 characters to compare 10 bytes.
std::string Hex(const std::vector<BYTE>& Bytes)
{
	std::string S;
	// Room for a blank, two digits and the terminator, the longest piece written for one byte.
	char Buf[4];
	for (size_t i = 0; i < Bytes.size(); i++)
	{
		snprintf(Buf, sizeof(Buf), i ? " %02X" : "%02X", Bytes[i]);
		S += Buf;
	}
	return S;
}

// Puts the test clock in place for one test. Declare it before the FTestPair: locals are destroyed
// in reverse order, so the pair is torn down while the test clock is still installed.
struct FClock
{
	FTestClock Clock;
};
} // namespace

/*-----------------------------------------------------------------------------
    Exact vectors.
-----------------------------------------------------------------------------*/

TEST(NetVectors, KeepAliveAndAckPackets)
{
	FClock C;
	FTestPair P;
	P.Wire.bRecordSent = 1;
	UNetConnection* Client = P.ClientSide;
	// Keep-alive: a packet with only its number.
	P.ClientDriver->Time = 10.0;
	Client->FlushNet();
	ASSERT_EQ(P.Wire.Sent.size(), 1u);
	// Bits fill each byte from the lowest up. The packet number takes 14 bits, here all zero, and
	// the terminator is the next bit, bit 6 of the second byte: 0x40.
	EXPECT_EQ(Hex(P.Wire.Sent[0].Data), "00 40");
	Client->OutPacketId = 5;
	// Moves far past the pair's 0.2 s keep-alive interval, so that an empty flush is due to send
	// again.
	P.ClientDriver->Time = 20.0;
	Client->FlushNet();
	ASSERT_EQ(P.Wire.Sent.size(), 2u);
	EXPECT_EQ(Hex(P.Wire.Sent[1].Data), "05 40");
	// Packet 7 carrying the acknowledgement of 3.
	Client->OutPacketId = 7;
	// The driver's time stays at 20 here: a queued acknowledgement is reason enough for the flush
	// to send a packet.
	Client->SendAck(3);
	Client->FlushNet();
	ASSERT_EQ(P.Wire.Sent.size(), 3u);
	// After 7 in 14 bits comes a set bit marking an acknowledgement, then 3 in 14 bits starting at
	// bit 15. That makes 29 bits, so the terminator is bit 29, the 0x20 of the last byte.
	EXPECT_EQ(Hex(P.Wire.Sent[2].Data), "07 C0 01 20");
}

TEST(NetVectors, HelloAndChallenge)
{
	FClock C;
	FTestPair P;
	P.Wire.bRecordSent = 1;
	P.ClientSide->Logf(TEXT("HELLO REVISION=0 MINVER=%i VER=%i"), 3140, 3183);
	P.ClientSide->FlushNet();
	ASSERT_EQ(P.Wire.Sent.size(), 1u);
	// The text has 37 characters; with its terminator and one count byte that is 39 bytes, or 312
	// bits. Packet number and bunch header take 54 bits and the packet terminator one, so 367 bits
	// round up to 46 bytes.
	EXPECT_EQ(P.Wire.Sent[0].Data.size(), 46u);
	EXPECT_EQ(Hex(P.Wire.Sent[0].Data), "00 80 05 20 80 E0 84 09 52 11 13 D3 13 88 54 91 55 D2 54 D2 93 53 0F 0C 48 53 "
	                                     "92 93 55 91 54 CF 4C 0C 0D 0C 88 55 91 54 CF 4C 0C CE 0C 40");
	// The server takes channel 0 and the line.
	P.Wire.Deliver();
	ASSERT_EQ(P.ServerNotify.Texts.Num(), 1);
	EXPECT_TEXT(*P.ServerNotify.Texts(0), TEXT("HELLO REVISION=0 MINVER=3140 VER=3183"));
	ASSERT_NE(P.ServerSide->Channels[0], nullptr);
	P.ServerSide->Logf(TEXT("CHALLENGE VER=%i CHALLENGE=%i STATS=%i SEC=%i GZ=%i"), 3183, 12345, 0, 0, 42);
	P.ServerSide->FlushNet();
	ASSERT_EQ(P.Wire.Sent.size(), 2u);
	EXPECT_EQ(P.Wire.Sent[1].Data.size(), 65u);
	// The reply starts with packet number 0, a set bit and the acknowledged number 0: the server
	// confirms the client's first packet ahead of its own bunch.
	EXPECT_EQ(Hex(P.Wire.Sent[1].Data).substr(0, 29), "00 40 00 80 00 04 10 E0 B8 19");
	EXPECT_EQ(Hex(P.Wire.Sent[1].Data), "00 40 00 80 00 04 10 E0 B8 19 42 0A 62 62 2A 72 3A 2A 02 B1 2A 92 EA 99 89 C1 99 "
	                                     "01 19 42 0A 62 62 2A 72 3A 2A EA 89 91 99 A1 A9 01 99 A2 0A A2 9A EA 81 01 99 2A "
	                                     "1A EA 81 01 39 D2 EA A1 91 01 08");
	// One delivery brings the client both the line and the acknowledgement of packet 0, the packet
	// that opened channel 0.
	P.Wire.Deliver();
	ASSERT_EQ(P.ClientNotify.Texts.Num(), 1);
	EXPECT_TEXT(*P.ClientNotify.Texts(0), TEXT("CHALLENGE VER=3183 CHALLENGE=12345 STATS=0 SEC=0 GZ=42"));
	// The client's opening is acknowledged now.
	EXPECT_TRUE(P.ClientSide->Channels[0]->OpenAcked);
}

/*-----------------------------------------------------------------------------
    Packets and acknowledgements.
-----------------------------------------------------------------------------*/

TEST(NetPackets, SequenceWidening)
{
	// The result is the number equal to Received modulo Range that lies from Range / 2 below
	// Reference to Range / 2 - 1 above it. With reference -1 and range 16384, 8190 is 8191 ahead
	// and stays; 8191 would be 8192 ahead, so it becomes -8193.
	struct
	{
		INT Received, Reference, Range, Expected;
	} Cases[] = {
	    {3, 16380, 16384, 16387}, {16383, 2, 16384, -1}, {0, -1, 16384, 0},   {8190, -1, 16384, 8190},
	    {8191, -1, 16384, -8193}, {8192, -1, 16384, -8192}, {5, 1020, 1024, 1029}, {1023, 0, 1024, -1}, {511, 0, 1024, 511},
	};
	for (const auto& T : Cases)
		EXPECT_EQ(appNetWiden(T.Received, T.Reference, T.Range), T.Expected) << T.Received << " " << T.Reference;
}

TEST(NetPackets, DroppedDatagramsAndCounters)
{
	FClock C;
	FTestPair P;
	UNetConnection* S = P.ServerSide;
	// A period this long keeps the loss counters from being closed off and restarted in the middle
	// of the test.
	S->StatPeriod = 1e9f;
	// No packet number, and no terminator: dropped, nothing acknowledged.
	BYTE One = 0x01;
	// Eight bits cannot hold the 14-bit packet number.
	S->ReceivedRawPacket(&One, 1);
	// Number 5 is readable, but the last byte is zero, so there is no set bit to mark where the
	// packet ends.
	BYTE Zero[2] = {0x05, 0x00};
	S->ReceivedRawPacket(Zero, 2);
	EXPECT_EQ(S->Out.GetNumBits(), 0);
	EXPECT_EQ(S->InPacketId, -1);
	// 5 then 9: three lost; 7 afterwards: one out of order, still acknowledged.
	for (INT Id : {5, 9, 7})
	{
		std::vector<BYTE> D = FPacketBuilder(Id).Finish();
		S->ReceivedRawPacket(D.data(), INT(D.size()));
	}
	// Five plus three make 8. The late arrival of 7 is counted as out of order and is not taken
	// off the losses again.
	EXPECT_EQ(S->InPacketsLost, 8 - 3 + 3); // 0..4 before 5, then 6, 7, 8
	EXPECT_EQ(S->InOutOfOrder, 1);
	EXPECT_EQ(S->InPacketId, 9);
	// Acknowledgements queue in order of arrival, so the late 7 stands third, behind 5 and 9.
	ASSERT_EQ(S->QueuedAcks.Num(), 3);
	EXPECT_EQ(S->QueuedAcks(2), 7);
	// Without acknowledgements nothing is written.
	S->FlushNet();
	// The flush above emptied the outgoing packet, so any bits found below could come only from
	// packet 10.
	S->bNoAcks = 1;
	std::vector<BYTE> D = FPacketBuilder(10).Finish();
	S->ReceivedRawPacket(D.data(), INT(D.size()));
	EXPECT_EQ(S->Out.GetNumBits(), 0);
}

TEST(NetPackets, AckWideningNaksTheGap)
{
	FClock C;
	FTestPair P;
	UNetConnection* S = P.ServerSide;
	P.Wire.Deliver();
	// Reliable records on channel 0 in packets 101..104 (as if sent there).
	S->OutAckPacketId = 100;
	// Packets up to 104 now count as sent and 105 is the one being filled. Acknowledging a number
	// that was never sent would close the connection.
	S->OutPacketId = 105;
	UChannel* Ch = S->CreateChannel(CHTYPE_Control, 1, 0);
	for (INT Id = 101; Id <= 104; Id++)
	{
		FOutBunch B(Ch, 0);
		B.bReliable = 1;
		B.WriteInt(DWORD(Id), 1024);
		Ch->SendBunch(&B, 0);
	}
	INT i = 101;
	// SendBunch put all four records into the current packet; renumbering them in list order makes
	// them look as if each had travelled in a packet of its own.
	for (FOutBunch* R = Ch->OutRec; R; R = R->Next)
		R->PacketId = i++;
	// Starts the outgoing packet afresh, so that 105 will hold the resent records and not the
	// first copies.
	S->InitOut();
	std::vector<BYTE> D = FPacketBuilder(0).Ack(104).Finish();
	S->ReceivedRawPacket(D.data(), INT(D.size()));
	EXPECT_EQ(S->OutAckPacketId, 104);
	// The acknowledged number jumps from 100 to 104, which leaves 104 - 100 - 1 = 3 packets taken
	// as lost.
	EXPECT_EQ(S->OutPacketsLost, 3);
	// 101..103 were resent in that order into the current packet (105);
	// 104 was acknowledged but waits behind them.
	ASSERT_EQ(Ch->NumOutRec, 4);
	// Records leave the list from the front, in sequence order, so the acknowledged fourth one
	// cannot go before the three resent ones.
	INT Seen = 0;
	for (FOutBunch* R = Ch->OutRec; R; R = R->Next, Seen++)
	{
		if (Seen < 3)
		{
			EXPECT_EQ(R->PacketId, 105) << Seen;
			EXPECT_FALSE(R->ReceivedAck);
		}
		else
			EXPECT_TRUE(R->ReceivedAck);
	}
	// An old acknowledgement marks without NAKs; then everything releases.
	D = FPacketBuilder(1).Ack(102).Finish();
	// 102 lies below the 104 already reached, so no new gap opens and the loss count stays at 3.
	S->ReceivedRawPacket(D.data(), INT(D.size()));
	EXPECT_EQ(S->OutPacketsLost, 3);
	// Packet 105 has to go out before a peer may acknowledge it.
	S->FlushNet();
	D = FPacketBuilder(2).Ack(105).Finish();
	S->ReceivedRawPacket(D.data(), INT(D.size()));
	// The acknowledgement of 105 covers the first three records; the fourth was marked earlier, so
	// the whole list empties at once.
	EXPECT_EQ(Ch->NumOutRec, 0);
}

/*-----------------------------------------------------------------------------
    Channels.
-----------------------------------------------------------------------------*/

namespace
{
// A reliable control bunch of one line for a channel's connection.
FInBunch LineBunch(UNetConnection* C, INT ChIndex, INT Sequence, const TCHAR* Text, UBOOL bClose = 0)
{
	// Writes the line in the string form and reads those bits back into a bunch, as if it had been
	// parsed from a packet. bOpen is not set, so callers give the channel an OpenPacketId
	// themselves.
	FBitWriter W(4000);
	FString S(Text);
	W << S;
	FBitReader R(W.GetData(), W.GetNumBits());
	FInBunch B(C);
	B.SetData(R, W.GetNumBits());
	B.ChIndex = ChIndex;
	B.ChType = CHTYPE_Control;
	B.ChSequence = Sequence;
	B.bReliable = 1;
	B.bClose = BYTE(bClose);
	return B;
}
} // namespace

TEST(NetChannels, ReliableOrderTable)
{
	FClock C;
	// Traced for {1, 3, 2}: 1 is delivered, 3 waits, then 2 is delivered and releases 3. In {1, 3,
	// 3} the second 3 is a duplicate of a waiting bunch, so the queue still holds one.
	struct
	{
		std::vector<INT> Arrivals;
		std::vector<INT> Delivered; // sequence order of delivered lines
		INT Queued;
	} Cases[] = {
	    {{1, 3, 2}, {1, 2, 3}, 0},
	    {{1, 3, 3}, {1}, 1},
	    {{2, 3, 1}, {1, 2, 3}, 0},
	    {{1, 1, 2}, {1, 2}, 0},
	};
	for (const auto& T : Cases)
	{
		// A new pair for each case, without its own control channel, so that sequence numbers
		// start over and channel 0 can be created here.
		FTestPair P(0);
		UNetConnection* S = P.ServerSide;
		UChannel* Ch = S->CreateChannel(CHTYPE_Control, 0, 0);
		// Marks the channel as opened by packet 0, since the bunches below do not open it.
		Ch->OpenPacketId = 0;
		for (INT Seq : T.Arrivals)
		{
			// Stands in for the connection's own check, which is bypassed by calling the channel
			// directly: in {1, 1, 2} the second 1 stops here.
			if (Seq <= S->InReliable[0])
				continue; // the connection drops these before the channel
			FInBunch B = LineBunch(S, 0, Seq, *FString::Printf(TEXT("line %i"), Seq));
			Ch->ReceivedRawBunch(B);
		}
		ASSERT_EQ(P.ServerNotify.Texts.Num(), INT(T.Delivered.size()));
		for (size_t i = 0; i < T.Delivered.size(); i++)
			EXPECT_TEXT(*P.ServerNotify.Texts(INT(i)), *FString::Printf(TEXT("line %i"), T.Delivered[i]));
		EXPECT_EQ(Ch->NumInQueue, T.Queued);
	}
}

TEST(NetChannels, EarlyCloseWaitsItsTurn)
{
	FClock C;
	FTestPair P(0);
	UNetConnection* S = P.ServerSide;
	UChannel* Ch = S->CreateChannel(CHTYPE_Control, 0, 3);
	Ch->OpenPacketId = 0;
	// The close has sequence 2 and arrives before 1, so it must wait like any other reliable
	// bunch.
	FInBunch Close2 = LineBunch(S, 3, 2, TEXT("closing"), 1);
	Ch->ReceivedRawBunch(Close2);
	FInBunch After = LineBunch(S, 3, 4, TEXT("after"));
	Ch->ReceivedRawBunch(After);
	// Neither 2 nor 4 has taken effect yet: the channel is still in its slot.
	EXPECT_EQ(S->Channels[3], Ch);
	FInBunch First = LineBunch(S, 3, 1, TEXT("first"));
	Ch->ReceivedRawBunch(First);
	// Bunch 1 releases 2, which closes the channel. Bunch 4 still lacks 3 and is discarded with
	// the channel, so its text is never seen and its bytes must come off EarlyQueueBytes.
	EXPECT_EQ(S->Channels[3], nullptr);
	ASSERT_EQ(P.ServerNotify.Texts.Num(), 2);
	EXPECT_TEXT(*P.ServerNotify.Texts(1), TEXT("closing"));
	EXPECT_EQ(S->EarlyQueueBytes, 0);
}

TEST(NetChannels, ReliableBufferLimitAndNetReady)
{
	FClock C;
	FTestPair P;
	UChannel* Ch = P.ClientSide->Channels[0];
	// Plenty of bandwidth: only the reliable buffer limits.
	P.ClientSide->QueuedBytes = -10000000;
	for (INT i = 0; i < 127; i++)
	{
		EXPECT_TRUE(Ch->IsNetReady(0)) << i;
		FOutBunch B(Ch, 0);
		ASSERT_FALSE(B.IsError()) << i;
		// Reliable records stay in OutRec until acknowledged, and nothing is delivered in this
		// test, so the count grows by one each round.
		B.bReliable = 1;
		B.WriteBit(1);
		Ch->SendBunch(&B, 0);
	}
	EXPECT_EQ(Ch->NumOutRec, 127);
	// With 127 of the 128 places taken, ordinary bunches are refused. The last place is kept for a
	// closing bunch, so that a channel with a full buffer can still be closed.
	EXPECT_FALSE(Ch->IsNetReady(0));
	FOutBunch Full(Ch, 0);
	EXPECT_TRUE(Full.IsError());
	FOutBunch Closing(Ch, 1);
	EXPECT_FALSE(Closing.IsError());
	Ch->Close();
	EXPECT_EQ(Ch->NumOutRec, 128);
	EXPECT_TRUE(Ch->Closing);
}

TEST(NetChannels, HandshakeResentEverySecond)
{
	FClock C;
	FTestPair P;
	// The wire loses everything, so no acknowledgement can ever stop the resending.
	P.Wire.DropPercent = 100;
	P.Wire.bRecordSent = 1;
	P.ClientSide->Logf(TEXT("HELLO"));
	P.ClientSide->FlushNet();
	// An actor-type stand-in: a second control channel, never resent on a timer.
	UChannel* Other = P.ClientSide->CreateChannel(CHTYPE_Control, 1, 7);
	// Packet 0 was flushed above, so this record goes into packet 1; keeping that number to the
	// end shows that it was not resent.
	static_cast<UControlChannel*>(Other)->Serialize(TEXT("other"), NAME_Log);
	const INT Seq0 = P.ClientSide->Channels[0]->OutRec->PacketId;
	EXPECT_EQ(Seq0, 0);
	INT Resends = 0;
	INT LastPacket = Seq0;
	for (INT Tick = 0; Tick < 40; Tick++)
	{
		P.Tick(0.25f);
		const INT Now = P.ClientSide->Channels[0]->OutRec->PacketId;
		// Each resend gives the record the number of the packet it goes into, so a changed number
		// counts as one resend.
		if (Now != LastPacket)
			Resends++;
		LastPacket = Now;
	}
	// 10 seconds: a resend after each full second without acknowledgement.
	EXPECT_GE(Resends, 8);
	// The 40 ticks of 0.25 s make 10 seconds. A resend every four ticks gives 10 and one every
	// five ticks gives 8; both are accepted, since a tick may fall just before the second is full.
	EXPECT_LE(Resends, 10);
	// The other channel's record went out once.
	EXPECT_EQ(Other->OutRec->PacketId, 1);
}

TEST(NetChannels, MergeAndTemporaryChannel)
{
	FClock C;
	FTestPair P;
	UNetConnection* Cl = P.ClientSide;
	UChannel* Ch = Cl->Channels[0];
	// Open the channel first.
	Cl->Logf(TEXT("open"));
	// The flush sends the opening bunch away in its own packet, so the small bunches below start
	// in an empty one.
	Cl->FlushNet();
	auto Small = [Ch]()
	{
		FOutBunch B(Ch, 0);
		// A value below 8 takes three bits, which is the growth expected from a merge.
		B.WriteInt(5, 8);
		return B;
	};
	FOutBunch A = Small();
	FOutBunch B = Small();
	Ch->SendBunch(&A, 1);
	const INT Bits = Cl->Out.GetNumBits();
	Ch->SendBunch(&B, 1);
	// Merged: only the payload was added.
	EXPECT_EQ(Cl->Out.GetNumBits(), Bits + 3);
	// An acknowledgement now follows the last bunch in the packet. The next bunch can no longer
	// extend it and needs a header of its own, hence more than three bits.
	Cl->SendAck(0, 0);
	const INT AfterAck = Cl->Out.GetNumBits();
	FOutBunch B2 = Small();
	Ch->SendBunch(&B2, 1);
	EXPECT_GT(Cl->Out.GetNumBits(), AfterAck + 3);
	Cl->FlushNet();
	// An unreliable opening bunch makes a channel temporary; it goes away
	// when its packet is acknowledged.
	UChannel* Temp = Cl->CreateChannel(CHTYPE_Control, 1, 9);
	FOutBunch Open(Temp, 0);
	Open.WriteBit(1);
	const INT PacketId = Temp->SendBunch(&Open, 0);
	EXPECT_TRUE(Temp->bTemporary);
	// The packet must have left before its acknowledgement is injected, or the connection would
	// treat it as an acknowledgement of something unsent.
	Cl->FlushNet();
	std::vector<BYTE> D = FPacketBuilder(0).Ack(PacketId).Finish();
	Cl->ReceivedRawPacket(D.data(), INT(D.size()));
	EXPECT_EQ(Cl->Channels[9], nullptr);
}

/*-----------------------------------------------------------------------------
    The connection: rates, channels by index, bandwidth, timeouts, commands.
-----------------------------------------------------------------------------*/

TEST(NetConnection, RatesAndChannelIndices)
{
	FClock C;
	EnsureNetObjects();
	UPlayer* Defaults = static_cast<UPlayer*>(UPlayer::StaticClass()->GetDefaultObject());
	// The default object is shared by the whole process, so the speeds are kept here and put back
	// after the table.
	const INT OldNet = Defaults->ConfiguredInternetSpeed, OldLan = Defaults->ConfiguredLanSpeed;
	struct
	{
		// The LAN option in the URL selects the second speed. A speed of 0 yields 2600, and 1000
		// is raised to 1800.
		INT Internet, Lan;
		const TCHAR* URL;
		INT Expected;
	} Cases[] = {
	    {10000, 20000, TEXT("Map"), 10000},
	    {10000, 20000, TEXT("Map?LAN"), 20000},
	    {0, 0, TEXT("Map"), 2600},
	    {1000, 1000, TEXT("Map?LAN"), 1800},
	};
	FTestWire Wire;
	for (const auto& T : Cases)
	{
		Defaults->ConfiguredInternetSpeed = T.Internet;
		Defaults->ConfiguredLanSpeed = T.Lan;
		UTestNetConnection* Conn = ConstructObject<UTestNetConnection>(UTestNetConnection::StaticClass());
		FURL URL(nullptr, T.URL, TRAVEL_Absolute);
		Conn->InitBase(nullptr, URL);
		EXPECT_EQ(Conn->NetSpeed, T.Expected) << NarrowAscii(T.URL);
		appNetDestroyObject(Conn);
	}
	Defaults->ConfiguredInternetSpeed = OldNet;
	Defaults->ConfiguredLanSpeed = OldLan;

	FTestPair P(0);
	UNetConnection* S = P.ServerSide;
	// Without an index the first free one is taken. Once the loop below has filled the rest, there
	// is none left and the result is null.
	EXPECT_EQ(S->CreateChannel(CHTYPE_Control, 1)->ChIndex, 0);
	EXPECT_EQ(S->CreateChannel(CHTYPE_Control, 1)->ChIndex, 1);
	for (INT i = 2; i < MAX_CHANNELS; i++)
		S->CreateChannel(CHTYPE_Control, 1, i);
	EXPECT_EQ(S->CreateChannel(CHTYPE_Control, 1), nullptr);
}

TEST(NetConnection, BandwidthFloor)
{
	FClock C;
	FTestPair P;
	UNetConnection* S = P.ServerSide;
	S->NetSpeed = 10000;
	// At 10000 a second, a tick of 0.1 s earns 1000, so the floor of -2000 is the credit of two
	// ticks. Without it, five nearly idle seconds would save up about 50000 and permit one large
	// burst.
	for (INT i = 0; i < 50; i++)
	{
		P.Tick(0.1f);
		EXPECT_GE(S->QueuedBytes, -2000) << i;
	}
	EXPECT_TRUE(S->IsNetReady(0));
}

TEST(NetConnection, Timeouts)
{
	FClock C;
	EnsureNetObjects();
	struct
	{
		// The limit depends on the connection's Actor: 120 s without one, 60 s with a controller,
		// 2 s once that controller has bDeleteMe set.
		INT Controller; // 0 none, 1 normal, 2 being destroyed
		FLOAT Expected;
	} Cases[] = {{0, 120.f}, {1, 60.f}, {2, 2.f}};
	for (const auto& T : Cases)
	{
		FTestPair P;
		APlayerController* PC = nullptr;
		if (T.Controller)
		{
			PC = ConstructObject<APlayerController>(APlayerController::StaticClass());
			PC->bDeleteMe = T.Controller == 2;
			P.ServerSide->Actor = PC;
		}
		FLogCapture Log;
		// Nothing arrives; the server side ticks alone.
		FLOAT Elapsed = 0.f;
		// The bound of 200 s ends the loop even if the connection never closes; the state check
		// after it then fails.
		while (P.ServerSide->State != USOCK_Closed && Elapsed < 200.f)
		{
			// The drivers are ticked directly rather than through P.Tick, which would also deliver
			// datagrams and so reset the wait.
			P.ServerDriver->TickDispatch(0.5f);
			P.ServerDriver->TickFlush();
			Elapsed += 0.5f;
		}
		EXPECT_EQ(P.ServerSide->State, USOCK_Closed);
		// Time moves in steps of 0.5 s, so the close may come at the limit or up to two steps
		// later: 120, 120.5 or 121.
		EXPECT_NEAR(Elapsed, T.Expected + 0.5f, 0.51f);
		EXPECT_TRUE(Log.Has(*FString::Printf(TEXT("Connection timed out after %f seconds"), T.Expected)))
;
		// The controller is destroyed before the pair goes out of scope, so the connection must
		// let go of it first.
		P.ServerSide->Actor = nullptr;
		if (PC)
			appNetDestroyObject(PC);
	}
}

TEST(NetConnection, LossOfChannelZeroCloses)
{
	FClock C;
	{
		FTestPair P;
		P.Tick(0.1f);
		EXPECT_NE(P.ClientSide->State, USOCK_Closed);
		appNetDestroyObject(P.ClientSide->Channels[0]);
		P.Tick(0.1f);
		// Never used: its absence closes nothing.
		EXPECT_NE(P.ClientSide->State, USOCK_Closed);
	}
	{
		FTestPair P;
		// One sent line makes channel 0 a used channel; from then on losing it ends the connection
		// at the next tick.
		P.ClientSide->Logf(TEXT("used"));
		P.Tick(0.1f);
		appNetDestroyObject(P.ClientSide->Channels[0]);
		P.Tick(0.1f);
		EXPECT_EQ(P.ClientSide->State, USOCK_Closed);
	}
}

TEST(NetConnection, Commands)
{
	FClock C;
	FTestPair P;
	struct
	{
		// Lag is in seconds and the reply in milliseconds, so 0.25 gives 250. A lag of 0.001 would
		// be 1 but is reported as 5.
		FLOAT Lag;
		const TCHAR* Expected;
	} Cases[] = {{0.001f, TEXT(" 5")}, {9999.f, TEXT(" 9999000")}, {0.25f, TEXT(" 250")}};
	for (const auto& T : Cases)
	{
		P.ServerSide->BestLag = T.Lag;
		FStringOutputDevice Out;
		EXPECT_TRUE(P.ServerSide->Exec(TEXT("GETPING"), Out));
		EXPECT_TEXT(*Out, T.Expected);
	}
	// A fresh connection reports the unknown lag.
	FStringOutputDevice Fresh;
	P.ClientSide->Exec(TEXT("GETPING"), Fresh);
	EXPECT_TEXT(*Fresh, TEXT(" 9999000"));
	// The fraction is cut off, not rounded: 12.7 is reported as 12.
	P.ServerSide->InLoss = 12.7f;
	FStringOutputDevice Loss;
	EXPECT_TRUE(P.ServerSide->Exec(TEXT("GETLOSS"), Loss));
	EXPECT_TEXT(*Loss, TEXT(" 12"));
	FStringOutputDevice None;
	EXPECT_FALSE(P.ServerSide->Exec(TEXT("NOSUCHCOMMAND"), None));

	// SOCKETS: the connections and their channels.
	FStringOutputDevice Sockets;
	EXPECT_TRUE(P.ClientDriver->Exec(TEXT("SOCKETS"), Sockets));
	EXPECT_NE(appStrstr(*Sockets, TEXT("Connections:")), nullptr);
	// The leading blanks are part of the match: three before a connection, six before its
	// channels.
	EXPECT_NE(appStrstr(*Sockets, TEXT("   Server test:2")), nullptr);
	EXPECT_NE(appStrstr(*Sockets, TEXT("      Channel 0: Text State=open")), nullptr);
	// A driver without connections prints the heading alone. No pair owns this one, so the test
	// destroys it itself.
	UTestNetDriver* Empty = ConstructObject<UTestNetDriver>(UTestNetDriver::StaticClass());
	FStringOutputDevice Only;
	EXPECT_TRUE(Empty->Exec(TEXT("SOCKETS"), Only));
	EXPECT_TEXT(*Only, TEXT("Connections:"));
	appNetDestroyObject(Empty);
}

TEST(NetConnection, PeerTextForTheLog)
{
	EnsureNetObjects();
	// A line break from a peer becomes a backslash and an n, so peer text cannot start a line of
	// its own in the log.
	EXPECT_TEXT(*appNetLogText(TEXT("a\nb\x01")), TEXT("a\\nb\\x01"));
	EXPECT_TEXT(*appNetLogText(TEXT("abcdef"), 3), TEXT("abc..."));
	EXPECT_EQ(appStrstr(*appNetLogText(TEXT("LOGIN URL=Map?PASSWORD=secret")), TEXT("secret")), nullptr);
	struct
	{
		// The fraction is dropped and the result held within 0 to 100, so 250 gives 100 and -3
		// gives 0.
		FLOAT Loss;
		BYTE Expected;
	} Cases[] = {{0.f, 0}, {55.9f, 55}, {100.f, 100}, {250.f, 100}, {-3.f, 0}};
	for (const auto& T : Cases)
		EXPECT_EQ(UNetConnection::PacketLossByte(T.Loss), T.Expected) << T.Loss;
}

// The driver's configuration rows are configuration properties of the
// native class at the places of the table (a boolean with its bit), so
// that the driver loads its ini section before Engine.q gives the class its
// script side.
TEST(NetDriver, ConfigurationRowsAreNativeProperties)
{
	EnsureNetObjects();
	typedef TMemberTable<UNetDriver> T;
	INT Config = 0;
	for (INT i = 0; i < T::Count; i++)
	{
		const FMemberRow& R = T::Rows[i];
		if (!(R.Flags & CPF_Config))
			continue;
		Config++;
		UProperty* P = nullptr;
		// The search ends at the first property whose name matches the row, ignoring case.
		for (TFieldIterator<UProperty> It(UNetDriver::StaticClass()); It && !P; ++It)
			if (appStricmp(It->GetName(), R.Name) == 0)
				P = *It;
		ASSERT_NE(P, nullptr) << NarrowAscii(R.Name);
		EXPECT_TRUE(P->PropertyFlags & CPF_Config) << NarrowAscii(R.Name);
		// A member's place depends on the members before it, so the walk gets the whole table and
		// the start offset along with the row's index.
		const ZrMemberLayout::FPlace Place = ZrMemberLayout::Walk(T::Rows, T::Count, T::Start, i);
		EXPECT_EQ(P->Offset, Place.Offset) << NarrowAscii(R.Name);
		if (R.Kind == EMemberKind::Bool)
		{
			ASSERT_TRUE(P->IsA(UBoolProperty::StaticClass())) << NarrowAscii(R.Name);
			// The mask has the row's bit set alone: for bit 3 it is 8.
			EXPECT_EQ(static_cast<UBoolProperty*>(P)->BitMask, 1u << Place.Bit) << NarrowAscii(R.Name);
		}
		if (R.Kind == EMemberKind::Array)
		{
			ASSERT_TRUE(P->IsA(UArrayProperty::StaticClass())) << NarrowAscii(R.Name);
			EXPECT_EQ(NarrowAscii(static_cast<UArrayProperty*>(P)->Inner->GetName()), "StrProperty0");
		}
	}
	// The fifteen keys of the net driver and this program's budget of
	// client calls and period of load reports.
	EXPECT_EQ(Config, 17);
	// The rates and the two own keys the class defaults set.
	const UNetDriver* Defaults = static_cast<UNetDriver*>(UNetDriver::StaticClass()->GetDefaultObject());
	EXPECT_EQ(Defaults->MaxInternetClientRate, 10000);
	EXPECT_EQ(Defaults->MaxClientCallsPerSecond, INT(NET_DEFAULT_CALLS_PER_SECOND));
	EXPECT_EQ(Defaults->LoadReportPeriod, 10.f);
}

// A channel knows its type from its creation, not from its class's
// defaults (which a script side loaded over the class resets).
TEST(NetChannels, TypeComesFromTheCreation)
{
	FClock C;
	EnsureNetObjects();
	FTestPair P;
	UControlChannel* Defaults = static_cast<UControlChannel*>(UControlChannel::StaticClass()->GetDefaultObject());
	const INT Saved = Defaults->ChType;
	// Zero plays the part of defaults that were reset; a channel that took its type from them
	// would get 0.
	Defaults->ChType = 0;
	UChannel* Channel = P.ClientSide->CreateChannel(CHTYPE_Control, 1, 5);
	// Restored before the assertion, which would leave the test on failure with the shared default
	// object still changed.
	Defaults->ChType = Saved;
	ASSERT_NE(Channel, nullptr);
	EXPECT_EQ(Channel->ChType, INT(CHTYPE_Control));
	Channel->Close();
}
