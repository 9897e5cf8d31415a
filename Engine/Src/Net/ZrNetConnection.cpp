// One end of a game connection: bunches, the packet being built, the
// reading of received packets, acknowledgements, statistics, bandwidth and
// timeouts.
#include "Engine.h"

IMPLEMENT_CLASS(UNetConnection)

DOUBLE (*GNetSeconds)() = &appSeconds;

namespace
{

// A fresh uniform number in [0, 1) from the engine's stream.
DOUBLE NetRand()
{
	return DOUBLE(appRand()) / 2147483648.0;
}

// Both ends clamp to a magnitude of 2147483647, so the byte counters stick at the limit instead of
// wrapping, and a result can be negated without overflow.
INT ClampToInt(SQWORD V)
{
	return V > 2147483647LL ? 2147483647 : V < -2147483647LL ? -2147483647 : INT(V);
}
} // namespace

void appNetDestroyObject(UObject* Obj)
{
	guard(appNetDestroyObject);
	if (!Obj)
		return;
	// During a collection the collector frees what it found unreached.
	const UBOOL bCollecting = (Obj->GetFlags() & RF_Unreached) != 0;
	Obj->ConditionalDestroy();
	if (!bCollecting)
		delete Obj;
	unguard;
}

// MaxChars counts characters of the masked text, not of the result: an escape counts as one though
// it may add four characters. With MaxChars 3, the text a, line feed, b, c comes out as a\nb
// followed by three dots. Null gives an empty string.
FString appNetLogText(const TCHAR* Text, INT MaxChars)
{
	guard(appNetLogText);
	if (!Text)
		return FString();
	FString Masked;
	// Masking comes before the cut, so that a password is recognised in the whole text and not in
	// a shortened piece of it.
	appMaskPasswords(Text, Masked);
	FString Out;
	INT Shown = 0;
	for (const TCHAR* P = *Masked; *P; P++)
	{
		if (Shown >= MaxChars)
		{
			Out += TEXT("...");
			break;
		}
		const TCHAR C = *P;
		// The backslash is doubled so that a typed backslash and n can be told from an escaped
		// line feed.
		if (C == '\\')
			Out += TEXT("\\\\");
		else if (C == '\n')
			Out += TEXT("\\n");
		else if (C == '\r')
			Out += TEXT("\\r");
		else if (C == '\t')
			Out += TEXT("\\t");
		else if (C < 32 || C == 127 || (C >= 0x80 && C < 0xA0))
			Out += FString::Printf(TEXT("\\x%02X"), INT(C));
		else
		{
			const TCHAR One[2] = {C, 0};
			Out += One;
		}
		Shown++;
	}
	return Out;
	unguard;
}

/*-----------------------------------------------------------------------------
    Bunches.
-----------------------------------------------------------------------------*/

FOutBunch::FOutBunch() : FBitWriter(0) {}

// The capacity is one packet less the overhead bits, because a bunch is never split here and
// PreSend treats one that does not fit an empty packet as fatal. A closing bunch may take one more
// record than an ordinary one: at RELIABLE_BUFFER - 1 records an ordinary bunch overflows, yet the
// channel can still be closed.
FOutBunch::FOutBunch(UChannel* InChannel, UBOOL bInClose)
    : FBitWriter(InChannel->Connection->MaxPacket * 8 - MAX_BUNCH_OVERHEAD_BITS), Channel(InChannel),
      ChIndex(InChannel->ChIndex), ChType(InChannel->ChType), bClose(bInClose ? 1 : 0)
{
	guard(FOutBunch::FOutBunch);
	UNetConnection* Connection = InChannel->Connection;
	if (Connection->Driver && Connection->Driver->IsDemoDriver())
		SetPackedNetStructs(0);
	// The reliable buffer is full: the sender sees the error and waits.
	if (InChannel->NumOutRec >= RELIABLE_BUFFER - 1 + bClose)
		SetOverflowed();
	unguard;
}

FOutBunch::FOutBunch(const FOutBunch& Other) = default;

FOutBunch& FOutBunch::operator=(const FOutBunch& Other)
{
	if (this != &Other)
	{
		FBitWriter::operator=(Other);
		// The link is copied as a plain pointer, so both bunches then point at the same following
		// one.
		Next = Other.Next;
		Channel = Other.Channel;
		Time = Other.Time;
		ReceivedAck = Other.ReceivedAck;
		ChIndex = Other.ChIndex;
		ChType = Other.ChType;
		ChSequence = Other.ChSequence;
		PacketId = Other.PacketId;
		bOpen = Other.bOpen;
		bClose = Other.bClose;
		bReliable = Other.bReliable;
	}
	return *this;
}

FArchive& FOutBunch::operator<<(FName& Name)
{
	// Without a package map nothing is written and no error is set.
	if (Channel && Channel->Connection && Channel->Connection->PackageMap)
		Channel->Connection->PackageMap->SerializeName(*this, Name);
	return *this;
}

FArchive& FOutBunch::operator<<(UObject*& Object)
{
	if (Channel && Channel->Connection && Channel->Connection->PackageMap)
		Channel->Connection->PackageMap->SerializeObject(*this, UObject::StaticClass(), Object);
	return *this;
}

// The bunch starts empty; ReadBunch fills in the header fields and then attaches the data with
// SetData.
FInBunch::FInBunch(UNetConnection* InConnection) : FBitReader(nullptr, 0), Connection(InConnection)
{
	SetMaxSerializeSize(MAX_BUNCH_STRING);
	if (Connection && Connection->Driver && Connection->Driver->IsDemoDriver())
		SetPackedNetStructs(0);
}

FInBunch::FInBunch(const FInBunch& Other) = default;

FArchive& FInBunch::operator<<(FName& Name)
{
	// Without a package map the name is still set, so the caller does not go on with whatever the
	// variable held before.
	if (Connection && Connection->PackageMap)
		Connection->PackageMap->SerializeName(*this, Name);
	else
		Name = NAME_None;
	return *this;
}

FArchive& FInBunch::operator<<(UObject*& Object)
{
	if (Connection && Connection->PackageMap)
		Connection->PackageMap->SerializeObject(*this, UObject::StaticClass(), Object);
	else
		Object = nullptr;
	return *this;
}

/*-----------------------------------------------------------------------------
    Construction and destruction.
-----------------------------------------------------------------------------*/

void UNetConnection::InitBase(UNetDriver* InDriver, const FURL& InURL)
{
	guard(UNetConnection::InitBase);
	URL = InURL;
	Driver = InDriver;
	State = USOCK_Invalid;
	ProtocolVersion = MIN_PROTOCOL_VERSION;
	NegotiatedVersion = ENGINE_MIN_NET_VERSION;
	// While this is zero FlushNet sends nothing, so the transport has to set it before packets can
	// leave.
	MaxPacket = 0;
	const DOUBLE Now = Driver ? Driver->Time : 0.0;
	// All clocks start at the driver's time; starting at zero would make the first Tick see a long
	// silence and time the connection out.
	LastReceiveTime = LastSendTime = LastTickTime = StatUpdateTime = Now;
	StatPeriod = 1.f;
	// This stands until a statistics period has measured a lag, and it fails the quality test in
	// Tick, so an unmeasured connection is not reported as good.
	BestLag = AvgLag = 9999.f;
	LagAcc = 0.f;
	Out = FBitWriter(0);
	// Packet numbers start at 0, so -1 makes the first packet count as newer with 0 - (-1) - 1 = 0
	// lost. OutAckPacketId starts at -1 for the same reason.
	InPacketId = -1;
	OutPacketId = 0;
	OutAckPacketId = -1;
	LastOutBunch = nullptr;
	LastStart = LastEnd = FBitWriterMark();
	for (INT i = 0; i < MAX_CHANNELS; i++)
	{
		Channels[i] = nullptr;
		OutReliable[i] = InReliable[i] = 0;
	}
	for (INT i = 0; i < 256; i++)
	{
		OutLagTime[i] = 0.0;
		// No packet has this number, so an acknowledgement cannot match a slot that was never
		// filled.
		OutLagPacketId[i] = INDEX_NONE;
	}

	// Simulated network conditions for testing.
	PktLoss = PktOrder = PktDup = PktLag = PktLagVariance = 0;
	Parse(appCmdLine(), TEXT("PktLoss="), PktLoss);
	Parse(appCmdLine(), TEXT("PktOrder="), PktOrder);
	Parse(appCmdLine(), TEXT("PktDup="), PktDup);
	Parse(appCmdLine(), TEXT("PktLag="), PktLag);
	Parse(appCmdLine(), TEXT("PktLagVariance="), PktLagVariance);

	// The rate the player class is configured for, kept to what a link can
	// use.
	const UPlayer* Defaults = static_cast<const UPlayer*>(UPlayer::StaticClass()->GetDefaultObject());
	NetSpeed = URL.HasOption(TEXT("LAN")) ? Defaults->ConfiguredLanSpeed : Defaults->ConfiguredInternetSpeed;
	// Zero counts as not configured and becomes 2600; other low values are raised, so 500 becomes
	// 1800.
	if (NetSpeed == 0)
		NetSpeed = 2600;
	else if (NetSpeed < 1800)
		NetSpeed = 1800;

	PackageMap = ConstructObject<UPackageMapLevel>(UPackageMapLevel::StaticClass(), this);
	PackageMap->Connection = this;

	// The client's own download sources, tried first.
	if (Driver)
		for (INT i = 0; i < Driver->ClientRedirectURLs.Num(); i++)
		{
			GLog->Logf(TEXT("Adding client redirect URL: %s"), *appNetLogText(*Driver->ClientRedirectURLs(i)));
			FDownloadInfo& Info = DownloadInfo(DownloadInfo.AddZeroed());
			Info.Class = nullptr; // loaded by its name when first used
			Info.ClassName = TEXT("IpDrv.HTTPDownload");
			Info.Params = Driver->ClientRedirectURLs(i);
			Info.Compression = 1;
		}
	unguard;
}

void UNetConnection::Destroy()
{
	guard(UNetConnection::Destroy);
	GLog->Logf(NAME_NetComeGo, TEXT("Close %s %s %s"), GetName(), *LowLevelGetRemoteAddress(), appTimestamp());

	// The closing bunch of the control channel leaves with a last packet.
	if (Channels[0])
		Channels[0]->Close();
	// This must run before the connection is taken off the driver and its channels are destroyed,
	// since the packet may still carry their last bunches.
	FlushNet();

	if (Driver)
	{
		// A driver with a ServerConnection is the client side and has this one connection.
		// Otherwise this is a server, and the connection must be listed exactly once.
		if (Driver->ServerConnection)
		{
			check(Driver->ServerConnection == this);
			Driver->ServerConnection = nullptr;
		}
		else
		{
			const INT Removed = Driver->ClientConnections.RemoveItem(this);
			check(Removed == 1);
		}
	}

	State = USOCK_Closed;
	while (OpenChannels.Num())
	{
		// The pointer is kept only to be compared after the destruction; the object may be freed
		// by then and must not be followed.
		UChannel* Channel = OpenChannels.Last();
		appNetDestroyObject(Channel);
		// A channel that could not take itself out is dropped here.
		if (OpenChannels.Num() && OpenChannels.Last() == Channel)
			OpenChannels.Pop();
	}
	// The map goes after the channels, because bunches written while a channel closes reach it
	// through the connection.
	appNetDestroyObject(PackageMap);
	PackageMap = nullptr;
	appNetDestroyObject(Download);
	Download = nullptr;
	UPlayer::Destroy();
	unguard;
}

void UNetConnection::Serialize(FArchive& Ar)
{
	guard(UNetConnection::Serialize);
	UPlayer::Serialize(Ar);
	// The casts let the typed pointers pass as UObject references. OpenChannels needs no pass of
	// its own, as CreateChannel enters each channel in both tables.
	Ar << *reinterpret_cast<UObject**>(&PackageMap);
	for (INT i = 0; i < MAX_CHANNELS; i++)
		Ar << *reinterpret_cast<UObject**>(&Channels[i]);
	Ar << Download;
	unguard;
}

void UNetConnection::AssertValid()
{
	// The state USOCK_Invalid left by InitBase fails here, so the transport must set a real state
	// before CreateChannel, ReceivedPacket or Tick is called.
	check(ProtocolVersion >= MIN_PROTOCOL_VERSION);
	check(ProtocolVersion <= MAX_PROTOCOL_VERSION);
	check(State == USOCK_Closed || State == USOCK_Pending || State == USOCK_Open);
}

UBOOL UNetConnection::Exec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	guard(UNetConnection::Exec);
	if (ParseCommand(&Cmd, TEXT("GETPING")))
	{
		// BestLag is in seconds: 0.25 prints 250, while 0.002 prints the minimum of 5.
		const INT Ms = appTrunc(BestLag * 1000.f);
		Ar.Logf(TEXT(" %i"), Ms > 5 ? Ms : 5);
		return 1;
	}
	if (ParseCommand(&Cmd, TEXT("GETLOSS")))
	{
		Ar.Logf(TEXT(" %i"), appTrunc(InLoss));
		return 1;
	}
	return UPlayer::Exec(Cmd, Ar);
	unguard;
}

void UNetConnection::Serialize(const TCHAR* Text, EName Event)
{
	guard(UNetConnection::Serialize);
	// Text is dropped without a word when channel 0 is missing, is not a control channel or is
	// closing.
	UControlChannel* Control = Cast<UControlChannel>(Channels[0]);
	if (Control && !Control->Closing)
		Control->Serialize(Text, Event);
	unguard;
}

UChannel* UNetConnection::CreateChannel(INT ChType, UBOOL bOpenedLocally, INT ChIndex)
{
	guard(UNetConnection::CreateChannel);
	check(UChannel::IsKnownChannelType(ChType));
	AssertValid();
	if (ChIndex == INDEX_NONE)
	{
		// The search for other types starts at 1, which keeps index 0 free for the control
		// channel.
		INT First = ChType == CHTYPE_Control ? 0 : 1;
		for (ChIndex = First; ChIndex < MAX_CHANNELS && Channels[ChIndex]; ChIndex++)
			;
		// A full table is an ordinary result, so callers that let the index be chosen must be
		// ready for null.
		if (ChIndex == MAX_CHANNELS)
			return nullptr;
	}
	check(ChIndex >= 0 && ChIndex < MAX_CHANNELS);
	// An index given by the caller must be free. ReadBunch passes the peer's index, but only after
	// finding that slot empty.
	check(Channels[ChIndex] == nullptr);
	UChannel* Channel = ConstructObject<UChannel>(UChannel::ChannelClasses[ChType], UObject::GetTransientPackage());
	// The type is the object's own: a channel class's defaults lose what
	// its static constructor set once a package gives the class its script
	// side.
	Channel->ChType = ChType;
	Channel->Init(this, ChIndex, bOpenedLocally);
	// Both tables must agree: Channels finds a channel by its index, OpenChannels is walked by the
	// acknowledgement, tick and destruction loops.
	Channels[ChIndex] = Channel;
	OpenChannels.AddItem(Channel);
	return Channel;
	unguard;
}

/*-----------------------------------------------------------------------------
    The packet being built.
-----------------------------------------------------------------------------*/

void UNetConnection::InitOut()
{
	// A new writer holds zero bits, which PreSend takes as the sign that the packet number has
	// still to be written.
	Out = FBitWriter(MaxPacket * 8);
}

void UNetConnection::PreSend(INT SizeBits)
{
	// Makes room for SizeBits more bits in the packet. It may send the current packet and so
	// advance OutPacketId; callers must read that number only afterwards. PACKET_END_BITS stays
	// reserved for the terminator that FlushNet adds.
	guard(UNetConnection::PreSend);
	const INT MaxBits = MaxPacket * 8;
	if (Out.GetNumBits() + SizeBits + PACKET_END_BITS > MaxBits)
		FlushNet();
	// This covers both a packet just flushed above and one not yet begun.
	if (Out.GetNumBits() == 0)
	{
		Out.WriteInt(DWORD(OutPacketId), MAX_PACKET_NUMBER);
		check(Out.GetNumBits() <= MAX_PACKET_HEADER_BITS);
	}
	// Reached when the data does not fit even a fresh packet. The error is fatal, so sizes have to
	// be limited before this call.
	if (Out.GetNumBits() + SizeBits + PACKET_END_BITS > MaxBits)
		appErrorf(TEXT("PreSend overflowed: %i+%i>%i"), Out.GetNumBits(), SizeBits, MaxBits);
	unguard;
}

void UNetConnection::PostSend()
{
	guard(UNetConnection::PostSend);
	check(Out.GetNumBits() <= MaxPacket * 8);
	if (Out.GetNumBits() == MaxPacket * 8)
		FlushNet();
	unguard;
}

INT UNetConnection::SendRawBunch(FOutBunch& Bunch, UBOOL InAllowMerge)
{
	guard(UNetConnection::SendRawBunch);
	check(!Bunch.ReceivedAck);
	check(!Bunch.IsError());
	bTimeSensitive = 1;
	OutBunches++;

	// ReadBunch and ReceivedPacket read these fields in the same order and with the same bounds,
	// so a change here needs the matching change there. The leading 0 marks a bunch; SendAck
	// writes a 1 in its place.
	FBitWriter Header(MAX_BUNCH_HEAD_BITS);
	Header.WriteBit(0);
	// A bunch that neither opens nor closes spends one bit here instead of two.
	Header.WriteBit(Bunch.bOpen || Bunch.bClose);
	if (Bunch.bOpen || Bunch.bClose)
	{
		Header.WriteBit(Bunch.bOpen);
		Header.WriteBit(Bunch.bClose);
	}
	Header.WriteBit(Bunch.bReliable);
	Header.WriteInt(DWORD(Bunch.ChIndex), MAX_CHANNELS);
	if (Bunch.bReliable)
		Header.WriteInt(DWORD(Bunch.ChSequence), MAX_RELIABLE_SEQUENCE);
	// The receiver needs the type only where the bunch may create the channel, so plain unreliable
	// bunches leave it out and are read as type 0.
	if (Bunch.bReliable || Bunch.bOpen)
		Header.WriteInt(DWORD(Bunch.ChType), MAX_CHANNEL_TYPES);
	// The bound decides how many bits the size takes, so both ends must work with the same
	// MaxPacket.
	Header.WriteInt(DWORD(Bunch.GetNumBits()), DWORD(MaxPacket * 8));
	check(!Header.IsError());

	PreSend(Header.GetNumBits() + Bunch.GetNumBits());
	bAllowMerge = InAllowMerge;
	// Taken after PreSend, which may have flushed and moved on to the next number. With the
	// earlier number, acknowledgements and losses would be matched to the wrong packet.
	Bunch.PacketId = OutPacketId;
	Bunch.Time = Driver->Time;
	// Marks where this bunch begins in the packet, so it too has to follow the possible flush.
	LastStart = FBitWriterMark(Out);
	Out.SerializeBits(Header.GetData(), Header.GetNumBits());
	Out.SerializeBits(Bunch.GetData(), Bunch.GetNumBits());
	PostSend();
	return Bunch.PacketId;
	unguard;
}

void UNetConnection::SendAck(INT AckPacketId, UBOOL FirstTime)
{
	guard(UNetConnection::SendAck);
	if (bNoAcks)
		return;
	// A first acknowledgement is noted in QueuedAcks; FlushNet moves it to ResendAcks and
	// PurgeAcks writes it once more in a later packet. The repeat passes 0 and is not noted again,
	// which ends the cycle and covers the loss of one packet.
	if (FirstTime)
	{
		PurgeAcks();
		QueuedAcks.AddItem(AckPacketId);
	}
	// One flag bit and 14 bits of packet number.
	PreSend(1 + 14);
	Out.WriteBit(1);
	Out.WriteInt(DWORD(AckPacketId), MAX_PACKET_NUMBER);
	// The last bunch no longer lies at the end of the packet.
	bAllowMerge = 0;
	PostSend();
	unguard;
}

void UNetConnection::PurgeAcks()
{
	guard(UNetConnection::PurgeAcks);
	// Taken out first: sending may flush, which adds to ResendAcks.
	TArray<INT> Resend = ResendAcks;
	ResendAcks.Empty();
	for (INT i = 0; i < Resend.Num(); i++)
		SendAck(Resend(i), 0);
	unguard;
}

void UNetConnection::FlushNet()
{
	// Sends the packet being built, if there is one, or an empty one as a keep-alive after a long
	// enough silence. Several senders reach it through PreSend, so it can run in the middle of
	// building a series of bunches.
	guard(UNetConnection::FlushNet);
	check(!Out.IsError());
	bTimeSensitive = 0;
	LastEnd = FBitWriterMark();

	// A connection the transport has not set up cannot hold a packet.
	const UBOOL bCanSend = MaxPacket > 0 && Driver;
	// A server stays silent on its own account until the peer has passed the challenge, unless
	// DisableKSecFix is set; a client may send keep-alives at once.
	const UBOOL bKeepAlive = bCanSend && (Driver->ServerConnection || bChallengePassed || Driver->DisableKSecFix) &&
	                         Driver->Time - LastSendTime > Driver->KeepAliveTime;
	if (bCanSend && (Out.GetNumBits() || bKeepAlive))
	{
		// A keep-alive has no contents but still needs its packet number, which PreSend writes.
		if (!Out.GetNumBits())
			PreSend(0);
		// The 1 marks the end of the contents and zeros fill the byte. With 21 bits written, the
		// mark makes 22 and the padding 24, three bytes; ReceivedRawPacket undoes this.
		Out.WriteBit(1);
		check(!Out.IsError());
		while (Out.GetNumBits() & 7)
			Out.WriteBit(0);
		check(!Out.IsError());

		const INT Count = Out.GetNumBytes();
		SendToTransport(Out.GetData(), Count);
		Driver->NoteBytesOut(Count);

		// The table is a ring of 256: packet 300 uses slot 44, as packet 44 did. The number is
		// stored with the time so that ReceivedAck can tell an overwritten slot.
		const INT Slot = OutPacketId & 255;
		OutLagPacketId[Slot] = OutPacketId;
		OutLagTime[Slot] = Driver->Time;
		OutPacketId++;
		OutPackets++;
		LastSendTime = Driver->Time;
		// The transport's own overhead counts against the bandwidth as well as the packet's bytes.
		QueuedBytes = ClampToInt(SQWORD(QueuedBytes) + Count + PacketOverhead);
		OutBytes = ClampToInt(SQWORD(OutBytes) + Count + PacketOverhead);
		InitOut();
	}

	// The acknowledgements in this packet now wait for their one repeat.
	for (INT i = 0; i < QueuedAcks.Num(); i++)
		ResendAcks.AddItem(QueuedAcks(i));
	QueuedAcks.Empty();
	unguard;
}

void UNetConnection::SendToTransport(const BYTE* Data, INT Count)
{
	guard(UNetConnection::SendToTransport);
	// Each new packet joins the held ones, and each held packet then leaves with an even chance,
	// which mixes the order. Loss is drawn on leaving, so a lost packet is removed from the list
	// just the same.
	if (PktOrder)
	{
		FDelayedPacket& Held = DelayedPackets(DelayedPackets.AddZeroed());
		Held.Data.Add(Count);
		appMemcpy(Held.Data.GetData(), Data, Count);
		// PktLag and its variance are milliseconds: 100 and 20 give a delay between 80 and 120.
		Held.SendTime = GNetSeconds() + 0.001 * (PktLag + (2.0 * NetRand() - 1.0) * PktLagVariance);
		// Walking from the end keeps the indices still to be visited valid after a removal.
		for (INT i = DelayedPackets.Num() - 1; i >= 0; i--)
		{
			if (NetRand() > 0.5)
			{
				if (!PktLoss || NetRand() * 100.0 > PktLoss)
					LowLevelSend(DelayedPackets(i).Data.GetData(), DelayedPackets(i).Data.Num());
				DelayedPackets.Remove(i);
			}
		}
	}
	else if (PktLag)
	{
		if (!PktLoss || NetRand() * 100.0 > PktLoss)
		{
			FDelayedPacket& Held = DelayedPackets(DelayedPackets.AddZeroed());
			Held.Data.Add(Count);
			appMemcpy(Held.Data.GetData(), Data, Count);
			Held.SendTime = GNetSeconds() + 0.001 * (PktLag + (2.0 * NetRand() - 1.0) * PktLagVariance);
		}
	}
	else if (!PktLoss || NetRand() * 100.0 >= PktLoss)
	{
		LowLevelSend(const_cast<BYTE*>(Data), Count);
		// Duplicates are made only here, when neither PktOrder nor PktLag is set.
		if (PktDup && NetRand() * 100.0 < PktDup)
			LowLevelSend(const_cast<BYTE*>(Data), Count);
	}
	unguard;
}

UBOOL UNetConnection::IsNetReady(UBOOL Saturate)
{
	// A negative QueuedBytes is unspent allowance. Saturate leaves just enough for the packet in
	// hand: with 40 bytes built it becomes -40, the sum is 0 and the answer is yes, but one more
	// byte makes it no.
	if (Saturate)
		QueuedBytes = -Out.GetNumBytes();
	return QueuedBytes + Out.GetNumBytes() <= 0;
}

/*-----------------------------------------------------------------------------
    Receiving.
-----------------------------------------------------------------------------*/

void UNetConnection::ReceivedRawPacket(void* InData, INT Count)
{
	guard(UNetConnection::ReceivedRawPacket);
	InBytes = ClampToInt(SQWORD(InBytes) + (Count > 0 ? Count : 0) + PacketOverhead);
	InPackets++;
	if (Count < 1 || !InData)
	{
		ZR_NET_TRACE(TEXT("Received zero-size packet"));
		return;
	}
	const BYTE* Data = static_cast<const BYTE*>(InData);
	BYTE Last = Data[Count - 1];
	// A zero byte holds no terminator, and the shifting loop below would never end on it.
	if (!Last)
	{
		ZR_NET_TRACE(TEXT("Packet missing trailing 1"));
		return;
	}
	// The terminator is the highest 1 bit of the last byte.
	INT BitSize = Count * 8 - 1;
	// For three bytes ending in 0x20 the loop shifts twice, and BitSize goes from 23 to 21: the
	// contents without the terminator.
	while (!(Last & 0x80))
	{
		Last <<= 1;
		BitSize--;
	}
	FBitReader Reader(Data, BitSize);
	ReceivedPacket(Reader);
	unguard;
}

void UNetConnection::ReceivedPacket(FBitReader& Reader)
{
	guard(UNetConnection::ReceivedPacket);
	AssertValid();
	LastReceiveTime = Driver->Time;

	const INT RawId = INT(Reader.ReadInt(MAX_PACKET_NUMBER));
	if (Reader.IsError())
	{
		ZR_NET_TRACE(TEXT("Packet too small"));
		return;
	}
	// The wire carries a wrapped number; it is widened with the newest received number as the
	// reference, so that it can be compared and subtracted.
	const INT PacketId = appNetWiden(RawId, InPacketId, MAX_PACKET_NUMBER);
	if (PacketId > InPacketId)
	{
		// With 10 as the newest number, packet 13 counts 11 and 12 as lost. If 12 arrives later it
		// counts as out of order, and the loss is not taken back.
		InPacketsLost += PacketId - InPacketId - 1;
		InPacketId = PacketId;
	}
	else
		InOutOfOrder++;

	// Late and repeated packets are acknowledged too.
	SendAck(PacketId, 1);

	PacketRefusals = 0;
	bRefusalFlushPending = 0;
	// An item in the packet may close the connection, and the items after it are then left unread.
	while (!Reader.AtEnd() && State != USOCK_Closed)
	{
		const BYTE IsAck = Reader.ReadBit();
		if (Reader.IsError())
		{
			ZR_NET_TRACE(TEXT("Bunch missing ack flag"));
			break;
		}
		if (IsAck)
		{
			guard(ReceivedAck);
			const INT RawAck = INT(Reader.ReadInt(MAX_PACKET_NUMBER));
			if (Reader.IsError())
			{
				ZR_NET_TRACE(TEXT("Bunch missing ack"));
				break;
			}
			if (!ReceivedAck(RawAck))
				break;
			unguard;
		}
		else
		{
			UBOOL bStop = 0;
			ReadBunch(Reader, PacketId, bStop);
			if (bStop)
				break;
		}
	}
	// Refusals of channel opens leave together, once per received packet.
	if (bRefusalFlushPending)
	{
		bRefusalFlushPending = 0;
		FlushNet();
	}
	unguard;
}

UBOOL UNetConnection::ReceivedAck(INT RawAck)
{
	// Returns 0 only after closing the connection. Acknowledgements arrive in rising order apart
	// from the repeats, so a jump means that the packets between were lost.
	guard(UNetConnection::ReceivedAck);
	const INT AckPacketId = appNetWiden(RawAck, OutAckPacketId, MAX_PACKET_NUMBER);
	if (AckPacketId > OutAckPacketId)
	{
		// An acknowledgement of a packet never sent: the peer is not
		// following the protocol.
		if (AckPacketId >= OutPacketId)
		{
			CloseCorrupt(TEXT("acknowledgement of an unsent packet"));
			return 0;
		}
		// If 5 was the last and 8 arrives, 6 and 7 are reported lost to the channels. A later
		// acknowledgement of 6 does not move OutAckPacketId back but still marks its bunches
		// below.
		for (INT NakPacketId = OutAckPacketId + 1; NakPacketId < AckPacketId; NakPacketId++)
		{
			OutPacketsLost++;
			guard(ReceivedVirtualNak);
			ReceivedNak(NakPacketId);
			unguard;
		}
		OutAckPacketId = AckPacketId;
	}

	const INT Slot = AckPacketId & 255;
	// The slot may already belong to a packet 256 numbers later; then no lag is measured.
	if (OutLagPacketId[Slot] == AckPacketId)
	{
		LagCount++;
		LagAcc += FLOAT(Driver->Time - OutLagTime[Slot] - GDeltaTime * 0.5);
	}

	for (INT i = OpenChannels.Num() - 1; i >= 0; i--)
	{
		// ReceivedAcks may take channels out of the list, so the index is checked again on each
		// step.
		if (i >= OpenChannels.Num())
			continue;
		UChannel* Channel = OpenChannels(i);
		for (FOutBunch* Bunch = Channel->OutRec; Bunch; Bunch = Bunch->Next)
			if (Bunch->PacketId == AckPacketId)
			{
				Bunch->ReceivedAck = 1;
				if (Bunch->bOpen)
					Channel->OpenAcked = 1;
			}
		// Also catches an opening bunch that is not kept in OutRec.
		if (Channel->OpenPacketId == AckPacketId)
			Channel->OpenAcked = 1;
		Channel->ReceivedAcks();
	}
	return 1;
	unguard;
}

void UNetConnection::ReadBunch(FBitReader& Reader, INT PacketId, UBOOL& bStop)
{
	// Reads one bunch and hands it to its channel. bStop tells ReceivedPacket to give up the rest
	// of the packet; a plain return skips only this bunch, as the reader already stands behind it.
	guard(UNetConnection::ReadBunch);
	const INT StartPos = Reader.GetPosBits();
	FInBunch Bunch(this);
	INT BunchDataBits = 0;
	{
		guard(BunchHeader);
		const BYTE bControl = Reader.ReadBit();
		Bunch.PacketId = PacketId;
		Bunch.bOpen = bControl ? Reader.ReadBit() : 0;
		Bunch.bClose = bControl ? Reader.ReadBit() : 0;
		Bunch.bReliable = Reader.ReadBit();
		Bunch.ChIndex = INT(Reader.ReadInt(MAX_CHANNELS));
		// Widened against the channel's last reliable sequence, so that the test for outdated
		// bunches below can compare whole numbers.
		Bunch.ChSequence =
		    Bunch.bReliable
		        ? appNetWiden(INT(Reader.ReadInt(MAX_RELIABLE_SEQUENCE)), InReliable[Bunch.ChIndex], MAX_RELIABLE_SEQUENCE)
		        : 0;
		Bunch.ChType = (Bunch.bReliable || Bunch.bOpen) ? INT(Reader.ReadInt(MAX_CHANNEL_TYPES)) : 0;
		BunchDataBits = INT(Reader.ReadInt(DWORD(MaxPacket * 8)));
		if (Reader.IsError())
		{
			ZR_NET_TRACE(TEXT("Bunch header overflowed"));
			bStop = 1;
			return;
		}
		unguard;
	}
	const INT HeaderPos = Reader.GetPosBits();
	{
		guard(BunchData);
		Bunch.SetData(Reader, BunchDataBits);
		if (Reader.IsError())
		{
			ZR_NET_TRACE(TEXT("Bunch data overflowed (%i %i+%i/%i)"), StartPos, HeaderPos, BunchDataBits,
			         Reader.GetNumBits());
			bStop = 1;
			return;
		}
		unguard;
	}

	const INT ChIndex = Bunch.ChIndex;
	// Until the control channel exists, the only bunch let through is one for index 0 with the
	// control type.
	if (!Channels[ChIndex] && !Channels[0] && (ChIndex != 0 || Bunch.ChType != CHTYPE_Control))
	{
		ZR_NET_TRACE(TEXT("Received bunch before connected"));
		bStop = 1;
		return;
	}
	UChannel* Channel = Channels[ChIndex];
	// A repeat of something already taken is skipped without an error. A sequence that is too
	// early passes on to the channel.
	if (Bunch.bReliable && Bunch.ChSequence <= InReliable[ChIndex])
	{
		ZR_NET_TRACE(TEXT("      Received outdated bunch (Current Sequence %i)"), InReliable[ChIndex]);
		return;
	}
	// Unreliable data may overtake the bunch that opens its channel and is dropped then. A bunch
	// that both opens and closes needs nothing before it and is let through.
	if (!Bunch.bReliable && !(Bunch.bOpen && Bunch.bClose) && (!Channel || Channel->OpenPacketId == INDEX_NONE))
	{
		ZR_NET_TRACE(TEXT("      Received unreliable bunch before open (Current Sequence %i)"), InReliable[ChIndex]);
		return;
	}

	if (!Channel)
	{
		guard(CreateNewChannel);
		// Tested here because the peer chose the type, and CreateChannel would stop the program on
		// an unknown one.
		if (!UChannel::IsKnownChannelType(Bunch.ChType))
		{
			ZR_NET_TRACE(TEXT("Connection unknown channel type (%i)"), Bunch.ChType);
			bStop = 1;
			return;
		}
		Channel = CreateChannel(Bunch.ChType, 0, ChIndex);
		if (!Driver->Notify || !Driver->Notify->NotifyAcceptingChannel(Channel))
		{
			guard(NotifyAcceptingRefused);
			const UBOOL bServer = Driver->ServerConnection == nullptr;
			if (bServer && !bChallengePassed)
			{
				// Before the login a server answers nothing, so that a
				// forged source address cannot be used to reflect traffic.
				appNetDestroyObject(Channel);
			}
			else if (bServer && ++PacketRefusals > MAX_REFUSALS_PER_PACKET)
			{
				appNetDestroyObject(Channel);
				CloseCorrupt(TEXT("too many refused channels"));
				bStop = 1;
				return;
			}
			else
			{
				FOutBunch CloseBunch(Channel, 1);
				// Holds because the channel is new and has no reliable records yet.
				check(!CloseBunch.IsError());
				check(CloseBunch.bClose);
				CloseBunch.bReliable = 1;
				Channel->SendBunch(&CloseBunch, 0);
				// A server gathers its refusals, and ReceivedPacket sends them with one flush, so
				// many opens in one packet do not cause a packet each.
				if (bServer)
					bRefusalFlushPending = 1;
				else
					FlushNet();
				appNetDestroyObject(Channel);
			}
			// Without a control channel the connection cannot go on. After other refusals bStop
			// stays 0 and the next bunch is read.
			if (ChIndex == 0)
			{
				ZR_NET_TRACE(TEXT("Channel 0 create failed"));
				State = USOCK_Closed;
			}
			return;
			unguard;
		}
		unguard;
	}

	if (Bunch.bOpen)
	{
		// The peer opened the channel, so there is no opening of ours to be acknowledged. Setting
		// OpenPacketId lets later unreliable bunches pass the test above.
		Channel->OpenAcked = 1;
		Channel->OpenPacketId = PacketId;
	}

	{
		guard(DispatchDataToChannel);
		Channel->ReceivedRawBunch(Bunch);
		InBunches++;
		unguard;
	}

	// Only a server closes the connection for a critical read error; a client goes on.
	if (!Driver->ServerConnection && Bunch.IsCriticalError() && State != USOCK_Closed)
	{
		GLog->Logf(NAME_DevNetTraffic, TEXT("Received corrupted packet data from client %s.  Disconnecting."),
		           *LowLevelGetRemoteAddress());
		State = USOCK_Closed;
	}
	unguard;
}

void UNetConnection::ReceivedNak(INT NakPacketId)
{
	// Called by ReceivedAck for each number that was skipped. The channels may change the list
	// meanwhile, hence the second check of the index.
	guard(UNetConnection::ReceivedNak);
	for (INT i = OpenChannels.Num() - 1; i >= 0; i--)
	{
		if (i >= OpenChannels.Num())
			continue;
		UChannel* Channel = OpenChannels(i);
		Channel->ReceivedNak(NakPacketId);
		if (Channel->OpenPacketId == NakPacketId)
			Channel->ReceivedAcks();
	}
	unguard;
}

void UNetConnection::CloseCorrupt(const TCHAR* Why)
{
	// Only the state changes here; channels and map stay until Destroy, so callers further up the
	// stack can still use them. A second call does nothing, and Why goes only to the trace.
	guard(UNetConnection::CloseCorrupt);
	if (State == USOCK_Closed)
		return;
	const UBOOL bServer = Driver && !Driver->ServerConnection;
	if (bServer)
		GLog->Logf(NAME_DevNetTraffic, TEXT("Received corrupted packet data from client %s.  Disconnecting."),
		           *LowLevelGetRemoteAddress());
	else
		GLog->Logf(NAME_DevNetTraffic, TEXT("Received corrupted packet data from server %s.  Disconnecting."),
		           *LowLevelGetRemoteAddress());
	ZR_NET_TRACE(TEXT("Corrupt connection: %s"), Why);
	State = USOCK_Closed;
	unguard;
}

BYTE UNetConnection::PacketLossByte(FLOAT MaxLoss)
{
	// Not a number counts as no loss.
	const FLOAT Clamped = MaxLoss > 100.f ? 100.f : MaxLoss >= 0.f ? MaxLoss : 0.f;
	// 250 gives 100, -3 gives 0 and 12.5 gives 12.
	return appTruncByte(Clamped);
}

UBOOL UNetConnection::AllowPeerLog()
{
	enum
	{
		LinesPerSecond = 5
	};
	const DOUBLE Now = Driver ? Driver->Time : 0.0;
	// The window starts at the first line after the old one has run out, and also when the clock
	// has gone back. The sixth line within a window is refused.
	if (Now - PeerLogSecond >= 1.0 || Now < PeerLogSecond)
	{
		PeerLogSecond = Now;
		PeerLogLines = 0;
	}
	return ++PeerLogLines <= LinesPerSecond;
}

/*-----------------------------------------------------------------------------
    Tick.
-----------------------------------------------------------------------------*/

void UNetConnection::Tick()
{
	guard(UNetConnection::Tick);
	AssertValid();

	// Packets held by the simulated lag whose time has come.
	if (PktLag)
	{
		// SendTime was set from the same clock; Driver->Time must not be mixed in.
		const DOUBLE Now = GNetSeconds();
		for (INT i = 0; i < DelayedPackets.Num();)
		{
			if (DelayedPackets(i).SendTime < Now)
			{
				LowLevelSend(DelayedPackets(i).Data.GetData(), DelayedPackets(i).Data.Num());
				// The next entry moves into this index, so i stays as it is.
				DelayedPackets.Remove(i);
			}
			else
				i++;
		}
	}

	FrameTimeSum += GDeltaTime;
	FrameCount++;
	if (FrameTimeSum > 1.0)
	{
		AverageFrameTime = FrameTimeSum / FrameCount;
		FrameTimeSum = 0.0;
		FrameCount = 0;
	}

	// With acknowledgements off none are expected from the peer: everything sent counts as
	// received, and refreshing LastReceiveTime keeps the timeout below from firing.
	if (bNoAcks)
	{
		LastReceiveTime = Driver->Time;
		for (INT i = OpenChannels.Num() - 1; i >= 0; i--)
		{
			if (i >= OpenChannels.Num())
				continue;
			UChannel* Channel = OpenChannels(i);
			for (FOutBunch* Bunch = Channel->OutRec; Bunch; Bunch = Bunch->Next)
				Bunch->ReceivedAck = 1;
			Channel->OpenAcked = 1;
			Channel->ReceivedAcks();
		}
	}

	if (Driver->Time - StatUpdateTime > StatPeriod)
	{
		guard(UpdateStats);
		// Turns totals into rates per second: 6000 bytes over 2 seconds give 3000.
		const FLOAT F = FLOAT(1.0 / (Driver->Time - StatUpdateTime));
		InRate = InBytes * F;
		OutRate = OutBytes * F;
		InPacketRate = InPackets * F;
		OutPacketRate = OutPackets * F;
		InBunchRate = InBunches * F;
		OutBunchRate = OutBunches * F;
		// Lost packets are not among those received and are added to the divisor: a rate of 95
		// with 5 lost gives 5 percent. Outgoing packets were counted when sent, so their losses
		// are already included. The minimum of 1 prevents a division by zero.
		const FLOAT InDiv = InPacketRate + InPacketsLost > 1.f ? InPacketRate + InPacketsLost : 1.f;
		const FLOAT OutDiv = OutPacketRate > 1.f ? OutPacketRate : 1.f;
		InLoss = 100.f * InPacketsLost / InDiv;
		OutLoss = 100.f * OutPacketsLost / OutDiv;
		InOrderRate = InOutOfOrder * F;
		// A period without a measured lag keeps the previous average.
		if (LagCount)
			AvgLag = LagAcc / LagCount;
		BestLag = AvgLag;

		if (Actor)
		{
			const FLOAT MaxLoss = InLoss > OutLoss ? InLoss : OutLoss;
			// At 2600, 10 percent loss and 0.2 s lag give 0.32 and 2340, which is good. At 25
			// percent the first sum is only 0.5, but 1950 falls below 2000, which is not.
			const UBOOL bGood = bNoAcks || (MaxLoss * 0.012f + BestLag <= 0.8f && NetSpeed * (1.f - MaxLoss / 100.f) >= 2000.f);
			appPlayerNetStatus(this, InPacketRate < 2.f || !bGood, PacketLossByte(MaxLoss));
		}

		LagAcc = 0.f;
		LagCount = 0;
		InPacketsLost = OutPacketsLost = 0;
		InPackets = OutPackets = 0;
		InBunches = OutBunches = 0;
		InBytes = OutBytes = 0;
		InOutOfOrder = 0;
		StatUpdateTime = Driver->Time;
		unguard;
	}

	// Bandwidth: the allowance not spent carries over for at most two ticks.
	{
		const DOUBLE Elapsed = Driver->Time - LastTickTime;
		const FLOAT Budget = FLOAT(NetSpeed * Elapsed);
		LastTickTime = Driver->Time;
		// Sending adds to QueuedBytes and time takes away. At 2600 a tick of 0.125 s pays off 325
		// bytes: 500 becomes 175, still not ready, and the next idle tick makes it -150. The floor
		// at this rate is -650.
		QueuedBytes = ClampToInt(SQWORD(QueuedBytes) - appTrunc(Budget));
		const SQWORD Floor = -2LL * appTrunc(Budget);
		if (QueuedBytes < Floor)
			QueuedBytes = ClampToInt(Floor);
	}

	FLOAT Timeout = Driver->InitialConnectTimeout;
	// The initial connect timeout also stays in force for an open connection without an Actor and
	// for the remaining timeout kinds.
	if (State != USOCK_Pending && Actor)
	{
		const EPlayerTimeout Kind = appPlayerTimeoutKind(this);
		if (Kind == PLAYERTIMEOUT_Dying)
			Timeout = 2.f;
		else if (Kind == PLAYERTIMEOUT_Normal)
			Timeout = Driver->ConnectionTimeout;
	}
	const FLOAT Elapsed = FLOAT(Driver->Time - LastReceiveTime);
	if (Elapsed > Timeout)
	{
		if (State != USOCK_Closed)
			GLog->Logf(NAME_DevNet, TEXT("Connection timed out after %f seconds (%f)"), Timeout, Elapsed);
		State = USOCK_Closed;
	}
	else
	{
		// A channel may remove itself or others during its Tick, so the index is checked before
		// use.
		for (INT i = OpenChannels.Num() - 1; i >= 0; i--)
			if (i < OpenChannels.Num())
				OpenChannels(i)->Tick();
		// A control channel that carried reliable bunches and is now gone means the connection has
		// ended. One not yet opened has both counters at zero and does not close it.
		if (!Channels[0] && (OutReliable[0] || InReliable[0]))
			State = USOCK_Closed;
	}

	// A download in progress (a finished one waits for its owner).
	if (UDownload* Current = Cast<UDownload>(Download))
	{
		guard(TickDownload);
		if (!Current->bFinished)
			Current->Tick();
		unguard;
	}

	// Repeats go in before the flush so that they can share its packet. SendAck leaves
	// bTimeSensitive alone, so a packet holding only acknowledgements can wait here for
	// KeepAliveTime.
	PurgeAcks();
	if (bTimeSensitive || Driver->Time - LastSendTime > Driver->KeepAliveTime)
		FlushNet();
	unguard;
}
