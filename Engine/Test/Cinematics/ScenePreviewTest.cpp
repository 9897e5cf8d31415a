// The editor's scene preview, in a fresh process in editor mode with the
// generated figure (Animations/Figure.qkx): the storybook read from the
// scripted sequences, the preview actors and the pawns' wireframe, the
// frame a preview actor is posed at, the rebuild of a stale preview, and
// nothing at all outside editor mode.
#include "ChildTests.h"
#include "CinematicsTestSupport.h"
#include "WorldTestSupport.h"

#include <functional>

using namespace ZrCineTest;

namespace
{
// The scripted sequence class and its action kinds, in a test package.
struct FSequenceClasses
{
	UClass* Sequence = nullptr;
	UClass* SequenceChild = nullptr;
	UClass* WaitForEvent = nullptr;
	UClass* PlayAnim = nullptr;
	UClass* WaitForTimer = nullptr;
	UClass* DestroyPawn = nullptr;

	static FSequenceClasses& Get()
	{
		static FSequenceClasses* C = nullptr;
		if (!C)
		{
			C = new FSequenceClasses();
			C->Build();
		}
		return *C;
	}

private:
	static UClass* Finish(FScriptClassBuilder& B)
	{
		EXPECT_TRUE(B.Finish()) << Narrow(*B.GetError());
		B.GetClass()->AddToRoot();
		return B.GetClass();
	}
	void Build()
	{
		const TCHAR* Pkg = TEXT("CinePreviewScripts");
		{
			FScriptClassBuilder B(Pkg, TEXT("Action_WAITFOREVENT"), UObject::StaticClass());
			B.AddProperty(TEXT("ExternalEvent"), FSkType::Name());
			WaitForEvent = Finish(B);
		}
		{
			FScriptClassBuilder B(Pkg, TEXT("Action_PLAYANIM"), UObject::StaticClass());
			B.AddProperty(TEXT("BaseAnim"), FSkType::Name());
			B.AddProperty(TEXT("AnimRate"), FSkType::Float());
			B.AddProperty(TEXT("StartFrame"), FSkType::Float());
			PlayAnim = Finish(B);
		}
		{
			FScriptClassBuilder B(Pkg, TEXT("Action_WAITFORTIMER"), UObject::StaticClass());
			B.AddProperty(TEXT("PauseTime"), FSkType::Float());
			WaitForTimer = Finish(B);
		}
		{
			FScriptClassBuilder B(Pkg, TEXT("Action_DESTROYPAWN"), UObject::StaticClass());
			DestroyPawn = Finish(B);
		}
		{
			FScriptClassBuilder B(Pkg, TEXT("ZarnakScriptedSequence"), AAIScript::StaticClass());
			B.AddProperty(TEXT("Actions"), FSkType::Array(FSkType::Object(UObject::StaticClass())));
			Sequence = Finish(B);
		}
		{
			FScriptClassBuilder B(Pkg, TEXT("ZarnakScriptedSequenceChild"), Sequence);
			SequenceChild = Finish(B);
		}
	}
};

// One action of a sequence: a kind and its values.
struct FStep
{
	enum EKind
	{
		Wait,
		Play,
		Timer,
		Destroy
	} Kind;
	const TCHAR* Name = nullptr;
	FLOAT Rate = 0.f;
	FLOAT Frame = 0.f;
};
FStep WaitFor(const TCHAR* Event)
{
	return {FStep::Wait, Event};
}
FStep Play(const TCHAR* Anim, FLOAT Rate = 1.f, FLOAT Frame = 0.f)
{
	return {FStep::Play, Anim, Rate, Frame};
}

template <class T> void SetValue(UObject* Obj, const TCHAR* Name, const T& Value)
{
	UProperty* P = FindField<UProperty>(Obj->GetClass(), Name);
	ASSERT_NE(P, nullptr) << Narrow(Name);
	*reinterpret_cast<T*>(reinterpret_cast<BYTE*>(Obj) + P->Offset) = Value;
}

UObject* LoadChecked(const char* Path, std::string& Error)
{
	try
	{
		return UObject::LoadPackage(nullptr, appFromAnsi(Path), LF_Quiet | LF_NoWarning | LF_Throw);
	}
	catch (FLoadError& E)
	{
		Error = appToAnsi(*E);
	}
	return nullptr;
}

class ScenePreviewChild : public ZrWorldTest::FWorldTest
{
protected:
	USkeletalMesh* Figure = nullptr;
	FSequenceClasses* Classes = nullptr;
	AActor* Viewer = nullptr;

	void SetUp() override
	{
		FWorldTest::SetUp();
		std::string Error;
		for (const char* Path : {ZR_SYSTEM_DIR "/Core.q", ZR_SYSTEM_DIR "/Engine.q", ZR_SYSTEM_DIR "/AnimGame.q",
		                         ZR_GAME_DIR "/Sounds/SoundFixture.qax", ZR_GAME_DIR "/Animations/Figure.qkx"})
			ASSERT_NE(LoadChecked(Path, Error), nullptr) << Path << ": " << Error;
		Figure = FindObject<USkeletalMesh>(ANY_PACKAGE, TEXT("Figure"));
		ASSERT_NE(Figure, nullptr);
		AddWorkedSequence();
		Classes = &FSequenceClasses::Get();
		Viewer = PlaceActor(FVector(0, 0, 0), 0);
		GIsEditor = 1;
	}
	void TearDown() override
	{
		GIsEditor = 0;
		FWorldTest::TearDown();
	}

	// The worked example's sequence on the figure: 32 frames at 16 a
	// second (Walk's keys stretched over two seconds).
	void AddWorkedSequence()
	{
		UMeshAnimation* Anims = Figure->DefaultAnimation;
		ASSERT_NE(Anims, nullptr);
		INT Walk = INDEX_NONE;
		for (INT i = 0; i < Anims->AnimSeqs.Num(); i++)
			if (Anims->AnimSeqs(i).Name == FName(TEXT("Walk")))
				Walk = i;
		ASSERT_NE(Walk, INDEX_NONE);
		ASSERT_EQ(Anims->MotionChunks.Num(), Anims->AnimSeqs.Num());
		FMeshAnimSeq* Seq = new (Anims->AnimSeqs) FMeshAnimSeq();
		Seq->Name = FName(TEXT("Worked"));
		Seq->NumFrames = 32;
		Seq->Rate = 16.f;
		const MotionChunk Copy = Anims->MotionChunks(Walk);
		MotionChunk* Chunk = new (Anims->MotionChunks) MotionChunk(Copy);
		Chunk->TrackTime = 2.f;
	}

	// A scripted sequence tagged Tag with the steps, of the class given.
	AAIScript* Sequence(const TCHAR* Tag, std::initializer_list<FStep> Steps, UClass* Class = nullptr)
	{
		AAIScript* S = Place<AAIScript>(Class ? Class : Classes->Sequence, FVector(0, 0, 0), 0);
		S->Tag = FName(Tag);
		UArrayProperty* Actions = FindField<UArrayProperty>(S->GetClass(), TEXT("Actions"));
		TArray<UObject*>& List = *reinterpret_cast<TArray<UObject*>*>(reinterpret_cast<BYTE*>(S) + Actions->Offset);
		for (const FStep& Step : Steps)
		{
			UClass* Kind = Step.Kind == FStep::Wait    ? Classes->WaitForEvent
			               : Step.Kind == FStep::Play  ? Classes->PlayAnim
			               : Step.Kind == FStep::Timer ? Classes->WaitForTimer
			                                           : Classes->DestroyPawn;
			UObject* A = UObject::StaticConstructObject(Kind, Pkg);
			if (Step.Kind == FStep::Wait)
				SetValue(A, TEXT("ExternalEvent"), FName(Step.Name));
			if (Step.Kind == FStep::Play)
			{
				SetValue(A, TEXT("BaseAnim"), Step.Name ? FName(Step.Name) : FName(NAME_None));
				SetValue(A, TEXT("AnimRate"), Step.Rate);
				SetValue(A, TEXT("StartFrame"), Step.Frame);
			}
			List.AddItem(A);
		}
		// An empty element is skipped.
		List.AddItem(nullptr);
		return S;
	}
	// A pawn showing the figure, animated by the sequences tagged Tag.
	APawn* CastPawn(const TCHAR* Tag, const FVector& Where = FVector(100, 0, 0))
	{
		APawn* P = Place<APawn>(APawn::StaticClass(), Where, 0);
		P->AIScriptTag = FName(Tag);
		P->Mesh = Figure;
		P->DrawType = DT_Mesh;
		P->DrawScale = 1.5f;
		P->AmbientGlow = 33;
		P->Rotation = FRotator(0, 4000, 0);
		return P;
	}
	// A scene of one 8 s pause whose triggers raise the events at the
	// given seconds; its times laid out.
	ASceneManager* Scene(std::initializer_list<std::pair<const TCHAR*, FLOAT>> Triggers, const TCHAR* StartEvent = nullptr)
	{
		ASceneManager* S = Place<ASceneManager>(ASceneManager::StaticClass(), FVector(0, 0, 0), 0);
		UActionPause* Pause = MakeAction<UActionPause>(8.f, Place<AInterpolationPoint>(AInterpolationPoint::StaticClass(), FVector(0, 0, 0), 0));
		for (const auto& T : Triggers)
		{
			USubActionTrigger* Trigger = MakeSubAction<USubActionTrigger>(T.second, 0.f);
			Trigger->Event = FName(T.first);
			Pause->SubActionList.AddItem(Trigger);
		}
		S->SceneActions.AddItem(Pause);
		S->StartEventName = StartEvent ? FName(StartEvent) : FName(NAME_None);
		S->Viewer = Viewer;
		S->SetSceneStartTime();
		return S;
	}
	const FPreviewCastActor* Record(APawn* P)
	{
		for (const FPreviewCastActor& R : GMatineeTools.PreviewCastActors)
			if (R.CastPawn == P)
				return &R;
		return nullptr;
	}
	static INT Wireframe(AActor* A)
	{
		return static_cast<ULodMeshInstance*>(A->Mesh->MeshGetInstance(A))->bForceWireframe;
	}
	static USkeletalMeshInstance* Skel(AActor* A) { return A->Mesh->MeshGetInstance(A)->GetUSkeletalMeshInstance(); }
};
} // namespace

// The storybook: which animation each waited-for event feeds, and when.
TEST_F(ScenePreviewChild, TheStorybookTimesEachAnimationByItsEvent)
{
	FCineCapture Capture;
	// wait E, play A, play B: A on E (B has no wait of its own).
	APawn* First = CastPawn(TEXT("First"));
	Sequence(TEXT("First"), {WaitFor(TEXT("E")), Play(TEXT("Walk")), Play(TEXT("Wave"))});
	// Two waits: the second.
	APawn* Second = CastPawn(TEXT("Second"));
	Sequence(TEXT("Second"), {WaitFor(TEXT("E1")), WaitFor(TEXT("E2")), Play(TEXT("Jump"))});
	// A timer wait: its events reach no pawn.
	APawn* Timed = CastPawn(TEXT("Timed"));
	Sequence(TEXT("Timed"), {WaitFor(TEXT("E")), {FStep::Timer}, Play(TEXT("Walk"))});
	// A destroy action changes nothing; a play without an animation leaves
	// the wait to the next play.
	APawn* Destroyer = CastPawn(TEXT("Destroyer"));
	Sequence(TEXT("Destroyer"), {WaitFor(TEXT("E")), {FStep::Destroy}, Play(nullptr), Play(TEXT("Land"), 2.f, 1.f)});
	// A subclass of the sequence class is not simulated.
	APawn* Sub = CastPawn(TEXT("Sub"));
	Sequence(TEXT("Sub"), {WaitFor(TEXT("E")), Play(TEXT("Walk"))}, Classes->SequenceChild);
	// The start event counts as 0 unless a trigger raises it; of two
	// triggers of one name the later in the list wins; an event no one
	// raises starts with the scene.
	APawn* Starter = CastPawn(TEXT("Starter"));
	Sequence(TEXT("Starter"), {WaitFor(TEXT("Go")), Play(TEXT("Idle")), WaitFor(TEXT("Twice")), Play(TEXT("Walk")),
	                           WaitFor(TEXT("Nobody")), Play(TEXT("Reach"))});
	// No mesh: not previewed.
	APawn* Bare = CastPawn(TEXT("First"));
	Bare->Mesh = nullptr;

	ASceneManager* S = Scene({{TEXT("E"), 2.f}, {TEXT("E1"), 1.f}, {TEXT("E2"), 4.f}, {TEXT("Twice"), 4.8f},
	                          {TEXT("Twice"), 1.6f}},
	                         TEXT("Go"));
	S->InitializePreviewActors();
	EXPECT_EQ(Capture.Count("Refreshing Matinee-preview simulated animation storybook."), 1);
	EXPECT_EQ(GMatineeTools.PreviewScene, S);
	EXPECT_EQ(GMatineeTools.PreviewCastActors.Num(), 4);
	EXPECT_EQ(Record(Timed), nullptr);
	EXPECT_EQ(Record(Sub), nullptr);
	EXPECT_EQ(Record(Bare), nullptr);
	struct FCase
	{
		APawn* Pawn;
		std::vector<std::tuple<const char*, FLOAT, FLOAT, FLOAT>> Actions; // name, start, rate, frame
	};
	const FCase Cases[] = {
	    {First, {{"Walk", 0.25f, 1.f, 0.f}}},
	    {Second, {{"Jump", 0.5f, 1.f, 0.f}}},
	    {Destroyer, {{"Land", 0.25f, 2.f, 1.f}}},
	    {Starter, {{"Idle", 0.f, 1.f, 0.f}, {"Walk", 0.2f, 1.f, 0.f}, {"Reach", 0.f, 1.f, 0.f}}},
	};
	for (const FCase& C : Cases)
	{
		const FPreviewCastActor* R = Record(C.Pawn);
		ASSERT_NE(R, nullptr) << Narrow(*C.Pawn->AIScriptTag);
		ASSERT_EQ(R->Actions.Num(), INT(C.Actions.size())) << Narrow(*C.Pawn->AIScriptTag);
		for (INT i = 0; i < R->Actions.Num(); i++)
		{
			EXPECT_EQ(Narrow(*R->Actions(i).AnimName), std::get<0>(C.Actions[i]));
			EXPECT_FLOAT_EQ(R->Actions(i).StartPct, std::get<1>(C.Actions[i])) << std::get<0>(C.Actions[i]);
			EXPECT_EQ(R->Actions(i).AnimRate, std::get<2>(C.Actions[i]));
			EXPECT_EQ(R->Actions(i).StartFrame, std::get<3>(C.Actions[i]));
		}
		// Dressed like the pawn, on the pawn, which is drawn in wireframe.
		AActor* Preview = R->PreviewActor;
		ASSERT_NE(Preview, nullptr);
		EXPECT_TRUE(Preview->IsA(AMatDemoActor::StaticClass()));
		EXPECT_EQ(Preview->Mesh, Figure);
		EXPECT_EQ(Preview->DrawScale, 1.5f);
		EXPECT_EQ(Preview->AmbientGlow, 33);
		EXPECT_EQ(Preview->Rotation, FRotator(0, 4000, 0));
		EXPECT_EQ(Preview->Location, C.Pawn->Location);
		EXPECT_EQ(R->CastMesh, Figure);
		EXPECT_EQ(Level->Actors(R->CastPawnIndex), C.Pawn);
		EXPECT_EQ(Level->Actors(R->PreviewActorIndex), Preview);
		EXPECT_EQ(Wireframe(C.Pawn), 1);
		EXPECT_EQ(Wireframe(Preview), 0);
	}
	EXPECT_EQ(Wireframe(Timed), 0);

	// The cleanup deletes the preview actors and takes the pawns out of
	// wireframe; the scene stays the preview's.
	AActor* Preview = Record(First)->PreviewActor;
	S->CleanupPreviewActors();
	EXPECT_EQ(GMatineeTools.PreviewCastActors.Num(), 0);
	EXPECT_TRUE(Preview->bDeleteMe);
	EXPECT_EQ(Wireframe(First), 0);
	EXPECT_EQ(Wireframe(Starter), 0);
	EXPECT_EQ(GMatineeTools.PreviewScene, S);
	ZrEndChild();
}

// The worked example: 8 s scene, the entry at 0.25 with rate 2 from frame
// 4 of a sequence of 32 frames at 16 a second.
TEST_F(ScenePreviewChild, PreviewActorsHoldTheFrameTheirAnimationReached)
{
	FCineCapture Capture;
	APawn* P = CastPawn(TEXT("Worker"));
	Sequence(TEXT("Worker"), {WaitFor(TEXT("E")), Play(TEXT("Worked"), 2.f, 4.f)});
	ASceneManager* S = Scene({{TEXT("E"), 2.f}});
	const struct
	{
		FLOAT Pct;
		bool bStarted;
		FLOAT Frame;
	} Cases[] = {
	    {0.25f, false, 0.f},    // not strictly below
	    {0.3125f, true, 20.f},  // 0.5 s: 4 + 0.5 * 32
	    {0.375f, true, 31.f},   // 1 s passes the 0.875 s length: the last frame
	    {0.28125f, true, 12.f}, // back in time: 0.25 s
	};
	for (const auto& C : Cases)
	{
		S->UpdatePreviewActors(C.Pct);
		ASSERT_EQ(GMatineeTools.PreviewCastActors.Num(), 1);
		AActor* Preview = GMatineeTools.PreviewCastActors(0).PreviewActor;
		USkeletalMeshInstance* Inst = Skel(Preview);
		EXPECT_EQ(Inst->bForceRefPose, C.bStarted ? 0 : 1) << C.Pct;
		if (!C.bStarted)
			continue;
		EXPECT_EQ(Inst->GetActiveAnimSequence(0), FName(TEXT("Worked"))) << C.Pct;
		EXPECT_EQ(Inst->GetActiveAnimRate(0), 0.f) << C.Pct;
		EXPECT_NEAR(Inst->GetActiveAnimFrame(0) * 32.f, C.Frame, 1e-3f) << C.Pct;
	}
	EXPECT_EQ(Capture.Count("Refreshing Matinee-preview simulated animation storybook."), 1)
	    << "one build while every record holds";

	// A deleted preview actor makes the next update rebuild.
	AActor* Old = GMatineeTools.PreviewCastActors(0).PreviewActor;
	Level->DestroyActor(Old);
	S->UpdatePreviewActors(0.3125f);
	EXPECT_EQ(Capture.Count("Refreshing Matinee-preview simulated animation storybook."), 2);
	ASSERT_EQ(GMatineeTools.PreviewCastActors.Num(), 1);
	EXPECT_NE(GMatineeTools.PreviewCastActors(0).PreviewActor, Old);
	EXPECT_FALSE(GMatineeTools.PreviewCastActors(0).PreviewActor->bDeleteMe);
	// So does a changed mesh, and another scene's update.
	USkeletalMesh* Other = ConstructObject<USkeletalMesh>(USkeletalMesh::StaticClass(), Pkg);
	P->Mesh = Other;
	S->UpdatePreviewActors(0.3125f);
	EXPECT_EQ(Capture.Count("Refreshing Matinee-preview simulated animation storybook."), 3);
	P->Mesh = Figure;
	S->UpdatePreviewActors(0.3125f);
	ASceneManager* Second = Scene({});
	Second->UpdatePreviewActors(0.5f);
	EXPECT_EQ(Capture.Count("Refreshing Matinee-preview simulated animation storybook."), 5);
	EXPECT_EQ(GMatineeTools.PreviewScene, Second);
	ZrEndChild();
}

// A playing scene in editor mode previews through its viewer updates.
TEST_F(ScenePreviewChild, APlayingSceneBuildsItsPreviewOnce)
{
	FCineCapture Capture;
	APawn* P = CastPawn(TEXT("Player"));
	Sequence(TEXT("Player"), {WaitFor(TEXT("E")), Play(TEXT("Worked"), 2.f, 4.f)});
	ASceneManager* S = Scene({{TEXT("E"), 2.f}});
	S->bPlaying = 1;
	for (INT Tick = 0; Tick < 41; Tick++)
		S->Tick(0.0625f, LEVELTICK_All);
	EXPECT_EQ(S->ElapsedTime, 2.5f);
	EXPECT_EQ(Capture.Count("Refreshing Matinee-preview simulated animation storybook."), 1);
	ASSERT_EQ(GMatineeTools.PreviewCastActors.Num(), 1);
	USkeletalMeshInstance* Inst = Skel(GMatineeTools.PreviewCastActors(0).PreviewActor);
	EXPECT_NEAR(Inst->GetActiveAnimFrame(0) * 32.f, 20.f, 1e-3f);
	EXPECT_EQ(Wireframe(P), 1);
	ZrEndChild();
}

// Outside editor mode nothing is built, not even the line.
TEST_F(ScenePreviewChild, OutsideTheEditorNothingIsBuilt)
{
	GIsEditor = 0;
	FCineCapture Capture;
	APawn* P = CastPawn(TEXT("Player"));
	Sequence(TEXT("Player"), {WaitFor(TEXT("E")), Play(TEXT("Walk"))});
	ASceneManager* S = Scene({{TEXT("E"), 2.f}});
	S->InitializePreviewActors();
	S->bPlaying = 1;
	for (INT Tick = 0; Tick < 10; Tick++)
		S->Tick(0.0625f, LEVELTICK_All);
	EXPECT_EQ(Capture.Count("Refreshing Matinee-preview simulated animation storybook."), 0);
	EXPECT_EQ(GMatineeTools.PreviewCastActors.Num(), 0);
	EXPECT_EQ(GMatineeTools.PreviewScene, nullptr);
	EXPECT_EQ(Wireframe(P), 0);
	ZrEndChild();
}

TEST(ScenePreview, TheStorybookTimesEachAnimationByItsEvent)
{
	EXPECT_EQ(ZrRunChildTest("ScenePreviewChild.TheStorybookTimesEachAnimationByItsEvent", {}), ZrChildPassed);
}

TEST(ScenePreview, PreviewActorsHoldTheFrameTheirAnimationReached)
{
	EXPECT_EQ(ZrRunChildTest("ScenePreviewChild.PreviewActorsHoldTheFrameTheirAnimationReached", {}), ZrChildPassed);
}

TEST(ScenePreview, APlayingSceneBuildsItsPreviewOnce)
{
	EXPECT_EQ(ZrRunChildTest("ScenePreviewChild.APlayingSceneBuildsItsPreviewOnce", {}), ZrChildPassed);
}

TEST(ScenePreview, OutsideTheEditorNothingIsBuilt)
{
	EXPECT_EQ(ZrRunChildTest("ScenePreviewChild.OutsideTheEditorNothingIsBuilt", {}), ZrChildPassed);
}
