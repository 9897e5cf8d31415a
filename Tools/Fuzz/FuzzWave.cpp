// libFuzzer target over the WAV reader: every input is a sound's data
// block. A block the reader accepts must describe sample data and a loop
// record that lie inside it, and a sound's period must come out finite
// and not negative, whatever the block says.
#include "Engine.h"

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

namespace
{
void Fail(const char* What)
{
	fprintf(stderr, "WAV reader invariant broken: %s\n", What);
	abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	appInstallDefaultMalloc();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size > 1 << 20)
		return 0;
	FSoundData Block;
	Block.Add(INT(Size));
	if (Size)
		appMemcpy(Block.GetData(), Data, Size);
	const BYTE* Begin = Block.GetData();
	const BYTE* End = Begin + Block.Num();
	FWaveModInfo Info;
	if (Info.ReadWaveInfo(Block))
	{
		if (!Info.SampleDataStart || Info.SampleDataStart < Begin || Info.SampleDataEnd > End ||
		    Info.SampleDataEnd < Info.SampleDataStart)
			Fail("sample data outside the block");
		if (DWORD(Info.SampleDataEnd - Info.SampleDataStart) != Info.SampleDataSize)
			Fail("sample data size");
		if (Info.pSampleLoop && (Info.pSampleLoop < Begin || Info.pSampleLoop + 24 > End))
			Fail("loop record outside the block");
		if (Info.pBitsPerSample + 2 > End || Info.pSamplesPerSec < Begin)
			Fail("format fields outside the block");
	}
	const FLOAT Period = Block.GetPeriod();
	if (!isfinite(Period) || Period < 0.f)
		Fail("period");
	return 0;
}
