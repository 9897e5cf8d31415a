// PackageDump: reads a package file on its own and prints it as text.
//
// The reader decodes the file format directly from the bytes (the summary,
// the generations, the name, import and export tables, compact indices,
// tagged property lists, the fields of structs, states, functions and
// classes, and script code token by token). It shares nothing with the
// engine's loader but the plain helpers (strings, MD5), so a saver and a
// loader that are wrong in the same way disagree with it.
//
// Every count, offset, index and length in the file is checked against the
// bytes that are there; damage gives an error text, never a crash.
#pragma once

#include "Core.h"

// One entry of the name table.
struct FDumpName
{
	FString Text;
	DWORD Flags = 0;
};

// One import record, with its references as stored.
struct FDumpImport
{
	INT ClassPackage = 0; // name index
	INT ClassName = 0;    // name index
	INT Outer = 0;        // object reference
	INT ObjectName = 0;   // name index
};

// One tagged value of an object's property list.
struct FDumpProperty
{
	FString Name;
	BYTE Type = 0;
	INT Size = 0;
	INT ArrayIndex = 0;
	FString StructName;
	// The value as text ("12", "1.5", "Core.Object", "'Text'", "true",
	// or the bytes in hexadecimal for kinds the reader does not spell out,
	// whole up to 1024 bytes). Texts escape ', \, control characters and
	// characters above 126 as \xHH, and characters above 255 as \uHHHH.
	FString Value;
};

// One export record and what the reader found in its data.
struct FDumpExport
{
	INT Class = 0;      // object reference (0: the object is a class)
	INT Super = 0;      // object reference
	INT Outer = 0;      // object reference (0: the package)
	INT ObjectName = 0; // name index
	DWORD Flags = 0;    // as stored
	INT SerialSize = 0;
	INT SerialOffset = 0;

	// The decoded data: the lines printed for it, its tagged properties
	// (the defaults of a class), the script code of a struct (in-memory
	// size) and the number of tokens read from it.
	TArray<FString> DataLines;
	TArray<FDumpProperty> Properties;
	INT ScriptSize = 0;
	INT ScriptTokens = 0;
	// Bytes of the object's data after what the reader understands (the
	// binary data of native classes).
	INT TrailingBytes = 0;
	// Empty when the data read cleanly.
	FString DataError;
};

ZR_DECLARE_RELOCATABLE(FDumpName)
ZR_DECLARE_RELOCATABLE(FDumpImport)
ZR_DECLARE_RELOCATABLE(FDumpProperty)
ZR_DECLARE_RELOCATABLE(FDumpExport)

// What PackageDump prints.
enum EPackageDumpOptions : DWORD
{
	PDO_Summary = 0x01,
	PDO_Names = 0x02,
	PDO_Imports = 0x04,
	PDO_Exports = 0x08,
	PDO_Data = 0x10, // object data: properties, struct fields, script code
	PDO_All = 0x1F,
};

class FPackageDump
{
public:
	// Summary.
	DWORD Tag = 0;
	INT FileVersion = 0;
	DWORD PackageFlags = 0;
	INT NameCount = 0, NameOffset = 0;
	INT ExportCount = 0, ExportOffset = 0;
	INT ImportCount = 0, ImportOffset = 0;
	FGuid Guid;
	// Export count and name count of each generation, oldest first.
	TArray<INT> GenerationExports;
	TArray<INT> GenerationNames;
	// Below version 68: the heritage table's size and offset.
	INT HeritageCount = 0, HeritageOffset = 0;

	TArray<FDumpName> Names;
	TArray<FDumpImport> Imports;
	TArray<FDumpExport> Exports;
	// The quick digest: MD5 over the summary, the generations and each
	// name's flags and first two characters.
	BYTE QuickDigest[16] = {};
	// The package name used in full names (the file's base name).
	FString PackageName;
	// The first error met; empty after a clean read.
	FString Error;

	INT Version() const { return FileVersion & 0xFFFF; }
	INT Licensee() const { return (FileVersion >> 16) & 0xFFFF; }

	// Reads a whole package file held in memory. False (with Error set)
	// when the file is damaged; whatever could be read stays readable.
	UBOOL Read(const BYTE* Data, INT Size);
	UBOOL ReadFile(const TCHAR* Path);

	// Prints what was read.
	void Print(FOutputDevice& Out, DWORD Options = PDO_All) const;
	// Reads every BSP model export of the file (Data, Size: the whole file
	// that Read was given) on its own, prints its counts and runs the
	// structural checks (indices, tree, hull runs, points on planes,
	// windings, matched edges, hull samples, bounds). False when a model is
	// damaged or fails a check.
	UBOOL DumpModels(const BYTE* Data, INT Size, FOutputDevice& Out) const;
	// Reads every texture, palette and font export on its own (the mip
	// arrays, colours, glyphs and remaps after their tagged properties),
	// decodes each texture's mips to 32-bit texels and runs the load
	// checks the engine runs (appCheckTextureMips, 256 colours, glyph
	// pages). False when one is damaged or fails a check.
	UBOOL DumpTextures(const BYTE* Data, INT Size, FOutputDevice& Out) const;
	// Reads every vertex mesh, skeletal mesh and animation set export on its
	// own into the stored records, prints their counts and runs the engine's
	// load checks on them (Data, Size: the whole file).
	UBOOL DumpMeshes(const BYTE* Data, INT Size, FOutputDevice& Out) const;
	// Reads every static-mesh export on its own (sections, streams, index
	// buffers, the kDOP tree and the fields after them), prints its counts
	// and runs the engine's checks of loaded render data and of the tree.
	// False when one is damaged or fails a check.
	UBOOL DumpStaticMeshes(const BYTE* Data, INT Size, FOutputDevice& Out) const;

	// Reads Path and prints it to Out; on damage prints what it could and
	// an "Error: ..." line. Result (when given) receives the structured form.
	static UBOOL DumpFile(const TCHAR* Path, FOutputDevice& Out, DWORD Options = PDO_All,
	                      FPackageDump* Result = nullptr);

	// Texts.
	// Name index i as text ("None", or "#<i>?" for an index outside the table).
	FString NameText(INT i) const;
	// An object reference as "None", "Package.Group.Object" (imports) or
	// "<PackageName>.Group.Object" (exports), or "#<ref>?" when out of range.
	FString RefText(INT Ref) const;
	// The dotted path of import i (its outers first), and the same for
	// export i without the package name.
	FString ImportPath(INT i) const;
	FString ExportPath(INT i) const;
	// "Class Package.Object" forms: class name, a blank and the path.
	FString ImportFullName(INT i) const;
	FString ExportFullName(INT i) const;
	// The class name of export i ("Class" for class 0).
	FString ExportClassName(INT i) const;
	// The package that holds the class of export i.
	FString ExportClassPackage(INT i) const;
	// The quick digest as 32 lowercase hexadecimal digits.
	FString QuickMD5() const;

private:
	void ReadObjectData(const BYTE* Data, INT Size, INT Index);
	// Where export i's data after its properties starts in a file of Size
	// bytes; -1 (and an "Error: ..." line) when it cannot be found.
	INT ExportDataStart(INT i, INT Size, FOutputDevice& Out) const;
	// Prints Fault as an "Error: ..." line (clearing Ok), or that the
	// checks passed.
	static void ReportChecks(const FString& Fault, FOutputDevice& Out, UBOOL& Ok);
	// A font's data after its properties: prints its counts and pages and
	// returns the first fault (empty when it passes).
	FString DumpFont(class FDumpReader& R, FOutputDevice& Out) const;
};

// The texts of script tokens ("EX_Let", "Native(129)", ...).
const TCHAR* appDumpTokenName(BYTE Token);
