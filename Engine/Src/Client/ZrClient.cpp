// The platform-independent viewport manager: display settings, gamma, the
// BRIGHTNESS, CONTRAST and GAMMA commands and the texture LOD bias.
#include "Engine.h"

#include <cmath>

namespace
{
INT GetClientLODBias(UClient* Client, INT LODSet)
{
	return Client ? Client->GetTextureLODBias(LODSet) : 0;
}

FLOAT Clamp(FLOAT V, FLOAT Lo, FLOAT Hi)
{
	return V < Lo ? Lo : V > Hi ? Hi : V;
}
} // namespace

namespace
{
// The enumeration the static constructor made: the class defaults a script
// side gives hold no pointer to it.
UEnum* GTextureDetailEnum = nullptr;
} // namespace

UClient::UClient()
{
	if (!PTextureDetail)
		PTextureDetail = GTextureDetailEnum;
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
	GTextureDetailEnum = Details;

	// The configuration rows load from the ini before Engine.q gives the
	// class its script side, which declares the same rows; the texture
	// groups' settings are names of the enumeration.
	appDeclareConfigMembers(this);
	for (UField* F = GetClass()->Children; F; F = F->Next)
		if (UByteProperty* P = Cast<UByteProperty>(F); P && appStrncmp(P->GetName(), TEXT("TextureDetail"), 13) == 0)
			P->Enum = Details;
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
	if (LODSet < 0 || LODSet >= LODSET_MAX)
	{
		// A texture group script set out of range has no bias.
		appFaultf(nullptr, TEXT("Texture group %i is not below %i: no bias"), LODSet, INT(LODSET_MAX));
		return 0;
	}
	check(PTextureDetail);
	const INT Value = reinterpret_cast<const BYTE*>(&TextureDetailWord(LODSet))[0];
	return Value - PTextureDetail->Names.Num() / 2;
	unguard;
}

DWORD& UClient::TextureDetailWord(INT LODSet)
{
	// A setting's byte opens its word: the word starts at the byte.
	static_assert(sizeof(TextureDetailWorld) + sizeof(TextureDetailWorldPad) == sizeof(DWORD), "one word per group");
	BYTE* const Words[LODSET_MAX] = {
	    reinterpret_cast<BYTE*>(&TextureDetailNone), &TextureDetailWorld,     &TextureDetailPlayerSkin,
	    &TextureDetailWeaponSkin,                    &TextureDetailTerrain,   &TextureDetailInterface,
	    &TextureDetailRenderMap,                     &TextureDetailLightmap,
	};
	check(LODSet >= 0 && LODSet < LODSET_MAX);
	return *reinterpret_cast<DWORD*>(Words[LODSet]);
}
