// Input: Process of a key bound to two lines ("Button bFire|Axis aBaseY
// Speed=2", press and release, through the viewport's whole command chain),
// and a 1000-line EXEC file of the same two commands; each against a loop
// that calls the same input commands directly (UInput::Exec).
#include "BenchSupport.h"
#include "Engine.h"
#include "ScriptKit.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

// A client without a window: viewports of the base class.
class UInputBenchClient : public UClient
{
	DECLARE_CLASS(UInputBenchClient, UClient, CLASS_Transient, EngineBench)
public:
	UInputBenchClient() {}
};
IMPLEMENT_CLASS(UInputBenchClient)

namespace
{
struct FInputBench
{
	UViewport* Viewport = nullptr;
	UInput* Input = nullptr;
	std::string MacroName;

	FInputBench()
	{
		ZrBench::StartObjects();
		RegisterEngineClasses();
		appInitEngineNames();
		UInputBenchClient::StaticClass();
		if (!GMem.GetDefaultChunkSize())
			GMem.Init(65536);
		GIsScriptable = 1;
		GIsRunning = 1;
		FScriptClassBuilder B(TEXT("InputBenchScripts"), TEXT("InputBenchController"),
		                      APlayerController::StaticClass());
		B.AddProperty(TEXT("bFire"), FSkType::Byte(), CPF_InputVariable);
		B.AddProperty(TEXT("aBaseY"), FSkType::Float(), CPF_InputVariable);
		if (!B.Finish())
			return;
		UObject* Transient = UObject::GetTransientPackage();
		UGameEngine* Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), Transient);
		UClient* Client = ConstructObject<UClient>(UInputBenchClient::StaticClass(), Transient);
		Client->Init(Engine);
		Engine->Client = Client;
		Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
		APlayerController* Controller = ConstructObject<APlayerController>(B.GetClass(), Transient);
		Viewport->Actor = Controller;
		Input = Viewport->Input;
		for (UObject* Obj : std::initializer_list<UObject*>{Engine, Client, Viewport, Controller, B.GetClass()})
			Obj->AddToRoot();
		Input->Init(Viewport);
		Input->KeyBindings[IK_Space] = TEXT("Button bFire|Axis aBaseY Speed=2");
		// The command file, a bare name in the working folder.
		MacroName = "InputBench1000.txt";
		if (FILE* F = fopen(MacroName.c_str(), "wb"))
		{
			for (int i = 0; i < 500; i++)
				fputs("Button bFire\nAxis aBaseY Speed=2\n", F);
			fclose(F);
		}
	}
	~FInputBench() { remove(MacroName.c_str()); }
};

// The shared set-up; null (and the benchmark skipped) when it failed.
FInputBench* InputBench(benchmark::State& State)
{
	static FInputBench B;
	if (!B.Input)
	{
		State.SkipWithError("no input");
		return nullptr;
	}
	return &B;
}

void BM_InputProcessBinding(benchmark::State& State)
{
	FInputBench* Bench = InputBench(State);
	if (!Bench)
		return;
	FInputBench& B = *Bench;
	FStringOutputDevice Out;
	for (auto _ : State)
	{
		B.Input->Process(Out, IK_Space, IST_Press, 0.f);
		B.Input->Process(Out, IK_Space, IST_Release, 0.f);
	}
	State.SetItemsProcessed(State.iterations() * 2);
}
BENCHMARK(BM_InputProcessBinding);

// The same two lines on press and release, straight to the input commands.
void BM_InputDirectBinding(benchmark::State& State)
{
	FInputBench* Bench = InputBench(State);
	if (!Bench)
		return;
	FInputBench& B = *Bench;
	FStringOutputDevice Out;
	for (auto _ : State)
	{
		for (const EInputAction Action : {IST_Press, IST_Release})
		{
			B.Input->CurrentAction = Action;
			B.Input->Exec(TEXT("Button bFire"), Out);
			if (Action == IST_Press)
				B.Input->Exec(TEXT("Axis aBaseY Speed=2"), Out);
		}
		B.Input->CurrentAction = IST_None;
	}
	State.SetItemsProcessed(State.iterations() * 2);
}
BENCHMARK(BM_InputDirectBinding);

void BM_InputExecFile1000(benchmark::State& State)
{
	FInputBench* Bench = InputBench(State);
	if (!Bench)
		return;
	FInputBench& B = *Bench;
	FStringOutputDevice Out;
	// The log line of each run goes nowhere.
	const UBOOL SavedSuppress = (FName(NAME_Log).GetFlags() & RF_Suppress) ? 1 : 0;
	FName(NAME_Log).SetFlags(RF_Suppress);
	B.Viewport->ExecMacro(TEXT("InputBench1000.txt"), Out);
	const UBOOL Found = Out.Len() == 0;
	if (Found)
		for (auto _ : State)
			B.Viewport->ExecMacro(TEXT("InputBench1000.txt"), Out);
	if (!SavedSuppress)
		FName(NAME_Log).ClearFlags(RF_Suppress);
	if (!Found)
	{
		State.SkipWithError("the command file was not found");
		return;
	}
	State.SetItemsProcessed(State.iterations() * 1000);
}
BENCHMARK(BM_InputExecFile1000)->Unit(benchmark::kMillisecond);

// The same 1000 lines from memory, straight to the input commands.
void BM_InputDirect1000(benchmark::State& State)
{
	FInputBench* Bench = InputBench(State);
	if (!Bench)
		return;
	FInputBench& B = *Bench;
	FStringOutputDevice Out;
	for (auto _ : State)
	{
		for (INT i = 0; i < 500; i++)
		{
			B.Input->Exec(TEXT("Button bFire"), Out);
			B.Input->Exec(TEXT("Axis aBaseY Speed=2"), Out);
		}
		Out.Empty();
	}
	State.SetItemsProcessed(State.iterations() * 1000);
}
BENCHMARK(BM_InputDirect1000)->Unit(benchmark::kMillisecond);
} // namespace
