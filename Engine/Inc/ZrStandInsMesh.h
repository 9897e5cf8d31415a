// Stand-ins the meshes (Engine/Src/Mesh/: vertex, static and skeletal
// meshes) replace.
#pragma once

#include "ZrActor.h"

// The primitive of a static mesh (none yet: the actor then collides through
// the default cylinder).
UPrimitive* appStaticMeshPrimitive(UStaticMesh* StaticMesh);
