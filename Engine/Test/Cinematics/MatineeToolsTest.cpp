// The matinee tools: the ring of actions, lookups, orientation names, the
// editor's selection, and the icons an editor host needs.
#include "CinematicsTestSupport.h"

using namespace ZrCineTest;

namespace
{
// An engine that counts what the editor host would hear.
class UCineCallbackEngine : public UEngine
{
	DECLARE_CLASS(UCineCallbackEngine, UEngine, CLASS_Transient, Engine)
public:
	UCineCallbackEngine() {}
	void EdCallback(DWORD Code, UBOOL Send, DWORD Param) override
	{
		Calls++;
		LastCode = Code;
		LastSend = Send;
		LastParam = Param;
	}
	INT Calls = 0;
	DWORD LastCode = 0;
	UBOOL LastSend = 0;
	DWORD LastParam = 0;
};
IMPLEMENT_CLASS(UCineCallbackEngine)

class MatineeTools : public FCineTest
{
protected:
	UMatAction* A = nullptr;
	UMatAction* B = nullptr;
	UMatAction* C = nullptr;
	ASceneManager* Scene = nullptr;

	void SetUp() override
	{
		FCineTest::SetUp();
		A = MakeAction(1.f, MakePoint(FVector(0, 0, 0)));
		B = MakeAction<UActionPause>(1.f, MakePoint(FVector(1, 0, 0)));
		C = MakeAction(1.f, MakePoint(FVector(2, 0, 0)));
		Scene = MakeScene({A, B, C});
	}
};
} // namespace

TEST_F(MatineeTools, TheActionsFormARing)
{
	FMatineeTools& T = GMatineeTools;
	UMatAction* const Actions[] = {A, B, C};
	UMatAction* const Next[] = {B, C, A};
	UMatAction* const Prev[] = {C, A, B};
	for (INT i = 0; i < 3; i++)
	{
		EXPECT_EQ(T.GetNextAction(Scene, Actions[i]), Next[i]) << i;
		EXPECT_EQ(T.GetPrevAction(Scene, Actions[i]), Prev[i]) << i;
		EXPECT_EQ(T.GetActionIdx(Scene, Actions[i]), i);
	}
	// An action that is not listed: the first after it, the last before.
	UMatAction* Stranger = MakeAction(1.f);
	EXPECT_EQ(T.GetNextAction(Scene, Stranger), A);
	EXPECT_EQ(T.GetPrevAction(Scene, Stranger), C);
	EXPECT_EQ(T.GetActionIdx(Scene, Stranger), -1);
	// Listed twice: the first index.
	Scene->SceneActions.AddItem(B);
	EXPECT_EQ(T.GetActionIdx(Scene, B), 1);
	// No scene, an empty scene: nothing.
	EXPECT_EQ(T.GetActionIdx(nullptr, A), -1);
	EXPECT_EQ(T.GetNextAction(nullptr, A), nullptr);
	EXPECT_EQ(T.GetPrevAction(nullptr, A), nullptr);
	ASceneManager* Empty = MakeScene({});
	EXPECT_EQ(T.GetNextAction(Empty, A), nullptr);
	EXPECT_EQ(T.GetPrevAction(Empty, A), nullptr);
	EXPECT_EQ(T.GetNextMovementAction(Empty, A), nullptr);
}

TEST_F(MatineeTools, MovementActionsPointsAndStyles)
{
	FMatineeTools& T = GMatineeTools;
	// From A the next move is C (B is a pause); from C it is A again.
	EXPECT_EQ(T.GetNextMovementAction(Scene, A), C);
	EXPECT_EQ(T.GetNextMovementAction(Scene, C), A);
	EXPECT_EQ(T.GetNextMovementAction(nullptr, A), nullptr);
	// Only pauses: one turn, then none.
	ASceneManager* Pauses = MakeScene({MakeAction<UActionPause>(1.f), MakeAction<UActionPause>(1.f)});
	EXPECT_EQ(T.GetNextMovementAction(Pauses, Pauses->SceneActions(0)), nullptr);

	EXPECT_EQ(T.GetActionFromIP(Scene, C->InterpolationPoint), C);
	EXPECT_EQ(T.GetActionFromIP(Scene, MakePoint(FVector(0, 0, 0))), nullptr);
	EXPECT_EQ(T.GetActionFromIP(nullptr, C->InterpolationPoint), nullptr);

	static_cast<UActionMoveCamera*>(C)->PathStyle = 1;
	EXPECT_EQ(T.GetPathStyle(A), 0);
	EXPECT_EQ(T.GetPathStyle(B), 0);
	EXPECT_EQ(T.GetPathStyle(C), 1);
	EXPECT_EQ(T.GetPathStyle(Make<UMatAction>()), 0) << "another kind has no style";
	EXPECT_EQ(T.GetPathStyle(nullptr), 0);
}

TEST(MatineeToolsNames, OrientationModes)
{
	const struct
	{
		INT Mode;
		const char* Text;
	} Cases[] = {{0, "None"},  {1, "Look at Actor"}, {2, "Face Path"}, {3, "Interpolation"},
	             {4, "Dolly"}, {5, "None"},          {-1, "None"}};
	for (const auto& C : Cases)
		EXPECT_EQ(Narrow(*GMatineeTools.GetOrientationDesc(C.Mode)), C.Text) << C.Mode;
}

TEST_F(MatineeTools, SelectionByNameAndByScene)
{
	FMatineeTools& T = GMatineeTools;
	UCineCallbackEngine* Engine = Make<UCineCallbackEngine>();
	ULevel* Level =
	    static_cast<ULevel*>(UObject::StaticConstructObject(ULevel::StaticClass(), UObject::GetTransientPackage()));
	Level->Actors.AddItem(nullptr);
	Level->Actors.AddItem(Make<AActor>());
	Level->Actors.AddItem(Scene);
	USubActionFade* Fade = MakeSubAction<USubActionFade>(0.f, 1.f);
	A->SubActionList.AddItem(Fade);

	// By name, any case.
	EXPECT_EQ(T.SetCurrent(Engine, Level, FString(TEXT("testscene"))), Scene);
	EXPECT_EQ(T.SelectedScene, Scene);
	EXPECT_EQ(T.SelectedAction, A);
	EXPECT_EQ(T.SelectedSubAction, Fade);
	EXPECT_EQ(T.GetSubActionIdx(Fade), 0);
	EXPECT_EQ(T.GetSubActionIdx(MakeSubAction(0.f, 0.f)), -1);
	EXPECT_EQ(Engine->Calls, 1);
	EXPECT_EQ(Engine->LastCode, 55u);
	EXPECT_EQ(Engine->LastSend, 1u);
	EXPECT_EQ(Engine->LastParam, 1024u);

	// An unknown name clears the scene only and tells nobody.
	EXPECT_EQ(T.SetCurrent(Engine, Level, FString(TEXT("Nowhere"))), nullptr);
	EXPECT_EQ(T.SelectedScene, nullptr);
	EXPECT_EQ(T.SelectedAction, A);
	EXPECT_EQ(T.SelectedSubAction, Fade);
	EXPECT_EQ(Engine->Calls, 1);

	// A scene without actions clears both and still tells the engine.
	ASceneManager* Empty = MakeScene({});
	EXPECT_EQ(T.SetCurrent(Engine, Level, Empty), Empty);
	EXPECT_EQ(T.SelectedAction, nullptr);
	EXPECT_EQ(T.SelectedSubAction, nullptr);
	EXPECT_EQ(T.GetSubActionIdx(Fade), -1);
	EXPECT_EQ(Engine->Calls, 2);
	// An action without sub-actions: no sub-action selected.
	EXPECT_EQ(T.SetCurrent(Engine, Level, MakeScene({B})), T.SelectedScene);
	EXPECT_EQ(T.SelectedAction, B);
	EXPECT_EQ(T.SelectedSubAction, nullptr);
}

// The icons are an editor host's: without them Init stops the program with
// the first missing field's name.
TEST_F(MatineeTools, InitWithoutTheIconsIsFatal)
{
	EXPECT_EXIT(
	    {
		    FCineCapture Capture;
		    Capture.bEcho = true;
		    GMatineeTools.Init();
		    exit(0);
	    },
	    ::testing::ExitedWithCode(1), "Assertion failed: IntPoint \\[File:ZrMatineeTools\\]");
}
