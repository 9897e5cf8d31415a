// Object loading: load transactions, loading objects, classes and
// packages, finding and opening package loaders, closing them, and the one
// report of load errors.
//
// A load that fails leaves nothing half-made: when the outermost
// transaction ends in an error, every object its loaders made is destroyed
// and every loader it opened is closed, and the error is reported as the
// caller's load flags say. Errors that the data causes while objects are
// read or post-loaded are such load errors too, never fatal ones.
#include "ZrChar.h"
#include "ZrCoreClasses.h"
#include "ZrError.h"
#include "ZrLinker.h"
#include "ZrLoadImages.h"
#include "ZrLocalize.h"
#include "ZrMap.h"
#include "ZrObjBas.h"
#include "ZrOutputDevice.h"
#include "ZrPackageFind.h"
#include "ZrScriptCalls.h"
#include "ZrScriptCore.h"

#include <algorithm>

INT UObject::GImportCount = 0;
TArray<UObject*> GLoadTransactionObjects;
TArray<UObject*> GLoadTransactionReplaced;

namespace
{
// Loaders opened inside the open load transaction.
TArray<ULinkerLoad*> GLoadTransactionLoaders;

// Destroyed whole first: a destructor no longer reaches the loader's own
// Destroy.
void DestroyLoader(ULinkerLoad* L)
{
	L->ConditionalDestroy();
	delete L;
}

UBOOL IsLiveObject(UObject* Obj, INT Index)
{
	return Index >= 0 && Index < UObject::GetObjectTableSize() && UObject::GetIndexedObject(Index) == Obj;
}

// Clears every binding of an import to an object that is not native.
void DissociateImports()
{
	for (INT i = 0; i < UObject::GObjLoaders.Num(); i++)
	{
		ULinkerLoad* L = UObject::GObjLoaders(i);
		for (INT j = 0; j < L->ImportMap.Num(); j++)
		{
			FObjectImport& I = L->ImportMap(j);
			if (I.XObject && !(I.XObject->GetFlags() & RF_Native))
				I.XObject = nullptr;
		}
	}
}

// A loader's error marks, reached the way a derived archive may.
struct FLoaderErrorMarks : public FArchive
{
	static constexpr UBOOL FArchive::*Marks[2] = {&FLoaderErrorMarks::Error, &FLoaderErrorMarks::CriticalError};
};

// Undoes a failed outermost transaction: destroys the objects its loaders
// made (instances before their classes: the reverse of creation), then
// closes the loaders it opened.
void PurgeFailedLoad()
{
	guard(PurgeFailedLoad);
	UObject::GObjLoaded.Empty();
	DissociateImports();
	// Imports of other loaders bound to a loader that goes are bound afresh
	// the next time.
	for (INT i = 0; i < UObject::GObjLoaders.Num(); i++)
	{
		ULinkerLoad* L = UObject::GObjLoaders(i);
		for (INT j = 0; j < L->ImportMap.Num(); j++)
		{
			FObjectImport& I = L->ImportMap(j);
			if (I.SourceLinker && GLoadTransactionLoaders.FindItemIndex(I.SourceLinker) != INDEX_NONE)
			{
				I.SourceLinker = nullptr;
				I.SourceIndex = INDEX_NONE;
			}
		}
	}
	TArray<UObject*> Objects = GLoadTransactionObjects;
	TMap<UObject*, UBOOL> Replaced;
	for (INT i = 0; i < GLoadTransactionReplaced.Num(); i++)
		Replaced.Set(GLoadTransactionReplaced(i), 1);
	GLoadTransactionObjects.Empty();
	GLoadTransactionReplaced.Empty();
	TArray<INT> Indices;
	for (INT i = 0; i < Objects.Num(); i++)
		Indices.AddItem(Objects(i)->GetIndex());
	// Objects that were replaced in place keep their slot and get their old
	// state back (native ones replaced without an image just stay). A
	// native mark that the package gave a new object keeps nothing: it
	// would outlive its outer and class. Fates are looked up by object, so
	// a large failed load is undone in time linear in its objects.
	TArray<UObject*> Doomed;
	TArray<UObject*> Restored;
	TMap<UObject*, UBOOL> Decided;
	for (INT i = Objects.Num() - 1; i >= 0; i--)
	{
		UObject* Obj = Objects(i);
		if (!IsLiveObject(Obj, Indices(i)) || Decided.Find(Obj))
			continue;
		const UBOOL bReplaced = Replaced.Find(Obj) != nullptr;
		// What was replaced in place gets its old state back.
		if (bReplaced && appHasLoadImage(Obj))
		{
			Restored.AddItem(Obj);
			Decided.Set(Obj, 1);
			continue;
		}
		if ((Obj->GetFlags() & RF_Native) && bReplaced)
			continue;
		Doomed.AddItem(Obj);
		Decided.Set(Obj, 1);
	}
	// A native class kept without an image may still chain in fields of the
	// failed load.
	for (INT i = 0; i < Objects.Num(); i++)
		if (!Decided.Find(Objects(i)) && IsLiveObject(Objects(i), Indices(i)) &&
		    Objects(i)->IsA(UClass::StaticClass()))
			static_cast<UClass*>(Objects(i))->ResetAfterFailedLoad();
	// Everything the load made or changed is destroyed while all of it is
	// still whole; then the replaced built-in objects get their old state
	// back, and the rest is freed.
	for (INT i = 0; i < Doomed.Num(); i++)
		Doomed(i)->ConditionalDestroy();
	for (INT i = 0; i < Restored.Num(); i++)
		Restored(i)->ConditionalDestroy();
	appRestoreLoadImages();
	for (INT i = 0; i < Doomed.Num(); i++)
		delete Doomed(i);
	GNull->Logf(NAME_DevLoad, TEXT("Purged %i objects of a failed load"), Doomed.Num());

	TArray<ULinkerLoad*> Loaders = GLoadTransactionLoaders;
	GLoadTransactionLoaders.Empty();
	// A loader opened before the transaction stays open: its refusal is
	// undone with the objects, so that the next load reads its data afresh
	// (and meets the same fault again) instead of reading nothing.
	for (INT i = 0; i < UObject::GObjLoaders.Num(); i++)
		if (Loaders.FindItemIndex(UObject::GObjLoaders(i)) == INDEX_NONE)
			for (UBOOL FArchive::*Mark : FLoaderErrorMarks::Marks)
				static_cast<FArchive*>(UObject::GObjLoaders(i))->*Mark = 0;
	for (INT i = Loaders.Num() - 1; i >= 0; i--)
	{
		ULinkerLoad* L = Loaders(i);
		// Still an object (a failed opening deleted it already)?
		INT Slot = INDEX_NONE;
		for (INT k = 0; k < UObject::GetObjectTableSize() && Slot == INDEX_NONE; k++)
			if (UObject::GetIndexedObject(k) == L)
				Slot = k;
		if (Slot != INDEX_NONE)
			DestroyLoader(L);
	}
	UObject::GImportCount = 0;
	unguard;
}

// The package name a file name stands for: no directories, cut at the
// first ".".
FString PackageNameOfFile(const TCHAR* Filename)
{
	FString Name = FString(Filename).Left(255);
	const TCHAR* Start = *Name;
	for (const TCHAR* S = *Name; *S; S++)
		if (*S == '/' || *S == ':' || *S == '\\')
			Start = S + 1;
	FString Base(Start);
	if (const TCHAR* Dot = appStrchr(*Base, '.'))
		Base = Base.Left(static_cast<INT>(Dot - *Base));
	return Base;
}

// The loaded-object order of a transaction: per loader, in file order.
struct FLoadOrder
{
	bool operator()(UObject* A, UObject* B) const
	{
		ULinkerLoad* LA = A->GetLinker();
		ULinkerLoad* LB = B->GetLinker();
		const INT KA = LA ? LA->GetIndex() : -1, KB = LB ? LB->GetIndex() : -1;
		if (KA != KB)
			return KA < KB;
		if (!LA)
			return false;
		const INT IA = A->GetLinkerIndex(), IB = B->GetLinkerIndex();
		const INT OA = IA >= 0 && IA < LA->ExportMap.Num() ? LA->ExportMap(IA).SerialOffset : 0;
		const INT OB = IB >= 0 && IB < LB->ExportMap.Num() ? LB->ExportMap(IB).SerialOffset : 0;
		return OA < OB;
	}
};
} // namespace

/*-----------------------------------------------------------------------------
    Linked packages.
-----------------------------------------------------------------------------*/

namespace
{
TArray<FString>& LinkedPackages()
{
	static TArray<FString> Names;
	if (!Names.Num())
		Names.AddItem(FString(TEXT("Core")));
	return Names;
}
} // namespace

void appRegisterLinkedPackage(const TCHAR* PackageName)
{
	TArray<FString>& Names = LinkedPackages();
	for (INT i = 0; i < Names.Num(); i++)
		if (appStricmp(*Names(i), PackageName) == 0)
			return;
	Names.AddItem(FString(PackageName));
}

UBOOL appIsLinkedPackage(FName PackageName)
{
	TArray<FString>& Names = LinkedPackages();
	for (INT i = 0; i < Names.Num(); i++)
		if (appStricmp(*Names(i), *PackageName) == 0)
			return 1;
	return 0;
}

/*-----------------------------------------------------------------------------
    Load transactions.
-----------------------------------------------------------------------------*/

void UObject::BeginLoad()
{
	guard(UObject::BeginLoad);
	if (++GObjBeginLoadCount == 1)
	{
		check(GAutoRegister == nullptr);
		for (INT i = 0; i < GObjLoaders.Num(); i++)
			check(GObjLoaders(i)->Success != 0);
	}
	unguard;
}

void UObject::EndLoad()
{
	guard(UObject::EndLoad);
	check(GObjBeginLoadCount > 0);
	if (--GObjBeginLoadCount > 0)
		return;
	try
	{
		TArray<UObject*> Loaded;
		for (;;)
		{
			while (GObjLoaded.Num())
			{
				for (INT i = 0; i < GObjLoaded.Num(); i++)
					Loaded.AddItem(GObjLoaded(i));
				GObjLoaded.Empty();
				std::stable_sort(Loaded.GetData(), Loaded.GetData() + Loaded.Num(), FLoadOrder());
				for (INT i = 0; i < Loaded.Num(); i++)
				{
					UObject* Obj = Loaded(i);
					if (Obj->GetFlags() & RF_NeedLoad)
					{
						check(Obj->GetLinker());
						Obj->GetLinker()->Preload(Obj);
					}
				}
			}
			// Loaded code runs only once the verifier has passed it.
			for (INT i = 0; i < Loaded.Num(); i++)
			{
				UObject* Obj = Loaded(i);
				if (Obj->IsA(UStruct::StaticClass()) && !(Obj->GetFlags() & RF_NeedLoad) &&
				    (Obj->GetFlags() & RF_NeedPostLoad))
				{
					FString Why;
					if (!VerifyScript(static_cast<UStruct*>(Obj), &Why))
					{
						// A downloaded package whose code is refused can
						// never load: it leaves the cache, so that the next
						// connect fetches it again instead of failing.
						if (ULinkerLoad* Linker = Obj->GetLinker())
							appForgetCachedPackage(*Linker->Filename);
						appThrowf(TEXT("%s: bad script code: %s"), *Obj->GetFullName(), *Why);
					}
				}
			}
			for (INT i = 0; i < Loaded.Num(); i++)
				Loaded(i)->ConditionalPostLoad();
			if (!GObjLoaded.Num())
				break;
		}
		if (GImportCount)
			DissociateImports();
		GImportCount = 0;
		appFreeLoadImages();
		GLoadTransactionObjects.Empty();
		GLoadTransactionReplaced.Empty();
		GLoadTransactionLoaders.Empty();
		ZrReportUnboundNatives();
	}
	catch (FLoadError&)
	{
		ZrReportUnboundNatives();
		PurgeFailedLoad();
		throw;
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Errors.
-----------------------------------------------------------------------------*/

void UObject::SafeLoadError(DWORD LoadFlags, const TCHAR* Error, const TCHAR* Message)
{
	guard(UObject::SafeLoadError);
	if (!(LoadFlags & LF_Quiet))
		GLog->Log(NAME_Warning, Message);
	if (LoadFlags & LF_Throw)
		appThrowf(TEXT("%s"), Error);
	if (LoadFlags & LF_Fatal)
		GError->Log(Message);
	else if (!(LoadFlags & LF_NoWarning))
		appWarnDevice().Log(Message);
	unguard;
}

/*-----------------------------------------------------------------------------
    Loaders.
-----------------------------------------------------------------------------*/

ULinkerLoad* UObject::GetPackageLinker(UObject* InOuter, const TCHAR* InFilename, DWORD LoadFlags, UPackageMap* Sandbox,
                                       FGuid* CompatibleGuid, INT Generation)
{
	guard(UObject::GetPackageLinker);
	check(GObjBeginLoadCount);
	ULinkerLoad* Result = nullptr;
	if (InOuter)
		for (INT i = 0; i < GObjLoaders.Num() && !Result; i++)
			if (GObjLoaders(i)->LinkerRoot == InOuter)
				Result = GObjLoaders(i);
	try
	{
		TCHAR NewFilename[256] = {0};
		if (!Result)
		{
			if (!InFilename)
			{
				if (!InOuter)
					appThrowLocalized(TEXT("PackageResolveFailed"));
				// A package name from a file or a peer: a bare name only.
				if (!appFindUntrustedPackageFile(InOuter->GetName(), CompatibleGuid, NewFilename,
				                                 ARRAY_COUNT(NewFilename), Generation))
				{
					if ((LoadFlags & LF_AllowNative) && InOuter->IsA(UPackage::StaticClass()) &&
					    static_cast<UPackage*>(InOuter)->DllHandle)
						return nullptr;
					appThrowLocalized(TEXT("PackageNotFound"), InOuter->GetName());
				}
			}
			else
			{
				if (!appFindPackageFile(InFilename, CompatibleGuid, NewFilename, ARRAY_COUNT(NewFilename), Generation))
					appThrowLocalized(TEXT("FileNotFound"), InFilename);
				const FString PkgName = PackageNameOfFile(InFilename);
				UPackage* FilePkg = PkgName.Len() ? CreatePackage(nullptr, *PkgName) : nullptr;
				if (InOuter && InOuter != FilePkg)
				{
					GLog->Logf(TEXT("New File, Existing Package (%s, %s)"), *InOuter->GetFullName(),
					           *GetFullNameSafe(FilePkg));
					ResetLoaders(InOuter, 0, 1);
				}
				else if (!InOuter)
				{
					if (!FilePkg)
						appThrowLocalized(TEXT("FilenameToPackage"), InFilename);
					InOuter = FilePkg;
					for (INT i = 0; i < GObjLoaders.Num() && !Result; i++)
						if (GObjLoaders(i)->LinkerRoot == InOuter)
							Result = GObjLoaders(i);
				}
			}
		}
		if (Sandbox)
		{
			// The network package map's check of the package belongs to the
			// network code; a package map given here accepts every package.
		}
		if (!Result)
		{
			ULinkerLoad* L =
			    static_cast<ULinkerLoad*>(StaticConstructObject(ULinkerLoad::StaticClass(), GetTransientPackage()));
			try
			{
				L->Open(InOuter, NewFilename, LoadFlags);
			}
			catch (...)
			{
				DestroyLoader(L);
				throw;
			}
			GLoadTransactionLoaders.AddItem(L);
			Result = L;
		}
		if (CompatibleGuid && !(Result->Summary.Guid == *CompatibleGuid))
			appThrowLocalized(TEXT("PackageVersion"), InOuter->GetName());
	}
	catch (FLoadError& Error)
	{
		const FString Name = InFilename ? FString(InFilename)
		                     : InOuter  ? FString(InOuter->GetName())
		                                : FString(TEXT("NULL"));
		const FString Message = appLocalizedErrorText(TEXT("FailedLoad"), *Name, *Error);
		SafeLoadError(LoadFlags, *Error, *Message);
		return nullptr;
	}
	return Result;
	unguard;
}

void UObject::VerifyLinker(ULinkerLoad* Linker)
{
	Linker->Verify();
}

void UObject::ResetLoaders(UObject* Pkg, UBOOL DynamicOnly, UBOOL ForceLazyLoad)
{
	guard(UObject::ResetLoaders);
	for (INT i = GObjLoaders.Num() - 1; i >= 0; i--)
	{
		ULinkerLoad* L = GObjLoaders(i);
		if (Pkg && L->LinkerRoot != Pkg)
		{
			for (INT j = 0; j < L->ImportMap.Num(); j++)
			{
				FObjectImport& I = L->ImportMap(j);
				if (I.SourceLinker && I.SourceLinker->LinkerRoot == Pkg)
				{
					I.SourceLinker = nullptr;
					I.SourceIndex = INDEX_NONE;
				}
			}
		}
		else if (DynamicOnly)
		{
			for (INT j = 0; j < L->ExportMap.Num(); j++)
				if (UObject* Obj = L->ExportMap(j)._Object)
					if (!(Obj->GetClass()->ClassFlags & 0x80))
						L->DetachExport(j);
		}
		else if (ForceLazyLoad)
		{
			L->DetachAllLazyLoaders(1);
		}
	}
	if (!DynamicOnly)
	{
		for (INT i = GObjLoaders.Num() - 1; i >= 0; i--)
		{
			if (i >= GObjLoaders.Num())
				continue;
			ULinkerLoad* L = GObjLoaders(i);
			if (!Pkg || L->LinkerRoot == Pkg)
			{
				GLoadTransactionLoaders.RemoveItem(L);
				DestroyLoader(L);
			}
		}
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Loading.
-----------------------------------------------------------------------------*/

UObject* UObject::StaticLoadObject(UClass* ObjectClass, UObject* InOuter, const TCHAR* InName, const TCHAR* Filename,
                                   DWORD LoadFlags, UPackageMap* Sandbox, UBOOL* Exists)
{
	guard(UObject::StaticLoadObject);
	check(ObjectClass);
	check(InName);
	GLog->Logf(NAME_DevLoad, TEXT("Loading object '%s'  class '%s'"), InName, ObjectClass->GetName());
	if (Exists)
		*Exists = 0;
	UObject* Result = nullptr;
	UBOOL Ended = 0;
	BeginLoad();
	try
	{
		ResolveName(InOuter, InName, 1, 1);
		UObject* TopOuter = InOuter;
		while (TopOuter && TopOuter->GetOuter())
			TopOuter = TopOuter->GetOuter();
		UBOOL Found = 0;
		if (!(LoadFlags & LF_NoFiles))
		{
			ULinkerLoad* Linker =
			    GetPackageLinker(TopOuter, Filename, LoadFlags | LF_Throw | LF_AllowNative, Sandbox, nullptr, 0);
			if (Linker)
				Result = Linker->Create(ObjectClass, FName(InName), LoadFlags, 0, &Found);
		}
		if (!Result && !Found)
		{
			Result = StaticFindObject(ObjectClass, InOuter, InName);
			Found = Result != nullptr;
		}
		if (!Found)
			appThrowLocalized(TEXT("ObjectNotFound"), ObjectClass->GetName(), *GetPathNameSafe(InOuter), InName);
		if (Exists)
			*Exists = 1;
		Ended = 1;
		EndLoad();
	}
	catch (FLoadError& Error)
	{
		if (!Ended)
		{
			Ended = 1;
			try
			{
				// An error closes the transaction: the outermost one purges
				// what the load made.
				if (GObjBeginLoadCount == 1)
				{
					GObjBeginLoadCount = 0;
					PurgeFailedLoad();
				}
				else
				{
					GObjBeginLoadCount--;
				}
			}
			catch (FLoadError&)
			{
			}
		}
		if (InOuter && !(LoadFlags & LF_NoRemap) && !Filename && GObjPackageRemap)
		{
			TArray<FName> Remaps;
			GObjPackageRemap->MultiFind(InOuter->GetFName(), Remaps);
			for (INT i = 0; i < Remaps.Num(); i++)
			{
				UPackage* Pkg = CreatePackage(nullptr, *Remaps(i));
				if (UObject* Remapped =
				        StaticLoadObject(ObjectClass, Pkg, InName, nullptr, LoadFlags | LF_NoRemap, Sandbox, Exists))
					return Remapped;
			}
		}
		const FString Message = appLocalizedErrorText(TEXT("FailedLoadObject"), ObjectClass->GetName(),
		                                        *GetPathNameSafe(InOuter), InName, *Error);
		SafeLoadError(LoadFlags, *Error, *Message);
		return nullptr;
	}
	return Result;
	unguard;
}

UClass* UObject::StaticLoadClass(UClass* BaseClass, UObject* InOuter, const TCHAR* InName, const TCHAR* Filename,
                                 DWORD LoadFlags, UPackageMap* Sandbox)
{
	guard(UObject::StaticLoadClass);
	check(BaseClass);
	try
	{
		UObject* Obj =
		    StaticLoadObject(UClass::StaticClass(), InOuter, InName, Filename, LoadFlags | LF_Throw, Sandbox);
		UClass* Class = static_cast<UClass*>(Obj);
		if (Class && !Class->IsChildOf(BaseClass))
			appThrowLocalized(TEXT("LoadClassMismatch"), *Class->GetFullName(), *BaseClass->GetFullName());
		return Class;
	}
	catch (FLoadError& Error)
	{
		SafeLoadError(LoadFlags, *Error, *Error);
		return nullptr;
	}
	unguard;
}

UObject* UObject::LoadPackage(UObject* InOuter, const TCHAR* Filename, DWORD LoadFlags)
{
	guard(UObject::LoadPackage);
	if (Filename && !*Filename)
		return nullptr;
	FString Name;
	if (!Filename)
	{
		if (!InOuter)
			return nullptr;
		Name = InOuter->GetName();
		Filename = *Name;
	}
	UObject* Result = nullptr;
	UBOOL Ended = 0;
	BeginLoad();
	try
	{
		ULinkerLoad* Linker = GetPackageLinker(InOuter, Filename, LoadFlags | LF_Throw, nullptr, nullptr, 0);
		if (!Linker)
		{
			Ended = 1;
			EndLoad();
			return nullptr;
		}
		if (!(LoadFlags & LF_VerifyOnly))
			Linker->LoadAllObjects();
		Result = Linker->LinkerRoot;
		Ended = 1;
		EndLoad();
	}
	catch (FLoadError& Error)
	{
		if (!Ended)
		{
			if (GObjBeginLoadCount == 1)
			{
				GObjBeginLoadCount = 0;
				PurgeFailedLoad();
			}
			else
			{
				GObjBeginLoadCount--;
			}
		}
		const FString Message = appLocalizedErrorText(TEXT("FailedLoadPackage"), *Error);
		SafeLoadError(LoadFlags, *Error, *Message);
		return nullptr;
	}
	return Result;
	unguard;
}
