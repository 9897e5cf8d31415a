// The in-memory test transport: a driver and connection pair that exchange
// datagrams through a queue instead of sockets, a network clock the test
// advances, and drop / duplicate / reorder injection on the queue. The
// engine tests, the packet fuzzer and the benchmarks share it (library
// ZrNetTestKit; nothing in the game links it).
#pragma once

#include "Engine.h"

#include <initializer_list>
#include <vector>

class UTestNetDriver;
class UTestNetConnection;

namespace ZrNetTest
{
// Starts names, objects and the Engine classes once per process.
void EnsureNetObjects();

// The clock the simulated lag reads while a test runs (GNetSeconds).
struct FTestClock
{
	static DOUBLE Now;
	static DOUBLE Read() { return Now; }
	FTestClock() { Now = 1000.0; GNetSeconds = &FTestClock::Read; }
	~FTestClock() { GNetSeconds = &appSeconds; }
};

// One datagram on its way.
struct FDatagram
{
	UTestNetConnection* To = nullptr;
	std::vector<BYTE> Data;
};

// The wire: datagrams wait here until the test delivers them. Injection
// (percentages, own generator so that the engine's stream is untouched):
// a dropped datagram vanishes, a duplicated one is queued twice, a
// reordered one is queued before a random earlier one.
class FTestWire
{
public:
	INT DropPercent = 0;
	INT DupPercent = 0;
	INT ReorderPercent = 0;
	DWORD Seed = 1;
	std::vector<FDatagram> Queue;
	// Everything that was sent, in order (before injection).
	std::vector<FDatagram> Sent;
	UBOOL bRecordSent = 0;
	// Everything handed to a connection, in order.
	std::vector<FDatagram> Delivered;
	UBOOL bRecordDelivered = 0;

	void Send(UTestNetConnection* To, const BYTE* Data, INT Count);
	// Hands every waiting datagram to its connection, in queue order;
	// datagrams sent while delivering wait for the next call.
	INT Deliver();
	DWORD Next();
};

// The owner's side: accepts connections and the channels it is told to,
// and keeps the text lines it receives.
class FTestNotify : public FNetworkNotify
{
public:
	UBOOL bAcceptAllChannels = 0;
	UBOOL bAcceptControl = 1;
	TArray<FString> Texts;
	TArray<UNetConnection*> TextFrom;
	INT ChannelsOffered = 0;

	EAcceptConnection NotifyAcceptingConnection() override { return ACCEPTC_Accept; }
	void NotifyAcceptedConnection(UNetConnection*) override {}
	UBOOL NotifyAcceptingChannel(UChannel* Channel) override;
	ULevel* NotifyGetLevel() override { return nullptr; }
	void NotifyReceivedText(UNetConnection* Connection, const TCHAR* Text) override;
	void NotifyReceivedFile(UNetConnection*, INT, const TCHAR*, UBOOL, INT) override {}
	UBOOL NotifySendingFile(UNetConnection*, FGuid) override { return 0; }
	void NotifyProgress(const TCHAR*, const TCHAR*, const TCHAR*, FLOAT) override {}
};

// A server driver with one client connection and a client driver with its
// server connection, joined by one wire. The client's control channel is
// open (as its pending level makes it); nothing has been sent.
// Builds a datagram bit by bit, the way a peer (honest or not) would.
class FPacketBuilder
{
public:
	FBitWriter W;
	INT MaxPacket;
	explicit FPacketBuilder(INT PacketId, INT InMaxPacket = 512) : W(InMaxPacket * 8), MaxPacket(InMaxPacket)
	{
		W.WriteInt(DWORD(PacketId), MAX_PACKET_NUMBER);
	}
	FPacketBuilder& Ack(INT AckId)
	{
		W.WriteBit(1);
		W.WriteInt(DWORD(AckId), MAX_PACKET_NUMBER);
		return *this;
	}
	// A bunch header and payload; Sequence and Type are written when the
	// format says so.
	FPacketBuilder& Bunch(INT ChIndex, UBOOL bReliable, INT Sequence, INT Type, UBOOL bOpen, UBOOL bClose,
	                      const FBitWriter& Payload);
	// A bunch holding text lines in the string form.
	FPacketBuilder& Lines(INT ChIndex, INT Sequence, UBOOL bOpen, std::initializer_list<const TCHAR*> Texts);
	// The datagram: terminator and padding added.
	std::vector<BYTE> Finish();
};

class FTestPair
{
public:
	FTestWire Wire;
	FTestNotify ServerNotify;
	FTestNotify ClientNotify;
	UTestNetDriver* ServerDriver = nullptr;
	UTestNetDriver* ClientDriver = nullptr;
	UTestNetConnection* ServerSide = nullptr; // the server's connection to the client
	UTestNetConnection* ClientSide = nullptr; // the client's connection to the server

	// MaxPacket 512, overhead 32, timeouts large, keep-alive 0.2 s.
	explicit FTestPair(UBOOL bOpenControl = 1);
	~FTestPair();
	// One network tick of both ends: the clocks advance, datagrams are
	// delivered, then both ends flush.
	void Tick(FLOAT DeltaTime);
	// Adds another client connection to the server driver (a second peer
	// whose state tests compare), joined to the same wire; its peer end is a
	// lone client connection of its own driver.
	UTestNetConnection* AddClient(UTestNetDriver*& OutClientDriver, UTestNetConnection*& OutClientSide);
	std::vector<UTestNetDriver*> ExtraDrivers;
};

// A driver with no peer: one connection in client or server role whose
// sent datagrams go to Wire (never delivered). Used by the fuzzer.
UTestNetDriver* MakeLoneDriver(FTestWire& Wire, FNetworkNotify* Notify, UBOOL bServer, UTestNetConnection*& OutConnection);
} // namespace ZrNetTest

class UTestNetDriver : public UNetDriver
{
	DECLARE_CLASS(UTestNetDriver, UNetDriver, CLASS_Transient, Engine)
public:
	UTestNetDriver() {}
	FString LowLevelGetNetworkNumber() override { return FString(TEXT("test")); }
};

class UTestNetConnection : public UNetConnection
{
	DECLARE_CLASS(UTestNetConnection, UNetConnection, CLASS_Transient, Engine)
public:
	ZrNetTest::FTestWire* Wire = nullptr;
	UTestNetConnection* Peer = nullptr;
	INT Address = 0;

	UTestNetConnection() {}
	FString LowLevelGetRemoteAddress() override;
	FString LowLevelDescribe() override;
	void LowLevelSend(void* Data, INT Count) override;
	void Destroy() override;
};
