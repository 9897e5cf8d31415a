// Scene playback in a level: the start tick, the clock and its speed, the
// end with its events, the viewer's velocity, scenes of no time, and
// script that destroys the scene from inside its own tick.
#include "CinematicsTestSupport.h"
#include "WorldTestSupport.h"

#include <limits>

using namespace ZrCineTest;

// The client a test viewport lives in.
class UCineTestClient : public UClient
{
	DECLARE_CLASS(UCineTestClient, UClient, CLASS_Transient, EngineTest)
public:
	UCineTestClient() {}
};
IMPLEMENT_CLASS(UCineTestClient)

namespace
{
// A scene manager class whose events count and remember, and whose
// TriggerEvent destroys the scene when bDestroyOnTrigger is set.
struct FSceneProbeClass
{
	UClass* Class = nullptr;
	UProperty* Started = nullptr;
	UProperty* Ended = nullptr;
	UProperty* Triggers = nullptr;
	UProperty* LastEvent = nullptr;
	UProperty* DestroyOnTrigger = nullptr;

	static FSceneProbeClass& Get()
	{
		static FSceneProbeClass* Probe = nullptr;
		if (!Probe)
		{
			Probe = new FSceneProbeClass();
			Probe->Build();
		}
		return *Probe;
	}
	INT Int(UObject* Obj, UProperty* P) const
	{
		return *reinterpret_cast<INT*>(reinterpret_cast<BYTE*>(Obj) + P->Offset);
	}
	FName Name(UObject* Obj, UProperty* P) const
	{
		return *reinterpret_cast<FName*>(reinterpret_cast<BYTE*>(Obj) + P->Offset);
	}

private:
	void Count(FScriptClassBuilder& B, const TCHAR* Event, UProperty* Counter)
	{
		UFunction* F = B.AddFunction(Event);
		FScriptAssembler A;
		A.Native(163).InstanceVar(Counter).EndParms();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	void Build()
	{
		FScriptClassBuilder B(TEXT("CineTestScripts"), TEXT("CineSceneProbe"), ASceneManager::StaticClass());
		Started = B.AddProperty(TEXT("StartedCount"), FSkType::Int());
		Ended = B.AddProperty(TEXT("EndedCount"), FSkType::Int());
		Triggers = B.AddProperty(TEXT("TriggerCount"), FSkType::Int());
		LastEvent = B.AddProperty(TEXT("LastEvent"), FSkType::Name());
		DestroyOnTrigger = B.AddProperty(TEXT("bDestroyOnTrigger"), FSkType::Bool());
		Count(B, TEXT("SceneStarted"), Started);
		Count(B, TEXT("SceneEnded"), Ended);
		UFunction* F = B.AddFunction(TEXT("TriggerEvent"));
		UProperty* EventName = B.AddParm(F, TEXT("EventName"), FSkType::Name());
		B.AddParm(F, TEXT("Other"), FSkType::Object(AActor::StaticClass()));
		B.AddParm(F, TEXT("EventInstigator"), FSkType::Object(APawn::StaticClass()));
		FScriptAssembler A;
		A.Native(163).InstanceVar(Triggers).EndParms();
		A.Token(EX_Let).InstanceVar(LastEvent).LocalVar(EventName);
		const FSkLabel Done = A.NewLabel();
		A.JumpIfNot(Done).BoolVar(EX_InstanceVariable, DestroyOnTrigger);
		A.Native(279).EndParms();
		A.Bind(Done);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
		EXPECT_TRUE(B.Finish()) << Narrow(*B.GetError());
		Class = B.GetClass();
		Class->AddToRoot();
	}
};

class ScenePlayback : public ZrWorldTest::FWorldTest
{
protected:
	FSceneProbeClass* Probe = nullptr;
	AActor* Viewer = nullptr;

	void SetUp() override
	{
		FWorldTest::SetUp();
		Probe = &FSceneProbeClass::Get();
		Viewer = PlaceActor(FVector(0, 0, 0), 0);
	}
	AInterpolationPoint* Point(const FVector& Where, const FRotator& Rotation = FRotator(0, 0, 0))
	{
		AInterpolationPoint* P = Place<AInterpolationPoint>(AInterpolationPoint::StaticClass(), Where, 0);
		P->Rotation = Rotation;
		return P;
	}
	// A playing scene of the probe class with the actions, its viewer set.
	ASceneManager* Scene(std::initializer_list<UMatAction*> Actions)
	{
		ASceneManager* S = Place<ASceneManager>(Probe->Class, FVector(0, 0, 0), 0);
		for (UMatAction* A : Actions)
			S->SceneActions.AddItem(A);
		S->Viewer = Viewer;
		S->PreparePath();
		S->bPlaying = 1;
		return S;
	}
};
} // namespace

// A 10 s pause played at twice the speed, in ticks of 1/16 s.
TEST_F(ScenePlayback, ASpeedOfTwoEndsATenSecondSceneAfterEightyOneTicks)
{
	const FRotator PointRotation(0, 12000, 0);
	UActionPause* Pause = MakeAction<UActionPause>(10.f, Point(FVector(100, 0, 0), PointRotation));
	USubActionSceneSpeed* Speed = MakeSubAction<USubActionSceneSpeed>(0.f, 10.f);
	Speed->Start = Speed->End = 2.f;
	Pause->SubActionList.AddItem(Speed);
	Viewer->Rotation = FRotator(0, 500, 0);
	ASceneManager* S = Scene({Pause});
	const INT Playing = GMatineeTools.PlayingSceneCount;

	S->Tick(0.0625f, LEVELTICK_All);
	EXPECT_EQ(S->bStarted, 1u);
	EXPECT_EQ(S->ElapsedTime, 0.f) << "the first tick advances no clock";
	EXPECT_EQ(Probe->Int(S, Probe->Started), 1);
	EXPECT_EQ(Probe->Int(S, Probe->Triggers), 0);
	EXPECT_EQ(S->PlaySpeed, 2.f);
	// Turned to the point's rotation, then for fraction 0.0001: a pause at
	// one place has no direction, so face path aims at (0, 0, 0).
	EXPECT_EQ(S->ActiveAction, Pause);
	EXPECT_EQ(GMatineeTools.PlayingSceneCount, Playing + 1);
	for (INT Tick = 2; Tick <= 81; Tick++)
		S->Tick(0.0625f, LEVELTICK_All);
	EXPECT_EQ(S->ElapsedTime, 10.f);
	EXPECT_EQ(S->PctComplete, 1.f);
	EXPECT_EQ(S->bPlaying, 1u) << "a fraction of exactly 1 still plays";
	S->Tick(0.0625f, LEVELTICK_All);
	EXPECT_EQ(S->bPlaying, 0u);
	EXPECT_EQ(Probe->Int(S, Probe->Ended), 1);
	EXPECT_EQ(Probe->Int(S, Probe->Triggers), 0) << "no end event, no retrigger";
	EXPECT_EQ(GMatineeTools.PlayingSceneCount, Playing);
	EXPECT_EQ(S->ScenePathSamples.Num(), 0);
}

// A scene speed from a map that is negative or not a number would run the
// clock back or stop it: it plays at 1, with one warning, and the scene ends.
TEST_F(ScenePlayback, ANegativeOrNaNSceneSpeedPlaysAtOne)
{
	for (const FLOAT Bad : {-1.f, std::numeric_limits<FLOAT>::quiet_NaN()})
	{
		SCOPED_TRACE(Bad);
		UActionPause* Pause = MakeAction<UActionPause>(1.f, Point(FVector(100, 0, 0)));
		USubActionSceneSpeed* Speed = MakeSubAction<USubActionSceneSpeed>(0.f, 1.f);
		Speed->Start = 1.f;
		Speed->End = Bad;
		Pause->SubActionList.AddItem(Speed);
		ASceneManager* S = Scene({Pause});
		FCineCapture Capture;
		INT Ticks = 0;
		for (; Ticks < 100 && S->bPlaying; Ticks++)
		{
			S->Tick(0.1f, LEVELTICK_All);
			EXPECT_GE(S->PctComplete, 0.f);
			// The tick that ends the scene passes 1 by its rounding only.
			EXPECT_LE(S->PctComplete, S->bPlaying ? 1.f : 1.0001f);
			EXPECT_EQ(S->PlaySpeed, 1.f);
		}
		EXPECT_EQ(S->bPlaying, 0u) << "the scene ends";
		EXPECT_LE(Ticks, 13);
		EXPECT_EQ(Speed->End, 1.f);
		EXPECT_EQ(Capture.Count("a scene speed below 0 or not finite plays at 1"), 1);
	}
}

TEST_F(ScenePlayback, EndEventsRetriggerAndAbort)
{
	// An end event.
	ASceneManager* S = Scene({MakeAction(1.f, Point(FVector(0, 0, 0))), MakeAction(1.f, Point(FVector(100, 0, 0)))});
	S->EndEventName = FName(TEXT("Done"));
	S->bRetriggerAtEnd = 1;
	for (INT i = 0; i < 40 && S->bPlaying; i++)
		S->Tick(0.1f, LEVELTICK_All);
	EXPECT_EQ(S->bPlaying, 0u);
	EXPECT_EQ(Probe->Int(S, Probe->Triggers), 1);
	EXPECT_EQ(Probe->Name(S, Probe->LastEvent), FName(TEXT("Done")));
	// Aborted: its own tag instead, on the next tick.
	S->Tag = FName(TEXT("Again"));
	S->bPlaying = 1;
	S->Tick(0.1f, LEVELTICK_All);
	S->Tick(0.1f, LEVELTICK_All);
	S->bAborted = 1;
	S->ElapsedTime = S->TotalTime;
	S->Tick(0.1f, LEVELTICK_All);
	EXPECT_EQ(S->bPlaying, 0u);
	EXPECT_EQ(Probe->Int(S, Probe->Triggers), 2);
	EXPECT_EQ(Probe->Name(S, Probe->LastEvent), FName(TEXT("Again")));
	// A speed of 0 holds the frame.
	S->bPlaying = 1;
	S->Tick(0.1f, LEVELTICK_All);
	S->PlaySpeed = 0.f;
	for (INT i = 0; i < 5; i++)
		S->Tick(0.1f, LEVELTICK_All);
	EXPECT_EQ(S->ElapsedTime, 0.f);
	EXPECT_EQ(S->bPlaying, 1u);
}

TEST_F(ScenePlayback, TheViewerMovesAlongThePathWithItsVelocity)
{
	ASceneManager* S = Scene({MakeAction(1.f, Point(FVector(0, 0, 0))), MakeAction(1.f, Point(FVector(400, 0, 0)))});
	S->Tick(0.05f, LEVELTICK_All);
	for (INT i = 0; i < 25; i++)
		S->Tick(0.05f, LEVELTICK_All);
	// 1.25 s into a scene of two 1 s moves: a quarter of the way from
	// (0, 0, 0) to (400, 0, 0).
	EXPECT_NEAR(Viewer->Location.X, 100.f, 1.f);
	const FVector Before = Viewer->Location;
	S->Tick(0.05f, LEVELTICK_All);
	const FVector Moved = Viewer->Location - Before;
	EXPECT_NEAR(Viewer->Velocity.X, Moved.X / 0.05f, 1e-2f);
	EXPECT_NEAR(Viewer->Velocity.X, 400.f, 1.f) << "20 units in 0.05 s";
	const FVector Kept = Viewer->Velocity;
	S->Tick(0.f, LEVELTICK_All);
	EXPECT_EQ(Viewer->Velocity, Kept) << "a step of 0 leaves the velocity";
}

TEST_F(ScenePlayback, ScenesWithoutTimeOrViewerEndAtOnce)
{
	// No time: ends in its first tick, with its end event.
	ASceneManager* Empty = Scene({MakeAction<UActionPause>(0.f, Point(FVector(0, 0, 0)))});
	Empty->EndEventName = FName(TEXT("EmptyDone"));
	Empty->Tick(0.1f, LEVELTICK_All);
	EXPECT_EQ(Empty->bPlaying, 0u);
	EXPECT_EQ(Probe->Int(Empty, Probe->Started), 1);
	EXPECT_EQ(Probe->Int(Empty, Probe->Ended), 1);
	EXPECT_EQ(Probe->Name(Empty, Probe->LastEvent), FName(TEXT("EmptyDone")));
	// No viewer: the message, the end, no end event.
	FCineCapture Capture;
	ASceneManager* Blind = Scene({MakeAction(1.f, Point(FVector(0, 0, 0)))});
	Blind->Tag = FName(TEXT("Blind"));
	Blind->Viewer = nullptr;
	Blind->EndEventName = FName(TEXT("Never"));
	Blind->Tick(0.1f, LEVELTICK_All);
	EXPECT_EQ(Blind->bPlaying, 0u);
	EXPECT_EQ(Probe->Int(Blind, Probe->Triggers), 0);
	EXPECT_EQ(Capture.Count("Matinee ERROR : Scene 'Blind' : Couldn't find viewer for scene"), 1);
	// The first action without a point: a warning, and the scene plays on.
	ASceneManager* NoPoint = Scene({MakeAction(0.5f), MakeAction(0.5f, Point(FVector(0, 0, 0)))});
	NoPoint->Tag = FName(TEXT("NoPoint"));
	for (INT i = 0; i < 20 && NoPoint->bPlaying; i++)
		NoPoint->Tick(0.1f, LEVELTICK_All);
	EXPECT_EQ(Capture.Count("Matinee WARNING : Scene 'NoPoint' : first action has NULL interpolation point"), 1);
	EXPECT_EQ(NoPoint->bPlaying, 0u);
	// Script that empties the actions: one message for the playing.
	ASceneManager* Emptied = Scene({MakeAction(1.f, Point(FVector(0, 0, 0)))});
	Emptied->Tag = FName(TEXT("Emptied"));
	Emptied->Tick(0.1f, LEVELTICK_All);
	Emptied->SceneActions.Empty();
	const FVector Stays = Viewer->Location;
	for (INT i = 0; i < 3; i++)
		Emptied->Tick(0.1f, LEVELTICK_All);
	EXPECT_EQ(Viewer->Location, Stays);
	EXPECT_LE(Capture.Count("Scene 'Emptied' : GetActionFromPct failed"), 1);
}

// A trigger whose script destroys the scene in the middle of its tick.
TEST_F(ScenePlayback, AHandlerDestroyingTheSceneEndsItsTick)
{
	UMatAction* Move = MakeAction(1.f, Point(FVector(0, 0, 0)));
	for (INT i = 0; i < 3; i++)
		Move->SubActionList.AddItem(MakeSubAction<USubActionTrigger>(0.f, 0.f));
	ASceneManager* S = Scene({Move, MakeAction(1.f, Point(FVector(50, 0, 0)))});
	*reinterpret_cast<BITFIELD*>(reinterpret_cast<BYTE*>(S) + Probe->DestroyOnTrigger->Offset) |=
	    static_cast<UBoolProperty*>(Probe->DestroyOnTrigger)->BitMask;
	S->Tick(0.1f, LEVELTICK_All);
	EXPECT_TRUE(S->bDeleteMe);
	EXPECT_EQ(Probe->Int(S, Probe->Triggers), 1) << "the later triggers of that tick do not run";
	S->Tick(0.1f, LEVELTICK_All);
	// A viewer being destroyed counts as none.
	ASceneManager* Other = Scene({MakeAction(1.f, Point(FVector(0, 0, 0))), MakeAction(1.f, Point(FVector(50, 0, 0)))});
	Other->Tick(0.1f, LEVELTICK_All);
	Viewer->bDeleteMe = 1;
	const FVector Stays = Viewer->Location;
	Other->Tick(0.1f, LEVELTICK_All);
	EXPECT_EQ(Viewer->Location, Stays);
	Viewer->bDeleteMe = 0;
}

// A scene with bViewportCinematics switches a local player's viewport to
// cinematics while it plays; a viewer that is no player controller leaves
// every viewport alone.
TEST_F(ScenePlayback, ViewportCinematicsFollowTheScene)
{
	UCineTestClient* Client =
	    ConstructObject<UCineTestClient>(UCineTestClient::StaticClass(), UObject::GetTransientPackage());
	UViewport* Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
	APlayerController* PC = Place<APlayerController>(APlayerController::StaticClass(), FVector(0, 0, 0), 0);
	ASSERT_NE(PC, nullptr);
	PC->Player = Viewport;
	Viewport->bRenderCinematics = 0;
	ASceneManager* S = Scene({MakeAction(0.2f, Point(FVector(0, 0, 0))), MakeAction(0.2f, Point(FVector(50, 0, 0)))});
	S->bViewportCinematics = 1;
	S->Viewer = PC;
	S->Tick(0.1f, LEVELTICK_All);
	EXPECT_EQ(Viewport->bRenderCinematics, 1u);
	for (INT i = 0; i < 10 && S->bPlaying; i++)
		S->Tick(0.1f, LEVELTICK_All);
	EXPECT_EQ(S->bPlaying, 0u);
	EXPECT_EQ(Viewport->bRenderCinematics, 0u);

	// Another actor as the viewer: the viewport keeps what it had.
	Viewport->bRenderCinematics = 0;
	S->Viewer = Viewer;
	S->bPlaying = 1;
	S->Tick(0.1f, LEVELTICK_All);
	EXPECT_EQ(Viewport->bRenderCinematics, 0u);
	Viewport->bRenderCinematics = 1;
	for (INT i = 0; i < 10 && S->bPlaying; i++)
		S->Tick(0.1f, LEVELTICK_All);
	EXPECT_EQ(Viewport->bRenderCinematics, 1u);
	PC->Player = nullptr;
}

// The script natives: AbortScene moves the clock to the end and the next
// tick ends the scene with its own tag (retrigger) instead of the end
// event; GetTotalSceneTime sums the durations afresh.
TEST_F(ScenePlayback, AbortSceneAndTotalTimeNatives)
{
	UMatAction* Second = MakeAction(2.f, Point(FVector(50, 0, 0)));
	ASceneManager* S = Scene({MakeAction(1.f, Point(FVector(0, 0, 0))), Second});
	S->Tag = FName(TEXT("Aborted"));
	S->EndEventName = FName(TEXT("Done"));
	S->bRetriggerAtEnd = 1;
	S->Tick(0.1f, LEVELTICK_All);
	S->Tick(0.1f, LEVELTICK_All);
	auto Call = [S](void (ASceneManager::*Exec)(FFrame&, void*), void* Result)
	{
		BYTE Code[] = {EX_EndFunctionParms, EX_Nothing};
		FFrame Stack(S);
		Stack.Code = Code;
		(S->*Exec)(Stack, Result);
	};
	FLOAT Total = 0.f;
	Second->Duration = 4.f;
	Call(&ASceneManager::execGetTotalSceneTime, &Total);
	EXPECT_EQ(Total, 5.f) << "the durations now, not the stored total";
	EXPECT_EQ(S->TotalTime, 3.f);
	Call(&ASceneManager::execAbortScene, nullptr);
	EXPECT_EQ(S->bAborted, 1u);
	EXPECT_EQ(S->ElapsedTime, S->TotalTime);
	EXPECT_EQ(S->bPlaying, 1u);
	EXPECT_EQ(Probe->Int(S, Probe->Triggers), 0);
	S->Tick(0.1f, LEVELTICK_All);
	EXPECT_EQ(S->bPlaying, 0u);
	EXPECT_EQ(Probe->Int(S, Probe->Triggers), 1);
	EXPECT_EQ(Probe->Name(S, Probe->LastEvent), FName(TEXT("Aborted")));
}

// Triggers through a whole playing: one of no duration raises its event
// once, one at the very end of the scene never, one whose window covers
// several updates at each of them.
TEST_F(ScenePlayback, TriggersRaiseTheirEventsAtTheirTimes)
{
	const struct
	{
		FLOAT Delay;
		FLOAT Duration;
		INT Raised;
	} Cases[] = {{0.3f, 0.f, 1}, {1.f, 0.f, 0}, {0.2f, 0.35f, 4}};
	for (const auto& C : Cases)
	{
		UMatAction* Move = MakeAction(1.f, Point(FVector(0, 0, 0)));
		USubActionTrigger* Trigger = MakeSubAction<USubActionTrigger>(C.Delay, C.Duration);
		Trigger->Event = FName(TEXT("Cue"));
		Move->SubActionList.AddItem(Trigger);
		ASceneManager* S = Scene({Move});
		for (INT i = 0; i < 30 && S->bPlaying; i++)
			S->Tick(0.1f, LEVELTICK_All);
		EXPECT_EQ(S->bPlaying, 0u) << C.Delay;
		EXPECT_EQ(Probe->Int(S, Probe->Triggers), C.Raised) << C.Delay;
	}
}
