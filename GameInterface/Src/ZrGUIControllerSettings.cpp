// The controller's settings and services outside the GUI: opening a web
// address at exit, the render device of the next start and the main menu's
// class from the engine's configuration.
#include "ZrGUIPrivate.h"

namespace
{
// The render devices this program builds; the engine makes the class the
// key names at its next start, so nothing else may be stored there.
const TCHAR* const GKnownRenderDevices[] = {TEXT("OpenGLDrv.OpenGLRenderDevice"), TEXT("NullDrv.NullRenderDevice")};

UBOOL IsKnownRenderDevice(const FString& Name)
{
	for (const TCHAR* Known : GKnownRenderDevices)
		if (appStrcmp(*Name, Known) == 0)
			return 1;
	return 0;
}
} // namespace

void UGUIController::LaunchURL(const FString& URL)
{
	guard(UGUIController::LaunchURL);
	if (!appIsWebAddress(*URL))
	{
		GLog->Logf(NAME_Log, TEXT("LaunchURL: refusing to open %s"), *URL);
		return;
	}
	UClient* Client = OwnerMaster ? OwnerMaster->Client : nullptr;
	UViewport* Viewport = Client && Client->Viewports.Num() ? Client->Viewports(0) : nullptr;
	if (Viewport && Viewport->IsFullscreen())
		Viewport->Exec(TEXT("togglefullscreen"), *GLog);
	FString Error;
	appLaunchURL(*URL, TEXT(""), Error);
	unguard;
}

UBOOL UGUIController::SetRenderDevice(const FString& NewRenderDevice)
{
	guard(UGUIController::SetRenderDevice);
	if (!IsKnownRenderDevice(NewRenderDevice))
	{
		FString Shown = NewRenderDevice.Len() > 64 ? NewRenderDevice.Left(64) : NewRenderDevice;
		for (INT i = 0; i < Shown.Len(); i++)
			if ((*Shown)[i] < 0x20)
				Shown.GetCharArray()(i) = TEXT('?');
		GLog->Logf(NAME_Warning, TEXT("SetRenderDevice: \"%s\" is not a render device of this program; nothing stored"),
		           *Shown);
		return 0;
	}
	GConfig->SetString(TEXT("Engine.Engine"), TEXT("RenderDevice"), *NewRenderDevice);
	return 1;
	unguard;
}

FString UGUIController::GetMainMenuClass()
{
	const UGameEngine* Defaults = static_cast<const UGameEngine*>(UGameEngine::StaticClass()->GetDefaultObject());
	return Defaults ? FString(Defaults->MainMenuClass) : FString();
}

void UGUIController::execLaunchURL(FFrame& Stack, void*)
{
	P_GET_STR(URL);
	P_FINISH;
	LaunchURL(URL);
}

void UGUIController::execSetRenderDevice(FFrame& Stack, void* Result)
{
	P_GET_STR(NewRenderDevice);
	P_FINISH;
	*static_cast<UBOOL*>(Result) = SetRenderDevice(NewRenderDevice);
}

void UGUIController::execGetMainMenuClass(FFrame& Stack, void* Result)
{
	P_FINISH;
	*static_cast<FString*>(Result) = GetMainMenuClass();
}
