// Network connections: packets, bunches and acknowledgements, channels with
// in-order reliable delivery, the control channel that carries text lines,
// the net driver that owns the connections, and the package map of one
// connection.
//
// Wire form of one packet (integers below a maximum, bits least significant
// first; ZrBitStream.h):
//   packet number below 16384
//   items until the terminator:
//     1 bit kind: 1 = acknowledgement, 0 = bunch
//     acknowledgement: packet number below 16384
//     bunch: bControl; [bOpen, bClose]; bReliable; ChIndex below 1023;
//            [ChSequence below 1024 when reliable];
//            [ChType below 8 when reliable or opening];
//            payload bits below MaxPacket * 8; the payload
//   a 1 bit, then 0 bits to the byte boundary.
//
// Everything a peer sends is untrusted: a packet that breaks a rule is
// dropped or closes its own connection (State = USOCK_Closed), never the
// program. Only local misuse (sending on a closing channel, a reliable
// buffer overrun by the sender) is an assertion.
#pragma once

#include "ZrBitStream.h"
#include "ZrEngineShells.h"
#include "ZrNetworkNotify.h"
#include "ZrURL.h"

class UNetDriver;
class UNetConnection;
struct FVoiceInfo;
class UChannel;
class UPackageMapLevel;
class UActorChannel;
class UVoiceChannel;
class AActor;
class APlayerController;
class USound;

/*-----------------------------------------------------------------------------
    Limits and states.
-----------------------------------------------------------------------------*/

enum : INT
{
	MAX_PACKET_NUMBER = 16384,
	MAX_CHANNELS = 1023,
	MAX_RELIABLE_SEQUENCE = 1024,
	MAX_CHANNEL_TYPES = 8,
	MAX_PACKET_HEADER_BITS = 16,
	MAX_BUNCH_HEAD_BITS = 64,
	PACKET_END_BITS = 1,
	RELIABLE_BUFFER = 128,
	// Bits of a packet that a bunch payload can never use: packet number,
	// the largest bunch header and the terminator.
	MAX_BUNCH_OVERHEAD_BITS = 81,
	MIN_PROTOCOL_VERSION = 1,
	MAX_PROTOCOL_VERSION = 1,
	// Network versions: this program's, and the oldest it accepts.
	ENGINE_NEGOTIATION_VERSION = 3183,
	ENGINE_MIN_NET_VERSION = 3140,
	// Strings read from a bunch are at most this many characters.
	MAX_BUNCH_STRING = 10000,
	// Channel refusals a server answers within one packet before it treats
	// the peer as hostile.
	MAX_REFUSALS_PER_PACKET = 8,
	// Seconds of the driver's MaxClientRate that early (out of order)
	// bunches of one connection may hold.
	EARLY_QUEUE_SECONDS = 4,
};

// How far a client has come through the login, as its server sees it:
// HELLO answered with CHALLENGE, LOGIN answered with the welcome, JOIN
// answered with a player.
enum ELoginStage : BYTE
{
	LOGIN_None = 0,
	LOGIN_Challenged = 1,
	LOGIN_Welcomed = 2,
	LOGIN_Joined = 3,
};

enum EConnectionState : INT
{
	USOCK_Invalid = 0,
	USOCK_Closed = 1,
	USOCK_Pending = 2,
	USOCK_Open = 3,
};

enum EChannelType : INT
{
	CHTYPE_None = 0,
	CHTYPE_Control = 1,
	CHTYPE_Actor = 2,
	CHTYPE_File = 3,
	CHTYPE_Voice = 4,
};

// A sequence number received modulo Range (a power of two), widened to the
// number closest to Reference: Reference - Range/2 .. Reference + Range/2 - 1.
inline INT appNetWiden(INT Received, INT Reference, INT Range)
{
	const DWORD Half = DWORD(Range) / 2;
	const DWORD Delta = (DWORD(Received) - DWORD(Reference) + Half) & (DWORD(Range) - 1);
	return INT(DWORD(Reference) + Delta - Half);
}

// Traces that explain a dropped packet or bunch: formatted for the null
// device, so they never reach the log.
#define ZR_NET_TRACE(...) GNull->Logf(NAME_DevNetTraffic, __VA_ARGS__)

// The clock the simulated lag reads (appSeconds by default); tests replace it
// with their own.
extern DOUBLE (*GNetSeconds)();

// Peer text made fit for the log: control characters escaped (\n, \xNN),
// passwords masked, cut to MaxChars characters with "..." after the cut.
FString appNetLogText(const TCHAR* Text, INT MaxChars = 256);

/*-----------------------------------------------------------------------------
    Bunches.
-----------------------------------------------------------------------------*/

class FOutBunch : public FBitWriter
{
public:
	FOutBunch* Next = nullptr;
	UChannel* Channel = nullptr;
	DOUBLE Time = 0.0;
	UBOOL ReceivedAck = 0;
	INT ChIndex = 0;
	INT ChType = 0;
	INT ChSequence = 0;
	INT PacketId = 0;
	BYTE bOpen = 0;
	BYTE bClose = 0;
	BYTE bReliable = 0;

	// Empty, capacity 0: the connection's copy of the last bunch sent.
	FOutBunch();
	// A bunch for Channel with room for one packet's payload. When the
	// channel already holds its limit of unacknowledged reliable bunches
	// (127, or 128 for a closing bunch) the bunch starts with its error flag
	// set and must not be sent.
	FOutBunch(UChannel* InChannel, UBOOL bInClose);
	FOutBunch(const FOutBunch& Other);
	FOutBunch& operator=(const FOutBunch& Other);

	FArchive& operator<<(FName& Name) override;
	FArchive& operator<<(UObject*& Object) override;
	using FArchive::operator<<;
};

class FInBunch : public FBitReader
{
public:
	INT PacketId = 0;
	FInBunch* Next = nullptr;
	UNetConnection* Connection = nullptr;
	INT ChIndex = 0;
	INT ChType = 0;
	INT ChSequence = 0;
	BYTE bOpen = 0;
	BYTE bClose = 0;
	BYTE bReliable = 0;

	explicit FInBunch(UNetConnection* InConnection);
	FInBunch(const FInBunch& Other);

	FArchive& operator<<(FName& Name) override;
	FArchive& operator<<(UObject*& Object) override;
	using FArchive::operator<<;
};

/*-----------------------------------------------------------------------------
    UPackageMapLevel: the package map of one connection. It adds run-time
    actors, which travel as the index of the connection's actor channel
    that carries them.
-----------------------------------------------------------------------------*/

class UPackageMapLevel : public UPackageMap
{
	DECLARE_CLASS(UPackageMapLevel, UPackageMap, CLASS_Transient, Engine)
public:
	UNetConnection* Connection;

	UPackageMapLevel() {}
	UPackageMapLevel(UNetConnection* InConnection) : Connection(InConnection) {}

	// Wire form: a bit; 1: a channel index below MAX_CHANNELS (0 = None),
	// 0: an object index below MaxObjectIndex. A received object that is
	// not of Class reads as None ("Forged object").
	UBOOL SerializeObject(FArchive& Ar, UClass* Class, UObject*& Obj) override;
	UBOOL CanSerializeObject(UObject* Obj) override;
};

/*-----------------------------------------------------------------------------
    UChannel: one stream of a connection.
-----------------------------------------------------------------------------*/

class UChannel : public UObject
{
	DECLARE_CLASS(UChannel, UObject, CLASS_Abstract | CLASS_Transient, Engine)
public:
	UNetConnection* Connection;
	UBOOL OpenAcked;
	UBOOL Closing;
	INT ChIndex;
	UBOOL OpenedLocally;
	INT OpenPacketId;
	UBOOL bTemporary;
	INT ChType;
	INT NumInQueue;
	INT NumOutRec;
	INT NegotiatedVersion;
	FInBunch* InQueue;
	FOutBunch* OutRec;
	UBOOL bBroken;
	UBOOL bTornOff;

	// The class of each channel type; null where no class is registered.
	static UClass* ChannelClasses[MAX_CHANNEL_TYPES];

	UChannel() {}

	virtual void Init(UNetConnection* InConnection, INT InChIndex, UBOOL InOpenedLocally);
	virtual void SetClosingFlag();
	virtual void Close();
	virtual FString Describe();
	// What the channel kind does with a bunch; the base drops it.
	virtual void ReceivedBunch(FInBunch& /*Bunch*/) {}
	virtual void ReceivedNak(INT NakPacketId);
	virtual void Tick();
	void Destroy() override;

	// True when the connection is being collected and was destroyed here.
	UBOOL RouteDestroy();
	void ReceivedAcks();
	INT MaxSendBytes();
	void AssertInSequenced();
	// Delivers one in-order bunch; true when the channel was destroyed.
	UBOOL ReceivedSequencedBunch(FInBunch& Bunch);
	void ReceivedRawBunch(FInBunch& Bunch);
	INT SendBunch(FOutBunch* Bunch, UBOOL Merge);
	UBOOL IsNetReady(UBOOL Saturate);
	static UBOOL IsKnownChannelType(INT Type);
};

/*-----------------------------------------------------------------------------
    UControlChannel: text lines on channel 0.
-----------------------------------------------------------------------------*/

class UControlChannel : public UChannel, public FOutputDevice
{
	DECLARE_CLASS(UControlChannel, UChannel, CLASS_Transient, Engine)
public:
	UControlChannel() {}
	void StaticConstructor();

	void Destroy() override;
	void Init(UNetConnection* InConnection, INT InChIndex, UBOOL InOpenedLocally) override;
	FString Describe() override;
	void ReceivedBunch(FInBunch& Bunch) override;
	// Sends Text as one line (one reliable bunch).
	void Serialize(const TCHAR* Text, EName Event) override;
	using UObject::Serialize;
};

/*-----------------------------------------------------------------------------
    UNetConnection: one end of a game connection.
-----------------------------------------------------------------------------*/

struct FDownloadInfo
{
	UClass* Class;
	FStringNoInit ClassName;
	FStringNoInit Params;
	UBOOL Compression;
};
ZR_DECLARE_RELOCATABLE(FDownloadInfo)

struct FDelayedPacket
{
	TArray<BYTE> Data;
	DOUBLE SendTime = 0.0;
};
ZR_DECLARE_RELOCATABLE(FDelayedPacket)

// The connection's fields, script-visible where script reads them, native
// blocks elsewhere. Driver: the owner. State: EConnectionState. URL: the
// address the connection was made for. PackageMap: the connection's
// package map. Then the packet and acknowledgement state, the statistics,
// the simulated network conditions. This program's own, at the end: bytes
// held in the channels' early queues, refusals answered in the packet being
// read and whether a refusal reply waits for the end of that packet, and
// the peer text lines logged in the current second (the table ends on an
// 8-byte boundary: the transports' fields follow).
// The open actor channels of a connection, by actor.
typedef TMap<UObject*, UActorChannel*> FActorChannelMap;

// The last rows are replication's: the open actor channels by actor and the
// server pass's per-connection state (the view target and the owned
// consider list live on GMem during one pass only); then a server's budget
// of replicated calls from the client (the calls it may still make, filled
// up to the driver's MaxClientCallsPerSecond at that rate, as of
// CallBudgetTime on the driver's clock) and the calls dropped beyond it;
// the replicated property values and calls this end has taken in.
#define ZR_UNETCONNECTION_MEMBERS(M)                                                                                   \
	M(OBJECT, UNetDriver*, Driver, 1, CPF_Transient, "NetDriver")                                                      \
	M(INT, INT, State, 1, CPF_Transient, "")                                                                           \
	M(STRUCT, FURL, URL, 1, CPF_Transient, "URL")                                                                      \
	M(OBJECT, UPackageMapLevel*, PackageMap, 1, CPF_Transient, "PackageMapLevel")                                      \
	M(INT, INT, ProtocolVersion, 1, CPF_Transient, "")                                                                 \
	M(INT, INT, MaxPacket, 1, CPF_Transient, "")                                                                       \
	M(INT, INT, PacketOverhead, 1, CPF_Transient, "")                                                                  \
	M(INT, UBOOL, bNoAcks, 1, CPF_Transient, "")                                                                       \
	M(INT, INT, Challenge, 1, CPF_Transient, "")                                                                       \
	M(INT, INT, NegotiatedVersion, 1, CPF_Transient, "")                                                               \
	M(STR, FStringNoInit, LoginURL, 1, CPF_Transient, "")                                                              \
	M(NATIVE, DOUBLE, LastReceiveTime, 1, 0, "")                                                                        \
	M(NATIVE, DOUBLE, LastSendTime, 1, 0, "")                                                                           \
	M(NATIVE, DOUBLE, LastTickTime, 1, 0, "")                                                                           \
	M(INT, INT, QueuedBytes, 1, CPF_Transient, "")                                                                     \
	M(INT, UBOOL, bChallengePassed, 1, CPF_Transient, "")                                                              \
	M(NATIVE, FBitWriterMark, LastStart, 1, 0, "")                                                                      \
	M(NATIVE, FBitWriterMark, LastEnd, 1, 0, "")                                                                        \
	M(INT, UBOOL, bAllowMerge, 1, CPF_Transient, "")                                                                   \
	M(INT, UBOOL, bTimeSensitive, 1, CPF_Transient, "")                                                                \
	M(NATIVE, FOutBunch*, LastOutBunch, 1, 0, "")                                                                       \
	M(NATIVE, FOutBunch, LastOut, 1, 0, "")                                                                             \
	M(NATIVE, DOUBLE, StatUpdateTime, 1, 0, "")                                                                         \
	M(FLOAT, FLOAT, StatPeriod, 1, CPF_Transient, "")                                                                  \
	M(FLOAT, FLOAT, InRate, 1, CPF_Transient, "")                                                                      \
	M(FLOAT, FLOAT, OutRate, 1, CPF_Transient, "")                                                                     \
	M(FLOAT, FLOAT, InPacketRate, 1, CPF_Transient, "")                                                                \
	M(FLOAT, FLOAT, OutPacketRate, 1, CPF_Transient, "")                                                               \
	M(FLOAT, FLOAT, InBunchRate, 1, CPF_Transient, "")                                                                 \
	M(FLOAT, FLOAT, OutBunchRate, 1, CPF_Transient, "")                                                                \
	M(FLOAT, FLOAT, InLoss, 1, CPF_Transient, "")                                                                      \
	M(FLOAT, FLOAT, OutLoss, 1, CPF_Transient, "")                                                                     \
	M(FLOAT, FLOAT, InOrderRate, 1, CPF_Transient, "")                                                                 \
	M(FLOAT, FLOAT, BestLag, 1, CPF_Transient, "")                                                                     \
	M(FLOAT, FLOAT, AvgLag, 1, CPF_Transient, "")                                                                      \
	M(FLOAT, FLOAT, LagAcc, 1, CPF_Transient, "")                                                                      \
	M(INT, INT, InPacketsLost, 1, CPF_Transient, "")                                                                   \
	M(INT, INT, OutPacketsLost, 1, CPF_Transient, "")                                                                  \
	M(INT, INT, InPackets, 1, CPF_Transient, "")                                                                       \
	M(INT, INT, OutPackets, 1, CPF_Transient, "")                                                                      \
	M(INT, INT, InBunches, 1, CPF_Transient, "")                                                                       \
	M(INT, INT, OutBunches, 1, CPF_Transient, "")                                                                      \
	M(INT, INT, InBytes, 1, CPF_Transient, "")                                                                         \
	M(INT, INT, OutBytes, 1, CPF_Transient, "")                                                                        \
	M(INT, INT, InOutOfOrder, 1, CPF_Transient, "")                                                                    \
	M(INT, INT, LagCount, 1, CPF_Transient, "")                                                                        \
	M(NATIVE, DOUBLE, FrameTimeSum, 1, 0, "")                                                                           \
	M(NATIVE, DOUBLE, AverageFrameTime, 1, 0, "")                                                                       \
	M(INT, INT, FrameCount, 1, CPF_Transient, "")                                                                      \
	M(NATIVE, FBitWriter, Out, 1, 0, "")                                                                                \
	M(NATIVE, DOUBLE, OutLagTime, 256, 0, "")                                                                           \
	M(INT, INT, OutLagPacketId, 256, CPF_Transient, "")                                                                \
	M(INT, INT, InPacketId, 1, CPF_Transient, "")                                                                      \
	M(INT, INT, OutPacketId, 1, CPF_Transient, "")                                                                     \
	M(INT, INT, OutAckPacketId, 1, CPF_Transient, "")                                                                  \
	M(NATIVE, UChannel*, Channels, MAX_CHANNELS, 0, "")                                                                 \
	M(INT, INT, OutReliable, MAX_CHANNELS, CPF_Transient, "")                                                          \
	M(INT, INT, InReliable, MAX_CHANNELS, CPF_Transient, "")                                                           \
	M(NATIVE, TArray<INT>, QueuedAcks, 1, 0, "")                                                                        \
	M(NATIVE, TArray<INT>, ResendAcks, 1, 0, "")                                                                        \
	M(NATIVE, TArray<UChannel*>, OpenChannels, 1, 0, "")                                                                \
	M(NATIVE, TArray<AActor*>, SentTemporaries, 1, 0, "")                                                               \
	M(OBJECT, UObject*, Download, 1, CPF_Transient, "Core.Object")                                                     \
	M(NATIVE, TArray<FDownloadInfo>, DownloadInfo, 1, 0, "")                                                            \
	M(INT, INT, PktLoss, 1, CPF_Transient, "")                                                                         \
	M(INT, INT, PktOrder, 1, CPF_Transient, "")                                                                        \
	M(INT, INT, PktDup, 1, CPF_Transient, "")                                                                          \
	M(INT, INT, PktLag, 1, CPF_Transient, "")                                                                          \
	M(INT, INT, PktLagVariance, 1, CPF_Transient, "")                                                                  \
	M(NATIVE, TArray<FDelayedPacket>, DelayedPackets, 1, 0, "")                                                         \
	M(INT, INT, EarlyQueueBytes, 1, CPF_Transient, "")                                                                 \
	M(INT, INT, PacketRefusals, 1, CPF_Transient, "")                                                                  \
	M(INT, UBOOL, bRefusalFlushPending, 1, CPF_Transient, "")                                                          \
	M(INT, INT, PeerLogLines, 1, CPF_Transient, "")                                                                    \
	M(NATIVE, DOUBLE, PeerLogSecond, 1, 0, "")                                                                         \
	M(INT, INT, UserFlags, 1, CPF_Transient, "")                                                                       \
	M(BYTE, BYTE, PackageCheckKey, 1, CPF_Transient, "")                                                               \
	M(BYTE, BYTE, bServerChecksPackages, 1, CPF_Transient, "")                                                         \
	M(BYTE, BYTE, LoginStage, 1, CPF_Transient, "")                                                                    \
	M(INT, INT, DigestLinesExpected, 1, CPF_Transient, "")                                                             \
	M(INT, INT, DigestLinesReceived, 1, CPF_Transient, "")                                                             \
	M(INT, INT, DigestPackageCount, 1, CPF_Transient, "")                                                              \
	M(ARRAY, TArrayNoInit<FString>, DigestLines, 1, CPF_Transient, "string")                                           \
	M(STR, FStringNoInit, StatsUsername, 1, CPF_Transient, "")                                                         \
	M(STR, FStringNoInit, StatsPassword, 1, CPF_Transient, "")                                                         \
	M(NATIVE, FActorChannelMap, ActorChannels, 1, 0, "")                                                                \
	M(NATIVE, DOUBLE, LastReplicationTime, 1, 0, "")                                                                    \
	M(NATIVE, AActor*, PassViewTarget, 1, 0, "")                                                                        \
	M(NATIVE, AActor**, OwnedConsiderList, 1, 0, "")                                                                    \
	M(INT, INT, ReplicationPassCount, 1, CPF_Transient, "")                                                            \
	M(INT, INT, OwnedConsiderCount, 1, CPF_Transient, "")                                                              \
	M(NATIVE, DOUBLE, CallBudgetTime, 1, 0, "")                                                                         \
	M(FLOAT, FLOAT, CallBudget, 1, CPF_Transient, "")                                                                  \
	M(INT, INT, DroppedCalls, 1, CPF_Transient, "")                                                                    \
	M(INT, INT, InPropertyUpdates, 1, CPF_Transient, "")                                                               \
	M(INT, INT, InCalls, 1, CPF_Transient, "")                                                                         \
	M(INT, INT, VoiceRate, 1, CPF_Transient, "")                                                                       \
	M(NATIVE, UVoiceChannel*, VoiceChannel, 1, 0, "")

class UNetConnection : public UPlayer
{
	DECLARE_BASE_CLASS(UNetConnection, UPlayer, CLASS_Abstract | CLASS_Transient | CLASS_Config, Engine)
	// The virtual-table-only construction runs on scratch memory that is
	// never destroyed: the URL gives its memory back at once.
	UNetConnection(EInternalVTable V) : UPlayer(V)
	{
		URL.~FURL();
		ActorChannels.~TMap();
	}

public:
	// The last rows are the login's. Both ends: UserFlags (the USERFLAG
	// line), PackageCheckKey (the GZ value of CHALLENGE, never 0 on a
	// server). Client end: bServerChecksPackages (the server's SEC). Server
	// end: LoginStage (an ELoginStage: which lines the client may send
	// next), the package-digest report (the lines KOLT announced, those
	// received, its package count, the lines kept until the check) and the
	// statistics login of AUTH.
	ZR_DECLARE_MEMBERS(ZR_UNETCONNECTION_MEMBERS)

	UNetConnection() : Out(0) {}
	// Sets a new connection up for Driver and URL; the transports call it
	// right after constructing the object, before their own set-up.
	void InitBase(UNetDriver* InDriver, const FURL& InURL);

	// From UPlayer.
	void Destroy() override;
	void Serialize(FArchive& Ar) override;
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override;
	void ReadInput(FLOAT /*DeltaSeconds*/) override {}
	// Text to the peer as a control line (dropped without channel 0).
	void Serialize(const TCHAR* Text, EName Event) override;

	// Transport.
	// The transport's part; the base has no address and sends nothing.
	virtual FString LowLevelGetRemoteAddress() { return FString(); }
	virtual FString LowLevelDescribe() { return FString(); }
	virtual void LowLevelSend(void* /*Data*/, INT /*Count*/) {}
	virtual void InitOut();
	virtual void AssertValid();
	virtual void SendAck(INT AckPacketId, UBOOL FirstTime = 1);
	virtual void FlushNet();
	virtual void Tick();
	virtual UBOOL IsNetReady(UBOOL Saturate);
	virtual void HandleClientPlayer(APlayerController* Controller);
	// Server, welcoming a client: one USES line per package of PackageMap,
	// in order (the download managers' lines come with the downloads).
	void SendPackageMap(ULevel* Level);

	// Packets.
	void PreSend(INT SizeBits);
	void PostSend();
	INT SendRawBunch(FOutBunch& Bunch, UBOOL InAllowMerge);
	void PurgeAcks();
	void ReceivedRawPacket(void* Data, INT Count);
	void ReceivedPacket(FBitReader& Reader);
	void ReceivedNak(INT NakPacketId);

	UChannel* CreateChannel(INT ChType, UBOOL bOpenedLocally, INT ChIndex = INDEX_NONE);
	// Marks the channel of Actor (if any) dirty while the connection is open
	// and has a player.
	void SetActorDirty(AActor* Actor);
	// Closes the connection because its peer broke the protocol; logs once.
	void CloseCorrupt(const TCHAR* Why);
	// Whether another peer-text line may be logged now (a few per second).
	UBOOL AllowPeerLog();
	// The packet loss in percent as the byte the controller shows: kept to
	// 0..100 (the loss can exceed 100 when more packets go missing than
	// arrive, and a byte would wrap).
	static BYTE PacketLossByte(FLOAT MaxLoss);

private:
	void SendToTransport(const BYTE* Data, INT Count);
	UBOOL ReceivedAck(INT AckPacketId);
	void ReadBunch(FBitReader& Reader, INT PacketId, UBOOL& bStop);
};
ZR_MEMBER_TABLE(UNetConnection, ZR_UNETCONNECTION_MEMBERS, ZR_NO_EVENTS)

/*-----------------------------------------------------------------------------
    UNetDriver: the connections of one level.
-----------------------------------------------------------------------------*/

/*-----------------------------------------------------------------------------
    Voice talkers.
-----------------------------------------------------------------------------*/

enum : INT
{
	VOICE_MAX_CHATTERS = 64,
};

// The type byte of a voice packet: below VOICE_MAX_CHATTERS the talker index
// of a voice packet, from 128 a status packet.
enum EVoicePacketType : INT
{
	VOICEPACKET_ServerIndex = 128, // server to client: the client's own talker
	VOICEPACKET_NewTalker = 129,   // server to client: a talker becomes audible
	VOICEPACKET_TalkerLeft = 130,  // server to client: a talker is withdrawn
	VOICEPACKET_TalkerAck = 131,   // client to server: a talker is known
	VOICEPACKET_Max = 255,
};

// Voice flags of a talker record.
enum : DWORD
{
	VOICE_AllowActivation = 0x1, // the server permits voice activation
	VOICE_Proximity = 0x2,       // heard by proximity (set for each forwarding)
};

// One talker. VoiceSound: the sound that plays the talker on a client (null
// until its first packet); Codec (EVoiceCodec); PlayerID; PacketSize (bytes
// of one packet of the codec); VoiceFlags; PacketData (PacketSize bytes, the
// last packet); VoiceIndex (below VOICE_MAX_CHATTERS). The wire form holds
// Codec, PlayerID, PacketSize, VoiceFlags and VoiceIndex.
struct FVoiceInfo
{
	USound* VoiceSound = nullptr;
	INT Codec = 0;
	INT PlayerID = 0;
	INT PacketSize = 0;
	DWORD VoiceFlags = 0;
	BYTE* PacketData = nullptr;
	BYTE VoiceIndex = 0;

	friend FArchive& operator<<(FArchive& Ar, FVoiceInfo& V)
	{
		return Ar << V.Codec << V.PlayerID << V.PacketSize << V.VoiceFlags << V.VoiceIndex;
	}
	// A record with a fresh packet buffer of its own (freed by Free).
	static FVoiceInfo* Make(INT Codec, INT PlayerID, INT PacketSize, DWORD VoiceFlags, BYTE VoiceIndex);
	static void Free(FVoiceInfo* Info);
};

// One talker's row of the voice join table: its state towards each talker
// (word-aligned, so that script holds the table in words).
struct alignas(4) FVoiceAckRow
{
	BYTE Talkers[64];
	BYTE& operator[](INT i) { return Talkers[i]; }
	const BYTE& operator[](INT i) const { return Talkers[i]; }
};

enum : INT
{
	// Replicated calls a server takes from one client per second when the
	// driver's MaxClientCallsPerSecond gives none: well above what the
	// game's own script sends (a move a client frame).
	NET_DEFAULT_CALLS_PER_SECOND = 400,
	// Server ticks whose times one load report keeps for its percentile.
	NET_LOAD_SAMPLES = 2048,
};

// What a server's load report gathers over one period (UNetDriver::Load):
// the level ticks' times in milliseconds (the first NET_LOAD_SAMPLES for
// the percentile), their sum and the worst, the replication pass's time,
// the actors considered and sent summed over each connection's passes,
// the bytes sent, and the period's start on the driver's clock.
struct FNetLoad
{
	FLOAT TickMs[NET_LOAD_SAMPLES];
	INT Ticks;
	INT Passes;
	DOUBLE TickMsSum;
	DOUBLE WorstMs;
	DOUBLE ReplicationMsSum;
	DOUBLE Considered;
	DOUBLE Sent;
	DOUBLE BytesOut;
	DOUBLE Start;
	INT DroppedCalls;
	INT Connections;
	// The level's actors at the last tick.
	INT Actors;
	INT Pad;
};

// The figures of one load period, as reported.
struct FNetLoadFigures
{
	INT Ticks = 0;
	DOUBLE Seconds = 0.0;
	DOUBLE MeanMs = 0.0, P99Ms = 0.0, WorstMs = 0.0;
	// The replication pass's share of the tick time, in per cent.
	DOUBLE ReplicationShare = 0.0;
	INT Connections = 0;
	// Per connection and pass.
	DOUBLE Considered = 0.0, Sent = 0.0;
	DOUBLE BytesOutPerSecond = 0.0;
	INT DroppedCalls = 0;
	// The level's actors; the open actor channels of the joined
	// connections now, fewest and most.
	INT Actors = 0;
	INT ChannelsMin = 0, ChannelsMax = 0;
};

// ClientConnections: a server's connection per client. ServerConnection: a
// client's connection to its server. VoiceInfos, VoiceAckMap: the voice
// talkers and their join states. Notify: the owner (level or pending level).
// MasterMap: the server's package list. Time: the network clock in
// seconds. The configuration rows load from the driver class's section of
// the main ini. RoleProperty, RemoteRoleProperty: the actor class's role
// properties. SendCycles, RecvCycles: time spent in the transport this
// tick. This program's own, at the end: MaxClientCallsPerSecond, the
// replicated calls a server takes from one client per second (0 or less:
// NET_DEFAULT_CALLS_PER_SECOND) and DroppedCalls, those dropped beyond it
// on every connection; LoadReportPeriod, the seconds between a server's
// load reports (0 or less: none), and Load, what the current one gathers.
#define ZR_UNETDRIVER_MEMBERS(M)                                                                                       \
	M(ARRAY, TArrayNoInit<UNetConnection*>, ClientConnections, 1, CPF_Transient, "object:NetConnection")               \
	M(OBJECT, UNetConnection*, ServerConnection, 1, CPF_Transient, "NetConnection")                                    \
	M(NATIVE, FVoiceInfo*, VoiceInfos, 64, 0, "")                                                                       \
	M(NATIVE, FVoiceAckRow, VoiceAckMap, 64, 0, "")                                                                     \
	M(NATIVE, FNetworkNotify*, Notify, 1, 0, "")                                                                        \
	M(OBJECT, UPackageMap*, MasterMap, 1, CPF_Transient, "PackageMap")                                                 \
	M(NATIVE, DOUBLE, Time, 1, 0, "")                                                                                   \
	M(FLOAT, FLOAT, ConnectionTimeout, 1, CPF_Config, "")                                                              \
	M(FLOAT, FLOAT, InitialConnectTimeout, 1, CPF_Config, "")                                                          \
	M(FLOAT, FLOAT, KeepAliveTime, 1, CPF_Config, "")                                                                  \
	M(FLOAT, FLOAT, RelevantTimeout, 1, CPF_Config, "")                                                                \
	M(FLOAT, FLOAT, SpawnPrioritySeconds, 1, CPF_Config, "")                                                           \
	M(FLOAT, FLOAT, ServerTravelPause, 1, CPF_Config, "")                                                              \
	M(INT, INT, MaxClientRate, 1, CPF_Config, "")                                                                      \
	M(INT, INT, MaxInternetClientRate, 1, CPF_Config, "")                                                              \
	M(INT, INT, NetServerMaxTickRate, 1, CPF_Config, "")                                                               \
	M(INT, INT, LanServerMaxTickRate, 1, CPF_Config, "")                                                               \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, AllowDownloads, 1, CPF_Config, "")                                                               \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(OBJECT, UProperty*, RoleProperty, 1, CPF_Transient, "Property")                                                  \
	M(OBJECT, UProperty*, RemoteRoleProperty, 1, CPF_Transient, "Property")                                            \
	M(INT, INT, SendCycles, 1, CPF_Transient, "")                                                                      \
	M(INT, INT, RecvCycles, 1, CPF_Transient, "")                                                                      \
	M(INT, INT, MaxDownloadSize, 1, CPF_Config, "")                                                                    \
	M(ARRAY, TArrayNoInit<FString>, DownloadManagers, 1, CPF_Config, "string")                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, DisableKSecFix, 1, CPF_Config, "")                                                               \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(ARRAY, TArrayNoInit<FString>, ClientRedirectURLs, 1, CPF_Config, "string")                                     \
	M(INT, INT, MaxClientCallsPerSecond, 1, CPF_Config, "")                                                            \
	M(INT, INT, DroppedCalls, 1, CPF_Transient, "")                                                                    \
	M(FLOAT, FLOAT, LoadReportPeriod, 1, CPF_Config, "")                                                               \
	M(INT, INT, LoadReports, 1, CPF_Transient, "")                                                                     \
	M(NATIVE, FNetLoad, Load, 1, 0, "")

class UNetDriver : public USubsystem
{
	DECLARE_CLASS(UNetDriver, USubsystem, CLASS_Abstract | CLASS_Transient | CLASS_Config, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UNETDRIVER_MEMBERS)

	UNetDriver();
	void StaticConstructor();

	void Destroy() override;
	void Serialize(FArchive& Ar) override;
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override;

	// The transport's part; the base has none.
	virtual void LowLevelDestroy() {}
	virtual FString LowLevelGetNetworkNumber() { return FString(); }
	virtual void AssertValid() {}
	virtual UBOOL InitConnect(FNetworkNotify* InNotify, FURL& ConnectURL, FString& Error);
	virtual UBOOL InitListen(FNetworkNotify* InNotify, FURL& ListenURL, FString& Error);
	virtual void TickFlush();
	virtual void TickDispatch(FLOAT DeltaTime);
	virtual void NotifyActorDestroyed(AActor* Actor);
	virtual UBOOL IsDemoDriver() { return 0; }

	// A server's load report. NoteServerTick: one level tick took TickMs
	// and left the level with Actors actors;
	// once LoadReportPeriod has passed it logs the period's figures
	// ("NetLoad: ...") and starts a new one. NoteReplicationTime: the
	// tick's replication pass took Ms. NoteReplicationPass: one
	// connection's pass considered and sent so many actors. NoteBytesOut: a
	// packet left. LoadFigures: the current period's figures; LoadLine: them
	// as the report's text.
	void NoteServerTick(DOUBLE TickMs, INT Actors);
	void NoteReplicationTime(DOUBLE Ms);
	void NoteReplicationPass(INT Considered, INT Sent);
	void NoteBytesOut(INT Bytes) { Load.BytesOut += Bytes; }
	FNetLoadFigures LoadFigures() const;
	static FString LoadLine(const FNetLoadFigures& F);
	// Whether a server connection may make one more replicated call now
	// (its budget); a call beyond it is counted, the first one a
	// connection makes with a warning.
	UBOOL TakeClientCall(UNetConnection* Connection);
};
ZR_MEMBER_TABLE(UNetDriver, ZR_UNETDRIVER_MEMBERS, ZR_NO_EVENTS)

/*-----------------------------------------------------------------------------
    UStandInNetDriver: a driver without sockets, which listens at once and
    never has a connection. The network device until a real transport is
    configured.
-----------------------------------------------------------------------------*/

class UStandInNetDriver : public UNetDriver
{
	DECLARE_CLASS(UStandInNetDriver, UNetDriver, CLASS_Transient | CLASS_Config, Engine)
public:
	UStandInNetDriver() {}
	// Listens without a socket: always succeeds.
	UBOOL InitListen(FNetworkNotify* InNotify, FURL& ListenURL, FString& Error) override;
	// There is nobody to connect to.
	UBOOL InitConnect(FNetworkNotify* InNotify, FURL& ConnectURL, FString& Error) override;
};

/*-----------------------------------------------------------------------------
    UVoiceChannel: voice chat between a client and its server (type 4). The
    server gives every talker an index and a record, announces a talker to
    each listener allowed to hear it (129, answered by 131) and forwards the
    talker's packets only to listeners that answered.
-----------------------------------------------------------------------------*/

class UVoiceChannel : public UChannel
{
	DECLARE_CLASS(UVoiceChannel, UChannel, CLASS_Transient | CLASS_Config, Engine)
public:
	// The talker index of the client at the other end (server) or of this
	// client; 255 when none.
	BYTE VoiceIndex;
	// Server: the forwarding budget of this talker (packets) as of
	// BudgetTime on the driver's clock, the packets dropped beyond it and
	// when that was last logged.
	FLOAT ForwardBudget;
	DOUBLE BudgetTime;
	INT DroppedForwards;
	DOUBLE DropLogTime;
	// Client: the voice packets received from each talker.
	INT ReceivedPackets[VOICE_MAX_CHATTERS];

	UVoiceChannel() {}
	void StaticConstructor();

	void Destroy() override;
	void Serialize(FArchive& Ar) override;
	void Init(UNetConnection* InConnection, INT InChIndex, UBOOL InOpenedLocally) override;
	void ReceivedBunch(FInBunch& Bunch) override;

	// The type byte VoiceIndex, then PacketSize bytes of PacketData, as one
	// unreliable bunch.
	void SendVoicePacket(FVoiceInfo* VoiceInfo);
	// A reliable bunch of the type byte (at least 64) and the record; the
	// server's bookkeeping follows. False when nothing was sent.
	UBOOL SendStatusPacket(FVoiceInfo* VoiceInfo, INT PacketType);
	// False when the packet breaks the protocol (the caller drops the rest
	// of the bunch).
	UBOOL ReceivedStatusPacket(FVoiceInfo& VoiceInfo, INT PacketType);
	// Whether Listener may hear the talker of this channel now; sets the
	// record's proximity flag when the room is heard by proximity.
	UBOOL AllowVoiceTransmission(APlayerController* Listener, FVoiceInfo* VoiceInfo);

private:
	void ForwardVoicePacket(FVoiceInfo* VoiceInfo);
	UBOOL TakeForward(FVoiceInfo* VoiceInfo);
};

// The local player's controller of a client driver's level (the engine's
// first viewport's), or none.
APlayerController* appLocalPlayerController(UNetDriver* Driver);

// Destroys an object whole (its own Destroy runs before the destructors take
// it apart) and frees it.
void appNetDestroyObject(UObject* Obj);
