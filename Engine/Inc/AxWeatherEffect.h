// Rain and snow around the viewer (script class xWeatherEffect): a fixed
// set of weather particles in a box that travels with the camera, falling
// along one direction, stopped where their path meets a tagged blocking
// volume, faded by life and distance, drawn as one batch of camera-space
// quads through the shared weather stream
// (Engine/Src/Particles/AxWeatherEffect.cpp).
#pragma once

#include "AxEmitter.h"

class AVolume;

// One weather particle (zero-filled when made).
struct FWeatherPcl
{
	FVector Location;
	FVector Velocity;
	FLOAT Life;
	FLOAT Size;
	FLOAT HitLife;
	FLOAT InvLifeSpan;
	FLOAT DistanceFade;
	BYTE Frame;
	BYTE bVisible;
};

typedef TArray<FWeatherPcl> FWeatherPclArray;

#define ZR_AXWEATHEREFFECT_MEMBERS(M)                                                                                  \
	M(BYTE, BYTE, WeatherType, 1, CPF_Edit, "")                                                                        \
	M(INT, INT, NumParticles, 1, CPF_Edit, "")                                                                         \
	M(STRUCT, FVectorNoInit, LastViewLocation, 1, CPF_Transient, "Vector")                                             \
	M(STRUCT, FVectorNoInit, ViewDirection, 1, CPF_Transient, "Vector")                                                \
	M(STRUCT, FVectorNoInit, SpawnOrigin, 1, CPF_Transient, "Vector")                                                  \
	M(STRUCT, FVectorNoInit, ViewerMoveDir, 1, CPF_Transient, "Vector")                                                \
	M(FLOAT, FLOAT, ViewerMoveDist, 1, CPF_Transient, "")                                                              \
	M(FLOAT, FLOAT, DriftChance, 1, CPF_Edit, "")                                                                      \
	M(FLOAT, FLOAT, FadeRadius, 1, CPF_Edit, "")                                                                       \
	M(FLOAT, FLOAT, NumCols, 1, CPF_Edit, "")                                                                          \
	M(FLOAT, FLOAT, NumRows, 1, CPF_Edit, "")                                                                          \
	M(FLOAT, FLOAT, NumFrames, 1, CPF_Transient, "")                                                                   \
	M(FLOAT, FLOAT, FrameUSize, 1, CPF_Transient, "")                                                                  \
	M(FLOAT, FLOAT, FrameVSize, 1, CPF_Transient, "")                                                                  \
	M(STRUCT, FVectorNoInit, FallDirection, 1, CPF_Edit, "Vector")                                                     \
	M(STRUCT, FRange, SpawnBoxX, 1, CPF_Edit, "Range")                                                                 \
	M(STRUCT, FRange, SpawnBoxY, 1, CPF_Edit, "Range")                                                                 \
	M(STRUCT, FRange, SpawnBoxZ, 1, CPF_Edit, "Range")                                                                 \
	M(STRUCT, FRange, ParticleSpeed, 1, CPF_Edit, "Range")                                                             \
	M(STRUCT, FRange, ParticleLife, 1, CPF_Edit, "Range")                                                              \
	M(STRUCT, FRange, ParticleSize, 1, CPF_Edit, "Range")                                                              \
	M(NATIVE, FWeatherPclArray, Particles, 1, DWORD(CPF_Native) | CPF_Transient, "")                                   \
	M(ARRAY, TArrayNoInit<AVolume*>, Blockers, 1, CPF_Transient, "object:Volume")                                      \
	M(STRUCT, FVectorNoInit, WeatherBoxMin, 1, CPF_Transient, "Vector")                                                \
	M(STRUCT, FVectorNoInit, WeatherBoxMax, 1, CPF_Transient, "Vector")                                                \
	M(INT, INT, BlockersCached, 1, DWORD(CPF_Native) | CPF_Transient, "")

class AxWeatherEffect : public AActor
{
	DECLARE_CLASS(AxWeatherEffect, AActor, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AXWEATHEREFFECT_MEMBERS)

	AxWeatherEffect() {}

	// UObject.
	void PostLoad() override;
	void Destroy() override;
	void PostEditChange() override;
	// AActor.
	UBOOL Tick(FLOAT DeltaSeconds, ELevelTick TickType) override;
	void PostEditLoad() override;
	void Spawned() override;
	void SetZone(UBOOL bTest, UBOOL bForceRefresh) override;

	void Render(FLevelSceneNode* SceneNode, FRenderInterface* RI);
	void PreCalc();
	void CacheBlockers();
	void InitParticle(FWeatherPcl& P);
	void UpdateViewer(FLevelSceneNode* SceneNode);
	// The spawn box's corners around SpawnOrigin.
	void UpdateWeatherBox();
	// Whether particles move and draw: not hidden, not a dedicated server,
	// detail allowed, and the client's WeatherEffects on (or no client).
	UBOOL WeatherAllowed();
};
ZR_MEMBER_TABLE(AxWeatherEffect, ZR_AXWEATHEREFFECT_MEMBERS, ZR_NO_EVENTS)

class FWeatherQuadStream : public FDynamicQuadStream
{
public:
	AxWeatherEffect* Emitter = nullptr;

	void GetStreamData(void* Dest) override;
};

FWeatherQuadStream& appWeatherStream();
#define weatherStream (appWeatherStream())

// The per-draw values the weather stream reads.
extern FLOAT tmp_texU, tmp_texV, tmp_ScaleGlow;
extern INT tmp_numCols, tmp_numRows;
