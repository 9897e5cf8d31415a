// What the display tests share: the virtual X display their CTest fixture
// started (cmake/XvfbFixture.sh writes its number into a file), software GL,
// no gamma changes, and a temporary home for the process. Their mains
// keep an FZrTestTempRoot for the run, as the shared test main does.
#pragma once

#include "Core.h"
#include "SoftwareGL.h"
#include "TestTempDirs.h"

#include <cstdlib>
#include <fstream>
#include <stdlib.h>
#include <string>

// Points the process at the fixture's display named in DisplayFile, SDL's
// X11 driver and Mesa's software GL, and asks the engine for no gamma
// changes. False, with Error set, when the fixture wrote no display.
inline bool ZrUseFixtureDisplay(const char* DisplayFile, std::string& Error)
{
	std::ifstream File(DisplayFile);
	std::string Number;
	File >> Number;
	if (Number.empty())
	{
		Error = std::string("no display in ") + DisplayFile;
		return false;
	}
	setenv("DISPLAY", (":" + Number).c_str(), 1);
	setenv("SDL_VIDEODRIVER", "x11", 1);
	setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
	ZrUseSoftwareGL();
	appStrcpy(GCmdLine, TEXT(" -NOGAMMA"));
	return true;
}

// A fresh temporary folder (<Prefix>-XXXXXX in the run's folder,
// TestTempDirs.h) made the process's HOME, with XDG_DATA_HOME inside it;
// empty when it could not be made. ZrTestRemoveTree removes it with what
// the engine wrote there.
inline std::string ZrUseTempHome(const char* Prefix)
{
	const std::string Home = ZrTestMakeTempDir((std::string(Prefix) + "-").c_str());
	if (Home.empty())
		return Home;
	setenv("HOME", Home.c_str(), 1);
	setenv("XDG_DATA_HOME", (Home + "/data").c_str(), 1);
	return Home;
}
