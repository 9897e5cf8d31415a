// Composite materials: the layered shader and the two-operand combiner; and
// the transient materials the particle, terrain and projector code fill
// each draw (their fields only, until those systems land).
//
// Every query that follows a layer stops after MATERIAL_MAX_DEPTH links
// (packages may hold cycles).
#pragma once

#include "ZrMaterial.h"

/*-----------------------------------------------------------------------------
    UShader.
-----------------------------------------------------------------------------*/

// OutputBlending: how the shader goes into the frame buffer.
enum EOutputBlending
{
	// OutputBlending keeps these values in a plain BYTE, so the numbers are what a stored material
	// holds: 3 reads as OB_Translucent. Inserting a mode in the middle would shift the later ones
	// and change how existing materials blend, so a new mode goes at the end.
	OB_Normal = 0,
	OB_Masked = 1,
	OB_Modulate = 2,
	OB_Translucent = 3,
	OB_Invisible = 4,
	OB_Brighten = 5,
	OB_Darken = 6,
};

// ShaderFlag4: a script flag the renderer does not read.
#define ZR_USHADER_MEMBERS(M)                                                                                          \
	M(OBJECT, UMaterial*, Diffuse, 1, CPF_Edit, "Material")                                                            \
	M(OBJECT, UMaterial*, Opacity, 1, CPF_Edit, "Material")                                                            \
	M(OBJECT, UMaterial*, Specular, 1, CPF_Edit, "Material")                                                           \
	M(OBJECT, UMaterial*, SpecularityMask, 1, CPF_Edit, "Material")                                                    \
	M(OBJECT, UMaterial*, SelfIllumination, 1, CPF_Edit, "Material")                                                   \
	M(OBJECT, UMaterial*, SelfIlluminationMask, 1, CPF_Edit, "Material")                                               \
	M(OBJECT, UMaterial*, Detail, 1, CPF_Edit, "Material")                                                             \
	M(FLOAT, FLOAT, DetailScale, 1, CPF_Edit, "")                                                                      \
	M(BYTE, BYTE, OutputBlending, 1, CPF_Edit, "")                                                                     \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, TwoSided, 1, CPF_Edit, "")                                                                       \
	M(BOOL, BITFIELD, Wireframe, 1, CPF_Edit, "")                                                                      \
	M(BOOL, BITFIELD, ModulateLighting2X, 1, CPF_Edit, "")                                                             \
	M(BOOL, BITFIELD, ShaderFlag4, 1, CPF_Edit, "")                                                                    \
	M(BOOL, BITFIELD, ModulateSpecular2X, 1, CPF_Edit, "")                                                             \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BYTE, BYTE, ShaderPad, 4, CPF_Native | CPF_Transient, "")

// The member list links a shader to as many as seven other materials. Each link is a plain
// UMaterial pointer, so it may be null, and a layer may itself be a shader or a combiner. A shader
// is therefore the root of a graph rather than a flat list of textures, and this is why the
// queries below need the limit on links.
class UShader : public URenderedMaterial
{
	DECLARE_CLASS(UShader, URenderedMaterial, 0, Engine)
public:
	// The fields come from the member list in its order, and the table after the class is built
	// from the same list, so a field declared here by hand would be missing from the table. BITS
	// rows stand on both sides of the run of BOOL rows; a new flag belongs between them.
	ZR_DECLARE_MEMBERS(ZR_USHADER_MEMBERS)

	UShader() {}
	// Every layer carries CPF_Edit, so an edit can replace any link, even with a material that
	// leads back to this shader. This hook runs after such a change.
	void PostEditChange() override;
	// A loop can run through other classes, for example when Diffuse is a combiner whose Material1
	// is this shader. History is a non-const reference, so what one call leaves in it is seen by
	// the next call given the same array.
	UBOOL CheckCircularReferences(TArray<UMaterial*>& History) override;
	void PreSetMaterial(FLOAT TimeSeconds) override;
	INT MaterialUSize() override;
	INT MaterialVSize() override;
	UBOOL RequiresSorting() override;
	// Goes through the virtual RequiresSorting, so the two answers cannot differ, and a subclass
	// that overrides only RequiresSorting changes both.
	UBOOL IsTransparent() override { return RequiresSorting(); }
	BYTE RequiredUVStreams() override;
	UBOOL RequiresNormal() override;
	UMaterial* CheckFallback() override;
	// Tests the two pointers without following them, so a cycle cannot trap it. A shader with no
	// FallbackMaterial but with a Diffuse answers 1; only when both are null is the answer 0.
	// FallbackMaterial is inherited and is not in the shader's own member list.
	UBOOL HasFallback() override { return FallbackMaterial != nullptr || Diffuse != nullptr; }
};
ZR_MEMBER_TABLE(UShader, ZR_USHADER_MEMBERS, ZR_NO_EVENTS)

/*-----------------------------------------------------------------------------
    UCombiner.
-----------------------------------------------------------------------------*/

enum EColorOperation
{
	// CombineOperation stores these as a BYTE. A zero byte selects Material1's colour alone, so a
	// combiner left at zero ignores the colour of Material2.
	CO_Use_Color_From_Material1 = 0,
	CO_Use_Color_From_Material2 = 1,
	CO_Multiply = 2,
	CO_Add = 3,
	CO_Subtract = 4,
	// This operation and the next are the two colour operations that involve Mask. AlphaOperation
	// can need the mask as well, so a colour operation without it does not make the Mask link
	// unused.
	CO_AlphaBlend_With_Mask = 5,
	CO_Add_With_Mask_Modulation = 6,
};

// The numbering does not run parallel to EColorOperation, so a byte must not be carried from one
// field to the other: 3 is CO_Add for colour but AO_Use_Alpha_From_Material1 for alpha, and 1 is
// CO_Use_Color_From_Material2 against AO_Multiply. With both bytes zero, colour comes from
// Material1 and alpha from the mask.
enum EAlphaOperation
{
	AO_Use_Mask = 0,
	AO_Multiply = 1,
	AO_Add = 2,
	AO_Use_Alpha_From_Material1 = 3,
	AO_Use_Alpha_From_Material2 = 4,
};

// Each row gives the kind, the C++ type, the name, the element count, the property flags and a
// string that names the class for an OBJECT row. Row order is field order, so moving a row moves
// the field in memory.
#define ZR_UCOMBINER_MEMBERS(M)                                                                                        \
	M(BYTE, BYTE, CombineOperation, 1, CPF_Edit, "")                                                                   \
	M(BYTE, BYTE, AlphaOperation, 1, CPF_Edit, "")                                                                     \
	M(OBJECT, UMaterial*, Material1, 1, CPF_Edit, "Material")                                                          \
	M(OBJECT, UMaterial*, Material2, 1, CPF_Edit, "Material")                                                          \
	M(OBJECT, UMaterial*, Mask, 1, CPF_Edit, "Material")                                                               \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, InvertMask, 1, CPF_Edit, "")                                                                     \
	M(BOOL, BITFIELD, Modulate2X, 1, CPF_Edit, "")                                                                     \
	M(BOOL, BITFIELD, Modulate4X, 1, CPF_Edit, "")                                                                     \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BYTE, BYTE, CombinerPad, 4, CPF_Native | CPF_Transient, "")

// Derives from UMaterial directly, not from URenderedMaterial as the shader does, and leaves the
// fallback queries to its base. The limit on links bounds depth, not the number of visits:
// combiners nested three deep through both operands already lead to eight leaves.
class UCombiner : public UMaterial
{
	DECLARE_CLASS(UCombiner, UMaterial, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UCOMBINER_MEMBERS)

	UCombiner() {}
	void PostEditChange() override;
	UBOOL CheckCircularReferences(TArray<UMaterial*>& History) override;
	void PreSetMaterial(FLOAT TimeSeconds) override;
	INT MaterialUSize() override;
	INT MaterialVSize() override;
	// A constant answer, whatever the operands or the alpha operation are: a combiner over a
	// translucent shader still reports 0. Code that needs sorted drawing cannot learn it from
	// here.
	UBOOL RequiresSorting() override { return 0; }
	// Does not call RequiresSorting as the shader's version does, so changing one of these two
	// answers means changing the other by hand.
	UBOOL IsTransparent() override { return 0; }
	BYTE RequiredUVStreams() override;
	UBOOL RequiresNormal() override;
};
ZR_MEMBER_TABLE(UCombiner, ZR_UCOMBINER_MEMBERS, ZR_NO_EVENTS)

/*-----------------------------------------------------------------------------
    Transient materials the particle, terrain and projector code fill.
-----------------------------------------------------------------------------*/

enum
{
	// The Projectors row of the particle material writes its count as a literal 8, so the two
	// numbers have to change together. Valid indexes are 0 to 7.
	PARTICLE_MAX_PROJECTORS = 8
};

// One projector shining on particles: its texture (null when the
// projector's is no bitmap material), its world-to-texture matrix, whether
// it projects in perspective, and its frame-buffer blending byte (2
// interpolate by the texture's alpha, 3 modulate doubled, else modulate).
#define ZR_FPARTICLEPROJECTORINFO_MEMBERS(M)                                                                           \
	M(OBJECT, UBitmapMaterial*, Texture, 1, 0, "BitmapMaterial")                                                       \
	M(STRUCT, FMatrix, Matrix, 1, 0, "Matrix")                                                                         \
	M(INT, INT, bProjected, 1, 0, "")                                                                                  \
	M(INT, INT, BlendingOp, 1, 0, "")

// These records sit inside the particle material itself, with no allocation of their own. Texture
// may be null in a filled record, so a reader has to test it before using the matrix or the
// blending value with it.
struct FParticleProjectorInfo
{
	ZR_DECLARE_MEMBERS(ZR_FPARTICLEPROJECTORINFO_MEMBERS)
};

// The mailbox between an emitter actor's emitters and the render device:
// each emitter writes its blending, texture, alpha test, depth and culling
// choices before it draws, and the projector check fills the projector
// records once a frame (at most EMITTER_MAX_PROJECTORS of them).
#define ZR_UPARTICLEMATERIAL_MEMBERS(M)                                                                                \
	M(INT, INT, BlendMode, 1, CPF_Transient, "")                                                                       \
	M(INT, INT, bBlendSubImages, 1, CPF_Transient, "")                                                                 \
	M(INT, INT, bTwoSided, 1, CPF_Transient, "")                                                                       \
	M(INT, INT, bUseConstantColor, 1, CPF_Transient, "")                                                               \
	M(OBJECT, UMaterial*, Texture, 1, CPF_Transient, "Material")                                                       \
	M(INT, INT, bAlphaTest, 1, CPF_Transient, "")                                                                      \
	M(INT, INT, AlphaRef, 1, CPF_Transient, "")                                                                        \
	M(INT, INT, bZTest, 1, CPF_Transient, "")                                                                          \
	M(INT, INT, bZWrite, 1, CPF_Transient, "")                                                                         \
	M(INT, INT, bWireframe, 1, CPF_Transient, "")                                                                      \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bAcceptsProjectors, 1, CPF_Transient, "")                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, NumProjectors, 1, CPF_Transient, "")                                                                   \
	M(STRUCT, FParticleProjectorInfo, Projectors, 8, CPF_Transient, "ParticleProjectorInfo")

// One set of fields serves emitter after emitter, so a value holds only until the next emitter
// writes its own. If one emitter sets bAlphaTest and the next did not write it, the second would
// draw with the first one's test. The projector records differ: they are filled once a frame and
// shared by the draws that follow. NumProjectors must stay within 0 to 8, the size of the array.
class UParticleMaterial : public URenderedMaterial
{
	DECLARE_CLASS(UParticleMaterial, URenderedMaterial, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UPARTICLEMATERIAL_MEMBERS)
	UParticleMaterial() {}
};
// The Projectors row refers to this struct by the string "ParticleProjectorInfo", without the
// leading F. The compiler does not check that string, so a rename has to be made in both places.
ZR_STRUCT_TABLE(FParticleProjectorInfo, ZR_FPARTICLEPROJECTORINFO_MEMBERS)
ZR_MEMBER_TABLE(UParticleMaterial, ZR_UPARTICLEMATERIAL_MEMBERS, ZR_NO_EVENTS)

// One layer of a terrain pass.
struct FTerrainMaterialLayer
{
	// These fields are written by hand, unlike those of the projector record, and the member list
	// below repeats them. Types and order must agree in both places, or the table would describe a
	// different layout.
	UMaterial* Texture;
	// Must be a bitmap, while Texture may be any material, including a shader.
	UBitmapMaterial* AlphaWeight;
	FMatrix TextureMatrix;
};
// The struct is two pointers and a matrix, with nothing that points into itself, so an array may
// move its elements by copying their bytes. A field that refers to its own address would break
// that.
ZR_DECLARE_RELOCATABLE(FTerrainMaterialLayer)
#define ZR_FTERRAINMATERIALLAYER_MEMBERS(M)                                                                            \
	M(OBJECT, UMaterial*, Texture, 1, 0, "Material")                                                                   \
	M(OBJECT, UBitmapMaterial*, AlphaWeight, 1, 0, "BitmapMaterial")                                                   \
	M(STRUCT, FMatrix, TextureMatrix, 1, 0, "Matrix")
ZR_STRUCT_TABLE(FTerrainMaterialLayer, ZR_FTERRAINMATERIALLAYER_MEMBERS)

// How a terrain pass blends its layers: each by its own weight map, by the
// weights packed into one texture, or one layer by its alpha map.
enum ETerrainRenderMethod
{
	// RenderMethod stores this as a BYTE, so a cleared field means RM_WeightMap.
	RM_WeightMap = 0,
	RM_CombinedWeightMap = 1,
	RM_AlphaMap = 2,
};

// The string of the ARRAY row carries the prefix "struct:" before the element's name, where a
// STRUCT row gives the bare name.
#define ZR_UTERRAINMATERIAL_MEMBERS(M)                                                                                 \
	M(ARRAY, TArrayNoInit<FTerrainMaterialLayer>, Layers, 1, CPF_Transient, "struct:TerrainMaterialLayer")             \
	M(BYTE, BYTE, RenderMethod, 1, CPF_Transient, "")                                                                  \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, FirstPass, 1, CPF_Transient, "")                                                                 \
	M(BITS, BITFIELD, _, 0, 0, "")

// Describes one pass, not the whole terrain: its fields are transient and are filled again for
// each draw. CheckFallback returns the pass itself even when HasFallback answers true, so a caller
// that wants the first layer's shader has to take it from Layers.
class UTerrainMaterial : public URenderedMaterial
{
	DECLARE_CLASS(UTerrainMaterial, URenderedMaterial, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UTERRAINMATERIAL_MEMBERS)
	UTerrainMaterial() {}

	// A terrain pass never falls back.
	UMaterial* CheckFallback() override { return this; }
	// Only a first layer drawn by a shader can fall back, as that shader.
	UBOOL HasFallback() override;
};
ZR_MEMBER_TABLE(UTerrainMaterial, ZR_UTERRAINMATERIAL_MEMBERS, ZR_NO_EVENTS)

#define ZR_UPROJECTORMATERIAL_MEMBERS(M)                                                                               \
	M(OBJECT, UBitmapMaterial*, GradientBitmap, 1, CPF_Transient, "BitmapMaterial")                                    \
	M(OBJECT, UMaterial*, ProjectedMaterial, 1, CPF_Transient, "Material")                                             \
	M(OBJECT, UMaterial*, SurfaceMaterial, 1, CPF_Transient, "Material")                                               \
	M(BYTE, BYTE, BaseMaterialBlend, 1, CPF_Transient, "")                                                             \
	M(BYTE, BYTE, FrameBufferBlend, 1, CPF_Transient, "")                                                              \
	M(STRUCT, FMatrix, ProjectionTransform, 1, CPF_Transient, "Matrix")                                                \
	M(STRUCT, FMatrix, GradientTransform, 1, CPF_Transient, "Matrix")                                                  \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bPerspective, 1, CPF_Transient, "")                                                              \
	M(BOOL, BITFIELD, bIncludeUnlitSurfaces, 1, CPF_Transient, "")                                                     \
	M(BOOL, BITFIELD, bUseGradient, 1, CPF_Transient, "")                                                              \
	M(BOOL, BITFIELD, bMaskByBaseAlpha, 1, CPF_Transient, "")                                                          \
	M(BOOL, BITFIELD, bIncludeBackFaces, 1, CPF_Transient, "")                                                         \
	M(BOOL, BITFIELD, bPrecomputedCoords, 1, CPF_Transient, "")                                                        \
	M(BOOL, BITFIELD, bSurfaceTwoSided, 1, CPF_Transient, "")                                                          \
	M(BITS, BITFIELD, _, 0, 0, "")

class UProjectorMaterial : public URenderedMaterial
{
	DECLARE_CLASS(UProjectorMaterial, URenderedMaterial, 0, Engine)
public:
	// Holds data only and overrides no query, so sorting, sizes and fallback are answered by the
	// base class. GradientBitmap must be a bitmap, while ProjectedMaterial and SurfaceMaterial may
	// be any material. The projection and the gradient have separate matrices, so setting one does
	// not move the other. The code that fills this should write every field, since a skipped one
	// keeps the value of the previous draw.
	ZR_DECLARE_MEMBERS(ZR_UPROJECTORMATERIAL_MEMBERS)
	UProjectorMaterial() {}
};
ZR_MEMBER_TABLE(UProjectorMaterial, ZR_UPROJECTORMATERIAL_MEMBERS, ZR_NO_EVENTS)
