// The sprite emitter (a camera- or motion-facing quad per particle) and the
// one-frame vertex streams every emitter kind hands its vertices through
// (Engine/Src/Particles/ZrSpriteEmitter.cpp).
#pragma once

#include "ZrParticleEmitter.h"
#include "ZrRenderDevice.h"
#include "ZrRenderIdentity.h"

class FLevelSceneNode;

// The four vertex kinds of the emitters. Colours are in the device's byte
// order (appDeviceOrderColor): the device does not reorder dynamic streams.
struct FSpriteParticleVertex
{
	FVector Position;
	FColor Color;
	FLOAT U, V;
	FLOAT U2, V2;
	static INT GetComponents(FVertexComponent* Out);
};
static_assert(sizeof(FSpriteParticleVertex) == 32, "sprite vertex");

// Position, colour, one UV set: the line and strip vertices.
#define ZR_PARTICLE_LINE_VERTEX(Name)                                                                                  \
	struct Name                                                                                                        \
	{                                                                                                                  \
		FVector Position;                                                                                              \
		FColor Color;                                                                                                  \
		FLOAT U, V;                                                                                                    \
		static INT GetComponents(FVertexComponent* Out);                                                               \
	};                                                                                                                 \
	static_assert(sizeof(Name) == 24, #Name);
ZR_PARTICLE_LINE_VERTEX(FSparkVertex)
ZR_PARTICLE_LINE_VERTEX(FTrailVertex)
ZR_PARTICLE_LINE_VERTEX(FBeamVertex)
#undef ZR_PARTICLE_LINE_VERTEX

// A dynamic stream for one draw call: a fresh cache id (type byte 0xE1),
// revision 1. Streams that fill in advance keep their vertices in
// Vertices; the others override GetSize and GetStreamData and write straight
// into the device's buffer.
template <class T> class FParticleVertexStream : public FVertexStream
{
public:
	TArray<T> Vertices;
	QWORD CacheId;

	FParticleVertexStream() : CacheId(MakeCacheID(CID_VertexStream)) {}
	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return 1; }
	INT GetStride() override { return INT(sizeof(T)); }
	INT GetSize() override { return Vertices.Num() * INT(sizeof(T)); }
	INT GetComponents(FVertexComponent* Components) override { return T::GetComponents(Components); }
	void GetStreamData(void* Dest) override
	{
		if (Vertices.Num())
			appMemcpy(Dest, Vertices.GetData(), size_t(Vertices.Num()) * sizeof(T));
	}
	void GetRawStreamData(void** Dest, INT FirstVertex) override
	{
		*Dest = FirstVertex >= 0 && FirstVertex < Vertices.Num() ? &Vertices(FirstVertex) : nullptr;
	}
};

// A 16-bit index list for one draw call: a fresh cache id (type byte
// 0xE2), revision 1, filled in advance.
class FParticleIndexBuffer : public FIndexBuffer
{
public:
	TArray<_WORD> Indices;
	QWORD CacheId;

	FParticleIndexBuffer() : CacheId(MakeCacheID(CID_IndexBuffer)) {}
	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return 1; }
	INT GetSize() override { return Indices.Num() * 2; }
	void GetContents(void* Data) override
	{
		if (Indices.Num())
			appMemcpy(Data, Indices.GetData(), size_t(Indices.Num()) * 2);
	}
	INT GetIndexSize() override { return 2; }
};

enum
{
	// Quads one DrawQuads call takes (its shared index list).
	PARTICLE_QUADS_PER_DRAW = 5461,
	// Vertices one 16-bit indexed draw reaches.
	PARTICLE_MAX_DRAW_VERTICES = 65536,
	// Points (or segments) one particle may have, and one emitter.
	PARTICLE_MAX_POINTS = 1024,
	PARTICLE_MAX_EMITTER_POINTS = 1 << 20,
	// Strips a beam draws.
	PARTICLE_MAX_SHEETS = 16,
	// Render-time noise steps a beam particle takes in one frame.
	PARTICLE_MAX_NOISE_STEPS = 1000,
};

#define ZR_USPRITEEMITTER_MEMBERS(M)                                                                                   \
	M(BYTE, BYTE, FacingMode, 1, CPF_Edit, "")                                                                         \
	M(STRUCT, FVectorNoInit, FacingNormal, 1, CPF_Edit, "Vector")                                                      \
	M(STRUCT, FVectorNoInit, FacingNormalUnit, 1, CPF_Transient, "Vector")                                             \
	M(INT, INT, SpriteEmitterTail, 1, DWORD(CPF_Native) | CPF_Transient, "")

class USpriteEmitter : public UParticleEmitter
{
	DECLARE_CLASS(USpriteEmitter, UParticleEmitter, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_USPRITEEMITTER_MEMBERS)

	USpriteEmitter() {}

	void PostEditChange() override;
	void Initialize(INT MaxParticles) override;
	void CleanUp() override;
	INT UpdateParticles(FLOAT DeltaTime) override;
	INT RenderParticles(FDynamicActor* DynActor, FLevelSceneNode* SceneNode, TList<FDynamicLight*>* Lights,
	                    FRenderInterface* RI) override;
	// Writes four vertices for each of at most NumParticles active slots
	// below UsedSlots, and zeroes the quads of those it lacks; returns 0.
	virtual INT FillVertexBuffer(FSpriteParticleVertex* Dest, FLevelSceneNode* SceneNode, INT NumParticles);
};

// The sprite stream: NumParticles quads written by the emitter straight
// into the device's buffer.
class FSpriteParticleVertexStream : public FParticleVertexStream<FSpriteParticleVertex>
{
public:
	USpriteEmitter* Emitter = nullptr;
	INT NumParticles = 0;
	FLevelSceneNode* SceneNode = nullptr;

	INT GetSize() override { return NumParticles * 4 * INT(sizeof(FSpriteParticleVertex)); }
	void GetStreamData(void* Dest) override;
};

/*-----------------------------------------------------------------------------
    What the emitter kinds share.
-----------------------------------------------------------------------------*/

class AEmitter;
class UParticleMaterial;
class UViewport;

// The owner's rotation followed by its location (no scale).
FMatrix appParticleOwnerMatrix(const AActor* Owner);
// V turned by the inverse of R (world axes into R's frame).
FVector appParticleUnrotate(const FVector& V, const FRotator& R);
// V turned about the unit Axis by Angle (65536ths of a turn, the sine
// table), right-handed.
FVector appParticleRotateAbout(const FVector& V, const FVector& Axis, INT Angle);
// Fills the owner's particle material as the sprite, spark and trail
// emitters do (bBlendSubImages as given); false without an owner or
// material.
UBOOL appFillParticleMaterial(UParticleEmitter* E, FLevelSceneNode* SceneNode, UBOOL bBlendSubImages);
// Whether the viewing player draws in render mode 7 (untextured), and
// whether the viewport draws in wireframe.
UBOOL appParticleUntextured(FLevelSceneNode* SceneNode);
UBOOL appParticleWireframe(FLevelSceneNode* SceneNode);

ZR_MEMBER_TABLE(USpriteEmitter, ZR_USPRITEEMITTER_MEMBERS, ZR_NO_EVENTS)
