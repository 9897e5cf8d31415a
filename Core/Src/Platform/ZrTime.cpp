// The time base, sleeping, dates and the engine's random streams.
#include "ZrChar.h"
#include "ZrFormat.h"
#include "ZrMem.h"
#include "ZrPlatform.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <sys/time.h>

DOUBLE GSecondsPerCycle = 1e-9;

namespace
{
// Nanoseconds of the time base per time-stamp count, over a millisecond;
// 0 unless the kernel's clock source is the time-stamp counter (then the
// counter runs at one rate on every core).
DOUBLE MeasureTimeBasePerStamp()
{
#if defined(__x86_64__)
	char Source[16] = {};
	if (FILE* F = fopen("/sys/devices/system/clocksource/clocksource0/current_clocksource", "r"))
	{
		const size_t Got = fread(Source, 1, sizeof(Source) - 1, F);
		fclose(F);
		Source[Got] = 0;
	}
	if (strncmp(Source, "tsc", 3) != 0 || (Source[3] != '\n' && Source[3] != 0))
		return 0.0;
	const QWORD Base0 = appTimeBase();
	const QWORD Stamp0 = __builtin_ia32_rdtsc();
	QWORD Base1 = Base0;
	while (Base1 - Base0 < 1000000ull)
		Base1 = appTimeBase();
	const QWORD Stamp1 = __builtin_ia32_rdtsc();
	return Stamp1 > Stamp0 ? DOUBLE(Base1 - Base0) / DOUBLE(Stamp1 - Stamp0) : 0.0;
#else
	return 0.0;
#endif
}
} // namespace

DOUBLE GTimeBasePerStamp = MeasureTimeBasePerStamp();

/*-----------------------------------------------------------------------------
    Time.
-----------------------------------------------------------------------------*/

DOUBLE appSecondsSlow()
{
	static UBOOL bStarted = 0;
	static timeval Last;
	static DOUBLE Total = 0.0;
	timeval Now;
	gettimeofday(&Now, nullptr);
	if (!bStarted)
	{
		bStarted = 1;
		Last = Now;
		return 0.0;
	}
	Total += DOUBLE(Now.tv_sec - Last.tv_sec) + DOUBLE(Now.tv_usec - Last.tv_usec) * 1e-6;
	Last = Now;
	return Total;
}

void appSleep(FLOAT Seconds)
{
	guard(appSleep);
	timespec Want = {0, 0};
	if (std::isfinite(Seconds) && Seconds > 0.f)
	{
		const DOUBLE S = Seconds > 86400.f ? 86400.0 : DOUBLE(Seconds);
		const QWORD Micro = QWORD(S * 1000000.0);
		Want.tv_sec = time_t(Micro / 1000000ull);
		Want.tv_nsec = long((Micro % 1000000ull) * 1000ull);
	}
	timespec Left;
	while (nanosleep(&Want, &Left) != 0 && errno == EINTR)
		Want = Left;
	unguard;
}

/*-----------------------------------------------------------------------------
    Dates.
-----------------------------------------------------------------------------*/

static void LocalNow(tm& Out, INT* MSec = nullptr)
{
	timespec Now;
	clock_gettime(CLOCK_REALTIME, &Now);
	const time_t Secs = Now.tv_sec;
	if (!localtime_r(&Secs, &Out))
		appMemzero(&Out, sizeof(Out));
	if (MSec)
		*MSec = INT(Now.tv_nsec / 1000000);
}

const TCHAR* appTimestamp()
{
	guard(appTimestamp);
	static const char* const Days[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
	static const char* const Months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
	                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
	tm T;
	LocalNow(T);
	TCHAR Day[4], Month[4];
	appFromAnsi(Days[(T.tm_wday % 7 + 7) % 7], Day, 4);
	appFromAnsi(Months[(T.tm_mon % 12 + 12) % 12], Month, 4);
	TCHAR* Result = appStaticString1024();
	appSnprintf(Result, ROTATING_BUFFER_CHARS, TEXT("%s %s%3d %02d:%02d:%02d %d"), Day, Month, T.tm_mday, T.tm_hour,
	            T.tm_min, T.tm_sec, T.tm_year + 1900);
	return Result;
	unguard;
}

void appSystemTime(INT& Year, INT& Month, INT& DayOfWeek, INT& Day, INT& Hour, INT& Min, INT& Sec, INT& MSec)
{
	guard(appSystemTime);
	tm T;
	LocalNow(T, &MSec);
	Year = T.tm_year + 1900;
	Month = T.tm_mon + 1;
	DayOfWeek = T.tm_wday;
	Day = T.tm_mday;
	Hour = T.tm_hour;
	Min = T.tm_min;
	Sec = T.tm_sec;
	unguard;
}

DOUBLE appGetGMTOffset()
{
	guard(appGetGMTOffset);
	tm T;
	LocalNow(T);
	return DOUBLE(T.tm_gmtoff) / 3600.0;
	unguard;
}

FString appGetGMTRef()
{
	guard(appGetGMTRef);
	const DOUBLE Hours = appGetGMTOffset();
	if (Hours > 0.0)
		return FString::Printf(TEXT("+%1.1f"), Hours);
	return FString::Printf(TEXT("%1.1f"), Hours);
	unguard;
}

SQWORD appGetTime(const TCHAR* Filename)
{
	guard(appGetTime);
	struct stat St;
	if (!Filename || stat(appToAnsi(Filename), &St) != 0)
		return 0;
	return SQWORD(St.st_mtime);
	unguard;
}

INT GetFileAgeDays(const TCHAR* Filename)
{
	guard(GetFileAgeDays);
	struct stat St;
	if (!Filename || stat(appToAnsi(Filename), &St) != 0)
		return 0;
	const SQWORD Age = SQWORD(time(nullptr)) - SQWORD(St.st_mtime);
	return INT(Age / 86400);
	unguard;
}

/*-----------------------------------------------------------------------------
    The engine's general random stream.

    An additive lagged-Fibonacci generator (r[i] = r[i-3] + r[i-31]) seeded
    through the Park-Miller sequence, the result the top 31 bits: the same
    numbers the GNU C library's rand gives for the same seed, computed here
    so that they do not depend on the library.
-----------------------------------------------------------------------------*/

namespace
{
struct FRandState
{
	DWORD R[34];
	INT K;
};
FRandState GRand;
UBOOL GRandSeeded = 0;

DWORD NextRaw()
{
	FRandState& S = GRand;
	const INT K = S.K;
	const DWORD V = S.R[(K + 34 - 31) % 34] + S.R[(K + 34 - 3) % 34];
	S.R[K] = V;
	S.K = (K + 1) % 34;
	return V;
}
} // namespace

void appRandInit(DWORD Seed)
{
	INT Word = INT(Seed == 0 ? 1 : Seed);
	GRand.R[0] = DWORD(Word);
	for (INT i = 1; i < 31; i++)
	{
		const INT Hi = Word / 127773;
		const INT Lo = Word % 127773;
		Word = 16807 * Lo - 2836 * Hi;
		if (Word < 0)
			Word += 2147483647;
		GRand.R[i] = DWORD(Word);
	}
	for (INT i = 31; i < 34; i++)
		GRand.R[i] = GRand.R[i - 31];
	GRand.K = 0;
	for (INT i = 34; i < 344; i++)
		NextRaw();
	GRandSeeded = 1;
}

// The product of the first two values of the stream as the program starts
// it (seed 1), in 32 unsigned bits; the program's own stream is left as it
// is (GMath, which asks for it, is built on first use).
DWORD appRandStartProduct()
{
	const FRandState Saved = GRand;
	const UBOOL SavedSeeded = GRandSeeded;
	appRandInit(1);
	const DWORD A = DWORD(NextRaw() >> 1);
	const DWORD B = DWORD(NextRaw() >> 1);
	GRand = Saved;
	GRandSeeded = SavedSeeded;
	return A * B;
}

INT appRand()
{
	if (!GRandSeeded)
		appRandInit(1);
	return INT(NextRaw() >> 1);
}

FLOAT appFrand()
{
	return FLOAT(appRand()) / FLOAT(ZR_RAND_MAX);
}

/*-----------------------------------------------------------------------------
    The quick generator.
-----------------------------------------------------------------------------*/

// qRandSeed itself is defined beside the math tables, which seed it.
static DWORD NextQRand()
{
	qRandSeed = qRandSeed * 196314165u + 907633515u;
	return qRandSeed;
}

FLOAT appQRandFraction()
{
	return FLOAT(NextQRand() >> 16) / 65535.f;
}

DWORD appQRandIndex(DWORD Count)
{
	const DWORD Seed = NextQRand();
	return Count ? (Seed >> 17) % Count : 0;
}

/*-----------------------------------------------------------------------------
    The separate seeded stream.
-----------------------------------------------------------------------------*/

static DWORD SRandSeed = 0;

void appSRandInit(INT Seed)
{
	SRandSeed = DWORD(Seed);
}

FLOAT appSRand()
{
	SRandSeed = SRandSeed * 196314165u + 907633515u;
	const FLOAT One = 1.0f;
	DWORD Bits;
	appMemcpy(&Bits, &One, 4);
	Bits = (Bits & 0xFF800000u) | (SRandSeed & 0x007FFFFFu);
	FLOAT Result;
	appMemcpy(&Result, &Bits, 4);
	return Result - 1.0f;
}
