// Package downloads: the common base (temporary file in the cache folder,
// size and GUID checks, the move into the cache and its cache.ini record)
// and the download over a file channel of the game connection.
#include "Engine.h"
#include "ZrCompressedFile.h"
#include "ZrConfigCacheIni.h"

namespace
{
// A localised text of Package's [Errors] with one text filled in; a text
// that asks for other conversions is shown as it stands.
FString ErrorText(const TCHAR* Key, const TCHAR* Package, const TCHAR* Arg)
{
	TCHAR Text[1024];
	appFormatChecked(Text, ARRAY_COUNT(Text), LocalizeError(Key, Package), Arg);
	return FString(Text);
}

FString ProgressText(const TCHAR* Key, const TCHAR* Arg)
{
	TCHAR Text[1024];
	appFormatChecked(Text, ARRAY_COUNT(Text), LocalizeProgress(Key, TEXT("Engine")), Arg);
	return FString(Text);
}

// The cache folder of the system settings, without trailing separators.
FString CacheFolder()
{
	FString Folder = GPackageSearchPaths.CachePath;
	// A folder that is only a separator keeps it, since the loop stops at one character:
	// "../Cache//" becomes "../Cache", but "/" stays "/".
	while (Folder.Len() > 1 && (Folder[Folder.Len() - 1] == '/' || Folder[Folder.Len() - 1] == '\\'))
		Folder = Folder.Left(Folder.Len() - 1);
	return Folder;
}

FNetworkNotify* NotifyOf(UNetConnection* Connection)
{
	return Connection && Connection->Driver ? Connection->Driver->Notify : nullptr;
}
} // namespace

// DownloadDone uses this name twice, with CacheExt as the cached file's name and bare as its
// cache.ini key, so both have to come from here.
FString appDownloadCacheName(const FGuid& Guid, INT Gen)
{
	return appPackageCacheName(Guid, Gen);
}

// Uncompressed data may be exactly FileSize bytes long. Compressed data gets the worst case, each
// started chunk at COMPRESSED_CHUNK_MAX plus 8 bytes. A size of zero or less gives 0, which
// ReceiveData turns into an error.
SQWORD appDownloadByteLimit(INT FileSize, UBOOL bCompressed)
{
	if (FileSize <= 0)
		return 0;
	if (!bCompressed)
		return FileSize;
	// Rounds up, so COMPRESSED_CHUNK_SIZE + 1 bytes count as two chunks. Widening before the
	// addition keeps sizes near the INT maximum from overflowing.
	const SQWORD Chunks = (SQWORD(FileSize) + COMPRESSED_CHUNK_SIZE - 1) / COMPRESSED_CHUNK_SIZE;
	return Chunks * (COMPRESSED_CHUNK_MAX + 8);
}

UBOOL appWriteCacheIndexEntry(const TCHAR* Folder, const TCHAR* Key, const TCHAR* Value)
{
	guard(appWriteCacheIndexEntry);
	const FString Filename = FString::Printf(TEXT("%s/cache.ini"), Folder);
	// Read fresh from disk, so that entries others wrote since survive; the
	// whole file is replaced at once by the atomic writer.
	FConfigFile Index;
	Index.Read(*Filename);
	// A changed entry keeps its line's place.
	FConfigSection& Section = Index.FindOrAddSection(TEXT("Cache"));
	if (FString* Old = Section.FindValue(Key))
		*Old = Value;
	else
		Section.Add(Key, Value);
	Index.Dirty = 1;
	return Index.Write(*Filename);
	unguard;
}

/*-----------------------------------------------------------------------------
    UDownload.
-----------------------------------------------------------------------------*/

void UDownload::StaticConstructor()
{
	guard(UDownload::StaticConstructor);
	appDeclareConfigMembers(this);
	unguard;
}

// Empty while no list entry is resolved, so error texts can be built even for a bad package index.
FString UDownload::PackageName() const
{
	return Info && Info->Package ? FString(Info->Package->GetName()) : FString();
}

SQWORD UDownload::ByteLimit() const
{
	return Info ? appDownloadByteLimit(Info->FileSize, bCompressed) : 0;
}

// Only resolves the list entry; the transfer itself is started by the subclass. Info stays null
// for a missing map or an index out of range. It points at the list's own element, not a copy, so
// that element has to stay in place while the download runs.
void UDownload::ReceiveFile(UNetConnection* InConnection, INT InPackageIndex, const TCHAR* /*InParams*/,
                            UBOOL /*InCompression*/, INT InAttempt)
{
	guard(UDownload::ReceiveFile);
	Connection = InConnection;
	PackageIndex = InPackageIndex;
	ManagerAttempt = InAttempt;
	Info = nullptr;
	if (Connection && Connection->PackageMap && PackageIndex >= 0 && PackageIndex < Connection->PackageMap->List.Num())
		Info = &Connection->PackageMap->List(PackageIndex);
	unguard;
}

// Called by the file channel for each bunch of bytes. Once the download has finished or failed,
// later bytes are dropped silently.
void UDownload::ReceiveData(const BYTE* Data, INT Count)
{
	guard(UDownload::ReceiveData);
	if (bFinished || Error.Len() || !Info || Count < 0)
		return;
	// Nothing beyond what the package's size allows is ever written.
	const SQWORD Limit = ByteLimit();
	// The sum is taken in 64 bits so it cannot wrap. With a limit of 1000 and 900 bytes received,
	// 100 more are accepted and 101 fail.
	if (Limit <= 0 || SQWORD(BytesReceived) + Count > Limit)
	{
		DownloadError(*ErrorText(TEXT("NetSize"), TEXT("Engine"), *PackageName()));
		DownloadDone();
		return;
	}
	// The file is created by the first data rather than by the request, so a refused request
	// leaves nothing on disk.
	if (BytesReceived == 0 && !TempFile)
	{
		GLog->Logf(NAME_DevNet, TEXT("Receiving package '%s'"), *PackageName());
		const FString Folder = CacheFolder();
		GFileManager->MakeDirectory(*Folder, 1);
		TCHAR Temp[1024];
		appCreateTempFilename(*(Folder + TEXT("/")), Temp, ARRAY_COUNT(Temp));
		TempFilename = Temp;
		TempFile = Temp[0] ? GFileManager->CreateFileWriter(Temp, 0, GNull) : nullptr;
		if (!TempFile)
		{
			DownloadError(LocalizeError(TEXT("NetOpen"), TEXT("Engine")));
			DownloadDone();
			return;
		}
	}
	if (Count > 0)
	{
		TempFile->Serialize(const_cast<BYTE*>(Data), Count);
		if (TempFile->IsError())
		{
			DownloadError(*ErrorText(TEXT("NetWrite"), TEXT("Engine"), *TempFilename));
			DownloadDone();
			return;
		}
	}
	BytesReceived += Count;
	if (FNetworkNotify* Notify = NotifyOf(Connection))
	{
		const FString Line1 = ProgressText((Info->PackageFlags & PKG_ClientOptional) ? TEXT("ReceiveOptionalFile")
		                                                                             : TEXT("ReceiveFile"),
		                                   *PackageName());
		TCHAR Line2[256];
		// DownloadSize is preferred when known. With Size 204800 and 51200 bytes received, the
		// text gets 200 and 25 percent.
		const INT Size = Info->DownloadSize > 0 ? Info->DownloadSize : Info->FileSize;
		// No percentage for an empty size.
		const FLOAT Percent = Size > 0 ? 100.f * FLOAT(BytesReceived) / FLOAT(Size) : 0.f;
		appFormatChecked(Line2, ARRAY_COUNT(Line2), LocalizeProgress(TEXT("ReceiveSize"), TEXT("Engine")), Size / 1024,
		                 Percent);
		Notify->NotifyProgress(TEXT(""), *Line1, Line2, 4.f);
	}
	unguard;
}

// Only marks the download as skipped; DownloadDone does the clean-up. A skip needs an open
// temporary file, so it is turned down before the first data arrives.
UBOOL UDownload::TrySkipFile()
{
	guard(UDownload::TrySkipFile);
	if (TempFile && Info && (Info->PackageFlags & PKG_ClientOptional) && !bFinished)
	{
		bSkipped = 1;
		return 1;
	}
	return 0;
	unguard;
}

// Records the text without ending the download, so callers follow it with DownloadDone. An empty
// Error means no failure so far.
void UDownload::DownloadError(const TCHAR* Text)
{
	Error = Text ? Text : TEXT("");
}

// Runs once: after a failure the channel's own Destroy calls it again, and that call returns at
// bFinished. Each step below runs only while Error is empty, so the first failure keeps its text
// and falls through to the deletion at the end.
void UDownload::DownloadDone()
{
	guard(UDownload::DownloadDone);
	if (bFinished)
		return;
	bFinished = 1;
	if (TempFile)
	{
		// Closing comes before the size and GUID checks, because a write may fail only when the
		// last bytes are flushed.
		if (!TempFile->Close() && !Error.Len())
			DownloadError(*ErrorText(TEXT("NetWrite"), TEXT("Engine"), *TempFilename));
		delete TempFile;
		TempFile = nullptr;
	}
	FNetworkNotify* Notify = NotifyOf(Connection);
	if (bSkipped)
	{
		GLog->Logf(NAME_DevNet, TEXT("Skipped download of '%s'"), *PackageName());
		if (TempFilename.Len())
			GFileManager->Delete(*TempFilename, 0, 0);
		// A skip is not a failure, so an error noted earlier is dropped too.
		Error = TEXT("");
		if (Notify)
			Notify->NotifyProgress(TEXT(""), TEXT("Success"), *FString::Printf(TEXT("Skipped '%s'"), *PackageName()), 4.f);
		return;
	}
	const FString Folder = CacheFolder();
	FString Dest;
	if (Info)
		Dest = FString::Printf(TEXT("%s/%s%s"), *Folder, *appDownloadCacheName(Info->Guid, Info->RemoteGeneration),
		                       *GPackageSearchPaths.CacheExt);
	// A server refusal ends here: it closes the channel without sending data, so BytesReceived is
	// still 0. Past this test, an empty Error also guarantees that Info is set.
	if (!Error.Len() && (!Info || BytesReceived <= 0 || !TempFilename.Len()))
		DownloadError(*ErrorText(TEXT("NetRefused"), TEXT("Engine"), *PackageName()));
	if (!Error.Len() && bCompressed)
	{
		// The compressed form inflates into a new temporary file, never
		// past the package's size.
		const FString PackedBase = TempFilename;
		// The decompressor appends the extension to the name it is given, so the received file is
		// renamed first. TempFilename then moves on to the inflated file, which the later checks
		// and the final deletion work on.
		const FString Packed = PackedBase + COMPRESSED_EXTENSION;
		if (!GFileManager->Move(*Packed, *PackedBase, 1, 0, 0))
			DownloadError(*ErrorText(TEXT("NetWrite"), TEXT("Engine"), *TempFilename));
		else
		{
			TCHAR Temp[1024];
			appCreateTempFilename(*(Folder + TEXT("/")), Temp, ARRAY_COUNT(Temp));
			TempFilename = Temp;
			// The copy reads PackedBase + ".qz2".
			if (!Temp[0] || appDecompressFileBounded(Temp, *PackedBase, Info->FileSize) != COPY_OK)
				DownloadError(*ErrorText(TEXT("NetSize"), TEXT("Engine"), *PackageName()));
			GFileManager->Delete(*Packed, 0, 0);
		}
	}
	// ByteLimit only caps the data from above; this catches a transfer that ended early.
	if (!Error.Len() && GFileManager->FileSize(*TempFilename) != Info->FileSize)
		DownloadError(*ErrorText(TEXT("NetSize"), TEXT("Engine"), *PackageName()));
	// Checked under the temporary name, so a file with the wrong GUID never takes its place in the
	// cache.
	if (!Error.Len() && !appCheckPackageFileGUID(*TempFilename, &Info->Guid))
		DownloadError(*ErrorText(TEXT("PackageVersion"), TEXT("Core"), *PackageName()));
	if (!Error.Len() && !GFileManager->Move(*Dest, *TempFilename, 1, 0, 0))
		DownloadError(*ErrorText(TEXT("NetMove"), TEXT("Engine"), *PackageName()));
	if (!Error.Len())
	{
		const FString Value = Info->FileName.Len() ? Info->FileName : PackageName();
		appWriteCacheIndexEntry(*Folder, *appDownloadCacheName(Info->Guid, Info->RemoteGeneration), *Value);
		if (Notify)
			Notify->NotifyProgress(TEXT(""), TEXT("Success"), *FString::Printf(TEXT("Received '%s'"), *PackageName()),
			                       4.f);
		TempFilename = TEXT("");
		return;
	}
	if (TempFilename.Len())
		GFileManager->Delete(*TempFilename, 0, 0);
	TempFilename = TEXT("");
	unguard;
}

void UDownload::Destroy()
{
	guard(UDownload::Destroy);
	// A file still open means DownloadDone never ran, so the partial data is thrown away.
	if (TempFile)
	{
		TempFile->SetError();
		delete TempFile;
		TempFile = nullptr;
		if (TempFilename.Len())
			GFileManager->Delete(*TempFilename, 0, 0);
	}
	// The connection may already hold another download, which must stay attached.
	if (Connection && Connection->Download == this)
		Connection->Download = nullptr;
	Connection = nullptr;
	Info = nullptr;
	UObject::Destroy();
	unguard;
}

void UDownload::Serialize(FArchive& Ar)
{
	guard(UDownload::Serialize);
	UObject::Serialize(Ar);
	Ar << *reinterpret_cast<UObject**>(&Connection);
	unguard;
}

/*-----------------------------------------------------------------------------
    UChannelDownload.
-----------------------------------------------------------------------------*/

UBOOL UChannelDownload::TrySkipFile()
{
	guard(UChannelDownload::TrySkipFile);
	// The base call comes last because it sets bSkipped, which must not happen when SKIP can no
	// longer be sent.
	if (!FileChannel || FileChannel->Closing || !UDownload::TrySkipFile())
		return 0;
	// SKIP travels in the closing bunch. Once that is acknowledged the channel is destroyed, which
	// calls DownloadDone and takes its skip branch.
	FOutBunch Bunch(FileChannel, 1);
	FString Skip(TEXT("SKIP"));
	Bunch << Skip;
	Bunch.bReliable = 1;
	check(!Bunch.IsError());
	FileChannel->SendBunch(&Bunch, 0);
	return 1;
	unguard;
}

void UChannelDownload::ReceiveFile(UNetConnection* InConnection, INT InPackageIndex, const TCHAR* InParams,
                                   UBOOL InCompression, INT InAttempt)
{
	guard(UChannelDownload::ReceiveFile);
	UDownload::ReceiveFile(InConnection, InPackageIndex, InParams, InCompression, InAttempt);
	// A null Connection also leaves Info null, so Connection can be used freely after this test.
	if (!Info || Info->FileSize <= 0)
	{
		// A size that cannot be received is a failed download at once.
		DownloadError(*ErrorText(TEXT("NetSize"), TEXT("Engine"), *PackageName()));
		DownloadDone();
		return;
	}
	UFileChannel* Channel = Cast<UFileChannel>(Connection->CreateChannel(CHTYPE_File, 1));
	if (!Channel)
	{
		DownloadError(LocalizeError(TEXT("ChAllocate"), TEXT("Engine")));
		DownloadDone();
		return;
	}
	FileChannel = Channel;
	Channel->Download = this;
	Channel->PackageListIndex = PackageIndex;
	FOutBunch Bunch(Channel, 0);
	Bunch << Info->Guid.A << Info->Guid.B << Info->Guid.C << Info->Guid.D;
	// An unreliable first bunch would make the channel temporary, and it would be destroyed as
	// soon as its opening was acknowledged.
	Bunch.bReliable = 1;
	check(!Bunch.IsError());
	Channel->SendBunch(&Bunch, 0);
	unguard;
}

void UChannelDownload::Destroy()
{
	guard(UChannelDownload::Destroy);
	// Unhooked first, so that the channel's later Destroy does not call DownloadDone on a
	// destroyed download.
	if (FileChannel && FileChannel->Download == this)
		FileChannel->Download = nullptr;
	FileChannel = nullptr;
	UDownload::Destroy();
	unguard;
}

void UChannelDownload::Serialize(FArchive& Ar)
{
	guard(UChannelDownload::Serialize);
	UDownload::Serialize(Ar);
	Ar << *reinterpret_cast<UObject**>(&FileChannel);
	unguard;
}
