// What the GUI benchmarks share: the packages and classes they start from,
// a controller owned by a viewport of a client, the 640x480 canvas they
// batch on, and the two OpenGL frames they time (through the device, and
// the same quads by hand).
#pragma once

#include "GLBenchSupport.h"
#include "ZrGameInterface.h"
#include "ZrGameNatives.h"

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace ZrBench
{
// The object system, Engine's and GameInterface's classes with script on,
// and the given packages (paths below the install tree) loaded; false when
// one did not load.
inline bool StartGUIPackages(std::initializer_list<const char*> Packages)
{
	StartObjects();
	GIsClient = GIsServer = 1;
	GIsScriptable = 1;
	GInitRunaway();
	RegisterEngineClasses();
	RegisterGameInterfaceClasses();
	RegisterGameNativesClasses();
	if (ENGINE_CloseMenu == NAME_None)
		appInitEngineNames();
	for (const char* Base : Packages)
		if (!UObject::LoadPackage(nullptr, *FString(appFromAnsi((std::string(ZR_GAME_DIR) + Base).c_str())),
		                          LF_Quiet | LF_NoWarning))
			return false;
	return true;
}

// StartGUIPackages of the menu fixture's packages (MenuGame and the fonts
// over the engine's), once per process; false when one did not load.
inline bool LoadMenuFixturePackages()
{
	static const bool Loaded = StartGUIPackages(
	    {"/System/Core.q", "/System/Engine.q", "/System/VAzar.q", "/System/RIraradede.q", "/System/MenuGame.q",
	     "/Textures/Fonts.qtx"});
	return Loaded;
}

// The menu fixture's style FixtureStyle, or null.
inline UGUIStyles* MenuFixtureStyle()
{
	UPackage* Menu = FindObject<UPackage>(nullptr, TEXT("MenuGame"));
	return Menu ? FindObject<UGUIStyles>(Menu, TEXT("FixtureStyle")) : nullptr;
}

// A rooted 640x480 controller whose viewport belongs to a new client of
// the given class, with an interaction master.
inline UGUIController* NewGUIController(UClass* ClientClass)
{
	UObject* Transient = UObject::GetTransientPackage();
	UClient* Client = static_cast<UClient*>(UObject::StaticConstructObject(ClientClass, Transient));
	Client->AddToRoot();
	UViewport* Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
	Viewport->SizeX = 640;
	Viewport->SizeY = 480;
	Client->Viewports.AddItem(Viewport);
	UInteractionMaster* Master = ConstructObject<UInteractionMaster>(UInteractionMaster::StaticClass(), Transient);
	Master->Client = Client;
	Master->AddToRoot();
	UGUIController* C = ConstructObject<UGUIController>(UGUIController::StaticClass(), Transient);
	C->AddToRoot();
	C->OwnerViewport = Viewport;
	C->OwnerMaster = Master;
	C->ResX = 640;
	C->ResY = 480;
	return C;
}

// A rooted 640x480 canvas batching without a device.
inline UCanvas* NewGUICanvas()
{
	UCanvas* K = ConstructObject<UCanvas>(UCanvas::StaticClass(), UObject::GetTransientPackage());
	K->ColorScale = FPlane(1, 1, 1, 1);
	K->RenderStyle = 1;
	K->TextScaleX = K->TextScaleY = 1.f;
	K->ClipWidth = 640.f;
	K->ClipHeight = 480.f;
	K->ScreenWidth = 640;
	K->ScreenHeight = 480;
	K->Batcher = new FCanvasUtil(nullptr, nullptr);
	K->Batcher->SetSize(640, 480);
	K->AddToRoot();
	return K;
}

// Both render passes of the controller's page on the device each
// iteration, finished with glFinish.
inline void TimeGUIFrameGL(benchmark::State& State, UOpenGLRenderDevice* Device, UGUIController* Controller,
                           UCanvas* Canvas, INT Items)
{
	for (auto _ : State)
	{
		FRenderInterface* RI = Device->Lock(GLViewport(), nullptr, nullptr);
		Canvas->Batcher->RenderInterface = RI;
		Controller->NativePreRender(Canvas);
		Controller->NativePostRender(Canvas);
		Canvas->Batcher->Flush();
		Canvas->Batcher->RenderInterface = nullptr;
		Device->Unlock(RI);
		UOpenGLRenderDevice::glFinish();
	}
	State.SetItemsProcessed(State.iterations() * Items);
}

// The same quads by hand: the canvas's vertices of one controller frame
// (taken once from its batcher), one glDrawArrays through a grey square
// texture of the given size uploaded here; with bFrameTexture, through the
// very texture the frame drew with instead (an RGBA8 page such as a
// font's, uploaded here and blended by its alpha).
inline void TimeGUIRawGL(benchmark::State& State, UGUIController* Controller, UCanvas* Canvas, INT TextureSize,
                         INT Items, bool bFrameTexture = false)
{
	typedef UOpenGLRenderDevice GL;
	FCanvasUtil* Batch = Canvas->Batcher;
	Batch->RenderInterface = nullptr;
	Controller->NativePreRender(Canvas);
	Controller->NativePostRender(Canvas);
	std::vector<FCanvasVertex> Vertices;
	for (INT i = 0; i < Batch->Vertices.Num(); i++)
		Vertices.push_back(Batch->Vertices(i));
	UTexture* Page = bFrameTexture ? Cast<UTexture>(Batch->CurrentMaterial) : nullptr;
	Batch->Vertices.Empty();
	Batch->NumPrimitives = 0;
	Batch->CurrentMaterial = nullptr;
	if (bFrameTexture)
	{
		if (Page && Page->Mips.Num())
			Page->Mips(0).DataArray.Load();
		if (!Page || Page->Format != TEXF_RGBA8 || !Page->Mips.Num() ||
		    Page->Mips(0).DataArray.Num() != Page->USize * Page->VSize * 4)
		{
			State.SkipWithError("the frame drew with no RGBA8 texture");
			return;
		}
	}
	GLuint Name = 0;
	GL::glGenTextures(1, &Name);
	std::vector<BYTE> Texels(size_t(TextureSize) * TextureSize * 4, BYTE(150));
	GL::glBindTexture(GL_TEXTURE_2D, Name);
	GL::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
	if (Page)
	{
		GL::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Page->USize, Page->VSize, 0, GL_BGRA, GL_UNSIGNED_BYTE,
		                 Page->Mips(0).DataArray.GetData());
		GL::glEnable(GL_BLEND);
		GL::glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
	}
	else
		GL::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, TextureSize, TextureSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
		                 Texels.data());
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
		GL::glBindTexture(GL_TEXTURE_2D, Name);
		GL::glDrawArrays(GL_TRIANGLES, 0, GLsizei(Vertices.size()));
		GL::glFinish();
	}
	GL::glDisableClientState(GL_TEXTURE_COORD_ARRAY);
	GL::glDisableClientState(GL_COLOR_ARRAY);
	if (Page)
		GL::glDisable(GL_BLEND);
	GL::glDeleteTextures(1, &Name);
	State.counters["quads"] = FLOAT(Vertices.size() / 6);
	State.SetItemsProcessed(State.iterations() * Items);
}
} // namespace ZrBench
