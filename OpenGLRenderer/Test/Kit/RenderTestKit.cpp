// The render test kit.
#include "RenderTestKit.h"

#include "ZrMalloc.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace ZrRenderTest
{
namespace
{
// Formats printf-style into a fixed buffer. The result holds at most 511 characters: vsnprintf
// cuts anything longer and still ends it with a zero.
std::string Format(const char* Fmt, ...)
{
	char Buf[512];
	va_list Args;
	va_start(Args, Fmt);
	std::vsnprintf(Buf, sizeof(Buf), Fmt, Args);
	va_end(Args);
	return Buf;
}
// The channels go out by name as R,G,B,A, whatever their order in memory: FColor(255, 0, 0, 128)
// gives "255,0,0,128".
std::string Color(FColor C)
{
	return Format("%u,%u,%u,%u", C.R, C.G, C.B, C.A);
}
} // namespace

/*-----------------------------------------------------------------------------
    Recording interface.
-----------------------------------------------------------------------------*/

std::vector<std::string> FRecordingRenderInterface::Lines() const
{
	// Copies the texts alone, in call order; the bytes recorded with a call stay in Calls.
	std::vector<std::string> Out;
	for (const FRecordedCall& C : Calls)
		Out.push_back(C.Text);
	return Out;
}

// Each recording method ends here, so Calls holds them all in one sequence. Both arguments are
// taken by value and moved on, which spares a second copy of large vertex or index data.
void FRecordingRenderInterface::Add(std::string Text, std::vector<BYTE> Contents)
{
	Calls.push_back(FRecordedCall{std::move(Text), std::move(Contents)});
}

void FRecordingRenderInterface::PushState() { Add("PushState()"); }
void FRecordingRenderInterface::PopState() { Add("PopState()"); }
// Pointers are recorded as a word instead of an address, here and in the methods below, so that
// the expected text is the same in every run. The target is always accepted.
UBOOL FRecordingRenderInterface::SetRenderTarget(FRenderTarget* R)
{
	Add(Format("SetRenderTarget(%s)", R ? "target" : "null"));
	return 1;
}
void FRecordingRenderInterface::SetViewport(INT X, INT Y, INT W, INT H) { Add(Format("SetViewport(%d,%d,%d,%d)", X, Y, W, H)); }
void FRecordingRenderInterface::Clear(UBOOL UC, FColor C, UBOOL UD, FLOAT D, UBOOL US, DWORD S)
{
	Add(Format("Clear(%d,%s,%d,%g,%d,%u)", UC, Color(C).c_str(), UD, D, US, S));
}
void FRecordingRenderInterface::PushHit(const BYTE* Data, INT Count)
{
	// With null Data or a Count of 0 or less the range is empty and nothing is read, while the
	// text still shows the Count that was passed.
	Add(Format("PushHit(%d)", Count), std::vector<BYTE>(Data, Data + (Data && Count > 0 ? Count : 0)));
}
void FRecordingRenderInterface::PopHit(INT Count, UBOOL Force) { Add(Format("PopHit(%d,%d)", Count, Force)); }
void FRecordingRenderInterface::SetCullMode(ECullMode M) { Add(Format("SetCullMode(%d)", INT(M))); }
void FRecordingRenderInterface::SetAmbientLight(FColor C) { Add("SetAmbientLight(" + Color(C) + ")"); }
void FRecordingRenderInterface::EnableLighting(UBOOL A, UBOOL B, UBOOL C, FBaseTexture* L, UBOOL O, FSphere S)
{
	Add(Format("EnableLighting(%d,%d,%d,%s,%d,%g,%g,%g,%g)", A, B, C, L ? "lightmap" : "null", O, S.X, S.Y, S.Z, S.W));
}
void FRecordingRenderInterface::SetLight(INT I, FDynamicLight* L, FLOAT S)
{
	Add(Format("SetLight(%d,%s,%g)", I, L ? "light" : "null", S));
}
void FRecordingRenderInterface::SetNPatchTesselation(FLOAT T) { Add(Format("SetNPatchTesselation(%g)", T)); }
void FRecordingRenderInterface::SetDistanceFog(UBOOL E, FLOAT S, FLOAT F, FColor C)
{
	Add(Format("SetDistanceFog(%d,%g,%g,%s)", E, S, F, Color(C).c_str()));
}
void FRecordingRenderInterface::SetGlobalColor(FColor C) { Add("SetGlobalColor(" + Color(C) + ")"); }
void FRecordingRenderInterface::SetTransform(ETransformType T, const FMatrix& M)
{
	// The text names only the transform type; the matrix travels as raw bytes, so a test that
	// checks its values must look at the call's contents.
	std::vector<BYTE> Bytes(sizeof(FMatrix));
	appMemcpy(Bytes.data(), &M, sizeof(FMatrix));
	Add(Format("SetTransform(%d)", INT(T)), std::move(Bytes));
}
void FRecordingRenderInterface::SetMaterial(UMaterial* M, FString*, UMaterial**, INT* NumPasses)
{
	// The error string and error material outputs are left untouched. A caller that asks for the
	// pass count gets 1, so it draws once per material.
	Add(Format("SetMaterial(%s)", M ? "material" : "null"));
	if (NumPasses)
		*NumPasses = 1;
}
void FRecordingRenderInterface::SetStencilOp(ECompareFunction T, DWORD R, DWORD M, EStencilOp F, EStencilOp Z,
                                             EStencilOp P, DWORD W)
{
	Add(Format("SetStencilOp(%d,%u,%u,%d,%d,%d,%u)", INT(T), R, M, INT(F), INT(Z), INT(P), W));
}
void FRecordingRenderInterface::SetPrecacheMode(EPrecacheMode M) { Add(Format("SetPrecacheMode(%d)", INT(M))); }
void FRecordingRenderInterface::SetZBias(INT B) { Add(Format("SetZBias(%d)", B)); }
INT FRecordingRenderInterface::SetVertexStreams(EVertexShader S, FVertexStream** V, INT N)
{
	// The streams' bytes are joined in stream order into one block. Sizes of 32 and -48 give 80
	// bytes, the second stream starting at byte 32.
	std::vector<BYTE> Bytes;
	for (INT i = 0; i < N; i++)
	{
		// A stream may report a negative size; its magnitude is the number of bytes to fetch.
		const INT Size = V[i]->GetSize() < 0 ? -V[i]->GetSize() : V[i]->GetSize();
		const size_t At = Bytes.size();
		// The destination pointer is taken only after this resize, because growing the vector can
		// move its storage.
		Bytes.resize(At + Size);
		if (Size)
			V[i]->GetStreamData(Bytes.data() + At);
	}
	Add(Format("SetVertexStreams(%d,%d)", INT(S), N), std::move(Bytes));
	return 0;
}
INT FRecordingRenderInterface::SetDynamicStream(EVertexShader S, FVertexStream* V)
{
	const INT Size = V->GetSize() < 0 ? -V->GetSize() : V->GetSize();
	std::vector<BYTE> Bytes(Size);
	if (Size)
		V->GetStreamData(Bytes.data());
	// The text keeps the size with its sign, while the contents are as long as its magnitude: a
	// size of -48 is shown as -48 beside 48 bytes.
	Add(Format("SetDynamicStream(%d,%d,%d)", INT(S), V->GetStride(), V->GetSize()), std::move(Bytes));
	return 0;
}
INT FRecordingRenderInterface::SetIndexBuffer(FIndexBuffer* I, INT B)
{
	// A null buffer is a valid argument here and records empty contents.
	std::vector<BYTE> Bytes(I ? I->GetSize() : 0);
	if (I && I->GetSize() > 0)
		I->GetContents(Bytes.data());
	Add(Format("SetIndexBuffer(%s,%d)", I ? "buffer" : "null", B), std::move(Bytes));
	return 0;
}
INT FRecordingRenderInterface::SetDynamicIndexBuffer(FIndexBuffer* I, INT B)
{
	std::vector<BYTE> Bytes(I->GetSize());
	if (I->GetSize() > 0)
		I->GetContents(Bytes.data());
	Add(Format("SetDynamicIndexBuffer(%d)", B), std::move(Bytes));
	return 0;
}
void FRecordingRenderInterface::DrawPrimitive(EPrimitiveType T, INT F, INT N, INT Mn, INT Mx)
{
	Add(Format("DrawPrimitive(%d,%d,%d,%d,%d)", INT(T), F, N, Mn, Mx));
}
// Hands the caller N * S bytes of the recorder's own memory to write vertices into. The pointer
// holds until the next successful lock, which may reallocate the buffer.
INT FRecordingRenderInterface::LockDynBuffer(BYTE** Out, INT N, INT S, DWORD F)
{
	Add(Format("LockDynBuffer(%d,%d,%u)", N, S, F));
	// An empty request gives a null pointer and the result 0, so a caller must check before it
	// writes. The attempt is recorded all the same.
	if (N <= 0 || S <= 0)
	{
		*Out = nullptr;
		return 0;
	}
	// Each lock starts from zeroed bytes, so whatever the caller leaves unwritten is recorded as 0
	// and not as data of an earlier lock. The product is formed in size_t, where two large INT
	// counts don't overflow.
	DynBuffer.assign(size_t(N) * size_t(S), 0);
	*Out = DynBuffer.data();
	return N;
}
INT FRecordingRenderInterface::UnlockDynBuffer()
{
	// The contents are copied here and not at the lock, since the caller writes through the
	// pointer between the two calls.
	Add("UnlockDynBuffer()", DynBuffer);
	return 0;
}
// Records the buffer again with the draw, so that one entry shows both the quad count and the
// vertices it uses.
void FRecordingRenderInterface::DrawDynQuads(INT N) { Add(Format("DrawDynQuads(%d)", N), DynBuffer); }
void FRecordingRenderInterface::DrawQuads(INT F, INT N) { Add(Format("DrawQuads(%d,%d)", F, N)); }

/*-----------------------------------------------------------------------------
    Fake GL.
-----------------------------------------------------------------------------*/

namespace
{
// The fake now in force. GL entry points and the platform's function pointers carry no user data,
// so they reach their state through this global. The constructor sets it and the destructor clears
// it, which allows one fake at a time.
FFakeGL* GFake = nullptr;

// Without a live fake the text is dropped. The stubs that read or change state use GFake directly,
// so they may be called only while a fake exists.
void Rec(std::string S)
{
	if (GFake)
		GFake->Record(std::move(S));
}

// Answers for GL functions that have no stub of their own: the call goes through and leaves no
// record.
void APIENTRY DoNothing() {}

// clang-format off
const GLubyte* APIENTRY FakeGetString(GLenum Name)
{
	// Static, because the returned pointer must outlive the call. The next call overwrites it, so
	// a caller that needs two strings has to copy the first.
	static std::string Held;
	switch (Name)
	{
	case GL_VENDOR: Held = GFake->Vendor; break;
	case GL_RENDERER: Held = GFake->Renderer; break;
	case GL_VERSION: Held = GFake->Version; break;
	case GL_EXTENSIONS: Held = GFake->Extensions; break;
	// An unknown name gives an empty string, not a null pointer.
	default: Held.clear(); break;
	}
	return reinterpret_cast<const GLubyte*>(Held.c_str());
}
void APIENTRY FakeGetIntegerv(GLenum Name, GLint* Out)
{
	// A name the test never set reads as 0. The lookup uses find, so that asking doesn't add an
	// entry to the map.
	auto It = GFake->Integers.find(Name);
	*Out = It == GFake->Integers.end() ? 0 : It->second;
}
void APIENTRY FakeGetFloatv(GLenum Name, GLfloat* Out)
{
	auto It = GFake->Floats.find(Name);
	*Out = It == GFake->Floats.end() ? 0.0f : It->second;
}
// Error checks made through the fake always pass.
GLenum APIENTRY FakeGetError() { return GL_NO_ERROR; }
// Stubs record the GL name and not their own, with enums in hex: enabling GL_BLEND gives
// "glEnable(0xBE2)".
void APIENTRY FakeEnable(GLenum C) { Rec(Format("glEnable(0x%X)", C)); }
void APIENTRY FakeDisable(GLenum C) { Rec(Format("glDisable(0x%X)", C)); }
void APIENTRY FakeViewport(GLint X, GLint Y, GLsizei W, GLsizei H) { Rec(Format("glViewport(%d,%d,%d,%d)", X, Y, W, H)); }
void APIENTRY FakeScissor(GLint X, GLint Y, GLsizei W, GLsizei H) { Rec(Format("glScissor(%d,%d,%d,%d)", X, Y, W, H)); }
void APIENTRY FakePolygonOffset(GLfloat F, GLfloat U) { Rec(Format("glPolygonOffset(%g,%g)", F, U)); }
void APIENTRY FakeCullFace(GLenum M) { Rec(Format("glCullFace(0x%X)", M)); }
void APIENTRY FakeDepthFunc(GLenum F) { Rec(Format("glDepthFunc(0x%X)", F)); }
void APIENTRY FakeDepthMask(GLboolean M) { Rec(Format("glDepthMask(%d)", M)); }
void APIENTRY FakeAlphaFunc(GLenum F, GLclampf R) { Rec(Format("glAlphaFunc(0x%X,%g)", F, R)); }
void APIENTRY FakeClearColor(GLclampf R, GLclampf G, GLclampf B, GLclampf A) { Rec(Format("glClearColor(%g,%g,%g,%g)", R, G, B, A)); }
void APIENTRY FakeClearDepth(GLclampd D) { Rec(Format("glClearDepth(%g)", D)); }
void APIENTRY FakeClearStencil(GLint S) { Rec(Format("glClearStencil(%d)", S)); }
void APIENTRY FakeClear(GLbitfield M) { Rec(Format("glClear(0x%X)", M)); }
void APIENTRY FakeFogf(GLenum P, GLfloat V) { Rec(Format("glFogf(0x%X,%g)", P, V)); }
// The value is shown in hex because fog modes are enums: GL_LINEAR reads as 0x2601.
void APIENTRY FakeFogi(GLenum P, GLint V) { Rec(Format("glFogi(0x%X,0x%X)", P, V)); }
void APIENTRY FakeFogfv(GLenum P, const GLfloat* V) { Rec(Format("glFogfv(0x%X,%g,%g,%g,%g)", P, V[0], V[1], V[2], V[3])); }
void APIENTRY FakeMatrixMode(GLenum M) { Rec(Format("glMatrixMode(0x%X)", M)); }
void APIENTRY FakeLoadMatrixf(const GLfloat* M)
{
	std::string S = "glLoadMatrixf(";
	// All 16 elements are listed in memory order, with a comma before each but the first.
	for (int i = 0; i < 16; i++)
		S += Format(i ? ",%g" : "%g", M[i]);
	Rec(S + ")");
}
void APIENTRY FakeShadeModel(GLenum M) { Rec(Format("glShadeModel(0x%X)", M)); }
void APIENTRY FakeBlendFunc(GLenum S, GLenum D) { Rec(Format("glBlendFunc(0x%X,0x%X)", S, D)); }
void APIENTRY FakeEnableClientState(GLenum A) { Rec(Format("glEnableClientState(0x%X)", A)); }
void APIENTRY FakeDisableClientState(GLenum A) { Rec(Format("glDisableClientState(0x%X)", A)); }
void APIENTRY FakeTexEnvi(GLenum T, GLenum P, GLint V) { Rec(Format("glTexEnvi(0x%X,0x%X,0x%X)", T, P, V)); }
void APIENTRY FakeTexEnvf(GLenum T, GLenum P, GLfloat V) { Rec(Format("glTexEnvf(0x%X,0x%X,%g)", T, P, V)); }
void APIENTRY FakeTexEnvfv(GLenum T, GLenum P, const GLfloat* V) { Rec(Format("glTexEnvfv(0x%X,0x%X,%g,%g,%g,%g)", T, P, V[0], V[1], V[2], V[3])); }
void APIENTRY FakeTexGeni(GLenum C, GLenum P, GLint V) { Rec(Format("glTexGeni(0x%X,0x%X,0x%X)", C, P, V)); }
void APIENTRY FakeTexGenfv(GLenum C, GLenum P, const GLfloat* V) { Rec(Format("glTexGenfv(0x%X,0x%X,%g,%g,%g,%g)", C, P, V[0], V[1], V[2], V[3])); }
void APIENTRY FakeLightf(GLenum L, GLenum P, GLfloat V) { Rec(Format("glLightf(0x%X,0x%X,%g)", L, P, V)); }
void APIENTRY FakeLightModelfv(GLenum P, const GLfloat* V) { Rec(Format("glLightModelfv(0x%X,%g,%g,%g,%g)", P, V[0], V[1], V[2], V[3])); }
void APIENTRY FakeLoadIdentity() { Rec("glLoadIdentity()"); }
void APIENTRY FakePushMatrix() { Rec("glPushMatrix()"); }
void APIENTRY FakePopMatrix() { Rec("glPopMatrix()"); }
void APIENTRY FakePolygonMode(GLenum F, GLenum M) { Rec(Format("glPolygonMode(0x%X,0x%X)", F, M)); }
void APIENTRY FakeMaterialfv(GLenum F, GLenum P, const GLfloat* V) { Rec(Format("glMaterialfv(0x%X,0x%X,%g,%g,%g,%g)", F, P, V[0], V[1], V[2], V[3])); }
void APIENTRY FakeColorMaterial(GLenum F, GLenum M) { Rec(Format("glColorMaterial(0x%X,0x%X)", F, M)); }
void APIENTRY FakeLightModeli(GLenum P, GLint V) { Rec(Format("glLightModeli(0x%X,%d)", P, V)); }
void APIENTRY FakeLightfv(GLenum L, GLenum P, const GLfloat* V) { Rec(Format("glLightfv(0x%X,0x%X,%g,%g,%g,%g)", L, P, V[0], V[1], V[2], V[3])); }
// Textures, buffers, framebuffers and renderbuffers draw their names from this one counter, so no
// two generated objects share a name, even across kinds. A test that expects a certain name
// depends on everything generated before it.
void APIENTRY FakeGenTextures(GLsizei N, GLuint* Out) { for (GLsizei i = 0; i < N; i++) Out[i] = GFake->NextName++; Rec(Format("glGenTextures(%d)", N)); }
// Only the count is recorded; kept images stay, so a test can still inspect an upload after its
// texture is deleted.
void APIENTRY FakeDeleteTextures(GLsizei N, const GLuint*) { Rec(Format("glDeleteTextures(%d)", N)); }
void APIENTRY FakeBindTexture(GLenum T, GLuint N) { Rec(Format("glBindTexture(0x%X,%u)", T, N)); }
// Every level handed over is read whole, as GL reads it: the bytes are kept.
void KeepImage(const void* Data, SQWORD Bytes)
{
	if (!GFake)
		return;
	const BYTE* P = static_cast<const BYTE*>(Data);
	// An upload without data adds an empty entry. Images therefore has one entry for each
	// glTexImage2D or glCompressedTexImage2DARB call, and the n-th entry belongs to the n-th of
	// those calls.
	GFake->Images.emplace_back(P && Bytes > 0 ? std::vector<BYTE>(P, P + Bytes) : std::vector<BYTE>());
}
void APIENTRY FakeTexImage2D(GLenum T, GLint L, GLint I, GLsizei W, GLsizei H, GLint B, GLenum F, GLenum Ty, const void* D)
{
	Rec(Format("glTexImage2D(0x%X,%d,0x%X,%d,%d,%d,0x%X,0x%X)", T, L, I, W, H, B, F, Ty));
	// The byte count is worked out for 8-bit BGRA alone, at 4 bytes a texel: 64 x 32 keeps 8192
	// bytes. Other formats pass 0 and so leave an empty entry. The cast makes the product 64 bits
	// wide.
	KeepImage(D, F == GL_BGRA && Ty == GL_UNSIGNED_BYTE ? SQWORD(W) * H * 4 : 0);
}
// Partial updates record their rectangle and format; the pixels are not kept and Images doesn't
// grow.
void APIENTRY FakeTexSubImage2D(GLenum T, GLint L, GLint X, GLint Y, GLsizei W, GLsizei H, GLenum F, GLenum Ty, const void*) { Rec(Format("glTexSubImage2D(0x%X,%d,%d,%d,%d,%d,0x%X,0x%X)", T, L, X, Y, W, H, F, Ty)); }
void APIENTRY FakeTexParameteri(GLenum T, GLenum P, GLint V) { Rec(Format("glTexParameteri(0x%X,0x%X,%d)", T, P, V)); }
void APIENTRY FakeCompressedTexImage2D(GLenum T, GLint L, GLenum I, GLsizei W, GLsizei H, GLint B, GLsizei Size, const void* D)
{
	Rec(Format("glCompressedTexImage2DARB(0x%X,%d,0x%X,%d,%d,%d,%d)", T, L, I, W, H, B, Size));
	// Compressed data comes with its own byte size, so no format has to be known here.
	KeepImage(D, Size);
}
void APIENTRY FakeHint(GLenum T, GLenum M) { Rec(Format("glHint(0x%X,0x%X)", T, M)); }
// The pointer is printed with %p. For client memory it can change from run to run, and its
// spelling is up to the C library, so a fixed expected text suits only the arguments before it.
void APIENTRY FakeVertexPointer(GLint S, GLenum T, GLsizei St, const void* P) { Rec(Format("glVertexPointer(%d,0x%X,%d,%p)", S, T, St, P)); }
void APIENTRY FakeNormalPointer(GLenum T, GLsizei St, const void* P) { Rec(Format("glNormalPointer(0x%X,%d,%p)", T, St, P)); }
void APIENTRY FakeColorPointer(GLint S, GLenum T, GLsizei St, const void* P) { Rec(Format("glColorPointer(%d,0x%X,%d,%p)", S, T, St, P)); }
void APIENTRY FakeTexCoordPointer(GLint S, GLenum T, GLsizei St, const void* P) { Rec(Format("glTexCoordPointer(%d,0x%X,%d,%p)", S, T, St, P)); }
void APIENTRY FakeColor4f(GLfloat R, GLfloat G, GLfloat B, GLfloat A) { Rec(Format("glColor4f(%g,%g,%g,%g)", R, G, B, A)); }
void APIENTRY FakeDrawArrays(GLenum M, GLint F, GLsizei C) { Rec(Format("glDrawArrays(0x%X,%d,%d)", M, F, C)); }
void APIENTRY FakeDrawRangeElements(GLenum M, GLuint S, GLuint E, GLsizei C, GLenum T, const void* I) { Rec(Format("glDrawRangeElements(0x%X,%u,%u,%d,0x%X,%p)", M, S, E, C, T, I)); }
void APIENTRY FakeActiveTexture(GLenum T) { Rec(Format("glActiveTextureARB(0x%X)", T)); }
void APIENTRY FakeClientActiveTexture(GLenum T) { Rec(Format("glClientActiveTextureARB(0x%X)", T)); }
void APIENTRY FakePixelStorei(GLenum P, GLint V)
{
	// The pack row length is the one pixel-store setting that is remembered, because
	// FakeReadPixels needs it to place its rows.
	if (P == GL_PACK_ROW_LENGTH)
		GFake->PackRowLength = V;
	Rec(Format("glPixelStorei(0x%X,%d)", P, V));
}
void APIENTRY FakeReadPixels(GLint X, GLint Y, GLsizei W, GLsizei H, GLenum F, GLenum T, void* Out)
{
	Rec(Format("glReadPixels(%d,%d,%d,%d,0x%X,0x%X)", X, Y, W, H, F, T));
	// Row r (from the bottom) is filled with byte r; rows lie the pack row
	// length apart when one is set.
	const size_t Stride = size_t(GFake->PackRowLength > 0 ? GFake->PackRowLength : W) * 4;
	// With W = 4 and a row length of 8 the stride is 32 bytes: row 1 starts at byte 32 and gets 16
	// bytes of value 1, and the 16 bytes after them are left as they were. The values wrap, so row
	// 256 is filled with 0 again. Distinct rows let a test see whether its caller turned the image
	// over.
	for (GLsizei r = 0; r < H; r++)
		std::memset(static_cast<BYTE*>(Out) + size_t(r) * Stride, r & 0xff, size_t(W) * 4);
}
void APIENTRY FakeGenBuffers(GLsizei N, GLuint* Out) { for (GLsizei i = 0; i < N; i++) Out[i] = GFake->NextName++; Rec(Format("glGenBuffersARB(%d)", N)); }
// Deleting a buffer also drops its stored bytes, and a name without storage is simply ignored. The
// binding is not changed.
void APIENTRY FakeDeleteBuffers(GLsizei N, const GLuint* Names) { for (GLsizei i = 0; i < N; i++) GFake->Buffers.erase(Names[i]); Rec(Format("glDeleteBuffersARB(%d)", N)); }
void APIENTRY FakeBindBuffer(GLenum T, GLuint N)
{
	(T == GL_ARRAY_BUFFER_ARB ? GFake->BoundArrayBuffer : GFake->BoundElementBuffer) = N;
	Rec(Format("glBindBufferARB(0x%X,%u)", T, N));
}
// Any target other than GL_ARRAY_BUFFER_ARB counts as the element buffer, the same split that
// FakeBindBuffer makes when it stores a name.
GLuint& BoundTo(GLenum T) { return T == GL_ARRAY_BUFFER_ARB ? GFake->BoundArrayBuffer : GFake->BoundElementBuffer; }
void APIENTRY FakeBufferData(GLenum T, GLsizeiptrARB Size, const void* Data, GLenum Usage)
{
	// Storage belongs to the name bound at this moment and is created on first use, so the bind
	// has to come before the data.
	std::vector<BYTE>& B = GFake->Buffers[BoundTo(T)];
	// The buffer is sized and zeroed first. With null Data it therefore holds Size zero bytes,
	// ready to be mapped.
	B.assign(size_t(Size), 0);
	if (Data && Size)
		std::memcpy(B.data(), Data, size_t(Size));
	Rec(Format("glBufferDataARB(0x%X,%ld,%s,0x%X)", T, long(Size), Data ? "data" : "null", Usage));
}
void* APIENTRY FakeMapBuffer(GLenum T, GLenum A)
{
	Rec(Format("glMapBufferARB(0x%X,0x%X)", T, A));
	// Mapping hands out the stored bytes themselves. What the caller writes is in Buffers at once,
	// which is why unmapping has nothing to copy. The pointer holds until that buffer gets new
	// data or is deleted.
	std::vector<BYTE>& B = GFake->Buffers[BoundTo(T)];
	// A buffer that never received data, or received 0 bytes, maps to null.
	return B.empty() ? nullptr : B.data();
}
GLboolean APIENTRY FakeUnmapBuffer(GLenum T) { Rec(Format("glUnmapBufferARB(0x%X)", T)); return GL_TRUE; }
void APIENTRY FakeFrontFace(GLenum M) { Rec(Format("glFrontFace(0x%X)", M)); }
void APIENTRY FakeGenFramebuffers(GLsizei N, GLuint* Out) { for (GLsizei i = 0; i < N; i++) Out[i] = GFake->NextName++; Rec(Format("glGenFramebuffersEXT(%d)", N)); }
void APIENTRY FakeDeleteFramebuffers(GLsizei N, const GLuint*) { Rec(Format("glDeleteFramebuffersEXT(%d)", N)); }
// The binding is kept as state besides being recorded, so the current framebuffer can be read
// without searching the calls.
void APIENTRY FakeBindFramebuffer(GLenum T, GLuint N) { GFake->BoundFramebuffer = N; Rec(Format("glBindFramebufferEXT(0x%X,%u)", T, N)); }
void APIENTRY FakeFramebufferTexture2D(GLenum T, GLenum A, GLenum TT, GLuint Tex, GLint L) { Rec(Format("glFramebufferTexture2DEXT(0x%X,0x%X,0x%X,%u,%d)", T, A, TT, Tex, L)); }
// The status is whatever the fake holds, so a test can make framebuffer set-up fail by changing
// it.
GLenum APIENTRY FakeCheckFramebufferStatus(GLenum T) { Rec(Format("glCheckFramebufferStatusEXT(0x%X)", T)); return GFake->FramebufferStatus; }
void APIENTRY FakeGenRenderbuffers(GLsizei N, GLuint* Out) { for (GLsizei i = 0; i < N; i++) Out[i] = GFake->NextName++; Rec(Format("glGenRenderbuffersEXT(%d)", N)); }
void APIENTRY FakeDeleteRenderbuffers(GLsizei N, const GLuint*) { Rec(Format("glDeleteRenderbuffersEXT(%d)", N)); }
void APIENTRY FakeBindRenderbuffer(GLenum T, GLuint N) { Rec(Format("glBindRenderbufferEXT(0x%X,%u)", T, N)); }
void APIENTRY FakeRenderbufferStorage(GLenum T, GLenum F, GLsizei W, GLsizei H) { Rec(Format("glRenderbufferStorageEXT(0x%X,0x%X,%d,%d)", T, F, W, H)); }
void APIENTRY FakeFramebufferRenderbuffer(GLenum T, GLenum A, GLenum RT, GLuint R) { Rec(Format("glFramebufferRenderbufferEXT(0x%X,0x%X,0x%X,%u)", T, A, RT, R)); }
// clang-format on

struct FStub
{
	// Matched against the requested name exactly, including suffixes such as ARB or EXT.
	const char* Name;
	void* Func;
};
// The # operator turns the name into a string without expanding it, even where a GL header defines
// that name as a macro. The cast drops the function's type, so the compiler can't notice a stub
// whose parameters differ from the real GL function; they must be kept in step by hand.
#define STUB(Name, Func) {#Name, reinterpret_cast<void*>(&Func)}
// A stub takes effect only through its entry here. Without one its GL name resolves to DoNothing,
// and its calls vanish from the record with no error.
const FStub GStubs[] = {
    STUB(glGetString, FakeGetString),
    STUB(glGetIntegerv, FakeGetIntegerv),
    STUB(glGetFloatv, FakeGetFloatv),
    STUB(glGetError, FakeGetError),
    STUB(glEnable, FakeEnable),
    STUB(glDisable, FakeDisable),
    STUB(glViewport, FakeViewport),
    STUB(glScissor, FakeScissor),
    STUB(glPolygonOffset, FakePolygonOffset),
    STUB(glCullFace, FakeCullFace),
    STUB(glDepthFunc, FakeDepthFunc),
    STUB(glDepthMask, FakeDepthMask),
    STUB(glAlphaFunc, FakeAlphaFunc),
    STUB(glClearColor, FakeClearColor),
    STUB(glClearDepth, FakeClearDepth),
    STUB(glClearStencil, FakeClearStencil),
    STUB(glClear, FakeClear),
    STUB(glFogf, FakeFogf),
    STUB(glFogi, FakeFogi),
    STUB(glFogfv, FakeFogfv),
    STUB(glMatrixMode, FakeMatrixMode),
    STUB(glLoadMatrixf, FakeLoadMatrixf),
    STUB(glShadeModel, FakeShadeModel),
    STUB(glBlendFunc, FakeBlendFunc),
    STUB(glEnableClientState, FakeEnableClientState),
    STUB(glDisableClientState, FakeDisableClientState),
    STUB(glTexEnvi, FakeTexEnvi),
    STUB(glTexEnvf, FakeTexEnvf),
    STUB(glTexEnvfv, FakeTexEnvfv),
    STUB(glTexGeni, FakeTexGeni),
    STUB(glTexGenfv, FakeTexGenfv),
    STUB(glLightf, FakeLightf),
    STUB(glLightModelfv, FakeLightModelfv),
    STUB(glLoadIdentity, FakeLoadIdentity),
    STUB(glPushMatrix, FakePushMatrix),
    STUB(glPopMatrix, FakePopMatrix),
    STUB(glPolygonMode, FakePolygonMode),
    STUB(glMaterialfv, FakeMaterialfv),
    STUB(glColorMaterial, FakeColorMaterial),
    STUB(glLightModeli, FakeLightModeli),
    STUB(glLightfv, FakeLightfv),
    STUB(glGenTextures, FakeGenTextures),
    STUB(glDeleteTextures, FakeDeleteTextures),
    STUB(glBindTexture, FakeBindTexture),
    STUB(glTexImage2D, FakeTexImage2D),
    STUB(glTexSubImage2D, FakeTexSubImage2D),
    STUB(glTexParameteri, FakeTexParameteri),
    STUB(glCompressedTexImage2DARB, FakeCompressedTexImage2D),
    STUB(glHint, FakeHint),
    STUB(glVertexPointer, FakeVertexPointer),
    STUB(glNormalPointer, FakeNormalPointer),
    STUB(glColorPointer, FakeColorPointer),
    STUB(glTexCoordPointer, FakeTexCoordPointer),
    STUB(glColor4f, FakeColor4f),
    STUB(glDrawArrays, FakeDrawArrays),
    STUB(glDrawRangeElements, FakeDrawRangeElements),
    STUB(glActiveTextureARB, FakeActiveTexture),
    STUB(glClientActiveTextureARB, FakeClientActiveTexture),
    STUB(glPixelStorei, FakePixelStorei),
    STUB(glReadPixels, FakeReadPixels),
    STUB(glGenBuffersARB, FakeGenBuffers),
    STUB(glDeleteBuffersARB, FakeDeleteBuffers),
    STUB(glBindBufferARB, FakeBindBuffer),
    STUB(glBufferDataARB, FakeBufferData),
    STUB(glMapBufferARB, FakeMapBuffer),
    STUB(glUnmapBufferARB, FakeUnmapBuffer),
    STUB(glFrontFace, FakeFrontFace),
    STUB(glGenFramebuffersEXT, FakeGenFramebuffers),
    STUB(glDeleteFramebuffersEXT, FakeDeleteFramebuffers),
    STUB(glBindFramebufferEXT, FakeBindFramebuffer),
    STUB(glFramebufferTexture2DEXT, FakeFramebufferTexture2D),
    STUB(glCheckFramebufferStatusEXT, FakeCheckFramebufferStatus),
    STUB(glGenRenderbuffersEXT, FakeGenRenderbuffers),
    STUB(glDeleteRenderbuffersEXT, FakeDeleteRenderbuffers),
    STUB(glBindRenderbufferEXT, FakeBindRenderbuffer),
    STUB(glRenderbufferStorageEXT, FakeRenderbufferStorage),
    STUB(glFramebufferRenderbufferEXT, FakeFramebufferRenderbuffer),
};
#undef STUB

// Resolves a GL name in a fixed order: the request is counted, then Missing can refuse it, then
// the table is searched. The count comes first, so Lookups also shows requests for names that were
// refused.
void* FakeGetProcAddress(const char* Name)
{
	GFake->Lookups[Name]++;
	if (GFake->Missing.count(Name))
		return nullptr;
	for (const FStub& S : GStubs)
		if (std::strcmp(S.Name, Name) == 0)
			return S.Func;
	// A name without a stub still resolves, so it looks present to whoever asks. To make a
	// function look absent, a test has to put its name into Missing.
	return reinterpret_cast<void*>(&DoNothing);
}
} // namespace

// The platform table is copied into Saved before anything below replaces its entries; the
// destructor depends on that copy.
FFakeGL::FFakeGL() : Saved(appOpenGLPlatform())
{
	// Set before the table is changed, because every function installed below works through GFake.
	GFake = this;
	// Default answers for glGetIntegerv. A test that wants other limits changes them after
	// construction and before the device asks.
	Integers[GL_MAX_TEXTURE_UNITS_ARB] = 8;
	Integers[GL_DEPTH_BITS] = 24;
	Integers[GL_MAX_TEXTURE_SIZE] = 2048;
	Integers[GL_RED_BITS] = Integers[GL_GREEN_BITS] = Integers[GL_BLUE_BITS] = 8;
	FOpenGLPlatform& P = appOpenGLPlatform();
	P.GetProcAddress = &FakeGetProcAddress;
	// These lambdas capture nothing, since only then do they convert to the plain function
	// pointers of the table; that is why they use GFake and not this. A result of 0 reports
	// success, as in SDL.
	P.LoadLibrary = [](const char*) -> int {
		GFake->SdlCalls.push_back("LoadLibrary");
		return 0;
	};
	P.GetError = []() -> const char* { return "fake error"; };
	P.SetAttribute = [](int A, int V) -> int {
		GFake->SdlCalls.push_back(Format("SetAttribute(%d,%d)", A, V));
		return 0;
	};
	P.SwapBuffers = []() { GFake->Swaps++; };
	P.SetGammaRamp = [](const _WORD* R, const _WORD*, const _WORD*) -> int {
		// Keeps the first of the three ramps, 256 entries, and ignores the other two. R must point
		// to at least that many values.
		GFake->GammaRamps.emplace_back(R, R + 256);
		return 0;
	};
	// Accepts a single colour depth and answers with it, or with 0 for any other, whatever the
	// size. With VideoModeBpp at 32, a request for 16 is refused.
	P.VideoModeOK = [](int, int, int Bpp, DWORD) -> int { return Bpp == GFake->VideoModeBpp ? Bpp : 0; };
	// Comes after the table is filled, so that bindings made from here on are looked up through
	// the fake.
	UOpenGLRenderDevice::ResetBindings();
}

FFakeGL::~FFakeGL()
{
	// Undoes the constructor: the real table goes back first, then the bindings are reset against
	// it, and GFake is cleared last. A device that still calls GL through the fake must be gone
	// before this runs.
	appOpenGLPlatform() = Saved;
	UOpenGLRenderDevice::ResetBindings();
	GFake = nullptr;
}

// Null when no fake is alive.
FFakeGL* FFakeGL::Current()
{
	return GFake;
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test.
// "glEnable(" finds glEnable calls alone, while "glEnable" also finds glEnableClientState. An
// empty prefix returns every call.
std::vector<std::string> FFakeGL::CallsStarting(const std::string& Prefix) const
{
	std::vector<std::string> Out;
	for (const std::string& C : Calls)
		if (C.rfind(Prefix, 0) == 0)
			Out.push_back(C);
	return Out;
}

/*-----------------------------------------------------------------------------
    Test viewport.
-----------------------------------------------------------------------------*/

INT FTestViewportHooks::SizeX = 640;
// The hooks are plain function pointers without user data, so what they answer lives in static
// members that a test can read and change directly.
INT FTestViewportHooks::SizeY = 480;
FLOAT FTestViewportHooks::Brightness = 0.5f;
FLOAT FTestViewportHooks::Contrast = 0.5f;
FLOAT FTestViewportHooks::Gamma = 1.0f;
std::vector<std::string> FTestViewportHooks::Resizes;
// Null accepts each resize; a test sets it to refuse some of them or to act on them.
UBOOL (*FTestViewportHooks::OnResize)(DWORD, INT, INT) = nullptr;

// Saves the current hooks, then resets all the static state as well as the size, because values
// left by an earlier test would otherwise carry over into this one.
FTestViewportHooks::FTestViewportHooks(INT InSizeX, INT InSizeY) : Saved(GRenderViewportHooks)
{
	SizeX = InSizeX;
	SizeY = InSizeY;
	Brightness = 0.5f;
	Contrast = 0.5f;
	Gamma = 1.0f;
	Resizes.clear();
	OnResize = nullptr;
	// The viewport argument is ignored in all these hooks, so any pointer will do, the one from
	// TestViewport included.
	GRenderViewportHooks.GetSizeX = [](UViewport*) { return SizeX; };
	GRenderViewportHooks.GetSizeY = [](UViewport*) { return SizeY; };
	GRenderViewportHooks.ResizeViewport = [](UViewport*, DWORD Flags, INT X, INT Y, UBOOL) -> UBOOL {
		// Logged before the outcome is known, so refused requests appear too.
		Resizes.push_back(Format("Resize(0x%X,%d,%d)", Flags, X, Y));
		const UBOOL Ok = OnResize ? OnResize(Flags, X, Y) : 1;
		// The size changes only on success. Starting at 640 x 480, a refused resize to 800 x 600
		// is listed in Resizes, but the hooks go on answering 640 x 480.
		if (Ok)
		{
			SizeX = X;
			SizeY = Y;
		}
		return Ok;
	};
	GRenderViewportHooks.ClearPendingFrame = [](UViewport*) {};
	// Reads the values at the time of the call, so a test can change them while the hooks are
	// installed.
	GRenderViewportHooks.GetGamma = [](UViewport*, FLOAT& B, FLOAT& C, FLOAT& G) -> UBOOL {
		B = Brightness;
		C = Contrast;
		G = Gamma;
		return 1;
	};
}

FTestViewportHooks::~FTestViewportHooks()
{
	// Only the hooks go back. The static values, Resizes among them, stay readable until the next
	// object is constructed.
	GRenderViewportHooks = Saved;
}

UViewport* TestViewport()
{
	// Just an address to pass around: no viewport is ever constructed in these bytes, so nothing
	// may use it as an object. Being static, it gives the same pointer on each call, which matters
	// to code that compares viewports.
	static BYTE Stand[16];
	return reinterpret_cast<UViewport*>(Stand);
}

void EnsureRenderObjects()
{
	// Names come before objects, and the core classes are registered before the object system
	// starts. The two checks let any helper call this again: NewDisplayViewport does so, and
	// NewDevice after it.
	if (!FName::GetInitialized())
		FName::StaticInit();
	if (!UObject::GetInitialized())
	{
		RegisterCoreClasses();
		UObject::StaticInit();
	}
	// Not guarded by a check, so these two run on every call and have to tolerate repetition.
	RegisterEngineClasses();
	RegisterOpenGLDrvClasses();
}

UOpenGLRenderDevice* NewDevice()
{
	EnsureRenderObjects();
	// The device is constructed but not initialised, which leaves the caller free to set its
	// options before Init, as OpenDisplayDevice does.
	return static_cast<UOpenGLRenderDevice*>(
	    UObject::StaticConstructObject(UOpenGLRenderDevice::StaticClass(), UObject::GetTransientPackage()));
}

/*-----------------------------------------------------------------------------
    Test resources.
-----------------------------------------------------------------------------*/

UTexture* MakeKitTexture(INT W, INT H, const std::vector<FColor>& Texels)
{
	UTexture* T = ConstructObject<UTexture>(UTexture::StaticClass(), UObject::GetTransientPackage());
	T->Format = TEXF_RGBA8;
	T->USize = T->UClamp = W;
	T->VSize = T->VClamp = H;
	// The bit counts are rounded up: 128 x 64 gives 7 and 6. A width of 100 also gives 7, while
	// USize stays 100.
	T->UBits = static_cast<BYTE>(appCeilLogTwo(W));
	T->VBits = static_cast<BYTE>(appCeilLogTwo(H));
	// The engine's placement new appends the mip to the array, which then owns it. This is the
	// texture's only level.
	FMipmap* M = new (T->Mips) FMipmap(T->UBits, T->VBits);
	// The mip was built from the bit counts, so its exact size is written afterwards; for powers
	// of two both agree.
	M->USize = W;
	M->VSize = H;
	M->DataArray.AddZeroed(W * H * 4);
	// Stops at the shorter of the two sizes. Texels left out stay 0 in all four channels, and
	// surplus ones are ignored. Each colour is copied as its 4 bytes in memory, so the data has
	// FColor's own channel order.
	for (INT i = 0; i < W * H && i < INT(Texels.size()); i++)
		appMemcpy(&M->DataArray(i * 4), &Texels[i], 4);
	return T;
}

UTexture* SolidKitTexture(INT W, INT H, FColor Color)
{
	// One entry per texel: 4 x 4 makes 16 equal colours.
	return MakeKitTexture(W, H, std::vector<FColor>(size_t(W * H), Color));
}

INT FTestVertexStream::GetComponents(FVertexComponent* Out)
{
	// Never writes more than MAX_VERTEX_COMPONENTS entries, so an array of that length is always
	// enough for Out.
	const INT N = INT(Components.size() < size_t(MAX_VERTEX_COMPONENTS) ? Components.size() : size_t(MAX_VERTEX_COMPONENTS));
	for (INT i = 0; i < N; i++)
		Out[i] = Components[i];
	return N;
}

void FTestVertexStream::GetStreamData(void* Dest)
{
	// Size may be negative here too, and Dest must have room for its magnitude.
	const INT Abs = Size < 0 ? -Size : Size;
	if (Abs)
	{
		// Too few bytes are padded with zeros, and the padding stays in Bytes. With Size at -32
		// and 12 bytes given, Dest gets those 12 and then 20 zeros. Bytes beyond the magnitude are
		// not copied.
		if (Bytes.size() < size_t(Abs))
			Bytes.resize(Abs);
		appMemcpy(Dest, Bytes.data(), Abs);
	}
}
} // namespace ZrRenderTest
