// The platform-independent viewport manager: display settings, gamma, the
// BRIGHTNESS, CONTRAST and GAMMA commands and the texture LOD bias.
#include "Engine.h"

#include <cmath>

namespace
{
template <class T, typename... A>
void DeclareClientProperty(UObject* Defaults, const void* Member, const TCHAR* Name, const TCHAR* Category,
                           A... Extra)
{
	UClass* Class = Defaults->GetClass();
	T* P = static_cast<T*>(UObject::StaticAllocateObject(T::StaticClass(), Class, FName(Name), RF_Public));
	const INT Offset = static_cast<INT>(static_cast<const BYTE*>(Member) - reinterpret_cast<const BYTE*>(Defaults));
	::new (P) T(EC_CppProperty, Offset, Category, CPF_Config, Extra...);
}

INT GetClientLODBias(UClient* Client, INT LODSet)
{
	return Client ? Client->GetTextureLODBias(LODSet) : 0;
}

FLOAT Clamp(FLOAT V, FLOAT Lo, FLOAT Hi)
{
	return V < Lo ? Lo : V > Hi ? Hi : V;
}
} // namespace

UClient::UClient()
{
	UTexture::__Client = this;
	UTexture::GetTextureLODBias = &GetClientLODBias;
}

void UClient::StaticConstructor()
{
	guard(UClient::StaticConstructor);
	UEnum* Details = ConstructObject<UEnum>(UEnum::StaticClass(), GetClass(), FName(TEXT("ETextureDetail")));
	for (const TCHAR* Name : {TEXT("UltraHigh"), TEXT("VeryHigh"), TEXT("High"), TEXT("Higher"), TEXT("Normal"),
	                          TEXT("Lower"), TEXT("Low"), TEXT("VeryLow"), TEXT("UltraLow")})
		Details->Names.AddItem(FName(Name));
	// The byte properties below name it only until the class gets its
	// script side; the LOD bias reads it for as long as the program runs.
	Details->AddToRoot();
	PTextureDetail = Details;

	const TCHAR* Display = TEXT("Display");
	const TCHAR* ClientCategory = TEXT("Client");
	DeclareClientProperty<UBoolProperty>(this, &CaptureMouse, TEXT("CaptureMouse"), Display);
	DeclareClientProperty<UBoolProperty>(this, &ScreenFlashes, TEXT("ScreenFlashes"), Display);
	DeclareClientProperty<UBoolProperty>(this, &NoLighting, TEXT("NoLighting"), Display);
	DeclareClientProperty<UBoolProperty>(this, &Decals, TEXT("Decals"), Display);
	DeclareClientProperty<UBoolProperty>(this, &NoDynamicLights, TEXT("NoDynamicLights"), Display);
	DeclareClientProperty<UBoolProperty>(this, &NoFractalAnim, TEXT("NoFractalAnim"), Display);
	DeclareClientProperty<UBoolProperty>(this, &Coronas, TEXT("Coronas"), Display);
	DeclareClientProperty<UBoolProperty>(this, &DecoLayers, TEXT("DecoLayers"), Display);
	DeclareClientProperty<UBoolProperty>(this, &Projectors, TEXT("Projectors"), Display);
	DeclareClientProperty<UBoolProperty>(this, &ReportDynamicUploads, TEXT("ReportDynamicUploads"), Display);
	DeclareClientProperty<UBoolProperty>(this, &WeatherEffects, TEXT("WeatherEffects"), Display);
	DeclareClientProperty<UIntProperty>(this, &WindowedViewportX, TEXT("WindowedViewportX"), ClientCategory);
	DeclareClientProperty<UIntProperty>(this, &WindowedViewportY, TEXT("WindowedViewportY"), ClientCategory);
	DeclareClientProperty<UIntProperty>(this, &FullscreenViewportX, TEXT("FullscreenViewportX"), ClientCategory);
	DeclareClientProperty<UIntProperty>(this, &FullscreenViewportY, TEXT("FullscreenViewportY"), ClientCategory);
	DeclareClientProperty<UIntProperty>(this, &MenuViewportX, TEXT("MenuViewportX"), ClientCategory);
	DeclareClientProperty<UIntProperty>(this, &MenuViewportY, TEXT("MenuViewportY"), ClientCategory);
	DeclareClientProperty<UFloatProperty>(this, &Brightness, TEXT("Brightness"), Display);
	DeclareClientProperty<UFloatProperty>(this, &Contrast, TEXT("Contrast"), Display);
	DeclareClientProperty<UFloatProperty>(this, &Gamma, TEXT("Gamma"), Display);
	static const TCHAR* const DetailKeys[LODSET_MAX] = {
	    nullptr,
	    TEXT("TextureDetailWorld"),
	    TEXT("TextureDetailPlayerSkin"),
	    TEXT("TextureDetailWeaponSkin"),
	    TEXT("TextureDetailTerrain"),
	    TEXT("TextureDetailInterface"),
	    TEXT("TextureDetailRenderMap"),
	    TEXT("TextureDetailLightmap"),
	};
	// Each key is a byte over the first byte (in memory) of its word.
	for (INT i = 1; i < LODSET_MAX; i++)
		DeclareClientProperty<UByteProperty>(this, &TextureDetails[i], DetailKeys[i], Display, Details);
	DeclareClientProperty<UFloatProperty>(this, &MinDesiredFrameRate, TEXT("MinDesiredFrameRate"), Display);
	DeclareClientProperty<UFloatProperty>(this, &ScaleHUDX, TEXT("ScaleHUDX"), Display);
	DeclareClientProperty<UFloatProperty>(this, &AnimMeshDynamicLOD, TEXT("AnimMeshDynamicLOD"), Display);
	DeclareClientProperty<UFloatProperty>(this, &DrawDistanceLOD, TEXT("DrawDistanceLOD"), Display);
	unguard;
}

void UClient::Destroy()
{
	guard(UClient::Destroy);
	if (UTexture::__Client == this)
		UTexture::__Client = nullptr;
	UObject::Destroy();
	unguard;
}

void UClient::Serialize(FArchive& Ar)
{
	guard(UClient::Serialize);
	UObject::Serialize(Ar);
	Ar << *reinterpret_cast<TArray<UObject*>*>(&Viewports);
	unguard;
}

void UClient::PostEditChange()
{
	guard(UClient::PostEditChange);
	UObject::PostEditChange();
	// A setting that is not a number takes the middle of its range.
	Brightness = std::isfinite(Brightness) ? Clamp(Brightness, 0.f, 1.f) : 0.5f;
	Contrast = std::isfinite(Contrast) ? Clamp(Contrast, 0.f, 2.f) : 0.5f;
	Gamma = std::isfinite(Gamma) ? Clamp(Gamma, 0.5f, 2.5f) : 1.7f;
	if (Engine)
		Engine->UpdateGamma();
	else
		UpdateGamma();
	SaveConfig(CPF_Config);
	unguard;
}

void UClient::Init(UEngine* InEngine)
{
	Engine = InEngine;
}

void UClient::Flush(UBOOL /*AllowPrecache*/)
{
	guard(UClient::Flush);
	for (INT i = 0; i < Viewports.Num(); i++)
		if (UViewport* V = Viewports(i); V && V->RenDev)
			V->RenDev->Flush(V);
	unguard;
}

void UClient::UpdateGamma()
{
	guard(UClient::UpdateGamma);
	for (INT i = 0; i < Viewports.Num(); i++)
		if (UViewport* V = Viewports(i); V && V->RenDev)
			V->RenDev->UpdateGamma(V);
	unguard;
}

void UClient::RestoreGamma()
{
	guard(UClient::RestoreGamma);
	for (INT i = 0; i < Viewports.Num(); i++)
		if (UViewport* V = Viewports(i); V && V->RenDev)
			V->RenDev->RestoreGamma();
	unguard;
}

UBOOL UClient::Exec(const TCHAR* Cmd, FOutputDevice& /*Ar*/)
{
	guard(UClient::Exec);
	struct FSetting
	{
		const TCHAR* Command;
		FLOAT UClient::*Value;
		FLOAT Step;  // "+" adds it below Wrap
		FLOAT Wrap;  // at or above it "+" gives Reset
		FLOAT Reset;
		FLOAT Plain; // no argument
		FLOAT Lo, Hi;
	};
	static const FSetting Settings[] = {
	    {TEXT("BRIGHTNESS"), &UClient::Brightness, 0.1f, 0.9f, 0.0f, 0.5f, 0.0f, 1.0f},
	    {TEXT("CONTRAST"), &UClient::Contrast, 0.1f, 0.9f, 0.0f, 0.5f, 0.0f, 2.0f},
	    {TEXT("GAMMA"), &UClient::Gamma, 0.1f, 2.4f, 0.5f, 1.7f, 0.5f, 2.5f},
	};
	const TCHAR* Str = Cmd;
	for (const FSetting& S : Settings)
	{
		if (!ParseCommand(&Str, S.Command))
			continue;
		FLOAT& Value = this->*S.Value;
		if (*Str == '+')
			Value = Value < S.Wrap ? Value + S.Step : S.Reset;
		else if (!*Str)
			Value = S.Plain;
		else
		{
			const FLOAT Parsed = appAtof(Str);
			// "nan" and "inf" would pass the clamp and be saved.
			if (!std::isfinite(Parsed))
				return 1;
			Value = Clamp(Parsed, S.Lo, S.Hi);
		}
		if (Engine)
			Engine->UpdateGamma();
		else
			UpdateGamma();
		SaveConfig(CPF_Config);
		if (Viewports.Num() > 0 && Viewports(0) && Viewports(0)->Actor)
		{
			FString Message;
			if (S.Value == &UClient::Gamma)
				Message = FString::Printf(TEXT("Gamma %1.1f"), Value);
			else if (S.Value == &UClient::Brightness)
				Message = FString::Printf(TEXT("Brightness %i"), appTrunc(Value * 10.f));
			else
				Message = FString::Printf(TEXT("Contrast %i"), appTrunc(Value * 10.f));
			APlayerControllerEvents::ClientMessage_Parms Parms{Message, NAME_None};
			appSendActorEvent(Viewports(0)->Actor, ENGINE_ClientMessage, &Parms, 0);
		}
		return 1;
	}
	return 0;
	unguard;
}

INT UClient::GetTextureLODBias(INT LODSet)
{
	guard(UClient::GetTextureLODBias);
	check(LODSet >= 0 && LODSet < LODSET_MAX);
	check(PTextureDetail);
	const INT Value = reinterpret_cast<const BYTE*>(&TextureDetails[LODSet])[0];
	return Value - PTextureDetail->Names.Num() / 2;
	unguard;
}
