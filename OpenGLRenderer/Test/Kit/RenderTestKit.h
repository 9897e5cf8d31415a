// Test kit of the render seam: a recording render interface, a counting
// decorator, a fake GL behind the device's platform seam, and viewport hooks
// for a test viewport. Meant for every test that draws.
#pragma once

#include "OpenGLDrv.h"
#include "TestSupport.h"

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ZrRenderTest
{
// 2-byte text to 8-bit, for messages.
using ZrTest::Narrow;

// The display tests' window size.
namespace DisplaySize
{
constexpr INT W = 640, H = 480;
}

// The texture environment sources as the recorded combiner calls give them.
namespace CombinerSources
{
constexpr INT T = GL_TEXTURE, P = GL_PREVIOUS_ARB, V = GL_PRIMARY_COLOR_ARB, K = GL_CONSTANT_ARB;
}

/*-----------------------------------------------------------------------------
    FRecordingRenderInterface: every call with its arguments, one line per
    call ("SetViewport(0,0,10,10)"). Stream and index contents are read at
    call time and kept beside the line.
-----------------------------------------------------------------------------*/

struct FRecordedCall
{
	std::string Text;
	std::vector<BYTE> Contents; // streams' or index buffer's bytes, in call order
};

class FRecordingRenderInterface : public FRenderInterface
{
public:
	std::vector<FRecordedCall> Calls;
	// What the lending calls answer.
	std::vector<BYTE> DynBuffer;

	std::vector<std::string> Lines() const;
	void Clear() { Calls.clear(); }

	void PushState() override;
	void PopState() override;
	UBOOL SetRenderTarget(FRenderTarget* RenderTarget) override;
	void SetViewport(INT X, INT Y, INT Width, INT Height) override;
	void Clear(UBOOL UseColor, FColor Color, UBOOL UseDepth, FLOAT Depth, UBOOL UseStencil, DWORD Stencil) override;
	void PushHit(const BYTE* Data, INT Count) override;
	void PopHit(INT Count, UBOOL Force) override;
	void SetCullMode(ECullMode CullMode) override;
	void SetAmbientLight(FColor Color) override;
	void EnableLighting(UBOOL UseDynamic, UBOOL UseStatic, UBOOL Modulate2X, FBaseTexture* Lightmap,
	                    UBOOL LightingOnly, FSphere LitSphere) override;
	void SetLight(INT LightIndex, FDynamicLight* Light, FLOAT Scale) override;
	void SetNPatchTesselation(FLOAT Tesselation) override;
	void SetDistanceFog(UBOOL Enable, FLOAT FogStart, FLOAT FogEnd, FColor Color) override;
	void SetGlobalColor(FColor Color) override;
	void SetTransform(ETransformType Type, const FMatrix& Matrix) override;
	void SetMaterial(UMaterial* Material, FString* ErrorString, UMaterial** ErrorMaterial, INT* NumPasses) override;
	void SetStencilOp(ECompareFunction Test, DWORD Ref, DWORD Mask, EStencilOp FailOp, EStencilOp ZFailOp,
	                  EStencilOp PassOp, DWORD WriteMask) override;
	void SetPrecacheMode(EPrecacheMode PrecacheMode) override;
	void SetZBias(INT ZBias) override;
	INT SetVertexStreams(EVertexShader Shader, FVertexStream** Streams, INT NumStreams) override;
	INT SetDynamicStream(EVertexShader Shader, FVertexStream* Stream) override;
	INT SetIndexBuffer(FIndexBuffer* IndexBuffer, INT BaseVertexIndex) override;
	INT SetDynamicIndexBuffer(FIndexBuffer* IndexBuffer, INT BaseVertexIndex) override;
	void DrawPrimitive(EPrimitiveType PrimitiveType, INT FirstIndex, INT NumPrimitives, INT MinIndex,
	                   INT MaxIndex) override;
	INT LockDynBuffer(BYTE** OutBuffer, INT NumVertices, INT Stride, DWORD ComponentFlags) override;
	INT UnlockDynBuffer() override;
	void DrawDynQuads(INT NumQuads) override;
	void DrawQuads(INT FirstVertex, INT NumQuads) override;

private:
	void Add(std::string Text, std::vector<BYTE> Contents = {});
};

/*-----------------------------------------------------------------------------
    FCountingRenderInterface: counts calls by operation name and forwards
    each to the inner interface.
-----------------------------------------------------------------------------*/

class FCountingRenderInterface : public FRenderInterface
{
public:
	FRenderInterface& Inner;
	std::map<std::string, INT> Counts;

	explicit FCountingRenderInterface(FRenderInterface& InInner) : Inner(InInner) {}
	INT Count(const std::string& Name) const
	{
		auto It = Counts.find(Name);
		return It == Counts.end() ? 0 : It->second;
	}

	void PushState() override { Counts["PushState"]++, Inner.PushState(); }
	void PopState() override { Counts["PopState"]++, Inner.PopState(); }
	UBOOL SetRenderTarget(FRenderTarget* R) override { return Counts["SetRenderTarget"]++, Inner.SetRenderTarget(R); }
	void SetViewport(INT X, INT Y, INT W, INT H) override { Counts["SetViewport"]++, Inner.SetViewport(X, Y, W, H); }
	void Clear(UBOOL UC, FColor C, UBOOL UD, FLOAT D, UBOOL US, DWORD S) override
	{
		Counts["Clear"]++, Inner.Clear(UC, C, UD, D, US, S);
	}
	void PushHit(const BYTE* D, INT N) override { Counts["PushHit"]++, Inner.PushHit(D, N); }
	void PopHit(INT N, UBOOL F) override { Counts["PopHit"]++, Inner.PopHit(N, F); }
	void SetCullMode(ECullMode M) override { Counts["SetCullMode"]++, Inner.SetCullMode(M); }
	void SetAmbientLight(FColor C) override { Counts["SetAmbientLight"]++, Inner.SetAmbientLight(C); }
	void EnableLighting(UBOOL A, UBOOL B, UBOOL C, FBaseTexture* L, UBOOL O, FSphere S) override
	{
		Counts["EnableLighting"]++, Inner.EnableLighting(A, B, C, L, O, S);
	}
	void SetLight(INT I, FDynamicLight* L, FLOAT S) override { Counts["SetLight"]++, Inner.SetLight(I, L, S); }
	void SetNPatchTesselation(FLOAT T) override { Counts["SetNPatchTesselation"]++, Inner.SetNPatchTesselation(T); }
	void SetDistanceFog(UBOOL E, FLOAT S, FLOAT F, FColor C) override
	{
		Counts["SetDistanceFog"]++, Inner.SetDistanceFog(E, S, F, C);
	}
	void SetGlobalColor(FColor C) override { Counts["SetGlobalColor"]++, Inner.SetGlobalColor(C); }
	void SetTransform(ETransformType T, const FMatrix& M) override { Counts["SetTransform"]++, Inner.SetTransform(T, M); }
	void SetMaterial(UMaterial* M, FString* E, UMaterial** EM, INT* P) override
	{
		Counts["SetMaterial"]++, Inner.SetMaterial(M, E, EM, P);
	}
	void SetStencilOp(ECompareFunction T, DWORD R, DWORD M, EStencilOp F, EStencilOp Z, EStencilOp P, DWORD W) override
	{
		Counts["SetStencilOp"]++, Inner.SetStencilOp(T, R, M, F, Z, P, W);
	}
	void SetPrecacheMode(EPrecacheMode M) override { Counts["SetPrecacheMode"]++, Inner.SetPrecacheMode(M); }
	void SetZBias(INT B) override { Counts["SetZBias"]++, Inner.SetZBias(B); }
	INT SetVertexStreams(EVertexShader S, FVertexStream** V, INT N) override
	{
		return Counts["SetVertexStreams"]++, Inner.SetVertexStreams(S, V, N);
	}
	INT SetDynamicStream(EVertexShader S, FVertexStream* V) override
	{
		return Counts["SetDynamicStream"]++, Inner.SetDynamicStream(S, V);
	}
	INT SetIndexBuffer(FIndexBuffer* I, INT B) override { return Counts["SetIndexBuffer"]++, Inner.SetIndexBuffer(I, B); }
	INT SetDynamicIndexBuffer(FIndexBuffer* I, INT B) override
	{
		return Counts["SetDynamicIndexBuffer"]++, Inner.SetDynamicIndexBuffer(I, B);
	}
	void DrawPrimitive(EPrimitiveType T, INT F, INT N, INT Mn, INT Mx) override
	{
		Counts["DrawPrimitive"]++, Inner.DrawPrimitive(T, F, N, Mn, Mx);
	}
	void PixoSetHint(DWORD H) override { Counts["PixoSetHint"]++, Inner.PixoSetHint(H); }
	void PixoResetHint(DWORD H) override { Counts["PixoResetHint"]++, Inner.PixoResetHint(H); }
	FTexture* PixoCreateTexture(FRenderTarget* R, UBOOL F) override
	{
		return Counts["PixoCreateTexture"]++, Inner.PixoCreateTexture(R, F);
	}
	INT LockDynBuffer(BYTE** O, INT N, INT S, DWORD F) override
	{
		return Counts["LockDynBuffer"]++, Inner.LockDynBuffer(O, N, S, F);
	}
	INT UnlockDynBuffer() override { return Counts["UnlockDynBuffer"]++, Inner.UnlockDynBuffer(); }
	void DrawDynQuads(INT N) override { Counts["DrawDynQuads"]++, Inner.DrawDynQuads(N); }
	void DrawQuads(INT F, INT N) override { Counts["DrawQuads"]++, Inner.DrawQuads(F, N); }
};

/*-----------------------------------------------------------------------------
    FFakeGL: installs itself as the device's platform. Every entry point
    the device calls is a recording stub ("glViewport(0,0,640,480)"); other
    names resolve to a stub that does nothing, names in Missing to null.
    Extensions and glGet answers are chosen by the test.
-----------------------------------------------------------------------------*/

class FFakeGL
{
public:
	std::vector<std::string> Calls;
	std::vector<std::string> SdlCalls;
	std::map<std::string, INT> Lookups;
	std::set<std::string> Missing;
	std::string Extensions = "GL_EXT_bgra GL_ARB_multitexture GL_ARB_texture_cube_map GL_ARB_vertex_buffer_object "
	                         "GL_EXT_framebuffer_object GL_EXT_packed_depth_stencil";
	// What glCheckFramebufferStatusEXT answers, and the framebuffer bound.
	GLenum FramebufferStatus = GL_FRAMEBUFFER_COMPLETE_EXT;
	GLuint BoundFramebuffer = 0;
	GLint PackRowLength = 0;
	// Takes framebuffer objects out of the extensions (a device without
	// render targets).
	void WithholdFramebuffers()
	{
		for (const char* Name : {" GL_EXT_framebuffer_object", " GL_EXT_packed_depth_stencil"})
			if (const size_t At = Extensions.find(Name); At != std::string::npos)
				Extensions.erase(At, std::strlen(Name));
	}
	std::string Vendor = "Fake", Renderer = "Fake Renderer", Version = "1.3 Fake";
	std::map<GLenum, GLint> Integers;
	std::map<GLenum, GLfloat> Floats;
	std::vector<std::vector<_WORD>> GammaRamps;
	INT Swaps = 0;
	INT VideoModeBpp = 32;
	// The bytes of each glTexImage2D (GL_BGRA bytes) and
	// glCompressedTexImage2DARB call in order, empty for no data.
	std::vector<std::vector<BYTE>> Images;
	// Buffer objects' storage, by name.
	std::map<GLuint, std::vector<BYTE>> Buffers;
	GLuint BoundArrayBuffer = 0, BoundElementBuffer = 0, NextName = 1;

	FFakeGL();
	~FFakeGL();
	FFakeGL(const FFakeGL&) = delete;
	FFakeGL& operator=(const FFakeGL&) = delete;

	static FFakeGL* Current();
	void Record(std::string Call) { Calls.push_back(std::move(Call)); }
	// The recorded calls that begin with Prefix.
	std::vector<std::string> CallsStarting(const std::string& Prefix) const;

private:
	FOpenGLPlatform Saved;
};

// Installs viewport hooks that describe a test viewport of SizeX × SizeY
// (any non-null UViewport* stands for it) and records resize requests.
struct FTestViewportHooks
{
	static INT SizeX, SizeY;
	static FLOAT Brightness, Contrast, Gamma;
	static std::vector<std::string> Resizes;
	// Called on ResizeViewport; answers its result. Null: succeed.
	static UBOOL (*OnResize)(DWORD BlitFlags, INT NewX, INT NewY);

	FTestViewportHooks(INT InSizeX = 640, INT InSizeY = 480);
	~FTestViewportHooks();

private:
	FRenderViewportHooks Saved;
};

// A stand-in viewport pointer for the hooks above (never dereferenced).
UViewport* TestViewport();

// Brings the object system up once and registers the Engine and OpenGLDrv
// classes.
void EnsureRenderObjects();
// A fresh device object with the given options (the class defaults are
// zero: there is no ini in these tests).
UOpenGLRenderDevice* NewDevice();

// A texture of W x H RGBA8 texels (row-major, B, G, R, A), one mip, in the
// transient package.
UTexture* MakeKitTexture(INT W, INT H, const std::vector<FColor>& Texels);
// W x H texels of one colour.
UTexture* SolidKitTexture(INT W, INT H, FColor Color);

// Test resources.
class FTestVertexStream final : public FVertexStream
{
public:
	QWORD CacheId = MakeCacheID(CID_VertexStream);
	INT Revision = 1;
	INT Stride = 24;
	INT Size = 0;
	UBOOL Dynamic = 0;
	std::vector<FVertexComponent> Components{FVertexComponent(CT_Float3, FVF_Position)};
	std::vector<BYTE> Bytes;

	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return Revision; }
	INT GetStride() override { return Stride; }
	INT GetSize() override { return Size; }
	UBOOL HintDynamic() override { return Dynamic; }
	INT GetComponents(FVertexComponent* Out) override;
	void GetStreamData(void* Dest) override;
	void GetRawStreamData(void** Dest, INT) override { *Dest = nullptr; }
};

class FTestIndexBuffer : public FIndexBuffer
{
public:
	QWORD CacheId = MakeCacheID(CID_IndexBuffer);
	INT Revision = 1;
	std::vector<_WORD> Indices;

	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return Revision; }
	INT GetSize() override { return INT(Indices.size() * sizeof(_WORD)); }
	void GetContents(void* Data) override
	{
		if (!Indices.empty())
			appMemcpy(Data, Indices.data(), Indices.size() * sizeof(_WORD));
	}
	INT GetIndexSize() override { return sizeof(_WORD); }
};
} // namespace ZrRenderTest
