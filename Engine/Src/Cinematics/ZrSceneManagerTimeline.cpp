// The scene's time line: the scene fractions of actions and sub-actions,
// the action covering a fraction, the fraction of that action, and the
// editor's seek and status refresh.
//
// Durations and delays come from content: a negative or non-finite one
// counts as 0 in every sum (appSceneSeconds), so the fractions stay finite
// and ordered and the last action still ends at exactly 1.
#include "Engine.h"
#include "ZrCinematicsPrivate.h"

// Lays the actions end to end and stores each one's place as a fraction of the whole scene.
// SetSceneStartTime sums the durations into TotalTime, writes start, end and span into actions and
// sub-actions, and rebuilds SceneSubActions. The lookups, the status refresh and the seek only
// read those stored results, so SetSceneStartTime has to run first, and again after a duration,
// delay or list changes.
FLOAT ASceneManager::GetTotalSceneTime()
{
	guard(ASceneManager::GetTotalSceneTime);
	FLOAT Total = 0.f;
	for (INT i = 0; i < SceneActions.Num(); i++)
		if (UMatAction* A = SceneActions(i))
			Total += appSceneSeconds(A, A->Duration);
	return Total;
	unguard;
}

void ASceneManager::SetSceneStartTime()
{
	guard(ASceneManager::SetSceneStartTime);
	TotalTime = GetTotalSceneTime();
	const FLOAT T = TotalTime;
	// Every fraction below divides by T. An empty scene leaves here with its earlier fractions,
	// statuses and SceneSubActions untouched.
	if (T == 0.f)
		return;
	if (!GIsEditor)
		ElapsedTime = 0.f;
	SceneSubActions.Empty();
	FLOAT Sum = 0.f;
	for (INT i = 0; i < SceneActions.Num(); i++)
	{
		UMatAction* A = SceneActions(i);
		if (!A)
			continue;
		const FLOAT Duration = appSceneSeconds(A, A->Duration);
		A->StartPct = Sum / T;
		A->EndPct = (Sum + Duration) / T;
		A->SpanPct = A->EndPct - A->StartPct;
		for (INT j = 0; j < A->SubActionList.Num(); j++)
		{
			UMatSubAction* S = A->SubActionList(j);
			if (!S)
				continue;
			const FLOAT Delay = appSceneSeconds(S, S->Delay);
			const FLOAT Length = appSceneSeconds(S, S->Duration);
			S->Status = SASTATUS_Waiting;
			// Delay counts from the start of the owning action. With actions of 2 and 6 seconds, a
			// sub-action of the second with delay 1 and duration 2 gets (2 + 1) / 8 = 0.375 to
			// 0.625. Nothing clamps it to its action's end.
			S->StartPct = (Sum + Delay) / T;
			S->EndPct = (Sum + Delay + Length) / T;
			S->SpanPct = S->EndPct - S->StartPct;
			if (USubActionOrientation* O = Cast<USubActionOrientation>(S))
			{
				FOrientation& R = O->Orientation;
				R.SourceSubAction = O;
				R.EaseStartPct = S->StartPct;
				R.EaseEndPct = S->StartPct + appSceneSeconds(S, R.EaseInTime) / T;
				R.EaseSpanPct = R.EaseEndPct - R.EaseStartPct;
			}
			SceneSubActions.AddItem(S);
		}
		Sum += Duration;
	}
	unguard;
}

UMatAction* ASceneManager::GetActionFromPct(FLOAT ScenePct)
{
	guard(ASceneManager::GetActionFromPct);
	// The end is inclusive, so a fraction exactly on a boundary belongs to the earlier action.
	for (INT i = 0; i < SceneActions.Num(); i++)
		if (SceneActions(i) && SceneActions(i)->EndPct >= ScenePct)
			return SceneActions(i);
	return nullptr;
	unguard;
}

FLOAT ASceneManager::GetActionPctFromScenePct(FLOAT ScenePct)
{
	guard(ASceneManager::GetActionPctFromScenePct);
	// An ActiveAction already set is used whatever ScenePct is; the lookup only fills an empty
	// one.
	if (!ActiveAction)
		ActiveAction = GetActionFromPct(ScenePct);
	if (!ActiveAction)
	{
		GLog->Logf(TEXT("Matinee ERROR : Scene '%s' : GetActionFromPct failed (using 100%%)"), *Tag);
		return 100.f;
	}
	FLOAT F = ScenePct - ActiveAction->StartPct;
	if (ActiveAction->SpanPct != 0.f)
		F = F / ActiveAction->SpanPct;
	return appClampScenePct(F);
	unguard;
}

void ASceneManager::RefreshSubActions(FLOAT ScenePct)
{
	guard(ASceneManager::RefreshSubActions);
	for (INT i = 0; i < SceneActions.Num(); i++)
	{
		UMatAction* A = SceneActions(i);
		if (!A)
			continue;
		for (INT j = 0; j < A->SubActionList.Num(); j++)
		{
			UMatSubAction* S = A->SubActionList(j);
			if (!S)
				continue;
			// Both ends count as running, and the status depends on ScenePct alone, so seeking
			// backwards revives expired sub-actions.
			if (ScenePct < S->StartPct)
				S->Status = SASTATUS_Waiting;
			else if (ScenePct <= S->EndPct)
				S->Status = SASTATUS_Running;
			else
				S->Status = SASTATUS_Expired;
		}
	}
	unguard;
}

void ASceneManager::SetCurrentTime(FLOAT Time)
{
	guard(ASceneManager::SetCurrentTime);
	EditorOrientation.SourceSubAction = nullptr;
	ElapsedTime = Time;
	RefreshSubActions(Time / TotalTime);
	unguard;
}
