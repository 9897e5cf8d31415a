// The emitter actor: low-detail slots, warm-up, start delays, detail
// disabling, self-destruction, Kill, the sounds it plays, drawing against a
// recording render interface and the projector query.
#include "Particles/ParticleTestSupport.h"

#include <string>
#include <vector>

using namespace ZrParticleTest;

namespace
{
// An emitter that counts its steps.
class UCountingEmitter : public UParticleEmitter
{
	DECLARE_CLASS(UCountingEmitter, UParticleEmitter, CLASS_Transient, EngineTest)
public:
	// The DeltaTime of every update in call order, warm-up steps included.
	std::vector<FLOAT> Steps;
	UCountingEmitter() {}
	INT UpdateParticles(FLOAT DeltaTime) override
	{
		Steps.push_back(DeltaTime);
		return UParticleEmitter::UpdateParticles(DeltaTime);
	}
	INT RenderParticles(FDynamicActor* A, FLevelSceneNode* S, TList<FDynamicLight*>* L, FRenderInterface* RI) override
	{
		// The recording interface logs this call as "Draw", which shows that the actor asked this
		// emitter to render even when the base class has nothing to draw.
		RI->SetGlobalColor(FColor(1, 2, 3, 4));
		UParticleEmitter::RenderParticles(A, S, L, RI);
		return 7;
	}
};

// A render interface that records the calls an emitter actor makes.
class FParticleRecordingInterface : public FIgnoringRenderInterface
{
public:
	std::vector<std::string> Calls;
	void PushState() override { Calls.push_back("PushState"); }
	void PopState() override { Calls.push_back("PopState"); }
	void SetGlobalColor(FColor) override { Calls.push_back("Draw"); }
	void DrawPrimitive(EPrimitiveType Type, INT, INT NumPrimitives, INT, INT) override
	{
		Calls.push_back("DrawPrimitive " + std::to_string(INT(Type)) + " " + std::to_string(NumPrimitives));
	}
	void SetTransform(ETransformType Type, const FMatrix& M) override
	{
		// Only a matrix exactly equal to the identity gets the suffix, so a test can tell
		// world-space drawing from any other transform.
		Calls.push_back(std::string("SetTransform ") + std::to_string(INT(Type)) +
		                (M == FMatrix::Identity ? " identity" : ""));
	}
};

class UParticleTestClient : public UClient
{
	DECLARE_CLASS(UParticleTestClient, UClient, CLASS_Transient, EngineTest)
public:
	UParticleTestClient() {}
};

class UParticleTestViewport : public UViewport
{
	DECLARE_CLASS(UParticleTestViewport, UViewport, CLASS_Transient, EngineTest)
public:
	UParticleTestViewport() {}
	void ReadInput(FLOAT) override {}
};
// An audio subsystem that keeps its queue (nothing schedules it).
class UParticleTestAudio : public UAudioSubsystem
{
	DECLARE_CLASS(UParticleTestAudio, UAudioSubsystem, CLASS_Transient, EngineTest)
public:
	UParticleTestAudio() {}
};
class UParticleTestEngine : public UEngine
{
	DECLARE_CLASS(UParticleTestEngine, UEngine, CLASS_Transient, EngineTest)
public:
	UParticleTestEngine() {}
};
} // namespace
IMPLEMENT_CLASS(UParticleTestEngine)
IMPLEMENT_CLASS(UParticleTestClient)
IMPLEMENT_CLASS(UParticleTestViewport)
IMPLEMENT_CLASS(UCountingEmitter)
IMPLEMENT_CLASS(UParticleTestAudio)

class ParticleSystem : public FParticleTest
{
protected:
	// Unlike NewEmitter, this neither makes the slots nor sets the owner. The actor does both on
	// its first Tick or Render, so a test can still change settings that are read at that point.
	// Emitters are updated and drawn from the actor's list, to which this adds at the end.
	UCountingEmitter* NewCounting(INT Slots)
	{
		UCountingEmitter* E = ConstructObject<UCountingEmitter>(UCountingEmitter::StaticClass(), Pkg);
		E->MaxParticles = Slots;
		E->LifetimeRange = FRange(1.f);
		E->ColorTintRange = FRangeVector(1.f);
		// -1 refers to no other emitter; 0 would be a valid index into the actor's list.
		E->LocationSourceEmitter = E->VelocitySourceEmitter = E->CollisionSpawnEmitter = -1;
		Actor->Emitters.AddItem(E);
		return E;
	}
};

TEST_F(ParticleSystem, LowDetailShrinksOnlyLargeEmitters)
{
	Info->DetailMode = 0;
	// 13 and 12 lie on either side of the size limit below which the share is ignored.
	UCountingEmitter* Large = NewCounting(13);
	UCountingEmitter* Small = NewCounting(12);
	Large->LowDetailShare = Small->LowDetailShare = 0.5f;
	// A share out of range (or not a number) is held to 0..1.
	UCountingEmitter* Odd = NewCounting(20);
	Odd->LowDetailShare = 7.f;
	Actor->Tick(0.1f, LEVELTICK_All);
	// 13 * 0.5 = 6.5 is cut to 6. The odd emitter's share of 7 is held to 1 and keeps all 20
	// slots.
	EXPECT_EQ(Large->SlotCount, 6);
	EXPECT_EQ(Small->SlotCount, 12);
	EXPECT_EQ(Odd->SlotCount, 20);
}

TEST_F(ParticleSystem, WarmUpRunsItsStepsBeforeTheFirstUpdate)
{
	UCountingEmitter* E = NewCounting(4);
	E->WarmupStepsPerSecond = 10.f;
	E->WarmupLifeShare = 1.f;
	E->LifetimeRange = FRange(1.f, 3.f);
	E->InitialFillRate = E->ParticlesPerSecond = 1.f;
	Actor->Tick(0.05f, LEVELTICK_All);
	// Twenty steps of 1/10 s cover 2 s, the middle of the 1 to 3 s life range; the last entry is
	// the tick's own step. The assertion also guards the indexing below.
	ASSERT_EQ(E->Steps.size(), 21u);
	for (INT i = 0; i < 20; i++)
		EXPECT_FLOAT_EQ(E->Steps[i], 0.1f);
	EXPECT_FLOAT_EQ(E->Steps[20], 0.05f);
	EXPECT_TRUE(E->bWarmupDone);

	// A rate that is not a positive number warms nothing up.
	UCountingEmitter* Bad = NewCounting(4);
	Bad->WarmupStepsPerSecond = -5.f;
	Bad->WarmupLifeShare = 1.f;
	Bad->InitialFillRate = Bad->ParticlesPerSecond = 1.f;
	// This emitter joined after the actor was initialised, so it gets its own first update here:
	// one ordinary step and no warm-up.
	Actor->Tick(0.05f, LEVELTICK_All);
	EXPECT_EQ(Bad->Steps.size(), 1u);
}

TEST_F(ParticleSystem, ADelayedEmitterKeepsTheSystemAliveWithoutABox)
{
	UCountingEmitter* E = NewCounting(4);
	E->StartDelayRange = FRange(1.f);
	Actor->bDestroyOnFinish = 1;
	Actor->Location = FVector(10, 20, 30);
	// Only 0.1 s of the 1 s delay passes. The emitter must not be stepped, yet must not count as
	// finished either, or bDestroyOnFinish would delete the actor. The box shrinks to the actor's
	// location instead of being invalid.
	Actor->Tick(0.1f, LEVELTICK_All);
	EXPECT_FALSE(Actor->bDeleteMe);
	EXPECT_TRUE(E->Steps.empty());
	EXPECT_TRUE(Actor->BoundingBox.IsValid);
	EXPECT_EQ(Actor->BoundingBox.Min, Actor->Location);
	EXPECT_EQ(Actor->BoundingBox.Max, Actor->Location);
}

TEST_F(ParticleSystem, EmittersAboveTheDetailModeAreDisabledAndTheActorStays)
{
	Info->DetailMode = 0;
	UCountingEmitter* E = NewCounting(4);
	E->DetailMode = 2;
	Actor->bDestroyOnFinish = 1;
	// Several ticks, since a disabled emitter wrongly taken for finished might delete the actor
	// only after the first one.
	for (INT i = 0; i < 3; i++)
		Actor->Tick(0.1f, LEVELTICK_All);
	EXPECT_TRUE(E->bDisabled);
	EXPECT_FALSE(Actor->bDeleteMe);
	EXPECT_EQ(Actor->BoundingBox.Min, Actor->BoundingBox.Max);
}

TEST_F(ParticleSystem, DestroyOnFinishWinsOverAutoReset)
{
	// With no spawn rate the emitter has nothing alive and nothing to come, so it finishes at once
	// and both flags compete.
	NewCounting(4);
	Actor->bDestroyOnFinish = 1;
	Actor->bAutoReset = 1;
	Actor->Tick(0.1f, LEVELTICK_All);
	Actor->Tick(0.1f, LEVELTICK_All);
	EXPECT_TRUE(Actor->bDeleteMe);
}

TEST_F(ParticleSystem, KillTwiceIsHarmlessAndEndsTheSystem)
{
	UCountingEmitter* E = NewCounting(4);
	E->ParticlesPerSecond = 10.f;
	E->InitialFillRate = 10.f;
	E->bRespawn = 1;
	Actor->Tick(0.5f, LEVELTICK_All);
	Actor->Kill();
	Actor->Kill();
	EXPECT_TRUE(Actor->bDestroyOnFinish);
	// The second call leaves the request at 1; it is not a count of calls. Kill has also set
	// bDestroyOnFinish, which this test never does itself.
	EXPECT_EQ(E->KillRequested, 1);
	// Up to 3 s, well past the particles' life of 1 s. The loop stops at deletion so that a
	// deleted actor is not ticked.
	for (INT i = 0; i < 30 && !Actor->bDeleteMe; i++)
		Actor->Tick(0.1f, LEVELTICK_All);
	EXPECT_TRUE(Actor->bDeleteMe);
}

TEST_F(ParticleSystem, SpawnSoundsGoToTheAudioSubsystem)
{
	UEngine* Engine = ConstructObject<UEngine>(UParticleTestEngine::StaticClass(), Pkg);
	UAudioSubsystem* Audio = ConstructObject<UAudioSubsystem>(UParticleTestAudio::StaticClass(), Pkg);
	Engine->AudioDevice = Audio;
	Level->Engine = Engine;
	USound* Sound = ConstructObject<USound>(USound::StaticClass(), Pkg);
	UParticleEmitter* E = NewEmitter(1);
	Actor->OneShotSoundVolume = 0.5f;
	FParticleSound S;
	S.Sound = Sound;
	S.Volume = FRange(0.f, 1.f);
	S.Radius = FRange(100.f, 200.f);
	S.Pitch = FRange(1.f, 2.f);
	// Probability 1 times a chance scale of 1 makes the sound certain, though both numbers are
	// still drawn.
	S.Probability = FRange(1.f);
	E->Sounds.AddItem(S);
	E->SpawnSoundChoice = PTSC_SharedCounter;
	E->SpawnSoundIndexRange = FRange(0.f);
	E->SpawnSoundChanceScale = FRange(1.f);
	appRandInit(5);
	E->SpawnParticle(0, 0.f, 0, 0, FVector(0, 0, 0));
	ASSERT_EQ(Audio->Queue.Num(), 1);
	const FSoundSource* Q = Audio->Queue(0);
	// The particle's draws, then probability and scale, then volume before
	// radius before pitch.
	UParticleEmitter* Twin = NewEmitter(1);
	appRandInit(5);
	Twin->SpawnParticle(0, 0.f, 0, 0, FVector(0, 0, 0));
	S.Probability.GetRand();
	E->SpawnSoundChanceScale.GetRand();
	// Declarators in one declaration are evaluated left to right, which fixes the draw order. The
	// 0.5 is the actor's OneShotSoundVolume.
	const FLOAT Volume = 0.5f * S.Volume.GetRand(), Radius = S.Radius.GetRand(), Pitch = S.Pitch.GetRand();
	EXPECT_EQ(Q->Flags, 64);
	EXPECT_EQ(Q->SlotId, 0);
	EXPECT_EQ(Q->Actor, Actor);
	EXPECT_FLOAT_EQ(Q->Volume, Volume);
	EXPECT_FLOAT_EQ(Q->Radius, Radius);
	EXPECT_FLOAT_EQ(Q->Pitch, Pitch);
	Level->Engine = nullptr;
	// Q points at an entry of this queue, so it must not be read after this.
	Audio->FreeQueue();
}

TEST_F(ParticleSystem, RenderPushesAndPopsEachEmitterAndTheFirstOnlyInitialises)
{
	UCountingEmitter* A = NewCounting(2);
	UCountingEmitter* B = NewCounting(2);
	FParticleRecordingInterface RI;
	// The actor is not initialised yet: this call does that and records nothing.
	Actor->Render(nullptr, nullptr, nullptr, &RI);
	EXPECT_TRUE(RI.Calls.empty());
	EXPECT_TRUE(Actor->Initialized);

	// Without a viewer that shows particles: the state push and pop only.
	Actor->Render(nullptr, nullptr, nullptr, &RI);
	EXPECT_EQ(RI.Calls, (std::vector<std::string>{"PushState", "PopState", "PushState", "PopState"}));
	EXPECT_EQ(A->Owner, Actor);
	EXPECT_EQ(B->Owner, Actor);
}

TEST_F(ParticleSystem, TheProjectorQueryStoresItsCount)
{
	UCountingEmitter* E = NewCounting(2);
	E->bAcceptsProjectors = 1;
	// The first tick initialises the actor, gathers the emitters' projector flag and leaves the
	// particle material that the query writes to.
	Actor->Tick(0.1f, LEVELTICK_All);
	EXPECT_TRUE(Actor->bAnyAcceptsProjectors);
	ASSERT_NE(Actor->ParticleMaterial, nullptr);
	// A stale count, to show that a query finding nothing writes 0 and does not just return it.
	Actor->ParticleMaterial->NumProjectors = 9;
	EXPECT_EQ(Actor->CheckForProjectors(), 0);
	EXPECT_EQ(Actor->ParticleMaterial->NumProjectors, 0);

	// Five projectors over the emitter that project onto particles and one
	// whose tag filter names another actor: the material holds four.
	ASSERT_NE(Level->CollisionHash, nullptr);
	ASSERT_TRUE(Actor->BoundingBox.IsValid);
	UTexture* Image = ConstructObject<UTexture>(UTexture::StaticClass(), Pkg);
	std::vector<AProjector*> Projectors;
	for (INT i = 0; i < 6; i++)
	{
		// Above the emitter, looking down over it (its volume is its box).
		AProjector* P = static_cast<AProjector*>(Level->SpawnActor(
		    AProjector::StaticClass(), NAME_None, FVector(0, 0, 200.f + 10.f * i), FRotator(-16384, 0, 0)));
		ASSERT_NE(P, nullptr);
		P->bAttachParticles = 1;
		P->ProjectedMaterial = Image;
		Image->USize = Image->VSize = 256;
		P->DrawScale = 1.f;
		P->FieldOfView = 0;
		P->TraceDistance = 1000;
		// Only the first projector carries a tag, and it does not match the actor; the other five
		// are free to attach.
		P->AttachTag = i == 0 ? FName(TEXT("SomeoneElse")) : NAME_None;
		P->CalcMatrix();
		// Filed where point checks with extent find it.
		P->bBlockExtentChecks = 1;
		// Turning collision off and on again files the projector anew, after its matrix and flags
		// have their final values.
		P->SetCollision(0, 0);
		P->SetCollision(1, 0);
		Projectors.push_back(P);
	}
	// Cleared so that the 4 below must come from this query.
	Actor->ParticleMaterial->NumProjectors = 0;
	EXPECT_EQ(Actor->CheckForProjectors(), 4);
	EXPECT_EQ(Actor->ParticleMaterial->NumProjectors, 4);
	// The filtered one only: nothing.
	for (INT i = 1; i < 6; i++)
		Projectors[i]->bAttachParticles = 0;
	EXPECT_EQ(Actor->CheckForProjectors(), 0);
	EXPECT_EQ(Actor->ParticleMaterial->NumProjectors, 0);
	for (AProjector* P : Projectors)
		Level->DestroyActor(P);
}

TEST_F(ParticleSystem, RenderDrawsEnabledEmittersForAViewerThatShowsParticles)
{
	UCountingEmitter* A = NewCounting(2);
	UCountingEmitter* B = NewCounting(2);
	B->bDisabled = 1;
	UClient* Client = ConstructObject<UClient>(UParticleTestClient::StaticClass(), UObject::GetTransientPackage());
	UViewport* Viewport = ConstructObject<UViewport>(UParticleTestViewport::StaticClass(), Client);
	APlayerController* Viewer = static_cast<APlayerController*>(Level->SpawnActor(APlayerController::StaticClass()));
	ASSERT_NE(Viewer, nullptr);
	// The show flags are read from the viewer, which the scene reaches through the viewport.
	Viewport->Actor = Viewer;
	FLevelSceneNode Scene(Viewport, nullptr);
	// Initialises the actor first; otherwise the first Render below would only do that and record
	// nothing. It also marks A as updated, which the last check expects drawing to clear.
	Actor->Tick(0.1f, LEVELTICK_All);
	struct
	{
		UBOOL bShow, bBounds;
		std::vector<std::string> Calls;
	} Cases[] = {
	    {1, 0, {"PushState", "Draw", "PopState", "PushState", "PopState"}},
	    {0, 0, {"PushState", "PopState", "PushState", "PopState"}},
	    // The bounds: the box's twelve edges in world space, one line list.
	    {1, 1,
	     {"PushState", "Draw", "PopState", "PushState", "PopState", "SetTransform 0 identity", "DrawPrimitive 4 12"}},
	};
	for (const auto& C : Cases)
	{
		Viewer->ShowFlags = C.bShow ? DWORD(SHOW_Particles) : DWORD(0);
		Viewport->bDebugBounds = C.bBounds;
		// A new recorder for each case, so calls do not add up across cases.
		FParticleRecordingInterface RI;
		Actor->Render(nullptr, &Scene, nullptr, &RI);
		EXPECT_EQ(RI.Calls, C.Calls) << C.bShow << C.bBounds;
	}
	EXPECT_FALSE(A->bUpdatedSinceDraw);
}

TEST_F(ParticleSystem, ARelativeEmittersBoxTurnsAndMovesWithTheActor)
{
	UCountingEmitter* E = NewCounting(1);
	E->CoordinateSystem = PTCS_Relative;
	E->SpawnBoxRange = FRangeVector(FVector(10, 0, 0));
	E->QueuedSpawns = 1;
	// Both locations are set so that the actor does not seem to have moved from the origin during
	// the step.
	Actor->Location = Actor->LastLocation = FVector(100, 0, 0);
	Actor->Rotation = FRotator(0, 16384, 0);
	Actor->DrawScale = 3.f;
	Actor->Tick(0.1f, LEVELTICK_All);
	ASSERT_TRUE(Actor->BoundingBox.IsValid);
	// The start offset (10, 0, 0) turns by a quarter to (0, 10, 0) and moves with the actor to
	// (100, 10, 0). The DrawScale of 3 must not enter, or Y would be 30. One particle gives a box
	// with equal Y bounds.
	EXPECT_NEAR(Actor->BoundingBox.Min.X, 100.f, 1e-3f);
	EXPECT_NEAR(Actor->BoundingBox.Min.Y, 10.f, 1e-3f);
	EXPECT_NEAR(Actor->BoundingBox.Max.Y, 10.f, 1e-3f);
}
