// libFuzzer target over the Ogg Vorbis file stream: every input is the
// content of a file to stream, once and looping. The stream must open or
// refuse without crashing, keep a mono or stereo 16-bit format, and end
// (or keep looping) within a bounded number of chunks whatever the bytes.
#include "ALAudio.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

namespace
{
void Fail(const char* What)
{
	fprintf(stderr, "stream invariant broken: %s\n", What);
	abort();
}

char GPath[64];
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	appInstallDefaultMalloc();
	snprintf(GPath, sizeof(GPath), "/tmp/zr-fuzz-stream-%d.ogg", int(getpid()));
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size > 1 << 20)
		return 0;
	FILE* F = fopen(GPath, "wb");
	if (!F)
		return 0;
	if (Size && fwrite(Data, 1, Size, F) != Size)
	{
		fclose(F);
		return 0;
	}
	fclose(F);
	static FALAudioStreamManager Manager;
	TArray<BYTE> Block;
	Block.AddZeroed(2 * FALAudioStreamManager::CHUNK_SIZE);
	TCHAR Name[64];
	appFromAnsi(GPath, Name, 64);
	for (EAudioStreamType Type : {AUDIOSTREAM_Once, AUDIOSTREAM_Looping})
	{
		FALAudioStream* S = Manager.CreateStream(Name, 2, Block.GetData(), Type, Size & 1 ? 0.5f : 0.f);
		if (!S)
			continue;
		if (S->Format != 0x1101 && S->Format != 0x1103)
			Fail("format");
		if (!(S->Duration >= 0.f))
			Fail("duration");
		for (INT i = 0; i < 64; i++)
		{
			S->RequestChunks(1, Block.GetData());
			{
				FScopeCriticalSection Guard(&Manager.Lock);
				S->ReadChunks(1);
			}
			INT Pending = 0;
			if (!S->QueryStream(Pending))
				break;
			if (Pending)
				Fail("a pending chunk after a read");
		}
		Manager.DestroyStream(S, 0);
	}
	unlink(GPath);
	return 0;
}
