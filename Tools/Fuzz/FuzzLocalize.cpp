// libFuzzer target over the localisation reader: each input is written as
// a package's ".int" file and its texts are looked up through Localize and
// LocalizeBig, in the file's own language and in one that has no file of
// its own (which falls back to the ".int" text). Every text found must be
// the file's last value for its key, cut to the buffer it is read into;
// keys the file lacks give an empty text.
#include "FuzzSupport.h"
#include "ZrConfigCacheIni.h"
#include "ZrLocalize.h"

#include <stdint.h>
#include <string>

namespace
{
FFileManagerLinux GFuzzFiles;
ZrFuzz::FFuzzFile GFuzzFile;
// The package's name as Localize takes it: the file's path without ".int".
FString GFuzzPackage;

void Fail(const char* What)
{
	fprintf(stderr, "localisation invariant broken: %s\n", What);
	abort();
}

bool Plain(const FString& Name)
{
	return appStrlen(*Name) == Name.Len();
}

// Text is Expected cut to Size - 1 characters.
void CheckCut(const TCHAR* Text, const FString& Expected, INT Size, const char* What)
{
	if (appStrlen(Text) > Size - 1 || appStrncmp(Text, *Expected, Size - 1) != 0)
		Fail(What);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	ZrFuzz::StartObjects(GFuzzFiles, GFuzzFile, "zrfuzzint", "Fuzz.int");
	GConfig = FConfigCacheIni::Factory();
	GIsStarted = 1;
	GLog = GNull;
	appSetLanguage(TEXT("int"));
	GFuzzPackage = FString(GFuzzFile.WidePath).Left(FString(GFuzzFile.WidePath).Len() - 4);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	GFuzzFile.Write(Data, Size);
	FConfigFile File;
	File.Read(GFuzzFile.WidePath);

	INT Looked = 0;
	for (FConfigFile::TIterator It(File); It && Looked < 64; ++It)
	{
		if (!Plain(It.Key()))
			continue;
		const TCHAR* Section = *It.Key();
		for (FConfigSection::TIterator P(It.Value()); P && Looked < 64; ++P, Looked++)
		{
			if (!Plain(P.Key()))
				continue;
			const FString* Last = It.Value().FindValue(*P.Key());
			if (!Last)
				Fail("a key read is not found");
			CheckCut(Localize(Section, *P.Key(), *GFuzzPackage), *Last, ROTATING_BUFFER_CHARS,
			         "Localize gives another text than the file's");
			CheckCut(Localize(Section, *P.Key(), *GFuzzPackage, TEXT("zzz")), *Last, ROTATING_BUFFER_CHARS,
			         "a language without a file does not fall back to the file's text");
			TCHAR Small[12];
			if (LocalizeBig(Section, *P.Key(), *GFuzzPackage, nullptr, 0, Small, ARRAY_COUNT(Small)) != 1)
				Fail("LocalizeBig misses a key the file holds");
			CheckCut(Small, *Last, ARRAY_COUNT(Small), "LocalizeBig gives another text than the file's");
		}
	}
	// A key no file can hold (a key ends at its first "=").
	if (*Localize(TEXT("Fuzz"), TEXT("No=Key"), *GFuzzPackage, nullptr, 1))
		Fail("a missing key gives a text");
	GConfig->UnloadFile(GFuzzFile.WidePath);
	return 0;
}
