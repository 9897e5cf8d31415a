// The 2-byte C library, the app string routines, conversions between 2-byte
// and 8-bit text and the rotating result buffers.
#include "ZrChar.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

/*-----------------------------------------------------------------------------
    Helpers.
-----------------------------------------------------------------------------*/

namespace
{
// Value of a digit character (0-9, then letters of either case), or 99.
// Only characters below 0x80 are digits.
inline INT DigitValue(TCHAR C)
{
	if (C >= '0' && C <= '9')
		return C - '0';
	if (C >= 'a' && C <= 'z')
		return C - 'a' + 10;
	if (C >= 'A' && C <= 'Z')
		return C - 'A' + 10;
	return 99;
}

inline INT Sign(INT A, INT B)
{
	return A < B ? -1 : (A > B ? 1 : 0);
}

// Writes the digits of Magnitude in Base after an optional '-'.
TCHAR* WriteDigits(TCHAR* Buffer, QWORD Magnitude, UBOOL Negative, INT Base)
{
	guard(WriteDigits);
	check((Base >= 2) && (Base <= 36));
	if (!Buffer)
		return Buffer;
	TCHAR Temp[65];
	INT Num = 0;
	do
	{
		const INT D = INT(Magnitude % QWORD(Base));
		Temp[Num++] = TCHAR(D < 10 ? '0' + D : 'a' + D - 10);
		Magnitude /= QWORD(Base);
	} while (Magnitude);
	TCHAR* Out = Buffer;
	if (Negative)
		*Out++ = '-';
	while (Num > 0)
		*Out++ = Temp[--Num];
	*Out = 0;
	return Buffer;
	unguard;
}
} // namespace

/*-----------------------------------------------------------------------------
    The 2-byte C library.
-----------------------------------------------------------------------------*/

namespace ZrWide
{
INT wcslen(const TCHAR* S)
{
	const TCHAR* P = S;
	while (*P)
		P++;
	return INT(P - S);
}

TCHAR* wcscpy(TCHAR* Dest, const TCHAR* Src)
{
	TCHAR* D = Dest;
	while ((*D++ = *Src++) != 0)
	{
	}
	return Dest;
}

TCHAR* wcscat(TCHAR* Dest, const TCHAR* Src)
{
	wcscpy(Dest + wcslen(Dest), Src);
	return Dest;
}

const TCHAR* wcschr(const TCHAR* S, TCHAR C)
{
	if (C == 0)
		return nullptr;
	for (; *S; S++)
		if (*S == C)
			return S;
	return nullptr;
}
TCHAR* wcschr(TCHAR* S, TCHAR C)
{
	return const_cast<TCHAR*>(wcschr(static_cast<const TCHAR*>(S), C));
}

TCHAR* wcsncpy(TCHAR* Dest, const TCHAR* Src, INT Count)
{
	if (Count < 1)
		return Dest;
	INT i = 0;
	for (; i < Count - 1 && Src[i]; i++)
		Dest[i] = Src[i];
	Dest[i] = 0;
	return Dest;
}

INT wcscmp(const TCHAR* A, const TCHAR* B)
{
	for (;; A++, B++)
	{
		if (*A != *B)
			return Sign(*A, *B);
		if (!*A)
			return 0;
	}
}

INT wcsncmp(const TCHAR* A, const TCHAR* B, INT Count)
{
	for (INT i = 0; i < Count; i++)
	{
		if (A[i] != B[i])
			return Sign(A[i], B[i]);
		if (!A[i])
			return 0;
	}
	return 0;
}

INT _wcsicmp(const TCHAR* A, const TCHAR* B)
{
	for (;; A++, B++)
	{
		const TCHAR CA = appToUpper(*A), CB = appToUpper(*B);
		if (CA != CB)
			return Sign(CA, CB);
		if (!CA)
			return 0;
	}
}

INT _wcsnicmp(const TCHAR* A, const TCHAR* B, INT Count)
{
	for (INT i = 0; i < Count; i++)
	{
		const TCHAR CA = appToUpper(A[i]), CB = appToUpper(B[i]);
		if (CA != CB)
			return Sign(CA, CB);
		if (!CA)
			return 0;
	}
	return 0;
}

const TCHAR* wcsstr(const TCHAR* S, const TCHAR* Find)
{
	if (!*Find)
		return nullptr;
	for (; *S; S++)
	{
		INT i = 0;
		while (Find[i] && S[i] == Find[i])
			i++;
		if (!Find[i])
			return S;
	}
	return nullptr;
}
TCHAR* wcsstr(TCHAR* S, const TCHAR* Find)
{
	return const_cast<TCHAR*>(wcsstr(static_cast<const TCHAR*>(S), Find));
}

TCHAR* _wcsupr(TCHAR* S)
{
	for (TCHAR* P = S; *P; P++)
		*P = appToUpper(*P);
	return S;
}

UBOOL iswspace(TCHAR C)
{
	return appIsSpace(C);
}

INT _wtoi(const TCHAR* Str)
{
	if (!Str)
		return 0;
	const TCHAR* P = Str;
	while (appIsSpace(*P))
		P++;
	UBOOL Negative = 0;
	if (*P == '+' || *P == '-')
		Negative = *P++ == '-';
	// Saturate above 2^31: past that the result is clamped anyway.
	QWORD V = 0;
	for (; *P >= '0' && *P <= '9'; P++)
		if (V <= 0x80000000ull)
			V = V * 10 + QWORD(*P - '0');
	if (Negative)
		return V >= 0x80000000ull ? INT(-2147483647 - 1) : -INT(V);
	return V > 0x7fffffffull ? INT(0x7fffffff) : INT(V);
}

DWORD wcstoul(const TCHAR* Str, TCHAR** End, INT Base)
{
	if (!Str)
	{
		if (End)
			*End = nullptr;
		return 0;
	}
	const TCHAR* P = Str;
	while (appIsSpace(*P))
		P++;
	UBOOL Negative = 0;
	if (*P == '+' || *P == '-')
		Negative = *P++ == '-';
	if ((Base == 0 || Base == 16) && P[0] == '0' && (P[1] == 'x' || P[1] == 'X') && DigitValue(P[2]) < 16)
	{
		P += 2;
		Base = 16;
	}
	else if (Base == 0)
		Base = P[0] == '0' ? 8 : 10;
	const TCHAR* Digits = P;
	QWORD V = 0;
	UBOOL Overflow = 0;
	if (Base >= 2 && Base <= 36)
	{
		for (INT D; (D = DigitValue(*P)) < Base; P++)
			if (!Overflow)
			{
				V = V * QWORD(Base) + QWORD(D);
				Overflow = V > 0xffffffffull;
			}
	}
	if (P == Digits)
	{
		if (End)
			*End = const_cast<TCHAR*>(Str);
		return 0;
	}
	if (End)
		*End = const_cast<TCHAR*>(P);
	if (Overflow)
		return 0xffffffffu;
	return Negative ? DWORD(0u - DWORD(V)) : DWORD(V);
}

DOUBLE _wtof(const TCHAR* Str)
{
	guard(_wtof);
	if (!Str)
		return 0.0;
	const TCHAR* P = Str;
	while (appIsSpace(*P))
		P++;
	// Only the characters a number can be made of are narrowed; strtod stops
	// at the first other one anyway.
	INT Len = 0;
	while (P[Len] && P[Len] < 0x80 && !appIsSpace(P[Len]))
		Len++;
	ANSICHAR Small[256];
	ANSICHAR* Buf = Len < INT(sizeof(Small)) ? Small : static_cast<ANSICHAR*>(malloc(SIZE_T(Len) + 1));
	if (!Buf)
		return 0.0;
	for (INT i = 0; i < Len; i++)
		Buf[i] = ANSICHAR(P[i]);
	Buf[Len] = 0;
	// The process stays in the "C" locale, so strtod reads '.' as the point.
	const DOUBLE Result = strtod(Buf, nullptr);
	if (Buf != Small)
		free(Buf);
	return Result;
	unguard;
}

TCHAR* _itow(INT Value, TCHAR* Buffer, INT Base)
{
	return _i64tow(Value, Buffer, Base);
}

TCHAR* _i64tow(SQWORD Value, TCHAR* Buffer, INT Base)
{
	// The magnitude in unsigned arithmetic: no overflow for the most negative value.
	const QWORD Magnitude = Value < 0 ? 0 - QWORD(Value) : QWORD(Value);
	return WriteDigits(Buffer, Magnitude, Value < 0, Base);
}

TCHAR* _ui64tow(QWORD Value, TCHAR* Buffer, INT Base)
{
	return WriteDigits(Buffer, Value, 0, Base);
}

QWORD _wcstoui64(const TCHAR* Str, TCHAR** End, INT Base)
{
	guard(_wcstoui64);
	check((Base >= 2) && (Base <= 36));
	if (!Str)
	{
		if (End)
			*End = nullptr;
		return 0;
	}
	const TCHAR* P = Str;
	while (*P == ' ')
		P++;
	QWORD V = 0;
	for (INT D; (D = DigitValue(*P)) < Base; P++)
		V = V * QWORD(Base) + QWORD(D);
	if (End)
		*End = const_cast<TCHAR*>(P);
	return V;
	unguard;
}

void unicode_str_to_stdout(const TCHAR* Str)
{
	fputs("UNICODE str: ", stdout);
	if (!Str)
		fputs("(null)", stdout);
	else
		for (; *Str; Str++)
			fputc(BYTE(*Str), stdout);
	fputc('\n', stdout);
	fflush(stdout);
}

INT stricmp(const ANSICHAR* A, const ANSICHAR* B)
{
	for (;; A++, B++)
	{
		if (appToLowerAnsi(*A) != appToLowerAnsi(*B))
			return INT(SBYTE(*A)) - INT(SBYTE(*B));
		if (!*A)
			return 0;
	}
}

INT strnicmp(const ANSICHAR* A, const ANSICHAR* B, INT Count)
{
	for (INT i = 0; i < Count; i++)
	{
		if (appToLowerAnsi(A[i]) != appToLowerAnsi(B[i]))
			return INT(SBYTE(A[i])) - INT(SBYTE(B[i]));
		if (!A[i])
			return 0;
	}
	return 0;
}

ANSICHAR* strupr(ANSICHAR* S)
{
	for (ANSICHAR* P = S; *P; P++)
		*P = appToUpperAnsi(*P);
	return S;
}

ANSICHAR* strlwr(ANSICHAR* S)
{
	for (ANSICHAR* P = S; *P; P++)
		*P = appToLowerAnsi(*P);
	return S;
}
} // namespace ZrWide

/*-----------------------------------------------------------------------------
    Rotating buffers and conversions.
-----------------------------------------------------------------------------*/

namespace
{
alignas(16) TCHAR GRotatingBuffers[ROTATING_BUFFERS][ROTATING_BUFFER_CHARS];
// Atomic so that two threads never get the same buffer from one call each;
// the buffers themselves are still the game thread's.
std::atomic<DWORD> GRotatingIndex{0};
} // namespace

TCHAR* appStaticString1024()
{
	const DWORD Index = GRotatingIndex.fetch_add(1, std::memory_order_relaxed) % ROTATING_BUFFERS;
	TCHAR* Result = GRotatingBuffers[Index];
	Result[0] = 0;
	return Result;
}

ANSICHAR* appAnsiStaticString1024()
{
	ANSICHAR* Result = reinterpret_cast<ANSICHAR*>(appStaticString1024());
	Result[0] = 0;
	return Result;
}

ANSICHAR* unixToANSI(ANSICHAR* Buf, const TCHAR* Str)
{
	ANSICHAR* D = Buf;
	if (Str)
		for (; *Str; Str++)
			*D++ = ANSICHAR(BYTE(*Str));
	*D = 0;
	return Buf;
}

INT unixGetSizeANSI(const TCHAR* Str)
{
	return Str ? ZrWide::wcslen(Str) + 1 : 1;
}

TCHAR* unixToUNICODE(TCHAR* Buf, const ANSICHAR* Str)
{
	TCHAR* D = Buf;
	if (Str)
		for (; *Str; Str++)
			*D++ = TCHAR(BYTE(*Str));
	*D = 0;
	return Buf;
}

INT unixGetSizeUNICODE(const ANSICHAR* Str)
{
	return Str ? INT(2 * strlen(Str) + 2) : 2;
}

TCHAR* unixANSIToUNICODE(const ANSICHAR* Str)
{
	guard(unixANSIToUNICODE);
	const SIZE_T Len = Str ? strlen(Str) : 0;
	TCHAR* Result = static_cast<TCHAR*>(malloc((Len + 1) * sizeof(TCHAR)));
	if (!Result)
		return nullptr;
	return unixToUNICODE(Result, Str);
	unguard;
}

ANSICHAR* appToAnsi(const TCHAR* Str)
{
	return appToAnsi(Str, nullptr, ROTATING_BUFFER_CHARS);
}

namespace
{
// Converts Str into Buf (or the next rotating buffer) one character at a time,
// at most Count - 1 of them, and terminates.
template <typename ToChar, typename FromChar, typename FConvert>
ToChar* ConvertText(const FromChar* Str, ToChar* Buf, INT Count, ToChar* (*Rotating)(), FConvert Convert)
{
	if (!Str)
		return nullptr;
	if (!Buf)
	{
		Buf = Rotating();
		if (Count > ROTATING_BUFFER_CHARS)
			Count = ROTATING_BUFFER_CHARS;
	}
	if (Count < 1)
		return Buf;
	INT i = 0;
	for (; i < Count - 1 && Str[i]; i++)
		Buf[i] = Convert(Str[i]);
	Buf[i] = 0;
	return Buf;
}
} // namespace

ANSICHAR* appToAnsi(const TCHAR* Str, ANSICHAR* Buf, INT Count)
{
	return ConvertText(Str, Buf, Count, appAnsiStaticString1024,
	                   [](TCHAR C) { return C > 0xff ? ANSICHAR(127) : ANSICHAR(BYTE(C)); });
}

TCHAR* appFromAnsi(const ANSICHAR* Str)
{
	return appFromAnsi(Str, nullptr, ROTATING_BUFFER_CHARS);
}

TCHAR* appFromAnsi(const ANSICHAR* Str, TCHAR* Buf, INT Count)
{
	return ConvertText(Str, Buf, Count, appStaticString1024, [](ANSICHAR C) { return TCHAR(BYTE(C)); });
}

UBOOL appIsPureAnsi(const TCHAR* Str)
{
	for (; *Str; Str++)
		if (*Str > 0xff)
			return 0;
	return 1;
}

/*-----------------------------------------------------------------------------
    The app string routines.
-----------------------------------------------------------------------------*/

TCHAR* appStrncpy(TCHAR* Dest, const TCHAR* Src, INT Count)
{
	if (Count < 1)
		return Dest;
	ZrWide::wcsncpy(Dest, Src, Count);
	Dest[Count - 1] = 0;
	return Dest;
}

TCHAR* appStrncat(TCHAR* Dest, const TCHAR* Src, INT Count)
{
	const INT Len = ZrWide::wcslen(Dest);
	if (Count > Len)
	{
		appStrncpy(Dest + Len, Src, Count - Len);
		Dest[Count - 1] = 0;
	}
	return Dest;
}

const TCHAR* appItoa(INT Value)
{
	static TCHAR Buffer[20];
	appMemzero(Buffer, sizeof(Buffer));
	return ZrWide::_itow(Value, Buffer, 10);
}

const TCHAR* appQtoa(QWORD Value, INT Base)
{
	// 64 binary digits and the terminator.
	static TCHAR Buffer[66];
	appMemzero(Buffer, sizeof(Buffer));
	return ZrWide::_ui64tow(Value, Buffer, Base);
}
