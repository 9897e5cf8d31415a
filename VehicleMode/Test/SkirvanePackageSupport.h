// The package tests' start in a fresh copy of the test program: Core,
// Engine and Skirvane loaded from the build's System directory (the child's
// ZR_SKV_SYSTEM), the engine's and the vehicle mode's classes registered.
#pragma once

#include "ObjectTestSupport.h"
#include "ZrEngineNames.h"
#include "ZrPackageFind.h"
#include "ZrVehicleMode.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

// With bScripts, also the engine's names made and script allowed to run.
inline void SkvLoadPackages(bool bScripts)
{
	const char* Dir = getenv("ZR_SKV_SYSTEM");
	ASSERT_NE(Dir, nullptr);
	ZrObjTest::EnsureObjects();
	RegisterEngineClasses();
	RegisterVehicleModeClasses();
	if (bScripts)
		appInitEngineNames();
	GIsClient = GIsServer = 1;
	if (bScripts)
		GIsScriptable = 1;
	ASSERT_EQ(chdir(Dir), 0);
	static FFileManagerLinux Files;
	Files.SetHomeDir(TEXT(""));
	Files.Init(0);
	GFileManager = &Files;
	GPackageSearchPaths.Paths.Empty();
	GPackageSearchPaths.Paths.AddItem(FString(appFromAnsi(Dir)) + TEXT("/*.q"));
	for (const TCHAR* Package : {TEXT("Core"), TEXT("Engine"), TEXT("Skirvane")})
		ASSERT_NE(UObject::LoadPackage(nullptr, Package, LF_NoWarning), nullptr) << ZrObjTest::Narrow(Package);
}
