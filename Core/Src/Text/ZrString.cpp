// FString and the in-place routines on 2-byte text.
#include "ZrString.h"

/*-----------------------------------------------------------------------------
    Construction and assignment.
-----------------------------------------------------------------------------*/

void FString::Assign(const TCHAR* In, INT Count)
{
	guard(FString::Assign);
	// An empty string holds no elements at all, not even a terminator. Otherwise ArrayNum is the
	// text length plus one, and the other methods rely on that.
	if (Count <= 0)
	{
		TArray<TCHAR>::Empty();
		return;
	}
	// Exact capacity: assignment also shrinks.
	ArrayNum = ArrayMax = Count + 1;
	// Realloc takes the new size from ArrayMax, so that is set first. The block may move here, so
	// In must not point into it; operator= copies such text beforehand.
	FArray::Realloc(sizeof(TCHAR));
	appMemcpy(Data, In, static_cast<SIZE_T>(Count) * sizeof(TCHAR));
	GetData()[Count] = 0;
	unguard;
}

FString::FString(const FString& Other) : TArray<TCHAR>()
{
	Assign(*Other, Other.Len());
}

FString::FString(const TCHAR* In)
{
	if (In)
		Assign(In, appStrlen(In));
}

FString::FString(const ANSICHAR* In)
{
	guard(FString::FString);
	if (In && *In)
	{
		const SIZE_T Length = strlen(In);
		// Keeps the length plus its terminator within an INT.
		check(Length < static_cast<SIZE_T>(MAXINT));
		ArrayNum = ArrayMax = static_cast<INT>(Length) + 1;
		FArray::Realloc(sizeof(TCHAR));
		TCHAR* Dest = GetData();
		// Going through BYTE stops sign extension: 0xE9 becomes 0x00E9, not 0xFFE9. The loop
		// includes Length itself, which copies the terminator.
		for (SIZE_T i = 0; i <= Length; i++)
			Dest[i] = static_cast<TCHAR>(static_cast<BYTE>(In[i]));
	}
	unguard;
}

// Takes at most Count characters and stops early at a zero, so In needs no terminator within that
// range. A null In or a negative Count gives an empty string.
FString::FString(INT Count, const TCHAR* In)
{
	guard(FString::FString);
	INT Length = 0;
	if (In)
		while (Length < Count && In[Length])
			Length++;
	Assign(In, Length);
	unguard;
}

FString& FString::operator=(const FString& Other)
{
	if (this != &Other)
		Assign(*Other, Other.Len());
	return *this;
}

FString& FString::operator=(const TCHAR* Other)
{
	guard(FString::operator=);
	// Assigning a string's own text changes nothing. Without ArrayNum a null Other would equal the
	// null data of an empty string; that case goes on to the branch below.
	if (Other == GetData() && ArrayNum)
		return *this;
	if (!Other || !*Other)
	{
		TArray<TCHAR>::Empty();
		return *this;
	}
	const INT Length = appStrlen(Other);
	// The text may lie inside our own buffer (a tail of it): copy first.
	if (ArrayNum && Other > GetData() && Other < GetData() + ArrayNum)
	{
		const FString Copy(Other);
		return *this = Copy;
	}
	Assign(Other, Length);
	return *this;
	unguard;
}

// A zero character gives an empty string, not one of length 1.
FString FString::Chr(TCHAR C)
{
	const TCHAR Text[2] = {C, 0};
	return FString(Text);
}

FString FString::PrintfArgs(const TCHAR* Fmt, const FFormatArgs& Args)
{
	guard(FString::Printf);
	TCHAR Buffer[PRINTF_BUFFER];
	wvsnprintf(Buffer, PRINTF_BUFFER, Fmt, Args);
	return FString(Buffer);
	unguard;
}

/*-----------------------------------------------------------------------------
    Concatenation.
-----------------------------------------------------------------------------*/

FString& FString::operator+=(const TCHAR* Str)
{
	guard(FString::operator+=);
	if (!Str || !*Str)
		return *this;
	const INT Length = appStrlen(Str);
	// The text may be our own: Add can move the block.
	if (ArrayNum && Str >= GetData() && Str < GetData() + ArrayNum)
	{
		const FString Copy(Str);
		return *this += Copy;
	}
	if (ArrayNum)
	{
		// The new text starts on the old terminator, so only Length more elements are needed: ab
		// plus cd grows from 3 to 5. The copy brings its own terminator.
		const INT Index = ArrayNum - 1;
		TArray<TCHAR>::Add(Length);
		appMemcpy(GetData() + Index, Str, (static_cast<SIZE_T>(Length) + 1) * sizeof(TCHAR));
	}
	else
	{
		// An empty string has no terminator to overwrite, hence one element more than above.
		TArray<TCHAR>::Add(Length + 1);
		appMemcpy(GetData(), Str, (static_cast<SIZE_T>(Length) + 1) * sizeof(TCHAR));
	}
	return *this;
	unguard;
}

FString& FString::operator+=(const FString& Str)
{
	if (&Str == this)
	{
		const FString Copy(Str);
		return *this += *Copy;
	}
	return *this += *Str;
}

FString& FString::operator+=(TCHAR C)
{
	const TCHAR Text[2] = {C, 0};
	return *this += Text;
}

FString FString::operator+(const TCHAR* Str) const
{
	FString Result(*this);
	Result += Str;
	return Result;
}

FString FString::operator+(const FString& Str) const
{
	return operator+(*Str);
}

FString operator+(const TCHAR* A, const FString& B)
{
	FString Result(A);
	Result += B;
	return Result;
}

// Joins path parts with one slash: a and b give a/b, and so do a/ and b. An empty left side also
// gets the slash, giving /b.
FString FString::operator*(const TCHAR* Str) const
{
	FString Result(*this);
	if (!ArrayNum || (*this)[Len() - 1] != '/')
		Result += TEXT("/");
	Result += Str;
	return Result;
}

/*-----------------------------------------------------------------------------
    Queries and derived strings.
-----------------------------------------------------------------------------*/

INT FString::InStr(const TCHAR* Sub, UBOOL FromEnd) const
{
	guard(FString::InStr);
	if (!Sub)
		Sub = GZrEmptyText;
	if (!FromEnd)
	{
		const TCHAR* Found = appStrstr(**this, Sub);
		return Found ? static_cast<INT>(Found - **this) : INDEX_NONE;
	}
	const INT SubLen = appStrlen(Sub);
	// Walks back from the last character, so the first hit is the last occurrence: a slash in
	// a/b/c is found at 3, against 1 from the front.
	for (INT i = Len() - 1; i >= 0; i--)
	{
		if (appStrncmp(**this + i, Sub, SubLen) == 0)
			return i;
	}
	return INDEX_NONE;
	unguard;
}

FString FString::Mid(INT Start, INT Count) const
{
	guard(FString::Mid);
	const SQWORD Length = Len();
	SQWORD First = Start;
	// The 64-bit sum cannot overflow, even with Count at MAXINT. The end comes from the unclamped
	// Start, so Mid(-2, 5) of abcdef covers -2 to 3 and returns abc.
	SQWORD Last = First + Count;
	if (First < 0)
		First = 0;
	if (First > Length)
		First = Length;
	if (Last > Length)
		Last = Length;
	if (Last < First)
		Last = First;
	FString Result;
	Result.Assign(**this + First, static_cast<INT>(Last - First));
	return Result;
	unguard;
}

FString FString::Caps() const
{
	FString Result(*this);
	for (TCHAR& C : Result)
		C = appToUpper(C);
	return Result;
}

FString FString::Locs() const
{
	FString Result(*this);
	for (TCHAR& C : Result)
		C = appToLower(C);
	return Result;
}

FString FString::LeftPad(INT ChCount) const
{
	guard(FString::LeftPad);
	// Text already long enough comes back unchanged and is never cut.
	const INT Pad = ChCount - Len();
	if (Pad <= 0)
		return *this;
	FString Result;
	Result.TArray<TCHAR>::Add(ChCount + 1);
	for (INT i = 0; i < Pad; i++)
		Result[i] = ' ';
	// One character more than the text is copied, which brings the terminator: ab padded to 5 is
	// three spaces, ab and the zero.
	appMemcpy(Result.GetData() + Pad, **this, (static_cast<SIZE_T>(Len()) + 1) * sizeof(TCHAR));
	return Result;
	unguard;
}

FString FString::RightPad(INT ChCount) const
{
	guard(FString::RightPad);
	const INT Pad = ChCount - Len();
	if (Pad <= 0)
		return *this;
	FString Result;
	Result.TArray<TCHAR>::Add(ChCount + 1);
	// The terminator is left out here because the spaces go where it would be; it is written after
	// them.
	appMemcpy(Result.GetData(), **this, static_cast<SIZE_T>(Len()) * sizeof(TCHAR));
	for (INT i = Len(); i < ChCount; i++)
		Result[i] = ' ';
	Result[ChCount] = 0;
	return Result;
	unguard;
}

FString FString::Replace(const TCHAR* From, const TCHAR* To) const
{
	guard(FString::Replace);
	// An empty From would match without moving Travel on, and the loop would never end.
	if (!From || !*From)
		return *this;
	if (!To)
		To = GZrEmptyText;
	const INT FromLen = appStrlen(From);
	FString Result;
	const TCHAR* Travel = **this;
	while (const TCHAR* Found = appStrstr(Travel, From))
	{
		Result += FString(static_cast<INT>(Found - Travel), Travel);
		Result += To;
		// The search goes on behind the match, so inserted text is not searched again and matches
		// do not overlap: aa to b turns aaa into ba.
		Travel = Found + FromLen;
	}
	Result += Travel;
	return Result;
	unguard;
}

FString FString::ExtractFilename() const
{
	guard(FString::ExtractFilename);
	// The last slash decides, and a colon counts only when there is no slash: C:x gives x. A path
	// ending in a slash gives an empty name.
	INT Pos = InStr(TEXT("/"), 1);
	if (Pos == INDEX_NONE)
		Pos = InStr(TEXT(":"), 1);
	if (Pos == INDEX_NONE)
		return *this;
	return Mid(Pos + 1);
	unguard;
}

UBOOL FString::IsNumeric() const
{
	guard(FString::IsNumeric);
	if (!ArrayNum)
		return 0;
	INT Dots = 0, Minus = 0;
	// Only the characters are checked: at most one dot and one minus, wherever they stand. The
	// loop must not see the terminator, since a zero character would return 0.
	for (const TCHAR C : *this)
	{
		if (C == '.')
		{
			if (++Dots > 1)
				return 0;
		}
		else if (C == '-')
		{
			if (++Minus > 1)
				return 0;
		}
		else if (C < '0' || C > '9')
			return 0;
	}
	return 1;
	unguard;
}

UBOOL FString::EndsInDigit() const
{
	if (!ArrayNum)
		return 0;
	const TCHAR C = (*this)[Len() - 1];
	return C >= '0' && C <= '9';
}

INT FString::HexValue() const
{
	guard(FString::HexValue);
	DWORD Value = 0;
	for (const TCHAR Raw : *this)
	{
		const TCHAR C = (Raw >= 'a' && Raw <= 'z') ? TCHAR(Raw - ('a' - 'A')) : Raw;
		DWORD Digit;
		if (C >= '0' && C <= '9')
			Digit = C - '0';
		else if (C >= 'A' && C <= 'F')
			Digit = C - 'A' + 10;
		else
			Digit = 0xFFFFFFFFu; // not a digit: index -1
		// Reads 1F as 1 * 16 + 15 = 31. Longer text wraps, so eight F digits return -1.
		Value = Value * 16u + Digit;
	}
	return static_cast<INT>(Value);
	unguard;
}

// Appends to InArray without clearing it, so the returned count includes elements already there.
// Empty pieces are kept: a,,b adds three strings, and an empty string adds one.
INT FString::ParseIntoArray(const TCHAR* Delim, TArray<FString>* InArray) const
{
	guard(FString::ParseIntoArray);
	check(InArray);
	FString Rest(*this);
	const INT DelimLen = Delim ? appStrlen(Delim) : 0;
	INT Pos;
	// Without a delimiter the loop is skipped and the whole text becomes one element.
	while (DelimLen && (Pos = Rest.InStr(Delim)) != INDEX_NONE)
	{
		new (*InArray) FString(Rest.Left(Pos));
		Rest = Rest.Mid(Pos + DelimLen);
	}
	new (*InArray) FString(Rest);
	return InArray->Num();
	unguard;
}

/*-----------------------------------------------------------------------------
    Routines on 2-byte text.
-----------------------------------------------------------------------------*/

const TCHAR* appFExt(const TCHAR* Path)
{
	// Returns a pointer into Path, not a copy. Colon and slashes go first so that a dot in a
	// folder name does not count: a.b/c.ini gives ini. A name without a dot comes back whole.
	guard(appFExt);
	if (!Path)
		return GZrEmptyText;
	if (const TCHAR* Colon = appStrchr(Path, ':'))
		Path = Colon + 1;
	while (const TCHAR* Slash = appStrchr(Path, '/'))
		Path = Slash + 1;
	while (const TCHAR* Dot = appStrchr(Path, '.'))
		Path = Dot + 1;
	return Path;
	unguard;
}

static inline TCHAR FoldAZ(TCHAR C)
{
	return (C >= 'a' && C <= 'z') ? TCHAR(C - ('a' - 'A')) : C;
}

const TCHAR* appStrfind(const TCHAR* Str, const TCHAR* Find)
{
	guard(appStrfind);
	if (!Str || !Find || !*Find)
		return nullptr;
	const TCHAR First = FoldAZ(*Find);
	const INT RestLen = appStrlen(Find + 1);
	// Tells whether the previous character was a letter or digit; a match may not start right
	// after one. Port= is thus not found inside Import=1, which keeps keys apart in the Parse
	// functions.
	UBOOL Alnum = 0;
	for (; *Str; Str++)
	{
		const TCHAR C = FoldAZ(*Str);
		if (!Alnum && C == First && appStrnicmp(Str + 1, Find + 1, RestLen) == 0)
			return Str;
		Alnum = (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9');
	}
	return nullptr;
	unguard;
}

INT appStrPrefix(const TCHAR* Str, const TCHAR* Prefix)
{
	guard(appStrPrefix);
	if (!Prefix)
		return 0;
	if (!Str)
		Str = GZrEmptyText;
	// A shorter Str ends the loop by itself, because its terminator differs from the next Prefix
	// character. The result is 0 when Str begins with Prefix, ignoring ASCII case.
	for (; *Prefix; Str++, Prefix++)
	{
		const INT Diff = INT(FoldAZ(*Prefix)) - INT(FoldAZ(*Str));
		if (Diff)
			return Diff;
	}
	return 0;
	unguard;
}

const TCHAR* appSpc(INT Count)
{
	// All callers share this buffer, so a call with another count changes the text returned
	// before.
	static TCHAR Buffer[256];
	static INT OldCount = -1;
	if (Count < 0)
		Count = 0;
	if (Count > 255)
		Count = 255;
	if (Count != OldCount)
	{
		for (INT i = 0; i < Count; i++)
			Buffer[i] = ' ';
		Buffer[Count] = 0;
		OldCount = Count;
	}
	return Buffer;
}

void appTrimSpaces(ANSICHAR* String)
{
	guard(appTrimSpaces);
	if (!String)
		return;
	INT Last = 0;
	while (Last < 1024 && String[Last])
		Last++;
	// Index 0 is never cleared, so text of spaces alone keeps one. For an empty string Last is -1
	// and nothing is touched.
	for (Last--; Last > 0 && String[Last] == ' '; Last--)
		String[Last] = 0;
	unguard;
}
