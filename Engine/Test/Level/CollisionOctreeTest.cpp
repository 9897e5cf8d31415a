// The collision octree on its own: filing and splitting, the warnings, the
// query rules; and seeded random scenes on which it must answer exactly
// what the plain list answers, and the hash grid too where the grid's
// rules agree.
#include "WorldTestSupport.h"
#include "ZrStaticMesh.h"
#include "ZrTempLineBatcher.h"

#include <map>
#include <random>
#include <set>

using namespace ZrWorldTest;

namespace
{
class FCollisionOctreeTest : public FWorldTest
{
protected:
	// An actor outside any level's structure (no level: filed in single
	// node mode).
	AActor* Loose(const FVector& Where, FLOAT R, FLOAT H, DWORD Flags = WF_Solid, UClass* Class = nullptr)
	{
		AActor* A = ZrActorTest::Make<AActor>(Class ? Class : AActor::StaticClass());
		SetShape(A, Flags, R, H);
		A->Location = Where;
		A->Rotation = FRotator(0, 0, 0);
		return A;
	}

	// The depth of a node id below the root, and its half-size.
	static INT DepthOf(const FCollisionOctree& T, DWORD Id, FLOAT* HalfSize = nullptr)
	{
		INT Depth = 0;
		FLOAT Half = RootNodeBox.W;
		const INT Target = INT(Id) - 1;
		INT Node = 0;
		// Walk down by searching the child blocks.
		std::vector<std::pair<INT, std::pair<INT, FLOAT>>> Stack{{0, {0, Half}}};
		while (!Stack.empty())
		{
			auto [N, DH] = Stack.back();
			Stack.pop_back();
			if (N == Target)
			{
				Depth = DH.first;
				Half = DH.second;
				Node = N;
				break;
			}
			const INT First = T.GetNodes()(N).Children;
			if (First != INDEX_NONE)
				for (INT i = 0; i < 8; i++)
					Stack.push_back({First + i, {DH.first + 1, DH.second * 0.5f}});
		}
		(void)Node;
		if (HalfSize)
			*HalfSize = Half;
		return Depth;
	}

	// Actor in node <=> node in its list, and each listed once per node.
	static void ExpectInvariant(const FCollisionOctree& T, const std::vector<AActor*>& Actors)
	{
		const TArray<FOctreeNode>& Nodes = T.GetNodes();
		for (INT n = 0; n < Nodes.Num(); n++)
			for (INT i = 0; i < Nodes(n).Actors.Num(); i++)
				ASSERT_NE(Nodes(n).Actors(i)->OctreeNodeIds.FindItemIndex(DWORD(n + 1)), INDEX_NONE);
		for (AActor* A : Actors)
			for (INT i = 0; i < A->OctreeNodeIds.Num(); i++)
			{
				const DWORD Id = A->OctreeNodeIds(i);
				ASSERT_TRUE(Id >= 1 && Id <= DWORD(Nodes.Num()));
				ASSERT_NE(Nodes(INT(Id) - 1).Actors.FindItemIndex(A), INDEX_NONE);
			}
	}
};
} // namespace

TEST_F(FCollisionOctreeTest, AFourthActorSplitsALeafOfHalfSize256OrMore)
{
	FCollisionOctree T;
	std::vector<AActor*> Actors;
	// Four small actors in four different octants of the root.
	const FVector Spots[] = {FVector(1000, 1000, 1000), FVector(-1000, 1000, 1000), FVector(1000, -1000, 1000),
	                         FVector(1000, 1000, -1000)};
	for (INT i = 0; i < 3; i++)
	{
		Actors.push_back(Loose(Spots[i], 10, 10));
		T.AddActor(Actors.back());
	}
	EXPECT_EQ(T.GetNodes().Num(), 1) << "three actors do not split";
	Actors.push_back(Loose(Spots[3], 10, 10));
	T.AddActor(Actors.back());
	EXPECT_EQ(T.GetNodes()(0).Actors.Num(), 0);
	EXPECT_NE(T.GetNodes()(0).Children, INDEX_NONE);
	ExpectInvariant(T, Actors);

	// Tightly packed actors go down to half-size 128 and stop there.
	std::vector<AActor*> Packed;
	for (INT i = 0; i < 10; i++)
	{
		Packed.push_back(Loose(FVector(50.f + i * 2.f, 50, 50), 1, 1));
		T.AddActor(Packed.back());
	}
	FLOAT Half = 0.f;
	const INT Depth = DepthOf(T, Packed[0]->OctreeNodeIds(0), &Half);
	EXPECT_EQ(Depth, OCTREE_MAX_DEPTH);
	EXPECT_EQ(Half, 128.f);
	const INT Node = INT(Packed[0]->OctreeNodeIds(0)) - 1;
	EXPECT_EQ(T.GetNodes()(Node).Actors.Num(), 10) << "a node of half-size 128 never splits";
	EXPECT_EQ(T.GetNodes()(Node).Children, INDEX_NONE);
	Actors.insert(Actors.end(), Packed.begin(), Packed.end());
	ExpectInvariant(T, Actors);
	for (AActor* A : Actors)
		T.RemoveActor(A);
}

TEST_F(FCollisionOctreeTest, FilingEdgeCases)
{
	FCollisionOctree T;
	std::vector<AActor*> Actors;
	for (INT i = 0; i < 8; i++)
	{
		Actors.push_back(
		    Loose(FVector((i & 4) ? 5000 : -5000, (i & 2) ? 5000 : -5000, (i & 1) ? 5000 : -5000), 10, 10));
		T.AddActor(Actors.back());
	}
	AActor* Straddler = Loose(FVector(0, 0, 0), 10, 10);
	T.AddActor(Straddler);
	ASSERT_EQ(Straddler->OctreeNodeIds.Num(), 1);
	EXPECT_EQ(Straddler->OctreeNodeIds(0), 1u) << "a root straddler stays in the root";
	EXPECT_TRUE(Straddler->bOctreeSingleNode);
	Actors.push_back(Straddler);

	// Outside the world cube: not filed, never found.
	AActor* Far = Loose(FVector(300000, 0, 0), 10, 10);
	T.AddActor(Far);
	EXPECT_EQ(Far->OctreeNodeIds.Num(), 0);
	EXPECT_TRUE(Log->Has(std::string("Log: Octree Warning (AddActor): ") + Narrow(Far->GetName()) + " Outside World."));
	// Partly beyond: filed.
	AActor* Edge = Loose(FVector(262140, 0, 0), 10, 10);
	T.AddActor(Edge);
	EXPECT_EQ(Edge->OctreeNodeIds.Num(), 1);
	Actors.push_back(Edge);

	// A second AddActor warns and files again.
	Log->Clear();
	T.AddActor(Edge);
	EXPECT_TRUE(
	    Log->Has(std::string("Log: Octree Warning (AddActor): ") + Narrow(Edge->GetName()) + " Already In Octree."));
	EXPECT_EQ(Edge->OctreeNodeIds.Num(), 1);
	ExpectInvariant(T, Actors);

	// Moving without re-filing is reported on removal, which still works.
	Log->Clear();
	Edge->Location.X -= 100.f;
	T.RemoveActor(Edge);
	EXPECT_TRUE(Log->Has(std::string("Log: Octree Warning (RemoveActor): ") + Narrow(Edge->GetName()) +
	                     " moved without proper hashing"));
	EXPECT_EQ(Edge->OctreeNodeIds.Num(), 0);
	Actors.pop_back();
	ExpectInvariant(T, Actors);

	// Multi-node filing while the level loads: the box reaches several
	// leaves.
	ALevelInfo* Loading = ZrActorTest::Make<ALevelInfo>();
	Loading->bPlayBegun = 0;
	AActor* Wide = Loose(FVector(5000, 5000, 0), 10, 10);
	Wide->Level = Loading;
	T.AddActor(Wide);
	EXPECT_FALSE(Wide->bOctreeSingleNode);
	EXPECT_EQ(Wide->OctreeNodeIds.Num(), 2) << "straddles z = 0 below the root";
	Actors.push_back(Wide);
	ExpectInvariant(T, Actors);
	Log->Clear();
	T.CheckActorLocations(nullptr);
	for (AActor* A : Actors)
		T.RemoveActor(A);
	T.CheckIsEmpty();
	for (const std::string& L : Log->Lines)
		EXPECT_EQ(L.find("Still In Node"), std::string::npos) << L;
}

TEST_F(FCollisionOctreeTest, LineCheckRules)
{
	FCollisionOctree T;
	std::vector<AActor*> Actors;
	for (INT i = 0; i < 20; i++)
	{
		Actors.push_back(Loose(FVector(-1900.f + 200.f * i, 0, 0), 20, 40));
		T.AddActor(Actors.back());
	}
	FMemStackMark Mark(GMem);
	const FVector Start(-2500, 0, 0), End(2500, 0, 0), Zero(0, 0, 0);
	EXPECT_EQ(CountHits(T.ActorLineCheck(GMem, End, Start, Zero, TRACE_AllColliding, 0, nullptr)), 20);
	EXPECT_EQ(CountHits(T.ActorLineCheck(GMem, End, Start, FVector(5, 5, 5), TRACE_AllColliding, 0, nullptr)), 20);

	// Nearest only: the least time, one hit.
	FCheckResult* Nearest =
	    T.ActorLineCheck(GMem, End, Start, Zero, TRACE_AllColliding | TRACE_NearestOnly, 0, nullptr);
	ASSERT_EQ(CountHits(Nearest), 1);
	EXPECT_EQ(Nearest->Actor, Actors[0]);
	Nearest = T.ActorLineCheck(GMem, Start, End, FVector(5, 5, 5), TRACE_AllColliding | TRACE_NearestOnly, 0, nullptr);
	ASSERT_EQ(CountHits(Nearest), 1);
	EXPECT_EQ(Nearest->Actor, Actors.back());

	// Any hit: one is enough.
	EXPECT_GE(CountHits(T.ActorLineCheck(GMem, End, Start, Zero, TRACE_AllColliding | TRACE_AnyHit, 0, nullptr)), 1);

	// The source and its owner chain are never hit.
	Actors[1]->Owner = Actors[2];
	Actors[2]->Owner = Actors[3];
	FCheckResult* List = T.ActorLineCheck(GMem, End, Start, Zero, TRACE_AllColliding, 0, Actors[1]);
	EXPECT_EQ(CountHits(List), 17);
	for (FCheckResult* H = List; H; H = H->Next)
		EXPECT_TRUE(H->Actor != Actors[1] && H->Actor != Actors[2] && H->Actor != Actors[3]);

	// Axis-parallel rays along each axis and backwards.
	struct FCase
	{
		const char* Name;
		FVector S, E;
		INT Hits;
	} Cases[] = {
	    {"+x", FVector(-2500, 0, 0), FVector(2500, 0, 0), 20},
	    {"-x", FVector(2500, 0, 0), FVector(-2500, 0, 0), 20},
	    {"down through one", FVector(-1900, 0, 500), FVector(-1900, 0, -500), 1},
	    {"+y through one", FVector(100, -500, 0), FVector(100, 500, 0), 1},
	    {"-y missing", FVector(110, 500, 50), FVector(110, -500, 50), 0},
	    {"parallel above", FVector(-2500, 0, 100), FVector(2500, 0, 100), 0},
	};
	for (const FCase& C : Cases)
		EXPECT_EQ(CountHits(T.ActorLineCheck(GMem, C.E, C.S, Zero, TRACE_AllColliding, 0, nullptr)), C.Hits) << C.Name;

	// Blocking flags choose what each kind of check may hit.
	Actors[5]->bBlockLineTraces = 0;
	Actors[6]->bBlockExtentChecks = 0;
	EXPECT_EQ(CountHits(T.ActorLineCheck(GMem, End, Start, Zero, TRACE_AllColliding, 0, nullptr)), 19);
	EXPECT_EQ(CountHits(T.ActorLineCheck(GMem, End, Start, FVector(1, 1, 1), TRACE_AllColliding, 0, nullptr)), 19);
	EXPECT_EQ(CountHits(T.ActorPointCheck(GMem, Actors[6]->Location, FVector(1, 1, 1), TRACE_AllColliding, 0, 0)), 0);

	// Radius: by box centre, whatever the actor blocks.
	Actors[7]->bBlockActors = 0;
	EXPECT_EQ(CountHits(T.ActorRadiusCheck(GMem, Actors[7]->Location, 150.f, 0)), 1);
	EXPECT_EQ(CountHits(T.ActorRadiusCheck(GMem, Actors[7]->Location, 250.f, 0)), 3);
	// Overlap with an invalid box: nothing.
	FBox Invalid(0);
	EXPECT_EQ(T.ActorOverlapCheck(GMem, nullptr, &Invalid, 0), nullptr);
	FBox Around(FVector(90, -10, -10), FVector(110, 10, 10));
	EXPECT_EQ(CountHits(T.ActorOverlapCheck(GMem, nullptr, &Around, 0)), 1);
	for (AActor* A : Actors)
		T.RemoveActor(A);
}

// The same scenes in the octree, the plain list and the hash grid: the
// three find the same actors wherever their rules agree (the grid answers
// no overlap query).
TEST_F(FCollisionOctreeTest, RandomScenesAgreeWithThePlainListAndTheGrid)
{
	std::mt19937 Rng(20261217u);
	auto Uniform = [&](FLOAT Lo, FLOAT Hi) { return Lo + (Hi - Lo) * FLOAT(Rng() & 0xFFFFFF) / FLOAT(0x1000000); };
	FCollisionOctree Tree;
	FBruteForceCollisionHash List;
	FCollisionHash Grid;
	ALevelInfo* Loading = ZrActorTest::Make<ALevelInfo>();
	Loading->bPlayBegun = 0;

	// Triplet actors: the octree holds one of each, the list another, the
	// grid the third.
	const INT Count = 2000;
	std::vector<AActor*> InTree, InList, InGrid;
	std::map<AActor*, INT> IndexOf;
	std::vector<bool> Filed(Count, false);
	auto MakeTwin =
	    [&](INT i, UClass* Class, DWORD Flags, const FVector& Where, FLOAT R, FLOAT H, UBOOL bBox, UBOOL bLoading)
	{
		for (INT Side = 0; Side < 3; Side++)
		{
			AActor* A = Loose(Where, R, H, Flags, Class);
			if (bBox)
			{
				A->Brush = BoxModel;
				static_cast<ABrush*>(A)->MainScale = GMath.UnitScale;
				static_cast<ABrush*>(A)->PostScale = GMath.UnitScale;
			}
			if (bLoading)
				A->Level = Loading;
			(Side == 0 ? InTree : Side == 1 ? InList : InGrid).push_back(A);
			IndexOf[A] = i;
		}
	};
	for (INT i = 0; i < Count; i++)
	{
		const DWORD Kind = Rng() % 10;
		const FVector Where(Uniform(-6000, 6000), Uniform(-6000, 6000), Uniform(-3000, 3000));
		DWORD Flags = WF_Solid;
		if (Rng() % 8 == 0)
			Flags &= ~DWORD(WF_LineTraces);
		if (Rng() % 8 == 0)
			Flags &= ~DWORD(WF_ExtentChecks);
		if (Kind < 2)
			MakeTwin(i, ABlockingVolume::StaticClass(), Flags, Where, 0, 0, 1, Rng() % 4 == 0);
		else if (Kind < 5)
			MakeTwin(i, APawn::StaticClass(), Flags, Where, Uniform(5, 60), Uniform(5, 80), 0, Rng() % 4 == 0);
		else
			MakeTwin(i, AActor::StaticClass(), Flags, Where, Uniform(1, 300), Uniform(1, 300), 0, Rng() % 4 == 0);
	}
	// Some owner chains among the pairs.
	for (INT i = 0; i + 1 < Count; i += 7)
	{
		InTree[i]->Owner = InTree[i + 1];
		InList[i]->Owner = InList[i + 1];
		InGrid[i]->Owner = InGrid[i + 1];
	}

	// Random adds, moves and removes with the invariant after each.
	for (INT Step = 0; Step < 6000; Step++)
	{
		const INT i = INT(Rng() % Count);
		const DWORD Op = Rng() % 4;
		if (!Filed[i])
		{
			Tree.AddActor(InTree[i]);
			List.AddActor(InList[i]);
			Grid.AddActor(InGrid[i]);
			Filed[i] = true;
		}
		else if (Op == 0)
		{
			Tree.RemoveActor(InTree[i]);
			List.RemoveActor(InList[i]);
			Grid.RemoveActor(InGrid[i]);
			Filed[i] = false;
		}
		else
		{
			const FVector D(Uniform(-500, 500), Uniform(-500, 500), Uniform(-200, 200));
			Tree.RemoveActor(InTree[i]);
			List.RemoveActor(InList[i]);
			Grid.RemoveActor(InGrid[i]);
			InTree[i]->Location += D;
			InList[i]->Location += D;
			InGrid[i]->Location += D;
			if (Op == 3)
			{
				const FRotator R(INT(Rng() % 65536), INT(Rng() % 65536), 0);
				InTree[i]->Rotation = R;
				InList[i]->Rotation = R;
				InGrid[i]->Rotation = R;
			}
			Tree.AddActor(InTree[i]);
			List.AddActor(InList[i]);
			Grid.AddActor(InGrid[i]);
		}
		if (Step % 50 == 0)
			ExpectInvariant(Tree, InTree);
		if (HasFatalFailure())
			return;
	}
	ExpectInvariant(Tree, InTree);

	auto HitSet = [&](FCheckResult* L)
	{
		std::set<INT> S;
		for (; L; L = L->Next)
			S.insert(IndexOf[L->Actor]);
		return S;
	};
	auto BoxesMeet = [](const FBox& P, const FBox& Q)
	{
		return P.Min.X <= Q.Max.X && Q.Min.X <= P.Max.X && P.Min.Y <= Q.Max.Y && Q.Min.Y <= P.Max.Y &&
		       P.Min.Z <= Q.Max.Z && Q.Min.Z <= P.Max.Z;
	};
	auto MinTime = [](FCheckResult* L)
	{
		FLOAT T = 2.f;
		for (; L; L = L->Next)
			T = ZrMathDetail::FMin(T, L->Time);
		return T;
	};
	const DWORD FlagChoices[] = {TRACE_AllColliding,
	                             TRACE_World,
	                             TRACE_HitPawns,
	                             TRACE_HitVolumes,
	                             TRACE_HitOthers | TRACE_OnlyBlocking,
	                             TRACE_HitOthers | TRACE_OnlyProjTargets};
	INT NonEmpty = 0;
	for (INT Q = 0; Q < 10000; Q++)
	{
		FMemStackMark Mark(GMem);
		const FVector A(Uniform(-7000, 7000), Uniform(-7000, 7000), Uniform(-3500, 3500));
		FVector B(Uniform(-7000, 7000), Uniform(-7000, 7000), Uniform(-3500, 3500));
		// Some axis-parallel segments.
		if (Q % 16 == 0)
			B = FVector(A.X, A.Y, B.Z);
		if (Q % 16 == 1)
			B = FVector(B.X, A.Y, A.Z);
		const DWORD Flags = FlagChoices[Rng() % 6];
		const INT SourceIndex = (Rng() % 3 == 0) ? INT(Rng() % Count) : -1;
		AActor* TreeSource = SourceIndex >= 0 ? InTree[SourceIndex] : nullptr;
		AActor* ListSource = SourceIndex >= 0 ? InList[SourceIndex] : nullptr;
		AActor* GridSource = SourceIndex >= 0 ? InGrid[SourceIndex] : nullptr;
		const DWORD Kind = Q % 6;
		FCheckResult *TL = nullptr, *LL = nullptr, *GL = nullptr;
		bool bGrid = true;
		FBox Query(0);
		bool bSweep = false;
		bool bAnyHitOnly = false, bCompareTime = false, bCompareSet = true;
		switch (Kind)
		{
		case 0:
		case 1:
		{
			const FVector Extent =
			    Kind == 0 ? FVector(0, 0, 0) : FVector(Uniform(1, 60), Uniform(1, 60), Uniform(1, 60));
			const DWORD Mode = Rng() % 3;
			const DWORD F =
			    Flags | (Mode == 1 ? DWORD(TRACE_NearestOnly) : 0u) | (Mode == 2 ? DWORD(TRACE_AnyHit) : 0u);
			TL = Tree.ActorLineCheck(GMem, B, A, Extent, F, 0, TreeSource);
			LL = List.ActorLineCheck(GMem, B, A, Extent, F, 0, ListSource);
			GL = Grid.ActorLineCheck(GMem, B, A, Extent, F, 0, GridSource);
			bAnyHitOnly = Mode == 2;
			bCompareTime = true;
			// Equal nearest times may name different actors.
			bCompareSet = Mode != 1;
			// A box swept against a cylinder may reach past the box that
			// bounds them both, which the octree and the list test first
			// and the grid does not: the grid's whole answer is compared,
			// by the boxes, and its nearest or any hit only for lines.
			bGrid = Kind == 0 || Mode == 0;
			Query = FBox(Extent * -1.f, Extent);
			bSweep = true;
			break;
		}
		case 2:
		{
			const FVector Extent(Uniform(0, 400), Uniform(0, 400), Uniform(0, 400));
			Query = FBox(A - Extent, A + Extent);
			TL = Tree.ActorPointCheck(GMem, A, Extent, Flags, 0, 0);
			LL = List.ActorPointCheck(GMem, A, Extent, Flags, 0, 0);
			GL = Grid.ActorPointCheck(GMem, A, Extent, Flags, 0, 0);
			break;
		}
		case 3:
		{
			const FLOAT R = Uniform(0, 2000);
			TL = Tree.ActorRadiusCheck(GMem, A, R, 0);
			LL = List.ActorRadiusCheck(GMem, A, R, 0);
			GL = Grid.ActorRadiusCheck(GMem, A, R, 0);
			break;
		}
		case 4:
		{
			const INT i = INT(Rng() % Count);
			const FRotator R(0, INT(Rng() % 65536), 0);
			TL = Tree.ActorEncroachmentCheck(GMem, InTree[i], A, R, TRACE_AllColliding, 0);
			LL = List.ActorEncroachmentCheck(GMem, InList[i], A, R, TRACE_AllColliding, 0);
			GL = Grid.ActorEncroachmentCheck(GMem, InGrid[i], A, R, TRACE_AllColliding, 0);
			// The encroacher's box there.
			AActor* E = InGrid[i];
			const FVector L = E->Location;
			const FRotator Was = E->Rotation;
			E->Location = A;
			E->Rotation = R;
			Query = appActorCollisionBox(E);
			E->Location = L;
			E->Rotation = Was;
			break;
		}
		default:
		{
			FBox Box(A, A);
			Box += A + FVector(Uniform(0, 800), Uniform(0, 800), Uniform(0, 800));
			const UBOOL bKarma = Rng() % 2;
			TL = Tree.ActorOverlapCheck(GMem, nullptr, &Box, bKarma);
			LL = List.ActorOverlapCheck(GMem, nullptr, &Box, bKarma);
			bGrid = false;
			break;
		}
		}
		if (bAnyHitOnly)
		{
			ASSERT_EQ(TL != nullptr, LL != nullptr) << "query " << Q;
			if (bGrid)
			{
				ASSERT_EQ(GL != nullptr, LL != nullptr) << "grid, query " << Q;
			}
			continue;
		}
		const std::set<INT> TS = HitSet(TL), LS = HitSet(LL), GS = HitSet(GL);
		if (bCompareSet)
		{
			ASSERT_EQ(TS, LS) << "query " << Q << " kind " << Kind;
			if (bGrid)
			{
				// The primitive tests of point and encroachment checks may
				// reach past the actors' boxes (a cylinder against an
				// extent's corners, a turned brush in its own frame): the
				// octree and the list test the boxes first, the grid does
				// not. They agree on the actors whose filed boxes meet the
				// query's box.
				std::set<INT> GW;
				const FVector Dir = B - A;
				const FVector InvDir(Dir.X != 0.f ? 1.f / Dir.X : 0.f, Dir.Y != 0.f ? 1.f / Dir.Y : 0.f,
				                     Dir.Z != 0.f ? 1.f / Dir.Z : 0.f);
				for (INT i : GS)
				{
					const AActor* L = InList[i];
					if (bSweep ? appOctreeLineBoxIntersect(L->OctreeBoxCenter, L->OctreeBoxExtent + Query.Max, A, Dir, InvDir)
					          : Kind != 2 && Kind != 4 ? true : BoxesMeet(L->OctreeBox, Query))
						GW.insert(i);
				}
				ASSERT_EQ(GW, LS) << "grid, query " << Q << " kind " << Kind;
			}
		}
		else
		{
			ASSERT_EQ(TS.size(), LS.size()) << "query " << Q;
			if (bGrid)
			{
				ASSERT_EQ(GS.size(), LS.size()) << "grid, query " << Q;
			}
		}
		if (bCompareTime)
		{
			ASSERT_EQ(MinTime(TL), MinTime(LL)) << "query " << Q;
			if (bGrid && Kind == 0)
			{
				ASSERT_EQ(MinTime(GL), MinTime(LL)) << "grid, query " << Q;
			}
		}
		NonEmpty += !TS.empty();
	}
	EXPECT_GT(NonEmpty, 1000) << "the scenes are busy enough to test something";
	for (INT i = 0; i < Count; i++)
		if (Filed[i])
		{
			Tree.RemoveActor(InTree[i]);
			List.RemoveActor(InList[i]);
			Grid.RemoveActor(InGrid[i]);
		}
}

TEST_F(FCollisionOctreeTest, HostileActorsAreNotFiledOrFiledSanely)
{
	const FLOAT NaN = std::numeric_limits<FLOAT>::quiet_NaN();
	const FLOAT Inf = std::numeric_limits<FLOAT>::infinity();
	struct FCase
	{
		const char* Name;
		FVector Where;
		FLOAT Radius, Height;
		bool bFiled;
	} Cases[] = {
	    {"NaN location", FVector(NaN, 0, 0), 10, 10, false},
	    {"infinite location", FVector(0, -Inf, 0), 10, 10, false},
	    {"infinite radius", FVector(0, 0, 0), Inf, 10, false},
	    {"NaN height", FVector(0, 0, 0), 10, NaN, false},
	    {"huge radius", FVector(0, 0, 0), 1e30f, 10, true},
	    {"zero size", FVector(100, 100, 100), 0, 0, true},
	};
	FCollisionOctree T;
	FBruteForceCollisionHash L;
	for (const FCase& C : Cases)
	{
		for (FCollisionHashBase* H : {static_cast<FCollisionHashBase*>(&T), static_cast<FCollisionHashBase*>(&L)})
		{
			Log->Clear();
			AActor* A = Loose(C.Where, C.Radius, C.Height);
			H->AddActor(A);
			EXPECT_EQ(A->OctreeNodeIds.Num() != 0, C.bFiled) << C.Name;
			EXPECT_EQ(
			    Log->Has(std::string("Log: Octree Warning (AddActor): ") + Narrow(A->GetName()) + " Outside World."),
			    !C.bFiled)
			    << C.Name;
			FMemStackMark Mark(GMem);
			// Queries stay sane around it.
			CountHits(H->ActorLineCheck(GMem, FVector(1000, 0, 0), FVector(-1000, 0, 0), FVector(0, 0, 0),
			                            TRACE_AllColliding, 0, nullptr));
			CountHits(H->ActorLineCheck(GMem, FVector(1000, 0, 0), FVector(-1000, 0, 0), FVector(1e20f, 1, 1),
			                            TRACE_AllColliding, 0, nullptr));
			CountHits(
			    H->ActorPointCheck(GMem, FVector(0, 0, 0), FVector(1e20f, 1e20f, 1e20f), TRACE_AllColliding, 0, 0));
			EXPECT_EQ(H->ActorEncroachmentCheck(GMem, A, FVector(NaN, 0, 0), FRotator(0, 0, 0), TRACE_AllColliding, 0),
			          nullptr);
			H->RemoveActor(A);
			EXPECT_EQ(A->OctreeNodeIds.Num(), 0) << C.Name;
		}
	}
}

// Debug drawing: one cube per existing node of the subtree (only the
// node's without children), and for each node holding a selected actor
// its cube once and the actor's box; nothing without a client.
TEST_F(FCollisionOctreeTest, DrawQueuesOneCubePerNodeOfTheSubtree)
{
	const UBOOL SavedIsClient = GIsClient;
	const UBOOL bMadeBatcher = GTempLineBatcher == nullptr;
	if (bMadeBatcher)
		GTempLineBatcher = new FTempLineBatcher();
	FTempLineBatcher& Q = *GTempLineBatcher;
	Q.EmptyFrame();
	GIsClient = 1;
	FCollisionOctree T;
	std::vector<AActor*> Actors;
	// Four octants of the root, then a packed group that splits deeper.
	for (const FVector& Spot : {FVector(1000, 1000, 1000), FVector(-1000, 1000, 1000), FVector(1000, -1000, 1000),
	                            FVector(1000, 1000, -1000)})
		Actors.push_back(Loose(Spot, 10, 10));
	for (INT i = 0; i < 6; i++)
		Actors.push_back(Loose(FVector(50.f + i * 40.f, 50, 50), 1, 1));
	for (AActor* A : Actors)
		T.AddActor(A);
	const TArray<FOctreeNode>& Nodes = T.GetNodes();
	ASSERT_GT(Nodes.Num(), 9);

	T.Draw(FColor(1, 2, 3), 1);
	EXPECT_EQ(Q.Boxes.Num(), Nodes.Num());
	ASSERT_GT(Q.Boxes.Num(), 0);
	EXPECT_EQ(Q.Boxes(0).Min, FVector(-262144, -262144, -262144));
	EXPECT_EQ(Q.Boxes(0).Max, FVector(262144, 262144, 262144));
	EXPECT_EQ(Q.BoxColor(0), FColor(1, 2, 3));
	// Child 7 (+X +Y +Z) of the root is the second cube.
	EXPECT_EQ(Q.Boxes(8).Min, FVector(0, 0, 0));
	EXPECT_EQ(Q.Boxes(8).Max, FVector(262144, 262144, 262144));
	Q.EmptyFrame();
	T.Draw(FColor(1, 2, 3), 0);
	EXPECT_EQ(Q.Boxes.Num(), 1);
	// A subtree: the root's child 7 and what lies below it.
	Q.EmptyFrame();
	INT Below = 0;
	std::vector<INT> Walk{Nodes(0).Children + 7};
	while (!Walk.empty())
	{
		const INT N = Walk.back();
		Walk.pop_back();
		Below++;
		if (Nodes(N).Children != INDEX_NONE)
			for (INT i = 0; i < 8; i++)
				Walk.push_back(Nodes(N).Children + i);
	}
	T.Draw(FColor(1, 2, 3), 1, Nodes(0).Children + 7, appOctreeChildCube(RootNodeBox, 7));
	EXPECT_GT(Below, 1);
	EXPECT_EQ(Q.Boxes.Num(), Below);

	// Two selected actors in one node: its cube once, both boxes.
	Q.EmptyFrame();
	Actors[4]->bSelected = 1;
	Actors[5]->bSelected = 1;
	ASSERT_EQ(Actors[4]->OctreeNodeIds(0), Actors[5]->OctreeNodeIds(0));
	T.DrawFlaggedActors();
	ASSERT_EQ(Q.Boxes.Num(), 3);
	EXPECT_EQ(Q.Boxes(1), Actors[4]->OctreeBox);
	EXPECT_EQ(Q.Boxes(2), Actors[5]->OctreeBox);
	EXPECT_NE(Q.BoxColor(0), Q.BoxColor(1));

	// No client, nothing queued.
	Q.EmptyFrame();
	GIsClient = 0;
	T.Draw(FColor(1, 2, 3), 1);
	T.DrawFlaggedActors();
	EXPECT_EQ(Q.NumItems(), 0);

	for (AActor* A : Actors)
		T.RemoveActor(A);
	GIsClient = SavedIsClient;
	if (bMadeBatcher)
	{
		delete GTempLineBatcher;
		GTempLineBatcher = nullptr;
	}
}

// A mesh whose point check names no actor, as damaged collision data may.
class UOctreeStrayHitMesh : public UStaticMesh
{
	DECLARE_CLASS(UOctreeStrayHitMesh, UStaticMesh, 0, EngineTest)
public:
	UOctreeStrayHitMesh() {}
	INT PointCheck(FCheckResult& Result, AActor*, FVector Location, FVector, DWORD) override
	{
		Result.Actor = nullptr;
		Result.Location = Location;
		Result.Time = 0.f;
		return 0;
	}
};
IMPLEMENT_CLASS(UOctreeStrayHitMesh)

// Its answer is left out, with one warning for its actor however often it
// is asked; the actors beside it are still found.
TEST_F(FCollisionOctreeTest, APointCheckNamingAnotherActorIsLeftOutWithOneWarning)
{
	FCollisionOctree T;
	AActor* Good = Loose(FVector(0, 0, 0), 40, 40);
	AActor* Stray = Loose(FVector(10, 0, 0), 40, 40);
	Stray->StaticMesh =
	    static_cast<UStaticMesh*>(UObject::StaticConstructObject(UOctreeStrayHitMesh::StaticClass(), Pkg));
	Stray->bUseCylinderCollision = 1;
	T.AddActor(Good);
	T.AddActor(Stray);
	FMemStackMark Mark(GMem);
	for (INT Call = 0; Call < 3; Call++)
	{
		FCheckResult* Hits = T.ActorPointCheck(GMem, FVector(0, 0, 0), FVector(1, 1, 1), TRACE_AllColliding, 0, 0);
		ASSERT_EQ(CountHits(Hits), 1);
		EXPECT_EQ(Hits->Actor, Good);
	}
	INT Warnings = 0;
	for (const std::string& L : Log->Lines)
		Warnings += L.find("point check named another actor") != std::string::npos;
	EXPECT_EQ(Warnings, 1);
	T.RemoveActor(Good);
	T.RemoveActor(Stray);
	Mark.Pop();
}
