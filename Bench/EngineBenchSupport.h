// What a benchmark of the engine starts with: the object system, Engine's
// classes and names, the memory stacks, and script enabled. Repeated calls
// do nothing more.
#pragma once

#include "BenchSupport.h"
#include "Engine.h"

namespace ZrBench
{
inline void StartEngineObjects()
{
	StartObjects();
	RegisterEngineClasses();
	appInitEngineNames();
	if (!GMem.GetDefaultChunkSize())
		GMem.Init(65536);
	if (!GEngineMem.GetDefaultChunkSize())
		GEngineMem.Init(65536);
	GIsScriptable = 1;
}

// A new rooted level in a package of its own.
inline ULevel* NewRootedLevel(const TCHAR* PackageName)
{
	ULevel* Level = ULevel::CreateLevel(UObject::CreatePackage(nullptr, PackageName), NAME_None, nullptr, 1);
	Level->AddToRoot();
	return Level;
}
} // namespace ZrBench
