// The hover and chopper craft as the generated System/Skirvane.q gives
// them, in a fresh copy of this program: their state structs of the C++
// size, and their script answer to the rigid-body layer's KUpdateState,
// which hands a received chassis state over once and clears the flag.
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

TEST(HoverChopperPackage, HandsTheReceivedStateToTheBodyOnce)
{
	EXPECT_EQ(ZrRunChildTest("HoverChopperPackageChild.HandsTheReceivedStateOver", {{"ZR_SKV_SYSTEM", ZR_SYSTEM_DIR}}),
	          ZrChildPassed);
}

TEST(HoverChopperPackageChild, HandsTheReceivedStateOver)
{
	SkvLoadPackages(true);
	if (testing::Test::HasFatalFailure())
		return;

	UStruct* Hover = FindObject<UStruct>(ASKVHoverCraft::StaticClass(), TEXT("HoverCraftState"));
	UStruct* Copter = FindObject<UStruct>(ASKVChopperCraft::StaticClass(), TEXT("CopterState"));
	ASSERT_TRUE(Hover && Copter);
	EXPECT_EQ(Hover->GetPropertiesSize(), INT(sizeof(FHoverCraftState)));
	EXPECT_EQ(Copter->GetPropertiesSize(), INT(sizeof(FCopterState)));

	ALevelInfo* Info = ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), UObject::GetTransientPackage());
	Info->bPlayBegun = 1;
	Info->NetMode = NM_Client;
	ASKVHoverCraft* H = ConstructObject<ASKVHoverCraft>(ASKVHoverCraft::StaticClass(), UObject::GetTransientPackage());
	ASKVChopperCraft* C =
	    ConstructObject<ASKVChopperCraft>(ASKVChopperCraft::StaticClass(), UObject::GetTransientPackage());
	H->Level = C->Level = Info;
	// As on a client, where the craft are simulated proxies: the answer is
	// simulated script.
	H->Role = C->Role = ROLE_SimulatedProxy;
	FKRigidBodyState Sent;
	Sent.Position = FVector(10, 20, 30);
	Sent.Quaternion = FQuat(0, 0, 0.6f, 0.8f);
	Sent.LinVel = FVector(1, 2, 3);
	Sent.AngVel = FVector(0, 0, 4);
	H->ChassisState = C->ChassisState = Sent;
	const struct
	{
		UBOOL bNew, bAnswer;
	} Cases[] = {{1, 1}, {0, 0}};
	for (const auto& Case : Cases)
	{
		H->bNewHoverState = Case.bNew;
		C->bNewCopState = Case.bNew;
		for (AActor* Craft : {static_cast<AActor*>(H), static_cast<AActor*>(C)})
		{
			AActorEvents::KUpdateState_Parms Parms;
			Parms.NewState.Position = FVector(0, 0, 0);
			Parms.NewState.Quaternion = FQuat(0, 0, 0, 1);
			Parms.NewState.LinVel = FVector(0, 0, 0);
			Parms.NewState.AngVel = FVector(0, 0, 0);
			Parms.ReturnValue = 0;
			appSendActorEvent(Craft, ENGINE_KUpdateState, &Parms, 0);
			EXPECT_EQ(Parms.ReturnValue, Case.bAnswer) << ZrObjTest::Narrow(Craft->GetName()) << " " << Case.bNew;
			EXPECT_EQ(Parms.NewState.Position, Case.bAnswer ? Sent.Position : FVector(0, 0, 0));
			if (Case.bAnswer)
			{
				EXPECT_EQ(Parms.NewState.Quaternion, Sent.Quaternion);
				EXPECT_EQ(Parms.NewState.LinVel, Sent.LinVel);
				EXPECT_EQ(Parms.NewState.AngVel, Sent.AngVel);
			}
		}
		EXPECT_FALSE(H->bNewHoverState);
		EXPECT_FALSE(C->bNewCopState);
	}
	ZrEndChild();
}
