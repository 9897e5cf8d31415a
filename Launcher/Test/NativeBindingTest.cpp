// Every generated script package of the install tree loads in a program
// that links every module with each of its natives bound: a native a
// package declares and no linked module builds is a fault of the build.
#include "Engine.h"
#include "TestSupport.h"
#include "ZrFileManagerLinux.h"
#include "ZrLaunch.h"
#include "ZrNativeCatalogue.h"
#include "ZrPackageFind.h"
#include "ZrThreads.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <stdio.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using ZrTest::Narrow;

// The install tree's System folder (where the game program lies).
std::string InstallSystemDir()
{
	const std::string Exe = ZR_KORRIN_EXE;
	return Exe.substr(0, Exe.rfind('/'));
}

// Loads every package of the folder; the exit code says what failed.
int LoadEveryPackage(const std::string& Dir)
{
	if (!FName::GetInitialized())
		FName::StaticInit();
	if (!UObject::GetInitialized())
	{
		RegisterCoreClasses();
		UObject::StaticInit();
	}
	appRegisterNatives();
	GIsClient = GIsServer = 1;
	static FCriticalSection HostLock;
	if (!gethostbyname_mutex)
		gethostbyname_mutex = &HostLock;
	if (chdir(Dir.c_str()) != 0)
		return 2;
	static FFileManagerLinux FileManager;
	FileManager.SetHomeDir(TEXT(""));
	FileManager.Init(0);
	GFileManager = &FileManager;
	GPackageSearchPaths.Paths.Empty();
	GPackageSearchPaths.Paths.AddItem(FString(appFromAnsi(Dir.c_str())) + TEXT("/*.q"));

	std::vector<std::string> Names;
	if (DIR* D = opendir(Dir.c_str()))
	{
		while (dirent* E = readdir(D))
		{
			const std::string File = E->d_name;
			if (File.size() > 2 && File.compare(File.size() - 2, 2, ".q") == 0)
				Names.push_back(File.substr(0, File.size() - 2));
		}
		closedir(D);
	}
	if (Names.size() < 10)
		return 3;
	ZrTest::FLogCapture Log;
	int Failures = 0;
	for (const std::string& Name : Names)
		if (!UObject::LoadPackage(nullptr, appFromAnsi(Name.c_str()), LF_NoWarning))
		{
			fprintf(stderr, "%s did not load\n", Name.c_str());
			Failures++;
		}
	INT Natives = 0;
	for (TObjectIterator<UFunction> It; It; ++It)
		if (It->FunctionFlags & FUNC_Native)
		{
			Natives++;
			if (!It->Func)
			{
				fprintf(stderr, "unbound native %s\n", Narrow(*It->GetPathName()).c_str());
				Failures++;
			}
		}
	for (const std::string& L : Log.NarrowLines())
		if (L.find("left unbound") != std::string::npos)
		{
			fprintf(stderr, "%s\n", L.c_str());
			Failures++;
		}
	fprintf(stderr, "%d packages, %d natives\n", int(Names.size()), int(Natives));
	return Failures || Natives < 100 ? 4 : 0;
}
} // namespace

TEST(NativeBinding, EveryGeneratedPackageLoadsWithEveryNativeBound)
{
	const std::string Dir = InstallSystemDir();
	EXPECT_EXIT(exit(LoadEveryPackage(Dir)), ::testing::ExitedWithCode(0), "natives");
}
