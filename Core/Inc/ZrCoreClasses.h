// Class shells of the Core package that other code fills in: packages,
// linkers, text buffers, factories, exporters, subsystems, commandlets,
// the language and the network package map. Each has its class object
// with its flags and size; its behaviour comes with its own code.
#pragma once

#include "ZrClass.h"
#include "ZrExec.h"

class UPackage : public UObject
{
	DECLARE_CLASS(UPackage, UObject, 0, Core)

public:
	void* DllHandle;
	UBOOL AttemptedBind;
	DWORD PackageFlags;
	UBOOL bDirty;

	// Tries once to bind the package to native code.
	UPackage();
	void Serialize(FArchive& Ar) override;
	void Destroy() override;
	// The native function or class pointer registered under ExportName, or
	// null; with Checked, a missing export is fatal unless "nobind".
	void* GetDllExport(const TCHAR* ExportName, UBOOL Checked);
};

class UTextBuffer : public UObject
{
	DECLARE_CLASS(UTextBuffer, UObject, 0, Core)

public:
	INT Pos;
	INT Top;
	FString Text;
	UTextBuffer() {}
};

// The linker base and the package loader.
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
};

// The saver in use while a package is saved (null otherwise); read by the
// table comparisons.
extern ULinkerSave* GTempSave;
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

// A subsystem is an object that also answers console commands.
class USubsystem : public UObject, public FExec
{
	DECLARE_CLASS(USubsystem, UObject, CLASS_Abstract | CLASS_Transient, Core)

public:
	USubsystem() {}
	UBOOL Exec(const TCHAR* /*Cmd*/, FOutputDevice& /*Ar*/) override { return 0; }
};

class UPackageMap : public UObject
{
	DECLARE_CLASS(UPackageMap, UObject, CLASS_Transient, Core)

public:
	UPackageMap() {}
	// An object reference of Class in its network form; false when the
	// object cannot be sent or a received reference cannot be resolved. The
	// base form sends the reference through the archive.
	virtual UBOOL SerializeObject(FArchive& Ar, UClass* /*Class*/, UObject*& Obj)
	{
		Ar << Obj;
		return 1;
	}
};

class UCommandlet : public UObject
{
	DECLARE_CLASS(UCommandlet, UObject, CLASS_Abstract | CLASS_Transient | CLASS_Localized, Core)

public:
	UCommandlet() {}
};

class ULanguage : public UObject
{
	DECLARE_CLASS(ULanguage, UObject, CLASS_Abstract | CLASS_Transient, Core)

public:
	ULanguage() {}
};

class UFactory : public UObject
{
	DECLARE_CLASS(UFactory, UObject, CLASS_Abstract, Core)

public:
	UFactory() {}
	void StaticConstructor() {}
};

class UTextBufferFactory : public UFactory
{
	DECLARE_CLASS(UTextBufferFactory, UFactory, 0, Core)

public:
	UTextBufferFactory() {}
	void StaticConstructor() {}
};

class UExporter : public UObject
{
	DECLARE_CLASS(UExporter, UObject, CLASS_Abstract, Core)

public:
	UExporter() {}
	void StaticConstructor() {}
};

class UObjectExporterT3D : public UExporter
{
	DECLARE_CLASS(UObjectExporterT3D, UExporter, 0, Editor)

public:
	UObjectExporterT3D() {}
	void StaticConstructor() {}
};

// Registers the Core package: its lookup function for native class
// pointers and functions, and its class objects (pending until the object
// system starts). Called by the launcher and by test mains; safe to repeat.
void RegisterCoreClasses();

// The system object (USystem, GSys) has its own header.
#include "ZrSystem.h"
