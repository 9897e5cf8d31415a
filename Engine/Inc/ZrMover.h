// Movers: brush actors that travel between up to 24 keyframes (doors,
// lifts, platforms), with their keyframe physics, the editor's base and key
// bookkeeping and the lighting build's raytrace keys.
#pragma once

#include "ZrActor.h"

// The number of keyframes of a mover.
enum
{
	MOVER_NUM_KEYS = 24
};

// The mover's fields. Keys are offsets from BasePosition/BaseRotation;
// during play PrevPosition/PrevRotation are where the current move started
// (the replicated interpolation start maps onto them, MoveAlpha and
// MoveRate are the interpolation fraction and rate).
#define ZR_AMOVER_MEMBERS(M)                                                                                           \
	M(BYTE, BYTE, GlideType, 1, 0, "")                                                                                 \
	M(BYTE, BYTE, KeyCount, 1, 0, "")                                                                                  \
	M(BYTE, BYTE, CurrentKey, 1, 0, "")                                                                                \
	M(BYTE, BYTE, PreviousKey, 1, 0, "")                                                                               \
	M(BYTE, BYTE, WorldRaytraceKey, 1, 0, "")                                                                          \
	M(BYTE, BYTE, BrushRaytraceKey, 1, 0, "")                                                                          \
	M(BYTE, BYTE, StoppedPosition, 1, CPF_Net, "")                                                                     \
	M(BYTE, BYTE, ClientStoppedPosition, 1, CPF_Transient, "")                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bShortestRotation, 1, 0, "")                                                                     \
	M(BOOL, BITFIELD, bWantsDoorMarker, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bNoAIRelevance, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bNoBakedMoverLighting, 1, 0, "")                                                                 \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(STRUCT, FVectorNoInit, KeyPosition, 24, 0, "Vector")                                                             \
	M(STRUCT, FRotatorNoInit, KeyRotation, 24, 0, "Rotator")                                                           \
	M(STRUCT, FVectorNoInit, BasePosition, 1, 0, "Vector")                                                             \
	M(STRUCT, FVectorNoInit, PrevPosition, 1, 0, "Vector")                                                             \
	M(STRUCT, FVectorNoInit, SavedPosition, 1, CPF_Transient, "Vector")                                                \
	M(STRUCT, FRotatorNoInit, BaseRotation, 1, 0, "Rotator")                                                           \
	M(STRUCT, FRotatorNoInit, PrevRotation, 1, 0, "Rotator")                                                           \
	M(STRUCT, FRotatorNoInit, SavedRotation, 1, CPF_Transient, "Rotator")                                              \
	M(FLOAT, FLOAT, MoveAlpha, 1, 0, "")                                                                               \
	M(FLOAT, FLOAT, MoveRate, 1, 0, "")                                                                                \
	M(STRUCT, FVectorNoInit, SimOldPos, 1, CPF_Net, "Vector")                                                          \
	M(INT, INT, SimOldRotPitch, 1, CPF_Net, "")                                                                        \
	M(INT, INT, SimOldRotYaw, 1, CPF_Net, "")                                                                          \
	M(INT, INT, SimOldRotRoll, 1, CPF_Net, "")                                                                         \
	M(STRUCT, FVectorNoInit, SimInterpolate, 1, CPF_Net, "Vector")                                                     \
	M(STRUCT, FVectorNoInit, RealPosition, 1, CPF_Net, "Vector")                                                       \
	M(STRUCT, FRotatorNoInit, RealRotation, 1, CPF_Net, "Rotator")                                                     \
	M(NAME, FNameNoInit, DoorGroup, 1, 0, "")                                                                          \
	M(OBJECT, AMover*, DoorLeader, 1, 0, "Mover")                                                                      \
	M(OBJECT, AMover*, NextDoorMover, 1, 0, "Mover")                                                                   \
	M(OBJECT, ANavigationPoint*, MoverMarker, 1, 0, "NavigationPoint")                                                 \
	M(ARRAY, TArrayNoInit<AActor*>, AntiPortals, 1, 0, "object:Actor")

// The events native code raises on a mover.
#define ZR_AMOVER_EVENTS(E, P) E(KeyFrameReached, )

class AMover : public AActor
{
	DECLARE_CLASS(AMover, AActor, CLASS_NativeReplication, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AMOVER_MEMBERS)
	AMover() {}

	// Object and actor hooks.
	void PostLoad() override;
	void PostEditChange() override;
	void PostEditMove() override;
	void PreRaytrace() override;
	void PostRaytrace() override;
	void Spawned() override;
	void performPhysics(FLOAT DeltaSeconds) override;
	UBOOL IsAMover() override { return 1; }

	// Replication: the simulation state a server sends, and a client's
	// start of the replicated move (ZrActorReplication.cpp,
	// ZrActorNetReceive.cpp).
	ZR_DECLARE_REP_LIST
	void PreNetReceive() override;
	void PostNetReceive() override;

	// Traces see a mover exactly when they ask for movers.
	UBOOL ShouldTrace(AActor* SourceActor, DWORD TraceFlags) override;

	// Path building: a mover that wants a door node gets an "AutoDoor"
	// placed near it by the scout (1), else 0; ClearMarker forgets it.
	INT AddMyMarker(AActor* Scout) override;
	void ClearMarker() override;
	AMover* GetAMover() override { return this; }

	// The lighting build's keys: the mover stands at WorldRaytraceKey (255:
	// where it is) while the world is raytraced, at BrushRaytraceKey while
	// its own brush is.
	virtual void SetWorldRaytraceKey();
	virtual void SetBrushRaytraceKey();

	// The keyframe step of PHYS_MovingBrush.
	void physMovingBrush(FLOAT DeltaTime);

	// Puts the mover at key Key (clamped to the keys), re-filed in the
	// level's collision structure.
	void PlaceAtKey(INT Key);
};

ZR_MEMBER_TABLE(AMover, ZR_AMOVER_MEMBERS, ZR_AMOVER_EVENTS)
