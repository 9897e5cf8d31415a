// What the content-cache tests share: the object system with the Engine and
// cache classes, and a temporary install and home with an ini cache, the
// language "int", a system object whose CacheRecordPath a test sets, the
// sort order reset and every log line captured.
#pragma once

#include "IniTestSupport.h"
#include "ObjectTestSupport.h"
#include "TestSupport.h"
#include "ZrConfigCacheIni.h"
#include "ZrGameNatives.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace ZrCacheTest
{
using ZrTest::Narrow;

inline void EnsureCacheObjects()
{
	ZrObjTest::EnsureObjects();
	RegisterEngineClasses();
	RegisterGameNativesClasses();
}

inline std::string S(const FString& Text)
{
	return Narrow(*Text);
}

class FCacheFilesTest : public FIniTempHomeTest
{
protected:
	void SetUp() override
	{
		FIniTempHomeTest::SetUp();
		EnsureCacheObjects();
		SavedStarted = GIsStarted;
		SavedConfig = GConfig;
		SavedSys = GSys;
		SavedSysCreated = GSysCreated;
		GIsStarted = 1;
		// Named log lines pass.
		GSysCreated = 1;
		Config = new FConfigCacheIni();
		Config->Init(u"Main.ini", u"Person.ini", 1);
		GConfig = Config;
		appSetLanguage(u"int");
		Sys = ConstructObject<USystem>(USystem::StaticClass());
		Sys->AddToRoot();
		Sys->CacheRecordPath = FString();
		GSys = Sys;
		FCacheFileManager::bReverseSort = 0;
		Log.emplace();
	}
	void TearDown() override
	{
		Log.reset();
		FCacheFileManager::bReverseSort = 0;
		GSys = SavedSys;
		Sys->RemoveFromRoot();
		Sys->ConditionalDestroy();
		appSetLanguage(nullptr);
		GConfig = SavedConfig;
		GIsStarted = SavedStarted;
		GSysCreated = SavedSysCreated;
		delete Config;
		FIniTempHomeTest::TearDown();
	}
	void SetCacheRecordPath(const char* Path) { Sys->CacheRecordPath = FString(appFromAnsi(Path)); }
	// The lines of every kind, duplicates allowed, in file order.
	static std::vector<std::string> Lines(const TArray<FString>& L)
	{
		std::vector<std::string> Out;
		for (INT i = 0; i < L.Num(); i++)
			Out.push_back(Narrow(*L(i)));
		return Out;
	}
	bool Logged(const std::string& Line) const { return Log->Has(Line); }

	FConfigCacheIni* Config = nullptr;
	USystem* Sys = nullptr;
	USystem* SavedSys = nullptr;
	UBOOL SavedStarted = 0;
	UBOOL SavedSysCreated = 0;
	FConfigCache* SavedConfig = nullptr;
	std::optional<ZrTest::FLogCapture> Log;
};
} // namespace ZrCacheTest
