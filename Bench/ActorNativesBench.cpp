// The cost of calling actor natives from script beside the C++ they wrap.
// BM_ScriptSetCollisionSize runs the SetCollisionSize native (283) through
// its compiled operands on 10,000 colliding actors filed in the level's
// octree; BM_DirectSetCollisionSize calls AActor::SetCollisionSize on the
// same actors with the same sizes. BM_ScriptConsoleGet runs the actor's
// ConsoleCommand native for "get Engine.Engine CacheSizeMegs"
// through a game engine; BM_DirectConsoleGet calls its Exec with the same
// command into a string device.
#include "EngineBenchSupport.h"
#include "Engine.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr INT NativesBenchActors = 10000;

struct FNativesBenchLevel
{
	ULevel* Level = nullptr;
	TArray<AActor*> Actors;
};

FNativesBenchLevel& BenchLevel()
{
	static FNativesBenchLevel* L = nullptr;
	if (L)
		return *L;
	ZrBench::StartEngineObjects();
	L = new FNativesBenchLevel();
	L->Level = ZrBench::NewRootedLevel(TEXT("ActorNativesBench"));
	L->Level->GetLevelInfo()->bPlayBegun = 1;
	L->Level->SetActorCollision(1);
	// A grid of colliding actors 40 apart, each filed in the octree.
	for (INT i = 0; i < NativesBenchActors; i++)
	{
		const FVector Where(FLOAT(i % 100) * 40.f - 2000.f, FLOAT(i / 100) * 40.f - 2000.f, 0.f);
		AActor* A = L->Level->SpawnActor(AActor::StaticClass(), NAME_None, Where, FRotator(0, 0, 0), nullptr, 1);
		check(A);
		A->SetCollision(1, 0);
		L->Actors.AddItem(A);
	}
	return *L;
}

void BM_ScriptSetCollisionSize(benchmark::State& State)
{
	FNativesBenchLevel& L = BenchLevel();
	TArray<BYTE> Wide = ZrBench::FloatOperands({18.f, 30.f}), Narrow = ZrBench::FloatOperands({16.f, 28.f});
	const Native Func = GNatives[283];
	UBOOL Result = 0;
	INT Round = 0;
	for (auto _ : State)
	{
		TArray<BYTE>& Code = (Round++ & 1) ? Narrow : Wide;
		for (AActor* A : L.Actors)
		{
			FFrame Stack(A);
			Stack.Code = Code.GetData();
			Func(A, Stack, &Result);
		}
		benchmark::DoNotOptimize(Result);
	}
	State.SetItemsProcessed(State.iterations() * NativesBenchActors);
}
BENCHMARK(BM_ScriptSetCollisionSize)->Unit(benchmark::kMillisecond);

void BM_DirectSetCollisionSize(benchmark::State& State)
{
	FNativesBenchLevel& L = BenchLevel();
	INT Round = 0;
	for (auto _ : State)
	{
		const UBOOL bWide = (Round++ & 1) == 0;
		for (AActor* A : L.Actors)
			A->SetCollisionSize(bWide ? 18.f : 16.f, bWide ? 30.f : 28.f);
		benchmark::DoNotOptimize(L.Actors(0)->CollisionRadius);
	}
	State.SetItemsProcessed(State.iterations() * NativesBenchActors);
}
BENCHMARK(BM_DirectSetCollisionSize)->Unit(benchmark::kMillisecond);

const TCHAR* const ConsoleBenchCommand = TEXT("get Engine.Engine CacheSizeMegs");

UEngine* BenchEngine()
{
	static UEngine* Engine = nullptr;
	if (!Engine)
	{
		BenchLevel();
		Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
		Engine->AddToRoot();
		BenchLevel().Level->Engine = Engine;
	}
	return Engine;
}

void BM_ScriptConsoleGet(benchmark::State& State)
{
	UEngine* Engine = BenchEngine();
	AActor* A = BenchLevel().Actors(0);
	// ConsoleCommand(Command): the string constant and a left-out flag.
	TArray<BYTE> Code;
	Code.AddItem(EX_StringConst);
	for (const TCHAR* C = ConsoleBenchCommand; *C; C++)
		Code.AddItem(BYTE(*C));
	Code.AddItem(0);
	Code.AddItem(EX_Nothing);
	Code.AddItem(EX_EndFunctionParms);
	Native* Func = static_cast<Native*>(appFindEngineActorNative(TEXT("intAActorexecConsoleCommand")));
	check(Func && Engine);
	FString Out;
	for (auto _ : State)
	{
		FFrame Stack(A);
		Stack.Code = Code.GetData();
		(*Func)(A, Stack, &Out);
		benchmark::DoNotOptimize(Out);
	}
	State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_ScriptConsoleGet);

void BM_DirectConsoleGet(benchmark::State& State)
{
	UEngine* Engine = BenchEngine();
	for (auto _ : State)
	{
		FStringOutputDevice Out;
		Engine->Exec(ConsoleBenchCommand, Out);
		benchmark::DoNotOptimize(Out);
	}
	State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_DirectConsoleGet);
} // namespace
