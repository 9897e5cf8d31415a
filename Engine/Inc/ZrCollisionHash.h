// The level's actor collision structure, seen through one interface.
//
// A level with actor collision switched on keeps one structure that holds
// every actor with bCollideActors and answers which actors a line, a box at
// a point, a radius, an actor placed elsewhere or a box overlaps. Result
// lists are chains of FCheckResult records on the caller's memory stack,
// released by the caller's mark; a null list is empty.
#pragma once

#include "Core.h"
#include "ZrPrimitive.h"

class AActor;
class ULevel;

class FCollisionHashBase
{
public:
	virtual ~FCollisionHashBase() noexcept(false) {}

	// Per-tick upkeep.
	virtual void Tick() = 0;
	// Files an actor that has bCollideActors (checked); an actor being
	// destroyed is not entered.
	virtual void AddActor(AActor* Actor) = 0;
	// Takes an actor that has bCollideActors (checked) out of the structure.
	virtual void RemoveActor(AActor* Actor) = 0;
	// The actors a line (or a box of half-size Extent swept along it) hits.
	virtual FCheckResult* ActorLineCheck(FMemStack& Mem, const FVector& End, const FVector& Start,
	                                     const FVector& Extent, DWORD TraceFlags, DWORD ExtraNodeFlags,
	                                     AActor* SourceActor) = 0;
	// The actors whose collision overlaps the box Location +- Extent.
	virtual FCheckResult* ActorPointCheck(FMemStack& Mem, const FVector& Location, const FVector& Extent,
	                                      DWORD TraceFlags, DWORD ExtraNodeFlags, UBOOL bSingleResult) = 0;
	// The actors whose location lies within Radius of Location.
	virtual FCheckResult* ActorRadiusCheck(FMemStack& Mem, const FVector& Location, FLOAT Radius,
	                                       DWORD ExtraNodeFlags) = 0;
	// The actors that Actor's shape, placed at Location and Rotation, overlaps.
	virtual FCheckResult* ActorEncroachmentCheck(FMemStack& Mem, AActor* Actor, FVector Location, FRotator Rotation,
	                                             DWORD TraceFlags, DWORD ExtraNodeFlags) = 0;
	// The actors whose collision box overlaps Box (Actor's own box when null).
	virtual FCheckResult* ActorOverlapCheck(FMemStack& Mem, AActor* Actor, FBox* Box, UBOOL bBlockKarmaOnly) = 0;
	// Debug checks.
	virtual void CheckActorNotReferenced(AActor* Actor) = 0;
	virtual void CheckIsEmpty() = 0;
	virtual void CheckActorLocations(ULevel* Level) = 0;
};

// A new, empty collision structure; the caller owns it.
FCollisionHashBase* GNewCollisionHash();

// The plain structure: every filed actor in one list, each query tests
// them all in filing order. Small levels and tests use it, and it is the
// reference the tree-shaped structure is tested against.
class FBruteForceCollisionHash : public FCollisionHashBase
{
public:
	FBruteForceCollisionHash() {}
	~FBruteForceCollisionHash() noexcept(false) override;

	void Tick() override {}
	void AddActor(AActor* Actor) override;
	void RemoveActor(AActor* Actor) override;
	FCheckResult* ActorLineCheck(FMemStack& Mem, const FVector& End, const FVector& Start, const FVector& Extent,
	                             DWORD TraceFlags, DWORD ExtraNodeFlags, AActor* SourceActor) override;
	FCheckResult* ActorPointCheck(FMemStack& Mem, const FVector& Location, const FVector& Extent, DWORD TraceFlags,
	                              DWORD ExtraNodeFlags, UBOOL bSingleResult) override;
	FCheckResult* ActorRadiusCheck(FMemStack& Mem, const FVector& Location, FLOAT Radius,
	                               DWORD ExtraNodeFlags) override;
	FCheckResult* ActorEncroachmentCheck(FMemStack& Mem, AActor* Actor, FVector Location, FRotator Rotation,
	                                     DWORD TraceFlags, DWORD ExtraNodeFlags) override;
	FCheckResult* ActorOverlapCheck(FMemStack& Mem, AActor* Actor, FBox* Box, UBOOL bBlockKarmaOnly) override;
	void CheckActorNotReferenced(AActor* Actor) override;
	void CheckIsEmpty() override;
	void CheckActorLocations(ULevel* Level) override;

	// The filed actors, in filing order.
	const TArray<AActor*>& GetActors() const { return Actors; }
	// Whether an actor is filed.
	UBOOL Contains(const AActor* Actor) const;

private:
	TArray<AActor*> Actors;
};

/*-----------------------------------------------------------------------------
    The collision octree.
-----------------------------------------------------------------------------*/

// The world cube of the octree: centre (0, 0, 0), half-size 262144 (W).
extern const FPlane RootNodeBox;

enum
{
	// Nodes never split below this half-size: 262144 halves eleven times
	// down to 128, so no walk goes deeper than OCTREE_MAX_DEPTH below the
	// root.
	OCTREE_MIN_SPLIT_HALFSIZE = 100,
	OCTREE_MAX_DEPTH = 11,
};

// One node: the actors filed here and its eight children (none, or eight
// consecutive nodes of the pool). Nodes never store their cube.
struct FOctreeNode
{
	TArray<AActor*> Actors;
	// Pool index of the first child; INDEX_NONE for a leaf.
	INT Children = INDEX_NONE;
};
ZR_DECLARE_RELOCATABLE(FOctreeNode)

// The octree over the world cube. Nodes live in one pool and are named by
// 32-bit ids (pool index + 1) in the actors' OctreeNodeIds, so a pool that
// grows never leaves a stale node address behind. Inner nodes hold the
// actors whose box straddles a mid-plane of theirs.
class FCollisionOctree : public FCollisionHashBase
{
public:
	FCollisionOctree();
	~FCollisionOctree() noexcept(false) override;

	void Tick() override {}
	void AddActor(AActor* Actor) override;
	void RemoveActor(AActor* Actor) override;
	FCheckResult* ActorLineCheck(FMemStack& Mem, const FVector& End, const FVector& Start, const FVector& Extent,
	                             DWORD TraceFlags, DWORD ExtraNodeFlags, AActor* SourceActor) override;
	FCheckResult* ActorPointCheck(FMemStack& Mem, const FVector& Location, const FVector& Extent, DWORD TraceFlags,
	                              DWORD ExtraNodeFlags, UBOOL bSingleResult) override;
	FCheckResult* ActorRadiusCheck(FMemStack& Mem, const FVector& Location, FLOAT Radius,
	                               DWORD ExtraNodeFlags) override;
	FCheckResult* ActorEncroachmentCheck(FMemStack& Mem, AActor* Actor, FVector Location, FRotator Rotation,
	                                     DWORD TraceFlags, DWORD ExtraNodeFlags) override;
	FCheckResult* ActorOverlapCheck(FMemStack& Mem, AActor* Actor, FBox* Box, UBOOL bBlockKarmaOnly) override;
	void CheckActorNotReferenced(AActor* Actor) override;
	void CheckIsEmpty() override;
	void CheckActorLocations(ULevel* Level) override;

	// The node pool (tests check the invariants with it); node id N is
	// Nodes(N - 1), the root is id 1.
	const TArray<FOctreeNode>& GetNodes() const { return Nodes; }
	// The tag of the last query.
	INT CollisionTag;

	// Debug drawing on the temporary line batcher: the cube of node Node
	// (a pool index) in Color, and with bChildren that of every existing
	// node below it.
	void Draw(FColor Color, UBOOL bChildren, INT Node = 0, const FPlane& Cube = RootNodeBox);
	// For each node holding a selected actor: the node's cube once, and
	// each selected actor's octree box, then the node's children.
	void DrawFlaggedActors(INT Node = 0, const FPlane& Cube = RootNodeBox);

private:
	TArray<FOctreeNode> Nodes;

	// The state of the running query.
	FMemStack* QMem = nullptr;
	FCheckResult* QList = nullptr;
	FCheckResult* QNearest = nullptr;
	FVector QStart, QEnd, QDir, QInvDir, QExtent, QOrigin;
	DWORD QTraceFlags = 0, QExtraNodeFlags = 0;
	AActor* QSource = nullptr;
	FBox QBox;
	FLOAT QRadiusSquared = 0.f;
	INT QReflect = 0;
	UBOOL QParallel[3] = {0, 0, 0};
	UBOOL QBlockKarmaOnly = 0;
	UBOOL QEncroacher = 0;

	void NextTag() { CollisionTag = INT(DWORD(CollisionTag) + 1u); }
	FCheckResult* AddHit(const FCheckResult& Hit);

	// Filing.
	void SingleNodeFilter(AActor* Actor, INT Node, const FPlane& Cube, INT Depth);
	void MultiNodeFilter(AActor* Actor, INT Node, const FPlane& Cube, INT Depth);
	void StoreActor(AActor* Actor, INT Node, const FPlane& Cube, INT Depth);
	void FilterTest(AActor* Actor, UBOOL bSingle, INT Node, const FPlane& Cube, INT Depth, TArray<DWORD>& Out);

	// Queries.
	void ZeroExtentNode(INT Node, const FPlane& Cube, FLOAT tx0, FLOAT ty0, FLOAT tz0, FLOAT tx1, FLOAT ty1, FLOAT tz1,
	                    INT Depth);
	void ExtentNode(INT Node, const FPlane& Cube, INT Depth);
	void PointNode(INT Node, const FPlane& Cube, INT Depth);
	void RadiusNode(INT Node, const FPlane& Cube, INT Depth);
	void EncroachmentNode(INT Node, const FPlane& Cube, INT Depth);
	void OverlapNode(INT Node, const FPlane& Cube, INT Depth);
	void RemoveAllActors(INT Node, INT Depth);
	void WarnStillFiled(INT Node, INT Depth);
};

/*-----------------------------------------------------------------------------
    The collision hash grid: a sparse grid of 256-unit cells hashed into
    16384 buckets. An alternative behind the same interface; the level
    keeps the octree (GNewCollisionHash).
-----------------------------------------------------------------------------*/

enum
{
	HASH_BUCKETS = 16384,
	HASH_CELLS = 16384,
	HASH_CELL_SIZE = 256,
	HASH_WORLD_OFFSET = 262144,
	HASH_LINK_BLOCK = 1024,
	// An actor over more cells than this is kept in one list every query
	// tests; a query over more cells walks every link once instead.
	HASH_MAX_ACTOR_CELLS = 4096,
};

class FCollisionHash : public FCollisionHashBase
{
public:
	struct FCollisionLink
	{
		AActor* Actor;
		FCollisionLink* Next;
		INT Key;
	};

	FCollisionHash();
	~FCollisionHash() noexcept(false) override;

	void Tick() override {}
	void AddActor(AActor* Actor) override;
	void RemoveActor(AActor* Actor) override;
	FCheckResult* ActorLineCheck(FMemStack& Mem, const FVector& End, const FVector& Start, const FVector& Extent,
	                             DWORD TraceFlags, DWORD ExtraNodeFlags, AActor* SourceActor) override;
	FCheckResult* ActorPointCheck(FMemStack& Mem, const FVector& Location, const FVector& Extent, DWORD TraceFlags,
	                              DWORD ExtraNodeFlags, UBOOL bSingleResult) override;
	FCheckResult* ActorRadiusCheck(FMemStack& Mem, const FVector& Location, FLOAT Radius,
	                               DWORD ExtraNodeFlags) override;
	FCheckResult* ActorEncroachmentCheck(FMemStack& Mem, AActor* Actor, FVector Location, FRotator Rotation,
	                                     DWORD TraceFlags, DWORD ExtraNodeFlags) override;
	FCheckResult* ActorOverlapCheck(FMemStack& Mem, AActor* Actor, FBox* Box, UBOOL bBlockKarmaOnly) override;
	void CheckActorNotReferenced(AActor*) override {}
	void CheckIsEmpty() override {}
	void CheckActorLocations(ULevel*) override {}

	// The inclusive cell ranges of the actor's collision box; false when
	// the box is not valid or not finite.
	UBOOL GetActorExtent(AActor* Actor, INT& X0, INT& X1, INT& Y0, INT& Y1, INT& Z0, INT& Z1);
	// The distance along a unit direction component D from S to the far
	// face of cell K on that axis.
	static FLOAT DistanceToHashPlane(INT K, FLOAT D, FLOAT S, FLOAT CellSize);
	// The cell of a world coordinate (0..HASH_CELLS - 1; beyond the world
	// the end cells).
	static INT CellOf(DOUBLE Coordinate);
	// Actors over more than HASH_MAX_ACTOR_CELLS cells.
	const TArray<AActor*>& GetLargeActors() const { return Large; }
	// The key of a cell, x + 1024 y + 1048576 z in 32 bits: computed
	// unsigned, so the cells from z = 2048 up (about 262,000 units and
	// above) wrap instead of overflowing. Only compared for equality; cells
	// that share a key are one candidate too many for the exact tests.
	static constexpr INT KeyOf(INT X, INT Y, INT Z)
	{
		return static_cast<INT>(DWORD(X) + 1024u * DWORD(Y) + 1048576u * DWORD(Z));
	}

	static INT HashX[HASH_CELLS], HashY[HASH_CELLS], HashZ[HASH_CELLS];
	static UBOOL Inited;
	static INT CollisionTag;

private:
	FCollisionLink* Buckets[HASH_BUCKETS];
	FCollisionLink* FreeLinks = nullptr;
	TArray<FCollisionLink*> LinkBlocks;
	// The actors over very many cells.
	TArray<AActor*> Large;

	FCollisionLink* NewLink();
	FCollisionLink*& Bucket(INT X, INT Y, INT Z) { return Buckets[HashX[X] ^ HashY[Y] ^ HashZ[Z]]; }
	// Calls Visit for every unexamined actor that one of the cells of the
	// range holds, the large actors first.
	template <typename FVisit> void ForCells(INT X0, INT X1, INT Y0, INT Y1, INT Z0, INT Z1, FVisit&& Visit);
	template <typename FVisit> void ForCell(INT X, INT Y, INT Z, FVisit&& Visit);
};

// The cube of child I (bit 4 +X, bit 2 +Y, bit 1 +Z) of a node's cube.
FPlane appOctreeChildCube(const FPlane& Cube, INT I);
// The one child of a cube that wholly holds the box, or -1.
INT appOctreeFindChild(const FPlane& Cube, const FBox& Box);
// The children of a cube that the box reaches, in descending order; the
// count.
INT appOctreeFindChildren(const FPlane& Cube, const FBox& Box, INT Children[8]);
// Whether the segment Start + t Dir (0 <= t <= 1) meets the closed box.
UBOOL appOctreeLineBoxIntersect(const FVector& Center, const FVector& HalfSize, const FVector& Start,
                                const FVector& Dir, const FVector& InvDir);
// The least-Time hit of a list (the first of equal times), its Next
// cleared; null for an empty list.
FCheckResult* appFindFirstResult(FCheckResult* List);
