// Checks against the BSP: point and line walks, the fast line check, region
// and vertex queries, and the box checks against the collision hulls.
//
// Every walk is iterative. Near halves are walked before far halves exactly
// as a recursive walk would, from explicit stacks; a stack never holds more
// frames than the model has nodes, because each node is reached along one
// path only (checked at load).
#include "ZrModel.h"
#include "ZrActor.h"

#include "ZrBspMath.h"
#include "ZrEngineStats.h"

#include <new>
#include <type_traits>
#include <vector>

using ZrBsp::SafeUnit;

namespace
{
// The zero-extent line walk: set once the walk reaches a leaf in empty space.
UBOOL GOutOfCorner = 0;

// A walk stack with room for a few frames inline; deeper walks grow on the
// heap, never past Limit frames. The inline room is raw storage: a frame is
// made only when pushed (a check that walks a handful of nodes does not pay
// for constructing 64 frames first).
template <typename T> class TWalkStack
{
	// Frames are placed in raw bytes and copied out by Pop without a destructor call, so a type
	// that owned anything would leak it here.
	static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
	              "walk frames are plain values");

public:
	explicit TWalkStack(INT InLimit) : Limit(InLimit) {}
	bool Push(const T& V)
	{
		// A full stack refuses the frame and stays as it was.
		if (Num >= Limit)
			return false;
		// Num counts both stores together: frames 0 to 63 lie in Inline and the rest in Heap, so
		// Heap holds Num - 64 frames once Num passes 64. Push and Pop must make the same split or
		// frames come back out of order.
		if (Num < INLINE)
			::new (static_cast<void*>(Inline + Num * sizeof(T))) T(V);
		else
			Heap.push_back(V);
		Num++;
		return true;
	}
	T Pop()
	{
		// Num drops first so that it is the index of the top frame; with 65 frames it becomes 64
		// and the frame comes from Heap. Callers must test IsEmpty beforehand, as nothing here
		// does.
		Num--;
		if (Num < INLINE)
			return *std::launder(reinterpret_cast<T*>(Inline + Num * sizeof(T)));
		T V = Heap.back();
		Heap.pop_back();
		return V;
	}
	bool IsEmpty() const { return Num == 0; }

private:
	enum
	{
		INLINE = 64
	};
	alignas(T) BYTE Inline[INLINE * sizeof(T)];
	std::vector<T> Heap;
	INT Num = 0;
	INT Limit;
};

// Adds the time spent in a check to the BSP collision counter.
struct FCollisionTimer
{
	// Taken at construction and closed by the destructor, so early returns of a check are timed
	// too.
	DWORD Start = appCycles();
	~FCollisionTimer() { GStats.AddDword(GEngineStats.STATS_Collision_BSP, appCycles() - Start); }
};

using ZrBsp::FWorldXform;

inline bool IsSolid(const FBspNode& N, DWORD Mask)
{
	// A node bounds solid space only if it has a polygon and carries none of the masked flags. In
	// the walks that use this test, other nodes still split space but pass the Outside state on
	// unchanged.
	return N.NumVertices != 0 && !(N.NodeFlags & Mask);
}
inline FLOAT PushOut(const FVector& N, const FVector& E)
{
	// Half the width of a box with half sizes E, measured along N. For N = (0.6, 0, 0.8) and E =
	// (10, 10, 20) it is 6 + 16 = 22, so a center less than 22 from the plane means that the box
	// cuts it.
	return appFabs(N.X * E.X) + appFabs(N.Y * E.Y) + appFabs(N.Z * E.Z);
}

/*-----------------------------------------------------------------------------
    The zero-extent line walk.
-----------------------------------------------------------------------------*/

struct FLineFrame
{
	INT Node;
	// The node whose plane cut the line at Start, which is the surface met if this piece turns out
	// to lie in solid. The first piece has no such cut and carries node 0.
	INT LastNode;
	FVector Start;
	FVector End;
	UBOOL Outside;
};

INT ZeroExtentLineWalk(FCheckResult& Hit, UModel& Model, const FWorldXform& X, const FVector& End,
                       const FVector& Start, DWORD ExtraNodeFlags)
{
	// Bit 0x10 is no node flag in this walk. It is kept out of the mask and read at the leaves,
	// where it asks for solid to be ignored until empty space has been reached.
	const DWORD Mask = NF_NotSolidMask | (ExtraNodeFlags & ~DWORD(0x10));
	TWalkStack<FLineFrame> Stack(Model.Nodes.Num() + 1);
	Stack.Push({0, 0, Start, End, Model.RootOutside});
	while (!Stack.IsEmpty())
	{
		FLineFrame F = Stack.Pop();
		while (F.Node != INDEX_NONE)
		{
			const FBspNode& N = Model.Nodes(F.Node);
			const FPlane P = X.Plane(N.Plane);
			const FLOAT DS = P.PlaneDot(F.Start), DE = P.PlaneDot(F.End);
			const bool Solid = IsSolid(N, Mask);
			// Ends within 0.001 of the plane count as lying on either side, and a line wholly
			// inside that band goes to the front because this test comes first. What reaches the
			// last branch has one end at least 0.001 in front and the other at least 0.001 behind,
			// so DS - DE cannot be zero there.
			if (DS > -0.001f && DE > -0.001f)
			{
				if (Solid)
					F.Outside = 1;
				F.Node = N.Children[1];
			}
			else if (DS < 0.001f && DE < 0.001f)
			{
				if (Solid)
					F.Outside = 0;
				F.Node = N.Children[0];
			}
			else
			{
				// With DS = 3 and DE = -1 the cut lies at 3 / 4 of the way from Start to End.
				const FVector Middle = F.Start + (F.End - F.Start) * (DS / (DS - DE));
				const INT Side = DS > 0.f ? 1 : 0;
				const UBOOL FrontFlag = F.Outside || Solid;
				const UBOOL BackFlag = F.Outside && !Solid;
				// The far half waits on the stack while this loop follows the near half down.
				// Pieces therefore reach their leaves in order from Start to End, and the first
				// solid leaf is the nearest hit.
				Stack.Push({N.Children[1 - Side], F.Node, Middle, F.End, Side ? BackFlag : FrontFlag});
				F.Node = N.Children[Side];
				F.End = Middle;
				F.Outside = Side ? FrontFlag : BackFlag;
			}
		}
		if (F.Outside)
		{
			GOutOfCorner = 1;
			continue;
		}
		// The line has been in solid since its start and the caller asked to ignore that, so go on
		// to the next piece.
		if (!GOutOfCorner && (ExtraNodeFlags & 0x10))
			continue;
		Hit.Location = F.Start;
		// Location is in the space of the line, but this normal is still the model's own;
		// LineCheckMatrix transforms it and turns it to face the start.
		Hit.Normal = Model.Nodes(F.LastNode).Plane;
		Hit.Item = F.LastNode;
		Hit.Primitive = &Model;
		return 0;
	}
	return 1;
}

// The node of the coplanar chain from Node whose polygon holds Point, or -1.
INT ClipNode(const UModel& Model, INT Node, const FVector& Point)
{
	// Bounds the walk by the node count, so it ends even if the chain were to loop.
	INT Steps = Model.Nodes.Num();
	for (INT n = Node; n != INDEX_NONE && Steps-- > 0; n = Model.Nodes(n).Children[2])
	{
		const FBspNode& B = Model.Nodes(n);
		if (!Model.Surfs.IsValidIndex(B.SurfaceIndex) || B.NumVertices == 0)
			continue;
		const FVector Normal = Model.Surfs(B.SurfaceIndex).Plane;
		const FVert* V = &Model.Verts(B.VertexPoolIndex);
		INT PrevSign = 0;
		bool Inside = true;
		// Starting from the last vertex makes the closing edge the first one tested.
		FVector Prev = Model.Points(V[B.NumVertices - 1].PointIndex);
		for (INT i = 0; i < B.NumVertices; i++)
		{
			const FVector Pi = Model.Points(V[i].PointIndex);
			// Tells on which side of the edge from Prev to Pi the point lies, ignoring its height
			// above the polygon. In a unit square the center gives 0.5 for every edge; a point at
			// x = 2 gives positive values and then -1 at the edge x = 1, so it is outside. Only a
			// change of sign rejects, so either winding works, and a point on an edge (zero) fits
			// both signs.
			const FLOAT D = (Point - Pi) | (Normal ^ (Pi - Prev));
			const INT Sign = D > 0.f ? 1 : D < 0.f ? -1 : 0;
			if (Sign != 0 && PrevSign != 0 && Sign != PrevSign)
			{
				Inside = false;
				break;
			}
			if (Sign != 0)
				PrevSign = Sign;
			Prev = Pi;
		}
		if (Inside)
			return n;
	}
	return INDEX_NONE;
}

/*-----------------------------------------------------------------------------
    Box checks against the hulls.
-----------------------------------------------------------------------------*/

struct FBoxCheckInfo
{
	FCheckResult& Hit;
	UModel& Model;
	AActor* Owner;
	FWorldXform Xform;
	FVector Extent;
	DWORD ExtraNodeFlags;
	INT NumHulls;
	FVector HitNormal;
	FBox LocalBox;
	// The stretch of the move, as fractions from Start to End, during which the box is inside
	// every plane clipped so far.
	FLOAT T0, T1;
	FPlane Hulls[MAX_HULL_REFS];
	INT HullFlags[MAX_HULL_REFS];
	// Points into the model's LeafHulls, so it holds only while that array is not resized. Entry i
	// belongs to Hulls[i] and may still carry HULL_FLIP_BIT.
	const INT* HullNodes;

	FBoxCheckInfo(FCheckResult& InHit, UModel& InModel, AActor* InOwner, const FMatrix* M, const FVector& InExtent,
	              DWORD InFlags)
	    : Hit(InHit), Model(InModel), Owner(InOwner), Xform(M), Extent(InExtent), ExtraNodeFlags(InFlags),
	      NumHulls(0), HitNormal(0, 0, 0), LocalBox(0), T0(0), T1(0), HullNodes(nullptr)
	{
	}

	static INT SignFlags(const FVector& N)
	{
		// Two bits per axis, one for negative and one for positive; a zero component sets neither.
		// (0.6, 0, -0.8) gives 2 | 0x10 = 0x12.
		return (N.X < 0 ? 1 : 0) | (N.X > 0 ? 2 : 0) | (N.Y < 0 ? 4 : 0) | (N.Y > 0 ? 8 : 0) |
		       (N.Z < 0 ? 0x10 : 0) | (N.Z > 0 ? 0x20 : 0);
	}

	void SetupHulls(INT Node)
	{
		// The node must have a CollisionBoundIndex other than INDEX_NONE; both walks test that
		// before they call this. The run is a list of node indices, some with the flip bit, ended
		// by INDEX_NONE.
		const INT* Run = &Model.LeafHulls(Model.Nodes(Node).CollisionBoundIndex);
		HullNodes = Run;
		NumHulls = 0;
		INT k = 0;
		for (; Run[k] != INDEX_NONE && NumHulls < MAX_HULL_REFS; k++)
		{
			const INT Ref = Run[k];
			FPlane P = Xform.Plane(Model.Nodes(Ref & ~HULL_FLIP_BIT).Plane);
			// Flipping makes the plane face out of the hull, which the tests rely on: in front of
			// any one plane means outside.
			if (Ref & HULL_FLIP_BIT)
				P = P.Flip();
			Hulls[NumHulls] = P;
			// Taken from the plane after transform and flip, because ForEachBevel compares these
			// signs with the world axes.
			HullFlags[NumHulls] = SignFlags(P);
			NumHulls++;
		}
		// The box follows the run's terminator (checked at load).
		const FLOAT* B = reinterpret_cast<const FLOAT*>(&Run[k + 1]);
		FLOAT F[6];
		// The run is an array of INT whose last six entries hold the bits of floats, so they are
		// copied as bytes, not converted.
		appMemcpy(F, B, sizeof(F));
		LocalBox = FBox(FVector(F[0], F[1], F[2]), FVector(F[3], F[4], F[5]));
	}

	// The six faces of the hull's box, in test order, in world space.
	void BoxFaces(FPlane Out[6]) const
	{
		// The normals point outward, so a positive distance is outside. With Min.Z = 10 the W is
		// -9.9, which puts this face at z = 9.9.
		Out[0] = Xform.Plane(FPlane(0, 0, -1, 0.1f - LocalBox.Min.Z));
		Out[1] = Xform.Plane(FPlane(0, 0, 1, LocalBox.Max.Z + 0.1f));
		Out[2] = Xform.Plane(FPlane(-1, 0, 0, 0.1f - LocalBox.Min.X));
		Out[3] = Xform.Plane(FPlane(1, 0, 0, LocalBox.Max.X - 0.1f));
		Out[4] = Xform.Plane(FPlane(0, -1, 0, 0.1f - LocalBox.Min.Y));
		Out[5] = Xform.Plane(FPlane(0, 1, 0, LocalBox.Max.Y - 0.1f));
	}

	// Calls Test on every bevel plane of the hull in order; stops (false)
	// when Test fails.
	template <typename F> bool ForEachBevel(F&& Test) const
	{
		static const FVector Axes[3] = {FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1)};
		// The bit pairs of SignFlags in the order of Axes; the two tables must stay in step.
		static const INT AxisFlags[3] = {0x3, 0xC, 0x30};
		for (INT i = 0; i < NumHulls; i++)
			for (INT j = 0; j < i; j++)
				for (INT a = 0; a < 3; a++)
				{
					// A bevel along an axis is wanted only where the two normals lean opposite
					// ways on it. X components of 0.6 and -0.6 combine to 2 | 1 = 3 and pass; 0.6
					// and 0 give 2 and are skipped.
					if (((HullFlags[i] | HullFlags[j]) & AxisFlags[a]) != AxisFlags[a])
						continue;
					// With the axis component removed, the rest of both normals must point the
					// same way. For (0.6, 0, 0.8) and (-0.6, 0, 0.8) on X the product is 0.64 and
					// the pair counts as a ridge; two opposite walls give 0 and are dropped.
					FVector Ni = Hulls[i], Nj = Hulls[j];
					(&Ni.X)[a] = 0.f;
					(&Nj.X)[a] = 0.f;
					if ((Ni | Nj) <= 0.001f)
						continue;
					// The line where the planes meet.
					const FVector Di = Hulls[i], Dj = Hulls[j];
					FVector D = Di ^ Dj;
					const FLOAT DSq = D.SizeSquared();
					FVector Point(0, 0, 0);
					if (DSq < 0.000001f)
						D = FVector(0, 0, 0);
					else
					{
						// Finds a point on both planes. It needs D at its full length, since the
						// division by DSq accounts for that, so D is made a unit vector only
						// afterwards.
						Point = ((Dj ^ D) * Hulls[i].W + (D ^ Di) * Hulls[j].W) / DSq;
						D = SafeUnit(D);
					}
					// The bevel holds both the meeting line and the axis. For the ridge above, D
					// runs along Y and the result is (0, 0, 1) once turned to the side of Di: a
					// flat cap over the ridge, which stops a box from catching on a corner that
					// the slopes alone would extend too far.
					FVector BN = SafeUnit(Axes[a] ^ D);
					if ((BN | Di) < 0.f)
						BN = -BN;
					if (!Test(FPlane(BN, BN | Point)))
						return false;
				}
		return true;
	}
};

struct FBoxPointCheckInfo : FBoxCheckInfo
{
	FVector Point;
	// Smallest positive distance of Point from a plane so far. TestLeaf does not reset it, so it
	// is shared by all hulls of one check. The inherited constructor sets neither this nor Point,
	// so the caller must.
	FLOAT BestDist;

	using FBoxCheckInfo::FBoxCheckInfo;

	// 0 when the box overlaps the current hull. Records the nearest plane
	// to push out along as it goes.
	INT TestLeaf()
	{
		INT Index = 0;
		auto Test = [&](const FPlane& P, INT Item) -> bool
		{
			const FLOAT D = P.PlaneDot(Point);
			const FLOAT Push = PushOut(P, Extent);
			// The whole box is in front of this plane, so it cannot overlap the hull, and the
			// remaining planes need no test.
			if (D >= Push)
				return false;
			if (D > 0.f && D < BestDist)
			{
				BestDist = D;
				// Moves the center out by the missing depth and 2 percent more. With Push = 10 and
				// D = 6 it moves 4.08, to a distance of 10.08, so that the box clears this plane.
				Hit.Location = Point + static_cast<const FVector&>(P) * (1.02f * (Push - D));
				Hit.Normal = P;
				Hit.Actor = Owner;
				Hit.Primitive = &Model;
				Hit.Time = 0.f;
				Hit.Item = Item;
			}
			return true;
		};
		for (; Index < NumHulls; Index++)
			if (!Test(Hulls[Index], HullNodes[Index] & ~HULL_FLIP_BIT))
				return 1;
		FPlane Faces[6];
		BoxFaces(Faces);
		for (const FPlane& P : Faces)
			if (!Test(P, INDEX_NONE))
				return 1;
		if (!ForEachBevel([&](const FPlane& P) { return Test(P, INDEX_NONE); }))
			return 1;
		return 0;
	}

	INT BoxPointCheck()
	{
		struct FFrame
		{
			INT Parent, Node;
			UBOOL Outside;
		};
		const DWORD Mask = ExtraNodeFlags | NF_NotSolidMask;
		// The walk uses a box a tenth larger than the one TestLeaf measures, so hulls that are
		// barely touched are still visited; TestLeaf then decides with the exact Extent.
		const FVector E2 = Extent * 1.1f;
		TWalkStack<FFrame> Stack(Model.Nodes.Num() + 1);
		Stack.Push({0, 0, Model.RootOutside});
		INT Result = 1;
		while (!Stack.IsEmpty())
		{
			const FFrame F = Stack.Pop();
			if (F.Node == INDEX_NONE)
			{
				// An empty child ends the walk, and the hull of the leaf is kept on the node above
				// it.
				if (!F.Outside && Model.Nodes(F.Parent).CollisionBoundIndex != INDEX_NONE)
				{
					SetupHulls(F.Parent);
					// The walk goes on after an overlap, since a later hull may offer a nearer
					// plane to push out along. One overlap is enough to keep the answer 0.
					if (TestLeaf() == 0)
						Result = 0;
				}
				continue;
			}
			const FBspNode& N = Model.Nodes(F.Node);
			const FPlane P = Xform.Plane(N.Plane);
			const FLOAT Push = PushOut(P, E2);
			const FLOAT D = P.PlaneDot(Point);
			const bool Solid = IsSolid(N, Mask);
			// Back pushed first, so the front is walked first.
			if (!(D > Push))
				Stack.Push({F.Node, N.Children[0], F.Outside && !Solid});
			// A box that straddles the plane goes down both sides: D = 3 with Push = 5 satisfies
			// both conditions.
			if (D > -Push)
				Stack.Push({F.Node, N.Children[1], F.Outside || Solid});
		}
		return Result;
	}
};

struct FBoxLineCheckInfo : FBoxCheckInfo
{
	// These and the two fields below are set by LineCheckMatrix after construction; the inherited
	// constructor leaves them unset.
	FVector End, Start, Vector;
	FLOAT Length;
	INT bHit;

	using FBoxCheckInfo::FBoxCheckInfo;

	// Narrows T0..T1 to the time the box spends behind P, moved out by its own half width. Returns
	// 0 as soon as nothing is left, which rules the hull out.
	INT ClipTo(const FPlane& P)
	{
		const FLOAT DS = P.PlaneDot(Start), DE = P.PlaneDot(End);
		const FLOAT Push = PushOut(P, Extent);
		FLOAT Num = DS - Push;
		// A box that already cuts the plane at its start and moves inward is treated as touching
		// at time 0. With Push = 10, DS = 4 and DE = -6, Num goes from -6 to 0, so the entry time
		// is 0 and not -0.6.
		if (DS > DE && Num >= -Push && Num < 0.f)
			Num = 0.f;
		const FLOAT K = DS - DE;
		// Moving outward, so this is the time of leaving. DS = 2, DE = 12 and Push = 10 give -8 /
		// -10 = 0.8.
		if (K < -0.00001f)
			T1 = ZrBsp::Min(T1, Num / K);
		else if (K > 0.00001f)
		{
			// Moving inward: the box is in the hull only after it has passed the last plane, so
			// the latest entry wins and supplies the normal. DS = 30, DE = -10 and Push = 10 give
			// 20 / 40 = 0.5.
			if (Num / K > T0)
			{
				T0 = Num / K;
				HitNormal = P;
			}
		}
		else if (DS > Push && DE > Push)
			return 0;
		return T0 < T1;
	}

	void TestLeaf()
	{
		T0 = -1.f;
		HitNormal = FVector(0, 0, 0);
		// Starting from the best time so far means that a hull can replace the present hit only if
		// it is met earlier.
		T1 = Hit.Time;
		for (INT i = 0; i < NumHulls; i++)
			if (!ClipTo(Hulls[i]))
				return;
		FPlane Faces[6];
		BoxFaces(Faces);
		for (const FPlane& P : Faces)
			if (!ClipTo(P))
				return;
		if (!ForEachBevel([&](const FPlane& P) { return ClipTo(P) != 0; }))
			return;
		// T0 above -1 means that some plane was entered after that limit, and T1 above 0 drops
		// hulls left before the start. T0 itself may be negative; LineCheckMatrix clamps it.
		if (T0 > -1.f && T0 < T1 && T1 > 0.f)
		{
			Hit.Time = T0;
			Hit.Normal = HitNormal;
			Hit.Actor = Owner;
			Hit.Primitive = &Model;
			bHit = 1;
		}
	}

	void BoxLineCheck()
	{
		struct FFrame
		{
			INT Parent, Node;
			UBOOL Outside;
		};
		const FVector E2 = Extent * 1.1f;
		TWalkStack<FFrame> Stack(Model.Nodes.Num() + 1);
		Stack.Push({0, 0, Model.RootOutside});
		while (!Stack.IsEmpty())
		{
			const FFrame F = Stack.Pop();
			if (F.Node == INDEX_NONE)
			{
				if (!F.Outside && Model.Nodes(F.Parent).CollisionBoundIndex != INDEX_NONE)
				{
					SetupHulls(F.Parent);
					// Hit.Time keeps the earliest hit whatever the order of the leaves. Taking
					// near ones first lowers it early, so that clipping against farther hulls can
					// stop sooner.
					TestLeaf();
				}
				continue;
			}
			const FBspNode& N = Model.Nodes(F.Node);
			const FPlane P = Xform.Plane(N.Plane);
			const FLOAT Push = PushOut(P, E2);
			const FLOAT DS = P.PlaneDot(Start), DE = P.PlaneDot(End);
			const bool Solid = IsSolid(N, NF_NotSolidMask);
			// A side is skipped only if both ends keep the box clear of it: with Push = 5, DS = 20
			// and DE = 8 only the front is walked.
			const bool NeedBack = DS <= Push || DE <= Push;
			const bool NeedFront = DS >= -Push || DE >= -Push;
			const FFrame Front{F.Node, N.Children[1], F.Outside || Solid};
			const FFrame Back{F.Node, N.Children[0], F.Outside && !Solid};
			// The far side is pushed first, so the near side is walked first.
			if (DS >= DE)
			{
				if (NeedBack)
					Stack.Push(Back);
				if (NeedFront)
					Stack.Push(Front);
			}
			else
			{
				if (NeedFront)
					Stack.Push(Front);
				if (NeedBack)
					Stack.Push(Back);
			}
		}
	}
};
} // namespace

/*-----------------------------------------------------------------------------
    The primitive interface.
-----------------------------------------------------------------------------*/

// With an owner the model stands in the world through the owner's
// LocalToWorld; without one, in its own space.
INT UModel::PointCheck(FCheckResult& Result, AActor* Owner, FVector Location, FVector Extent, DWORD ExtraNodeFlags)
{
	guard(UModel::PointCheck);
	if (!Owner)
		return PointCheckMatrix(Result, nullptr, nullptr, Location, Extent, ExtraNodeFlags);
	const FMatrix Frame = Owner->LocalToWorld();
	return PointCheckMatrix(Result, Owner, &Frame, Location, Extent, ExtraNodeFlags);
	unguard;
}

INT UModel::LineCheck(FCheckResult& Result, AActor* Owner, FVector End, FVector Start, FVector Extent,
                      DWORD ExtraNodeFlags, DWORD TraceFlags)
{
	guard(UModel::LineCheck);
	if (!Owner)
		return LineCheckMatrix(Result, nullptr, nullptr, End, Start, Extent, ExtraNodeFlags, TraceFlags);
	const FMatrix Frame = Owner->LocalToWorld();
	// An owner drawn at unit scale keeps the carried normal as it comes.
	const UBOOL bUnscaled = Owner->DrawScale == 1.f && Owner->DrawScale3D == FVector(1, 1, 1);
	return LineCheckMatrix(Result, Owner, &Frame, End, Start, Extent, ExtraNodeFlags, TraceFlags, bUnscaled);
	unguard;
}

// The owner is ignored and the box stays in the model's own space, unlike GetCollisionBoundingBox.
FBox UModel::GetRenderBoundingBox(const AActor* /*Owner*/)
{
	return BoundingBox;
}

FBox UModel::GetCollisionBoundingBox(const AActor* Owner) const
{
	guard(UModel::GetCollisionBoundingBox);
	// An empty (invalid) box stays empty wherever the owner stands.
	return Owner && BoundingBox.IsValid ? BoundingBox.TransformBy(Owner->LocalToWorld()) : BoundingBox;
	unguard;
}

INT UModel::UseCylinderCollision(const AActor* /*Owner*/)
{
	return 0;
}

FVector UModel::GetEncroachExtent(AActor* Owner)
{
	// A box from -10 to 30 on one axis gives an extent of 20 here and a center of 10 in
	// GetEncroachCenter.
	const FBox Box = GetCollisionBoundingBox(Owner);
	return (Box.Max - Box.Min) * 0.5f;
}

FVector UModel::GetEncroachCenter(AActor* Owner)
{
	const FBox Box = GetCollisionBoundingBox(Owner);
	return Box.Min + (Box.Max - Box.Min) * 0.5f;
}

INT UModel::PointCheckMatrix(FCheckResult& Result, AActor* Owner, const FMatrix* LocalToWorld, FVector Location,
                             FVector Extent, DWORD ExtraNodeFlags)
{
	guard(UModel::PointCheck);
	FCollisionTimer Timer;
	// Filled in before any return, so the caller finds a defined result even when nothing is
	// touched.
	Result.Normal = FVector(0, 0, 0);
	Result.Location = Location;
	Result.Primitive = this;
	Result.Actor = Owner;
	Result.Time = 0.f;
	UBOOL Outside = RootOutside;
	if (!Nodes.Num())
		return Outside;
	// Non-finite input touches nothing.
	if (!ZrBsp::IsFinite(Location) || !ZrBsp::IsFinite(Extent))
		return 1;
	if (Extent == FVector(0, 0, 0))
	{
		const FWorldXform X(LocalToWorld);
		INT Node = 0, Last = 0, Side = 0;
		INT Steps = Nodes.Num();
		while (Node != INDEX_NONE && Steps-- > 0)
		{
			const FBspNode& N = Nodes(Node);
			const FLOAT D = X.Plane(N.Plane).PlaneDot(Location);
			const bool Solid = IsSolid(N, NF_NotSolidMask);
			// A point exactly on the plane counts as behind it.
			Side = D > 0.f ? 1 : 0;
			Outside = Side ? (Outside || Solid) : (Outside && !Solid);
			Last = Node;
			Node = N.Children[Side];
		}
		// Packs the last node and the side taken into one number: node 7 on its front side gives
		// 15.
		Result.Item = 2 * Last + Side;
		return Outside;
	}
	FBoxPointCheckInfo Info(Result, *this, Owner, LocalToWorld, Extent, ExtraNodeFlags);
	Info.Point = Location;
	// A high start lets the first plane at a smaller positive distance be recorded.
	Info.BestDist = 100000.f;
	const INT Answer = Info.BoxPointCheck();
	check(Result.Actor == Owner);
	return Answer;
	unguard;
}

INT UModel::LineCheckMatrix(FCheckResult& Result, AActor* Owner, const FMatrix* LocalToWorld, FVector End,
                            FVector Start, FVector Extent, DWORD ExtraNodeFlags, DWORD TraceFlags,
                            UBOOL bOwnerUnscaled)
{
	guard(UModel::LineCheck);
	FCollisionTimer Timer;
	// Without nodes all space is alike, so RootOutside is the answer and Result is left untouched.
	if (!Nodes.Num())
		return RootOutside;
	// Non-finite input hits nothing.
	if (!ZrBsp::IsFinite(Start) || !ZrBsp::IsFinite(End) || !ZrBsp::IsFinite(Extent))
		return 1;
	const FVector D = End - Start;
	if (Extent == FVector(0, 0, 0))
	{
		const FWorldXform X(LocalToWorld);
		// The walk only sets this flag, so it must be cleared before each one or the last line's
		// answer would leak into this one.
		GOutOfCorner = 0;
		if (ZeroExtentLineWalk(Result, *this, X, End, Start, ExtraNodeFlags))
			return 1;
		const FLOAT DD = D | D;
		const FLOAT Len = appSqrt(DD);
		// Turns the hit point into a fraction of the line and steps back half a unit. On a line of
		// 100 with the hit at 40 the time is 0.4 - 0.005 = 0.395.
		FLOAT Time = DD > 0.f ? ((Result.Location - Start) | D) / DD - 0.5f / Len : 0.f;
		if (!ZrBsp::IsFinite(Time))
			Time = 0.f;
		Result.Time = ZrBsp::Clamp(Time, 0.f, 1.f);
		Result.Location = Start + D * Result.Time;
		Result.Actor = Owner;
		if (TraceFlags & TRACE_WantMaterial)
		{
			// The walk names the node that cut the line, but a coplanar neighbor may hold the
			// polygon at that spot. Item becomes INDEX_NONE if none does; the normal was already
			// taken from the first node.
			Result.Item = ClipNode(*this, Result.Item, Result.Location);
			Result.Material = Result.Item != INDEX_NONE && Surfs.IsValidIndex(Nodes(Result.Item).SurfaceIndex)
			                      ? reinterpret_cast<UMaterial*>(Surfs(Nodes(Result.Item).SurfaceIndex).Material)
			                      : nullptr;
		}
		if (LocalToWorld)
		{
			Result.Normal = X.TA.TransformNormal(Result.Normal);
			// Scale changes the normal's length, so it is made a unit vector again unless the
			// owner is unscaled. One that is almost zero is left alone.
			if (!bOwnerUnscaled && Result.Normal.SizeSquared() >= 1e-8f)
				Result.Normal = SafeUnit(Result.Normal);
		}
		// Makes the normal face back along the line. Moving down with D = (0, 0, -10), a normal of
		// (0, 0, -1) gives -10 here and becomes (0, 0, 1).
		if ((Result.Normal | (-D)) < 0.f)
			Result.Normal = -Result.Normal;
		return 0;
	}
	// The starting limit for T1 in TestLeaf. It lies beyond the end of the line, so it cuts off no
	// hit between 0 and 1.
	Result.Time = 2.f;
	FBoxLineCheckInfo Info(Result, *this, Owner, LocalToWorld, Extent, ExtraNodeFlags);
	Info.End = End;
	Info.Start = Start;
	Info.Vector = D;
	Info.Length = D.Size();
	Info.bHit = 0;
	Info.BoxLineCheck();
	if (!Info.bHit)
	{
		Result.Time = 1.f;
		return 1;
	}
	const FLOAT Len = Info.Length;
	// Pulls back a tenth of the line, but no less than 0.1 and no more than 4 units. A length of
	// 20 gives 2 units, 100 gives 4 and 0.5 gives 0.1.
	const FLOAT Pull = Len > 0.f ? ZrBsp::Clamp(0.1f, 0.1f / Len, 4.f / Len) : 0.f;
	Result.Time = ZrBsp::Clamp(Result.Time - Pull, 0.f, 1.f);
	Result.Location = Start + D * Result.Time;
	// A time of 1 after the pull is a miss. An entry slightly past the end can still count: 1.02
	// on a line of 100 becomes 0.98.
	return Result.Time == 1.f ? 1 : 0;
	unguard;
}

/*-----------------------------------------------------------------------------
    Other queries.
-----------------------------------------------------------------------------*/

INT UModel::FastLineCheck(FVector End, FVector Start)
{
	guard(UModel::FastLineCheck);
	if (!Nodes.Num())
		return RootOutside;
	// Here 0 means that the line is blocked, so non-finite input counts as blocked.
	if (!ZrBsp::IsFinite(Start) || !ZrBsp::IsFinite(End))
		return 0;
	struct FFrame
	{
		INT Node;
		FVector Start, End;
		UBOOL Outside;
	};
	// Whether the whole segment is in empty space does not depend on the
	// order in which its pieces are looked at.
	TWalkStack<FFrame> Stack(Nodes.Num() + 1);
	Stack.Push({0, Start, End, RootOutside});
	while (!Stack.IsEmpty())
	{
		FFrame F = Stack.Pop();
		while (F.Node != INDEX_NONE)
		{
			const FBspNode& N = Nodes(F.Node);
			const FLOAT DE = N.Plane.PlaneDot(F.End), DS = N.Plane.PlaneDot(F.Start);
			// Works on the sign bit with no tolerance, so -0 falls behind the plane and +0 in
			// front.
			const INT SE = std::signbit(DE) ? 0 : 1, SS = std::signbit(DS) ? 0 : 1;
			const bool NonSolid = (N.NodeFlags & NF_NonSolid) != 0;
			if (SE == SS)
			{
				// The side of the last plane that is not NF_NonSolid decides; unlike in IsSolid,
				// the vertex count plays no part.
				if (!NonSolid)
					F.Outside = SS;
				F.Node = N.Children[SS];
			}
			else
			{
				const FVector Middle = F.Start + (F.End - F.Start) * (DS / (DS - DE));
				Stack.Push({N.Children[SE], F.End, Middle, NonSolid ? F.Outside : UBOOL(SE)});
				F.End = Middle;
				F.Outside = NonSolid ? F.Outside : UBOOL(SS);
				F.Node = N.Children[SS];
			}
		}
		// One piece in solid settles the answer, so the remaining pieces are not walked.
		if (!F.Outside)
			return 0;
	}
	return 1;
	unguard;
}

namespace
{
FPointRegion MakePointRegion(UObject* Zone, INT LeafIndex, BYTE ZoneNumber)
{
	FPointRegion Region;
	Region.Zone = Cast<AZoneInfo>(Zone);
	Region.LeafIndex = LeafIndex;
	Region.ZoneNumber = ZoneNumber;
	return Region;
}
} // namespace

FPointRegion UModel::PointRegion(UObject* Zone, FVector Location) const
{
	guard(UModel::PointRegion);
	// Without a default zone (a level whose info is gone) the answer is
	// zone 0 of no zone actor.
	if (!Zone)
	{
		appFaultf(this, TEXT("PointRegion of %s without a zone: zone 0"), *GetFullName());
		return MakePointRegion(nullptr, INDEX_NONE, 0);
	}
	if (!Nodes.Num())
		return MakePointRegion(Zone, INDEX_NONE, 0);
	INT Node = 0, Last = 0, Side = 1;
	INT Steps = Nodes.Num();
	while (Node != INDEX_NONE && Steps-- > 0)
	{
		const FBspNode& N = Nodes(Node);
		// A point on the plane belongs to the front here, whereas PointCheckMatrix puts it behind.
		Side = N.Plane.PlaneDot(Location) >= 0.f ? 1 : 0;
		Last = Node;
		Node = N.Children[Side];
	}
	const FBspNode& N = Nodes(Last);
	const BYTE ZoneNumber = NumZones ? N.Zones[Side] : 0;
	UObject* ZoneActor = Cast<AZoneInfo>(Zones[ZoneNumber < FBSPNODE_MAX_ZONES ? ZoneNumber : 0].ZoneActor);
	// A zone without an actor of its own falls back to the caller's default zone.
	return MakePointRegion(ZoneActor ? ZoneActor : Zone, N.Leaves[Side], ZoneNumber);
	unguard;
}

FLOAT UModel::FindNearestVertex(const FVector& SourcePoint, FVector& DestPoint, FLOAT MinRadius,
                                INT& pVertex) const
{
	guard(UModel::FindNearestVertex);
	if (!Nodes.Num())
		return -1.f;
	struct FFrame
	{
		INT Node;
		// 0 on the first visit, 1 when the node comes up again after its front side; D is kept for
		// that second visit.
		INT Phase;
		FLOAT D;
	};
	FLOAT R = MinRadius, Result = -1.f;
	// A node can leave two frames at once, itself and a child, hence twice the node count.
	TWalkStack<FFrame> Stack(2 * Nodes.Num() + 2);
	Stack.Push({0, 0, 0.f});
	auto TryPoint = [&](INT PointIndex)
	{
		if (!Points.IsValidIndex(PointIndex))
			return;
		const FLOAT DistSq = (Points(PointIndex) - SourcePoint).SizeSquared();
		// R shrinks with each find and so prunes the rest of the walk: after a vertex at 30,
		// planes farther off than 30 are no longer searched. With no find, DestPoint and pVertex
		// keep their values and -1 is returned.
		if (DistSq < R * R)
		{
			DestPoint = Points(PointIndex);
			pVertex = PointIndex;
			R = appSqrt(DistSq);
			Result = R;
		}
	};
	while (!Stack.IsEmpty())
	{
		FFrame F = Stack.Pop();
		const FBspNode& N = Nodes(F.Node);
		if (F.Phase == 0)
		{
			F.D = N.Plane.PlaneDot(SourcePoint);
			if (F.D >= -R && N.Children[1] != INDEX_NONE)
			{
				// The node goes below its front child, so it returns only after that whole side is
				// done, and the tests below then use the smaller R.
				Stack.Push({F.Node, 1, F.D});
				Stack.Push({N.Children[1], 0, 0.f});
				continue;
			}
		}
		if (F.D > -R && F.D <= R)
		{
			INT Steps = Nodes.Num();
			for (INT c = F.Node; c != INDEX_NONE && Steps-- > 0; c = Nodes(c).Children[2])
			{
				const FBspNode& C = Nodes(c);
				// The base point of the surface is a candidate as well as the polygon's own
				// vertices.
				if (Surfs.IsValidIndex(C.SurfaceIndex))
					TryPoint(Surfs(C.SurfaceIndex).BasePointIndex);
				for (INT v = 0; v < C.NumVertices; v++)
					TryPoint(Verts(C.VertexPoolIndex + v).PointIndex);
			}
		}
		if (F.D > R)
			continue;
		if (N.Children[0] != INDEX_NONE)
			Stack.Push({N.Children[0], 0, 0.f});
	}
	return Result;
	unguard;
}

void UModel::PrecomputeSphereFilter(const FPlane& Sphere)
{
	guard(UModel::PrecomputeSphereFilter);
	if (!Nodes.Num())
		return;
	TWalkStack<INT> Stack(Nodes.Num() + 1);
	Stack.Push(0);
	while (!Stack.IsEmpty())
	{
		INT Node = Stack.Pop();
		while (Node != INDEX_NONE)
		{
			FBspNode& N = Nodes(Node);
			// Clears the marks of an earlier sphere. Sides that the walk skips are not cleared, so
			// the flags are current only on the nodes it reaches.
			N.NodeFlags &= ~(NF_SphereFront | NF_SphereBack);
			const FLOAT D = N.Plane.PlaneDot(Sphere);
			// W is the radius: with W = 50, a center 60 behind the plane leaves only the back side
			// to visit. A node that the sphere cuts gets neither flag, and both its sides are
			// walked.
			if (D < -Sphere.W)
			{
				N.NodeFlags |= NF_SphereBack;
				Node = N.Children[0];
			}
			else if (D > Sphere.W)
			{
				N.NodeFlags |= NF_SphereFront;
				Node = N.Children[1];
			}
			else
			{
				if (N.Children[0] != INDEX_NONE)
					Stack.Push(N.Children[0]);
				Node = N.Children[1];
			}
		}
	}
	unguard;
}

INT UModel::ConvexVolumeMultiCheck(FBox& Box, FPlane* Planes, INT NumPlanes, FVector Normal, TArray<INT>& Result)
{
	guard(UModel::ConvexVolumeMultiCheck);
	Result.Empty();
	if (!Nodes.Num())
		return 0;
	const FVector Center = Box.Min + (Box.Max - Box.Min) * 0.5f;
	const FVector Extent = (Box.Max - Box.Min) * 0.5f * 1.1f;
	TWalkStack<INT> Stack(Nodes.Num() + 1);
	Stack.Push(0);
	while (!Stack.IsEmpty())
	{
		INT Node = Stack.Pop();
		while (Node != INDEX_NONE)
		{
			const FBspNode& N = Nodes(Node);
			const FLOAT D = N.Plane.PlaneDot(Center);
			const FLOAT Push = PushOut(N.Plane, Extent);
			if (D > Push)
				Node = N.Children[1];
			else if (D < -Push)
				Node = N.Children[0];
			else
			{
				INT Steps = Nodes.Num();
				// The box cuts this plane, so take each coplanar node that faces against Normal.
				// With Normal = (0, 0, -1) a floor gives -1 and is kept, while a ceiling gives 1
				// and is not.
				for (INT c = Node; c != INDEX_NONE && Steps-- > 0; c = Nodes(c).Children[2])
					if ((static_cast<const FVector&>(Nodes(c).Plane) | Normal) < -0.0001f)
						Result.AddItem(c);
				if (N.Children[0] != INDEX_NONE)
					Stack.Push(N.Children[0]);
				Node = N.Children[1];
			}
		}
	}
	if (NumPlanes >= 1)
	{
		for (INT i = 0; i < Result.Num(); i++)
		{
			const FBspNode& N = Nodes(Result(i));
			if (Surfs.IsValidIndex(N.SurfaceIndex) && (Surfs(N.SurfaceIndex).PolyFlags & 0x1))
				continue;
			bool Removed = false;
			for (INT p = 0; p < NumPlanes && !Removed; p++)
			{
				// One plane with every vertex on or behind it is enough to drop the node, and a
				// node without vertices is dropped by the first plane. A polygon outside the
				// volume but not behind any single plane stays in.
				bool AllBehind = true;
				for (INT v = 0; v < N.NumVertices && AllBehind; v++)
					if (Planes[p].PlaneDot(Points(Verts(N.VertexPoolIndex + v).PointIndex)) > 0.f)
						AllBehind = false;
				Removed = AllBehind;
			}
			// Removal moves the later entries down, so the index steps back to avoid skipping one.
			if (Removed)
				Result.Remove(i--);
		}
	}
	return Result.Num();
	unguard;
}
