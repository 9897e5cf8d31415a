// Makes the program's per-user main ini name an engine class that does not
// exist, so that a run of the real program ends through the fatal path
// right after start-up.
#pragma once

#include <stdlib.h>
#include <string>

// UserSystem: the per-user System folder ("<xdg>/zarnak-korrin/System").
inline bool WriteMissingEngineIni(const std::string& UserSystem)
{
	const std::string Cmd = "mkdir -p '" + UserSystem + "' && sed 's/^GameEngine=.*/GameEngine=Engine.MissingTestEngine/' '" +
	                        ZR_SYSTEM_DIR "/Default.ini' > '" + UserSystem + "/Korrin.ini'";
	return system(Cmd.c_str()) == 0;
}
