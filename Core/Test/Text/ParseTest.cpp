/*
 * Feeds the text parsers tables of inputs and compares the return value, the output and, where a
 * parser advances the caller's stream pointer, the text that is left. Where a missing key is
 * tested, the output starts from a marker value, so not written differs from written as zero. The
 * boolean test changes a global word and sets it back to null, and the name test needs its own
 * name to be absent from the name table at the start.
 */
#include "TestSupport.h"
#include "ZrGuid.h"
#include "ZrName.h"
#include "ZrParse.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{
using FText = std::u16string;

using ZrTest::Narrow;

TEST(ParseTest, StringValues)
{
	struct FCase
	{
		const TCHAR* Stream;
		const TCHAR* Match;
		// With null, a space, comma, tab or carriage return ends an unquoted value. A space given
		// here no longer ends it, but a comma still does: NAME=a b,c gives a b.
		const TCHAR* Ignore;
		// Counts the terminator, so 4 cuts abcdef to abc, and it must not exceed the size of
		// Buffer.
		INT Size;
		UBOOL Found;
		const char16_t* Value;
	};
	// A key matches in either case but not straight after a letter: in AB=1 B=2 the search goes
	// past AB= to the later B=. In quotes, a backslash escapes a quote or another backslash, while
	// backslash n stays two characters. Without a closing quote the value runs to the end.
	const FCase Cases[] = {
	    {TEXT("XLOG=1"), TEXT("LOG="), nullptr, 64, 0, u"untouched"},
	    {TEXT("x LOG=1"), TEXT("LOG="), nullptr, 64, 1, u"1"},
	    {TEXT("log=abc"), TEXT("LOG="), nullptr, 64, 1, u"abc"},
	    {TEXT("NAME=a b,c"), TEXT("NAME="), nullptr, 64, 1, u"a"},
	    {TEXT("NAME=a b,c"), TEXT("NAME="), TEXT(" "), 64, 1, u"a b"},
	    {TEXT("NAME=a,b c"), TEXT("NAME="), TEXT(" "), 64, 1, u"a"},
	    {TEXT("NAME=a\tb"), TEXT("NAME="), nullptr, 64, 1, u"a"},
	    {TEXT("NAME=a\r\nb"), TEXT("NAME="), nullptr, 64, 1, u"a"},
	    {TEXT("N=\"say \\\"hi\\\" \\\\ \\n\" rest"), TEXT("N="), nullptr, 64, 1, u"say \"hi\" \\ \\n"},
	    {TEXT("N=\"a b\"c\" d"), TEXT("N="), nullptr, 64, 1, u"a b"},
	    {TEXT("N=\"open"), TEXT("N="), nullptr, 64, 1, u"open"},
	    {TEXT("N=\"abcdef\""), TEXT("N="), nullptr, 4, 1, u"abc"},
	    {TEXT("N=abcdef"), TEXT("N="), nullptr, 4, 1, u"abc"},
	    {TEXT("N="), TEXT("N="), nullptr, 64, 1, u""},
	    {TEXT("A=1 B=2"), TEXT("b="), nullptr, 64, 1, u"2"},
	    {TEXT("AB=1 B=2"), TEXT("B="), nullptr, 64, 1, u"2"},
	};
	for (const FCase& C : Cases)
	{
		TCHAR Buffer[64];
		appStrcpy(Buffer, TEXT("untouched"));
		EXPECT_EQ(Parse(C.Stream, C.Match, Buffer, C.Size, C.Ignore), C.Found) << Narrow(C.Stream);
		EXPECT_EQ(FText(Buffer), C.Value) << Narrow(C.Stream);
	}

	FString S(TEXT("keep"));
	EXPECT_FALSE(Parse(TEXT("A=1"), TEXT("B="), S));
	EXPECT_EQ(FText(*S), u"keep");
	EXPECT_TRUE(Parse(TEXT("A=1 B=two"), TEXT("B="), S));
	EXPECT_EQ(FText(*S), u"two");
}

TEST(ParseTest, Numbers)
{
	INT I = -7;
	EXPECT_FALSE(Parse(TEXT("X=1"), TEXT("Y="), I));
	EXPECT_EQ(I, -7);
	EXPECT_TRUE(Parse(TEXT("Y= -42z"), TEXT("Y="), I));
	EXPECT_EQ(I, -42);
	// A key with no digits behind it still counts as found and writes 0, unlike the BYTE and SWORD
	// forms below.
	EXPECT_TRUE(Parse(TEXT("Y=x"), TEXT("Y="), I));
	EXPECT_EQ(I, 0);

	FLOAT F = 0;
	EXPECT_TRUE(Parse(TEXT("MAXFPS=62.5"), TEXT("maxfps="), F));
	EXPECT_EQ(F, 62.5f);

	DWORD D = 0;
	EXPECT_TRUE(Parse(TEXT("D=4000000000"), TEXT("D="), D));
	EXPECT_EQ(D, 4000000000u);
}

TEST(ParseTest, SmallIntegers)
{
	struct FCase
	{
		const TCHAR* Stream;
		UBOOL Result;
		BYTE Byte;
	};
	// The value keeps its low 8 bits, so 257 gives 1 and -1 gives 255. The rows fit a result that
	// is true when the value is not zero or a digit directly follows the key: N=0 succeeds, N= 0
	// fails. A failed conversion still writes 0; a missing key writes nothing.
	const FCase Cases[] = {
	    {TEXT("N=0"), 1, 0},    {TEXT("N=x"), 0, 0},  {TEXT("N=256"), 1, 0}, {TEXT("N=257"), 1, 1},
	    {TEXT("N=-1"), 1, 255}, {TEXT("N= 5"), 1, 5}, {TEXT("N= 0"), 0, 0},  {TEXT("N=200"), 1, 200},
	};
	for (const FCase& C : Cases)
	{
		BYTE B = 99;
		EXPECT_EQ(Parse(C.Stream, TEXT("N="), B), C.Result) << Narrow(C.Stream);
		EXPECT_EQ(B, C.Byte) << Narrow(C.Stream);
	}
	BYTE Missing = 99;
	EXPECT_FALSE(Parse(TEXT("M=1"), TEXT("N="), Missing));
	EXPECT_EQ(Missing, 99);

	SBYTE S = 0;
	EXPECT_TRUE(Parse(TEXT("N=200"), TEXT("N="), S));
	EXPECT_EQ(S, -56);
	_WORD W = 0;
	EXPECT_TRUE(Parse(TEXT("N=65536"), TEXT("N="), W));
	EXPECT_EQ(W, 0);
	EXPECT_TRUE(Parse(TEXT("N=65537"), TEXT("N="), W));
	EXPECT_EQ(W, 1);
	SWORD SW = 0;
	EXPECT_TRUE(Parse(TEXT("N=40000"), TEXT("N="), SW));
	EXPECT_EQ(SW, SWORD(40000 - 65536));
	EXPECT_FALSE(Parse(TEXT("N=abc"), TEXT("N="), SW));
	EXPECT_EQ(SW, 0);
}

TEST(ParseTest, SixtyFourBit)
{
	struct FCase
	{
		const TCHAR* Stream;
		SQWORD Value;
	};
	// Finding the key is enough for a true result, so text without digits gives 0. Values are
	// taken modulo 2 to the 64th: 18446744073709551615 has all bits set and reads as -1 when
	// signed.
	const FCase Cases[] = {
	    {TEXT("Q=123456789012"), 123456789012ll},
	    {TEXT("Q=-9223372036854775808"), LLONG_MIN},
	    {TEXT("Q=18446744073709551615"), -1},
	    {TEXT("Q=18446744073709551616"), 0}, // wraps
	    {TEXT("Q=x"), 0},
	    {TEXT("Q=-"), 0},
	    {TEXT("Q=12ab"), 12},
	    {TEXT("Q=\"77\""), 77},
	};
	for (const FCase& C : Cases)
	{
		SQWORD V = 5;
		EXPECT_TRUE(Parse(C.Stream, TEXT("Q="), V));
		EXPECT_EQ(V, C.Value) << Narrow(C.Stream);
	}
	QWORD U = 0;
	EXPECT_TRUE(Parse(TEXT("Q=18446744073709551615"), TEXT("Q="), U));
	EXPECT_EQ(U, ~0ull);
	U = 3;
	EXPECT_FALSE(Parse(TEXT("R=1"), TEXT("Q="), U));
	EXPECT_EQ(U, 3u);
}

TEST(ParseTest, Booleans)
{
	struct FCase
	{
		const TCHAR* Stream;
		UBOOL Found;
		UBOOL Value;
	};
	// The whole word must match, so truer gives 0. Words that do not mean true are still found and
	// write 0; a missing key keeps the 7.
	const FCase Cases[] = {
	    {TEXT("B=yes"), 1, 0}, {TEXT("B=ON"), 1, 1},    {TEXT("B=true"), 1, 1},
	    {TEXT("B=1"), 1, 1},   {TEXT("B=0"), 1, 0},     {TEXT("B=Vrai"), 1, 0},
	    {TEXT("C=1"), 0, 7},   {TEXT("B=truer"), 1, 0}, {TEXT("B=\"On\""), 1, 1},
	};
	for (const FCase& C : Cases)
	{
		UBOOL V = 7;
		EXPECT_EQ(ParseUBOOL(C.Stream, TEXT("B="), V), C.Found) << Narrow(C.Stream);
		EXPECT_EQ(V, C.Value) << Narrow(C.Stream);
	}
	// Adds one more word for true, compared without case. It is cleared below because the table
	// above expects Vrai to give 0 while it is unset.
	GParseTrueWord = TEXT("Vrai");
	UBOOL V = 0;
	EXPECT_TRUE(ParseUBOOL(TEXT("B=VRAI"), TEXT("B="), V));
	EXPECT_TRUE(V);
	GParseTrueWord = nullptr;
}

TEST(ParseTest, Names)
{
	struct FCase
	{
		const TCHAR* Stream;
		UBOOL Found;
		const char16_t* Value;
	};
	// 70 letters: a name keeps the first 63.
	const FText Long(70, u'q');
	// Must outlive Cases, because the last row keeps a pointer into its buffer.
	const FText LongStream = u"N=" + Long;
	// Names keep the spelling they were first made with: the quoted one is
	// this test's own.
	const FCase Cases[] = {
	    {TEXT("N=Gadget"), 1, u"Gadget"},
	    {TEXT("x n=Fresh_Parse_Name rest"), 1, u"Fresh_Parse_Name"},
	    {TEXT("N=\"Two Parsed Words\""), 1, u"Two Parsed Words"},
	    {TEXT("N="), 1, u"None"},
	    {TEXT("XN=Gadget"), 0, u"Kept"},
	    {TEXT("M=Gadget"), 0, u"Kept"},
	    {LongStream.c_str(), 1, nullptr},
	};
	// A new name is added to the table.
	ASSERT_EQ(FName(TEXT("Fresh_Parse_Name"), FNAME_FindOnly), FName(NAME_None));
	for (const FCase& C : Cases)
	{
		FName Name(TEXT("Kept"));
		EXPECT_EQ(Parse(C.Stream, TEXT("N="), Name), C.Found) << Narrow(C.Stream);
		const FText Expected = C.Value ? FText(C.Value) : Long.substr(0, NAME_SIZE - 1);
		EXPECT_EQ(FText(*Name), Expected) << Narrow(C.Stream);
	}
	// Parsing the name above added it, and this find-only lookup reaches it in another case.
	EXPECT_NE(FName(TEXT("FRESH_PARSE_NAME"), FNAME_FindOnly), FName(NAME_None));
}

TEST(ParseTest, Guids)
{
	struct FCase
	{
		const TCHAR* Stream;
		UBOOL Found;
		FGuid Value;
	};
	const FGuid Kept(1, 2, 3, 4);
	// The 32 characters are read as four groups of eight. In the row with zz they are 12zz5678,
	// ABCDEF01, 000000g0 and 00000001, which give 0x12, 0xABCDEF01, 0 and 1.
	const FCase Cases[] = {
	    {TEXT("G=0123456789ABCDEFfedcba9876543210"), 1, FGuid(0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210)},
	    {TEXT("x g=FFFFFFFF000000010000000200000003 y"), 1, FGuid(0xFFFFFFFF, 1, 2, 3)},
	    // 31 or 33 characters: found, and zero.
	    {TEXT("G=0123456789ABCDEF0123456789ABCDE"), 1, FGuid()},
	    {TEXT("G=0123456789ABCDEF0123456789ABCDEF0"), 1, FGuid()},
	    {TEXT("G="), 1, FGuid()},
	    // A group stops at its first non-hexadecimal character.
	    {TEXT("G=12zz5678ABCDEF01000000g000000001"), 1, FGuid(0x12, 0xABCDEF01, 0, 1)},
	    {TEXT("XG=0123456789ABCDEFfedcba9876543210"), 0, Kept},
	    {TEXT("H=0123456789ABCDEFfedcba9876543210"), 0, Kept},
	};
	for (const FCase& C : Cases)
	{
		FGuid Guid = Kept;
		EXPECT_EQ(Parse(C.Stream, TEXT("G="), Guid), C.Found) << Narrow(C.Stream);
		EXPECT_EQ(Guid, C.Value) << Narrow(C.Stream) << " " << std::hex << Guid.A << " " << Guid.B << " " << Guid.C
		                         << " " << Guid.D;
	}
	// The text form reads back.
	const FGuid Some(0xDEADBEEF, 0x00C0FFEE, 0x12345678, 0x9ABCDEF0);
	FGuid Back;
	// The second field begins with zeros. Without padding to eight digits the text would have 30
	// characters and would read back as a zero guid.
	EXPECT_TRUE(Parse(*(FString(TEXT("G=")) + Some.String()), TEXT("G="), Back));
	EXPECT_EQ(Back, Some);
}

TEST(ParseTest, Switches)
{
	struct FCase
	{
		const TCHAR* Stream;
		const TCHAR* Param;
		UBOOL Result;
	};
	// A dash or slash must stand directly before the word, but more letters may follow, so
	// -LOGFILE turns on LOG. An unmarked occurrence does not end the search, as x log -log shows.
	const FCase Cases[] = {
	    {TEXT("game -server"), TEXT("SERVER"), 1},
	    {TEXT("-server"), TEXT("SERVER"), 1},
	    {TEXT("server"), TEXT("SERVER"), 0},
	    {TEXT("game server"), TEXT("SERVER"), 0},
	    {TEXT("/log"), TEXT("LOG"), 1},
	    {TEXT("x -LOGFILE"), TEXT("LOG"), 1},
	    {TEXT(""), TEXT("LOG"), 0},
	    {TEXT("-"), TEXT("LOG"), 0},
	    {TEXT("a-b-log"), TEXT("LOG"), 1},
	    {TEXT("x --log"), TEXT("log"), 1},
	    {TEXT("x -xlog"), TEXT("log"), 0},
	    {TEXT("x log -log"), TEXT("log"), 1},
	};
	for (const FCase& C : Cases)
		EXPECT_EQ(ParseParam(C.Stream, C.Param), C.Result) << Narrow(C.Stream);
	EXPECT_FALSE(ParseParam(nullptr, TEXT("x")));
}

TEST(ParseTest, Commands)
{
	struct FCase
	{
		const TCHAR* Stream;
		const TCHAR* Word;
		UBOOL Result;
		const char16_t* Rest;
	};
	// A plain letter or digit after the word prevents a match, so GETALL and GET9 fail, while an
	// equals sign or an accented letter does not. Leading blanks are skipped even on failure,
	// which moves the stream to the word; on a match the blanks behind it go too.
	const FCase Cases[] = {
	    {TEXT("  GETALL x"), TEXT("GET"), 0, u"GETALL x"},
	    {TEXT("get  x"), TEXT("GET"), 1, u"x"},
	    {TEXT("\tget\t x"), TEXT("GET"), 1, u"x"},
	    {TEXT("GET"), TEXT("get"), 1, u""},
	    {TEXT("GET=1"), TEXT("get"), 1, u"=1"},
	    {TEXT("GE"), TEXT("get"), 0, u"GE"},
	    {TEXT("SET x"), TEXT("get"), 0, u"SET x"},
	    {TEXT("GET9"), TEXT("get"), 0, u"GET9"},
	    {TEXT("GET\u00e9"), TEXT("get"), 1, u"\u00e9"},
	};
	for (const FCase& C : Cases)
	{
		const TCHAR* Stream = C.Stream;
		EXPECT_EQ(ParseCommand(&Stream, C.Word), C.Result) << Narrow(C.Stream);
		EXPECT_EQ(FText(Stream), C.Rest) << Narrow(C.Stream);
	}
}

TEST(ParseTest, Tokens)
{
	struct FCase
	{
		const TCHAR* Stream;
		UBOOL UseEscape;
		INT Size;
		UBOOL Result;
		const char16_t* Token;
		const char16_t* Rest;
	};
	// An empty quoted token is consumed yet returns 0, like the end of the text. When Size is too
	// small, the unquoted form throws the excess away, but the quoted form leaves it in the
	// stream: abcdef with size 4 leaves def and the closing quote for the next call.
	const FCase Cases[] = {
	    {TEXT("\"\" x"), 0, 64, 0, u"", u" x"},
	    {TEXT("  abc def"), 0, 64, 1, u"abc", u" def"},
	    {TEXT("a\nb c"), 0, 64, 1, u"a\nb", u" c"},
	    {TEXT("\"a b\" c"), 0, 64, 1, u"a b", u" c"},
	    {TEXT("\"a \\\"b\" c"), 1, 64, 1, u"a \"b", u" c"},
	    {TEXT("\"a \\\"b\" c"), 0, 64, 1, u"a \\", u"b\" c"},
	    {TEXT("\"ab\\"), 1, 64, 1, u"ab", u""},
	    {TEXT("\"open"), 0, 64, 1, u"open", u""},
	    {TEXT("abcdef x"), 0, 4, 1, u"abc", u" x"},
	    {TEXT("\"abcdef\" x"), 0, 4, 1, u"abc", u"def\" x"},
	    {TEXT("\"abc\" x"), 0, 4, 1, u"abc", u" x"},
	    {TEXT("   "), 0, 64, 0, u"", u""},
	    {TEXT(""), 0, 64, 0, u"", u""},
	};
	for (const FCase& C : Cases)
	{
		TCHAR Buffer[64];
		const TCHAR* Stream = C.Stream;
		EXPECT_EQ(ParseToken(Stream, Buffer, C.Size, C.UseEscape), C.Result) << Narrow(C.Stream);
		EXPECT_EQ(FText(Buffer), C.Token) << Narrow(C.Stream);
		EXPECT_EQ(FText(Stream), C.Rest) << Narrow(C.Stream);
	}

	const TCHAR* Stream = TEXT("one \"two three\"");
	FString S(TEXT("keep"));
	EXPECT_TRUE(ParseToken(Stream, S, 0));
	EXPECT_EQ(FText(*S), u"one");
	EXPECT_EQ(FText(*ParseToken(Stream, 0)), u"two three");
	EXPECT_FALSE(ParseToken(Stream, S, 0));
	EXPECT_EQ(FText(*S), u"one");
	EXPECT_EQ(ParseToken(Stream, 0).Num(), 0);
}

TEST(ParseTest, Lines)
{
	struct FCase
	{
		const TCHAR* Stream;
		UBOOL Exact;
		INT Size;
		UBOOL Result;
		const char16_t* Line;
		const char16_t* Rest;
	};
	// Without Exact, a bar ends a line, // drops text up to that end, and a run of line ends or
	// bars is consumed at once; quotes protect both marks. With Exact one line end is taken: CR LF
	// counts as one, LF CR does not. The result is 0 when the line is empty and no text remains,
	// so a lone line feed gives 0 but one followed by x gives 1.
	const FCase Cases[] = {
	    {TEXT("a//b|c"), 0, 64, 1, u"a", u"c"},
	    {TEXT("a//b|c"), 1, 64, 1, u"a//b|c", u""},
	    {TEXT("a\r\n\r\nb"), 0, 64, 1, u"a", u"b"},
	    {TEXT("a\r\n\r\nb"), 1, 64, 1, u"a", u"\r\nb"},
	    {TEXT("a\n\rb"), 1, 64, 1, u"a", u"\rb"},
	    {TEXT("\"x//y|z\"|w"), 0, 64, 1, u"\"x//y|z\"", u"w"},
	    {TEXT("||x"), 0, 64, 1, u"", u"x"},
	    {TEXT(""), 0, 64, 0, u"", u""},
	    {TEXT("\n"), 0, 64, 0, u"", u""},
	    {TEXT("\nx"), 0, 64, 1, u"", u"x"},
	    {TEXT("abcdef\nx"), 0, 4, 1, u"abc", u"def\nx"},
	    {TEXT("last"), 0, 64, 1, u"last", u""},
	};
	for (const FCase& C : Cases)
	{
		TCHAR Buffer[64];
		const TCHAR* Stream = C.Stream;
		EXPECT_EQ(ParseLine(&Stream, Buffer, C.Size, C.Exact), C.Result) << Narrow(C.Stream);
		EXPECT_EQ(FText(Buffer), C.Line) << Narrow(C.Stream);
		EXPECT_EQ(FText(Stream), C.Rest) << Narrow(C.Stream);
	}

	const TCHAR* Stream = TEXT("one\ntwo");
	FString Line(TEXT("keep"));
	EXPECT_TRUE(ParseLine(&Stream, Line));
	EXPECT_EQ(FText(*Line), u"one");
	EXPECT_TRUE(ParseLine(&Stream, Line));
	EXPECT_EQ(FText(*Line), u"two");
	// The FString form of ParseToken kept its old text on failure; this one clears the string.
	EXPECT_FALSE(ParseLine(&Stream, Line));
	EXPECT_EQ(Line.Num(), 0); // always assigned
}

TEST(ParseTest, Next)
{
	struct FCase
	{
		const TCHAR* Stream;
		const char16_t* Rest;
	};
	// A semicolon starts a comment only where the next item would begin, so x ; y is left as it
	// is.
	const FCase Cases[] = {
	    {TEXT("  ; note\n  x"), u"x"},
	    {TEXT("; a\n; b\r\n\tx y"), u"x y"},
	    {TEXT("; only"), u""},
	    {TEXT("x ; y"), u"x ; y"},
	    {TEXT(""), u""},
	};
	for (const FCase& C : Cases)
	{
		const TCHAR* Stream = C.Stream;
		ParseNext(&Stream);
		EXPECT_EQ(FText(Stream), C.Rest) << Narrow(C.Stream);
	}
}
} // namespace
