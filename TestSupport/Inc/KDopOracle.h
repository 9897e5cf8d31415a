// What the kDOP tests and the benchmark share: a holder with a static
// mesh's collision fields (vertices, material slots, the tree), seeded
// triangle soups, and the brute-force oracle, which runs the same triangle
// tests over every triangle without the tree.
#pragma once

#include "BspOracle.h"
#include "Engine.h"

namespace ZrKDopOracle
{
// A static mesh's collision fields.
struct FMeshHolder
{
	TArray<FStaticMeshVertex> Vertices;
	TArray<FStaticMeshMaterial> Materials;
	FkDOPTree Tree;
	TArray<FkDOPBuildCollisionTriangle> BuildTriangles;

	FkDOPCollisionMesh Mesh() const { return FkDOPCollisionMesh(nullptr, Tree, Vertices, Materials); }

	INT AddVertex(const FVector& P)
	{
		FStaticMeshVertex V;
		V.Position = P;
		V.Normal = FVector(0, 0, 1);
		return Vertices.AddItem(V);
	}
	// Adds a triangle of three new vertices to the build list.
	void AddTriangle(const FVector& A, const FVector& B, const FVector& C, INT MaterialIndex = 0)
	{
		const INT I1 = AddVertex(A), I2 = AddVertex(B), I3 = AddVertex(C);
		BuildTriangles.AddItem(FkDOPBuildCollisionTriangle(_WORD(I1), _WORD(I2), _WORD(I3), _WORD(MaterialIndex), A,
		                                                   B, C));
	}
	UBOOL Build(FString* Error = nullptr) { return Tree.Build(Vertices, BuildTriangles, Error); }
};

// Count random triangles of edges up to MaxSize inside Region, built into a
// tree; the material slot cycles through 0..3.
inline void MakeSoup(FMeshHolder& Holder, uint64_t Seed, INT Count, const FBox& Region, FLOAT MaxSize)
{
	ZrBspOracle::FRandom Rand(Seed);
	for (INT i = 0; i < Count; i++)
	{
		const FVector A = Rand.InBox(Region);
		const FVector B = A + Rand.InCube(-MaxSize, MaxSize);
		const FVector C = A + Rand.InCube(-MaxSize, MaxSize);
		Holder.AddTriangle(A, B, C, i % 4);
	}
	Holder.Build();
}

// Runs Test(V1, V2, V3, MaterialIndex) on every triangle of the tree in
// order; the OR of the answers.
template <typename FTest> INT ForEveryTriangle(const FMeshHolder& Holder, FTest&& Test)
{
	INT Hit = 0;
	for (INT i = 0; i < Holder.Tree.Triangles.Num(); i++)
	{
		const FkDOPCollisionTriangle& T = Holder.Tree.Triangles(i);
		Hit |= Test(Holder.Vertices(T.Vertex1).Position, Holder.Vertices(T.Vertex2).Position,
		            Holder.Vertices(T.Vertex3).Position, INT(T.MaterialIndex));
	}
	return Hit;
}

inline INT BruteLineCheck(const FMeshHolder& Holder, FkDOPLineCollisionCheck& Check)
{
	return ForEveryTriangle(Holder, [&](const FVector& A, const FVector& B, const FVector& C, INT M)
	                        { return FkDOPNode::LineCheckTriangle(Check, A, B, C, M); });
}
inline INT BruteBoxCheck(const FMeshHolder& Holder, FkDOPBoxCollisionCheck& Check)
{
	return ForEveryTriangle(Holder, [&](const FVector& A, const FVector& B, const FVector& C, INT M)
	                        { return FkDOPNode::BoxCheckTriangle(Check, A, B, C, M); });
}
inline INT BrutePointCheck(const FMeshHolder& Holder, FkDOPPointCollisionCheck& Check)
{
	return ForEveryTriangle(Holder, [&](const FVector& A, const FVector& B, const FVector& C, INT M)
	                        { return FkDOPNode::PointCheckTriangle(Check, A, B, C, M); });
}
} // namespace ZrKDopOracle
