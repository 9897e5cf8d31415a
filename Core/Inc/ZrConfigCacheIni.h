// The ini file cache: every ini file the system touches, kept in memory as
// sections of key/value pairs and written back when flushed.
//
// The ini text format (what Read accepts, Write produces and Combine
// merges):
//   - lines end at any run of carriage returns and line feeds; a line longer
//     than MAX_INI_LINE characters keeps only its first MAX_INI_LINE;
//   - "[Name]" (first character "[", last "]", nothing trimmed) opens a
//     section, continuing an existing one of that name (any letter case);
//   - inside a section, a line with "=" is a pair: the key is everything
//     before the first "=" exactly, the value everything after it with
//     trailing spaces removed and then one enclosing pair of double quotes;
//   - every other line (before the first header, without "=", empty) is
//     ignored; there is no comment syntax.
// Write puts "[Name]" and "key=value" lines with line feeds, and an empty
// line after each section; section order, pair order and repeated keys
// survive a round trip.
#pragma once

#include "ZrConfigCache.h"
#include "ZrMap.h"

class FOutputDevice;

/*-----------------------------------------------------------------------------
    FConfigSection: key to value, keys in any letter case, pairs in the order
    they were added, keys repeated freely. A lookup gives the last pair.
-----------------------------------------------------------------------------*/

class FConfigSection : public TMultiMap<FString, FString>
{
public:
	// The last value stored under Key (any letter case), or null. Allocates
	// nothing.
	FString* FindValue(const TCHAR* Key);
	const FString* FindValue(const TCHAR* Key) const;
};
ZR_DECLARE_RELOCATABLE(FConfigSection)

/*-----------------------------------------------------------------------------
    FConfigFile: section name to section, names in any letter case.
-----------------------------------------------------------------------------*/

class FConfigFile : public TMap<FString, FConfigSection>
{
public:
	enum
	{
		// Longest line the reader keeps, in characters.
		MAX_INI_LINE = 16384
	};

	// The file has changes that are not on disk.
	UBOOL Dirty;
	// The file is never written.
	UBOOL NoSave;
	// Values are written inside double quotes.
	UBOOL Quotes;

	FConfigFile() : Dirty(0), NoSave(0), Quotes(0) {}

	// The section of that name (any letter case), or null. Allocates nothing.
	FConfigSection* FindSection(const TCHAR* Name);
	// The section, added empty after the others when missing.
	FConfigSection& FindOrAddSection(const TCHAR* Name);

	// Empties the file and reads it from disk (a file that cannot be loaded
	// leaves it empty).
	void Read(const TCHAR* Filename);
	// Writes the file when it is dirty and may be saved; true when there was
	// nothing to write or the write succeeded. Dirty is cleared only when
	// the file reached the disk.
	UBOOL Write(const TCHAR* Filename);
	// Merges a file from disk over this one: list keys ("paths",
	// "serveractors", "serverpackages", "suppress", "editpackages") grow,
	// other keys replace their last value or are added. Dirty is unchanged.
	void Combine(const TCHAR* Filename);

	// The text forms of Read and Combine (the loaded text of a file) and of
	// Write.
	void ReadText(const TCHAR* Text, INT Len);
	void CombineText(const TCHAR* Text, INT Len);
	FString GetText() const;

private:
	void ParseText(const TCHAR* Text, INT Len, UBOOL Merge);
};
ZR_DECLARE_RELOCATABLE(FConfigFile)

/*-----------------------------------------------------------------------------
    FConfigCacheIni.
-----------------------------------------------------------------------------*/

class FConfigCacheIni : public FConfigCache, public TMap<FString, FConfigFile>
{
public:
	FConfigCacheIni() {}
	~FConfigCacheIni() noexcept(false) override;
	FConfigCacheIni(const FConfigCacheIni&) = delete;
	FConfigCacheIni& operator=(const FConfigCacheIni&) = delete;

	// A new, empty cache through GMalloc; delete it with delete.
	static FConfigCache* Factory();
	static void* operator new(SIZE_T Size);
	static void operator delete(void* Ptr);

	UBOOL GetBool(const TCHAR* Section, const TCHAR* Key, UBOOL& Value, const TCHAR* Filename = nullptr) override;
	UBOOL GetInt(const TCHAR* Section, const TCHAR* Key, INT& Value, const TCHAR* Filename = nullptr) override;
	UBOOL GetFloat(const TCHAR* Section, const TCHAR* Key, FLOAT& Value, const TCHAR* Filename = nullptr) override;
	UBOOL GetString(const TCHAR* Section, const TCHAR* Key, TCHAR* Value, INT Size,
	                const TCHAR* Filename = nullptr) override;
	UBOOL GetString(const TCHAR* Section, const TCHAR* Key, FString& Str, const TCHAR* Filename = nullptr) override;
	const TCHAR* GetStr(const TCHAR* Section, const TCHAR* Key, const TCHAR* Filename = nullptr) override;
	UBOOL GetSection(const TCHAR* Section, TCHAR* Value, INT Size, const TCHAR* Filename = nullptr) override;
	FConfigSection* GetSectionPrivate(const TCHAR* Section, UBOOL Force, UBOOL Const,
	                                  const TCHAR* Filename = nullptr) override;
	void EmptySection(const TCHAR* Section, const TCHAR* Filename = nullptr) override;
	UBOOL GetSectionNames(TArray<FString>& Names, const TCHAR* Filename = nullptr) override;
	void SetBool(const TCHAR* Section, const TCHAR* Key, UBOOL Value, const TCHAR* Filename = nullptr) override;
	void SetInt(const TCHAR* Section, const TCHAR* Key, INT Value, const TCHAR* Filename = nullptr) override;
	void SetFloat(const TCHAR* Section, const TCHAR* Key, FLOAT Value, const TCHAR* Filename = nullptr) override;
	void SetString(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value, const TCHAR* Filename = nullptr,
	               UBOOL Replace = 1) override;
	void Flush(UBOOL Read, const TCHAR* Filename = nullptr) override;
	void UnloadFile(const TCHAR* Filename) override;
	void Detach(const TCHAR* Filename) override;
	void Init(const TCHAR* InSystem, const TCHAR* InUser, UBOOL RequireConfig) override;
	void Exit() override;
	void Dump(FOutputDevice& Ar) override;

	// The full name a file name stands for: ".ini" appended by the extension
	// rule, then "User.ini" and "System.ini" replaced by the user and main
	// ini names. A null name is the main ini.
	FString ResolveFilename(const TCHAR* Filename) const;
	// The cached file of that name, read from disk on first use; without
	// CreateIfNotFound a file that is neither cached nor on disk gives null.
	FConfigFile* Find(const TCHAR* Filename, UBOOL CreateIfNotFound);

	// The main and user ini file names.
	FString SystemIni;
	FString UserIni;

private:
	// The resolved name in Buffer (or the user or main ini name); null when
	// it does not fit.
	const TCHAR* ResolveInto(const TCHAR* Filename, TCHAR* Buffer, INT Size) const;
	FConfigFile* FindCached(const TCHAR* Name);
	void Forget(const TCHAR* Name);
	void ForgetAll();
};

// The name with ".ini" appended unless it already has a three- or
// four-letter extension (a dot fourth or fifth from its end).
FString appIniFilename(const TCHAR* Filename);
