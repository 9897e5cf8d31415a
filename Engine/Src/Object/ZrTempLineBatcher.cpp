// The debug line store and its neighbours.
#include "Engine.h"
#include "ZrTempLineBatcher.h"

FTempLineBatcher* GTempLineBatcher = nullptr;
KGDataRecord* KGData = nullptr;

void FTempLineBatcher::EmptyFrame()
{
	guard(FTempLineBatcher::EmptyFrame);
	LineStart.Empty();
	LineEnd.Empty();
	LineColor.Empty();
	Boxes.Empty();
	BoxColor.Empty();
	CircleCenter.Empty();
	CircleX.Empty();
	CircleY.Empty();
	CircleColor.Empty();
	CircleRadius.Empty();
	CircleSides.Empty();
	SphereCenter.Empty();
	SphereColor.Empty();
	SphereRadius.Empty();
	SphereDivisions.Empty();
	unguard;
}

FPlane FGetHSV(BYTE H, BYTE S, BYTE V)
{
	// The hue walks red, green, blue and back in 256 steps; saturation mixes
	// towards white and the brightness scales the result.
	const FLOAT Brightness = V * 1.4f / 255.f;
	const FLOAT Hue = H * 6.f / 256.f;
	FLOAT R = 0.f, G = 0.f, B = 0.f;
	auto Ramp = [](FLOAT X) { return X < 0.f ? 0.f : X > 1.f ? 1.f : X; };
	R = Ramp(2.f - Hue < Hue - 4.f ? Hue - 4.f : 2.f - Hue);
	G = Ramp(Hue < 4.f - Hue ? Hue : 4.f - Hue);
	B = Ramp(Hue - 2.f < 6.f - Hue ? Hue - 2.f : 6.f - Hue);
	const FLOAT Sat = S / 255.f;
	const FLOAT Mix = 1.f - Sat;
	R = (R * Sat + Mix) * Brightness;
	G = (G * Sat + Mix) * Brightness;
	B = (B * Sat + Mix) * Brightness;
	return FPlane(R > 1.f ? 1.f : R, G > 1.f ? 1.f : G, B > 1.f ? 1.f : B, 1.f);
}

void KTermGameKarma()
{
	guard(KTermGameKarma);
	if (KGData && KGData->bShutdown)
	{
		delete KGData;
		KGData = nullptr;
	}
	unguard;
}
