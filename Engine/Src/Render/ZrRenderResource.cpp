// The small native render resources.
#include "ZrRenderResource.h"
#include "ZrTexture.h"

URenderDevice* (*GAuxRenderTargetDevice)() = nullptr;

void FRawIndexBuffer::GetContents(void* Data)
{
	if (Indices.Num())
		appMemcpy(Data, Indices.GetData(), SIZE_T(Indices.Num()) * sizeof(_WORD));
}

void FRawIndexBuffer::CacheOptimize()
{
	appFailAssert("0", __FILE__, __LINE__);
}

void FRaw32BitIndexBuffer::GetContents(void* Data)
{
	if (Indices.Num())
		appMemcpy(Data, Indices.GetData(), SIZE_T(Indices.Num()) * sizeof(DWORD));
}

INT FRawColorStream::GetComponents(FVertexComponent* Components)
{
	Components[0] = FVertexComponent(CT_Color, FVF_Diffuse);
	return 1;
}

void FRawColorStream::GetStreamData(void* Dest)
{
	if (Colors.Num())
		appMemcpy(Dest, Colors.GetData(), SIZE_T(Colors.Num()) * sizeof(FColor));
}

void FRawColorStream::GetRawStreamData(void** Dest, INT FirstVertex)
{
	*Dest = Colors.IsValidIndex(FirstVertex) ? &Colors(FirstVertex) : nullptr;
}

INT FSolidColorTexture::GetFormat()
{
	return TEXF_RGBA8;
}

void FSolidColorTexture::GetTextureData(INT MipIndex, void* Dest, INT /*DestStride*/, INT DestFormat, UBOOL /*Flag*/)
{
	if (MipIndex != 0)
		appFailAssert("MipIndex == 0", __FILE__, __LINE__);
	if (DestFormat != TEXF_RGBA8)
		appFailAssert("DestFormat == TEXF_RGBA8", __FILE__, __LINE__);
	appMemcpy(Dest, &Color, sizeof(FColor));
}

FAuxRenderTarget::~FAuxRenderTarget()
{
	URenderDevice* Device = GAuxRenderTargetDevice ? GAuxRenderTargetDevice() : nullptr;
	if (Device && CacheId)
		Device->FlushResource(CacheId);
}
