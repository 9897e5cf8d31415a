// The interpreter against Lua 5.4, side by side in one process, on two
// integer loops:
//     i = 0; while (i < n) i = i + 1; return i;                (call-free)
//     s = 0; i = 0; while (i < n) { s = s + Sq7(i); i = i + 1; } return s;
//     with Sq7(x) = x*x - (x*x/7)*7                            (one call each)
// The script versions are classes built with ScriptKit that use the real
// integer operators and are called through ProcessEvent; the Lua versions
// are chunks run by an embedded Lua state. Each reports loop iterations per
// second (items) and, for the call-free loop, the VM instructions executed
// per second (the "Tokens" and "LuaInstructions" counters). The figures to
// compare are the BM_LuaRounds benchmarks: script and Lua in alternating
// rounds in one process, each round's ratio on the thread's CPU clock, and
// the median of the per-round ratios; a third loop there reads and writes
// an object's properties and calls a native with a string argument. Lua is
// only in the benchmark, never in the engine.
#include "BenchSupport.h"
#include "ScriptKit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#if ZR_BENCH_LUA
#include <lua.hpp>
#endif

namespace
{
constexpr INT N_Multiply_IntInt = 144;
constexpr INT N_Divide_IntInt = 145;
constexpr INT N_Add_IntInt = 146;
constexpr INT N_Subtract_IntInt = 147;
constexpr INT N_Less_IntInt = 150;
// JumpIfNot, Less, I, N, end of parameters, Let, I, Add, I, IntOne, end of
// parameters, Jump.
constexpr double SCRIPT_TOKENS_PER_ITERATION = 12.0;
constexpr INT LOOP_COUNT = 1000000;

constexpr INT N_Len = 125;
constexpr INT N_And_IntInt = 156;

enum class ELoop
{
	Plain, // i = i + 1 while i < n
	Call,  // s = s + Sq7(i)
	Props, // Count = Count + Step; s = s + Len(Tag)
	Local,  // s = s + Sq7(i), Sq7 assigning a local: T = X*X; return T - (T/7)*7
	Locals, // s = s + Sq7(i), two locals: A = X & 255; B = A*A; return B - (B/7)*7
	Switch,  // switch (i & 7), eight cases, each s = s + (2*case + 1)
	Switch2, // switch (i & 15), eight cases adding 3*case + 1, default adding 2
	Delegate,      // s = s + Handler(i), bound to another object's Sq7
	DelegateLocal, // the same, the bound Sq7 assigning a local
};

struct FScriptLoop
{
	UObject* Object = nullptr;
	UFunction* Loop = nullptr;
	FString Error;

	explicit FScriptLoop(ELoop Kind = ELoop::Plain)
	{
		ZrBench::StartObjects();
		static INT Serial = 0;
		FScriptClassBuilder B(TEXT("LuaBench"), *FString::Printf(TEXT("Loop%i"), ++Serial));
		const bool Delegate = Kind == ELoop::Delegate || Kind == ELoop::DelegateLocal;
		const bool Call = Kind == ELoop::Call || Kind == ELoop::Local || Kind == ELoop::Locals || Delegate;
		const bool Switch = Kind == ELoop::Switch || Kind == ELoop::Switch2;
		UProperty *Count = nullptr, *Step = nullptr, *Tag = nullptr;
		if (Kind == ELoop::Props)
		{
			Count = B.AddProperty(TEXT("Count"), FSkType::Int());
			Step = B.AddProperty(TEXT("Step"), FSkType::Int());
			Tag = B.AddProperty(TEXT("Tag"), FSkType::String());
			B.SetDefaultInt(TEXT("Step"), 3);
			B.SetDefaultString(TEXT("Tag"), TEXT("Korrin"));
		}
		if (Call)
		{
			// Sq7(X) = X*X - (X*X/7)*7
			UFunction* Sq7 = B.AddFunction(TEXT("Sq7"));
			UProperty* X = B.AddParm(Sq7, TEXT("X"), FSkType::Int());
			B.AddReturn(Sq7, FSkType::Int());
			FScriptAssembler S;
			if (Kind == ELoop::Call || Kind == ELoop::Delegate)
			{
				S.Token(EX_Return).Native(N_Subtract_IntInt);
				S.Native(N_Multiply_IntInt).LocalVar(X).LocalVar(X).EndParms();
				S.Native(N_Multiply_IntInt).Native(N_Divide_IntInt);
				S.Native(N_Multiply_IntInt).LocalVar(X).LocalVar(X).EndParms();
				S.IntConstByte(7).EndParms().IntConstByte(7).EndParms().EndParms();
			}
			else
			{
				// The value whose remainder by 7 is returned, held in a local.
				UProperty* T = B.AddLocal(Sq7, TEXT("T"), FSkType::Int());
				if (Kind != ELoop::Locals)
					S.Token(EX_Let).LocalVar(T).Native(N_Multiply_IntInt).LocalVar(X).LocalVar(X).EndParms();
				else
				{
					UProperty* L = B.AddLocal(Sq7, TEXT("L"), FSkType::Int());
					S.Token(EX_Let).LocalVar(L).Native(N_And_IntInt).LocalVar(X).IntConst(255).EndParms();
					S.Token(EX_Let).LocalVar(T).Native(N_Multiply_IntInt).LocalVar(L).LocalVar(L).EndParms();
				}
				S.Token(EX_Return).Native(N_Subtract_IntInt).LocalVar(T);
				S.Native(N_Multiply_IntInt).Native(N_Divide_IntInt).LocalVar(T);
				S.IntConstByte(7).EndParms().IntConstByte(7).EndParms().EndParms();
			}
			S.Token(EX_Return).Nothing().Token(EX_EndOfScript);
			B.SetCode(Sq7, S);
		}
		UProperty* Handler = nullptr;
		if (Delegate)
		{
			// The declared function (never run: the delegate is bound).
			UFunction* OnValue = B.AddFunction(TEXT("OnValue"));
			B.AddParm(OnValue, TEXT("X"), FSkType::Int());
			B.AddReturn(OnValue, FSkType::Int());
			FScriptAssembler S;
			S.Token(EX_Return).IntZero();
			S.Token(EX_Return).Nothing().Token(EX_EndOfScript);
			B.SetCode(OnValue, S);
			Handler = B.AddProperty(TEXT("Handler"), FSkType::Delegate(OnValue));
		}
		Loop = B.AddFunction(TEXT("Loop"));
		UProperty* N = B.AddParm(Loop, TEXT("N"), FSkType::Int());
		B.AddReturn(Loop, FSkType::Int());
		UProperty* I = B.AddLocal(Loop, TEXT("I"), FSkType::Int());
		UProperty* Sum = Kind != ELoop::Plain ? B.AddLocal(Loop, TEXT("S"), FSkType::Int()) : nullptr;
		FScriptAssembler A;
		const FSkLabel Top = A.NewLabel(), End = A.NewLabel();
		A.Bind(Top).JumpIfNot(End).Native(N_Less_IntInt).LocalVar(I).LocalVar(N).EndParms();
		if (Call)
		{
			A.Token(EX_Let).LocalVar(Sum).Native(N_Add_IntInt).LocalVar(Sum);
			if (Delegate)
				A.DelegateFunction(Handler, FName(TEXT("OnValue"))).LocalVar(I).EndParms().EndParms();
			else
				A.VirtualFunction(FName(TEXT("Sq7"))).LocalVar(I).EndParms().EndParms();
		}
		if (Kind == ELoop::Props)
		{
			A.Token(EX_Let).InstanceVar(Count).Native(N_Add_IntInt).InstanceVar(Count).InstanceVar(Step).EndParms();
			A.Token(EX_Let).LocalVar(Sum).Native(N_Add_IntInt).LocalVar(Sum);
			A.Native(N_Len).InstanceVar(Tag).EndParms().EndParms();
		}
		if (Switch)
		{
			// switch (I & Mask) { case K: S = S + Add(K); break; ... default: S = S + 2; }
			const bool Wide = Kind == ELoop::Switch2;
			const FSkLabel Break = A.NewLabel();
			FSkLabel Next = A.NewLabel();
			A.Switch(4).Native(N_And_IntInt).LocalVar(I).IntConstByte(Wide ? 15 : 7).EndParms();
			for (INT K = 0; K < 8; K++)
			{
				const FSkLabel Here = Next;
				Next = A.NewLabel();
				A.Bind(Here).Case(Next).IntConstByte(BYTE(K));
				A.Token(EX_Let).LocalVar(Sum).Native(N_Add_IntInt).LocalVar(Sum);
				A.IntConstByte(BYTE(Wide ? 3 * K + 1 : 2 * K + 1)).EndParms();
				A.Jump(Break);
			}
			A.Bind(Next).DefaultCase();
			if (Wide)
				A.Token(EX_Let).LocalVar(Sum).Native(N_Add_IntInt).LocalVar(Sum).IntConstByte(2).EndParms();
			A.Bind(Break);
		}
		A.Token(EX_Let).LocalVar(I).Native(N_Add_IntInt).LocalVar(I).IntOne().EndParms();
		A.Jump(Top);
		A.Bind(End).Token(EX_Return).LocalVar(Sum ? Sum : I);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(Loop, A);
		B.Finish();
		if (B.HasError())
			Error = B.GetError();
		else
		{
			Object = UObject::StaticConstructObject(B.GetClass(), UObject::GetTransientPackage());
			if (Delegate)
			{
				// Bound to another object of the class.
				FScriptDelegate& D = *reinterpret_cast<FScriptDelegate*>(reinterpret_cast<BYTE*>(Object) + Handler->Offset);
				D.Object = UObject::StaticConstructObject(B.GetClass(), UObject::GetTransientPackage());
				D.FunctionName = FName(TEXT("Sq7"));
			}
		}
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

// Checks one run of 1000 against Expected, then times runs of Count.
void TimeScript(benchmark::State& State, FScriptLoop& Loop, INT Expected, INT Count)
{
	if (!Loop.Object)
	{
		State.SkipWithError(Narrow(Loop.Error).c_str());
		return;
	}
	const UBOOL Saved = GIsScriptable;
	GIsScriptable = 1;
	if (Loop.Run(1000) != Expected)
		State.SkipWithError("the script loop gives a wrong result");
	else
		for (auto _ : State)
			benchmark::DoNotOptimize(Loop.Run(Count));
	GIsScriptable = Saved;
	State.SetItemsProcessed(State.iterations() * int64_t(Count));
}

void BM_ScriptLoopWithOperators(benchmark::State& State)
{
	FScriptLoop Loop;
	TimeScript(State, Loop, 1000, LOOP_COUNT);
	State.counters["Tokens"] = benchmark::Counter(double(State.iterations()) * LOOP_COUNT * SCRIPT_TOKENS_PER_ITERATION,
	                                              benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptLoopWithOperators)->Unit(benchmark::kMillisecond);

// The sum of Sq7(i) for i below Count, in the script's 32-bit arithmetic.
INT ExpectedSq7Sum(INT Count)
{
	DWORD Sum = 0;
	for (INT i = 0; i < Count; i++)
	{
		const INT Sq = INT(DWORD(i) * DWORD(i));
		Sum += DWORD(Sq - (Sq / 7) * 7);
	}
	return INT(Sum);
}

// The sum for the callee with locals: T = X*X, or T = (X & 255)^2 with
// two locals; the remainder of T by 7.
INT ExpectedLocalSum(INT Count, bool TwoLocals)
{
	DWORD Sum = 0;
	for (INT i = 0; i < Count; i++)
	{
		const INT X = TwoLocals ? (i & 255) : i;
		const INT T = INT(DWORD(X) * DWORD(X));
		Sum += DWORD(T - (T / 7) * 7);
	}
	return INT(Sum);
}

// The sum the switch loops build.
INT ExpectedSwitchSum(INT Count, bool Wide)
{
	DWORD Sum = 0;
	for (INT i = 0; i < Count; i++)
	{
		const INT K = i & (Wide ? 15 : 7);
		Sum += DWORD(!Wide ? 2 * K + 1 : K < 8 ? 3 * K + 1 : 2);
	}
	return INT(Sum);
}

constexpr INT CALL_LOOP_COUNT = 100000;

void BM_ScriptCallLoop(benchmark::State& State)
{
	FScriptLoop Loop(ELoop::Call);
	TimeScript(State, Loop, ExpectedSq7Sum(1000), CALL_LOOP_COUNT);
}
BENCHMARK(BM_ScriptCallLoop)->Unit(benchmark::kMillisecond);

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

// Runs the loop chunk (at stack index 1) once with the count and the values
// above it on the stack as its arguments; returns its result.
long long RunLua(lua_State* L, long long Count)
{
	const int Extra = lua_gettop(L) - 1;
	lua_pushvalue(L, 1);
	lua_pushinteger(L, Count);
	for (int i = 0; i < Extra; i++)
		lua_pushvalue(L, 2 + i);
	if (lua_pcall(L, 1 + Extra, 1, 0) != LUA_OK)
	{
		lua_pop(L, 1);
		return -1;
	}
	const long long Result = lua_tointeger(L, -1);
	lua_pop(L, 1);
	return Result;
}

// A Lua state with Chunk loaded at stack index 1, or null (the benchmark
// is skipped).
lua_State* OpenLuaChunk(benchmark::State& State, const char* Chunk)
{
	lua_State* L = luaL_newstate();
	if (!L || luaL_loadstring(L, Chunk) != LUA_OK)
	{
		if (L)
			lua_close(L);
		State.SkipWithError("Lua refused the chunk");
		return nullptr;
	}
	return L;
}

// Checks one short run against Expected, then times runs of Count.
void TimeLua(benchmark::State& State, lua_State* L, long long Expected, long long Count)
{
	if (RunLua(L, 1000) != Expected)
		State.SkipWithError("the Lua loop gives a wrong result");
	else
		for (auto _ : State)
			benchmark::DoNotOptimize(RunLua(L, Count));
	lua_close(L);
	State.SetItemsProcessed(State.iterations() * int64_t(Count));
}

void BM_LuaLoop(benchmark::State& State)
{
	lua_State* L = OpenLuaChunk(State, GLuaLoop);
	if (!L)
		return;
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
	TimeLua(State, L, 1000, LOOP_COUNT);
	State.counters["LuaInstructions"] =
	    benchmark::Counter(double(State.iterations()) * LOOP_COUNT * PerIteration, benchmark::Counter::kIsRate);
	State.counters["PerIteration"] = PerIteration;
}
BENCHMARK(BM_LuaLoop)->Unit(benchmark::kMillisecond);

const char GLuaCallLoop[] = "local function sq7(x) return x*x - (x*x//7)*7 end\n"
                            "local n = ...\n"
                            "local i, s = 0, 0\n"
                            "while i < n do s = s + sq7(i); i = i + 1 end\n"
                            "return s\n";

void BM_LuaCallLoop(benchmark::State& State)
{
	if (lua_State* L = OpenLuaChunk(State, GLuaCallLoop))
		TimeLua(State, L, ExpectedSq7Sum(1000), CALL_LOOP_COUNT);
}
BENCHMARK(BM_LuaCallLoop)->Unit(benchmark::kMillisecond);
const char GLuaPropsLoop[] = "local n, o, len = ...\n"
                             "local i, s = 0, 0\n"
                             "while i < n do\n"
                             "  o.count = o.count + o.step\n"
                             "  s = s + len(o.tag)\n"
                             "  i = i + 1\n"
                             "end\n"
                             "return s\n";

// The C function the Lua loop calls: the length of its string argument.
int LuaLen(lua_State* L)
{
	size_t Length = 0;
	luaL_checklstring(L, 1, &Length);
	lua_pushinteger(L, lua_Integer(Length));
	return 1;
}

// The props chunk with its object (a table like the script object's
// properties) and its C function on the stack.
lua_State* OpenLuaPropsChunk(benchmark::State& State)
{
	lua_State* L = OpenLuaChunk(State, GLuaPropsLoop);
	if (!L)
		return nullptr;
	lua_createtable(L, 0, 3);
	lua_pushinteger(L, 0);
	lua_setfield(L, -2, "count");
	lua_pushinteger(L, 3);
	lua_setfield(L, -2, "step");
	lua_pushstring(L, "Korrin");
	lua_setfield(L, -2, "tag");
	lua_pushcfunction(L, &LuaLen);
	return L;
}

/*-----------------------------------------------------------------------------
    Rounds: script and Lua alternating in one process.
-----------------------------------------------------------------------------*/

double ThreadSeconds()
{
	timespec T;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
	return double(T.tv_sec) + double(T.tv_nsec) * 1e-9;
}

double Median(std::vector<double> V)
{
	std::sort(V.begin(), V.end());
	const size_t H = V.size() / 2;
	return V.size() % 2 ? V[H] : 0.5 * (V[H - 1] + V[H]);
}

// Each iteration is one round: a script run and a Lua run of Count
// iterations, in alternating order, timed on the thread's CPU clock (a
// shared machine's preemptions do not count). Counters: ratio (the median
// of the per-round ratios, script over Lua, the figure to compare), its
// smallest and largest round, and the medians of both sides per loop
// iteration.
void Rounds(benchmark::State& State, FScriptLoop& Loop, INT ScriptExpected, lua_State* L, long long LuaExpected,
            INT Count)
{
	if (!L)
		return;
	if (!Loop.Object)
	{
		State.SkipWithError(Narrow(Loop.Error).c_str());
		lua_close(L);
		return;
	}
	const UBOOL Saved = GIsScriptable;
	GIsScriptable = 1;
	if (Loop.Run(1000) != ScriptExpected)
		State.SkipWithError("the script loop gives a wrong result");
	else if (RunLua(L, 1000) != LuaExpected)
		State.SkipWithError("the Lua loop gives a wrong result");
	else
	{
		std::vector<double> Ratios, ScriptNs, LuaNs;
		bool ScriptFirst = true;
		for (auto _ : State)
		{
			double TScript = 0, TLua = 0;
			for (INT Side = 0; Side < 2; Side++)
			{
				const bool Script = (Side == 0) == ScriptFirst;
				const double T0 = ThreadSeconds();
				if (Script)
					benchmark::DoNotOptimize(Loop.Run(Count));
				else
					benchmark::DoNotOptimize(RunLua(L, Count));
				(Script ? TScript : TLua) = ThreadSeconds() - T0;
			}
			ScriptFirst = !ScriptFirst;
			Ratios.push_back(TScript / TLua);
			ScriptNs.push_back(TScript * 1e9 / Count);
			LuaNs.push_back(TLua * 1e9 / Count);
		}
		if (!Ratios.empty())
		{
			State.counters["ratio"] = Median(Ratios);
			State.counters["ratio_min"] = *std::min_element(Ratios.begin(), Ratios.end());
			State.counters["ratio_max"] = *std::max_element(Ratios.begin(), Ratios.end());
			State.counters["script_ns"] = Median(ScriptNs);
			State.counters["lua_ns"] = Median(LuaNs);
		}
	}
	GIsScriptable = Saved;
	lua_close(L);
	State.SetItemsProcessed(State.iterations() * int64_t(Count) * 2);
}

// Rounds per benchmark: the median of at least seven.
constexpr INT ROUNDS = 9;

void BM_LuaRoundsLoop(benchmark::State& State)
{
	FScriptLoop Loop;
	Rounds(State, Loop, 1000, OpenLuaChunk(State, GLuaLoop), 1000, 4000000);
}
BENCHMARK(BM_LuaRoundsLoop)->Iterations(ROUNDS)->Unit(benchmark::kMillisecond);

void BM_LuaRoundsCall(benchmark::State& State)
{
	FScriptLoop Loop(ELoop::Call);
	Rounds(State, Loop, ExpectedSq7Sum(1000), OpenLuaChunk(State, GLuaCallLoop), ExpectedSq7Sum(1000), 1000000);
}
BENCHMARK(BM_LuaRoundsCall)->Iterations(ROUNDS)->Unit(benchmark::kMillisecond);

const char GLuaLocalLoop[] = "local function sq7(x) local t = x*x; return t - (t//7)*7 end\n"
                             "local n = ...\n"
                             "local i, s = 0, 0\n"
                             "while i < n do s = s + sq7(i); i = i + 1 end\n"
                             "return s\n";

const char GLuaLocalsLoop[] = "local function sq7(x) local l = x & 255; local t = l*l; return t - (t//7)*7 end\n"
                              "local n = ...\n"
                              "local i, s = 0, 0\n"
                              "while i < n do s = s + sq7(i); i = i + 1 end\n"
                              "return s\n";

// The switch loops as a game's Lua writes them: an if/elseif chain.
std::string LuaSwitchLoop(bool Wide)
{
	std::string C = "local n = ...\nlocal i, s = 0, 0\nwhile i < n do\n";
	C += Wide ? "  local k = i & 15\n" : "  local k = i & 7\n";
	for (int K = 0; K < 8; K++)
		C += std::string(K ? "  elseif" : "  if") + " k == " + std::to_string(K) + " then s = s + " +
		     std::to_string(Wide ? 3 * K + 1 : 2 * K + 1) + "\n";
	if (Wide)
		C += "  else s = s + 2\n";
	C += "  end\n  i = i + 1\nend\nreturn s\n";
	return C;
}

// A callee that assigns a local (the frame's general path), and its second
// shape with two locals.
void BM_LuaRoundsLocal(benchmark::State& State)
{
	FScriptLoop Loop(ELoop::Local);
	const INT Expected = ExpectedLocalSum(1000, false);
	Rounds(State, Loop, Expected, OpenLuaChunk(State, GLuaLocalLoop), Expected, 1000000);
}
BENCHMARK(BM_LuaRoundsLocal)->Iterations(ROUNDS)->Unit(benchmark::kMillisecond);

void BM_LuaRoundsLocals(benchmark::State& State)
{
	FScriptLoop Loop(ELoop::Locals);
	const INT Expected = ExpectedLocalSum(1000, true);
	Rounds(State, Loop, Expected, OpenLuaChunk(State, GLuaLocalsLoop), Expected, 1000000);
}
BENCHMARK(BM_LuaRoundsLocals)->Iterations(ROUNDS)->Unit(benchmark::kMillisecond);

// The Lua side of the delegate loops: a closure in a table field.
std::string LuaDelegateLoop(bool Local)
{
	std::string C = "local n = ...\nlocal o = {}\n";
	C += Local ? "o.handler = function(x) local t = x*x; return t - (t//7)*7 end\n"
	           : "o.handler = function(x) return x*x - (x*x//7)*7 end\n";
	C += "local i, s = 0, 0\nwhile i < n do s = s + o.handler(i); i = i + 1 end\nreturn s\n";
	return C;
}

// A delegate bound to another object's function, called in a loop; the
// second shape's target assigns a local.
void BM_LuaRoundsDelegate(benchmark::State& State)
{
	FScriptLoop Loop(ELoop::Delegate);
	const INT Expected = ExpectedSq7Sum(1000);
	Rounds(State, Loop, Expected, OpenLuaChunk(State, LuaDelegateLoop(false).c_str()), Expected, 1000000);
}
BENCHMARK(BM_LuaRoundsDelegate)->Iterations(ROUNDS)->Unit(benchmark::kMillisecond);

void BM_LuaRoundsDelegateLocal(benchmark::State& State)
{
	FScriptLoop Loop(ELoop::DelegateLocal);
	const INT Expected = ExpectedSq7Sum(1000);
	Rounds(State, Loop, Expected, OpenLuaChunk(State, LuaDelegateLoop(true).c_str()), Expected, 1000000);
}
BENCHMARK(BM_LuaRoundsDelegateLocal)->Iterations(ROUNDS)->Unit(benchmark::kMillisecond);

// A switch on an integer with eight cases in a loop, and its second shape
// with a default that half the values reach.
void BM_LuaRoundsSwitch(benchmark::State& State)
{
	FScriptLoop Loop(ELoop::Switch);
	const INT Expected = ExpectedSwitchSum(1000, false);
	Rounds(State, Loop, Expected, OpenLuaChunk(State, LuaSwitchLoop(false).c_str()), Expected, 1000000);
}
BENCHMARK(BM_LuaRoundsSwitch)->Iterations(ROUNDS)->Unit(benchmark::kMillisecond);

void BM_LuaRoundsSwitchDefault(benchmark::State& State)
{
	FScriptLoop Loop(ELoop::Switch2);
	const INT Expected = ExpectedSwitchSum(1000, true);
	Rounds(State, Loop, Expected, OpenLuaChunk(State, LuaSwitchLoop(true).c_str()), Expected, 1000000);
}
BENCHMARK(BM_LuaRoundsSwitchDefault)->Iterations(ROUNDS)->Unit(benchmark::kMillisecond);

void BM_LuaRoundsProps(benchmark::State& State)
{
	FScriptLoop Loop(ELoop::Props);
	Rounds(State, Loop, 6000, OpenLuaPropsChunk(State), 6000, 1000000);
}
BENCHMARK(BM_LuaRoundsProps)->Iterations(ROUNDS)->Unit(benchmark::kMillisecond);
#endif
} // namespace
