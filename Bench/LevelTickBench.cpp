// The level tick per actor at 100, 1,000 and 10,000 actors spawned in
// process: with an empty script Tick, with Tick ignored by the state's
// probe mask, and with a timer due every tick; each against a plain C++
// loop over the same actors sending the same events. Also 10,000 actors
// whose state code sleeps.
#include "EngineBenchSupport.h"
#include "Engine.h"
#include "ScriptKit.h"

#include <map>
#include <vector>

namespace
{
enum ETickKind
{
	TICK_EmptyScript = 0,
	TICK_Ignored = 1,
	TICK_Timer = 2,
	TICK_Sleeping = 3,
};

struct FTickBenchClasses
{
	UClass* Class = nullptr;

	FTickBenchClasses()
	{
		ZrBench::StartEngineObjects();
		FScriptClassBuilder B(TEXT("TickBenchScripts"), TEXT("TickBenchActor"), AActor::StaticClass());
		for (const TCHAR* Event : {TEXT("Tick"), TEXT("Timer")})
		{
			UFunction* F = B.AddFunction(Event);
			if (appStrcmp(Event, TEXT("Tick")) == 0)
				B.AddParm(F, TEXT("DeltaTime"), FSkType::Float());
			FScriptAssembler A;
			A.Token(EX_Return).Nothing();
			A.Token(EX_EndOfScript);
			B.SetCode(F, A);
		}
		// Quiet: Tick ignored. Sleeping: sleeps for ever, a step at a time.
		UState* Quiet = B.AddState(TEXT("Quiet"));
		B.IgnoreProbe(Quiet, FName(TEXT("Tick")));
		UState* Sleeping = B.AddState(TEXT("Sleeping"));
		B.IgnoreProbe(Sleeping, FName(TEXT("Tick")));
		FScriptAssembler A;
		const FSkLabel Begin = A.NewLabel(TEXT("Begin"));
		A.Bind(Begin);
		A.Native(256).FloatConst(1000.f).EndParms();
		A.Jump(Begin);
		A.Token(EX_Stop);
		TArray<FSkLabel> Labels;
		Labels.AddItem(Begin);
		const INT Table = A.LabelTable(Labels);
		B.SetStateCode(Sleeping, A, Table);
		B.Finish();
		Class = B.GetClass();
		Class->AddToRoot();
	}
};

FTickBenchClasses& Classes()
{
	static FTickBenchClasses* C = new FTickBenchClasses();
	return *C;
}

struct FTickBenchLevel
{
	ULevel* Level = nullptr;
	std::vector<AActor*> Actors;
};

FTickBenchLevel& LevelFor(ETickKind Kind, INT Count)
{
	static std::map<std::pair<INT, INT>, FTickBenchLevel> Levels;
	FTickBenchLevel& L = Levels[{INT(Kind), Count}];
	if (L.Level)
		return L;
	UClass* Class = Classes().Class;
	UPackage* Pkg = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("TickBench%i_%i"), INT(Kind), Count));
	L.Level = ULevel::CreateLevel(Pkg, NAME_None, nullptr, 1);
	L.Level->AddToRoot();
	L.Level->GetLevelInfo()->bPlayBegun = 1;
	L.Level->GetLevelInfo()->TimeDilation = 1.f;
	for (INT i = 0; i < Count; i++)
	{
		AActor* A = L.Level->SpawnActor(Class, NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0), nullptr, 1);
		if (Kind == TICK_Ignored)
			A->GotoState(FName(TEXT("Quiet")));
		else if (Kind == TICK_Timer)
		{
			A->TimerInterval = 0.01f;
			A->bTimerRepeats = 1;
		}
		else if (Kind == TICK_Sleeping)
		{
			A->GotoState(FName(TEXT("Sleeping")));
			A->GotoLabel(NAME_Begin);
		}
		L.Actors.push_back(A);
	}
	return L;
}

void BM_LevelTick(benchmark::State& State, ETickKind Kind)
{
	const INT Count = static_cast<INT>(State.range(0));
	FTickBenchLevel& L = LevelFor(Kind, Count);
	for (auto _ : State)
		L.Level->Tick(LEVELTICK_All, 0.05f);
	State.SetItemsProcessed(State.iterations() * Count);
}

// The same events sent by a plain loop: Tick (probed) to every actor, and
// Timer when the actors have a timer.
void BM_PlainLoop(benchmark::State& State, ETickKind Kind)
{
	const INT Count = static_cast<INT>(State.range(0));
	FTickBenchLevel& L = LevelFor(Kind, Count);
	for (auto _ : State)
		for (AActor* A : L.Actors)
		{
			AActorEvents::Tick_Parms Parms{0.05f};
			appSendActorEvent(A, NAME_Tick, &Parms, 1);
			if (Kind == TICK_Timer)
				appSendActorEvent(A, NAME_Timer, nullptr, 1);
		}
	State.SetItemsProcessed(State.iterations() * Count);
}

BENCHMARK_CAPTURE(BM_LevelTick, EmptyScriptTick, TICK_EmptyScript)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Apply(ZrBench::Compared);
BENCHMARK_CAPTURE(BM_PlainLoop, EmptyScriptTick, TICK_EmptyScript)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Apply(ZrBench::Compared);
BENCHMARK_CAPTURE(BM_LevelTick, TickIgnored, TICK_Ignored)->Arg(100)->Arg(1000)->Arg(10000)->Apply(ZrBench::Compared);
BENCHMARK_CAPTURE(BM_PlainLoop, TickIgnored, TICK_Ignored)->Arg(100)->Arg(1000)->Arg(10000)->Apply(ZrBench::Compared);
BENCHMARK_CAPTURE(BM_LevelTick, TimerEveryTick, TICK_Timer)->Arg(100)->Arg(1000)->Arg(10000)->Apply(ZrBench::Compared);
BENCHMARK_CAPTURE(BM_PlainLoop, TimerEveryTick, TICK_Timer)->Arg(100)->Arg(1000)->Arg(10000)->Apply(ZrBench::Compared);
BENCHMARK_CAPTURE(BM_LevelTick, Sleeping, TICK_Sleeping)->Arg(10000)->Apply(ZrBench::Compared);
} // namespace
