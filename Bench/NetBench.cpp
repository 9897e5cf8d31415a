// Network connection costs on the in-memory test transport, each beside a
// same-binary baseline that copies the datagram and reads (or writes) the
// same fields with a bare bit reader (or writer):
//   receive, typical: one datagram = an acknowledgement and one reliable
//     40-byte control bunch, delivered in order;
//   send, typical: one 40-byte unreliable bunch into the packet being built
//     (the transport's send does nothing);
//   receive, worst cases: the largest run of negative acknowledgements one
//     acknowledgement can cause, a datagram holding as many bunches as fit,
//     and an early bunch checked against a queue at its limit.
#include "BenchSupport.h"
#include "NetTestKit.h"

#include <benchmark/benchmark.h>

#include <string.h>
#include <vector>

namespace
{
using namespace ZrNetTest;

// Counts lines instead of keeping them.
class FCountingNotify : public FTestNotify
{
public:
	INT Lines = 0;
	void NotifyReceivedText(UNetConnection*, const TCHAR*) override { Lines++; }
};

// A server-side connection with an accepted control channel on index 0,
// having sent one packet (so that acknowledgements of packet 0 are valid).
struct FServerEnd
{
	FTestClock Clock;
	FTestWire Wire;
	FCountingNotify Notify;
	UTestNetDriver* Driver = nullptr;
	UTestNetConnection* Connection = nullptr;

	FServerEnd()
	{
		ZrBench::StartObjects();
		EnsureNetObjects();
		Driver = MakeLoneDriver(Wire, &Notify, 1, Connection);
		Connection->bChallengePassed = 1;
		Connection->Wire = nullptr; // sending costs nothing
		Connection->CreateChannel(CHTYPE_Control, 0, 0)->OpenPacketId = 0;
		Driver->Time = 1.0;
		Connection->FlushNet();
	}
	~FServerEnd() { appNetDestroyObject(Driver); }
};

// The 40-byte line of the typical bunch (count byte, 38 characters, zero).
FBitWriter FortyByteLine()
{
	FBitWriter W(40 * 8);
	FString Line(TEXT("SAY 0123456789012345678901234567890123"));
	W << Line;
	return W;
}

// Datagrams number 0.. with the acknowledgement of packet 0 and reliable
// sequence numbers following on: a full cycle of packet numbers, so that
// replaying them in order continues the stream.
std::vector<std::vector<BYTE>> TypicalDatagrams()
{
	std::vector<std::vector<BYTE>> Out;
	const FBitWriter Line = FortyByteLine();
	for (INT i = 0; i < MAX_PACKET_NUMBER; i++)
		Out.push_back(FPacketBuilder(i).Ack(0).Bunch(0, 1, (i + 1) & 1023, CHTYPE_Control, 0, 0, Line).Finish());
	return Out;
}

void BM_NetReceiveTypical(benchmark::State& State)
{
	FServerEnd End;
	const std::vector<std::vector<BYTE>> Datagrams = TypicalDatagrams();
	size_t Next = 0;
	for (auto _ : State)
	{
		const std::vector<BYTE>& D = Datagrams[Next];
		End.Connection->ReceivedRawPacket(const_cast<BYTE*>(D.data()), INT(D.size()));
		Next = (Next + 1) % Datagrams.size();
	}
	if (End.Connection->State == USOCK_Closed || End.Notify.Lines != INT(State.iterations()))
		State.SkipWithError("the stream broke");
}
BENCHMARK(BM_NetReceiveTypical)->Apply(ZrBench::Compared);

// The same datagrams through a copy and bare reads of the same fields.
void BM_NetReceiveBaseline(benchmark::State& State)
{
	ZrBench::StartObjects();
	const std::vector<std::vector<BYTE>> Datagrams = TypicalDatagrams();
	size_t Next = 0;
	BYTE Copy[512];
	BYTE Payload[64];
	for (auto _ : State)
	{
		const std::vector<BYTE>& D = Datagrams[Next];
		memcpy(Copy, D.data(), D.size());
		FBitReader R(Copy, INT(D.size()) * 8 - 8);
		DWORD Sum = R.ReadInt(MAX_PACKET_NUMBER);
		Sum += R.ReadBit();
		Sum += R.ReadInt(MAX_PACKET_NUMBER);
		Sum += R.ReadBit() + R.ReadBit() + R.ReadBit();
		Sum += R.ReadInt(MAX_CHANNELS);
		Sum += R.ReadInt(MAX_RELIABLE_SEQUENCE);
		Sum += R.ReadInt(MAX_CHANNEL_TYPES);
		const DWORD Bits = R.ReadInt(512 * 8);
		R.SerializeBits(Payload, INT(Bits < 512 ? Bits : 512));
		benchmark::DoNotOptimize(Sum);
		benchmark::DoNotOptimize(Payload[0]);
		Next = (Next + 1) % Datagrams.size();
	}
}
BENCHMARK(BM_NetReceiveBaseline)->Apply(ZrBench::Compared);

void BM_NetSendBunch(benchmark::State& State)
{
	FServerEnd End;
	UChannel* Channel = End.Connection->Channels[0];
	const FBitWriter Line = FortyByteLine();
	for (auto _ : State)
	{
		FOutBunch Bunch(Channel, 0);
		Bunch.SerializeBits(const_cast<BYTE*>(Line.GetData()), Line.GetNumBits());
		Channel->SendBunch(&Bunch, 0);
	}
}
BENCHMARK(BM_NetSendBunch)->Apply(ZrBench::Compared);

void BM_NetSendBaseline(benchmark::State& State)
{
	ZrBench::StartObjects();
	const FBitWriter Line = FortyByteLine();
	FBitWriter Packet(512 * 8);
	BYTE Copy[64];
	for (auto _ : State)
	{
		memcpy(Copy, Line.GetData(), Line.GetNumBytes());
		FBitWriter Bunch(512 * 8 - MAX_BUNCH_OVERHEAD_BITS);
		Bunch.SerializeBits(Copy, Line.GetNumBits());
		if (Packet.GetBitsLeft() < 64 + Bunch.GetNumBits())
			Packet = FBitWriter(512 * 8);
		Packet.WriteBit(0);
		Packet.WriteBit(0);
		Packet.WriteBit(0);
		Packet.WriteInt(0, MAX_CHANNELS);
		Packet.WriteInt(DWORD(Bunch.GetNumBits()), 512 * 8);
		Packet.SerializeBits(Bunch.GetData(), Bunch.GetNumBits());
		benchmark::DoNotOptimize(Packet.GetData());
	}
}
BENCHMARK(BM_NetSendBaseline)->Apply(ZrBench::Compared);

// One acknowledgement that negatively acknowledges the longest run a peer
// can cause: every packet sent since the last acknowledgement (8190).
void BM_NetWorstNakRun(benchmark::State& State)
{
	FServerEnd End;
	UNetConnection* C = End.Connection;
	INT Packet = 1;
	for (auto _ : State)
	{
		State.PauseTiming();
		C->OutAckPacketId = 0;
		C->OutPacketId = 8192;
		const std::vector<BYTE> D = FPacketBuilder(Packet).Ack(8191).Finish();
		Packet = (Packet + 1) & (MAX_PACKET_NUMBER - 1);
		State.ResumeTiming();
		C->ReceivedRawPacket(const_cast<BYTE*>(D.data()), INT(D.size()));
	}
	if (C->State == USOCK_Closed)
		State.SkipWithError("closed");
}
BENCHMARK(BM_NetWorstNakRun)->Apply(ZrBench::Compared);

// A 512-byte datagram of empty unreliable bunches for an open channel.
void BM_NetWorstManyBunches(benchmark::State& State)
{
	FServerEnd End;
	FBitWriter Empty(0);
	std::vector<std::vector<BYTE>> Datagrams;
	INT Bunches = 0;
	for (INT i = 0; i < MAX_PACKET_NUMBER; i++)
	{
		FPacketBuilder B(i);
		Bunches = 0;
		while (B.W.GetBitsLeft() > 40)
		{
			B.Bunch(0, 0, 0, 0, 0, 0, Empty);
			Bunches++;
		}
		Datagrams.push_back(B.Finish());
	}
	size_t Next = 0;
	for (auto _ : State)
	{
		const std::vector<BYTE>& D = Datagrams[Next];
		End.Connection->ReceivedRawPacket(const_cast<BYTE*>(D.data()), INT(D.size()));
		Next = (Next + 1) % Datagrams.size();
	}
	State.counters["bunches"] = Bunches;
	if (End.Connection->State == USOCK_Closed)
		State.SkipWithError("closed");
}
BENCHMARK(BM_NetWorstManyBunches)->Apply(ZrBench::Compared);

// The early queue at its limit (127 bunches waiting for a missing one); each
// datagram brings a duplicate of the last, which is checked against all of
// them and dropped.
void BM_NetWorstEarlyQueue(benchmark::State& State)
{
	FServerEnd End;
	UNetConnection* C = End.Connection;
	const FBitWriter Line = FortyByteLine();
	INT Packet = 0;
	for (INT Seq = 2; Seq <= 128; Seq++)
	{
		const std::vector<BYTE> D = FPacketBuilder(Packet++).Bunch(0, 1, Seq, CHTYPE_Control, 0, 0, Line).Finish();
		C->ReceivedRawPacket(const_cast<BYTE*>(D.data()), INT(D.size()));
	}
	std::vector<std::vector<BYTE>> Datagrams;
	for (INT i = 0; i < MAX_PACKET_NUMBER; i++)
		Datagrams.push_back(FPacketBuilder((Packet + i) & (MAX_PACKET_NUMBER - 1))
		                        .Bunch(0, 1, 128, CHTYPE_Control, 0, 0, Line)
		                        .Finish());
	size_t Next = 0;
	for (auto _ : State)
	{
		const std::vector<BYTE>& D = Datagrams[Next];
		C->ReceivedRawPacket(const_cast<BYTE*>(D.data()), INT(D.size()));
		Next = (Next + 1) % Datagrams.size();
	}
	State.counters["queued"] = C->Channels[0] ? C->Channels[0]->NumInQueue : -1;
	if (C->State == USOCK_Closed)
		State.SkipWithError("closed");
}
BENCHMARK(BM_NetWorstEarlyQueue)->Apply(ZrBench::Compared);
} // namespace
