// The statistics graph: chosen values plotted over time as coloured lines in
// a box on the viewport, with a key naming each line.
//
// There is one graph, GStatGraph, made by the engine at start-up. Values
// reach it in two ways: code pushes named values with AddDataPoint (the
// vehicle classes' GraphData natives), and counters of the statistics store
// linked with "GRAPH ADDSTAT=" are sampled from the previous frame's values
// each time the graph is drawn. A line comes into being with its first value;
// lines are kept in creation order, which is also the drawing order and the
// order of the key. Every map load empties the lines (Reset); the settings,
// the filter and the linked counters stay.
//
// This file holds the graph's data and the console command GRAPH; the
// drawing asks it which lines pass the filter, their scale, their segments
// and their key texts (the layout helpers below), so that every figure the
// screen shows comes from here.
//
// Everything runs on the game thread; the graph takes no locks.
#pragma once

#include "Core.h"
#include "ZrStats.h"

class UViewport;
class FRenderInterface;

// One line of the graph.
struct FStatGraphLine
{
	enum
	{
		NUM_SAMPLES = 256
	};

	TArray<FLOAT> SampleRing; // exactly NUM_SAMPLES values, written as a ring
	INT NextSample;           // the slot the next value goes to; the newest is the one before it
	FColor LineColor;         // of the line and its key text; alpha 255
	FString LineName;         // its key in LineIndices
	FLOAT MinY;               // the line's value range
	FLOAT MaxY;
	UBOOL bAutoRange; // the range follows the values added (and ReScale)
};
ZR_DECLARE_RELOCATABLE(FStatGraphLine)

// One segment of a drawn line, in viewport pixels (y grows downwards).
struct FStatGraphSegment
{
	FLOAT X1, Y1; // the older sample
	FLOAT X2, Y2; // the newer sample
};

class FStatGraph
{
public:
	UBOOL bHidden;                  // neither sampled nor drawn (GRAPH SHOW toggles)
	UBOOL bScaleLocked;             // drawn lines share one range (GRAPH LOCKSCALE toggles)
	TMap<FString, INT> LineIndices; // line name (any case) to its index in Lines
	TArray<FStatGraphLine> Lines;
	TArray<INT> GraphedStats; // DWORD value indices linked by ADDSTAT=, in linking order
	FLOAT XSize;              // the plot box, in pixels
	FLOAT YSize;
	FLOAT XPos; // left edge
	FLOAT YPos; // bottom edge, from the viewport's top
	INT XRange; // sample steps across the width
	UBOOL bKeyHidden;
	FLOAT ZeroFraction; // height of the zero line over the bottom edge, as a fraction of YSize
	BYTE Alpha;         // grey level of the background
	FString Filter;     // when not empty, only lines whose name contains it are drawn

	FStatGraph();
	~FStatGraph();
	FStatGraph(const FStatGraph&) = delete;
	FStatGraph& operator=(const FStatGraph&) = delete;

	// Appends a line with zero samples and the given fixed range.
	void AddLine(FString LineName, FColor Color, FLOAT MinY, FLOAT MaxY);
	// Appends a line whose range follows its values (from 0..0).
	void AddLineAutoRange(FString LineName, FColor Color);
	// Adds one value to the named line; a missing line is made (with the
	// next hue) when bCreateLine is set, else the value is dropped.
	void AddDataPoint(FString LineName, FLOAT Value, UBOOL bCreateLine);
	// Removes every line; the settings, Filter and GraphedStats stay.
	void Reset();
	// The console command GRAPH: true for every command that begins with the
	// word GRAPH. Nothing is written to Ar.
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar);

	// The start of drawing a frame: when the graph is shown, adds each linked
	// counter's previous-frame value of Stats, in milliseconds, to the line
	// named with the counter's full name.
	void SampleLinkedStats(const FStats& Stats = GStats);

	// Samples the linked counters and draws the graph over the viewport:
	// the background and key panels as modulating tiles on its canvas
	// (flushed at once, so that they lie under the lines), the axes and the
	// lines through a line batcher over RI, the key texts in the canvas's
	// small font. Nothing when hidden or without lines; a viewport without a
	// canvas or a missing interface only samples.
	void Render(UViewport* Viewport, FRenderInterface* RI);

	// Layout helpers of the drawing, all read-only:
	// the y of the zero line;
	FLOAT GetZeroY() const;
	// whether a line is drawn under the filter (letters a to z without case);
	UBOOL LinePassesFilter(const FStatGraphLine& Line) const;
	// the range shared by the lines that pass the filter (0..0 to start);
	void GetLockedRange(FLOAT& LockedMin, FLOAT& LockedMax) const;
	// pixels per unit of value for a line (10^9 for a range within ±0.001);
	FLOAT GetLineScale(const FStatGraphLine& Line, FLOAT LockedMin, FLOAT LockedMax) const;
	// the segments joining a line's newest samples, newest first;
	void GetLineSegments(const FStatGraphLine& Line, FLOAT Scale, TArray<FStatGraphSegment>& Segments) const;
	// the key text, "name: max" with six decimals, at most 1023 characters.
	FString GetKeyText(const FStatGraphLine& Line) const;

	// The colour of the line created after Index others.
	static FColor LineColorFor(INT Index);
};

// Recomputes the range of every auto-ranged line from its 256 samples.
void ReScale(FStatGraph* Graph);

// The one graph; null until the engine makes it.
extern FStatGraph* GStatGraph;
