// The trail emitter: a ring of points dropped behind each particle, drawn
// as a strip turned to the camera or two crossed strips
// (Engine/Src/Particles/ZrTrailEmitter.cpp).
#pragma once

#include "ZrSpriteEmitter.h"

// Declares an emitter that keeps a ring of trail points per particle, and the two render resources
// that turn those rings into geometry. Initialize allocates the rings, the spawn and update
// overrides work per particle index, and RenderParticles is the drawing entry. The stream and
// index buffer hold no geometry themselves: they carry an emitter pointer and a slot range, and
// the emitter's FillVertices and FillIndices produce data for such a range. Each member list is a
// macro expanded twice, once inside its type and once in a table at the end, so both follow from
// one edit.
#define ZR_FPARTICLETRAILDATA_MEMBERS(M)                                                                               \
	M(STRUCT, FVector, Location, 1, 0, "Vector")                                                                       \
	M(STRUCT, FColor, Color, 1, 0, "Color")                                                                            \
	M(FLOAT, FLOAT, Size, 1, 0, "")                                                                                    \
	M(NATIVE, DOUBLE, Time, 1, 0, "")

struct FParticleTrailData
{
	ZR_DECLARE_MEMBERS(ZR_FPARTICLETRAILDATA_MEMBERS)
};

#define ZR_FPARTICLETRAILINFO_MEMBERS(M)                                                                               \
	M(INT, INT, TrailIndex, 1, 0, "")                                                                                  \
	M(INT, INT, NumPoints, 1, 0, "")                                                                                   \
	M(STRUCT, FVector, LastLocation, 1, 0, "Vector")                                                                   \
	M(STRUCT, FVector, LastOwnerLocation, 1, 0, "Vector")

struct FParticleTrailInfo
{
	ZR_DECLARE_MEMBERS(ZR_FPARTICLETRAILINFO_MEMBERS)
};

// The order here is the declaration order in the class. The two arrays are transient and not
// editable, unlike the settings above them, and the "struct:" text of each must name the same
// struct as its C++ element type.
#define ZR_UTRAILEMITTER_MEMBERS(M)                                                                                    \
	M(BYTE, BYTE, ShadeMode, 1, CPF_Edit, "")                                                                          \
	M(BYTE, BYTE, OwnerMotionMode, 1, CPF_Edit, "")                                                                    \
	M(INT, INT, TrailPointLimit, 1, CPF_Edit, "")                                                                      \
	M(FLOAT, FLOAT, PointSpacing, 1, CPF_Edit, "")                                                                     \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bCrossedStrips, 1, CPF_Edit, "")                                                                 \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, TwistToCamera, 1, CPF_Edit, "")                                                                        \
	M(FLOAT, FLOAT, PointLife, 1, CPF_Edit, "")                                                                        \
	M(ARRAY, TArrayNoInit<FParticleTrailData>, TrailData, 1, CPF_Transient, "struct:ParticleTrailData")               \
	M(ARRAY, TArrayNoInit<FParticleTrailInfo>, TrailInfo, 1, CPF_Transient, "struct:ParticleTrailInfo")

class UTrailEmitter : public UParticleEmitter
{
	DECLARE_CLASS(UTrailEmitter, UParticleEmitter, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UTRAILEMITTER_MEMBERS)

	UTrailEmitter() {}

	void PostEditChange() override;
	void Initialize(INT MaxParticles) override;
	void CleanUp() override;
	void SpawnParticle(INT Index, FLOAT SpawnTime, INT Flags, INT SpawnFlags,
	                   const FVector& LocalLocationOffset) override;
	INT UpdateParticles(FLOAT DeltaTime) override;
	void UpdateParticle(FLOAT DeltaTime, INT Index) override;
	INT RenderParticles(FDynamicActor* DynActor, FLevelSceneNode* SceneNode, TList<FDynamicLight*>* Lights,
	                    FRenderInterface* RI) override;
	// Not an override: this virtual is introduced here, so a subclass can change the colour a
	// point starts with. The colour goes in and comes back by value.
	virtual FColor SetInitialPointColor(FColor Color);
	// Ends every particle at once and lets the emitter spawn anew.
	void ResetTrail();
	void execResetTrail(FFrame& Stack, void* Result);

	// The ring size Initialize allocated (0 without rings).
	INT RingSize() const;
	// The points slot Slot draws (0 for a dead or unallocated slot).
	INT DrawnPoints(INT Slot) const;
	// The vertices and indices of slots [First, End), sheets as drawn.
	void FillVertices(FTrailVertex* Dest, INT First, INT End, const FVector& ViewOrigin);
	// Dest carries no length, so the caller must size it for the whole range. Indices are 16-bit,
	// so one run can address no vertex beyond 65535.
	void FillIndices(_WORD* Dest, INT First, INT End);
};

// A run of whole trails drawn with one stream and one index list.
class FTrailVertexStream : public FParticleVertexStream<FTrailVertex>
{
public:
	// A plain pointer that this class never frees; the emitter must outlive its use here.
	UTrailEmitter* Emitter = nullptr;
	INT NumVertices = 0;
	// Half-open range: 2 and 5 cover slots 2, 3 and 4, and the initial 0, 0 covers none.
	INT FirstSlot = 0, EndSlot = 0;
	// Kept as a field because GetStreamData receives only the destination, while FillVertices also
	// needs a view origin.
	FVector ViewOrigin = FVector(0, 0, 0);

	// The size comes from NumVertices, not from the slot range, so both must be set to describe
	// the same trails before the stream is used.
	INT GetSize() override { return NumVertices * INT(sizeof(FTrailVertex)); }
	void GetStreamData(void* Dest) override;
};

class FTrailIndexBuffer : public FIndexBuffer
{
public:
	UTrailEmitter* Emitter = nullptr;
	INT NumIndices = 0;
	// Must match the stream's range, since the indices refer to the vertices of that one stream.
	INT FirstSlot = 0, EndSlot = 0;
	QWORD CacheId;

	FTrailIndexBuffer() : CacheId(MakeCacheID(CID_IndexBuffer)) {}
	QWORD GetCacheId() override { return CacheId; }
	// The revision is constant, so changed contents under the same CacheId are not announced by
	// it.
	INT GetRevision() override { return 1; }
	// Two bytes an index, in step with GetIndexSize and the _WORD output of FillIndices: 600
	// indices take 1200 bytes.
	INT GetSize() override { return NumIndices * 2; }
	void GetContents(void* Data) override;
	INT GetIndexSize() override { return 2; }
};

// The name lookup of the trail emitter's script native.
void* appFindEngineTrailEmitterNative(const TCHAR* Name);

ZR_STRUCT_TABLE(FParticleTrailData, ZR_FPARTICLETRAILDATA_MEMBERS)
ZR_STRUCT_TABLE(FParticleTrailInfo, ZR_FPARTICLETRAILINFO_MEMBERS)
ZR_MEMBER_TABLE(UTrailEmitter, ZR_UTRAILEMITTER_MEMBERS, ZR_NO_EVENTS)
