// The archives and table orders of a package save (UObject::SavePackage).
#pragma once

#include "ZrArchive.h"
#include "ZrLinkerSave.h"
#include "ZrTemplate.h"

// Comparisons of the saver's tables for appQsort: more references first,
// ties broken by the global name or object index, so every save of the
// same objects orders its tables the same way.
INT LinkerNameSort(const void* A, const void* B);
INT LinkerImportSort(const void* A, const void* B);
INT LinkerExportSort(const void* A, const void* B);

// Tagging the exports of a save: every object inside Outer (at any depth)
// that is reached from the saved objects and is not temporary gets
// RF_ExportTag and the load-context flags its exclusion flags allow. The
// objects newly tagged wait in Pending until their own references are
// offered (SavePackage drains the list, so long chains do not recurse).
class FArchiveSaveTagExports : public FArchive
{
public:
	explicit FArchiveSaveTagExports(UObject* InOuter);
	FArchive& operator<<(UObject*& Obj) override;
	using FArchive::operator<<;
	// Offers the references of every pending object until none is left.
	void ProcessPending();

	UObject* Outer;
	TArray<UObject*> Pending;
};

// Tagging the imports of a save and counting references: every object an
// export refers to is counted in the saver's object map; one that is not
// an export becomes an import, with its outers. Every name is marked for
// the name table with the export's load-context flags and counted.
class FArchiveSaveTagImports : public FArchive
{
public:
	FArchiveSaveTagImports(ULinkerSave* InLinker, DWORD InContextFlags);
	FArchive& operator<<(UObject*& Obj) override;
	FArchive& operator<<(FName& Name) override;
	using FArchive::operator<<;

	ULinkerSave* Linker;
	DWORD ContextFlags;
};
