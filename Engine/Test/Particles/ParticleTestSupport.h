// Helpers of the particle tests: an emitter actor in the world tests' box
// room and emitters made on it with plain settings (one slot per particle,
// a life of one second, white tint, everything else zero).
#pragma once

#include "WorldTestSupport.h"

namespace ZrParticleTest
{
class FParticleTest : public ZrWorldTest::FWorldTest
{
protected:
	AEmitter* Actor = nullptr;

	void SetUp() override
	{
		FWorldTest::SetUp();
		appRandInit(1234);
		appSRandInit(99);
		Actor = static_cast<AEmitter*>(
		    Level->SpawnActor(AEmitter::StaticClass(), NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0), nullptr, 1));
		ASSERT_NE(Actor, nullptr);
		Actor->LastLocation = Actor->Location;
	}

	// An emitter of the actor with Slots slots, ready to spawn.
	UParticleEmitter* NewEmitter(INT Slots = 10)
	{
		UParticleEmitter* E = ConstructObject<UParticleEmitter>(UParticleEmitter::StaticClass(), Pkg);
		E->MaxParticles = Slots;
		E->LifetimeRange = FRange(1.f);
		E->ColorTintRange = FRangeVector(1.f);
		E->CollisionLimitRange = FRange(1.f);
		E->BounceDampingRange = FRangeVector(1.f);
		E->LowDetailShare = 1.f;
		E->Opacity = 1.f;
		E->LocationSourceEmitter = E->VelocitySourceEmitter = E->CollisionSpawnEmitter = -1;
		Actor->Emitters.AddItem(E);
		E->Initialize(Slots);
		E->Owner = Actor;
		return E;
	}
};
} // namespace ZrParticleTest
