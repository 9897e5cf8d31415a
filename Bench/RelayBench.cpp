// The tests' UDP relay: the round trip of one datagram through it (client
// to relay to server and back, no rules) against the same round trip
// straight between two loopback sockets, so a relayed test's timings can
// be read.
#include "UdpRelay.h"

#include <benchmark/benchmark.h>

namespace
{
// A 200-byte datagram (a typical game packet) there and back.
void RoundTrips(benchmark::State& State, bool bRelayed)
{
	ZrTest::FLoopbackSocket Server, Client;
	ZrTest::FUdpRelay Relay;
	std::string Error;
	if (bRelayed && !Relay.Start(ZrTest::FRelayRules(), 0x7F000001u, Server.Port, Error))
	{
		State.SkipWithError(Error.c_str());
		return;
	}
	const int To = bRelayed ? Relay.Port() : Server.Port;
	char Packet[200] = {}, Buffer[2048];
	for (auto _ : State)
	{
		Client.SendTo(To, Packet, sizeof(Packet));
		int From = 0;
		if (Server.Receive(Buffer, sizeof(Buffer), 1000, &From) < 0)
		{
			State.SkipWithError("a datagram was lost");
			return;
		}
		Server.SendTo(From, Buffer, sizeof(Packet));
		if (Client.Receive(Buffer, sizeof(Buffer), 1000) < 0)
		{
			State.SkipWithError("an answer was lost");
			return;
		}
	}
	State.SetItemsProcessed(State.iterations() * 2);
}

void BM_LoopbackRoundTrip(benchmark::State& State)
{
	RoundTrips(State, false);
}
void BM_RelayRoundTrip(benchmark::State& State)
{
	RoundTrips(State, true);
}
} // namespace

BENCHMARK(BM_LoopbackRoundTrip)->UseRealTime();
BENCHMARK(BM_RelayRoundTrip)->UseRealTime();
