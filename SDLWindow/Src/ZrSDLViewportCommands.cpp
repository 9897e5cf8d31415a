// The SDL viewport's window commands, offered after the viewport's whole
// command chain: full screen, resolution and colour depth queries, the
// mouse, speech and the editor-style exits.
#include "SDLDrv.h"

#include <SDL/SDL.h>

namespace
{
// The largest width or height asked of SDL.
constexpr INT SupportedSizeLimit = 16384;
} // namespace

// A known command returns 1 even when it could do nothing, such as SETRES without a device. Only
// an unknown one returns 0. ParseCommand moves Str past the matched word, so the branches read
// their arguments from there.
UBOOL USDLViewport::ExecWindowCommand(const TCHAR* Cmd, FOutputDevice& Ar)
{
	guard(USDLViewport::ExecWindowCommand);
	const TCHAR* Str = Cmd;
	if (ParseCommand(&Str, TEXT("ENDFULLSCREEN")))
	{
		if (IsFullscreen())
			EndFullscreen();
		return 1;
	}
	if (ParseCommand(&Str, TEXT("TOGGLEFULLSCREEN")))
	{
		ToggleFullscreen();
		return 1;
	}
	if (ParseCommand(&Str, TEXT("GETCURRENTRES")))
	{
		Ar.Logf(TEXT("%ix%i"), SizeX, SizeY);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("GETCURRENTCOLORDEPTH")))
	{
		// A pixel size that is not set yet is reported as 16 bits; 4 bytes give 32.
		Ar.Logf(TEXT("%i"), BytesPerPixel ? BytesPerPixel * 8 : 16);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("GETCOLORDEPTHS")))
	{
		Ar.Log(TEXT("32"));
		return 1;
	}
	if (ParseCommand(&Str, TEXT("GETCURRENTRENDERDEVICE")))
	{
		if (RenDev)
			Ar.Log(*RenDev->GetClass()->GetPathName());
		return 1;
	}
	if (ParseCommand(&Str, TEXT("SUPPORTEDRESOLUTION")))
	{
		INT Width = 0, Height = 0, BitDepth = 0;
		DWORD Supported = 0;
		if (Parse(Str, TEXT("WIDTH="), Width) && Parse(Str, TEXT("HEIGHT="), Height) &&
		    Parse(Str, TEXT("BITDEPTH="), BitDepth) && Width > 0 && Height > 0 && Width <= SupportedSizeLimit &&
		    Height <= SupportedSizeLimit)
		{
			const Uint32 Flags = SDL_FULLSCREEN | ((RenDev && (ModeFlags & SDLMODE_OpenGL)) ? SDL_OPENGL : 0);
			// SDL answers with a bit depth or 0, which is cut down to 1 or 0. Missing or
			// out-of-range arguments also report 0.
			Supported = SDL_VideoModeOK(Width, Height, BitDepth, Flags) ? 1 : 0;
		}
		Ar.Logf(TEXT("%u"), Supported);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("SETRES")))
	{
		// Takes width x height x depth, then a letter: "1024x768x32f" gives 1024, 768, 32 and full
		// screen. The letter is looked for only after the second x, so "800x600" keeps the current
		// kind of mode.
		const INT X = appAtoi(Str);
		const TCHAR* HeightSep = appStrchr(Str, 'x');
		if (!HeightSep)
			HeightSep = appStrchr(Str, 'X');
		const INT Y = HeightSep ? appAtoi(HeightSep + 1) : 0;
		const TCHAR* DepthSep = nullptr;
		if (HeightSep)
		{
			DepthSep = appStrchr(HeightSep + 1, 'x');
			if (!DepthSep)
				DepthSep = appStrchr(HeightSep + 1, 'X');
		}
		const INT Depth = DepthSep ? appAtoi(DepthSep + 1) : 0;
		UBOOL Fullscreen = IsFullscreen();
		if (DepthSep)
		{
			if (appStrchr(DepthSep + 1, 'w') || appStrchr(DepthSep + 1, 'W'))
				Fullscreen = 0;
			else if (appStrchr(DepthSep + 1, 'f') || appStrchr(DepthSep + 1, 'F'))
				Fullscreen = 1;
		}
		if (X && Y && RenDev)
		{
			// A depth left out or not listed becomes 0, so "800x600" passes 0 to SetRes.
			const INT ColorBytes = (Depth == 24 || Depth == 32) ? 4 : Depth == 16 ? 2 : 0;
			if (!RenDev->SetRes(this, X, Y, Fullscreen, ColorBytes, 1))
				EndFullscreen();
			// The menus lay themselves out again at the size the window took.
			else if (GUIController)
				GUIController->ResolutionChanged(SizeX, SizeY);
		}
		return 1;
	}
	if (ParseCommand(&Str, TEXT("SETMOUSE")))
	{
		const INT X = appAtoi(Str);
		// Steps over the first number by hand, as appAtoi does not move Str. With "100 -5", Str
		// then stands at "-5".
		while ((*Str >= '0' && *Str <= '9') || *Str == '-')
			Str++;
		while (*Str == ' ' || *Str == '\t')
			Str++;
		const INT Y = appAtoi(Str);
		// Clamped before the cast, since -5 would otherwise wrap round to 65531.
		if (SDL_GetVideoSurface())
			SDL_WarpMouse(Uint16(X < 0 ? 0 : X > 65535 ? 65535 : X), Uint16(Y < 0 ? 0 : Y > 65535 ? 65535 : Y));
		return 1;
	}
	if (ParseCommand(&Str, TEXT("TTS")))
	{
		if (*Str)
			TextToSpeech(FString(Str), 1.0f);
		return 1;
	}
	if (ParseCommand(&Str, TEXT(":wq")) || ParseCommand(&Str, TEXT(":q!")))
	{
		appRequestExit(0);
		return 1;
	}
	return 0;
	unguard;
}

