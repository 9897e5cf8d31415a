// libFuzzer target over kDOP trees (input form in FuzzKDop.h). Load mode:
// a stored tree either fails with a load error or passes its checks, and
// every query on it then runs without fault. Build mode: any triangle list
// builds a tree that passes the load checks, survives its stored form
// unchanged, and answers line and point checks as the loop over every
// triangle does.
#include "Engine.h"
#include "FuzzKDop.h"

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

namespace
{
using namespace ZrFuzzKDop;

// Does not return, so callers go on as if the condition they tested holds. The abort is what makes
// libFuzzer keep the input as a crash.
void Fail(const char* What)
{
	fprintf(stderr, "kDOP invariant broken: %s\n", What);
	abort();
}

// Each point is a query centre and both a start and an end of lines, giving 25 lines per tree,
// five of them of zero length. The point at X = 1500 lies outside the +-1000 range of the
// vertices.
const FVector Points[] = {FVector(0, 0, 0), FVector(400, -300, 20), FVector(-900, 900, -900),
                          FVector(1500, 0, 0), FVector(-50, 700, 333)};

// Every query the tree answers; with bCompare, line and point checks must
// agree with the loop over every triangle.
void Exercise(const FkDOPTree& Tree, const TArray<FStaticMeshVertex>& Vertices,
              const TArray<FStaticMeshMaterial>& Materials, UBOOL bCompare)
{
	const FkDOPCollisionMesh Mesh(nullptr, Tree, Vertices, Materials);
	// Runs Test on the whole list without stopping at the first hit, because the check object
	// behind Test has to end up with the best result over all triangles.
	auto EveryTriangle = [&](auto&& Test)
	{
		INT Hit = 0;
		for (INT i = 0; i < Tree.Triangles.Num(); i++)
		{
			const FkDOPCollisionTriangle& T = Tree.Triangles(i);
			Hit |= Test(Vertices(T.Vertex1).Position, Vertices(T.Vertex2).Position, Vertices(T.Vertex3).Position,
			            INT(T.MaterialIndex));
		}
		return Hit;
	};
	const FVector Extent(30, 30, 50);
	for (const FVector& A : Points)
	{
		// R is shared by the tree's point, line and box checks on this A, while RB takes the
		// results of the loops. R.Time is therefore read only after a check that reported a hit,
		// and before the next check can write to it.
		FCheckResult R, RB;
		FkDOPPointCollisionCheck Point(R, nullptr, Mesh, A, Extent);
		const INT Hit = Tree.PointCheck(Point);
		if (bCompare)
		{
			FkDOPPointCollisionCheck Brute(RB, nullptr, Mesh, A, Extent);
			const INT BruteHit = EveryTriangle([&](const FVector& V1, const FVector& V2, const FVector& V3, INT M)
			                                   { return FkDOPNode::PointCheckTriangle(Brute, V1, V2, V3, M); });
			// The depth must match exactly, unlike the line times below, which may differ by 1e-3.
			// Without a hit only the return values are compared.
			if (Hit != BruteHit || (Hit && Point.BestPenetration != Brute.BestPenetration))
				Fail("point check differs from every triangle");
		}
		TArray<INT> Found;
		FkDOPSphereQuery Sphere(nullptr, Mesh, FSphere(A, 200.f), Found);
		Tree.SphereQuery(Sphere);
		for (INT i = 0; i < Found.Num(); i++)
			if (!Tree.Triangles.IsValidIndex(Found(i)))
				Fail("sphere query gave a triangle out of range");
		for (const FVector& B : Points)
		{
			FkDOPLineCollisionCheck Line(R, nullptr, Mesh, A, B);
			const INT LineHit = Tree.LineCheck(Line);
			// Written as a negated range so that a NaN time fails too: both comparisons are false
			// for NaN.
			if (LineHit && !(R.Time >= 0.f && R.Time <= 1.f))
				Fail("line hit time outside 0..1");
			if (bCompare)
			{
				FkDOPLineCollisionCheck Brute(RB, nullptr, Mesh, A, B);
				const INT BruteHit =
				    EveryTriangle([&](const FVector& V1, const FVector& V2, const FVector& V3, INT M)
				                  { return FkDOPNode::LineCheckTriangle(Brute, V1, V2, V3, M); });
				if (LineHit != BruteHit || (LineHit && fabsf(R.Time - RB.Time) > 1e-3f))
					Fail("line check differs from every triangle");
			}
			FkDOPBoxCollisionCheck Box(R, nullptr, Mesh, A, B, Extent);
			if (Tree.BoxCheck(Box) && !(R.Time >= 0.f && R.Time <= 1.f))
				Fail("box hit time outside 0..1");
		}
	}
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	appInstallDefaultMalloc();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size < HEADER_SIZE || Size > (1u << 20))
		return 0;
	const UBOOL bBuild = Data[0] & 1;
	// The result is 0 to 4096; bytes FF FF give 65535 % 4097 = 4080.
	const INT NumVertices = INT(Data[1] | (Data[2] << 8)) % (MAX_VERTICES + 1);
	const DWORD Seed = Data[3] | (Data[4] << 8);
	Data += HEADER_SIZE;
	Size -= HEADER_SIZE;

	TArray<FStaticMeshVertex> Vertices;
	MakeVertices(NumVertices, Seed, Vertices);
	TArray<FStaticMeshMaterial> Materials;
	// Two entries, while build mode hands out material slots 0 to 3, so triangles may also name a
	// slot this list lacks.
	Materials.AddZeroed(2);
	// A return inside the lambda leaves only the guarded run; control then still reaches the test
	// of Fatal, which turns a caught fatal error into an abort.
	const INT Fatal = appRunGuarded(
	    [&]
	    {
		    FkDOPTree Tree;
		    if (!bBuild)
		    {
			    FBufferReader Reader(Data, INT(Size));
			    try
			    {
				    Tree.Serialize(Reader, NumVertices, TEXT("FuzzMesh"));
			    }
			    catch (FLoadError&)
			    {
				    // FLoadError is the one accepted way to refuse input, and it must leave both
				    // arrays empty.
				    if (Tree.Nodes.Num() || Tree.Triangles.Num())
					    Fail("a refused tree kept its data");
				    return;
			    }
			    FString Error;
			    if (!Tree.ValidateTree(NumVertices, Error))
				    Fail("a loaded tree fails its checks");
			    // No comparison here: the nodes come from the input and not from Build, so only
			    // result ranges and the absence of faults are checked.
			    Exercise(Tree, Vertices, Materials, 0);
			    return;
		    }
		    // The vertex indices below are taken modulo NumVertices, which must not be zero.
		    if (!NumVertices)
			    return;
		    TArray<FkDOPBuildCollisionTriangle> Build;
		    // A tail shorter than eight bytes is dropped: 20 bytes give two triangles. The list
		    // may be empty, and Build must accept that as well.
		    for (size_t At = 0; At + 8 <= Size && Build.Num() < MAX_TRIANGLES; At += 8)
		    {
			    _WORD W[4];
			    for (INT i = 0; i < 4; i++)
				    W[i] = _WORD(Data[At + 2 * i] | (Data[At + 2 * i + 1] << 8));
			    // With 5 vertices, bytes 07 01 read as 263 and become index 3. Nothing keeps the
			    // three indices apart, so triangles without area occur.
			    const _WORD V1 = _WORD(W[0] % NumVertices), V2 = _WORD(W[1] % NumVertices),
			                V3 = _WORD(W[2] % NumVertices);
			    Build.AddItem(FkDOPBuildCollisionTriangle(V1, V2, V3, _WORD(W[3] % 4), Vertices(V1).Position,
			                                              Vertices(V2).Position, Vertices(V3).Position));
		    }
		    if (!Tree.Build(Vertices, Build))
			    Fail("a build of addressable triangles was refused");
		    FString Error;
		    if (!Tree.ValidateTree(NumVertices, Error))
			    Fail("a built tree fails the load checks");
		    TArray<BYTE> Bytes;
		    FBufferWriter Writer(Bytes);
		    Tree.Serialize(Writer, NumVertices);
		    FkDOPTree Loaded;
		    FBufferReader Reader(Bytes);
		    Loaded.Serialize(Reader, NumVertices);
		    // The counts are compared first, so appMemcmp never reads past the shorter array.
		    if (Loaded.Nodes.Num() != Tree.Nodes.Num() || Loaded.Triangles.Num() != Tree.Triangles.Num() ||
		        appMemcmp(Loaded.Nodes.GetData(), Tree.Nodes.GetData(), Tree.Nodes.Num() * sizeof(FkDOPNode)) ||
		        appMemcmp(Loaded.Triangles.GetData(), Tree.Triangles.GetData(),
		                  Tree.Triangles.Num() * sizeof(FkDOPCollisionTriangle)))
			    Fail("a built tree does not survive its stored form");
		    Exercise(Tree, Vertices, Materials, 1);
	    });
	if (Fatal)
		abort();
	return 0;
}
