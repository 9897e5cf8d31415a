// The OpenGL device on a real display (run under Xvfb with DISPLAY set;
// without one the benchmarks are skipped): a state push/pop pair, and 1000
// one-quad dynamic draws through the device against a raw GL loop that sends
// the same arrays, with buffer objects and with client arrays.
#include "GLBenchSupport.h"
#include "OpenGLDrv.h"
#include "ZrTexture.h"

#include <SDL/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
typedef UOpenGLRenderDevice GL;

struct FBenchVertex
{
	FLOAT X, Y, Z;
	DWORD Color;
};

void FillQuad(FBenchVertex* V, INT i)
{
	const FLOAT X = -1.0f + (i % 40) * 0.05f, Y = -1.0f + (i / 40) * 0.08f;
	const FLOAT Corners[4][2] = {{X, Y}, {X + 0.04f, Y}, {X + 0.04f, Y + 0.06f}, {X, Y + 0.06f}};
	for (INT v = 0; v < 4; v++)
		V[v] = FBenchVertex{Corners[v][0], Corners[v][1], 0.5f, 0xFF8040FFu};
}

void BM_GLPushPopState(benchmark::State& State)
{
	UOpenGLRenderDevice* Device = ZrBench::GLDevice(0);
	if (!Device)
	{
		State.SkipWithError("no display (set DISPLAY, e.g. under Xvfb)");
		return;
	}
	FRenderInterface* RI = Device->Lock(ZrBench::GLViewport(), nullptr, nullptr);
	for (auto _ : State)
	{
		RI->PushState();
		RI->PopState();
	}
	Device->Unlock(RI);
}
BENCHMARK(BM_GLPushPopState);

/*-----------------------------------------------------------------------------
    One empty frame at 640x480: the device's lock, a colour and depth clear,
    an empty canvas batch, unlock and present, against SDL and GL doing
    the same clear and swap by hand.
-----------------------------------------------------------------------------*/

void BM_FrameDevice(benchmark::State& State)
{
	UOpenGLRenderDevice* Device = ZrBench::GLDevice(0);
	if (!Device)
	{
		State.SkipWithError("no display");
		return;
	}
	UViewport* Viewport = ZrBench::GLViewport();
	FCanvasUtil Batcher(nullptr, nullptr);
	Batcher.SetSize(640, 480);
	for (auto _ : State)
	{
		FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
		RI->Clear(1, FColor(32, 64, 96, 255), 1, 1.f, 0, 0);
		Batcher.RenderInterface = RI;
		Batcher.Flush();
		Batcher.RenderInterface = nullptr;
		Device->Unlock(RI);
		Device->Present(Viewport);
	}
	State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_FrameDevice)->Unit(benchmark::kMicrosecond);

void BM_FrameRawSDL(benchmark::State& State)
{
	if (!ZrBench::GLDevice(0))
	{
		State.SkipWithError("no display");
		return;
	}
	for (auto _ : State)
	{
		GL::glViewport(0, 0, 640, 480);
		GL::glClearColor(32 / 255.f, 64 / 255.f, 96 / 255.f, 1.f);
		GL::glClearDepth(1.0);
		GL::glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
		SDL_GL_SwapBuffers();
	}
	State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_FrameRawSDL)->Unit(benchmark::kMicrosecond);

// 1000 one-quad DrawDynQuads in one frame.
void BM_GLDeviceDynQuads(benchmark::State& State)
{
	UOpenGLRenderDevice* Device = ZrBench::GLDevice(UBOOL(State.range(0)));
	if (!Device)
	{
		State.SkipWithError("no display (set DISPLAY, e.g. under Xvfb)");
		return;
	}
	if (State.range(0) && !GL::SUPPORTS_GL_ARB_vertex_buffer_object)
	{
		State.SkipWithError("no buffer objects");
		return;
	}
	for (auto _ : State)
	{
		FRenderInterface* RI = Device->Lock(ZrBench::GLViewport(), nullptr, nullptr);
		RI->SetMaterial(nullptr, nullptr, nullptr, nullptr);
		for (INT i = 0; i < 1000; i++)
		{
			BYTE* Buffer = nullptr;
			RI->LockDynBuffer(&Buffer, 4, sizeof(FBenchVertex), DVF_Position | DVF_Diffuse);
			FillQuad(reinterpret_cast<FBenchVertex*>(Buffer), i);
			RI->DrawDynQuads(1);
		}
		Device->Unlock(RI);
		GL::glFinish();
	}
	State.SetItemsProcessed(State.iterations() * 1000);
}
BENCHMARK(BM_GLDeviceDynQuads)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The same arrays sent by a raw GL loop: per quad the vertices go to a
// buffer object (re-specified and mapped, as the device does) or are
// pointed at in client memory, then one indexed draw.
void BM_GLRawDynQuads(benchmark::State& State)
{
	const UBOOL UseVBO = UBOOL(State.range(0));
	UOpenGLRenderDevice* Device = ZrBench::GLDevice(UseVBO);
	if (!Device)
	{
		State.SkipWithError("no display (set DISPLAY, e.g. under Xvfb)");
		return;
	}
	if (UseVBO && !GL::SUPPORTS_GL_ARB_vertex_buffer_object)
	{
		State.SkipWithError("no buffer objects");
		return;
	}
	static const _WORD Indices[6] = {0, 1, 2, 0, 2, 3};
	GLuint Buffer = 0, IndexBuffer = 0;
	if (UseVBO)
	{
		// The indices live in a buffer object too, the whole quad index
		// buffer as the device keeps it: llvmpipe reads all of it on every
		// indexed draw, which is what makes this path slow there.
		GL::glGenBuffersARB(1, &Buffer);
		GL::glGenBuffersARB(1, &IndexBuffer);
	}
	FBenchVertex Vertices[4];
	// Nothing the device left bound may reinterpret the pointers below.
	if (GL::glBindBufferARB)
	{
		GL::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
		GL::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
	}
	const void* IndexBase = Indices;
	if (UseVBO)
	{
		GL::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, IndexBuffer);
		FQuadIndexBuffer Quads;
		std::vector<BYTE> All(Quads.GetSize());
		Quads.GetContents(All.data());
		GL::glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, All.size(), All.data(), GL_STATIC_DRAW_ARB);
		IndexBase = nullptr;
	}
	GL::glDisable(GL_TEXTURE_2D);
	GL::glEnableClientState(GL_VERTEX_ARRAY);
	GL::glEnableClientState(GL_COLOR_ARRAY);
	for (auto _ : State)
	{
		for (INT i = 0; i < 1000; i++)
		{
			FillQuad(Vertices, i);
			const BYTE* Base = reinterpret_cast<const BYTE*>(Vertices);
			if (UseVBO)
			{
				GL::glBindBufferARB(GL_ARRAY_BUFFER_ARB, Buffer);
				GL::glBufferDataARB(GL_ARRAY_BUFFER_ARB, 65536, nullptr, GL_DYNAMIC_DRAW_ARB);
				void* Mapped = GL::glMapBufferARB(GL_ARRAY_BUFFER_ARB, GL_WRITE_ONLY_ARB);
				std::memcpy(Mapped, Vertices, sizeof(Vertices));
				GL::glUnmapBufferARB(GL_ARRAY_BUFFER_ARB);
				Base = nullptr;
			}
			GL::glVertexPointer(3, GL_FLOAT, sizeof(FBenchVertex), Base);
			GL::glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(FBenchVertex), Base + 12);
			GL::glDrawRangeElements(GL_TRIANGLES, 0, 3, 6, GL_UNSIGNED_SHORT, IndexBase);
		}
		GL::glFinish();
	}
	if (UseVBO)
	{
		GL::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
		GL::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
		GL::glDeleteBuffersARB(1, &Buffer);
		GL::glDeleteBuffersARB(1, &IndexBuffer);
	}
	GL::glDisableClientState(GL_COLOR_ARRAY);
	State.SetItemsProcessed(State.iterations() * 1000);
}
BENCHMARK(BM_GLRawDynQuads)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

/*-----------------------------------------------------------------------------
    Texture uploads: the device's cache against a raw glTexImage2D /
    glCompressedTexImage2D loop over the same bytes. Arg 0: 256x256 RGBA8
    with mips, 1: 1024x1024 RGBA8 with mips, 2: 256x256 DXT1 with mips,
    3: 256x256 P8 with mips (the device expands it through its palette; the
    raw loop sends the expanded texels).
-----------------------------------------------------------------------------*/

struct FBenchTexture
{
	UTexture* Texture = nullptr;
	std::vector<std::vector<BYTE>> Upload; // what the raw loop sends per level
	INT Format = TEXF_RGBA8;
	SQWORD Bytes = 0;
};

FBenchTexture& BenchTexture(INT Kind)
{
	static FBenchTexture Textures[4];
	FBenchTexture& B = Textures[Kind];
	if (B.Texture)
		return B;
	const INT Size = Kind == 1 ? 1024 : 256;
	B.Format = Kind == 2 ? TEXF_DXT1 : Kind == 3 ? TEXF_P8 : TEXF_RGBA8;
	UTexture* T = ConstructObject<UTexture>(UTexture::StaticClass(), UObject::GetTransientPackage());
	T->Format = static_cast<BYTE>(B.Format);
	T->USize = T->VSize = T->UClamp = T->VClamp = Size;
	T->UBits = T->VBits = static_cast<BYTE>(appCeilLogTwo(Size));
	if (B.Format == TEXF_P8)
	{
		T->Palette = ConstructObject<UPalette>(UPalette::StaticClass(), UObject::GetTransientPackage());
		for (INT i = 0; i < 256; i++)
			T->Palette->Colors.AddItem(FColor(BYTE(i), BYTE(255 - i), BYTE(i / 2), 255));
	}
	for (INT m = 0; (Size >> m) >= 1; m++)
	{
		const INT W = Size >> m;
		FMipmap* M = new (T->Mips) FMipmap(BYTE(appCeilLogTwo(W)), BYTE(appCeilLogTwo(W)));
		M->DataArray.AddZeroed(INT(appTextureMipBytes(B.Format, W, W)));
		for (INT i = 0; i < M->DataArray.Num(); i++)
			M->DataArray(i) = BYTE(i * 7 + m);
		if (B.Format == TEXF_P8)
		{
			std::vector<BYTE> Expanded(size_t(W) * W * 4);
			for (INT i = 0; i < W * W; i++)
				memcpy(&Expanded[size_t(i) * 4], &T->Palette->Colors(M->DataArray(i)), 4);
			B.Upload.push_back(Expanded);
		}
		else
			B.Upload.emplace_back(M->DataArray.GetData(), M->DataArray.GetData() + M->DataArray.Num());
		B.Bytes += SQWORD(B.Upload.back().size());
	}
	T->PostLoad();
	B.Texture = T;
	return B;
}

void BM_GLDeviceTextureUpload(benchmark::State& State)
{
	UOpenGLRenderDevice* Device = ZrBench::GLDevice(0);
	if (!Device)
	{
		State.SkipWithError("no display");
		return;
	}
	FBenchTexture& B = BenchTexture(INT(State.range(0)));
	for (auto _ : State)
	{
		B.Texture->bRealtimeChanged = 1;
		Device->RenderInterface->CacheTexture(B.Texture->GetRenderInterface());
		GL::glFinish();
	}
	State.SetBytesProcessed(State.iterations() * B.Bytes);
}
BENCHMARK(BM_GLDeviceTextureUpload)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_GLRawTextureUpload(benchmark::State& State)
{
	UOpenGLRenderDevice* Device = ZrBench::GLDevice(0);
	if (!Device)
	{
		State.SkipWithError("no display");
		return;
	}
	FBenchTexture& B = BenchTexture(INT(State.range(0)));
	GLuint Name = 0;
	GL::glGenTextures(1, &Name);
	GL::glBindTexture(GL_TEXTURE_2D, Name);
	const UBOOL S3TC = GL::SUPPORTS_GL_EXT_texture_compression_s3tc;
	for (auto _ : State)
	{
		const INT Size = B.Texture->USize;
		for (size_t m = 0; m < B.Upload.size(); m++)
		{
			const INT W = std::max(Size >> m, 1);
			if (B.Format == TEXF_DXT1 && S3TC)
			{
				if (W < 4)
					break;
				GL::glCompressedTexImage2DARB(GL_TEXTURE_2D, GLint(m), GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, W, W, 0,
				                              GLsizei(B.Upload[m].size()), B.Upload[m].data());
			}
			else if (B.Format != TEXF_DXT1)
			{
				if (m > 0 && W <= 1)
					break;
				GL::glTexImage2D(GL_TEXTURE_2D, GLint(m), GL_RGBA, W, W, 0, GL_BGRA, GL_UNSIGNED_BYTE,
				                 B.Upload[m].data());
			}
		}
		GL::glFinish();
	}
	GL::glDeleteTextures(1, &Name);
	State.SetBytesProcessed(State.iterations() * B.Bytes);
}
BENCHMARK(BM_GLRawTextureUpload)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
/*-----------------------------------------------------------------------------
    Materials: SetMaterial for four kinds with the pass pool warm, and a
    frame of 1000 tiles that cycle through them, with the GL state calls the
    per-unit stage cache sent and left out, against a raw GL loop that sets
    the same state for every tile.
-----------------------------------------------------------------------------*/

UTexture* BenchSolid(FColor Color)
{
	UTexture* T = ConstructObject<UTexture>(UTexture::StaticClass(), UObject::GetTransientPackage());
	T->Format = TEXF_RGBA8;
	T->USize = T->VSize = T->UClamp = T->VClamp = 16;
	T->UBits = T->VBits = 4;
	FMipmap* M = new (T->Mips) FMipmap(4, 4);
	M->DataArray.AddZeroed(16 * 16 * 4);
	for (INT i = 0; i < 256; i++)
		memcpy(&M->DataArray(i * 4), &Color, 4);
	return T;
}

// 0 a bitmap, 1 a shader with a light map (lighting on), 2 a nested
// combiner, 3 a final blend.
struct FBenchMaterials
{
	UMaterial* Kinds[4] = {};
	UTexture* Lightmap = nullptr;
};

FBenchMaterials& BenchMaterials()
{
	static FBenchMaterials B;
	if (B.Kinds[0])
		return B;
	UTexture* Red = BenchSolid(FColor(255, 0, 0, 255));
	UTexture* Green = BenchSolid(FColor(0, 255, 0, 255));
	B.Lightmap = BenchSolid(FColor(128, 128, 128, 255));
	UShader* Shader = ConstructObject<UShader>(UShader::StaticClass(), UObject::GetTransientPackage());
	Shader->Diffuse = Red;
	UCombiner* Inner = ConstructObject<UCombiner>(UCombiner::StaticClass(), UObject::GetTransientPackage());
	Inner->Material1 = Red;
	Inner->Material2 = Green;
	Inner->CombineOperation = CO_Multiply;
	UCombiner* Outer = ConstructObject<UCombiner>(UCombiner::StaticClass(), UObject::GetTransientPackage());
	Outer->Material1 = Inner;
	Outer->Material2 = Green;
	Outer->CombineOperation = CO_Add;
	UFinalBlend* Final = ConstructObject<UFinalBlend>(UFinalBlend::StaticClass(), UObject::GetTransientPackage());
	Final->Material = Green;
	Final->FrameBufferBlending = FB_AlphaBlend;
	B.Kinds[0] = Red;
	B.Kinds[1] = Shader;
	B.Kinds[2] = Outer;
	B.Kinds[3] = Final;
	return B;
}

void BenchLighting(FRenderInterface* RI, INT Kind)
{
	FBenchMaterials& B = BenchMaterials();
	RI->EnableLighting(0, Kind == 1, 0, Kind == 1 ? B.Lightmap->GetRenderInterface() : nullptr, 0,
	                   FSphere(FVector(0, 0, 0), 0));
}

void BM_GLSetMaterial(benchmark::State& State)
{
	UOpenGLRenderDevice* Device = ZrBench::GLDevice(0);
	if (!Device)
	{
		State.SkipWithError("no display");
		return;
	}
	const INT Kind = INT(State.range(0));
	UMaterial* M = BenchMaterials().Kinds[Kind];
	FRenderInterface* RI = Device->Lock(ZrBench::GLViewport(), nullptr, nullptr);
	BenchLighting(RI, Kind);
	RI->SetMaterial(M, nullptr, nullptr, nullptr);
	for (auto _ : State)
		RI->SetMaterial(M, nullptr, nullptr, nullptr);
	Device->Unlock(RI);
}
BENCHMARK(BM_GLSetMaterial)->Arg(0)->Arg(1)->Arg(2)->Arg(3);

// 1000 tiles, each with the next material of the four and one quad.
void BM_GLDeviceMaterialTiles(benchmark::State& State)
{
	UOpenGLRenderDevice* Device = ZrBench::GLDevice(0);
	if (!Device)
	{
		State.SkipWithError("no display");
		return;
	}
	FBenchMaterials& B = BenchMaterials();
	const QWORD Sent0 = Device->StageCallsSent, Suppressed0 = Device->StageCallsSuppressed;
	for (auto _ : State)
	{
		FRenderInterface* RI = Device->Lock(ZrBench::GLViewport(), nullptr, nullptr);
		for (INT i = 0; i < 1000; i++)
		{
			BenchLighting(RI, i & 3);
			RI->SetMaterial(B.Kinds[i & 3], nullptr, nullptr, nullptr);
			BYTE* Buffer = nullptr;
			RI->LockDynBuffer(&Buffer, 4, sizeof(FBenchVertex), DVF_Position | DVF_Diffuse);
			FillQuad(reinterpret_cast<FBenchVertex*>(Buffer), i);
			RI->DrawDynQuads(1);
		}
		Device->Unlock(RI);
		GL::glFinish();
	}
	const DOUBLE Frames = DOUBLE(State.iterations());
	State.counters["sent/frame"] = DOUBLE(Device->StageCallsSent - Sent0) / Frames;
	State.counters["suppressed/frame"] = DOUBLE(Device->StageCallsSuppressed - Suppressed0) / Frames;
	State.SetItemsProcessed(State.iterations() * 1000);
}
BENCHMARK(BM_GLDeviceMaterialTiles)->Unit(benchmark::kMillisecond);

// The same frame by hand: every tile binds its textures and sends every
// combiner value of its stages, blending and depth state, then draws.
void BM_GLRawMaterialTiles(benchmark::State& State)
{
	UOpenGLRenderDevice* Device = ZrBench::GLDevice(0);
	if (!Device)
	{
		State.SkipWithError("no display");
		return;
	}
	FBenchMaterials& B = BenchMaterials();
	// The decoded passes of each kind, taken from the device once.
	std::vector<FOpenGLMaterialState> Passes[4];
	{
		FOpenGLRenderInterface* RI =
		    static_cast<FOpenGLRenderInterface*>(Device->Lock(ZrBench::GLViewport(), nullptr, nullptr));
		for (INT k = 0; k < 4; k++)
		{
			BenchLighting(RI, k);
			RI->SetMaterial(B.Kinds[k], nullptr, nullptr, nullptr);
			for (INT p = 0; p < RI->CurrentState->NumMaterialStates; p++)
				Passes[k].push_back(*RI->CurrentState->MaterialStates[p]);
		}
		Device->Unlock(RI);
	}
	if (GL::glBindBufferARB)
	{
		GL::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
		GL::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
	}
	static const _WORD Indices[6] = {0, 1, 2, 0, 2, 3};
	FBenchVertex Vertices[4];
	GL::glEnableClientState(GL_VERTEX_ARRAY);
	GL::glEnableClientState(GL_COLOR_ARRAY);
	for (auto _ : State)
	{
		for (INT i = 0; i < 1000; i++)
		{
			for (const FOpenGLMaterialState& Pass : Passes[i & 3])
			{
				GL::glBlendFunc(Pass.SrcBlend, Pass.DstBlend);
				GL::glDepthMask(Pass.ZWrite ? GL_TRUE : GL_FALSE);
				for (INT s = 0; s < Pass.StagesUsed; s++)
				{
					const FOpenGLMaterialStateStage& St = Pass.Stages[s];
					GL::glActiveTextureARB(GL_TEXTURE0_ARB + s);
					GL::glEnable(GL_TEXTURE_2D);
					GL::glBindTexture(GL_TEXTURE_2D, St.Texture ? St.Texture->TextureName : 0);
					const GLenum Names[16] = {GL_COMBINE_RGB_ARB,    GL_COMBINE_ALPHA_ARB,  GL_RGB_SCALE_ARB,
					                          GL_ALPHA_SCALE,        GL_SOURCE0_RGB_ARB,    GL_SOURCE1_RGB_ARB,
					                          GL_SOURCE2_RGB_ARB,    GL_SOURCE0_ALPHA_ARB,  GL_SOURCE1_ALPHA_ARB,
					                          GL_SOURCE2_ALPHA_ARB,  GL_OPERAND0_RGB_ARB,   GL_OPERAND1_RGB_ARB,
					                          GL_OPERAND2_RGB_ARB,   GL_OPERAND0_ALPHA_ARB, GL_OPERAND1_ALPHA_ARB,
					                          GL_OPERAND2_ALPHA_ARB};
					const GLint Values[16] = {St.ColorOp,      St.AlphaOp,       GLint(St.ColorScale), GLint(St.AlphaScale),
					                          St.ColorSource0, St.ColorSource1,  St.ColorSource2,      St.AlphaSource0,
					                          St.AlphaSource1, St.AlphaSource2,  St.ColorOperand0,     St.ColorOperand1,
					                          St.ColorOperand2, St.AlphaOperand0, St.AlphaOperand1,    St.AlphaOperand2};
					for (INT v = 0; v < 16; v++)
						GL::glTexEnvi(GL_TEXTURE_ENV, Names[v], Values[v]);
				}
				for (INT s = Pass.StagesUsed; s < Device->NumTextureUnits; s++)
				{
					GL::glActiveTextureARB(GL_TEXTURE0_ARB + s);
					GL::glDisable(GL_TEXTURE_2D);
				}
				GL::glActiveTextureARB(GL_TEXTURE0_ARB);
				FillQuad(Vertices, i);
				GL::glVertexPointer(3, GL_FLOAT, sizeof(FBenchVertex), Vertices);
				GL::glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(FBenchVertex), reinterpret_cast<BYTE*>(Vertices) + 12);
				GL::glDrawRangeElements(GL_TRIANGLES, 0, 3, 6, GL_UNSIGNED_SHORT, Indices);
			}
		}
		GL::glFinish();
	}
	GL::glDisableClientState(GL_COLOR_ARRAY);
	State.SetItemsProcessed(State.iterations() * 1000);
}
BENCHMARK(BM_GLRawMaterialTiles)->Unit(benchmark::kMillisecond);

/*-----------------------------------------------------------------------------
    The canvas: a frame of 1000 tiles of one texture, of 1000 tiles that
    alternate between two textures, and of 200 lines of 40 glyphs, drawn
    through UCanvas and its batcher into the device; each against a minimal
    GL path that draws the same quads with the same textures (client arrays,
    one draw per texture run). Also WrappedPrint of 1 KB of text.
-----------------------------------------------------------------------------*/

struct FBenchCanvas
{
	UCanvas* Canvas = nullptr;
	UFont* Font = nullptr;
	UTexture* Textures[2] = {};
};

FBenchCanvas& BenchCanvas()
{
	static FBenchCanvas C;
	if (C.Canvas)
		return C;
	C.Textures[0] = BenchSolid(FColor(200, 100, 50, 255));
	C.Textures[1] = BenchSolid(FColor(50, 100, 200, 255));
	C.Font = ConstructObject<UFont>(UFont::StaticClass(), UObject::GetTransientPackage());
	C.Font->Textures.AddItem(BenchSolid(FColor(255, 255, 255, 255)));
	for (INT c = 0; c < 256; c++)
	{
		FFontCharacter G{};
		G.StartU = c % 2;
		G.StartV = c / 128;
		G.USize = 8;
		G.VSize = 12;
		C.Font->Characters.AddItem(G);
	}
	C.Font->Kerning = 1;
	C.Font->Scale = 1.f;
	UCanvas* K = ConstructObject<UCanvas>(UCanvas::StaticClass(), UObject::GetTransientPackage());
	K->ColorScale = FPlane(1, 1, 1, 1);
	K->RenderStyle = RSTY_Normal;
	K->TextScaleX = K->TextScaleY = 1.f;
	K->PenColor = FColor(255, 255, 255, 255);
	K->ClipWidth = 640.f;
	K->ClipHeight = 480.f;
	K->ScreenWidth = 640;
	K->ScreenHeight = 480;
	K->TextFont = C.Font;
	K->Batcher = new FCanvasUtil(nullptr, nullptr);
	K->Batcher->SetSize(640, 480);
	for (UObject* Obj : {static_cast<UObject*>(K), static_cast<UObject*>(C.Font), static_cast<UObject*>(C.Textures[0]),
	                     static_cast<UObject*>(C.Textures[1])})
		Obj->AddToRoot();
	C.Canvas = K;
	return C;
}

// The text of line i: 40 printable characters.
const TCHAR* BenchLine(INT i)
{
	static TCHAR Line[41];
	for (INT c = 0; c < 40; c++)
		Line[c] = TCHAR('!' + (i * 7 + c) % 90);
	Line[40] = 0;
	return Line;
}

// 0: 1000 tiles of one texture; 1: 1000 tiles alternating two; 2: 200 lines
// of 40 glyphs.
void DrawBenchCanvasFrame(FBenchCanvas& C, INT Kind)
{
	UCanvas* K = C.Canvas;
	if (Kind < 2)
	{
		for (INT i = 0; i < 1000; i++)
			K->DrawTile(C.Textures[Kind ? (i & 1) : 0], FLOAT((i % 40) * 16), FLOAT((i / 40) * 16), 14.f, 14.f, 0.f,
			            0.f, 16.f, 16.f, 0.f, FPlane(1, 1, 1, 1), FPlane(0, 0, 0, 0));
		return;
	}
	for (INT i = 0; i < 200; i++)
	{
		FPlane Color(1, 1, 1, 1);
		DrawString(K, C.Font, 1.f, 1.f, 0, (i % 40) * 12, BenchLine(i), Color, 0, 0);
	}
}

void BM_CanvasFrame(benchmark::State& State)
{
	UOpenGLRenderDevice* Device = ZrBench::GLDevice(0);
	if (!Device)
	{
		State.SkipWithError("no display");
		return;
	}
	FBenchCanvas& C = BenchCanvas();
	const INT Kind = INT(State.range(0));
	for (auto _ : State)
	{
		FRenderInterface* RI = Device->Lock(ZrBench::GLViewport(), nullptr, nullptr);
		C.Canvas->Batcher->RenderInterface = RI;
		DrawBenchCanvasFrame(C, Kind);
		C.Canvas->Batcher->Flush();
		C.Canvas->Batcher->RenderInterface = nullptr;
		Device->Unlock(RI);
		GL::glFinish();
	}
	State.SetItemsProcessed(State.iterations() * (Kind < 2 ? 1000 : 8000));
}
BENCHMARK(BM_CanvasFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The same quads by hand: the canvas's own vertices of the frame (taken
// once from its batcher), drawn from client arrays with one glDrawArrays
// per run of one texture, through textures uploaded here.
void BM_CanvasRawGL(benchmark::State& State)
{
	UOpenGLRenderDevice* Device = ZrBench::GLDevice(0);
	if (!Device)
	{
		State.SkipWithError("no display");
		return;
	}
	FBenchCanvas& C = BenchCanvas();
	const INT Kind = INT(State.range(0));
	// The vertices and the texture of each quad.
	struct FRun
	{
		INT Texture, First, Count;
	};
	std::vector<FCanvasVertex> Vertices;
	std::vector<FRun> Runs;
	{
		FCanvasUtil* B = C.Canvas->Batcher;
		B->RenderInterface = nullptr;
		// One texture keeps the whole frame in the batcher (a change of
		// material would flush it); the runs below alternate.
		DrawBenchCanvasFrame(C, Kind == 1 ? 0 : Kind);
		for (INT i = 0; i < B->Vertices.Num(); i++)
			Vertices.push_back(B->Vertices(i));
		B->Vertices.Empty();
		B->NumPrimitives = 0;
		B->CurrentMaterial = nullptr;
		const INT Quads = INT(Vertices.size()) / 6;
		for (INT q = 0; q < Quads; q++)
		{
			const INT Tex = Kind == 1 ? (q & 1) : 0;
			if (!Runs.empty() && Runs.back().Texture == Tex)
				Runs.back().Count += 6;
			else
				Runs.push_back({Tex, q * 6, 6});
		}
	}
	GLuint Names[2] = {};
	GL::glGenTextures(2, Names);
	for (INT t = 0; t < 2; t++)
	{
		std::vector<BYTE> Texels(16 * 16 * 4, BYTE(100 + t * 50));
		GL::glBindTexture(GL_TEXTURE_2D, Names[t]);
		GL::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
		GL::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, Texels.data());
	}
	if (GL::glBindBufferARB)
	{
		GL::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
		GL::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
	}
	GL::glActiveTextureARB(GL_TEXTURE0_ARB);
	GL::glEnable(GL_TEXTURE_2D);
	GL::glEnableClientState(GL_VERTEX_ARRAY);
	GL::glEnableClientState(GL_COLOR_ARRAY);
	GL::glEnableClientState(GL_TEXTURE_COORD_ARRAY);
	const BYTE* Base = reinterpret_cast<const BYTE*>(Vertices.data());
	for (auto _ : State)
	{
		GL::glVertexPointer(3, GL_FLOAT, sizeof(FCanvasVertex), Base);
		GL::glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(FCanvasVertex), Base + 12);
		GL::glTexCoordPointer(2, GL_FLOAT, sizeof(FCanvasVertex), Base + 16);
		for (const FRun& Run : Runs)
		{
			GL::glBindTexture(GL_TEXTURE_2D, Names[Run.Texture]);
			GL::glDrawArrays(GL_TRIANGLES, Run.First, Run.Count);
		}
		GL::glFinish();
	}
	GL::glDisableClientState(GL_TEXTURE_COORD_ARRAY);
	GL::glDisableClientState(GL_COLOR_ARRAY);
	GL::glDeleteTextures(2, Names);
	State.SetItemsProcessed(State.iterations() * (Kind < 2 ? 1000 : 8000));
}
BENCHMARK(BM_CanvasRawGL)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// WrappedPrint of 1 KB of words into a 400-pixel column (batched, not
// drawn: the batcher has no render interface).
void BM_CanvasWrappedPrint1K(benchmark::State& State)
{
	if (!ZrBench::GLDevice(0))
	{
		State.SkipWithError("no display");
		return;
	}
	FBenchCanvas& C = BenchCanvas();
	FString Text;
	for (INT i = 0; Text.Len() < 1024; i++)
		Text += FString::Printf(TEXT("word%i "), i);
	Text = Text.Left(1024);
	UCanvas* K = C.Canvas;
	K->Batcher->RenderInterface = nullptr;
	K->ClipWidth = 400.f;
	for (auto _ : State)
	{
		K->PenX = K->PenY = 0.f;
		K->WrappedPrintText(C.Font, 1.f, 1.f, 0, *Text);
		K->Batcher->Vertices.Empty();
		K->Batcher->NumPrimitives = 0;
	}
	K->ClipWidth = 640.f;
	State.SetBytesProcessed(State.iterations() * 1024);
}
BENCHMARK(BM_CanvasWrappedPrint1K);
} // namespace
