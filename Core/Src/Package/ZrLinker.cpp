// The linker base and the package loader: opening a file, its tables, the
// export hash and the quick digest; imports, exports and object data.
#include "ZrLinker.h"
#include "ZrLoadImages.h"
#include "ZrFileManager.h"
#include "ZrChar.h"
#include "ZrChecksum.h"
#include "ZrCoreClasses.h"
#include "ZrError.h"
#include "ZrLaunchGlobals.h"
#include "ZrLazyArray.h"
#include "ZrLocalize.h"
#include "ZrObjBas.h"
#include "ZrOutputDevice.h"
#include "ZrPlatform.h"

namespace
{
// Nesting of export creation and preloading across all loaders: a file
// whose classes, outers or supers loop is refused when it gets this deep.
INT GCreateDepth = 0;
// Shared limit for nested creation, and also for the class walk in FindExportIndex and the super
// walk in CreateExport. The 256th nested guard is still accepted, the 257th throws.
constexpr INT MaxCreateDepth = 256;

// Counts one level of nesting for as long as it lives. VerifyImport, CreateExport and Preload each
// hold one, so a loop that passes through a mixture of them, or through several files, still runs
// into the one limit.
struct FDepthGuard
{
	explicit FDepthGuard(const TCHAR* What)
	{
		if (++GCreateDepth > MaxCreateDepth)
		{
			// A constructor that throws gets no destructor call, so the level is given back by
			// hand. Otherwise each refusal would leave the counter one too high for later loads.
			--GCreateDepth;
			appThrowf(TEXT("%s: chain of classes, outers or supers too deep or looping"), What);
		}
	}
	~FDepthGuard() { --GCreateDepth; }
	// A copy would lower the counter a second time for a single increase.
	FDepthGuard(const FDepthGuard&) = delete;
	FDepthGuard& operator=(const FDepthGuard&) = delete;
};

UBOOL IsNamed(FName Name, const TCHAR* Text)
{
	return appStricmp(*Name, Text) == 0;
}
} // namespace

/*-----------------------------------------------------------------------------
    Records.
-----------------------------------------------------------------------------*/

FObjectImport::FObjectImport(UObject* Obj)
    : ClassPackage(Obj->GetClass()->GetOuter() ? Obj->GetClass()->GetOuter()->GetFName() : FName(NAME_None)),
      ClassName(Obj->GetClass()->GetFName()), PackageIndex(0), ObjectName(Obj->GetFName()), XObject(Obj),
      SourceLinker(nullptr), SourceIndex(INDEX_NONE)
{
	// GImportCount counts import records that hold an object, so VerifyImport and CreateImport
	// raise it too when they fill in XObject.
	UObject::GImportCount++;
}

// The order of these fields is the file format, and reading and writing share this one routine.
// ObjectName and the two class fields travel as names, which a loader turns into indices of its
// NameMap.
FArchive& operator<<(FArchive& Ar, FObjectImport& I)
{
	Ar << I.ClassPackage << I.ClassName;
	Ar << I.PackageIndex;
	Ar << I.ObjectName;
	if (Ar.IsLoading())
	{
		// Run-time state that the file does not hold. VerifyImport takes INDEX_NONE together with
		// a null XObject to mean that the import is not bound yet.
		I.SourceIndex = INDEX_NONE;
		I.XObject = nullptr;
	}
	return Ar;
}

// Obj may be null, which gives a nameless record without flags. Of a real object's flags just
// those in RF_LoadMask are kept.
FObjectExport::FObjectExport(UObject* Obj)
    : ObjectName(Obj ? Obj->GetFName() : FName(NAME_None)), ObjectFlags(Obj ? Obj->GetFlags() & RF_LoadMask : 0),
      _Object(Obj)
{
}

FArchive& operator<<(FArchive& Ar, FObjectExport& E)
{
	Ar << AR_INDEX(E.ClassIndex);
	Ar << AR_INDEX(E.SuperIndex);
	Ar << E.PackageIndex;
	Ar << E.ObjectName;
	Ar << E.ObjectFlags;
	// Bits outside RF_LoadMask are dropped whatever the file says; CreateExport adds the run-time
	// load flags itself.
	if (Ar.IsLoading())
		E.ObjectFlags &= RF_LoadMask;
	Ar << AR_INDEX(E.SerialSize);
	// An export without data has no offset in the file. The test uses the size handled just
	// before, so the size must come first, or the records after this one would be read out of
	// step.
	if (E.SerialSize)
		Ar << AR_INDEX(E.SerialOffset);
	return Ar;
}

/*-----------------------------------------------------------------------------
    ULinker.
-----------------------------------------------------------------------------*/

ULinker::ULinker(UObject* InRoot, const TCHAR* InFilename)
{
	InitLinker(InRoot, InFilename);
}

// Resets what the base class holds, so both the constructor and ULinkerLoad::Open start from empty
// tables. Success becomes 1 only when Open has run to its end.
void ULinker::InitLinker(UObject* InRoot, const TCHAR* InFilename)
{
	guard(ULinker::InitLinker);
	check(InRoot);
	check(InFilename);
	LinkerRoot = InRoot;
	Summary = FPackageFileSummary();
	Success = 123456;
	NameMap.Empty();
	ImportMap.Empty();
	ExportMap.Empty();
	Filename = InFilename;
	// The bits name the roles this process plays, and one common bit is enough for a match. With
	// editor and client both set, a name or export marked for either is kept; Open filters names
	// with this and CreateExport filters exports.
	_ContextFlags = 0;
	if (GIsEditor)
		_ContextFlags |= RF_ForEditor;
	if (GIsClient)
		_ContextFlags |= RF_ForClient;
	if (GIsServer)
		_ContextFlags |= RF_ForServer;
	appMemzero(QuickDigest, sizeof(QuickDigest));
	unguard;
}

// Reports table memory to Ar and hands it the names, the root and the source linkers. The objects
// in XObject and _Object are not handed over here.
void ULinker::Serialize(FArchive& Ar)
{
	guard(ULinker::Serialize);
	UObject::Serialize(Ar);
	Ar.CountBytes(ImportMap.Num() * sizeof(FObjectImport), ImportMap.Max() * sizeof(FObjectImport));
	Ar.CountBytes(ExportMap.Num() * sizeof(FObjectExport), ExportMap.Max() * sizeof(FObjectExport));
	for (INT i = 0; i < NameMap.Num(); i++)
		Ar << NameMap(i);
	Ar << LinkerRoot;
	for (INT i = 0; i < ExportMap.Num(); i++)
		Ar << ExportMap(i).ObjectName;
	for (INT i = 0; i < ImportMap.Num(); i++)
	{
		FObjectImport& I = ImportMap(i);
		// The archive operator wants a UObject reference, so the field is passed in place under
		// that type and Ar can rewrite it. This relies on UObject being the first base of the
		// loader class.
		Ar << *reinterpret_cast<UObject**>(&I.SourceLinker);
		Ar << I.ClassPackage << I.ClassName;
	}
	unguard;
}

// Import i is written as the reference -i - 1, so import 4 starts the walk at -5, and -(-5) - 1
// leads back to 4. Each outer is put in front of the path, and the depth limit ends the walk even
// if the outers loop. The index i itself must be valid.
FString ULinker::GetImportFullName(INT i)
{
	guard(ULinker::GetImportFullName);
	FString Path;
	INT Depth = 0;
	for (INT j = -i - 1; j < 0 && -j - 1 < ImportMap.Num() && Depth < LINKER_MAX_OUTER_DEPTH;
	     j = ImportMap(-j - 1).PackageIndex, Depth++)
	{
		if (Path.Len())
			Path = FString(TEXT(".")) + Path;
		Path = FString(*ImportMap(-j - 1).ObjectName) + Path;
	}
	return FString(*ImportMap(i).ClassName) + TEXT(" ") + Path;
	unguard;
}

// The counterpart for exports, where export i is the reference i + 1. The path stops at the first
// outer that is not an export; the root's path name, or FakeRoot if given, goes in front of it.
FString ULinker::GetExportFullName(INT i, const TCHAR* FakeRoot)
{
	guard(ULinker::GetExportFullName);
	FString Path;
	INT Depth = 0;
	for (INT j = i + 1; j > 0 && j - 1 < ExportMap.Num() && Depth < LINKER_MAX_OUTER_DEPTH;
	     j = ExportMap(j - 1).PackageIndex, Depth++)
	{
		if (Path.Len())
			Path = FString(TEXT(".")) + Path;
		Path = FString(*ExportMap(j - 1).ObjectName) + Path;
	}
	// Class reference 0 means that the export is itself a class. A reference outside the tables
	// also ends up as Class here, so that a message about a bad export can still be put together.
	const INT ClassIndex = ExportMap(i).ClassIndex;
	FName ClassName = NAME_Class;
	if (ClassIndex > 0 && ClassIndex <= ExportMap.Num())
		ClassName = ExportMap(ClassIndex - 1).ObjectName;
	else if (ClassIndex < 0 && -SQWORD(ClassIndex) <= ImportMap.Num())
		ClassName = ImportMap(-ClassIndex - 1).ObjectName;
	return FString(*ClassName) + TEXT(" ") + (FakeRoot ? FString(FakeRoot) : LinkerRoot->GetPathName()) + TEXT(".") +
	       Path;
	unguard;
}

// Gives 32 lower-case hex digits, two for each byte with a leading zero: a byte of 10 becomes
// "0a".
FString ULinker::QuickMD5() const
{
	FString Result;
	for (INT i = 0; i < 16; i++)
		Result += FString::Printf(TEXT("%02x"), static_cast<INT>(QuickDigest[i]));
	return Result;
}

/*-----------------------------------------------------------------------------
    ULinkerLoad: opening.
-----------------------------------------------------------------------------*/

void ULinkerLoad::Open(UObject* InParent, const TCHAR* InFilename, DWORD InLoadFlags)
{
	// The steps build on each other. The summary gives the versions and the places of the tables;
	// names come before imports and exports, whose records store indices into NameMap; CheckTables
	// must pass before BuildExportHash follows class references without bounds tests. Failures
	// leave by exception.
	guard(ULinkerLoad::Open);
	InitLinker(InParent, InFilename);
	SetVer(DEFAULT_PACKAGE_VERSION);
	SetNetVer(DEFAULT_NET_VERSION);
	SetLicenseeVer(DEFAULT_LICENSEE_VERSION);
	LoadFlags = InLoadFlags;
	Verified = 0;
	LazyLoaders.Empty();
	Loader = nullptr;
	// INDEX_NONE means that no object is being read, so TotalSize reports the whole file. Preload
	// narrows it.
	DataEnd = INDEX_NONE;
	for (INT i = 0; i < EXPORT_HASH_COUNT; i++)
		ExportHash[i] = INDEX_NONE;

	// A damaged file must not end the program: the reader reports nothing
	// and raises its error flag, which the loader checks.
	Loader = GFileManager->CreateFileReader(InFilename, 0, GNull);
	if (!Loader)
		appThrowLocalized(TEXT("OpenFailed"));
	// A root has one registered loader at most. The test against this lets a loader that is
	// already listed pass over itself.
	for (INT i = 0; i < GObjLoaders.Num(); i++)
		if (GObjLoaders(i) != this && GObjLoaders(i)->LinkerRoot == LinkerRoot)
			appThrowLocalized(TEXT("LinkerExists"), LinkerRoot->GetName());

	{
		TCHAR Buf[LOGF_BUFFER_SIZE];
		appFormatChecked(Buf, LOGF_BUFFER_SIZE, Localize(TEXT("Progress"), TEXT("Loading"), TEXT("Core")), InFilename);
		if (GWarn)
			GWarn->StatusUpdate(0, 0, Buf);
	}

	// These must be set before the first << below, because the record operators take their reading
	// branch from IsLoading.
	Loading = 1;
	Persistent = 1;
	SpareFlagA = 1;
	SpareFlagB = 1;
	ForEditor = GIsEditor;

	// The digest is fed the summary and then the name entries in file order. Import records,
	// export records and object data are not fed to it.
	FMD5Context Digest;
	appMD5Init(&Digest);
	Seek(0);
	FArchive& Ar = *this;
	Ar << Summary;
	appQuickDigestSummary(Digest, Summary);

	// A file of another kind is refused here with the message about its format, before the test
	// below speaks of damage.
	if (!Summary.HasPackageTag())
	{
		TCHAR Buf[LOGF_BUFFER_SIZE];
		appFormatChecked(Buf, LOGF_BUFFER_SIZE, LocalizeError(TEXT("BinaryFormat"), TEXT("Core"), nullptr), InFilename);
		if (GWarn)
			GWarn->Log(Buf);
		appThrowLocalized(TEXT("Aborted"));
	}
	// Two flags count: this loader's own, raised by Serialize when a read would pass the end, and
	// that of the file reader beneath it.
	if (IsError() || Loader->IsError())
		appThrowf(TEXT("%s: damaged package summary"), InFilename);

	// The summary itself was read under the default versions set above; the tables and the object
	// data are read under the file's own.
	SetVer(Summary.GetFileVersion());
	SetLicenseeVer(Summary.GetFileVersionLicensee());
	if (LinkerRoot->IsA(UPackage::StaticClass()))
		static_cast<UPackage*>(LinkerRoot)->PackageFlags = Summary.PackageFlags;

	// Versions up to 59 need a yes from the user. With no GWarn to ask, the answer counts as no.
	if (Ver() <= 59)
	{
		TCHAR Buf[LOGF_BUFFER_SIZE];
		appFormatChecked(Buf, LOGF_BUFFER_SIZE, Localize(TEXT("Query"), TEXT("OldVersion"), TEXT("Core")), InFilename);
		if (!GWarn || !GWarn->YesNo(Buf))
			appThrowLocalized(TEXT("Aborted"));
	}

	// The tables, each bounded by the bytes the file holds after its offset.
	const INT FileSize = Loader->TotalSize();
	// The product is formed in 64 bits, so a huge count cannot wrap to a small one. With 1000
	// bytes, an offset of 900 and entries of at least 5 bytes, 20 entries fit the remaining 100
	// bytes and 21 are refused. An empty table may carry any offset, since it is never read.
	auto CheckTable = [&](INT Count, INT Offset, INT MinBytes, const TCHAR* What)
	{
		if (Count < 0 || (Count > 0 && (Offset < 0 || Offset > FileSize ||
		                                static_cast<SQWORD>(Count) * MinBytes > FileSize - Offset)))
			appThrowf(TEXT("%s: damaged %s table (%i entries at %i, file of %i bytes)"), InFilename, What, Count,
			          Offset, FileSize);
	};
	CheckTable(Summary.NameCount, Summary.NameOffset, PACKAGE_NAME_ENTRY_MIN_BYTES, TEXT("name"));
	CheckTable(Summary.ImportCount, Summary.ImportOffset, PACKAGE_IMPORT_ENTRY_MIN_BYTES, TEXT("import"));
	CheckTable(Summary.ExportCount, Summary.ExportOffset, PACKAGE_EXPORT_ENTRY_MIN_BYTES, TEXT("export"));

	// Space is reserved after the checks, so a count from the file cannot ask for more entries
	// than its bytes could hold.
	NameMap.Empty(Summary.NameCount);
	ImportMap.Empty(Summary.ImportCount);
	ExportMap.Empty(Summary.ExportCount);
	if (Summary.NameCount > 0)
	{
		Seek(Summary.NameOffset);
		for (INT i = 0; i < Summary.NameCount; i++)
		{
			FNameEntry Entry;
			Ar << Entry;
			if (IsError())
				appThrowf(TEXT("%s: damaged name table at entry %i"), InFilename, i);
			// Names meant for other contexts become None but keep their slot, because records
			// refer to names by position: index 7 must still find entry 7.
			const UBOOL Needed = (Entry.Flags & _ContextFlags) != 0 && Entry.Name[0] != 0;
			NameMap.AddItem(Needed ? FName(Entry.Name) : FName(NAME_None));
			// An FName can come back in another spelling than the file's, for example "MyTex"
			// where the file has "mytex". The file's text is then kept beside the name for
			// StoredNameText, and the first spelling found for a name stays.
			if (Needed && appStrcmp(*NameMap.Last(), Entry.Name) != 0 &&
			    RespelledNames.FindItemIndex(NameMap.Last()) == INDEX_NONE)
			{
				RespelledNames.AddItem(NameMap.Last());
				RespelledTexts.AddItem(FString(Entry.Name));
			}
			// Entries that were not needed are digested too, so the result does not depend on
			// whether a client, a server or the editor opens the file.
			appQuickDigestName(Digest, Entry.Flags, Entry.Name);
		}
	}
	if (Summary.ImportCount > 0)
	{
		Seek(Summary.ImportOffset);
		for (INT i = 0; i < Summary.ImportCount; i++)
		{
			FObjectImport* I = new (ImportMap) FObjectImport;
			Ar << *I;
			if (IsError())
				appThrowf(TEXT("%s: damaged import table at entry %i"), InFilename, i);
		}
	}
	if (Summary.ExportCount > 0)
	{
		Seek(Summary.ExportOffset);
		for (INT i = 0; i < Summary.ExportCount; i++)
		{
			FObjectExport* E = new (ExportMap) FObjectExport;
			Ar << *E;
			if (IsError())
				appThrowf(TEXT("%s: damaged export table at entry %i"), InFilename, i);
		}
	}
	appMD5Final(QuickDigest, &Digest);
	CheckTables();
	BuildExportHash();

	// Listed before Verify runs, since verifying imports can open further packages, and one of
	// them may import this one back. Verify takes the loader off the list again if an import fails
	// with a load error.
	GObjLoaders.AddItem(this);
	if (!(LoadFlags & LF_SkipVerify))
		Verify();
	Success = 1;
	unguard;
}

// Every reference of the tables inside the tables, every chain of outers
// finite, every export's data inside the file.
void ULinkerLoad::CheckTables()
{
	guard(ULinkerLoad::CheckTables);
	// References share one number range: 0 is none, n above 0 is export n - 1, and n below 0 is
	// import -n - 1. With 3 imports, -3 is the last valid import reference and -4 is refused.
	const INT NumImports = ImportMap.Num(), NumExports = ExportMap.Num();
	const INT FileSize = Loader->TotalSize();
	// (The magnitude in 64 bits: -2147483648 has none in 32.)
	auto ValidRef = [&](INT Ref) { return Ref == 0 || (Ref > 0 ? Ref <= NumExports : -SQWORD(Ref) <= NumImports); };
	// Every reference first, so that the walks below stay inside the tables.
	for (INT i = 0; i < NumImports; i++)
	{
		// An import's outer is another import or none, never an export. VerifyImport relies on
		// this when it turns the outer into an index without a test.
		const INT Outer = ImportMap(i).PackageIndex;
		if (Outer > 0 || !ValidRef(Outer))
			appThrowf(TEXT("%s: import %i has a bad outer %i"), *Filename, i, Outer);
	}
	for (INT i = 0; i < NumExports; i++)
	{
		const FObjectExport& E = ExportMap(i);
		if (!ValidRef(E.ClassIndex) || !ValidRef(E.SuperIndex) || !ValidRef(E.PackageIndex))
			appThrowf(TEXT("%s: export %i has a bad reference (class %i, super %i, outer %i)"), *Filename, i,
			          E.ClassIndex, E.SuperIndex, E.PackageIndex);
	}
	for (INT i = 0; i < NumImports; i++)
	{
		const INT Outer = ImportMap(i).PackageIndex;
		INT Depth = 0;
		// Two tests are needed. Coming back to import i shows a loop through i itself; a chain
		// such as 0, 1, 2, 1, 2 never returns to 0 and is ended by the depth limit.
		for (INT j = Outer; j < 0; j = ImportMap(-j - 1).PackageIndex)
			if (++Depth > LINKER_MAX_OUTER_DEPTH || -j - 1 == i)
				appThrowf(TEXT("%s: the outers of import %i loop"), *Filename, i);
	}
	for (INT i = 0; i < NumExports; i++)
	{
		const FObjectExport& E = ExportMap(i);
		// Catches an export that names itself directly. Longer loops through several exports are
		// left to the depth guard and to the walk over supers in CreateExport.
		if (E.ClassIndex == i + 1 || E.SuperIndex == i + 1)
			appThrowf(TEXT("%s: export %i is its own class or super"), *Filename, i);
		// The size is compared with what remains after the offset, because offset plus size could
		// overflow. In a file of 1000 bytes, 100 bytes at 900 pass and 101 do not. Data at offset
		// 0 is refused too.
		if (E.SerialSize < 0 || (E.SerialSize > 0 && (E.SerialOffset <= 0 || E.SerialOffset > FileSize ||
		                                              E.SerialSize > FileSize - E.SerialOffset)))
			appThrowf(TEXT("%s: export %i has its data outside the file (%i bytes at %i)"), *Filename, i, E.SerialSize,
			          E.SerialOffset);
		INT Depth = 0;
		// An export may lie inside an import, so the walk ends at the first reference that is not
		// an export. The outers of imports were checked in the loop before.
		for (INT j = E.PackageIndex; j > 0; j = ExportMap(j - 1).PackageIndex)
			if (++Depth > LINKER_MAX_OUTER_DEPTH || j - 1 == i)
				appThrowf(TEXT("%s: the outers of export %i loop"), *Filename, i);
	}
	unguard;
}

void ULinkerLoad::BuildExportHash()
{
	// ExportHash holds the head of each bucket and _iHashNext links the rest. New entries go in
	// front: if exports 2 and 7 share a bucket, the head is 7, which leads to 2, which ends with
	// INDEX_NONE. The outer is not part of the key, so searches must compare it themselves.
	guard(ULinkerLoad::BuildExportHash);
	for (INT i = 0; i < EXPORT_HASH_COUNT; i++)
		ExportHash[i] = INDEX_NONE;
	for (INT i = 0; i < ExportMap.Num(); i++)
	{
		const INT Bucket = LinkerHashBucket(GetExportClassName(i), GetExportClassPackage(i), ExportMap(i).ObjectName);
		ExportMap(i)._iHashNext = ExportHash[Bucket];
		ExportHash[Bucket] = i;
	}
	unguard;
}

// Any export with a super reference counts; neither its class nor its data is looked at.
UBOOL ULinkerLoad::LinksToCode()
{
	for (INT i = 0; i < ExportMap.Num(); i++)
		if (ExportMap(i).SuperIndex != 0)
			return 1;
	return 0;
}

/*-----------------------------------------------------------------------------
    ULinkerLoad: teardown and lazy data.
-----------------------------------------------------------------------------*/

void ULinkerLoad::Destroy()
{
	// The order matters. Lazy loaders and objects point at this loader, so they are cut loose
	// first, without reading pending lazy data. Then it leaves the list, and the file reader goes
	// before the base class is torn down. Deleting a null Loader is harmless if the file never
	// opened.
	guard(ULinkerLoad::Destroy);
	GLog->Logf(NAME_DevLoad, TEXT("%1.1fms Unloading: %s"), appSeconds() * 1000.0, *GetFullNameSafe(LinkerRoot));
	DetachAllLazyLoaders(0);
	for (INT i = 0; i < ExportMap.Num(); i++)
		if (ExportMap(i)._Object)
			DetachExport(i);
	GObjLoaders.RemoveItem(this);
	delete Loader;
	Loader = nullptr;
	ULinker::Destroy();
	unguard;
}

void ULinkerLoad::Serialize(FArchive& Ar)
{
	guard(ULinkerLoad::Serialize);
	ULinker::Serialize(Ar);
	Ar.CountBytes(LazyLoaders.Num() * sizeof(FLazyLoader*), LazyLoaders.Max() * sizeof(FLazyLoader*));
	unguard;
}

void ULinkerLoad::AttachLazyLoader(FLazyLoader* LazyLoader)
{
	// Must be called while the archive stands at the start of the lazy data, because the current
	// position is what gets remembered. The list holds plain pointers and does not own the lazy
	// loaders.
	guard(ULinkerLoad::AttachLazyLoader);
	LazyLoaders.AddItem(LazyLoader);
	LazyLoader->SavedAr = this;
	LazyLoader->SavedPos = Tell();
	unguard;
}

void ULinkerLoad::DetachLazyLoader(FLazyLoader* LazyLoader)
{
	guard(ULinkerLoad::DetachLazyLoader);
	// A count of 0 means that the lazy loader was not attached here, and 2 or more that it was
	// attached repeatedly.
	const INT RemovedCount = LazyLoaders.RemoveItem(LazyLoader);
	if (RemovedCount != 1)
		GError->Logf(TEXT("Detachment inconsistency: %i (%s)"), RemovedCount, *Filename);
	LazyLoader->SavedAr = nullptr;
	LazyLoader->SavedPos = 0;
	unguard;
}

void ULinkerLoad::DetachAllLazyLoaders(UBOOL Load)
{
	guard(ULinkerLoad::DetachAllLazyLoaders);
	// With Load set, each lazy loader fetches its data while it still has its archive and
	// position, and loses them afterwards. The list is emptied once at the end instead of
	// shrinking during the walk.
	for (INT i = 0; i < LazyLoaders.Num(); i++)
	{
		FLazyLoader* LazyLoader = LazyLoaders(i);
		if (Load)
			LazyLoader->Load();
		LazyLoader->SavedAr = nullptr;
		LazyLoader->SavedPos = 0;
	}
	LazyLoaders.Empty();
	unguard;
}

/*-----------------------------------------------------------------------------
    ULinkerLoad: the file.
-----------------------------------------------------------------------------*/

void ULinkerLoad::Seek(INT InPos)
{
	if (Loader)
		Loader->Seek(InPos);
}

INT ULinkerLoad::Tell()
{
	return Loader ? Loader->Tell() : INDEX_NONE;
}

INT ULinkerLoad::TotalSize()
{
	// While an object's data is read, the data ends with it: counts read
	// there are bounded by what the object holds.
	if (DataEnd != INDEX_NONE)
		return DataEnd;
	return Loader ? Loader->TotalSize() : INDEX_NONE;
}

// A read is done in full or not at all. With the end at 1000 and the position at 996, a request
// for 8 bytes fills the buffer with zeros, sets Error and leaves the position alone. Error stays
// set, so later reads give zeros as well and callers can test it once after a group of reads.
void ULinkerLoad::Serialize(void* V, INT Length)
{
	if (Length <= 0)
		return;
	if (!Loader || Error)
	{
		appMemzero(V, Length);
		Error = 1;
		return;
	}
	const INT End = TotalSize();
	// The length is compared with the bytes left, since position plus length could overflow.
	if (Loader->Tell() < 0 || Length > End - Loader->Tell())
	{
		appMemzero(V, Length);
		Error = 1;
		return;
	}
	Loader->Serialize(V, Length);
	if (Loader->IsError())
		Error = 1;
}

void ULinkerLoad::Precache(INT HintCount)
{
	if (Loader)
		Loader->Precache(HintCount);
}

FArchive& ULinkerLoad::operator<<(FName& Name)
{
	// A failed read gives None and leaves the error flag for the caller to test, whereas an index
	// outside the table throws at once. A valid index can also give None, if Open dropped that
	// name for this context.
	guard(ULinkerLoad << FName);
	INT NameIndex = 0;
	FArchive& Ar = *this;
	Ar << AR_INDEX(NameIndex);
	if (Error)
	{
		Name = NAME_None;
		return *this;
	}
	if (NameIndex < 0 || NameIndex >= NameMap.Num())
	{
		Error = 1;
		appThrowf(TEXT("%s: Bad name index %i/%i"), *Filename, NameIndex, NameMap.Num());
	}
	Name = NameMap(NameIndex);
	return *this;
	unguard;
}

FArchive& ULinkerLoad::operator<<(UObject*& Object)
{
	// Reading a reference may create the object and read its class from this same file. Preload
	// restores the position and DataEnd when it finishes, so the caller's own read goes on where
	// it stopped.
	guard(ULinkerLoad << UObject);
	INT Index = 0;
	FArchive& Ar = *this;
	Ar << AR_INDEX(Index);
	Object = Error ? nullptr : IndexToObject(Index);
	return *this;
	unguard;
}

/*-----------------------------------------------------------------------------
    ULinkerLoad: imports.
-----------------------------------------------------------------------------*/

void ULinkerLoad::Verify()
{
	guard(ULinkerLoad::Verify);
	if (!Verified)
	{
		// Cleared before the pass over the imports, because VerifyImport sets it again for a
		// broken import under LF_Lenient.
		if (LinkerRoot->IsA(UPackage::StaticClass()))
			static_cast<UPackage*>(LinkerRoot)->PackageFlags &= ~PKG_BrokenImports;
		try
		{
			for (INT i = 0; i < ImportMap.Num(); i++)
				VerifyImport(i);
		}
		catch (FLoadError&)
		{
			// A loader with half its imports bound must not be found through the list. Verified
			// stays 0.
			GObjLoaders.RemoveItem(this);
			throw;
		}
	}
	Verified = 1;
	unguard;
}

// Tells whether export j of Source is what import i asks for. The outer is compared if the
// import's outer has a source linker: when that outer is bound to export 3, the candidate's
// PackageIndex must be 4. A candidate at the top level, with PackageIndex 0, is accepted as well.
UBOOL ULinkerLoad::ImportMatches(INT i, ULinkerLoad* Source, INT j)
{
	FObjectImport& Import = ImportMap(i);
	FObjectExport& Export = Source->ExportMap(j);
	if (Export.ObjectName != Import.ObjectName || Source->GetExportClassName(j) != Import.ClassName ||
	    Source->GetExportClassPackage(j) != Import.ClassPackage)
		return 0;
	if (Import.PackageIndex < 0)
	{
		FObjectImport& Outer = ImportMap(-Import.PackageIndex - 1);
		if (Outer.SourceLinker)
			return Export.PackageIndex == 0 ||
			       (Outer.SourceIndex != INDEX_NONE && Outer.SourceIndex == Export.PackageIndex - 1);
	}
	return 1;
}

void ULinkerLoad::VerifyImport(INT i)
{
	// Binds an import either to an export of another loader, through SourceLinker and SourceIndex,
	// or to an object in memory, through XObject. Outers are bound first by recursion. A package
	// import gets at most a SourceLinker, and a broken import in lenient mode stays unbound.
	guard(ULinkerLoad::VerifyImport);
	FDepthGuard Depth(*Filename);
	FObjectImport& Import = ImportMap(i);
	// Imports that are already bound return at once, which matters because many imports share the
	// same outers. A None comes from a name that Open dropped for this context, so there is
	// nothing to look for.
	if (Import.XObject || (Import.SourceLinker && Import.SourceIndex != INDEX_NONE) ||
	    Import.ClassPackage == NAME_None || Import.ClassName == NAME_None || Import.ObjectName == NAME_None)
		return;

	UPackage* Pkg = nullptr;
	if (Import.PackageIndex == 0)
	{
		// A top-level package import.
		if (Import.ClassName != NAME_Package || Import.ClassPackage != NAME_Core)
			appThrowf(TEXT("%s: top-level import %s is not a package"), *Filename, *GetImportFullName(i));
		// A package whose natives are linked in needs no file: its objects
		// are found in memory.
		UPackage* TmpPkg = CreatePackage(nullptr, *Import.ObjectName);
		Import.SourceLinker = GetPackageLinker(TmpPkg, nullptr, LF_Throw | LF_AllowNative, nullptr, nullptr, 0);
	}
	else
	{
		// Checked when the tables were read: an import's outer is an import.
		VerifyImport(-Import.PackageIndex - 1);
		Import.SourceLinker = ImportMap(-Import.PackageIndex - 1).SourceLinker;
		// Pkg is the topmost package, the place for the memory search below. It stays null when
		// there is neither a source linker nor a loaded package with a DllHandle, and then that
		// search is skipped.
		FObjectImport* Top = &Import;
		while (Top->PackageIndex < 0)
			Top = &ImportMap(-Top->PackageIndex - 1);
		if (Import.SourceLinker)
			Pkg = CreatePackage(nullptr, *Top->ObjectName);
		else if (UPackage* Linked = FindObject<UPackage>(nullptr, *Top->ObjectName))
			Pkg = Linked->DllHandle ? Linked : nullptr;
	}

	UBOOL SafeReplace = 0;
	// The second pass serves imports of class Mesh, which are tried again as LodMesh. The class
	// name is part of the hash key, so the bucket is worked out anew, and the import keeps the
	// changed class name.
	for (INT Pass = 0; Pass < 2; Pass++)
	{
		if (ULinkerLoad* Source = Import.SourceLinker)
		{
			const INT Bucket = LinkerHashBucket(Import.ClassName, Import.ClassPackage, Import.ObjectName);
			for (INT j = Source->ExportHash[Bucket]; j != INDEX_NONE; j = Source->ExportMap(j)._iHashNext)
			{
				if (!ImportMatches(i, Source, j))
					continue;
				// The search ends at the first match even if that export is private. Lenient
				// loading marks the package and leaves the import unbound; otherwise the load is
				// refused.
				if (!(Source->ExportMap(j).ObjectFlags & RF_Public))
				{
					if (LoadFlags & LF_Lenient)
					{
						if (LinkerRoot->IsA(UPackage::StaticClass()))
							static_cast<UPackage*>(LinkerRoot)->PackageFlags |= PKG_BrokenImports;
						GLog->Logf(TEXT("Broken import: %s %s (file %s)"), *Import.ClassName, *GetImportFullName(i),
						           *Source->Filename);
						return;
					}
					appThrowLocalized(TEXT("FailedImportPrivate"), *Import.ClassName, *GetImportFullName(i));
				}
				Import.SourceIndex = j;
				break;
			}
		}
		if (Pass == 0 && Import.SourceIndex == INDEX_NONE && IsNamed(Import.ClassName, TEXT("Mesh")))
		{
			Import.ClassName = FName(TEXT("LodMesh"));
			continue;
		}
		break;
	}

	// A package import is bound by its loader alone.
	if (Import.SourceIndex != INDEX_NONE || Import.PackageIndex == 0)
		return;

	// An object that exists only in memory.
	if (UPackage* ClassPackage = Pkg ? FindObject<UPackage>(nullptr, *Import.ClassPackage) : nullptr)
	{
		if (UClass* FindClass = FindObject<UClass>(ClassPackage, *Import.ClassName))
		{
			UObject* Obj = StaticFindObjectFast(FindClass, Pkg, Import.ObjectName, 0, 1);
			// All three flags must be present, hence the comparison with the whole mask. An object
			// with just two of them is treated as missing.
			if (Obj && (Obj->GetFlags() & (RF_Public | RF_Native | RF_Temporary)) ==
			               DWORD(RF_Public | RF_Native | RF_Temporary))
			{
				Import.XObject = Obj;
				GImportCount++;
			}
			else
			{
				GLog->Logf(NAME_Warning, TEXT("Missing %s %s"), FindClass->GetName(), *GetImportFullName(i));
				// The class exists but the object does not qualify, so a warning is enough and the
				// import stays unbound. If the class or its package is not found, the stricter
				// branch below applies.
				SafeReplace = 1;
			}
		}
	}
	if (!Import.XObject && !SafeReplace)
	{
		const FString SourceFile = Import.SourceLinker ? Import.SourceLinker->Filename : FString(TEXT("none"));
		GLog->Logf(TEXT("Failed import: %s %s (file %s)"), *Import.ClassName, *GetImportFullName(i), *SourceFile);
		if (LoadFlags & LF_Lenient)
		{
			if (LinkerRoot->IsA(UPackage::StaticClass()))
				static_cast<UPackage*>(LinkerRoot)->PackageFlags |= PKG_BrokenImports;
			GLog->Logf(TEXT("Broken import: %s %s (file %s)"), *Import.ClassName, *GetImportFullName(i), *SourceFile);
			return;
		}
		appThrowLocalized(TEXT("FailedImport"), *Import.ClassName, *GetImportFullName(i));
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    ULinkerLoad: exports.
-----------------------------------------------------------------------------*/

FName ULinkerLoad::GetExportClassName(INT i)
{
	// Indexes the tables without a bounds test, so it may run only after CheckTables has accepted
	// the references.
	const INT ClassIndex = ExportMap(i).ClassIndex;
	if (ClassIndex < 0)
		return ImportMap(-ClassIndex - 1).ObjectName;
	if (ClassIndex > 0)
		return ExportMap(ClassIndex - 1).ObjectName;
	return NAME_Class;
}

FName ULinkerLoad::GetExportClassPackage(INT i)
{
	// For an imported class this is its direct outer, for a class stored in this file the name of
	// the root, and for an export that is itself a class it is Core. The values must be formed as
	// imports write their ClassPackage, or hash lookups from other loaders would miss.
	const INT ClassIndex = ExportMap(i).ClassIndex;
	if (ClassIndex < 0)
	{
		const INT Outer = ImportMap(-ClassIndex - 1).PackageIndex;
		return Outer < 0 ? ImportMap(-Outer - 1).ObjectName : FName(NAME_None);
	}
	if (ClassIndex > 0)
		return LinkerRoot->GetFName();
	return NAME_Core;
}

INT ULinkerLoad::FindExportIndex(FName ClassName, FName ClassPackage, FName ObjectName, INT PackageIndex)
{
	// Looks first for the exact class through the hash, then for an export whose class derives
	// from the one asked for. INDEX_NONE as PackageIndex accepts any outer. The second search can
	// create and load classes, and it compares class names without their package.
	guard(ULinkerLoad::FindExportIndex);
	for (INT Pass = 0; Pass < 2; Pass++)
	{
		const INT Bucket = LinkerHashBucket(ClassName, ClassPackage, ObjectName);
		for (INT j = ExportHash[Bucket]; j != INDEX_NONE; j = ExportMap(j)._iHashNext)
		{
			const FObjectExport& E = ExportMap(j);
			if (E.ObjectName == ObjectName && (PackageIndex == INDEX_NONE || E.PackageIndex == PackageIndex) &&
			    GetExportClassPackage(j) == ClassPackage && GetExportClassName(j) == ClassName)
				return j;
		}
		// A derived class's export answers a request for its base.
		for (INT j = 0; j < ExportMap.Num(); j++)
		{
			const FObjectExport& E = ExportMap(j);
			if (E.ObjectName != ObjectName || (PackageIndex != INDEX_NONE && E.PackageIndex != PackageIndex))
				continue;
			// Reference 0 gives null here, so exports that are themselves classes are passed over;
			// the hash search above covers them.
			UObject* ClassObj = IndexToObject(ExportMap(j).ClassIndex);
			if (!ClassObj || !ClassObj->IsA(UClass::StaticClass()))
				continue;
			INT Depth = 0;
			for (UClass* C = static_cast<UClass*>(ClassObj); C && Depth < MaxCreateDepth;
			     C = C->GetSuperClass(), Depth++)
				if (C->GetFName() == ClassName)
					return j;
		}
		if (Pass == 0 && IsNamed(ClassName, TEXT("Mesh")))
		{
			ClassName = FName(TEXT("LodMesh"));
			continue;
		}
		break;
	}
	return INDEX_NONE;
	unguard;
}

UObject* ULinkerLoad::Create(UClass* ObjectClass, FName ObjectName, DWORD InLoadFlags, UBOOL Checked, UBOOL* Exists)
{
	guard(ULinkerLoad::Create);
	const FName ClassPackage = ObjectClass->GetOuter() ? ObjectClass->GetOuter()->GetFName() : FName(NAME_None);
	const INT Index = FindExportIndex(ObjectClass->GetFName(), ClassPackage, ObjectName, INDEX_NONE);
	// Exists reports that the export is there even when the result is null, as with LF_VerifyOnly
	// or an export that is not for this context.
	if (Exists)
		*Exists = Index != INDEX_NONE;
	if (Index != INDEX_NONE)
		return (InLoadFlags & LF_VerifyOnly) ? nullptr : CreateExport(Index);
	if (Checked)
		appThrowLocalized(TEXT("FailedCreate"), ObjectClass->GetName(), *ObjectName);
	return nullptr;
	unguard;
}

UObject* ULinkerLoad::CreateExport(INT Index)
{
	// Makes the object for one export, after its class and its outer and before its own data: that
	// stays unread, marked by RF_NeedLoad, until Preload. Null is a normal result for exports of
	// another context and for the two class names skipped below; faults of the file throw.
	guard(ULinkerLoad::CreateExport);
	if (Index < 0 || Index >= ExportMap.Num())
		appThrowLocalized(TEXT("ExportIndex"), Index, ExportMap.Num());
	if (ExportMap(Index)._Object)
		return ExportMap(Index)._Object;
	if (!(ExportMap(Index).ObjectFlags & _ContextFlags))
		return nullptr;
	FDepthGuard Depth(*Filename);
	{
		const FObjectExport& Export = ExportMap(Index);
		if (Export.ObjectName == NAME_None && (Export.ObjectFlags & RF_Public))
			appThrowf(TEXT("%s: public export %i has no name"), *Filename, Index);
	}

	// Its class.
	UObject* ClassObj = IndexToObject(ExportMap(Index).ClassIndex);
	if (!ClassObj)
	{
		// IndexToObject gives null both for reference 0, which means Class, and for a class that
		// could not be had. Only the second is an error.
		if (ExportMap(Index).ClassIndex != 0)
			appThrowf(TEXT("%s: the class of %s is missing"), *Filename, *GetExportFullName(Index));
		ClassObj = UClass::StaticClass();
	}
	if (ClassObj->GetClass() != UClass::StaticClass())
		appThrowf(TEXT("%s: the class of %s is not a class"), *Filename, *GetExportFullName(Index));
	UClass* LoadClass = static_cast<UClass*>(ClassObj);
	if (LoadClass->GetFName() == NAME_Camera || LoadClass->GetFName() == NAME_PlayerInput)
		return nullptr;
	// The class must be read in full before an object of it can be built.
	Preload(LoadClass);
	// A class still being read (its data refers to an object of itself) has
	// no layout yet.
	if (LoadClass->GetFlags() & (DWORD(RF_NeedLoad) | RF_DataLoading))
		appThrowf(TEXT("%s: the class of %s could not be read"), *Filename, *GetExportFullName(Index));

	// Its outer.
	UObject* ThisParent = LinkerRoot;
	if (ExportMap(Index).PackageIndex != 0)
	{
		ThisParent = IndexToObject(ExportMap(Index).PackageIndex);
		if (!ThisParent)
			appThrowf(TEXT("%s: the outer of %s is missing"), *Filename, *GetExportFullName(Index));
	}
	// Making the class or the outer can lead back to this export and create it on the way. Going
	// on would then build it a second time.
	if (ExportMap(Index)._Object)
		return ExportMap(Index)._Object;

	// An object of another class of the same name in the same outer stays:
	// a package never replaces it.
	const FName ObjectName = ExportMap(Index).ObjectName;
	UObject* Existing = StaticFindObjectFast(nullptr, ThisParent, ObjectName, 0, 0);
	if (Existing && (Existing->GetClass() != LoadClass || (Existing->GetLinker() && Existing->GetLinker() != this)))
		appThrowf(TEXT("%s: %s conflicts with %s"), *Filename, *GetExportFullName(Index), *Existing->GetFullName());
	// Two exports of one name in one outer: making the second would destroy
	// and rebuild the first in place, perhaps while its own data is still
	// being read further up the stack. A saved package never holds twins.
	if (Existing && Existing->GetLinker() == this)
		appThrowf(TEXT("%s: %s is stored twice (exports %i and %i)"), *Filename, *GetExportFullName(Index),
		          Existing->GetLinkerIndex(), Index);

	FStringOutputDevice Errors;
	const DWORD NewFlags = (ExportMap(Index).ObjectFlags & RF_LoadMask) | RF_NeedLoad | RF_NeedPostLoad;
	// A field from before this transaction (a built-in class or one of its
	// fields) keeps its old state while it is replaced, so that a refused
	// package leaves it as it was. Other objects are destroyed and rebuilt
	// in place as before (their own Destroy frees what they hold).
	UObject* Obj = Existing && Existing->IsA(UField::StaticClass()) &&
	                       GLoadTransactionObjects.FindItemIndex(Existing) == INDEX_NONE
	                   ? appReplaceKeepingImage(Existing, LoadClass, ThisParent, ObjectName, NewFlags, &Errors)
	                   : StaticConstructObject(LoadClass, ThisParent, ObjectName, NewFlags, nullptr, &Errors);
	if (!Obj)
		appThrowf(TEXT("%s: cannot create %s: %s"), *Filename, *GetExportFullName(Index), *Errors);
	FObjectExport& Export = ExportMap(Index);
	// Recorded before the super is resolved, so that a reference leading back here finds this
	// object instead of starting another creation.
	Export._Object = Obj;
	// Preload needs this pair: it finds the loader through the object and then checks that the
	// index leads back to the same object.
	Obj->SetLinker(this, Index);
	GObjLoaded.AddItem(Obj);
	// Only an object from before the transaction counts as replaced.
	if (Existing == Obj && GLoadTransactionObjects.FindItemIndex(Obj) == INDEX_NONE)
		GLoadTransactionReplaced.AddItem(Obj);
	GLoadTransactionObjects.AddItem(Obj);

	if (Obj->IsA(UStruct::StaticClass()) && Export.SuperIndex != 0)
	{
		UObject* Super = IndexToObject(ExportMap(Index).SuperIndex);
		// The super of a struct is a struct of its own kind (or a subclass
		// of it), and the chain of supers ends.
		if (!Super || !Super->IsA(Obj->GetClass()))
			appThrowf(TEXT("%s: bad super of %s"), *Filename, *GetExportFullName(Index));
		// The walk runs before SuperField is set. Meeting Obj on the way up shows that the new
		// link would close a loop, and the step limit catches a loop that does not contain Obj.
		INT Steps = 0;
		for (UStruct* S = static_cast<UStruct*>(Super); S; S = S->GetSuperStruct())
			if (S == Obj || ++Steps > MaxCreateDepth)
				appThrowf(TEXT("%s: the supers of %s loop"), *Filename, *GetExportFullName(Index));
		static_cast<UStruct*>(Obj)->SuperField = static_cast<UStruct*>(Super);
	}
	if (Obj->IsA(UClass::StaticClass()))
	{
		// Binding a class whose native code is missing, or one without a
		// super, is a fault of the file here, not of the program.
		UClass* NewClass = static_cast<UClass*>(Obj);
		if (!NewClass->GetSuperClass() && NewClass != UObject::StaticClass() && !GIsEditor)
			appThrowf(TEXT("%s: class %s has no super class"), *Filename, *GetExportFullName(Index));
		if (!NewClass->ClassConstructor && (NewClass->GetFlags() & RF_Native))
		{
			UObject* Top = NewClass;
			while (Top->GetOuter())
				Top = Top->GetOuter();
			// The symbol is looked for in the topmost package above the class. If GetNameCPP gives
			// UFoo, the name sought is autoclassUFoo.
			const FString ExportName = FString(TEXT("autoclass")) + NewClass->GetNameCPP();
			if (!Top->IsA(UPackage::StaticClass()) || !static_cast<UPackage*>(Top)->GetDllExport(*ExportName, 0))
				appThrowf(TEXT("%s: no native code for class %s"), *Filename, *GetExportFullName(Index));
		}
		NewClass->Bind();
	}
	return Obj;
	unguard;
}

UObject* ULinkerLoad::CreateImport(INT Index)
{
	guard(ULinkerLoad::CreateImport);
	FObjectImport& Import = ImportMap(Index);
	if (Import.XObject)
		return Import.XObject;
	if (!Import.SourceLinker)
	{
		// An import that has no source linker yet is verified on demand. BeginLoad and EndLoad
		// must balance, so the handler closes the bracket before it passes the exception on.
		BeginLoad();
		try
		{
			VerifyImport(Index);
		}
		catch (...)
		{
			EndLoad();
			throw;
		}
		EndLoad();
	}
	FObjectImport& After = ImportMap(Index);
	// VerifyImport may already have found the object in memory, and then nothing is created. A
	// null from CreateExport is not counted and leaves XObject empty, so the next call tries
	// again.
	if (After.SourceLinker && After.SourceIndex != INDEX_NONE && !After.XObject)
	{
		UObject* Obj = After.SourceLinker->CreateExport(After.SourceIndex);
		ImportMap(Index).XObject = Obj;
		if (Obj)
			GImportCount++;
	}
	return ImportMap(Index).XObject;
	unguard;
}

// Gives a name as this file spells it, and otherwise the text of the FName itself. The two lists
// run in parallel, one entry in each per respelled name.
const TCHAR* ULinkerLoad::StoredNameText(FName Name) const
{
	const INT i = RespelledNames.FindItemIndex(Name);
	return i == INDEX_NONE ? *Name : *RespelledTexts(i);
}

UObject* ULinkerLoad::IndexToObject(INT Index)
{
	// 1 is export 0, -1 is import 0 and 0 is null. The bounds are tested here as well, because
	// object data brings references that CheckTables never saw.
	guard(ULinkerLoad::IndexToObject);
	if (Index > 0)
	{
		if (Index > ExportMap.Num())
			appThrowLocalized(TEXT("ExportIndex"), Index - 1, ExportMap.Num());
		return CreateExport(Index - 1);
	}
	if (Index < 0)
	{
		if (-SQWORD(Index) > ImportMap.Num())
			appThrowLocalized(TEXT("ImportIndex"), -Index - 1, ImportMap.Num());
		return CreateImport(-Index - 1);
	}
	return nullptr;
	unguard;
}

void ULinkerLoad::LoadAllObjects()
{
	// Creates the objects without reading their own data, apart from what creation itself needs,
	// such as classes. Null results for exports of other contexts are passed over.
	guard(ULinkerLoad::LoadAllObjects);
	for (INT i = 0; i < ExportMap.Num(); i++)
		CreateExport(i);
	unguard;
}

/*-----------------------------------------------------------------------------
    ULinkerLoad: object data.
-----------------------------------------------------------------------------*/

void ULinkerLoad::Preload(UObject* Object)
{
	// Reads an object's data once. An object of another loader is handed to that loader, one
	// without a loader needs nothing, and a cleared RF_NeedLoad means that the data was read or is
	// being read.
	guard(ULinkerLoad::Preload);
	check(IsValid());
	check(Object);
	if (Object->GetLinker() != this)
	{
		if (Object->GetLinker())
			Object->GetLinker()->Preload(Object);
		return;
	}
	if (!(Object->GetFlags() & RF_NeedLoad))
		return;
	FDepthGuard Depth(*Filename);
	// The super goes first, so that a struct's data is read with its super in place. That can lead
	// back to this object and read it, which is why the flag is tested again below.
	if (Object->IsA(UStruct::StaticClass()))
		if (UStruct* Super = static_cast<UStruct*>(Object)->GetSuperStruct())
			Preload(Super);
	if (!(Object->GetFlags() & RF_NeedLoad))
		return;
	const INT Index = Object->GetLinkerIndex();
	if (Index < 0 || Index >= ExportMap.Num() || ExportMap(Index)._Object != Object)
		GError->Logf(TEXT("Linker object %s is misindexed"), *Object->GetFullName());
	const FObjectExport& Export = ExportMap(Index);
	const INT SerialOffset = Export.SerialOffset, SerialSize = Export.SerialSize;

	// Calls nest: while one object is read, another in the same file may be needed. The position
	// and the end are kept here so that the outer read can go on undisturbed.
	const INT SavedPos = Loader->Tell();
	const INT SavedEnd = DataEnd;
	Seek(SerialOffset);
	// Limits TotalSize, and through it Serialize, to this object. With 120 bytes at 4000 the end
	// is 4120, and a read beyond it raises Error instead of running into the next object.
	DataEnd = SerialOffset + SerialSize;
	Precache(SerialSize);
	// RF_NeedLoad goes before the read, so that a reference back to this object does not start it
	// again. RF_SerializeRouted is cleared so that the test below sees whether this very call sets
	// it.
	Object->ClearFlags(RF_NeedLoad | RF_SerializeRouted);
	// Marks data that is only partly read; CreateExport refuses to build an object of a class in
	// this state.
	Object->SetFlags(RF_DataLoading);
	try
	{
		Object->Serialize(*this);
	}
	catch (...)
	{
		// Without this, TotalSize would go on reporting this object's end for later reads.
		Object->ClearFlags(RF_DataLoading);
		DataEnd = SavedEnd;
		throw;
	}
	Object->ClearFlags(RF_DataLoading);
	DataEnd = SavedEnd;
	if (!(Object->GetFlags() & RF_SerializeRouted))
		GError->Logf(TEXT("%s failed to route Serialize"), *Object->GetFullName());
	// Tested before the size, so that a read past the end is reported as damage and not as a wrong
	// length.
	if (Error)
		appThrowf(TEXT("%s: the data of %s is damaged"), *Filename, *Object->GetFullName());
	const INT Read = Loader->Tell() - SerialOffset;
	// The object must use exactly its stored bytes. Reading 116 of 120 is refused just like an
	// overrun, since it shows that the code and the data disagree about the layout.
	if (Read != SerialSize)
		appThrowLocalized(TEXT("SerialSize"), *Object->GetFullName(), Read, SerialSize);
	Seek(SavedPos);
	unguard;
}

void ULinkerLoad::DetachExport(INT i)
{
	// Cuts the link in both directions and leaves the object alive. The checks before it confirm
	// that object and record still point at each other, so that no other loader's link is cleared.
	guard(ULinkerLoad::DetachExport);
	FObjectExport& E = ExportMap(i);
	check(E._Object);
	UObject* Obj = E._Object;
	if (!Obj->IsValid())
		GError->Logf(TEXT("Linker object %s %s.%s is invalid"), *GetExportClassName(i), LinkerRoot->GetName(),
		             *E.ObjectName);
	if (Obj->GetLinker() != this)
		GError->Logf(TEXT("Linker object %s %s.%s mislinked"), *GetExportClassName(i), LinkerRoot->GetName(),
		             *E.ObjectName);
	if (Obj->GetLinkerIndex() != i)
		GError->Logf(TEXT("Linker object %s %s.%s misindexed"), *GetExportClassName(i), LinkerRoot->GetName(),
		             *E.ObjectName);
	Obj->SetLinker(nullptr, INDEX_NONE);
	E._Object = nullptr;
	unguard;
}

const TCHAR* appLinkerErrorFormat(const TCHAR* Key)
{
	// The pointer is handed on as it comes, without a copy, so the text lasts as long as
	// LocalizeError keeps it.
	return LocalizeError(Key, TEXT("Core"), nullptr);
}
