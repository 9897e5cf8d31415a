// Saved data objects: the game info's natives that keep objects of script
// classes in packages of their own, saved as "<Name>.qvx" in the per-user
// Saves folder, and the manifest that lists those packages.
//
// Data packages are found only here: a package named by script is looked up
// among the data packages in memory, else loaded from the Saves folder by
// its file name, never through the package search paths, so a saved file
// cannot stand in for a package a map imports, and no other package (a
// map, "Engine") is ever changed or saved by these natives. A saved file
// that holds classes or functions is refused: data packages hold data.
#include "ZrActor.h"
#include "ZrActorNatives.h"
#include "ZrIteratorLoop.h"
#include "ZrLevel.h"

namespace
{
enum : INT
{
	// The longest package name script may give.
	MaxDataPackageName = 64,
	// A data object is public and kept as a top-level object of its package.
	DATAOBJECT_Flags = RF_Public | RF_KeepUnreferenced,
};

const TCHAR* const SavesFolder = TEXT("../Saves");

// The names of the data packages made or loaded here (case ignored).
TArray<FString>& DataPackageNames()
{
	static TArray<FString> Names;
	return Names;
}

UBOOL IsDataPackageName(const FString& Name)
{
	const TArray<FString>& Names = DataPackageNames();
	for (INT i = 0; i < Names.Num(); i++)
		if (appStricmp(*Names(i), *Name) == 0)
			return 1;
	return 0;
}

void NoteDataPackage(const FString& Name)
{
	if (!IsDataPackageName(Name))
		DataPackageNames().AddItem(Name);
}

// Exports of these classes make a package code, not data.
UBOOL IsCodeClassName(FName ClassName)
{
	static const TCHAR* const Code[] = {TEXT("Class"), TEXT("Function"), TEXT("State"), TEXT("Struct"),
	                                    TEXT("Enum"),  TEXT("Const"),    TEXT("TextBuffer")};
	for (const TCHAR* C : Code)
		if (appStricmp(*ClassName, C) == 0)
			return 1;
	return 0;
}

// Takes Package out of the way of later lookups: its loaders detached and
// the object renamed into the transient package.
void Discard(UObject* Package)
{
	UObject::ResetLoaders(Package, 0, 0);
	Package->Rename(*UObject::MakeUniqueObjectName(UObject::GetTransientPackage(), Package->GetClass()),
	                UObject::GetTransientPackage());
}

// Loads the saved file of Name, refusing one that exports code.
UPackage* LoadSavedPackage(const FString& Name)
{
	guard(LoadSavedPackage);
	const FString File = appDataPackageFilename(Name);
	if (GFileManager->FileSize(*File) <= 0)
		return nullptr;
	UObject* Root = UObject::LoadPackage(nullptr, *File, LF_Quiet | LF_NoWarning | LF_VerifyOnly);
	UPackage* Package = Cast<UPackage>(Root);
	ULinkerLoad* Linker = nullptr;
	for (INT i = 0; Package && !Linker && i < UObject::GetLoaderCount(); i++)
		if (UObject::GetLoader(i)->LinkerRoot == Package)
			Linker = UObject::GetLoader(i);
	if (!Package || !Linker || appStricmp(Package->GetName(), *Name) != 0)
	{
		if (Root)
			Discard(Root);
		return nullptr;
	}
	for (INT i = 0; i < Linker->ExportMap.Num(); i++)
		if (IsCodeClassName(Linker->GetExportClassName(i)))
		{
			GLog->Logf(NAME_Warning, TEXT("Saved data package %s holds code (%s); refused"), *Name,
			           *Linker->GetExportClassName(i));
			Discard(Package);
			return nullptr;
		}
	NoteDataPackage(Name);
	UObject::LoadPackage(Package, *File, LF_Quiet | LF_NoWarning);
	return Package;
	unguard;
}

// Whether the object's class is Class or below it (any class when none).
UBOOL IsOfClass(UObject* Object, UClass* Class)
{
	return Object && (!Class || Object->IsA(Class));
}

// The data object of that name directly inside Package, of Class.
UObject* FindDataObject(UPackage* Package, UClass* Class, const FString& ObjectName)
{
	if (!Package || !ObjectName.Len())
		return nullptr;
	UObject* Object = UObject::StaticFindObject(UObject::StaticClass(), Package, *ObjectName);
	if (!Object || Object->GetOuter() != Package || !IsOfClass(Object, Class))
		return nullptr;
	return Object;
}

// Where the object system's refusals of script's requests go: the warning
// device (the log when there is none).
FOutputDevice* WarnDevice()
{
	return GWarn ? static_cast<FOutputDevice*>(GWarn) : GLog;
}

// The level info the data objects' actors belong to.
ALevelInfo* GameLevelInfo(AGameInfo* Game)
{
	return Game->XLevel ? Game->XLevel->GetLevelInfo() : nullptr;
}
} // namespace

UBOOL appIsDataPackageName(const FString& Name)
{
	if (!Name.Len() || Name.Len() > MaxDataPackageName)
		return 0;
	for (INT i = 0; i < Name.Len(); i++)
	{
		const TCHAR C = (*Name)[i];
		if (!((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '_'))
			return 0;
	}
	return 1;
}

FString appDataPackageFilename(const FString& Name)
{
	return FString::Printf(TEXT("%s/%s.qvx"), SavesFolder, *Name);
}

UManifest* appMakeSavedGamesManifest()
{
	guard(appMakeSavedGamesManifest);
	UManifest* Manifest =
	    ConstructObject<UManifest>(UManifest::StaticClass(), UObject::GetTransientPackage(), NAME_None, DATAOBJECT_Flags);
	// The file manager lists in name order.
	const TArray<FString> Files = GFileManager->FindFiles(*FString::Printf(TEXT("%s/*.qvx"), SavesFolder), 1, 0);
	for (INT i = 0; i < Files.Num(); i++)
	{
		FString Name = Files(i).Len() > 255 ? Files(i).Left(255) : Files(i);
		const INT Dot = Name.InStr(TEXT("."));
		if (Dot >= 0)
			Name = Name.Left(Dot);
		if (appIsDataPackageName(Name))
			Manifest->AddEntry(Name);
	}
	return Manifest;
	unguard;
}

UPackage* appCheckDataPackage(const FString& Name, UBOOL bCreate, UManifest* Manifest)
{
	guard(appCheckDataPackage);
	if (!appIsDataPackageName(Name))
	{
		GLog->Logf(NAME_Warning, TEXT("Data package name refused: '%s'"), *Name.Left(MaxDataPackageName));
		return nullptr;
	}
	if (UPackage* Loaded = FindObject<UPackage>(nullptr, *Name))
	{
		if (IsDataPackageName(Name))
			return Loaded;
		GLog->Logf(NAME_Warning, TEXT("%s is not a data package"), *Name);
		return nullptr;
	}
	if (UPackage* Saved = LoadSavedPackage(Name))
		return Saved;
	if (bCreate)
	{
		UPackage* Created = UObject::CreatePackage(nullptr, *Name);
		if (Created)
		{
			UObject::ResetLoaders(Created, 0, 1);
			NoteDataPackage(Name);
			if (Manifest)
				Manifest->AddEntry(Name);
		}
		return Created;
	}
	if (Manifest)
		Manifest->RemoveEntry(Manifest->FindEntry(Name));
	return nullptr;
	unguard;
}

/*-----------------------------------------------------------------------------
    The natives.
-----------------------------------------------------------------------------*/

UManifest* AGameInfo::GetSavedGamesManifest()
{
	if (!SavedGames)
		SavedGames = appMakeSavedGamesManifest();
	return SavedGames;
}

void AGameInfo::execGetSavedGames(FFrame& Stack, void* Result)
{
	P_FINISH;
	*static_cast<UManifest**>(Result) = GetSavedGamesManifest();
}

void AGameInfo::execCreateDataObject(FFrame& Stack, void* Result)
{
	P_GET_OBJECT(UClass, ObjClass);
	P_GET_STR(ObjName);
	P_GET_STR(PackageName);
	P_FINISH_ITERATOR;
	*static_cast<UObject**>(Result) = CreateDataObject(ObjClass, ObjName, PackageName);
}

UObject* AGameInfo::CreateDataObject(UClass* ObjClass, const FString& ObjName, const FString& PackageName)
{
	guard(AGameInfo::CreateDataObject);
	UPackage* Package = appCheckDataPackage(PackageName, 1, GetSavedGamesManifest());
	if (!Package || !ObjClass || !ObjName.Len())
		return nullptr;
	// A refusal of the object system (an abstract class, one that may not
	// live in a package) is a warning here: script asked for it.
	UObject* Object = UObject::StaticConstructObject(ObjClass, Package, FName(*ObjName), DATAOBJECT_Flags, nullptr, WarnDevice());
	if (Object)
		Object->ScriptInit(GameLevelInfo(this));
	return Object;
	unguard;
}

void AGameInfo::execLoadDataObject(FFrame& Stack, void* Result)
{
	P_GET_OBJECT(UClass, ObjClass);
	P_GET_STR(ObjName);
	P_GET_STR(PackageName);
	P_FINISH_ITERATOR;
	UObject* Object = FindDataObject(appCheckDataPackage(PackageName, 0, SavedGames), ObjClass, ObjName);
	if (Object)
		Object->ScriptInit(GameLevelInfo(this));
	*static_cast<UObject**>(Result) = Object;
}

void AGameInfo::execDeleteDataObject(FFrame& Stack, void* Result)
{
	P_GET_OBJECT(UClass, ObjClass);
	P_GET_STR(ObjName);
	P_GET_STR(PackageName);
	P_FINISH_ITERATOR;
	UObject* Object = FindDataObject(appCheckDataPackage(PackageName, 0, SavedGames), ObjClass, ObjName);
	*static_cast<UBOOL*>(Result) = Object != nullptr;
	if (!Object)
		return;
	// Script may still hold the object: it leaves the package at once and
	// the garbage collector frees it, clearing the references to it.
	Object->ClearFlags(DATAOBJECT_Flags);
	Object->Rename(*UObject::MakeUniqueObjectName(UObject::GetTransientPackage(), Object->GetClass()),
	               UObject::GetTransientPackage());
	Object->SetFlags(RF_DropRefs);
}

void AGameInfo::execAllDataObjects(FFrame& Stack, void* /*Result*/)
{
	P_GET_OBJECT(UClass, ObjClass);
	P_GET_OBJECT_REF(UObject, OutObject);
	P_GET_STR(PackageName);
	P_FINISH_ITERATOR;
	UPackage* Package = appCheckDataPackage(PackageName, 0, SavedGames);
	ZrNatives::FIteratorLoop Loop(Stack);
	if (!Loop.IsValid())
		return;
	for (INT Index = 0; Package;)
	{
		*OutObject = nullptr;
		UObject* Found = nullptr;
		for (; Index < UObject::GetObjectTableSize() && !Found; Index++)
		{
			UObject* Object = UObject::GetIndexedObject(Index);
			if (Object && Object != Package && Object->IsIn(Package) && IsOfClass(Object, ObjClass))
				Found = Object;
		}
		if (!Found)
			break;
		*OutObject = Found;
		if (!Loop.RunBody())
			return;
	}
	*OutObject = nullptr;
	Loop.Finish();
}

void AGameInfo::execSavePackage(FFrame& Stack, void* Result)
{
	P_GET_STR(PackageName);
	P_FINISH_ITERATOR;
	*static_cast<UBOOL*>(Result) = SaveDataPackage(PackageName);
}

UBOOL AGameInfo::SaveDataPackage(const FString& PackageName)
{
	guard(AGameInfo::SaveDataPackage);
	UPackage* Package = appCheckDataPackage(PackageName, 0, SavedGames);
	if (!Package)
		return 0;
	// Actors of a data package are saved without their level.
	TArray<AActor*> Actors;
	for (TObjectIterator<AActor> It; It; ++It)
		if (It->IsIn(Package))
		{
			Actors.AddItem(*It);
			It->Level = nullptr;
		}
	GFileManager->MakeDirectory(SavesFolder, 0);
	const UBOOL Saved =
	    UObject::SavePackage(Package, nullptr, RF_KeepUnreferenced, *appDataPackageFilename(PackageName), WarnDevice());
	ALevelInfo* Info = GameLevelInfo(this);
	for (INT i = 0; i < Actors.Num(); i++)
		Actors(i)->Level = Info;
	return Saved;
	unguard;
}

void AGameInfo::execDeletePackage(FFrame& Stack, void* Result)
{
	P_GET_STR(PackageName);
	P_FINISH_ITERATOR;
	*static_cast<UBOOL*>(Result) = DeleteDataPackage(PackageName);
}

UBOOL AGameInfo::DeleteDataPackage(const FString& PackageName)
{
	guard(AGameInfo::DeleteDataPackage);
	if (!appIsDataPackageName(PackageName))
	{
		GLog->Logf(NAME_Warning, TEXT("Data package name refused: '%s'"), *PackageName.Left(MaxDataPackageName));
		return 0;
	}
	UPackage* Loaded = FindObject<UPackage>(nullptr, *PackageName);
	if (Loaded && !IsDataPackageName(PackageName))
	{
		GLog->Logf(NAME_Warning, TEXT("%s is not a data package"), *PackageName);
		return 0;
	}
	// The file is loaded (checked as any saved data package) and its
	// loaders detached before it goes.
	if (UPackage* Package = Loaded ? Loaded : LoadSavedPackage(PackageName))
		UObject::ResetLoaders(Package, 0, 1);
	return GFileManager->Delete(*appDataPackageFilename(PackageName));
	unguard;
}
