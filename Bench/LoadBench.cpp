// Package loading: a package of N text buffers (N = 1,000, 10,000 and
// 100,000) that imports N/10 objects of a second package. Reports the time
// per export of each stage of a load:
//   open     summary, name, import and export tables, export hash
//   verify   binding every import (the second package opens here)
//   create   making every export's object (LoadAllObjects)
//   read     reading every object's data and post-loading (EndLoad)
// BM_PackageDumpWalk reads the same file with PackageDump's independent
// reader (every table and every export's data, nothing printed) for scale.
#include "BenchSupport.h"
#include "PackageTestSupport.h"
#include "ZrFileManagerLinux.h"
#include "ZrLinker.h"
#include "ZrPackageFind.h"
#include "PackageDump.h"

#include <benchmark/benchmark.h>

using namespace ZrPkgTest;

namespace
{
struct FLoadFixture
{
	FPackageDir Dir;
	FString MainPath;
	INT Exports = 0;
};

FString Wide(const std::string& S)
{
	return FString(appFromAnsi(S.c_str()));
}

// Writes the two packages of one size once per process.
FLoadFixture& Fixture(INT N)
{
	static TMap<INT, FLoadFixture*> Made;
	if (FLoadFixture** Found = Made.Find(N))
		return **Found;
	FLoadFixture* F = new FLoadFixture;
	const INT NumLib = N / 10 > 0 ? N / 10 : 1;
	const std::string LibName = "LoadBenchLib" + std::to_string(N);
	{
		FTestPackage Lib;
		const INT CorePkg = Lib.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
		const INT TextBuffer = Lib.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("TextBuffer"));
		for (INT i = 0; i < NumLib; i++)
			Lib.Export(TextBuffer, 0, 0, *FString::Printf(TEXT("Shared%i"), i), Lib.TextBufferData());
		F->Dir.Save((LibName + ".q").c_str(), Lib.Write());
	}
	FTestPackage P;
	const INT CorePkg = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
	const INT TextBuffer = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("TextBuffer"));
	const INT LibPkg = P.Import(TEXT("Core"), TEXT("Package"), 0, *Wide(LibName));
	for (INT i = 0; i < NumLib; i++)
		P.Import(TEXT("Core"), TEXT("TextBuffer"), LibPkg, *FString::Printf(TEXT("Shared%i"), i));
	for (INT i = 0; i < N; i++)
		P.Export(TextBuffer, 0, 0, *FString::Printf(TEXT("Item%i"), i), P.TextBufferData());
	F->MainPath = F->Dir.Save(("LoadBench" + std::to_string(N) + ".q").c_str(), P.Write());
	F->Exports = N;
	Made.Set(N, F);
	return *F;
}

void EnsureObjects()
{
	ZrBench::StartObjects();
	GIsClient = GIsServer = 1;
}

// Closes every loader and destroys what the loads made.
void Unload(const TArray<UObject*>& Keep)
{
	UObject::ResetLoaders(nullptr, 0, 1);
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
	{
		UObject* Obj = UObject::GetIndexedObject(i);
		if (Obj && !(i < Keep.Num() && Keep(i) == Obj) && !(Obj->GetFlags() & RF_Native))
			Obj->SetFlags(RF_Unreached);
	}
	UObject::PurgeGarbage();
}

void BM_LoadPackage(benchmark::State& State)
{
	EnsureObjects();
	FLoadFixture& F = Fixture(static_cast<INT>(State.range(0)));
	const FPackageSearchPaths SavedPaths = GPackageSearchPaths;
	GPackageSearchPaths.Paths.Empty();
	GPackageSearchPaths.Paths.AddItem(Wide(F.Dir.Root) + TEXT("/*.q"));
	TArray<UObject*> Keep;
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
		Keep.AddItem(UObject::GetIndexedObject(i));

	DOUBLE Open = 0, Verify = 0, Create = 0, Read = 0;
	for (auto _ : State)
	{
		const DOUBLE T0 = appSeconds();
		UObject::BeginLoad();
		ULinkerLoad* L = UObject::GetPackageLinker(nullptr, *F.MainPath, LF_SkipVerify | LF_Quiet, nullptr, nullptr, 0);
		const DOUBLE T1 = appSeconds();
		if (!L)
		{
			UObject::EndLoad();
			State.SkipWithError("the package did not open");
			break;
		}
		L->Verify();
		const DOUBLE T2 = appSeconds();
		L->LoadAllObjects();
		const DOUBLE T3 = appSeconds();
		UObject::EndLoad();
		const DOUBLE T4 = appSeconds();
		Open += T1 - T0;
		Verify += T2 - T1;
		Create += T3 - T2;
		Read += T4 - T3;
		State.PauseTiming();
		Unload(Keep);
		State.ResumeTiming();
	}
	GPackageSearchPaths = SavedPaths;
	const DOUBLE PerExport = 1e9 / (static_cast<DOUBLE>(State.iterations()) * F.Exports);
	State.counters["open_ns"] = Open * PerExport;
	State.counters["verify_ns"] = Verify * PerExport;
	State.counters["create_ns"] = Create * PerExport;
	State.counters["read_ns"] = Read * PerExport;
	State.counters["total_ns"] = (Open + Verify + Create + Read) * PerExport;
	State.SetItemsProcessed(State.iterations() * F.Exports);
}
BENCHMARK(BM_LoadPackage)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PackageDumpWalk(benchmark::State& State)
{
	EnsureObjects();
	FLoadFixture& F = Fixture(static_cast<INT>(State.range(0)));
	DOUBLE Total = 0;
	for (auto _ : State)
	{
		const DOUBLE T0 = appSeconds();
		FPackageDump Dump;
		if (!Dump.ReadFile(*F.MainPath))
		{
			State.SkipWithError("PackageDump could not read the package");
			break;
		}
		benchmark::DoNotOptimize(Dump);
		Total += appSeconds() - T0;
	}
	State.counters["total_ns"] = Total * 1e9 / (static_cast<DOUBLE>(State.iterations()) * F.Exports);
	State.SetItemsProcessed(State.iterations() * F.Exports);
}
BENCHMARK(BM_PackageDumpWalk)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
} // namespace
