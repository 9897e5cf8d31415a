// The configuration interface behind GConfig.
//
// Every configurable value of the system lives in an ini file and every read
// or write of one goes through GConfig. The last argument of each operation
// is the ini file's name; a null name means the main ini. A name without a
// three- or four-letter extension gets ".ini", and "User" and "System" (with
// or without ".ini", in any letter case) name the user and main ini files.
// A key that occurs several times in a section reads as its last
// occurrence.
#pragma once

#include "CoreTypes.h"
#include "ZrString.h"
#include "ZrTemplate.h"

class FConfigSection;
class FOutputDevice;

class FConfigCache
{
public:
	// Reading: a missing file, section or key gives false and leaves a typed
	// output alone. Files are read on first use and never created by a read.
	virtual UBOOL GetBool(const TCHAR* Section, const TCHAR* Key, UBOOL& Value, const TCHAR* Filename = nullptr) = 0;
	virtual UBOOL GetInt(const TCHAR* Section, const TCHAR* Key, INT& Value, const TCHAR* Filename = nullptr) = 0;
	virtual UBOOL GetFloat(const TCHAR* Section, const TCHAR* Key, FLOAT& Value, const TCHAR* Filename = nullptr) = 0;
	// Copies at most Size - 1 characters, always terminated; the buffer is
	// emptied first.
	virtual UBOOL GetString(const TCHAR* Section, const TCHAR* Key, TCHAR* Value, INT Size,
	                        const TCHAR* Filename = nullptr) = 0;
	// The value cut to 4095 characters; a missing value gives the empty text.
	virtual UBOOL GetString(const TCHAR* Section, const TCHAR* Key, FString& Str, const TCHAR* Filename = nullptr) = 0;
	// The value in the next rotating buffer (at most 1023 characters).
	virtual const TCHAR* GetStr(const TCHAR* Section, const TCHAR* Key, const TCHAR* Filename = nullptr) = 0;
	// Every pair of the section as "key=value" followed by a zero, the list
	// ended by one more zero; pairs that do not fit end the list.
	virtual UBOOL GetSection(const TCHAR* Section, TCHAR* Value, INT Size, const TCHAR* Filename = nullptr) = 0;
	// The section itself for reading and changing; null when it (or the
	// file) is missing and Force is not set. Marks the file dirty when Force
	// is set or Const is not.
	virtual FConfigSection* GetSectionPrivate(const TCHAR* Section, UBOOL Force, UBOOL Const,
	                                          const TCHAR* Filename = nullptr) = 0;
	// Removes the section; the file is flushed at once, or deleted on disk
	// when that was its last section.
	virtual void EmptySection(const TCHAR* Section, const TCHAR* Filename = nullptr) = 0;
	// The section names in file order; true when there is at least one.
	virtual UBOOL GetSectionNames(TArray<FString>& Names, const TCHAR* Filename = nullptr) = 0;

	// Writing: the typed forms store their text form and replace.
	virtual void SetBool(const TCHAR* Section, const TCHAR* Key, UBOOL Value, const TCHAR* Filename = nullptr) = 0;
	virtual void SetInt(const TCHAR* Section, const TCHAR* Key, INT Value, const TCHAR* Filename = nullptr) = 0;
	virtual void SetFloat(const TCHAR* Section, const TCHAR* Key, FLOAT Value, const TCHAR* Filename = nullptr) = 0;
	// Replaces the last pair with the key (or adds one); without Replace a
	// new pair is always added.
	virtual void SetString(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value, const TCHAR* Filename = nullptr,
	                       UBOOL Replace = 1) = 0;

	// Writes the dirty files (all, or those named; "User" selects "User.ini")
	// and with Read forgets them afterwards.
	virtual void Flush(UBOOL Read, const TCHAR* Filename = nullptr) = 0;
	// Forgets a file without writing it.
	virtual void UnloadFile(const TCHAR* Filename) = 0;
	// The file is never written again.
	virtual void Detach(const TCHAR* Filename) = 0;

	virtual void Init(const TCHAR* InSystem, const TCHAR* InUser, UBOOL RequireConfig) = 0;
	virtual void Exit() = 0;
	virtual void Dump(FOutputDevice& Ar) = 0;

	virtual ~FConfigCache() noexcept(false) {}
};

// The configuration cache; null until core start-up creates it.
extern FConfigCache* GConfig;
