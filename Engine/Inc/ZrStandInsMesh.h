// Stand-ins the meshes (Engine/Src/Mesh/: vertex, static and skeletal
// meshes) replace.
#pragma once

#include "ZrActor.h"

// The primitives of meshes and static meshes (none yet: the actor then
// collides through the default cylinder).
UPrimitive* appMeshPrimitive(UMesh* Mesh);
UPrimitive* appStaticMeshPrimitive(UStaticMesh* StaticMesh);
// Whether Mesh is a skeletal mesh: without mesh classes in the build it is
// known by its class's name.
UBOOL appMeshIsSkeletal(UObject* Mesh);

// One section of a static mesh as level batching sees it: its material,
// the range of vertices it uses and its triangle count. False past the
// last section (no static meshes yet: there is none).
UBOOL appStaticMeshBatchSection(UStaticMesh* StaticMesh, INT Index, UMaterial*& Material, INT& MinVertex,
                                INT& MaxVertex, INT& Triangles);
