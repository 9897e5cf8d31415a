// The cache-record files: loading, collecting, changing and saving lines.
#include "ZrCacheFiles.h"
#include "ZrFileManagerLinux.h"

// Keeps each cache-record file in memory as an array of text lines and writes it back once it has
// changed. The manager turns the path setting into a folder and a pattern, opens one record per
// file found, and sends new lines to the record of the given name. A record loads in its
// constructor and saves in its destructor, so dropping it from the manager's list is what writes
// it out. Lines replace each other by key, the text before their first comma. Records ask their
// owner for the folder whenever they need their full name, so the manager must outlive them.
UBOOL FCacheFileManager::bReverseSort = 0;

namespace
{
const TCHAR* const DefaultCacheDirectory = TEXT("../System/");
const TCHAR* const DefaultCachePattern = TEXT("*.qcl");

UBOOL IsSeparator(TCHAR C)
{
	return C == '/' || C == '\\';
}

// A bare file name: no separators, no drive colon, no "..".
UBOOL IsBareFileName(const TCHAR* Name)
{
	return Name && appIsBarePackageName(Name) && !appStrstr(Name, TEXT(".."));
}

// Resolves the components of Path onto Parts lexically; false when a ".."
// would climb above the start.
UBOOL WalkComponents(const FString& Path, TArray<FString>& Parts)
{
	FString Part;
	for (INT i = 0; i <= Path.Len(); i++)
	{
		// The pass at i == Path.Len() supplies a zero character, which closes the last component
		// even without a trailing separator.
		const TCHAR C = i < Path.Len() ? Path[i] : 0;
		if (C && !IsSeparator(C))
		{
			Part += FString::Chr(C);
			continue;
		}
		if (Part == TEXT(".."))
		{
			if (!Parts.Num())
				return 0;
			Parts.Remove(Parts.Num() - 1);
		}
		else if (Part.Len() && Part != TEXT("."))
			Parts.AddItem(Part);
		Part.Empty();
	}
	return 1;
}

FString JoinComponents(const TArray<FString>& Parts)
{
	FString Out;
	for (INT i = 0; i < Parts.Num(); i++)
		Out += FString(TEXT("/")) + Parts(i);
	return Out + TEXT("/");
}

// The parent of an absolute folder name ("/a/b/System/" gives "/a/b/"),
// normalised; empty when there is none.
FString ParentFolder(const FString& Folder)
{
	TArray<FString> Parts;
	if (!Folder.Len() || !IsSeparator(Folder[0]) || !WalkComponents(Folder, Parts) || !Parts.Num())
		return FString();
	Parts.Remove(Parts.Num() - 1);
	return JoinComponents(Parts);
}

UBOOL StartsWithFolder(const FString& Path, const FString& Folder)
{
	// Both names end in "/", so "/a/b/" does not match "/a/bc/". The length test refuses an empty
	// folder and the bare root "/", which would be a prefix of every absolute path.
	return Folder.Len() > 1 && Path.Len() >= Folder.Len() && appStrncmp(*Path, *Folder, Folder.Len()) == 0;
}

// Whether a cache-record folder stays inside the install root (the parent
// of the working directory, the System folder) or the per-user root. A
// relative folder is joined to a System folder, which both roots hold.
UBOOL IsInsideRoots(const FString& Directory)
{
	// The System folder itself.
	if (!Directory.Len())
		return 1;
	TArray<FString> Parts;
	if (!IsSeparator(Directory[0]))
	{
		// Starting from System lets a relative folder climb one level: "../Cache/" resolves to
		// Cache, while "../../Cache/" finds Parts empty at its second ".." and is refused.
		Parts.AddItem(TEXT("System"));
		return WalkComponents(Directory, Parts);
	}
	if (!WalkComponents(Directory, Parts))
		return 0;
	const FString Normal = JoinComponents(Parts);
	if (StartsWithFolder(Normal, ParentFolder(GFileManager->GetDefaultDirectory() + TEXT("/"))))
		return 1;
	// Only the Linux file manager has a home folder; with another one the cast gives null and the
	// install root alone decides.
	const FFileManagerLinux* Linux = dynamic_cast<const FFileManagerLinux*>(GFileManager);
	return Linux && Linux->GetHomeDir()[0] && StartsWithFolder(Normal, ParentFolder(Linux->GetHomeDir()));
}

FString CacheRecordPathSetting()
{
	// Without GSys the result is empty, which makes GetCacheDirectory take its defaults.
	return GSys ? FString(*GSys->CacheRecordPath) : FString();
}
} // namespace

FString appCacheLineKind(const TCHAR* Line)
{
	const TCHAR* Eq = Line ? appStrstr(Line, TEXT("=")) : nullptr;
	return Eq ? FString(Line).Left(INT(Eq - Line)) : FString();
}

// For "Map=(MapName=Alpha,Acronym=DM)" the key is "Map=(MapName=Alpha", so two lines for one map
// share a key whatever follows the comma. Without a comma Key is left as it was.
UBOOL appCacheEntryKey(const TCHAR* Line, FString& Key)
{
	const TCHAR* Comma = Line ? appStrstr(Line, TEXT(",")) : nullptr;
	if (!Comma)
		return 0;
	Key = FString(Line).Left(INT(Comma - Line));
	return 1;
}

void CreateCacheFileName(const FString& Name, FString& Out)
{
	FString Extension = TEXT(".qcl");
	const FString Setting = CacheRecordPathSetting();
	const INT Star = Setting.InStr(TEXT("*."));
	if (GSys && Star >= 0)
	{
		const FString Candidate = Setting.Mid(Star + 1);
		if (IsBareFileName(*Candidate))
			Extension = Candidate;
	}
	// Cuts at the first dot, so "Arena.v2.krv" becomes "Arena.qcl" with the default extension.
	const INT Dot = Name.InStr(TEXT("."));
	Out = (Dot >= 0 ? Name.Left(Dot) : Name) + Extension;
}

/*-----------------------------------------------------------------------------
    FCacheFile.
-----------------------------------------------------------------------------*/

FCacheFileManager::FCacheFile::FCacheFile(const TCHAR* InFileName, DWORD InFlags, const FCacheFileManager* InOwner)
    : bChanged(0), FileName(InFileName), Flags(InFlags), Owner(InOwner)
{
	LoadData();
}

FCacheFileManager::FCacheFile::~FCacheFile() noexcept(false)
{
	SaveData();
}

UBOOL FCacheFileManager::FCacheFile::GetFullFileName(FString& Out) const
{
	FString Directory;
	if (!Owner || !Owner->GetCacheDirectory(Directory))
		return 0;
	// Joined as they stand, so the separator has to come from the folder part, as in "../System/".
	Out = Directory + FileName;
	return 1;
}

FString FCacheFileManager::FCacheFile::GetFullFileName() const
{
	FString Out;
	GetFullFileName(Out);
	return Out;
}

void FCacheFileManager::FCacheFile::LoadData()
{
	guard(FCacheFile::LoadData);
	const FString Full = GetFullFileName();
	FString Text;
	UBOOL bRead = 0;
	// Without CFF_Append the file on disk is not read: the record starts empty, and a later save
	// writes only the lines added since.
	if (Flags & CFF_Append)
	{
		if (!Full.Len())
			bRead = 0;
		else if (GFileManager->FileSize(*Full) > MAX_CACHE_FILE_BYTES)
			GLog->Logf(NAME_Warning, TEXT("Cache file %s is larger than %i bytes: ignored"), *Full,
			           INT(MAX_CACHE_FILE_BYTES));
		else
			bRead = appLoadFileToString(Text, *Full);
	}
	if (bRead)
	{
		const TCHAR* P = *Text;
		const INT Len = Text.Len();
		INT Start = 0;
		// For "a\r\nb" the CR at 1 ends "a", the LF at 2 is skipped as part of the same break, and
		// the pass at i == Len closes "b".
		for (INT i = 0; i <= Len; i++)
		{
			const TCHAR C = i < Len ? P[i] : 0;
			if (i < Len && C != '\r' && C != '\n')
				continue;
			// The line goes straight into the array and not through AddItem, so lines that share a
			// key all survive loading.
			FString Line = Text.Mid(Start, i - Start);
			if (Flags & CFF_Verbose)
				GLog->Logf(NAME_RecordCache, TEXT("Loaded %s: %s"), *Full, *Line);
			::new (*this) FString(static_cast<FString&&>(Line));
			if (C == '\r' && i + 1 < Len && P[i + 1] == '\n')
				i++;
			Start = i + 1;
		}
	}
	bChanged = 0;
	unguard;
}

void FCacheFileManager::FCacheFile::SaveData()
{
	guard(FCacheFile::SaveData);
	// An emptied record is not written. Its file would keep the old lines, which is why
	// RemoveCacheEntry deletes the file instead.
	if (!bChanged || !Num())
		return;
	FString Full;
	const UBOOL bHaveName = GetFullFileName(Full);
	// A file of zero length counts as missing here, so CFF_NoCreate refuses it too. The early
	// returns below leave bChanged set, and the change stays pending.
	if (bHaveName && GFileManager->FileSize(*Full) > 0)
	{
		if (GFileManager->IsReadOnly(*Full) && !(Flags & CFF_OverwriteReadOnly))
		{
			GLog->Logf(NAME_RecordCache, TEXT("Error saving %s: Read-Only"), *FileName);
			return;
		}
	}
	else if (Flags & CFF_NoCreate)
	{
		GLog->Logf(NAME_RecordCache, TEXT("Error saving %s: File not found"), *FileName);
		return;
	}
	// This reorders the record's own array, so a line's index does not survive a save.
	Sort(GetData(), Num(),
	     [](const FString& A, const FString& B)
	     {
		     const INT Order = appStrcmp(*A, *B);
		     return bReverseSort ? -Order : Order;
	     });
	FString Text;
	CreateString(Text);
	if (bHaveName &&
	    appSaveStringToFile(Text, *Full, GFileManager, (Flags & CFF_OverwriteReadOnly) ? FILEWRITE_EvenIfReadOnly : 0))
		bChanged = 0;
	else
		// The change stays: the next close tries again.
		GLog->Logf(NAME_Warning, TEXT("Could not write the cache file %s"), *FileName);
	unguard;
}

void FCacheFileManager::FCacheFile::GetLines(TArray<FString>& Out, const TCHAR* Kind, UBOOL bAllowDuplicates) const
{
	// Seen starts with the keys already in Out, so lines collected by earlier calls win over lines
	// of this file.
	TMap<FString, INT> Seen;
	if (!bAllowDuplicates)
	{
		FString Key;
		for (INT i = 0; i < Out.Num(); i++)
			if (appCacheEntryKey(*Out(i), Key))
				Seen.Set(*Key, 1);
	}
	GetLines(Out, Kind, bAllowDuplicates, Seen);
}

void FCacheFileManager::FCacheFile::GetLines(TArray<FString>& Out, const TCHAR* Kind, UBOOL bAllowDuplicates,
                                             TMap<FString, INT>& Seen) const
{
	guard(FCacheFile::GetLines);
	FString Key;
	for (INT i = 0; i < Num(); i++)
	{
		const FString& Line = (*this)(i);
		if (Kind && appCacheLineKind(*Line) != Kind)
			continue;
		// A line without a comma has no key and is taken even when duplicates are not allowed.
		if (!bAllowDuplicates && appCacheEntryKey(*Line, Key))
		{
			if (Seen.Find(Key))
				continue;
			Seen.Set(*Key, 1);
		}
		Out.AddItem(Line);
	}
	unguard;
}

UBOOL FCacheFileManager::FCacheFile::UpdateItem(const TCHAR* Line)
{
	guard(FCacheFile::UpdateItem);
	FString NewKey, OldKey;
	if (!appCacheEntryKey(Line, NewKey))
		return 0;
	for (INT i = 0; i < Num(); i++)
		if (appCacheEntryKey(*(*this)(i), OldKey) && OldKey == NewKey)
		{
			(*this)(i) = Line;
			bChanged = 1;
			if (Flags & CFF_Verbose)
				GLog->Logf(NAME_RecordCache, TEXT("Updated %s: %s"), *GetFullFileName(), Line);
			return 1;
		}
	return 0;
	unguard;
}

// Returns 1 for a line that was appended and 0 for one that replaced a line with the same key, so
// 0 is no failure. A line without a key is appended on every call.
UBOOL FCacheFileManager::FCacheFile::AddItem(const FString& Line)
{
	guard(FCacheFile::AddItem);
	if (UpdateItem(*Line))
	{
		bChanged = 1;
		return 0;
	}
	TArray<FString>::AddItem(Line);
	bChanged = 1;
	if (Flags & CFF_Verbose)
		GLog->Logf(NAME_RecordCache, TEXT("Added %s: %s"), *GetFullFileName(), *Line);
	return 1;
	unguard;
}

UBOOL FCacheFileManager::FCacheFile::RemoveItem(const TCHAR* Line)
{
	guard(FCacheFile::RemoveItem);
	for (INT i = 0; i < Num(); i++)
		if ((*this)(i) == Line)
		{
			Remove(i);
			bChanged = 1;
			if (Flags & CFF_Verbose)
				GLog->Logf(NAME_RecordCache, TEXT("Removed %s: %s"), *GetFullFileName(), Line);
			return 1;
		}
	return 0;
	unguard;
}

UBOOL FCacheFileManager::FCacheFile::CreateString(FString& Out) const
{
	if (!Num())
		return 0;
	Out.Empty();
	for (INT i = 0; i < Num(); i++)
	{
		// Blank lines at the start add nothing, since Out is still empty and gets no separator. An
		// ascending sort puts them there, so saving drops them.
		if (Out.Len())
			Out += TEXT("\n");
		Out += (*this)(i);
	}
	return 1;
}

/*-----------------------------------------------------------------------------
    FCacheFileManager.
-----------------------------------------------------------------------------*/

FCacheFileManager::~FCacheFileManager() noexcept(false)
{
	DestroyFiles();
}

void FCacheFileManager::DestroyFiles()
{
	// Each record saves itself as it is destroyed, once.
	CacheFiles.Empty();
}

UBOOL FCacheFileManager::GetCacheDirectory(FString& Directory, FString* Pattern) const
{
	const FString Setting = CacheRecordPathSetting();
	FString Dir, Pat;
	if (!Setting.Len())
	{
		Dir = DefaultCacheDirectory;
		Pat = DefaultCachePattern;
	}
	else
	{
		const INT Star = Setting.InStr(TEXT("*."));
		if (Star < 0)
			return 0;
		Dir = Setting.Left(Star);
		Pat = Setting.Mid(Star);
		// The pattern names files of that one folder; the folder stays
		// inside the install or the per-user tree.
		for (INT i = 0; i < Pat.Len(); i++)
			if (IsSeparator(Pat[i]) || Pat[i] == ':')
				return 0;
		if (!IsInsideRoots(Dir))
			return 0;
	}
	Directory = Dir;
	if (Pattern)
		*Pattern = Pat;
	return 1;
}

INT FCacheFileManager::LoadCacheFiles()
{
	guard(FCacheFileManager::LoadCacheFiles);
	// Changed records save themselves here, before the same files are read again below.
	DestroyFiles();
	FString Directory, Pattern;
	if (!GetCacheDirectory(Directory, &Pattern))
		return 0;
	CacheFileNames = GFileManager->FindFiles(*(Directory + Pattern), 1, 0);
	for (INT i = 0; i < CacheFileNames.Num(); i++)
		::new (CacheFiles) FCacheFile(*CacheFileNames(i), Flags, this);
	return CacheFiles.Num();
	unguard;
}

// The result points into CacheFiles, so it must not be kept across an add or remove, which can
// move the records.
FCacheFileManager::FCacheFile* FCacheFileManager::FindCacheFile(const TCHAR* FileName)
{
	for (INT i = 0; i < CacheFiles.Num(); i++)
		if (CacheFiles(i).FileName == FileName)
			return &CacheFiles(i);
	return nullptr;
}

INT FCacheFileManager::GetCacheLines(TArray<FString>& Out, const TCHAR* Kind, UBOOL bAllowDuplicates)
{
	guard(FCacheFileManager::GetCacheLines);
	Out.Empty();
	TMap<FString, INT> Seen;
	for (INT i = 0; i < CacheFiles.Num(); i++)
		CacheFiles(i).GetLines(Out, Kind, bAllowDuplicates, Seen);
	return Out.Num();
	unguard;
}

UBOOL FCacheFileManager::AddCacheEntry(const TCHAR* FileName, const TCHAR* Kind, const TCHAR* Entry)
{
	guard(FCacheFileManager::AddCacheEntry);
	if (!IsBareFileName(FileName) || !Entry)
	{
		GLog->Logf(NAME_Warning, TEXT("Refusing the cache file name %s"), FileName ? FileName : TEXT(""));
		return 0;
	}
	FCacheFile* File = FindCacheFile(FileName);
	// Kind "Map" with entry "MapName=A,Acronym=DM" gives "Map=(MapName=A,Acronym=DM)". With a null
	// Kind the entry must be a complete line already.
	const FString Line = Kind ? FString::Printf(TEXT("%s=(%s)"), Kind, Entry) : FString(Entry);
	if (!File)
		File = ::new (CacheFiles) FCacheFile(FileName, Flags, this);
	return File->AddItem(Line);
	unguard;
}

UBOOL FCacheFileManager::RemoveCacheEntry(const TCHAR* Line)
{
	guard(FCacheFileManager::RemoveCacheEntry);
	for (INT i = CacheFiles.Num() - 1; i >= 0; i--)
	{
		FCacheFile& File = CacheFiles(i);
		if (!File.RemoveItem(Line))
			continue;
		// Removing the record runs its destructor, but SaveData skips an empty record, so the
		// deleted file is not written again. If the delete fails, the empty record stays listed.
		if (!File.Num() && DeleteCacheFile(&File))
			CacheFiles.Remove(i);
		return 1;
	}
	return 0;
	unguard;
}

UBOOL FCacheFileManager::DeleteCacheFile(FCacheFile* File)
{
	guard(FCacheFileManager::DeleteCacheFile);
	FString Full;
	if (!File || !File->GetFullFileName(Full))
		return 0;
	return GFileManager->Delete(*Full, 0, (Flags & CFF_OverwriteReadOnly) != 0);
	unguard;
}

void FCacheFileManager::Close()
{
	// The records stay listed, unlike in DestroyFiles.
	for (INT i = 0; i < CacheFiles.Num(); i++)
		CacheFiles(i).Close();
}
