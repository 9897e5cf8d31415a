#include "ContentBuilder.h"

#include "ZrTestMain.h"

// Writes go where they are named: no per-user directory. The content
// objects start once per test process.
void ZrTestStartProcess()
{
	static FFileManagerLinux FileManager;
	FileManager.SetHomeDir(TEXT(""));
	GFileManager = &FileManager;
	appStartContentObjects();
}
