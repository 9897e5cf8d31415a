// The null render device: the frame path without drawing.
#include "NullDrv.h"

IMPLEMENT_CLASS(UNullRenderDevice)

INT FNullRenderInterface::SetDynamicStream(EVertexShader /*Shader*/, FVertexStream* Stream)
{
	// The stream's data is produced and then left unused in the scratch buffer, so the frame path
	// still does that work. A null stream or one without data returns before the buffer is
	// touched.
	guard(FNullRenderInterface::SetDynamicStream);
	const INT Size = Stream ? Stream->GetSize() : 0;
	if (Size <= 0)
		return 0;
	if (Size > ScratchData.Num())
	{
		// Add takes the shortfall, not the new size: a stream of 100000 bytes on a buffer of 65536
		// adds 34464. The buffer is not shrunk afterwards, so the log line marks a new largest
		// size.
		ScratchData.Add(Size - ScratchData.Num());
		GLog->Logf(TEXT("NullDrv: dynamic data size = %i"), ScratchData.Num());
	}
	Stream->GetStreamData(ScratchData.GetData());
	return 0;
	unguard;
}

UNullRenderDevice::UNullRenderDevice()
{
	// The interface is a member of the device, so this back pointer stays valid as long as the
	// interface does.
	RenderInterface.RenDev = this;
}

UBOOL UNullRenderDevice::Init()
{
	guard(UNullRenderDevice::Init);
	RenderInterface.ScratchData.Add(65536);
	return 1;
	unguard;
}

UBOOL UNullRenderDevice::SetRes(UViewport* Viewport, INT NewX, INT NewY, INT /*Fullscreen*/, INT /*ColorBytes*/,
                                INT /*Unused*/)
{
	guard(UNullRenderDevice::SetRes);
	// A size the viewport refuses is a failed mode change, not a fault.
	return Viewport && Viewport->ResizeViewport(0x10, NewX, NewY, 1) ? 1 : 0;
	unguard;
}

FRenderInterface* UNullRenderDevice::Lock(UViewport* /*Viewport*/, BYTE* /*HitData*/, INT* /*HitSize*/)
{
	// The caller gets the device's own member and must not delete it. The hit buffer is left as it
	// was.
	return &RenderInterface;
}

namespace
{
const FNativeClassInfo GNullDrvClasses[] = {
    {TEXT("UNullRenderDevice"), &UNullRenderDevice::StaticClass, UNullRenderDevice::StaticClassSlot()},
};
} // namespace

const FMemberTableInfo* appNullDrvMemberTables(INT& Count)
{
// Turns the class list into one table row per class; the superclass argument is dropped.
#define ZR_NULLDRV_TABLE_ENTRY(TClass, TSuper) appMemberTableInfo<TClass>(TEXT(#TClass)),
	static const FMemberTableInfo Tables[] = {ZR_NULLDRV_SCRIPT_CLASSES(ZR_NULLDRV_TABLE_ENTRY)};
#undef ZR_NULLDRV_TABLE_ENTRY
	Count = INT(ARRAY_COUNT(Tables));
	return Tables;
}

// The native layouts the loader checks NullDrv.q's classes against.
static void RegisterNullDrvMemberTables()
{
	INT NumTables = 0;
	const FMemberTableInfo* Tables = appNullDrvMemberTables(NumTables);
	appRegisterNativeMemberTables(TEXT("NullDrv"), Tables, NumTables);
}

const FNativePackageInfo& appNullDrvPackageInfo()
{
	RegisterNullDrvMemberTables();
	static const FNativePackageInfo Info = {TEXT("NullDrv"), GNullDrvClasses, ARRAY_COUNT(GNullDrvClasses), nullptr,
	                                        0};
	return Info;
}

void RegisterNullDrvClasses()
{
	guard(RegisterNullDrvClasses);
	appRegisterLinkedPackage(TEXT("NullDrv"));
	RegisterNullDrvMemberTables();
	// StaticClass is called for its side effect; the class it returns is not used.
	for (const FNativeClassInfo& C : GNullDrvClasses)
		C.StaticClass();
	unguard;
}
