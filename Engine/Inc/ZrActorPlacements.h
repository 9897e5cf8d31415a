// Actors placed in a level: brushes and volumes, keypoints, lights,
// triggers, decorations and projectiles; and the few single actor classes
// of no other topic (the damage type, the HUD, the loading screen's actor).
#pragma once

#include "ZrActorCore.h"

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

class ANote : public AActor
{
	DECLARE_CLASS(ANote, AActor, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_ANOTE_MEMBERS)
	ANote() {}
	void CheckForErrors() override;
};

class APolyMarker : public AKeypoint
{
	DECLARE_CLASS(APolyMarker, AKeypoint, 0, Engine)
public:
	APolyMarker() {}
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

class ATrigger : public ATriggers
{
	DECLARE_CLASS(ATrigger, ATriggers, 0, Engine)
public:
	ATrigger() {}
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
