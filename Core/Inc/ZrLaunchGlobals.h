// The program's run mode and frame clock: flags the launcher sets from the
// command line and the main loop's time globals, read across the system.
#pragma once

#include "CoreTypes.h"

class FExec;

// Run mode (set by the launcher after the class registration).
extern UBOOL GIsClient;
extern UBOOL GIsServer;
extern UBOOL GIsBenchmarking;
extern UBOOL GIsRecordingMovie;

// The frame clock. With the fixed step on, every frame advances the game
// time by GFixedTimeStep seconds whatever the real time spent.
extern UBOOL GUseFixedTimeStep;
extern FLOAT GFixedTimeStep;
extern DOUBLE GCurrentTime;
extern FLOAT GDeltaTime;
// Time-base cycles spent in script this frame (the main loop reads and
// resets it every frame).
extern DWORD GScriptCycles;
// The time base when the engine was created.
extern QWORD GBaseCycles;
// Engine frames ticked so far (the script profile's divisor).
extern QWORD GTicks;
// A scratch double for timing experiments; 0 unless someone sets it.
extern DOUBLE GTempDouble;

// The global console command handler: the core handler (ZrCoreExec.h),
// installed by appInit and again when the engine is created; null before
// start-up and after appPreExit.
extern FExec* GExec;

// The program's module name (8-bit); appPackage() widens it ("Korrin").
extern const ANSICHAR* GModule;
const TCHAR* appPackage();

// The video hardware, for reports ("Unknown" until a renderer fills it in).
extern TCHAR GMachineVideo[256];
