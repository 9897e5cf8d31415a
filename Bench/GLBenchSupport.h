// The OpenGL device the benchmarks draw with: one 640x480 SDL window made
// on first use (under Xvfb, with DISPLAY set), shared by every benchmark
// of the program, since a process holds one such window.
#pragma once

#include "BenchSupport.h"
#include "Engine.h"
#include "OpenGLDrv.h"

#include <SDL/SDL.h>

#include <cstdlib>

namespace ZrBench
{
// A client and a viewport of no platform, for the objects a frame drawn
// on the device asks for (a GUI controller's owner, a scene's viewport);
// the viewport reads no input.
class UBenchClient : public UClient
{
	DECLARE_CLASS(UBenchClient, UClient, CLASS_Transient, EngineBench)
public:
	UBenchClient() {}
};
class UBenchViewport : public UViewport
{
	DECLARE_CLASS(UBenchViewport, UViewport, CLASS_Transient, EngineBench)
public:
	UBenchViewport() {}
	void ReadInput(FLOAT) override {}
};

// The window's surface; the devices' viewport hooks read its size.
inline SDL_Surface*& GLSurface()
{
	static SDL_Surface* Surface = nullptr;
	return Surface;
}

// What the device is locked and sized with: the window, not a viewport
// object (the hooks answer for it).
inline UViewport* GLViewport()
{
	return reinterpret_cast<UViewport*>(&GLSurface());
}

// The device, its buffer-object switch as asked; null without a display.
inline UOpenGLRenderDevice* GLDevice(UBOOL UseVBO)
{
	// The device's questions go to the window, never to a viewport object
	// (a viewport made since installs hooks of its own).
	FRenderViewportHooks Hooks = {};
	Hooks.GetSizeX = [](UViewport*) { return GLSurface() ? INT(GLSurface()->w) : 0; };
	Hooks.GetSizeY = [](UViewport*) { return GLSurface() ? INT(GLSurface()->h) : 0; };
	Hooks.ResizeViewport = [](UViewport*, DWORD, INT X, INT Y, UBOOL) -> UBOOL
	{
		GLSurface() = SDL_SetVideoMode(X, Y, 0, SDL_OPENGL);
		return GLSurface() != nullptr;
	};
	GRenderViewportHooks = Hooks;
	static UOpenGLRenderDevice* Device = nullptr;
	static bool Tried = false;
	if (!Tried)
	{
		Tried = true;
		if (!std::getenv("DISPLAY"))
			return nullptr;
		setenv("SDL_VIDEODRIVER", "x11", 0);
		if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) != 0)
			return nullptr;
		StartObjects();
		RegisterEngineClasses();
		RegisterOpenGLDrvClasses();
		appStrcpy(GCmdLine, TEXT(" -NOGAMMA"));
		Device = static_cast<UOpenGLRenderDevice*>(
		    UObject::StaticConstructObject(UOpenGLRenderDevice::StaticClass(), UObject::GetTransientPackage()));
		Device->MaxTextureUnits = 8;
		Device->LevelOfAnisotropy = 1;
		Device->Init();
	}
	if (!Device)
		return nullptr;
	static INT CurrentVBO = -1;
	if (CurrentVBO != INT(UseVBO))
	{
		Device->UseVBO = UseVBO;
		if (!Device->SetRes(GLViewport(), 640, 480, 0, 4))
			return nullptr;
		CurrentVBO = UseVBO;
	}
	return Device;
}

// A rooted client's viewport looking through a new player controller of
// the level, which shows what the given flags show (none: the controller's
// own). Making a viewport installs the engine's viewport hooks; the
// device's own come back, so that it keeps asking the window.
inline UViewport* NewBenchSceneViewport(ULevel* Level, DWORD ShowFlags)
{
	UClient* Client = ConstructObject<UClient>(UBenchClient::StaticClass(), UObject::GetTransientPackage());
	Client->AddToRoot();
	UViewport* Viewport = ConstructObject<UViewport>(UBenchViewport::StaticClass(), Client);
	APlayerController* Viewer = static_cast<APlayerController*>(Level->SpawnActor(APlayerController::StaticClass()));
	if (ShowFlags)
		Viewer->ShowFlags = ShowFlags;
	Viewport->Actor = Viewer;
	GLDevice(0);
	return Viewport;
}
// The samples one Frame writes past the depth test, counted by an
// occlusion query (0 where the driver has none; the frame is drawn either
// way): both sides of a comparison draw the same.
template <typename FFrame> double FrameSamples(FFrame&& Frame)
{
	typedef void(APIENTRY * FGenQueries)(GLsizei, GLuint*);
	typedef void(APIENTRY * FQuery)(GLenum, GLuint);
	typedef void(APIENTRY * FEndQuery)(GLenum);
	typedef void(APIENTRY * FQueryResult)(GLuint, GLenum, GLuint*);
	auto Gen = reinterpret_cast<FGenQueries>(SDL_GL_GetProcAddress("glGenQueriesARB"));
	auto Begin = reinterpret_cast<FQuery>(SDL_GL_GetProcAddress("glBeginQueryARB"));
	auto End = reinterpret_cast<FEndQuery>(SDL_GL_GetProcAddress("glEndQueryARB"));
	auto Result = reinterpret_cast<FQueryResult>(SDL_GL_GetProcAddress("glGetQueryObjectuivARB"));
	auto Delete = reinterpret_cast<FGenQueries>(SDL_GL_GetProcAddress("glDeleteQueriesARB"));
	if (!Gen || !Begin || !End || !Result || !Delete)
	{
		Frame();
		return 0;
	}
	GLuint Query = 0, Samples = 0;
	Gen(1, &Query);
	Begin(GL_SAMPLES_PASSED_ARB, Query);
	Frame();
	End(GL_SAMPLES_PASSED_ARB);
	Result(Query, GL_QUERY_RESULT_ARB, &Samples);
	Delete(1, &Query);
	return double(Samples);
}
} // namespace ZrBench
