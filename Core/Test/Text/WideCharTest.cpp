/*
 * Pins down the behaviour of the engine's wide and 8-bit text routines with fixed inputs and
 * literal expected results, chiefly where they differ from the C library. Many tests walk a local
 * table of cases and compare texts through TextOrNull, so that contents are compared and not
 * addresses. Some routines write into a caller's buffer, while others hand out one of 256 rotating
 * static buffers whose text is overwritten later. The tests also touch process-wide state: the
 * Unicode flags, an environment variable and captured stdout.
 */
#include "ZrChar.h"
#include "ZrLogHook.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using ZrTest::FLogCapture;

#include <clocale>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace
{
using FText = std::u16string;

// A null result becomes a visible marker, because building a std::u16string from a null pointer is
// undefined. A routine that wrongly returns null then fails as a plain mismatch and does not crash
// the run.
FText TextOrNull(const TCHAR* S)
{
	return S ? FText(S) : FText(u"<null>");
}
} // namespace

/*-----------------------------------------------------------------------------
    Fixed Latin-1 tables.
-----------------------------------------------------------------------------*/

TEST(WideChar, UpperCaseTableIsFixedLatin1)
{
	// The counter is wider than a TCHAR on purpose: a 16-bit counter would wrap from 0xFFFF to 0
	// and the loop would never end.
	for (INT C = 0; C < 0x10000; C++)
	{
		INT Expected = C;
		// Capitals sit 32 below their small letters, so 0xE9 gives 0xC9. Two codes near the
		// Latin-1 letters must stay put: 0xF7 is the division sign, and 0xFF would land on 0xDF,
		// the sharp s.
		if (C >= 'a' && C <= 'z')
			Expected = C - 32;
		else if (C >= 0xE0 && C <= 0xFE && C != 0xF7)
			Expected = C - 32;
		ASSERT_EQ(appToUpper(TCHAR(C)), Expected) << C;
	}
	struct
	{
		// These pairs are written out by hand so that they don't depend on the formula above.
		// 0xB5, 0x101 and 0x3B1 do have capitals in Unicode, but those lie outside Latin-1, so the
		// table leaves them alone.
		TCHAR In, Upper;
	} Cases[] = {{'q', 'Q'},   {'Q', 'Q'},     {0xE9, 0xC9},   {0xF7, 0xF7}, {0xFE, 0xDE}, {0xFF, 0xFF},
	             {0xB5, 0xB5}, {0x101, 0x101}, {0x3B1, 0x3B1}, {'{', '{'},   {'`', '`'}};
	for (auto& C : Cases)
		EXPECT_EQ(appToUpper(C.In), C.Upper) << INT(C.In);
}

TEST(WideChar, LowerCaseIsTheInverseOnLetters)
{
	for (INT C = 0; C < 0x200; C++)
	{
		const TCHAR Up = appToUpper(TCHAR(C));
		// Only codes that upper-casing changes can be tested for the way back, as 0xE9 to 0xC9 to
		// 0xE9. The others are skipped.
		if (Up != C)
		{
			EXPECT_EQ(appToLower(Up), C) << C;
		}
	}
	// The loop never lower-cases these two, as no letter has them as its capital. Adding 32
	// blindly would turn 0xD7 into 0xF7 and 0xDF into 0xFF.
	EXPECT_EQ(appToLower(0xD7), 0xD7);
	EXPECT_EQ(appToLower(0xDF), 0xDF);
	EXPECT_EQ(appToLowerAnsi(ANSICHAR(0xC9)), ANSICHAR(0xE9));
	EXPECT_EQ(appToUpperAnsi(ANSICHAR(0xE9)), ANSICHAR(0xC9));
}

TEST(WideChar, WhiteSpaceIsTheCSet)
{
	std::set<INT> Spaces;
	for (INT C = 0; C < 0x10000; C++)
		if (ZrWide::iswspace(TCHAR(C)))
			Spaces.insert(C);
	// Comparing whole sets catches both a missing space and an extra one, such as 0x85, 0xA0 or
	// the Unicode spaces from 0x2000 up.
	EXPECT_EQ(Spaces, (std::set<INT>{' ', '\t', '\n', '\v', '\f', '\r'}));
	EXPECT_FALSE(appIsSpaceAnsi(ANSICHAR(0xA0)));
	EXPECT_TRUE(appIsSpaceAnsi('\t'));
}

/*-----------------------------------------------------------------------------
    Copying, comparing, searching.
-----------------------------------------------------------------------------*/

TEST(WideChar, CopyAndConcatenate)
{
	TCHAR Buf[16];
	EXPECT_EQ(ZrWide::wcslen(TEXT("")), 0);
	EXPECT_EQ(ZrWide::wcslen(TEXT("abc")), 3);
	// These calls share Buf, so their order matters: the copy leaves "ab", the first append makes
	// it "abcd" and the empty append must not change that.
	EXPECT_EQ(TextOrNull(ZrWide::wcscpy(Buf, TEXT("ab"))), u"ab");
	EXPECT_EQ(TextOrNull(ZrWide::wcscat(Buf, TEXT("cd"))), u"abcd");
	EXPECT_EQ(TextOrNull(appStrcat(Buf, TEXT(""))), u"abcd");
}

TEST(WideChar, BoundedCopyNeverPadsAndAlwaysTerminates)
{
	TCHAR Buf[8];
	// A known fill shows which characters a call leaves untouched. Copying "ab" with a count of 6
	// writes indices 0 to 2 only, where the C routine would go on with zeros up to index 5.
	for (TCHAR& C : Buf)
		C = 'z';
	ZrWide::wcsncpy(Buf, TEXT("ab"), 6);
	EXPECT_EQ(TextOrNull(Buf), u"ab");
	EXPECT_EQ(Buf[3], 'z'); // not padded

	// The count includes the terminator, so 4 gives three characters and a zero. The C routine
	// would store "abcd" here with no terminator.
	appStrncpy(Buf, TEXT("abcdef"), 4);
	EXPECT_EQ(TextOrNull(Buf), u"abc");
	appStrncpy(Buf, TEXT("abcdef"), 1);
	EXPECT_EQ(TextOrNull(Buf), u"");
	Buf[0] = 'q';
	appStrncpy(Buf, TEXT("abcdef"), 0); // no room at all: nothing written
	EXPECT_EQ(Buf[0], 'q');
}

TEST(WideChar, BoundedConcatenate)
{
	struct
	{
		const TCHAR* Start;
		const TCHAR* Add;
		// Count is the size of the whole result with its terminator, not the number of characters
		// to add as in C. For "ab" and 5, 5 - 1 - 2 leaves room for two more, hence "abcd".
		INT Count;
		const TCHAR* Expected;
	} Cases[] = {
	    {TEXT("ab"), TEXT("cdef"), 10, TEXT("abcdef")},
	    {TEXT("ab"), TEXT("cdef"), 5, TEXT("abcd")},
	    {TEXT("ab"), TEXT("cdef"), 3, TEXT("ab")},
	    {TEXT("abcd"), TEXT("ef"), 3, TEXT("abcd")}, // count not above the length: unchanged
	};
	for (auto& C : Cases)
	{
		TCHAR Buf[16];
		appStrcpy(Buf, C.Start);
		EXPECT_EQ(TextOrNull(appStrncat(Buf, C.Add, C.Count)), TextOrNull(C.Expected)) << C.Count;
	}
}

TEST(WideChar, CompareIsUnsignedAndNormalised)
{
	struct
	{
		const TCHAR* A;
		const TCHAR* B;
		// Results are exactly -1, 0 or 1. For "a" against "B" the plain compare sees 0x61 above
		// 0x42 and gives 1, while the caseless one sees A before B and gives -1. The 0xFFFF row
		// would come out negative if characters were compared as signed.
		INT Cmp, ICmp;
	} Cases[] = {
	    {TEXT("abc"), TEXT("abc"), 0, 0},
	    {TEXT("abc"), TEXT("ABC"), 1, 0},
	    {TEXT("a"), TEXT("B"), 1, -1},
	    {TEXT("ab"), TEXT("abc"), -1, -1},
	    {TEXT("\xFFFF"), TEXT("a"), 1, 1},
	    {TEXT("\u00E9t\u00E9"), TEXT("\u00C9T\u00C9"), 1, 0},
	    {TEXT("\u00FF"), TEXT("\u0178"), -1, -1}, // 0xFF has no upper case in the table
	    {TEXT("\u00F7"), TEXT("\u00D7"), 1, 1},
	    {TEXT(""), TEXT(""), 0, 0},
	};
	for (auto& C : Cases)
	{
		EXPECT_EQ(appStrcmp(C.A, C.B), C.Cmp) << TextOrNull(C.A).size();
		EXPECT_EQ(appStricmp(C.A, C.B), C.ICmp);
		// Swapping the operands must flip the sign, or a sort that relies on this compare would
		// have no consistent order.
		EXPECT_EQ(appStricmp(C.B, C.A), -C.ICmp);
	}
	EXPECT_EQ(appStrncmp(TEXT("abcX"), TEXT("abcY"), 3), 0);
	EXPECT_EQ(appStrncmp(TEXT("abcX"), TEXT("abcY"), 4), -1);
	EXPECT_EQ(appStrnicmp(TEXT("abcX"), TEXT("ABCy"), 3), 0);
	EXPECT_EQ(appStrnicmp(TEXT("abcX"), TEXT("ABCy"), 4), -1);
	// A count of 0 compares nothing and so reports equality. A count beyond the end, as in the
	// next line, must stop at the terminators.
	EXPECT_EQ(appStrnicmp(TEXT("a"), TEXT("b"), 0), 0);
	EXPECT_EQ(appStrnicmp(TEXT("ab"), TEXT("AB"), 10), 0);
}

TEST(WideChar, Search)
{
	const TCHAR* Text = TEXT("hello world");
	EXPECT_EQ(appStrchr(Text, 'o'), Text + 4);
	EXPECT_EQ(appStrchr(Text, 'z'), nullptr);
	EXPECT_EQ(appStrchr(Text, 0), nullptr); // never the terminator
	EXPECT_EQ(appStrstr(Text, TEXT("wor")), Text + 6);
	EXPECT_EQ(appStrstr(Text, TEXT("World")), nullptr);
	// An empty pattern is not found, whereas C's strstr would return the start of the text.
	// Callers can't use it as a match for everything.
	EXPECT_EQ(appStrstr(Text, TEXT("")), nullptr);
	EXPECT_EQ(appStrstr(Text, TEXT("world!")), nullptr);
	// At index 0 the "a" matches and the next character fails. The search must go back to index 1,
	// as resuming at index 2 would miss the match.
	const TCHAR* Overlap = TEXT("aab");
	EXPECT_EQ(appStrstr(Overlap, TEXT("ab")), Overlap + 1); // restarts after a partial match
}

TEST(WideChar, UpperCaseInPlace)
{
	// This has to be an array, not a pointer to a literal, because the routine writes into the
	// text it is given.
	TCHAR Buf[] = u"abz\u00E9\u00FF\u00F7\u0101!";
	EXPECT_EQ(TextOrNull(appStrupr(Buf)), u"ABZ\u00C9\u00FF\u00F7\u0101!");
}

/*-----------------------------------------------------------------------------
    Numbers.
-----------------------------------------------------------------------------*/

TEST(WideChar, AtoiClampsAndIgnoresNonLatinCharacters)
{
	struct
	{
		const TCHAR* Text;
		// Values beyond the INT range stick at the nearest limit. The 23-digit rows don't even fit
		// in 64 bits, so the running total must not wrap before it is clamped. A sign counts only
		// directly before a digit, hence 0 for "- 3".
		INT Value;
	} Cases[] = {
	    {TEXT("42"), 42},
	    {TEXT("  -17x"), -17},
	    {TEXT("+5"), 5},
	    {TEXT("\t\n9"), 9},
	    {TEXT(""), 0},
	    {TEXT("abc"), 0},
	    {TEXT("1.9"), 1},
	    {TEXT("- 3"), 0},
	    {TEXT("2147483647"), 2147483647},
	    {TEXT("2147483648"), 2147483647},
	    {TEXT("-2147483648"), -2147483647 - 1},
	    {TEXT("-99999999999999999999999"), -2147483647 - 1},
	    {TEXT("99999999999999999999999"), 2147483647},
	    {TEXT("\u0131"), 0},  // low byte is '1', but it is no digit
	    {TEXT("\u00A05"), 0}, // no-break space is not white space
	};
	for (auto& C : Cases)
		EXPECT_EQ(appAtoi(C.Text), C.Value) << std::string(appToAnsi(C.Text));
	EXPECT_EQ(appAtoi(nullptr), 0);
}

TEST(WideChar, StrtoiReadsLikeA32BitStrtoul)
{
	struct
	{
		const TCHAR* Text;
		INT Base;
		DWORD Value;
		// EndOffset counts the characters consumed, with spaces, sign and prefix. "0xg" stops
		// after the "0", since no hex digit follows the x. "4294967296" clamps, yet its 10 digits
		// are still consumed. "zz" in base 36 is 35 * 36 + 35 = 1295, and the invalid base 1
		// consumes nothing.
		INT EndOffset;
	} Cases[] = {
	    {TEXT("ff"), 16, 255, 2},
	    {TEXT("0x1Ag"), 0, 26, 4},
	    {TEXT("0x1A"), 16, 26, 4},
	    {TEXT("0xg"), 16, 0, 1},
	    {TEXT("017"), 0, 15, 3},
	    {TEXT("19"), 0, 19, 2},
	    {TEXT(" -1"), 10, 0xFFFFFFFFu, 3},
	    {TEXT("4294967295"), 10, 0xFFFFFFFFu, 10},
	    {TEXT("4294967296"), 10, 0xFFFFFFFFu, 10},
	    {TEXT("zz"), 36, 1295, 2},
	    {TEXT("xyz"), 10, 0, 0},
	    {TEXT("12"), 1, 0, 0},
	};
	for (auto& C : Cases)
	{
		TCHAR* End = nullptr;
		EXPECT_EQ(ZrWide::wcstoul(C.Text, &End, C.Base), C.Value) << std::string(appToAnsi(C.Text));
		EXPECT_EQ(End - C.Text, C.EndOffset) << std::string(appToAnsi(C.Text));
	}
	// The unsigned parse wraps -5 to 0xFFFFFFFB, which reads as -5 again as an INT. The end
	// pointer may be null.
	EXPECT_EQ(appStrtoi(TEXT("-5"), nullptr, 10), -5);
}

TEST(WideChar, AtofIsLocaleIndependent)
{
	struct
	{
		const TCHAR* Text;
		// The decimal mark is a point, so "3,5" stops at the comma and gives 3. The values are
		// exact in binary, which allows a plain equality check.
		DOUBLE Value;
	} Cases[] = {
	    {TEXT("1.5"), 1.5}, {TEXT("  -2.25e2xyz"), -225.0}, {TEXT("abc"), 0.0}, {TEXT("3,5"), 3.0},
	    {TEXT(""), 0.0},    {TEXT("1.5\u20AC"), 1.5},
	};
	for (auto& C : Cases)
		EXPECT_EQ(ZrWide::_wtof(C.Text), C.Value) << std::string(appToAnsi(C.Text));
	EXPECT_FLOAT_EQ(appAtof(TEXT("0.25")), 0.25f);
	// A long text of digits is read whole.
	FText Long(400, '1');
	// 400 ones are about 1.1e399, beyond the range of a DOUBLE, so both sides are infinity. A text
	// cut at 309 digits or fewer would give a finite value and fail.
	EXPECT_DOUBLE_EQ(ZrWide::_wtof(Long.c_str()), strtod(std::string(400, '1').c_str(), nullptr));
}

TEST(WideChar, IntegerToText)
{
	// The longest possible text is 64 binary digits, a sign and a terminator, 66 characters in
	// all.
	TCHAR Buf[80];
	struct
	{
		// INT64_MIN is the hard case: its magnitude doesn't fit in a SQWORD, so a plain negation
		// would overflow.
		SQWORD Value;
		INT Base;
		const TCHAR* Expected;
	} Cases[] = {
	    {0, 10, TEXT("0")},
	    {-42, 10, TEXT("-42")},
	    {255, 16, TEXT("ff")},
	    {35, 36, TEXT("z")},
	    {5, 2, TEXT("101")},
	    {INT64_MIN, 10, TEXT("-9223372036854775808")},
	    {INT64_MAX, 16, TEXT("7fffffffffffffff")},
	};
	for (auto& C : Cases)
		EXPECT_EQ(TextOrNull(ZrWide::_i64tow(C.Value, Buf, C.Base)), TextOrNull(C.Expected));
	EXPECT_EQ(TextOrNull(ZrWide::_ui64tow(~0ull, Buf, 10)), u"18446744073709551615");
	EXPECT_EQ(TextOrNull(ZrWide::_itow(-2147483647 - 1, Buf, 10)), u"-2147483648");
	EXPECT_EQ(ZrWide::_itow(5, nullptr, 10), nullptr);

	EXPECT_EQ(TextOrNull(appItoa(-2147483647 - 1)), u"-2147483648");
	EXPECT_EQ(TextOrNull(appItoa(7)), u"7");
	EXPECT_EQ(TextOrNull(appQtoa(~0ull, 2)), FText(64, '1'));
	EXPECT_EQ(TextOrNull(appQtoa(255, 16)), u"ff");
	EXPECT_EQ(TextOrNull(appQtoa(1234567890123ull)), u"1234567890123");
}

TEST(WideChar, Strtoui64SkipsOnlySpaces)
{
	struct
	{
		const TCHAR* Text;
		INT Base;
		QWORD Value;
		// Unlike wcstoul above, this parser takes no tab and no minus sign, and it wraps where
		// that one clamps. "129" in base 8 stops at the 9 and gives 1 * 8 + 2 = 10 with offset 2.
		// Skipped spaces count even when no digit follows.
		INT EndOffset;
	} Cases[] = {
	    {TEXT("  1f!"), 16, 31, 4},
	    {TEXT("1F"), 16, 31, 2},
	    {TEXT("\t5"), 10, 0, 0},
	    {TEXT("-5"), 10, 0, 0},
	    {TEXT("18446744073709551615"), 10, ~0ull, 20},
	    {TEXT("18446744073709551616"), 10, 0, 20}, // wraps
	    {TEXT("129"), 8, 10, 2},
	    {TEXT("\u01311"), 10, 0, 0}, // characters above 0x7F are never digits
	    {TEXT("  "), 10, 0, 2},
	};
	for (auto& C : Cases)
	{
		TCHAR* End = nullptr;
		EXPECT_EQ(appStrtoq(C.Text, &End, C.Base), C.Value) << std::string(appToAnsi(C.Text));
		EXPECT_EQ(End - C.Text, C.EndOffset) << std::string(appToAnsi(C.Text));
	}
	EXPECT_EQ(appStrtoq(TEXT("77"), nullptr, 8), 63u);
}

TEST(WideCharDeathTest, BaseOutsideRangeIsFatal)
{
	TCHAR Buf[80];
	// EXPECT_EXIT runs the call in a child process, so the fatal exit doesn't end the test run.
	// The pattern is matched against stderr, and its brackets are escaped because it is a regular
	// expression. Bases 1 and 37 lie just outside the valid range.
	EXPECT_EXIT(ZrWide::_i64tow(5, Buf, 1), testing::ExitedWithCode(1),
	            "Assertion failed: \\(Base >= 2\\) && \\(Base <= 36\\)");
	EXPECT_EXIT(ZrWide::_ui64tow(5, Buf, 37), testing::ExitedWithCode(1), "\\(Base >= 2\\) && \\(Base <= 36\\)");
	// Base 0 doesn't mean "choose by prefix" here as it does for wcstoul; it is fatal.
	EXPECT_EXIT(appStrtoq(TEXT("5"), nullptr, 0), testing::ExitedWithCode(1), "\\(Base >= 2\\) && \\(Base <= 36\\)");
	EXPECT_EXIT(appQtoa(5, 40), testing::ExitedWithCode(1), "\\(Base >= 2\\) && \\(Base <= 36\\)");
}

/*-----------------------------------------------------------------------------
    Conversions and rotating buffers.
-----------------------------------------------------------------------------*/

TEST(WideChar, ToAnsiAndBack)
{
	// A character with no 8-bit form becomes 0x7F. The expected literal is split because "b" is a
	// hex digit and would otherwise be read as part of the escape.
	EXPECT_EQ(std::string(appToAnsi(TEXT("a\u20ACb"))), "a\x7F"
	                                                    "b");
	EXPECT_EQ(std::string(appToAnsi(TEXT("\u00E9"))), "\xE9");
	EXPECT_EQ(appToAnsi(nullptr), nullptr);
	EXPECT_EQ(TextOrNull(appFromAnsi("\xE9x")), u"\u00E9x");
	EXPECT_EQ(appFromAnsi(nullptr), nullptr);
	EXPECT_EQ(TextOrNull(appToUnicode(TEXT("q"))), u"q");
	EXPECT_EQ(TextOrNull(appFromUnicode(TEXT("q"))), u"q");

	TCHAR Wide[8];
	// Bytes from 0x80 up must widen without their sign: 0xE9 has to become 0x00E9, not 0xFFE9.
	EXPECT_EQ(TextOrNull(unixToUNICODE(Wide, "\xE9\x80\xFF")), u"\u00E9\u0080\u00FF");
	EXPECT_EQ(TextOrNull(unixToUNICODE(Wide, nullptr)), u"");
	ANSICHAR Ansi[8];
	// This conversion keeps the low byte, so U+0141 turns into 0x41, the letter A, where appToAnsi
	// would give 0x7F.
	EXPECT_EQ(std::string(unixToANSI(Ansi, TEXT("\u00E9\u0141z"))), "\xE9\x41z"); // low bytes
	EXPECT_EQ(std::string(unixToANSI(Ansi, nullptr)), "");
	// Sizes are in bytes and include the terminator: 3 + 1 = 4 here, and (3 + 1) * 2 = 8 for the
	// wide form. Null counts as an empty text.
	EXPECT_EQ(unixGetSizeANSI(TEXT("abc")), 4);
	EXPECT_EQ(unixGetSizeANSI(nullptr), 1);
	EXPECT_EQ(unixGetSizeUNICODE("abc"), 8);
	EXPECT_EQ(unixGetSizeUNICODE(nullptr), 2);

	// The caller owns this block and releases it with free, so the routine must keep allocating in
	// a way that free accepts.
	TCHAR* Heap = unixANSIToUNICODE("h\xE9");
	ASSERT_NE(Heap, nullptr);
	EXPECT_EQ(TextOrNull(Heap), u"h\u00E9");
	free(Heap);

	EXPECT_TRUE(appIsPureAnsi(TEXT("abc\u00FF")));
	EXPECT_FALSE(appIsPureAnsi(TEXT("abc\u0100")));
	EXPECT_TRUE(appIsPureAnsi(TEXT("")));
}

TEST(WideChar, ConversionBufferLimits)
{
	const FText Long(3000, 'x');
	// Rotating buffer: at most 1023 characters.
	EXPECT_EQ(strlen(appToAnsi(Long.c_str())), 1023u);
	EXPECT_EQ(appStrlen(appFromAnsi(std::string(3000, 'y').c_str())), 1023);
	// No buffer and a small count: the count still applies.
	EXPECT_EQ(strlen(appToAnsi(Long.c_str(), nullptr, 10)), 9u);

	// A caller's buffer: at most Count - 1 characters, also for 1024.
	std::vector<ANSICHAR> Ansi(2000, '#');
	appToAnsi(Long.c_str(), Ansi.data(), 1024);
	EXPECT_EQ(strlen(Ansi.data()), 1023u);
	// The terminator is at index 1023, so index 1024 is the first one the call must not touch.
	EXPECT_EQ(Ansi[1024], '#');
	appToAnsi(Long.c_str(), Ansi.data(), 5);
	EXPECT_EQ(std::string(Ansi.data()), "xxxx");
	// The mark is set again because the call before left an "x" here, which would hide whether a
	// count of 0 writes anything.
	Ansi[0] = '#';
	EXPECT_EQ(appToAnsi(Long.c_str(), Ansi.data(), 0), Ansi.data());
	EXPECT_EQ(Ansi[0], '#');

	TCHAR Wide[4];
	EXPECT_EQ(TextOrNull(appFromAnsi("abcdef", Wide, 4)), u"abc");
}

TEST(WideChar, RotatingBuffersCycleEvery256Calls)
{
	std::set<TCHAR*> Seen;
	TCHAR* First = appStaticString1024();
	Seen.insert(First);
	// Counting starts at 1 because First is already in the set. The test doesn't care where in the
	// cycle it begins, so earlier users of the buffers can't upset it.
	for (INT i = 1; i < 256; i++)
		Seen.insert(appStaticString1024());
	EXPECT_EQ(Seen.size(), 256u);
	TCHAR* Next = appStaticString1024(); // the 257th
	// A text in a rotating buffer is therefore good for 255 further calls at most; the 256th hands
	// the same memory out again.
	EXPECT_EQ(Next, First);
	EXPECT_EQ(Next[0], 0);
	// The 8-bit form takes its turn from the same buffers.
	ANSICHAR* Ansi = appAnsiStaticString1024();
	EXPECT_TRUE(Seen.count(reinterpret_cast<TCHAR*>(Ansi)));
	EXPECT_EQ(Ansi[0], 0);
}

/*-----------------------------------------------------------------------------
    8-bit routines and start-up.
-----------------------------------------------------------------------------*/

TEST(WideChar, AnsiCaseRoutinesUseTheFixedTable)
{
	// These routines return a difference, not -1 or 1, and take it from the bytes as written: 99 -
	// 68 = 31.
	EXPECT_EQ(ZrWide::stricmp("abc", "ABD"), 'c' - 'D');
	EXPECT_EQ(ZrWide::stricmp("abc", "ABC"), 0);
	EXPECT_EQ(ZrWide::stricmp("\xE9t\xE9", "\xC9T\xC9"), 0);
	EXPECT_EQ(ZrWide::stricmp("ab", "abc"), -'c');
	// As a signed char 0xE9 is -23, so the result is -23 - 97 = -120 and accented letters sort
	// before plain ones.
	EXPECT_EQ(ZrWide::stricmp("\xE9", "a"), INT(SBYTE(0xE9)) - 'a'); // bytes as signed chars
	EXPECT_EQ(ZrWide::strnicmp("abcX", "ABCy", 3), 0);
	EXPECT_NE(ZrWide::strnicmp("abcX", "ABCy", 4), 0);
	char Up[] = "ab\xE9\xFF\xF7z";
	EXPECT_EQ(std::string(ZrWide::strupr(Up)), "AB\xC9\xFF\xF7Z");
	char Low[] = "AB\xC9\xDF\xD7Z";
	EXPECT_EQ(std::string(ZrWide::strlwr(Low)), "ab\xE9\xDF\xD7z");
}

TEST(WideChar, DetectUnicodeKeepsTheCLocale)
{
	// Both flags are globals that other code in the process reads, so they are put back at the
	// end. The checks in between are non-fatal and can't skip that step.
	const UBOOL SavedUnicode = GUnicode, SavedOS = GUnicodeOS;
	{
		FLogCapture Capture;
		// A value inherited from the shell running the tests would otherwise decide the outcome of
		// this first run.
		unsetenv("ZARNAK_UNICODE");
		GUnicode = GUnicodeOS = 0;
		unixDetectUNICODE();
		EXPECT_EQ(GUnicode, 0u);
		EXPECT_EQ(GUnicodeOS, 0u);
		EXPECT_EQ(Capture.Lines(), (std::vector<FText>{u"Log: No locale detection on Linux: 8-bit text converts byte "
		                                               u"for byte and case comes from built-in tables.",
		                                               u"Log: Your locale: [Unknown].\n"}));
	}
	{
		FLogCapture Capture;
		setenv("ZARNAK_UNICODE", "", 1);
		// Both flags are still 0 from the first run, so the ones checked below must come from this
		// call.
		unixDetectUNICODE();
		unsetenv("ZARNAK_UNICODE");
		EXPECT_EQ(GUnicode, 1u);
		EXPECT_EQ(GUnicodeOS, 1u);
		EXPECT_EQ(Capture.Lines(),
		          (std::vector<FText>{u"Log: Your locale: [Unknown].\n", u"Log: Enabled UNICODE support."}));
	}
	// A null locale argument only queries the current setting and changes nothing.
	EXPECT_STREQ(setlocale(LC_CTYPE, nullptr), "C");
	GUnicode = SavedUnicode;
	GUnicodeOS = SavedOS;
}

TEST(WideChar, UnicodeStrToStdout)
{
	testing::internal::CaptureStdout();
	ZrWide::unicode_str_to_stdout(TEXT("ab\u0141"));
	ZrWide::unicode_str_to_stdout(nullptr);
	// Captured output is read back from where stdout was redirected, so text still held in the
	// stdio buffer has to be pushed out first.
	fflush(stdout);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "UNICODE str: abA\nUNICODE str: (null)\n");
}
