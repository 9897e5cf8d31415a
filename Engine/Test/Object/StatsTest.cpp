// The statistics store and the engine statistics table.
#include "Engine.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using ZrTest::Narrow;

// Splits one line at its commas and keeps empty pieces, so the result holds one more entry than
// the line has commas: "a,,b" gives "a", "" and "b", and an empty line gives one empty column.
// Quotes mean nothing here, so a statistic whose name held a comma would count as two columns.
std::vector<std::string> SplitColumns(const std::string& Line)
{
	std::vector<std::string> Columns;
	size_t Start = 0;
	for (;;)
	{
		const size_t Comma = Line.find(',', Start);
		if (Comma == std::string::npos)
		{
			// The last piece has no comma after it. When the line ends in a comma, Start equals
			// the length, which substr accepts, and an empty last column is added.
			Columns.push_back(Line.substr(Start));
			return Columns;
		}
		Columns.push_back(Line.substr(Start, Comma - Start));
		Start = Comma + 1;
	}
}

// Size of every array of the store, to show that nothing changed.
std::vector<INT> Shape(const FStats& S)
{
	// Only counts are taken, so two equal shapes prove that nothing was added or removed, not that
	// the values are the same. A new array in the store has to be added here, or the tests that
	// compare shapes will not notice it growing.
	std::vector<INT> Out = {S.DwordValues.Num(),   S.DwordPrevious.Num(),  S.DwordNames.Num(),  S.DwordFullNames.Num(),
	                        S.FloatValues.Num(),   S.FloatPrevious.Num(),  S.FloatNames.Num(),  S.FloatFullNames.Num(),
	                        S.StringValues.Num(),  S.StringPrevious.Num(), S.StringNames.Num(), S.StringFullNames.Num(),
	                        S.MovingAverages.Num()};
	for (INT i = 0; i < STATCAT_MAX; i++)
		Out.push_back(S.CategoryStats[i].Num());
	return Out;
}

/*-----------------------------------------------------------------------------
    The store.
-----------------------------------------------------------------------------*/

TEST(Stats, NewStoreIsEmpty)
{
	FStats S;
	EXPECT_EQ(S.SmoothedFrameTime, 0.f);
	for (INT i = 0; i < STATCAT_MAX; i++)
		EXPECT_EQ(S.CategoryRegistered[i], 0) << i;
	for (INT n : Shape(S))
		EXPECT_EQ(n, 0);
}

// An index counts the statistics of one data type across all categories. The DWORD rows below come
// from Net, Game, category 3 and category 4 and get 0, 1, 2 and 3, while the FLOAT and string rows
// between them number from 0 on their own. An index therefore means nothing without its data type.
TEST(Stats, IndicesAreNumberedPerDataTypeWhateverTheCategory)
{
	struct FCase
	{
		EStatsType Type;
		EStatsDataType DataType;
		INT Expected;
	};
	const FCase Cases[] = {
	    {STATCAT_Net, STATDATA_Dword, 0},       {STATCAT_Render, STATDATA_Float, 0},
	    {STATCAT_Game, STATDATA_Dword, 1},      {STATCAT_Audio, STATDATA_String, 0},
	    {EStatsType(3), STATDATA_Dword, 2},     {STATCAT_Render, STATDATA_Float, 1},
	    {STATCAT_Hardware, STATDATA_String, 1}, {EStatsType(4), STATDATA_Dword, 3},
	};
	FStats S;
	for (const FCase& C : Cases)
		EXPECT_EQ(S.RegisterStats(C.Type, C.DataType, TEXT("N"), TEXT("G"), STATUNIT_Count), C.Expected);

	// Four DWORD, two FLOAT and two string rows were registered, so the counts per type add up to
	// the eight cases.
	EXPECT_EQ(S.DwordValues.Num(), 4);
	EXPECT_EQ(S.FloatValues.Num(), 2);
	EXPECT_EQ(S.StringValues.Num(), 2);
	// The four arrays of each type stay in step.
	EXPECT_EQ(S.DwordPrevious.Num(), 4);
	EXPECT_EQ(S.DwordNames.Num(), 4);
	EXPECT_EQ(S.DwordFullNames.Num(), 4);
	EXPECT_EQ(S.FloatPrevious.Num(), 2);
	EXPECT_EQ(S.FloatFullNames.Num(), 2);
	EXPECT_EQ(S.StringPrevious.Num(), 2);
	EXPECT_EQ(S.StringNames.Num(), 2);

	// Every statistic is in its category's list once, in registration order.
	ASSERT_EQ(S.CategoryStats[STATCAT_Render].Num(), 2);
	// Both Render rows are FLOATs, so the list's second entry points at FLOAT value 1. ValueIndex
	// has to be read together with DataType to find the right array.
	EXPECT_EQ(S.CategoryStats[STATCAT_Render](0).DataType, STATDATA_Float);
	EXPECT_EQ(S.CategoryStats[STATCAT_Render](1).ValueIndex, 1);
	ASSERT_EQ(S.CategoryStats[4].Num(), 1);
	EXPECT_EQ(S.CategoryStats[4](0).ValueIndex, 3);
	EXPECT_EQ(S.CategoryStats[STATCAT_Net](0).ValueIndex, 0);
	// Registering sets no flag.
	for (INT i = 0; i < STATCAT_MAX; i++)
		EXPECT_EQ(S.CategoryRegistered[i], 0);
}

// The full name is the group, one space and the name, joined with no trimming and no special case
// for an empty part. An empty group leaves a leading space, an empty name a trailing one, and
// "Karma" with "  KIntersect" gives three spaces in a row.
TEST(Stats, NamesAndFullNames)
{
	struct FCase
	{
		const TCHAR* Name;
		const TCHAR* Group;
		const char* FullName;
	};
	const FCase Cases[] = {
	    {TEXT("Render"), TEXT("Frame"), "Frame Render"},
	    {TEXT("StaticMesh Cache Hits"), TEXT(""), " StaticMesh Cache Hits"},
	    {TEXT("  KIntersect"), TEXT("Karma"), "Karma   KIntersect"},
	    {TEXT(""), TEXT("Lonely"), "Lonely "},
	};
	FStats S;
	for (const FCase& C : Cases)
	{
		const INT Index = S.RegisterStats(STATCAT_Game, STATDATA_Dword, C.Name, C.Group, STATUNIT_Count);
		// The short name is stored as it was passed, without the group, and the same index reaches
		// both forms.
		EXPECT_EQ(Narrow(S.DwordNames(Index)), Narrow(FString(C.Name)));
		EXPECT_EQ(Narrow(S.DwordFullNames(Index)), C.FullName);
	}
	const INT F = S.RegisterStats(STATCAT_Game, STATDATA_Float, TEXT("Ratio"), TEXT("Fluid"), STATUNIT_Plain);
	EXPECT_EQ(Narrow(S.FloatFullNames(F)), "Fluid Ratio");
	const INT T = S.RegisterStats(STATCAT_Game, STATDATA_String, TEXT("Map"), TEXT("Level"), STATUNIT_Plain);
	EXPECT_EQ(Narrow(S.StringFullNames(T)), "Level Map");
}

// The caller's string is changed after registering. If the store kept a reference to it, the
// stored name would change too.
TEST(Stats, NamesAreCopiedIn)
{
	FStats S;
	FString Name(TEXT("Hits"));
	const INT Index = S.RegisterStats(STATCAT_Game, STATDATA_Dword, Name, TEXT("Cache"), STATUNIT_Count);
	Name = TEXT("Changed");
	EXPECT_EQ(Narrow(S.DwordNames(Index)), "Hits");
}

// Registration does not look for an existing name. A counter and a timer may share group and name
// and differ only in unit, so the returned index is the only way to tell them apart.
TEST(Stats, SameNameTwiceGivesTwoStatistics)
{
	FStats S;
	const INT A = S.RegisterStats(STATCAT_Render, STATDATA_Dword, TEXT("Triangles"), TEXT("BSP"), STATUNIT_Count);
	const INT B = S.RegisterStats(STATCAT_Render, STATDATA_Dword, TEXT("Triangles"), TEXT("BSP"), STATUNIT_Cycles);
	EXPECT_NE(A, B);
	ASSERT_EQ(S.CategoryStats[STATCAT_Render].Num(), 2);
	EXPECT_EQ(S.CategoryStats[STATCAT_Render](0).ValueIndex, A);
	EXPECT_EQ(S.CategoryStats[STATCAT_Render](1).ValueIndex, B);
	EXPECT_EQ(S.CategoryStats[STATCAT_Render](1).Unit, STATUNIT_Cycles);
}

TEST(Stats, BadDataTypeOrCategoryRegistersNothing)
{
	struct FCase
	{
		INT Type;
		INT DataType;
	};
	// The first three rows have a good category and a bad data type, the last three the reverse.
	// The values include one just past the end (data type 3, category 7), a negative one and a far
	// one, so both ends of each range are tested.
	const FCase Cases[] = {{STATCAT_Game, 3},   {STATCAT_Game, -1},   {STATCAT_Game, 1000},
	                       {7, STATDATA_Dword}, {-1, STATDATA_Dword}, {100, STATDATA_String}};
	FStats S;
	// This takes DWORD index 0, so the registration after the loop must return 1. A rejected call
	// that used up an index would make it higher.
	S.RegisterStats(STATCAT_Game, STATDATA_Dword, TEXT("Keep"), TEXT("G"), STATUNIT_Count);
	const std::vector<INT> Before = Shape(S);
	for (const FCase& C : Cases)
	{
		EXPECT_EQ(S.RegisterStats(EStatsType(C.Type), EStatsDataType(C.DataType), TEXT("N"), TEXT("G"), STATUNIT_Count),
		          INDEX_NONE)
		    << C.Type << " " << C.DataType;
		// Compared after every bad call, so a registration that grew some arrays before it was
		// refused is caught at the case that did it.
		EXPECT_EQ(Shape(S), Before);
	}
	// The next good registration continues the numbering.
	EXPECT_EQ(S.RegisterStats(STATCAT_Net, STATDATA_Dword, TEXT("N"), TEXT("G"), STATUNIT_Count), 1);
}

TEST(Stats, ClearOnEmptyStoreDoesNothing)
{
	FStats S;
	S.Clear();
	for (INT n : Shape(S))
		EXPECT_EQ(n, 0);
}

TEST(Stats, ClearMovesValuesToPrevious)
{
	FStats S;
	const INT D0 = S.RegisterStats(STATCAT_Game, STATDATA_Dword, TEXT("A"), TEXT("G"), STATUNIT_Count);
	const INT D1 = S.RegisterStats(STATCAT_Net, STATDATA_Dword, TEXT("B"), TEXT("G"), STATUNIT_Cycles);
	const INT F = S.RegisterStats(STATCAT_Game, STATDATA_Float, TEXT("C"), TEXT("G"), STATUNIT_Plain);
	const INT T = S.RegisterStats(STATCAT_Game, STATDATA_String, TEXT("D"), TEXT("G"), STATUNIT_Plain);

	// Frame 1.
	S.Clear();
	// Counters are raised in place through the array, as code that holds a valid index may do. The
	// five steps must arrive in the previous value as 5.
	for (INT i = 0; i < 5; i++)
		S.DwordValues(D0) += 1;
	// The largest DWORD has to come through the move unchanged, which a detour through a signed or
	// FLOAT value could spoil.
	S.DwordValues(D1) = 0xFFFFFFFFu;
	S.FloatValues(F) = 2.5f;
	S.StringValues(T) = TEXT("Face");

	// Frame 2 starts: the finished frame's figures are the previous values.
	S.Clear();
	EXPECT_EQ(S.DwordPrevious(D0), 5u);
	EXPECT_EQ(S.DwordValues(D0), 0u);
	EXPECT_EQ(S.DwordPrevious(D1), 0xFFFFFFFFu);
	EXPECT_EQ(S.DwordValues(D1), 0u);
	EXPECT_EQ(S.FloatPrevious(F), 2.5f);
	EXPECT_EQ(S.FloatValues(F), 0.f);
	EXPECT_EQ(Narrow(S.StringPrevious(T)), "Face");
	EXPECT_TRUE(S.StringValues(T).IsEmpty());

	// Frame 3 starts after an idle frame: everything previous is zero again.
	S.Clear();
	// Nothing was written since the last Clear, so the zeros it left have now moved into the
	// previous values. A previous value lasts for exactly one frame.
	EXPECT_EQ(S.DwordPrevious(D0), 0u);
	EXPECT_EQ(S.DwordPrevious(D1), 0u);
	EXPECT_EQ(S.FloatPrevious(F), 0.f);
	EXPECT_TRUE(S.StringPrevious(T).IsEmpty());
}

// AddDword, SetDword and the two getters check the index: a bad one makes a write vanish and a
// read give 0. Code that runs before its counters are registered can therefore use them with
// INDEX_NONE, whereas the arrays themselves are for indices known to be good.
TEST(Stats, CheckedAccessDropsUnsetIndices)
{
	FStats S;
	// Nothing registered yet: every index is unset.
	S.AddDword(INDEX_NONE, 7);
	S.SetDword(INDEX_NONE, 7);
	S.SetDword(0, 7);
	EXPECT_EQ(S.GetDword(INDEX_NONE), 0u);
	EXPECT_EQ(S.GetDword(0), 0u);
	EXPECT_EQ(S.GetDwordPrevious(INDEX_NONE), 0u);

	const INT A = S.RegisterStats(STATCAT_Game, STATDATA_Dword, TEXT("A"), TEXT("G"), STATUNIT_Count);
	// With one DWORD registered, 1 is the first index past the end. The last entry is the smallest
	// INT, written as a subtraction because its positive counterpart does not fit in an INT.
	const INT Bad[] = {INDEX_NONE, -2, 1, 1000, MAXINT, -MAXINT - 1};
	for (INT Index : Bad)
	{
		S.AddDword(Index, 3);
		S.SetDword(Index, 3);
		EXPECT_EQ(S.GetDword(Index), 0u) << Index;
		EXPECT_EQ(S.GetDwordPrevious(Index), 0u) << Index;
	}
	// The one real counter is still 0, so none of the dropped writes landed on it.
	EXPECT_EQ(S.DwordValues(A), 0u);

	S.AddDword(A, 3);
	S.AddDword(A, 4);
	EXPECT_EQ(S.GetDword(A), 7u);
	// Clear moves the 7 to the previous value. The SetDword that follows replaces only the current
	// one, so 9 and 7 can be read side by side.
	S.Clear();
	S.SetDword(A, 9);
	EXPECT_EQ(S.GetDword(A), 9u);
	EXPECT_EQ(S.GetDwordPrevious(A), 7u);
}

/*-----------------------------------------------------------------------------
    Moving averages.
-----------------------------------------------------------------------------*/

// The mean the average must give after the samples fed so far.
DWORD ExpectedMean(const std::vector<DWORD>& Samples, size_t Window)
{
	// Count is the divisor below, so the caller must pass at least one sample and a window above
	// zero. Until the window is full, the mean is taken over the samples there are: 3 samples with
	// a window of 40 are divided by 3.
	const size_t Count = Samples.size() < Window ? Samples.size() : Window;
	// The sum needs 64 bits: two samples of 0xF0000000 already exceed a DWORD.
	QWORD Total = 0;
	for (size_t i = Samples.size() - Count; i < Samples.size(); i++)
		Total += Samples[i];
	return static_cast<DWORD>(Total / Count);
}

// The first three calls for an index leave the value alone and their measurements never enter the
// average. Sampling starts with call 4, whose mean is its own value. The 130 calls thus feed 127
// samples, enough to go round the 40 slots three times and show that the oldest sample is the one
// replaced.
TEST(Stats, MovingAverageWarmsUpThenAveragesTheWindow)
{
	FStats S;
	const INT Index = S.RegisterStats(STATCAT_Render, STATDATA_Dword, TEXT("Skin"), TEXT("Mesh"), STATUNIT_Cycles);
	std::vector<DWORD> Fed;
	for (INT Call = 1; Call <= 130; Call++)
	{
		// Large values: their sum needs more than 32 bits.
		const DWORD Measured = 0xF0000000u + static_cast<DWORD>(Call * 7919 % 1013);
		// CalcMovingAverage reads the current value and writes the mean back in its place. The
		// measurement must be stored anew before each call, or the next sample would be the last
		// mean.
		S.DwordValues(Index) = Measured;
		S.CalcMovingAverage(Index, 40);
		if (Call <= 3)
		{
			EXPECT_EQ(S.DwordValues(Index), Measured) << Call;
			continue;
		}
		// Only calls from the fourth on are recorded, so the expected mean leaves out the warm-up
		// just as the store does.
		Fed.push_back(Measured);
		if (Call == 4)
		{
			EXPECT_EQ(S.DwordValues(Index), Measured);
		}
		EXPECT_EQ(S.DwordValues(Index), ExpectedMean(Fed, 40)) << Call;
	}
	// The call count stops at the window plus the three warm-up calls, 40 + 3, although 130 calls
	// were made.
	EXPECT_EQ(S.MovingAverages(Index).CallCount, 43);
	EXPECT_EQ(S.MovingAverages(Index).Samples.Num(), 40);
}

TEST(Stats, MovingAverageTruncates)
{
	FStats S;
	const INT Index = S.RegisterStats(STATCAT_Render, STATDATA_Dword, TEXT("Pose"), TEXT("Mesh"), STATUNIT_Cycles);
	// The three zeros are used up by the warm-up. If they were sampled, the window of 4 would hold
	// 0, 0, 1 and 2 and give 3 / 4 = 0 instead of 1.
	const DWORD Values[] = {0, 0, 0, 1, 2};
	DWORD Last = 0;
	for (DWORD V : Values)
	{
		S.DwordValues(Index) = V;
		S.CalcMovingAverage(Index, 4);
		Last = S.DwordValues(Index);
	}
	EXPECT_EQ(Last, 1u); // (1 + 2) / 2
}

TEST(Stats, ChangingTheWindowRestartsWarmUp)
{
	FStats S;
	const INT Index = S.RegisterStats(STATCAT_Render, STATDATA_Dword, TEXT("LOD"), TEXT("Mesh"), STATUNIT_Cycles);
	// Ten calls are enough to pass the warm-up and fill the window of 5 with samples of 100. One
	// of them left behind would pull the fourth new mean well below 1004.
	for (INT i = 0; i < 10; i++)
	{
		S.DwordValues(Index) = 100;
		S.CalcMovingAverage(Index, 5);
	}
	// Three calls with the new window leave the value as measured, the
	// fourth averages only its own sample: the old samples are gone.
	for (INT Call = 1; Call <= 4; Call++)
	{
		S.DwordValues(Index) = 1000 + Call;
		S.CalcMovingAverage(Index, 8);
		EXPECT_EQ(S.DwordValues(Index), static_cast<DWORD>(1000 + Call)) << Call;
	}
	EXPECT_EQ(S.MovingAverages(Index).WindowSize, 8);
	// The sample array has the full window size although only one sample has been taken since the
	// change, so its length does not tell how many samples are valid.
	EXPECT_EQ(S.MovingAverages(Index).Samples.Num(), 8);
}

// With a window of 0 the call count still stops at window plus three, here 3. No call ever gets to
// averaging, so there is no division by an empty window.
TEST(Stats, WindowOfZeroNeverChangesTheValue)
{
	FStats S;
	const INT Index = S.RegisterStats(STATCAT_Render, STATDATA_Dword, TEXT("Rigid"), TEXT("Mesh"), STATUNIT_Cycles);
	for (DWORD Call = 1; Call <= 50; Call++)
	{
		S.DwordValues(Index) = Call * 3;
		S.CalcMovingAverage(Index, 0);
		EXPECT_EQ(S.DwordValues(Index), Call * 3);
	}
	EXPECT_EQ(S.MovingAverages(Index).CallCount, 3);
}

TEST(Stats, MovingAverageGrowsWithZeroedElements)
{
	FStats S;
	for (INT i = 0; i < 100; i++)
		S.RegisterStats(STATCAT_Game, STATDATA_Dword, TEXT("N"), TEXT("G"), STATUNIT_Count);
	// Registering creates no averages; the first call for an index grows the array just far enough
	// to hold it. Index 90 gives 91 elements, not 100, and those below it must start zeroed
	// because a later call will take them for a fresh state.
	S.CalcMovingAverage(90, 40);
	ASSERT_EQ(S.MovingAverages.Num(), 91);
	for (INT i = 0; i < 90; i++)
	{
		const FStats::FMovingAverage& A = S.MovingAverages(i);
		EXPECT_EQ(A.NextSlot, 0);
		EXPECT_EQ(A.WindowSize, 0);
		EXPECT_EQ(A.CallCount, 0);
		EXPECT_EQ(A.Samples.Num(), 0);
	}
	EXPECT_EQ(S.MovingAverages(90).WindowSize, 40);
	// A lower index later uses its existing element.
	S.CalcMovingAverage(3, 40);
	EXPECT_EQ(S.MovingAverages.Num(), 91);
	EXPECT_EQ(S.MovingAverages(3).CallCount, 1);
}

TEST(Stats, MovingAverageIgnoresIndicesAndWindowsItCannotServe)
{
	FStats S;
	const INT Index = S.RegisterStats(STATCAT_Game, STATDATA_Dword, TEXT("N"), TEXT("G"), STATUNIT_Count);
	// This makes two statistics but still only one DWORD. Index 1 below must be refused, which
	// shows that the limit is the DWORD count and not the number of all statistics.
	S.RegisterStats(STATCAT_Game, STATDATA_Float, TEXT("F"), TEXT("G"), STATUNIT_Plain);
	const INT BadIndices[] = {INDEX_NONE, 1, 5000000, MAXINT};
	for (INT Bad : BadIndices)
		S.CalcMovingAverage(Bad, 40);
	// The index is checked before the array grows. Otherwise 5000000 alone would create over five
	// million elements.
	EXPECT_EQ(S.MovingAverages.Num(), 0);

	// The first is one above the limit. The other two become negative when taken as an INT, so
	// they would pass a signed comparison with the maximum.
	const DWORD BadWindows[] = {FStats::MAX_MOVING_AVERAGE_WINDOW + 1, 0x80000000u, 0xFFFFFFFFu};
	for (DWORD Window : BadWindows)
	{
		S.DwordValues(Index) = 17;
		for (INT Call = 0; Call < 5; Call++)
			S.CalcMovingAverage(Index, Window);
		EXPECT_EQ(S.DwordValues(Index), 17u);
	}
	EXPECT_EQ(S.MovingAverages.Num(), 0);
}

/*-----------------------------------------------------------------------------
    Benchmark lines.
-----------------------------------------------------------------------------*/

// A values line's last column: the milliseconds the line took, "%f".
::testing::AssertionResult IsMilliseconds(const std::string& Text)
{
	// The text needs at least one digit, a dot and exactly six digits after it, which is what "%f"
	// prints for a finite value of zero or more. A sign, a second dot, "inf" and "nan" all fail.
	const size_t Dot = Text.find('.');
	if (Dot == std::string::npos || Dot == 0 || Text.size() - Dot - 1 != 6)
		return ::testing::AssertionFailure() << "'" << Text << "'";
	for (size_t i = 0; i < Text.size(); i++)
		if (i != Dot && (Text[i] < '0' || Text[i] > '9'))
			return ::testing::AssertionFailure() << "'" << Text << "'";
	return ::testing::AssertionSuccess();
}

// The second argument of UpdateString picks the line: 1 writes the names, 0 the values. Both end
// with one column for the time the update took, so even an empty store gives a line with one
// column.
TEST(Stats, EmptyStoreLines)
{
	FStats S;
	FString Header;
	EXPECT_EQ(&S.UpdateString(Header, 1), &Header);
	EXPECT_EQ(Narrow(Header), "Stats Update\n");

	FString Values;
	S.UpdateString(Values, 0);
	const std::string Line = Narrow(Values);
	ASSERT_FALSE(Line.empty());
	EXPECT_EQ(Line.back(), '\n');
	EXPECT_EQ(Line.find('\n'), Line.size() - 1);
	EXPECT_TRUE(IsMilliseconds(Line.substr(0, Line.size() - 1)));
}

TEST(Stats, LinesFollowCategoryOrderAndUnits)
{
	// The expected columns rest on a cycle of one nanosecond: 1500000 cycles * 1e-9 * 1000 gives
	// "1.500000" milliseconds. With another clock rate the figures below would not apply.
	ASSERT_EQ(GSecondsPerCycle, 1e-9);
	FStats S;
	// Registered out of category order: the line goes by category.
	const INT Net = S.RegisterStats(STATCAT_Net, STATDATA_Dword, TEXT("Ping"), TEXT("Net"), STATUNIT_Count);
	const INT Cycles = S.RegisterStats(STATCAT_Render, STATDATA_Dword, TEXT("Frame"), TEXT("Frame"), STATUNIT_Cycles);
	const INT Zero = S.RegisterStats(STATCAT_Render, STATDATA_Dword, TEXT("Render"), TEXT("Frame"), STATUNIT_Cycles);
	const INT Big = S.RegisterStats(STATCAT_Game, STATDATA_Dword, TEXT("Bytes"), TEXT(""), STATUNIT_MBytes);
	// No unit has the value 9. The header still names this statistic, but the values line skips
	// it, so here the header has seven columns and the values line six. Names and cells match by
	// position only while every unit is known.
	const INT Odd = S.RegisterStats(STATCAT_Audio, STATDATA_Dword, TEXT("Odd"), TEXT("Audio"), EStatsUnit(9));
	const INT Kb = S.RegisterStats(STATCAT_Hardware, STATDATA_Dword, TEXT("Scratch"), TEXT("Vis"), STATUNIT_KBytes);
	(void)Zero;

	S.DwordValues(Net) = 42;
	S.DwordValues(Cycles) = 1500000; // 1.5 ms
	// Above MAXINT, so printing it as signed would show a negative number. The byte units are not
	// scaled either: this and the 2048 below appear as stored.
	S.DwordValues(Big) = 4000000000u;
	S.DwordValues(Odd) = 5;
	S.DwordValues(Kb) = 2048;

	// UpdateString appends to the string it is given, so text already there stays in front.
	FString Header(TEXT("kept|"));
	S.UpdateString(Header, 1);
	EXPECT_EQ(Narrow(Header), "kept|Frame Frame,Frame Render, Bytes,Vis Scratch,Audio Odd,Net Ping,Stats Update\n");

	FString Values;
	S.UpdateString(Values, 0);
	std::string Line = Narrow(Values);
	ASSERT_EQ(Line.back(), '\n');
	Line.pop_back();
	const std::vector<std::string> Columns = SplitColumns(Line);
	// The statistic of an unknown unit writes no column at all.
	const std::vector<std::string> Expected = {"1.500000", "0.000000", "4000000000", "2048", "42"};
	ASSERT_EQ(Columns.size(), Expected.size() + 1) << Line;
	for (size_t i = 0; i < Expected.size(); i++)
		EXPECT_EQ(Columns[i], Expected[i]) << i;
	EXPECT_TRUE(IsMilliseconds(Columns.back()));

	// Values lines show this frame's values, not the previous ones.
	S.Clear();
	FString Cleared;
	S.UpdateString(Cleared, 0);
	// The 24 characters are the five cleared columns with their commas: two of 9 and three of 2.
	// The time column after them differs from run to run and is left out.
	EXPECT_EQ(Narrow(Cleared).substr(0, 24), "0.000000,0.000000,0,0,0,");
}

// Within one category the header follows registration order and mixes the data types, because it
// walks the category's list and not the value arrays.
TEST(Stats, HeaderNamesFloatAndStringStatistics)
{
	FStats S;
	S.RegisterStats(STATCAT_Game, STATDATA_Float, TEXT("Ratio"), TEXT("Fluid"), STATUNIT_Plain);
	S.RegisterStats(STATCAT_Game, STATDATA_Dword, TEXT("Count"), TEXT("Fluid"), STATUNIT_Count);
	S.RegisterStats(STATCAT_Game, STATDATA_String, TEXT("Map"), TEXT("Level"), STATUNIT_Plain);
	FString Header;
	S.UpdateString(Header, 1);
	EXPECT_EQ(Narrow(Header), "Fluid Ratio,Fluid Count,Level Map,Stats Update\n");
}

// Only the header can handle a FLOAT statistic; the values line ends the process with status 1.
// EXPECT_EXIT runs the block in a child process and matches the message against its error output,
// so the store is built inside the block.
TEST(StatsDeathTest, ValuesLineWithFloatStatisticIsFatal)
{
	EXPECT_EXIT(
	    {
		    FStats S;
		    S.RegisterStats(STATCAT_Game, STATDATA_Float, TEXT("Ratio"), TEXT("Fluid"), STATUNIT_Plain);
		    FString Values;
		    S.UpdateString(Values, 0);
	    },
	    ::testing::ExitedWithCode(1), "Implement me!");
}

/*-----------------------------------------------------------------------------
    The engine statistics table.
-----------------------------------------------------------------------------*/

// Every field of a table, in declared order.
std::vector<INT> Fields(const FEngineStats& Table)
{
	// The table macro applies ZR_FIELD_VALUE to each counter, and only the field is used here. A
	// counter added to the table is picked up without a change, but the macro's parameters must
	// keep matching the table's columns.
	return {
#define ZR_FIELD_VALUE(Field, Order, Cat, Pos, Name, Group, Unit) Table.Field,
	    ZR_ENGINE_STATS(ZR_FIELD_VALUE)
#undef ZR_FIELD_VALUE
	};
}

TEST(EngineStats, UnsetTableHoldsMinusOneEverywhere)
{
	constexpr FEngineStats Constant;
	static_assert(Constant.STATS_Frame_Frame == -1 && Constant.STATS_Net_ControlTime == -1);
	FEngineStats Table;
	const std::vector<INT> Values = Fields(Table);
	ASSERT_EQ(Values.size(), 124u);
	for (INT V : Values)
		EXPECT_EQ(V, -1);
	// The table is nothing but its 124 indices: another member, a virtual function or padding
	// would change the size.
	EXPECT_EQ(sizeof(FEngineStats), 124 * sizeof(INT));
}

TEST(EngineStats, CountersAreInRegistrationOrder)
{
	const FEngineStats::FCounterInfo* Counters = FEngineStats::Counters();
	// Counts the counters met so far in each category. Position starts at 1, hence the increment
	// before the comparison, and after the loop each entry is its category's total: 63 + 42 + 19 =
	// 124.
	INT Next[STATCAT_MAX] = {};
	for (INT i = 0; i < ENGINE_STATS_COUNT; i++)
	{
		EXPECT_EQ(Counters[i].Order, i + 1);
		EXPECT_EQ(Counters[i].Position, ++Next[Counters[i].Category]) << i;
	}
	EXPECT_EQ(Next[STATCAT_Render], 63);
	EXPECT_EQ(Next[STATCAT_Game], 42);
	EXPECT_EQ(Next[STATCAT_Net], 19);
	EXPECT_EQ(Next[STATCAT_Audio] + Next[STATCAT_Hardware] + Next[3] + Next[4], 0);
}

TEST(EngineStats, InitRegistersTheCounters)
{
	FStats S;
	FEngineStats Table;
	Table.Init(S);
	EXPECT_EQ(S.CategoryStats[STATCAT_Render].Num(), 63);
	EXPECT_EQ(S.CategoryStats[STATCAT_Game].Num(), 42);
	EXPECT_EQ(S.CategoryStats[STATCAT_Net].Num(), 19);
	EXPECT_EQ(S.DwordValues.Num(), 124);
	EXPECT_EQ(S.FloatValues.Num() + S.StringValues.Num(), 0);
	// Init flags the three categories it fills, Render, Game and Net. RegisterStats leaves the
	// flags alone, so they tell that the engine's counters are in.
	const INT Flags[STATCAT_MAX] = {1, 1, 0, 0, 0, 0, 1};
	for (INT i = 0; i < STATCAT_MAX; i++)
		EXPECT_EQ(S.CategoryRegistered[i], Flags[i]) << i;

	// On a fresh store every counter's index is its registration order - 1,
	// and its entry in the category list carries that index and its unit.
	const FEngineStats::FCounterInfo* Counters = FEngineStats::Counters();
	for (INT i = 0; i < ENGINE_STATS_COUNT; i++)
	{
		const FEngineStats::FCounterInfo& C = Counters[i];
		// Field is a pointer to a member, which lets one loop read every index of the table
		// through the counter list.
		const INT Index = Table.*C.Field;
		EXPECT_EQ(Index, C.Order - 1);
		const FStats::FSingleStatsInfo& Entry = S.CategoryStats[C.Category](C.Position - 1);
		EXPECT_EQ(Entry.ValueIndex, Index);
		EXPECT_EQ(Entry.DataType, STATDATA_Dword);
		EXPECT_EQ(Entry.Unit, C.Unit);
		EXPECT_EQ(Narrow(S.DwordNames(Index)), Narrow(FString(C.Name)));
	}
}

TEST(EngineStats, NamesGroupsAndUnits)
{
	FStats S;
	FEngineStats T;
	T.Init(S);
	struct FCase
	{
		INT Index;
		const char* FullName;
		EStatsType Category;
		INT Position;
		EStatsUnit Unit;
	};
	// The rows copy the indices out of T, so Init has to come first. Names are compared exactly,
	// spaces and spelling included. The group in a name does not decide the category: "Game Reps"
	// is the 14th entry of the Net list.
	const FCase Cases[] = {
	    {T.STATS_Frame_Frame, "Frame Frame", STATCAT_Render, 1, STATUNIT_Cycles},
	    {T.STATS_Frame_StatsRender, "Frame Stats Render", STATCAT_Render, 63, STATUNIT_Cycles},
	    {T.STATS_Karma_KIntersect, "Karma   KIntersect", STATCAT_Game, 10, STATUNIT_Cycles},
	    {T.STATS_Karma_KUpdateContacts, "Karma KUpdateContacts", STATCAT_Game, 9, STATUNIT_Cycles},
	    {T.STATS_StaticMeshCacheHits, " StaticMesh Cache Hits", STATCAT_Game, 2, STATUNIT_Count},
	    {T.STATS_StaticMeshCacheFlushes, " StaticMesh Cache Flushes", STATCAT_Game, 4, STATUNIT_Count},
	    {T.STATS_Visibility_ScratchBytes, "Visibility ScratchBytes", STATCAT_Render, 24, STATUNIT_KBytes},
	    {T.STATS_Game_Script, "Game Script", STATCAT_Game, 18, STATUNIT_Cycles},
	    {T.STATS_Net_UnorderedIn, "Net Unorderd", STATCAT_Net, 3, STATUNIT_InOut},
	    {T.STATS_Net_UnorderedOut, "Net Unordered", STATCAT_Net, 4, STATUNIT_Count},
	    {T.STATS_Game_Reps, "Game Reps", STATCAT_Net, 14, STATUNIT_Count},
	    {T.STATS_Game_PV, "Game PV", STATCAT_Net, 16, STATUNIT_Count},
	    {T.STATS_Net_ControlTime, "Net ControlTime", STATCAT_Net, 19, STATUNIT_Cycles},
	    {T.STATS_Collision_Corona, "Collision Corona", STATCAT_Game, 7, STATUNIT_Cycles},
	    {T.STATS_Fluid_Render, "Fluid Render", STATCAT_Game, 42, STATUNIT_Cycles},
	};
	for (const FCase& C : Cases)
	{
		EXPECT_EQ(Narrow(S.DwordFullNames(C.Index)), C.FullName);
		const FStats::FSingleStatsInfo& Entry = S.CategoryStats[C.Category](C.Position - 1);
		EXPECT_EQ(Entry.ValueIndex, C.Index) << C.FullName;
		EXPECT_EQ(Entry.Unit, C.Unit) << C.FullName;
	}
}

TEST(EngineStats, SharedNamesAreDistinctCounters)
{
	FStats S;
	FEngineStats T;
	T.Init(S);
	struct FPair
	{
		INT First;
		INT Second;
		EStatsType Category;
		EStatsUnit FirstUnit;
		EStatsUnit SecondUnit;
	};
	const FPair Pairs[] = {
	    {T.STATS_StaticMesh_Triangles, T.STATS_StaticMesh_TrianglesCycles, STATCAT_Render, STATUNIT_Count,
	     STATUNIT_Cycles},
	    {T.STATS_Game_MoveCount, T.STATS_Game_MoveCycles, STATCAT_Game, STATUNIT_CountWithTime, STATUNIT_Cycles},
	    {T.STATS_Net_PacketLossIn, T.STATS_Net_PacketLossOut, STATCAT_Net, STATUNIT_InOut, STATUNIT_Count},
	    {T.STATS_Net_PacketsIn, T.STATS_Net_PacketsOut, STATCAT_Net, STATUNIT_InOut, STATUNIT_Count},
	    {T.STATS_Net_BunchesIn, T.STATS_Net_BunchesOut, STATCAT_Net, STATUNIT_InOut, STATUNIT_Count},
	    {T.STATS_Net_BytesIn, T.STATS_Net_BytesOut, STATCAT_Net, STATUNIT_InOut, STATUNIT_Count},
	};
	for (const FPair& P : Pairs)
	{
		EXPECT_NE(P.First, P.Second);
		EXPECT_EQ(Narrow(S.DwordFullNames(P.First)), Narrow(S.DwordFullNames(P.Second)));
		// Back to back in their category's list, the tied entry first.
		const TArray<FStats::FSingleStatsInfo>& List = S.CategoryStats[P.Category];
		// Stays INDEX_NONE if the first counter is not in this category's list. The two asserts
		// below must come before the reads, as At and At + 1 are then used as list indices.
		INT At = INDEX_NONE;
		for (INT i = 0; i < List.Num(); i++)
			if (List(i).ValueIndex == P.First)
				At = i;
		ASSERT_NE(At, INDEX_NONE);
		ASSERT_LT(At + 1, List.Num());
		EXPECT_EQ(List(At + 1).ValueIndex, P.Second);
		EXPECT_EQ(List(At).Unit, P.FirstUnit);
		EXPECT_EQ(List(At + 1).Unit, P.SecondUnit);
	}
	// The one In/Out pair whose names differ by spelling.
	EXPECT_EQ(T.STATS_Net_UnorderedOut, T.STATS_Net_UnorderedIn + 1);
}

TEST(EngineStats, SecondInitRestoresWithoutRegistering)
{
	FStats S;
	// Another subsystem registered first: the engine's indices start later.
	for (INT i = 0; i < 5; i++)
		S.RegisterStats(STATCAT_Audio, STATDATA_Dword, TEXT("Update"), TEXT("Audio"), STATUNIT_Cycles);
	FEngineStats First;
	First.Init(S);
	// The five audio statistics took DWORD indices 0 to 4. Init must keep the indices the store
	// returns and not assume that its own counters start at 0.
	EXPECT_EQ(First.STATS_Frame_Frame, 5);
	const std::vector<INT> Shape1 = Shape(S);
	const std::vector<INT> Indices = Fields(First);

	// Again on the same table, and on a table that never saw the store.
	First.Init(S);
	EXPECT_EQ(Fields(First), Indices);
	FEngineStats Second;
	// The store already carries the engine's flag, so Init looks the indices up in the category
	// lists and registers nothing. This is why a table that never registered gets the same
	// indices.
	Second.Init(S);
	EXPECT_EQ(Fields(Second), Indices);
	EXPECT_EQ(Shape(S), Shape1);

	// A table scribbled on is restored to the store's indices.
	First.STATS_BSP_Render = 999;
	First.Init(S);
	EXPECT_EQ(Fields(First), Indices);
}

TEST(EngineStats, RestoreFromListsThatLackTheCountersLeavesFieldsUnset)
{
	FStats S;
	// Someone set the flag without registering the engine's counters.
	S.CategoryRegistered[STATCAT_Render] = 1;
	S.RegisterStats(STATCAT_Render, STATDATA_Float, TEXT("Odd"), TEXT("Frame"), STATUNIT_Plain);
	S.RegisterStats(STATCAT_Render, STATDATA_Dword, TEXT("Odd"), TEXT("Frame"), STATUNIT_Cycles);
	FEngineStats T;
	// The Render flag alone makes Init restore the whole table: the Game flag is unset here, yet
	// no Game counter is registered. Each counter is looked up at its position in its category's
	// list and stays -1 if that entry is absent or not a DWORD.
	T.Init(S);
	EXPECT_EQ(T.STATS_Frame_Frame, -1); // the list's first entry is a FLOAT
	EXPECT_EQ(T.STATS_Frame_Render, 0); // the second is a DWORD
	EXPECT_EQ(T.STATS_BSP_Render, -1);  // beyond the list
	EXPECT_EQ(T.STATS_Game_Script, -1); // the game list is empty
	EXPECT_EQ(S.DwordValues.Num(), 1);  // nothing was registered
	// The main loop's writes through unset fields are dropped.
	S.SetDword(T.STATS_Frame_Frame, 1234);
	S.SetDword(T.STATS_Game_Script, 1234);
	EXPECT_EQ(S.DwordValues(0), 0u);
}

TEST(EngineStats, FrameWithTheEngineTable)
{
	FStats S;
	FEngineStats Unset;
	// Before the engine starts: the main loop's end-of-frame writes vanish.
	S.Clear();
	// The unset fields hold -1, which SetDword drops, so the end of a frame needs no test for
	// whether the engine has started.
	S.SetDword(Unset.STATS_Frame_Frame, 16000000);
	S.SetDword(Unset.STATS_Game_Script, 123);
	EXPECT_EQ(S.DwordValues.Num(), 0);

	FEngineStats T;
	T.Init(S);
	S.Clear();
	// In place: subtract the time base on entry, add it minus 12 on exit.
	const DWORD Entry = 0xFFFFFFF0u; // just before the low word wraps
	const DWORD Exit = 0x00000100u;
	// Clear left the value at 0, and DWORD arithmetic wraps: 0 - 0xFFFFFFF0 is 0x10, and adding
	// 0x100 - 12 gives 260. The value is meaningless between the two steps, and each entry needs
	// its matching exit.
	S.DwordValues(T.STATS_BSP_Render) -= Entry;
	S.DwordValues(T.STATS_BSP_Render) += Exit - 12;
	S.AddDword(T.STATS_BSP_Triangles, 300);
	S.AddDword(T.STATS_BSP_Triangles, 12);
	S.SetDword(T.STATS_Frame_Frame, 16000000);
	S.SetDword(T.STATS_Game_Script, 123);

	FString Header, Values;
	S.UpdateString(Header, 1);
	S.UpdateString(Values, 0);
	std::string HeaderLine = Narrow(Header), ValuesLine = Narrow(Values);
	HeaderLine.pop_back();
	ValuesLine.pop_back();
	const std::vector<std::string> Names = SplitColumns(HeaderLine);
	const std::vector<std::string> Cells = SplitColumns(ValuesLine);
	// The 124 counters plus the closing time column. Every engine counter is a DWORD of a known
	// unit, so here each cell lies under its name.
	ASSERT_EQ(Names.size(), 125u);
	ASSERT_EQ(Cells.size(), 125u);
	EXPECT_EQ(Names[0], "Frame Frame");
	EXPECT_EQ(Cells[0], "16.000000");
	EXPECT_EQ(Names[2], "BSP Render");
	EXPECT_EQ(Cells[2], "0.000260"); // 0x110 - 12 = 260 cycles across the wrap
	EXPECT_EQ(Names[5], "BSP Triangles");
	EXPECT_EQ(Cells[5], "312");
	// The line goes by category: 63 Render columns come first, and Game Script is 18th in the Game
	// list, so it lies at 63 + 17. Net starts at 63 + 42 = 105.
	EXPECT_EQ(Names[63 + 17], "Game Script");
	EXPECT_EQ(Cells[63 + 17], "0.000123");
	EXPECT_EQ(Names[105], "Net Ping");
	EXPECT_EQ(Names[124], "Stats Update");

	S.Clear();
	EXPECT_EQ(S.DwordPrevious(T.STATS_BSP_Triangles), 312u);
	EXPECT_EQ(S.DwordPrevious(T.STATS_Frame_Frame), 16000000u);
	EXPECT_EQ(S.DwordValues(T.STATS_BSP_Triangles), 0u);
}

TEST(EngineStats, GlobalTableUsesTheGlobalStore)
{
	GEngineStats.Init();
	ASSERT_TRUE(GStats.CategoryRegistered[STATCAT_Render]);
	// Counted after the first Init, because the global store is shared by the whole process and
	// may have been filled before this test. Only the second Init has to leave it unchanged.
	const INT Before = GStats.DwordValues.Num();
	const std::vector<INT> Indices = Fields(GEngineStats);
	GEngineStats.Init();
	EXPECT_EQ(GStats.DwordValues.Num(), Before);
	EXPECT_EQ(Fields(GEngineStats), Indices);
	EXPECT_EQ(GStats.CategoryStats[STATCAT_Render](0).ValueIndex, GEngineStats.STATS_Frame_Frame);
	EXPECT_EQ(GStats.CategoryStats[STATCAT_Net](18).ValueIndex, GEngineStats.STATS_Net_ControlTime);
}
} // namespace
