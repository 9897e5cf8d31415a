// The beam emitter: each particle the start of a beam to an end point, a
// line of coarse points with noise resampled into fine points, branching
// into another emitter of the same actor, and its drawing as camera-facing
// strips (Engine/Src/Particles/ZrBeamEmitter.cpp).
#pragma once

#include "ZrSpriteEmitter.h"

// Describes a beam emitter and the data it works on: settings edited by designers, points worked
// out per particle slot, and the tables that describe both. A spawn picks an end point according
// to EndPointMode, and BuildBeam then lays noisy coarse points towards it and resamples them into
// fine points, which drawing turns into strips. Point storage belongs to the emitter as a whole,
// so Initialize has to size it before a slot is spawned, updated or drawn. Member lists are macros
// expanded twice, once inside the type and once in the tables at the end, which keeps declaration
// and description in step.
#define ZR_PARTICLE_BEAM_ENUMS(X)                                                                                      \
	X(EParticleBeamEndPointMode, PTEP_Velocity, PTEP_Distance, PTEP_Offset, PTEP_Actor, PTEP_TraceOffset,             \
	  PTEP_Absolute, PTEP_DistanceBySize)

// These names and their order repeat the list in ZR_PARTICLE_BEAM_ENUMS, so a new mode has to be
// added to both. EndPointMode stores the number in a BYTE, and renumbering a mode would change the
// meaning of values already stored.
enum EParticleBeamEndPointMode
{
	// A zeroed EndPointMode selects this mode. Like modes 1 and 6, it takes no entry from
	// EndPoints.
	PTEP_Velocity = 0,
	PTEP_Distance = 1,
	// First of the modes that take an entry from EndPoints, a range that runs to PTEP_Absolute.
	// ChooseEndPoint can still give -1 here, so the result needs a test before it is used as an
	// index.
	PTEP_Offset = 2,
	PTEP_Actor = 3,
	PTEP_TraceOffset = 4,
	PTEP_Absolute = 5,
	// Sits outside the range 2 to 5, so it needs no EndPoints entry although its number is higher
	// than theirs.
	PTEP_DistanceBySize = 6,
};

// Offset is a range per axis and not a fixed vector, so one entry can give different beams
// different ends. The target is held as a tag name, which leaves the entry without a pointer to an
// actor.
#define ZR_FPARTICLEBEAMENDPOINT_MEMBERS(M)                                                                            \
	M(NAME, FName, ActorTag, 1, CPF_Edit, "")                                                                          \
	M(STRUCT, FRangeVector, Offset, 1, CPF_Edit, "RangeVector")                                                        \
	M(FLOAT, FLOAT, Weight, 1, CPF_Edit, "")

struct FParticleBeamEndPoint
{
	ZR_DECLARE_MEMBERS(ZR_FPARTICLEBEAMENDPOINT_MEMBERS)
};

#define ZR_FPARTICLEBEAMSCALE_MEMBERS(M)                                                                               \
	M(STRUCT, FVector, Scale, 1, CPF_Edit, "Vector")                                                                   \
	M(FLOAT, FLOAT, Fraction, 1, CPF_Edit, "")

// Shared by CoarseNoiseScale and FineNoiseScale, so a change of layout affects both. Each of the
// two arrays has its own switch and its own repeat count in the emitter.
struct FParticleBeamScale
{
	ZR_DECLARE_MEMBERS(ZR_FPARTICLEBEAMSCALE_MEMBERS)
};

#define ZR_FPARTICLEBEAMDATA_MEMBERS(M)                                                                                \
	M(STRUCT, FVector, Location, 1, 0, "Vector")                                                                       \
	M(FLOAT, FLOAT, Fraction, 1, 0, "")

// The element of BeamData, the fine points. Its rows lack CPF_Edit because the values are
// computed, and unlike the bare vectors in CoarsePoints each one keeps a fraction beside its
// location.
struct FParticleBeamData
{
	ZR_DECLARE_MEMBERS(ZR_FPARTICLEBEAMDATA_MEMBERS)
};

// Rows marked CPF_Edit are settings; those marked CPF_Transient, from NumSheets on, are working
// state. SheetCount is the edited number, while drawing goes by NumSheets through SheetsDrawn,
// where a value of 0 still gives one strip. BITS rows name no member: they stand before and after
// each run of BOOL rows, so a new flag belongs inside such a run.
#define ZR_UBEAMEMITTER_MEMBERS(M)                                                                                     \
	M(STRUCT, FRange, BeamLengthRange, 1, CPF_Edit, "Range")                                                           \
	M(ARRAY, TArrayNoInit<FParticleBeamEndPoint>, EndPoints, 1, CPF_Edit, "struct:ParticleBeamEndPoint")              \
	M(BYTE, BYTE, EndPointMode, 1, CPF_Edit, "EParticleBeamEndPointMode")                                              \
	M(FLOAT, FLOAT, TextureUScale, 1, CPF_Edit, "")                                                                    \
	M(FLOAT, FLOAT, TextureVScale, 1, CPF_Edit, "")                                                                    \
	M(INT, INT, SheetCount, 1, CPF_Edit, "")                                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bTriggerEndActor, 1, CPF_Edit, "")                                                               \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(STRUCT, FRangeVector, CoarseNoiseRange, 1, CPF_Edit, "RangeVector")                                              \
	M(INT, INT, CoarsePointCount, 1, CPF_Edit, "")                                                                     \
	M(STRUCT, FRangeVector, FineNoiseRange, 1, CPF_Edit, "RangeVector")                                                \
	M(INT, INT, FinePointCount, 1, CPF_Edit, "")                                                                       \
	M(ARRAY, TArrayNoInit<FParticleBeamScale>, CoarseNoiseScale, 1, CPF_Edit, "struct:ParticleBeamScale")             \
	M(ARRAY, TArrayNoInit<FParticleBeamScale>, FineNoiseScale, 1, CPF_Edit, "struct:ParticleBeamScale")               \
	M(FLOAT, FLOAT, CoarseScaleRepeats, 1, CPF_Edit, "")                                                               \
	M(FLOAT, FLOAT, FineScaleRepeats, 1, CPF_Edit, "")                                                                 \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bUseFineNoiseScale, 1, CPF_Edit, "")                                                             \
	M(BOOL, BITFIELD, bUseCoarseNoiseScale, 1, CPF_Edit, "")                                                           \
	M(BOOL, BITFIELD, bFreeEndPoint, 1, CPF_Edit, "")                                                                  \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(STRUCT, FRangeVector, DynamicNoiseRange, 1, CPF_Edit, "RangeVector")                                             \
	M(STRUCT, FRange, DynamicNoisePointRange, 1, CPF_Edit, "Range")                                                    \
	M(STRUCT, FRange, DynamicNoisePeriodRange, 1, CPF_Edit, "Range")                                                   \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bBranching, 1, CPF_Edit, "")                                                                     \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(STRUCT, FRange, BranchProbabilityRange, 1, CPF_Edit, "Range")                                                    \
	M(STRUCT, FRange, BranchPositionRange, 1, CPF_Edit, "Range")                                                       \
	M(INT, INT, BranchEmitter, 1, CPF_Edit, "")                                                                        \
	M(STRUCT, FRange, BranchSpawnAmountRange, 1, CPF_Edit, "Range")                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bBranchInheritsLifetime, 1, CPF_Edit, "")                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, NumSheets, 1, CPF_Transient, "")                                                                       \
	M(INT, INT, VerticesPerParticle, 1, CPF_Transient, "")                                                             \
	M(INT, INT, IndicesPerParticle, 1, CPF_Transient, "")                                                              \
	M(INT, INT, TrianglesPerParticle, 1, CPF_Transient, "")                                                            \
	M(FLOAT, FLOAT, TotalEndPointWeight, 1, CPF_Transient, "")                                                         \
	M(ARRAY, TArrayNoInit<FParticleBeamData>, BeamData, 1, CPF_Transient, "struct:ParticleBeamData")                  \
	M(ARRAY, TArrayNoInit<FVector>, CoarsePoints, 1, CPF_Transient, "struct:Vector")                                   \
	M(ARRAY, TArrayNoInit<AActor*>, HitActors, 1, CPF_Transient, "object:Actor")                                       \
	M(FLOAT, FLOAT, DynamicNoiseTime, 1, CPF_Transient, "")                                                            \
	M(INT, INT, TraceOffsetWarned, 1, CPF_Transient, "")

class UBeamEmitter : public UParticleEmitter
{
	DECLARE_CLASS(UBeamEmitter, UParticleEmitter, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UBEAMEMITTER_MEMBERS)

	UBeamEmitter() {}

	void PostEditChange() override;
	// Fixes how many points each slot has. If FinePointCount goes from 10 to 40 afterwards, the
	// edit alone adds no storage and a slot still has 10.
	void Initialize(INT MaxParticles) override;
	void CleanUp() override;
	void Scale(FLOAT Factor) override;
	// Builds the new beam with branching allowed. A later rebuild of the same slot must pass
	// bBranch as 0, or it would spawn into the branch emitter again.
	void SpawnParticle(INT Index, FLOAT SpawnTime, INT Flags, INT SpawnFlags,
	                   const FVector& LocalLocationOffset) override;
	INT UpdateParticles(FLOAT DeltaTime) override;
	INT RenderParticles(FDynamicActor* DynActor, FLevelSceneNode* SceneNode, TList<FDynamicLight*>* Lights,
	                    FRenderInterface* RI) override;
	// HitActors holds plain pointers and does not own the actors.
	virtual void UpdateActorHitList();
	virtual void UpdateBeamLength(FLOAT DeltaTime);

	// The fine and coarse points a slot has, as Initialize allocated them
	// (0 without points).
	INT FinePerSlot() const;
	// Loops over a slot's points should be bounded by this and FinePerSlot, not by the edited
	// counts, which can differ from what was allocated. A result of 0 means there is no point to
	// read, not even a first one.
	INT CoarsePerSlot() const;
	// The strips drawn per beam: NumSheets held to 1..PARTICLE_MAX_SHEETS.
	INT SheetsDrawn() const;
	// The end point entry a spawn uses (modes 2 to 5), -1 for none.
	INT ChooseEndPoint();
	// Builds the coarse and fine points of slot Index from its start
	// towards Offset (pinned to End unless free); branches while spawning.
	void BuildBeam(INT Index, const FVector& Offset, const FVector& End, UBOOL bPinned, UBOOL bBranch,
	               FLOAT SpawnTime);
};

// Each table takes the same list macro that declared the type's members, so a row added there
// reaches both. The rows of UBeamEmitter refer to these three structs by name in strings such as
// "struct:ParticleBeamData", which a rename must follow.
ZR_STRUCT_TABLE(FParticleBeamEndPoint, ZR_FPARTICLEBEAMENDPOINT_MEMBERS)
ZR_STRUCT_TABLE(FParticleBeamScale, ZR_FPARTICLEBEAMSCALE_MEMBERS)
ZR_STRUCT_TABLE(FParticleBeamData, ZR_FPARTICLEBEAMDATA_MEMBERS)
ZR_MEMBER_TABLE(UBeamEmitter, ZR_UBEAMEMITTER_MEMBERS, ZR_NO_EVENTS)
