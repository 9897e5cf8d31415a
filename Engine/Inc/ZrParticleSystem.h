// The emitter actor: places a particle system in a level, owns its ordered
// list of particle emitters and their one particle material, ticks and
// draws them, keeps their world box, destroys itself when they have
// finished or resets them (Engine/Src/Particles/ZrParticleSystem.cpp).
#pragma once

#include "AxWeatherEffect.h"
#include "ZrBeamEmitter.h"
#include "ZrMeshEmitter.h"
#include "ZrParticleEmitter.h"
#include "ZrSparkEmitter.h"
#include "ZrSpriteEmitter.h"
#include "ZrTrailEmitter.h"

class UParticleMaterial;

#define ZR_AEMITTER_MEMBERS(M)                                                                                         \
	M(ARRAY, TArrayNoInit<UParticleEmitter*>, Emitters, 1, CPF_Edit, "object:ParticleEmitter")                         \
	M(STRUCT, FRangeVector, SystemOffsetRange, 1, CPF_Edit, "RangeVector")                                             \
	M(STRUCT, FRange, ResetDelayRange, 1, CPF_Edit, "Range")                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bDestroyOnFinish, 1, CPF_Edit, "")                                                               \
	M(BOOL, BITFIELD, bAutoReset, 1, CPF_Edit, "")                                                                     \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(STRUCT, FVectorNoInit, LastLocation, 1, CPF_Transient, "Vector")                                                 \
	M(STRUCT, FVectorNoInit, SystemOffset, 1, CPF_Transient, "Vector")                                                 \
	M(STRUCT, FVectorNoInit, MovementVelocity, 1, CPF_Transient, "Vector")                                             \
	M(INT, INT, Initialized, 1, CPF_Transient, "")                                                                     \
	M(STRUCT, FBoxNoInit, BoundingBox, 1, CPF_Transient, "Box")                                                        \
	M(FLOAT, FLOAT, ActorForceRadius, 1, CPF_Transient, "")                                                            \
	M(FLOAT, FLOAT, ActorForceHeight, 1, CPF_Transient, "")                                                            \
	M(FLOAT, FLOAT, ResetCountdown, 1, CPF_Transient, "")                                                              \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bAnyAcceptsProjectors, 1, CPF_Transient, "")                                                     \
	M(BOOL, BITFIELD, bSpawnedDuringPlay, 1, CPF_Transient, "")                                                        \
	M(BOOL, BITFIELD, bActorForceCollision, 1, CPF_Transient, "")                                                      \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(OBJECT, UParticleMaterial*, ParticleMaterial, 1, CPF_Transient, "ParticleMaterial")

// The largest number of projectors an emitter applies to its particles.
enum
{
	EMITTER_MAX_PROJECTORS = 4
};

class AEmitter : public AActor
{
	DECLARE_CLASS(AEmitter, AActor, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AEMITTER_MEMBERS)

	AEmitter() {}

	// AActor.
	UBOOL Tick(FLOAT DeltaTime, ELevelTick TickType) override;
	void Spawned() override;
	void PostScriptDestroyed() override;

	// Its own operations.
	virtual void Initialize();
	virtual INT CheckForProjectors();
	virtual void Kill();
	// Draws every emitter between a render-state push and pop; a first
	// call before any tick only initialises.
	void Render(FDynamicActor* DynActor, FLevelSceneNode* SceneNode, TList<FDynamicLight*>* Lights,
	            FRenderInterface* RI);

	void execKill(FFrame& Stack, void* Result);

	// The box the actor starts every tick with: empty in the game, the cube
	// of its draw scale in the editor.
	void ResetBoundingBox();
};

// The name lookup of the actor's script native.
void* appFindEngineEmitterNative(const TCHAR* Name);

// Draws the twelve edges of Box in Color through a line batcher on RI, in
// the transform the caller set (the scene renderer's, Render/).
void appDrawParticleBounds(FRenderInterface* RI, const FBox& Box, FColor Color);

ZR_MEMBER_TABLE(AEmitter, ZR_AEMITTER_MEMBERS, ZR_NO_EVENTS)

// The particle classes in registration order, the structs X(Struct,
// OwnerClass) and the classes X(Class, SuperClass), super classes first.
#define ZR_PARTICLE_CLASSES(X)                                                                                         \
	X(UParticleEmitter)                                                                                                \
	X(USpriteEmitter)                                                                                                  \
	X(USparkEmitter)                                                                                                   \
	X(UTrailEmitter)                                                                                                   \
	X(UBeamEmitter)                                                                                                    \
	X(UMeshEmitter)                                                                                                    \
	X(AEmitter)                                                                                                        \
	X(AxEmitter)                                                                                                       \
	X(AxWeatherEffect)
#define ZR_PARTICLE_STRUCT_TABLES(X)                                                                                   \
	X(FRange, UParticleEmitter)                                                                                        \
	X(FRangeVector, UParticleEmitter)                                                                                  \
	X(FParticle, UParticleEmitter)                                                                                     \
	X(FParticleColorScale, UParticleEmitter)                                                                           \
	X(FParticleTimeScale, UParticleEmitter)                                                                            \
	X(FParticleRevolutionScale, UParticleEmitter)                                                                      \
	X(FParticleVelocityScale, UParticleEmitter)                                                                        \
	X(FParticleSound, UParticleEmitter)                                                                                \
	X(FParticleSparkData, USparkEmitter)                                                                               \
	X(FParticleTrailData, UTrailEmitter)                                                                               \
	X(FParticleTrailInfo, UTrailEmitter)                                                                               \
	X(FParticleBeamEndPoint, UBeamEmitter)                                                                             \
	X(FParticleBeamScale, UBeamEmitter)                                                                                \
	X(FParticleBeamData, UBeamEmitter)
#define ZR_PARTICLE_CLASS_TABLES(X)                                                                                    \
	X(UParticleEmitter, UObject)                                                                                       \
	X(USpriteEmitter, UParticleEmitter)                                                                                \
	X(USparkEmitter, UParticleEmitter)                                                                                 \
	X(UTrailEmitter, UParticleEmitter)                                                                                 \
	X(UBeamEmitter, UParticleEmitter)                                                                                  \
	X(UMeshEmitter, UParticleEmitter)                                                                                  \
	X(AEmitter, AActor)                                                                                                \
	X(AxEmitter, AActor)                                                                                               \
	X(AxWeatherEffect, AActor)
