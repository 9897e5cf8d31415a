// Every script class of the Engine package, in the order the content
// builder writes them (super classes first), and the structs they hold.
// Tools and tests read it; a new class is one line here.
#pragma once

#include "Engine.h"

// X(Struct, OwnerClass): a struct with ZR_STRUCT_TABLE, written inside the
// script class of OwnerClass, before any class's fields.
#define ZR_ENGINE_STRUCT_TABLES(X)                                                                                     \
	X(FURL, UEngine)                                                                                                   \
	X(FCrosshairItem, UCrosshairPack)                                                                                  \
	X(FMaterialSequenceItem, UMaterialSequence)                                                                        \
	X(FTerrainMaterialLayer, UTerrainMaterial)                                                                         \
	X(FStaticMeshMaterial, UStaticMesh)                                                                                \
	ZR_ACTOR_STRUCT_TABLES(X)                                                                                          \
	ZR_CINEMATICS_STRUCT_TABLES(X)                                                                                     \
	ZR_STREAM_STRUCT_TABLES(X)                                                                                         \
	ZR_PARTICLE_STRUCT_TABLES(X)                                                                                       \
	ZR_TERRAIN_STRUCT_TABLES(X)

// X(Class, SuperClass): every Engine class of the script package. A class
// with ZR_MEMBER_TABLE gets its rows and events; one without has no fields
// of its own beyond its super class's.
#define ZR_ENGINE_SCRIPT_CLASSES(X)                                                                                    \
	X(UEngine, USubsystem)                                                                                             \
	X(URenderDevice, USubsystem)                                                                                       \
	X(UAudioSubsystem, USubsystem)                                                                                     \
	X(USound, UObject)                                                                                                 \
	X(UProceduralSound, USound)                                                                                        \
	X(USoundGroup, USound)                                                                                             \
	X(UI3DL2Listener, UObject)                                                                                         \
	X(UPlayer, UObject)                                                                                                \
	X(UViewport, UPlayer)                                                                                              \
	X(UClient, UObject)                                                                                                \
	X(UCanvas, UObject)                                                                                                \
	X(UInput, USubsystem)                                                                                              \
	X(UInteractions, UObject)                                                                                          \
	X(UInteraction, UInteractions)                                                                                     \
	X(UBaseGUIController, UInteraction)                                                                                \
	X(UConsole, UInteraction)                                                                                          \
	ZR_STREAM_CLASS_TABLES(X)                                                                                          \
	X(UInteractionMaster, UInteractions)                                                                               \
	X(ULevelBase, UObject)                                                                                             \
	X(ULevel, ULevelBase)                                                                                              \
	X(UPendingLevel, ULevelBase)                                                                                       \
	X(UNetPendingLevel, UPendingLevel)                                                                                 \
	X(UDemoPlayPendingLevel, UPendingLevel)                                                                            \
	X(UDownload, UObject)                                                                                              \
	X(UChannelDownload, UDownload)                                                                                     \
	X(UPackageCheckInfo, UObject)                                                                                      \
	X(UCrosshairPack, UObject)                                                                                         \
	X(UGlobalTempObjects, UObject)                                                                                     \
	X(UGameEngine, UEngine)                                                                                            \
	X(UServerCommandlet, UCommandlet)                                                                                  \
	X(UQModUnpackCommandlet, UCommandlet)                                                                              \
	X(UMasterMD5Commandlet, UCommandlet)                                                                               \
	X(UMaterial, UObject)                                                                                              \
	X(URenderedMaterial, UMaterial)                                                                                    \
	X(UBitmapMaterial, URenderedMaterial)                                                                              \
	X(UProxyBitmapMaterial, UBitmapMaterial)                                                                           \
	X(UScriptedTexture, UBitmapMaterial)                                                                               \
	X(UConstantMaterial, URenderedMaterial)                                                                            \
	X(UConstantColor, UConstantMaterial)                                                                               \
	X(UFadeColor, UConstantMaterial)                                                                                   \
	X(UVertexColor, URenderedMaterial)                                                                                 \
	X(UTexCoordMaterial, URenderedMaterial)                                                                            \
	X(UShader, URenderedMaterial)                                                                                      \
	X(UCombiner, UMaterial)                                                                                            \
	X(UModifier, UMaterial)                                                                                            \
	X(UFinalBlend, UModifier)                                                                                          \
	X(UColorModifier, UModifier)                                                                                       \
	X(UOpacityModifier, UModifier)                                                                                     \
	X(UMaterialSwitch, UModifier)                                                                                      \
	X(UMaterialSequence, UModifier)                                                                                    \
	X(UTexModifier, UModifier)                                                                                         \
	X(UTexPanner, UTexModifier)                                                                                        \
	X(UTexPannerTriggered, UTexPanner)                                                                                 \
	X(UVariableTexPanner, UTexModifier)                                                                                \
	X(UTexScaler, UTexModifier)                                                                                        \
	X(UTexRotator, UTexModifier)                                                                                       \
	X(UTexOscillator, UTexModifier)                                                                                    \
	X(UTexOscillatorTriggered, UTexOscillator)                                                                         \
	X(UTexEnvMap, UTexModifier)                                                                                        \
	X(UTexMatrix, UTexModifier)                                                                                        \
	X(UTexCoordSource, UTexModifier)                                                                                   \
	X(UParticleMaterial, URenderedMaterial)                                                                            \
	X(UTerrainMaterial, URenderedMaterial)                                                                             \
	X(UProjectorMaterial, URenderedMaterial)                                                                           \
	X(UPalette, UObject)                                                                                               \
	X(UTexture, UBitmapMaterial)                                                                                       \
	X(UCubemap, UTexture)                                                                                              \
	X(UFont, UObject)                                                                                                  \
	X(URenderResource, UObject)                                                                                        \
	X(UVertexStreamBase, URenderResource)                                                                              \
	X(UVertexStreamVECTOR, UVertexStreamBase)                                                                          \
	X(UVertexStreamCOLOR, UVertexStreamBase)                                                                           \
	X(UVertexStreamUV, UVertexStreamBase)                                                                              \
	X(UVertexStreamPosNormTex, UVertexStreamBase)                                                                      \
	X(UVertexBuffer, UVertexStreamBase)                                                                                \
	X(UIndexBuffer, URenderResource)                                                                                   \
	X(USkinVertexBuffer, URenderResource)                                                                              \
	X(UNetDriver, USubsystem)                                                                                          \
	X(UNetConnection, UPlayer)                                                                                         \
	X(UStandInNetDriver, UNetDriver)                                                                                   \
	X(UChannel, UObject)                                                                                               \
	X(UControlChannel, UChannel)                                                                                       \
	X(UActorChannel, UChannel)                                                                                         \
	X(UFileChannel, UChannel)                                                                                          \
	X(UVoiceChannel, UChannel)                                                                                         \
	X(UPackageMapLevel, UPackageMap)                                                                                   \
	X(UPrimitive, UObject)                                                                                             \
	X(UPolys, UObject)                                                                                                 \
	X(UModel, UPrimitive)                                                                                              \
	X(UStaticMesh, UPrimitive)                                                                                         \
	X(UStaticMeshInstance, UObject)                                                                                    \
	X(UMesh, UPrimitive)                                                                                               \
	X(UMeshInstance, UPrimitive)                                                                                       \
	X(ULodMesh, UMesh)                                                                                                 \
	X(ULodMeshInstance, UMeshInstance)                                                                                 \
	X(UVertMesh, ULodMesh)                                                                                             \
	X(UVertMeshInstance, ULodMeshInstance)                                                                             \
	X(USkeletalMesh, ULodMesh)                                                                                         \
	X(USkeletalMeshInstance, ULodMeshInstance)                                                                         \
	X(UMeshAnimation, UObject)                                                                                         \
	X(UAnimation, UObject)                                                                                             \
	X(UAnimNotify, UObject)                                                                                            \
	X(UAnimNotify_Script, UAnimNotify)                                                                                 \
	ZR_ACTOR_CLASS_TABLES(X)                                                                                           \
	X(AMover, AActor)                                                                                                  \
	ZR_CINEMATICS_CLASS_TABLES(X)                                                                                      \
	ZR_CAMERAEFFECT_CLASS_TABLES(X)                                                                                    \
	X(UAnimNotify_Effect, UAnimNotify)                                                                                 \
	X(UAnimNotify_DestroyEffect, UAnimNotify)                                                                          \
	X(UAnimNotify_Sound, UAnimNotify)                                                                                  \
	X(UAnimNotify_Scripted, UAnimNotify)                                                                               \
	X(UAnimNotify_MatSubAction, UAnimNotify)                                                                           \
	ZR_PARTICLE_CLASS_TABLES(X)                                                                                        \
	ZR_PROJECTOR_CLASS_TABLES(X)                                                                                       \
	X(AStaticMeshActor, AActor)                                                                                        \
	X(AxProcMesh, AActor)                                                                                              \
	ZR_TERRAIN_CLASS_TABLES(X)                                                                                         \
	ZR_FLUID_CLASS_TABLES(X)                                                                                           \
	ZR_KARMA_CLASS_TABLES(X)

// The classes and structs above that have tables, structs first.
const FMemberTableInfo* appEngineMemberTables(INT& Count);
