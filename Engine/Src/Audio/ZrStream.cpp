// The stream classes: the interface that browses the music folders, reads
// playlists and makes streams; streams and their tags; the player's
// interaction; and their natives, bound by name.
#include "ZrStream.h"

#include "ZrActor.h"
#include "ZrActorEvents.h"
#include "ZrAudio.h"
#include "ZrEngineShells.h"
#include "ZrLevel.h"
#include "ZrNet.h"
#include "ZrNativeArgs.h"

// Gives script a music browser that is confined to the music folders. A path from script goes
// through appResolveMusicPath before its file or folder is touched, and the script events decide
// what type a name has and how it splits into parts. CreateStream builds a stream and has it load
// its tag. The tag finds the file again through its outer stream, reads the tag records and copies
// their fields into shortcuts. CurrentDirectory is the shared fallback for names not found as
// given. The exec functions unpack script arguments for these methods, and the tables at the end
// bind them by name.
IMPLEMENT_CLASS(UStreamBase)
IMPLEMENT_CLASS(UStreamTag)
IMPLEMENT_CLASS(UStream)
IMPLEMENT_CLASS(UStreamInterface)
IMPLEMENT_CLASS(UStreamInteraction)

namespace
{
// A playlist larger than this is not read.
constexpr INT MaxPlaylistBytes = 1 << 20;

// A file-name pattern from script: bare, no separators or climbing.
UBOOL IsBarePattern(const FString& P)
{
	// An empty pattern is refused as well, so a pattern that passes has at least one character.
	if (!P.Len() || P.InStr(TEXT("/")) != INDEX_NONE || P.InStr(TEXT("\\")) != INDEX_NONE ||
	    P.InStr(TEXT("..")) != INDEX_NONE)
		return 0;
	// Control characters are refused here, before the pattern is joined to a path.
	for (INT i = 0; i < P.Len(); i++)
		if (P[i] < 0x20)
			return 0;
	return 1;
}

// Whether Dir (a resolved name) is a directory, without changing the
// working directory: its parent lists it.
UBOOL IsDirectory(const FString& Dir)
{
	// Without a file manager the answer is no, so GetBaseDirectory may call this before checking
	// for one.
	if (!GFileManager || !Dir.Len())
		return 0;
	const INT Slash = Dir.InStr(TEXT("/"), 1);
	const FString Parent = Slash == INDEX_NONE ? FString(TEXT(".")) : Dir.Left(Slash);
	const FString Name = Slash == INDEX_NONE ? Dir : Dir.Mid(Slash + 1);
	const TArray<FString> Found = GFileManager->FindFiles(*(Parent + TEXT("/*")), 0, 1);
	for (INT i = 0; i < Found.Num(); i++)
		if (Found(i) == Name)
			return 1;
	return 0;
}

// Splits Text at Separator, appending every piece (empty ones too).
void SplitInto(const FString& Text, const TCHAR* Separator, TArray<FString>& Out)
{
	// Separator must not be empty, because Start moves past each match by its length. "a;;b" split
	// at ";" gives "a", "" and "b".
	const INT SepLen = appStrlen(Separator);
	INT Start = 0;
	for (;;)
	{
		const INT Rest = Text.Mid(Start).InStr(Separator);
		if (Rest == INDEX_NONE)
		{
			// The tail is added even when it is empty, so empty text still yields one entry and
			// text ending in a separator yields a last empty one. Callers that can't use empty
			// pieces must filter them.
			Out.AddItem(Text.Mid(Start));
			return;
		}
		Out.AddItem(Text.Mid(Start, Rest));
		Start += Rest + SepLen;
	}
}
} // namespace

/*-----------------------------------------------------------------------------
    UStreamInterface: the script events.
-----------------------------------------------------------------------------*/

FString UStreamInterface::EventParseExtension(FString& Path)
{
	// Path goes in by copy and is written back afterwards, because the script function may change
	// it. Callers must expect their string to be altered, not only examined. ReturnValue starts
	// empty.
	UStreamInterfaceEvents::ParseExtension_Parms Parms{Path, FString()};
	appSendActorEvent(this, FName(TEXT("ParseExtension")), &Parms, 0);
	Path = Parms.Path;
	return Parms.ReturnValue;
}

// The result can hold several patterns separated by ";", which GetDirectoryContents splits. An
// empty result means the type has no patterns.
FString UStreamInterface::EventConvertToFileExtension(BYTE FileType)
{
	UStreamInterfaceEvents::ConvertToFileExtension_Parms Parms{FileType, FString()};
	appSendActorEvent(this, FName(TEXT("ConvertToFileExtension")), &Parms, 0);
	return Parms.ReturnValue;
}

// The answer comes from the name alone as far as this side goes: no file is opened, so callers
// check separately that it exists.
BYTE UStreamInterface::EventConvertToFileType(const FString& FileName)
{
	UStreamInterfaceEvents::ConvertToFileType_Parms Parms{FileName, 0};
	appSendActorEvent(this, FName(TEXT("ConvertToFileType")), &Parms, 0);
	return Parms.ReturnValue;
}

// The parameters start with the caller's current Path, so parts the script leaves alone keep their
// values. Path is written back whatever the return value is.
UBOOL UStreamInterface::EventParsePath(const FString& FileName, FFilePath& Path)
{
	UStreamInterfaceEvents::ParsePath_Parms Parms{FileName, Path, 0};
	appSendActorEvent(this, FName(TEXT("ParsePath")), &Parms, 0);
	Path = Parms.ParsedPath;
	return Parms.ReturnValue;
}

/*-----------------------------------------------------------------------------
    UStreamInterface: the file system.
-----------------------------------------------------------------------------*/

FString UStreamInterface::GetBaseDirectory()
{
	guard(UStreamInterface::GetBaseDirectory);
	// When the music folder is present its absolute name is returned, otherwise the file manager's
	// own directory, and an empty string if there is no file manager.
	if (IsDirectory(TEXT("../Music")))
		return appMusicInstallRoot();
	return GFileManager ? GFileManager->GetDefaultDirectory() : FString();
	unguard;
}

// Returns the expanded name of the new folder. An empty string stands for each failure: no file
// manager, an empty name, a refused path or a folder that can't be made.
FString UStreamInterface::CreateMusicDirectory(const FString& Directory)
{
	guard(UStreamInterface::CreateMusicDirectory);
	FString Resolved;
	if (!GFileManager || !Directory.Len() || !appResolveMusicPath(Directory, Resolved))
		return FString();
	if (!GFileManager->MakeDirectory(*Resolved, 0))
		return FString();
	return GFileManager->ExpandPath(*Resolved);
	unguard;
}

UBOOL UStreamInterface::RemoveMusicDirectory(const FString& Directory)
{
	guard(UStreamInterface::RemoveMusicDirectory);
	FString Resolved;
	// The music folder itself can't be removed. The test is on the resolved name, so other
	// spellings such as "../Music/" or "../Music/x/.." are caught too, as is the per-user folder,
	// which resolves to the same name.
	if (!GFileManager || !appResolveMusicPath(Directory, Resolved) || Resolved == TEXT("../Music"))
		return 0;
	return GFileManager->DeleteDirectory(*Resolved, 0, 0);
	unguard;
}

UBOOL UStreamInterface::ValidDirectory(const FString& Directory)
{
	guard(UStreamInterface::ValidDirectory);
	FString Resolved;
	if (!GFileManager || !appResolveMusicPath(Directory, Resolved))
		return 0;
	// The resolved name is tested, not the one given, since IsDirectory expects '/' separators and
	// no trailing one.
	return IsDirectory(Resolved);
	unguard;
}

INT UStreamInterface::GetDriveLetters(TArray<FString>& Letters)
{
	guard(UStreamInterface::GetDriveLetters);
	FString Drives;
	// The length test matters: splitting an empty string would add one empty entry to Letters.
	if (GFileManager && GFileManager->GetDriveLetters(Drives) && Drives.Len())
		SplitInto(Drives, TEXT(";"), Letters);
	// New letters are appended, so the count includes entries the caller already had in the list.
	return Letters.Num();
	unguard;
}

// Matches are appended to Contents and the result says whether the list holds anything at the end,
// counting entries passed in. Path is taken by value because it is rewritten into a search
// pattern.
UBOOL UStreamInterface::GetDirectoryContents(TArray<FString>& Contents, FString Path, BYTE FileType)
{
	guard(UStreamInterface::GetDirectoryContents);
	if (!GFileManager)
		return Contents.Num() > 0;
	// The whole pattern, wildcards included, is resolved as if it were a path. A refused one adds
	// nothing, and the search goes on with the next.
	auto Search = [&](const FString& Pattern, UBOOL bFiles, UBOOL bDirs)
	{
		FString Resolved;
		if (!appResolveMusicPath(Pattern, Resolved))
			return;
		Contents += GFileManager->FindFiles(*Resolved, bFiles, bDirs);
	};
	if (FileType == STREAMFILE_Directory)
	{
		if (Path.Len() && Path[Path.Len() - 1] == '/')
			Path += TEXT("*.*");
		else if (!EventParseExtension(Path).Len())
			Path += TEXT("/*");
		Search(Path, 0, 1);
		return Contents.Num() > 0;
	}
	// Both searches run from the right. In "../Music/Rock" the last '.' is at 1 and the last '/'
	// at 8, so the dot belongs to a folder and the path has no extension to cut. In
	// "../Music/a.ogg" the dot comes later, and the path is cut to "../Music/a".
	const INT Dot = Path.InStr(TEXT("."), 1);
	const INT Slash = Path.InStr(TEXT("/"), 1);
	if (Dot == INDEX_NONE || Dot < Slash)
	{
		if (Path.Len() && Path[Path.Len() - 1] == '/')
			Path += TEXT("*");
	}
	else
		Path = Path.Left(Dot);
	// The patterns come from script, which is why each piece is checked below before it is joined
	// to Path.
	const FString Patterns = EventConvertToFileExtension(FileType);
	if (!Patterns.Len())
	{
		GLog->Logf(appMusicPlayerEvent(), TEXT("StreamInterface.GetDirectoryContents() - Invalid filetype requested %i"),
		           INT(FileType));
		return 0;
	}
	TArray<FString> Pieces;
	SplitInto(Patterns, TEXT(";"), Pieces);
	for (INT i = 0; i < Pieces.Num(); i++)
	{
		// A pattern tail is a name piece ("*.ogg"), never a path.
		if (!Pieces(i).Len())
			continue;
		// A refused piece is logged and skipped, and the remaining pieces are still searched.
		if (!IsBarePattern(Pieces(i)))
		{
			GLog->Logf(appMusicPlayerEvent(), TEXT("Warning: refused file pattern %s"), *appNetLogText(*Pieces(i)));
			continue;
		}
		Search(Path + Pieces(i), 1, 0);
	}
	return Contents.Num() > 0;
	unguard;
}

// A file of zero length counts as not valid, the same test CreateStream and LoadPlaylist use for a
// file being there.
UBOOL UStreamInterface::ValidFile(const FString& File)
{
	guard(UStreamInterface::ValidFile);
	FString Resolved;
	return GFileManager && appResolveMusicPath(File, Resolved) && GFileManager->FileSize(*Resolved) > 0;
	unguard;
}

// FileName is in and out: when the retry is used it holds the name with CurrentDirectory in front.
// The result is null when the name is empty, the file isn't found or it isn't of the stream type.
UStream* UStreamInterface::CreateStream(FString& FileName, UBOOL bNoRetry)
{
	guard(UStreamInterface::CreateStream);
	if (!FileName.Len() || !GFileManager)
		return nullptr;
	// At most two passes: the name as given, then the name under CurrentDirectory. The first pass
	// may log a refused path even though the second finds the file.
	for (INT Attempt = 0;; Attempt++)
	{
		FString Resolved;
		if (appResolveMusicPath(FileName, Resolved) && GFileManager->FileSize(*Resolved) > 0)
		{
			// The type is asked for only once the file is found, and a wrong type ends the search
			// without a retry.
			if (EventConvertToFileType(FileName) != STREAMFILE_Stream)
			{
				GLog->Logf(appMusicPlayerEvent(), TEXT("StreamInterface.CreateStream() - invalid file type specified '%s'"),
				           *appNetLogText(*FileName));
				return nullptr;
			}
			UStream* Stream = ConstructObject<UStream>(UStream::StaticClass(), UObject::GetTransientPackage());
			// Created is sent before FilePath is read, so anything the event puts there is what
			// EventParsePath starts from.
			appSendActorEvent(Stream, FName(TEXT("Created")), nullptr, 0);
			FFilePath Path = Stream->FilePath;
			const UBOOL bParsed = EventParsePath(FileName, Path);
			// The path has to be stored before LoadID3Tag, which reads FilePath.FullPath. A failed
			// parse costs only the tag: the stream is still returned.
			Stream->FilePath = Path;
			if (bParsed)
				Stream->LoadID3Tag();
			else
				GLog->Logf(appMusicPlayerEvent(),
				           TEXT("StreamInterface.CreateStream() - Error parsing path while attempting to link tag to '%s'"),
				           *appNetLogText(*FileName));
			Stream->bReadOnly = GFileManager->IsReadOnly(*Resolved) ? 1 : 0;
			Stream->FileType = STREAMFILE_Stream;
			return Stream;
		}
		// A CurrentDirectory of "*" is not a folder that can be put in front of a name, so no
		// retry is made.
		if (Attempt > 0 || bNoRetry || CurrentDirectory == TEXT("*"))
			break;
		// Nothing is inserted between the two, so CurrentDirectory must end in '/': "../Music/"
		// and "a.ogg" give "../Music/a.ogg".
		FileName = CurrentDirectory + FileName;
	}
	GLog->Logf(appMusicPlayerEvent(), TEXT("StreamInterface.CreateStream() - file not found '%s'"),
	           *appNetLogText(*FileName));
	return nullptr;
	unguard;
}

UBOOL UStreamInterface::LoadPlaylistNative(const FString& FileName, TArray<FString>& Entries, UBOOL bFullPath)
{
	guard(UStreamInterface::LoadPlaylistNative);
	// A wrong type returns before Entries is emptied, so the caller's list is untouched in that
	// case. Later failures leave it empty.
	if (EventConvertToFileType(FileName) != STREAMFILE_Playlist)
	{
		GLog->Logf(appMusicPlayerEvent(), TEXT("StreamInterface.LoadPlaylist() - invalid filename specified '%s'"),
		           *appNetLogText(*FileName));
		return 0;
	}
	Entries.Empty();
	// LoadPlaylist may rewrite the name it is given, so it works on a copy.
	FString Name = FileName;
	LoadPlaylist(Name, Entries, bFullPath);
	// The count stands in for LoadPlaylist's own result: success adds at least one entry, and
	// failure adds none.
	return Entries.Num() > 0;
	unguard;
}

UBOOL UStreamInterface::LoadPlaylist(FString& FileName, TArray<FString>& Entries, UBOOL bFullPath) const
{
	guard(UStreamInterface::LoadPlaylist);
	FString Resolved;
	UBOOL bFound = GFileManager && appResolveMusicPath(FileName, Resolved) && GFileManager->FileSize(*Resolved) > 0;
	// bFullPath means the name is complete, so it turns the retry off.
	if (!bFound && !bFullPath && CurrentDirectory != TEXT("*"))
	{
		// A name not found as given is looked for in the current directory,
		// as CreateStream does.
		FileName = CurrentDirectory + FileName;
		bFound = GFileManager && appResolveMusicPath(FileName, Resolved) && GFileManager->FileSize(*Resolved) > 0;
	}
	FString Text;
	// The size is checked before loading, so an oversized file is never read into memory. A file
	// of exactly 1048576 bytes is still accepted. Testing bFound first keeps the file manager from
	// being used when it is null.
	if (!bFound || GFileManager->FileSize(*Resolved) > MaxPlaylistBytes || !appLoadFileToString(Text, *Resolved))
	{
		GLog->Logf(appMusicPlayerEvent(),
		           TEXT("StreamInterface.LoadPlaylist() - error attempting to read contents of playlist file '%s'"),
		           *appNetLogText(*FileName));
		return 0;
	}
	// Lines are appended with blank ones kept: "a\nb\n" gives "a", "b" and an empty entry.
	SplitInto(Text, TEXT("\n"), Entries);
	return 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    UStream and UStreamTag.
-----------------------------------------------------------------------------*/

UBOOL UStream::LoadID3Tag()
{
	guard(UStream::LoadID3Tag);
	if (!FilePath.FullPath.Len())
		return 0;
	// The tag object is made once and used again on later calls. The stream must be its outer,
	// because that is how GetStream finds the file to read.
	if (!IDTag)
		IDTag = ConstructObject<UStreamTag>(UStreamTag::StaticClass(), this);
	return IDTag->LinkTag();
	unguard;
}

UBOOL UStream::SaveID3Tag()
{
	// Tags are only ever read.
	return IDTag ? IDTag->SaveTag() : 0;
}

// Null when the outer is not a UStream; the callers here check for that.
UStream* UStreamTag::GetStream()
{
	return Cast<UStream>(GetOuter());
}

// The tag owns both records, which LinkTag allocates with new. The pointers are cleared so that
// nothing later in destruction can reach freed memory.
void UStreamTag::Destroy()
{
	delete V1Tag;
	V1Tag = nullptr;
	delete V2Tag;
	V2Tag = nullptr;
	Super::Destroy();
}

// Checks only the three-letter mark at the start of the file. The archive is left at offset 0,
// where the tag begins, so LinkTag can read it straight away. A read error counts as no tag.
UBOOL UStreamTag::HasV2Tag(FArchive* Ar)
{
	if (!Ar || Ar->TotalSize() <= 43)
		return 0;
	BYTE Id[3] = {};
	Ar->Seek(0);
	Ar->Serialize(Id, 3);
	Ar->Seek(0);
	return !Ar->IsError() && Id[0] == 'I' && Id[1] == 'D' && Id[2] == '3';
}

// Looks for the mark 128 bytes before the end, so a file of 1000 bytes is read at 872. Shorter
// files are turned away first, which keeps the offset from going negative. The archive goes back
// to 0 rather than to the tag, and the FID3TagV1 reader starts from there.
UBOOL UStreamTag::HasV1Tag(FArchive* Ar)
{
	if (!Ar || Ar->TotalSize() <= 127)
		return 0;
	BYTE Id[3] = {};
	Ar->Seek(Ar->TotalSize() - 128);
	Ar->Serialize(Id, 3);
	Ar->Seek(0);
	return !Ar->IsError() && Id[0] == 'T' && Id[1] == 'A' && Id[2] == 'G';
}

// Reads whichever tags the file has, then fills Fields from one of them. Frames of the V2 tag win;
// the V1 tag is used only when there are none. It fails when the path can't be resolved, the file
// can't be opened or no tag record exists.
UBOOL UStreamTag::LinkTag()
{
	guard(UStreamTag::LinkTag);
	UStream* Stream = GetStream();
	FString Resolved;
	if (!Stream || !GFileManager || !appResolveMusicPath(Stream->FilePath.FullPath, Resolved))
		return 0;
	// The reader is owned here and has to be deleted on each way out once it has been created.
	FArchive* Ar = GFileManager->CreateFileReader(*Resolved, 0, GNull);
	if (!Ar)
		return 0;
	if (Ar->IsError())
	{
		delete Ar;
		return 0;
	}
	if (HasV2Tag(Ar))
	{
		if (!V2Tag)
			V2Tag = new FID3TagV2;
		*Ar << *V2Tag;
	}
	if (HasV1Tag(Ar))
	{
		if (!V1Tag)
			V1Tag = new FID3TagV1;
		*Ar << *V1Tag;
	}
	// Nothing below reads the file, so it is closed before the fields are built.
	delete Ar;
	if (V2Tag && V2Tag->Frames.Num())
	{
		for (INT i = 0; i < V2Tag->Frames.Num(); i++)
			Fields.AddItem(FID3Field(V2Tag->Frames(i)));
	}
	else if (V1Tag)
		V1Tag->RenderFields(this);
	if (!V1Tag && !V2Tag)
		return 0;
	// Must come after Fields is filled, since the shortcuts are copied from it.
	RefreshShortcuts();
	return 1;
	unguard;
}

void UStreamTag::RefreshShortcuts()
{
	guard(UStreamTag::RefreshShortcuts);
	// With no fields the shortcuts keep their values and OnRefresh is not called.
	if (!Fields.Num())
	{
		UStream* Stream = GetStream();
		GLog->Logf(appMusicPlayerEvent(), TEXT("ID3 tag for %s has no fields!"),
		           Stream ? *Stream->FilePath.FullPath : TEXT(""));
		return;
	}
	// The scan runs to the end, so when two fields share a type the later one wins. Types without
	// a case are passed over, and a shortcut with no matching field keeps its old value.
	for (INT i = 0; i < Fields.Num(); i++)
	{
		const FID3Field& F = Fields(i);
		switch (F.Type)
		{
		case 40:
			Track = F;
			break;
		case 19:
			Title = F;
			break;
		case 33:
			Artist = F;
			break;
		case 1:
			Album = F;
			break;
		case 52:
			Year = F;
			break;
		case 4:
			Genre = F;
			break;
		case 23:
			Length = F;
			break;
		default:
			break;
		}
	}
	// The delegate runs after all shortcuts are set, so its handler sees the finished set. It is
	// skipped when its object is unset or about to be destroyed.
	if (OnRefresh.Object && !OnRefresh.Object->IsPendingKill())
		appCallDelegate(this, FName(TEXT("OnRefresh")), &OnRefresh, nullptr);
	unguard;
}

void UStreamTag::Dump()
{
	guard(UStreamTag::Dump);
	if (!V1Tag && !V2Tag)
	{
		GLog->Logf(appMusicPlayerEvent(), TEXT("No tags!"));
		return;
	}
	UStream* Stream = GetStream();
	GLog->Logf(appMusicPlayerEvent(), TEXT("TAGDUMP: %s"), Stream ? *Stream->FilePath.FullPath : TEXT(""));
	if (V1Tag)
		V1Tag->DumpTag();
	if (V2Tag)
		V2Tag->DumpTag();
	unguard;
}

/*-----------------------------------------------------------------------------
    UStreamInteraction.
-----------------------------------------------------------------------------*/

FrameTypeList* UStreamInteraction::GetFrameTypes()
{
	return appFrameTypes();
}

void UStreamInteraction::Destroy()
{
	// The frame-type table is constant and shared: it outlives the player.
	Super::Destroy();
}

// Finds the audio device by way of the viewport, its player, the level and the engine. If a link
// is missing the answer is 0, as it is for handle 0, so 0 can also mean that nothing could be
// asked.
UBOOL UStreamInteraction::IsPaused(INT Handle)
{
	guard(UStreamInteraction::IsPaused);
	if (!Handle)
		return 0;
	UViewport* Viewport = Cast<UViewport>(OwnerViewport);
	APlayerController* PC = Viewport ? Viewport->Actor : nullptr;
	ULevel* Level = PC ? PC->XLevel : nullptr;
	UEngine* Engine = Level ? Level->Engine : nullptr;
	UAudioSubsystem* Audio = Engine ? Engine->AudioDevice : nullptr;
	return Audio ? Audio->IsPaused(Handle) != 0 : 0;
	unguard;
}

/*-----------------------------------------------------------------------------
    Natives.
-----------------------------------------------------------------------------*/

using ZrNativeArgs::TOut;

// Like the other exec functions, it finishes reading the call's parameters before doing the work,
// so the script stack is past the call when the method runs. Where there are arguments they must
// be read in the script's declared order.
void UStreamTag::execDumpTag(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	Dump();
}

void UStream::execLoadID3Tag(FFrame& Stack, void* Result)
{
	P_FINISH;
	*static_cast<UBOOL*>(Result) = LoadID3Tag();
}

void UStream::execSaveID3Tag(FFrame& Stack, void* Result)
{
	P_FINISH;
	*static_cast<UBOOL*>(Result) = SaveID3Tag();
}

void UStreamInterface::execGetBaseDirectory(FFrame& Stack, void* Result)
{
	P_FINISH;
	*static_cast<FString*>(Result) = GetBaseDirectory();
}

void UStreamInterface::execCreateDirectory(FFrame& Stack, void* Result)
{
	P_GET_STR(Directory);
	P_FINISH;
	*static_cast<FString*>(Result) = CreateMusicDirectory(Directory);
}

void UStreamInterface::execRemoveDirectory(FFrame& Stack, void* Result)
{
	P_GET_STR(Directory);
	P_FINISH;
	*static_cast<UBOOL*>(Result) = RemoveMusicDirectory(Directory);
}

void UStreamInterface::execValidDirectory(FFrame& Stack, void* Result)
{
	// When script leaves the argument out, CurrentDirectory is tested.
	P_GET_STR_OPTX(Directory, *CurrentDirectory);
	P_FINISH;
	*static_cast<UBOOL*>(Result) = ValidDirectory(Directory);
}

void UStreamInterface::execGetDriveLetters(FFrame& Stack, void* Result)
{
	TOut<TArray<FString>> Letters(Stack);
	P_FINISH;
	// The script's array is copied, extended and then written back, so entries already in it stay.
	TArray<FString> List = Letters.Get();
	const INT Count = GetDriveLetters(List);
	Letters.Set(List);
	*static_cast<INT*>(Result) = Count;
}

void UStreamInterface::execGetDirectoryContents(FFrame& Stack, void* Result)
{
	TOut<TArray<FString>> Contents(Stack);
	P_GET_STR_OPTX(Path, TEXT("."));
	// The default has to be set before Step, which leaves it alone when script omits the argument.
	// A call without a type therefore lists folders.
	BYTE FileType = STREAMFILE_Directory;
	Stack.Step(Stack.Object, &FileType);
	P_FINISH;
	TArray<FString> List = Contents.Get();
	const UBOOL bAny = GetDirectoryContents(List, Path, FileType);
	Contents.Set(List);
	*static_cast<UBOOL*>(Result) = bAny;
}

void UStreamInterface::execValidFile(FFrame& Stack, void* Result)
{
	P_GET_STR(File);
	P_FINISH;
	*static_cast<UBOOL*>(Result) = ValidFile(File);
}

void UStreamInterface::execCreateStream(FFrame& Stack, void* Result)
{
	// FileName is a local copy, so the name CreateStream rewrites on a retry does not reach the
	// script.
	P_GET_STR(FileName);
	P_GET_UBOOL_OPTX(bNoRetry, 0);
	P_FINISH;
	*static_cast<UStream**>(Result) = CreateStream(FileName, bNoRetry);
}

void UStreamInterface::execLoadPlaylist(FFrame& Stack, void* Result)
{
	P_GET_STR(FileName);
	TOut<TArray<FString>> Entries(Stack);
	P_GET_UBOOL_OPTX(bFullPath, 0);
	P_FINISH;
	// The list starts empty instead of from the script's array, so the array is replaced, and
	// comes back empty when loading fails.
	TArray<FString> List;
	const UBOOL bAny = LoadPlaylistNative(FileName, List, bFullPath);
	Entries.Set(List);
	*static_cast<UBOOL*>(Result) = bAny;
}

void UStreamInteraction::execIsPaused(FFrame& Stack, void* Result)
{
	// Without an argument the question is about CurrentHandle.
	P_GET_INT_OPTX(Handle, CurrentHandle);
	P_FINISH;
	*static_cast<UBOOL*>(Result) = IsPaused(Handle);
}

namespace
{
// Each name is "int", the class and the exec method run together, as in
// intUStreamBaseexecIsCaseSensitive. A new native needs a row in its class's table, above the null
// row that closes it.
const FNativeTableRow GStreamBaseNatives[] = {
    {TEXT("intUStreamBaseexecGetPathSeparator"), ZR_NATIVE(UStreamBase, execGetPathSeparator)},
    {TEXT("intUStreamBaseexecIsCaseSensitive"), ZR_NATIVE(UStreamBase, execIsCaseSensitive)},
    {TEXT("intUStreamBaseexecMultiply_StrStr"), ZR_NATIVE(UStreamBase, execMultiply_StrStr)},
    {TEXT("intUStreamBaseexecMultiplyEqual_StrStr"), ZR_NATIVE(UStreamBase, execMultiplyEqual_StrStr)},
    {nullptr, nullptr},
};
const FNativeTableRow GStreamTagNatives[] = {
    {TEXT("intUStreamTagexecDumpTag"), ZR_NATIVE(UStreamTag, execDumpTag)},
    {nullptr, nullptr},
};
const FNativeTableRow GStreamNatives[] = {
    {TEXT("intUStreamexecLoadID3Tag"), ZR_NATIVE(UStream, execLoadID3Tag)},
    {TEXT("intUStreamexecSaveID3Tag"), ZR_NATIVE(UStream, execSaveID3Tag)},
    {nullptr, nullptr},
};
const FNativeTableRow GStreamInterfaceNatives[] = {
    {TEXT("intUStreamInterfaceexecGetBaseDirectory"), ZR_NATIVE(UStreamInterface, execGetBaseDirectory)},
    {TEXT("intUStreamInterfaceexecCreateDirectory"), ZR_NATIVE(UStreamInterface, execCreateDirectory)},
    {TEXT("intUStreamInterfaceexecRemoveDirectory"), ZR_NATIVE(UStreamInterface, execRemoveDirectory)},
    {TEXT("intUStreamInterfaceexecValidDirectory"), ZR_NATIVE(UStreamInterface, execValidDirectory)},
    {TEXT("intUStreamInterfaceexecGetDriveLetters"), ZR_NATIVE(UStreamInterface, execGetDriveLetters)},
    {TEXT("intUStreamInterfaceexecGetDirectoryContents"), ZR_NATIVE(UStreamInterface, execGetDirectoryContents)},
    {TEXT("intUStreamInterfaceexecValidFile"), ZR_NATIVE(UStreamInterface, execValidFile)},
    {TEXT("intUStreamInterfaceexecCreateStream"), ZR_NATIVE(UStreamInterface, execCreateStream)},
    {TEXT("intUStreamInterfaceexecLoadPlaylist"), ZR_NATIVE(UStreamInterface, execLoadPlaylist)},
    {nullptr, nullptr},
};
const FNativeTableRow GStreamInteractionNatives[] = {
    {TEXT("intUStreamInteractionexecIsPaused"), ZR_NATIVE(UStreamInteraction, execIsPaused)},
    {nullptr, nullptr},
};
} // namespace

// The lookups return a Native pointer as void*, so the receiver must cast it back to that type.
// The const is removed only to fit the return type, and the result must not be written through.
void* appFindEngineStreamBaseNative(const TCHAR* Name)
{
	return const_cast<Native*>(ZrFindNativeRow(GStreamBaseNatives, Name));
}
void* appFindEngineStreamTagNative(const TCHAR* Name)
{
	return const_cast<Native*>(ZrFindNativeRow(GStreamTagNatives, Name));
}
void* appFindEngineStreamNative(const TCHAR* Name)
{
	return const_cast<Native*>(ZrFindNativeRow(GStreamNatives, Name));
}
void* appFindEngineStreamInterfaceNative(const TCHAR* Name)
{
	return const_cast<Native*>(ZrFindNativeRow(GStreamInterfaceNatives, Name));
}
void* appFindEngineStreamInteractionNative(const TCHAR* Name)
{
	return const_cast<Native*>(ZrFindNativeRow(GStreamInteractionNatives, Name));
}
