// The spark emitter: each particle a chain of line segments along the path
// it was spawned on (Engine/Src/Particles/ZrSparkEmitter.cpp).
#pragma once

#include "ZrSpriteEmitter.h"

#define ZR_FPARTICLESPARKDATA_MEMBERS(M)                                                                               \
	M(FLOAT, FLOAT, VisibleDelay, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, SegmentInterval, 1, 0, "")                                                                         \
	M(STRUCT, FVector, StartLocation, 1, 0, "Vector")                                                                  \
	M(STRUCT, FVector, StartVelocity, 1, 0, "Vector")

struct FParticleSparkData
{
	ZR_DECLARE_MEMBERS(ZR_FPARTICLESPARKDATA_MEMBERS)
};

#define ZR_USPARKEMITTER_MEMBERS(M)                                                                                    \
	M(STRUCT, FRange, SegmentCountRange, 1, CPF_Edit, "Range")                                                         \
	M(STRUCT, FRange, VisibleDelayRange, 1, CPF_Edit, "Range")                                                         \
	M(STRUCT, FRange, SegmentIntervalRange, 1, CPF_Edit, "Range")                                                      \
	M(ARRAY, TArrayNoInit<FParticleSparkData>, SparkData, 1, CPF_Transient, "struct:ParticleSparkData")               \
	M(INT, INT, NumSegments, 1, CPF_Transient, "")                                                                     \
	M(INT, INT, VerticesPerSpark, 1, CPF_Transient, "")                                                                \
	M(INT, INT, LinesPerSpark, 1, CPF_Transient, "")                                                                   \
	M(INT, INT, SparkEmitterTail, 1, DWORD(CPF_Native) | CPF_Transient, "")

class USparkEmitter : public UParticleEmitter
{
	DECLARE_CLASS(USparkEmitter, UParticleEmitter, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_USPARKEMITTER_MEMBERS)

	USparkEmitter() {}

	void PostEditChange() override;
	void Initialize(INT MaxParticles) override;
	void CleanUp() override;
	void SpawnParticle(INT Index, FLOAT SpawnTime, INT Flags, INT SpawnFlags,
	                   const FVector& LocalLocationOffset) override;
	INT UpdateParticles(FLOAT DeltaTime) override;
	INT RenderParticles(FDynamicActor* DynActor, FLevelSceneNode* SceneNode, TList<FDynamicLight*>* Lights,
	                    FRenderInterface* RI) override;
	// The segments a spark has: what Initialize made of SegmentCountRange.
	INT SegmentCount() const;
	// Writes the segments of at most NumParticles live sparks; the lines of
	// those it lacks are zero.
	void FillVertices(FSparkVertex* Dest, INT NumParticles);
};

// The spark stream: NumParticles x VerticesPerSpark vertices written
// straight into the device's buffer.
class FSparkVertexStream : public FParticleVertexStream<FSparkVertex>
{
public:
	USparkEmitter* Emitter = nullptr;
	INT NumParticles = 0;
	INT NumVertices = 0;

	INT GetSize() override { return NumVertices * INT(sizeof(FSparkVertex)); }
	void GetStreamData(void* Dest) override;
};

ZR_STRUCT_TABLE(FParticleSparkData, ZR_FPARTICLESPARKDATA_MEMBERS)
ZR_MEMBER_TABLE(USparkEmitter, ZR_USPARKEMITTER_MEMBERS, ZR_NO_EVENTS)
