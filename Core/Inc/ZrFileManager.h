// The file manager interface: every file the program opens, lists, copies
// or deletes goes through GFileManager. Readers and writers are archives
// owned by the caller.
//
// Failures are reported through results (null archives, false, -1, copy
// result codes); only the "no fail" flag turns a failure to open into a
// fatal error.
#pragma once

#include "CoreTypes.h"
#include "ZrArchive.h"
#include "ZrString.h"

class FOutputDevice;

/*-----------------------------------------------------------------------------
    Flags and result codes.
-----------------------------------------------------------------------------*/

// Read flags of CreateFileReader; other bits are ignored.
enum EFileRead
{
	FILEREAD_NoFail = 0x01, // failure to open is a fatal error
};

// Write flags of CreateFileWriter.
enum EFileWrite
{
	FILEWRITE_NoFail = 0x01,            // failure to open is a fatal error
	FILEWRITE_NoReplaceExisting = 0x02, // fail (quietly) when the file exists
	FILEWRITE_EvenIfReadOnly = 0x04,    // make a read-only file writable first
	FILEWRITE_Unbuffered = 0x08,        // every write reaches the file at once
	FILEWRITE_Append = 0x10,            // append instead of replacing
	FILEWRITE_AllowRead = 0x20,         // accepted, no effect here
	// Whole-file replacement: the bytes go to a temporary file beside the
	// destination, which is synced and renamed over it by a successful
	// Close. A writer whose error flag is set when it closes (or which is
	// deleted after SetError) leaves the destination untouched. Ignored with
	// FILEWRITE_Append.
	FILEWRITE_Atomic = 0x40,
};

// Results of Copy.
enum ECopyResult
{
	COPY_OK = 0,
	COPY_MiscFail = 1,   // only the stand-by manager
	COPY_ReadFail = 2,   // the source cannot be opened or read
	COPY_WriteFail = 3,  // the destination cannot be created or written
	COPY_CompFail = 4,   // a chunk did not compress
	COPY_DecompFail = 5, // a compressed chunk is malformed
	COPY_Canceled = 6,   // the progress callback asked to stop
};

// Compression modes of Copy.
enum ECopyCompress
{
	FILECOPY_Normal = 0,
	FILECOPY_Compress = 1,   // the destination gets ".qz2" appended
	FILECOPY_Decompress = 2, // the source gets ".qz2" appended
};

// The compressed package form: chunks of a 4-byte compressed size, a 4-byte
// uncompressed size (both little-endian) and one zlib stream.
#define COMPRESSED_EXTENSION TEXT(".qz2")
enum
{
	COMPRESSED_CHUNK_SIZE = 32768,
	COMPRESSED_CHUNK_MAX = 33096,
};

// Progress of Copy: receives the fraction done (0 to 1); false cancels.
class FCopyProgress
{
public:
	virtual UBOOL Poll(FLOAT Fraction) = 0;

protected:
	~FCopyProgress() = default;
};

/*-----------------------------------------------------------------------------
    FFileManager.
-----------------------------------------------------------------------------*/

class FFileManager
{
public:
	virtual void Init(UBOOL /*Startup*/) {}
	virtual FArchive* CreateFileReader(const TCHAR* Filename, DWORD ReadFlags = 0, FOutputDevice* Error = nullptr) = 0;
	virtual FArchive* CreateFileWriter(const TCHAR* Filename, DWORD WriteFlags = 0, FOutputDevice* Error = nullptr) = 0;
	virtual INT FileSize(const TCHAR* Filename) = 0;
	virtual UBOOL Delete(const TCHAR* Filename, UBOOL RequireExists = 0, UBOOL EvenReadOnly = 0) = 0;
	virtual UBOOL IsReadOnly(const TCHAR* Filename) = 0;
	virtual DWORD Copy(const TCHAR* Dest, const TCHAR* Src, UBOOL Replace = 1, UBOOL EvenIfReadOnly = 0,
	                   UBOOL Attributes = 0, DWORD Compress = FILECOPY_Normal, FCopyProgress* Progress = nullptr) = 0;
	virtual UBOOL Move(const TCHAR* Dest, const TCHAR* Src, UBOOL Replace = 1, UBOOL EvenIfReadOnly = 0,
	                   UBOOL Attributes = 0) = 0;
	virtual SQWORD GetGlobalTime(const TCHAR* Filename) = 0;
	virtual UBOOL SetGlobalTime(const TCHAR* Filename) = 0;
	virtual UBOOL MakeDirectory(const TCHAR* Path, UBOOL Tree = 0) = 0;
	virtual UBOOL DeleteDirectory(const TCHAR* Path, UBOOL RequireExists = 0, UBOOL Tree = 0) = 0;
	virtual TArray<FString> FindFiles(const TCHAR* Filename, UBOOL Files, UBOOL Directories) = 0;
	virtual UBOOL SetDefaultDirectory(const TCHAR* Filename) = 0;
	virtual FString GetDefaultDirectory() = 0;
	// Makes a relative path absolute against the current directory,
	// resolving leading "./" and "../" steps only.
	virtual FString ExpandPath(const TCHAR* Path);
	virtual FLOAT CompareFileTimes(const TCHAR* FileA, const TCHAR* FileB) = 0;
	virtual FString CalcHomeDir();
	virtual UBOOL GetDriveLetters(FString& /*Letters*/) const { return 0; }
	virtual UBOOL IsCaseSensitive() const { return 1; }
	virtual UBOOL GetFileLastModTime(const TCHAR* /*Filename*/, DWORD& /*Hour*/, DWORD& /*Min*/, DWORD& /*Sec*/,
	                                 DWORD& /*Day*/, DWORD& /*Month*/, DWORD& /*Year*/)
	{
		return 0;
	}

protected:
	// Managers are static objects; nothing deletes one through this base.
	~FFileManager() = default;
};

/*-----------------------------------------------------------------------------
    FFileManagerError: the stand-by manager before start-up.
-----------------------------------------------------------------------------*/

class FFileManagerError : public FFileManager
{
public:
	FArchive* CreateFileReader(const TCHAR* Filename, DWORD ReadFlags, FOutputDevice* Error) override;
	FArchive* CreateFileWriter(const TCHAR* Filename, DWORD WriteFlags, FOutputDevice* Error) override;
	INT FileSize(const TCHAR*) override { return -1; }
	UBOOL Delete(const TCHAR*, UBOOL, UBOOL) override { return 0; }
	UBOOL IsReadOnly(const TCHAR*) override { return 0; }
	DWORD Copy(const TCHAR*, const TCHAR*, UBOOL, UBOOL, UBOOL, DWORD, FCopyProgress*) override
	{
		return COPY_MiscFail;
	}
	UBOOL Move(const TCHAR*, const TCHAR*, UBOOL, UBOOL, UBOOL) override { return 0; }
	SQWORD GetGlobalTime(const TCHAR*) override { return 0; }
	UBOOL SetGlobalTime(const TCHAR*) override { return 0; }
	UBOOL MakeDirectory(const TCHAR*, UBOOL) override { return 0; }
	UBOOL DeleteDirectory(const TCHAR*, UBOOL, UBOOL) override { return 0; }
	TArray<FString> FindFiles(const TCHAR*, UBOOL, UBOOL) override { return TArray<FString>(); }
	UBOOL SetDefaultDirectory(const TCHAR*) override { return 0; }
	FString GetDefaultDirectory() override { return FString(); }
	FLOAT CompareFileTimes(const TCHAR*, const TCHAR*) override { return 0.f; }
};

// The file manager in use: the stand-by manager until start-up installs
// the platform's.
extern FFileManager* GFileManager;
// The stand-by manager GFileManager starts out with.
FFileManager* appFileManagerStandby();

/*-----------------------------------------------------------------------------
    Helpers.
-----------------------------------------------------------------------------*/

// True for a relative file name that stays inside the folder it is joined
// to: not empty, no leading '/' or '\\', no drive colon, no "." or ".."
// component, no empty component, no control characters. File names that
// come from packages, script or peers must pass this before they reach the
// file manager.
UBOOL appIsSafeRelativePath(const TCHAR* Path);

// Points the log file device at GFileManager: its writers (mode 0600,
// appending after the first open), its existence test, and the platform's
// computer name and time stamp. Called when the platform manager becomes
// GFileManager.
void appInstallFileManagerLogServices();
