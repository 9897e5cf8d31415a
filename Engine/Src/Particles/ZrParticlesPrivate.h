// What the particle sources share: the random numbers and rotations
// particles are made with and the guards of values from packages and script.
#pragma once

#include "Engine.h"

#include <cmath>

// The engine's rand() x 2^-31: [0, 1).
FLOAT appParticleRand();
// A + B, held at the INT range.
INT appParticleAddSaturated(INT A, INT B);
// V at unit length, zero when its squared length is below 1e-8 (or not a
// number).
FVector appParticleSafeUnit(const FVector& V);
// V turned from a rotator's frame into world axes: about X by Roll, then
// about Y by Pitch, then about Z by Yaw (the sine table's angles).
FVector appParticleRotate(const FVector& V, const FRotator& R);
class UFinalBlend;
// Sets Blend's frame buffer blending, alpha test and depth writing for a
// legacy emitter's draw style; a style without its own settings keeps the
// ones Blend has.
void appParticleApplyDrawStyle(UFinalBlend* Blend, BYTE Style);

template <class T> inline T PMin(T A, T B)
{
	return A < B ? A : B;
}
template <class T> inline T PMax(T A, T B)
{
	return A > B ? A : B;
}
// Lo when X is below it (or not a number), Hi when above.
template <class T> inline T PClamp(T X, T Lo, T Hi)
{
	return X > Lo ? (X < Hi ? X : Hi) : Lo;
}
inline FLOAT PAbs(FLOAT X)
{
	return X < 0.f ? -X : X;
}
