// Garbage collection: marking from the root set and keep flags, dropped
// references, the purge of objects and names, the reference tests.
#include "ZrFileManagerLinux.h"
#include "ObjectTestSupport.h"
#include "PackageTestSupport.h"
#include "TestSupport.h"
#include "ZrArchive.h"
#include "ZrArraySerialize.h"
#include "ZrError.h"
#include "ZrObjectGC.h"
#include "ZrOutputDevice.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using ZrObjTest::EnsureObjects;
using ZrObjTest::Narrow;

namespace
{
// A node of an object graph: presents its references in order, then its
// label. Records its destruction and deletion by id.
class UGarbageNode : public UObject
{
	DECLARE_CLASS(UGarbageNode, UObject, 0, CoreTest)
public:
	// A dropped reference is set to null in its slot, not removed, so the tests can keep
	// addressing elements by index after a collection.
	TArray<UObject*> Refs;
	FName Label;
	// Node sets it once construction is over. Only positive ids enter SerializeOrder, while
	// Destroy and the destructor record whatever value is there.
	INT Id;

	// The records are static because the nodes themselves are gone by the time a test asks about
	// them. They carry over from test to test until SetUp resets them.
	static std::set<INT> Destroyed;
	static std::set<INT> Deleted;
	static std::vector<INT> SerializeOrder;
	// Unlike the set Deleted, this also counts a second deletion under the same id.
	static INT DeleteCount;
	static UBOOL SawCollecting;
	static INT RefIdsSeenInDestroy;

	UGarbageNode() {}
	~UGarbageNode() noexcept(false) override
	{
		Deleted.insert(Id);
		DeleteCount++;
	}
	void Serialize(FArchive& Ar) override
	{
		// The base presents the header references (outer, class and linker). A Serialize that
		// skips this call ends the process during a collection, as UGarbageBadSerialize shows.
		Super::Serialize(Ar);
		// Recorded before Refs is presented, so the list gives the order in which objects were
		// entered.
		if (Id > 0)
			SerializeOrder.push_back(Id);
		Ar << Refs;
		Ar << Label;
	}
	// Reads through every non-null reference, which works only while no garbage object has been
	// deleted yet. If the purge mixed destroying with deleting, the GetIndex call would touch
	// freed memory.
	void Destroy() override
	{
		Destroyed.insert(Id);
		// Each Destroy overwrites this, so it tells the state seen by the last node destroyed.
		SawCollecting = GIsGarbageCollecting;
		// Other garbage is destroyed, never deleted, before this runs out.
		for (UObject* R : Refs)
			if (R)
				RefIdsSeenInDestroy += R->GetIndex() >= 0;
		UObject::Destroy();
	}
};
std::set<INT> UGarbageNode::Destroyed;
std::set<INT> UGarbageNode::Deleted;
std::vector<INT> UGarbageNode::SerializeOrder;
INT UGarbageNode::DeleteCount = 0;
UBOOL UGarbageNode::SawCollecting = 0;
INT UGarbageNode::RefIdsSeenInDestroy = 0;

// A node whose Serialize forgets its base.
class UGarbageBadSerialize : public UObject
{
	DECLARE_CLASS(UGarbageBadSerialize, UObject, 0, CoreTest)
public:
	UGarbageBadSerialize() {}
	// Neither presents the header nor reaches the base, which is what the collector has to notice
	// once it follows such an object.
	void Serialize(FArchive&) override {}
};

// Builds graphs of nodes in one package and forgets the bookkeeping of
// earlier tests.
class GarbageTest : public testing::Test
{
protected:
	void SetUp() override
	{
		EnsureObjects();
		UGarbageNode::StaticClass();
		Pkg = UObject::CreatePackage(nullptr, TEXT("GcTest"));
		// Without this the package would live only as long as some reached node named it as outer,
		// and Pkg could dangle after a collection that frees all nodes.
		Pkg->AddToRoot();
		UGarbageNode::Destroyed.clear();
		UGarbageNode::Deleted.clear();
		UGarbageNode::SerializeOrder.clear();
		UGarbageNode::DeleteCount = 0;
		UGarbageNode::SawCollecting = 0;
		UGarbageNode::RefIdsSeenInDestroy = 0;
	}
	void TearDown() override
	{
		Pkg->RemoveFromRoot();
		// Reads through each stored pointer, so a test that lets a node of Rooted be collected
		// must clear the vector first.
		for (UGarbageNode* N : Rooted)
			N->RemoveFromRoot();
		// Has to come before the collection: while it is set, garbage is marked but not purged. A
		// test that stopped at a fatal assertion may have left it on.
		GNoGC = 0;
		// Leaves no node of this test to the next one.
		UObject::CollectGarbage(RF_Native);
	}

	// The node is reachable from nothing yet, so the returned pointer holds only until the next
	// collection unless the test links it, roots it or gives it a flag that keeps it.
	UGarbageNode* Node(INT Id, DWORD Flags = 0)
	{
		UGarbageNode* N = ConstructObject<UGarbageNode>(UGarbageNode::StaticClass(), Pkg, NAME_None, Flags);
		N->Id = Id;
		return N;
	}
	// Also remembers the node, so that TearDown can unroot it even when the test ends early.
	UGarbageNode* Root(INT Id, DWORD Flags = 0)
	{
		UGarbageNode* N = Node(Id, Flags);
		N->AddToRoot();
		Rooted.push_back(N);
		return N;
	}
	// Asking by id lets a test check a node's fate without reading through a pointer that may be
	// freed.
	static bool Deleted(INT Id) { return UGarbageNode::Deleted.count(Id) != 0; }
	static bool Destroyed(INT Id) { return UGarbageNode::Destroyed.count(Id) != 0; }

	UPackage* Pkg = nullptr;
	std::vector<UGarbageNode*> Rooted;
};
} // namespace

IMPLEMENT_CLASS(UGarbageNode)
IMPLEMENT_CLASS(UGarbageBadSerialize)

TEST_F(GarbageTest, UnreachableObjectsAndCyclesAreCollected)
{
	UGarbageNode* Kept = Root(1);
	UGarbageNode* Child = Node(2);
	Kept->Refs.AddItem(Child);
	// Held only by a field of an unreachable object.
	UGarbageNode* Orphan = Node(3);
	UGarbageNode* OnlyFromOrphan = Node(4);
	Orphan->Refs.AddItem(OnlyFromOrphan);
	// A cycle no root reaches, and one with a self-reference.
	UGarbageNode* CycleA = Node(5);
	UGarbageNode* CycleB = Node(6);
	CycleA->Refs.AddItem(CycleB);
	CycleB->Refs.AddItem(CycleA);
	UGarbageNode* Self = Node(7);
	Self->Refs.AddItem(Self);

	// The argument lists object flags that make an object a root in addition to the root set. None
	// of these nodes has RF_Native, so here only the root set counts.
	UObject::CollectGarbage(RF_Native);

	for (INT Id : {3, 4, 5, 6, 7})
	{
		EXPECT_TRUE(Destroyed(Id)) << Id;
		EXPECT_TRUE(Deleted(Id)) << Id;
	}
	for (INT Id : {1, 2})
		EXPECT_FALSE(Destroyed(Id) || Deleted(Id)) << Id;
	EXPECT_EQ(Kept->Refs(0), Child);
	// Marking clears RF_Unreached on what it reaches, and the flag stays readable on survivors
	// afterwards.
	EXPECT_FALSE(Kept->GetFlags() & RF_Unreached);
	EXPECT_TRUE(Kept->GetFlags() & RF_TraceRefs);
	EXPECT_FALSE(Child->GetFlags() & RF_Unreached);
	EXPECT_TRUE(UObject::IsRooted(Pkg));
}

TEST_F(GarbageTest, PurgeDestroysAllGarbageBeforeDeletingAny)
{
	UGarbageNode* A = Node(1);
	UGarbageNode* B = Node(2);
	// Each node refers to the other, so both Destroy calls add 1, giving the 2 expected below.
	// Deleting either node early would leave the other looking at freed memory.
	A->Refs.AddItem(B);
	B->Refs.AddItem(A);
	UObject::CollectGarbage(RF_Native);
	EXPECT_TRUE(Deleted(1) && Deleted(2));
	// Each Destroy looked at the other, still undeleted, garbage object.
	EXPECT_EQ(UGarbageNode::RefIdsSeenInDestroy, 2);
	// The flag is up while Destroy runs and down again once CollectGarbage has returned.
	EXPECT_TRUE(UGarbageNode::SawCollecting);
	EXPECT_FALSE(GIsGarbageCollecting);
}

TEST_F(GarbageTest, DroppedReferencesAreNulledAndTheirObjectsCollected)
{
	UGarbageNode* Holder = Root(1);
	UGarbageNode* Dropped = Node(2, RF_DropRefs);
	UGarbageNode* Kept = Node(3);
	// The slots become null, Kept, null, null once the native node is added as the fourth: each
	// reference to a dropped object is emptied, duplicates included, and the array keeps its
	// length.
	Holder->Refs.AddItem(Dropped);
	Holder->Refs.AddItem(Kept);
	Holder->Refs.AddItem(Dropped);
	// A dropped object in the root set leaves a null element there.
	UGarbageNode* DroppedRoot = Node(4, RF_DropRefs);
	DroppedRoot->AddToRoot();
	// The slot must be found now, because after the collection it holds null and can no longer be
	// looked up by the pointer.
	const INT RootSlot = UObject::GObjRoot.FindItemIndex(DroppedRoot);
	// A keep flag does not save a dropped object: its root is a copy.
	Node(5, RF_DropRefs | RF_KeepUnreferenced);
	// A native dropped object loses the reference but is never freed.
	UGarbageNode* DroppedNative = Node(6, RF_DropRefs | RF_Native);
	Holder->Refs.AddItem(DroppedNative);

	// RF_KeepUnreferenced is in the mask so that node 5 has a matching keep flag and still goes.
	UObject::CollectGarbage(RF_Native | RF_KeepUnreferenced);

	ASSERT_EQ(Holder->Refs.Num(), 4);
	EXPECT_EQ(Holder->Refs(0), nullptr);
	EXPECT_EQ(Holder->Refs(1), Kept);
	EXPECT_EQ(Holder->Refs(2), nullptr);
	EXPECT_EQ(Holder->Refs(3), nullptr);
	ASSERT_TRUE(UObject::GObjRoot.IsValidIndex(RootSlot));
	EXPECT_EQ(UObject::GObjRoot(RootSlot), nullptr);
	for (INT Id : {2, 4, 5})
		EXPECT_TRUE(Deleted(Id)) << Id;
	EXPECT_FALSE(Destroyed(3) || Deleted(3));
	EXPECT_FALSE(Destroyed(6) || Deleted(6));
	// The reference to it was emptied instead of marked, so it stays unreached. RF_Native alone
	// kept it from the purge.
	EXPECT_TRUE(DroppedNative->GetFlags() & RF_Unreached);
	// Takes the emptied element out of the root set, which is shared with later tests.
	UObject::GObjRoot.RemoveItem(nullptr);
	// Without this the collection in TearDown could not free the node.
	DroppedNative->ClearFlags(RF_Native);
}

TEST_F(GarbageTest, KeepFlagsChooseTheRoots)
{
	const struct
	{
		DWORD ObjectFlags;
		// Matched against the object's own flags, and one shared bit is enough: the first case has
		// two bits in the mask and one on the object.
		DWORD KeepFlags;
		bool Kept;
	} Cases[] = {
	    {RF_KeepUnreferenced, RF_Native | RF_KeepUnreferenced, true},
	    {RF_KeepUnreferenced, RF_Native, false},
	    {RF_Public, RF_Public, true},
	    {RF_Public, 0, false},
	    {0, RF_Native | RF_KeepUnreferenced, false},
	};
	INT Id = 0;
	for (const auto& C : Cases)
	{
		// Id grows by two per case, so before the increments it is 0, 2, 4 and so on, and half of
		// it is the index into Cases.
		SCOPED_TRACE(testing::Message() << "case " << Id / 2);
		UGarbageNode* Keeper = Node(++Id, C.ObjectFlags);
		UGarbageNode* Reached = Node(++Id);
		Keeper->Refs.AddItem(Reached);
		UObject::CollectGarbage(C.KeepFlags);
		// Id now belongs to Reached and Id - 1 to Keeper: 1 and 2 in the first case, 3 and 4 in
		// the second. Ids are never reused, so deletions of an earlier case cannot be mistaken for
		// these.
		EXPECT_EQ(!Deleted(Id - 1), C.Kept);
		EXPECT_EQ(!Deleted(Id), C.Kept);
		if (C.Kept)
		{
			// Turns the keeper into an ordinary unreferenced object, so the pair is gone before
			// the next case starts.
			Keeper->ClearFlags(C.ObjectFlags);
			UObject::CollectGarbage(RF_Native);
			EXPECT_TRUE(Deleted(Id - 1) && Deleted(Id));
		}
	}
}

TEST_F(GarbageTest, RootSetKeepsWhatItReaches)
{
	UGarbageNode* R = Root(1);
	UGarbageNode* A = Node(2);
	UGarbageNode* B = Node(3);
	R->Refs.AddItem(A);
	A->Refs.AddItem(B);
	UObject::CollectGarbage(RF_Native);
	EXPECT_TRUE(UGarbageNode::Deleted.empty());
	R->RemoveFromRoot();
	// The next collection frees R, and TearDown would otherwise call RemoveFromRoot on the freed
	// node.
	Rooted.clear();
	UObject::CollectGarbage(RF_Native);
	for (INT Id : {1, 2, 3})
		EXPECT_TRUE(Deleted(Id)) << Id;
}

TEST_F(GarbageTest, NativeObjectsAreAlwaysMarkedFrom)
{
	UGarbageNode* Native = Node(1, RF_Native);
	UGarbageNode* FromNative = Node(2);
	Native->Refs.AddItem(FromNative);
	// Whatever the keep flags, what a surviving native references stays.
	for (DWORD KeepFlags : {DWORD(0), DWORD(RF_KeepUnreferenced), DWORD(RF_Public), DWORD(RF_Native)})
	{
		UObject::CollectGarbage(KeepFlags);
		EXPECT_FALSE(Destroyed(1) || Destroyed(2)) << KeepFlags;
		EXPECT_FALSE(Native->GetFlags() & RF_Unreached) << KeepFlags;
		EXPECT_FALSE(FromNative->GetFlags() & RF_Unreached) << KeepFlags;
		// IsReferenced works on the caller's own pointer, so it needs a UObject* variable; a
		// UGarbageNode* cannot bind to it.
		UObject* Ref = FromNative;
		EXPECT_TRUE(UObject::IsReferenced(Ref, KeepFlags, 0)) << KeepFlags;
	}
	// Ends the protection, so the last collection can show that nothing else was holding the pair.
	Native->ClearFlags(RF_Native);
	UObject::CollectGarbage(RF_Native);
	EXPECT_TRUE(Deleted(1) && Deleted(2));
}

// Runs in a child process because StaticExit shuts the object system down. The exit code names the
// failed step: 2 if the marking reached the node, 3 if the purge touched it, 4 if the exit purge
// did not destroy it or also deleted it. RF_TraceRefs is cleared after the FArchiveTagUsed is
// made, since SerializeRootSet demands that flag of an object it takes as a root by its keep
// flags. No SetUp clears the records here; googletest runs suites named DeathTest first, so they
// are still empty.
TEST(GarbageDeathTest, UnreachedNativeSurvivesAPurgeAndIsDestroyedAtExit)
{
	EXPECT_EXIT(
	    {
		    EnsureObjects();
		    UGarbageNode* Native = ConstructObject<UGarbageNode>(UGarbageNode::StaticClass(),
		                                                         UObject::GetTransientPackage(), NAME_None, RF_Native);
		    Native->Id = 1;
		    // A marking that does not take it as a root leaves it unreached.
		    {
			    FArchiveTagUsed Ar;
			    Native->ClearFlags(RF_TraceRefs);
			    UObject::SerializeRootSet(Ar, RF_Native, RF_TraceRefs);
		    }
		    if (!(Native->GetFlags() & RF_Unreached))
			    _exit(2);
		    UObject::PurgeGarbage();
		    if (!UGarbageNode::Destroyed.empty() || !UGarbageNode::Deleted.empty() ||
		        !(Native->GetFlags() & RF_Unreached))
			    _exit(3);
		    // The exit purge destroys it but never frees it.
		    UObject::StaticExit();
		    if (UGarbageNode::Destroyed.count(1) != 1 || !UGarbageNode::Deleted.empty())
			    _exit(4);
		    _exit(0);
	    },
	    testing::ExitedWithCode(0), "");
}

TEST_F(GarbageTest, UnpresentedNamesArePurgedNativeNamesNever)
{
	UGarbageNode* Holder = Root(1);
	Holder->Label = FName(TEXT("GcHeldLabel"));
	// A local FName is not presented to the marking, so holding one does not keep its entry alive.
	const FName Orphan(TEXT("GcOrphanLabel"));
	// The find mode makes the entry native, which spares it although no object presents it.
	const FName Native(TEXT("GcNativeLabel"), FNAME_FindOrAddNative);
	UGarbageNode* Garbage = Node(2);
	// This label is presented only by an unreached node, whose Serialize never runs in the
	// marking, so it goes along with the node.
	Garbage->Label = FName(TEXT("GcGarbageLabel"));
	// Taken beforehand, so the slot can be checked by number once the text is gone from the table.
	const INT OrphanIndex = Orphan.GetIndex();
	ASSERT_NE(FName::GetEntry(OrphanIndex), nullptr);
	std::vector<INT> HardCoded;
	// The index range has gaps, so only filled slots are collected, and their number must match
	// HARDCODED_NAME_COUNT.
	for (INT i = 0; i < MAX_HARDCODED_NAME_INDEX; i++)
		if (FName::GetEntry(i))
			HardCoded.push_back(i);
	ASSERT_EQ(HardCoded.size(), size_t(HARDCODED_NAME_COUNT));

	UObject::CollectGarbage(RF_Native);

	EXPECT_EQ(FName::GetEntry(OrphanIndex), nullptr);
	const struct
	{
		const TCHAR* Text;
		bool Kept;
	} Cases[] = {
	    {TEXT("GcHeldLabel"), true},     {TEXT("GcOrphanLabel"), false}, {TEXT("GcNativeLabel"), true},
	    {TEXT("GcGarbageLabel"), false}, {TEXT("Destroyed"), true},      {TEXT("Core"), true},
	};
	// FNAME_FindOnly is essential: a lookup that adds names would bring a purged one back and hide
	// the loss. It gives NAME_None for a text that is not in the table.
	for (const auto& C : Cases)
		EXPECT_EQ(FName(C.Text, FNAME_FindOnly) != NAME_None, C.Kept) << Narrow(C.Text);
	EXPECT_EQ(Holder->Label, FName(TEXT("GcHeldLabel"), FNAME_FindOnly));
	// Hard-coded names are native: none is ever deleted.
	for (INT i : HardCoded)
		EXPECT_NE(FName::GetEntry(i), nullptr) << i;
}

TEST_F(GarbageTest, NamesOfReachedObjectsAndTheirOuterSurvive)
{
	UGarbageNode* Holder =
	    ConstructObject<UGarbageNode>(UGarbageNode::StaticClass(), Pkg, FName(TEXT("GcNamedHolder")));
	// Rooted by hand because Root makes unnamed nodes only. It is therefore not in Rooted, and the
	// test has to unroot it itself.
	Holder->AddToRoot();
	UGarbageNode* Garbage =
	    ConstructObject<UGarbageNode>(UGarbageNode::StaticClass(), Pkg, FName(TEXT("GcNamedGarbage")));
	Garbage->Id = 9;
	UObject::CollectGarbage(RF_Native);
	// Unrooting frees nothing by itself. Holder stays valid until the next collection, which is
	// why FindObject can still return it below.
	Holder->RemoveFromRoot();
	EXPECT_NE(FName(TEXT("GcNamedHolder"), FNAME_FindOnly), NAME_None);
	EXPECT_NE(FName(TEXT("GcTest"), FNAME_FindOnly), NAME_None);
	EXPECT_EQ(FName(TEXT("GcNamedGarbage"), FNAME_FindOnly), NAME_None);
	EXPECT_TRUE(Deleted(9));
	EXPECT_EQ(FindObject<UGarbageNode>(Pkg, TEXT("GcNamedHolder")), Holder);
}

TEST_F(GarbageTest, LongChainsAreMarkedAndCollectedWithoutRecursion)
{
	// Long enough that a marking or purge which nested one call per link would need 100000 levels
	// of stack.
	constexpr INT Length = 100000;
	UGarbageNode* Head = Root(1);
	UGarbageNode* Prev = Head;
	for (INT i = 2; i <= Length; i++)
	{
		UGarbageNode* N = Node(i);
		// Each node is held only by its predecessor, so a marking that stopped early would lose
		// the whole rest of the chain.
		Prev->Refs.AddItem(N);
		Prev = N;
	}
	// Rooted: the marking walks the whole chain and keeps it.
	UObject::CollectGarbage(RF_Native);
	EXPECT_EQ(UGarbageNode::DeleteCount, 0);
	// Prev is the last node of the chain, so its flag shows that the marking got to the end.
	EXPECT_FALSE(Prev->GetFlags() & RF_Unreached);
	// Unrooted: all of it goes.
	Head->RemoveFromRoot();
	Rooted.clear();
	UObject::CollectGarbage(RF_Native);
	// A count shows that every link was deleted and none twice, which the set of ids could not
	// tell.
	EXPECT_EQ(UGarbageNode::DeleteCount, Length);
}

TEST_F(GarbageTest, ReachedObjectsAreFollowedInTheOrderPresented)
{
	// 1 -> (2 -> (4, 5), 3 -> (6, 4)): depth first, in presentation order.
	UGarbageNode* N[7] = {};
	N[1] = Root(1);
	for (INT i = 2; i <= 6; i++)
		N[i] = Node(i);
	N[1]->Refs.AddItem(N[2]);
	N[1]->Refs.AddItem(N[3]);
	N[2]->Refs.AddItem(N[4]);
	N[2]->Refs.AddItem(N[5]);
	N[3]->Refs.AddItem(N[6]);
	N[3]->Refs.AddItem(N[4]);
	UObject::CollectGarbage(RF_Native);
	// Node 4 appears once, below 2, because it is already marked when 3 presents it again. Breadth
	// first would give 1, 2, 3, 4, 5, 6, and following the last reference first would start with
	// 1, 3.
	EXPECT_EQ(UGarbageNode::SerializeOrder, (std::vector<INT>{1, 2, 4, 5, 3, 6}));
	EXPECT_TRUE(UGarbageNode::Deleted.empty());
}

TEST_F(GarbageTest, EveryPresentedReferenceIsCounted)
{
	// The first run clears away leftovers, so the second counts a settled state to serve as the
	// baseline.
	UObject::CollectGarbage(RF_Native);
	UObject::CollectGarbage(RF_Native);
	const INT Baseline = GGarbageRefCount;
	// The root-set element, the header's outer, class and linker, then five
	// references: two nulls, one dropped and the same object twice.
	UGarbageNode* Holder = Root(1);
	UGarbageNode* Twice = Node(2);
	Holder->Refs.AddItem(nullptr);
	Holder->Refs.AddItem(Twice);
	Holder->Refs.AddItem(Node(3, RF_DropRefs));
	Holder->Refs.AddItem(nullptr);
	Holder->Refs.AddItem(Twice);
	UObject::CollectGarbage(RF_Native);
	// Twice presents its own header (outer, class, linker) too.
	EXPECT_EQ(GGarbageRefCount - Baseline, 1 + 3 + 5 + 3);
	EXPECT_EQ(Holder->Refs(2), nullptr);
	// A fresh marking starts the count again.
	FArchiveTagUsed Ar;
	// Constructing the marking archive resets the counter, before any root is presented.
	EXPECT_EQ(GGarbageRefCount, 0);
	UObject::SerializeRootSet(Ar, RF_Native, RF_TraceRefs);
	// The slot of the dropped node is null by now, but null references count too, so the sum is
	// unchanged.
	EXPECT_EQ(GGarbageRefCount, Baseline + 1 + 3 + 5 + 3);
}

TEST_F(GarbageTest, SummaryLinesAndNoGC)
{
	Node(1);
	Node(2);
	{
		ZrTest::FLogCapture Log;
		UObject::CollectGarbage(RF_Native);
		EXPECT_TRUE(Log.Has("Log: Collecting garbage"));
		EXPECT_TRUE(Log.Has("Log: Purging garbage"));
		EXPECT_TRUE(Log.HasPrefix("Log: Garbage: objects: "));
	}
	EXPECT_TRUE(Deleted(1) && Deleted(2));

	// Live objects before and after, with the count of the last marking.
	INT Live = 0;
	// The table has empty slots, so its size is not the number of live objects. The count is taken
	// after nodes 1 and 2 are gone and before 3 and 4 exist.
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
		Live += UObject::GetIndexedObject(i) != nullptr;
	Node(3);
	Node(4);
	{
		ZrTest::FLogCapture Log;
		UObject::CollectGarbage(RF_Native);
		// With 500 live objects the line reads 502->500: nodes 3 and 4 are in the first number and
		// purged before the second.
		const std::string Expected = "Log: Garbage: objects: " + std::to_string(Live + 2) + "->" +
		                             std::to_string(Live) + "; refs: " + std::to_string(GGarbageRefCount);
		EXPECT_TRUE(Log.Has(Expected)) << Expected;
	}

	// Marking still runs with this set, but neither objects nor names are purged.
	GNoGC = 1;
	UGarbageNode* Spared = Node(5);
	const FName SparedName(TEXT("GcSparedName"));
	{
		ZrTest::FLogCapture Log;
		UObject::CollectGarbage(RF_Native);
		EXPECT_TRUE(Log.Has("Log: Collecting garbage"));
		EXPECT_TRUE(Log.Has("Log: Not purging garbage"));
		EXPECT_FALSE(Log.Has("Log: Purging garbage"));
	}
	EXPECT_FALSE(Destroyed(5) || Deleted(5));
	// Reading through Spared is valid here only because nothing was freed.
	EXPECT_TRUE(Spared->GetFlags() & RF_Unreached);
	EXPECT_NE(FName(TEXT("GcSparedName"), FNAME_FindOnly), NAME_None);
	EXPECT_EQ(SparedName, FName(TEXT("GcSparedName"), FNAME_FindOnly));
	GNoGC = 0;
	UObject::CollectGarbage(RF_Native);
	EXPECT_TRUE(Deleted(5));
}

TEST_F(GarbageTest, IsReferencedAndIgnoreReference)
{
	UGarbageNode* Holder = Root(1);
	UGarbageNode* Target = Node(2);
	UGarbageNode* BelowTarget = Node(3);
	UGarbageNode* Loose = Node(4);
	Holder->Refs.AddItem(Target);
	Target->Refs.AddItem(BelowTarget);
	UGarbageNode* Keeper = Node(5, RF_KeepUnreferenced);
	UGarbageNode* KeptOnly = Node(6);
	Keeper->Refs.AddItem(KeptOnly);

	// The last argument says whether to ignore the reference passed in. With 0 the slot in Holder
	// counts, and Holder is rooted, so the target is referenced.
	EXPECT_TRUE(UObject::IsReferenced(Holder->Refs(0), RF_Native, 0));
	EXPECT_EQ(Holder->Refs(0), Target);
	// The target's own references are not followed.
	EXPECT_TRUE(BelowTarget->GetFlags() & RF_Unreached);
	// The caller's own reference does not count, and is put back.
	EXPECT_FALSE(UObject::IsReferenced(Holder->Refs(0), RF_Native, 1));
	EXPECT_EQ(Holder->Refs(0), Target);
	// A local variable is not presented by any object, so it does not make Loose referenced.
	UObject* Local = Loose;
	EXPECT_FALSE(UObject::IsReferenced(Local, RF_Native, 0));
	EXPECT_EQ(Local, Loose);
	UObject* KeptRef = KeptOnly;
	// Its one holder is a root only when RF_KeepUnreferenced is in the mask, so the answer depends
	// on the keep flags passed.
	EXPECT_FALSE(UObject::IsReferenced(KeptRef, RF_Native, 0));
	EXPECT_TRUE(UObject::IsReferenced(KeptRef, RF_Native | RF_KeepUnreferenced, 0));
	UObject* Null = nullptr;
	EXPECT_FALSE(UObject::IsReferenced(Null, RF_Native, 0));
	// Nothing was freed by any of these.
	EXPECT_TRUE(UGarbageNode::Destroyed.empty());
	Keeper->ClearFlags(RF_KeepUnreferenced);
}

TEST_F(GarbageTest, AttemptDelete)
{
	UGarbageNode* Holder = Root(1);
	UGarbageNode* Held = Node(2);
	Holder->Refs.AddItem(Held);
	UGarbageNode* Native = Node(3, RF_Native);
	UGarbageNode* Loose = Node(4);
	UGarbageNode* OtherGarbage = Node(5);

	// Native: refused before any marking.
	Holder->SetFlags(RF_Unreached);
	UObject* NativeRef = Native;
	EXPECT_FALSE(UObject::AttemptDelete(NativeRef, RF_Native, 0));
	EXPECT_EQ(NativeRef, Native);
	EXPECT_TRUE(Holder->GetFlags() & RF_Unreached);
	// Puts the probe back before the calls that do mark.
	Holder->ClearFlags(RF_Unreached);

	// Referenced: refused, nothing freed.
	UObject* HeldRef = Held;
	EXPECT_FALSE(UObject::AttemptDelete(HeldRef, RF_Native, 0));
	EXPECT_TRUE(UGarbageNode::Destroyed.empty());

	// Unreferenced: freed with every other unreached object.
	UObject* LooseRef = Loose;
	// The purge is not limited to the object asked about, so OtherGarbage dangles from here on as
	// well.
	EXPECT_TRUE(UObject::AttemptDelete(LooseRef, RF_Native, 0));
	EXPECT_EQ(LooseRef, nullptr);
	EXPECT_TRUE(Deleted(4));
	EXPECT_TRUE(Deleted(5));
	EXPECT_FALSE(Deleted(1) || Deleted(2));
	(void)OtherGarbage;

	// Referenced only through the given field: freed, and the field emptied.
	EXPECT_TRUE(UObject::AttemptDelete(Holder->Refs(0), RF_Native, 1));
	EXPECT_EQ(Holder->Refs(0), nullptr);
	EXPECT_TRUE(Deleted(2));

	// With purging off it still answers, but frees nothing.
	GNoGC = 1;
	UObject* Spared = Node(6);
	// With purging off, a true answer does not mean the object is gone. The pointer that was
	// passed in stays set and valid.
	EXPECT_TRUE(UObject::AttemptDelete(Spared, RF_Native, 0));
	EXPECT_NE(Spared, nullptr);
	EXPECT_FALSE(Destroyed(6));
	GNoGC = 0;

	UObject* Null = nullptr;
	EXPECT_FALSE(UObject::AttemptDelete(Null, RF_Native, 0));
	// Lets TearDown free node 3, which has survived every purge above through this flag.
	Native->ClearFlags(RF_Native);
}

TEST_F(GarbageTest, CoreObjectsSurviveRepeatedCollections)
{
	// Only classes are counted, so other objects that the passes free do not disturb the
	// comparison.
	const INT Classes = []
	{
		INT N = 0;
		for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
			N += Cast<UClass>(UObject::GetIndexedObject(i)) != nullptr;
		return N;
	}();
	// Repeated, so that damage left behind by one pass has a chance to show in the next.
	for (INT Pass = 0; Pass < 3; Pass++)
		UObject::CollectGarbage(RF_Native | RF_KeepUnreferenced);
	INT After = 0;
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
		After += Cast<UClass>(UObject::GetIndexedObject(i)) != nullptr;
	EXPECT_EQ(After, Classes);
	EXPECT_NE(UObject::GetTransientPackage(), nullptr);
	EXPECT_EQ(FindObject<UClass>(ANY_PACKAGE, TEXT("Object")), UObject::StaticClass());
	// A collection presents at least one reference per live object header.
	EXPECT_GT(GGarbageRefCount, After);
}

// In the first child, exit code 1 and the message come from the collector, which names the class
// and the path of the object. The _exit(0) after the collection is reached only if the omission
// went unnoticed, and then fails the expectation. In the second child it is the expected way out.
TEST(GarbageDeathTest, SerializeThatSkipsItsBaseIsFatal)
{
	EXPECT_EXIT(
	    {
		    EnsureObjects();
		    UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("GcBad"));
		    UObject* Bad =
		        ConstructObject<UGarbageBadSerialize>(UGarbageBadSerialize::StaticClass(), Pkg, FName(TEXT("Culprit")));
		    Bad->AddToRoot();
		    UObject::CollectGarbage(RF_Native);
		    _exit(0);
	    },
	    testing::ExitedWithCode(1), "GarbageBadSerialize GcBad.Culprit failed to route Serialize");
	// Only marked, never followed: no Serialize runs, nothing is caught.
	EXPECT_EXIT(
	    {
		    EnsureObjects();
		    UObject* Bad = ConstructObject<UGarbageBadSerialize>(UGarbageBadSerialize::StaticClass());
		    UObject::IsReferenced(Bad, RF_Native, 0);
		    _exit(0);
	    },
	    testing::ExitedWithCode(0), "");
}

namespace
{
// Counts the collection notices of the script debugger hook.
class FCountingDebugger final : public FScriptDebugger
{
public:
	INT Notices = 0;
	void DebugInfo(UObject*, FFrame*, BYTE, INT, INT) override {}
	void NotifyGC() override { Notices++; }
	void NotifyAccessedNone() override {}
	UBOOL NotifyAssertionFailed(INT) override { return 0; }
	UBOOL NotifyInfiniteLoop() override { return 0; }
};
} // namespace

TEST_F(GarbageTest, PurgeNotifiesTheDebuggerHook)
{
	FCountingDebugger Debugger;
	// The hook points at a local object, so it must be cleared before the test returns: TearDown
	// collects once more and would notify a debugger that no longer exists.
	GDebugger = &Debugger;
	UObject::CollectGarbage(RF_Native);
	EXPECT_EQ(Debugger.Notices, 1);
	GNoGC = 1;
	UObject::CollectGarbage(RF_Native);
	// Still 1, so the notice belongs to the purge and not to the marking.
	EXPECT_EQ(Debugger.Notices, 1);
	GNoGC = 0;
	GDebugger = nullptr;
}

namespace
{
// A loaded package whose objects nothing keeps goes with its loader; a kept
// object keeps its package and loader.
void LoadAndCollect(UBOOL KeepOne)
{
	ZrPkgTest::FPackageDir Dir;
	FFileManagerLinux FM;
	FM.Init(0);
	// The globals are saved here and put back at the end; the file manager in use until then is a
	// local of this function.
	FFileManager* const OldManager = GFileManager;
	const UBOOL OldClient = GIsClient, OldServer = GIsServer;
	GFileManager = &FM;
	GIsClient = GIsServer = 1;

	ZrPkgTest::FTestPackage P;
	const INT CorePkg = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
	const INT BufferClass = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("TextBuffer"));
	P.Export(BufferClass, 0, 0, TEXT("GcLoaded"), P.TextBufferData());
	// Each mode has its own package name, so the lookups by name cannot find the package of the
	// other run.
	const TCHAR* PkgName = KeepOne ? TEXT("GcPkgKept") : TEXT("GcPkgDropped");
	const FString Path = Dir.Save(KeepOne ? "GcPkgKept.q" : "GcPkgDropped.q", P.Write());
	// Loaders are compared with this number, since others may already be registered.
	const INT LoadersBefore = UObject::GObjLoaders.Num();
	UObject* Pkg = UObject::LoadPackage(nullptr, *Path, LF_Quiet | LF_NoWarning);
	ASSERT_NE(Pkg, nullptr);
	UObject* Loaded = UObject::StaticFindObject(nullptr, Pkg, TEXT("GcLoaded"));
	ASSERT_NE(Loaded, nullptr);
	ASSERT_EQ(UObject::GObjLoaders.Num(), LoadersBefore + 1);
	if (KeepOne)
		Loaded->AddToRoot();

	UObject::CollectGarbage(RF_Native);

	if (KeepOne)
	{
		// The kept object's header presents its outer and its linker, so rooting one object holds
		// both the package and the loader.
		EXPECT_EQ(UObject::GObjLoaders.Num(), LoadersBefore + 1);
		EXPECT_EQ(UObject::StaticFindObject(nullptr, ANY_PACKAGE, PkgName), Pkg);
		EXPECT_NE(Loaded->GetLinker(), nullptr);
		Loaded->RemoveFromRoot();
		UObject::CollectGarbage(RF_Native);
	}
	// Both modes meet here with nothing rooted, so the package and its loader must be gone either
	// way. Pkg and Loaded are not read through from here on.
	EXPECT_EQ(UObject::GObjLoaders.Num(), LoadersBefore);
	EXPECT_EQ(UObject::StaticFindObject(nullptr, ANY_PACKAGE, PkgName), nullptr);
	// Loading again starts afresh.
	UObject* Again = UObject::LoadPackage(nullptr, *Path, LF_Quiet | LF_NoWarning);
	ASSERT_NE(Again, nullptr);
	EXPECT_NE(UObject::StaticFindObject(nullptr, Again, TEXT("GcLoaded")), nullptr);
	ZrPkgTest::ResetAllLoaders();
	UObject::CollectGarbage(RF_Native);
	EXPECT_EQ(UObject::GObjLoaders.Num(), LoadersBefore);

	// Must happen before FM is destroyed on return, or the global would point to a dead object.
	GFileManager = OldManager;
	GIsClient = OldClient;
	GIsServer = OldServer;
}
} // namespace

TEST(GarbageLoadTest, LoadedObjectsGoWithTheirPackageAndLoader)
{
	LoadAndCollect(0);
	LoadAndCollect(1);
}
