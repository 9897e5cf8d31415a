#include "ChildTests.h"
#include "FMalloc.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
	testing::InitGoogleTest(&argc, argv);
	ZrHideChildTests();
	appInstallDefaultMalloc();
	// Death tests fork; the thread-safe style re-executes the binary so that
	// worker threads never leave a forked child in a broken state.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	return RUN_ALL_TESTS();
}
