// The matinee tools: one object for the whole program, GMatineeTools. It
// steps through a scene's actions as a ring, finds actions by index and by
// interpolation point, names the orientation modes and samples the moves of
// camera paths; for an editor host it keeps the icon textures, the scene,
// action and sub-action selected for editing and the scene preview's
// actors. The game selects nothing: SelectedScene stays null there.
#pragma once

#include "ZrSceneManager.h"

class UEngine;
class ULevel;
class UTexture;
class UMesh;

// One animation entry of a previewed pawn.
struct FPreviewAction
{
	FLOAT StartPct;
	FName AnimName;
	FLOAT AnimRate;
	FLOAT StartFrame;
};
ZR_DECLARE_RELOCATABLE(FPreviewAction)

// One previewed pawn: the pawn, the actor shown in its place (null when
// spawning failed), the pawn's mesh and both actors' indices in the level's
// actor list when the preview was built, and the pawn's animation entries.
struct FPreviewCastActor
{
	APawn* CastPawn = nullptr;
	AActor* PreviewActor = nullptr;
	UMesh* CastMesh = nullptr;
	INT CastPawnIndex = -1;
	INT PreviewActorIndex = -1;
	TArray<FPreviewAction> Actions;
};
ZR_DECLARE_RELOCATABLE(FPreviewCastActor)

class FMatineeTools
{
public:
	// Editor icons (set by Init).
	UTexture* IntPoint = nullptr;
	UTexture* IntPointSel = nullptr;
	UTexture* TimeMarker = nullptr;
	UTexture* ActionCamMove = nullptr;
	UTexture* ActionCamPause = nullptr;
	UTexture* PathLinear = nullptr;
	UTexture* PathBezier = nullptr;
	UTexture* BezierHandle = nullptr;
	UTexture* SubActionIndicator = nullptr;
	// The scene whose preview actors PreviewCastActors holds.
	ASceneManager* PreviewScene = nullptr;
	TArray<FPreviewCastActor> PreviewCastActors;
	// The editing selection; the edit hooks prepare SelectedScene's path.
	ASceneManager* SelectedScene = nullptr;
	UMatAction* SelectedAction = nullptr;
	UMatSubAction* SelectedSubAction = nullptr;
	// Scenes started and not yet ended.
	INT PlayingSceneCount = 0;

	FMatineeTools() {}
	virtual ~FMatineeTools() {}

	// Finds the nine icon textures among the loaded objects; a missing one
	// is a fatal assertion naming its field. An editor host's step: neither
	// the game nor the content tools call it.
	void Init();

	// Selects the first scene of the level tagged Name (any case); null and
	// nothing else changed when none is.
	ASceneManager* SetCurrent(UEngine* InEngine, ULevel* Level, FString Name);
	// Selects Scene, its first action and that action's first sub-action,
	// and tells the engine.
	ASceneManager* SetCurrent(UEngine* InEngine, ULevel* Level, ASceneManager* Scene);

	// The first index of Action in the scene's actions, -1 when absent or
	// without a scene.
	INT GetActionIdx(ASceneManager* Scene, UMatAction* Action);
	// The index of SubAction in the selected action's list, -1 when absent.
	INT GetSubActionIdx(UMatSubAction* SubAction);
	// 0 for a pause; a move-camera action's PathStyle; 0 for anything else.
	INT GetPathStyle(UMatAction* Action);
	// Appends the points of the move from From's point to the next action's
	// point and stores its length on that action.
	void GetSamples(ASceneManager* Scene, UMatAction* From, TArray<FVector>* Out);
	// The ring: the action after and before Action (the first after the
	// last and after an unlisted action, the last before the first and
	// before an unlisted action); null without a scene or actions.
	UMatAction* GetNextAction(ASceneManager* Scene, UMatAction* Action);
	UMatAction* GetPrevAction(ASceneManager* Scene, UMatAction* Action);
	// The next move-camera action walking forward from Action; null after
	// one full turn without one.
	UMatAction* GetNextMovementAction(ASceneManager* Scene, UMatAction* Action);
	// The first action that moves to Point, or null.
	UMatAction* GetActionFromIP(ASceneManager* Scene, AInterpolationPoint* Point);
	// "None", "Look at Actor", "Face Path", "Interpolation", "Dolly".
	FString GetOrientationDesc(INT Mode);
};

extern FMatineeTools GMatineeTools;
