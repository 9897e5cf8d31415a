// The information actors: the game, mutators, replication infos of the
// game, players and teams, voice chat, saved moves, and the zones with the
// level's own info.
#pragma once

#include "ZrActorCore.h"

class AInfo : public AActor
{
	DECLARE_CLASS(AInfo, AActor, 0, Engine)
public:
	AInfo() {}
};

class AAnnouncerVoice : public AInfo
{
	DECLARE_CLASS(AAnnouncerVoice, AInfo, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AANNOUNCERVOICE_MEMBERS)
	AAnnouncerVoice() {}
};

class AGameInfo : public AInfo
{
	DECLARE_CLASS(AGameInfo, AInfo, CLASS_Config, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AGAMEINFO_MEMBERS)
	AGameInfo() {}

	// Script natives (ZrActorNativesGame.cpp).
	void execGetNetworkNumber(FFrame& Stack, void* Result);
	void execParseKillMessage(FFrame& Stack, void* Result);
	void execLoadSRGrammar(FFrame& Stack, void* Result);
	// Saved data objects (ZrDataObjectNatives.cpp): the manifest of the
	// saved data packages, made on first use; a new data object (none when
	// the package name or the object system refuses it); a data package
	// saved to, or deleted from, the Saves folder.
	UManifest* GetSavedGamesManifest();
	UObject* CreateDataObject(UClass* ObjClass, const FString& ObjName, const FString& PackageName);
	UBOOL SaveDataPackage(const FString& PackageName);
	UBOOL DeleteDataPackage(const FString& PackageName);
	void execGetSavedGames(FFrame& Stack, void* Result);
	void execCreateDataObject(FFrame& Stack, void* Result);
	void execLoadDataObject(FFrame& Stack, void* Result);
	void execDeleteDataObject(FFrame& Stack, void* Result);
	void execAllDataObjects(FFrame& Stack, void* Result);
	void execSavePackage(FFrame& Stack, void* Result);
	void execDeletePackage(FFrame& Stack, void* Result);
};

class AInternetInfo : public AInfo
{
	DECLARE_CLASS(AInternetInfo, AInfo, CLASS_Transient, Engine)
public:
	AInternetInfo() {}
};

class AMaplistManagerBase : public AInfo
{
	DECLARE_CLASS(AMaplistManagerBase, AInfo, 0, Engine)
public:
	AMaplistManagerBase() {}
};

class AMutator : public AInfo
{
	DECLARE_CLASS(AMutator, AInfo, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AMUTATOR_MEMBERS)
	AMutator() {}
};

class APotentialClimbWatcher : public AInfo
{
	DECLARE_CLASS(APotentialClimbWatcher, AInfo, 0, Engine)
public:
	APotentialClimbWatcher() {}
};

class AReplicationInfo : public AInfo
{
	DECLARE_CLASS(AReplicationInfo, AInfo, 0, Engine)
public:
	ZR_DECLARE_REP_LIST
public:
	AReplicationInfo() {}
};

class AGameReplicationInfo : public AReplicationInfo
{
	DECLARE_CLASS(AGameReplicationInfo, AReplicationInfo, CLASS_Config | CLASS_NativeReplication, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AGAMEREPLICATIONINFO_MEMBERS)
	ZR_DECLARE_REP_LIST
public:
	AGameReplicationInfo() {}
};

class ALinkedReplicationInfo : public AReplicationInfo
{
	DECLARE_CLASS(ALinkedReplicationInfo, AReplicationInfo, 0, Engine)
public:
	ALinkedReplicationInfo() {}
};

class APlayerReplicationInfo : public AReplicationInfo
{
	DECLARE_CLASS(APlayerReplicationInfo, AReplicationInfo, CLASS_NativeReplication, Engine)
public:
	ZR_DECLARE_REP_LIST
	void PostNetReceive() override;

public:
	ZR_DECLARE_MEMBERS(ZR_APLAYERREPLICATIONINFO_MEMBERS)
	APlayerReplicationInfo() {}
};

class ASavedMove : public AInfo
{
	DECLARE_CLASS(ASavedMove, AInfo, 0, Engine)
public:
	ASavedMove() {}
};

class ATeamInfo : public AReplicationInfo
{
	DECLARE_CLASS(ATeamInfo, AReplicationInfo, CLASS_NativeReplication, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_ATEAMINFO_MEMBERS)
	ZR_DECLARE_REP_LIST
public:
	ATeamInfo() {}
};

// The game's voice chat settings for the clients: whether voice chat is on,
// the channel masks, and the radius and range of positional voice. Its
// class defaults are configurable.
class AVoiceChatReplicationInfo : public AReplicationInfo
{
	DECLARE_CLASS(AVoiceChatReplicationInfo, AReplicationInfo, CLASS_Config | CLASS_NativeReplication, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AVOICECHATREPLICATIONINFO_MEMBERS)
	ZR_DECLARE_REP_LIST
public:
	AVoiceChatReplicationInfo() {}
};

// One voice chat room (script): its index and whether a player is a member.
class AVoiceChatRoom : public AInfo
{
	DECLARE_CLASS(AVoiceChatRoom, AInfo, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AVOICECHATROOM_MEMBERS)
	AVoiceChatRoom() {}
};

// A player's voice filter (script): whether it hears a talker.
class APlayerChatManager : public AInfo
{
	DECLARE_CLASS(APlayerChatManager, AInfo, 0, Engine)
public:
	APlayerChatManager() {}
};

class AZoneInfo : public AInfo
{
	DECLARE_CLASS(AZoneInfo, AInfo, 0, Engine)

public:
	ZR_DECLARE_MEMBERS(ZR_AZONEINFO_MEMBERS)

	AZoneInfo() {}

	void PostEditChange() override;

	// The iterator over the actors in this zone (ZrActorIterators.cpp).
	void execZoneActors(FFrame& Stack, void* Result);
};

class ALevelInfo : public AZoneInfo
{
	DECLARE_CLASS(ALevelInfo, AZoneInfo, CLASS_Config | CLASS_NativeReplication, Engine)
public:
	ZR_DECLARE_REP_LIST
	void PreNetReceive() override;
	void PostNetReceive() override;

public:
	ZR_DECLARE_MEMBERS(ZR_ALEVELINFO_MEMBERS)

	ALevelInfo() {}
	void CheckForErrors() override;

	// The level info's region is the default zone; no volumes.
	void SetZone(UBOOL bTest, UBOOL bForceRefresh) override;
	void SetVolumes(const TArray<AVolume*>& /*Volumes*/) override {}
	void SetVolumes() override {}
	// The level's default physics volume, spawned on first use.
	APhysicsVolume* GetDefaultPhysicsVolume();
	// The physics volume that applies at Point for Actor; bUseTouch looks
	// through the actor's touching list instead of the collision structure.
	APhysicsVolume* GetPhysicsVolume(FVector Point, AActor* Actor, UBOOL bUseTouch);
	// Remembers each zone's fog end as its unscaled value.
	void InitDistanceFogLOD();
	// Rescales each zone's fog end by Factor (clients only).
	void UpdateDistanceFogLOD(FLOAT Factor);
	// Script natives (ZrActorNativesTravel.cpp).
	void execDetailChange(FFrame& Stack, void* Result);
	void execUpdateDistanceFogLOD(FFrame& Stack, void* Result);
	void execForceLoadTexture(FFrame& Stack, void* Result);
	void execGetLocalURL(FFrame& Stack, void* Result);
	void execIsDemoBuild(FFrame& Stack, void* Result);
	void execIsSoftwareRendering(FFrame& Stack, void* Result);
	void execGetAddressURL(FFrame& Stack, void* Result);
	void execIsEntry(FFrame& Stack, void* Result);
	void execIsPendingConnection(FFrame& Stack, void* Result);
};

class ASkyZoneInfo : public AZoneInfo
{
	DECLARE_CLASS(ASkyZoneInfo, AZoneInfo, 0, Engine)
public:
	ASkyZoneInfo() {}
};

class AWarpZoneInfo : public AZoneInfo
{
	DECLARE_CLASS(AWarpZoneInfo, AZoneInfo, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AWARPZONEINFO_MEMBERS)
	AWarpZoneInfo() {}
	INT AddMyMarker(AActor* S) override;

	// Script natives: world into the zone's own coordinates and back
	// (ZrActorNativesCollision.cpp).
	void execWarp(FFrame& Stack, void* Result);
	void execUnWarp(FFrame& Stack, void* Result);
};
