// The cinematic classes: registration, the scene manager's defaults, the
// load and map-check hooks, and the status step every sub-action begins
// its update with.
#include "Engine.h"
#include "ZrCinematicsPrivate.h"
#include "ZrMatineeTools.h"

// Registers the cinematic classes and holds the hooks that keep a scene's sampled path current.
// Play start and an edit of the manager prepare its own path, while edits of actions, sub-actions
// and interpolation points prepare that of the scene selected in GMatineeTools. The status that
// UMatSubAction::Update moves is what IsRunning reads, and playback stops updating a sub-action
// once it has expired.
IMPLEMENT_CLASS(ASceneManager)
IMPLEMENT_CLASS(UMatObject)
IMPLEMENT_CLASS(UMeshObject)
IMPLEMENT_CLASS(UMatAction)
IMPLEMENT_CLASS(UActionMoveCamera)
IMPLEMENT_CLASS(UActionPause)
IMPLEMENT_CLASS(AMatDemoActor)
IMPLEMENT_CLASS(UMatSubAction)
IMPLEMENT_CLASS(USubActionFade)
IMPLEMENT_CLASS(USubActionTrigger)
IMPLEMENT_CLASS(USubActionFOV)
IMPLEMENT_CLASS(USubActionCameraShake)
IMPLEMENT_CLASS(USubActionOrientation)
IMPLEMENT_CLASS(USubActionGameSpeed)
IMPLEMENT_CLASS(USubActionSceneSpeed)
IMPLEMENT_CLASS(USubActionSubTitle)
IMPLEMENT_CLASS(ALookTarget)
IMPLEMENT_CLASS(ASceneSubtitles)
IMPLEMENT_CLASS(USpline)

namespace
{
// The values a new scene manager gives its records: face the path, no
// actors, no ease, no turn flags, no source sub-action. The ease window
// and start rotation keep what the defaults made them.
void ResetSceneOrientation(FOrientation& O)
{
	O.Mode = CAMORIENT_FacePath;
	O.LookAtActor = nullptr;
	O.DollyActor = nullptr;
	O.EaseInTime = 0.f;
	O.bOtherWayPitch = 0;
	O.bOtherWayYaw = 0;
	O.bOtherWayRoll = 0;
	O.SourceSubAction = nullptr;
}

// Objects already warned about a duration that counts as 0, by index.
TArray<INT>& WarnedDurationOwners()
{
	static TArray<INT> Owners;
	return Owners;
}
} // namespace

// Passes finite times of 0 or more through; negative, infinite and NaN ones become 0. An owner is
// warned about once, so -2 asked for every tick logs one line; a null Owner gets 0 silently.
FLOAT appSceneSeconds(UObject* Owner, FLOAT Seconds)
{
	if (std::isfinite(Seconds) && Seconds >= 0.f)
		return Seconds;
	if (Owner && WarnedDurationOwners().FindItemIndex(Owner->GetIndex()) == INDEX_NONE)
	{
		WarnedDurationOwners().AddItem(Owner->GetIndex());
		GLog->Logf(NAME_Warning, TEXT("Matinee WARNING : %s : time %f counts as 0"), *Owner->GetFullName(), Seconds);
	}
	return 0.f;
}

/*-----------------------------------------------------------------------------
    ASceneManager.
-----------------------------------------------------------------------------*/

ASceneManager::ASceneManager()
{
	ResetSceneOrientation(ViewOrientation);
	ResetSceneOrientation(EditorOrientation);
	// A finished ease with a blend of 1 makes GetRotation return the full target.
	// ChangeOrientation leaves the blend alone when it switches at once, so without this 1 a first
	// switch would not reach its target.
	bEaseDone = 1;
	EaseBlend = 1.f;
}

void ASceneManager::PostBeginPlay()
{
	guard(ASceneManager::PostBeginPlay);
	Super::PostBeginPlay();
	PreparePath();
	unguard;
}

void ASceneManager::PostEditChange()
{
	guard(ASceneManager::PostEditChange);
	Super::PostEditChange();
	PreparePath();
	unguard;
}

void ASceneManager::CheckForErrors()
{
	guard(ASceneManager::CheckForErrors);
	for (INT i = 0; i < SceneActions.Num(); i++)
		if (SceneActions(i) && !SceneActions(i)->InterpolationPoint)
			GWarn->MapCheck_Add(0, this, TEXT("Action found with NULL InterpolationPoint"));
	unguard;
}

/*-----------------------------------------------------------------------------
    Load hooks.
-----------------------------------------------------------------------------*/

void UMatAction::PostLoad()
{
	guard(UMatAction::PostLoad);
	Super::PostLoad();
	// GetSamples skips a move whose point is null, so the action then has no samples and
	// GetLocation keeps the viewer where it is.
	if (InterpolationPoint && InterpolationPoint->bDeleteMe)
		InterpolationPoint = nullptr;
	unguard;
}

void USubActionOrientation::PostLoad()
{
	guard(USubActionOrientation::PostLoad);
	Super::PostLoad();
	// With no actor to look at, GetRotation keeps the rotation it was given.
	if (Orientation.LookAtActor && Orientation.LookAtActor->bDeleteMe)
		Orientation.LookAtActor = nullptr;
	unguard;
}

/*-----------------------------------------------------------------------------
    UMatSubAction.
-----------------------------------------------------------------------------*/

UBOOL UMatSubAction::Update(FLOAT ScenePct, ASceneManager* /*Scene*/)
{
	guard(UMatSubAction::Update);
	// Ending lasts one update, which still returns 1; the next expires the sub-action and returns
	// 0. With a window of 0.2 to 0.5, fractions 0.3, 0.6 and 0.7 give Running, Ending and Expired.
	if (Status == SASTATUS_Ending)
	{
		Status = SASTATUS_Expired;
		return 0;
	}
	// The end is tested first, so a tick that jumps the whole window, say from 0.1 to 0.6, still
	// gets its one Ending update.
	if (ScenePct > EndPct)
		Status = SASTATUS_Ending;
	else if (ScenePct > StartPct)
		Status = SASTATUS_Running;
	return 1;
	unguard;
}

UBOOL UMatSubAction::IsRunning()
{
	return Status == SASTATUS_Running || Status == SASTATUS_Ending;
}

// In the editor GetRotation itself picks the last orientation that has started, so none counts as
// running there.
UBOOL USubActionOrientation::IsRunning()
{
	return !GIsEditor && Super::IsRunning();
}

FString UMatSubAction::GetStatusDesc()
{
	switch (Status)
	{
	case SASTATUS_Waiting:
		return TEXT("SASTATUS_Waiting");
	case SASTATUS_Running:
		return TEXT("SASTATUS_Running");
	case SASTATUS_Ending:
		return TEXT("SASTATUS_Ending");
	case SASTATUS_Expired:
		return TEXT("SASTATUS_Expired");
	default:
		return TEXT("Unknown");
	}
}

FString UMatSubAction::GetStatString()
{
	guard(UMatSubAction::GetStatString);
	return FString::Printf(TEXT("TYPE : %s, Status : %s, Delay : %1.1f, Duration : %1.1f"), *TypeLabel,
	                       *GetStatusDesc(), Delay, Duration);
	unguard;
}

/*-----------------------------------------------------------------------------
    Edit hooks: the selected scene's path follows every edit.
-----------------------------------------------------------------------------*/

void appPrepareSelectedScenePath()
{
	if (GMatineeTools.SelectedScene)
		GMatineeTools.SelectedScene->PreparePath();
}

// Preparing the path can overwrite an edited Duration: with bDurationFromSpeed set, a distance of
// 600 at speed 200 gives 3.
void UMatAction::PostEditChange()
{
	guard(UMatAction::PostEditChange);
	Super::PostEditChange();
	appPrepareSelectedScenePath();
	unguard;
}

void UMatSubAction::PostEditChange()
{
	guard(UMatSubAction::PostEditChange);
	Super::PostEditChange();
	appPrepareSelectedScenePath();
	unguard;
}

// A point can end one move and begin the next, so the whole path is sampled again.
void AInterpolationPoint::PostEditChange()
{
	guard(AInterpolationPoint::PostEditChange);
	Super::PostEditChange();
	appPrepareSelectedScenePath();
	unguard;
}

void AInterpolationPoint::PostEditMove()
{
	guard(AInterpolationPoint::PostEditMove);
	ASceneManager* Scene = GMatineeTools.SelectedScene;
	if (!Scene)
		return;
	Scene->PreparePath();
	if (UMatAction* Action = GMatineeTools.GetActionFromIP(Scene, this))
		Action->PostEditChange();
	unguard;
}
