// Touching: the mutual touching lists and the Touch and UnTouch events.
#include "ActorEventLog.h"
#include "ActorTestSupport.h"

using namespace ZrActorTest;

namespace
{
// Makes actors of a recording script class and reads back what they received. Probe() and Log() go
// through the same Get() call, so the log read is the one belonging to the spawned class.
class FActorTouchTest : public FActorTest
{
protected:
	AActor* Probe() { return Spawn<AActor>(FActorEventLog::Get(AActor::StaticClass()).Class); }
	const FActorEventLog& Log() { return FActorEventLog::Get(AActor::StaticClass()); }
};
} // namespace

TEST_F(FActorTouchTest, BeginTouchTellsTheStarterFirstThenTheOther)
{
	AActor* A = Probe();
	AActor* B = Probe();
	const FActorEventLog& L = Log();
	A->BeginTouch(B);
	ASSERT_EQ(A->TouchingActors.Num(), 1);
	ASSERT_EQ(B->TouchingActors.Num(), 1);
	EXPECT_EQ(A->TouchingActors(0), B);
	EXPECT_EQ(B->TouchingActors(0), A);
	EXPECT_EQ(L.Count(A, NAME_Touch), 1);
	EXPECT_EQ(L.Count(B, NAME_Touch), 1);
	EXPECT_EQ(L.Other(A, NAME_Touch), B);
	EXPECT_EQ(L.Other(B, NAME_Touch), A);
	// At() gives the place of an event in the running order, so a smaller value means it was sent
	// earlier.
	EXPECT_LT(L.At(A, NAME_Touch), L.At(B, NAME_Touch));

	// Touching again changes nothing and sends nothing.
	A->BeginTouch(B);
	B->BeginTouch(A);
	// TouchTo answers true for a pair already touching as well, so its result does not tell
	// whether a new touch began.
	EXPECT_TRUE(TouchTo(A, B));
	EXPECT_EQ(A->TouchingActors.Num(), 1);
	EXPECT_EQ(B->TouchingActors.Num(), 1);
	EXPECT_EQ(L.Count(A, NAME_Touch), 1);
	EXPECT_EQ(L.Count(B, NAME_Touch), 1);
}

// TouchTo fills the list of its first argument and notifies that actor alone; BeginTouch is what
// makes a touch mutual.
TEST_F(FActorTouchTest, TouchToIsOneSided)
{
	AActor* A = Probe();
	AActor* B = Probe();
	EXPECT_TRUE(TouchTo(A, B));
	EXPECT_EQ(A->TouchingActors.Num(), 1);
	EXPECT_EQ(B->TouchingActors.Num(), 0);
	EXPECT_EQ(Log().Count(A, NAME_Touch), 1);
	EXPECT_EQ(Log().Count(B, NAME_Touch), 0);
}

// An actor gets UnTouch only if it listed the other one, and NoNotifySelf silences just the actor
// EndTouch is called on. In the second row A's list is still emptied of B, without an event for A.
TEST_F(FActorTouchTest, EndTouchEndsBothSides)
{
	struct FCase
	{
		const char* Name;
		bool AListsB, BListsA;
		UBOOL NoNotifySelf;
		INT UnTouchA, UnTouchB;
	} Cases[] = {
	    {"mutual, notify self", true, true, 0, 1, 1},
	    {"mutual, no self notify", true, true, 1, 0, 1},
	    {"only this side lists", true, false, 0, 1, 0},
	    {"only the other side lists", false, true, 0, 0, 1},
	    {"neither", false, false, 0, 0, 0},
	};
	const FActorEventLog& L = Log();
	for (const FCase& C : Cases)
	{
		AActor* A = Probe();
		AActor* B = Probe();
		AActor* Bystander = Probe();
		// The lists are filled directly, which sends no Touch events and allows one-sided states.
		// The bystander shows that only entries for B are removed.
		A->TouchingActors.AddItem(Bystander);
		if (C.AListsB)
		{
			A->TouchingActors.AddItem(B);
			// Listed twice on purpose: both entries must go, yet A gets a single UnTouch.
			A->TouchingActors.AddItem(B);
		}
		if (C.BListsA)
			B->TouchingActors.AddItem(A);
		A->EndTouch(B, C.NoNotifySelf);
		EXPECT_EQ(L.Count(A, NAME_UnTouch), C.UnTouchA) << C.Name;
		EXPECT_EQ(L.Count(B, NAME_UnTouch), C.UnTouchB) << C.Name;
		if (C.UnTouchA)
		{
			EXPECT_EQ(L.Other(A, NAME_UnTouch), B) << C.Name;
		}
		if (C.UnTouchB)
		{
			EXPECT_EQ(L.Other(B, NAME_UnTouch), A) << C.Name;
		}
		if (C.UnTouchA && C.UnTouchB)
		{
			EXPECT_LT(L.At(A, NAME_UnTouch), L.At(B, NAME_UnTouch)) << C.Name;
		}
		// Every occurrence goes; other touches stay.
		ASSERT_EQ(A->TouchingActors.Num(), 1) << C.Name;
		EXPECT_EQ(A->TouchingActors(0), Bystander) << C.Name;
		EXPECT_EQ(B->TouchingActors.Num(), 0) << C.Name;
	}
}

// EXPECT_DEATH runs each call in a child process and searches its error output for the pattern,
// here the text of the failed check. Plain actors will do, since no events are read.
TEST_F(FActorTouchTest, WrongArgumentsAreFatal)
{
	AActor* A = Spawn<AActor>();
	AActor* B = Spawn<AActor>();
	EXPECT_DEATH(TouchTo(nullptr, B), "Actor");
	EXPECT_DEATH(TouchTo(A, nullptr), "Other");
	EXPECT_DEATH(TouchTo(A, A), "Actor!=Other");
	EXPECT_DEATH(A->EndTouch(A, 0), "Other!=this");
}
