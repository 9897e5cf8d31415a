// The game engine's handling of a viewport's mouse: capture while a press
// drags in a lone windowed viewport, release when it ends, and the last
// position.
#include "Engine.h"

void UGameEngine::MouseDelta(UViewport* Viewport, DWORD Buttons, FLOAT /*DX*/, FLOAT /*DY*/)
{
	guard(UGameEngine::MouseDelta);
	if (!Viewport)
		return;
	UClient* Owner = Cast<UClient>(Viewport->GetOuter());
	if ((Buttons & MOUSE_PressBegins) && Owner && Owner->Viewports.Num() == 1 && GLevel && !Viewport->IsFullscreen() &&
	    !GLevel->IsPaused() && !Viewport->bWindowsMouseAvailable)
		Viewport->SetMouseCapture(1, 1, 1);
	else if ((Buttons & MOUSE_PressEnds) && !(Owner && Owner->CaptureMouse))
		Viewport->SetMouseCapture(0, 0, 0);
	unguard;
}

void UGameEngine::MousePosition(UViewport* Viewport, DWORD /*Buttons*/, FLOAT X, FLOAT Y)
{
	guard(UGameEngine::MousePosition);
	if (!Viewport)
		return;
	Viewport->WindowsMouseX = X;
	Viewport->WindowsMouseY = Y;
	unguard;
}
