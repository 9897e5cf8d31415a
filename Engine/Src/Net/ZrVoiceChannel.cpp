// The voice channel: talker records, the server's announcing and forwarding
// of voice packets, and the client's playing of them.
//
// Every bunch comes from a peer: a packet that breaks the protocol (a status
// type this side does not take, a talker without a record, a slot that is
// taken, an acknowledgement that was not awaited, a voice packet that is not
// the sending client's own, a short bunch) drops the rest of its bunch with
// one warning. The server forwards a talker's packets at most at twice its
// codec's packet rate: 63 listeners and two script events for each make a
// flood otherwise.
#include "Engine.h"

IMPLEMENT_CLASS(UVoiceChannel)

FVoiceInfo* FVoiceInfo::Make(INT Codec, INT PlayerID, INT PacketSize, DWORD VoiceFlags, BYTE VoiceIndex)
{
	FVoiceInfo* Info = new FVoiceInfo;
	Info->Codec = Codec;
	Info->PlayerID = PlayerID;
	Info->PacketSize = PacketSize;
	Info->VoiceFlags = VoiceFlags;
	Info->VoiceIndex = VoiceIndex;
	// The buffer starts zeroed. Without a positive size it stays null, which SendVoicePacket and
	// ReceivedBunch both test for.
	Info->PacketData = PacketSize > 0 ? new BYTE[PacketSize]() : nullptr;
	return Info;
}

// Accepts null. The caller clears its own VoiceInfos slot; VoiceSound is a UObject and is not
// deleted here.
void FVoiceInfo::Free(FVoiceInfo* Info)
{
	if (!Info)
		return;
	delete[] Info->PacketData;
	delete Info;
}

// Follows the driver's Notify to the level, engine and client, and gives the first viewport's
// controller, or null if a link is absent, as on a server without viewports.
APlayerController* appLocalPlayerController(UNetDriver* Driver)
{
	ULevel* Level = Driver && Driver->Notify ? Driver->Notify->NotifyGetLevel() : nullptr;
	UClient* Client = Level && Level->Engine ? Level->Engine->Client : nullptr;
	if (!Client || !Client->Viewports.Num() || !Client->Viewports(0))
		return nullptr;
	return Client->Viewports(0)->Actor;
}

namespace
{
// A record of the codec table's shape: codec 1 or 2 with its own packet
// size, an index below VOICE_MAX_CHATTERS.
UBOOL IsValidRecord(const FVoiceInfo& Info)
{
	// The codec is tested before it indexes the size table. The size must match that table, so a
	// peer cannot choose how much Make allocates.
	return Info.VoiceIndex < VOICE_MAX_CHATTERS && appIsVoiceCodec(Info.Codec) &&
	       Info.PacketSize == UAudioSubsystem::CodecPacketSize[CODEC_TO_INDEX(Info.Codec)];
}

// Seconds between two warnings about dropped forwards of one talker.
constexpr DOUBLE DROP_LOG_SECONDS = 60.0;
} // namespace

void UVoiceChannel::StaticConstructor()
{
	guard(UVoiceChannel::StaticConstructor);
	ChannelClasses[CHTYPE_Voice] = GetClass();
	ChType = CHTYPE_Voice;
	unguard;
}

void UVoiceChannel::Init(UNetConnection* InConnection, INT InChIndex, UBOOL InOpenedLocally)
{
	guard(UVoiceChannel::Init);
	UChannel::Init(InConnection, InChIndex, InOpenedLocally);
	// 255 stands for "no index yet": it fails the tests against VOICE_MAX_CHATTERS that come
	// before an array is indexed.
	VoiceIndex = 255;
	ForwardBudget = 0.f;
	// A negative BudgetTime makes TakeForward start with a full budget, and the distant
	// DropLogTime lets the first drop be logged at once.
	BudgetTime = -1.0;
	DroppedForwards = 0;
	DropLogTime = -1.e9;
	for (INT i = 0; i < VOICE_MAX_CHATTERS; i++)
		ReceivedPackets[i] = 0;
	unguard;
}

// Takes the talker out of the driver's shared tables. A server first tells the listeners, then
// clears the acknowledgements, then frees the record; the order matters because the message needs
// both the record and the old entries.
void UVoiceChannel::Destroy()
{
	guard(UVoiceChannel::Destroy);
	if (RouteDestroy())
		return;
	UNetDriver* Driver = Connection ? Connection->Driver : nullptr;
	// Another voice channel may be the registered one, and its pointer must survive.
	if (Connection && Connection->VoiceChannel == this)
		Connection->VoiceChannel = nullptr;
	if (Driver && VoiceIndex < VOICE_MAX_CHATTERS)
	{
		FVoiceInfo* Info = Driver->VoiceInfos[VoiceIndex];
		if (!Driver->ServerConnection)
		{
			// The talker leaves every listener that knew it.
			if (Info)
				for (INT i = 0; i < Driver->ClientConnections.Num(); i++)
				{
					UNetConnection* Other = Driver->ClientConnections(i);
					UVoiceChannel* Listener = Other ? Other->VoiceChannel : nullptr;
					if (!Listener || Listener == this || Listener->Closing || Listener->VoiceIndex >= VOICE_MAX_CHATTERS)
						continue;
					// A pending entry counts too: that listener has been sent the announcement and
					// will hold a record. SendStatusPacket refuses a closed entry, so this comes
					// before the map is cleared.
					if (Driver->VoiceAckMap[VoiceIndex][Listener->VoiceIndex] != USOCK_Closed)
						Listener->SendStatusPacket(Info, VOICEPACKET_TalkerLeft);
				}
			// The map is indexed by talker, then listener. This clears the index as a listener and
			// the next loop as a talker, so a later user of the same index starts unannounced to
			// everyone.
			for (INT Talker = 0; Talker < VOICE_MAX_CHATTERS; Talker++)
				Driver->VoiceAckMap[Talker][VoiceIndex] = USOCK_Closed;
			for (INT Listener = 0; Listener < VOICE_MAX_CHATTERS; Listener++)
				Driver->VoiceAckMap[VoiceIndex][Listener] = USOCK_Closed;
		}
		// The server's talker record, or the client's own: both live as long
		// as the channel.
		FVoiceInfo::Free(Info);
		// The driver's own Destroy frees what is left in these slots, so a stale pointer here
		// would be freed twice.
		Driver->VoiceInfos[VoiceIndex] = nullptr;
	}
	VoiceIndex = 255;
	UChannel::Destroy();
	unguard;
}

// The record is not a UObject, so its sound is reported here to archives that neither load nor
// save, such as the garbage collector's.
void UVoiceChannel::Serialize(FArchive& Ar)
{
	guard(UVoiceChannel::Serialize);
	UChannel::Serialize(Ar);
	if (!Ar.IsLoading() && !Ar.IsSaving() && Connection && Connection->Driver && VoiceIndex < VOICE_MAX_CHATTERS)
		if (FVoiceInfo* Info = Connection->Driver->VoiceInfos[VoiceIndex])
			Ar << *reinterpret_cast<UObject**>(&Info->VoiceSound);
	unguard;
}

// Writes the talker's index and the raw packet, with no length: the receiver takes the size from
// its record, so the talker must have been announced first. The bunch is not marked reliable, so a
// lost packet stays lost.
void UVoiceChannel::SendVoicePacket(FVoiceInfo* VoiceInfo)
{
	guard(UVoiceChannel::SendVoicePacket);
	if (!VoiceInfo || !VoiceInfo->PacketData || Closing || !Connection || VoiceInfo->VoiceIndex >= VOICE_MAX_CHATTERS)
		return;
	FOutBunch Bunch(this, 0);
	// The first byte tells the two kinds of entry apart: below VOICE_MAX_CHATTERS it is a talker's
	// index, from there up a status type.
	BYTE Type = VoiceInfo->VoiceIndex;
	Bunch << Type;
	Bunch.Serialize(VoiceInfo->PacketData, VoiceInfo->PacketSize);
	if (!Bunch.IsError())
		SendBunch(&Bunch, 1);
	unguard;
}

// Sends a talker's record with a status type and, on a server, moves the acknowledgement state to
// match. Returns 0 when nothing was sent, and the state is then unchanged.
UBOOL UVoiceChannel::SendStatusPacket(FVoiceInfo* VoiceInfo, INT PacketType)
{
	guard(UVoiceChannel::SendStatusPacket);
	check(PacketType >= VOICE_MAX_CHATTERS);
	if (!VoiceInfo || Closing || !Connection || PacketType > VOICEPACKET_Max)
		return 0;
	UNetDriver* Driver = Connection->Driver;
	const UBOOL bServer = Driver && !Driver->ServerConnection;
	if (bServer)
	{
		// A connection has one registered voice channel; a second one gets no index.
		if (PacketType == VOICEPACKET_ServerIndex && Connection->VoiceChannel && Connection->VoiceChannel != this)
			return 0;
		if (PacketType == VOICEPACKET_NewTalker || PacketType == VOICEPACKET_TalkerLeft)
		{
			if (VoiceInfo->VoiceIndex >= VOICE_MAX_CHATTERS || VoiceIndex >= VOICE_MAX_CHATTERS)
				return 0;
			// A talker is announced only from Closed and withdrawn only from Pending or Open, so
			// neither message is repeated.
			const BYTE Entry = Driver->VoiceAckMap[VoiceInfo->VoiceIndex][VoiceIndex];
			if (PacketType == VOICEPACKET_NewTalker ? Entry != USOCK_Closed : Entry == USOCK_Closed)
				return 0;
		}
	}
	FOutBunch Bunch(this, 0);
	if (Bunch.IsError())
		return 0;
	// While an entry is pending, ForwardVoicePacket sends that listener nothing, so a lost
	// announcement would leave the talker silent there.
	Bunch.bReliable = 1;
	BYTE Type = BYTE(PacketType);
	Bunch << Type << *VoiceInfo;
	if (Bunch.IsError())
		return 0;
	SendBunch(&Bunch, 0);
	if (bServer)
	{
		if (PacketType == VOICEPACKET_ServerIndex)
			Connection->VoiceChannel = this;
		else if (PacketType == VOICEPACKET_NewTalker)
			Driver->VoiceAckMap[VoiceInfo->VoiceIndex][VoiceIndex] = USOCK_Pending;
		else if (PacketType == VOICEPACKET_TalkerLeft)
			Driver->VoiceAckMap[VoiceInfo->VoiceIndex][VoiceIndex] = USOCK_Closed;
	}
	return 1;
	unguard;
}

// Applies one status packet from the peer. A 0 makes ReceivedBunch drop the rest of the bunch.
// Only a client takes the index, new-talker and talker-left types; only a server takes an
// acknowledgement.
UBOOL UVoiceChannel::ReceivedStatusPacket(FVoiceInfo& VoiceInfo, INT PacketType)
{
	guard(UVoiceChannel::ReceivedStatusPacket);
	UNetDriver* Driver = Connection ? Connection->Driver : nullptr;
	if (!Driver || VoiceInfo.VoiceIndex >= VOICE_MAX_CHATTERS)
		return 0;
	const UBOOL bClient = Driver->ServerConnection == Connection;
	const INT Index = VoiceInfo.VoiceIndex;
	switch (PacketType)
	{
	case VOICEPACKET_ServerIndex:
	case VOICEPACKET_NewTalker:
	{
		// A filled slot is refused, not replaced: overwriting it would leak the old record and its
		// buffer. A talker must leave before its index is used again.
		if (!bClient || Driver->VoiceInfos[Index] || !IsValidRecord(VoiceInfo))
			return 0;
		// A client is given its own index once in the life of the channel.
		if (PacketType == VOICEPACKET_ServerIndex && (Connection->VoiceChannel || VoiceIndex != 255))
			return 0;
		// The record passed in is a local of ReceivedBunch, so the slot gets a heap copy with a
		// packet buffer of its own.
		FVoiceInfo* Info =
		    FVoiceInfo::Make(VoiceInfo.Codec, VoiceInfo.PlayerID, VoiceInfo.PacketSize, VoiceInfo.VoiceFlags, BYTE(Index));
		Driver->VoiceInfos[Index] = Info;
		// The client's own index needs no answer. Another talker is acknowledged, which is what
		// lets the server start sending that talker's packets.
		if (PacketType == VOICEPACKET_ServerIndex)
		{
			VoiceIndex = BYTE(Index);
			Connection->VoiceChannel = this;
		}
		else
			SendStatusPacket(Info, VOICEPACKET_TalkerAck);
		return 1;
	}
	case VOICEPACKET_TalkerLeft:
	{
		FVoiceInfo* Info = Driver->VoiceInfos[Index];
		// The client's own record goes with its channel, not with a 130.
		if (!bClient || !Info || Index == VoiceIndex)
			return 0;
		// The buffer goes first, so PlayVoicePacket sees a record with null PacketData; the record
		// itself must live until that call returns.
		delete[] Info->PacketData;
		Info->PacketData = nullptr;
		if (USound::Audio && Info->VoiceSound)
			USound::Audio->PlayVoicePacket(Info);
		delete Info;
		Driver->VoiceInfos[Index] = nullptr;
		return 1;
	}
	case VOICEPACKET_TalkerAck:
	{
		// Only an awaited acknowledgement counts. If talker 3 was announced to listener 5, entry
		// [3][5] is Pending and becomes Open here; a second acknowledgement is refused.
		if (bClient || VoiceIndex >= VOICE_MAX_CHATTERS || Driver->VoiceAckMap[Index][VoiceIndex] != USOCK_Pending)
			return 0;
		Driver->VoiceAckMap[Index][VoiceIndex] = USOCK_Open;
		return 1;
	}
	default:
		return 0;
	}
	unguard;
}

// Decides whether Listener hears this channel's speaker. It runs script, so callers must look up
// their pointers again afterwards. It also rewrites the proximity flag in the talker's shared
// record, so the packet has to go out before the next listener is tested.
UBOOL UVoiceChannel::AllowVoiceTransmission(APlayerController* Listener, FVoiceInfo* VoiceInfo)
{
	guard(UVoiceChannel::AllowVoiceTransmission);
	if (!VoiceInfo)
		return 0;
	VoiceInfo->VoiceFlags &= ~VOICE_Proximity;
	APlayerController* Speaker = Connection ? Connection->Actor : nullptr;
	if (!Speaker || !Listener || Speaker == Listener)
		return 0;
	if (!Speaker->PlayerReplicationInfo || !Listener->PlayerReplicationInfo)
		return 0;
	// The override skips the listener's chat manager, the room and the distance.
	if (Speaker->SpeakerOverride)
		return 1;
	// ReturnValue starts at 0, so an event that sets nothing refuses the voice.
	if (Listener->ChatManager)
	{
		APlayerChatManagerEvents::AcceptVoice_Parms Parms{Speaker->PlayerReplicationInfo, 0};
		appSendActorEvent(Listener->ChatManager, ENGINE_AcceptVoice, &Parms, 0);
		if (!Parms.ReturnValue)
			return 0;
	}
	// The events may have changed the speaker and the listener.
	AVoiceChatRoom* Room = Speaker->ActiveRoom;
	if (!Room || !Listener->PlayerReplicationInfo)
		return 0;
	{
		AVoiceChatRoomEvents::IsMember_Parms Parms{Listener->PlayerReplicationInfo, 0, 0};
		appSendActorEvent(Room, ENGINE_IsMember, &Parms, 0);
		if (!Parms.ReturnValue)
			return 0;
	}
	// IsMember is script too: its answer holds only if the speaker is still in that room and the
	// room still exists.
	if (Speaker->ActiveRoom != Room || Room->IsPendingKill())
		return 0;
	// Members of a room with an index of 0 or more hear each other at any distance; a negative
	// index goes on to the range test.
	if (Room->RoomIndex >= 0)
		return 1;
	// Heard by proximity.
	APawn* SpeakerPawn = Speaker->Pawn;
	APawn* ListenerPawn = Listener->Pawn;
	if (!SpeakerPawn || !ListenerPawn || !Speaker->VoiceReplicationInfo)
		return 0;
	const FLOAT Range = Speaker->VoiceReplicationInfo->ProximityRange;
	const FLOAT Distance = (SpeakerPawn->Location - ListenerPawn->Location).Size();
	// Written as a negation so that a distance or range that is not a number refuses.
	if (!(Distance <= Range))
		return 0;
	VoiceInfo->VoiceFlags |= VOICE_Proximity;
	return 1;
	unguard;
}

// Spends one forward from the talker's budget, or counts a drop. It is charged once per packet,
// however many listeners there are. Connection and its driver must not be null.
UBOOL UVoiceChannel::TakeForward(FVoiceInfo* VoiceInfo)
{
	UNetDriver* Driver = Connection->Driver;
	const DOUBLE Now = Driver->Time;
	// Twice the codec's packet rate, with a second's worth of burst.
	const INT PacketTime = UAudioSubsystem::CodecPacketTime[CODEC_TO_INDEX(VoiceInfo->Codec)];
	// PacketTime is in milliseconds: 20 ms means 50 packets a second, so the rate is 100. A codec
	// without a time gets 100 as well.
	const FLOAT Rate = PacketTime > 0 ? 2000.f / PacketTime : 100.f;
	// The first packet, or a clock that went back, starts again with a full budget.
	if (BudgetTime < 0.0 || Now < BudgetTime)
	{
		BudgetTime = Now;
		ForwardBudget = Rate;
	}
	// At a rate of 100, a quarter of a second adds 25 forwards.
	ForwardBudget = ForwardBudget + FLOAT(Now - BudgetTime) * Rate;
	if (ForwardBudget > Rate)
		ForwardBudget = Rate;
	BudgetTime = Now;
	if (ForwardBudget >= 1.f)
	{
		ForwardBudget -= 1.f;
		return 1;
	}
	DroppedForwards++;
	// The logged count is the total since the channel was set up, not since the last warning.
	if (Now - DropLogTime >= DROP_LOG_SECONDS)
	{
		DropLogTime = Now;
		GLog->Logf(NAME_Warning, TEXT("Voice: talker %i sends faster than its codec; %i packets dropped"),
		           INT(VoiceIndex), DroppedForwards);
	}
	return 0;
}

// Offers one packet to each client allowed to hear it. A listener that does not know the talker
// yet gets the announcement in place of the packet.
void UVoiceChannel::ForwardVoicePacket(FVoiceInfo* VoiceInfo)
{
	guard(UVoiceChannel::ForwardVoicePacket);
	UNetDriver* Driver = Connection->Driver;
	const BYTE Talker = VoiceInfo->VoiceIndex;
	// Counting down means that entries script removes at or above i do not make the loop pass over
	// a connection not yet visited.
	for (INT i = Driver->ClientConnections.Num() - 1; i >= 0; i--)
	{
		if (i >= Driver->ClientConnections.Num())
			continue;
		UNetConnection* Other = Driver->ClientConnections(i);
		if (!Other || !Other->VoiceChannel || Other->VoiceChannel->Closing || Other->State == USOCK_Closed)
			continue;
		if (!AllowVoiceTransmission(Other->Actor, VoiceInfo))
			continue;
		// Script ran: the connection list, the listener's channel and this
		// talker's record are looked at again.
		if (Closing || !Connection || Driver->VoiceInfos[Talker] != VoiceInfo)
			return;
		if (i >= Driver->ClientConnections.Num() || Driver->ClientConnections(i) != Other)
			continue;
		UVoiceChannel* Listener = Other->VoiceChannel;
		if (!Listener || Listener->Closing || Listener->VoiceIndex >= VOICE_MAX_CHATTERS)
			continue;
		// The first packet finds Closed and causes the announcement, those that follow find
		// Pending and are skipped, and once the acknowledgement has come Open lets them through.
		const BYTE Entry = Driver->VoiceAckMap[Talker][Listener->VoiceIndex];
		if (Entry == USOCK_Open)
		{
			// A listener whose connection is saturated misses this packet; it is not queued.
			if (Listener->IsNetReady(0))
				Listener->SendVoicePacket(VoiceInfo);
		}
		else if (Entry == USOCK_Closed)
			Listener->SendStatusPacket(VoiceInfo, VOICEPACKET_NewTalker);
	}
	unguard;
}

// A bunch may hold several entries, status and voice mixed, and entries carry no common length.
// Once one cannot be read the start of the next is unknown, so Broken ends the loop.
void UVoiceChannel::ReceivedBunch(FInBunch& Bunch)
{
	guard(UVoiceChannel::ReceivedBunch);
	const DWORD Start = appCycles();
	GStats.AddDword(GEngineStats.STATS_Net_VoiceBunches, 1);
	UNetDriver* Driver = Connection ? Connection->Driver : nullptr;
	const TCHAR* Broken = nullptr;
	while (Driver && !Closing && !Bunch.AtEnd() && !Broken)
	{
		BYTE Type = 0;
		Bunch << Type;
		if (Bunch.IsError())
		{
			Broken = TEXT("short bunch");
			break;
		}
		if (Type >= VOICE_MAX_CHATTERS)
		{
			FVoiceInfo Record;
			Bunch << Record;
			if (Bunch.IsError())
				Broken = TEXT("short record");
			else if (!ReceivedStatusPacket(Record, Type))
				Broken = TEXT("status packet refused");
			continue;
		}
		FVoiceInfo* Info = Driver->VoiceInfos[Type];
		const UBOOL bClient = Driver->ServerConnection == Connection;
		// The packet's length comes from the record, so without one the entry cannot even be
		// skipped.
		if (!Info || !Info->PacketData)
		{
			Broken = TEXT("talker without a record");
			break;
		}
		// A client may send only under the index the server gave it, so it cannot speak as another
		// player.
		if (!bClient && Type != VoiceIndex)
		{
			Broken = TEXT("voice packet of another talker");
			break;
		}
		// Tested before reading, so a cut packet does not overwrite part of the buffer. A packet
		// of 38 bytes needs 304 bits.
		if (Bunch.GetBitsLeft() < Info->PacketSize * 8)
		{
			Broken = TEXT("short voice packet");
			break;
		}
		// Read even when the packet will be ignored, as this moves the bunch on to its next entry.
		Bunch.Serialize(Info->PacketData, Info->PacketSize);
		if (bClient)
		{
			// Our own voice does not come back; a server that sends it is
			// ignored rather than played.
			if (Type == VoiceIndex)
				continue;
			ReceivedPackets[Type]++;
			if (USound::Audio)
			{
				if (!Info->VoiceSound)
				{
					// Made at the talker's first packet and reused for later ones; the Serialize
					// methods keep it referenced while the record lives.
					USound* Sound = ConstructObject<USound>(USound::StaticClass(), UObject::GetTransientPackage());
					Sound->Flags = SOUND_Voice | SOUND_NonPositional;
					Sound->VoiceCodec = Info->Codec;
					Info->VoiceSound = Sound;
				}
				USound::Audio->PlayVoicePacket(Info);
			}
			if (APlayerController* Local = appLocalPlayerController(Driver))
			{
				ALevelInfo* Level = Local->Level;
				const FLOAT Now = Level ? Level->TimeSeconds : 0.f;
				// A talker shown for a second without a packet is cleared.
				const UBOOL bShown = Local->VoiceTalkerID != 0 && Now - Local->VoiceTalkerTime < 1.f;
				// The shown talker keeps the place until a second passes without its packets. If 7
				// was last heard at 10.0, a packet from 9 at 10.6 is played but not shown; at 11.2
				// it takes over.
				if (!bShown || Local->VoiceTalkerID == Info->PlayerID)
				{
					Local->VoiceTalkerID = Info->PlayerID;
					Local->VoiceTalkerTime = Now;
				}
			}
			continue;
		}
		// A speaker with neither a room nor the override has no listeners, so the rest of the
		// bunch is left unread without a warning.
		APlayerController* Speaker = Connection->Actor;
		if (!Speaker || (!Speaker->ActiveRoom && !Speaker->SpeakerOverride))
			break;
		// A packet over the budget is only skipped; the entries after it are still read.
		if (TakeForward(Info))
			ForwardVoicePacket(Info);
		// Script may have closed this channel.
		if (!Connection || Closing)
			break;
	}
	// The bunch's own Connection is used because this channel's may have been cleared while script
	// ran.
	if (Broken && Bunch.Connection && Bunch.Connection->AllowPeerLog())
		GLog->Logf(NAME_Warning, TEXT("Voice channel %i: %s; the rest of the bunch is dropped"), ChIndex, Broken);
	GStats.AddDword(GEngineStats.STATS_Net_VoiceTime, appCycles() - Start);
	unguard;
}
