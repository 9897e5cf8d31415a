// libFuzzer target over the ".qz2" inflater, as a download is read: each
// input is written as "<name>.qz2" and inflated through the file manager
// with a bound on the result. A refused input leaves no file behind; an
// accepted one stays within the bound, compresses and inflates back to the
// same bytes, and is refused under a bound one byte smaller than itself.
#include "FuzzSupport.h"
#include "ZrCompressedFile.h"

#include <stdint.h>
#include <string>

namespace
{
FFileManagerLinux GFuzzFiles;
ZrFuzz::FFuzzFile GFuzzFile;

// The bound the target inflates under: well above any input's result at
// libFuzzer's input size, small enough to keep a run fast.
constexpr SQWORD MAX_INFLATED = 4 << 20;

struct FNames
{
	TCHAR Packed[1100];  // the input's name without ".qz2"
	TCHAR Plain[1100];   // the inflated file
	TCHAR Again[1100];   // the inflated file compressed again, without ".qz2"
	TCHAR Back[1100];    // that inflated once more
} GNames;

void Fail(const char* What)
{
	fprintf(stderr, "compressed-file invariant broken: %s\n", What);
	abort();
}

void Name(TCHAR* Out, const std::string& Path)
{
	appFromAnsi(Path.c_str(), Out, 1100);
}

TArray<BYTE> Bytes(const TCHAR* Path)
{
	TArray<BYTE> Out;
	if (!appLoadFileToArray(Out, Path, GFileManager))
		Fail("an inflated file cannot be read");
	return Out;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	ZrFuzz::StartObjects(GFuzzFiles, GFuzzFile, "zrfuzzqz2", "Fuzz.q.qz2");
	GLog = GNull;
	Name(GNames.Packed, GFuzzFile.Dir + "/Fuzz.q");
	Name(GNames.Plain, GFuzzFile.Dir + "/Plain.q");
	Name(GNames.Again, GFuzzFile.Dir + "/Again.q");
	Name(GNames.Back, GFuzzFile.Dir + "/Back.q");
	atexit(
	    []
	    {
		    for (const char* F : {"/Plain.q", "/Again.q.qz2", "/Back.q"})
			    unlink((GFuzzFile.Dir + F).c_str());
	    });
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	GFuzzFile.Write(Data, Size);
	GFileManager->Delete(GNames.Plain, 0, 0);
	const DWORD Result = appDecompressFileBounded(GNames.Plain, GNames.Packed, MAX_INFLATED);
	const INT Inflated = GFileManager->FileSize(GNames.Plain);
	if (Result != COPY_OK)
	{
		if (Inflated >= 0)
			Fail("a refused input left its result behind");
		return 0;
	}
	if (Inflated < 0 || Inflated > MAX_INFLATED)
		Fail("an accepted input's result is missing or past the bound");

	// Round trip through the compressor.
	if (GFileManager->Copy(GNames.Again, GNames.Plain, 1, 0, 0, FILECOPY_Compress) != COPY_OK)
		Fail("an inflated file does not compress");
	GFileManager->Delete(GNames.Back, 0, 0);
	if (appDecompressFileBounded(GNames.Back, GNames.Again, Inflated) != COPY_OK)
		Fail("a compressed file does not inflate within its own size");
	const TArray<BYTE> Plain = Bytes(GNames.Plain), Back = Bytes(GNames.Back);
	if (Plain.Num() != Back.Num() || (Plain.Num() && appMemcmp(Plain.GetData(), Back.GetData(), Plain.Num()) != 0))
		Fail("the round trip changed the bytes");

	// One byte less is refused, and leaves nothing.
	if (Inflated > 0)
	{
		GFileManager->Delete(GNames.Back, 0, 0);
		if (appDecompressFileBounded(GNames.Back, GNames.Again, Inflated - 1) == COPY_OK)
			Fail("a result past its bound was accepted");
		if (GFileManager->FileSize(GNames.Back) >= 0)
			Fail("a result past its bound was left behind");
	}
	return 0;
}
