// The statistics store: named per-frame counters reached by index.
//
// Every statistic is registered once, during start-up, under a category, a
// data type, a group, a name and a unit; registration hands back its value
// index, and from then on measuring code adds to the value at that index.
// Nothing is looked up by name while the game runs.
//
// Each frame begins with Clear(): this frame's values move to the previous
// values and the values go back to zero. The on-screen page and the graph
// read the previous values (the complete figures of the last finished
// frame); the benchmark line reads this frame's values at the end of the
// frame.
//
// Times are "cycles": the low 32 bits of the time base (appCycles), in
// unsigned 32-bit arithmetic, turned into seconds by GSecondsPerCycle. On
// this host the time base counts nanoseconds, so a cycles counter wraps after
// 4.29 seconds: the figures are for display only.
//
// Everything here runs on the game thread; the store has no lock.
#pragma once

#include "Core.h"

class UViewport;
class UEngine;

// The three enumerations have INT storage, so that any value a caller passes
// (an unknown unit, a category out of range) is a valid one to test and refuse.

// The category of a statistic; the store keeps one list and one registration
// flag for each of the seven values (3 and 4 are unnamed and unused).
enum EStatsType : INT
{
	STATCAT_Render = 0,
	STATCAT_Game = 1,
	STATCAT_Hardware = 2,
	STATCAT_Audio = 5,
	STATCAT_Net = 6,
	STATCAT_MAX = 7,
};

// The type of a statistic's value.
enum EStatsDataType : INT
{
	STATDATA_Dword = 0,
	STATDATA_Float = 1,
	STATDATA_String = 2,
};

// What a DWORD value counts and how it is shown.
enum EStatsUnit : INT
{
	STATUNIT_Count = 0,         // a count
	STATUNIT_CountWithTime = 1, // a count; the next entry holds its time in cycles
	STATUNIT_InOut = 2,         // an incoming amount; the next entry holds the outgoing one
	STATUNIT_Plain = 3,         // a number shown unchanged
	STATUNIT_KBytes = 4,        // bytes, shown in KByte
	STATUNIT_MBytes = 5,        // bytes, shown in MByte
	STATUNIT_Cycles = 6,        // time in cycles
};

class FStats
{
public:
	// One entry of a category's list.
	struct FSingleStatsInfo
	{
		INT ValueIndex; // valid in all four arrays of its data type
		EStatsDataType DataType;
		EStatsUnit Unit;
	};

	// The state of one moving average (see CalcMovingAverage).
	struct FMovingAverage
	{
		INT NextSlot;          // ring position of the next sample
		INT WindowSize;        // number of samples averaged
		INT CallCount;         // calls since the window was set, at most WindowSize + 3
		TArray<DWORD> Samples; // the ring, WindowSize entries
	};

	// The largest moving-average window accepted; larger windows leave the
	// value alone rather than allocate a huge ring.
	enum
	{
		MAX_MOVING_AVERAGE_WINDOW = 65536
	};

	// The frame time smoothed over many frames (seconds); the on-screen page's.
	FLOAT SmoothedFrameTime;
	// One flag per category: set by the code that registers the category's
	// statistics, after its last registration; never cleared.
	INT CategoryRegistered[STATCAT_MAX];

	TArray<DWORD> DwordValues;      // this frame's values; measuring code adds here
	TArray<DWORD> DwordPrevious;    // the last finished frame's values
	TArray<FString> DwordNames;     // "Render"
	TArray<FString> DwordFullNames; // group, one blank, name: "Frame Render"

	TArray<FLOAT> FloatValues;
	TArray<FLOAT> FloatPrevious;
	TArray<FString> FloatNames;
	TArray<FString> FloatFullNames;

	TArray<FString> StringValues;
	TArray<FString> StringPrevious;
	TArray<FString> StringNames;
	TArray<FString> StringFullNames;

	// Each category's statistics in registration order.
	TArray<FSingleStatsInfo> CategoryStats[STATCAT_MAX];
	// Indexed by DWORD value index; grows on demand.
	TArray<FMovingAverage> MovingAverages;

	FStats();

	// Adds one statistic and returns its value index (numbered from 0 per data
	// type, whatever the category). A data type other than the three, or a
	// category outside 0..6, registers nothing and returns -1. The same name
	// registered twice gives two statistics.
	INT RegisterStats(EStatsType Type, EStatsDataType DataType, FString Name, FString Group, EStatsUnit Unit);

	// Starts a frame: the values move to the previous values and are reset.
	void Clear();

	// Appends one line of the benchmark statistics file to Result: the column
	// names with bNames set, this frame's values otherwise. Returns Result.
	FString& UpdateString(FString& Result, INT bNames);

	// Replaces DwordValues(Index) by the mean of its last Window samples (after
	// three warm-up calls). An index that is not a DWORD statistic does nothing.
	void CalcMovingAverage(INT Index, DWORD Window);

	// The on-screen page on the viewport's canvas, from the previous frame's
	// values and the engine's STAT switches: the frame rate near the top
	// right corner, then the counter groups and category lists in columns
	// from the top left. Averages the Mesh timings and, on a client, writes
	// the connection's figures into this frame's Net counters. Indices that
	// are not registered show 0 and an empty name; a viewport without a
	// canvas draws nothing, and without an engine only print Y moves (to 8).
	void Render(UViewport* Viewport, UEngine* Engine);

	// Checked access for code that may run before its counters exist (the main
	// loop, tools that never start the engine): an index that is not a
	// registered DWORD statistic, such as -1, is ignored on writes and reads
	// as 0.
	void AddDword(INT Index, DWORD Amount)
	{
		if (DwordValues.IsValidIndex(Index))
			DwordValues.GetData()[Index] += Amount;
	}
	void SetDword(INT Index, DWORD Value)
	{
		if (DwordValues.IsValidIndex(Index))
			DwordValues.GetData()[Index] = Value;
	}
	DWORD GetDword(INT Index) const { return DwordValues.IsValidIndex(Index) ? DwordValues.GetData()[Index] : 0; }
	DWORD GetDwordPrevious(INT Index) const
	{
		return DwordPrevious.IsValidIndex(Index) ? DwordPrevious.GetData()[Index] : 0;
	}
};
ZR_DECLARE_RELOCATABLE(FStats::FMovingAverage)

// The one statistics store.
extern FStats GStats;
// Cycle timing of the statistics is on (the console's CLOCK and STAT).
extern UBOOL GIsClocking;
