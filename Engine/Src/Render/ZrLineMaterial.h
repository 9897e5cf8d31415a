// The material of lines and points: a white one-texel texture behind a
// proxy material and a final blend; made on first use, shared, cleared at
// collection (when the next use makes it again).
#pragma once

#include "ZrMaterial.h"
#include "ZrModifier.h"
#include "ZrRenderResource.h"

struct FRenderLineMaterial
{
	FSolidColorTexture WhiteTexture{FColor(255, 255, 255, 255)};
	UProxyBitmapMaterial* Proxy = nullptr;
	UFinalBlend* LineMaterial = nullptr;

	UFinalBlend* Get(const TCHAR* Name)
	{
		if (!LineMaterial || !Proxy)
		{
			Proxy = nullptr;
			LineMaterial = nullptr;
			appSharedTempObject(Proxy, *(FString(Name) + TEXT("Proxy")));
			Proxy->SetTextureInterface(&WhiteTexture);
			appSharedTempObject(LineMaterial, Name);
			LineMaterial->Material = Proxy;
		}
		return LineMaterial;
	}
};
