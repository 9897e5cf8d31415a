// Script calls: script-to-script calls with 0 and 3 parameters, a native
// called by number against the same native bound by name, events from
// native code, and state changes.
#include "BenchSupport.h"
#include "ScriptKit.h"

#include <benchmark/benchmark.h>

namespace
{
// Builds one script class in memory and times calls into an object of it. The class holds empty
// callees, loops that call them or a native, and two states. CallState builds it once and the
// benchmarks share it, so the object keeps its state from one benchmark to the next. The loop
// benchmarks go through RunLoop and count 1000 calls per event; the other two count one event or
// one state change per iteration.
void StartObjects()
{
	ZrBench::StartObjects();
	GIsScriptable = 1;
}

// Loop: 1000 calls of Callee per event.
struct FCallBench
{
	FScriptClassBuilder B;
	UFunction* Loop0 = nullptr;
	UFunction* Loop3 = nullptr;
	UFunction* LoopNumbered = nullptr;
	UFunction* LoopNamed = nullptr;
	UFunction* Empty = nullptr;
	UObject* Obj = nullptr;
	UState* A = nullptr;
	UState* S2 = nullptr;

	UFunction* MakeLoop(const TCHAR* Name, const TCHAR* Callee, INT Parms, INT NativeNumber = 0)
	{
		UFunction* F = B.AddFunction(Name);
		UProperty* I = B.AddLocal(F, TEXT("I"), FSkType::Int());
		FScriptAssembler Asm;
		const FSkLabel Top = Asm.NewLabel(), End = Asm.NewLabel();
		Asm.Bind(Top).JumpIfNot(End).Native(150).LocalVar(I).IntConst(1000).EndParms();
		if (NativeNumber)
			Asm.Native(NativeNumber).LocalVar(I).IntOne().EndParms();
		else if (Callee)
		{
			Asm.VirtualFunction(FName(Callee));
			for (INT p = 0; p < Parms; p++)
				Asm.LocalVar(I);
			Asm.EndParms();
		}
		Asm.Native(163).LocalVar(I).EndParms();
		Asm.Jump(Top).Bind(End).Token(EX_Return).Nothing();
		B.SetCode(F, Asm);
		return F;
	}

	FCallBench() : B(TEXT("BenchCalls"), TEXT("CallBench"))
	{
		Empty = B.AddFunction(TEXT("Callee0"));
		{
			FScriptAssembler Asm;
			Asm.Token(EX_Return).Nothing();
			B.SetCode(Empty, Asm);
		}
		UFunction* C3 = B.AddFunction(TEXT("Callee3"));
		B.AddParm(C3, TEXT("X"), FSkType::Int());
		B.AddParm(C3, TEXT("Y"), FSkType::Int());
		B.AddParm(C3, TEXT("Z"), FSkType::Int());
		{
			FScriptAssembler Asm;
			Asm.Token(EX_Return).Nothing();
			B.SetCode(C3, Asm);
		}
		// A native bound by name: Add_IntInt through its name table row.
		UFunction* Named = B.AddFunction(TEXT("NamedAdd"));
		B.AddParm(Named, TEXT("X"), FSkType::Int());
		B.AddParm(Named, TEXT("Y"), FSkType::Int());
		B.AddReturn(Named, FSkType::Int());
		{
			FScriptAssembler Asm;
			Asm.Token(EX_Return).Nothing();
			B.SetCode(Named, Asm);
		}
		Loop0 = MakeLoop(TEXT("Loop0"), TEXT("Callee0"), 0);
		Loop3 = MakeLoop(TEXT("Loop3"), TEXT("Callee3"), 3);
		LoopNumbered = MakeLoop(TEXT("LoopNumbered"), nullptr, 0, 146);
		LoopNamed = MakeLoop(TEXT("LoopNamed"), TEXT("NamedAdd"), 2);
		A = B.AddState(TEXT("StateA"));
		S2 = B.AddState(TEXT("StateB"));
		B.Finish();
		// Stands in for a native found by name when its package loads.
		Named->FunctionFlags |= FUNC_Native;
		// Replaces the empty script body set above: with the native flag on and Func pointing to
		// the addition, LoopNamed's calls reach native code while still going through a function
		// name.
		Named->Func = *static_cast<Native*>(FindCoreUObjectNative(TEXT("intUObjectexecAdd_IntInt")));
		Obj = UObject::StaticConstructObject(B.GetClass(), UObject::GetTransientPackage());
		Obj->InitExecution();
	}
};

FCallBench& CallState()
{
	// Must come before the static below, whose constructor already creates classes and an object.
	// That instance is never deleted, so its function pointers stay usable until the process ends.
	StartObjects();
	static FCallBench* B = new FCallBench();
	return *B;
}

void RunLoop(benchmark::State& State, UFunction* (FCallBench::*Which))
{
	FCallBench& B = CallState();
	// Which is a pointer to a member because the loop functions exist only once CallState has
	// built the class; the field is read here, after that.
	UFunction* F = B.*Which;
	for (auto _ : State)
	{
		GInitRunaway();
		B.Obj->ProcessEvent(F, nullptr);
	}
	// The 1000 must match the loop bound that MakeLoop puts in the script code, or the rate is
	// wrong.
	State.SetItemsProcessed(State.iterations() * 1000);
}

void BM_ScriptCall0(benchmark::State& State)
{
	RunLoop(State, &FCallBench::Loop0);
}
void BM_ScriptCall3(benchmark::State& State)
{
	RunLoop(State, &FCallBench::Loop3);
}
void BM_NativeByNumber(benchmark::State& State)
{
	RunLoop(State, &FCallBench::LoopNumbered);
}
void BM_NativeByName(benchmark::State& State)
{
	RunLoop(State, &FCallBench::LoopNamed);
}

void BM_EventFromNative(benchmark::State& State)
{
	FCallBench& B = CallState();
	for (auto _ : State)
	{
		GInitRunaway();
		B.Obj->ProcessEvent(B.Empty, nullptr);
	}
	State.SetItemsProcessed(State.iterations());
}

void BM_StateChange(benchmark::State& State)
{
	FCallBench& B = CallState();
	const FName NA(TEXT("StateA")), NB(TEXT("StateB"));
	UBOOL Flip = 0;
	for (auto _ : State)
	{
		// Successive calls within a run name different states, StateB first, so they do not repeat
		// a request for the state just entered.
		benchmark::DoNotOptimize(B.Obj->GotoState(Flip ? NA : NB));
		Flip = !Flip;
	}
	State.SetItemsProcessed(State.iterations());
}
} // namespace

BENCHMARK(BM_ScriptCall0);
BENCHMARK(BM_ScriptCall3);
BENCHMARK(BM_NativeByNumber);
BENCHMARK(BM_NativeByName);
BENCHMARK(BM_EventFromNative);
BENCHMARK(BM_StateChange);
