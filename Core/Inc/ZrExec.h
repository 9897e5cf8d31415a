// The console command interface: anything that answers typed commands
// ("EXIT", "DEBUG CRASH", ...) implements FExec. A command goes along a chain
// of handlers until one of them answers it.
#pragma once

#include "CoreTypes.h"

class FOutputDevice;

class FExec
{
public:
	// Handles Cmd, writing any answer to Ar; true when the command was
	// recognised (the chain stops there), false to pass it on.
	virtual UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) = 0;

protected:
	// Handlers are owned by whatever implements them; nothing deletes one
	// through this interface.
	~FExec() = default;
};
