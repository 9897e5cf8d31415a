// FGetHSV.
#include "ZrColorHSV.h"

// Blends two neighbouring primaries by hue, pulls the result towards white as S rises (S = 255 is
// pure white), then scales it by a curve of V.
FPlane FGetHSV(BYTE H, BYTE S, BYTE V)
{
	FLOAT Brightness = V * 0.0054901964f; // 1.4 * V / 255
	Brightness = Brightness * 0.7f / (appSqrt(Brightness) + 0.01f);
	Brightness = Brightness < 0.f ? 0.f : Brightness > 1.f ? 1.f : Brightness;

	FLOAT R, G, B;
	if (H <= 85)
	{
		R = (85 - H) / 85.f;
		G = H / 85.f;
		B = 0.f;
	}
	else if (H <= 170)
	{
		R = 0.f;
		G = (170 - H) / 85.f;
		B = (H - 85) / 85.f;
	}
	else
	{
		R = (H - 170) / 85.f;
		G = 0.f;
		// This band starts at 171, so dividing by 84 makes B exactly 1 there.
		B = (255 - H) / 84.f;
	}

	const FLOAT Saturation = S / 255.f;
	R = R + (1.f - R) * Saturation;
	G = G + (1.f - G) * Saturation;
	B = B + (1.f - B) * Saturation;
	return FPlane(R * Brightness, G * Brightness, B * Brightness, 1.f);
}
