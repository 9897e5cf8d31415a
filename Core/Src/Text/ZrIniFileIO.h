// Whole-file access of the ini cache: load a text file, save one, ask its
// size, delete it.
#pragma once

#include "CoreTypes.h"
#include "ZrString.h"

// The largest ini or localisation file the cache loads, in bytes; larger
// files read as missing text.
enum
{
	MAX_INI_FILE_BYTES = 32 * 1024 * 1024
};

// The file's text (8-bit, or 16-bit after a byte-order mark); false when it
// cannot be read or is larger than MAX_INI_FILE_BYTES.
UBOOL appIniLoadText(FString& Result, const TCHAR* Filename);
// Saves the text whole (8-bit when every character is below 256, else
// 16-bit with a byte-order mark); false for an empty text or a failed save.
UBOOL appIniSaveText(const FString& Text, const TCHAR* Filename);
// The file's size in bytes, negative when it does not exist.
INT appIniFileSize(const TCHAR* Filename);
// Deletes the file; a missing file is no error.
UBOOL appIniDeleteFile(const TCHAR* Filename);
