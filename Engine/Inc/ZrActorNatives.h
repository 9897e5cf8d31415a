// Helpers of the actor script natives (Engine/Src/Natives/ZrActorNatives*.cpp)
// that other code and tests call directly.
#pragma once

#include "ZrActor.h"

class UEngine;

// The actor's render bounding sphere in the world: its primitive's sphere
// carried by the actor's frame, the radius scaled by the longest axis.
FSphere appActorRenderBoundingSphere(AActor* Actor);

// A kill message: the first "%k" of the template replaced by the killer's
// name, then the first "%o" of what that left by the victim's (both
// case-sensitive).
FString appParseKillMessage(const FString& KillerName, const FString& VictimName, const FString& Template);

// The 32-bit cycle count the timing natives (Clock, UnClock, DebugClock,
// DebugUnclock) read: appCycles, or the test seam when one is set.
extern DWORD (*GNativeCyclesSeam)();
DWORD appNativeCycles();
// UnClock's conversion of a Clock variable that Cycles now ends: the
// elapsed milliseconds. A measurement across the 32-bit wrap of the count
// (a negative sum) gets the wrapped 2^32 cycles back.
FLOAT appUnClockMilliseconds(FLOAT Variable, DWORD Cycles);

// The longest console command a script runs; longer ones are cut.
enum
{
	MAX_SCRIPT_CONSOLE_COMMAND = 1000
};
// Runs a console command for script through Engine's Exec, as the actor's
// ConsoleCommand does: cut to MAX_SCRIPT_CONSOLE_COMMAND, marked as coming
// from Caller (a download-cache package's script may not run the commands
// that write files or settings), the output into the returned text or, with
// bWriteToLog, into the log.
FString appScriptConsoleCommand(UEngine* Engine, UStruct* Caller, const FString& Command, UBOOL bWriteToLog);

// The clipboard text of an object: the actor form ("Begin Map" with one
// actor block and an empty surface block) for actors, a "Begin Object"
// block for any other object; lines end with CR LF.
FString appObjectClipboardText(UObject* Object);
