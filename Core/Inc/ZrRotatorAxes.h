// The axes of a rotator, taken from the sine table: X the direction it
// faces, Y its right and Z its up. A local vector v lies in the world at
// v.X * X + v.Y * Y + v.Z * Z.
#pragma once

#include "ZrMath.h"

void appRotatorAxes(const FRotator& R, FVector& X, FVector& Y, FVector& Z);
