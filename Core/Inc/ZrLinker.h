// Package files in memory: the import and export records, the linker base
// and the package loader, with the load and package flags.
//
// A package file is untrusted input. The loader bounds every table count by
// the bytes of the file, checks every name and object reference, every
// object kind and every chain of outers it follows, and turns every damage
// into a load error (FLoadError) for the load that met it; the load
// transaction then purges what it made (ZrObjectLoad.cpp).
#pragma once

#include "ZrArchive.h"
#include "ZrChar.h"
#include "ZrError.h"
#include "ZrClass.h"
#include "ZrFormat.h"
#include "ZrOutputDevice.h"
#include "ZrPackageSummary.h"

class UPackage;
class FLazyLoader;

// Set on an object while its data is read from its package.
enum : DWORD
{
	RF_DataLoading = 0x00008000,
	// The object flags that travel with an object through a package.
	RF_LoadMask = 0x067F09A5,
	// The load-context bits of names and exports.
	RF_LoadContextFlags = 0x00070000,
};

// Load flags.
enum ELoadFlags : DWORD
{
	LF_None = 0x0000,
	LF_Fatal = 0x0001,
	LF_NoWarning = 0x0002,
	LF_Throw = 0x0008,
	LF_VerifyOnly = 0x0010,
	LF_AllowNative = 0x0020,
	LF_NoFiles = 0x0040,
	LF_SkipVerify = 0x0080,
	LF_Lenient = 0x1000,
	LF_Quiet = 0x2000,
	LF_NoRemap = 0x4000,
};

// Package flags.
enum EPackageFlags : DWORD
{
	PKG_Downloadable = 0x0001,
	PKG_NoPackageMap = 0x0004,
	PKG_BrokenImports = 0x0008,
	PKG_Official = 0x0020,
	PKG_Need = 0x8000,
};

enum
{
	// Buckets of a loader's export hash.
	EXPORT_HASH_COUNT = 256,
	// The deepest chain of outers a loader follows in its own tables.
	LINKER_MAX_OUTER_DEPTH = 64,
};

/*-----------------------------------------------------------------------------
    Records.
-----------------------------------------------------------------------------*/

class ULinkerLoad;

// One object outside the package that the package refers to.
struct FObjectImport
{
	FName ClassPackage;
	FName ClassName;
	INT PackageIndex = 0;
	FName ObjectName;
	// Never stored: the bound object, the loader that holds it and its
	// export number there.
	UObject* XObject = nullptr;
	ULinkerLoad* SourceLinker = nullptr;
	INT SourceIndex = INDEX_NONE;

	FObjectImport() : ClassPackage(NAME_None), ClassName(NAME_None), ObjectName(NAME_None) {}
	explicit FObjectImport(UObject* Obj);
	friend FArchive& operator<<(FArchive& Ar, FObjectImport& I);
};

// One object stored in the package.
struct FObjectExport
{
	INT ClassIndex = 0;
	INT SuperIndex = 0;
	INT PackageIndex = 0;
	FName ObjectName;
	DWORD ObjectFlags = 0;
	INT SerialSize = 0;
	INT SerialOffset = 0;
	// Never stored: the object made for the record and the next record of
	// the same bucket of the loader's export hash.
	UObject* _Object = nullptr;
	INT _iHashNext = INDEX_NONE;

	FObjectExport() : ObjectName(NAME_None) {}
	explicit FObjectExport(UObject* Obj);
	friend FArchive& operator<<(FArchive& Ar, FObjectExport& E);
};

ZR_DECLARE_RELOCATABLE(FObjectImport)
ZR_DECLARE_RELOCATABLE(FObjectExport)

// The export-hash bucket of a class name, class package and object name.
inline INT LinkerHashBucket(FName ClassName, FName ClassPackage, FName ObjectName)
{
	return static_cast<INT>((static_cast<DWORD>(ClassName.GetIndex()) * 7u +
	                         static_cast<DWORD>(ClassPackage.GetIndex()) * 31u +
	                         static_cast<DWORD>(ObjectName.GetIndex())) &
	                        (EXPORT_HASH_COUNT - 1));
}

/*-----------------------------------------------------------------------------
    ULinker.
-----------------------------------------------------------------------------*/

class ULinker : public UObject
{
	DECLARE_CLASS(ULinker, UObject, CLASS_Transient, Core)

public:
	UObject* LinkerRoot;
	FPackageFileSummary Summary;
	TArray<FName> NameMap;
	TArray<FObjectImport> ImportMap;
	TArray<FObjectExport> ExportMap;
	INT Success;
	FString Filename;
	DWORD _ContextFlags;
	BYTE QuickDigest[16];

	ULinker() {}
	ULinker(UObject* InRoot, const TCHAR* InFilename);
	void Serialize(FArchive& Ar) override;
	virtual UBOOL LinksToCode() { return 0; }

	// "Class Outer.Name" of import i (its outer imports first).
	FString GetImportFullName(INT i);
	// The same for export i, with the root's path or FakeRoot in front.
	FString GetExportFullName(INT i, const TCHAR* FakeRoot = nullptr);
	// The quick digest as 32 lowercase hexadecimal digits.
	FString QuickMD5() const;

protected:
	// The base part of the construction, for loaders made as plain objects.
	void InitLinker(UObject* InRoot, const TCHAR* InFilename);
};

/*-----------------------------------------------------------------------------
    ULinkerLoad.
-----------------------------------------------------------------------------*/

class ULinkerLoad : public ULinker, public FArchive
{
	DECLARE_CLASS(ULinkerLoad, ULinker, CLASS_Transient, Core)

public:
	DWORD LoadFlags;
	UBOOL Verified;
	INT ExportHash[EXPORT_HASH_COUNT];
	TArray<FLazyLoader*> LazyLoaders;
	FArchive* Loader;
	// The end of the object data being read (INDEX_NONE outside Preload).
	INT DataEnd;
	// Names that the file spells otherwise than the name table, which keeps
	// the spelling it met first (names compare without case): the file's
	// spelling of each, so that natives bind by the package's own text.
	TArray<FName> RespelledNames;
	TArray<FString> RespelledTexts;

	ULinkerLoad() {}
	// Opens the file and reads its tables; throws a load error on failure.
	// The loader is made as an object first (StaticConstructObject) and then
	// opened, so that a failed opening leaves an object that is destroyed
	// whole.
	void Open(UObject* InParent, const TCHAR* InFilename, DWORD InLoadFlags);

	void Destroy() override;
	void Serialize(FArchive& Ar) override;
	UBOOL LinksToCode() override;

	// Imports, exports and object data.
	void Verify();
	void VerifyImport(INT i);
	FName GetExportClassName(INT i);
	FName GetExportClassPackage(INT i);
	INT FindExportIndex(FName ClassName, FName ClassPackage, FName ObjectName, INT PackageIndex);
	// The object of an export of ObjectClass named ObjectName. With
	// LF_VerifyOnly nothing is made: the result is null and Exists tells
	// whether the export is there.
	UObject* Create(UClass* ObjectClass, FName ObjectName, DWORD InLoadFlags, UBOOL Checked, UBOOL* Exists = nullptr);
	UObject* CreateExport(INT i);
	UObject* CreateImport(INT i);
	UObject* IndexToObject(INT Index);
	// The file's spelling of a name of its name table (the name table's
	// own text when the file spells it the same way).
	const TCHAR* StoredNameText(FName Name) const;
	void LoadAllObjects();
	void DetachExport(INT i);
	void DetachAllLazyLoaders(UBOOL Load);

	// The archive side: object data is read through the loader.
	void Preload(UObject* Object) override;
	void AttachLazyLoader(FLazyLoader* LazyLoader) override;
	void DetachLazyLoader(FLazyLoader* LazyLoader) override;
	void Seek(INT InPos) override;
	INT Tell() override;
	INT TotalSize() override;
	void Serialize(void* V, INT Length) override;
	void Precache(INT HintCount) override;
	FArchive& operator<<(FName& Name) override;
	FArchive& operator<<(UObject*& Object) override;

private:
	void ReadTables();
	void BuildExportHash();
	void CheckTables();
	UBOOL ImportMatches(INT i, ULinkerLoad* Source, INT j);
};

/*-----------------------------------------------------------------------------
    Packages whose natives are compiled in.
-----------------------------------------------------------------------------*/

// Registers a top-level package name whose classes and natives are linked
// into the program; a package of that name gets a code-module handle when
// it is made (so that a load of its objects needs no file). "Core" is
// always one.
void appRegisterLinkedPackage(const TCHAR* PackageName);
UBOOL appIsLinkedPackage(FName PackageName);

// Every object made by loaders in the open load transaction, in creation
// order; a failed transaction destroys them.
extern TArray<UObject*> GLoadTransactionObjects;
// Those of them that existed before the transaction and were replaced in
// place; a failed transaction puts each back as it was from the image kept
// of it (ZrLoadImages.h), and every other object it made goes, whatever
// flags its package gave it.
extern TArray<UObject*> GLoadTransactionReplaced;

/*-----------------------------------------------------------------------------
    Script code.
-----------------------------------------------------------------------------*/

// Walks one expression of Struct's code at iCode through Ar (see
// UStruct::SerializeExpr). A loading walk never writes past the code's
// size: an operand that would overrun it, an unknown token or a label table
// out of line is a load error (FLoadError); other archives meet such code
// as a fatal error, since only loaded code can be damaged.
INT appSerializeScriptExpr(UStruct* Struct, INT& iCode, FArchive& Ar, INT Depth = 0);

/*-----------------------------------------------------------------------------
    Localised error texts.
-----------------------------------------------------------------------------*/

namespace ZrLinkerText
{
inline FString Arg(const TCHAR* S)
{
	return FString(S ? S : TEXT(""));
}
inline FString Arg(INT V)
{
	return FString(appItoa(V));
}
} // namespace ZrLinkerText

// The localised text of an error key of the Core package (the key itself
// while there is none).
const TCHAR* appLinkerErrorFormat(const TCHAR* Key);

// The localised error text Key of the Core package ("Errors") formatted
// with Args (texts and integers). A key without a localised text stands
// for itself, followed by the arguments, so the message still says what
// failed.
template <typename... A> FString appLocalizedErrorText(const TCHAR* Key, const A&... Args)
{
	const TCHAR* Fmt = appLinkerErrorFormat(Key);
	if (!appStrchr(Fmt, '%') && sizeof...(A) > 0)
	{
		FString Text(Fmt);
		Text += TEXT(":");
		((Text += TEXT(" "), Text += ZrLinkerText::Arg(Args)), ...);
		return Text;
	}
	TCHAR Buf[LOGF_BUFFER_SIZE];
	appFormatChecked(Buf, LOGF_BUFFER_SIZE, Fmt, Args...);
	return FString(Buf);
}

// Throws the localised error text Key formatted with Args (as
// appLocalizedErrorText) as a load error.
template <typename... A> [[noreturn]] void appThrowLocalized(const TCHAR* Key, const A&... Args)
{
	const FString Text = appLocalizedErrorText(Key, Args...);
	appThrowf(TEXT("%s"), *Text);
}
