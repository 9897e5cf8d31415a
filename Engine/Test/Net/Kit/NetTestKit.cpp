// The in-memory test transport.
#include "NetTestKit.h"
#include "../../EngineTestSupport.h"

// Links network connections inside one process through a queue of datagrams, with no sockets. A
// connection's LowLevelSend hands its bytes to the wire, addressed to its Peer; the wire may drop,
// duplicate or reorder them, and Deliver later passes them to ReceivedRawPacket. FTestPair joins a
// client and a server driver over one wire and advances both, with the test clock, in Tick.
// FPacketBuilder writes packets bit by bit for tests that need exact contents.
IMPLEMENT_CLASS(UTestNetDriver)
IMPLEMENT_CLASS(UTestNetConnection)

namespace ZrNetTest
{
DOUBLE FTestClock::Now = 1000.0;

void EnsureNetObjects()
{
	ZrEngineTest::EnsureObjects();
	RegisterEngineClasses();
	UTestNetDriver::StaticClass();
	UTestNetConnection::StaticClass();
}

// Steps a linear congruential generator that wraps at 32 bits, so equal seeds replay the same
// faults. The low eight bits are discarded because they repeat with short periods; the result is 0
// to 99.
DWORD FTestWire::Next()
{
	Seed = Seed * 1103515245u + 12345u;
	return (Seed >> 8) % 100u;
}

void FTestWire::Send(UTestNetConnection* To, const BYTE* Data, INT Count)
{
	FDatagram D;
	D.To = To;
	D.Data.assign(Data, Data + Count);
	// Recorded before the checks below, so Sent also holds datagrams that have no receiver or get
	// dropped.
	if (bRecordSent)
		Sent.push_back(D);
	if (!To)
		return;
	// A zero percentage short-circuits before Next, so a disabled fault uses up no draw. At 25,
	// draws 0 to 24 drop the datagram.
	if (DropPercent && Next() < DWORD(DropPercent))
		return;
	const INT Copies = (DupPercent && Next() < DWORD(DupPercent)) ? 2 : 1;
	for (INT i = 0; i < Copies; i++)
	{
		if (ReorderPercent && !Queue.empty() && Next() < DWORD(ReorderPercent))
		{
			// At is below the queue size, so the copy lands ahead of at least one datagram queued
			// earlier.
			const size_t At = Next() % Queue.size();
			Queue.insert(Queue.begin() + ptrdiff_t(At), D);
		}
		else
			Queue.push_back(D);
	}
}

INT FTestWire::Deliver()
{
	std::vector<FDatagram> Now;
	// Replies sent while packets are being handled go into the emptied Queue and wait for the next
	// Deliver, leaving the vector being looped over unchanged.
	Now.swap(Queue);
	INT Count = 0;
	for (FDatagram& D : Now)
		if (D.To && D.To->State != USOCK_Closed)
		{
			if (bRecordDelivered)
				Delivered.push_back(D);
			D.To->ReceivedRawPacket(D.Data.data(), INT(D.Data.size()));
			Count++;
		}
	return Count;
}

FPacketBuilder& FPacketBuilder::Bunch(INT ChIndex, UBOOL bReliable, INT Sequence, INT Type, UBOOL bOpen, UBOOL bClose,
                                      const FBitWriter& Payload)
{
	W.WriteBit(0);
	W.WriteBit(bOpen || bClose);
	if (bOpen || bClose)
	{
		W.WriteBit(bOpen);
		W.WriteBit(bClose);
	}
	W.WriteBit(bReliable);
	W.WriteInt(DWORD(ChIndex), MAX_CHANNELS);
	// Sequence is written only for reliable bunches, and Type only for reliable or opening ones;
	// otherwise the argument is ignored.
	if (bReliable)
		W.WriteInt(DWORD(Sequence), MAX_RELIABLE_SEQUENCE);
	if (bReliable || bOpen)
		W.WriteInt(DWORD(Type), MAX_CHANNEL_TYPES);
	// The length counts bits, not bytes, so a payload may end mid-byte.
	W.WriteInt(DWORD(Payload.GetNumBits()), DWORD(MaxPacket * 8));
	W.SerializeBits(const_cast<BYTE*>(Payload.GetData()), Payload.GetNumBits());
	return *this;
}

FPacketBuilder& FPacketBuilder::Lines(INT ChIndex, INT Sequence, UBOOL bOpen, std::initializer_list<const TCHAR*> Texts)
{
	FBitWriter Payload(MaxPacket * 8);
	for (const TCHAR* T : Texts)
	{
		FString S(T);
		Payload << S;
	}
	return Bunch(ChIndex, 1, Sequence, CHTYPE_Control, bOpen, 0, Payload);
}

std::vector<BYTE> FPacketBuilder::Finish()
{
	// The last set bit marks where the data ends. 13 bits become 14, then two zeros pad them to 2
	// bytes; 16 bits grow to 3 bytes.
	W.WriteBit(1);
	while (W.GetNumBits() & 7)
		W.WriteBit(0);
	return std::vector<BYTE>(W.GetData(), W.GetData() + W.GetNumBytes());
}

UBOOL FTestNotify::NotifyAcceptingChannel(UChannel* Channel)
{
	ChannelsOffered++;
	if (bAcceptAllChannels)
		return 1;
	return bAcceptControl && Channel->ChIndex == 0 && Channel->ChType == CHTYPE_Control;
}

void FTestNotify::NotifyReceivedText(UNetConnection* Connection, const TCHAR* Text)
{
	Texts.AddItem(FString(Text));
	TextFrom.AddItem(Connection);
}

namespace
{
UTestNetDriver* NewDriver(FNetworkNotify* Notify, UBOOL bServer)
{
	UTestNetDriver* Driver = ConstructObject<UTestNetDriver>(UTestNetDriver::StaticClass());
	Driver->ConnectionTimeout = 60.f;
	Driver->InitialConnectTimeout = 120.f;
	Driver->KeepAliveTime = 0.2f;
	Driver->MaxClientRate = 15000;
	Driver->MaxInternetClientRate = 10000;
	FURL URL;
	FString Error;
	if (bServer)
		Driver->InitListen(Notify, URL, Error);
	else
		Driver->InitConnect(Notify, URL, Error);
	return Driver;
}

UTestNetConnection* NewConnection(UTestNetDriver* Driver, FTestWire& Wire, INT Address, INT InState)
{
	UTestNetConnection* C = ConstructObject<UTestNetConnection>(UTestNetConnection::StaticClass());
	FURL URL;
	C->InitBase(Driver, URL);
	C->Wire = &Wire;
	C->Address = Address;
	C->MaxPacket = 512;
	C->PacketOverhead = 32;
	C->State = InState;
	C->NetSpeed = 1000000; // a fast link unless a test wants otherwise
	C->InitOut();
	return C;
}
} // namespace

FTestPair::FTestPair(UBOOL bOpenControl)
{
	EnsureNetObjects();
	ServerDriver = NewDriver(&ServerNotify, 1);
	ClientDriver = NewDriver(&ClientNotify, 0);
	ClientSide = NewConnection(ClientDriver, Wire, 1, USOCK_Pending);
	ClientDriver->ServerConnection = ClientSide;
	ServerSide = NewConnection(ServerDriver, Wire, 2, USOCK_Open);
	ServerDriver->ClientConnections.AddItem(ServerSide);
	// Linked before the control channel is created, because the wire discards anything sent with a
	// null Peer.
	ClientSide->Peer = ServerSide;
	ServerSide->Peer = ClientSide;
	if (bOpenControl)
		ClientSide->CreateChannel(CHTYPE_Control, 1, 0);
}

FTestPair::~FTestPair()
{
	for (UTestNetDriver* D : ExtraDrivers)
		appNetDestroyObject(D);
	appNetDestroyObject(ClientDriver);
	appNetDestroyObject(ServerDriver);
}

UTestNetConnection* FTestPair::AddClient(UTestNetDriver*& OutClientDriver, UTestNetConnection*& OutClientSide)
{
	OutClientDriver = NewDriver(&ClientNotify, 0);
	ExtraDrivers.push_back(OutClientDriver);
	// The driver is already in ExtraDrivers, so the first extra client gets address 4 and its
	// server side 101, apart from the pair's 1 and 2.
	OutClientSide = NewConnection(OutClientDriver, Wire, 3 + INT(ExtraDrivers.size()), USOCK_Pending);
	OutClientDriver->ServerConnection = OutClientSide;
	UTestNetConnection* S = NewConnection(ServerDriver, Wire, 100 + INT(ExtraDrivers.size()), USOCK_Open);
	ServerDriver->ClientConnections.AddItem(S);
	OutClientSide->Peer = S;
	S->Peer = OutClientSide;
	OutClientSide->CreateChannel(CHTYPE_Control, 1, 0);
	return S;
}

// Delivery comes before the flush, so packets sent by TickFlush arrive in the next Tick at the
// earliest.
void FTestPair::Tick(FLOAT DeltaTime)
{
	FTestClock::Now += DeltaTime;
	ServerDriver->TickDispatch(DeltaTime);
	ClientDriver->TickDispatch(DeltaTime);
	for (UTestNetDriver* D : ExtraDrivers)
		D->TickDispatch(DeltaTime);
	Wire.Deliver();
	ServerDriver->TickFlush();
	ClientDriver->TickFlush();
	for (UTestNetDriver* D : ExtraDrivers)
		D->TickFlush();
}

// Assigns no Peer: with a null one, sends can be recorded on the wire but are never queued.
UTestNetDriver* MakeLoneDriver(FTestWire& Wire, FNetworkNotify* Notify, UBOOL bServer, UTestNetConnection*& OutConnection)
{
	EnsureNetObjects();
	UTestNetDriver* Driver = NewDriver(Notify, bServer);
	OutConnection = NewConnection(Driver, Wire, 1, bServer ? USOCK_Open : USOCK_Pending);
	if (bServer)
		Driver->ClientConnections.AddItem(OutConnection);
	else
	{
		Driver->ServerConnection = OutConnection;
		OutConnection->CreateChannel(CHTYPE_Control, 1, 0);
	}
	return Driver;
}
} // namespace ZrNetTest

FString UTestNetConnection::LowLevelGetRemoteAddress()
{
	return FString::Printf(TEXT("test:%i"), Peer ? Peer->Address : 0);
}

FString UTestNetConnection::LowLevelDescribe()
{
	return FString::Printf(TEXT("test:%i state: %i"), Peer ? Peer->Address : 0, State);
}

void UTestNetConnection::LowLevelSend(void* Data, INT Count)
{
	if (Wire)
		Wire->Send(Peer, static_cast<const BYTE*>(Data), Count);
}

void UTestNetConnection::Destroy()
{
	// The peer stops sending here; datagrams already on the wire to this
	// connection are dropped.
	if (Peer && Peer->Peer == this)
		Peer->Peer = nullptr;
	// Cleared entries stay queued and Deliver skips them; otherwise it would read State through a
	// pointer to a destroyed connection.
	if (Wire)
		for (ZrNetTest::FDatagram& D : Wire->Queue)
			if (D.To == this)
				D.To = nullptr;
	UNetConnection::Destroy();
}
