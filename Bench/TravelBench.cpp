// Saved games and travel texts: UGameEngine::SaveGame of the generated
// BenchMap1k (1000 TestActors) against a bare UObject::SavePackage of the
// same level, and the travel text of a pawn with 10 items (ExportTravel of
// each) against ExportProperties of the same actors against their class
// defaults.
#include "EngineBenchSupport.h"
#include "Engine.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string>

#ifdef ZR_GAME_DIR
namespace
{
// The log silenced while it lives.
struct FQuietLog
{
	ZrBench::FNullOutput Null;
	FOutputDevice* Saved = GLog;
	FQuietLog() { GLog = &Null; }
	~FQuietLog() { GLog = Saved; }
};

struct FTravelBenchWorld
{
	UGameEngine* Engine = nullptr;
	std::string Dir;
	USystem* Sys = nullptr;
};

// A headless server engine with BenchMap1k loaded and the save folder in a
// temporary directory; null engine when the install tree did not load.
FTravelBenchWorld& TravelWorld()
{
	static FTravelBenchWorld W;
	static bool Tried = false;
	if (Tried)
		return W;
	Tried = true;
	UGameEngine* Engine = ZrBench::StartHeadlessServerEngine();
	if (!Engine)
		return W;
	// Saving makes a GUID, which reads the host's name under this lock.
	static FCriticalSection HostLock;
	if (!gethostbyname_mutex)
		gethostbyname_mutex = &HostLock;
	char Template[] = "/tmp/zrtravelbenchXXXXXX";
	if (!mkdtemp(Template))
		return W;
	W.Dir = Template;
	W.Sys = ConstructObject<USystem>(USystem::StaticClass(), UObject::GetTransientPackage());
	W.Sys->SavePath = FString(appFromAnsi(W.Dir.c_str()));
	W.Sys->AddToRoot();
	GSys = W.Sys;
	FQuietLog Quiet;
	FString Error;
	ULevel* Level = Engine->LoadMap(FURL(nullptr, TEXT("BenchMap1k?Name=Ann?Password=secret"), TRAVEL_Absolute),
	                                nullptr, nullptr, Error);
	if (Level)
		W.Engine = Engine;
	return W;
}

void BM_SaveGame(benchmark::State& State)
{
	FTravelBenchWorld& W = TravelWorld();
	if (!W.Engine)
	{
		State.SkipWithError("BenchMap1k did not load");
		return;
	}
	FQuietLog Quiet;
	for (auto _ : State)
		W.Engine->SaveGame(1);
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond);

void BM_SavePackageBare(benchmark::State& State)
{
	FTravelBenchWorld& W = TravelWorld();
	if (!W.Engine)
	{
		State.SkipWithError("BenchMap1k did not load");
		return;
	}
	ULevel* Level = W.Engine->GLevel;
	const FString File = FString(appFromAnsi((W.Dir + "/Bare.qsa").c_str()));
	FQuietLog Quiet;
	for (auto _ : State)
		benchmark::DoNotOptimize(UObject::SavePackage(Level->GetOuter(), Level, 0, *File, GLog));
}
BENCHMARK(BM_SavePackageBare)->Unit(benchmark::kMillisecond);

// A pawn of the level with 10 travelling items in its chain.
APawn* TravellingPawn()
{
	static APawn* Pawn = nullptr;
	FTravelBenchWorld& W = TravelWorld();
	if (Pawn || !W.Engine)
		return Pawn;
	ULevel* Level = W.Engine->GLevel;
	UClass* PawnClass = FindObject<UClass>(ANY_PACKAGE, TEXT("TestPawn"));
	UClass* ItemClass = FindObject<UClass>(ANY_PACKAGE, TEXT("TestInventory"));
	if (!PawnClass || !ItemClass)
		return nullptr;
	Pawn = Cast<APawn>(Level->SpawnActor(PawnClass, NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0), nullptr, 1));
	AActor* Last = Pawn;
	UProperty* Charge = FindField<UProperty>(ItemClass, TEXT("Charge"));
	for (INT i = 0; Last && i < 10; i++)
	{
		AActor* Item = Level->SpawnActor(ItemClass, NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0), nullptr, 1);
		if (!Item)
			break;
		if (Charge)
			*reinterpret_cast<INT*>(reinterpret_cast<BYTE*>(Item) + Charge->Offset) = 10 + i;
		Last->Inventory = static_cast<AInventory*>(Item);
		Last = Item;
	}
	return Pawn;
}

void BM_ExportTravel(benchmark::State& State)
{
	APawn* Pawn = TravellingPawn();
	if (!Pawn)
	{
		State.SkipWithError("no travelling pawn");
		return;
	}
	FQuietLog Quiet;
	for (auto _ : State)
		benchmark::DoNotOptimize(appExportTravelChain(Pawn));
}
BENCHMARK(BM_ExportTravel)->Unit(benchmark::kMicrosecond);

void BM_ExportPropertiesOfTheChain(benchmark::State& State)
{
	APawn* Pawn = TravellingPawn();
	if (!Pawn)
	{
		State.SkipWithError("no travelling pawn");
		return;
	}
	for (auto _ : State)
	{
		FStringOutputDevice Out;
		for (AActor* A = Pawn; A; A = A->Inventory)
			UObject::ExportProperties(Out, A->GetClass(), reinterpret_cast<BYTE*>(A), 0, A->GetClass(),
			                          A->GetClass()->GetDefaults());
		benchmark::DoNotOptimize(Out);
	}
}
BENCHMARK(BM_ExportPropertiesOfTheChain)->Unit(benchmark::kMicrosecond);
} // namespace
#endif
