// The check of a loaded map's network on hostile networks: a looping list,
// specs that dangle, distances of 0 or less, a bad base number; and pawn
// values that must not make the tests run away.
#include "NavTestSupport.h"

#include "ZrNavigation.h"

using namespace ZrNavTest;

namespace
{
class NetworkCheckTest : public FNavTest
{
protected:
	APathNode* Nodes[4] = {};
	void MakeList()
	{
		for (INT i = 0; i < 4; i++)
			Nodes[i] = Node(FVector(-300.f + 200.f * i, 0, Standing(FloorZ, 80.f)));
		for (INT i = 0; i < 3; i++)
			Nodes[i]->NextNavigationPoint = Nodes[i + 1];
		Info->NavigationPointList = Nodes[0];
	}
	// A looping list, dangling and zero-length specs, stale search fields.
	void LoopsAndBrokenSpecs()
	{
		MakeList();
		// A loop back to the second node.
		Nodes[3]->NextNavigationPoint = Nodes[1];
		Spec(Nodes[0], Nodes[1]);
		UReachSpec* Dangling = Spec(Nodes[0], Nodes[2]);
		Nodes[0]->PathList.AddItem(nullptr);
		UReachSpec* NoStart = Spec(Nodes[1], Nodes[2]);
		NoStart->Start = nullptr;
		// An end that is not in the list.
		APathNode* Stray = Node(FVector(0, 300, Standing(FloorZ, 80.f)));
		Spec(Nodes[2], Stray);
		UReachSpec* Zero = Spec(Nodes[3], Nodes[0]);
		Zero->Distance = -5;
		Dangling->End = nullptr;
		Nodes[2]->visitedWeight = 77;
		Nodes[2]->nextOrdered = Nodes[3];
		Nodes[3]->bEndPoint = 1;

		EXPECT_EQ(appCheckNavigationNetwork(Level), 4);
		EXPECT_EQ(Nodes[3]->NextNavigationPoint, nullptr);
		EXPECT_EQ(CountWarnings("cut after 4"), 1);
		EXPECT_EQ(Nodes[0]->PathList.Num(), 1);
		EXPECT_EQ(Nodes[1]->PathList.Num(), 0);
		EXPECT_EQ(Nodes[2]->PathList.Num(), 0);
		EXPECT_EQ(Nodes[3]->PathList.Num(), 1) << "a distance of 0 or less stays";
		EXPECT_EQ(CountWarnings("broken paths dropped"), 3);
		EXPECT_EQ(CountWarnings("negative or zero distance"), 1);
		EXPECT_EQ(Nodes[2]->visitedWeight, 0);
		EXPECT_EQ(Nodes[2]->nextOrdered, nullptr);
		EXPECT_FALSE(Nodes[3]->bEndPoint);
		// A second check finds nothing more to do.
		Log->Clear();
		EXPECT_EQ(appCheckNavigationNetwork(Level), 4);
		EXPECT_EQ(CountWarnings("broken"), 0);

		// A list that loops onto its head; one longer than the level's actors.
		Nodes[3]->NextNavigationPoint = Nodes[0];
		EXPECT_EQ(appCheckNavigationNetwork(Level), 4);
		EXPECT_EQ(Nodes[3]->NextNavigationPoint, nullptr);
		Info->NavigationPointList = nullptr;
		EXPECT_EQ(appCheckNavigationNetwork(Level), 0);
	}
	// A base number outside 0-1, distances of 0 or less, a pawn without
	// speed.
	void HostileValues()
	{
		MakeList();
		Spec(Nodes[0], Nodes[1])->Distance = -5;
		Spec(Nodes[1], Nodes[0])->Distance = 0;
		// A base number outside 0-1 is ignored.
		Nodes[0]->SetBaseDistance(7, 0.f);
		EXPECT_EQ(Nodes[0]->BaseDist[0], 1e30f);
		Nodes[0]->ClearForPathFinding();
		EXPECT_FALSE(Nodes[0]->CanReach(Nodes[1], 1000.f, 0));

		APawn* P = MakePawn(-300, 100);
		P->GroundSpeed = 0.f;
		P->WalkingSpeedFraction = 0.f;
		P->bIsWalking = 1;
		P->setMoveTimer(FVector(300, 0, 0));
		EXPECT_EQ(P->Controller->MoveTimer, 0.5f);
		EXPECT_TRUE(FiniteVector(P->SuggestJumpVelocity(FVector(100, 100, 0), 400, 0)));
		const FVector Start = P->Location;
		// Points no walk can reach, far away, or not numbers at all.
		const FVector Points[] = {FVector(300, 100, Start.Z), FVector(1e30f, 0, 0), FVector(NAN, 0, 0),
		                          FVector(0, 0, -1e20f)};
		for (const FVector& Point : Points)
		{
			P->pointReachable(Point, 0);
			P->pointReachable(Point, 1);
			P->moveToward(Point, nullptr);
			P->rotateToward(nullptr, Point);
			EXPECT_EQ(P->Location, Start);
		}
		EXPECT_TRUE(FiniteVector(P->Acceleration));
	}
	INT CountWarnings(const char* Part) const
	{
		INT N = 0;
		for (const std::string& L : Log->Lines)
			if (L.rfind("Warning: ", 0) == 0 && L.find(Part) != std::string::npos)
				N++;
		return N;
	}
};
} // namespace

TEST_F(NetworkCheckTest, LoopsAreCutAndBrokenSpecsDropped)
{
	LoopsAndBrokenSpecs();
}

TEST_F(NetworkCheckTest, HostileValuesStayBounded)
{
	HostileValues();
}

// The same hostile tables in a child process with a time limit: a network
// or a pawn value that made a walk run away would end it by the alarm.
TEST_F(NetworkCheckTest, HostileTablesEndInAChildWithinTheirTime)
{
	EXPECT_EXIT(
	    {
		    alarm(30);
		    LoopsAndBrokenSpecs();
		    HostileValues();
		    _exit(::testing::Test::HasFailure() ? 1 : 0);
	    },
	    ::testing::ExitedWithCode(0), "");
}
