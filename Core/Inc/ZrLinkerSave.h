// The saving linker (ULinkerSave) and the saver in use.
#pragma once

#include "ZrArchive.h"
#include "ZrLinker.h"

// The saving linker: the archive through which a package file is written.
// It translates every name and object reference into the file's compact
// references through two maps indexed by the global name and object
// indices. A reference that the maps do not hold (a name not in the file's
// name table, an object neither exported nor imported, anything made after
// the maps were sized) is a save error, never a silent index 0.
//
// The file is written atomically: the bytes go to a uniquely named
// temporary file beside the target, which CloseFile syncs and renames over
// it; DiscardFile (or a destruction without CloseFile) removes the
// temporary file and leaves the target as it was.
class ULinkerSave : public ULinker, public FArchive
{
	DECLARE_CLASS(ULinkerSave, ULinker, CLASS_Transient, Core)

public:
	// The file writer (owned); null once the file is closed or discarded.
	FArchive* Saver;
	// Per global object index: k + 1 for export k, -k - 1 for import k.
	// While the saver tags, the number of references counted instead.
	TArray<INT> ObjectIndices;
	// Per global name index: the name's position in the file's name table
	// (the number of references while tagging).
	TArray<INT> NameIndices;

	ULinkerSave() {}
	// Made as an object first (StaticConstructObject), then opened: creates
	// the temporary file, stamps the summary and sizes both maps to the
	// global tables. Throws a load error ("OpenFailed") when the file
	// cannot be created.
	void Open(UObject* InParent, const TCHAR* InFilename);
	// Discards a file that was not closed.
	void Destroy() override;

	// Flushes, syncs and closes the file, then moves it over the target.
	// False (and the target untouched) on any write error.
	UBOOL CloseFile();
	// Abandons the file: the temporary file goes, the target stays.
	void DiscardFile();

	// The map entries; a name or object the maps do not hold throws.
	INT MapName(FName* Name) override;
	INT MapObject(UObject* Obj) override;
	FArchive& operator<<(FName& Name) override;
	FArchive& operator<<(UObject*& Obj) override;
	void Seek(INT InPos) override;
	INT Tell() override;
	void Serialize(void* V, INT Length) override;
	using FArchive::operator<<;
	using ULinker::Serialize;
};

// The saver in use while a package is saved (null otherwise); read by the
// table comparisons.
extern ULinkerSave* GTempSave;
