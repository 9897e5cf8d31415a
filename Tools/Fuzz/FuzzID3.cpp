// libFuzzer target over the ID3 tag readers: every input is a music file's
// bytes. Both tags are read as the music player reads them; whatever the
// bytes say, no frame is longer than the file and at most ID3_MAX_FRAMES
// text frames are kept.
#include "Engine.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	appInstallDefaultMalloc();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size > 1 << 20)
		return 0;
	FBufferReader Ar(Data, INT(Size));
	FID3TagV2 V2;
	Ar << V2;
	if (V2.Frames.Num() > ID3_MAX_FRAMES)
	{
		fprintf(stderr, "ID3 reader kept %d frames\n", V2.Frames.Num());
		abort();
	}
	for (INT i = 0; i < V2.Frames.Num(); i++)
		if (V2.Frames(i).Text.Len() > INT(Size))
		{
			fprintf(stderr, "ID3 frame text longer than the file\n");
			abort();
		}
	FBufferReader Tail(Data, INT(Size));
	FID3TagV1 V1;
	Tail << V1;
	FString Text;
	FID3TagV1::ByteToString(V1.Title, Text, 30);
	return 0;
}
