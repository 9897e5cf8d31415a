// The cache tracker: unregistered items by type, detected packages, cache
// items registered from records, new items and posted entries.
#include "CacheTestSupport.h"

using namespace ZrCacheTest;

namespace
{
// Drives a tracker on its own, without a manager or cache files. Found items are held as pairs of
// type and package name; registering an item takes one pair out, and collecting new items can take
// out those it reports. Detected packages are remembered separately and decide what registering
// returns. Posted entries form a third list that is read back by type or as a whole. Many checks
// compare order as well as content, which is why arrays are turned into vectors first.
typedef std::vector<std::string> FLines;

FLines Names(const TArray<FString>& L)
{
	FLines Out;
	for (INT i = 0; i < L.Num(); i++)
		Out.push_back(Narrow(*L(i)));
	return Out;
}

class CacheTrackerTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		EnsureCacheObjects();
		Tracker = new FCacheTracker;
	}
	void TearDown() override { delete Tracker; }
	FCacheTracker* Tracker = nullptr;
};

TEST_F(CacheTrackerTest, ItemsAreKeptOncePerTypeAndName)
{
	EXPECT_TRUE(Tracker->FoundUnregistered(TEXT("Weapon"), TEXT("Pkg")));
	// The repeat differs only in case: it still returns true but adds no second pair.
	EXPECT_TRUE(Tracker->FoundUnregistered(TEXT("weapon"), TEXT("PKG")));
	EXPECT_EQ(Tracker->UnregisteredItems.Num(), 1);
	Tracker->FoundUnregistered(TEXT("Mutator"), TEXT("Pkg"));
	EXPECT_EQ(Tracker->UnregisteredItems.Num(), 2);
	TArray<FString> Items;
	// Items are cut at the first dot, so this one is stored as "Other"; looking up "Other.Class"
	// therefore fails.
	Items.AddItem(TEXT("Other.Class.Sub"));
	Items.AddItem(TEXT("Bare"));
	Tracker->FoundUnregistered(FString(TEXT("Other")), Items);
	EXPECT_TRUE(Tracker->IsUnregistered(TEXT("other")));
	EXPECT_TRUE(Tracker->IsUnregistered(TEXT("Bare")));
	EXPECT_FALSE(Tracker->IsUnregistered(TEXT("Other.Class")));
	EXPECT_EQ(S(appCachePackageName(TEXT("A.B.C"))), "A");
	EXPECT_EQ(S(appCachePackageName(TEXT("A"))), "A");
}

TEST_F(CacheTrackerTest, RegisteringRemovesOnePairAndAnswersDetection)
{
	Tracker->FoundUnregistered(TEXT("Weapon"), TEXT("Pkg"));
	Tracker->FoundUnregistered(TEXT("Mutator"), TEXT("Pkg"));
	EXPECT_TRUE(Tracker->DetectedPackage(TEXT("Pkg")));
	// False means already known, again without regard to case.
	EXPECT_FALSE(Tracker->DetectedPackage(TEXT("pkg")));
	EXPECT_EQ(Tracker->Initialized(), 1);
	// "Pkg.Gun" is looked up as "Pkg". Two pairs have that package, and just the older one,
	// Weapon, goes.
	EXPECT_TRUE(Tracker->RegisterCacheItem(TEXT("Pkg.Gun")));
	ASSERT_EQ(Tracker->UnregisteredItems.Num(), 1);
	EXPECT_EQ(S(Tracker->UnregisteredItems.GetPairs()(0).Key), "Mutator");
	// Undetected: false, and the pair still goes.
	Tracker->FoundUnregistered(TEXT("Map"), TEXT("DM-Gone"));
	EXPECT_FALSE(Tracker->RegisterCacheItem(TEXT("DM-Gone")));
	EXPECT_FALSE(Tracker->IsUnregistered(TEXT("DM-Gone")));
	EXPECT_FALSE(Tracker->RegisterCacheItem(TEXT("Never.Seen")));
}

TEST_F(CacheTrackerTest, NewItems)
{
	Tracker->FoundUnregistered(TEXT("Weapon"), TEXT("A"));
	Tracker->FoundUnregistered(TEXT("Mutator"), TEXT("A"));
	Tracker->FoundUnregistered(TEXT("Map"), TEXT("DM-1"));
	Tracker->FoundUnregistered(TEXT("Map"), TEXT("DM-2"));
	Tracker->FoundUnregistered(TEXT("Weapon"), TEXT("B"));
	TArray<FString> Maps;
	// The last argument 1 removes what is reported, so five pairs become three. For a single type
	// the newest item comes first.
	Tracker->GetNewItems(TEXT("Map"), Maps, 1);
	EXPECT_EQ(Names(Maps), (FLines{"DM-2", "DM-1"}));
	EXPECT_EQ(Tracker->UnregisteredItems.Num(), 3);
	TArray<FString> All;
	// Results are added to what the array holds, and names already there are skipped in any case:
	// "B" is left out because of "b", and "A", found under two types, appears once.
	All.AddItem(TEXT("b"));
	Tracker->GetNewItems(nullptr, All, 0);
	EXPECT_EQ(Names(All), (FLines{"b", "A"}));
	EXPECT_EQ(Tracker->UnregisteredItems.Num(), 3);
	All.Empty();
	// With a null type the order is oldest first. All three pairs go, although "A" is reported
	// once for two of them.
	Tracker->GetNewItems(nullptr, All, 1);
	EXPECT_EQ(Names(All), (FLines{"A", "B"}));
	EXPECT_EQ(Tracker->UnregisteredItems.Num(), 0);
}

TEST_F(CacheTrackerTest, MapsAndPostedEntries)
{
	// A name needs a hyphen, and the part before it must not be "krv" in any case. An empty part
	// passes, as "-" shows.
	const struct
	{
		const char* Name;
		bool bValid;
	} Maps[] = {{"NoHyphen", false}, {"kRv-x", false}, {"KRV-y", false}, {"TG-Room", true}, {"-", true}};
	for (const auto& M : Maps)
		EXPECT_EQ(Tracker->IsValidMap(appFromAnsi(M.Name)) != 0, M.bValid) << M.Name;
	// Unlike found items, posted entries may repeat. One type is read newest first, a null type
	// gives all entries in posting order.
	Tracker->PostNewCache(TEXT("Map"), TEXT("MapName=A"));
	Tracker->PostNewCache(TEXT("Game"), TEXT("ClassName=G"));
	Tracker->PostNewCache(TEXT("map"), TEXT("MapName=B"));
	Tracker->PostNewCache(TEXT("Map"), TEXT("MapName=B"));
	TArray<FString> Out;
	Tracker->GetPostedCache(TEXT("Map"), Out);
	EXPECT_EQ(Names(Out), (FLines{"MapName=B", "MapName=B", "MapName=A"}));
	Out.Empty();
	Tracker->GetPostedCache(nullptr, Out);
	EXPECT_EQ(Names(Out), (FLines{"MapName=A", "ClassName=G", "MapName=B", "MapName=B"}));
	// No registry objects were added, so the lookup gives null and not an empty string.
	EXPECT_EQ(Tracker->GetDescription(0, TEXT("Nothing.Here")), nullptr);
	EXPECT_EQ(Tracker->GetDescription(7, TEXT("X")), nullptr);
	EXPECT_TRUE(Tracker->IsValidPackage(TEXT("anything")));
}
} // namespace
