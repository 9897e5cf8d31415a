// What the tests that save and load script packages share: files, client
// and server contexts and scripting for the test's duration, and reading a
// file back.
#pragma once

#include "CallsTestSupport.h"
#include "ZrFileManagerLinux.h"
#include "ZrLinker.h"

#include <fstream>
#include <sstream>
#include <string>

namespace SkCallsTest
{
inline std::string ReadText(const std::string& Path)
{
	std::ifstream In(Path, std::ios::binary);
	std::stringstream S;
	S << In.rdbuf();
	return S.str();
}

// Files, client and server contexts and scripting for the test.
class FSaveScene
{
public:
	FSaveScene()
	{
		OldClient = GIsClient;
		OldServer = GIsServer;
		OldScriptable = GIsScriptable;
		GIsClient = GIsServer = GIsScriptable = 1;
		GInitRunaway();
		FM.Init(0);
		OldManager = GFileManager;
		GFileManager = &FM;
		// New package GUIDs ask for the host's address under this lock.
		OldHostLock = gethostbyname_mutex;
		if (!gethostbyname_mutex)
			gethostbyname_mutex = &HostLock;
	}
	~FSaveScene()
	{
		gethostbyname_mutex = OldHostLock;
		UObject::ResetLoaders(nullptr, 0, 1);
		GFileManager = OldManager;
		GIsClient = OldClient;
		GIsServer = OldServer;
		GIsScriptable = OldScriptable;
	}

	FFileManagerLinux FM;
	FFileManager* OldManager = nullptr;
	FCriticalSection HostLock;
	FCriticalSection* OldHostLock = nullptr;
	UBOOL OldClient = 0, OldServer = 0, OldScriptable = 0;
};

} // namespace SkCallsTest
