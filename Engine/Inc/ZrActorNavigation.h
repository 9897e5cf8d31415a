// The navigation network: navigation points and their kinds (doors,
// jumps, lifts, ladders, path nodes, player starts, teleporters) and the
// reach specs between them.
#pragma once

#include "ZrActorCore.h"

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

class ARoadPathNode : public APathNode
{
	DECLARE_CLASS(ARoadPathNode, APathNode, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AROADPATHNODE_MEMBERS)
	ARoadPathNode() {}
	INT ProscribedPathTo(ANavigationPoint* Dest) override;
	UBOOL ReviewPath(APawn* /*Scout*/) override { return 1; }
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

class AWarpZoneMarker : public ASmallNavigationPoint
{
	DECLARE_CLASS(AWarpZoneMarker, ASmallNavigationPoint, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AWARPZONEMARKER_MEMBERS)
	UBOOL IsIdentifiedAs(FName Name) override;
	AWarpZoneMarker() {}
	void addReachSpecs(APawn* Scout, UBOOL bOnlyChanged) override;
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
