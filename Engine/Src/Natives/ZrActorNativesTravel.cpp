// The natives through which script travels and reads addresses and URLs:
// the player controller's travel, address and clipboard natives, the level
// info's URL and state questions, and the actors' access to the options of
// the game engine's last URL.
#include "ZrActorEvents.h"
#include "ZrActorNatives.h"
#include "ZrEngine.h"
#include "ZrEngineShells.h"
#include "ZrGameEngine.h"
#include "ZrLevel.h"
#include "ZrNet.h"
#include "ZrRenderDevice.h"
#include "ZrTexture.h"

namespace
{
// The game engine that runs Level, or none (a level of a tool or a test
// whose engine is another kind).
UGameEngine* GameEngineOf(ULevel* Level)
{
	return Level ? Cast<UGameEngine>(Level->Engine) : nullptr;
}

// Whether an option name may be looked up or changed: not empty and
// without the characters that end a key or start another option.
UBOOL IsOptionName(const FString& Name)
{
	if (!Name.Len())
		return 0;
	for (INT i = 0; i < Name.Len(); i++)
	{
		const TCHAR C = (*Name)[i];
		if (C == '=' || C == '?' || C == '#' || C == '[' || C == ']' || C < 0x20 || C == 0x7F)
			return 0;
	}
	return 1;
}
} // namespace

/*-----------------------------------------------------------------------------
    The player controller.
-----------------------------------------------------------------------------*/

void APlayerController::execClientTravel(FFrame& Stack, void* /*Result*/)
{
	P_GET_STR(URL);
	P_GET_BYTE(TravelType);
	P_GET_UBOOL_OPTX(bItems, 0);
	P_FINISH;
	if (!Player)
		return;
	// A remote player's controller runs this only when the call was not
	// sent to its machine: the engine travels local players only.
	if (!Player->IsA(UViewport::StaticClass()))
	{
		GLog->Logf(NAME_Warning, TEXT("ClientTravel: %s is not a local player, travel ignored"), GetName());
		return;
	}
	FString Why;
	if (!appAcceptTravelText(*URL, Why))
	{
		GLog->Logf(NAME_Warning, TEXT("ClientTravel failed: %s"), *Why);
		return;
	}
	UEngine* Engine = XLevel ? XLevel->Engine : nullptr;
	if (!Engine)
		return;
	appSendActorEvent(this, ENGINE_PreClientTravel, nullptr, 0);
	Engine->SetClientTravel(Player, *URL, bItems, TravelType > TRAVEL_Relative ? TRAVEL_Absolute : ETravelType(TravelType));
}

void APlayerController::execGetPlayerNetworkAddress(FFrame& Stack, void* Result)
{
	P_FINISH;
	UNetConnection* Connection = Cast<UNetConnection>(Player);
	*static_cast<FString*>(Result) = Connection ? Connection->LowLevelGetRemoteAddress() : FString();
}

void APlayerController::execGetServerNetworkAddress(FFrame& Stack, void* Result)
{
	P_FINISH;
	UNetDriver* Driver = XLevel ? XLevel->NetDriver : nullptr;
	*static_cast<FString*>(Result) =
	    Driver && Driver->ServerConnection ? Driver->ServerConnection->LowLevelGetRemoteAddress() : FString();
}

void APlayerController::execCopyToClipboard(FFrame& Stack, void* /*Result*/)
{
	P_GET_STR(Text);
	P_FINISH;
	appClipboardCopy(*Text);
}

void APlayerController::execPasteFromClipboard(FFrame& Stack, void* Result)
{
	P_FINISH;
	*static_cast<FString*>(Result) = appClipboardPaste();
}

void APlayerController::execGetURLProtocol(FFrame& Stack, void* Result)
{
	P_FINISH;
	*static_cast<FString*>(Result) = FURL::DefaultProtocol;
}

/*-----------------------------------------------------------------------------
    The level info.
-----------------------------------------------------------------------------*/

void ALevelInfo::execDetailChange(FFrame& Stack, void* /*Result*/)
{
	P_GET_BYTE(NewDetailMode);
	P_FINISH;
	if (XLevel)
		XLevel->DetailChange(NewDetailMode);
}

void ALevelInfo::execUpdateDistanceFogLOD(FFrame& Stack, void* /*Result*/)
{
	P_GET_FLOAT(Factor);
	P_FINISH;
	UpdateDistanceFogLOD(Factor);
}

void ALevelInfo::execForceLoadTexture(FFrame& Stack, void* /*Result*/)
{
	P_GET_OBJECT(UTexture, Texture);
	P_FINISH;
	appForceLoadTexture(Texture);
}

void appForceLoadTexture(UTexture* Texture)
{
	guard(appForceLoadTexture);
	// A real-time texture makes its mips when it loads: nothing to read.
	if (!Texture || Texture->bRealtime)
		return;
	for (INT i = 0; i < Texture->Mips.Num(); i++)
		Texture->Mips(i).DataArray.Load();
	unguard;
}

void ALevelInfo::execGetLocalURL(FFrame& Stack, void* Result)
{
	P_FINISH;
	*static_cast<FString*>(Result) = XLevel ? XLevel->URL.String() : FString();
}

void ALevelInfo::execIsDemoBuild(FFrame& Stack, void* Result)
{
	P_FINISH;
	*static_cast<UBOOL*>(Result) = 0;
}

void ALevelInfo::execIsSoftwareRendering(FFrame& Stack, void* Result)
{
	P_FINISH;
	*static_cast<UBOOL*>(Result) = GIsPixomatic ? 1 : 0;
}

void ALevelInfo::execGetAddressURL(FFrame& Stack, void* Result)
{
	P_FINISH;
	*static_cast<FString*>(Result) =
	    XLevel ? FString::Printf(TEXT("%s:%i"), *XLevel->URL.Host, XLevel->URL.Port) : FString();
}

void ALevelInfo::execIsEntry(FFrame& Stack, void* Result)
{
	P_FINISH;
	UGameEngine* Engine = GameEngineOf(XLevel);
	*static_cast<UBOOL*>(Result) = Engine && Engine->GLevel && Engine->GLevel == Engine->GEntry;
}

void ALevelInfo::execIsPendingConnection(FFrame& Stack, void* Result)
{
	P_FINISH;
	UGameEngine* Engine = GameEngineOf(XLevel);
	*static_cast<UBOOL*>(Result) = Engine && Engine->GPendingLevel;
}

/*-----------------------------------------------------------------------------
    The last URL's options.
-----------------------------------------------------------------------------*/

void AActor::execUpdateURL(FFrame& Stack, void* /*Result*/)
{
	P_GET_STR(NewOption);
	P_GET_STR(NewValue);
	P_GET_UBOOL(bSaveDefault);
	P_FINISH;
	appUpdateURL(GameEngineOf(XLevel), NewOption, NewValue, bSaveDefault);
}

void AActor::execGetUrlOption(FFrame& Stack, void* Result)
{
	P_GET_STR(Option);
	P_FINISH;
	*static_cast<FString*>(Result) = appGetUrlOption(GameEngineOf(XLevel), Option);
}

void appUpdateURL(UGameEngine* Engine, const FString& Option, const FString& Value, UBOOL bSaveDefault)
{
	guard(appUpdateURL);
	if (!Engine)
		return;
	// An empty name would match every option; a name holding "=" or "?"
	// would make an option of another key.
	if (!IsOptionName(Option))
	{
		GLog->Logf(NAME_Warning, TEXT("UpdateURL: refused option name"));
		return;
	}
	for (INT i = 0; i < Value.Len(); i++)
		if ((*Value)[i] == '?' || (*Value)[i] == '#' || (*Value)[i] < 0x20 || (*Value)[i] == 0x7F)
		{
			GLog->Logf(NAME_Warning, TEXT("UpdateURL: refused value for %s"), *Option);
			return;
		}
	if (!Value.Len())
		Engine->LastURL.RemoveOption(*Option, TEXT("DefaultPlayer"), TEXT("User"));
	else
		Engine->LastURL.AddOption(*(Option + TEXT("=") + Value));
	if (bSaveDefault)
		Engine->LastURL.SaveURLConfig(TEXT("DefaultPlayer"), *Option, TEXT("User"));
	unguard;
}

FString appGetUrlOption(UGameEngine* Engine, const FString& Option)
{
	if (!Engine || !IsOptionName(Option))
		return FString();
	return Engine->LastURL.GetOption(*(Option + TEXT("=")), TEXT(""));
}
