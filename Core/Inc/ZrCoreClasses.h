// Class shells of the Core package that other code fills in: packages,
// linkers, text buffers, factories, exporters, subsystems, commandlets,
// the language and the network package map. Each has its class object
// with its flags and size; its behaviour comes with its own code.
#pragma once

#include "ZrClass.h"
#include "ZrExec.h"
#include "ZrOutputDevice.h"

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

class FFeedbackContext;
class ULevel;

// A text held by an object (script source, an imported text file) that is
// also an output device: whatever is logged to it is appended to Text, as
// it is, without line ends.
class UTextBuffer : public UObject, public FOutputDevice
{
	DECLARE_CLASS(UTextBuffer, UObject, 0, Core)

public:
	INT Pos; // positions kept for editing views; stored, not interpreted
	INT Top;
	FStringNoInit Text;

	UTextBuffer() {}
	explicit UTextBuffer(const TCHAR* InText) : Text(InText ? InText : TEXT("")) {}
	// Object data: Pos, Top, Text.
	void Serialize(FArchive& Ar) override;
	// Output-device side: appends V; the event name is not used.
	void Serialize(const TCHAR* V, EName Event) override;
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

// The base of the command-line tools. A native tool overrides Main; a tool
// written in script implements the event Main, which the native default
// runs. Script reaches either through execMain. The texts and flags are
// data for whatever starts a tool (from the class defaults and the
// localisation files); no native code reads them.
class UCommandlet : public UObject
{
	DECLARE_CLASS(UCommandlet, UObject, CLASS_Abstract | CLASS_Transient | CLASS_Localized, Core)

public:
	FStringNoInit InfoText1;
	FStringNoInit InfoText2;
	FStringNoInit InfoText3;
	FStringNoInit InfoText4;
	FStringNoInit InfoListA[16];
	FStringNoInit InfoListB[16];
	BITFIELD ToolFlag1 : 1;
	BITFIELD ToolFlag2 : 1;
	BITFIELD ToolFlag3 : 1;
	BITFIELD ToolFlag4 : 1;
	BITFIELD ToolFlag5 : 1;
	BITFIELD ToolFlag6 : 1;
	BITFIELD : 0;

	UCommandlet() {}
	// Runs the tool with its parameter text and returns its result. The
	// default calls the script event Main (0 when there is none to run).
	virtual INT Main(const TCHAR* Parms);
	// The script-callable native behind the script function Main.
	void execMain(FFrame& Stack, void* Result);
};

// Told about changes of the objects its implementer watches.
class FNotifyHook
{
public:
	virtual void NotifyDestroy(void* Src) = 0;
	virtual void NotifyPreChange(void* /*Src*/) {}
	virtual void NotifyPostChange(void* /*Src*/) {}
	virtual void NotifyExec(void* /*Src*/, const TCHAR* /*Cmd*/) {}

protected:
	~FNotifyHook() = default;
};

class ULanguage : public UObject
{
	DECLARE_CLASS(ULanguage, UObject, CLASS_Abstract | CLASS_Transient, Core)

public:
	ULanguage() {}
};

// Makes objects of SupportedClass from files (text or binary) or from
// nothing. StaticImportObject tries every factory that can make a class, in
// AutoPriority order, until one makes the object.
class UFactory : public UObject
{
	DECLARE_CLASS(UFactory, UObject, CLASS_Abstract, Core)

public:
	UClass* SupportedClass;
	UClass* ContextClass;
	FStringNoInit Description;
	FStringNoInit InContextCommand;
	FStringNoInit OutOfContextCommand;
	TArrayNoInit<FString> Formats; // "extension;description", for example "txt;Text files"
	BITFIELD bCreateNew : 1;       // makes objects from nothing (only without a file name)
	BITFIELD bText : 1;            // reads text files, else binary files
	BITFIELD : 0;
	INT AutoPriority; // lowest first; negative: never chosen automatically

	// The strings and the list empty, the rest zero (the memory is).
	UFactory() {}
	// Declares Description, InContextCommand, OutOfContextCommand and
	// Formats as properties of the class.
	void StaticConstructor();
	// A factory is never stored: only reference collection and counting
	// see its classes.
	void Serialize(FArchive& Ar) override;

	// The base versions make nothing. Text runs from Buffer to BufferEnd
	// (its terminating zero); binary data from Buffer to BufferEnd.
	virtual UObject* FactoryCreateText(ULevel* InLevel, UClass* Class, UObject* InOuter, FName InName, DWORD Flags,
	                                   UObject* Context, const TCHAR* Type, const TCHAR*& Buffer,
	                                   const TCHAR* BufferEnd, FFeedbackContext* Warn);
	virtual UObject* FactoryCreateBinary(UClass* Class, UObject* InOuter, FName InName, DWORD Flags, UObject* Context,
	                                     const TCHAR* Type, const BYTE*& Buffer, const BYTE* BufferEnd,
	                                     FFeedbackContext* Warn);
	virtual UObject* FactoryCreateNew(UClass* Class, UObject* InOuter, FName InName, DWORD Flags, UObject* Context,
	                                  FFeedbackContext* Warn);

	// Imports an object of Class from Filename (or makes one from nothing
	// when Filename is empty) with InFactory, or with every factory that
	// can make Class. Parms sets the factory's properties ("Name=Value").
	// Null, with "NoFindImport" on Warn, when no factory made it. A file
	// name is a plain name in the working folder: a path is refused.
	static UObject* StaticImportObject(ULevel* InLevel, UClass* Class, UObject* InOuter, FName InName, DWORD Flags,
	                                   const TCHAR* Filename = TEXT(""), UObject* Context = nullptr,
	                                   UFactory* InFactory = nullptr, const TCHAR* Parms = nullptr,
	                                   FFeedbackContext* Warn = nullptr);
};

// The typed import entry.
template <class T>
T* ImportObject(ULevel* InLevel, UObject* InOuter, FName InName, DWORD Flags, const TCHAR* Filename = TEXT(""),
                UObject* Context = nullptr, UFactory* InFactory = nullptr, const TCHAR* Parms = nullptr,
                FFeedbackContext* Warn = nullptr)
{
	UObject* Result = UFactory::StaticImportObject(InLevel, T::StaticClass(), InOuter, InName, Flags, Filename, Context,
	                                               InFactory, Parms, Warn);
	return Result && Result->IsA(T::StaticClass()) ? static_cast<T*>(Result) : nullptr;
}

// Makes a text buffer from a text file.
class UTextBufferFactory : public UFactory
{
	DECLARE_CLASS(UTextBufferFactory, UFactory, 0, Core)

public:
	UTextBufferFactory() {}
	void StaticConstructor();
	UObject* FactoryCreateText(ULevel* InLevel, UClass* Class, UObject* InOuter, FName InName, DWORD Flags,
	                           UObject* Context, const TCHAR* Type, const TCHAR*& Buffer, const TCHAR* BufferEnd,
	                           FFeedbackContext* Warn) override;
};

// Writes objects of SupportedClass (and its subclasses) out as text or as
// binary data, for the file types in Formats ("*" matches every type).
class UExporter : public UObject
{
	DECLARE_CLASS(UExporter, UObject, CLASS_Abstract, Core)

public:
	UClass* SupportedClass;
	TArrayNoInit<FString> Formats;
	INT IndentLevel; // blanks before each line, for the run of one text export
	BITFIELD bTextFormat : 1;
	BITFIELD : 0;

	UExporter() {}
	// Declares Formats as a property of the class.
	void StaticConstructor();
	void Serialize(FArchive& Ar) override;

	// The base versions write nothing and return false.
	virtual UBOOL ExportText(UObject* Object, const TCHAR* Type, FOutputDevice& Out, FFeedbackContext* Warn);
	virtual UBOOL ExportBinary(UObject* Object, const TCHAR* Type, FArchive& Ar, FFeedbackContext* Warn);

	// A new exporter (in the transient package) for the most specific class
	// of Object's class chain that an exporter handles for FileType; null
	// when there is none.
	static UExporter* FindExporter(UObject* Object, const TCHAR* FileType);
	// Binary and text export with the given exporter, or with one found for
	// the object and file type (destroyed afterwards).
	static void ExportToArchive(UObject* Object, UExporter* Exporter, FArchive& Ar, const TCHAR* FileType);
	static void ExportToOutputDevice(UObject* Object, UExporter* Exporter, FOutputDevice& Out, const TCHAR* FileType,
	                                 INT Indent);
	// Exports to a file whose extension names the file type. With
	// SkipIfIdentical an unchanged file is left alone; with Prompt the user
	// is asked before a file is replaced. True when written or skipped.
	static UBOOL ExportToFile(UObject* Object, UExporter* Exporter, const TCHAR* Filename, UBOOL SkipIfIdentical = 0,
	                          UBOOL Prompt = 0);
};

// Writes an object as a "Begin Object" block of the properties that differ
// from its class defaults, with owned subobjects inline.
class UObjectExporterT3D : public UExporter
{
	DECLARE_CLASS(UObjectExporterT3D, UExporter, 0, Editor)

public:
	UObjectExporterT3D() {}
	void StaticConstructor();
	UBOOL ExportText(UObject* Object, const TCHAR* Type, FOutputDevice& Out, FFeedbackContext* Warn) override;
};

// Registers the Core package: its lookup function for native class
// pointers and functions, and its class objects (pending until the object
// system starts). Called by the launcher and by test mains; safe to repeat.
void RegisterCoreClasses();

// The system object (USystem, GSys) has its own header.
#include "ZrSystem.h"
