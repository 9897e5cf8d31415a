// Values from packages and script that would make an emitter allocate
// without bound, loop forever, divide by zero or read outside its slots:
// each case runs 100 ticks in a child process under a time limit and must
// finish with its slots bounded and no sanitizer report.
#include "Particles/ParticleTestSupport.h"

#include "ChildTests.h"
#include "TestSupport.h"

#include <cmath>
#include <functional>
#include <limits>
#include <stdlib.h>
#include <string>
#include <unistd.h>

using namespace ZrParticleTest;

namespace
{
using ZrTest::Inf;
using ZrTest::NaN;

// One set of bad values. Either function may be null, which means that step is skipped.
struct FHostileCase
{
	const char* Name;
	// Configures the emitter once; Each runs before every tick (what script
	// writing run-time fields does).
	std::function<void(UParticleEmitter*, AEmitter*, ALevelInfo*)> Setup;
	std::function<void(UParticleEmitter*)> Each;
};

// The list is built on first use and its order is fixed. Parent and child each build their own, so
// a case can be passed between them as its index alone.
const std::vector<FHostileCase>& HostileCases()
{
	static const std::vector<FHostileCase> Cases = {
	    {"HugeMaxParticles", [](UParticleEmitter* E, AEmitter*, ALevelInfo*) { E->MaxParticles = 1 << 30; }, nullptr},
	    {"NegativeMaxParticles", [](UParticleEmitter* E, AEmitter*, ALevelInfo*) { E->MaxParticles = -5; }, nullptr},
	    {"NaNLowDetailShare",
	     [](UParticleEmitter* E, AEmitter*, ALevelInfo* Info)
	     {
		     E->MaxParticles = 100;
		     E->LowDetailShare = NaN;
		     Info->DetailMode = 0;
	     },
	     nullptr},
	    {"ScriptWritesRunTimeFields", nullptr,
	     [](UParticleEmitter* E)
	     {
		     // Written again before each tick, so the emitter has to bring these fields back into
		     // range every time, not just once at the start.
		     E->UsedSlots = 1000000;
		     E->NextSlot = -7;
		     E->SpawnRemainder = NaN;
	     }},
	    {"ScriptWritesSlotCount", nullptr, [](UParticleEmitter* E) { E->SlotCount = 1000000; }},
	    {"NaNRanges",
	     [](UParticleEmitter* E, AEmitter*, ALevelInfo*)
	     {
		     E->LifetimeRange = FRange(NaN, 2.f);
		     E->InitialVelocityRange = FRangeVector(NaN);
		     E->SpawnBoxRange = FRangeVector(Inf);
		     E->SpawnShape = PTSH_All;
		     E->SpawnSphereRadiusRange = FRange(NaN);
		     E->SpawnPolarRange = FRangeVector(NaN);
		     E->InitialSizeRange = FRangeVector(NaN);
		     E->DragRange = FRangeVector(Inf);
		     E->bCollide = 1;
		     E->bCollidePlanes = 1;
		     E->CollisionPlanes.AddItem(FPlane(NaN, 0, 1, NaN));
		     E->bSizeOverLife = 1;
		     FParticleTimeScale S;
		     S.LifeFraction = NaN;
		     S.SizeFactor = Inf;
		     E->SizeOverLife.AddItem(S);
		     E->SizeOverLifeRepeats = Inf;
		     E->bOrbit = 1;
		     E->OrbitRateRange = FRangeVector(1e30f);
	     },
	     nullptr},
	    {"RatesNotNumbers",
	     [](UParticleEmitter* E, AEmitter*, ALevelInfo*)
	     {
		     E->InitialFillRate = Inf;
		     E->ParticlesPerSecond = NaN;
		     E->TriggerSpawnRate = 1e30f;
		     E->TriggerBudget = MAXINT;
		     E->bAutoInitialFill = 1;
		     // The range runs from 1 to -1, so a lifetime drawn from it may be zero or negative.
		     E->LifetimeRange = FRange(1.f, -1.f);
	     },
	     nullptr},
	    {"AgeFarBeyondTheLife",
	     [](UParticleEmitter* E, AEmitter*, ALevelInfo*)
	     {
		     // The age divided by the life is about 1e60, which a float can't hold. Taking off one
		     // life at a time would not end either, since subtracting 1e-30 from 1e30 changes
		     // nothing.
		     E->InitialAgeRange = FRange(1e30f);
		     E->LifetimeRange = FRange(1e-30f);
		     E->bRespawn = 1;
	     },
	     nullptr},
	    {"LongWarmUp",
	     [](UParticleEmitter* E, AEmitter*, ALevelInfo*)
	     {
		     // Taken as they are, these ask for about 1e18 warm-up steps.
		     E->WarmupStepsPerSecond = 1e9f;
		     E->WarmupLifeShare = 1e9f;
	     },
	     nullptr},
	    {"QueuedAndCollisionSpawns",
	     [](UParticleEmitter* E, AEmitter*, ALevelInfo*)
	     {
		     // The queue starts full and Each adds MAXINT again before every tick, so a plain
		     // integer sum would overflow on the first one.
		     E->QueuedSpawns = MAXINT;
		     E->bCollidePlanes = 1;
		     E->CollisionPlanes.AddItem(FPlane(0, 0, 1, 0));
		     // At 1000 units a second a tick of 0.1 covers 100 units, so a particle starting 10
		     // above the plane reaches it at once. Emitter 0 is this emitter itself: its
		     // collisions ask for more spawns in the slots being updated.
		     E->InitialVelocityRange = FRangeVector(FVector(0, 0, -1000));
		     E->SpawnOffset = FVector(0, 0, 10);
		     E->CollisionSpawnEmitter = 0;
		     E->CollisionSpawnCount = 1000000000;
		     // Far beyond the actor's emitter list, so using it unchecked as an index would read
		     // outside that list.
		     E->LocationSourceEmitter = 1000000;
		     E->VelocitySourceEmitter = 1000000;
	     },
	     [](UParticleEmitter* E) { E->AddQueuedSpawns(MAXINT); }},
	    {"SoundsNotNumbers",
	     [](UParticleEmitter* E, AEmitter* A, ALevelInfo*)
	     {
		     A->OneShotSoundVolume = NaN;
		     FParticleSound S;
		     // Clears the whole struct first, as the fields not set below would otherwise hold
		     // whatever was on the stack.
		     appMemzero(&S, sizeof(S));
		     S.Probability = FRange(1.f);
		     S.Volume = FRange(Inf);
		     E->Sounds.AddItem(S);
		     E->SpawnSoundChoice = PTSC_SharedCounter;
		     E->SpawnSoundIndexRange = FRange(NaN, 5.f);
		     E->SpawnSoundChanceScale = FRange(1.f);
	     },
	     nullptr},
	    {"ActorForcesWithoutLimits",
	     [](UParticleEmitter* E, AEmitter* A, ALevelInfo*)
	     {
		     E->bActorForces = 1;
		     // Interpolating between -Inf and Inf gives NaN, so positions that are not numbers
		     // reach the force extents checked after the last tick.
		     E->SpawnBoxRange = FRangeVector(FRange(-Inf, Inf), FRange(0.f), FRange(0.f));
		     A->Location = FVector(0, 0, 0);
	     },
	     nullptr},
	};
	return Cases;
}

// The resident set of this process in kilobytes.
long ResidentKilobytes()
{
	FILE* F = fopen("/proc/self/status", "r");
	if (!F)
		return 0;
	char Line[256];
	long Kb = 0;
	while (fgets(Line, sizeof(Line), F))
		if (sscanf(Line, "VmRSS: %ld", &Kb) == 1)
			break;
	fclose(F);
	return Kb;
}

class ParticleHostileChild : public FParticleTest
{
};
} // namespace

TEST(ParticleHostile, EveryCaseFinishesBounded)
{
	// Every case gets its own process, so a crash, an endless loop or a sanitizer stop fails that
	// case by name and the rest still run.
	for (size_t i = 0; i < HostileCases().size(); i++)
		EXPECT_EQ(ZrRunChildTest("ParticleHostileChild.OneCase", {{"ZR_PARTICLE_HOSTILE", std::to_string(i)}}),
		          ZrChildPassed)
		    << HostileCases()[i].Name;
}

TEST_F(ParticleHostileChild, OneCase)
{
	// The parent passes the case through the environment. Run without it, this test fails here.
	const char* Which = getenv("ZR_PARTICLE_HOSTILE");
	ASSERT_NE(Which, nullptr);
	const size_t Index = size_t(atoi(Which));
	ASSERT_LT(Index, HostileCases().size());
	const FHostileCase& C = HostileCases()[Index];
	// A case that loops without end is ended by the alarm (the parent sees
	// no pass).
	alarm(60);
	UParticleEmitter* E = ConstructObject<UParticleEmitter>(UParticleEmitter::StaticClass(), Pkg);
	// Ordinary values first, so that each case differs from a working emitter only in what its
	// Setup changes. Setup must therefore run after these lines.
	E->MaxParticles = 64;
	E->LifetimeRange = FRange(1.f);
	E->InitialFillRate = E->ParticlesPerSecond = 100.f;
	E->LowDetailShare = 1.f;
	E->LocationSourceEmitter = E->VelocitySourceEmitter = E->CollisionSpawnEmitter = -1;
	Actor->Emitters.AddItem(E);
	if (C.Setup)
		C.Setup(E, Actor, Info);
	// Taken after Setup, so only what the ticks allocate counts as growth.
	const long Before = ResidentKilobytes();
	// Stops early if the actor deletes itself, since it must not be ticked after that.
	for (INT Tick = 0; Tick < 100 && !Actor->bDeleteMe; Tick++)
	{
		if (C.Each)
			C.Each(E);
		Actor->Tick(0.1f, LEVELTICK_All);
		// Checked after every tick, not just at the end, so slots that grow for a while and shrink
		// again are caught too.
		ASSERT_LE(E->Particles.Num(), INT(PARTICLE_MAX_SLOTS)) << C.Name;
		ASSERT_EQ(E->SlotCount, E->Particles.Num()) << C.Name;
		ASSERT_LE(E->UsedSlots, E->SlotCount) << C.Name;
	}
	// Slots of 200 bytes, at most 16384 of them, and a little more.
	EXPECT_LT(ResidentKilobytes() - Before, 64 * 1024) << C.Name;
	EXPECT_TRUE(std::isfinite(Actor->ActorForceRadius)) << C.Name;
	EXPECT_TRUE(std::isfinite(Actor->ActorForceHeight)) << C.Name;
	// Reached only when no ASSERT has returned from the test before.
	ZrEndChild();
}
