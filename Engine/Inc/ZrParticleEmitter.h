// Particle emitters: the value ranges, the particle record, the life-scale
// tables, the sounds of an emitter, and UParticleEmitter, the object that
// owns one population of particles and spawns, moves, collides, changes and
// kills them (Engine/Src/Particles/ZrParticleEmitter*.cpp). An emitter
// reaches the world only through its owning AEmitter (ZrParticleSystem.h).
//
// Every class and struct here mirrors its script side through its member
// table; the booleans take the house's bit order (first flag bit 0).
#pragma once

#include "ZrActor.h"

// Declares the data and the calls of a particle simulation whose settings, slots and running
// counters sit in one object. Each record's fields are written once as a macro list, which is
// expanded inside the struct to declare them and again at the end to build its table. Initialize
// sizes the slots first; spawning then fills them, the step moves and retires particles, and
// drawing comes after. These calls share state through the transient members, such as the slot
// array, the spawn remainder and the sound cursors. Emitters of one owner refer to each other by
// index, not by pointer.
class AEmitter;
// The types declared ahead here are used in this header through pointers alone, so their full
// definitions are not needed. Code that looks inside one of them has to include its header itself.
class UStaticMesh;
class UTexture;
class USound;
class FLevelSceneNode;
class FRenderInterface;
struct FDynamicActor;
struct FDynamicLight;
template <class T> class TList;

// The no-init form is for members of objects whose memory is filled with defaults before the
// constructor runs: a constructor that set the plane would wipe those defaults. The two fade
// amounts of the emitter use it.
typedef TNoInit<FPlane> FPlaneNoInit;

/*-----------------------------------------------------------------------------
    Ranges.
-----------------------------------------------------------------------------*/

// A value drawn from a range is Max + (Min - Max) x r with r the engine's
// rand() x 2^-31, in [0, 1); Min may exceed Max.
#define ZR_FRANGE_MEMBERS(M)                                                                                           \
	M(FLOAT, FLOAT, Min, 1, CPF_Edit, "")                                                                              \
	M(FLOAT, FLOAT, Max, 1, CPF_Edit, "")

// A uniform draw between two ends, where r = 0 gives Max and a growing r moves towards Min. With
// Min 2 and Max 6, r = 0 gives 6, r = 0.25 gives 5 and r = 0.5 gives 4. With the ends swapped the
// same values are covered, but the same random number yields a different one.
struct FRange
{
	// Expands the list above into the fields Min and Max, in that order. The constructors below
	// name both in their initialisers, so renaming an entry of the list breaks them at once.
	ZR_DECLARE_MEMBERS(ZR_FRANGE_MEMBERS)

	// Leaves memory as it is (a member of an object filled with defaults).
	FRange() {}
	// Takes the ends as they come, without sorting them, since a reversed range is valid.
	FRange(FLOAT InMin, FLOAT InMax) : Min(InMin), Max(InMax) {}
	// With equal ends Min - Max is 0, so whatever r is the draw gives Both. It is explicit so that
	// a plain number is not silently turned into a range. Such a range still uses up a random
	// number when drawn, which matters to code that relies on the sequence.
	explicit FRange(FLOAT Both) : Min(Both), Max(Both) {}
	// One draw (one call of the engine's rand).
	FLOAT GetRand() const;
};

// The quoted name in the last column is the script struct's name, without the F of the C++ type. A
// wrong name there would not be caught by the C++ type beside it.
#define ZR_FRANGEVECTOR_MEMBERS(M)                                                                                     \
	M(STRUCT, FRange, X, 1, CPF_Edit, "Range")                                                                         \
	M(STRUCT, FRange, Y, 1, CPF_Edit, "Range")                                                                         \
	M(STRUCT, FRange, Z, 1, CPF_Edit, "Range")

// Three independent ranges, one for each axis, so draws fill a box and the axes are not tied to
// each other. InitialSizeRange with 1 to 2 on each axis can give 1.2, 1.9 and 1.5; equal axes need
// a separate rule, not a range.
struct FRangeVector
{
	// X, Y and Z are themselves FRange values, whose default constructor writes nothing. A
	// default-built local FRangeVector therefore holds indeterminate ends until they are assigned.
	ZR_DECLARE_MEMBERS(ZR_FRANGEVECTOR_MEMBERS)

	FRangeVector() {}
	// The ranges are copied, so later changes to the arguments do not reach this object.
	FRangeVector(const FRange& InX, const FRange& InY, const FRange& InZ) : X(InX), Y(InY), Z(InZ) {}
	// Every axis the single value V.
	explicit FRangeVector(FLOAT V) : X(V), Y(V), Z(V) {}
	// Collapses each axis to one value: V = (1, 2, 3) gives X 1 to 1, Y 2 to 2 and Z 3 to 3, so
	// GetMin and GetMax both return V again.
	explicit FRangeVector(const FVector& V) : X(V.X), Y(V.Y), Z(V.Z) {}
	// Draws X, then Y, then Z.
	FVector GetRand() const;
	// Returns the Min fields, not the smaller ends. For an X range with Min 5 and Max 2, GetMin
	// has 5 and GetMax has 2 on that axis. Code that builds bounds from the two must order each
	// axis itself.
	FVector GetMin() const { return FVector(X.Min, Y.Min, Z.Min); }
	FVector GetMax() const { return FVector(X.Max, Y.Max, Z.Max); }
};

/*-----------------------------------------------------------------------------
    The particle record and the life-scale tables.
-----------------------------------------------------------------------------*/

enum EParticleFlags
{
	// These are single bits kept together in FParticle::Flags: a value of 3 is an active particle
	// at rest, and 5 an active one that skips its first update. Test them with a mask, because
	// comparing the whole field with PF_Active fails as soon as another bit is set. A new flag
	// needs an unused bit, the next being 0x8.
	PF_Active = 0x1,
	// Rest is a bit of its own beside PF_Active, so a resting particle can go on occupying its
	// slot. The matching setting, RestSpeedSquared, is in squared units: a speed of 10 is entered
	// as 100.
	PF_AtRest = 0x2,
	PF_SkipFirstUpdate = 0x4,
};

// The flags column is 0 throughout, so unlike the scale tables below nothing here is offered for
// editing. The list mirrors a script struct, so an entry added, moved or retyped here needs the
// same change on the script side, or the two will disagree about where the fields lie.
#define ZR_FPARTICLE_MEMBERS(M)                                                                                        \
	M(STRUCT, FVector, Location, 1, 0, "Vector")                                                                       \
	M(STRUCT, FVector, OldLocation, 1, 0, "Vector")                                                                    \
	M(STRUCT, FVector, Velocity, 1, 0, "Vector")                                                                       \
	M(STRUCT, FVector, InitialSize, 1, 0, "Vector")                                                                    \
	M(STRUCT, FVector, SpinSpeed, 1, 0, "Vector")                                                                      \
	M(STRUCT, FVector, InitialSpin, 1, 0, "Vector")                                                                    \
	M(STRUCT, FVector, OrbitCentre, 1, 0, "Vector")                                                                    \
	M(STRUCT, FVector, OrbitRate, 1, 0, "Vector")                                                                      \
	M(STRUCT, FVector, OrbitFactor, 1, 0, "Vector")                                                                    \
	M(STRUCT, FVector, Size, 1, 0, "Vector")                                                                           \
	M(STRUCT, FVector, StartLocation, 1, 0, "Vector")                                                                  \
	M(STRUCT, FVector, ColorTint, 1, 0, "Vector")                                                                      \
	M(STRUCT, FVector, VelocityFactor, 1, 0, "Vector")                                                                 \
	M(STRUCT, FVector, LastJointLocation, 1, 0, "Vector")                                                              \
	M(STRUCT, FColor, Color, 1, 0, "Color")                                                                            \
	M(FLOAT, FLOAT, Time, 1, 0, "")                                                                                    \
	M(FLOAT, FLOAT, Lifetime, 1, 0, "")                                                                                \
	M(FLOAT, FLOAT, InverseMass, 1, 0, "")                                                                             \
	M(INT, INT, Collisions, 1, 0, "")                                                                                  \
	M(INT, INT, Flags, 1, 0, "")                                                                                       \
	M(INT, INT, Subdivision, 1, 0, "")                                                                                 \
	M(INT, INT, JointIndex, 1, 0, "")

// One slot of an emitter's Particles array. Slots are reused rather than removed, so an index
// names a place and not a particular particle: code that remembers an index may later find another
// particle there. A spawn has to write whatever a later step reads, or values of the slot's former
// particle show through.
struct FParticle
{
	// Starting values such as InitialSize, InitialSpin and StartLocation are stored beside the
	// running Size and Location. Over-life factors can then be taken from the starting value;
	// multiplying the running value by 0.9 each step would compound and make the result depend on
	// the frame rate.
	ZR_DECLARE_MEMBERS(ZR_FPARTICLE_MEMBERS)
};

// LifeFraction comes first here and in the three tables that follow. It is relative, not in
// seconds: 0.5 means half-way through the table, whatever the particle's lifetime.
#define ZR_FPARTICLECOLORSCALE_MEMBERS(M)                                                                              \
	M(FLOAT, FLOAT, LifeFraction, 1, CPF_Edit, "")                                                                     \
	M(STRUCT, FColor, Color, 1, CPF_Edit, "Color")
// One key of a colour table. The lookup needs an entry at or after the time it is asked for, so a
// table whose last key is at 0.8 has an answer for 0.7 but none for 0.9. A closing key at 1 covers
// the whole run.
struct FParticleColorScale
{
	ZR_DECLARE_MEMBERS(ZR_FPARTICLECOLORSCALE_MEMBERS)
};

// SizeFactor is one number, unlike the vectors of the next two tables, so a single key cannot
// stretch a particle along one axis.
#define ZR_FPARTICLETIMESCALE_MEMBERS(M)                                                                               \
	M(FLOAT, FLOAT, LifeFraction, 1, CPF_Edit, "")                                                                     \
	M(FLOAT, FLOAT, SizeFactor, 1, CPF_Edit, "")
// One key of the size table. The factor is relative, so particles that drew different initial
// sizes can share the same table: a factor of 2 stands for 8 on a size of 4 and for 20 on a size
// of 10.
struct FParticleTimeScale
{
	ZR_DECLARE_MEMBERS(ZR_FPARTICLETIMESCALE_MEMBERS)
};

#define ZR_FPARTICLEREVOLUTIONSCALE_MEMBERS(M)                                                                         \
	M(FLOAT, FLOAT, LifeFraction, 1, CPF_Edit, "")                                                                     \
	M(STRUCT, FVector, RateFactor, 1, CPF_Edit, "Vector")
// One key of the table for orbit rates, with a factor for each axis. It has the same shape as the
// velocity key below but is a type of its own, and that lets the vector lookup be overloaded on
// the table it is given.
struct FParticleRevolutionScale
{
	ZR_DECLARE_MEMBERS(ZR_FPARTICLEREVOLUTIONSCALE_MEMBERS)
};

#define ZR_FPARTICLEVELOCITYSCALE_MEMBERS(M)                                                                           \
	M(FLOAT, FLOAT, LifeFraction, 1, CPF_Edit, "")                                                                     \
	M(STRUCT, FVector, SpeedFactor, 1, CPF_Edit, "Vector")
// One key of the table for velocities. A factor of 1 on an axis leaves that axis unchanged and 0
// stops it, so (1, 1, 0) keeps the horizontal motion and removes the vertical.
struct FParticleVelocityScale
{
	ZR_DECLARE_MEMBERS(ZR_FPARTICLEVELOCITYSCALE_MEMBERS)
};

// A sound the emitter may play when a particle is born or collides.
#define ZR_FPARTICLESOUND_MEMBERS(M)                                                                                   \
	M(OBJECT, USound*, Sound, 1, CPF_Edit, "Sound")                                                                    \
	M(STRUCT, FRange, Radius, 1, CPF_Edit, "Range")                                                                    \
	M(STRUCT, FRange, Pitch, 1, CPF_Edit, "Range")                                                                     \
	M(STRUCT, FRange, Volume, 1, CPF_Edit, "Range")                                                                    \
	M(STRUCT, FRange, Probability, 1, CPF_Edit, "Range")
// One entry of an emitter's Sounds list, which spawns and collisions share; each of the two has
// its own index range to pick from it. Apart from the sound itself the values are ranges, so two
// plays of the same entry can differ in loudness, pitch and reach.
struct FParticleSound
{
	// The ranges start out unwritten in a default-built entry, as FRange sets nothing. Fill all
	// four before using one made in C++.
	ZR_DECLARE_MEMBERS(ZR_FPARTICLESOUND_MEMBERS)
};

/*-----------------------------------------------------------------------------
    Enumerations (one byte each).
-----------------------------------------------------------------------------*/

enum EParticleCoordinateSystem
{
	// The members that hold these enumerations are plain bytes, so a stored value need not match
	// any name here; a switch over one needs a default case. The numbers are also what saved data
	// contains: inserting a value in the middle would change the meaning of data saved earlier, so
	// new ones belong at the end.
	PTCS_Independent = 0,
	PTCS_Relative = 1,
	PTCS_Absolute = 2,
};
enum EParticleSpawnShape
{
	// The box, sphere and polar shapes have a setting each: SpawnBoxRange, SpawnSphereRadiusRange
	// and SpawnPolarRange. PTSH_All is the number 3 and not a mask of the others, so it cannot be
	// tested with a bitwise and.
	PTSH_Box = 0,
	PTSH_Sphere = 1,
	PTSH_Polar = 2,
	PTSH_All = 3,
};
enum EParticleMeshVertexOrder
{
	// Chooses how spawns go through the vertices of SpawnMesh. Walking them in order needs a
	// position that outlasts a single spawn, which is why the emitter has MeshVertexCursor among
	// its transient members.
	PTMV_None = 0,
	PTMV_InOrder = 1,
	PTMV_Random = 2,
};
enum EParticleRotationSource
{
	// The choice that RotateByRotationSource works from. PTRS_Offset goes with the fixed
	// RotationOffset and PTRS_Normal with RotationDirection, so changing either member matters
	// only under its own mode.
	PTRS_None = 0,
	PTRS_Actor = 1,
	PTRS_Offset = 2,
	PTRS_Normal = 3,
};
enum EParticleJointMode
{
	// The joint positions are kept for the whole emitter in JointPoints, while each particle
	// stores its own JointIndex and LastJointLocation. A following particle needs both: the index
	// says which joint is its own, and the last location lets a step work out how far that joint
	// has moved.
	PTJM_None = 0,
	PTJM_SpawnOffset = 1,
	PTJM_Follow = 2,
};
enum EParticleSoundSelection
{
	// The shared counter lives in the emitter and the own counter in the particle. With an own
	// counter, two particles that each hit something for the second time are at the same place in
	// the list; with the shared one, the second hit moves on from the first. Spawn and collision
	// sounds have separate cursors, so neither advances the other.
	PTSC_None = 0,
	PTSC_SharedCounter = 1,
	PTSC_OwnCounter = 2,
	PTSC_Random = 3,
};
enum EParticleDrawStyle
{
	// Kept in the byte DrawStyle. Alpha testing, depth testing and depth writing are separate
	// flags of the emitter, so a style does not stand for the whole blending state.
	PTDS_Regular = 0,
	PTDS_AlphaBlend = 1,
	PTDS_Modulated = 2,
	PTDS_Translucent = 3,
	PTDS_AlphaModulate = 4,
	PTDS_Darken = 5,
	PTDS_Brighten = 6,
};
enum EParticleVelocityDirection
{
	// Goes with the byte VelocityDirectionMode. Two of the modes are opposite directions relative
	// to the owner, so they need an owner with a known position.
	PTVD_None = 0,
	PTVD_AwayFromOwner = 1,
	PTVD_TowardOwner = 2,
	PTVD_AddRadial = 3,
};

// The script enumerations and their value names, in value order (Engine.q
// declares them inside ParticleEmitter).
#define ZR_PARTICLE_ENUMS(X)                                                                                           \
	X(EParticleCoordinateSystem, PTCS_Independent, PTCS_Relative, PTCS_Absolute)                                       \
	X(EParticleSpawnShape, PTSH_Box, PTSH_Sphere, PTSH_Polar, PTSH_All)                                                \
	X(EParticleMeshVertexOrder, PTMV_None, PTMV_InOrder, PTMV_Random)                                                  \
	X(EParticleRotationSource, PTRS_None, PTRS_Actor, PTRS_Offset, PTRS_Normal)                                        \
	X(EParticleJointMode, PTJM_None, PTJM_SpawnOffset, PTJM_Follow)                                                    \
	X(EParticleSoundSelection, PTSC_None, PTSC_SharedCounter, PTSC_OwnCounter, PTSC_Random)                            \
	X(EParticleDrawStyle, PTDS_Regular, PTDS_AlphaBlend, PTDS_Modulated, PTDS_Translucent, PTDS_AlphaModulate,         \
	  PTDS_Darken, PTDS_Brighten)                                                                                      \
	X(EParticleVelocityDirection, PTVD_None, PTVD_AwayFromOwner, PTVD_TowardOwner, PTVD_AddRadial)

// Limits of what packages and script may ask of an emitter.
enum
{
	// Bounds the memory one emitter can ask for. A particle has 14 vectors, a colour, three floats
	// and four integers, or 200 bytes with 12-byte vectors, so 16384 slots take 3,276,800 bytes.
	// ClampSlotCount applies the limit at both ends: 20000 becomes 16384 and -5 becomes 0.
	PARTICLE_MAX_SLOTS = 16384,
	// Bounds the work of a warm-up, since its rate and its share of a lifetime are free numbers in
	// the settings. At 60 steps a second, 30 seconds of warm-up would ask for 1800 steps in one
	// go, which is over this limit.
	PARTICLE_MAX_WARMUP_STEPS = 1000,
};

/*-----------------------------------------------------------------------------
    UParticleEmitter.
-----------------------------------------------------------------------------*/

#define ZR_UPARTICLEEMITTER_MEMBERS(M)                                                                                 \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bCollide, 1, CPF_Edit, "")                                                                       \
	M(BOOL, BITFIELD, bCollidePlanes, 1, CPF_Edit, "")                                                                 \
	M(BOOL, BITFIELD, bLimitCollisions, 1, CPF_Edit, "")                                                               \
	M(BOOL, BITFIELD, bCollisionSpawnSpeed, 1, CPF_Edit, "")                                                           \
	M(BOOL, BITFIELD, bColorOverLife, 1, CPF_Edit, "")                                                                 \
	M(BOOL, BITFIELD, bFadeOut, 1, CPF_Edit, "")                                                                       \
	M(BOOL, BITFIELD, bFadeIn, 1, CPF_Edit, "")                                                                        \
	M(BOOL, BITFIELD, bActorForces, 1, CPF_Edit, "")                                                                   \
	M(BOOL, BITFIELD, bResetOnEdit, 1, CPF_Edit, "")                                                                   \
	M(BOOL, BITFIELD, bRespawn, 1, CPF_Edit, "")                                                                       \
	M(BOOL, BITFIELD, bDisableOnFinish, 1, CPF_Edit, "")                                                               \
	M(BOOL, BITFIELD, bAutoReset, 1, CPF_Edit, "")                                                                     \
	M(BOOL, BITFIELD, bDisabled, 1, CPF_Edit, "")                                                                      \
	M(BOOL, BITFIELD, bStartDisabled, 1, CPF_Edit, "")                                                                 \
	M(BOOL, BITFIELD, bMeshNormalVelocity, 1, CPF_Edit, "")                                                            \
	M(BOOL, BITFIELD, bUniformSpawnMeshScale, 1, CPF_Edit, "")                                                         \
	M(BOOL, BITFIELD, bUniformMeshNormalSpeed, 1, CPF_Edit, "")                                                        \
	M(BOOL, BITFIELD, bMeshVertexColor, 1, CPF_Edit, "")                                                               \
	M(BOOL, BITFIELD, bFilterMeshByDirection, 1, CPF_Edit, "")                                                         \
	M(BOOL, BITFIELD, bAlphaTest, 1, CPF_Edit, "")                                                                     \
	M(BOOL, BITFIELD, bAcceptsProjectors, 1, CPF_Edit, "")                                                             \
	M(BOOL, BITFIELD, bZTest, 1, CPF_Edit, "")                                                                         \
	M(BOOL, BITFIELD, bZWrite, 1, CPF_Edit, "")                                                                        \
	M(BOOL, BITFIELD, bOrbit, 1, CPF_Edit, "")                                                                         \
	M(BOOL, BITFIELD, bOrbitOverLife, 1, CPF_Edit, "")                                                                 \
	M(BOOL, BITFIELD, bSpin, 1, CPF_Edit, "")                                                                          \
	M(BOOL, BITFIELD, bBounceDampsSpin, 1, CPF_Edit, "")                                                               \
	M(BOOL, BITFIELD, bSizeOverLife, 1, CPF_Edit, "")                                                                  \
	M(BOOL, BITFIELD, bSizeBySeconds, 1, CPF_Edit, "")                                                                 \
	M(BOOL, BITFIELD, bSizeShrinksWithAge, 1, CPF_Edit, "")                                                            \
	M(BOOL, BITFIELD, bUniformSize, 1, CPF_Edit, "")                                                                   \
	M(BOOL, BITFIELD, bVelocityFromMotion, 1, CPF_Edit, "")                                                            \
	M(BOOL, BITFIELD, bSizeXBySpeed, 1, CPF_Edit, "")                                                                  \
	M(BOOL, BITFIELD, bSizeYBySpeed, 1, CPF_Edit, "")                                                                  \
	M(BOOL, BITFIELD, bSizeZBySpeed, 1, CPF_Edit, "")                                                                  \
	M(BOOL, BITFIELD, bAutoInitialFill, 1, CPF_Edit, "")                                                               \
	M(BOOL, BITFIELD, bBlendSubImages, 1, CPF_Edit, "")                                                                \
	M(BOOL, BITFIELD, bSubImageTiming, 1, CPF_Edit, "")                                                                \
	M(BOOL, BITFIELD, bRandomSubImage, 1, CPF_Edit, "")                                                                \
	M(BOOL, BITFIELD, bTriggerToggles, 1, CPF_Edit, "")                                                                \
	M(BOOL, BITFIELD, bResetOnTrigger, 1, CPF_Edit, "")                                                                \
	M(BOOL, BITFIELD, bVelocityOverLife, 1, CPF_Edit, "")                                                              \
	M(BOOL, BITFIELD, bInheritOwnerVelocity, 1, CPF_Edit, "")                                                          \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, LowDetailShare, 1, CPF_Edit, "")                                                                   \
	M(STRUCT, FVectorNoInit, Acceleration, 1, CPF_Edit, "Vector")                                                      \
	M(STRUCT, FVectorNoInit, CollisionExtentScale, 1, CPF_Edit, "Vector")                                              \
	M(STRUCT, FRangeVector, BounceDampingRange, 1, CPF_Edit, "RangeVector")                                            \
	M(ARRAY, TArrayNoInit<FPlane>, CollisionPlanes, 1, CPF_Edit, "struct:Plane")                                       \
	M(STRUCT, FRange, CollisionLimitRange, 1, CPF_Edit, "Range")                                                       \
	M(INT, INT, CollisionSpawnEmitter, 1, CPF_Edit, "")                                                                \
	M(INT, INT, CollisionSpawnCount, 1, CPF_Edit, "")                                                                  \
	M(STRUCT, FRangeVector, CollisionSpawnSpeedRange, 1, CPF_Edit, "RangeVector")                                      \
	M(ARRAY, TArrayNoInit<FParticleColorScale>, ColorOverLife, 1, CPF_Edit, "struct:ParticleColorScale")              \
	M(FLOAT, FLOAT, ColorOverLifeRepeats, 1, CPF_Edit, "")                                                             \
	M(STRUCT, FRangeVector, ColorTintRange, 1, CPF_Edit, "RangeVector")                                                \
	M(FLOAT, FLOAT, Opacity, 1, CPF_Edit, "")                                                                          \
	M(STRUCT, FPlaneNoInit, FadeOutAmount, 1, CPF_Edit, "Plane")                                                       \
	M(FLOAT, FLOAT, FadeOutStart, 1, CPF_Edit, "")                                                                     \
	M(STRUCT, FPlaneNoInit, FadeInAmount, 1, CPF_Edit, "Plane")                                                        \
	M(FLOAT, FLOAT, FadeInEnd, 1, CPF_Edit, "")                                                                        \
	M(BYTE, BYTE, CoordinateSystem, 1, CPF_Edit, "EParticleCoordinateSystem")                                          \
	M(INT, INT, MaxParticles, 1, CPF_Edit, "")                                                                         \
	M(BYTE, BYTE, StartNormalAxis, 1, CPF_Edit, "")                                                                    \
	M(STRUCT, FRange, AutoResetDelayRange, 1, CPF_Edit, "Range")                                                       \
	M(BYTE, BYTE, DetailMode, 1, CPF_Edit, "")                                                                         \
	M(STRUCT, FVectorNoInit, SpawnOffset, 1, CPF_Edit, "Vector")                                                       \
	M(STRUCT, FRangeVector, SpawnBoxRange, 1, CPF_Edit, "RangeVector")                                                 \
	M(INT, INT, LocationSourceEmitter, 1, CPF_Edit, "")                                                                \
	M(BYTE, BYTE, SpawnShape, 1, CPF_Edit, "EParticleSpawnShape")                                                      \
	M(STRUCT, FRange, SpawnSphereRadiusRange, 1, CPF_Edit, "Range")                                                    \
	M(STRUCT, FRangeVector, SpawnPolarRange, 1, CPF_Edit, "RangeVector")                                               \
	M(STRUCT, FRange, MassRange, 1, CPF_Edit, "Range")                                                                 \
	M(OBJECT, UStaticMesh*, SpawnMesh, 1, CPF_Edit, "StaticMesh")                                                      \
	M(BYTE, BYTE, MeshVertexOrder, 1, CPF_Edit, "EParticleMeshVertexOrder")                                            \
	M(STRUCT, FRangeVector, MeshNormalSpeedRange, 1, CPF_Edit, "RangeVector")                                          \
	M(STRUCT, FRangeVector, SpawnMeshScaleRange, 1, CPF_Edit, "RangeVector")                                           \
	M(STRUCT, FVectorNoInit, MeshFilterDirection, 1, CPF_Edit, "Vector")                                               \
	M(STRUCT, FRange, MeshFilterThresholdRange, 1, CPF_Edit, "Range")                                                  \
	M(INT, INT, AlphaRef, 1, CPF_Edit, "")                                                                             \
	M(STRUCT, FRangeVector, OrbitCentreRange, 1, CPF_Edit, "RangeVector")                                              \
	M(STRUCT, FRangeVector, OrbitRateRange, 1, CPF_Edit, "RangeVector")                                                \
	M(ARRAY, TArrayNoInit<FParticleRevolutionScale>, OrbitOverLife, 1, CPF_Edit, "struct:ParticleRevolutionScale")    \
	M(FLOAT, FLOAT, OrbitOverLifeRepeats, 1, CPF_Edit, "")                                                             \
	M(BYTE, BYTE, RotationSource, 1, CPF_Edit, "EParticleRotationSource")                                              \
	M(STRUCT, FRotatorNoInit, RotationOffset, 1, CPF_Edit, "Rotator")                                                  \
	M(STRUCT, FVectorNoInit, SpinReverseChance, 1, CPF_Edit, "Vector")                                                 \
	M(STRUCT, FRangeVector, SpinRateRange, 1, CPF_Edit, "RangeVector")                                                 \
	M(STRUCT, FRangeVector, InitialSpinRange, 1, CPF_Edit, "RangeVector")                                              \
	M(STRUCT, FRangeVector, BounceSpinDampingRange, 1, CPF_Edit, "RangeVector")                                        \
	M(STRUCT, FVectorNoInit, RotationDirection, 1, CPF_Edit, "Vector")                                                 \
	M(ARRAY, TArrayNoInit<FParticleTimeScale>, SizeOverLife, 1, CPF_Edit, "struct:ParticleTimeScale")                 \
	M(FLOAT, FLOAT, SizeOverLifeRepeats, 1, CPF_Edit, "")                                                              \
	M(STRUCT, FRangeVector, InitialSizeRange, 1, CPF_Edit, "RangeVector")                                              \
	M(STRUCT, FVectorNoInit, SizePerSpeed, 1, CPF_Edit, "Vector")                                                      \
	M(FLOAT, FLOAT, SizePerSpeedCap, 1, CPF_Edit, "")                                                                  \
	M(BYTE, BYTE, JointLocationMode, 1, CPF_Edit, "EParticleJointMode")                                                \
	M(OBJECT, AActor*, JointSourceActor, 1, CPF_Edit, "Actor")                                                         \
	M(STRUCT, FVectorNoInit, JointLocationScale, 1, CPF_Edit, "Vector")                                                \
	M(STRUCT, FRange, JointPickRange, 1, CPF_Edit, "Range")                                                            \
	M(ARRAY, TArrayNoInit<FParticleSound>, Sounds, 1, CPF_Edit, "struct:ParticleSound")                                \
	M(BYTE, BYTE, SpawnSoundChoice, 1, CPF_Edit, "EParticleSoundSelection")                                            \
	M(STRUCT, FRange, SpawnSoundIndexRange, 1, CPF_Edit, "Range")                                                      \
	M(STRUCT, FRange, SpawnSoundChanceScale, 1, CPF_Edit, "Range")                                                     \
	M(BYTE, BYTE, CollisionSoundChoice, 1, CPF_Edit, "EParticleSoundSelection")                                        \
	M(STRUCT, FRange, CollisionSoundIndexRange, 1, CPF_Edit, "Range")                                                  \
	M(STRUCT, FRange, CollisionSoundChanceScale, 1, CPF_Edit, "Range")                                                 \
	M(FLOAT, FLOAT, ParticlesPerSecond, 1, CPF_Edit, "")                                                               \
	M(FLOAT, FLOAT, InitialFillRate, 1, CPF_Edit, "")                                                                  \
	M(BYTE, BYTE, DrawStyle, 1, CPF_Edit, "EParticleDrawStyle")                                                        \
	M(OBJECT, UTexture*, Texture, 1, CPF_Edit, "Texture")                                                              \
	M(INT, INT, SubImagesU, 1, CPF_Edit, "")                                                                           \
	M(INT, INT, SubImagesV, 1, CPF_Edit, "")                                                                           \
	M(ARRAY, TArrayNoInit<FLOAT>, SubImageTiming, 1, CPF_Edit, "float")                                                \
	M(INT, INT, SubImageFirst, 1, CPF_Edit, "")                                                                        \
	M(INT, INT, SubImageLast, 1, CPF_Edit, "")                                                                         \
	M(FLOAT, FLOAT, UndrawnTimeout, 1, CPF_Edit, "")                                                                   \
	M(FLOAT, FLOAT, RestSpeedSquared, 1, CPF_Edit, "")                                                                 \
	M(STRUCT, FRange, InitialAgeRange, 1, CPF_Edit, "Range")                                                           \
	M(STRUCT, FRange, LifetimeRange, 1, CPF_Edit, "Range")                                                             \
	M(STRUCT, FRange, StartDelayRange, 1, CPF_Edit, "Range")                                                           \
	M(STRUCT, FRange, TriggerBurstRange, 1, CPF_Edit, "Range")                                                         \
	M(FLOAT, FLOAT, TriggerSpawnRate, 1, CPF_Edit, "")                                                                 \
	M(STRUCT, FRangeVector, InitialVelocityRange, 1, CPF_Edit, "RangeVector")                                          \
	M(STRUCT, FRange, RadialSpeedRange, 1, CPF_Edit, "Range")                                                          \
	M(STRUCT, FVectorNoInit, SpeedLimit, 1, CPF_Edit, "Vector")                                                        \
	M(STRUCT, FRangeVector, DragRange, 1, CPF_Edit, "RangeVector")                                                     \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bRotateDrag, 1, CPF_Edit, "")                                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, VelocitySourceEmitter, 1, CPF_Edit, "")                                                                \
	M(STRUCT, FRangeVector, VelocitySourceScaleRange, 1, CPF_Edit, "RangeVector")                                      \
	M(BYTE, BYTE, VelocityDirectionMode, 1, CPF_Edit, "EParticleVelocityDirection")                                    \
	M(ARRAY, TArrayNoInit<FParticleVelocityScale>, VelocityOverLife, 1, CPF_Edit, "struct:ParticleVelocityScale")     \
	M(FLOAT, FLOAT, VelocityOverLifeRepeats, 1, CPF_Edit, "")                                                          \
	M(FLOAT, FLOAT, WarmupStepsPerSecond, 1, CPF_Edit, "")                                                             \
	M(FLOAT, FLOAT, WarmupLifeShare, 1, CPF_Edit, "")                                                                  \
	M(OBJECT, AEmitter*, Owner, 1, CPF_Transient, "Emitter")                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bInitialized, 1, CPF_Transient, "")                                                              \
	M(BOOL, BITFIELD, bUpdatedSinceDraw, 1, CPF_Transient, "")                                                         \
	M(BOOL, BITFIELD, bFinished, 1, CPF_Transient, "")                                                                 \
	M(BOOL, BITFIELD, bWarmupDone, 1, CPF_Transient, "")                                                               \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, UndrawnTime, 1, CPF_Transient, "")                                                                 \
	M(ARRAY, TArrayNoInit<FParticle>, Particles, 1, CPF_Transient, "struct:Particle")                                  \
	M(INT, INT, NextSlot, 1, CPF_Transient, "")                                                                        \
	M(INT, INT, UsedSlots, 1, CPF_Transient, "")                                                                       \
	M(FLOAT, FLOAT, SpawnRemainder, 1, CPF_Transient, "")                                                              \
	M(STRUCT, FBoxNoInit, BoundingBox, 1, CPF_Transient, "Box")                                                        \
	M(STRUCT, FVectorNoInit, ActiveExtentScale, 1, CPF_Transient, "Vector")                                            \
	M(INT, INT, SpawnSerial, 1, CPF_Transient, "")                                                                     \
	M(FLOAT, FLOAT, InitialDelay, 1, CPF_Transient, "")                                                                \
	M(STRUCT, FVectorNoInit, SystemOffset, 1, CPF_Transient, "Vector")                                                 \
	M(FLOAT, FLOAT, ResetCountdown, 1, CPF_Transient, "")                                                              \
	M(INT, INT, SlotCount, 1, CPF_Transient, "")                                                                       \
	M(INT, INT, CollisionSoundCursor, 1, CPF_Transient, "")                                                            \
	M(INT, INT, SpawnSoundCursor, 1, CPF_Transient, "")                                                                \
	M(INT, INT, MeshVertexCursor, 1, CPF_Transient, "")                                                                \
	M(FLOAT, FLOAT, PeakSizeFactor, 1, CPF_Transient, "")                                                              \
	M(INT, INT, KillRequested, 1, CPF_Transient, "")                                                                   \
	M(INT, INT, QueuedSpawns, 1, CPF_Transient, "")                                                                    \
	M(STRUCT, FVectorNoInit, MeshFilterDirectionUnit, 1, CPF_Transient, "Vector")                                      \
	M(ARRAY, TArrayNoInit<FVector>, JointPoints, 1, CPF_Transient, "struct:Vector")                                    \
	M(INT, INT, TriggerBudget, 1, CPF_Transient, "")                                                                   \
	M(INT, INT, LiveParticleCount, 1, CPF_Transient, "")                                                               \
	M(STRUCT, FRangeVector, ActiveDragRange, 1, CPF_Transient, "RangeVector")

// Where the sound choice of a spawn or a collision comes from.
enum EParticleSoundEvent
{
	// Tells PlayParticleSound which of two parallel sets of members to use: the choice, index
	// range, chance scale and cursor for spawns, or those for collisions. It is used in C++ only
	// and so is not in the list of script enumerations above.
	PSE_Spawn = 0,
	PSE_Collision = 1,
};

// Settings and running state share one object but are kept apart by their flags: CPF_Edit members
// are what a designer sets, CPF_Transient ones are not saved and must be built again after
// loading. Other emitters are named by integers such as CollisionSpawnEmitter and
// LocationSourceEmitter. OwnerEmitter turns such a number into a pointer and may answer null, so
// test it before use; reordering the owner's emitters changes what the numbers refer to.
class UParticleEmitter : public UObject
{
	// Registers the class with the object system as a child of UObject in the Engine package, with
	// no class flags. The script class has to match it in name and parent.
	DECLARE_CLASS(UParticleEmitter, UObject, 0, Engine)
public:
	// Flags are packed by position, so inserting one shifts those after it. The opening run has
	// 43, more than a 32-bit word holds: bUniformSize is its 31st and bSizeXBySpeed its 33rd,
	// which starts the second word. The unnamed BITS entries separate a run of flags from its
	// neighbours, as around bRotateDrag. Some settings have a transient partner, such as DragRange
	// and ActiveDragRange, so a temporary change can go to the partner and leave the designer's
	// value intact.
	ZR_DECLARE_MEMBERS(ZR_UPARTICLEEMITTER_MEMBERS)

	UParticleEmitter() {}

	// UObject.
	void PostLoad() override;
	// Part of the object system's teardown, which can come for an emitter that never got as far as
	// Initialize. What it releases must therefore be fit to release in that state too.
	void Destroy() override;
	// Runs after a property was edited, so a setting can change while particles are alive. For
	// that reason the slots in use have their own count, SlotCount: until the slots are allocated
	// anew, MaxParticles may already say something else, and loops over Particles must not rely on
	// it.
	void PostEditChange() override;

	// Life cycle (ZrParticleEmitter.cpp). Initialize allocates Count slots
	// (clamped to 0..PARTICLE_MAX_SLOTS, one warning) that all read dead.
	virtual void Initialize(INT Count);
	// Virtual like Initialize and Reset, so that a derived emitter with data of its own for each
	// slot can keep it in step with the slots. An override should call the base as well, or the
	// shared counters and the slot array are left behind.
	virtual void CleanUp();
	virtual void Reset();
	// Takes one factor for the whole emitter, so proportions between axes are kept. Repeated calls
	// compound if each scales the present values: 2 followed by 0.5 comes back to the start.
	virtual void Scale(FLOAT Factor);
	// Pushes live particles near a force-carrying actor
	// (ZrParticleEmitterCollision.cpp).
	virtual void HandleActorForce(AActor* Other, FLOAT DeltaTime);
	// Spawning (ZrParticleEmitterSpawn.cpp).
	virtual FLOAT SpawnParticles(FLOAT OldLeftover, FLOAT Rate, FLOAT DeltaTime);
	// Index must be a valid place in Particles, so slots have to exist before the first spawn.
	// SpawnParticles decides how many to make and returns a leftover to be passed in again at the
	// next step. Without that carry, a rate of 10 a second at steps of 0.05 seconds asks for half
	// a particle each time, and rounding down would never spawn one.
	virtual void SpawnParticle(INT Index, FLOAT SpawnTime, INT Flags, INT SpawnFlags, const FVector& LocalLocationOffset);
	// The step (ZrParticleEmitterUpdate.cpp): live particles after it.
	virtual INT UpdateParticles(FLOAT DeltaTime);
	// A hook for one particle, empty here so that an emitter without extra work for each particle
	// need not override it. The parameter names are commented out to avoid warnings about unused
	// parameters; an override is free to name them.
	virtual void UpdateParticle(FLOAT /*DeltaTime*/, INT /*Index*/) {}
	// Draws the particles; the base draws nothing and clears
	// bUpdatedSinceDraw.
	virtual INT RenderParticles(FDynamicActor* DynActor, FLevelSceneNode* SceneNode, TList<FDynamicLight*>* Lights,
	                            FRenderInterface* RI);

	// Script natives, bound by name.
	void execSpawnParticle(FFrame& Stack, void* Result);
	// A native reads its arguments from Stack in the order the script declares them and writes an
	// answer, if it has one, through Result. Reading too few or in another order would leave the
	// script's code pointer in the wrong place for what follows.
	void execTrigger(FFrame& Stack, void* Result);
	// These functions are bound by their names as text, through the lookup declared after the
	// class. Renaming one in C++ alone still compiles but leaves the script function without its
	// native.
	void execReset(FFrame& Stack, void* Result);

	// The parts of the step and of spawning.
	// Rotates V from the rotation source's frame into world axes; the
	// location variant lowers a normal rotation's pitch when StartNormalAxis
	// is 1.
	FVector RotateByRotationSource(const FVector& V, UBOOL bLocation) const;
	// Picks and plays a spawn or collision sound at Where (Collisions: the
	// particle's count, for the own-counter choice of collisions).
	void PlayParticleSound(EParticleSoundEvent Event, INT Collisions, const FVector& Where);
	// The collision test and response of slot Index; answers 0 when the
	// particle died (the slot is dead), else 1 with bHit telling whether
	// something was hit.
	UBOOL CollideParticle(INT Index, FLOAT DeltaTime, UBOOL& bHit);
	// The owner's emitter at Index, null when out of range or missing.
	UParticleEmitter* OwnerEmitter(INT Index) const;
	// Adds Count particles requested by script or by triggers (saturating).
	void AddQueuedSpawns(INT Count);
	// The number of slots an emitter with this many configured particles
	// gets (0..PARTICLE_MAX_SLOTS).
	static INT ClampSlotCount(INT Count);
};

// The name lookup of the emitter's script natives.
void* appFindEngineParticleEmitterNative(const TCHAR* Name);

// The value of a life-scale table at Time (0..1), with the table's repeats.
// Answers 0 when no entry lies at or after the time.
UBOOL appParticleLookupSize(const TArray<FParticleTimeScale>& Table, FLOAT Time, FLOAT& Out);
// Both vector lookups share a name and are told apart by the table type alone. The time passed in
// is table time, not age: with Repeats 1 the table is run through twice, so an age of 0.3 is at
// 0.6 in the first run, and an age of 0.75 is at 0.5 in the second.
UBOOL appParticleLookupVector(const TArray<FParticleRevolutionScale>& Table, FLOAT Time, FVector& Out);
// Test the answer before using Out. An empty table has no entry at or after any time, so it
// answers 0, and the caller needs a value of its own for that case, such as leaving the velocity
// as it is.
UBOOL appParticleLookupVector(const TArray<FParticleVelocityScale>& Table, FLOAT Time, FVector& Out);
// The keys hold an FColor of bytes but Out is an FPlane of floats, so later steps such as tint,
// fading and opacity can be applied before anything is rounded to bytes.
UBOOL appParticleLookupColor(const TArray<FParticleColorScale>& Table, FLOAT Time, FPlane& Out);
// The table time of relative age Age run through Repeats + 1 times.
FLOAT appParticleTableTime(FLOAT Age, FLOAT Repeats);

// The second use of each field list, this time to describe the fields to the object system. A
// field therefore belongs in the macro list: one written straight into a struct would compile but
// be missing from its table. The lines stand after the definitions because a table needs the
// complete type. The emitter comes last with its own macro, being a class rather than a struct,
// and ZR_NO_EVENTS states that it has no script events.
ZR_STRUCT_TABLE(FRange, ZR_FRANGE_MEMBERS)
ZR_STRUCT_TABLE(FRangeVector, ZR_FRANGEVECTOR_MEMBERS)
ZR_STRUCT_TABLE(FParticle, ZR_FPARTICLE_MEMBERS)
ZR_STRUCT_TABLE(FParticleColorScale, ZR_FPARTICLECOLORSCALE_MEMBERS)
ZR_STRUCT_TABLE(FParticleTimeScale, ZR_FPARTICLETIMESCALE_MEMBERS)
ZR_STRUCT_TABLE(FParticleRevolutionScale, ZR_FPARTICLEREVOLUTIONSCALE_MEMBERS)
ZR_STRUCT_TABLE(FParticleVelocityScale, ZR_FPARTICLEVELOCITYSCALE_MEMBERS)
ZR_STRUCT_TABLE(FParticleSound, ZR_FPARTICLESOUND_MEMBERS)
ZR_MEMBER_TABLE(UParticleEmitter, ZR_UPARTICLEEMITTER_MEMBERS, ZR_NO_EVENTS)
