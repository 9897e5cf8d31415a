// The editor's matching of viewports to view actors (GIsEditor set): a
// viewport takes the camera tagged with its name, or a new camera; cameras
// left without a viewport go; the view settings a viewport kept while its
// level was replaced come back to its camera.
#include "Level/TickTestSupport.h"
#include "Object/HeadlessClient.h"

#include <gtest/gtest.h>

namespace
{
// Builds an engine, a client and two named viewports around the tick fixture's level, then drives
// ReconcileActors and RememberActors and checks the links between viewports and cameras. Cameras
// are found by tag, so a test has to spawn and tag them before it reconciles. The tests share the
// Set and Expect helpers, which write and compare one bundle of view settings.
class EditorViews : public ZrTickTest::FTickTest
{
protected:
	UBOOL SavedEditor = 0;
	UGameEngine* Engine = nullptr;
	UClient* Client = nullptr;
	UViewport* First = nullptr;
	UViewport* Second = nullptr;

	void SetUp() override
	{
		FTickTest::SetUp();
		SavedEditor = GIsEditor;
		GIsEditor = 1;
		Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
		Client = ConstructObject<UHeadlessClient>(UHeadlessClient::StaticClass(), UObject::GetTransientPackage());
		First = ConstructObject<UViewport>(UViewport::StaticClass(), Client, FName(TEXT("Viewport0")));
		Second = ConstructObject<UViewport>(UViewport::StaticClass(), Client, FName(TEXT("Viewport1")));
		Engine->Client = Client;
		Level->Engine = Engine;
	}
	void TearDown() override
	{
		// The links are cut before the base fixture tears the level down, so the level no longer
		// points at this engine by then.
		Level->Engine = nullptr;
		Engine->Client = nullptr;
		// GIsEditor is global to the process; left set, it would change the tests that run later.
		GIsEditor = SavedEditor;
		FTickTest::TearDown();
	}
	ACamera* Camera(const TCHAR* Tag)
	{
		// This place differs from the (-500, -300, 300) a newly made camera gets, so the two kinds
		// can be told apart.
		ACamera* C = static_cast<ACamera*>(Level->SpawnActor(ACamera::StaticClass(), NAME_None, FVector(100, 0, 0),
		                                                     FRotator(0, 0, 0), nullptr, 1));
		C->Tag = FName(Tag);
		return C;
	}
	struct FView
	{
		FLOAT Fov;
		DWORD Show;
		INT Mode, Option;
		UBOOL bFixed, bThird;
	};
	static void Set(APlayerController* C, const FView& V)
	{
		C->FovAngle = V.Fov;
		C->ShowFlags = V.Show;
		C->RendMap = V.Mode;
		C->RendOption = V.Option;
		C->bFixedVisibility = V.bFixed;
		C->bThirdPersonView = V.bThird;
	}
	static void Expect(APlayerController* C, const FView& V)
	{
		EXPECT_EQ(C->FovAngle, V.Fov);
		EXPECT_EQ(C->ShowFlags, V.Show);
		EXPECT_EQ(C->RendMap, V.Mode);
		EXPECT_EQ(C->RendOption, V.Option);
		// The casts give the actor's flags the same type as the expected values.
		EXPECT_EQ(UBOOL(C->bFixedVisibility), V.bFixed);
		EXPECT_EQ(UBOOL(C->bThirdPersonView), V.bThird);
	}
};

TEST_F(EditorViews, ViewportsTakeTheirCamerasOrNewOnesAndStrayCamerasGo)
{
	// The tag is in lower case while the viewport is called Viewport0: the match must ignore case.
	ACamera* Tagged = Camera(TEXT("viewport0"));
	ACamera* Stray = Camera(TEXT("Nobody"));
	// Set by hand so that the check below proves the matching clears it.
	Tagged->SetFlags(RF_Undoable);
	Level->ReconcileActors();

	EXPECT_TRUE(Log->Has("Log: Matched Viewport Viewport0"));
	EXPECT_EQ(First->Actor, Tagged);
	EXPECT_EQ(Tagged->Player, First);
	EXPECT_FALSE(Tagged->GetFlags() & RF_Undoable);
	EXPECT_TRUE(Stray->bDeleteMe) << "a camera without a viewport goes";

	// No camera carries the tag Viewport1, so the second viewport must have been given a new one.
	ACamera* Made = Cast<ACamera>(Second->Actor);
	ASSERT_NE(Made, nullptr);
	EXPECT_NE(Made, Tagged);
	EXPECT_NE(Made, Stray);
	EXPECT_EQ(Made->Player, Second);
	EXPECT_EQ(Made->Location, FVector(-500, -300, 300));
	EXPECT_EQ(Made->Tag, FName(TEXT("Viewport1")));
	EXPECT_EQ(Made->ViewTarget, Made);
	EXPECT_EQ(Made->ShowFlags, DWORD(0x33C6844D));
	EXPECT_EQ(Made->RendMap, 5);
	EXPECT_NE(Made->PlayerInput, nullptr);
	// The mask leaves other flags out of the comparison; both bits are required, so the result
	// must be 0x300000.
	EXPECT_EQ(Made->GetFlags() & (0x100000 | 0x200000), DWORD(0x100000 | 0x200000));
	EXPECT_FALSE(Made->GetFlags() & RF_Undoable);
}

TEST_F(EditorViews, RememberedViewSettingsComeBackAfterTheLevelIsReconciled)
{
	ACamera* Tagged = Camera(TEXT("Viewport0"));
	Level->ReconcileActors();
	ASSERT_EQ(First->Actor, Tagged);
	// Both viewports need an actor first, or the null checks after RememberActors would prove
	// nothing.
	ASSERT_NE(Second->Actor, nullptr);
	// Every value differs from the one written over it below, so a field that is not restored
	// shows up.
	const FView Kept{75.f, 0x12345678u, 13, 3, 1, 1};
	Set(Tagged, Kept);
	Level->RememberActors();
	EXPECT_EQ(First->Actor, nullptr);
	EXPECT_EQ(Second->Actor, nullptr);
	// Overwrites the camera after its settings were remembered; without this, Kept would still be
	// on the actor and the last check would pass with nothing restored.
	Set(Tagged, FView{10.f, 0u, 1, 0, 0, 0});
	Level->ReconcileActors();
	EXPECT_EQ(First->Actor, Tagged);
	Expect(Tagged, Kept);
}
} // namespace
