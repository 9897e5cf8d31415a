// kDOP tree checks: the check records, the slab test of a node's bounds,
// the triangle tests and the tree walks.
//
// The walks run from an explicit stack and visit nodes in exactly the order
// of a recursive descent: a line check takes the near child first and tests
// each child's entry time against the best hit so far when it is reached; a
// box check always takes the near child and the far one when it is nearer
// than the best hit or the near one hit nothing; point checks and sphere
// queries take the left child before the right one. A child index that
// does not lie after its parent, a leaf run outside the triangles and a
// vertex index outside the vertices are skipped, so a hand-made tree can
// never lead a walk astray (loaded trees are refused before that).
#include "ZrKDop.h"

#include "ZrActor.h"
#include "ZrBspMath.h"
#include "ZrKDopStack.h"
#include "ZrMaterial.h"

using ZrBsp::IsFinite;

namespace
{
inline FMatrix OwnerLocalToWorld(const AActor* Owner)
{
	return Owner ? Owner->LocalToWorld() : FMatrix::Identity;
}
inline FMatrix OwnerWorldToLocal(const AActor* Owner)
{
	return Owner ? Owner->WorldToLocal() : FMatrix::Identity;
}

// Is Child a node a walk may enter from Parent?
inline UBOOL IsChildOf(const TArray<FkDOPNode>& Nodes, INT Parent, INT Child)
{
	return Child > Parent && Child < Nodes.Num();
}

// Calls Test(V1, V2, V3, MaterialIndex) for every triangle of a leaf whose
// vertices exist; the answer is the OR of the results.
template <typename FTest>
INT ForLeafTriangles(const FkDOPNode& Leaf, const TArray<FkDOPCollisionTriangle>& Triangles,
                     const TArray<FStaticMeshVertex>& Vertices, FTest&& Test)
{
	INT Hit = 0;
	const INT First = Leaf.StartOrSecondChild;
	const INT Last = ZrBsp::Min(First + INT(Leaf.CountOrFirstChild), Triangles.Num());
	for (INT i = First; i < Last; i++)
	{
		const FkDOPCollisionTriangle& T = Triangles(i);
		if (!Vertices.IsValidIndex(T.Vertex1) || !Vertices.IsValidIndex(T.Vertex2) ||
		    !Vertices.IsValidIndex(T.Vertex3))
			continue;
		Hit |= Test(Vertices(T.Vertex1).Position, Vertices(T.Vertex2).Position, Vertices(T.Vertex3).Position,
		            INT(T.MaterialIndex));
	}
	return Hit;
}

/*-----------------------------------------------------------------------------
    Separating axes of a swept box against one triangle.
-----------------------------------------------------------------------------*/

// Narrows the sweep's contact interval [T0, T1] by one axis; 0 when the
// axis separates the box from the triangle for the whole sweep.
UBOOL TestSeparatingAxis(const FVector& V1, const FVector& V2, const FVector& V3, const FVector& Axis,
                         FLOAT ProjectedStart, FLOAT ProjectedEnd, FLOAT ProjectedExtent, FLOAT& T0, FLOAT& T1,
                         FVector& HitNormal)
{
	const FLOAT P1 = Axis | V1, P2 = Axis | V2, P3 = Axis | V3;
	const FLOAT Lo = ZrBsp::Min(P1, ZrBsp::Min(P2, P3)) - ProjectedExtent;
	const FLOAT Hi = ZrBsp::Max(P1, ZrBsp::Max(P2, P3)) + ProjectedExtent;
	const FLOAT S = ProjectedStart;
	const FLOAT Dir = ProjectedEnd - ProjectedStart;
	if (S < Lo)
	{
		if (Dir < 1e-5f)
			return 0;
		const FLOAT Entry = (Lo - S) / Dir;
		if (Entry > T0)
		{
			T0 = Entry;
			HitNormal = -Axis;
		}
		T1 = ZrBsp::Min(T1, (Hi - S) / Dir);
	}
	else if (S > Hi)
	{
		if (Dir > -1e-5f)
			return 0;
		const FLOAT Entry = (Hi - S) / Dir;
		if (Entry > T0)
		{
			T0 = Entry;
			HitNormal = Axis;
		}
		T1 = ZrBsp::Min(T1, (Lo - S) / Dir);
	}
	else if (Dir > 1e-5f)
		T1 = ZrBsp::Min(T1, (Hi - S) / Dir);
	else if (Dir < -1e-5f)
		T1 = ZrBsp::Min(T1, (Lo - S) / Dir);
	return T1 >= T0;
}

// The box of half-size Extent along BoxX/Y/Z swept from Start to End
// against the triangle: 0 when some axis separates, 2 when the box overlaps
// the triangle at the start, else 1 with HitTime the first contact and
// HitNormal the axis it came through (not normalised).
INT FindSeparatingAxis(const FVector& V1, const FVector& V2, const FVector& V3, const FVector& Start,
                       const FVector& End, const FVector& Extent, const FVector& BoxX, const FVector& BoxY,
                       const FVector& BoxZ, FLOAT& HitTime, FVector& HitNormal)
{
	FLOAT T0 = -1.f, T1 = HitTime;
	const FVector* Box[3] = {&BoxX, &BoxY, &BoxZ};
	for (INT i = 0; i < 3; i++)
	{
		const FVector& A = *Box[i];
		if (!TestSeparatingAxis(V1, V2, V3, A, A | Start, A | End, Extent[i] * A.SizeSquared(), T0, T1, HitNormal))
			return 0;
	}
	const FVector Edges[3] = {V2 - V1, V3 - V2, V1 - V3};
	auto TestAxis = [&](const FVector& A)
	{
		if (A.SizeSquared() < 1e-5f)
			return 1;
		const FLOAT Projected = Extent.X * std::fabs(A | BoxX) + Extent.Y * std::fabs(A | BoxY) +
		                        Extent.Z * std::fabs(A | BoxZ);
		return INT(TestSeparatingAxis(V1, V2, V3, A, A | Start, A | End, Projected, T0, T1, HitNormal));
	};
	if (!TestAxis(Edges[0] ^ Edges[1]))
		return 0;
	for (INT i = 0; i < 3; i++)
		for (INT e = 0; e < 3; e++)
			if (!TestAxis(*Box[i] ^ Edges[e]))
				return 0;
	if (T0 < 0.f)
		return 2;
	HitTime = T0;
	return 1;
}
} // namespace

/*-----------------------------------------------------------------------------
    Check records.
-----------------------------------------------------------------------------*/

FkDOPLineCollisionCheck::FkDOPLineCollisionCheck(FCheckResult& InResult, AActor* InOwner,
                                                 const FkDOPCollisionMesh& InMesh, const FVector& InStart,
                                                 const FVector& InEnd)
    : Result(InResult), Owner(InOwner), StaticMesh(InMesh.StaticMesh), Nodes(InMesh.Tree.Nodes),
      Triangles(InMesh.Tree.Triangles), Vertices(InMesh.Vertices), Materials(InMesh.Materials), Start(InStart),
      End(InEnd), LocalToWorld(OwnerLocalToWorld(InOwner)), WorldToLocal(OwnerWorldToLocal(InOwner)),
      NormalToWorld(ZrBsp::TransposeAdjoint(LocalToWorld)), Determinant(LocalToWorld.Determinant()),
      LocalStart(WorldToLocal.TransformFVector(InStart)), LocalEnd(WorldToLocal.TransformFVector(InEnd)),
      LocalDir(LocalEnd - LocalStart), LocalOneOverDir(0, 0, 0), LocalHitNormal(0, 0, 0)
{
	for (INT i = 0; i < 3; i++)
		LocalOneOverDir[i] = LocalDir[i] != 0.f ? 1.f / LocalDir[i] : 0.f;
	Result.Time = KDOP_MAX_FLOAT;
}

FVector FkDOPLineCollisionCheck::GetHitNormal() const
{
	const FVector Normal = ZrBsp::SafeUnit(NormalToWorld.TransformNormal(LocalHitNormal));
	return Determinant < 0.f ? -Normal : Normal;
}

UMaterial* FkDOPLineCollisionCheck::GetHitMaterial(INT MaterialIndex) const
{
	if (Owner)
		if (UMaterial* Skin = Owner->GetSkin(MaterialIndex))
			return Skin;
	if (Materials.IsValidIndex(MaterialIndex) && Materials(MaterialIndex).Material)
		return Materials(MaterialIndex).Material;
	return UMaterial::GetDefaultMaterial();
}

FkDOPBoxCollisionCheck::FkDOPBoxCollisionCheck(FCheckResult& InResult, AActor* InOwner,
                                               const FkDOPCollisionMesh& InMesh, const FVector& InStart,
                                               const FVector& InEnd, const FVector& InExtent)
    : FkDOPLineCollisionCheck(InResult, InOwner, InMesh, InStart, InEnd), Extent(InExtent),
      LocalExtent(FBox(-InExtent, InExtent).TransformBy(WorldToLocal).GetExtent()),
      LocalBoxX(WorldToLocal.TransformNormal(PlaneNormals[0])),
      LocalBoxY(WorldToLocal.TransformNormal(PlaneNormals[1])),
      LocalBoxZ(WorldToLocal.TransformNormal(PlaneNormals[2])), bStartedInside(0)
{
}

FkDOPPointCollisionCheck::FkDOPPointCollisionCheck(FCheckResult& InResult, AActor* InOwner,
                                                   const FkDOPCollisionMesh& InMesh, const FVector& InLocation,
                                                   const FVector& InExtent)
    : FkDOPBoxCollisionCheck(InResult, InOwner, InMesh, InLocation, InLocation, InExtent), BestPenetration(100000.f)
{
}

FkDOPSphereQuery::FkDOPSphereQuery(AActor* InOwner, const FkDOPCollisionMesh& InMesh, const FSphere& Sphere,
                                   TArray<INT>& OutTriangles)
    : LocalBox(0), ReturnTriangles(OutTriangles), Nodes(InMesh.Tree.Nodes), Triangles(InMesh.Tree.Triangles)
{
	const FVector Centre(Sphere.X, Sphere.Y, Sphere.Z);
	const FVector Radius(Sphere.W, Sphere.W, Sphere.W);
	LocalBox = FBox(Centre - Radius, Centre + Radius).TransformBy(OwnerWorldToLocal(InOwner));
}

/*-----------------------------------------------------------------------------
    The slab test and the triangle tests.
-----------------------------------------------------------------------------*/

UBOOL FkDOP::LineCheck(const FkDOPLineCollisionCheck& Check, FLOAT& HitTime) const
{
	FLOAT Times[KDOP_NUM_PLANES] = {0.f, 0.f, 0.f};
	UBOOL bInside = 1;
	HitTime = 0.f;
	for (INT i = 0; i < KDOP_NUM_PLANES; i++)
	{
		const FLOAT S = Check.LocalStart[i], D = Check.LocalDir[i];
		if (S < Min[i])
		{
			if (D <= 0.f)
				return 0;
			Times[i] = (Min[i] - S) * Check.LocalOneOverDir[i];
			bInside = 0;
		}
		if (S > Max[i])
		{
			if (D >= 0.f)
				return 0;
			Times[i] = (Max[i] - S) * Check.LocalOneOverDir[i];
			bInside = 0;
		}
	}
	if (bInside)
		return 1;
	HitTime = ZrBsp::Max(Times[0], ZrBsp::Max(Times[1], Times[2]));
	if (HitTime < 0.f || HitTime > 1.f)
		return 0;
	const FVector Q = Check.LocalStart + Check.LocalDir * HitTime;
	for (INT i = 0; i < KDOP_NUM_PLANES; i++)
		if (!(Min[i] - 0.1f < Q[i] && Q[i] < Max[i] + 0.1f))
			return 0;
	return 1;
}

INT FkDOPNode::LineCheckTriangle(FkDOPLineCollisionCheck& Check, const FVector& V1, const FVector& V2,
                                 const FVector& V3, INT MaterialIndex)
{
	const FVector N = ZrBsp::SafeUnit((V2 - V3) ^ (V1 - V3));
	const FLOAT W = V1 | N;
	const FLOAT DS = (N | Check.LocalStart) - W, DE = (N | Check.LocalEnd) - W;
	// Both faces are solid; the segment must cross the plane by 0.001.
	if (!((DS <= -0.001f || DE <= -0.001f) && (DS >= 0.001f || DE >= 0.001f)))
		return 0;
	const FLOAT T = -DS / (DE - DS);
	if (!(T < Check.Result.Time))
		return 0;
	const FVector P = Check.LocalStart + Check.LocalDir * T;
	const FVector* Corners[3] = {&V1, &V2, &V3};
	for (INT k = 0; k < 3; k++)
	{
		const FVector& A = *Corners[k];
		const FVector& B = *Corners[(k + 1) % 3];
		const FVector S = N ^ (B - A);
		if (!((S | P) - (S | A) < 0.f))
			return 0;
	}
	Check.LocalHitNormal = N;
	Check.Result.Time = T;
	Check.Result.Material = Check.GetHitMaterial(MaterialIndex);
	return 1;
}

INT FkDOPNode::BoxCheckTriangle(FkDOPBoxCollisionCheck& Check, const FVector& V1, const FVector& V2,
                                const FVector& V3, INT MaterialIndex)
{
	FLOAT HitTime = 1.f;
	FVector HitNormal(0, 0, 0);
	const INT Answer = FindSeparatingAxis(V1, V2, V3, Check.LocalStart, Check.LocalEnd, Check.Extent, Check.LocalBoxX,
	                                      Check.LocalBoxY, Check.LocalBoxZ, HitTime, HitNormal);
	if (Answer == 1 && HitTime < Check.Result.Time)
	{
		Check.Result.Time = HitTime;
		Check.Result.Material = Check.GetHitMaterial(MaterialIndex);
		Check.bStartedInside = 0;
		Check.LocalHitNormal = HitNormal;
		return 1;
	}
	if (Answer == 2)
		Check.bStartedInside = 1;
	return 0;
}

INT FkDOPNode::PointCheckTriangle(FkDOPPointCollisionCheck& Check, const FVector& V1, const FVector& V2,
                                  const FVector& V3, INT MaterialIndex)
{
	FSeparatingAxisPointCheck Test(V1, V2, V3, Check.BestPenetration);
	if (!Test.FindSeparatingAxis(Check.LocalStart, Check.Extent, Check.LocalBoxX, Check.LocalBoxY, Check.LocalBoxZ) ||
	    !(Test.BestDist < Check.BestPenetration))
		return 0;
	Check.Result.Material = Check.GetHitMaterial(MaterialIndex);
	Check.LocalHitNormal = Test.HitNormal;
	Check.BestPenetration = Test.BestDist;
	return 1;
}

UBOOL FSeparatingAxisPointCheck::TestSeparatingAxis(const FVector& Axis, FLOAT P, FLOAT ProjectedExtent)
{
	const FLOAT P1 = Axis | V1, P2 = Axis | V2, P3 = Axis | V3;
	const FLOAT Lo = ZrBsp::Min(P1, ZrBsp::Min(P2, P3)) - ProjectedExtent;
	const FLOAT Hi = ZrBsp::Max(P1, ZrBsp::Max(P2, P3)) + ProjectedExtent;
	if (P < Lo || P > Hi)
		return 1;
	const FLOAT Length = Axis.Size();
	if (!(Length > 0.f))
		return 0;
	if (P - Lo < BestDist * Length)
	{
		BestDist = (P - Lo) / Length;
		HitNormal = -Axis / Length;
	}
	if (Hi - P < BestDist * Length)
	{
		BestDist = (Hi - P) / Length;
		HitNormal = Axis / Length;
	}
	return 0;
}

UBOOL FSeparatingAxisPointCheck::FindSeparatingAxis(const FVector& Point, const FVector& Extent, const FVector& X,
                                                    const FVector& Y, const FVector& Z)
{
	const FVector* Box[3] = {&X, &Y, &Z};
	for (INT i = 0; i < 3; i++)
		if (TestSeparatingAxis(*Box[i], *Box[i] | Point, Extent[i] * Box[i]->SizeSquared()))
			return 0;
	auto Separates = [&](const FVector& A)
	{
		const FLOAT Projected =
		    Extent.X * std::fabs(A | X) + Extent.Y * std::fabs(A | Y) + Extent.Z * std::fabs(A | Z);
		return TestSeparatingAxis(A, A | Point, Projected);
	};
	if (Separates((V3 - V2) ^ (V2 - V1)))
		return 0;
	const FVector Edges[3] = {V2 - V1, V3 - V2, V1 - V3};
	for (INT i = 0; i < 3; i++)
		for (INT e = 0; e < 3; e++)
			if (Separates(Edges[e] ^ *Box[i]))
				return 0;
	return 1;
}

/*-----------------------------------------------------------------------------
    Tree walks.
-----------------------------------------------------------------------------*/

namespace
{
struct FLineVisit
{
	INT Node;
	// Entry time into the node's bounds; the node is entered only while it
	// is below the best hit's time.
	FLOAT EntryTime;
};

struct FBoxVisit
{
	INT Node;
	FLOAT EntryTime;
	// The far child of a pair: entered when nearer than the best hit, or
	// when its near sibling's subtree added no hit (the count of hits is
	// still HitsBefore).
	UBOOL bFar;
	INT HitsBefore;
};

// Walks from the root, each inner node's left child before its right one,
// entering the children that Enter accepts and handing every leaf reached
// to Leaf.
template <typename FEnter, typename FLeaf>
void WalkLeftFirst(const TArray<FkDOPNode>& Nodes, FEnter&& Enter, FLeaf&& Leaf)
{
	TkDOPWalkStack<INT> Stack;
	Stack.Push(0);
	while (!Stack.IsEmpty())
	{
		const INT Index = Stack.Pop();
		const FkDOPNode& Node = Nodes(Index);
		if (Node.IsLeaf)
		{
			Leaf(Node);
			continue;
		}
		// Right pushed first, so the left child is searched first.
		const INT Children[2] = {Node.StartOrSecondChild, Node.CountOrFirstChild};
		for (const INT Child : Children)
			if (IsChildOf(Nodes, Index, Child) && Enter(Nodes(Child)))
				Stack.Push(Child);
	}
}

// Pushes the children a line or box walk enters, far first so that the
// near one is searched first. HitL/HitR tell which children's bounds the
// segment enters, TL/TR their entry times; the left child is near on a tie.
template <typename FPushFar, typename FPushNear>
void PushNearFar(INT Left, UBOOL HitL, FLOAT TL, INT Right, UBOOL HitR, FLOAT TR, FPushFar&& PushFar,
                 FPushNear&& PushNear)
{
	if (HitL && HitR)
	{
		if (TL <= TR)
		{
			PushFar(Right, TR);
			PushNear(Left, TL);
		}
		else
		{
			PushFar(Left, TL);
			PushNear(Right, TR);
		}
	}
	else if (HitL)
		PushNear(Left, TL);
	else if (HitR)
		PushNear(Right, TR);
}
} // namespace

INT FkDOPTree::LineCheck(FkDOPLineCollisionCheck& Check) const
{
	guard(FkDOPTree::LineCheck);
	if (!Nodes.Num() || !IsFinite(Check.LocalStart) || !IsFinite(Check.LocalEnd))
		return 0;
	FLOAT RootTime;
	if (!FkDOP(Nodes(0)).LineCheck(Check, RootTime))
		return 0;
	INT Hit = 0;
	TkDOPWalkStack<FLineVisit> Stack;
	Stack.Push(FLineVisit{0, -KDOP_MAX_FLOAT});
	while (!Stack.IsEmpty())
	{
		const FLineVisit Visit = Stack.Pop();
		if (!(Visit.EntryTime < Check.Result.Time))
			continue;
		const FkDOPNode& Node = Nodes(Visit.Node);
		if (Node.IsLeaf)
		{
			Hit |= ForLeafTriangles(Node, Triangles, Check.Vertices,
			                        [&](const FVector& V1, const FVector& V2, const FVector& V3, INT Material)
			                        { return FkDOPNode::LineCheckTriangle(Check, V1, V2, V3, Material); });
			continue;
		}
		const INT Left = Node.CountOrFirstChild, Right = Node.StartOrSecondChild;
		FLOAT TL = 0.f, TR = 0.f;
		const UBOOL HitL = IsChildOf(Nodes, Visit.Node, Left) && FkDOP(Nodes(Left)).LineCheck(Check, TL);
		const UBOOL HitR = IsChildOf(Nodes, Visit.Node, Right) && FkDOP(Nodes(Right)).LineCheck(Check, TR);
		auto Push = [&](INT Child, FLOAT Time) { Stack.Push(FLineVisit{Child, Time}); };
		PushNearFar(Left, HitL, TL, Right, HitR, TR, Push, Push);
	}
	return Hit;
	unguard;
}

INT FkDOPTree::BoxCheck(FkDOPBoxCollisionCheck& Check) const
{
	guard(FkDOPTree::BoxCheck);
	if (!Nodes.Num() || !IsFinite(Check.LocalStart) || !IsFinite(Check.LocalEnd) || !IsFinite(Check.Extent) ||
	    !IsFinite(Check.LocalExtent) || !IsFinite(Check.LocalBoxX) || !IsFinite(Check.LocalBoxY) ||
	    !IsFinite(Check.LocalBoxZ))
		return 0;
	FLOAT RootTime;
	if (!FkDOP(Nodes(0)).Grown(Check.LocalExtent).LineCheck(Check, RootTime))
		return 0;
	INT Hit = 0, HitCount = 0;
	TkDOPWalkStack<FBoxVisit> Stack;
	Stack.Push(FBoxVisit{0, 0.f, 0, 0});
	while (!Stack.IsEmpty())
	{
		const FBoxVisit Visit = Stack.Pop();
		if (Visit.bFar && !(Visit.EntryTime < Check.Result.Time || HitCount == Visit.HitsBefore))
			continue;
		const FkDOPNode& Node = Nodes(Visit.Node);
		if (Node.IsLeaf)
		{
			ForLeafTriangles(Node, Triangles, Check.Vertices,
			                 [&](const FVector& V1, const FVector& V2, const FVector& V3, INT Material)
			                 {
				                 const INT TriangleHit = FkDOPNode::BoxCheckTriangle(Check, V1, V2, V3, Material);
				                 Hit |= TriangleHit;
				                 HitCount += TriangleHit;
				                 return TriangleHit;
			                 });
			continue;
		}
		const INT Left = Node.CountOrFirstChild, Right = Node.StartOrSecondChild;
		FLOAT TL = 0.f, TR = 0.f;
		const UBOOL HitL =
		    IsChildOf(Nodes, Visit.Node, Left) && FkDOP(Nodes(Left)).Grown(Check.LocalExtent).LineCheck(Check, TL);
		const UBOOL HitR =
		    IsChildOf(Nodes, Visit.Node, Right) && FkDOP(Nodes(Right)).Grown(Check.LocalExtent).LineCheck(Check, TR);
		PushNearFar(
		    Left, HitL, TL, Right, HitR, TR,
		    [&](INT Child, FLOAT Time) { Stack.Push(FBoxVisit{Child, Time, 1, HitCount}); },
		    [&](INT Child, FLOAT Time) { Stack.Push(FBoxVisit{Child, Time, 0, 0}); });
	}
	return Hit;
	unguard;
}

INT FkDOPTree::PointCheck(FkDOPPointCollisionCheck& Check) const
{
	guard(FkDOPTree::PointCheck);
	if (!Nodes.Num() || !IsFinite(Check.LocalStart) || !IsFinite(Check.Extent) || !IsFinite(Check.LocalExtent) ||
	    !IsFinite(Check.LocalBoxX) || !IsFinite(Check.LocalBoxY) || !IsFinite(Check.LocalBoxZ))
		return 0;
	const FVector& Point = Check.LocalStart;
	if (!FkDOP(Nodes(0)).Grown(Check.LocalExtent).Contains(Point))
		return 0;
	INT Hit = 0;
	WalkLeftFirst(
	    Nodes, [&](const FkDOPNode& Child) { return FkDOP(Child).Grown(Check.LocalExtent).Contains(Point); },
	    [&](const FkDOPNode& Leaf)
	    {
		    Hit |= ForLeafTriangles(Leaf, Triangles, Check.Vertices,
		                            [&](const FVector& V1, const FVector& V2, const FVector& V3, INT Material)
		                            { return FkDOPNode::PointCheckTriangle(Check, V1, V2, V3, Material); });
	    });
	return Hit;
	unguard;
}

void FkDOPTree::SphereQuery(FkDOPSphereQuery& Query) const
{
	guard(FkDOPTree::SphereQuery);
	if (!Nodes.Num() || !FkDOP(Nodes(0)).Overlaps(Query.LocalBox))
		return;
	WalkLeftFirst(
	    Nodes, [&](const FkDOPNode& Child) { return FkDOP(Child).Overlaps(Query.LocalBox); },
	    [&](const FkDOPNode& Leaf)
	    {
		    const INT First = Leaf.StartOrSecondChild;
		    const INT Last = ZrBsp::Min(First + INT(Leaf.CountOrFirstChild), Triangles.Num());
		    for (INT i = First; i < Last; i++)
			    Query.ReturnTriangles.AddItem(i);
	    });
	unguard;
}
