// The saving linker: the file writer, the stamped summary, and the
// translation of names and object references into the file's compact
// references through the save's two index maps.
#include "ZrLinkerSave.h"

#include "ZrFileManager.h"
#include "ZrCoreClasses.h"
#include "ZrError.h"
#include "ZrLinker.h"
#include "ZrLocalize.h"
#include "ZrObjBas.h"
#include "ZrOutputDevice.h"

ULinkerSave* GTempSave = nullptr;

void ULinkerSave::Open(UObject* InParent, const TCHAR* InFilename)
{
	guard(ULinkerSave::Open);
	InitLinker(InParent, InFilename);
	SetVer(DEFAULT_PACKAGE_VERSION);
	SetNetVer(DEFAULT_NET_VERSION);
	SetLicenseeVer(DEFAULT_LICENSEE_VERSION);
	Saver = nullptr;
	ObjectIndices.Empty();
	NameIndices.Empty();

	// The writer reports nothing itself: every failure raises its error
	// flag, which the saver turns into a save error with the file's name.
	Saver = GFileManager->CreateFileWriter(InFilename, FILEWRITE_Atomic, GNull);
	if (!Saver)
		appThrowf(TEXT("%s"), *appLocalizedErrorText(TEXT("OpenFailed"), InFilename));

	Summary.Tag = PACKAGE_FILE_TAG;
	Summary.SetFileVersions(DEFAULT_PACKAGE_VERSION, DEFAULT_LICENSEE_VERSION);
	Summary.PackageFlags =
	    LinkerRoot->IsA(UPackage::StaticClass()) ? static_cast<UPackage*>(LinkerRoot)->PackageFlags : 0;

	Saving = 1;
	Persistent = 1;
	ForEditor = GIsEditor;
	SpareFlagA = 1;
	SpareFlagB = 1;

	ObjectIndices.AddZeroed(UObject::GetObjectTableSize());
	NameIndices.AddZeroed(FName::GetMaxNames());
	Success = 1;
	unguard;
}

void ULinkerSave::Destroy()
{
	guard(ULinkerSave::Destroy);
	DiscardFile();
	ULinker::Destroy();
	unguard;
}

UBOOL ULinkerSave::CloseFile()
{
	guard(ULinkerSave::CloseFile);
	if (!Saver)
		return 0;
	if (IsError())
		Saver->SetError();
	// Close writes what is buffered, syncs, closes and renames; a failure of
	// any step removes the temporary file.
	const UBOOL bOk = Saver->Close() && !Saver->IsError();
	delete Saver;
	Saver = nullptr;
	if (!bOk)
		SetError();
	return bOk;
	unguard;
}

void ULinkerSave::DiscardFile()
{
	guard(ULinkerSave::DiscardFile);
	if (!Saver)
		return;
	// A writer that closes with its error flag set removes its temporary
	// file and never touches the target.
	Saver->SetError();
	FArchive* Doomed = Saver;
	Saver = nullptr;
	delete Doomed;
	unguard;
}

INT ULinkerSave::MapName(FName* Name)
{
	guard(ULinkerSave::MapName);
	const INT Index = Name->GetIndex();
	const FNameEntry* Entry = FName::GetEntry(Index);
	// A name is in the file's table only when the save marked it; a name
	// made after the maps were sized has no entry at all.
	if (!Entry || Index >= NameIndices.Num() || !(Entry->Flags & RF_ExportTag))
	{
		SetError();
		appThrowf(TEXT("%s: the name %s is not in the file's name table"), *Filename, **Name);
	}
	// A name made after the maps may sit in a slot freed before them, and be
	// tagged: only a table entry that holds this very name counts.
	const INT Mapped = NameIndices(Index);
	if (Mapped < 0 || Mapped >= NameMap.Num() || NameMap(Mapped) != *Name)
	{
		SetError();
		appThrowf(TEXT("%s: the name %s is not in the file's name table"), *Filename, **Name);
	}
	return Mapped;
	unguard;
}

INT ULinkerSave::MapObject(UObject* Obj)
{
	guard(ULinkerSave::MapObject);
	if (!Obj)
		return 0;
	const INT Index = Obj->GetIndex();
	if (Index < 0 || Index >= ObjectIndices.Num())
	{
		SetError();
		appThrowf(TEXT("%s: %s was made during the save"), *Filename, *Obj->GetFullName());
	}
	if (Obj->GetFlags() & (RF_ExportTag | RF_ImportTag))
	{
		const INT Mapped = ObjectIndices(Index);
		if (Mapped == 0)
		{
			SetError();
			appThrowf(TEXT("%s: %s is tagged but has no table entry"), *Filename, *Obj->GetFullName());
		}
		return Mapped;
	}
	// Objects that a save leaves out on purpose are stored as none.
	if (Obj->IsPendingKill() || (Obj->GetFlags() & (RF_Temporary | RF_Public)) == RF_Temporary)
		return 0;
	SetError();
	appThrowf(TEXT("%s: %s is neither exported nor imported"), *Filename, *Obj->GetFullName());
	unguard;
}

FArchive& ULinkerSave::operator<<(FName& Name)
{
	guard(ULinkerSave << FName);
	INT Save = MapName(&Name);
	FArchive& Ar = *this;
	return Ar << AR_INDEX(Save);
	unguard;
}

FArchive& ULinkerSave::operator<<(UObject*& Obj)
{
	guard(ULinkerSave << UObject);
	INT Save = MapObject(Obj);
	FArchive& Ar = *this;
	return Ar << AR_INDEX(Save);
	unguard;
}

void ULinkerSave::Seek(INT InPos)
{
	if (Saver)
	{
		Saver->Seek(InPos);
		if (Saver->IsError())
			SetError();
	}
	else
		SetError();
}

INT ULinkerSave::Tell()
{
	return Saver ? Saver->Tell() : INDEX_NONE;
}

void ULinkerSave::Serialize(void* V, INT Length)
{
	if (Length <= 0)
		return;
	if (!Saver)
	{
		SetError();
		return;
	}
	Saver->Serialize(V, Length);
	if (Saver->IsError())
		SetError();
}
