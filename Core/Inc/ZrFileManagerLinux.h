// The file manager of this platform and its buffered file archives.
//
// A per-user directory overlays the installation: reads look there first
// and then at the name itself (relative to the working directory, the
// installation's System folder); every write, deletion and new directory
// goes to the per-user directory. Absolute names are used as they are.
// Names pass through appUnixPath, so backslashes and wrong case are
// corrected against the disk.
//
// Files the manager creates get mode 0600 and directories 0700; every
// descriptor is close-on-exec.
#pragma once

#include "ZrFileManagerGeneric.h"

class FOutputDevice;

/*-----------------------------------------------------------------------------
    FArchiveFileReader: reads through a 1 KB buffer aligned to 1 KB file
    positions; transfers of 1 KB or more with an empty buffer go straight to
    the caller's memory. Reads past the end, seeks outside the file and
    system read errors set the error flag (reported to the error device);
    bytes that could not be read are zero-filled.
-----------------------------------------------------------------------------*/

class FArchiveFileReader : public FArchive
{
public:
	enum
	{
		BUFFER_SIZE = 1024
	};
	FArchiveFileReader(INT InHandle, FOutputDevice* InError, INT InSize);
	~FArchiveFileReader() noexcept(false) override;
	FArchiveFileReader(const FArchiveFileReader&) = delete;
	FArchiveFileReader& operator=(const FArchiveFileReader&) = delete;

	void Serialize(void* V, INT Length) override;
	INT Tell() override { return Pos; }
	INT TotalSize() override { return Size; }
	void Seek(INT InPos) override;
	void Precache(INT HintCount) override;
	UBOOL Close() override;

	// What the buffer holds, for tests: its file position and byte count.
	INT GetBufferBase() const { return BufferBase; }
	INT GetBufferCount() const { return BufferCount; }

protected:
	// Reads Count bytes at the current file position; false on a short read.
	UBOOL ReadFully(void* Dest, INT Count);

	INT FileHandle;
	FOutputDevice* ErrorDevice;
	INT Size;
	INT Pos;
	INT BufferBase;
	INT BufferCount;
	BYTE Buffer[BUFFER_SIZE];
};

/*-----------------------------------------------------------------------------
    FArchiveFileWriter: gathers writes in a 4 KB buffer (unbuffered writers
    write at once). An atomic writer writes a temporary file and renames it
    over the destination when it closes without error.
-----------------------------------------------------------------------------*/

class FArchiveFileWriter : public FArchive
{
public:
	enum
	{
		BUFFER_SIZE = 4096
	};
	// TempName and FinalName (8-bit) are given for atomic writers only.
	FArchiveFileWriter(INT InHandle, FOutputDevice* InError, UBOOL InUnbuffered, const ANSICHAR* InTempName,
	                   const ANSICHAR* InFinalName, UBOOL InNoReplace);
	~FArchiveFileWriter() noexcept(false) override;
	FArchiveFileWriter(const FArchiveFileWriter&) = delete;
	FArchiveFileWriter& operator=(const FArchiveFileWriter&) = delete;

	void Serialize(void* V, INT Length) override;
	INT Tell() override { return Pos; }
	void Seek(INT InPos) override;
	void Flush() override;
	UBOOL Close() override;
	// The descriptor written to (the crash handler writes the log through it).
	INT GetFileHandle() const { return FileHandle; }

protected:
	UBOOL WriteFully(const void* Data, INT Count);
	// Reports the localised error text Key of Core on the error device.
	void Report(const TCHAR* Key);

	INT FileHandle;
	FOutputDevice* ErrorDevice;
	INT Pos;
	INT BufferCount;
	UBOOL Unbuffered;
	UBOOL NoReplace;
	ANSICHAR* TempName;  // atomic writers: the temporary file (owned)
	ANSICHAR* FinalName; // atomic writers: the destination (owned)
	BYTE Buffer[BUFFER_SIZE];
};

/*-----------------------------------------------------------------------------
    FFileManagerLinux.
-----------------------------------------------------------------------------*/

class FFileManagerLinux : public FFileManagerGeneric
{
public:
	enum
	{
		MAX_PATH_CHARS = 1024
	};

	FFileManagerLinux() { HomeDir[0] = 0; }

	// "nohomedir" on the command line: no per-user directory; otherwise the
	// one CalcHomeDir gives. Installs the log services when this manager
	// is GFileManager.
	void Init(UBOOL Startup) override;
	// The per-user directory (created as needed, mode 0700), with a
	// trailing "/" when it exists; the base directory with "nohomedir".
	FString CalcHomeDir() override;

	FArchive* CreateFileReader(const TCHAR* Filename, DWORD ReadFlags = 0, FOutputDevice* Error = nullptr) override;
	FArchive* CreateFileWriter(const TCHAR* Filename, DWORD WriteFlags = 0, FOutputDevice* Error = nullptr) override;
	UBOOL Delete(const TCHAR* Filename, UBOOL RequireExists = 0, UBOOL EvenReadOnly = 0) override;
	// True when the file that a write would replace exists and is not
	// writable for the process.
	UBOOL IsReadOnly(const TCHAR* Filename) override;
	SQWORD GetGlobalTime(const TCHAR*) override { return 0; }
	// Sets the modification time of the file a write would reach to now.
	UBOOL SetGlobalTime(const TCHAR* Filename) override;
	UBOOL MakeDirectory(const TCHAR* Path, UBOOL Tree = 0) override;
	// The tree form deletes only below the per-user copy of the path and
	// never follows symbolic links.
	UBOOL DeleteDirectory(const TCHAR* Path, UBOOL RequireExists = 0, UBOOL Tree = 0) override;
	// Names (without their directory) matching the wildcard in the per-user
	// directory and at the name itself, each once, sorted by byte order;
	// never "." or "..". The wildcard compares case-sensitively, '*'
	// standing for any run of characters.
	TArray<FString> FindFiles(const TCHAR* Filename, UBOOL Files, UBOOL Directories) override;
	UBOOL SetDefaultDirectory(const TCHAR* Filename) override;
	FString GetDefaultDirectory() override;
	FLOAT CompareFileTimes(const TCHAR* FileA, const TCHAR* FileB) override;
	UBOOL GetFileLastModTime(const TCHAR* Filename, DWORD& Hour, DWORD& Min, DWORD& Sec, DWORD& Day, DWORD& Month,
	                         DWORD& Year) override;

	// Appends the entries of one directory that match the wildcard.
	void SearchDirectory(TArray<FString>& Result, const TCHAR* Pattern, UBOOL Files, UBOOL Directories);

	const TCHAR* GetHomeDir() const { return HomeDir; }
	// For tests and tools: use this per-user directory (empty for none).
	void SetHomeDir(const TCHAR* InHomeDir);

	// Whether the wildcard (case-sensitive, '*' any run) matches the name.
	static UBOOL WildcardMatch(const ANSICHAR* Wildcard, const ANSICHAR* Name);

protected:
	// The name a write reaches (per-user directory joined in front unless
	// the name is absolute or there is none), 8-bit and case-corrected.
	// False when the name is null, too long or not 8-bit.
	UBOOL WritePath(const TCHAR* Filename, ANSICHAR* Out, UBOOL* bJoined = nullptr);
	// The caller's name itself, 8-bit and case-corrected.
	UBOOL PlainPath(const TCHAR* Filename, ANSICHAR* Out);
	UBOOL DeleteTree(ANSICHAR* Path, INT Depth);

	TCHAR HomeDir[MAX_PATH_CHARS];
};
