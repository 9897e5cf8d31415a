// Materials: the root of every surface description the renderer draws, the
// fallback protocol that keeps a broken material from stopping it, and the
// simple leaves (bitmaps, constant colours, vertex colours, texture
// coordinates).
//
// Material references come from packages, so nothing here trusts them to be
// acyclic: every query that follows references stops after
// MATERIAL_MAX_DEPTH links.
#pragma once

#include "Core.h"
#include "ZrColor.h"
#include "ZrMemberTable.h"

class UViewport;
class FBaseTexture;

// The deepest chain of material references a query follows.
enum
{
	MATERIAL_MAX_DEPTH = 32
};

// Class-kind bits of a material, cached in MaterialKindBits (0 = not yet
// worked out). Kinds whose classes are not built yet keep their bit for
// later.
enum EMaterialKind : DWORD
{
	MATKIND_Modifier = 1,
	MATKIND_Combiner = 2,
	MATKIND_Shader = 4,
	MATKIND_ColorModifier = 8,
	MATKIND_FinalBlend = 16,
	MATKIND_OpacityModifier = 32,
	MATKIND_BitmapMaterial = 64,
	MATKIND_ProjectorMaterial = 128,
	MATKIND_TerrainMaterial = 256,
	MATKIND_ParticleMaterial = 512,
	MATKIND_ConstantMaterial = 1024,
	MATKIND_VertexColor = 2048,
	MATKIND_TexModifier = 4096,
	MATKIND_Texture = 8192,
};

/*-----------------------------------------------------------------------------
    UMaterial.
-----------------------------------------------------------------------------*/

// ProxyTag: a byte the proxy render interface sets to 255 while it forwards
// a material and restores afterwards; nothing else reads it.
#define ZR_UMATERIAL_MEMBERS(M)                                                                                        \
	M(OBJECT, UMaterial*, FallbackMaterial, 1, CPF_Edit, "Material")                                                   \
	M(OBJECT, UMaterial*, DefaultMaterial, 1, 0, "Material")                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, UseFallback, 1, CPF_Transient, "")                                                               \
	M(BOOL, BITFIELD, Validated, 1, CPF_Transient, "")                                                                 \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BYTE, BYTE, ProxyTag, 1, CPF_Transient, "")                                                                      \
	M(INT, DWORD, MaterialKindBits, 1, CPF_Native | CPF_Transient, "")                                               \
	M(INT, INT, MaterialReserved, 1, CPF_Native | CPF_Transient, "")

class UMaterial : public UObject
{
	DECLARE_CLASS(UMaterial, UObject, CLASS_Abstract, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UMATERIAL_MEMBERS)

	UMaterial() {}

	// The twelve queries every renderer may ask, in this order.
	virtual UBOOL CheckCircularReferences(TArray<UMaterial*>& History);
	virtual UBOOL GetValidated() { return Validated; }
	virtual void SetValidated(UBOOL InValidated) { Validated = InValidated ? 1 : 0; }
	virtual void PreSetMaterial(FLOAT /*TimeSeconds*/) {}
	virtual INT MaterialUSize() { return 0; }
	virtual INT MaterialVSize() { return 0; }
	virtual UBOOL RequiresSorting() { return 0; }
	virtual UBOOL IsTransparent() { return 0; }
	virtual BYTE RequiredUVStreams() { return 1; }
	virtual UBOOL RequiresNormal() { return 0; }
	// The material to draw: a flagged fallback chain resolves to its end.
	virtual UMaterial* CheckFallback();
	virtual UBOOL HasFallback() { return FallbackMaterial != nullptr; }

	// Clears UseFallback and Validated on every material.
	static void ClearFallbacks();
	// The class-kind bits, worked out on first use.
	DWORD GetMaterialKindBits();
	// The default material: the class default's DefaultMaterial.
	static UMaterial* GetDefaultMaterial();
	// Older content's polygon flags turned into an equivalent generated
	// shader (reused when one of that name is loaded); Material itself when
	// nothing needs converting.
	static UMaterial* ConvertPolyFlagsToMaterial(UMaterial* Material, DWORD PolyFlags);

	void Serialize(FArchive& Ar) override;

	// Script natives, bound by name (ZrMaterialNatives.cpp).
	void execMaterialUSize(FFrame& Stack, void* Result);
	void execMaterialVSize(FFrame& Stack, void* Result);
};
ZR_MEMBER_TABLE(UMaterial, ZR_UMATERIAL_MEMBERS, ZR_NO_EVENTS)

// The lookup of the material natives by row name ("intUMaterialexec" and
// the function), or null; the Engine package's "FindEngineUMaterialNative".
void* appFindEngineMaterialNative(const TCHAR* Name);

// CheckFallback with a bounded walk: at most MATERIAL_MAX_DEPTH flagged
// links are followed; a longer (or cyclic) chain ends where the walk stops.
// Null stays null.
UMaterial* appResolveFallback(UMaterial* Material);

class URenderedMaterial : public UMaterial
{
	DECLARE_CLASS(URenderedMaterial, UMaterial, CLASS_Abstract, Engine)
public:
	URenderedMaterial() {}
};

/*-----------------------------------------------------------------------------
    Bitmaps.
-----------------------------------------------------------------------------*/

#define ZR_UBITMAPMATERIAL_MEMBERS(M)                                                                                  \
	M(BYTE, BYTE, Format, 1, CPF_Const, "")                                                                            \
	M(BYTE, BYTE, UClampMode, 1, CPF_Edit, "")                                                                         \
	M(BYTE, BYTE, VClampMode, 1, CPF_Edit, "")                                                                         \
	M(BYTE, BYTE, UBits, 1, CPF_Const, "")                                                                             \
	M(BYTE, BYTE, VBits, 1, CPF_Const, "")                                                                             \
	M(INT, INT, USize, 1, CPF_Const, "")                                                                               \
	M(INT, INT, VSize, 1, CPF_Const, "")                                                                               \
	M(INT, INT, UClamp, 1, CPF_Const, "")                                                                              \
	M(INT, INT, VClamp, 1, CPF_Const, "")

class UBitmapMaterial : public URenderedMaterial
{
	DECLARE_CLASS(UBitmapMaterial, URenderedMaterial, CLASS_Abstract, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UBITMAPMATERIAL_MEMBERS)

	UBitmapMaterial() {}
	INT MaterialUSize() override { return USize; }
	INT MaterialVSize() override { return VSize; }
	// The render texture the device caches for this bitmap.
	virtual FBaseTexture* GetRenderInterface() { return nullptr; }
	// The bitmap to draw at that time.
	virtual UBitmapMaterial* Get(DOUBLE /*TimeSeconds*/, UViewport* /*Viewport*/) { return this; }
};
ZR_MEMBER_TABLE(UBitmapMaterial, ZR_UBITMAPMATERIAL_MEMBERS, ZR_NO_EVENTS)

#define ZR_UPROXYBITMAPMATERIAL_MEMBERS(M)                                                                             \
	M(POINTER, FBaseTexture*, TextureInterface, 1, CPF_Native | CPF_Transient, "")

class UProxyBitmapMaterial : public UBitmapMaterial
{
	DECLARE_CLASS(UProxyBitmapMaterial, UBitmapMaterial, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UPROXYBITMAPMATERIAL_MEMBERS)

	UProxyBitmapMaterial() {}
	FBaseTexture* GetRenderInterface() override { return TextureInterface; }
	UBitmapMaterial* Get(DOUBLE, UViewport*) override { return this; }
	// Wraps a render texture and copies its format, clamps and sizes.
	void SetTextureInterface(FBaseTexture* InTexture);
};
ZR_MEMBER_TABLE(UProxyBitmapMaterial, ZR_UPROXYBITMAPMATERIAL_MEMBERS, ZR_NO_EVENTS)

/*-----------------------------------------------------------------------------
    One-colour materials, vertex colours, texture coordinates.
-----------------------------------------------------------------------------*/

class UConstantMaterial : public URenderedMaterial
{
	DECLARE_CLASS(UConstantMaterial, URenderedMaterial, 0, Engine)
public:
	UConstantMaterial() {}
	virtual FColor GetColor(FLOAT /*TimeSeconds*/) { return FColor(0, 0, 0, 0); }
};

// The padding rows fill the class to its C++ size (a multiple of 8).
#define ZR_UCONSTANTCOLOR_MEMBERS(M)                                                                                   \
	M(STRUCT, FColor, Color, 1, CPF_Edit, "Color")                                                                     \
	M(BYTE, BYTE, ConstantColorPad, 4, CPF_Native | CPF_Transient, "")

class UConstantColor : public UConstantMaterial
{
	DECLARE_CLASS(UConstantColor, UConstantMaterial, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UCONSTANTCOLOR_MEMBERS)
	UConstantColor() {}
	FColor GetColor(FLOAT) override { return Color; }
};
ZR_MEMBER_TABLE(UConstantColor, ZR_UCONSTANTCOLOR_MEMBERS, ZR_NO_EVENTS)

#define ZR_UFADECOLOR_MEMBERS(M)                                                                                       \
	M(STRUCT, FColor, Color1, 1, CPF_Edit, "Color")                                                                    \
	M(STRUCT, FColor, Color2, 1, CPF_Edit, "Color")                                                                    \
	M(FLOAT, FLOAT, FadePeriod, 1, CPF_Edit, "")                                                                       \
	M(FLOAT, FLOAT, FadePhase, 1, CPF_Edit, "")                                                                        \
	M(BYTE, BYTE, ColorFadeType, 1, CPF_Edit, "")                                                                      \
	M(BYTE, BYTE, FadeColorPad, 7, CPF_Native | CPF_Transient, "")

class UFadeColor : public UConstantMaterial
{
	DECLARE_CLASS(UFadeColor, UConstantMaterial, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UFADECOLOR_MEMBERS)
	UFadeColor() {}
	// A fade period that is 0 or not finite, or a time that is not finite,
	// gives Color1.
	FColor GetColor(FLOAT TimeSeconds) override;
};
ZR_MEMBER_TABLE(UFadeColor, ZR_UFADECOLOR_MEMBERS, ZR_NO_EVENTS)

class UVertexColor : public URenderedMaterial
{
	DECLARE_CLASS(UVertexColor, URenderedMaterial, 0, Engine)
public:
	UVertexColor() {}
};

#define ZR_UTEXCOORDMATERIAL_MEMBERS(M) M(OBJECT, UMaterial*, Texture, 1, CPF_Edit, "Material")

class UTexCoordMaterial : public URenderedMaterial
{
	DECLARE_CLASS(UTexCoordMaterial, URenderedMaterial, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UTEXCOORDMATERIAL_MEMBERS)
	UTexCoordMaterial() {}
	INT MaterialUSize() override;
	INT MaterialVSize() override;
};
ZR_MEMBER_TABLE(UTexCoordMaterial, ZR_UTEXCOORDMATERIAL_MEMBERS, ZR_NO_EVENTS)

// The outer in which an object generated for Material and named Name is
// made: the material's package, or the map's "MyLevel" when one is loaded
// and the editor ini's "ShadersInQTX" is off; null without a material.
UObject* RedirectOuter(UMaterial* Material, FString& Name);
