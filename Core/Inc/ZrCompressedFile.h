// The bounded form of the file manager's decompressing copy, for files
// whose compressed form comes from elsewhere (a download).
#pragma once

#include "CoreTypes.h"

// Inflates Src + ".qz2" into Dest as Copy's FILECOPY_Decompress does, but
// fails with COPY_DecompFail (leaving no new Dest) as soon as the result
// would pass MaxSize bytes. Returns an ECopyResult.
DWORD appDecompressFileBounded(const TCHAR* Dest, const TCHAR* Src, SQWORD MaxSize);
