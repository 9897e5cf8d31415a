// Text parsing: reading key=value pairs, switches, command words, tokens
// and lines out of 2-byte text.
//
// The Parse forms take the text itself and never change it: a key (which
// carries its own "=", as in "LOG=") is found with appStrfind, so it matches
// without regard to the case of a-z and only at the start of a word. The
// walkers (ParseCommand, ParseToken, ParseLine, ParseNext) advance a text
// pointer. Values longer than their buffers are cut; nothing but the FString
// forms allocates.
#pragma once

#include "CoreTypes.h"
#include "ZrString.h"

class FName;
struct FGuid;

// The localised word for "true" that ParseUBOOL also accepts (besides "On",
// "True" and "1"); null until localisation sets it.
extern const TCHAR* GParseTrueWord;

// True when Param follows a "-" or "/" in Stream (searched from the second
// character on; the end of the switch is not tested).
UBOOL ParseParam(const TCHAR* Stream, const TCHAR* Param);

// The value after Match: quoted (backslash escapes \\ and \") or cut at the
// first blank, carriage return, line feed, tab or comma, except delimiters
// found in Ignore. At most MaxLen - 1 characters. False when Match is
// missing (Value is then untouched).
UBOOL Parse(const TCHAR* Stream, const TCHAR* Match, TCHAR* Value, INT MaxLen, const TCHAR* Ignore = nullptr);
// The same through a 4096-character buffer; Value is unchanged when missing.
UBOOL Parse(const TCHAR* Stream, const TCHAR* Match, FString& Value, const TCHAR* Ignore = nullptr);
// Numbers: appAtoi, appAtof and appStrtoi (base 10) of the text after Match.
UBOOL Parse(const TCHAR* Stream, const TCHAR* Match, INT& Value);
UBOOL Parse(const TCHAR* Stream, const TCHAR* Match, FLOAT& Value);
UBOOL Parse(const TCHAR* Stream, const TCHAR* Match, DWORD& Value);
// appAtoi cut to 8 or 16 bits, stored whenever Match is found; true when the
// stored value is non-zero or the text after Match starts with a digit.
UBOOL Parse(const TCHAR* Stream, const TCHAR* Match, BYTE& Value);
UBOOL Parse(const TCHAR* Stream, const TCHAR* Match, SBYTE& Value);
UBOOL Parse(const TCHAR* Stream, const TCHAR* Match, _WORD& Value);
UBOOL Parse(const TCHAR* Stream, const TCHAR* Match, SWORD& Value);
// An optional "-", then decimal digits, 64-bit wrapping; no digits give 0.
UBOOL Parse(const TCHAR* Stream, const TCHAR* Match, SQWORD& Value);
UBOOL Parse(const TCHAR* Stream, const TCHAR* Match, QWORD& Value);
// The value (at most 63 characters) as a name, added to the table when new.
UBOOL Parse(const TCHAR* Stream, const TCHAR* Match, FName& Name);
// The value (at most 255 characters): once Match is found the GUID is zero;
// a value of exactly 32 characters gives its four parts from its groups of
// eight hexadecimal digits, A first (each read with appStrtoi in base 16, so
// a group stops at its first non-digit). True whenever Match is found.
UBOOL Parse(const TCHAR* Stream, const TCHAR* Match, FGuid& Guid);
// "On", "True", the localised true word or "1" (any case) give true; any
// other value false. Returns whether Match was found.
UBOOL ParseUBOOL(const TCHAR* Stream, const TCHAR* Match, UBOOL& OnOff);

// Skips blanks and tabs (kept even on failure); when the text then begins
// with Match (any case) as a whole word, moves past it and the blanks and
// tabs after it and returns true.
UBOOL ParseCommand(const TCHAR** Stream, const TCHAR* Match);
// One token: a quoted one (with escapes: a backslash takes the next
// character literally) or a run up to a blank, tab or the end. True when at
// least one character was stored.
UBOOL ParseToken(const TCHAR*& Str, TCHAR* Result, INT MaxLen, UBOOL UseEscape);
// The same through a 1024-character buffer; Arg is unchanged on failure.
UBOOL ParseToken(const TCHAR*& Str, FString& Arg, UBOOL UseEscape);
FString ParseToken(const TCHAR*& Str, UBOOL UseEscape);
// One line up to a line feed or carriage return. Unless Exact, "//" starts a
// comment that is consumed but not stored and "|" ends the line (outside
// quotes). False only at the end of the text with nothing consumed.
UBOOL ParseLine(const TCHAR** Stream, TCHAR* Result, INT MaxLen, UBOOL Exact = 0);
// The same through a 4096-character buffer; Result is always assigned.
UBOOL ParseLine(const TCHAR** Stream, FString& Result, UBOOL Exact = 0);
// Skips white space and ";" comments up to the end of their lines.
void ParseNext(const TCHAR** Stream);
