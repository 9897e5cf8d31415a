// The tools that build a skeletal mesh's level-of-detail models from its raw
// data: reduction by the stored collapse order, renumbering, weight limits,
// smooth normals, the packed skinning stream, sections, rigid parts, and the
// memory figures.
#include "ZrSkeletalMesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Logs that only serve content work: the editor's.
template <typename... A> void ToolLog(TFmt<A...> Fmt, const A&... Args)
{
	if (GIsEditor)
		GLog->Logf(Fmt, Args...);
}

// The next revision of a render resource: restarts at 1 instead of passing
// the largest positive value.
INT NextRevision(INT Revision)
{
	// A negative revision also restarts at 1, so the result is positive in all cases.
	return Revision >= 0x7FFFFFFF || Revision < 0 ? 1 : Revision + 1;
}

// The four arrays are loaded on demand, so this must run before their counts or contents are read.
void LoadLevelArrays(FStaticLODModel& M)
{
	M.Influences.Load();
	M.Wedges.Load();
	M.Faces.Load();
	M.Points.Load();
}

// Loads every lazy array of the levels and lets go of the archive, so the
// levels may move in memory (the archive keeps no pointer into them).
void DetachLevels(TArray<FStaticLODModel>& Models)
{
	for (INT i = 0; i < Models.Num(); i++)
	{
		FStaticLODModel& M = Models(i);
		// Loading has to come before the detach, since the archive is needed to fill the arrays.
		LoadLevelArrays(M);
		FLazyLoader* Loaders[] = {&M.Influences, &M.Wedges, &M.Faces, &M.Points};
		for (FLazyLoader* L : Loaders)
			if (L->SavedAr)
				L->SavedAr->DetachLazyLoader(L);
	}
}
} // namespace

FMeshNorm appPackSkinNormal(const FVector& N)
{
	// Maps -1 to 1 onto ten bits, rounding to nearest: -1 gives 0, 0 gives 511 and 1 gives 1022.
	// Values outside that range are clamped instead of spilling into the neighbouring component.
	auto Pack = [](FLOAT C) { return DWORD(std::clamp(appFloor(511.f * C + 511.f + 0.5f), 0, 1023)); };
	return FMeshNorm(Pack(N.X), Pack(N.Y), Pack(N.Z));
}

/*-----------------------------------------------------------------------------
    Temporary copies.
-----------------------------------------------------------------------------*/

TTempModel::TTempModel(FStaticLODModel& Model)
{
	// The arrays are loaded first, because copying an array not yet loaded would save an empty
	// one.
	LoadLevelArrays(Model);
	Influences = Model.Influences;
	Wedges = Model.Wedges;
	Faces = Model.Faces;
	Points = Model.Points;
}

// Puts back these four arrays alone; sections, streams and index buffers stay as they are in the
// model. ExtractRigidParts relies on that.
void TTempModel::CopyInto(FStaticLODModel& Model)
{
	Model.Influences = Influences;
	Model.Wedges = Wedges;
	Model.Faces = Faces;
	Model.Points = Points;
}

/*-----------------------------------------------------------------------------
    One level.
-----------------------------------------------------------------------------*/

void LODModelErase(FStaticLODModel* M)
{
	// Empties the level's data but keeps the revision counters, so a rebuilt buffer gets a new
	// number instead of one used before.
	guard(LODModelErase);
	M->SkinningData.Empty();
	M->SkinPoints.Empty();
	M->SmoothSections.Empty();
	M->RigidSections.Empty();
	M->SmoothIndexBuffer.Indices.Empty();
	M->RigidIndexBuffer.Indices.Empty();
	M->SkinStream.Vertices.Empty();
	M->RuntimeIndices.Empty();
	M->Influences.Empty();
	M->Wedges.Empty();
	M->Faces.Empty();
	M->Points.Empty();
	M->DisplayFactor = 0.f;
	M->LODHysteresis = 0.f;
	M->NumSharedPoints = 0;
	M->MaxInfluences = 0;
	M->Reserved1 = 0;
	M->Reserved2 = 0;
	unguard;
}

// Sorts by point, then by falling weight, then by bone. With the strongest influence first,
// ModelDataReSort can enforce its limit by cutting the tail of each point's run.
INT CompareBoneWeight(const FVertInfluence* A, const FVertInfluence* B)
{
	if (A->VertexIndex != B->VertexIndex)
		return A->VertexIndex < B->VertexIndex ? -1 : 1;
	if (A->Weight != B->Weight)
		return A->Weight > B->Weight ? -1 : 1;
	if (A->BoneIndex != B->BoneIndex)
		return A->BoneIndex < B->BoneIndex ? -1 : 1;
	return 0;
}

namespace
{
INT CompareBoneWeightUntyped(const void* A, const void* B)
{
	return CompareBoneWeight(static_cast<const FVertInfluence*>(A), static_cast<const FVertInfluence*>(B));
}
} // namespace

// Renumbers wedges and points in the order the faces first use them, drops those no face reaches,
// then sorts, limits and rescales the influences. CreateSkinningStream depends on the resulting
// order.
void ModelDataReSort(FStaticLODModel* M)
{
	guard(ModelDataReSort);
	LoadLevelArrays(*M);
	TArray<INT> WedgeMap, PointMap;
	WedgeMap.AddZeroed(M->Wedges.Num());
	PointMap.AddZeroed(M->Points.Num());
	for (INT i = 0; i < WedgeMap.Num(); i++)
		WedgeMap(i) = INDEX_NONE;
	for (INT i = 0; i < PointMap.Num(); i++)
		PointMap(i) = INDEX_NONE;
	TArray<FMeshWedge> NewWedges;
	TArray<FVector> NewPoints;
	for (INT f = 0; f < M->Faces.Num(); f++)
		for (INT c = 0; c < 3; c++)
		{
			// A reference, so the new number is written straight into the face. Faces (7, 2, 9)
			// and (2, 7, 4) become (0, 1, 2) and (1, 0, 3).
			_WORD& Corner = M->Faces(f).iWedge[c];
			if (Corner >= WedgeMap.Num())
				continue;
			if (WedgeMap(Corner) == INDEX_NONE)
			{
				// Several wedges may share a point. PointMap sees to it that the point is added
				// once and that later wedges get the same number.
				const FMeshWedge Old = M->Wedges(Corner);
				INT Point = INDEX_NONE;
				if (Old.VertexIndex < PointMap.Num())
				{
					if (PointMap(Old.VertexIndex) == INDEX_NONE)
					{
						PointMap(Old.VertexIndex) = NewPoints.Num();
						NewPoints.AddItem(M->Points(Old.VertexIndex));
					}
					Point = PointMap(Old.VertexIndex);
				}
				WedgeMap(Corner) = NewWedges.Num();
				FMeshWedge* W = new (NewWedges) FMeshWedge(Old);
				W->VertexIndex = _WORD(std::max(Point, 0));
			}
			Corner = _WORD(WedgeMap(Corner));
		}
	M->Wedges = NewWedges;
	M->Points = NewPoints;
	// Influences of points no face reaches lose their weight and sort last.
	for (INT i = 0; i < M->Influences.Num(); i++)
	{
		FVertInfluence& Inf = M->Influences(i);
		const INT NewPoint = Inf.VertexIndex < PointMap.Num() ? PointMap(Inf.VertexIndex) : INDEX_NONE;
		if (NewPoint == INDEX_NONE)
		{
			// The largest index makes the sort put these last, and the zero weight makes the
			// removal below take them out.
			Inf.VertexIndex = 0xFFFF;
			Inf.Weight = 0.f;
		}
		else
			Inf.VertexIndex = _WORD(NewPoint);
	}
	appQsort(M->Influences.GetData(), M->Influences.Num(), sizeof(FVertInfluence), &CompareBoneWeightUntyped);
	for (INT i = 0, Run = 0; i < M->Influences.Num(); i++)
	{
		// Run is the influence's rank within its point. With a limit of 4, ranks 0 to 3 keep their
		// weight and the weaker rest go to zero.
		Run = (i > 0 && M->Influences(i).VertexIndex == M->Influences(i - 1).VertexIndex) ? Run + 1 : 0;
		if (Run >= M->MaxInfluences)
			M->Influences(i).Weight = 0.f;
	}
	INT Removed = 0;
	// Runs backwards so that a removal doesn't shift entries still to be visited. The negated test
	// also removes NaN weights.
	for (INT i = M->Influences.Num() - 1; i >= 0; i--)
		if (!(M->Influences(i).Weight >= 0.01f))
		{
			M->Influences.Remove(i);
			Removed++;
		}
	ToolLog(TEXT("Redundant influences removed for LOD : %i  Influences-per-vertex limit: %i "), Removed,
	        M->MaxInfluences);
	ToolLog(TEXT("Recalibrate %i weights...."), M->Influences.Num());
	for (INT i = 0; i < M->Influences.Num();)
	{
		INT End = i;
		FLOAT Sum = 0.f;
		while (End < M->Influences.Num() && M->Influences(End).VertexIndex == M->Influences(i).VertexIndex)
			Sum += M->Influences(End++).Weight;
		// What was cut must be made up so the weights add to 1 again: 0.5 and 0.3 sum to 0.8 and
		// become 0.625 and 0.375. This has to follow the removal.
		if (Sum != 1.f && Sum > 0.f)
			for (INT k = i; k < End; k++)
				M->Influences(k).Weight *= 1.f / Sum;
		i = End;
	}
	unguard;
}

// Orders the faces greedily, starting at face 0 and then taking the unplaced face that scores best
// against the one just placed. The faces are searched anew at each step, so the time grows with
// the square of their number.
void CoherenceFaceSort(FStaticLODModel* M)
{
	guard(CoherenceFaceSort);
	LoadLevelArrays(*M);
	const INT NumFaces = M->Faces.Num();
	if (!NumFaces)
		return;
	TArray<BYTE> Placed, Used;
	Placed.AddZeroed(NumFaces);
	Used.AddZeroed(M->Wedges.Num() + 1);
	TArray<FMeshFace> Sorted;
	INT Current = 0;
	for (INT n = 0; n < NumFaces; n++)
	{
		const FMeshFace F = M->Faces(Current);
		Placed(Current) = 1;
		Sorted.AddItem(F);
		for (INT c = 0; c < 3; c++)
			if (F.iWedge[c] < Used.Num())
				Used(F.iWedge[c]) = 1;
		INT Best = INDEX_NONE, BestScore = -1;
		for (INT i = 0; i < NumFaces; i++)
		{
			if (Placed(i))
				continue;
			const FMeshFace& G = M->Faces(i);
			INT Score = 0;
			if (G.MaterialIndex == F.MaterialIndex)
				for (INT w = 0; w < 3; w++)
					for (INT l = 0; l < 3; l++)
					{
						// A corner shared with the last face earns 16, and a corner used by a
						// placed face earns 1 in each of the three inner passes. A neighbour
						// across an edge thus gets at least 2 * 19 = 38, while a corner merely
						// used earlier brings 3.
						if (G.iWedge[w] == F.iWedge[l])
							Score += 16;
						if (G.iWedge[w] < Used.Num() && Used(G.iWedge[w]))
							Score += 1;
					}
			// The strict test gives ties to the lowest index. Starting from -1 lets a face of
			// another material, which scores 0, be taken too.
			if (Score > BestScore)
			{
				Best = i;
				BestScore = Score;
			}
		}
		if (Best == INDEX_NONE)
			break;
		Current = Best;
	}
	M->Faces = Sorted;
	ToolLog(TEXT(" Coherence sorting completed."));
	unguard;
}

namespace
{
// Accumulated unnormalised face normals of a level's points.
TArray<FVector> AccumulateNormals(const TArray<FVector>& Points, const TArray<FMeshWedge>& Wedges,
                                  const TArray<FMeshFace>& Faces)
{
	TArray<FVector> Sums;
	Sums.AddZeroed(Points.Num());
	for (INT f = 0; f < Faces.Num(); f++)
	{
		INT P[3];
		UBOOL bGood = 1;
		for (INT c = 0; c < 3; c++)
		{
			// A corner whose wedge or point is out of range spoils the whole face, which is then
			// left out of the sums.
			const INT W = Faces(f).iWedge[c];
			P[c] = W < Wedges.Num() ? INT(Wedges(W).VertexIndex) : INT(INDEX_NONE);
			bGood = bGood && P[c] >= 0 && P[c] < Points.Num();
		}
		if (!bGood)
			continue;
		// The cross product's length is twice the face's area, so large faces pull the smooth
		// normal more than small ones. The winding decides which way it points.
		const FVector N = (Points(P[0]) - Points(P[1])) ^ (Points(P[2]) - Points(P[0]));
		for (INT c = 0; c < 3; c++)
			Sums(P[c]) += N;
	}
	return Sums;
}

// The bias keeps a zero sum from dividing by zero; it yields a zero vector. It also shortens small
// sums: a squared length equal to the bias gives a result about 0.707 long.
FVector NormaliseSum(const FVector& S, FLOAT Bias)
{
	return S * (1.f / appSqrt(S.SizeSquared() + Bias));
}
} // namespace

// Writes into skin points that already exist, so CreateSkinningStream fills SkinPoints before it
// calls this.
void RecalculateSmoothNormals(FStaticLODModel* M)
{
	guard(RecalculateSmoothNormals);
	LoadLevelArrays(*M);
	if (!M->Faces.Num())
		return;
	const TArray<FVector> Sums = AccumulateNormals(M->Points, M->Wedges, M->Faces);
	for (INT i = 0; i < M->SkinPoints.Num() && i < Sums.Num(); i++)
		M->SkinPoints(i).Normal = appPackSkinNormal(NormaliseSum(Sums(i), 0.0001f));
	unguard;
}

// Computes the same normals as above but returns them as plain vectors, one per point, and leaves
// the level's skin points alone.
void RecalculateLODNormals(FStaticLODModel* M, TArray<FVector>& Normals)
{
	guard(RecalculateLODNormals);
	LoadLevelArrays(*M);
	const TArray<FVector> Sums = AccumulateNormals(M->Points, M->Wedges, M->Faces);
	Normals.Empty(Sums.Num());
	for (INT i = 0; i < Sums.Num(); i++)
		Normals.AddItem(NormaliseSum(Sums(i), 0.0001f));
	unguard;
}

// Packs the level for skinning: per wedge, in order, its influence words or a reference to a
// shared point, followed by U and V. The level must have been through ModelDataReSort, since the
// influences are read with a single forward cursor.
void CreateSkinningStream(FStaticLODModel* M, USkeletalMesh* Mesh)
{
	guard(CreateSkinningStream);
	LoadLevelArrays(*M);
	M->SmoothSections.Empty();
	M->SkinPoints.Empty();
	M->SkinningData.Empty();
	M->SmoothIndexBuffer.Indices.Empty();
	for (INT i = 0; i < M->Points.Num(); i++)
	{
		FSkinPoint* P = new (M->SkinPoints) FSkinPoint();
		P->Point = M->Points(i);
	}
	RecalculateSmoothNormals(M);
	const INT NumWedges = M->Wedges.Num();
	const INT NumBones = Mesh ? Mesh->RefSkeleton.Num() : 0;
	// Wedges per point, and the shared points' numbers (1, 2, 3 ... in the
	// order of their first wedges).
	TArray<INT> WedgesOfPoint, SharedNumber;
	WedgesOfPoint.AddZeroed(M->Points.Num());
	SharedNumber.AddZeroed(M->Points.Num());
	for (INT w = 0; w < NumWedges; w++)
		if (M->Wedges(w).VertexIndex < WedgesOfPoint.Num())
			WedgesOfPoint(M->Wedges(w).VertexIndex)++;
	TArray<BYTE> Seen;
	Seen.AddZeroed(M->Points.Num());
	INT NumShared = 0;
	for (INT w = 0; w < NumWedges; w++)
	{
		const INT P = M->Wedges(w).VertexIndex;
		if (P < Seen.Num() && !Seen(P))
		{
			Seen(P) = 1;
			// A point used by one wedge keeps number 0, meaning not shared; numbers start at 1.
			if (WedgesOfPoint(P) > 1)
				SharedNumber(P) = ++NumShared;
		}
	}
	M->NumSharedPoints = NumShared;
	for (INT i = 0; i < Seen.Num(); i++)
		Seen(i) = 0;
	INT Cursor = 0;
	for (INT w = 0; w < NumWedges; w++)
	{
		const FMeshWedge& W = M->Wedges(w);
		const INT P = W.VertexIndex;
		const UBOOL bShared = P < SharedNumber.Num() && SharedNumber(P) > 0;
		if (P < Seen.Num() && Seen(P))
		{
			// The point was written with an earlier wedge, so one word refers back to it in place
			// of its influences. For shared point 3 the low part is (3 - 1) * 6 = 12, which makes
			// the word 0xF000000C.
			M->SkinningData.AddItem(0xF0000000u | DWORD((SharedNumber(P) - 1) * 6));
		}
		else
		{
			if (P < Seen.Num())
				Seen(P) = 1;
			INT First = Cursor;
			// Works without a search because points are numbered in the order wedges first use
			// them and influences are sorted by point. In any other order the cursor would stall
			// and points would seem to have no influences.
			while (Cursor < M->Influences.Num() && M->Influences(Cursor).VertexIndex == P)
				Cursor++;
			INT J = Cursor - First;
			if (J == 0)
			{
				GLog->Logf(TEXT("NULL VERTEX INFLUENCE DETECTED."));
				// A point without influences is bound to bone 0 at full weight, 0xFFFF, as one
				// influence.
				M->SkinningData.AddItem(0x0FFFF000u | (bShared ? 0x80000000u : 0u));
			}
			else
			{
				// The count less one has three bits, so 8 is the most it can hold. The cursor has
				// already passed the whole run, so shortening J doesn't upset the next point.
				if (J >= 8)
				{
					GLog->Logf(TEXT("INFLUENCES OVERFLOW: [%i]"), J);
					J = SKELETAL_MAX_INFLUENCES;
				}
				for (INT k = 0; k < J; k++)
				{
					const FVertInfluence& Inf = M->Influences(First + k);
					const DWORD Weight = DWORD(std::clamp(appTrunc(Inf.Weight * 65535.f), 0, 65535));
					const DWORD Bone = Inf.BoneIndex < NumBones ? Inf.BoneIndex : 0;
					// The low twelve bits hold the bone times 6, the next sixteen the weight. The
					// first word adds the count less one from bit 28 and the shared mark in bit
					// 31. Two influences, the first on bone 5 with weight 0.75, unshared, begin
					// with 0x1BFFF01E.
					DWORD Word = (Weight << 12) | (Bone * 6);
					if (k == 0)
						Word |= (DWORD(J - 1) << 28) | (bShared ? 0x80000000u : 0u);
					M->SkinningData.AddItem(Word);
				}
			}
		}
		DWORD U, V;
		// Copies the raw bits of the coordinates; a plain assignment would convert their values to
		// integers.
		appMemcpy(&U, &W.U, sizeof(DWORD));
		appMemcpy(&V, &W.V, sizeof(DWORD));
		M->SkinningData.AddItem(U);
		M->SkinningData.AddItem(V);
	}
	// One word with all bits set closes the stream.
	M->SkinningData.AddItem(0xFFFFFFFFu);
	for (INT f = 0; f < M->Faces.Num(); f++)
		for (INT c = 0; c < 3; c++)
			M->SmoothIndexBuffer.Indices.AddItem(M->Faces(f).iWedge[c]);
	M->SmoothIndexBuffer.Revision = NextRevision(M->SmoothIndexBuffer.Revision);
	M->NumDynWedges = NumWedges;
	FSkelMeshSection* Section = nullptr;
	for (INT f = 0; f < M->Faces.Num(); f++)
	{
		const FMeshFace& F = M->Faces(f);
		// A section is a run of neighbouring faces with one material. A material that comes back
		// later in the list opens another section, so face order decides how many there are.
		if (!Section || F.MaterialIndex != Section->MaterialIndex)
		{
			Section = new (M->SmoothSections) FSkelMeshSection();
			Section->MaterialIndex = F.MaterialIndex;
			Section->FirstFace = _WORD(f);
			// Starts at the top, and MaxIndex at 0, so the first face's corners set both.
			Section->MinIndex = _WORD(std::min(NumWedges, 65535));
			Section->MaxIndex = 0;
		}
		Section->NumFaces++;
		for (INT c = 0; c < 3; c++)
		{
			Section->MinIndex = std::min(Section->MinIndex, F.iWedge[c]);
			Section->MaxIndex = std::max(Section->MaxIndex, F.iWedge[c]);
		}
	}
	for (INT s = 0; s < M->SmoothSections.Num(); s++)
	{
		FSkelMeshSection& S = M->SmoothSections(s);
		// Counts the wedges spanned, both ends included: 10 to 25 gives 16.
		S.RangeCount = _WORD(S.MaxIndex - S.MinIndex + 1);
		ToolLog(TEXT(" Smooth section constructed: [%3i], MinIndex  %3i, MaxIndex %3i, Material %3i Faces %3i FirstFace %3i Wedges: %i"),
		        s, INT(S.MinIndex), INT(S.MaxIndex), INT(S.MaterialIndex), INT(S.NumFaces), INT(S.FirstFace),
		        NumWedges);
	}
	unguard;
}

void FinalizeLodModel(FStaticLODModel* Model, USkeletalMesh* Mesh, INT bCoherenceSort)
{
	guard(FinalizeLodModel);
	// The face order must be settled first, because renumbering follows it, and the stream is then
	// built from the renumbered wedges and points.
	if (bCoherenceSort)
		CoherenceFaceSort(Model);
	ModelDataReSort(Model);
	CreateSkinningStream(Model, Mesh);
	unguard;
}

/*-----------------------------------------------------------------------------
    Mesh operations.
-----------------------------------------------------------------------------*/

void USkeletalMesh::GenerateLodModel(INT LodIndex, FLOAT ReductionFactor, FLOAT DisplayFactor, INT MaxInfluences,
                                     INT bCoherenceSort)
{
	// Builds a level from this mesh's raw data. A factor of 1 keeps the raw triangles as they are,
	// a smaller one collapses them onto fewer points, and 0 asks for the level's removal.
	guard(USkeletalMesh::GenerateLodModel);
	if (LodIndex < 0 || LodIndex > SKELETAL_MAX_LOD_INDEX)
		return;
	LoadRawData();
	RawNormals.Empty();
	if (ReductionFactor == 0.f)
	{
		// The last level alone can be removed, so the others keep their indices; for another index
		// a factor of 0 does nothing.
		if (LodIndex == LODModels.Num() - 1)
			LODModels.Remove(LodIndex);
		return;
	}
	if (LodIndex >= LODModels.Num())
	{
		// Growing the array may move the levels, and an archive still attached to their lazy
		// arrays would be left with old addresses. The reference to the level is likewise taken
		// after the growth.
		DetachLevels(LODModels);
		while (LodIndex >= LODModels.Num())
			new (LODModels) FStaticLODModel();
	}
	FStaticLODModel& Model = LODModels(LodIndex);
	LODModelErase(&Model);
	Model.DisplayFactor = DisplayFactor;
	const INT NumWedges = RawWedges.Num();
	if (ReductionFactor == 1.f)
	{
		for (INT t = 0; t < RawTriangles.Num(); t++)
		{
			FMeshFace* F = new (Model.Faces) FMeshFace();
			for (INT c = 0; c < 3; c++)
				F->iWedge[c] = RawTriangles(t).WedgeIndex[c];
			F->MaterialIndex = RawTriangles(t).MatIndex;
		}
	}
	else if (RawCollapseWedges.Num())
	{
		const INT NumPoints = RawPoints.Num();
		// The number of points to keep, rounded, and held between LODMinVerts and what exists.
		// With 1000 points, a factor of 0.25 and a minimum of 50, the target is 250.
		const INT Target = std::min(appFloor(std::max(FLOAT(LODMinVerts), NumPoints * ReductionFactor) + 0.5f), NumPoints);
		for (INT t = 0; t < RawTriangles.Num(); t++)
		{
			// Triangles whose stored level lies above the target are left out at this size.
			if (RawFaceLevels.IsValidIndex(t) && RawFaceLevels(t) > Target)
				continue;
			_WORD Corner[3];
			for (INT c = 0; c < 3; c++)
			{
				INT W = RawTriangles(t).WedgeIndex[c];
				// A chain that leaves the list, or runs round a cycle, ends at
				// wedge 0.
				for (INT Steps = 0; W != 0 && W < NumWedges && RawWedges(W).VertexIndex >= Target; Steps++)
				{
					const INT Next = RawCollapseWedges.IsValidIndex(W) ? RawCollapseWedges(W) : NumWedges;
					if (Next >= NumWedges || Steps >= NumWedges)
					{
						GLog->Logf(TEXT("WrongCollapse.. wedgeIdx %i"), W);
						W = 0;
						break;
					}
					W = Next;
				}
				Corner[c] = _WORD(W);
			}
			// After collapsing, two corners may fall on the same wedge; such a triangle has no
			// area left and is dropped.
			if (Corner[0] == Corner[1] || Corner[1] == Corner[2] || Corner[0] == Corner[2])
				continue;
			FMeshFace* F = new (Model.Faces) FMeshFace();
			for (INT c = 0; c < 3; c++)
				F->iWedge[c] = Corner[c];
			F->MaterialIndex = RawTriangles(t).MatIndex;
		}
	}
	// The full raw arrays are copied even for a reduced level; ModelDataReSort then drops what no
	// face uses.
	Model.Wedges = RawWedges;
	Model.Points = RawPoints;
	Model.Influences = RawInfluences;
	Model.LODHysteresis = 0.02f;
	// At least 1, because a limit of 0 would strip the weight from all influences.
	Model.MaxInfluences = std::clamp(MaxInfluences, 1, INT(SKELETAL_MAX_INFLUENCES));
	FinalizeLodModel(&Model, this, bCoherenceSort);
	unguard;
}

// Takes another mesh's raw data as a level of this one, unreduced. Bone indices are copied without
// remapping, so both skeletons need the same bone numbering.
void USkeletalMesh::InsertLodModel(INT LodIndex, USkeletalMesh* Source, FLOAT /*Unused1*/, INT /*Unused2*/)
{
	guard(USkeletalMesh::InsertLodModel);
	if (LodIndex < 0 || LodIndex > SKELETAL_MAX_LOD_INDEX || !Source)
		return;
	if (LodIndex >= LODModels.Num())
	{
		DetachLevels(LODModels);
		while (LodIndex >= LODModels.Num())
			new (LODModels) FStaticLODModel();
	}
	Source->LoadRawData();
	// Tested before LODModelErase, so a source without usable data doesn't wipe a level that is
	// already there.
	if (!Source->RawPoints.Num() || !Source->RawTriangles.Num() || !Source->RawWedges.Num() ||
	    !Source->RawInfluences.Num())
		return;
	FStaticLODModel& Model = LODModels(LodIndex);
	LODModelErase(&Model);
	INT MaxMat = 0;
	for (INT t = 0; t < Source->RawTriangles.Num(); t++)
		MaxMat = std::max(MaxMat, INT(Source->RawTriangles(t).MatIndex));
	// Material indices are taken over as they are, so the list must reach the highest one: index 3
	// needs four entries.
	while (Materials.Num() <= MaxMat)
		new (Materials) FMeshMaterial();
	Model.Points = Source->RawPoints;
	Model.Wedges = Source->RawWedges;
	Model.Influences = Source->RawInfluences;
	for (INT t = 0; t < Source->RawTriangles.Num(); t++)
	{
		FMeshFace* F = new (Model.Faces) FMeshFace();
		for (INT c = 0; c < 3; c++)
			F->iWedge[c] = Source->RawTriangles(t).WedgeIndex[c];
		F->MaterialIndex = Source->RawTriangles(t).MatIndex;
	}
	Model.MaxInfluences = SKELETAL_MAX_INFLUENCES;
	Model.Reserved1 = 1;
	FinalizeLodModel(&Model, this, 1);
	unguard;
}

// Finds groups of faces that hang on one bone and share a material, and turns them into rigid
// sections with their own index buffer. Mode 2 keeps smooth skinning for the faces left over; in
// the other modes a successful conversion leaves the level without smooth data.
void USkeletalMesh::ExtractRigidParts(INT LodIndex, INT MinIndices, INT MaxParts, INT Mode)
{
	guard(USkeletalMesh::ExtractRigidParts);
	if (!LODModels.IsValidIndex(LodIndex))
		return;
	FStaticLODModel& Model = LODModels(LodIndex);
	LoadLevelArrays(Model);
	Model.SkinStream.Vertices.Empty();
	Model.RigidSections.Empty();
	Model.SkinStream.Revision = NextRevision(Model.SkinStream.Revision);
	Model.RigidIndexBuffer.Revision = NextRevision(Model.RigidIndexBuffer.Revision);
	TArray<FVector> Normals;
	RecalculateLODNormals(&Model, Normals);
	// One vertex is made per wedge, in wedge order, so faces can index this stream with their
	// wedge numbers unchanged.
	for (INT w = 0; w < Model.Wedges.Num(); w++)
	{
		const FMeshWedge& W = Model.Wedges(w);
		FAnimMeshVertex* V = new (Model.SkinStream.Vertices) FAnimMeshVertex();
		if (W.VertexIndex < Model.Points.Num())
		{
			V->Position = Model.Points(W.VertexIndex);
			const FVector N = Normals(W.VertexIndex);
			V->Normal = N.SizeSquared() < 1e-8f ? FVector(0, 0, 0) : N.SafeNormal();
		}
		V->U = W.U;
		V->V = W.V;
	}
	Model.SkinStream.bStreamCallback = 0;
	// Per point: its single bone, or -1 when it has none or several.
	TArray<INT> SingleBone, PairCount;
	SingleBone.AddZeroed(Model.Points.Num());
	PairCount.AddZeroed(Model.Points.Num());
	// Mode 3 ignores the influences. With a count of 1 and the zero-filled bone, each point passes
	// as bound to bone 0 alone.
	if (Mode == 3)
		for (INT p = 0; p < PairCount.Num(); p++)
			PairCount(p) = 1;
	else
		for (INT i = 0; i < Model.Influences.Num(); i++)
		{
			const FVertInfluence& Inf = Model.Influences(i);
			// The first influence supplies the bone; a second raises the count to 2 and so rules
			// the point out.
			if (Inf.VertexIndex < PairCount.Num() && PairCount(Inf.VertexIndex)++ == 0)
				SingleBone(Inf.VertexIndex) = Inf.BoneIndex;
		}
	// A face is rigid when its three points each have a single bone and it is the same one;
	// otherwise the result is -1.
	auto RigidBone = [&](const FMeshFace& F) -> INT
	{
		INT Bone = INDEX_NONE;
		for (INT c = 0; c < 3; c++)
		{
			const INT W = F.iWedge[c];
			const INT P = W < Model.Wedges.Num() ? INT(Model.Wedges(W).VertexIndex) : INT(INDEX_NONE);
			if (P < 0 || P >= PairCount.Num() || PairCount(P) != 1)
				return INDEX_NONE;
			if (c > 0 && SingleBone(P) != Bone)
				return INDEX_NONE;
			Bone = SingleBone(P);
		}
		return Bone;
	};
	struct FChunk
	{
		INT Bone;
		TArray<FMeshFace> Faces;
	};
	TArray<INT> FaceBone;
	for (INT f = 0; f < Model.Faces.Num(); f++)
		FaceBone.AddItem(RigidBone(Model.Faces(f)));
	TArray<BYTE> Taken;
	Taken.AddZeroed(Model.Faces.Num());
	std::vector<FChunk> Chunks;
	TArray<BYTE> InChunk;
	InChunk.AddZeroed(Model.Faces.Num());
	for (INT f = 0; f < Model.Faces.Num(); f++)
	{
		if (Taken(f) || FaceBone(f) == INDEX_NONE)
			continue;
		FChunk Chunk;
		Chunk.Bone = FaceBone(f);
		TArray<INT> Members;
		for (INT g = f; g < Model.Faces.Num(); g++)
			if (!Taken(g) && FaceBone(g) == Chunk.Bone && Model.Faces(g).MaterialIndex == Model.Faces(f).MaterialIndex)
			{
				// Marked even if the group turns out too small below, so its faces aren't gathered
				// again from a later start.
				Taken(g) = 1;
				Members.AddItem(g);
				Chunk.Faces.AddItem(Model.Faces(g));
			}
		// More than MinIndices is required: with 30, a group of 10 faces has exactly 30 indices
		// and is refused, while 11 faces pass.
		if (3 * Chunk.Faces.Num() > MinIndices)
		{
			for (INT m = 0; m < Members.Num(); m++)
				InChunk(Members(m)) = 1;
			ToolLog(TEXT(" Solid chunk %i has %i faces, BONE: %i Meshmaterialindex %i "), INT(Chunks.size()),
			        Chunk.Faces.Num(), Chunk.Bone, INT(Chunk.Faces(0).MaterialIndex));
			Chunks.push_back(Chunk);
		}
	}
	// Saved because mode 2 removes faces and renumbers the level further down.
	TTempModel Temp(Model);
	Model.RigidIndexBuffer.Indices.Empty();
	INT FacesBefore = 0, RigidFaces = 0;
	for (const FChunk& C : Chunks)
	{
		FSkelMeshSection* S = new (Model.RigidSections) FSkelMeshSection();
		S->FirstIndex = _WORD(Model.RigidIndexBuffer.Indices.Num());
		_WORD MinI = _WORD(std::min(Model.SkinStream.Vertices.Num(), 65535)), MaxI = 0;
		for (INT f = 0; f < C.Faces.Num(); f++)
			for (INT c = 0; c < 3; c++)
			{
				Model.RigidIndexBuffer.Indices.AddItem(C.Faces(f).iWedge[c]);
				MinI = std::min(MinI, C.Faces(f).iWedge[c]);
				MaxI = std::max(MaxI, C.Faces(f).iWedge[c]);
			}
		S->MinIndex = MinI;
		S->MaxIndex = MaxI;
		// Here the count is of indices, three per face, unlike the smooth sections, where it is
		// the span of wedges.
		S->RangeCount = _WORD(3 * C.Faces.Num());
		S->BoneIndex = _WORD(C.Bone);
		S->MaterialIndex = C.Faces(0).MaterialIndex;
		S->FirstFace = _WORD(FacesBefore);
		S->NumFaces = _WORD(C.Faces.Num());
		FacesBefore += C.Faces.Num();
		RigidFaces += C.Faces.Num();
	}
	// With no group, or more than MaxParts, the rigid data is withdrawn and the smooth data stays
	// as it was.
	if (Chunks.empty() || INT(Chunks.size()) > MaxParts)
	{
		Model.SkinStream.Vertices.Empty();
		Model.RigidIndexBuffer.Indices.Empty();
		Model.RigidSections.Empty();
	}
	else
	{
		ToolLog(TEXT("Rigid conversion: Total faces: %i  Rigid faces: %i  Total rigid sections: %i "),
		        Model.Faces.Num(), RigidFaces, Model.RigidSections.Num());
		Model.NumDynWedges = 0;
		Model.SmoothSections.Empty();
		Model.SkinPoints.Empty();
		Model.SkinningData.Empty();
		Model.SmoothIndexBuffer.Indices.Empty();
		if (Mode == 2)
		{
			GLog->Logf(TEXT("LODModel total faces: %i"), Model.Faces.Num());
			// Backwards, so that InChunk, which was filled with the old face numbers, still fits
			// the faces yet to be tested.
			for (INT f = Model.Faces.Num() - 1; f >= 0; f--)
				if (InChunk(f))
					Model.Faces.Remove(f);
			GLog->Logf(TEXT("Smooth-skinned faces left after culling rigid faces: %i"), Model.Faces.Num());
			if (Model.Faces.Num())
			{
				CoherenceFaceSort(&Model);
				ModelDataReSort(&Model);
				// The smooth stream is built from the reduced, renumbered level. The rigid indices
				// keep the earlier wedge numbers, which match SkinStream.
				CreateSkinningStream(&Model, this);
				GLog->Logf(TEXT("Size of partial smooth data after skinstream creation: Faces %i Verts %i Wedges %i Infs %i "),
				           Model.Faces.Num(), Model.Points.Num(), Model.Wedges.Num(), Model.Influences.Num());
			}
		}
	}
	// Brings back the full faces, wedges, points and influences, while the render data built from
	// the reduced set stays.
	Temp.CopyInto(Model);
	unguard;
}

// Works on the mesh's own Wedges and Faces with LegacyPoints, not on a level. A list that already
// has entries is taken as done and left alone. With bAddPoints the results are positions, each
// point moved along its normal.
void USkeletalMesh::CalculateNormals(TArray<FVector>& Normals, INT bAddPoints)
{
	guard(USkeletalMesh::CalculateNormals);
	if (Normals.Num())
		return;
	const TArray<FVector> Sums = AccumulateNormals(LegacyPoints, Wedges, Faces);
	for (INT i = 0; i < Sums.Num(); i++)
	{
		FVector N = NormaliseSum(Sums(i), 0.001f);
		if (bAddPoints)
			N += LegacyPoints(i);
		Normals.AddItem(N);
	}
	unguard;
}

// Swapping two corners reverses the winding, which also turns round the normals AccumulateNormals
// derives from these faces.
void USkeletalMesh::FlipFaces()
{
	for (INT f = 0; f < Faces.Num(); f++)
	{
		const _WORD W = Faces(f).iWedge[0];
		Faces(f).iWedge[0] = Faces(f).iWedge[1];
		Faces(f).iWedge[1] = W;
	}
	GLog->Logf(TEXT("Flipping all faces for model %s"), GetName());
}

namespace
{
INT LevelRenderBytes(const FStaticLODModel& M)
{
	return 4 * M.SkinningData.Num() + 16 * M.SkinPoints.Num() + 20 * (M.SmoothSections.Num() + M.RigidSections.Num()) +
	       2 * (M.SmoothIndexBuffer.Indices.Num() + M.RigidIndexBuffer.Indices.Num()) + 2 * M.RuntimeIndices.Num() +
	       32 * M.SkinStream.Vertices.Num() + 188;
}
INT LevelRawBytes(FStaticLODModel& M)
{
	// Counts are right only after loading, so asking for the raw size brings the arrays into
	// memory. With 100 influences, 60 wedges, 40 faces and 50 points the sum is 800 + 720 + 320 +
	// 600 + 96 = 2536.
	LoadLevelArrays(M);
	return 8 * M.Influences.Num() + 12 * M.Wedges.Num() + 8 * M.Faces.Num() + 12 * M.Points.Num() + 96;
}
} // namespace

// Gives 0 for a level that doesn't exist. With bRenderDataOnly set the lazy arrays are neither
// counted nor loaded.
INT USkeletalMesh::LODFootprint(INT LodIndex, INT bRenderDataOnly)
{
	if (!LODModels.IsValidIndex(LodIndex))
		return 0;
	FStaticLODModel& M = LODModels(LodIndex);
	return LevelRenderBytes(M) + (bRenderDataOnly ? 0 : LevelRawBytes(M));
}

INT USkeletalMesh::MemFootprint(INT bRenderDataOnly)
{
	guard(USkeletalMesh::MemFootprint);
	INT Bytes = 0;
	// Skipped for render data, which also avoids loading the raw data just to measure it.
	if (!bRenderDataOnly)
	{
		LoadRawData();
		Bytes += 12 * RawPoints.Num() + 4 * RawNormals.Num() + 12 * RawWedges.Num() + 12 * RawTriangles.Num() +
		         8 * RawInfluences.Num() + 2 * RawCollapseWedges.Num() + 2 * RawFaceLevels.Num() + 168;
		for (INT l = 0; l < LODModels.Num(); l++)
			Bytes += LevelRawBytes(LODModels(l));
	}
	for (INT l = 0; l < LODModels.Num(); l++)
		Bytes += LevelRenderBytes(LODModels(l));
	// The skeleton and attachment tables are counted in both cases.
	return Bytes + 48 * RefBasesInverse.Num() + 4 * AttachAliases.Num() + 4 * AttachBoneNames.Num() +
	       48 * AttachCoords.Num() + 144;
	unguard;
}
