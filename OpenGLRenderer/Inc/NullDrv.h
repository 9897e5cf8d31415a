// The null render device (package "NullDrv"): a device that draws nothing,
// so the whole frame path runs without a graphics library. Its render
// interface ignores every call but copies dynamic vertex data.
#pragma once

#include "Engine.h"

class UNullRenderDevice;

class FNullRenderInterface : public FIgnoringRenderInterface
{
public:
	UNullRenderDevice* RenDev = nullptr;
	TArray<BYTE> ScratchData;
	FRenderCaps RenderCaps{1, 0, 0};

	// Copies the stream's data into ScratchData, growing it (with a log
	// line) when the stream is larger.
	INT SetDynamicStream(EVertexShader Shader, FVertexStream* Stream) override;
	virtual void SetEmulationMode(EHardwareEmulationMode) {}
};

// The render interface is native data script never reads.
#define ZR_UNULLRENDERDEVICE_MEMBERS(M) M(NATIVE, FNullRenderInterface, RenderInterface, 1, 0, "")

class UNullRenderDevice : public URenderDevice
{
	DECLARE_CLASS(UNullRenderDevice, URenderDevice, CLASS_Config, NullDrv)
public:
	ZR_DECLARE_MEMBERS(ZR_UNULLRENDERDEVICE_MEMBERS)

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

ZR_MEMBER_TABLE(UNullRenderDevice, ZR_UNULLRENDERDEVICE_MEMBERS, ZR_NO_EVENTS)

void RegisterNullDrvClasses();
const FNativePackageInfo& appNullDrvPackageInfo();
// The script classes of the package, super classes first: X(Class,
// SuperClass). The content builder writes them into NullDrv.q from their
// tables; the loader checks the loaded classes against the tables.
#define ZR_NULLDRV_SCRIPT_CLASSES(X) X(UNullRenderDevice, URenderDevice)
const FMemberTableInfo* appNullDrvMemberTables(INT& Count);
