// Building a static mesh's derived data from its source triangles: welded
// vertices, normals smoothed by smoothing groups, one section per material
// slot, wireframe edges, bounds and the kDOP tree's input.
//
// Welding and the smoothing fans look positions up in a spatial hash
// instead of scanning every vertex or triangle: a lookup collects every
// candidate in the cells the tolerance box touches and answers the one a
// scan in order would have met first, so the results are the scan's.
#include "ZrStaticMesh.h"

#include "ZrMaterial.h"
#include "ZrMeshPrivate.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace
{
UBOOL PositionsMatch(const FVector& A, const FVector& B)
{
	return appStaticMeshPositionsMatch(A, B);
}

// Compares per axis, so the tolerance region is a box. The relation is not transitive: A may match
// B and B match C while A and C do not match, so the result of welding depends on which vertex is
// met first.
UBOOL NormalsMatch(const FVector& A, const FVector& B)
{
	return appFabs(A.X - B.X) <= STATICMESH_NORMAL_THRESHOLD && appFabs(A.Y - B.Y) <= STATICMESH_NORMAL_THRESHOLD &&
	       appFabs(A.Z - B.Z) <= STATICMESH_NORMAL_THRESHOLD;
}

UBOOL UVsMatch(const FStaticMeshUV& A, const FStaticMeshUV& B)
{
	return appFabs(A.U - B.U) <= STATICMESH_UV_THRESHOLD && appFabs(A.V - B.V) <= STATICMESH_UV_THRESHOLD;
}

// The cross product's length is twice the triangle's area, so slivers below about 0.00005 square
// units give a zero normal instead of a direction made of rounding noise. Build tests for that
// zero to skip them. Vertex order sets the sign: (0,0,0), (1,0,0), (0,1,0) gives (0,0,-1).
FVector FaceNormal(const FStaticMeshTriangle& T)
{
	const FVector N = (T.Vertices[1] - T.Vertices[2]) ^ (T.Vertices[0] - T.Vertices[2]);
	return N.SizeSquared() < 1e-8f ? FVector(0, 0, 0) : N.SafeNormal();
}

// Does vertex Index of the mesh match the corner (position alone when
// OnlyCollision)?
UBOOL VertexMatches(const UStaticMesh& Mesh, INT Index, const FVector& Position, const FVector& Normal,
                    const FColor& Color, const FStaticMeshUV* UVs, INT NumUVs, INT OnlyCollision)
{
	const FStaticMeshVertex& V = Mesh.VertexStream.Vertices(Index);
	if (!PositionsMatch(V.Position, Position))
		return 0;
	if (OnlyCollision)
		return 1;
	if (!NormalsMatch(V.Normal, Normal))
		return 0;
	// A vertex without an entry in the colour stream can't match, so a full comparison needs the
	// streams to be of equal length.
	if (!Mesh.ColorStream.Colors.IsValidIndex(Index) || Mesh.ColorStream.Colors(Index) != Color)
		return 0;
	// Compares only the channels that both the corner and the mesh have. Streams past NumUVs are
	// ignored, so a corner with one channel may weld to a vertex whose second channel is not zero.
	for (INT i = 0; i < NumUVs && i < Mesh.UVStreams.Num(); i++)
		if (!Mesh.UVStreams(i).UVs.IsValidIndex(Index) || !UVsMatch(Mesh.UVStreams(i).UVs(Index), UVs[i]))
			return 0;
	return 1;
}

// Appends the corner as a new vertex of every stream; its index.
INT AppendVertex(UStaticMesh& Mesh, const FVector& Position, const FVector& Normal, const FColor& Color,
                 const FStaticMeshUV* UVs, INT NumUVs)
{
	// The streams are parallel arrays: one index must name the same vertex in each of them. Hence
	// the check after every AddItem, and hence the need to create all UV streams before the first
	// vertex is appended.
	FStaticMeshVertex V;
	V.Position = Position;
	V.Normal = Normal;
	const INT Index = Mesh.VertexStream.Vertices.AddItem(V);
	if (Mesh.ColorStream.Colors.AddItem(Color) != Index)
		appFailAssert("StaticMesh->ColorStream.Colors.AddItem(Color) == VertexBufferIndex", __FILE__, __LINE__);
	// The alpha stream keeps white with the corner's alpha, so the alpha can be read there apart
	// from the vertex colour.
	if (Mesh.AlphaStream.Colors.AddItem(FColor(255, 255, 255, Color.A)) != Index)
		appFailAssert("StaticMesh->AlphaStream.Colors.AddItem(FColor(255,255,255,Color.A)) == VertexBufferIndex",
		              __FILE__, __LINE__);
	for (INT i = 0; i < Mesh.UVStreams.Num(); i++)
	{
		// Channels the corner lacks get a zero entry, which keeps the longer list of streams in
		// step with the vertex stream.
		if (i < NumUVs)
		{
			if (Mesh.UVStreams(i).UVs.AddItem(UVs[i]) != Index)
				appFailAssert("StaticMesh->UVStreams(UVIndex).UVs.AddItem(UVs[UVIndex]) == VertexBufferIndex", __FILE__,
				              __LINE__);
		}
		else if (Mesh.UVStreams(i).UVs.AddZeroed() != Index)
			appFailAssert("StaticMesh->UVStreams(UVIndex).UVs.AddZeroed() == VertexBufferIndex", __FILE__, __LINE__);
	}
	return Index;
}

// Positions filed by the cube of side CELL they fall in. A query visits
// the cells the tolerance box around a point touches (usually one).
class FPositionHash
{
public:
	// The tolerance box may span at most two cells on an axis, so STATICMESH_POSITION_THRESHOLD
	// must stay at or below half of CELL. With a larger one the clamp in ForNear would leave
	// touched cells unvisited.
	static constexpr FLOAT CELL = 1.f;

	explicit FPositionHash(INT Expected)
	{
		// Size stays a power of two because Mask = Size - 1 picks the bucket by its low bits. 3000
		// expected entries ask for 6000 buckets and get 8192; growth stops at 1 << 22, past which
		// chains just become longer.
		INT Size = 1024;
		while (Size < Expected * 2 && Size < (1 << 22))
			Size *= 2;
		Heads.assign(size_t(Size), INDEX_NONE);
		Mask = DWORD(Size - 1);
	}
	// Entries are linked by index rather than by pointer, since push_back may move them. A new
	// entry goes to the front of its bucket's chain, so ForNear meets values newest first and
	// callers that want the lowest or an ordered result must arrange that themselves.
	void Add(const FVector& P, INT Value)
	{
		FEntry E;
		Cell(P, E.X, E.Y, E.Z);
		E.Value = Value;
		const DWORD H = Hash(E.X, E.Y, E.Z);
		E.Next = Heads[H];
		Heads[H] = INT(Entries.size());
		Entries.push_back(E);
	}
	// Calls Visit(Value) for every value filed in a cell the tolerance box
	// around P touches.
	template <typename F> void ForNear(const FVector& P, F&& Visit) const
	{
		INT Lo[3], Hi[3];
		const FVector Min =
		    P - FVector(STATICMESH_POSITION_THRESHOLD, STATICMESH_POSITION_THRESHOLD, STATICMESH_POSITION_THRESHOLD);
		const FVector Max =
		    P + FVector(STATICMESH_POSITION_THRESHOLD, STATICMESH_POSITION_THRESHOLD, STATICMESH_POSITION_THRESHOLD);
		Cell(Min, Lo[0], Lo[1], Lo[2]);
		Cell(Max, Hi[0], Hi[1], Hi[2]);
		for (INT a = 0; a < 3; a++)
			if (Hi[a] - Lo[a] > 1 || Hi[a] < Lo[a])
				Hi[a] = Lo[a] + 1; // non-finite or huge: any cell pair; the match test decides
		for (INT X = Lo[0]; X <= Hi[0]; X++)
			for (INT Y = Lo[1]; Y <= Hi[1]; Y++)
				for (INT Z = Lo[2]; Z <= Hi[2]; Z++)
					for (INT i = Heads[Hash(X, Y, Z)]; i != INDEX_NONE; i = Entries[size_t(i)].Next)
					{
						const FEntry& E = Entries[size_t(i)];
						// Different cells can share a bucket, so the stored cell is compared.
						// Without this test two cells of one query that hash alike would hand the
						// same value to Visit twice.
						if (E.X == X && E.Y == Y && E.Z == Z)
							Visit(E.Value);
					}
	}

private:
	struct FEntry
	{
		INT X, Y, Z, Value, Next;
	};
	std::vector<INT> Heads;
	std::vector<FEntry> Entries;
	DWORD Mask;

	// Floor, not truncation: -0.25 falls in cell -1 and 0.25 in cell 0. Truncating would put both
	// in cell 0 and make that cell twice as wide.
	static void Cell(const FVector& P, INT& X, INT& Y, INT& Z)
	{
		X = appFloor(P.X / CELL);
		Y = appFloor(P.Y / CELL);
		Z = appFloor(P.Z / CELL);
	}
	DWORD Hash(INT X, INT Y, INT Z) const
	{
		// The unsigned casts make negative cells wrap in a defined way. Folding the high half down
		// lets the upper bits count too, as Mask keeps only low ones.
		const DWORD H = DWORD(X) * 73856093u ^ DWORD(Y) * 19349663u ^ DWORD(Z) * 83492791u;
		return (H ^ (H >> 16)) & Mask;
	}
};

// Welded vertices of one build.
struct FWelder
{
	UStaticMesh& Mesh;
	FPositionHash Hash;

	FWelder(UStaticMesh& InMesh, INT Expected) : Mesh(InMesh), Hash(Expected)
	{
		// Files the vertices the mesh already has. A collision-only build relies on this to find
		// the existing vertices; a full build has emptied the streams by now and starts with
		// nothing.
		for (INT i = 0; i < Mesh.VertexStream.Vertices.Num(); i++)
			Hash.Add(Mesh.VertexStream.Vertices(i).Position, i);
	}
	// The first matching vertex; otherwise a new one (INDEX_NONE in
	// collision-only builds, or when the 16-bit indices are used up).
	INT Find(const FVector& Position, const FVector& Normal, const FColor& Color, const FStaticMeshUV* UVs, INT NumUVs,
	         INT OnlyCollision)
	{
		INT Best = INDEX_NONE;
		Hash.ForNear(Position,
		             [&](INT Index)
		             {
			             // Keeps the lowest matching index, as candidates arrive in chain order.
			             // The cheap index comparison comes first, so the full match runs only for
			             // a candidate that could still win.
			             if ((Best == INDEX_NONE || Index < Best) &&
			                 VertexMatches(Mesh, Index, Position, Normal, Color, UVs, NumUVs, OnlyCollision))
				             Best = Index;
		             });
		if (Best != INDEX_NONE || OnlyCollision || Mesh.VertexStream.Vertices.Num() >= STATICMESH_MAX_VERTICES)
			return Best;
		const INT Index = AppendVertex(Mesh, Position, Normal, Color, UVs, NumUVs);
		// Filed at once, so the next corner, even one of the same triangle, can weld to it.
		Hash.Add(Position, Index);
		return Index;
	}
};

// An edge's directed vertex pair as one key.
QWORD EdgeKey(INT A, INT B)
{
	return (QWORD(DWORD(A)) << 32) | DWORD(B);
}
} // namespace

/*-----------------------------------------------------------------------------
    The build helpers of the interface.
-----------------------------------------------------------------------------*/

INT FindVertexIndex(UStaticMesh* Mesh, FVector Position, FVector Normal, FColor Color, FStaticMeshUV* UVs, INT NumUVs,
                    INT OnlyCollision)
{
	guard(FindVertexIndex);
	for (INT i = 0; i < Mesh->VertexStream.Vertices.Num(); i++)
		if (VertexMatches(*Mesh, i, Position, Normal, Color, UVs, NumUVs, OnlyCollision))
			return i;
	if (OnlyCollision)
		return INDEX_NONE;
	return AppendVertex(*Mesh, Position, Normal, Color, UVs, NumUVs);
	unguard;
}

// Neighbours with the same winding run along their common edge in opposite directions, so only the
// reversed pair counts as the same edge. An edge met twice in the same direction gets a second
// entry. On a match the stored edge takes the triangle and Edge itself is not added.
INT FindEdgeIndex(TArray<FStaticMeshEdge>& Edges, FStaticMeshEdge& Edge)
{
	for (INT i = 0; i < Edges.Num(); i++)
		if (Edges(i).Vertices[0] == Edge.Vertices[1] && Edges(i).Vertices[1] == Edge.Vertices[0])
		{
			Edges(i).Triangles[1] = Edge.Triangles[0];
			return i;
		}
	return Edges.AddItem(Edge);
}

// The result is a bit set: 0 when all three vertices lie on the plane within 0.0001, 1 when some
// are in front, 2 when some are behind, 3 when the triangle spans it. Distances 2, 0 and -3 give
// 3.
INT ClassifyTriangleVertices(FPlane Plane, FVector* Vertices)
{
	INT Result = 0;
	for (INT i = 0; i < 3; i++)
	{
		const FLOAT D = Plane.PlaneDot(Vertices[i]);
		if (D > 0.0001f)
			Result |= 1;
		else if (D < -0.0001f)
			Result |= 2;
	}
	return Result;
}

// Slots are compared by material pointer, and a null material is looked up like any other. A new
// slot starts with collision on in both flags; the array may grow, so references into it should
// not be held across the call.
INT FindMaterialIndex(TArray<FStaticMeshMaterial>& Materials, UMaterial* Material)
{
	for (INT i = 0; i < Materials.Num(); i++)
		if (Materials(i).Material == Material)
			return i;
	FStaticMeshMaterial Slot;
	Slot.Material = Material;
	Slot.EnableCollision = 1;
	Slot.BuiltEnableCollision = 1;
	return Materials.AddItem(Slot);
}

// Tries the three rotations of B, so the starting corner doesn't matter but the winding does.
// (P,Q,R) matches (R,P,Q) at r = 1; the mirrored (P,R,Q) matches only if corners coincide.
UBOOL TrianglesMatch(const FStaticMeshTriangle& A, const FStaticMeshTriangle& B)
{
	for (INT r = 0; r < 3; r++)
		if (PositionsMatch(A.Vertices[0], B.Vertices[r]) && PositionsMatch(A.Vertices[1], B.Vertices[(r + 1) % 3]) &&
		    PositionsMatch(A.Vertices[2], B.Vertices[(r + 2) % 3]))
			return 1;
	return 0;
}

/*-----------------------------------------------------------------------------
    Build.
-----------------------------------------------------------------------------*/

namespace
{
// Corner normals smoothed over the triangles around each corner.
struct FSmoother
{
	// Held by reference: the three arrays must outlive the smoother, and corner positions must not
	// change once the constructor has filed them. FaceNormals runs parallel to Triangles.
	const TArray<FStaticMeshTriangle>& Triangles;
	const TArray<FVector>& FaceNormals;
	const TArray<FLOAT>& Thresholds;
	FPositionHash Corners;

	FSmoother(const TArray<FStaticMeshTriangle>& InTriangles, const TArray<FVector>& InFaceNormals,
	          const TArray<FLOAT>& InThresholds)
	    : Triangles(InTriangles), FaceNormals(InFaceNormals), Thresholds(InThresholds), Corners(InTriangles.Num() * 3)
	{
		// Packs triangle and corner into one value: triangle 5, corner 2 is filed as 17, and
		// Normal unpacks it as 17 / 3 = 5 and 17 % 3 = 2.
		for (INT k = 0; k < Triangles.Num(); k++)
			for (INT l = 0; l < 3; l++)
				Corners.Add(Triangles(k).Vertices[l], k * 3 + l);
	}

	// Counts matching pairs of corners. For triangles whose own corners are apart, 2 means a
	// shared edge and 1 a shared point.
	static INT SharedCorners(const FStaticMeshTriangle& A, const FStaticMeshTriangle& B)
	{
		INT Count = 0;
		for (const FVector& P : A.Vertices)
			for (const FVector& Q : B.Vertices)
				Count += PositionsMatch(P, Q) ? 1 : 0;
		return Count;
	}

	// Gathers the triangles touching the corner, spreads inclusion from triangle j over shared
	// edges, then adds up the face normals of those included that pass the angle threshold.
	FVector Normal(INT j, INT c) const
	{
		const FStaticMeshTriangle& T = Triangles(j);
		// The fan: each triangle once, with its first matching corner, in
		// triangle order.
		std::vector<INT> Fan;
		Corners.ForNear(T.Vertices[c],
		                [&](INT Entry)
		                {
			                const INT k = Entry / 3, l = Entry % 3;
			                if (!PositionsMatch(Triangles(k).Vertices[l], T.Vertices[c]))
				                return;
			                // An earlier corner of the same triangle at this position already
			                // stands for it; without this the triangle's normal would be added
			                // twice.
			                for (INT m = 0; m < l; m++)
				                if (PositionsMatch(Triangles(k).Vertices[m], T.Vertices[c]))
					                return;
			                Fan.push_back(k);
		                });
		// The hash hands out triangles in chain order. Sorting fixes the order of the float
		// additions below, and so the exact sum.
		std::sort(Fan.begin(), Fan.end());
		// The spread starts from triangle j, so it has to be in the fan even if the lookup didn't
		// return it. upper_bound keeps the order sorted.
		if (std::find(Fan.begin(), Fan.end(), j) == Fan.end())
			Fan.insert(std::upper_bound(Fan.begin(), Fan.end(), j), j);
		// Inclusion spreads over shared edges between overlapping groups.
		std::vector<BYTE> Included(Fan.size(), 0);
		std::vector<size_t> Queue;
		for (size_t i = 0; i < Fan.size(); i++)
			if (Fan[i] == j)
			{
				Included[i] = 1;
				Queue.push_back(i);
			}
		// Queue grows inside the loop, hence the index instead of an iterator. Groups chain: from
		// mask 1 a neighbour with mask 3 is reached, and from that one a triangle with mask 2,
		// although 1 and 2 share no bit.
		for (size_t q = 0; q < Queue.size(); q++)
		{
			const FStaticMeshTriangle& A = Triangles(Fan[Queue[q]]);
			for (size_t i = 0; i < Fan.size(); i++)
			{
				if (Included[i])
					continue;
				const FStaticMeshTriangle& B = Triangles(Fan[i]);
				if ((A.SmoothingMask & B.SmoothingMask) && SharedCorners(A, B) >= 2)
				{
					Included[i] = 1;
					Queue.push_back(i);
				}
			}
		}
		// Group becomes the 1-based position of the highest set bit: mask 5 (binary 101) gives 3
		// and uses Thresholds(2). A mask of 0, or one with the top bit set and thus negative as
		// INT, gives 0 and applies no threshold.
		const INT Mask = INT(T.SmoothingMask);
		INT Group = 0;
		if (Mask > 0)
			for (DWORD Bits = DWORD(Mask); Bits; Bits >>= 1)
				Group++;
		const UBOOL bThreshold = Group > 0 && Thresholds.IsValidIndex(Group - 1);
		FVector Sum(0, 0, 0);
		for (size_t i = 0; i < Fan.size(); i++)
		{
			if (!Included[i])
				continue;
			const INT k = Fan[i];
			// The dot of two unit normals is the cosine of the angle between them: with a
			// threshold of 0.7, a face turned by 60 degrees (0.5) is left out. Triangle j itself
			// is exempt. The test follows the spread, so a face left out here has still passed
			// inclusion on to its neighbours.
			if (k != j && bThreshold && (FaceNormals(j) | FaceNormals(k)) < Thresholds(Group - 1))
				continue;
			Sum += FaceNormals(k);
		}
		// Normals that cancel, as on two faces back to back, leave a sum too short to normalise;
		// it is returned as it is.
		return Sum.SizeSquared() < 1e-8f ? Sum : Sum.SafeNormal();
	}
};

// Leaves the bounds, the collision tree and the revision counters alone; callers that need those
// reset do it themselves.
void EmptyRenderData(UStaticMesh& Mesh)
{
	Mesh.Sections.Empty();
	Mesh.VertexStream.Vertices.Empty();
	Mesh.ColorStream.Colors.Empty();
	Mesh.AlphaStream.Colors.Empty();
	Mesh.UVStreams.Empty();
	Mesh.IndexBuffer.Indices.Empty();
	Mesh.WireIndexBuffer.Indices.Empty();
}
} // namespace

// A full build replaces all render data and the collision tree. With OnlyCollision the vertices
// stay and only the tree is rebuilt over them. Normals, when given, replaces the smoothing.
// Returns 1 when built and 0 when refused.
UBOOL UStaticMesh::Build(INT OnlyCollision, FVector* Normals)
{
	guard(UStaticMesh::Build);
	const FString Path = GetPathName();
	if (!OnlyCollision && GWarn)
		GWarn->BeginSlowTask(*FString::Printf(TEXT("(%s) Building"), *Path), 1);
	// Ends the slow task on every return path, including the refusals in the middle of the corner
	// loop. bActive is set only when GWarn exists, so the destructor needs no check of its own.
	struct FEndTask
	{
		UBOOL bActive;
		~FEndTask()
		{
			if (bActive)
				GWarn->EndSlowTask();
		}
	} EndTask{!OnlyCollision && GWarn};

	UObject* Outermost = this;
	while (Outermost->GetOuter())
		Outermost = Outermost->GetOuter();
	if (Outermost->IsA(UPackage::StaticClass()))
		static_cast<UPackage*>(Outermost)->bDirty = 1;

	// Has to come before the welder is constructed, or old vertices would be hashed and welded to.
	if (!OnlyCollision)
		EmptyRenderData(*this);
	if (!SourceTriangles.Num())
		SourceTriangles.Load();

	// Leaves a refused mesh empty rather than half built, since the vertex limit can strike after
	// many vertices were appended. It returns 0 so callers can end the build with its result.
	auto Refuse = [&](const FString& Why)
	{
		GLog->Logf(NAME_Error, TEXT("%s: %s; the mesh is not built"), *GetFullName(), *Why);
		EmptyRenderData(*this);
		kDOPTree.Empty();
		if (!GIsEditor)
			SourceTriangles.Unload();
		return 0;
	};
	if (SourceTriangles.Num() > STATICMESH_MAX_BUILD_TRIANGLES)
		return Refuse(FString::Printf(TEXT("%i source triangles, more than %i"), SourceTriangles.Num(),
		                              INT(STATICMESH_MAX_BUILD_TRIANGLES)));

	// One entry per source triangle, degenerate ones included, so the same index serves both
	// arrays.
	TArray<FVector> FaceNormals;
	FaceNormals.Empty(SourceTriangles.Num());
	for (INT i = 0; i < SourceTriangles.Num(); i++)
		FaceNormals.AddItem(FaceNormal(SourceTriangles(i)));

	// One index list per material slot, parallel to Sections and Materials. Triangles are sorted
	// into these lists first so that each section's indices end up contiguous in the index buffer.
	TArray<TArray<_WORD>> SlotIndices;
	if (!OnlyCollision)
	{
		for (INT i = 0; i < Materials.Num(); i++)
		{
			FStaticMeshSection Section;
			// A slot that receives no triangles keeps 0xFFFF at both ends of its vertex range.
			Section.MinVertexIndex = 0xFFFF;
			Section.MaxVertexIndex = 0xFFFF;
			Sections.AddItem(Section);
		}
		SlotIndices.AddZeroed(Materials.Num());
		for (INT i = 0; i < SourceTriangles.Num(); i++)
		{
			FStaticMeshTriangle& T = SourceTriangles(i);
			// The clamped count is written back to the source triangle. All triangles are gone
			// through before any corner is welded because AppendVertex fills only the streams that
			// exist: if just the last triangle had a second channel, a stream created that late
			// would lack entries for the earlier vertices.
			if (T.NumUVs > STATICMESH_MAX_UV_STREAMS)
				T.NumUVs = STATICMESH_MAX_UV_STREAMS;
			if (T.NumUVs < 0)
				T.NumUVs = 0;
			while (UVStreams.Num() < T.NumUVs)
			{
				FStaticMeshUVStream& Stream = UVStreams(UVStreams.AddItem(FStaticMeshUVStream()));
				Stream.UVChannel = UVStreams.Num() - 1;
			}
		}
	}

	const FSmoother Smoother(SourceTriangles, FaceNormals, SmoothingThresholds);
	FWelder Welder(*this, SourceTriangles.Num() * 3);
	TArray<FkDOPBuildCollisionTriangle> CollisionTriangles;
	INT Degenerates = 0, NoSlot = 0;
	for (INT j = 0; j < SourceTriangles.Num(); j++)
	{
		FStaticMeshTriangle& T = SourceTriangles(j);
		if (PositionsMatch(T.Vertices[0], T.Vertices[1]) || PositionsMatch(T.Vertices[0], T.Vertices[2]) ||
		    PositionsMatch(T.Vertices[1], T.Vertices[2]) || FaceNormals(j) == FVector(0, 0, 0))
		{
			Degenerates++;
			continue;
		}
		if (!Materials.IsValidIndex(T.MaterialIndex))
		{
			NoSlot++;
			continue;
		}
		if (GWarn)
			GWarn->StatusUpdatef(j, SourceTriangles.Num(), TEXT("(%s) Indexing vertices..."), *Path);
		FVector CornerNormals[3];
		for (INT c = 0; c < 3; c++)
		{
			if (OnlyCollision)
				CornerNormals[c] = FVector(0, 0, 0);
			else if (Normals)
			{
				// In this mode the three fields don't hold their usual meaning but the indices
				// into Normals of corners 0, 1 and 2, and each must be a valid index there.
				const PTRINT Index[3] = {PTRINT(T.SmoothingMask), PTRINT(T.LegacyMaterial), PTRINT(T.LegacyPolyFlags)};
				CornerNormals[c] = Normals[Index[c]];
			}
			else
				CornerNormals[c] = Smoother.Normal(j, c);
		}
		// The indices are used up, so the fields get ordinary values; a later build without
		// Normals would otherwise read an index as a smoothing mask. A collision-only pass leaves
		// them untouched, as its fallback to a full build still has to read them.
		if (Normals && !OnlyCollision)
		{
			T.SmoothingMask = 1;
			T.LegacyMaterial = nullptr;
			T.LegacyPolyFlags = 1;
		}
		INT Index[3];
		for (INT c = 0; c < 3; c++)
		{
			FStaticMeshUV CornerUVs[STATICMESH_TRIANGLE_UV_SLOTS];
			for (INT u = 0; u < STATICMESH_TRIANGLE_UV_SLOTS; u++)
				CornerUVs[u] = T.UVs[c][u];
			Index[c] = Welder.Find(T.Vertices[c], CornerNormals[c], T.Colors[c], CornerUVs,
			                       T.NumUVs < 0   ? 0
			                       : T.NumUVs > 6 ? 6
			                                      : T.NumUVs,
			                       OnlyCollision);
			// Only the collision-only mode gets here, and the nested call is a full build, so this
			// can't recurse further. The collision triangles gathered so far are dropped and the
			// nested build makes its own.
			if (Index[c] == INDEX_NONE && OnlyCollision)
			{
				// The loaded vertices are not those of the source triangles.
				GLog->Logf(TEXT("%s: the collision build found a corner without a vertex; building everything"),
				           *GetFullName());
				EndTask.bActive = 0;
				return Build(0, Normals);
			}
			if (Index[c] == INDEX_NONE)
				return Refuse(FString::Printf(TEXT("more than %i welded vertices"), INT(STATICMESH_MAX_VERTICES)));
		}
		// Corners that don't match each other can still weld to one vertex lying between them,
		// which collapses the triangle. Such triangles are dropped without being counted as
		// degenerate.
		if (Index[0] == Index[1] || Index[0] == Index[2] || Index[1] == Index[2])
			continue;
		if (!OnlyCollision)
		{
			TArray<_WORD>& List = SlotIndices(T.MaterialIndex);
			for (INT c = 0; c < 3; c++)
				List.AddItem(_WORD(Index[c]));
			// Both counters rise by one per triangle here; NumPrimitives is set anew once the
			// section's list has been optimised.
			Sections(T.MaterialIndex).NumTriangles++;
			Sections(T.MaterialIndex).NumPrimitives++;
		}
		// The slot's flag decides whether its triangles collide. Each entry carries the welded
		// indices along with the source positions.
		if (Materials(T.MaterialIndex).EnableCollision && FaceNormals(j) != FVector(0, 0, 0))
			CollisionTriangles.AddItem(FkDOPBuildCollisionTriangle(_WORD(Index[0]), _WORD(Index[1]), _WORD(Index[2]),
			                                                       _WORD(T.MaterialIndex), T.Vertices[0], T.Vertices[1],
			                                                       T.Vertices[2]));
	}
	if (NoSlot)
		GLog->Logf(TEXT("%s: %i triangles name no material slot, skipped"), *GetFullName(), NoSlot);

	if (!OnlyCollision)
	{
		if (Degenerates)
			GLog->Logf(TEXT("%s StaticMesh had %i degenerates"), GetName(), Degenerates);
		VertexStream.Revision++;
		ColorStream.Revision++;
		AlphaStream.Revision++;
		for (INT i = 0; i < UVStreams.Num(); i++)
			UVStreams(i).Revision++;
		for (INT i = 0; i < Sections.Num(); i++)
		{
			if (GWarn)
				GWarn->StatusUpdatef(i, Sections.Num(), TEXT("(%s) Optimizing render data..."), *Path);
			// An empty slot keeps its section, so that section i goes on belonging to material i.
			if (!SlotIndices(i).Num())
				continue;
			FRawIndexBuffer List;
			List.Indices = SlotIndices(i);
			FStaticMeshSection& Section = Sections(i);
			// The legacy version stores the section as a strip, whose primitive count comes from
			// Stripify. Otherwise it stays a triangle list with three indices per primitive.
			if (BuildVersion == STATICMESH_BUILD_LEGACY)
			{
				Section.bStrip = 1;
				Section.NumPrimitives = _WORD(List.Stripify());
			}
			else
			{
				List.CacheOptimize();
				Section.NumPrimitives = _WORD(List.Indices.Num() / 3);
			}
			// Taken before this section's indices are appended: two lists of 6 and 9 indices start
			// at 0 and 6.
			Section.FirstIndex = _WORD(IndexBuffer.Indices.Num());
			// The starting values are reversed so that the first index sets both; the list can't
			// be empty here.
			_WORD Min = 0xFFFF, Max = 0;
			for (INT k = 0; k < List.Indices.Num(); k++)
			{
				Min = List.Indices(k) < Min ? List.Indices(k) : Min;
				Max = List.Indices(k) > Max ? List.Indices(k) : Max;
			}
			Section.MinVertexIndex = Min;
			Section.MaxVertexIndex = Max;
			for (INT k = 0; k < List.Indices.Num(); k++)
				IndexBuffer.Indices.AddItem(List.Indices(k));
		}
		IndexBuffer.Revision++;

		// Wire edges as FindEdgeIndex makes them, the search keyed by the
		// directed vertex pair: an edge meets the first one recorded the
		// other way round.
		TArray<FStaticMeshEdge> Edges;
		std::unordered_map<QWORD, INT> Directed;
		const INT NumWireTriangles = IndexBuffer.Indices.Num() / 3;
		for (INT t = 0; t < NumWireTriangles; t++)
			for (INT m = 0; m < 3; m++)
			{
				FStaticMeshEdge Edge;
				Edge.Vertices[0] = IndexBuffer.Indices(t * 3 + m);
				Edge.Vertices[1] = IndexBuffer.Indices(t * 3 + (m + 1) % 3);
				Edge.Triangles[0] = t;
				// Looks for the reversed pair. Triangles (0,1,2) and (2,1,3) give 0-1, 1-2 and
				// 2-0, then 2-1 meets 1-2 and only fills in its second triangle, then 1-3 and 3-2
				// follow: five edges, not six.
				const auto Other = Directed.find(EdgeKey(Edge.Vertices[1], Edge.Vertices[0]));
				if (Other != Directed.end())
				{
					Edges(Other->second).Triangles[1] = t;
					continue;
				}
				const INT Index = Edges.AddItem(Edge);
				// emplace doesn't replace an existing key, so when an edge is recorded twice in
				// one direction the first record goes on being the one found.
				Directed.emplace(EdgeKey(Edge.Vertices[0], Edge.Vertices[1]), Index);
			}
		for (INT i = 0; i < Edges.Num(); i++)
		{
			WireIndexBuffer.Indices.AddItem(_WORD(Edges(i).Vertices[0]));
			WireIndexBuffer.Indices.AddItem(_WORD(Edges(i).Vertices[1]));
		}
		WireIndexBuffer.Revision++;

		// The box and sphere constructors take a plain array of positions, while the stream holds
		// each position together with its normal.
		TArray<FVector> Positions;
		Positions.Empty(VertexStream.Vertices.Num());
		for (INT i = 0; i < VertexStream.Vertices.Num(); i++)
			Positions.AddItem(VertexStream.Vertices(i).Position);
		BoundingBox = Positions.Num() ? FBox(Positions.GetData(), Positions.Num()) : FBox(0);
		// With no vertices the box is marked invalid, which GetCollisionBoundingBox tests before
		// transforming it.
		BoundingBox.IsValid = Positions.Num() > 0;
		BoundingSphere = Positions.Num() ? FSphere(Positions.GetData(), Positions.Num()) : FSphere(FVector(0, 0, 0), 0);
	}

	// Runs in both modes. A tree that can't be built only logs a warning and the build still
	// succeeds.
	FString TreeError;
	if (!kDOPTree.Build(VertexStream.Vertices, CollisionTriangles, &TreeError))
		GLog->Logf(NAME_Warning, TEXT("%s: no collision tree: %s"), *GetFullName(), *TreeError);
	// Outside the editor the triangles are let go after use; the next build finds the array empty
	// and loads it again.
	if (!GIsEditor)
		SourceTriangles.Unload();
	return 1;
	unguard;
}
