// The engine's own C library for 2-byte text, the app string routines the
// rest of the engine calls, conversions between 2-byte and 8-bit text and the
// rotating result buffers.
//
// Characters are TCHAR (char16_t) code units; no routine here knows surrogate
// pairs or multi-byte encodings. The routines that carry the C library's
// names live in namespace ZrWide so that they never meet the C library's
// wchar_t functions; everything else calls the app* names.
//
// Case and white space never depend on the process locale. One fixed Latin-1
// table is used everywhere:
//   upper case: a-z -> A-Z, 0xE0-0xFE (except 0xF7) -> 0xC0-0xDE;
//               0xB5, 0xFF and everything from 0x100 up stay as they are.
//   lower case: the inverse (A-Z, 0xC0-0xDE except 0xD7).
//   white space: exactly the "C" locale's set: space, \t \n \v \f \r.
//               0x85 (NEL) and 0xA0 (no-break space) are not white space:
//               a no-break space must not split words, and NEL is a control
//               character that no text of the engine uses as a separator.
#pragma once

#include "CoreTypes.h"
#include "ZrMem.h"

/*-----------------------------------------------------------------------------
    Fixed Latin-1 character classes.
-----------------------------------------------------------------------------*/

inline constexpr TCHAR appToUpper(TCHAR C)
{
	if (C >= 'a' && C <= 'z')
		return TCHAR(C - ('a' - 'A'));
	if (C >= 0xE0 && C <= 0xFE && C != 0xF7)
		return TCHAR(C - 0x20);
	return C;
}
inline constexpr TCHAR appToLower(TCHAR C)
{
	if (C >= 'A' && C <= 'Z')
		return TCHAR(C + ('a' - 'A'));
	if (C >= 0xC0 && C <= 0xDE && C != 0xD7)
		return TCHAR(C + 0x20);
	return C;
}
inline constexpr UBOOL appIsSpace(TCHAR C)
{
	return C == ' ' || (C >= '\t' && C <= '\r');
}
// The same tables for 8-bit text (bytes taken as unsigned Latin-1).
inline constexpr ANSICHAR appToUpperAnsi(ANSICHAR C)
{
	return ANSICHAR(appToUpper(TCHAR(BYTE(C))));
}
inline constexpr ANSICHAR appToLowerAnsi(ANSICHAR C)
{
	return ANSICHAR(appToLower(TCHAR(BYTE(C))));
}
inline constexpr UBOOL appIsSpaceAnsi(ANSICHAR C)
{
	return appIsSpace(TCHAR(BYTE(C)));
}

/*-----------------------------------------------------------------------------
    The 2-byte C library.
-----------------------------------------------------------------------------*/

namespace ZrWide
{
INT wcslen(const TCHAR* S);
TCHAR* wcscpy(TCHAR* Dest, const TCHAR* Src);
TCHAR* wcscat(TCHAR* Dest, const TCHAR* Src);
// Never finds the terminator: searching for 0 gives null.
const TCHAR* wcschr(const TCHAR* S, TCHAR C);
TCHAR* wcschr(TCHAR* S, TCHAR C);
// Copies at most Count - 1 characters and always terminates (never pads).
// Writes nothing when Count < 1.
TCHAR* wcsncpy(TCHAR* Dest, const TCHAR* Src, INT Count);
// Code units compared unsigned; -1, 0 or 1.
INT wcscmp(const TCHAR* A, const TCHAR* B);
INT wcsncmp(const TCHAR* A, const TCHAR* B, INT Count);
// The same after appToUpper on both sides; a count of 0 (or less) gives 0.
INT _wcsicmp(const TCHAR* A, const TCHAR* B);
INT _wcsnicmp(const TCHAR* A, const TCHAR* B, INT Count);
// First occurrence, case-sensitive; an empty needle is never found.
const TCHAR* wcsstr(const TCHAR* S, const TCHAR* Find);
TCHAR* wcsstr(TCHAR* S, const TCHAR* Find);
TCHAR* _wcsupr(TCHAR* S);
UBOOL iswspace(TCHAR C);

// Number parsing, always with "C" conventions. _wtoi reads like strtol in
// base 10 and clamps to the INT range (never undefined). wcstoul reads like a
// 32-bit strtoul: optional sign, base 0 (auto), 8, 16 prefixes; values out of
// range give 0xFFFFFFFF, a leading '-' negates modulo 2^32. Characters from
// 0x80 up are never digits, signs or blanks. End (when given) is the first
// character not read, or Str when nothing was read.
INT _wtoi(const TCHAR* Str);
DWORD wcstoul(const TCHAR* Str, TCHAR** End, INT Base);
DOUBLE _wtof(const TCHAR* Str);

// Writes "-" for a negative value, then the magnitude's digits, lower-case
// letters above 9. A base outside 2..36 is fatal. A null buffer is returned
// untouched. The buffer must hold 66 characters for base 2.
TCHAR* _itow(INT Value, TCHAR* Buffer, INT Base);
TCHAR* _i64tow(SQWORD Value, TCHAR* Buffer, INT Base);
TCHAR* _ui64tow(QWORD Value, TCHAR* Buffer, INT Base);
// Skips spaces (only ' '), then reads digits valid in the base (0-9, then
// letters of either case); wraps on overflow; no sign. End is the first
// character that is not such a digit. A base outside 2..36 is fatal.
QWORD _wcstoui64(const TCHAR* Str, TCHAR** End, INT Base);

// Prints "UNICODE str: ", the low byte of every character ("(null)" for a
// null text) and a newline to standard output.
void unicode_str_to_stdout(const TCHAR* Str);

// 8-bit text through the fixed Latin-1 tables.
// stricmp/strnicmp compare lower-cased bytes; at the first difference they
// return the difference of the two bytes as they stand (as signed chars).
INT stricmp(const ANSICHAR* A, const ANSICHAR* B);
INT strnicmp(const ANSICHAR* A, const ANSICHAR* B, INT Count);
ANSICHAR* strupr(ANSICHAR* S);
ANSICHAR* strlwr(ANSICHAR* S);
} // namespace ZrWide

/*-----------------------------------------------------------------------------
    Conversions between 2-byte and 8-bit text.
-----------------------------------------------------------------------------*/

// Set once by unixDetectUNICODE: text output is written as 2-byte text.
extern UBOOL GUnicode;
extern UBOOL GUnicodeOS;

// The low byte of every character, then a zero byte; a null text gives the
// empty string. Buf must hold unixGetSizeANSI(Str) bytes.
ANSICHAR* unixToANSI(ANSICHAR* Buf, const TCHAR* Str);
INT unixGetSizeANSI(const TCHAR* Str);
// Every byte widened unsigned (Latin-1); a null text gives the empty string.
// Buf must hold unixGetSizeUNICODE(Str) bytes.
TCHAR* unixToUNICODE(TCHAR* Buf, const ANSICHAR* Str);
INT unixGetSizeUNICODE(const ANSICHAR* Str);
// A heap copy widened with unixToUNICODE; the caller frees it with free().
TCHAR* unixANSIToUNICODE(const ANSICHAR* Str);

// Rotating result buffers: 256 buffers of 1024 characters, taken in turn;
// a result stays valid until 255 further buffers have been taken. The 8-bit
// form hands out the same buffers as 2048 bytes.
enum
{
	ROTATING_BUFFERS = 256,
	ROTATING_BUFFER_CHARS = 1024
};
TCHAR* appStaticString1024();
ANSICHAR* appAnsiStaticString1024();

// 2-byte to 8-bit: characters above 255 become 127. Without a buffer the
// result goes to the next rotating buffer (at most 1023 characters). With a
// buffer at most Count - 1 characters are converted and terminated (nothing
// is written for Count < 1). A null text gives null.
ANSICHAR* appToAnsi(const TCHAR* Str);
ANSICHAR* appToAnsi(const TCHAR* Str, ANSICHAR* Buf, INT Count);
// 8-bit to 2-byte, unsigned (Latin-1); same buffer rules.
TCHAR* appFromAnsi(const ANSICHAR* Str);
TCHAR* appFromAnsi(const ANSICHAR* Str, TCHAR* Buf, INT Count);
// The engine's text already is 2-byte: returned unchanged.
inline const TCHAR* appToUnicode(const TCHAR* Str, TCHAR* = nullptr, INT = 0)
{
	return Str;
}
inline const TCHAR* appFromUnicode(const TCHAR* Str, TCHAR* = nullptr, INT = 0)
{
	return Str;
}
// True when every character before the terminator is below 256.
UBOOL appIsPureAnsi(const TCHAR* Str);

// Start-up test whether text output is 2-byte text (environment variable
// ZARNAK_UNICODE); keeps the process in the "C" locale.
void unixDetectUNICODE();

/*-----------------------------------------------------------------------------
    The app string routines.
-----------------------------------------------------------------------------*/

inline INT appStrlen(const TCHAR* S)
{
	return ZrWide::wcslen(S);
}
inline TCHAR* appStrcpy(TCHAR* Dest, const TCHAR* Src)
{
	return ZrWide::wcscpy(Dest, Src);
}
inline TCHAR* appStrcat(TCHAR* Dest, const TCHAR* Src)
{
	return ZrWide::wcscat(Dest, Src);
}
inline const TCHAR* appStrchr(const TCHAR* S, TCHAR C)
{
	return ZrWide::wcschr(S, C);
}
inline TCHAR* appStrchr(TCHAR* S, TCHAR C)
{
	return ZrWide::wcschr(S, C);
}
inline const TCHAR* appStrstr(const TCHAR* S, const TCHAR* Find)
{
	return ZrWide::wcsstr(S, Find);
}
inline TCHAR* appStrstr(TCHAR* S, const TCHAR* Find)
{
	return ZrWide::wcsstr(S, Find);
}
inline INT appStrcmp(const TCHAR* A, const TCHAR* B)
{
	return ZrWide::wcscmp(A, B);
}
inline INT appStrncmp(const TCHAR* A, const TCHAR* B, INT Count)
{
	return ZrWide::wcsncmp(A, B, Count);
}
inline INT appStricmp(const TCHAR* A, const TCHAR* B)
{
	return ZrWide::_wcsicmp(A, B);
}
inline INT appStrnicmp(const TCHAR* A, const TCHAR* B, INT Count)
{
	return ZrWide::_wcsnicmp(A, B, Count);
}
inline TCHAR* appStrupr(TCHAR* S)
{
	return ZrWide::_wcsupr(S);
}
// Copies at most Count - 1 characters; Dest always ends within Count
// characters. Writes nothing when Count < 1.
TCHAR* appStrncpy(TCHAR* Dest, const TCHAR* Src, INT Count);
// Appends Src while the whole of Dest stays within Count characters.
TCHAR* appStrncat(TCHAR* Dest, const TCHAR* Src, INT Count);

inline INT appAtoi(const TCHAR* S)
{
	return ZrWide::_wtoi(S);
}
inline FLOAT appAtof(const TCHAR* S)
{
	return FLOAT(ZrWide::_wtof(S));
}
inline INT appStrtoi(const TCHAR* S, TCHAR** End, INT Base)
{
	return INT(ZrWide::wcstoul(S, End, Base));
}
inline QWORD appStrtoq(const TCHAR* S, TCHAR** End, INT Base)
{
	return ZrWide::_wcstoui64(S, End, Base);
}
// Decimal text of Value in a static buffer of its own (cleared on each call).
const TCHAR* appItoa(INT Value);
// Text of Value in the base in a static buffer of its own (room for base 2).
const TCHAR* appQtoa(QWORD Value, INT Base = 10);
