// The file manager of this platform and its buffered file archives.
#include "ZrFileManagerLinux.h"
#include "ZrChar.h"
#include "ZrError.h"
#include "ZrFile.h"
#include "ZrLocalize.h"
#include "ZrOutputDevice.h"
#include "ZrParse.h"
#include "ZrPlatform.h"

#include <algorithm>
#include <dirent.h>
#include <errno.h>
#include <exception>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace
{
enum
{
	PATH_BUF = FFileManagerLinux::MAX_PATH_CHARS,
	// Room for a temporary file's suffix after a full-length name.
	TEMP_BUF = PATH_BUF + 16,
	MAX_TREE_DEPTH = 64,
};

// Narrows a name byte for byte; false for null, too long or characters
// that do not fit in 8 bits.
UBOOL NarrowName(const TCHAR* Name, ANSICHAR* Out, INT Count)
{
	// On failure Out may hold part of the name without a terminator, so callers must not use it
	// then.
	if (!Name)
		return 0;
	INT i = 0;
	for (; Name[i]; i++)
	{
		// One place is kept for the terminator: with Count 4, at most three characters fit.
		if (i >= Count - 1 || Name[i] > 0xff)
			return 0;
		Out[i] = ANSICHAR(BYTE(Name[i]));
	}
	Out[i] = 0;
	return 1;
}

UBOOL IsAbsoluteName(const TCHAR* Name)
{
	return Name[0] == '/' || Name[0] == '\\';
}

// Returns the bytes actually read, which is fewer than Count at the end of the file or on an
// error, and never negative. pread does not move the descriptor's own offset, so the caller's
// offset is the only position that matters.
ssize_t PreadFully(INT Handle, void* Dest, SIZE_T Count, off_t Offset)
{
	SIZE_T Done = 0;
	while (Done < Count)
	{
		const ssize_t N = pread(Handle, static_cast<BYTE*>(Dest) + Done, Count - Done, Offset + off_t(Done));
		// A signal that interrupts the call is no failure; the same range is asked for again.
		if (N < 0 && errno == EINTR)
			continue;
		if (N <= 0)
			break;
		Done += SIZE_T(N);
	}
	return ssize_t(Done);
}

UBOOL IsDirectory(const ANSICHAR* Path)
{
	struct stat St;
	return stat(Path, &St) == 0 && S_ISDIR(St.st_mode);
}
} // namespace

/*-----------------------------------------------------------------------------
    FArchiveFileReader.
-----------------------------------------------------------------------------*/

FArchiveFileReader::FArchiveFileReader(INT InHandle, FOutputDevice* InError, INT InSize)
    : FileHandle(InHandle), ErrorDevice(InError), Size(InSize), Pos(0), BufferBase(0), BufferCount(0)
{
	// The object owns the descriptor from here on. Buffer mirrors the file's bytes from BufferBase
	// up to BufferBase + BufferCount, and Pos is the next byte to hand out.
	Loading = 1;
	Persistent = 1;
}

FArchiveFileReader::~FArchiveFileReader() noexcept(false)
{
	if (FileHandle >= 0)
		close(FileHandle);
	FileHandle = -1;
}

// Reads at Pos without advancing it; callers move Pos themselves. Anything short of Count is a
// failure, so they must first limit Count to what the file holds.
UBOOL FArchiveFileReader::ReadFully(void* Dest, INT Count)
{
	if (FileHandle < 0)
		return 0;
	return PreadFully(FileHandle, Dest, SIZE_T(Count), off_t(Pos)) == ssize_t(Count);
}

void FArchiveFileReader::Precache(INT HintCount)
{
	guard(FArchiveFileReader::Precache);
	BufferBase = Pos;
	// Fills only up to the next multiple of BUFFER_SIZE, so later refills start on a boundary.
	// With a buffer of 4096 and Pos 5000 that is 4096 - 904 = 3192 bytes. The mask requires
	// BUFFER_SIZE to be a power of two.
	INT Count = BUFFER_SIZE - (Pos & (BUFFER_SIZE - 1));
	if (HintCount < Count)
		Count = HintCount;
	if (Size - Pos < Count)
		Count = Size - Pos;
	// Only a negative hint gets here below zero. At the end of the file Count is 0, and no error
	// is set; Serialize decides whether that is one.
	if (Count < 0)
		Count = 0;
	BufferCount = Count;
	if (Count && !ReadFully(Buffer, Count))
	{
		SetError();
		// Without this, Serialize would hand out the stale contents of the buffer as file data.
		BufferCount = 0;
		if (ErrorDevice)
			ErrorDevice->Logf(TEXT("fread failed: BufferCount=%i Error=%i"), Count, INT(errno));
	}
	unguard;
}

void FArchiveFileReader::Serialize(void* V, INT Length)
{
	guard(FArchiveFileReader::Serialize);
	if (Length <= 0 || !V)
		return;
	BYTE* Dest = static_cast<BYTE*>(V);
	while (Length > 0)
	{
		// Unread bytes in the buffer; 0 after a Seek or a large transfer, which forces a refill.
		INT Avail = BufferBase + BufferCount - Pos;
		if (Avail > Length)
			Avail = Length;
		if (Avail <= 0)
		{
			// After an error, bytes already buffered are still delivered, but the rest is zeroed,
			// so callers never see uninitialised memory.
			if (Error)
			{
				appMemzero(Dest, Length);
				return;
			}
			if (Length >= BUFFER_SIZE)
			{
				// Large transfer: straight into the caller's memory.
				const INT Readable = Size - Pos < Length ? Size - Pos : Length;
				// Only the part inside the file is requested. A failed read zeroes the whole
				// target, while a request past the end keeps the readable part and zeroes the
				// remainder; both set the error.
				if (Readable > 0 && !ReadFully(Dest, Readable))
				{
					SetError();
					if (ErrorDevice)
						ErrorDevice->Logf(TEXT("fread failed: Length=%i Error=%i"), Readable, INT(errno));
					appMemzero(Dest, Length);
				}
				else if (Readable < Length)
				{
					SetError();
					appMemzero(Dest + Readable, Length - Readable);
					if (ErrorDevice)
						ErrorDevice->Logf(TEXT("ReadFile beyond EOF %i+%i/%i"), Pos, Length, Size);
				}
				Pos += Readable;
				// The buffer no longer matches Pos and is emptied, so the next small read fetches
				// afresh.
				BufferBase = Pos;
				BufferCount = 0;
				return;
			}
			Precache(MAXINT);
			Avail = BufferBase + BufferCount - Pos;
			if (Avail > Length)
				Avail = Length;
			if (Avail <= 0)
			{
				// Nothing came in: either the end of the file or a failed refill. Precache has
				// already logged the latter and set Error, so only the former is logged here.
				if (!Error && ErrorDevice)
					ErrorDevice->Logf(TEXT("ReadFile beyond EOF %i+%i/%i"), Pos, Length, Size);
				SetError();
				appMemzero(Dest, Length);
				return;
			}
		}
		appMemcpy(Dest, Buffer + (Pos - BufferBase), Avail);
		Pos += Avail;
		Dest += Avail;
		Length -= Avail;
	}
	unguard;
}

void FArchiveFileReader::Seek(INT InPos)
{
	guard(FArchiveFileReader::Seek);
	if (InPos < 0 || InPos > Size)
	{
		// A damaged file asks for positions outside itself: an error, not
		// the end of the program.
		SetError();
		if (ErrorDevice)
			ErrorDevice->Logf(TEXT("seek Failed %i/%i: %i %i"), InPos, Size, Pos, 0);
		// Pos is kept between 0 and Size even after a bad request, because the buffer arithmetic
		// depends on that range.
		InPos = InPos < 0 ? 0 : Size;
	}
	Pos = InPos;
	BufferBase = InPos;
	BufferCount = 0;
	unguard;
}

UBOOL FArchiveFileReader::Close()
{
	if (FileHandle >= 0)
		close(FileHandle);
	// Marks the descriptor as gone, so the destructor does not close a number that may already
	// belong to another file, and later refills fail.
	FileHandle = -1;
	return !Error;
}

/*-----------------------------------------------------------------------------
    FArchiveFileWriter.
-----------------------------------------------------------------------------*/

namespace
{
// The writer needs copies of its own, since CreateFileWriter passes names from its stack. Null
// stays null and means that the file is written in place.
ANSICHAR* CopyAnsi(const ANSICHAR* S)
{
	if (!S)
		return nullptr;
	const SIZE_T Len = strlen(S);
	ANSICHAR* Result = new ANSICHAR[Len + 1];
	appMemcpy(Result, S, Len + 1);
	return Result;
}
} // namespace

FArchiveFileWriter::FArchiveFileWriter(INT InHandle, FOutputDevice* InError, UBOOL InUnbuffered,
                                       const ANSICHAR* InTempName, const ANSICHAR* InFinalName, UBOOL InNoReplace)
    : FileHandle(InHandle), ErrorDevice(InError), Pos(0), BufferCount(0), Unbuffered(InUnbuffered),
      NoReplace(InNoReplace), TempName(CopyAnsi(InTempName)), FinalName(CopyAnsi(InFinalName))
{
	// A non-null TempName selects atomic mode: the bytes go to the temporary file, and Close gives
	// it the name FinalName.
	Saving = 1;
	Persistent = 1;
}

FArchiveFileWriter::~FArchiveFileWriter() noexcept(false)
{
	if (FileHandle >= 0)
	{
		// While an exception unwinds, nothing may be thrown from here.
		if (std::uncaught_exceptions())
			ErrorDevice = nullptr;
		// Destroying an open writer completes the file just as an explicit Close does, unless an
		// error was set before.
		Close();
	}
	delete[] TempName;
	delete[] FinalName;
}

void FArchiveFileWriter::Report(const TCHAR* Key)
{
	// The localised error text of Core ("WriteFailed", "SeekFailed").
	if (ErrorDevice)
		ErrorDevice->Log(LocalizeError(Key, TEXT("Core")));
}

UBOOL FArchiveFileWriter::WriteFully(const void* Data, INT Count)
{
	if (FileHandle < 0)
		return 0;
	const BYTE* P = static_cast<const BYTE*>(Data);
	while (Count > 0)
	{
		const ssize_t N = write(FileHandle, P, SIZE_T(Count));
		if (N < 0 && errno == EINTR)
			continue;
		// A result of 0 is treated as failure too, as retrying it could loop for ever. A partial
		// write simply continues with the rest.
		if (N <= 0)
			return 0;
		P += N;
		Count -= INT(N);
	}
	return 1;
}

void FArchiveFileWriter::Serialize(void* V, INT Length)
{
	guard(FArchiveFileWriter::Serialize);
	if (Length <= 0 || !V)
		return;
	// Pos counts what callers have handed over, including bytes still in the buffer, so it can be
	// ahead of the file.
	Pos += Length;
	const BYTE* Src = static_cast<const BYTE*>(V);
	if (Unbuffered)
	{
		Flush();
		if (!WriteFully(Src, Length))
		{
			SetError();
			Report(TEXT("WriteFailed"));
		}
		return;
	}
	INT Free;
	// The test is "greater", so data that exactly fills the buffer stays there. The next call
	// finds Free at 0, copies nothing and flushes before going on.
	while (Length > (Free = BUFFER_SIZE - BufferCount))
	{
		appMemcpy(Buffer + BufferCount, Src, Free);
		BufferCount += Free;
		Length -= Free;
		Src += Free;
		Flush();
	}
	if (Length)
	{
		appMemcpy(Buffer + BufferCount, Src, Length);
		BufferCount += Length;
	}
	unguard;
}

void FArchiveFileWriter::Flush()
{
	guard(FArchiveFileWriter::Flush);
	if (BufferCount && !WriteFully(Buffer, BufferCount))
	{
		SetError();
		Report(TEXT("WriteFailed"));
	}
	// Emptied even after a failed write. The error state remains set, and a later flush does not
	// write part of the same bytes twice.
	BufferCount = 0;
	unguard;
}

void FArchiveFileWriter::Seek(INT InPos)
{
	guard(FArchiveFileWriter::Seek);
	// Buffered bytes belong at the old position and must reach the file before the offset moves.
	Flush();
	if (InPos < 0 || FileHandle < 0 || lseek(FileHandle, off_t(InPos), SEEK_SET) < 0)
	{
		SetError();
		Report(TEXT("SeekFailed"));
	}
	Pos = InPos;
	unguard;
}

UBOOL FArchiveFileWriter::Close()
{
	guard(FArchiveFileWriter::Close);
	Flush();
	if (FileHandle >= 0)
	{
		// The data must be on disk before the rename; otherwise a crash could leave the final name
		// pointing at incomplete contents. Files written in place skip this step.
		if (TempName && !Error && fsync(FileHandle) != 0)
		{
			SetError();
			Report(TEXT("WriteFailed"));
		}
		// Some file systems report a delayed write error only on close, so the result counts as
		// well.
		if (close(FileHandle) != 0 && !Error)
		{
			SetError();
			Report(TEXT("WriteFailed"));
		}
		// From here on a second Close skips this whole block and cannot repeat the rename.
		FileHandle = -1;
		if (TempName)
		{
			UBOOL bDone = 0;
			if (!Error)
			{
				if (NoReplace)
				{
					// link() refuses an existing destination.
					bDone = link(TempName, FinalName) == 0;
					// After a successful link the data has two names, and removing the temporary
					// one leaves the final one. After a failed link this discards the data.
					unlink(TempName);
				}
				else
					bDone = rename(TempName, FinalName) == 0;
				if (!bDone)
				{
					SetError();
					Report(TEXT("WriteFailed"));
				}
				else
				{
					// Make the rename itself durable.
					ANSICHAR Dir[TEMP_BUF];
					strncpy(Dir, FinalName, sizeof(Dir) - 1);
					Dir[sizeof(Dir) - 1] = 0;
					// Cuts the name down to its directory: /a/b becomes /a, /b keeps its slash and
					// becomes /, and a name without a slash becomes a dot.
					ANSICHAR* Slash = strrchr(Dir, '/');
					if (Slash)
						Slash[Slash == Dir ? 1 : 0] = 0;
					else
						strcpy(Dir, ".");
					// Failures from here on are ignored on purpose: the file already has its final
					// name, and only its durability across a crash is at stake.
					const INT DirHandle = open(Dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
					if (DirHandle >= 0)
					{
						fsync(DirHandle);
						close(DirHandle);
					}
				}
			}
			// Covers an earlier error and a failed rename, so no temporary file stays behind.
			// After a failed link the name is already gone and the call has no effect.
			if (!bDone)
				unlink(TempName);
			delete[] TempName;
			TempName = nullptr;
		}
	}
	return !Error;
	unguard;
}

/*-----------------------------------------------------------------------------
    FFileManagerLinux: paths.
-----------------------------------------------------------------------------*/

void FFileManagerLinux::SetHomeDir(const TCHAR* InHomeDir)
{
	// HomeDir has to end in a separator, because WritePath and FindFiles append the file name to
	// it directly. An empty one turns the per-user location off.
	appStrncpy(HomeDir, InHomeDir ? InHomeDir : TEXT(""), MAX_PATH_CHARS);
}

// Maps a relative name into the per-user directory and leaves an absolute one where it is.
// Deleting, changing and creating files all go through here, so they act on the per-user copy and
// not on the plain path.
UBOOL FFileManagerLinux::WritePath(const TCHAR* Filename, ANSICHAR* Out, UBOOL* bJoined)
{
	if (bJoined)
		*bJoined = 0;
	if (!Filename)
		return 0;
	ANSICHAR Name[PATH_BUF];
	const UBOOL bJoin = HomeDir[0] && !IsAbsoluteName(Filename);
	if (bJoin)
	{
		const INT HomeLen = appStrlen(HomeDir);
		if (HomeLen + appStrlen(Filename) > PATH_BUF - 1)
			return 0;
		// The second call starts on the terminator written by the first, which joins the two parts
		// without a separate copy.
		if (!NarrowName(HomeDir, Name, PATH_BUF) || !NarrowName(Filename, Name + HomeLen, PATH_BUF - HomeLen))
			return 0;
	}
	else if (!NarrowName(Filename, Name, PATH_BUF))
		return 0;
	strcpy(Out, appUnixPath(Name));
	// Tells the caller that the plain path is a different place, which readers then try as a
	// fallback.
	if (bJoined)
		*bJoined = bJoin;
	return 1;
}

UBOOL FFileManagerLinux::PlainPath(const TCHAR* Filename, ANSICHAR* Out)
{
	ANSICHAR Name[PATH_BUF];
	if (!NarrowName(Filename, Name, PATH_BUF))
		return 0;
	strcpy(Out, appUnixPath(Name));
	return 1;
}

/*-----------------------------------------------------------------------------
    FFileManagerLinux: start-up.
-----------------------------------------------------------------------------*/

void FFileManagerLinux::Init(UBOOL /*Startup*/)
{
	guard(FFileManagerLinux::Init);
	if (ParseParam(appCmdLine(), TEXT("nohomedir")))
		HomeDir[0] = 0;
	else
		appStrncpy(HomeDir, *CalcHomeDir(), MAX_PATH_CHARS);
	// The log is connected only if this object is already the global manager, so GFileManager has
	// to be assigned before Init is called.
	if (GFileManager == this)
		appInstallFileManagerLogServices();
	unguard;
}

FString FFileManagerLinux::CalcHomeDir()
{
	guard(FFileManagerLinux::CalcHomeDir);
	TCHAR Dir[MAX_PATH_CHARS];
	appCalcUserDir(Dir, MAX_PATH_CHARS, ParseParam(appCmdLine(), TEXT("nohomedir")));
	return FString(Dir);
	unguard;
}

/*-----------------------------------------------------------------------------
    FFileManagerLinux: readers and writers.
-----------------------------------------------------------------------------*/

namespace
{
// Opens a regular file for reading; -1 when that fails or it is too large.
INT OpenForReading(const ANSICHAR* Path, INT& Size)
{
	const INT Handle = open(Path, O_RDONLY | O_CLOEXEC);
	if (Handle < 0)
		return -1;
	struct stat St;
	// The type and size are taken from the open descriptor, so they describe the very file that
	// will be read. The type check is needed because a directory can also be opened read-only, and
	// the limit because positions are held in an INT.
	if (fstat(Handle, &St) != 0 || !S_ISREG(St.st_mode) || St.st_size > MAXINT)
	{
		close(Handle);
		return -1;
	}
	Size = INT(St.st_size);
	return Handle;
}
} // namespace

FArchive* FFileManagerLinux::CreateFileReader(const TCHAR* Filename, DWORD ReadFlags, FOutputDevice* Error)
{
	guard(FFileManagerLinux::CreateFileReader);
	if (!Filename)
		return nullptr;
	ANSICHAR Path[PATH_BUF];
	INT Handle = -1;
	INT Size = 0;
	UBOOL bJoined = 0;
	if (!WritePath(Filename, Path, &bJoined))
		return nullptr;
	// The per-user copy is tried first and hides a file of the same name at the plain path.
	// Without joining both paths are the same, so the first attempt is left out.
	if (bJoined)
		Handle = OpenForReading(Path, Size);
	if (Handle < 0 && PlainPath(Filename, Path))
		Handle = OpenForReading(Path, Size);
	if (Handle < 0)
	{
		if (ReadFlags & FILEREAD_NoFail)
			GError->Logf(TEXT("Failed to read file: %s"), Filename);
		return nullptr;
	}
	return new FArchiveFileReader(Handle, Error, Size);
	unguard;
}

FArchive* FFileManagerLinux::CreateFileWriter(const TCHAR* Filename, DWORD WriteFlags, FOutputDevice* Error)
{
	guard(FFileManagerLinux::CreateFileWriter);
	ANSICHAR Path[PATH_BUF];
	UBOOL bJoined = 0;
	if (!WritePath(Filename, Path, &bJoined))
		return nullptr;
	if (bJoined)
	{
		// The per-user copy's folders are made on demand.
		for (ANSICHAR* P = Path + 1; *P; P++)
			if (*P == '/')
			{
				*P = 0;
				// The result is ignored: a folder that exists fails with EEXIST, and a real
				// problem shows up when the file itself is opened.
				mkdir(Path, 0700);
				*P = '/';
			}
	}
	struct stat St;
	// lstat looks at a link itself, so even a dangling one counts as existing. It also keeps the
	// chmod below from reaching through a link to its target.
	const UBOOL bExists = lstat(Path, &St) == 0;
	if (bExists && S_ISDIR(St.st_mode))
	{
		if (WriteFlags & FILEWRITE_NoFail)
			GError->Logf(TEXT("Failed to write: %s"), Filename);
		return nullptr;
	}
	// Makes the file writable for its owner, so that the access test or the open further down
	// succeeds.
	if ((WriteFlags & FILEWRITE_EvenIfReadOnly) && bExists && S_ISREG(St.st_mode))
		chmod(Path, 0600);
	if ((WriteFlags & FILEWRITE_NoReplaceExisting) && bExists)
		return nullptr;

	const UBOOL bAppend = (WriteFlags & FILEWRITE_Append) != 0;
	// Appending takes precedence, since a temporary file starts out empty and the old contents
	// would be lost in the rename.
	const UBOOL bAtomic = !bAppend && (WriteFlags & FILEWRITE_Atomic);
	INT Handle = -1;
	ANSICHAR TempName[TEMP_BUF];
	if (bAtomic)
	{
		// An existing read-only file stays protected even though a rename
		// could replace it.
		if (!bExists || access(Path, W_OK) == 0)
		{
			// The temporary file sits beside the final one because rename and link work only
			// within one file system. For a/b.log the name is a/b.log followed by a dot and six
			// characters that mkostemp fills in.
			snprintf(TempName, sizeof(TempName), "%s.XXXXXX", Path);
			Handle = mkostemp(TempName, O_CLOEXEC);
		}
	}
	else
	{
		INT OpenFlags = O_WRONLY | O_CREAT | O_CLOEXEC | (bAppend ? O_APPEND : O_TRUNC);
		// The earlier check leaves a gap in which another process could create the file; O_EXCL
		// makes the open itself refuse it.
		if (WriteFlags & FILEWRITE_NoReplaceExisting)
			OpenFlags |= O_EXCL;
		Handle = open(Path, OpenFlags, 0600);
	}
	if (Handle < 0)
	{
		// With FILEWRITE_NoReplaceExisting, finding the file there is an expected outcome, so it
		// is not logged even under FILEWRITE_NoFail.
		if ((WriteFlags & FILEWRITE_NoFail) && !((WriteFlags & FILEWRITE_NoReplaceExisting) && errno == EEXIST))
			GError->Logf(TEXT("Failed to write: %s"), Filename);
		return nullptr;
	}
	return new FArchiveFileWriter(Handle, Error, (WriteFlags & FILEWRITE_Unbuffered) != 0, bAtomic ? TempName : nullptr,
	                              bAtomic ? Path : nullptr, (WriteFlags & FILEWRITE_NoReplaceExisting) != 0);
	unguard;
}

/*-----------------------------------------------------------------------------
    FFileManagerLinux: files and directories.
-----------------------------------------------------------------------------*/

UBOOL FFileManagerLinux::Delete(const TCHAR* Filename, UBOOL RequireExists, UBOOL EvenReadOnly)
{
	guard(FFileManagerLinux::Delete);
	ANSICHAR Path[PATH_BUF];
	if (!WritePath(Filename, Path))
		return 0;
	struct stat St;
	if (EvenReadOnly && lstat(Path, &St) == 0 && S_ISREG(St.st_mode))
		chmod(Path, 0600);
	if (unlink(Path) == 0)
		return 1;
	// A file that is missing counts as deleted unless the caller insisted on its existence. Any
	// other reason is a failure.
	return errno == ENOENT && !RequireExists;
	unguard;
}

UBOOL FFileManagerLinux::IsReadOnly(const TCHAR* Filename)
{
	guard(FFileManagerLinux::IsReadOnly);
	ANSICHAR Path[PATH_BUF];
	if (!WritePath(Filename, Path))
		return 0;
	// A missing file also fails the write test, so it is ruled out first and reported as not
	// read-only.
	if (access(Path, F_OK) != 0)
		return 0;
	return access(Path, W_OK) != 0;
	unguard;
}

UBOOL FFileManagerLinux::SetGlobalTime(const TCHAR* Filename)
{
	guard(FFileManagerLinux::SetGlobalTime);
	ANSICHAR Path[PATH_BUF];
	if (!WritePath(Filename, Path))
		return 0;
	// A null time pointer sets both the access and the modification time to the present.
	return utimensat(AT_FDCWD, Path, nullptr, 0) == 0;
	unguard;
}

UBOOL FFileManagerLinux::MakeDirectory(const TCHAR* Path, UBOOL Tree)
{
	guard(FFileManagerLinux::MakeDirectory);
	// The generic version walks the path and comes back here with Tree 0 for each level.
	if (Tree)
		return FFileManagerGeneric::MakeDirectory(Path, 1);
	ANSICHAR Dir[PATH_BUF];
	if (!WritePath(Path, Dir))
		return 0;
	if (mkdir(Dir, 0700) == 0)
		return 1;
	// An existing directory is a success, which the tree walk relies on for parents that are
	// already there; a file of that name is not.
	return errno == EEXIST && IsDirectory(Dir);
	unguard;
}

// Empties the directory but leaves its removal to the caller. All levels share the one buffer in
// Path, which must hold PATH_BUF characters: each entry is appended, handled and cut off again.
UBOOL FFileManagerLinux::DeleteTree(ANSICHAR* Path, INT Depth)
{
	// Limits the recursion, as each level keeps a directory open and takes stack space.
	if (Depth > MAX_TREE_DEPTH)
		return 0;
	DIR* D = opendir(Path);
	if (!D)
		return 0;
	const SIZE_T Len = strlen(Path);
	UBOOL bOk = 1;
	while (dirent* Entry = readdir(D))
	{
		if (!strcmp(Entry->d_name, ".") || !strcmp(Entry->d_name, ".."))
			continue;
		// Counts the slash and leaves room for the terminator. An entry that does not fit stops
		// the deletion, because its directory could not be emptied anyway.
		if (Len + 1 + strlen(Entry->d_name) >= SIZE_T(PATH_BUF))
		{
			bOk = 0;
			break;
		}
		Path[Len] = '/';
		strcpy(Path + Len + 1, Entry->d_name);
		struct stat St;
		// lstat keeps a link to a directory from being entered: the link itself is unlinked and
		// its target stays untouched.
		if (lstat(Path, &St) != 0)
			bOk = 0;
		else if (S_ISDIR(St.st_mode))
			bOk = DeleteTree(Path, Depth + 1) && rmdir(Path) == 0;
		else
			bOk = unlink(Path) == 0;
		// Done before leaving the loop too, because the caller goes on using the same buffer.
		Path[Len] = 0;
		if (!bOk)
			break;
	}
	closedir(D);
	return bOk;
}

UBOOL FFileManagerLinux::DeleteDirectory(const TCHAR* Path, UBOOL RequireExists, UBOOL Tree)
{
	guard(FFileManagerLinux::DeleteDirectory);
	// An empty path would be joined to HomeDir and so name the per-user directory itself.
	if (!Path || !Path[0])
		return 0;
	ANSICHAR Dir[PATH_BUF];
	if (!WritePath(Path, Dir))
		return 0;
	// Trailing slashes name the same directory.
	for (SIZE_T Len = strlen(Dir); Len > 1 && Dir[Len - 1] == '/'; Len--)
		Dir[Len - 1] = 0;
	if (Tree)
	{
		struct stat St;
		// The slashes had to be removed first, as a trailing one would make lstat follow a link. A
		// link is therefore recognised here and refused.
		if (lstat(Dir, &St) != 0)
			return errno == ENOENT && !RequireExists;
		if (!S_ISDIR(St.st_mode) || !DeleteTree(Dir, 0))
			return 0;
	}
	if (rmdir(Dir) == 0)
		return 1;
	return errno == ENOENT && !RequireExists;
	unguard;
}

// Compares exactly, with case; only * is special. After a mismatch the latest star takes in one
// more character and matching resumes behind it. For *ab and aab, the star first takes nothing,
// fails at the second a, then takes one character, and ab matches.
UBOOL FFileManagerLinux::WildcardMatch(const ANSICHAR* Wildcard, const ANSICHAR* Name)
{
	const ANSICHAR* StarW = nullptr;
	const ANSICHAR* StarN = nullptr;
	while (*Name)
	{
		if (*Wildcard == '*')
		{
			// A newer star replaces the older one, because no earlier choice can then improve the
			// match.
			StarW = ++Wildcard;
			StarN = Name;
		}
		else if (*Wildcard == *Name)
		{
			Wildcard++;
			Name++;
		}
		else if (StarW)
		{
			Wildcard = StarW;
			Name = ++StarN;
		}
		else
			return 0;
	}
	// The name is used up, so only stars may remain, each matching nothing.
	while (*Wildcard == '*')
		Wildcard++;
	return *Wildcard == 0;
}

void FFileManagerLinux::SearchDirectory(TArray<FString>& Result, const TCHAR* Pattern, UBOOL Files, UBOOL Directories)
{
	guard(FFileManagerLinux::SearchDirectory);
	ANSICHAR Name[PATH_BUF];
	if (!NarrowName(Pattern, Name, PATH_BUF))
		return;
	ANSICHAR Dir[PATH_BUF + 2];
	strcpy(Dir, appUnixPath(Name));
	ANSICHAR Wildcard[PATH_BUF];
	ANSICHAR* Slash = strrchr(Dir, '/');
	if (Slash)
	{
		// The wildcard has to be copied out before the next line cuts it off.
		strcpy(Wildcard, Slash + 1);
		Slash[1] = 0;
	}
	else
	{
		strcpy(Wildcard, Dir);
		strcpy(Dir, "./");
	}
	DIR* D = opendir(Dir);
	if (!D)
		return;
	const SIZE_T DirLen = strlen(Dir);
	while (dirent* Entry = readdir(D))
	{
		if (!strcmp(Entry->d_name, ".") || !strcmp(Entry->d_name, ".."))
			continue;
		if (!WildcardMatch(Wildcard, Entry->d_name))
			continue;
		ANSICHAR Full[PATH_BUF + 256 + 2];
		if (DirLen + strlen(Entry->d_name) >= sizeof(Full))
			continue;
		strcpy(Full, Dir);
		strcpy(Full + DirLen, Entry->d_name);
		struct stat St;
		// stat follows links, so a link is listed as whatever it points to and a dangling one is
		// left out.
		if (stat(Full, &St) != 0)
			continue;
		// Only the bare entry name is stored, so callers put the directory in front again
		// themselves.
		if ((Files && S_ISREG(St.st_mode)) || (Directories && S_ISDIR(St.st_mode)))
			new (Result) FString(Entry->d_name);
	}
	closedir(D);
	unguard;
}

TArray<FString> FFileManagerLinux::FindFiles(const TCHAR* Filename, UBOOL Files, UBOOL Directories)
{
	guard(FFileManagerLinux::FindFiles);
	TArray<FString> Result;
	if (!Filename)
		return Result;
	// If the joined name would be too long, only the plain path is searched.
	if (HomeDir[0] && !IsAbsoluteName(Filename) && appStrlen(HomeDir) + appStrlen(Filename) < PATH_BUF)
	{
		TCHAR Joined[PATH_BUF];
		appStrcpy(Joined, HomeDir);
		appStrcat(Joined, Filename);
		SearchDirectory(Result, Joined, Files, Directories);
	}
	SearchDirectory(Result, Filename, Files, Directories);
	// Listings never depend on the file system's order; a name in both
	// places is listed once.
	std::sort(Result.GetData(), Result.GetData() + Result.Num(),
	          [](const FString& A, const FString& B) { return appStrcmp(*A, *B) < 0; });
	// Sorting has put equal names side by side. Going backwards, a removal shifts only entries
	// already visited, and an empty list starts at -1 and skips the loop.
	for (INT i = Result.Num() - 1; i > 0; i--)
		if (appStrcmp(*Result(i), *Result(i - 1)) == 0)
			Result.Remove(i);
	return Result;
	unguard;
}

UBOOL FFileManagerLinux::SetDefaultDirectory(const TCHAR* Filename)
{
	guard(FFileManagerLinux::SetDefaultDirectory);
	ANSICHAR Dir[PATH_BUF];
	if (!NarrowName(Filename, Dir, PATH_BUF))
		return 0;
	// Changes the directory of the whole process, so it affects how every relative plain path is
	// resolved. HomeDir plays no part.
	return chdir(Dir) == 0;
	unguard;
}

FString FFileManagerLinux::GetDefaultDirectory()
{
	guard(FFileManagerLinux::GetDefaultDirectory);
	ANSICHAR Dir[PATH_BUF];
	if (!getcwd(Dir, sizeof(Dir)))
		return FString();
	return FString(Dir);
	unguard;
}

FLOAT FFileManagerLinux::CompareFileTimes(const TCHAR* FileA, const TCHAR* FileB)
{
	guard(FFileManagerLinux::CompareFileTimes);
	ANSICHAR A[PATH_BUF], B[PATH_BUF];
	struct stat StA, StB;
	if (!NarrowName(FileA, A, PATH_BUF) || !NarrowName(FileB, B, PATH_BUF) || stat(A, &StA) != 0 || stat(B, &StB) != 0)
		return 0.f;
	// Positive when FileB is newer: 100 and 160 give 60. Zero can also mean that one of the files
	// was not found. The subtraction is done in DOUBLE because a FLOAT cannot hold present-day
	// second counts exactly.
	return FLOAT(DOUBLE(StB.st_mtime) - DOUBLE(StA.st_mtime));
	unguard;
}

UBOOL FFileManagerLinux::GetFileLastModTime(const TCHAR* Filename, DWORD& Hour, DWORD& Min, DWORD& Sec, DWORD& Day,
                                            DWORD& Month, DWORD& Year)
{
	guard(FFileManagerLinux::GetFileLastModTime);
	ANSICHAR Path[PATH_BUF];
	struct stat St;
	UBOOL bJoined = 0;
	// Follows the same order as CreateFileReader, per-user copy first, so the time belongs to the
	// file a reader would open.
	UBOOL bFound = WritePath(Filename, Path, &bJoined) && bJoined && stat(Path, &St) == 0 && S_ISREG(St.st_mode);
	if (!bFound)
		bFound = PlainPath(Filename, Path) && stat(Path, &St) == 0 && S_ISREG(St.st_mode);
	if (!bFound)
		return 0;
	struct tm Local;
	const time_t When = St.st_mtime;
	if (!localtime_r(&When, &Local))
		return 0;
	Hour = DWORD(Local.tm_hour);
	Min = DWORD(Local.tm_min);
	// tm_sec can be 60 during a leap second and is held at 59.
	Sec = DWORD(Local.tm_sec > 59 ? 59 : Local.tm_sec);
	Day = DWORD(Local.tm_mday);
	// tm_mon starts at 0 and tm_year at 1900, so 0 and 100 become January 2000.
	Month = DWORD(Local.tm_mon + 1);
	Year = DWORD(Local.tm_year + 1900);
	return 1;
	unguard;
}
