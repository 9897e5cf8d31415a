// kDOP trees: building the tree from a mesh's collision triangles, its
// stored form and the checks a loaded tree must pass.
#include "ZrKDop.h"

#include "ZrKDopStack.h"

/*-----------------------------------------------------------------------------
    FkDOP.
-----------------------------------------------------------------------------*/

void FkDOP::AddTriangles(const TArray<FStaticMeshVertex>& Vertices, INT First, INT Count,
                         const TArray<FkDOPBuildCollisionTriangle>& BuildTriangles)
{
	Init();
	for (INT i = First; i < First + Count; i++)
	{
		const FkDOPBuildCollisionTriangle& T = BuildTriangles(i);
		AddPoint(Vertices(T.Vertex1).Position);
		AddPoint(Vertices(T.Vertex2).Position);
		AddPoint(Vertices(T.Vertex3).Position);
	}
}

/*-----------------------------------------------------------------------------
    Build.
-----------------------------------------------------------------------------*/

namespace
{
// One pending split: the node and the run of build triangles it takes.
struct FSplitTask
{
	INT Node;
	INT First;
	INT Count;
};

// Splits one run into Node: a leaf for fewer than six triangles, otherwise
// the run is partitioned at the mean centroid along the axis of largest
// variance (the middle when everything falls on one side) and two children
// are appended. Returns the first index of the second part, or INDEX_NONE
// for a leaf.
INT SplitTriangleList(FkDOPNode& Node, const TArray<FStaticMeshVertex>& Vertices, INT First, INT Count,
                      TArray<FkDOPBuildCollisionTriangle>& BuildTriangles)
{
	FkDOP Bounds;
	Bounds.AddTriangles(Vertices, First, Count, BuildTriangles);
	Bounds.ToNode(Node);
	if (Count < KDOP_SPLIT_COUNT)
	{
		Node.IsLeaf = 1;
		Node.CountOrFirstChild = static_cast<_WORD>(Count);
		Node.StartOrSecondChild = static_cast<_WORD>(First);
		return INDEX_NONE;
	}
	Node.IsLeaf = 0;

	// The axis of largest variance; among equal ones the later axis wins.
	INT BestPlane = 0;
	FLOAT BestVariance = 0.f, SplitValue = 0.f;
	for (INT Plane = 0; Plane < KDOP_NUM_PLANES; Plane++)
	{
		FLOAT Mean = 0.f;
		for (INT i = First; i < First + Count; i++)
			Mean += BuildTriangles(i).Centroid | PlaneNormals[Plane];
		Mean /= FLOAT(Count);
		FLOAT Variance = 0.f;
		for (INT i = First; i < First + Count; i++)
		{
			const FLOAT D = (BuildTriangles(i).Centroid | PlaneNormals[Plane]) - Mean;
			Variance += D * D;
		}
		Variance /= FLOAT(Count);
		if (!(Variance < BestVariance))
		{
			BestPlane = Plane;
			BestVariance = Variance;
			SplitValue = Mean;
		}
	}

	// Two indices moving towards each other; those below the split value
	// end in the first part.
	const FVector& Normal = PlaneNormals[BestPlane];
	INT Left = First - 1, Right = First + Count;
	while (Left < Right)
	{
		do
			Left++;
		while (Left < Right && (BuildTriangles(Left).Centroid | Normal) < SplitValue);
		do
			Right--;
		while (Right > 0 && Left < Right && (BuildTriangles(Right).Centroid | Normal) >= SplitValue);
		if (Left < Right)
		{
			const FkDOPBuildCollisionTriangle Swap = BuildTriangles(Left);
			BuildTriangles(Left) = BuildTriangles(Right);
			BuildTriangles(Right) = Swap;
		}
	}
	if (Left == First + Count || Right == First)
		Left = First + Count / 2;
	return Left;
}
} // namespace

UBOOL FkDOPTree::Build(const TArray<FStaticMeshVertex>& Vertices, TArray<FkDOPBuildCollisionTriangle>& BuildTriangles,
                       FString* Error)
{
	guard(FkDOPTree::Build);
	const INT Count = BuildTriangles.Num();
	FString Fault;
	if (Count > KDOP_MAX_INDEX + 1)
		Fault = FString::Printf(TEXT("%i collision triangles, more than the %i a tree can index"), Count,
		                        (INT)KDOP_MAX_INDEX + 1);
	for (INT i = 0; i < Count && !Fault.Len(); i++)
	{
		const FkDOPBuildCollisionTriangle& T = BuildTriangles(i);
		if (!Vertices.IsValidIndex(T.Vertex1) || !Vertices.IsValidIndex(T.Vertex2) ||
		    !Vertices.IsValidIndex(T.Vertex3))
			Fault = FString::Printf(TEXT("collision triangle %i names a vertex outside the %i vertices"), i,
			                        Vertices.Num());
	}

	Nodes.Empty(Fault.Len() ? 1 : 2 * Count);
	Triangles.Empty();
	if (!Fault.Len())
	{
		new (Nodes) FkDOPNode();
		TkDOPWalkStack<FSplitTask> Stack;
		Stack.Push(FSplitTask{0, 0, Count});
		while (!Stack.IsEmpty() && !Fault.Len())
		{
			const FSplitTask Task = Stack.Pop();
			const INT Split = SplitTriangleList(Nodes(Task.Node), Vertices, Task.First, Task.Count, BuildTriangles);
			if (Split == INDEX_NONE)
				continue;
			const INT LeftChild = Nodes.Num();
			if (LeftChild + 1 > KDOP_MAX_INDEX)
			{
				Fault = FString::Printf(TEXT("%i collision triangles need node indices above %i"), Count,
				                        (INT)KDOP_MAX_INDEX);
				break;
			}
			new (Nodes) FkDOPNode();
			new (Nodes) FkDOPNode();
			Nodes(Task.Node).CountOrFirstChild = static_cast<_WORD>(LeftChild);
			Nodes(Task.Node).StartOrSecondChild = static_cast<_WORD>(LeftChild + 1);
			// The left part is split first, so its subtree comes first.
			Stack.Push(FSplitTask{LeftChild + 1, Split, Task.First + Task.Count - Split});
			Stack.Push(FSplitTask{LeftChild, Task.First, Split - Task.First});
		}
	}
	if (Fault.Len())
	{
		// Refused: the tree of an empty mesh, which nothing hits.
		GLog->Logf(NAME_Warning, TEXT("kDOP tree not built: %s"), *Fault);
		if (Error)
			*Error = Fault;
		Nodes.Empty(1);
		FkDOPNode& Root = *new (Nodes) FkDOPNode();
		Root.IsLeaf = 1;
		Root.CountOrFirstChild = 0;
		Root.StartOrSecondChild = 0;
		return 0;
	}
	Nodes.Shrink();
	Triangles.Empty(Count);
	for (INT i = 0; i < Count; i++)
	{
		const FkDOPBuildCollisionTriangle& B = BuildTriangles(i);
		FkDOPCollisionTriangle& T = *new (Triangles) FkDOPCollisionTriangle();
		T.Vertex1 = B.Vertex1;
		T.Vertex2 = B.Vertex2;
		T.Vertex3 = B.Vertex3;
		T.MaterialIndex = B.MaterialIndex;
	}
	return 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    Stored form.
-----------------------------------------------------------------------------*/

UBOOL FkDOPTree::ValidateTree(INT NumVertices, FString& Error) const
{
	guard(FkDOPTree::ValidateTree);
	const INT NumNodes = Nodes.Num();
	if (NumNodes == 0)
	{
		Error = TEXT("no nodes");
		return 0;
	}
	if (NumNodes > KDOP_MAX_INDEX + 1)
	{
		Error = FString::Printf(TEXT("%i nodes, more than %i can be reached"), NumNodes, (INT)KDOP_MAX_INDEX + 1);
		return 0;
	}
	TArray<BYTE> Parents;
	Parents.AddZeroed(NumNodes);
	for (INT i = 0; i < NumNodes; i++)
	{
		const FkDOPNode& N = Nodes(i);
		if (N.IsLeaf)
		{
			if (INT(N.StartOrSecondChild) + INT(N.CountOrFirstChild) > Triangles.Num())
			{
				Error = FString::Printf(TEXT("leaf %i: triangles %i..%i past the %i triangles"), i,
				                        INT(N.StartOrSecondChild),
				                        INT(N.StartOrSecondChild) + INT(N.CountOrFirstChild) - 1, Triangles.Num());
				return 0;
			}
			continue;
		}
		const INT Children[2] = {N.CountOrFirstChild, N.StartOrSecondChild};
		for (INT c = 0; c < 2; c++)
		{
			if (Children[c] <= i || Children[c] >= NumNodes)
			{
				Error = FString::Printf(TEXT("node %i: child %i is not a later node of the %i"), i, Children[c],
				                        NumNodes);
				return 0;
			}
			if (Parents(Children[c])++)
			{
				Error = FString::Printf(TEXT("node %i is a child twice (again of node %i)"), Children[c], i);
				return 0;
			}
		}
	}
	// Every child comes after its parent, so a node with one parent is
	// reached from the root exactly once.
	for (INT i = 1; i < NumNodes; i++)
		if (!Parents(i))
		{
			Error = FString::Printf(TEXT("node %i is not reached from node 0"), i);
			return 0;
		}
	for (INT i = 0; i < Triangles.Num(); i++)
	{
		const FkDOPCollisionTriangle& T = Triangles(i);
		if (INT(T.Vertex1) >= NumVertices || INT(T.Vertex2) >= NumVertices || INT(T.Vertex3) >= NumVertices)
		{
			Error = FString::Printf(TEXT("triangle %i names a vertex outside the %i vertices"), i, NumVertices);
			return 0;
		}
	}
	return 1;
	unguard;
}

void FkDOPTree::Serialize(FArchive& Ar, INT NumVertices, const TCHAR* Owner)
{
	guard(FkDOPTree::Serialize);
	Ar << Nodes << Triangles;
	if (!Ar.IsLoading())
		return;
	FString Error;
	if (Ar.IsError())
		Error = TEXT("the kDOP tree's data is damaged");
	else if (!ValidateTree(NumVertices, Error))
		Error = FString::Printf(TEXT("kDOP tree: %s"), *Error);
	if (Error.Len())
	{
		Empty();
		appThrowf(TEXT("%s: %s"), Owner, *Error);
	}
	unguard;
}
