// The program's catalogue of native classes and lookup functions, and the
// registration that the launcher runs right after the core start-up.
//
// Every package's native code is linked into the one executable, so the
// object system cannot ask a loaded module for a class: the catalogue names
// every native class of every package, in registration order, with the
// lookup function of each class that has script-callable natives. A class
// is registered when its package's code is linked into this build (the
// package table of linked classes, FNativePackageInfo, knows it); the
// others are skipped and counted.
#include "ZrNativeRegistration.h"

#include "ZrNativeCatalogue.h"
#include "ZrRegistration.h"
#include "ZrGameInterface.h"
#include "ZrGameNatives.h"
#include "ZrProceduralTextures.h"
#include "ZrVehicleMode.h"

#include "ALAudio.h"
#include "OpenGLDrv.h"
#include "ZrTcpNetDriver.h"
#include "NullDrv.h"
#include "SDLDrv.h"

namespace
{
// clang-format off
const FNativeCatalogueEntry GNativeCatalogue[] = {
	// "Engine"
	{TEXT("Engine"), TEXT("UEngine"), nullptr},
	{TEXT("Engine"), TEXT("UStreamTag"), TEXT("FindEngineUStreamTagNative")},
	{TEXT("Engine"), TEXT("UStreamBase"), TEXT("FindEngineUStreamBaseNative")},
	{TEXT("Engine"), TEXT("UStream"), TEXT("FindEngineUStreamNative")},
	{TEXT("Engine"), TEXT("UStreamInterface"), TEXT("FindEngineUStreamInterfaceNative")},
	{TEXT("Engine"), TEXT("UStreamInteraction"), TEXT("FindEngineUStreamInteractionNative")},
	{TEXT("Engine"), TEXT("UInteraction"), TEXT("FindEngineUInteractionNative")},
	{TEXT("Engine"), TEXT("UInteractions"), nullptr},
	{TEXT("Engine"), TEXT("USpline"), TEXT("FindEngineUSplineNative")},
	{TEXT("Engine"), TEXT("ADecoVolumeObject"), nullptr},
	{TEXT("Engine"), TEXT("AActor"), TEXT("FindEngineAActorNative")},
	{TEXT("Engine"), TEXT("ADecorationList"), nullptr},
	{TEXT("Engine"), TEXT("AKeypoint"), nullptr},
	{TEXT("Engine"), TEXT("APlayerChatManager"), nullptr},
	{TEXT("Engine"), TEXT("AInfo"), nullptr},
	{TEXT("Engine"), TEXT("AVoiceChatRoom"), nullptr},
	{TEXT("Engine"), TEXT("AVoiceChatReplicationInfo"), nullptr},
	{TEXT("Engine"), TEXT("AReplicationInfo"), nullptr},
	{TEXT("Engine"), TEXT("UVertMeshInstance"), nullptr},
	{TEXT("Engine"), TEXT("ULodMeshInstance"), nullptr},
	{TEXT("Engine"), TEXT("UMeshInstance"), nullptr},
	{TEXT("Engine"), TEXT("UPrimitive"), nullptr},
	{TEXT("Engine"), TEXT("UVertMesh"), nullptr},
	{TEXT("Engine"), TEXT("ULodMesh"), nullptr},
	{TEXT("Engine"), TEXT("UMesh"), nullptr},
	{TEXT("Engine"), TEXT("UTrailEmitter"), TEXT("FindEngineUTrailEmitterNative")},
	{TEXT("Engine"), TEXT("UParticleEmitter"), TEXT("FindEngineUParticleEmitterNative")},
	{TEXT("Engine"), TEXT("UCubemap"), nullptr},
	{TEXT("Engine"), TEXT("UTexture"), nullptr},
	{TEXT("Engine"), TEXT("UBitmapMaterial"), nullptr},
	{TEXT("Engine"), TEXT("URenderedMaterial"), nullptr},
	{TEXT("Engine"), TEXT("UMaterial"), TEXT("FindEngineUMaterialNative")},
	{TEXT("Engine"), TEXT("UPalette"), nullptr},
	{TEXT("Engine"), TEXT("UTerrainMaterial"), nullptr},
	{TEXT("Engine"), TEXT("ATerrainInfo"), TEXT("FindEngineATerrainInfoNative")},
	{TEXT("Engine"), TEXT("UTerrainPrimitive"), nullptr},
	{TEXT("Engine"), TEXT("UTerrainSector"), nullptr},
	{TEXT("Engine"), TEXT("USVehicleWheel"), nullptr},
	{TEXT("Engine"), TEXT("ASVehicle"), TEXT("FindEngineASVehicleNative")},
	{TEXT("Engine"), TEXT("AVehicle"), nullptr},
	{TEXT("Engine"), TEXT("APawn"), TEXT("FindEngineAPawnNative")},
	{TEXT("Engine"), TEXT("AStaticMeshActor"), nullptr},
	{TEXT("Engine"), TEXT("UStaticMeshInstance"), nullptr},
	{TEXT("Engine"), TEXT("UStaticMesh"), nullptr},
	{TEXT("Engine"), TEXT("USpriteEmitter"), nullptr},
	{TEXT("Engine"), TEXT("USparkEmitter"), nullptr},
	{TEXT("Engine"), TEXT("UAnimNotify_MatSubAction"), nullptr},
	{TEXT("Engine"), TEXT("UAnimNotify"), nullptr},
	{TEXT("Engine"), TEXT("UAnimNotify_Scripted"), nullptr},
	{TEXT("Engine"), TEXT("UAnimNotify_Script"), nullptr},
	{TEXT("Engine"), TEXT("UAnimNotify_Sound"), nullptr},
	{TEXT("Engine"), TEXT("UAnimNotify_DestroyEffect"), nullptr},
	{TEXT("Engine"), TEXT("UAnimNotify_Effect"), nullptr},
	{TEXT("Engine"), TEXT("USkeletalMeshInstance"), nullptr},
	{TEXT("Engine"), TEXT("USkeletalMesh"), nullptr},
	{TEXT("Engine"), TEXT("UAnimation"), nullptr},
	{TEXT("Engine"), TEXT("UMeshAnimation"), nullptr},
	{TEXT("Engine"), TEXT("UShadowBitmapMaterial"), nullptr},
	{TEXT("Engine"), TEXT("ASecurity"), TEXT("FindEngineASecurityNative")},
	{TEXT("Engine"), TEXT("UScriptedTexture"), TEXT("FindEngineUScriptedTextureNative")},
	{TEXT("Engine"), TEXT("ALookTarget"), nullptr},
	{TEXT("Engine"), TEXT("USubActionSubTitle"), nullptr},
	{TEXT("Engine"), TEXT("UMatSubAction"), nullptr},
	{TEXT("Engine"), TEXT("UMatObject"), nullptr},
	{TEXT("Engine"), TEXT("USubActionSceneSpeed"), nullptr},
	{TEXT("Engine"), TEXT("USubActionGameSpeed"), nullptr},
	{TEXT("Engine"), TEXT("USubActionOrientation"), nullptr},
	{TEXT("Engine"), TEXT("USubActionCameraShake"), nullptr},
	{TEXT("Engine"), TEXT("USubActionFOV"), nullptr},
	{TEXT("Engine"), TEXT("USubActionTrigger"), nullptr},
	{TEXT("Engine"), TEXT("USubActionFade"), nullptr},
	{TEXT("Engine"), TEXT("AMatDemoActor"), nullptr},
	{TEXT("Engine"), TEXT("UActionPause"), nullptr},
	{TEXT("Engine"), TEXT("UMatAction"), nullptr},
	{TEXT("Engine"), TEXT("UActionMoveCamera"), nullptr},
	{TEXT("Engine"), TEXT("UMeshObject"), nullptr},
	{TEXT("Engine"), TEXT("ASceneManager"), TEXT("FindEngineASceneManagerNative")},
	{TEXT("Engine"), TEXT("USkinVertexBuffer"), nullptr},
	{TEXT("Engine"), TEXT("URenderResource"), nullptr},
	{TEXT("Engine"), TEXT("UIndexBuffer"), nullptr},
	{TEXT("Engine"), TEXT("UVertexBuffer"), nullptr},
	{TEXT("Engine"), TEXT("UVertexStreamBase"), nullptr},
	{TEXT("Engine"), TEXT("UVertexStreamPosNormTex"), nullptr},
	{TEXT("Engine"), TEXT("UVertexStreamUV"), nullptr},
	{TEXT("Engine"), TEXT("UVertexStreamCOLOR"), nullptr},
	{TEXT("Engine"), TEXT("UVertexStreamVECTOR"), nullptr},
	{TEXT("Engine"), TEXT("UProjectorMaterial"), nullptr},
	{TEXT("Engine"), TEXT("AProjector"), TEXT("FindEngineAProjectorNative")},
	{TEXT("Engine"), TEXT("UProjectorPrimitive"), nullptr},
	{TEXT("Engine"), TEXT("UPlayInfo"), TEXT("FindEngineUPlayInfoNative")},
	{TEXT("Engine"), TEXT("UPlayer"), nullptr},
	{TEXT("Engine"), TEXT("UNetPendingLevel"), nullptr},
	{TEXT("Engine"), TEXT("UPendingLevel"), nullptr},
	{TEXT("Engine"), TEXT("UParticleMaterial"), nullptr},
	{TEXT("Engine"), TEXT("AEmitter"), TEXT("FindEngineAEmitterNative")},
	{TEXT("Engine"), TEXT("UPackageCheckInfo"), nullptr},
	{TEXT("Engine"), TEXT("UNetDriver"), nullptr},
	{TEXT("Engine"), TEXT("UPackageMapLevel"), nullptr},
	{TEXT("Engine"), TEXT("AMover"), nullptr},
	{TEXT("Engine"), TEXT("UModel"), nullptr},
	{TEXT("Engine"), TEXT("UMeshEmitter"), nullptr},
	{TEXT("Engine"), TEXT("UOpacityModifier"), nullptr},
	{TEXT("Engine"), TEXT("UModifier"), nullptr},
	{TEXT("Engine"), TEXT("UMaterialSequence"), nullptr},
	{TEXT("Engine"), TEXT("UMaterialSwitch"), nullptr},
	{TEXT("Engine"), TEXT("UFinalBlend"), nullptr},
	{TEXT("Engine"), TEXT("UVertexColor"), nullptr},
	{TEXT("Engine"), TEXT("UTexCoordSource"), nullptr},
	{TEXT("Engine"), TEXT("UTexModifier"), nullptr},
	{TEXT("Engine"), TEXT("UTexMatrix"), nullptr},
	{TEXT("Engine"), TEXT("UTexEnvMap"), nullptr},
	{TEXT("Engine"), TEXT("UTexOscillator"), nullptr},
	{TEXT("Engine"), TEXT("UTexOscillatorTriggered"), nullptr},
	{TEXT("Engine"), TEXT("UTexRotator"), nullptr},
	{TEXT("Engine"), TEXT("UTexScaler"), nullptr},
	{TEXT("Engine"), TEXT("UVariableTexPanner"), nullptr},
	{TEXT("Engine"), TEXT("UTexPanner"), nullptr},
	{TEXT("Engine"), TEXT("UTexPannerTriggered"), nullptr},
	{TEXT("Engine"), TEXT("UFadeColor"), nullptr},
	{TEXT("Engine"), TEXT("UConstantMaterial"), nullptr},
	{TEXT("Engine"), TEXT("UConstantColor"), nullptr},
	{TEXT("Engine"), TEXT("UCombiner"), nullptr},
	{TEXT("Engine"), TEXT("UShader"), nullptr},
	{TEXT("Engine"), TEXT("UColorModifier"), nullptr},
	{TEXT("Engine"), TEXT("UTexCoordMaterial"), nullptr},
	{TEXT("Engine"), TEXT("UProxyBitmapMaterial"), nullptr},
	{TEXT("Engine"), TEXT("ULevel"), nullptr},
	{TEXT("Engine"), TEXT("ULevelBase"), nullptr},
	{TEXT("Engine"), TEXT("UInteractionMaster"), TEXT("FindEngineUInteractionMasterNative")},
	{TEXT("Engine"), TEXT("UBaseGUIController"), nullptr},
	{TEXT("Engine"), TEXT("UConsole"), nullptr},
	{TEXT("Engine"), TEXT("UInput"), nullptr},
	{TEXT("Engine"), TEXT("AMaplistManagerBase"), nullptr},
	{TEXT("Engine"), TEXT("APrecacheHack"), nullptr},
	{TEXT("Engine"), TEXT("UCrosshairPack"), nullptr},
	{TEXT("Engine"), TEXT("UGameEngine"), nullptr},
	{TEXT("Engine"), TEXT("UPolys"), nullptr},
	{TEXT("Engine"), TEXT("UFont"), nullptr},
	{TEXT("Engine"), TEXT("AFluidSurfaceOscillator"), nullptr},
	{TEXT("Engine"), TEXT("UFluidSurfacePrimitive"), nullptr},
	{TEXT("Engine"), TEXT("AFluidSurfaceInfo"), TEXT("FindEngineAFluidSurfaceInfoNative")},
	{TEXT("Engine"), TEXT("UGlobalTempObjects"), nullptr},
	{TEXT("Engine"), TEXT("UMasterMD5Commandlet"), nullptr},
	{TEXT("Engine"), TEXT("UQModUnpackCommandlet"), nullptr},
	{TEXT("Engine"), TEXT("UServerCommandlet"), nullptr},
	{TEXT("Engine"), TEXT("URenderDevice"), nullptr},
	{TEXT("Engine"), TEXT("UChannelDownload"), nullptr},
	{TEXT("Engine"), TEXT("UDownload"), nullptr},
	{TEXT("Engine"), TEXT("UDemoRecDriver"), nullptr},
	{TEXT("Engine"), TEXT("UDemoRecConnection"), nullptr},
	{TEXT("Engine"), TEXT("UNetConnection"), nullptr},
	{TEXT("Engine"), TEXT("UStandInNetDriver"), nullptr},
	{TEXT("Engine"), TEXT("UDemoPlayPendingLevel"), nullptr},
	{TEXT("Engine"), TEXT("UConvexVolume"), nullptr},
	{TEXT("Engine"), TEXT("UAdminBase"), nullptr},
	{TEXT("Engine"), TEXT("UPlayerInput"), nullptr},
	{TEXT("Engine"), TEXT("UCheatManager"), nullptr},
	{TEXT("Engine"), TEXT("UVoiceChannel"), nullptr},
	{TEXT("Engine"), TEXT("UChannel"), nullptr},
	{TEXT("Engine"), TEXT("UFileChannel"), nullptr},
	{TEXT("Engine"), TEXT("UActorChannel"), nullptr},
	{TEXT("Engine"), TEXT("UControlChannel"), nullptr},
	{TEXT("Engine"), TEXT("UCanvas"), TEXT("FindEngineUCanvasNative")},
	{TEXT("Engine"), TEXT("UClient"), nullptr},
	{TEXT("Engine"), TEXT("UCameraOverlay"), nullptr},
	{TEXT("Engine"), TEXT("UCameraEffect"), nullptr},
	{TEXT("Engine"), TEXT("UMotionBlur"), nullptr},
	{TEXT("Engine"), TEXT("USubActionCameraEffect"), nullptr},
	{TEXT("Engine"), TEXT("UViewport"), nullptr},
	{TEXT("Engine"), TEXT("UCacheManager"), TEXT("FindEngineUCacheManagerNative")},
	{TEXT("Engine"), TEXT("UBeamEmitter"), nullptr},
	{TEXT("Engine"), TEXT("UI3DL2Listener"), nullptr},
	{TEXT("Engine"), TEXT("UAudioSubsystem"), nullptr},
	{TEXT("Engine"), TEXT("USoundGroup"), nullptr},
	{TEXT("Engine"), TEXT("USound"), nullptr},
	{TEXT("Engine"), TEXT("UProceduralSound"), nullptr},
	{TEXT("Engine"), TEXT("AAnnouncerVoice"), nullptr},
	{TEXT("Engine"), TEXT("ARoadPathNode"), nullptr},
	{TEXT("Engine"), TEXT("APathNode"), nullptr},
	{TEXT("Engine"), TEXT("ANavigationPoint"), TEXT("FindEngineANavigationPointNative")},
	{TEXT("Engine"), TEXT("AFlyingPathNode"), nullptr},
	{TEXT("Engine"), TEXT("UGameProfile"), nullptr},
	{TEXT("Engine"), TEXT("AMutator"), nullptr},
	{TEXT("Engine"), TEXT("AAvoidMarker"), nullptr},
	{TEXT("Engine"), TEXT("ATriggers"), nullptr},
	{TEXT("Engine"), TEXT("UManifest"), nullptr},
	{TEXT("Engine"), TEXT("AJumpDest"), nullptr},
	{TEXT("Engine"), TEXT("AJumpPad"), nullptr},
	{TEXT("Engine"), TEXT("AAntiPortalActor"), nullptr},
	{TEXT("Engine"), TEXT("AWeaponAttachment"), nullptr},
	{TEXT("Engine"), TEXT("AInventoryAttachment"), nullptr},
	{TEXT("Engine"), TEXT("ATeamInfo"), nullptr},
	{TEXT("Engine"), TEXT("AAutoDoor"), nullptr},
	{TEXT("Engine"), TEXT("ADoor"), nullptr},
	{TEXT("Engine"), TEXT("AAutoLadder"), nullptr},
	{TEXT("Engine"), TEXT("ALadder"), nullptr},
	{TEXT("Engine"), TEXT("ASmallNavigationPoint"), nullptr},
	{TEXT("Engine"), TEXT("ABlockingVolume"), nullptr},
	{TEXT("Engine"), TEXT("AVolume"), TEXT("FindEngineAVolumeNative")},
	{TEXT("Engine"), TEXT("ABrush"), nullptr},
	{TEXT("Engine"), TEXT("APotentialClimbWatcher"), nullptr},
	{TEXT("Engine"), TEXT("ALadderVolume"), nullptr},
	{TEXT("Engine"), TEXT("APhysicsVolume"), nullptr},
	{TEXT("Engine"), TEXT("ADefaultPhysicsVolume"), nullptr},
	{TEXT("Engine"), TEXT("ALineOfSightTrigger"), nullptr},
	{TEXT("Engine"), TEXT("AAIScript"), nullptr},
	{TEXT("Engine"), TEXT("ADamageType"), nullptr},
	{TEXT("Engine"), TEXT("ASVehicleTrigger"), nullptr},
	{TEXT("Engine"), TEXT("ASVehicleFactory"), nullptr},
	{TEXT("Engine"), TEXT("AVehiclePart"), nullptr},
	{TEXT("Engine"), TEXT("APlayerController"), TEXT("FindEngineAPlayerControllerNative")},
	{TEXT("Engine"), TEXT("AController"), TEXT("FindEngineAControllerNative")},
	{TEXT("Engine"), TEXT("AAIController"), TEXT("FindEngineAAIControllerNative")},
	{TEXT("Engine"), TEXT("AAmmunition"), nullptr},
	{TEXT("Engine"), TEXT("AInventory"), nullptr},
	{TEXT("Engine"), TEXT("APowerups"), nullptr},
	{TEXT("Engine"), TEXT("APickup"), TEXT("FindEngineAPickupNative")},
	{TEXT("Engine"), TEXT("AAmmo"), nullptr},
	{TEXT("Engine"), TEXT("ULogEntry"), nullptr},
	{TEXT("Engine"), TEXT("ULevelSummary"), nullptr},
	{TEXT("Engine"), TEXT("AGameReplicationInfo"), nullptr},
	{TEXT("Engine"), TEXT("AInternetInfo"), nullptr},
	{TEXT("Engine"), TEXT("ALinkedReplicationInfo"), nullptr},
	{TEXT("Engine"), TEXT("APlayerReplicationInfo"), nullptr},
	{TEXT("Engine"), TEXT("ALiftExit"), nullptr},
	{TEXT("Engine"), TEXT("ALiftCenter"), nullptr},
	{TEXT("Engine"), TEXT("ASavedMove"), nullptr},
	{TEXT("Engine"), TEXT("AHUD"), TEXT("FindEngineAHUDNative")},
	{TEXT("Engine"), TEXT("AWarpZoneMarker"), nullptr},
	{TEXT("Engine"), TEXT("ATrigger"), nullptr},
	{TEXT("Engine"), TEXT("AAIMarker"), nullptr},
	{TEXT("Engine"), TEXT("AInventorySpot"), nullptr},
	{TEXT("Engine"), TEXT("APlayerStart"), nullptr},
	{TEXT("Engine"), TEXT("ATeleporter"), nullptr},
	{TEXT("Engine"), TEXT("AWarpZoneInfo"), TEXT("FindEngineAWarpZoneInfoNative")},
	{TEXT("Engine"), TEXT("AZoneInfo"), TEXT("FindEngineAZoneInfoNative")},
	{TEXT("Engine"), TEXT("AProjectile"), nullptr},
	{TEXT("Engine"), TEXT("ADecoration"), nullptr},
	{TEXT("Engine"), TEXT("AInterpolationPoint"), nullptr},
	{TEXT("Engine"), TEXT("AScout"), nullptr},
	{TEXT("Engine"), TEXT("UReachSpec"), nullptr},
	{TEXT("Engine"), TEXT("ASkyZoneInfo"), nullptr},
	{TEXT("Engine"), TEXT("ACamera"), nullptr},
	{TEXT("Engine"), TEXT("AGameInfo"), TEXT("FindEngineAGameInfoNative")},
	{TEXT("Engine"), TEXT("ALevelInfo"), TEXT("FindEngineALevelInfoNative")},
	{TEXT("Engine"), TEXT("UTextToSpeechAlias"), nullptr},
	{TEXT("Engine"), TEXT("AAmbientSound"), nullptr},
	{TEXT("Engine"), TEXT("AVignette"), nullptr},
	{TEXT("Engine"), TEXT("ANote"), nullptr},
	{TEXT("Engine"), TEXT("UWeaponFire"), nullptr},
	{TEXT("Engine"), TEXT("AWeapon"), TEXT("FindEngineAWeaponNative")},
	{TEXT("Engine"), TEXT("APolyMarker"), nullptr},
	{TEXT("Engine"), TEXT("AClipMarker"), nullptr},
	{TEXT("Engine"), TEXT("ALight"), nullptr},
	{TEXT("Engine"), TEXT("UExportCacheCommandlet"), nullptr},
	{TEXT("Engine"), TEXT("UNullRenderDevice"), nullptr},
	{TEXT("Engine"), TEXT("AKRepulsor"), nullptr},
	{TEXT("Engine"), TEXT("AKVehicle"), TEXT("FindEngineAKVehicleNative")},
	{TEXT("Engine"), TEXT("AKTire"), nullptr},
	{TEXT("Engine"), TEXT("AKActor"), nullptr},
	{TEXT("Engine"), TEXT("UKarmaParamsSkel"), nullptr},
	{TEXT("Engine"), TEXT("UKarmaParams"), nullptr},
	{TEXT("Engine"), TEXT("UKarmaParamsCollision"), TEXT("FindEngineUKarmaParamsCollisionNative")},
	{TEXT("Engine"), TEXT("UKarmaParamsRBFull"), nullptr},
	{TEXT("Engine"), TEXT("UKMeshProps"), nullptr},
	{TEXT("Engine"), TEXT("AKCarWheelJoint"), nullptr},
	{TEXT("Engine"), TEXT("AKConstraint"), TEXT("FindEngineAKConstraintNative")},
	{TEXT("Engine"), TEXT("AKConeLimit"), nullptr},
	{TEXT("Engine"), TEXT("AKHinge"), nullptr},
	{TEXT("Engine"), TEXT("AKBSJoint"), nullptr},
	{TEXT("Engine"), TEXT("AxWeatherEffect"), nullptr},
	{TEXT("Engine"), TEXT("AxProcMesh"), TEXT("FindEngineAxProcMeshNative")},
	{TEXT("Engine"), TEXT("AxPickUpBase"), nullptr},
	{TEXT("Engine"), TEXT("AxEmitter"), nullptr},
	{TEXT("Engine"), TEXT("ASceneSubtitles"), TEXT("FindEngineASceneSubtitlesNative")},
	{TEXT("Engine"), TEXT("AGameStats"), TEXT("FindEngineAGameStatsNative")},
	{TEXT("Engine"), TEXT("AFileLog"), TEXT("FindEngineAFileLogNative")},
	// "SDLDrv"
	{TEXT("SDLDrv"), TEXT("USDLViewport"), nullptr},
	{TEXT("SDLDrv"), TEXT("USDLClient"), nullptr},
	// "Fire"
	{TEXT("Fire"), TEXT("UFractalTexture"), nullptr},
	{TEXT("Fire"), TEXT("UFireTexture"), nullptr},
	{TEXT("Fire"), TEXT("UWaterTexture"), nullptr},
	{TEXT("Fire"), TEXT("UWaveTexture"), nullptr},
	{TEXT("Fire"), TEXT("UFluidTexture"), nullptr},
	{TEXT("Fire"), TEXT("UWetTexture"), nullptr},
	{TEXT("Fire"), TEXT("UIceTexture"), nullptr},
	// "ALAudio"
	{TEXT("ALAudio"), TEXT("UALAudioSubsystem"), nullptr},
	// "OpenGLDrv"
	{TEXT("OpenGLDrv"), TEXT("UOpenGLRenderDevice"), nullptr},
	// "IpDrv"
	{TEXT("IpDrv"), TEXT("AUdpLink"), TEXT("FindIpDrvAUdpLinkNative")},
	{TEXT("IpDrv"), TEXT("AInternetLink"), TEXT("FindIpDrvAInternetLinkNative")},
	{TEXT("IpDrv"), TEXT("UDecompressCommandlet"), nullptr},
	{TEXT("IpDrv"), TEXT("UCompressCommandlet"), nullptr},
	{TEXT("IpDrv"), TEXT("UTcpNetDriver"), nullptr},
	{TEXT("IpDrv"), TEXT("UTcpipConnection"), nullptr},
	{TEXT("IpDrv"), TEXT("ATcpLink"), TEXT("FindIpDrvATcpLinkNative")},
	{TEXT("IpDrv"), TEXT("AMasterServerGameStats"), nullptr},
	{TEXT("IpDrv"), TEXT("AMasterServerUplink"), TEXT("FindIpDrvAMasterServerUplinkNative")},
	{TEXT("IpDrv"), TEXT("AMasterServerLink"), TEXT("FindIpDrvAMasterServerLinkNative")},
	{TEXT("IpDrv"), TEXT("AMasterServerClient"), TEXT("FindIpDrvAMasterServerClientNative")},
	{TEXT("IpDrv"), TEXT("AServerQueryClient"), TEXT("FindIpDrvAServerQueryClientNative")},
	{TEXT("IpDrv"), TEXT("UHTTPDownload"), nullptr},
	// "RIraradede"
	{TEXT("RIraradede"), TEXT("UPropertyManagerBase"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUIMultiComponent"), TEXT("FindRIraradedeUGUIMultiComponentNative")},
	{TEXT("RIraradede"), TEXT("UGUIComponent"), TEXT("FindRIraradedeUGUIComponentNative")},
	{TEXT("RIraradede"), TEXT("UGUI"), TEXT("FindRIraradedeUGUINative")},
	{TEXT("RIraradede"), TEXT("UGUIStyles"), TEXT("FindRIraradedeUGUIStylesNative")},
	{TEXT("RIraradede"), TEXT("UGUIFont"), TEXT("FindRIraradedeUGUIFontNative")},
	{TEXT("RIraradede"), TEXT("UGUIController"), TEXT("FindRIraradedeUGUIControllerNative")},
	{TEXT("RIraradede"), TEXT("UStateButton"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUIButton"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUIToolTip"), TEXT("FindRIraradedeUGUIToolTipNative")},
	{TEXT("RIraradede"), TEXT("UGUIContextMenu"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUIProgressBar"), nullptr},
	{TEXT("RIraradede"), TEXT("UCoolImage"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUISectionBackground"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUIImage"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUISlider"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUISplitter"), TEXT("FindRIraradedeUGUISplitterNative")},
	{TEXT("RIraradede"), TEXT("UGUIPanel"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUIMenuOption"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUIComboBox"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUIGripButtonBase"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUIGFXButton"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUIScrollZoneBase"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUIScrollButtonBase"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUIScrollBarBase"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUIFloatEdit"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUINumericEdit"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUIEditBox"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUISpinnerButton"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUICheckBoxButton"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUITabPanel"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUITabButton"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUITabControl"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUITitleBar"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUIBorder"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUILabel"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUIPage"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUIVertImageList"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUIVertList"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUIListBase"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUICircularImageList"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUICircularList"), nullptr},
	{TEXT("RIraradede"), TEXT("UMultiSelectList"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUIList"), TEXT("FindRIraradedeUGUIListNative")},
	{TEXT("RIraradede"), TEXT("UGUIMultiColumnListHeader"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUICharacterList"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUIHorzList"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUIMultiColumnList"), TEXT("FindRIraradedeUGUIMultiColumnListNative")},
	{TEXT("RIraradede"), TEXT("UGUITreeList"), TEXT("FindRIraradedeUGUITreeListNative")},
	{TEXT("RIraradede"), TEXT("UGUIMultiOptionList"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUIScrollText"), TEXT("FindRIraradedeUGUIScrollTextNative")},
	{TEXT("RIraradede"), TEXT("UGUITreeListBox"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUIListBoxBase"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUIMultiColumnListBox"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUIScrollTextBox"), nullptr},
	{TEXT("RIraradede"), TEXT("UGUIListBox"), nullptr},
	{TEXT("RIraradede"), TEXT("AHudBase"), TEXT("FindRIraradedeAHudBaseNative")},
	// "VAzar"
	{TEXT("VAzar"), TEXT("USpeciesType"), nullptr},
	{TEXT("VAzar"), TEXT("AAimedAttachment"), nullptr},
	{TEXT("VAzar"), TEXT("UCachePlayers"), nullptr},
	{TEXT("VAzar"), TEXT("UxUtil"), TEXT("FindVAzarUxUtilNative")},
	{TEXT("VAzar"), TEXT("UDecoText"), nullptr},
	// "UWeb"
	{TEXT("UWeb"), TEXT("UWebResponse"), TEXT("FindUWebUWebResponseNative")},
	{TEXT("UWeb"), TEXT("UWebRequest"), TEXT("FindUWebUWebRequestNative")},
	// "Skirvane"
	{TEXT("Skirvane"), TEXT("ASKVWheeledCraft"), nullptr},
	{TEXT("Skirvane"), TEXT("ASKVVehicle"), nullptr},
	{TEXT("Skirvane"), TEXT("ASKVRVWebProjectileLeader"), nullptr},
	{TEXT("Skirvane"), TEXT("ASKVRVWebProjectile"), nullptr},
	{TEXT("Skirvane"), TEXT("ASKVWeaponAmbientEmitter"), nullptr},
	{TEXT("Skirvane"), TEXT("ASKVWeaponPawn"), nullptr},
	{TEXT("Skirvane"), TEXT("ASKVWeapon"), TEXT("FindSkirvaneASKVWeaponNative")},
	{TEXT("Skirvane"), TEXT("ASKVImpactSparks"), nullptr},
	{TEXT("Skirvane"), TEXT("ASKVHeadlightCorona"), nullptr},
	{TEXT("Skirvane"), TEXT("ASKVHeadlightProjector"), nullptr},
	{TEXT("Skirvane"), TEXT("ASKVDamagedEffect"), nullptr},
	{TEXT("Skirvane"), TEXT("ASKVTreadCraft"), nullptr},
	{TEXT("Skirvane"), TEXT("ASKVPlaneCraft"), nullptr},
	{TEXT("Skirvane"), TEXT("ASKVHoverCraft"), nullptr},
	{TEXT("Skirvane"), TEXT("ASKVChopperCraft"), nullptr},
};
// clang-format on

// The Core package's lookup functions, entered first.
const TCHAR* const GCoreLookupNames[] = {TEXT("FindCoreUObjectNative"), TEXT("FindCoreUCommandletNative")};

// The modules whose native code is linked into this program: a module
// with native classes adds one line.
struct FLinkedModule
{
	// The name is kept beside the function so that a module can be matched without calling Info.
	// It must be spelled exactly like the Package text in GNativeCatalogue, since the two are
	// compared as strings. A name the catalogue does not use is treated as an unlisted package and
	// registered after the catalogue pass.
	const TCHAR* Package;
	// A function rather than a pointer to the data, so the module's info is asked for when a
	// search reaches the line and not while this table is being set up. The searches below call it
	// again for each query, and FindLinkedPackage hands out the address of what it returns, so it
	// has to refer to an object that outlives the call.
	const FNativePackageInfo& (*Info)();
};
// One package name may stand on several lines, as Engine does here. The class and lookup searches
// go through all lines of that name, while FindLinkedPackage stops at the first, so the order
// decides which info represents such a package. The order of the lines does not affect catalogued
// classes, which follow GNativeCatalogue, but it is the order in which packages outside the
// catalogue register.
const FLinkedModule GLinkedModules[] = {
	{TEXT("Engine"), &appEnginePackageInfo},
	// The content cache's classes belong to the Engine package.
	{TEXT("Engine"), &appGameNativesPackageInfo},
	{TEXT("OpenGLDrv"), &appOpenGLDrvPackageInfo},
	{TEXT("IpDrv"), &appIpDrvPackageInfo},
	{TEXT("SDLDrv"), &appSDLDrvPackageInfo},
	{TEXT("NullDrv"), &appNullDrvPackageInfo},
	{TEXT("ALAudio"), &appALAudioPackageInfo},
	{TEXT("RIraradede"), &appGameInterfacePackageInfo},
	{TEXT("Fire"), &appProceduralTexturesPackageInfo},
	// The game package's classes (module GameNatives).
	{TEXT("VAzar"), &appVAzarPackageInfo},
	{TEXT("Skirvane"), &appVehicleModePackageInfo},
};

// The first module of the package, or null when no line has that name. For a package spread over
// several modules the result shows that the package is linked, but covers only one module's
// classes. For Engine it is the info from appEnginePackageInfo, so a search for one class or
// lookup has to go through FindLinkedClass or FindLinkedLookup instead.
const FNativePackageInfo* FindLinkedPackage(const TCHAR* Package)
{
	// A linear search over a table of about a dozen lines. appRegisterNatives repeats it only when
	// the package name changes, not for each class.
	for (const FLinkedModule& Module : GLinkedModules)
		if (appStrcmp(Package, Module.Package) == 0)
			return &Module.Info();
	// Null is an ordinary answer here: the caller then skips the package's classes and takes its
	// lookups from the catalogue tables.
	return nullptr;
}

// A linked class of the package, from whichever of its modules has it.
const FNativeClassInfo* FindLinkedClass(const TCHAR* Package, const TCHAR* NameCPP)
{
	// A module of the right name that lacks the class does not end the search. For an Engine class
	// that appEnginePackageInfo does not have, the loop goes on to appGameNativesPackageInfo
	// before giving up. If two modules of one package had the same class, the earlier line would
	// win.
	for (const FLinkedModule& Module : GLinkedModules)
		if (appStrcmp(Package, Module.Package) == 0)
			if (const FNativeClassInfo* Class = Module.Info().FindClass(NameCPP))
				return Class;
	// Reached both when the package has no module and when its modules do not have the class. The
	// caller treats the two alike and leaves the class unregistered and uncounted.
	return nullptr;
}
// The same search as FindLinkedClass, for a lookup function by its name. An entry that is found
// may still carry a null Func, which is why ClassLookup tests that separately.
const FNativeLookupInfo* FindLinkedLookup(const TCHAR* Package, const TCHAR* Name)
{
	// Every module of the package is tried, so a lookup can come from a different module than the
	// one FindLinkedPackage returned.
	for (const FLinkedModule& Module : GLinkedModules)
		if (appStrcmp(Package, Module.Package) == 0)
			if (const FNativeLookupInfo* Lookup = Module.Info().FindLookup(Name))
				return Lookup;
	// With no entry in any module of the package, ClassLookup falls back to the catalogue's table.
	return nullptr;
}

// Enters a lookup function in the next slot.
void EnterLookup(FNativeLookupFunc Func, INT& Lookup, FNativeRegistrationResult& Result)
{
	// The test comes before the write because Lookup is used as the index straight after. Lookup
	// equal to NATIVE_LOOKUP_SLOTS already fails, as the last valid index is one less.
	if (!(Lookup < NATIVE_LOOKUP_SLOTS))
		appFailAssert("Lookup < ARRAY_COUNT(GNativeLookupFuncs)", __FILE__, __LINE__);
	// Lookup is the caller's variable, passed by reference, so successive calls fill neighbouring
	// slots with no gaps. With the Core names in slots 0 and 1, for example, the first class
	// lookup goes to slot 2 and leaves Lookup at 3.
	GNativeLookupFuncs[Lookup++] = Func;
	// Counts only what passes through this function. The additional Core lookups put back at the
	// end of appRegisterNatives are written directly and do not appear in this number.
	Result.LookupsEntered++;
}

// A class's lookup function: the linked package's own, else the catalogue's
// table of the class (its natives not built yet).
FNativeLookupFunc ClassLookup(const FNativePackageInfo* Linked, const TCHAR* LookupName)
{
	// There are three ways to reach the fallback: the package is not linked, none of its modules
	// names the lookup, or the entry found has a null Func. Linked serves only for its Package
	// text, by which all modules of the package are searched, so that text has to agree with the
	// name in GLinkedModules.
	if (const FNativeLookupInfo* Own = Linked ? FindLinkedLookup(Linked->Package, LookupName) : nullptr)
		if (Own->Func)
			return Own->Func;
	// The result is passed on as it is, null included. The class loop tests for that and enters
	// nothing, so such a class takes no slot and the following lookups move up by one.
	return appFindCatalogueLookup(LookupName);
}
} // namespace

// Gives callers read access to the table, which otherwise has internal linkage. The array is
// static and stays valid for the whole run, so the caller neither frees nor copies it.
const FNativeCatalogueEntry* appNativeCatalogue(INT& Count)
{
	// Count is written only, so its value on entry does not matter. It covers every listed class,
	// whether or not its package is linked.
	Count = ARRAY_COUNT(GNativeCatalogue);
	// The entries are in registration order, so an index into this array has the same meaning as
	// the NamesRIraradedeAt and NamesSkirvaneAt positions in the registration result.
	return GNativeCatalogue;
}

// The public form of FindLinkedPackage, which is local to this source. For a package with several
// modules it returns the first one's info, so a class missing from that info may still be linked
// through another line of GLinkedModules.
const FNativePackageInfo* appLinkedPackage(const TCHAR* Package)
{
	// The pointer refers to the module's own info object, so the caller does not own it.
	return FindLinkedPackage(Package);
}

// Works in one pass over the catalogue, with two groups of lookups held back. The table ends up as
// Core's two named lookups, then the class lookups in catalogue order without UWeb's, then UWeb's,
// then whatever else Core entered. Class registration and lookup entry share the pass but are
// independent: a class that is not linked can still get its lookup from the catalogue tables, and
// a linked class without natives takes no slot.
FNativeRegistrationResult appRegisterNatives()
{
	// Opens the block that unguard closes at the end of the function. The result is declared
	// inside it, so the return has to stand before unguard.
	guard(appRegisterNatives);
	// The member initialisers start the counts at 0 and the two name positions at -1. The loop
	// relies on the -1 to tell that a package's names have not been made yet.
	FNativeRegistrationResult Result;
	// The listed numbers are totals over the tables, independent of what is linked. Comparing
	// ClassesListed with ClassesRegistered shows how many catalogue classes this build leaves out.
	Result.ClassesListed = ARRAY_COUNT(GNativeCatalogue);
	// Starts at 2 for the two names in GCoreLookupNames, which have no catalogue entry of their
	// own. The loop below adds one for each entry with a lookup name.
	Result.LookupsListed = ARRAY_COUNT(GCoreLookupNames);
	for (const FNativeCatalogueEntry& E : GNativeCatalogue)
		if (E.LookupName)
			Result.LookupsListed++;

	// All slots are emptied, not just the ones about to be used, because the scan after
	// RegisterCoreClasses takes every non-null slot from Lookup up to the first null as one of
	// Core's. A leftover from earlier use would be mistaken for such a lookup and moved to the
	// end.
	for (INT i = 0; i < NATIVE_LOOKUP_SLOTS; i++)
		GNativeLookupFuncs[i] = nullptr;
	// The next free slot, shared by all the steps below. It only grows, so the order of the
	// EnterLookup calls is the order of the table.
	INT Lookup = 0;
	// These go in before RegisterCoreClasses so that they hold slots 0 and 1 and Lookup stands at
	// 2. What Core adds for itself can then be recognised as whatever lies from slot 2 on.
	for (const TCHAR* Name : GCoreLookupNames)
		EnterLookup(appFindCatalogueLookup(Name), Lookup, Result);

	// Core's classes exist already; this enters Core's other lookups again
	// (the class finder), which move behind the classes' lookups.
	RegisterCoreClasses();
	// Holds Core's remaining lookups while the classes take their slots. Being a local list, it
	// keeps their relative order until they are written back at the end.
	TArray<FNativeLookupFunc> Extra;
	// Lookup itself stays put; only i moves. If slots 2 and 3 were filled, both would be taken
	// out, the scan would stop at the null in slot 4, and the first class lookup would still go to
	// slot 2. If Core added nothing, the loop ends at once and Extra stays empty.
	for (INT i = Lookup; i < NATIVE_LOOKUP_SLOTS && GNativeLookupFuncs[i]; i++)
	{
		// Saved before the slot is cleared on the next line, since the table holds the only copy
		// this function can read.
		Extra.AddItem(GNativeLookupFuncs[i]);
		// Clearing leaves every slot from Lookup on empty again, so during the class pass the
		// table does not show these functions at their old positions.
		GNativeLookupFuncs[i] = nullptr;
	}

	// UWeb stands before Skirvane in the catalogue, but its lookups must follow Skirvane's in the
	// table. They are therefore collected here while the classes themselves still register in
	// catalogue order.
	TArray<FNativeLookupFunc> Late;
	// Package and Linked describe the group of entries being worked on and carry over from one
	// entry to the next. Null marks that no group has begun, which makes the first entry start
	// one.
	const TCHAR* Package = nullptr;
	// Stays null throughout a group whose package is not linked, and so switches off both the
	// class search and the package's own lookups for all its entries.
	const FNativePackageInfo* Linked = nullptr;
	// The index is needed besides the entry, as it is recorded as the position at which the name
	// constants were made.
	for (INT i = 0; i < INT(ARRAY_COUNT(GNativeCatalogue)); i++)
	{
		const FNativeCatalogueEntry& E = GNativeCatalogue[i];
		// True at the first entry of each group, so the work inside runs once per package as long
		// as a package's entries stand together. An entry added apart from its group would start
		// the package again and repeat the steps below, except for the name constants, which their
		// position guards. The null test comes first because the comparison needs a real string.
		if (!Package || appStrcmp(Package, E.Package) != 0)
		{
			// Only the pointer is kept. It points to a literal in the static catalogue, so it
			// stays valid after the loop moves on.
			Package = E.Package;
			// Looked up once for the group and reused for each of its entries. It is assigned even
			// when the answer is null, so that the previous package's info does not carry over.
			Linked = FindLinkedPackage(Package);
			// A package whose natives are compiled in needs no module, and
			// its objects may come from memory when it has no file.
			if (Linked)
				appRegisterLinkedPackage(Package);
			// The GUI package's natives name script events through its
			// constants, made after the internet package's classes; the
			// vehicle-mode package's after the web package's.
			if (appStrcmp(Package, TEXT("RIraradede")) == 0 && Result.NamesRIraradedeAt < 0)
			{
				// Runs even when the package is not linked, since it does not depend on Linked. It
				// has to precede the class step below, which for this same entry may already make
				// the package's first class.
				RegisterNamesRIraradede();
				// Storing the index also marks the names as made, because any position is 0 or
				// more and the test asks for a negative value.
				Result.NamesRIraradedeAt = i;
			}
			else if (appStrcmp(Package, TEXT("Skirvane")) == 0 && Result.NamesSkirvaneAt < 0)
			{
				// Placed like the GUI package's call, ahead of the package's first class. By then
				// the UWeb classes have had their turn, while UWeb's lookups are still waiting in
				// Late.
				RegisterNamesSkirvane();
				// As the catalogue stands, this is 64 more than NamesRIraradedeAt: 57 entries of
				// RIraradede, 5 of VAzar and 2 of UWeb lie between the two positions.
				Result.NamesSkirvaneAt = i;
			}
		}
		// Linked only answers whether the package is there at all. The class is then searched in
		// every module of that package, since it may belong to another one than Linked.
		const FNativeClassInfo* Class = Linked ? FindLinkedClass(Package, E.NameCPP) : nullptr;
		// The slot is where the class pointer is kept once the class exists, and a null there
		// means it still has to be made. StaticClass is called for that effect, and its result is
		// not used.
		if (Class)
		{
			// A class made earlier as another's super, within or metaclass
			// is left alone.
			if (!*Class->Slot)
				Class->StaticClass();
			// Counted whether the class was made just now or existed already, so the number says
			// how many catalogue classes are linked and not how many this call created.
			Result.ClassesRegistered++;
		}
		// Most classes have no script-callable natives and are finished here. The test also keeps
		// a null name from reaching ClassLookup.
		if (!E.LookupName)
			continue;
		// Not tied to Class, so a package that is not linked still gets its lookups when the
		// catalogue has a table for them. A null result is passed over without a slot, which is
		// how LookupsEntered can fall below LookupsListed.
		if (FNativeLookupFunc Func = ClassLookup(Linked, E.LookupName))
		{
			// UWeb's lookup functions come last, after Skirvane's classes.
			if (appStrcmp(E.Package, TEXT("UWeb")) == 0)
				Late.AddItem(Func);
			else
				EnterLookup(Func, Lookup, Result);
		}
	}
	// The catalogue order is kept within the group: UWebResponse's lookup first, then
	// UWebRequest's. They pass through EnterLookup and so count as entered like the others, while
	// those in Extra do not.
	for (INT i = 0; i < Late.Num(); i++)
		EnterLookup(Late(i), Lookup, Result);
	// Linked packages of this build that the catalogue does not list (the
	// null render device) register after it, with no lookup functions.
	for (const FLinkedModule& Module : GLinkedModules)
	{
		// Set when any catalogue entry has the module's package name. Once it is set, the
		// short-circuit skips the remaining string comparisons, though the loop still runs to its
		// end.
		UBOOL Listed = 0;
		for (const FNativeCatalogueEntry& E : GNativeCatalogue)
			Listed = Listed || appStrcmp(E.Package, Module.Package) == 0;
		// Leaves out both Engine modules and every other catalogued package, whose classes were
		// dealt with above. NullDrv is the one name in GLinkedModules that passes.
		if (Listed)
			continue;
		// The same step that a linked catalogue package gets at the start of its group, and
		// likewise before any of the package's classes is made.
		appRegisterLinkedPackage(Module.Package);
		// With no catalogue entries to give an order, the classes are made in the order of the
		// module's own list. They are not added to ClassesRegistered, which therefore stays a part
		// of ClassesListed.
		const FNativePackageInfo& Info = Module.Info();
		// As in the catalogue pass, a filled slot means the class was already made on behalf of
		// another and is not made again.
		for (INT c = 0; c < Info.NumClasses; c++)
			if (!*Info.Classes[c].Slot)
				Info.Classes[c].StaticClass();
	}
	// Core's saved lookups go behind everything entered so far, in their earlier order. The bound
	// is tested for each one, so a full table ends the copying without an assertion, unlike in
	// EnterLookup. LookupsEntered is left unchanged.
	for (INT i = 0; i < Extra.Num(); i++)
		if (Lookup < NATIVE_LOOKUP_SLOTS)
			GNativeLookupFuncs[Lookup++] = Extra(i);
	// Returned by value, so the caller has its own copy of the counts. Lookup is not part of it:
	// the number of occupied slots can exceed LookupsEntered by the lookups taken from Extra.
	return Result;
	unguard;
}
