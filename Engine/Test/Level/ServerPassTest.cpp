// The server's replication pass with the generated Engine.q loaded (in a
// fresh process), on the test transport with the box room: what a pass
// sends, its limits and mends, and hostile or broken peers.
#include "LevelTestSupport.h"
#include "ReplicationTestSupport.h"
#include "TickTestSupport.h"

#include <algorithm>
#include <limits>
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
    The server pass on the test transport.
-----------------------------------------------------------------------------*/

namespace
{
// A player controller whose ClientMessage logs "Msg" (ScriptLog).
UClass* MessageControllerClass()
{
	FScriptClassBuilder B(TEXT("ReplicationTestScripts"), TEXT("MsgController"), APlayerController::StaticClass());
	UFunction* F = B.AddFunction(TEXT("ClientMessage"));
	B.AddParm(F, TEXT("S"), FSkType::String());
	B.AddParm(F, TEXT("Type"), FSkType::Name());
	FScriptAssembler A;
	ZrTickTest::AddLog(A, TEXT("Msg"));
	A.Token(EX_Return).Nothing();
	A.Token(EX_EndOfScript);
	B.SetCode(F, A);
	EXPECT_TRUE(B.Finish());
	B.GetClass()->AddToRoot();
	return B.GetClass();
}
} // namespace

TEST(ReplicationChild, ServerPass)
{
	FBaseLoad Load;
	FNetWorld W;
	GIsScriptable = 1;
	ASSERT_TRUE(W.Start(Load, &MessageControllerClass));
	W.Level->GetLevelInfo()->bPlayBegun = 1;

	// No connection: nothing at all.
	{
		TArray<UNetConnection*> Saved = W.Driver->ClientConnections;
		W.Driver->ClientConnections.Empty();
		EXPECT_EQ(W.Level->ServerTickClients(0.1f), 0);
		W.Driver->ClientConnections = Saved;
	}

	// An owner-only actor without an owner is never sent; with
	// bRelevantToAll it goes through the shared list.
	AActor* OwnerOnly = W.SpawnReplicated();
	OwnerOnly->bRelevantToAll = 0;
	OwnerOnly->bOwnerOnlyRelevant = 1;
	for (INT i = 0; i < 3; i++)
		W.Pass();
	EXPECT_EQ(W.ChannelOf(OwnerOnly), nullptr);
	OwnerOnly->bRelevantToAll = 1;
	W.Pass();
	EXPECT_NE(W.ChannelOf(OwnerOnly), nullptr);
	OwnerOnly->bOwnerOnlyRelevant = 0;

	// A channel closes after RelevantTimeout, not before, and reopens.
	AActor* Fading = W.SpawnReplicated();
	W.Pass();
	UActorChannel* First = W.ChannelOf(Fading);
	ASSERT_NE(First, nullptr);
	Fading->bRelevantToAll = 0;
	Fading->bHidden = 1;
	Fading->bBlockActors = 0;
	for (INT i = 0; i < 4; i++)
	{
		W.Pass();
		EXPECT_EQ(W.ChannelOf(Fading), First) << "second " << i + 1;
	}
	W.Pass();
	W.Pass();
	EXPECT_EQ(W.ChannelOf(Fading), nullptr);
	EXPECT_TRUE(First->Closing);
	Fading->bRelevantToAll = 1;
	W.Pass();
	UActorChannel* Second = W.ChannelOf(Fading);
	EXPECT_NE(Second, nullptr);
	EXPECT_NE(Second, First);

	// Saturation: the pass stops when the connection is full, and the
	// relevant rest is due again at the next pass.
	std::vector<AActor*> Crowd;
	for (INT i = 0; i < 40; i++)
		Crowd.push_back(W.SpawnReplicated(FVector(FLOAT(i), 0, 0)));
	const INT Done = W.Pass(1.f, 120);
	INT WithChannel = 0, Due = 0;
	for (AActor* A : Crowd)
	{
		if (W.ChannelOf(A))
			WithChannel++;
		else
		{
			EXPECT_EQ(A->NetUpdateDue, FLOAT(W.Level->LevelTime - 1.0));
			Due++;
		}
	}
	EXPECT_GT(WithChannel, 0);
	EXPECT_LT(WithChannel, 40);
	EXPECT_GT(Done, 0);
	EXPECT_EQ(Due, 40 - WithChannel);
	// With room again everything goes out.
	W.Pass();
	for (AActor* A : Crowd)
		EXPECT_NE(W.ChannelOf(A), nullptr);

	// A connection that received nothing for 1.5 s gets nothing.
	AActor* Late = W.SpawnReplicated();
	W.Level->LevelTime += 1.0;
	W.Driver->Time += 2.0;
	W.Conn->QueuedBytes = -1000000;
	EXPECT_EQ(W.Level->ServerTickClients(1.f), 0);
	EXPECT_EQ(W.ChannelOf(Late), nullptr);

	// The status line once a second, when the level time crosses a whole
	// second.
	{
		ZrLevelTest::FLevelLog Log;
		W.Level->LevelTime = 10.01;
		W.Level->TickNetServer(0.03f);
		W.Level->LevelTime = 10.04;
		W.Level->TickNetServer(0.03f);
		INT Titles = 0;
		for (const std::string& L : Log.Lines)
			Titles += L.rfind("Title: ", 0) == 0;
		EXPECT_EQ(Titles, 1);
	}
	// Tick by tick at 0.03 s: only the tick from 9.98 to 10.01 logs it.
	{
		const struct
		{
			DOUBLE Time;
			UBOOL bLine;
		} Ticks[] = {{9.92, 0}, {9.95, 0}, {9.98, 0}, {10.01, 1}, {10.04, 0}, {10.07, 0}, {10.97, 0}};
		for (const auto& T : Ticks)
		{
			ZrLevelTest::FLevelLog Log;
			W.Level->LevelTime = T.Time;
			W.Level->TickNetServer(0.03f);
			std::vector<std::string> Titles;
			for (const std::string& L : Log.Lines)
				if (L.rfind("Title: ", 0) == 0)
					Titles.push_back(L);
			EXPECT_EQ(Titles.size(), size_t(T.bLine)) << "at " << T.Time;
		}
	}

	// A changed actor marks its channel dirty on the server's net tick.
	UActorChannel* FadingChannel = W.ChannelOf(Fading);
	ASSERT_NE(FadingChannel, nullptr);
	FadingChannel->bChannelDirty = 0;
	Fading->bRepDirty = 1;
	W.Level->FirstNetRelevantActor = 0;
	W.Conn->QueuedBytes = 1000000; // nothing is sent: the mark stays
	W.Level->TickNetServer(0.01f);
	EXPECT_TRUE(FadingChannel->bChannelDirty);
	EXPECT_FALSE(Fading->bRepDirty);
	EndChild();
}

TEST(Replication, ServerPass)
{
	EXPECT_EQ(RunChild("ReplicationChild.ServerPass", {{"ZR_BASE_DIR", SystemDir()}}), ChildPassed);
}

namespace
{
// A player controller whose PlayerCalcView gives no view actor.
UClass* BlindControllerClass()
{
	FScriptClassBuilder B(TEXT("ReplicationTestScripts"), TEXT("BlindController"), APlayerController::StaticClass());
	UFunction* F = B.AddFunction(TEXT("PlayerCalcView"));
	UProperty* ViewActor = B.AddParm(F, TEXT("ViewActor"), FSkType::Object(AActor::StaticClass()), SK_CPF_OutParm);
	B.AddParm(F, TEXT("CameraLocation"),
	          FSkType::StructOf(FindObjectChecked<UStruct>(UObject::StaticClass(), TEXT("Vector"))), SK_CPF_OutParm);
	B.AddParm(F, TEXT("CameraRotation"),
	          FSkType::StructOf(FindObjectChecked<UStruct>(UObject::StaticClass(), TEXT("Rotator"))), SK_CPF_OutParm);
	FScriptAssembler A;
	A.Token(EX_Let).LocalVar(ViewActor).NoObject();
	A.Token(EX_Return).Nothing();
	A.Token(EX_EndOfScript);
	B.SetCode(F, A);
	EXPECT_TRUE(B.Finish());
	B.GetClass()->AddToRoot();
	return B.GetClass();
}

INT CountLinesWith(const ZrLevelTest::FLevelLog& Log, const std::string& Part)
{
	INT N = 0;
	for (const std::string& L : Log.Lines)
		N += L.find(Part) != std::string::npos;
	return N;
}
} // namespace

// The pass where its inputs are out of range, and saturation pinned to one
// candidate: a world whose only candidates are the actors each part makes.
TEST(ReplicationChild, PassLimitsAndMends)
{
	FBaseLoad Load;
	FNetWorld W;
	GIsScriptable = 1;
	ASSERT_TRUE(W.Start(Load));
	W.Level->GetLevelInfo()->bPlayBegun = 1;
	const INT LocationOffset = FindField<UProperty>(AActor::StaticClass(), TEXT("Location"))->Offset;
	auto SentX = [&](AActor* A) -> FLOAT
	{
		UActorChannel* Ch = W.ChannelOf(A);
		if (!Ch || Ch->LastSent.Num() < LocationOffset + INT(sizeof(FVector)))
			return -1.f;
		return reinterpret_cast<FVector*>(Ch->LastSent.GetData() + LocationOffset)->X;
	};

	// Saturation at candidate 10 of 40. The opening of a fresh actor costs
	// the same bits for every one of them (all alike, at one place), so two
	// passes over fresh actors, with room for one packet, give the packet
	// header and the cost of one; the third pass has bytes for exactly ten.
	{
		W.Conn->FlushNet();
		W.Conn->MaxPacket = 4096;
		W.Conn->InitOut();
		// One pass a second later with Budget bytes; the bits it wrote, which
		// must fit in the one packet.
		auto PassBits = [&](INT Budget, INT* Replicated = nullptr) -> INT
		{
			W.Level->LevelTime += 1.0;
			W.Driver->Time += 1.0;
			W.Conn->LastReceiveTime = W.Driver->Time;
			W.Conn->FlushNet();
			W.Pair->Wire.Queue.clear();
			W.Conn->QueuedBytes = -Budget;
			const INT Packets = W.Conn->OutPackets;
			const INT Done = W.Level->ServerTickClients(1.f);
			if (Replicated)
				*Replicated = Done;
			EXPECT_EQ(W.Conn->OutPackets, Packets) << "the pass filled a packet";
			return W.Conn->Out.GetNumBits();
		};
		auto Fresh = [&](INT Count)
		{
			std::vector<AActor*> Made;
			for (INT i = 0; i < Count; i++)
				Made.push_back(W.SpawnReplicated(FVector(100, 0, 0)));
			return Made;
		};
		auto Gone = [&](const std::vector<AActor*>& Made)
		{
			for (AActor* A : Made)
				W.Level->DestroyActor(A);
		};
		// Whatever the map replicates is sent first; unchanged, it costs
		// nothing afterwards.
		PassBits(1000000);
		INT Others = 0;
		ASSERT_EQ(PassBits(1000000, &Others), 0);
		std::vector<AActor*> Made = Fresh(1);
		const INT One = PassBits(1000000);
		Gone(Made);
		Made = Fresh(40);
		const INT Forty = PassBits(1000000);
		for (AActor* A : Made)
			EXPECT_NE(W.ChannelOf(A), nullptr);
		Gone(Made);
		ASSERT_EQ((Forty - One) % 39, 0) << One << " " << Forty;
		const INT Each = (Forty - One) / 39;
		const INT Header = One - Each;
		ASSERT_GT(Each, 8);
		// After nine the connection still has room; the tenth fills it.
		const INT Budget = (Header + 10 * Each + 7) / 8 - 1;
		ASSERT_LE((Header + 9 * Each + 7) / 8, Budget);
		std::vector<AActor*> Crowd = Fresh(40);
		INT Done = 0;
		PassBits(Budget, &Done);
		INT WithChannel = 0;
		for (AActor* A : Crowd)
		{
			if (W.ChannelOf(A))
				WithChannel++;
			else
				EXPECT_EQ(A->NetUpdateDue, FLOAT(W.Level->LevelTime - 1.0));
		}
		EXPECT_EQ(WithChannel, 10);
		EXPECT_GE(Done, 10);
		EXPECT_LE(Done, 10 + Others);
		// The next pass with room sends the other thirty.
		PassBits(1000000);
		for (AActor* A : Crowd)
			EXPECT_NE(W.ChannelOf(A), nullptr);
		Gone(Crowd);
		W.Conn->FlushNet();
		W.Pair->Wire.Queue.clear();
		W.Conn->MaxPacket = 512;
		W.Conn->InitOut();
	}

	// An update rate that is not a positive number: the actor is due every
	// pass (one warning for its class), never stranded.
	{
		ZrLevelTest::FLevelLog Log;
		std::vector<AActor*> Odd;
		for (const FLOAT Rate :
		     {0.f, -5.f, std::numeric_limits<FLOAT>::quiet_NaN(), std::numeric_limits<FLOAT>::infinity()})
		{
			Odd.push_back(W.SpawnReplicated());
			Odd.back()->NetUpdateRate = Rate;
			// Its location goes with every update.
			Odd.back()->RemoteRole = ROLE_DumbProxy;
			Odd.back()->bSendMovement = 1;
		}
		for (INT Step = 1; Step <= 3; Step++)
		{
			for (AActor* A : Odd)
			{
				A->Location.X = FLOAT(Step * 10);
				W.Conn->SetActorDirty(A);
			}
			W.Pass(0.25f);
			for (size_t i = 0; i < Odd.size(); i++)
			{
				EXPECT_EQ(SentX(Odd[i]), FLOAT(Step * 10)) << "rate " << i << " pass " << Step;
				EXPECT_EQ(Odd[i]->NetUpdateDue, FLOAT(W.Level->LevelTime)) << "rate " << i;
			}
		}
		EXPECT_EQ(CountLinesWith(Log, "is not a positive rate"), 1);
		for (AActor* A : Odd)
			A->NetUpdateRate = 100.f;
	}

	// A game without participants (or with a negative count): the
	// bandwidth divisor stays at least 1.
	{
		AGameInfo* Game = static_cast<AGameInfo*>(
		    UObject::StaticConstructObject(AGameInfo::StaticClass(), UObject::GetTransientPackage()));
		ALevelInfo* Info = W.Level->GetLevelInfo();
		AGameInfo* SavedGame = Info->Game;
		Info->Game = Game;
		AActor* A = W.SpawnReplicated();
		A->RemoteRole = ROLE_DumbProxy;
		A->bSendMovement = 1;
		const struct
		{
			INT Count, Extra;
		} Counts[] = {{0, 0}, {-3, 1}, {0, -1}, {-2147483647 - 1, -1}, {2147483647, 1}};
		INT Step = 0;
		for (const auto& C : Counts)
		{
			Game->ParticipantCount = C.Count;
			Game->ExtraParticipantCount = C.Extra;
			A->Location.X = FLOAT(++Step);
			W.Conn->SetActorDirty(A);
			W.Pass();
			EXPECT_EQ(SentX(A), FLOAT(Step)) << C.Count << " " << C.Extra;
		}
		Info->Game = SavedGame;
	}

	// A script PlayerCalcView that gives no view actor: the connection is
	// skipped for the pass with a warning, and served again once it gives
	// one.
	{
		APlayerController* Seeing = W.PC;
		APlayerController* Blind = static_cast<APlayerController*>(W.Level->SpawnActor(BlindControllerClass()));
		ASSERT_NE(Blind, nullptr);
		Blind->RemoteRole = ROLE_None;
		W.Conn->Actor = Blind;
		Blind->Player = W.Conn;
		ZrLevelTest::FLevelLog Log;
		AActor* A = W.SpawnReplicated();
		EXPECT_EQ(W.Pass(), 0);
		EXPECT_EQ(W.ChannelOf(A), nullptr);
		EXPECT_EQ(CountLinesWith(Log, "returned no view actor"), 1);
		W.Conn->Actor = Seeing;
		Blind->Player = nullptr;
		EXPECT_GT(W.Pass(), 0);
		EXPECT_NE(W.ChannelOf(A), nullptr);
	}
	EndChild();
}

TEST(Replication, PassLimitsAndMends)
{
	EXPECT_EQ(RunChild("ReplicationChild.PassLimitsAndMends", {{"ZR_BASE_DIR", SystemDir()}}), ChildPassed);
}

// Hostile or broken peers: each row does something to the first client
// while a second client, honest, must keep receiving a moving actor.
TEST(ReplicationChild, HostilePeers)
{
	FBaseLoad Load;
	FNetWorld W;
	GIsScriptable = 1;
	ASSERT_TRUE(W.Start(Load, &MessageControllerClass));
	W.Level->GetLevelInfo()->bPlayBegun = 1;
	UNetConnection* Bad = W.Conn;

	// The honest second client.
	UTestNetDriver* OtherDriver = nullptr;
	UTestNetConnection* OtherClient = nullptr;
	UNetConnection* Good = W.Pair->AddClient(OtherDriver, OtherClient);
	UObject::BeginLoad();
	for (const TCHAR* Pkg : {TEXT("Engine"), TEXT("TestGame")})
		Good->PackageMap->AddLinker(UObject::GetPackageLinker(nullptr, Pkg, LF_NoWarning, nullptr, nullptr));
	Good->PackageMap->AddLinker(W.Level->GetLinker());
	UObject::EndLoad();
	Good->PackageMap->Compute();
	APlayerController* GoodPC = static_cast<APlayerController*>(W.Level->SpawnActor(W.PC->GetClass()));
	ASSERT_NE(GoodPC, nullptr);
	GoodPC->RemoteRole = ROLE_None;
	GoodPC->Player = Good;
	Good->Actor = GoodPC;

	AActor* Mover = W.SpawnReplicated(FVector(0, 0, 0));
	Mover->RemoteRole = ROLE_DumbProxy;
	Mover->bSendMovement = 1;
	const INT LocationOffset = FindField<UProperty>(AActor::StaticClass(), TEXT("Location"))->Offset;
	auto SentLocation = [&](UNetConnection* C) -> FVector
	{
		UActorChannel** Ch = C->ActorChannels.Find(Mover);
		if (!Ch || (*Ch)->LastSent.Num() < LocationOffset + INT(sizeof(FVector)))
			return FVector(-1, -1, -1);
		return *reinterpret_cast<FVector*>((*Ch)->LastSent.GetData() + LocationOffset);
	};
	// One pass a tenth of a second later; the actor steps on first. The bad
	// client is heard from unless it is silent.
	UBOOL bBadSilent = 0;
	auto Pass = [&]()
	{
		Mover->Location.X += 10.f;
		Mover->bRepDirty = 1;
		W.Level->LevelTime += 0.1;
		W.Driver->Time += 0.1;
		for (UNetConnection* C : {Bad, Good})
		{
			if (C != Bad || !bBadSilent)
				C->LastReceiveTime = W.Driver->Time;
			C->FlushNet();
			C->QueuedBytes = -1000000;
		}
		W.Level->TickNetServer(0.1f);
		W.Pair->Wire.Queue.clear(); // nobody answers
		// A pass may find the actor not yet due (its update time is a float).
		EXPECT_GE(SentLocation(Good).X, Mover->Location.X - 10.f) << "the honest client falls behind";
	};
	Pass();
	ASSERT_EQ(SentLocation(Bad), FVector(Mover->Location));

	// A client that never acknowledges: 200 reliable calls, each in a
	// packet of its own, never acknowledged; the buffer fills, nothing
	// asserts.
	{
		UClass* NetActor = FindObject<UClass>(W.Game, TEXT("TestNetActor"));
		ASSERT_NE(NetActor, nullptr);
		AActor* Pinged = W.Level->SpawnActor(NetActor);
		ASSERT_NE(Pinged, nullptr);
		Pinged->SetOwner(W.PC);
		Pinged->RemoteRole = ROLE_SimulatedProxy;
		// A standalone level runs every call here: calls go out from a server.
		const BYTE SavedNetMode = W.Level->GetLevelInfo()->NetMode;
		W.Level->GetLevelInfo()->NetMode = NM_DedicatedServer;
		UFunction* Ping = Pinged->FindFunctionChecked(FName(TEXT("ClientPing")));
		ZrLevelTest::FLevelLog Log;
		for (INT i = 0; i < 200; i++)
		{
			INT Parms[4] = {i + 1, 0, 0, 0};
			Pinged->ProcessEvent(Ping, Parms);
			Bad->FlushNet(); // one bunch each: nothing merges
			W.Pair->Wire.Queue.clear();
			if (i % 20 == 0)
				Pass();
		}
		UActorChannel** Ch = Bad->ActorChannels.Find(Pinged);
		ASSERT_NE(Ch, nullptr);
		// 127 records fill the reliable buffer (the first call shares its
		// record with the opening bunch); the other 73 calls overflow and
		// are dropped with a log line.
		EXPECT_EQ((*Ch)->NumOutRec, RELIABLE_BUFFER - 1);
		INT Overflowed = 0;
		for (const std::string& L : Log.Lines)
			Overflowed += L == "DevNetTraffic: RPC bunch overflowed";
		EXPECT_EQ(Overflowed, 200 - (RELIABLE_BUFFER - 1));
		EXPECT_TRUE(Log.Script.empty()) << "a call ran on the server";
		W.Level->GetLevelInfo()->NetMode = SavedNetMode;
		EXPECT_EQ(Bad->State, USOCK_Open);
		EXPECT_GE(SentLocation(Bad).X, Mover->Location.X - 10.f) << "unreliable updates still go out";
	}

	// Silent for 2 s: it gets nothing, and again everything once it is heard.
	{
		bBadSilent = 1;
		const FVector Before = SentLocation(Bad);
		for (INT i = 0; i < 20; i++)
			Pass();
		EXPECT_LE(SentLocation(Bad).X, Before.X + 150.f) << "sent to for at most 1.5 s";
		EXPECT_NE(SentLocation(Bad), FVector(Mover->Location));
		bBadSilent = 0;
		Pass();
		Pass();
		EXPECT_GE(SentLocation(Bad).X, Mover->Location.X - 10.f);
	}

	// NETSPEED out of range is clamped to [1800, MaxClientRate].
	{
		struct
		{
			const TCHAR* Line;
			INT Speed;
		} Speeds[] = {{TEXT("NETSPEED 1"), 1800},
		              {TEXT("NETSPEED 1000000000"), W.Driver->MaxClientRate},
		              {TEXT("NETSPEED -5"), 1800},
		              {TEXT("NETSPEED 99999999999999999999"), -1},
		              {TEXT("NETSPEED"), 1800}};
		for (const auto& S : Speeds)
		{
			W.Level->NotifyReceivedText(Bad, S.Line);
			if (S.Speed >= 0)
			{
				EXPECT_EQ(Bad->NetSpeed, S.Speed) << Narrow(S.Line);
			}
			EXPECT_GE(Bad->NetSpeed, 1800) << Narrow(S.Line);
			EXPECT_LE(Bad->NetSpeed, W.Driver->MaxClientRate) << Narrow(S.Line);
			Pass();
		}
	}

	// USERFLAG 3: the flags are taken; the statistics lines come in pairs.
	{
		W.Level->NotifyReceivedText(Bad, TEXT("USERFLAG 3"));
		EXPECT_EQ(Bad->UserFlags, 3);
		INT Lines = 0;
		for (INT i = 0; i < 6; i++)
		{
			ZrLevelTest::FLevelLog Log;
			const FLOAT BadBefore = SentLocation(Bad).X, GoodBefore = SentLocation(Good).X;
			// Every other tick nothing moves.
			if (i & 1)
			{
				Mover->Location.X += 10.f;
				Mover->bRepDirty = 1;
			}
			W.Level->LevelTime += 0.1;
			W.Driver->Time += 0.1;
			for (UNetConnection* C : {Bad, Good})
			{
				C->LastReceiveTime = W.Driver->Time;
				C->FlushNet();
				C->QueuedBytes = -1000000;
			}
			W.Level->TickNetServer(0.1f);
			W.Pair->Wire.Queue.clear();
			const UBOOL bSent = SentLocation(Bad).X != BadBefore || SentLocation(Good).X != GoodBefore;
			const INT Msgs = INT(std::count(Log.Script.begin(), Log.Script.end(), std::string("Msg")));
			EXPECT_TRUE(Msgs == 0 || Msgs == 2) << "tick " << i;
			EXPECT_TRUE(bSent || !(i & 1)) << "tick " << i;
			Lines += Msgs;
		}
		EXPECT_EQ(Lines % 2, 0);
		EXPECT_GT(Lines, 0) << "no statistics line at all";
	}

	// The flags by value: bit 1 asks for the pass line, bit 2 for the
	// socket times; a tick that replicated nothing (both clients full)
	// sends none.
	{
		const struct
		{
			const TCHAR* Line;
			INT Expected; // lines in a tick that replicated
		} Flags[] = {
		    {TEXT("USERFLAG 0"), 0}, {TEXT("USERFLAG 1"), 1}, {TEXT("USERFLAG 2"), 1}, {TEXT("USERFLAG 3"), 2}};
		for (const auto& F : Flags)
		{
			W.Level->NotifyReceivedText(Bad, F.Line);
			for (const UBOOL bFull : {0, 1, 0})
			{
				ZrLevelTest::FLevelLog Log;
				// Ticks of 0.05 s, 0.2 s apart: the mover is due at every one.
				Mover->Location.X += 10.f;
				Mover->bRepDirty = 1;
				W.Level->LevelTime += 0.2;
				W.Driver->Time += 0.2;
				for (UNetConnection* C : {Bad, Good})
				{
					C->LastReceiveTime = W.Driver->Time;
					C->FlushNet();
					C->QueuedBytes = bFull ? 1000000 : -1000000;
				}
				const FLOAT GoodBefore = SentLocation(Good).X;
				W.Level->TickNetServer(0.05f);
				W.Pair->Wire.Queue.clear();
				const INT Msgs = INT(std::count(Log.Script.begin(), Log.Script.end(), std::string("Msg")));
				EXPECT_EQ(Msgs, bFull ? 0 : F.Expected) << Narrow(F.Line) << (bFull ? ", full" : "");
				EXPECT_EQ(SentLocation(Good).X != GoodBefore, !bFull) << Narrow(F.Line);
			}
		}
	}
	EndChild();
}

TEST(Replication, HostilePeers)
{
	EXPECT_EQ(RunChild("ReplicationChild.HostilePeers", {{"ZR_BASE_DIR", SystemDir()}}), ChildPassed);
}
