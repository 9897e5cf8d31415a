// The member tables of the structs of the actor classes and of AActor
// itself (ZrActorCore.h); see ZrActorTables.h.
#pragma once

/*-----------------------------------------------------------------------------
    Structs.
-----------------------------------------------------------------------------*/

// Where one static-mesh section of an actor lives among the level's mesh
// batches: the batch and the element in it (-1 for a section left out).
struct FBatchReference
{
	// Index into the level's mesh batches. AActor keeps these pairs in SectionBatchSlots, one per
	// static-mesh section, so an entry's position in that array is the section number: if entry 2
	// holds (5, 3), section 2 is element 3 of batch 5. The type must stay signed, because -1 marks
	// a section left out. Zero is a real index, so a zero-filled entry reads as batch 0, element 0
	// and not as left out. The struct has no constructor, so code that adds an entry has to write
	// both fields itself.
	INT BatchIndex;
	// Counts within the batch named by BatchIndex, not across the level, so it means nothing
	// alone: (5, 3) and (6, 3) are different elements. Set the two fields together, and check for
	// the -1 mark before using either as an array index. The pair holds plain indices, not
	// pointers, so it stays right only while the batches and their elements keep their order; if
	// they are rebuilt or reordered, the stored pairs must be filled in again. SectionBatchSlots
	// is flagged native and transient, which fits run-time data derived from the level's batches.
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
