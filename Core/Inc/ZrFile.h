// Whole-file helpers: loading a file into a byte array or a string, saving
// them (atomically: a temporary file renamed over the old one), the BMP
// screenshot writer, temporary names, touching a file, and the command line.
//
// Text files are 8-bit (Latin-1, no mark) or UTF-16 with a byte-order mark
// (FF FE little-endian, FE FF big-endian). Strings are saved as 8-bit text
// when every character fits, else as FE FF and big-endian units.
#pragma once

#include "CoreTypes.h"
#include "ZrFileManager.h"
#include "ZrString.h"

class FOutputDevice;

// True when the file was read without error; the array then holds exactly
// its bytes (what was read, on a read error). With bReportErrors, read
// errors are reported on GLog.
UBOOL appLoadFileToArray(TArray<BYTE>& Result, const TCHAR* Filename, FFileManager* FileManager = GFileManager,
                         DWORD ReadFlags = 0, UBOOL bReportErrors = 0);
// As above, decoding the text by its byte-order mark. Zero characters
// inside the text are kept.
UBOOL appLoadFileToString(FString& Result, const TCHAR* Filename, FFileManager* FileManager = GFileManager,
                          DWORD ReadFlags = 0, UBOOL bReportErrors = 0);
// Replaces the file with the bytes; true only when every byte reached the
// disk and the file replaced the old one.
UBOOL appSaveArrayToFile(const TArray<BYTE>& Array, const TCHAR* Filename, FFileManager* FileManager = GFileManager,
                         DWORD WriteFlags = 0, UBOOL bReportErrors = 0);
// Replaces the file with the text; false for an empty string (no file is
// written) and on any write failure.
UBOOL appSaveStringToFile(const FString& String, const TCHAR* Filename, FFileManager* FileManager = GFileManager,
                          DWORD WriteFlags = 0, UBOOL bReportErrors = 0);

// Writes Pattern + ".bmp" as an uncompressed 24-bit bottom-up BMP. Pixels
// are Width x Height 4-byte pixels, top row first, each the bytes blue,
// green, red, alpha (alpha is dropped). Rows are padded to 4 bytes. 0 when
// written, -1 when the file cannot be written or the size is unusable.
INT appCreateBitmap(const TCHAR* Pattern, INT Width, INT Height, const void* Pixels,
                    FFileManager* FileManager = GFileManager);
// The size in bytes of the BMP file appCreateBitmap writes; -1 for an
// unusable size.
SQWORD appBitmapFileSize(INT Width, INT Height);

// Makes a new, empty file Path + "%04X.tmp" (created exclusively through
// GFileManager, so no other caller gets the same name) and writes its name
// to Result. Result is empty when no name could be made.
void appCreateTempFilename(const TCHAR* Path, TCHAR* Result, INT ResultCount);
// Creates the file when missing and sets its modification time to now; true
// when the file could be opened.
UBOOL appUpdateFileModTime(const TCHAR* Filename);

// The command line (4096 characters, empty until start-up fills it).
enum
{
	CMDLINE_CHARS = 4096
};
extern TCHAR GCmdLine[CMDLINE_CHARS];
const TCHAR* appCmdLine();
