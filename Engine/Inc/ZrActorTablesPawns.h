// The member tables of the pawns and vehicles (ZrActorPawns.h); see
// ZrActorTables.h.
#pragma once

// Lays out the state of pawns, scouts and vehicles and the events native code sends them, as row
// lists that a user expands with its own macros. Row order fixes field order, so insert rows with
// care: the first flag run has 40 bits, and with 32-bit units bIsTyping, the 33rd, starts a second
// word. CPF_Net marks replicated state; CPF_Transient marks working values that are not saved.
// Many transient rows keep a last-seen value beside a live one, so changes can be found by
// comparison. Events carry a few arguments, and handlers read the rest from these fields.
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

// ScoutTail is padding and not state: MaxLandingVelocity takes 4 bytes and the tail 4 more, which
// brings the scout's own part to 8. A new 4-byte field would have to take the tail's place to keep
// that total. MaxLandingVelocity is a FLOAT here while the reach spec's field of the same name is
// an INT, so copying the scout's value into a spec drops the fraction: 612.8 becomes 612. A
// comparison of the two after such a copy can therefore differ by just under one unit.
#define ZR_ASCOUT_MEMBERS(M)                                                                                           \
	M(FLOAT, FLOAT, MaxLandingVelocity, 1, 0, "")                                                                      \
	M(INT, INT, ScoutTail, 1, DWORD(CPF_Native) | CPF_Transient, "")

// Several values come in pairs, a live one and a last one: bDriving with bLastDriving, Team with
// LastTeam. The live one has CPF_Net and the last one has not, so a receiver can compare them
// after an update, react to a difference, and then store the new value. If the last value were not
// updated, the same change would be found again. ThrottleInput and LastThrottleInput pair up too,
// but neither is replicated. Team is a byte, so it holds 0 to 255. The 15 flags share one run, and
// the material rows are described as Core.Object although their C++ type is UMaterial.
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

/*-----------------------------------------------------------------------------
    Events native code sends (E(Name, parameters), see Engine/README.md).
-----------------------------------------------------------------------------*/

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

// The first four events carry no arguments, so a handler reads the new state from the vehicle:
// bStalled, Team or bDriving must already hold its new value when the event is sent.
// SetWheelsScale differs in that it passes NewScale, so the handler need not find the value in
// WheelsScale first. TeamChanged and DrivingStatusChanged do not say what the state was before; a
// handler that needs it has to look at LastTeam or bLastDriving before those are brought up to
// date.
#define ZR_AVEHICLE_EVENTS(E, P)                                                                                       \
	E(Stalled, )                                                                                                       \
	E(UnStalled, )                                                                                                     \
	E(TeamChanged, )                                                                                                   \
	E(DrivingStatusChanged, )                                                                                          \
	E(SetWheelsScale, P(FLOAT, FLOAT, NewScale, 0, ""))
