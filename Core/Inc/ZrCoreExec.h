// The core console-command handler installed as GExec: it offers a command
// to the system object (GSys), the object system (UObject::StaticExec) and
// the memory cache (GCache), in that order, and to nothing else.
//
// The engine, the level, the player and the viewport keep their own routing
// and offer commands to GExec from their Exec; none of them registers into
// it, so a command can never come back to a handler that passed it on. A
// command that reaches GExec again while GExec is still handling one (an
// output device that executes what it is given, for example) is refused
// (false) instead of starting a second walk.
#pragma once

#include "ZrExec.h"

class FCoreExec : public FExec
{
public:
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override;
	// True while a command is being handled.
	UBOOL IsBusy() const { return Busy; }

private:
	UBOOL Busy = 0;
};

// The one core handler (a function-local static).
FCoreExec* appCoreExec();
// Installs the core handler as GExec (appInit and the engine's creation do).
void appInstallCoreExec();
