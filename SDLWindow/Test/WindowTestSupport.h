// Shared set-up of the window tests: the object system with the Engine,
// OpenGLDrv, NullDrv and SDLDrv classes.
#pragma once

#include "NullDrv.h"
#include "OpenGLDrv.h"
#include "SDLDrv.h"

inline void EnsureWindowObjects()
{
	if (!FName::GetInitialized())
		FName::StaticInit();
	if (!UObject::GetInitialized())
	{
		RegisterCoreClasses();
		UObject::StaticInit();
	}
	RegisterEngineClasses();
	appInitEngineNames();
	RegisterOpenGLDrvClasses();
	RegisterNullDrvClasses();
	RegisterSDLDrvClasses();
}
