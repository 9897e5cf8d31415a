/*
 * Tests the UTF-16 text formatter wvsnprintf and the front ends built on it. The static_asserts
 * pin at compile time which argument kind a C++ type gets and which formats fit a list of kinds.
 * The lower-level run-time cases go through Format, which hands hand-tagged FFormatArg values to
 * wvsnprintf and returns the text. The front-end cases pass plain C++ values and leave the tagging
 * to the templates. Cases that print capture stdout, and the wprintf case also switches the global
 * GUnicodeOS and puts it back.
 */
#include "ZrChar.h"
#include "ZrFormat.h"
#include "ZrLogHook.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using ZrTest::FLogCapture;

#include <climits>
#include <string>
#include <vector>

namespace
{
using FText = std::u16string;

// Count is the buffer size in characters with the terminator included. It has to be at least 1,
// because the result is read up to a null that wvsnprintf must write; the zero count is therefore
// tested by a direct call below.
FText Format(const TCHAR* Fmt, std::vector<FFormatArg> Args, INT Count = 1024)
{
	// The 'z' fill leaves no null in the buffer by chance, so the text ends only where the
	// formatter ended it.
	std::vector<TCHAR> Buf(Count > 0 ? Count : 1, 'z');
	const INT Num = wvsnprintf(Buf.data(), Count, Fmt, FFormatArgs{Args.data(), INT(Args.size())});
	EXPECT_EQ(Num, INT(FText(Buf.data()).size()));
	return FText(Buf.data());
}

FFormatArg I(INT V)
{
	return FFormatArg::MakeInt32(V);
}
FFormatArg Q(SQWORD V)
{
	return FFormatArg::MakeInt64(V);
}
FFormatArg D(DOUBLE V)
{
	return FFormatArg::MakeDouble(V);
}
FFormatArg TextArg(const TCHAR* V)
{
	return FFormatArg::MakeText(V);
}

// An unscoped enum with small values is passed as Int32, so Green prints as 7 under %d.
enum EColour
{
	Red,
	Green = 7
};
// The underlying type is 64 bits wide, and the value 2^40 would be lost in a 32-bit argument.
enum class EWide : QWORD
{
	Big = 1ull << 40
};
} // namespace

/*-----------------------------------------------------------------------------
    Compile-time checks (these lines compile only because they hold).
-----------------------------------------------------------------------------*/

namespace
{
using ZrFormat::TArgKind;
// Signedness is not part of the kind: INT and DWORD are both Int32, and the conversion letter
// decides how the bits are read.
static_assert(TArgKind<INT>::Kind == EFormatArgKind::Int32);
static_assert(TArgKind<DWORD>::Kind == EFormatArgKind::Int32);
static_assert(TArgKind<bool>::Kind == EFormatArgKind::Int32);
static_assert(TArgKind<TCHAR>::Kind == EFormatArgKind::Int32);
static_assert(TArgKind<EColour>::Kind == EFormatArgKind::Int32);
static_assert(TArgKind<EWide>::Kind == EFormatArgKind::Int64);
static_assert(TArgKind<QWORD>::Kind == EFormatArgKind::Int64);
static_assert(TArgKind<SQWORD>::Kind == EFormatArgKind::Int64);
static_assert(TArgKind<FLOAT>::Kind == EFormatArgKind::Double);
static_assert(TArgKind<const TCHAR*>::Kind == EFormatArgKind::Text);
static_assert(TArgKind<TCHAR[8]>::Kind == EFormatArgKind::Text);
static_assert(TArgKind<std::nullptr_t>::Kind == EFormatArgKind::Text);
// These types have no kind. A string object has to be passed as its character pointer, as
// CheckedFrontEnds does with Long.c_str().
static_assert(!TArgKind<const ANSICHAR*>::Valid);
static_assert(!TArgKind<ANSICHAR[4]>::Valid);
static_assert(!TArgKind<void*>::Valid);
static_assert(!TArgKind<long double>::Valid);
static_assert(!TArgKind<std::u16string>::Valid);

constexpr EFormatArgKind KI[] = {EFormatArgKind::Int32};
constexpr EFormatArgKind KS[] = {EFormatArgKind::Text, EFormatArgKind::Int32};
constexpr EFormatArgKind KQ[] = {EFormatArgKind::Int64};
// A match needs the same number of conversions as kinds, in the same order. "%%" uses up no kind,
// a leftover kind fails ("plain"), and so does a format that ends inside a conversion ("50%").
static_assert(ZrFormat::FormatMatches(u"%d", KI, 1));
static_assert(ZrFormat::FormatMatches(u"%5.2x%%", KI, 1));
static_assert(!ZrFormat::FormatMatches(u"%d %d", KI, 1));
static_assert(!ZrFormat::FormatMatches(u"plain", KI, 1));
static_assert(!ZrFormat::FormatMatches(u"%s", KI, 1));
static_assert(!ZrFormat::FormatMatches(u"%q", nullptr, 0));
static_assert(!ZrFormat::FormatMatches(u"50%", nullptr, 0));
static_assert(ZrFormat::FormatMatches(u"%s=%i", KS, 2));
static_assert(!ZrFormat::FormatMatches(u"%i=%s", KS, 2));
// The I64 prefix goes only with Int64, and a plain %d does not accept an Int64 either, so nothing
// is narrowed silently.
static_assert(ZrFormat::FormatMatches(u"%I64u", KQ, 1));
static_assert(!ZrFormat::FormatMatches(u"%I64q", KQ, 1));
static_assert(!ZrFormat::FormatMatches(u"%d", KQ, 1));
static_assert(ZrFormat::FormatMatches(nullptr, nullptr, 0));
// A literal format is checked when the front end is called.
[[maybe_unused]] constexpr TFormatString<INT, const TCHAR*> Checked(u"%d %s");
// The l in %ld does not widen the argument: it still takes an Int32, as %c does.
constexpr EFormatArgKind KII[] = {EFormatArgKind::Int32, EFormatArgKind::Int32};
static_assert(ZrFormat::FormatMatches(u"% 3d %ld", KII, 2));
static_assert(ZrFormat::FormatMatches(u"%c%c", KII, 2));
} // namespace

/*-----------------------------------------------------------------------------
    wvsnprintf.
-----------------------------------------------------------------------------*/

TEST(Format, Conversions)
{
	// Some results differ from C printf. %s ignores width and precision, so "%.1s" of "abc" gives
	// all of "abc", and the 64-bit form ignores the width in "%8I64d". %c keeps the low 16 bits,
	// so 0x1263A prints as 0x263A. In "%6.1f" the value -2.25 lies exactly halfway and rounds to
	// the even digit, giving "-2.2" padded to six characters.
	struct
	{
		const TCHAR* Fmt;
		std::vector<FFormatArg> Args;
		FText Expected;
	} Cases[] = {
	    {TEXT("%5d"), {I(42)}, u"   42"},
	    {TEXT("%-5d|"), {I(42)}, u"42   |"},
	    {TEXT("%05d"), {I(-42)}, u"-0042"},
	    {TEXT("%d"), {I(INT_MIN)}, u"-2147483648"},
	    {TEXT("%i"), {I(7)}, u"7"},
	    {TEXT("%u"), {I(-1)}, u"4294967295"},
	    {TEXT("%x %X"), {I(255), I(255)}, u"ff FF"},
	    {TEXT("%.3d"), {I(5)}, u"005"},
	    {TEXT("%ld"), {I(-3)}, u"-3"},
	    {TEXT("% d"), {I(5)}, u" 5"},
	    {TEXT("a%  sb"), {TextArg(TEXT("X"))}, u"a  Xb"},
	    {TEXT("%-5s|"), {TextArg(TEXT("ab"))}, u"ab|"},
	    {TEXT("%.1s"), {TextArg(TEXT("abc"))}, u"abc"},
	    {TEXT("%s"), {TextArg(nullptr)}, u"(null)"},
	    {TEXT("%s"), {TextArg(TEXT("\u263A\u00E9"))}, u"\u263A\u00E9"},
	    {TEXT("100%%"), {}, u"100%"},
	    {TEXT("%c"), {I(0x263A)}, u"\u263A"},
	    {TEXT("%c"), {I(0x1263A)}, u"\u263A"},
	    {TEXT("%f"), {D(1.5)}, u"1.500000"},
	    {TEXT("%.2f"), {D(3.14159)}, u"3.14"},
	    {TEXT("%6.1f"), {D(-2.25)}, u"  -2.2"},
	    {TEXT("%I64d"), {Q(5000000000ll)}, u"5000000000"},
	    {TEXT("%I64d"), {Q(INT64_MIN)}, u"-9223372036854775808"},
	    {TEXT("%I64i"), {Q(-5)}, u"-5"},
	    {TEXT("%I64u"), {Q(-1)}, u"18446744073709551615"},
	    {TEXT("%I64x %I64X"), {Q(0xABCDEF0123ll), Q(255)}, u"abcdef0123 FF"},
	    {TEXT("%8I64d|"), {Q(12)}, u"12|"}, // no width in the 64-bit form
	    {TEXT("%s=%i"), {TextArg(TEXT("Key")), I(3)}, u"Key=3"},
	};
	for (auto& C : Cases)
		EXPECT_EQ(Format(C.Fmt, C.Args), C.Expected) << std::string(appToAnsi(C.Fmt));
}

TEST(Format, CountAndNullFormat)
{
	// A count of 1 has room for the terminator alone, so the result is empty and the return value
	// 0.
	TCHAR Buf[8] = {'z', 'z'};
	EXPECT_EQ(wvsnprintf(Buf, 1, TEXT("abc"), FFormatArgs{}), 0);
	EXPECT_EQ(Buf[0], 0);
	Buf[0] = 'z';
	EXPECT_EQ(wvsnprintf(Buf, 8, nullptr, FFormatArgs{}), 0);
	EXPECT_EQ(Buf[0], 0);
	Buf[0] = 'z';
	// With a zero count or a null buffer there is nowhere to put even a terminator, so nothing is
	// written and the 'z' set above must survive.
	EXPECT_EQ(wvsnprintf(Buf, 0, TEXT("abc"), FFormatArgs{}), 0);
	EXPECT_EQ(wvsnprintf(nullptr, 8, TEXT("abc"), FFormatArgs{}), 0);
	EXPECT_EQ(Buf[0], 'z');
}

// Two separate limits apply. Count cuts the whole output, and each number conversion is cut by
// itself first: "%40d" of 1 would be 39 spaces and the digit, so after 29 characters only spaces
// are left, yet the "|" behind it still prints.
TEST(Format, OutputIsCutAtCountMinusOne)
{
	EXPECT_EQ(Format(TEXT("abcdef"), {}, 4), u"abc");
	EXPECT_EQ(Format(TEXT("%s"), {TextArg(TEXT("abcdef"))}, 4), u"abc");
	EXPECT_EQ(Format(TEXT("%d"), {I(123456)}, 4), u"123");
	EXPECT_EQ(Format(TEXT("ab%I64d"), {Q(123456)}, 4), u"ab1");
	// The conversion yields " 1", but with a count of 3 only its space fits after the "a".
	EXPECT_EQ(Format(TEXT("a%   d"), {I(1)}, 3), u"a ");
	// One number conversion yields at most 29 characters, a 64-bit one 59.
	EXPECT_EQ(Format(TEXT("%40d|"), {I(1)}), FText(29, ' ') + u"|");
	EXPECT_EQ(Format(TEXT("%f"), {D(1e300)}).size(), 29u);
	// The digits after the first seventeen are not zeros because 1e300 has no exact double; these
	// are the leading digits of the nearest one.
	EXPECT_EQ(Format(TEXT("%f"), {D(1e300)}), u"10000000000000000525047602552");
}

// A huge width or precision meets the same limit of 29 characters. Right-aligned, the 42 falls
// beyond the cut and only spaces remain; left-aligned, it comes first and is followed by 27
// spaces. With zero padding the sign leads, then 28 zeros.
TEST(Format, HugeWidthAndPrecisionAreHarmless)
{
	EXPECT_EQ(Format(TEXT("%999999999d"), {I(42)}), FText(29, ' '));
	EXPECT_EQ(Format(TEXT("%-999999999d|"), {I(42)}), u"42" + FText(27, ' ') + u"|");
	EXPECT_EQ(Format(TEXT("%.999999999d"), {I(42)}), FText(29, '0'));
	EXPECT_EQ(Format(TEXT("%.999999999f"), {D(0.5)}), u"0.5" + FText(26, '0'));
	EXPECT_EQ(Format(TEXT("%0999999999d"), {I(-1)}), u"-" + FText(28, '0'));
}

TEST(Format, UnknownConversionIsReportedAndSkipped)
{
	// Only the text up to and including the unknown character is dropped, and printing goes on
	// behind it. In "%+d" that character is '+', so the 'd' prints as plain text; in "x%I64q" it
	// is 'I', which leaves "64q". A specifier that runs into the end of the format prints nothing.
	struct
	{
		const TCHAR* Fmt;
		FText Expected;
		FText Stdout;
	} Cases[] = {
	    {TEXT("a%qb"), u"ab", u"UNICODE str: a%qb\n"},       {TEXT("%+d"), u"d", u"UNICODE str: %+d\n"},
	    {TEXT("x%I64q"), u"x64q", u"UNICODE str: x%I64q\n"}, {TEXT("x%I6d"), u"x6d", u"UNICODE str: x%I6d\n"},
	    {TEXT("abc%"), u"abc", u"UNICODE str: abc%\n"},      {TEXT("abc%-5"), u"abc", u"UNICODE str: abc%-5\n"},
	};
	for (auto& C : Cases)
	{
		FLogCapture Capture;
		testing::internal::CaptureStdout();
		EXPECT_EQ(Format(C.Fmt, {I(1)}), C.Expected) << std::string(appToAnsi(C.Fmt));
		fflush(stdout);
		const std::string Out = testing::internal::GetCapturedStdout();
		EXPECT_EQ(FText(appFromAnsi(Out.c_str())), C.Stdout);
		// The log gets one fixed line, while stdout gets the whole format and not just the bad
		// specifier.
		EXPECT_EQ(Capture.Lines(), std::vector<FText>{u"Log: Unknown percent in ZrUnix::wvsnprintf()."});
	}
	// A conversion specifier has at most 31 characters: '%', 28 zeros, '5' and 'd'
	// is one; with one zero more it is an unknown conversion at the 'd'.
	const FText Longest = u"%" + FText(28, '0') + u"5d";
	EXPECT_EQ(Format(Longest.c_str(), {I(1)}), u"00001");
	const FText TooLong = u"%" + FText(29, '0') + u"5d!";
	FLogCapture Capture;
	testing::internal::CaptureStdout();
	// The 'd' is swallowed with the overlong specifier, so only the "!" behind it is printed.
	EXPECT_EQ(Format(TooLong.c_str(), {I(1)}), u"!");
	fflush(stdout);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "UNICODE str: " + std::string(appToAnsi(TooLong.c_str())) + "\n");
	EXPECT_EQ(Capture.Lines().size(), 1u);
}

TEST(Format, MissingOrMismatchedArgumentsPrintNothing)
{
	EXPECT_EQ(Format(TEXT("[%d]"), {}), u"[]");
	EXPECT_EQ(Format(TEXT("[%s]"), {I(5)}), u"[]");
	// A mismatched argument is still used up: %d consumes "x" and prints nothing, so %s gets "y".
	EXPECT_EQ(Format(TEXT("[%d][%s]"), {TextArg(TEXT("x")), TextArg(TEXT("y"))}), u"[][y]");
	// Kinds must match exactly in both directions; an Int32 is not widened for %I64d, nor an Int64
	// narrowed for %d.
	EXPECT_EQ(Format(TEXT("[%I64d]"), {I(5)}), u"[]");
	EXPECT_EQ(Format(TEXT("[%d]"), {Q(5)}), u"[]");
	EXPECT_EQ(Format(TEXT("[%f]"), {I(5)}), u"[]");
	TCHAR Buf[8];
	// A null argument list counts as empty even when its count says 5.
	EXPECT_EQ(wvsnprintf(Buf, 8, TEXT("%d%s"), FFormatArgs{nullptr, 5}), 0);
}

/*-----------------------------------------------------------------------------
    Front ends.
-----------------------------------------------------------------------------*/

TEST(Format, CheckedFrontEnds)
{
	TCHAR Buf[1024];
	const TCHAR* Name = TEXT("Speed");
	TCHAR Array[] = u"arr";
	EXPECT_EQ(appSprintf(Buf, TEXT("%s=%i"), Name, 3), 7);
	EXPECT_EQ(FText(Buf), u"Speed=3");
	// A bare nullptr counts as text and prints "(null)", which makes 3 + 1 + 3 + 1 + 6 = 14
	// characters.
	EXPECT_EQ(appSprintf(Buf, TEXT("%s %s %s"), Array, TEXT("lit"), nullptr), 14);
	EXPECT_EQ(FText(Buf), u"arr lit (null)");
	EXPECT_EQ(appSprintf(Buf, TEXT("%d %u %c %d"), true, DWORD(0xFFFFFFFF), TCHAR(0x263A), Green), 16);
	EXPECT_EQ(FText(Buf), u"1 4294967295 \u263A 7");
	EXPECT_EQ(appSprintf(Buf, TEXT("%c"), 'A'), 1);
	EXPECT_EQ(Buf[0], 'A');
	// Sign extension of this character would have left 0xFFE9 after the cut to 16 bits.
	EXPECT_EQ(appSprintf(Buf, TEXT("%c"), ANSICHAR(0xE9)), 1);
	EXPECT_EQ(Buf[0], 0xE9); // 8-bit characters widen unsigned
	// 2^40 has 13 decimal and 11 hexadecimal digits, which with the space makes 25.
	EXPECT_EQ(appSprintf(Buf, TEXT("%I64u %I64x"), QWORD(1) << 40, EWide::Big), 25);
	EXPECT_EQ(FText(Buf), u"1099511627776 10000000000");
	EXPECT_EQ(appSprintf(Buf, TEXT("%.1f %.1f"), 0.25f, 2.5), 7);
	EXPECT_EQ(FText(Buf), u"0.2 2.5");
	EXPECT_EQ(appSprintf(Buf, TEXT("none")), 4);

	// The return value is the number of characters written. C snprintf would return 6 here, the
	// length of the uncut text.
	EXPECT_EQ(appSnprintf(Buf, 4, TEXT("%d"), 123456), 3);
	EXPECT_EQ(FText(Buf), u"123");
	EXPECT_EQ(appFormatTo(Buf, 6, TEXT("%s!"), TEXT("hello")), 5);
	EXPECT_EQ(FText(Buf), u"hello");

	// appSprintf writes at most 1023 characters.
	std::vector<TCHAR> Big(2000, 'z');
	const FText Long(1500, 'x');
	// appSprintf is given no buffer size and applies its own limit, so a destination needs room
	// for 1024 characters. The untouched 'z' at 1024 shows that nothing is written behind the
	// terminator.
	EXPECT_EQ(appSprintf(Big.data(), TEXT("%s"), Long.c_str()), 1023);
	EXPECT_EQ(Big[1023], 0);
	EXPECT_EQ(Big[1024], 'z');

	// The pieces later wrappers reuse.
	constexpr TFormatString<INT> Fmt(u"<%d>");
	const TFormatArgPack<INT> Pack(9);
	EXPECT_EQ(wvsnprintf(Buf, 16, Fmt.Text(), Pack.View()), 3);
	EXPECT_EQ(FText(Buf), u"<9>");
}

TEST(Format, RunTimeCheckedFormats)
{
	// Each format is checked against one text and one Int32 at the time of the call. If it does
	// not fit, the format itself is copied out unformatted, so the caller still gets readable
	// text.
	struct
	{
		const TCHAR* Fmt;
		FText Expected;
	} Cases[] = {
	    {TEXT("%s has %i points (100%%)"), u"Bob has 3 points (100%)"},
	    {TEXT("%i points"), u"%i points"}, // kinds in the wrong order
	    {TEXT("%s only"), u"%s only"},     // too few conversions
	    {TEXT("%s %i %s"), u"%s %i %s"},   // too many
	    {TEXT("%s %q %i"), u"%s %q %i"},   // unknown conversion
	    {TEXT("%s %I64d"), u"%s %I64d"},   // wrong kind
	    {TEXT("50% %s %i"), u"50% %s %i"}, // "% %" prints '%', leaving only %i
	    {TEXT("%-10s|%5i"), u"Bob|    3"},
	};
	for (auto& C : Cases)
	{
		TCHAR Buf[64];
		FLogCapture Capture;
		const INT Num = appFormatChecked(Buf, ARRAY_COUNT(Buf), C.Fmt, TEXT("Bob"), 3);
		EXPECT_EQ(FText(Buf), C.Expected) << std::string(appToAnsi(C.Fmt));
		EXPECT_EQ(Num, INT(C.Expected.size()));
		// A rejected format is not logged, not even the one with the unknown %q.
		EXPECT_TRUE(Capture.Lines().empty());
	}
	TCHAR Small[5];
	// The copied format obeys the buffer size too: "%d %d" is cut to four characters.
	EXPECT_EQ(appFormatChecked(Small, 5, TEXT("%d %d"), 1), 4);
	EXPECT_EQ(FText(Small), u"%d %");
	EXPECT_EQ(appFormatChecked(Small, 5, TEXT("%d%d"), 12, 345), 4);
	EXPECT_EQ(FText(Small), u"1234");
	// A null format fits an empty argument list and gives an empty string.
	EXPECT_EQ(appFormatChecked(Small, 5, nullptr), 0);
	EXPECT_EQ(FText(Small), u"");
	EXPECT_EQ(appFormatChecked(Small, 5, TEXT("ab")), 2);
}

TEST(Format, WprintfWritesNarrowOrWideText)
{
	const UBOOL Saved = GUnicodeOS;
	GUnicodeOS = 0;
	testing::internal::CaptureStdout();
	// In narrow mode each character becomes one byte: the euro sign, above 0xFF, turns into 0x7F,
	// while 0xE9 stays as it is. The result counts characters, five with the newline.
	EXPECT_EQ(ZrWide::wprintf(TEXT("%s=%d\n"), TEXT("\u20AC\u00E9"), 5), 5);
	fflush(stdout);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "\x7F\xE9=5\n");

	GUnicodeOS = 1;
	testing::internal::CaptureStdout();
	EXPECT_EQ(ZrWide::wprintf(TEXT("\u263A%d"), 1), 2);
	fflush(stdout);
	const std::string Wide = testing::internal::GetCapturedStdout();
	// Wide mode writes the 16-bit units low byte first and without a terminator. The length 4 is
	// passed because the expected bytes contain a null.
	EXPECT_EQ(Wide, std::string("\x3A\x26\x31\x00", 4));
	GUnicodeOS = Saved;
}
