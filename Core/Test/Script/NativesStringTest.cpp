// The string operators and functions of script.
#include "NativesValueTestSupport.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace ZrNativesValueTest;

namespace
{
using ZrTest::Narrow;
using ZrTest::ToFString;
// For the operators that take two strings by value and return a new one; those that write their
// left operand are called with Arg instead.
FString Binary(INT Number, const char* A, const char* B)
{
	return FCall(Number).Val(ToFString(A)).Val(ToFString(B)).Run<FString>();
}
} // namespace

TEST(NativesString, ConcatenationAndBlank)
{
	const FString Empty = Binary(112, "", "");
	EXPECT_EQ(Empty.Num(), 0); // no data
	EXPECT_EQ(Narrow(Binary(112, "ab", "cd")), "abcd");
	// Native 168 puts in its blank whether or not there is text on both sides of it.
	EXPECT_EQ(Narrow(Binary(168, "", "x")), " x");
	EXPECT_EQ(Narrow(Binary(168, "a", "")), "a ");
	EXPECT_EQ(Narrow(Binary(168, "", "")), " ");
}

TEST(NativesString, InPlaceConcatenationWritesTheOperand)
{
	// Arg passes the variable itself, so the operator must change A and also return the new text.
	FString A = ToFString("ab");
	const FString R = FCall(322).Arg(A).Val(ToFString("cd")).Run<FString>();
	EXPECT_EQ(Narrow(A), "abcd");
	EXPECT_EQ(Narrow(R), "abcd");

	FString B = ToFString("x");
	FCall(323).Arg(B).Val(ToFString("y")).Run<FString>();
	EXPECT_EQ(Narrow(B), "x y");
}

TEST(NativesString, InPlaceBlankConcatenationKeeps4094Characters)
{
	FString A = ToFString("a");
	FString Long;
	// The digits repeat with a period of 10, so a copy that started at the wrong character would
	// fail the comparison below.
	for (INT i = 0; i < 5000; i++)
		Long += TCHAR('0' + i % 10);
	FCall(323).Arg(A).Val(Long).Run<FString>();
	// The limit applies to the right operand alone: of its 5000 characters 4094 are kept, and the
	// old text and the blank come on top.
	ASSERT_EQ(A.Len(), 1 + 1 + 4094);
	EXPECT_EQ(A[1], ' ');
	EXPECT_EQ(appStrncmp(*A + 2, *Long, 4094), 0);
}

TEST(NativesString, Comparisons)
{
	// Only 124 ignores letter case. The ordering goes by character code, so "B" (66) comes before
	// "a" (97), and a string comes before a longer one that it begins.
	struct FCase
	{
		INT Number;
		const char *A, *B;
		UBOOL Expect;
	} Cases[] = {
	    {122, "abc", "ABC", 0}, {123, "abc", "ABC", 1}, {124, "abc", "ABC", 1}, {122, "abc", "abc", 1},
	    {115, "B", "a", 1},     {116, "B", "a", 0},     {115, "ab", "abc", 1},  {116, "abc", "ab", 1},
	    {120, "ab", "ab", 1},   {121, "ab", "ab", 1},   {120, "b", "a", 0},     {121, "a", "b", 0},
	    {124, "abc", "abd", 0}, {115, "", "a", 1},      {122, "", "", 1},
	};
	for (const FCase& C : Cases)
		EXPECT_EQ(FCall(C.Number).Val(ToFString(C.A)).Val(ToFString(C.B)).Run<UBOOL>(), C.Expect)
		    << C.Number << " '" << C.A << "' '" << C.B << "'";
}

// The text is walked once and not searched again: taking "ab" out of "aabb" leaves a new "ab",
// which stays.
TEST(NativesString, RemovalScansOnce)
{
	struct FCase
	{
		const char *A, *B, *Expect;
	} Cases[] = {
	    {"aabb", "ab", "ab"}, {"abc", "", "abc"}, {"abcabc", "b", "acac"}, {"xyz", "q", "xyz"}, {"aaa", "a", ""},
	};
	for (const FCase& C : Cases)
	{
		FString A = ToFString(C.A);
		const FString R = FCall(324).Arg(A).Val(ToFString(C.B)).Run<FString>();
		EXPECT_EQ(Narrow(A), C.Expect) << C.A << " - " << C.B;
		EXPECT_EQ(Narrow(R), C.Expect);
	}
}

TEST(NativesString, LenInStrMidLeftRight)
{
	EXPECT_EQ(FCall(125).Val(ToFString("")).Run<INT>(), 0);
	EXPECT_EQ(FCall(125).Val(ToFString("abc")).Run<INT>(), 3);
	// The first match counts, as an index from 0; -1 means not found, and letter case matters.
	EXPECT_EQ(FCall(126).Val(ToFString("abcabc")).Val(ToFString("c")).Run<INT>(), 2);
	EXPECT_EQ(FCall(126).Val(ToFString("ABC")).Val(ToFString("b")).Run<INT>(), -1);
	EXPECT_EQ(FCall(126).Val(ToFString("abc")).Val(ToFString("")).Run<INT>(), -1);

	// The cases fit a start and an end taken as unsigned numbers. From 0 a count of -1 ends at the
	// highest number and gives the whole text; from 2 it ends at 1, before the start, and gives
	// nothing. A start of -1 lies past the end.
	struct FMid
	{
		INT I, J;
		UBOOL bDefault;
		const char* Expect;
	} Mids[] = {
	    {2, 3, 0, "cde"}, {4, 0, 1, "ef"}, {-1, 3, 0, ""}, {0, -1, 0, "abcdef"},
	    {2, -1, 0, ""},   {10, 0, 1, ""},  {0, 0, 1, "abcdef"},
	};
	for (const FMid& M : Mids)
	{
		FCall C(127);
		C.Val(ToFString("abcdef")).Val(M.I);
		// With the count left out, the rest of the string is taken.
		if (M.bDefault)
			C.Skip();
		else
			C.Val(M.J);
		EXPECT_EQ(Narrow(C.Run<FString>()), M.Expect) << M.I << "," << M.J;
		// The operands have to be read to the end, even when the result is already settled;
		// leftover bytes would be run as the next statement.
		EXPECT_EQ(C.Unread(), 0);
	}

	// For 128 and 234 alike, a negative count gives nothing and one beyond the length gives the
	// whole string.
	EXPECT_EQ(Narrow(FCall(128).Val(ToFString("abc")).Val(-1).Run<FString>()), "");
	EXPECT_EQ(Narrow(FCall(128).Val(ToFString("abc")).Val(10).Run<FString>()), "abc");
	EXPECT_EQ(Narrow(FCall(128).Val(ToFString("abc")).Val(2).Run<FString>()), "ab");
	EXPECT_EQ(Narrow(FCall(234).Val(ToFString("abc")).Val(2).Run<FString>()), "bc");
	EXPECT_EQ(Narrow(FCall(234).Val(ToFString("abc")).Val(-5).Run<FString>()), "");
	EXPECT_EQ(Narrow(FCall(234).Val(ToFString("abc")).Val(99).Run<FString>()), "abc");
}

TEST(NativesString, CapsAndLocsFoldOnlyAsciiLetters)
{
	FString Mixed = ToFString("aZ9");
	Mixed += TCHAR(0xE9); // e acute
	Mixed += TCHAR(0xC9); // E acute
	const FString Up = FCall(235).Val(Mixed).Run<FString>();
	const FString Low = FCall(238).Val(Mixed).Run<FString>();
	ASSERT_EQ(Up.Len(), 5);
	EXPECT_EQ(Up[0], 'A');
	EXPECT_EQ(Up[1], 'Z');
	// Each result is checked at the accented letter that a wider case table would have changed:
	// the small one for Up, the capital one for Low.
	EXPECT_EQ(Up[3], 0xE9);
	EXPECT_EQ(Low[0], 'a');
	EXPECT_EQ(Low[1], 'z');
	EXPECT_EQ(Low[4], 0xC9);
}

TEST(NativesString, StrCmp)
{
	struct FCase
	{
		const char *A, *B;
		INT Count;
		// Left out, the comparison ignores case; with 1 it does not.
		INT bCase; // -1: left out
		// The result is exactly -1, 0 or 1. A negative Count compares whole strings, a Count of 0
		// finds any two equal, and a Count of 3 never sees the X and Y of "abcX" and "abcY".
		INT Expect;
	} Cases[] = {
	    {"abc", "ABD", -1, -1, -1}, {"abc", "ABC", -1, 1, 1}, {"abcX", "abcY", 3, -1, 0}, {"abc", "xyz", 0, -1, 0},
	    {"abc", "ABC", -1, -1, 0},  {"b", "a", -7, -1, 1},    {"ABC", "abc", 2, 1, -1},
	};
	for (const FCase& C : Cases)
	{
		FCall Call(200);
		Call.Val(ToFString(C.A)).Val(ToFString(C.B));
		// Count is left out only together with bCase. Where a case mode is given, -1 is passed as
		// a real operand, which covers the negative count as well.
		if (C.Count == -1 && C.bCase == -1)
			Call.Skip();
		else
			Call.Val(C.Count);
		if (C.bCase == -1)
			Call.Skip();
		else
			Call.Val(UBOOL(C.bCase));
		EXPECT_EQ(Call.Run<INT>(), C.Expect) << C.A << " " << C.B << " " << C.Count;
	}
}

TEST(NativesString, Repl)
{
	// With the last operand left out, matching ignores letter case; the same call with 1 finds
	// nothing and returns the source.
	EXPECT_EQ(Narrow(FCall(201)
	                     .Val(ToFString("Hello hello"))
	                     .Val(ToFString("HELLO"))
	                     .Val(ToFString("bye"))
	                     .Skip()
	                     .Run<FString>()),
	          "bye bye");
	EXPECT_EQ(Narrow(FCall(201)
	                     .Val(ToFString("Hello hello"))
	                     .Val(ToFString("HELLO"))
	                     .Val(ToFString("bye"))
	                     .Val(UBOOL(1))
	                     .Run<FString>()),
	          "Hello hello");
	EXPECT_EQ(Narrow(FCall(201).Val(ToFString("abc")).Val(ToFString("")).Val(ToFString("x")).Skip().Run<FString>()),
	          "abc");
	// The replacement is not searched again, or replacing "a" with "aa" would never end.
	EXPECT_EQ(Narrow(FCall(201).Val(ToFString("aaa")).Val(ToFString("a")).Val(ToFString("aa")).Skip().Run<FString>()),
	          "aaaaaa");
	EXPECT_EQ(Narrow(FCall(201).Val(ToFString("a.b.c")).Val(ToFString(".")).Val(ToFString("")).Skip().Run<FString>()),
	          "abc");
}

namespace
{
// Head, then Count characters of C.
FString Filled(const char* Head, INT Count, TCHAR C)
{
	FString S;
	TArray<TCHAR>& Chars = S.GetCharArray();
	const INT HeadLen = INT(std::strlen(Head));
	// The array of an FString includes its closing zero, hence the + 1. Add leaves the new
	// characters unset, so the head, the fill and the zero must between them write the whole
	// range.
	Chars.Add(HeadLen + Count + 1);
	for (INT i = 0; i < HeadLen; i++)
		Chars(i) = TCHAR(Head[i]);
	std::fill_n(Chars.GetData() + HeadLen, Count, C);
	Chars(HeadLen + Count) = 0;
	return S;
}

INT CountOf(const std::string& Text, const std::string& Part)
{
	INT N = 0;
	// The search goes on one character after the last match, so overlapping matches count too.
	for (size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1))
		N++;
	return N;
}
} // namespace

// No string operator or function makes a string longer than the cap: one
// that would is refused with one script warning naming the operation, and
// gives its left operand (the source for Repl); the assignment operators
// leave their operand as it was. Up to the cap everything is made.
TEST(NativesString, NothingGrowsAStringPastTheCap)
{
	// The warning looked for below has the number written out, so it must be changed together with
	// this constant.
	const INT Cap = SCRIPT_MAX_STRING_LEN;
	struct FCase
	{
		const char* Name;
		INT Number;
		const char* AHead; // the left operand: AHead, then ALen 'a' characters
		INT ALen;
		const char* B;    // the right operand (Repl: what is matched)
		const char* With; // Repl's replacement
		bool bRefused;
		INT Len; // the result's length
	};
	// The cases sit on both sides of the limit. "@" adds a blank of its own, so Cap - 1 characters
	// and "y" would make Cap + 1. Repl turns one "x" into "yy" and so grows the text by one: a
	// source of Cap - 1 characters just fits, one of Cap does not.
	const FCase Cases[] = {
	    {"$ to the cap", 112, "", Cap - 1, "y", nullptr, false, Cap},
	    {"$ past it", 112, "", Cap, "y", nullptr, true, Cap},
	    {"@ past it", 168, "", Cap - 1, "y", nullptr, true, Cap - 1},
	    {"$= past it", 322, "", Cap, "y", nullptr, true, Cap},
	    {"@= past it", 323, "", Cap - 1, "y", nullptr, true, Cap - 1},
	    {"Repl to the cap", 201, "x", Cap - 2, "x", "yy", false, Cap},
	    {"Repl past it", 201, "x", Cap - 1, "x", "yy", true, Cap},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FString A = Filled(C.AHead, C.ALen, 'a');
		// The catcher is made anew for each case, so the count below covers one operation.
		ZrScriptTest::FLogCatcher Log;
		FString R;
		if (C.Number == 201)
			R = FCall(C.Number).Val(A).Val(ToFString(C.B)).Val(ToFString(C.With)).Val(UBOOL(1)).Run<FString>();
		else if (C.Number == 322 || C.Number == 323)
			R = FCall(C.Number).Arg(A).Val(ToFString(C.B)).Run<FString>();
		else
			R = FCall(C.Number).Val(A).Val(ToFString(C.B)).Run<FString>();
		EXPECT_EQ(R.Len(), C.Len);
		if (C.Number == 322 || C.Number == 323)
		{
			EXPECT_EQ(A.Len(), C.Len);
		}
		const std::string Text = Log.Str();
		// The count must be exact: a refused operation warns once, and one that just reaches the
		// cap does not warn.
		EXPECT_EQ(CountOf(Text, "would pass the string length cap of 16777216"), C.bRefused ? 1 : 0) << Text;
		// Refused, nothing was appended.
		if (C.bRefused && R.Len())
		{
			// The right operands end in "y", so a final 'a' shows that the left operand came back
			// unchanged.
			EXPECT_EQ(R[R.Len() - 1], TCHAR('a'));
		}
	}
}

// Repl walks its source once: a million adjacent matches are replaced at
// once, whatever the case mode, where a walk that copied the rest of the
// source at each match would take hours.
TEST(NativesString, ReplOfManyMatchesIsLinear)
{
	// The result has 2 * 1048576 characters, well below the string cap, so nothing is refused.
	const INT N = 1 << 20;
	for (UBOOL bCase : {UBOOL(0), UBOOL(1)})
	{
		SCOPED_TRACE(bCase ? "case" : "no case");
		// Copied characters count toward the runaway limit, so each pass starts from a fresh
		// counter.
		GInitRunaway();
		const FString R =
		    FCall(201).Val(Filled("", N, 'x')).Val(ToFString("x")).Val(ToFString("Yy")).Val(bCase).Run<FString>();
		ASSERT_EQ(R.Len(), 2 * N);
		// One 'Y' for each match, and a 'y' at the very end, show that the replacements are
		// complete and in order.
		EXPECT_EQ(std::count(*R, *R + R.Len(), TCHAR('Y')), N);
		EXPECT_EQ(R[2 * N - 1], TCHAR('y'));
	}
	// The counter is global, so it is cleared for the tests that follow.
	GInitRunaway();
}

// The characters a string operator copies count toward the runaway limit,
// a jump for each kilobyte: 10,000 jumps short of it, two concatenations
// of an 8 MB string pass it, where ten of short strings do not.
TEST(NativesString, LongStringsCountTowardTheRunawayLimit)
{
	GInitRunaway();
	SetScriptRunaway(SCRIPT_RUNAWAY_LIMIT - 10000);
	for (INT i = 0; i < 10; i++)
		Binary(112, "ab", "cd");
	// Strings shorter than a kilobyte add nothing, so the counter has not moved.
	EXPECT_EQ(GetScriptRunaway(), SCRIPT_RUNAWAY_LIMIT - 10000);
	// 1 << 22 characters of two bytes are 8 MB, or 8192 kilobytes. The first concatenation
	// therefore uses 8192 of the 10,000 jumps left, and the second needs more than the remaining
	// 1808.
	const FString Long = Filled("", 1 << 22, 'a');
	// The block runs in a child process, so the counter it moves is not this one. The exit codes
	// tell the outcomes apart: 1 is the expected stop, 2 a wrong count after the first call, and 0
	// a second call that got through.
	EXPECT_EXIT(
	    {
		    FCall(112).Val(Long).Val(ToFString("b")).Run<FString>();
		    if (GetScriptRunaway() != SCRIPT_RUNAWAY_LIMIT - 10000 + 8192)
			    _Exit(2);
		    FCall(112).Val(Long).Val(ToFString("b")).Run<FString>();
		    _Exit(0);
	    },
	    ::testing::ExitedWithCode(1), "Runaway loop detected");
	GInitRunaway();
}

TEST(NativesString, EvalRunsBothOperands)
{
	// The counting operand takes the place of the value that is not chosen, first on the right and
	// then on the left. It runs in both calls, so script must not rely on Eval to skip an operand
	// with side effects.
	GCounterRuns = 0;
	EXPECT_EQ(Narrow(FCall(202).Val(UBOOL(1)).Val(ToFString("yes")).Counter().Run<FString>()), "yes");
	EXPECT_EQ(GCounterRuns, 1);
	EXPECT_EQ(Narrow(FCall(202).Val(UBOOL(0)).Counter().Val(ToFString("no")).Run<FString>()), "no");
	EXPECT_EQ(GCounterRuns, 2);
}

TEST(NativesString, ChrAndAsc)
{
	EXPECT_EQ(Narrow(FCall(236).Val(65).Run<FString>()), "A");
	EXPECT_EQ(FCall(236).Val(0).Run<FString>().Num(), 0);
	// Only the low 16 bits are used: 65601 - 65536 = 65, the code of "A".
	EXPECT_EQ(Narrow(FCall(236).Val(65601).Run<FString>()), "A");
	EXPECT_EQ(FCall(236).Val(0xFFFF).Run<FString>()[0], 0xFFFF);
	EXPECT_EQ(FCall(237).Val(ToFString("")).Run<INT>(), 0);
	FString High;
	High += TCHAR(0xFFFE);
	// The character is read as unsigned, so a high one does not come back as a negative number.
	EXPECT_EQ(FCall(237).Val(High).Run<INT>(), 0xFFFE);
}

TEST(NativesString, Divide)
{
	// The cut is made at the first divider, so "a==b" leaves "=b" on the right. Without a match
	// the answer is 0 and both outputs keep their old text.
	struct FCase
	{
		const char *Src, *Div;
		UBOOL Expect;
		const char *L, *R;
	} Cases[] = {
	    {"key=value", "=", 1, "key", "value"}, {"a==b", "=", 1, "a", "=b"}, {"novalue", "=", 0, "oldL", "oldR"},
	    {"abc", "", 0, "oldL", "oldR"},         {"=x", "=", 1, "", "x"},
	};
	for (const FCase& C : Cases)
	{
		FString L = ToFString("oldL"), R = ToFString("oldR");
		EXPECT_EQ(FCall(239).Val(ToFString(C.Src)).Val(ToFString(C.Div)).Arg(L).Arg(R).Run<UBOOL>(), C.Expect) << C.Src;
		EXPECT_EQ(Narrow(L), C.L);
		EXPECT_EQ(Narrow(R), C.R);
	}
}

TEST(NativesString, Split)
{
	// Dividers side by side or at the end give empty parts, so there is one part more than there
	// are dividers. An empty divider gives the whole source as one part.
	struct FCase
	{
		const char *Src, *Div;
		std::vector<std::string> Expect;
	} Cases[] = {
	    {"a,,b", ",", {"a", "", "b"}}, {"", ",", {""}}, {"a,", ",", {"a", ""}}, {"abc", "", {"abc"}},
	    {"x--y--z", "--", {"x", "y", "z"}},
	};
	for (const FCase& C : Cases)
	{
		// The array starts with four elements, more than any case expects, so the native must drop
		// the old ones and not just overwrite the first few.
		TArray<FString> Parts;
		new (Parts) FString(ToFString("old"));
		new (Parts) FString(ToFString("older"));
		new (Parts) FString(ToFString("oldest"));
		new (Parts) FString(ToFString("gone"));
		EXPECT_EQ(FCall(240).Val(ToFString(C.Src)).Val(ToFString(C.Div)).Arg(Parts).Run<INT>(), INT(C.Expect.size()))
		    << C.Src;
		ASSERT_EQ(Parts.Num(), INT(C.Expect.size()));
		for (INT i = 0; i < Parts.Num(); i++)
			EXPECT_EQ(Narrow(Parts(i)), C.Expect[i]);
	}
}

TEST(NativesString, EatStringEvaluatesOnceAndReadsNothingElse)
{
	GCounterRuns = 0;
	// This is an instruction of its own, not a call of a numbered native: it evaluates one string
	// operand, drops the value and must leave no byte unread.
	FCall C = FCall::Token(EX_EatString);
	C.Counter();
	C.RunVoid();
	EXPECT_EQ(GCounterRuns, 1);
	EXPECT_EQ(C.Unread(), 0);
}

TEST(NativesString, OutOperandInAnEmptiedArrayIsNotWritten)
{
	// Divide's L is an array element; evaluating R empties the array. The
	// write to L must not reach the freed element.
	TArray<FString> Arr;
	new (Arr) FString(ToFString("keep"));
	FString R;
	ZrScriptTest::FLogCatcher Log;
	FCall C(239);
	// The operands are evaluated from left to right, so element 0 has been chosen for L before the
	// operand for R empties the array.
	C.Val(ToFString("k=v")).Val(ToFString("=")).Elem(Arr, 0).Shrink(Arr, R);
	// The lost output does not stop the operation: it still returns 1 and writes R, and the
	// dropped write is reported in the log.
	EXPECT_EQ(C.Run<UBOOL>(), 1);
	EXPECT_EQ(Arr.Num(), 0);
	EXPECT_EQ(Narrow(R), "v");
	EXPECT_NE(Log.Str().find("no longer exists"), std::string::npos);
}

TEST(NativesString, OutOperandInAnArrayFollowsItsElement)
{
	TArray<FString> Arr;
	new (Arr) FString(ToFString("a"));
	new (Arr) FString(ToFString("b"));
	// The write goes to the array element itself, not to a copy of it.
	FCall(322).Elem(Arr, 1).Val(ToFString("c")).Run<FString>();
	EXPECT_EQ(Narrow(Arr(1)), "bc");
}

TEST(NativesString, NameTableHoldsEveryNative)
{
	INT Rows = 0;
	// The table ends with a row that has no name.
	for (const FNativeNameRow* R = GCoreUObjectNativesB; R->Name; R++)
	{
		Rows++;
		// Comparing the address finds a repeated name, because its second row would get the first
		// row's pointer.
		EXPECT_EQ(FindCoreUObjectNativeB(R->Name), &R->Func);
	}
	// The sum is fixed by hand, so it has to change whenever a native is added to or removed from
	// the table.
	EXPECT_EQ(Rows, 27 + 25 + 23 + 11);
	EXPECT_NE(FindCoreUObjectNativeB(TEXT("intUObjectexecQuatSlerp")), nullptr);
	// The lookup needs the exact letter case, and the class part of the name counts as well.
	EXPECT_EQ(FindCoreUObjectNativeB(TEXT("intuobjectexecquatslerp")), nullptr);
	EXPECT_EQ(FindCoreUObjectNativeB(TEXT("intAActorexecQuatSlerp")), nullptr);
}

TEST(NativesString, RegisteredAtTheirNumbers)
{
	// The natives must be registered before the tables are read.
	RegisterCoreNatives();
	EXPECT_EQ(GNatives[112], CatalogueNative("Concat_StringString"));
	EXPECT_EQ(GNatives[240], CatalogueNative("Split"));
	EXPECT_EQ(GNatives[EX_EatString], CatalogueNative("EatString"));
	EXPECT_EQ(GCasts[CST_RotatorToVector], CatalogueNative("RotatorToVector"));
	EXPECT_EQ(GCasts[CST_VectorToString], CatalogueNative("VectorToString"));
	EXPECT_EQ(GNatives[320], CatalogueNative("RotRand"));
	// Zero means that no two natives claimed the same number; the cast table is checked in the
	// same way.
	EXPECT_EQ(GNativeDuplicate, 0);
	EXPECT_EQ(GCastDuplicate, 0);
}
