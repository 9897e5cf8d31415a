// The trace flags of the level's line checks and the extra node flags that
// make chosen BSP nodes count as not solid for one check.
//
// Every line check of the level takes one 32-bit word of trace flags; it is
// passed on to the actor collision structure and the primitives. Bits not
// named here are not used.
#pragma once

enum ETraceFlags
{
	// Pawns are candidates.
	TRACE_HitPawns = 0x0001,
	// Movers are candidates.
	TRACE_HitMovers = 0x0002,
	// The level's BSP model and its terrain are tested.
	TRACE_HitLevel = 0x0004,
	// Volumes are candidates.
	TRACE_HitVolumes = 0x0008,
	// All other colliding actors are candidates.
	TRACE_HitOthers = 0x0010,
	// With HitOthers or HitVolumes: only projectile targets and blockers.
	TRACE_OnlyProjTargets = 0x0020,
	// With HitOthers or HitVolumes: only actors that block the source actor.
	TRACE_OnlyBlocking = 0x0040,
	// Actors flagged as world geometry are candidates.
	TRACE_HitWorldGeometry = 0x0080,
	// Shadow trace: only shadow casters are hit.
	TRACE_ShadowCasters = 0x0100,
	// Any hit will do.
	TRACE_AnyHit = 0x0200,
	// Only the nearest hit is wanted.
	TRACE_NearestOnly = 0x0400,
	// Fill the hit's material for zero-extent line checks on the BSP.
	TRACE_WantMaterial = 0x1000,
	// Actors drawn as a static mesh or a mesh are candidates.
	TRACE_VisibleMeshes = 0x2000,
	// Projector actors are candidates.
	TRACE_HitProjectors = 0x4000,
	// Exactly the actors that receive projectors are candidates.
	TRACE_ProjectorReceivers = 0x8000,

	// Combinations the engine passes.
	// The world only: the level, movers and world-geometry actors.
	TRACE_World = TRACE_HitLevel | TRACE_HitMovers | TRACE_HitWorldGeometry,
	// Everything that collides.
	TRACE_AllColliding = TRACE_HitPawns | TRACE_HitMovers | TRACE_HitLevel | TRACE_HitVolumes | TRACE_HitOthers |
	                     TRACE_HitWorldGeometry,
	// Bits that make the level consult actors at all.
	TRACE_Actors = TRACE_HitPawns | TRACE_HitMovers | TRACE_HitVolumes | TRACE_HitOthers | TRACE_HitWorldGeometry,
};

// Bit of the extra node flags that the zero-extent BSP line walk reads as a
// mode bit, not as a node flag: with it set, a line that starts in solid
// space passes through it until it first reaches empty space.
enum
{
	EXTRA_NODE_FLAGS_IgnoreNodeFlags = 0x10
};
