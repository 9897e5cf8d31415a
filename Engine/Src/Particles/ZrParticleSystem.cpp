// The emitter actor: initialising, ticking and drawing its emitters, their
// world box, the collision of actor forces, self-destruction and whole-
// system resets, projectors, Kill, and the actor's spawn and destroy hooks.
#include "ZrParticlesPrivate.h"

// Drives a list of particle emitters as one actor: Tick steps them and merges their boxes into a
// world box, and Render draws them, using that box for projectors and debug lines. The movement
// since LastLocation gives the owner velocity and the path along which emitters string their
// spawns, so LastLocation may be brought up to date only after they have stepped. Ending is
// indirect: Kill merely cuts off the supply of particles, and a later Tick destroys the actor once
// its emitters report that they are finished.
IMPLEMENT_CLASS(AEmitter)

namespace
{
void AddParticleStatCycles(INT Index, DWORD Start, DWORD Overhead)
{
	GStats.AddDword(Index, appCycles() - Start - Overhead);
}

// LowDetailShare as a share: 0..1, not-a-number as 0.
FLOAT ParticleShare(FLOAT Share)
{
	return Share > 0.f ? (Share < 1.f ? Share : 1.f) : 0.f;
}
} // namespace

// Leaves the box empty in play, to be filled by the emitters. In the editor it starts as a cube
// about the actor: DrawScale 2 with DrawScale3D (1, 3, 1) gives a half size of 6.
void AEmitter::ResetBoundingBox()
{
	BoundingBox = FBox(0);
	if (GIsEditor)
	{
		const FLOAT Half = PAbs(DrawScale) * PMax(PAbs(DrawScale3D.X), PMax(PAbs(DrawScale3D.Y), PAbs(DrawScale3D.Z)));
		BoundingBox = FBox(Location - FVector(Half, Half, Half), Location + FVector(Half, Half, Half));
	}
}

// The guarded part happens once per actor; the box, the detail check and the lighting choice are
// redone on each call.
void AEmitter::Initialize()
{
	guard(AEmitter::Initialize);
	if (!Initialized)
	{
		ParticleMaterial = ConstructObject<UParticleMaterial>(UParticleMaterial::StaticClass(),
		                                                      UObject::GetTransientPackage(), NAME_None, 0);
		SystemOffset = SystemOffsetRange.GetRand();
		LastLocation = Location;
		Initialized = 1;
		ResetCountdown = ResetDelayRange.GetRand();
	}
	ResetBoundingBox();
	UBOOL bMeshMaterials = 0;
	for (INT i = 0; i < Emitters.Num(); i++)
	{
		UParticleEmitter* E = Emitters(i);
		// Disables emitters that ask for more detail than the level runs at. The editor is exempt,
		// so they stay visible there.
		if (!GIsEditor && E && Level && Level->DetailMode < E->DetailMode)
			E->bDisabled = 1;
		// Mesh emitters drawing with their meshes' own materials keep the
		// actor lit.
		if (UMeshEmitter* Mesh = Cast<UMeshEmitter>(E))
			if (Mesh->bUseMeshMaterials)
				bMeshMaterials = 1;
	}
	if (!bMeshMaterials)
		bUnlit = 1;
	unguard;
}

// Each pass over an emitter goes through initialising, delay, warm-up, step, forces and reset in
// that order; what the whole system does next depends on flags gathered along the way.
UBOOL AEmitter::Tick(FLOAT DeltaTime, ELevelTick TickType)
{
	guard(AEmitter::Tick);
	// Of no use on a dedicated server.
	if (Level && Level->NetMode == NM_DedicatedServer && bRemoveOnDedicatedServer && RemoteRole == 0)
	{
		bNoDelete = 0;
		if (XLevel)
			XLevel->DestroyActor(this);
		return 1;
	}
	if (!AActor::Tick(DeltaTime, TickType))
		return 0;
	if (!Initialized)
		Initialize();
	if (bDeleteMe || (TickType == LEVELTICK_ViewportsOnly && !GIsEditor))
	{
		// Keeps up with the actor while no step is run, so the next full tick does not see the
		// accumulated distance as one jump.
		LastLocation = Location;
		return 1;
	}
	const DWORD Start = appCycles();
	// Read by SpawnParticle when particles inherit the owner's motion, so it must be set before
	// the emitters step. Moving 50 units in 0.1 seconds gives 500.
	MovementVelocity = DeltaTime > 0.f ? (Location - LastLocation) / DeltaTime : FVector(0, 0, 0);
	if (!appIsFinite(MovementVelocity))
		MovementVelocity = FVector(0, 0, 0);
	ResetBoundingBox();
	bAnyAcceptsProjectors = 0;
	// bAllFinished starts true and remains so when every emitter is disabled; bNoneEnabled tells
	// that case apart, so such a system is not destroyed as finished.
	UBOOL bAllFinished = 1, bNoneEnabled = 1, bAnyActorForces = 0;
	const UBOOL bLowDetail = Level && (Level->DetailMode == 0 || Level->bDropDetail);

	// The list is read again every pass: script reached from an emitter may
	// change it.
	for (INT i = 0; i < Emitters.Num(); i++)
	{
		UParticleEmitter* E = Emitters(i);
		if (!E || E->bDisabled)
			continue;
		if (E->bAcceptsProjectors)
			bAnyAcceptsProjectors = 1;
		bNoneEnabled = 0;
		if (!E->bInitialized)
		{
			INT N = E->MaxParticles;
			// At low detail, 100 slots with a share of 0.25 become 25. Emitters of 12 or fewer
			// keep their full count.
			if (N > 12 && bLowDetail)
				N = appTrunc(ParticleShare(E->LowDetailShare) * FLOAT(UParticleEmitter::ClampSlotCount(N)));
			E->Initialize(N);
		}
		// Set in every pass and after Initialize, which resets it; without an owner the emitter
		// neither steps nor spawns.
		E->Owner = this;
		if (E->InitialDelay != 0.f)
		{
			const FLOAT Left = E->InitialDelay - DeltaTime;
			if (Left > 0.f)
			{
				E->InitialDelay = Left;
				// A waiting emitter keeps the system alive, or bDestroyOnFinish could end it
				// before the emitter starts.
				bAllFinished = 0;
				continue;
			}
			E->InitialDelay = 0.f;
		}
		E->SystemOffset = SystemOffset;
		if (!E->bWarmupDone && E->WarmupStepsPerSecond != 0.f && E->WarmupLifeShare != 0.f)
		{
			const FLOAT Rate = E->WarmupStepsPerSecond;
			const FLOAT WarmupTime =
			    (E->LifetimeRange.Min + E->LifetimeRange.Max) * 0.5f * E->WarmupLifeShare;
			// A rate that is not a positive number runs no warm-up; a long
			// one stops at PARTICLE_MAX_WARMUP_STEPS.
			if (Rate > 0.f && appIsFinite(Rate))
			{
				// A rate of 10 steps per second, lives of 2 to 4 seconds and a share of 0.5 give
				// 15 steps of 0.1 seconds, all run within this tick.
				INT Steps = appTrunc(Rate * WarmupTime);
				if (Steps > PARTICLE_MAX_WARMUP_STEPS)
				{
					GLog->Logf(NAME_Warning, TEXT("%s: warm-up of %i steps cut to %i"), E->GetName(), Steps,
					           INT(PARTICLE_MAX_WARMUP_STEPS));
					Steps = PARTICLE_MAX_WARMUP_STEPS;
				}
				for (INT Step = 0; Step < Steps; Step++)
					E->UpdateParticles(1.f / Rate);
			}
			E->bWarmupDone = 1;
		}
		if (!E->bFinished)
		{
			// Time builds up over ticks that find the flag still set from an earlier one. Past a
			// non-zero timeout the emitter is frozen but still counts as unfinished, so the system
			// is neither destroyed nor reset meanwhile.
			if (E->bUpdatedSinceDraw)
				E->UndrawnTime += DeltaTime;
			else
				E->UndrawnTime = 0.f;
			if (E->UndrawnTimeout == 0.f || E->UndrawnTime <= E->UndrawnTimeout)
				E->LiveParticleCount = E->UpdateParticles(DeltaTime);
			E->bUpdatedSinceDraw = 1;
			bAllFinished = 0;
			if (E->bActorForces)
			{
				bAnyActorForces = 1;
				for (INT t = 0; t < TouchingActors.Num(); t++)
				{
					AActor* Other = TouchingActors(t);
					if (Other && Other->ParticleForceKind != 0 && !Other->bDeleteMe)
						E->HandleActorForce(Other, DeltaTime);
				}
			}
		}
		else if (E->bAutoReset && !bAutoReset)
		{
			const FLOAT Left = E->ResetCountdown - DeltaTime;
			if (Left > 0.f)
				E->ResetCountdown = Left;
			else
			{
				E->ResetCountdown = E->AutoResetDelayRange.GetRand();
				E->Reset();
			}
		}
		else if (E->bDisableOnFinish && !bDestroyOnFinish)
			E->bDisabled = 1;
		// Relative emitters keep their box in the owner's space, so it is brought into world space
		// before being merged.
		if (E->BoundingBox.IsValid)
			BoundingBox += E->CoordinateSystem == PTCS_Relative ? E->BoundingBox.TransformBy(appParticleOwnerMatrix(this))
			                                                    : E->BoundingBox;
		// The emitter may have been changed by its own step.
		if (i >= Emitters.Num())
			break;
	}

	if (bAnyActorForces)
	{
		// Collision is switched on at the first need, since the forces come from TouchingActors;
		// it goes off again once no running emitter uses forces.
		if (!bActorForceCollision)
			SetCollision(1, 0);
		const FLOAT D = PMax(PAbs(BoundingBox.Min.X - Location.X), PAbs(BoundingBox.Max.X - Location.X));
		const FLOAT R = D != 0.f ? appSqrt(2.f * D * D) : 0.f;
		UBOOL bGrew = 0;
		// Only finite sizes: the cylinder grows, never to infinity.
		if (appIsFinite(R) && R > ActorForceRadius)
		{
			// The margin of a fifth saves resizing on every tick while the cloud grows. For D =
			// 100, R is about 141 and the radius becomes about 170.
			ActorForceRadius = 1.2f * R;
			bGrew = 1;
		}
		if (appIsFinite(D) && D > ActorForceHeight)
		{
			ActorForceHeight = 1.2f * D;
			bGrew = 1;
		}
		if (bGrew)
			SetCollisionSize(ActorForceRadius, ActorForceHeight);
		bActorForceCollision = 1;
	}
	else if (bActorForceCollision)
	{
		SetCollision(0, 0);
		bActorForceCollision = 0;
	}

	if (!GIsEditor && bAllFinished && !bNoneEnabled && Emitters.Num() && bDestroyOnFinish)
	{
		if (XLevel)
			XLevel->DestroyActor(this);
		AddParticleStatCycles(GEngineStats.STATS_Game_Particle, Start, 12);
		return 1;
	}
	if (bAllFinished && bAutoReset && !bDestroyOnFinish)
	{
		const FLOAT Left = ResetCountdown - DeltaTime;
		if (Left > 0.f)
			ResetCountdown = Left;
		else
		{
			// A new cycle draws a new offset and delay, then resets every emitter in the list,
			// including disabled ones.
			SystemOffset = SystemOffsetRange.GetRand();
			ResetCountdown = ResetDelayRange.GetRand();
			for (INT i = 0; i < Emitters.Num(); i++)
				if (Emitters(i))
					Emitters(i)->Reset();
		}
	}
	// With nothing alive the box shrinks to the actor's location, so later readers still find a
	// valid one.
	if (!BoundingBox.IsValid)
		BoundingBox = FBox(Location, Location);
	ClearRenderData();
	LastLocation = Location;
	AddParticleStatCycles(GEngineStats.STATS_Game_Particle, Start, 12);
	return 1;
	unguard;
}

// Draws every enabled emitter if the viewing player shows particles. When called before the first
// tick it only initialises.
void AEmitter::Render(FDynamicActor* DynActor, FLevelSceneNode* SceneNode, TList<FDynamicLight*>* Lights,
                      FRenderInterface* RI)
{
	guard(AEmitter::Render);
	if (!Initialized)
	{
		Initialize();
		return;
	}
	if (bDeleteMe || !RI)
		return;
	const DWORD Start = appCycles();
	if (bAnyAcceptsProjectors)
		CheckForProjectors();
	UViewport* Viewport = SceneNode ? SceneNode->Viewport : nullptr;
	APlayerController* Viewer = Viewport ? Cast<APlayerController>(Viewport->Actor) : nullptr;
	const UBOOL bShowParticles = Viewer && (Viewer->ShowFlags & SHOW_Particles);
	INT Drawn = 0;
	for (INT i = 0; i < Emitters.Num(); i++)
	{
		UParticleEmitter* E = Emitters(i);
		if (!E)
			continue;
		E->Owner = this;
		// Each emitter draws within its own saved state, so its settings do not leak into the next
		// one.
		RI->PushState();
		if (!E->bDisabled && bShowParticles)
			Drawn += E->RenderParticles(DynActor, SceneNode, Lights, RI);
		RI->PopState();
	}
	if (Viewport && Viewport->bDebugBounds && BoundingBox.IsValid)
	{
		RI->SetTransform(TT_LocalToWorld, FMatrix::Identity);
		appDrawParticleBounds(RI, BoundingBox, FColor(255, 255, 0, 255));
	}
	GStats.AddDword(GEngineStats.STATS_Particle_Particles, DWORD(PMax(Drawn, 0)));
	AddParticleStatCycles(GEngineStats.STATS_Particle_Render, Start, 0);
	unguard;
}

// Collects the actors near the box that the projector update accepts, and returns their number.
// Count moves on only after an acceptance, so the records are filled without gaps.
INT AEmitter::CheckForProjectors()
{
	guard(AEmitter::CheckForProjectors);
	INT Count = 0;
	if (XLevel && XLevel->CollisionHash && BoundingBox.IsValid && ParticleMaterial)
	{
		// The hits are allocated from GMem and given back by Pop, so they must not be used after
		// it.
		FMemStackMark Mark(GMem);
		const FVector Extent = (BoundingBox.Max - BoundingBox.Min) * 0.5f;
		for (FCheckResult* Hit = XLevel->CollisionHash->ActorPointCheck(GMem, Location, Extent, 0x4000, 0, 0); Hit;
		     Hit = Hit->Next)
			// The material holds PARTICLE_MAX_PROJECTORS records.
			if (Hit->Actor && Count < PARTICLE_MAX_PROJECTORS &&
			    appUpdateParticleProjector(Hit->Actor, Tag, ParticleMaterial, Count))
				Count++;
		Mark.Pop();
	}
	// Written even when no query ran, which clears the count of an earlier frame.
	if (ParticleMaterial)
		ParticleMaterial->NumProjectors = PClamp(Count, 0, INT(EMITTER_MAX_PROJECTORS));
	return PClamp(Count, 0, INT(EMITTER_MAX_PROJECTORS));
	unguard;
}

// Live particles are left to run out their lives. With no rate and no respawning each emitter then
// finishes, and bDestroyOnFinish lets Tick destroy the actor.
void AEmitter::Kill()
{
	guard(AEmitter::Kill);
	for (INT i = 0; i < Emitters.Num(); i++)
		if (UParticleEmitter* E = Emitters(i))
		{
			E->bRespawn = 0;
			E->bAutoInitialFill = 0;
			E->ParticlesPerSecond = 0.f;
			E->InitialFillRate = 0.f;
			E->bAutoReset = 0;
			// A disabled emitter is skipped by Tick and no longer counts as enabled, which the
			// destruction test requires of at least one.
			E->bDisableOnFinish = 0;
			E->KillRequested = 1;
		}
	bDestroyOnFinish = 1;
	bAutoReset = 0;
	unguard;
}

void AEmitter::execKill(FFrame& Stack, void* /*Result*/)
{
	// Consumes the end of the script call's parameters and has to come before the native work.
	P_FINISH;
	Kill();
}

void AEmitter::Spawned()
{
	if (GIsEditor)
		return;
	bSpawnedDuringPlay = 1;
	// A timeout of 0 turns off freezing while undrawn, so emitters spawned in play run on unseen
	// and can finish.
	for (INT i = 0; i < Emitters.Num(); i++)
		if (Emitters(i))
			Emitters(i)->UndrawnTimeout = 0.f;
}

void AEmitter::PostScriptDestroyed()
{
	guard(AEmitter::PostScriptDestroyed);
	// The emitters and the material go to the garbage collector: script and
	// class defaults may still hold them, so nothing is deleted here.
	if (!bSpawnedDuringPlay)
		return;
	// The entries are cleared but the list keeps its length, so loops over Emitters must expect
	// null.
	for (INT i = 0; i < Emitters.Num(); i++)
		Emitters(i) = nullptr;
	ParticleMaterial = nullptr;
	unguard;
}

namespace
{
// The row of null pointers marks the end of the table and must stay last.
const FNativeTableRow GEngineAEmitterNatives[] = {
    {TEXT("intAEmitterexecKill"), ZR_NATIVE(AEmitter, execKill)},
    {nullptr, nullptr},
};
} // namespace

void* appFindEngineEmitterNative(const TCHAR* Name)
{
	return const_cast<Native*>(ZrFindNativeRow(GEngineAEmitterNatives, Name));
}
