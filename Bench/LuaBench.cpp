// The interpreter against Lua 5.4 on the same integer loop,
//     i = 0; while (i < n) i = i + 1; return i;
// The script version is a class built with ScriptKit that uses the real
// integer operators and is called through ProcessEvent; the Lua version is a
// chunk run by an embedded Lua state. Both report loop iterations per second
// (items) and the VM instructions they execute per second (the "Tokens" and
// "LuaInstructions" counters); the ratio of the items rates is the figure
// to compare. Lua is only in the benchmark, never in the engine.
#include "ScriptKit.h"

#include <benchmark/benchmark.h>

#if ZR_BENCH_LUA
#include <lua.hpp>
#endif

namespace
{
constexpr INT N_Add_IntInt = 146;
constexpr INT N_Less_IntInt = 150;
// JumpIfNot, Less, I, N, end of parameters, Let, I, Add, I, IntOne, end of
// parameters, Jump.
constexpr double SCRIPT_TOKENS_PER_ITERATION = 12.0;
constexpr INT LOOP_COUNT = 1000000;

struct FScriptLoop
{
	UObject* Object = nullptr;
	UFunction* Loop = nullptr;
	FString Error;

	FScriptLoop()
	{
		if (!FName::GetInitialized())
			FName::StaticInit();
		if (!UObject::GetInitialized())
		{
			RegisterCoreClasses();
			UObject::StaticInit();
		}
		static INT Serial = 0;
		FScriptClassBuilder B(TEXT("LuaBench"), *FString::Printf(TEXT("Loop%i"), ++Serial));
		Loop = B.AddFunction(TEXT("Loop"));
		UProperty* N = B.AddParm(Loop, TEXT("N"), FSkType::Int());
		B.AddReturn(Loop, FSkType::Int());
		UProperty* I = B.AddLocal(Loop, TEXT("I"), FSkType::Int());
		FScriptAssembler A;
		const FSkLabel Top = A.NewLabel(), End = A.NewLabel();
		A.Bind(Top).JumpIfNot(End).Native(N_Less_IntInt).LocalVar(I).LocalVar(N).EndParms();
		A.Token(EX_Let).LocalVar(I).Native(N_Add_IntInt).LocalVar(I).IntOne().EndParms();
		A.Jump(Top);
		A.Bind(End).Token(EX_Return).LocalVar(I);
		B.SetCode(Loop, A);
		B.Finish();
		if (B.HasError())
			Error = B.GetError();
		else
			Object = UObject::StaticConstructObject(B.GetClass(), UObject::GetTransientPackage());
	}

	INT Run(INT Count)
	{
		struct
		{
			INT N;
			INT Ret;
		} Parms = {Count, 0};
		GInitRunaway();
		Object->ProcessEvent(Loop, &Parms);
		return Parms.Ret;
	}
};

std::string Narrow(const FString& S)
{
	std::string Out;
	for (const TCHAR* P = *S; *P; P++)
		Out += char(*P & 0xff);
	return Out;
}

void BM_ScriptLoopWithOperators(benchmark::State& State)
{
	FScriptLoop Loop;
	if (!Loop.Object)
	{
		State.SkipWithError(Narrow(Loop.Error).c_str());
		return;
	}
	const UBOOL Saved = GIsScriptable;
	GIsScriptable = 1;
	if (Loop.Run(10) != 10)
	{
		GIsScriptable = Saved;
		State.SkipWithError("the script loop gives a wrong count");
		return;
	}
	for (auto _ : State)
		benchmark::DoNotOptimize(Loop.Run(LOOP_COUNT));
	GIsScriptable = Saved;
	State.SetItemsProcessed(State.iterations() * int64_t(LOOP_COUNT));
	State.counters["Tokens"] = benchmark::Counter(double(State.iterations()) * LOOP_COUNT * SCRIPT_TOKENS_PER_ITERATION,
	                                              benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptLoopWithOperators)->Unit(benchmark::kMillisecond);

#if ZR_BENCH_LUA
const char GLuaLoop[] = "local n = ...\n"
                        "local i = 0\n"
                        "while i < n do i = i + 1 end\n"
                        "return i\n";

long long GLuaSteps = 0;
void CountStep(lua_State*, lua_Debug*)
{
	GLuaSteps++;
}

// Runs the loop chunk (at stack index 1) once; returns its result.
long long RunLua(lua_State* L, long long Count)
{
	lua_pushvalue(L, 1);
	lua_pushinteger(L, Count);
	if (lua_pcall(L, 1, 1, 0) != LUA_OK)
	{
		lua_pop(L, 1);
		return -1;
	}
	const long long Result = lua_tointeger(L, -1);
	lua_pop(L, 1);
	return Result;
}

void BM_LuaLoop(benchmark::State& State)
{
	lua_State* L = luaL_newstate();
	if (!L || luaL_loadstring(L, GLuaLoop) != LUA_OK)
	{
		if (L)
			lua_close(L);
		State.SkipWithError("Lua refused the loop");
		return;
	}
	// Instructions per iteration, counted once with a per-instruction hook
	// (untimed): the difference between two loop lengths.
	lua_sethook(L, &CountStep, LUA_MASKCOUNT, 1);
	GLuaSteps = 0;
	RunLua(L, 1000);
	const long long Short = GLuaSteps;
	GLuaSteps = 0;
	RunLua(L, 2000);
	const double PerIteration = double(GLuaSteps - Short) / 1000.0;
	lua_sethook(L, nullptr, 0, 0);
	if (RunLua(L, 10) != 10)
	{
		lua_close(L);
		State.SkipWithError("the Lua loop gives a wrong count");
		return;
	}
	for (auto _ : State)
		benchmark::DoNotOptimize(RunLua(L, LOOP_COUNT));
	lua_close(L);
	State.SetItemsProcessed(State.iterations() * int64_t(LOOP_COUNT));
	State.counters["LuaInstructions"] =
	    benchmark::Counter(double(State.iterations()) * LOOP_COUNT * PerIteration, benchmark::Counter::kIsRate);
	State.counters["PerIteration"] = PerIteration;
}
BENCHMARK(BM_LuaLoop)->Unit(benchmark::kMillisecond);
#endif
} // namespace
