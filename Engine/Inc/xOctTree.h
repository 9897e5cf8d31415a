// The octree of the legacy emitters' source shapes: a node holds the items
// whose boxes fit it and none of its eight octants, its children are made on
// demand down to a depth the caller gives. The checks of the tree refuse
// (with one warning each) instead of stopping the program: the boxes come
// from meshes that packages supply.
#pragma once

#include "Core.h"

// 1 when both corners of Inner lie inside Outer, bounds included.
inline INT ContainsBox(const FBox& Outer, const FBox& Inner)
{
	return Inner.Min.X >= Outer.Min.X && Inner.Min.Y >= Outer.Min.Y && Inner.Min.Z >= Outer.Min.Z &&
	       Inner.Max.X <= Outer.Max.X && Inner.Max.Y <= Outer.Max.Y && Inner.Max.Z <= Outer.Max.Z;
}

// One warning per failed check of the tree ("CheckFit( box )",
// "pChildren[i]==NULL", "0"), source "xOctTree".
void appOctTreeRefused(const TCHAR* Check);

template <class T> class OctNode
{
public:
	INT bLeaf = 1;
	FBox Bounds;
	OctNode* pChildren[8] = {};
	TArray<T> Items;

	OctNode() {}
	OctNode(const OctNode&) = delete;
	OctNode& operator=(const OctNode&) = delete;
	~OctNode() { DestroyChildren(); }

	// Frees every child (recursively) and marks the node a leaf again.
	void DestroyChildren()
	{
		for (INT i = 0; i < 8; i++)
		{
			delete pChildren[i];
			pChildren[i] = nullptr;
		}
		bLeaf = 1;
	}

	// The deepest node (at most MaxDepth levels down, this one counted)
	// whose box holds Box; null when Box does not fit this node.
	OctNode* GetContainingNode(const FBox& Box, INT& Depth, INT& MaxDepth)
	{
		OctNode* Node = this;
		for (;;)
		{
			Depth++;
			if (!ContainsBox(Node->Bounds, Box))
			{
				appOctTreeRefused(TEXT("CheckFit( box )"));
				return nullptr;
			}
			if (Depth >= MaxDepth)
				return Node;
			OctNode* Next = nullptr;
			if (!Node->bLeaf)
			{
				for (INT i = 0; i < 8 && !Next; i++)
					if (Node->pChildren[i] && ContainsBox(Node->pChildren[i]->Bounds, Box))
						Next = Node->pChildren[i];
			}
			else
			{
				for (INT i = 0; i < 8; i++)
					if (ContainsBox(Node->CalcChildBound(i), Box))
					{
						if (!Node->CreateChildren())
							return Node;
						Next = Node->pChildren[i];
						break;
					}
			}
			if (!Next)
				return Node;
			Node = Next;
		}
	}

	// Appends to List every node with items near Point (within Extent of
	// its box), children after their parents, octants in order.
	void ExtentMark(const FVector& Point, const FVector& Extent, TArray<OctNode*>& List)
	{
		if (!Items.Num() && bLeaf)
			return;
		const FBox Grown(Bounds.Min - Extent, Bounds.Max + Extent);
		if (Point.X < Grown.Min.X || Point.Y < Grown.Min.Y || Point.Z < Grown.Min.Z || Point.X > Grown.Max.X ||
		    Point.Y > Grown.Max.Y || Point.Z > Grown.Max.Z)
			return;
		if (Items.Num())
			List.AddItem(this);
		if (!bLeaf)
			for (INT i = 0; i < 8; i++)
				if (pChildren[i])
					pChildren[i]->ExtentMark(Point, Extent, List);
	}

	// Octant i's box: the upper half in X with bit 0, in Y with bit 1, in Z
	// with bit 2. An index outside 0..7 is refused (the node's own box).
	FBox CalcChildBound(INT i) const
	{
		if (i < 0 || i > 7)
		{
			appOctTreeRefused(TEXT("0"));
			return Bounds;
		}
		const FVector M = (Bounds.Min + Bounds.Max) * 0.5f;
		FBox B(Bounds.Min, M);
		if (i & 1)
			B.Min.X = M.X, B.Max.X = Bounds.Max.X;
		if (i & 2)
			B.Min.Y = M.Y, B.Max.Y = Bounds.Max.Y;
		if (i & 4)
			B.Min.Z = M.Z, B.Max.Z = Bounds.Max.Z;
		return B;
	}

	// Makes the eight children; refused (false) when any exists already.
	UBOOL CreateChildren()
	{
		for (INT i = 0; i < 8; i++)
			if (pChildren[i])
			{
				appOctTreeRefused(TEXT("pChildren[i]==NULL"));
				return 0;
			}
		for (INT i = 0; i < 8; i++)
		{
			pChildren[i] = new OctNode;
			pChildren[i]->Bounds = CalcChildBound(i);
		}
		bLeaf = 0;
		return 1;
	}
};
