// The scene's time line: fractions of actions and sub-actions, the action
// covering a fraction and the fraction into it, the refresh of statuses,
// and durations from content that are not usable numbers.
#include "CinematicsTestSupport.h"

#include <cmath>
#include <limits>

using namespace ZrCineTest;

namespace
{
// Lays out a ten-second scene and checks the fractions that SetSceneStartTime derives from its
// durations. The start turns seconds into start, end and span fractions of the total, and the
// lookups and status refreshes then work from those stored fractions. ActiveAction is a cache
// shared between lookups, so tests set or clear it before asking for a fraction into an action.
// The tests on plain FCineTest build scenes of their own for zero, missing and unusable durations.
class SceneTimeline : public FCineTest
{
protected:
	// Actions of 2, 3 and 5 seconds; the second has a sub-action with
	// delay 1 and duration 2.
	ASceneManager* Scene = nullptr;
	UMatAction* A[3] = {};
	UMatSubAction* Sub = nullptr;

	void SetUp() override
	{
		FCineTest::SetUp();
		A[0] = MakeAction(2.f);
		A[1] = MakeAction<UActionPause>(3.f);
		A[2] = MakeAction(5.f);
		Sub = MakeSubAction(1.f, 2.f);
		A[1]->SubActionList.AddItem(Sub);
		Scene = MakeScene({A[0], A[1], A[2]});
		// Comes last because it computes the fractions from the actions and sub-actions already in
		// the lists.
		Scene->SetSceneStartTime();
	}
};
} // namespace

TEST_F(SceneTimeline, ActionsAndSubActionsGetTheirFractions)
{
	EXPECT_EQ(Scene->TotalTime, 10.f);
	// Running sums over the total: 2 s / 10 s = 0.2, (2 + 3) / 10 = 0.5.
	const FLOAT Expected[3][2] = {{0.f, 0.2f}, {0.2f, 0.5f}, {0.5f, 1.f}};
	for (INT i = 0; i < 3; i++)
	{
		EXPECT_FLOAT_EQ(A[i]->StartPct, Expected[i][0]) << i;
		EXPECT_FLOAT_EQ(A[i]->EndPct, Expected[i][1]) << i;
		EXPECT_FLOAT_EQ(A[i]->SpanPct, Expected[i][1] - Expected[i][0]) << i;
	}
	// Compared exactly, unlike the others: an end rounded to just below 1 would leave the scene's
	// last moment outside the last action.
	EXPECT_EQ(A[2]->EndPct, 1.f) << "the last action ends at exactly 1";
	// The delay counts from the start of the owning action: (2 + 1) / 10 = 0.3, and two seconds
	// later (3 + 2) / 10 = 0.5.
	EXPECT_FLOAT_EQ(Sub->StartPct, 0.3f);
	EXPECT_FLOAT_EQ(Sub->EndPct, 0.5f);
	EXPECT_FLOAT_EQ(Sub->SpanPct, 0.2f);
	EXPECT_EQ(Sub->Status, SASTATUS_Waiting);
	ASSERT_EQ(Scene->SceneSubActions.Num(), 1);
	EXPECT_EQ(Scene->SceneSubActions(0), Sub);
}

TEST_F(SceneTimeline, TheCoveringActionAndTheFractionIntoIt)
{
	// A shared boundary belongs to the earlier action, so 0.2 still gives action 0 and 0.5 gives
	// action 1. Past 1 there is no action.
	const struct
	{
		FLOAT Pct;
		INT Action; // -1: none
	} Cases[] = {{0.f, 0}, {0.2f, 0}, {0.2001f, 1}, {0.5f, 1}, {0.75f, 2}, {1.f, 2}, {1.01f, -1}};
	for (const auto& C : Cases)
		EXPECT_EQ(Scene->GetActionFromPct(C.Pct), C.Action < 0 ? nullptr : A[C.Action]) << C.Pct;

	const struct
	{
		FLOAT Pct;
		FLOAT Fraction;
	} Into[] = {{0.35f, 0.5f}, {0.2f, 0.0001f}, {0.1f, 0.0001f}, {0.5f, 1.f}, {0.8f, 2.f}, {200.f, 100.f}};
	// The cached action is used even for fractions outside it. It starts at 0.2 and spans 0.3, so
	// 0.35 gives 0.15 / 0.3 = 0.5 and 0.8 gives 2, with no cap at 1. Results are held between
	// 0.0001 and 100: 0.1 would be negative, and 200 would be 666.
	Scene->ActiveAction = A[1];
	for (const auto& C : Into)
		EXPECT_NEAR(Scene->GetActionPctFromScenePct(C.Pct), C.Fraction, 1e-6f) << C.Pct;
	// Not a number ends at the lower limit instead of passing through to the caller.
	EXPECT_EQ(Scene->GetActionPctFromScenePct(std::numeric_limits<FLOAT>::quiet_NaN()), 0.0001f);

	// Without a cached action the lookup finds one.
	Scene->ActiveAction = nullptr;
	EXPECT_FLOAT_EQ(Scene->GetActionPctFromScenePct(0.75f), 0.5f);
	EXPECT_EQ(Scene->ActiveAction, A[2]);
}

// With a span of 0 there is nothing to divide by, so the result is the scene fraction minus
// StartPct, 0.7 - 0.5 = 0.2, under the same limits of 0.0001 and 100.
TEST_F(FCineTest, AnActionOfNoDurationUsesThePlainDifference)
{
	UMatAction* Zero = MakeAction(0.f);
	ASceneManager* Scene = MakeScene({MakeAction(2.f), Zero, MakeAction(2.f)});
	Scene->SetSceneStartTime();
	EXPECT_FLOAT_EQ(Zero->StartPct, 0.5f);
	EXPECT_EQ(Zero->SpanPct, 0.f);
	Scene->ActiveAction = Zero;
	EXPECT_FLOAT_EQ(Scene->GetActionPctFromScenePct(0.7f), 0.2f);
	EXPECT_EQ(Scene->GetActionPctFromScenePct(0.3f), 0.0001f);
	EXPECT_EQ(Scene->GetActionPctFromScenePct(150.f), 100.f);
}

TEST_F(FCineTest, ASceneOfNoTimeKeepsItsFractionsAndTheLookupFails)
{
	UMatAction* Only = MakeAction(0.f);
	// Values that no layout would produce here, so that fields left alone can be told from fields
	// computed again.
	Only->StartPct = 0.25f;
	Only->EndPct = 0.4f;
	UMatSubAction* Sub = MakeSubAction(0.f, 0.f);
	Sub->Status = SASTATUS_Expired;
	Only->SubActionList.AddItem(Sub);
	ASceneManager* Scene = MakeScene({Only}, TEXT("Empty"));
	Scene->ElapsedTime = 3.f;
	Scene->SetSceneStartTime();
	EXPECT_EQ(Scene->TotalTime, 0.f);
	EXPECT_EQ(Scene->ElapsedTime, 3.f);
	EXPECT_EQ(Only->StartPct, 0.25f);
	EXPECT_EQ(Only->EndPct, 0.4f);
	EXPECT_EQ(Sub->Status, SASTATUS_Expired);
	EXPECT_EQ(Scene->SceneSubActions.Num(), 0);

	FCineCapture Capture;
	// 0.5 lies beyond the kept range of 0.25 to 0.4, so no action covers it and the fallback of
	// 100 is returned with a logged line.
	const FLOAT Fraction = Scene->GetActionPctFromScenePct(0.5f);
	EXPECT_EQ(Fraction, 100.f);
	ASSERT_EQ(Capture.Lines.size(), 1u);
	EXPECT_EQ(Capture.Lines[0], "Matinee ERROR : Scene 'Empty' : GetActionFromPct failed (using 100%)");
	// A scene without actions fails the same way.
	EXPECT_EQ(MakeScene({}, TEXT("Bare"))->GetActionPctFromScenePct(0.5f), 100.f);
}

TEST_F(SceneTimeline, RefreshSetsStatusesFromAFraction)
{
	// Both ends of the range count as running. The bounds are read from Sub because a literal 0.3f
	// could differ from the computed value by rounding; nextafter gives the very next float after
	// the end.
	const struct
	{
		FLOAT Pct;
		BYTE Status;
	} Cases[] = {{0.29f, SASTATUS_Waiting},
	             {Sub->StartPct, SASTATUS_Running},
	             {0.4f, SASTATUS_Running},
	             {Sub->EndPct, SASTATUS_Running},
	             {std::nextafter(Sub->EndPct, 2.f), SASTATUS_Expired}};
	for (const auto& C : Cases)
	{
		Scene->RefreshSubActions(C.Pct);
		EXPECT_EQ(Sub->Status, C.Status) << C.Pct;
	}
	// The seek: the editor's orientation is applied again, the clock moves.
	Scene->EditorOrientation.SourceSubAction = Sub;
	// 4 s of 10 is 0.4, inside the sub-action. The loop left it expired, so this also shows that a
	// seek can bring an expired sub-action back to running.
	Scene->SetCurrentTime(4.f);
	EXPECT_EQ(Scene->EditorOrientation.SourceSubAction, nullptr);
	EXPECT_EQ(Scene->ElapsedTime, 4.f);
	EXPECT_EQ(Sub->Status, SASTATUS_Running);
}

TEST_F(SceneTimeline, TheTotalIsTheCurrentSumAndStartingResetsTheClockOutsideTheEditor)
{
	A[2]->Duration = 15.f;
	// Summed from the durations as they are now, 2 + 3 + 15, while TotalTime keeps the value of
	// the last start.
	EXPECT_EQ(Scene->GetTotalSceneTime(), 20.f);
	EXPECT_EQ(Scene->TotalTime, 10.f);

	Scene->ElapsedTime = 7.f;
	GIsEditor = 1;
	Scene->SetSceneStartTime();
	EXPECT_EQ(Scene->ElapsedTime, 7.f) << "the editor starts where the designer is";
	// GIsEditor is global, so it is also left at 0 for whatever runs next.
	GIsEditor = 0;
	Scene->SetSceneStartTime();
	EXPECT_EQ(Scene->ElapsedTime, 0.f);
}

TEST_F(FCineTest, OrientationSubActionsCarryTheirEaseWindow)
{
	UMatAction* First = MakeAction(2.f);
	UMatAction* Second = MakeAction(2.f);
	// The duration is 0, so the ease window can only come from EaseInTime: it opens at (2 + 1) / 4
	// = 0.75 and closes at 3.5 / 4 = 0.875.
	USubActionOrientation* O = MakeSubAction<USubActionOrientation>(1.f, 0.f);
	O->Orientation.EaseInTime = 0.5f;
	Second->SubActionList.AddItem(O);
	Second->SubActionList.AddItem(nullptr);
	// The empty action here and the empty sub-action above are skipped: they add no time and no
	// entry in SceneSubActions.
	ASceneManager* Scene = MakeScene({First, nullptr, Second});
	Scene->SetSceneStartTime();
	EXPECT_EQ(Scene->TotalTime, 4.f);
	EXPECT_EQ(O->Orientation.SourceSubAction, O);
	EXPECT_FLOAT_EQ(O->Orientation.EaseStartPct, 0.75f);
	EXPECT_FLOAT_EQ(O->Orientation.EaseEndPct, 0.875f);
	EXPECT_FLOAT_EQ(O->Orientation.EaseSpanPct, 0.125f);
	EXPECT_EQ(Scene->SceneSubActions.Num(), 1);
}

// Durations and delays from content that are negative or not numbers
// count as 0, with one warning per object.
TEST_F(FCineTest, UnusableDurationsCountAsZero)
{
	const FLOAT NaN = std::numeric_limits<FLOAT>::quiet_NaN();
	const FLOAT Inf = std::numeric_limits<FLOAT>::infinity();
	UMatAction* Bad[3] = {MakeAction(NaN), MakeAction(-1.f), MakeAction(Inf)};
	UMatAction* Good = MakeAction(4.f);
	UMatSubAction* BadSub = MakeSubAction(NaN, -2.f);
	Good->SubActionList.AddItem(BadSub);
	ASceneManager* Scene = MakeScene({MakeAction(4.f), Bad[0], Bad[1], Bad[2], Good});
	// Set up before the first call that reads the durations, so that no warning is missed.
	FCineCapture Capture;
	EXPECT_EQ(Scene->GetTotalSceneTime(), 8.f);
	Scene->SetSceneStartTime();
	// The second start reads the same bad values again and must not repeat the warnings.
	Scene->SetSceneStartTime();
	EXPECT_EQ(Scene->TotalTime, 8.f);
	FLOAT Last = 0.f;
	for (UMatAction* B : Bad)
	{
		// The three bad actions take no time, so they all sit at 4 / 8 = 0.5, and Last checks that
		// the fractions never run backwards.
		EXPECT_FLOAT_EQ(B->StartPct, 0.5f);
		EXPECT_EQ(B->SpanPct, 0.f);
		EXPECT_GE(B->StartPct, Last);
		Last = B->EndPct;
	}
	EXPECT_EQ(Good->EndPct, 1.f);
	EXPECT_FLOAT_EQ(BadSub->StartPct, 0.5f);
	EXPECT_FLOAT_EQ(BadSub->EndPct, 0.5f);
	// Three actions and one sub-action; BadSub warns once although both its delay and its duration
	// are unusable.
	EXPECT_EQ(Capture.Count("Warning: Matinee WARNING"), 4) << "one warning for each of the four objects";
}
