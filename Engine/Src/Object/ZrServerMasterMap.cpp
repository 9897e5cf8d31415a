// The packages a listening server announces to its clients.
#include "Engine.h"

void UGameEngine::BuildServerMasterMap(UNetDriver* NetDriver, ULevel* InLevel)
{
	guard(UGameEngine::BuildServerMasterMap);
	check(NetDriver);
	check(InLevel);
	check(InLevel->GetLinker());
	check(InLevel->GetLevelInfo());
	check(InLevel->GetLevelInfo()->Game);
	check(InLevel->GetLevelInfo()->Game->GetClass()->GetLinker());
	UPackageMap* Map = NetDriver->MasterMap;
	check(Map);

	UObject::BeginLoad();
	Map->AddLinker(InLevel->GetLinker());
	for (INT i = 0; i < ServerPackages.Num(); i++)
	{
		GLog->Logf(NAME_DevNet, TEXT("Server Package: %s"), *ServerPackages(i));
		ULinkerLoad* Linker = UObject::GetPackageLinker(nullptr, *ServerPackages(i), LF_Fatal, nullptr, nullptr);
		if (Map->AddLinker(Linker) == INDEX_NONE)
			GLog->Logf(NAME_DevNet, TEXT("   (server-side only)"));
	}
	Map->AddLinker(InLevel->GetLevelInfo()->Game->GetClass()->GetLinker());
	appAddMutatorPackages(Map, InLevel->GetLevelInfo()->Game);
	Map->Compute();
	UObject::EndLoad();
	unguard;
}

UBOOL appAddMutatorPackages(UPackageMap* Map, AGameInfo* Game)
{
	guard(appAddMutatorPackages);
	if (!Map || !Game)
		return 0;
	// The game's mutators that ask for their packages, in chain order. The
	// walk is bounded: a chain that loops back on itself ends the walk.
	const INT Before = Map->List.Num();
	INT Steps = 0;
	for (AMutator* M = Game->BaseMutator; M && Steps < 1024; M = M->NextMutator, Steps++)
		if (M->bSendPackageToClients && M->GetClass()->GetLinker())
			Map->AddLinker(M->GetClass()->GetLinker());
	return Map->List.Num() != Before;
	unguard;
}

void appAddStartedMutatorPackages(ULevel* Level)
{
	guard(appAddStartedMutatorPackages);
	AGameInfo* Game = Level && Level->GetLevelInfo() ? Level->GetLevelInfo()->Game : nullptr;
	if (!Game)
		return;
	// The level listens before its game starts: the mutators InitGame
	// spawned join the maps now, after the packages announced already and
	// before any client is told them.
	for (UNetDriver* Driver : {Level->NetDriver, Level->DemoRecDriver})
		if (Driver && Driver->MasterMap && appAddMutatorPackages(Driver->MasterMap, Game))
			Driver->MasterMap->Compute();
	unguard;
}
