// The package file summary and its archive form.
#include "ZrPackageSummary.h"
#include "ZrName.h"

FPackageFileSummary::FPackageFileSummary()
    : Tag(0), FileVersion(0), PackageFlags(0), NameCount(0), NameOffset(0), ExportCount(0), ExportOffset(0),
      ImportCount(0), ImportOffset(0), Guid(), Generations()
{
}

namespace
{
void SerializeGuid(FArchive& Ar, FGuid& G)
{
	Ar << G.A << G.B << G.C << G.D;
}

// A table of Count entries of at least MinBytes each at Offset fits in a
// file of Size bytes (Size < 0: unknown, only the signs are checked).
UBOOL TableFits(INT Count, INT Offset, INT MinBytes, INT Size)
{
	if (Count < 0 || Offset < 0)
		return 0;
	// An empty table passes whatever its offset, since nothing is read from it.
	if (Count == 0 || Size < 0)
		return 1;
	// The product is taken in 64 bits so that a large count cannot wrap. For 100 entries of 2
	// bytes at offset 900 in a 1000-byte file, 200 exceeds the 100 left and the table is refused.
	return Offset <= Size && static_cast<SQWORD>(Count) * MinBytes <= static_cast<SQWORD>(Size) - Offset;
}

// The generations of a summary of version 68 or later, bounded by the
// bytes the archive has left.
void SerializeGenerations(FArchive& Ar, TArray<FGenerationInfo>& Generations)
{
	INT Count = Generations.Num();
	Ar << Count;
	if (!Ar.IsLoading())
	{
		for (INT i = 0; i < Generations.Num(); i++)
			Ar << Generations(i);
		return;
	}
	// The old list goes before the first early return, so a failed load leaves it empty.
	Generations.Empty();
	if (Ar.IsError())
		return;
	const SQWORD Left = Ar.BytesLeft();
	// A negative Left means the size is unknown. Then only the sign of Count is checked, and the
	// loop below relies on the read error to stop.
	if (Count < 0 || (Left >= 0 && static_cast<SQWORD>(Count) * PACKAGE_GENERATION_BYTES > Left))
	{
		Ar.SetError();
		return;
	}
	// Space is reserved only once the remaining bytes have bounded Count.
	if (Left >= 0)
		Generations.Empty(Count);
	for (INT i = 0; i < Count; i++)
	{
		FGenerationInfo Info;
		Ar << Info;
		if (Ar.IsError())
		{
			// The data ended early: no partial list.
			Generations.Empty();
			return;
		}
		Generations.AddItem(Info);
	}
}

// The heritage count and offset of a summary below version 68. Loading
// takes the last GUID of the heritage table and leaves the position just
// after the two fields.
void SerializeHeritage(FArchive& Ar, FPackageFileSummary& Sum)
{
	// Saving writes zero for both fields and returns without touching Sum.
	INT HeritageCount = 0;
	INT HeritageOffset = 0;
	Ar << HeritageCount << HeritageOffset;
	if (!Ar.IsLoading() || Ar.IsError())
		return;
	// The heritage table lies elsewhere in the file, so the position is noted here and restored
	// after the jump.
	const INT Resume = Ar.Tell();
	if (HeritageCount != 0)
	{
		const INT Size = Ar.TotalSize();
		if (HeritageCount < 0 || HeritageOffset < 0 ||
		    (Size >= 0 && static_cast<SQWORD>(HeritageCount) * PACKAGE_HERITAGE_ENTRY_BYTES >
		                      static_cast<SQWORD>(Size) - HeritageOffset))
		{
			Ar.SetError();
			return;
		}
		// Every GUID of the table lands in the summary's GUID in turn, so
		// only the last one matters.
		const SQWORD Last =
		    static_cast<SQWORD>(HeritageOffset) + static_cast<SQWORD>(HeritageCount - 1) * PACKAGE_HERITAGE_ENTRY_BYTES;
		// With an unknown file size the test above sets no upper limit, and Seek takes an INT.
		if (Last > MAXINT)
		{
			Ar.SetError();
			return;
		}
		Ar.Seek(static_cast<INT>(Last));
		// Reading into a local keeps Sum.Guid unchanged when the read fails.
		FGuid Heritage;
		SerializeGuid(Ar, Heritage);
		if (!Ar.IsError())
			Sum.Guid = Heritage;
		Ar.Seek(Resume);
	}
	// These versions store no generation list, so a single generation is made from the current
	// export and name counts.
	Sum.Generations.Empty();
	Sum.Generations.AddItem(FGenerationInfo(Sum.ExportCount, Sum.NameCount));
}
} // namespace

FArchive& operator<<(FArchive& Ar, FPackageFileSummary& Sum)
{
	guard(FPackageFileSummary::Serialize);
	Ar << Sum.Tag;
	// A foreign tag returns without setting an error, so callers must test the tag as well as
	// IsError.
	if (Sum.Tag != PACKAGE_FILE_TAG)
		return Ar;
	Ar << Sum.FileVersion << Sum.PackageFlags;
	Ar << Sum.NameCount << Sum.NameOffset;
	Ar << Sum.ExportCount << Sum.ExportOffset;
	Ar << Sum.ImportCount << Sum.ImportOffset;
	// The version picks the layout that follows, so a failed read must stop before it is used.
	if (Ar.IsLoading() && Ar.IsError())
	{
		Sum.Generations.Empty();
		return Ar;
	}
	if (Sum.GetFileVersion() >= VER_PACKAGE_GENERATIONS)
	{
		SerializeGuid(Ar, Sum.Guid);
		SerializeGenerations(Ar, Sum.Generations);
	}
	else
		SerializeHeritage(Ar, Sum);
	if (Ar.IsLoading() && !Ar.IsError())
	{
		// The fields stay filled in when a table does not fit; only the archive's error flag
		// reports it.
		const INT Size = Ar.TotalSize();
		if (!TableFits(Sum.NameCount, Sum.NameOffset, PACKAGE_NAME_ENTRY_MIN_BYTES, Size) ||
		    !TableFits(Sum.ExportCount, Sum.ExportOffset, PACKAGE_EXPORT_ENTRY_MIN_BYTES, Size) ||
		    !TableFits(Sum.ImportCount, Sum.ImportOffset, PACKAGE_IMPORT_ENTRY_MIN_BYTES, Size))
			Ar.SetError();
	}
	return Ar;
	unguard;
}

/*-----------------------------------------------------------------------------
    The quick package digest.
-----------------------------------------------------------------------------*/

namespace
{
void DigestWord(FMD5Context& Ctx, DWORD V)
{
	// The high byte goes first by shifting, so the digest does not depend on the host's byte
	// order: 0x12345678 is fed as 12 34 56 78.
	BYTE B[4] = {BYTE(V >> 24), BYTE(V >> 16), BYTE(V >> 8), BYTE(V)};
	appMD5Update(&Ctx, B, 4);
}
void DigestChar(FMD5Context& Ctx, TCHAR C)
{
	BYTE B[2] = {BYTE(C >> 8), BYTE(C)};
	appMD5Update(&Ctx, B, 2);
}
} // namespace

void appQuickDigestSummary(FMD5Context& Ctx, const FPackageFileSummary& Summary)
{
	// Field order and width are part of the digest, so changing either changes the result for the
	// same package.
	DigestWord(Ctx, Summary.Tag);
	DigestWord(Ctx, static_cast<DWORD>(Summary.FileVersion));
	DigestWord(Ctx, Summary.PackageFlags);
	DigestWord(Ctx, static_cast<DWORD>(Summary.NameCount));
	DigestWord(Ctx, static_cast<DWORD>(Summary.NameOffset));
	DigestWord(Ctx, static_cast<DWORD>(Summary.ExportCount));
	DigestWord(Ctx, static_cast<DWORD>(Summary.ExportOffset));
	DigestWord(Ctx, static_cast<DWORD>(Summary.ImportCount));
	DigestWord(Ctx, static_cast<DWORD>(Summary.ImportOffset));
	DigestWord(Ctx, Summary.Guid.A);
	DigestWord(Ctx, Summary.Guid.B);
	DigestWord(Ctx, Summary.Guid.C);
	DigestWord(Ctx, Summary.Guid.D);
	for (INT i = 0; i < Summary.Generations.Num(); i++)
	{
		DigestWord(Ctx, static_cast<DWORD>(Summary.Generations(i).ExportCount));
		DigestWord(Ctx, static_cast<DWORD>(Summary.Generations(i).NameCount));
	}
}

void appQuickDigestName(FMD5Context& Ctx, DWORD Flags, const TCHAR* Name)
{
	// Each name adds eight bytes: four of flags and two for each of its first two characters.
	// "Core" contributes only C and o.
	DigestWord(Ctx, Flags);
	DigestChar(Ctx, Name[0]);
	// An empty name feeds zero twice, without reading past its terminator.
	DigestChar(Ctx, Name[0] ? Name[1] : 0);
}

UBOOL appQuickPackageDigest(FArchive& Ar, BYTE OutDigest[16], FGuid& OutGuid, FString& Error)
{
	guard(appQuickPackageDigest);
	FMD5Context Ctx;
	appMD5Init(&Ctx);
	Ar.Seek(0);
	FPackageFileSummary Summary;
	Ar << Summary;
	// Both tests are needed because a wrong tag alone sets no archive error.
	if (Ar.IsError() || !Summary.HasPackageTag())
	{
		Error = TEXT("the package summary is damaged or cut short");
		return 0;
	}
	appQuickDigestSummary(Ctx, Summary);
	const SQWORD Size = Ar.TotalSize();
	if (Summary.NameCount < 0 || Summary.NameOffset < 0 || (Size >= 0 && Summary.NameOffset > Size) ||
	    (Size >= 0 && SQWORD(Summary.NameCount) * 2 > Size - Summary.NameOffset))
	{
		Error = TEXT("the name table lies outside the file");
		return 0;
	}
	if (Summary.NameCount > 0)
		Ar.Seek(Summary.NameOffset);
	for (INT i = 0; i < Summary.NameCount; i++)
	{
		// Entries are digested in file order, one at a time, and none is kept.
		FNameEntry Entry;
		Ar << Entry;
		if (Ar.IsError())
		{
			Error = FString::Printf(TEXT("the name table is cut short at entry %i"), i);
			return 0;
		}
		appQuickDigestName(Ctx, Entry.Flags, Entry.Name);
	}
	// The outputs are written only after every name was read, so a failed call leaves OutDigest
	// and OutGuid as they were.
	appMD5Final(OutDigest, &Ctx);
	OutGuid = Summary.Guid;
	return 1;
	unguard;
}
