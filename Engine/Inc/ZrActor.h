// The actor classes: AActor (ZrActorCore.h) and the native classes derived
// from it, with the few other classes of the same registration (game
// profile, log entry, reach spec, the controller's companion objects...),
// in headers by topic; and the layout checks and published tables of them
// all. Their fields come from the member tables in ZrActorTables.h.
#pragma once

#include "ZrActorCore.h"
#include "ZrActorPlacements.h"
#include "ZrActorInfos.h"
#include "ZrActorNavigation.h"
#include "ZrActorInventory.h"
#include "ZrActorControllers.h"
#include "ZrActorPawns.h"
#include "ZrActorCompanions.h"

/*-----------------------------------------------------------------------------
    Layout checks and published tables.
-----------------------------------------------------------------------------*/

ZR_STRUCT_TABLE(FPointRegion, ZR_FPOINTREGION_MEMBERS)
ZR_STRUCT_TABLE(FAnimRep, ZR_FANIMREP_MEMBERS)
ZR_STRUCT_TABLE(FPackedPosition, ZR_FPACKEDPOSITION_MEMBERS)
ZR_STRUCT_TABLE(FHitFxData, ZR_FHITFXDATA_MEMBERS)
ZR_STRUCT_TABLE(FKRigidBodyState, ZR_FKRIGIDBODYSTATE_MEMBERS)
ZR_STRUCT_TABLE(FPlayerNameInfo, ZR_FPLAYERNAMEINFO_MEMBERS)
ZR_STRUCT_TABLE(FDecorationEntry, ZR_FDECORATIONENTRY_MEMBERS)
ZR_STRUCT_TABLE(FSoundEmitter, ZR_FSOUNDEMITTER_MEMBERS)
ZR_STRUCT_TABLE(FSpeechReplacement, ZR_FSPEECHREPLACEMENT_MEMBERS)

ZR_MEMBER_TABLE(AActor, ZR_AACTOR_MEMBERS, ZR_AACTOR_EVENTS)
ZR_MEMBER_TABLE(AAntiPortalActor, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ABrush, ZR_ABRUSH_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AController, ZR_ACONTROLLER_MEMBERS, ZR_ACONTROLLER_EVENTS)
ZR_MEMBER_TABLE(AAIController, ZR_AAICONTROLLER_MEMBERS, ZR_AAICONTROLLER_EVENTS)
ZR_MEMBER_TABLE(ADamageType, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ADecoration, ZR_ADECORATION_MEMBERS, ZR_ADECORATION_EVENTS)
ZR_MEMBER_TABLE(AHUD, ZR_AHUD_MEMBERS, ZR_AHUD_EVENTS)
ZR_MEMBER_TABLE(AInfo, ZR_NO_MEMBERS, ZR_AINFO_EVENTS)
ZR_MEMBER_TABLE(AAnnouncerVoice, ZR_AANNOUNCERVOICE_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AGameInfo, ZR_AGAMEINFO_MEMBERS, ZR_AGAMEINFO_EVENTS)
ZR_MEMBER_TABLE(AInternetInfo, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AInventory, ZR_AINVENTORY_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AAmmunition, ZR_AAMMUNITION_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AInventoryAttachment, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AKeypoint, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AAIScript, ZR_AAISCRIPT_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AAmbientSound, ZR_AAMBIENTSOUND_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AClipMarker, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AInterpolationPoint, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ALight, ZR_ALIGHT_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AMaplistManagerBase, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AMutator, ZR_AMUTATOR_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ANavigationPoint, ZR_ANAVIGATIONPOINT_MEMBERS, ZR_ANAVIGATIONPOINT_EVENTS)
ZR_MEMBER_TABLE(ADoor, ZR_ADOOR_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AAutoDoor, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AJumpDest, ZR_AJUMPDEST_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AJumpPad, ZR_AJUMPPAD_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ALiftCenter, ZR_ALIFTCENTER_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ALiftExit, ZR_ALIFTEXIT_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ANote, ZR_ANOTE_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(APathNode, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AFlyingPathNode, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(APawn, ZR_APAWN_MEMBERS, ZR_APAWN_EVENTS)
ZR_MEMBER_TABLE(APickup, ZR_APICKUP_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AAmmo, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(APlayerController, ZR_APLAYERCONTROLLER_MEMBERS, ZR_APLAYERCONTROLLER_EVENTS)
ZR_MEMBER_TABLE(ACamera, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(APolyMarker, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(APotentialClimbWatcher, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(APowerups, ZR_APOWERUPS_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(APrecacheHack, ZR_APRECACHEHACK_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AProjectile, ZR_APROJECTILE_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AReplicationInfo, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AGameReplicationInfo, ZR_AGAMEREPLICATIONINFO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ALinkedReplicationInfo, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(APlayerReplicationInfo, ZR_APLAYERREPLICATIONINFO_MEMBERS, ZR_APLAYERREPLICATIONINFO_EVENTS)
ZR_MEMBER_TABLE(ARoadPathNode, ZR_AROADPATHNODE_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ASVehicleFactory, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ASavedMove, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AScout, ZR_ASCOUT_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ASmallNavigationPoint, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AAIMarker, ZR_AAIMARKER_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AInventorySpot, ZR_AINVENTORYSPOT_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ALadder, ZR_ALADDER_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AAutoLadder, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(APlayerStart, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ATeamInfo, ZR_ATEAMINFO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AVoiceChatReplicationInfo, ZR_AVOICECHATREPLICATIONINFO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AVoiceChatRoom, ZR_AVOICECHATROOM_MEMBERS, ZR_AVOICECHATROOM_EVENTS)
ZR_MEMBER_TABLE(APlayerChatManager, ZR_NO_MEMBERS, ZR_APLAYERCHATMANAGER_EVENTS)
ZR_MEMBER_TABLE(ATeleporter, ZR_ATELEPORTER_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ATriggers, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AAvoidMarker, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ALineOfSightTrigger, ZR_ALINEOFSIGHTTRIGGER_MEMBERS, ZR_ALINEOFSIGHTTRIGGER_EVENTS)
ZR_MEMBER_TABLE(ASVehicleTrigger, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ATrigger, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AVehicle, ZR_AVEHICLE_MEMBERS, ZR_AVEHICLE_EVENTS)
ZR_MEMBER_TABLE(AVehiclePart, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AVignette, ZR_AVIGNETTE_MEMBERS, ZR_AVIGNETTE_EVENTS)
ZR_MEMBER_TABLE(AVolume, ZR_AVOLUME_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ADecorationList, ZR_ADECORATIONLIST_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ADecoVolumeObject, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ABlockingVolume, ZR_ABLOCKINGVOLUME_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(APhysicsVolume, ZR_APHYSICSVOLUME_MEMBERS, ZR_APHYSICSVOLUME_EVENTS)
ZR_MEMBER_TABLE(ADefaultPhysicsVolume, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ALadderVolume, ZR_ALADDERVOLUME_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AWarpZoneMarker, ZR_AWARPZONEMARKER_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AWeapon, ZR_AWEAPON_MEMBERS, ZR_AWEAPON_EVENTS)
ZR_MEMBER_TABLE(AWeaponAttachment, ZR_AWEAPONATTACHMENT_MEMBERS, ZR_AWEAPONATTACHMENT_EVENTS)
ZR_MEMBER_TABLE(AZoneInfo, ZR_AZONEINFO_MEMBERS, ZR_AZONEINFO_EVENTS)
ZR_MEMBER_TABLE(ALevelInfo, ZR_ALEVELINFO_MEMBERS, ZR_ALEVELINFO_EVENTS)
ZR_MEMBER_TABLE(ASkyZoneInfo, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AWarpZoneInfo, ZR_AWARPZONEINFO_MEMBERS, ZR_AWARPZONEINFO_EVENTS)
ZR_MEMBER_TABLE(UAdminBase, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(UCheatManager, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(UGameProfile, ZR_UGAMEPROFILE_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ULevelSummary, ZR_ULEVELSUMMARY_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ULogEntry, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(UManifest, ZR_UMANIFEST_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(UPlayerInput, ZR_NO_MEMBERS, ZR_UPLAYERINPUT_EVENTS)
ZR_MEMBER_TABLE(UReachSpec, ZR_UREACHSPEC_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(UTextToSpeechAlias, ZR_UTEXTTOSPEECHALIAS_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(UWeaponFire, ZR_UWEAPONFIRE_MEMBERS, ZR_UWEAPONFIRE_EVENTS)

// The actor classes in registration order (the order of the program's
// class catalogue).
#define ZR_ACTOR_CLASSES(X)                                                                                            \
	X(ADecoVolumeObject)                                                                                               \
	X(AActor)                                                                                                          \
	X(ADecorationList)                                                                                                 \
	X(AKeypoint)                                                                                                       \
	X(APlayerChatManager)                                                                                              \
	X(AInfo)                                                                                                           \
	X(AVoiceChatRoom)                                                                                                  \
	X(AVoiceChatReplicationInfo) X(AReplicationInfo) X(AVehicle) X(APawn) X(AMaplistManagerBase) X(APrecacheHack)      \
	    X(UAdminBase) X(UPlayerInput) X(UCheatManager) X(AAnnouncerVoice) X(ARoadPathNode) X(APathNode) X(             \
	        ANavigationPoint) X(AFlyingPathNode) X(UGameProfile) X(AMutator) X(AAvoidMarker) X(ATriggers) X(UManifest) \
	        X(AJumpDest) X(AJumpPad) X(AAntiPortalActor) X(AWeaponAttachment) X(AInventoryAttachment) X(ATeamInfo)     \
	            X(AAutoDoor) X(ADoor) X(AAutoLadder) X(ALadder) X(ASmallNavigationPoint) X(ABlockingVolume) X(AVolume) \
	                X(ABrush) X(APotentialClimbWatcher) X(ALadderVolume) X(APhysicsVolume) X(ADefaultPhysicsVolume)    \
	                    X(ALineOfSightTrigger) X(AAIScript) X(ADamageType) X(ASVehicleTrigger) X(ASVehicleFactory)     \
	                        X(AVehiclePart) X(APlayerController) X(AController) X(AAIController) X(AAmmunition)        \
	                            X(AInventory) X(APowerups) X(APickup) X(AAmmo) X(ULogEntry) X(ULevelSummary)           \
	                                X(AGameReplicationInfo) X(AInternetInfo) X(ALinkedReplicationInfo)                 \
	                                    X(APlayerReplicationInfo) X(ALiftExit) X(ALiftCenter) X(ASavedMove) X(AHUD)    \
	                                        X(AWarpZoneMarker) X(ATrigger) X(AAIMarker) X(AInventorySpot)              \
	                                            X(APlayerStart) X(ATeleporter) X(AWarpZoneInfo) X(AZoneInfo)           \
	                                                X(AProjectile) X(ADecoration) X(AInterpolationPoint) X(AScout)     \
	                                                    X(UReachSpec) X(ASkyZoneInfo) X(ACamera) X(AGameInfo)          \
	                                                        X(ALevelInfo) X(UTextToSpeechAlias) X(AAmbientSound)       \
	                                                            X(AVignette) X(ANote) X(UWeaponFire) X(AWeapon)        \
	                                                                X(APolyMarker) X(AClipMarker) X(ALight)

// The actor structs, X(Struct, OwnerClass), and the actor classes,
// X(Class, SuperClass), super classes first.
#define ZR_ACTOR_STRUCT_TABLES(X)                                                                                      \
	X(FPointRegion, AActor)                                                                                            \
	X(FKRigidBodyState, AActor)                                                                                        \
	X(FDecorationEntry, ADecorationList)                                                                               \
	X(FAnimRep, AActor) X(FPackedPosition, APawn) X(FHitFxData, APawn) X(FPlayerNameInfo, APlayerController)           \
	    X(FSoundEmitter, AAmbientSound) X(FSpeechReplacement, UTextToSpeechAlias)
#define ZR_ACTOR_CLASS_TABLES(X)                                                                                       \
	X(AActor, UObject)                                                                                                 \
	X(AAntiPortalActor, AActor) X(ABrush, AActor) X(AController, AActor) X(AAIController, AController) X(              \
	    ADamageType, AActor) X(ADecoration, AActor) X(AHUD, AActor) X(AInfo, AActor) X(AAnnouncerVoice, AInfo)         \
	    X(AGameInfo, AInfo) X(AInternetInfo, AInfo) X(AInventory, AActor) X(AAmmunition, AInventory) X(                \
	        AInventoryAttachment, AActor) X(AKeypoint, AActor) X(AAIScript, AKeypoint) X(ADecorationList, AKeypoint) X(ADecoVolumeObject, AActor) X(AAmbientSound, AKeypoint)     \
	        X(AClipMarker, AKeypoint) X(AInterpolationPoint, AKeypoint) X(ALight, AActor) X(AMaplistManagerBase,       \
	                                                                                        AInfo) X(AMutator, AInfo)  \
	            X(ANavigationPoint, AActor) X(ADoor, ANavigationPoint) X(AAutoDoor, ADoor)                             \
	                X(AJumpDest, ANavigationPoint) X(AJumpPad, ANavigationPoint) X(ALiftCenter, ANavigationPoint)      \
	                    X(ALiftExit, ANavigationPoint) X(ANote, AActor) X(APathNode, ANavigationPoint) X(              \
	                        AFlyingPathNode, APathNode) X(APawn, AActor) X(APickup, AActor)                            \
	                        X(AAmmo, APickup) X(APlayerController, AController) X(ACamera, APlayerController) X(       \
	                            APolyMarker, AKeypoint) X(APotentialClimbWatcher, AInfo)                               \
	                            X(APowerups, AInventory) X(APrecacheHack, AActor) X(AProjectile, AActor) X(            \
	                                AReplicationInfo,                                                                  \
	                                AInfo) X(AGameReplicationInfo,                                                     \
	                                         AReplicationInfo) X(ALinkedReplicationInfo, AReplicationInfo)             \
	                                X(APlayerReplicationInfo,                                                          \
	                                  AReplicationInfo) X(ARoadPathNode, APathNode) X(ASVehicleFactory, AActor)        \
	                                    X(ASavedMove, AInfo) X(AScout, APawn) X(                                       \
	                                        ASmallNavigationPoint,                                                     \
	                                        ANavigationPoint) X(AAIMarker, ASmallNavigationPoint)                      \
	                                        X(AInventorySpot, ASmallNavigationPoint) X(                                \
	                                            ALadder, ASmallNavigationPoint) X(AAutoLadder, ALadder)                \
	                                            X(APlayerStart, ASmallNavigationPoint) X(ATeamInfo, AReplicationInfo)  \
	                                                X(AVoiceChatReplicationInfo, AReplicationInfo) X(AVoiceChatRoom, AInfo) X(APlayerChatManager, AInfo) X(                  \
	                                                    ATeleporter, ASmallNavigationPoint) X(ATriggers, AActor)       \
	                                                    X(AAvoidMarker, ATriggers) X(ALineOfSightTrigger, ATriggers)   \
	                                                        X(ASVehicleTrigger, ATriggers) X(ATrigger, ATriggers) X(   \
	                                                            AVehicle, APawn) X(AVehiclePart,                       \
	                                                                               AActor) X(AVignette, AActor)        \
	                                                            X(AVolume, ABrush) X(ABlockingVolume, AVolume) X(      \
	                                                                APhysicsVolume,                                    \
	                                                                AVolume) X(ADefaultPhysicsVolume, APhysicsVolume)  \
	                                                                X(ALadderVolume, APhysicsVolume) X(                \
	                                                                    AWarpZoneMarker,                               \
	                                                                    ASmallNavigationPoint) X(AWeapon, AInventory)  \
	                                                                    X(AWeaponAttachment, AInventoryAttachment) X(  \
	                                                                        AZoneInfo, AInfo) X(ALevelInfo, AZoneInfo) \
	                                                                        X(ASkyZoneInfo,                            \
	                                                                          AZoneInfo) X(AWarpZoneInfo, AZoneInfo)   \
	                                                                            X(UAdminBase,                          \
	                                                                              UObject) X(UCheatManager, UObject)   \
	                                                                                X(UGameProfile, UObject) X(        \
	                                                                                    ULevelSummary,                 \
	                                                                                    UObject) X(ULogEntry, UObject) \
	                                                                                    X(UManifest, UObject) X(       \
	                                                                                        UPlayerInput, UObject)     \
	                                                                                        X(UReachSpec, UObject)     \
	                                                                                            X(UTextToSpeechAlias,  \
	                                                                                              UObject)             \
	                                                                                                X(UWeaponFire,     \
	                                                                                                  UObject)
