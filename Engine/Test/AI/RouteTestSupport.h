// Helpers of the route tests: navigation points and reach specs made by
// hand in the world tests' box room (floor at Z -256), a pawn with an AI
// controller, and the level's navigation list kept in the order nodes are
// made.
#pragma once

#include "NativeCallSupport.h"
#include "ScriptKit.h"
#include "WorldTestSupport.h"
#include "ZrRoute.h"

#include <functional>
#include <vector>

namespace ZrRouteTest
{
using namespace ZrWorldTest;

class FRouteTest : public FWorldTest
{
protected:
	std::vector<ANavigationPoint*> Nodes;
	APawn* Pawn = nullptr;
	AAIController* Ctrl = nullptr;

	void SetUp() override
	{
		FWorldTest::SetUp();
		if (!GMem.GetDefaultChunkSize())
			GMem.Init(65536);
		appRandInit(0);
	}
	void TearDown() override
	{
		Nodes.clear();
		FWorldTest::TearDown();
	}

	// A node at Where, appended to the level's navigation list; big enough
	// for any test pawn.
	template <class T = APathNode> T* Node(const FVector& Where, UClass* Class = nullptr)
	{
		T* N = Place<T>(Class ? Class : T::StaticClass(), Where, 0, 20.f, 40.f);
		if (!N)
			return nullptr;
		N->MaxPathSize = FVector(200.f, 200.f, 200.f);
		N->NextNavigationPoint = nullptr;
		if (Nodes.empty())
			Info->NavigationPointList = N;
		else
			Nodes.back()->NextNavigationPoint = N;
		Nodes.push_back(N);
		return N;
	}
	UReachSpec* Spec(ANavigationPoint* Start, ANavigationPoint* End, INT Distance, INT Flags = REACH_Walk,
	                 INT Radius = 72, INT Height = 100)
	{
		UReachSpec* S = ConstructObject<UReachSpec>(UReachSpec::StaticClass(), Pkg);
		S->Start = Start;
		S->End = End;
		S->Distance = Distance;
		S->ReachFlags = Flags;
		S->CollisionRadius = Radius;
		S->CollisionHeight = Height;
		S->MaxLandingVelocity = 0;
		Start->PathList.AddItem(S);
		return S;
	}
	// Specs both ways.
	void Link(ANavigationPoint* A, ANavigationPoint* B, INT Distance)
	{
		Spec(A, B, Distance);
		Spec(B, A, Distance);
	}
	// A walking pawn at Where (radius 20, height 40) with an AI controller.
	APawn* MakePawn(const FVector& Where, UClass* ControllerClass = nullptr)
	{
		Pawn = Place<APawn>(APawn::StaticClass(), Where, WF_Solid, 20.f, 40.f);
		if (!Pawn)
			return nullptr;
		Pawn->WalkingSpeedFraction = 0.5f;
		Pawn->MaxFallSpeed = 1200.f;
		Pawn->GroundSpeed = 440.f;
		Pawn->AccelRate = 2048.f;
		Pawn->JumpZ = 420.f;
		Pawn->BaseEyeHeight = 30.f;
		Pawn->EyeHeight = 30.f;
		Pawn->DesiredSpeedFraction = 1.f;
		Pawn->MaxDesiredSpeedFraction = 1.f;
		Pawn->bCanWalk = 1;
		Pawn->CrouchHeight = 34.f;
		Pawn->CrouchRadius = 22.f;
		Pawn->Physics = PHYS_Walking;
		// The unzoned room has no zone number.
		Pawn->bIgnoreOutOfWorld = 1;
		// No failed anchor search at this level time (0).
		Pawn->AnchorFailedTime = -1.f;
		Ctrl = static_cast<AAIController*>(
		    Level->SpawnActor(ControllerClass ? ControllerClass : AAIController::StaticClass(), NAME_None, Where));
		EXPECT_NE(Ctrl, nullptr);
		if (Ctrl)
		{
			Ctrl->Pawn = Pawn;
			Pawn->Controller = Ctrl;
		}
		return Pawn;
	}
	// Clears the network as a search does and starts at Start with
	// weight 0.
	void Clear(ANavigationPoint* Start)
	{
		for (ANavigationPoint* N : Nodes)
			N->ClearForPathFinding();
		Start->visitedWeight = 0;
	}
};

using ZrNativeCall::CallNative;
} // namespace ZrRouteTest
