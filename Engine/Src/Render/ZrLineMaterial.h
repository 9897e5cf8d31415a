// The line batcher's material: the shared solid-colour material.
#pragma once

#include "ZrRenderSolidMaterial.h"

typedef FRenderSolidMaterial FRenderLineMaterial;
