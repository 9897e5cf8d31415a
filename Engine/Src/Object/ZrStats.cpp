// The statistics store.
#include "ZrStats.h"
#include "ZrEngineStats.h"

/*-----------------------------------------------------------------------------
    The global objects.

    Defined together, store first, so that the table is built after the
    store and destroyed before it. The table's constructor is a constant
    expression, so it holds -1 everywhere from program load, before any other
    static initialiser could look at it.
-----------------------------------------------------------------------------*/

FStats GStats;
UBOOL GIsClocking = 0;
constinit FEngineStats GEngineStats;

/*-----------------------------------------------------------------------------
    FStats.
-----------------------------------------------------------------------------*/

FStats::FStats() : SmoothedFrameTime(0.f)
{
	for (INT i = 0; i < STATCAT_MAX; i++)
		CategoryRegistered[i] = 0;
}

// Values, previous values, names and full names of one data type grow in step and share the
// returned index. Indexes are counted per data type, so a dword and a float may both be 0; the
// category entry therefore records the type too.
INT FStats::RegisterStats(EStatsType Type, EStatsDataType DataType, FString Name, FString Group, EStatsUnit Unit)
{
	guard(FStats::RegisterStats);
	// The store has seven lists; a category beyond them has nowhere to go.
	if (static_cast<DWORD>(Type) >= static_cast<DWORD>(STATCAT_MAX))
		return INDEX_NONE;

	TArray<FString>* Names;
	TArray<FString>* FullNames;
	INT ValueIndex;
	switch (DataType)
	{
	case STATDATA_Dword:
		ValueIndex = DwordValues.AddItem(0);
		DwordPrevious.AddItem(0);
		Names = &DwordNames;
		FullNames = &DwordFullNames;
		break;
	case STATDATA_Float:
		ValueIndex = FloatValues.AddItem(0.f);
		FloatPrevious.AddItem(0.f);
		Names = &FloatNames;
		FullNames = &FloatFullNames;
		break;
	case STATDATA_String:
		ValueIndex = StringValues.AddItem(FString());
		StringPrevious.AddItem(FString());
		Names = &StringNames;
		FullNames = &StringFullNames;
		break;
	// Leaves before any array has grown, so the parallel arrays stay the same length.
	default:
		return INDEX_NONE;
	}
	Names->AddItem(Name);
	// Group "Mesh" and name "Skin" give "Mesh Skin", the form GRAPH ADDSTAT compares against.
	FullNames->AddItem(Group + TEXT(" ") + Name);
	CategoryStats[Type].AddItem(FSingleStatsInfo{ValueIndex, DataType, Unit});
	return ValueIndex;
	unguard;
}

// Closes a frame: current values become the previous ones, then start again from zero. The copy
// must come first, or readers of the previous values would see only zeros.
void FStats::Clear()
{
	guard(FStats::Clear);
	const INT NumDwords = DwordValues.Num();
	const INT NumFloats = FloatValues.Num();
	appMemcpy(DwordPrevious.GetData(), DwordValues.GetData(), static_cast<SIZE_T>(NumDwords) * sizeof(DWORD));
	appMemcpy(FloatPrevious.GetData(), FloatValues.GetData(), static_cast<SIZE_T>(NumFloats) * sizeof(FLOAT));
	// Strings own their memory, so they are assigned one at a time instead of copied as raw bytes.
	for (INT i = 0; i < StringValues.Num(); i++)
		StringPrevious(i) = StringValues(i);
	appMemzero(DwordValues.GetData(), static_cast<SIZE_T>(NumDwords) * sizeof(DWORD));
	appMemzero(FloatValues.GetData(), static_cast<SIZE_T>(NumFloats) * sizeof(FLOAT));
	for (INT i = 0; i < StringValues.Num(); i++)
		StringValues(i).Empty();
	unguard;
}

namespace
{
// Milliseconds of a cycle count, rounded to single precision.
FLOAT CyclesToMs(DWORD Cycles)
{
	return static_cast<FLOAT>(static_cast<DOUBLE>(Cycles) * GSecondsPerCycle * 1000.0);
}
} // namespace

// Appends one comma-separated row to Result, either names or values. Both walk the categories in
// the same order, so the columns line up. Values are read from the current frame, so call it
// before Clear zeroes them.
FString& FStats::UpdateString(FString& Result, INT bNames)
{
	guard(FStats::UpdateString);
	const DWORD Start = appCycles();
	TCHAR Buffer[64];
	for (INT Category = 0; Category < STATCAT_MAX; Category++)
	{
		for (const FSingleStatsInfo& Info : CategoryStats[Category])
		{
			if (bNames)
			{
				const TArray<FString>& FullNames = Info.DataType == STATDATA_Dword   ? DwordFullNames
				                                   : Info.DataType == STATDATA_Float ? FloatFullNames
				                                                                     : StringFullNames;
				Result += FullNames(Info.ValueIndex);
				Result += TEXT(',');
				continue;
			}
			if (Info.DataType != STATDATA_Dword)
				GError->Logf(TEXT("Implement me!"));
			const DWORD Value = DwordValues(Info.ValueIndex);
			switch (Info.Unit)
			{
			case STATUNIT_Count:
			case STATUNIT_CountWithTime:
			case STATUNIT_InOut:
			case STATUNIT_Plain:
			case STATUNIT_KBytes:
			case STATUNIT_MBytes:
				appSprintf(Buffer, TEXT("%u,"), Value);
				Result += Buffer;
				break;
			case STATUNIT_Cycles:
				appSprintf(Buffer, TEXT("%f,"), static_cast<DOUBLE>(CyclesToMs(Value)));
				Result += Buffer;
				break;
			default:
				break;
			}
		}
	}
	const DWORD Elapsed = appCyclesSince(Start);
	// The last column is the time this call took to build the row.
	if (bNames)
		Result += TEXT("Stats Update");
	else
	{
		appSprintf(Buffer, TEXT("%f"), static_cast<DOUBLE>(CyclesToMs(Elapsed)));
		Result += Buffer;
	}
	Result += TEXT("\n");
	return Result;
	unguard;
}

// Replaces the current value with the mean of recent ones, in place. Call it once a frame, after
// the counter is complete and before Clear: a second call would take the average itself as a new
// sample. Readers of previous values see the result after the next Clear.
void FStats::CalcMovingAverage(INT Index, DWORD Window)
{
	guard(FStats::CalcMovingAverage);
	// Only a DWORD statistic has a value to average; windows beyond the limit
	// would only allocate a huge ring that never fills.
	if (!DwordValues.IsValidIndex(Index) || Window > MAX_MOVING_AVERAGE_WINDOW)
		return;
	// The list is indexed by statistic, so it may contain entries never averaged. Their zero
	// WindowSize differs from any real window, which makes the first call set up the ring.
	if (Index >= MovingAverages.Num())
		MovingAverages.AddZeroed(Index + 1 - MovingAverages.Num());

	FMovingAverage& Average = MovingAverages(Index);
	const INT WindowSize = static_cast<INT>(Window);
	// A changed window discards the history and starts the warm-up again.
	if (Average.WindowSize != WindowSize)
	{
		Average.WindowSize = WindowSize;
		Average.Samples.Empty(WindowSize);
		Average.Samples.AddZeroed(WindowSize);
		Average.CallCount = 0;
		Average.NextSlot = 0;
	}
	// The count stops at the window plus 3, so it cannot overflow and Held never exceeds the ring.
	if (Average.CallCount < Average.WindowSize + 3)
		Average.CallCount++;
	// The first three calls leave the value as it is. A window of 0 never gets past this test, so
	// the remainder and division below never see zero.
	if (Average.CallCount <= 3)
		return;

	// The fourth call holds 1 sample; a window of 40 is full from call 43 on. Until then the
	// filled slots are exactly the first Held ones.
	const INT Held = Average.CallCount - 3;
	DWORD* Samples = Average.Samples.GetData();
	Samples[Average.NextSlot] = DwordValues(Index);
	// Summed in 64 bits because a few large DWORD samples would overflow 32.
	QWORD Total = 0;
	for (INT i = 0; i < Held; i++)
		Total += Samples[i];
	Average.NextSlot = (Average.NextSlot + 1) % Average.WindowSize;
	// Integer division drops the fraction: 3 and 4 average to 3.
	DwordValues(Index) = static_cast<DWORD>(Total / static_cast<QWORD>(Held));
	unguard;
}
