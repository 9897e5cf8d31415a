// PackageDump: the file's summary and tables, read straight from the bytes.
#include "PackageDump.h"
#include "PackageDumpReader.h"

#include <stdio.h>

namespace
{
// The fewest bytes one table entry can take (see the record layouts).
constexpr INT MinNameBytes = 5;    // a one-byte text and its flags
constexpr INT MinImportBytes = 7;  // three one-byte names, a 32-bit outer
// The minimum adds up as 1 + 1 + 4 + 1 + 4 + 1. The data offset is not counted, because an entry
// whose size is zero stores none.
constexpr INT MinExportBytes = 12; // two references, outer, name, flags, size
// Bounds each walk along outers. The path functions stop there without complaint, while Read
// reports a longer chain as a loop.
constexpr INT MaxOuterDepth = 64;
constexpr DWORD FileTag = 0x9E2A83C1u;

// Feeds the most significant byte first whatever the host's byte order, so the tag goes in as 9E
// 2A 83 C1, the reverse of its order in the file.
void DigestWord(FMD5Context& Ctx, DWORD V)
{
	const BYTE B[4] = {BYTE(V >> 24), BYTE(V >> 16), BYTE(V >> 8), BYTE(V)};
	appMD5Update(&Ctx, B, 4);
}
void DigestChar(FMD5Context& Ctx, TCHAR C)
{
	const BYTE B[2] = {BYTE(C >> 8), BYTE(C)};
	appMD5Update(&Ctx, B, 2);
}
} // namespace

/*-----------------------------------------------------------------------------
    FDumpReader.
-----------------------------------------------------------------------------*/

void FDumpReader::Fail(const FString& Why)
{
	// The first failure is kept, since later ones usually follow from it. The message takes Pos
	// before the cursor moves.
	if (!Error.Len())
		Error = FString::Printf(TEXT("%s (at offset %i)"), *Why, Pos);
	// With the cursor at the end Left() is zero, so loops and size checks that depend on it see
	// nothing more to read.
	Pos = End;
}

UBOOL FDumpReader::Need(INT Bytes, const TCHAR* What)
{
	if (Error.Len())
		return 0;
	// Compares with the bytes left instead of adding to Pos, because Pos + Bytes could overflow
	// for a large count.
	if (Bytes < 0 || Bytes > End - Pos)
	{
		Fail(FString::Printf(TEXT("%s: %i bytes needed, %i left"), What, Bytes, End - Pos));
		return 0;
	}
	return 1;
}

BYTE FDumpReader::Byte(const TCHAR* What)
{
	if (!Need(1, What))
		return 0;
	return Data[Pos++];
}

DWORD FDumpReader::Dword(const TCHAR* What)
{
	if (!Need(4, What))
		return 0;
	// Built byte by byte, so neither the alignment of Pos nor the host's byte order matters.
	const DWORD V =
	    DWORD(Data[Pos]) | (DWORD(Data[Pos + 1]) << 8) | (DWORD(Data[Pos + 2]) << 16) | (DWORD(Data[Pos + 3]) << 24);
	Pos += 4;
	return V;
}

_WORD FDumpReader::Word(const TCHAR* What)
{
	if (!Need(2, What))
		return 0;
	const _WORD V = static_cast<_WORD>(Data[Pos] | (Data[Pos + 1] << 8));
	Pos += 2;
	return V;
}

QWORD FDumpReader::Qword(const TCHAR* What)
{
	// The low half comes first in the file, so these two reads must stay separate statements in
	// this order. If only the high half is cut off, the low half is still returned, with Error
	// set.
	const QWORD Lo = Dword(What);
	const QWORD Hi = Dword(What);
	return Lo | (Hi << 32);
}

FLOAT FDumpReader::Float(const TCHAR* What)
{
	const DWORD Bits = Dword(What);
	FLOAT F;
	appMemcpy(&F, &Bits, sizeof(F));
	return F;
}

// Example: 41 02 has the continue bit 0x40 and value bits 1 in its first byte, then 2, giving 2 *
// 64 + 1 = 129. C1 02 adds the sign bit and gives -129.
INT FDumpReader::Compact(const TCHAR* What)
{
	// 6 value bits and the sign in the first byte, 7 in each of the next
	// three (high bit: more follows), 8 in the fifth.
	BYTE B[5] = {};
	INT Count = 1;
	B[0] = Byte(What);
	if (B[0] & 0x40)
	{
		B[Count++] = Byte(What);
		while (Count < 5 && (B[Count - 1] & 0x80))
			B[Count++] = Byte(What);
	}
	DWORD V = 0;
	INT k = Count - 1;
	// The fifth byte has no continue bit, so all 8 of its bits count and it is taken before the
	// loop folds in bytes 3 to 1. Together that makes 35 bits; the unsigned arithmetic drops those
	// above 32.
	if (Count == 5)
	{
		V = B[4];
		k = 3;
	}
	for (; k >= 1; k--)
		V = V * 128u + (B[k] & 0x7Fu);
	V = V * 64u + (B[0] & 0x3Fu);
	// Negated while still unsigned, where wrapping is defined even for the lowest INT.
	if (B[0] & 0x80)
		V = 0u - V;
	return static_cast<INT>(V);
}

FString FDumpReader::String(const TCHAR* What)
{
	const INT Count = Compact(What);
	if (Error.Len() || Count == 0)
		return FString();
	// Widened before the sign is dropped, since the lowest INT has no positive counterpart and the
	// doubled count may not fit in 32 bits.
	const SQWORD Chars = Count > 0 ? SQWORD(Count) : -SQWORD(Count);
	const SQWORD Bytes = Count > 0 ? Chars : 2 * Chars;
	// Tested before the array is allocated, so a damaged count cannot ask for more memory than the
	// data could fill.
	if (Bytes > End - Pos)
	{
		Fail(FString::Printf(TEXT("%s: string of %i characters overruns the data"), What, Count));
		return FString();
	}
	TArray<TCHAR> Text;
	// The extra zeroed element ends the text when the stored characters do not. A zero among them
	// ends the returned string early, but the cursor still passes all of them.
	Text.AddZeroed(static_cast<INT>(Chars) + 1);
	for (INT i = 0; i < Chars; i++)
		Text(i) = Count > 0 ? TCHAR(Byte(What)) : TCHAR(Word(What));
	return FString(Text.GetData());
}

FString FDumpReader::AnsiZ(const TCHAR* What)
{
	TArray<TCHAR> Text;
	// Ends at the window's edge as well, because a failed Byte sets Error. The characters read so
	// far are then returned.
	for (;;)
	{
		const BYTE C = Byte(What);
		if (Error.Len() || C == 0)
			break;
		Text.AddItem(TCHAR(C));
	}
	Text.AddItem(0);
	return FString(Text.GetData());
}

// Offset 0 is the byte the next read would take. Looking too far gives -1, which no byte value can
// equal, and records no error.
INT FDumpReader::Peek(INT Offset) const
{
	if (Error.Len() || Offset < 0 || Offset >= End - Pos)
		return -1;
	return Data[Pos + Offset];
}

/*-----------------------------------------------------------------------------
    Texts.
-----------------------------------------------------------------------------*/

FString FPackageDump::NameText(INT i) const
{
	// A bad index becomes a visible marker such as #7?, so the text functions also work while the
	// tables are incomplete or unchecked.
	if (i >= 0 && i < Names.Num())
		return Names(i).Text;
	return FString::Printf(TEXT("#%i?"), i);
}

FString FPackageDump::ImportPath(INT i) const
{
	FString Path;
	INT Depth = 0;
	// Starts at the object and puts each outer in front of the text, so the outermost name ends up
	// first. An index outside the table gives an empty path.
	for (INT j = i; j >= 0 && j < Imports.Num() && Depth < MaxOuterDepth; Depth++)
	{
		Path = Path.Len() ? NameText(Imports(j).ObjectName) + TEXT(".") + Path : NameText(Imports(j).ObjectName);
		const INT Outer = Imports(j).Outer;
		// Import references are negative and count from one: -3 is Imports(2). The range is tested
		// in 64 bits before the negation; zero or a bad reference ends the walk.
		j = Outer < 0 && -SQWORD(Outer) <= Imports.Num() ? -Outer - 1 : -1;
	}
	return Path;
}

FString FPackageDump::ExportPath(INT i) const
{
	FString Path;
	INT Depth = 0;
	for (INT j = i; j >= 0 && j < Exports.Num() && Depth < MaxOuterDepth; Depth++)
	{
		Path = Path.Len() ? NameText(Exports(j).ObjectName) + TEXT(".") + Path : NameText(Exports(j).ObjectName);
		const INT Outer = Exports(j).Outer;
		// Export references are positive and count from one. A zero outer or one that is an import
		// ends the path here.
		j = Outer > 0 ? Outer - 1 : -1;
	}
	return Path;
}

// Zero is no object, -1 is Imports(0) and 1 is Exports(0). Export paths get the package name in
// front because their outer chain does not contain it; import paths are given as their chain has
// them.
FString FPackageDump::RefText(INT Ref) const
{
	if (Ref == 0)
		return FString(TEXT("None"));
	if (Ref < 0 && -SQWORD(Ref) <= Imports.Num())
		return ImportPath(-Ref - 1);
	if (Ref > 0 && Ref <= Exports.Num())
		return PackageName + TEXT(".") + ExportPath(Ref - 1);
	return FString::Printf(TEXT("#%i?"), Ref);
}

FString FPackageDump::ImportFullName(INT i) const
{
	if (i < 0 || i >= Imports.Num())
		return FString(TEXT("?"));
	return NameText(Imports(i).ClassName) + TEXT(" ") + ImportPath(i);
}

FString FPackageDump::ExportClassName(INT i) const
{
	if (i < 0 || i >= Exports.Num())
		return FString(TEXT("?"));
	const INT C = Exports(i).Class;
	// An export with no class reference is itself a class.
	if (C == 0)
		return FString(TEXT("Class"));
	if (C < 0 && -SQWORD(C) <= Imports.Num())
		return NameText(Imports(-C - 1).ObjectName);
	if (C > 0 && C <= Exports.Num())
		return NameText(Exports(C - 1).ObjectName);
	return FString::Printf(TEXT("#%i?"), C);
}

FString FPackageDump::ExportClassPackage(INT i) const
{
	if (i < 0 || i >= Exports.Num())
		return FString(TEXT("?"));
	const INT C = Exports(i).Class;
	if (C == 0)
		return FString(TEXT("Core"));
	if (C > 0)
		return PackageName;
	if (-SQWORD(C) > Imports.Num())
		return FString(TEXT("?"));
	// The outermost import of the class is its package.
	INT j = -C - 1;
	// Every step tests the outer before using it as an index, so this also holds for tables that
	// Read has rejected.
	for (INT Depth = 0; Depth < MaxOuterDepth && Imports(j).Outer < 0 && -SQWORD(Imports(j).Outer) <= Imports.Num();
	     Depth++)
		j = -Imports(j).Outer - 1;
	// If the climb never moved, the class import has no outer and therefore no package to name.
	return j == -C - 1 ? FString(TEXT("None")) : NameText(Imports(j).ObjectName);
}

FString FPackageDump::ExportFullName(INT i) const
{
	return ExportClassName(i) + TEXT(" ") + PackageName + TEXT(".") + ExportPath(i);
}

// Gives 32 lowercase digits. They are all zero if Read stopped at the tag or the summary, because
// it clears the digest first and finishes it only from the table checks onward.
FString FPackageDump::QuickMD5() const
{
	FString Result;
	for (INT i = 0; i < 16; i++)
		Result += FString::Printf(TEXT("%02x"), static_cast<INT>(QuickDigest[i]));
	return Result;
}

/*-----------------------------------------------------------------------------
    Reading.
-----------------------------------------------------------------------------*/

UBOOL FPackageDump::Read(const BYTE* Data, INT Size)
{
	guard(FPackageDump::Read);
	Names.Empty();
	Imports.Empty();
	Exports.Empty();
	GenerationExports.Empty();
	GenerationNames.Empty();
	Error = FString();
	appMemzero(QuickDigest, sizeof(QuickDigest));
	// A null buffer counts as an empty file and is turned down by the size test below.
	if (!Data || Size < 0)
		Size = 0;

	FDumpReader R(Data, 0, Size);
	if (Size < 4)
	{
		Error = FString::Printf(TEXT("not a package file: only %i bytes"), Size);
		return 0;
	}
	Tag = R.Dword(TEXT("tag"));
	if (Tag != FileTag)
	{
		Error = FString::Printf(TEXT("not a package file: tag %08X"), Tag);
		return 0;
	}
	FileVersion = static_cast<INT>(R.Dword(TEXT("file version")));
	PackageFlags = R.Dword(TEXT("package flags"));
	NameCount = static_cast<INT>(R.Dword(TEXT("name count")));
	NameOffset = static_cast<INT>(R.Dword(TEXT("name offset")));
	ExportCount = static_cast<INT>(R.Dword(TEXT("export count")));
	ExportOffset = static_cast<INT>(R.Dword(TEXT("export offset")));
	ImportCount = static_cast<INT>(R.Dword(TEXT("import count")));
	ImportOffset = static_cast<INT>(R.Dword(TEXT("import offset")));
	Guid = FGuid();
	HeritageCount = HeritageOffset = 0;
	// From version 68 the GUID and the generations are in the summary itself. Earlier files point
	// to a heritage table instead.
	if (Version() >= 68)
	{
		Guid.A = R.Dword(TEXT("GUID"));
		Guid.B = R.Dword(TEXT("GUID"));
		Guid.C = R.Dword(TEXT("GUID"));
		Guid.D = R.Dword(TEXT("GUID"));
		const INT Count = static_cast<INT>(R.Dword(TEXT("generation count")));
		// A generation takes 8 bytes, so the count is held against the bytes left before the loop
		// adds anything.
		if (R.Ok() && (Count < 0 || SQWORD(Count) * 8 > R.Left()))
			R.Fail(FString::Printf(TEXT("generation count %i does not fit in the file"), Count));
		for (INT i = 0; i < Count && R.Ok(); i++)
		{
			GenerationExports.AddItem(static_cast<INT>(R.Dword(TEXT("generation"))));
			GenerationNames.AddItem(static_cast<INT>(R.Dword(TEXT("generation"))));
		}
	}
	else
	{
		HeritageCount = static_cast<INT>(R.Dword(TEXT("heritage count")));
		HeritageOffset = static_cast<INT>(R.Dword(TEXT("heritage offset")));
		if (R.Ok() && HeritageCount != 0)
		{
			// The offset is tested before it is subtracted from Size, and the product is taken in
			// 64 bits, so no step can overflow.
			if (HeritageCount < 0 || HeritageOffset < 0 || HeritageOffset > Size ||
			    SQWORD(HeritageCount) * 16 > Size - HeritageOffset)
				R.Fail(FString::Printf(TEXT("heritage table of %i entries at %i is outside the file"), HeritageCount,
				                       HeritageOffset));
			else
			{
				// A second reader leaves R's position alone. Each 16-byte entry overwrites the
				// GUID, so the last one in the table stays.
				FDumpReader H(Data, HeritageOffset, Size);
				for (INT i = 0; i < HeritageCount; i++)
				{
					Guid.A = H.Dword(TEXT("heritage"));
					Guid.B = H.Dword(TEXT("heritage"));
					Guid.C = H.Dword(TEXT("heritage"));
					Guid.D = H.Dword(TEXT("heritage"));
				}
			}
		}
		// Older files list no generations, so one is made from the summary's own counts and the
		// digest below has a pair to take in.
		GenerationExports.AddItem(ExportCount);
		GenerationNames.AddItem(NameCount);
	}
	// One test covers all the reads above, since a reader keeps its error once it has failed.
	if (!R.Ok())
	{
		Error = FString(TEXT("damaged summary: ")) + R.Error;
		return 0;
	}

	FMD5Context Digest;
	appMD5Init(&Digest);
	// The digest depends on this order and on the exports-then-names order below, so changing
	// either changes the result for every file.
	const DWORD Words[] = {Tag,
	                       DWORD(FileVersion),
	                       PackageFlags,
	                       DWORD(NameCount),
	                       DWORD(NameOffset),
	                       DWORD(ExportCount),
	                       DWORD(ExportOffset),
	                       DWORD(ImportCount),
	                       DWORD(ImportOffset),
	                       Guid.A,
	                       Guid.B,
	                       Guid.C,
	                       Guid.D};
	for (DWORD W : Words)
		DigestWord(Digest, W);
	for (INT i = 0; i < GenerationExports.Num(); i++)
	{
		DigestWord(Digest, DWORD(GenerationExports(i)));
		DigestWord(Digest, DWORD(GenerationNames(i)));
	}

	// Each table must fit in the bytes after its offset.
	auto CheckTable = [&](INT Count, INT Offset, INT MinBytes, const TCHAR* What) -> UBOOL
	{
		// An empty table passes whatever its offset. Otherwise the smallest entry size sets the
		// limit: 1000 names need at least 5000 bytes after the offset.
		if (Count < 0 || (Count > 0 && (Offset < 0 || Offset > Size || SQWORD(Count) * MinBytes > Size - Offset)))
		{
			Error = FString::Printf(TEXT("damaged %s table: %i entries at offset %i in a file of %i bytes"), What,
			                        Count, Offset, Size);
			return 0;
		}
		return 1;
	};
	if (!CheckTable(NameCount, NameOffset, MinNameBytes, TEXT("name")) ||
	    !CheckTable(ImportCount, ImportOffset, MinImportBytes, TEXT("import")) ||
	    !CheckTable(ExportCount, ExportOffset, MinExportBytes, TEXT("export")))
	{
		// The digest is finished here too, and then covers the summary alone.
		appMD5Final(QuickDigest, &Digest);
		return 0;
	}

	// Names.
	{
		// Each table is found by its own offset and gets its own reader, so the tables may lie in
		// any order in the file.
		FDumpReader T(Data, NameOffset, Size);
		for (INT i = 0; i < NameCount && T.Ok(); i++)
		{
			FDumpName N;
			N.Text = Version() >= 64 ? T.String(TEXT("name")) : T.AnsiZ(TEXT("name"));
			N.Flags = T.Dword(TEXT("name flags"));
			// Leaving before the entry is added or digested keeps Names.Num() equal to the index
			// of the damaged entry, which the message prints.
			if (!T.Ok())
				break;
			DigestWord(Digest, N.Flags);
			const TCHAR* S = *N.Text;
			DigestChar(Digest, S[0]);
			// An empty name has nothing after its terminator, so a zero is fed in place of the
			// second character. Each name adds its flags and exactly two characters.
			DigestChar(Digest, S[0] ? S[1] : 0);
			Names.AddItem(N);
		}
		// Finished before the error test, so a damaged name table still gives a digest of the
		// entries before the damage. Imports and exports have no part in it.
		appMD5Final(QuickDigest, &Digest);
		if (!T.Ok())
		{
			Error = FString::Printf(TEXT("damaged name table at entry %i: "), Names.Num()) + T.Error;
			return 0;
		}
	}
	// Imports.
	{
		FDumpReader T(Data, ImportOffset, Size);
		for (INT i = 0; i < ImportCount && T.Ok(); i++)
		{
			FDumpImport I;
			I.ClassPackage = T.Compact(TEXT("import class package"));
			I.ClassName = T.Compact(TEXT("import class name"));
			I.Outer = static_cast<INT>(T.Dword(TEXT("import outer")));
			I.ObjectName = T.Compact(TEXT("import name"));
			if (T.Ok())
				Imports.AddItem(I);
		}
		if (!T.Ok())
		{
			Error = FString::Printf(TEXT("damaged import table at entry %i: "), Imports.Num()) + T.Error;
			return 0;
		}
	}
	// Exports.
	{
		FDumpReader T(Data, ExportOffset, Size);
		for (INT i = 0; i < ExportCount && T.Ok(); i++)
		{
			// Filled in place inside the array, so a failed read has to remove the entry again.
			// Exports.Num() is then the index of the damaged one.
			FDumpExport* E = new (Exports) FDumpExport;
			E->Class = T.Compact(TEXT("export class"));
			E->Super = T.Compact(TEXT("export super"));
			E->Outer = static_cast<INT>(T.Dword(TEXT("export outer")));
			E->ObjectName = T.Compact(TEXT("export name"));
			E->Flags = T.Dword(TEXT("export flags"));
			E->SerialSize = T.Compact(TEXT("export size"));
			// The offset is present only when there is data. Reading it regardless would shift
			// every entry that follows.
			if (E->SerialSize != 0)
				E->SerialOffset = T.Compact(TEXT("export offset"));
			if (!T.Ok())
				Exports.Remove(Exports.Num() - 1);
		}
		if (!T.Ok())
		{
			Error = FString::Printf(TEXT("damaged export table at entry %i: "), Exports.Num()) + T.Error;
			return 0;
		}
	}

	// References inside the tables.
	auto ValidName = [&](INT i) { return i >= 0 && i < Names.Num(); };
	auto ValidRef = [&](INT Ref)
	{ return Ref == 0 || (Ref > 0 ? Ref <= Exports.Num() : -SQWORD(Ref) <= Imports.Num()); };
	for (INT i = 0; i < Imports.Num() && !Error.Len(); i++)
	{
		// The outer of an import may only be zero or another import, so a positive value is
		// refused even if it fits the export table.
		const FDumpImport& I = Imports(i);
		if (!ValidName(I.ClassPackage) || !ValidName(I.ClassName) || !ValidName(I.ObjectName))
			Error = FString::Printf(TEXT("import %i names an entry outside the name table (%i, %i, %i of %i)"), i,
			                        I.ClassPackage, I.ClassName, I.ObjectName, Names.Num());
		else if (I.Outer > 0 || !ValidRef(I.Outer))
			Error = FString::Printf(TEXT("import %i has a bad outer %i"), i, I.Outer);
	}
	for (INT i = 0; i < Exports.Num() && !Error.Len(); i++)
	{
		// The last test keeps each object's data inside the file, which the pointer passed to
		// ReadObjectData below relies on.
		const FDumpExport& E = Exports(i);
		if (!ValidName(E.ObjectName))
			Error = FString::Printf(TEXT("export %i names entry %i outside the name table of %i"), i, E.ObjectName,
			                        Names.Num());
		else if (!ValidRef(E.Class) || !ValidRef(E.Super) || !ValidRef(E.Outer))
			Error = FString::Printf(TEXT("export %i has a bad reference (class %i, super %i, outer %i)"), i, E.Class,
			                        E.Super, E.Outer);
		else if (E.SerialSize < 0 || (E.SerialSize > 0 && (E.SerialOffset < 0 || E.SerialOffset > Size ||
		                                                   E.SerialSize > Size - E.SerialOffset)))
			Error = FString::Printf(TEXT("export %i has its data outside the file (%i bytes at %i)"), i, E.SerialSize,
			                        E.SerialOffset);
	}
	// Chains of outers, once every reference is known to be inside its table.
	for (INT i = 0; i < Imports.Num() && !Error.Len(); i++)
	{
		INT Depth = 0;
		// Meeting entry i again is a loop. The depth limit catches a chain that runs into a loop
		// not containing i, which would otherwise never end.
		for (INT j = Imports(i).Outer; j < 0 && !Error.Len(); j = Imports(-j - 1).Outer)
			if (++Depth > MaxOuterDepth || -j - 1 == i)
				Error = FString::Printf(TEXT("the outers of import %i loop"), i);
	}
	for (INT i = 0; i < Exports.Num() && !Error.Len(); i++)
	{
		INT Depth = 0;
		// Example: export 0 has outer 2 and export 1 has outer 1. From i = 0 the walk goes to
		// index 1 and back to index 0, and is reported. An import or zero ends the chain.
		for (INT j = Exports(i).Outer; j > 0 && !Error.Len(); j = Exports(j - 1).Outer)
			if (++Depth > MaxOuterDepth || j - 1 == i)
				Error = FString::Printf(TEXT("the outers of export %i loop"), i);
	}
	// Object data is read only once every reference has passed.
	if (Error.Len())
		return 0;

	// Object data.
	for (INT i = 0; i < Exports.Num(); i++)
	{
		// All exports are read even after one fails. Each keeps its own DataError, and Error takes
		// the first.
		if (Exports(i).SerialSize > 0)
			ReadObjectData(Data + Exports(i).SerialOffset, Exports(i).SerialSize, i);
		if (Exports(i).DataError.Len() && !Error.Len())
			Error = FString::Printf(TEXT("export %i (%s): "), i, *ExportFullName(i)) + Exports(i).DataError;
	}
	return Error.Len() == 0;
	unguard;
}

UBOOL FPackageDump::ReadFile(const TCHAR* Path)
{
	guard(FPackageDump::ReadFile);
	Error = FString();
	// The package name: the file's base name up to its first dot.
	const TCHAR* Base = Path;
	for (const TCHAR* S = Path; *S; S++)
		if (*S == '/')
			Base = S + 1;
	// Set before Read, whose messages and export names use it. For Maps/Test.v2.unr it becomes
	// Test.
	PackageName = FString(Base);
	if (const TCHAR* Dot = appStrchr(*PackageName, '.'))
		PackageName = PackageName.Left(static_cast<INT>(Dot - *PackageName));

	ANSICHAR AnsiPath[1024];
	appToAnsi(Path, AnsiPath, ARRAY_COUNT(AnsiPath));
	FILE* F = fopen(AnsiPath, "rb");
	if (!F)
	{
		Error = FString::Printf(TEXT("cannot open %s"), Path);
		return 0;
	}
	TArray<BYTE> Bytes;
	UBOOL Ok = fseeko(F, 0, SEEK_END) == 0;
	const off_t Length = Ok ? ftello(F) : -1;
	// A failed seek or tell leaves Length at -1. The upper limit is the largest INT, because array
	// sizes and offsets are INTs.
	if (Length < 0 || Length > 0x7FFFFFFF || fseeko(F, 0, SEEK_SET) != 0)
		Ok = 0;
	// An empty file is not a read failure. It goes on to Read, which reports its size.
	if (Ok && Length > 0)
	{
		Bytes.Add(static_cast<INT>(Length));
		Ok = fread(Bytes.GetData(), 1, static_cast<size_t>(Length), F) == static_cast<size_t>(Length);
	}
	fclose(F);
	if (!Ok)
	{
		Error = FString::Printf(TEXT("cannot read %s"), Path);
		return 0;
	}
	return Read(Bytes.GetData(), Bytes.Num());
	unguard;
}
