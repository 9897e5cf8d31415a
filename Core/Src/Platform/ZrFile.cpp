// Whole-file helpers, the BMP writer and the command line.
#include "ZrFile.h"
#include "ZrChar.h"
#include "ZrOutputDevice.h"

// Loads and saves whole files through an FFileManager and holds the process command line. Loading
// reads the full content in one go, and the string form also works out the character width. Both
// save functions and the bitmap writer build their bytes in memory first and pass them to
// SaveBytes, which alone opens the writer. Success is judged by the result of Close, so that call
// comes before the archive is deleted.
TCHAR GCmdLine[CMDLINE_CHARS] = {};

const TCHAR* appCmdLine()
{
	return GCmdLine;
}

UBOOL appLoadFileToArray(TArray<BYTE>& Result, const TCHAR* Filename, FFileManager* FileManager, DWORD ReadFlags,
                         UBOOL bReportErrors)
{
	guard(appLoadFileToArray);
	if (!FileManager)
		return 0;
	FArchive* Reader = FileManager->CreateFileReader(Filename, ReadFlags, bReportErrors ? GLog : nullptr);
	// Up to here Result is untouched; once a reader exists the old content is replaced, even if
	// the read then fails.
	if (!Reader)
		return 0;
	// A reader that reports a negative size is treated as an empty file.
	const INT Size = Reader->TotalSize() > 0 ? Reader->TotalSize() : 0;
	Result.Empty(Size);
	Result.Add(Size);
	Reader->Serialize(Result.GetData(), Size);
	const UBOOL bOk = Reader->Close();
	delete Reader;
	return bOk;
	unguard;
}

UBOOL appLoadFileToString(FString& Result, const TCHAR* Filename, FFileManager* FileManager, DWORD ReadFlags,
                          UBOOL bReportErrors)
{
	guard(appLoadFileToString);
	TArray<BYTE> Bytes;
	if (!FileManager)
		return 0;
	FArchive* Reader = FileManager->CreateFileReader(Filename, ReadFlags, bReportErrors ? GLog : nullptr);
	if (!Reader)
		return 0;
	const INT Size = Reader->TotalSize() > 0 ? Reader->TotalSize() : 0;
	Bytes.Add(Size + 2);
	Reader->Serialize(Bytes.GetData(), Size);
	const UBOOL bOk = Reader->Close();
	delete Reader;
	Bytes(Size) = 0;
	Bytes(Size + 1) = 0;

	const BYTE* B = Bytes.GetData();
	Result.Empty();
	TArray<TCHAR>& Chars = Result.GetCharArray();
	// A byte order mark, FF FE or FE FF, with an even size means 16-bit text. The bytes FF FE 41
	// 00 give Count = 4 / 2 - 1 = 1 and the string "A". An odd size is never taken as 16-bit.
	if (Size >= 2 && !(Size & 1) && ((B[0] == 0xff && B[1] == 0xfe) || (B[0] == 0xfe && B[1] == 0xff)))
	{
		const UBOOL bLittle = B[0] == 0xff;
		const INT Count = Size / 2 - 1;
		Chars.Add(Count + 1);
		for (INT i = 0; i < Count; i++)
		{
			const BYTE* P = B + 2 + i * 2;
			Chars(i) = bLittle ? TCHAR(P[0] | (P[1] << 8)) : TCHAR((P[0] << 8) | P[1]);
		}
		Chars(Count) = 0;
	}
	else
	{
		// Without a mark each byte becomes the character of the same value; no multi-byte encoding
		// such as UTF-8 is decoded.
		Chars.Add(Size + 1);
		for (INT i = 0; i < Size; i++)
			Chars(i) = TCHAR(B[i]);
		Chars(Size) = 0;
	}
	return bOk;
	unguard;
}

namespace
{
// Writes the bytes through an atomic writer; true when the new file is in
// place.
UBOOL SaveBytes(const void* Data, INT Count, const TCHAR* Filename, FFileManager* FileManager, DWORD WriteFlags,
                FOutputDevice* Error)
{
	if (!FileManager)
		return 0;
	FArchive* Writer = FileManager->CreateFileWriter(Filename, WriteFlags | FILEWRITE_Atomic, Error);
	if (!Writer)
		return 0;
	// Serialize takes a non-const pointer because the same call also serves reading, hence the
	// cast.
	if (Count > 0)
		Writer->Serialize(const_cast<void*>(Data), Count);
	const UBOOL bOk = Writer->Close();
	delete Writer;
	return bOk;
}
} // namespace

UBOOL appSaveArrayToFile(const TArray<BYTE>& Array, const TCHAR* Filename, FFileManager* FileManager, DWORD WriteFlags,
                         UBOOL bReportErrors)
{
	guard(appSaveArrayToFile);
	return SaveBytes(Array.GetData(), Array.Num(), Filename, FileManager, WriteFlags, bReportErrors ? GLog : nullptr);
	unguard;
}

UBOOL appSaveStringToFile(const FString& String, const TCHAR* Filename, FFileManager* FileManager, DWORD WriteFlags,
                          UBOOL bReportErrors)
{
	guard(appSaveStringToFile);
	const INT Len = String.Len();
	// An empty string counts as a failure and leaves an existing file as it is.
	if (Len == 0)
		return 0;
	// One character above FF makes the whole file 16-bit; otherwise one byte per character is
	// written, without a mark.
	UBOOL bWide = 0;
	for (INT i = 0; i < Len; i++)
		if (String[i] > 0xff)
		{
			bWide = 1;
			break;
		}
	TArray<BYTE> Bytes;
	if (bWide)
	{
		// High byte first, after the mark FE FF: the characters 0041 20AC become FE FF 00 41 20
		// AC, which appLoadFileToString reads back.
		Bytes.Add(2 + Len * 2);
		Bytes(0) = 0xfe;
		Bytes(1) = 0xff;
		for (INT i = 0; i < Len; i++)
		{
			Bytes(2 + i * 2) = BYTE(String[i] >> 8);
			Bytes(3 + i * 2) = BYTE(String[i]);
		}
	}
	else
	{
		Bytes.Add(Len);
		for (INT i = 0; i < Len; i++)
			Bytes(i) = BYTE(String[i]);
	}
	return SaveBytes(Bytes.GetData(), Bytes.Num(), Filename, FileManager, WriteFlags, bReportErrors ? GLog : nullptr);
	unguard;
}

/*-----------------------------------------------------------------------------
    BMP writer.
-----------------------------------------------------------------------------*/

namespace
{
enum
{
	BMP_HEADER_SIZE = 54,
	// Larger images are refused: the header's 32-bit sizes must hold them.
	BMP_MAX_SIDE = 32768,
};

// Rows of three bytes per pixel are padded to a multiple of four, as BMP requires: width 5 gives
// 15, rounded up to 16, and width 4 stays at 12.
SQWORD BitmapRowStride(INT Width)
{
	return (SQWORD(Width) * 3 + 3) & ~SQWORD(3);
}

// Byte by byte, low byte first, so neither the byte order of the machine nor the alignment of the
// header fields matters.
void Put16(BYTE* P, DWORD V)
{
	P[0] = BYTE(V);
	P[1] = BYTE(V >> 8);
}
void Put32(BYTE* P, DWORD V)
{
	P[0] = BYTE(V);
	P[1] = BYTE(V >> 8);
	P[2] = BYTE(V >> 16);
	P[3] = BYTE(V >> 24);
}
} // namespace

// Size of the finished file, or -1 for a side that is not positive or is too large. A 5 by 2 image
// takes 54 + 16 * 2 = 86 bytes.
SQWORD appBitmapFileSize(INT Width, INT Height)
{
	if (Width <= 0 || Height <= 0 || Width > BMP_MAX_SIDE || Height > BMP_MAX_SIDE)
		return -1;
	return BMP_HEADER_SIZE + BitmapRowStride(Width) * Height;
}

INT appCreateBitmap(const TCHAR* Pattern, INT Width, INT Height, const void* Pixels, FFileManager* FileManager)
{
	// Returns 0 on success and -1 on failure. Pixels holds four bytes per pixel, top row first,
	// without padding between rows.
	guard(appCreateBitmap);
	const SQWORD FileSize = appBitmapFileSize(Width, Height);
	if (FileSize < 0 || !Pixels || !Pattern || !FileManager)
		return -1;
	const FString Filename = FString::Printf(TEXT("%s.bmp"), Pattern);
	const INT Stride = INT(BitmapRowStride(Width));
	TArray<BYTE> Bytes;
	// Zeroed, so that the header fields not set below and the padding at the end of each row are
	// 0.
	Bytes.AddZeroed(INT(FileSize));
	BYTE* H = Bytes.GetData();
	H[0] = 'B';
	H[1] = 'M';
	Put32(H + 2, DWORD(FileSize));
	Put32(H + 10, BMP_HEADER_SIZE);
	Put32(H + 14, 40);
	Put32(H + 18, DWORD(Width));
	// A positive height means that the bottom row comes first in the file, so the loop below walks
	// the source from its last row upwards.
	Put32(H + 22, DWORD(Height));
	Put16(H + 26, 1);
	Put16(H + 28, 24);
	Put32(H + 34, DWORD(FileSize - BMP_HEADER_SIZE));
	const BYTE* Src = static_cast<const BYTE*>(Pixels);
	BYTE* Row = H + BMP_HEADER_SIZE;
	for (INT y = Height - 1; y >= 0; y--, Row += Stride)
	{
		const BYTE* In = Src + SQWORD(y) * Width * 4;
		for (INT x = 0; x < Width; x++)
		{
			// BMP stores blue, green, red, and the bytes are copied in order, so the source must
			// be laid out that way too; its fourth byte is dropped.
			Row[x * 3 + 0] = In[x * 4 + 0];
			Row[x * 3 + 1] = In[x * 4 + 1];
			Row[x * 3 + 2] = In[x * 4 + 2];
		}
	}
	return SaveBytes(Bytes.GetData(), Bytes.Num(), *Filename, FileManager, 0, GNull) ? 0 : -1;
	unguard;
}

/*-----------------------------------------------------------------------------
    Temporary names and modification times.
-----------------------------------------------------------------------------*/

void appCreateTempFilename(const TCHAR* Path, TCHAR* Result, INT ResultCount)
{
	guard(appCreateTempFilename);
	// Shared by all calls, so a new call goes on from the last number tried. The name uses the low
	// 16 bits, and 65536 tries visit each value once.
	static INT Counter = 0;
	if (!Result || ResultCount < 1)
		return;
	// An empty Result tells the caller that no name was found.
	Result[0] = 0;
	if (!Path)
		return;
	for (INT Try = 0; Try < 65536; Try++)
	{
		TCHAR Name[1024];
		// Path is a plain prefix to which no separator is added: "Temp\\" with the counter at 26
		// gives "Temp\\001A.tmp".
		appFormatTo(Name, ARRAY_COUNT(Name), TEXT("%s%04X.tmp"), Path, Counter++ & 0xffff);
		if (appStrlen(Name) >= ResultCount)
			return;
		// Creating the file claims the name, and an existing file makes the attempt fail. The
		// empty file is left behind for the caller.
		FArchive* Writer = GFileManager->CreateFileWriter(Name, FILEWRITE_NoReplaceExisting, GNull);
		if (Writer)
		{
			const UBOOL bOk = Writer->Close();
			delete Writer;
			if (bOk)
			{
				appStrcpy(Result, Name);
				return;
			}
		}
		else if (GFileManager->FileSize(Name) < 0)
		{
			// Not there and still not creatable: the folder is unusable.
			return;
		}
	}
	unguard;
}

UBOOL appUpdateFileModTime(const TCHAR* Filename)
{
	guard(appUpdateFileModTime);
	FArchive* Writer = GFileManager->CreateFileWriter(Filename, FILEWRITE_Append, GNull);
	if (!Writer)
		return 0;
	// Closed before the time is set, so that closing the file cannot change it again.
	delete Writer;
	// Opening for appending does not change the time by itself.
	GFileManager->SetGlobalTime(Filename);
	return 1;
	unguard;
}
