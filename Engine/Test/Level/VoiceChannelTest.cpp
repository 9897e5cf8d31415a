// Voice chat over the in-memory transport: OPENVOICE on a server level,
// the announcing and forwarding of talkers between connected clients,
// rooms, chat managers and proximity, departures, and the packets a hostile
// peer may send.
#include "LevelTestSupport.h"
#include "NetTestKit.h"
#include "ScriptKit.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

using namespace ZrLevelTest;
using namespace ZrNetTest;

namespace
{
bool AnyLineHas(const FLevelLog& Log, const char* Part)
{
	for (const std::string& L : Log.Lines)
		if (L.find(Part) != std::string::npos)
			return true;
	return false;
}

// A room whose IsMember answers bMember, and a chat manager whose
// AcceptVoice answers bAccept (script classes made here).
struct FVoiceScripts
{
	UClass* Room = nullptr;
	UClass* Manager = nullptr;
	UBoolProperty* Member = nullptr;
	UBoolProperty* Accept = nullptr;

	static FVoiceScripts& Get()
	{
		static FVoiceScripts S = Make();
		return S;
	}
	static UClass* Answering(UClass* Super, const TCHAR* Name, const TCHAR* Event, const TCHAR* Flag,
	                         UBoolProperty*& Out, UBOOL bWithCascade)
	{
		FScriptClassBuilder B(TEXT("VoiceTestScripts"), Name, Super);
		UProperty* Answer = B.AddProperty(Flag, FSkType::Bool());
		UFunction* F = B.AddFunction(Event, 0x00000800);
		B.AddParm(F, TEXT("PRI"), FSkType::Object(APlayerReplicationInfo::StaticClass()));
		if (bWithCascade)
			B.AddParm(F, TEXT("bNoCascade"), FSkType::Bool());
		B.AddReturn(F, FSkType::Bool());
		FScriptAssembler A;
		A.Token(EX_Return).BoolVar(EX_InstanceVariable, Answer).Token(EX_EndOfScript);
		B.SetCode(F, A);
		if (!B.Finish())
			return nullptr;
		Out = Cast<UBoolProperty>(Answer);
		B.GetClass()->AddToRoot();
		return B.GetClass();
	}
	static FVoiceScripts Make()
	{
		FVoiceScripts S;
		S.Room = Answering(AVoiceChatRoom::StaticClass(), TEXT("VoiceTestRoom"), TEXT("IsMember"), TEXT("bMember"),
		                   S.Member, 1);
		S.Manager = Answering(APlayerChatManager::StaticClass(), TEXT("VoiceTestManager"), TEXT("AcceptVoice"),
		                      TEXT("bAccept"), S.Accept, 0);
		return S;
	}
	static void Set(UObject* Obj, UBoolProperty* P, UBOOL Value)
	{
		BITFIELD* Word = reinterpret_cast<BITFIELD*>(reinterpret_cast<BYTE*>(Obj) + P->Offset);
		*Word = Value ? (*Word | P->BitMask) : (*Word & ~P->BitMask);
	}
};

// One client: its two ends and its driver, and the server's controller.
struct FVoicePeer
{
	UTestNetConnection* Server = nullptr; // the server's connection to it
	UTestNetConnection* Client = nullptr; // its connection to the server
	UTestNetDriver* Driver = nullptr;
	APlayerController* PC = nullptr;
	// The record of a talker on this client, or none.
	FVoiceInfo* Record(INT Index) const { return Index >= 0 && Index < 64 ? Driver->VoiceInfos[Index] : nullptr; }
	INT OwnIndex() const { return Client->VoiceChannel ? Client->VoiceChannel->VoiceIndex : -1; }
};

class FVoiceChannelTest : public testing::Test
{
protected:
	UPackage* Pkg = nullptr;
	ULevel* Level = nullptr;
	UGameEngine* Engine = nullptr;
	FTestPair* P = nullptr;
	std::deque<FVoicePeer> Peers;
	AVoiceChatRoom* Room = nullptr;
	AVoiceChatReplicationInfo* VRI = nullptr;
	static INT Counter;

	void SetUp() override
	{
		ZrActorTest::StartObjects();
		appInitEngineNames();
		EnsureNetObjects();
		SavedScriptable = GIsScriptable;
		GIsScriptable = 1;
		ASSERT_TRUE(FVoiceScripts::Get().Room && FVoiceScripts::Get().Manager);
		Pkg = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("VoiceChannelTest%i"), Counter++));
		Level = ULevel::CreateLevel(Pkg, NAME_None, nullptr, 1);
		Level->AddToRoot();
		Level->GetLevelInfo()->bPlayBegun = 1;
		Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
		Engine->AddToRoot();
		Level->Engine = Engine;
		P = new FTestPair;
		P->ClientNotify.bAcceptAllChannels = 1;
		Level->NetDriver = P->ServerDriver;
		P->ServerDriver->Notify = Level;
		AVoiceChatReplicationInfo* Defaults =
		    static_cast<AVoiceChatReplicationInfo*>(AVoiceChatReplicationInfo::StaticClass()->GetDefaultObject());
		Defaults->bEnableVoiceChat = 1;
		Defaults->InternetCodecs.Empty();
		Defaults->InternetCodecs.AddItem(FString(TEXT("CODEC_48NB")));
		Room = Spawn<AVoiceChatRoom>(FVoiceScripts::Get().Room);
		ASSERT_TRUE(Room);
		FVoiceScripts::Set(Room, FVoiceScripts::Get().Member, 1);
		{
			AVoiceChatRoomEvents::IsMember_Parms Parms{nullptr, 0, 0};
			appSendActorEvent(Room, ENGINE_IsMember, &Parms, 0);
			EXPECT_TRUE(Parms.ReturnValue) << "the test room's IsMember";
		}
		VRI = Make<AVoiceChatReplicationInfo>(AVoiceChatReplicationInfo::StaticClass());
		// Without Engine.q the class has no property for its codec lists, so
		// construction copied the defaults' lists byte for byte: the instance
		// would share their storage, which the next set-up empties while the
		// instance waits to be collected (and its destructor frees it again).
		// It gets lists of its own, as the script property would give it.
		new (&VRI->InternetCodecs) TArray<FString>(Defaults->InternetCodecs);
		new (&VRI->LANCodecs) TArray<FString>(Defaults->LANCodecs);
		VRI->ProximityRange = 500.f;
		AddPeer(P->ServerSide, P->ClientSide, P->ClientDriver);
	}
	void TearDown() override
	{
		for (FVoicePeer& Peer : Peers)
			if (Peer.Server)
				Peer.Server->Actor = nullptr;
		Peers.clear();
		Level->NetDriver = nullptr;
		delete P;
		Level->Engine = nullptr;
		Level->RemoveFromRoot();
		Engine->RemoveFromRoot();
		GIsScriptable = SavedScriptable;
	}
	UBOOL SavedScriptable = 0;

	// Script classes run their events only with a state frame: spawned.
	template <class T> T* Spawn(UClass* Class)
	{
		return static_cast<T*>(Level->SpawnActor(Class, NAME_None, FVector(0, 0, 0)));
	}
	template <class T> T* Make(UClass* Class)
	{
		T* A = static_cast<T*>(UObject::StaticConstructObject(Class, Pkg, NAME_None, 0, nullptr));
		A->Level = Level->GetLevelInfo();
		A->XLevel = Level;
		return A;
	}
	FVoicePeer& AddPeer(UTestNetConnection* Server, UTestNetConnection* Client, UTestNetDriver* Driver)
	{
		FVoicePeer Peer;
		Peer.Server = Server;
		Peer.Client = Client;
		Peer.Driver = Driver;
		Peer.PC = Make<APlayerController>(APlayerController::StaticClass());
		Peer.PC->PlayerReplicationInfo = Make<APlayerReplicationInfo>(APlayerReplicationInfo::StaticClass());
		Peer.PC->PlayerReplicationInfo->PlayerID = INT(Peers.size()) + 1;
		Peer.PC->ActiveRoom = Room;
		Peer.PC->VoiceReplicationInfo = VRI;
		Server->Actor = Peer.PC;
		Server->LoginStage = LOGIN_Joined;
		Peers.push_back(Peer);
		return Peers.back();
	}
	FVoicePeer& AddPeer()
	{
		UTestNetDriver* Driver = nullptr;
		UTestNetConnection* Client = nullptr;
		UTestNetConnection* Server = P->AddClient(Driver, Client);
		return AddPeer(Server, Client, Driver);
	}
	void Run(INT Ticks = 6)
	{
		for (INT i = 0; i < Ticks; i++)
		{
			P->Tick(0.05f);
			for (UTestNetDriver* D : P->ExtraDrivers)
				D->TickFlush();
		}
	}
	// OPENVOICE from a peer, delivered and answered.
	void Open(FVoicePeer& Peer, const TCHAR* Line = TEXT("OPENVOICE 1"))
	{
		Peer.Client->Logf(TEXT("%s"), Line);
		Peer.Client->FlushNet();
		Run();
	}
	// A voice packet from the peer's client: its own record filled with
	// Fill bytes, sent on its channel (as the encoder sends), delivered
	// and forwarded. Deliver false: sent, not delivered yet.
	void Talk(FVoicePeer& Peer, BYTE Fill, UBOOL bDeliver = 1)
	{
		FVoiceInfo* Own = Peer.Record(Peer.OwnIndex());
		ASSERT_TRUE(Own);
		appMemset(Own->PacketData, Fill, Own->PacketSize);
		Peer.Client->VoiceChannel->SendVoicePacket(Own);
		Peer.Client->FlushNet();
		if (bDeliver)
			Run(2);
	}
	BYTE Ack(INT Talker, INT Listener) const { return P->ServerDriver->VoiceAckMap[Talker][Listener]; }
	// What a listener last heard of a talker: the first byte of its record's
	// packet, -1 without a record.
	INT Heard(const FVoicePeer& Listener, const FVoicePeer& Talker) const
	{
		FVoiceInfo* R = Listener.Record(Talker.OwnIndex());
		return R && R->PacketData ? R->PacketData[0] : -1;
	}
};
INT FVoiceChannelTest::Counter = 0;

TEST_F(FVoiceChannelTest, OpenVoiceMakesOneTalkerWithTheAllowedCodec)
{
	struct
	{
		const TCHAR* Line;
		INT Codec;
	} const Cases[] = {{TEXT("OPENVOICE 2"), 1}, {TEXT("OPENVOICE 0"), 1}, {TEXT("OPENVOICE 1"), 1},
	                   {TEXT("OPENVOICE -7"), 1}, {TEXT("OPENVOICE 3"), 1}};
	for (const auto& C : Cases)
	{
		FVoicePeer& Peer = AddPeer();
		FLevelLog Log;
		Open(Peer, C.Line);
		ASSERT_TRUE(Peer.Server->VoiceChannel) << Narrow(C.Line);
		const INT Index = Peer.Server->VoiceChannel->VoiceIndex;
		FVoiceInfo* Server = P->ServerDriver->VoiceInfos[Index];
		ASSERT_TRUE(Server);
		EXPECT_EQ(Server->Codec, C.Codec);
		EXPECT_EQ(Server->PacketSize, 18);
		EXPECT_EQ(Server->PlayerID, Peer.PC->PlayerReplicationInfo->PlayerID);
		EXPECT_TRUE(Log.Has("DevNet: OPENVOICE for PlayerID: " + std::to_string(Server->PlayerID) +
		                    " with codec: " + std::to_string(C.Codec)));
		// The client holds its own record (128).
		EXPECT_EQ(Peer.OwnIndex(), Index);
		ASSERT_TRUE(Peer.Record(Index));
		EXPECT_EQ(Peer.Record(Index)->Codec, C.Codec);
	}
	// Wideband allowed: asked for, given.
	AVoiceChatReplicationInfo* Defaults =
	    static_cast<AVoiceChatReplicationInfo*>(AVoiceChatReplicationInfo::StaticClass()->GetDefaultObject());
	Defaults->InternetCodecs.AddItem(FString(TEXT("codec_96wb")));
	FVoicePeer& Wide = AddPeer();
	Open(Wide, TEXT("OPENVOICE 2"));
	ASSERT_TRUE(Wide.Server->VoiceChannel);
	EXPECT_EQ(P->ServerDriver->VoiceInfos[Wide.Server->VoiceChannel->VoiceIndex]->Codec, 2);
	EXPECT_EQ(P->ServerDriver->VoiceInfos[Wide.Server->VoiceChannel->VoiceIndex]->PacketSize, 24);
	// A second OPENVOICE logs again and makes nothing.
	UVoiceChannel* First = Wide.Server->VoiceChannel;
	INT Talkers = 0;
	for (INT i = 0; i < 64; i++)
		Talkers += P->ServerDriver->VoiceInfos[i] != nullptr;
	FLevelLog Log;
	Open(Wide, TEXT("OPENVOICE 1"));
	EXPECT_TRUE(AnyLineHas(Log, "OPENVOICE for PlayerID: "));
	EXPECT_EQ(Wide.Server->VoiceChannel, First);
	INT After = 0;
	for (INT i = 0; i < 64; i++)
		After += P->ServerDriver->VoiceInfos[i] != nullptr;
	EXPECT_EQ(After, Talkers);
}

TEST_F(FVoiceChannelTest, OpenVoiceRefusals)
{
	FVoicePeer& A = Peers[0];
	// No player id: no talker.
	A.PC->PlayerReplicationInfo->PlayerID = 0;
	Open(A);
	EXPECT_FALSE(A.Server->VoiceChannel);
	// Voice chat off: nothing, not even the log line.
	A.PC->PlayerReplicationInfo->PlayerID = 5;
	AVoiceChatReplicationInfo* Defaults =
	    static_cast<AVoiceChatReplicationInfo*>(AVoiceChatReplicationInfo::StaticClass()->GetDefaultObject());
	Defaults->bEnableVoiceChat = 0;
	{
		FLevelLog Log;
		Open(A);
		EXPECT_FALSE(AnyLineHas(Log, "OPENVOICE for PlayerID"));
		EXPECT_FALSE(A.Server->VoiceChannel);
	}
	Defaults->bEnableVoiceChat = 1;
	// Every slot taken: the 65th talker is refused with a line.
	FVoiceInfo* Fillers[64];
	for (INT i = 0; i < 64; i++)
		P->ServerDriver->VoiceInfos[i] = Fillers[i] = FVoiceInfo::Make(1, 100 + i, 18, 0, BYTE(i));
	{
		FLevelLog Log;
		Open(A);
		EXPECT_TRUE(AnyLineHas(Log, "talker slots are taken"));
		EXPECT_FALSE(A.Server->VoiceChannel);
	}
	for (INT i = 0; i < 64; i++)
	{
		FVoiceInfo::Free(Fillers[i]);
		P->ServerDriver->VoiceInfos[i] = nullptr;
	}
	// Freed again: the next talker gets index 0.
	Open(A);
	ASSERT_TRUE(A.Server->VoiceChannel);
	EXPECT_EQ(A.Server->VoiceChannel->VoiceIndex, 0);
}

TEST_F(FVoiceChannelTest, ATalkerIsAnnouncedThenForwardedAfterTheAck)
{
	FVoicePeer& A = Peers[0];
	FVoicePeer& B = AddPeer();
	FVoicePeer& C = AddPeer();
	Open(A);
	Open(B);
	Open(C);
	const INT a = A.OwnIndex(), b = B.OwnIndex(), c = C.OwnIndex();
	ASSERT_TRUE(a >= 0 && b >= 0 && c >= 0);
	// The first packet announces A (129); a packet while pending is not
	// forwarded.
	Talk(A, 0x11, 0);
	Talk(A, 0x22, 0);
	P->Tick(0.05f);
	EXPECT_EQ(Ack(a, b), USOCK_Pending);
	EXPECT_EQ(Ack(a, c), USOCK_Pending);
	Run();
	EXPECT_EQ(Ack(a, b), USOCK_Open);
	EXPECT_EQ(Ack(a, c), USOCK_Open);
	ASSERT_TRUE(B.Record(a));
	EXPECT_EQ(B.Record(a)->PlayerID, A.PC->PlayerReplicationInfo->PlayerID);
	EXPECT_EQ(Heard(B, A), 0);
	// After the ack the packets are forwarded.
	Talk(A, 0x33);
	EXPECT_EQ(Heard(B, A), 0x33);
	EXPECT_EQ(Heard(C, A), 0x33);
	// The talker itself never becomes its own listener.
	EXPECT_EQ(Ack(a, a), USOCK_Closed);
	// D never heard A (its entry stays closed): A leaving sends it nothing.
	FVoicePeer& D = AddPeer();
	Open(D);
	D.PC->PlayerReplicationInfo = nullptr;
	Talk(A, 0x44);
	Run();
	EXPECT_EQ(Ack(a, D.OwnIndex()), USOCK_Closed);
	// A leaves: 130 to both, their records go.
	FLevelLog Log;
	appNetDestroyObject(A.Server->VoiceChannel);
	Run();
	EXPECT_FALSE(AnyLineHas(Log, "the rest of the bunch is dropped"));
	EXPECT_FALSE(B.Record(a));
	EXPECT_FALSE(C.Record(a));
	EXPECT_EQ(Ack(a, b), USOCK_Closed);
	EXPECT_FALSE(P->ServerDriver->VoiceInfos[a]);
}

TEST_F(FVoiceChannelTest, WhoMayHear)
{
	FVoicePeer& A = Peers[0];
	FVoicePeer& B = AddPeer();
	FVoicePeer& C = AddPeer();
	Open(A);
	Open(B);
	Open(C);
	const INT a = A.OwnIndex(), b = B.OwnIndex(), c = C.OwnIndex();
	// B's chat manager refuses; C has no replication info.
	APlayerChatManager* Refuser = Spawn<APlayerChatManager>(FVoiceScripts::Get().Manager);
	ASSERT_TRUE(Refuser);
	FVoiceScripts::Set(Refuser, FVoiceScripts::Get().Accept, 0);
	B.PC->ChatManager = Refuser;
	APlayerReplicationInfo* CInfo = C.PC->PlayerReplicationInfo;
	C.PC->PlayerReplicationInfo = nullptr;
	Talk(A, 1);
	Run();
	EXPECT_EQ(Ack(a, b), USOCK_Closed);
	EXPECT_EQ(Ack(a, c), USOCK_Closed);
	// Accepting: B hears.
	FVoiceScripts::Set(Refuser, FVoiceScripts::Get().Accept, 1);
	C.PC->PlayerReplicationInfo = CInfo;
	Talk(A, 2);
	Run();
	EXPECT_EQ(Ack(a, b), USOCK_Open);
	// Not a member: a new listener does not hear.
	FVoiceScripts::Set(Room, FVoiceScripts::Get().Member, 0);
	FVoicePeer& D = AddPeer();
	Open(D);
	const INT d = D.OwnIndex();
	Talk(A, 3);
	Run();
	EXPECT_EQ(Ack(a, d), USOCK_Closed);
	// No room and no override: the bunch is dropped; an override hears all.
	FVoiceScripts::Set(Room, FVoiceScripts::Get().Member, 1);
	A.PC->ActiveRoom = nullptr;
	Talk(A, 4);
	Run();
	EXPECT_EQ(Ack(a, d), USOCK_Closed);
	A.PC->SpeakerOverride = Room;
	FVoiceScripts::Set(Room, FVoiceScripts::Get().Member, 0);
	Talk(A, 5);
	Run();
	EXPECT_EQ(Ack(a, d), USOCK_Open);
}

TEST_F(FVoiceChannelTest, ProximityRoomsHearUpToTheRange)
{
	FVoicePeer& A = Peers[0];
	FVoicePeer& B = AddPeer();
	FVoicePeer& C = AddPeer();
	Open(A);
	Open(B);
	Open(C);
	const INT a = A.OwnIndex();
	Room->RoomIndex = -1;
	APawn* Pawns[3];
	const FLOAT X[3] = {0.f, 500.f, 500.5f};
	FVoicePeer* All[3] = {&A, &B, &C};
	for (INT i = 0; i < 3; i++)
	{
		Pawns[i] = Make<APawn>(APawn::StaticClass());
		Pawns[i]->Location = FVector(X[i], 0, 0);
		All[i]->PC->Pawn = Pawns[i];
	}
	Talk(A, 9);
	Run();
	Talk(A, 9);
	ASSERT_TRUE(B.Record(a));
	EXPECT_EQ(Heard(B, A), 9);
	EXPECT_EQ(B.Record(a)->VoiceFlags & VOICE_Proximity, VOICE_Proximity);
	EXPECT_FALSE(C.Record(a));
	// A listener without a pawn does not hear a proximity room either.
	B.PC->Pawn = nullptr;
	Talk(A, 10);
	EXPECT_EQ(Heard(B, A), 9);
}

TEST_F(FVoiceChannelTest, ForwardingIsCappedAtTwiceTheCodecRate)
{
	FVoicePeer& A = Peers[0];
	FVoicePeer& B = AddPeer();
	Open(A);
	Open(B);
	Talk(A, 1);
	Run();
	ASSERT_EQ(Ack(A.OwnIndex(), B.OwnIndex()), USOCK_Open);
	// A flood within one tick: about a second's budget (66 packets of a
	// 30 ms codec) passes, the rest is dropped with one warning.
	FLevelLog Log;
	UVoiceChannel* Channel = A.Server->VoiceChannel;
	FVoiceInfo* Own = A.Record(A.OwnIndex());
	INT Passed = 0;
	for (INT i = 0; i < 200; i++)
	{
		FBitWriter W(1024);
		BYTE Type = BYTE(A.OwnIndex());
		W << Type;
		W.Serialize(Own->PacketData, Own->PacketSize);
		FInBunch Bunch(A.Server);
		FBitReader R(W.GetData(), W.GetNumBits());
		Bunch.SetData(R, W.GetNumBits());
		const INT Before = Channel->DroppedForwards;
		Channel->ReceivedBunch(Bunch);
		Passed += Channel->DroppedForwards == Before;
	}
	EXPECT_GE(Passed, 60);
	EXPECT_LE(Passed, 70);
	INT Warnings = 0;
	for (const std::string& L : Log.Lines)
		Warnings += L.find("sends faster than its codec") != std::string::npos;
	EXPECT_EQ(Warnings, 1);
}

// A bunch of the given bytes to a channel.
void FeedBytes(UVoiceChannel* Channel, const std::vector<BYTE>& Bytes)
{
	FInBunch Bunch(Channel->Connection);
	FBitReader R(Bytes.data(), INT(Bytes.size()) * 8);
	Bunch.SetData(R, INT(Bytes.size()) * 8);
	Channel->ReceivedBunch(Bunch);
}

std::vector<BYTE> Status(BYTE Type, INT Codec, INT PlayerID, INT PacketSize, DWORD Flags, BYTE Index)
{
	FBitWriter W(1024);
	FVoiceInfo V;
	V.Codec = Codec;
	V.PlayerID = PlayerID;
	V.PacketSize = PacketSize;
	V.VoiceFlags = Flags;
	V.VoiceIndex = Index;
	W << Type << V;
	return std::vector<BYTE>(W.GetData(), W.GetData() + W.GetNumBytes());
}

TEST_F(FVoiceChannelTest, HostilePacketsAreDroppedWithAWarning)
{
	FVoicePeer& A = Peers[0];
	FVoicePeer& B = AddPeer();
	Open(A);
	Open(B);
	const INT a = A.OwnIndex(), b = B.OwnIndex();
	UVoiceChannel* ClientChannel = B.Client->VoiceChannel;
	UVoiceChannel* ServerChannel = A.Server->VoiceChannel;
	ASSERT_TRUE(ClientChannel && ServerChannel);
	struct
	{
		const char* Name;
		UVoiceChannel* Channel;
		std::vector<BYTE> Bytes;
	} const Cases[] = {
	    {"a voice packet of a talker without a record", ClientChannel, {5, 1, 2, 3}},
	    {"an acknowledgement sent to a client", ClientChannel, Status(131, 1, 3, 18, 0, BYTE(a))},
	    {"a new talker in an occupied slot", ClientChannel, Status(129, 1, 3, 18, 0, BYTE(b))},
	    {"a record at index 64", ClientChannel, Status(129, 1, 3, 18, 0, 64)},
	    {"a record of codec 3", ClientChannel, Status(129, 3, 3, 18, 0, 40)},
	    {"a record whose size is not its codec's", ClientChannel, Status(129, 1, 3, 4000, 0, 41)},
	    {"a status type nobody takes", ClientChannel, Status(200, 1, 3, 18, 0, 42)},
	    {"a short record", ClientChannel, {129, 1, 0}},
	    {"a departure of a talker never announced", ClientChannel, Status(130, 1, 3, 18, 0, 43)},
	    {"a second own record", ClientChannel, Status(128, 1, 3, 18, 0, 44)},
	    {"a client's packet of another talker", ServerChannel, {BYTE(b), 1, 2}},
	    {"a short voice packet", ServerChannel, {BYTE(a), 1, 2}},
	    {"an acknowledgement nobody awaits", ServerChannel, Status(131, 1, 3, 18, 0, BYTE(b))},
	    {"a server's status type from a client", ServerChannel, Status(129, 1, 3, 18, 0, 45)},
	};
	for (const auto& C : Cases)
	{
		FLevelLog Log;
		C.Channel->Connection->PeerLogLines = 0;
		FeedBytes(C.Channel, C.Bytes);
		INT Warnings = 0;
		for (const std::string& L : Log.Lines)
			Warnings += L.find("the rest of the bunch is dropped") != std::string::npos;
		EXPECT_EQ(Warnings, 1) << C.Name;
		for (INT i = 40; i < 46; i++)
			EXPECT_FALSE(B.Record(i)) << C.Name;
		EXPECT_EQ(Ack(b, a), USOCK_Closed) << C.Name;
	}
	// The connections are still open and voice still works.
	Talk(A, 7);
	Run();
	Talk(A, 8);
	EXPECT_EQ(Heard(B, A), 8);
}
} // namespace
