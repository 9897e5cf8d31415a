// Level change notification and the map fix-ups, through a headless client.
#include "HeadlessClient.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ZrHeadless;

namespace
{
// Checks what the engine does around a level change by comparing recorded lines with expected
// ones. The fixture gives a headless engine two viewports and an interaction master, and its tests
// call NotifyLevelChange and then look at the shared log and the global time step and demo flags.
// The map fix-up tests need no client: they pass small tables to appFixUpLevel and look at which
// callback ran, what was logged and where a shader's fallback points. Most checks are tables of
// cases, each started from a known state.
typedef std::vector<std::string> FLines;

class FLevelChangeTest : public testing::Test
{
public:
	// Held by pointer so that a test can destroy and rebuild the whole setup between cases.
	FHeadlessSetup* S = nullptr;
	UInteractionMasterProbe* Master = nullptr;
	UHeadlessViewport* Second = nullptr;
	// These three hold process-wide globals that the tests overwrite. TearDown puts them back so
	// that later tests are not affected.
	UBOOL SavedFixed = 0;
	FLOAT SavedStep = 0.f;
	UBOOL SavedDemo = 0;

	void SetUp() override
	{
		// Must come first, since it starts the object system that the constructions below rely on.
		S = new FHeadlessSetup();
		SavedFixed = GUseFixedTimeStep;
		SavedStep = GFixedTimeStep;
		SavedDemo = GDemoPlayback;
		UObject* Transient = UObject::GetTransientPackage();
		Master = static_cast<UInteractionMasterProbe*>(
		    UObject::StaticConstructObject(InteractionMasterProbeClass(), Transient, FName(TEXT("Master"))));
		// Rooted on its own because it is not in the setup's list, and a test may detach it from
		// the client.
		Master->AddToRoot();
		// The order matters, as the log lists the names in the order of the array.
		for (const TCHAR* Name : {TEXT("GlobalA"), TEXT("GlobalB")})
			Master->GlobalInteractionList.AddItem(
			    ConstructObject<UInteraction>(UInteraction::StaticClass(), Master, FName(Name)));
		// Only the first viewport gets a local interaction. If the second were notified too, its
		// empty list would add a "NotifyLevelChange []" line.
		S->Viewport->LocalInteractions.AddItem(
		    ConstructObject<UInteraction>(UInteraction::StaticClass(), S->Viewport, FName(TEXT("LocalConsole"))));
		Second = ConstructObject<UHeadlessViewport>(UHeadlessViewport::StaticClass(), S->Client);
		S->Client->Viewports.AddItem(Second);
		S->Client->InteractionMaster = Master;
	}
	void TearDown() override
	{
		GUseFixedTimeStep = SavedFixed;
		GFixedTimeStep = SavedStep;
		GDemoPlayback = SavedDemo;
		// Goes through S->Client rather than the engine, because a test may have set the engine's
		// client to null. S is deleted last since the lines before it still use it.
		S->Client->InteractionMaster = nullptr;
		S->Viewport->LocalInteractions.Empty();
		Master->RemoveFromRoot();
		delete S;
	}
};
} // namespace

TEST_F(FLevelChangeTest, ClientPartsHearOfTheChange)
{
	struct FCase
	{
		const char* Name;
		std::function<void(FLevelChangeTest&)> Prepare;
		FLines Expected;
		// Whether both the fixed step flag and its length are expected to be zero after the call.
		bool FixedStepCleared;
	};
	const FCase Cases[] = {
	    {"the master hears its global list, then the first viewport's local list",
	     [](FLevelChangeTest&) {},
	     {"NotifyLevelChange [GlobalA,GlobalB]", "NotifyLevelChange [LocalConsole]", "MovieEncodeStop"},
	     true},
	    {"empty lists are still sent",
	     [](FLevelChangeTest& T) {
		     T.Master->GlobalInteractionList.Empty();
		     T.S->Viewport->LocalInteractions.Empty();
	     },
	     {"NotifyLevelChange []", "NotifyLevelChange []", "MovieEncodeStop"},
	     true},
	    {"no interaction master", [](FLevelChangeTest& T) { T.S->Client->InteractionMaster = nullptr; },
	     {"MovieEncodeStop"}, true},
	    {"no viewport: nothing, the fixed step stays", [](FLevelChangeTest& T) { T.S->Client->Viewports.Empty(); },
	     {}, false},
	    {"no client: nothing, the fixed step stays", [](FLevelChangeTest& T) { T.S->Engine->Client = nullptr; }, {},
	     false},
	};
	for (const FCase& C : Cases)
	{
		// The test framework has already run SetUp, so each case first drops the current fixture
		// and builds a new one. The framework's own TearDown then cleans up after the last case.
		TearDown();
		SetUp();
		C.Prepare(*this);
		// Both viewports start in letterbox and the fixed step starts nonzero, so a value left
		// alone can be told from one that was cleared.
		S->Viewport->bLetterbox = 1;
		Second->bLetterbox = 1;
		GUseFixedTimeStep = 1;
		GFixedTimeStep = 0.05f;
		// Cleared just before the call, so that only lines from NotifyLevelChange are compared.
		Log().clear();
		S->Engine->NotifyLevelChange();
		EXPECT_EQ(Log(), C.Expected) << C.Name;
		EXPECT_EQ(GUseFixedTimeStep == 0, C.FixedStepCleared) << C.Name;
		EXPECT_EQ(GFixedTimeStep == 0.f, C.FixedStepCleared) << C.Name;
		// Every viewport of the client leaves the cinematics view.
		const bool HasViewports = S->Engine->Client && S->Client->Viewports.Num() > 0;
		// When the client's list is emptied the two viewports still exist but are no longer
		// reached, so both must keep their letterbox.
		EXPECT_EQ(S->Viewport->bLetterbox == 0, HasViewports) << C.Name;
		EXPECT_EQ(Second->bLetterbox == 0, HasViewports) << C.Name;
	}
}

// The flag must follow the kind of pending level even without a client, unlike the fixed step in
// the test above, which then stays as it was.
TEST_F(FLevelChangeTest, DemoPlaybackFollowsThePendingLevel)
{
	struct FCase
	{
		const char* Name;
		UClass* Pending;
		bool WithClient;
		UBOOL Expected;
	};
	const FCase Cases[] = {
	    {"a demo about to play back", UDemoPlayPendingLevel::StaticClass(), true, 1},
	    {"a demo, without a client", UDemoPlayPendingLevel::StaticClass(), false, 1},
	    {"a network connection", UNetPendingLevel::StaticClass(), true, 0},
	    {"nothing pending", nullptr, true, 0},
	};
	for (const FCase& C : Cases)
	{
		// Starts from the opposite of the expected value: for an expected 1 it is 0, and for an
		// expected 0 it is 1. A call that never wrote the flag would fail every case.
		GDemoPlayback = !C.Expected;
		S->Engine->GPendingLevel =
		    C.Pending ? static_cast<UPendingLevel*>(UObject::StaticConstructObject(C.Pending)) : nullptr;
		S->Engine->Client = C.WithClient ? S->Client : nullptr;
		S->Engine->NotifyLevelChange();
		EXPECT_EQ(GDemoPlayback, C.Expected) << C.Name;
		// Runs for the case with nothing pending too. Each case's level is cancelled before the
		// next one is assigned.
		S->Engine->CancelPending();
		S->Engine->Client = S->Client;
	}
}

/*-----------------------------------------------------------------------------
    Map fix-ups.
-----------------------------------------------------------------------------*/

namespace
{
// The fix-up callbacks receive only the level, so they report through this list. Each case must
// clear it first.
std::vector<std::string> GApplied;
void ApplyFirst(ULevel* Level)
{
	// Includes the level's name, so "first MyLevel" also shows that the right level was passed on.
	GApplied.push_back("first " + Narrow(Level->GetName()));
}
void ApplySecond(ULevel*)
{
	// No case expects this line. It marks entries that must be passed over.
	GApplied.push_back("second");
}

// A shader class with the fallback property the shader fix sets.
UClass* TestShaderClass()
{
	static UClass* Class = nullptr;
	if (!Class)
	{
		FScriptClassBuilder B(TEXT("FixUpScripts"), TEXT("TestShader"));
		B.AddProperty(TEXT("FallbackMaterial"), FSkType::Object(UObject::StaticClass()));
		// EXPECT is used because ASSERT returns without a value and cannot be used in a function
		// that returns one.
		EXPECT_TRUE(B.Finish());
		Class = B.GetClass();
		Class->AddToRoot();
	}
	return Class;
}

// Finds the property by name and adds its offset to the object's address, giving a reference that
// can be both read and assigned. The object's class must have FallbackMaterial, since the lookup
// result is used unchecked.
UObject*& FallbackOf(UObject* Shader)
{
	UObjectProperty* P = FindField<UObjectProperty>(Shader->GetClass(), TEXT("FallbackMaterial"));
	return *reinterpret_cast<UObject**>(reinterpret_cast<BYTE*>(Shader) + P->Offset);
}
} // namespace

TEST(MapFixUp, TheFirstMatchingEntryIsAppliedWhateverTheCase)
{
	ZrEngineTest::EnsureObjects();
	RegisterEngineClasses();
	UPackage* Map = UObject::CreatePackage(nullptr, TEXT("FixMap"));
	ULevel* Level = ConstructObject<ULevel>(ULevel::StaticClass(), Map, FName(TEXT("MyLevel")));
	// The tables below are keyed by this full name, class first and then package and object, so
	// the cases mean nothing if it differs.
	ASSERT_EQ(Narrow(*Level->GetFullName()), "Level FixMap.MyLevel");

	// The match is the second name, so the search has to go past an entry's first one.
	const TCHAR* const ExactNames[] = {TEXT("Level Other.MyLevel"), TEXT("Level FixMap.MyLevel")};
	const TCHAR* const OtherCase[] = {TEXT("LEVEL fixmap.mylevel")};
	// Near misses: one has a longer package name, and the other is only the beginning of the full
	// name, which a prefix comparison would accept.
	const TCHAR* const Elsewhere[] = {TEXT("Level FixMap2.MyLevel"), TEXT("Level FixMap")};
	struct FCase
	{
		const char* Name;
		std::vector<FLevelFixUp> Table;
		FLines Applied;
		FLines Logged;
	};
	const FCase Cases[] = {
	    {"one of an entry's maps", {{ExactNames, 2, TEXT("Fix Map"), ApplyFirst}}, {"first MyLevel"},
	     {"Log: Fixing up Fix Map"}},
	    {"a name differing only in case", {{OtherCase, 1, TEXT("Fix Map"), ApplyFirst}}, {"first MyLevel"},
	     {"Log: Fixing up Fix Map"}},
	    {"only the first matching entry",
	     {{Elsewhere, 2, TEXT("Nope"), ApplySecond},
	      {OtherCase, 1, TEXT("One"), ApplyFirst},
	      {ExactNames, 2, TEXT("Two"), ApplySecond}},
	     {"first MyLevel"},
	     {"Log: Fixing up One"}},
	    {"a map not in the table", {{Elsewhere, 2, TEXT("Nope"), ApplySecond}}, {}, {}},
	    {"an empty table", {}, {}, {}},
	};
	for (const FCase& C : Cases)
	{
		GApplied.clear();
		// Made anew for each case, so it holds only that case's log lines.
		ZrTest::FLogCapture Capture;
		appFixUpLevel(Level, C.Table.data(), INT(C.Table.size()), nullptr, 0);
		EXPECT_EQ(GApplied, C.Applied) << C.Name;
		EXPECT_EQ(Capture.NarrowLines(), C.Logged) << C.Name;
	}
	// No level: nothing, even with a table.
	GApplied.clear();
	// This entry matches the level used above, so only the null level can explain that nothing is
	// applied.
	const FLevelFixUp Any = {ExactNames, 2, TEXT("Fix Map"), ApplyFirst};
	appFixUpLevel(nullptr, &Any, 1, nullptr, 0);
	EXPECT_TRUE(GApplied.empty());
}

TEST(MapFixUp, ShaderFallbacksAreRepointedWhenLoaded)
{
	ZrEngineTest::EnsureObjects();
	RegisterEngineClasses();
	UPackage* Tex = UObject::CreatePackage(nullptr, TEXT("FixTex"));
	// The shaders sit in a group inside the package, while the fix-ups name only the package and
	// the object. The first case therefore also shows that the group is searched.
	UPackage* Group = UObject::CreatePackage(Tex, TEXT("Shaders"));
	UObject* Shader = UObject::StaticConstructObject(TestShaderClass(), Group, FName(TEXT("Glass")));
	UObject* Plain = UObject::StaticConstructObject(TestShaderClass(), Group, FName(TEXT("Plain")));
	UObject* Material = ConstructObject<UPackageCheckInfo>(UPackageCheckInfo::StaticClass(), Group, FName(TEXT("GlassFallback")));
	// An object of another class that has no fallback to set.
	ConstructObject<UPackageCheckInfo>(UPackageCheckInfo::StaticClass(), Group, FName(TEXT("NotAShader")));
	// A start value that is neither null nor the new material keeps three outcomes apart:
	// repointed, set to none and left alone.
	UObject* Previous = Plain;
	struct FCase
	{
		const char* Name;
		FShaderFixUp Fix;
		UObject* Expected;
	};
	const FCase Cases[] = {
	    {"package, group, shader and material found", {TEXT("FixTex"), TEXT("Glass"), TEXT("GlassFallback")}, Material},
	    {"a material that is not loaded gives none", {TEXT("FixTex"), TEXT("Glass"), TEXT("Missing")}, nullptr},
	    {"a package that is not loaded is skipped", {TEXT("NoSuchTex"), TEXT("Glass"), TEXT("GlassFallback")},
	     Previous},
	    {"a shader that is not loaded is skipped", {TEXT("FixTex"), TEXT("NoShader"), TEXT("GlassFallback")},
	     Previous},
	    {"an object without a fallback is skipped", {TEXT("FixTex"), TEXT("NotAShader"), TEXT("GlassFallback")},
	     Previous},
	};
	for (const FCase& C : Cases)
	{
		FallbackOf(Shader) = Previous;
		// The level is null here, so shader fix-ups must work without one, unlike the map table.
		appFixUpLevel(nullptr, nullptr, 0, &C.Fix, 1);
		EXPECT_EQ(FallbackOf(Shader), C.Expected) << C.Name;
	}
	FallbackOf(Shader) = nullptr;
	// The game engine's own tables are empty: a level is left alone.
	UGameEngine* Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
	Engine->GLevel = ConstructObject<ULevel>(ULevel::StaticClass(), UObject::CreatePackage(nullptr, TEXT("FixMap3")),
	                                         FName(TEXT("MyLevel")));
	// Starts after the level is made, so only lines from FixUpLevel count.
	ZrTest::FLogCapture Capture;
	Engine->FixUpLevel();
	EXPECT_TRUE(Capture.Lines().empty());
	Engine->GLevel = nullptr;
}
