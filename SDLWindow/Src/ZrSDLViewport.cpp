// The SDL viewport: the window and its video modes, the choice of render
// device, full screen and back, the caption and icon, the window commands.
#include "SDLDrv.h"

#include <SDL/SDL.h>

namespace
{
enum : INT
{
	// With both sides at this limit the offscreen buffer in OpenWindow takes 16384 * 16384 * 2 =
	// 536870912 bytes, so the product still fits 32 bits.
	MaxViewportSize = 16384,
};

// Only these two mode bits reach SDL. The other bits, such as SDLMODE_Temporary, matter to the
// viewport alone and are dropped here.
Uint32 SDLFlagsOf(DWORD ModeFlags)
{
	Uint32 Flags = 0;
	if (ModeFlags & SDLMODE_OpenGL)
		Flags |= SDL_OPENGL;
	if (ModeFlags & SDLMODE_Fullscreen)
		Flags |= SDL_FULLSCREEN;
	return Flags;
}

// The shared render device of the client's engine, or null.
URenderDevice* SharedDevice(USDLClient* Client)
{
	return Client && Client->Engine ? Client->Engine->RenderDevice : nullptr;
}

// Sets the window icon once per process, from "../Help/Zarnak.bmp": every
// pixel that is not pure magenta is in the mask.
void SetIcon()
{
	static UBOOL Done = 0;
	if (Done)
		return;
	// Set before the file is tried, so a missing icon is not looked for again each time
	// SetTitleBar runs.
	Done = 1;
	SDL_Surface* Icon = SDL_LoadBMP("../Help/Zarnak.bmp");
	if (!Icon)
		return;
	Uint8* Mask = nullptr;
	const INT Bpp = Icon->format->BytesPerPixel;
	// The mask holds one bit per pixel and each row fills whole bytes: an icon 33 pixels wide
	// needs (33 + 7) / 8 = 5 bytes a row.
	const INT RowBytes = (Icon->w + 7) / 8;
	if (Bpp >= 1 && Bpp <= 4 && Icon->w > 0 && Icon->h > 0)
	{
		Mask = static_cast<Uint8*>(appMalloc(SIZE_T(RowBytes) * Icon->h, TEXT("IconMask")));
		appMemzero(Mask, SIZE_T(RowBytes) * Icon->h);
		SDL_LockSurface(Icon);
		for (INT y = 0; y < Icon->h; y++)
			for (INT x = 0; x < Icon->w; x++)
			{
				const Uint8* P = static_cast<const Uint8*>(Icon->pixels) + y * Icon->pitch + x * Bpp;
				Uint32 Pixel = 0;
				appMemcpy(&Pixel, P, Bpp);
				Uint8 R = 0, G = 0, B = 0;
				SDL_GetRGB(Pixel, Icon->format, &R, &G, &B);
				// The leftmost pixel is the highest bit of its byte. Pixel x = 10 sets 0x80 >> 2 =
				// 0x20 in byte 1 of its row.
				if (!(R == 255 && G == 0 && B == 255))
					Mask[y * RowBytes + x / 8] |= Uint8(0x80 >> (x % 8));
			}
		SDL_UnlockSurface(Icon);
	}
	SDL_WM_SetIcon(Icon, Mask);
	if (Mask)
		appFree(Mask);
	SDL_FreeSurface(Icon);
}
} // namespace

// Reads the text as UTF-16 and writes one to four bytes per character. Null gives an empty string,
// and half of a surrogate pair on its own becomes U+FFFD, so the result stays valid UTF-8. Looking
// at P[1] never passes the end, because at worst it is the terminating zero, which is no low
// surrogate.
std::string appToUTF8(const TCHAR* Text)
{
	std::string Out;
	for (const TCHAR* P = Text; P && *P; P++)
	{
		DWORD C = DWORD(*P);
		if (C >= 0xD800 && C <= 0xDBFF && P[1] >= 0xDC00 && P[1] <= 0xDFFF)
		{
			// The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which leaves
			// below as F0 9F 98 80. The extra step of P skips the second half, which would
			// otherwise come out as U+FFFD.
			C = 0x10000 + ((C - 0xD800) << 10) + (DWORD(P[1]) - 0xDC00);
			P++;
		}
		else if (C >= 0xD800 && C <= 0xDFFF)
			C = 0xFFFD;
		if (C < 0x80)
			Out += char(C);
		else if (C < 0x800)
		{
			Out += char(0xC0 | (C >> 6));
			Out += char(0x80 | (C & 0x3F));
		}
		else if (C < 0x10000)
		{
			Out += char(0xE0 | (C >> 12));
			Out += char(0x80 | ((C >> 6) & 0x3F));
			Out += char(0x80 | (C & 0x3F));
		}
		else
		{
			Out += char(0xF0 | (C >> 18));
			Out += char(0x80 | ((C >> 12) & 0x3F));
			Out += char(0x80 | ((C >> 6) & 0x3F));
			Out += char(0x80 | (C & 0x3F));
		}
	}
	return Out;
}

USDLViewport::USDLViewport()
{
	guard(USDLViewport::USDLViewport);
	NativeWindow = nullptr;
	ModeFlags = 0;
	bMouseGrabbed = 0;
	SpeechFile = -1;
	appSDLInitKeyTable(KeyTable);
	// The desktop's depth is asked for only once SDL's video part is running. Without it, 32 bits
	// are assumed, which gives 4 bytes per pixel.
	const SDL_VideoInfo* Info = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetVideoInfo() : nullptr;
	const INT Depth = Info && Info->vfmt ? Info->vfmt->BitsPerPixel : 32;
	if (Depth == 8 || Depth == 15)
		BytesPerPixel = 2;
	else if (Depth == 24 || Depth == 32)
		BytesPerPixel = 4;
	else
	{
		BytesPerPixel = 2;
		DisplayCaps |= 1;
	}
	GLog->Log(TEXT("Created and initialized a new SDL viewport."));
	unguard;
}

USDLClient* USDLViewport::GetClient() const
{
	return Cast<USDLClient>(GetOuter());
}

void USDLViewport::Destroy()
{
	guard(USDLViewport::Destroy);
	CloseSpeech();
	UViewport::Destroy();
	// Only a viewport still in temporary mode has pixels to free here. ResizeViewport already
	// frees them when it moves to a mode without that flag, and clears the pointer so they are not
	// freed twice.
	if ((ModeFlags & SDLMODE_Temporary) && OffscreenPixels)
	{
		appFree(OffscreenPixels);
		OffscreenPixels = nullptr;
	}
	unguard;
}

void USDLViewport::ShutdownAfterError()
{
	// SDL goes first, so that the desktop's video mode and the mouse are given back before the
	// base class carries on with the error.
	SDL_Quit();
	UViewport::ShutdownAfterError();
}

UBOOL USDLViewport::Lock(BYTE* HitData, INT* HitSize)
{
	return UViewport::Lock(HitData, HitSize);
}

void USDLViewport::Unlock()
{
	UViewport::Unlock();
}

void USDLViewport::Repaint(UBOOL Blit)
{
	guard(USDLViewport::Repaint);
	USDLClient* Client = GetClient();
	if (Client && Client->Engine)
		Client->Engine->Draw(this, Blit, nullptr, nullptr);
	unguard;
}

// UpdateInput, the event pump: ZrSDLInput.cpp.

/*-----------------------------------------------------------------------------
    Opening the window and choosing a device.
-----------------------------------------------------------------------------*/

void USDLViewport::OpenWindow(PTRINT /*ParentWindow*/, UBOOL Temporary, INT NewX, INT NewY, INT /*OpenX*/,
                              INT /*OpenY*/)
{
	// A width of -1 must get through unrounded, because TryRenderDevice takes it to mean the
	// configured size, and rounding would turn it into 0. Other widths go up to the next even
	// number, 1023 to 1024.
	guard(USDLViewport::OpenWindow);
	USDLClient* Client = GetClient();
	check(Client);
	// 1.
	check(Actor);
	// 2.
	OpenSpeech();
	// 3.
	if (NewX != -1)
		NewX = (NewX + 1) & ~1;
	// 4.
	if (Temporary)
	{
		// Temporary viewports draw to memory at two bytes per pixel: 320 by 200 takes 128000
		// bytes. A size that is -1, zero or over the limit gets no buffer, so OffscreenPixels can
		// be null in this mode.
		BytesPerPixel = 2;
		ModeFlags = SDLMODE_Temporary;
		SizeX = NewX;
		SizeY = NewY;
		if (NewX > 0 && NewY > 0 && NewX <= MaxViewportSize && NewY <= MaxViewportSize)
			OffscreenPixels =
			    static_cast<BYTE*>(appMalloc(SIZE_T(NewX) * SIZE_T(NewY) * 2, TEXT("TemporaryViewportData")));
		GLog->Log(NAME_Log, TEXT("Opened temporary viewport"));
	}
	// 5.
	if (!RenDev && Temporary)
		TryRenderDevice(TEXT("NullDrv.NullRenderDevice"), NewX, NewY, 0);
	if (!RenDev && !GIsEditor && ParseParam(appCmdLine(), TEXT("windowed")))
		TryRenderDevice(TEXT("ini:Engine.Engine.RenderDevice"), NewX, NewY, 0);
	// Each attempt runs only while RenDev is still null, so the order is a list of preferences.
	// This one is the last resort, also for a temporary viewport or a "windowed" start whose own
	// attempt failed, and it may therefore open full screen.
	if (!RenDev)
		TryRenderDevice(TEXT("ini:Engine.Engine.RenderDevice"), NewX, NewY, !GIsEditor && Client->StartupFullscreen);
	// 6.
	if (!RenDev)
		appErrorf(TEXT("RenDev"));
	RenDev->UpdateGamma(this);
	UpdateWindowFrame();
	unguard;
}

// Leaves RenDev either null or pointing to a device with a usable window, and returns which. The
// device is the engine's shared one or one built for this viewport. Only the latter may be shut
// down and destroyed here.
UBOOL USDLViewport::TryRenderDevice(const TCHAR* ClassName, INT NewX, INT NewY, UBOOL Fullscreen)
{
	guard(USDLViewport::TryRenderDevice);
	USDLClient* Client = GetClient();
	URenderDevice* Shared = SharedDevice(Client);
	// 1.
	if (RenDev && RenDev != Shared)
	{
		RenDev->Exit(this);
		appNetDestroyObject(RenDev);
	}
	// The old device is gone from here on, so a class that fails to load leaves the viewport
	// without any device.
	RenDev = nullptr;
	// 2.
	if (NewX == -1)
		NewX = Fullscreen ? Client->FullscreenViewportX : Client->WindowedViewportX;
	if (NewY == -1)
		NewY = Fullscreen ? Client->FullscreenViewportY : Client->WindowedViewportY;
	// 3.
	UClass* DeviceClass = LoadClass<URenderDevice>(nullptr, ClassName, nullptr, LF_None, nullptr);
	if (!DeviceClass)
		return 0;
	// The class must match exactly. The shared device is then used as it is, without a second
	// Init.
	if (Shared && DeviceClass == Shared->GetClass())
		RenDev = Shared;
	else
	{
		RenDev = ConstructObject<URenderDevice>(DeviceClass, this);
		if (!RenDev->Init())
		{
			appNetDestroyObject(RenDev);
			RenDev = nullptr;
			return 0;
		}
	}
	// 4.
	const DWORD PrevFlags = ModeFlags;
	// Remembered before SetRes can change them, to tell afterwards whether a failed change put the
	// old window back.
	const INT PrevX = SizeX, PrevY = SizeY;
	if (!RenDev->SetRes(this, NewX, NewY, Fullscreen, BytesPerPixel, 1))
	{
		// 5. A device that fell back to the window it had keeps drawing
		// there; one without a window to fall back to goes.
		GLog->Log(NAME_Log, LocalizeError(TEXT("Failed3D"), TEXT("SDLDrv")));
		// ResizeViewport returns 0 even when it has brought the previous mode back. An existing
		// surface with the old size and flags shows that this happened, and the call then counts
		// as a success. On a first opening PrevX is normally 0, so there is nothing to fall back
		// to.
		const UBOOL Restored = PrevX > 0 && PrevY > 0 && SDL_GetVideoSurface() && SizeX == PrevX &&
		                       SizeY == PrevY && ModeFlags == PrevFlags;
		if (!Restored)
		{
			if (RenDev != Shared)
			{
				RenDev->Exit(this);
				appNetDestroyObject(RenDev);
			}
			RenDev = nullptr;
		}
		return RenDev != nullptr;
	}
	if (GIsRunning && Actor && Actor->XLevel)
		Actor->XLevel->DetailChange(RenDev->SuperHighDetailActors ? 2 : RenDev->HighDetailActors ? 1 : 0);
	// 6.
	return RenDev != nullptr;
	unguard;
}

/*-----------------------------------------------------------------------------
    Modes.
-----------------------------------------------------------------------------*/

UBOOL USDLViewport::ResizeViewport(DWORD BlitFlags, INT NewX, INT NewY, INT Save)
{
	guard(USDLViewport::ResizeViewport);
	USDLClient* Client = GetClient();
	// 2.
	if (NewX == -1 && Client)
	{
		// The mode asked for decides which pair is read, not the current one. A NewX of -1
		// replaces NewY as well, whatever it was.
		NewX = (BlitFlags & SDLMODE_Fullscreen) ? Client->FullscreenViewportX : Client->WindowedViewportX;
		NewY = (BlitFlags & SDLMODE_Fullscreen) ? Client->FullscreenViewportY : Client->WindowedViewportY;
	}
	// This also catches a -1 that could not be filled in because there is no client. Nothing has
	// been changed yet, so the current window stays as it was.
	if (NewX < 1 || NewY < 1 || NewX > MaxViewportSize || NewY > MaxViewportSize)
	{
		GLog->Logf(TEXT("ResizeViewport: %ix%i is not a window size"), NewX, NewY);
		return 0;
	}
	// Rounding after the check cannot break the limit, since the limit is even: 16383 becomes
	// 16384, and 1365 becomes 1366.
	NewX = (NewX + 1) & ~1;
	const DWORD PrevFlags = ModeFlags;
	const INT PrevX = SizeX, PrevY = SizeY;
	// 3.
	if (!(BlitFlags & SDLMODE_Temporary) && OffscreenPixels)
	{
		appFree(OffscreenPixels);
		OffscreenPixels = nullptr;
	}
	// 4.
	const INT Depth = RenDev && RenDev->Use16bit ? 16 : 32;
	if (BlitFlags & SDLMODE_OpenGL)
		GLog->Log(TEXT("OpenGL"));
	const Uint32 Flags = SDLFlagsOf(BlitFlags);
	// 5. A full-screen mode no display mode holds is refused up front.
	SDL_ShowCursor(SDL_DISABLE);
	// The new mode is recorded before SDL is asked for it, so the failure branch below has to put
	// all three values back.
	ModeFlags = BlitFlags & ~DWORD(SDLMODE_Unused);
	SizeX = NewX;
	SizeY = NewY;
	// Has to come before SDL_SetVideoMode, because SDL 1.2 takes a window icon only before the
	// first video mode is set.
	SetTitleBar();
	SDL_Surface* Surface = nullptr;
	if (!(Flags & SDL_FULLSCREEN) || SDL_VideoModeOK(NewX, NewY, Depth, Flags))
		Surface = SDL_SetVideoMode(NewX, NewY, Depth, Flags);
	if (!Surface)
	{
		GLog->Logf(TEXT("Couldn't set video mode: %s"), *FString(SDL_GetError()));
		// The previous mode comes back, without multisampling.
		ModeFlags = PrevFlags;
		SizeX = PrevX;
		SizeY = PrevY;
		// There is no window to return to if this was the first mode or the viewport was a
		// temporary one.
		if (PrevX > 0 && PrevY > 0 && !(PrevFlags & SDLMODE_Temporary))
		{
			// SDL reads the GL attributes when a mode is set, so they must be cleared before the
			// call that restores it.
			SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
			SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
			if (!SDL_SetVideoMode(PrevX, PrevY, Depth, SDLFlagsOf(PrevFlags)))
				GLog->Logf(TEXT("Couldn't restore video mode: %s"), *FString(SDL_GetError()));
		}
		UpdateMouseGrabState();
		return 0;
	}
	// 6.
	UpdateMouseGrabState();
	if (Client)
		Client->MakeCurrent(this);
	// 7.
	UpdateWindowFrame();
	if (ModeFlags & SDLMODE_Fullscreen)
		SDL_WM_GrabInput(SDL_GRAB_ON);
	SDL_ShowCursor(SDL_DISABLE);
	SDL_ShowCursor(SDL_ENABLE);
	SDL_ShowCursor(SDL_DISABLE);
	// 8.
	if (RenDev && !GIsEditor && Save && Client)
	{
		// Each kind of mode keeps its own size, so going full screen does not overwrite the
		// windowed size that EndFullscreen returns to. The width saved is the rounded one.
		if (ModeFlags & SDLMODE_Fullscreen)
		{
			Client->FullscreenViewportX = NewX;
			Client->FullscreenViewportY = NewY;
		}
		else
		{
			Client->WindowedViewportX = NewX;
			Client->WindowedViewportY = NewY;
		}
		Client->SaveConfig(CPF_Config);
	}
	return 1;
	unguard;
}

void USDLViewport::UpdateWindowFrame()
{
	if (NativeWindow && !(ModeFlags & (SDLMODE_Fullscreen | SDLMODE_Temporary)) && Actor)
		SetTitleBar();
}

void USDLViewport::SetTitleBar()
{
	guard(USDLViewport::SetTitleBar);
	const std::string Caption = appToUTF8(Localize(TEXT("General"), TEXT("Product"), appPackage()));
	const std::string IconTitle = appToUTF8(appPackage());
	SDL_WM_SetCaption(Caption.c_str(), IconTitle.c_str());
	SetIcon();
	unguard;
}

// The flag is always derived from SDL's state and not from what was last asked for. Without a
// surface it is 0, and a full-screen surface counts as grabbed whatever the grab query says.
void USDLViewport::UpdateMouseGrabState()
{
	SDL_Surface* Surface = SDL_GetVideoSurface();
	bMouseGrabbed =
	    Surface && ((Surface->flags & SDL_FULLSCREEN) || SDL_WM_GrabInput(SDL_GRAB_QUERY) == SDL_GRAB_ON);
}

// Only Capture has an effect. Releasing the mouse in full screen still leaves bMouseGrabbed set,
// because the state is read back.
void USDLViewport::SetMouseCapture(UBOOL Capture, UBOOL /*Clip*/, UBOOL /*FocusOnly*/)
{
	SDL_WM_GrabInput(Capture ? SDL_GRAB_ON : SDL_GRAB_OFF);
	UpdateMouseGrabState();
}

// The way in builds or picks the device anew, with -1 for both sides so that the configured
// full-screen size is used. The way out keeps the device and only changes its mode, then captures
// the mouse for the window. A child window's request to go full screen is ignored.
void USDLViewport::ToggleFullscreen()
{
	guard(USDLViewport::ToggleFullscreen);
	if (!IsFullscreen())
	{
		if (!(Actor && (appPlayerViewFacts(Actor).ShowFlags & SHOW_ChildWindow)))
		{
			GLog->Log(TEXT("AttemptFullscreen"));
			TryRenderDevice(TEXT("ini:Engine.Engine.RenderDevice"), -1, -1, 1);
		}
	}
	else
	{
		EndFullscreen();
		SetMouseCapture(1, 0, 0);
	}
	unguard;
}

// Does not check that the viewport is full screen, so SETRES can also use it to get back to the
// configured windowed size after a failed change.
void USDLViewport::EndFullscreen()
{
	guard(USDLViewport::EndFullscreen);
	GLog->Log(TEXT("EndFullscreen"));
	USDLClient* Client = GetClient();
	if (RenDev && Client && (ModeFlags & (SDLMODE_OpenGL | SDLMODE_Direct3D)))
		RenDev->SetRes(this, Client->WindowedViewportX, Client->WindowedViewportY, 0, 0, 1);
	UpdateWindowFrame();
	unguard;
}

/*-----------------------------------------------------------------------------
    Commands.
-----------------------------------------------------------------------------*/

UBOOL USDLViewport::Exec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	guard(USDLViewport::Exec);
	// The viewport's chain, then the window's own commands.
	if (UViewport::Exec(Cmd, Ar))
		return 1;
	return ExecWindowCommand(Cmd, Ar);
	unguard;
}

/*-----------------------------------------------------------------------------
    Registration.
-----------------------------------------------------------------------------*/

IMPLEMENT_CLASS(USDLClient)
IMPLEMENT_CLASS(USDLViewport)

namespace
{
const FNativeClassInfo GSDLDrvClasses[] = {
    {TEXT("USDLViewport"), &USDLViewport::StaticClass, USDLViewport::StaticClassSlot()},
    {TEXT("USDLClient"), &USDLClient::StaticClass, USDLClient::StaticClassSlot()},
};
} // namespace

const FMemberTableInfo* appSDLDrvMemberTables(INT& Count)
{
// The class list calls this macro once per class, so a class added to ZR_SDLDRV_SCRIPT_CLASSES
// gets its table entry without a change here. TSuper is not used.
#define ZR_SDLDRV_TABLE_ENTRY(TClass, TSuper) appMemberTableInfo<TClass>(TEXT(#TClass)),
	static const FMemberTableInfo Tables[] = {ZR_SDLDRV_SCRIPT_CLASSES(ZR_SDLDRV_TABLE_ENTRY)};
#undef ZR_SDLDRV_TABLE_ENTRY
	// The table is static, so the returned pointer stays valid after the call, and Count follows
	// the length of the list.
	Count = INT(ARRAY_COUNT(Tables));
	return Tables;
}

// The native layouts the loader checks SDLDrv.q's classes against.
static void RegisterSDLDrvMemberTables()
{
	INT NumTables = 0;
	const FMemberTableInfo* Tables = appSDLDrvMemberTables(NumTables);
	appRegisterNativeMemberTables(TEXT("SDLDrv"), Tables, NumTables);
}

const FNativePackageInfo& appSDLDrvPackageInfo()
{
	// Both this function and RegisterSDLDrvClasses register the tables themselves, so neither
	// relies on the other having run first.
	RegisterSDLDrvMemberTables();
	static const FNativePackageInfo Info = {TEXT("SDLDrv"), GSDLDrvClasses, ARRAY_COUNT(GSDLDrvClasses), nullptr, 0};
	return Info;
}

void RegisterSDLDrvClasses()
{
	guard(RegisterSDLDrvClasses);
	appRegisterLinkedPackage(TEXT("SDLDrv"));
	RegisterSDLDrvMemberTables();
	for (const FNativeClassInfo& C : GSDLDrvClasses)
		C.StaticClass();
	unguard;
}
