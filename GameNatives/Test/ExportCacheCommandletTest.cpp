// The tool "exportcache", in child processes (it requests the exit): the
// usage texts, the pattern check, an export into a named file, and its
// refusal inside a running game.
#include "CacheTestSupport.h"
#include "ChildTests.h"

using namespace ZrCacheTest;

namespace
{
// Holds the tests that only make sense in a child process. RunsInChildren sets
// ZR_EXPORT_CACHE_CHILD and starts each one by name, since Main changes process-wide globals such
// as GIsRequestingExit and GUglyHackFlags.
class ExportCacheChild : public FCacheFilesTest
{
protected:
	void SetUp() override
	{
		// In an ordinary run the variable is absent, so the test is skipped before the base set-up
		// and before Tool is made.
		if (!getenv("ZR_EXPORT_CACHE_CHILD"))
			GTEST_SKIP() << "started by ExportCacheCommandletTest";
		FCacheFilesTest::SetUp();
		Sys->Paths.Empty();
		Sys->Paths.AddItem(TEXT("../Maps/*.krv"));
		Sys->Paths.AddItem(TEXT("../System/*.q"));
		Tool = ConstructObject<UExportCacheCommandlet>(UExportCacheCommandlet::StaticClass());
	}
	void Finish()
	{
		// Cleans up by hand before the child is ended, so a test calls Finish last, after all its
		// checks.
		TearDown();
		ZrEndChild();
	}
	UExportCacheCommandlet* Tool = nullptr;
};
} // namespace

TEST(ExportCacheCommandletTest, RunsInChildren)
{
	// These strings must match the fixture and test names below; a new child test runs only once
	// it is listed here.
	for (const char* Name : {"ExportCacheChild.UsageAndPatterns", "ExportCacheChild.ExportsIntoTheNamedFile",
	                         "ExportCacheChild.RefusesInsideAGame"})
		EXPECT_EQ(ZrRunChildTest(Name, {{"ZR_EXPORT_CACHE_CHILD", "1"}}), ZrChildPassed) << Name;
}

TEST_F(ExportCacheChild, UsageAndPatterns)
{
	EXPECT_EQ(Tool->Main(TEXT("")), 1);
	EXPECT_TRUE(Logged("Log: Use \"zrc help\" for help"));
	EXPECT_TRUE(GIsRequestingExit);
	EXPECT_TRUE(GUglyHackFlags & 0x40);
	EXPECT_EQ(Tool->Main(TEXT("x.txt")), 1);
	EXPECT_TRUE(Logged("Error: Only .q and .krv supported! Usage: zrc exportcache [-a][-y][-v] <file.ext> [file.ext "
	                   "file.ext ...]"));
	EXPECT_EQ(Tool->Main(TEXT("../../etc/x.krv")), 1);
	EXPECT_EQ(Tool->Main(TEXT("-v Nothing-Here.krv")), 1);
	EXPECT_TRUE(Logged("Log: No valid packages found!"));
	// The tool's flags are read after the last call, the one with "-v".
	EXPECT_TRUE(Tool->ToolFlag2 && Tool->ToolFlag6 && !Tool->ToolFlag1);
	Finish();
}

TEST_F(ExportCacheChild, ExportsIntoTheNamedFile)
{
	// A map file whose summary does not load: reported, the run still ends 0.
	Put(Root + "/install/Maps/TG-Broken.krv", "not a package");
	EXPECT_EQ(Tool->Main(TEXT("-v TG-Broken.krv Out.x.qcl")), 0);
	EXPECT_TRUE(Logged("Progress: Exporting TG-Broken..."));
	EXPECT_TRUE(Logged("Warning: Error loading TG-Broken !"));
	EXPECT_FALSE(UserExists("Out.qcl"));
	Finish();
}

TEST_F(ExportCacheChild, RefusesInsideAGame)
{
	// The mere existence of a game engine object makes Main refuse. It returns 1 before requesting
	// an exit, so the game would go on.
	UGameEngine* Game = ConstructObject<UGameEngine>(UGameEngine::StaticClass());
	EXPECT_EQ(Tool->Main(TEXT("-v TG-Broken.krv")), 1);
	EXPECT_TRUE(Logged("Warning: exportcache does not run inside a running game"));
	EXPECT_FALSE(GIsRequestingExit);
	Game->ConditionalDestroy();
	Finish();
}
