// Materials over one solid colour: a one-texel texture behind a proxy
// material and a final blend; made on first use, shared, cleared at
// collection (when the next use makes it again). Lines and points use the
// white one; the level passes use black, grey and white ones; mesh
// wireframes draw with a white one.
#pragma once

#include "ZrMaterial.h"
#include "ZrModifier.h"
#include "ZrRenderResource.h"

struct FRenderSolidMaterial
{
	FSolidColorTexture Texture;
	UProxyBitmapMaterial* Proxy = nullptr;
	UFinalBlend* Blend = nullptr;

	explicit FRenderSolidMaterial(FColor Color = FColor(255, 255, 255, 255)) : Texture(Color) {}

	// The proxy over the texture (made again after a collection).
	UProxyBitmapMaterial* GetProxy(const TCHAR* Name)
	{
		if (!Proxy)
		{
			appSharedTempObject(Proxy, *(FString(Name) + TEXT("Proxy")));
			Proxy->SetTextureInterface(&Texture);
		}
		return Proxy;
	}
	// The final blend over the proxy; the caller sets its blending.
	UFinalBlend* Get(const TCHAR* Name)
	{
		if (!Blend || !Proxy)
		{
			Blend = nullptr;
			UProxyBitmapMaterial* P = GetProxy(Name);
			appSharedTempObject(Blend, Name);
			Blend->Material = P;
		}
		return Blend;
	}
};
