// The statistics graph: lines, the GRAPH command, sampling and layout.
#include "ZrStatGraph.h"
#include "ZrColorHSV.h"

// Keeps named lines of samples and turns them into screen segments. Samples enter through
// AddDataPoint, called directly or by SampleLinkedStats for the statistics picked with GRAPH
// ADDSTAT; each overwrites the oldest slot of its line's ring and may widen the line's range. For
// drawing, GetLockedRange, GetLineScale and GetLineSegments combine those ranges with the layout
// that Exec edits. LineIndices maps a name to a position in Lines, so the two are filled and
// emptied together.
FStatGraph* GStatGraph = nullptr;

namespace
{
// The letters a to z turned to capitals; nothing else changes.
FString AsciiCaps(const FString& S)
{
	FString Out = S;
	for (INT i = 0; i < Out.Len(); i++)
		if (Out[i] >= 'a' && Out[i] <= 'z')
			Out[i] = TCHAR(Out[i] - ('a' - 'A'));
	return Out;
}

// Rounds down, so 0.5 gives 127; the clamp keeps inputs outside 0 to 1 from wrapping in the BYTE
// cast.
BYTE ColorChannel(FLOAT C)
{
	const INT Value = appFloor(C * 255.f);
	return BYTE(Value < 0 ? 0 : Value > 255 ? 255 : Value);
}

constexpr FLOAT UNSCALED = 1e9f; // the scale of a line whose range is within ±0.001
constexpr INT KEY_TEXT_CHARS = 1024;
} // namespace

FStatGraph::FStatGraph()
    : bHidden(1), bScaleLocked(0), XSize(250.f), YSize(150.f), XPos(100.f), YPos(200.f), XRange(100), bKeyHidden(0),
      ZeroFraction(0.33f), Alpha(100)
{
}

FStatGraph::~FStatGraph() = default;

FColor FStatGraph::LineColorFor(INT Index)
{
	const BYTE Hue = BYTE(((Index % 255) * 40) % 255);
	const FPlane C = FGetHSV(Hue, 128, 255);
	return FColor(ColorChannel(C.X), ColorChannel(C.Y), ColorChannel(C.Z), 255);
}

void FStatGraph::AddLine(FString LineName, FColor Color, FLOAT MinY, FLOAT MaxY)
{
	guard(FStatGraph::AddLine);
	FStatGraphLine* Line = new (Lines) FStatGraphLine;
	// The ring gets its full length at once: AddDataPoint writes slots without growing it, and
	// GetLineSegments draws nothing for any other length.
	Line->SampleRing.AddZeroed(FStatGraphLine::NUM_SAMPLES);
	Line->NextSample = 0;
	Line->LineColor = Color;
	Line->LineName = LineName;
	Line->MinY = MinY;
	Line->MaxY = MaxY;
	Line->bAutoRange = 0;
	LineIndices.Set(*LineName, Lines.Num() - 1);
	unguard;
}

void FStatGraph::AddLineAutoRange(FString LineName, FColor Color)
{
	guard(FStatGraph::AddLineAutoRange);
	// Starting from 0 to 0, the range can only grow outwards from zero: samples of 5 and 9 give 0
	// to 9.
	AddLine(LineName, Color, 0.f, 0.f);
	const INT* lineIx = LineIndices.Find(LineName);
	check(lineIx && *lineIx < Lines.Num());
	FStatGraphLine* line = &Lines(*lineIx);
	check(line);
	line->bAutoRange = 1;
	unguard;
}

void FStatGraph::AddDataPoint(FString LineName, FLOAT Value, UBOOL bCreateLine)
{
	guard(FStatGraph::AddDataPoint);
	const INT* lineIx = LineIndices.Find(LineName);
	if (!lineIx)
	{
		if (!bCreateLine)
			return;
		// Lines.Num() is the position the new line is about to take, so its colour follows from
		// that position.
		AddLineAutoRange(LineName, LineColorFor(Lines.Num()));
		lineIx = LineIndices.Find(LineName);
		check(lineIx && *lineIx < Lines.Num());
	}
	FStatGraphLine* line = &Lines(*lineIx);
	check(line);
	line->SampleRing(line->NextSample) = Value;
	// After the wrap NextSample names the oldest slot, the next to be overwritten; GetLineSegments
	// relies on this.
	if (++line->NextSample > FStatGraphLine::NUM_SAMPLES - 1)
		line->NextSample = 0;
	if (line->bAutoRange)
	{
		// The range only widens here. A spike that has left the ring still counts until ReScale.
		line->MinY = Value < line->MinY ? Value : line->MinY;
		line->MaxY = Value > line->MaxY ? Value : line->MaxY;
	}
	unguard;
}

void FStatGraph::Reset()
{
	guard(FStatGraph::Reset);
	Lines.Empty();
	LineIndices.Empty();
	unguard;
}

// Rebuilds automatic ranges from what the rings hold now, so old spikes stop flattening a line.
// Zero stays inside the range, and lines with a fixed range are left alone.
void ReScale(FStatGraph* Graph)
{
	guard(ReScale);
	if (!Graph)
		return;
	for (INT i = 0; i < Graph->Lines.Num(); i++)
	{
		FStatGraphLine& Line = Graph->Lines(i);
		if (!Line.bAutoRange)
			continue;
		Line.MinY = Line.MaxY = 0.f;
		for (INT s = 0; s < Line.SampleRing.Num(); s++)
		{
			const FLOAT V = Line.SampleRing(s);
			Line.MinY = V < Line.MinY ? V : Line.MinY;
			Line.MaxY = V > Line.MaxY ? V : Line.MaxY;
		}
	}
	unguard;
}

UBOOL FStatGraph::Exec(const TCHAR* Cmd, FOutputDevice& /*Ar*/)
{
	guard(FStatGraph::Exec);
	const TCHAR* Str = Cmd;
	if (!Str || !ParseCommand(&Str, TEXT("GRAPH")))
		return 0;

	if (ParseCommand(&Str, TEXT("SHOW")))
		bHidden = !bHidden;
	else if (ParseCommand(&Str, TEXT("KEY")))
		bKeyHidden = !bKeyHidden;
	else if (ParseCommand(&Str, TEXT("LOCKSCALE")))
		bScaleLocked = !bScaleLocked;
	else if (ParseCommand(&Str, TEXT("RESCALE")))
		ReScale(this);
	else
	{
		// A key that is absent leaves its setting as it was, so one command can change several:
		// GRAPH XPOS=50 YPOS=300 moves the graph and keeps its size.
		Parse(Str, TEXT("XRANGE="), XRange);
		Parse(Str, TEXT("XSIZE="), XSize);
		Parse(Str, TEXT("YSIZE="), YSize);
		Parse(Str, TEXT("XPOS="), XPos);
		Parse(Str, TEXT("YPOS="), YPos);
		INT NewAlpha = 0;
		// Only the low byte is kept: ALPHA=300 becomes 44.
		if (Parse(Str, TEXT("ALPHA="), NewAlpha))
			Alpha = BYTE(NewAlpha & 0xFF);
		Parse(Str, TEXT("FILTER="), Filter);
		if (appStricmp(*Filter, TEXT("None")) == 0)
			Filter.Empty();

		FString StatName;
		Parse(Str, TEXT("ADDSTAT="), StatName);
		for (INT i = 0; i < GStats.DwordFullNames.Num(); i++)
			if (appStricmp(*GStats.DwordFullNames(i), *StatName) == 0)
			{
				// Stores the index, not the name; RegisterStats grows names and values together,
				// so the same index finds the value later.
				GraphedStats.AddItem(i);
				break;
			}
	}
	return 1;
	unguard;
}

void FStatGraph::SampleLinkedStats(const FStats& Stats)
{
	guard(FStatGraph::SampleLinkedStats);
	// A hidden graph takes no samples from linked statistics, so its lines resume where they
	// stopped.
	if (bHidden)
		return;
	for (INT i = 0; i < GraphedStats.Num(); i++)
	{
		const INT Index = GraphedStats(i);
		if (!Stats.DwordFullNames.IsValidIndex(Index))
			continue;
		// Milliseconds, whatever the counter's unit: the product with 1000 in
		// single precision, with the seconds per cycle in double precision.
		const FLOAT Scaled = FLOAT(Stats.GetDwordPrevious(Index)) * 1000.f;
		const FLOAT Milliseconds = FLOAT(DOUBLE(Scaled) * GSecondsPerCycle);
		AddDataPoint(Stats.DwordFullNames(Index), Milliseconds, 1);
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Layout.
-----------------------------------------------------------------------------*/

FLOAT FStatGraph::GetZeroY() const
{
	// Y grows downwards and YPos is the bottom edge. The defaults put zero at 200 - 150 * 0.33 =
	// 150.5.
	return YPos - YSize * ZeroFraction;
}

UBOOL FStatGraph::LinePassesFilter(const FStatGraphLine& Line) const
{
	if (Filter.Len() == 0)
		return 1;
	return AsciiCaps(Line.LineName).InStr(AsciiCaps(Filter)) != -1;
}

void FStatGraph::GetLockedRange(FLOAT& LockedMin, FLOAT& LockedMax) const
{
	LockedMin = LockedMax = 0.f;
	for (INT i = 0; i < Lines.Num(); i++)
	{
		const FStatGraphLine& Line = Lines(i);
		if (!LinePassesFilter(Line))
			continue;
		LockedMin = Line.MinY < LockedMin ? Line.MinY : LockedMin;
		LockedMax = Line.MaxY > LockedMax ? Line.MaxY : LockedMax;
	}
}

FLOAT FStatGraph::GetLineScale(const FStatGraphLine& Line, FLOAT LockedMin, FLOAT LockedMax) const
{
	const FLOAT Lo = bScaleLocked ? LockedMin : Line.MinY;
	const FLOAT Hi = bScaleLocked ? LockedMax : Line.MaxY;
	FLOAT NegScale = UNSCALED;
	FLOAT PosScale = UNSCALED;
	// The tests use the line's own range; the divisors are then non-zero.
	if (Line.MinY < -0.001f)
		NegScale = ZeroFraction * YSize / -Lo;
	if (Line.MaxY > 0.001f)
		PosScale = (1.f - ZeroFraction) * YSize / Hi;
	return NegScale < PosScale ? NegScale : PosScale;
}

void FStatGraph::GetLineSegments(const FStatGraphLine& Line, FLOAT Scale, TArray<FStatGraphSegment>& Segments) const
{
	guard(FStatGraph::GetLineSegments);
	Segments.Empty();
	const INT NumSamples = Line.SampleRing.Num();
	if (NumSamples != FStatGraphLine::NUM_SAMPLES || Line.NextSample < 0 || Line.NextSample >= NumSamples)
		return;
	const FLOAT ZeroY = GetZeroY();
	// XRange is the number of sample steps across the box: 250 / 100 is 2.5 pixels each.
	const FLOAT Step = XSize / FLOAT(XRange);
	FLOAT PrevX = XPos + XSize;
	if (!(PrevX > XPos))
		return;
	// The newest sample sits just before NextSample. Adding NumSamples first keeps the remainder
	// from going negative when NextSample is 0.
	INT Slot = (Line.NextSample + NumSamples - 1) % NumSamples;
	FLOAT PrevY = ZeroY - Line.SampleRing(Slot) * Scale;
	for (;;)
	{
		const FLOAT X = PrevX - Step;
		Slot = (Slot + NumSamples - 1) % NumSamples;
		// Walks from newest to oldest, right to left. The slot test ends the walk after one turn
		// of the ring, even if the step never reaches the left edge.
		if (X <= XPos || Slot == Line.NextSample)
			break;
		const FLOAT Y = ZeroY - Line.SampleRing(Slot) * Scale;
		FStatGraphSegment& Segment = Segments(Segments.Add(1));
		Segment.X1 = X;
		Segment.Y1 = Y;
		Segment.X2 = PrevX;
		Segment.Y2 = PrevY;
		PrevX = X;
		PrevY = Y;
	}
	unguard;
}

FString FStatGraph::GetKeyText(const FStatGraphLine& Line) const
{
	// The figure is the top of the line's range, not its latest sample.
	const FString Text = FString::Printf(TEXT("%s: %f"), *Line.LineName, Line.MaxY);
	return Text.Len() > KEY_TEXT_CHARS - 1 ? Text.Left(KEY_TEXT_CHARS - 1) : Text;
}
