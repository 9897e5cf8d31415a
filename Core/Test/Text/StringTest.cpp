/*
 * Checks the string class FString and the free text helpers used beside it. The first tests fix
 * the storage rules that the later ones build on: the count includes the terminator, empty text
 * has count 0 and no buffer, and assignment allocates exactly while appending leaves slack. The
 * rest covers searching, slicing, conversion and splitting, largely through tables of edge cases.
 * T copies a string into a standard one for comparing by content, and Split does the same for an
 * array of pieces.
 */
#include "TestSupport.h"
#include "ZrString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using FText = std::u16string;

FText T(const FString& S)
{
	return FText(*S);
}

using ZrTest::Narrow;

TEST(StringTest, EmptyStringHasNoDataAndNeverANullText)
{
	// Seven ways to reach empty text. A lone terminator would give a count of 1, so each
	// constructor and Mid must drop it rather than store it.
	const FString Cases[] = {FString(),
	                         FString(TEXT("")),
	                         FString(""),
	                         FString(static_cast<const TCHAR*>(nullptr)),
	                         FString(0, TEXT("abc")),
	                         FString::Chr(0),
	                         FString(TEXT("abc")).Mid(1, 0)};
	for (const FString& S : Cases)
	{
		EXPECT_EQ(S.Num(), 0);
		EXPECT_EQ(S.Max(), 0);
		EXPECT_EQ(S.Len(), 0);
		EXPECT_EQ(S.GetCharArray().GetData(), nullptr);
		ASSERT_NE(*S, nullptr);
		EXPECT_EQ(**S, 0);
	}
}

TEST(StringTest, CountIncludesTerminatorAndCapacityIsExact)
{
	FString S(TEXT("abc"));
	EXPECT_EQ(S.Num(), 4);
	EXPECT_EQ(S.Max(), 4);
	EXPECT_EQ(S.Len(), 3);
	EXPECT_EQ(T(S), u"abc");

	// Assignment sets the capacity to the count, also when it shrinks.
	FString Long(TEXT("a much longer text"));
	Long = S;
	EXPECT_EQ(Long.Num(), 4);
	EXPECT_EQ(Long.Max(), 4);
	Long = TEXT("xy");
	EXPECT_EQ(Long.Max(), 3);
	Long = TEXT("");
	EXPECT_EQ(Long.Num(), 0);
	EXPECT_EQ(Long.GetCharArray().GetData(), nullptr);
}

TEST(StringTest, EightBitTextWidensUnsigned)
{
	// Where ANSICHAR is signed, 0xE9 is negative, and widening it directly would give 0xFFE9
	// instead of 0x00E9.
	const ANSICHAR Text[] = {'a', static_cast<ANSICHAR>(0xE9), static_cast<ANSICHAR>(0xFF), 0};
	const FString S(Text);
	ASSERT_EQ(S.Len(), 3);
	EXPECT_EQ(S[0], u'a');
	EXPECT_EQ(S[1], 0x00E9);
	EXPECT_EQ(S[2], 0x00FF);
}

TEST(StringTest, AppendGrowsByTheArrayRule)
{
	FString S(TEXT("abc"));
	S += TEXT("de");
	EXPECT_EQ(T(S), u"abcde");
	EXPECT_EQ(S.Num(), 6);
	// With a count of 6 this is 6 + 2 + 32 = 40, as 18 / 8 rounds down.
	EXPECT_EQ(S.Max(), 6 + 6 * 3 / 8 + 32);

	FString E;
	E += TEXT("");
	EXPECT_EQ(E.Num(), 0);
	E += TEXT("xy");
	EXPECT_EQ(E.Num(), 3);
	EXPECT_EQ(T(E), u"xy");

	// Appending to itself and from its own buffer.
	S = TEXT("ab");
	S += S;
	EXPECT_EQ(T(S), u"abab");
	// Each round appends all but the first character, so a length L becomes 2L - 1: 4, 7, 13 and
	// so on up to 3073. The source lies in the buffer that is growing, so it must stay readable
	// when that buffer is reallocated.
	for (INT i = 0; i < 10; i++)
		S += *S + 1;
	EXPECT_EQ(S.Len(), INT(4 + 3 + 6 + 12 + 24 + 48 + 96 + 192 + 384 + 768 + 1536));
	S = *S + 2;
	EXPECT_EQ(S.Len(), 3071);
	EXPECT_EQ(S[0], u'a');

	FString C;
	C += u'x';
	C += u'y';
	EXPECT_EQ(T(C), u"xy");
	EXPECT_EQ(T(FString(TEXT("a")) + TEXT("b") + FString(TEXT("c"))), u"abc");
	EXPECT_EQ(T(TEXT("x") + FString(TEXT("y"))), u"xy");
	EXPECT_EQ(T(FString(TEXT("dir")) * TEXT("file")), u"dir/file");
	EXPECT_EQ(T(FString(TEXT("dir/")) * TEXT("file")), u"dir/file");
}

TEST(StringTest, MoveLeavesSourceEmpty)
{
	FString A(TEXT("hello"));
	const TCHAR* Data = *A;
	// The buffer itself must change owner, so the text pointer stays the same and the source drops
	// to a count of 0.
	FString B(static_cast<FString&&>(A));
	EXPECT_EQ(*B, Data);
	EXPECT_EQ(A.Num(), 0);
	FString C(TEXT("x"));
	C = static_cast<FString&&>(B);
	EXPECT_EQ(T(C), u"hello");
	EXPECT_EQ(B.Num(), 0);
}

TEST(StringTest, ComparisonsIgnoreCaseThroughTheFixedTable)
{
	EXPECT_TRUE(FString(TEXT("Abc")) == TEXT("aBC"));
	EXPECT_TRUE(FString(TEXT("\u00e9t\u00e9")) == FString(TEXT("\u00c9T\u00c9")));
	// The table folds the accented pair above but not this one, so these two letters stay
	// different.
	EXPECT_TRUE(FString(TEXT("\u0101")) != FString(TEXT("\u0100")));
	EXPECT_TRUE(FString() == TEXT(""));
	EXPECT_TRUE(FString() == static_cast<const TCHAR*>(nullptr));
	EXPECT_TRUE(FString(TEXT("a")) < FString(TEXT("B")));
	EXPECT_TRUE(FString(TEXT("b")) > FString(TEXT("A")));
	EXPECT_TRUE(TEXT("ABC") == FString(TEXT("abc")));
}

TEST(StringTest, ChrAndPrintf)
{
	EXPECT_EQ(T(FString::Chr(u'\u263a')), u"\u263a");
	EXPECT_EQ(T(FString::Printf(TEXT("%s=%i"), TEXT("Key"), 42)), u"Key=42");
	EXPECT_EQ(FString::Printf(TEXT("")).Num(), 0);

	// Output is cut at 4095 characters.
	const FString Big(FString(TEXT("x")).RightPad(5000));
	// The arguments hold 5000 characters each, so the cut already falls inside the first.
	const FString Cut = FString::Printf(TEXT("%s%s"), *Big, *Big);
	EXPECT_EQ(Cut.Len(), 4095);
}

TEST(StringTest, InStr)
{
	struct FCase
	{
		const TCHAR* Str;
		const TCHAR* Sub;
		UBOOL FromEnd;
		INT Result;
	};
	// The search respects case, and from the end it returns the last start, even of overlapping
	// hits: aa in aaa gives 1. An empty Sub is not found from the front, but from the end it gives
	// the last index, 2 for abc, or -1 when the string is empty too.
	const FCase Cases[] = {
	    {TEXT("abcabc"), TEXT("bc"), 0, 1}, {TEXT("abcabc"), TEXT("bc"), 1, 4}, {TEXT("abcabc"), TEXT("BC"), 0, -1},
	    {TEXT("abcabc"), TEXT("x"), 1, -1}, {TEXT("abc"), TEXT(""), 0, -1},     {TEXT("abc"), TEXT(""), 1, 2},
	    {TEXT(""), TEXT(""), 0, -1},        {TEXT(""), TEXT(""), 1, -1},        {TEXT(""), TEXT("a"), 1, -1},
	    {TEXT("abc"), TEXT("abcd"), 1, -1}, {TEXT("aaa"), TEXT("aa"), 1, 1},    {TEXT("aaa"), TEXT("aa"), 0, 0},
	};
	for (const FCase& C : Cases)
		EXPECT_EQ(FString(C.Str).InStr(C.Sub, C.FromEnd), C.Result) << Narrow(C.Str) << " / " << Narrow(C.Sub);
}

TEST(StringTest, MidLeftRightClampAndNeverYieldALoneTerminator)
{
	const FString S(TEXT("abcdef"));
	struct FCase
	{
		FString Result;
		const char16_t* Expected;
	};
	// Start and count describe a range that is then clipped to the text: Mid(-3, 5) covers -3 up
	// to 2 and leaves ab. The MAXINT rows guard the sum of the two: 1 + MAXINT does not fit an
	// INT, so it must not wrap to a negative end.
	const FCase Cases[] = {
	    {S.Mid(2), u"cdef"},
	    {S.Mid(2, 2), u"cd"},
	    {S.Mid(-3, 5), u"ab"},
	    {S.Mid(4, 100), u"ef"},
	    {S.Mid(6), u""},
	    {S.Mid(10, 2), u""},
	    {S.Mid(3, -1), u""},
	    {S.Mid(1, MAXINT), u"bcdef"},
	    {S.Left(2), u"ab"},
	    {S.Left(0), u""},
	    {S.Left(99), u"abcdef"},
	    {S.Right(2), u"ef"},
	    {S.Right(99), u"abcdef"},
	    {S.LeftChop(2), u"abcd"},
	    {S.LeftChop(9), u""},
	    {FString().Mid(0, 3), u""},
	    {S.Mid(-MAXINT - 1, MAXINT), u""},
	    {S.Mid(-2, MAXINT), u"abcdef"},
	};
	for (const FCase& C : Cases)
	{
		EXPECT_EQ(T(C.Result), C.Expected);
		if (!*C.Expected)
		{
			EXPECT_EQ(C.Result.Num(), 0);
		}
	}
}

TEST(StringTest, PadsCaseAndReplace)
{
	EXPECT_EQ(T(FString(TEXT("abcd")).LeftPad(3)), u"abcd");
	EXPECT_EQ(T(FString(TEXT("ab")).LeftPad(5)), u"   ab");
	EXPECT_EQ(T(FString(TEXT("ab")).RightPad(5)), u"ab   ");
	EXPECT_EQ(T(FString().RightPad(2)), u"  ");
	EXPECT_EQ(T(FString(TEXT("ab")).RightPad(-5)), u"ab");
	// The last letter, 0xFF, stays as it is because its capital lies outside the 8-bit range.
	EXPECT_EQ(T(FString(TEXT("aB\u00e9\u00ff")).Caps()), u"AB\u00c9\u00ff");
	EXPECT_EQ(T(FString(TEXT("aB\u00c9")).Locs()), u"ab\u00e9");
	EXPECT_EQ(T(FString(TEXT("a.b.c")).Replace(TEXT("."), TEXT("::"))), u"a::b::c");
	EXPECT_EQ(T(FString(TEXT("abc")).Replace(TEXT(""), TEXT("x"))), u"abc");
	EXPECT_EQ(T(FString(TEXT("aaa")).Replace(TEXT("a"), TEXT(""))), u"");
}

TEST(StringTest, ExtractFilenameNumericAndDigits)
{
	EXPECT_EQ(T(FString(TEXT("C:file")).ExtractFilename()), u"file");
	EXPECT_EQ(T(FString(TEXT("a/b/c.txt")).ExtractFilename()), u"c.txt");
	EXPECT_EQ(T(FString(TEXT("name")).ExtractFilename()), u"name");
	EXPECT_EQ(T(FString(TEXT("C:a/b")).ExtractFilename()), u"b");
	EXPECT_EQ(FString(TEXT("dir/")).ExtractFilename().Num(), 0);

	struct FCase
	{
		const TCHAR* Str;
		UBOOL Numeric;
		UBOOL EndsInDigit;
	};
	// Numeric means digits with at most one dash and one dot. The dash need not come first and no
	// digit is required, so 1-2 and a lone dash pass, while empty text does not.
	const FCase Cases[] = {
	    {TEXT(""), 0, 0},   {TEXT("-1.5"), 1, 1}, {TEXT("1.2.3"), 0, 1}, {TEXT("--1"), 0, 1},
	    {TEXT("-"), 1, 0},  {TEXT("."), 1, 0},    {TEXT("1-2"), 1, 1},   {TEXT("12a"), 0, 0},
	    {TEXT("a1"), 0, 1}, {TEXT("1 "), 0, 0},   {TEXT("007"), 1, 1},
	};
	for (const FCase& C : Cases)
	{
		EXPECT_EQ(FString(C.Str).IsNumeric(), C.Numeric) << Narrow(C.Str);
		EXPECT_EQ(FString(C.Str).EndsInDigit(), C.EndsInDigit);
	}
}

TEST(StringTest, HexValue)
{
	struct FCase
	{
		const TCHAR* Str;
		INT Value;
	};
	// A character that is not a hex digit counts as -1 instead of ending the number: 1G is 16 - 1
	// = 15, and 0x10 runs through 0, -1, -15 and -240. Longer input keeps its low 32 bits, so the
	// leading 1 of 123456789 is lost.
	const FCase Cases[] = {
	    {TEXT(""), 0},
	    {TEXT("ff"), 255},
	    {TEXT("FF"), 255},
	    {TEXT("1G"), 15},
	    {TEXT("0x10"), -240},
	    {TEXT("FFFFFFFF"), -1},
	    {TEXT("123456789"), 0x23456789},
	    {TEXT("dEaD"), 0xDEAD},
	};
	for (const FCase& C : Cases)
		EXPECT_EQ(FString(C.Str).HexValue(), C.Value) << Narrow(C.Str);
}

// The returned count must equal the size of the whole array, including elements that were there
// before the call.
std::vector<FText> Split(const TCHAR* Str, const TCHAR* Delim, TArray<FString>& Array)
{
	const INT Num = FString(Str).ParseIntoArray(Delim, &Array);
	EXPECT_EQ(Num, Array.Num());
	std::vector<FText> Out;
	for (const FString& S : Array)
		Out.push_back(T(S));
	return Out;
}

TEST(StringTest, ParseIntoArray)
{
	{
		TArray<FString> A;
		EXPECT_EQ(Split(TEXT("a,,b,"), TEXT(","), A), (std::vector<FText>{u"a", u"", u"b", u""}));
	}
	{
		TArray<FString> A;
		EXPECT_EQ(Split(TEXT(""), TEXT(","), A), (std::vector<FText>{u""}));
	}
	{
		TArray<FString> A;
		// Placement new on the array appends an element, which shows that splitting adds to the
		// array and does not clear it.
		new (A) FString(TEXT("kept"));
		EXPECT_EQ(Split(TEXT("x--y"), TEXT("--"), A), (std::vector<FText>{u"kept", u"x", u"y"}));
	}
	{
		// An empty delimiter splits nothing (and never loops).
		TArray<FString> A;
		EXPECT_EQ(Split(TEXT("abc"), TEXT(""), A), (std::vector<FText>{u"abc"}));
	}
}

TEST(StringDeathTest, ParseIntoArrayNeedsAnArray)
{
	// The check runs in a child process, which must exit with code 1 and print text containing
	// InArray.
	EXPECT_EXIT(FString(TEXT("a")).ParseIntoArray(TEXT(","), nullptr), testing::ExitedWithCode(1), "InArray");
}

TEST(StringTest, NoInitStringKeepsTheMemory)
{
	// Zeroed before construction, so a constructor that leaves the memory alone yields an empty
	// string. Placement new also means that the destructor has to be called by hand below.
	alignas(FStringNoInit) BYTE Memory[sizeof(FStringNoInit)] = {};
	FStringNoInit* S = new (Memory) FStringNoInit;
	EXPECT_EQ(S->Num(), 0);
	*S = TEXT("member");
	EXPECT_EQ(T(*S), u"member");
	S->~FStringNoInit();

	TArray<FString> Strings;
	for (INT i = 0; i < 100; i++)
		new (Strings) FString(FString::Printf(TEXT("%i"), i));
	EXPECT_EQ(T(Strings(99)), u"99");
}

TEST(StringTest, FExt)
{
	struct FCase
	{
		const TCHAR* Path;
		const char16_t* Ext;
	};
	// Without a dot in the last path part the whole name comes back, not empty text. A dot in a
	// directory does not count: a.b/c gives c.
	const FCase Cases[] = {
	    {TEXT("dir/name.tar.gz"), u"gz"},
	    {TEXT("dir/name"), u"name"},
	    {TEXT("C:x.ini"), u"ini"},
	    {TEXT("a.b/c"), u"c"},
	    {TEXT("name."), u""},
	    {TEXT(""), u""},
	};
	for (const FCase& C : Cases)
		EXPECT_EQ(FText(appFExt(C.Path)), C.Ext);
}

TEST(StringTest, Strfind)
{
	struct FCase
	{
		const TCHAR* Str;
		const TCHAR* Find;
		INT Offset; // -1 for not found
	};
	// A hit must not follow a plain letter or digit, so the search in xfoo foo skips the first foo
	// and returns 5. An underscore or an accented letter before the word is accepted.
	const FCase Cases[] = {
	    {TEXT("xfoo foo"), TEXT("FOO"), 5},  {TEXT("FooBar"), TEXT("foo"), 0},   {TEXT("LOG=1"), TEXT("log="), 0},
	    {TEXT("XLOG=1"), TEXT("LOG="), -1},  {TEXT("x LOG=1"), TEXT("LOG="), 2}, {TEXT("-LOG"), TEXT("log"), 1},
	    {TEXT("9log"), TEXT("log"), -1},     {TEXT("abc"), TEXT(""), -1},        {TEXT(""), TEXT("a"), -1},
	    {TEXT("\u00e9log"), TEXT("LOG"), 1}, {TEXT("a_b"), TEXT("B"), 2},        {TEXT("fo"), TEXT("foo"), -1},
	};
	for (const FCase& C : Cases)
	{
		const TCHAR* Found = appStrfind(C.Str, C.Find);
		EXPECT_EQ(Found ? INT(Found - C.Str) : -1, C.Offset) << Narrow(C.Str);
	}
}

TEST(StringTest, StrPrefix)
{
	EXPECT_EQ(appStrPrefix(TEXT("Hello"), TEXT("hel")), 0);
	EXPECT_EQ(appStrPrefix(TEXT("Hello"), TEXT("")), 0);
	// On a mismatch the result is the capital from the prefix minus the capital from the text,
	// here 88 - 76 = 12. This is the reverse of the strcmp order. Text that ends early counts as
	// 0.
	EXPECT_EQ(appStrPrefix(TEXT("Hello"), TEXT("hex")), INT('X') - INT('L'));
	EXPECT_EQ(appStrPrefix(TEXT("He"), TEXT("hel")), INT('L') - 0);
}

TEST(StringTest, SpcIsClampedAndReused)
{
	EXPECT_EQ(FText(appSpc(3)), u"   ");
	const TCHAR* First = appSpc(0);
	EXPECT_EQ(*First, 0);
	EXPECT_EQ(appSpc(-5), First);
	// Requests are limited to 255 spaces, and a long one must not spoil a shorter one made later.
	EXPECT_EQ(FText(appSpc(1000)).size(), 255u);
	EXPECT_EQ(FText(appSpc(255)).size(), 255u);
	EXPECT_EQ(FText(appSpc(2)), u"  ");
}

TEST(StringTest, TrimSpaces)
{
	struct FCase
	{
		const char* In;
		const char* Out;
	};
	// Only trailing spaces go, and the first character always stays, so a text of three spaces
	// shrinks to one.
	const FCase Cases[] = {{"abc   ", "abc"}, {"   ", " "}, {"", ""}, {"a b ", "a b"}, {" x", " x"}};
	for (const FCase& C : Cases)
	{
		char Buffer[32];
		strcpy(Buffer, C.In);
		appTrimSpaces(Buffer);
		EXPECT_STREQ(Buffer, C.Out);
	}
	appTrimSpaces(nullptr);
}
} // namespace
