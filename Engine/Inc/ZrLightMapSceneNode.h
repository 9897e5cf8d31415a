// The views the light-bitmap batcher renders a light's shadows through: a
// level view from the light (or, for a sunlight, from far along its
// direction) whose screen is exactly the part of a light map the light
// covers, drawn flat black over a white clear. FProxyRI keeps the level
// renderer's own lighting, fog, culling and colour from undoing that look.
#pragma once

#include "ZrRenderDevice.h"
#include "ZrSceneNode.h"

struct FLightMap;
struct FBspSurf;

// Forwards drawing to RI and swallows every call that changes lighting,
// fog, culling or colour. Materials pass with their ProxyTag at 255 for
// the call.
class FProxyRI : public FRenderInterface
{
public:
	FRenderInterface* RI;

	explicit FProxyRI(FRenderInterface* InRI) : RI(InRI) {}
	virtual ~FProxyRI() = default;

	void PushState() override { RI->PushState(); }
	void PopState() override { RI->PopState(); }
	UBOOL SetRenderTarget(FRenderTarget* Target) override { return RI->SetRenderTarget(Target); }
	void SetViewport(INT X, INT Y, INT Width, INT Height) override { RI->SetViewport(X, Y, Width, Height); }
	// Depth and stencil clears pass; a colour clear does not: the level
	// renderer's own (black where the view stands outside every zone, the
	// fog colour) would paint over the white that marks lit texels.
	void Clear(UBOOL UseColor, FColor Color, UBOOL UseDepth, FLOAT Depth, UBOOL UseStencil, DWORD Stencil) override
	{
		(void)UseColor;
		if (UseDepth || UseStencil)
			RI->Clear(0, Color, UseDepth, Depth, UseStencil, Stencil);
	}
	void PushHit(const BYTE* Data, INT Count) override { RI->PushHit(Data, Count); }
	void PopHit(INT Count, UBOOL Force) override { RI->PopHit(Count, Force); }
	void SetCullMode(ECullMode) override {}
	void SetAmbientLight(FColor) override {}
	void EnableLighting(UBOOL, UBOOL, UBOOL, FBaseTexture*, UBOOL, FSphere) override {}
	void SetLight(INT, FDynamicLight*, FLOAT) override {}
	void SetNPatchTesselation(FLOAT) override {}
	void SetDistanceFog(UBOOL, FLOAT, FLOAT, FColor) override {}
	void SetGlobalColor(FColor) override {}
	void SetTransform(ETransformType Type, const FMatrix& Matrix) override { RI->SetTransform(Type, Matrix); }
	void SetMaterial(UMaterial* Material, FString* ErrorString, UMaterial** ErrorMaterial, INT* NumPasses) override;
	void SetStencilOp(ECompareFunction Test, DWORD Ref, DWORD Mask, EStencilOp FailOp, EStencilOp ZFailOp,
	                  EStencilOp PassOp, DWORD WriteMask) override
	{
		RI->SetStencilOp(Test, Ref, Mask, FailOp, ZFailOp, PassOp, WriteMask);
	}
	void SetPrecacheMode(EPrecacheMode Mode) override { RI->SetPrecacheMode(Mode); }
	void SetZBias(INT ZBias) override { RI->SetZBias(ZBias); }
	INT SetVertexStreams(EVertexShader Shader, FVertexStream** Streams, INT NumStreams) override
	{
		return RI->SetVertexStreams(Shader, Streams, NumStreams);
	}
	INT SetDynamicStream(EVertexShader Shader, FVertexStream* Stream) override
	{
		return RI->SetDynamicStream(Shader, Stream);
	}
	INT SetIndexBuffer(FIndexBuffer* Buffer, INT BaseVertexIndex) override
	{
		return RI->SetIndexBuffer(Buffer, BaseVertexIndex);
	}
	INT SetDynamicIndexBuffer(FIndexBuffer* Buffer, INT BaseVertexIndex) override
	{
		return RI->SetDynamicIndexBuffer(Buffer, BaseVertexIndex);
	}
	void DrawPrimitive(EPrimitiveType Type, INT FirstIndex, INT NumPrimitives, INT MinIndex, INT MaxIndex) override
	{
		RI->DrawPrimitive(Type, FirstIndex, NumPrimitives, MinIndex, MaxIndex);
	}
};

// A level view drawn for a light map: only shadow casters, flat black.
class FLightMapSceneNode : public FLevelSceneNode
{
public:
	FLightMap* LightMap = nullptr;
	// The centre of the covered rectangle on the surface plane.
	FVector SurfaceCentre = FVector(0, 0, 0);
	// Whether the view could be made (the light not on the surface, the
	// texel axes not parallel); an unusable view is traced instead.
	UBOOL bUsable = 0;

	FLightMapSceneNode(UViewport* InViewport, AActor* Light, FLightMap* InLightMap);
	void Render(FRenderInterface* RI) override;
	UBOOL FilterActor(AActor* Actor) override;

protected:
	// The rectangle of texel centre (CU, CV) and half sizes (HU, HV) on the
	// surface plane: its centre and half axes; false when the texel axes
	// give no plane to project along.
	UBOOL ProjectToSurface(const FBspSurf& Surf, FLOAT CU, FLOAT CV, FLOAT HU, FLOAT HV, FVector& Centre,
	                       FVector& EX, FVector& EY) const;
	// Sets the view from Camera onto the rectangle (Centre, half axes EX
	// and EY on the surface) looking along D, in perspective or parallel;
	// false when the camera is within a unit of the surface.
	UBOOL SetSurfaceView(const FVector& Camera, const FVector& Centre, const FVector& EX, const FVector& EY,
	                     const FVector& D, UBOOL bPerspective);
};

// The view from a point-like light onto the texels MinX..MaxX x MinY..MaxY.
class FPointLightMapSceneNode : public FLightMapSceneNode
{
public:
	FPointLightMapSceneNode(UViewport* InViewport, AActor* Light, FBspSurf& Surf, FLightMap* InLightMap, INT MinX,
	                        INT MinY, INT MaxX, INT MaxY);
	FConvexVolume GetViewFrustum() override;
};

// A parallel view along a sunlight's direction over the whole light map.
class FDirectionalLightMapSceneNode : public FLightMapSceneNode
{
public:
	FDirectionalLightMapSceneNode(UViewport* InViewport, AActor* Light, FBspSurf& Surf, FLightMap* InLightMap);
	FConvexVolume GetViewFrustum() override;
};
