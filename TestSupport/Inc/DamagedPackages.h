// Damaged forms of a package file and the error each must give: the core
// loader (the text of its "failed to load" warning) and PackageDump (its
// error line) read the same files, so both check the same table. Each form
// is made from any whole package's bytes.
#pragma once

#include "Core.h"

#include <vector>

namespace ZrDamagedPackages
{
struct FDamagedForm
{
	const char* What;
	TArray<BYTE> (*Make)(const TArray<BYTE>& Good);
	// Part of the loader's error text.
	const char* LoaderError;
	// Part of PackageDump's error text.
	const char* DumpError;
};

inline TArray<BYTE> Patch32(TArray<BYTE> B, INT Offset, INT Value)
{
	for (INT i = 0; i < 4; i++)
		B(Offset + i) = BYTE(DWORD(Value) >> (8 * i));
	return B;
}
inline TArray<BYTE> Truncate(TArray<BYTE> B, INT Size)
{
	B.Remove(Size, B.Num() - Size);
	return B;
}

// Summary fields by offset: 0 tag, 12 name count, 20 export count, 24
// export offset, 28 import count, 32 import offset, 52 generation count.
inline const std::vector<FDamagedForm>& Forms()
{
	static const std::vector<FDamagedForm> Table = {
	    {"empty file", [](const TArray<BYTE>&) { return TArray<BYTE>(); }, "Aborted",
	     "not a package file: only 0 bytes"},
	    {"wrong tag", [](const TArray<BYTE>& G) { return Patch32(G, 0, 0x12345678); }, "Aborted",
	     "not a package file: tag 12345678"},
	    {"summary cut short", [](const TArray<BYTE>& G) { return Truncate(G, 20); }, "damaged package summary",
	     "damaged summary: export count"},
	    {"huge name count", [](const TArray<BYTE>& G) { return Patch32(G, 12, 0x7FFFFFFF); }, "damaged package summary",
	     "damaged name table: 2147483647 entries"},
	    {"negative name count", [](const TArray<BYTE>& G) { return Patch32(G, 12, -5); }, "damaged package summary",
	     "damaged name table: -5 entries"},
	    {"huge export count", [](const TArray<BYTE>& G) { return Patch32(G, 20, 100000000); },
	     "damaged package summary", "damaged export table: 100000000 entries"},
	    {"export table past the end", [](const TArray<BYTE>& G) { return Patch32(G, 24, G.Num() - 2); },
	     "damaged package summary", "damaged export table: 3 entries"},
	    {"negative import count", [](const TArray<BYTE>& G) { return Patch32(G, 28, -1); }, "damaged package summary",
	     "damaged import table: -1 entries"},
	    {"import table outside the file", [](const TArray<BYTE>& G) { return Patch32(G, 32, 0x10000000); },
	     "damaged package summary", "damaged import table: 3 entries at offset 268435456"},
	    {"huge generation count", [](const TArray<BYTE>& G) { return Patch32(G, 52, 0x10000000); },
	     "damaged package summary", "generation count 268435456 does not fit"},
	};
	return Table;
}
} // namespace ZrDamagedPackages
