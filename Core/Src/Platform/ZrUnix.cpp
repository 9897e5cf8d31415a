// The start-up test for 2-byte text output on this platform.
#include "ZrChar.h"
#include "ZrFormat.h"
#include "ZrLogHook.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

UBOOL GUnicode = 0;
UBOOL GUnicodeOS = 0;

/*-----------------------------------------------------------------------------
    Start-up test for 2-byte text output.
-----------------------------------------------------------------------------*/

void unixDetectUNICODE()
{
	guard(unixDetectUNICODE);
	// Character classes never come from the user's locale: the engine has
	// its own fixed tables, and the process stays in the "C" locale so that
	// numbers read and print the same everywhere.
	errno = 0;
	if (!setlocale(LC_CTYPE, "C"))
	{
		TCHAR Msg[1024];
		appSprintf(Msg, TEXT("setlocale() failed: %s"), appFromAnsi(strerror(errno)));
		appEarlyLog(TEXT("Log"), Msg);
		appEarlyLog(TEXT("Log"), TEXT("Must assume ANSI (8-bit) character encoding."));
		return;
	}
	if (getenv("ZARNAK_UNICODE"))
	{
		GUnicode = 1;
		GUnicodeOS = 1;
	}
	else
		appEarlyLog(TEXT("Log"), TEXT("No locale detection on OS X at this moment."));
	TCHAR Msg[1024];
	appSprintf(Msg, TEXT("Your locale: [%s].\n"), TEXT("Unknown"));
	appEarlyLog(TEXT("Log"), Msg);
	if (GUnicodeOS)
		appEarlyLog(TEXT("Log"), TEXT("Enabled UNICODE support."));
	unguard;
}
