// What the IpDrv tests share: the object system with the Engine and IpDrv
// classes, bare UDP sockets on 127.0.0.0/8, and a command line a test sets
// for a while.
#pragma once

#include "IpDrv.h"
#include "NetTestKit.h"
#include "TestSupport.h"

#include <arpa/inet.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace ZrIpTest
{
inline void EnsureIpObjects()
{
	ZrNetTest::EnsureNetObjects();
	RegisterIpDrvClasses();
	// Host-name lookups share this lock (the core start-up makes it in
	// the game); named log lines pass.
	// Never destroyed: a lookup thread may still hold it at exit.
	alignas(FCriticalSection) static BYTE HostLockStorage[sizeof(FCriticalSection)];
	if (!gethostbyname_mutex)
		gethostbyname_mutex = ::new (HostLockStorage) FCriticalSection;
	GSysCreated = 1;
}

inline sockaddr_in Loopback(BYTE Last = 1, INT Port = 0)
{
	sockaddr_in A{};
	A.sin_family = AF_INET;
	IpSetBytes(A.sin_addr, 127, 0, 0, Last);
	A.sin_port = htons(_WORD(Port));
	return A;
}

// A bare non-blocking UDP socket bound to 127.0.0.Last (any free port).
struct FBareSocket
{
	int Fd = -1;
	sockaddr_in Addr{};
	explicit FBareSocket(BYTE Last = 1)
	{
		Fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
		Addr = Loopback(Last);
		if (bind(Fd, reinterpret_cast<sockaddr*>(&Addr), sizeof(Addr)) != 0)
		{
			close(Fd);
			Fd = -1;
			return;
		}
		socklen_t Len = sizeof(Addr);
		getsockname(Fd, reinterpret_cast<sockaddr*>(&Addr), &Len);
	}
	~FBareSocket()
	{
		if (Fd >= 0)
			close(Fd);
	}
	FBareSocket(const FBareSocket&) = delete;
	FBareSocket& operator=(const FBareSocket&) = delete;
	INT Port() const { return ntohs(Addr.sin_port); }
	bool SendTo(INT ToPort, const std::vector<BYTE>& Data, BYTE ToLast = 1) const
	{
		const sockaddr_in To = Loopback(ToLast, ToPort);
		return sendto(Fd, Data.data(), Data.size(), 0, reinterpret_cast<const sockaddr*>(&To), sizeof(To)) ==
		       ssize_t(Data.size());
	}
	// One datagram within Ms milliseconds, empty when none came.
	std::vector<BYTE> Receive(int Ms = 2000) const
	{
		pollfd P{Fd, POLLIN, 0};
		if (poll(&P, 1, Ms) <= 0)
			return {};
		BYTE Buf[2048];
		const ssize_t N = recv(Fd, Buf, sizeof(Buf), 0);
		return N > 0 ? std::vector<BYTE>(Buf, Buf + N) : std::vector<BYTE>();
	}
};

// A port no socket on 127.0.0.1 holds right now.
inline INT FreePort()
{
	FBareSocket S;
	return S.Port();
}

// Sets the command line while it lives.
struct FScopedCmdLine
{
	TCHAR Saved[CMDLINE_CHARS];
	explicit FScopedCmdLine(const TCHAR* Text)
	{
		appStrcpy(Saved, GCmdLine);
		appStrncpy(GCmdLine, Text, CMDLINE_CHARS);
	}
	~FScopedCmdLine() { appStrcpy(GCmdLine, Saved); }
};

// The HELLO a fresh client connection writes on channel 0 (46 bytes).
inline std::vector<BYTE> HelloVector()
{
	return {0x00, 0x80, 0x05, 0x20, 0x80, 0xE0, 0x84, 0x09, 0x52, 0x11, 0x13, 0xD3, 0x13, 0x88, 0x54, 0x91,
	        0x55, 0xD2, 0x54, 0xD2, 0x93, 0x53, 0x0F, 0x0C, 0x48, 0x53, 0x92, 0x93, 0x55, 0x91, 0x54, 0xCF,
	        0x4C, 0x0C, 0x0D, 0x0C, 0x88, 0x55, 0x91, 0x54, 0xCF, 0x4C, 0x0C, 0xCE, 0x0C, 0x40};
}

// A server driver listening on 127.0.0.1 (MULTIHOME) at a free port.
struct FListeningDriver
{
	UTcpNetDriver* Driver = nullptr;
	FURL URL;
	FString Error;
	UBOOL bListening = 0;
	explicit FListeningDriver(FNetworkNotify* Notify, INT Port = 0, const TCHAR* CmdLine = TEXT("MULTIHOME=127.0.0.1"))
	{
		EnsureIpObjects();
		FScopedCmdLine Cmd(CmdLine);
		Driver = ConstructObject<UTcpNetDriver>(UTcpNetDriver::StaticClass());
		Driver->ConnectionTimeout = 60.f;
		Driver->InitialConnectTimeout = 120.f;
		Driver->KeepAliveTime = 0.2f;
		Driver->MaxClientRate = 15000;
		Driver->MaxInternetClientRate = 10000;
		URL.Port = Port ? Port : FreePort();
		bListening = Driver->InitListen(Notify, URL, Error);
	}
	~FListeningDriver() { appNetDestroyObject(Driver); }
	INT Port() const { return URL.Port; }
};
} // namespace ZrIpTest
