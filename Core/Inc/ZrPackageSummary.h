// The summary at the start of every package file: the tag, the file version,
// the package flags, the counts and offsets of the name, export and import
// tables, the package GUID and the generations saved under that GUID.
//
// Stored form (little-endian), package version 68 and later:
//   0 tag (C1 83 2A 9E)      4 file version (low 16 bits: package version,
//   8 package flags            high 16 bits: licensee version)
//  12 name count  16 name offset  20 export count  24 export offset
//  28 import count  32 import offset  36 GUID (A, B, C, D)
//  52 generation count G  56 G entries of export count, name count.
// Below version 68 the GUID and generations are replaced by a heritage count
// and the offset of a heritage table of GUIDs (the last one is the
// package's); such a summary reads as one generation of its own counts.
//
// Loading never trusts the file: a generation count that cannot fit in the
// bytes left, a negative count or offset, a table that cannot fit in the
// file, a heritage table outside the file, or data that ends early sets the
// archive's error flag. Nothing here is fatal; a caller that sees the error
// flag treats the file as "not a package".
#pragma once

#include "CoreTypes.h"
#include "ZrArchive.h"
#include "ZrGuid.h"
#include "ZrTemplate.h"

// The first four bytes of every package file.
enum : DWORD
{
	PACKAGE_FILE_TAG = 0x9E2A83C1u
};

enum
{
	// The package version from which the summary holds the GUID and the
	// generations instead of the heritage count and offset.
	VER_PACKAGE_GENERATIONS = 68,
	// Stored sizes in bytes.
	PACKAGE_SUMMARY_FIXED_BYTES = 36,   // tag to import offset
	PACKAGE_SUMMARY_GUID_BYTES = 16,    // four 32-bit words
	PACKAGE_GENERATION_BYTES = 8,       // export count, name count
	PACKAGE_HERITAGE_ENTRY_BYTES = 16,  // one GUID of the heritage table
	PACKAGE_SUMMARY_HERITAGE_BYTES = 8, // heritage count, heritage offset
	                                    // The fewest bytes one entry of each table can take: a name (a one-byte
	                                    // text and its flags), an import (three one-byte names and a 32-bit
	                                    // outer), an export (two one-byte references, a 32-bit outer, a
	                                    // one-byte name, 32-bit flags and a one-byte size of 0).
	PACKAGE_NAME_ENTRY_MIN_BYTES = 5,
	PACKAGE_IMPORT_ENTRY_MIN_BYTES = 7,
	PACKAGE_EXPORT_ENTRY_MIN_BYTES = 12,
};

/*-----------------------------------------------------------------------------
    FGenerationInfo: the export and name counts of one save under a GUID.
-----------------------------------------------------------------------------*/

struct FGenerationInfo
{
	INT ExportCount = 0;
	INT NameCount = 0;

	FGenerationInfo() = default;
	FGenerationInfo(INT InExportCount, INT InNameCount) : ExportCount(InExportCount), NameCount(InNameCount) {}

	friend FArchive& operator<<(FArchive& Ar, FGenerationInfo& Info)
	{
		return Ar << Info.ExportCount << Info.NameCount;
	}
	friend bool operator==(const FGenerationInfo& A, const FGenerationInfo& B)
	{
		return A.ExportCount == B.ExportCount && A.NameCount == B.NameCount;
	}
};

/*-----------------------------------------------------------------------------
    FPackageFileSummary.
-----------------------------------------------------------------------------*/

struct FPackageFileSummary
{
	DWORD Tag;
	INT FileVersion;
	DWORD PackageFlags;
	INT NameCount, NameOffset;
	INT ExportCount, ExportOffset;
	INT ImportCount, ImportOffset;
	FGuid Guid;
	TArray<FGenerationInfo> Generations;

	// Every field 0, no generations.
	FPackageFileSummary();

	UBOOL HasPackageTag() const { return Tag == PACKAGE_FILE_TAG; }
	// The package version (low 16 bits of the file version word) and the
	// licensee version (high 16 bits).
	INT GetFileVersion() const { return FileVersion & 0xFFFF; }
	INT GetFileVersionLicensee() const { return (FileVersion >> 16) & 0xFFFF; }
	void SetFileVersions(INT PackageVersion, INT LicenseeVersion)
	{
		FileVersion = static_cast<INT>((static_cast<DWORD>(PackageVersion) & 0xFFFF) |
		                               ((static_cast<DWORD>(LicenseeVersion) & 0xFFFF) << 16));
	}

	// Reads or writes the summary from the archive's current position. A
	// wrong tag ends it after the tag: the other fields keep their values.
	// Writing a version below 68 stores a heritage count and offset of 0
	// (heritage tables are never written).
	friend FArchive& operator<<(FArchive& Ar, FPackageFileSummary& Sum);
};
ZR_DECLARE_RELOCATABLE(FPackageFileSummary)

/*-----------------------------------------------------------------------------
    The quick package digest: the summary's table figures, GUID and
    generations, then each name entry's flags and first two characters,
    every 32-bit value most significant byte first and every character high
    byte first. The loader and the checksum commandlet both compute it with
    these functions.
-----------------------------------------------------------------------------*/

#include "ZrChecksum.h"
void appQuickDigestSummary(FMD5Context& Ctx, const FPackageFileSummary& Summary);
void appQuickDigestName(FMD5Context& Ctx, DWORD Flags, const TCHAR* Name);
// The digest of the package file Ar reads (from its start) and its GUID;
// false, with the reason in Error, when the summary or the name table is cut
// short or damaged.
UBOOL appQuickPackageDigest(FArchive& Ar, BYTE OutDigest[16], FGuid& OutGuid, FString& Error);
