// kDOP trees: the bounding-volume tree over a static mesh's collision
// triangles, and the check records that run line, swept-box, box-at-a-point
// and sphere queries against it in the mesh's own space.
//
// Every node bounds its triangles by a kDOP over the three PlaneNormals,
// which makes it an axis-aligned box in local space. Node 0 is the root;
// children always follow their parent, the left subtree before the right;
// a leaf holds at most five triangles. The tree's own checks answer 1 on a
// hit and 0 otherwise (the opposite of the primitives' checks; the static
// mesh translates).
//
// The node record (FkDOPNode, ZrMeshRecords.h) keeps its stored names:
// BoundMin/BoundMax are the node's bounds, IsLeaf its leaf flag,
// CountOrFirstChild a leaf's triangle count or an inner node's left child,
// StartOrSecondChild a leaf's first triangle or an inner node's right child.
#pragma once

#include "Core.h"
#include "ZrMeshRecords.h"
#include "ZrPrimitive.h"

class AActor;
class UMaterial;
class UObject;
struct FkDOPLineCollisionCheck;

// The normals every kDOP is measured along, in order: axis i is normal i.
enum
{
	KDOP_NUM_PLANES = 3,
	// A leaf holds fewer triangles than this.
	KDOP_SPLIT_COUNT = 6,
	// The largest node or triangle index the 16-bit fields can hold.
	KDOP_MAX_INDEX = 65535,
};
inline constexpr FVector PlaneNormals[KDOP_NUM_PLANES] = {FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1)};

// The largest finite float: the empty kDOP's bounds and a fresh check's time.
inline constexpr FLOAT KDOP_MAX_FLOAT = FkDOPNode::MAX_FLT_FINITE;

/*-----------------------------------------------------------------------------
    Build input and the kDOP itself.
-----------------------------------------------------------------------------*/

// One triangle taking part in collision, as the static mesh's build hands it
// over: three vertex indices, its material slot and its centroid.
struct FkDOPBuildCollisionTriangle
{
	_WORD Vertex1 = 0;
	_WORD Vertex2 = 0;
	_WORD Vertex3 = 0;
	_WORD MaterialIndex = 0;
	FVector Centroid;

	FkDOPBuildCollisionTriangle() = default;
	// The centroid is the mean of the three positions.
	FkDOPBuildCollisionTriangle(_WORD V1, _WORD V2, _WORD V3, _WORD InMaterialIndex, const FVector& P1,
	                            const FVector& P2, const FVector& P3)
	    : Vertex1(V1), Vertex2(V2), Vertex3(V3), MaterialIndex(InMaterialIndex),
	      Centroid((P1 + P2 + P3) * (1.f / 3.f))
	{
	}
};

// A discrete oriented polytope over PlaneNormals: for each normal the least
// and greatest dot product of the bounded points with it.
struct FkDOP
{
	FLOAT Min[KDOP_NUM_PLANES];
	FLOAT Max[KDOP_NUM_PLANES];

	// The empty kDOP (every Min the largest float, every Max its negative).
	FkDOP() { Init(); }
	// A node's bounds.
	explicit FkDOP(const FkDOPNode& Node)
	{
		for (INT i = 0; i < KDOP_NUM_PLANES; i++)
		{
			Min[i] = Node.BoundMin[i];
			Max[i] = Node.BoundMax[i];
		}
	}
	void Init()
	{
		for (INT i = 0; i < KDOP_NUM_PLANES; i++)
		{
			Min[i] = KDOP_MAX_FLOAT;
			Max[i] = -KDOP_MAX_FLOAT;
		}
	}
	void AddPoint(const FVector& P)
	{
		for (INT i = 0; i < KDOP_NUM_PLANES; i++)
		{
			const FLOAT D = P | PlaneNormals[i];
			if (D < Min[i])
				Min[i] = D;
			if (D > Max[i])
				Max[i] = D;
		}
	}
	// Empties the kDOP and adds the three positions of each of the Count
	// build triangles from First on.
	void AddTriangles(const TArray<FStaticMeshVertex>& Vertices, INT First, INT Count,
	                  const TArray<FkDOPBuildCollisionTriangle>& BuildTriangles);
	// The kDOP grown by Extent (its X for axis 0, Y for axis 1, Z for axis 2).
	FkDOP Grown(const FVector& Extent) const
	{
		FkDOP Out(*this);
		for (INT i = 0; i < KDOP_NUM_PLANES; i++)
		{
			Out.Min[i] -= Extent[i];
			Out.Max[i] += Extent[i];
		}
		return Out;
	}
	// Does the point lie inside (closed on every face)?
	UBOOL Contains(const FVector& P) const
	{
		for (INT i = 0; i < KDOP_NUM_PLANES; i++)
			if (!(P[i] >= Min[i] && P[i] <= Max[i]))
				return 0;
		return 1;
	}
	// Do the box and the kDOP overlap (closed intervals on every axis)?
	UBOOL Overlaps(const FBox& Box) const
	{
		for (INT i = 0; i < KDOP_NUM_PLANES; i++)
			if (!(Box.Min[i] <= Max[i] && Box.Max[i] >= Min[i]))
				return 0;
		return 1;
	}
	// Slab test of the check's local segment against the kDOP, with 0.1 of
	// tolerance on the entry point; the entry time is 0 for a start inside.
	UBOOL LineCheck(const FkDOPLineCollisionCheck& Check, FLOAT& HitTime) const;
	// Writes the kDOP into a node's bounds.
	void ToNode(FkDOPNode& Node) const
	{
		for (INT i = 0; i < KDOP_NUM_PLANES; i++)
		{
			Node.BoundMin[i] = Min[i];
			Node.BoundMax[i] = Max[i];
		}
	}
};

/*-----------------------------------------------------------------------------
    The tree.
-----------------------------------------------------------------------------*/

struct FkDOPBoxCollisionCheck;
struct FkDOPPointCollisionCheck;
struct FkDOPSphereQuery;

struct FkDOPTree
{
	TArray<FkDOPNode> Nodes;
	TArray<FkDOPCollisionTriangle> Triangles;

	// Builds Nodes and Triangles from the mesh's vertices and its build
	// triangles, which are reordered in place. An empty list gives one leaf
	// without triangles. A list the 16-bit indices cannot address (more than
	// 65536 triangles, or a node index above 65535), or a triangle naming a
	// vertex outside Vertices, is refused: the tree becomes that empty leaf,
	// Error (when given) says why, and the answer is 0.
	UBOOL Build(const TArray<FStaticMeshVertex>& Vertices, TArray<FkDOPBuildCollisionTriangle>& BuildTriangles,
	            FString* Error = nullptr);

	// The checks: 1 when something was hit (the check record and its result
	// hold the best hit), else 0. A tree without nodes, or a query that is
	// not finite, never hits.
	INT LineCheck(FkDOPLineCollisionCheck& Check) const;
	INT BoxCheck(FkDOPBoxCollisionCheck& Check) const;
	INT PointCheck(FkDOPPointCollisionCheck& Check) const;
	// Appends the triangle indices of every leaf whose bounds meet the
	// query's box (whole leaves, untested) to the query's list.
	void SphereQuery(FkDOPSphereQuery& Query) const;

	// The stored form: the node array, then the triangle array. A loaded
	// tree is checked against the mesh's vertex count (ValidateTree); a
	// damaged one is emptied and the load fails with a load error naming
	// Owner and the fault.
	void Serialize(FArchive& Ar, INT NumVertices, const TCHAR* Owner = TEXT("kDOP tree"));
	// Is the tree safe to walk? At least one node; every child index above
	// its parent's and below Nodes.Num(), every node but the root the child
	// of exactly one node; every leaf's run inside Triangles; every vertex
	// index below NumVertices. (Material indices may lie outside the mesh's
	// slots: such a triangle has no material.)
	UBOOL ValidateTree(INT NumVertices, FString& Error) const;

	void Empty()
	{
		Nodes.Empty();
		Triangles.Empty();
	}
};

/*-----------------------------------------------------------------------------
    Check records. Each holds references to the mesh's tree, vertices and
    material slots and works in the mesh's local space.
-----------------------------------------------------------------------------*/

// What the checks read of a static mesh: the mesh itself (may be null), its
// tree, its vertex array and its material slots.
struct FkDOPCollisionMesh
{
	UObject* StaticMesh;
	const FkDOPTree& Tree;
	const TArray<FStaticMeshVertex>& Vertices;
	const TArray<FStaticMeshMaterial>& Materials;

	FkDOPCollisionMesh(UObject* InStaticMesh, const FkDOPTree& InTree, const TArray<FStaticMeshVertex>& InVertices,
	                   const TArray<FStaticMeshMaterial>& InMaterials)
	    : StaticMesh(InStaticMesh), Tree(InTree), Vertices(InVertices), Materials(InMaterials)
	{
	}
};

struct FkDOPLineCollisionCheck
{
	FCheckResult& Result;
	AActor* Owner;
	UObject* StaticMesh;
	const TArray<FkDOPNode>& Nodes;
	const TArray<FkDOPCollisionTriangle>& Triangles;
	const TArray<FStaticMeshVertex>& Vertices;
	const TArray<FStaticMeshMaterial>& Materials;
	// The world-space segment.
	const FVector& Start;
	const FVector& End;
	// The owner's transforms (the identity without an owner).
	FMatrix LocalToWorld;
	FMatrix WorldToLocal;
	// Carries local normals to world space: rows r1 x r2, r2 x r0, r0 x r1 of
	// LocalToWorld's rows.
	FMatrix NormalToWorld;
	FLOAT Determinant;
	FVector LocalStart;
	FVector LocalEnd;
	FVector LocalDir;
	// 1 / LocalDir per component, 0 where the component is 0.
	FVector LocalOneOverDir;
	// Normal of the best hit so far, in local space.
	FVector LocalHitNormal;

	// Sets Result's Time to the largest float.
	FkDOPLineCollisionCheck(FCheckResult& InResult, AActor* InOwner, const FkDOPCollisionMesh& InMesh,
	                        const FVector& InStart, const FVector& InEnd);

	// LocalHitNormal in world space: through NormalToWorld as a direction,
	// unit length (zero below a squared length of 1e-8), negated for a
	// mirroring transform.
	FVector GetHitNormal() const;
	// The hit's material: the owner's skin for the slot, else the slot's
	// material, else the default material (UMaterial::GetDefaultMaterial).
	UMaterial* GetHitMaterial(INT MaterialIndex) const;
};

struct FkDOPBoxCollisionCheck : public FkDOPLineCollisionCheck
{
	// The world-space half-size of the box.
	const FVector& Extent;
	// Half the size of the local axis-aligned box around the transformed box.
	FVector LocalExtent;
	// The world box's axes in local space.
	FVector LocalBoxX;
	FVector LocalBoxY;
	FVector LocalBoxZ;
	// Set when a triangle overlapped the box at the start of the sweep.
	UBOOL bStartedInside;

	FkDOPBoxCollisionCheck(FCheckResult& InResult, AActor* InOwner, const FkDOPCollisionMesh& InMesh,
	                       const FVector& InStart, const FVector& InEnd, const FVector& InExtent);
};

struct FkDOPPointCollisionCheck : public FkDOPBoxCollisionCheck
{
	// The smallest penetration found so far.
	FLOAT BestPenetration;

	// A box check whose start and end are both Location.
	FkDOPPointCollisionCheck(FCheckResult& InResult, AActor* InOwner, const FkDOPCollisionMesh& InMesh,
	                         const FVector& InLocation, const FVector& InExtent);
	const FVector& GetLocalLocation() const { return LocalStart; }
};

struct FkDOPSphereQuery
{
	// The sphere's bounding box in the mesh's local space.
	FBox LocalBox;
	TArray<INT>& ReturnTriangles;
	const TArray<FkDOPNode>& Nodes;
	const TArray<FkDOPCollisionTriangle>& Triangles;

	FkDOPSphereQuery(AActor* InOwner, const FkDOPCollisionMesh& InMesh, const FSphere& Sphere,
	                 TArray<INT>& OutTriangles);
};

/*-----------------------------------------------------------------------------
    Separating-axis test of a box at a point against one triangle.
-----------------------------------------------------------------------------*/

struct FSeparatingAxisPointCheck
{
	const FVector& V1;
	const FVector& V2;
	const FVector& V3;
	// The smallest penetration found so far and its normal (unit length).
	FLOAT BestDist;
	FVector HitNormal;

	FSeparatingAxisPointCheck(const FVector& InV1, const FVector& InV2, const FVector& InV3, FLOAT InBestDist)
	    : V1(InV1), V2(InV2), V3(InV3), BestDist(InBestDist), HitNormal(0, 0, 0)
	{
	}
	// 1 when the box of half-size Extent along the axes X, Y, Z centred at
	// Point overlaps the triangle (no axis separates), keeping the smallest
	// penetration seen on the way; 0 otherwise.
	UBOOL FindSeparatingAxis(const FVector& Point, const FVector& Extent, const FVector& X, const FVector& Y,
	                         const FVector& Z);
	// Does the axis separate? (P the point's projection, ProjectedExtent
	// the box's.)
	UBOOL TestSeparatingAxis(const FVector& Axis, FLOAT P, FLOAT ProjectedExtent);
};
