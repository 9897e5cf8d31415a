// The wheeled craft as the generated System/Skirvane.q gives it, in a fresh
// copy of this program: its state struct and fields where the table puts
// them, and its script answer to the rigid-body layer's KUpdateState, which
// hands a received chassis state over once and clears the flag.
#include "ChildTests.h"
#include "SkirvanePackageSupport.h"
#include "ObjectTestSupport.h"
#include "ZrActorEvents.h"
#include "ZrEngineNames.h"
#include "ZrPackageFind.h"
#include "ZrVehicleMode.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

TEST(WheeledCraftPackage, HandsTheReceivedStateToTheBodyOnce)
{
	EXPECT_EQ(ZrRunChildTest("WheeledCraftPackageChild.HandsTheReceivedStateOver", {{"ZR_SKV_SYSTEM", ZR_SYSTEM_DIR}}),
	          ZrChildPassed);
}

TEST(WheeledCraftPackageChild, HandsTheReceivedStateOver)
{
	SkvLoadPackages(true);
	if (testing::Test::HasFatalFailure())
		return;

	// The state struct is the script's, of the C++ size.
	UStruct* State = FindObject<UStruct>(ASKVVehicle::StaticClass(), TEXT("CarState"));
	ASSERT_NE(State, nullptr);
	EXPECT_EQ(State->GetPropertiesSize(), INT(sizeof(FCarState)));
	UFunction* F = FindField<UFunction>(ASKVWheeledCraft::StaticClass(), TEXT("KUpdateState"));
	ASSERT_NE(F, nullptr);

	ALevelInfo* Info = ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), UObject::GetTransientPackage());
	Info->bPlayBegun = 1;
	Info->NetMode = NM_Client;
	ASKVWheeledCraft* Car =
	    ConstructObject<ASKVWheeledCraft>(ASKVWheeledCraft::StaticClass(), UObject::GetTransientPackage());
	Car->Level = Info;
	// As on a client, where the car is a simulated proxy: the answer is
	// simulated script.
	Car->Role = ROLE_SimulatedProxy;
	Car->ChassisState.Position = FVector(10, 20, 30);
	Car->ChassisState.Quaternion = FQuat(0, 0, 0.6f, 0.8f);
	Car->ChassisState.LinVel = FVector(1, 2, 3);
	Car->ChassisState.AngVel = FVector(0, 0, 4);
	const struct
	{
		UBOOL bNew, bAnswer;
	} Cases[] = {{1, 1}, {0, 0}};
	for (const auto& C : Cases)
	{
		Car->bNewCarState = C.bNew;
		AActorEvents::KUpdateState_Parms Parms;
		Parms.NewState.Position = FVector(0, 0, 0);
		Parms.NewState.Quaternion = FQuat(0, 0, 0, 1);
		Parms.NewState.LinVel = FVector(0, 0, 0);
		Parms.NewState.AngVel = FVector(0, 0, 0);
		Parms.ReturnValue = 0;
		appSendActorEvent(Car, ENGINE_KUpdateState, &Parms, 0);
		EXPECT_EQ(Parms.ReturnValue, C.bAnswer) << C.bNew;
		EXPECT_FALSE(Car->bNewCarState) << C.bNew;
		if (C.bAnswer)
		{
			EXPECT_EQ(Parms.NewState.Position, Car->ChassisState.Position);
			EXPECT_EQ(Parms.NewState.Quaternion, Car->ChassisState.Quaternion);
			EXPECT_EQ(Parms.NewState.LinVel, Car->ChassisState.LinVel);
			EXPECT_EQ(Parms.NewState.AngVel, Car->ChassisState.AngVel);
		}
		else
			EXPECT_EQ(Parms.NewState.Position, FVector(0, 0, 0));
	}
	ZrEndChild();
}
