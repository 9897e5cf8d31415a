// Collision with planes and the world, the collision budget, resting and
// the push of force-carrying actors.
#include "Particles/ParticleTestSupport.h"

using namespace ZrParticleTest;

class ParticleCollision : public FParticleTest
{
protected:
	// A particle of E in slot 0 at From moving with Velocity, aged 0.
	FParticle& Moving(UParticleEmitter* E, const FVector& From, const FVector& Velocity)
	{
		E->LifetimeRange = FRange(10.f);
		E->SpawnParticle(0, 0.f, 0, 0, FVector(0, 0, 0));
		E->UsedSlots = 1;
		FParticle& P = E->Particles(0);
		P.Location = P.OldLocation = From;
		P.Velocity = Velocity;
		return P;
	}
};

TEST_F(ParticleCollision, ABounceOffAPlane)
{
	UParticleEmitter* E = NewEmitter(1);
	E->bCollidePlanes = 1;
	E->CollisionPlanes.AddItem(FPlane(0, 0, 1, 0));
	E->BounceDampingRange = FRangeVector(0.5f);
	Moving(E, FVector(0, 0, 10), FVector(0, 0, -150));
	E->UpdateParticles(0.1f);
	const FParticle& P = E->Particles(0);
	EXPECT_NEAR(P.Location.Z, 0.01f, 1e-4f);
	EXPECT_NEAR(P.Velocity.Z, 75.f, 1e-3f);
	EXPECT_EQ(P.Collisions, 1);
}

TEST_F(ParticleCollision, TheCollisionBudgetKillsOrRespawns)
{
	for (UBOOL bRespawn : {0, 1})
	{
		UParticleEmitter* E = NewEmitter(1);
		E->bCollidePlanes = 1;
		E->bLimitCollisions = 1;
		E->bRespawn = bRespawn;
		E->CollisionLimitRange = FRange(1.f);
		E->CollisionPlanes.AddItem(FPlane(0, 0, 1, 0));
		Moving(E, FVector(0, 0, 10), FVector(0, 0, -150));
		EXPECT_EQ(E->UpdateParticles(0.1f), bRespawn ? 1 : 0);
		const FParticle& P = E->Particles(0);
		if (bRespawn)
		{
			EXPECT_EQ(P.Flags & PF_Active, PF_Active);
			EXPECT_NEAR(P.Time, 0.05f, 1e-5f);
			EXPECT_EQ(P.Collisions, 0);
		}
		else
			EXPECT_EQ(P.Flags & PF_Active, 0);
	}
}

TEST_F(ParticleCollision, PlanesOnlyWhenTheTraceMisses)
{
	// The room's floor is at Z -256; the plane at -250 is crossed too, but
	// the world trace wins.
	UParticleEmitter* E = NewEmitter(1);
	E->bCollide = 1;
	E->bCollidePlanes = 1;
	E->CollisionPlanes.AddItem(FPlane(0, 0, 1, -250));
	Moving(E, FVector(0, 0, -200), FVector(0, 0, -1000));
	E->UpdateParticles(0.1f);
	EXPECT_GE(E->Particles(0).Location.Z, -256.f);
	EXPECT_LE(E->Particles(0).Location.Z, -255.f);
	EXPECT_EQ(E->Particles(0).Collisions, 1);

	// Without the trace the plane stops it.
	UParticleEmitter* P = NewEmitter(1);
	P->bCollidePlanes = 1;
	P->CollisionPlanes.AddItem(FPlane(0, 0, 1, -250));
	Moving(P, FVector(0, 0, -200), FVector(0, 0, -1000));
	P->UpdateParticles(0.1f);
	EXPECT_NEAR(P->Particles(0).Location.Z, -250.f + 0.01f, 1e-3f);
}

TEST_F(ParticleCollision, ARestingParticleMovesOnlyUnderAForce)
{
	UParticleEmitter* E = NewEmitter(1);
	E->bCollidePlanes = 1;
	E->RestSpeedSquared = 1e6f;
	E->MassRange = FRange(1.f);
	E->CollisionPlanes.AddItem(FPlane(0, 0, 1, 0));
	Moving(E, FVector(0, 0, 10), FVector(0, 0, -150));
	E->UpdateParticles(0.1f);
	FParticle& P = E->Particles(0);
	ASSERT_EQ(P.Flags & PF_AtRest, PF_AtRest);
	P.Velocity = FVector(10, 0, 0);
	const FVector Rest = P.Location;
	E->UpdateParticles(0.1f);
	EXPECT_EQ(E->Particles(0).Location, Rest);

	// An actor moving away (along -X, the particle on its +X side) drags it
	// after itself; the push weighs D2 / R2.
	AActor* Pusher = PlaceActor(FVector(-50, 0, 0.01f), 0);
	Pusher->ParticleForceKind = 1;
	Pusher->ParticleForceRadius = 100.f;
	Pusher->ParticleForceStrength = 1.f;
	Pusher->Velocity = FVector(-100, 0, 0);
	E->Particles(0).Velocity = FVector(0, 0, 0);
	E->HandleActorForce(Pusher, 0.1f);
	EXPECT_NEAR(E->Particles(0).Velocity.X, -100.f * 0.1f * 0.25f, 1e-3f);
	EXPECT_EQ(E->Particles(0).Flags & PF_AtRest, 0);

	// A particle already faster than the actor along the push gets nothing.
	E->Particles(0).Velocity = FVector(-500, 0, 0);
	E->HandleActorForce(Pusher, 0.1f);
	EXPECT_EQ(E->Particles(0).Velocity.X, -500.f);
}
