// The mod-archive file manager: reads the files packed in a ".qmod"
// archive and passes everything else to the file manager below it.
//
// The archive, all integers little-endian:
//   file data    the contained files' bytes, each at the offset its
//                directory entry gives;
//   directory    at the trailer's directory offset: a compact-index count,
//                then that many FArchiveItem records;
//   trailer      the last 20 bytes: tag 0x9FE3C5A3, directory offset, total
//                file size (trailer included), format version 1, and the
//                appMemCrc (from 0) of every byte before the trailer.
// Since everything that locates the contents sits at the end, an archive
// may be appended to another file (a self-extracting program).
//
// Archives come from downloads, so nothing in one is trusted: Init checks
// the trailer, the directory and every entry against the file (entries lie
// inside the data before the directory, do not overlap and have safe
// relative names). A missing, incomplete or corrupt archive is reported to
// the error device and leaves the manager closed (IsOpen() false), passing
// every request to the base manager; it never ends the program. Reads and
// seeks outside a contained file set the reader's error flag.
#pragma once

#include "ZrFileManager.h"
#include "ZrArchive.h"
#include "ZrArraySerialize.h"
#include "ZrString.h"

class FOutputDevice;

// Stored constants of the archive form.
enum
{
	ARCHIVE_TRAILER_SIZE = 20,  // five 32-bit values
	ARCHIVE_ITEM_MIN_SIZE = 13, // a 1-byte empty name and three 32-bit values
	ARCHIVE_VERSION = 1,
	ARCHIVE_CRC_CHUNK = 16384, // bytes per piece of the CRC pass
};
constexpr DWORD ARCHIVE_TAG = 0x9FE3C5A3u;

/*-----------------------------------------------------------------------------
    FArchiveItem: one directory entry.
-----------------------------------------------------------------------------*/

struct FArchiveItem
{
	// The path inside the archive, relative to the installation's root
	// (System/Foo.ini, Maps/Bar.krv), with '/' or '\\' as separator.
	FString Filename;
	DWORD Offset = 0;
	DWORD Size = 0;
	DWORD Flags = 0; // not interpreted here

	friend FArchive& operator<<(FArchive& Ar, FArchiveItem& Item)
	{
		return Ar << Item.Filename << Item.Offset << Item.Size << Item.Flags;
	}
};
ZR_DECLARE_RELOCATABLE(FArchiveItem)
ZR_DECLARE_ARCHIVE_MIN_SIZE(FArchiveItem, ARCHIVE_ITEM_MIN_SIZE)

/*-----------------------------------------------------------------------------
    FFileManagerArc.
-----------------------------------------------------------------------------*/

class FFileManagerArc : public FFileManager
{
public:
	// Reads one contained file through the manager's shared archive reader.
	class FFileReaderArc : public FArchive
	{
	public:
		FFileReaderArc(FFileManagerArc* InArc, DWORD InOffset, DWORD InSize);
		~FFileReaderArc() noexcept(false) override;
		FFileReaderArc(const FFileReaderArc&) = delete;
		FFileReaderArc& operator=(const FFileReaderArc&) = delete;

		// A transfer past the file's end (or of a negative length) reads
		// nothing, zero-fills the destination and sets the error flag; so
		// does a failure of the archive underneath.
		void Serialize(void* V, INT Length) override;
		// A position outside 0..Size sets the error flag and is clamped.
		void Seek(INT InPos) override;
		INT Tell() override { return Pos; }
		INT TotalSize() override { return static_cast<INT>(Size); }

	private:
		friend class FFileManagerArc;
		FFileManagerArc* Arc; // null once the manager is gone
		DWORD Offset;
		DWORD Size;
		INT Pos = 0;
	};

	// Nothing is read until Init. The error device receives the reasons an
	// archive is refused (null: GWarn, or GLog while there is none).
	FFileManagerArc(FFileManager* InBaseManager, const TCHAR* InArchiveName, UBOOL InCheckCRC = 0,
	                FOutputDevice* InErrorDevice = nullptr);
	// Frees the directory and the archive reader; readers still alive
	// report errors from then on.
	~FFileManagerArc() noexcept(false);
	FFileManagerArc(const FFileManagerArc&) = delete;
	FFileManagerArc& operator=(const FFileManagerArc&) = delete;

	// Initialises the base manager, then opens and checks the archive. On
	// failure the message goes to the error device, GetErrorText() holds it
	// and the manager stays closed.
	void Init(UBOOL Startup) override;
	UBOOL IsOpen() const { return Ar != nullptr; }
	const FString& GetErrorText() const { return ErrorText; }

	// Names in the archive are read from it; all else goes to the base.
	FArchive* CreateFileReader(const TCHAR* Filename, DWORD ReadFlags = 0, FOutputDevice* Error = nullptr) override;
	INT FileSize(const TCHAR* Filename) override;
	// The base manager's listing, then the matching archive entries in
	// directory order (as FromArcFilename gives them), each name once.
	TArray<FString> FindFiles(const TCHAR* Filename, UBOOL Files, UBOOL Directories) override;

	// Passed to the base manager unchanged: the archive is never changed.
	FArchive* CreateFileWriter(const TCHAR* Filename, DWORD WriteFlags = 0, FOutputDevice* Error = nullptr) override
	{
		return BaseManager->CreateFileWriter(Filename, WriteFlags, Error);
	}
	UBOOL Delete(const TCHAR* Filename, UBOOL RequireExists = 0, UBOOL EvenReadOnly = 0) override
	{
		return BaseManager->Delete(Filename, RequireExists, EvenReadOnly);
	}
	UBOOL IsReadOnly(const TCHAR* Filename) override { return BaseManager->IsReadOnly(Filename); }
	DWORD Copy(const TCHAR* Dest, const TCHAR* Src, UBOOL Replace = 1, UBOOL EvenIfReadOnly = 0, UBOOL Attributes = 0,
	           DWORD Compress = FILECOPY_Normal, FCopyProgress* Progress = nullptr) override
	{
		return BaseManager->Copy(Dest, Src, Replace, EvenIfReadOnly, Attributes, Compress, Progress);
	}
	UBOOL Move(const TCHAR* Dest, const TCHAR* Src, UBOOL Replace = 1, UBOOL EvenIfReadOnly = 0,
	           UBOOL Attributes = 0) override
	{
		return BaseManager->Move(Dest, Src, Replace, EvenIfReadOnly, Attributes);
	}
	SQWORD GetGlobalTime(const TCHAR* Filename) override { return BaseManager->GetGlobalTime(Filename); }
	UBOOL SetGlobalTime(const TCHAR* Filename) override { return BaseManager->SetGlobalTime(Filename); }
	UBOOL MakeDirectory(const TCHAR* Path, UBOOL Tree = 0) override { return BaseManager->MakeDirectory(Path, Tree); }
	UBOOL GetFileLastModTime(const TCHAR* Filename, DWORD& Hour, DWORD& Min, DWORD& Sec, DWORD& Day, DWORD& Month,
	                         DWORD& Year) override
	{
		return BaseManager->GetFileLastModTime(Filename, Hour, Min, Sec, Day, Month, Year);
	}
	UBOOL DeleteDirectory(const TCHAR* Path, UBOOL RequireExists = 0, UBOOL Tree = 0) override
	{
		return BaseManager->DeleteDirectory(Path, RequireExists, Tree);
	}
	UBOOL SetDefaultDirectory(const TCHAR* Filename) override { return BaseManager->SetDefaultDirectory(Filename); }
	FString GetDefaultDirectory() override { return BaseManager->GetDefaultDirectory(); }
	FLOAT CompareFileTimes(const TCHAR* FileA, const TCHAR* FileB) override
	{
		return BaseManager->CompareFileTimes(FileA, FileB);
	}

	// A name relative to the System folder as an archive path: "../x" and
	// "..\x" lose the "../", anything else gets "System/" in front.
	static FString ToArcFilename(const TCHAR* Filename);
	// The inverse for listings: "System/x" (or "System\x", any case) loses
	// the folder, anything else gets "../" in front.
	static FString FromArcFilename(const TCHAR* Filename);
	// True when the whole name matches the whole pattern: '*' stands for any
	// run of characters (separators included); a-z equal their capitals and
	// '\\' equals '/'. Linear in the lengths' product at worst.
	static UBOOL WildcardMatch(const TCHAR* Pattern, const TCHAR* Name);

	// The directory, for listings and tools.
	const TArray<FArchiveItem>& GetItems() const { return Items; }
	const FString& GetArchiveName() const { return ArchiveName; }

	// The trailer as read (the defaults before Init).
	DWORD Tag = ARCHIVE_TAG;
	DWORD DirectoryOffset = 0xFFFFFFFFu;
	DWORD ArchiveSize = 0;
	DWORD Version = ARCHIVE_VERSION;
	DWORD CRC = 0;
	// Check the CRC at Init (not for archives appended to a ".exe").
	UBOOL CheckCRC;

private:
	friend class FFileReaderArc;

	// Opens and checks the archive; false (with ErrorText set) on failure.
	UBOOL OpenArchive();
	// Reads the directory and checks every entry.
	UBOOL ReadDirectory();
	// Closes the archive reader and forgets the directory.
	void CloseArchive();
	// Index of the first entry matching the name, or INDEX_NONE.
	INT FindItem(const TCHAR* Filename) const;
	void Fail(const FString& Text);

	FFileManager* BaseManager;
	FString ArchiveName;
	FOutputDevice* ErrorDevice;
	TArray<FArchiveItem> Items;
	FArchive* Ar = nullptr;
	FFileReaderArc* CurrentReader = nullptr;
	// The readers alive, detached when the manager goes.
	TArray<FFileReaderArc*> Readers;
	FString ErrorText;
};
