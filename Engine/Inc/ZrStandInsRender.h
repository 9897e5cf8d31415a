// Stand-ins the scene renderer (Engine/Src/Render/) replaces. Besides these
// functions, FLevelSceneNode::Render (ZrSceneNode.cpp) draws only the
// statistics graph where the level view goes.
#pragma once

#include "ZrActor.h"
#include "ZrLevel.h"

class UParticleMaterial;

// The projections onto a static-mesh actor drawn on its own: its attached
// and the frame's dynamic projectors over each section, and its static
// projectors into the frame's projector batches (the projectors' renderer;
// nothing yet).
void RenderStaticMeshProjectors(FDynamicActor* Proxy, FLevelSceneNode* SceneNode,
                                TList<FProjectorRenderInfo*>* Projectors, FRenderInterface* RI);
// Projectors onto particles: when Candidate is a projector that projects
// onto particles and whose tag filter is none or Tag, fills projector
// record Index of Material and answers 1 (projectors are not built: 0).
UBOOL appUpdateParticleProjector(AActor* Candidate, FName Tag, UParticleMaterial* Material, INT Index);
