// The controllers: the controller, its AI and player kinds, the camera,
// and the player controller's companion objects (input, cheats, admin).
#pragma once

#include "ZrActorCore.h"

class AController : public AActor
{
	DECLARE_CLASS(AController, AActor, CLASS_Config | CLASS_NativeReplication, Engine)
public:
	ZR_DECLARE_REP_LIST

public:
	ZR_DECLARE_MEMBERS(ZR_ACONTROLLER_MEMBERS)

	AController() {}

	// Numbers the controller from the level's running count (ZrController.cpp).
	void Spawned() override;

	// Animation waits of the controller's state code watch its pawn's mesh
	// (ZrActorState.cpp).
	void StartAnimPoll() override;
	UBOOL CheckAnimFinished(INT Channel) override;

	// Whether this controller is a player on this machine.
	virtual UBOOL LocalPlayerController() { return 0; }
	// Whether a sound of Maker with Radius is heard at HearLocation
	// (ZrSoundNatives.cpp).
	UBOOL CanHearSound(FVector HearLocation, AActor* Maker, FLOAT Radius);
	// An AI controller hears through AIHearSound, a player through
	// ClientHearSound.
	virtual void CheckHearSound(AActor* Maker, INT Id, USound* Sound, FVector Parameters, FLOAT Radius,
	                            UBOOL Attenuate);
	// The pawn, or the controller itself without one (ZrController.cpp).
	virtual AActor* GetViewTarget();
	// The controller's answers to the pawn's physics: whether a walking
	// pawn is held back at ledges, whether a move ends at a ledge, how a
	// falling pawn steers.
	virtual UBOOL WantsLedgeCheck();
	virtual UBOOL StopAtLedge();
	virtual void AirSteering(FLOAT /*DeltaTime*/) {}
	// Wall adjustment hooks: nothing for a plain controller (the AI's own
	// come with route following).
	virtual void AdjustFromWall(FVector /*HitNormal*/, AActor* /*HitActor*/) {}
	virtual void SetAdjustLocation(FVector /*NewLocation*/) {}
	// Whether an end anchor that only sees Goal will do (ZrRouteFollow.cpp).
	virtual UBOOL AcceptNearbyPath(AActor* /*Goal*/) { return 0; }

	// Routes (ZrRouteSearch.cpp, ZrRouteFollow.cpp, ZrPathNatives.cpp).
	// SetRouteCache fills RouteCache, RouteGoal and RouteDistance from the
	// search's back-links; 0 when the route was too long to walk (the
	// search then counts as failed). SetPath picks the next actor to move
	// toward, HandleSpecial lets a node ask for a detour to an actor first.
	UBOOL SetRouteCache(ANavigationPoint* EndPath, FLOAT StartDist, FLOAT EndDist);
	AActor* SetPath(INT bInitialPath);
	AActor* HandleSpecial(AActor* BestPath);
	// Steers the pawn's acceleration out of the AvoidSpots it stands in.
	void CheckFears();
	// The common body of the path natives: a search toward Goal (or
	// Point), then SetPath.
	AActor* FindPath(FVector Point, AActor* Goal, UBOOL bWeightDetours);
	// The latent action of the state frame (0 without one).
	INT GetLatentAction() const;

	// The latent moves (ZrLatentMove.cpp): the set-up of MoveTo and
	// MoveToward and the polls, one tick each.
	void StartMoveTo(FVector TargetPoint, AActor* FacingActor, UBOOL bWalk);
	void StartMoveToward(AActor* TargetActor, AActor* FacingActor, FLOAT OffsetOverride, UBOOL bMayStrafe, UBOOL bWalk);
	void PollMoveTo();
	void PollMoveToward();

	// Script natives.
	void execMoveTo(FFrame& Stack, void* Result);
	void execPollMoveTo(FFrame& Stack, void* Result);
	void execMoveToward(FFrame& Stack, void* Result);
	void execPollMoveToward(FFrame& Stack, void* Result);
	void execFinishRotation(FFrame& Stack, void* Result);
	void execPollFinishRotation(FFrame& Stack, void* Result);
	void execFindPathTo(FFrame& Stack, void* Result);
	void execFindPathToward(FFrame& Stack, void* Result);
	void execFindPathToIntercept(FFrame& Stack, void* Result);
	void execFindPathTowardNearest(FFrame& Stack, void* Result);
	void execFindRandomDest(FFrame& Stack, void* Result);
	void execFindBestInventoryPath(FFrame& Stack, void* Result);
	void execFindBestSuperPickup(FFrame& Stack, void* Result);
	void execCanMakePathTo(FFrame& Stack, void* Result);
	void execEndClimbLadder(FFrame& Stack, void* Result);
	void execInLatentExecution(FFrame& Stack, void* Result);

	// Controller ticking (ZrControllerTick.cpp): the staggered enemy check,
	// the delayed warning, ShowSelf, turning the pawn toward the focus, the
	// monitored pawn. Replaces the actor tick entirely; always 1.
	UBOOL Tick(FLOAT DeltaSeconds, ELevelTick TickType) override;

	// Perception (ZrPerception.cpp).
	UBOOL SeePawn(APawn* Other, UBOOL bMaySkip);
	UBOOL LineOfSightTo(AActor* Other, UBOOL bAlternate = 0);
	void ShowSelf();
	void CheckEnemyVisible();
	UBOOL CanHear(FVector NoiseLoc, FLOAT Loudness, AActor* NoiseMaker);
	AActor* PickTarget(FLOAT& BestAim, FLOAT& BestDist, FVector FireDir, FVector ProjStart, FLOAT MaxRange);
	AActor* PickAnyTarget(FLOAT& BestAim, FLOAT& BestDist, FVector FireDir, FVector ProjStart);
	void execCanSee(FFrame& Stack, void* Result);
	void execLineOfSightTo(FFrame& Stack, void* Result);
	void execPickTarget(FFrame& Stack, void* Result);
	void execPickAnyTarget(FFrame& Stack, void* Result);
	// Controller bookkeeping natives (ZrAIControllerNatives.cpp): the
	// landing wait (poll 528), the end of a sleep, the controller list.
	void execWaitForLanding(FFrame& Stack, void* Result);
	void execPollWaitForLanding(FFrame& Stack, void* Result);
	void execStopWaiting(FFrame& Stack, void* Result);
	void execAddController(FFrame& Stack, void* Result);
	void execRemoveController(FFrame& Stack, void* Result);
	// Movement tests for script (ZrAIControllerNatives.cpp): wall
	// adjustment, the jump toward Destination, reachability with its
	// one-entry failure cache.
	void execPickWallAdjust(FFrame& Stack, void* Result);
	void execEAdjustJump(FFrame& Stack, void* Result);
	void execactorReachable(FFrame& Stack, void* Result);
	void execpointReachable(FFrame& Stack, void* Result);
};

class AAIController : public AController
{
	DECLARE_CLASS(AAIController, AController, CLASS_Config, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AAICONTROLLER_MEMBERS)
	AAIController() {}
	// Wall hits, adjust points and nearby end anchors (ZrRouteFollow.cpp).
	UBOOL AcceptNearbyPath(AActor* Goal) override;
	void AdjustFromWall(FVector HitNormal, AActor* HitActor) override;
	void SetAdjustLocation(FVector NewLocation) override;
	// The latent wait until the enemy is in sight (poll 511).
	void execWaitToSeeEnemy(FFrame& Stack, void* Result);
	void execPollWaitToSeeEnemy(FFrame& Stack, void* Result);
	// Steers a falling pawn against its air-steering velocity (skilled
	// bots with bAirSteering only).
	void AirSteering(FLOAT DeltaTime) override;
};

class APlayerController : public AController
{
	DECLARE_CLASS(APlayerController, AController, CLASS_Config | CLASS_NativeReplication, Engine)
public:
	ZR_DECLARE_REP_LIST
	UBOOL IsNetRelevantFor(APlayerController* RealViewer, AActor* Viewer, FVector SrcLocation) override;

public:
	ZR_DECLARE_MEMBERS(ZR_APLAYERCONTROLLER_MEMBERS)

	APlayerController() {}

	APlayerController* GetAPlayerController() override { return this; }
	// A player controller whose player is a viewport plays on this machine.
	UBOOL LocalPlayerController() override;
	// The followed controller's view, else a live view target, else the
	// pawn, else the controller itself.
	AActor* GetViewTarget() override;
	void CheckHearSound(AActor* Maker, INT Id, USound* Sound, FVector Parameters, FLOAT Radius,
	                    UBOOL Attenuate) override;
	// Plays a heard sound on this machine's audio device (local players
	// only); the server sends it to a remote player.
	void ClientHearSound(AActor* Maker, INT Id, USound* Sound, FVector SoundLocation, FVector Parameters,
	                     UBOOL Attenuate);
	void execClientHearSound(FFrame& Stack, void* Result);
	// A walking or crouched player's pawn is held back at ledges; a player
	// never stops a move at a ledge.
	UBOOL WantsLedgeCheck() override;
	UBOOL StopAtLedge() override { return 0; }
	// Clears the companion objects and leaves them to garbage collection.
	void CleanupSubObjects() override;

	// Binds a player (a viewport or a connection) to this controller.
	void SetPlayer(UPlayer* InPlayer);

	// The player controller's own tick (ZrControllerTick.cpp): input and
	// PlayerTick of local players, the idle kick of remote ones.
	UBOOL Tick(FLOAT DeltaSeconds, ELevelTick TickType) override;
	// An editor view actor whose show flags exclude players (none are
	// built: no).
	virtual UBOOL IsEditorViewActor() { return 0; }
	// Whether a demo is playing back into this level.
	UBOOL IsDemoPlayback();

	// The controller's pass after the scene: draws the names the overlays
	// queued on the scene node's canvas and empties the queue
	// (ZrPlayerControllerNatives.cpp). The actor's slot keeps its name.
	using AActor::PostRender;
	virtual void PostRender(FSceneNode* SceneNode);
	// Queues a name for PostRender; false (nothing queued) once
	// MAX_QUEUED_PLAYER_NAMES wait, as when no controller pass drains them.
	UBOOL QueuePlayerName(const FPlayerNameInfo& Name);

	// The server's rule on the time a client's move claims: false refuses
	// the move (ZrPlayerControllerNatives.cpp).
	UBOOL CheckSpeedHack(FLOAT DeltaTime);
	// Sets the view target and the followed controller, then repairs them.
	void SetViewTarget(AActor* NewViewTarget);
	// The view pitch that follows stairs ahead of a walking pawn.
	INT FindStairRotation(FLOAT DeltaTime);
	// Script natives (ZrPlayerControllerNatives.cpp).
	void execCheckSpeedHack(FFrame& Stack, void* Result);
	void execSetNetSpeed(FFrame& Stack, void* Result);
	void execGetDefaultURL(FFrame& Stack, void* Result);
	void execGetEntryLevel(FFrame& Stack, void* Result);
	void execSetViewTarget(FFrame& Stack, void* Result);
	void execResetKeyboard(FFrame& Stack, void* Result);
	void execResetInput(FFrame& Stack, void* Result);
	void execConsoleCommand(FFrame& Stack, void* Result);
	void execFindStairRotation(FFrame& Stack, void* Result);
	// Travel, addresses and the clipboard (ZrActorNativesTravel.cpp).
	void execClientTravel(FFrame& Stack, void* Result);
	void execGetPlayerNetworkAddress(FFrame& Stack, void* Result);
	void execGetServerNetworkAddress(FFrame& Stack, void* Result);
	void execCopyToClipboard(FFrame& Stack, void* Result);
	void execPasteFromClipboard(FFrame& Stack, void* Result);
	void execGetURLProtocol(FFrame& Stack, void* Result);
};

class ACamera : public APlayerController
{
	DECLARE_CLASS(ACamera, APlayerController, CLASS_Config, Engine)
public:
	ACamera() {}
	// The actor's info, then in the orthographic views a direction arrow.
	void RenderEditorInfo(FLevelSceneNode* SceneNode, FRenderInterface* RI, FDynamicActor* FDA) override;
	// A selected camera draws nothing.
	void RenderEditorSelected(FLevelSceneNode*, FRenderInterface*, FDynamicActor*) override {}
};

class UAdminBase : public UObject
{
	DECLARE_CLASS(UAdminBase, UObject, 0, Engine)
public:
	UAdminBase() {}
};

class UCheatManager : public UObject
{
	DECLARE_CLASS(UCheatManager, UObject, 0, Engine)
public:
	UCheatManager() {}
};

class UPlayerInput : public UObject
{
	DECLARE_CLASS(UPlayerInput, UObject, CLASS_Config | CLASS_Transient, Engine)
public:
	UPlayerInput() {}
};
