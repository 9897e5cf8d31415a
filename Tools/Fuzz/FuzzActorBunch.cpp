// libFuzzer target over actor-channel bunches: each input is a run of
// bunches handed to one actor channel's ReceivedBunch, on a client (a
// channel without an actor: the first bunch names what to spawn) or on a
// server (a channel carrying a TestNetActor its connection owns). Whatever
// arrives, nothing may assert, read out of bounds or end the program; a
// bunch may only break its channel or close its own connection.
//
// The packages (Core.q, Engine.q, TestGame.q) are read from
// $ZR_FUZZ_PACKAGES (a System folder), else from build/ci/Game/System;
// without them nothing resolves and only the refusals are fuzzed.
//
// Input: byte 0 = mode (bit 0: the server's side); then bunches, each a
// length byte N, a flags byte (bit 0 open, bit 1 reliable), a packet-id
// byte and N payload bytes.
#include "FuzzSupport.h"
#include "NetTestKit.h"

#include <stdint.h>
#include <string>

namespace
{
FFileManagerLinux GFuzzFiles;
ULevel* GLevel = nullptr;
UPackageMap* GMaster = nullptr;
UClass* GActorClass = nullptr;
UClass* GControllerClass = nullptr;

void LoadPackages()
{
	const char* Env = getenv("ZR_FUZZ_PACKAGES");
	const std::string Dir = Env && *Env ? Env : "build/ci/Game/System";
	for (const char* Name : {"Core.q", "Engine.q", "TestGame.q"})
	{
		TCHAR Path[1024];
		appFromAnsi((Dir + "/" + Name).c_str(), Path, ARRAY_COUNT(Path));
		UObject* Pkg = nullptr;
		try
		{
			Pkg = UObject::LoadPackage(nullptr, Path, LF_Quiet | LF_NoWarning);
		}
		catch (FLoadError&)
		{
			Pkg = nullptr;
		}
		if (!Pkg)
			continue;
		UObject::BeginLoad();
		ULinkerLoad* Linker = UObject::GetPackageLinker(nullptr, Path, LF_Quiet | LF_NoWarning, nullptr, nullptr);
		UObject::EndLoad();
		if (Linker)
			GMaster->AddLinker(Linker);
		if (appStrcmp(Pkg->GetName(), TEXT("TestGame")) == 0)
		{
			GActorClass = FindObject<UClass>(Pkg, TEXT("TestNetActor"));
			GControllerClass = FindObject<UClass>(Pkg, TEXT("TestPlayerController"));
			// Every input spawns them; the periodic collection must not take
			// them once the last of their actors is gone.
			for (UClass* Kept : {GActorClass, GControllerClass})
				if (Kept)
					Kept->AddToRoot();
		}
	}
	GMaster->Compute();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	appInstallDefaultMalloc();
	ZrNetTest::EnsureNetObjects();
	appInitEngineNames();
	GIsClient = GIsServer = 1;
	GFuzzFiles.Init(0);
	GFileManager = &GFuzzFiles;
	GMaster = ConstructObject<UPackageMap>(UPackageMap::StaticClass());
	GMaster->AddToRoot();
	LoadPackages();
	GIsScriptable = 1;
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("FuzzActorBunchLevel"));
	GLevel = ULevel::CreateLevel(Pkg, NAME_None, nullptr, 1);
	GLevel->AddToRoot();
	GLevel->GetLevelInfo()->bPlayBegun = 1;
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size < 1 || Size > 65536)
		return 0;
	ZrNetTest::FTestClock Clock;
	appRandInit(1);
	const UBOOL bServer = Data[0] & 1;
	const INT FirstNew = GLevel->Actors.Num();
	ZrNetTest::FTestWire Wire;
	ZrNetTest::FTestNotify Notify;
	UTestNetConnection* Connection = nullptr;
	UTestNetDriver* Driver = ZrNetTest::MakeLoneDriver(Wire, GLevel, bServer, Connection);
	Connection->PackageMap->Copy(GMaster);
	GLevel->NetDriver = Driver;
	GLevel->GetLevelInfo()->NetMode = bServer ? NM_DedicatedServer : NM_Client;

	UActorChannel* Channel = Cast<UActorChannel>(Connection->CreateChannel(CHTYPE_Actor, bServer, 1));
	if (bServer && Channel && GActorClass && GControllerClass)
	{
		APlayerController* PC = Cast<APlayerController>(GLevel->SpawnActor(GControllerClass));
		AActor* Owned = GLevel->SpawnActor(GActorClass);
		if (PC && Owned)
		{
			PC->Player = Connection;
			Connection->Actor = PC;
			Owned->SetOwner(PC);
			Channel->SetChannelActor(Owned);
			Channel->OpenPacketId = 0;
			Channel->OpenAcked = 1;
		}
	}
	size_t At = 1;
	while (Channel && At + 3 <= Size && Connection->State != USOCK_Closed && Connection->Channels[1] == Channel)
	{
		const size_t Len = Data[At];
		const BYTE Flags = Data[At + 1];
		const INT PacketId = Data[At + 2];
		At += 3;
		const size_t Take = Len < Size - At ? Len : Size - At;
		FBitReader Source(Data + At, INT(Take * 8));
		At += Take;
		FInBunch Bunch(Connection);
		Bunch.SetData(Source, INT(Take * 8));
		Bunch.bOpen = Flags & 1;
		Bunch.bReliable = (Flags >> 1) & 1;
		Bunch.PacketId = PacketId;
		Bunch.ChIndex = 1;
		if (!Channel->Closing)
			Channel->ReceivedBunch(Bunch);
	}

	if (Connection->Channels[1])
		appNetDestroyObject(Connection->Channels[1]);
	GLevel->NetDriver = nullptr;
	Connection->Actor = nullptr;
	for (INT i = GLevel->Actors.Num() - 1; i >= FirstNew; i--)
		if (AActor* A = GLevel->Actors(i))
			if (!A->bDeleteMe)
			{
				if (APlayerController* PC = Cast<APlayerController>(A))
					PC->Player = nullptr;
				GLevel->DestroyActor(A, 1);
			}
	GLevel->CleanupDestroyed(1);
	appNetDestroyObject(Driver);
	Wire.Queue.clear();
	static INT Runs = 0;
	if (++Runs % 1000 == 0)
		UObject::CollectGarbage(RF_Native);
	return 0;
}
