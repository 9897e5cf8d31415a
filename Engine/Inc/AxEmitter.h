// The legacy particle actor (script class xEmitter): one particle system of
// its own, a fixed array of particle slots, moved and drawn by one of seven
// shared particle iterators chosen by its draw style; the shared quad
// stream, vertex and colour helpers of its drawing; the source-mesh cache
// and its octree (Engine/Src/Particles/AxEmitter*.cpp).
#pragma once

#include "ZrActor.h"
#include "ZrParticleEmitter.h"
#include "ZrRenderDevice.h"
#include "ZrRenderIdentity.h"
#include "xOctTree.h"

class AStaticMeshActor;
class UStaticMesh;
class UTexture;
class UMaterial;
class FSceneNode;
class FLevelSceneNode;
class ParticleIterator;
class AxEmitter;

#define ZR_LEGACY_PARTICLE_ENUMS(X)                                                                                    \
	X(EPclDrawStyle, PDS_Sprite, PDS_Stream, PDS_Line, PDS_Disc, PDS_Mesh, PDS_Branch, PDS_Beam)                       \
	X(EPclSpawnSource, PSS_Sphere, PSS_Line, PSS_Unused2, PSS_Unused3, PSS_Ring, PSS_StaticMesh, PSS_SphereRadial,     \
	  PSS_BallRadial, PSS_OwnerSkeleton)                                                                               \
	X(EPclFadeStyle, PFS_Triangle, PFS_Quadratic, PFS_InOut, PFS_Smooth, PFS_Flicker, PFS_None)

#define ZR_LEGACY_ENUM_DECL(Name, ...)                                                                                 \
	enum Name : BYTE                                                                                                   \
	{                                                                                                                  \
		__VA_ARGS__                                                                                                    \
	};
ZR_LEGACY_PARTICLE_ENUMS(ZR_LEGACY_ENUM_DECL)
#undef ZR_LEGACY_ENUM_DECL

enum
{
	// Slots of one emitter, and the free-slot scratch list.
	PCL_MAX_PARTICLES = 400,
	// Force records one update gathers.
	PCL_MAX_FORCES = 8,
	// Strands a beam draws.
	PCL_MAX_BEAM_STRANDS = 8,
	// Segments one beam may have: more than any vertex lock grants.
	PCL_MAX_BEAM_SEGMENTS = 5460,
	// Sub-image grids and the weather's particle count.
	PCL_MAX_SUBDIVISIONS = 256,
	PCL_MAX_WEATHER_PARTICLES = 16384,
	// Weather quads one render draws.
	PCL_MAX_WEATHER_QUADS = 5400,
};

// One particle slot: free with Life 0, delayed while Delay > 0.
struct ParticleT
{
	FLOAT Life;
	FLOAT Delay;
	FLOAT Size;
	FLOAT InvLifeSpan;
	FVector Location;
	FVector Velocity;
	FColor Color;
	FLOAT Mass;
	FLOAT Spin;
	FRotator Rotation;
	SBYTE AxisSpin[3];
	BYTE Frame;
	SWORD PrevIndex;
};
static_assert(sizeof(ParticleT) == 72, "a particle slot");

// One force source of an update.
struct ForceData
{
	FVector Location;
	FLOAT RadiusSq;
	FLOAT InvRadius;
	FVector Direction;
	FLOAT Strength;
	FLOAT Speed;
	INT Kind;
};

// One cached triangle of the source mesh (mesh space).
struct PclSourceTri
{
	FVector Center;
	FLOAT RadiusSq;
	FLOAT AreaWeight;
};

typedef TArray<ParticleT> FParticleTArray;

#define ZR_AXEMITTER_MEMBERS(M)                                                                                        \
	M(BYTE, BYTE, DrawStyle, 1, CPF_Edit, "EPclDrawStyle")                                                             \
	M(BYTE, BYTE, SpawnSource, 1, CPF_Edit, "EPclSpawnSource")                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bContinuous, 1, CPF_Edit, "")                                                                    \
	M(BOOL, BITFIELD, bPulseOff, 1, CPF_Edit, "")                                                                      \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(STRUCT, FRange, PulseOnTime, 1, CPF_Edit, "Range")                                                               \
	M(STRUCT, FRange, PulseOffTime, 1, CPF_Edit, "Range")                                                              \
	M(INT, INT, StartParticles, 1, CPF_Edit, "")                                                                       \
	M(INT, INT, MaxParticles, 1, CPF_Edit, "")                                                                         \
	M(STRUCT, FRange, SpawnDelay, 1, CPF_Edit, "Range")                                                                \
	M(STRUCT, FRange, ParticleLife, 1, CPF_Edit, "Range")                                                              \
	M(STRUCT, FRange, SpawnRate, 1, CPF_Edit, "Range")                                                                 \
	M(FLOAT, FLOAT, MinSpawnDistance, 1, CPF_Edit, "")                                                                 \
	M(NAME, FNameNoInit, SourceMeshTag, 1, CPF_Edit, "")                                                               \
	M(OBJECT, AStaticMeshActor*, SourceMeshActor, 1, CPF_Transient, "StaticMeshActor")                                 \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bSkipWhenUnseen, 1, CPF_Edit, "")                                                                \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(STRUCT, FVectorNoInit, DirectionSpread, 1, CPF_Edit, "Vector")                                                   \
	M(STRUCT, FVectorNoInit, SpawnExtent, 1, CPF_Edit, "Vector")                                                       \
	M(STRUCT, FVectorNoInit, TargetPoint, 1, CPF_Edit, "Vector")                                                       \
	M(STRUCT, FRange, ParticleSpeed, 1, CPF_Edit, "Range")                                                             \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bLocalSpace, 1, CPF_Edit, "")                                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(STRUCT, FRange, ParticleMass, 1, CPF_Edit, "Range")                                                              \
	M(FLOAT, FLOAT, AirResistance, 1, CPF_Edit, "")                                                                    \
	M(FLOAT, FLOAT, OwnerVelocityScale, 1, CPF_Edit, "")                                                               \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bRandomRotation, 1, CPF_Edit, "")                                                                \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(STRUCT, FRange, SpinRate, 1, CPF_Edit, "Range")                                                                  \
	M(STRUCT, FRange, ParticleSize, 1, CPF_Edit, "Range")                                                              \
	M(FLOAT, FLOAT, GrowRate, 1, CPF_Edit, "")                                                                         \
	M(STRUCT, FColor, ParticleColor, 2, CPF_Edit, "Color")                                                             \
	M(INT, INT, USubdivisions, 1, CPF_Edit, "")                                                                        \
	M(INT, INT, VSubdivisions, 1, CPF_Edit, "")                                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bRandomFrame, 1, CPF_Edit, "")                                                                   \
	M(BOOL, BITFIELD, bForceAffected, 1, CPF_Edit, "")                                                                 \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, Finished, 1, CPF_Transient, "")                                                                        \
	M(POINTER, FParticleTArray*, Particles, 1, DWORD(CPF_Native) | CPF_Transient, "")                                  \
	M(INT, INT, LiveParticles, 1, CPF_Transient, "")                                                                   \
	M(POINTER, ParticleIterator*, Iterator, 1, DWORD(CPF_Native) | CPF_Transient, "")                                  \
	M(STRUCT, FVectorNoInit, LastLocation, 1, CPF_Transient, "Vector")                                                 \
	M(FLOAT, FLOAT, UnseenTime, 1, CPF_Transient, "")                                                                  \
	M(FLOAT, FLOAT, DeltaTime, 1, CPF_Transient, "")                                                                   \
	M(FLOAT, FLOAT, SpawnScale, 1, CPF_Transient, "")                                                                  \
	M(FLOAT, FLOAT, SpawnAccumulator, 1, CPF_Transient, "")                                                            \
	M(FLOAT, FLOAT, PulseTimer, 1, CPF_Transient, "")                                                                  \
	M(STRUCT, FBoxNoInit, ParticleBox, 1, CPF_Transient, "Box")                                                        \
	M(STRUCT, FVectorNoInit, EmitDirection, 1, CPF_Transient, "Vector")                                                \
	M(INT, INT, TickCount, 1, CPF_Transient, "")                                                                       \
	M(INT, INT, bSkipFirstUpdate, 1, CPF_Transient, "")                                                                \
	M(INT, INT, DrawCount, 1, CPF_Transient, "")                                                                       \
	M(FLOAT, FLOAT, FrameUSize, 1, CPF_Transient, "")                                                                  \
	M(FLOAT, FLOAT, FrameVSize, 1, CPF_Transient, "")                                                                  \
	M(FLOAT, FLOAT, LastFrame, 1, CPF_Transient, "")                                                                   \
	M(FLOAT, FLOAT, BeamAngle, 2, CPF_Transient, "")                                                                   \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bWaitForTarget, 1, CPF_Edit, "")                                                                 \
	M(BOOL, BITFIELD, bCallPreSpawned, 1, CPF_Edit, "")                                                                \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, LastSpawned, 1, CPF_Transient, "")                                                                     \
	M(FLOAT, FLOAT, ExtraSpriteSize, 1, CPF_Edit, "")                                                                  \
	M(FLOAT, FLOAT, LineTrailTime, 1, CPF_Edit, "")                                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bAging, 1, CPF_Edit, "")                                                                         \
	M(BOOL, BITFIELD, bBlendFrames, 1, CPF_Edit, "")                                                                   \
	M(BOOL, BITFIELD, bBeamTaperEnd, 1, CPF_Edit, "")                                                                  \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(STRUCT, FRange, FadeRange, 1, CPF_Edit, "Range")                                                                 \
	M(BYTE, BYTE, FadeStyle, 1, CPF_Edit, "EPclFadeStyle")                                                             \
	M(OBJECT, UTexture*, LifeMap, 1, CPF_Edit, "Texture")                                                              \
	M(OBJECT, UStaticMesh*, ParticleMesh, 1, CPF_Edit, "StaticMesh")                                                   \
	M(FLOAT, FLOAT, TargetSpriteSize, 1, CPF_Edit, "")                                                                 \
	M(FLOAT, FLOAT, BeamNoiseFrequency, 1, CPF_Edit, "")                                                               \
	M(FLOAT, FLOAT, BeamNoiseAmplitude, 1, CPF_Edit, "")                                                               \
	M(FLOAT, FLOAT, BeamNoiseSpeed, 1, CPF_Edit, "")                                                                   \
	M(FLOAT, FLOAT, BeamBendStrength, 1, CPF_Edit, "")

#define ZR_AXEMITTER_EVENTS(E, P) E(PreSpawned, )

class AxEmitter : public AActor
{
	DECLARE_CLASS(AxEmitter, AActor, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AXEMITTER_MEMBERS)

	AxEmitter() {}

	// UObject.
	void Destroy() override;
	void PostEditChange() override;
	// AActor.
	UBOOL Tick(FLOAT DeltaSeconds, ELevelTick TickType) override;
	void Spawned() override;
	void PostBeginPlay() override;

	void Reset();
	void PreCalc();
	void Initialize();
	void InitParticle(INT Index);
	INT IsForceAffected();
	void Render(FLevelSceneNode* SceneNode, FRenderInterface* RI);

	// The particle slots this emitter owns; null when it has none (a
	// pointer it did not make, copied from another emitter, is dropped).
	FParticleTArray* GetParticles();
	// The slots a walk may visit: min(MaxParticles, the array's count, 400).
	INT WalkCount();
	// The chosen iterator when it is one of the seven, else null.
	ParticleIterator* GetIterator();
	// EmitDirection from the rotation (or +X in local space).
	void ComputeEmitDirection();
	// The life-map tint pointers, with the P8 check and its warning.
	void GatherLifeMap(const BYTE*& Data, const FColor*& Palette, INT& USize, INT& VSize);
	// Frees the slots (and forgets them).
	void FreeParticles();
};
ZR_MEMBER_TABLE(AxEmitter, ZR_AXEMITTER_MEMBERS, ZR_AXEMITTER_EVENTS)

void UpdateXEmitterCollision(AxEmitter* Emitter);
void UpdateSourceMesh(AxEmitter* Emitter);
void GetRandStaticMeshVertex(FVector& Result, AStaticMeshActor* Actor, FVector Origin, FLOAT Radius);
void SpawnBranchParticles(AxEmitter* Emitter, INT* Slots, INT Count);
INT CalcForceData(ForceData& Result, AActor* Actor);
void CalcForceAtPoint(ForceData* Forces, INT Count, FVector& Point, FVector& Force);

// Empties the shared source-mesh cache (begin play and destroy).
void appEmptyPclSourceCache();
// The mesh the cache holds, or null.
UStaticMesh* appPclCachedMesh();

/*-----------------------------------------------------------------------------
    The iterators.
-----------------------------------------------------------------------------*/

class ParticleIterator
{
public:
	virtual ~ParticleIterator() = default;
	virtual void Update(AxEmitter* Emitter);
	virtual void Draw(AxEmitter* /*Emitter*/, FSceneNode* /*SceneNode*/) {}
	virtual INT GetVertexCount(AxEmitter* /*Emitter*/, ParticleT* /*Particle*/) { return 0; }
};

#define ZR_PCL_ITERATOR(Name, Body)                                                                                    \
	class Name : public ParticleIterator                                                                               \
	{                                                                                                                  \
	public:                                                                                                            \
		Body                                                                                                           \
	};
ZR_PCL_ITERATOR(SpriteIterator, void Draw(AxEmitter* E, FSceneNode* S) override;
                INT GetVertexCount(AxEmitter* E, ParticleT*) override;)
ZR_PCL_ITERATOR(StreamIterator, void Draw(AxEmitter* E, FSceneNode* S) override;
                INT GetVertexCount(AxEmitter*, ParticleT*) override { return 8; })
ZR_PCL_ITERATOR(LineIterator, void Draw(AxEmitter* E, FSceneNode* S) override;
                INT GetVertexCount(AxEmitter*, ParticleT*) override { return 12; })
ZR_PCL_ITERATOR(DiscIterator, void Draw(AxEmitter* E, FSceneNode* S) override;
                INT GetVertexCount(AxEmitter* E, ParticleT*) override;)
ZR_PCL_ITERATOR(MeshIterator, void Draw(AxEmitter* E, FSceneNode* S) override;
                INT GetVertexCount(AxEmitter*, ParticleT*) override { return 1; })
ZR_PCL_ITERATOR(BranchIterator, void Draw(AxEmitter* E, FSceneNode* S) override;
                INT GetVertexCount(AxEmitter*, ParticleT*) override { return 8; })
ZR_PCL_ITERATOR(BeamIterator, void Update(AxEmitter* E) override; void Draw(AxEmitter* E, FSceneNode* S) override;
                INT GetVertexCount(AxEmitter* E, ParticleT*) override;)
#undef ZR_PCL_ITERATOR

// The seven shared iterators (made on first use) and the iterator a draw
// style picks.
ParticleIterator* appPclIterator(INT DrawStyle);
#define sSpriteIterator (*appPclIteratorOf(0))
#define sStreamIterator (*appPclIteratorOf(1))
#define sLineIterator (*appPclIteratorOf(2))
#define sDiscIterator (*appPclIteratorOf(3))
#define sMeshIterator (*appPclIteratorOf(4))
#define sBranchIterator (*appPclIteratorOf(5))
#define sBeamIterator (*appPclIteratorOf(6))
ParticleIterator* appPclIteratorOf(INT Kind);

// The free-slot scratch list of an update.
extern INT pcl_index[PCL_MAX_PARTICLES];
// The global factor on legacy budgets (1 at start, clamped to 0.01..1 where
// used).
extern FLOAT GParticleAtten;

/*-----------------------------------------------------------------------------
    Vertex building.
-----------------------------------------------------------------------------*/

struct DynamicVertex
{
	FVector Position;
	DWORD Color;
	FLOAT U, V;
};
static_assert(sizeof(DynamicVertex) == 24, "the legacy vertex");

// A stream of DynamicVertex corners built on the fly (position, colour and
// one texture coordinate); the subclass fills it in GetStreamData.
class FDynamicQuadStream : public FVertexStream
{
public:
	QWORD CacheId;
	INT Revision = 1;
	INT VertexCount = 0;
	FMatrix WorldToCamera;

	FDynamicQuadStream();
	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return Revision; }
	INT GetStride() override { return INT(sizeof(DynamicVertex)); }
	INT GetSize() override { return VertexCount * INT(sizeof(DynamicVertex)); }
	INT GetComponents(FVertexComponent* Components) override;
	void GetRawStreamData(void** OutDest, INT /*FirstVertex*/) override { *OutDest = nullptr; }
};

class FQuadStream : public FDynamicQuadStream
{
public:
	AxEmitter* Emitter = nullptr;
	const BYTE* LifeMapData = nullptr;
	const FColor* LifeMapPalette = nullptr;
	INT LifeMapUSize = 0, LifeMapVSize = 0;
	FLOAT EmitterLifeSpan = 0.f;
	FLOAT DefaultLifeSpan = 0.f;
	INT QuadCount = 0;
	FLOAT FrameUSize = 0.f, FrameVSize = 0.f;
	FVector Center;
	FLOAT Fade = 0.f;
	FVector AxisX, AxisY;
	FLOAT FrameU = 0.f, FrameV = 0.f;
	FLOAT HalfSize = 0.f;
	FPlane Color, Color2;
	INT bBlended = 0;
	FLOAT NextRow = 0.f, NextColumn = 0.f;
	DWORD ColorWord = 0;
	ParticleT* CurParticle = nullptr;
	DynamicVertex* Dest = nullptr;

	void GetStreamData(void* Dest) override;

	void GetSpriteData();
	void GetLineData();
};

// The shared quad stream (made on first use).
FQuadStream& appQuadStream();
#define quadStream (appQuadStream())

void PrepareQuadStream(AxEmitter* Emitter, FSceneNode* SceneNode);
// A colour (R, G, B, A in 0..1, clamped) packed in the device's byte order.
DWORD MakeColor(const FPlane& Color);
void CalcAttenColor(ParticleT* Particle, AxEmitter* Emitter, FLOAT& Fade, FPlane& Color, const FPlane& Tint);
void CalcParticleUV(ParticleT* Particle, FPlane& Color, FPlane& Color2, FLOAT Fade, FLOAT& U, FLOAT& V,
                    AxEmitter* Emitter, INT& Blended, FLOAT& NextRow, FLOAT& NextColumn, FLOAT UStep, FLOAT VStep);
void MakeSprite(DynamicVertex* Dest, const FVector& Center, FLOAT Size, INT Rotation, FLOAT U, FLOAT V, FLOAT UL,
                FLOAT VL, DWORD Color);
// The fade factor of a style at elapsed fraction T (Flicker draws qRandSeed).
FLOAT appPclFadeFactor(BYTE FadeStyle, FLOAT T, FLOAT Min, FLOAT Max);
// A local position placed in the world by the actor's rotation and location,
// and the rotation alone (roll about X, pitch about Y, yaw about Z).
FVector appPclLocalToWorld(const AActor* Actor, const FVector& P);
FVector appPclRotate(const FRotator& R, const FVector& P);
// The render interface the iterators draw on: the one AxEmitter::Render was
// given (or a test's), else the scene node's locked viewport's.
void appSetPclRenderInterface(FRenderInterface* RI);
FRenderInterface* appPclRenderInterface(FSceneNode* SceneNode);
// The life-map tint: column from C (0..1), row from the remaining fraction R.
FPlane appPclLifeMapTint(const BYTE* Data, const FColor* Palette, INT USize, INT VSize, FLOAT C, FLOAT R);
// The life-map column fraction of an emitter: its life span over its class
// default's (0/0 gives 0, a positive span over 0 gives 1).
FLOAT appPclLifeColumn(FLOAT LifeSpan, FLOAT DefaultLifeSpan);
// The world-to-camera matrix of a scene node (identity without one).
FMatrix appPclWorldToCamera(FSceneNode* SceneNode);
// Draws section Section of Mesh with Material at sub-image Frame.
void DrawStaticMeshSection(FRenderInterface* RI, UStaticMesh* Mesh, AxEmitter* Emitter, INT Section,
                           UMaterial* Material, INT Frame);

// The sources' scratch globals (4.132): the source-mesh cache.
extern UStaticMesh* cachedMesh;
TArray<PclSourceTri>& appCachedTriData();
TArray<INT>& appCachedTriIndex();
OctNode<INT>& appCachedOctTree();
FVector& appCachedOrigin();
#define cachedTriData (appCachedTriData())
#define cachedTriIndex (appCachedTriIndex())
#define cachedOctTree (appCachedOctTree())
#define cachedOrigin (appCachedOrigin())
extern FLOAT cachedRadius;
extern FLOAT cachedMaxArea;
// The emitters' pool list, which nothing fills.
TArray<AxEmitter*>& appPclPool();
#define gPclPool (appPclPool())
