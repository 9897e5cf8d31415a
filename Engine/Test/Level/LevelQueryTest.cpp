// The level's line and point queries in the box room: the BSP first, then
// the actors of the octree, with the BSP shortening the actor pass.
#include "WorldTestSupport.h"
#include "ZrTempLineBatcher.h"

#include <string>

using namespace ZrWorldTest;

namespace
{
// Adds nothing to FWorldTest; the separate type only gives these tests a suite name of their own.
class FLevelQueryTest : public FWorldTest
{
};
} // namespace

TEST_F(FLevelQueryTest, SingleLineCheckGivesTheWallOrAClearMiss)
{
	FCheckResult Hit(1.f);
	// The end of the line comes before its start in the arguments. From x = 0 to 1000 the wall at
	// 512 is met at time 512 / 1000 = 0.512, and the answer 0 means blocked. A hit on the level's
	// own geometry names the level info as the actor.
	ASSERT_EQ(Level->SingleLineCheck(Hit, nullptr, FVector(1000, 0, 0), FVector(0, 0, 0), TRACE_World), 0);
	EXPECT_EQ(Hit.Actor, Info);
	EXPECT_NEAR(Hit.Location.X, 512.f, 1.f);
	EXPECT_NEAR(Hit.Normal.X, -1.f, 1e-4f);
	EXPECT_NEAR(Hit.Time, 0.512f, 0.002f);

	// A miss: no actor, time 1, answer 1.
	FCheckResult Miss(0.5f);
	// The result starts with an actor and time 0.5, so the checks below show that a miss
	// overwrites both instead of leaving old values behind.
	Miss.Actor = Info;
	EXPECT_EQ(Level->SingleLineCheck(Miss, nullptr, FVector(100, 0, 0), FVector(0, 0, 0), TRACE_World), 1);
	EXPECT_EQ(Miss.Actor, nullptr);
	EXPECT_EQ(Miss.Time, 1.f);
}

TEST_F(FLevelQueryTest, SingleLineCheckNamesTheActorHit)
{
	// Centre 200 less radius 20 puts the near side at x = 180. The wall at 512 lies on the same
	// line, so the single result must be the nearer of the two.
	AActor* A = PlaceActor(FVector(200, 0, 0), WF_Solid, 20.f, 40.f);
	FCheckResult Hit(1.f);
	ASSERT_EQ(Level->SingleLineCheck(Hit, nullptr, FVector(1000, 0, 0), FVector(0, 0, 0), TRACE_AllColliding), 0);
	EXPECT_EQ(Hit.Actor, A);
	EXPECT_NEAR(Hit.Location.X, 180.f, 1.f);
	EXPECT_NEAR(Hit.Normal.X, -1.f, 1e-3f);
}

TEST_F(FLevelQueryTest, ABspHitLimitsTheActorPassToFiveUnitsBeyond)
{
	// The wall is at x = 512; the line starts 100 units before it.
	struct FCase
	{
		const char* Name;
		FLOAT ActorFace; // distance from the start to the actor's near side
		bool bHit;
	} Cases[] = {
	    {"within the five units", 103.f, true},
	    {"beyond them", 110.f, false},
	};
	for (const FCase& C : Cases)
	{
		// The radius of 2 is added so that ActorFace measures to the near side. 103 gives centre
		// 517 and near side 515, three units behind the wall; 110 gives near side 522, ten units
		// behind it and out of reach.
		AActor* A = PlaceActor(FVector(412.f + C.ActorFace + 2.f, 0, 0), WF_Solid, 2.f, 40.f);
		// The hit list is allocated from GMem, so the mark is set before the query and List is
		// read only within this scope.
		FMemStackMark Mark(GMem);
		FCheckResult* List = Level->MultiLineCheck(GMem, FVector(1012, 0, 0), FVector(412, 0, 0), FVector(0, 0, 0),
		                                           Info, TRACE_AllColliding, nullptr);
		// The wall's own hit is in the list as well, so the actor is looked for by pointer instead
		// of by the list being empty or not.
		bool bFound = false;
		for (FCheckResult* H = List; H; H = H->Next)
			bFound |= H->Actor == A;
		EXPECT_EQ(bFound, C.bHit) << C.Name;
		ASSERT_NE(List, nullptr);
		EXPECT_LE(List->Time, List->Next ? List->Next->Time : 1.f) << "sorted by time";
		// Removed before the next case, or the first actor would still stand in the second case's
		// line.
		Level->DestroyActor(A);
	}
}

TEST_F(FLevelQueryTest, MoreThanSixtyFourActorsGiveExactlySixtyFourHits)
{
	// The centres run from -480 to -480 + 13 x 69 = 417, all on the line from -500 to 500. At 13
	// units apart with radius 2 the cylinders don't overlap, so 70 separate hits compete for 64
	// places.
	for (INT i = 0; i < 70; i++)
		PlaceActor(FVector(-480.f + 13.f * i, 0, 0), WF_Solid, 2.f, 40.f);
	FMemStackMark Mark(GMem);
	// Without the level flag and with no level info passed, a wall hit can't take one of the
	// counted places.
	FCheckResult* List = Level->MultiLineCheck(GMem, FVector(500, 0, 0), FVector(-500, 0, 0), FVector(0, 0, 0), nullptr,
	                                           TRACE_AllColliding & ~DWORD(TRACE_HitLevel), nullptr);
	EXPECT_EQ(CountHits(List), 64);
	for (FCheckResult* H = List; H && H->Next; H = H->Next)
		EXPECT_LE(H->Time, H->Next->Time);
}

TEST_F(FLevelQueryTest, AnyHitAfterABspHitReturnsOnlyIt)
{
	// The near side is at x = 440, in front of the wall at 512, so a full check finds both the
	// actor and the wall.
	PlaceActor(FVector(450, 0, 0), WF_Solid, 10.f, 40.f);
	FMemStackMark Mark(GMem);
	FCheckResult* All = Level->MultiLineCheck(GMem, FVector(1000, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0), Info,
	                                          TRACE_AllColliding, nullptr);
	EXPECT_EQ(CountHits(All), 2);
	FCheckResult* Any = Level->MultiLineCheck(GMem, FVector(1000, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0), Info,
	                                          TRACE_AllColliding | TRACE_AnyHit, nullptr);
	ASSERT_EQ(CountHits(Any), 1);
	// With TRACE_AnyHit the wall is returned although the actor is nearer. Callers that need the
	// closest hit can't use this flag.
	EXPECT_EQ(Any->Actor, Info);
}

TEST_F(FLevelQueryTest, PointChecksFindTheWorldAndActors)
{
	AActor* A = PlaceActor(FVector(0, 0, 0), WF_Solid, 20.f, 40.f);
	FCheckResult Hit(1.f);
	struct FCase
	{
		const char* Name;
		FVector Where, Extent;
		UBOOL bWorld;   // EncroachingWorldGeometry's answer
		// The two answers run in opposite senses: nonzero means blocked for the world check, but
		// free for the single check.
		INT SingleFree; // SinglePointCheck's answer (1 free)
	} Cases[] = {
	    {"free space", FVector(-300, 0, 0), FVector(10, 10, 10), 0, 1},
	    {"in the actor", FVector(5, 0, 0), FVector(1, 1, 1), 0, 0},
	    {"through the wall", FVector(505, 0, 0), FVector(10, 10, 10), 1, 0},
	    {"beyond the wall", FVector(700, 0, 0), FVector(0, 0, 0), 1, 0},
	};
	for (const FCase& C : Cases)
	{
		EXPECT_EQ(Level->EncroachingWorldGeometry(Hit, C.Where, C.Extent, 0, Info), C.bWorld) << C.Name;
		EXPECT_EQ(Level->SinglePointCheck(Hit, C.Where, C.Extent, 0, Info, 1), C.SingleFree) << C.Name;
	}
	// The loop's last case left a world result in Hit, so the actor case is asked again before the
	// actor is compared.
	EXPECT_EQ(Level->SinglePointCheck(Hit, FVector(5, 0, 0), FVector(1, 1, 1), 0, Info, 1), 0);
	EXPECT_EQ(Hit.Actor, A);
}

TEST_F(FLevelQueryTest, CompareHitsOrdersByTime)
{
	FCheckResult A(0.25f), B(0.5f), N(1.f);
	// Each ordered comparison with NaN is false, so a NaN time is neither before nor after 0.25
	// and the expected answer is 0.
	N.Time = std::numeric_limits<FLOAT>::quiet_NaN();
	EXPECT_EQ(CompareHits(&A, &B), -1);
	EXPECT_EQ(CompareHits(&B, &A), 1);
	EXPECT_EQ(CompareHits(&A, &A), 0);
	EXPECT_EQ(CompareHits(&A, &N), 0);
}

TEST_F(FLevelQueryTest, AudibilityFollowsTheOcclusion)
{
	AActor* Source = PlaceActor(FVector(0, 0, 0), 0);
	// The wall at 512 stands between the source at the origin and the listener at 800; the
	// listener at 100 shares the room with the source.
	const FVector Inside(100, 0, 0), Outside(800, 0, 0);
	struct FCase
	{
		const char* Name;
		AActor* Actor;
		BYTE Occlusion;
		FVector Listener;
		UBOOL bAudible;
	} Cases[] = {
	    {"no source uses the BSP", nullptr, 1, Outside, 0},
	    {"no source, in the room", nullptr, 1, Inside, 1},
	    {"BSP occlusion", Source, 0, Outside, 0},
	    {"none", Source, 1, Outside, 1},
	    {"full check", Source, 3, Outside, 0},
	    {"full check, clear", Source, 3, Inside, 1},
	    {"unknown value", Source, 7, Outside, 1},
	};
	for (const FCase& C : Cases)
		EXPECT_EQ(Level->IsAudibleAt(FVector(0, 0, 0), C.Listener, C.Actor, C.Occlusion), C.bAudible) << C.Name;
}

TEST_F(FLevelQueryTest, HostileValuesGiveNoHit)
{
	const FLOAT NaN = std::numeric_limits<FLOAT>::quiet_NaN();
	const FLOAT Inf = std::numeric_limits<FLOAT>::infinity();
	// An actor at the origin gives the bad values something to hit; in an empty room a clear
	// answer would show less.
	PlaceActor(FVector(0, 0, 0), WF_Solid);
	const FVector Bad[] = {FVector(NaN, 0, 0), FVector(0, Inf, 0), FVector(0, 0, -Inf)};
	for (const FVector& V : Bad)
	{
		FCheckResult Hit(1.f);
		// The bad vector serves in turn as end, start and extent, then as the place and size of a
		// point check. The answer 1 is the free one each time, so such input is never reported as
		// a hit.
		EXPECT_EQ(Level->SingleLineCheck(Hit, nullptr, V, FVector(0, 0, 0), TRACE_AllColliding), 1);
		EXPECT_EQ(Level->SingleLineCheck(Hit, nullptr, FVector(0, 0, 0), V, TRACE_AllColliding), 1);
		EXPECT_EQ(Level->SingleLineCheck(Hit, nullptr, FVector(100, 0, 0), FVector(0, 0, 0), TRACE_AllColliding, V), 1);
		EXPECT_EQ(Level->SinglePointCheck(Hit, V, FVector(1, 1, 1), 0, Info, 1), 1);
		EXPECT_EQ(Level->SinglePointCheck(Hit, FVector(0, 0, 0), V, 0, Info, 1), 1);
		FMemStackMark Mark(GMem);
		EXPECT_EQ(Level->CollisionHash->ActorRadiusCheck(GMem, V, 100.f, 0), nullptr);
		EXPECT_EQ(Level->CollisionHash->ActorLineCheck(GMem, V, FVector(0, 0, 0), FVector(0, 0, 0), TRACE_AllColliding,
		                                               0, nullptr),
		          nullptr);
	}
	// Huge and zero sizes stay sane.
	FCheckResult Hit(1.f);
	// 1e30 is finite, but its square overflows a float. The box covers the whole room, so the
	// answer must still be blocked.
	EXPECT_EQ(Level->SinglePointCheck(Hit, FVector(0, 0, 0), FVector(1e30f, 1e30f, 1e30f), 0, Info, 1), 0);
	// A line of no length has no direction to divide by; traced against the world only, it must
	// come out clear.
	EXPECT_EQ(Level->SingleLineCheck(Hit, nullptr, FVector(0, 0, 0), FVector(0, 0, 0), TRACE_World), 1);
}

// The debug switches queue what the queries test on the temporary line
// batcher: SHOWLINECHECK the line of a zero-extent check, SHOWEXTENTLINECHECK
// the line of a swept box and the box at its end, SHOWPOINTCHECK the box
// about the point; nothing without a client to draw them.
TEST_F(FLevelQueryTest, TheShowSwitchesQueueWhatTheQueriesTest)
{
	const UBOOL SavedIsClient = GIsClient;
	// The batcher is global and may already exist, so the test remembers whether it made one and
	// deletes only its own.
	const UBOOL bMadeBatcher = GTempLineBatcher == nullptr;
	if (bMadeBatcher)
		GTempLineBatcher = new FTempLineBatcher();
	FTempLineBatcher& Q = *GTempLineBatcher;
	const FVector Start(0, 0, 0), End(100, 0, 0), Extent(4, 5, 6), Point(10, 20, 30);
	// Turns the queue into one string, lines first and then boxes, so a single comparison covers
	// number, order, colour and position. A colour that isn't expected shows as "?".
	auto Describe = [&]
	{
		std::string S;
		for (INT i = 0; i < Q.LineStart.Num(); i++)
			S += "line " + std::to_string(INT(Q.LineStart(i).X)) + ">" + std::to_string(INT(Q.LineEnd(i).X)) +
			     (Q.LineColor(i) == appLineCheckColor()     ? " line"
			      : Q.LineColor(i) == appExtentCheckColor() ? " extent"
			                                                : " ?") +
			     ";";
		for (INT i = 0; i < Q.Boxes.Num(); i++)
		{
			const FBox& B = Q.Boxes(i);
			char Buf[128];
			snprintf(Buf, sizeof(Buf), "box %g,%g,%g..%g,%g,%g%s;", B.Min.X, B.Min.Y, B.Min.Z, B.Max.X, B.Max.Y,
			         B.Max.Z,
			         Q.BoxColor(i) == appPointCheckColor()    ? " point"
			         : Q.BoxColor(i) == appExtentCheckColor() ? " extent"
			                                                  : " ?");
			S += Buf;
		}
		return S;
	};
	// The swept box is centred on End: 100 ± 4, 0 ± 5, 0 ± 6. The point box is centred on Point:
	// 10 ± 4, 20 ± 5, 30 ± 6.
	const struct
	{
		const char* Case;
		UBOOL Line, ExtentLine, PointCheck, Client;
		std::string Expected;
	} Cases[] = {
	    {"all off", 0, 0, 0, 1, ""},
	    {"line checks", 1, 0, 0, 1, "line 0>100 line;"},
	    {"extent checks", 0, 1, 0, 1, "line 0>100 extent;box 96,-5,-6..104,5,6 extent;"},
	    {"point checks", 0, 0, 1, 1, "box 6,15,24..14,25,36 point;"},
	    {"all, no client", 1, 1, 1, 0, ""},
	};
	for (const auto& C : Cases)
	{
		Q.EmptyFrame();
		Level->bShowLineChecks = C.Line;
		Level->bShowExtentLineChecks = C.ExtentLine;
		Level->bShowPointChecks = C.PointCheck;
		GIsClient = C.Client;
		FMemStackMark Mark(GMem);
		const DWORD NoLevel = TRACE_AllColliding & ~DWORD(TRACE_HitLevel);
		// All three queries run for every row, so a row also shows that the switches left off
		// queue nothing.
		Level->MultiLineCheck(GMem, End, Start, FVector(0, 0, 0), nullptr, NoLevel, nullptr);
		Level->MultiLineCheck(GMem, End, Start, Extent, nullptr, NoLevel, nullptr);
		Level->MultiPointCheck(GMem, Point, Extent, 0, nullptr, 0, 0, 0);
		// A failed EXPECT doesn't leave the function, so the global state below is put back even
		// when a row fails.
		EXPECT_EQ(Describe(), C.Expected) << C.Case;
	}
	Level->bShowLineChecks = Level->bShowExtentLineChecks = Level->bShowPointChecks = 0;
	GIsClient = SavedIsClient;
	Q.EmptyFrame();
	if (bMadeBatcher)
	{
		delete GTempLineBatcher;
		GTempLineBatcher = nullptr;
	}
}
