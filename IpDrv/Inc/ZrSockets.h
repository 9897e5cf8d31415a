// The internet-link layer over BSD sockets: socket-layer start, address
// text and comparison, error names, socket options, port binding with
// retries, the local address, and the host-name lookup thread.
//
// Every socket is opened close-on-exec. Addresses are IPv4 (sockaddr_in);
// ports are in host order wherever a function takes or returns an INT.
#pragma once

#include "Core.h"

#include <atomic>
#include <netinet/in.h>

// Starts the socket layer once (nothing to start on this platform); false
// with Error set when it cannot be used.
UBOOL InitSockets(FString& Error);

// "%i.%i.%i.%i", with ":%i" and the port appended when Port is not 0.
FString IpString(in_addr Addr, INT Port = 0);
// Address, family and port equal.
UBOOL IpMatches(const sockaddr_in& A, const sockaddr_in& B);
// Addresses equal.
UBOOL IpAddressMatches(const sockaddr_in& A, const sockaddr_in& B);
// Value in host order (127.0.0.1 is 0x7F000001).
void IpSetInt(in_addr& Addr, DWORD Value);
// Four bytes, the most significant first.
void IpSetBytes(in_addr& Addr, BYTE B0, BYTE B1, BYTE B2, BYTE B3);
// The address in host order.
DWORD IpGetInt(in_addr Addr);

// The symbolic name of a socket error ("EADDRINUSE"); -1 names the current
// error number, an unknown one gives "Unknown".
const TCHAR* SocketError(INT Code = -1);

UBOOL SetNonBlocking(INT Socket);
UBOOL SetSocketReuseAddr(INT Socket, UBOOL ReUse = 1);
// Asks for receive errors: nothing to ask on this platform, always true.
UBOOL SetSocketRecvErr(INT Socket);

// The host's IPv4 address: the "MULTIHOME=" address when given, else the
// first address of the host name. True only for a looked-up address
// without the "PRIMARYNET" switch (the caller then binds to any address).
UBOOL getlocalhostaddr(FOutputDevice& Out, in_addr& HostAddr);

// Binds Socket to Addr, trying up to PortCount ports PortStep apart; the
// bound port (asked of the socket when Addr's port was 0), or 0 when every
// attempt failed (errno from the last one). Addr's port is left at the last
// port tried.
INT bindnextport(INT Socket, sockaddr_in* Addr, INT PortCount, INT PortStep);

// Whether a datagram's sender may be a peer at all: never 0.0.0.0, a
// broadcast, multicast or reserved address, or port 0.
UBOOL appIpSourceAcceptable(const sockaddr_in& From);

// A socket's address as the socket reports it, its port in host order.
struct FSocketData
{
	sockaddr_in Addr;
	INT Port;
	INT Socket;
};

/*-----------------------------------------------------------------------------
    Host-name lookup.
-----------------------------------------------------------------------------*/

// One pending lookup. Owned jointly by the connection that asked and the
// lookup thread (a reference each): whoever lets go last frees it, so a
// connection destroyed mid-lookup is never written after it is gone.
struct FResolveInfo
{
	ANSICHAR HostName[256];
	in_addr Addr;
	ANSICHAR Error[256]; // empty: success
	std::atomic<INT> Busy;
	std::atomic<INT> Refs;

	// A record for HostName (cut to 255 bytes) with one reference.
	static FResolveInfo* Create(const TCHAR* InHostName);
	// Starts the detached lookup thread (it takes a reference); false when
	// no thread could be started (the record then holds an error).
	UBOOL Start();
	void AddRef() { Refs.fetch_add(1, std::memory_order_relaxed); }
	void Release();
};

// Body of a lookup thread: gethostbyname under gethostbyname_mutex, up to
// three tries one second apart; stores the first IPv4 address or an error
// text, clears Busy, then lets go of its reference.
void* ResolveThreadEntry(void* Arg);
