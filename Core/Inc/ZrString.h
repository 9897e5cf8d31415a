// FString, the engine's dynamic string, its member form FStringNoInit, and
// the small routines on 2-byte text that work in place (appFExt, appStrfind,
// appStrPrefix, appSpc, appTrimSpaces).
//
// An FString is a TArray of 2-byte characters whose count includes the
// terminator: 'abc' has count 4. The empty string has count 0 and no data;
// no operation ever leaves a string holding a lone terminator. *String never
// gives a null pointer: an empty string hands out a static empty text.
//
// Comparisons (==, !=, <, ...) ignore case through the fixed Latin-1 table
// (appStricmp); InStr and Replace are case-sensitive.
#pragma once

#include "CoreTypes.h"
#include "ZrChar.h"
#include "ZrFormat.h"
#include "ZrTemplate.h"

class FArchive;

// The text every empty string hands out.
inline constexpr TCHAR GZrEmptyText[1] = {0};

class FString : protected TArray<TCHAR>
{
public:
	typedef TCHAR ElementType;

	FString() {}
	FString(const FString& Other);
	FString(FString&& Other) noexcept
	{
		Data = Other.Data;
		ArrayNum = Other.ArrayNum;
		ArrayMax = Other.ArrayMax;
		Other.Data = nullptr;
		Other.ArrayNum = Other.ArrayMax = 0;
	}
	FString(const TCHAR* In);
	// 8-bit text, each byte widened unsigned (Latin-1) as appFromAnsi does.
	FString(const ANSICHAR* In);
	// The first Count characters of In (In must hold at least Count; stops
	// early at a terminator).
	FString(INT Count, const TCHAR* In);
	// Leaves the fields as the memory already holds them.
	explicit FString(ENoInit) : TArray<TCHAR>(E_NoInit) {}
	// Characters have no destructors: a string never throws while dying, so
	// classes with string members keep non-throwing destructors.
	~FString() noexcept {}

	FString& operator=(const FString& Other);
	FString& operator=(FString&& Other) noexcept
	{
		if (this != &Other)
		{
			Swap(Other);
			Other.Empty();
		}
		return *this;
	}
	FString& operator=(const TCHAR* Other);

	// The text; never null.
	const TCHAR* operator*() const { return ArrayNum ? GetData() : GZrEmptyText; }
	TCHAR& operator[](INT i) { return GetData()[i]; }
	const TCHAR& operator[](INT i) const { return GetData()[i]; }

	// Characters before the terminator.
	INT Len() const { return ArrayNum ? ArrayNum - 1 : 0; }
	UBOOL IsEmpty() const { return ArrayNum == 0; }
	// Raw array access for serialisers and the object system (count includes
	// the terminator).
	TArray<TCHAR>& GetCharArray() { return *this; }
	const TArray<TCHAR>& GetCharArray() const { return *this; }
	INT Num() const { return ArrayNum; }
	INT Max() const { return ArrayMax; }
	void Empty(INT Slack = 0) { TArray<TCHAR>::Empty(Slack); }
	void Shrink() { TArray<TCHAR>::Shrink(); }
	void Swap(FString& Other)
	{
		BYTE* D = Data;
		const INT N = ArrayNum, M = ArrayMax;
		Data = Other.Data;
		ArrayNum = Other.ArrayNum;
		ArrayMax = Other.ArrayMax;
		Other.Data = D;
		Other.ArrayNum = N;
		Other.ArrayMax = M;
	}

	FString& operator+=(const TCHAR* Str);
	FString& operator+=(const FString& Str);
	FString& operator+=(TCHAR C);
	FString operator+(const TCHAR* Str) const;
	FString operator+(const FString& Str) const;
	friend FString operator+(const TCHAR* A, const FString& B);
	// Path concatenation: A * B is A, "/" (unless A already ends in one) and B.
	FString operator*(const TCHAR* Str) const;
	FString operator*(const FString& Str) const { return operator*(*Str); }
	FString& operator*=(const TCHAR* Str) { return *this = *this * Str; }

	// Case-insensitive comparisons (fixed Latin-1 table).
	UBOOL operator==(const TCHAR* Other) const { return appStricmp(**this, Other ? Other : GZrEmptyText) == 0; }
	UBOOL operator==(const FString& Other) const { return appStricmp(**this, *Other) == 0; }
	UBOOL operator!=(const TCHAR* Other) const { return !operator==(Other); }
	UBOOL operator!=(const FString& Other) const { return !operator==(Other); }
	UBOOL operator<(const FString& Other) const { return appStricmp(**this, *Other) < 0; }
	UBOOL operator<=(const FString& Other) const { return appStricmp(**this, *Other) <= 0; }
	UBOOL operator>(const FString& Other) const { return appStricmp(**this, *Other) > 0; }
	UBOOL operator>=(const FString& Other) const { return appStricmp(**this, *Other) >= 0; }

	// Index of Sub (case-sensitive) or -1. Forwards: an empty Sub is never
	// found. From the end: the last start position where Sub matches; an
	// empty Sub gives Len() - 1 (-1 for the empty string).
	INT InStr(const TCHAR* Sub, UBOOL FromEnd = 0) const;
	INT InStr(const FString& Sub, UBOOL FromEnd = 0) const { return InStr(*Sub, FromEnd); }

	// Derived strings: ranges are clamped into 0..Len(); an empty range gives
	// the empty string.
	FString Mid(INT Start, INT Count = MAXINT) const;
	FString Left(INT Count) const { return Mid(0, Count); }
	FString LeftChop(INT Count) const { return Mid(0, Len() - Count); }
	FString Right(INT Count) const { return Mid(Len() - Count, MAXINT); }
	FString Caps() const;
	FString Locs() const;
	FString LeftPad(INT ChCount) const;
	FString RightPad(INT ChCount) const;
	// Every occurrence of From (case-sensitive, not empty) replaced by To.
	FString Replace(const TCHAR* From, const TCHAR* To) const;
	// The text after the last "/"; else after the last ":"; else a copy.
	FString ExtractFilename() const;

	// Digits 0-9 with at most one "." and at most one "-" anywhere.
	UBOOL IsNumeric() const;
	UBOOL EndsInDigit() const;
	// Hexadecimal digits read with 32-bit wrapping; a non-digit counts -1.
	INT HexValue() const;
	// Appends the pieces between Delim to *InArray (not emptied first); a
	// null array is fatal. Returns the array's count.
	INT ParseIntoArray(const TCHAR* Delim, TArray<FString>* InArray) const;

	static FString Chr(TCHAR C);
	// Formats with the checked formatter; output is cut at 4095 characters.
	template <typename... A> static FString Printf(TFmt<A...> Fmt, const A&... Args)
	{
		const TFormatArgPack<A...> Pack(Args...);
		return PrintfArgs(Fmt.Text(), Pack.View());
	}
	static FString PrintfArgs(const TCHAR* Fmt, const FFormatArgs& Args);
	enum
	{
		PRINTF_BUFFER = 4096
	};

	// The archive form: a compact count (negative when the characters are
	// stored as 2 bytes, little-endian), then every character with the
	// terminator. Loading is bounded by the data left and MaxSerializeSize;
	// a damaged string sets the archive's error flag and leaves the string
	// unchanged.
	friend FArchive& operator<<(FArchive& Ar, FString& S);

	// Range-for over the characters (terminator excluded).
	TCHAR* begin() { return GetData(); }
	TCHAR* end() { return GetData() + Len(); }
	const TCHAR* begin() const { return GetData(); }
	const TCHAR* end() const { return GetData() + Len(); }

private:
	// Sets the text to Count characters of In plus a terminator (count 0 for
	// Count 0).
	void Assign(const TCHAR* In, INT Count);
};
ZR_DECLARE_RELOCATABLE(FString)

inline UBOOL operator==(const TCHAR* A, const FString& B)
{
	return B == A;
}
inline UBOOL operator!=(const TCHAR* A, const FString& B)
{
	return B != A;
}

/*-----------------------------------------------------------------------------
    FStringNoInit: the string member of object classes.

    Its default constructor stores nothing: the string is whatever the
    memory already holds (the object system fills property memory before the
    native constructor runs; all zeros is the empty string).
-----------------------------------------------------------------------------*/

class FStringNoInit : public FString
{
public:
	FStringNoInit() : FString(E_NoInit) {}
	FStringNoInit(const FStringNoInit& Other) : FString(Other) {}
	FStringNoInit(const FString& Other) : FString(Other) {}
	FStringNoInit(const TCHAR* In) : FString(In) {}
	FStringNoInit& operator=(const FStringNoInit& Other)
	{
		FString::operator=(Other);
		return *this;
	}
	FStringNoInit& operator=(const FString& Other)
	{
		FString::operator=(Other);
		return *this;
	}
	FStringNoInit& operator=(const TCHAR* Other)
	{
		FString::operator=(Other);
		return *this;
	}
};
ZR_DECLARE_RELOCATABLE(FStringNoInit)

/*-----------------------------------------------------------------------------
    Routines on 2-byte text.
-----------------------------------------------------------------------------*/

// The extension of the last path component (after its last "."), or the
// whole last component when it has none; a pointer into Path.
const TCHAR* appFExt(const TCHAR* Path);
// Finds Find in Str, ignoring the case of a-z, only where the match starts
// at the beginning of Str or after a character that is not A-Z, a-z or 0-9.
// The end of the match is not tested. Null when missing.
const TCHAR* appStrfind(const TCHAR* Str, const TCHAR* Find);
// 0 when Str begins with Prefix (a-z folded), else the difference of the
// upper-cased characters at the first mismatch (prefix minus text).
INT appStrPrefix(const TCHAR* Str, const TCHAR* Prefix);
// A static text of Count blanks (clamped into 0..255), rebuilt only when
// the count changes.
const TCHAR* appSpc(INT Count);
// Overwrites trailing blanks of 8-bit text with zeros (looking at most 1024
// characters far); the first character is never removed.
void appTrimSpaces(ANSICHAR* String);
