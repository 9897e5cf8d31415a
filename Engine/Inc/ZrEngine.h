// The engine object: the subsystem the launcher creates and the main loop
// ticks. This is the common base; the game engine derives from it.
#pragma once

#include "Core.h"

class UClient;
class UViewport;

class UEngine : public USubsystem
{
	DECLARE_CLASS(UEngine, USubsystem, CLASS_Abstract | CLASS_Transient | CLASS_Config, Engine)

public:
	// The window and input side; null on a dedicated server.
	UClient* Client;
	// Frames per second, written by the main loop once a second.
	FLOAT CurrentTickRate;

	UEngine() {}

	// Brings the engine up after construction; fatal errors unwind to the
	// launcher.
	virtual void Init();
	// Advances the game by DeltaSeconds.
	virtual void Tick(FLOAT DeltaSeconds);
	// The highest frame rate the engine wants, or 0 for no limit.
	virtual FLOAT GetMaxTickRate();
};

/*-----------------------------------------------------------------------------
    The first viewport of an engine's client. Free functions, so that an
    engine without a client (or none at all) simply has no viewport.
-----------------------------------------------------------------------------*/

// The first viewport, or null when there is no client or no viewport.
UViewport* appFirstViewport(UEngine* Engine);
// Reads the first viewport's pending window events into its input; false
// when there is no viewport.
UBOOL appPumpFirstViewport(UEngine* Engine);
// Sends a console command to the first viewport; false when there is none.
UBOOL appExecFirstViewport(UEngine* Engine, const TCHAR* Cmd, FOutputDevice& Ar);
// The package name of the map the first viewport shows; false when there is
// no viewport (Out is left alone).
UBOOL appFirstViewportMapName(UEngine* Engine, FString& Out);
