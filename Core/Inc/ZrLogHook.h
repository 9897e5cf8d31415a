// Early logging: the few messages the text library writes before the log
// device exists. appEarlyLog forwards to GEarlyLogFunc, which by default
// writes "EventName: Text\n" (the low byte of each character) to standard
// error; the log device points it at itself once it is up, and tests swap it
// to capture messages.
#pragma once

#include "CoreTypes.h"

extern void (*GEarlyLogFunc)(const TCHAR* EventName, const TCHAR* Text);

void appEarlyLog(const TCHAR* EventName, const TCHAR* Text);

// The default sink: standard error.
void appEarlyLogToStderr(const TCHAR* EventName, const TCHAR* Text);
