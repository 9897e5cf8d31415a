// Mod-archive extraction: "qmodunpack -x" of 64 entries of 256 KiB each
// against copying the same 64 files with the file manager, in one binary
// and one folder tree (the per-user tree of a temporary home).
#include "EngineBenchSupport.h"
#include "Engine.h"
#include "ModArchiveBuilder.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <stdlib.h>
#include <string>
#include <unistd.h>

namespace
{
// Compares the throughput of the unpack commandlet with plain file copies of the same data, 16 MiB
// per iteration. Both runs share the tree that Tree builds on first use, swap its file manager
// into GFileManager for their duration, and delete the previous outputs with timing paused so that
// each pass creates its files anew. If the tree could not be made, they skip with an error before
// touching any global.
enum
{
	UNPACK_ENTRIES = 64,
	UNPACK_ENTRY_BYTES = 256 * 1024,
};

// A temporary installation with the archive, the same files loose beside
// it, and HOME pointing into it; made once.
struct FUnpackTree
{
	std::string Root, System, User;
	FString Archive;
	FFileManagerLinux Files;
	bool Made = false;
};

FUnpackTree& Tree()
{
	static FUnpackTree T;
	if (T.Made)
		return T;
	// A writable array is needed because mkdtemp replaces the six X characters in place.
	char Template[] = "/tmp/zrunpackbenchXXXXXX";
	if (!mkdtemp(Template))
		return T;
	T.Root = Template;
	T.System = T.Root + "/install/System";
	T.User = T.Root + "/xdg/zarnak-korrin/System";
	if (system(("mkdir -p '" + T.System + "/Loose' '" + T.User + "' '" + T.Root + "/home'").c_str()) != 0)
		return T;
	std::vector<ZrTest::FFile> Entries;
	for (int i = 0; i < UNPACK_ENTRIES; i++)
	{
		std::string Data(UNPACK_ENTRY_BYTES, 0);
		// Gives each entry a repeating 256-byte pattern shifted by its index: entry 1 begins 7,
		// 138, 13.
		for (size_t b = 0; b < Data.size(); b++)
			Data[b] = char((b * 131 + i * 7) & 0xFF);
		const std::string Name = "Entry" + std::to_string(i) + ".bin";
		Entries.push_back({"System\\" + Name, Data});
		std::ofstream(T.System + "/Loose/" + Name, std::ios::binary) << Data;
	}
	std::ofstream(T.Root + "/Bench.qmod", std::ios::binary) << ZrTest::BuildArchive(Entries);
	T.Archive = FString(appFromAnsi(T.Root.c_str())) + TEXT("/Bench.qmod");
	setenv("HOME", (T.Root + "/home").c_str(), 1);
	setenv("XDG_DATA_HOME", (T.Root + "/xdg").c_str(), 1);
	// Made becomes true only once every checked step has succeeded; after an early return the next
	// call tries again with a new folder. The working directory and both environment variables
	// stay changed for the rest of the process.
	T.Made = chdir(T.System.c_str()) == 0;
	T.Files.Init(0);
	return T;
}

// Failures of unlink are ignored, so this also works before the first pass, when no outputs exist.
void RemoveOutputs(const FUnpackTree& T)
{
	for (int i = 0; i < UNPACK_ENTRIES; i++)
		unlink((T.User + "/Entry" + std::to_string(i) + ".bin").c_str());
}

void BM_QModUnpackExtract(benchmark::State& State)
{
	ZrBench::StartEngineObjects();
	FUnpackTree& T = Tree();
	if (!T.Made)
	{
		State.SkipWithError("no temporary tree");
		return;
	}
	// The old globals are saved here and must be put back on the way out, since T.Files and the
	// local QuietWarn are meant for this run only.
	FFileManager* OldManager = GFileManager;
	GFileManager = &T.Files;
	ZrBench::FSilentLog Quiet;
	ZrBench::FQuietWarn QuietWarn;
	FFeedbackContext* OldWarn = GWarn;
	GWarn = &QuietWarn;
	UQModUnpackCommandlet* Tool =
	    ConstructObject<UQModUnpackCommandlet>(UQModUnpackCommandlet::StaticClass(), UObject::GetTransientPackage());
	const FString Parms = FString(TEXT("-x ")) + T.Archive;
	for (auto _ : State)
	{
		State.PauseTiming();
		RemoveOutputs(T);
		State.ResumeTiming();
		Tool->Main(*Parms);
	}
	// Drops any exit request raised during the runs so that it does not carry over to later
	// benchmarks.
	GIsRequestingExit = 0;
	// Must come before RemoveOutputs, which would delete the file being tested. Entry63 is the
	// last one written for 64 entries, so the literal has to follow UNPACK_ENTRIES.
	const bool Complete = access((T.User + "/Entry63.bin").c_str(), F_OK) == 0;
	RemoveOutputs(T);
	GWarn = OldWarn;
	GFileManager = OldManager;
	if (!Complete)
		State.SkipWithError("nothing extracted");
	State.SetBytesProcessed(State.iterations() * SQWORD(UNPACK_ENTRIES) * UNPACK_ENTRY_BYTES);
}
BENCHMARK(BM_QModUnpackExtract)->Unit(benchmark::kMillisecond);

void BM_QModUnpackFileCopy(benchmark::State& State)
{
	ZrBench::StartEngineObjects();
	FUnpackTree& T = Tree();
	if (!T.Made)
	{
		State.SkipWithError("no temporary tree");
		return;
	}
	FFileManager* OldManager = GFileManager;
	GFileManager = &T.Files;
	for (auto _ : State)
	{
		State.PauseTiming();
		RemoveOutputs(T);
		State.ResumeTiming();
		for (int i = 0; i < UNPACK_ENTRIES; i++)
		{
			const FString Name = FString::Printf(TEXT("Entry%i.bin"), i);
			// The source path is relative and relies on the chdir into System made by Tree.
			GFileManager->Copy(*Name, *(FString(TEXT("Loose/")) + Name), 0);
		}
	}
	RemoveOutputs(T);
	GFileManager = OldManager;
	State.SetBytesProcessed(State.iterations() * SQWORD(UNPACK_ENTRIES) * UNPACK_ENTRY_BYTES);
}
BENCHMARK(BM_QModUnpackFileCopy)->Unit(benchmark::kMillisecond);
} // namespace
