// Camera paths: every move of a scene, from the point of the action before
// an action to the action's own point, is sampled into 100 points when the
// level starts and after every edit; the viewer's place during play is read
// from the current action's points.
#include "Engine.h"
#include "ZrCinematicsPrivate.h"
#include "ZrMatineeTools.h"

namespace
{
// A third of a chord: where a straight move puts its inner control points.
constexpr FLOAT GPathThird = 1.f / 3.f;
} // namespace

FLOAT FBezier::Evaluate(FVector* ControlPoints, INT NumPoints, TArray<FVector>* Out)
{
	guard(FBezier::Evaluate);
	const FVector& P0 = ControlPoints[0];
	Out->AddItem(P0);
	if (NumPoints <= 1)
		return 0.f;
	const FVector& P1 = ControlPoints[1];
	const FVector& P2 = ControlPoints[2];
	const FVector& P3 = ControlPoints[3];
	const FLOAT H = 1.f / FLOAT(NumPoints - 1);
	const FLOAT H2 = H * H;
	const FLOAT H3 = H2 * H;
	// The curve as P0 + C t + B t^2 + A t^3, stepped by forward differences.
	const FVector A = P3 - P2 * 3.f + P1 * 3.f - P0;
	const FVector B = (P2 - P1 * 2.f + P0) * 3.f;
	const FVector C = (P1 - P0) * 3.f;
	FVector D1 = A * H3 + B * H2 + C * H;
	FVector D2 = A * 6.f * H3 + B * 2.f * H2;
	const FVector D3 = A * 6.f * H3;
	FVector Cur = P0;
	FLOAT Length = 0.f;
	for (INT i = 1; i < NumPoints; i++)
	{
		const FVector New = Cur + D1;
		D1 = D1 + D2;
		D2 = D2 + D3;
		Length += (New - Cur).Size();
		Out->AddItem(New);
		Cur = New;
	}
	return Length;
	unguard;
}

/*-----------------------------------------------------------------------------
    Sampling.
-----------------------------------------------------------------------------*/

void FMatineeTools::GetSamples(ASceneManager* Scene, UMatAction* From, TArray<FVector>* Out)
{
	guard(FMatineeTools::GetSamples);
	UMatAction* To = GetNextAction(Scene, From);
	if (!From || !To || From == To || !From->InterpolationPoint || !To->InterpolationPoint)
		return;
	FVector Points[4];
	Points[0] = From->InterpolationPoint->Location;
	Points[3] = To->InterpolationPoint->Location;
	// The style and the arriving handle are the move's own (To's); an
	// action of another kind moves straight, as a pause does.
	UActionMoveCamera* Move = Cast<UActionMoveCamera>(To);
	if (!Move || Move->PathStyle == 0)
	{
		const FLOAT Dist = (Points[3] - Points[0]).Size();
		FVector Dir = Points[3] - Points[0];
		Dir.Normalize();
		Points[1] = Points[0] + Dir * (Dist * GPathThird);
		Points[2] = Points[3] - Dir * (Dist * GPathThird);
	}
	else
	{
		Points[1] = Points[0] + From->OutHandle;
		Points[2] = Points[3] + To->InHandle;
	}
	FBezier Bezier;
	To->PathDistance = Bezier.Evaluate(Points, MATINEE_PATH_SAMPLES, Out);
	unguard;
}

void ASceneManager::PreparePath()
{
	guard(ASceneManager::PreparePath);
	ScenePathSamples.Empty();
	for (INT i = 0; i < SceneActions.Num(); i++)
	{
		UMatAction* A = SceneActions(i);
		if (!A)
			continue;
		A->PathSamples.Empty();
		UMatAction* Prev = GMatineeTools.GetPrevAction(this, A);
		GMatineeTools.GetSamples(this, Prev, &ScenePathSamples);
		GMatineeTools.GetSamples(this, Prev, &A->PathSamples);
		// A speed that is not a positive number, or a quotient that is not
		// finite, leaves the duration as it is.
		if (A->bDurationFromSpeed && std::isfinite(A->MoveSpeed) && A->MoveSpeed > 0.f)
		{
			const FLOAT Duration = A->PathDistance / A->MoveSpeed;
			if (std::isfinite(Duration))
				A->Duration = Duration;
		}
	}
	if (GIsEditor)
		SetSceneStartTime();
	unguard;
}

void ASceneManager::DeletePathSamples()
{
	ScenePathSamples.Empty();
}

/*-----------------------------------------------------------------------------
    Straight handles.
-----------------------------------------------------------------------------*/

void UMatAction::StraightenBezierHandles(ASceneManager* Scene)
{
	guard(UMatAction::StraightenBezierHandles);
	UMatAction* Prev = GMatineeTools.GetPrevAction(Scene, this);
	if (!Prev || Prev == this || !InterpolationPoint || !Prev->InterpolationPoint)
		return;
	const FVector D = Prev->InterpolationPoint->Location - InterpolationPoint->Location;
	const FLOAT Dist = D.Size();
	FVector Dir = D;
	Dir.Normalize();
	InHandle = Dir * (Dist * GPathThird);
	Prev->OutHandle = -Dir * (Dist * GPathThird);
	unguard;
}

void ASceneManager::StraightenBezierHandles()
{
	guard(ASceneManager::StraightenBezierHandles);
	for (INT i = 0; i < SceneActions.Num(); i++)
		if (SceneActions(i))
			SceneActions(i)->StraightenBezierHandles(this);
	unguard;
}

/*-----------------------------------------------------------------------------
    The viewer's place.
-----------------------------------------------------------------------------*/

FVector ASceneManager::GetLocation(TArray<FVector>* Samples, FLOAT ScenePct)
{
	guard(ASceneManager::GetLocation);
	const FLOAT F = GetActionPctFromScenePct(ScenePct);
	const FVector ViewerLocation = Viewer ? FVector(Viewer->Location) : FVector(0.f, 0.f, 0.f);
	if (ViewOrientation.Mode == CAMORIENT_Dolly)
		return ViewOrientation.DollyActor ? ViewOrientation.DollyActor->Location - DollyDelta : ViewerLocation;
	if (!Samples || Samples->Num() == 0)
		return ViewerLocation;
	const INT Last = Samples->Num() - 1;
	const FLOAT X = FLOAT(Last) * F;
	const INT I = appTrunc(X);
	// A fraction past the action's end (up to 100) holds the last point.
	if (I >= Last)
		return (*Samples)(Last);
	if (X == FLOAT(I))
		return (*Samples)(I);
	return (*Samples)(I) + ((*Samples)(I + 1) - (*Samples)(I)) * (X - FLOAT(I));
	unguard;
}
