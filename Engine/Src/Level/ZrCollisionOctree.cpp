// The actor collision octree: a fixed world cube whose nodes, inner nodes
// and leaves alike, keep lists of actors. Queries prune by cubes and by the
// actors' filing boxes, then ask each candidate's own trace rules and
// collision primitive.
#include "ZrCollisionFilters.h"
#include "ZrLevel.h"
#include "ZrTempLineBatcher.h"

#include <cfloat>

// Files actors into a tree of cubes under one root cube and answers line, point, radius,
// encroachment and overlap queries by walking it. Filing stores a widened box on the actor, picks
// nodes by that box and records their ids on the actor, so removal needs no search. A query puts
// its parameters in the Q members, takes a new collision tag, walks down from node 0 and chains
// its hits through AddHit. That state is shared and the tag is written on the actors, so one query
// has to end before another starts on the same tree.
const FPlane RootNodeBox(0.f, 0.f, 0.f, 262144.f);

/*-----------------------------------------------------------------------------
    Shared per-actor tests.
-----------------------------------------------------------------------------*/

namespace ZrCollision
{
// Returns 0, which keeps the actor out of the tree, when its collision box is invalid, not finite
// or wholly beyond the root cube. In the first two cases the stored OctreeBox fields keep their
// old values; in the last they have already been overwritten.
UBOOL SetFilingBox(AActor* Actor)
{
	guard(ZrCollision::SetFilingBox);
	FBox Box = appActorCollisionBox(Actor);
	const FLOAT W = RootNodeBox.W;
	UBOOL bInside = Box.IsValid && ZrCollision::IsFinite(Box.Min) && ZrCollision::IsFinite(Box.Max);
	if (bInside)
	{
		// Widening makes the box prune more loosely than the actor's real bounds. Bounds from 0 to
		// 10 on X are filed as -4.2 to 14.2, with centre 5 and half-size 9.2.
		Box.Min -= FVector(4.2f, 4.2f, 4.2f);
		Box.Max += FVector(4.2f, 4.2f, 4.2f);
		Box.IsValid = 1;
		Actor->OctreeBox = Box;
		Actor->OctreeBoxExtent = (Box.Max - Box.Min) * 0.5f;
		Actor->OctreeBoxCenter = Box.Min + Actor->OctreeBoxExtent;
		// Overlap with the root cube is enough; containment is not required. A box from 262100 to
		// 262200 on X sticks out past 262144 and is still filed.
		bInside =
		    !(Box.Max.X < -W || Box.Min.X > W || Box.Max.Y < -W || Box.Min.Y > W || Box.Max.Z < -W || Box.Min.Z > W);
	}
	if (!bInside)
		GLog->Logf(TEXT("Octree Warning (AddActor): %s Outside World."), Actor->GetName());
	return bInside;
	unguard;
}

// The walk starts at Source itself, so an actor counts as being on its own chain, and a null
// Source gives 0. The link count ends the walk if owners form a loop; the answer is then 0 unless
// Actor was met before the limit.
UBOOL IsOnSourceOwnerChain(AActor* Actor, AActor* Source)
{
	INT Links = 0;
	for (AActor* A = Source; A; A = A->Owner)
	{
		if (A == Actor)
			return 1;
		if (++Links > MAX_OWNER_CHAIN)
		{
			GLog->Logf(NAME_Warning, TEXT("Owner chain of %s is too long; the walk stops"), Source->GetName());
			break;
		}
	}
	return 0;
}

// Before play begins an actor is filed in each node its box reaches; once play has begun, or
// without a level, it goes into one node, which makes refiling a moving actor cheaper.
UBOOL FilesInSingleNode(AActor* Actor)
{
	return !Actor->Level || Actor->Level->bPlayBegun;
}
} // namespace ZrCollision

using namespace ZrCollision;

/*-----------------------------------------------------------------------------
    Cube helpers.
-----------------------------------------------------------------------------*/

FPlane appOctreeChildCube(const FPlane& Cube, INT I)
{
	const FLOAT H = Cube.W * 0.5f;
	return FPlane(Cube.X + ((I & 4) ? H : -H), Cube.Y + ((I & 2) ? H : -H), Cube.Z + ((I & 1) ? H : -H), H);
}

// Gives the one child that holds the whole box, or -1 when the box straddles a centre plane. For a
// cube at the origin, a box spanning 1 to 5 on X, -3 to -1 on Y and 2 to 4 on Z gives 4 | 1 = 5;
// starting it at -1 on X gives -1. Only the centre planes are compared, so a box reaching past the
// cube's outer faces is still given a child.
INT appOctreeFindChild(const FPlane& Cube, const FBox& Box)
{
	INT Result = 0;
	const FLOAT C[3] = {Cube.X, Cube.Y, Cube.Z};
	const FLOAT Mn[3] = {Box.Min.X, Box.Min.Y, Box.Min.Z};
	const FLOAT Mx[3] = {Box.Max.X, Box.Max.Y, Box.Max.Z};
	const INT Bits[3] = {4, 2, 1};
	for (INT A = 0; A < 3; A++)
	{
		if (Mn[A] > C[A])
			Result |= Bits[A];
		else if (Mx[A] > C[A])
			return -1;
	}
	return Result;
}

// Fills Children with the numbers of the children the box reaches, highest first, and returns how
// many there are. For a cube at the origin, a box from -5 to 5 on X and 1 to 2 on Y and Z gives 7,
// then 3.
INT appOctreeFindChildren(const FPlane& Cube, const FBox& Box, INT Children[8])
{
	INT Count = 0;
	// Index 0 stands for the upper half and index 1 for the lower. The comparisons are strict, so
	// a box ending exactly on a centre plane is not passed to the half it merely touches.
	const UBOOL XHalves[2] = {Box.Max.X > Cube.X, Box.Min.X < Cube.X};
	const UBOOL YHalves[2] = {Box.Max.Y > Cube.Y, Box.Min.Y < Cube.Y};
	const UBOOL ZHalves[2] = {Box.Max.Z > Cube.Z, Box.Min.Z < Cube.Z};
	for (INT X = 0; X < 2; X++)
	{
		if (!XHalves[X])
			continue;
		for (INT Y = 0; Y < 2; Y++)
		{
			if (!YHalves[Y])
				continue;
			for (INT Z = 0; Z < 2; Z++)
				if (ZHalves[Z])
					Children[Count++] = (X ? 0 : 4) | (Y ? 0 : 2) | (Z ? 0 : 1);
		}
	}
	return Count;
}

// Clips the segment S + t * D, with t from 0 to 1, against the box with centre C and half-size R,
// one axis at a time, and fails once the remaining range is empty.
UBOOL appOctreeLineBoxIntersect(const FVector& C, const FVector& R, const FVector& S, const FVector& D,
                                const FVector& InvD)
{
	FLOAT TEnter = 0.f, TExit = 1.f;
	for (INT A = 0; A < 3; A++)
	{
		// With no movement on this axis there is no crossing to compute: the start must already
		// lie between the two faces, and the axis then puts no limit on t.
		if (D[A] == 0.f)
		{
			if (appFabs(S[A] - C[A]) > R[A])
				return 0;
			continue;
		}
		// With S = -50, D = 100, C = 0 and R = 10, Along is -0.5 and Half is 0.1, so the segment
		// enters at 0.4 and leaves at 0.6.
		const FLOAT Along = (S[A] - C[A]) * InvD[A];
		const FLOAT Half = R[A] * appFabs(InvD[A]);
		TExit = ZrMathDetail::FMin(TExit, Half - Along);
		TEnter = ZrMathDetail::FMax(TEnter, -Along - Half);
		if (TExit < TEnter)
			return 0;
	}
	return 1;
}

// Picks the hit with the lowest Time and cuts it off from the rest, so the caller gets a list of
// one, or null for an empty list. On equal times the one nearer the head stays, which in a list
// built by AddHit is the one found later.
FCheckResult* appFindFirstResult(FCheckResult* List)
{
	FCheckResult* Best = nullptr;
	for (FCheckResult* H = List; H; H = H->Next)
		if (!Best || H->Time < Best->Time)
			Best = H;
	if (Best)
		Best->Next = nullptr;
	return Best;
}

namespace
{
// The cube's centre and half-size as vectors.
FVector CubeCenter(const FPlane& Cube)
{
	return FVector(Cube.X, Cube.Y, Cube.Z);
}
FVector CubeHalf(const FPlane& Cube)
{
	return FVector(Cube.W, Cube.W, Cube.W);
}
// A zero component yields 0 instead of a division by zero. The value is only a filler, because
// appOctreeLineBoxIntersect tests D for zero before it uses the inverse.
FVector SafeInverse(const FVector& D)
{
	return FVector(D.X != 0.f ? 1.f / D.X : 0.f, D.Y != 0.f ? 1.f / D.Y : 0.f, D.Z != 0.f ? 1.f / D.Z : 0.f);
}
// Whether the cube lies wholly inside the box (faces at or within it).
UBOOL CubeInsideBox(const FPlane& Cube, const FBox& Box)
{
	return Box.Min.X <= Cube.X - Cube.W && Box.Max.X >= Cube.X + Cube.W && Box.Min.Y <= Cube.Y - Cube.W &&
	       Box.Max.Y >= Cube.Y + Cube.W && Box.Min.Z <= Cube.Z - Cube.W && Box.Max.Z >= Cube.Z + Cube.W;
}

// The child to visit first in the ray walk.
INT FindFirstNode(FLOAT tx0, FLOAT ty0, FLOAT tz0, FLOAT txm, FLOAT tym, FLOAT tzm)
{
	INT Answer = 0;
	// The ray enters through the face with the largest entry parameter, so that axis starts in its
	// lower half. Another axis starts in its upper half if its middle was crossed before that
	// moment. With entries 0.2, 0.1 and 0, tym 0.15 and tzm 0.5, the answer is 2.
	if (tx0 > ty0 && tx0 > tz0)
	{
		if (tym < tx0)
			Answer |= 2;
		if (tzm < tx0)
			Answer |= 1;
	}
	else if (ty0 > tz0)
	{
		if (txm < ty0)
			Answer |= 4;
		if (tzm < ty0)
			Answer |= 1;
	}
	else
	{
		if (txm < tz0)
			Answer |= 4;
		if (tym < tz0)
			Answer |= 2;
	}
	return Answer;
}

// The child of the smallest exit parameter; ties go to the later pair.
INT GetNextNode(FLOAT A, INT I, FLOAT B, INT J, FLOAT C, INT K)
{
	// Each parameter is where the ray leaves the current child on one axis, paired with the child
	// reached by leaving there. The number 8 stands for leaving the parent cube and ends the
	// caller's loop.
	if (A < B)
		return A < C ? I : K;
	return B < C ? J : K;
}
// Visits the children of a node that the query box reaches, in
// descending order, while the depth bound allows.
template <class F>
void DescendQueryBox(const TArray<FOctreeNode>& Nodes, INT Node, const FPlane& Cube, const FBox& Box, INT Depth,
                     F&& Visit)
{
	const INT First = Nodes(Node).Children;
	if (First == INDEX_NONE || Depth >= OCTREE_MAX_DEPTH)
		return;
	INT Children[8];
	const INT Count = appOctreeFindChildren(Cube, Box, Children);
	for (INT i = 0; i < Count; i++)
		Visit(First + Children[i], appOctreeChildCube(Cube, Children[i]), Depth + 1);
}
} // namespace

/*-----------------------------------------------------------------------------
    Construction and filing.
-----------------------------------------------------------------------------*/

FCollisionOctree::FCollisionOctree() : CollisionTag(0x1FFFFFFF)
{
	Nodes.AddZeroed(1);
	// A zero-filled node would name node 0, the root, as its first child; INDEX_NONE is what marks
	// a leaf.
	Nodes(0).Children = INDEX_NONE;
}

// The actors are unhooked before the nodes go, so none is left with ids into a tree that no longer
// exists. They must therefore still be alive when the octree is destroyed.
FCollisionOctree::~FCollisionOctree() noexcept(false)
{
	RemoveAllActors(0, 0);
	for (INT i = 0; i < Nodes.Num(); i++)
		Nodes(i).Actors.Empty();
}

// The actor must have bCollideActors set; one being deleted is ignored. An actor already filed is
// taken out first and filed afresh, so a second call doesn't duplicate entries, though it is
// logged outside the editor and network clients. If its box is then refused, the actor ends up in
// no node.
void FCollisionOctree::AddActor(AActor* Actor)
{
	guard(FCollisionOctree::AddActor);
	if (!Actor)
		return;
	// clang-format off
	check(Actor->bCollideActors);
	// clang-format on
	if (Actor->bDeleteMe || Actor->bBeingDestroyed)
		return;
	if (Actor->OctreeNodeIds.Num())
	{
		if (!GIsEditor && !(Actor->Level && Actor->Level->NetMode == NM_Client))
			GLog->Logf(TEXT("Octree Warning (AddActor): %s Already In Octree."), Actor->GetName());
		RemoveActor(Actor);
	}
	if (!SetFilingBox(Actor))
		return;
	// The choice is kept on the actor because a later split has to file it again in the same
	// manner, even if play has begun in the meantime.
	Actor->bOctreeSingleNode = FilesInSingleNode(Actor) ? 1 : 0;
	if (Actor->bOctreeSingleNode)
		SingleNodeFilter(Actor, 0, RootNodeBox, 0);
	else
		MultiNodeFilter(Actor, 0, RootNodeBox, 0);
	// RemoveActor compares this with the current location to notice an actor that was moved
	// without being taken out first.
	Actor->OctreeLocation = Actor->Location;
	unguard;
}

void FCollisionOctree::SingleNodeFilter(AActor* Actor, INT Node, const FPlane& Cube, INT Depth)
{
	// The actor sinks until its box straddles a centre plane, a leaf is reached or the depth bound
	// stops it. That is why inner nodes hold actors too.
	const INT C = appOctreeFindChild(Cube, Actor->OctreeBox);
	const INT First = Nodes(Node).Children;
	if (First != INDEX_NONE && C != -1 && Depth < OCTREE_MAX_DEPTH)
		SingleNodeFilter(Actor, First + C, appOctreeChildCube(Cube, C), Depth + 1);
	else
		StoreActor(Actor, Node, Cube, Depth);
}

void FCollisionOctree::MultiNodeFilter(AActor* Actor, INT Node, const FPlane& Cube, INT Depth)
{
	const INT First = Nodes(Node).Children;
	// A cube wholly covered by the box takes the actor itself; going on would only list it in each
	// node beneath.
	if (First == INDEX_NONE || Depth >= OCTREE_MAX_DEPTH || CubeInsideBox(Cube, Actor->OctreeBox))
	{
		StoreActor(Actor, Node, Cube, Depth);
		return;
	}
	INT Children[8];
	const INT Count = appOctreeFindChildren(Cube, Actor->OctreeBox, Children);
	for (INT i = 0; i < Count; i++)
		MultiNodeFilter(Actor, First + Children[i], appOctreeChildCube(Cube, Children[i]), Depth + 1);
}

void FCollisionOctree::StoreActor(AActor* Actor, INT Node, const FPlane& Cube, INT Depth)
{
	guard(FCollisionOctree::StoreActor);
	// A leaf takes three actors; the fourth splits it, provided the child cubes stay above the
	// minimum size and the depth bound allows it. A node that already has children takes any
	// number, which also lets the refiling below leave straddling actors here without splitting
	// again.
	if (Nodes(Node).Actors.Num() > 2 && Nodes(Node).Children == INDEX_NONE &&
	    Cube.W * 0.5f > FLOAT(OCTREE_MIN_SPLIT_HALFSIZE) && Depth < OCTREE_MAX_DEPTH)
	{
		// Split: the node's actors and the arriving one are filed again
		// from here; the pool may move while it grows, so nodes are
		// reached by index only.
		const INT First = Nodes.AddZeroed(8);
		for (INT i = 0; i < 8; i++)
			Nodes(First + i).Children = INDEX_NONE;
		Nodes(Node).Children = First;
		// The list is copied because the refiling loop may add some of the same actors back to
		// this node. The children are linked before that loop, or the filters would see a leaf and
		// send everyone straight back.
		TArray<AActor*> Arrivals = Nodes(Node).Actors;
		Arrivals.AddItem(Actor);
		Nodes(Node).Actors.Empty();
		// Ids are the node index plus one, so 0 is never a valid id.
		const DWORD Id = DWORD(Node + 1);
		for (INT i = 0; i < Arrivals.Num(); i++)
		{
			AActor* A = Arrivals(i);
			{
				// Residents give up their id for this node before being filed again, or an actor
				// that moves down would keep an id for a list it has left. The arriving actor has
				// no such id yet.
				const INT At = A->OctreeNodeIds.FindItemIndex(Id);
				if (At != INDEX_NONE)
					A->OctreeNodeIds.Remove(At);
			}
			if (A->bOctreeSingleNode)
				SingleNodeFilter(A, Node, Cube, Depth);
			else
				MultiNodeFilter(A, Node, Cube, Depth);
		}
		return;
	}
	Nodes(Node).Actors.AddItem(Actor);
	Actor->OctreeNodeIds.AddItem(DWORD(Node + 1));
	unguard;
}

// Works from the ids stored on the actor, not from its position, so an actor that has moved is
// still taken out of the right nodes and only logged. Outside the editor, bCollideActors must
// still be set at this point. Nodes emptied here keep their children; nothing is merged back.
void FCollisionOctree::RemoveActor(AActor* Actor)
{
	guard(FCollisionOctree::RemoveActor);
	if (!Actor)
		return;
	// clang-format off
	check(Actor->bCollideActors || GIsEditor);
	// clang-format on
	if (!Actor->bDeleteMe && Actor->Location != Actor->OctreeLocation)
		GLog->Logf(TEXT("Octree Warning (RemoveActor): %s moved without proper hashing"), Actor->GetName());
	for (INT i = 0; i < Actor->OctreeNodeIds.Num(); i++)
	{
		const DWORD Id = Actor->OctreeNodeIds(i);
		// clang-format off
		check(Id != 0 && Id <= DWORD(Nodes.Num()) && "node");
		// clang-format on
		Nodes(INT(Id) - 1).Actors.RemoveItem(Actor);
	}
	Actor->OctreeNodeIds.Empty();
	unguard;
}

/*-----------------------------------------------------------------------------
    Debug drawing.
-----------------------------------------------------------------------------*/

namespace
{
FBox OctreeCubeBox(const FPlane& Cube)
{
	const FVector Centre(Cube.X, Cube.Y, Cube.Z), Half(Cube.W, Cube.W, Cube.W);
	return FBox(Centre - Half, Centre + Half);
}
} // namespace

// Draws the given cube and, if asked, everything beneath it. Node and Cube must belong together,
// since the tree stores no cubes and each child's is derived from the one passed in.
void FCollisionOctree::Draw(FColor Color, UBOOL bChildren, INT Node, const FPlane& Cube)
{
	guard(FCollisionOctree::Draw);
	FTempLineBatcher* Queue = appDebugDrawQueue();
	if (!Queue || !Nodes.IsValidIndex(Node))
		return;
	Queue->AddBox(OctreeCubeBox(Cube), Color);
	const INT First = Nodes(Node).Children;
	if (bChildren && First != INDEX_NONE)
		for (INT i = 0; i < 8; i++)
			Draw(Color, 1, First + i, appOctreeChildCube(Cube, i));
	unguard;
}

void FCollisionOctree::DrawFlaggedActors(INT Node, const FPlane& Cube)
{
	guard(FCollisionOctree::DrawFlaggedActors);
	FTempLineBatcher* Queue = appDebugDrawQueue();
	if (!Queue || !Nodes.IsValidIndex(Node))
		return;
	UBOOL bNodeDrawn = 0;
	for (AActor* A : Nodes(Node).Actors)
		if (A && A->bSelected)
		{
			// The node's own box is queued once, at its first selected actor. An actor filed in
			// several nodes has its box queued again for each of them.
			if (!bNodeDrawn)
				Queue->AddBox(OctreeCubeBox(Cube), FColor(0, 255, 0));
			bNodeDrawn = 1;
			Queue->AddBox(A->OctreeBox, FColor(255, 0, 0));
		}
	const INT First = Nodes(Node).Children;
	if (First != INDEX_NONE)
		for (INT i = 0; i < 8; i++)
			DrawFlaggedActors(First + i, appOctreeChildCube(Cube, i));
	unguard;
}

// Takes each actor out of all its nodes at once, so nodes visited later may already be empty. The
// ids are range-checked here instead of asserted, which lets the teardown go on past a bad one.
void FCollisionOctree::RemoveAllActors(INT Node, INT Depth)
{
	guard(FCollisionOctree::RemoveAllActors);
	INT Guard = 1 << 20;
	// Each turn makes progress: an actor whose ids don't include this node loses them in one turn
	// and is dropped by the empty-ids branch in the next. The counter is a further bound on the
	// loop.
	while (Nodes(Node).Actors.Num() && Guard-- > 0)
	{
		AActor* A = Nodes(Node).Actors(0);
		if (!A->OctreeNodeIds.Num())
		{
			GLog->Logf(TEXT("Actor (%s) in Octree, but Actor->OctreeNodes empty."), A->GetName());
			Nodes(Node).Actors.Remove(0);
			continue;
		}
		// Taken out without the move warning: the structure goes away.
		for (INT i = 0; i < A->OctreeNodeIds.Num(); i++)
		{
			const DWORD Id = A->OctreeNodeIds(i);
			if (Id != 0 && Id <= DWORD(Nodes.Num()))
				Nodes(INT(Id) - 1).Actors.RemoveItem(A);
		}
		A->OctreeNodeIds.Empty();
	}
	const INT First = Nodes(Node).Children;
	if (First != INDEX_NONE && Depth < OCTREE_MAX_DEPTH)
		for (INT i = 0; i < 8; i++)
			RemoveAllActors(First + i, Depth + 1);
	unguard;
}

/*-----------------------------------------------------------------------------
    Queries.
-----------------------------------------------------------------------------*/

FCheckResult* FCollisionOctree::AddHit(const FCheckResult& Hit)
{
	// Hits are taken from the memory stack passed to the query, so the octree doesn't own or free
	// them. New ones go to the head, so an uncut list runs from the last found to the first.
	FCheckResult* New = FCheckResult::New(*QMem);
	*New = Hit;
	New->Next = QList;
	QList = New;
	return New;
}

FCheckResult* FCollisionOctree::ActorLineCheck(FMemStack& Mem, const FVector& End, const FVector& Start,
                                               const FVector& Extent, DWORD TraceFlags, DWORD ExtraNodeFlags,
                                               AActor* SourceActor)
{
	guard(FCollisionOctree::ActorLineCheck);
	// The new tag lets the walk recognise an actor it has already met, since one actor may be
	// listed in several nodes.
	NextTag();
	QList = QNearest = nullptr;
	if (!ZrCollision::IsFinite(Start) || !ZrCollision::IsFinite(End) || !ZrCollision::IsFinite(Extent))
		return nullptr;
	QMem = &Mem;
	QStart = Start;
	QEnd = End;
	QDir = End - Start;
	QInvDir = SafeInverse(QDir);
	QExtent = Extent;
	QTraceFlags = TraceFlags;
	QExtraNodeFlags = ExtraNodeFlags;
	QSource = SourceActor;
	if (SourceActor && SourceActor->bTraceBoneModels)
		QExtraNodeFlags |= 0x100;

	// A zero extent takes the ray walk, which visits children in order along the line; other
	// extents take the box walk, which has no such order.
	if (Extent == FVector(0, 0, 0))
	{
		// Reflect the ray so that every direction component is
		// non-negative; the world cube is centred on the origin.
		QOrigin = Start;
		FVector D = QDir;
		QReflect = 0;
		const INT Bits[3] = {4, 2, 1};
		for (INT A = 0; A < 3; A++)
			if (D[A] < 0.f)
			{
				QOrigin[A] = -QOrigin[A];
				D[A] = -D[A];
				QReflect |= Bits[A];
			}
		FLOAT T0[3], T1[3];
		const FLOAT W = RootNodeBox.W;
		for (INT A = 0; A < 3; A++)
		{
			QParallel[A] = D[A] == 0.f;
			if (!QParallel[A])
			{
				// T0 and T1 are the ray parameters at the lower and upper world faces, where 0 is
				// Start and 1 is End. An origin of 0 and a direction of 524288 give -0.5 and 0.5.
				T0[A] = (-W - QOrigin[A]) * (1.f / D[A]);
				T1[A] = (W - QOrigin[A]) * (1.f / D[A]);
			}
			else
			{
				T0[A] = (-W - QOrigin[A]) > 0.f ? FLT_MAX : -FLT_MAX;
				T1[A] = (W - QOrigin[A]) > 0.f ? FLT_MAX : -FLT_MAX;
			}
		}
		const FLOAT MaxT0 = ZrMathDetail::FMax(T0[0], ZrMathDetail::FMax(T0[1], T0[2]));
		const FLOAT MaxT1 = ZrMathDetail::FMax(T1[0], ZrMathDetail::FMax(T1[1], T1[2]));
		if (MaxT0 < MaxT1)
			ZeroExtentNode(0, RootNodeBox, T0[0], T0[1], T0[2], T1[0], T1[1], T1[2], 0);
		if ((TraceFlags & TRACE_NearestOnly) && QNearest)
		{
			QNearest->Next = nullptr;
			QList = QNearest;
		}
	}
	else
	{
		// The box spans the whole sweep, grown by the extent, and is used to choose children
		// before the finer line test.
		QBox = FBox(Start, Start);
		QBox += End;
		QBox.Min -= Extent;
		QBox.Max += Extent;
		ExtentNode(0, RootNodeBox, 0);
	}
	FCheckResult* Result = QList;
	// The box walk doesn't track its nearest hit, so its whole list is searched here. After the
	// ray walk the list already holds a single entry.
	if (Result && (TraceFlags & TRACE_NearestOnly))
		Result = appFindFirstResult(Result);
	QList = QNearest = nullptr;
	QSource = nullptr;
	return Result;
	unguard;
}

void FCollisionOctree::ZeroExtentNode(INT Node, const FPlane& Cube, FLOAT tx0, FLOAT ty0, FLOAT tz0, FLOAT tx1,
                                      FLOAT ty1, FLOAT tz1, INT Depth)
{
	// An exit parameter below 0 means the cube lies behind the start of the line.
	if (tx1 < 0.f || ty1 < 0.f || tz1 < 0.f)
		return;
	// In nearest-only mode the best hit so far shortens the line: with a hit at 0.3, a cube
	// entered at 0.4 can't hold a nearer one and is skipped.
	const FLOAT Limit = ((QTraceFlags & TRACE_NearestOnly) && QNearest) ? QNearest->Time : 1.f;
	if (tx0 > Limit || ty0 > Limit || tz0 > Limit)
		return;

	for (INT i = 0; i < Nodes(Node).Actors.Num(); i++)
	{
		AActor* A = Nodes(Node).Actors(i);
		if (A->CollisionTag == CollisionTag)
			continue;
		// The tag is set before the tests, so an actor that fails them isn't asked again in
		// another node.
		A->CollisionTag = CollisionTag;
		if (!IsLineCandidate(A, QSource, QTraceFlags, 1))
			continue;
		// The box test uses the real start and direction; the reflected origin serves only the
		// choice of cubes.
		if (!appOctreeLineBoxIntersect(A->OctreeBoxCenter, A->OctreeBoxExtent, QStart, QDir, QInvDir))
			continue;
		FCheckResult Hit(1.f);
		if (appActorLineCheck(Hit, A, QEnd, QStart, QExtent, QExtraNodeFlags, QTraceFlags) != 0)
			continue;
		FCheckResult* New = AddHit(Hit);
		if (!QNearest || New->Time < QNearest->Time)
			QNearest = New;
		if (QTraceFlags & TRACE_AnyHit)
			return;
	}

	const INT First = Nodes(Node).Children;
	if (First == INDEX_NONE || Depth >= OCTREE_MAX_DEPTH)
		return;
	const FVector Center = CubeCenter(Cube);
	// The middle is halfway between entry and exit, except on a parallel axis, where averaging the
	// two huge values would say nothing. There the side of the centre on which the origin lies
	// decides, which works with the real cube because an axis without movement is never reflected.
	const FLOAT txm = QParallel[0] ? (QOrigin.X < Center.X ? FLT_MAX : -FLT_MAX) : 0.5f * (tx0 + tx1);
	const FLOAT tym = QParallel[1] ? (QOrigin.Y < Center.Y ? FLT_MAX : -FLT_MAX) : 0.5f * (ty0 + ty1);
	const FLOAT tzm = QParallel[2] ? (QOrigin.Z < Center.Z ? FLT_MAX : -FLT_MAX) : 0.5f * (tz0 + tz1);
	INT M = FindFirstNode(tx0, ty0, tz0, txm, tym, tzm);
	// Each step moves to a higher child number, so at most eight steps.
	for (INT Steps = 0; M < 8 && Steps < 8; Steps++)
	{
		// M counts children in reflected space and the exclusive-or turns it back into a stored
		// child. For a ray running towards negative X, QReflect is 4, so step 0 visits child 4.
		const INT Child = M ^ QReflect;
		const FPlane ChildCube = appOctreeChildCube(Cube, Child);
		// For each axis a clear bit in M passes the range from entry to middle, a set bit the
		// range from middle to exit. The next step can only set one more bit or leave: from 5,
		// crossing the middle of Y leads to 7, while leaving on X or Z gives 8.
		switch (M)
		{
		case 0:
			ZeroExtentNode(First + Child, ChildCube, tx0, ty0, tz0, txm, tym, tzm, Depth + 1);
			M = GetNextNode(txm, 4, tym, 2, tzm, 1);
			break;
		case 1:
			ZeroExtentNode(First + Child, ChildCube, tx0, ty0, tzm, txm, tym, tz1, Depth + 1);
			M = GetNextNode(txm, 5, tym, 3, tz1, 8);
			break;
		case 2:
			ZeroExtentNode(First + Child, ChildCube, tx0, tym, tz0, txm, ty1, tzm, Depth + 1);
			M = GetNextNode(txm, 6, ty1, 8, tzm, 3);
			break;
		case 3:
			ZeroExtentNode(First + Child, ChildCube, tx0, tym, tzm, txm, ty1, tz1, Depth + 1);
			M = GetNextNode(txm, 7, ty1, 8, tz1, 8);
			break;
		case 4:
			ZeroExtentNode(First + Child, ChildCube, txm, ty0, tz0, tx1, tym, tzm, Depth + 1);
			M = GetNextNode(tx1, 8, tym, 6, tzm, 5);
			break;
		case 5:
			ZeroExtentNode(First + Child, ChildCube, txm, ty0, tzm, tx1, tym, tz1, Depth + 1);
			M = GetNextNode(tx1, 8, tym, 7, tz1, 8);
			break;
		case 6:
			ZeroExtentNode(First + Child, ChildCube, txm, tym, tz0, tx1, ty1, tzm, Depth + 1);
			M = GetNextNode(tx1, 8, ty1, 8, tzm, 7);
			break;
		default:
			ZeroExtentNode(First + Child, ChildCube, txm, tym, tzm, tx1, ty1, tz1, Depth + 1);
			M = 8;
			break;
		}
	}
}

void FCollisionOctree::ExtentNode(INT Node, const FPlane& Cube, INT Depth)
{
	for (INT i = 0; i < Nodes(Node).Actors.Num(); i++)
	{
		AActor* A = Nodes(Node).Actors(i);
		if (A->CollisionTag == CollisionTag)
			continue;
		A->CollisionTag = CollisionTag;
		if (!IsLineCandidate(A, QSource, QTraceFlags, 0))
			continue;
		// Growing the actor's box by the extent lets the swept box be tested as a plain line.
		if (!appOctreeLineBoxIntersect(A->OctreeBoxCenter, A->OctreeBoxExtent + QExtent, QStart, QDir, QInvDir))
			continue;
		FCheckResult Hit(1.f);
		if (appActorLineCheck(Hit, A, QEnd, QStart, QExtent, QExtraNodeFlags, QTraceFlags) != 0)
			continue;
		AddHit(Hit);
		if (QTraceFlags & TRACE_AnyHit)
			return;
	}
	const INT First = Nodes(Node).Children;
	if (First == INDEX_NONE || Depth >= OCTREE_MAX_DEPTH)
		return;
	INT Children[8];
	const INT Count = appOctreeFindChildren(Cube, QBox, Children);
	for (INT i = 0; i < Count; i++)
	{
		const FPlane ChildCube = appOctreeChildCube(Cube, Children[i]);
		// QBox also covers corners that a diagonal sweep never comes near, so each child cube,
		// grown by the extent, is tested against the line as well.
		if (appOctreeLineBoxIntersect(CubeCenter(ChildCube), CubeHalf(ChildCube) + QExtent, QStart, QDir, QInvDir))
			ExtentNode(First + Children[i], ChildCube, Depth + 1);
		// A hit found below ends the loop at each level on the way up, so an any-hit query visits
		// no further cubes.
		if (QList && (QTraceFlags & TRACE_AnyHit))
			return;
	}
}

FCheckResult* FCollisionOctree::ActorPointCheck(FMemStack& Mem, const FVector& Location, const FVector& Extent,
                                                DWORD TraceFlags, DWORD ExtraNodeFlags, UBOOL bSingleResult)
{
	guard(FCollisionOctree::ActorPointCheck);
	NextTag();
	QList = nullptr;
	if (!ZrCollision::IsFinite(Location) || !ZrCollision::IsFinite(Extent))
		return nullptr;
	QMem = &Mem;
	QTraceFlags = TraceFlags | (bSingleResult ? DWORD(TRACE_AnyHit) : 0u);
	QExtraNodeFlags = ExtraNodeFlags;
	QStart = Location;
	QExtent = Extent;
	QBox = FBox(Location - Extent, Location + Extent);
	PointNode(0, RootNodeBox, 0);
	FCheckResult* Result = QList;
	QList = nullptr;
	return Result;
	unguard;
}

void FCollisionOctree::PointNode(INT Node, const FPlane& Cube, INT Depth)
{
	for (INT i = 0; i < Nodes(Node).Actors.Num(); i++)
	{
		AActor* A = Nodes(Node).Actors(i);
		if (!A->bBlockExtentChecks || A->CollisionTag == CollisionTag)
			continue;
		// A point check has no source actor, so the trace rules are asked with null. The tag is
		// set only after they agree, so an actor they refuse may be asked again in another node.
		if (!A->ShouldTrace(nullptr, QTraceFlags))
			continue;
		A->CollisionTag = CollisionTag;
		if (!BoxesOverlap(A->OctreeBox, QBox))
			continue;
		FCheckResult Hit(1.f);
		if (appActorPointCheck(Hit, A, QStart, QExtent, 0) != 0)
			continue;
		// A primitive naming another actor is a fault of that primitive,
		// which may come from a package: its answer is left out, as the
		// grid leaves it out, with one warning for the actor.
		if (Hit.Actor != A)
		{
			static FObjectWarnList Warned(TEXT("Collision octree"), 1024);
			if (Warned.First(A))
				GLog->Logf(NAME_Warning,
				           TEXT("%s: its primitive's point check named another actor; the hit is left out"),
				           A->GetName());
			continue;
		}
		AddHit(Hit);
		if (QTraceFlags & TRACE_AnyHit)
			return;
	}
	DescendQueryBox(Nodes, Node, Cube, QBox, Depth,
	                [this](INT Child, const FPlane& ChildCube, INT ChildDepth)
	                { PointNode(Child, ChildCube, ChildDepth); });
}

FCheckResult* FCollisionOctree::ActorRadiusCheck(FMemStack& Mem, const FVector& Location, FLOAT Radius,
                                                 DWORD /*ExtraNodeFlags*/)
{
	guard(FCollisionOctree::ActorRadiusCheck);
	NextTag();
	QList = nullptr;
	if (!ZrCollision::IsFinite(Location) || !ZrCollision::IsFinite(Radius))
		return nullptr;
	QMem = &Mem;
	QStart = Location;
	QRadiusSquared = Radius * Radius;
	// The box around the sphere only selects nodes; the distance test in RadiusNode decides.
	QBox = FBox(Location - FVector(Radius, Radius, Radius), Location + FVector(Radius, Radius, Radius));
	RadiusNode(0, RootNodeBox, 0);
	FCheckResult* Result = QList;
	QList = nullptr;
	return Result;
	unguard;
}

void FCollisionOctree::RadiusNode(INT Node, const FPlane& Cube, INT Depth)
{
	for (INT i = 0; i < Nodes(Node).Actors.Num(); i++)
	{
		AActor* A = Nodes(Node).Actors(i);
		if (A->CollisionTag == CollisionTag)
			continue;
		A->CollisionTag = CollisionTag;
		const FVector Center = (A->OctreeBox.Min + A->OctreeBox.Max) * 0.5f;
		// An actor counts by the centre of its filing box, not by how far it reaches, and the
		// limit itself is excluded. With a radius of 100, a centre 60 and 80 units away gives
		// exactly 10000 and is left out.
		if ((Center - QStart).SizeSquared() < QRadiusSquared)
		{
			FCheckResult Hit(1.f);
			Hit.Actor = A;
			AddHit(Hit);
		}
	}
	DescendQueryBox(Nodes, Node, Cube, QBox, Depth,
	                [this](INT Child, const FPlane& ChildCube, INT ChildDepth)
	                { RadiusNode(Child, ChildCube, ChildDepth); });
}

FCheckResult* FCollisionOctree::ActorEncroachmentCheck(FMemStack& Mem, AActor* Actor, FVector Location,
                                                       FRotator Rotation, DWORD TraceFlags, DWORD ExtraNodeFlags)
{
	guard(FCollisionOctree::ActorEncroachmentCheck);
	NextTag();
	QList = nullptr;
	if (!Actor || !ZrCollision::IsFinite(Location))
		return nullptr;
	const FVector SavedLocation = Actor->Location;
	const FRotator SavedRotation = Actor->Rotation;
	// The actor is placed at the tested pose for the length of the walk, because both its box and
	// IsOverlapping work from its own location and rotation. It isn't refiled, so its entries in
	// the tree stay where they were.
	Actor->Location = Location;
	Actor->Rotation = Rotation;
	QBox = appActorCollisionBox(Actor);
	if (QBox.IsValid && ZrCollision::IsFinite(QBox.Min) && ZrCollision::IsFinite(QBox.Max))
	{
		QMem = &Mem;
		QSource = Actor;
		QTraceFlags = TraceFlags;
		QExtraNodeFlags = ExtraNodeFlags;
		QEncroacher = Actor->IsEncroacher();
		EncroachmentNode(0, RootNodeBox, 0);
	}
	Actor->Location = SavedLocation;
	Actor->Rotation = SavedRotation;
	FCheckResult* Result = QList;
	QList = nullptr;
	QSource = nullptr;
	return Result;
	unguard;
}

void FCollisionOctree::EncroachmentNode(INT Node, const FPlane& Cube, INT Depth)
{
	for (INT i = 0; i < Nodes(Node).Actors.Num(); i++)
	{
		AActor* B = Nodes(Node).Actors(i);
		if (B->CollisionTag == CollisionTag || B->IsJoinedTo(QSource))
			continue;
		if (!B->ShouldTrace(QSource, QTraceFlags))
			continue;
		if (QEncroacher && B->bWorldGeometry)
			continue;
		B->CollisionTag = CollisionTag;
		if (!BoxesOverlap(B->OctreeBox, QBox))
			continue;
		FCheckResult Hit(1.f);
		if (!QSource->IsOverlapping(B, &Hit))
			continue;
		// The hit is made to name the actor found in the tree, whatever the overlap test wrote
		// there. All overlaps are collected; the walk has no early exit for TRACE_AnyHit.
		Hit.Actor = B;
		Hit.Primitive = nullptr;
		AddHit(Hit);
	}
	DescendQueryBox(Nodes, Node, Cube, QBox, Depth,
	                [this](INT Child, const FPlane& ChildCube, INT ChildDepth)
	                { EncroachmentNode(Child, ChildCube, ChildDepth); });
}

FCheckResult* FCollisionOctree::ActorOverlapCheck(FMemStack& Mem, AActor* Actor, FBox* Box, UBOOL bBlockKarmaOnly)
{
	guard(FCollisionOctree::ActorOverlapCheck);
	NextTag();
	QList = nullptr;
	// Without a box the actor's filing box is used, as it stood when last filed and with its
	// widening. With neither, the validity test ends the query.
	const FBox Use = Box ? *Box : (Actor ? Actor->OctreeBox : FBox(0));
	if (!Use.IsValid || !ZrCollision::IsFinite(Use.Min) || !ZrCollision::IsFinite(Use.Max))
		return nullptr;
	QMem = &Mem;
	QBox = Use;
	QSource = Actor;
	QBlockKarmaOnly = bBlockKarmaOnly;
	OverlapNode(0, RootNodeBox, 0);
	FCheckResult* Result = QList;
	QList = nullptr;
	QSource = nullptr;
	return Result;
	unguard;
}

void FCollisionOctree::OverlapNode(INT Node, const FPlane& Cube, INT Depth)
{
	for (INT i = 0; i < Nodes(Node).Actors.Num(); i++)
	{
		AActor* B = Nodes(Node).Actors(i);
		// The actor asked about is left out of its own result; with a null Actor nothing is left
		// out on that account.
		if (B == QSource || B->CollisionTag == CollisionTag)
			continue;
		B->CollisionTag = CollisionTag;
		if (QBlockKarmaOnly && !B->bBlockKarma)
			continue;
		if (BoxesOverlap(B->OctreeBox, QBox))
		{
			FCheckResult Hit(1.f);
			Hit.Actor = B;
			AddHit(Hit);
		}
	}
	DescendQueryBox(Nodes, Node, Cube, QBox, Depth,
	                [this](INT Child, const FPlane& ChildCube, INT ChildDepth)
	                { OverlapNode(Child, ChildCube, ChildDepth); });
}

/*-----------------------------------------------------------------------------
    Diagnostics.
-----------------------------------------------------------------------------*/

void FCollisionOctree::CheckActorNotReferenced(AActor* /*Actor*/) {}

// Only logs what is still filed and takes nothing out. An actor held by several nodes is named
// once for each.
void FCollisionOctree::CheckIsEmpty()
{
	WarnStillFiled(0, 0);
}

void FCollisionOctree::WarnStillFiled(INT Node, INT Depth)
{
	for (INT i = 0; i < Nodes(Node).Actors.Num(); i++)
		GLog->Logf(TEXT("Octree Warning (~FOctreeNode): %s Still In Node."), Nodes(Node).Actors(i)->GetName());
	const INT First = Nodes(Node).Children;
	if (First != INDEX_NONE && Depth < OCTREE_MAX_DEPTH)
		for (INT i = 0; i < 8; i++)
			WarnStillFiled(First + i, Depth + 1);
}

// Repeats the decisions of SingleNodeFilter and MultiNodeFilter but collects node ids instead of
// storing the actor. A change to either filter has to be made here too, or CheckActorLocations
// will report actors that are filed correctly.
void FCollisionOctree::FilterTest(AActor* Actor, UBOOL bSingle, INT Node, const FPlane& Cube, INT Depth,
                                  TArray<DWORD>& Out)
{
	const INT First = Nodes(Node).Children;
	if (bSingle)
	{
		const INT C = appOctreeFindChild(Cube, Actor->OctreeBox);
		if (First != INDEX_NONE && C != -1 && Depth < OCTREE_MAX_DEPTH)
			FilterTest(Actor, 1, First + C, appOctreeChildCube(Cube, C), Depth + 1, Out);
		else
			Out.AddItem(DWORD(Node + 1));
		return;
	}
	if (First == INDEX_NONE || Depth >= OCTREE_MAX_DEPTH || CubeInsideBox(Cube, Actor->OctreeBox))
	{
		Out.AddItem(DWORD(Node + 1));
		return;
	}
	INT Children[8];
	const INT Count = appOctreeFindChildren(Cube, Actor->OctreeBox, Children);
	for (INT i = 0; i < Count; i++)
		FilterTest(Actor, 0, First + Children[i], appOctreeChildCube(Cube, Children[i]), Depth + 1, Out);
}

void FCollisionOctree::CheckActorLocations(ULevel* Level)
{
	guard(FCollisionOctree::CheckActorLocations);
	if (!Level)
		return;
	for (INT i = 0; i < Level->Actors.Num(); i++)
	{
		AActor* Actor = Level->Actors(i);
		if (!Actor || !Actor->bCollideActors || Actor->bDeleteMe)
			continue;
		TArray<DWORD> Expected;
		// The stored box and the stored filing mode are used, so the test compares the filing with
		// the tree's present shape, not with where the actor now stands.
		FilterTest(Actor, Actor->bOctreeSingleNode, 0, RootNodeBox, 0, Expected);
		UBOOL bInSync = 1;
		for (INT j = 0; j < Expected.Num() && bInSync; j++)
			if (Actor->OctreeNodeIds.FindItemIndex(Expected(j)) == INDEX_NONE)
				bInSync = 0;
		if (!bInSync)
			GLog->Logf(TEXT("Octree Warning: Actor %s not in sync with Octree."), Actor->GetName());
	}
	unguard;
}
