// Stand-ins the scene renderer (Engine/Src/Render/) replaces. Besides these
// functions, FLevelSceneNode::Render (ZrSceneNode.cpp) draws only the
// statistics graph where the level view goes.
#pragma once

#include "ZrActor.h"
#include "ZrLevel.h"

// Resets the corona renderer: it forgets every actor (nothing yet).
void appLevelResetCoronas();
// The corona renderer forgets destroyed actors (nothing yet).
void appLevelCoronasForgetDestroyed();
