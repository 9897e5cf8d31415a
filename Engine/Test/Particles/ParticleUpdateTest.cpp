// The step: the life-scale tables with repeats, shrinking, fading, the
// speed limit, the velocity loss and the finished test.
#include "Particles/ParticleTestSupport.h"

using namespace ZrParticleTest;

class ParticleUpdate : public FParticleTest
{
protected:
	// One live particle in slot 0 of E at Age, of size 1 and a life of
	// Life, then a step of no time (no spawning: no rate).
	FParticle& AgedParticle(UParticleEmitter* E, FLOAT Age, FLOAT Life = 1.f)
	{
		E->LifetimeRange = FRange(Life);
		E->InitialSizeRange = FRangeVector(1.f);
		E->SpawnParticle(0, 0.f, 0, 0, FVector(0, 0, 0));
		E->UsedSlots = 1;
		E->Particles(0).Time = Age;
		E->UpdateParticles(0.f);
		return E->Particles(0);
	}
};

TEST_F(ParticleUpdate, SizeOverLifeWithAndWithoutRepeats)
{
	struct
	{
		FLOAT Age, Repeats, Size;
	} Cases[] = {{0.25f, 0.f, 1.5f}, {0.5f, 0.f, 2.f}, {0.75f, 0.f, 1.f}, {0.75f, 1.f, 2.f}};
	for (const auto& C : Cases)
	{
		UParticleEmitter* E = NewEmitter(1);
		E->bSizeOverLife = 1;
		E->SizeOverLifeRepeats = C.Repeats;
		FParticleTimeScale Point;
		Point.LifeFraction = 0.5f;
		Point.SizeFactor = 2.f;
		E->SizeOverLife.AddItem(Point);
		EXPECT_NEAR(AgedParticle(E, C.Age).Size.X, C.Size, 1e-4f) << C.Age << " repeats " << C.Repeats;
	}
}

TEST_F(ParticleUpdate, ShrinkingWithAge)
{
	for (FLOAT Age : {1.f, 2.f})
	{
		UParticleEmitter* E = NewEmitter(1);
		E->bSizeOverLife = 1;
		E->bSizeShrinksWithAge = 1;
		EXPECT_NEAR(AgedParticle(E, Age, 5.f).Size.X, 1.f / (Age + 1.f), 1e-5f);
	}
}

TEST_F(ParticleUpdate, ModulatedFadingTurnsGrey)
{
	UParticleEmitter* E = NewEmitter(1);
	E->DrawStyle = PTDS_Modulated;
	E->bFadeOut = 1;
	E->FadeOutStart = 0.f;
	E->FadeOutAmount = FPlane(1, 1, 1, 1);
	E->bColorOverLife = 1;
	FParticleColorScale Red;
	Red.LifeFraction = 1.f;
	Red.Color = FColor(255, 0, 0, 255);
	E->ColorOverLife.AddItem(Red);
	const FParticle& P = AgedParticle(E, 0.5f);
	EXPECT_EQ(P.Color.R, 127);
	EXPECT_EQ(P.Color.G, 127);
	EXPECT_EQ(P.Color.B, 127);
	EXPECT_EQ(P.Color.A, 127);
}

TEST_F(ParticleUpdate, SpeedLimitAndVelocityLoss)
{
	UParticleEmitter* E = NewEmitter(1);
	E->SpeedLimit = FVector(100, 0, 0);
	E->InitialVelocityRange = FRangeVector(FVector(300, 300, 0));
	EXPECT_EQ(AgedParticle(E, 0.f).Velocity, FVector(100, 300, 0));

	UParticleEmitter* D = NewEmitter(1);
	D->DragRange = FRangeVector(0.5f);
	D->InitialVelocityRange = FRangeVector(FVector(100, 0, 0));
	D->SpawnParticle(0, 0.f, 0, 0, FVector(0, 0, 0));
	D->UsedSlots = 1;
	D->UpdateParticles(0.1f);
	EXPECT_NEAR(D->Particles(0).Velocity.X, 95.f, 1e-4f);
}

TEST_F(ParticleUpdate, FinishedWhenNothingLivesOrWillSpawn)
{
	UParticleEmitter* Idle = NewEmitter(4);
	EXPECT_EQ(Idle->UpdateParticles(0.1f), 0);
	EXPECT_TRUE(Idle->bFinished);

	// Two particles that die in the step; with respawning they live on.
	for (UBOOL bRespawn : {0, 1})
	{
		UParticleEmitter* E = NewEmitter(2);
		E->bRespawn = bRespawn;
		E->SpawnParticle(0, 0.f, 0, 0, FVector(0, 0, 0));
		E->SpawnParticle(1, 0.f, 0, 0, FVector(0, 0, 0));
		E->UsedSlots = 2;
		EXPECT_EQ(E->UpdateParticles(1.5f), bRespawn ? 2 : 0);
		EXPECT_EQ(UBOOL(E->bFinished), !bRespawn);
		EXPECT_EQ(E->Particles(0).Flags & PF_Active, bRespawn ? PF_Active : 0);
	}
}

TEST_F(ParticleUpdate, ABirthOlderThanTheLifeWrapsOnce)
{
	// An age above the life, drawn every time: the slot is born again once
	// and keeps the wrapped age, never recursing.
	UParticleEmitter* E = NewEmitter(1);
	E->InitialAgeRange = FRange(2.5f);
	E->SpawnParticle(0, 0.f, 0, 0, FVector(0, 0, 0));
	EXPECT_EQ(E->Particles(0).Flags & PF_Active, PF_Active);
	EXPECT_GE(E->Particles(0).Time, 0.f);
	EXPECT_LE(E->Particles(0).Time, 1.f);
}
