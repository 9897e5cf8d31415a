// Channels: opening and closing on the wire, reliable numbering, resending
// on negative acknowledgements, in-order delivery; and the control channel,
// which carries text lines.
#include "Engine.h"

IMPLEMENT_CLASS(UChannel)
IMPLEMENT_CLASS(UControlChannel)

UClass* UChannel::ChannelClasses[MAX_CHANNEL_TYPES] = {};

namespace
{

// What an early bunch costs the connection's early-queue allowance.
INT EarlyBunchBytes(const FInBunch& Bunch)
{
	return Bunch.GetNumBytes() + INT(sizeof(FInBunch));
}

// Unlinks and frees the first unacknowledged record of a channel; the
// connection forgets it as the bunch a next one could merge into.
void ReleaseFirstRecord(UChannel& Channel)
{
	FOutBunch* Release = Channel.OutRec;
	Channel.OutRec = Release->Next;
	if (Channel.Connection->LastOutBunch == Release)
	{
		Channel.Connection->LastOutBunch = nullptr;
		Channel.Connection->bAllowMerge = 0;
	}
	delete Release;
	Channel.NumOutRec--;
}

// The early-queue allowance of a connection: some seconds of the fastest
// rate a client may ask for.
INT EarlyQueueLimit(UNetConnection* Connection)
{
	const INT Rate = Connection->Driver && Connection->Driver->MaxClientRate > 0 ? Connection->Driver->MaxClientRate : 15000;
	const SQWORD Limit = SQWORD(Rate) * EARLY_QUEUE_SECONDS;
	return Limit > 2147483647LL ? 2147483647 : INT(Limit);
}
} // namespace

/*-----------------------------------------------------------------------------
    UChannel.
-----------------------------------------------------------------------------*/

UBOOL UChannel::IsKnownChannelType(INT Type)
{
	return Type >= 0 && Type < MAX_CHANNEL_TYPES && ChannelClasses[Type] != nullptr;
}

void UChannel::Init(UNetConnection* InConnection, INT InChIndex, UBOOL InOpenedLocally)
{
	guard(UChannel::Init);
	Connection = InConnection;
	ChIndex = InChIndex;
	OpenedLocally = InOpenedLocally;
	OpenPacketId = INDEX_NONE;
	NegotiatedVersion = InConnection->NegotiatedVersion;
	unguard;
}

void UChannel::SetClosingFlag()
{
	Closing = 1;
}

void UChannel::Close()
{
	guard(UChannel::Close);
	check(Connection->Channels[ChIndex] == this);
	if (!Closing && (Connection->State == USOCK_Open || Connection->State == USOCK_Pending))
	{
		FOutBunch CloseBunch(this, 1);
		check(!CloseBunch.IsError());
		check(CloseBunch.bClose);
		CloseBunch.bReliable = 1;
		SendBunch(&CloseBunch, 0);
	}
	unguard;
}

FString UChannel::Describe()
{
	return FString(TEXT("State=")) + (Closing ? TEXT("closing") : TEXT("open"));
}

UBOOL UChannel::RouteDestroy()
{
	guard(UChannel::RouteDestroy);
	if (Connection && (Connection->GetFlags() & RF_Unreached))
	{
		ClearFlags(RF_Destroyed);
		if (Connection->ConditionalDestroy())
			return 1;
		SetFlags(RF_Destroyed);
	}
	return 0;
	unguard;
}

void UChannel::Destroy()
{
	guard(UChannel::Destroy);
	if (RouteDestroy())
		return;
	// A channel that never joined a connection has nothing to take apart.
	if (Connection)
	{
		check(Connection->Channels[ChIndex] == this);
		while (OutRec)
			ReleaseFirstRecord(*this);
		while (InQueue)
		{
			FInBunch* Release = InQueue;
			InQueue = InQueue->Next;
			Connection->EarlyQueueBytes -= EarlyBunchBytes(*Release);
			delete Release;
		}
		NumInQueue = 0;
		const INT Removed = Connection->OpenChannels.RemoveItem(this);
		check(Removed == 1);
		Connection->Channels[ChIndex] = nullptr;
		Connection = nullptr;
	}
	UObject::Destroy();
	unguard;
}

INT UChannel::MaxSendBytes()
{
	const INT OutBits = Connection->Out.GetNumBits();
	const INT Bits = Connection->MaxPacket * 8 - OutBits - (OutBits ? 65 : MAX_BUNCH_OVERHEAD_BITS);
	return Bits > 0 ? Bits / 8 : 0;
}

UBOOL UChannel::IsNetReady(UBOOL Saturate)
{
	if (NumOutRec >= RELIABLE_BUFFER - 1)
		return 0;
	return Connection->IsNetReady(Saturate);
}

void UChannel::AssertInSequenced()
{
	for (FInBunch* In = InQueue; In && In->Next; In = In->Next)
		check(In->Next->ChSequence > In->ChSequence);
}

INT UChannel::SendBunch(FOutBunch* Bunch, UBOOL Merge)
{
	guard(UChannel::SendBunch);
	check(!Closing);
	check(Connection->Channels[ChIndex] == this);
	check(!Bunch->IsError());

	// The first bunch of a channel opened here opens it.
	if (OpenPacketId == INDEX_NONE && OpenedLocally)
	{
		Bunch->bOpen = 1;
		bTemporary = !Bunch->bReliable;
	}
	check(!bTemporary || !Bunch->bReliable);

	// Merge with the previous bunch of this channel when it is the last
	// thing in the packet being built.
	FOutBunch* Record = nullptr;
	UBOOL bMerged = 0;
	UNetConnection* C = Connection;
	if (Merge && C->LastOut.ChIndex == Bunch->ChIndex && C->bAllowMerge && C->LastEnd.GetNumBits() &&
	    C->LastEnd.GetNumBits() == C->Out.GetNumBits() &&
	    C->Out.GetNumBytes() + Bunch->GetNumBytes() + 9 <= C->MaxPacket)
	{
		check(!C->LastOut.IsError());
		C->LastOut.SerializeBits(Bunch->GetData(), Bunch->GetNumBits());
		C->LastOut.bReliable |= Bunch->bReliable;
		C->LastOut.bOpen |= Bunch->bOpen;
		C->LastOut.bClose |= Bunch->bClose;
		Record = C->LastOutBunch;
		Bunch = &C->LastOut;
		check(!Bunch->IsError());
		C->LastStart.Pop(C->Out);
		C->OutBunches--;
		bMerged = 1;
	}

	FOutBunch* ToSend = Bunch;
	if (Bunch->bReliable)
	{
		if (bMerged && Record)
		{
			// The merged bunch replaces its queued record in place.
			FOutBunch* Next = Record->Next;
			*Record = *Bunch;
			Record->Next = Next;
		}
		else
		{
			check(NumOutRec < RELIABLE_BUFFER - 1 + Bunch->bClose);
			Bunch->ChSequence = ++C->OutReliable[ChIndex];
			NumOutRec++;
			Record = new FOutBunch(*Bunch);
			Record->Next = nullptr;
			FOutBunch** Tail = &OutRec;
			while (*Tail)
				Tail = &(*Tail)->Next;
			*Tail = Record;
		}
		C->LastOutBunch = Record;
		ToSend = Record;
	}
	else
		C->LastOutBunch = nullptr;

	ToSend->ReceivedAck = 0;
	const INT PacketId = C->SendRawBunch(*ToSend, 1);
	if (OpenPacketId == INDEX_NONE && OpenedLocally)
		OpenPacketId = PacketId;
	if (ToSend->bClose)
		SetClosingFlag();
	C->LastOut = *ToSend;
	C->LastEnd = FBitWriterMark(C->Out);
	return PacketId;
	unguard;
}

void UChannel::ReceivedRawBunch(FInBunch& Bunch)
{
	guard(UChannel::ReceivedRawBunch);
	check(Connection->Channels[ChIndex] == this);
	if (Bunch.bReliable && Bunch.ChSequence != Connection->InReliable[ChIndex] + 1)
	{
		guard(QueueIt);
		// The connection drops old sequence numbers before they get here.
		if (Bunch.ChSequence <= Connection->InReliable[ChIndex])
			return;
		ZR_NET_TRACE(TEXT("      Queuing bunch with unreceived dependency"));
		FInBunch** InPtr = &InQueue;
		for (; *InPtr; InPtr = &(*InPtr)->Next)
		{
			if ((*InPtr)->ChSequence == Bunch.ChSequence)
				return; // already queued
			if ((*InPtr)->ChSequence > Bunch.ChSequence)
				break;
		}
		// A sender holds at most 128 unacknowledged bunches (the last one
		// closing), one of them missing here, so no more than 127 can wait;
		// a 128th means a broken or hostile peer. The byte allowance
		// bounds what a connection keeps for a peer that skips sequences.
		const INT Bytes = EarlyBunchBytes(Bunch);
		if (NumInQueue >= RELIABLE_BUFFER - 1)
		{
			Connection->CloseCorrupt(TEXT("too many early bunches"));
			return;
		}
		if (SQWORD(Connection->EarlyQueueBytes) + Bytes > EarlyQueueLimit(Connection))
		{
			Connection->CloseCorrupt(TEXT("early bunches over their allowance"));
			return;
		}
		FInBunch* Copy = new FInBunch(Bunch);
		Copy->Next = *InPtr;
		*InPtr = Copy;
		NumInQueue++;
		Connection->EarlyQueueBytes += Bytes;
		AssertInSequenced();
		unguard;
		return;
	}

	{
		guard(Direct);
		if (ReceivedSequencedBunch(Bunch))
			return;
		unguard;
	}
	{
		guard(ReleaseQueued);
		while (InQueue && InQueue->ChSequence == Connection->InReliable[ChIndex] + 1)
		{
			ZR_NET_TRACE(TEXT("      Unleashing queued bunch"));
			FInBunch* Release = InQueue;
			InQueue = InQueue->Next;
			NumInQueue--;
			Connection->EarlyQueueBytes -= EarlyBunchBytes(*Release);
			const UBOOL bDestroyed = ReceivedSequencedBunch(*Release);
			delete Release;
			if (bDestroyed)
				return;
			AssertInSequenced();
		}
		unguard;
	}
	unguard;
}

UBOOL UChannel::ReceivedSequencedBunch(FInBunch& Bunch)
{
	guard(UChannel::ReceivedSequencedBunch);
	if (Bunch.bReliable)
		Connection->InReliable[ChIndex] = Bunch.ChSequence;
	if (!Closing)
	{
		const DWORD Start = appCycles();
		ReceivedBunch(Bunch);
		GStats.AddDword(GEngineStats.STATS_Game_Unused, appCycles() - Start);
		// The receiver may have taken the channel down.
		if (!Connection)
			return 1;
	}
	if (Bunch.bClose)
	{
		if (InQueue)
			ZR_NET_TRACE(TEXT("Close Anomaly %i / %i"), Bunch.ChSequence, InQueue->ChSequence);
		GLog->Logf(NAME_DevNetTraffic, TEXT("      Channel %i got close-notify"), ChIndex);
		appNetDestroyObject(this);
		return 1;
	}
	return 0;
	unguard;
}

void UChannel::ReceivedAcks()
{
	guard(UChannel::ReceivedAcks);
	check(Connection->Channels[ChIndex] == this);
	for (FOutBunch* Out = OutRec; Out && Out->Next; Out = Out->Next)
		check(Out->Next->ChSequence > Out->ChSequence);

	UBOOL bDoClose = 0;
	while (OutRec && OutRec->ReceivedAck)
	{
		bDoClose |= OutRec->bClose;
		ReleaseFirstRecord(*this);
	}
	if (bDoClose || (bTemporary && OpenAcked))
	{
		check(!OutRec);
		appNetDestroyObject(this);
	}
	unguard;
}

void UChannel::ReceivedNak(INT NakPacketId)
{
	guard(UChannel::ReceivedNak);
	for (FOutBunch* Out = OutRec; Out; Out = Out->Next)
		if (Out->PacketId == NakPacketId && !Out->ReceivedAck)
		{
			check(Out->bReliable);
			ZR_NET_TRACE(TEXT("      Channel %i nak; resending %i..."), Out->ChIndex, Out->ChSequence);
			Connection->SendRawBunch(*Out, 0);
		}
	unguard;
}

void UChannel::Tick()
{
	guard(UChannel::Tick);
	// Only the handshake on channel 0 is resent on a timer; everything else
	// waits for negative acknowledgements.
	if (ChIndex == 0 && !OpenAcked)
		for (FOutBunch* Out = OutRec; Out; Out = Out->Next)
			if (!Out->ReceivedAck && FLOAT(Connection->Driver->Time - Out->Time) > 1.f)
			{
				ZR_NET_TRACE(TEXT("Channel %i ack timeout; resending %i..."), ChIndex, Out->ChSequence);
				check(Out->bReliable);
				Connection->SendRawBunch(*Out, 0);
			}
	unguard;
}

/*-----------------------------------------------------------------------------
    UControlChannel.
-----------------------------------------------------------------------------*/

void UControlChannel::StaticConstructor()
{
	guard(UControlChannel::StaticConstructor);
	ChannelClasses[CHTYPE_Control] = GetClass();
	ChType = CHTYPE_Control;
	unguard;
}

void UControlChannel::Init(UNetConnection* InConnection, INT InChIndex, UBOOL InOpenedLocally)
{
	UChannel::Init(InConnection, InChIndex, InOpenedLocally);
}

void UControlChannel::Destroy()
{
	guard(UControlChannel::Destroy);
	if (RouteDestroy())
		return;
	if (Connection)
		check(Connection->Channels[ChIndex] == this);
	UChannel::Destroy();
	unguard;
}

FString UControlChannel::Describe()
{
	return FString(TEXT("Text ")) + UChannel::Describe();
}

void UControlChannel::ReceivedBunch(FInBunch& Bunch)
{
	guard(UControlChannel::ReceivedBunch);
	check(!Closing);
	const DWORD Start = appCycles();
	while (Connection)
	{
		FString Text;
		Bunch << Text;
		if (Bunch.IsError())
			break;
		UNetDriver* Driver = Connection->Driver;
		if (Driver && Driver->Notify)
			Driver->Notify->NotifyReceivedText(Connection, *Text);
	}
	GStats.AddDword(GEngineStats.STATS_Net_ControlTime, appCyclesSince(Start));
	unguard;
}

void UControlChannel::Serialize(const TCHAR* Text, EName /*Event*/)
{
	guard(UControlChannel::Serialize);
	// Nothing more may be sent once the closing bunch has gone.
	if (Closing || !Connection)
		return;
	FOutBunch Bunch(this, 0);
	Bunch.bReliable = 1;
	FString Line(Text);
	Bunch << Line;
	if (Bunch.IsError())
		GLog->Logf(NAME_DevNetTraffic, TEXT("Control channel bunch overflowed"));
	else
		SendBunch(&Bunch, 1);
	unguard;
}
