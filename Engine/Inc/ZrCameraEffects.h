// Camera effects: full-screen effects on a player's view, called around
// the scene (PreRender before, PostRender after) with the frame's render
// interface. A motion blur draws the scene into a frame target and blends
// it into an accumulation target that it then copies to the screen; an
// overlay tints the whole view with a material.
//
// A motion blur whose frame target the device refuses leaves that frame
// alone (the scene draws on the screen and its PostRender only pops the
// state its PreRender pushed); a viewport without pixels makes no targets.
#pragma once

#include "Core.h"
#include "ZrMemberTable.h"
#include "ZrRenderDevice.h"
#include "ZrSceneManager.h"

class UViewport;
class UMaterial;
class FAuxRenderTarget;

#define ZR_UCAMERAEFFECT_MEMBERS(M)                                                                                    \
	M(FLOAT, FLOAT, Alpha, 1, 0, "")                                                                                   \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, FinalEffect, 1, 0, "")                                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, CameraEffectData, 1, 0, "")                                                                            \
	M(INT, INT, CameraEffectPad, 1, DWORD(CPF_Native) | CPF_Transient, "")

class UCameraEffect : public UObject
{
	DECLARE_CLASS(UCameraEffect, UObject, CLASS_Abstract, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UCAMERAEFFECT_MEMBERS)
	UCameraEffect() {}
	virtual void PreRender(UViewport* /*Viewport*/, FRenderInterface* /*RI*/) {}
	virtual void PostRender(UViewport* /*Viewport*/, FRenderInterface* /*RI*/) {}
};
ZR_MEMBER_TABLE(UCameraEffect, ZR_UCAMERAEFFECT_MEMBERS, ZR_NO_EVENTS)

typedef FAuxRenderTarget* FBlurTargetPointer;

#define ZR_UMOTIONBLUR_MEMBERS(M)                                                                                      \
	M(BYTE, BYTE, BlurAlpha, 1, 0, "")                                                                                 \
	M(BYTE, BYTE, BlurPad, 7, DWORD(CPF_Native) | CPF_Transient, "")                                                   \
	M(POINTER, FBlurTargetPointer, RenderTargets, 2, DWORD(CPF_Native) | CPF_Transient, "")                            \
	M(FLOAT, FLOAT, LastFrameTime, 1, CPF_Transient, "")                                                               \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bFrameRefused, 1, DWORD(CPF_Native) | CPF_Transient, "")                                         \
	M(BITS, BITFIELD, _, 0, 0, "")

class UMotionBlur : public UCameraEffect
{
	DECLARE_CLASS(UMotionBlur, UCameraEffect, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UMOTIONBLUR_MEMBERS)
	UMotionBlur() {}
	void Destroy() override;
	void PreRender(UViewport* Viewport, FRenderInterface* RI) override;
	void PostRender(UViewport* Viewport, FRenderInterface* RI) override;
	// The tile alpha that blends a frame of Seconds into the accumulation.
	BYTE TileAlpha(FLOAT Seconds) const;
};
ZR_MEMBER_TABLE(UMotionBlur, ZR_UMOTIONBLUR_MEMBERS, ZR_NO_EVENTS)

#define ZR_UCAMERAOVERLAY_MEMBERS(M)                                                                                   \
	M(STRUCT, FColor, OverlayColor, 1, 0, "Color")                                                                     \
	M(INT, INT, OverlayPad, 1, DWORD(CPF_Native) | CPF_Transient, "")                                                  \
	M(OBJECT, UMaterial*, OverlayMaterial, 1, 0, "Material")

class UCameraOverlay : public UCameraEffect
{
	DECLARE_CLASS(UCameraOverlay, UCameraEffect, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UCAMERAOVERLAY_MEMBERS)
	UCameraOverlay() {}
	void PostRender(UViewport* Viewport, FRenderInterface* RI) override;
	// The overlay tile's colour: OverlayColor, its alpha scaled by Alpha.
	FColor TileColor() const;
};
ZR_MEMBER_TABLE(UCameraOverlay, ZR_UCAMERAOVERLAY_MEMBERS, ZR_NO_EVENTS)

#define ZR_USUBACTIONCAMERAEFFECT_MEMBERS(M)                                                                           \
	M(OBJECT, UCameraEffect*, CameraEffect, 1, 0, "CameraEffect")                                                      \
	M(FLOAT, FLOAT, StartAlpha, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, EndAlpha, 1, 0, "")                                                                                \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, DisableAfterDuration, 1, 0, "")                                                                  \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, CameraEffectTail, 1, DWORD(CPF_Native) | CPF_Transient, "")

class USubActionCameraEffect : public UMatSubAction
{
	DECLARE_CLASS(USubActionCameraEffect, UMatSubAction, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_USUBACTIONCAMERAEFFECT_MEMBERS)
	USubActionCameraEffect() {}
	UBOOL Update(FLOAT ScenePct, ASceneManager* Scene) override;
	FString GetStatString() override { return FString(); }
};
ZR_MEMBER_TABLE(USubActionCameraEffect, ZR_USUBACTIONCAMERAEFFECT_MEMBERS, ZR_NO_EVENTS)

// The player's effects around its view: PreRender from the last towards
// the first, stopping after the first final one; the number called (for
// RenderCameraEffectsPost).
INT appCameraEffectsPre(APlayerController* Player, UViewport* Viewport, FRenderInterface* RI);
// PostRender on the same Count effects, first called last.
void appCameraEffectsPost(APlayerController* Player, UViewport* Viewport, FRenderInterface* RI, INT Count);

// The camera-effect classes in registration order, and with their supers
// (super classes first).
#define ZR_CAMERAEFFECT_CLASSES(X)                                                                                     \
	X(UCameraEffect)                                                                                                   \
	X(UMotionBlur)                                                                                                     \
	X(UCameraOverlay)                                                                                                  \
	X(USubActionCameraEffect)
#define ZR_CAMERAEFFECT_CLASS_TABLES(X)                                                                                \
	X(UCameraEffect, UObject)                                                                                          \
	X(UMotionBlur, UCameraEffect)                                                                                      \
	X(UCameraOverlay, UCameraEffect)                                                                                   \
	X(USubActionCameraEffect, UMatSubAction)
