// What a newly loaded level starts with on a client: the detail mode the
// first viewport's render device allows, and the zones' fog ends scaled to
// the player's draw distance.
#include "HeadlessClient.h"
#include "TestSupport.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

using namespace ZrHeadless;

TEST(LoadMapDetailMode, TheFirstViewportsDeviceDecides)
{
	struct
	{
		const char* Name;
		std::function<void(FHeadlessSetup&)> Prepare;
		bool NoClient;
		BYTE Expected;
	} Cases[] = {
	    {"super-high detail", [](FHeadlessSetup& X) { X.Viewport->RenDev->SuperHighDetailActors = 1; }, false, 2},
	    {"super-high detail without high detail",
	     [](FHeadlessSetup& X)
	     {
		     X.Viewport->RenDev->SuperHighDetailActors = 1;
		     X.Viewport->RenDev->HighDetailActors = 0;
	     },
	     false, 2},
	    {"high detail", [](FHeadlessSetup& X) { X.Viewport->RenDev->HighDetailActors = 1; }, false, 1},
	    {"neither", [](FHeadlessSetup&) {}, false, 0},
	    {"no client (a dedicated server)", [](FHeadlessSetup&) {}, true, 2},
	    {"no viewport", [](FHeadlessSetup& X) { X.Client->Viewports.Empty(); }, false, 2},
	    {"a null first viewport", [](FHeadlessSetup& X) { X.Client->Viewports(0) = nullptr; }, false, 2},
	    {"a first viewport without a device", [](FHeadlessSetup& X) { X.Viewport->RenDev = nullptr; }, false, 2},
	};
	for (const auto& C : Cases)
	{
		FHeadlessSetup S;
		URenderDevice* RenDev = S.Viewport->RenDev;
		RenDev->HighDetailActors = 0;
		RenDev->SuperHighDetailActors = 0;
		C.Prepare(S);
		EXPECT_EQ(appLoadMapDetailMode(C.NoClient ? nullptr : S.Client), C.Expected) << C.Name;
		S.Viewport->RenDev = RenDev;
		if (S.Client->Viewports.Num() == 0)
			S.Client->Viewports.AddItem(S.Viewport);
		S.Client->Viewports(0) = S.Viewport;
	}
}

namespace
{
class StartOfPlayFog : public ZrWorldTest::FWorldTest
{
protected:
	UBOOL SavedClient = 0, SavedEditor = 0, SavedZRC = 0;
	void SetUp() override
	{
		FWorldTest::SetUp();
		SavedClient = GIsClient;
		SavedEditor = GIsEditor;
		SavedZRC = GIsZRC;
		GIsClient = 1;
		GIsEditor = 0;
		GIsZRC = 0;
		Info->bNoRigidBodies = 1;
		Info->NetMode = NM_Standalone;
	}
	void TearDown() override
	{
		GIsClient = SavedClient;
		GIsEditor = SavedEditor;
		GIsZRC = SavedZRC;
		FWorldTest::TearDown();
	}
};
} // namespace

// A zone with a minimum fog end moves between it and the map's own end with
// the draw distance; a zone without one keeps its end. The shipped default
// (1) leaves every map's fog as it was built; values outside 0..1 are kept
// to that range.
TEST_F(StartOfPlayFog, TheDrawDistanceScalesEachZonesFogEnd)
{
	AZoneInfo* Zone = Cast<AZoneInfo>(Level->SpawnActor(AZoneInfo::StaticClass()));
	ASSERT_NE(Zone, nullptr);
	Zone->bStatic = 1;
	FHeadlessSetup S;
	struct
	{
		FLOAT DrawDistance;
		FLOAT Expected;
	} Cases[] = {
	    {1.f, 3000.f},
	    {0.5f, 2000.f},
	    {0.f, 1000.f},
	    {-2.f, 1000.f},
	    {7.f, 3000.f},
	    {std::numeric_limits<FLOAT>::quiet_NaN(), 3000.f},
	};
	for (const auto& C : Cases)
	{
		Zone->DistanceFogEnd = 3000.f;
		Zone->DistanceFogEndMin = 1000.f;
		Info->DistanceFogEnd = 5000.f;
		Info->DistanceFogEndMin = 0.f;
		Info->bPlayBegun = 0;
		S.Client->DrawDistanceLOD = C.DrawDistance;
		appBeginPlayLevel(S.Engine, Level, FString());
		EXPECT_EQ(Zone->UnscaledDistanceFogEnd, 3000.f) << C.DrawDistance;
		EXPECT_EQ(Zone->DistanceFogEnd, C.Expected) << C.DrawDistance;
		EXPECT_EQ(Info->DistanceFogEnd, 5000.f) << C.DrawDistance << ": no minimum";
	}
	// A level started again from a saved game keeps the ends it has.
	Zone->DistanceFogEnd = 2500.f;
	S.Client->DrawDistanceLOD = 1.f;
	appBeginPlayLevel(S.Engine, Level, FString());
	EXPECT_EQ(Zone->DistanceFogEnd, 2500.f);
}

// The shipped ini keeps every map's fog as built, and a client that draws
// nothing (the null device) plays at the detail mode a drawing client has.
TEST(StartOfPlayDefaults, TheInstalledIniKeepsFogAndDetail)
{
	const std::u16string Text = ZrTest::Wide(ZrTest::ReadFile(std::string(ZR_SYSTEM_DIR) + "/Default.ini"));
	FConfigFile File;
	File.ReadText(Text.c_str(), INT(Text.size()));
	struct
	{
		const TCHAR* Section;
		const TCHAR* Key;
		const char* Value;
	} Cases[] = {
	    {TEXT("SDLDrv.SDLClient"), TEXT("DrawDistanceLOD"), "1.0"},
	    {TEXT("NullDrv.NullRenderDevice"), TEXT("HighDetailActors"), "True"},
	    {TEXT("NullDrv.NullRenderDevice"), TEXT("SuperHighDetailActors"), "True"},
	    {TEXT("OpenGLDrv.OpenGLRenderDevice"), TEXT("SuperHighDetailActors"), "True"},
	};
	for (const auto& C : Cases)
	{
		FConfigSection* Sec = File.FindSection(C.Section);
		ASSERT_NE(Sec, nullptr) << ZrTest::NarrowAscii(C.Section);
		const FString* Value = Sec->FindValue(C.Key);
		ASSERT_NE(Value, nullptr) << ZrTest::NarrowAscii(C.Key);
		EXPECT_EQ(ZrTest::NarrowAscii(**Value), C.Value) << ZrTest::NarrowAscii(C.Key);
	}
}
