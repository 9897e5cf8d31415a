// libFuzzer target over the receiving side of a network connection: one
// connection on the in-memory test transport, as a server's connection to a
// client (channel 0 of type control accepted) or as a client's connection
// to a server, takes datagrams and clock steps from the input. Whatever
// arrives, nothing may assert, read out of bounds or end the program; a bad
// packet may only close its own connection.
//
// Input: byte 0 = mode (bit 0: server, bit 1: the login challenge passed,
// bit 2: every channel accepted); then records: a 2-byte little-endian
// length L, then L bytes of one datagram (cut short at the end of the
// input); L = 0 is a clock step of the next byte × 10 ms, after which the
// driver dispatches and flushes as a level tick does.
#include "NetTestKit.h"
#include "FuzzPacketFormat.h"

#include <stdint.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	appInstallDefaultMalloc();
	ZrNetTest::EnsureNetObjects();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size < 1)
		return 0;
	ZrNetTest::FTestClock Clock;
	appRandInit(1);
	ZrNetTest::FTestWire Wire;
	ZrNetTest::FTestNotify Notify;
	const BYTE Mode = Data[0];
	Notify.bAcceptAllChannels = (Mode & 4) != 0;
	UTestNetConnection* Connection = nullptr;
	UTestNetDriver* Driver = ZrNetTest::MakeLoneDriver(Wire, &Notify, Mode & 1, Connection);
	Connection->bChallengePassed = (Mode & 2) != 0;

	ZrFuzzPacket::ForEachRecord(Data + 1, Size - 1,
	                            [&](const BYTE* Datagram, INT Count, INT StepTicks)
	                            {
		                            if (Datagram)
		                            {
			                            // A server deletes a closed client connection at its next
			                            // dispatch; a client keeps it.
			                            if (Driver->ServerConnection || Driver->ClientConnections.Num())
				                            Connection->ReceivedRawPacket(const_cast<BYTE*>(Datagram), Count);
		                            }
		                            else
		                            {
			                            const FLOAT Step = StepTicks * 0.01f;
			                            ZrNetTest::FTestClock::Now += Step;
			                            Driver->TickDispatch(Step);
			                            Driver->TickFlush();
		                            }
	                            });
	appNetDestroyObject(Driver);
	Wire.Queue.clear();
	return 0;
}
