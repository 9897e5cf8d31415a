// The content cache's reading: 10,000 map lines collected from a cache file
// (load, split, kinds, duplicate keys) and read into records, beside only
// loading and splitting the same file into lines.
#include "BenchSupport.h"
#include "ZrFile.h"
#include "ZrGameNatives.h"

#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Writes a cache file of generated map lines into a temporary folder, then times two ways of
// reading it. One benchmark collects the lines through the cache file manager and parses them into
// a manager object's records; the other only loads the text and splits it. Both build their own
// home before the timed loop and report an error if the count is not the 10,000 that were written.
constexpr INT NumMapLines = 10000;

// A temporary System folder holding one cache file of NumMapLines map
// lines, the working directory while it lives (no per-user folder).
class FCacheBenchHome
{
public:
	FCacheBenchHome()
	{
		ZrBench::StartObjects();
		RegisterEngineClasses();
		RegisterGameNativesClasses();
		char Template[] = "/tmp/zrcachebenchXXXXXX";
		Root = mkdtemp(Template);
		const std::string System = Root + "/System";
		if (mkdir(System.c_str(), 0700) != 0 || !getcwd(OldCwd, sizeof(OldCwd)) || chdir(System.c_str()) != 0)
			abort();
		std::string Text;
		for (INT i = 0; i < NumMapLines; i++)
		{
			char Line[512];
			snprintf(Line, sizeof(Line),
			         "Map=(MapName=\"DM-Bench%05d\",Acronym=DM,PlayerCountMin=2,PlayerCountMax=8,"
			         "FriendlyName=DM-Bench%05d.LevelSummary.Title,Author=\"Some Author\",TextName=DM-Bench%05d.Deco,"
			         "Screenshot=DM-Bench%05d.Shot,ExtraInfo=\"extra text\",FallbackName=\"Bench %d\","
			         "FallbackDesc=\"A generated room for the benchmark\")",
			         i, i, i, i, i);
			// Newlines stand only between lines, so the file ends without one and a split yields
			// exactly NumMapLines pieces.
			if (i)
				Text += "\n";
			Text += Line;
		}
		FILE* F = fopen("CacheRecords.qcl", "wb");
		if (!F || fwrite(Text.data(), 1, Text.size(), F) != Text.size())
			abort();
		fclose(F);
		Manager = ConstructObject<UCacheManager>(UCacheManager::StaticClass());
		Manager->AddToRoot();
	}
	~FCacheBenchHome()
	{
		Manager->RemoveFromRoot();
		Manager->ConditionalDestroy();
		// The old directory is restored first; if that fails, the || skips the removal. Failures
		// are otherwise ignored.
		if (chdir(OldCwd) != 0 || system(("rm -rf '" + Root + "'").c_str()) != 0)
		{
		}
	}
	std::string Root;
	char OldCwd[1024] = {};
	UCacheManager* Manager = nullptr;
};

void BM_CacheMapLinesToRecords(benchmark::State& State)
{
	FCacheBenchHome Home;
	for (auto _ : State)
	{
		FCacheFileManager Files(CFF_Append);
		Files.Init();
		TArray<FString> Lines;
		Files.GetCacheLines(Lines, TEXT("Map"), 0);
		for (INT i = 0; i < Lines.Num(); i++)
		{
			// The body without "Map=(" and ")".
			const FString Body = Lines(i).Mid(5, Lines(i).Len() - 6);
			Home.Manager->ParseMap(*Body);
		}
		if (Home.Manager->MapRecords.Num() != NumMapLines)
			State.SkipWithError("records missing");
		// The check above wants exactly one round's records, so they must be gone before the next
		// iteration adds its own.
		Home.Manager->ReleaseCache();
	}
	State.SetItemsProcessed(State.iterations() * NumMapLines);
}
BENCHMARK(BM_CacheMapLinesToRecords)->Unit(benchmark::kMillisecond)->Apply(ZrBench::Compared);

void BM_CacheFileSplitOnly(benchmark::State& State)
{
	FCacheBenchHome Home;
	for (auto _ : State)
	{
		FString Text;
		appLoadFileToString(Text, TEXT("CacheRecords.qcl"));
		TArray<FString> Lines;
		INT Start = 0;
		// The loop runs one step past the last character so that the final line, which has no
		// newline, is added too. For "a\nb" it adds Mid(0, 1) at i = 1 and Mid(2, 1) at i = 3. The
		// length test comes first, so Text[i] is not read at the end.
		for (INT i = 0; i <= Text.Len(); i++)
			if (i == Text.Len() || Text[i] == '\n')
			{
				Lines.AddItem(Text.Mid(Start, i - Start));
				Start = i + 1;
			}
		if (Lines.Num() != NumMapLines)
			State.SkipWithError("lines missing");
		benchmark::DoNotOptimize(Lines.GetData());
	}
	State.SetItemsProcessed(State.iterations() * NumMapLines);
}
BENCHMARK(BM_CacheFileSplitOnly)->Unit(benchmark::kMillisecond)->Apply(ZrBench::Compared);
} // namespace
