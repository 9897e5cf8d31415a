// Text parsing.
#include "ZrParse.h"

// Reads settings and commands out of zero-terminated text in two ways. The Parse overloads look
// for a key such as NAME= at a word start through appStrfind, convert what follows it and leave
// the output as it was when the key is missing. The walkers take the caller's pointer itself and
// move it past what they read, so repeated calls eat a text piece by piece. Text results go
// through fixed stack buffers, which limits their length.
const TCHAR* GParseTrueWord = nullptr;

static inline UBOOL IsAsciiAlnum(TCHAR C)
{
	return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}
static inline UBOOL IsDigit(TCHAR C)
{
	return C >= '0' && C <= '9';
}

UBOOL ParseParam(const TCHAR* Stream, const TCHAR* Param)
{
	guard(ParseParam);
	if (!Stream || !*Stream || !Param)
		return 0;
	// Starting one character in keeps Start[-1] readable, and the first character could have no
	// dash before it anyway.
	const TCHAR* Start = Stream + 1;
	while ((Start = appStrfind(Start, Param)) != nullptr)
	{
		if (Start[-1] == '-' || Start[-1] == '/')
			return 1;
		Start++;
	}
	return 0;
	unguard;
}

// Match carries its own equals sign, as in NAME=. With a null Value or no room the call only tells
// whether the key is there.
UBOOL Parse(const TCHAR* Stream, const TCHAR* Match, TCHAR* Value, INT MaxLen, const TCHAR* Ignore)
{
	guard(Parse);
	const TCHAR* Found = appStrfind(Stream, Match);
	if (!Found)
		return 0;
	if (!Value || MaxLen < 1)
		return 1;
	const TCHAR* Start = Found + appStrlen(Match);
	if (*Start == '"')
	{
		// Quoted: up to the next unescaped quote or the end.
		Start++;
		INT Len = 0;
		// The bound keeps one place for the terminator.
		while (*Start && *Start != '"' && Len < MaxLen - 1)
		{
			// A backslash escapes only a quote or another backslash, so a\"b reads as a"b while
			// the one in Dir\File stays.
			if (*Start == '\\' && (Start[1] == '\\' || Start[1] == '"'))
				Start++;
			Value[Len++] = *Start++;
		}
		Value[Len] = 0;
		return 1;
	}
	appStrncpy(Value, Start, MaxLen);
	static const TCHAR Delimiters[][2] = {{' ', 0}, {'\r', 0}, {'\n', 0}, {'\t', 0}, {',', 0}};
	// The copy runs past the value, then each delimiter cuts it at its first place, so the
	// earliest one wins in whatever order they are tried: Bob,Age=3 becomes Bob.
	for (const TCHAR* Delim : Delimiters)
	{
		// A delimiter listed in Ignore stays part of the value: with a comma there, A,B C gives
		// A,B.
		if (Ignore && appStrfind(Ignore, Delim))
			continue;
		if (TCHAR* Cut = appStrchr(Value, Delim[0]))
			*Cut = 0;
	}
	return 1;
	unguard;
}

UBOOL Parse(const TCHAR* Stream, const TCHAR* Match, FString& Value, const TCHAR* Ignore)
{
	guard(Parse);
	TCHAR Temp[4096];
	if (!Parse(Stream, Match, Temp, ARRAY_COUNT(Temp), Ignore))
		return 0;
	Value = Temp;
	return 1;
	unguard;
}

// The text right after Match, or null.
static const TCHAR* ValueAfter(const TCHAR* Stream, const TCHAR* Match)
{
	const TCHAR* Found = appStrfind(Stream, Match);
	return Found ? Found + appStrlen(Match) : nullptr;
}

// Returns 1 as soon as the key is found; whether digits follow is not checked here, unlike in
// ParseSmall.
UBOOL Parse(const TCHAR* Stream, const TCHAR* Match, INT& Value)
{
	guard(Parse);
	const TCHAR* Temp = ValueAfter(Stream, Match);
	if (!Temp)
		return 0;
	Value = appAtoi(Temp);
	return 1;
	unguard;
}

UBOOL Parse(const TCHAR* Stream, const TCHAR* Match, FLOAT& Value)
{
	guard(Parse);
	const TCHAR* Temp = ValueAfter(Stream, Match);
	if (!Temp)
		return 0;
	Value = appAtof(Temp);
	return 1;
	unguard;
}

UBOOL Parse(const TCHAR* Stream, const TCHAR* Match, DWORD& Value)
{
	guard(Parse);
	const TCHAR* Temp = ValueAfter(Stream, Match);
	if (!Temp)
		return 0;
	Value = static_cast<DWORD>(appStrtoi(Temp, nullptr, 10));
	return 1;
	unguard;
}

template <typename T> static UBOOL ParseSmall(const TCHAR* Stream, const TCHAR* Match, T& Value)
{
	const TCHAR* Temp = ValueAfter(Stream, Match);
	if (!Temp)
		return 0;
	// Cut to the type's width through its unsigned form (wraps, never UB).
	Value = static_cast<T>(static_cast<std::make_unsigned_t<T>>(static_cast<DWORD>(appAtoi(Temp))));
	// A zero counts only when the text starts with a digit: KEY=0 succeeds, KEY=abc fails though
	// Value has been written. A BYTE given 300 becomes 300 - 256 = 44.
	return Value != 0 || IsDigit(*Temp);
}

UBOOL Parse(const TCHAR* Stream, const TCHAR* Match, BYTE& Value)
{
	return ParseSmall(Stream, Match, Value);
}
UBOOL Parse(const TCHAR* Stream, const TCHAR* Match, SBYTE& Value)
{
	return ParseSmall(Stream, Match, Value);
}
UBOOL Parse(const TCHAR* Stream, const TCHAR* Match, _WORD& Value)
{
	return ParseSmall(Stream, Match, Value);
}
UBOOL Parse(const TCHAR* Stream, const TCHAR* Match, SWORD& Value)
{
	return ParseSmall(Stream, Match, Value);
}

UBOOL Parse(const TCHAR* Stream, const TCHAR* Match, SQWORD& Value)
{
	guard(Parse);
	TCHAR Temp[4096];
	if (!Parse(Stream, Match, Temp, ARRAY_COUNT(Temp)))
		return 0;
	const TCHAR* P = Temp;
	const UBOOL Negative = *P == '-';
	if (Negative)
		P++;
	// Summing up unsigned lets a long number wrap, and the lowest SQWORD works too: its magnitude
	// of 2^63 fits a QWORD, and 0 minus it has the right bits.
	QWORD Result = 0;
	while (IsDigit(*P))
		Result = Result * 10u + static_cast<QWORD>(*P++ - '0');
	Value = static_cast<SQWORD>(Negative ? 0u - Result : Result);
	return 1;
	unguard;
}

UBOOL Parse(const TCHAR* Stream, const TCHAR* Match, QWORD& Value)
{
	// Starting from the caller's value keeps it unchanged when the key is missing. The trip
	// through the signed type keeps all 64 bits, so values above the signed maximum survive.
	SQWORD Signed = static_cast<SQWORD>(Value);
	const UBOOL Result = Parse(Stream, Match, Signed);
	Value = static_cast<QWORD>(Signed);
	return Result;
}

UBOOL ParseUBOOL(const TCHAR* Stream, const TCHAR* Match, UBOOL& OnOff)
{
	guard(ParseUBOOL);
	TCHAR Temp[16];
	if (!Parse(Stream, Match, Temp, ARRAY_COUNT(Temp)))
		return 0;
	// The result tells that the key was found, not that it was true: KEY=Off returns 1 with OnOff
	// 0. An empty GParseTrueWord is skipped, or it would match an empty value.
	OnOff = !appStricmp(Temp, TEXT("On")) || !appStricmp(Temp, TEXT("True")) ||
	        (GParseTrueWord && *GParseTrueWord && !appStricmp(Temp, GParseTrueWord)) || !appStricmp(Temp, TEXT("1"));
	return 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    Walkers.
-----------------------------------------------------------------------------*/

UBOOL ParseCommand(const TCHAR** Stream, const TCHAR* Match)
{
	guard(ParseCommand);
	if (!Stream || !*Stream || !Match)
		return 0;
	while (**Stream == ' ' || **Stream == '\t')
		(*Stream)++;
	const INT Len = appStrlen(Match);
	// On a mismatch the stream stays at the word, with only the blanks skipped, so the caller can
	// try the next command on it.
	if (appStrnicmp(*Stream, Match, Len) != 0)
		return 0;
	// The stream text is at least Len long here: it matched Match.
	const TCHAR* After = *Stream + Len;
	// The word must end here: OPEN does not match OPENURL.
	if (IsAsciiAlnum(*After))
		return 0;
	*Stream = After;
	while (**Stream == ' ' || **Stream == '\t')
		(*Stream)++;
	return 1;
	unguard;
}

UBOOL ParseToken(const TCHAR*& Str, TCHAR* Result, INT MaxLen, UBOOL UseEscape)
{
	guard(ParseToken);
	if (!Str)
		return 0;
	while (*Str == ' ' || *Str == '\t')
		Str++;
	if (!Result || MaxLen < 1)
		return 0;
	INT Len = 0;
	if (*Str == '"')
	{
		Str++;
		while (*Str && *Str != '"' && Len + 1 < MaxLen)
		{
			TCHAR C = *Str;
			if (C == '\\' && UseEscape)
			{
				// A backslash at the very end is dropped; taking the character after it would step
				// over the terminator.
				if (!Str[1])
				{
					Str++;
					break;
				}
				C = Str[1];
				Str++;
			}
			Result[Len++] = C;
			Str++;
		}
		if (*Str == '"')
			Str++;
	}
	else
	{
		// The whole run is consumed, also what does not fit.
		for (; *Str && *Str != ' ' && *Str != '\t'; Str++)
			if (Len + 1 < MaxLen)
				Result[Len++] = *Str;
	}
	Result[Len] = 0;
	// A quoted empty token is consumed but returns 0, just like the end of the text.
	return Len != 0;
	unguard;
}

UBOOL ParseToken(const TCHAR*& Str, FString& Arg, UBOOL UseEscape)
{
	guard(ParseToken);
	TCHAR Buffer[1024];
	if (!ParseToken(Str, Buffer, ARRAY_COUNT(Buffer), UseEscape))
		return 0;
	Arg = Buffer;
	return 1;
	unguard;
}

FString ParseToken(const TCHAR*& Str, UBOOL UseEscape)
{
	guard(ParseToken);
	TCHAR Buffer[1024];
	if (ParseToken(Str, Buffer, ARRAY_COUNT(Buffer), UseEscape))
		return FString(Buffer);
	return FString();
	unguard;
}

UBOOL ParseLine(const TCHAR** Stream, TCHAR* Result, INT MaxLen, UBOOL Exact)
{
	guard(ParseLine);
	if (!Result || MaxLen < 1)
		return 0;
	*Result = 0;
	if (!Stream || !*Stream)
		return 0;
	UBOOL GotStream = 0, IsQuoted = 0, Ignore = 0;
	const TCHAR*& S = *Stream;
	// MaxLen counts characters read, including those of a skipped comment. A longer line is split,
	// and the next call goes on from there.
	while (*S && *S != '\n' && *S != '\r' && --MaxLen > 0)
	{
		if (!IsQuoted && !Exact && S[0] == '/' && S[1] == '/')
			Ignore = 1;
		// A bar outside quotes separates commands, so a|b comes back as a, then b.
		if (!IsQuoted && !Exact && *S == '|')
			break;
		GotStream = 1;
		if (*S == '"')
			IsQuoted = !IsQuoted;
		if (!Ignore)
			*Result++ = *S;
		S++;
	}
	// Exact takes one line break, so blank lines come back one by one; the other mode swallows a
	// whole run of breaks and bars.
	if (Exact)
	{
		if (*S == '\r')
			S++;
		if (*S == '\n')
			S++;
	}
	else
	{
		while (*S == '\r' || *S == '\n' || *S == '|')
			S++;
	}
	*Result = 0;
	// A blank or comment-only line can return 1 with an empty Result, so callers must loop on the
	// return value, not on the text.
	return *S != 0 || GotStream;
	unguard;
}

UBOOL ParseLine(const TCHAR** Stream, FString& Result, UBOOL Exact)
{
	guard(ParseLine);
	TCHAR Buffer[4096];
	const UBOOL Got = ParseLine(Stream, Buffer, ARRAY_COUNT(Buffer), Exact);
	Result = Buffer;
	return Got;
	unguard;
}

void ParseNext(const TCHAR** Stream)
{
	guard(ParseNext);
	if (!Stream || !*Stream)
		return;
	const TCHAR*& S = *Stream;
	for (;;)
	{
		while (*S == ' ' || *S == '\t' || *S == '\r' || *S == '\n')
			S++;
		if (*S != ';')
			break;
		// Stops at the line break, which the blank skipping of the next round takes; at the end of
		// the text that round leaves the loop.
		while (*S && *S != '\n')
			S++;
	}
	unguard;
}
