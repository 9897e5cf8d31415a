// An empty script event sent to an actor through its gate, against the same
// function run by UObject::ProcessEvent directly; and Touch sent through the
// checked call (its parameters compared with the native struct, the answer
// kept in the function) against the same call straight to ProcessEvent.
#include "Engine.h"
#include "ScriptKit.h"

#include <benchmark/benchmark.h>

namespace
{
// One actor of a script class made at run time, shared by the four benchmarks below through
// ActorEventState. The constructor starts the name table and object system if nothing has yet,
// builds the class with two functions that do nothing but return, then constructs an actor of it
// and hands that a level info.
struct FActorEventBench
{
	UFunction* Empty = nullptr;
	UFunction* Touch = nullptr;
	AActor* Actor = nullptr;

	FActorEventBench()
	{
		if (!FName::GetInitialized())
			FName::StaticInit();
		if (!UObject::GetInitialized())
		{
			RegisterCoreClasses();
			UObject::StaticInit();
		}
		RegisterEngineClasses();
		GIsScriptable = 1;
		FScriptClassBuilder B(TEXT("BenchActorEvents"), TEXT("ActorEventBench"), AActor::StaticClass());
		Empty = B.AddFunction(TEXT("EmptyEvent"));
		FScriptAssembler Asm;
		// Both functions get this same code, a bare return of nothing, so the timings show the
		// cost of the call and not of a body.
		Asm.Token(EX_Return).Nothing();
		Asm.Token(EX_EndOfScript);
		B.SetCode(Empty, Asm);
		Touch = B.AddFunction(TEXT("Touch"));
		B.AddParm(Touch, TEXT("Other"), FSkType::Object(AActor::StaticClass()));
		B.SetCode(Touch, Asm);
		B.Finish();
		// Rooted because only raw pointers in this struct hold the class, the level info and the
		// actor; a garbage collection would otherwise be free to take them.
		B.GetClass()->AddToRoot();
		ALevelInfo* Info = static_cast<ALevelInfo*>(
		    UObject::StaticConstructObject(ALevelInfo::StaticClass(), UObject::GetTransientPackage()));
		Info->bPlayBegun = 1;
		Info->AddToRoot();
		Actor = static_cast<AActor*>(UObject::StaticConstructObject(B.GetClass(), UObject::GetTransientPackage()));
		Actor->AddToRoot();
		Actor->ScriptInit(Info);
	}
};

FActorEventBench& ActorEventState()
{
	// Built on the first call and never deleted, so whichever benchmark runs first pays for the
	// setup, before its loop starts.
	static FActorEventBench* B = new FActorEventBench();
	return *B;
}

void BM_ActorEventThroughGate(benchmark::State& State)
{
	FActorEventBench& B = ActorEventState();
	for (auto _ : State)
	{
		// Resets the runaway guard so that counts cannot build up over millions of calls. The four
		// loops share this line, so its cost falls on each side alike.
		GInitRunaway();
		B.Actor->ProcessEvent(B.Empty, nullptr);
	}
	State.SetItemsProcessed(State.iterations());
}

void BM_ActorEventObjectProcessEvent(benchmark::State& State)
{
	FActorEventBench& B = ActorEventState();
	for (auto _ : State)
	{
		GInitRunaway();
		// The qualified name turns off virtual dispatch: UObject's body runs even though the
		// object is an actor.
		B.Actor->UObject::ProcessEvent(B.Empty, nullptr);
	}
	State.SetItemsProcessed(State.iterations());
}
void BM_ActorEventTouchChecked(benchmark::State& State)
{
	FActorEventBench& B = ActorEventState();
	// The actor is passed as its own Other, which fits the parameter because its class derives
	// from AActor.
	AActorEvents::Touch_Parms Parms{B.Actor};
	for (auto _ : State)
	{
		GInitRunaway();
		appCallEvent(B.Actor, B.Touch, &Parms);
	}
	State.SetItemsProcessed(State.iterations());
}

void BM_ActorEventTouchUnchecked(benchmark::State& State)
{
	FActorEventBench& B = ActorEventState();
	AActorEvents::Touch_Parms Parms{B.Actor};
	for (auto _ : State)
	{
		GInitRunaway();
		B.Actor->ProcessEvent(B.Touch, &Parms);
	}
	State.SetItemsProcessed(State.iterations());
}
} // namespace

BENCHMARK(BM_ActorEventThroughGate);
BENCHMARK(BM_ActorEventTouchChecked);
BENCHMARK(BM_ActorEventTouchUnchecked);
BENCHMARK(BM_ActorEventObjectProcessEvent);
