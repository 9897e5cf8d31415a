// What the display tests share: the virtual X display their CTest fixture
// started (cmake/XvfbFixture.sh writes its number into a file), software GL,
// no gamma changes, and a temporary home for the process.
#pragma once

#include "Core.h"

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
	appStrcpy(GCmdLine, TEXT(" -NOGAMMA"));
	return true;
}

// A fresh temporary folder (/tmp/<Prefix>-XXXXXX) made the process's HOME,
// with XDG_DATA_HOME inside it; empty when it could not be made.
inline std::string ZrUseTempHome(const char* Prefix)
{
	std::string Template = std::string("/tmp/") + Prefix + "-XXXXXX";
	if (!mkdtemp(Template.data()))
		return std::string();
	setenv("HOME", Template.c_str(), 1);
	setenv("XDG_DATA_HOME", (Template + "/data").c_str(), 1);
	return Template;
}
