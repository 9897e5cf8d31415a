// The OpenGL render device: binding, modes, frames, gamma and commands.
#include "OpenGLDrv.h"

#include <algorithm>

#include "ZrConfig.h"
#include "ZrLinker.h"
#include "ZrParse.h"

#include <SDL/SDL.h>

#include <cmath>
#include <cstring>
#include <vector>

IMPLEMENT_CLASS(UOpenGLRenderDevice)

/*-----------------------------------------------------------------------------
    Class-wide state.
-----------------------------------------------------------------------------*/

INT UOpenGLRenderDevice::NumDevices = 0;
// The library, its entry points and the support flags belong to the class, not to one device, so a
// change to them affects all devices.
UBOOL UOpenGLRenderDevice::GLLoaded = 0;
// Each pointer has the name and type of the global GL function. Inside the class the member hides
// the global, so a plain call such as glEnable goes through the loaded pointer and must not happen
// before Init has bound it.
#define X(Name) decltype(&::Name) UOpenGLRenderDevice::Name = nullptr;
#include "ZrOpenGLCoreNames.inl"
#undef X
#define ZR_GL_DEFINE_EXT(Group, Name, Type) Type UOpenGLRenderDevice::Name = nullptr;
ZR_GL_EXT_PROCS(ZR_GL_DEFINE_EXT)
#undef ZR_GL_DEFINE_EXT
#define ZR_GL_DEFINE_FLAG(Group) UBOOL UOpenGLRenderDevice::SUPPORTS_##Group = 0;
ZR_GL_GROUPS(ZR_GL_DEFINE_FLAG)
#undef ZR_GL_DEFINE_FLAG

/*-----------------------------------------------------------------------------
    The SDL seam.
-----------------------------------------------------------------------------*/

namespace
{
// The entries are matched to the fields of FOpenGLPlatform by position, so their order must follow
// that declaration.
const FOpenGLPlatform GSDLPlatform = {
    [](const char* Name) -> void* { return SDL_GL_GetProcAddress(Name); },
    [](const char* Path) -> int {
	    // SDL finds the GL library through its video driver: a device made
	    // before any window (the render-device test) starts that first.
	    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) < 0)
		    return -1;
	    // A null path makes SDL load the default library.
	    return SDL_GL_LoadLibrary(Path);
    },
    []() -> const char* { return SDL_GetError(); },
    [](int Attribute, int Value) -> int { return SDL_GL_SetAttribute(static_cast<SDL_GLattr>(Attribute), Value); },
    []() { SDL_GL_SwapBuffers(); },
    [](const _WORD* R, const _WORD* G, const _WORD* B) -> int {
	    // SDL 1.2 reads its video device without checking for one: after
	    // SDL_Quit (a fatal error's shutdown quits SDL before the devices
	    // restore the gamma) or before a video mode there is no ramp to set.
	    if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_GetVideoSurface())
		    return -1;
	    // SDL takes non-const tables it does not write.
	    return SDL_SetGammaRamp(const_cast<Uint16*>(R), const_cast<Uint16*>(G), const_cast<Uint16*>(B));
    },
    [](int W, int H, int Bpp, DWORD Flags) -> int { return SDL_VideoModeOK(W, H, Bpp, Flags); },
};
// The device calls this copy, while GSDLPlatform keeps the original. Most entries are tested for
// null before use, but Init calls LoadLibrary without a test, so that one must be set.
FOpenGLPlatform GPlatform = GSDLPlatform;

// One entry point of the table: where its pointer lives and its name.
struct FProcEntry
{
	// Points at the class's static pointer itself, so that binding can write through it whatever
	// the function's type is.
	void** Pointer;
	const char* Name;
};

// One extension group: its name, flag, support name and entry points.
struct FProcGroup
{
	const char* Extension;
	UBOOL* Flag;
	const char* SupportName;
	std::vector<FProcEntry> Procs;
};

typedef UOpenGLRenderDevice GL;

// The binding table, in order. Built once.
std::vector<FProcGroup>& ProcTable()
{
	// Rows are added in two steps: first all groups, then the entry points, each looked up by
	// group name. Find returns a reference into the vector, so no group may be added once entry
	// points are being attached.
	static std::vector<FProcGroup> Table;
	if (!Table.empty())
		return Table;
#define ZR_GL_GROUP_ENTRY(Group)                                                                                       \
	{                                                                                                                  \
		Table.push_back(FProcGroup{#Group, &GL::SUPPORTS_##Group, "_" #Group, {}});                                  \
	}
	ZR_GL_GROUPS(ZR_GL_GROUP_ENTRY)
#undef ZR_GL_GROUP_ENTRY
	auto Find = [](const char* Group) -> FProcGroup& {
		for (FProcGroup& G : Table)
			if (std::strcmp(G.Extension, Group) == 0)
				return G;
		// An entry point whose group is not in the group list ends here the first time the table
		// is built.
		appFailAssert("Group in table", __FILE__, __LINE__);
	};
#define X(Name) Find("GL").Procs.push_back(FProcEntry{reinterpret_cast<void**>(&GL::Name), #Name});
#include "ZrOpenGLCoreNames.inl"
#undef X
#define ZR_GL_PROC_ENTRY(Group, Name, Type) Find(#Group).Procs.push_back(FProcEntry{reinterpret_cast<void**>(&GL::Name), #Name});
	ZR_GL_EXT_PROCS(ZR_GL_PROC_ENTRY)
#undef ZR_GL_PROC_ENTRY
	return Table;
}

// 16-bit gamma entry from the client's settings.
_WORD GammaEntry(INT i, FLOAT Brightness, FLOAT Contrast, FLOAT Gamma)
{
	// The constant is close to 1 / 255, so i runs from 0 to 1 before the gamma power. Gamma must
	// not be 0; UpdateGamma sees to that.
	const DOUBLE Base = std::pow(i * 0.003921569, 1.0 / Gamma);
	// With brightness 0.5, contrast 0.5 and gamma 1 the offsets cancel and the line is straight:
	// entry 128 gives 32896 and entry 255 gives 65535. Brightness 1 lifts entry 0 to 16384.
	const DOUBLE V = (Contrast + 0.5) * 65535.0 * Base + (Brightness - 0.5) * 32768.0 - Contrast * 32768.0 + 16384.0 + 0.5;
	const INT Floor = appFloor(V);
	// The clamp must come before the cast, or the value would wrap around. With contrast 1, entry
	// 0 is about -16384 and entry 255 about 81919; they end as 0 and 65535.
	return static_cast<_WORD>(std::clamp(Floor, 0, 65535));
}
} // namespace

FOpenGLPlatform& appOpenGLPlatform()
{
	// Returned by reference and not const, so a caller can replace single entries;
	// appOpenGLSDLPlatform gives the original values to put back.
	return GPlatform;
}

const FOpenGLPlatform& appOpenGLSDLPlatform()
{
	return GSDLPlatform;
}

void UOpenGLRenderDevice::ResetBindings()
{
	// FindProc keeps a pointer that is already set, so after a change of platform the old
	// functions would stay bound unless they are cleared here. With the two counters at zero, the
	// next Init loads the library and binds again.
	for (FProcGroup& G : ProcTable())
	{
		*G.Flag = 0;
		for (FProcEntry& P : G.Procs)
			*P.Pointer = nullptr;
	}
	NumDevices = 0;
	GLLoaded = 0;
}

/*-----------------------------------------------------------------------------
    Registration.
-----------------------------------------------------------------------------*/

namespace
{
const FNativeClassInfo GOpenGLDrvClasses[] = {
    {TEXT("UOpenGLRenderDevice"), &UOpenGLRenderDevice::StaticClass, UOpenGLRenderDevice::StaticClassSlot()},
};

} // namespace

const FMemberTableInfo* appOpenGLDrvMemberTables(INT& Count)
{
// Turns the class list into one row per class and drops the superclass. The table is static, so
// the returned pointer stays valid after the call.
#define ZR_OPENGLDRV_TABLE_ENTRY(TClass, TSuper) appMemberTableInfo<TClass>(TEXT(#TClass)),
	static const FMemberTableInfo Tables[] = {ZR_OPENGLDRV_SCRIPT_CLASSES(ZR_OPENGLDRV_TABLE_ENTRY)};
#undef ZR_OPENGLDRV_TABLE_ENTRY
	Count = INT(ARRAY_COUNT(Tables));
	return Tables;
}

// The native layouts the loader checks OpenGLDrv.q's classes against.
static void RegisterOpenGLDrvMemberTables()
{
	INT NumTables = 0;
	const FMemberTableInfo* Tables = appOpenGLDrvMemberTables(NumTables);
	appRegisterNativeMemberTables(TEXT("OpenGLDrv"), Tables, NumTables);
}

const FNativePackageInfo& appOpenGLDrvPackageInfo()
{
	// Registers the member tables here as well as in RegisterOpenGLDrvClasses, so a caller of
	// either one has them in place.
	RegisterOpenGLDrvMemberTables();
	static const FNativePackageInfo Info = {TEXT("OpenGLDrv"), GOpenGLDrvClasses, ARRAY_COUNT(GOpenGLDrvClasses),
	                                        nullptr, 0};
	return Info;
}

void RegisterOpenGLDrvClasses()
{
	guard(RegisterOpenGLDrvClasses);
	appRegisterLinkedPackage(TEXT("OpenGLDrv"));
	RegisterOpenGLDrvMemberTables();
	for (const FNativeClassInfo& C : GOpenGLDrvClasses)
		C.StaticClass();
	unguard;
}

void UOpenGLRenderDevice::StaticConstructor()
{
	guard(UOpenGLRenderDevice::StaticConstructor);
	// The configuration rows load from the ini before OpenGLDrv.q gives the
	// class its script side, which declares the same rows.
	appDeclareConfigMembers(this);
	GIsOpenGL = 1;
	GIsPixomatic = 0;
	SupportsCubemaps = 1;
	SupportsDecals = 1;
	SupportsShadowBitmaps = 0;
	SupportsIntroMovies = 0;
	unguard;
}

/*-----------------------------------------------------------------------------
    Lifetime.
-----------------------------------------------------------------------------*/

UOpenGLRenderDevice::UOpenGLRenderDevice()
{
	RenderInterface = new FOpenGLRenderInterface(this);
	ResourceList = nullptr;
	// The trailing parentheses set all buckets to null. Lookups walk a chain until null, so they
	// rely on this.
	ResourceHash = new FOpenGLResource*[OPENGL_RESOURCE_HASH_SIZE]();
	VertexShaders = nullptr;
	DynamicStream = nullptr;
	DynamicIndices = nullptr;
	QuadIndexBuffer = new FQuadIndexBuffer;
	DynamicVertices = new FDynVertStream;
	LockedViewport = nullptr;
	FrameCounter = 0;
	StageCallsSent = StageCallsSuppressed = 0;
	ResetTextureUnitStates();
	BlankTexture = 0;
	NumTextureUnits = 0;
	OldRadeonZBias = 0;
	ValidContext = 0;
	RenderCaps = FRenderCaps{1, 0, 1};
	// The capabilities, also when the class defaults came from a package.
	SupportsCubemaps = 1;
	SupportsDecals = 1;
	SupportsShadowBitmaps = 0;
	SupportsIntroMovies = 0;
}

void UOpenGLRenderDevice::Destroy()
{
	guard(UOpenGLRenderDevice::Destroy);
	// Cached copies go without touching GL: the context may be gone.
	const UBOOL HadContext = ValidContext;
	// Resource destructors unlink themselves from the list and the hash, so both must still exist
	// while the two loops run; the hash array is freed further down.
	ValidContext = 0;
	DynamicStream = nullptr;
	DynamicIndices = nullptr;
	// Each delete moves ResourceList on to the next entry through the destructor. The loop would
	// not end if a destructor failed to unlink its object.
	while (ResourceList)
		delete ResourceList;
	while (VertexShaders)
		delete VertexShaders;
	ValidContext = HadContext;
	delete RenderInterface;
	RenderInterface = nullptr;
	delete QuadIndexBuffer;
	QuadIndexBuffer = nullptr;
	delete DynamicVertices;
	DynamicVertices = nullptr;
	delete[] ResourceHash;
	ResourceHash = nullptr;
	ScratchBuffer.Empty();
	Super::Destroy();
	unguard;
}

/*-----------------------------------------------------------------------------
    Binding.
-----------------------------------------------------------------------------*/

UBOOL UOpenGLRenderDevice::FindExt(const TCHAR* Name)
{
	guard(UOpenGLRenderDevice::FindExt);
	// Without a current context glGetString gives null, and the extension then counts as missing.
	const char* Extensions = glGetString ? reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)) : nullptr;
	ANSICHAR AnsiName[256];
	appToAnsi(Name, AnsiName, ARRAY_COUNT(AnsiName));
	// This is a search for a piece of text, not for a whole name. The core group, called just GL,
	// is found through the GL_ prefix of the listed extensions.
	if (Extensions && std::strstr(Extensions, AnsiName))
	{
		GLog->Logf(TEXT("OpenGL: Device supports: %s"), Name);
		return 1;
	}
	return 0;
	unguard;
}

void UOpenGLRenderDevice::FindProc(void*& ProcAddress, const char* Name, const char* SupportName, UBOOL& Supports,
                                   UBOOL /*AllowExt*/)
{
	guard(UOpenGLRenderDevice::FindProc);
	// An address found earlier is kept, so repeated calls look up just the missing ones.
	if (!ProcAddress && GPlatform.GetProcAddress)
		ProcAddress = GPlatform.GetProcAddress(Name);
	if (!ProcAddress)
	{
		// The flag is cleared after the first missing function, so a group is reported once
		// however many of its functions are absent. Groups whose flag is already 0 are not
		// reported at all.
		if (Supports)
			GLog->Logf(TEXT("OpenGL: Missing function '%s' for '%s' support"), *FString(Name), *FString(SupportName));
		Supports = 0;
	}
	unguard;
}

void UOpenGLRenderDevice::FindProcs(UBOOL AllowExt)
{
	guard(UOpenGLRenderDevice::FindProcs);
	for (FProcGroup& G : ProcTable())
	{
		// Init calls this with 0 before a context exists, so it binds addresses and leaves the
		// flags unless a function is missing. SetRes calls it with 1 once there is a context, and
		// the flags are then worked out afresh from the extension string.
		if (AllowExt)
			*G.Flag = FindExt(*FString(G.Extension));
		for (FProcEntry& P : G.Procs)
			FindProc(*P.Pointer, P.Name, G.SupportName, *G.Flag, AllowExt);
	}
	unguard;
}

UBOOL UOpenGLRenderDevice::Init()
{
	guard(UOpenGLRenderDevice::Init);
	GLog->Logf(TEXT("Initializing OpenGLDrv..."));
	GIsOpenGL = 1;
	GIsPixomatic = 0;
	SupportsCubemaps = 1;
	SupportsDecals = 1;
	SupportsShadowBitmaps = 0;
	SupportsIntroMovies = 0;
	// The first device does the binding for the class; later ones find it done. Both failures
	// return before NumDevices is raised, so a later Init tries again.
	if (NumDevices == 0)
	{
		if (!GLLoaded)
		{
			// The system's GL library, as SDL finds it.
			GLog->Logf(TEXT("binding %s"), TEXT("the default GL library"));
			if (GPlatform.LoadLibrary(nullptr) != 0)
			{
				const char* Error = GPlatform.GetError ? GPlatform.GetError() : "";
				const FString Text(Error ? Error : "");
				// A device test only asks whether the device starts here.
				if (GIsDetectingRenderDevice)
				{
					GLog->Logf(NAME_Warning, TEXT("OpenGLDrv: no GL library: %s"), *Text);
					return 0;
				}
				appErrorf(TEXT("%s"), *Text);
			}
		}
		GLLoaded = 1;
		// Assume core support and let FindProcs withdraw it: one missing core function turns the
		// flag to 0, which is tested right after.
		SUPPORTS_GL = 1;
		FindProcs(0);
		if (!SUPPORTS_GL)
		{
			if (GIsDetectingRenderDevice)
			{
				GLog->Logf(NAME_Warning, TEXT("OpenGLDrv: missing GL entry points"));
				return 0;
			}
			appErrorf(TEXT("Missing symbols - aborting."));
		}
	}
	ScratchBuffer.Add(65536);
	NumDevices++;
	GGPUVendorID = 0xEEEE;
	GGPUDeviceID = 0;
	return 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    Modes.
-----------------------------------------------------------------------------*/

UBOOL UOpenGLRenderDevice::SetRes(UViewport* Viewport, INT NewX, INT NewY, INT Fullscreen, INT ColorBytes,
                                  INT /*Unused*/)
{
	guard(UOpenGLRenderDevice::SetRes);
	// 1-3.
	if (!GIsEditor && LockedViewport)
		appErrorf(TEXT("Can't change resolution while render device is locked!"));
	GLog->Logf(TEXT("Enter SetRes: %dx%d Fullscreen %d"), NewX, NewY, Fullscreen);
	// Other values, such as 0, keep the depth chosen earlier. The next step turns the setting back
	// into 2 or 4 bytes, so the code below sees no other value.
	if (ColorBytes == 2)
		Use16bit = 1;
	else if (ColorBytes == 4)
		Use16bit = 0;
	ColorBytes = Use16bit ? 2 : 4;

	// 4-6.
	Flush(Viewport);
	if (ValidContext)
		UnSetRes(0);
	// The hint is used further down as an index into two tables of three entries, so it must lie
	// between 0 and 2.
	MultisampleHint = std::clamp(MultisampleHint, 0, 2);
	MultisampleBuffers = std::max(MultisampleBuffers, 0);
	MultisampleSamples = std::max(MultisampleSamples, 0);
	if (GPlatform.SetAttribute)
	{
		// Attributes have to be set before the mode, since SDL reads them when it creates the
		// context. Two bytes ask for 5 bits per channel and 16 bits of depth, four bytes for 8 and
		// 24.
		const INT Channel = ColorBytes == 2 ? 5 : 8;
		GPlatform.SetAttribute(SDL_GL_RED_SIZE, Channel);
		GPlatform.SetAttribute(SDL_GL_GREEN_SIZE, Channel);
		GPlatform.SetAttribute(SDL_GL_BLUE_SIZE, Channel);
		GPlatform.SetAttribute(SDL_GL_DEPTH_SIZE, ColorBytes == 2 ? 16 : 24);
		GPlatform.SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
		GPlatform.SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, MultisampleBuffers);
		GPlatform.SetAttribute(SDL_GL_MULTISAMPLESAMPLES, MultisampleSamples);
		// The swap interval is a property of the mode here: set before it.
		GPlatform.SetAttribute(SDL_GL_SWAP_CONTROL, (!GIsBenchmarking && UseVSync) ? 1 : 0);
	}

	// 7. A failed resize has put the previous mode back; the device still
	// prepares that context but reports the failure.
	UBOOL Resized = 1;
	if (GRenderViewportHooks.ResizeViewport)
		Resized = GRenderViewportHooks.ResizeViewport(Viewport, 0x80 | (Fullscreen ? 0x01 : 0), NewX, NewY, 1);

	// 8-11.
	ValidContext = 1;
	MakeCurrent();
	auto GLText = [](GLenum Name) -> FString {
		const GLubyte* S = GL::glGetString ? GL::glGetString(Name) : nullptr;
		return FString(S ? reinterpret_cast<const char*>(S) : "");
	};
	const FString Renderer = GLText(GL_RENDERER);
	GLog->Logf(TEXT("GL_VENDOR     : %s"), *GLText(GL_VENDOR));
	GLog->Logf(TEXT("GL_RENDERER   : %s"), *Renderer);
	GLog->Logf(TEXT("GL_VERSION    : %s"), *GLText(GL_VERSION));
	// The extension string needs a context, so this cannot run before the resize. It rewrites the
	// support flags, so all the adjustments below must come after it and are repeated on each mode
	// change.
	FindProcs(1);
	static const TCHAR* const OldRadeons[] = {TEXT("Radeon 7000"), TEXT("Radeon 7200"), TEXT("Radeon 7500"),
	                                          TEXT("Radeon VE"), TEXT("ATI Radeon OpenGL Engine")};
	for (const TCHAR* R : OldRadeons)
		if (appStrstr(*Renderer, R))
			OldRadeonZBias = 1;

	// 12-13.
	VARSize = std::max(VARSize, 0);
	if (GPhysicalMemory == 0)
		GLog->Logf(TEXT("OpenGL: Don't know how much RAM you've got to clamp VARsize!"));
	else
	{
		// The limit is three sixteenths of the memory, in units of 1048576: a GPhysicalMemory of
		// 536870912 gives 96. It is worked out in 64 bits and capped before it is cast to INT.
		const QWORD LimitMB = GPhysicalMemory * 3 / 16777216;
		const INT Limit = LimitMB > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<INT>(LimitMB);
		if (VARSize > Limit)
		{
			GLog->Logf(TEXT("OpenGL: Clamping VARsize to %d (was %d): not enough physical RAM."), Limit, VARSize);
			VARSize = Limit;
		}
	}
	// The driver's text is passed as an argument and not as the format, so a percent sign in it
	// does no harm. It is cut so that the terminator still fits.
	appSprintf(GMachineVideo, TEXT("%s"), *Renderer.Left(ARRAY_COUNT(GMachineVideo) - 1));

	// 14.
	GLint DepthBits = 0, StencilBits = 0, RedBits = 0, GreenBits = 0, BlueBits = 0, AlphaBits = 0;
	glGetIntegerv(GL_DEPTH_BITS, &DepthBits);
	glGetIntegerv(GL_STENCIL_BITS, &StencilBits);
	glGetIntegerv(GL_RED_BITS, &RedBits);
	glGetIntegerv(GL_GREEN_BITS, &GreenBits);
	glGetIntegerv(GL_BLUE_BITS, &BlueBits);
	glGetIntegerv(GL_ALPHA_BITS, &AlphaBits);
	GLog->Logf(TEXT("OpenGL: C%i RGB%i%i%i Z%i S%i"), ColorBytes * 8, INT(RedBits), INT(GreenBits), INT(BlueBits),
	           INT(DepthBits), INT(StencilBits));

	// 15.
	if (SUPPORTS_GL_EXT_texture_filter_anisotropic)
	{
		// Starts at 1 so that the clamp below has a usable upper bound even if the query writes
		// nothing.
		GLfloat MaxAniso = 1.0f;
		glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &MaxAniso);
		LevelOfAnisotropy = std::max(1.0f, std::min(LevelOfAnisotropy, MaxAniso));
		GLog->Logf(TEXT("OpenGL: Level of anisotropy is %f (max %f)."), LevelOfAnisotropy, FLOAT(MaxAniso));
	}

	// 16.
	if (!SUPPORTS_GL_ARB_multisample)
		GLog->Logf(TEXT("OpenGL: Not using multisample"));
	else
	{
		GLint Buffers = 0, Samples = 0;
		glGetIntegerv(GL_SAMPLE_BUFFERS_ARB, &Buffers);
		glGetIntegerv(GL_SAMPLES_ARB, &Samples);
		GLog->Logf(TEXT("OpenGL: Have %d multisamples buffer%s, %d sample%s."), INT(Buffers),
		           Buffers == 1 ? TEXT("") : TEXT("s"), INT(Samples), Samples == 1 ? TEXT("") : TEXT("s"));
		if (Buffers == 0 || Samples == 0)
		{
			GLog->Logf(TEXT("OpenGL: Failed to get a multisample GL context"));
			// The extension may be there while the context got no sample buffers. Clearing both
			// flags makes the FSAA commands in Exec report that it is not available.
			SUPPORTS_GL_ARB_multisample = 0;
			SUPPORTS_GL_NV_multisample_filter_hint = 0;
		}
		else
		{
			GLog->Logf(TEXT("OpenGL: Using multisample (%d buffers, %d samples)"), INT(Buffers), INT(Samples));
			glEnable(GL_MULTISAMPLE_ARB);
			if (SUPPORTS_GL_NV_multisample_filter_hint)
			{
				static const TCHAR* const HintNames[] = {TEXT("DONT_CARE"), TEXT("FASTEST"), TEXT("NICEST")};
				static const GLenum Hints[] = {GL_DONT_CARE, GL_FASTEST, GL_NICEST};
				GLog->Logf(TEXT("OpenGL: Using multisample hint: GL_%s"), HintNames[MultisampleHint]);
				glHint(GL_MULTISAMPLE_FILTER_HINT_NV, Hints[MultisampleHint]);
			}
		}
	}

	// 17. The vertex-array-range, Apple and ATI array paths and reversed
	// colour components exist only on drivers this build does not run on:
	// they stay off.
	SUPPORTS_GL_ATI_map_object_buffer = 0;
	SUPPORTS_GL_ATI_vertex_array_object = 0;
	SUPPORTS_GL_ATI_element_array = 0;
	SUPPORTS_GL_NV_vertex_array_range = 0;
	SUPPORTS_GL_NV_vertex_array_range2 = 0;
	SUPPORTS_GL_APPLE_vertex_array_range = 0;
	SUPPORTS_GL_APPLE_vertex_array_object = 0;
	SUPPORTS_GL_ATI_array_rev_comps_in_4_bytes = 0;
	if (SUPPORTS_GL_ATIX_texture_env_combine3)
		SUPPORTS_GL_ATI_texture_env_combine3 = 1;
	// Combine4 can also read the textures of other units, which is what the crossbar flag stands
	// for.
	if (SUPPORTS_GL_NV_texture_env_combine4)
		SUPPORTS_GL_ARB_texture_env_crossbar = 1;
	// From here on this flag means supported and wanted, so later code need not look at UseVBO as
	// well.
	if (!(SUPPORTS_GL_ARB_vertex_buffer_object && UseVBO))
		SUPPORTS_GL_ARB_vertex_buffer_object = 0;

	// 18-20.
	if (!SUPPORTS_GL_EXT_texture_compression_s3tc)
		GLog->Logf(TEXT("WARNING: OpenGL renderer relies on DXTC/S3TC support for good performance."));
	UseCompressedLightmaps = UseCompressedLightmaps && SUPPORTS_GL_EXT_texture_compression_s3tc;
	// Asks for general compression just where S3TC is missing. The setting itself is overwritten,
	// so once turned off it stays off for later mode changes.
	ForceCompression = ForceCompression && SUPPORTS_GL_ARB_texture_compression && !SUPPORTS_GL_EXT_texture_compression_s3tc;
	if (!SUPPORTS_GL_ATI_texture_env_combine3 && !SUPPORTS_GL_NV_texture_env_combine4)
		GLog->Logf(TEXT("WARNING: no support for combine3/4 extensions -> not all blend modes supported"));
	if (!SUPPORTS_GL_EXT_bgra)
		appErrorf(TEXT("Either GL_EXT_bgra or glDrawRangeElements not supported- bailing out."));

	// 21.
	if (SUPPORTS_WGL_EXT_swap_control && wglSwapIntervalEXT)
		wglSwapIntervalEXT((!GIsBenchmarking && UseVSync) ? 1 : 0);

	// 22. Default state.
	glEnable(GL_DEPTH_TEST);
	glShadeModel(GL_SMOOTH);
	glDepthMask(GL_TRUE);
	glDepthFunc(GL_LEQUAL);
	// With these factors the source is written unchanged, so blending can stay enabled and opaque
	// drawing needs nothing but the factors.
	glBlendFunc(GL_ONE, GL_ZERO);
	glEnable(GL_BLEND);
	glFogi(GL_FOG_MODE, GL_LINEAR);
	glEnable(GL_NORMALIZE);
	glEnable(GL_POLYGON_OFFSET_FILL);
	glDisable(GL_DITHER);
	glDisable(GL_CULL_FACE);
	glDisable(GL_LIGHTING);
	glEnableClientState(GL_VERTEX_ARRAY);

	// 23. Texture units.
	INT Bound = MaxTextureUnits <= 0 ? 8 : MaxTextureUnits;
	// A setting of 0 or less means 8, 1 is raised to 2 and 16 is lowered to 8. The driver's own
	// number is applied afterwards and can still bring the result down to 1.
	Bound = std::clamp(Bound, 2, 8);
	GLint DriverUnits = 1;
	glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &DriverUnits);
	NumTextureUnits = std::min(Bound, INT(DriverUnits));
	if (SUPPORTS_GL_ARB_multitexture && glActiveTextureARB)
	{
		for (INT u = 0; u < NumTextureUnits; u++)
		{
			glActiveTextureARB(GL_TEXTURE0_ARB + u);
			glDisable(GL_TEXTURE_2D);
			glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
		}
		// Unit 0 is made active again, so the glEnable below acts on it and the other units stay
		// disabled.
		glActiveTextureARB(GL_TEXTURE0_ARB);
	}
	glEnable(GL_TEXTURE_2D);
	// A new context: the units' combiner values are unknown.
	ResetTextureUnitStates();

	// 24. Material and lights.
	static const GLfloat One[4] = {1, 1, 1, 1};
	static const GLfloat Black[4] = {0, 0, 0, 1};
	glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, One);
	glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, One);
	glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, Black);
	glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, Black);
	// The tracked property is chosen before tracking is enabled. GL's default is ambient and
	// diffuse, so the other order would overwrite the white values just set with the current
	// colour.
	glColorMaterial(GL_FRONT_AND_BACK, GL_EMISSION);
	glEnable(GL_COLOR_MATERIAL);
	if (RenderInterface)
		RenderInterface->ColorMaterialIsVertexColor = 0;
	glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
	for (INT l = 0; l < 8; l++)
		glLightfv(GL_LIGHT0 + l, GL_SPECULAR, Black);

	// 25-26.
	glViewport(0, 0, NewX, NewY);
	// The scissor test stays on from here, so the rectangle must follow the size; Lock sets it
	// again for each frame.
	glScissor(0, 0, NewX, NewY);
	glEnable(GL_SCISSOR_TEST);
	static const BYTE Blank[4] = {0, 0, 0, 0};
	// One fully transparent black texel. It belongs to this context and is deleted in UnSetRes.
	glGenTextures(1, &BlankTexture);
	glBindTexture(GL_TEXTURE_2D, BlankTexture);
	glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, Blank);

	// 29.
	SupportsCubemaps = SUPPORTS_GL_ARB_texture_cube_map;
	SupportsDecals = 1;
	// Shadow bitmaps render into framebuffer objects.
	SupportsShadowBitmaps = SUPPORTS_GL_EXT_framebuffer_object ? 1 : 0;
	SupportsIntroMovies = 0;
	if (GRenderViewportHooks.ClearPendingFrame)
		GRenderViewportHooks.ClearPendingFrame(Viewport);
	UpdateGamma(Viewport);
	return Resized;
	unguard;
}

void UOpenGLRenderDevice::ShutdownAfterError()
{
	// The desktop keeps its colours after a fatal error.
	RestoreGamma();
	Super::ShutdownAfterError();
}

void UOpenGLRenderDevice::UnSetRes(INT /*Unused*/)
{
	guard(UOpenGLRenderDevice::UnSetRes);
	// The texture can be deleted only while the context is valid, so the flag is cleared last. The
	// name is set to 0 in either case, so a second call does nothing.
	if (ValidContext && BlankTexture && glDeleteTextures)
		glDeleteTextures(1, &BlankTexture);
	BlankTexture = 0;
	ValidContext = 0;
	unguard;
}

void UOpenGLRenderDevice::Exit(UViewport* Viewport)
{
	guard(UOpenGLRenderDevice::Exit);
	if (!(NumDevices > 0))
		appFailAssert("NumDevices>0", __FILE__, __LINE__);
	// Same order as in SetRes: the cached resources go first, then the context is marked as gone.
	Flush(Viewport);
	UnSetRes(1);
	RestoreGamma();
	unguard;
}

void UOpenGLRenderDevice::Flush(UViewport* /*Viewport*/)
{
	guard(UOpenGLRenderDevice::Flush);
	// These two are extra pointers to cached objects and do not own them. They are cleared first
	// so that they do not outlast the objects deleted below.
	DynamicStream = nullptr;
	DynamicIndices = nullptr;
	while (ResourceList)
		delete ResourceList;
	while (VertexShaders)
		delete VertexShaders;
	PrecacheRequested = 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    The cache.
-----------------------------------------------------------------------------*/

FOpenGLResource* UOpenGLRenderDevice::GetCachedResource(QWORD CacheId)
{
	// Different ids can share a bucket, so the full id is compared along the chain.
	for (FOpenGLResource* R = ResourceHash[appOpenGLResourceHash(CacheId)]; R; R = R->HashNext)
		if (R->CacheId == CacheId)
			return R;
	return nullptr;
}

void UOpenGLRenderDevice::FlushResource(QWORD CacheId)
{
	guard(UOpenGLRenderDevice::FlushResource);
	if (FOpenGLResource* R = GetCachedResource(CacheId))
	{
		// The dynamic pointers may refer to this very object and would dangle after the delete.
		if (R == DynamicStream)
			DynamicStream = nullptr;
		if (R == DynamicIndices)
			DynamicIndices = nullptr;
		delete R;
	}
	unguard;
}

UBOOL UOpenGLRenderDevice::ResourceCached(QWORD CacheId)
{
	return GetCachedResource(CacheId) != nullptr;
}

FOpenGLVertexShader* UOpenGLRenderDevice::GetVertexShader(EVertexShader Type, const FShaderDeclaration& Declaration)
{
	// A shader is shared by all requests with the same type and an equal declaration. The list
	// owns it, so callers must not delete it.
	for (FOpenGLVertexShader* S = VertexShaders; S; S = S->NextVertexShader)
		if (S->Type == Type && S->Declaration == Declaration)
			return S;
	// The constructor links the new shader into the list, so the next request finds it. For other
	// types that are not in the list the result is null, which callers must handle.
	if (Type == VS_FixedFunction)
		return new FOpenGLFixedVertexShader(this, Declaration);
	return nullptr;
}

FOpenGLResource::FOpenGLResource(UOpenGLRenderDevice* InRenDev, QWORD InCacheId)
    : RenDev(InRenDev), CacheId(InCacheId), CachedRevision(0), HashIndex(appOpenGLResourceHash(InCacheId)),
      LastFrameUsed(0)
{
	// The object enters the device's list and its hash bucket at the head of both. HashIndex is
	// kept so that the destructor searches the same bucket again.
	NextResource = RenDev->ResourceList;
	RenDev->ResourceList = this;
	HashNext = RenDev->ResourceHash[HashIndex];
	RenDev->ResourceHash[HashIndex] = this;
}

// Destructors do not let exceptions out by default, and one that escaped would end the program;
// noexcept(false) lifts that here.
FOpenGLResource::~FOpenGLResource() noexcept(false)
{
	// Walks the links themselves and not the objects, so removing the head needs no special case:
	// R then points at ResourceList.
	for (FOpenGLResource** R = &RenDev->ResourceList; *R; R = &(*R)->NextResource)
		if (*R == this)
		{
			*R = NextResource;
			break;
		}
	for (FOpenGLResource** R = &RenDev->ResourceHash[HashIndex]; *R; R = &(*R)->HashNext)
		if (*R == this)
		{
			*R = HashNext;
			break;
		}
}

FOpenGLVertexShader::FOpenGLVertexShader(UOpenGLRenderDevice* InRenDev, EVertexShader InType,
                                         const FShaderDeclaration& InDeclaration)
    : Type(InType), Declaration(InDeclaration), RenDev(InRenDev)
{
	NextVertexShader = RenDev->VertexShaders;
	RenDev->VertexShaders = this;
}

FOpenGLVertexShader::~FOpenGLVertexShader()
{
	for (FOpenGLVertexShader** S = &RenDev->VertexShaders; *S; S = &(*S)->NextVertexShader)
		if (*S == this)
		{
			*S = NextVertexShader;
			break;
		}
}

/*-----------------------------------------------------------------------------
    Frames.
-----------------------------------------------------------------------------*/

void UOpenGLRenderDevice::MakeCurrent()
{
	// Nothing is switched here; this just checks that SetRes has prepared a context. Locking
	// before SetRes or after UnSetRes stops here.
	check(ValidContext);
}

namespace
{
// Without the hook the size is 0, which ReadPixels takes as nothing to read.
INT ViewportSizeX(UViewport* Viewport)
{
	return GRenderViewportHooks.GetSizeX ? GRenderViewportHooks.GetSizeX(Viewport) : 0;
}
INT ViewportSizeY(UViewport* Viewport)
{
	return GRenderViewportHooks.GetSizeY ? GRenderViewportHooks.GetSizeY(Viewport) : 0;
}
} // namespace

FRenderInterface* UOpenGLRenderDevice::Lock(UViewport* Viewport, BYTE* HitData, INT* HitSize)
{
	guard(UOpenGLRenderDevice::Lock);
	MakeCurrent();
	FrameCounter++;
	check(Viewport);
	// Outside the editor, SetRes refuses to run while this is set, so each Lock needs its Unlock.
	LockedViewport = Viewport;
	glViewport(0, 0, ViewportSizeX(Viewport), ViewportSizeY(Viewport));
	glScissor(0, 0, ViewportSizeX(Viewport), ViewportSizeY(Viewport));
	RenderInterface->Locked(Viewport, HitData, HitSize);
	return RenderInterface;
	unguard;
}

void UOpenGLRenderDevice::Unlock(FRenderInterface* /*RI*/)
{
	guard(UOpenGLRenderDevice::Unlock);
	RenderInterface->Unlocked();
	LockedViewport = nullptr;
	GLError(TEXT("UOpenGLRenderDevice::Unlock"));
	unguard;
}

void UOpenGLRenderDevice::Present(UViewport* /*Viewport*/)
{
	if (GPlatform.SwapBuffers)
		GPlatform.SwapBuffers();
}

void UOpenGLRenderDevice::ReadPixels(UViewport* Viewport, FColor* Pixels, INT Flags)
{
	guard(UOpenGLRenderDevice::ReadPixels);
	if (!Viewport || !Pixels)
		return;
	const INT W = ViewportSizeX(Viewport);
	const INT H = ViewportSizeY(Viewport);
	if (W <= 0 || H <= 0)
		return;
	// Rows are packed without padding, to match an array of FColor.
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	// A viewport whose frames drew into a target is read from the target:
	// its rows are stored top first already.
	FOpenGLRenderInterface* RI = RenderInterface;
	FOpenGLTexture* Target = RI && RI->ReadTargetViewport == Viewport ? RI->ReadTarget : nullptr;
	if (Target && Target->FramebufferName && SUPPORTS_GL_EXT_framebuffer_object)
	{
		// The target may be smaller than the viewport, so the read is limited to the part both
		// have. The whole output is cleared first, leaving the rest black instead of undefined.
		const INT TW = std::min(W, Target->CachedWidth), TH = std::min(H, Target->CachedHeight);
		for (INT y = 0; y < H; y++)
			appMemzero(Pixels + SIZE_T(y) * W, SIZE_T(W) * sizeof(FColor));
		glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, Target->FramebufferName);
		// Makes GL step by the width of the output and not by that of the read. With a viewport
		// 800 wide and a target 640 wide, row 1 starts at pixel 800 and the last 160 pixels of
		// each row stay zero.
		glPixelStorei(GL_PACK_ROW_LENGTH, W);
		glReadPixels(0, 0, TW, TH, GL_BGRA, GL_UNSIGNED_BYTE, Pixels);
		glPixelStorei(GL_PACK_ROW_LENGTH, 0);
		// The read changed the framebuffer binding, so the one the render state expects is put
		// back; 0 is the window.
		FOpenGLTexture* Bound = RI->CurrentState->RenderTarget;
		glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, Bound ? Bound->FramebufferName : 0);
		return;
	}
	glReadPixels(0, 0, W, H, GL_BGRA, GL_UNSIGNED_BYTE, Pixels);
	// GL returns the bottom row first, and flags of 0 ask for the top row first. Rows are swapped
	// in pairs: with a height of 5, rows 0 and 4 and rows 1 and 3 change places and row 2 stays.
	if (Flags == 0)
	{
		TArray<FColor> Row;
		Row.Add(W);
		for (INT i = 0; i < H / 2; i++)
		{
			FColor* A = Pixels + static_cast<SIZE_T>(i) * W;
			FColor* B = Pixels + static_cast<SIZE_T>(H - 1 - i) * W;
			appMemcpy(Row.GetData(), A, W * sizeof(FColor));
			appMemcpy(A, B, W * sizeof(FColor));
			appMemcpy(B, Row.GetData(), W * sizeof(FColor));
		}
	}
	unguard;
}

UBOOL UOpenGLRenderDevice::ReadTargetPixels(FRenderTarget* Target, FColor* Pixels)
{
	guard(UOpenGLRenderDevice::ReadTargetPixels);
	if (!Target || !Pixels || !SUPPORTS_GL_EXT_framebuffer_object)
		return 0;
	FOpenGLResource* Resource = GetCachedResource(Target->GetCacheId());
	FOpenGLTexture* Cached = Resource ? Resource->GetTexture() : nullptr;
	// The cached copy must have the target's present size, since the caller's buffer is taken to
	// hold width * height pixels of the target. A target that has not been drawn into yet has no
	// framebuffer, and the call returns 0.
	if (!Cached || !Cached->FramebufferName || Cached->CachedWidth != Target->GetWidth() ||
	    Cached->CachedHeight != Target->GetHeight())
		return 0;
	// A target's row 0 is its top row (drawing into it is turned over).
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, Cached->FramebufferName);
	glReadPixels(0, 0, Cached->CachedWidth, Cached->CachedHeight, GL_BGRA, GL_UNSIGNED_BYTE, Pixels);
	FOpenGLTexture* Bound = RenderInterface && RenderInterface->CurrentState ? RenderInterface->CurrentState->RenderTarget : nullptr;
	glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, Bound ? Bound->FramebufferName : 0);
	GLError(TEXT("UOpenGLRenderDevice::ReadTargetPixels"));
	return 1;
	unguard;
}

void UOpenGLRenderDevice::GLError(const TCHAR* Tag)
{
	guard(UOpenGLRenderDevice::GLError);
	if (!glGetError)
		return;
	// Bounded: a broken driver that never stops reporting ends the walk.
	for (INT Guard = 0; Guard < 64; Guard++)
	{
		const GLenum Error = glGetError();
		// GL can hold several errors at once, so the loop reads until none is left. Otherwise an
		// old error would be blamed on a later caller's tag.
		if (Error == GL_NO_ERROR)
			break;
		const TCHAR* Name = TEXT("UNKNOWN");
		switch (Error)
		{
		case GL_INVALID_ENUM:
			Name = TEXT("GL_INVALID_ENUM");
			break;
		case GL_INVALID_VALUE:
			Name = TEXT("GL_INVALID_VALUE");
			break;
		case GL_INVALID_OPERATION:
			Name = TEXT("GL_INVALID_OPERATION");
			break;
		case GL_STACK_OVERFLOW:
			Name = TEXT("GL_STACK_OVERFLOW");
			break;
		case GL_STACK_UNDERFLOW:
			Name = TEXT("GL_STACK_UNDERFLOW");
			break;
		case GL_OUT_OF_MEMORY:
			Name = TEXT("GL_OUT_OF_MEMORY");
			break;
		}
		GLog->Logf(TEXT("OpenGL Error: %s (%s)"), Name, Tag);
	}
	unguard;
}

FRenderCaps* UOpenGLRenderDevice::GetRenderCaps()
{
	RenderCaps = FRenderCaps{1, 0, 1};
	return &RenderCaps;
}

/*-----------------------------------------------------------------------------
    Gamma.
-----------------------------------------------------------------------------*/

void UOpenGLRenderDevice::UpdateGamma(UViewport* Viewport)
{
	// Builds one ramp from the viewport's settings and uses it for all three channels. Without the
	// hook the neutral defaults are used.
	guard(UOpenGLRenderDevice::UpdateGamma);
	if (ParseParam(appCmdLine(), TEXT("NOGAMMA")) || !GPlatform.SetGammaRamp)
		return;
	FLOAT Brightness = 0.5f, Contrast = 0.5f, Gamma = 1.0f;
	if (GRenderViewportHooks.GetGamma)
		GRenderViewportHooks.GetGamma(Viewport, Brightness, Contrast, Gamma);
	// A gamma of 0 or a non-finite setting would divide by zero or poison
	// every entry: such values give the neutral ramp.
	if (!std::isfinite(Brightness) || !std::isfinite(Contrast) || !std::isfinite(Gamma) || Gamma <= 0.0f)
	{
		Brightness = 0.5f;
		Contrast = 0.5f;
		Gamma = 1.0f;
	}
	_WORD Ramp[256];
	for (INT i = 0; i < 256; i++)
		Ramp[i] = GammaEntry(i, Brightness, Contrast, Gamma);
	GPlatform.SetGammaRamp(Ramp, Ramp, Ramp);
	unguard;
}

void UOpenGLRenderDevice::RestoreGamma()
{
	guard(UOpenGLRenderDevice::RestoreGamma);
	if (ParseParam(appCmdLine(), TEXT("NOGAMMA")) || !GPlatform.SetGammaRamp)
		return;
	_WORD Ramp[256];
	// A straight ramp from 0 to 65280, independent of the user's settings.
	for (INT i = 0; i < 256; i++)
		Ramp[i] = static_cast<_WORD>(i * 256);
	GPlatform.SetGammaRamp(Ramp, Ramp, Ramp);
	unguard;
}

/*-----------------------------------------------------------------------------
    Commands.
-----------------------------------------------------------------------------*/

namespace
{
INT BucketLength(const FOpenGLResource* Head)
{
	INT Count = 0;
	for (; Head; Head = Head->HashNext)
		Count++;
	return Count;
}
} // namespace

UBOOL UOpenGLRenderDevice::Exec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	guard(UOpenGLRenderDevice::Exec);
	if (ParseCommand(&Cmd, TEXT("DUMPRESOURCEHASH")))
	{
		for (INT i = 0; i < OPENGL_RESOURCE_HASH_SIZE; i++)
			GLog->Logf(TEXT("Resource hash bin\t%u: %u resources."), DWORD(i), DWORD(BucketLength(ResourceHash[i])));
		return 1;
	}
	if (ParseCommand(&Cmd, TEXT("DUMPHASHCOLLISIONS")))
	{
		INT Total = 0, Collisions = 0;
		for (INT i = 0; i < OPENGL_RESOURCE_HASH_SIZE; i++)
		{
			const INT Count = BucketLength(ResourceHash[i]);
			Total += Count;
			// The first resource of a bucket is no collision: buckets holding 3, 1 and 0 give 4
			// resources and 2 collisions.
			if (Count)
				Collisions += Count - 1;
		}
		GLog->Logf(TEXT("OpenGL resource hash: %i resources, %i collisions"), Total, Collisions);
		return 1;
	}
	if (ParseCommand(&Cmd, TEXT("RESOURCES")))
	{
		INT Counts[4] = {}, Bytes[4] = {};
		for (FOpenGLResource* R = ResourceList; R; R = R->NextResource)
		{
			// The kinds are tried in this order, so a resource is counted once, under the first
			// that fits.
			const INT Kind = R->GetTexture() ? 0 : R->GetVertexStream() ? 1 : R->GetIndexBuffer() ? 2 : 3;
			Counts[Kind]++;
			Bytes[Kind] += R->CalculateFootprint();
		}
		Ar.Logf(TEXT("OpenGL Resource Usage"));
		Ar.Logf(TEXT(""));
		Ar.Logf(TEXT("Resource Type      Count   Total Bytes"));
		Ar.Logf(TEXT("--------------------------------------"));
		Ar.Logf(TEXT("Textures            %4d      %8d"), Counts[0], Bytes[0]);
		Ar.Logf(TEXT("Vertex Streams      %4d      %8d"), Counts[1], Bytes[1]);
		Ar.Logf(TEXT("Index Buffers       %4d      %8d"), Counts[2], Bytes[2]);
		Ar.Logf(TEXT("Other               %4d      %8d"), Counts[3], Bytes[3]);
		Ar.Logf(TEXT(""));
		return 1;
	}
	if (ParseCommand(&Cmd, TEXT("NEARCLIP")))
	{
		while (*Cmd == ' ' || *Cmd == '\t')
			Cmd++;
		// NEARCLIP without a number changes nothing but still counts as handled.
		if (*Cmd)
		{
			// Only a finite distance of at least 0.01: 0 divides by zero in
			// every projection.
			const FLOAT Value = appAtof(Cmd);
			if (std::isfinite(Value) && Value >= 0.01f)
				NEAR_CLIPPING_PLANE = Value;
			else
				Ar.Logf(TEXT("NEARCLIP: the distance must be at least 0.01"));
		}
		return 1;
	}
	if (ParseCommand(&Cmd, TEXT("SUPPORTEDRESOLUTION")))
	{
		INT W = 0, H = 0, B = 0;
		UBOOL Answer = 0;
		// B must be above 0 because SDL answers 0 for a mode it cannot set, and a requested depth
		// of 0 would then pass as a match. SDL may also offer another depth, such as 24 for 32,
		// and that counts as not supported.
		if (Parse(Cmd, TEXT("WIDTH="), W) && Parse(Cmd, TEXT("HEIGHT="), H) && Parse(Cmd, TEXT("BITDEPTH="), B) &&
		    GPlatform.VideoModeOK && W > 0 && H > 0 && B > 0)
			Answer = GPlatform.VideoModeOK(W, H, B, SDL_FULLSCREEN | SDL_OPENGL) == B;
		Ar.Logf(TEXT("%u"), DWORD(Answer));
		return 1;
	}
	if (ParseCommand(&Cmd, TEXT("FSAAHINT")))
	{
		if (!SUPPORTS_GL_NV_multisample_filter_hint)
			GLog->Logf(TEXT("OpenGL: No FSAA hinting available"));
		else
		{
			// None of the three hints has the value 0 in GL, so 0 can stand for an unknown word.
			GLenum Hint = 0;
			if (ParseCommand(&Cmd, TEXT("NICEST")))
				Hint = GL_NICEST;
			else if (ParseCommand(&Cmd, TEXT("FASTEST")))
				Hint = GL_FASTEST;
			else if (ParseCommand(&Cmd, TEXT("DONT_CARE")))
				Hint = GL_DONT_CARE;
			if (!Hint)
				GLog->Logf(TEXT("OpenGL: Unknown FSAA hinting option"));
			else
			{
				GLog->Logf(TEXT("OpenGL: Changing multisample hint"));
				if (ValidContext)
					glHint(GL_MULTISAMPLE_FILTER_HINT_NV, Hint);
			}
		}
		return 1;
	}
	if (ParseCommand(&Cmd, TEXT("FSAA")))
	{
		if (!SUPPORTS_GL_ARB_multisample)
			GLog->Logf(TEXT("OpenGL: No FSAA support available"));
		else if (ParseCommand(&Cmd, TEXT("ENABLE")))
		{
			GLog->Logf(TEXT("OpenGL: Enabling GL_MULTISAMPLE_ARB..."));
			// The command may arrive before SetRes or after UnSetRes, when there is no context to
			// change. The log line is written all the same.
			if (ValidContext)
				glEnable(GL_MULTISAMPLE_ARB);
		}
		else if (ParseCommand(&Cmd, TEXT("DISABLE")))
		{
			GLog->Logf(TEXT("OpenGL: Disabling GL_MULTISAMPLE_ARB..."));
			if (ValidContext)
				glDisable(GL_MULTISAMPLE_ARB);
		}
		return 1;
	}
	return 0;
	unguard;
}
