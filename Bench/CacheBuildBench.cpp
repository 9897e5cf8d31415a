// The content cache's first-use build of the maps, the way a process meets
// it: 1,000 generated maps that hold only their summary, on the maps path
// of a temporary install.
//   BM_CacheFirstBuildExportsMaps   no cache file: the scan finds the maps,
//                                   each summary is loaded and its line
//                                   written, the lines read back
//   BM_CacheNextBuildReadsLines     the file the first build wrote: a new
//                                   process scans, reads the 1,000 lines
//                                   into records and loads nothing
// Each iteration takes a new cache manager (a new process's); what a build
// loaded is purged between iterations, outside the timing.
#include "BenchSupport.h"
#include "ZrConfigCacheIni.h"
#include "ZrFileManagerLinux.h"
#include "ZrGameNatives.h"
#include "ZrPackageFind.h"
#include "ZrThreads.h"

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr INT NumBenchMaps = 1000;

FString BenchMapName(INT i)
{
	return FString::Printf(TEXT("BM-Room%04i"), i);
}

// A temporary install (System, Maps) and home, the working directory its
// System folder; the maps are written once per process.
class FCacheBuildHome
{
public:
	FCacheBuildHome()
	{
		ZrBench::StartObjects();
		RegisterEngineClasses();
		RegisterGameNativesClasses();
		GIsClient = GIsServer = 1;
		// Saving makes GUIDs, which name the host.
		static FCriticalSection HostLock;
		if (!gethostbyname_mutex)
			gethostbyname_mutex = &HostLock;
		char Template[] = "/tmp/zrcachebuildXXXXXX";
		Root = mkdtemp(Template);
		if (system(("mkdir -p '" + Root + "/install/System' '" + Root + "/install/Maps' '" + Root + "/home'").c_str()) !=
		        0 ||
		    !getcwd(OldCwd, sizeof(OldCwd)) || chdir((Root + "/install/System").c_str()) != 0)
			abort();
		setenv("HOME", (Root + "/home").c_str(), 1);
		setenv("XDG_DATA_HOME", (Root + "/xdg").c_str(), 1);
		Files.Init(0);
		SavedFiles = GFileManager;
		GFileManager = &Files;
		SavedConfig = GConfig;
		Config.Init(TEXT("Bench.ini"), TEXT("BenchUser.ini"), 0);
		GConfig = &Config;
		appSetLanguage(TEXT("int"));
		SavedSys = GSys;
		Sys = ConstructObject<USystem>(USystem::StaticClass());
		Sys->AddToRoot();
		Sys->Paths.Empty();
		Sys->Paths.AddItem(TEXT("../Maps/*.krv"));
		Sys->CacheRecordPath = FString();
		GSys = Sys;
		// The loader finds the maps' packages on its own search paths.
		GPackageSearchPaths.Paths.AddItem(TEXT("../Maps/*.krv"));
		// The maps: a package holding one summary each.
		for (INT i = 0; i < NumBenchMaps; i++)
		{
			const FString Name = BenchMapName(i);
			UPackage* Pkg = UObject::CreatePackage(nullptr, *Name);
			ULevelSummary* Summary =
			    ConstructObject<ULevelSummary>(ULevelSummary::StaticClass(), Pkg, FName(TEXT("LevelSummary")), RF_Public);
			Summary->Title = FString::Printf(TEXT("Bench room %i"), i);
			Summary->Author = TEXT("ContentBuilder");
			Summary->Description = TEXT("A generated room of the cache benchmark");
			Summary->PlayerCountMin = 2;
			Summary->PlayerCountMax = 16;
			const FString File = FString::Printf(TEXT("../Maps/%s.krv"), *Name);
			if (!UObject::SavePackage(Pkg, nullptr, RF_Public, *File, GNull))
				abort();
		}
		Purge();
	}
	~FCacheBuildHome()
	{
		Purge();
		GSys = SavedSys;
		Sys->RemoveFromRoot();
		Sys->ConditionalDestroy();
		appSetLanguage(nullptr);
		GConfig = SavedConfig;
		GFileManager = SavedFiles;
		if (chdir(OldCwd) != 0 || system(("rm -rf '" + Root + "'").c_str()) != 0)
		{
		}
	}
	// Drops what loads made: every map package and its summary.
	static void Purge()
	{
		UObject::ResetLoaders(nullptr, 0, 1);
		UObject::CollectGarbage(RF_Native);
	}
	// No cache file anywhere.
	void RemoveCacheFiles() const
	{
		if (system(("rm -f '" + Root + "'/install/System/*.qcl '" + Root + "'/xdg/zarnak-korrin/System/*.qcl")
		               .c_str()) != 0)
		{
		}
	}
	// A new process's cache manager: every bench map is standard content,
	// so that all lines go to one file.
	static UCacheManager* NewManager()
	{
		UCacheManager* Manager = ConstructObject<UCacheManager>(UCacheManager::StaticClass());
		Manager->AddToRoot();
		Manager->DefaultContent.AddZeroed(3);
		for (INT i = 0; i < NumBenchMaps; i++)
			Manager->DefaultContent(2).Maps.AddItem(BenchMapName(i));
		return Manager;
	}
	static void Release(UCacheManager* Manager)
	{
		Manager->RemoveFromRoot();
		Manager->ConditionalDestroy();
	}

	std::string Root;
	char OldCwd[1024] = {};
	FFileManagerLinux Files;
	FFileManager* SavedFiles = nullptr;
	FConfigCacheIni Config;
	FConfigCache* SavedConfig = nullptr;
	USystem* Sys = nullptr;
	USystem* SavedSys = nullptr;
};

FCacheBuildHome& BuildHome()
{
	static FCacheBuildHome* Home = new FCacheBuildHome;
	return *Home;
}

// What a build logs stays out of the timing.
struct FQuietBuild
{
	FOutputDevice* SavedLog = GLog;
	FFeedbackContext* SavedWarn = GWarn;
	ZrBench::FQuietWarn Quiet;
	FQuietBuild()
	{
		GWarn = &Quiet;
		GLog = GNull;
	}
	~FQuietBuild()
	{
		GLog = SavedLog;
		GWarn = SavedWarn;
	}
};

// The maps' build of a new process's manager; whether every map came.
UBOOL BuildMaps(UCacheManager* Manager)
{
	const FArray* Maps = Manager->GetRecords(TEXT("Map"));
	return Maps && Maps->Num() == NumBenchMaps;
}

// Times one cache build a round in a fresh manager; bFromNothing removes
// the cache files first, so every round exports every map again.
void TimeBuilds(benchmark::State& State, FCacheBuildHome& Home, UBOOL bFromNothing)
{
	for (auto _ : State)
	{
		State.PauseTiming();
		if (bFromNothing)
		{
			Home.RemoveCacheFiles();
			FCacheFileManager::bReverseSort = 0;
		}
		UCacheManager* Manager = Home.NewManager();
		UBOOL bAll = 0;
		{
			FQuietBuild Quiet;
			State.ResumeTiming();
			bAll = BuildMaps(Manager);
			State.PauseTiming();
		}
		Home.Release(Manager);
		Home.Purge();
		State.ResumeTiming();
		if (!bAll)
			State.SkipWithError("maps missing");
	}
	State.SetItemsProcessed(State.iterations() * NumBenchMaps);
}

void BM_CacheFirstBuildExportsMaps(benchmark::State& State)
{
	TimeBuilds(State, BuildHome(), 1);
}
BENCHMARK(BM_CacheFirstBuildExportsMaps)->Unit(benchmark::kMillisecond)->Apply(ZrBench::Compared);

void BM_CacheNextBuildReadsLines(benchmark::State& State)
{
	FCacheBuildHome& Home = BuildHome();
	Home.RemoveCacheFiles();
	{
		UCacheManager* First = Home.NewManager();
		FQuietBuild Quiet;
		if (!BuildMaps(First))
			State.SkipWithError("the first build failed");
		Home.Release(First);
		Home.Purge();
	}
	TimeBuilds(State, Home, 0);
}
BENCHMARK(BM_CacheNextBuildReadsLines)->Unit(benchmark::kMillisecond)->Apply(ZrBench::Compared);
} // namespace
