// The tests' temporary folders go with everything in them: the package
// folder and the temporary home with what the code under test made there,
// and the folders of children that end without cleaning up (death-test
// children, helper children that leave through _exit) with the run.
#include "TestTempDirs.h"
#include "ChildTests.h"
#include "PackageTestSupport.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdio.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
bool TempDirsExists(const std::string& Path)
{
	struct stat St;
	return lstat(Path.c_str(), &St) == 0;
}

void TempDirsPut(const std::string& Path, const char* Bytes = "x")
{
	std::ofstream F(Path, std::ios::binary | std::ios::trunc);
	F << Bytes;
}

// What tests and the code under them leave in a folder.
struct FTempDirsShape
{
	const char* Name;
	void (*Make)(const std::string& Root, const std::string& Outside);
};

void TempDirsMakeFiles(const std::string& R, const std::string&)
{
	TempDirsPut(R + "/A.q");
	TempDirsPut(R + "/B.qtx");
}
void TempDirsMakeNested(const std::string& R, const std::string&)
{
	mkdir((R + "/One").c_str(), 0700);
	mkdir((R + "/One/Two").c_str(), 0700);
	mkdir((R + "/One/Two/Three").c_str(), 0700);
	TempDirsPut(R + "/One/Two/Three/Deep.ini");
	mkdir((R + "/Empty").c_str(), 0700);
}
void TempDirsMakeReadOnlyFolder(const std::string& R, const std::string&)
{
	mkdir((R + "/Sealed").c_str(), 0700);
	TempDirsPut(R + "/Sealed/Kept.q");
	chmod((R + "/Sealed").c_str(), 0500);
}
void TempDirsMakeClosedFolder(const std::string& R, const std::string&)
{
	mkdir((R + "/Closed").c_str(), 0700);
	TempDirsPut(R + "/Closed/Hidden.q");
	chmod((R + "/Closed").c_str(), 0);
}
void TempDirsMakeReadOnlyRoot(const std::string& R, const std::string&)
{
	TempDirsPut(R + "/A.q");
	chmod(R.c_str(), 0500);
}
void TempDirsMakeLinksOut(const std::string& R, const std::string& Out)
{
	EXPECT_EQ(symlink(Out.c_str(), (R + "/ToOutside").c_str()), 0);
	EXPECT_EQ(symlink((Out + "/Keep.q").c_str(), (R + "/ToFile").c_str()), 0);
}

const FTempDirsShape GTempDirsShapes[] = {
    {"files", TempDirsMakeFiles},
    {"nested folders", TempDirsMakeNested},
    {"read-only folder", TempDirsMakeReadOnlyFolder},
    {"closed folder", TempDirsMakeClosedFolder},
    {"read-only root", TempDirsMakeReadOnlyRoot},
    {"links out", TempDirsMakeLinksOut},
};

TEST(TestTempDirs, APackageFolderGoesWithEverythingWrittenInIt)
{
	const char* Run = getenv(ZrTestTmpDirVar);
	ASSERT_NE(Run, nullptr) << "the test main names the run's folder";
	ZrPkgTest::FPackageDir Outside;
	ASSERT_FALSE(Outside.Root.empty());
	TempDirsPut(Outside.Path("Keep.q"));
	for (const FTempDirsShape& S : GTempDirsShapes)
	{
		SCOPED_TRACE(S.Name);
		std::string Root;
		{
			ZrPkgTest::FPackageDir Dir;
			Root = Dir.Root;
			ASSERT_EQ(Root.rfind(std::string(Run) + "/zrpkg", 0), 0u) << Root;
			S.Make(Root, Outside.Root);
		}
		EXPECT_FALSE(TempDirsExists(Root)) << Root;
		// Links are removed, never followed.
		EXPECT_TRUE(TempDirsExists(Outside.Path("Keep.q")));
	}
}

// The temporary home started and stopped by hand, as gtest does.
class FTempDirsHome : public FTempHomeTest
{
public:
	void TestBody() override {}
	void Start() { SetUp(); }
	void Stop() { TearDown(); }
	const std::string& Folder() const { return Root; }
	const std::string& UserDir() const { return User; }
	const std::string& InstallDir() const { return Install; }
	// Writes a file, making its folders.
	static void PutFile(const std::string& Path) { Put(Path, "x"); }
};

std::string TempDirsCwd()
{
	char Cwd[1024];
	return getcwd(Cwd, sizeof(Cwd)) ? std::string(Cwd) : std::string();
}

TEST(TestTempDirs, ATempHomeGoesWithWhatWasWrittenInItAndGivesBackHomeAndFolder)
{
	ASSERT_NE(getenv(ZrTestTmpDirVar), nullptr) << "the test main names the run's folder";
	const char* Home = getenv("HOME");
	const std::string OldHome = Home ? Home : "<unset>";
	const std::string OldCwd = TempDirsCwd();
	for (const FTempDirsShape& S : GTempDirsShapes)
	{
		SCOPED_TRACE(S.Name);
		std::string Root;
		{
			FTempDirsHome Probe;
			Probe.Start();
			ASSERT_FALSE(HasFatalFailure());
			Root = Probe.Folder();
			ASSERT_EQ(Root.rfind(std::string(getenv(ZrTestTmpDirVar)) + "/zrfiles", 0), 0u) << Root;
			EXPECT_EQ(TempDirsCwd(), Probe.InstallDir());
			TempDirsPut(Probe.InstallDir() + "/User.ini");
			Probe.PutFile(Probe.UserDir() + "Korrin.ini");
			S.Make(Probe.UserDir(), Probe.InstallDir());
			Probe.Stop();
		}
		EXPECT_FALSE(TempDirsExists(Root)) << Root;
		Home = getenv("HOME");
		EXPECT_EQ(Home ? Home : "<unset>", OldHome);
		EXPECT_EQ(TempDirsCwd(), OldCwd);
	}
}

std::vector<std::string> TempDirsLines(const std::string& Path)
{
	std::ifstream F(Path);
	std::vector<std::string> Lines;
	for (std::string L; std::getline(F, L);)
		Lines.push_back(L);
	return Lines;
}

void TempDirsReport(const std::string& Line)
{
	if (const char* Report = getenv("ZR_TEMPDIRS_REPORT"))
	{
		std::ofstream F(Report, std::ios::app);
		F << Line << "\n";
	}
}

// A fresh copy of this program that starts its own run (an empty run
// folder name) makes folders in a death-test child, which dies without
// removing them; when the copy ends, its run's folder is gone with them.
TEST(TestTempDirs, FoldersThatChildrenLeaveGoWithTheRun)
{
	ASSERT_NE(getenv(ZrTestTmpDirVar), nullptr) << "the test main names the run's folder";
	const std::string Run = getenv(ZrTestTmpDirVar);
	ZrPkgTest::FPackageDir Dir;
	const std::string Report = Dir.Path("Report.txt");
	EXPECT_EQ(ZrRunChildTest("TestTempDirsChild.LeaveFolders", {{ZrTestTmpDirVar, ""}, {"ZR_TEMPDIRS_REPORT", Report}}),
	          0);
	// This process keeps its own run folder.
	ASSERT_NE(getenv(ZrTestTmpDirVar), nullptr);
	EXPECT_EQ(std::string(getenv(ZrTestTmpDirVar)), Run);

	std::string ChildRun, Died;
	for (const std::string& L : TempDirsLines(Report))
		if (L.rfind("run ", 0) == 0)
			ChildRun = L.substr(4);
		else if (L.rfind("died ", 0) == 0)
			Died = L.substr(5);
	ASSERT_EQ(ChildRun.rfind("/tmp/zrtest", 0), 0u) << ChildRun;
	EXPECT_NE(ChildRun, Run);
	ASSERT_EQ(Died.rfind(ChildRun + "/zrpkg", 0), 0u) << Died;
	EXPECT_FALSE(TempDirsExists(Died));
	EXPECT_FALSE(TempDirsExists(ChildRun));
}

TEST(TestTempDirsChild, LeaveFolders)
{
	if (!getenv("ZR_TEMPDIRS_REPORT"))
		GTEST_SKIP() << "started by TestTempDirs.FoldersThatChildrenLeaveGoWithTheRun";
	const std::string Run = getenv(ZrTestTmpDirVar) ? getenv(ZrTestTmpDirVar) : "";
	ASSERT_EQ(Run.rfind("/tmp/zrtest", 0), 0u) << Run;
	EXPECT_EXIT(
	    {
		    ZrPkgTest::FPackageDir Left;
		    TempDirsMakeNested(Left.Root, std::string());
		    TempDirsReport("died " + Left.Root);
		    fprintf(stderr, "folder: %s\n", Left.Root.c_str());
		    fflush(stderr);
		    _exit(0);
	    },
	    testing::ExitedWithCode(0), "folder: " + Run + "/zrpkg");
	// Only this process gets here (the death-test child runs the test from
	// the start and ends in the statement above).
	TempDirsReport("run " + Run);
}
} // namespace
