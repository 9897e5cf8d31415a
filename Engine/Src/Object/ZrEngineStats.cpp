// The engine statistics table.
#include "ZrEngineStats.h"

namespace
{
typedef FEngineStats::FCounterInfo FCounterInfo;

// The counters in declared order.
constexpr FCounterInfo DeclaredCounters[] = {
#define ZR_ENGINE_STAT_INFO(Field, Order, Cat, Pos, Name, Group, Unit)                                                 \
	{&FEngineStats::Field, Order, Cat, Pos, Name, Group, Unit},
    ZR_ENGINE_STATS(ZR_ENGINE_STAT_INFO)
#undef ZR_ENGINE_STAT_INFO
};
static_assert(sizeof(DeclaredCounters) / sizeof(DeclaredCounters[0]) == ENGINE_STATS_COUNT);
static_assert(ENGINE_STATS_COUNT == 124);

struct FOrderedCounters
{
	FCounterInfo Items[ENGINE_STATS_COUNT];
	UBOOL bValid; // the orders are a permutation of 1..124
};

// The counters in registration order, built by the compiler.
constexpr FOrderedCounters MakeOrderedCounters()
{
	FOrderedCounters Result{};
	Result.bValid = 1;
	UBOOL Seen[ENGINE_STATS_COUNT] = {};
	for (const FCounterInfo& Info : DeclaredCounters)
	{
		if (Info.Order < 1 || Info.Order > ENGINE_STATS_COUNT || Seen[Info.Order - 1])
		{
			Result.bValid = 0;
			continue;
		}
		Seen[Info.Order - 1] = 1;
		Result.Items[Info.Order - 1] = Info;
	}
	return Result;
}
constexpr FOrderedCounters OrderedCounters = MakeOrderedCounters();
static_assert(OrderedCounters.bValid, "every registration order appears exactly once");

// Each counter's position is its place among the earlier registrations of
// its category, so that the restoring path finds the entry its own
// registration created.
constexpr UBOOL PositionsMatchOrder()
{
	INT Next[STATCAT_MAX] = {};
	for (const FCounterInfo& Info : OrderedCounters.Items)
	{
		if (Info.Category < 0 || Info.Category >= STATCAT_MAX)
			return 0;
		if (Info.Position != ++Next[Info.Category])
			return 0;
	}
	return Next[STATCAT_Render] == 63 && Next[STATCAT_Game] == 42 && Next[STATCAT_Net] == 19;
}
static_assert(PositionsMatchOrder(), "category positions follow the registration order");

// The units that tie an entry to the next one in its category are followed by
// an entry of the same name.
constexpr UBOOL PairsAreBackToBack()
{
	for (INT i = 0; i < ENGINE_STATS_COUNT; i++)
	{
		const FCounterInfo& Info = OrderedCounters.Items[i];
		if (Info.Unit != STATUNIT_CountWithTime && Info.Unit != STATUNIT_InOut)
			continue;
		if (i + 1 >= ENGINE_STATS_COUNT || OrderedCounters.Items[i + 1].Category != Info.Category)
			return 0;
	}
	return 1;
}
static_assert(PairsAreBackToBack(), "a paired counter is followed by its partner");
} // namespace

const FEngineStats::FCounterInfo* FEngineStats::Counters()
{
	return OrderedCounters.Items;
}

void FEngineStats::Init()
{
	guard(FEngineStats::Init);
	Init(GStats);
	unguard;
}

void FEngineStats::Init(FStats& Stats)
{
	guard(FEngineStats::Init);
	if (Stats.CategoryRegistered[STATCAT_Render])
	{
		// The counters exist already: take each field's index from the entry
		// its registration created. An entry the lists do not hold (a store
		// whose flag was set by someone else) leaves its field unset.
		for (const FCounterInfo& Info : OrderedCounters.Items)
		{
			const TArray<FStats::FSingleStatsInfo>& List = Stats.CategoryStats[Info.Category];
			const INT Slot = Info.Position - 1;
			this->*Info.Field =
			    List.IsValidIndex(Slot) && List(Slot).DataType == STATDATA_Dword ? List(Slot).ValueIndex : INDEX_NONE;
		}
		return;
	}
	for (const FCounterInfo& Info : OrderedCounters.Items)
		this->*Info.Field = Stats.RegisterStats(Info.Category, STATDATA_Dword, Info.Name, Info.Group, Info.Unit);
	Stats.CategoryRegistered[STATCAT_Render] = 1;
	Stats.CategoryRegistered[STATCAT_Game] = 1;
	Stats.CategoryRegistered[STATCAT_Net] = 1;
	unguard;
}
