// Localised texts: every text the user reads is looked up by package,
// section and key in the localisation file of the current language,
// "<Package>.<language>" (an ini file read through GConfig), falling back
// to the package's ".int" file.
//
// Results of Localize live in the rotating buffers (at most 1023
// characters, used at once and never kept); LocalizeBig writes into the
// caller's buffer. Before start-up (GIsStarted clear or no GConfig) every
// lookup yields its key.
#pragma once

#include "CoreTypes.h"

// The current language extension ("int" until set). At most 31 characters
// are kept; a null or empty text sets "int".
const TCHAR* appGetLanguage();
void appSetLanguage(const TCHAR* LangExt);

// The text; never null. A null language is the current one.
const TCHAR* Localize(const TCHAR* Section, const TCHAR* Key, const TCHAR* Package = TEXT("Core"),
                      const TCHAR* LangExt = nullptr, UBOOL Optional = 0);
// The same lookup into Buffer (Size characters). Non-zero when the text
// came from the language's own file, was taken before start-up, or was
// replaced by the marker.
INT LocalizeBig(const TCHAR* Section, const TCHAR* Key, const TCHAR* Package, const TCHAR* LangExt, UBOOL Optional,
                TCHAR* Buffer, INT Size);

// Localize of the key in the section "Errors", "Progress", "Query" or
// "General".
const TCHAR* LocalizeError(const TCHAR* Key, const TCHAR* Package = TEXT("Core"), const TCHAR* LangExt = nullptr);
const TCHAR* LocalizeProgress(const TCHAR* Key, const TCHAR* Package = TEXT("Core"), const TCHAR* LangExt = nullptr);
const TCHAR* LocalizeQuery(const TCHAR* Key, const TCHAR* Package = TEXT("Core"), const TCHAR* LangExt = nullptr);
const TCHAR* LocalizeGeneral(const TCHAR* Key, const TCHAR* Package = TEXT("Core"), const TCHAR* LangExt = nullptr);

// 8-bit section and key, widened first.
const TCHAR* Localize(const ANSICHAR* Section, const ANSICHAR* Key, const TCHAR* Package = TEXT("Core"),
                      const TCHAR* LangExt = nullptr, UBOOL Optional = 0);
INT LocalizeBig(const ANSICHAR* Section, const ANSICHAR* Key, const TCHAR* Package, const TCHAR* LangExt,
                UBOOL Optional, TCHAR* Buffer, INT Size);
const TCHAR* LocalizeError(const ANSICHAR* Key, const TCHAR* Package = TEXT("Core"), const TCHAR* LangExt = nullptr);
const TCHAR* LocalizeProgress(const ANSICHAR* Key, const TCHAR* Package = TEXT("Core"), const TCHAR* LangExt = nullptr);
const TCHAR* LocalizeQuery(const ANSICHAR* Key, const TCHAR* Package = TEXT("Core"), const TCHAR* LangExt = nullptr);
const TCHAR* LocalizeGeneral(const ANSICHAR* Key, const TCHAR* Package = TEXT("Core"), const TCHAR* LangExt = nullptr);

// True when the current language is "uce".
UBOOL appIsOnConsole();
