// The file manager base, the stand-by manager and the generic operations.
#include "ZrFileManagerGeneric.h"
#include "ZrCompressedFile.h"
#include "ZrFileManagerLinux.h"
#include "ZrStartup.h"
#include "ZrChar.h"
#include "ZrError.h"
#include "ZrFile.h"
#include "ZrOutputDevice.h"
#include "ZrPlatform.h"

#include <zlib.h>

/*-----------------------------------------------------------------------------
    FFileManager base.
-----------------------------------------------------------------------------*/

namespace
{
// The later of the last backslash and the last slash; -1 when none.
INT LastSeparator(const FString& S)
{
	// Taking the larger index copes with mixed separators: a\b/c gives 1 and 3, so 3 wins, and a
	// miss (-1) loses to any hit.
	const INT A = S.InStr(TEXT("\\"), 1);
	const INT B = S.InStr(TEXT("/"), 1);
	return A > B ? A : B;
}
} // namespace

// A colon anywhere or a leading separator makes the path count as complete, and it comes back
// unchanged. Otherwise it is joined to the default directory. Only ./ and ../ at the front are
// resolved; later ones stay in the text, so ../x/../y under /a/b gives /a/x/../y.
FString FFileManager::ExpandPath(const TCHAR* InPath)
{
	guard(FFileManager::ExpandPath);
	const TCHAR* Path = InPath ? InPath : TEXT("");
	if (appStrchr(Path, ':') || Path[0] == '\\' || Path[0] == '/')
		return FString(Path);
	FString Result = GetDefaultDirectory();
	INT Sep = LastSeparator(Result);
	// A trailing separator is cut off because one is added again before Path is appended. For the
	// root "/" this leaves an empty string, and x then becomes /x.
	if (Sep != INDEX_NONE && Sep == Result.Len() - 1)
		Result = Result.Left(Sep);
	for (;;)
	{
		// The separator is part of the test, so a bare ".." at the end of the path is not resolved
		// but appended as text.
		if (Path[0] == '.' && Path[1] == '.' && (Path[2] == '\\' || Path[2] == '/'))
		{
			Sep = LastSeparator(Result);
			if (Sep > 0)
				Result = Result.Left(Sep);
			Path += 3;
		}
		else if (Path[0] == '.' && (Path[1] == '\\' || Path[1] == '/'))
			Path += 2;
		else
			break;
	}
	Result += TEXT("/");
	Result += Path;
	return Result;
	unguard;
}

FString FFileManager::CalcHomeDir()
{
	return FString(appBaseDir());
}

/*-----------------------------------------------------------------------------
    The stand-by manager.
-----------------------------------------------------------------------------*/

FArchive* FFileManagerError::CreateFileReader(const TCHAR*, DWORD, FOutputDevice*)
{
	GError->Log(TEXT("Called FFileManagerError::CreateFileReader"));
	return nullptr;
}

FArchive* FFileManagerError::CreateFileWriter(const TCHAR*, DWORD, FOutputDevice*)
{
	GError->Log(TEXT("Called FFileManagerError::CreateFileWriter"));
	return nullptr;
}

namespace
{
FFileManagerError GFileManagerStandby;
}

// Initialised with a constant address, so the pointer is not null even while static constructors
// of other files run.
FFileManager* GFileManager = &GFileManagerStandby;

FFileManager* appFileManagerStandby()
{
	return &GFileManagerStandby;
}

/*-----------------------------------------------------------------------------
    Helpers.
-----------------------------------------------------------------------------*/

UBOOL appIsSafeRelativePath(const TCHAR* Path)
{
	// Accepts a path only when it is relative and each component is non-empty and neither "." nor
	// "..". So a/..b passes, while a//b, a/ and a/../b fail. Control characters and colons are
	// refused anywhere.
	if (!Path || !Path[0] || Path[0] == '/' || Path[0] == '\\')
		return 0;
	const TCHAR* Start = Path;
	for (const TCHAR* P = Path;; P++)
	{
		const TCHAR C = *P;
		// The terminator is handled like a separator, so the last component goes through the same
		// tests as the others.
		if (C == 0 || C == '/' || C == '\\')
		{
			const INT Len = INT(P - Start);
			if (Len == 0)
				return 0;
			if (Start[0] == '.' && (Len == 1 || (Len == 2 && Start[1] == '.')))
				return 0;
			if (C == 0)
				return 1;
			Start = P + 1;
		}
		else if (C < 32 || C == 127 || C == ':')
			return 0;
	}
}

/*-----------------------------------------------------------------------------
    FFileManagerGeneric.
-----------------------------------------------------------------------------*/

INT FFileManagerGeneric::FileSize(const TCHAR* Filename)
{
	guard(FFileManagerGeneric::FileSize);
	// The size comes from opening the file, so -1 means it could not be opened for reading, for
	// whatever reason. Other code here uses a result of 0 or more as its test for existence.
	FArchive* Ar = CreateFileReader(Filename, 0, GNull);
	if (!Ar)
		return -1;
	const INT Result = Ar->TotalSize();
	delete Ar;
	return Result;
	unguard;
}

namespace
{
// The names two paths reach compare equal (case folded, separators unified).
UBOOL SamePath(FFileManager* Manager, const TCHAR* A, const TCHAR* B)
{
	// The comparison is purely textual after expansion. Copy and Move therefore refuse two names
	// that differ only in case, and do not notice two names that reach one file through a link.
	FString PA = Manager->ExpandPath(A).Replace(TEXT("\\"), TEXT("/"));
	FString PB = Manager->ExpandPath(B).Replace(TEXT("\\"), TEXT("/"));
	return appStricmp(*PA, *PB) == 0;
}

// Shifting instead of copying memory makes the stored order independent of the processor: 0x1234
// is written as 34 12 00 00.
void PutLittleEndian(BYTE* Out, DWORD V)
{
	Out[0] = BYTE(V);
	Out[1] = BYTE(V >> 8);
	Out[2] = BYTE(V >> 16);
	Out[3] = BYTE(V >> 24);
}

DWORD GetLittleEndian(const BYTE* In)
{
	return DWORD(In[0]) | (DWORD(In[1]) << 8) | (DWORD(In[2]) << 16) | (DWORD(In[3]) << 24);
}

// Copies the chunks; returns the result code.
DWORD Transfer(FArchive* Src, FArchive* Dest, INT Size, DWORD Compress, FCopyProgress* Progress, SQWORD MaxSize)
{
	// A compressed file is a plain run of chunks, each with an eight-byte header (packed size,
	// then plain size) and the packed bytes. There is no total and no end mark, so decompression
	// runs until the source is at its end. Written is 64 bits wide because the output may outgrow
	// an INT.
	SQWORD Written = 0;
	TArray<BYTE> Plain;
	TArray<BYTE> Packed;
	Plain.Add(COMPRESSED_CHUNK_SIZE);
	Packed.Add(COMPRESSED_CHUNK_MAX);
	INT LastPercent = 0;
	auto Report = [&](INT Position) -> UBOOL
	{
		// The product is widened first: with 32 bits, Position * 100 would overflow beyond
		// 21,474,836 bytes. An empty source reports 0 instead of dividing by zero.
		const INT Percent = Size > 0 ? INT((SQWORD(Position) * 100) / Size) : 0;
		// Poll is called only when the whole percentage changes, not for each chunk. A zero result
		// from it cancels the copy.
		if (Progress && Percent != LastPercent && !Progress->Poll(FLOAT(Percent) * 0.01f))
			return 0;
		LastPercent = Percent;
		return 1;
	};
	if (Compress == FILECOPY_Decompress)
	{
		while (!Src->AtEnd())
		{
			BYTE Header[8];
			Src->Serialize(Header, 8);
			// A file that ends inside a header lands here, since reading past the end sets the
			// error state. It counts as damaged data, not as a read failure.
			if (Src->IsError())
				return COPY_DecompFail;
			const DWORD PackedSize = GetLittleEndian(Header);
			const DWORD PlainSize = GetLittleEndian(Header + 4);
			// Both sizes come from the file and must be checked before they are used: the next
			// read fills Packed, which holds COMPRESSED_CHUNK_MAX bytes, and inflation fills
			// Plain.
			if (PackedSize > COMPRESSED_CHUNK_MAX || PlainSize > COMPRESSED_CHUNK_SIZE)
				return COPY_DecompFail;
			Src->Serialize(Packed.GetData(), INT(PackedSize));
			if (Src->IsError())
				return COPY_ReadFail;
			// OutLen goes in as the room allowed and comes out as the bytes produced. A chunk that
			// inflates to more than its header announces makes uncompress fail.
			uLongf OutLen = PlainSize;
			if (uncompress(Plain.GetData(), &OutLen, Packed.GetData(), PackedSize) != Z_OK)
				return COPY_DecompFail;
			// A bounded inflation stops before the bound is passed.
			Written += SQWORD(OutLen);
			// Tested before the write, so the destination never receives more than MaxSize bytes.
			if (MaxSize >= 0 && Written > MaxSize)
				return COPY_DecompFail;
			Dest->Serialize(Plain.GetData(), INT(OutLen));
			if (Dest->IsError())
				return COPY_WriteFail;
			if (!Report(Src->Tell()))
				return COPY_Canceled;
		}
		return COPY_OK;
	}
	for (INT Offset = 0; Offset < Size; Offset += COMPRESSED_CHUNK_SIZE)
	{
		// The last chunk may be shorter. With Size 0 the loop does not run at all and the copy is
		// an empty file.
		const INT Count = Size - Offset < COMPRESSED_CHUNK_SIZE ? Size - Offset : COMPRESSED_CHUNK_SIZE;
		Src->Serialize(Plain.GetData(), Count);
		if (Src->IsError())
			return COPY_ReadFail;
		if (Compress == FILECOPY_Compress)
		{
			// Again capacity in, packed size out; the header needs the second value, so it is
			// built after the call.
			uLongf OutLen = COMPRESSED_CHUNK_MAX;
			if (compress(Packed.GetData(), &OutLen, Plain.GetData(), uLong(Count)) != Z_OK)
				return COPY_CompFail;
			BYTE Header[8];
			PutLittleEndian(Header, DWORD(OutLen));
			PutLittleEndian(Header + 4, DWORD(Count));
			Dest->Serialize(Header, 8);
			Dest->Serialize(Packed.GetData(), INT(OutLen));
		}
		else
			Dest->Serialize(Plain.GetData(), Count);
		if (Dest->IsError())
			return COPY_WriteFail;
		if (!Report(Offset))
			return COPY_Canceled;
	}
	return COPY_OK;
}
} // namespace

namespace
{
// Copy's body; MaxSize bounds a decompression's result (-1: no bound).
DWORD BoundedCopy(FFileManager* Self, const TCHAR* InDest, const TCHAR* InSrc, UBOOL Replace, UBOOL EvenIfReadOnly,
                  DWORD Compress, FCopyProgress* Progress, SQWORD MaxSize)
{
	guard(FFileManagerGeneric::Copy);
	// Polled before anything is opened, so a cancellation here leaves no trace on disk.
	if (Progress && !Progress->Poll(0.f))
		return COPY_Canceled;
	if (!InDest || !InSrc)
		return COPY_ReadFail;
	FString Dest(InDest);
	FString Src(InSrc);
	// The caller names the plain file in both directions; the extension goes on whichever side is
	// compressed. The test for equal paths must follow, so that compressing a file beside itself
	// under the same name is allowed.
	if (Compress == FILECOPY_Compress)
		Dest += COMPRESSED_EXTENSION;
	else if (Compress == FILECOPY_Decompress)
		Src += COMPRESSED_EXTENSION;
	if (SamePath(Self, *Dest, *Src))
		return COPY_WriteFail;

	FArchive* SrcAr = GFileManager->CreateFileReader(*Src, 0, GNull);
	if (!SrcAr)
		return COPY_ReadFail;
	const INT Size = SrcAr->TotalSize();
	const DWORD WriteFlags = FILEWRITE_Atomic | (EvenIfReadOnly ? FILEWRITE_EvenIfReadOnly : 0) |
	                         (Replace ? 0 : FILEWRITE_NoReplaceExisting);
	// Must be asked before the writer is created, because a writer that works in place creates the
	// file itself and the answer would then be yes in all cases.
	const UBOOL bDestExisted = GFileManager->FileSize(*Dest) >= 0;
	FArchive* DestAr = GFileManager->CreateFileWriter(*Dest, WriteFlags, GNull);
	if (!DestAr)
	{
		delete SrcAr;
		return COPY_WriteFail;
	}
	DWORD Result = Transfer(SrcAr, DestAr, Size, Compress, Progress, MaxSize);
	if (Result == COPY_OK)
	{
		// Buffered bytes and the final rename are dealt with in Close, so success is known only
		// after it.
		if (!DestAr->Close())
			Result = COPY_WriteFail;
	}
	else
	{
		// Abandons the temporary file: the destination is not replaced.
		DestAr->SetError();
	}
	// Deleting an open Linux writer runs Close. The error set above makes that discard the
	// temporary file instead of renaming it, so SetError has to come first.
	delete DestAr;
	// A writer that could not work atomically may have left a partial new
	// file; an existing destination is never deleted.
	if (Result != COPY_OK && !bDestExisted)
		Self->Delete(*Dest, 0, 0);
	if (Result == COPY_OK && !SrcAr->Close())
		Result = COPY_ReadFail;
	delete SrcAr;
	// Cancelling at this last poll changes only the result code; the destination is already in
	// place.
	if (Progress && Result == COPY_OK && !Progress->Poll(1.f))
		Result = COPY_Canceled;
	return Result;
	unguard;
}
} // namespace

DWORD FFileManagerGeneric::Copy(const TCHAR* InDest, const TCHAR* InSrc, UBOOL Replace, UBOOL EvenIfReadOnly,
                                UBOOL /*Attributes*/, DWORD Compress, FCopyProgress* Progress)
{
	return BoundedCopy(this, InDest, InSrc, Replace, EvenIfReadOnly, Compress, Progress, -1);
}

DWORD appDecompressFileBounded(const TCHAR* Dest, const TCHAR* Src, SQWORD MaxSize)
{
	guard(appDecompressFileBounded);
	// A negative bound means "no bound" further down, so it is raised to 0 here, which lets
	// through only empty output.
	return BoundedCopy(GFileManager, Dest, Src, 1, 0, FILECOPY_Decompress, nullptr, MaxSize < 0 ? 0 : MaxSize);
	unguard;
}

UBOOL FFileManagerGeneric::Move(const TCHAR* Dest, const TCHAR* Src, UBOOL Replace, UBOOL EvenIfReadOnly,
                                UBOOL Attributes)
{
	guard(FFileManagerGeneric::Move);
	if (!Dest || !Src || SamePath(this, Dest, Src))
		return 0;
	if (Copy(Dest, Src, Replace, EvenIfReadOnly, Attributes, FILECOPY_Normal, nullptr) != COPY_OK)
		return 0;
	// Reached only after the copy was closed successfully, so a failed move leaves the source
	// where it was.
	Delete(Src, 1, 1);
	return 1;
	unguard;
}

// Counts as a drive: the empty path, a letter with a colon, one or two backslashes, and a network
// name up to its share. A single forward slash does not. MakeDirectory uses this to skip prefixes
// that cannot be created.
UBOOL FFileManagerGeneric::IsDrive(const TCHAR* Path)
{
	guard(FFileManagerGeneric::IsDrive);
	if (!Path)
		return 0;
	if (!Path[0])
		return 1;
	if (((Path[0] >= 'A' && Path[0] <= 'Z') || (Path[0] >= 'a' && Path[0] <= 'z')) && Path[1] == ':' && Path[2] == 0)
		return 1;
	if (appStrcmp(Path, TEXT("\\")) == 0 || appStrcmp(Path, TEXT("\\\\")) == 0)
		return 1;
	if (Path[0] == '\\' && Path[1] == '\\')
	{
		// Backslashes after the leading pair are counted: \\host\share has one and is a drive,
		// \\host\share\dir has two and is not.
		INT Count = 0;
		for (const TCHAR* P = Path + 2; *P; P++)
			if (*P == '\\')
				Count++;
		return Count <= 1;
	}
	return 0;
	unguard;
}

UBOOL FFileManagerGeneric::MakeDirectory(const TCHAR* Path, UBOOL Tree)
{
	guard(FFileManagerGeneric::MakeDirectory);
	// This version handles only whole trees. It calls the virtual method with Tree 0 for each
	// level, and a derived class must serve that itself or the two would call each other.
	check(Tree);
	if (!Path || !Path[0])
		return 0;
	FString Prefix;
	UBOOL bMade = 0;
	for (const TCHAR* P = Path;; P++)
	{
		if (*P == '/' || *P == '\\' || *P == 0)
		{
			// Every level is created, the first one included; empty prefixes
			// (a leading slash) and drives are skipped.
			if (Prefix.Len() && !IsDrive(*Prefix))
			{
				if (!MakeDirectory(*Prefix, 0))
					return 0;
				// Also set for levels that were there before, provided the derived class reports
				// them as success. The result is 0 when all prefixes were skipped, as for C:
				// alone.
				bMade = 1;
			}
			if (*P == 0)
				break;
		}
		Prefix += *P;
	}
	return bMade;
	unguard;
}

UBOOL FFileManagerGeneric::DeleteDirectory(const TCHAR* Path, UBOOL RequireExists, UBOOL Tree)
{
	guard(FFileManagerGeneric::DeleteDirectory);
	check(Tree);
	if (!Path || !Path[0])
		return 0;
	FString Spec(Path);
	const TCHAR Last = Path[appStrlen(Path) - 1];
	if (Last != '/' && Last != '\\')
		Spec += TEXT("/");
	const FString Pattern = Spec + TEXT("*");
	// Files go first, then subdirectories by recursion, then the directory itself, since the final
	// call with Tree 0 expects it to be empty.
	TArray<FString> List = FindFiles(*Pattern, 1, 0);
	for (INT i = 0; i < List.Num(); i++)
		if (!Delete(*(Spec + List(i)), 1, 1))
			return 0;
	List = FindFiles(*Pattern, 0, 1);
	for (INT i = 0; i < List.Num(); i++)
	{
		// Following these entries would recurse into the same directory or its parent.
		if (List(i) == TEXT(".") || List(i) == TEXT(".."))
			continue;
		if (!DeleteDirectory(*(Spec + List(i)), 1, 1))
			return 0;
	}
	return DeleteDirectory(Path, RequireExists, 0);
	unguard;
}

/*-----------------------------------------------------------------------------
    The log file through the file manager.
-----------------------------------------------------------------------------*/

namespace
{
class FLogWriterArchive final : public FLogWriter
{
public:
	// Takes ownership of the archive. If it is not a FArchiveFileWriter, CrashFd stays -1 and the
	// destructor has nothing to withdraw.
	explicit FLogWriterArchive(FArchive* InAr) : Ar(InAr)
	{
		// The crash handler writes its report straight to the log's descriptor.
		if (const FArchiveFileWriter* Writer = dynamic_cast<const FArchiveFileWriter*>(Ar))
			appSetCrashLogFd(CrashFd = Writer->GetFileHandle());
	}
	~FLogWriterArchive() override
	{
		// Withdrawn before the archive is deleted: deletion closes the descriptor, and its number
		// could then be given to some other file.
		if (CrashFd >= 0)
			appClearCrashLogFd(CrashFd);
		delete Ar;
	}
	// Serialize takes a non-const pointer because archives share it for loading and saving; a
	// writer only reads from the memory.
	void Serialize(const void* Data, INT Length) override { Ar->Serialize(const_cast<void*>(Data), Length); }
	void Flush() override { Ar->Flush(); }

private:
	FArchive* Ar;
	INT CrashFd = -1;
};

FLogWriter* FileManagerLogWriter(const TCHAR* Filename, UBOOL Append)
{
	// Unbuffered and readable while open; appending after the first open.
	const DWORD Flags = FILEWRITE_Unbuffered | FILEWRITE_AllowRead | (Append ? FILEWRITE_Append : 0);
	FArchive* Ar = GFileManager->CreateFileWriter(Filename, Flags, GNull);
	return Ar ? new FLogWriterArchive(Ar) : nullptr;
}

UBOOL FileManagerFileExists(const TCHAR* Filename)
{
	return GFileManager->FileSize(Filename) >= 0;
}

void PlatformComputerName(TCHAR* Buf, INT Count)
{
	appStrncpy(Buf, appComputerName(), Count);
}

void PlatformTimestamp(TCHAR* Buf, INT Count)
{
	appStrncpy(Buf, appTimestamp(), Count);
}
} // namespace

void appInstallFileManagerLogServices()
{
	// These functions look up GFileManager on each call, so a manager installed later is used
	// without registering again.
	GLogFileServices.CreateWriter = FileManagerLogWriter;
	GLogFileServices.FileExists = FileManagerFileExists;
	GLogFileServices.CommandLine = appCmdLine;
	GLogFileServices.ComputerName = PlatformComputerName;
	GLogFileServices.Timestamp = PlatformTimestamp;
}
