// FGetHSV: the colour of a hue, saturation and brightness byte triple, as
// lights, zones, terrain lighting and the statistics graph use it.
#pragma once

#include "Core.h"

// An opaque colour plane (X, Y, Z = red, green, blue from 0 to 1; W = 1).
// The hue runs from red through green and blue in sectors of 85 steps; the
// saturation mixes towards white (255 is white); the brightness follows a
// curve that reaches about 0.82 at 255.
FPlane FGetHSV(BYTE H, BYTE S, BYTE V);
