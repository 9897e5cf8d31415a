// libFuzzer target over the ini reader: each input is written as an ini
// file (any bytes: 8-bit text, byte-order marks, 16-bit text, long lines,
// repeated keys and sections) and read by a config file and through the
// ini cache. Every section and pair read must be found again by name, no
// line may pass the line limit, merging the file into itself keeps its
// sections, the written text must read back, and the cache's section
// lists stay inside the buffers they are given.
#include "FuzzSupport.h"
#include "ZrConfigCacheIni.h"

#include <stdint.h>

namespace
{
FFileManagerLinux GFuzzFiles;
ZrFuzz::FFuzzFile GFuzzFile;

void Fail(const char* What)
{
	fprintf(stderr, "ini invariant broken: %s\n", What);
	abort();
}

// A name without a NUL inside, which a lookup by C string can reach.
bool Plain(const FString& Name)
{
	return appStrlen(*Name) == Name.Len();
}

// A section list written by GetSection ends with two terminators inside
// the buffer.
void CheckSectionList(const TCHAR* Buffer, INT Size)
{
	INT Pos = 0;
	while (Pos < Size && Buffer[Pos])
		Pos += appStrlen(Buffer + Pos) + 1;
	if (Pos >= Size)
		Fail("a section list runs past its buffer");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	ZrFuzz::StartObjects(GFuzzFiles, GFuzzFile, "zrfuzzini", "Fuzz.ini");
	GConfig = FConfigCacheIni::Factory();
	GLog = GNull;
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	GFuzzFile.Write(Data, Size);
	const TCHAR* Path = GFuzzFile.WidePath;

	FConfigFile File;
	File.Read(Path);
	INT Pairs = 0;
	for (FConfigFile::TIterator It(File); It; ++It)
	{
		if (Plain(It.Key()) && File.FindSection(*It.Key()) == nullptr)
			Fail("a section read is not found by its name");
		if (It.Key().Len() > FConfigFile::MAX_INI_LINE)
			Fail("a section name past the line limit");
		for (FConfigSection::TIterator P(It.Value()); P; ++P)
		{
			if (Plain(P.Key()) && !It.Value().FindValue(*P.Key()))
				Fail("a key read is not found");
			if (P.Key().Len() + P.Value().Len() > FConfigFile::MAX_INI_LINE)
				Fail("a pair past the line limit");
			Pairs++;
		}
	}

	// Merging the file into itself adds no section.
	FConfigFile Merged;
	Merged.Read(Path);
	Merged.Combine(Path);
	if (Merged.Num() != File.Num())
		Fail("merging a file into itself changed its sections");

	// The written form reads back, and writing that again is stable in size
	// order: no pair appears from nothing.
	const FString Text = File.GetText();
	FConfigFile Again;
	Again.ReadText(*Text, Text.Len());
	INT PairsAgain = 0;
	for (FConfigFile::TIterator It(Again); It; ++It)
		PairsAgain += It.Value().Num();
	if (PairsAgain > Pairs)
		Fail("the written text reads more pairs than were written");

	// Through the cache: names, section lists in small and large buffers,
	// typed reads of the first pairs; nothing is written back.
	TArray<FString> Names;
	GConfig->GetSectionNames(Names, Path);
	if (Names.Num() != File.Num())
		Fail("the cache lists other sections than the file");
	TCHAR Small[48];
	TArray<TCHAR> Large;
	Large.AddZeroed(8192);
	for (INT s = 0; s < Names.Num() && s < 16; s++)
	{
		if (GConfig->GetSection(*Names(s), Small, ARRAY_COUNT(Small), Path))
			CheckSectionList(Small, ARRAY_COUNT(Small));
		if (GConfig->GetSection(*Names(s), Large.GetData(), Large.Num(), Path))
			CheckSectionList(Large.GetData(), Large.Num());
		const FConfigSection* Sec = File.FindSection(*Names(s));
		if (!Sec)
		{
			if (Plain(Names(s)))
				Fail("a listed section is missing");
			continue;
		}
		INT Count = 0;
		for (FConfigSection::TConstIterator P(*Sec); P && Count < 8; ++P, Count++)
		{
			INT I = 0;
			FLOAT F = 0.f;
			UBOOL B = 0;
			FString S;
			GConfig->GetInt(*Names(s), *P.Key(), I, Path);
			GConfig->GetFloat(*Names(s), *P.Key(), F, Path);
			GConfig->GetBool(*Names(s), *P.Key(), B, Path);
			if (!GConfig->GetString(*Names(s), *P.Key(), S, Path) && Plain(Names(s)) && Plain(P.Key()))
				Fail("a pair of the file is not in the cache");
		}
	}
	GConfig->UnloadFile(Path);
	return 0;
}
