// Viewer orientation: a change of orientation eases from the viewer's
// rotation at that moment to the rotation the new mode asks for,
// accelerating evenly for the first half of the ease and slowing evenly for
// the second; the camera shake is added on top.
#include "Engine.h"
#include "ZrCinematicsPrivate.h"
#include "ZrMatineeTools.h"

namespace
{
// Ease-in times below this switch at once: the acceleration of a shorter
// ease is out of float range.
constexpr FLOAT GShortestEase = 0.001f;

// The last point index of a sampled move.
constexpr INT GLastPathPoint = MATINEE_PATH_SAMPLES - 1;

// Point k of the face-path window over Action: point k of Action up to 98,
// point k - 99 of the next action from 99 on; where the action so named is
// the scene's first action, point 99 of Action. False when that point does
// not exist (a move that was not sampled, a fraction past the action).
UBOOL FacePathPoint(ASceneManager* Scene, UMatAction* Action, UMatAction* Next, INT K, FVector& Out)
{
	UMatAction* Named = K <= GLastPathPoint - 1 ? Action : Next;
	INT Index = K <= GLastPathPoint - 1 ? K : K - GLastPathPoint;
	UMatAction* First = Scene->SceneActions.Num() ? Scene->SceneActions(0) : nullptr;
	if (Named == First)
	{
		Named = Action;
		Index = GLastPathPoint;
	}
	if (!Named || Index < 0 || Index >= Named->PathSamples.Num())
		return 0;
	Out = Named->PathSamples(Index);
	return 1;
}
} // namespace

void ASceneManager::ChangeOrientation(FOrientation NewOrientation)
{
	guard(ASceneManager::ChangeOrientation);
	ViewOrientation = NewOrientation;
	ViewOrientation.EaseFromRotation = Viewer ? FRotator(Viewer->Rotation) : FRotator(0, 0, 0);
	bEaseDone = 0;
	const FLOAT Ease = ViewOrientation.EaseInTime;
	if (std::isfinite(Ease) && Ease >= GShortestEase)
	{
		EaseTimeLeft = Ease;
		EaseSpeed = 0.f;
		EaseBlend = 0.f;
		EaseTotalTime = Ease;
		EaseAccel = 1.f / (Ease * Ease * 0.25f);
	}
	else
		bEaseDone = 1; // the blend stays what it is
	if (ViewOrientation.Mode == CAMORIENT_Dolly && ViewOrientation.DollyActor && Viewer)
		DollyDelta = ViewOrientation.DollyActor->Location - Viewer->Location;
	else
		DollyDelta = FVector(0.f, 0.f, 0.f);
	unguard;
}

void ASceneManager::AdvanceEase(FLOAT DeltaTime)
{
	guard(ASceneManager::AdvanceEase);
	if (bEaseDone)
		return;
	EaseTimeLeft -= DeltaTime;
	if (EaseTimeLeft < EaseTotalTime * 0.5f)
		EaseSpeed -= EaseAccel * DeltaTime;
	else
		EaseSpeed += EaseAccel * DeltaTime;
	bEaseDone = EaseTimeLeft < 0.f;
	EaseBlend += EaseSpeed * DeltaTime;
	unguard;
}

FRotator ASceneManager::GetRotation(TArray<FVector>* /*Samples*/, FLOAT ScenePct, FVector Location, FRotator Rotation,
                                    UMatAction* Action, INT)
{
	guard(ASceneManager::GetRotation);
	if (GIsEditor)
	{
		// Orientation sub-actions do not run in the editor: the last one
		// that has started is applied when it differs from the one applied.
		FOrientation Candidate;
		for (INT i = 0; i < SceneSubActions.Num(); i++)
		{
			USubActionOrientation* O = Cast<USubActionOrientation>(SceneSubActions(i));
			if (O && O->StartPct < ScenePct)
				Candidate = O->Orientation;
		}
		if (Candidate.SourceSubAction != EditorOrientation.SourceSubAction)
		{
			EditorOrientation = Candidate;
			ChangeOrientation(Candidate);
		}
	}
	FLOAT Target[3] = {FLOAT(Rotation.Pitch), FLOAT(Rotation.Yaw), FLOAT(Rotation.Roll)};
	auto SetTarget = [&Target](const FRotator& R)
	{
		Target[0] = FLOAT(R.Pitch);
		Target[1] = FLOAT(R.Yaw);
		Target[2] = FLOAT(R.Roll);
	};
	const FLOAT F = GetActionPctFromScenePct(ScenePct);
	switch (ViewOrientation.Mode)
	{
	case CAMORIENT_FacePath:
		if (Action)
		{
			const FLOAT X = F * FLOAT(GLastPathPoint);
			const INT I = appTrunc(X);
			const FLOAT Frac = X - FLOAT(I);
			UMatAction* Next = GMatineeTools.GetNextAction(this, Action);
			FVector Q1, Q2, Q3;
			if (FacePathPoint(this, Action, Next, I, Q1) && FacePathPoint(this, Action, Next, I + 1, Q2) &&
			    FacePathPoint(this, Action, Next, I + 2, Q3))
				SetTarget(((Q2 - Q1) * (1.f - Frac) + (Q3 - Q2) * Frac).Rotation());
		}
		break;
	case CAMORIENT_LookAtActor:
	case CAMORIENT_Dolly:
		if (ViewOrientation.LookAtActor)
			SetTarget((ViewOrientation.LookAtActor->Location - Location).Rotation());
		break;
	case CAMORIENT_Interpolate:
	{
		UMatAction* Prev = GMatineeTools.GetPrevAction(this, Action);
		if (Action && Action->InterpolationPoint && Prev && Prev->InterpolationPoint)
		{
			const FRotator From = Prev->InterpolationPoint->Rotation;
			const FRotator D = FRotator(Action->InterpolationPoint->Rotation) - From;
			Target[0] = FLOAT(From.Pitch) + FLOAT(D.Pitch) * F;
			Target[1] = FLOAT(From.Yaw) + FLOAT(D.Yaw) * F;
			Target[2] = FLOAT(From.Roll) + FLOAT(D.Roll) * F;
		}
		break;
	}
	default:
		break;
	}
	const FRotator& From = ViewOrientation.EaseFromRotation;
	const FLOAT Start[3] = {FLOAT(From.Pitch), FLOAT(From.Yaw), FLOAT(From.Roll)};
	const INT OtherWay[3] = {ViewOrientation.bOtherWayPitch, ViewOrientation.bOtherWayYaw,
	                         ViewOrientation.bOtherWayRoll};
	const FLOAT Shake[3] = {ShakeRotation.X, ShakeRotation.Y, ShakeRotation.Z};
	INT Result[3];
	for (INT Axis = 0; Axis < 3; Axis++)
	{
		FLOAT Delta = Target[Axis] - Start[Axis];
		if (OtherWay[Axis])
			Delta = Delta < 0.f ? Delta + 65535.f : Delta - 65535.f;
		Result[Axis] = appTrunc(Start[Axis] + Delta * EaseBlend + Shake[Axis]);
	}
	return FRotator(Result[0], Result[1], Result[2]);
	unguard;
}
