// Helpers of the path building tests: the navigation room with the editor
// flag set, a scout as the path builder prepares it, and the map-check
// entries of the feedback context.
#pragma once

#include "MapCheckCapture.h"
#include "NavTestSupport.h"

namespace ZrNavTest
{
class FPathTest : public FNavTest
{
protected:
	std::optional<ZrTest::FMapCheckCapture> ChecksHolder;
	ZrTest::FMapCheckCapture* Checks = nullptr;

	void SetUp() override
	{
		FNavTest::SetUp();
		GIsEditor = 1;
		ChecksHolder.emplace();
		Checks = &*ChecksHolder;
	}
	void TearDown() override
	{
		ChecksHolder.reset();
		Checks = nullptr;
		FNavTest::TearDown();
	}

	// A scout of the given size at Where (any place in the room; the path
	// operations move it), with the walker's abilities.
	AScout* MakeScout(const FVector& Where = FVector(0, 0, 0), FLOAT R = 26.f, FLOAT H = 44.f)
	{
		// Arrival allows for the class's standing height: the scout
		// class's 72 x 80, as the generated Engine package gives it.
		AScout* D = DefaultsOf<AScout>(AScout::StaticClass());
		D->CollisionRadius = 72.f;
		D->CollisionHeight = 80.f;
		AScout* S = Place<AScout>(AScout::StaticClass(), Where, WF_Solid, R, H);
		if (S)
		{
			S->PhysicsVolume = Volume;
			S->Mass = 100.f;
			S->AccelRate = 2048.f;
			S->WaterSpeed = 300.f;
			S->AirSpeed = 440.f;
			S->WalkingSpeedFraction = 0.5f;
			S->DesiredSpeedFraction = 1.f;
			S->BaseEyeHeight = 30.f;
			S->MeleeReach = 20.f;
			S->Health = 100;
			S->InitForPathing();
			// As the path builder's scout: with an AI controller.
			AController* C =
			    static_cast<AController*>(Level->SpawnActor(AAIController::StaticClass(), NAME_None, Where));
			EXPECT_NE(C, nullptr);
			if (C)
			{
				C->Pawn = S;
				S->Controller = C;
			}
		}
		return S;
	}
	// A node whose own cylinder is R x H, standing on the floor below it
	// (its base the level info, as the editor's FindBase leaves it).
	template <class T = APathNode>
	T* FloorNode(FLOAT X, FLOAT Y, FLOAT Floor = FloorZ, FLOAT R = 40.f, FLOAT H = 50.f, UClass* Class = nullptr)
	{
		T* N = Node<T>(FVector(X, Y, Floor + H), Class);
		if (N)
		{
			N->CollisionRadius = R;
			N->CollisionHeight = H;
			N->SetZone(1, 1);
			N->Base = Info;
		}
		return N;
	}
};
} // namespace ZrNavTest
