// Package downloads, one whole download per iteration:
//   file channel: a package of about 120 KB over a file channel of the
//     in-memory test transport, 50 ms network ticks (a server at 20 ticks a second), at a range of
//     NetSpeed values; the counters give the simulated seconds the download
//     took and its throughput against the NetSpeed asked for. The LAN switch
//     is read once per process, so the LAN figures come from a second run
//     with ZR_BENCH_LANPLAY=1 in the environment (the command line then says
//     "-lanplay"; each tick's queue is emptied and the speed is not bounded).
//   HTTP: the same package from Python's http.server on 127.0.0.1 through
//     UHTTPDownload (its multi handle driven by Tick, the bytes through the
//     download's checks into the cache), against a plain libcurl easy loop
//     fetching the same file into a file of the same folder. Wall time.
#include "BenchSupport.h"
#include "NetTestKit.h"
#include "PackageTestSupport.h"
#include "ZrHTTPDownload.h"
#include "ZrTcpNetDriver.h"

#include <benchmark/benchmark.h>

#include <curl/curl.h>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
using namespace ZrNetTest;

std::string Narrow(const TCHAR* T)
{
	std::string S;
	for (; T && *T; T++)
		S += *T < 128 ? char(*T) : '?';
	return S;
}

// A server end that sends every file it is asked for.
class FDownloadBenchNotify : public FTestNotify
{
public:
	UBOOL NotifySendingFile(UNetConnection*, FGuid) override { return 1; }
};

// A temporary folder with the served package and the cache; the cache path
// and extension are the download's while it lives.
struct FDownloadBenchFolder
{
	std::string Root;
	FString PackagePath;
	FGuid Guid;
	INT Size = 0;
	FString SavedCachePath, SavedCacheExt;
	ULinkerLoad* Linker = nullptr;

	FDownloadBenchFolder()
	{
		ZrBench::StartObjects();
		EnsureNetObjects();
		char Template[] = "/tmp/zrdlbenchXXXXXX";
		if (mkdtemp(Template))
			Root = Template;
		// About 120 KB of text buffers.
		ZrPkgTest::FTestPackage P;
		P.Guid.A = 0xB3AC4;
		P.PackageFlags = PKG_Downloadable;
		const INT Core = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
		const INT TextClass = P.Import(TEXT("Core"), TEXT("Class"), Core, TEXT("TextBuffer"));
		for (INT i = 0; i < 3000; i++)
			P.Export(TextClass, 0, 0, *FString::Printf(TEXT("Text%i"), i), P.TextBufferData());
		const TArray<BYTE> Bytes = P.Write();
		PackagePath = FString(appFromAnsi((Root + "/BenchDl.q").c_str()));
		appSaveArrayToFile(Bytes, *PackagePath);
		Size = Bytes.Num();
		Guid = P.Guid;
		SavedCachePath = GPackageSearchPaths.CachePath;
		SavedCacheExt = GPackageSearchPaths.CacheExt;
		GPackageSearchPaths.CachePath = FString(appFromAnsi((Root + "/Cache").c_str()));
		GPackageSearchPaths.CacheExt = TEXT(".qxx");
		UObject::BeginLoad();
		Linker = UObject::GetPackageLinker(nullptr, *PackagePath, LF_Quiet | LF_NoWarning, nullptr, nullptr, 0);
		UObject::EndLoad();
	}
	~FDownloadBenchFolder()
	{
		UObject::ResetLoaders(nullptr, 0, 1);
		GPackageSearchPaths.CachePath = SavedCachePath;
		GPackageSearchPaths.CacheExt = SavedCacheExt;
		if (!Root.empty() && system(("rm -rf '" + Root + "'").c_str()) != 0)
			fprintf(stderr, "cannot remove %s\n", Root.c_str());
	}
	// The client's entry for the package.
	FPackageInfo ClientEntry() const
	{
		FPackageInfo Info;
		Info.Guid = Guid;
		Info.FileSize = Info.DownloadSize = Size;
		Info.PackageFlags = PKG_Downloadable;
		Info.RemoteGeneration = 1;
		Info.FileName = TEXT("BenchDl.q");
		Info.Package = UObject::CreatePackage(nullptr, TEXT("BenchDlClient"));
		return Info;
	}
};

// The LAN switch comes from the environment, before the first file-channel
// tick of the process reads the command line.
bool BenchLanPlay()
{
	static const bool LanPlay = []
	{
		const char* Env = getenv("ZR_BENCH_LANPLAY");
		const bool On = Env && *Env && *Env != '0';
		if (On)
			appStrcpy(GCmdLine, TEXT("-lanplay"));
		return On;
	}();
	return LanPlay;
}

void BM_FileChannelDownload(benchmark::State& State)
{
	const bool LanPlay = BenchLanPlay();
	FTestClock Clock;
	FDownloadBenchFolder Folder;
	if (!Folder.Linker)
	{
		State.SkipWithError("the package did not open");
		return;
	}
	FTestPair Pair;
	FDownloadBenchNotify Notify;
	Notify.bAcceptAllChannels = 1;
	Pair.ServerDriver->Notify = &Notify;
	Pair.ServerDriver->AllowDownloads = 1;
	Pair.ServerDriver->MaxDownloadSize = 0;
	Pair.ClientSide->Logf(TEXT("HELLO"));
	for (INT i = 0; i < 5; i++)
		Pair.Tick(0.05f);
	const INT Speed = INT(State.range(0));
	Pair.ServerSide->NetSpeed = Speed;
	Pair.ServerSide->PackageMap->List.AddItem(FPackageInfo(Folder.Linker));
	Pair.ClientSide->PackageMap->List.AddItem(Folder.ClientEntry());
	DOUBLE SimSeconds = 0.0;
	INT Downloads = 0;
	for (auto _ : State)
	{
		UChannelDownload* D =
		    ConstructObject<UChannelDownload>(UChannelDownload::StaticClass(), UObject::GetTransientPackage());
		Pair.ClientSide->Download = D;
		D->ReceiveFile(Pair.ClientSide, 0, TEXT(""), 0, 0);
		INT Ticks = 0;
		for (; Ticks < 100000 && !D->bFinished; Ticks++)
			Pair.Tick(0.05f);
		const UBOOL Failed = !D->bFinished || D->Error.Len();
		static std::string Why;
		Why = "the download failed after " + std::to_string(Ticks) + " ticks, " + std::to_string(D->BytesReceived) +
		      " bytes: " + Narrow(*D->Error);
		for (INT i = 0; i < Pair.ServerSide->OpenChannels.Num(); i++)
			if (UFileChannel* Ch = Cast<UFileChannel>(Pair.ServerSide->OpenChannels(i)))
				Why += " server sent " + std::to_string(Ch->BytesSent) + " closing " + std::to_string(Ch->Closing) +
				       " out " + std::to_string(Ch->NumOutRec);
		Why += " states " + std::to_string(Pair.ServerSide->State) + "/" + std::to_string(Pair.ClientSide->State);
		Pair.ClientSide->Download = nullptr;
		appNetDestroyObject(D);
		if (Failed)
		{
			State.SkipWithError(Why.c_str());
			break;
		}
		SimSeconds += Ticks * 0.05;
		Downloads++;
		// The closed channels finish their handshake.
		for (INT i = 0; i < 5; i++)
			Pair.Tick(0.05f);
	}
	if (Downloads)
	{
		const DOUBLE PerDownload = SimSeconds / Downloads;
		State.counters["SimSeconds"] = PerDownload;
		State.counters["BytesPerSimSecond"] = Folder.Size / PerDownload;
		State.counters["OfNetSpeed"] = Folder.Size / PerDownload / Speed;
	}
	State.SetLabel(LanPlay ? "lanplay" : "internet");
	State.SetBytesProcessed(int64_t(Downloads) * Folder.Size);
}
BENCHMARK(BM_FileChannelDownload)->Arg(2600)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Python's http.server on 127.0.0.1 serving Folder; stopped with the object.
struct FBenchHttpServer
{
	pid_t Pid = -1;
	std::string URL;
	explicit FBenchHttpServer(const std::string& Folder)
	{
		const std::string PortFile = Folder + "/port";
		std::vector<std::string> Words = {"/usr/bin/python3", ZR_BENCH_HTTP_SERVER, Folder, PortFile};
		std::vector<char*> Argv;
		for (std::string& W : Words)
			Argv.push_back(W.data());
		Argv.push_back(nullptr);
		if (posix_spawn(&Pid, Argv[0], nullptr, nullptr, Argv.data(), environ) != 0)
			Pid = -1;
		for (int i = 0; i < 200 && Pid > 0 && URL.empty(); i++)
		{
			std::string Port;
			std::ifstream F(PortFile);
			std::getline(F, Port);
			if (!Port.empty())
				URL = "http://127.0.0.1:" + Port;
			else
				usleep(50000);
		}
	}
	~FBenchHttpServer()
	{
		if (Pid > 0)
		{
			kill(Pid, SIGTERM);
			int Status = 0;
			waitpid(Pid, &Status, 0);
		}
	}
};

void BM_HttpDownload(benchmark::State& State)
{
	FDownloadBenchFolder Folder;
	RegisterIpDrvClasses();
	FBenchHttpServer Server(Folder.Root);
	if (Server.URL.empty())
	{
		State.SkipWithError("no HTTP server");
		return;
	}
	FTestPair Pair;
	Pair.ClientSide->PackageMap->List.AddItem(Folder.ClientEntry());
	const FString Params(appFromAnsi(Server.URL.c_str()));
	for (auto _ : State)
	{
		UHTTPDownload* D = ConstructObject<UHTTPDownload>(UHTTPDownload::StaticClass(), UObject::GetTransientPackage());
		Pair.ClientSide->Download = D;
		D->ReceiveFile(Pair.ClientSide, 0, *Params, 0, 0);
		for (INT i = 0; i < 10000000 && !D->bFinished; i++)
			D->Tick();
		const UBOOL Failed = !D->bFinished || D->Error.Len();
		Pair.ClientSide->Download = nullptr;
		appNetDestroyObject(D);
		if (Failed)
		{
			State.SkipWithError("the download failed");
			break;
		}
	}
	State.SetBytesProcessed(int64_t(State.iterations()) * Folder.Size);
}
BENCHMARK(BM_HttpDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

size_t BenchCurlWrite(char* Data, size_t Size, size_t Count, void* File)
{
	return fwrite(Data, Size, Count, static_cast<FILE*>(File));
}

void BM_HttpPlainCurl(benchmark::State& State)
{
	FDownloadBenchFolder Folder;
	FBenchHttpServer Server(Folder.Root);
	if (Server.URL.empty())
	{
		State.SkipWithError("no HTTP server");
		return;
	}
	const std::string URL = Server.URL + "/BenchDl.q";
	const std::string Out = Folder.Root + "/plain.out";
	CURL* Easy = curl_easy_init();
	for (auto _ : State)
	{
		FILE* F = fopen(Out.c_str(), "wb");
		if (!F)
		{
			State.SkipWithError("cannot write");
			break;
		}
		curl_easy_setopt(Easy, CURLOPT_URL, URL.c_str());
		curl_easy_setopt(Easy, CURLOPT_NOSIGNAL, 1L);
		curl_easy_setopt(Easy, CURLOPT_WRITEFUNCTION, BenchCurlWrite);
		curl_easy_setopt(Easy, CURLOPT_WRITEDATA, F);
		const CURLcode Rc = curl_easy_perform(Easy);
		fclose(F);
		if (Rc != CURLE_OK)
		{
			State.SkipWithError("the fetch failed");
			break;
		}
	}
	curl_easy_cleanup(Easy);
	State.SetBytesProcessed(int64_t(State.iterations()) * Folder.Size);
}
BENCHMARK(BM_HttpPlainCurl)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
