// findPathToward against a reference Dijkstra on seeded random networks
// (sizes, reach flags, spec sizes, landing speeds, blocked and pain nodes),
// and the search's own edge cases.
#include "RouteTestSupport.h"

#include <queue>
#include <random>
#include <unordered_map>

using namespace ZrRouteTest;

namespace
{
// Compares findPathToward with a plain Dijkstra over the same random network. MakeNetwork fills
// Nodes, Dijkstra numbers them in Index and prices the links with RefCost and RefAdmits, and the
// test then checks the distance, the goal and each hop of the route. RefCost and RefAdmits repeat
// the search's own rules, so a change to those rules has to be made here as well. Index belongs to
// the network of the last Dijkstra call.
class RouteSearchTest : public FRouteTest
{
protected:
	APhysicsVolume* Pain = nullptr;
	std::unordered_map<ANavigationPoint*, INT> Index;

	// The cost rules of the search, written out again for the reference.
	INT RefCost(UReachSpec* S, INT DefaultHeight)
	{
		ANavigationPoint* E = S->End;
		// The entry cost the search's clearing gives the node.
		const INT EndCost = E->ExtraCost + E->TransientCost + E->FearCost;
		// 64 bits, so that distance and end cost cannot overflow before the clamp below.
		SQWORD Cost;
		if (S->bForced && E->bPrepareForcedMove)
			Cost = S->Distance; // no SpecialCost script here: 0
		else if (S->CollisionHeight < DefaultHeight)
			Cost = appTrunc(1.1f / Pawn->WalkingSpeedFraction * FLOAT(S->Distance) + FLOAT(EndCost));
		else
			Cost = SQWORD(S->Distance) + EndCost;
		// MakeNetwork draws distances from -5 up, so this does happen. Costs of at least 1 are
		// also what Dijkstra needs: a node once taken cannot become cheaper later.
		if (Cost <= 0)
			Cost = 1;
		return Cost > 10000000 ? 10000000 : INT(Cost);
	}
	UBOOL RefAdmits(UReachSpec* S, INT MoveFlags)
	{
		ANavigationPoint* E = S->End;
		// A pawn able to crouch is measured by its crouched size, whether it is crouched now or
		// not.
		const INT Radius = appTrunc(Pawn->bCanCrouch ? Pawn->CrouchRadius : Pawn->CollisionRadius);
		const INT Height = appTrunc(Pawn->bCanCrouch ? Pawn->CrouchHeight : Pawn->CollisionHeight);
		// E is tested first because the later terms read it. The flag term wants all of the spec's
		// flags in MoveFlags: a walk and jump link needs both. A forced spec is excused from the
		// landing speed only.
		return E && S->CollisionRadius >= Radius && S->CollisionHeight >= Height && !(S->ReachFlags & ~MoveFlags) &&
		       (S->MaxLandingVelocity <= appTrunc(Pawn->MaxFallSpeed) || S->bForced) && !E->bBlocked &&
		       !(E->bInPainVolume && Pawn->HurtByVolume(E));
	}
	// Cheapest costs from Start with a binary heap; INT_MAX when unreached.
	std::vector<SQWORD> Dijkstra(ANavigationPoint* Start, INT MoveFlags, INT DefaultHeight)
	{
		// 1 << 40 marks an unreached node. It lies far above the 10,000,000 limit, so one
		// comparison with the limit tells a missing route.
		std::vector<SQWORD> Dist(Nodes.size(), SQWORD(1) << 40);
		Index.clear();
		for (size_t i = 0; i < Nodes.size(); i++)
			Index[Nodes[i]] = INT(i);
		using FEntry = std::pair<SQWORD, INT>;
		std::priority_queue<FEntry, std::vector<FEntry>, std::greater<FEntry>> Open;
		const INT StartIndex = Index[Start];
		Dist[StartIndex] = 0;
		Open.push(FEntry(0, StartIndex));
		while (!Open.empty())
		{
			const FEntry Top = Open.top();
			Open.pop();
			// A node is pushed again when it gets cheaper, and the old entry stays in the heap.
			// Pushed at 90 and then at 60, it is handled at 60, and the 90 is skipped here.
			if (Top.first != Dist[Top.second])
				continue;
			ANavigationPoint* N = Nodes[Top.second];
			for (UReachSpec* S : N->PathList)
			{
				if (!RefAdmits(S, MoveFlags))
					continue;
				const INT Next = Index[S->End];
				const SQWORD Cost = Top.first + RefCost(S, DefaultHeight);
				if (Cost < Dist[Next] && Cost < 10000000)
				{
					Dist[Next] = Cost;
					Open.push(FEntry(Cost, Next));
				}
			}
		}
		return Dist;
	}

	// A random network of Count nodes on the floor.
	void MakeNetwork(std::mt19937& Rng, INT Count)
	{
		Nodes.clear();
		Info->NavigationPointList = nullptr;
		std::uniform_real_distribution<FLOAT> Coord(-480.f, 480.f);
		std::uniform_int_distribution<INT> Pct(0, 99);
		for (INT i = 0; i < Count; i++)
		{
			APathNode* N = Node(FVector(Coord(Rng), Coord(Rng), StandZ));
			const INT Roll = Pct(Rng);
			// One roll decides both: 0 to 3 blocks the node, 4 to 8 puts it in pain, so no node is
			// both. About half of the pain nodes get no volume, which covers the null case.
			N->bBlocked = Roll < 4;
			if (Roll >= 4 && Roll < 9)
			{
				N->bInPainVolume = 1;
				N->PhysicsVolume = Pct(Rng) < 50 ? Pain : nullptr;
			}
			N->ExtraCost = Pct(Rng) < 10 ? Pct(Rng) * 5 : 0;
			N->bPrepareForcedMove = Pct(Rng) < 5;
		}
		// Repeated entries act as weights: half of the links are plain walking ones, and most
		// radii are 72, so that enough of the network stays passable.
		const INT FlagSets[] = {REACH_Walk, REACH_Walk, REACH_Walk, REACH_Walk, REACH_Walk | REACH_Forced,
		                        REACH_Walk | REACH_Jump, REACH_Fly, REACH_Ladder};
		const INT Radii[] = {10, 30, 72, 72, 72, 72, 72, 72};
		const INT Heights[] = {30, 36, 50, 100, 100};
		for (INT i = 0; i < Count; i++)
		{
			const INT Out = 2 + Pct(Rng) % 6;
			for (INT k = 0; k < Out; k++)
			{
				const INT To = INT(Rng() % Count);
				// A link to the node itself is turned to the next node, wrapping to 0 after the
				// last.
				ANavigationPoint* E = Nodes[To == i ? (i + 1) % Count : To];
				UReachSpec* S = Spec(Nodes[i], E, Pct(Rng) * 10 - 5, FlagSets[Pct(Rng) % 8], Radii[Pct(Rng) % 8],
				                     Heights[Pct(Rng) % 5]);
				S->MaxLandingVelocity = Pct(Rng) < 10 ? 2000 : 0;
				S->bForced = Pct(Rng) < 5;
			}
		}
	}
};
} // namespace

TEST_F(RouteSearchTest, RandomNetworksMatchAReferenceDijkstra)
{
	MakePawn(FVector(0, 0, StandZ));
	Pawn->bCanCrouch = 1;
	Pawn->bJumpCapable = 1;
	Pawn->ImmuneDamageType = AActor::StaticClass();
	Pain = static_cast<APhysicsVolume*>(Level->SpawnActor(APhysicsVolume::StaticClass(), NAME_None, FVector(0, 0, 0)));
	ASSERT_NE(Pain, nullptr);
	Pain->bPainCausing = 1;
	Pain->DamagePerSec = 10.f;
	APawn* Defaults = static_cast<APawn*>(APawn::StaticClass()->GetDefaultObject());
	const FLOAT SavedHeight = Defaults->CollisionHeight;
	// Must agree with the 40 handed to Dijkstra and RefCost below, which decides what counts as a
	// crouching link.
	Defaults->CollisionHeight = 40.f;

	// A fixed seed, with all draws taken from one stream: an added or removed draw changes every
	// network after it.
	std::mt19937 Rng(1234);
	std::uniform_int_distribution<INT> Size(50, 2000);
	INT Found = 0;
	INT Missing = 0;
	for (INT Round = 0; Round < 12; Round++)
	{
		const INT Count = Round == 0 ? 2000 : Size(Rng);
		MakeNetwork(Rng, Count);
		for (INT Trial = 0; Trial < 6; Trial++)
		{
			ANavigationPoint* Start = Nodes[Rng() % Count];
			ANavigationPoint* Goal = Nodes[Rng() % Count];
			if (Start == Goal || Start->bBlocked)
				continue;
			// Standing on the anchor: the search starts at once.
			Pawn->Anchor = Start;
			Pawn->AnchorFailedTime = -1.f;
			Pawn->Location = Start->Location;
			Pawn->Location.Z = Start->Location.Z;
			Pawn->bCanFly = 0;
			const INT MoveFlags = Pawn->calcMoveFlags();
			const std::vector<SQWORD> Ref = Dijkstra(Start, MoveFlags, 40);
			const SQWORD Want = Ref[Index[Goal]];
			// A mark left from an earlier trial would be a second end, and a nearer one could win.
			for (ANavigationPoint* N : Nodes)
				N->bTransientEndPoint = 0;
			// Emptied so that hops of the trial before cannot pass for this one's.
			for (INT i = 0; i < 16; i++)
				Ctrl->RouteCache[i] = nullptr;
			const FLOAT W = Pawn->findPathToward(Goal, Goal->Location, nullptr, 0.f, 0);
			if (Want >= 10000000)
			{
				EXPECT_EQ(W, 0.f) << Round << " " << Trial;
				Missing++;
				continue;
			}
			// Count the route's steps: over 600 the search fails.
			INT Steps = 0;
			// Walks the back links the search has just left. The bound ends the count at 602
			// steps, enough to know the route is too long.
			for (ANavigationPoint* N = Goal; N && N->previousPath && Steps <= 601; N = N->previousPath)
				Steps++;
			if (Steps > 600)
			{
				EXPECT_EQ(W, 0.f);
				continue;
			}
			ASSERT_GT(W, 0.f) << Round << " " << Trial;
			Found++;
			// The goal's own location is passed and the pawn stands on the anchor, so neither end
			// adds distance. Whole costs below 10,000,000 fit a FLOAT exactly, which allows an
			// equality test.
			EXPECT_EQ(SQWORD(Ctrl->RouteDistance), Want) << Round << " " << Trial;
			EXPECT_EQ(Ctrl->RouteGoal, Goal);
			// Only the goal was marked.
			for (ANavigationPoint* N : Nodes)
				if (N != Goal)
				{
					ASSERT_FALSE(N->bEndPoint);
				}
			// The cache: the route after the anchor, hop by admitted hop,
			// costs adding up to the distance.
			ANavigationPoint* Prev = Start;
			SQWORD Sum = 0;
			INT i = 0;
			// The cache array ends after 16 hops, so the walk follows nextOrdered to check the
			// rest of the route too.
			for (ANavigationPoint* Hop = Cast<ANavigationPoint>(Ctrl->RouteCache[0]); Hop; Hop = Hop->nextOrdered, i++)
			{
				if (i < 16)
				{
					EXPECT_EQ(Ctrl->RouteCache[i], Hop);
				}
				// Two nodes can be joined by several links, so the cheapest admitted one counts,
				// as in the reference.
				INT Best = MAXINT;
				for (UReachSpec* S : Prev->PathList)
					if (S->End == Hop && RefAdmits(S, MoveFlags))
						Best = Best < RefCost(S, 40) ? Best : RefCost(S, 40);
				ASSERT_NE(Best, MAXINT) << i;
				Sum += Best;
				Prev = Hop;
			}
			EXPECT_EQ(Prev, Goal);
			EXPECT_EQ(Sum, Want);
		}
	}
	// Guards against a run that passes because nearly every trial was skipped or had no route.
	EXPECT_GT(Found, 10);
	EXPECT_GT(Missing, 0);
	Defaults->CollisionHeight = SavedHeight;
}
