// The render seam: the device class the engine draws through, its
// capability record, the render resources that carry vertices, indices and
// texels to it, and the per-frame render interface.
//
// The renderer never touches a graphics library. It locks a frame on the
// device, receives an FRenderInterface, sets state on it and draws; the
// device keeps one copy of every resource it is given, keyed by the
// resource's cache id (ZrRenderIdentity.h), and re-reads it when the
// resource's revision changes.
#pragma once

#include "Core.h"
#include "ZrColor.h"
#include "ZrMemberTable.h"
#include "ZrRenderIdentity.h"

class UViewport;
class UMaterial;
struct FDynamicLight;

/*-----------------------------------------------------------------------------
    Enumerations that cross the render interface.
-----------------------------------------------------------------------------*/

enum ECullMode : INT
{
	CM_CW = 0,   // cull the faces the device calls back faces
	CM_CCW = 1,  // cull the other side
	CM_None = 2, // no culling (the state default)
};

enum ETransformType : INT
{
	TT_LocalToWorld = 0,
	TT_WorldToCamera = 1,
	TT_CameraToScreen = 2,
};

enum EPrimitiveType : INT
{
	PT_TriangleList = 0,
	PT_TriangleStrip = 1,
	PT_TriangleFan = 2,
	PT_PointList = 3,
	PT_LineList = 4,
};

enum EVertexShader : INT
{
	VS_FixedFunction = 0,
};

enum EPrecacheMode : INT
{
	PRECACHE_VertexBuffers = 0, // geometry pass: material work may be skipped
	PRECACHE_All = 1,           // textures and normal drawing
};

// Stencil settings: callers' values only; no device here uses stencil.
enum ECompareFunction : INT
{
	CF_Never = 1,
	CF_Less = 2,
	CF_Equal = 3,
	CF_LessEqual = 4,
	CF_Greater = 5,
	CF_NotEqual = 6,
	CF_GreaterEqual = 7,
	CF_Always = 8,
};

enum EStencilOp : INT
{
	SO_Keep = 1,
	SO_Zero = 2,
	SO_Replace = 3,
	SO_IncrementSat = 4,
	SO_DecrementSat = 5,
	SO_Invert = 6,
	SO_Increment = 7,
	SO_Decrement = 8,
};

enum EHardwareEmulationMode : INT
{
	HEM_None = 0,
	HEM_GeForce = 1,
	HEM_Console = 2,
};

/*-----------------------------------------------------------------------------
    Vertex layout.
-----------------------------------------------------------------------------*/

// Component data types.
enum EComponentType : INT
{
	CT_Float4 = 0,
	CT_Float3 = 1,
	CT_Float2 = 2,
	CT_Float1 = 3,
	CT_Color = 4,
};

// Component functions; texture coordinates 0..7 are 4..11.
enum EFixedVertexFunction : INT
{
	FVF_Position = 0,
	FVF_Normal = 1,
	FVF_Diffuse = 2,
	FVF_Specular = 3,
	FVF_TexCoord0 = 4,
	FVF_TexCoord7 = 11,
};

struct FVertexComponent
{
	INT Type;
	INT Function;

	FVertexComponent() : Type(0), Function(0) {}
	FVertexComponent(INT InType, INT InFunction) : Type(InType), Function(InFunction) {}
};

// Bytes a component of the given type occupies in a vertex (0 for unknown
// types).
inline INT appComponentSize(INT Type)
{
	switch (Type)
	{
	case CT_Float4:
		return 16;
	case CT_Float3:
		return 12;
	case CT_Float2:
		return 8;
	case CT_Float1:
	case CT_Color:
		return 4;
	default:
		return 0;
	}
}

enum
{
	MAX_VERTEX_COMPONENTS = 8,
	MAX_VERTEX_STREAMS = 16,
};

// Every stream bound together: up to 16 slots of up to 8 components.
struct FStreamDeclaration
{
	FVertexComponent Components[MAX_VERTEX_COMPONENTS];
	INT NumComponents;

	FStreamDeclaration() : NumComponents(0) {}
};

struct FShaderDeclaration
{
	FStreamDeclaration Streams[MAX_VERTEX_STREAMS];
	INT NumStreams;

	FShaderDeclaration() : NumStreams(0) {}

	// Same number of streams and, stream by stream, the same components in
	// the same order.
	bool operator==(const FShaderDeclaration& Other) const;
	bool operator!=(const FShaderDeclaration& Other) const { return !(*this == Other); }
};

/*-----------------------------------------------------------------------------
    Render resources. They describe data that lives elsewhere; the device
    never frees it.
-----------------------------------------------------------------------------*/

class FRenderResource
{
public:
	virtual QWORD GetCacheId() = 0;
	virtual INT GetRevision() = 0;
};

class FVertexStream : public FRenderResource
{
public:
	virtual INT GetStride() = 0;
	// A negative size is its absolute value, and asks a dynamic upload to
	// start again at the beginning of the device's buffer.
	virtual INT GetSize() = 0;
	virtual UBOOL HintDynamic() { return 0; }
	virtual UBOOL UseNPatches() { return 0; }
	// Fills at most MAX_VERTEX_COMPONENTS entries; returns their count.
	virtual INT GetComponents(FVertexComponent* Components) = 0;
	virtual void GetStreamData(void* Dest) = 0;
	virtual void GetRawStreamData(void** Dest, INT FirstVertex) = 0;
};

class FIndexBuffer : public FRenderResource
{
public:
	virtual INT GetSize() = 0;
	virtual void GetContents(void* Data) = 0;
	virtual INT GetIndexSize() = 0;
};

class FCubemap;
class FTexture;
class FCompositeTexture;
class FRenderTarget;

class FBaseTexture : public FRenderResource
{
public:
	virtual FBaseTexture* GetBaseTextureInterface() { return this; }
	virtual FCubemap* GetCubemapInterface() { return nullptr; }
	virtual FTexture* GetTextureInterface() { return nullptr; }
	virtual FCompositeTexture* GetCompositeTextureInterface() { return nullptr; }
	virtual FRenderTarget* GetRenderTargetInterface() { return nullptr; }
	virtual INT GetWidth() = 0;
	virtual INT GetHeight() = 0;
	virtual INT GetFirstMip() = 0;
	virtual INT GetNumMips() = 0;
	virtual INT GetFormat() = 0; // an ETextureFormat
	virtual INT GetUClamp() = 0;
	virtual INT GetVClamp() = 0;
};

class FTexture : public FBaseTexture
{
public:
	FTexture* GetTextureInterface() override { return this; }
	virtual void* GetRawTextureData(INT MipIndex) = 0;
	virtual void GetTextureData(INT MipIndex, void* Dest, INT DestStride, INT DestFormat, UBOOL Flag) = 0;
	virtual void UnloadRawTextureData(INT MipIndex) = 0;
	virtual UObject* GetUTexture() = 0;
};

class FCubemap : public FBaseTexture
{
public:
	FCubemap* GetCubemapInterface() override { return this; }
	virtual FTexture* GetFace(INT Face) = 0;
};

class FCompositeTexture : public FBaseTexture
{
public:
	FCompositeTexture* GetCompositeTextureInterface() override { return this; }
	virtual INT GetNumChildren() = 0;
	virtual FTexture* GetChild(INT ChildIndex, INT* OutChildX, INT* OutChildY) = 0;
};

class FRenderTarget : public FBaseTexture
{
public:
	FRenderTarget* GetRenderTargetInterface() override { return this; }
};

/*-----------------------------------------------------------------------------
    FRenderInterface: one frame's drawing seam.
-----------------------------------------------------------------------------*/

class FRenderInterface
{
public:
	virtual void PushState() = 0;
	virtual void PopState() = 0;
	virtual UBOOL SetRenderTarget(FRenderTarget* RenderTarget) = 0;
	virtual void SetViewport(INT X, INT Y, INT Width, INT Height) = 0;
	virtual void Clear(UBOOL UseColor, FColor Color, UBOOL UseDepth, FLOAT Depth, UBOOL UseStencil, DWORD Stencil) = 0;
	virtual void PushHit(const BYTE* Data, INT Count) = 0;
	virtual void PopHit(INT Count, UBOOL Force) = 0;
	virtual void SetCullMode(ECullMode CullMode) = 0;
	virtual void SetAmbientLight(FColor Color) = 0;
	virtual void EnableLighting(UBOOL UseDynamic, UBOOL UseStatic, UBOOL Modulate2X, FBaseTexture* Lightmap,
	                            UBOOL LightingOnly, FSphere LitSphere) = 0;
	virtual void SetLight(INT LightIndex, FDynamicLight* Light, FLOAT Scale) = 0;
	virtual void SetNPatchTesselation(FLOAT Tesselation) = 0;
	virtual void SetDistanceFog(UBOOL Enable, FLOAT FogStart, FLOAT FogEnd, FColor Color) = 0;
	virtual void SetGlobalColor(FColor Color) = 0;
	virtual void SetTransform(ETransformType Type, const FMatrix& Matrix) = 0;
	virtual void SetMaterial(UMaterial* Material, FString* ErrorString, UMaterial** ErrorMaterial, INT* NumPasses) = 0;
	virtual void SetStencilOp(ECompareFunction Test, DWORD Ref, DWORD Mask, EStencilOp FailOp, EStencilOp ZFailOp,
	                          EStencilOp PassOp, DWORD WriteMask) = 0;
	virtual void SetPrecacheMode(EPrecacheMode PrecacheMode) = 0;
	virtual void SetZBias(INT ZBias) = 0;
	virtual INT SetVertexStreams(EVertexShader Shader, FVertexStream** Streams, INT NumStreams) = 0;
	virtual INT SetDynamicStream(EVertexShader Shader, FVertexStream* Stream) = 0;
	virtual INT SetIndexBuffer(FIndexBuffer* IndexBuffer, INT BaseVertexIndex) = 0;
	virtual INT SetDynamicIndexBuffer(FIndexBuffer* IndexBuffer, INT BaseVertexIndex) = 0;
	virtual void DrawPrimitive(EPrimitiveType PrimitiveType, INT FirstIndex, INT NumPrimitives, INT MinIndex,
	                           INT MaxIndex) = 0;
	// Software-renderer hints: no device here implements them.
	virtual void PixoSetHint(DWORD /*Hint*/) {}
	virtual void PixoResetHint(DWORD /*Hint*/) {}
	virtual FTexture* PixoCreateTexture(FRenderTarget* /*RenderTarget*/, UBOOL /*Flag*/) { return nullptr; }
	// The base lends nothing and draws nothing.
	virtual INT LockDynBuffer(BYTE** OutBuffer, INT /*NumVertices*/, INT /*Stride*/, DWORD /*ComponentFlags*/)
	{
		*OutBuffer = nullptr;
		return 0;
	}
	virtual INT UnlockDynBuffer() { return 0; }
	virtual void DrawDynQuads(INT /*NumQuads*/) {}
	virtual void DrawQuads(INT /*FirstVertex*/, INT /*NumQuads*/) {}

protected:
	~FRenderInterface() = default;
};

// Component flags of LockDynBuffer, in the order the components lie.
enum EDynVertexFlags : DWORD
{
	DVF_Position = 0x1,
	DVF_Normal = 0x2,
	DVF_Diffuse = 0x4,
	DVF_Specular = 0x8,
	DVF_TexCoord0 = 0x10,
	DVF_TexCoord1 = 0x20,
};

/*-----------------------------------------------------------------------------
    The device.
-----------------------------------------------------------------------------*/

struct FRenderCaps
{
	INT TerrainLayersPerPass;
	INT TerrainMultiLayerPath;
	INT MergeTerrainBatches;
};

// Configuration (category "Client"), from the concrete device's ini
// section; no defaults in code. PrecacheRequested: set by a device that
// dropped its cached resources; the engine's frame drawing precaches the
// level and clears it. The Supports* capability flags are filled by the
// concrete device (OpenGLRenderer/README.md lists them). RenderDevicePad fills
// the class to its pointer alignment, as C++ does, so that a device's own
// rows start where C++ puts them.
#define ZR_URENDERDEVICE_MEMBERS(M)                                                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, HighDetailActors, 1, CPF_Config, "")                                                             \
	M(BOOL, BITFIELD, SuperHighDetailActors, 1, CPF_Config, "")                                                        \
	M(BOOL, BITFIELD, DetailTextures, 1, CPF_Config, "")                                                               \
	M(BOOL, BITFIELD, UseCompressedLightmaps, 1, CPF_Config, "")                                                       \
	M(BOOL, BITFIELD, UseStencil, 1, CPF_Config, "")                                                                   \
	M(BOOL, BITFIELD, Use16bit, 1, CPF_Config, "")                                                                     \
	M(BOOL, BITFIELD, Use16bitTextures, 1, CPF_Config, "")                                                             \
	M(BOOL, BITFIELD, LowQualityTerrain, 1, CPF_Config, "")                                                            \
	M(BOOL, BITFIELD, SkyboxHack, 1, CPF_Config, "")                                                                   \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, TerrainLOD, 1, CPF_Config, "")                                                                         \
	M(INT, UBOOL, PrecacheRequested, 1, CPF_Transient, "")                                                             \
	M(INT, UBOOL, SupportsCubemaps, 1, CPF_Transient, "")                                                              \
	M(INT, UBOOL, SupportsDecals, 1, CPF_Transient, "")                                                                \
	M(INT, UBOOL, SupportsShadowBitmaps, 1, CPF_Transient, "")                                                         \
	M(INT, UBOOL, SupportsIntroMovies, 1, CPF_Transient, "")                                                          \
	M(NATIVE, INT, RenderDevicePad, 1, 0, "")

class URenderDevice : public USubsystem
{
	DECLARE_CLASS(URenderDevice, USubsystem, CLASS_Abstract | CLASS_Config, Engine)

public:
	ZR_DECLARE_MEMBERS(ZR_URENDERDEVICE_MEMBERS)

	URenderDevice() {}
	void StaticConstructor();

	// The object system builds class defaults of every class, so nothing
	// here is pure; the bodies are what a device that draws nothing does.
	virtual UBOOL Init() { return 1; }
	virtual UBOOL SetRes(UViewport* /*Viewport*/, INT /*NewX*/, INT /*NewY*/, INT /*Fullscreen*/, INT /*ColorBytes*/ = 0,
	                     INT /*Unused*/ = 1)
	{
		return 1;
	}
	virtual void Exit(UViewport* /*Viewport*/) {}
	virtual void Flush(UViewport* /*Viewport*/) {}
	virtual void FlushResource(QWORD /*CacheId*/) {}
	virtual UBOOL ResourceCached(QWORD /*CacheId*/) { return 0; }
	virtual void UpdateGamma(UViewport* /*Viewport*/) {}
	virtual void RestoreGamma() {}
	UBOOL Exec(const TCHAR* /*Cmd*/, FOutputDevice& /*Ar*/) override { return 0; }
	virtual FRenderInterface* Lock(UViewport* /*Viewport*/, BYTE* /*HitData*/, INT* /*HitSize*/) { return nullptr; }
	virtual void Unlock(FRenderInterface* /*RI*/) {}
	virtual void Present(UViewport* /*Viewport*/) {}
	virtual void ReadPixels(UViewport* /*Viewport*/, FColor* /*Pixels*/, INT /*Flags*/ = 0) {}
	// The pixels of an off-screen target the device holds, top row first
	// (GetWidth() x GetHeight() of them); 0 when it holds none for it.
	virtual UBOOL ReadTargetPixels(FRenderTarget* /*Target*/, FColor* /*Pixels*/) { return 0; }
	virtual void SetEmulationMode(EHardwareEmulationMode /*Mode*/) {}
	virtual FRenderCaps* GetRenderCaps() { return nullptr; }
};
ZR_MEMBER_TABLE(URenderDevice, ZR_URENDERDEVICE_MEMBERS, ZR_NO_EVENTS)

/*-----------------------------------------------------------------------------
    What a render device asks of a viewport. The viewport class fills the
    table when it registers; until then (and in tests) whoever owns the
    viewports installs it. A device checks for null entries.
-----------------------------------------------------------------------------*/

struct FRenderViewportHooks
{
	// Size of the viewport's drawing area in pixels.
	INT (*GetSizeX)(UViewport* Viewport);
	INT (*GetSizeY)(UViewport* Viewport);
	// (Re)creates the window and the drawing context; blit flags 0x80 for an
	// OpenGL surface, plus 0x01 for full screen. True on success.
	UBOOL (*ResizeViewport)(UViewport* Viewport, DWORD BlitFlags, INT NewX, INT NewY, UBOOL Save);
	// Clears the viewport's pending-frame flag.
	void (*ClearPendingFrame)(UViewport* Viewport);
	// The viewport's client's brightness, contrast and gamma; false when
	// there is no client.
	UBOOL (*GetGamma)(UViewport* Viewport, FLOAT& Brightness, FLOAT& Contrast, FLOAT& Gamma);
	// The level time in seconds of the viewport's player's level, which
	// materials animate by; 0 without a level.
	FLOAT (*GetLevelTime)(UViewport* Viewport);
	// The viewport's current time, which animated textures choose their
	// frame by.
	DOUBLE (*GetCurrentTime)(UViewport* Viewport);
	// Whether the viewport's player asked to see materials without their
	// fallbacks (the "FALLBACKMATERIALS" toggle).
	UBOOL (*GetShowFallbackMaterials)(UViewport* Viewport);
};
extern FRenderViewportHooks GRenderViewportHooks;

/*-----------------------------------------------------------------------------
    Globals the render devices write.
-----------------------------------------------------------------------------*/

extern UBOOL GIsOpenGL;
// Set while the launcher's device test ("testrendev=") starts a device: a
// device that cannot start then logs why and answers 0 from Init instead
// of ending the program.
extern UBOOL GIsDetectingRenderDevice;
extern UBOOL GIsPixomatic;
extern UBOOL GIsOpenGLRevComps;
// A colour of a dynamic vertex stream (one the device does not reorder when
// it takes it) in the order the device reads: bytes A, B, G, R with
// GIsOpenGLRevComps, R, G, B, A with GIsOpenGL, else the colour's own
// B, G, R, A.
FColor appDeviceOrderColor(FColor C);
extern DWORD GGPUVendorID;
extern DWORD GGPUDeviceID;
// Distance of the near clipping plane; 10 at start.
extern FLOAT NEAR_CLIPPING_PLANE;
