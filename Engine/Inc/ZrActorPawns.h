// Pawns and vehicles: the pawn, the path-building scout, the vehicle, its
// parts, factories and triggers.
#pragma once

#include "ZrActorCore.h"
#include "ZrActorPlacements.h"

class APawn : public AActor
{
	DECLARE_CLASS(APawn, AActor, CLASS_Config | CLASS_NativeReplication, Engine)
public:
	ZR_DECLARE_REP_LIST
	UBOOL IsNetRelevantFor(APlayerController* RealViewer, AActor* Viewer, FVector SrcLocation) override;
	UBOOL CacheNetRelevancy(UBOOL bIsRelevant, APlayerController* RealViewer, AActor* Viewer);
	void PreNetReceive() override;
	void PostNetReceive() override;
	void PostNetReceiveLocation() override;

public:
	ZR_DECLARE_MEMBERS(ZR_APAWN_MEMBERS)

	APawn() {}
	void CheckForErrors() override;

	APawn* GetAPawn() override { return this; }
	UBOOL ShouldTrace(AActor* SourceActor, DWORD TraceFlags) override;
	// The controller hears of a bump first; the pawn only when it declines.
	void NotifyBump(AActor* Other) override;
	// Keeps the floor normal, then sets the base as any actor does.
	void SetBase(AActor* NewBase, FVector NewFloor = FVector(0, 0, 1), INT bNotifyActor = 1) override;
	UBOOL ShouldUpdateRelativeLocation() override;
	// Zone as actors; physics volume with the pawn's events; head volume.
	void SetZone(UBOOL bTest, UBOOL bForceRefresh) override;

	// Ticking: after the owner and the controller; the simulated copy
	// moves by its velocity; the special tick keeps the weapon, the eye
	// height and the breath timer.
	UBOOL CheckOwnerUpdated() override;
	void TickSimulated(FLOAT DeltaSeconds) override;
	void TickSpecial(FLOAT DeltaSeconds) override;
	UBOOL PlayerControlled() override { return IsLocallyControlled(); }
	// A controller that is a local player controls the pawn.
	UBOOL IsLocallyControlled();
	// A player controller (local or remote) controls the pawn.
	UBOOL IsHumanControlled();
	// The movement animation (ZrPawnAnimation.cpp): channel 0's loop from
	// the physics mode, speed and direction, landing and takeoff, and the
	// upper body turned toward the view.
	void UpdateMovementAnimation(FLOAT DeltaSeconds);
	void UpdateOnGround();
	void UpdateInAir();
	void UpdateSwimming();
	void PlayIdle();
	void PlayRunning();
	void PlayLand();
	// 0 forward, 1 backward, 2 toward the negative Y side, 3 the positive.
	INT Get4WayDirection();
	void UpdateTwistLook(FLOAT DeltaSeconds);
	void SetTwistLook(INT Twist, INT Pitch);
	void ZeroMovementAlpha(INT First, INT End, FLOAT Step);
	void NotifyAnimEnd(INT Channel) override;
	void execGet4WayDirection(FFrame& Stack, void* Result);
	void execSetTwistLook(FFrame& Stack, void* Result);

	// Route search (ZrRouteSearch.cpp, ZrRouteGraph.cpp): the search
	// toward a goal (0: no route), the graph search from an anchor and the
	// detour a neighbour of the anchor may ask for.
	FLOAT findPathToward(AActor* Goal, FVector GoalLocation, PathWeightFunction WeightFunc, FLOAT MaxWeight,
	                     UBOOL bWeightDetours);
	ANavigationPoint* breadthPathTo(PathWeightFunction WeightFunc, ANavigationPoint* Start, INT MoveFlags,
	                                FLOAT* Weight, UBOOL bWeightDetours);
	ANavigationPoint* CheckDetour(ANavigationPoint* Best, ANavigationPoint* Start, UBOOL bWeightDetours);
	// Wall adjustment (ZrWallAdjust.cpp): an adjust point or a jump around
	// the wall the pawn ran into; true when one was picked.
	UBOOL PickWallAdjust(FVector WallHitNormal, AActor* HitActor);
	UBOOL Pick3DWallAdjust(FVector WallHitNormal, AActor* HitActor);

	// Small queries (ZrPawn.cpp).
	UBOOL IsPlayer();
	FLOAT GetMaxSpeed();
	// The pawn's own virtual operations, in their slot order.
	virtual void setMoveTimer(FVector MoveDir);
	virtual UBOOL moveToward(const FVector& Dest, AActor* GoalActor);
	virtual void rotateToward(AActor* Focus, FVector FocalPoint);
	virtual UBOOL ReachedDesiredRotation();
	virtual UBOOL SharingVehicleWith(APawn* Other);
	virtual INT pointReachable(FVector Point, INT bKnowVisible = 0);
	virtual INT actorReachable(AActor* Other, INT bKnowVisible = 0, INT bNoAnchorCheck = 0);
	virtual UBOOL HurtByVolume(AActor* Other);
	virtual void physicsRotation(FLOAT DeltaTime, FVector OldVelocity);
	virtual AVehicle* GetVehicleBase();

	// Steering (ZrPawnSteering.cpp): arrival, the serpentine, the anchor.
	UBOOL ReachedDestination(FVector Dir, AActor* GoalActor);
	void StartNewSerpentine(FVector Dir, FVector Start);
	void ClearSerpentine();
	void SetAnchor(ANavigationPoint* NewAnchor);
	UBOOL ValidAnchor();

	// Reachability (ZrPawnReach.cpp): the simulations push the pawn with
	// test steps and put it back; each answers its reach flags or 0.
	INT Reachable(FVector Dest, AActor* GoalActor);
	INT walkReachable(FVector Dest, INT ReachFlags, AActor* GoalActor);
	INT flyReachable(FVector Dest, INT ReachFlags, AActor* GoalActor);
	INT swimReachable(FVector Dest, INT ReachFlags, AActor* GoalActor);
	INT ladderReachable(FVector Dest, INT ReachFlags, AActor* GoalActor);
	INT jumpReachable(FVector Dest, INT ReachFlags, AActor* GoalActor);
	INT calcMoveFlags();
	// Whether Spec lets this pawn through (size, flags, landing speed).
	UBOOL SpecAdmits(const UReachSpec* Spec);

	// Test steps (ZrPawnTestMoves.cpp), answering an ETestStepResult.
	INT walkMove(FVector Delta, FCheckResult& Hit, AActor* GoalActor, FLOAT Threshold);
	INT flyMove(FVector Delta, AActor* GoalActor, FLOAT Threshold);
	INT swimMove(FVector Delta, AActor* GoalActor, FLOAT Threshold);
	INT HitGoal(AActor* GoalActor);

	// Jumps (ZrPawnJumping.cpp).
	FVector SuggestJumpVelocity(FVector Dest, FLOAT XYSpeed, FLOAT BaseZ);
	UBOOL jumpLanding(FVector TestVelocity, INT bMoveActor);
	INT FindBestJump(FVector Dest);
	INT FindJumpUp(FVector Delta);
	UBOOL DelayScriptReplication(FLOAT T) override;
	FLOAT GetNetPriority(FVector& ViewPos, FVector& ViewDir, AActor* Viewer, FLOAT Time, FLOAT Lag) override;
	FLOAT GetAmbientVolume(FLOAT Attenuation) override;
	// The team overlay in a local player's view (ZrPawnOverlay.cpp).
	// The actor's selection guides, then blue lines to its AI script.
	void RenderEditorSelected(FLevelSceneNode* SceneNode, FRenderInterface* RI, FDynamicActor* FDA) override;
	void PostRender(FLevelSceneNode* SceneNode, FRenderInterface* RI) override;
	// Crouching: the crouched cylinder, the pivot and the events.
	void Crouch(INT bClientSimulation);
	void UnCrouch(INT bClientSimulation);
	void execForceCrouch(FFrame& Stack, void* Result);
	// View, visibility and noise natives (ZrPerception.cpp).
	void execSetViewPitch(FFrame& Stack, void* Result);
	// Whether the pawn has reached an actor (ZrAIControllerNatives.cpp).
	void execReachedDestination(FFrame& Stack, void* Result);

	// Physics (ZrPawnPhysics.cpp and the mode files). startNewPhysics runs
	// the step of the current mode for the rest of a tick.
	void performPhysics(FLOAT DeltaSeconds) override;
	void startNewPhysics(FLOAT DeltaTime, INT Iterations);
	void physWalking(FLOAT DeltaTime, INT Iterations) override;
	void physFalling(FLOAT DeltaTime, INT Iterations) override;
	void physSwimming(FLOAT DeltaTime, INT Iterations);
	// Flying and hovering (ZrPawnFlying.cpp), ladders and spider walking
	// (ZrPawnLadder.cpp).
	void physFlying(FLOAT DeltaTime, INT Iterations) override;
	virtual void physHovering(FLOAT DeltaTime, INT Iterations);
	virtual void physLadder(FLOAT DeltaTime, INT Iterations);
	virtual void physSpider(FLOAT DeltaTime, INT Iterations);
	// Whether a surface lies within 35 units against Dir (then based on it).
	UBOOL checkFloor(FVector Dir, FCheckResult& Hit);
	// A surface to cling to in six directions, else falling.
	UBOOL findNewFloor(FVector OldLocation, FLOAT DeltaTime, FLOAT RemainingTime, INT Iterations);
	// A spider move that hit something: turn onto it or step over it.
	void SpiderstepUp(FVector DesiredDir, FVector Delta, FCheckResult& Hit);
	void processHitWall(FVector HitNormal, AActor* HitActor) override;
	void processLanded(FVector HitNormal, AActor* HitActor, FLOAT RemainingTime, INT Iterations) override;
	void SmoothHitWall(FVector HitNormal, AActor* HitActor) override;
	void stepUp(const FVector& GravDir, const FVector& DesiredDir, const FVector& Delta, FCheckResult& Hit) override;
	FRotator FindSlopeRotation(FVector FloorNormal, FRotator NewRotation) override;
	void calcVelocity(FVector AccelDir, FLOAT DeltaTime, FLOAT MaxSpeed, FLOAT Friction, INT bFluid, INT bBrake,
	                  INT bBuoyant);
	FVector CheckForLedges(FVector AccelDir, FVector Delta, FVector GravDir, INT& bCheckedFall, INT& bMustJump);
	UBOOL CanCrouchWalk(const FVector& StartLocation, const FVector& EndLocation, AActor* HitActor);
	FVector NewFallVelocity(FVector OldVelocity, FVector OldAcceleration, FLOAT TimeTick);
	// Water (ZrPawnSwimming.cpp).
	FVector findWaterLine(FVector InWater, FVector OutOfWater);
	FLOAT Swim(FVector Delta, FCheckResult& Hit);
	void startSwimming(FVector OldLocation, FVector OldVelocity, FLOAT TimeTick, FLOAT RemainingTime, INT Iterations);
};

class ASVehicleFactory : public AActor
{
	DECLARE_CLASS(ASVehicleFactory, AActor, 0, Engine)
public:
	ASVehicleFactory() {}
	INT AddMyMarker(AActor* S) override;
};

class AScout : public APawn
{
	DECLARE_CLASS(AScout, APawn, CLASS_Config, Engine)

public:
	ZR_DECLARE_MEMBERS(ZR_ASCOUT_MEMBERS)
	AScout() {}
	// The path builder's probe is hurt by nothing.
	UBOOL HurtByVolume(AActor* /*Other*/) override { return 0; }
	// Puts the scout at Start and lets it down onto a floor it can stand
	// on (at most ten looks of 100 units, sliding down steep slopes); false
	// when it does not fit at Start or finds no floor.
	UBOOL findStart(FVector Start);
	// The abilities and speeds of a standard walker (ZrReachSpec.cpp).
	void InitForPathing();
};

class ASVehicleTrigger : public ATriggers
{
	DECLARE_CLASS(ASVehicleTrigger, ATriggers, 0, Engine)
public:
	ASVehicleTrigger() {}
	INT ReachedBy(APawn* P, const FVector& TestPosition) override;
};

class AVehicle : public APawn
{
	DECLARE_CLASS(AVehicle, APawn, CLASS_Config | CLASS_NativeReplication, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AVEHICLE_MEMBERS)
	ZR_DECLARE_REP_LIST
	UBOOL IsNetRelevantFor(APlayerController* RealViewer, AActor* Viewer, FVector SrcLocation) override;

public:
	AVehicle() {}
	// The entry point: Location + EntryPosition (a plain sum, not rotated).
	FVector GetDestination(AController* Asker) override;

	// Replication hooks: the team, driving and wheel-scale announcements.
	void PreNetReceive() override;
	void PostNetReceive() override;
	// The stall rule above the level's StallZ, then the pawn's physics.
	void performPhysics(FLOAT DeltaSeconds) override;
	// AI driving through SteerInput, ThrottleInput and VerticalInput
	// (AI/ZrVehicleSteering.cpp).
	void setMoveTimer(FVector MoveDir) override;
	UBOOL moveToward(const FVector& Dest, AActor* GoalActor) override;
	void rotateToward(AActor* Focus, FVector FocalPoint) override;
	virtual UBOOL IsStuck();
	void SteerVehicle(FVector Direction);
	// The team overlay in a local player's view: health bar, team icon,
	// the occupant's name, or the locked icon (Render/ZrPawnOverlay.cpp).
	void PostRender(FLevelSceneNode* SceneNode, FRenderInterface* RI) override;
};

// WheelsScale between a vehicle's PreNetReceive and PostNetReceive.
extern FLOAT GSavedWheelsScale;

class AVehiclePart : public AActor
{
	DECLARE_CLASS(AVehiclePart, AActor, 0, Engine)
public:
	AVehiclePart() {}
};
