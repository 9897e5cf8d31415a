// Package saving: the time to save a package of N objects of a script class
// (an int, a string, a name and a reference to the next object each) and
// the bytes the file takes per object.
#include "BenchSupport.h"
#include "ZrFileManagerLinux.h"
#include "ScriptKit.h"
#include "ZrCoreClasses.h"
#include "ZrName.h"
#include "ZrObjBas.h"
#include "ZrObject.h"
#include "ZrOutputDevice.h"
#include "ZrThreads.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct FSaveBenchPackage
{
	UPackage* Pkg = nullptr;
	std::string Dir;
	FString File;
};

// The package of N objects, made once per N.
FSaveBenchPackage& BenchPackage(INT N)
{
	static TMap<INT, FSaveBenchPackage*>* Made = new TMap<INT, FSaveBenchPackage*>();
	if (FSaveBenchPackage** Found = Made->Find(N))
		return **Found;
	ZrBench::StartObjects();
	const FString PkgName = FString::Printf(TEXT("SaveBench%i"), N);
	FScriptClassBuilder B(*PkgName, TEXT("Item"));
	UProperty* Count = B.AddProperty(TEXT("Count"), FSkType::Int());
	UProperty* Text = B.AddProperty(TEXT("Text"), FSkType::String());
	UProperty* Tag = B.AddProperty(TEXT("Tag"), FSkType::Name());
	UProperty* Next = B.AddProperty(TEXT("Next"), FSkType::Object(UObject::StaticClass()));
	B.Finish();
	FSaveBenchPackage* P = new FSaveBenchPackage;
	P->Pkg = B.GetPackage();
	UObject* Prev = nullptr;
	for (INT i = 0; i < N; i++)
	{
		UObject* Obj = UObject::StaticConstructObject(B.GetClass(), P->Pkg, NAME_None, RF_Public);
		BYTE* Data = reinterpret_cast<BYTE*>(Obj);
		*reinterpret_cast<INT*>(Data + Count->Offset) = i;
		*reinterpret_cast<FString*>(Data + Text->Offset) = FString::Printf(TEXT("Item text %i"), i);
		*reinterpret_cast<FName*>(Data + Tag->Offset) = FName(i & 1 ? TEXT("Odd") : TEXT("Even"));
		*reinterpret_cast<UObject**>(Data + Next->Offset) = Prev;
		Prev = Obj;
	}
	char Template[] = "/tmp/zrsavebenchXXXXXX";
	if (mkdtemp(Template))
	{
		P->Dir = Template;
		P->File = FString(appFromAnsi(Template)) + TEXT("/") + PkgName + TEXT(".q");
	}
	Made->Set(N, P);
	return *P;
}

void BM_SavePackage(benchmark::State& State)
{
	const INT N = static_cast<INT>(State.range(0));
	static FFileManagerLinux FM;
	FM.Init(0);
	FFileManager* OldManager = GFileManager;
	GFileManager = &FM;
	FOutputDevice* OldLog = GLog;
	GLog = GNull;
	// New package GUIDs ask for the host's address under this lock.
	static FCriticalSection HostLock;
	if (!gethostbyname_mutex)
		gethostbyname_mutex = &HostLock;
	FSaveBenchPackage& P = BenchPackage(N);
	// The folder goes after each run; a later run makes it again.
	mkdir(P.Dir.c_str(), 0700);
	UBOOL Ok = 1;
	for (auto _ : State)
		Ok &= UObject::SavePackage(P.Pkg, nullptr, RF_Public, *P.File, GNull);
	GLog = OldLog;
	GFileManager = OldManager;
	if (!Ok)
	{
		State.SkipWithError("save failed");
		return;
	}
	struct stat St;
	const SQWORD Bytes = stat(appToAnsi(*P.File), &St) == 0 ? St.st_size : 0;
	unlink(appToAnsi(*P.File));
	rmdir(P.Dir.c_str());
	State.SetItemsProcessed(State.iterations() * N);
	State.SetBytesProcessed(State.iterations() * Bytes);
	State.counters["bytes_per_object"] = static_cast<double>(Bytes) / N;
	State.counters["file_bytes"] = static_cast<double>(Bytes);
}
BENCHMARK(BM_SavePackage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
} // namespace
