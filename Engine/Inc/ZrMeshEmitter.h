// The mesh emitter: a copy of a static mesh at every particle, drawn with
// the mesh's materials or through the actor's particle material
// (Engine/Src/Particles/ZrMeshEmitter.cpp).
#pragma once

#include "ZrSpriteEmitter.h"

class UStaticMesh;
class UColorModifier;
class UShader;

#define ZR_UMESHEMITTER_MEMBERS(M)                                                                                     \
	M(OBJECT, UStaticMesh*, StaticMesh, 1, CPF_Edit, "StaticMesh")                                                     \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bUseMeshMaterials, 1, CPF_Edit, "")                                                              \
	M(BOOL, BITFIELD, bTwoSidedMeshes, 1, CPF_Edit, "")                                                                \
	M(BOOL, BITFIELD, bTintMeshMaterials, 1, CPF_Edit, "")                                                             \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(STRUCT, FVectorNoInit, MeshExtent, 1, CPF_Transient, "Vector")

class UMeshEmitter : public UParticleEmitter
{
	DECLARE_CLASS(UMeshEmitter, UParticleEmitter, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UMESHEMITTER_MEMBERS)

	UMeshEmitter() {}

	void PostEditChange() override;
	void Initialize(INT MaxParticles) override;
	INT UpdateParticles(FLOAT DeltaTime) override;
	INT RenderParticles(FDynamicActor* DynActor, FLevelSceneNode* SceneNode, TList<FDynamicLight*>* Lights,
	                    FRenderInterface* RI) override;

	// The colour modifier and wireframe shader every mesh emitter shares
	// (made on first use, kept by the global temporary objects).
	static UColorModifier* SharedColorModifier();
	static UShader* SharedWireframeShader();
};

ZR_MEMBER_TABLE(UMeshEmitter, ZR_UMESHEMITTER_MEMBERS, ZR_NO_EVENTS)
