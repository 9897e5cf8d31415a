// Ini lookups: GetString on a cached file of 2,000 keys (one section of
// 2,000 keys, and 100 sections of 20), and the reader on the same text.
#include "ZrConfigCacheIni.h"
#include "ZrFileManagerLinux.h"
#include "ZrFile.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// A temporary per-user folder holding the benchmark's ini files, with a
// file manager over it, for the duration of one benchmark.
class FIniBenchHome
{
public:
	FIniBenchHome()
	{
		char Template[] = "/tmp/zrinibenchXXXXXX";
		Root = mkdtemp(Template);
		setenv("HOME", Root.c_str(), 1);
		setenv("XDG_DATA_HOME", (Root + "/xdg").c_str(), 1);
		FM.Init(0);
		Saved = GFileManager;
		GFileManager = &FM;
	}
	~FIniBenchHome()
	{
		GFileManager = Saved;
		const std::string Cmd = "rm -rf '" + Root + "'";
		if (system(Cmd.c_str()) != 0)
		{
		}
	}
	std::string Root;
	FFileManagerLinux FM;
	FFileManager* Saved;
};

FString MakeIni(INT Sections, INT KeysPerSection)
{
	FString Text;
	for (INT s = 0; s < Sections; s++)
	{
		Text += *FString::Printf(TEXT("[Engine.Section%i]\n"), s);
		for (INT k = 0; k < KeysPerSection; k++)
			Text += *FString::Printf(TEXT("SomeSetting%i=Value number %i\n"), k, k * 7919);
	}
	return Text;
}

void BM_IniGetString(benchmark::State& State)
{
	const INT Sections = static_cast<INT>(State.range(0));
	const INT Keys = 2000 / Sections;
	FIniBenchHome Home;
	appSaveStringToFile(MakeIni(Sections, Keys), TEXT("Bench.ini"));
	FConfigCacheIni Cache;
	Cache.Init(TEXT("Bench.ini"), TEXT("BenchUser.ini"), 0);
	std::vector<FString> SectionNames, KeyNames;
	for (INT i = 0; i < 256; i++)
	{
		SectionNames.push_back(FString::Printf(TEXT("Engine.Section%i"), (i * 37) % Sections));
		KeyNames.push_back(FString::Printf(TEXT("SomeSetting%i"), (i * 7919) % Keys));
	}
	TCHAR Buffer[256];
	INT i = 0;
	for (auto _ : State)
	{
		const UBOOL Found = Cache.GetString(*SectionNames[i & 255], *KeyNames[i & 255], Buffer, 256, TEXT("Bench"));
		benchmark::DoNotOptimize(Found);
		benchmark::DoNotOptimize(Buffer);
		i++;
	}
	State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_IniGetString)->Arg(1)->Arg(100);

void BM_IniReadText(benchmark::State& State)
{
	const FString Text = MakeIni(100, 20);
	for (auto _ : State)
	{
		FConfigFile File;
		File.ReadText(*Text, Text.Len());
		benchmark::DoNotOptimize(File.Num());
	}
	State.SetBytesProcessed(State.iterations() * Text.Len() * static_cast<int64_t>(sizeof(TCHAR)));
}
BENCHMARK(BM_IniReadText);
} // namespace
