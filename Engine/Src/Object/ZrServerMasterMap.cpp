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
	// The game's mutators that ask for their packages come with the
	// mutator chain.
	Map->Compute();
	UObject::EndLoad();
	unguard;
}
