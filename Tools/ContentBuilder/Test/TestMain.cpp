#include "ContentBuilder.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
	testing::InitGoogleTest(&argc, argv);
	appInstallDefaultMalloc();
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// Writes go where they are named: no per-user directory.
	static FFileManagerLinux FileManager;
	FileManager.SetHomeDir(TEXT(""));
	GFileManager = &FileManager;
	if (GTEST_FLAG_GET(internal_run_death_test).empty())
		appStartContentObjects();
	return RUN_ALL_TESTS();
}
