// The null render device (package "NullDrv"): a device that draws nothing,
// so the whole frame path runs without a graphics library. Its render
// interface ignores every call but copies dynamic vertex data.
#pragma once

#include "Engine.h"

class UNullRenderDevice;

class FNullRenderInterface : public FRenderInterface
{
public:
	UNullRenderDevice* RenDev = nullptr;
	TArray<BYTE> ScratchData;
	FRenderCaps RenderCaps{1, 0, 0};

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
	// Copies the stream's data into ScratchData, growing it (with a log
	// line) when the stream is larger.
	INT SetDynamicStream(EVertexShader Shader, FVertexStream* Stream) override;
	INT SetIndexBuffer(FIndexBuffer*, INT) override { return 0; }
	INT SetDynamicIndexBuffer(FIndexBuffer*, INT) override { return 0; }
	void DrawPrimitive(EPrimitiveType, INT, INT, INT, INT) override {}
	virtual void SetEmulationMode(EHardwareEmulationMode) {}
};

class UNullRenderDevice : public URenderDevice
{
	DECLARE_CLASS(UNullRenderDevice, URenderDevice, CLASS_Config, NullDrv)
public:
	FNullRenderInterface RenderInterface;

	UNullRenderDevice();
	UBOOL Init() override;
	// Resizes the viewport as a plain surface (BLIT_Direct3D); 0 when the
	// viewport refused the size.
	UBOOL SetRes(UViewport* Viewport, INT NewX, INT NewY, INT Fullscreen, INT ColorBytes = 0,
	             INT Unused = 1) override;
	FRenderInterface* Lock(UViewport* Viewport, BYTE* HitData, INT* HitSize) override;
	FRenderCaps* GetRenderCaps() override { return &RenderInterface.RenderCaps; }
	virtual UBOOL SupportsTextureFormat(INT /*Format*/) { return 1; }
};

void RegisterNullDrvClasses();
const FNativePackageInfo& appNullDrvPackageInfo();
