// The statistics graph: lines, the GRAPH command, linked counters and layout.
#include "Engine.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using ZrTest::Narrow;

// Counts the lines a command prints and drops their text, so a test can require silence.
class FCountingDevice : public FOutputDevice
{
public:
	void Serialize(const TCHAR*, EName) override { Count++; }
	int Count = 0;
};

TEST(GetHSV, GivesTheColourCurve)
{
	// The second argument runs backwards from usual saturation: 0 is the pure colour and 255 is
	// grey. The expected peak is 0.98 / 1.1932, about 0.821, so even full value stays below 1.
	const FPlane Red = FGetHSV(0, 0, 255);
	EXPECT_NEAR(Red.X, 1.4 * 0.7 / (std::sqrt(1.4) + 0.01), 1e-5);
	EXPECT_EQ(Red.Y, 0.f);
	EXPECT_EQ(Red.Z, 0.f);
	EXPECT_EQ(Red.W, 1.f);
	for (BYTE H : {0, 85, 200, 255})
	{
		// With value 0 the result is black whatever the hue or saturation, but W stays 1.
		const FPlane Dark = FGetHSV(H, 77, 0);
		EXPECT_EQ(Dark.X, 0.f);
		EXPECT_EQ(Dark.Y, 0.f);
		EXPECT_EQ(Dark.Z, 0.f);
		EXPECT_EQ(Dark.W, 1.f);
		const FPlane Grey = FGetHSV(H, 255, 128);
		EXPECT_FLOAT_EQ(Grey.X, Grey.Y);
		EXPECT_FLOAT_EQ(Grey.Y, Grey.Z);
	}
	// The sectors: pure green at 85, pure blue at 170, back towards red at 255.
	EXPECT_NEAR(FGetHSV(85, 0, 255).Y, Red.X, 1e-6);
	EXPECT_NEAR(FGetHSV(170, 0, 255).Z, Red.X, 1e-6);
	// Hue 255 is already full red with no blue left, so the circle closes at 255 and not at 256.
	EXPECT_NEAR(FGetHSV(255, 0, 255).X, Red.X, 1e-6);
	EXPECT_EQ(FGetHSV(255, 0, 255).Z, 0.f);
}

/*-----------------------------------------------------------------------------
    Lines.
-----------------------------------------------------------------------------*/

TEST(StatGraph, StartsHiddenWithItsSettings)
{
	FStatGraph G;
	EXPECT_EQ(G.bHidden, 1);
	EXPECT_EQ(G.bScaleLocked, 0);
	EXPECT_EQ(G.LineIndices.Num(), 0);
	// The empty map starts with 8 hash slots, and Reset has to return it to the same size.
	EXPECT_EQ(G.LineIndices.GetHashSlots(), 8);
	EXPECT_EQ(G.Lines.Num(), 0);
	EXPECT_EQ(G.GraphedStats.Num(), 0);
	EXPECT_EQ(G.XSize, 250.f);
	EXPECT_EQ(G.YSize, 150.f);
	EXPECT_EQ(G.XPos, 100.f);
	EXPECT_EQ(G.YPos, 200.f);
	EXPECT_EQ(G.XRange, 100);
	EXPECT_EQ(G.bKeyHidden, 0);
	EXPECT_EQ(G.ZeroFraction, 0.33f);
	EXPECT_EQ(G.Alpha, 100);
	EXPECT_EQ(G.Filter.Len(), 0);
}

TEST(StatGraph, NewLinesTakeTheNextHue)
{
	// Each new line adds 40 to the hue. After 240 the next would be 280, which wraps by 255 to 25,
	// and the steps go on from there with 65 and 105.
	const int Hues[] = {0, 40, 80, 120, 160, 200, 240, 25, 65, 105};
	FStatGraph G;
	for (int i = 0; i < 10; i++)
		G.AddDataPoint(FString::Printf(TEXT("Line%i"), i), 1.f, 1);
	ASSERT_EQ(G.Lines.Num(), 10);
	for (int i = 0; i < 10; i++)
	{
		SCOPED_TRACE(i);
		const FPlane C = FGetHSV(BYTE(Hues[i]), 128, 255);
		const FColor& Got = G.Lines(i).LineColor;
		// Channels are rounded down, not to nearest: red at hue 0 is about 0.8213 * 255 = 209.4,
		// stored as 209.
		EXPECT_EQ(Got.R, BYTE(std::floor(C.X * 255.f)));
		EXPECT_EQ(Got.G, BYTE(std::floor(C.Y * 255.f)));
		EXPECT_EQ(Got.B, BYTE(std::floor(C.Z * 255.f)));
		EXPECT_EQ(Got.A, 255);
		// The name map must give each line's position in Lines, because lookups by name go through
		// it.
		EXPECT_EQ(*G.LineIndices.Find(G.Lines(i).LineName), i);
	}
	// Hue 0 at half saturation, full value: a light red.
	EXPECT_EQ(G.Lines(0).LineColor, FColor(209, 105, 105, 255));
}

TEST(StatGraph, AddsValuesToARingOf256)
{
	FStatGraph G;
	// A last argument of 0 forbids making a line, so a value for an unknown name is dropped.
	G.AddDataPoint(TEXT("Speed"), 5.f, 0);
	EXPECT_EQ(G.Lines.Num(), 0);
	// Values 1 to 256 fill slots 0 to 255, then 257 overwrites slot 0 and leaves slot 1 as the
	// next to write. The second value comes under "SPEED" to show that names match without case
	// while the first spelling is kept.
	for (int i = 1; i <= 257; i++)
		G.AddDataPoint(i == 2 ? TEXT("SPEED") : TEXT("Speed"), FLOAT(i), 1);
	ASSERT_EQ(G.Lines.Num(), 1);
	const FStatGraphLine& L = G.Lines(0);
	EXPECT_EQ(Narrow(L.LineName), "Speed");
	EXPECT_EQ(L.SampleRing.Num(), 256);
	EXPECT_EQ(L.NextSample, 1);
	EXPECT_EQ(L.SampleRing(0), 257.f);
	EXPECT_EQ(L.SampleRing(1), 2.f);
	EXPECT_EQ(L.SampleRing(255), 256.f);
	EXPECT_EQ(L.bAutoRange, 1);
	// The smallest value so far is 1, yet the minimum is 0: an automatic range always takes in
	// zero.
	EXPECT_EQ(L.MinY, 0.f);
	EXPECT_EQ(L.MaxY, 257.f);
	// The line exists by now, so the value is added although the last argument is 0.
	G.AddDataPoint(TEXT("speed"), -3.f, 0);
	EXPECT_EQ(G.Lines(0).MinY, -3.f);
}

TEST(StatGraph, FixedRangesStayAndRescaleRecomputesAutoRanges)
{
	FStatGraph G;
	G.AddLine(TEXT("Fixed"), FColor(1, 2, 3), -1.f, 1.f);
	// A line made with an explicit range keeps it, even for a value of 50 far outside -1 to 1.
	G.AddDataPoint(TEXT("Fixed"), 50.f, 0);
	EXPECT_EQ(G.Lines(0).MinY, -1.f);
	EXPECT_EQ(G.Lines(0).MaxY, 1.f);
	G.AddDataPoint(TEXT("Auto"), -7.f, 1);
	// The -7 sits in slot 0. These 256 values fill slots 1 to 255 and then slot 0, so it is gone
	// from the ring, but adding only ever widens a range and MinY stays at -7 until a rescale.
	for (int i = 0; i < 256; i++)
		G.AddDataPoint(TEXT("Auto"), 2.f + FLOAT(i % 3), 1);
	EXPECT_EQ(G.Lines(1).MinY, -7.f);
	EXPECT_EQ(G.Lines(1).MaxY, 4.f);
	FCountingDevice Ar;
	EXPECT_TRUE(G.Exec(TEXT("GRAPH RESCALE"), Ar));
	// The -7 was overwritten; a ring of only positive values still reaches down to 0.
	EXPECT_EQ(G.Lines(1).MinY, 0.f);
	EXPECT_EQ(G.Lines(1).MaxY, 4.f);
	EXPECT_EQ(G.Lines(0).MinY, -1.f);
	EXPECT_EQ(G.Lines(0).MaxY, 1.f);
	// A null argument must be accepted and simply return.
	ReScale(nullptr);
}

TEST(StatGraph, ResetRemovesLinesButKeepsSettings)
{
	FStatGraph G;
	FCountingDevice Ar;
	G.Exec(TEXT("GRAPH XSIZE=300 FILTER=x"), Ar);
	G.GraphedStats.AddItem(3);
	G.AddDataPoint(TEXT("A"), 1.f, 1);
	G.AddDataPoint(TEXT("B"), 1.f, 1);
	G.Reset();
	EXPECT_EQ(G.Lines.Num(), 0);
	EXPECT_EQ(G.LineIndices.Num(), 0);
	EXPECT_EQ(G.LineIndices.GetHashSlots(), 8);
	EXPECT_EQ(G.XSize, 300.f);
	EXPECT_EQ(Narrow(G.Filter), "x");
	EXPECT_EQ(G.GraphedStats.Num(), 1);
	// B had the second colour before the reset. Colours follow the number of lines, so as the
	// first line it now gets colour 0.
	G.AddDataPoint(TEXT("B"), 1.f, 1);
	EXPECT_EQ(G.Lines(0).LineColor, FStatGraph::LineColorFor(0));
}

/*-----------------------------------------------------------------------------
    The GRAPH command.
-----------------------------------------------------------------------------*/

TEST(StatGraph, ExecHandlesTheGraphCommand)
{
	// One command run on a fresh graph, with the return value and the whole state expected
	// afterwards. Unnamed settings must keep their defaults.
	struct FCase
	{
		const TCHAR* Cmd;
		int Result;
		int bHidden, bKeyHidden, bScaleLocked, XRange;
		float XSize, YSize, XPos, YPos;
		int Alpha;
		const char* Filter;
	};
	// clang-format off
	const FCase Cases[] = {
	    {TEXT("GRAPH"),                          1, 1, 0, 0, 100, 250, 150, 100, 200, 100, ""},
	    {TEXT("GRAPHS"),                         0, 1, 0, 0, 100, 250, 150, 100, 200, 100, ""},
	    {TEXT("STAT FPS"),                       0, 1, 0, 0, 100, 250, 150, 100, 200, 100, ""},
	    {TEXT("GRAPH SHOW"),                     1, 0, 0, 0, 100, 250, 150, 100, 200, 100, ""},
	    {TEXT("  graph   show"),                 1, 0, 0, 0, 100, 250, 150, 100, 200, 100, ""},
	    {TEXT("GRAPH SHOW XSIZE=300"),           1, 0, 0, 0, 100, 250, 150, 100, 200, 100, ""},
	    {TEXT("GRAPH SHOWX"),                    1, 1, 0, 0, 100, 250, 150, 100, 200, 100, ""},
	    {TEXT("GRAPH KEY"),                      1, 1, 1, 0, 100, 250, 150, 100, 200, 100, ""},
	    {TEXT("GRAPH LOCKSCALE"),                1, 1, 0, 1, 100, 250, 150, 100, 200, 100, ""},
	    {TEXT("GRAPH XSIZE=300 ALPHA=300"),      1, 1, 0, 0, 100, 300, 150, 100, 200, 44, ""},
	    {TEXT("GRAPH ALPHA=-1"),                 1, 1, 0, 0, 100, 250, 150, 100, 200, 255, ""},
	    {TEXT("GRAPH XRANGE=abc YSIZE=1.5"),     1, 1, 0, 0, 0, 250, 1.5f, 100, 200, 100, ""},
	    {TEXT("GRAPH XPOS=-3,YPOS=7 XRANGE=-9"), 1, 1, 0, 0, -9, 250, 150, -3, 7, 100, ""},
	    {TEXT("GRAPH FILTER=render"),            1, 1, 0, 0, 100, 250, 150, 100, 200, 100, "render"},
	    {TEXT("GRAPH FILTER=\"a b\""),           1, 1, 0, 0, 100, 250, 150, 100, 200, 100, "a b"},
	    {TEXT("GRAPH FILTER=NONE"),              1, 1, 0, 0, 100, 250, 150, 100, 200, 100, ""},
	};
	// clang-format on
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(Narrow(C.Cmd));
		FStatGraph G;
		FCountingDevice Ar;
		// The result says whether the command was recognised, not whether it changed anything:
		// "GRAPH SHOWX" returns 1 with no effect, while "GRAPHS" is a different word and returns
		// 0.
		EXPECT_EQ(G.Exec(C.Cmd, Ar), C.Result);
		EXPECT_EQ(Ar.Count, 0);
		EXPECT_EQ(G.bHidden, C.bHidden);
		EXPECT_EQ(G.bKeyHidden, C.bKeyHidden);
		EXPECT_EQ(G.bScaleLocked, C.bScaleLocked);
		// Text that is not a number reads as 0, and negative ranges are stored as given.
		EXPECT_EQ(G.XRange, C.XRange);
		EXPECT_EQ(G.XSize, C.XSize);
		EXPECT_EQ(G.YSize, C.YSize);
		EXPECT_EQ(G.XPos, C.XPos);
		EXPECT_EQ(G.YPos, C.YPos);
		// Alpha keeps only the low byte: 300 becomes 300 - 256 = 44, and -1 becomes 255.
		EXPECT_EQ(G.Alpha, C.Alpha);
		EXPECT_EQ(Narrow(G.Filter), C.Filter);
	}

	// The filter is cleared by "None" and by an empty value; SHOW toggles back.
	FStatGraph G;
	FCountingDevice Ar;
	G.Exec(TEXT("GRAPH FILTER=render"), Ar);
	G.Exec(TEXT("GRAPH FILTER="), Ar);
	EXPECT_EQ(G.Filter.Len(), 0);
	G.Exec(TEXT("GRAPH SHOW"), Ar);
	G.Exec(TEXT("GRAPH SHOW"), Ar);
	EXPECT_EQ(G.bHidden, 1);
}

// Links counters of the global store, which the engine table fills.
class StatGraphLinked : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Init assigns the counter indices, so it has to run before STATS_Frame_Render is read.
		GEngineStats.Init();
		Index = GEngineStats.STATS_Frame_Render;
		ASSERT_TRUE(GStats.DwordPrevious.IsValidIndex(Index));
		Saved = GStats.DwordPrevious(Index);
	}
	// The store is global, so the counter's value is put back for later tests.
	void TearDown() override { GStats.DwordPrevious(Index) = Saved; }
	INT Index = -1;
	DWORD Saved = 0;
};

TEST_F(StatGraphLinked, AddStatLinksFullNamesOfDwordCounters)
{
	FStatGraph G;
	FCountingDevice Ar;
	// Part of a name links nothing; the full name is needed, though in any case. The command still
	// returns true, as it does for an unknown name.
	EXPECT_TRUE(G.Exec(TEXT("GRAPH ADDSTAT=Render"), Ar));
	EXPECT_EQ(G.GraphedStats.Num(), 0);
	EXPECT_TRUE(G.Exec(TEXT("GRAPH ADDSTAT=\"frame render\""), Ar));
	ASSERT_EQ(G.GraphedStats.Num(), 1);
	EXPECT_EQ(G.GraphedStats(0), Index);
	EXPECT_TRUE(G.Exec(TEXT("GRAPH ADDSTAT=\"No Such\""), Ar));
	EXPECT_EQ(G.GraphedStats.Num(), 1);

	// Hidden: nothing is sampled.
	GStats.DwordPrevious(Index) = 2500000;
	G.SampleLinkedStats();
	EXPECT_EQ(G.Lines.Num(), 0);

	G.Exec(TEXT("GRAPH SHOW"), Ar);
	G.SampleLinkedStats();
	ASSERT_EQ(G.Lines.Num(), 1);
	EXPECT_EQ(Narrow(G.Lines(0).LineName), "Frame Render");
	// Cycles become milliseconds. The product with 1000 is taken in FLOAT before widening to
	// DOUBLE, and the exact comparison below depends on that order of rounding.
	const FLOAT Expected = FLOAT(DOUBLE(2500000.f * 1000.f) * GSecondsPerCycle);
	EXPECT_EQ(G.Lines(0).SampleRing(0), Expected);
	EXPECT_EQ(G.Lines(0).NextSample, 1);

	// Linked twice: two samples per frame on one line.
	G.Exec(TEXT("GRAPH ADDSTAT=\"Frame Render\""), Ar);
	// Links are not merged: the same index is now stored twice, so this pass writes slots 1 and 2
	// and NextSample goes from 1 to 3.
	G.SampleLinkedStats();
	EXPECT_EQ(G.Lines.Num(), 1);
	EXPECT_EQ(G.Lines(0).NextSample, 3);

	// A map load removes the line; the link brings it back with hue 0.
	G.AddDataPoint(TEXT("Vehicle_Speed"), 1.f, 1);
	G.Reset();
	G.SampleLinkedStats();
	ASSERT_EQ(G.Lines.Num(), 1);
	EXPECT_EQ(G.Lines(0).LineColor, FStatGraph::LineColorFor(0));
}

/*-----------------------------------------------------------------------------
    Layout.
-----------------------------------------------------------------------------*/

TEST(StatGraph, LaysOutSegmentsNewestFirst)
{
	// FirstX2 and FirstX1 are the right and left ends of the newest segment. The box ends at XPos
	// + XSize = 350 and a step is XSize / XRange: 250 / 100 = 2.5 gives 347.5, and a range of -100
	// steps the other way to 352.5.
	struct FCase
	{
		const TCHAR* Cmd;
		int Values;
		int Segments;
		float FirstX2, FirstX1;
	};
	const FCase Cases[] = {
	    {TEXT("GRAPH"), 300, 99, 350.f, 347.5f},
	    {TEXT("GRAPH XRANGE=1000"), 257, 254, 350.f, 349.75f},
	    {TEXT("GRAPH XRANGE=1000"), 10, 254, 350.f, 349.75f}, // slots never written are zeros
	    {TEXT("GRAPH XRANGE=0"), 300, 0, 0.f, 0.f},
	    {TEXT("GRAPH XRANGE=-100"), 300, 254, 350.f, 352.5f},
	    {TEXT("GRAPH XSIZE=0"), 300, 0, 0.f, 0.f},
	    {TEXT("GRAPH XSIZE=-5"), 300, 0, 0.f, 0.f},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(Narrow(C.Cmd));
		FStatGraph G;
		FCountingDevice Ar;
		G.Exec(C.Cmd, Ar);
		for (int i = 1; i <= C.Values; i++)
			G.AddDataPoint(TEXT("L"), FLOAT(i), 1);
		const FStatGraphLine& L = G.Lines(0);
		TArray<FStatGraphSegment> Segments;
		G.GetLineSegments(L, 1.f, Segments);
		// A range of 100 samples gives 99 joining segments. Wider ranges stop at 254, which the
		// ring limits, and a zero range or a width of zero or less gives none.
		ASSERT_EQ(Segments.Num(), C.Segments);
		if (!C.Segments)
			continue;
		EXPECT_EQ(Segments(0).X2, C.FirstX2);
		EXPECT_FLOAT_EQ(Segments(0).X1, C.FirstX1);
		// Newest sample at the right end, each segment joined to the next.
		EXPECT_EQ(Segments(0).Y2, G.GetZeroY() - FLOAT(C.Values));
		// Starts at 1 because each segment is compared with the newer one before it.
		for (INT s = 1; s < Segments.Num(); s++)
		{
			EXPECT_EQ(Segments(s).X2, Segments(s - 1).X1);
			EXPECT_EQ(Segments(s).Y2, Segments(s - 1).Y1);
		}
	}
}

TEST(StatGraph, ScalesLinesToTheBox)
{
	FStatGraph G;
	G.AddLine(TEXT("Zero"), FColor(0, 0, 0), 0.f, 0.f);
	G.AddLine(TEXT("Tiny"), FColor(0, 0, 0), -0.0009f, 0.0009f);
	G.AddLine(TEXT("Positive"), FColor(0, 0, 0), 0.f, 10.f);
	G.AddLine(TEXT("Both"), FColor(0, 0, 0), -50.f, 20.f);
	FLOAT Lo = 0, Hi = 0;
	// The locked range spans all lines: the lowest minimum, -50, and the highest maximum, 20.
	G.GetLockedRange(Lo, Hi);
	EXPECT_EQ(Lo, -50.f);
	EXPECT_EQ(Hi, 20.f);

	// Scale is height per unit, with 0.67 of the box above zero and 0.33 below, and the tighter
	// side wins. "Both" could use 100.5 / 20 = 5.025 above but only 49.5 / 50 = 0.99 below, so it
	// gets 0.99. Ranges as small as 0.0009 count as zero and leave the scale at 1e9.
	const float Own[] = {1e9f, 1e9f, 0.67f * 150.f / 10.f, 0.33f * 150.f / 50.f};
	// Locking changes "Positive" from 100.5 / 10 to 100.5 / 20. The locked -50 does not shrink it,
	// since that line has nothing below zero.
	const float Locked[] = {1e9f, 1e9f, 0.67f * 150.f / 20.f, 0.33f * 150.f / 50.f};
	for (INT i = 0; i < 4; i++)
		EXPECT_FLOAT_EQ(G.GetLineScale(G.Lines(i), Lo, Hi), Own[i]) << i;
	G.bScaleLocked = 1;
	for (INT i = 0; i < 4; i++)
		EXPECT_FLOAT_EQ(G.GetLineScale(G.Lines(i), Lo, Hi), Locked[i]) << i;

	// A line of zeros lies on the zero line.
	TArray<FStatGraphSegment> Segments;
	// No value was ever added, but the ring's zeros still give segments, and zero times even this
	// scale stays on the zero line.
	G.GetLineSegments(G.Lines(0), 1e9f, Segments);
	ASSERT_GT(Segments.Num(), 0);
	EXPECT_EQ(Segments(0).Y1, G.GetZeroY());
	EXPECT_FLOAT_EQ(G.GetZeroY(), 200.f - 150.f * 0.33f);
}

TEST(StatGraph, FiltersByNameWithoutCase)
{
	FStatGraph G;
	FCountingDevice Ar;
	G.AddLine(TEXT("Frame Render"), FColor(0, 0, 0), 0.f, 5.f);
	G.AddLine(TEXT("Net In"), FColor(0, 0, 0), -9.f, 100.f);
	G.Exec(TEXT("GRAPH FILTER=render"), Ar);
	EXPECT_TRUE(G.LinePassesFilter(G.Lines(0)));
	EXPECT_FALSE(G.LinePassesFilter(G.Lines(1)));
	FLOAT Lo = 0, Hi = 0;
	// Only lines that pass the filter count here, so the -9 to 100 of "Net In" does not stretch
	// the range.
	G.GetLockedRange(Lo, Hi);
	EXPECT_EQ(Lo, 0.f);
	EXPECT_EQ(Hi, 5.f);
	G.Exec(TEXT("GRAPH FILTER=None"), Ar);
	EXPECT_TRUE(G.LinePassesFilter(G.Lines(1)));
}

TEST(StatGraph, KeyTextsPrintNameAndTop)
{
	FStatGraph G;
	G.AddLine(TEXT("Speed"), FColor(0, 0, 0), 0.f, 12.5f);
	// A name may contain percent signs, and they must come out as plain text and never be read as
	// a format.
	G.AddLine(TEXT("100%s%i"), FColor(0, 0, 0), 0.f, 0.f);
	G.AddLine(FString::Printf(TEXT("%s"), *FString(std::u16string(2000, u'n').c_str())), FColor(0, 0, 0), 0.f, 1.f);
	EXPECT_EQ(Narrow(G.GetKeyText(G.Lines(0))), "Speed: 12.500000");
	EXPECT_EQ(Narrow(G.GetKeyText(G.Lines(1))), "100%s%i: 0.000000");
	// The 2000-character name is cut so that the whole text is 1023 characters, which here loses
	// the value as well.
	EXPECT_EQ(G.GetKeyText(G.Lines(2)).Len(), 1023);
}
} // namespace
