// The typed code check against the load it is part of: every package of
// the install tree's System folder is loaded once (its wall time is the
// counter load_ms; the loader checks every function as it loads); then the
// benchmark runs the check again over every loaded class, state and
// function (VerifyScript, as the loader runs it: engine_ns per struct) in
// alternation with the structural walk alone (ZrSkipExpr over the same
// code: std_ns), the walk the check did before its typed pass. check_ms and
// walk_ms are one whole pass of each; load_before_ms = load_ms - check_ms +
// walk_ms estimates the same load with only the walk, and load_ratio =
// load_ms / load_before_ms is the figure to compare with its goal (1.2).
#include "EngineBenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <dirent.h>
#include <string>
#include <vector>

namespace
{
struct FLoaded
{
	TArray<UStruct*> Structs; // every struct with code, outermost first
	double LoadSeconds = 0;
	bool Ok = false;
};

FLoaded& Loaded()
{
	static FLoaded L;
	static bool Tried = false;
	if (Tried)
		return L;
	Tried = true;
	ZrBench::FSilentLog Silent;
	GIsClient = GIsServer = 1;
	const auto T0 = std::chrono::steady_clock::now();
	if (!ZrBench::LoadInstalledGamePackages())
		return L;
	std::vector<std::string> Names;
	if (DIR* D = opendir(ZR_GAME_DIR "/System"))
	{
		while (dirent* E = readdir(D))
		{
			const std::string Name = E->d_name;
			if (Name.size() > 2 && Name.compare(Name.size() - 2, 2, ".q") == 0)
				Names.push_back(Name.substr(0, Name.size() - 2));
		}
		closedir(D);
	}
	std::sort(Names.begin(), Names.end());
	for (const std::string& Name : Names)
		UObject::LoadPackage(nullptr, appFromAnsi(Name.c_str()), LF_NoWarning | LF_Quiet);
	L.LoadSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
	for (TObjectIterator<UStruct> It; It; ++It)
		if (It->Script.Num() && It->GetLinker())
			L.Structs.AddItem(*It);
	L.Ok = L.Structs.Num() > 0;
	return L;
}

void BM_TypedCheckOfLoadedCode(benchmark::State& State)
{
	FLoaded& L = Loaded();
	if (!L.Ok)
	{
		State.SkipWithError("the install tree's packages did not load");
		return;
	}
	INT Refused = 0;
	auto Check = [&]
	{
		for (INT i = 0; i < L.Structs.Num(); i++)
		{
			FString Error;
			Refused += !VerifyScript(L.Structs(i), &Error);
		}
	};
	INT Walked = 0;
	auto Walk = [&]
	{
		for (INT i = 0; i < L.Structs.Num(); i++)
		{
			const TArray<BYTE>& Code = L.Structs(i)->Script;
			INT Pos = 0;
			while (Pos < Code.Num() && ZrSkipExpr(Code.GetData(), Code.Num(), Pos))
				Walked++;
		}
	};
	ZrBench::PairedPasses(State, L.Structs.Num(), Check, Walk);
	// Every struct passed the loader's check: none may be refused now.
	if (Refused || !Walked)
		State.SkipWithError("code refused or not walked");
	const double PerStruct = L.Structs.Num() * 1e-6;
	const double CheckMs = State.counters["engine_ns"] * PerStruct;
	const double WalkMs = State.counters["std_ns"] * PerStruct;
	const double LoadMs = L.LoadSeconds * 1e3;
	State.counters["structs"] = L.Structs.Num();
	State.counters["load_ms"] = LoadMs;
	State.counters["check_ms"] = CheckMs;
	State.counters["walk_ms"] = WalkMs;
	State.counters["load_before_ms"] = LoadMs - CheckMs + WalkMs;
	State.counters["load_ratio"] = LoadMs / (LoadMs - CheckMs + WalkMs);
}
BENCHMARK(BM_TypedCheckOfLoadedCode)->Apply(ZrBench::Paired)->Unit(benchmark::kMicrosecond);
} // namespace
