// The box room listening on the test transport with one logged-in client:
// the world of the replication tests that send through an actor channel
// and run the server's pass.
#pragma once

#include "Object/BasePackagesSupport.h"
#include "NetTestKit.h"

namespace ZrReplicationTest
{
// The box room listening on the test transport, with one client whose
// player controller is logged in.
class FNetWorld
{
public:
	ZrNetTest::FTestClock Clock;
	ZrNetTest::FTestPair* Pair = nullptr;
	ULevel* Level = nullptr;
	UObject* Game = nullptr;
	UNetConnection* Conn = nullptr;
	UNetDriver* Driver = nullptr;
	APlayerController* PC = nullptr;

	bool Start(ZrBaseTest::FBaseLoad& Load, UClass* (*ControllerClass)() = nullptr)
	{
		if (!ZrBaseTest::LoadBase(Load))
			return false;
		// The events the pass sends (PlayerCalcView, ClientMessage) by name.
		appInitEngineNames();
		Game = FindObject<UPackage>(nullptr, TEXT("TestGame"));
		const FString Path = FString(appFromAnsi(ZR_GAME_DIR)) + TEXT("/Maps/BoxRoom.krv");
		UObject* Pkg = UObject::LoadPackage(nullptr, *Path, LF_NoWarning);
		Level = Pkg ? FindObject<ULevel>(Pkg, TEXT("MyLevel")) : nullptr;
		if (!Level)
			return false;
		ZrNetTest::EnsureNetObjects();
		Pair = new ZrNetTest::FTestPair();
		Driver = Pair->ServerDriver;
		Conn = Pair->ServerSide;
		Level->NetDriver = Driver;
		Driver->RelevantTimeout = 5.f;
		Driver->SpawnPrioritySeconds = 1.f;
		UObject::BeginLoad();
		Conn->PackageMap->AddLinker(Level->GetLinker());
		Conn->PackageMap->AddLinker(UObject::GetPackageLinker(nullptr, TEXT("Engine"), LF_NoWarning, nullptr, nullptr));
		Conn->PackageMap->AddLinker(UObject::GetPackageLinker(nullptr, TEXT("TestGame"), LF_NoWarning, nullptr, nullptr));
		UObject::EndLoad();
		Conn->PackageMap->Compute();
		PC = static_cast<APlayerController*>(
		    Level->SpawnActor(ControllerClass ? ControllerClass() : APlayerController::StaticClass()));
		if (!PC)
			return false;
		PC->RemoteRole = ROLE_None;
		Conn->Actor = PC;
		PC->Player = Conn;
		Level->GetLevelInfo()->RemoteRole = ROLE_None;
		Level->LevelTime = 10.0;
		Driver->Time = 100.0;
		Conn->LastReceiveTime = Driver->Time;
		return true;
	}
	~FNetWorld()
	{
		if (Level)
			Level->NetDriver = nullptr;
		delete Pair;
	}
	// A test actor replicated to everyone.
	AActor* SpawnReplicated(FVector Location = FVector(0, 0, 0))
	{
		UClass* Class = FindObject<UClass>(Game, TEXT("TestActor"));
		AActor* A = Level->SpawnActor(Class, NAME_None, Location, FRotator(0, 0, 0), nullptr, 1);
		EXPECT_NE(A, nullptr);
		A->RemoteRole = ROLE_SimulatedProxy;
		A->bRelevantToAll = 1;
		A->NetUpdateRate = 100.f;
		A->NetPriority = 1.f;
		return A;
	}
	UActorChannel* ChannelOf(AActor* A)
	{
		UActorChannel** Found = Conn->ActorChannels.Find(A);
		return Found ? *Found : nullptr;
	}
	// One pass one second later with plenty of bandwidth (unless Budget).
	INT Pass(FLOAT Dt = 1.f, INT Budget = 1000000)
	{
		Level->LevelTime += Dt;
		Driver->Time += Dt;
		Conn->LastReceiveTime = Driver->Time;
		Conn->FlushNet();
		Conn->QueuedBytes = -Budget;
		return Level->ServerTickClients(Dt);
	}
};
} // namespace ZrReplicationTest
