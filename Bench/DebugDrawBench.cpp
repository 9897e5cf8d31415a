// Debug lines from script against lines drawn directly.
// BM_ScriptDebugLines runs a script loop of 10,000 DrawDebugLine calls
// (the native bound by name) and then the temporary line batcher's Render
// into a render interface that takes each draw's vertices as a device
// would; BM_DirectLineBatcher draws the same 10,000 lines with
// FLineBatcher::DrawLine and one Flush into the same interface.
#include "EngineBenchSupport.h"
#include "ScriptKit.h"
#include "ZrLineBatcher.h"
#include "ZrNullRenderInterface.h"
#include "ZrRegistration.h"
#include "ZrTempLineBatcher.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr INT DebugBenchLines = 10000;

// Copies each draw's vertex stream, as a device uploads it.
class FDebugBenchInterface : public FIgnoringRenderInterface
{
public:
	FVertexStream* Stream = nullptr;
	std::vector<BYTE> Uploaded;
	INT SetDynamicStream(EVertexShader, FVertexStream* S) override
	{
		Stream = S;
		return 0;
	}
	void DrawPrimitive(EPrimitiveType, INT, INT, INT, INT) override
	{
		Uploaded.resize(size_t(Stream->GetSize()));
		Stream->GetStreamData(Uploaded.data());
	}
};

struct FDebugDrawBench
{
	AActor* Actor = nullptr;
	UFunction* Loop = nullptr;

	FDebugDrawBench()
	{
		ZrBench::StartEngineObjects();
		GIsClient = 1;
		if (!GTempLineBatcher)
			GTempLineBatcher = new FTempLineBatcher();
		FScriptClassBuilder B(TEXT("DebugDrawBenchScripts"), TEXT("DebugDrawBenchActor"), AActor::StaticClass());
		UProperty* Count = B.AddProperty(TEXT("Count"), FSkType::Int());
		B.Finish();
		UClass* Class = B.GetClass();
		Class->AddToRoot();
		// DrawDebugLine as the generated Actor class declares it: bound to
		// the native by name.
		UFunction* Line = ConstructObject<UFunction>(UFunction::StaticClass(), Class, FName(TEXT("DrawDebugLine")));
		Line->FunctionFlags |= FUNC_Native;
		Line->Func = *static_cast<Native*>(appFindEngineActorNative(TEXT("intAActorexecDrawDebugLine")));
		// for (Count = 0; Count < N; ++Count) DrawDebugLine(...);
		FScriptAssembler A;
		A.Token(EX_Let).InstanceVar(Count).IntConst(0);
		const FSkLabel Top = A.NewLabel(), Done = A.NewLabel();
		A.Bind(Top);
		A.JumpIfNot(Done).Native(150).InstanceVar(Count).IntConst(DebugBenchLines).EndParms();
		A.FinalFunction(Line).VectorConst(0.f, 0.f, 0.f).VectorConst(100.f, 50.f, 25.f);
		A.ByteConst(255).ByteConst(128).ByteConst(0).EndParms();
		A.Native(163).InstanceVar(Count).EndParms();
		A.Jump(Top);
		A.Bind(Done);
		A.Token(EX_Return).Nothing();
		A.Token(EX_EndOfScript);
		Loop = ConstructObject<UFunction>(UFunction::StaticClass(), Class);
		Loop->AddToRoot();
		A.Finish(Loop);
		ALevelInfo* Info = static_cast<ALevelInfo*>(
		    UObject::StaticConstructObject(ALevelInfo::StaticClass(), UObject::GetTransientPackage()));
		Info->bPlayBegun = 1;
		Info->AddToRoot();
		Actor = static_cast<AActor*>(UObject::StaticConstructObject(Class, UObject::GetTransientPackage()));
		Actor->AddToRoot();
		Actor->ScriptInit(Info);
	}
};

FDebugDrawBench& DebugBench()
{
	static FDebugDrawBench* B = new FDebugDrawBench();
	return *B;
}

void BM_ScriptDebugLines(benchmark::State& State)
{
	FDebugDrawBench& B = DebugBench();
	FDebugBenchInterface RI;
	BYTE Scratch[256];
	for (auto _ : State)
	{
		GInitRunaway();
		FFrame Stack(B.Actor, B.Loop, 0, nullptr);
		while (Stack.Code && *Stack.Code != EX_Return)
			Stack.Step(B.Actor, Scratch);
		GTempLineBatcher->Render(&RI, 1);
		benchmark::DoNotOptimize(RI.Uploaded.data());
	}
	State.SetItemsProcessed(State.iterations() * DebugBenchLines);
}
BENCHMARK(BM_ScriptDebugLines)->Unit(benchmark::kMicrosecond);

void BM_DirectLineBatcher(benchmark::State& State)
{
	DebugBench();
	FDebugBenchInterface RI;
	for (auto _ : State)
	{
		FLineBatcher Lines(&RI, 1);
		for (INT i = 0; i < DebugBenchLines; i++)
			Lines.DrawLine(FVector(0.f, 0.f, 0.f), FVector(100.f, 50.f, 25.f), FColor(255, 128, 0));
		Lines.Flush();
		benchmark::DoNotOptimize(RI.Uploaded.data());
	}
	State.SetItemsProcessed(State.iterations() * DebugBenchLines);
}
BENCHMARK(BM_DirectLineBatcher)->Unit(benchmark::kMicrosecond);
} // namespace
