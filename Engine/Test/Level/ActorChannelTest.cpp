// The actor channel's bunches with the generated Engine.q loaded (in a
// fresh process), on the test transport with the box room: what a channel
// sends, read back as a client would, and a bunch that fills up.
#include "ReplicationTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

using ZrBaseTest::ChildPassed;
using ZrBaseTest::EndChild;
using ZrBaseTest::FBaseLoad;
using ZrBaseTest::Narrow;
using ZrBaseTest::RunChild;
using ZrBaseTest::SystemDir;
using ZrReplicationTest::FNetWorld;

/*-----------------------------------------------------------------------------
    The actor channel on the test transport.
-----------------------------------------------------------------------------*/

namespace
{
// One field of a decoded actor bunch.
struct FDecodedField
{
	std::string Name;
	INT Element;
	INT Value; // bytes and booleans
};

// The bunches of the datagrams sent so far, read the way a client would:
// packet header, then per bunch its header and payload.
struct FDecodedBunch
{
	INT ChIndex = 0;
	UBOOL bOpen = 0, bClose = 0, bReliable = 0;
	std::vector<BYTE> Payload;
	INT PayloadBits = 0;
};

std::vector<FDecodedBunch> DecodeDatagram(const std::vector<BYTE>& Data, INT MaxPacket)
{
	std::vector<FDecodedBunch> Out;
	// The terminator is the last 1 bit.
	INT Bits = INT(Data.size()) * 8;
	while (Bits > 0 && !(Data[(Bits - 1) / 8] & (1 << ((Bits - 1) % 8))))
		Bits--;
	FBitReader R(Data.data(), Bits - 1);
	R.ReadInt(MAX_PACKET_NUMBER);
	while (!R.AtEnd())
	{
		if (R.ReadBit())
		{
			R.ReadInt(MAX_PACKET_NUMBER);
			continue;
		}
		FDecodedBunch B;
		const BYTE bControl = R.ReadBit();
		if (bControl)
		{
			B.bOpen = R.ReadBit();
			B.bClose = R.ReadBit();
		}
		B.bReliable = R.ReadBit();
		B.ChIndex = INT(R.ReadInt(MAX_CHANNELS));
		if (B.bReliable)
			R.ReadInt(MAX_RELIABLE_SEQUENCE);
		if (B.bReliable || B.bOpen)
			R.ReadInt(MAX_CHANNEL_TYPES);
		B.PayloadBits = INT(R.ReadInt(DWORD(MaxPacket * 8)));
		B.Payload.assign((B.PayloadBits + 7) / 8, 0);
		R.SerializeBits(B.Payload.data(), B.PayloadBits);
		if (R.IsError())
			break;
		Out.push_back(B);
	}
	return Out;
}

// The property fields of an actor bunch after its opening data.
std::vector<FDecodedField> DecodeFields(FBitReader& R, UPackageMap* Map, UClass* Class)
{
	std::vector<FDecodedField> Fields;
	FClassNetCache* Cache = Map->GetClassNetCache(Class);
	while (Cache && !R.AtEnd() && R.GetBitsLeft() > 0)
	{
		const INT Index = INT(R.ReadInt(DWORD(Cache->GetMaxIndex())));
		FFieldNetCache* Field = Cache->GetFromIndex(Index);
		UProperty* P = Field ? Cast<UProperty>(Field->Field) : nullptr;
		if (!P || R.IsError())
			break;
		FDecodedField F{Narrow(P->GetName()), 0, 0};
		if (P->ArrayDim != 1)
		{
			BYTE E = 0;
			R << E;
			F.Element = E;
		}
		alignas(16) BYTE Value[256] = {};
		if (P->ElementSize > INT(sizeof(Value)))
			break;
		P->NetSerializeItem(R, Map, Value);
		if (Cast<UBoolProperty>(P))
			F.Value = (*reinterpret_cast<BITFIELD*>(Value) & static_cast<UBoolProperty*>(P)->BitMask) ? 1 : 0;
		else if (P->ElementSize == 1)
			F.Value = Value[0];
		Fields.push_back(F);
	}
	return Fields;
}

const FDecodedField* FindDecoded(const std::vector<FDecodedField>& Fields, const char* Name)
{
	for (const FDecodedField& F : Fields)
		if (F.Name == Name)
			return &F;
	return nullptr;
}
} // namespace

TEST(ReplicationChild, ActorChannelSending)
{
	FBaseLoad Load;
	FNetWorld W;
	ASSERT_TRUE(W.Start(Load));
	ZrNetTest::FTestWire& Wire = W.Pair->Wire;
	Wire.bRecordSent = 1;

	// The opening bunch: class, compressed location, then the properties;
	// a Role change goes under RemoteRole's field and the other way round.
	AActor* A = W.SpawnReplicated(FVector(0.4f, -0.6f, 3.f));
	UActorChannel* Ch = Cast<UActorChannel>(W.Conn->CreateChannel(CHTYPE_Actor, 1));
	ASSERT_NE(Ch, nullptr);
	Ch->SetChannelActor(A);
	EXPECT_EQ(W.ChannelOf(A), Ch);
	UProperty* RoleProp = FindField<UProperty>(AActor::StaticClass(), TEXT("Role"));
	UProperty* RemoteRoleProp = FindField<UProperty>(AActor::StaticClass(), TEXT("RemoteRole"));
	Ch->LastSent(RoleProp->Offset) = 0;
	Ch->LastSent(RemoteRoleProp->Offset) = 0;
	Wire.Sent.clear();
	Ch->ReplicateActor();
	W.Conn->FlushNet();
	ASSERT_EQ(Wire.Sent.size(), 1u);
	std::vector<FDecodedBunch> Bunches = DecodeDatagram(Wire.Sent[0].Data, W.Conn->MaxPacket);
	ASSERT_EQ(Bunches.size(), 1u);
	EXPECT_TRUE(Bunches[0].bOpen);
	EXPECT_TRUE(Bunches[0].bReliable);
	{
		FBitReader R(Bunches[0].Payload.data(), Bunches[0].PayloadBits);
		EXPECT_EQ(R.ReadBit(), 0); // an object by package index
		EXPECT_EQ(INT(R.ReadInt(DWORD(W.Conn->PackageMap->GetMaxObjectIndex()))),
		          W.Conn->PackageMap->ObjectToIndex(A->GetClass()));
		// 0.4, -0.6, 3: Bits 2, then 4, 3, 7 under bound 8 (bytes 81 3B).
		DWORD Packed = 0;
		for (INT i = 0; i < 14; i++)
			Packed |= DWORD(R.ReadBit()) << i;
		EXPECT_EQ(Packed & 0xFF, 0x81u);
		EXPECT_EQ(Packed >> 8, 0x3Bu);
		std::vector<FDecodedField> Fields = DecodeFields(R, W.Conn->PackageMap, A->GetClass());
		const FDecodedField* UnderRemote = FindDecoded(Fields, "RemoteRole");
		const FDecodedField* UnderRole = FindDecoded(Fields, "Role");
		ASSERT_NE(UnderRemote, nullptr);
		ASSERT_NE(UnderRole, nullptr);
		EXPECT_EQ(UnderRemote->Value, ROLE_Authority);
		EXPECT_EQ(UnderRole->Value, ROLE_SimulatedProxy);
	}
	EXPECT_FALSE(Ch->bChannelDirty);
	EXPECT_EQ(Ch->LastSendTime, W.Driver->Time);

	// A later update is unreliable; a NAK of its packet makes its reps dirty.
	A->bHidden = 1;
	Ch->bChannelDirty = 1;
	Wire.Sent.clear();
	Ch->ReplicateActor();
	W.Conn->FlushNet();
	ASSERT_EQ(Wire.Sent.size(), 1u);
	Bunches = DecodeDatagram(Wire.Sent[0].Data, W.Conn->MaxPacket);
	ASSERT_EQ(Bunches.size(), 1u);
	EXPECT_FALSE(Bunches[0].bReliable);
	UProperty* HiddenProp = FindField<UProperty>(AActor::StaticClass(), TEXT("bHidden"));
	const INT HiddenRep = HiddenProp->RepIndex;
	const INT PacketId = Ch->Retirements(HiddenRep).OutPacketId;
	EXPECT_NE(PacketId, INDEX_NONE);
	EXPECT_FALSE(Ch->Retirements(HiddenRep).bReliable);
	EXPECT_EQ(Ch->DirtyReps.Num(), 0);
	Ch->ReceivedNak(PacketId);
	EXPECT_NE(Ch->DirtyReps.FindItemIndex(HiddenRep), INDEX_NONE);
	EXPECT_TRUE(Ch->bChannelDirty);
	Ch->ReplicateActor();
	EXPECT_EQ(Ch->DirtyReps.Num(), 0);

	// An object the connection cannot refer to yet keeps the channel dirty.
	AActor* NoChannel = W.SpawnReplicated();
	AActor* B = W.SpawnReplicated();
	B->bSendInstigator = 1;
	B->Instigator = reinterpret_cast<APawn*>(NoChannel);
	UActorChannel* ChB = Cast<UActorChannel>(W.Conn->CreateChannel(CHTYPE_Actor, 1));
	ChB->SetChannelActor(B);
	ChB->ReplicateActor();
	EXPECT_TRUE(ChB->bChannelDirty);
	EXPECT_TRUE(ChB->bStillInitial);

	// An autonomous proxy the connection does not own goes out as a
	// simulated proxy; the server's value stays.
	AActor* Auto = W.SpawnReplicated();
	Auto->RemoteRole = ROLE_AutonomousProxy;
	Auto->Instigator = reinterpret_cast<APawn*>(Auto);
	UActorChannel* ChAuto = Cast<UActorChannel>(W.Conn->CreateChannel(CHTYPE_Actor, 1));
	ChAuto->SetChannelActor(Auto);
	ChAuto->LastSent(RemoteRoleProp->Offset) = 0;
	W.Conn->FlushNet();
	Wire.Sent.clear();
	ChAuto->ReplicateActor();
	W.Conn->FlushNet();
	EXPECT_EQ(Auto->RemoteRole, ROLE_AutonomousProxy);
	ASSERT_EQ(Wire.Sent.size(), 1u);
	Bunches = DecodeDatagram(Wire.Sent[0].Data, W.Conn->MaxPacket);
	ASSERT_EQ(Bunches.size(), 1u);
	{
		FBitReader R(Bunches[0].Payload.data(), Bunches[0].PayloadBits);
		UObject* Cls = nullptr;
		W.Conn->PackageMap->SerializeObject(R, UClass::StaticClass(), Cls);
		FVector Loc;
		SerializeCompressedLocation(R, Loc);
		std::vector<FDecodedField> Fields = DecodeFields(R, W.Conn->PackageMap, Auto->GetClass());
		const FDecodedField* UnderRole = FindDecoded(Fields, "Role");
		ASSERT_NE(UnderRole, nullptr);
		EXPECT_EQ(UnderRole->Value, ROLE_SimulatedProxy);
	}

	// A one-shot actor: one unreliable bunch that closes the channel, then
	// the sent-temporaries list; destroying the channel before its packet
	// was acknowledged forgets the actor again.
	AActor* Shot = W.SpawnReplicated();
	Shot->bOneShotChannel = 1;
	UActorChannel* ChShot = Cast<UActorChannel>(W.Conn->CreateChannel(CHTYPE_Actor, 1));
	ChShot->SetChannelActor(Shot);
	EXPECT_EQ(ChShot->LastSent.Num(), 0);
	W.Conn->FlushNet();
	Wire.Sent.clear();
	ChShot->ReplicateActor();
	W.Conn->FlushNet();
	Bunches = DecodeDatagram(Wire.Sent[0].Data, W.Conn->MaxPacket);
	ASSERT_EQ(Bunches.size(), 1u);
	EXPECT_FALSE(Bunches[0].bReliable);
	EXPECT_TRUE(Bunches[0].bClose);
	EXPECT_TRUE(ChShot->Closing);
	EXPECT_EQ(W.ChannelOf(Shot), nullptr);
	EXPECT_NE(W.Conn->SentTemporaries.FindItemIndex(Shot), INDEX_NONE);
	appNetDestroyObject(ChShot);
	EXPECT_EQ(W.Conn->SentTemporaries.FindItemIndex(Shot), INDEX_NONE);

	// Describe.
	EXPECT_EQ(Narrow(*Ch->Describe()).rfind("Actor=" + Narrow(*A->GetFullName()) + " (Role=4 RemoteRole=2) ", 0), 0u);
	Ch->Close();
	EXPECT_EQ(Narrow(*Ch->Describe()).rfind("Actor=None ", 0), 0u);
	EndChild();
}

TEST(Replication, ActorChannelSending)
{
	EXPECT_EQ(RunChild("ReplicationChild.ActorChannelSending", {{"ZR_BASE_DIR", SystemDir()}}), ChildPassed);
}

// A bunch that fills up ends the call early: what was written goes out (the
// opening bunch always, with its class and location), the rest stays for
// the next calls, and the channel stays dirty and still initial until the
// whole first update is out. The packet size is that of the connection for
// the whole case, so the bunch headers read back with the same bound.
TEST(ReplicationChild, AFullBunchLeavesTheRestForTheNextCall)
{
	FBaseLoad Load;
	FNetWorld W;
	ASSERT_TRUE(W.Start(Load));
	ZrNetTest::FTestWire& Wire = W.Pair->Wire;
	Wire.bRecordSent = 1;
	const INT FullPacket = W.Conn->MaxPacket;
	auto Changed = [&]() {
		AActor* A = W.SpawnReplicated(FVector(10.f, 20.f, 30.f));
		A->bHidden = 1;
		A->DrawScale = 2.f;
		A->DrawType = 2;
		A->AmbientGlow = 3;
		A->ScaleGlow = 2.f;
		A->Style = 2;
		A->LightType = 1;
		A->LightBrightness = 100.f;
		A->LightRadius = 5.f;
		A->LightHue = 7;
		return A;
	};
	// One call's bunches, read back with the connection's packet size.
	struct FCall
	{
		std::vector<FDecodedBunch> Bunches;
		std::vector<std::string> Fields;
		INT OpeningBits = 0;
	};
	auto Replicate = [&](UActorChannel* Ch) {
		FCall Call;
		W.Conn->FlushNet();
		Wire.Sent.clear();
		Ch->ReplicateActor();
		W.Conn->FlushNet();
		for (const auto& Datagram : Wire.Sent)
			for (const FDecodedBunch& B : DecodeDatagram(Datagram.Data, W.Conn->MaxPacket))
			{
				Call.Bunches.push_back(B);
				FBitReader R(B.Payload.data(), B.PayloadBits);
				if (B.bOpen)
				{
					UObject* Cls = nullptr;
					W.Conn->PackageMap->SerializeObject(R, UClass::StaticClass(), Cls);
					EXPECT_EQ(Cls, Ch->ActorClass);
					FVector Loc;
					SerializeCompressedLocation(R, Loc);
					EXPECT_EQ(Loc, FVector(10.f, 20.f, 30.f));
					Call.OpeningBits = R.GetPosBits();
				}
				for (const FDecodedField& F : DecodeFields(R, W.Conn->PackageMap, Ch->ActorClass))
					Call.Fields.push_back(F.Name + "[" + std::to_string(F.Element) + "]");
				EXPECT_FALSE(R.IsError());
			}
		Wire.Sent.clear();
		return Call;
	};
	auto NewChannel = [&](AActor* A) {
		UActorChannel* Ch = Cast<UActorChannel>(W.Conn->CreateChannel(CHTYPE_Actor, 1));
		EXPECT_NE(Ch, nullptr);
		if (Ch)
			Ch->SetChannelActor(A);
		return Ch;
	};

	// The whole opening update of one changed actor, for reference.
	UActorChannel* ChWhole = NewChannel(Changed());
	ASSERT_NE(ChWhole, nullptr);
	const FCall Whole = Replicate(ChWhole);
	ASSERT_EQ(Whole.Bunches.size(), 1u);
	ASSERT_GE(Whole.Fields.size(), 4u) << "enough fields to split";
	EXPECT_FALSE(ChWhole->bChannelDirty);
	const INT OpeningBits = Whole.OpeningBits;
	const INT FieldBits = Whole.Bunches[0].PayloadBits - OpeningBits;
	ASSERT_GT(OpeningBits, 0);
	std::vector<std::string> Expected = Whole.Fields;
	std::sort(Expected.begin(), Expected.end());

	// Bunches with room for the opening data and a share of the fields
	// (in percent; 0: the opening data and not one field).
	for (const INT Share : {0, 10, 25, 50, 75, 90})
	{
		SCOPED_TRACE("share " + std::to_string(Share));
		AActor* A = Changed();
		UActorChannel* Ch = NewChannel(A);
		ASSERT_NE(Ch, nullptr);
		W.Conn->FlushNet();
		W.Conn->MaxPacket = (MAX_BUNCH_OVERHEAD_BITS + OpeningBits + FieldBits * Share / 100 + 7) / 8;
		W.Conn->InitOut();
		const DOUBLE SentBefore = Ch->LastSendTime;

		// The opening bunch goes out even when not one field fits.
		const FCall First = Replicate(Ch);
		ASSERT_EQ(First.Bunches.size(), 1u);
		EXPECT_TRUE(First.Bunches[0].bOpen);
		EXPECT_TRUE(First.Bunches[0].bReliable);
		EXPECT_EQ(First.OpeningBits, OpeningBits);
		EXPECT_LT(First.Fields.size(), Whole.Fields.size());
		EXPECT_TRUE(Ch->bChannelDirty);
		EXPECT_TRUE(Ch->bStillInitial);
		EXPECT_EQ(Ch->LastSendTime, SentBefore) << "a filled bunch is not a finished update";
		EXPECT_NE(Ch->OpenPacketId, INDEX_NONE);

		// The next calls send the rest, unreliably and without opening data,
		// until the update is whole; the channel is clean then.
		std::vector<std::string> Joined = First.Fields;
		for (INT Call = 0; Call < 16 && Ch->bChannelDirty; Call++)
		{
			W.Driver->Time += 0.1;
			const FCall Next = Replicate(Ch);
			for (const FDecodedBunch& B : Next.Bunches)
			{
				EXPECT_FALSE(B.bOpen);
				EXPECT_FALSE(B.bReliable);
			}
			Joined.insert(Joined.end(), Next.Fields.begin(), Next.Fields.end());
		}
		std::sort(Joined.begin(), Joined.end());
		EXPECT_EQ(Joined, Expected);
		EXPECT_FALSE(Ch->bChannelDirty);
		EXPECT_FALSE(Ch->bStillInitial);
		EXPECT_EQ(Ch->LastSendTime, W.Driver->Time);
		EXPECT_EQ(Ch->DirtyReps.Num(), 0);

		// Nothing is left to send: a further call sends no field.
		Ch->bChannelDirty = 1;
		EXPECT_TRUE(Replicate(Ch).Fields.empty());
		W.Conn->FlushNet();
		W.Conn->MaxPacket = FullPacket;
		W.Conn->InitOut();
	}
	EndChild();
}

TEST(Replication, AFullBunchLeavesTheRestForTheNextCall)
{
	EXPECT_EQ(RunChild("ReplicationChild.AFullBunchLeavesTheRestForTheNextCall", {{"ZR_BASE_DIR", SystemDir()}}),
	          ChildPassed);
}
