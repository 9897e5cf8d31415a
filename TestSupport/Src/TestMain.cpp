// The main of every test executable: Google Test, the default allocator,
// thread-safe death tests, hidden child-helper suites, a settled base
// directory, the executable's own start (ZrTestStartProcess), one folder
// for the run's temporary folders and, after every test, a walk over every
// live object's references.
#include "ZrCoreClasses.h"
#include "ZrMalloc.h"
#include "ZrName.h"
#include "ZrObjBas.h"
#include "ZrObject.h"
#include "ZrObjectRefs.h"
#include "ZrPlatform.h"
#include <stdlib.h>

#include "ChildTests.h"
#include "ObjectTestSupport.h"
#include "SoftwareGL.h"
#include "TestTempDirs.h"
#include "ZrTestMain.h"

#include <gtest/gtest.h>

namespace
{
// After every test, every live object must still take a walk over its
// references, as collection and the object listings do. A test that
// leaves damaged objects behind stops here, right after it, instead of in
// whichever later test happens to walk them.
class FObjectsStayWalkable : public testing::EmptyTestEventListener
{
	void OnTestEnd(const testing::TestInfo&) override
	{
		if (!UObject::GetInitialized())
			return;
		for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
			if (UObject* Obj = UObject::GetIndexedObject(i))
			{
				FArchiveFindCulprit Walk(nullptr);
				Obj->Serialize(Walk);
			}
	}
};
} // namespace

// Executables that start nothing up front (their tests start what they
// need) keep this empty default.
__attribute__((weak)) void ZrTestStartProcess() {}

void ZrTestStartObjectSystem()
{
	ZrObjTest::EnsureObjects();
}

int main(int argc, char** argv)
{
	testing::InitGoogleTest(&argc, argv);
	// Programs the tests start (and devices they open) play into OpenAL
	// Soft's null backend unless a test picks another.
	setenv("ALSOFT_DRIVERS", "null", 0);
	ZrUseSoftwareGL();
	ZrHideChildTests();
	appInstallDefaultMalloc();
	// Death tests fork; the thread-safe style re-executes the binary so that
	// worker threads never leave a forked child in a broken state.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// Death-test children start bare, so that they can test fresh starts,
	// early faults and programs that find their base directory themselves.
	if (GTEST_FLAG_GET(internal_run_death_test).empty())
	{
		// The base directory is the working directory at its first use,
		// kept for the process. Settle it now, as the program does at
		// start-up, so that a test running in a temporary folder does not
		// fix it there.
		appBaseDir();
		ZrTestStartProcess();
	}
	testing::UnitTest::GetInstance()->listeners().Append(new FObjectsStayWalkable);
	// The temporary folders of the tests, and of the death-test and helper
	// children they start, go in one folder of the run, removed here after
	// the tests (children leave it to this process).
	FZrTestTempRoot TempRoot;
	return RUN_ALL_TESTS();
}
