// The interpreter on an integer loop: while (I < N) I = I + 1; counted in
// tokens dispatched (12 per iteration).
#include "BenchSupport.h"
#include "ZrClass.h"
#include "ZrCoreClasses.h"
#include "ZrName.h"
#include "ZrObjBas.h"
#include "ZrObject.h"
#include "ZrProp.h"
#include "ZrScriptCore.h"

#include <benchmark/benchmark.h>

namespace
{
enum
{
	BENCH_AddInt = 4080,
	BENCH_LessInt = 4081,
	// Five for the test (JumpIfNot, LessInt, LocalVariable, IntConst, EndFunctionParms), six for
	// the assignment (Let, LocalVariable, AddInt, LocalVariable, IntOne, EndFunctionParms) and one
	// for the closing Jump.
	TOKENS_PER_ITERATION = 12,
};

void execAddInt(UObject*, FFrame& Stack, void* Result)
{
	P_GET_INT(A);
	P_GET_INT(B);
	P_FINISH;
	*static_cast<INT*>(Result) = static_cast<INT>(static_cast<DWORD>(A) + static_cast<DWORD>(B));
}
void execLessInt(UObject*, FFrame& Stack, void* Result)
{
	P_GET_INT(A);
	P_GET_INT(B);
	P_FINISH;
	*static_cast<UBOOL*>(Result) = A < B;
}

struct FBenchCode
{
	TArray<BYTE> B;
	void Byte(INT V) { B.AddItem(static_cast<BYTE>(V)); }
	// Low byte first, the order in which MakeLoop later patches the jump target.
	void Word(INT V)
	{
		Byte(V & 0xFF);
		Byte(V >> 8);
	}
	void Int(INT V)
	{
		for (INT i = 0; i < 4; i++)
			Byte((static_cast<DWORD>(V) >> (8 * i)) & 0xFF);
	}
	// Splits the index over two bytes: 4080 becomes EX_ExtendedNative + 15, then 240.
	void Native(INT N)
	{
		Byte(EX_ExtendedNative + N / 256);
		Byte(N % 256);
	}
};

UFunction* MakeLoop(INT Count, UIntProperty*& Local)
{
	ZrBench::StartObjects();
	static UBOOL Registered = 0;
	// The benchmark body can be entered several times, but the natives need registering only once.
	if (!Registered)
	{
		Registered = 1;
		GRegisterNative(BENCH_AddInt, &execAddInt);
		GRegisterNative(BENCH_LessInt, &execLessInt);
	}
	UClass* Owner = ConstructObject<UClass>(UClass::StaticClass(), UObject::CreatePackage(nullptr, TEXT("BenchPkg")));
	Owner->SuperField = nullptr;
	UFunction* F = ConstructObject<UFunction>(UFunction::StaticClass(), Owner);
	Local = ConstructObject<UIntProperty>(UIntProperty::StaticClass(), F);
	Local->ArrayDim = 1;
	F->Children = Local;
	FArchive Ar;
	// Children must be set before this call, since linking lays out the function's properties.
	F->Link(Ar, 1);
	const DWORD Ref = appEncodeScriptObject(Local);
	FBenchCode C;
	C.Byte(EX_JumpIfNot);
	// The exit address is not known yet, so two zero bytes hold its place. Patch is 1 here, and
	// End comes to 34, the offset of EX_Return.
	const INT Patch = C.B.Num();
	C.Word(0);
	C.Native(BENCH_LessInt);
	C.Byte(EX_LocalVariable);
	C.Int(static_cast<INT>(Ref));
	C.Byte(EX_IntConst);
	C.Int(Count);
	C.Byte(EX_EndFunctionParms);
	C.Byte(EX_Let);
	C.Byte(EX_LocalVariable);
	C.Int(static_cast<INT>(Ref));
	C.Native(BENCH_AddInt);
	C.Byte(EX_LocalVariable);
	C.Int(static_cast<INT>(Ref));
	C.Byte(EX_IntOne);
	C.Byte(EX_EndFunctionParms);
	C.Byte(EX_Jump);
	// Back to offset 0, where the loop test starts.
	C.Word(0);
	const INT End = C.B.Num();
	C.B(Patch) = static_cast<BYTE>(End & 0xFF);
	C.B(Patch + 1) = static_cast<BYTE>(End >> 8);
	C.Byte(EX_Return);
	C.Byte(EX_Nothing);
	C.Byte(EX_EndOfScript);
	F->Script = C.B;
	return F;
}

void BM_ScriptIntegerLoop(benchmark::State& State)
{
	const INT Count = 100000;
	UIntProperty* Local = nullptr;
	UFunction* F = MakeLoop(Count, Local);
	if (!VerifyScript(F))
	{
		State.SkipWithError("loop code refused");
		return;
	}
	BYTE Locals[16];
	for (auto _ : State)
	{
		// Puts the loop variable back to 0. Otherwise the second pass would start at Count and
		// leave after a single test.
		appMemzero(Locals, sizeof(Locals));
		GInitRunaway();
		FFrame Stack(UObject::GetTransientPackage(), F, 0, Locals);
		BYTE Result[16];
		ZrRunScriptBody(Stack, Result);
		benchmark::DoNotOptimize(Locals);
	}
	// Gives 1,200,000 tokens per pass. The final failing test and the return are left out of the
	// count.
	State.SetItemsProcessed(State.iterations() * INT64_C(1) * Count * TOKENS_PER_ITERATION);
}
BENCHMARK(BM_ScriptIntegerLoop)->Unit(benchmark::kMillisecond);
} // namespace
