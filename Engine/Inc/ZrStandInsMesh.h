// Stand-ins the meshes (Engine/Src/Mesh/: vertex, static and skeletal
// meshes) replace.
#pragma once

#include "ZrActor.h"

// The primitive of a mesh (none yet: the actor then collides through the
// default cylinder).
UPrimitive* appMeshPrimitive(UMesh* Mesh);
// Whether Mesh is a skeletal mesh: without mesh classes in the build it is
// known by its class's name.
UBOOL appMeshIsSkeletal(UObject* Mesh);
