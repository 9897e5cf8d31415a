// The sub-action kinds: their effects through the status machine, the
// values they capture, content values that are not numbers, the subtitle
// actor's command, and the statistics lines.
#include "CinematicsTestSupport.h"

#include <limits>

using namespace ZrCineTest;

namespace
{
// A scene whose viewer is a player controller with a HUD and subtitles,
// and a sub-action's window of 0.25 to 0.5.
class SubActions : public FCineTest
{
protected:
	ASceneManager* Scene = nullptr;
	APlayerController* PC = nullptr;
	ASceneSubtitles* Subtitles = nullptr;

	void SetUp() override
	{
		FCineTest::SetUp();
		Scene = MakeScene({});
		PC = Make<APlayerController>();
		PC->FovAngle = 90.f;
		PC->FlashScale = FVector(1, 1, 1);
		PC->HUDActor = Make<AHUD>();
		Subtitles = Make<ASceneSubtitles>();
		PC->HUDActor->SubtitleActor = Subtitles;
		Scene->Viewer = PC;
		Scene->PlaySpeed = 1.f;
	}
	template <class T> T* Windowed(FLOAT Start = 0.25f, FLOAT End = 0.5f)
	{
		T* S = Make<T>();
		S->StartPct = Start;
		S->EndPct = End;
		S->SpanPct = End - Start;
		return S;
	}
};
} // namespace

// The field of view over the window: waiting, running at t = 0.5, ending
// at t = 1, then expired without effect.
TEST_F(SubActions, TheFieldOfViewFollowsTheWindow)
{
	USubActionFOV* Fov = Windowed<USubActionFOV>();
	Fov->Start = 0.f;
	Fov->End = 60.f;
	const struct
	{
		FLOAT Pct;
		BYTE Status;
		UBOOL Result;
		FLOAT Fov;
	} Steps[] = {{0.125f, SASTATUS_Waiting, 1, 90.f},
	             {0.25f, SASTATUS_Waiting, 1, 90.f},
	             {0.375f, SASTATUS_Running, 1, 75.f},
	             {0.625f, SASTATUS_Ending, 1, 60.f},
	             {0.75f, SASTATUS_Expired, 0, 33.f}};
	for (const auto& S : Steps)
	{
		if (S.Status == SASTATUS_Expired)
			PC->FovAngle = 33.f;
		EXPECT_EQ(Fov->Update(S.Pct, Scene), S.Result) << S.Pct;
		EXPECT_EQ(Fov->Status, S.Status) << S.Pct;
		EXPECT_FLOAT_EQ(PC->FovAngle, S.Fov) << S.Pct;
	}
	EXPECT_EQ(Fov->Start, 90.f) << "the start captured from the viewer stays";
	// Exactly at the end: running, at t = 1.
	USubActionFOV* AtEnd = Windowed<USubActionFOV>();
	AtEnd->Start = 90.f;
	AtEnd->End = 45.f;
	AtEnd->Update(0.5f, Scene);
	EXPECT_EQ(AtEnd->Status, SASTATUS_Running);
	EXPECT_EQ(PC->FovAngle, 45.f);
	// A value that is not a number is not written; an angle out of range is
	// written at its bound.
	USubActionFOV* Bad = Windowed<USubActionFOV>();
	Bad->Start = 90.f;
	Bad->End = std::numeric_limits<FLOAT>::quiet_NaN();
	FCineCapture Capture;
	Bad->Update(0.4f, Scene);
	EXPECT_EQ(PC->FovAngle, 45.f);
	EXPECT_EQ(Capture.Count("Warning: Matinee WARNING"), 1);
	USubActionFOV* Wide = Windowed<USubActionFOV>();
	Wide->Start = 90.f;
	Wide->End = 500.f;
	Wide->Update(0.9f, Scene);
	EXPECT_EQ(PC->FovAngle, 179.f);
}

TEST_F(SubActions, FadesToAndFromTheColour)
{
	USubActionFade* Out = Windowed<USubActionFade>();
	Out->Color = FColor(128, 0, 255, 255);
	Out->bToColor = 1;
	Out->Update(0.375f, Scene);
	EXPECT_FLOAT_EQ(PC->FlashScale.X, 0.5f);
	EXPECT_EQ(PC->FlashFog.X, 128.f * (1.f / 255.f));
	EXPECT_FLOAT_EQ(PC->FlashFog.X, 0.5019608f);
	EXPECT_EQ(PC->FlashFog.Z, 1.f);
	Out->Update(0.9f, Scene);
	EXPECT_EQ(PC->FlashScale.X, 0.f) << "faded out completely";
	USubActionFade* In = Windowed<USubActionFade>();
	In->Color = FColor(0, 0, 0, 255);
	In->Update(0.9f, Scene);
	EXPECT_EQ(PC->FlashScale.X, 1.f);
	EXPECT_EQ(PC->FlashScale.Y, 1.f) << "only the first component is written";
	// A viewer that is no controller is not faded.
	Scene->Viewer = Make<AActor>();
	USubActionFade* None = Windowed<USubActionFade>();
	None->bToColor = 1;
	PC->FlashScale.X = 0.7f;
	None->Update(0.4f, Scene);
	EXPECT_EQ(PC->FlashScale.X, 0.7f);
}

TEST_F(SubActions, ShakesAddUpAndOrientationsApplyOnce)
{
	// Zero bounds add nothing but still draw three numbers.
	USubActionCameraShake* Still = Windowed<USubActionCameraShake>();
	appRandInit(7);
	Still->Update(0.4f, Scene);
	EXPECT_EQ(Scene->ShakeRotation, FVector(0, 0, 0));
	const INT After = appRand();
	appRandInit(7);
	appRand();
	appRand();
	appRand();
	EXPECT_EQ(appRand(), After);
	USubActionCameraShake* Shake = Windowed<USubActionCameraShake>();
	Shake->PitchLow = Shake->PitchHigh = 100.f;
	Shake->YawLow = -50.f;
	Shake->YawHigh = -50.f;
	Shake->Update(0.4f, Scene);
	Shake->Update(0.45f, Scene);
	EXPECT_EQ(Scene->ShakeRotation, FVector(200, -100, 0));

	USubActionOrientation* O = Windowed<USubActionOrientation>();
	O->Orientation.Mode = CAMORIENT_None;
	O->Orientation.EaseInTime = 0.f;
	PC->Rotation = FRotator(1, 2, 3);
	EXPECT_TRUE(O->Update(0.3f, Scene));
	EXPECT_EQ(O->Status, SASTATUS_Expired);
	EXPECT_EQ(Scene->ViewOrientation.Mode, CAMORIENT_None);
	EXPECT_EQ(Scene->ViewOrientation.EaseFromRotation, FRotator(1, 2, 3));
	// In the editor it never applies.
	USubActionOrientation* Edited = Windowed<USubActionOrientation>();
	Edited->Orientation.Mode = CAMORIENT_Dolly;
	GIsEditor = 1;
	Edited->Update(0.3f, Scene);
	EXPECT_EQ(Edited->Status, SASTATUS_Running);
	EXPECT_EQ(Scene->ViewOrientation.Mode, CAMORIENT_None);
}

TEST_F(SubActions, SpeedsAndSubtitles)
{
	ALevelInfo* Info = Make<ALevelInfo>();
	Info->TimeDilation = 1.f;
	Scene->Level = Info;
	USubActionGameSpeed* Game = Windowed<USubActionGameSpeed>();
	Game->End = 3.f;
	Game->Update(0.375f, Scene);
	EXPECT_EQ(Game->Start, 1.f);
	EXPECT_FLOAT_EQ(Info->TimeDilation, 2.f);
	USubActionSceneSpeed* Speed = Windowed<USubActionSceneSpeed>();
	Speed->End = 0.f;
	Speed->Update(0.9f, Scene);
	EXPECT_EQ(Speed->Start, 1.f);
	EXPECT_EQ(Scene->PlaySpeed, 0.f);

	// Three advances from line 0, whatever the lines hold; another mode
	// does nothing.
	Subtitles->LineIndex = 0;
	for (INT i = 0; i < 3; i++)
		Subtitles->ProcessEvent(ESST_AdvanceLine);
	EXPECT_EQ(Subtitles->LineIndex, 3);
	Subtitles->ProcessEvent(ESST_Mode(1));
	EXPECT_EQ(Subtitles->LineIndex, 3);
	// The sub-action sends its mode at each running update.
	USubActionSubTitle* Sub = Windowed<USubActionSubTitle>();
	Sub->Update(0.3f, Scene);
	Sub->Update(0.4f, Scene);
	EXPECT_EQ(Subtitles->LineIndex, 5);
	// Without a HUD nothing is sent.
	PC->HUDActor = nullptr;
	Sub->Update(0.45f, Scene);
	EXPECT_EQ(Subtitles->LineIndex, 5);
}

TEST_F(SubActions, StatisticsLines)
{
	USubActionTrigger* Trigger = MakeSubAction<USubActionTrigger>(0.f, 0.f);
	Trigger->Event = NAME_None;
	EXPECT_EQ(Narrow(*Trigger->GetStatString()),
	          "TYPE : , Status : SASTATUS_Waiting, Delay : 0.0, Duration : 0.0, Event : None\n");
	USubActionFade* Fade = MakeSubAction<USubActionFade>(1.f, 2.f);
	Fade->bToColor = 1;
	Fade->Color = FColor(0, 0, 0, 255);
	EXPECT_EQ(Narrow(*Fade->GetStatString()),
	          "TYPE : , Status : SASTATUS_Waiting, Delay : 1.0, Duration : 2.0Fade [Out], Color : 0,0,0\n");
	USubActionOrientation* O = MakeSubAction<USubActionOrientation>(0.f, 1.f);
	O->Orientation.Mode = CAMORIENT_LookAtActor;
	O->Orientation.LookAtActor = nullptr;
	O->Orientation.EaseInTime = 0.5f;
	EXPECT_EQ(Narrow(*O->GetStatString()), "TYPE : , Status : SASTATUS_Waiting, Delay : 0.0, Duration : 1.0, "
	                                       "Orientation : Look at Actor, Actor : NULL, EaseInTime : 0.5\n");
	O->Orientation.Mode = CAMORIENT_FacePath;
	EXPECT_EQ(Narrow(*O->GetStatString()), "TYPE : , Status : SASTATUS_Waiting, Delay : 0.0, Duration : 1.0, "
	                                       "Orientation : Face Path, EaseInTime : 0.5\n");
	USubActionFOV* Fov = MakeSubAction<USubActionFOV>(0.f, 1.f);
	Fov->Start = 90.f;
	Fov->End = 60.f;
	EXPECT_EQ(Narrow(*Fov->GetStatString()),
	          "TYPE : , Status : SASTATUS_Waiting, Delay : 0.0, Duration : 1.0, Start : 90.0, End : 60.0\n");
	USubActionSubTitle* Sub = MakeSubAction<USubActionSubTitle>(0.f, 0.f);
	EXPECT_EQ(Narrow(*Sub->GetStatString()),
	          "TYPE : , Status : SASTATUS_Waiting, Delay : 0.0, Duration : 0.0, SubTitleMode : 0\n");
	EXPECT_EQ(Narrow(*MakeSubAction<USubActionCameraShake>(0.f, 0.f)->GetStatString()), "");
}
