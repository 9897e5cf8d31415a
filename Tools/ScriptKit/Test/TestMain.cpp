#include "FMalloc.h"
#include "ZrCoreClasses.h"
#include "ZrName.h"
#include "ZrObject.h"
#include "ZrScriptCore.h"

#include "ChildTests.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
	testing::InitGoogleTest(&argc, argv);
	// The whole suite once more through the token handlers alone (CTest's
	// ScriptKit.TokensOnly): both ways must give the same results.
	if (const char* Tokens = getenv("ZR_SCRIPT_TOKENS_ONLY"); Tokens && *Tokens == '1')
		GScriptFastEnabled = 0;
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
