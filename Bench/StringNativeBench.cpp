// The value natives called through the frame as compiled script calls
// them: string concatenation and replacement, vector and rotator
// operators. Counted in native calls.
#include "ZrMath.h"
#include "ZrNativeArgs.h"
#include "ZrObject.h"
#include "ZrScriptCore.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
enum
{
	// The token that stands for a variable in the built code. It is above 255, so Native() writes
	// it as two bytes, and Arg() adds a third with the slot index.
	BENCH_Var = 4070,
};

// Variables the operand token reads: address and copy function.
struct FBenchSlot
{
	// Not owned: the variable handed to Arg() must outlive every Run() that reads it.
	void* Addr;
	void (*Copy)(void*, const void*);
};
// Global because execBenchVar gets no pointer to the call being run. Each new FBenchCall clears
// the list, so only the most recently constructed call can be run.
std::vector<FBenchSlot> GBenchSlots;
// Copies by assignment, so the destination must already hold a constructed T.
template <class T> void CopyAs(void* D, const void* S)
{
	*static_cast<T*>(D) = *static_cast<const T*>(S);
}

// Evaluates a variable operand: reads the slot index that follows the token, publishes the
// variable's address in GPropAddr for natives that write to their arguments, and copies the value
// only when the caller wants one.
void execBenchVar(UObject*, FFrame& Stack, void* Result)
{
	const FBenchSlot& S = GBenchSlots[Stack.ReadByte()];
	GProperty = nullptr;
	GPropObject = nullptr;
	GPropAddr = static_cast<BYTE*>(S.Addr);
	if (Result)
		S.Copy(Result, S.Addr);
}

struct FBenchCall
{
	TArray<BYTE> B;
	explicit FBenchCall(INT Number)
	{
		RegisterCoreNatives();
		// Registers the operand token once per process, however many calls are built.
		static UBOOL Done = 0;
		if (!Done)
		{
			Done = 1;
			GRegisterNative(BENCH_Var, &execBenchVar);
		}
		GBenchSlots.clear();
		Native(Number);
	}
	// Numbers below 256 take one byte. Larger ones take a prefix carrying the high part and then
	// the low byte: 276 becomes EX_ExtendedNative + 1, 20, and 4070 becomes EX_ExtendedNative +
	// 15, 230.
	void Native(INT Number)
	{
		if (Number >= 256)
			B.AddItem(BYTE(EX_ExtendedNative + Number / 256));
		B.AddItem(BYTE(Number % 256));
	}
	template <class T> FBenchCall& Arg(T& V)
	{
		GBenchSlots.push_back(FBenchSlot{&V, &CopyAs<T>});
		Native(BENCH_Var);
		// The index is a single byte, so one call can address at most 256 variables.
		B.AddItem(BYTE(GBenchSlots.size() - 1));
		return *this;
	}
	void End()
	{
		B.AddItem(EX_EndFunctionParms);
		B.AddItem(EX_Nothing);
	}
	// Starts a new frame at the first byte each time, so the same code can run any number of
	// times. Result must point to a constructed value of the native's return type, or be null.
	void Run(void* Result)
	{
		FFrame Stack(nullptr);
		Stack.Code = B.GetData();
		Stack.Step(nullptr, Result);
	}
};

FString Text(const char* S)
{
	FString Out;
	for (; *S; S++)
		Out += TCHAR(*S);
	return Out;
}

void BM_StringConcat(benchmark::State& State)
{
	FString A = Text("The quick brown fox "), B = Text("jumps over the lazy dog");
	FBenchCall Call(112);
	Call.Arg(A).Arg(B).End();
	for (auto _ : State)
	{
		// Constructed inside the loop, so each iteration also pays for creating and freeing the
		// result string.
		FString R;
		Call.Run(&R);
		benchmark::DoNotOptimize(R);
	}
	State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_StringConcat);

void BM_StringRepl(benchmark::State& State)
{
	// Match differs from the source in case, so replacements happen only if the native compares
	// without regard to case.
	FString Src = Text("one two one two one two one two one two one two"), Match = Text("TWO"), With = Text("three");
	FBenchCall Call(201);
	Call.Arg(Src).Arg(Match).Arg(With);
	// Fills the place of a fourth argument that the caller leaves out.
	Call.B.AddItem(EX_Nothing);
	Call.End();
	for (auto _ : State)
	{
		FString R;
		Call.Run(&R);
		benchmark::DoNotOptimize(R);
	}
	State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_StringRepl);

void BM_VectorAdd(benchmark::State& State)
{
	FVector A(1, 2, 3), B(4, 5, 6);
	FBenchCall Call(215);
	Call.Arg(A).Arg(B).End();
	for (auto _ : State)
	{
		FVector R;
		Call.Run(&R);
		benchmark::DoNotOptimize(R);
	}
	State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_VectorAdd);

void BM_VectorNormal(benchmark::State& State)
{
	FVector A(1, 2, 3);
	FBenchCall Call(226);
	Call.Arg(A).End();
	for (auto _ : State)
	{
		FVector R;
		Call.Run(&R);
		benchmark::DoNotOptimize(R);
	}
	State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_VectorNormal);

void BM_VectorByRotator(benchmark::State& State)
{
	FVector V(1, 2, 3);
	FRotator R(1000, 2000, 3000);
	FBenchCall Call(276);
	Call.Arg(V).Arg(R).End();
	for (auto _ : State)
	{
		FVector Out;
		Call.Run(&Out);
		benchmark::DoNotOptimize(Out);
	}
	State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_VectorByRotator);

void BM_RotatorGetAxes(benchmark::State& State)
{
	FRotator R(1000, 2000, 3000);
	FVector X, Y, Z;
	FBenchCall Call(229);
	Call.Arg(R).Arg(X).Arg(Y).Arg(Z).End();
	for (auto _ : State)
	{
		// No return value is asked for; the axes arrive in X, Y and Z through the addresses that
		// the operand token publishes.
		Call.Run(nullptr);
		benchmark::DoNotOptimize(X);
	}
	State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_RotatorGetAxes);

void BM_RotatorMultiply(benchmark::State& State)
{
	FRotator R(1000, 2000, 3000);
	FLOAT F = 0.5f;
	FBenchCall Call(287);
	Call.Arg(R).Arg(F).End();
	for (auto _ : State)
	{
		FRotator Out;
		Call.Run(&Out);
		benchmark::DoNotOptimize(Out);
	}
	State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_RotatorMultiply);
} // namespace
