// The actor classes: AActor, the native base of everything placed in a
// level, and the native classes derived from it, with the few other
// classes of the same registration (game profile, log entry, reach spec,
// the controller's companion objects...). Their fields come from the member
// tables in ZrActorTables.h.
#pragma once

#include "Core.h"
#include "ZrActorTables.h"
#include "ZrActorRecords.h"

#include "ZrMemberTable.h"

/*-----------------------------------------------------------------------------
    Members whose memory is filled before the constructor runs.
-----------------------------------------------------------------------------*/

// An object's memory holds its class defaults (or loaded values) before its
// constructor runs, so members must not initialise themselves: these
// wrappers construct their value type without touching it.
template <class T> struct TNoInit : public T
{
	TNoInit() : T(E_NoInit) {}
	TNoInit(const T& V) : T(V) {}
	TNoInit& operator=(const T& V)
	{
		T::operator=(V);
		return *this;
	}
};
typedef TNoInit<FName> FNameNoInit;
typedef TNoInit<FVector> FVectorNoInit;
typedef TNoInit<FRotator> FRotatorNoInit;
typedef TNoInit<FMatrix> FMatrixNoInit;
typedef TNoInit<FScale> FScaleNoInit;
typedef TNoInit<FBox> FBoxNoInit;
typedef TNoInit<FCoords> FCoordsNoInit;

/*-----------------------------------------------------------------------------
    Declarations.
-----------------------------------------------------------------------------*/

class AAIController;
class AAIMarker;
class AAIScript;
class AActor;
class AAmbientSound;
class AAmmo;
class AAmmunition;
class AAnnouncerVoice;
class AAntiPortalActor;
class AAutoDoor;
class AAutoLadder;
class AAvoidMarker;
class ABlockingVolume;
class ABrush;
class ACamera;
class AClipMarker;
class AController;
class ADamageType;
class ADecoration;
class ADecorationList;
class ADecoVolumeObject;
class ADefaultPhysicsVolume;
class ADoor;
class AFlyingPathNode;
class AGameInfo;
class AGameReplicationInfo;
class AHUD;
class ASceneSubtitles;
class AInfo;
class AInternetInfo;
class AInterpolationPoint;
class AInventory;
class AInventoryAttachment;
class AInventorySpot;
class AJumpDest;
class AJumpPad;
class AKeypoint;
class ALadder;
class ALadderVolume;
class ALevelInfo;
class ALiftCenter;
class ALiftExit;
class ALight;
class ALineOfSightTrigger;
class ALinkedReplicationInfo;
class AMaplistManagerBase;
class AMover;
class AMutator;
class ANavigationPoint;
class ANote;
class APathNode;
class APawn;
class APhysicsVolume;
class APickup;
class APlayerController;
class APlayerReplicationInfo;
class APlayerStart;
class APolyMarker;
class APotentialClimbWatcher;
class APowerups;
class APrecacheHack;
class AProjectile;
class AReplicationInfo;
class ARoadPathNode;
class ASVehicleFactory;
class ASVehicleTrigger;
class ASavedMove;
class AScout;
class ASkyZoneInfo;
class ASmallNavigationPoint;
class ATeamInfo;
class ATeleporter;
class ATrigger;
class ATriggers;
class AVehicle;
class AVehiclePart;
class AVignette;
class AVoiceChatReplicationInfo;
class AVoiceChatRoom;
class APlayerChatManager;
class AVolume;
class AWarpZoneInfo;
class FSceneNode;
class AWarpZoneMarker;
class AWeapon;
class AWeaponAttachment;
class AZoneInfo;
class ATerrainInfo;
class UActorChannel;
class UPackageMap;
struct FPropertyRetirement;

// The replication list of a class with native replication conditions.
#define ZR_DECLARE_REP_LIST                                                                                            \
	INT* GetOptimizedRepList(BYTE* Recent, FPropertyRetirement* Retire, INT* Ptr, UPackageMap* Map,                    \
	                         UActorChannel* Channel) override;
class UAdminBase;
class UCheatManager;
class UGameProfile;
class ULevelSummary;
class ULogEntry;
class UManifest;
class UPlayerInput;
class UReachSpec;
class UTextToSpeechAlias;
class UWeaponFire;
class UStaticMesh;
class UStaticMeshInstance;
class UMesh;
class UMaterial;
class UCameraEffect;
class UScriptedTexture;
class USound;
class UI3DL2Listener;
class UModel;
class UPrimitive;
class ULevel;
class UPlayer;
class UCanvas;
class UViewport;
class FLevelSceneNode;
class FSceneNode;
class FRenderInterface;
struct FCheckResult;
struct FDynamicActor;
struct FDynamicLight;
struct FProjectorRenderInfo;
struct FStaticProjectorInfo;
class AProjector;
struct FKarmaModel;
struct FKRigidBodyState;

// A route search's rating of a node it takes from its open list: the node,
// the searching pawn and the best weight so far. 1.0 or more ends the
// search at the node.
typedef FLOAT (*PathWeightFunction)(ANavigationPoint* Node, APawn* Seeker, FLOAT BestWeight);

// What a level tick covers (ULevel::Tick): 0 the time only, 1 the actors of
// local players only, 2 everything.
enum ELevelTick : INT
{
	LEVELTICK_TimeOnly = 0,
	LEVELTICK_ViewportsOnly = 1,
	LEVELTICK_All = 2,
};

// Calls of the physics entries; tests read and clear them.
struct FTickStandInCalls
{
	INT PerformPhysics = 0;
	INT SetPhysics = 0;
	INT MoveSmooth = 0;
	// The seconds the last performPhysics call was given.
	FLOAT LastPhysicsDelta = 0.f;
};
extern FTickStandInCalls GTickStandIns;

// A time value from a package or from script that feeds the tick (time
// dilation, timer interval, life span, sleep): a value that is not finite
// gives Fallback, with one warning per class and What.
FLOAT appCheckTickFloat(UObject* Obj, const TCHAR* What, FLOAT Value, FLOAT Fallback);

/*-----------------------------------------------------------------------------
    Structs of the actor classes.
-----------------------------------------------------------------------------*/

// The zone of a point: the zone actor, the BSP leaf (-1 for none) and the
// zone number.
struct FPointRegion
{
	ZR_DECLARE_MEMBERS(ZR_FPOINTREGION_MEMBERS)
};

// The replicated animation of an actor: sequence, loop bit, and the rate,
// frame and tween bytes.
struct FAnimRep
{
	ZR_DECLARE_MEMBERS(ZR_FANIMREP_MEMBERS)
};

// A pawn's packed position and one of its replicated hit effects.
struct FPackedPosition
{
	ZR_DECLARE_MEMBERS(ZR_FPACKEDPOSITION_MEMBERS)
};
// A rigid body's state as the rigid-body layer hands it to script and
// takes it back (AActor::KGetRigidBodyState, the event KUpdateState).
struct FKRigidBodyState
{
	ZR_DECLARE_MEMBERS(ZR_FKRIGIDBODYSTATE_MEMBERS)
};

struct FHitFxData
{
	ZR_DECLARE_MEMBERS(ZR_FHITFXDATA_MEMBERS)
};

// A name queued for drawing by a player controller.
struct FPlayerNameInfo
{
	ZR_DECLARE_MEMBERS(ZR_FPLAYERNAMEINFO_MEMBERS)
};
ZR_DECLARE_RELOCATABLE(FPlayerNameInfo)

// One kind of decoration a volume scatters when play begins.
struct FDecorationEntry
{
	ZR_DECLARE_MEMBERS(ZR_FDECORATIONENTRY_MEMBERS)
};
ZR_DECLARE_RELOCATABLE(FDecorationEntry)

// One random sound of an ambient sound.
struct FSoundEmitter
{
	ZR_DECLARE_MEMBERS(ZR_FSOUNDEMITTER_MEMBERS)
};

// One text-to-speech alias: the words it replaces and the text spoken.
struct FSpeechReplacement
{
	ZR_DECLARE_MEMBERS(ZR_FSPEECHREPLACEMENT_MEMBERS)
};
ZR_DECLARE_RELOCATABLE(FSpeechReplacement)

/*-----------------------------------------------------------------------------
    The classes, each after its super class.
-----------------------------------------------------------------------------*/

class AActor : public UObject
{
	DECLARE_CLASS(AActor, UObject, CLASS_NativeReplication, Engine)
public:
	// Replication (ZrActorReplication.cpp, ZrActorRelevancy.cpp). The
	// replication list appends the rep indices of the properties this update
	// must send; relevancy says whether a client's player must know the
	// actor; NetDirty marks the actor when script changes a replicated
	// property; ReplicateAnim packs the animation of channel 0 into SimAnim.
	virtual INT* GetOptimizedRepList(BYTE* Recent, FPropertyRetirement* Retire, INT* Ptr, UPackageMap* Map,
	                                 UActorChannel* Channel);
	virtual UBOOL IsNetRelevantFor(APlayerController* RealViewer, AActor* Viewer, FVector SrcLocation);
	void NetDirty(UProperty* Property) override;
	void ReplicateAnim(INT Channel, FName Sequence, FLOAT Rate, FLOAT Frame, FLOAT TweenRate, FLOAT LastFrame,
	                   UBOOL bLoop);
	// Receiving (ZrActorNetReceive.cpp): the channel brackets the values it
	// writes into the actor with PreNetReceive and PostNetReceive, which
	// apply what cannot take effect by being written (moves, collision,
	// bases, animation). GetNetPriority weighs the actor's age.
	virtual void PreNetReceive();
	virtual void PostNetReceive();
	virtual void PostNetReceiveLocation();
	virtual FLOAT GetNetPriority(FVector& ViewPos, FVector& ViewDir, AActor* Viewer, FLOAT Time, FLOAT Lag);
	void PlayReplicatedAnim();
	// Replicated calls (ZrRemoteFunction.cpp): true when the call must not
	// run here (absorbed, sent or dropped).
	UBOOL ProcessRemoteFunction(UFunction* Function, void* Parms, FFrame* Stack) override;
	// Records a replicated call into the demo being recorded (the level's
	// demo driver's connection), as a server would send it to a client.
	void ProcessDemoRecFunction(UFunction* Function, void* Parms, FFrame* Stack);

public:
	ZR_DECLARE_MEMBERS(ZR_AACTOR_MEMBERS)

	AActor() {}
	// Native class defaults: an actor starts under this machine's authority.
	void StaticConstructor();

	// UObject.
	void ProcessEvent(UFunction* Function, void* Parms, void* Result = nullptr) override;
	void PostLoad() override;
	void Destroy() override;
	void Serialize(FArchive& Ar) override;
	UBOOL IsPendingKill() override { return bDeleteMe; }
	void ScriptInit(ALevelInfo* LevelInfo) override;
	void PostEditChange() override;
	void PreEditUndo() override;
	void PostEditUndo() override;

	// Lifetime and clean-up.
	virtual void DoCleanup();
	virtual void CleanupSubObjects();
	virtual void PostScriptDestroyed() {}
	virtual void Spawned() {}
	void ClearOctreeData();

	// Light radius in world units: 25 x (LightRadius + 1).
	virtual FLOAT WorldLightRadius() const { return 25.f * (LightRadius + 1.f); }

	// Coordinate frames.
	virtual FCoords ToLocal() const;
	virtual FCoords ToWorld() const;
	virtual FMatrix LocalToWorld() const;
	virtual FMatrix WorldToLocal() const;

	// Bases and attachment. SetBase refuses a base that would close a loop
	// of bases; callers without a better floor normal pass (0, 0, 1) and 1.
	virtual void SetBase(AActor* NewBase, FVector NewFloor = FVector(0, 0, 1), INT bNotifyActor = 1);
	virtual UBOOL ShouldUpdateRelativeLocation();
	virtual UBOOL IsJoinedTo(const AActor* Other) const;
	// Recomputes RelativeRotation from Rotation and the base's rotation.
	void UpdateRelativeRotation();
	// True when NewBase may become this actor's base: no loop of bases
	// results and the chain stays within MAX_BASE_CHAIN links.
	UBOOL CanBeBasedOn(const AActor* NewBase) const;
	UBOOL AttachToBone(AActor* Attachment, FName BoneName);
	UBOOL DetachFromBone(AActor* Attachment);

	// Touching: both sides learn of a touch; the lists stay mutual.
	void BeginTouch(AActor* Other);
	void EndTouch(AActor* Other, UBOOL bNoNotifySelf);

	// Collision rules (ZrActorCollision.cpp). ShouldTrace: whether a trace
	// with these flags from this source may hit the actor. IsBlockedBy:
	// whether Other blocks this actor. IsOverlapping: whether the two
	// overlap, the hit (when asked) filled by a primitive check.
	virtual UBOOL ShouldTrace(AActor* SourceActor, DWORD TraceFlags);
	UBOOL IsBlockedBy(const AActor* Other) const;
	UBOOL IsOverlapping(AActor* Other, FCheckResult* Hit = nullptr);
	// A mover with a static mesh, a rag-doll or a rigid body other than a
	// constraint, colliding with actors: it pushes instead of sweeping.
	UBOOL IsEncroacher();
	// Another actor ran into this one (script event Bump).
	virtual void NotifyBump(AActor* Other);
	// Setters that keep the collision structure, touches and render data
	// in step.
	void SetCollision(UBOOL NewCollideActors, UBOOL NewBlockActors);
	void SetCollisionSize(FLOAT NewRadius, FLOAT NewHeight);
	void SetDrawScale(FLOAT NewScale);
	void SetDrawScale3D(FVector NewScale3D);
	void SetStaticMesh(UStaticMesh* NewStaticMesh);
	void SetDrawType(BYTE NewDrawType);

	// Editor and lighting hooks (nothing in the game).
	virtual void PostEditMove() {}
	virtual void PostEditLoad() {}
	virtual void PreRaytrace() {}
	virtual void PostRaytrace() {}
	virtual void ClearMarker() {}
	virtual void PrePath() {}
	virtual void PostPath() {}
	// Called as the actor is drawn in a level view (the pawn's team overlay).
	virtual void PostRender(FLevelSceneNode* /*SceneNode*/, FRenderInterface* /*RI*/) {}
	// The editor's guides drawn over the actor in a level view while
	// GIsEditor is set (ZrActorOverlays.cpp): its selection guides when
	// selected, its text and icon as the view's show flags ask.
	virtual void RenderEditorInfo(FLevelSceneNode* SceneNode, FRenderInterface* RI, FDynamicActor* FDA);
	// The guides of a selected actor: direction arrow, collision outline,
	// sound and light radii, lines to the actors its event names.
	virtual void RenderEditorSelected(FLevelSceneNode* SceneNode, FRenderInterface* RI, FDynamicActor* FDA);
	// The map checks of the actor (entries through GWarn's MapCheck_Add,
	// ZrMapCheck.cpp).
	virtual void CheckForErrors();

	// Plain answers that subclasses override.
	virtual UMaterial* GetSkin(INT Index);
	virtual UBOOL ShouldTickInEntry() { return 0; }
	virtual UBOOL DelayScriptReplication(FLOAT /*LastFullUpdateTime*/) { return 0; }
	virtual INT NoReachDistance() { return 0; }
	virtual INT AddMyMarker(AActor* /*S*/) { return 0; }
	virtual INT ReachedBy(APawn* /*P*/, const FVector& /*TestPosition*/) { return 0; }
	// The level geometry that belongs to the actor (itself when it is world
	// geometry), and whether Other is of it.
	virtual AActor* AssociatedLevelGeometry();
	virtual UBOOL HasAssociatedLevelGeometry(AActor* Other);
	virtual UBOOL KRepulsorsShouldHit(AActor* /*Other*/) { return 1; }
	// The actor's rigid-body model, or null (RigidBody/).
	virtual FKarmaModel* getKModel() const;
	// The rigid-body steps an actor takes part in: before each sub-step's
	// contacts (traces its repulsors) and before each sub-step's solve.
	virtual void preContactUpdate();
	virtual void preKarmaStep(FLOAT DeltaTime);
	// The actor's rigid body: awake or not, woken, pushed, and its state in
	// engine units (RigidBody/). Without a body they do nothing, answer
	// false or fill a zero state with the unit quaternion.
	UBOOL KIsAwake();
	void KWake();
	void KAddForces(FVector Force, FVector Torque);
	void KAddImpulse(FVector Impulse, FVector Position, FName BoneName = NAME_None);
	void KAddAngularImpulse(FVector AngImpulse);
	void KGetRigidBodyState(FKRigidBodyState* State);
	virtual UPrimitive* GetPrimitive();
	virtual UBOOL IsABrush() { return 0; }
	virtual UBOOL IsAMover() { return 0; }
	virtual UBOOL IsAVolume() { return 0; }
	virtual APlayerController* GetAPlayerController() { return nullptr; }
	virtual APawn* GetAPawn() { return nullptr; }
	virtual AProjectile* GetAProjectile() { return nullptr; }
	virtual AMover* GetAMover() { return nullptr; }
	virtual APlayerController* GetTopPlayerController();

	// The actor a hit on this actor stands for.
	AActor* GetHitActor() { return this; }
	// Where a controller goes to reach this actor (ZrLatentMove.cpp).
	virtual FVector GetDestination(AController* Asker);

	// Owner: sends LostChild to the old owner and GainedChild to the new one
	// and marks the actor dirty. An owner that would close a loop of owners
	// is refused with a warning.
	void SetOwner(AActor* NewOwner);
	// True when NewOwner may own this actor: no loop of owners results.
	UBOOL CanBeOwnedBy(AActor* NewOwner) const;
	// True when TestOwner is this actor or one of its owners (none: false).
	UBOOL IsOwnedBy(const AActor* TestOwner) const;

	// Zones and volumes. SetZone recomputes Region and PhysicsVolume and,
	// unless bTest, tells script of the changes; bForceRefresh starts from
	// the level info's zone. SetVolumes adds mutual touches with the listed
	// volumes (or every volume of the level) that contain the actor and
	// picks the highest-priority physics volume among them.
	virtual void SetZone(UBOOL bTest, UBOOL bForceRefresh);
	virtual void SetVolumes(const TArray<AVolume*>& Volumes);
	virtual void SetVolumes();
	// Native hook right after the PostBeginPlay script event.
	virtual void PostBeginPlay() {}
	// Makes the actor it stands on (8 units down) its base.
	virtual void FindBase();
	// The only way the physics mode changes at run time: tears down what the
	// old mode needed, sets up the new one's base and tells the physics
	// volume. NewFloor null: a floor is looked for when the mode keeps one.
	virtual void setPhysics(BYTE NewPhysics, AActor* NewFloor = nullptr, FVector NewFloorV = FVector(0, 0, 1));
	// Projections onto the actor (ZrActorProjectors.cpp). AttachProjector
	// drops lapsed records from Projectors and adds the projector's record
	// once (counting one reference when it is added); DetachProjector drops
	// the record and its reference; GetProjectorBase is the actor whose
	// projections are drawn on this one.
	virtual void AttachProjector(AProjector* Projector);
	virtual void DetachProjector(AProjector* Projector);
	virtual AActor* GetProjectorBase();
	// Render records (ZrActorRenderData.cpp). ClearRenderData marks them
	// stale (and takes an anti-portal out of its zones' lists); the getters
	// make a record on first use and refresh a stale one.
	void ClearRenderData();
	FDynamicActor* GetActorRenderData();
	FDynamicLight* GetLightRenderData();
	// Refreshes the actor record: transforms and bounds, the BSP leaves of
	// its box (kept while the box stays inside the last leaf box), the zone
	// ambient, the ambient colour and the zones' anti-portal lists.
	void UpdateRenderData();
	// The actor whose ambient lighting this one uses: down the chain of
	// bases while each has bLightingFromBase.
	AActor* GetAmbientLightingActor();

	// Ticking (ZrActorTick.cpp). Tick answers 1 when the actor ticked or
	// was passed over as handled, 0 when it deferred itself behind its
	// owner (it is then on the level's SpawnedDuringTick).
	virtual UBOOL Tick(FLOAT DeltaSeconds, ELevelTick TickType);
	virtual UBOOL CheckOwnerUpdated();
	virtual void TickAuthoritative(FLOAT DeltaSeconds);
	// Hearing and being seen (ZrPerception.cpp): a noise of the actor's
	// instigator offered to the controllers; whether a player's view sees
	// the actor; the natives PlayerCanSeeMe and MakeNoise.
	void CheckNoiseHearing(FLOAT Loudness);
	UBOOL TestCanSeeMe(APlayerController* Viewer);
	void execPlayerCanSeeMe(FFrame& Stack, void* Result);
	void execMakeNoise(FFrame& Stack, void* Result);
	// The actor native SuggestFallVelocity (ZrAIControllerNatives.cpp).
	void execSuggestFallVelocity(FFrame& Stack, void* Result);
	virtual void TickSimulated(FLOAT DeltaSeconds);
	virtual void TickSpecial(FLOAT /*DeltaSeconds*/) {}
	virtual UBOOL PlayerControlled() { return 0; }
	// The volume of the actor's ambient sound for the audio subsystem's
	// attenuation: SoundVolume / 510, attenuated unless bAmbientFullVolume
	// (ZrSoundNatives.cpp).
	virtual FLOAT GetAmbientVolume(FLOAT Attenuation);
	void UpdateTimers(FLOAT DeltaSeconds);
	void UpdateOverlay(FLOAT DeltaSeconds);
	// Animation (ZrActorAnim.cpp): advances the mesh instance and places
	// the actors attached to bones; plays a sequence on a channel of the
	// instance; the end of a channel's sequence (event AnimEnd); the root
	// bone's origin of a skeletal mesh drawn as one, else Location.
	virtual void UpdateAnimation(FLOAT DeltaSeconds);
	virtual UBOOL PlayAnim(INT Channel, FName Sequence, FLOAT PlayRate, FLOAT TweenTime, INT bLoop);
	virtual void NotifyAnimEnd(INT Channel);
	virtual FVector GetRootLocation();

	// Physics (ZrPhysics*.cpp). performPhysics runs the step of the mode,
	// turns the actor and serves the pending touch; moveSmooth moves with
	// step-ups and slides and answers the first move's result.
	virtual void performPhysics(FLOAT DeltaSeconds);
	UBOOL moveSmooth(FVector Delta);
	// The plain actor's own mode steps (ZrPhysicsActor.cpp, trailers and
	// root motion ZrPhysicsTrailer.cpp). The rigid-body steps are the inert
	// rigid-body layer's.
	virtual void physWalking(FLOAT DeltaTime, INT Iterations);
	virtual void physFalling(FLOAT DeltaTime, INT Iterations);
	virtual void physFlying(FLOAT DeltaTime, INT Iterations);
	void physProjectile(FLOAT DeltaTime, INT Iterations);
	virtual void physTrailer(FLOAT DeltaTime);
	virtual void physRootMotion(FLOAT DeltaTime);
	// A projectile's speed limit: the size of Acceleration (projectiles:
	// their MaxSpeed).
	virtual void BoundProjectileVelocity();
	virtual void physKarma(FLOAT DeltaTime);
	virtual void physKarmaRagDoll(FLOAT DeltaTime);
	// Wall hits and landings.
	virtual void processHitWall(FVector HitNormal, AActor* HitActor);
	virtual void processLanded(FVector HitNormal, AActor* HitActor, FLOAT RemainingTime, INT Iterations);
	virtual void SmoothHitWall(FVector HitNormal, AActor* HitActor);
	// Climbs a step (35 units for plain actors) or slides along what
	// blocked the move; Hit is the blocking hit on entry and the last hit on
	// return.
	virtual void stepUp(const FVector& GravDir, const FVector& DesiredDir, const FVector& Delta, FCheckResult& Hit);
	virtual UBOOL ShrinkCollision(AActor* /*HitActor*/, const FVector& /*StartLocation*/) { return 0; }
	// Rewrites Delta for a slide after a second wall hit.
	void TwoWallAdjust(const FVector& DesiredDir, FVector& Delta, const FVector& HitNormal, const FVector& OldHitNormal,
	                   FLOAT HitTime);
	// Launch velocity from Start to Dest under the physics volume's gravity
	// (ZrPawnJumping.cpp).
	FVector SuggestFallVelocity(FVector Dest, FVector Start, FLOAT XYSpeed, FLOAT BaseZ, FLOAT JumpZ, FLOAT MaxXYSpeed);
	// Rotation (ZrPhysicsRotation.cpp).
	INT fixedTurn(INT Current, INT Desired, INT DeltaRate);
	void physicsRotation(FLOAT DeltaTime);
	virtual FRotator FindSlopeRotation(FVector FloorNormal, FRotator NewRotation);
	// Buoyancy and fluid friction in the physics volume (outputs start at 0).
	void GetNetBuoyancy(FLOAT& NetBuoyancy, FLOAT& NetFluidFriction);
	// Raises PostTouch on the head of the pending-touch chain and unlinks it.
	void ServePendingTouch();
	// Script natives of physics.
	void execMoveSmooth(FFrame& Stack, void* Result);
	void execSetPhysics(FFrame& Stack, void* Result);
	void execAutonomousPhysics(FFrame& Stack, void* Result);

	// State code and latent actions (ZrActorState.cpp).
	void ProcessState(FLOAT DeltaSeconds) override;
	void InitExecution() override;
	void ExecutingBadStateCode(FFrame& Stack) override;
	virtual void StartAnimPoll();
	virtual UBOOL CheckAnimFinished(INT Channel);
	// Whether the actor plays an animation on the channel: drawn as a mesh,
	// with a mesh, and its instance says so.
	UBOOL IsAnimating(INT Channel);

	// Animation and bone natives (ZrAnimNatives.cpp). LinkMesh gives the
	// actor another mesh (with bKeepAnim its instance goes along).
	void LinkMesh(UMesh* NewMesh, UBOOL bKeepAnim);
	// The attachment alias nearest the point (or the ray from it along Dir),
	// or the bias bone within its distance; None past about 1000 units.
	// OutDistance gets the chosen one's distance (left alone for None).
	FName GetClosestBone(FVector Loc, FVector Dir, FLOAT& OutDistance, FName BiasBone, FLOAT BiasDistance);
	void execPlayAnim(FFrame& Stack, void* Result);
	void execLoopAnim(FFrame& Stack, void* Result);
	void execTweenAnim(FFrame& Stack, void* Result);
	void execIsAnimating(FFrame& Stack, void* Result);
	void execStopAnimating(FFrame& Stack, void* Result);
	void execAnimStopLooping(FFrame& Stack, void* Result);
	void execFreezeAnimAt(FFrame& Stack, void* Result);
	void execSetAnimFrame(FFrame& Stack, void* Result);
	void execIsTweening(FFrame& Stack, void* Result);
	void execHasAnim(FFrame& Stack, void* Result);
	void execGetMeshName(FFrame& Stack, void* Result);
	void execGetAnimParams(FFrame& Stack, void* Result);
	void execAnimIsInGroup(FFrame& Stack, void* Result);
	void execLinkSkelAnim(FFrame& Stack, void* Result);
	void execLinkMesh(FFrame& Stack, void* Result);
	void execBoneRefresh(FFrame& Stack, void* Result);
	void execGetBoneCoords(FFrame& Stack, void* Result);
	void execGetBoneRotation(FFrame& Stack, void* Result);
	void execGetClosestBone(FFrame& Stack, void* Result);
	void execGetRootLocation(FFrame& Stack, void* Result);
	void execGetRootRotation(FFrame& Stack, void* Result);
	void execGetRootLocationDelta(FFrame& Stack, void* Result);
	void execGetRootRotationDelta(FFrame& Stack, void* Result);
	void execLockRootMotion(FFrame& Stack, void* Result);
	void execAnimBlendParams(FFrame& Stack, void* Result);
	void execAnimBlendToAlpha(FFrame& Stack, void* Result);
	void execGetNotifyChannel(FFrame& Stack, void* Result);
	void execEnableChannelNotify(FFrame& Stack, void* Result);
	void execSetBoneScale(FFrame& Stack, void* Result);
	void execSetBoneLocation(FFrame& Stack, void* Result);
	void execSetBoneRotation(FFrame& Stack, void* Result);
	void execSetBoneDirection(FFrame& Stack, void* Result);

	// Script natives of state code, spawning, destroying and timers.
	void execSleep(FFrame& Stack, void* Result);
	void execFinishAnim(FFrame& Stack, void* Result);
	void execFinishInterpolation(FFrame& Stack, void* Result);
	void execPollSleep(FFrame& Stack, void* Result);
	void execPollFinishAnim(FFrame& Stack, void* Result);
	void execPollFinishInterpolation(FFrame& Stack, void* Result);
	void execSpawn(FFrame& Stack, void* Result);
	void execDestroy(FFrame& Stack, void* Result);
	void execSetTimer(FFrame& Stack, void* Result);

	// Script natives that move, turn, place and attach (ZrActorNatives.cpp).
	void execMove(FFrame& Stack, void* Result);
	void execSetLocation(FFrame& Stack, void* Result);
	// Sound, music and stream natives (ZrSoundNatives.cpp).
	void execPlaySound(FFrame& Stack, void* Result);
	void execPlayOwnedSound(FFrame& Stack, void* Result);
	void execDemoPlaySound(FFrame& Stack, void* Result);
	void execGetSoundDuration(FFrame& Stack, void* Result);
	void execPlayMusic(FFrame& Stack, void* Result);
	void execStopMusic(FFrame& Stack, void* Result);
	void execStopAllMusic(FFrame& Stack, void* Result);
	void execAllowMusicPlayback(FFrame& Stack, void* Result);
	void execPlayStream(FFrame& Stack, void* Result);
	void execSeekStream(FFrame& Stack, void* Result);
	void execStopStream(FFrame& Stack, void* Result);
	void execPauseStream(FFrame& Stack, void* Result);
	void execAdjustVolume(FFrame& Stack, void* Result);
	// Speaks a text through the first viewport, rewritten by the aliases.
	void TextToSpeech(const FString& Text, FLOAT Volume);
	void execSetRotation(FFrame& Stack, void* Result);
	void execSetRelativeLocation(FFrame& Stack, void* Result);
	void execSetRelativeRotation(FFrame& Stack, void* Result);
	void execSetBase(FFrame& Stack, void* Result);
	void execSetOwner(FFrame& Stack, void* Result);
	void execAttachToBone(FFrame& Stack, void* Result);
	void execDetachFromBone(FFrame& Stack, void* Result);
	void execIsJoinedTo(FFrame& Stack, void* Result);
	// The trace natives (ZrActorNatives.cpp).
	void execTrace(FFrame& Stack, void* Result);
	void execFastTrace(FFrame& Stack, void* Result);
	void execTraceThisActor(FFrame& Stack, void* Result);
	// The rigid-body natives (RigidBody/ZrKarmaNatives.cpp).
	void execKGetRigidBodyState(FFrame& Stack, void* Result);
	void execKIsAwake(FFrame& Stack, void* Result);
	void execKWake(FFrame& Stack, void* Result);
	void execKAddImpulse(FFrame& Stack, void* Result);
	void execKAddAngularImpulse(FFrame& Stack, void* Result);
	void execKIsRagdollAvailable(FFrame& Stack, void* Result);
	void execKMakeRagdollAvailable(FFrame& Stack, void* Result);
	void execKFreezeRagdoll(FFrame& Stack, void* Result);
	void execKSetSkelVel(FFrame& Stack, void* Result);
	void execKGetSkelMass(FFrame& Stack, void* Result);
	void execKAddBoneLifter(FFrame& Stack, void* Result);
	void execKRemoveLifterFromBone(FFrame& Stack, void* Result);
	void execKRemoveAllBoneLifters(FFrame& Stack, void* Result);
	// The actor iterators (ZrActorIterators.cpp).
	void execAllActors(FFrame& Stack, void* Result);
	void execDynamicActors(FFrame& Stack, void* Result);
	void execChildActors(FFrame& Stack, void* Result);
	void execBasedActors(FFrame& Stack, void* Result);
	void execTouchingActors(FFrame& Stack, void* Result);
	void execTraceActors(FFrame& Stack, void* Result);
	void execRadiusActors(FFrame& Stack, void* Result);
	void execVisibleActors(FFrame& Stack, void* Result);
	void execVisibleCollidingActors(FFrame& Stack, void* Result);
	void execCollidingActors(FFrame& Stack, void* Result);
	// Collision and drawing setters, the render bounding sphere
	// (ZrActorNativesCollision.cpp).
	void execSetCollision(FFrame& Stack, void* Result);
	void execOnlyAffectPawns(FFrame& Stack, void* Result);
	void execSetCollisionSize(FFrame& Stack, void* Result);
	void execSetDrawScale(FFrame& Stack, void* Result);
	void execSetStaticMesh(FFrame& Stack, void* Result);
	void execSetDrawType(FFrame& Stack, void* Result);
	void execSetDrawScale3D(FFrame& Stack, void* Result);
	void execGetRenderBoundingSphere(FFrame& Stack, void* Result);
	// Console, clipboard, speech, errors and timing
	// (ZrActorNativesConsole.cpp).
	void execConsoleCommand(FFrame& Stack, void* Result);
	void execCopyObjectToClipboard(FFrame& Stack, void* Result);
	void execTextToSpeech(FFrame& Stack, void* Result);
	void execError(FFrame& Stack, void* Result);
	void execDebugClock(FFrame& Stack, void* Result);
	void execDebugUnclock(FFrame& Stack, void* Result);
	void execClock(FFrame& Stack, void* Result);
	void execUnClock(FFrame& Stack, void* Result);
	void execResetStaticFilterState(FFrame& Stack, void* Result);
	void execShouldBeHidden(FFrame& Stack, void* Result);
	// Colour operators and debug drawing (ZrActorNativesDebugDraw.cpp).
	void execMultiply_ColorFloat(FFrame& Stack, void* Result);
	void execMultiply_FloatColor(FFrame& Stack, void* Result);
	void execAdd_ColorColor(FFrame& Stack, void* Result);
	void execSubtract_ColorColor(FFrame& Stack, void* Result);
	void execDrawDebugLine(FFrame& Stack, void* Result);
	void execDrawStayingDebugLine(FFrame& Stack, void* Result);
	void execClearStayingDebugLines(FFrame& Stack, void* Result);
	void execDrawDebugCircle(FFrame& Stack, void* Result);
	void execDrawDebugSphere(FFrame& Stack, void* Result);
	// Force feedback (ZrActorNativesGame.cpp).
	void execPlayFeedbackEffect(FFrame& Stack, void* Result);
	void execStopFeedbackEffect(FFrame& Stack, void* Result);
	void execForceFeedbackSupported(FFrame& Stack, void* Result);
	void execChangeSpringFeedbackEffect(FFrame& Stack, void* Result);
	void execChangeBaseParamsFeedbackEffect(FFrame& Stack, void* Result);
	// The game engine's last URL (ZrActorNativesTravel.cpp).
	void execUpdateURL(FFrame& Stack, void* Result);
	void execGetUrlOption(FFrame& Stack, void* Result);
};

// Actor references pass through archives as object references.
inline FArchive& operator<<(FArchive& Ar, AActor*& Actor)
{
	return Ar << *reinterpret_cast<UObject**>(&Actor);
}

// The most names a player controller keeps queued for drawing.
enum
{
	MAX_QUEUED_PLAYER_NAMES = 64
};

// The longest owner chain any walk follows: loaded or damaged data cannot
// make an owner walk endless.
enum
{
	MAX_OWNER_CHAIN = 1000
};

// The longest chain of bases any base walk follows.
enum
{
	MAX_BASE_CHAIN = 1000
};

// Adds Other to Actor's touching list and sends Actor "Touch"; true when,
// afterwards, Other is still in the list. Actor and Other must differ.
UBOOL TouchTo(AActor* Actor, AActor* Other);

// Checks of an actor's collision primitive: its brush model in the actor's
// frame, its cylinder, or its primitive's own checks. 0 and Hit filled (its
// Actor the tested actor) on a hit, else 1.
INT appActorPointCheck(FCheckResult& Hit, AActor* Actor, const FVector& Location, const FVector& Extent,
                       DWORD ExtraNodeFlags);
INT appActorLineCheck(FCheckResult& Hit, AActor* Actor, const FVector& End, const FVector& Start, const FVector& Extent,
                      DWORD ExtraNodeFlags, DWORD TraceFlags);
// The actor's collision box in the world (not valid when it has none).
FBox appActorCollisionBox(AActor* Actor);

// The rigid transform of an actor: the axes of its rotation in the first
// three rows, its location in the last; no scale or pre-pivot.
FMatrix appActorRigidMatrix(const AActor* Actor);
// The inverse of a rigid transform: transposed axes, the translation
// carried back into the frame.
FMatrix appRigidInverse(const FMatrix& M);
// A rotation applied after a base's: each axis of Q carried into the base's
// rotated frame, then turned back into a rotator.
FRotator appAfterBaseRotation(const FRotator& BaseRotation, const FRotator& Q);

// Network roles of an actor (Role on this machine, RemoteRole on the other
// side).
enum ENetRole
{
	ROLE_None = 0,
	ROLE_DumbProxy = 1,
	ROLE_SimulatedProxy = 2,
	ROLE_AutonomousProxy = 3,
	ROLE_Authority = 4,
};

// Physics modes the engine tests for.
enum EPhysics
{
	PHYS_None = 0,
	PHYS_Walking = 1,
	PHYS_Falling = 2,
	PHYS_Swimming = 3,
	PHYS_Flying = 4,
	PHYS_Rotating = 5,
	PHYS_Projectile = 6,
	PHYS_Reserved = 7,
	PHYS_MovingBrush = 8,
	PHYS_Spider = 9,
	PHYS_Trailer = 10,
	PHYS_Ladder = 11,
	PHYS_RootMotion = 12,
	PHYS_Karma = 13,
	PHYS_KarmaRagDoll = 14,
	PHYS_Hovering = 15,
	PHYS_RootMotionNoCollision = 16,
	// Modes above this have no step anywhere and act as PHYS_None.
	PHYS_MAX = 16,
};

// The kinds of movement a path needs (a reach spec's ReachFlags) and a
// pawn's abilities as the same set.
enum EReachFlags
{
	REACH_Walk = 0x1,
	REACH_Fly = 0x2,
	REACH_Swim = 0x4,
	REACH_Jump = 0x8,
	REACH_Door = 0x10,
	REACH_Special = 0x20,
	REACH_Ladder = 0x40,
	REACH_Proscribed = 0x80,
	REACH_Forced = 0x100,
	REACH_Player = 0x200,
};

// The result of one test step of a pawn.
enum ETestStepResult
{
	STEP_NoFloor = -1,
	STEP_Stopped = 0,
	STEP_Moved = 1,
	STEP_Fell = 2,
	STEP_ReachedGoal = 5,
};

// The level info's NetMode.
enum ENetMode
{
	NM_Standalone = 0,
	NM_DedicatedServer = 1,
	NM_ListenServer = 2,
	NM_Client = 3,
};

class AAntiPortalActor : public AActor
{
	DECLARE_CLASS(AAntiPortalActor, AActor, 0, Engine)
public:
	AAntiPortalActor() {}
};

class ABrush : public AActor
{
	DECLARE_CLASS(ABrush, AActor, 0, Engine)

public:
	ZR_DECLARE_MEMBERS(ZR_ABRUSH_MEMBERS)

	ABrush() {}
	void CheckForErrors() override;

	// The brush frames honour PrePivot.
	FCoords ToLocal() const override;
	FCoords ToWorld() const override;
	UBOOL IsABrush() override { return 1; }
	UPrimitive* GetPrimitive() override;
	void PostLoad() override;
	void PostEditChange() override;

	// Unit scales, zero location, rotation and pre-pivot.
	void InitPosRotScale();
	// Location, rotation, pre-pivot and both scales of another brush; then
	// the brush model's bounds are rebuilt.
	void CopyPosRotScaleFrom(ABrush* Other);
};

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

class ADamageType : public AActor
{
	DECLARE_CLASS(ADamageType, AActor, 0, Engine)
public:
	ADamageType() {}
};

class ADecoration : public AActor
{
	DECLARE_CLASS(ADecoration, AActor, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_ADECORATION_MEMBERS)
	ADecoration() {}
};

class AHUD : public AActor
{
	DECLARE_CLASS(AHUD, AActor, CLASS_Config | CLASS_Transient, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AHUD_MEMBERS)
	AHUD() {}

	// Lines drawn at once into the viewport being rendered, and on a given
	// canvas (Actor/ZrHUDNatives.cpp).
	void execDraw3DLine(FFrame& Stack, void* Result);
	void execDrawCanvasLine(FFrame& Stack, void* Result);
	void execStaticDrawCanvasLine(FFrame& Stack, void* Result);
	// The viewport this HUD's player draws into while it is being rendered
	// (its owner as a player controller, that controller's player as a
	// viewport, with a render interface lent); null otherwise.
	UViewport* RenderingViewport() const;
};

class AInfo : public AActor
{
	DECLARE_CLASS(AInfo, AActor, 0, Engine)
public:
	AInfo() {}
};

class AAnnouncerVoice : public AInfo
{
	DECLARE_CLASS(AAnnouncerVoice, AInfo, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AANNOUNCERVOICE_MEMBERS)
	AAnnouncerVoice() {}
};

class AGameInfo : public AInfo
{
	DECLARE_CLASS(AGameInfo, AInfo, CLASS_Config, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AGAMEINFO_MEMBERS)
	AGameInfo() {}

	// Script natives (ZrActorNativesGame.cpp).
	void execGetNetworkNumber(FFrame& Stack, void* Result);
	void execParseKillMessage(FFrame& Stack, void* Result);
	void execLoadSRGrammar(FFrame& Stack, void* Result);
	// Saved data objects (ZrDataObjectNatives.cpp): the manifest of the
	// saved data packages, made on first use; a new data object (none when
	// the package name or the object system refuses it); a data package
	// saved to, or deleted from, the Saves folder.
	UManifest* GetSavedGamesManifest();
	UObject* CreateDataObject(UClass* ObjClass, const FString& ObjName, const FString& PackageName);
	UBOOL SaveDataPackage(const FString& PackageName);
	UBOOL DeleteDataPackage(const FString& PackageName);
	void execGetSavedGames(FFrame& Stack, void* Result);
	void execCreateDataObject(FFrame& Stack, void* Result);
	void execLoadDataObject(FFrame& Stack, void* Result);
	void execDeleteDataObject(FFrame& Stack, void* Result);
	void execAllDataObjects(FFrame& Stack, void* Result);
	void execSavePackage(FFrame& Stack, void* Result);
	void execDeletePackage(FFrame& Stack, void* Result);
};

class AInternetInfo : public AInfo
{
	DECLARE_CLASS(AInternetInfo, AInfo, CLASS_Transient, Engine)
public:
	AInternetInfo() {}
};

class AInventory : public AActor
{
	DECLARE_CLASS(AInventory, AActor, CLASS_NativeReplication, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AINVENTORY_MEMBERS)
	ZR_DECLARE_REP_LIST
public:
	AInventory() {}
};

class AAmmunition : public AInventory
{
	DECLARE_CLASS(AAmmunition, AInventory, CLASS_NativeReplication, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AAMMUNITION_MEMBERS)
	ZR_DECLARE_REP_LIST
public:
	AAmmunition() {}
};

class AInventoryAttachment : public AActor
{
	DECLARE_CLASS(AInventoryAttachment, AActor, CLASS_NativeReplication, Engine)
public:
	ZR_DECLARE_REP_LIST
public:
	AInventoryAttachment() {}
};

class AKeypoint : public AActor
{
	DECLARE_CLASS(AKeypoint, AActor, 0, Engine)
public:
	AKeypoint() {}
};

// The decorations a volume that points to it scatters.
class ADecorationList : public AKeypoint
{
	DECLARE_CLASS(ADecorationList, AKeypoint, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_ADECORATIONLIST_MEMBERS)
	ADecorationList() {}
};

// One scattered decoration, drawn by its static mesh.
class ADecoVolumeObject : public AActor
{
	DECLARE_CLASS(ADecoVolumeObject, AActor, 0, Engine)
public:
	ADecoVolumeObject() {}
};

class AAIScript : public AKeypoint
{
	DECLARE_CLASS(AAIScript, AKeypoint, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AAISCRIPT_MEMBERS)
	AAIScript() {}
	INT AddMyMarker(AActor* S) override;
	void ClearMarker() override;
};

class AAmbientSound : public AKeypoint
{
	DECLARE_CLASS(AAmbientSound, AKeypoint, CLASS_Config, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AAMBIENTSOUND_MEMBERS)
	AAmbientSound() {}
	// Arms the random sounds (not on a dedicated server).
	void PostBeginPlay() override;
	// Plays the random sounds whose countdown ran out; on a dedicated
	// server a removable one destroys itself.
	UBOOL Tick(FLOAT DeltaTime, ELevelTick TickType) override;
};

class AClipMarker : public AKeypoint
{
	DECLARE_CLASS(AClipMarker, AKeypoint, 0, Engine)
public:
	AClipMarker() {}
};

class AInterpolationPoint : public AKeypoint
{
	DECLARE_CLASS(AInterpolationPoint, AKeypoint, 0, Engine)
public:
	AInterpolationPoint() {}
	// A view cone in white, then the actor's selection guides.
	void RenderEditorSelected(FLevelSceneNode* SceneNode, FRenderInterface* RI, FDynamicActor* FDA) override;

	// Editing a point prepares the selected scene's path again
	// (Engine/Src/Cinematics).
	void PostEditChange() override;
	void PostEditMove() override;
};

class ALight : public AActor
{
	DECLARE_CLASS(ALight, AActor, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_ALIGHT_MEMBERS)
	ALight() {}
};

class AMaplistManagerBase : public AInfo
{
	DECLARE_CLASS(AMaplistManagerBase, AInfo, 0, Engine)
public:
	AMaplistManagerBase() {}
};

class AMutator : public AInfo
{
	DECLARE_CLASS(AMutator, AInfo, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AMUTATOR_MEMBERS)
	AMutator() {}
};

class ANavigationPoint : public AActor
{
	DECLARE_CLASS(ANavigationPoint, AActor, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_ANAVIGATIONPOINT_MEMBERS)
	ANavigationPoint() {}
	void CheckForErrors() override;

	// UObject and AActor (ZrNavigationPoint.cpp).
	void Destroy() override;
	void Spawned() override;
	void PostEditMove() override;
	void SetVolumes(const TArray<AVolume*>& Volumes) override;
	void SetVolumes() override;
	void FindBase() override;

	// The node's own operations, in their slot order. Path building
	// (ZrPathDefine.cpp, ZrPathReview.cpp): whether an automatic path to
	// Dest may be tried (0), not (1) or is proscribed (2); the node's
	// outgoing specs; the review and the symmetry check.
	virtual INT ProscribedPathTo(ANavigationPoint* Dest);
	virtual void addReachSpecs(APawn* Scout, UBOOL bOnlyChanged);
	virtual void PostaddReachSpecs(APawn* /*Scout*/) {}
	virtual void InitForPathFinding() {}
	virtual void SetupForcedPath(APawn* /*Scout*/, UReachSpec* /*Path*/) {}
	virtual void ClearPaths();
	virtual UBOOL ShouldBeBased();
	virtual UBOOL IsIdentifiedAs(FName Name);
	virtual UBOOL ReviewPath(APawn* Scout);
	virtual void CheckSymmetry(ANavigationPoint* /*Other*/) {}
	virtual void ClearForPathFinding();
	virtual AInventorySpot* GetAInventorySpot() { return nullptr; }
	virtual UBOOL BigAnchor(APawn* /*P*/, FVector /*TestLocation*/) { return 0; }

	// The first spec of PathList that ends at Nav.
	UReachSpec* GetReachSpecTo(ANavigationPoint* Nav);
	// Whether Dest is reachable from here within MaxDist.
	UBOOL CanReach(ANavigationPoint* Dest, FLOAT MaxDist, UBOOL bUseMark);
	// Spreads the distance from a base node (BaseNum 0 or 1) over the
	// network.
	void SetBaseDistance(INT BaseNum, FLOAT Dist);
	// Drops the specs of PathList marked bPruned.
	void CleanUpPruned();
	// Pruning (ZrPathReview.cpp): marks the specs a detour through the
	// others serves as well and drops them; answers how many.
	INT PrunePaths();
	UBOOL FindAlternatePath(UReachSpec* StraightPath, INT AccumulatedDistance);
	// A navigation point stands for itself in the network.
	INT AddMyMarker(AActor* S) override;
	// Sorts PathList by ascending distance, equal distances in their order.
	void SortPathList();

	void execSetBaseDistance(FFrame& Stack, void* Result);

protected:
	// The generic ProscribedPathTo with a distance limit (squared; below 0
	// no limit).
	INT ProscribedPathWithin(ANavigationPoint* Dest, FLOAT MaxDistSquared);
	// The designer's paths to C: the closeness warning, then a proscribed
	// or forced spec from Spare (a new spare follows); true when one was
	// made. P receives ProscribedPathTo(C).
	UBOOL AddDesignerPath(ANavigationPoint* C, UReachSpec*& Spare, APawn* Scout, INT& P);
	// A fresh spec with the level's package as its outer.
	UReachSpec* NewSpec();
	UBOOL FindAlternateFrom(UReachSpec* StraightPath, FLOAT AccumulatedDistance, INT Depth);

private:
	UBOOL CanReachFrom(ANavigationPoint* Dest, FLOAT MaxDist, UBOOL bUseMark, INT Depth);
};

class ADoor : public ANavigationPoint
{
	DECLARE_CLASS(ADoor, ANavigationPoint, CLASS_Placeable, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_ADOOR_MEMBERS)
	AActor* AssociatedLevelGeometry() override;
	UBOOL HasAssociatedLevelGeometry(AActor* Other) override;
	void FindBase() override;
	UBOOL IsIdentifiedAs(FName Name) override;
	// Path building: the door's movers let the scout through while specs
	// are measured (PrePath switches their collision off, PostPath back
	// on); InitForPathFinding gathers the mover chain by DoorTag and
	// DoorGroup; PostaddReachSpecs marks every spec through the door.
	void PrePath() override;
	void PostPath() override;
	void InitForPathFinding() override;
	void PostaddReachSpecs(APawn* Scout) override;
	ADoor() {}
};

class AAutoDoor : public ADoor
{
	DECLARE_CLASS(AAutoDoor, ADoor, CLASS_NotPlaceable, Engine)
public:
	AAutoDoor() {}
};

class AJumpDest : public ANavigationPoint
{
	DECLARE_CLASS(AJumpDest, ANavigationPoint, CLASS_Placeable, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AJUMPDEST_MEMBERS)
	AJumpDest() {}
	void SetupForcedPath(APawn* Scout, UReachSpec* Path) override;
	void ClearPaths() override;
	UBOOL ReviewPath(APawn* Scout) override;
};

class AJumpPad : public ANavigationPoint
{
	DECLARE_CLASS(AJumpPad, ANavigationPoint, CLASS_Placeable, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AJUMPPAD_MEMBERS)
	AJumpPad() {}
	void addReachSpecs(APawn* Scout, UBOOL bOnlyChanged) override;
	// Only the jump trajectory towards the first path's end.
	void RenderEditorSelected(FLevelSceneNode* SceneNode, FRenderInterface* RI, FDynamicActor* FDA) override;
};

class ALiftCenter : public ANavigationPoint
{
	DECLARE_CLASS(ALiftCenter, ANavigationPoint, CLASS_Placeable, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_ALIFTCENTER_MEMBERS)
	// Editor only: rides on the one mover tagged LiftTag.
	void FindBase() override;
	void addReachSpecs(APawn* Scout, UBOOL bOnlyChanged) override;
	ALiftCenter() {}
};

class ALiftExit : public ANavigationPoint
{
	DECLARE_CLASS(ALiftExit, ANavigationPoint, CLASS_Placeable, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_ALIFTEXIT_MEMBERS)
	ALiftExit() {}
};

class ANote : public AActor
{
	DECLARE_CLASS(ANote, AActor, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_ANOTE_MEMBERS)
	ANote() {}
	void CheckForErrors() override;
};

class APathNode : public ANavigationPoint
{
	DECLARE_CLASS(APathNode, ANavigationPoint, CLASS_Placeable, Engine)
public:
	APathNode() {}
	INT AddMyMarker(AActor* S) override;
	UBOOL ReviewPath(APawn* Scout) override;
	void CheckSymmetry(ANavigationPoint* Other) override;
};

class AFlyingPathNode : public APathNode
{
	DECLARE_CLASS(AFlyingPathNode, APathNode, 0, Engine)
public:
	AFlyingPathNode() {}
	INT ReachedBy(APawn* P, const FVector& TestPosition) override;
	INT NoReachDistance() override;
	UBOOL ShouldBeBased() override { return 0; }
	UBOOL BigAnchor(APawn* P, FVector TestLocation) override;
	// Path building (ZrFlyingPathNode.cpp): the cylinder sized to the open
	// space, links by geometry alone.
	INT ProscribedPathTo(ANavigationPoint* Dest) override;
	void InitForPathFinding() override;
	void addReachSpecs(APawn* Scout, UBOOL bOnlyChanged) override;
	UBOOL ReviewPath(APawn* /*Scout*/) override { return 1; }
};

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

// The hover spring: a force along Z toward RestHeight above the ground
// (Height is the height above it), damped by the vertical speed.
void OneWaySpring(FVector& Force, FLOAT Height, FLOAT MaxHeightFactor, FVector Velocity, FLOAT RestHeight, FLOAT& Out);
// Empties the hover jitter table every hovering pawn shares (tests).
void appResetHoverJitter();

class APickup : public AActor
{
	DECLARE_CLASS(APickup, AActor, CLASS_NativeReplication | CLASS_Placeable, Engine)
public:
	ZR_DECLARE_REP_LIST
public:
	ZR_DECLARE_MEMBERS(ZR_APICKUP_MEMBERS)
	APickup() {}
	void CheckForErrors() override;
	// Path building: the pickup's inventory spot (ZrNavMarkers.cpp).
	INT AddMyMarker(AActor* S) override;
	void ClearMarker() override;
	// A vehicle touching the pickup keeps it from being taken (when the
	// game says so).
	UBOOL BlockedByVehicle();
	// Joining and leaving the navigation network at run time: the pickup's
	// marker is the nearest navigation point a player's pawn could take
	// it from (ZrAIControllerNatives.cpp).
	void execAddToNavigation(FFrame& Stack, void* Result);
	void execRemoveFromNavigation(FFrame& Stack, void* Result);
};

class AAmmo : public APickup
{
	DECLARE_CLASS(AAmmo, APickup, 0, Engine)
public:
	AAmmo() {}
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

class APolyMarker : public AKeypoint
{
	DECLARE_CLASS(APolyMarker, AKeypoint, 0, Engine)
public:
	APolyMarker() {}
};

class APotentialClimbWatcher : public AInfo
{
	DECLARE_CLASS(APotentialClimbWatcher, AInfo, 0, Engine)
public:
	APotentialClimbWatcher() {}
};

class APowerups : public AInventory
{
	DECLARE_CLASS(APowerups, AInventory, CLASS_NativeReplication, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_APOWERUPS_MEMBERS)
	ZR_DECLARE_REP_LIST
public:
	APowerups() {}
};

class APrecacheHack : public AActor
{
	DECLARE_CLASS(APrecacheHack, AActor, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_APRECACHEHACK_MEMBERS)
	APrecacheHack() {}
};

class AProjectile : public AActor
{
	DECLARE_CLASS(AProjectile, AActor, 0, Engine)

public:
	ZR_DECLARE_MEMBERS(ZR_APROJECTILE_MEMBERS)
	AProjectile() {}
	// Cuts the velocity to MaxSpeed.
	void BoundProjectileVelocity() override;
	// Drops the collision cylinder once, after a blocked move, when a line
	// would have passed (ZrPhysicsActor.cpp).
	UBOOL ShrinkCollision(AActor* HitActor, const FVector& StartLocation) override;

	AProjectile* GetAProjectile() override { return this; }
};

class AReplicationInfo : public AInfo
{
	DECLARE_CLASS(AReplicationInfo, AInfo, 0, Engine)
public:
	ZR_DECLARE_REP_LIST
public:
	AReplicationInfo() {}
};

class AGameReplicationInfo : public AReplicationInfo
{
	DECLARE_CLASS(AGameReplicationInfo, AReplicationInfo, CLASS_Config | CLASS_NativeReplication, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AGAMEREPLICATIONINFO_MEMBERS)
	ZR_DECLARE_REP_LIST
public:
	AGameReplicationInfo() {}
};

class ALinkedReplicationInfo : public AReplicationInfo
{
	DECLARE_CLASS(ALinkedReplicationInfo, AReplicationInfo, 0, Engine)
public:
	ALinkedReplicationInfo() {}
};

class APlayerReplicationInfo : public AReplicationInfo
{
	DECLARE_CLASS(APlayerReplicationInfo, AReplicationInfo, CLASS_NativeReplication, Engine)
public:
	ZR_DECLARE_REP_LIST
	void PostNetReceive() override;

public:
	ZR_DECLARE_MEMBERS(ZR_APLAYERREPLICATIONINFO_MEMBERS)
	APlayerReplicationInfo() {}
};

class ARoadPathNode : public APathNode
{
	DECLARE_CLASS(ARoadPathNode, APathNode, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AROADPATHNODE_MEMBERS)
	ARoadPathNode() {}
	INT ProscribedPathTo(ANavigationPoint* Dest) override;
	UBOOL ReviewPath(APawn* /*Scout*/) override { return 1; }
};

class ASVehicleFactory : public AActor
{
	DECLARE_CLASS(ASVehicleFactory, AActor, 0, Engine)
public:
	ASVehicleFactory() {}
	INT AddMyMarker(AActor* S) override;
};

class ASavedMove : public AInfo
{
	DECLARE_CLASS(ASavedMove, AInfo, 0, Engine)
public:
	ASavedMove() {}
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

class ASmallNavigationPoint : public ANavigationPoint
{
	DECLARE_CLASS(ASmallNavigationPoint, ANavigationPoint, 0, Engine)
public:
	ASmallNavigationPoint() {}
};

class AAIMarker : public ASmallNavigationPoint
{
	DECLARE_CLASS(AAIMarker, ASmallNavigationPoint, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AAIMARKER_MEMBERS)
	UBOOL IsIdentifiedAs(FName Name) override;
	AAIMarker() {}
};

class AInventorySpot : public ASmallNavigationPoint
{
	DECLARE_CLASS(AInventorySpot, ASmallNavigationPoint, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AINVENTORYSPOT_MEMBERS)
	UBOOL IsIdentifiedAs(FName Name) override;
	AInventorySpot* GetAInventorySpot() override { return this; }
	AInventorySpot() {}
};

class ALadder : public ASmallNavigationPoint
{
	DECLARE_CLASS(ALadder, ASmallNavigationPoint, CLASS_Placeable, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_ALADDER_MEMBERS)
	INT ReachedBy(APawn* P, const FVector& TestPosition) override;
	INT NoReachDistance() override { return 1; }
	ALadder() {}
	INT ProscribedPathTo(ANavigationPoint* Dest) override;
	void addReachSpecs(APawn* Scout, UBOOL bOnlyChanged) override;
	void InitForPathFinding() override;
	void ClearPaths() override;
};

class AAutoLadder : public ALadder
{
	DECLARE_CLASS(AAutoLadder, ALadder, CLASS_NotPlaceable, Engine)
public:
	AAutoLadder() {}
	UBOOL IsIdentifiedAs(FName Name) override;
};

class APlayerStart : public ASmallNavigationPoint
{
	DECLARE_CLASS(APlayerStart, ASmallNavigationPoint, CLASS_Placeable, Engine)
public:
	APlayerStart() {}
	void addReachSpecs(APawn* Scout, UBOOL bOnlyChanged) override;
};

class ATeamInfo : public AReplicationInfo
{
	DECLARE_CLASS(ATeamInfo, AReplicationInfo, CLASS_NativeReplication, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_ATEAMINFO_MEMBERS)
	ZR_DECLARE_REP_LIST
public:
	ATeamInfo() {}
};

// The game's voice chat settings for the clients: whether voice chat is on,
// the channel masks, and the radius and range of positional voice. Its
// class defaults are configurable.
class AVoiceChatReplicationInfo : public AReplicationInfo
{
	DECLARE_CLASS(AVoiceChatReplicationInfo, AReplicationInfo, CLASS_Config | CLASS_NativeReplication, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AVOICECHATREPLICATIONINFO_MEMBERS)
	ZR_DECLARE_REP_LIST
public:
	AVoiceChatReplicationInfo() {}
};

// One voice chat room (script): its index and whether a player is a member.
class AVoiceChatRoom : public AInfo
{
	DECLARE_CLASS(AVoiceChatRoom, AInfo, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AVOICECHATROOM_MEMBERS)
	AVoiceChatRoom() {}
};

// A player's voice filter (script): whether it hears a talker.
class APlayerChatManager : public AInfo
{
	DECLARE_CLASS(APlayerChatManager, AInfo, 0, Engine)
public:
	APlayerChatManager() {}
};

class ATeleporter : public ASmallNavigationPoint
{
	DECLARE_CLASS(ATeleporter, ASmallNavigationPoint, CLASS_Placeable, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_ATELEPORTER_MEMBERS)
	INT ReachedBy(APawn* P, const FVector& TestPosition) override;
	INT NoReachDistance() override;
	ATeleporter() {}
	void addReachSpecs(APawn* Scout, UBOOL bOnlyChanged) override;
};

class ATriggers : public AActor
{
	DECLARE_CLASS(ATriggers, AActor, 0, Engine)
public:
	ATriggers() {}
	INT ReachedBy(APawn* P, const FVector& TestPosition) override;
};

class AAvoidMarker : public ATriggers
{
	DECLARE_CLASS(AAvoidMarker, ATriggers, 0, Engine)
public:
	AAvoidMarker() {}
};

class ALineOfSightTrigger : public ATriggers
{
	DECLARE_CLASS(ALineOfSightTrigger, ATriggers, 0, Engine)
public:
	ALineOfSightTrigger() {}
	ZR_DECLARE_MEMBERS(ZR_ALINEOFSIGHTTRIGGER_MEMBERS)
	// Tells script when the first local player in range looks at the
	// watched actor (ZrWeaponTick.cpp).
	void TickAuthoritative(FLOAT DeltaSeconds) override;
};

class ASVehicleTrigger : public ATriggers
{
	DECLARE_CLASS(ASVehicleTrigger, ATriggers, 0, Engine)
public:
	ASVehicleTrigger() {}
	INT ReachedBy(APawn* P, const FVector& TestPosition) override;
};

class ATrigger : public ATriggers
{
	DECLARE_CLASS(ATrigger, ATriggers, 0, Engine)
public:
	ATrigger() {}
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

// The loading screen's actor: LoadMap names the map and the game class
// being loaded before it sends Init.
#define ZR_AVIGNETTE_MEMBERS(M)                                                                                        \
	M(STR, FStringNoInit, MapName, 1, 0, "")                                                                           \
	M(CLASS, UClass*, LoadingGameClass, 1, 0, "Core.Object")

class AVignette : public AActor
{
	DECLARE_CLASS(AVignette, AActor, CLASS_Transient, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AVIGNETTE_MEMBERS)
	AVignette() {}
};

class AVolume : public ABrush
{
	DECLARE_CLASS(AVolume, ABrush, 0, Engine)

public:
	ZR_DECLARE_MEMBERS(ZR_AVOLUME_MEMBERS)

	AVolume() {}

	// Scatters the decorations of DecorationList (ZrVolumeDecorations.cpp).
	void PostBeginPlay() override;

	UBOOL IsAVolume() override { return 1; }
	UBOOL ShouldTrace(AActor* SourceActor, DWORD TraceFlags) override;
	// Volumes take part in no volumes.
	void SetVolumes(const TArray<AVolume*>& /*Volumes*/) override {}
	void SetVolumes() override {}
	// Whether the point lies inside the volume's brush (false without one).
	UBOOL Encompasses(FVector Point);

	// Script native (ZrActorNativesCollision.cpp).
	void execEncompasses(FFrame& Stack, void* Result);
};

class ABlockingVolume : public AVolume
{
	DECLARE_CLASS(ABlockingVolume, AVolume, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_ABLOCKINGVOLUME_MEMBERS)
	ABlockingVolume() {}
	UBOOL ShouldTrace(AActor* SourceActor, DWORD TraceFlags) override;
};

class APhysicsVolume : public AVolume
{
	DECLARE_CLASS(APhysicsVolume, AVolume, CLASS_NativeReplication, Engine)
public:
	ZR_DECLARE_REP_LIST
public:
	ZR_DECLARE_MEMBERS(ZR_APHYSICSVOLUME_MEMBERS)
	APhysicsVolume() {}
	void CheckForErrors() override;
	// Zone as actors; a physics volume is its own physics volume.
	void SetZone(UBOOL bTest, UBOOL bForceRefresh) override;
};

class ADefaultPhysicsVolume : public APhysicsVolume
{
	DECLARE_CLASS(ADefaultPhysicsVolume, APhysicsVolume, 0, Engine)
public:
	ADefaultPhysicsVolume() {}
};

class ALadderVolume : public APhysicsVolume
{
	DECLARE_CLASS(ALadderVolume, APhysicsVolume, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_ALADDERVOLUME_MEMBERS)
	ALadderVolume() {}
	// Path building (ZrNavMarkers.cpp): two ladder nodes, at the foot and
	// the top; the brush's centre in its own space; the top of the volume
	// above Start (bFound, when given, says whether the brush was met).
	INT AddMyMarker(AActor* S) override;
	FVector FindCenter();
	FVector FindTop(FVector Start, UBOOL* bFound = nullptr);
	// The actor's info, then an arrow along LadderRotation at the centre.
	void RenderEditorInfo(FLevelSceneNode* SceneNode, FRenderInterface* RI, FDynamicActor* FDA) override;
};

class AWarpZoneMarker : public ASmallNavigationPoint
{
	DECLARE_CLASS(AWarpZoneMarker, ASmallNavigationPoint, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AWARPZONEMARKER_MEMBERS)
	UBOOL IsIdentifiedAs(FName Name) override;
	AWarpZoneMarker() {}
	void addReachSpecs(APawn* Scout, UBOOL bOnlyChanged) override;
};

class AWeapon : public AInventory
{
	DECLARE_CLASS(AWeapon, AInventory, CLASS_Config | CLASS_NativeReplication, Engine)
public:
	ZR_DECLARE_REP_LIST

public:
	ZR_DECLARE_MEMBERS(ZR_AWEAPON_MEMBERS)

	AWeapon() {}

	// Clears references to deleted actors in both fire modes, then in the
	// weapon itself.
	void DoCleanup() override;
	// Ticks both fire modes and keeps them in step with the holder's fire
	// buttons (ZrWeaponTick.cpp).
	void TickAuthoritative(FLOAT DeltaSeconds) override;

	// Script native (ZrActorNativesConsole.cpp).
	void execInitWeaponFires(FFrame& Stack, void* Result);
	// Clears both fire-mode slots; script may still hold the objects, so
	// they are left to garbage collection.
	void CleanupSubObjects() override;
};

class AWeaponAttachment : public AInventoryAttachment
{
	DECLARE_CLASS(AWeaponAttachment, AInventoryAttachment, CLASS_NativeReplication, Engine)
public:
	ZR_DECLARE_REP_LIST
	void PostNetReceive() override;

public:
	ZR_DECLARE_MEMBERS(ZR_AWEAPONATTACHMENT_MEMBERS)
	AWeaponAttachment() {}
};

class AZoneInfo : public AInfo
{
	DECLARE_CLASS(AZoneInfo, AInfo, 0, Engine)

public:
	ZR_DECLARE_MEMBERS(ZR_AZONEINFO_MEMBERS)

	AZoneInfo() {}

	void PostEditChange() override;

	// The iterator over the actors in this zone (ZrActorIterators.cpp).
	void execZoneActors(FFrame& Stack, void* Result);
};

class ALevelInfo : public AZoneInfo
{
	DECLARE_CLASS(ALevelInfo, AZoneInfo, CLASS_Config | CLASS_NativeReplication, Engine)
public:
	ZR_DECLARE_REP_LIST
	void PreNetReceive() override;
	void PostNetReceive() override;

public:
	ZR_DECLARE_MEMBERS(ZR_ALEVELINFO_MEMBERS)

	ALevelInfo() {}
	void CheckForErrors() override;

	// The level info's region is the default zone; no volumes.
	void SetZone(UBOOL bTest, UBOOL bForceRefresh) override;
	void SetVolumes(const TArray<AVolume*>& /*Volumes*/) override {}
	void SetVolumes() override {}
	// The level's default physics volume, spawned on first use.
	APhysicsVolume* GetDefaultPhysicsVolume();
	// The physics volume that applies at Point for Actor; bUseTouch looks
	// through the actor's touching list instead of the collision structure.
	APhysicsVolume* GetPhysicsVolume(FVector Point, AActor* Actor, UBOOL bUseTouch);
	// Remembers each zone's fog end as its unscaled value.
	void InitDistanceFogLOD();
	// Rescales each zone's fog end by Factor (clients only).
	void UpdateDistanceFogLOD(FLOAT Factor);
	// Script natives (ZrActorNativesTravel.cpp).
	void execDetailChange(FFrame& Stack, void* Result);
	void execUpdateDistanceFogLOD(FFrame& Stack, void* Result);
	void execForceLoadTexture(FFrame& Stack, void* Result);
	void execGetLocalURL(FFrame& Stack, void* Result);
	void execIsDemoBuild(FFrame& Stack, void* Result);
	void execIsSoftwareRendering(FFrame& Stack, void* Result);
	void execGetAddressURL(FFrame& Stack, void* Result);
	void execIsEntry(FFrame& Stack, void* Result);
	void execIsPendingConnection(FFrame& Stack, void* Result);
};

class ASkyZoneInfo : public AZoneInfo
{
	DECLARE_CLASS(ASkyZoneInfo, AZoneInfo, 0, Engine)
public:
	ASkyZoneInfo() {}
};

class AWarpZoneInfo : public AZoneInfo
{
	DECLARE_CLASS(AWarpZoneInfo, AZoneInfo, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AWARPZONEINFO_MEMBERS)
	AWarpZoneInfo() {}
	INT AddMyMarker(AActor* S) override;

	// Script natives: world into the zone's own coordinates and back
	// (ZrActorNativesCollision.cpp).
	void execWarp(FFrame& Stack, void* Result);
	void execUnWarp(FFrame& Stack, void* Result);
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

// A profile game's record; bInProgress: a profile game is being played.
#define ZR_UGAMEPROFILE_MEMBERS(M)                                                                                     \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bInProgress, 1, 0, "")                                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	/* Fills the object to its 8-byte alignment. */                                                                    \
	M(INT, INT, GameProfilePad, 1, DWORD(CPF_Native) | CPF_Transient, "")

class UGameProfile : public UObject
{
	DECLARE_CLASS(UGameProfile, UObject, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UGAMEPROFILE_MEMBERS)
	UGameProfile() {}
};

class ULevelSummary : public UObject
{
	DECLARE_CLASS(ULevelSummary, UObject, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_ULEVELSUMMARY_MEMBERS)
	ULevelSummary() {}
	// The stored title gives way to the map's localised one ("Title" of
	// section "LevelInfo0" in the map package's localisation file), except
	// while cache records are exported.
	void PostLoad() override;
};

class ULogEntry : public UObject
{
	DECLARE_CLASS(ULogEntry, UObject, CLASS_Config, Engine)
public:
	ULogEntry() {}
};

// A list of package names kept in memory (the saved data packages): one
// name per slot, an empty string a free slot. Slots keep their index while
// in use; names compare ignoring case.
#define ZR_UMANIFEST_MEMBERS(M) M(ARRAY, TArrayNoInit<FString>, ManifestEntries, 1, 0, "string")

class UManifest : public UObject
{
	DECLARE_CLASS(UManifest, UObject, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UMANIFEST_MEMBERS)
	UManifest() {}
	// Stores the name in the first free slot (or a new one) and returns its
	// slot. A listed name returns its slot; the empty name -1, storing
	// nothing.
	INT AddEntry(const FString& PackageName);
	// The first slot equal to the name, or -1; the empty name finds the
	// first free slot.
	INT FindEntry(const FString& PackageName) const;
	// Frees the slot; a free slot or an index out of range changes nothing.
	void RemoveEntry(INT Index);
};

class UPlayerInput : public UObject
{
	DECLARE_CLASS(UPlayerInput, UObject, CLASS_Config | CLASS_Transient, Engine)
public:
	UPlayerInput() {}
};

class UReachSpec : public UObject
{
	DECLARE_CLASS(UReachSpec, UObject, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UREACHSPEC_MEMBERS)
	UReachSpec() {}

	// Editor operations (ZrReachSpec.cpp). Init clears every field.
	void Init();
	// Measures the path from Begin to Dest with the scout (an AScout):
	// true when the scout travels it, the spec then holding the path.
	UBOOL defineFor(ANavigationPoint* Begin, ANavigationPoint* Dest, APawn* Scout);
	// The measuring step of defineFor: the reach flags at the smallest size,
	// then the largest size of the ladder that still gets through.
	UBOOL findBestReachable(AScout* Scout);
	// Puts the scout at the start node, settled onto its floor.
	UBOOL PlaceScout(AScout* Scout);
	// This spec is at least as easy as Other: every pawn that may use Other
	// may use this one.
	UBOOL operator<=(const UReachSpec& Other) const;
	// The two specs are interchangeable.
	UBOOL operator==(const UReachSpec& Other) const;
	// A new spec for the two paths travelled one after the other.
	UReachSpec* operator+(const UReachSpec& Other) const;
	// Too narrow for a player.
	UBOOL BotOnlyPath() const;
	// The colour an editor view draws the spec in (A is 0).
	FPlane PathColor() const;
};

// A new spec as path building makes them: Outer (the level's package), no
// name, public.
UReachSpec* appNewReachSpec(UObject* Outer);

// Rewrites a text for speech: words replaced by the aliases, the strip
// characters removed.
void PreformatSpeechString(FString& Result, const FString& Text);
// The sound id of an actor's slot: object index x 16 + slot x 2 + no-override.
INT appSoundId(INT ObjectIndex, BYTE Slot, UBOOL NoOverride);
// The radius factor between the zones of a hearer and a source.
FLOAT appHearingRadiusMultiplier(ULevel* Level, AActor* Maker, const FVector& Hearer, const FVector& Source);

class UTextToSpeechAlias : public UObject
{
	DECLARE_CLASS(UTextToSpeechAlias, UObject, CLASS_Config, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UTEXTTOSPEECHALIAS_MEMBERS)
	UTextToSpeechAlias() {}
};

class UWeaponFire : public UObject
{
	DECLARE_CLASS(UWeaponFire, UObject, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UWEAPONFIRE_MEMBERS)
	UWeaponFire() {}
	// The mode's timer, its script tick and the fire decision
	// (ZrWeaponTick.cpp).
	void ModeTick(FLOAT DeltaSeconds);
};

/*-----------------------------------------------------------------------------
    Layout checks and published tables.
-----------------------------------------------------------------------------*/

ZR_STRUCT_TABLE(FPointRegion, ZR_FPOINTREGION_MEMBERS)
ZR_STRUCT_TABLE(FAnimRep, ZR_FANIMREP_MEMBERS)
ZR_STRUCT_TABLE(FPackedPosition, ZR_FPACKEDPOSITION_MEMBERS)
ZR_STRUCT_TABLE(FHitFxData, ZR_FHITFXDATA_MEMBERS)
ZR_STRUCT_TABLE(FKRigidBodyState, ZR_FKRIGIDBODYSTATE_MEMBERS)
ZR_STRUCT_TABLE(FPlayerNameInfo, ZR_FPLAYERNAMEINFO_MEMBERS)
ZR_STRUCT_TABLE(FDecorationEntry, ZR_FDECORATIONENTRY_MEMBERS)
ZR_STRUCT_TABLE(FSoundEmitter, ZR_FSOUNDEMITTER_MEMBERS)
ZR_STRUCT_TABLE(FSpeechReplacement, ZR_FSPEECHREPLACEMENT_MEMBERS)

ZR_MEMBER_TABLE(AActor, ZR_AACTOR_MEMBERS, ZR_AACTOR_EVENTS)
ZR_MEMBER_TABLE(AAntiPortalActor, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ABrush, ZR_ABRUSH_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AController, ZR_ACONTROLLER_MEMBERS, ZR_ACONTROLLER_EVENTS)
ZR_MEMBER_TABLE(AAIController, ZR_AAICONTROLLER_MEMBERS, ZR_AAICONTROLLER_EVENTS)
ZR_MEMBER_TABLE(ADamageType, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ADecoration, ZR_ADECORATION_MEMBERS, ZR_ADECORATION_EVENTS)
ZR_MEMBER_TABLE(AHUD, ZR_AHUD_MEMBERS, ZR_AHUD_EVENTS)
ZR_MEMBER_TABLE(AInfo, ZR_NO_MEMBERS, ZR_AINFO_EVENTS)
ZR_MEMBER_TABLE(AAnnouncerVoice, ZR_AANNOUNCERVOICE_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AGameInfo, ZR_AGAMEINFO_MEMBERS, ZR_AGAMEINFO_EVENTS)
ZR_MEMBER_TABLE(AInternetInfo, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AInventory, ZR_AINVENTORY_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AAmmunition, ZR_AAMMUNITION_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AInventoryAttachment, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AKeypoint, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AAIScript, ZR_AAISCRIPT_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AAmbientSound, ZR_AAMBIENTSOUND_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AClipMarker, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AInterpolationPoint, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ALight, ZR_ALIGHT_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AMaplistManagerBase, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AMutator, ZR_AMUTATOR_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ANavigationPoint, ZR_ANAVIGATIONPOINT_MEMBERS, ZR_ANAVIGATIONPOINT_EVENTS)
ZR_MEMBER_TABLE(ADoor, ZR_ADOOR_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AAutoDoor, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AJumpDest, ZR_AJUMPDEST_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AJumpPad, ZR_AJUMPPAD_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ALiftCenter, ZR_ALIFTCENTER_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ALiftExit, ZR_ALIFTEXIT_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ANote, ZR_ANOTE_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(APathNode, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AFlyingPathNode, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(APawn, ZR_APAWN_MEMBERS, ZR_APAWN_EVENTS)
ZR_MEMBER_TABLE(APickup, ZR_APICKUP_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AAmmo, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(APlayerController, ZR_APLAYERCONTROLLER_MEMBERS, ZR_APLAYERCONTROLLER_EVENTS)
ZR_MEMBER_TABLE(ACamera, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(APolyMarker, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(APotentialClimbWatcher, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(APowerups, ZR_APOWERUPS_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(APrecacheHack, ZR_APRECACHEHACK_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AProjectile, ZR_APROJECTILE_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AReplicationInfo, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AGameReplicationInfo, ZR_AGAMEREPLICATIONINFO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ALinkedReplicationInfo, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(APlayerReplicationInfo, ZR_APLAYERREPLICATIONINFO_MEMBERS, ZR_APLAYERREPLICATIONINFO_EVENTS)
ZR_MEMBER_TABLE(ARoadPathNode, ZR_AROADPATHNODE_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ASVehicleFactory, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ASavedMove, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AScout, ZR_ASCOUT_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ASmallNavigationPoint, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AAIMarker, ZR_AAIMARKER_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AInventorySpot, ZR_AINVENTORYSPOT_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ALadder, ZR_ALADDER_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AAutoLadder, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(APlayerStart, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ATeamInfo, ZR_ATEAMINFO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AVoiceChatReplicationInfo, ZR_AVOICECHATREPLICATIONINFO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AVoiceChatRoom, ZR_AVOICECHATROOM_MEMBERS, ZR_AVOICECHATROOM_EVENTS)
ZR_MEMBER_TABLE(APlayerChatManager, ZR_NO_MEMBERS, ZR_APLAYERCHATMANAGER_EVENTS)
ZR_MEMBER_TABLE(ATeleporter, ZR_ATELEPORTER_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ATriggers, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AAvoidMarker, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ALineOfSightTrigger, ZR_ALINEOFSIGHTTRIGGER_MEMBERS, ZR_ALINEOFSIGHTTRIGGER_EVENTS)
ZR_MEMBER_TABLE(ASVehicleTrigger, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ATrigger, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AVehicle, ZR_AVEHICLE_MEMBERS, ZR_AVEHICLE_EVENTS)
ZR_MEMBER_TABLE(AVehiclePart, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AVignette, ZR_AVIGNETTE_MEMBERS, ZR_AVIGNETTE_EVENTS)
ZR_MEMBER_TABLE(AVolume, ZR_AVOLUME_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ADecorationList, ZR_ADECORATIONLIST_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ADecoVolumeObject, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ABlockingVolume, ZR_ABLOCKINGVOLUME_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(APhysicsVolume, ZR_APHYSICSVOLUME_MEMBERS, ZR_APHYSICSVOLUME_EVENTS)
ZR_MEMBER_TABLE(ADefaultPhysicsVolume, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ALadderVolume, ZR_ALADDERVOLUME_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AWarpZoneMarker, ZR_AWARPZONEMARKER_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AWeapon, ZR_AWEAPON_MEMBERS, ZR_AWEAPON_EVENTS)
ZR_MEMBER_TABLE(AWeaponAttachment, ZR_AWEAPONATTACHMENT_MEMBERS, ZR_AWEAPONATTACHMENT_EVENTS)
ZR_MEMBER_TABLE(AZoneInfo, ZR_AZONEINFO_MEMBERS, ZR_AZONEINFO_EVENTS)
ZR_MEMBER_TABLE(ALevelInfo, ZR_ALEVELINFO_MEMBERS, ZR_ALEVELINFO_EVENTS)
ZR_MEMBER_TABLE(ASkyZoneInfo, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AWarpZoneInfo, ZR_AWARPZONEINFO_MEMBERS, ZR_AWARPZONEINFO_EVENTS)
ZR_MEMBER_TABLE(UAdminBase, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(UCheatManager, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(UGameProfile, ZR_UGAMEPROFILE_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ULevelSummary, ZR_ULEVELSUMMARY_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ULogEntry, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(UManifest, ZR_UMANIFEST_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(UPlayerInput, ZR_NO_MEMBERS, ZR_UPLAYERINPUT_EVENTS)
ZR_MEMBER_TABLE(UReachSpec, ZR_UREACHSPEC_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(UTextToSpeechAlias, ZR_UTEXTTOSPEECHALIAS_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(UWeaponFire, ZR_UWEAPONFIRE_MEMBERS, ZR_UWEAPONFIRE_EVENTS)

// The actor classes in registration order (the order of the program's
// class catalogue).
#define ZR_ACTOR_CLASSES(X)                                                                                            \
	X(ADecoVolumeObject)                                                                                               \
	X(AActor)                                                                                                          \
	X(ADecorationList)                                                                                                 \
	X(AKeypoint)                                                                                                       \
	X(APlayerChatManager)                                                                                              \
	X(AInfo)                                                                                                           \
	X(AVoiceChatRoom)                                                                                                  \
	X(AVoiceChatReplicationInfo) X(AReplicationInfo) X(AVehicle) X(APawn) X(AMaplistManagerBase) X(APrecacheHack)      \
	    X(UAdminBase) X(UPlayerInput) X(UCheatManager) X(AAnnouncerVoice) X(ARoadPathNode) X(APathNode) X(             \
	        ANavigationPoint) X(AFlyingPathNode) X(UGameProfile) X(AMutator) X(AAvoidMarker) X(ATriggers) X(UManifest) \
	        X(AJumpDest) X(AJumpPad) X(AAntiPortalActor) X(AWeaponAttachment) X(AInventoryAttachment) X(ATeamInfo)     \
	            X(AAutoDoor) X(ADoor) X(AAutoLadder) X(ALadder) X(ASmallNavigationPoint) X(ABlockingVolume) X(AVolume) \
	                X(ABrush) X(APotentialClimbWatcher) X(ALadderVolume) X(APhysicsVolume) X(ADefaultPhysicsVolume)    \
	                    X(ALineOfSightTrigger) X(AAIScript) X(ADamageType) X(ASVehicleTrigger) X(ASVehicleFactory)     \
	                        X(AVehiclePart) X(APlayerController) X(AController) X(AAIController) X(AAmmunition)        \
	                            X(AInventory) X(APowerups) X(APickup) X(AAmmo) X(ULogEntry) X(ULevelSummary)           \
	                                X(AGameReplicationInfo) X(AInternetInfo) X(ALinkedReplicationInfo)                 \
	                                    X(APlayerReplicationInfo) X(ALiftExit) X(ALiftCenter) X(ASavedMove) X(AHUD)    \
	                                        X(AWarpZoneMarker) X(ATrigger) X(AAIMarker) X(AInventorySpot)              \
	                                            X(APlayerStart) X(ATeleporter) X(AWarpZoneInfo) X(AZoneInfo)           \
	                                                X(AProjectile) X(ADecoration) X(AInterpolationPoint) X(AScout)     \
	                                                    X(UReachSpec) X(ASkyZoneInfo) X(ACamera) X(AGameInfo)          \
	                                                        X(ALevelInfo) X(UTextToSpeechAlias) X(AAmbientSound)       \
	                                                            X(AVignette) X(ANote) X(UWeaponFire) X(AWeapon)        \
	                                                                X(APolyMarker) X(AClipMarker) X(ALight)

// The actor structs, X(Struct, OwnerClass), and the actor classes,
// X(Class, SuperClass), super classes first.
#define ZR_ACTOR_STRUCT_TABLES(X)                                                                                      \
	X(FPointRegion, AActor)                                                                                            \
	X(FKRigidBodyState, AActor)                                                                                        \
	X(FDecorationEntry, ADecorationList)                                                                               \
	X(FAnimRep, AActor) X(FPackedPosition, APawn) X(FHitFxData, APawn) X(FPlayerNameInfo, APlayerController)           \
	    X(FSoundEmitter, AAmbientSound) X(FSpeechReplacement, UTextToSpeechAlias)
#define ZR_ACTOR_CLASS_TABLES(X)                                                                                       \
	X(AActor, UObject)                                                                                                 \
	X(AAntiPortalActor, AActor) X(ABrush, AActor) X(AController, AActor) X(AAIController, AController) X(              \
	    ADamageType, AActor) X(ADecoration, AActor) X(AHUD, AActor) X(AInfo, AActor) X(AAnnouncerVoice, AInfo)         \
	    X(AGameInfo, AInfo) X(AInternetInfo, AInfo) X(AInventory, AActor) X(AAmmunition, AInventory) X(                \
	        AInventoryAttachment, AActor) X(AKeypoint, AActor) X(AAIScript, AKeypoint) X(ADecorationList, AKeypoint) X(ADecoVolumeObject, AActor) X(AAmbientSound, AKeypoint)     \
	        X(AClipMarker, AKeypoint) X(AInterpolationPoint, AKeypoint) X(ALight, AActor) X(AMaplistManagerBase,       \
	                                                                                        AInfo) X(AMutator, AInfo)  \
	            X(ANavigationPoint, AActor) X(ADoor, ANavigationPoint) X(AAutoDoor, ADoor)                             \
	                X(AJumpDest, ANavigationPoint) X(AJumpPad, ANavigationPoint) X(ALiftCenter, ANavigationPoint)      \
	                    X(ALiftExit, ANavigationPoint) X(ANote, AActor) X(APathNode, ANavigationPoint) X(              \
	                        AFlyingPathNode, APathNode) X(APawn, AActor) X(APickup, AActor)                            \
	                        X(AAmmo, APickup) X(APlayerController, AController) X(ACamera, APlayerController) X(       \
	                            APolyMarker, AKeypoint) X(APotentialClimbWatcher, AInfo)                               \
	                            X(APowerups, AInventory) X(APrecacheHack, AActor) X(AProjectile, AActor) X(            \
	                                AReplicationInfo,                                                                  \
	                                AInfo) X(AGameReplicationInfo,                                                     \
	                                         AReplicationInfo) X(ALinkedReplicationInfo, AReplicationInfo)             \
	                                X(APlayerReplicationInfo,                                                          \
	                                  AReplicationInfo) X(ARoadPathNode, APathNode) X(ASVehicleFactory, AActor)        \
	                                    X(ASavedMove, AInfo) X(AScout, APawn) X(                                       \
	                                        ASmallNavigationPoint,                                                     \
	                                        ANavigationPoint) X(AAIMarker, ASmallNavigationPoint)                      \
	                                        X(AInventorySpot, ASmallNavigationPoint) X(                                \
	                                            ALadder, ASmallNavigationPoint) X(AAutoLadder, ALadder)                \
	                                            X(APlayerStart, ASmallNavigationPoint) X(ATeamInfo, AReplicationInfo)  \
	                                                X(AVoiceChatReplicationInfo, AReplicationInfo) X(AVoiceChatRoom, AInfo) X(APlayerChatManager, AInfo) X(                  \
	                                                    ATeleporter, ASmallNavigationPoint) X(ATriggers, AActor)       \
	                                                    X(AAvoidMarker, ATriggers) X(ALineOfSightTrigger, ATriggers)   \
	                                                        X(ASVehicleTrigger, ATriggers) X(ATrigger, ATriggers) X(   \
	                                                            AVehicle, APawn) X(AVehiclePart,                       \
	                                                                               AActor) X(AVignette, AActor)        \
	                                                            X(AVolume, ABrush) X(ABlockingVolume, AVolume) X(      \
	                                                                APhysicsVolume,                                    \
	                                                                AVolume) X(ADefaultPhysicsVolume, APhysicsVolume)  \
	                                                                X(ALadderVolume, APhysicsVolume) X(                \
	                                                                    AWarpZoneMarker,                               \
	                                                                    ASmallNavigationPoint) X(AWeapon, AInventory)  \
	                                                                    X(AWeaponAttachment, AInventoryAttachment) X(  \
	                                                                        AZoneInfo, AInfo) X(ALevelInfo, AZoneInfo) \
	                                                                        X(ASkyZoneInfo,                            \
	                                                                          AZoneInfo) X(AWarpZoneInfo, AZoneInfo)   \
	                                                                            X(UAdminBase,                          \
	                                                                              UObject) X(UCheatManager, UObject)   \
	                                                                                X(UGameProfile, UObject) X(        \
	                                                                                    ULevelSummary,                 \
	                                                                                    UObject) X(ULogEntry, UObject) \
	                                                                                    X(UManifest, UObject) X(       \
	                                                                                        UPlayerInput, UObject)     \
	                                                                                        X(UReachSpec, UObject)     \
	                                                                                            X(UTextToSpeechAlias,  \
	                                                                                              UObject)             \
	                                                                                                X(UWeaponFire,     \
	                                                                                                  UObject)
