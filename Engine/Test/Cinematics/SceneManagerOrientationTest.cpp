// Viewer orientation: the ease, the turn-the-other-way flags, the modes'
// targets and the shake on top.
#include "CinematicsTestSupport.h"

#include <cmath>

using namespace ZrCineTest;

namespace
{
// Two actions, A from B's point and B from A's point, sampled; a viewer.
class SceneOrientation : public FCineTest
{
protected:
	AInterpolationPoint* PA = nullptr;
	AInterpolationPoint* PB = nullptr;
	UActionMoveCamera* A = nullptr;
	UActionMoveCamera* B = nullptr;
	ASceneManager* Scene = nullptr;
	AActor* Viewer = nullptr;

	void SetUp() override
	{
		FCineTest::SetUp();
		PA = MakePoint(FVector(0, 0, 0), FRotator(0, 0, 0));
		PB = MakePoint(FVector(0, 1000, 500), FRotator(0, 16384, 0));
		A = MakeAction(1.f, PA);
		B = MakeAction(1.f, PB);
		B->PathStyle = 1;
		A->OutHandle = FVector(300, 0, 0);
		B->InHandle = FVector(0, 0, 300);
		Scene = MakeScene({A, B});
		Scene->PreparePath();
		Scene->SetSceneStartTime();
		Viewer = Make<AActor>();
		Viewer->Rotation = FRotator(100, 200, 300);
		Scene->Viewer = Viewer;
	}
	// Switches to an orientation of Mode at once, from the viewer's rotation.
	void Orient(BYTE Mode, FLOAT EaseInTime = 0.f)
	{
		FOrientation O;
		O.Mode = Mode;
		O.EaseInTime = EaseInTime;
		Scene->ChangeOrientation(O);
	}
	// The rotation for a scene fraction inside Action.
	FRotator At(FLOAT ScenePct, UMatAction* Action, const FRotator& Rotation)
	{
		Scene->ActiveAction = Action;
		return Scene->GetRotation(&Scene->ScenePathSamples, ScenePct, Viewer->Location, Rotation, Action, 1);
	}
};
} // namespace

TEST_F(SceneOrientation, AnEaseOfTwoSecondsInHalfSecondSteps)
{
	Orient(CAMORIENT_None, 2.f);
	EXPECT_EQ(Scene->EaseBlend, 0.f);
	EXPECT_EQ(Scene->bEaseDone, 0);
	EXPECT_EQ(Scene->EaseAccel, 1.f);
	const FLOAT Blends[] = {0.25f, 0.75f, 1.f, 1.f, 0.75f};
	for (INT i = 0; i < 5; i++)
	{
		Scene->AdvanceEase(0.5f);
		EXPECT_FLOAT_EQ(Scene->EaseBlend, Blends[i]) << i;
		EXPECT_EQ(Scene->bEaseDone, i == 4 ? 1 : 0) << i;
	}
	Scene->AdvanceEase(0.5f);
	EXPECT_FLOAT_EQ(Scene->EaseBlend, 0.75f) << "a finished ease stays";
}

TEST_F(SceneOrientation, ASwitchWithoutEaseKeepsTheBlendItFinds)
{
	const FLOAT NaN = std::nanf("");
	const struct
	{
		FLOAT EaseInTime;
	} Cases[] = {{0.f}, {-1.f}, {1e-30f}, {0.0009f}, {NaN}, {INFINITY}};
	for (const auto& C : Cases)
	{
		Scene->EaseBlend = 0.6f;
		Scene->EaseAccel = 5.f;
		Orient(CAMORIENT_None, C.EaseInTime);
		EXPECT_EQ(Scene->bEaseDone, 1) << C.EaseInTime;
		EXPECT_EQ(Scene->EaseBlend, 0.6f) << C.EaseInTime;
		EXPECT_EQ(Scene->EaseAccel, 5.f) << C.EaseInTime;
		const FRotator R = At(0.75f, B, FRotator(1000, 2000, 3000));
		// Start 100..300 toward the target 1000..3000 by 0.6.
		EXPECT_EQ(R, FRotator(640, 1280, 1920)) << C.EaseInTime;
	}
	// A new scene manager has not eased: its switch is instant.
	ASceneManager* Fresh = MakeScene({A, B});
	Fresh->Viewer = Viewer;
	Fresh->ChangeOrientation(FOrientation());
	EXPECT_EQ(Fresh->EaseBlend, 1.f);
}

TEST_F(SceneOrientation, TurnFlagsGoTheOtherWayAround)
{
	FOrientation O;
	O.Mode = CAMORIENT_None;
	O.bOtherWayYaw = 1;
	Viewer->Rotation = FRotator(0, 0, 0);
	Scene->ChangeOrientation(O);
	Scene->EaseBlend = 1.f;
	// Target = start: a whole turn back.
	EXPECT_EQ(At(0.75f, B, FRotator(0, 0, 0)), FRotator(0, -65535, 0));
	// A plain difference of +40000 becomes -25535.
	EXPECT_EQ(At(0.75f, B, FRotator(0, 40000, 0)), FRotator(0, -25535, 0));
	// Halfway through an ease.
	Scene->EaseBlend = 0.5f;
	EXPECT_EQ(At(0.75f, B, FRotator(0, 40000, 0)), FRotator(0, -12767, 0));
}

TEST_F(SceneOrientation, NoModeGivesTheRotationPlusTheShake)
{
	Orient(CAMORIENT_None);
	Scene->ShakeRotation = FVector(10.f, -20.5f, 30.f);
	EXPECT_EQ(At(0.75f, B, FRotator(1000, 2000, 3000)), FRotator(1010, 1979, 3030));
}

TEST_F(SceneOrientation, FacePathTargets)
{
	Orient(CAMORIENT_FacePath);
	// The first action: every point is its point 99, so no direction.
	EXPECT_EQ(At(0.25f, A, FRotator(1000, 2000, 3000)), FRotator(0, 0, 0));
	// Inside the last action: along the curve between its points.
	const TArray<FVector>& S = B->PathSamples;
	{
		const FLOAT Fraction = 40.5f / 99.f;
		const FVector V = (S(41) - S(40)) * 0.5f + (S(42) - S(41)) * 0.5f;
		const FRotator R = At(0.5f + Fraction * 0.5f, B, FRotator(1000, 2000, 3000));
		EXPECT_NEAR(R.Pitch, V.Rotation().Pitch, 2);
		EXPECT_NEAR(R.Yaw, V.Rotation().Yaw, 2);
	}
	// Near its end the window wraps to the first action, whose points are
	// replaced by point 99: the last chord's direction.
	{
		const FLOAT Fraction = 98.5f / 99.f;
		const FRotator R = At(0.5f + Fraction * 0.5f, B, FRotator(1000, 2000, 3000));
		const FRotator Chord = (S(99) - S(98)).Rotation();
		EXPECT_NEAR(R.Pitch, Chord.Pitch, 2);
		EXPECT_NEAR(R.Yaw, Chord.Yaw, 2);
	}
	// Past the last action's end (fractions up to 100) every point wraps to
	// its point 99.
	EXPECT_EQ(At(60.f, B, FRotator(1000, 2000, 3000)), FRotator(0, 0, 0));
	// Past the end of an action in the middle, and on an unsampled move,
	// the points do not exist: the viewer keeps its rotation.
	UActionMoveCamera* C = MakeAction(1.f, MakePoint(FVector(500, 0, 0)));
	Scene->SceneActions.AddItem(C);
	Scene->PreparePath();
	Scene->SetSceneStartTime();
	EXPECT_EQ(At(60.f, B, FRotator(1000, 2000, 3000)), FRotator(1000, 2000, 3000));
	B->PathSamples.Empty();
	EXPECT_EQ(At(0.5f, B, FRotator(1000, 2000, 3000)), FRotator(1000, 2000, 3000));
	EXPECT_EQ(At(0.75f, nullptr, FRotator(1000, 2000, 3000)), FRotator(1000, 2000, 3000));
}

TEST_F(SceneOrientation, LookAtInterpolateAndDolly)
{
	AActor* Target = Make<ALookTarget>();
	Target->Location = FVector(100, 100, 0);
	Viewer->Location = FVector(0, 0, 0);
	FOrientation Look;
	Look.Mode = CAMORIENT_LookAtActor;
	Scene->ChangeOrientation(Look);
	EXPECT_EQ(At(0.75f, B, FRotator(1000, 2000, 3000)), FRotator(1000, 2000, 3000)) << "no actor to look at";
	Look.LookAtActor = Target;
	Scene->ChangeOrientation(Look);
	const FRotator Toward = FVector(100, 100, 0).Rotation(); // yaw 45 degrees, truncated
	EXPECT_NEAR(Toward.Yaw, 8192, 1);
	EXPECT_EQ(At(0.75f, B, FRotator(1000, 2000, 3000)), FRotator(0, Toward.Yaw, 0));

	// Interpolation: half way from A's point rotation to B's.
	Orient(CAMORIENT_Interpolate);
	EXPECT_EQ(At(0.75f, B, FRotator(1000, 2000, 3000)), FRotator(0, 8192, 0));
	A->InterpolationPoint = nullptr;
	EXPECT_EQ(At(0.75f, B, FRotator(1000, 2000, 3000)), FRotator(1000, 2000, 3000));

	// Dolly: the offset to the dolly actor is taken when the mode is set.
	AActor* Dolly = Make<AActor>();
	Dolly->Location = FVector(50, 60, 70);
	Viewer->Location = FVector(10, 10, 10);
	FOrientation D;
	D.Mode = CAMORIENT_Dolly;
	D.DollyActor = Dolly;
	D.LookAtActor = Target;
	Scene->ChangeOrientation(D);
	EXPECT_EQ(Scene->DollyDelta, FVector(40, 50, 60));
	EXPECT_EQ(At(0.75f, B, FRotator(1000, 2000, 3000)), (Target->Location - Viewer->Location).Rotation());
	// Without a dolly actor the offset is zero.
	D.DollyActor = nullptr;
	Scene->ChangeOrientation(D);
	EXPECT_EQ(Scene->DollyDelta, FVector(0, 0, 0));
}

TEST_F(SceneOrientation, WithoutAViewerTheEaseStartsFromZero)
{
	Scene->Viewer = nullptr;
	FOrientation D;
	D.Mode = CAMORIENT_Dolly;
	D.DollyActor = Make<AActor>();
	D.EaseInTime = 1.f;
	Scene->ChangeOrientation(D);
	EXPECT_EQ(Scene->ViewOrientation.EaseFromRotation, FRotator(0, 0, 0));
	EXPECT_EQ(Scene->DollyDelta, FVector(0, 0, 0));
	EXPECT_EQ(Scene->ViewOrientation.DollyActor, D.DollyActor);
}

TEST_F(SceneOrientation, TheEditorAppliesTheLastStartedOrientationOnce)
{
	USubActionOrientation* Early = MakeSubAction<USubActionOrientation>(0.f, 0.f);
	Early->Orientation.Mode = CAMORIENT_None;
	USubActionOrientation* Late = MakeSubAction<USubActionOrientation>(0.5f, 0.f);
	Late->Orientation.Mode = CAMORIENT_LookAtActor;
	B->SubActionList.AddItem(Early);
	B->SubActionList.AddItem(Late);
	Scene->SetSceneStartTime(); // Early starts at 0.5, Late at 0.75
	GIsEditor = 1;
	At(0.8f, B, FRotator(0, 0, 0));
	EXPECT_EQ(Scene->EditorOrientation.SourceSubAction, Late);
	EXPECT_EQ(Scene->ViewOrientation.Mode, CAMORIENT_LookAtActor);
	EXPECT_EQ(Scene->ViewOrientation.EaseFromRotation, FRotator(100, 200, 300));
	// The same candidate again changes nothing.
	Viewer->Rotation = FRotator(5, 5, 5);
	At(0.9f, B, FRotator(0, 0, 0));
	EXPECT_EQ(Scene->ViewOrientation.EaseFromRotation, FRotator(100, 200, 300));
	// Before any has started: the default record, with no source.
	At(0.6f, B, FRotator(0, 0, 0));
	EXPECT_EQ(Scene->EditorOrientation.SourceSubAction, Early);
	At(0.2f, A, FRotator(0, 0, 0));
	EXPECT_EQ(Scene->EditorOrientation.SourceSubAction, nullptr);
	EXPECT_EQ(Scene->ViewOrientation.Mode, CAMORIENT_FacePath);
}
