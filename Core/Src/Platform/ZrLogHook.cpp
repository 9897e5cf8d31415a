// Early logging to standard error, replaceable through GEarlyLogFunc.
#include "ZrLogHook.h"

#include <cstdio>

// Sends early messages through a replaceable function pointer, which starts at the plain stderr
// writer.
void (*GEarlyLogFunc)(const TCHAR* EventName, const TCHAR* Text) = appEarlyLogToStderr;

static void PutLowBytes(const TCHAR* S, FILE* F)
{
	if (!S)
		S = TEXT("(null)");
	// Only the low byte of each character is written: 0x0141 comes out as 0x41.
	for (; *S; S++)
		fputc(BYTE(*S), F);
}

void appEarlyLogToStderr(const TCHAR* EventName, const TCHAR* Text)
{
	PutLowBytes(EventName, stderr);
	fputs(": ", stderr);
	PutLowBytes(Text, stderr);
	fputc('\n', stderr);
	fflush(stderr);
}

void appEarlyLog(const TCHAR* EventName, const TCHAR* Text)
{
	void (*Func)(const TCHAR*, const TCHAR*) = GEarlyLogFunc;
	if (Func)
		Func(EventName, Text);
}
