// The UDP transport: UTcpNetDriver moves packets over one non-blocking UDP
// socket; UTcpipConnection is a connection addressed by an IPv4 address and
// port.
//
// Hostile peers: datagrams longer than the receive buffer are dropped, not
// read cut; senders that cannot be peers (0.0.0.0, broadcast, multicast,
// port 0) are dropped; one tick reads at most ReceiveBudget datagrams; new
// senders are admitted below MaxConnPerIPPerMinute per address and below
// MaxPendingConnections connections that have not passed the login
// challenge, or in the place of the oldest of those once it is older than
// TCP_NET_PENDING_GRACE (so a flood of new senders cannot lock joiners out);
// a port-unreachable report (which anyone can forge) is logged, never
// acted on.
#pragma once

#include "Engine.h"
#include "ZrSockets.h"

class UTcpipConnection;

enum : INT
{
	// Bytes one receive reads; a longer datagram is dropped.
	TCP_NET_RECV_BUFFER = 576,
	// Datagrams one tick reads at most, so that a flood cannot starve the
	// game thread.
	TCP_NET_RECEIVE_BUDGET = 1000,
	// Connections that have not passed the challenge, when the ini gives
	// no MaxPendingConnections.
	TCP_NET_DEFAULT_MAX_PENDING = 64,
	// Ports tried after the requested one is taken (without "PORT=").
	TCP_NET_PORT_TRIES = 20,
};

// Seconds a connection that has not passed the challenge keeps its place
// while the table of such connections is full: a real client answers the
// challenge within one round trip, far sooner. Older ones give their place
// to a new sender, so that a flood of new senders cannot lock joiners out.
#define TCP_NET_PENDING_GRACE 2.0

// A connection given up for a new sender: its address and ConnectTime,
// still counted against its address's new connections per minute.
struct FTcpEviction
{
	DWORD Addr;
	DOUBLE Time;
};
typedef TArray<FTcpEviction> FTcpEvictionList;
// Evicted connections per address (host order) within the last minute.
typedef TMap<DWORD, INT> FTcpEvictionCounts;

// The source address (host order) the next client drivers bind instead of
// the one MULTIHOME= names; 0 for none. Set by a tool that opens many
// client connections from one process (NetProbe's swarm), so that they
// come from several addresses as a crowd of players would.
extern DWORD GTcpClientBindAddress;

// The client connections by address and port (UTcpNetDriver::AddressKey).
typedef TMap<QWORD, UTcpipConnection*> FTcpConnectionMap;

// AllowPlayerPortUnreach, LogPortUnreach, MaxConnPerIPPerMinute,
// LogMaxConnPerIPPerMin: configuration ([IpDrv.TcpNetDriver]). LocalAddr:
// the bound address and port. Socket: 0 for none. This program's own:
// MaxPendingConnections, the cap on connections that have not passed the
// challenge (0 or less: TCP_NET_DEFAULT_MAX_PENDING); ReceiveBudget, the
// datagrams read per tick; ConnectionsByAddr, the client connections by
// address and port; counters for tests and the SOCKETS view: datagrams
// dropped as too long, from unacceptable senders, by the admission caps;
// EvictedPending, connections that had not passed the challenge given up
// for a new sender while the cap was reached; Evictions and
// EvictionCounts, those of the last minute (oldest first) and their count
// per address, which the per-address limit still counts.
#define ZR_UTCPNETDRIVER_MEMBERS(M)                                                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, AllowPlayerPortUnreach, 1, CPF_Config, "")                                                       \
	M(BOOL, BITFIELD, LogPortUnreach, 1, CPF_Config, "")                                                               \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, MaxConnPerIPPerMinute, 1, CPF_Config, "")                                                              \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, LogMaxConnPerIPPerMin, 1, CPF_Config, "")                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(NATIVE, sockaddr_in, LocalAddr, 1, 0, "")                                                                         \
	M(INT, INT, Socket, 1, CPF_Transient, "")                                                                          \
	M(INT, INT, MaxPendingConnections, 1, CPF_Config, "")                                                              \
	M(INT, INT, ReceiveBudget, 1, CPF_Transient, "")                                                                   \
	M(NATIVE, FTcpConnectionMap, ConnectionsByAddr, 1, 0, "")                                                           \
	M(INT, INT, DroppedOversize, 1, CPF_Transient, "")                                                                 \
	M(INT, INT, DroppedSource, 1, CPF_Transient, "")                                                                   \
	M(INT, INT, DroppedAdmission, 1, CPF_Transient, "")                                                                \
	M(INT, INT, EvictedPending, 1, CPF_Transient, "")                                                                  \
	M(NATIVE, FTcpEvictionList, Evictions, 1, 0, "")                                                                    \
	M(NATIVE, FTcpEvictionCounts, EvictionCounts, 1, 0, "")

// RemoteAddr: the peer's address and port. Socket: the driver's socket.
// OpenedLocally: this side connected. ResolveInfo: the pending host-name
// lookup, or null. ConnectTime: GCurrentTime when the connection was made.
#define ZR_UTCPIPCONNECTION_MEMBERS(M)                                                                                 \
	M(NATIVE, sockaddr_in, RemoteAddr, 1, 0, "")                                                                        \
	M(INT, INT, Socket, 1, CPF_Transient, "")                                                                          \
	M(INT, INT, OpenedLocally, 1, CPF_Transient, "")                                                                   \
	M(NATIVE, FResolveInfo*, ResolveInfo, 1, 0, "")                                                                     \
	M(NATIVE, DOUBLE, ConnectTime, 1, 0, "")

class UTcpNetDriver : public UNetDriver
{
	DECLARE_BASE_CLASS(UTcpNetDriver, UNetDriver, CLASS_Config | CLASS_Transient, IpDrv)
	// The virtual-table-only construction never destroys its scratch
	// object: the map gives its memory back at once.
	UTcpNetDriver(EInternalVTable V) : UNetDriver(V)
	{
		ConnectionsByAddr.~TMap();
		Evictions.~TArray();
		EvictionCounts.~TMap();
	}

public:
	ZR_DECLARE_MEMBERS(ZR_UTCPNETDRIVER_MEMBERS)

	UTcpNetDriver();
	void StaticConstructor();

	// From UNetDriver.
	void LowLevelDestroy() override;
	FString LowLevelGetNetworkNumber() override;
	UBOOL InitConnect(FNetworkNotify* InNotify, FURL& ConnectURL, FString& Error) override;
	UBOOL InitListen(FNetworkNotify* InNotify, FURL& ListenURL, FString& Error) override;
	void TickDispatch(FLOAT DeltaTime) override;

	UBOOL InitBase(UBOOL Connect, FNetworkNotify* InNotify, FURL& URL, FString& Error);
	UTcpipConnection* GetServerConnection();
	FSocketData GetSocketData();

	// One received datagram from From (steps after the receive): finds or
	// admits its connection and hands the datagram over.
	void ReceivedDatagram(const sockaddr_in& From, BYTE* Data, INT Count);
	// A port-unreachable report naming From: logged (LogPortUnreach), never
	// acted on.
	void ReceivedPortUnreach(const sockaddr_in& From);
	// The client connection whose peer is From, or null.
	UTcpipConnection* FindConnection(const sockaddr_in& From);
	// Called by a connection that goes away.
	void ForgetConnection(UTcpipConnection* Connection);
	// Client connections that have not passed the challenge.
	INT CountPendingConnections();
	// New connections from From's address (any port) within the last
	// minute: those still here and those given up for newer senders.
	INT CountRecentConnections(const sockaddr_in& From);
	// The oldest connection that has not passed the challenge, when it is
	// older than TCP_NET_PENDING_GRACE; else null.
	UTcpipConnection* FindEvictablePending();
	// Gives Victim up for a new sender (the cap on connections that have
	// not passed the challenge is reached): it is closed, its address's
	// count of new connections keeps it for the rest of its minute.
	void EvictPending(UTcpipConnection* Victim);

	static QWORD AddressKey(const sockaddr_in& Addr);
};

class UTcpipConnection : public UNetConnection
{
	DECLARE_CLASS(UTcpipConnection, UNetConnection, CLASS_Config | CLASS_Transient, IpDrv)
public:
	ZR_DECLARE_MEMBERS(ZR_UTCPIPCONNECTION_MEMBERS)

	UTcpipConnection() {}
	void StaticConstructor();
	// Sets a constructed connection up (the transport's constructor).
	void InitConnection(INT InSocket, UNetDriver* InDriver, const sockaddr_in& InRemoteAddr, INT InState,
	                    UBOOL InOpenedLocally, const FURL& InURL);

	void Destroy() override;
	FString LowLevelGetRemoteAddress() override;
	FString LowLevelDescribe() override;
	void LowLevelSend(void* Data, INT Count) override;

	// "a.b.c.d": starts with a digit and holds exactly three more dots,
	// each followed by a digit.
	static UBOOL IsDottedAddress(const TCHAR* Host);
};

ZR_MEMBER_TABLE(UTcpNetDriver, ZR_UTCPNETDRIVER_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(UTcpipConnection, ZR_UTCPIPCONNECTION_MEMBERS, ZR_NO_EVENTS)

// The script classes of the package IpDrv, super classes first: X(Class,
// SuperClass). The content builder writes them into IpDrv.q from their
// tables; the loader checks the loaded classes against the tables.
#define ZR_IPDRV_SCRIPT_CLASSES(X)                                                                                     \
	X(UTcpNetDriver, UNetDriver)                                                                                       \
	X(UTcpipConnection, UNetConnection)                                                                                \
	X(UHTTPDownload, UDownload)

// The tables above, for the loader's layout check.
const FMemberTableInfo* appIpDrvMemberTables(INT& Count);

// Registers the package's native classes (each once).
void RegisterIpDrvClasses();
const FNativePackageInfo& appIpDrvPackageInfo();
