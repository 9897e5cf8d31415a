// A render interface that accepts every call and ignores it: the base of
// the null device's interface and of test interfaces that record a few
// calls.
#pragma once

#include "ZrRenderDevice.h"

// Gives every render call it overrides a body that does nothing, so a derived class writes only
// the calls it wants to see. It keeps no state: unmatched pushes and pops pass unnoticed, and
// nothing set earlier can be read back. SetRenderTarget answers 1, so a caller that tests the
// answer carries on, while the stream and index buffer setters answer 0 whatever they are given.
// SetMaterial leaves its pointer arguments unwritten, so a caller must initialise what they point
// to.
class FIgnoringRenderInterface : public FRenderInterface
{
public:
	void PushState() override {}
	void PopState() override {}
	UBOOL SetRenderTarget(FRenderTarget*) override { return 1; }
	void SetViewport(INT, INT, INT, INT) override {}
	void Clear(UBOOL, FColor, UBOOL, FLOAT, UBOOL, DWORD) override {}
	void PushHit(const BYTE*, INT) override {}
	void PopHit(INT, UBOOL) override {}
	void SetCullMode(ECullMode) override {}
	void SetAmbientLight(FColor) override {}
	void EnableLighting(UBOOL, UBOOL, UBOOL, FBaseTexture*, UBOOL, FSphere) override {}
	void SetLight(INT, FDynamicLight*, FLOAT) override {}
	void SetNPatchTesselation(FLOAT) override {}
	void SetDistanceFog(UBOOL, FLOAT, FLOAT, FColor) override {}
	void SetGlobalColor(FColor) override {}
	void SetTransform(ETransformType, const FMatrix&) override {}
	void SetMaterial(UMaterial*, FString*, UMaterial**, INT*) override {}
	void SetStencilOp(ECompareFunction, DWORD, DWORD, EStencilOp, EStencilOp, EStencilOp, DWORD) override {}
	void SetPrecacheMode(EPrecacheMode) override {}
	void SetZBias(INT) override {}
	INT SetVertexStreams(EVertexShader, FVertexStream**, INT) override { return 0; }
	INT SetDynamicStream(EVertexShader, FVertexStream*) override { return 0; }
	INT SetIndexBuffer(FIndexBuffer*, INT) override { return 0; }
	INT SetDynamicIndexBuffer(FIndexBuffer*, INT) override { return 0; }
	void DrawPrimitive(EPrimitiveType, INT, INT, INT, INT) override {}
};
