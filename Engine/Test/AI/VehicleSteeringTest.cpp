// Vehicle AI: the longer move budget, the entry point, the stuck detector,
// steering straight, reversing and turning on the spot, the flying descent,
// the stall rule and the replication announcements.
#include "AI/AITestSupport.h"

#include <cfenv>
#include <cmath>
#include <limits>

using namespace ZrAITest;

namespace
{
UClass* RecordingVehicleClass()
{
	static UClass* C = nullptr;
	if (!C)
	{
		FScriptClassBuilder B(TEXT("VehicleSteeringScripts"), TEXT("SteeringVehicle"), AVehicle::StaticClass());
		for (const TCHAR* E : {TEXT("Stalled"), TEXT("UnStalled"), TEXT("TeamChanged"), TEXT("DrivingStatusChanged")})
			AddRecordingEvent(B, E, {});
		AddRecordingEvent(B, TEXT("SetWheelsScale"), {{TEXT("NewScale"), 'f'}});
		C = FAiClasses::Finish(B);
	}
	return C;
}

INT Recorded(const char* Name)
{
	INT N = 0;
	for (const FAiEvent& E : GAiEvents)
		N += E.Name == Name;
	return N;
}

class VehicleSteering : public FAITest
{
protected:
	AVehicle* Car = nullptr;
	AController* Bot = nullptr;
	void SetUp() override
	{
		FAITest::SetUp();
		Car = Place<AVehicle>(RecordingVehicleClass(), FVector(0, 0, 0), 0, 40.f, 20.f);
		ASSERT_NE(Car, nullptr);
		Bot = MakeController(Car);
		ASSERT_NE(Bot, nullptr);
		Car->Physics = PHYS_Karma;
		GAiEvents.clear();
	}
	FLOAT Now() const { return Info->TimeSeconds; }
};
} // namespace

TEST_F(VehicleSteering, MovesGetTwoSecondsMoreAndFourWhenBehind)
{
	const FVector Ahead(500, 0, 0), Behind(-500, 0, 0);
	for (const FVector& Dir : {Ahead, Behind})
	{
		Car->APawn::setMoveTimer(Dir);
		const FLOAT PawnBudget = Bot->MoveTimer;
		Car->setMoveTimer(Dir);
		EXPECT_FLOAT_EQ(Bot->MoveTimer, PawnBudget + (Dir.X > 0 ? 2.f : 4.f)) << Dir.X;
	}
}

TEST_F(VehicleSteering, TheEntryPointIsAPlainOffset)
{
	Car->Rotation = FRotator(0, 16384, 0);
	Car->EntryPosition = FVector(100, 0, 0);
	EXPECT_EQ(Car->GetDestination(Bot), Car->Location + FVector(100, 0, 0));
}

TEST_F(VehicleSteering, StuckIsCountedOnceASecond)
{
	Car->Velocity = FVector(5, 0, 0);
	Car->LastMovingTime = Now() - 1.5f;
	Car->StuckTime = -10.f;
	EXPECT_TRUE(Car->IsStuck());
	EXPECT_EQ(Car->StuckCount, 1);
	Info->TimeSeconds += 0.5f;
	EXPECT_TRUE(Car->IsStuck());
	EXPECT_EQ(Car->StuckCount, 1);
	Info->TimeSeconds += 0.6f;
	Car->Velocity = FVector(300, 0, 0);
	EXPECT_FALSE(Car->IsStuck());
	EXPECT_EQ(Car->StuckCount, 0);
}

TEST_F(VehicleSteering, SteeringTable)
{
	struct
	{
		FVector Target;
		UBOOL bTurnInPlace;
		FLOAT Throttle, Steer;
	} Cases[] = {
	    // Straight ahead, no move this tick: coast with the wheels straight.
	    {FVector(800, 0, 0), 0, 0.f, 0.f},
	    // Close behind: reverse with the steering mirrored.
	    {FVector(-300, 40, 0), 0, -1.f, 1.f},
	    // Turning on the spot: straight behind reverses, to the side turns.
	    {FVector(-800, 0, 0), 1, -1.f, -1.f},
	    {FVector(0, 800, 0), 1, 0.f, -1.f},
	    {FVector(0, -800, 0), 1, 0.f, 1.f},
	};
	for (const auto& Case : Cases)
	{
		Car->bCanTurnInPlace = Case.bTurnInPlace;
		Car->LastMoveTowardTime = Now() - 1.f;
		Car->LastMovingTime = Now();
		Car->StuckTime = -10.f;
		Car->LastThrottleInput = 0.f;
		Car->SteerVehicle(Case.Target);
		EXPECT_EQ(Car->ThrottleInput, Case.Throttle) << Case.Target.X << "," << Case.Target.Y;
		EXPECT_EQ(Car->SteerInput, Case.Steer) << Case.Target.X << "," << Case.Target.Y;
		EXPECT_EQ(Car->LastThrottleInput, Car->ThrottleInput);
	}
	EXPECT_EQ(Car->DesiredRotation.Yaw, Car->Rotation.Yaw);
}

TEST_F(VehicleSteering, AFlyerHighAboveItsGoalDescends)
{
	Car->bCanFly = 1;
	const FVector Goal(2000, 0, -7.5f * Car->CollisionHeight);
	Car->moveToward(Goal, nullptr);
	EXPECT_EQ(Car->VerticalInput, -1.f);
	EXPECT_EQ(Car->LastMoveTowardTime, Now());
}

TEST_F(VehicleSteering, TheHopProbeNeedsAWayAhead)
{
	// A wall 200 units ahead: a goal beyond it hops, a goal straight below
	// the car gives no way to probe and leaves the vertical input alone.
	// The line checks take no end that is not a number, so the probe is
	// seen by the floating-point flags: no division by zero, no invalid
	// operation along the way.
	Wall(FVector(200, 0, 0), 20.f, 100.f);
	struct
	{
		FVector Goal;
		FLOAT Vertical;
	} Cases[] = {
	    {FVector(800, 0, 0), 1.f},
	    {FVector(0, 0, -300), 0.f},
	};
	Car->bHopsObstacles = 1;
	for (const auto& Case : Cases)
	{
		AActor* Goal = PlaceActor(Case.Goal, 0);
		ASSERT_NE(Goal, nullptr);
		Car->VerticalInput = 0.f;
		Car->ThrottleInput = 0.f;
		Car->LastObstacleCheckTime = Now() - 1.f;
		std::feclearexcept(FE_ALL_EXCEPT);
		Car->moveToward(Case.Goal, Goal);
		EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO | FE_INVALID), 0) << Case.Goal.Z;
		EXPECT_EQ(Car->LastObstacleCheckTime, Now()) << Case.Goal.Z;
		EXPECT_EQ(Car->VerticalInput, Case.Vertical) << Case.Goal.Z;
		EXPECT_TRUE(std::isfinite(Car->ThrottleInput) && std::isfinite(Car->SteerInput)) << Case.Goal.Z;
	}
}

TEST_F(VehicleSteering, StallingAboveStallZAndTheReplicationAnnouncements)
{
	Info->StallZ = 100.f;
	Car->Physics = PHYS_None;
	Car->Location.Z = 150.f;
	Car->performPhysics(0.1f);
	Car->performPhysics(0.1f);
	EXPECT_EQ(Recorded("Stalled"), 1);
	EXPECT_EQ(Car->VerticalInput, -1.f);
	Car->Location.Z = 100.f;
	Car->performPhysics(0.1f);
	EXPECT_EQ(Recorded("UnStalled"), 0);
	Car->Location.Z = 50.f;
	Car->performPhysics(0.1f);
	EXPECT_EQ(Recorded("UnStalled"), 1);

	GAiEvents.clear();
	for (INT i = 0; i < 2; i++)
	{
		Car->PreNetReceive();
		Car->Team = 1;
		Car->PostNetReceive();
	}
	EXPECT_EQ(Recorded("TeamChanged"), 1);
	// A scale that is not a number is refused every time.
	Car->WheelsScale = 1.f;
	for (INT i = 0; i < 2; i++)
	{
		Car->PreNetReceive();
		Car->WheelsScale = std::numeric_limits<FLOAT>::quiet_NaN();
		Car->PostNetReceive();
		EXPECT_EQ(Car->WheelsScale, 1.f);
	}
	EXPECT_EQ(Recorded("SetWheelsScale"), 0);
	Car->PreNetReceive();
	Car->WheelsScale = 2.f;
	Car->PostNetReceive();
	EXPECT_EQ(Recorded("SetWheelsScale"), 1);
}
