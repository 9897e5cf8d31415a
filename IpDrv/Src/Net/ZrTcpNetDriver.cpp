// The UDP net driver and its connections.
#include "ZrTcpNetDriver.h"
#include "ZrHTTPDownload.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

// Runs the game's network traffic over one non-blocking UDP socket that the driver opens, owns and
// closes. InitConnect and InitListen both open it through InitBase; after that TickDispatch drains
// it and ReceivedDatagram routes each accepted datagram to a connection by source address,
// admitting unknown senders under two caps. The server connection is held apart from
// ConnectionsByAddr, so lookups try it first and the map second. Connections send through a copy
// of the driver's socket number, and an outgoing one finishes its host-name lookup inside
// LowLevelSend. The end of the file registers the package's classes and member tables.
IMPLEMENT_CLASS(UTcpNetDriver)
IMPLEMENT_CLASS(UTcpipConnection)

DWORD GTcpClientBindAddress = 0;

namespace
{
// A receive error other than would-block is logged once per run.
UBOOL GLoggedRecvError = 0;

const TCHAR* StateName(INT State)
{
	switch (State)
	{
	case USOCK_Closed:
		return TEXT("Closed");
	case USOCK_Pending:
		return TEXT("Pending");
	case USOCK_Open:
		return TEXT("Open");
	default:
		return TEXT("Invalid");
	}
}

// Asks for a queue size, then returns what the kernel reports, since it may grant a different
// amount. 0 means the size could not be read; the callers only log the result.
INT SocketQueueSize(INT Socket, INT Option, INT Wanted)
{
	int Value = Wanted;
	setsockopt(Socket, SOL_SOCKET, Option, &Value, sizeof(Value));
	// Linux reports the size it keeps (twice the request): logged as read.
	socklen_t Len = sizeof(Value);
	if (getsockopt(Socket, SOL_SOCKET, Option, &Value, &Len) != 0)
		return 0;
	return Value;
}
} // namespace

/*-----------------------------------------------------------------------------
    UTcpNetDriver.
-----------------------------------------------------------------------------*/

UTcpNetDriver::UTcpNetDriver()
{
	guard(UTcpNetDriver::UTcpNetDriver);
	Socket = 0;
	appMemzero(&LocalAddr, sizeof(LocalAddr));
	// ReceiveBudget is not a config member, so its default is set here and not in
	// StaticConstructor beside the ini-backed cap.
	ReceiveBudget = TCP_NET_RECEIVE_BUDGET;
	DroppedOversize = DroppedSource = DroppedAdmission = EvictedPending = 0;
	unguard;
}

void UTcpNetDriver::StaticConstructor()
{
	guard(UTcpNetDriver::StaticConstructor);
	MaxPendingConnections = TCP_NET_DEFAULT_MAX_PENDING;
	appDeclareConfigMembers(this);
	unguard;
}

QWORD UTcpNetDriver::AddressKey(const sockaddr_in& Addr)
{
	return (QWORD(ntohl(Addr.sin_addr.s_addr)) << 16) | QWORD(ntohs(Addr.sin_port));
}

// Opens, sizes, binds and unblocks the socket for both roles; Connect is 1 for a client. On
// failure it returns 0 with Error filled. If the bind or a later step fails, Socket keeps its
// descriptor, and LowLevelDestroy is what closes it.
UBOOL UTcpNetDriver::InitBase(UBOOL Connect, FNetworkNotify* /*InNotify*/, FURL& URL, FString& Error)
{
	guard(UTcpNetDriver::InitBase);
	if (!InitSockets(Error))
		return 0;

	Socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
	if (Socket < 0)
	{
		// errno is copied first because later calls may overwrite it. Socket goes back to 0, the
		// value the rest of the driver tests for "no socket"; -1 would pass those tests as open.
		const INT Err = errno;
		Socket = 0;
		Error = FString::Printf(TEXT("TcpNetDriver: socket failed (%i)"), Err);
		return 0;
	}
	if (Socket == 0)
	{
		// Descriptor 0 would read as "no socket": move it up.
		const INT Moved = fcntl(0, F_DUPFD_CLOEXEC, 3);
		close(0);
		if (Moved < 0)
		{
			Error = FString::Printf(TEXT("TcpNetDriver: socket failed (%i)"), INT(errno));
			return 0;
		}
		Socket = Moved;
	}

	// Neither broadcast nor address reuse: with reuse a second server could
	// bind this port and take its datagrams.
	if (!SetSocketRecvErr(Socket))
		GLog->Logf(TEXT("setsockopt with IP_RECVERR failed"));

	// 32768 bytes for a client, 131072 for a server, whose single socket queues the datagrams of
	// all its clients between two ticks.
	const INT Wanted = Connect ? 0x8000 : 0x20000;
	const INT RecvSize = SocketQueueSize(Socket, SO_RCVBUF, Wanted);
	const INT SendSize = SocketQueueSize(Socket, SO_SNDBUF, Wanted);
	GLog->Logf(NAME_Init, TEXT("%s: Socket queue %i / %i"), TEXT("Sockets"), RecvSize, SendSize);

	appMemzero(&LocalAddr, sizeof(LocalAddr));
	LocalAddr.sin_family = AF_INET;
	{
		guard(getlocalbindaddr);
		in_addr HostAddr;
		if (getlocalhostaddr(*GLog, HostAddr))
			HostAddr.s_addr = htonl(INADDR_ANY);
		LocalAddr.sin_addr = HostAddr;
		// The override applies to clients only and replaces whatever address was found above; a
		// listening driver ignores it.
		if (Connect && GTcpClientBindAddress)
			LocalAddr.sin_addr.s_addr = htonl(GTcpClientBindAddress);
		unguard;
	}
	// A client keeps port 0, which lets the system pick a free one. A server starts from the URL's
	// port, unless PORT= on the command line replaces it and rules out trying others.
	INT Port = 0;
	UBOOL Exact = 0;
	if (!Connect)
	{
		Port = URL.Port;
		INT Forced = 0;
		if (Parse(appCmdLine(), TEXT("PORT="), Forced))
		{
			Port = Forced;
			// Written back so that the URL agrees with the forced port.
			URL.Port = Forced;
			Exact = 1;
		}
	}
	INT Bound = 0;
	// Stands as the reported error when the port is outside 0 to 65535 and no bind is attempted.
	INT BindError = EINVAL;
	if (Port >= 0 && Port <= 65535)
	{
		LocalAddr.sin_port = htons(_WORD(Port));
		// A client or a forced port gets one try; a server may move on through TCP_NET_PORT_TRIES
		// ports in steps of 1. The result is the port really bound, 0 for failure, and is stored
		// in LocalAddr below.
		Bound = bindnextport(Socket, &LocalAddr, (Connect || Exact) ? 1 : TCP_NET_PORT_TRIES, 1);
		BindError = errno;
	}
	if (!Bound)
	{
		Error = FString::Printf(TEXT("%s: binding to port %i failed (%i)"), TEXT("Sockets"), Port, BindError);
		return 0;
	}
	LocalAddr.sin_port = htons(_WORD(Bound));

	// TickDispatch reads until the queue is empty, so on a blocking socket the last read would
	// hang the game thread.
	if (!SetNonBlocking(Socket))
	{
		Error = FString::Printf(TEXT("%s: SetNonBlocking failed (%i)"), TEXT("Sockets"), INT(errno));
		return 0;
	}
	return 1;
	unguard;
}

UBOOL UTcpNetDriver::InitConnect(FNetworkNotify* InNotify, FURL& ConnectURL, FString& Error)
{
	guard(UTcpNetDriver::InitConnect);
	if (!UNetDriver::InitConnect(InNotify, ConnectURL, Error))
		return 0;
	if (!InitBase(1, InNotify, ConnectURL, Error))
		return 0;

	// Only family and port are filled in. The address stays zero until InitConnection reads it
	// from a dotted host or LowLevelSend takes it from the finished lookup.
	sockaddr_in Remote;
	appMemzero(&Remote, sizeof(Remote));
	Remote.sin_family = AF_INET;
	Remote.sin_port = htons(_WORD(ConnectURL.Port & 0xFFFF));
	UTcpipConnection* Connection =
	    ConstructObject<UTcpipConnection>(UTcpipConnection::StaticClass(), UObject::GetTransientPackage());
	ServerConnection = Connection;
	Connection->InitConnection(Socket, this, Remote, USOCK_Pending, 1, ConnectURL);
	GLog->Logf(NAME_DevNet, TEXT("Game client on port %i, rate %i"), INT(ntohs(LocalAddr.sin_port)),
	           Connection->NetSpeed);
	// The control channel is made at once, even while the host name is still being resolved;
	// packets it causes before then are dropped in LowLevelSend and repeated later.
	Connection->CreateChannel(CHTYPE_Control, 1, 0);
	return 1;
	unguard;
}

UBOOL UTcpNetDriver::InitListen(FNetworkNotify* InNotify, FURL& ListenURL, FString& Error)
{
	guard(UTcpNetDriver::InitListen);
	if (!UNetDriver::InitListen(InNotify, ListenURL, Error))
		return 0;
	if (!InitBase(0, InNotify, ListenURL, Error))
		return 0;
	// The caller's URL is given the real address and port, which can differ from the request: if
	// 7777 was taken and 7778 was bound, it now says 7778.
	ListenURL.Host = IpString(LocalAddr.sin_addr);
	ListenURL.Port = ntohs(LocalAddr.sin_port);
	GLog->Logf(NAME_DevNet, TEXT("TcpNetDriver on port %i"), ListenURL.Port);
	return 1;
	unguard;
}

void UTcpNetDriver::TickDispatch(FLOAT DeltaTime)
{
	guard(UTcpNetDriver::TickDispatch);
	UNetDriver::TickDispatch(DeltaTime);

	BYTE Data[TCP_NET_RECV_BUFFER];
	const INT Budget = ReceiveBudget > 0 ? ReceiveBudget : TCP_NET_RECEIVE_BUDGET;
	// Each pass uses up budget, including those that end in an error or a dropped datagram. Socket
	// is tested again every time because handling a datagram may lead to LowLevelDestroy, which
	// sets it to 0.
	for (INT Count = 0; Count < Budget && Socket; Count++)
	{
		sockaddr_in From;
		appMemzero(&From, sizeof(From));
		socklen_t FromLen = sizeof(From);
		const DWORD Start = appCycles();
		// MSG_TRUNC: the result is the datagram's whole length.
		const ssize_t Size =
		    recvfrom(Socket, Data, sizeof(Data), MSG_TRUNC, reinterpret_cast<sockaddr*>(&From), &FromLen);
		const INT Err = Size < 0 ? errno : 0;
		RecvCycles += INT(appCycles() - Start);
		if (Size < 0)
		{
			if (Err == EWOULDBLOCK || Err == EAGAIN)
				break;
			// A pending error from an earlier send is reported once by the receive and then
			// cleared, so datagrams may still be waiting behind it: go on reading.
			if (Err == ECONNREFUSED)
			{
				ReceivedPortUnreach(From);
				continue;
			}
			if (Err == EINTR)
				continue;
			if (!GLoggedRecvError)
			{
				GLoggedRecvError = 1;
				GLog->Logf(TEXT("UDP recvfrom error: %i from %s:%d"), Err, *IpString(From.sin_addr),
				           INT(ntohs(From.sin_port)));
			}
			break;
		}
		// With MSG_TRUNC, Size can exceed what was stored in Data. 576 bytes still fit and are
		// handled; 577 are counted and dropped.
		if (Size > TCP_NET_RECV_BUFFER)
		{
			DroppedOversize++;
			continue;
		}
		ReceivedDatagram(From, Data, INT(Size));
	}
	unguard;
}

void UTcpNetDriver::ReceivedPortUnreach(const sockaddr_in& From)
{
	guard(UTcpNetDriver::ReceivedPortUnreach);
	// The report carries no proof of where it came from: it closes nothing.
	// A gone peer times out.
	if (!LogPortUnreach)
		return;
	// The lookup only chooses between the two log messages; no connection's state is touched.
	UTcpipConnection* Connection = GetServerConnection();
	if (!(Connection && IpMatches(Connection->RemoteAddr, From)))
		Connection = FindConnection(From);
	if (Connection)
		GLog->Logf(TEXT("Received ICMP port unreachable from %s:%d (connection kept)"), *IpString(From.sin_addr),
		           INT(ntohs(From.sin_port)));
	else
		GLog->Logf(TEXT("Received ICMP port unreachable from %s:%d.  No matching connection found."),
		           *IpString(From.sin_addr), INT(ntohs(From.sin_port)));
	unguard;
}

// Searches the client map only. The server connection is never put there, so callers check
// GetServerConnection first.
UTcpipConnection* UTcpNetDriver::FindConnection(const sockaddr_in& From)
{
	UTcpipConnection** Found = ConnectionsByAddr.Find(AddressKey(From));
	return Found ? *Found : nullptr;
}

UTcpipConnection* UTcpNetDriver::GetServerConnection()
{
	return ServerConnection && ServerConnection->IsA(UTcpipConnection::StaticClass())
	           ? static_cast<UTcpipConnection*>(ServerConnection)
	           : nullptr;
}

// Closed connections are left out, so one that is waiting to be cleaned up does not use a place
// under the cap.
INT UTcpNetDriver::CountPendingConnections()
{
	INT Count = 0;
	for (INT i = 0; i < ClientConnections.Num(); i++)
		if (!ClientConnections(i)->bChallengePassed && ClientConnections(i)->State != USOCK_Closed)
			Count++;
	return Count;
}

// Adds the live connections and the evicted ones of one address, ignoring the port. It also prunes
// the eviction records, so a call changes Evictions and EvictionCounts.
INT UTcpNetDriver::CountRecentConnections(const sockaddr_in& From)
{
	guard(UTcpNetDriver::CountRecentConnections);
	// Evictions older than a minute no longer count.
	INT Expired = 0;
	// Stopping at the first young entry relies on Evictions being sorted by Time. It is, because
	// EvictPending is given the oldest pending connection each time.
	while (Expired < Evictions.Num() && Evictions(Expired).Time <= GCurrentTime - 60.0)
	{
		INT* Count = EvictionCounts.Find(Evictions(Expired).Addr);
		// An address whose count reaches 0 leaves the map, so the map does not grow with every
		// address ever evicted.
		if (Count && --*Count <= 0)
			EvictionCounts.Remove(Evictions(Expired).Addr);
		Expired++;
	}
	if (Expired)
		Evictions.Remove(0, Expired);

	INT Recent = 0;
	for (INT i = 0; i < ClientConnections.Num(); i++)
	{
		UNetConnection* C = ClientConnections(i);
		if (C->IsA(UTcpipConnection::StaticClass()))
		{
			UTcpipConnection* T = static_cast<UTcpipConnection*>(C);
			if (IpAddressMatches(T->RemoteAddr, From) && T->ConnectTime > GCurrentTime - 60.0)
				Recent++;
		}
	}
	const INT* Evicted = EvictionCounts.Find(DWORD(ntohl(From.sin_addr.s_addr)));
	return Recent + (Evicted ? *Evicted : 0);
	unguard;
}

// One pass keeps the smallest ConnectTime; on a tie the earlier entry in ClientConnections wins.
// With a grace of 2.0 seconds, an oldest connection of 1.5 seconds gives null and one of exactly
// 2.0 is returned.
UTcpipConnection* UTcpNetDriver::FindEvictablePending()
{
	guard(UTcpNetDriver::FindEvictablePending);
	UTcpipConnection* Oldest = nullptr;
	for (INT i = 0; i < ClientConnections.Num(); i++)
	{
		UNetConnection* C = ClientConnections(i);
		if (C->bChallengePassed || C->State == USOCK_Closed || !C->IsA(UTcpipConnection::StaticClass()))
			continue;
		UTcpipConnection* T = static_cast<UTcpipConnection*>(C);
		if (!Oldest || T->ConnectTime < Oldest->ConnectTime)
			Oldest = T;
	}
	return Oldest && Oldest->ConnectTime <= GCurrentTime - TCP_NET_PENDING_GRACE ? Oldest : nullptr;
	unguard;
}

void UTcpNetDriver::EvictPending(UTcpipConnection* Victim)
{
	guard(UTcpNetDriver::EvictPending);
	// Tested before the counter goes up, so only this driver's first eviction is logged and a
	// flood cannot fill the log.
	if (!EvictedPending)
		GLog->Logf(NAME_DevNet, TEXT("%i connections have not passed the challenge: the oldest give way to new senders"),
		           CountPendingConnections());
	EvictedPending++;
	const DWORD Addr = DWORD(ntohl(Victim->RemoteAddr.sin_addr.s_addr));
	// The time kept is when the victim connected, not when it was evicted, so its minute matches
	// that of a live connection. Connected at 100 and evicted at 103, it stops counting at 160.
	FTcpEviction Eviction = {Addr, Victim->ConnectTime};
	Evictions.AddItem(Eviction);
	INT* Count = EvictionCounts.Find(Addr);
	if (Count)
		(*Count)++;
	else
		EvictionCounts.Set(Addr, 1);
	// It has no player yet: nothing else refers to it.
	appNetDestroyObject(Victim);
	unguard;
}

// Checks run in order: source address, known connection, per-address limit, pending cap, then the
// level's consent. Known peers skip the admission checks, so the limits never cut off a connection
// already made.
void UTcpNetDriver::ReceivedDatagram(const sockaddr_in& From, BYTE* Data, INT Count)
{
	guard(UTcpNetDriver::ReceivedDatagram);
	if (!appIpSourceAcceptable(From))
	{
		DroppedSource++;
		return;
	}
	UTcpipConnection* Connection = GetServerConnection();
	if (!(Connection && IpMatches(Connection->RemoteAddr, From)))
		Connection = FindConnection(From);

	// 0 in the configuration means the default of 5, not "no limit".
	if (MaxConnPerIPPerMinute == 0)
		MaxConnPerIPPerMinute = 5;
	if (!Connection)
	{
		// Example with a limit of 5: three live connections and two evicted ones from this address
		// within the minute make 5, so the new sender is dropped.
		if (CountRecentConnections(From) >= MaxConnPerIPPerMinute)
		{
			if (LogMaxConnPerIPPerMin)
				GLog->Logf(TEXT("More than %d logins per minute for %s.  Ignoring."), MaxConnPerIPPerMinute,
				           *IpString(From.sin_addr));
			DroppedAdmission++;
			return;
		}
		const INT Cap = MaxPendingConnections > 0 ? MaxPendingConnections : INT(TCP_NET_DEFAULT_MAX_PENDING);
		UTcpipConnection* Victim = nullptr;
		// Victim is only looked for when the cap is reached; below it, it stays null and nobody is
		// evicted. At the cap with no connection old enough, the newcomer is dropped.
		if (CountPendingConnections() >= Cap && !(Victim = FindEvictablePending()))
		{
			DroppedAdmission++;
			return;
		}
		// Only a sender the level accepts takes the place of another.
		if (!Notify || Notify->NotifyAcceptingConnection() != ACCEPTC_Accept)
			return;
		if (Victim)
			EvictPending(Victim);
		UTcpipConnection* New =
		    ConstructObject<UTcpipConnection>(UTcpipConnection::StaticClass(), UObject::GetTransientPackage());
		FURL DefaultURL(nullptr);
		New->InitConnection(Socket, this, From, USOCK_Open, 0, DefaultURL);
		New->URL.Host = IpString(From.sin_addr);
		Notify->NotifyAcceptedConnection(New);
		ClientConnections.AddItem(New);
		// From here on the sender's next datagrams find this connection by key. The key is built
		// from the same address as RemoteAddr, which ForgetConnection uses to remove it.
		ConnectionsByAddr.Set(AddressKey(From), New);
		Connection = New;
	}
	// The datagram that caused the admission is delivered as well, so the peer's first packet is
	// not lost.
	Connection->ReceivedRawPacket(Data, Count);
	unguard;
}

void UTcpNetDriver::ForgetConnection(UTcpipConnection* Connection)
{
	const QWORD Key = AddressKey(Connection->RemoteAddr);
	UTcpipConnection** Found = ConnectionsByAddr.Find(Key);
	// The entry is removed only if it still points to this connection; a newer one under the same
	// address and port keeps its place. For the server connection there is normally nothing to
	// find.
	if (Found && *Found == Connection)
		ConnectionsByAddr.Remove(Key);
}

FSocketData UTcpNetDriver::GetSocketData()
{
	FSocketData Result;
	appMemzero(&Result, sizeof(Result));
	Result.Socket = Socket;
	socklen_t Len = sizeof(Result.Addr);
	// The address is asked of the system rather than taken from LocalAddr. Without a socket, or if
	// the call fails, Port stays 0.
	if (Socket && getsockname(Socket, reinterpret_cast<sockaddr*>(&Result.Addr), &Len) == 0)
		Result.Port = ntohs(Result.Addr.sin_port);
	return Result;
}

FString UTcpNetDriver::LowLevelGetNetworkNumber()
{
	return IpString(LocalAddr.sin_addr);
}

void UTcpNetDriver::LowLevelDestroy()
{
	guard(UTcpNetDriver::LowLevelDestroy);
	if (Socket)
	{
		if (close(Socket) != 0)
			GLog->Logf(NAME_Exit, TEXT("TcpNetDriver: Socket close error (%i)"), INT(errno));
		// Zero makes a second call do nothing and ends the receive loop in TickDispatch.
		Socket = 0;
		GLog->Logf(NAME_Exit, TEXT("Socket shut down"));
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    UTcpipConnection.
-----------------------------------------------------------------------------*/

void UTcpipConnection::StaticConstructor()
{
	GetClass()->ClassConfigName = FName(TEXT("User"));
}

UBOOL UTcpipConnection::IsDottedAddress(const TCHAR* Host)
{
	if (!Host || !(Host[0] >= '0' && Host[0] <= '9'))
		return 0;
	INT Dots = 0;
	for (const TCHAR* P = Host; *P; P++)
		if (*P == '.')
		{
			// Reading P[1] stays inside the string, as at worst it is the terminator. So "1.2.3."
			// fails here, while "1.2.3" fails on its count of two dots.
			if (!(P[1] >= '0' && P[1] <= '9'))
				return 0;
			Dots++;
		}
	return Dots == 3;
}

void UTcpipConnection::InitConnection(INT InSocket, UNetDriver* InDriver, const sockaddr_in& InRemoteAddr,
                                      INT InState, UBOOL InOpenedLocally, const FURL& InURL)
{
	guard(UTcpipConnection::InitConnection);
	InitBase(InDriver, InURL);
	RemoteAddr = InRemoteAddr;
	Socket = InSocket;
	OpenedLocally = InOpenedLocally;
	State = InState;
	MaxPacket = 512;
	PacketOverhead = 32;
	ConnectTime = GCurrentTime;
	ResolveInfo = nullptr;
	InitOut();

	// An accepted connection already has its peer's address from the datagram; only an outgoing
	// one must work it out from the URL's host.
	if (!OpenedLocally)
		return;
	if (IsDottedAddress(*URL.Host))
	{
		// Each part read as a number, kept to a byte.
		BYTE Parts[4] = {0, 0, 0, 0};
		const TCHAR* P = *URL.Host;
		for (INT i = 0; i < 4; i++)
		{
			Parts[i] = BYTE(appAtoi(P) & 255);
			while (*P && *P != '.')
				P++;
			if (*P == '.')
				P++;
		}
		IpSetBytes(RemoteAddr.sin_addr, Parts[0], Parts[1], Parts[2], Parts[3]);
	}
	else
	{
		GLog->Logf(TEXT("Resolving %s..."), *appNetLogText(*URL.Host));
		ResolveInfo = FResolveInfo::Create(*URL.Host);
		ResolveInfo->Start();
	}
	unguard;
}

void UTcpipConnection::Destroy()
{
	guard(UTcpipConnection::Destroy);
	// Done before the base class tears down, while Driver and RemoteAddr are still in place;
	// otherwise the map could keep a pointer to a destroyed connection.
	if (Driver && Driver->IsA(UTcpNetDriver::StaticClass()))
		static_cast<UTcpNetDriver*>(Driver)->ForgetConnection(this);
	UNetConnection::Destroy();
	if (ResolveInfo)
	{
		ResolveInfo->Release();
		ResolveInfo = nullptr;
	}
	unguard;
}

FString UTcpipConnection::LowLevelGetRemoteAddress()
{
	return IpString(RemoteAddr.sin_addr, ntohs(RemoteAddr.sin_port));
}

FString UTcpipConnection::LowLevelDescribe()
{
	return FString::Printf(TEXT("%s %s state: %s"), *URL.Host, *LowLevelGetRemoteAddress(), StateName(State));
}

// Also completes the host-name lookup: nothing else polls it, so the address is taken over on the
// first send after the lookup ends. Until then, packets are dropped without being queued.
void UTcpipConnection::LowLevelSend(void* Data, INT Count)
{
	guard(UTcpipConnection::LowLevelSend);
	if (ResolveInfo)
	{
		// The handshake's bunches are sent again later.
		if (ResolveInfo->Busy.load(std::memory_order_acquire))
			return;
		if (ResolveInfo->Error[0])
		{
			GLog->Logf(NAME_Log, TEXT("%s"), *appNetLogText(*FString(ResolveInfo->Error)));
			// A failed lookup closes the driver's server connection, which is how the failure
			// reaches the rest of the game.
			if (Driver && Driver->ServerConnection)
				Driver->ServerConnection->State = USOCK_Closed;
			ResolveInfo->Release();
			ResolveInfo = nullptr;
			return;
		}
		RemoteAddr.sin_addr = ResolveInfo->Addr;
		GLog->Logf(TEXT("Resolved %s (%s)"), *appNetLogText(*FString(ResolveInfo->HostName)),
		           *IpString(ResolveInfo->Addr));
		ResolveInfo->Release();
		ResolveInfo = nullptr;
	}
	if (!Socket || Count <= 0 || !Data)
		return;
	const DWORD Start = appCycles();
	// The result is not examined: a packet that could not be sent counts as lost, as UDP allows.
	sendto(Socket, Data, size_t(Count), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&RemoteAddr),
	       sizeof(RemoteAddr));
	if (Driver)
		Driver->SendCycles += INT(appCycles() - Start);
	unguard;
}

/*-----------------------------------------------------------------------------
    Registration.
-----------------------------------------------------------------------------*/

namespace
{
const FNativeClassInfo GIpDrvClasses[] = {
    {TEXT("UTcpNetDriver"), &UTcpNetDriver::StaticClass, UTcpNetDriver::StaticClassSlot()},
    {TEXT("UTcpipConnection"), &UTcpipConnection::StaticClass, UTcpipConnection::StaticClassSlot()},
    {TEXT("UHTTPDownload"), &UHTTPDownload::StaticClass, UHTTPDownload::StaticClassSlot()},
};
} // namespace

const FMemberTableInfo* appIpDrvMemberTables(INT& Count)
{
#define ZR_IPDRV_TABLE_ENTRY(TClass, TSuper) appMemberTableInfo<TClass>(TEXT(#TClass)),
	// Expands the class list into one entry per class, so a class added to ZR_IPDRV_SCRIPT_CLASSES
	// appears here by itself. The array is static, so the returned pointer stays valid.
	static const FMemberTableInfo Tables[] = {ZR_IPDRV_SCRIPT_CLASSES(ZR_IPDRV_TABLE_ENTRY)};
#undef ZR_IPDRV_TABLE_ENTRY
	Count = INT(ARRAY_COUNT(Tables));
	return Tables;
}

// The native layouts the loader checks IpDrv.q's classes against.
static void RegisterIpDrvMemberTables()
{
	INT NumTables = 0;
	const FMemberTableInfo* Tables = appIpDrvMemberTables(NumTables);
	appRegisterNativeMemberTables(TEXT("IpDrv"), Tables, NumTables);
}

const FNativePackageInfo& appIpDrvPackageInfo()
{
	// Asking for the package info also registers the member tables, so a caller that never runs
	// RegisterIpDrvClasses still has them in place.
	RegisterIpDrvMemberTables();
	static const FNativePackageInfo Info = {TEXT("IpDrv"), GIpDrvClasses, ARRAY_COUNT(GIpDrvClasses), nullptr, 0};
	return Info;
}

void RegisterIpDrvClasses()
{
	guard(RegisterIpDrvClasses);
	appRegisterLinkedPackage(TEXT("IpDrv"));
	RegisterIpDrvMemberTables();
	// Calling each StaticClass goes through the same table that the package info hands out, so a
	// class missing from GIpDrvClasses is missed by both.
	for (const FNativeClassInfo& C : GIpDrvClasses)
		C.StaticClass();
	unguard;
}
