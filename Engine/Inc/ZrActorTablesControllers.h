// The member tables of the controllers (ZrActorControllers.h): the
// controller, its AI and player kinds and the player's input; see
// ZrActorTables.h.
#pragma once

// Lays out, as macro lists that produce nothing until expanded, the state controllers share with
// script and the events native code sends them. A member table applies the macro M to each row, so
// one list can serve several expansions; an event table takes E for an event and P for its
// parameters. Row order sets the field order, and the fourth column is the element count:
// RouteCache has 16 entries, numbered 0 to 15. CPF_Net marks the replicated fields. FRepList reads
// such fields through the property's offset and element size, so the C++ type and the script kind
// of a row must agree in size.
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

// With a four-byte BITFIELD the two flags share one word and Skill takes the next, 8 bytes in all,
// so the table ends on the required 8-byte boundary without padding. A third flag inside the BITS
// pair leaves the size alone while the word has free bits. One more FLOAT or INT row would make it
// 12 bytes and needs a second four-byte row beside it. A flag placed outside the pair would break
// the rule that BITS rows open and close each run.
#define ZR_AAICONTROLLER_MEMBERS(M)                                                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bWallAdjustEnabled, 1, 0, "")                                                                    \
	M(BOOL, BITFIELD, bAirSteering, 1, 0, "")                                                                          \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, Skill, 1, 0, "")

// The flags form five separate runs, each with its own BITS pair and so its own storage: adding a
// flag to a run with free bits moves no later field, while opening a new run does. bVoiceTalk and
// bVoiceTransmit are BYTE rows despite their prefix and need no BITS pair. ShowFlags is a DWORD in
// C++ but an INT in script, the same four bytes, so with the top bit set script reads a negative
// number. Notes between rows must use the block form, because the backslash joins lines before
// comments are removed and a line comment would swallow the rest of the table.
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
    Events native code sends (E(Name, parameters), see Engine/README.md).
-----------------------------------------------------------------------------*/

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

// Each E takes exactly two arguments, so an event without parameters keeps its comma and leaves
// the second one empty. P entries follow one another without commas, since a comma between them
// would count as a further argument of E; those inside P are shielded by its parentheses. P has no
// element count, unlike M, and a BOOL parameter is a whole UBOOL, so no BITS rows are needed.
// PlayerCalcView marks its three parameters CPF_OutParameter: script may change the view actor,
// location and rotation, and the caller must read them back after the call. None of these events
// returns a value.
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

// The one event takes the frame's DeltaTime and returns nothing, so whatever script computes from
// it has to be left in fields, not handed back. The list still takes both E and P, so the same
// expanding macros serve it as serve the controllers' lists. The event shares its name with the
// PlayerInput field of the player controller's table; the two belong to different classes and do
// not clash. A second event would follow on a continued line, with a backslash ending this one and
// no comma between the two entries.
#define ZR_UPLAYERINPUT_EVENTS(E, P) E(PlayerInput, P(FLOAT, FLOAT, DeltaTime, 0, ""))
