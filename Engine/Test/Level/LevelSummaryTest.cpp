// The level summary's title after loading: the map's localised title from
// its package's localisation file, or the stored one, silently, when the
// file has none, while cache records are exported, or when the package
// name is no plain file name.
#include "Actor/ActorTestSupport.h"
#include "IniTestSupport.h"
#include "Level/LevelTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class LevelSummaryTitle : public FIniTempHomeTest
{
protected:
	FConfigCacheIni* Cache = nullptr;
	FConfigCache* SavedConfig = nullptr;
	UBOOL SavedStarted = 0;
	DWORD SavedFlags = 0;

	void SetUp() override
	{
		FIniTempHomeTest::SetUp();
		ZrActorTest::StartObjects();
		SavedConfig = GConfig;
		SavedStarted = GIsStarted;
		SavedFlags = GUglyHackFlags;
		WriteInstalled("SummTitled.int", "[LevelInfo0]\nTitle=Localised Title\n");
		WriteInstalled("SummUntitled.int", "[LevelInfo0]\nAuthor=Somebody\n");
		WriteInstalled("Summ|Bad.int", "[LevelInfo0]\nTitle=Not Plain\n");
		Cache = new FConfigCacheIni();
		Cache->Init(TEXT("Korrin.ini"), TEXT("User.ini"), 0);
		GConfig = Cache;
		GIsStarted = 1;
	}
	void TearDown() override
	{
		GConfig = SavedConfig;
		GIsStarted = SavedStarted;
		GUglyHackFlags = SavedFlags;
		delete Cache;
		FIniTempHomeTest::TearDown();
	}
	// The title of a summary stored as "Stored" in the package, once loaded.
	std::string Loaded(const std::string& Package)
	{
		UPackage* Pkg = UObject::CreatePackage(nullptr, *FString(appFromAnsi(Package.c_str())));
		ULevelSummary* Summary = ConstructObject<ULevelSummary>(ULevelSummary::StaticClass(), Pkg);
		Summary->Title = TEXT("Stored");
		Summary->PostLoad();
		return ZrTest::Narrow(*Summary->Title);
	}
};

TEST_F(LevelSummaryTitle, TheLocalisedTitleReplacesTheStoredOneOnlyWhenThereIsOne)
{
	const struct
	{
		const char* Name;
		std::string Package;
		DWORD Flags;
		const char* Title;
	} Cases[] = {
	    {"localised", "SummTitled", 0, "Localised Title"},
	    {"no Title key", "SummUntitled", 0, "Stored"},
	    {"no file", "SummMissing", 0, "Stored"},
	    {"exporting cache records", "SummTitled", 0x40, "Stored"},
	    {"not a plain name", "Summ|Bad", 0, "Stored"},
	};
	std::vector<std::string> Lines;
	{
		ZrLevelTest::FLevelLog Log;
		for (const auto& Case : Cases)
		{
			SCOPED_TRACE(Case.Name);
			GUglyHackFlags = SavedFlags | Case.Flags;
			EXPECT_EQ(Loaded(Case.Package), Case.Title);
		}
		Lines = Log.Lines;
	}
	EXPECT_TRUE(Lines.empty()) << Lines.front();
}
} // namespace
