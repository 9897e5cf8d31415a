// The shared test main (library ZrTestMain) and its hook.
#pragma once

// What a test executable starts once, before its tests (never in a
// death-test child). The main's default does nothing; an executable that
// needs more defines this function in one of its test files.
void ZrTestStartProcess();

// Names and objects with Core's classes, once per process.
void ZrTestStartObjectSystem();
