// Package saving: tagging what a package's objects reach, the name, import
// and export tables (most referenced first, or in the order of an earlier
// version of the file), the object data, and deleting packages.
//
// A save never harms the file it replaces: the saving linker writes a
// uniquely named temporary file beside the target, flushes, syncs and
// closes it while errors are still caught, and only then renames it over
// the target. Any failure - the file cannot be made, the disk is full, a
// reference the tables cannot express - removes the temporary file, reports
// the reason to the caller's device and returns false.
#include "ZrObjectSave.h"

#include "ZrConfigCache.h"
#include "ZrFileManager.h"
#include "ZrCoreClasses.h"
#include "ZrError.h"
#include "ZrLinker.h"
#include "ZrLocalize.h"
#include "ZrMap.h"
#include "ZrObjBas.h"
#include "ZrObjectRefs.h"
#include "ZrOutputDevice.h"
#include "ZrPlatform.h"
#include "ZrSort.h"
#include "ZrLinkerSave.h"

namespace
{
// What a conformal save keeps of the earlier file. It is taken before the
// package's loaders are closed, since the conforming loader may be one of
// them.
struct FConformInfo
{
	UBOOL bValid = 0;
	FString Filename;
	FGuid Guid;
	TArray<FGenerationInfo> Generations;
	TArray<FName> Names;
	// Full names of the earlier exports, with the saved package as root.
	TArray<FString> ExportNames;
};

FConformInfo TakeConformInfo(ULinkerLoad* Conform, UObject* InOuter)
{
	guard(TakeConformInfo);
	FConformInfo Info;
	if (!Conform)
		return Info;
	Info.bValid = 1;
	Info.Filename = Conform->Filename;
	Info.Guid = Conform->Summary.Guid;
	Info.Generations = Conform->Summary.Generations;
	Info.Names = Conform->NameMap;
	const FString Root = InOuter->GetPathName();
	for (INT i = 0; i < Conform->ExportMap.Num(); i++)
		Info.ExportNames.AddItem(Conform->GetExportFullName(i, *Root));
	return Info;
	unguard;
}

// The load contexts an object is needed in: every one its exclusion flags
// do not rule out.
DWORD ContextFlagsOf(const UObject* Obj)
{
	DWORD Flags = 0;
	if (!(Obj->GetFlags() & RF_NoEditor))
		Flags |= RF_ForEditor;
	if (!(Obj->GetFlags() & RF_NoClient))
		Flags |= RF_ForClient;
	if (!(Obj->GetFlags() & RF_NoServer))
		Flags |= RF_ForServer;
	return Flags;
}

// Puts a name into the file's name table, needed in every context.
void MarkName(FName Name)
{
	Name.SetFlags(DWORD(RF_ExportTag) | RF_LoadContextFlags);
}

void UntagAll()
{
	const DWORD Tags = DWORD(RF_ImportTag) | RF_ExportTag | RF_LoadContextFlags;
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
		if (UObject* Obj = UObject::GetIndexedObject(i))
			Obj->ClearFlags(Tags);
	for (INT i = 0; i < FName::GetMaxNames(); i++)
		if (FNameEntry* Entry = FName::GetEntry(i))
			Entry->Flags &= ~Tags;
}

UBOOL IsOfficialSave()
{
	UBOOL Official = 0;
	return GConfig &&
	       GConfig->GetBool(TEXT("Packages"), TEXT("SavePackagesAsOfficial"), Official, TEXT("Official.ini")) &&
	       Official;
}

template <typename... A> void ShowProgress(const TCHAR* Key, const A&... Args)
{
	if (!GWarn)
		return;
	TCHAR Buf[LOGF_BUFFER_SIZE];
	appFormatChecked(Buf, LOGF_BUFFER_SIZE, LocalizeProgress(Key, TEXT("Core"), nullptr), Args...);
	GWarn->StatusUpdate(0, 0, Buf);
}

// The entry of an object in the saver's map; zero for none.
INT MappedIndex(ULinkerSave* Linker, UObject* Obj)
{
	return Obj && Obj->GetIndex() >= 0 && Obj->GetIndex() < Linker->ObjectIndices.Num()
	           ? Linker->ObjectIndices(Obj->GetIndex())
	           : 0;
}

// Writes the names' table: the names the save marked in global index order,
// the earlier file's names kept at their positions, the rest by descending
// reference count.
void BuildNameMap(ULinkerSave* Linker, const FConformInfo& Conform)
{
	guard(BuildNameMap);
	TArray<FName>& Map = Linker->NameMap;
	for (INT i = 0; i < FName::GetMaxNames(); i++)
		if (FNameEntry* Entry = FName::GetEntry(i))
			if (Entry->Flags & RF_ExportTag)
				Map.AddItem(FName(static_cast<EName>(i)));
	INT Fixed = 0;
	if (Conform.bValid)
	{
		Fixed = Conform.Names.Num();
		for (INT i = 0; i < Fixed; i++)
		{
			const FName Old = Conform.Names(i);
			// The earlier name is searched for only among the entries not
			// placed yet, so a name listed twice never moves a placed one.
			INT Found = INDEX_NONE;
			if (Old != NAME_None)
				for (INT j = i; j < Map.Num() && Found == INDEX_NONE; j++)
					if (Map(j) == Old)
						Found = j;
			if (i >= Map.Num())
				// The new save uses fewer names than the earlier file: the
				// earlier name keeps its place all the same.
				Map.AddItem(Old);
			else if (Found != INDEX_NONE)
			{
				const FName Displaced = Map(i);
				Map(i) = Map(Found);
				Map(Found) = Displaced;
			}
			else
			{
				Map.AddItem(Map(i));
				Map(i) = Old;
			}
		}
	}
	GTempSave = Linker;
	if (Map.Num() > Fixed)
		appQsort(&Map(Fixed), Map.Num() - Fixed, sizeof(FName), LinkerNameSort);
	unguard;
}

// Orders the export records as the earlier file had them; records of
// objects the earlier file lacked follow in their order.
void ConformExports(ULinkerSave* Linker, const FConformInfo& Conform)
{
	guard(ConformExports);
	TArray<FObjectExport> Copy = Linker->ExportMap;
	Linker->ExportMap.Empty();
	TMap<FString, INT> ByName;
	for (INT i = 0; i < Copy.Num(); i++)
		ByName.Set(*Copy(i)._Object->GetFullName(), i);
	TArray<BYTE> Used;
	Used.AddZeroed(Copy.Num());
	for (INT i = 0; i < Conform.ExportNames.Num(); i++)
	{
		const INT* Found = ByName.Find(Conform.ExportNames(i));
		if (Found && !Used(*Found))
		{
			Linker->ExportMap.AddItem(Copy(*Found));
			Used(*Found) = 1;
		}
		else
			Linker->ExportMap.AddItem(FObjectExport());
	}
	for (INT i = 0; i < Copy.Num(); i++)
		if (!Used(i))
			Linker->ExportMap.AddItem(Copy(i));
	unguard;
}

[[noreturn]] void FailSave(const FString& Text)
{
	appThrowf(TEXT("%s"), *Text);
}

// The referencers of a private import, for the report.
void ListReferencers(UObject* Import)
{
	guard(ListReferencers);
	FOutputDevice* Out = &appWarnDevice();
	Out->Logf(TEXT("Referencers of %s:"), *Import->GetFullName());
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
	{
		UObject* Obj = UObject::GetIndexedObject(i);
		if (!Obj || !(Obj->GetFlags() & RF_ExportTag))
			continue;
		FArchiveFindCulprit Finder(Import);
		Obj->Serialize(Finder);
		if (Finder.Hits > 0)
			Out->Logf(TEXT("   %s"), *Obj->GetFullName());
	}
	unguard;
}

// Everything from the creation of the file to the rewritten summary.
void WritePackage(ULinkerSave* Linker, UObject* InOuter, const TCHAR* Filename, const FConformInfo& Conform)
{
	guard(WritePackage);
	FArchive& Ar = *Linker;

	// Imports and reference counts.
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
	{
		UObject* Obj = UObject::GetIndexedObject(i);
		if (!Obj || !(Obj->GetFlags() & RF_ExportTag))
			continue;
		FArchiveSaveTagImports Tagger(Linker, Obj->GetFlags() & RF_LoadContextFlags);
		Obj->Serialize(Tagger);
		UObject* Class = Obj->GetClass();
		Tagger << Class;
	}
	UPackage* Transient = UObject::GetTransientPackage();
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
	{
		UObject* Obj = UObject::GetIndexedObject(i);
		if (Obj && (Obj->GetFlags() & RF_ImportTag) && Transient && (Obj == Transient || Obj->IsIn(Transient)))
			FailSave(appLocalizedErrorText(TEXT("TransientImport"), *Obj->GetFullName()));
	}

	// Names of the tables.
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
	{
		UObject* Obj = UObject::GetIndexedObject(i);
		if (!Obj || !(Obj->GetFlags() & (RF_ExportTag | RF_ImportTag)))
			continue;
		MarkName(Obj->GetFName());
		if (Obj->GetOuter())
			MarkName(Obj->GetOuter()->GetFName());
		if (Obj->GetFlags() & RF_ImportTag)
		{
			UObject* ClassPackage = Obj->GetClass()->GetOuter();
			if (!ClassPackage)
				FailSave(FString::Printf(TEXT("%s: the class of %s has no package"), Filename, *Obj->GetFullName()));
			MarkName(Obj->GetClass()->GetFName());
			MarkName(ClassPackage->GetFName());
			if (!(Obj->GetFlags() & RF_Public))
			{
				ListReferencers(Obj);
				FailSave(appLocalizedErrorText(TEXT("FailedSavePrivate"), Filename, *Obj->GetFullName()));
			}
			// What lies inside the package is saved in it or not at all,
			// except native objects that live only in memory: a loader
			// finds them there (a linked package's script side).
			const DWORD InMemory = RF_Public | RF_Native | RF_Temporary;
			if (Obj->IsIn(InOuter) && (Obj->GetFlags() & InMemory) != InMemory)
				FailSave(FString::Printf(TEXT("%s: %s lies inside %s but is not saved with it"), Filename,
				                         *Obj->GetFullName(), InOuter->GetName()));
		}
	}
	// Empty records of exports the earlier file had and the new one lacks
	// are named None.
	if (Conform.bValid && Conform.ExportNames.Num())
		MarkName(NAME_None);

	// The summary, written now to hold its place and again at the end.
	if (Conform.bValid)
	{
		GLog->Logf(TEXT("Conformal save, relative to: %s, Generation %i"), *Conform.Filename,
		           Conform.Generations.Num() + 1);
		Linker->Summary.Guid = Conform.Guid;
		Linker->Summary.Generations = Conform.Generations;
	}
	else
	{
		Linker->Summary.Guid = appCreateGuid();
		Linker->Summary.Generations.Empty();
	}
	Linker->Summary.Generations.AddItem(FGenerationInfo(0, 0));
	Ar << Linker->Summary;

	// Names.
	Linker->Summary.NameOffset = Linker->Tell();
	BuildNameMap(Linker, Conform);
	Linker->Summary.NameCount = Linker->NameMap.Num();
	for (INT i = 0; i < Linker->NameMap.Num(); i++)
	{
		FName Name = Linker->NameMap(i);
		FNameEntry* Entry = FName::GetEntry(Name.GetIndex());
		if (!Entry || Name.GetIndex() >= Linker->NameIndices.Num())
			FailSave(FString::Printf(TEXT("%s: the name %s was made during the save"), Filename, *Name));
		MarkName(Name);
		Ar << *Entry;
		Linker->NameIndices(Name.GetIndex()) = i;
	}

	// Imports.
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
	{
		UObject* Obj = UObject::GetIndexedObject(i);
		if (Obj && (Obj->GetFlags() & RF_ImportTag))
			new (Linker->ImportMap) FObjectImport(Obj);
	}
	Linker->Summary.ImportCount = Linker->ImportMap.Num();
	if (Linker->ImportMap.Num() > 1)
		appQsort(Linker->ImportMap.GetData(), Linker->ImportMap.Num(), sizeof(FObjectImport), LinkerImportSort);

	// Exports.
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
	{
		UObject* Obj = UObject::GetIndexedObject(i);
		if (Obj && (Obj->GetFlags() & RF_ExportTag))
			new (Linker->ExportMap) FObjectExport(Obj);
	}
	INT FixedExports = 0;
	if (Conform.bValid)
	{
		ConformExports(Linker, Conform);
		FixedExports = Conform.ExportNames.Num();
	}
	if (Linker->ExportMap.Num() - FixedExports > 1)
		appQsort(&Linker->ExportMap(FixedExports), Linker->ExportMap.Num() - FixedExports, sizeof(FObjectExport),
		         LinkerExportSort);
	Linker->Summary.ExportCount = Linker->ExportMap.Num();

	// The mappings.
	for (INT i = 0; i < Linker->ExportMap.Num(); i++)
		if (UObject* Obj = Linker->ExportMap(i)._Object)
			Linker->ObjectIndices(Obj->GetIndex()) = i + 1;
	for (INT i = 0; i < Linker->ImportMap.Num(); i++)
		Linker->ObjectIndices(Linker->ImportMap(i).XObject->GetIndex()) = -i - 1;

	// Object data.
	for (INT i = 0; i < Linker->ExportMap.Num(); i++)
	{
		FObjectExport& Export = Linker->ExportMap(i);
		UObject* Obj = Export._Object;
		if (!Obj)
			continue;
		if (Obj->GetClass() != UClass::StaticClass())
		{
			Export.ClassIndex = MappedIndex(Linker, Obj->GetClass());
			if (!Export.ClassIndex)
				FailSave(
				    FString::Printf(TEXT("%s: the class of %s is not in the file"), Filename, *Obj->GetFullName()));
		}
		if (Obj->IsA(UStruct::StaticClass()))
			if (UStruct* Super = static_cast<UStruct*>(Obj)->GetSuperStruct())
			{
				Export.SuperIndex = MappedIndex(Linker, Super);
				if (!Export.SuperIndex)
					FailSave(
					    FString::Printf(TEXT("%s: the super of %s is not in the file"), Filename, *Obj->GetFullName()));
			}
		if (Obj->GetOuter() != InOuter)
		{
			Export.PackageIndex = MappedIndex(Linker, Obj->GetOuter());
			if (!Obj->GetOuter()->IsIn(InOuter) || Export.PackageIndex <= 0)
				FailSave(
				    FString::Printf(TEXT("%s: the outer of %s is not saved with it"), Filename, *Obj->GetFullName()));
		}
		Export.SerialOffset = Linker->Tell();
		Obj->ClearFlags(RF_SerializeRouted);
		Obj->Serialize(Ar);
		if (!(Obj->GetFlags() & RF_SerializeRouted))
			GError->Logf(TEXT("%s failed to route Serialize"), *Obj->GetFullName());
		Export.SerialSize = Linker->Tell() - Export.SerialOffset;
		if (Linker->IsError())
			FailSave(FString::Printf(TEXT("%s: writing %s failed"), Filename, *Obj->GetFullName()));
	}

	// The import table.
	Linker->Summary.ImportOffset = Linker->Tell();
	for (INT i = 0; i < Linker->ImportMap.Num(); i++)
	{
		FObjectImport& Import = Linker->ImportMap(i);
		if (UObject* Outer = Import.XObject->GetOuter())
		{
			Import.PackageIndex = MappedIndex(Linker, Outer);
			if (Outer->IsIn(InOuter) || Import.PackageIndex >= 0)
				FailSave(FString::Printf(TEXT("%s: the outer of import %s is not an import"), Filename,
				                         *Import.XObject->GetFullName()));
		}
		Ar << Import;
	}

	// The export table.
	Linker->Summary.ExportOffset = Linker->Tell();
	for (INT i = 0; i < Linker->ExportMap.Num(); i++)
		Ar << Linker->ExportMap(i);

	// The final summary.
	ShowProgress(TEXT("Closing"));
	FGenerationInfo& Last = Linker->Summary.Generations.Last();
	Last.ExportCount = Linker->Summary.ExportCount;
	Last.NameCount = Linker->Summary.NameCount;
	Linker->Seek(0);
	Ar << Linker->Summary;
	if (Linker->IsError())
		FailSave(FString::Printf(TEXT("%s: writing the file failed"), Filename));
	if (!Linker->CloseFile())
		FailSave(appLocalizedErrorText(TEXT("SaveWarning"), Filename));
	unguard;
}
} // namespace

/*-----------------------------------------------------------------------------
    Table comparisons.
-----------------------------------------------------------------------------*/

namespace
{
// Descending count, then ascending global index: a strict total order.
INT CompareCounts(INT CountA, INT IndexA, INT CountB, INT IndexB)
{
	if (CountA != CountB)
		return CountB > CountA ? 1 : -1;
	return IndexA == IndexB ? 0 : (IndexA < IndexB ? -1 : 1);
}

INT ObjectCount(const UObject* Obj)
{
	return Obj ? MappedIndex(GTempSave, const_cast<UObject*>(Obj)) : 0;
}
} // namespace

INT LinkerNameSort(const void* A, const void* B)
{
	const INT IA = static_cast<const FName*>(A)->GetIndex();
	const INT IB = static_cast<const FName*>(B)->GetIndex();
	const TArray<INT>& Counts = GTempSave->NameIndices;
	const INT CA = IA >= 0 && IA < Counts.Num() ? Counts(IA) : 0;
	const INT CB = IB >= 0 && IB < Counts.Num() ? Counts(IB) : 0;
	return CompareCounts(CA, IA, CB, IB);
}

INT LinkerImportSort(const void* A, const void* B)
{
	const UObject* OA = static_cast<const FObjectImport*>(A)->XObject;
	const UObject* OB = static_cast<const FObjectImport*>(B)->XObject;
	return CompareCounts(ObjectCount(OA), OA ? OA->GetIndex() : -1, ObjectCount(OB), OB ? OB->GetIndex() : -1);
}

INT LinkerExportSort(const void* A, const void* B)
{
	const UObject* OA = static_cast<const FObjectExport*>(A)->_Object;
	const UObject* OB = static_cast<const FObjectExport*>(B)->_Object;
	return CompareCounts(ObjectCount(OA), OA ? OA->GetIndex() : -1, ObjectCount(OB), OB ? OB->GetIndex() : -1);
}

/*-----------------------------------------------------------------------------
    Tagging archives.
-----------------------------------------------------------------------------*/

FArchiveSaveTagExports::FArchiveSaveTagExports(UObject* InOuter) : Outer(InOuter)
{
	Saving = 1;
	Persistent = 1;
}

FArchive& FArchiveSaveTagExports::operator<<(UObject*& Obj)
{
	guard(FArchiveSaveTagExports << UObject);
	if (!Obj || !Obj->IsIn(Outer) || (Obj->GetFlags() & (RF_ExportTag | RF_Temporary)))
		return *this;
	Obj->SetFlags(RF_ExportTag | ContextFlagsOf(Obj));
	UObject* Class = Obj->GetClass();
	UObject* ObjOuter = Obj->GetOuter();
	*this << Class;
	*this << ObjOuter;
	Pending.AddItem(Obj);
	return *this;
	unguard;
}

void FArchiveSaveTagExports::ProcessPending()
{
	guard(FArchiveSaveTagExports::ProcessPending);
	while (Pending.Num())
	{
		UObject* Obj = Pending.Pop();
		Obj->Serialize(*this);
	}
	unguard;
}

FArchiveSaveTagImports::FArchiveSaveTagImports(ULinkerSave* InLinker, DWORD InContextFlags)
    : Linker(InLinker), ContextFlags(InContextFlags)
{
	Saving = 1;
	Persistent = 1;
}

FArchive& FArchiveSaveTagImports::operator<<(UObject*& Obj)
{
	guard(FArchiveSaveTagImports << UObject);
	INT Depth = 0;
	for (UObject* Cur = Obj; Cur; Cur = Cur->GetOuter())
	{
		if (Cur->IsPendingKill() || (Cur->GetFlags() & (RF_Temporary | RF_Public)) == RF_Temporary)
			return *this;
		const INT Index = Cur->GetIndex();
		if (Index < 0 || Index >= Linker->ObjectIndices.Num())
			appThrowf(TEXT("%s: %s was made during the save"), *Linker->Filename, *Cur->GetFullName());
		Linker->ObjectIndices(Index)++;
		if (Cur->GetFlags() & RF_ExportTag)
			return *this;
		// Its outers are imports too.
		Cur->SetFlags(RF_ImportTag | ContextFlagsOf(Cur));
		if (++Depth > 1024)
			appThrowf(TEXT("%s: the outers of %s loop"), *Linker->Filename, *Obj->GetFullName());
	}
	return *this;
	unguard;
}

FArchive& FArchiveSaveTagImports::operator<<(FName& Name)
{
	guard(FArchiveSaveTagImports << FName);
	const INT Index = Name.GetIndex();
	if (!FName::GetEntry(Index) || Index >= Linker->NameIndices.Num())
		appThrowf(TEXT("%s: the name %s was made during the save"), *Linker->Filename, *Name);
	Name.SetFlags(RF_ExportTag | ContextFlags);
	Linker->NameIndices(Index)++;
	return *this;
	unguard;
}

/*-----------------------------------------------------------------------------
    Saving and deleting packages.
-----------------------------------------------------------------------------*/

UBOOL UObject::SavePackage(UObject* InOuter, UObject* Base, DWORD TopLevelFlags, const TCHAR* Filename,
                           FOutputDevice* Error, ULinkerLoad* Conform)
{
	guard(UObject::SavePackage);
	check(InOuter);
	check(Filename);
	const DWORD StartCycles = appCycles();
	FOutputDevice* ErrorOut = Error ? Error : &appWarnDevice();

	if (InOuter->IsA(UPackage::StaticClass()))
	{
		UPackage* Pkg = static_cast<UPackage*>(InOuter);
		Pkg->PackageFlags |= PKG_Downloadable;
		if (IsOfficialSave())
			Pkg->PackageFlags |= PKG_Official;
	}
	ShowProgress(TEXT("Saving"), Filename);

	// The earlier file's tables are read before the loaders close.
	const FConformInfo ConformInfo = TakeConformInfo(Conform, InOuter);
	Conform = nullptr;
	ResetLoaders(InOuter, 0, 1);

	UntagAll();
	FArchiveSaveTagExports ExportTagger(InOuter);
	if (Base)
	{
		UObject* BaseRef = Base;
		ExportTagger << BaseRef;
		ExportTagger.ProcessPending();
	}
	for (INT i = 0; i < GetObjectTableSize(); i++)
	{
		UObject* Obj = GetIndexedObject(i);
		if (Obj && (Obj->GetFlags() & TopLevelFlags) && Obj->IsIn(InOuter))
		{
			ExportTagger << Obj;
			ExportTagger.ProcessPending();
		}
	}

	UBOOL Success = 0;
	ULinkerSave* Linker = nullptr;
	try
	{
		Linker = static_cast<ULinkerSave*>(StaticConstructObject(ULinkerSave::StaticClass(), GetTransientPackage()));
		Linker->Open(InOuter, Filename);
		WritePackage(Linker, InOuter, Filename, ConformInfo);
		Success = 1;
	}
	catch (FLoadError& Err)
	{
		ErrorOut->Logf(NAME_Warning, TEXT("%s"), *Err);
	}
	GTempSave = nullptr;
	if (Linker)
	{
		// Destroying a saver whose file is still open discards the file.
		Linker->ConditionalDestroy();
		delete Linker;
	}
	const DWORD Cycles = appCyclesSince(StartCycles);
	GLog->Logf(NAME_Log, TEXT("Save=%f"), static_cast<DOUBLE>(Cycles) * GSecondsPerCycle * 1000.0);
	if (Success)
		GLog->Logf(NAME_Log, TEXT("Saved '%s'"), Filename);
	return Success;
	unguard;
}

UBOOL UObject::DeletePackage(const TCHAR* Filename)
{
	guard(UObject::DeletePackage);
	check(Filename);
	if (UObject* Pkg = LoadPackage(nullptr, Filename, 0))
		ResetLoaders(Pkg, 0, 1);
	return GFileManager->Delete(Filename, 0, 0);
	unguard;
}
