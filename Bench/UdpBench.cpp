// The UDP driver's per-datagram costs on 127.0.0.1, each beside a
// same-binary baseline on a bare socket:
//   receive: TickDispatch reading a batch of datagrams from a known peer
//     (each goes to its connection's ReceivedRawPacket), against recvmmsg
//     of the same batch;
//   send: LowLevelSend of a 40-byte datagram, against sendto;
//   worst case: the batch comes from 64 new addresses while the pending
//     cap is full (each datagram runs the admission checks), with the known
//     peer's datagrams among them.
// Sending the batch is outside the timing (PauseTiming).
#include "BenchSupport.h"
#include "IpDrv.h"
#include "NetTestKit.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <sys/ioctl.h>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace
{
using namespace ZrNetTest;

enum
{
	Batch = 200,
};

sockaddr_in Loopback(BYTE Last, INT Port)
{
	sockaddr_in A{};
	A.sin_family = AF_INET;
	IpSetBytes(A.sin_addr, 127, 0, 0, Last);
	A.sin_port = htons(_WORD(Port));
	return A;
}

struct FBareSocket
{
	int Fd = -1;
	INT Port = 0;
	explicit FBareSocket(BYTE Last = 1)
	{
		Fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
		sockaddr_in A = Loopback(Last, 0);
		bind(Fd, reinterpret_cast<sockaddr*>(&A), sizeof(A));
		int Size = 1 << 20;
		setsockopt(Fd, SOL_SOCKET, SO_RCVBUF, &Size, sizeof(Size));
		socklen_t Len = sizeof(A);
		getsockname(Fd, reinterpret_cast<sockaddr*>(&A), &Len);
		Port = ntohs(A.sin_port);
	}
	~FBareSocket() { close(Fd); }
	void SendTo(INT ToPort, const void* Data, size_t Count) const
	{
		const sockaddr_in To = Loopback(1, ToPort);
		sendto(Fd, Data, Count, 0, reinterpret_cast<const sockaddr*>(&To), sizeof(To));
	}
};

const BYTE GHello[] = {0x00, 0x80, 0x05, 0x20, 0x80, 0xE0, 0x84, 0x09, 0x52, 0x11, 0x13, 0xD3, 0x13, 0x88, 0x54, 0x91,
                       0x55, 0xD2, 0x54, 0xD2, 0x93, 0x53, 0x0F, 0x0C, 0x48, 0x53, 0x92, 0x93, 0x55, 0x91, 0x54, 0xCF,
                       0x4C, 0x0C, 0x0D, 0x0C, 0x88, 0x55, 0x91, 0x54, 0xCF, 0x4C, 0x0C, 0xCE, 0x0C, 0x40};
// A keep-alive of an old packet number: read, acknowledged as a duplicate.
const BYTE GKeepAlive[] = {0x05, 0x40};

// A listening driver on 127.0.0.1 with one known peer.
struct FUdpServer
{
	FTestNotify Notify;
	UTcpNetDriver* Driver = nullptr;
	FURL URL;
	FBareSocket Known;

	FUdpServer()
	{
		ZrBench::StartObjects();
		EnsureNetObjects();
		RegisterIpDrvClasses();
		// Never destroyed: a lookup thread may still hold it at exit.
		alignas(FCriticalSection) static BYTE HostLockStorage[sizeof(FCriticalSection)];
		if (!gethostbyname_mutex)
			gethostbyname_mutex = ::new (HostLockStorage) FCriticalSection;
		TCHAR Saved[CMDLINE_CHARS];
		appStrcpy(Saved, GCmdLine);
		appStrcpy(GCmdLine, TEXT("MULTIHOME=127.0.0.1"));
		Driver = ConstructObject<UTcpNetDriver>(UTcpNetDriver::StaticClass());
		Driver->ConnectionTimeout = Driver->InitialConnectTimeout = 1e6f;
		Driver->KeepAliveTime = 1e6f;
		FBareSocket Probe;
		URL.Port = Probe.Port;
		FString Error;
		Driver->InitListen(&Notify, URL, Error);
		appStrcpy(GCmdLine, Saved);
		Known.SendTo(URL.Port, GHello, sizeof(GHello));
		for (int i = 0; i < 1000 && Driver->ClientConnections.Num() == 0; i++)
		{
			usleep(1000);
			Driver->TickDispatch(0.f);
		}
	}
	~FUdpServer() { appNetDestroyObject(Driver); }
	UBOOL Ready() const { return Driver->Socket && Driver->ClientConnections.Num() == 1; }
};

void BM_UdpDispatch(benchmark::State& State)
{
	FUdpServer Server;
	if (!Server.Ready())
	{
		State.SkipWithError("no server");
		return;
	}
	UNetConnection* Known = Server.Driver->ClientConnections(0);
	INT Received = 0;
	for (auto _ : State)
	{
		State.PauseTiming();
		for (int i = 0; i < Batch; i++)
			Server.Known.SendTo(Server.URL.Port, GKeepAlive, sizeof(GKeepAlive));
		State.ResumeTiming();
		const INT Before = Known->InPackets;
		Server.Driver->TickDispatch(0.f);
		Received += Known->InPackets - Before;
	}
	State.SetItemsProcessed(Received);
}
BENCHMARK(BM_UdpDispatch)->Apply(ZrBench::Compared);

void BM_UdpDispatchBaseline(benchmark::State& State)
{
	ZrBench::StartObjects();
	FBareSocket Receiver, Sender;
	int Flags = 1;
	ioctl(Receiver.Fd, FIONBIO, &Flags);
	std::vector<BYTE> Buffers(size_t(Batch) * 576);
	std::vector<mmsghdr> Msgs(Batch);
	std::vector<iovec> Iovs(Batch);
	std::vector<sockaddr_in> From(Batch);
	INT Received = 0;
	for (auto _ : State)
	{
		State.PauseTiming();
		for (int i = 0; i < Batch; i++)
			Sender.SendTo(Receiver.Port, GKeepAlive, sizeof(GKeepAlive));
		State.ResumeTiming();
		for (;;)
		{
			for (int i = 0; i < Batch; i++)
			{
				Iovs[i] = {&Buffers[size_t(i) * 576], 576};
				Msgs[i] = {};
				Msgs[i].msg_hdr.msg_iov = &Iovs[i];
				Msgs[i].msg_hdr.msg_iovlen = 1;
				Msgs[i].msg_hdr.msg_name = &From[i];
				Msgs[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
			}
			const int N = recvmmsg(Receiver.Fd, Msgs.data(), Batch, MSG_DONTWAIT, nullptr);
			if (N <= 0)
				break;
			Received += N;
			benchmark::DoNotOptimize(Buffers[0]);
		}
	}
	State.SetItemsProcessed(Received);
}
BENCHMARK(BM_UdpDispatchBaseline)->Apply(ZrBench::Compared);

void BM_UdpSend(benchmark::State& State)
{
	FUdpServer Server;
	if (!Server.Ready())
	{
		State.SkipWithError("no server");
		return;
	}
	UTcpipConnection* Known = static_cast<UTcpipConnection*>(Server.Driver->ClientConnections(0));
	BYTE Datagram[40] = {0x05, 0x40};
	INT Sent = 0;
	for (auto _ : State)
	{
		Known->LowLevelSend(Datagram, sizeof(Datagram));
		if (++Sent % 256 == 0)
		{
			State.PauseTiming();
			BYTE Drain[576];
			while (recv(Server.Known.Fd, Drain, sizeof(Drain), MSG_DONTWAIT) > 0)
			{
			}
			State.ResumeTiming();
		}
	}
	State.SetItemsProcessed(Sent);
}
BENCHMARK(BM_UdpSend)->Apply(ZrBench::Compared);

void BM_UdpSendBaseline(benchmark::State& State)
{
	ZrBench::StartObjects();
	FBareSocket Receiver, Sender;
	const sockaddr_in To = Loopback(1, Receiver.Port);
	BYTE Datagram[40] = {0x05, 0x40};
	INT Sent = 0;
	for (auto _ : State)
	{
		sendto(Sender.Fd, Datagram, sizeof(Datagram), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&To), sizeof(To));
		if (++Sent % 256 == 0)
		{
			State.PauseTiming();
			BYTE Drain[576];
			while (recv(Receiver.Fd, Drain, sizeof(Drain), MSG_DONTWAIT) > 0)
			{
			}
			State.ResumeTiming();
		}
	}
	State.SetItemsProcessed(Sent);
}
BENCHMARK(BM_UdpSendBaseline)->Apply(ZrBench::Compared);

// Many new addresses against a full pending cap: every datagram but the
// known peer's runs the admission checks and is dropped.
void BM_UdpWorstNewAddresses(benchmark::State& State)
{
	FUdpServer Server;
	if (!Server.Ready())
	{
		State.SkipWithError("no server");
		return;
	}
	Server.Driver->MaxPendingConnections = 1; // the known peer fills it
	std::vector<std::unique_ptr<FBareSocket>> Fakes;
	for (int i = 0; i < 64; i++)
		Fakes.push_back(std::make_unique<FBareSocket>(BYTE(10 + i)));
	UNetConnection* Known = Server.Driver->ClientConnections(0);
	INT Items = 0;
	for (auto _ : State)
	{
		State.PauseTiming();
		for (int i = 0; i < Batch; i++)
		{
			if (i % 8 == 0)
				Server.Known.SendTo(Server.URL.Port, GKeepAlive, sizeof(GKeepAlive));
			else
				Fakes[size_t(i) % Fakes.size()]->SendTo(Server.URL.Port, GHello, sizeof(GHello));
		}
		const INT DroppedBefore = Server.Driver->DroppedAdmission;
		const INT KnownBefore = Known->InPackets;
		State.ResumeTiming();
		Server.Driver->TickDispatch(0.f);
		Items += (Server.Driver->DroppedAdmission - DroppedBefore) + (Known->InPackets - KnownBefore);
	}
	if (Server.Driver->ClientConnections.Num() != 1)
		State.SkipWithError("a fake sender got in");
	State.SetItemsProcessed(Items);
}
BENCHMARK(BM_UdpWorstNewAddresses)->Apply(ZrBench::Compared);
} // namespace
