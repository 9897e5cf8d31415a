// The light record: a light actor's type, effect, hue, brightness, radius,
// period and cone turned into a colour, a place or direction and a reach,
// and the falloffs every lighting consumer samples it with.
#include <algorithm>
#include <cmath>
#include "Engine.h"

namespace
{
// The sine of an angle in engine units through the shared table; any
// integer angle wraps.
FLOAT TableSin(SQWORD Angle)
{
	return GMath.SinTab(INT(Angle & 0xFFFF));
}

// trunc(Seconds · 35 · 65536 / Divisor + Phase · 256), kept to 64 bits so a
// long-running level never overflows the angle.
SQWORD PeriodAngle(DOUBLE Seconds, INT Divisor, BYTE Phase)
{
	const DOUBLE A = Seconds * 35.0 * 65536.0 / DOUBLE(Divisor) + DOUBLE(Phase) * 256.0;
	if (!std::isfinite(A) || std::fabs(A) > 9.0e18)
		return 0;
	return SQWORD(std::trunc(A));
}

// How far through its life the actor is: 1 − remaining / class default,
// in 0..1. A class without a finite, positive life span counts as at the
// start.
FLOAT LifeFraction(AActor* Actor)
{
	UClass* Class = Actor->GetClass();
	const AActor* Default = Class && Class->Defaults.Num() == Class->GetPropertiesSize() && Class->Defaults.Num()
	                            ? reinterpret_cast<const AActor*>(Class->GetDefaults())
	                            : nullptr;
	const FLOAT DefaultLife = Default ? Default->RemainingLife : 0.f;
	if (!appIsFinite(DefaultLife) || DefaultLife <= 0.f || !appIsFinite(Actor->RemainingLife))
		return 0.f;
	return std::clamp(1.f - Actor->RemainingLife / DefaultLife, 0.f, 1.f);
}

// The palette colour at Index of the actor's first skin, when that skin is
// a texture with a palette.
UBOOL SkinPaletteColor(AActor* Actor, INT Index, FColor& Out)
{
	if (Actor->Skins.Num() < 1)
		return 0;
	UTexture* Texture = Cast<UTexture>(Actor->Skins(0));
	if (!Texture || !Texture->Palette || Index < 0 || Index >= Texture->Palette->Colors.Num())
		return 0;
	Out = Texture->Palette->Colors(Index);
	return 1;
}
} // namespace

FDynamicLight::FDynamicLight(AActor* InActor) : Actor(InActor)
{
	ConsideredTag = 0;
	Alpha = 1.f;
	Revision = -1;
	Update();
}

void FDynamicLight::Update()
{
	guard(FDynamicLight::Update);
	if (!Actor)
		return;
	// Every strobe light flips with the same toggle, once per distinct
	// level time any of them is updated at.
	static INT StrobeToggle = 0;
	static FLOAT StrobeLastUpdateTime = 0.f;

	const ALevelInfo* Info = Actor->Level;
	const FLOAT Time = Info ? Info->TimeSeconds : 0.f;
	FPlane Hue = FGetHSV(Actor->LightHue, Actor->LightSaturation, 255);
	FLOAT Factor = 0.f;
	INT PaletteIndex = -1;
	switch (Actor->LightType)
	{
	case LT_Steady:
		Factor = 1.f;
		break;
	case LT_Pulsing:
	case LT_SubtlePulse:
	{
		const FLOAT S = TableSin(PeriodAngle(Time, std::max<INT>(Actor->LightPeriod, 1), Actor->LightPhase));
		Factor = Actor->LightType == LT_Pulsing ? 0.6f + 0.39f * S : 0.9f + 0.09f * S;
		break;
	}
	case LT_Blinking:
		Factor = (PeriodAngle(Time, Actor->LightPeriod + 1, Actor->LightPhase) & 1) == 0 ? 1.f : 0.f;
		break;
	case LT_Flickering:
	{
		const FLOAT R = FLOAT(DOUBLE(appRand()) / 2147483648.0);
		Factor = R >= 0.5f ? R : 0.f;
		break;
	}
	case LT_Strobe:
		if (StrobeLastUpdateTime != Time)
		{
			StrobeToggle ^= 1;
			StrobeLastUpdateTime = Time;
		}
		Factor = StrobeToggle == 0 ? 1.f : 0.f;
		break;
	case LT_PaletteByLife:
		PaletteIndex = std::clamp(appTrunc(LifeFraction(Actor) * 255.f), 0, 255);
		break;
	case LT_PaletteLoop:
	{
		const DOUBLE P = DOUBLE(Time) * 35.0 / std::max<INT>(Actor->LightPeriod, 1) + Actor->LightPhase;
		const DOUBLE Scaled = P * 256.0;
		const SQWORD Whole = std::isfinite(Scaled) && std::fabs(Scaled) < 9.0e18 ? SQWORD(std::trunc(Scaled)) : 0;
		PaletteIndex = INT(Whole & 255) % 255;
		break;
	}
	case LT_FadeWithLife:
		Factor = std::min(1.f, 1.5f * (1.f - LifeFraction(Actor)));
		break;
	default:
		break;
	}
	if (PaletteIndex >= 0)
	{
		FColor Entry;
		if (SkinPaletteColor(Actor, PaletteIndex, Entry))
		{
			const FVector RGB(Entry.R, Entry.G, Entry.B);
			const FLOAT Size2 = RGB.SizeSquared();
			Hue = Size2 < 1e-8f ? FPlane(0, 0, 0, 0) : FPlane(RGB / appSqrt(Size2), 0.f);
			Factor = (2.f * Entry.R + 3.f * Entry.G + Entry.B) / 1536.f * 2.8f;
		}
	}
	const FLOAT Scale = (Actor->LightBrightness / 255.f) * Factor * (Info ? Info->LightBrightnessScale : 1.f);
	Color = appIsFinite(Scale) ? FPlane(Hue.X * Scale, Hue.Y * Scale, Hue.Z * Scale, Hue.W * Scale) : FPlane(0, 0, 0, 0);

	const FLOAT WorldRadius = Actor->WorldLightRadius();
	const FLOAT SafeRadius = appIsFinite(WorldRadius) ? WorldRadius : 0.f;
	const FVector Forward = Actor->Rotation.Vector();
	if (Actor->LightEffect == LE_Sunlight)
	{
		Position = FVector(0, 0, 0);
		Direction = Forward;
		Radius = 0.f;
	}
	else
	{
		Position = Actor->Location;
		if (Actor->LightEffect == LE_Spotlight || Actor->LightEffect == LE_StaticSpot)
			Direction = Forward;
		Radius = SafeRadius;
	}
	Alpha = 1.f;
	Dynamic = Actor->bDynamicLight ? 1 : 0;
	Changed = !Actor->bDynamicLight && (Actor->bLightChanged || Actor->bDeleteMe) ? 1 : 0;
	Revision = Actor->RenderRevision;
	unguard;
}

FLOAT ZarnakAttenuation(FLOAT Distance, FLOAT Radius, FVector Direction, FVector Normal)
{
	const FLOAT S = Direction | Normal;
	if (!(S > 0.f) || !(Distance <= Radius) || !(Distance > 0.f))
		return 0.f;
	const FLOAT U = Distance / Radius;
	return 2.f * (2.f * U * U * U - 3.f * U * U + 1.f) / U * std::fabs(S / Radius);
}

FLOAT FDynamicLight::SampleIntensity(FVector Point, FVector Normal) const
{
	const BYTE Effect = Actor ? Actor->LightEffect : 0;
	const FVector V = Position - Point;
	const FLOAT D2 = V.SizeSquared();
	const FLOAT D = D2 > 0.f ? appSqrt(D2) : 0.f;
	switch (Effect)
	{
	case LE_Sunlight:
	{
		const FLOAT S = Direction | Normal;
		return S < 0.f ? -2.f * S : 0.f;
	}
	case LE_Cylinder:
		if (!(D < Radius))
			return 0.f;
		return 2.f * std::max(0.f, 1.f - (V.X * V.X + V.Y * V.Y) / (Radius * Radius));
	case LE_LinearFalloff:
		if (!((V | Normal) > 0.f) || !(D < Radius))
			return 0.f;
		return 2.f * appSqrt(std::max(0.f, 1.02f - D / Radius));
	case LE_QuadraticFalloff:
		if (!((V | Normal) > 0.f) || !(D2 < Radius * Radius))
			return 0.f;
		return 2.f * (1.02f - D2 / (Radius * Radius));
	case LE_Spotlight:
	case LE_StaticSpot:
	{
		const FLOAT A = ZarnakAttenuation(D, Radius, V, Normal);
		if (A <= 0.f)
			return 0.f;
		const BYTE Cone = Actor ? Actor->LightCone : 0;
		const FLOAT G = FLOAT(1.0 - DOUBLE(Cone) / 256.0);
		const FLOAT C = -(V | Direction);
		if (C <= 0.f || C * C <= G * G * D2)
			return 0.f;
		const FLOAT T = (C / D - G) / (1.f - G);
		return T * T * A;
	}
	default:
		return ZarnakAttenuation(D, Radius, V, Normal);
	}
}

FColor FDynamicLight::SampleLight(FVector Point, FVector Normal) const
{
	const FLOAT I = SampleIntensity(Point, Normal);
	auto Channel = [I](FLOAT Component) -> BYTE
	{
		const FLOAT V = Component * I * 255.f;
		if (!appIsFinite(V))
			return V > 0.f ? 255 : 0;
		return BYTE(std::clamp(appFloor(V), 0, 255));
	};
	return FColor(Channel(Color.X), Channel(Color.Y), Channel(Color.Z), Channel(Color.W));
}
