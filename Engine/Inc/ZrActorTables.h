// The member tables of the actor classes: one row per script-visible field,
// in declaration order. Both the C++ members and the script classes'
// properties are made from these rows (the row format is described in
// Engine/README.md). A class whose fields are not built yet has no table and
// only its super class's members; its table grows when its fields are
// needed.
//
// Every run of BOOL rows is opened and closed by a BITS row, and every
// table ends on an 8-byte boundary, so the script linker's layout and the
// C++ layout agree (the checks are compile-time).
//
// References to classes not built yet are typed in C++ (the forward
// declared class) and refer to "Core.Object" in script until the class
// exists.
#pragma once

// A class without fields of its own.
#define ZR_NO_MEMBERS(M)

/*-----------------------------------------------------------------------------
    Structs.
-----------------------------------------------------------------------------*/

// Where one static-mesh section of an actor lives among the level's mesh
// batches: the batch and the element in it (-1 for a section left out).
struct FBatchReference
{
	INT BatchIndex;
	INT ElementIndex;
};

// FPointRegion: the zone of a point.
#define ZR_FPOINTREGION_MEMBERS(M)                                                                                     \
	M(OBJECT, AZoneInfo*, Zone, 1, 0, "ZoneInfo")                                                                      \
	M(INT, INT, LeafIndex, 1, 0, "")                                                                                   \
	M(BYTE, BYTE, ZoneNumber, 1, 0, "")

// FAnimRep: the replicated animation of an actor.
#define ZR_FANIMREP_MEMBERS(M)                                                                                         \
	M(NAME, FNameNoInit, AnimSequence, 1, 0, "")                                                                       \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bAnimLoop, 1, 0, "")                                                                             \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BYTE, BYTE, AnimRate, 1, 0, "")                                                                                  \
	M(BYTE, BYTE, AnimFrame, 1, 0, "")                                                                                 \
	M(BYTE, BYTE, TweenRate, 1, 0, "")

// FPackedPosition: a pawn's location, rotation and velocity packed into one
// replicated value.
#define ZR_FPACKEDPOSITION_MEMBERS(M)                                                                                  \
	M(FLOAT, FLOAT, LocX, 1, 0, "")                                                                                    \
	M(FLOAT, FLOAT, LocY, 1, 0, "")                                                                                    \
	M(FLOAT, FLOAT, LocZ, 1, 0, "")                                                                                    \
	M(INT, INT, Pitch, 1, 0, "")                                                                                       \
	M(INT, INT, Yaw, 1, 0, "")                                                                                         \
	M(INT, INT, Roll, 1, 0, "")                                                                                        \
	M(FLOAT, FLOAT, VelX, 1, 0, "")                                                                                    \
	M(FLOAT, FLOAT, VelY, 1, 0, "")                                                                                    \
	M(FLOAT, FLOAT, VelZ, 1, 0, "")

// FKRigidBodyState: a rigid body's pose and motion in engine units: the
// position, the orientation (X, Y, Z, W), the linear velocity and the
// angular velocity (radians per second).
#define ZR_FKRIGIDBODYSTATE_MEMBERS(M)                                                                                 \
	M(STRUCT, FVectorNoInit, Position, 1, 0, "Vector")                                                                 \
	M(STRUCT, FQuat, Quaternion, 1, 0, "Quat")                                                                         \
	M(STRUCT, FVectorNoInit, LinVel, 1, 0, "Vector")                                                                   \
	M(STRUCT, FVectorNoInit, AngVel, 1, 0, "Vector")

// FHitFxData: one replicated hit effect of a pawn.
#define ZR_FHITFXDATA_MEMBERS(M)                                                                                       \
	M(NAME, FNameNoInit, Bone, 1, 0, "")                                                                               \
	M(INT, INT, Damage, 1, 0, "")                                                                                      \
	M(FLOAT, FLOAT, DirX, 1, 0, "")                                                                                    \
	M(FLOAT, FLOAT, DirY, 1, 0, "")                                                                                    \
	M(FLOAT, FLOAT, DirZ, 1, 0, "")                                                                                    \
	M(INT, INT, Flags, 1, 0, "")

// FPlayerNameInfo: a name queued for drawing.
#define ZR_FPLAYERNAMEINFO_MEMBERS(M)                                                                                  \
	M(STR, FString, NameText, 1, 0, "")                                                                                \
	M(STRUCT, FColor, NameColor, 1, 0, "Color")                                                                        \
	M(FLOAT, FLOAT, ScreenX, 1, 0, "")                                                                                 \
	M(FLOAT, FLOAT, ScreenY, 1, 0, "")

// FDecorationEntry: one kind of decoration a volume scatters.
#define ZR_FDECORATIONENTRY_MEMBERS(M)                                                                                 \
	M(OBJECT, UStaticMesh*, StaticMesh, 1, 0, "StaticMesh")                                                            \
	M(FLOAT, FLOAT, MaxCount, 1, 0, "")                                                                                \
	M(FLOAT, FLOAT, MinCount, 1, 0, "")                                                                                \
	M(FLOAT, FLOAT, MaxScale, 1, 0, "")                                                                                \
	M(FLOAT, FLOAT, MinScale, 1, 0, "")                                                                                \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bAlignToFloor, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bRandomPitch, 1, 0, "")                                                                          \
	M(BOOL, BITFIELD, bRandomYaw, 1, 0, "")                                                                            \
	M(BOOL, BITFIELD, bRandomRoll, 1, 0, "")                                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")

// FSoundEmitter: one random sound of an ambient sound.
#define ZR_FSOUNDEMITTER_MEMBERS(M)                                                                                    \
	M(FLOAT, FLOAT, Interval, 1, 0, "")                                                                                \
	M(FLOAT, FLOAT, IntervalVariance, 1, 0, "")                                                                        \
	M(FLOAT, FLOAT, Countdown, 1, 0, "")                                                                               \
	M(OBJECT, USound*, Sound, 1, 0, "Core.Object")

// FSpeechReplacement: one text-to-speech alias.
#define ZR_FSPEECHREPLACEMENT_MEMBERS(M)                                                                               \
	M(ARRAY, TArray<FString>, MatchWords, 1, 0, "string")                                                              \
	M(STR, FString, Replacement, 1, 0, "")

/*-----------------------------------------------------------------------------
    Actor.
-----------------------------------------------------------------------------*/

#define ZR_AACTOR_MEMBERS(M)                                                                                           \
	M(BYTE, BYTE, LightType, 1, CPF_Net, "")                                                                           \
	M(BYTE, BYTE, LightEffect, 1, CPF_Net, "")                                                                         \
	M(BYTE, BYTE, LightHue, 1, CPF_Net, "")                                                                            \
	M(BYTE, BYTE, LightSaturation, 1, CPF_Net, "")                                                                     \
	M(FLOAT, FLOAT, LightBrightness, 1, CPF_Net, "")                                                                   \
	M(FLOAT, FLOAT, LightRadius, 1, CPF_Net, "")                                                                       \
	M(BYTE, BYTE, LightPeriod, 1, CPF_Net, "")                                                                         \
	M(BYTE, BYTE, LightPhase, 1, CPF_Net, "")                                                                          \
	M(BYTE, BYTE, LightCone, 1, CPF_Net, "")                                                                           \
	M(BYTE, BYTE, DrawType, 1, CPF_Net, "")                                                                            \
	M(OBJECT, UStaticMesh*, StaticMesh, 1, CPF_Net, "StaticMesh")                                                     \
	M(OBJECT, AActor*, Owner, 1, DWORD(CPF_Net) | CPF_Const, "Actor")                                                  \
	M(OBJECT, AActor*, Base, 1, DWORD(CPF_Net) | CPF_Const, "Actor")                                                   \
	M(POINTER, FDynamicActor*, ActorRenderData, 1, DWORD(CPF_Native) | CPF_Transient, "")                              \
	M(POINTER, FDynamicLight*, LightRenderData, 1, DWORD(CPF_Native) | CPF_Transient, "")                              \
	M(INT, INT, RenderRevision, 1, DWORD(CPF_Native) | CPF_Transient, "")                                              \
	M(NAME, FNameNoInit, VisibilityZoneTag, 1, 0, "")                                                                  \
	M(BYTE, BYTE, Physics, 1, CPF_Net, "")                                                                             \
	M(BYTE, BYTE, RemoteRole, 1, CPF_Net, "")                                                                          \
	M(BYTE, BYTE, Role, 1, CPF_Net, "")                                                                                \
	M(BYTE, BYTE, AmbientGlow, 1, CPF_Net, "")                                                                         \
	M(FLOAT, FLOAT, NetUpdateRate, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, NetPriority, 1, 0, "")                                                                             \
	M(OBJECT, APawn*, Instigator, 1, CPF_Net, "Pawn")                                                                  \
	M(OBJECT, USound*, AmbientSound, 1, CPF_Net, "Sound")                                                        \
	M(NAME, FNameNoInit, AttachmentBone, 1, CPF_Net, "")                                                               \
	M(FLOAT, FLOAT, NetUpdateDue, 1, CPF_Transient, "")                                                                \
	M(OBJECT, ALevelInfo*, Level, 1, DWORD(CPF_Transient) | CPF_Const, "LevelInfo")                                    \
	M(OBJECT, ULevel*, XLevel, 1, DWORD(CPF_Transient) | CPF_Const, "Core.Object")                                     \
	M(STRUCT, FPointRegion, Region, 1, CPF_Const, "PointRegion")                                                       \
	M(OBJECT, UMaterial*, OverlayMaterial, 1, CPF_Net, "Material")                                                  \
	M(OBJECT, UMesh*, Mesh, 1, CPF_Net, "Mesh")                                                                 \
	M(OBJECT, UStaticMeshInstance*, MeshLightingInstance, 1, 0, "StaticMeshInstance")                                  \
	M(NAME, FNameNoInit, Tag, 1, 0, "")                                                                                \
	/* The tag of the actors this one triggers. */                                                                     \
	M(NAME, FNameNoInit, Event, 1, 0, "")                                                                              \
	M(INT, INT, LastRelevancyTag, 1, CPF_Transient, "")                                                                \
	M(ARRAY, TArrayNoInit<INT>, RenderLeaves, 1, DWORD(CPF_Native) | CPF_Transient, "int")                             \
	M(OBJECT, AInventory*, Inventory, 1, CPF_Net, "Inventory")                                                         \
	M(OBJECT, UObject*, MeshInstance, 1, CPF_Transient, "Core.Object")                                                 \
	M(ARRAY, TArrayNoInit<AActor*>, TouchingActors, 1, CPF_Const, "object:Actor")                                      \
	M(ARRAY, TArrayNoInit<DWORD>, OctreeNodeIds, 1, DWORD(CPF_Native) | CPF_Transient, "int")                          \
	M(STRUCT, FBoxNoInit, OctreeBox, 1, DWORD(CPF_Native) | CPF_Transient, "Box")                                      \
	M(STRUCT, FVectorNoInit, OctreeBoxCenter, 1, DWORD(CPF_Native) | CPF_Transient, "Vector")                          \
	M(STRUCT, FVectorNoInit, OctreeBoxExtent, 1, DWORD(CPF_Native) | CPF_Transient, "Vector")                          \
	M(STRUCT, FVectorNoInit, OctreeLocation, 1, DWORD(CPF_Native) | CPF_Transient, "Vector")                           \
	M(INT, INT, CollisionTag, 1, DWORD(CPF_Native) | CPF_Transient, "")                                                \
	M(OBJECT, AActor*, DeletedNext, 1, DWORD(CPF_Transient) | CPF_Const, "Actor")                                      \
	M(NAME, FNameNoInit, JoinGroup, 1, 0, "")                                                                          \
	M(NAME, FNameNoInit, AttachTag, 1, 0, "")                                                                          \
	M(OBJECT, APhysicsVolume*, PhysicsVolume, 1, CPF_Transient, "PhysicsVolume")                                       \
	M(STRUCT, FVectorNoInit, Location, 1, DWORD(CPF_Net) | CPF_Const, "Vector")                                        \
	M(STRUCT, FRotatorNoInit, Rotation, 1, DWORD(CPF_Net) | CPF_Const, "Rotator")                                      \
	M(STRUCT, FVectorNoInit, Velocity, 1, CPF_Net, "Vector")                                                           \
	M(FLOAT, FLOAT, Mass, 1, 0, "")                                                                                    \
	M(ARRAY, TArrayNoInit<AActor*>, AttachedActors, 1, CPF_Const, "object:Actor")                                      \
	M(STRUCT, FVectorNoInit, RelativeLocation, 1, DWORD(CPF_Net) | CPF_Const, "Vector")                                \
	M(STRUCT, FRotatorNoInit, RelativeRotation, 1, DWORD(CPF_Net) | CPF_Const, "Rotator")                              \
	M(STRUCT, FMatrixNoInit, HardAttachMatrix, 1, CPF_Transient, "Matrix")                                             \
	M(ARRAY, TArrayNoInit<FProjectorRenderInfo*>, Projectors, 1, DWORD(CPF_Native) | CPF_Transient, "pointer")         \
	M(ARRAY, TArrayNoInit<FStaticProjectorInfo*>, StaticProjectors, 1, DWORD(CPF_Native) | CPF_Transient, "pointer")   \
	M(OBJECT, UMaterial*, Texture, 1, CPF_Net, "Material")                                                          \
	M(OBJECT, UModel*, Brush, 1, CPF_Const, "Core.Object")                                                             \
	M(FLOAT, FLOAT, DrawScale, 1, CPF_Net, "")                                                                         \
	M(STRUCT, FVectorNoInit, DrawScale3D, 1, 0, "Vector")                                                              \
	M(STRUCT, FVectorNoInit, PrePivot, 1, CPF_Net, "Vector")                                                           \
	M(ARRAY, TArrayNoInit<UMaterial*>, Skins, 1, 0, "object:Core.Object")                                              \
	M(OBJECT, UMaterial*, RepSkin, 1, CPF_Net, "Material")                                                          \
	M(OBJECT, UMaterial*, UV2Material, 1, 0, "Core.Object")                                                            \
	M(OBJECT, UPrimitive*, AntiPortal, 1, 0, "Core.Object")                                                            \
	M(FLOAT, FLOAT, ScaleGlow, 1, CPF_Net, "")                                                                         \
	M(BYTE, BYTE, Style, 1, CPF_Net, "")                                                                               \
	M(BYTE, BYTE, SoundVolume, 1, CPF_Net, "")                                                                         \
	M(BYTE, BYTE, SoundPitch, 1, CPF_Net, "")                                                                          \
	M(BYTE, BYTE, SoundOcclusion, 1, CPF_Net, "")                                                                      \
	M(FLOAT, FLOAT, SoundRadius, 1, CPF_Net, "")                                                                       \
	M(FLOAT, FLOAT, CollisionRadius, 1, DWORD(CPF_Net) | CPF_Const, "")                                                \
	M(FLOAT, FLOAT, CollisionHeight, 1, DWORD(CPF_Net) | CPF_Const, "")                                                \
	M(STRUCT, FRotatorNoInit, RotationRate, 1, CPF_Net, "Rotator")                                                     \
	M(STRUCT, FRotatorNoInit, DesiredRotation, 1, CPF_Net, "Rotator")                                                  \
	M(STRUCT, FVectorNoInit, ExitPosition, 1, 0, "Vector")                                                             \
	M(FLOAT, FLOAT, LastDrawnTime, 1, CPF_Transient, "")                                                               \
	M(FLOAT, FLOAT, RemainingLife, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, TimerInterval, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, TimerCounter, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, OverlayTimer, 1, CPF_Net, "")                                                                      \
	M(FLOAT, FLOAT, SeenOverlayTimer, 1, CPF_Transient, "")                                                            \
	M(FLOAT, FLOAT, OverlayCountdown, 1, CPF_Transient, "")                                                            \
	M(FLOAT, FLOAT, LatentFloat, 1, CPF_Transient, "")                                                                 \
	M(OBJECT, UObject*, KParams, 1, 0, "Core.Object")                                                                  \
	M(STRUCT, FAnimRep, SimAnim, 1, CPF_Net, "AnimRep")                                                                \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bSpecialLit, 1, CPF_Net, "")                                                                     \
	M(BOOL, BITFIELD, bHidden, 1, CPF_Net, "")                                                                         \
	M(BOOL, BITFIELD, bOnlyOwnerSee, 1, CPF_Net, "")                                                                   \
	M(BOOL, BITFIELD, bUnlit, 1, CPF_Net, "")                                                                          \
	M(BOOL, BITFIELD, bLightingDirty, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bStatic, 1, CPF_Const, "")                                                                       \
	M(BOOL, BITFIELD, bNoDelete, 1, CPF_Const, "")                                                                     \
	M(BOOL, BITFIELD, bDeleteMe, 1, DWORD(CPF_Const) | CPF_Transient, "")                                              \
	M(BOOL, BITFIELD, bOnlyDrawIfAttached, 1, CPF_Net, "")                                                             \
	M(BOOL, BITFIELD, bWorldGeometry, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bAcceptsProjectors, 1, 0, "")                                                                    \
	M(BOOL, BITFIELD, bOnlyAffectPawns, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bIgnoreEncroachers, 1, CPF_Net, "")                                                              \
	M(BOOL, BITFIELD, bIgnoreVehicles, 1, 0, "")                                                                       \
	M(BOOL, BITFIELD, bCastsStaticShadow, 1, 0, "")                                                                    \
	M(BOOL, BITFIELD, bLightingFromBase, 1, 0, "")                                                                     \
	M(BOOL, BITFIELD, bBoneAttachIgnoresOffset, 1, 0, "")                                                              \
	M(BOOL, BITFIELD, bCanMove, 1, 0, "")                                                                              \
	M(BOOL, BITFIELD, bFitWhenPlacing, 1, 0, "")                                                                       \
	M(BOOL, BITFIELD, bBaseOnSpawn, 1, 0, "")                                                                          \
	M(BOOL, BITFIELD, bBeingDestroyed, 1, CPF_Transient, "")                                                           \
	M(BOOL, BITFIELD, bRigidAttach, 1, 0, "")                                                                          \
	M(BOOL, BITFIELD, bAnimateAttachments, 1, 0, "")                                                                   \
	M(BOOL, BITFIELD, bCollideActors, 1, DWORD(CPF_Net) | CPF_Const, "")                                               \
	M(BOOL, BITFIELD, bCollideWorld, 1, CPF_Net, "")                                                                   \
	M(BOOL, BITFIELD, bBlockActors, 1, CPF_Net, "")                                                                    \
	M(BOOL, BITFIELD, bProjTarget, 1, CPF_Net, "")                                                                     \
	M(BOOL, BITFIELD, bBlockKarma, 1, 0, "")                                                                           \
	M(BOOL, BITFIELD, bUseCylinderCollision, 1, 0, "")                                                                 \
	M(BOOL, BITFIELD, bBlockLineTraces, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bBlockExtentChecks, 1, 0, "")                                                                    \
	M(BOOL, BITFIELD, bNotifyNetReceive, 1, 0, "")                                                                     \
	M(BOOL, BITFIELD, bClientTrigger, 1, CPF_Net, "")                                                                  \
	M(BOOL, BITFIELD, bFixedRotationDir, 1, CPF_Net, "")                                                               \
	M(BOOL, BITFIELD, bRotateToDesired, 1, CPF_Net, "")                                                                \
	M(BOOL, BITFIELD, bTeleportMoved, 1, CPF_Transient, "")                                                            \
	M(BOOL, BITFIELD, bInterpolating, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bRelevantToAll, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bOwnerOnlyRelevant, 1, 0, "")                                                                    \
	M(BOOL, BITFIELD, bReplicateOnlyWhenDirty, 1, 0, "")                                                               \
	M(BOOL, BITFIELD, bRepDirty, 1, CPF_Transient, "")                                                                 \
	M(BOOL, BITFIELD, bRepInitial, 1, CPF_Transient, "")                                                               \
	M(BOOL, BITFIELD, bNetOwner, 1, DWORD(CPF_Net) | CPF_Transient, "")                                                \
	M(BOOL, BITFIELD, bRepToDemo, 1, CPF_Transient, "")                                                                \
	M(BOOL, BITFIELD, bRepToClientDemo, 1, CPF_Transient, "")                                                          \
	M(BOOL, BITFIELD, bNetReceivedCall, 1, CPF_Transient, "")                                                          \
	M(BOOL, BITFIELD, bRepOwnerEffects, 1, CPF_Transient, "")                                                          \
	M(BOOL, BITFIELD, bPositionPacked, 1, CPF_Transient, "")                                                           \
	M(BOOL, BITFIELD, bTearOff, 1, CPF_Net, "")                                                                        \
	M(BOOL, BITFIELD, bInitialActorPropsOnly, 1, 0, "")                                                                \
	M(BOOL, BITFIELD, bSendMovement, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bSimulatedPositionUpdates, 1, 0, "")                                                             \
	M(BOOL, BITFIELD, bRotationInOpenBunch, 1, 0, "")                                                                  \
	M(BOOL, BITFIELD, bSendSimAnim, 1, 0, "")                                                                          \
	M(BOOL, BITFIELD, bSendInstigator, 1, 0, "")                                                                       \
	M(BOOL, BITFIELD, bOneShotChannel, 1, 0, "")                                                                       \
	M(BOOL, BITFIELD, bNoMeshReplication, 1, 0, "")                                                                    \
	M(BOOL, BITFIELD, bNoAmbientSoundToOwner, 1, 0, "")                                                                \
	M(BOOL, BITFIELD, bTicked, 1, CPF_Transient, "")                                                                   \
	M(BOOL, BITFIELD, bTickWhilePaused, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bTickOnlyWhenSeen, 1, 0, "")                                                                     \
	M(BOOL, BITFIELD, bFadeWithLifeSpan, 1, 0, "")                                                                     \
	M(BOOL, BITFIELD, bTimerRepeats, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bOwnerDrivesAnim, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bAmbientFullVolume, 1, 0, "")                                                                    \
	M(BOOL, BITFIELD, bFixedAmbientVolume, 1, 0, "")                                                                   \
	M(BOOL, BITFIELD, bRemoveOnDedicatedServer, 1, 0, "")                                                              \
	M(BOOL, BITFIELD, bEditorHidden, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bEditorHiddenGroup, 1, 0, "")                                                                    \
	/* A selected actor shows its direction in the editor. */                                                          \
	M(BOOL, BITFIELD, bShowDirection, 1, 0, "")                                                                        \
	/* Height edits of the terrain tools keep the actor on the ground. */                                              \
	M(BOOL, BITFIELD, bKeepOnTerrain, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bMarkedObsolete, 1, 0, "")                                                                       \
	M(BOOL, BITFIELD, bHighDetailOnly, 1, 0, "")                                                                       \
	M(BOOL, BITFIELD, bOctreeSingleNode, 1, DWORD(CPF_Native) | CPF_Transient, "")                                     \
	M(BOOL, BITFIELD, bKarmaCarried, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bTraceBoneModels, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bBadStateCode, 1, CPF_Transient, "")                                                             \
	M(BOOL, BITFIELD, bScriptStarted, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bBaseAtStartup, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bHoldRoles, 1, 0, "")                                                                            \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(STRUCT, FVectorNoInit, Acceleration, 1, 0, "Vector")                                                             \
	M(FLOAT, FLOAT, Buoyancy, 1, 0, "")                                                                                \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bBounce, 1, 0, "")                                                                               \
	M(BOOL, BITFIELD, bStasis, 1, 0, "")                                                                               \
	M(BOOL, BITFIELD, bOrientOnSlope, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bIgnoreOutOfWorld, 1, 0, "")                                                                     \
	M(BOOL, BITFIELD, bTrailerPrePivot, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bTrailerSameRotation, 1, 0, "")                                                                  \
	M(BOOL, BITFIELD, bTrailerAllowRotation, 1, 0, "")                                                                 \
	M(BOOL, BITFIELD, bPathColliding, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bCollisionOffForPaths, 1, CPF_Transient, "")                                                     \
	/* A hit on the actor ends a vehicle's aim trace. */                                                               \
	M(BOOL, BITFIELD, bStopsAimTrace, 1, 0, "")                                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(NAME, FNameNoInit, InitialState, 1, 0, "")                                                                       \
	M(OBJECT, AActor*, PendingTouch, 1, 0, "Actor")                                                                    \
	M(FLOAT, FLOAT, OneShotSoundVolume, 1, 0, "")                                                                      \
	M(FLOAT, FLOAT, OneShotSoundRadius, 1, 0, "")                                                                      \
	/* Render data: the scene filter's answer for a static actor (0 not */                                             \
	/* asked, 1 drawn, 2 not), the no-sorting flag, the light flags and */                                             \
	/* the level batch element of each static-mesh section. */                                                         \
	M(BYTE, BYTE, StaticFilterState, 1, DWORD(CPF_Native) | CPF_Transient, "")                                         \
	/* How the second-UV-set material joins a static mesh's sections */                                              \
	/* (2: it alone, else multiplied in). */                                                                           \
	M(BYTE, BYTE, UV2Blend, 1, 0, "")                                                                                  \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bDisableSorting, 1, 0, "")                                                                       \
	M(BOOL, BITFIELD, bDynamicLight, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bLightChanged, 1, CPF_Transient, "")                                                             \
	M(BOOL, BITFIELD, bSelected, 1, CPF_Transient, "")                                                                 \
	/* Static-mesh lighting: baked per vertex, vertices shadow-tested by */                                          \
	/* traces, a light kept out of baked lighting; blocks rigid bodies. */                                              \
	M(BOOL, BITFIELD, bBakedLighting, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bShadowTraced, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bNoStaticLighting, 1, 0, "")                                                                     \
	M(BOOL, BITFIELD, bBlockRigidBodies, 1, 0, "")                                                                     \
	M(BOOL, BITFIELD, bShadowAttachment, 1, 0, "")                                                                     \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(NATIVE, TArrayNoInit<FBatchReference>, SectionBatchSlots, 1, DWORD(CPF_Native) | CPF_Transient, "")              \
	M(BYTE, BYTE, ParticleForceKind, 1, 0, "")                                                                         \
	M(FLOAT, FLOAT, ParticleForceRadius, 1, 0, "")                                                                     \
	M(FLOAT, FLOAT, ParticleForceStrength, 1, 0, "")                                                                   \
	M(FLOAT, FLOAT, ParticleForceNoise, 1, 0, "")                                                                      \
	/* Moving through a fluid surface disturbs it, scaled by the factor. */                                            \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bDisturbFluidSurface, 1, 0, "")                                                                  \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, FluidDisturbanceScale, 1, 0, "")                                                                   \
	/* The view filters: super-high detail only, hidden from its owner's */                                            \
	/* view; the corona flag; drawn after the translucent pass. */                                                     \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bSuperHighDetailOnly, 1, 0, "")                                                                  \
	M(BOOL, BITFIELD, bOwnerNoSee, 1, CPF_Net, "")                                                                     \
	M(BOOL, BITFIELD, bCorona, 1, 0, "")                                                                               \
	M(BOOL, BITFIELD, bDeferRendering, 1, 0, "")                                                                       \
	/* Carried to the next level with its owner (pawns and their inventory). */                                        \
	M(BOOL, BITFIELD, bTravel, 1, 0, "")                                                                               \
	/* Mesh drawing: the mesh turns to face the viewer, takes the special */                                              \
	/* tint in views that ask for it, is not drawn at all. */                                                             \
	M(BOOL, BITFIELD, bFaceViewer, 1, 0, "")                                                                              \
	M(BOOL, BITFIELD, bSpecialTint, 1, 0, "")                                                                             \
	M(BOOL, BITFIELD, bHideMesh, 1, 0, "")                                                                                \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	/* Beyond this distance (scaled by the view's cull bias) not drawn; 0 always. */                                   \
	M(FLOAT, FLOAT, CullDistance, 1, 0, "")                                                                            \
	/* Lighting: a corona that shows only from in front; lights tested for */                                             \
	/* sight before they light the actor; dynamic lights taken; at most */                                                \
	/* four lights, faded, the static ones scaled by the zone. At most */                                                 \
	/* MaxLights lights (0: none); a special-lit actor with includes is */                                                \
	/* lit only by lights named by tag or class in SpecialIncludes. */                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                        \
	M(BOOL, BITFIELD, bDirectionalCorona, 1, 0, "")                                                                       \
	M(BOOL, BITFIELD, bLightingVisibility, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bAcceptsDynamicLights, 1, 0, "")                                                                    \
	M(BOOL, BITFIELD, bFudgedLighting, 1, 0, "")                                                                          \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                        \
	M(BYTE, BYTE, MaxLights, 1, 0, "")                                                                                    \
	/* How fast a corona fades in and out (1: a third of a second). */                                                    \
	M(FLOAT, FLOAT, CoronaFadeRate, 1, 0, "")                                                                             \
	M(NAME, FNameNoInit, SpecialIncludes, 8, 0, "")                                                                    \
	/* The alpha reference of the second-UV-set material's blend (it also */                                         \
	/* keeps subclasses on the script linker's 8-byte boundary). */                                                     \
	M(FLOAT, FLOAT, UV2AlphaRef, 1, 0, "")                                                                             \
	/* Mesh drawing: the overlay of the level's high-detail mode, the bias of */                                          \
	/* a vertex mesh's level of detail and the scale of a skeletal one's */                                               \
	/* (1: as the mesh asks). */                                                                                          \
	M(OBJECT, UMaterial*, DetailOverlayMaterial, 1, 0, "Core.Object")                                                     \
	M(FLOAT, FLOAT, MeshLODBias, 1, 0, "")                                                                                \
	M(FLOAT, FLOAT, MeshLODScale, 1, 0, "")

/*-----------------------------------------------------------------------------
    Pawn and controllers.
-----------------------------------------------------------------------------*/

#define ZR_APAWN_MEMBERS(M)                                                                                            \
	M(OBJECT, AController*, Controller, 1, CPF_Net, "Controller")                                                      \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bIsWalking, 1, CPF_Net, "")                                                                      \
	M(BOOL, BITFIELD, bWantsToCrouch, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bIsCrouched, 1, CPF_Net, "")                                                                     \
	M(BOOL, BITFIELD, bTimedCrouch, 1, 0, "")                                                                          \
	M(BOOL, BITFIELD, bCanCrouch, 1, 0, "")                                                                            \
	M(BOOL, BITFIELD, bFollowFloorSlope, 1, 0, "")                                                                     \
	M(BOOL, BITFIELD, bSlowingForArrival, 1, 0, "")                                                                    \
	M(BOOL, BITFIELD, bJumpCapable, 1, 0, "")                                                                          \
	M(BOOL, BITFIELD, bCanJump, 1, 0, "")                                                                              \
	M(BOOL, BITFIELD, bCanWalk, 1, 0, "")                                                                              \
	M(BOOL, BITFIELD, bCanSwim, 1, 0, "")                                                                              \
	M(BOOL, BITFIELD, bCanFly, 1, 0, "")                                                                               \
	M(BOOL, BITFIELD, bCanClimbLadders, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bCanStrafe, 1, 0, "")                                                                            \
	M(BOOL, BITFIELD, bCanDoubleJump, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bCheckLedgeAhead, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bStopAtLedges, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bNoWallAdjustJump, 1, 0, "")                                                                     \
	M(BOOL, BITFIELD, bSimulateGravity, 1, CPF_Net, "")                                                                \
	M(BOOL, BITFIELD, bNoVelocityUpdate, 1, 0, "")                                                                     \
	M(BOOL, BITFIELD, bCanWalkOffLedges, 1, 0, "")                                                                     \
	M(BOOL, BITFIELD, bPawnHandlesHitWall, 1, 0, "")                                                                   \
	M(BOOL, BITFIELD, bNotSeenByOthers, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bHearInLineOfSight, 1, 0, "")                                                                    \
	M(BOOL, BITFIELD, bHearSameZone, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bHearAdjacentZones, 1, 0, "")                                                                    \
	M(BOOL, BITFIELD, bHearThroughWalls, 1, 0, "")                                                                     \
	M(BOOL, BITFIELD, bHearAroundCorners, 1, 0, "")                                                                    \
	M(BOOL, BITFIELD, bRollToDesired, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bStationary, 1, 0, "")                                                                           \
	M(BOOL, BITFIELD, bPawnPositionReplication, 1, 0, "")                                                              \
	M(BOOL, BITFIELD, bHideOverlay, 1, 0, "")                                                                          \
	M(BOOL, BITFIELD, bIsTyping, 1, CPF_Net, "")                                                                       \
	M(BOOL, BITFIELD, bScriptPostRender2D, 1, 0, "")                                                                   \
	M(BOOL, BITFIELD, bSimGravitySuspended, 1, CPF_Transient, "")                                                      \
	M(BOOL, BITFIELD, bEyeHeightEvents, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bDyingPlayed, 1, 0, "")                                                                          \
	M(BOOL, BITFIELD, bCachedRelevant, 1, CPF_Transient, "")                                                           \
	M(BOOL, BITFIELD, bLastAutoFire, 1, CPF_Transient, "")                                                             \
	M(BOOL, BITFIELD, bSteersRoll, 1, 0, "")                                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BYTE, BYTE, Visibility, 1, 0, "")                                                                                \
	M(BYTE, BYTE, LastAnimPhysics, 1, CPF_Transient, "")                                                               \
	M(BYTE, BYTE, ViewPitch, 1, CPF_Net, "")                                                                           \
	M(BYTE, BYTE, LastFlashCount, 1, CPF_Transient, "")                                                                \
	M(FLOAT, FLOAT, DesiredSpeedFraction, 1, 0, "")                                                                    \
	M(FLOAT, FLOAT, MaxDesiredSpeedFraction, 1, 0, "")                                                                 \
	M(FLOAT, FLOAT, HearingThreshold, 1, 0, "")                                                                        \
	M(FLOAT, FLOAT, Alertness, 1, 0, "")                                                                               \
	M(FLOAT, FLOAT, SightRadius, 1, 0, "")                                                                             \
	M(FLOAT, FLOAT, PeripheralVision, 1, 0, "")                                                                        \
	M(FLOAT, FLOAT, SmoothedPhysicsTime, 1, CPF_Transient, "")                                                         \
	M(FLOAT, FLOAT, MeleeReach, 1, 0, "")                                                                              \
	M(OBJECT, ANavigationPoint*, Anchor, 1, 0, "NavigationPoint")                                                      \
	M(OBJECT, ANavigationPoint*, LastAnchor, 1, 0, "NavigationPoint")                                                  \
	M(FLOAT, FLOAT, AnchorFailedTime, 1, 0, "")                                                                        \
	M(FLOAT, FLOAT, LastAnchorTime, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, ArrivalOffset, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, NextPathRadius, 1, 0, "")                                                                          \
	M(STRUCT, FVectorNoInit, SerpentineDir, 1, 0, "Vector")                                                            \
	M(FLOAT, FLOAT, SerpentineDist, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, SerpentineTime, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, CrouchTimer, 1, 0, "")                                                                             \
	M(FLOAT, FLOAT, GroundSpeed, 1, CPF_Net, "")                                                                       \
	M(FLOAT, FLOAT, WaterSpeed, 1, CPF_Net, "")                                                                        \
	M(FLOAT, FLOAT, AirSpeed, 1, CPF_Net, "")                                                                          \
	M(FLOAT, FLOAT, LadderSpeed, 1, CPF_Net, "")                                                                       \
	M(FLOAT, FLOAT, AccelRate, 1, CPF_Net, "")                                                                         \
	M(FLOAT, FLOAT, JumpZ, 1, CPF_Net, "")                                                                             \
	M(FLOAT, FLOAT, AirControl, 1, CPF_Net, "")                                                                        \
	M(FLOAT, FLOAT, WalkingSpeedFraction, 1, 0, "")                                                                    \
	M(FLOAT, FLOAT, MaxFallSpeed, 1, 0, "")                                                                            \
	M(STRUCT, FVectorNoInit, ConstantAcceleration, 1, 0, "Vector")                                                     \
	M(OBJECT, AVehicle*, DrivenVehicle, 1, CPF_Net, "Vehicle")                                                         \
	M(STRUCT, FVectorNoInit, AirSteeringVelocity, 1, 0, "Vector")                                                      \
	M(OBJECT, AActor*, HoverSoundActor, 1, 0, "Actor")                                                                 \
	M(FLOAT, FLOAT, BaseEyeHeight, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, EyeHeight, 1, 0, "")                                                                               \
	M(STRUCT, FVectorNoInit, Floor, 1, 0, "Vector")                                                                    \
	M(FLOAT, FLOAT, CrouchHeight, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, CrouchRadius, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, OldZ, 1, 0, "")                                                                                    \
	M(FLOAT, FLOAT, HealthMax, 1, CPF_Net, "")                                                                         \
	M(INT, INT, Health, 1, CPF_Net, "")                                                                                \
	M(CLASS, UClass*, ImmuneDamageType, 1, 0, "DamageType")                                                            \
	M(STRUCT, FVectorNoInit, Noise1Spot, 1, 0, "Vector")                                                               \
	M(FLOAT, FLOAT, Noise1Time, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, Noise1Loudness, 1, 0, "")                                                                          \
	M(STRUCT, FVectorNoInit, Noise2Spot, 1, 0, "Vector")                                                               \
	M(FLOAT, FLOAT, Noise2Time, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, Noise2Loudness, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, SelfNoiseScale, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, AmbientSoundScaling, 1, 0, "")                                                                     \
	M(OBJECT, APlayerReplicationInfo*, PlayerReplicationInfo, 1, CPF_Net, "PlayerReplicationInfo")                     \
	M(OBJECT, ALadderVolume*, OnLadder, 1, CPF_Net, "LadderVolume")                                                    \
	M(NAME, FNameNoInit, AnimAction, 1, CPF_Net, "")                                                                   \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bAnimateMovement, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bIdleWasCrouched, 1, CPF_Transient, "")                                                          \
	M(BOOL, BITFIELD, bPlayedDeath, 1, CPF_Transient, "")                                                              \
	M(BOOL, BITFIELD, bIsIdle, 1, CPF_Transient, "")                                                                   \
	M(BOOL, BITFIELD, bWaitForAnim, 1, CPF_Transient, "")                                                              \
	M(BOOL, BITFIELD, bTwistLook, 1, 0, "")                                                                            \
	M(BOOL, BITFIELD, bTurningInPlace, 1, CPF_Transient, "")                                                           \
	M(BOOL, BITFIELD, bStandingStill, 1, CPF_Transient, "")                                                            \
	M(BOOL, BITFIELD, bGlowSprite, 1, 0, "")                                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, SmoothViewPitch, 1, CPF_Transient, "")                                                                 \
	M(INT, INT, SmoothViewYaw, 1, CPF_Transient, "")                                                                   \
	M(STRUCT, FVectorNoInit, LastAcceleration, 1, CPF_Transient, "Vector")                                             \
	M(NAME, FNameNoInit, RunAnims, 4, 0, "")                                                                           \
	M(NAME, FNameNoInit, TurnInPlaceLeftAnim, 1, 0, "")                                                                \
	M(NAME, FNameNoInit, TurnInPlaceRightAnim, 1, 0, "")                                                               \
	M(FLOAT, FLOAT, FastTakeoffSpeedFactor, 1, 0, "")                                                                  \
	M(INT, INT, LastRunDirection, 1, CPF_Transient, "")                                                                \
	M(STRUCT, FVectorNoInit, LastAnimVelocity, 1, CPF_Transient, "Vector")                                             \
	M(FLOAT, FLOAT, IdleStartTime, 1, CPF_Transient, "")                                                               \
	M(NAME, FNameNoInit, SwimmingAnims, 4, 0, "")                                                                      \
	M(NAME, FNameNoInit, CrouchedMoveAnims, 4, 0, "")                                                                  \
	M(NAME, FNameNoInit, WalkingAnims, 4, 0, "")                                                                       \
	M(NAME, FNameNoInit, FallingAnims, 4, 0, "")                                                                       \
	M(NAME, FNameNoInit, RisingAnims, 4, 0, "")                                                                        \
	M(NAME, FNameNoInit, LandingAnims, 4, 0, "")                                                                       \
	M(NAME, FNameNoInit, FastTakeoffAnims, 4, 0, "")                                                                   \
	M(NAME, FNameNoInit, FallingStillAnim, 1, 0, "")                                                                   \
	M(NAME, FNameNoInit, RisingStillAnim, 1, 0, "")                                                                    \
	M(NAME, FNameNoInit, CrouchedTurnRightAnim, 1, 0, "")                                                              \
	M(NAME, FNameNoInit, CrouchedTurnLeftAnim, 1, 0, "")                                                               \
	M(NAME, FNameNoInit, CrouchedIdleAnim, 1, 0, "")                                                                   \
	M(NAME, FNameNoInit, SwimmingIdleAnim, 1, 0, "")                                                                   \
	M(NAME, FNameNoInit, EarlyIdleAnim, 1, 0, "")                                                                      \
	M(NAME, FNameNoInit, LateIdleAnim, 1, 0, "")                                                                       \
	M(NAME, FNameNoInit, TypingIdleAnim, 1, 0, "")                                                                     \
	M(INT, INT, LegYaw, 1, CPF_Transient, "")                                                                          \
	M(INT, INT, TurnDirection, 1, CPF_Transient, "")                                                                   \
	M(NAME, FNameNoInit, RootBone, 1, 0, "")                                                                           \
	M(NAME, FNameNoInit, SpineBones, 3, 0, "")                                                                         \
	M(FLOAT, FLOAT, MinFlySpeed, 1, 0, "")                                                                             \
	M(FLOAT, FLOAT, FaceVelocityThreshold, 1, 0, "")                                                                   \
	M(OBJECT, AWeapon*, Weapon, 1, CPF_Net, "Weapon")                                                                  \
	M(CLASS, UClass*, HitDamageType, 1, CPF_Net, "DamageType")                                                         \
	M(STRUCT, FVectorNoInit, TakeHitLocation, 1, CPF_Net, "Vector")                                                    \
	M(FLOAT, FLOAT, BreathCountdown, 1, 0, "")                                                                         \
	M(OBJECT, APhysicsVolume*, HeadVolume, 1, CPF_Transient, "PhysicsVolume")                                          \
	M(FLOAT, FLOAT, HeadScale, 1, CPF_Net, "")                                                                         \
	M(NAME, FNameNoInit, AIScriptTag, 1, 0, "")                                                                        \
	M(FLOAT, FLOAT, RelevancyCacheTime, 1, CPF_Transient, "")                                                          \
	M(OBJECT, AController*, RelevancyCacheController, 1, CPF_Transient, "Controller")                                  \
	M(OBJECT, AActor*, RelevancyCacheViewer, 1, CPF_Transient, "Actor")                                                \
	/* Replicated pawn state: the packed position, hit effects, owner-only limits. */                                  \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bPackedPawnPosition, 1, 0, "")                                                                   \
	M(BOOL, BITFIELD, bCanWallDodge, 1, CPF_Net, "")                                                                   \
	M(BOOL, BITFIELD, bSteadyFiring, 1, CPF_Net, "")                                                                   \
	M(BOOL, BITFIELD, bSpecialHUD, 1, CPF_Net, "")                                                                     \
	M(BOOL, BITFIELD, bSuspendWeaponTick, 1, 0, "")                                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, LastPositionPackTime, 1, CPF_Transient, "")                                                        \
	M(FLOAT, FLOAT, ShieldStrength, 1, CPF_Net, "")                                                                    \
	M(INT, INT, PitchUpLimit, 1, CPF_Net, "")                                                                          \
	M(INT, INT, PitchDownLimit, 1, CPF_Net, "")                                                                        \
	M(INT, INT, HitFxTicker, 1, CPF_Net, "")                                                                           \
	M(STRUCT, FVectorNoInit, TearOffMomentum, 1, CPF_Net, "Vector")                                                    \
	M(STRUCT, FPackedPosition, PawnPosition, 1, CPF_Net, "PackedPosition")                                             \
	M(STRUCT, FHitFxData, HitFx, 8, CPF_Net, "HitFxData")                                                              \
	M(FLOAT, FLOAT, SoundDampingFactor, 1, 0, "")                                                                      \
	M(OBJECT, AInventory*, SelectedItem, 1, CPF_Net, "Inventory")

#define ZR_ACONTROLLER_MEMBERS(M)                                                                                      \
	M(OBJECT, APawn*, Pawn, 1, CPF_Net, "Pawn")                                                                        \
	M(INT, INT, SpawnNumber, 1, CPF_Const, "")                                                                         \
	M(FLOAT, FLOAT, SightCounter, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, Adrenaline, 1, CPF_Net, "")                                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bIsPlayer, 1, 0, "")                                                                             \
	M(BOOL, BITFIELD, bAlternateSightTest, 1, 0, "")                                                                   \
	M(BOOL, BITFIELD, bTacticalMovement, 1, 0, "")                                                                     \
	M(BOOL, BITFIELD, bCanOpenDoors, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bCanUseSpecialPaths, 1, 0, "")                                                                   \
	M(BOOL, BITFIELD, bAdjusting, 1, 0, "")                                                                            \
	M(BOOL, BITFIELD, bPreparingMove, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bEnemySightingValid, 1, 0, "")                                                                   \
	M(BOOL, BITFIELD, bNotifyApex, 1, 0, "")                                                                           \
	M(BOOL, BITFIELD, bDeaf, 1, 0, "")                                                                                 \
	M(BOOL, BITFIELD, bJumpOverWall, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bEnemyAcquired, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bSoaking, 1, 0, "")                                                                              \
	M(BOOL, BITFIELD, bAdrenalineEnabled, 1, CPF_Net, "")                                                              \
	M(BOOL, BITFIELD, bNotifyFallingHitWall, 1, 0, "")                                                                 \
	M(BOOL, BITFIELD, bSlowVerticalAcquire, 1, 0, "")                                                                  \
	M(BOOL, BITFIELD, bCheckDodgeLanding, 1, 0, "")                                                                    \
	M(BOOL, BITFIELD, bAlwaysStrafe, 1, 0, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(STRUCT, FVectorNoInit, AdjustLocation, 1, 0, "Vector")                                                           \
	M(OBJECT, AController*, NextController, 1, CPF_Const, "Controller")                                                \
	M(FLOAT, FLOAT, SightStimulus, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, MoveTimer, 1, 0, "")                                                                               \
	M(OBJECT, AActor*, MoveTarget, 1, 0, "Actor")                                                                      \
	M(STRUCT, FVectorNoInit, Destination, 1, 0, "Vector")                                                              \
	M(STRUCT, FVectorNoInit, FocalPoint, 1, 0, "Vector")                                                               \
	M(OBJECT, AActor*, Focus, 1, 0, "Actor")                                                                           \
	M(FLOAT, FLOAT, TargetLead, 1, 0, "")                                                                              \
	M(OBJECT, AActor*, PendingMover, 1, 0, "Actor")                                                                    \
	M(OBJECT, AActor*, GoalStack, 4, 0, "Actor")                                                                       \
	M(FLOAT, FLOAT, MinHitWall, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, RespawnWaitLimit, 1, 0, "")                                                                        \
	M(FLOAT, FLOAT, DodgeToGoalChance, 1, 0, "")                                                                       \
	M(INT, INT, FocusYawRate, 1, 0, "")                                                                                \
	M(FLOAT, FLOAT, DodgeLandZ, 1, 0, "")                                                                              \
	M(OBJECT, APawn*, Enemy, 1, 0, "Pawn")                                                                             \
	M(STRUCT, FVectorNoInit, EnemySeenLocation, 1, 0, "Vector")                                                        \
	M(STRUCT, FVectorNoInit, EnemySeenFromLocation, 1, 0, "Vector")                                                    \
	M(FLOAT, FLOAT, EnemySeenTime, 1, 0, "")                                                                           \
	M(OBJECT, AActor*, RouteCache, 16, 0, "Actor")                                                                     \
	M(OBJECT, UReachSpec*, CurrentPath, 1, 0, "ReachSpec")                                                             \
	M(OBJECT, UReachSpec*, NextRoutePath, 1, 0, "ReachSpec")                                                           \
	M(STRUCT, FVectorNoInit, CurrentPathDir, 1, 0, "Vector")                                                           \
	M(OBJECT, AActor*, RouteGoal, 1, 0, "Actor")                                                                       \
	M(FLOAT, FLOAT, RouteDistance, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, LastRouteSearchTime, 1, 0, "")                                                                     \
	M(OBJECT, APlayerReplicationInfo*, PlayerReplicationInfo, 1, CPF_Net, "PlayerReplicationInfo")                     \
	M(CLASS, UClass*, PawnClass, 1, CPF_Net, "Pawn")                                                                   \
	M(FLOAT, FLOAT, StairPitchSettledTime, 1, 0, "")                                                                   \
	M(STRUCT, FVectorNoInit, ViewDirection, 1, 0, "Vector")                                                            \
	M(OBJECT, AActor*, AvoidSpots, 2, 0, "Actor")                                                                      \
	M(OBJECT, AActor*, LastReachFailTarget, 1, 0, "Actor")                                                             \
	M(FLOAT, FLOAT, LastReachFailTime, 1, 0, "")                                                                       \
	M(STRUCT, FVectorNoInit, LastReachFailLocation, 1, 0, "Vector")                                                    \
	/* Controller ticking: the delayed warning, the monitored pawn, the fire buttons. */                               \
	M(FLOAT, FLOAT, WarningTime, 1, 0, "")                                                                             \
	M(BYTE, BYTE, FireButton, 1, 0, "")                                                                                \
	M(BYTE, BYTE, AltFireButton, 1, 0, "")                                                                             \
	M(STRUCT, FVectorNoInit, MonitorOrigin, 1, 0, "Vector")                                                            \
	M(FLOAT, FLOAT, MonitorRadiusSquared, 1, 0, "")                                                                    \
	M(OBJECT, AActor*, WarningActor, 1, 0, "Actor")                                                                    \
	M(OBJECT, APawn*, MonitoredPawn, 1, 0, "Pawn")

#define ZR_AAICONTROLLER_MEMBERS(M)                                                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bWallAdjustEnabled, 1, 0, "")                                                                    \
	M(BOOL, BITFIELD, bAirSteering, 1, 0, "")                                                                          \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, Skill, 1, 0, "")

// The subtitles actor whose current line the HUD shows (set by script).
// The local player's voice level (0..1) and the level time it was set.
// The widget scales (all 1 by default): the overall HUD scale, the share
// of the screen the HUD uses (smaller values shrink it toward the centre)
// and the horizontal and vertical resolution scales.
#define ZR_AHUD_MEMBERS(M)                                                                                             \
	M(OBJECT, ASceneSubtitles*, SubtitleActor, 1, 0, "SceneSubtitles")                                                 \
	M(FLOAT, FLOAT, VoiceLevel, 1, CPF_Transient, "")                                                                  \
	M(FLOAT, FLOAT, VoiceLevelTime, 1, CPF_Transient, "")                                                              \
	M(FLOAT, FLOAT, WidgetScale, 1, 0, "")                                                                             \
	M(FLOAT, FLOAT, WidgetScreenShare, 1, 0, "")                                                                       \
	M(FLOAT, FLOAT, ResolutionScaleX, 1, 0, "")                                                                        \
	M(FLOAT, FLOAT, ResolutionScaleY, 1, 0, "")

#define ZR_APLAYERCONTROLLER_MEMBERS(M)                                                                                \
	M(OBJECT, UPlayer*, Player, 1, DWORD(CPF_Transient) | CPF_Const, "Core.Object")                                    \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bNoViewCone, 1, 0, "")                                                                           \
	M(BOOL, BITFIELD, bOverlayFreeView, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bOverlayNoTeam, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bSeesEveryActor, 1, 0, "")                                                                       \
	M(BOOL, BITFIELD, bReceiveOwnEffects, 1, 0, "")                                                                    \
	M(BOOL, BITFIELD, bThirdPersonView, 1, 0, "")                                                                      \
	/* The vehicle weapons of the controller's pawn keep their aim. */                                                 \
	M(BOOL, BITFIELD, bFreezeWeaponAim, 1, 0, "")                                                                      \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, OverlayDistanceScale, 1, 0, "")                                                                    \
	M(OBJECT, AActor*, ViewTarget, 1, CPF_Net, "Actor")                                                                \
	M(OBJECT, AController*, ViewTargetController, 1, 0, "Controller")                                                  \
	M(STRUCT, FRotatorNoInit, TargetViewRotation, 1, CPF_Net, "Rotator")                                               \
	M(FLOAT, FLOAT, TargetEyeHeight, 1, CPF_Net, "")                                                                   \
	M(OBJECT, UObject*, HighlightedInfo, 1, 0, "Core.Object")                                                          \
	M(FLOAT, FLOAT, LastMoveTime, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, ClientTimeAhead, 1, 0, "")                                                                         \
	M(FLOAT, FLOAT, ClientTimeAheadLimit, 1, 0, "")                                                                    \
	M(FLOAT, FLOAT, ClientTimeSlack, 1, 0, "")                                                                         \
	M(OBJECT, AGameReplicationInfo*, GameReplicationInfo, 1, CPF_Net, "GameReplicationInfo")                           \
	M(OBJECT, AVoiceChatReplicationInfo*, VoiceReplicationInfo, 1, CPF_Net, "VoiceChatReplicationInfo")                \
	M(INT, INT, DesiredTurnRate, 1, 0, "")                                                                             \
	M(OBJECT, UCheatManager*, CheatManager, 1, 0, "CheatManager")                                                      \
	M(OBJECT, UPlayerInput*, PlayerInput, 1, 0, "PlayerInput")                                                         \
	M(OBJECT, UAdminBase*, AdminManager, 1, 0, "AdminBase")                                                            \
	M(OBJECT, UObject*, ChatManager, 1, CPF_Net, "Core.Object")                                                        \
	M(STRUCT, FVectorNoInit, LastFailedPathLocation, 1, 0, "Vector")                                                   \
	M(FLOAT, FLOAT, OverlayMaxDistance, 1, 0, "")                                                                      \
	M(FLOAT, FLOAT, OverlayInfoDistance, 1, 0, "")                                                                     \
	M(OBJECT, UMaterial*, TeamIconTexture, 1, 0, "Core.Object")                                                        \
	M(OBJECT, UMaterial*, CarrierIconTexture, 1, 0, "Core.Object")                                                     \
	M(OBJECT, UMaterial*, HighlightIconTexture, 1, 0, "Core.Object")                                                   \
	M(ARRAY, TArrayNoInit<FPlayerNameInfo>, PlayerNameArray, 1, CPF_Transient, "struct:PlayerNameInfo")                \
	M(INT, INT, TransientInputState, 1, CPF_Transient, "")                                                             \
	M(INT, INT, RequestedNetSpeed, 1, CPF_Config, "")                                                                  \
	M(FLOAT, FLOAT, LastMoveServerTime, 1, CPF_Transient, "")                                                          \
	M(FLOAT, FLOAT, ClientMoveWindow, 1, 0, "")                                                                        \
	M(FLOAT, FLOAT, ViewFOVBias, 1, 0, "")                                                                             \
	M(OBJECT, AActor*, CachedViewActor, 1, CPF_Transient, "Actor")                                                     \
	M(FLOAT, FLOAT, ProgressTimeOut, 1, 0, "")                                                                         \
	/* Controller ticking: the fog blend, the idle kick, the pending adjustment. */                                    \
	M(FLOAT, FLOAT, FogTransitionTime, 1, CPF_Transient, "")                                                           \
	M(FLOAT, FLOAT, LastActivityTime, 1, 0, "")                                                                        \
	M(FLOAT, FLOAT, PendingAdjustmentTime, 1, 0, "")                                                                   \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bJoinedPlayer, 1, 0, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(OBJECT, AHUD*, HUDActor, 1, 0, "HUD")                                                                            \
	/* The view: render mode ("RMODE"), show flags ("SHOW"), fixed visibility. */                                      \
	M(INT, INT, RendMap, 1, 0, "")                                                                                     \
	M(INT, DWORD, ShowFlags, 1, 0, "")                                                                                 \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bFixedVisibility, 1, 0, "")                                                                      \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(STRUCT, FVectorNoInit, FixedLocation, 1, 0, "Vector")                                                            \
	M(STRUCT, FRotatorNoInit, FixedRotation, 1, 0, "Rotator")                                                          \
	/* The real camera's world-to-camera transform while the view is fixed. */                                         \
	M(STRUCT, FMatrixNoInit, FixedWorldToCamera, 1, CPF_Transient, "Matrix")                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bMagnifiedHearing, 1, 0, "")                                                                     \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	/* The view's field of view (degrees) and screen flash (scale, colour). */                                         \
	M(FLOAT, FLOAT, FovAngle, 1, 0, "")                                                                                \
	/* The view's factor on the distance skeletal meshes choose their level */                                            \
	/* of detail by (1: as seen). */                                                                                      \
	M(FLOAT, FLOAT, LODDistanceFactor, 1, 0, "")                                                                          \
	M(STRUCT, FVectorNoInit, FlashScale, 1, 0, "Vector")                                                               \
	M(STRUCT, FVectorNoInit, FlashFog, 1, 0, "Vector")                                                                 \
	/* The distance-fog blend between zones (FogTransitionTime is its */                                               \
	/* timer): the last zone, colour, start and end, and the fog end now. */                                           \
	M(INT, INT, LastFogZone, 1, CPF_Transient, "")                                                                     \
	M(STRUCT, FColor, LastFogColor, 1, CPF_Transient, "Color")                                                         \
	M(FLOAT, FLOAT, LastFogStart, 1, CPF_Transient, "")                                                                \
	M(FLOAT, FLOAT, LastFogEnd, 1, CPF_Transient, "")                                                                  \
	M(FLOAT, FLOAT, CurrentFogEnd, 1, CPF_Transient, "")                                                               \
	/* The view's cull bias (tangent of half its field of view), the scale */                                          \
	/* of projectors' cull distances, the render option word (mode 16). */                                             \
	M(FLOAT, FLOAT, CullBias, 1, CPF_Transient, "")                                                                    \
	M(FLOAT, FLOAT, CullDistanceScale, 1, 0, "")                                                                       \
	M(INT, INT, RendOption, 1, 0, "")                                                                                  \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bShowOwnerHidden, 1, 0, "")                                                                      \
	/* Actors flagged bSpecialTint show their tint in this view. */                                                       \
	M(BOOL, BITFIELD, bSpecialTintView, 1, 0, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	/* The view's camera effects, drawn around its scene last to first. */                                             \
	M(ARRAY, TArrayNoInit<UCameraEffect*>, CameraEffects, 1, 0, "object:CameraEffect")                                 \
	/* Voice chat: the room the player speaks in and a room that overrides */                                          \
	/* it, the talk input (BUTTON bVoiceTalk), the transmit flag, and the */                                           \
	/* talker shown (player id, level time of the last packet). */                                                     \
	M(OBJECT, AVoiceChatRoom*, ActiveRoom, 1, 0, "VoiceChatRoom")                                                      \
	M(OBJECT, AVoiceChatRoom*, SpeakerOverride, 1, 0, "VoiceChatRoom")                                                 \
	M(BYTE, BYTE, bVoiceTalk, 1, DWORD(CPF_Input) | CPF_Transient, "")                                                        \
	M(BYTE, BYTE, bVoiceTransmit, 1, CPF_Transient, "")                                                                \
	M(INT, INT, VoiceTalkerID, 1, CPF_Transient, "")                                                                   \
	M(FLOAT, FLOAT, VoiceTalkerTime, 1, CPF_Transient, "")

/*-----------------------------------------------------------------------------
    Zones, the level info, brushes and volumes.
-----------------------------------------------------------------------------*/

#define ZR_AZONEINFO_MEMBERS(M)                                                                                        \
	M(BYTE, BYTE, AmbientBrightness, 1, 0, "")                                                                         \
	M(BYTE, BYTE, AmbientHue, 1, 0, "")                                                                                \
	M(BYTE, BYTE, AmbientSaturation, 1, 0, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bHasDistanceFog, 1, 0, "")                                                                       \
	M(BOOL, BITFIELD, bSoftKillZ, 1, 0, "")                                                                            \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(STRUCT, FVectorNoInit, AmbientVector, 1, CPF_Transient, "Vector")                                                \
	M(FLOAT, FLOAT, DistanceFogEnd, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, UnscaledDistanceFogEnd, 1, CPF_Transient, "")                                                      \
	M(FLOAT, FLOAT, DistanceFogEndMin, 1, 0, "")                                                                       \
	M(FLOAT, FLOAT, KillZ, 1, 0, "")                                                                                   \
	M(BYTE, BYTE, KillZType, 1, 0, "")                                                                                 \
	M(OBJECT, UI3DL2Listener*, ZoneEffect, 1, 0, "I3DL2Listener")                                                      \
	M(OBJECT, ASkyZoneInfo*, SkyZone, 1, 0, "SkyZoneInfo")                                                             \
	/* The terrains of the zone (kept by the level; saved, so that a server, */                                        \
	/* which never builds render data, walks the saved lists). */                                                      \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bTerrainZone, 1, 0, "")                                                                          \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(ARRAY, TArrayNoInit<ATerrainInfo*>, Terrains, 1, 0, "object:TerrainInfo")                                        \
	/* Distance fog's colour, start and blend time; clearing the view to */                                            \
	/* the fog colour; portals that stay shut; zones never seen from here. */                                          \
	M(STRUCT, FColor, DistanceFogColor, 1, 0, "Color")                                                                 \
	M(FLOAT, FLOAT, DistanceFogStart, 1, 0, "")                                                                        \
	M(FLOAT, FLOAT, DistanceFogBlendTime, 1, 0, "")                                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bClearToFogColor, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bBlockPortals, 1, 0, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	/* Scales the static lights of actors lit with fudged lighting. */                                                 \
	M(FLOAT, FLOAT, StaticLightScale, 1, 0, "")                                                                        \
	M(ARRAY, TArrayNoInit<AZoneInfo*>, ExcludedZones, 1, 0, "object:ZoneInfo")                                            \
	/* Mesh actors of the zone without a Texture of their own are drawn when */                                           \
	/* this exists (only its existence counts). */                                                                        \
	M(OBJECT, UMaterial*, FallbackTexture, 1, 0, "Core.Object")

#define ZR_ALEVELINFO_MEMBERS(M)                                                                                       \
	M(FLOAT, FLOAT, TimeDilation, 1, CPF_Net, "")                                                                      \
	M(FLOAT, FLOAT, TimeSeconds, 1, CPF_Transient, "")                                                                 \
	M(OBJECT, APlayerReplicationInfo*, Pauser, 1, CPF_Net, "PlayerReplicationInfo")                                    \
	M(FLOAT, FLOAT, PauseDelay, 1, CPF_Net, "")                                                                        \
	M(BYTE, BYTE, NetMode, 1, CPF_Transient, "")                                                                       \
	M(BYTE, BYTE, LevelAction, 1, CPF_Transient, "")                                                                   \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bPlayersOnly, 1, CPF_Net, "")                                                                    \
	M(BOOL, BITFIELD, bPlayBegun, 1, 0, "")                                                                            \
	M(BOOL, BITFIELD, bPathsRebuilt, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bHasPathNodes, 1, 0, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, DefaultGravity, 1, CPF_Net, "")                                                                    \
	M(FLOAT, FLOAT, StallZ, 1, 0, "")                                                                                  \
	M(FLOAT, FLOAT, MoveRepSize, 1, 0, "")                                                                             \
	M(STR, FStringNoInit, Title, 1, 0, "")                                                                             \
	M(OBJECT, AGameInfo*, Game, 1, CPF_Transient, "GameInfo")                                                          \
	M(OBJECT, ANavigationPoint*, NavigationPointList, 1, CPF_Const, "NavigationPoint")                                 \
	M(OBJECT, AController*, ControllerList, 1, DWORD(CPF_Transient) | CPF_Const, "Controller")                         \
	M(OBJECT, APlayerController*, ReplicationViewer, 1, CPF_Transient, "PlayerController")                             \
	M(OBJECT, AActor*, ReplicationViewTarget, 1, CPF_Transient, "Actor")                                               \
	M(INT, INT, Year, 1, CPF_Transient, "")                                                                            \
	M(INT, INT, Month, 1, CPF_Transient, "")                                                                           \
	M(INT, INT, DayOfWeek, 1, CPF_Transient, "")                                                                       \
	M(INT, INT, Day, 1, CPF_Transient, "")                                                                             \
	M(INT, INT, Hour, 1, CPF_Transient, "")                                                                            \
	M(INT, INT, Minute, 1, CPF_Transient, "")                                                                          \
	M(INT, INT, Second, 1, CPF_Transient, "")                                                                          \
	M(INT, INT, Millisecond, 1, CPF_Transient, "")                                                                     \
	M(BYTE, BYTE, DetailMode, 1, 0, "")                                                                                \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bDropDetail, 1, CPF_Transient, "")                                                               \
	M(BOOL, BITFIELD, bAggressiveDetail, 1, CPF_Transient, "")                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, MeshLODFactor, 1, CPF_Transient, "")                                                               \
	M(INT, INT, WorldTextureLODOffset, 1, 0, "")                                                                       \
	M(STR, FStringNoInit, DefaultGameType, 1, 0, "")                                                                   \
	M(STR, FStringNoInit, ComputerName, 1, CPF_Transient, "")                                                          \
	M(STR, FStringNoInit, EngineVersion, 1, CPF_Transient, "")                                                         \
	M(STR, FStringNoInit, MinNetVersion, 1, CPF_Transient, "")                                                         \
	M(STR, FStringNoInit, ServerTravelURL, 1, CPF_Transient, "")                                                       \
	M(FLOAT, FLOAT, ServerTravelCountdown, 1, CPF_Transient, "")                                                       \
	M(INT, INT, HubStackLevel, 1, 0, "")                                                                               \
	M(INT, INT, RagdollBuffers, 1, 0, "")                                                                              \
	M(BYTE, BYTE, RigidBodyDetail, 1, 0, "")                                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bStartup, 1, CPF_Transient, "")                                                                  \
	M(BOOL, BITFIELD, bNoRigidBodies, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bLonePlayer, 1, CPF_Transient, "")                                                               \
	/* Whether a server travel takes the players' pawns and inventory along. */                                        \
	M(BOOL, BITFIELD, bServerTravelItems, 1, CPF_Transient, "")                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, KarmaTimeScale, 1, CPF_Net, "")                                                                    \
	M(FLOAT, FLOAT, RagdollTimeScale, 1, CPF_Net, "")                                                                  \
	M(FLOAT, FLOAT, KarmaGravScale, 1, CPF_Net, "")                                                                    \
	M(FLOAT, FLOAT, LevelMusicVolume, 1, 0, "")                                                                        \
	/* Physics detail: 0 low (fluid surfaces lie flat), 1 medium, 2 high. */                                           \
	M(BYTE, BYTE, PhysicsDetailLevel, 1, 0, "")                                                                        \
	/* Non-zero: actors' DetailOverlayMaterial is drawn. */                                                               \
	M(BYTE, BYTE, HighDetailMode, 1, 0, "")                                                                               \
	/* Multiplied into the colour of every light of the level. */                                                      \
	M(FLOAT, FLOAT, LightBrightnessScale, 1, 0, "")                                                                    \
	/* What script asks the frame to upload (FillPrecacheMaterialsArray, */                                            \
	/* FillPrecacheStaticMeshesArray); emptied by the frame that does. */                                              \
	M(ARRAY, TArrayNoInit<UMaterial*>, PrecacheMaterials, 1, CPF_Transient, "object:Material")                         \
	M(ARRAY, TArrayNoInit<UStaticMesh*>, PrecacheStaticMeshes, 1, CPF_Transient, "object:StaticMesh")

#define ZR_ABRUSH_MEMBERS(M)                                                                                           \
	M(STRUCT, FScaleNoInit, MainScale, 1, 0, "Scale")                                                                  \
	M(STRUCT, FScaleNoInit, PostScale, 1, 0, "Scale")                                                                  \
	/* How the brush draws as a wireframe: its CSG operation, polygon */                                               \
	/* flags and own colour. */                                                                                        \
	M(BYTE, BYTE, CsgOper, 1, 0, "")                                                                                   \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bColored, 1, 0, "")                                                                              \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(STRUCT, FColor, BrushColor, 1, 0, "Color")                                                                       \
	M(INT, INT, PolyFlags, 1, 0, "")

#define ZR_APHYSICSVOLUME_MEMBERS(M)                                                                                   \
	M(STRUCT, FVectorNoInit, Gravity, 1, CPF_Net, "Vector")                                                            \
	M(INT, INT, Priority, 1, 0, "")                                                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bPainCausing, 1, 0, "")                                                                          \
	M(BOOL, BITFIELD, bWaterVolume, 1, 0, "")                                                                          \
	M(BOOL, BITFIELD, bLandingBounce, 1, 0, "")                                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, DamagePerSec, 1, 0, "")                                                                            \
	M(CLASS, UClass*, DamageType, 1, 0, "DamageType")                                                                  \
	M(STRUCT, FVectorNoInit, ZoneVelocity, 1, 0, "Vector")                                                             \
	M(FLOAT, FLOAT, GroundFriction, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, TerminalVelocity, 1, 0, "")                                                                        \
	M(FLOAT, FLOAT, FluidFriction, 1, 0, "")                                                                           \
	M(OBJECT, UI3DL2Listener*, VolumeEffect, 1, 0, "I3DL2Listener")                                                    \
	/* The volume's own distance fog (it overrides the zone's for a view */                                            \
	/* inside it). */                                                                                                  \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bDistanceFog, 1, 0, "")                                                                          \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(STRUCT, FColor, DistanceFogColor, 1, 0, "Color")                                                                 \
	M(FLOAT, FLOAT, DistanceFogStart, 1, 0, "")                                                                        \
	M(FLOAT, FLOAT, DistanceFogEnd, 1, 0, "")

#define ZR_AVOLUME_MEMBERS(M) M(OBJECT, ADecorationList*, DecorationList, 1, 0, "DecorationList")

#define ZR_ADECORATIONLIST_MEMBERS(M)                                                                                  \
	M(ARRAY, TArrayNoInit<FDecorationEntry>, Decorations, 1, 0, "struct:DecorationEntry")

#define ZR_ALADDERVOLUME_MEMBERS(M)                                                                                    \
	M(STRUCT, FRotatorNoInit, LadderRotation, 1, 0, "Rotator")                                                         \
	M(STRUCT, FVectorNoInit, LadderFacing, 1, 0, "Vector")                                                             \
	M(STRUCT, FVectorNoInit, ClimbDirection, 1, 0, "Vector")                                                           \
	M(OBJECT, ALadder*, LadderList, 1, 0, "Ladder")                                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bNoLadderWall, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bAutoLadderMarkers, 1, 0, "")                                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")

#define ZR_APROJECTILE_MEMBERS(M)                                                                                      \
	M(FLOAT, FLOAT, MaxSpeed, 1, 0, "")                                                                                \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bSwitchToZeroCollision, 1, 0, "")                                                                \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(OBJECT, AActor*, ShrinkTouchActor, 1, 0, "Actor")

#define ZR_ABLOCKINGVOLUME_MEMBERS(M)                                                                                  \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bClassBlocking, 1, 0, "")                                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(ARRAY, TArrayNoInit<UClass*>, BlockedClasses, 1, 0, "class:Actor")

/*-----------------------------------------------------------------------------
    Other classes with fields.
-----------------------------------------------------------------------------*/

#define ZR_ADECORATION_MEMBERS(M)                                                                                      \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bPushable, 1, 0, "")                                                                             \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, TipCount, 1, 0, "")                                                                                    \
	M(OBJECT, ANavigationPoint*, LastAnchor, 1, 0, "NavigationPoint")                                                  \
	M(FLOAT, FLOAT, LastAnchorTime, 1, 0, "")

#define ZR_AWEAPON_MEMBERS(M)                                                                                          \
	M(OBJECT, UWeaponFire*, WeaponFires, 2, 0, "WeaponFire")                                                           \
	M(OBJECT, AAmmunition*, Ammo, 2, CPF_Net, "Ammunition")                                                            \
	M(INT, INT, AmmoCharge, 2, CPF_Net, "")                                                                            \
	M(BYTE, BYTE, ClientState, 1, 0, "")                                                                               \
	M(BYTE, BYTE, SwapFireButtons, 1, 0, "")                                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bNoClientFireSync, 1, 0, "")                                                                     \
	/* Left out of the menus' weapon list. */                                                                          \
	M(BOOL, BITFIELD, bMenuExcluded, 1, 0, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	/* What the content cache's writer reads of a weapon's defaults. */                                                \
	M(STR, FStringNoInit, ItemName, 1, 0, "")                                                                          \
	M(STR, FStringNoInit, Description, 1, 0, "")                                                                       \
	M(CLASS, UClass*, PickupClass, 1, 0, "Pickup")                                                                     \
	M(CLASS, UClass*, AttachmentClass, 1, 0, "InventoryAttachment")

// A weapon's fire mode: a small state machine of its own.
#define ZR_UWEAPONFIRE_MEMBERS(M)                                                                                      \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bModeTimerRepeats, 1, 0, "")                                                                     \
	M(BOOL, BITFIELD, bReleaseFires, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bOneShotPerPress, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bModeFiring, 1, 0, "")                                                                           \
	M(BOOL, BITFIELD, bAwaitingRelease, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bStopRequested, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bStartRequested, 1, 0, "")                                                                       \
	M(BOOL, BITFIELD, bFireOverride, 1, 0, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, ModeTimerInterval, 1, 0, "")                                                                       \
	M(OBJECT, AWeapon*, OwnerWeapon, 1, 0, "Weapon")                                                                   \
	M(OBJECT, APawn*, FiringPawn, 1, 0, "Pawn")                                                                        \
	M(OBJECT, ALevelInfo*, ModeLevel, 1, 0, "LevelInfo")                                                               \
	M(FLOAT, FLOAT, ModeTimerDue, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, NextShotTime, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, StartLeadTime, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, HoldLimit, 1, 0, "")                                                                               \
	M(FLOAT, FLOAT, HeldTime, 1, 0, "")

// A trigger that tells script when a local player looks at its watched actor.
#define ZR_ALINEOFSIGHTTRIGGER_MEMBERS(M)                                                                              \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bSightCheckEnabled, 1, 0, "")                                                                    \
	M(BOOL, BITFIELD, bSightCheckSuspended, 1, 0, "")                                                                  \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, SightDistance, 1, 0, "")                                                                           \
	M(OBJECT, AActor*, WatchedActor, 1, 0, "Actor")                                                                    \
	M(FLOAT, FLOAT, MinViewDot, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, LastSightCheckTime, 1, 0, "")

#define ZR_AWEAPONATTACHMENT_MEMBERS(M)                                                                                \
	M(BYTE, BYTE, FlashCount, 1, CPF_Net, "")                                                                          \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bAutoFire, 1, CPF_Net, "")                                                                       \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BYTE, BYTE, SpawnHitCount, 1, CPF_Net, "")                                                                       \
	M(BYTE, BYTE, FiringMode, 1, CPF_Net, "")                                                                          \
	M(STRUCT, FVectorNoInit, mHitLocation, 1, CPF_Net, "Vector")                                                       \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bShowCarrierIcon, 1, 0, "")                                                                      \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(STRUCT, FColor, CarrierIconColor, 1, 0, "Color")

#define ZR_AGAMEINFO_MEMBERS(M)                                                                                        \
	M(INT, INT, ParticipantCount, 1, 0, "")                                                                            \
	M(INT, INT, ExtraParticipantCount, 1, 0, "")                                                                       \
	M(FLOAT, FLOAT, IdleKickTime, 1, 0, "")                                                                            \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bRaisedBandwidthFloor, 1, 0, "")                                                                 \
	M(BOOL, BITFIELD, bVehiclesBlockPickups, 1, 0, "")                                                                 \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, MaxPlayers, 1, CPF_Config, "")                                                                         \
	M(OBJECT, AMutator*, BaseMutator, 1, 0, "Mutator")                                                                 \
	M(OBJECT, UGameProfile*, CurrentGameProfile, 1, 0, "GameProfile")                                                  \
	/* While either hold is set nobody counts as idle. */                                                              \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bIdleHoldMatch, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bIdleHoldScript, 1, 0, "")                                                                       \
	M(BOOL, BITFIELD, bTeamGame, 1, 0, "")                                                                             \
	/* The game keeps player statistics: logins need a statistics login. */                                            \
	M(BOOL, BITFIELD, bPlayerStats, 1, CPF_Config, "")                                                                 \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	/* What the content cache's writer reads of a game type's defaults. */                                             \
	M(STR, FStringNoInit, GameName, 1, 0, "")                                                                          \
	M(STR, FStringNoInit, Description, 1, 0, "")                                                                       \
	M(STR, FStringNoInit, GameAcronym, 1, 0, "")                                                                       \
	M(STR, FStringNoInit, MapPrefix, 1, 0, "")                                                                         \
	M(STR, FStringNoInit, Screenshot, 1, 0, "")                                                                        \
	M(STR, FStringNoInit, MapListClassName, 1, 0, "")                                                                  \
	M(STR, FStringNoInit, HUDMenu, 1, 0, "")                                                                           \
	M(STR, FStringNoInit, RulesMenu, 1, 0, "")                                                                         \
	/* The saved data-object packages, listed on first use. */                                                         \
	M(OBJECT, UManifest*, SavedGames, 1, CPF_Transient, "Manifest")

#define ZR_APLAYERREPLICATIONINFO_MEMBERS(M)                                                                           \
	M(STR, FStringNoInit, PlayerName, 1, CPF_Net, "")                                                                  \
	M(STR, FStringNoInit, CharacterName, 1, CPF_Net, "")                                                               \
	M(STR, FStringNoInit, AppliedPlayerName, 1, CPF_Transient, "")                                                     \
	M(STR, FStringNoInit, PreviousPlayerName, 1, CPF_Transient, "")                                                    \
	M(STR, FStringNoInit, AppliedCharacterName, 1, CPF_Transient, "")                                                  \
	M(BYTE, BYTE, Ping, 1, CPF_Net, "")                                                                                \
	M(BYTE, BYTE, PacketLoss, 1, CPF_Net, "")                                                                          \
	M(BYTE, BYTE, VoiceID, 1, CPF_Net, "")                                                                             \
	M(FLOAT, FLOAT, Score, 1, CPF_Net, "")                                                                             \
	M(FLOAT, FLOAT, Deaths, 1, CPF_Net, "")                                                                            \
	M(INT, INT, TeamID, 1, CPF_Net, "")                                                                                \
	M(INT, INT, ActiveChannel, 1, CPF_Net, "")                                                                         \
	M(INT, INT, VoiceMemberMask, 1, CPF_Net, "")                                                                       \
	M(INT, INT, PlayerID, 1, CPF_Net, "")                                                                              \
	M(INT, INT, StartTime, 1, CPF_Net, "")                                                                             \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bAdmin, 1, CPF_Net, "")                                                                          \
	M(BOOL, BITFIELD, bIsFemale, 1, CPF_Net, "")                                                                       \
	M(BOOL, BITFIELD, bIsSpectator, 1, CPF_Net, "")                                                                    \
	M(BOOL, BITFIELD, bOnlySpectator, 1, CPF_Net, "")                                                                  \
	M(BOOL, BITFIELD, bWaitingPlayer, 1, CPF_Net, "")                                                                  \
	M(BOOL, BITFIELD, bReadyToPlay, 1, CPF_Net, "")                                                                    \
	M(BOOL, BITFIELD, bOutOfLives, 1, CPF_Net, "")                                                                     \
	M(BOOL, BITFIELD, bBot, 1, CPF_Net, "")                                                                            \
	M(BOOL, BITFIELD, bNoTeam, 1, CPF_Net, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(OBJECT, AActor*, HasFlag, 1, CPF_Net, "Actor")                                                                   \
	M(OBJECT, APhysicsVolume*, PlayerVolume, 1, CPF_Net, "PhysicsVolume")                                              \
	M(OBJECT, AZoneInfo*, PlayerZone, 1, CPF_Net, "ZoneInfo")                                                          \
	M(OBJECT, ATeamInfo*, Team, 1, CPF_Net, "TeamInfo")                                                                \
	M(OBJECT, ALinkedReplicationInfo*, CustomReplicationInfo, 1, CPF_Net, "LinkedReplicationInfo")                     \
	M(STR, FStringNoInit, VoiceTypeName, 1, CPF_Net, "")

#define ZR_AGAMEREPLICATIONINFO_MEMBERS(M)                                                                             \
	M(STR, FStringNoInit, GameName, 1, CPF_Net, "")                                                                    \
	M(STR, FStringNoInit, GameClass, 1, CPF_Net, "")                                                                   \
	M(STR, FStringNoInit, ServerName, 1, CPF_Net, "")                                                                  \
	M(STR, FStringNoInit, ShortName, 1, CPF_Net, "")                                                                   \
	M(STR, FStringNoInit, AdminName, 1, CPF_Net, "")                                                                   \
	M(STR, FStringNoInit, AdminEmail, 1, CPF_Net, "")                                                                  \
	M(STR, FStringNoInit, MessageOfTheDay, 1, CPF_Net, "")                                                             \
	M(INT, INT, MatchID, 1, CPF_Net, "")                                                                               \
	M(INT, INT, RemainingTime, 1, CPF_Net, "")                                                                         \
	M(INT, INT, ElapsedTime, 1, CPF_Net, "")                                                                           \
	M(INT, INT, RemainingMinute, 1, CPF_Net, "")                                                                       \
	M(INT, INT, ServerRegion, 1, CPF_Net, "")                                                                          \
	M(INT, INT, GoalScore, 1, CPF_Net, "")                                                                             \
	M(INT, INT, TimeLimit, 1, CPF_Net, "")                                                                             \
	M(INT, INT, MaxLives, 1, CPF_Net, "")                                                                              \
	M(INT, INT, MinNetPlayers, 1, CPF_Net, "")                                                                         \
	M(INT, INT, BotDifficulty, 1, CPF_Net, "")                                                                         \
	M(FLOAT, FLOAT, WeaponBerserk, 1, CPF_Net, "")                                                                     \
	M(BYTE, BYTE, FlagState, 2, CPF_Net, "")                                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bStopCountDown, 1, CPF_Net, "")                                                                  \
	M(BOOL, BITFIELD, bMatchHasBegun, 1, CPF_Net, "")                                                                  \
	M(BOOL, BITFIELD, bTeamGame, 1, CPF_Net, "")                                                                       \
	M(BOOL, BITFIELD, bNoTeamSkins, 1, CPF_Net, "")                                                                    \
	M(BOOL, BITFIELD, bForceTeamSkins, 1, CPF_Net, "")                                                                 \
	M(BOOL, BITFIELD, bForceNoPlayerLights, 1, CPF_Net, "")                                                            \
	M(BOOL, BITFIELD, bAllowPlayerLights, 1, CPF_Net, "")                                                              \
	M(BOOL, BITFIELD, bFastWeaponSwitching, 1, CPF_Net, "")                                                            \
	M(BOOL, BITFIELD, bNoTeamChanges, 1, CPF_Net, "")                                                                  \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(STRUCT, FVectorNoInit, FlagPos, 1, CPF_Net, "Vector")                                                            \
	M(OBJECT, AActor*, Winner, 1, CPF_Net, "Actor")                                                                    \
	M(OBJECT, AActor*, FlagTarget, 1, CPF_Net, "Actor")                                                                \
	M(OBJECT, AVoiceChatReplicationInfo*, VoiceReplicationInfo, 1, CPF_Net, "VoiceChatReplicationInfo")                \
	M(OBJECT, ATeamInfo*, Teams, 2, CPF_Net, "TeamInfo")                                                               \
	M(OBJECT, UMaterial*, TeamSymbols, 2, CPF_Net, "Material")

#define ZR_ATEAMINFO_MEMBERS(M)                                                                                        \
	M(STR, FStringNoInit, TeamName, 1, CPF_Net, "")                                                                    \
	M(INT, INT, TeamIndex, 1, CPF_Net, "")                                                                             \
	M(FLOAT, FLOAT, Score, 1, CPF_Net, "")                                                                             \
	M(STRUCT, FColor, TeamColor, 1, CPF_Net, "Color")                                                                  \
	M(STRUCT, FColor, AltTeamColor, 1, CPF_Net, "Color")                                                               \
	M(OBJECT, AActor*, HomeBase, 1, CPF_Net, "Actor")

// bUseBroadcastRadius is set by script and gates BroadcastRadius; it is
// not replicated itself.
#define ZR_AVOICECHATREPLICATIONINFO_MEMBERS(M)                                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bEnableVoiceChat, 1, CPF_Net | CPF_Config, "")                                                   \
	M(BOOL, BITFIELD, bUseBroadcastRadius, 1, 0, "")                                                                   \
	M(BOOL, BITFIELD, bPrivateChat, 1, CPF_Net | CPF_Config, "")                                                       \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, BroadcastRadius, 1, CPF_Net | CPF_Config, "")                                                      \
	M(INT, INT, PublicMask, 1, CPF_Net, "")                                                                            \
	M(INT, INT, LocalMask, 1, CPF_Net, "")                                                                             \
	M(INT, INT, DefaultChannel, 1, CPF_Net, "")                                                                        \
	M(FLOAT, FLOAT, ProximityRange, 1, CPF_Config, "")                                                                 \
	/* The codecs a client may be given ("CODEC_48NB", "CODEC_96WB"), on a */                                          \
	/* LAN and on the internet. */                                                                                     \
	M(ARRAY, TArrayNoInit<FString>, LANCodecs, 1, CPF_Config, "string")                                                \
	M(ARRAY, TArrayNoInit<FString>, InternetCodecs, 1, CPF_Config, "string")

// One chat room: its index (below 0: heard by proximity) and IsMember.
#define ZR_AVOICECHATROOM_MEMBERS(M)                                                                                   \
	M(INT, INT, RoomIndex, 1, 0, "")                                                                                   \
	M(INT, INT, RoomPad, 1, DWORD(CPF_Native) | CPF_Transient, "")
#define ZR_AVOICECHATROOM_EVENTS(E, P)                                                                                 \
	E(IsMember, P(OBJECT, APlayerReplicationInfo*, PRI, 0, "PlayerReplicationInfo") P(BOOL, UBOOL, bNoCascade, 0, "") \
	                P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))
// A player's filter of the talkers it hears.
#define ZR_APLAYERCHATMANAGER_EVENTS(E, P)                                                                             \
	E(AcceptVoice, P(OBJECT, APlayerReplicationInfo*, Sender, 0, "PlayerReplicationInfo")                              \
	                   P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))

#define ZR_AINVENTORY_MEMBERS(M)                                                                                       \
	M(INT, INT, Charge, 1, CPF_Net, "")                                                                                \
	M(OBJECT, AInventoryAttachment*, ThirdPersonActor, 1, CPF_Net, "InventoryAttachment")                              \
	/* The item's mesh turned for the first-person view. */                                                            \
	M(STRUCT, FRotatorNoInit, ViewPivot, 1, 0, "Rotator")                                                              \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bUseViewPivot, 1, 0, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")

#define ZR_AAMMUNITION_MEMBERS(M)                                                                                      \
	M(INT, INT, MaxAmmo, 1, 0, "")                                                                                     \
	M(INT, INT, AmmoAmount, 1, CPF_Net, "")

#define ZR_APOWERUPS_MEMBERS(M)                                                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bActivatable, 1, CPF_Net, "")                                                                    \
	M(BOOL, BITFIELD, bActive, 1, CPF_Net, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, NumCopies, 1, CPF_Net, "")

// What the content cache's writers read of a mutator, an announcer voice
// and a map's summary (its title first).
#define ZR_AMUTATOR_MEMBERS(M)                                                                                         \
	/* The game's mutator chain: BaseMutator, then each NextMutator. */                                                \
	M(OBJECT, AMutator*, NextMutator, 1, 0, "Mutator")                                                                 \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	/* Clients must have this mutator's package: the server announces it. */                                          \
	M(BOOL, BITFIELD, bSendPackageToClients, 1, 0, "")                                                                 \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(STR, FStringNoInit, FriendlyName, 1, 0, "")                                                                      \
	M(STR, FStringNoInit, Description, 1, 0, "")                                                                       \
	M(STR, FStringNoInit, ConfigMenuClassName, 1, 0, "")                                                               \
	M(STR, FStringNoInit, GroupName, 1, 0, "")                                                                         \
	M(STR, FStringNoInit, IconMaterialName, 1, 0, "")
#define ZR_AANNOUNCERVOICE_MEMBERS(M)                                                                                  \
	M(STR, FStringNoInit, AnnouncerName, 1, 0, "")                                                                     \
	M(STR, FStringNoInit, PackageName, 1, 0, "")                                                                       \
	M(STR, FStringNoInit, FallbackPackage, 1, 0, "")                                                                   \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bEnglishOnly, 1, 0, "")                                                                          \
	M(BITS, BITFIELD, _, 0, 0, "")
#define ZR_ULEVELSUMMARY_MEMBERS(M)                                                                                    \
	M(STR, FStringNoInit, Title, 1, 0, "")                                                                             \
	M(STR, FStringNoInit, Description, 1, 0, "")                                                                       \
	M(STR, FStringNoInit, Author, 1, 0, "")                                                                            \
	M(STR, FStringNoInit, TextName, 1, 0, "")                                                                          \
	M(STR, FStringNoInit, ExtraInfo, 1, 0, "")                                                                         \
	M(INT, INT, PlayerCountMin, 1, 0, "")                                                                              \
	M(INT, INT, PlayerCountMax, 1, 0, "")                                                                              \
	M(OBJECT, UMaterial*, Screenshot, 1, 0, "Material")

#define ZR_AVEHICLE_MEMBERS(M)                                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                        \
	M(BOOL, BITFIELD, bDriving, 1, CPF_Net, "")                                                                           \
	M(BOOL, BITFIELD, bLastDriving, 1, 0, "")                                                                             \
	M(BOOL, BITFIELD, bDriverVisible, 1, 0, "")                                                                           \
	M(BOOL, BITFIELD, bCanTurnInPlace, 1, 0, "")                                                                          \
	M(BOOL, BITFIELD, bFacesLookDirection, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bStalled, 1, 0, "")                                                                                 \
	M(BOOL, BITFIELD, bTeamLocked, 1, CPF_Net, "")                                                                        \
	M(BOOL, BITFIELD, bHUDTrackVehicle, 1, CPF_Net, "")                                                                   \
	M(BOOL, BITFIELD, bDownInputWhenTurning, 1, 0, "")                                                                    \
	M(BOOL, BITFIELD, bHopsObstacles, 1, 0, "")                                                                           \
	M(BOOL, BITFIELD, bSteerToMoveTarget, 1, 0, "")                                                                       \
	M(BOOL, BITFIELD, bVehicleDestroyed, 1, CPF_Net, "")                                                                  \
	M(BOOL, BITFIELD, bFireHeld, 1, 0, "")                                                                                \
	M(BOOL, BITFIELD, bAltFireHeld, 1, 0, "")                                                                             \
	M(BOOL, BITFIELD, bCopiedFromWeapon, 1, 0, "")                                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                        \
	M(BYTE, BYTE, StuckCount, 1, 0, "")                                                                                   \
	M(BYTE, BYTE, Team, 1, CPF_Net, "")                                                                                   \
	M(BYTE, BYTE, LastTeam, 1, 0, "")                                                                                     \
	M(FLOAT, FLOAT, SteerInput, 1, 0, "")                                                                                 \
	M(FLOAT, FLOAT, ThrottleInput, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, VerticalInput, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, LastMovingTime, 1, 0, "")                                                                             \
	M(FLOAT, FLOAT, StuckTime, 1, 0, "")                                                                                  \
	M(FLOAT, FLOAT, LastMoveTowardTime, 1, 0, "")                                                                         \
	M(STRUCT, FVectorNoInit, EntryPosition, 1, 0, "Vector")                                                               \
	M(FLOAT, FLOAT, EntryRadius, 1, 0, "")                                                                                \
	M(OBJECT, APawn*, Driver, 1, CPF_Net, "Pawn")                                                                         \
	M(OBJECT, UMaterial*, BeaconBarTexture, 1, 0, "Core.Object")                                                          \
	M(OBJECT, UMaterial*, LockedIcon, 1, 0, "Core.Object")                                                                \
	M(OBJECT, UMaterial*, BeaconBarBackground, 1, 0, "Core.Object")                                                       \
	M(FLOAT, FLOAT, LastThrottleInput, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, LastObstacleCheckTime, 1, 0, "")                                                                      \
	M(FLOAT, FLOAT, WheelsScale, 1, CPF_Net, "")                                                                          \
	M(FLOAT, FLOAT, MinRunOverSpeed, 1, 0, "")                                                                            \
	M(INT, INT, AimPitch, 1, 0, "")                                                                                       \
	M(INT, INT, AimYaw, 1, 0, "")                                                                                         \
	/* What the content cache's writer reads of a vehicle's defaults. */                                                  \
	M(STR, FStringNoInit, VehicleNameString, 1, 0, "")                                                                    \
	M(STR, FStringNoInit, VehicleDescription, 1, 0, "")

// The navigation network (nodes, their subclasses' fields, reach specs). The
// tail rows are the padding C++ gives the classes: the node ends on an 8-byte
// boundary, where C++ places a subclass's first member, and the road node is
// padded to its 8-byte alignment.
#define ZR_ANAVIGATIONPOINT_MEMBERS(M)                                                                                 \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bEndPoint, 1, 0, "")                                                                             \
	M(BOOL, BITFIELD, bTransientEndPoint, 1, 0, "")                                                                    \
	M(BOOL, BITFIELD, bKnownToReach, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bBlocked, 1, 0, "")                                                                              \
	M(BOOL, BITFIELD, bSoundPropagator, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bOneWayPath, 1, 0, "")                                                                           \
	M(BOOL, BITFIELD, bNeverWeave, 1, 0, "")                                                                           \
	M(BOOL, BITFIELD, bNoWeaving, 1, 0, "")                                                                            \
	M(BOOL, BITFIELD, bAutoBuilt, 1, 0, "")                                                                            \
	M(BOOL, BITFIELD, bAlwaysPrepareMove, 1, 0, "")                                                                    \
	M(BOOL, BITFIELD, bNoIntermediatePaths, 1, 0, "")                                                                  \
	M(BOOL, BITFIELD, bNotBased, 1, 0, "")                                                                             \
	M(BOOL, BITFIELD, bPathsChanged, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bNoAutomaticPaths, 1, 0, "")                                                                     \
	M(BOOL, BITFIELD, bNoAutoPathsIn, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bPrepareForcedMove, 1, 0, "")                                                                    \
	M(BOOL, BITFIELD, bMustBeReachable, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bNeverPruneThrough, 1, 0, "")                                                                    \
	M(BOOL, BITFIELD, bFlyingNode, 1, 0, "")                                                                           \
	M(BOOL, BITFIELD, bInPainVolume, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bVisited, 1, 0, "")                                                                              \
	M(BOOL, BITFIELD, bLargeForcedPaths, 1, 0, "")                                                                     \
	M(BOOL, BITFIELD, bPathsOutOnly, 1, 0, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(ARRAY, TArrayNoInit<UReachSpec*>, PathList, 1, 0, "object:ReachSpec")                                            \
	M(NAME, FNameNoInit, ProscribedPaths, 4, 0, "")                                                                    \
	M(NAME, FNameNoInit, ForcedPaths, 4, 0, "")                                                                        \
	M(INT, INT, visitedWeight, 1, 0, "")                                                                               \
	M(OBJECT, ANavigationPoint*, NextNavigationPoint, 1, 0, "NavigationPoint")                                         \
	M(OBJECT, ANavigationPoint*, nextOrdered, 1, 0, "NavigationPoint")                                                 \
	M(OBJECT, ANavigationPoint*, prevOrdered, 1, 0, "NavigationPoint")                                                 \
	M(OBJECT, ANavigationPoint*, previousPath, 1, 0, "NavigationPoint")                                                \
	M(INT, INT, Cost, 1, 0, "")                                                                                        \
	M(INT, INT, ExtraCost, 1, 0, "")                                                                                   \
	M(INT, INT, TransientCost, 1, 0, "")                                                                               \
	M(INT, INT, FearCost, 1, 0, "")                                                                                    \
	M(OBJECT, APickup*, InventoryCache, 1, 0, "Pickup")                                                                \
	M(FLOAT, FLOAT, InventoryDist, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, LastDetourWeight, 1, 0, "")                                                                        \
	M(FLOAT, FLOAT, BaseDist, 2, 0, "")                                                                                \
	M(STRUCT, FVectorNoInit, MaxPathSize, 1, 0, "Vector")                                                              \
	M(INT, INT, NavigationPointTail, 1, DWORD(CPF_Native) | CPF_Transient, "")

#define ZR_AROADPATHNODE_MEMBERS(M)                                                                                    \
	M(FLOAT, FLOAT, MaxRoadDist, 1, 0, "")                                                                             \
	M(INT, INT, RoadPathNodeTail, 1, DWORD(CPF_Native) | CPF_Transient, "")

#define ZR_ADOOR_MEMBERS(M)                                                                                            \
	M(NAME, FNameNoInit, DoorTag, 1, 0, "")                                                                            \
	M(OBJECT, AMover*, MyDoor, 1, 0, "Core.Object")                                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bTempNoCollide, 1, 0, "")                                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")

#define ZR_ALADDER_MEMBERS(M)                                                                                          \
	M(OBJECT, ALadderVolume*, MyLadder, 1, 0, "LadderVolume")                                                          \
	M(OBJECT, ALadder*, NextLadder, 1, 0, "Ladder")

#define ZR_AJUMPDEST_MEMBERS(M)                                                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bOptionalDestination, 1, 0, "")                                                                  \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, NumJumpPaths, 1, 0, "")                                                                                \
	M(OBJECT, UReachSpec*, JumpPaths, 8, 0, "ReachSpec")                                                               \
	M(STRUCT, FVectorNoInit, JumpVelocity, 8, 0, "Vector")                                                             \
	M(FLOAT, FLOAT, JumpGravityZ, 8, 0, "")

#define ZR_AJUMPPAD_MEMBERS(M)                                                                                         \
	M(STRUCT, FVectorNoInit, LaunchVelocity, 1, 0, "Vector")                                                           \
	M(OBJECT, ANavigationPoint*, LaunchTarget, 1, 0, "NavigationPoint")                                                \
	M(FLOAT, FLOAT, LaunchTimeFactor, 1, 0, "")

#define ZR_ALIFTCENTER_MEMBERS(M)                                                                                      \
	M(NAME, FNameNoInit, LiftTag, 1, 0, "")                                                                            \
	M(OBJECT, AMover*, LiftMover, 1, 0, "Core.Object")                                                                 \
	M(STRUCT, FVectorNoInit, CenterOffset, 1, 0, "Vector")

#define ZR_ALIFTEXIT_MEMBERS(M)                                                                                        \
	M(NAME, FNameNoInit, LiftTag, 1, 0, "")                                                                            \
	M(OBJECT, AMover*, LiftMover, 1, 0, "Core.Object")                                                                 \
	M(BYTE, BYTE, PreferredKeyFrame, 1, 0, "")                                                                         \
	M(BYTE, BYTE, ExitKeyFrame, 1, 0, "")                                                                              \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bSkipKeyFrame, 1, 0, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")

#define ZR_ATELEPORTER_MEMBERS(M) M(STR, FStringNoInit, Destination, 1, 0, "")

#define ZR_AWARPZONEMARKER_MEMBERS(M) M(OBJECT, AWarpZoneInfo*, MarkedWarpZone, 1, 0, "WarpZoneInfo")

#define ZR_AINVENTORYSPOT_MEMBERS(M)                                                                                   \
	M(OBJECT, APickup*, MarkedItem, 1, 0, "Pickup")                                                                    \
	M(OBJECT, AActor*, MarkedPickupBase, 1, 0, "Actor")                                                                \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bSuperPickup, 1, 0, "")                                                                          \
	M(BITS, BITFIELD, _, 0, 0, "")

#define ZR_ASCOUT_MEMBERS(M)                                                                                           \
	M(FLOAT, FLOAT, MaxLandingVelocity, 1, 0, "")                                                                      \
	M(INT, INT, ScoutTail, 1, DWORD(CPF_Native) | CPF_Transient, "")

#define ZR_AAISCRIPT_MEMBERS(M)                                                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bNeedsMarker, 1, 0, "")                                                                          \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(OBJECT, AAIMarker*, MyMarker, 1, 0, "AIMarker")

// A warp zone's tag and the tag of its partner, and its own coordinate
// system, stored with the map: what passes its portal is carried out of the
// world into these coordinates and back through a partner's.
#define ZR_AWARPZONEINFO_MEMBERS(M)                                                                                    \
	M(NAME, FNameNoInit, ZoneTag, 1, 0, "")                                                                            \
	M(STR, FStringNoInit, DestinationURL, 1, 0, "")                                                                    \
	M(STRUCT, FCoordsNoInit, WarpCoords, 1, 0, "Coords")                                                               \
	/* The warp zone on the other side (none while unlinked), whether the */                                           \
	/* link holds, and the zone the view through the portal shows. */                                                  \
	M(OBJECT, AWarpZoneInfo*, LinkedWarpZone, 1, CPF_Transient, "WarpZoneInfo")                                        \
	M(INT, INT, DestinationZone, 1, CPF_Transient, "")                                                                 \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bLinked, 1, CPF_Transient, "")                                                                   \
	M(BITS, BITFIELD, _, 0, 0, "")

#define ZR_AAIMARKER_MEMBERS(M) M(OBJECT, AAIScript*, MarkedScript, 1, 0, "AIScript")

#define ZR_UREACHSPEC_MEMBERS(M)                                                                                       \
	M(INT, INT, Distance, 1, 0, "")                                                                                    \
	M(OBJECT, ANavigationPoint*, Start, 1, 0, "NavigationPoint")                                                       \
	M(OBJECT, ANavigationPoint*, End, 1, 0, "NavigationPoint")                                                         \
	M(INT, INT, CollisionRadius, 1, 0, "")                                                                             \
	M(INT, INT, CollisionHeight, 1, 0, "")                                                                             \
	M(INT, INT, ReachFlags, 1, 0, "")                                                                                  \
	M(INT, INT, MaxLandingVelocity, 1, 0, "")                                                                          \
	M(BYTE, BYTE, bPruned, 1, 0, "")                                                                                   \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bForced, 1, 0, "")                                                                               \
	M(BITS, BITFIELD, _, 0, 0, "")

#define ZR_APICKUP_MEMBERS(M)                                                                                          \
	M(OBJECT, AInventorySpot*, SpotMarker, 1, 0, "InventorySpot")                                                      \
	M(OBJECT, ANavigationPoint*, MyMarker, 1, 0, "NavigationPoint")                                                    \
	M(OBJECT, ANavigationPoint*, RuntimeMarker, 1, 0, "NavigationPoint")                                               \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bHiddenStateOnly, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bRespawnPredictable, 1, 0, "")                                                                   \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, MaxDesireability, 1, 0, "")

#define ZR_ANOTE_MEMBERS(M) M(STR, FStringNoInit, NoteText, 1, 0, "")

#define ZR_AAMBIENTSOUND_MEMBERS(M)                                                                                    \
	M(ARRAY, TArrayNoInit<FSoundEmitter>, Emitters, 1, 0, "struct:SoundEmitter")                                       \
	M(FLOAT, FLOAT, EmitterVolumeScale, 1, CPF_Config, "")

#define ZR_UTEXTTOSPEECHALIAS_MEMBERS(M)                                                                               \
	M(ARRAY, TArrayNoInit<FSpeechReplacement>, Replacements, 1, CPF_Config, "struct:SpeechReplacement")                \
	M(STR, FStringNoInit, StripCharacters, 1, CPF_Config, "")

#define ZR_APRECACHEHACK_MEMBERS(M) M(ARRAY, TArrayNoInit<UMaterial*>, PrecacheMaterials, 1, 0, "object:Core.Object")

/*-----------------------------------------------------------------------------
    Events native code sends (E(Name, parameters), see Engine/README.md).
-----------------------------------------------------------------------------*/

#define ZR_AACTOR_EVENTS(E, P)                                                                                         \
	E(PreBeginPlay, )                                                                                                  \
	E(BeginPlay, )                                                                                                     \
	E(PostBeginPlay, )                                                                                                 \
	E(SetInitialState, )                                                                                               \
	E(PostNetBeginPlay, )                                                                                              \
	E(Destroyed, )                                                                                                     \
	E(Tick, P(FLOAT, FLOAT, DeltaTime, 0, ""))                                                                         \
	E(Timer, )                                                                                                         \
	E(Touch, P(OBJECT, AActor*, Other, 0, "Actor"))                                                                    \
	E(UnTouch, P(OBJECT, AActor*, Other, 0, "Actor"))                                                                  \
	E(Bump, P(OBJECT, AActor*, Other, 0, "Actor"))                                                                     \
	E(Attach, P(OBJECT, AActor*, Other, 0, "Actor"))                                                                   \
	E(Detach, P(OBJECT, AActor*, Other, 0, "Actor"))                                                                   \
	E(BaseChange, )                                                                                                    \
	E(LostChild, P(OBJECT, AActor*, Other, 0, "Actor"))                                                                \
	E(GainedChild, P(OBJECT, AActor*, Other, 0, "Actor"))                                                              \
	E(ZoneChange, P(OBJECT, AZoneInfo*, NewZone, 0, "ZoneInfo"))                                                       \
	E(PhysicsVolumeChange, P(OBJECT, APhysicsVolume*, NewVolume, 0, "PhysicsVolume"))                                  \
	E(EncroachingOn, P(OBJECT, AActor*, Other, 0, "Actor") P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))            \
	E(EncroachedBy, P(OBJECT, AActor*, Other, 0, "Actor"))                                                             \
	E(RanInto, P(OBJECT, AActor*, Other, 0, "Actor"))                                                                  \
	E(HitWall, P(STRUCT, FVector, HitNormal, 0, "Vector") P(OBJECT, AActor*, Wall, 0, "Actor"))                        \
	E(Landed, P(STRUCT, FVector, HitNormal, 0, "Vector"))                                                              \
	E(KUpdateState, P(STRUCT, FKRigidBodyState, NewState, CPF_OutParameter, "KRigidBodyState")                         \
	                    P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))                                               \
	E(Falling, )                                                                                                       \
	E(TravelPreAccept, )                                                                                               \
	E(TravelPostAccept, )                                                                                              \
	E(AnimEnd, P(INT, INT, Channel, 0, ""))                                                                            \
	E(PostNetReceive, )                                                                                                \
	E(ClientTrigger, )                                                                                                 \
	E(TornOff, )                                                                                                       \
	E(PostTouch, P(OBJECT, AActor*, Other, 0, "Actor"))                                                                \
	E(FellOutOfWorld, P(BYTE, BYTE, KillType, 0, ""))                                                                  \
	E(EndedRotation, )                                                                                                 \
	E(RecoverFromBadStateCode, )                                                                                       \
	E(Trigger, P(OBJECT, AActor*, Other, 0, "Actor") P(OBJECT, APawn*, EventInstigator, 0, "Pawn"))                    \
	E(DemoPlaySound, P(OBJECT, USound*, Sound, 0, "Sound") P(BYTE, BYTE, Slot, CPF_OptionalParameter, "")              \
	                     P(FLOAT, FLOAT, Volume, CPF_OptionalParameter, "")                                            \
	                         P(BOOL, UBOOL, bNoOverride, CPF_OptionalParameter, "")                                    \
	                             P(FLOAT, FLOAT, Radius, CPF_OptionalParameter, "")                                    \
	                                 P(FLOAT, FLOAT, Pitch, CPF_OptionalParameter, "")                                 \
	                                     P(BOOL, UBOOL, Attenuate, CPF_OptionalParameter, ""))                     \
	E(RenderTexture, P(OBJECT, UScriptedTexture*, Tex, 0, "ScriptedTexture"))

#define ZR_AWARPZONEINFO_EVENTS(E, P) E(Generate, )

#define ZR_AZONEINFO_EVENTS(E, P)                                                                                      \
	E(ActorEntered, P(OBJECT, AActor*, Other, 0, "Actor"))                                                             \
	E(ActorLeaving, P(OBJECT, AActor*, Other, 0, "Actor"))

#define ZR_APHYSICSVOLUME_EVENTS(E, P)                                                                                 \
	E(ActorEnteredVolume, P(OBJECT, AActor*, Other, 0, "Actor"))                                                       \
	E(ActorLeavingVolume, P(OBJECT, AActor*, Other, 0, "Actor"))                                                       \
	E(PawnEnteredVolume, P(OBJECT, APawn*, Other, 0, "Pawn"))                                                          \
	E(PhysicsChangedFor, P(OBJECT, AActor*, ChangedActor, 0, "Actor"))                                                 \
	E(PawnLeavingVolume, P(OBJECT, APawn*, Other, 0, "Pawn"))

#define ZR_APAWN_EVENTS(E, P)                                                                                          \
	E(HeadVolumeChange, P(OBJECT, APhysicsVolume*, NewVolume, 0, "PhysicsVolume"))                                     \
	E(StopDriving, P(OBJECT, AVehicle*, V, 0, "Vehicle"))                                                              \
	E(StartDriving, P(OBJECT, AVehicle*, V, 0, "Vehicle"))                                                             \
	E(SetAnimAction, P(NAME, FName, NewAction, 0, ""))                                                                 \
	E(SetHeadScale, P(FLOAT, FLOAT, NewScale, 0, ""))                                                                  \
	E(UpdateEyeHeight, P(FLOAT, FLOAT, DeltaTime, 0, ""))                                                              \
	E(BreathTimer, )                                                                                                   \
	E(ModifyVelocity, P(FLOAT, FLOAT, DeltaTime, 0, "") P(STRUCT, FVector, OldVelocity, 0, "Vector"))                  \
	E(StartCrouch, P(FLOAT, FLOAT, HeightAdjust, 0, ""))                                                               \
	E(EndCrouch, P(FLOAT, FLOAT, HeightAdjust, 0, ""))                                                                 \
	E(PlayDying, P(CLASS, UClass*, DamageType, 0, "DamageType") P(STRUCT, FVector, HitLoc, 0, "Vector"))               \
	E(SetWalking, P(BOOL, UBOOL, bNewIsWalking, 0, ""))                                                                \
	E(PostRender2D, P(OBJECT, UCanvas*, Canvas, 0, "Canvas") P(FLOAT, FLOAT, ScreenX, 0, "")                           \
	                    P(FLOAT, FLOAT, ScreenY, 0, ""))

#define ZR_ACONTROLLER_EVENTS(E, P)                                                                                    \
	E(AIHearSound, P(OBJECT, AActor*, Actor, 0, "Actor") P(INT, INT, Id, 0, "") P(OBJECT, USound*, S, 0, "Sound")      \
	                   P(STRUCT, FVector, SoundLocation, 0, "Vector") P(STRUCT, FVector, Parameters, 0, "Vector")      \
	                       P(BOOL, UBOOL, Attenuate, 0, ""))                                                           \
	E(NotifyPhysicsVolumeChange,                                                                                       \
	  P(OBJECT, APhysicsVolume*, NewVolume, 0, "PhysicsVolume") P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))       \
	E(NotifyHeadVolumeChange,                                                                                          \
	  P(OBJECT, APhysicsVolume*, NewVolume, 0, "PhysicsVolume") P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))       \
	E(NotifyBump, P(OBJECT, AActor*, Other, 0, "Actor") P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))               \
	E(NotifyHitWall, P(STRUCT, FVector, HitNormal, 0, "Vector") P(OBJECT, AActor*, Wall, 0, "Actor")                   \
	                     P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))                                              \
	E(NotifyFallingHitWall, P(STRUCT, FVector, HitNormal, 0, "Vector") P(OBJECT, AActor*, Wall, 0, "Actor"))           \
	E(MayFall, )                                                                                                       \
	E(NotifyJumpApex, )                                                                                                \
	E(NotifyLanded, P(STRUCT, FVector, HitNormal, 0, "Vector") P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))        \
	E(MissedDodge, )                                                                                                   \
	E(NotifyMissedJump, )                                                                                              \
	E(SetupSpecialPathAbilities, )                                                                                     \
	E(AllowDetourTo,                                                                                                   \
	  P(OBJECT, ANavigationPoint*, N, 0, "NavigationPoint") P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))           \
	E(PrepareForMove,                                                                                                  \
	  P(OBJECT, ANavigationPoint*, Goal, 0, "NavigationPoint") P(OBJECT, UReachSpec*, Path, 0, "ReachSpec"))           \
	E(MayDodgeToMoveTarget, )                                                                                          \
	E(Desireability, P(OBJECT, APickup*, Item, 0, "Pickup") P(FLOAT, FLOAT, ReturnValue, CPF_ReturnParm, ""))          \
	E(SuperDesireability, P(OBJECT, APickup*, Item, 0, "Pickup") P(FLOAT, FLOAT, ReturnValue, CPF_ReturnParm, ""))     \
	E(EnemyNotVisible, )                                                                                               \
	E(SeePlayer, P(OBJECT, APawn*, Seen, 0, "Pawn"))                                                                   \
	E(SeeMonster, P(OBJECT, APawn*, Seen, 0, "Pawn"))                                                                  \
	E(HearNoise, P(FLOAT, FLOAT, Loudness, 0, "") P(OBJECT, AActor*, NoiseMaker, 0, "Actor"))                          \
	E(DelayedWarning, )                                                                                                \
	E(MonitoredPawnAlert, )                                                                                            \
	E(LongFall, )                                                                                                         \
	E(ReceiveWarning, P(OBJECT, APawn*, Shooter, 0, "Pawn") P(FLOAT, FLOAT, ProjSpeed, 0, "")                             \
	                      P(STRUCT, FVector, FireDir, 0, "Vector"))

// Route search and route following.
#define ZR_AAICONTROLLER_EVENTS(E, P)                                                                                  \
	E(NotifyHitMover, P(STRUCT, FVector, HitNormal, 0, "Vector") P(OBJECT, AActor*, Wall, 0, "Actor"))

#define ZR_ANAVIGATIONPOINT_EVENTS(E, P)                                                                               \
	E(SpecialCost, P(OBJECT, APawn*, Seeker, 0, "Pawn") P(OBJECT, UReachSpec*, Path, 0, "ReachSpec")                   \
	                   P(INT, INT, ReturnValue, CPF_ReturnParm, ""))                                                   \
	E(DetourWeight, P(OBJECT, APawn*, Other, 0, "Pawn") P(FLOAT, FLOAT, PathWeight, 0, "")                             \
	                    P(FLOAT, FLOAT, ReturnValue, CPF_ReturnParm, ""))                                              \
	E(SuggestMovePreparation, P(OBJECT, APawn*, Other, 0, "Pawn") P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))     \
	E(SpecialHandling, P(OBJECT, APawn*, Other, 0, "Pawn") P(OBJECT, AActor*, ReturnValue, CPF_ReturnParm, "Actor"))

#define ZR_ADECORATION_EVENTS(E, P) E(NotReachableBy, P(OBJECT, APawn*, Other, 0, "Pawn"))

#define ZR_APLAYERCONTROLLER_EVENTS(E, P)                                                                              \
	E(InitInputSystem, )                                                                                               \
	E(ClientSetViewTarget, P(OBJECT, AActor*, A, 0, "Actor"))                                                          \
	E(KickWarning, )                                                                                                   \
	E(PlayerCalcView, P(OBJECT, AActor*, ViewActor, CPF_OutParameter, "Actor")                                         \
	                      P(STRUCT, FVector, CameraLocation, CPF_OutParameter, "Vector")                               \
	                          P(STRUCT, FRotator, CameraRotation, CPF_OutParameter, "Rotator"))                        \
	E(ClientMessage, P(STR, FString, S, 0, "") P(NAME, FName, Type, 0, ""))                                            \
	E(SetProgressMessage, P(INT, INT, Index, 0, "") P(STR, FString, S, 0, "") P(STRUCT, FColor, C, 0, "Color"))        \
	E(SetProgressTime, P(FLOAT, FLOAT, T, 0, ""))                                                                      \
	E(ProgressCommand, P(STR, FString, Cmd, 0, "") P(STR, FString, Msg1, 0, "") P(STR, FString, Msg2, 0, ""))          \
	E(PlayerTick, P(FLOAT, FLOAT, DeltaTime, 0, ""))                                                                   \
	E(SendClientAdjustment, )                                                                                          \
	E(StreamFinished, P(INT, INT, StreamHandle, 0, "") P(INT, INT, Result, 0, ""))                                        \
	E(SetAmbientShake, P(FLOAT, FLOAT, FalloffStartTime, 0, "") P(FLOAT, FLOAT, FalloffTime, 0, "")                       \
	                       P(STRUCT, FVector, OffsetMag, 0, "Vector") P(FLOAT, FLOAT, OffsetRate, 0, "")                  \
	                           P(STRUCT, FRotator, RotMag, 0, "Rotator") P(FLOAT, FLOAT, RotRate, 0, ""))         \
	E(ClientHearSound, P(OBJECT, AActor*, Actor, 0, "Actor") P(INT, INT, Id, 0, "") P(OBJECT, USound*, S, 0, "Sound")  \
	                       P(STRUCT, FVector, SoundLocation, 0, "Vector")                                              \
	                           P(STRUCT, FVector, Parameters, 0, "Vector") P(BOOL, UBOOL, Attenuate, 0, ""))      \
	E(AddCameraEffect, P(OBJECT, UCameraEffect*, NewEffect, 0, "CameraEffect")                                         \
	                       P(BOOL, UBOOL, RemoveExisting, CPF_OptionalParameter, ""))                                  \
	E(RemoveCameraEffect, P(OBJECT, UCameraEffect*, ExEffect, 0, "CameraEffect"))

#define ZR_AWEAPON_EVENTS(E, P)                                                                                        \
	E(WeaponTick, P(FLOAT, FLOAT, DeltaTime, 0, ""))                                                                   \
	E(ServerStartFire, P(BYTE, BYTE, Mode, 0, ""))                                                                     \
	E(StopFire, P(INT, INT, Mode, 0, ""))                                                                              \
	E(ClientStartFire, P(INT, INT, Mode, 0, ""))                                                                       \
	E(ClientStopFire, P(INT, INT, Mode, 0, ""))

#define ZR_UWEAPONFIRE_EVENTS(E, P)                                                                                    \
	E(Timer, )                                                                                                         \
	E(ModeTick, P(FLOAT, FLOAT, DeltaTime, 0, ""))                                                                     \
	E(ModeDoFire, )                                                                                                    \
	E(ModeHoldFire, )

#define ZR_ALINEOFSIGHTTRIGGER_EVENTS(E, P) E(PlayerSeesMe, P(OBJECT, APlayerController*, PC, 0, "PlayerController"))

#define ZR_AGAMEINFO_EVENTS(E, P)                                                                                      \
	E(KickIdler, P(OBJECT, APlayerController*, PC, 0, "PlayerController"))                                             \
	E(GameEnding, )                                                                                                    \
	E(PreLogin, P(STR, FString, Options, 0, "") P(STR, FString, Address, 0, "") P(STR, FString, PlayerID, 0, "")       \
	                P(STR, FString, Error, CPF_OutParameter, "") P(STR, FString, FailCode, CPF_OutParameter, ""))      \
	E(Login,                                                                                                           \
	  P(STR, FString, Portal, 0, "") P(STR, FString, Options, 0, "") P(STR, FString, Error, CPF_OutParameter, "")      \
	      P(OBJECT, APlayerController*, ReturnValue, CPF_ReturnParm, "PlayerController"))                              \
	E(PostLogin, P(OBJECT, APlayerController*, NewPlayer, 0, "PlayerController"))                                      \
	E(AcceptInventory, P(OBJECT, APawn*, PlayerPawn, 0, "Pawn"))                                                       \
	E(InitGame, P(STR, FString, Options, 0, "") P(STR, FString, Error, CPF_OutParameter, ""))                          \
	E(SetGrammar, )                                                                                                    \
	E(DetailChange, )                                                                                                  \
	E(Broadcast, P(OBJECT, AActor*, Sender, 0, "Actor") P(STR, FString, Msg, 0, "")                                    \
	                 P(NAME, FName, Type, CPF_OptionalParameter, ""))

#define ZR_ALEVELINFO_EVENTS(E, P)                                                                                     \
	E(ServerTravel, P(STR, FString, URL, 0, "") P(BOOL, UBOOL, bItems, 0, ""))                                         \
	E(FillPrecacheMaterialsArray, P(BOOL, UBOOL, bFullPrecache, 0, ""))                                                \
	E(FillPrecacheStaticMeshesArray, P(BOOL, UBOOL, bFullPrecache, 0, ""))

// The play info registry asks an information class's defaults about its
// settings.
#define ZR_AINFO_EVENTS(E, P)                                                                                          \
	E(AcceptPlayInfoProperty, P(STR, FString, PropName, 0, "") P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))        \
	E(GetDescriptionText, P(STR, FString, PropName, 0, "") P(STR, FString, ReturnValue, CPF_ReturnParm, ""))           \
	E(AllowClassRemoval, P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))

#define ZR_AHUD_EVENTS(E, P)                                                                                           \
	E(PostRender, P(OBJECT, UCanvas*, Canvas, 0, "Canvas"))                                                            \
	E(WorldSpaceOverlays, )

#define ZR_APLAYERREPLICATIONINFO_EVENTS(E, P)                                                                         \
	E(ClientNameChange, )                                                                                              \
	E(UpdateCharacter, )                                                                                               \
	E(GetNameCallSign, P(STR, FString, ReturnValue, CPF_ReturnParm, ""))

#define ZR_AWEAPONATTACHMENT_EVENTS(E, P) E(ThirdPersonEffects, )

#define ZR_AVEHICLE_EVENTS(E, P)                                                                                       \
	E(Stalled, )                                                                                                       \
	E(UnStalled, )                                                                                                     \
	E(TeamChanged, )                                                                                                   \
	E(DrivingStatusChanged, )                                                                                          \
	E(SetWheelsScale, P(FLOAT, FLOAT, NewScale, 0, ""))

#define ZR_AVIGNETTE_EVENTS(E, P)                                                                                      \
	E(Init, )                                                                                                          \
	E(DrawVignette, P(OBJECT, UCanvas*, C, 0, "Canvas") P(FLOAT, FLOAT, Progress, 0, ""))

#define ZR_UPLAYERINPUT_EVENTS(E, P) E(PlayerInput, P(FLOAT, FLOAT, DeltaTime, 0, ""))

// A light's corona: its size limits in world units, its turn (rate by the
// distance scale and a fixed offset, in angle units), and whether it draws
// its skin as it is instead of added over the scene.
#define ZR_ALIGHT_MEMBERS(M)                                                                                           \
	M(FLOAT, FLOAT, MinCoronaSize, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, MaxCoronaSize, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, CoronaRotation, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, CoronaRotationOffset, 1, 0, "")                                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bCoronaDrawsSkin, 1, 0, "")                                                                      \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	/* Keeps subclasses on the script linker's 8-byte boundary. */                                                     \
	M(INT, INT, LightPad, 1, DWORD(CPF_Native) | CPF_Transient, "")
