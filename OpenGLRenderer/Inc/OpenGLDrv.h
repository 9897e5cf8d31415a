// The OpenGL render device (package "OpenGLDrv"): GL bound at run time
// through SDL, the resource cache, the vertex-stream and index-buffer kinds
// and the render interface with its saved-state stack.
//
// GL is never linked: every call goes through a pointer that the device
// binds by name (FindProcs). The GL headers supply only types, tokens and
// the declared signatures the pointers take their types from.
#pragma once

#include "Engine.h"

#define GL_GLEXT_LEGACY 1
#include <GL/gl.h>
#undef GL_GLEXT_LEGACY
#include <GL/glext.h>

class UOpenGLRenderDevice;
class FOpenGLRenderInterface;

/*-----------------------------------------------------------------------------
    The platform seam: what the device asks of SDL. SDL by default; tests
    install a fake GL here.
-----------------------------------------------------------------------------*/

struct FOpenGLPlatform
{
	void* (*GetProcAddress)(const char* Name);
	// 0 on success.
	int (*LoadLibrary)(const char* Path);
	const char* (*GetError)();
	// An SDL_GLattr and its value.
	int (*SetAttribute)(int Attribute, int Value);
	void (*SwapBuffers)();
	// 0 on success.
	int (*SetGammaRamp)(const _WORD* Red, const _WORD* Green, const _WORD* Blue);
	// The bits per pixel SDL would give the mode, 0 when none.
	int (*VideoModeOK)(int Width, int Height, int Bpp, DWORD Flags);
};

// The seam in use; starts as the SDL one.
FOpenGLPlatform& appOpenGLPlatform();
// The SDL seam (to put it back).
const FOpenGLPlatform& appOpenGLSDLPlatform();

// Registers the package's native classes (each once).
void RegisterOpenGLDrvClasses();
const FNativePackageInfo& appOpenGLDrvPackageInfo();
// The script classes of the package, super classes first: X(Class,
// SuperClass). The content builder writes them into OpenGLDrv.q from
// their tables; the loader checks the loaded classes against the tables.
#define ZR_OPENGLDRV_SCRIPT_CLASSES(X) X(UOpenGLRenderDevice, URenderDevice)
const FMemberTableInfo* appOpenGLDrvMemberTables(INT& Count);

/*-----------------------------------------------------------------------------
    Entry points and extension groups.
-----------------------------------------------------------------------------*/

typedef void(APIENTRYP FGLSwapIntervalProc)(int Interval);
typedef int(APIENTRYP FGLGetSwapIntervalProc)();
typedef void*(APIENTRYP FGLXAllocateMemoryProc)(GLsizei Size, GLfloat ReadFreq, GLfloat WriteFreq, GLfloat Priority);
typedef void(APIENTRYP FGLXFreeMemoryProc)(void* Pointer);

// Extension groups in binding order: X(extension name).
#define ZR_GL_GROUPS(X)                                                                                                \
	X(GL)                                                                                                              \
	X(GL_EXT_bgra)                                                                                                     \
	X(GL_ARB_texture_compression)                                                                                      \
	X(GL_EXT_texture_compression_s3tc)                                                                                 \
	X(GL_ARB_texture_cube_map)                                                                                         \
	X(GL_ARB_texture_env_combine)                                                                                      \
	X(GL_NV_texture_env_combine4)                                                                                      \
	X(GL_ATIX_texture_env_combine3)                                                                                    \
	X(GL_ATI_texture_env_combine3)                                                                                     \
	X(GL_ARB_texture_env_crossbar)                                                                                     \
	X(GL_EXT_texture_lod_bias)                                                                                         \
	X(GL_ARB_multitexture)                                                                                             \
	X(GL_ATI_vertex_array_object)                                                                                      \
	X(GL_ATI_element_array)                                                                                            \
	X(GL_ATI_map_object_buffer)                                                                                        \
	X(GL_NV_vertex_array_range)                                                                                        \
	X(GL_NV_vertex_array_range2)                                                                                       \
	X(GL_APPLE_vertex_array_range)                                                                                     \
	X(GL_APPLE_vertex_array_object)                                                                                    \
	X(GL_ATI_array_rev_comps_in_4_bytes)                                                                               \
	X(GL_ARB_multisample)                                                                                              \
	X(GL_NV_multisample_filter_hint)                                                                                   \
	X(GL_EXT_texture_filter_anisotropic)                                                                               \
	X(WGL_EXT_swap_control)                                                                                            \
	X(GL_ARB_vertex_buffer_object)                                                                                     \
	X(GL_EXT_framebuffer_object)                                                                                       \
	X(GL_EXT_packed_depth_stencil)

// Extension entry points: X(group, name, pointer type).
#define ZR_GL_EXT_PROCS(X)                                                                                             \
	X(GL_EXT_bgra, glDrawRangeElements, PFNGLDRAWRANGEELEMENTSPROC)                                                    \
	X(GL_ARB_texture_compression, glCompressedTexSubImage2DARB, PFNGLCOMPRESSEDTEXSUBIMAGE2DARBPROC)                   \
	X(GL_ARB_texture_compression, glCompressedTexImage2DARB, PFNGLCOMPRESSEDTEXIMAGE2DARBPROC)                         \
	X(GL_ARB_multitexture, glMultiTexCoord1fARB, PFNGLMULTITEXCOORD1FARBPROC)                                          \
	X(GL_ARB_multitexture, glMultiTexCoord2fARB, PFNGLMULTITEXCOORD2FARBPROC)                                          \
	X(GL_ARB_multitexture, glMultiTexCoord3fARB, PFNGLMULTITEXCOORD3FARBPROC)                                          \
	X(GL_ARB_multitexture, glMultiTexCoord4fARB, PFNGLMULTITEXCOORD4FARBPROC)                                          \
	X(GL_ARB_multitexture, glMultiTexCoord1fvARB, PFNGLMULTITEXCOORD1FVARBPROC)                                        \
	X(GL_ARB_multitexture, glMultiTexCoord2fvARB, PFNGLMULTITEXCOORD2FVARBPROC)                                        \
	X(GL_ARB_multitexture, glMultiTexCoord3fvARB, PFNGLMULTITEXCOORD3FVARBPROC)                                        \
	X(GL_ARB_multitexture, glMultiTexCoord4fvARB, PFNGLMULTITEXCOORD4FVARBPROC)                                        \
	X(GL_ARB_multitexture, glActiveTextureARB, PFNGLACTIVETEXTUREARBPROC)                                              \
	X(GL_ARB_multitexture, glClientActiveTextureARB, PFNGLCLIENTACTIVETEXTUREARBPROC)                                  \
	X(GL_ATI_vertex_array_object, glNewObjectBufferATI, PFNGLNEWOBJECTBUFFERATIPROC)                                   \
	X(GL_ATI_vertex_array_object, glIsObjectBufferATI, PFNGLISOBJECTBUFFERATIPROC)                                     \
	X(GL_ATI_vertex_array_object, glUpdateObjectBufferATI, PFNGLUPDATEOBJECTBUFFERATIPROC)                             \
	X(GL_ATI_vertex_array_object, glGetObjectBufferfvATI, PFNGLGETOBJECTBUFFERFVATIPROC)                               \
	X(GL_ATI_vertex_array_object, glGetObjectBufferivATI, PFNGLGETOBJECTBUFFERIVATIPROC)                               \
	X(GL_ATI_vertex_array_object, glFreeObjectBufferATI, PFNGLFREEOBJECTBUFFERATIPROC)                                 \
	X(GL_ATI_vertex_array_object, glArrayObjectATI, PFNGLARRAYOBJECTATIPROC)                                           \
	X(GL_ATI_vertex_array_object, glGetArrayObjectfvATI, PFNGLGETARRAYOBJECTFVATIPROC)                                 \
	X(GL_ATI_vertex_array_object, glGetArrayObjectivATI, PFNGLGETARRAYOBJECTIVATIPROC)                                 \
	X(GL_ATI_element_array, glElementPointerATI, PFNGLELEMENTPOINTERATIPROC)                                           \
	X(GL_ATI_element_array, glDrawElementArrayATI, PFNGLDRAWELEMENTARRAYATIPROC)                                       \
	X(GL_ATI_element_array, glDrawRangeElementArrayATI, PFNGLDRAWRANGEELEMENTARRAYATIPROC)                             \
	X(GL_ATI_map_object_buffer, glMapObjectBufferATI, PFNGLMAPOBJECTBUFFERATIPROC)                                     \
	X(GL_ATI_map_object_buffer, glUnmapObjectBufferATI, PFNGLUNMAPOBJECTBUFFERATIPROC)                                 \
	X(GL_NV_vertex_array_range, glFlushVertexArrayRangeNV, PFNGLFLUSHVERTEXARRAYRANGENVPROC)                           \
	X(GL_NV_vertex_array_range, glVertexArrayRangeNV, PFNGLVERTEXARRAYRANGENVPROC)                                     \
	X(GL_NV_vertex_array_range, glXAllocateMemoryNV, FGLXAllocateMemoryProc)                                           \
	X(GL_NV_vertex_array_range, glXFreeMemoryNV, FGLXFreeMemoryProc)                                                   \
	X(GL_APPLE_vertex_array_range, glVertexArrayRangeAPPLE, PFNGLVERTEXARRAYRANGEAPPLEPROC)                            \
	X(GL_APPLE_vertex_array_range, glFlushVertexArrayRangeAPPLE, PFNGLFLUSHVERTEXARRAYRANGEAPPLEPROC)                  \
	X(GL_APPLE_vertex_array_range, glVertexArrayParameteriAPPLE, PFNGLVERTEXARRAYPARAMETERIAPPLEPROC)                  \
	X(GL_APPLE_vertex_array_range, glBindVertexArrayAPPLE, PFNGLBINDVERTEXARRAYAPPLEPROC)                              \
	X(GL_APPLE_vertex_array_range, glDeleteVertexArraysAPPLE, PFNGLDELETEVERTEXARRAYSAPPLEPROC)                        \
	X(GL_APPLE_vertex_array_range, glGenVertexArraysAPPLE, PFNGLGENVERTEXARRAYSAPPLEPROC)                              \
	X(GL_APPLE_vertex_array_range, glIsVertexArrayAPPLE, PFNGLISVERTEXARRAYAPPLEPROC)                                  \
	X(GL_ARB_multisample, glSampleCoverageARB, PFNGLSAMPLECOVERAGEARBPROC)                                             \
	X(WGL_EXT_swap_control, wglSwapIntervalEXT, FGLSwapIntervalProc)                                                   \
	X(WGL_EXT_swap_control, wglGetSwapIntervalEXT, FGLGetSwapIntervalProc)                                             \
	X(GL_ARB_vertex_buffer_object, glBindBufferARB, PFNGLBINDBUFFERARBPROC)                                            \
	X(GL_ARB_vertex_buffer_object, glDeleteBuffersARB, PFNGLDELETEBUFFERSARBPROC)                                      \
	X(GL_ARB_vertex_buffer_object, glGenBuffersARB, PFNGLGENBUFFERSARBPROC)                                            \
	X(GL_ARB_vertex_buffer_object, glIsBufferARB, PFNGLISBUFFERARBPROC)                                                \
	X(GL_ARB_vertex_buffer_object, glBufferDataARB, PFNGLBUFFERDATAARBPROC)                                            \
	X(GL_ARB_vertex_buffer_object, glBufferSubDataARB, PFNGLBUFFERSUBDATAARBPROC)                                      \
	X(GL_ARB_vertex_buffer_object, glGetBufferSubDataARB, PFNGLGETBUFFERSUBDATAARBPROC)                                \
	X(GL_ARB_vertex_buffer_object, glMapBufferARB, PFNGLMAPBUFFERARBPROC)                                              \
	X(GL_ARB_vertex_buffer_object, glUnmapBufferARB, PFNGLUNMAPBUFFERARBPROC)                                          \
	X(GL_ARB_vertex_buffer_object, glGetBufferParameterivARB, PFNGLGETBUFFERPARAMETERIVARBPROC)                        \
	X(GL_ARB_vertex_buffer_object, glGetBufferPointervARB, PFNGLGETBUFFERPOINTERVARBPROC)                              \
	X(GL_EXT_framebuffer_object, glGenFramebuffersEXT, PFNGLGENFRAMEBUFFERSEXTPROC)                                    \
	X(GL_EXT_framebuffer_object, glDeleteFramebuffersEXT, PFNGLDELETEFRAMEBUFFERSEXTPROC)                              \
	X(GL_EXT_framebuffer_object, glBindFramebufferEXT, PFNGLBINDFRAMEBUFFEREXTPROC)                                    \
	X(GL_EXT_framebuffer_object, glFramebufferTexture2DEXT, PFNGLFRAMEBUFFERTEXTURE2DEXTPROC)                          \
	X(GL_EXT_framebuffer_object, glCheckFramebufferStatusEXT, PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC)                      \
	X(GL_EXT_framebuffer_object, glGenRenderbuffersEXT, PFNGLGENRENDERBUFFERSEXTPROC)                                  \
	X(GL_EXT_framebuffer_object, glDeleteRenderbuffersEXT, PFNGLDELETERENDERBUFFERSEXTPROC)                            \
	X(GL_EXT_framebuffer_object, glBindRenderbufferEXT, PFNGLBINDRENDERBUFFEREXTPROC)                                  \
	X(GL_EXT_framebuffer_object, glRenderbufferStorageEXT, PFNGLRENDERBUFFERSTORAGEEXTPROC)                            \
	X(GL_EXT_framebuffer_object, glFramebufferRenderbufferEXT, PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC)

// The number of OpenGL 1.1 entry points of the core group.
enum
{
	GL_CORE_PROC_COUNT = 336
};

/*-----------------------------------------------------------------------------
    Resource cache.
-----------------------------------------------------------------------------*/

class FOpenGLTexture;
class FOpenGLVertexStream;
class FOpenGLIndexBuffer;

enum
{
	OPENGL_RESOURCE_HASH_SIZE = 4096
};

// The bucket of a cache id: spreads sequential ids (whose low byte is the
// type byte) over all buckets.
inline DWORD appOpenGLResourceHash(QWORD CacheId)
{
	const DWORD L = static_cast<DWORD>(CacheId);
	return (L & 0xFFF) ^ (((L >> 4) & 0xFF0) + ((L >> 16) & 0xF));
}

class FOpenGLResource
{
public:
	UOpenGLRenderDevice* RenDev;
	QWORD CacheId;
	INT CachedRevision;
	INT HashIndex;
	FOpenGLResource* NextResource;
	FOpenGLResource* HashNext;
	INT LastFrameUsed;

	// Links itself at the head of the device's list and of its bucket.
	FOpenGLResource(UOpenGLRenderDevice* InRenDev, QWORD InCacheId);
	// Unlinks itself.
	virtual ~FOpenGLResource() noexcept(false);
	FOpenGLResource(const FOpenGLResource&) = delete;
	FOpenGLResource& operator=(const FOpenGLResource&) = delete;

	virtual FOpenGLTexture* GetTexture() { return nullptr; }
	virtual FOpenGLVertexStream* GetVertexStream() { return nullptr; }
	virtual FOpenGLIndexBuffer* GetIndexBuffer() { return nullptr; }
	virtual INT CalculateFootprint() { return 0; }
};

/*-----------------------------------------------------------------------------
    Textures: plain, compressed, cube maps and composites (atlases).
-----------------------------------------------------------------------------*/

class FOpenGLTexture : public FOpenGLResource
{
public:
	GLuint TextureName = 0;
	UBOOL IsCubemap = 0;
	UBOOL IsRenderTarget = 0;
	UBOOL IsCubemapFace = 0;
	INT CachedWidth = 0;
	INT CachedHeight = 0;
	INT CachedFirstMip = 0;
	INT CachedNumMips = 0;
	INT CachedFormat = 0;
	TArray<INT> ChildRevisions;
	// A render target's framebuffer object and its depth-stencil buffer.
	GLuint FramebufferName = 0;
	GLuint DepthStencilName = 0;

	using FOpenGLResource::FOpenGLResource;
	~FOpenGLTexture() noexcept(false) override;
	FOpenGLTexture* GetTexture() override { return this; }
	INT CalculateFootprint() override;

	// Uploads the source and records its revision.
	void Cache(FBaseTexture* Source);

private:
	void CacheComposite(FCompositeTexture* Composite, INT Width, INT Height, INT UploadFormat, UBOOL Recreate);
	// Uploads the mips of one 2D target (a plain texture or a cube face);
	// returns the number of levels uploaded.
	INT UploadMips(FTexture* Source, GLenum Target, INT FirstMip, INT NumMips, INT UploadFormat,
	               UBOOL ForceCompressed, UBOOL IsFace);
};

// Bytes per texel of a format in the footprint (DXT1 counts half a byte
// and is handled by the caller).
INT appOpenGLBytesPerTexel(INT Format);

/*-----------------------------------------------------------------------------
    Vertex streams and index buffers. Two kinds of each run on this host:
    client arrays in main memory and GL buffer objects.
-----------------------------------------------------------------------------*/

class FOpenGLVertexStream : public FOpenGLResource
{
public:
	INT CachedSize = 0;
	INT Tail = 0;
	UBOOL IsDynamicVB;

	FOpenGLVertexStream(UOpenGLRenderDevice* InRenDev, QWORD InCacheId, UBOOL InDynamic)
	    : FOpenGLResource(InRenDev, InCacheId), IsDynamicVB(InDynamic)
	{
	}
	FOpenGLVertexStream* GetVertexStream() override { return this; }
	INT CalculateFootprint() override { return CachedSize; }

	virtual void Cache(FVertexStream* SourceStream) = 0;
	// A pointer for client arrays, offset 0 for a bound buffer object.
	virtual const BYTE* GetVertexData() = 0;
	virtual INT IsVAR() { return 0; }
	virtual void Reallocate(INT NewSize) = 0;
	// Appends the source's vertices; returns the index of the first.
	virtual INT AddVertices(FVertexStream* SourceStream) = 0;
	// The buffer object to bind before addressing the data, 0 for none.
	virtual GLuint GetBufferName() { return 0; }
};

class FOpenGLVertexStreamARB_VA : public FOpenGLVertexStream
{
public:
	TArray<BYTE> Data;

	using FOpenGLVertexStream::FOpenGLVertexStream;
	void Cache(FVertexStream* SourceStream) override;
	const BYTE* GetVertexData() override { return Data.GetData(); }
	void Reallocate(INT NewSize) override;
	INT AddVertices(FVertexStream* SourceStream) override;
};

class FOpenGLVertexStreamARB_VBO : public FOpenGLVertexStream
{
public:
	GLuint BufferName = 0;
	UBOOL Allocated = 0;

	using FOpenGLVertexStream::FOpenGLVertexStream;
	~FOpenGLVertexStreamARB_VBO() noexcept(false) override;
	void Cache(FVertexStream* SourceStream) override;
	const BYTE* GetVertexData() override { return nullptr; }
	void Reallocate(INT NewSize) override;
	INT AddVertices(FVertexStream* SourceStream) override;
	GLuint GetBufferName() override { return BufferName; }
};

class FOpenGLIndexBuffer : public FOpenGLResource
{
public:
	INT CachedSize = 0;
	INT Tail = 0;
	UBOOL IsDynamicIB;

	FOpenGLIndexBuffer(UOpenGLRenderDevice* InRenDev, QWORD InCacheId, UBOOL InDynamic)
	    : FOpenGLResource(InRenDev, InCacheId), IsDynamicIB(InDynamic)
	{
	}
	FOpenGLIndexBuffer* GetIndexBuffer() override { return this; }
	INT CalculateFootprint() override { return CachedSize; }

	virtual const BYTE* GetIndexData() = 0;
	virtual void Cache(FIndexBuffer* SourceIndexBuffer) = 0;
	virtual void Reallocate(INT NewSize) = 0;
	// Appends the source's indices; returns the index of the first.
	virtual INT AddIndices(FIndexBuffer* SourceIndexBuffer) = 0;
	virtual GLuint GetBufferName() { return 0; }
};

class FOpenGLIndexBufferARB : public FOpenGLIndexBuffer
{
public:
	TArray<BYTE> Data;

	using FOpenGLIndexBuffer::FOpenGLIndexBuffer;
	const BYTE* GetIndexData() override { return Data.GetData(); }
	void Cache(FIndexBuffer* SourceIndexBuffer) override;
	void Reallocate(INT NewSize) override;
	INT AddIndices(FIndexBuffer* SourceIndexBuffer) override;
};

class FOpenGLIndexBufferARB_VBO : public FOpenGLIndexBuffer
{
public:
	GLuint BufferName = 0;

	using FOpenGLIndexBuffer::FOpenGLIndexBuffer;
	~FOpenGLIndexBufferARB_VBO() noexcept(false) override;
	const BYTE* GetIndexData() override { return nullptr; }
	void Cache(FIndexBuffer* SourceIndexBuffer) override;
	void Reallocate(INT NewSize) override;
	INT AddIndices(FIndexBuffer* SourceIndexBuffer) override;
	GLuint GetBufferName() override { return BufferName; }
};

// Rewrites the colour components of Count vertices of a stream into the
// byte order GL reads.
void appOpenGLReorderColors(BYTE* Data, INT Size, INT Stride, const FVertexComponent* Components, INT NumComponents);

// The device's quad index buffer: 5461 quads of six 16-bit indices.
class FQuadIndexBuffer final : public FIndexBuffer
{
public:
	enum
	{
		NumQuads = 5461,
		NumVertices = 21844,
	};
	QWORD CacheId;

	FQuadIndexBuffer() : CacheId(MakeCacheID(CID_IndexBuffer)) {}
	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return 1; }
	INT GetSize() override { return 0xFFFC; }
	void GetContents(void* Data) override;
	INT GetIndexSize() override { return sizeof(_WORD); }
};

// The vertices lent by LockDynBuffer.
class FDynVertStream final : public FVertexStream
{
public:
	QWORD CacheId;
	INT Revision = 1;
	INT Size = 0;
	INT Stride = 0;
	DWORD ComponentFlags = 0;
	TArray<BYTE> Data;

	FDynVertStream() : CacheId(MakeCacheID(CID_VertexStream)) {}
	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return Revision; }
	INT GetStride() override { return Stride; }
	INT GetSize() override { return Size; }
	INT GetComponents(FVertexComponent* Components) override;
	void GetStreamData(void* Dest) override;
	void GetRawStreamData(void** Dest, INT /*FirstVertex*/) override { *Dest = nullptr; }
};

class FOpenGLVertexShader
{
public:
	EVertexShader Type;
	FShaderDeclaration Declaration;
	UOpenGLRenderDevice* RenDev;
	FOpenGLVertexShader* NextVertexShader;

	// Links itself at the head of the device's list.
	FOpenGLVertexShader(UOpenGLRenderDevice* InRenDev, EVertexShader InType, const FShaderDeclaration& InDeclaration);
	virtual ~FOpenGLVertexShader();
	FOpenGLVertexShader(const FOpenGLVertexShader&) = delete;
	FOpenGLVertexShader& operator=(const FOpenGLVertexShader&) = delete;
};

class FOpenGLFixedVertexShader : public FOpenGLVertexShader
{
public:
	FOpenGLFixedVertexShader(UOpenGLRenderDevice* InRenDev, const FShaderDeclaration& InDeclaration)
	    : FOpenGLVertexShader(InRenDev, VS_FixedFunction, InDeclaration)
	{
	}
};

/*-----------------------------------------------------------------------------
    Material states: one per pass, each with up to eight texture stages (a
    complete texture-environment combiner set-up per unit).
-----------------------------------------------------------------------------*/

enum
{
	MAX_MATERIAL_PASSES = 8,
	MAX_TEXTURE_STAGES = 8,
	// Rounds of the fallback loop in SetMaterial before it gives up and
	// draws the default material.
	MAX_FALLBACK_ROUNDS = 8,
};

// One texture unit. GL enumerants are stored as their values.
struct FOpenGLMaterialStateStage
{
	FOpenGLTexture* Texture = nullptr;
	INT TextureAddressU = GL_CLAMP_TO_EDGE;
	INT TextureAddressV = GL_CLAMP_TO_EDGE;
	INT TextureAddressW = GL_CLAMP_TO_EDGE;
	FLOAT LODBias = -0.5f;
	INT ColorOp = GL_REPLACE;
	INT AlphaOp = GL_REPLACE;
	INT ColorSource2 = GL_PREVIOUS_ARB;
	INT ColorSource0 = GL_PREVIOUS_ARB;
	INT ColorSource1 = GL_PREVIOUS_ARB;
	INT AlphaSource2 = GL_PREVIOUS_ARB;
	INT AlphaSource0 = GL_PREVIOUS_ARB;
	INT AlphaSource1 = GL_PREVIOUS_ARB;
	INT ColorOperand2 = GL_SRC_COLOR;
	INT ColorOperand0 = GL_SRC_COLOR;
	INT ColorOperand1 = GL_SRC_COLOR;
	INT AlphaOperand2 = GL_SRC_ALPHA;
	INT AlphaOperand0 = GL_SRC_ALPHA;
	INT AlphaOperand1 = GL_SRC_ALPHA;
	UBOOL UseCombine4 = 0;
	FLOAT ColorScale = 1.0f;
	FLOAT AlphaScale = 1.0f;
	INT TexCoordIndex = 13;
	INT TexCoordCount = 0;
	UBOOL UseTexMatrix = 0;
	FMatrix TexMatrix = FMatrix::Identity;
	INT TexGenMode = 13;
	UBOOL TexCoordProjected = 0;
	UBOOL TexMatrixSet = 0;
};

// One rendering pass.
struct FOpenGLMaterialState
{
	UBOOL AlphaTest = 0;
	BYTE AlphaRef = 0;
	UBOOL ZTest = 1;
	UBOOL ZWrite = 1;
	UBOOL TwoSided = 0;
	INT FillMode = 2;
	FColor ConstantColor = FColor(0, 0, 0, 0);
	INT SrcBlend = GL_ONE;
	INT DstBlend = GL_ZERO;
	UBOOL OverrideFogColor = 0;
	FColor OverriddenFogColor = FColor(0, 0, 0, 0);
	UBOOL ModulateVertexLighting = 1;
	INT StagesUsed = 0;
	FOpenGLMaterialStateStage Stages[MAX_TEXTURE_STAGES];
	INT RefCount = 0;
};

// One face of the projector materials' facing cube map: each texel is the
// +Z component of its direction (ZrOpenGLProjector.cpp).
class FProjectorCubeMapFace : public FTexture
{
public:
	FVector Origin = FVector(0, 0, 0);
	FVector FirstEdge = FVector(0, 0, 0);
	FVector SecondEdge = FVector(0, 0, 0);
	INT Size = 0;

	QWORD GetCacheId() override { return 0; }
	INT GetRevision() override { return 1; }
	INT GetWidth() override { return Size; }
	INT GetHeight() override { return Size; }
	INT GetFirstMip() override { return 0; }
	INT GetNumMips() override { return 2; }
	INT GetFormat() override { return 5; }
	INT GetUClamp() override { return 1; }
	INT GetVClamp() override { return 1; }
	void* GetRawTextureData(INT) override { return nullptr; }
	void GetTextureData(INT MipIndex, void* Dest, INT DestStride, INT DestFormat, UBOOL Flag) override;
	void UnloadRawTextureData(INT) override {}
	UObject* GetUTexture() override { return nullptr; }
};
// The cube map a surface's eye-space normal looks up: bright where it
// faces the projector, black from the side and behind.
class FProjectorCubeMap : public FCubemap
{
public:
	FProjectorCubeMapFace Faces[6];
	INT Size;
	QWORD CacheId;
	INT Revision = 1;

	explicit FProjectorCubeMap(INT InSize);
	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return Revision; }
	INT GetWidth() override { return Size; }
	INT GetHeight() override { return Size; }
	INT GetFirstMip() override { return 0; }
	INT GetNumMips() override { return 2; }
	INT GetFormat() override { return 5; }
	INT GetUClamp() override { return 1; }
	INT GetVClamp() override { return 1; }
	FTexture* GetFace(INT Face) override;
};
// The one cube map of size 32 the projector materials bind, made on first
// use.
FProjectorCubeMap* appOpenGLProjectorCubeMap();

// What the modifiers wrapped around a material ask for.
struct FOpenGLModifierInfo
{
	UBOOL ModifyTextureTransforms = 0;
	UBOOL ModifyFramebufferBlending = 0;
	UBOOL ModifyColor = 0;
	UBOOL ModifyOpacity = 0;
	FMatrix TexMatrix = FMatrix::Identity;
	BYTE TexCoordSource = 0;
	BYTE TexCoordCount = 0;
	UBOOL TexCoordProjected = 0;
	BYTE FrameBufferBlending = 0;
	UBOOL ZWrite = 1;
	UBOOL ZTest = 1;
	UBOOL AlphaTest = 0;
	UBOOL TwoSided = 0;
	BYTE AlphaRef = 0;
	FColor Color = FColor(0, 0, 0, 0);
	UBOOL AlphaBlend = 0;
	UMaterial* BestFallbackPoint = nullptr;
	UMaterial* Opacity = nullptr;
	UBOOL OverrideTexModifier = 0;

	// Scales U and V of the texture matrix (a detail texture's scale).
	void SetDetailTextureScale(FLOAT Scale);
};

// One light slot of a saved state, filled by value so that committing needs
// no scene lights.
struct FOpenGLLightState
{
	UBOOL Enabled = 0;
	UBOOL IsSpot = 0;
	FLOAT Position[4] = {0, 0, 0, 0};
	FLOAT SpotDirection[4] = {0, 0, 0, 0};
	FLOAT Diffuse[4] = {0, 0, 0, 0};
	FLOAT SpotCutoff = 180.0f;
	FLOAT SpotExponent = 0;
	FLOAT ConstantAttenuation = 1.0f;
	FLOAT LinearAttenuation = 0;
	FLOAT QuadraticAttenuation = 0;
};

// v scaled by the inverse of its squared length.
FVector HackVector(const FVector& V);

// Sets a decoder's failure outputs: the text (unless the string already
// holds that very text) and the material, each when given. Returns 0.
UBOOL appOpenGLMaterialError(FString* ErrorString, UMaterial** ErrorMaterial, const FString& Text,
                             UMaterial* Material);

/*-----------------------------------------------------------------------------
    The render interface.
-----------------------------------------------------------------------------*/

enum
{
	MAX_STATESTACKDEPTH = 128
};

class FOpenGLRenderInterface final : public FRenderInterface
{
public:
	struct FOpenGLSavedState
	{
		INT ViewportX = 0, ViewportY = 0, ViewportWidth = 0, ViewportHeight = 0;
		INT ZBias = 0;
		FMatrix LocalToWorld = FMatrix::Identity;
		FMatrix WorldToCamera = FMatrix::Identity;
		FMatrix CameraToScreen = FMatrix::Identity;
		FOpenGLVertexShader* VertexShader = nullptr;
		FOpenGLVertexStream* Streams[MAX_VERTEX_STREAMS] = {};
		INT StreamStrides[MAX_VERTEX_STREAMS] = {};
		INT NumStreams = 0;
		FOpenGLIndexBuffer* IndexBuffer = nullptr;
		INT IndexBufferBase = 0;
		ECullMode CullMode = CM_None;
		UBOOL UseDynamicLighting = 0;
		UBOOL UseStaticLighting = 1;
		UBOOL LightingModulate2X = 0;
		UBOOL LightingOnly = 0;
		FOpenGLTexture* Lightmap = nullptr;
		FSphere LitSphere = FSphere(FVector(0, 0, 0), 0);
		FColor AmbientLightColor = FColor(0, 0, 0, 0);
		FOpenGLLightState Lights[8];
		UBOOL VertexStreamHasDiffuse = 1;
		// The bound streams' second (specular) colour stands in for the
		// missing first one: the vertices' own colours, which lighting
		// multiplies.
		UBOOL VertexStreamHasColors = 0;
		UBOOL FogEnabled = 0;
		FColor FogColor = FColor(0, 0, 0, 0);
		FLOAT FogStart = 0, FogEnd = 0;
		UBOOL ZWrite = 1;
		UBOOL ZTest = 1;
		UBOOL AlphaTest = 0;
		INT AlphaRef = 0;
		FOpenGLMaterialState* MaterialStates[8] = {};
		INT NumMaterialStates = 0;
		FOpenGLMaterialState* LastMaterialState = nullptr;
		// The render target drawn into; null for the screen.
		FOpenGLTexture* RenderTarget = nullptr;
	};

	UBOOL LightsChanged = 0;
	DWORD MatricesChanged = 0;
	UBOOL StreamsChanged = 0;
	// What the current colour sets while GL lighting is on: the emission
	// (the first vertex colour is light) or the ambient and diffuse
	// material (the vertices' own colours). The context starts with the
	// emission.
	UBOOL ColorMaterialIsVertexColor = 0;
	FOpenGLSavedState SavedStates[MAX_STATESTACKDEPTH];
	FOpenGLSavedState* CurrentState;
	FOpenGLMaterialState DefaultMaterialState;
	INT SavedStateIndex = 0;
	TArray<FOpenGLMaterialState*> MaterialStatePool;
	UOpenGLRenderDevice* RenDev;
	UViewport* LockedViewport = nullptr;
	EPrecacheMode PrecacheMode = PRECACHE_All;
	// The render target ReadPixels reads for ReadTargetViewport: the one
	// its last frame was still drawing into when it ended.
	FOpenGLTexture* ReadTarget = nullptr;
	UViewport* ReadTargetViewport = nullptr;

	explicit FOpenGLRenderInterface(UOpenGLRenderDevice* InRenDev);
	~FOpenGLRenderInterface();
	FOpenGLRenderInterface(const FOpenGLRenderInterface&) = delete;
	FOpenGLRenderInterface& operator=(const FOpenGLRenderInterface&) = delete;

	void PushState() override;
	void PopState() override;
	UBOOL SetRenderTarget(FRenderTarget* RenderTarget) override;
	void SetViewport(INT X, INT Y, INT Width, INT Height) override;
	void Clear(UBOOL UseColor, FColor Color, UBOOL UseDepth, FLOAT Depth, UBOOL UseStencil, DWORD Stencil) override;
	void PushHit(const BYTE* /*Data*/, INT /*Count*/) override {}
	void PopHit(INT /*Count*/, UBOOL /*Force*/) override {}
	void SetCullMode(ECullMode CullMode) override;
	void SetAmbientLight(FColor Color) override;
	void EnableLighting(UBOOL UseDynamic, UBOOL UseStatic, UBOOL Modulate2X, FBaseTexture* Lightmap,
	                    UBOOL LightingOnly, FSphere LitSphere) override;
	void SetLight(INT LightIndex, FDynamicLight* Light, FLOAT Scale) override;
	void SetNPatchTesselation(FLOAT /*Tesselation*/) override {}
	void SetDistanceFog(UBOOL Enable, FLOAT FogStart, FLOAT FogEnd, FColor Color) override;
	void SetGlobalColor(FColor Color) override;
	void SetTransform(ETransformType Type, const FMatrix& Matrix) override;
	void SetMaterial(UMaterial* Material, FString* ErrorString, UMaterial** ErrorMaterial, INT* NumPasses) override;
	void SetStencilOp(ECompareFunction, DWORD, DWORD, EStencilOp, EStencilOp, EStencilOp, DWORD) override {}
	void SetPrecacheMode(EPrecacheMode InPrecacheMode) override { PrecacheMode = InPrecacheMode; }
	void SetZBias(INT ZBias) override;
	INT SetVertexStreams(EVertexShader Shader, FVertexStream** Streams, INT NumStreams) override;
	INT SetDynamicStream(EVertexShader Shader, FVertexStream* Stream) override;
	INT SetIndexBuffer(FIndexBuffer* IndexBuffer, INT BaseVertexIndex) override;
	INT SetDynamicIndexBuffer(FIndexBuffer* IndexBuffer, INT BaseVertexIndex) override;
	void DrawPrimitive(EPrimitiveType PrimitiveType, INT FirstIndex, INT NumPrimitives, INT MinIndex,
	                   INT MaxIndex) override;
	INT LockDynBuffer(BYTE** OutBuffer, INT NumVertices, INT Stride, DWORD ComponentFlags) override;
	INT QuadsInBoundStream(INT FirstVertex, INT NumQuads);
	INT UnlockDynBuffer() override;
	void DrawDynQuads(INT NumQuads) override;
	void DrawQuads(INT FirstVertex, INT NumQuads) override;

	void Locked(UViewport* Viewport, BYTE* HitData, INT* HitSize);
	void Unlocked();
	void CommitLights();
	void CommitMatrices();
	void CommitStreams(INT FirstIndex, INT Pass);
	// GL's colour material for a lit draw of the committed streams.
	void CommitColorMaterial(const FOpenGLSavedState& S);
	// Sends one pass to GL (nothing when it is the pass sent last).
	void SetMaterialBlending(FOpenGLMaterialState* MaterialState);

	// The material at the bottom of Material's modifier chain when it is of
	// the kind (bit and class), else null; fills Info from the chain.
	UMaterial* CheckMaterialKind(UMaterial* Material, DWORD KindBit, UClass* Class, FOpenGLModifierInfo* Info,
	                             UBOOL UseFallback);
	template <class T>
	T* CheckMaterial(UMaterial* Material, DWORD KindBit, FOpenGLModifierInfo* Info, UBOOL UseFallback)
	{
		return static_cast<T*>(CheckMaterialKind(Material, KindBit, T::StaticClass(), Info, UseFallback));
	}
	// Writes the final-blend settings into the first pass.
	void ApplyFinalBlend(FOpenGLModifierInfo* Info);
	// Writes the texture-modifier settings into a stage; false (with the
	// error set) for a coordinate source the device does not know.
	UBOOL ApplyTexModifier(FOpenGLMaterialStateStage& Stage, FOpenGLModifierInfo* Info);

	// The decoders: each fills the passes of the current state.
	UBOOL SetShaderMaterial(UShader* Shader, FOpenGLModifierInfo Info, FString* ErrorString,
	                        UMaterial** ErrorMaterial);
	UBOOL SetSimpleMaterial(UMaterial* Material, FOpenGLModifierInfo Info, FString* ErrorString,
	                        UMaterial** ErrorMaterial);
	void SetLightingOnlyMaterial();
	UBOOL SetParticleMaterial(UParticleMaterial* Material, FOpenGLModifierInfo Info, FString* ErrorString,
	                          UMaterial** ErrorMaterial);
	UBOOL SetTerrainMaterial(UTerrainMaterial* Material, FOpenGLModifierInfo Info, FString* ErrorString,
	                         UMaterial** ErrorMaterial);
	UBOOL SetProjectorMaterial(UProjectorMaterial* Material, FOpenGLModifierInfo Info, FString* ErrorString,
	                           UMaterial** ErrorMaterial);

	// The stage builders, appending to pass Pass which has Stages stages.
	void SetShaderBitmap(FOpenGLMaterialStateStage& Stage, UBitmapMaterial* Bitmap);
	UBOOL HandleCombinedMaterial(UMaterial* Material, INT& Pass, INT& Stages, FOpenGLModifierInfo Info,
	                             UBOOL InvertAlpha, FString* ErrorString, UMaterial** ErrorMaterial);
	void HandleDetail(UBitmapMaterial* Detail, INT& Pass, INT& Stages, FOpenGLModifierInfo Info, UBOOL NoNewPass);
	void HandleSpecular_SP(FOpenGLMaterialStateStage& Stage, UBitmapMaterial* Specular, UBOOL HasMask,
	                       UBOOL MaskIsConstant, UBOOL Modulate2X);
	void HandleLighting_MP(FOpenGLMaterialStateStage& Stage, FOpenGLTexture* Lightmap, UBOOL VertexLit);

	// Closes pass Pass with Stages stages and opens the next one (Pass + 1,
	// 0 stages); null when all passes are taken.
	FOpenGLMaterialState* NewPass(INT& Pass, INT& Stages);
	// The level time materials animate by, and the viewport's time.
	FLOAT MaterialTime();
	DOUBLE ViewportTime();
	// The light-map stage of a pass.
	void LightmapStage(FOpenGLMaterialStateStage& Stage);
	// The device's texture for a render texture, created and uploaded as
	// needed and stamped with the frame; null for none.
	FOpenGLTexture* CacheTexture(FBaseTexture* Texture);
	// Binds a texture on the active unit (the blank texture for none).
	void SetTexture(FOpenGLTexture* Texture);
	// The device's framebuffer object for a render target, made (again on a
	// size or revision change) as needed; null when the device cannot draw
	// into it.
	FOpenGLTexture* CacheRenderTarget(FRenderTarget* Target);
	// Sends drawing to a target's framebuffer object (null: the screen).
	void BindRenderTarget(FOpenGLTexture* Target);

private:
	// Sends the depth bias without storing it.
	void SendZBias(INT ZBias);
	// A material state from the pool, or a new one.
	FOpenGLMaterialState* AllocateMaterialState();
	// Drops one count; a state that reaches 0 goes back to the pool.
	void ReleaseMaterialState(FOpenGLMaterialState* State);
	// Releases the material states a saved state holds.
	void ReleaseMaterialStates(FOpenGLSavedState& State);
	// Replaces the current passes by one fresh default pass.
	void ResetPasses();
	// One decode of Material into the current passes; false on failure.
	UBOOL DecodeMaterial(UMaterial* Material, UBOOL UseFallback, FOpenGLModifierInfo& Info, FString* ErrorString,
	                     UMaterial** ErrorMaterial);
	// The vertices dynamic draws may take, one dynamic draw at a time.
	INT DynQuadsGranted = 0;
	// Set by a stage builder that met data the device cannot draw (an
	// unknown coordinate source); the decode then fails with the text.
	UBOOL DecodeFailed = 0;
	FString DecodeFailure;
	// How deep HandleCombinedMaterial is in nested combiners.
	INT CombineDepth = 0;
};

/*-----------------------------------------------------------------------------
    The device.
-----------------------------------------------------------------------------*/

// Configuration (category "Options"), section OpenGLDrv.OpenGLRenderDevice;
// then what is built with the device (the class defaults included), which
// script never reads. ResourceHash: OPENGL_RESOURCE_HASH_SIZE buckets on the
// heap. TextureUnitStates: the combiner values last sent to each texture
// unit. StageCallsSent, StageCallsSuppressed: GL state calls
// SetMaterialBlending sent and those it left out because the unit already
// had the value (for the benchmarks).
#define ZR_UOPENGLRENDERDEVICE_MEMBERS(M)                                                                              \
	M(FLOAT, FLOAT, DetailTexMipBias, 1, CPF_Config, "")                                                               \
	M(INT, INT, MaxTextureUnits, 1, CPF_Config, "")                                                                    \
	M(INT, INT, AppleVA, 1, CPF_Config, "")                                                                            \
	M(INT, INT, VARSize, 1, CPF_Config, "")                                                                            \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, UseTrilinear, 1, CPF_Config, "")                                                                 \
	M(BOOL, BITFIELD, UseVBO, 1, CPF_Config, "")                                                                       \
	M(BOOL, BITFIELD, UseVSync, 1, CPF_Config, "")                                                                     \
	M(BOOL, BITFIELD, ReduceMouseLag, 1, CPF_Config, "")                                                               \
	M(BOOL, BITFIELD, ForceCompression, 1, CPF_Config, "")                                                             \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, DesiredRefreshRate, 1, CPF_Config, "")                                                                 \
	M(INT, INT, MultisampleBuffers, 1, CPF_Config, "")                                                                 \
	M(INT, INT, MultisampleSamples, 1, CPF_Config, "")                                                                 \
	M(INT, INT, MultisampleHint, 1, CPF_Config, "")                                                                    \
	M(FLOAT, FLOAT, LevelOfAnisotropy, 1, CPF_Config, "")                                                              \
	M(NATIVE, FOpenGLRenderInterface*, RenderInterface, 1, 0, "")                                                      \
	M(NATIVE, FOpenGLResource*, ResourceList, 1, 0, "")                                                                \
	M(NATIVE, FOpenGLResource**, ResourceHash, 1, 0, "")                                                               \
	M(NATIVE, FOpenGLVertexShader*, VertexShaders, 1, 0, "")                                                           \
	M(NATIVE, FOpenGLVertexStream*, DynamicStream, 1, 0, "")                                                           \
	M(NATIVE, FOpenGLIndexBuffer*, DynamicIndices, 1, 0, "")                                                           \
	M(NATIVE, FQuadIndexBuffer*, QuadIndexBuffer, 1, 0, "")                                                            \
	M(NATIVE, FDynVertStream*, DynamicVertices, 1, 0, "")                                                              \
	M(NATIVE, UViewport*, LockedViewport, 1, 0, "")                                                                    \
	M(NATIVE, INT, FrameCounter, 1, 0, "")                                                                             \
	M(NATIVE, TArray<BYTE>, ScratchBuffer, 1, 0, "")                                                                   \
	M(NATIVE, GLuint, BlankTexture, 1, 0, "")                                                                          \
	M(NATIVE, INT, NumTextureUnits, 1, 0, "")                                                                          \
	M(NATIVE, UBOOL, OldRadeonZBias, 1, 0, "")                                                                         \
	M(NATIVE, UBOOL, ValidContext, 1, 0, "")                                                                           \
	M(NATIVE, FRenderCaps, RenderCaps, 1, 0, "")                                                                       \
	M(NATIVE, FOpenGLMaterialStateStage, TextureUnitStates, MAX_TEXTURE_STAGES, 0, "")                                 \
	M(NATIVE, QWORD, StageCallsSent, 1, 0, "")                                                                         \
	M(NATIVE, QWORD, StageCallsSuppressed, 1, 0, "")

class UOpenGLRenderDevice : public URenderDevice
{
	DECLARE_CLASS(UOpenGLRenderDevice, URenderDevice, CLASS_Config, OpenGLDrv)

public:
	ZR_DECLARE_MEMBERS(ZR_UOPENGLRENDERDEVICE_MEMBERS)

	// Marks every unit's record unknown, so that the next pass sends all.
	void ResetTextureUnitStates();

	// Class-wide: the library, the bound entry points and support flags.
	static INT NumDevices;
	static UBOOL GLLoaded;
#define ZR_GL_DECLARE_CORE(Name) static decltype(&::Name) Name;
#define X ZR_GL_DECLARE_CORE
#include "ZrOpenGLCoreNames.inl"
#undef X
#undef ZR_GL_DECLARE_CORE
#define ZR_GL_DECLARE_EXT(Group, Name, Type) static Type Name;
	ZR_GL_EXT_PROCS(ZR_GL_DECLARE_EXT)
#undef ZR_GL_DECLARE_EXT
#define ZR_GL_DECLARE_FLAG(Group) static UBOOL SUPPORTS_##Group;
	ZR_GL_GROUPS(ZR_GL_DECLARE_FLAG)
#undef ZR_GL_DECLARE_FLAG

	UOpenGLRenderDevice();
	void StaticConstructor();
	void Destroy() override;
	void ShutdownAfterError() override;

	UBOOL Init() override;
	UBOOL SetRes(UViewport* Viewport, INT NewX, INT NewY, INT Fullscreen, INT ColorBytes = 0, INT Unused = 1) override;
	void Exit(UViewport* Viewport) override;
	void Flush(UViewport* Viewport) override;
	void FlushResource(QWORD CacheId) override;
	UBOOL ResourceCached(QWORD CacheId) override;
	void UpdateGamma(UViewport* Viewport) override;
	void RestoreGamma() override;
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override;
	FRenderInterface* Lock(UViewport* Viewport, BYTE* HitData, INT* HitSize) override;
	void Unlock(FRenderInterface* RI) override;
	void Present(UViewport* Viewport) override;
	void ReadPixels(UViewport* Viewport, FColor* Pixels, INT Flags = 0) override;
	UBOOL ReadTargetPixels(FRenderTarget* Target, FColor* Pixels) override;
	void SetEmulationMode(EHardwareEmulationMode /*Mode*/) override {}
	FRenderCaps* GetRenderCaps() override;

	virtual UBOOL FindExt(const TCHAR* Name);
	virtual void FindProc(void*& ProcAddress, const char* Name, const char* SupportName, UBOOL& Supports,
	                      UBOOL AllowExt);
	virtual void FindProcs(UBOOL AllowExt);
	virtual void MakeCurrent();
	virtual void GLError(const TCHAR* Tag);
	virtual void UnSetRes(INT Unused);

	FOpenGLResource* GetCachedResource(QWORD CacheId);
	FOpenGLVertexShader* GetVertexShader(EVertexShader Type, const FShaderDeclaration& Declaration);

	// Resets every bound entry point and support flag (a fresh process's
	// state; tests bind against different fakes).
	static void ResetBindings();
};
ZR_MEMBER_TABLE(UOpenGLRenderDevice, ZR_UOPENGLRENDERDEVICE_MEMBERS, ZR_NO_EVENTS)
