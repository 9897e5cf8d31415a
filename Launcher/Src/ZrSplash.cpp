// The splash window, through SDL 1.2.
#include "ZrLaunch.h"

#include <SDL.h>
#include <stdlib.h>

void InitSplash(const TCHAR* Filename)
{
	guard(InitSplash);
	if (!Filename)
		return;
	// Without a display there is nothing to show; SDL would try other
	// video back ends.
	if (!getenv("DISPLAY") && !getenv("SDL_VIDEODRIVER"))
		return;
	if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) != 0)
		return;
	ANSICHAR Path[1024];
	appToAnsi(Filename, Path, ARRAY_COUNT(Path));
	SDL_RWops* File = SDL_RWFromFile(Path, "rb");
	if (!File)
		return;
	SDL_Surface* Bitmap = SDL_LoadBMP_RW(File, 1);
	if (!Bitmap)
		return;
	setenv("SDL_WINDOW_POS", "center", 1);
	setenv("SDL_VIDEO_WINDOW_POS", "center", 1);
	SDL_Surface* Screen = SDL_SetVideoMode(Bitmap->w, Bitmap->h, 0, SDL_NOFRAME);
	setenv("SDL_WINDOW_POS", "nopref", 1);
	setenv("SDL_VIDEO_WINDOW_POS", "nopref", 1);
	if (Screen)
	{
		SDL_BlitSurface(Bitmap, nullptr, Screen, nullptr);
		SDL_Flip(Screen);
	}
	SDL_FreeSurface(Bitmap);
	unguard;
}
