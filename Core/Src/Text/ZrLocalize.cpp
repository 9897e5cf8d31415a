// Localised text lookup.
#include "ZrLocalize.h"

#include "ZrConfigCache.h"
#include "ZrChar.h"
#include "ZrCoreGlobals.h"
#include "ZrFile.h"
#include "ZrName.h"
#include "ZrOutputDevice.h"
#include "ZrParse.h"
#include "ZrString.h"

namespace
{
enum
{
	MAX_LANGUAGE_CHARS = 32
};
// The current language, used as the file extension of every lookup that passes no LangExt.
TCHAR GLanguage[MAX_LANGUAGE_CHARS] = {'i', 'n', 't', 0};

// The lookup into Buffer. Big selects LocalizeBig's behaviour for a key
// missing from the "int" file while the language is "int": no message and
// no marker.
INT LocalizeTo(const TCHAR* Section, const TCHAR* Key, const TCHAR* Package, const TCHAR* LangExt, UBOOL Optional,
               TCHAR* Buffer, INT Size, UBOOL Big)
{
	guard(LocalizeTo);
	if (!Buffer || Size < 1)
		return 0;
	*Buffer = 0;
	const TCHAR* SafeKey = Key ? Key : TEXT("");
	// Before start-up is done or without a config cache, the key itself is the text, and this
	// counts as found.
	if (!GIsStarted || !GConfig)
	{
		appStrncpy(Buffer, SafeKey, Size);
		return 1;
	}
	const TCHAR* Lang = LangExt ? LangExt : appGetLanguage();
	const TCHAR* Pkg = Package ? Package : TEXT("");
	const TCHAR* Sec = Section ? Section : TEXT("");

	// Package "Core" with language "int" reads section and key from "Core.int".
	const FString LangFile = FString::Printf(TEXT("%s.%s"), Pkg, Lang);
	if (GConfig->GetString(Sec, SafeKey, Buffer, Size, *LangFile))
		return 1;
	// "int" is the last fallback, so there is no second file to try. Localize still goes on to the
	// message and the marker below.
	if (appStricmp(Lang, TEXT("int")) == 0)
	{
		if (Big)
			return 0;
		*Buffer = 0;
	}
	else
	{
		// Text found in the int file stays in Buffer, but control goes on: the miss in the
		// requested language is logged, and the result is 0 unless the marker replaces the text. A
		// miss in both files leaves here without a message.
		const FString IntFile = FString::Printf(TEXT("%s.int"), Pkg);
		if (!GConfig->GetString(Sec, SafeKey, Buffer, Size, *IntFile))
			return 0;
	}
	if (!Optional)
		GLog->Logf(NAME_Localization, TEXT("No localization: %s.%s.%s (%s)"), Pkg, Sec, SafeKey, Lang);
	// With SHOWLANGERROR on the command line the marker overwrites any int text, for example
	// "<?det?Core.Errors.Foo?>", and the result becomes 1.
	if (ParseParam(appCmdLine(), TEXT("SHOWLANGERROR")))
	{
		appSnprintf(Buffer, Size, TEXT("<?%s?%s.%s.%s?>"), Lang, Pkg, Sec, SafeKey);
		return 1;
	}
	return 0;
	unguard;
}
} // namespace

const TCHAR* appGetLanguage()
{
	return GLanguage;
}

void appSetLanguage(const TCHAR* LangExt)
{
	guard(appSetLanguage);
	// A null or empty language selects "int", so the stored extension is not left empty.
	if (!LangExt || !*LangExt)
		LangExt = TEXT("int");
	appStrncpy(GLanguage, LangExt, MAX_LANGUAGE_CHARS);
	unguard;
}

UBOOL appIsOnConsole()
{
	// The console is recognised by the language extension alone, so appSetLanguage changes this
	// answer.
	return appStricmp(appGetLanguage(), TEXT("uce")) == 0;
}

const TCHAR* Localize(const TCHAR* Section, const TCHAR* Key, const TCHAR* Package, const TCHAR* LangExt,
                      UBOOL Optional)
{
	guard(Localize);
	// The caller gets a buffer from appStaticString1024 and must not free it. LocalizeTo's result
	// is dropped, so a miss shows up only as empty text, int text or the marker.
	TCHAR* Result = appStaticString1024();
	LocalizeTo(Section, Key, Package, LangExt, Optional, Result, ROTATING_BUFFER_CHARS, 0);
	return Result;
	unguard;
}

INT LocalizeBig(const TCHAR* Section, const TCHAR* Key, const TCHAR* Package, const TCHAR* LangExt, UBOOL Optional,
                TCHAR* Buffer, INT Size)
{
	guard(LocalizeBig);
	return LocalizeTo(Section, Key, Package, LangExt, Optional, Buffer, Size, 1);
	unguard;
}

const TCHAR* LocalizeError(const TCHAR* Key, const TCHAR* Package, const TCHAR* LangExt)
{
	// This and the next three wrappers fix the section and leave Optional to its declared default.
	return Localize(TEXT("Errors"), Key, Package, LangExt);
}
const TCHAR* LocalizeProgress(const TCHAR* Key, const TCHAR* Package, const TCHAR* LangExt)
{
	return Localize(TEXT("Progress"), Key, Package, LangExt);
}
const TCHAR* LocalizeQuery(const TCHAR* Key, const TCHAR* Package, const TCHAR* LangExt)
{
	return Localize(TEXT("Query"), Key, Package, LangExt);
}
const TCHAR* LocalizeGeneral(const TCHAR* Key, const TCHAR* Package, const TCHAR* LangExt)
{
	return Localize(TEXT("General"), Key, Package, LangExt);
}

const TCHAR* Localize(const ANSICHAR* Section, const ANSICHAR* Key, const TCHAR* Package, const TCHAR* LangExt,
                      UBOOL Optional)
{
	// The 8-bit overloads widen section and key and forward to the forms above; Package and
	// LangExt are wide already.
	return Localize(appFromAnsi(Section), appFromAnsi(Key), Package, LangExt, Optional);
}
INT LocalizeBig(const ANSICHAR* Section, const ANSICHAR* Key, const TCHAR* Package, const TCHAR* LangExt,
                UBOOL Optional, TCHAR* Buffer, INT Size)
{
	return LocalizeBig(appFromAnsi(Section), appFromAnsi(Key), Package, LangExt, Optional, Buffer, Size);
}
const TCHAR* LocalizeError(const ANSICHAR* Key, const TCHAR* Package, const TCHAR* LangExt)
{
	return LocalizeError(appFromAnsi(Key), Package, LangExt);
}
const TCHAR* LocalizeProgress(const ANSICHAR* Key, const TCHAR* Package, const TCHAR* LangExt)
{
	return LocalizeProgress(appFromAnsi(Key), Package, LangExt);
}
const TCHAR* LocalizeQuery(const ANSICHAR* Key, const TCHAR* Package, const TCHAR* LangExt)
{
	return LocalizeQuery(appFromAnsi(Key), Package, LangExt);
}
const TCHAR* LocalizeGeneral(const ANSICHAR* Key, const TCHAR* Package, const TCHAR* LangExt)
{
	return LocalizeGeneral(appFromAnsi(Key), Package, LangExt);
}
