// The tread and plane craft as the generated System/Skirvane.q gives them,
// in a fresh copy of this program: their state structs of the C++ size, and
// their script answers to the rigid-body layer's KUpdateState, which hand a
// received chassis state over once and clear the new-state flag.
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

namespace
{
// KUpdateState on a client's craft whose flag is set or clear: the answer,
// the flag after it, and the state handed over.
template <class TCraft, class TSetFlag, class TGetFlag>
void CraftStateHandOver(const TCHAR* StructName, INT StructSize, TSetFlag SetFlag, TGetFlag GetFlag)
{
	const std::string Name = ZrObjTest::Narrow(TCraft::StaticClass()->GetName());
	UStruct* State = FindObject<UStruct>(TCraft::StaticClass(), StructName);
	ASSERT_NE(State, nullptr) << Name;
	EXPECT_EQ(State->GetPropertiesSize(), StructSize) << Name;
	EXPECT_EQ(TCraft::StaticClass()->GetPropertiesSize(), INT(sizeof(TCraft))) << Name;
	ASSERT_NE(FindField<UFunction>(TCraft::StaticClass(), TEXT("KUpdateState")), nullptr) << Name;

	ALevelInfo* Info = ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), UObject::GetTransientPackage());
	Info->bPlayBegun = 1;
	Info->NetMode = NM_Client;
	TCraft* Craft = ConstructObject<TCraft>(TCraft::StaticClass(), UObject::GetTransientPackage());
	Craft->Level = Info;
	// As on a client, where the craft is a simulated proxy: the answer is
	// simulated script.
	Craft->Role = ROLE_SimulatedProxy;
	Craft->ChassisState.Position = FVector(10, 20, 30);
	Craft->ChassisState.Quaternion = FQuat(0, 0, 0.6f, 0.8f);
	Craft->ChassisState.LinVel = FVector(1, 2, 3);
	Craft->ChassisState.AngVel = FVector(0, 0, 4);
	for (const UBOOL bNew : {1, 0})
	{
		SetFlag(Craft, bNew);
		AActorEvents::KUpdateState_Parms Parms;
		Parms.NewState.Position = FVector(0, 0, 0);
		Parms.NewState.Quaternion = FQuat(0, 0, 0, 1);
		Parms.NewState.LinVel = FVector(0, 0, 0);
		Parms.NewState.AngVel = FVector(0, 0, 0);
		Parms.ReturnValue = 0;
		appSendActorEvent(Craft, ENGINE_KUpdateState, &Parms, 0);
		EXPECT_EQ(Parms.ReturnValue, bNew) << Name << " " << bNew;
		EXPECT_FALSE(GetFlag(Craft)) << Name << " " << bNew;
		const FVector Want = bNew ? Craft->ChassisState.Position : FVector(0, 0, 0);
		EXPECT_EQ(Parms.NewState.Position, Want) << Name << " " << bNew;
		if (bNew)
		{
			EXPECT_EQ(Parms.NewState.Quaternion, Craft->ChassisState.Quaternion) << Name;
			EXPECT_EQ(Parms.NewState.LinVel, Craft->ChassisState.LinVel) << Name;
			EXPECT_EQ(Parms.NewState.AngVel, Craft->ChassisState.AngVel) << Name;
		}
	}
}
} // namespace

TEST(CraftStatePackage, TreadAndPlaneHandTheReceivedStateToTheBodyOnce)
{
	EXPECT_EQ(ZrRunChildTest("CraftStatePackageChild.HandsTheReceivedStateOver", {{"ZR_SKV_SYSTEM", ZR_SYSTEM_DIR}}),
	          ZrChildPassed);
}

TEST(CraftStatePackageChild, HandsTheReceivedStateOver)
{
	SkvLoadPackages(true);
	if (testing::Test::HasFatalFailure())
		return;

	CraftStateHandOver<ASKVTreadCraft>(
	    TEXT("TreadCraftState"), INT(sizeof(FTreadCraftState)),
	    [](ASKVTreadCraft* C, UBOOL b) { C->bNewTreadState = b; },
	    [](ASKVTreadCraft* C) { return UBOOL(C->bNewTreadState); });
	CraftStateHandOver<ASKVPlaneCraft>(
	    TEXT("PlaneCraftState"), INT(sizeof(FPlaneCraftState)),
	    [](ASKVPlaneCraft* C, UBOOL b) { C->bNewPlaneState = b; },
	    [](ASKVPlaneCraft* C) { return UBOOL(C->bNewPlaneState); });
	ZrEndChild();
}
