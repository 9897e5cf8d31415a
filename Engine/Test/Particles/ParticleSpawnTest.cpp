// Spawning: the count and birth times of a step, the trigger budget, the
// start shapes, the rotation sources, the owner's path and the spin.
#include "Particles/ParticleTestSupport.h"

using namespace ZrParticleTest;

// Checks where, when and how particles are born by setting a few fields on a plain emitter,
// spawning, and reading the slots back. SpawnParticles turns a carried-over fraction, a rate and a
// step length into a number of births with ages; SpawnParticle fills one given slot, which lets a
// test look at placement or spin alone. The box, sphere and polar shapes are checked by reseeding
// the generator and repeating the same draws by hand, so those expectations depend on the order in
// which the emitter draws.
class ParticleSpawn : public FParticleTest
{
};

TEST_F(ParticleSpawn, AStepSpawnsTheDueParticlesOldestFirst)
{
	UParticleEmitter* E = NewEmitter();
	// 0.6 carried over plus 10 * 0.25 gives 3.1: three births and 0.1 left for the next step. The
	// first falls due 0.4 / 10 = 0.04 s into the step, so it is 0.21 s old at the end; the others
	// follow 0.1 s apart.
	const FLOAT Left = E->SpawnParticles(0.6f, 10.f, 0.25f);
	EXPECT_NEAR(Left, 0.1f, 1e-5f);
	ASSERT_EQ(E->UsedSlots, 3);
	EXPECT_EQ(E->NextSlot, 3);
	const FLOAT Times[] = {0.21f, 0.11f, 0.01f};
	for (INT i = 0; i < 3; i++)
	{
		EXPECT_NEAR(E->Particles(i).Time, Times[i], 1e-5f) << i;
		EXPECT_EQ(E->Particles(i).Flags, PF_Active | PF_SkipFirstUpdate);
	}
}

TEST_F(ParticleSpawn, ATriggerBudgetLimitsOneStepThenTheRateRuns)
{
	UParticleEmitter* E = NewEmitter();
	E->TriggerBudget = 2;
	// 20 * 0.25 makes five due, but the budget lets two through and is used up. The second call
	// then spawns its full five.
	E->SpawnParticles(0.f, 20.f, 0.25f);
	EXPECT_EQ(E->UsedSlots, 2);
	EXPECT_EQ(E->TriggerBudget, 0);
	E->SpawnParticles(0.f, 20.f, 0.25f);
	EXPECT_EQ(E->UsedSlots, 7);
}

TEST_F(ParticleSpawn, StartShapes)
{
	// A quarter turn each way at 100 units: (0, 100, 0).
	UParticleEmitter* E = NewEmitter();
	E->SpawnShape = PTSH_Polar;
	E->SpawnPolarRange = FRangeVector(FVector(16384, 16384, 100));
	E->SpawnParticle(0, 0.f, 0, 0, FVector(0, 0, 0));
	EXPECT_NEAR(E->Particles(0).Location.X, 0.f, 1e-3f);
	EXPECT_NEAR(E->Particles(0).Location.Y, 100.f, 1e-3f);
	EXPECT_NEAR(E->Particles(0).Location.Z, 0.f, 1e-3f);

	// All three: the box, the sphere and the polar offset in that order,
	// drawn after the start velocity.
	E->SpawnShape = PTSH_All;
	E->SpawnOffset = FVector(1, 2, 3);
	E->SpawnBoxRange = FRangeVector(FRange(0, 10), FRange(0, 10), FRange(0, 10));
	E->SpawnSphereRadiusRange = FRange(5, 7);
	E->SpawnPolarRange = FRangeVector(FRange(0, 16384), FRange(0, 16384), FRange(50, 100));
	appRandInit(77);
	E->SpawnParticle(1, 0.f, 0, 0, FVector(0, 0, 0));
	const FVector Got = E->Particles(1).Location;
	appRandInit(77);
	// The value is thrown away; the draw only moves the generator past the start velocity.
	E->InitialVelocityRange.GetRand();
	FVector Expected = FVector(1, 2, 3) + E->SpawnBoxRange.GetRand();
	const FLOAT Radius = E->SpawnSphereRadiusRange.GetRand();
	const FRange Unit(-1.f, 1.f);
	for (INT Tries = 0; Tries < 1000; Tries++)
	{
		FVector D;
		D.X = Unit.GetRand();
		D.Y = Unit.GetRand();
		D.Z = Unit.GetRand();
		// Points outside the unit sphere or too near its centre are drawn again, and each retry
		// uses up three more numbers. The limits must match the emitter's or all later draws
		// shift.
		if (D.Size() >= 0.1f && D.Size() <= 1.f)
		{
			Expected += D / D.Size() * Radius;
			break;
		}
	}
	const INT A = appTrunc(E->SpawnPolarRange.X.GetRand()), B = appTrunc(E->SpawnPolarRange.Y.GetRand());
	const FLOAT Dist = E->SpawnPolarRange.Z.GetRand();
	Expected += FVector(Dist * GMath.CosTab(A) * GMath.SinTab(B), Dist * GMath.SinTab(A) * GMath.SinTab(B),
	                    Dist * GMath.CosTab(B));
	EXPECT_NEAR(Got.X, Expected.X, 1e-3f);
	EXPECT_NEAR(Got.Y, Expected.Y, 1e-3f);
	EXPECT_NEAR(Got.Z, Expected.Z, 1e-3f);
}

TEST_F(ParticleSpawn, TheActorRotationTurnsStartOffsets)
{
	UParticleEmitter* E = NewEmitter();
	E->RotationSource = PTRS_Actor;
	E->SpawnBoxRange = FRangeVector(FVector(100, 0, 0));
	Actor->Rotation = FRotator(0, 16384, 0);
	E->SpawnParticle(0, 0.f, 0, 0, FVector(0, 0, 0));
	EXPECT_NEAR(E->Particles(0).Location.X, 0.f, 1e-3f);
	EXPECT_NEAR(E->Particles(0).Location.Y, 100.f, 1e-3f);
}

TEST_F(ParticleSpawn, AMovingOwnerStringsTheStepAlongItsPath)
{
	UParticleEmitter* E = NewEmitter();
	Actor->Location = FVector(100, 0, 0);
	// The owner moved 100 units in one second while four births fell due 0.25 s apart, so each
	// sits a quarter further along.
	Actor->LastLocation = FVector(0, 0, 0);
	E->SpawnParticles(0.f, 4.f, 1.f);
	ASSERT_EQ(E->UsedSlots, 4);
	const FLOAT Xs[] = {25.f, 50.f, 75.f, 100.f};
	for (INT i = 0; i < 4; i++)
		EXPECT_NEAR(E->Particles(i).Location.X, Xs[i], 1e-3f) << i;
}

TEST_F(ParticleSpawn, SpinReversalByAxis)
{
	UParticleEmitter* E = NewEmitter(1);
	E->SpinRateRange = FRangeVector(1.f);
	E->SpinReverseChance = FVector(1.f, 0.f, 0.5f);
	INT ZReversed = 0;
	for (INT i = 0; i < 10000; i++)
	{
		E->SpawnParticle(0, 0.f, 0, 0, FVector(0, 0, 0));
		const FVector S = E->Particles(0).SpinSpeed;
		ASSERT_EQ(S.X, -65535.f);
		ASSERT_EQ(S.Y, 65535.f);
		ZReversed += S.Z < 0.f;
	}
	// About 5000 are expected with a standard deviation of 50, so the bounds lie four deviations
	// out.
	EXPECT_GT(ZReversed, 4800);
	EXPECT_LT(ZReversed, 5200);
}

TEST_F(ParticleSpawn, MeshVerticesInOrderFilteredByDirection)
{
	// Two vertices, facing up and down; a threshold of 0 takes only normals
	// equal to the direction.
	UStaticMesh* Mesh = ConstructObject<UStaticMesh>(UStaticMesh::StaticClass(), Pkg);
	FStaticMeshVertex Up, Down;
	Up.Position = FVector(10, 0, 0);
	Up.Normal = FVector(0, 0, 1);
	Down.Position = FVector(-10, 0, 0);
	Down.Normal = FVector(0, 0, -1);
	Mesh->VertexStream.Vertices.AddItem(Up);
	Mesh->VertexStream.Vertices.AddItem(Down);
	UParticleEmitter* E = NewEmitter(2);
	E->SpawnMesh = Mesh;
	E->MeshVertexOrder = PTMV_InOrder;
	E->SpawnMeshScaleRange = FRangeVector(2.f);
	E->bFilterMeshByDirection = 1;
	// The length of 5 must not matter: the unit normal of Up still has to match.
	E->MeshFilterDirection = FVector(0, 0, 5);
	E->MeshFilterThresholdRange = FRange(0.f);
	E->Initialize(2);
	E->Owner = Actor;
	E->SpawnParticle(0, 0.f, 0, 0, FVector(0, 0, 0));
	E->SpawnParticle(1, 0.f, 0, 0, FVector(0, 0, 0));
	EXPECT_EQ(E->Particles(0).Flags & PF_Active, PF_Active);
	EXPECT_EQ(E->Particles(0).Location, FVector(20, 0, 0));
	EXPECT_EQ(E->Particles(1).Flags & PF_Active, 0);

	// A mesh without vertices only skips the mesh: the shape alone places
	// the particle.
	Mesh->VertexStream.Vertices.Empty();
	// Slot 1 was left inactive by the rejected Down vertex, so an active flag here can only come
	// from this spawn.
	E->SpawnParticle(1, 0.f, 0, 0, FVector(0, 0, 0));
	EXPECT_EQ(E->Particles(1).Flags & PF_Active, PF_Active);
	EXPECT_EQ(E->Particles(1).Location, FVector(0, 0, 0));
}
