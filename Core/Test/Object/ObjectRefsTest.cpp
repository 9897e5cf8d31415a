// Reference tracing: referencers, the route walk from the root set,
// reference maps, package dependencies, memory counts and the class tree.
#include "NativesValueTestSupport.h"
#include "NativesMathSupport.h"
#include "ObjectRefsTestSupport.h"
#include "ZrSort.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ZrRefsTest;

namespace
{
// Copies the array into a standard vector, so a test can compare it with == and have both contents
// and order checked.
std::vector<UObject*> ToVector(const TArray<UObject*>& A)
{
	std::vector<UObject*> Out;
	for (INT i = 0; i < A.Num(); i++)
		Out.push_back(A(i));
	return Out;
}

// Link slots 0 and 2 of A both hold B, so Hits is 2: the count is of references, not of distinct
// objects. The second archive looks for the package in the same object.
TEST(ObjectRefs, FindCulpritCountsEveryReferenceToTheTarget)
{
	FGraph G;
	UObject* A = G.Node(TEXT("A"));
	UObject* B = G.Node(TEXT("B"));
	FGraph::Ref(A, 0) = B;
	FGraph::Ref(A, 2) = B;
	FArchiveFindCulprit Ar(B);
	A->Serialize(Ar);
	EXPECT_EQ(Ar.Hits, 2);
	FArchiveFindCulprit Pkg(G.Package);
	A->Serialize(Pkg);
	EXPECT_EQ(Pkg.Hits, 1); // the outer
}

TEST(ObjectRefs, ReferencersInTableOrderIncludingSelfReference)
{
	FGraph G;
	UObject* A = G.Node(TEXT("A"));
	UObject* B = G.Node(TEXT("B"));
	UObject* C = G.Node(TEXT("C"));
	UObject* D = G.Node(TEXT("D"));
	// The links are made in the order C, A, B, so a result in link order would not pass by chance.
	FGraph::Ref(C, 1) = B;
	FGraph::Ref(A, 0) = B;
	FGraph::Ref(B, 2) = B;
	TArray<UObject*> Result;
	Result.AddItem(D); // emptied first
	UObject::GetReferencers(B, Result);
	// Table order (freed slots are reused, so not necessarily creation order).
	std::vector<UObject*> Expected{A, B, C};
	std::sort(Expected.begin(), Expected.end(), [](UObject* X, UObject* Y) { return X->GetIndex() < Y->GetIndex(); });
	EXPECT_EQ(ToVector(Result), Expected);

	UObject::GetReferencers(D, Result);
	EXPECT_EQ(Result.Num(), 0);
	// The call for D has just left the array empty, so a stale entry goes back in. Without it the
	// null case would pass even if the array were left untouched.
	Result.AddItem(D);
	UObject::GetReferencers(nullptr, Result);
	EXPECT_EQ(Result.Num(), 0);
}

// No link slot is set here. Inner can refer to A only through its outer pointer, so this shows
// that the outer counts as a reference.
TEST(ObjectRefs, ObjectsInsideAnotherReferenceItThroughTheirOuter)
{
	FGraph G;
	UObject* A = G.Node(TEXT("A"));
	UObject* Inner = G.Node(TEXT("Inner"), A);
	TArray<UObject*> Result;
	UObject::GetReferencers(A, Result);
	EXPECT_EQ(ToVector(Result), (std::vector<UObject*>{Inner}));
}

TEST(ObjectRefs, RouteOfARootSetObjectIsItself)
{
	FGraph G;
	UObject* A = G.Node(TEXT("A"));
	FRootScope Roots{A};
	EXPECT_EQ(ToVector(FArchiveTraceRoute::FindShortestRootPath(A)), (std::vector<UObject*>{A}));
}

// Unlike the test before it, this one roots nothing, so no walk from the root set can arrive at A.
// A null target gives the same empty route.
TEST(ObjectRefs, RouteOfAnUnreachableObjectIsEmpty)
{
	FGraph G;
	UObject* A = G.Node(TEXT("A"));
	EXPECT_EQ(FArchiveTraceRoute::FindShortestRootPath(A).Num(), 0);
	EXPECT_EQ(FArchiveTraceRoute::FindShortestRootPath(nullptr).Num(), 0);
}

// The test roots nothing itself, yet the route is not empty: a native object counts as a start of
// the walk. The recursive walk further down does the same by passing RF_Native to
// SerializeRootSet.
TEST(ObjectRefs, RouteOfANativeObjectIsItself)
{
	ZrObjTest::EnsureObjects();
	UObject* Native = UField::StaticClass();
	ASSERT_TRUE(Native->GetFlags() & RF_Native);
	EXPECT_EQ(ToVector(FArchiveTraceRoute::FindShortestRootPath(Native)), (std::vector<UObject*>{Native}));
}

TEST(ObjectRefs, RouteFollowsTheChainFromTheRoot)
{
	FGraph G;
	UObject* R = G.Node(TEXT("R"));
	UObject* X = G.Node(TEXT("X"));
	UObject* Y = G.Node(TEXT("Y"));
	FGraph::Ref(R, 0) = X;
	FGraph::Ref(X, 1) = Y;
	FRootScope Roots{R};
	// A route runs from the root to the target with both ends included, so two links give three
	// objects.
	EXPECT_EQ(ToVector(FArchiveTraceRoute::FindShortestRootPath(Y)), (std::vector<UObject*>{R, X, Y}));
	TArray<UObject*> Route;
	UObject::GetShortestRoute(Y, Route);
	EXPECT_EQ(ToVector(Route), (std::vector<UObject*>{R, X, Y}));
}

// GetReferencers empties its array for a null target; this call leaves the caller's entries in
// place, so callers can't rely on an empty result here.
TEST(ObjectRefs, GetShortestRouteOfNullLeavesTheArray)
{
	FGraph G;
	UObject* A = G.Node(TEXT("A"));
	TArray<UObject*> Route;
	Route.AddItem(A);
	UObject::GetShortestRoute(nullptr, Route);
	EXPECT_EQ(ToVector(Route), (std::vector<UObject*>{A}));
}

// R.Ref0 -> X -> Y -> D -> E, and R.Ref1 -> D: D is first reached at hop 3
// and followed there; its later presentation at hop 1 shortens its own
// record, while E keeps the hop count of D's first arrival.
TEST(ObjectRefs, LaterShorterArrivalUpdatesOnlyTheObjectsOwnRecord)
{
	FGraph G;
	UObject* R = G.Node(TEXT("R"));
	UObject* X = G.Node(TEXT("X"));
	UObject* Y = G.Node(TEXT("Y"));
	UObject* D = G.Node(TEXT("D"));
	UObject* E = G.Node(TEXT("E"));
	FGraph::Ref(R, 0) = X;
	// The slot numbers matter: slot 0 is presented before slot 1, so the long way round through X
	// and Y is walked to its end before D is offered directly. Swapping the two slots would give D
	// hop 1 at its first arrival and E hop 2.
	FGraph::Ref(R, 1) = D;
	FGraph::Ref(X, 0) = Y;
	FGraph::Ref(Y, 0) = D;
	FGraph::Ref(D, 0) = E;
	FRootScope Roots{R};

	TMap<UObject*, FTraceRouteRecord> Records;
	{
		// The walk runs within the lifetime of this object. The map is declared outside the braces
		// because it must outlive the walk and hold its result.
		FArchiveTraceRoute Walk(Records);
	}
	// D is recorded at 3 through Y and then lowered to 1 through R. E was presented while D was
	// being followed at hop 3, so it got 4, and D is not followed a second time to correct that.
	struct FCase
	{
		UObject* Obj;
		INT Hops;
		UObject* Referencer;
	} Cases[] = {{R, 0, nullptr}, {X, 1, R}, {Y, 2, X}, {D, 1, R}, {E, 4, D}};
	for (const FCase& C : Cases)
	{
		const FTraceRouteRecord* Rec = Records.Find(C.Obj);
		// Fatal for this test, because the next lines read through the pointer.
		ASSERT_NE(Rec, nullptr) << Narrow(C.Obj->GetName());
		EXPECT_EQ(Rec->Hops, C.Hops) << Narrow(C.Obj->GetName());
		EXPECT_EQ(Rec->Referencer, C.Referencer) << Narrow(C.Obj->GetName());
	}
	// The route comes from the Referencer links, not the hop counts: E leads to D, and D's updated
	// record leads to R. That makes two links although E's record says 4.
	EXPECT_EQ(ToVector(FArchiveTraceRoute::FindShortestRootPath(E)), (std::vector<UObject*>{R, D, E}));
}

// The route walk as a plain recursion through Serialize: the order the
// walk must reproduce.
class FRecursiveRoute : public FArchive
{
public:
	// RF_ExportTag marks an object that has not been followed yet. The walk tags all objects,
	// presents the root set, and then clears the tag from whatever was not reached, so that none
	// is left for the next user of the flag.
	explicit FRecursiveRoute(TMap<UObject*, FTraceRouteRecord>& InRecords) : Records(InRecords)
	{
		for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
			if (UObject* O = UObject::GetIndexedObject(i))
				O->SetFlags(RF_ExportTag);
		// Hops is 0 and Referencer is null at this point, so root set objects are recorded as the
		// start of a route.
		UObject::SerializeRootSet(*this, RF_Native, 0);
		for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
			if (UObject* O = UObject::GetIndexedObject(i))
				O->ClearFlags(RF_ExportTag);
	}
	// Called for each reference a Serialize presents, so the recursion goes operator, Serialize,
	// operator. Recording and following are separate steps: a later arrival can still improve the
	// record of an object that is no longer followed.
	FArchive& operator<<(UObject*& Obj) override
	{
		if (!Obj)
			return *this;
		const FTraceRouteRecord* Rec = Records.Find(Obj);
		// The comparison is strict, so at equal hops the first referencer stays. The walk under
		// test has to break ties the same way to match.
		if (!Rec || Hops < Rec->Hops)
			Records.Set(Obj, FTraceRouteRecord(Hops, Referencer));
		if (Obj->GetFlags() & RF_ExportTag)
		{
			// Cleared before Serialize, not after it: a cycle or a self-reference then meets an
			// untagged object and stops, instead of recursing without end.
			Obj->ClearFlags(RF_ExportTag);
			UObject* Saved = Referencer;
			Hops++;
			Referencer = Obj;
			Obj->Serialize(*this);
			// Put back so that the remaining references of the outer object are credited to it and
			// not to Obj, and at its own hop count.
			Referencer = Saved;
			Hops--;
		}
		return *this;
	}
	using FArchive::operator<<;

	TMap<UObject*, FTraceRouteRecord>& Records;
	INT Hops = 0;
	UObject* Referencer = nullptr;
};

// Checks the walk against the recursion above on graphs with cycles, shared targets and
// self-links, where the order of visits decides both hop counts and referencers.
TEST(ObjectRefs, RouteWalkRecordsMatchARecursiveWalkOnRandomGraphs)
{
	for (DWORD Seed : {1u, 7u, 1234u})
	{
		FGraph G;
		std::vector<UObject*> Nodes;
		for (INT i = 0; i < 300; i++)
			Nodes.push_back(G.Node(nullptr));
		DWORD State = Seed;
		auto Next = [&State](DWORD Range)
		{
			// A small generator with a fixed seed, so a failing graph can be built again. Unsigned
			// overflow wraps by definition. The low bits of such a generator repeat quickly, hence
			// the shift: seed 1 gives state 1015568748, shifted 3967065, and Next(4) returns 1, so
			// the first slot is linked.
			State = State * 1664525u + 1013904223u;
			return (State >> 8) % Range;
		};
		// About three slots in four get a link. The target is drawn from all nodes, so it may be
		// the node itself or one already linked.
		for (UObject* N : Nodes)
			for (INT Slot = 0; Slot < 3; Slot++)
				if (Next(4) != 0)
					FGraph::Ref(N, Slot) = Nodes[Next(DWORD(Nodes.size()))];
		// The second root may be node 0 again or a node reachable from it, which the walks must
		// also agree on.
		FRootScope Roots{Nodes[0], Nodes[Next(300)]};

		TMap<UObject*, FTraceRouteRecord> Expected, Got;
		{
			FRecursiveRoute Reference(Expected);
		}
		{
			FArchiveTraceRoute Walk(Got);
		}
		// The maps also hold objects outside Nodes, such as native ones; comparing the sizes
		// covers those, which the loop below does not look at.
		ASSERT_EQ(Got.Num(), Expected.Num()) << Seed;
		INT Reached = 0;
		for (UObject* N : Nodes)
		{
			const FTraceRouteRecord* E = Expected.Find(N);
			const FTraceRouteRecord* R = Got.Find(N);
			// Both walks must agree on what is unreachable too. This is fatal because R is read
			// through below once E is known to be set.
			ASSERT_EQ(E == nullptr, R == nullptr) << Seed;
			if (!E)
				continue;
			Reached++;
			EXPECT_EQ(R->Hops, E->Hops) << Seed;
			EXPECT_EQ(R->Referencer, E->Referencer) << Seed;
		}
		// Guards against a graph whose roots lead almost nowhere, on which the comparisons would
		// prove little.
		EXPECT_GT(Reached, 10) << Seed;
	}
}

// A walk written like the recursion above would nest one Serialize per link, 20000 deep, so this
// length tests that the real walk does not depend on the call stack.
TEST(ObjectRefs, RouteWalkLeavesNoExportTagAndFollowsLongChains)
{
	FGraph G;
	UObject* Head = G.Node(TEXT("Head"));
	UObject* Prev = Head;
	for (INT i = 0; i < 20000; i++)
	{
		UObject* Next = G.Node(nullptr);
		FGraph::Ref(Prev, 0) = Next;
		Prev = Next;
	}
	// Set by hand before the walk, so the check at the end also covers a tag that was already
	// there.
	Head->SetFlags(RF_ExportTag);
	FRootScope Roots{Head};
	const TArray<UObject*> Route = FArchiveTraceRoute::FindShortestRootPath(Prev);
	ASSERT_EQ(Route.Num(), 20001);
	EXPECT_EQ(Route(0), Head);
	EXPECT_EQ(Route(20000), Prev);
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
	{
		UObject* O = UObject::GetIndexedObject(i);
		// Freed table slots give null, so O is tested before its flags.
		ASSERT_FALSE(O && (O->GetFlags() & RF_ExportTag)) << Narrow(*O->GetFullName());
	}
}

// The outer and the class are presented before the link slots, which fixes the expected order. B
// appears once although two slots hold it, and the reference to the class of classes in slot 1 is
// left out.
TEST(ObjectRefs, ListRefsKeepsDistinctReferencesWithoutTheClassClass)
{
	FGraph G;
	UObject* A = G.Node(TEXT("A"));
	UObject* B = G.Node(TEXT("B"));
	FGraph::Ref(A, 0) = B;
	FGraph::Ref(A, 1) = UClass::StaticClass();
	FGraph::Ref(A, 2) = B;
	FArchiveListRefs Ar(A);
	A->Serialize(Ar);
	EXPECT_EQ(ToVector(Ar.Found), (std::vector<UObject*>{G.Package, NodeClass(), B}));
}

// Exploring the node class would walk all of Core, so the maps here stop
// at a depth or at objects already visited.
TEST(ObjectRefs, ReferenceMapListsClassesAndExploresObjects)
{
	FGraph G;
	UObject* A = G.Node(TEXT("A"));
	UObject* B = G.Node(TEXT("B"));
	FGraph::Ref(A, 0) = B;
	FGraph::Ref(A, 1) = UField::StaticClass();
	// Closes a cycle. A is already visited when B is explored, so B gets its header line and
	// nothing under it.
	FGraph::Ref(B, 0) = A;
	FLines Out;
	TArray<UObject*> Visited;
	Visited.AddItem(G.Package);
	Visited.AddItem(NodeClass());
	Visited.AddItem(UField::StaticClass());
	FString Prefix(TEXT("  "));
	// A depth of -1 sets no limit, so the entries already in Visited are what keeps this map
	// small.
	INT Depth = -1;
	ListReferences(Out, A, Visited, Prefix, Depth);
	EXPECT_EQ(Out.Text(), "  " + G.Full("A") +
	                          " references:\n"
	                          "    Class Core.Field\n"
	                          "    " +
	                          G.Full("B") + " references:\n");
	// The prefix is changed for nested levels through the caller's string, and must be back to its
	// old value afterwards.
	EXPECT_EQ(Narrow(*Prefix), "  ");
	EXPECT_EQ(GListReferencesDepth, 0);
	// Visited grows in the order of exploration, after the entries the caller put in.
	EXPECT_EQ(ToVector(Visited), (std::vector<UObject*>{G.Package, NodeClass(), UField::StaticClass(), A, B}));
}

TEST(ObjectRefs, ReferenceMapDepthLimitsExploration)
{
	FGraph G;
	UObject* A = G.Node(TEXT("A"));
	UObject* B = G.Node(TEXT("B"));
	UObject* C = G.Node(TEXT("C"));
	FGraph::Ref(A, 0) = B;
	FGraph::Ref(B, 0) = C;
	struct FCase
	{
		// The starting object uses up one level: depth 1 explores A alone, depth 2 explores A and
		// B. C would need a third.
		INT Depth;
		INT Visited;
	} Cases[] = {{1, 1}, {2, 2}};
	for (const FCase& Case : Cases)
	{
		FLines Out;
		TArray<UObject*> Visited;
		Visited.AddItem(G.Package);
		Visited.AddItem(NodeClass());
		FString Prefix(TEXT("  "));
		INT Depth = Case.Depth;
		ListReferences(Out, A, Visited, Prefix, Depth);
		// Takes off the two entries put in beforehand, the package and the node class.
		EXPECT_EQ(Visited.Num() - 2, Case.Visited) << Case.Depth;
		EXPECT_EQ(Visited.FindItemIndex(C), INDEX_NONE);
	}
}

TEST(ObjectRefs, ReferenceMapFollowsLongChains)
{
	FGraph G;
	UObject* Head = G.Node(TEXT("Head"));
	UObject* Prev = Head;
	for (INT i = 0; i < 2000; i++)
	{
		UObject* Next = G.Node(nullptr);
		FGraph::Ref(Prev, 0) = Next;
		Prev = Next;
	}
	FLines Out;
	TArray<UObject*> Visited;
	Visited.AddItem(G.Package);
	Visited.AddItem(NodeClass());
	FString Prefix(TEXT("  "));
	INT Depth = -1;
	ListReferences(Out, Head, Visited, Prefix, Depth);
	EXPECT_EQ(Visited.Num(), 2 + 2001);
	ASSERT_EQ(Out.Lines.size(), 2001u);
	// The starting line has two spaces and each level adds more. Six is only a lower bound, enough
	// to show that the last line is nested.
	EXPECT_EQ(Out.Lines[2000].find("      "), 0u);
	EXPECT_EQ(Narrow(*Prefix), "  ");
	EXPECT_EQ(GListReferencesDepth, 0);
}

TEST(ObjectRefs, ReferenceMapOfNullPrintsNothing)
{
	FLines Out;
	TArray<UObject*> Visited;
	FString Prefix(TEXT("  "));
	INT Depth = -1;
	ListReferences(Out, nullptr, Visited, Prefix, Depth);
	EXPECT_TRUE(Out.Lines.empty());
	EXPECT_EQ(Visited.Num(), 0);
}

TEST(ObjectRefs, ShowClassesPrintsTheTreeInPreOrder)
{
	ZrObjTest::EnsureObjects();
	UClass* Base = ZrPropTest::MakeClass(TEXT("TreeBase"));
	UClass* C1 = ZrPropTest::MakeClass(TEXT("TreeOne"), Base);
	UClass* C2 = ZrPropTest::MakeClass(TEXT("TreeTwo"), Base);
	ZrPropTest::MakeClass(TEXT("TreeThree"), C1);
	FLines Out;
	// The last argument is the indent in spaces, and each level adds two: 1 for the base, 3 for
	// its children, 5 for TreeThree.
	ShowClasses(Base, Out, 1);
	// Siblings come in object table order; a slot freed by an earlier test
	// may put the younger class first.
	const std::string One = "   TreeOne\n     TreeThree\n";
	const std::string Two = "   TreeTwo\n";
	EXPECT_EQ(Out.Text(), " TreeBase\n" + (C1->GetIndex() < C2->GetIndex() ? One + Two : Two + One));
	FLines Leaf;
	ShowClasses(C2, Leaf, 0);
	EXPECT_EQ(Leaf.Text(), "TreeTwo\n");
}

TEST(ObjectRefs, ShowReferencesPrintsOutsideReferencesUnderOneHeader)
{
	FGraph P("DepsPkg");
	FGraph Q("OtherPkg");
	UObject* A = P.Node(TEXT("A"));
	UObject* B = P.Node(TEXT("B"));
	UObject* X = Q.Node(TEXT("X"));
	UObject* Grouped = Q.Node(TEXT("G"), X);
	FGraph::Ref(A, 0) = B;
	FGraph::Ref(A, 1) = X;
	// X is linked twice and printed twice: unlike the reference list above, this archive does not
	// drop repeats. The link to B prints nothing, as B lies directly in the package being shown.
	FGraph::Ref(A, 2) = X;
	FGraph::Ref(B, 0) = Grouped;
	TArray<UObject*> Excluded;
	FLines Out;
	FArchiveShowReferences Show(Out, P.Package, A, Excluded);
	A->Serialize(Show);
	EXPECT_EQ(Out.Text(), "   " + P.Full("A") +
	                          " references:\n"
	                          "      Package " +
	                          P.PackageName +
	                          "\n"
	                          "      Class Package.RefsNode\n"
	                          "      " +
	                          Q.Full("X") +
	                          "\n"
	                          "      " +
	                          Q.Full("X") + "\n");

	// Only immediate outers are compared: an object in a group of an
	// excluded package is still reported.
	Excluded.AddItem(Q.Package);
	// The node class lies in the transient package, so this entry removes the class line seen in
	// the first output.
	Excluded.AddItem(UObject::GetTransientPackage());
	FLines Out2;
	FArchiveShowReferences Show2(Out2, P.Package, B, Excluded);
	B->Serialize(Show2);
	EXPECT_EQ(Out2.Text(), "   " + P.Full("B") +
	                           " references:\n"
	                           "      Package " +
	                           P.PackageName +
	                           "\n"
	                           "      RefsNode " +
	                           Q.PackageName + ".X.G\n");
}

// The size comes from the class, so both counts match its properties size for a plain node. The
// archive reports neither loading nor saving, so a Serialize that branches on those takes neither
// path.
TEST(ObjectRefs, CountMemReportsTheObjectsOwnBytes)
{
	FGraph G;
	UObject* A = G.Node(TEXT("A"));
	FArchiveCountMem Mem(A);
	EXPECT_EQ(Mem.NumBytes, DWORD(NodeClass()->GetPropertiesSize()));
	EXPECT_EQ(Mem.MaxBytes, DWORD(NodeClass()->GetPropertiesSize()));
	EXPECT_FALSE(Mem.IsLoading());
	EXPECT_FALSE(Mem.IsSaving());
}

TEST(ObjectRefs, CompareItemsSortsByAllocatedBytesLargestFirst)
{
	FItem Items[3];
	Items[0].MaxBytes = 10;
	Items[1].MaxBytes = 300;
	Items[2].MaxBytes = 20;
	appQsort(Items, 3, sizeof(FItem), CompareItems);
	EXPECT_EQ(Items[0].MaxBytes, 300u);
	EXPECT_EQ(Items[1].MaxBytes, 20u);
	EXPECT_EQ(Items[2].MaxBytes, 10u);
	// The comparison returns the second size less the first, 9 - 5 = 4. A positive result moves
	// the first item back, which puts the largest at the front.
	FSubItem A(nullptr, 0, 5), B(nullptr, 0, 9);
	EXPECT_EQ(CompareSubItems(&A, &B), 4);
	EXPECT_EQ(CompareSubItems(&B, &A), -4);
	EXPECT_EQ(CompareItems(&Items[0], &Items[0]), 0);
}

TEST(ObjectRefs, ScriptNativeFillsTheCallersArray)
{
	ZrNativesTest::EnsureNatives();
	Native* Entry =
	    static_cast<Native*>(UObject::GetTransientPackage()->GetDllExport(TEXT("intUObjectexecGetReferencers"), 0));
	ASSERT_NE(Entry, nullptr);
	FGraph G;
	UObject* A = G.Node(TEXT("A"));
	UObject* B = G.Node(TEXT("B"));
	FGraph::Ref(A, 0) = B;
	TArray<UObject*> Out;
	// Two stale entries, so a native that appended to the array, or overwrote just the first
	// entry, would fail.
	Out.AddItem(B);
	Out.AddItem(B);
	ZrNativesValueTest::FCall(*Entry).Val(B).Arg(Out).RunVoid();
	EXPECT_EQ(ToVector(Out), (std::vector<UObject*>{A}));

	// Without an array variable the result is dropped.
	ZrNativesValueTest::FCall Dropped(*Entry);
	Dropped.Val(B).Skip().RunVoid();
	// The skipped argument still has to be consumed, or the call would end with part of its input
	// unread.
	EXPECT_EQ(Dropped.Unread(), 0);
}
} // namespace
