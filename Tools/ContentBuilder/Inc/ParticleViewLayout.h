// Where the ParticleView map's emitters stand and what colours they show:
// in the kit room, seen from its player start along +X (90 degrees across),
// before a wall of one colour, one emitter kind in its own region of the
// screen: a row of squares above (the opaque sprite, the two blended
// sprites of one actor, the mesh emitter's crate) and a row of streaks below
// (sparks, a crossed-strip trail, a beam between two tagged actors). Every
// colour is found nowhere else in the map; the textures are solid.
#pragma once

#include "Core.h"

struct FParticleViewPlace
{
	const TCHAR* Tag;
	FLOAT X, Y, Z;
	INT Yaw;
};

inline constexpr FParticleViewPlace PVIEW_START = {TEXT("Start"), -256, -256, -128, 0};
inline constexpr FLOAT PVIEW_VIEW_FOV = 90.f;

// The wall: the crate scaled to a thin slab facing the start, just behind
// the emitters and inside the room's side walls (the room's interior is
// -512..512 on X and Y).
inline constexpr FParticleViewPlace PVIEW_WALL = {TEXT("ParticleWall"), 230, -6, -50, 0};
inline constexpr FLOAT PVIEW_WALL_HALF[3] = {4.f, 494.f, 300.f};
inline constexpr BYTE GParticleViewWallColor[3] = {60, 60, 200};

// The opaque sprite (draw style 0, facing mode 0), one particle held still.
inline constexpr FParticleViewPlace PVIEW_SPRITE = {TEXT("ParticleSprite"), 200, -430, 60, 0};
inline constexpr FLOAT PVIEW_SPRITE_HALF = 40.f;
inline constexpr BYTE GParticleViewSpriteColor[3] = {230, 40, 40};

// One actor with two sprite emitters of the same size, each offset from it
// along Y: draw style 1 (alpha blend) and 3 (additive), textures of alpha
// PVIEW_BLEND_ALPHA.
inline constexpr FParticleViewPlace PVIEW_BLEND = {TEXT("ParticleBlend"), 200, -190, 60, 0};
inline constexpr FLOAT PVIEW_ALPHA_OFFSET_Y = -80.f;
inline constexpr FLOAT PVIEW_ADDITIVE_OFFSET_Y = 80.f;
inline constexpr BYTE PVIEW_BLEND_ALPHA = 128;
inline constexpr BYTE GParticleViewAlphaColor[3] = {40, 230, 40};
inline constexpr BYTE GParticleViewAdditiveColor[3] = {200, 100, 20};

// The mesh emitter: one unspun crate (64 units, -32..32) at particle size
// PVIEW_MESH_SIZE, skinned in its colour.
inline constexpr FParticleViewPlace PVIEW_MESH = {TEXT("ParticleMesh"), 180, 50, 60, 0};
inline constexpr FLOAT PVIEW_MESH_SIZE = 0.5f;
inline constexpr FLOAT PVIEW_CRATE_HALF = 32.f;
inline constexpr BYTE GParticleViewMeshColor[3] = {120, 0, 160};

// Sparks: spawned at the actor, flying along +Y at PVIEW_SPARK_SPEED for
// PVIEW_SPARK_LIFE seconds, no acceleration: every streak lies on the
// segment from the actor to PVIEW_SPARK_SPEED x PVIEW_SPARK_LIFE along +Y.
inline constexpr FParticleViewPlace PVIEW_SPARKS = {TEXT("ParticleSparks"), 200, -470, -160, 0};
inline constexpr FLOAT PVIEW_SPARK_SPEED = 150.f;
inline constexpr FLOAT PVIEW_SPARK_LIFE = 1.f;
inline constexpr BYTE GParticleViewSparkColor[3] = {240, 120, 240};

// The trail: particles flying along +Y like the sparks, crossed strips of
// half-width PVIEW_TRAIL_HALF (the vertical strip faces the start), one
// every 1 / PVIEW_TRAIL_RATE seconds.
inline constexpr FParticleViewPlace PVIEW_TRAIL = {TEXT("ParticleTrail"), 200, -290, -160, 0};
inline constexpr FLOAT PVIEW_TRAIL_SPEED = 120.f;
inline constexpr FLOAT PVIEW_TRAIL_LIFE = 1.5f;
inline constexpr FLOAT PVIEW_TRAIL_RATE = 3.f;
inline constexpr FLOAT PVIEW_TRAIL_HALF = 6.f;
inline constexpr BYTE GParticleViewTrailColor[3] = {0, 220, 220};

// The beam: from its actor (tagged PVIEW_BEAM's tag) to the keypoint tagged
// PVIEW_BEAM_END, no noise, half-width PVIEW_BEAM_HALF.
inline constexpr FParticleViewPlace PVIEW_BEAM = {TEXT("ParticleBeam"), 200, -80, -160, 0};
inline constexpr FParticleViewPlace PVIEW_BEAM_END = {TEXT("ParticleBeamEnd"), 200, 150, -160, 0};
inline constexpr FLOAT PVIEW_BEAM_HALF = 6.f;
inline constexpr BYTE GParticleViewBeamColor[3] = {255, 200, 120};

// The fountain: drops of its colour, drawn additively, spawned at the actor
// on the floor in front of the wall, flying up at up to
// PVIEW_FOUNTAIN_RISE, falling back under PVIEW_FOUNTAIN_FALL and fading
// out over the second half of their PVIEW_FOUNTAIN_LIFE seconds: the
// highest reach PVIEW_FOUNTAIN_RISE^2 / (2 PVIEW_FOUNTAIN_FALL) above it,
// below the streaks.
inline constexpr FParticleViewPlace PVIEW_FOUNTAIN = {TEXT("ParticleFountain"), 0, -280, -250, 0};
inline constexpr FLOAT PVIEW_FOUNTAIN_RISE = 220.f;
inline constexpr FLOAT PVIEW_FOUNTAIN_FALL = 400.f;
inline constexpr FLOAT PVIEW_FOUNTAIN_SPREAD = 40.f;
inline constexpr FLOAT PVIEW_FOUNTAIN_LIFE = 1.2f;
inline constexpr FLOAT PVIEW_FOUNTAIN_RATE = 25.f;
inline constexpr FLOAT PVIEW_FOUNTAIN_HALF = 5.f;
inline constexpr BYTE GParticleViewFountainColor[3] = {250, 240, 200};
