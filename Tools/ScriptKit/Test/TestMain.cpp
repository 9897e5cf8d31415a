#include "FMalloc.h"
#include "ZrCoreClasses.h"
#include "ZrName.h"
#include "ZrObject.h"

#include "ChildTests.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
	testing::InitGoogleTest(&argc, argv);
	ZrHideChildTests();
	appInstallDefaultMalloc();
	// Death tests fork; the thread-safe style re-executes the binary so that
	// worker threads never leave a forked child in a broken state.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// The object system starts once per test process. Death-test children
	// start bare, so that they can test fresh starts and early faults.
	if (GTEST_FLAG_GET(internal_run_death_test).empty())
	{
		if (!FName::GetInitialized())
			FName::StaticInit();
		RegisterCoreClasses();
		UObject::StaticInit();
	}
	return RUN_ALL_TESTS();
}
