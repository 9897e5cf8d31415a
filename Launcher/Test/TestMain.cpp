/*
 * Runs the GoogleTest tests once the default allocator is installed.
 */
#include "FMalloc.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
	testing::InitGoogleTest(&argc, argv);
	appInstallDefaultMalloc();
	// Set after flag parsing, so it overrides the command line.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	return RUN_ALL_TESTS();
}
