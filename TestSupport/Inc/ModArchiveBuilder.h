// Mod archives for tests, built from the stored form by code of the tests'
// own (not the reader's): data, directory of compact-index counts and
// 8-bit names, and the 20-byte trailer with its CRC.
#pragma once

#include "ZrChecksum.h"

#include <string>
#include <vector>

namespace ZrTest
{
/*-----------------------------------------------------------------------------
    An archive builder of our own, written from the stored form.
-----------------------------------------------------------------------------*/

inline std::string Le32(DWORD V)
{
	std::string S(4, 0);
	for (int i = 0; i < 4; i++)
		S[i] = char(BYTE(V >> (8 * i)));
	return S;
}

// Sign and continuation in the first byte with 6 value bits, then 7 bits a
// byte, the fifth byte holding the rest.
inline std::string CompactIndex(INT Value)
{
	std::string S;
	const bool Negative = Value < 0;
	DWORD V = Negative ? DWORD(0) - DWORD(Value) : DWORD(Value);
	BYTE B = BYTE((Negative ? 0x80 : 0) | (V & 0x3F));
	V >>= 6;
	if (V)
		B |= 0x40;
	S += char(B);
	for (int i = 0; i < 3 && V; i++)
	{
		B = BYTE(V & 0x7F);
		V >>= 7;
		if (V)
			B |= 0x80;
		S += char(B);
	}
	if (V)
		S += char(BYTE(V));
	return S;
}

// 8-bit string form: count with the terminator, characters, terminator.
inline std::string ArcString(const std::string& Text)
{
	return CompactIndex(INT(Text.size() + 1)) + Text + std::string(1, '\0');
}

struct FEntry
{
	std::string Name;
	DWORD Offset;
	DWORD Size;
	DWORD Flags = 0;
};

inline std::string Directory(const std::vector<FEntry>& Entries)
{
	std::string S = CompactIndex(INT(Entries.size()));
	for (const FEntry& E : Entries)
		S += ArcString(E.Name) + Le32(E.Offset) + Le32(E.Size) + Le32(E.Flags);
	return S;
}

inline std::string Trailer(DWORD Tag, DWORD DirOffset, DWORD Total, DWORD Version, DWORD Crc)
{
	return Le32(Tag) + Le32(DirOffset) + Le32(Total) + Le32(Version) + Le32(Crc);
}

// Body (data and directory) plus a correct trailer.
inline std::string Seal(const std::string& Body, DWORD DirOffset)
{
	const DWORD Crc = appMemCrc(Body.data(), INT(Body.size()), 0);
	return Body + Trailer(0x9FE3C5A3u, DirOffset, DWORD(Body.size() + 20), 1, Crc);
}

struct FFile
{
	std::string Name;
	std::string Data;
};

// A well-formed archive of the files, after an optional prefix (a program
// the archive is appended to).
inline std::string BuildArchive(const std::vector<FFile>& Files, const std::string& Prefix = "")
{
	std::string Body = Prefix;
	std::vector<FEntry> Entries;
	for (const FFile& F : Files)
	{
		Entries.push_back({F.Name, DWORD(Body.size()), DWORD(F.Data.size()), 0x5A});
		Body += F.Data;
	}
	const DWORD DirOffset = DWORD(Body.size());
	return Seal(Body + Directory(Entries), DirOffset);
}

} // namespace ZrTest
