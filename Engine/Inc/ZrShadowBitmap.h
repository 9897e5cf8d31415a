// The render interface a shadow bitmap renders its caster through: the
// light-map proxy's forwarding (lighting, fog, culling and colour changes
// dropped) with every material replaced by one flat shadow colour, a
// shader keeping its opacity so cut-out shapes stay cut out
// (Engine/Src/Render/Projector/ZrShadowBitmap.cpp).
#pragma once

#include "ZrLightMapSceneNode.h"
#include "ZrMaterial.h"
#include "ZrSceneNodeKinds.h"

class FCanvasUtil;
class FAuxRenderTarget;

class FShadowBitmapRenderInterface : public FProxyRI
{
public:
	// How dark the shadow is, 0..255.
	BYTE Darkness = 0;

	FShadowBitmapRenderInterface(FRenderInterface* InRI, BYTE InDarkness) : FProxyRI(InRI), Darkness(InDarkness) {}
	void SetMaterial(UMaterial* Material, FString* ErrorString, UMaterial** ErrorMaterial, INT* NumPasses) override;
};

// The soft silhouette of one actor seen from a light, for a projector to
// throw: rendered into RawTarget when an update is pending, blurred into
// BlurredTarget, shown from there. Without framebuffer render targets, or
// once a target was refused, FallbackShadow is drawn instead.
#define ZR_USHADOWBITMAPMATERIAL_MEMBERS(M)                                                                            \
	M(POINTER, FAuxRenderTarget*, BlurredTarget, 1, DWORD(CPF_Native) | CPF_Transient, "")                             \
	M(POINTER, FAuxRenderTarget*, RawTarget, 1, DWORD(CPF_Native) | CPF_Transient, "")                                 \
	M(OBJECT, AActor*, ShadowCaster, 1, 0, "Actor")                                                                    \
	M(STRUCT, FVectorNoInit, SourceDirection, 1, 0, "Vector")                                                          \
	M(FLOAT, FLOAT, SourceDistance, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, SourceFieldOfView, 1, 0, "")                                                                       \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bNeedsUpdate, 1, 0, "")                                                                          \
	M(BOOL, BITFIELD, bRenderFailed, 1, CPF_Transient, "")                                                             \
	M(BOOL, BITFIELD, bAlwaysFallback, 1, 0, "")                                                                       \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, FadeDistance, 1, 0, "")                                                                            \
	M(BYTE, BYTE, Darkness, 1, 0, "")                                                                                  \
	M(OBJECT, UMaterial*, FallbackShadow, 1, 0, "Material")

class UShadowBitmapMaterial : public UBitmapMaterial
{
	DECLARE_CLASS(UShadowBitmapMaterial, UBitmapMaterial, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_USHADOWBITMAPMATERIAL_MEMBERS)

	UShadowBitmapMaterial() {}
	void Destroy() override;
	FBaseTexture* GetRenderInterface() override;
	// This material (after rendering when an update is pending) or the
	// fallback.
	UBitmapMaterial* Get(DOUBLE Time, UViewport* Viewport) override;

	// The caster's centre: bone 0 of a skeletal mesh, else 5 units above
	// its location.
	FVector CasterCentre() const;
	// The shadow's strength for a viewer at Viewer whose view has the
	// half-angle tangent T (no viewer: full strength).
	BYTE Intensity(const AActor* ViewActor, const FVector& Viewer, FLOAT T) const;
	// Renders the caster into RawTarget and blurs it into BlurredTarget.
	void RenderShadow(UViewport* Viewport);
	// The nine blur tiles: sample offsets and the weight alpha.
	static void BlurTiles(FCanvasUtil& Canvas, UMaterial* Blend, INT USize, INT VSize);
};
ZR_MEMBER_TABLE(UShadowBitmapMaterial, ZR_USHADOWBITMAPMATERIAL_MEMBERS, ZR_NO_EVENTS)

// The actor scene node of a shadow render: level-of-detail follows the real
// viewer, and only attachments marked for shadows are drawn.
class FShadowSceneNode : public FActorSceneNode
{
public:
	using FActorSceneNode::FActorSceneNode;
	FSceneNode* GetLodSceneNode() override;
	UBOOL FilterAttachment(AActor* Attachment) override;
};

// Set while a render device decodes a material: a shadow bitmap asked for
// its texture then renders nothing (its render would set materials inside
// the decode).
extern INT GMaterialDecodeDepth;

// SHADOWSHOT: writes the targets of every shadow bitmap that has rendered
// into the screenshot folder: "<Name>Raw.bmp" (its colour) and
// "<Name>RawAlpha.bmp" (its alpha as grey), "<Name>Blurred.bmp" and
// "<Name>BlurredAlpha.bmp" likewise; how many bitmaps were written.
INT appWriteShadowTargets(UViewport* Viewport);
