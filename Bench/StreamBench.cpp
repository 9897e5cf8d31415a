// The music player's native side: linking the tags of the generated
// TaggedV2.ogg (open, both tags, fields, shortcuts) against reading the
// file whole, and listing 1,000 files of a music folder through the
// stream interface (path checks, the events' patterns) against the file
// manager's FindFiles of the same pattern.
#include "EngineBenchSupport.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string>
#include <unistd.h>

// An interface whose file-type event answers "*.ogg" without script.
class UBenchStreamInterface : public UStreamInterface
{
	DECLARE_CLASS(UBenchStreamInterface, UStreamInterface, CLASS_Transient, EngineBench)
public:
	UBenchStreamInterface() {}
	FString EventConvertToFileExtension(BYTE) override { return TEXT("*.ogg"); }
};
IMPLEMENT_CLASS(UBenchStreamInterface)

namespace
{
#ifdef ZR_GAME_DIR
UStream* TaggedStream()
{
	ZrBench::StartEngineObjects();
	if (chdir(ZR_GAME_DIR "/System") != 0)
		return nullptr;
	UStream* S = ConstructObject<UStream>(UStream::StaticClass(), UObject::GetTransientPackage());
	S->AddToRoot();
	S->FilePath = FFilePath(FString(TEXT("../Music/TaggedV2.ogg")));
	return S;
}

void BM_StreamLinkTag(benchmark::State& State)
{
	UStream* S = TaggedStream();
	if (!S || !S->LoadID3Tag())
	{
		State.SkipWithError("no TaggedV2.ogg");
		return;
	}
	UStreamTag* Tag = S->IDTag;
	for (auto _ : State)
	{
		// A fresh tag each time: loading again would append.
		Tag->Fields.Empty();
		delete Tag->V1Tag;
		delete Tag->V2Tag;
		Tag->V1Tag = nullptr;
		Tag->V2Tag = nullptr;
		benchmark::DoNotOptimize(Tag->LinkTag());
	}
}
BENCHMARK(BM_StreamLinkTag);

void BM_StreamLinkTagBaseline(benchmark::State& State)
{
	if (!TaggedStream())
	{
		State.SkipWithError("no install tree");
		return;
	}
	for (auto _ : State)
	{
		TArray<BYTE> Bytes;
		benchmark::DoNotOptimize(appLoadFileToArray(Bytes, TEXT("../Music/TaggedV2.ogg")));
	}
}
BENCHMARK(BM_StreamLinkTagBaseline);
#endif

// A temporary install tree whose Music folder holds 1,000 songs; the
// working directory is its System folder while it lives.
struct FMusicFolder
{
	std::string Root, OldCwd;
	FMusicFolder()
	{
		ZrBench::StartEngineObjects();
		char Template[] = "/tmp/zrmusicXXXXXX";
		if (!mkdtemp(Template))
			return;
		Root = Template;
		if (system(("mkdir -p '" + Root + "/install/System' '" + Root + "/install/Music'").c_str()) != 0)
			return;
		for (int i = 0; i < 1000; i++)
			if (FILE* F = fopen((Root + "/install/Music/Song" + std::to_string(i) + ".ogg").c_str(), "w"))
			{
				fputc('x', F);
				fclose(F);
			}
		char Cwd[4096];
		if (getcwd(Cwd, sizeof(Cwd)))
			OldCwd = Cwd;
		if (chdir((Root + "/install/System").c_str()) != 0)
			Root.clear();
	}
	~FMusicFolder()
	{
		if (!OldCwd.empty() && chdir(OldCwd.c_str()) != 0)
			return;
		if (!Root.empty() && system(("rm -rf '" + Root + "'").c_str()) != 0)
			return;
	}
};

void BM_StreamDirectoryContents(benchmark::State& State)
{
	FMusicFolder Folder;
	if (Folder.Root.empty())
	{
		State.SkipWithError("no temporary music folder");
		return;
	}
	UBenchStreamInterface* Interface =
	    ConstructObject<UBenchStreamInterface>(UBenchStreamInterface::StaticClass(), UObject::GetTransientPackage());
	INT Count = 0;
	for (auto _ : State)
	{
		TArray<FString> Contents;
		Interface->GetDirectoryContents(Contents, FString(TEXT("../Music/")), 4);
		Count = Contents.Num();
	}
	State.counters["files"] = Count;
}
BENCHMARK(BM_StreamDirectoryContents);

void BM_StreamDirectoryContentsBaseline(benchmark::State& State)
{
	FMusicFolder Folder;
	if (Folder.Root.empty())
	{
		State.SkipWithError("no temporary music folder");
		return;
	}
	INT Count = 0;
	for (auto _ : State)
		Count = GFileManager->FindFiles(TEXT("../Music/*.ogg"), 1, 0).Num();
	State.counters["files"] = Count;
}
BENCHMARK(BM_StreamDirectoryContentsBaseline);
} // namespace
