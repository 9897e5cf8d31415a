// The internet-link layer over BSD sockets.
#include "ZrSockets.h"
#include "ZrNet.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

UBOOL InitSockets(FString& Error)
{
	// BSD sockets need no start-up here; a later failure to make a socket
	// reports its own error.
	Error = FString();
	return 1;
}

FString IpString(in_addr Addr, INT Port)
{
	const DWORD V = IpGetInt(Addr);
	if (Port)
		return FString::Printf(TEXT("%i.%i.%i.%i:%i"), INT(V >> 24), INT((V >> 16) & 255), INT((V >> 8) & 255),
		                       INT(V & 255), Port);
	return FString::Printf(TEXT("%i.%i.%i.%i"), INT(V >> 24), INT((V >> 16) & 255), INT((V >> 8) & 255), INT(V & 255));
}

UBOOL IpMatches(const sockaddr_in& A, const sockaddr_in& B)
{
	return A.sin_addr.s_addr == B.sin_addr.s_addr && A.sin_port == B.sin_port && A.sin_family == B.sin_family;
}

UBOOL IpAddressMatches(const sockaddr_in& A, const sockaddr_in& B)
{
	return A.sin_addr.s_addr == B.sin_addr.s_addr;
}

void IpSetInt(in_addr& Addr, DWORD Value)
{
	Addr.s_addr = htonl(Value);
}

void IpSetBytes(in_addr& Addr, BYTE B0, BYTE B1, BYTE B2, BYTE B3)
{
	IpSetInt(Addr, (DWORD(B0) << 24) | (DWORD(B1) << 16) | (DWORD(B2) << 8) | DWORD(B3));
}

DWORD IpGetInt(in_addr Addr)
{
	return ntohl(Addr.s_addr);
}

const TCHAR* SocketError(INT Code)
{
	if (Code == -1)
		Code = errno;
	switch (Code)
	{
#define ZR_SOCKET_ERROR(E)                                                                                             \
	case E:                                                                                                            \
		return TEXT(#E);
		ZR_SOCKET_ERROR(EINTR)
		ZR_SOCKET_ERROR(EBADF)
		ZR_SOCKET_ERROR(EACCES)
		ZR_SOCKET_ERROR(EFAULT)
		ZR_SOCKET_ERROR(EINVAL)
		ZR_SOCKET_ERROR(EMFILE)
		ZR_SOCKET_ERROR(EWOULDBLOCK)
		ZR_SOCKET_ERROR(EINPROGRESS)
		ZR_SOCKET_ERROR(EALREADY)
		ZR_SOCKET_ERROR(ENOTSOCK)
		ZR_SOCKET_ERROR(EDESTADDRREQ)
		ZR_SOCKET_ERROR(EMSGSIZE)
		ZR_SOCKET_ERROR(EPROTOTYPE)
		ZR_SOCKET_ERROR(ENOPROTOOPT)
		ZR_SOCKET_ERROR(EPROTONOSUPPORT)
		ZR_SOCKET_ERROR(ESOCKTNOSUPPORT)
		ZR_SOCKET_ERROR(EOPNOTSUPP)
		ZR_SOCKET_ERROR(EPFNOSUPPORT)
		ZR_SOCKET_ERROR(EAFNOSUPPORT)
		ZR_SOCKET_ERROR(EADDRINUSE)
		ZR_SOCKET_ERROR(EADDRNOTAVAIL)
		ZR_SOCKET_ERROR(ENETDOWN)
		ZR_SOCKET_ERROR(ENETUNREACH)
		ZR_SOCKET_ERROR(ENETRESET)
		ZR_SOCKET_ERROR(ECONNABORTED)
		ZR_SOCKET_ERROR(ECONNRESET)
		ZR_SOCKET_ERROR(ENOBUFS)
		ZR_SOCKET_ERROR(EISCONN)
		ZR_SOCKET_ERROR(ENOTCONN)
		ZR_SOCKET_ERROR(ESHUTDOWN)
		ZR_SOCKET_ERROR(ETOOMANYREFS)
		ZR_SOCKET_ERROR(ETIMEDOUT)
		ZR_SOCKET_ERROR(ECONNREFUSED)
		ZR_SOCKET_ERROR(ELOOP)
		ZR_SOCKET_ERROR(ENAMETOOLONG)
		ZR_SOCKET_ERROR(EHOSTDOWN)
		ZR_SOCKET_ERROR(EHOSTUNREACH)
#undef ZR_SOCKET_ERROR
	case 0:
		return TEXT("NO_ERROR");
	default:
		return TEXT("Unknown");
	}
}

UBOOL SetNonBlocking(INT Socket)
{
	const INT Flags = fcntl(Socket, F_GETFL, 0);
	return Flags != -1 && fcntl(Socket, F_SETFL, Flags | O_NONBLOCK) != -1;
}

UBOOL SetSocketReuseAddr(INT Socket, UBOOL ReUse)
{
	const int Value = ReUse ? 1 : 0;
	return setsockopt(Socket, SOL_SOCKET, SO_REUSEADDR, &Value, sizeof(Value)) == 0;
}

UBOOL SetSocketRecvErr(INT /*Socket*/)
{
	return 1;
}

UBOOL getlocalhostaddr(FOutputDevice& Out, in_addr& HostAddr)
{
	guard(getlocalhostaddr);
	FString Home;
	HostAddr.s_addr = 0;
	if (Parse(appCmdLine(), TEXT("MULTIHOME="), Home))
	{
		ANSICHAR Text[64];
		appToAnsi(*Home, Text, ARRAY_COUNT(Text));
		if (inet_pton(AF_INET, Text, &HostAddr) == 1)
			return 0;
		Out.Logf(TEXT("Invalid multihome IP address %s"), *appNetLogText(*Home));
		HostAddr.s_addr = 0;
	}
	// appGetLocalIP looks the host name up once under the lookup lock.
	HostAddr.s_addr = appGetLocalIP();
	if (HostAddr.s_addr == 0)
	{
		Out.Logf(TEXT("%s: no address for the host name; binding to any address"), TEXT("Sockets"));
		return 1;
	}
	return !ParseParam(appCmdLine(), TEXT("PRIMARYNET"));
	unguard;
}

INT bindnextport(INT Socket, sockaddr_in* Addr, INT PortCount, INT PortStep)
{
	guard(bindnextport);
	for (INT i = 0; i < PortCount; i++)
	{
		if (bind(Socket, reinterpret_cast<sockaddr*>(Addr), sizeof(*Addr)) == 0)
		{
			if (ntohs(Addr->sin_port) != 0)
				return ntohs(Addr->sin_port);
			sockaddr_in Bound;
			socklen_t Len = sizeof(Bound);
			if (getsockname(Socket, reinterpret_cast<sockaddr*>(&Bound), &Len) != 0)
				return 0;
			return ntohs(Bound.sin_port);
		}
		if (ntohs(Addr->sin_port) == 0)
			break;
		const INT Next = INT(ntohs(Addr->sin_port)) + PortStep;
		if (Next <= 0 || Next > 65535)
			break;
		Addr->sin_port = htons(_WORD(Next));
	}
	return 0;
	unguard;
}

UBOOL appIpSourceAcceptable(const sockaddr_in& From)
{
	if (From.sin_family != AF_INET || From.sin_port == 0)
		return 0;
	const DWORD A = ntohl(From.sin_addr.s_addr);
	// 0.0.0.0/8 is "this network"; 224/4 multicast; 240/4 reserved, which
	// holds the limited broadcast 255.255.255.255.
	return (A >> 24) != 0 && (A >> 28) != 0xE && (A >> 28) != 0xF;
}

/*-----------------------------------------------------------------------------
    Host-name lookup.
-----------------------------------------------------------------------------*/

FResolveInfo* FResolveInfo::Create(const TCHAR* InHostName)
{
	void* Mem = appMalloc(sizeof(FResolveInfo), TEXT("FResolveInfo"));
	FResolveInfo* Info = ::new (Mem) FResolveInfo;
	appToAnsi(InHostName, Info->HostName, ARRAY_COUNT(Info->HostName));
	Info->HostName[ARRAY_COUNT(Info->HostName) - 1] = 0;
	Info->Addr.s_addr = 0;
	Info->Error[0] = 0;
	Info->Busy.store(1);
	Info->Refs.store(1);
	return Info;
}

void FResolveInfo::Release()
{
	if (Refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
	{
		this->~FResolveInfo();
		appFree(this);
	}
}

UBOOL FResolveInfo::Start()
{
	AddRef();
	pthread_attr_t Attr;
	pthread_attr_init(&Attr);
	pthread_attr_setdetachstate(&Attr, PTHREAD_CREATE_DETACHED);
	pthread_t Thread;
	// The thread starts with exit signals blocked (it inherits this mask).
	sigset_t All, Old;
	sigfillset(&All);
	pthread_sigmask(SIG_BLOCK, &All, &Old);
	const int Err = pthread_create(&Thread, &Attr, &ResolveThreadEntry, this);
	pthread_sigmask(SIG_SETMASK, &Old, nullptr);
	pthread_attr_destroy(&Attr);
	if (Err != 0)
	{
		snprintf(Error, sizeof(Error), "Can't resolve %.200s: no lookup thread (%i)", HostName, Err);
		Busy.store(0, std::memory_order_release);
		Release();
		return 0;
	}
	return 1;
}

void* ResolveThreadEntry(void* Arg)
{
	// Touches only its record, never the log, names or objects.
	FResolveInfo* Info = static_cast<FResolveInfo*>(Arg);
	try
	{
		appInitThreadAltStack();
		// Without the start-up's lock (tools, tests) one of our own, never
		// destroyed: a lookup may still run while the process exits.
		alignas(FCriticalSection) static BYTE FallbackStorage[sizeof(FCriticalSection)];
		static FCriticalSection* FallbackLock = ::new (FallbackStorage) FCriticalSection;
		FCriticalSection* Lock = gethostbyname_mutex ? gethostbyname_mutex : FallbackLock;
		UBOOL Found = 0;
		int LastError = 0;
		for (INT Try = 0; Try < 3 && !Found; Try++)
		{
			if (Try)
				sleep(1);
			FScopeCriticalSection Scope(Lock);
			hostent* Host = gethostbyname(Info->HostName);
			if (Host && Host->h_addrtype == AF_INET && Host->h_addr_list && Host->h_addr_list[0])
			{
				memcpy(&Info->Addr, Host->h_addr_list[0], sizeof(Info->Addr));
				Found = 1;
			}
			else
				LastError = h_errno;
		}
		if (!Found)
			snprintf(Info->Error, sizeof(Info->Error), "Can't find host %.200s (%s)", Info->HostName,
			         LastError == HOST_NOT_FOUND ? "HOST_NOT_FOUND"
			         : LastError == TRY_AGAIN    ? "TRY_AGAIN"
			         : LastError == NO_DATA      ? "NO_DATA"
			                                     : "NO_RECOVERY");
	}
	catch (...)
	{
		snprintf(Info->Error, sizeof(Info->Error), "Can't resolve %.200s", Info->HostName);
	}
	Info->Busy.store(0, std::memory_order_release);
	Info->Release();
	return nullptr;
}
