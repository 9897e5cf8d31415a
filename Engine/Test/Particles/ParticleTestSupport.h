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

	// An emitter of kind T with the plain settings, a texture to draw with
	// and the actor's particle material made; Setup runs before the slots
	// are made.
	template <class T, typename FSetup> T* NewKind(INT Slots, FSetup&& Setup)
	{
		T* E = ConstructObject<T>(T::StaticClass(), Pkg);
		E->MaxParticles = Slots;
		E->LifetimeRange = FRange(1.f);
		E->ColorTintRange = FRangeVector(1.f);
		E->CollisionLimitRange = FRange(1.f);
		E->BounceDampingRange = FRangeVector(1.f);
		E->LowDetailShare = 1.f;
		E->Opacity = 1.f;
		E->LocationSourceEmitter = E->VelocitySourceEmitter = E->CollisionSpawnEmitter = -1;
		E->Texture = ConstructObject<UTexture>(UTexture::StaticClass(), Pkg);
		Setup(E);
		Actor->Emitters.AddItem(E);
		if (!Actor->Initialized)
			Actor->Initialize();
		E->Owner = Actor;
		E->Initialize(Slots);
		E->Owner = Actor;
		return E;
	}
	template <class T> T* NewKind(INT Slots)
	{
		return NewKind<T>(Slots, [](T*) {});
	}

	// Makes slot i a live particle at Where (its last place OldWhere).
	static FParticle& Live(UParticleEmitter* E, INT i, const FVector& Where, const FVector& OldWhere,
	                       const FVector& Size = FVector(10, 10, 10))
	{
		FParticle& P = E->Particles(i);
		P.Flags = PF_Active;
		P.Location = Where;
		P.OldLocation = OldWhere;
		P.Size = Size;
		P.Color = FColor(10, 20, 30, 255);
		P.Lifetime = 1.f;
		P.Time = 0.f;
		P.Subdivision = -1;
		E->UsedSlots = PMaxI(E->UsedSlots, i + 1);
		return P;
	}
	static INT PMaxI(INT A, INT B) { return A > B ? A : B; }
};
} // namespace ZrParticleTest
