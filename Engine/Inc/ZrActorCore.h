// AActor, the native base of everything placed in a level: the structs of
// the actor classes, the actor itself, and the enums and helpers every
// actor class uses. The derived classes sit in headers by topic, which
// ZrActor.h gathers; their fields come from the member tables in
// ZrActorTables.h.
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
