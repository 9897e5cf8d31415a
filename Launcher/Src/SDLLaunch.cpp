// The program's entry point: a plain main that runs the launcher.
#include "ZrLaunch.h"

int main(int argc, char** argv)
{
	return LauncherMain(argc, argv);
}
