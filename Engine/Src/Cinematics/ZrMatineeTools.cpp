// The matinee tools: the ring of a scene's actions, lookups, orientation
// names, the editor's selection and icons. Sampling a move is
// ZrSceneManagerPath.cpp.
#include "ZrMatineeTools.h"
#include "Engine.h"

// Keeps the chosen scene, action and sub-action, and answers questions about a scene's list of
// actions. The SetCurrent that takes a name searches the level and hands a match to the one that
// takes a scene, which sets all three choices and then notifies the engine. The next and previous
// lookups treat SceneActions as a ring and rely on GetActionIdx. Init stands apart: it fills the
// icon fields with textures that must already be loaded.
FMatineeTools GMatineeTools;

namespace
{
// The code an editor host hears when the matinee selection changes.
constexpr DWORD GMatineeSelectionCallback = 55;
constexpr DWORD GMatineeSelectionParam = 1024;
} // namespace

void FMatineeTools::Init()
{
	guard(FMatineeTools::Init);
	const struct
	{
		UTexture** Field;
		const ANSICHAR* FieldName;
		const TCHAR* Texture;
	} Icons[] = {
	    {&IntPoint, "IntPoint", TEXT("Engine.S_MatineeIP")},
	    {&IntPointSel, "IntPointSel", TEXT("Engine.S_MatineeIPSel")},
	    {&TimeMarker, "TimeMarker", TEXT("Engine.S_MatineeTimeMarker")},
	    {&ActionCamMove, "ActionCamMove", TEXT("Engine.S_ActionCamMove")},
	    {&ActionCamPause, "ActionCamPause", TEXT("Engine.S_ActionCamPause")},
	    {&PathLinear, "PathLinear", TEXT("Engine.S_PathLinear")},
	    {&PathBezier, "PathBezier", TEXT("Engine.S_PathBezier")},
	    {&BezierHandle, "BezierHandle", TEXT("Engine.S_BezierHandle")},
	    {&SubActionIndicator, "SubActionIndicator", TEXT("Engine.SubActionIndicator")},
	};
	for (const auto& Icon : Icons)
	{
		*Icon.Field = static_cast<UTexture*>(
		    UObject::StaticFindObject(UTexture::StaticClass(), reinterpret_cast<UObject*>(ANY_PACKAGE), Icon.Texture));
		// Fails under the name of the field, so the report shows which icon was not found.
		if (!*Icon.Field)
			appFailAssert(Icon.FieldName, "ZrMatineeTools", __LINE__);
	}
	unguard;
}

ASceneManager* FMatineeTools::SetCurrent(UEngine* InEngine, ULevel* Level, FString Name)
{
	guard(FMatineeTools::SetCurrent);
	SelectedScene = nullptr;
	if (!Level)
		return nullptr;
	for (INT i = 0; i < Level->Actors.Num(); i++)
	{
		ASceneManager* Scene = Cast<ASceneManager>(Level->Actors(i));
		// Tags are compared without regard to case, and the first match in actor order wins.
		if (Scene && appStricmp(*Scene->Tag, *Name) == 0)
			return SetCurrent(InEngine, Level, Scene);
	}
	return nullptr;
	unguard;
}

ASceneManager* FMatineeTools::SetCurrent(UEngine* InEngine, ULevel* /*Level*/, ASceneManager* Scene)
{
	guard(FMatineeTools::SetCurrent);
	SelectedScene = Scene;
	// Cleared first, so a scene without actions does not keep choices from the scene before it.
	SelectedAction = nullptr;
	SelectedSubAction = nullptr;
	if (Scene && Scene->SceneActions.Num())
	{
		SelectedAction = Scene->SceneActions(0);
		if (SelectedAction && SelectedAction->SubActionList.Num())
			SelectedSubAction = SelectedAction->SubActionList(0);
	}
	// Sent last, so a host that reads the selection during the call sees the new one.
	if (InEngine)
		InEngine->EdCallback(GMatineeSelectionCallback, 1, GMatineeSelectionParam);
	return SelectedScene;
	unguard;
}

INT FMatineeTools::GetActionIdx(ASceneManager* Scene, UMatAction* Action)
{
	if (!Scene)
		return INDEX_NONE;
	return Scene->SceneActions.FindItemIndex(Action);
}

INT FMatineeTools::GetSubActionIdx(UMatSubAction* SubAction)
{
	if (!SelectedAction)
		return INDEX_NONE;
	// Searches the selected action only; a sub-action of another action gives INDEX_NONE.
	return SelectedAction->SubActionList.FindItemIndex(SubAction);
}

INT FMatineeTools::GetPathStyle(UMatAction* Action)
{
	UActionMoveCamera* Move = Cast<UActionMoveCamera>(Action);
	// An action that is no camera move gives 0, the same as a move whose style is 0.
	return Move ? Move->PathStyle : 0;
}

UMatAction* FMatineeTools::GetNextAction(ASceneManager* Scene, UMatAction* Action)
{
	guard(FMatineeTools::GetNextAction);
	if (!Scene || !Scene->SceneActions.Num())
		return nullptr;
	const INT i = GetActionIdx(Scene, Action);
	// The last action and one not in the scene both lead to the first: of three actions, index 2
	// is followed by 0.
	if (i != INDEX_NONE && i < Scene->SceneActions.Num() - 1)
		return Scene->SceneActions(i + 1);
	return Scene->SceneActions(0);
	unguard;
}

UMatAction* FMatineeTools::GetPrevAction(ASceneManager* Scene, UMatAction* Action)
{
	guard(FMatineeTools::GetPrevAction);
	if (!Scene || !Scene->SceneActions.Num())
		return nullptr;
	const INT i = GetActionIdx(Scene, Action);
	// Index 0 and INDEX_NONE both fall through to the last action.
	if (i > 0)
		return Scene->SceneActions(i - 1);
	return Scene->SceneActions.Last();
	unguard;
}

UMatAction* FMatineeTools::GetNextMovementAction(ASceneManager* Scene, UMatAction* Action)
{
	guard(FMatineeTools::GetNextMovementAction);
	if (!Scene)
		return nullptr;
	// One full turn of the ring at most.
	UMatAction* At = Action;
	// The search begins after Action and its last step comes back to it, so a scene's only camera
	// move is its own successor.
	for (INT Step = 0; Step < Scene->SceneActions.Num(); Step++)
	{
		At = GetNextAction(Scene, At);
		if (At && At->IsA(UActionMoveCamera::StaticClass()))
			return At;
	}
	return nullptr;
	unguard;
}

UMatAction* FMatineeTools::GetActionFromIP(ASceneManager* Scene, AInterpolationPoint* Point)
{
	guard(FMatineeTools::GetActionFromIP);
	if (!Scene)
		return nullptr;
	for (INT i = 0; i < Scene->SceneActions.Num(); i++)
		if (Scene->SceneActions(i) && Scene->SceneActions(i)->InterpolationPoint == Point)
			return Scene->SceneActions(i);
	return nullptr;
	unguard;
}

FString FMatineeTools::GetOrientationDesc(INT Mode)
{
	switch (Mode)
	{
	case CAMORIENT_LookAtActor:
		return TEXT("Look at Actor");
	case CAMORIENT_FacePath:
		return TEXT("Face Path");
	case CAMORIENT_Interpolate:
		return TEXT("Interpolation");
	case CAMORIENT_Dolly:
		return TEXT("Dolly");
	default:
		return TEXT("None");
	}
}
