// The receiving side of replication with the generated Engine.q and
// TestGame loaded (in a fresh process, as the sending tests): bunches built
// bit by bit the way a server (honest or not) writes them, handed to a
// client's actor channel; calls a client sends to its server; the remote
// call hook of the script machine. Both ends share the box room: the
// server's actors and the client's copies live side by side.
#include "EngineTestSupport.h"
#include "LevelTestSupport.h"
#include "NetTestKit.h"
#include "Object/BasePackagesSupport.h"
#include "Object/HeadlessClient.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using ZrBaseTest::ChildPassed;
using ZrBaseTest::EndChild;
using ZrBaseTest::FBaseLoad;
using ZrBaseTest::LoadBase;
using ZrBaseTest::Narrow;
using ZrBaseTest::RunChild;
using ZrBaseTest::SystemDir;

namespace
{
class FRecvWorld
{
public:
	ZrNetTest::FTestClock Clock;
	ZrNetTest::FTestPair* Pair = nullptr;
	ULevel* Level = nullptr;
	UObject* Game = nullptr;
	UNetConnection* Client = nullptr; // the client's connection to the server
	UNetConnection* Server = nullptr; // the server's connection to the client
	INT NextChannel = 1;

	bool Start(FBaseLoad& Load)
	{
		if (!LoadBase(Load))
			return false;
		GIsScriptable = 1;
		appInitEngineNames();
		Game = FindObject<UPackage>(nullptr, TEXT("TestGame"));
		const FString Path = FString(appFromAnsi(ZR_GAME_DIR)) + TEXT("/Maps/BoxRoom.krv");
		UObject* Pkg = UObject::LoadPackage(nullptr, *Path, LF_NoWarning);
		Level = Pkg ? FindObject<ULevel>(Pkg, TEXT("MyLevel")) : nullptr;
		if (!Level)
			return false;
		ZrNetTest::EnsureNetObjects();
		Pair = new ZrNetTest::FTestPair();
		Client = Pair->ClientSide;
		Server = Pair->ServerSide;
		Pair->ClientDriver->Notify = Level;
		Pair->ServerDriver->Notify = Level;
		for (UNetConnection* C : {Client, Server})
		{
			UObject::BeginLoad();
			C->PackageMap->AddLinker(Level->GetLinker());
			C->PackageMap->AddLinker(UObject::GetPackageLinker(nullptr, TEXT("Engine"), LF_NoWarning, nullptr, nullptr));
			C->PackageMap->AddLinker(
			    UObject::GetPackageLinker(nullptr, TEXT("TestGame"), LF_NoWarning, nullptr, nullptr));
			UObject::EndLoad();
			C->PackageMap->Compute();
		}
		Level->GetLevelInfo()->bPlayBegun = 1;
		AsClient();
		return true;
	}
	~FRecvWorld()
	{
		if (Level)
			Level->NetDriver = nullptr;
		delete Pair;
	}
	void AsClient()
	{
		Level->NetDriver = Pair->ClientDriver;
		Level->GetLevelInfo()->NetMode = NM_Client;
	}
	void AsServer()
	{
		Level->NetDriver = Pair->ServerDriver;
		Level->GetLevelInfo()->NetMode = NM_DedicatedServer;
	}
	UClass* Class(const TCHAR* Name) { return FindObject<UClass>(Game, Name); }
	UActorChannel* ClientChannel()
	{
		return Cast<UActorChannel>(Client->CreateChannel(CHTYPE_Actor, 0, NextChannel++));
	}
	UActorChannel* ChannelOf(UNetConnection* C, AActor* A)
	{
		UActorChannel** Found = C->ActorChannels.Find(A);
		return Found ? *Found : nullptr;
	}
};

// A bunch body written the way the sender writes it.
class FBody
{
public:
	FBitWriter W;
	UPackageMap* Map;
	UClass* Class;

	FBody(UNetConnection* C, UClass* InClass) : W(8 * 16384), Map(C->PackageMap), Class(InClass) {}
	FBody& Object(UObject* O)
	{
		Map->SerializeObject(W, UObject::StaticClass(), O);
		return *this;
	}
	FBody& Location(FVector L)
	{
		SerializeCompressedLocation(W, L);
		return *this;
	}
	FBody& Index(const TCHAR* Name)
	{
		FClassNetCache* Cache = Map->GetClassNetCache(Class);
		UField* Field = FindField<UField>(Class, Name);
		FFieldNetCache* F = Cache && Field ? Cache->GetFromField(Field) : nullptr;
		EXPECT_NE(F, nullptr) << Narrow(Name);
		if (F)
			W.WriteInt(DWORD(F->NetIndex), DWORD(Cache->GetMaxIndex()));
		return *this;
	}
	// A property: index, element byte for a fixed array, value.
	template <class T> FBody& Prop(const TCHAR* Name, T Value, INT Element = 0)
	{
		Index(Name);
		UProperty* P = FindField<UProperty>(Class, Name);
		if (P && P->ArrayDim > 1)
		{
			BYTE E = BYTE(Element);
			W << E;
		}
		if (P)
			P->NetSerializeItem(W, Map, &Value);
		return *this;
	}
	FBody& Bool(const TCHAR* Name, UBOOL Value)
	{
		Index(Name);
		W.WriteBit(Value ? 1 : 0);
		return *this;
	}
	// A call whose parameters are one string and two left out (a byte and
	// a boolean: the boolean's bit is always there).
	FBody& CallStringByteBool(const TCHAR* Name, const FString& Value)
	{
		Index(Name);
		W.WriteBit(1);
		FString Copy = Value;
		W << Copy;
		W.WriteBit(0);
		W.WriteBit(0);
		return *this;
	}
	// A call with one int parameter (present bit, then 32 bits).
	FBody& CallInt(const TCHAR* Name, INT Value)
	{
		Index(Name);
		W.WriteBit(Value != 0);
		if (Value)
			W << Value;
		return *this;
	}
};

// Hands Body to Channel as one bunch from packet PacketId.
void Feed(UActorChannel* Channel, FBody& Body, UBOOL bOpen, INT PacketId = 1)
{
	FInBunch B(Channel->Connection);
	FBitReader R(Body.W.GetData(), Body.W.GetNumBits());
	B.SetData(R, Body.W.GetNumBits());
	B.bOpen = BYTE(bOpen);
	B.bReliable = 1;
	B.PacketId = PacketId;
	B.ChIndex = Channel->ChIndex;
	if (bOpen)
	{
		Channel->OpenAcked = 1;
		Channel->OpenPacketId = PacketId;
	}
	Channel->ReceivedBunch(B);
}

INT Count(const std::vector<std::string>& Lines, const std::string& Prefix)
{
	INT N = 0;
	for (const std::string& L : Lines)
		N += L.rfind(Prefix, 0) == 0;
	return N;
}

// A new client copy of TestNetActor at Location, bound to a fresh channel.
AActor* SpawnCopy(FRecvWorld& W, UActorChannel*& Ch, FVector Location = FVector(10, 20, 30))
{
	UClass* C = W.Class(TEXT("TestNetActor"));
	FBody Body(W.Client, C);
	Body.Object(C).Location(Location);
	Ch = W.ClientChannel();
	Feed(Ch, Body, 1);
	return Ch->Actor;
}

using ZrEngineTest::Field;
} // namespace

/*-----------------------------------------------------------------------------
    The client.
-----------------------------------------------------------------------------*/

TEST(ReplicationReceiveChild, ClientReceives)
{
	FBaseLoad Load;
	FRecvWorld W;
	ASSERT_TRUE(W.Start(Load));
	UClass* C = W.Class(TEXT("TestNetActor"));
	ASSERT_NE(C, nullptr);

	// An opening bunch with only class and location spawns, binds and
	// sends PostNetBeginPlay.
	{
		ZrLevelTest::FLevelLog Log;
		UActorChannel* Ch = nullptr;
		AActor* A = SpawnCopy(W, Ch);
		ASSERT_NE(A, nullptr);
		EXPECT_EQ(A->GetClass(), C);
		EXPECT_EQ(A->Location, FVector(10, 20, 30));
		EXPECT_EQ(A->Role, ROLE_SimulatedProxy);
		EXPECT_EQ(A->RemoteRole, ROLE_Authority);
		EXPECT_EQ(W.ChannelOf(W.Client, A), Ch);
		EXPECT_EQ(Count(Log.Script, "TestNetActor PostNetBeginPlay"), 1);
		EXPECT_TRUE(Log.Has("DevNetTraffic:       Spawn " + Narrow(*A->GetFullName()) + ":"));

		// Property, property, call, property: two brackets, the call in
		// between; values land in the actor.
		Log.Clear();
		FBody Body(W.Client, C);
		Body.Prop<INT>(TEXT("Counter"), 1).Prop<INT>(TEXT("Slots"), 9, 2).CallInt(TEXT("ClientPing"), 7);
		Body.Prop<INT>(TEXT("Counter"), 3);
		Feed(Ch, Body, 0, 2);
		EXPECT_EQ(Log.Script, (std::vector<std::string>{"Counter=1", "ClientPing 7", "Counter=3"}));
		EXPECT_EQ(Field<INT>(A, TEXT("Counter")), 3);
		EXPECT_EQ((&Field<INT>(A, TEXT("Slots")))[2], 9);
		EXPECT_EQ(Count(Log.Script, "TestNetActor PostNetBeginPlay"), 0);

		// Out of date: an older packet's value is dropped, an equal one taken.
		Log.Clear();
		FBody Newer(W.Client, C);
		Newer.Prop<INT>(TEXT("Counter"), 10);
		Feed(Ch, Newer, 0, 10);
		FBody Older(W.Client, C);
		Older.Prop<INT>(TEXT("Counter"), 9);
		Feed(Ch, Older, 0, 9);
		EXPECT_EQ(Field<INT>(A, TEXT("Counter")), 10);
		FBody Same(W.Client, C);
		Same.Prop<INT>(TEXT("Counter"), 11);
		Feed(Ch, Same, 0, 10);
		EXPECT_EQ(Field<INT>(A, TEXT("Counter")), 11);
		// A string that arrives late is destroyed in scratch (the sanitizer
		// build sees a leak otherwise).
		FBody Text(W.Client, C);
		Text.Prop<FString>(TEXT("Label"), FString(TEXT("new")));
		Feed(Ch, Text, 0, 11);
		FBody LateText(W.Client, C);
		LateText.Prop<FString>(TEXT("Label"), FString(TEXT("late")));
		Feed(Ch, LateText, 0, 3);
		EXPECT_EQ(Narrow(*Field<FString>(A, TEXT("Label"))), "new");

		// Values that are not finite are not applied.
		const FLOAT Radius = A->CollisionRadius;
		const FLOAT Scale = A->DrawScale;
		FBody Bad(W.Client, C);
		Bad.Prop<FLOAT>(TEXT("CollisionRadius"), std::numeric_limits<FLOAT>::quiet_NaN());
		Bad.Prop<FLOAT>(TEXT("DrawScale"), std::numeric_limits<FLOAT>::infinity());
		Feed(Ch, Bad, 0, 12);
		EXPECT_EQ(A->CollisionRadius, Radius);
		EXPECT_EQ(A->DrawScale, Scale);
		EXPECT_FALSE(Ch->bBroken);

		// Tear-off: the actor stays as a local actor; the channel ignores
		// what follows.
		Log.Clear();
		FBody Tear(W.Client, C);
		Tear.Bool(TEXT("bTearOff"), 1);
		Feed(Ch, Tear, 0, 13);
		EXPECT_TRUE(Ch->bTornOff);
		EXPECT_EQ(Ch->Actor, nullptr);
		EXPECT_EQ(A->Role, ROLE_Authority);
		EXPECT_EQ(A->RemoteRole, ROLE_None);
		EXPECT_EQ(W.ChannelOf(W.Client, A), nullptr);
		EXPECT_EQ(Count(Log.Script, "TestNetActor TornOff"), 1);
		FBody After(W.Client, C);
		After.Prop<INT>(TEXT("Counter"), 99);
		Feed(Ch, After, 0, 14);
		EXPECT_EQ(Field<INT>(A, TEXT("Counter")), 11);
		appNetDestroyObject(Ch);
		EXPECT_FALSE(A->bDeleteMe);
	}

	// An actor that exists on both sides binds without spawning and gets no
	// PostNetBeginPlay.
	{
		AActor* Static = nullptr;
		for (INT i = 0; i < W.Level->Actors.Num() && !Static; i++)
			if (AActor* A = W.Level->Actors(i))
				if ((A->bStatic || A->bNoDelete) && W.Client->PackageMap->ObjectToIndex(A) != INDEX_NONE &&
				    !W.ChannelOf(W.Client, A) && !A->IsA(ALevelInfo::StaticClass()))
					Static = A;
		ASSERT_NE(Static, nullptr);
		const INT Before = W.Level->Actors.Num();
		ZrLevelTest::FLevelLog Log;
		FBody Body(W.Client, Static->GetClass());
		Body.Object(Static);
		UActorChannel* Ch = W.ClientChannel();
		Feed(Ch, Body, 1);
		EXPECT_EQ(Ch->Actor, Static);
		EXPECT_EQ(W.Level->Actors.Num(), Before);
		EXPECT_EQ(Count(Log.Script, "TestNetActor PostNetBeginPlay"), 0);
		Ch->Close();
	}
	EndChild();
}

TEST(ReplicationReceive, ClientReceives)
{
	EXPECT_EQ(RunChild("ReplicationReceiveChild.ClientReceives", {{"ZR_BASE_DIR", SystemDir()}}), ChildPassed);
}

// A ClientTravel the server sends stays within the game: an address of
// another protocol (a web page) is refused with a log line, nothing is
// recorded and no exit is asked for; a game address is recorded.
TEST(ReplicationReceiveChild, ServerSentTravelStaysWithinTheGame)
{
	FBaseLoad Load;
	FRecvWorld W;
	ASSERT_TRUE(W.Start(Load));
	UClass* C = W.Class(TEXT("TestPlayerController"));
	ASSERT_NE(C, nullptr);
	UFunction* Travel = FindField<UFunction>(C, TEXT("ClientTravel"));
	ASSERT_NE(Travel, nullptr);
	EXPECT_TRUE(Travel->FunctionFlags & FUNC_Net) << "the server sends it";
	// The client's engine with one viewport, which the arriving controller
	// takes as its player (the local player's own controller).
	ZrHeadless::FHeadlessSetup S;
	UViewport* Viewport = S.Viewport;
	if (Viewport->Input)
		Viewport->Input->Init(Viewport);
	W.Level->Engine = S.Engine;
	FBody Open(W.Client, C);
	Open.Object(C).Location(FVector(0, 0, 0));
	UActorChannel* Ch = W.ClientChannel();
	Feed(Ch, Open, 1);
	APlayerController* PC = Cast<APlayerController>(Ch->Actor);
	ASSERT_NE(PC, nullptr);
	if (!PC->Player)
		W.Client->HandleClientPlayer(PC);
	ASSERT_EQ(PC->Player, Viewport);
	const struct
	{
		const TCHAR* URL;
		bool bTaken;
	} Cases[] = {{TEXT("http://127.0.0.1/x"), false}, {TEXT("https://127.0.0.1/x"), false},
	             {TEXT("127.0.0.1:7777?Name=Ann"), true}};
	INT Packet = 2;
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Narrow(Case.URL));
		Viewport->PendingTravelURL = TEXT("");
		GIsRequestingExit = 0;
		ZrLevelTest::FLevelLog Log;
		FBody Call(W.Client, C);
		Call.CallStringByteBool(TEXT("ClientTravel"), Case.URL);
		Feed(Ch, Call, 0, Packet++);
		EXPECT_FALSE(Ch->bBroken);
		EXPECT_EQ(Viewport->PendingTravelURL == Case.URL, Case.bTaken) << Narrow(*Viewport->PendingTravelURL);
		EXPECT_EQ(Log.Has("Warning: ClientTravel from the server refused: " + Narrow(Case.URL) +
		                  " is not an address of this game"),
		          !Case.bTaken);
		EXPECT_FALSE(GIsRequestingExit);
		EXPECT_EQ(appPendingLaunchURL(), nullptr);
	}
	PC->Player = nullptr;
	Viewport->Actor = S.Controller;
	W.Level->Engine = nullptr;
	EndChild();
}

TEST(ReplicationReceive, ServerSentTravelStaysWithinTheGame)
{
	EXPECT_EQ(RunChild("ReplicationReceiveChild.ServerSentTravelStaysWithinTheGame", {{"ZR_BASE_DIR", SystemDir()}}),
	          ChildPassed);
}

// What a hostile server can send: the channel breaks, the client goes on.
TEST(ReplicationReceiveChild, HostileServer)
{
	FBaseLoad Load;
	FRecvWorld W;
	ASSERT_TRUE(W.Start(Load));
	UClass* C = W.Class(TEXT("TestNetActor"));
	// An abstract actor class the map can name: the test actor, made abstract
	// for this test.
	UClass* Abstract = W.Class(TEXT("TestActor"));
	ASSERT_NE(Abstract, nullptr);
	Abstract->ClassFlags |= CLASS_Abstract;
	// A class the level refuses to spawn: its defaults are not under this
	// machine's authority.
	UClass* Refused = W.Class(TEXT("TestTickActor"));
	ASSERT_NE(Refused, nullptr);
	reinterpret_cast<AActor*>(Refused->GetDefaults())->Role = ROLE_SimulatedProxy;

	struct FCase
	{
		const char* Name;
		std::function<void(FBody&)> Write;
		UBOOL bOpen;
		const char* Warning; // a line the log must hold, or null
	};
	const std::vector<FCase> Cases = {
	    {"non-open first bunch", [&](FBody& B) { B.Object(C).Location(FVector(0, 0, 0)); }, 0,
	     "Warning: New actor channel received non-open packet: 0/0/1"},
	    {"Core.Object", [&](FBody& B) { B.Object(UObject::StaticClass()).Location(FVector(0, 0, 0)); }, 1,
	     "Warning: Received invalid actor class 'Object'"},
	    {"None", [&](FBody& B) { B.Object(nullptr); }, 1, "Warning: Received invalid actor class ''"},
	    {"abstract class", [&](FBody& B) { B.Object(Abstract).Location(FVector(0, 0, 0)); }, 1,
	     "Warning: Received actor class 'TestActor' could not be spawned"},
	    {"spawn refused", [&](FBody& B) { B.Object(Refused).Location(FVector(0, 0, 0)); }, 1,
	     "Warning: Received actor class 'TestTickActor' could not be spawned"},
	    {"element 255", [&](FBody& B) { B.Object(C).Location(FVector(0, 0, 0)).Prop<INT>(TEXT("Slots"), 1, 255); }, 1,
	     nullptr},
	    {"Role 7", [&](FBody& B) { B.Object(C).Location(FVector(0, 0, 0)).Prop<BYTE>(TEXT("Role"), 7); }, 1, nullptr},
	    {"Physics 200", [&](FBody& B) { B.Object(C).Location(FVector(0, 0, 0)).Prop<BYTE>(TEXT("Physics"), 200); }, 1,
	     nullptr},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		ZrLevelTest::FLevelLog Log;
		FBody Body(W.Client, C);
		Case.Write(Body);
		UActorChannel* Ch = W.ClientChannel();
		Feed(Ch, Body, Case.bOpen);
		EXPECT_TRUE(Ch->bBroken);
		EXPECT_NE(W.Client->State, USOCK_Closed);
		if (Case.Warning)
		{
			EXPECT_TRUE(Log.Has(Case.Warning));
		}
		if (Ch->Actor)
		{
			EXPECT_NE(Ch->Actor->Role, 7);
			EXPECT_LE(INT(Ch->Actor->Physics), INT(PHYS_MAX));
		}
		// Nothing more is read on a broken channel.
		FBody More(W.Client, C);
		More.Prop<INT>(TEXT("Counter"), 5);
		Feed(Ch, More, 0, 2);
		appNetDestroyObject(Ch);
	}
	// The client still receives on a new channel.
	UActorChannel* Ch = nullptr;
	EXPECT_NE(SpawnCopy(W, Ch), nullptr);
	EXPECT_FALSE(Ch->bBroken);
	EndChild();
}

TEST(ReplicationReceive, HostileServer)
{
	EXPECT_EQ(RunChild("ReplicationReceiveChild.HostileServer", {{"ZR_BASE_DIR", SystemDir()}}), ChildPassed);
}

// A server that names an object of the wrong class for a replicated object
// field that native code uses as its own type (a property object as the
// static mesh, then a turn that asks for the collision primitive): the
// value is refused, the field stays empty and the actor turns.
TEST(ReplicationReceiveChild, HostileServerObjectsOfTheWrongClass)
{
	FBaseLoad Load;
	FRecvWorld W;
	ASSERT_TRUE(W.Start(Load));
	UClass* C = W.Class(TEXT("TestNetActor"));
	ASSERT_NE(C, nullptr);
	UObject* PropertyObject = FindField<UProperty>(C, TEXT("StaticMesh"));
	UObject* Wrong[] = {PropertyObject, C, FindObject<UPackage>(nullptr, TEXT("Engine"))};
	for (const TCHAR* Name : {TEXT("StaticMesh"), TEXT("Mesh"), TEXT("AmbientSound"), TEXT("OverlayMaterial"),
	                          TEXT("Texture"), TEXT("RepSkin")})
		for (UObject* Value : Wrong)
		{
			SCOPED_TRACE(Narrow(Name) + " = " + Narrow(*Value->GetFullName()));
			UActorChannel* Ch = nullptr;
			AActor* A = SpawnCopy(W, Ch);
			ASSERT_NE(A, nullptr);
			FBody Body(W.Client, C);
			// Written as a dishonest server writes it: the reference alone.
			Body.Index(Name).Object(Value).Prop<FRotator>(TEXT("Rotation"), FRotator(0, 4096, 0));
			Feed(Ch, Body, 0, 2);
			EXPECT_EQ(Field<UObject*>(A, Name), nullptr);
			EXPECT_EQ(A->Rotation, FRotator(0, 4096, 0));
			EXPECT_EQ(A->StaticMesh, nullptr);
			EXPECT_EQ(A->Mesh, nullptr);
			appNetDestroyObject(Ch);
		}
	EndChild();
}

TEST(ReplicationReceive, HostileServerObjectsOfTheWrongClass)
{
	EXPECT_EQ(RunChild("ReplicationReceiveChild.HostileServerObjectsOfTheWrongClass", {{"ZR_BASE_DIR", SystemDir()}}),
	          ChildPassed);
}

// A mover: the server's interpolation values start the same move on the
// client; its stopped position stops and restarts it.
TEST(ReplicationReceiveChild, MoverFollowsTheServer)
{
	FBaseLoad Load;
	FRecvWorld W;
	ASSERT_TRUE(W.Start(Load));
	UClass* C = AMover::StaticClass();
	FBody Open(W.Client, C);
	Open.Object(C).Location(FVector(0, 0, -100));
	UActorChannel* Ch = W.ClientChannel();
	Feed(Ch, Open, 1);
	AMover* M = Cast<AMover>(Ch->Actor);
	ASSERT_NE(M, nullptr);
	EXPECT_FALSE(Ch->bBroken);
	EXPECT_EQ(M->Physics, PHYS_None);

	// SimOldPos to SimInterpolate in one bunch: one bracket, so the start
	// is taken with the fraction, rate and keys.
	FBody Move(W.Client, C);
	Move.Prop<FVector>(TEXT("SimOldPos"), FVector(0, 0, -90)).Prop<INT>(TEXT("SimOldRotYaw"), 1000);
	Move.Prop<FVector>(TEXT("SimInterpolate"), FVector(30, 50, 517));
	Feed(Ch, Move, 0, 2);
	EXPECT_NEAR(M->MoveAlpha, 0.3f, 1e-6f);
	EXPECT_NEAR(M->MoveRate, 0.5f, 1e-6f);
	EXPECT_EQ(M->PreviousKey, 2);
	EXPECT_EQ(M->CurrentKey, 5);
	EXPECT_EQ(M->Physics, PHYS_MovingBrush);
	EXPECT_TRUE(M->bInterpolating);
	EXPECT_EQ(FVector(M->PrevPosition), FVector(0, 0, -90));
	EXPECT_EQ(M->PrevRotation.Yaw, 1000);

	// The same values again start nothing; a late (older) packet neither.
	M->bInterpolating = 0;
	FBody Again(W.Client, C);
	Again.Prop<FVector>(TEXT("SimInterpolate"), FVector(30, 50, 517));
	Feed(Ch, Again, 0, 3);
	EXPECT_FALSE(M->bInterpolating);
	FBody Late(W.Client, C);
	Late.Prop<FVector>(TEXT("SimInterpolate"), FVector(10, 10, 1));
	Feed(Ch, Late, 0, 1);
	EXPECT_FALSE(M->bInterpolating);
	EXPECT_EQ(M->CurrentKey, 5);

	// Stopped, stopped again, released.
	struct
	{
		BYTE Stopped;
		BYTE Physics;
	} Stops[] = {{1, PHYS_None}, {1, PHYS_None}, {0, PHYS_MovingBrush}};
	INT Packet = 4;
	for (const auto& S : Stops)
	{
		FBody Stop(W.Client, C);
		Stop.Prop<BYTE>(TEXT("StoppedPosition"), S.Stopped);
		Feed(Ch, Stop, 0, Packet++);
		EXPECT_EQ(M->ClientStoppedPosition, S.Stopped);
		EXPECT_EQ(M->Physics, S.Physics) << int(S.Stopped);
	}
	EXPECT_FALSE(Ch->bBroken);
	EndChild();
}

TEST(ReplicationReceive, MoverFollowsTheServer)
{
	EXPECT_EQ(RunChild("ReplicationReceiveChild.MoverFollowsTheServer", {{"ZR_BASE_DIR", SystemDir()}}), ChildPassed);
}

// TestPlayerController's PlayerTick calls ServerMoveTo every half second: a
// standalone player runs it here, a client's player sends it on its channel.
TEST(ReplicationReceiveChild, PlayerTickSendsItsMoves)
{
	FBaseLoad Load;
	FRecvWorld W;
	ASSERT_TRUE(W.Start(Load));
	UClass* C = W.Class(TEXT("TestPlayerController"));
	ASSERT_NE(C, nullptr);
	auto Ready = [&](APlayerController* PC)
	{
		PC->Player = W.Client; // a player whose input reads nothing
		PC->PlayerInput = ConstructObject<UPlayerInput>(UPlayerInput::StaticClass(), PC);
	};
	const INT Ticks = 25; // 1.25 s: two calls

	{
		W.Level->GetLevelInfo()->NetMode = NM_Standalone;
		APlayerController* PC = Cast<APlayerController>(W.Level->SpawnActor(C, NAME_None, FVector(1, 2, 3)));
		ASSERT_NE(PC, nullptr);
		PC->RemoteRole = ROLE_None;
		Ready(PC);
		ZrLevelTest::FLevelLog Log;
		for (INT i = 0; i < Ticks; i++)
			PC->Tick(0.05f, LEVELTICK_All);
		const std::string Where = Narrow(*FString::Printf(TEXT("ServerMoveTo %.2f,%.2f,%.2f"), DOUBLE(PC->Location.X),
		                                                  DOUBLE(PC->Location.Y), DOUBLE(PC->Location.Z)));
		EXPECT_EQ(Count(Log.Script, Where), 2) << ::testing::PrintToString(Log.Script);
		EXPECT_EQ(Count(Log.Script, "ServerMoveTo "), 2);
		PC->Player = nullptr;
		W.Level->DestroyActor(PC);
	}

	{
		W.AsClient();
		FBody Open(W.Client, C);
		Open.Object(C).Location(FVector(4, 5, 6));
		UActorChannel* Ch = W.ClientChannel();
		Feed(Ch, Open, 1);
		APlayerController* PC = Cast<APlayerController>(Ch->Actor);
		ASSERT_NE(PC, nullptr);
		PC->Role = ROLE_AutonomousProxy;
		Ready(PC);
		ZrLevelTest::FLevelLog Log;
		INT Sent = 0;
		W.Client->QueuedBytes = 0;
		for (INT i = 0; i < Ticks; i++)
		{
			W.Client->FlushNet();
			const INT Bits = W.Client->Out.GetNumBits();
			PC->Tick(0.05f, LEVELTICK_All);
			Sent += W.Client->Out.GetNumBits() > Bits;
		}
		EXPECT_EQ(Sent, 2);
		EXPECT_EQ(Count(Log.Script, "ServerMoveTo"), 0) << "sent, not run here";
		PC->Player = nullptr;
	}
	EndChild();
}

TEST(ReplicationReceive, PlayerTickSendsItsMoves)
{
	EXPECT_EQ(RunChild("ReplicationReceiveChild.PlayerTickSendsItsMoves", {{"ZR_BASE_DIR", SystemDir()}}), ChildPassed);
}

// Both ends over a lossy link with the engine's own simulation (PktLoss,
// PktLag, PktDup on both connections) and a fixed seed: the server's
// actor reaches the client, its reliable calls arrive once each and in
// order, its Counter never goes back; the client's reliable calls reach
// the server the same way.
TEST(ReplicationReceiveChild, LossyLinkKeepsReliableOrder)
{
	FBaseLoad Load;
	FRecvWorld W;
	ASSERT_TRUE(W.Start(Load));
	UClass* C = W.Class(TEXT("TestNetActor"));
	struct
	{
		const char* Name;
		INT Loss, Lag, Dup;
		DWORD Seed;
	} Links[] = {{"clean", 0, 0, 0, 1}, {"PktLoss=20 PktLag=100", 20, 100, 0, 7}, {"PktLoss=20 PktDup=5", 20, 0, 5, 11}};
	const INT Steps = 10; // calls each way
	for (const auto& Link : Links)
	{
		SCOPED_TRACE(Link.Name);
		appRandInit(Link.Seed);
		W.Pair->Wire.Queue.clear();
		W.Server->bChallengePassed = 1; // keep-alives: a lost last update is found by a later packet
		for (UNetConnection* Conn : {W.Client, W.Server})
		{
			Conn->PktLoss = Link.Loss;
			Conn->PktLag = Link.Lag;
			Conn->PktDup = Link.Dup;
		}
		W.AsServer();
		APlayerController* PC = Cast<APlayerController>(W.Level->SpawnActor(W.Class(TEXT("TestPlayerController"))));
		ASSERT_NE(PC, nullptr);
		PC->Player = W.Server;
		W.Server->Actor = PC;
		// The controller goes to the client too: until it has, the actor's
		// owner cannot be named and the actor stays in its first update.
		UActorChannel* PCChannel = Cast<UActorChannel>(W.Server->CreateChannel(CHTYPE_Actor, 1));
		ASSERT_NE(PCChannel, nullptr);
		PCChannel->SetChannelActor(PC);
		AActor* A = W.Level->SpawnActor(C, NAME_None, FVector(0, 0, 0));
		ASSERT_NE(A, nullptr);
		A->SetOwner(PC);
		A->RemoteRole = ROLE_DumbProxy; // as the fixture actor: it sends its moves
		A->bSendMovement = 1;
		UFunction* ClientPing = A->FindFunctionChecked(FName(TEXT("ClientPing")));
		UFunction* ServerPing = A->FindFunctionChecked(FName(TEXT("ServerPing")));
		AActor* Copy = nullptr;
		INT ClientCalls = 0;

		ZrLevelTest::FLevelLog Log;
		auto Deliver = [&]()
		{
			std::vector<ZrNetTest::FDatagram> Now;
			Now.swap(W.Pair->Wire.Queue);
			for (ZrNetTest::FDatagram& D : Now)
			{
				if (D.To == W.Client)
					W.AsClient();
				else
					W.AsServer();
				if (D.To && D.To->State != USOCK_Closed)
					D.To->ReceivedRawPacket(D.Data.data(), INT(D.Data.size()));
			}
		};
		const FLOAT Dt = 0.05f;
		for (INT Tick = 0; Tick < 400; Tick++)
		{
			ZrNetTest::FTestClock::Now += Dt;
			W.Pair->ServerDriver->TickDispatch(Dt);
			W.Pair->ClientDriver->TickDispatch(Dt);
			Deliver();
			W.AsServer();
			const INT Step = Tick / 10 + 1;
			if (Tick % 10 == 0 && Step <= Steps)
			{
				A->Location.X += 8.f;
				Field<INT>(A, TEXT("Counter")) = Step;
				INT Parms[4] = {Step, 0, 0, 0};
				A->ProcessEvent(ClientPing, Parms);
			}
			for (AActor* Sent : {static_cast<AActor*>(PC), A})
				if (UActorChannel* Ch = W.ChannelOf(W.Server, Sent))
				{
					Ch->bChannelDirty = 1;
					Ch->ReplicateActor();
				}
			W.Pair->ServerDriver->TickFlush();
			W.AsClient();
			if (UActorChannel* Ch = W.ChannelOf(W.Server, A))
				if (UActorChannel* Mine = Cast<UActorChannel>(W.Client->Channels[Ch->ChIndex]))
					if (Mine->Actor && Copy != Mine->Actor)
					{
						Copy = Mine->Actor;
						Copy->bCanMove = 1; // the class default does not let it move
					}
			if (Copy && Tick % 10 == 5 && ClientCalls < Steps)
			{
				INT Parms[4] = {++ClientCalls, 0, 0, 0};
				Copy->ProcessEvent(ServerPing, Parms);
			}
			W.Pair->ClientDriver->TickFlush();
		}
		ASSERT_NE(Copy, nullptr);
		std::vector<std::string> Pings, ServerPings;
		INT Last = -1;
		for (const std::string& L : Log.Script)
		{
			if (L.rfind("ClientPing ", 0) == 0)
				Pings.push_back(L);
			else if (L.rfind("ServerPing ", 0) == 0)
				ServerPings.push_back(L);
			else if (L.rfind("Counter=", 0) == 0)
			{
				const INT V = atoi(L.c_str() + 8);
				EXPECT_GE(V, Last) << L;
				Last = V;
			}
		}
		std::vector<std::string> Expected, ExpectedServer;
		for (INT i = 1; i <= Steps; i++)
		{
			Expected.push_back("ClientPing " + std::to_string(i));
			ExpectedServer.push_back("ServerPing " + std::to_string(i));
		}
		EXPECT_EQ(Pings, Expected);
		EXPECT_EQ(ServerPings, ExpectedServer);
		// Lost unreliable values are sent again on a NAK: after 20 s the copy
		// ends where the server's actor is, over every link.
		EXPECT_EQ(Field<INT>(Copy, TEXT("Counter")), Steps);
		EXPECT_EQ(Copy->Location.X, A->Location.X);
		EXPECT_GE(Last, Steps / 2);
		EXPECT_NE(W.Server->State, USOCK_Closed);
		EXPECT_NE(W.Client->State, USOCK_Closed);

		// Apart again for the next link.
		W.AsServer();
		W.Level->DestroyActor(A);
		W.Server->Actor = nullptr;
		PC->Player = nullptr;
		W.Level->DestroyActor(PC);
		for (INT Tick = 0; Tick < 40; Tick++)
		{
			ZrNetTest::FTestClock::Now += Dt;
			W.Pair->ServerDriver->TickDispatch(Dt);
			W.Pair->ClientDriver->TickDispatch(Dt);
			Deliver();
			W.AsServer();
			W.Pair->ServerDriver->TickFlush();
			W.AsClient();
			W.Pair->ClientDriver->TickFlush();
		}
		if (Copy && !Copy->bDeleteMe)
			W.Level->DestroyActor(Copy);
	}
	EndChild();
}

TEST(ReplicationReceive, LossyLinkKeepsReliableOrder)
{
	EXPECT_EQ(RunChild("ReplicationReceiveChild.LossyLinkKeepsReliableOrder", {{"ZR_BASE_DIR", SystemDir()}}),
	          ChildPassed);
}

/*-----------------------------------------------------------------------------
    The server.
-----------------------------------------------------------------------------*/

namespace
{
// Counts the blocks that GMalloc holds, forwarding to the allocator it
// stands in for.
class FLiveBlocks : public FMalloc
{
public:
	FMalloc* Inner;
	SQWORD Live = 0;
	explicit FLiveBlocks(FMalloc* InInner) : Inner(InInner) {}
	void* Malloc(SIZE_T Count, const TCHAR* Tag) override
	{
		void* P = Inner->Malloc(Count, Tag);
		Live += P != nullptr;
		return P;
	}
	void* Realloc(void* Original, SIZE_T Count, const TCHAR* Tag) override
	{
		void* P = Inner->Realloc(Original, Count, Tag);
		Live += (P != nullptr) - (Original != nullptr);
		return P;
	}
	void Free(void* Original) override
	{
		Live -= Original != nullptr;
		Inner->Free(Original);
	}
	void DumpAllocs() override { Inner->DumpAllocs(); }
	void HeapCheck() override { Inner->HeapCheck(); }
	void Init() override {}
	void Exit() override {}
};

INT LiveObjects()
{
	INT N = 0;
	for (TObjectIterator<UObject> It; It; ++It)
		N++;
	return N;
}
} // namespace

TEST(ReplicationReceiveChild, ServerReceives)
{
	FBaseLoad Load;
	FRecvWorld W;
	ASSERT_TRUE(W.Start(Load));
	W.AsServer();
	UClass* C = W.Class(TEXT("TestNetActor"));
	APlayerController* PC = static_cast<APlayerController*>(W.Level->SpawnActor(W.Class(TEXT("TestPlayerController"))));
	ASSERT_NE(PC, nullptr);
	PC->Player = W.Server;
	W.Server->Actor = PC;
	AActor* Owned = W.Level->SpawnActor(C);
	AActor* Other = W.Level->SpawnActor(C);
	ASSERT_TRUE(Owned && Other);
	Owned->SetOwner(PC);
	UActorChannel* ChOwned = Cast<UActorChannel>(W.Server->CreateChannel(CHTYPE_Actor, 1));
	ChOwned->SetChannelActor(Owned);
	UActorChannel* ChOther = Cast<UActorChannel>(W.Server->CreateChannel(CHTYPE_Actor, 1));
	ChOther->SetChannelActor(Other);

	// A second, honest client: after every hostile step it still gets the
	// server's moving actor and its own calls still run.
	UTestNetDriver* GoodDriver = nullptr;
	UTestNetConnection* GoodClient = nullptr;
	UNetConnection* Good = W.Pair->AddClient(GoodDriver, GoodClient);
	UObject::BeginLoad();
	for (const TCHAR* Pkg : {TEXT("Engine"), TEXT("TestGame")})
		Good->PackageMap->AddLinker(UObject::GetPackageLinker(nullptr, Pkg, LF_NoWarning, nullptr, nullptr));
	Good->PackageMap->AddLinker(W.Level->GetLinker());
	UObject::EndLoad();
	Good->PackageMap->Compute();
	APlayerController* GoodPC =
	    static_cast<APlayerController*>(W.Level->SpawnActor(W.Class(TEXT("TestPlayerController"))));
	ASSERT_NE(GoodPC, nullptr);
	GoodPC->RemoteRole = ROLE_None;
	GoodPC->Player = Good;
	Good->Actor = GoodPC;
	AActor* GoodOwned = W.Level->SpawnActor(C);
	ASSERT_NE(GoodOwned, nullptr);
	GoodOwned->SetOwner(GoodPC);
	UActorChannel* ChGood = Cast<UActorChannel>(Good->CreateChannel(CHTYPE_Actor, 1));
	ChGood->SetChannelActor(GoodOwned);
	AActor* Mover = W.Level->SpawnActor(W.Class(TEXT("TestActor")));
	ASSERT_NE(Mover, nullptr);
	Mover->RemoteRole = ROLE_DumbProxy;
	Mover->bSendMovement = 1;
	Mover->bRelevantToAll = 1;
	Mover->NetUpdateRate = 100.f;
	const INT LocationOffset = FindField<UProperty>(AActor::StaticClass(), TEXT("Location"))->Offset;
	// Channels the test made stay open while their actors are relevant.
	W.Pair->ServerDriver->RelevantTimeout = 5.f;
	W.Pair->ServerDriver->Time += 10.0;
	INT GoodPacket = 1, GoodPings = 0;
	auto HonestPlays = [&](const char* After)
	{
		SCOPED_TRACE(After);
		ZrLevelTest::FLevelLog HonestLog;
		// Ticks of 0.05 s, 0.2 s apart: the mover is due at every one.
		Mover->Location.X += 10.f;
		Mover->bRepDirty = 1;
		W.Level->LevelTime += 0.2;
		W.Pair->ServerDriver->Time += 0.2;
		Good->LastReceiveTime = W.Pair->ServerDriver->Time;
		Good->FlushNet();
		Good->QueuedBytes = -1000000;
		// The hostile connection's channels are the test's: its pass waits.
		const INT HostileQueued = W.Server->QueuedBytes;
		W.Server->QueuedBytes = 1000000;
		W.Level->TickNetServer(0.05f);
		W.Server->QueuedBytes = HostileQueued;
		W.Pair->Wire.Queue.clear();
		UActorChannel* Ch = W.ChannelOf(Good, Mover);
		ASSERT_NE(Ch, nullptr);
		ASSERT_GE(Ch->LastSent.Num(), LocationOffset + INT(sizeof(FVector)));
		EXPECT_EQ(reinterpret_cast<FVector*>(Ch->LastSent.GetData() + LocationOffset)->X, Mover->Location.X);
		FBody Ping(Good, C);
		Ping.CallInt(TEXT("ServerPing"), 100 + ++GoodPings);
		Feed(ChGood, Ping, 0, ++GoodPacket);
		EXPECT_EQ(HonestLog.Script, std::vector<std::string>{"ServerPing " + std::to_string(100 + GoodPings)});
		EXPECT_EQ(Good->State, USOCK_Open);
	};
	HonestPlays("start");

	ZrLevelTest::FLevelLog Log;
	// A call on an actor the connection does not own is refused; a call
	// whose condition is false is refused; the owned actor's call runs.
	FBody Refused(W.Server, C);
	Refused.CallInt(TEXT("ServerPing"), 1);
	Feed(ChOther, Refused, 0, 2);
	EXPECT_TRUE(Log.Has("DevNetTraffic: Received unwanted function ServerPing in " + Narrow(*Other->GetFullName())));
	HonestPlays("a call on an actor not owned");
	FBody Wrong(W.Server, C);
	Wrong.CallInt(TEXT("ClientPing"), 4).CallInt(TEXT("ServerPing"), 2);
	Feed(ChOwned, Wrong, 0, 3);
	EXPECT_EQ(Log.Script, (std::vector<std::string>{"ServerPing 2"}));
	HonestPlays("a call whose condition is false");

	// Property values are read and dropped; strings are freed each time.
	Log.Clear();
	for (INT i = 0; i < 2000; i++)
	{
		FBody Props(W.Server, C);
		Props.Prop<INT>(TEXT("Counter"), 50).Prop<FString>(TEXT("Label"), FString(TEXT("from the client")));
		Feed(ChOwned, Props, 0, 4 + i);
	}
	EXPECT_EQ(Field<INT>(Owned, TEXT("Counter")), 0);
	EXPECT_EQ(Narrow(*Field<FString>(Owned, TEXT("Label"))), "");
	EXPECT_EQ(Count(Log.Script, "Counter="), 0);
	// And the heap stays flat over 100,000 more: the blocks GMalloc holds
	// and the objects alive are the same before and after (a little slack
	// for containers that grew once).
	{
		FBody Props(W.Server, C);
		Props.Prop<INT>(TEXT("Counter"), 51).Prop<FString>(TEXT("Label"), FString(TEXT("from the client, again")));
		const INT Objects = LiveObjects();
		FLiveBlocks Blocks(GMalloc);
		GMalloc = &Blocks;
		for (INT i = 0; i < 100000; i++)
			Feed(ChOwned, Props, 0, 2004 + i);
		GMalloc = Blocks.Inner;
		EXPECT_LE(Blocks.Live, 16) << "blocks kept over 100,000 bunches";
		EXPECT_EQ(LiveObjects(), Objects);
		EXPECT_EQ(Field<INT>(Owned, TEXT("Counter")), 0);
		EXPECT_EQ(W.Server->State, USOCK_Open);
	}
	HonestPlays("102,000 bunches of property values");

	// A string parameter beyond the bunch string limit runs nothing.
	{
		FString Long;
		for (INT i = 0; i < MAX_BUNCH_STRING + 1; i++)
			Long += TEXT("x");
		FBody Say(W.Server, C);
		Say.Index(TEXT("ServerSay"));
		Say.W.WriteBit(1);
		Say.W << Long;
		Feed(ChOwned, Say, 0, 200000);
		EXPECT_EQ(Count(Log.Script, "ServerSay"), 0);
	}
	EXPECT_EQ(W.Server->State, USOCK_Open);
	HonestPlays("a string parameter too long");

	// An element past the array closes the connection.
	FBody Element(W.Server, C);
	Element.Prop<INT>(TEXT("Slots"), 1, 255);
	Feed(ChOwned, Element, 0, 200001);
	EXPECT_EQ(W.Server->State, USOCK_Closed);
	HonestPlays("an element past the array");
	EndChild();
}

TEST(ReplicationReceive, ServerReceives)
{
	EXPECT_EQ(RunChild("ReplicationReceiveChild.ServerReceives", {{"ZR_BASE_DIR", SystemDir()}}), ChildPassed);
}

// An actor whose class the package map does not hold has no class cache,
// and a call field the actor cannot find as a function: either breaks the
// channel on a client and closes the connection on a server. References a
// server reads from a client resolve only objects it has loaded; a client
// loads what its server names.
TEST(ReplicationReceiveChild, UnmappedClassesUnknownCallsAndLoading)
{
	FBaseLoad Load;
	FRecvWorld W;
	ASSERT_TRUE(W.Start(Load));
	FScriptClassBuilder B(TEXT("ReplicationReceiveScripts"), TEXT("UnmappedActor"), W.Class(TEXT("TestNetActor")));
	ASSERT_TRUE(B.Finish());
	UClass* Unmapped = B.GetClass();
	Unmapped->AddToRoot();
	ASSERT_EQ(W.Client->PackageMap->GetClassNetCache(Unmapped), nullptr);
	UClass* C = W.Class(TEXT("TestNetActor"));

	// The client.
	{
		AActor* A = W.Level->SpawnActor(Unmapped);
		ASSERT_NE(A, nullptr);
		UActorChannel* Ch = W.ClientChannel();
		Ch->SetChannelActor(A);
		FBody Body(W.Client, C);
		Body.Prop<INT>(TEXT("Counter"), 5);
		Feed(Ch, Body, 0, 2);
		EXPECT_TRUE(Ch->bBroken);
		EXPECT_NE(W.Client->State, USOCK_Closed);
		EXPECT_EQ(Field<INT>(A, TEXT("Counter")), 0);
		// The connection still takes new actors.
		UActorChannel* Next = nullptr;
		EXPECT_NE(SpawnCopy(W, Next), nullptr);
		EXPECT_FALSE(Next->bBroken);
	}

	// A server: the connection closes; another client's is untouched.
	{
		W.AsServer();
		UTestNetDriver* OtherDriver = nullptr;
		UTestNetConnection* OtherClient = nullptr;
		UNetConnection* Other = W.Pair->AddClient(OtherDriver, OtherClient);
		AActor* A = W.Level->SpawnActor(Unmapped);
		ASSERT_NE(A, nullptr);
		UActorChannel* Ch = Cast<UActorChannel>(W.Server->CreateChannel(CHTYPE_Actor, 1));
		ASSERT_NE(Ch, nullptr);
		Ch->SetChannelActor(A);
		FBody Body(W.Server, C);
		Body.Prop<INT>(TEXT("Counter"), 5);
		Feed(Ch, Body, 0, 2);
		EXPECT_EQ(W.Server->State, USOCK_Closed);
		EXPECT_NE(Other->State, USOCK_Closed);
		W.AsClient();
	}

	// A call the actor cannot find as a function (its state frame runs a
	// class whose states are named like the calls): the client's channel
	// breaks, a server closes the connection.
	{
		FScriptClassBuilder H(TEXT("ReplicationReceiveScripts"), TEXT("HidingActor"), C);
		H.AddState(TEXT("ClientPing"));
		H.AddState(TEXT("ServerPing"));
		ASSERT_TRUE(H.Finish()) << Narrow(*H.GetError());
		UClass* Hiding = H.GetClass();
		Hiding->AddToRoot();
		auto Hide = [&](AActor* A) -> UState*
		{
			FStateFrame* Frame = A->GetStateFrame();
			EXPECT_NE(Frame, nullptr);
			UState* Saved = Frame ? Frame->StateNode : nullptr;
			if (Frame)
				Frame->StateNode = Hiding;
			EXPECT_EQ(A->FindFunction(FName(TEXT("ClientPing"))), nullptr);
			return Saved;
		};
		{
			UActorChannel* Ch = nullptr;
			AActor* A = SpawnCopy(W, Ch);
			ASSERT_NE(A, nullptr);
			UState* Saved = Hide(A);
			ZrLevelTest::FLevelLog Log;
			FBody Call(W.Client, C);
			Call.CallInt(TEXT("ClientPing"), 3);
			Feed(Ch, Call, 0, 2);
			EXPECT_TRUE(Ch->bBroken);
			EXPECT_NE(W.Client->State, USOCK_Closed);
			EXPECT_EQ(Count(Log.Script, "ClientPing"), 0);
			EXPECT_EQ(Count(Log.Lines, "DevNetTraffic: Received unknown function ClientPing"), 1);
			if (A->GetStateFrame())
				A->GetStateFrame()->StateNode = Saved;
		}
		{
			W.AsServer();
			UTestNetDriver* CallerDriver = nullptr;
			UTestNetConnection* CallerClient = nullptr;
			UNetConnection* Caller = W.Pair->AddClient(CallerDriver, CallerClient);
			UObject::BeginLoad();
			for (const TCHAR* Pkg : {TEXT("Engine"), TEXT("TestGame")})
				Caller->PackageMap->AddLinker(UObject::GetPackageLinker(nullptr, Pkg, LF_NoWarning, nullptr, nullptr));
			Caller->PackageMap->AddLinker(W.Level->GetLinker());
			UObject::EndLoad();
			Caller->PackageMap->Compute();
			APlayerController* PC =
			    static_cast<APlayerController*>(W.Level->SpawnActor(W.Class(TEXT("TestPlayerController"))));
			ASSERT_NE(PC, nullptr);
			PC->Player = Caller;
			Caller->Actor = PC;
			AActor* A = W.Level->SpawnActor(C);
			ASSERT_NE(A, nullptr);
			A->SetOwner(PC);
			UActorChannel* Ch = Cast<UActorChannel>(Caller->CreateChannel(CHTYPE_Actor, 1));
			ASSERT_NE(Ch, nullptr);
			Ch->SetChannelActor(A);
			UState* Saved = Hide(A);
			ZrLevelTest::FLevelLog Log;
			FBody Call(Caller, C);
			Call.CallInt(TEXT("ServerPing"), 3);
			Feed(Ch, Call, 0, 2);
			EXPECT_EQ(Caller->State, USOCK_Closed);
			EXPECT_EQ(Count(Log.Script, "ServerPing"), 0);
			if (A->GetStateFrame())
				A->GetStateFrame()->StateNode = Saved;
			W.AsClient();
		}
	}

	// Loading: a package both maps list but nobody has loaded.
	{
		ULinkerLoad* Linker = nullptr;
		UObject::BeginLoad();
		Linker = UObject::GetPackageLinker(nullptr, TEXT("PhysicsGame"), LF_NoWarning, nullptr, nullptr);
		UObject::EndLoad();
		ASSERT_NE(Linker, nullptr);
		ASSERT_GT(Linker->ExportMap.Num(), 0);
		INT Export = 0;
		while (Export < Linker->ExportMap.Num() && Linker->ExportMap(Export)._Object)
			Export++;
		ASSERT_LT(Export, Linker->ExportMap.Num()) << "every export is loaded already";
		UTestNetDriver* ServerDriver = nullptr;
		UTestNetConnection* ClientSide = nullptr;
		UNetConnection* Server = W.Pair->AddClient(ServerDriver, ClientSide);
		for (UNetConnection* Conn : {Server, W.Client})
		{
			UObject::BeginLoad();
			Conn->PackageMap->AddLinker(Linker);
			UObject::EndLoad();
			Conn->PackageMap->Compute();
		}
		auto Read = [&](UNetConnection* Conn) -> UObject*
		{
			UPackageMap* Map = Conn->PackageMap;
			INT At = 0;
			while (At < Map->List.Num() && Map->List(At).Linker != Linker)
				At++;
			EXPECT_LT(At, Map->List.Num());
			if (At >= Map->List.Num())
				return nullptr;
			const FPackageInfo& Info = Map->List(At);
			FBitWriter Wr(256);
			BYTE Bit = 0;
			Wr.SerializeBits(&Bit, 1);
			DWORD Index = DWORD(Info.ObjectBase + Export);
			Wr.SerializeInt(Index, DWORD(Map->MaxObjectIndex));
			FBitReader Rd(Wr.GetData(), Wr.GetNumBits());
			UObject* Obj = reinterpret_cast<UObject*>(1);
			Map->SerializeObject(Rd, UObject::StaticClass(), Obj);
			return Obj;
		};
		EXPECT_EQ(Read(Server), nullptr);
		EXPECT_EQ(Linker->ExportMap(Export)._Object, nullptr) << "the server loaded what a client named";
		UObject* Loaded = Read(W.Client);
		EXPECT_NE(Loaded, nullptr);
		EXPECT_EQ(Linker->ExportMap(Export)._Object, Loaded);
		// Once loaded, the server resolves it too.
		EXPECT_EQ(Read(Server), Loaded);
	}
	EndChild();
}

TEST(ReplicationReceive, UnmappedClassesUnknownCallsAndLoading)
{
	EXPECT_EQ(RunChild("ReplicationReceiveChild.UnmappedClassesUnknownCallsAndLoading", {{"ZR_BASE_DIR", SystemDir()}}),
	          ChildPassed);
}

/*-----------------------------------------------------------------------------
    The remote call hook.
-----------------------------------------------------------------------------*/

TEST(ReplicationReceiveChild, RemoteCalls)
{
	FBaseLoad Load;
	FRecvWorld W;
	ASSERT_TRUE(W.Start(Load));
	UClass* C = W.Class(TEXT("TestNetActor"));
	auto Call = [](AActor* A, const TCHAR* Name, INT Value)
	{
		UFunction* F = A->FindFunctionChecked(FName(Name));
		INT Parms[4] = {Value, 0, 0, 0};
		A->ProcessEvent(F, Parms);
	};

	// Standalone: everything runs here.
	{
		W.Level->GetLevelInfo()->NetMode = NM_Standalone;
		AActor* A = W.Level->SpawnActor(C);
		ASSERT_NE(A, nullptr);
		ZrLevelTest::FLevelLog Log;
		A->Role = ROLE_SimulatedProxy;
		Call(A, TEXT("ServerPing"), 1);
		Call(A, TEXT("ClientPing"), 2);
		EXPECT_EQ(Log.Script, (std::vector<std::string>{"ServerPing 1", "ClientPing 2"}));
		W.Level->DestroyActor(A);
	}

	// The client: a proxy absorbs what is not simulated; a replicated call
	// goes to the server; an unreliable one on a saturated connection is
	// dropped, a reliable one still sent.
	{
		W.AsClient();
		UActorChannel* Ch = nullptr;
		AActor* A = SpawnCopy(W, Ch);
		ASSERT_NE(A, nullptr);
		ZrLevelTest::FLevelLog Log;
		W.Client->QueuedBytes = 0;
		INT Bits = W.Client->Out.GetNumBits();
		Call(A, TEXT("ServerPing"), 3);
		EXPECT_GT(W.Client->Out.GetNumBits(), Bits);
		EXPECT_EQ(Count(Log.Script, "ServerPing"), 0);

		W.Client->FlushNet();
		W.Client->QueuedBytes = 1000000;
		Bits = W.Client->Out.GetNumBits();
		Call(A, TEXT("ServerNote"), 3);
		EXPECT_EQ(W.Client->Out.GetNumBits(), Bits);
		EXPECT_EQ(Count(Log.Script, "ServerNote"), 0);
		Call(A, TEXT("ServerPing"), 4);
		EXPECT_GT(W.Client->Out.GetNumBits(), Bits);
		W.Client->QueuedBytes = 0;
		W.Client->FlushNet();

		// A simulated replicated function whose condition is false here runs
		// here.
		Call(A, TEXT("ClientPing"), 5);
		EXPECT_EQ(Count(Log.Script, "ClientPing 5"), 1);
		Ch->Close();
	}

	// The server: a call on an actor its player owns goes out on the
	// actor's channel; a zero parameter costs one bit.
	{
		W.AsServer();
		APlayerController* PC =
		    static_cast<APlayerController*>(W.Level->SpawnActor(W.Class(TEXT("TestPlayerController"))));
		ASSERT_NE(PC, nullptr);
		PC->Player = W.Server;
		W.Server->Actor = PC;
		AActor* A = W.Level->SpawnActor(C);
		A->SetOwner(PC);
		ZrLevelTest::FLevelLog Log;
		W.Server->FlushNet();
		Call(A, TEXT("ClientPing"), 0); // opens the channel first
		UActorChannel* Ch = W.ChannelOf(W.Server, A);
		ASSERT_NE(Ch, nullptr);
		EXPECT_NE(Ch->OpenPacketId, INDEX_NONE);
		W.Server->FlushNet();
		INT Bits = W.Server->Out.GetNumBits();
		Call(A, TEXT("ClientPing"), 0);
		const INT ZeroCost = W.Server->Out.GetNumBits() - Bits;
		W.Server->FlushNet();
		Bits = W.Server->Out.GetNumBits();
		Call(A, TEXT("ClientPing"), 5);
		const INT FiveCost = W.Server->Out.GetNumBits() - Bits;
		EXPECT_GT(ZeroCost, 0);
		EXPECT_EQ(FiveCost - ZeroCost, 32);
		EXPECT_EQ(Count(Log.Script, "ClientPing"), 0);

		// Not owned by a remote player: runs here.
		AActor* Lone = W.Level->SpawnActor(C);
		Call(Lone, TEXT("ClientPing"), 6);
		EXPECT_EQ(Count(Log.Script, "ClientPing 6"), 1);
	}
	EndChild();
}

TEST(ReplicationReceive, RemoteCalls)
{
	EXPECT_EQ(RunChild("ReplicationReceiveChild.RemoteCalls", {{"ZR_BASE_DIR", SystemDir()}}), ChildPassed);
}
