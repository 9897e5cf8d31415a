// The script natives of the emitter and the actor, found by name and run
// through a script frame: SpawnParticle queues (a negative amount takes
// earlier requests back), Trigger adds its burst to the budget unless the
// detail is too low, Reset restores the captured disabled flag, Kill.
#include "NativeCallSupport.h"
#include "Particles/ParticleTestSupport.h"

#include <functional>

using namespace ZrParticleTest;
using ZrActorTest::Narrow;

namespace
{
template <class C> void CallParticleNative(C* Obj, void (C::*Exec)(FFrame&, void*),
                                           const std::function<void(FScriptAssembler&)>& Args)
{
	ZrNativeCall::CallNative<INT>(Obj, Exec, Args);
}
} // namespace

class ParticleNatives : public FParticleTest
{
};

TEST_F(ParticleNatives, TheNativesAreFoundByTheirNames)
{
	for (const TCHAR* Name : {TEXT("intUParticleEmitterexecReset"), TEXT("intUParticleEmitterexecTrigger"),
	                          TEXT("intUParticleEmitterexecSpawnParticle")})
		EXPECT_NE(appFindEngineParticleEmitterNative(Name), nullptr) << Narrow(Name);
	EXPECT_NE(appFindEngineEmitterNative(TEXT("intAEmitterexecKill")), nullptr);
	EXPECT_EQ(appFindEngineEmitterNative(TEXT("intAEmitterexecReset")), nullptr);
}

TEST_F(ParticleNatives, SpawnParticleQueuesAndTakesBack)
{
	UParticleEmitter* E = NewEmitter(10);
	E->bFinished = 1;
	CallParticleNative(E, &UParticleEmitter::execSpawnParticle, [](FScriptAssembler& A) { A.IntConst(5); });
	EXPECT_EQ(E->QueuedSpawns, 5);
	EXPECT_FALSE(E->bFinished);
	CallParticleNative(E, &UParticleEmitter::execSpawnParticle, [](FScriptAssembler& A) { A.IntConst(-2); });
	EXPECT_EQ(E->QueuedSpawns, 3);
	E->UpdateParticles(0.1f);
	EXPECT_EQ(E->UsedSlots, 3);
	EXPECT_EQ(E->QueuedSpawns, 0);
	// Script amounts saturate.
	E->QueuedSpawns = MAXINT - 1;
	CallParticleNative(E, &UParticleEmitter::execSpawnParticle, [](FScriptAssembler& A) { A.IntConst(MAXINT); });
	EXPECT_EQ(E->QueuedSpawns, MAXINT);
}

TEST_F(ParticleNatives, TriggerAndReset)
{
	UParticleEmitter* E = NewEmitter(10);
	E->TriggerBurstRange = FRange(4.f);
	E->bTriggerToggles = 1;
	E->bFinished = 1;
	CallParticleNative(E, &UParticleEmitter::execTrigger, [](FScriptAssembler&) {});
	EXPECT_EQ(E->TriggerBudget, 4);
	EXPECT_TRUE(E->bDisabled);
	EXPECT_FALSE(E->bFinished);
	CallParticleNative(E, &UParticleEmitter::execReset, [](FScriptAssembler&) {});
	EXPECT_FALSE(E->bDisabled);
	// Reset detached the owner until its next tick.
	EXPECT_EQ(E->Owner, nullptr);
	E->Owner = Actor;

	// Too little detail: nothing changes, not even the budget.
	Info->DetailMode = 0;
	E->DetailMode = 1;
	CallParticleNative(E, &UParticleEmitter::execTrigger, [](FScriptAssembler&) {});
	EXPECT_EQ(E->TriggerBudget, 4);
	EXPECT_FALSE(E->bDisabled);
}

TEST_F(ParticleNatives, KillStopsSpawning)
{
	UParticleEmitter* E = NewEmitter(10);
	E->ParticlesPerSecond = E->InitialFillRate = 50.f;
	CallParticleNative(Actor, &AEmitter::execKill, [](FScriptAssembler&) {});
	EXPECT_EQ(E->KillRequested, 1);
	EXPECT_EQ(E->ParticlesPerSecond, 0.f);
	E->SpawnParticle(0, 0.f, 0, 0, FVector(0, 0, 0));
	EXPECT_EQ(E->Particles(0).Flags, 0);
}
