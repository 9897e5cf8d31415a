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
#include "EngineBenchSupport.h"
#include "ScriptKit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cmath>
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
constexpr INT N_Multiply_FloatFloat = 171;
// JumpIfNot, Less, I, N, end of parameters, Let, I, Add, I, IntOne, end of
// parameters, Jump.
constexpr double SCRIPT_TOKENS_PER_ITERATION = 12.0;
constexpr INT LOOP_COUNT = 1000000;

constexpr INT N_Len = 125;
constexpr INT N_And_IntInt = 156;
constexpr INT N_Add_FloatFloat = 174;
constexpr INT N_Multiply_VectorFloat = 212;
constexpr INT N_Add_VectorVector = 215;
constexpr INT N_Dot_VectorVector = 219;
constexpr INT N_VSize = 225;
constexpr INT N_Normal = 226;
constexpr INT N_Concat_StringString = 112;
constexpr INT N_At_StringString = 168;
constexpr INT N_InStr = 126;
constexpr INT N_Mid = 127;
constexpr INT N_Left = 128;
constexpr INT N_Caps = 235;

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
	Vector,        // P = P*0.5 + D; F = F + (Dot(Normal(P), D) + VSize(P)) on vector locals
	VectorInst,    // the same on an instance vector: W = (W + D)*0.5; F = F + Dot(Normal(W), D)*VSize(W)
	Strings,       // T = Left(Tag $ string(I & 1023), 8); T = Caps(T @ Mid(Tag, 1, 3)); S = S + InStr(T, " O")
	StringsLocal,  // on a local string: T = Caps(Mid(L $ string(I), 2, 6)); S = S + InStr(T @ L, "N") + Len(T)
};

// Script's vector: three floats.
UStruct* VectorStruct(FScriptClassBuilder& B)
{
	UStruct* V = B.AddStruct(TEXT("Vector"));
	for (const TCHAR* Axis : {TEXT("X"), TEXT("Y"), TEXT("Z")})
		B.AddProperty(V, Axis, FSkType::Float());
	return V;
}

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
		const bool Vector = Kind == ELoop::Vector || Kind == ELoop::VectorInst;
		const bool Strings = Kind == ELoop::Strings || Kind == ELoop::StringsLocal;
		UProperty *P = nullptr, *D = nullptr, *F = nullptr, *T = nullptr, *L = nullptr;
		if (Vector)
		{
			UStruct* V = VectorStruct(B);
			P = Kind == ELoop::Vector ? B.AddLocal(Loop, TEXT("P"), FSkType::StructOf(V))
			                          : B.AddProperty(TEXT("W"), FSkType::StructOf(V));
			D = B.AddLocal(Loop, TEXT("D"), FSkType::StructOf(V));
			F = B.AddLocal(Loop, TEXT("F"), FSkType::Float());
			A.Token(EX_Let);
			Kind == ELoop::Vector ? A.LocalVar(P) : A.InstanceVar(P);
			A.VectorConst(1.f, 2.f, 3.f);
			A.Token(EX_Let).LocalVar(D).VectorConst(0.6f, 0.8f, 0.f);
		}
		if (Strings)
		{
			T = B.AddLocal(Loop, TEXT("T"), FSkType::String());
			if (Kind == ELoop::Strings)
			{
				Tag = B.AddProperty(TEXT("Tag"), FSkType::String());
				B.SetDefaultString(TEXT("Tag"), TEXT("Korrin"));
			}
			else
			{
				L = B.AddLocal(Loop, TEXT("L"), FSkType::String());
				A.Token(EX_Let).LocalVar(L).StringConst(TEXT("korrin"));
			}
		}
		auto VectorVar = [&](FScriptAssembler& X) -> FScriptAssembler& {
			return Kind == ELoop::Vector ? X.LocalVar(P) : X.InstanceVar(P);
		};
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
		if (Kind == ELoop::Vector)
		{
			// P = P*0.5 + D; F = F + (Dot(Normal(P), D) + VSize(P))
			A.Token(EX_Let).LocalVar(P).Native(N_Add_VectorVector).Native(N_Multiply_VectorFloat).LocalVar(P);
			A.FloatConst(0.5f).EndParms().LocalVar(D).EndParms();
			A.Token(EX_Let).LocalVar(F).Native(N_Add_FloatFloat).LocalVar(F).Native(N_Add_FloatFloat);
			A.Native(N_Dot_VectorVector).Native(N_Normal).LocalVar(P).EndParms().LocalVar(D).EndParms();
			A.Native(N_VSize).LocalVar(P).EndParms().EndParms().EndParms();
		}
		if (Kind == ELoop::VectorInst)
		{
			// W = (W + D)*0.5; F = F + Dot(Normal(W), D)*VSize(W)
			A.Token(EX_Let);
			VectorVar(A).Native(N_Multiply_VectorFloat).Native(N_Add_VectorVector);
			VectorVar(A).LocalVar(D).EndParms().FloatConst(0.5f).EndParms();
			A.Token(EX_Let).LocalVar(F).Native(N_Add_FloatFloat).LocalVar(F).Native(N_Multiply_FloatFloat);
			A.Native(N_Dot_VectorVector).Native(N_Normal);
			VectorVar(A).EndParms().LocalVar(D).EndParms();
			A.Native(N_VSize);
			VectorVar(A).EndParms().EndParms().EndParms();
		}
		if (Kind == ELoop::Strings)
		{
			// T = Left(Tag $ string(I & 1023), 8); T = Caps(T @ Mid(Tag, 1, 3)); S = S + InStr(T, " O")
			A.Token(EX_Let).LocalVar(T).Native(N_Left).Native(N_Concat_StringString).InstanceVar(Tag);
			A.Token(EX_PrimitiveCast).Byte(CST_IntToString).Native(N_And_IntInt).LocalVar(I).IntConst(1023).EndParms();
			A.EndParms().IntConstByte(8).EndParms();
			A.Token(EX_Let).LocalVar(T).Native(N_Caps).Native(N_At_StringString).LocalVar(T);
			A.Native(N_Mid).InstanceVar(Tag).IntOne().IntConstByte(3).EndParms().EndParms().EndParms();
			A.Token(EX_Let).LocalVar(Sum).Native(N_Add_IntInt).LocalVar(Sum);
			A.Native(N_InStr).LocalVar(T).StringConst(TEXT(" O")).EndParms().EndParms();
		}
		if (Kind == ELoop::StringsLocal)
		{
			// T = Caps(Mid(L $ string(I), 2, 6)); S = S + InStr(T @ L, "N") + Len(T)
			A.Token(EX_Let).LocalVar(T).Native(N_Caps).Native(N_Mid).Native(N_Concat_StringString).LocalVar(L);
			A.Token(EX_PrimitiveCast).Byte(CST_IntToString).LocalVar(I).EndParms();
			A.IntConstByte(2).IntConstByte(6).EndParms().EndParms();
			A.Token(EX_Let).LocalVar(Sum).Native(N_Add_IntInt).Native(N_Add_IntInt).LocalVar(Sum);
			A.Native(N_InStr).Native(N_At_StringString).LocalVar(T).LocalVar(L).EndParms().StringConst(TEXT("N"));
			A.EndParms().EndParms().Native(N_Len).LocalVar(T).EndParms().EndParms();
		}
		A.Token(EX_Let).LocalVar(I).Native(N_Add_IntInt).LocalVar(I).IntOne().EndParms();
		A.Jump(Top);
		A.Bind(End).Token(EX_Return);
		if (Vector)
			A.Token(EX_PrimitiveCast).Byte(CST_FloatToInt).LocalVar(F);
		else
			A.LocalVar(Sum ? Sum : I);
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

// The vector loops' results as the natives compute them (FVector's own
// operations, in floats), truncated as the cast truncates.
INT ExpectedVectorScript(INT Count, bool Inst)
{
	FVector P(1.f, 2.f, 3.f);
	const FVector D(0.6f, 0.8f, 0.f);
	FLOAT F = 0.f;
	for (INT i = 0; i < Count; i++)
	{
		if (!Inst)
		{
			P = P * 0.5f + D;
			F = F + (FLOAT(P.SafeNormal() | D) + P.Size());
		}
		else
		{
			P = (P + D) * 0.5f;
			F = F + FLOAT(P.SafeNormal() | D) * P.Size();
		}
	}
	return appTrunc(F);
}

// The same in Lua's doubles (its vectors are tables of x, y, z).
long long ExpectedVectorLua(INT Count, bool Inst)
{
	double P[3] = {1, 2, 3};
	const double D[3] = {0.6, 0.8, 0};
	double F = 0;
	for (INT i = 0; i < Count; i++)
	{
		for (INT k = 0; k < 3; k++)
			P[k] = Inst ? (P[k] + D[k]) * 0.5 : P[k] * 0.5 + D[k];
		const double Q = P[0] * P[0] + P[1] * P[1] + P[2] * P[2];
		double N[3] = {0, 0, 0};
		if (!(Q < 1e-8))
		{
			const double K = 1 / std::sqrt(Q);
			for (INT k = 0; k < 3; k++)
				N[k] = P[k] * K;
		}
		const double Dot = N[0] * D[0] + N[1] * D[1] + N[2] * D[2];
		const double Size = std::sqrt(P[0] * P[0] + P[1] * P[1] + P[2] * P[2]);
		F = Inst ? F + Dot * Size : F + (Dot + Size);
	}
	return static_cast<long long>(std::floor(F));
}

// The string loops' sums (the same on both sides: InStr counts from 0 and
// gives -1 where Lua's find gives nil).
INT ExpectedStrings(INT Count, bool Local)
{
	auto Upper = [](std::string T) {
		for (char& C : T)
			C = char(std::toupper(static_cast<unsigned char>(C)));
		return T;
	};
	auto Find = [](const std::string& T, const char* What) {
		const size_t At = T.find(What);
		return At == std::string::npos ? -1 : INT(At);
	};
	DWORD Sum = 0;
	for (INT i = 0; i < Count; i++)
	{
		if (!Local)
		{
			const std::string Tag = "Korrin";
			std::string T = (Tag + std::to_string(i & 1023)).substr(0, 8);
			T = Upper(T + " " + Tag.substr(1, 3));
			Sum += DWORD(Find(T, " O"));
		}
		else
		{
			const std::string L = "korrin";
			const std::string T = Upper((L + std::to_string(i)).substr(2, 6));
			Sum += DWORD(Find(T + " " + L, "N") + INT(T.size()));
		}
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
	// The standard libraries, as a game's Lua has them (string, math).
	if (L)
		luaL_openlibs(L);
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
template <class FLoop>
void Rounds(benchmark::State& State, FLoop& Loop, INT ScriptExpected, lua_State* L, long long LuaExpected, INT Count)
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
	const INT ScriptGot = Loop.Run(1000);
	const long long LuaGot = ScriptGot == ScriptExpected ? RunLua(L, 1000) : LuaExpected;
	if (ScriptGot != ScriptExpected)
		State.SkipWithError(("the script loop gives " + std::to_string(ScriptGot) + ", not " +
		                     std::to_string(ScriptExpected))
		                        .c_str());
	else if (LuaGot != LuaExpected)
		State.SkipWithError(("the Lua loop gives " + std::to_string(LuaGot) + ", not " + std::to_string(LuaExpected))
		                        .c_str());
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

// Rounds of a script loop of the given kind against a Lua chunk, both
// giving Expected for 1,000 iterations.
void LoopRounds(benchmark::State& State, ELoop Kind, INT Expected, const std::string& Chunk, INT Count)
{
	FScriptLoop Loop(Kind);
	Rounds(State, Loop, Expected, OpenLuaChunk(State, Chunk.c_str()), Expected, Count);
}

void BM_LuaRoundsLoop(benchmark::State& State)
{
	LoopRounds(State, ELoop::Plain, 1000, GLuaLoop, 4000000);
}
BENCHMARK(BM_LuaRoundsLoop)->Iterations(ROUNDS)->Unit(benchmark::kMillisecond);

void BM_LuaRoundsCall(benchmark::State& State)
{
	LoopRounds(State, ELoop::Call, ExpectedSq7Sum(1000), GLuaCallLoop, 1000000);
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
	LoopRounds(State, ELoop::Local, ExpectedLocalSum(1000, false), GLuaLocalLoop, 1000000);
}
BENCHMARK(BM_LuaRoundsLocal)->Iterations(ROUNDS)->Unit(benchmark::kMillisecond);

void BM_LuaRoundsLocals(benchmark::State& State)
{
	LoopRounds(State, ELoop::Locals, ExpectedLocalSum(1000, true), GLuaLocalsLoop, 1000000);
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
	LoopRounds(State, ELoop::Delegate, ExpectedSq7Sum(1000), LuaDelegateLoop(false), 1000000);
}
BENCHMARK(BM_LuaRoundsDelegate)->Iterations(ROUNDS)->Unit(benchmark::kMillisecond);

void BM_LuaRoundsDelegateLocal(benchmark::State& State)
{
	LoopRounds(State, ELoop::DelegateLocal, ExpectedSq7Sum(1000), LuaDelegateLoop(true), 1000000);
}
BENCHMARK(BM_LuaRoundsDelegateLocal)->Iterations(ROUNDS)->Unit(benchmark::kMillisecond);

// A switch on an integer with eight cases in a loop, and its second shape
// with a default that half the values reach.
void BM_LuaRoundsSwitch(benchmark::State& State)
{
	LoopRounds(State, ELoop::Switch, ExpectedSwitchSum(1000, false), LuaSwitchLoop(false), 1000000);
}
BENCHMARK(BM_LuaRoundsSwitch)->Iterations(ROUNDS)->Unit(benchmark::kMillisecond);

void BM_LuaRoundsSwitchDefault(benchmark::State& State)
{
	LoopRounds(State, ELoop::Switch2, ExpectedSwitchSum(1000, true), LuaSwitchLoop(true), 1000000);
}
BENCHMARK(BM_LuaRoundsSwitchDefault)->Iterations(ROUNDS)->Unit(benchmark::kMillisecond);

void BM_LuaRoundsProps(benchmark::State& State)
{
	FScriptLoop Loop(ELoop::Props);
	Rounds(State, Loop, 6000, OpenLuaPropsChunk(State), 6000, 1000000);
}
BENCHMARK(BM_LuaRoundsProps)->Iterations(ROUNDS)->Unit(benchmark::kMillisecond);

// Vector math on struct locals with the vector natives; Lua: vectors as
// tables of x, y, z and the operations as Lua functions.
std::string LuaVectorLoop(bool Inst)
{
	std::string C = "local n = ...\n"
	                "local sqrt = math.sqrt\n"
	                "local function vadd(a, b) return {x = a.x + b.x, y = a.y + b.y, z = a.z + b.z} end\n"
	                "local function vmul(a, f) return {x = a.x * f, y = a.y * f, z = a.z * f} end\n"
	                "local function dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z end\n"
	                "local function vsize(a) return sqrt(a.x * a.x + a.y * a.y + a.z * a.z) end\n"
	                "local function normal(a)\n"
	                "  local q = a.x * a.x + a.y * a.y + a.z * a.z\n"
	                "  if q < 1e-8 then return {x = 0, y = 0, z = 0} end\n"
	                "  local k = 1 / sqrt(q)\n"
	                "  return {x = a.x * k, y = a.y * k, z = a.z * k}\n"
	                "end\n"
	                "local p, d, f = {x = 1, y = 2, z = 3}, {x = 0.6, y = 0.8, z = 0}, 0\n"
	                "local i = 0\n"
	                "while i < n do\n";
	C += Inst ? "  p = vmul(vadd(p, d), 0.5)\n  f = f + dot(normal(p), d) * vsize(p)\n"
	          : "  p = vadd(vmul(p, 0.5), d)\n  f = f + (dot(normal(p), d) + vsize(p))\n";
	C += "  i = i + 1\nend\nreturn math.floor(f)\n";
	return C;
}

void BM_LuaRoundsVector(benchmark::State& State)
{
	FScriptLoop Loop(ELoop::Vector);
	Rounds(State, Loop, ExpectedVectorScript(1000, false), OpenLuaChunk(State, LuaVectorLoop(false).c_str()),
	       ExpectedVectorLua(1000, false), 300000);
}
BENCHMARK(BM_LuaRoundsVector)->Iterations(ROUNDS)->Unit(benchmark::kMillisecond);

// The second shape: the vector an instance variable.
void BM_LuaRoundsVectorInstance(benchmark::State& State)
{
	FScriptLoop Loop(ELoop::VectorInst);
	Rounds(State, Loop, ExpectedVectorScript(1000, true), OpenLuaChunk(State, LuaVectorLoop(true).c_str()),
	       ExpectedVectorLua(1000, true), 300000);
}
BENCHMARK(BM_LuaRoundsVectorInstance)->Iterations(ROUNDS)->Unit(benchmark::kMillisecond);

// Strings: $, @, Left, Mid, InStr, Caps and the int-to-string conversion;
// Lua: .., string.sub, string.find (plain), string.upper, tostring.
const char GLuaStringsLoop[] = "local n = ...\n"
                               "local sub, find, upper = string.sub, string.find, string.upper\n"
                               "local tag = 'Korrin'\n"
                               "local i, s = 0, 0\n"
                               "while i < n do\n"
                               "  local t = sub(tag .. tostring(i & 1023), 1, 8)\n"
                               "  t = upper(t .. ' ' .. sub(tag, 2, 4))\n"
                               "  s = s + ((find(t, ' O', 1, true) or 0) - 1)\n"
                               "  i = i + 1\n"
                               "end\n"
                               "return s\n";

const char GLuaStringsLocalLoop[] = "local n = ...\n"
                                    "local sub, find, upper = string.sub, string.find, string.upper\n"
                                    "local l = 'korrin'\n"
                                    "local i, s = 0, 0\n"
                                    "while i < n do\n"
                                    "  local t = upper(sub(l .. tostring(i), 3, 8))\n"
                                    "  s = s + ((find(t .. ' ' .. l, 'N', 1, true) or 0) - 1) + #t\n"
                                    "  i = i + 1\n"
                                    "end\n"
                                    "return s\n";

void BM_LuaRoundsStrings(benchmark::State& State)
{
	LoopRounds(State, ELoop::Strings, ExpectedStrings(1000, false), GLuaStringsLoop, 200000);
}
BENCHMARK(BM_LuaRoundsStrings)->Iterations(ROUNDS)->Unit(benchmark::kMillisecond);

// The second shape: on a local string, the number not cut.
void BM_LuaRoundsStringsLocal(benchmark::State& State)
{
	LoopRounds(State, ELoop::StringsLocal, ExpectedStrings(1000, true), GLuaStringsLocalLoop, 200000);
}
BENCHMARK(BM_LuaRoundsStringsLocal)->Iterations(ROUNDS)->Unit(benchmark::kMillisecond);

/*-----------------------------------------------------------------------------
    An iterator over a level of 1,000 actors.
-----------------------------------------------------------------------------*/

constexpr INT ITERATOR_ACTORS = 1000;

// A walker actor whose Loop(N) runs N times
//     ForEach AllActors(class'Item', Found) S = S + Found.Value;
// (or DynamicActors) over a level of 1,000 actors, every second one an Item
// whose Value is its number modulo 10.
struct FIteratorScriptLoop
{
	UObject* Object = nullptr;
	UFunction* Loop = nullptr;
	FString Error;

	explicit FIteratorScriptLoop(bool Dynamic)
	{
		ZrBench::StartEngineObjects();
		static INT Serial = 0;
		const FString Package = FString::Printf(TEXT("LuaBenchActors%i"), ++Serial);
		FScriptClassBuilder IB(*Package, TEXT("LuaBenchItem"), AActor::StaticClass());
		UProperty* Value = IB.AddProperty(TEXT("Value"), FSkType::Int());
		FScriptClassBuilder OB(*Package, TEXT("LuaBenchOther"), AActor::StaticClass());
		OB.AddProperty(TEXT("Value"), FSkType::Int());
		if (!IB.Finish() || !OB.Finish())
		{
			Error = IB.HasError() ? IB.GetError() : OB.GetError();
			return;
		}
		UClass* Item = IB.GetClass();
		Item->AddToRoot();
		OB.GetClass()->AddToRoot();
		FScriptClassBuilder B(*Package, TEXT("LuaBenchWalker"), AActor::StaticClass());
		UProperty* Found = B.AddProperty(TEXT("Found"), FSkType::Object(Item));
		Loop = B.AddFunction(TEXT("Loop"));
		UProperty* N = B.AddParm(Loop, TEXT("N"), FSkType::Int());
		B.AddReturn(Loop, FSkType::Int());
		UProperty* I = B.AddLocal(Loop, TEXT("I"), FSkType::Int());
		UProperty* Sum = B.AddLocal(Loop, TEXT("S"), FSkType::Int());
		FScriptAssembler A;
		const FSkLabel Top = A.NewLabel(), End = A.NewLabel(), Pass = A.NewLabel();
		A.Bind(Top).JumpIfNot(End).Native(N_Less_IntInt).LocalVar(I).LocalVar(N).EndParms();
		A.Iterator().Native(Dynamic ? 313 : 304).ObjectConst(Item).InstanceVar(Found).Nothing().EndParms();
		A.IteratorEnd(Pass);
		A.Token(EX_Let).LocalVar(Sum).Native(N_Add_IntInt).LocalVar(Sum);
		A.Token(EX_Context).InstanceVar(Found).ContextMember(4).InstanceVar(Value).EndSkip().EndParms();
		A.Token(EX_IteratorNext);
		A.Bind(Pass).Token(EX_IteratorPop);
		A.Token(EX_Let).LocalVar(I).Native(N_Add_IntInt).LocalVar(I).IntOne().EndParms();
		A.Jump(Top);
		A.Bind(End).Token(EX_Return).LocalVar(Sum);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(Loop, A);
		if (!B.Finish())
		{
			Error = B.GetError();
			return;
		}
		B.GetClass()->AddToRoot();
		ULevel* Level = ZrBench::NewRootedLevel(*(Package + TEXT("Level")));
		Level->GetLevelInfo()->bPlayBegun = 1;
		Level->GetLevelInfo()->TimeDilation = 1.f;
		Object = Level->SpawnActor(B.GetClass(), NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0), nullptr, 1);
		for (INT i = 0; i < ITERATOR_ACTORS; i++)
		{
			AActor* Actor = Level->SpawnActor(i % 2 ? OB.GetClass() : Item, NAME_None, FVector(FLOAT(i), 0, 0),
			                                  FRotator(0, 0, 0), nullptr, 1);
			if (!Actor)
			{
				Error = TEXT("an actor was not spawned");
				Object = nullptr;
				return;
			}
			*reinterpret_cast<INT*>(reinterpret_cast<BYTE*>(Actor) + Value->Offset) = i % 10;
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

// The sum of the items' values over Count walks.
INT ExpectedIteratorSum(INT Count)
{
	DWORD Walk = 0;
	for (INT i = 0; i < ITERATOR_ACTORS; i += 2)
		Walk += DWORD(i % 10);
	return INT(Walk * DWORD(Count));
}

// Lua's actors: full userdata whose class and value are read through an
// __index C function.
struct FLuaBenchActor
{
	const void* Class;
	INT Value;
};
const char GLuaItemClass = 0, GLuaOtherClass = 0;

int LuaActorIndex(lua_State* L)
{
	const FLuaBenchActor* A = static_cast<const FLuaBenchActor*>(lua_touserdata(L, 1));
	const char* Key = lua_tostring(L, 2);
	if (A && Key && std::strcmp(Key, "class") == 0)
		lua_pushlightuserdata(L, const_cast<void*>(A->Class));
	else if (A && Key && std::strcmp(Key, "value") == 0)
		lua_pushinteger(L, A->Value);
	else
		lua_pushnil(L);
	return 1;
}

const char GLuaIteratorLoop[] = "local n, actors, item = ...\n"
                                "local i, s = 0, 0\n"
                                "while i < n do\n"
                                "  for j = 1, #actors do\n"
                                "    local a = actors[j]\n"
                                "    if a.class == item then s = s + a.value end\n"
                                "  end\n"
                                "  i = i + 1\n"
                                "end\n"
                                "return s\n";

// The iterator chunk with its actor table and the item class on the stack.
lua_State* OpenLuaIteratorChunk(benchmark::State& State)
{
	lua_State* L = OpenLuaChunk(State, GLuaIteratorLoop);
	if (!L)
		return nullptr;
	luaL_newmetatable(L, "LuaBenchActor");
	lua_pushcfunction(L, &LuaActorIndex);
	lua_setfield(L, -2, "__index");
	lua_pop(L, 1);
	lua_createtable(L, ITERATOR_ACTORS, 0);
	for (INT i = 0; i < ITERATOR_ACTORS; i++)
	{
		FLuaBenchActor* A = static_cast<FLuaBenchActor*>(lua_newuserdatauv(L, sizeof(FLuaBenchActor), 0));
		A->Class = i % 2 ? &GLuaOtherClass : &GLuaItemClass;
		A->Value = i % 10;
		luaL_setmetatable(L, "LuaBenchActor");
		lua_rawseti(L, -2, i + 1);
	}
	lua_pushlightuserdata(L, const_cast<char*>(&GLuaItemClass));
	return L;
}

// ForEach AllActors with a class filter, and its second shape through
// DynamicActors. Count is walks of the level (ns per walk of 1,000 actors).
void BM_LuaRoundsAllActors(benchmark::State& State)
{
	ZrBench::FSilentLog Silent;
	FIteratorScriptLoop Loop(false);
	Rounds(State, Loop, ExpectedIteratorSum(1000), OpenLuaIteratorChunk(State), ExpectedIteratorSum(1000), 2000);
}
BENCHMARK(BM_LuaRoundsAllActors)->Iterations(ROUNDS)->Unit(benchmark::kMillisecond);

void BM_LuaRoundsDynamicActors(benchmark::State& State)
{
	ZrBench::FSilentLog Silent;
	FIteratorScriptLoop Loop(true);
	Rounds(State, Loop, ExpectedIteratorSum(1000), OpenLuaIteratorChunk(State), ExpectedIteratorSum(1000), 2000);
}
BENCHMARK(BM_LuaRoundsDynamicActors)->Iterations(ROUNDS)->Unit(benchmark::kMillisecond);

/*-----------------------------------------------------------------------------
    State code run by the actor tick.
-----------------------------------------------------------------------------*/

// An actor whose state code counts a pass per tick:
//     Begin: Count = Count + 1; Sleep(0); Goto('Begin');
// or, the second shape, a while loop in the state code:
//     Begin: while (true) { Count = Count + 2; Sleep(0); }
// Run(N) ticks it N times and answers how much Count grew.
struct FStateScriptLoop
{
	UObject* Object = nullptr;
	UProperty* Counter = nullptr;
	FString Error;

	explicit FStateScriptLoop(bool While)
	{
		ZrBench::StartEngineObjects();
		static INT Serial = 0;
		const FString Package = FString::Printf(TEXT("LuaBenchStates%i"), ++Serial);
		FScriptClassBuilder B(*Package, TEXT("LuaBenchLooper"), AActor::StaticClass());
		Counter = B.AddProperty(TEXT("Count"), FSkType::Int());
		UState* Looping = B.AddState(TEXT("Looping"));
		FScriptAssembler A;
		const FSkLabel Begin = A.NewLabel(TEXT("Begin"));
		A.Bind(Begin);
		const BYTE Step = While ? 2 : 1;
		if (While)
		{
			const FSkLabel Top = A.NewLabel(), End = A.NewLabel();
			A.Bind(Top).JumpIfNot(End).True();
			A.Token(EX_Let).InstanceVar(Counter).Native(N_Add_IntInt).InstanceVar(Counter).IntConstByte(Step).EndParms();
			A.Native(256).FloatConst(0.f).EndParms();
			A.Jump(Top);
			A.Bind(End);
		}
		else
		{
			A.Token(EX_Let).InstanceVar(Counter).Native(N_Add_IntInt).InstanceVar(Counter).IntConstByte(Step).EndParms();
			A.Native(256).FloatConst(0.f).EndParms();
			A.Token(EX_GotoLabel).NameConst(FName(TEXT("Begin")));
		}
		A.Token(EX_Stop);
		TArray<FSkLabel> Labels;
		Labels.AddItem(Begin);
		const INT Table = A.LabelTable(Labels);
		B.SetStateCode(Looping, A, Table);
		if (!B.Finish())
		{
			Error = B.GetError();
			return;
		}
		B.GetClass()->AddToRoot();
		ULevel* Level = ZrBench::NewRootedLevel(*(Package + TEXT("Level")));
		Level->GetLevelInfo()->bPlayBegun = 1;
		Level->GetLevelInfo()->TimeDilation = 1.f;
		AActor* Actor = Level->SpawnActor(B.GetClass(), NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0), nullptr, 1);
		if (!Actor)
		{
			Error = TEXT("the actor was not spawned");
			return;
		}
		Actor->GotoState(FName(TEXT("Looping")));
		Actor->GotoLabel(NAME_Begin);
		// The first tick runs up to the first sleep.
		Actor->Tick(0.01f, LEVELTICK_All);
		Object = Actor;
		PerTick = Step;
	}

	INT PerTick = 1;

	INT Run(INT Count)
	{
		AActor* Actor = static_cast<AActor*>(Object);
		INT& Value = *reinterpret_cast<INT*>(reinterpret_cast<BYTE*>(Actor) + Counter->Offset);
		const INT Before = Value;
		for (INT i = 0; i < Count; i++)
		{
			// Each tick starts a new runaway count, as the level's tick does.
			GInitRunaway();
			Actor->Tick(0.01f, LEVELTICK_All);
		}
		return Value - Before;
	}
};

// The Lua side: a coroutine resumed once per tick, counting its passes.
std::string LuaStateLoop(bool While)
{
	std::string C = "local n = ...\n"
	                "local yield = coroutine.yield\n";
	C += While ? "local co = coroutine.wrap(function() local s = 0; while true do s = s + 2; yield(s) end end)\n"
	           : "local co = coroutine.wrap(function() local s = 0; ::top:: s = s + 1; yield(s); goto top end)\n";
	C += "local r = 0\nfor t = 1, n do r = co() end\nreturn r\n";
	return C;
}

// State code: an actor's label loop with Goto and Sleep(0) run by the actor
// tick, and its second shape with a while loop.
void BM_LuaRoundsStateCode(benchmark::State& State)
{
	ZrBench::FSilentLog Silent;
	FStateScriptLoop Loop(false);
	Rounds(State, Loop, 1000, OpenLuaChunk(State, LuaStateLoop(false).c_str()), 1000, 200000);
}
BENCHMARK(BM_LuaRoundsStateCode)->Iterations(ROUNDS)->Unit(benchmark::kMillisecond);

void BM_LuaRoundsStateCodeWhile(benchmark::State& State)
{
	ZrBench::FSilentLog Silent;
	FStateScriptLoop Loop(true);
	Rounds(State, Loop, 2000, OpenLuaChunk(State, LuaStateLoop(true).c_str()), 2000, 200000);
}
BENCHMARK(BM_LuaRoundsStateCodeWhile)->Iterations(ROUNDS)->Unit(benchmark::kMillisecond);
#endif
} // namespace
