// Scene playback: the scene manager's tick advances the scene's clock,
// places and turns the viewer for the scene fraction, runs the live
// sub-actions and ends the scene with its script events; the script natives
// AbortScene and GetTotalSceneTime.
//
// Script runs inside a tick (SceneStarted, every trigger, SceneEnded) and
// may destroy the scene or the viewer or change the lists: the sub-actions
// are walked by index with the count read again, a scene being destroyed
// stops its tick, and a viewer being destroyed counts as none.
#include "Engine.h"
#include "ZrCinematicsPrivate.h"
#include "ZrMatineeTools.h"

namespace
{
// Scenes whose current playing has logged that no action covers the
// fraction, by object index (the message comes once per playing).
TArray<INT>& ScenesWithoutAction()
{
	static TArray<INT> Scenes;
	return Scenes;
}

// The viewing player's viewport, when the viewer is a player controller of
// a local player.
UViewport* ViewerViewport(AActor* Viewer)
{
	APlayerController* PC = Cast<APlayerController>(Viewer);
	return PC ? Cast<UViewport>(PC->Player) : nullptr;
}
} // namespace

AActor* ASceneManager::LiveViewer()
{
	return Viewer && !Viewer->bDeleteMe ? Viewer : nullptr;
}

void ASceneManager::RaiseTriggerEvent(FName EventName)
{
	guard(ASceneManager::RaiseTriggerEvent);
	ASceneManagerEvents::TriggerEvent_Parms Parms;
	Parms.EventName = EventName;
	Parms.Other = Viewer;
	Parms.EventInstigator = InstigatorPawn;
	appSendActorEvent(this, ENGINE_TriggerEvent, &Parms, 0);
	unguard;
}

void ASceneManager::SceneStarted()
{
	guard(ASceneManager::SceneStarted);
	bPlaying = 1;
	SetSceneStartTime();
	ScenesWithoutAction().RemoveItem(GetIndex());
	appSendActorEvent(this, ENGINE_SceneStarted, nullptr, 0);
	if (bDeleteMe)
		return;
	PlaySpeed = 1.f;
	ActiveAction = nullptr;
	ChangeOrientation(FOrientation());
	GMatineeTools.PlayingSceneCount++;
	if (bViewportCinematics)
		if (UViewport* Viewport = ViewerViewport(LiveViewer()))
			Viewport->bRenderCinematics = 1;
	unguard;
}

void ASceneManager::SceneEnded()
{
	guard(ASceneManager::SceneEnded);
	bPlaying = 0;
	bStarted = 0;
	EditorOrientation.SourceSubAction = nullptr;
	appSendActorEvent(this, ENGINE_SceneEnded, nullptr, 0);
	DeletePathSamples();
	GMatineeTools.PlayingSceneCount--;
	if (bViewportCinematics)
		if (UViewport* Viewport = ViewerViewport(LiveViewer()))
			Viewport->bRenderCinematics = 0;
	unguard;
}

// The end of a playing: SceneEnded, then the end event, or the scene's own
// tag when it retriggers.
void ASceneManager::EndScene()
{
	guard(ASceneManager::EndScene);
	SceneEnded();
	if (bDeleteMe)
		return;
	if (!bAborted && EndEventName != NAME_None)
		RaiseTriggerEvent(EndEventName);
	else if (bRetriggerAtEnd)
		RaiseTriggerEvent(Tag);
	unguard;
}

UBOOL ASceneManager::Tick(FLOAT DeltaTime, ELevelTick TickType)
{
	guard(ASceneManager::Tick);
	const DWORD StartCycles = appCycles();
	const UBOOL bTicked = Super::Tick(DeltaTime, TickType);
	if (!bPlaying || bDeleteMe)
		return bTicked || bPlaying ? 1 : 0;
	if (!bStarted)
	{
		bStarted = 1;
		SceneStarted();
		if (bDeleteMe)
			return 1;
		if (!LiveViewer())
		{
			GLog->Logf(TEXT("Matinee ERROR : Scene '%s' : Couldn't find viewer for scene"), *Tag);
			SceneEnded();
			return 1;
		}
		if (SceneActions.Num())
		{
			UMatAction* First = SceneActions(0);
			if (!First || !First->InterpolationPoint)
				GLog->Logf(TEXT("Matinee WARNING : Scene '%s' : first action has NULL interpolation point"), *Tag);
			else if (XLevel)
			{
				FCheckResult Hit(1.f);
				XLevel->MoveActor(Viewer, FVector(0.f, 0.f, 0.f), First->InterpolationPoint->Rotation, Hit, 0, 0, 0, 0);
			}
		}
	}
	else
	{
		if (!bEaseDone)
			AdvanceEase(DeltaTime);
		ElapsedTime += DeltaTime * PlaySpeed;
	}
	PctComplete = ElapsedTime / TotalTime;
	// A scene of no time would divide 0 by 0 for ever: it ends at once.
	if (PctComplete > 1.f || !(TotalTime > 0.f))
		EndScene();
	else if (AActor* Watched = LiveViewer())
	{
		const FVector Before = Watched->Location;
		UpdateViewerFromPct(PctComplete);
		if (DeltaTime > 0.f && (Watched = LiveViewer()) != nullptr)
			Watched->Velocity = (Watched->Location - Before) * (1.f / DeltaTime);
	}
	else
		UpdateViewerFromPct(PctComplete);
	GStats.AddDword(GEngineStats.STATS_Matinee_Tick, appCycles() - StartCycles);
	return 1;
	unguard;
}

void ASceneManager::UpdateViewerFromPct(FLOAT ScenePct)
{
	guard(ASceneManager::UpdateViewerFromPct);
	const FLOAT F = appClampScenePct(ScenePct);
	ActiveAction = GetActionFromPct(F);
	if (!ActiveAction && ScenesWithoutAction().FindItemIndex(GetIndex()) == INDEX_NONE)
	{
		// Said once per playing; the viewer stays where it is.
		ScenesWithoutAction().AddItem(GetIndex());
		GetActionPctFromScenePct(F);
	}
	AActor* Watched = LiveViewer();
	if (ActiveAction && Watched && XLevel)
		XLevel->FarMoveActor(Watched, GetLocation(&ActiveAction->PathSamples, F), 0, 1, 1);
	ShakeRotation = FVector(0.f, 0.f, 0.f);
	if (GIsEditor)
		RefreshSubActions(F);
	for (INT i = 0; i < SceneSubActions.Num() && !bDeleteMe; i++)
	{
		UMatSubAction* S = SceneSubActions(i);
		if (S && S->Status != SASTATUS_Expired)
			S->Update(F, this);
	}
	if (bDeleteMe)
		return;
	Watched = LiveViewer();
	if (ActiveAction && Watched && XLevel)
	{
		const FRotator Turned =
		    GetRotation(&ScenePathSamples, F, Watched->Location, Watched->Rotation, ActiveAction, 1);
		FCheckResult Hit(1.f);
		XLevel->MoveActor(Watched, FVector(0.f, 0.f, 0.f), Turned, Hit, 0, 0, 0, 0);
	}
	if (GIsEditor)
		UpdatePreviewActors(F);
	unguard;
}

/*-----------------------------------------------------------------------------
    Script natives.
-----------------------------------------------------------------------------*/

void ASceneManager::execAbortScene(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	bAborted = 1;
	ElapsedTime = TotalTime;
}

void ASceneManager::execGetTotalSceneTime(FFrame& Stack, void* Result)
{
	P_FINISH;
	*static_cast<FLOAT*>(Result) = GetTotalSceneTime();
}
