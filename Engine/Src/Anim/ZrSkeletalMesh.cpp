// Skeletal meshes: package form, load checks, the post-load step (old raw
// data rebuilt, levels generated, the data key), destruction, skeleton
// conforming, and the instance's bone lookup.
#include "ZrModel.h"
#include "ZrSkeletalMesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Loads skeletal meshes and vets them before anything walks their indices. Serialize reads the
// package form, drops references of the wrong class and checks the skeleton, attachment tables and
// detail levels. PostLoad then rebuilds raw data for old meshes, loads and checks the raw arrays,
// generates levels where none were stored and makes a key where there is none. The check functions
// return an empty string for good data and a description of the first fault otherwise, which the
// loading code turns into a throw. The remaining code handles the key, skeleton replacement and
// bounds, working on the same raw arrays and reference skeleton.
IMPLEMENT_CLASS(USkeletalMesh)
IMPLEMENT_CLASS(USkeletalMeshInstance)
IMPLEMENT_CLASS(UAnimation)

/*-----------------------------------------------------------------------------
    Load checks.
-----------------------------------------------------------------------------*/

FString appCheckSkeletalMeshTables(const FSkeletalMeshFacts& F)
{
	guard(appCheckSkeletalMeshTables);
	const TArray<FMeshBone>& Bones = *F.RefSkeleton;
	if (!Bones.Num())
		return TEXT("an empty skeleton");
	if (Bones.Num() > SKELETAL_MAX_BONES)
		return FString::Printf(TEXT("%i bones, more than %i"), Bones.Num(), INT(SKELETAL_MAX_BONES));
	// Parents must come before their children, so one forward pass over the bones can rely on each
	// parent being done already. Bone 0 is the root and its parent field is not examined.
	for (INT i = 1; i < Bones.Num(); i++)
		if (Bones(i).ParentIndex < 0 || Bones(i).ParentIndex >= i)
			return FString::Printf(TEXT("bone %i: parent %i"), i, Bones(i).ParentIndex);
	// Aliases, bone names and frames are parallel arrays: entry i of each describes the same
	// attachment, so their counts must agree.
	if (F.NumAttachAliases != F.NumAttachBoneNames || F.NumAttachAliases != F.NumAttachCoords)
		return FString::Printf(TEXT("%i aliases, %i alias bones and %i alias frames"), F.NumAttachAliases,
		                       F.NumAttachBoneNames, F.NumAttachCoords);
	if (F.NumBoxes != F.NumBoxModels)
		return FString::Printf(TEXT("%i collision boxes with %i box models"), F.NumBoxes, F.NumBoxModels);
	for (INT l = 0; l < F.LODModels->Num(); l++)
	{
		const FString Fault = appCheckStaticLODModel((*F.LODModels)(l), Bones.Num());
		if (Fault.Len())
			return FString::Printf(TEXT("level %i: %s"), l, *Fault);
	}
	return FString();
	unguard;
}

FString appCheckSkeletalRawData(const FSkeletalMeshFacts& F)
{
	guard(appCheckSkeletalRawData);
	const INT NumPoints = F.RawPoints->Num(), NumWedges = F.RawWedges->Num(), NumTris = F.RawTriangles->Num();
	// Checks the chain of raw indices from the bottom up: wedges point at points, triangles at
	// wedges and influences at points. The arrays must already be loaded, which is why PostLoad
	// calls this and Serialize does not.
	for (INT i = 0; i < NumWedges; i++)
		if ((*F.RawWedges)(i).VertexIndex >= NumPoints)
			return FString::Printf(TEXT("raw wedge %i: point %i of %i"), i, (*F.RawWedges)(i).VertexIndex, NumPoints);
	for (INT i = 0; i < NumTris; i++)
		for (INT c = 0; c < 3; c++)
			if ((*F.RawTriangles)(i).WedgeIndex[c] >= NumWedges)
				return FString::Printf(TEXT("raw triangle %i: wedge %i of %i"), i, (*F.RawTriangles)(i).WedgeIndex[c],
				                       NumWedges);
	for (INT i = 0; i < F.RawInfluences->Num(); i++)
	{
		const FVertInfluence& Inf = (*F.RawInfluences)(i);
		if (Inf.VertexIndex >= NumPoints)
			return FString::Printf(TEXT("raw influence %i: point %i of %i"), i, Inf.VertexIndex, NumPoints);
		// A NaN or infinite weight would spread into any sum it takes part in, so it is refused
		// here.
		if (!std::isfinite(Inf.Weight))
			return FString::Printf(TEXT("raw influence %i: weight not finite"), i);
	}
	// Collapse targets and face levels are optional: either the array is empty or it has one entry
	// per wedge or per triangle.
	if (F.RawCollapseWedges->Num() && F.RawCollapseWedges->Num() != NumWedges)
		return FString::Printf(TEXT("%i wedge collapses for %i raw wedges"), F.RawCollapseWedges->Num(), NumWedges);
	if (F.RawFaceLevels->Num() && F.RawFaceLevels->Num() != NumTris)
		return FString::Printf(TEXT("%i face levels for %i raw triangles"), F.RawFaceLevels->Num(), NumTris);
	return FString();
	unguard;
}

namespace
{
// Shared by both section kinds, which store their start differently: a rigid section gives an
// index position, a smooth one a face number. A smooth section with FirstFace 10 and NumFaces 4
// covers indices 30 to 41, so it needs at least 42 indices. A section without faces draws no
// vertices, so its MaxIndex is not held against the vertex count.
FString CheckSections(const TArray<FSkelMeshSection>& Sections, INT NumIndices, INT NumVerts, INT NumBones, UBOOL bRigid)
{
	for (INT s = 0; s < Sections.Num(); s++)
	{
		const FSkelMeshSection& S = Sections(s);
		const INT First = bRigid ? S.FirstIndex : 3 * S.FirstFace;
		if (S.MinIndex > S.MaxIndex || (S.NumFaces && S.MaxIndex >= NumVerts) || First + 3 * S.NumFaces > NumIndices)
			return FString::Printf(TEXT("%s section %i outside its arrays"), bRigid ? TEXT("rigid") : TEXT("smooth"), s);
		if (bRigid && S.BoneIndex >= NumBones)
			return FString::Printf(TEXT("rigid section %i: bone %i"), s, S.BoneIndex);
	}
	return FString();
}
} // namespace

FString appCheckStaticLODModel(const FStaticLODModel& M, INT NumBones)
{
	guard(appCheckStaticLODModel);
	if (M.MaxInfluences < 1 || M.MaxInfluences > SKELETAL_MAX_INFLUENCES)
		return FString::Printf(TEXT("MaxInfluences %i"), M.MaxInfluences);
	if (M.NumDynWedges < 0 || M.NumSharedPoints < 0)
		return FString::Printf(TEXT("%i wedges and %i shared points"), M.NumDynWedges, M.NumSharedPoints);
	// The two index buffers address different things: smooth indices name dynamic wedges, rigid
	// ones name vertices of the skin stream.
	for (INT i = 0; i < M.SmoothIndexBuffer.Indices.Num(); i++)
		if (M.SmoothIndexBuffer.Indices(i) >= M.NumDynWedges)
			return FString::Printf(TEXT("smooth index %i: wedge %i of %i"), i, M.SmoothIndexBuffer.Indices(i),
			                       M.NumDynWedges);
	for (INT i = 0; i < M.RigidIndexBuffer.Indices.Num(); i++)
		if (M.RigidIndexBuffer.Indices(i) >= M.SkinStream.Vertices.Num())
			return FString::Printf(TEXT("rigid index %i: vertex %i of %i"), i, M.RigidIndexBuffer.Indices(i),
			                       M.SkinStream.Vertices.Num());
	FString Fault = CheckSections(M.SmoothSections, M.SmoothIndexBuffer.Indices.Num(), M.NumDynWedges, NumBones, 0);
	// Rigid sections are looked at only when the smooth ones passed, so the first fault found is
	// not overwritten.
	if (!Fault.Len())
		Fault = CheckSections(M.RigidSections, M.RigidIndexBuffer.Indices.Num(), M.SkinStream.Vertices.Num(), NumBones, 1);
	if (Fault.Len())
		return Fault;
	// The skinning stream, record by record as the skinning reads it.
	const TArray<DWORD>& S = M.SkinningData;
	// Pos counts DWORDs, not records. Cached counts the results stored for reuse so far, and
	// Points the skin points consumed so far.
	INT Pos = 0, Records = 0, Points = 0, Cached = 0;
	for (;;)
	{
		if (Pos >= S.Num())
			return FString::Printf(TEXT("skinning stream cut short after %i records"), Records);
		const DWORD Header = S(Pos);
		// The end mark must be tested before the kind is taken, because its top four bits are also
		// 0xF and it would be read as a copy record.
		if (Header == 0xFFFFFFFF)
			break;
		// Tested after the end mark, so a stream with exactly NumDynWedges records followed by the
		// mark passes.
		if (Records >= M.NumDynWedges)
			return FString::Printf(TEXT("skinning stream: more than %i records"), M.NumDynWedges);
		const DWORD Kind = Header >> 28;
		if (Kind == 0xF)
		{
			// A copy record's low 28 bits hold the cache slot times 6. It may only refer back: a
			// value of 12 means slot 2 and needs at least three results cached by earlier records.
			if ((Header & 0x0FFFFFFF) % 6 || INT((Header & 0x0FFFFFFF) / 6) >= Cached)
				return FString::Printf(TEXT("skinning record %i copies an uncached result"), Records);
			if (Pos + 3 > S.Num())
				return FString::Printf(TEXT("skinning record %i cut short"), Records);
			Pos += 3;
		}
		else
		{
			// The low three bits of the kind give the influence count less one, and bit 3 asks for
			// the result to be cached. A header of 0xA0000006 has kind 0xA: cached, three
			// influences, five DWORDs in all, with bone 1 first. Caching with eight influences
			// cannot be expressed, since that kind is the copy mark.
			const INT Influences = 1 + INT(Kind & 7);
			// The whole record must fit before its influence words are read below.
			if (Pos + Influences + 2 > S.Num())
				return FString::Printf(TEXT("skinning record %i cut short"), Records);
			// The first DWORDs of the record, header included, each carry a bone index times 6 in
			// their low 12 bits.
			for (INT k = 0; k < Influences; k++)
				if (INT((S(Pos + k) & 0xFFF) / 6) >= NumBones || (S(Pos + k) & 0xFFF) % 6)
					return FString::Printf(TEXT("skinning record %i: bone out of range"), Records);
			if (Kind & 8)
			{
				if (++Cached > M.NumSharedPoints)
					return FString::Printf(TEXT("skinning stream caches more than %i points"), M.NumSharedPoints);
			}
			// Each record that is not a copy uses one skin point; copies use none. The total must
			// match SkinPoints exactly at the end.
			if (++Points > M.SkinPoints.Num())
				return FString::Printf(TEXT("skinning stream uses more than %i points"), M.SkinPoints.Num());
			Pos += Influences + 2;
		}
		Records++;
	}
	// The stream must give one result for each dynamic wedge, since the smooth indices were
	// checked against that count.
	if (Records != M.NumDynWedges)
		return FString::Printf(TEXT("skinning stream: %i records for %i wedges"), Records, M.NumDynWedges);
	if (Points != M.SkinPoints.Num())
		return FString::Printf(TEXT("skinning stream uses %i of %i points"), Points, M.SkinPoints.Num());
	return FString();
	unguard;
}

namespace
{
FSkeletalMeshFacts MeshFacts(USkeletalMesh& M)
{
	// The initialisers are positional, so their order must follow the fields of
	// FSkeletalMeshFacts. Counts are taken now while arrays are passed by pointer, so build the
	// facts afresh for each check and do not keep them beyond the mesh.
	return {&M.RefSkeleton,
	        M.AttachAliases.Num(),
	        M.AttachBoneNames.Num(),
	        M.AttachCoords.Num(),
	        M.BoneCollisionBoxes.Num(),
	        M.BoneCollisionBoxModels.Num(),
	        &M.RawPoints,
	        &M.RawWedges,
	        &M.RawTriangles,
	        &M.RawInfluences,
	        &M.RawCollapseWedges,
	        &M.RawFaceLevels,
	        &M.LODModels};
}

// Lazy loading deferred for the duration of a scope.
struct FDeferLazyLoad
{
	UBOOL Saved;
	// The previous setting is put back by the destructor, also when serialization throws, so
	// scopes can nest.
	FDeferLazyLoad() : Saved(GLazyLoad) { GLazyLoad = 1; }
	~FDeferLazyLoad() { GLazyLoad = Saved; }
};
} // namespace

/*-----------------------------------------------------------------------------
    Package form.
-----------------------------------------------------------------------------*/

void USkeletalMesh::Serialize(FArchive& Ar)
{
	// The order of the fields is the package format: moving, adding or removing one without a
	// version test makes existing packages unreadable.
	guard(USkeletalMesh::Serialize);
	Super::Serialize(Ar);
	// The cast lets the archive handle the pointer as a plain UObject reference, which loses the
	// type; the IsA tests at the end restore that guarantee.
	Ar << LegacyPoints << RefSkeleton << *reinterpret_cast<UObject**>(&DefaultAnimation) << SkeletalDepth;
	Ar << WeightIndices << BoneInfluences << AttachAliases << AttachBoneNames << AttachCoords;
	if (InternalVersion <= 1)
	{
		// Old packages hold three arrays here that nothing uses. They are still read, to bring the
		// archive to the next field.
		TArray<FLODMeshSection> Sections1, Sections2;
		TArray<_WORD> Words;
		Ar << Sections1 << Sections2 << Words;
	}
	else
	{
		// The raw arrays may stay unloaded after this, so code that reads them must call Load
		// first.
		FDeferLazyLoad Defer;
		Ar << LODModels << *reinterpret_cast<UObject**>(&DefaultAnimationMesh);
		Ar << RawPoints << RawWedges << RawTriangles << RawInfluences << RawCollapseWedges << RawFaceLevels;
	}
	if (!Ar.IsPersistent())
	{
		// Kept out of persistent archives, so these arrays are not part of the package form.
		Ar << VertInfIndices;
		for (INT i = 0; i < VERTMESH_LOD_LEVELS; i++)
			Ar << LegacyLODs[i];
		Ar << RefBasesInverse;
	}
	// Older packages have no key; AuthKey then stays as it was, and PostLoad makes one if it is
	// zero.
	if (Ar.Ver() >= VER_SKELETAL_AUTH_KEY)
		Ar << AuthKey;
	if (Ar.Ver() >= VER_SKELETAL_COLLISION)
	{
		Ar << KarmaProps << BoneCollisionSpheres << BoneCollisionBoxes;
		Ar << reinterpret_cast<TArray<UObject*>&>(BoneCollisionBoxModels);
	}
	if (Ar.Ver() >= VER_SKELETAL_COLLISION_MESH)
		Ar << *reinterpret_cast<UObject**>(&CollisionMesh);
	if (Ar.IsLoading() && !Ar.IsError())
	{
		// A reference of the wrong kind counts as none.
		if (DefaultAnimation && !DefaultAnimation->IsA(UMeshAnimation::StaticClass()))
			DefaultAnimation = nullptr;
		if (DefaultAnimationMesh && !DefaultAnimationMesh->IsA(USkeletalMesh::StaticClass()))
			DefaultAnimationMesh = nullptr;
		if (CollisionMesh && !CollisionMesh->IsA(UPrimitive::StaticClass()))
			CollisionMesh = nullptr;
		// Wrong entries are set to null rather than removed, because the models run parallel to
		// BoneCollisionBoxes and the table check compares the two counts.
		for (INT i = 0; i < BoneCollisionBoxModels.Num(); i++)
			if (BoneCollisionBoxModels(i) && !BoneCollisionBoxModels(i)->IsA(UModel::StaticClass()))
				BoneCollisionBoxModels(i) = nullptr;
		const FString Fault = appCheckSkeletalMeshTables(MeshFacts(*this));
		if (Fault.Len())
			appThrowf(TEXT("%s: %s"), *GetFullName(), *Fault);
	}
	unguard;
}

void USkeletalMesh::LoadRawData()
{
	RawPoints.Load();
	RawNormals.Load();
	RawWedges.Load();
	RawTriangles.Load();
	RawInfluences.Load();
	RawCollapseWedges.Load();
	RawFaceLevels.Load();
}

void USkeletalMesh::PostLoad()
{
	guard(USkeletalMesh::PostLoad);
	Super::PostLoad();
	// The order matters: the rebuild fills the raw arrays, the check vets them, and only then are
	// levels generated and the key computed from their counts.
	if (InternalVersion <= 1)
		ReconstructRawMesh();
	LoadRawData();
	const FString Fault = appCheckSkeletalRawData(MeshFacts(*this));
	if (Fault.Len())
		appThrowf(TEXT("%s: %s"), *GetFullName(), *Fault);
	if (!LODModels.Num())
	{
		GLog->Logf(TEXT("Postload-generating LOD models for mesh [%s]"), GetName());
		GenerateLodModel(0, 1.0f, 1.0f, 4, 0);
		GenerateLodModel(1, 0.7f, 0.5f, 1, 0);
		GenerateLodModel(2, 0.35f, 0.3f, 1, 0);
		GenerateLodModel(3, 0.1f, 0.17f, 1, 0);
	}
	if (!AuthKey)
		AuthKey = CreateAuthenticationKey(0);
	unguard;
}

void USkeletalMesh::ReconstructRawMesh()
{
	guard(USkeletalMesh::ReconstructRawMesh);
	// Loaded before being emptied, so no deferred load is left pending on arrays that are about to
	// be refilled.
	LoadRawData();
	RawPoints.Empty();
	RawWedges.Empty();
	RawTriangles.Empty();
	RawInfluences.Empty();
	RawCollapseWedges.Empty();
	RawFaceLevels.Empty();
	const INT NumBones = RefSkeleton.Num();
	UBOOL bWarnedOutside = 0;
	// Group g lists the points that have g + 1 influences, so group 0 is the single-bone points.
	// At most seven groups are read.
	for (INT g = 0; g < std::min(WeightIndices.Num(), 7); g++)
	{
		const VWeightIndex& Group = WeightIndices(g);
		for (INT k = 0; k < Group.PointIndices.Num(); k++)
		{
			// A group's influences lie in one run, g + 1 per point. For g = 2, FirstInfluence 100
			// and k = 4 the entries are 112 to 114. The sum is done in 64 bits so that a bad
			// stored start cannot wrap back into range.
			const SQWORD First = SQWORD(Group.FirstInfluence) + SQWORD(k) * (g + 1);
			for (INT e = 0; e < g + 1; e++)
			{
				const SQWORD Entry = First + e;
				if (Entry < 0 || Entry >= BoneInfluences.Num())
				{
					// The stored table lies: entries outside it are skipped.
					if (!bWarnedOutside)
						GLog->Logf(TEXT("Warning: legacy weights of mesh [%s] outside its influence table skipped"),
						           GetName());
					bWarnedOutside = 1;
					continue;
				}
				const VBoneInfluence& B = BoneInfluences(INT(Entry));
				FVertInfluence* Inf = new (RawInfluences) FVertInfluence();
				Inf->VertexIndex = Group.PointIndices(k);
				Inf->BoneIndex = B.BoneIndex;
				// A point with a single bone gets full weight whatever was stored; otherwise 0 to
				// 65535 is scaled to 0 to 1, so 13107 becomes 0.2.
				Inf->Weight = g == 0 ? 1.0f : B.BoneWeight / 65535.0f;
				// An influence on a bone that does not exist is kept but moved to bone 0 with no
				// weight. Bone 0 exists because loading refuses an empty skeleton.
				if (B.BoneIndex >= NumBones)
				{
					if (g == 0)
						GLog->Logf(TEXT("Spurious bone index on single influence bone: %i weight %f "), INT(B.BoneIndex),
						           Inf->Weight);
					else
						GLog->Logf(TEXT("Spurious bone index on %i th influence bone: %i weight %f "), e, INT(B.BoneIndex),
						           Inf->Weight);
					Inf->BoneIndex = 0;
					Inf->Weight = 0.f;
				}
			}
		}
	}
	for (INT f = 0; f < Faces.Num(); f++)
	{
		VTriangle* T = new (RawTriangles) VTriangle();
		for (INT c = 0; c < 3; c++)
			T->WedgeIndex[c] = Faces(f).iWedge[c];
		T->MatIndex = BYTE(Faces(f).MaterialIndex & 0xFF);
		T->AuxMatIndex = 0;
		// All rebuilt triangles share one smoothing group.
		T->SmoothingGroups = 1;
	}
	RawWedges = Wedges;
	RawPoints = LegacyPoints;
	RawCollapseWedges = WedgeCollapse;
	RawFaceLevels = FaceLevel;
	if (GIsEditor)
		GLog->Logf(TEXT(" Raw data: Faces %i  Wedges %i Verts %i Collapses %i OldFaces %i OldWedges %i OldPoints %i "),
		           RawTriangles.Num(), RawWedges.Num(), RawPoints.Num(), RawCollapseWedges.Num(), Faces.Num(),
		           Wedges.Num(), LegacyPoints.Num());
	// The old arrays are released only now, after they have been copied and their counts logged.
	Faces.Empty();
	Wedges.Empty();
	WedgeCollapse.Empty();
	LegacyPoints.Empty();
	WeightIndices.Empty();
	BoneInfluences.Empty();
	VertInfIndices.Empty();
	unguard;
}

// The mesh lets go of its box models and rigid-body properties; the object
// system frees them with the next collection. Deleting them here would free
// them twice when they go in the same purge (a failed load destroys every
// object it made), and would leave any other holder with a freed pointer.
void USkeletalMesh::Destroy()
{
	guard(USkeletalMesh::Destroy);
	BoneCollisionBoxModels.Empty();
	KarmaProps = nullptr;
	Super::Destroy();
	unguard;
}

UClass* USkeletalMesh::MeshGetInstanceClass()
{
	return USkeletalMeshInstance::StaticClass();
}

/*-----------------------------------------------------------------------------
    The data key.
-----------------------------------------------------------------------------*/

DWORD USkeletalMesh::CreateAuthenticationKey(INT Salt)
{
	// Packs a 15-bit sum of the element counts together with a random number R. For 100 points,
	// 120 wedges, 80 triangles and 20 bones the sum is 300 + 600 + 560 + 220 = 1680. Since only
	// counts enter, the key must be made again when one of them changes.
	guard(USkeletalMesh::CreateAuthenticationKey);
	RawPoints.Load();
	RawWedges.Load();
	RawTriangles.Load();
	DWORD Sum = 0;
	if (RawPoints.Num())
		Sum = (DWORD(RawPoints.Num()) * 3u + DWORD(RawWedges.Num()) * 5u + DWORD(RawTriangles.Num()) * 7u +
		       DWORD(RefSkeleton.Num()) * 11u) &
		      0x7FFF;
	if (Salt >= 0)
		Sum += DWORD(Salt);
	// Salt -1 asks for the bare sum, which ValidateAuthenticationKey compares against; it returns
	// before appRand so that validating does not advance the random stream.
	if (Salt == -1)
		return Sum;
	// The random part comes from the engine's seeded stream, so that tools
	// that make keys are reproducible.
	const DWORD R = DWORD(appRand()) & 0x7FFF;
	return R + (Sum ^ R) * DWORD(SKELETAL_AUTH_MULTIPLIER);
	unguard;
}

INT USkeletalMesh::ValidateAuthenticationKey()
{
	// Undoes the packing: the remainder gives R, the quotient gives Sum ^ R, and their XOR gives
	// the sum. With a multiplier of 100000, sum 5 and R 3, the key is 600003, which splits into 6
	// and 3, and 6 ^ 3 is 5. This needs a multiplier above 0x7FFF and a product that fits 32 bits.
	// A key made with a positive salt does not match.
	const DWORD M = DWORD(SKELETAL_AUTH_MULTIPLIER);
	return ((AuthKey / M) ^ (AuthKey % M)) == CreateAuthenticationKey(-1);
}

/*-----------------------------------------------------------------------------
    Skeletons.
-----------------------------------------------------------------------------*/

INT USkeletalMesh::ConformSkeletonTo(USkeletalMesh* Other, INT bReplace)
{
	guard(USkeletalMesh::ConformSkeletonTo);
	GLog->Logf(TEXT(" ConformSkeletonTo:  %s to %s "), GetName(), Other->GetName());
	// The name matching only writes the log; it does not steer the replacement below. Other must
	// not be null, and when it has several bones of one name the first is reported.
	for (INT j = 0; j < RefSkeleton.Num(); j++)
	{
		INT Found = INDEX_NONE;
		for (INT k = 0; k < Other->RefSkeleton.Num() && Found == INDEX_NONE; k++)
			if (Other->RefSkeleton(k).Name == RefSkeleton(j).Name)
				Found = k;
		if (Found != INDEX_NONE)
			GLog->Logf(TEXT(" Matched bone [%s], mesh index %i source mesh index %i "), *RefSkeleton(j).Name, j, Found);
		else
			GLog->Logf(TEXT(" Unmatched bone [%s] index %i not found in mesh [%s]"), *RefSkeleton(j).Name, j,
			           Other->GetName());
	}
	if (bReplace)
	{
		// Takes over the whole skeleton, including bones that had no match.
		RefSkeleton = Other->RefSkeleton;
		GLog->Logf(TEXT(" Completely replaced %i bones."), RefSkeleton.Num());
	}
	return 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    The instance's bounds builder.
-----------------------------------------------------------------------------*/

void USkeletalMeshInstance::MeshBuildBounds()
{
	guard(USkeletalMeshInstance::MeshBuildBounds);
	// Without a skeletal mesh there is nothing to bound, and any earlier bounds stay as they are.
	USkeletalMesh* Skel = Mesh ? Mesh->GetUSkeletalMesh() : nullptr;
	if (!Skel)
		return;
	// Programs without a feedback device (tools, tests) show no status.
	FFeedbackContext* Feedback = GWarn;
	if (Feedback)
	{
		Feedback->BeginSlowTask(TEXT("Bounding skeletal mesh"), 1);
		Feedback->StatusUpdatef(0, 1, TEXT("Bounding skeletal mesh"));
	}
	// The points must be in memory before their data pointer is taken.
	Skel->RawPoints.Load();
	FBox Box(Skel->RawPoints.GetData(), Skel->RawPoints.Num());
	FSphere Sphere(Skel->RawPoints.GetData(), Skel->RawPoints.Num());
	// Doubles the box about its centre, except downwards, where it grows by only a tenth of the
	// half height. A Z range of 0 to 100 becomes -5 to 150, while the same range in X becomes -50
	// to 150. MinZ is saved first because Box.Min is overwritten before its Z is set. With no
	// points the box is invalid and is stored without being enlarged.
	if (Box.IsValid)
	{
		const FVector Centre = (Box.Min + Box.Max) * 0.5f;
		const FLOAT MinZ = Box.Min.Z;
		Box.Min = Box.Min + (Box.Min - Centre);
		Box.Max = Box.Max + (Box.Max - Centre);
		Box.Min.Z = MinZ + 0.1f * (MinZ - Centre.Z);
	}
	Sphere.W *= 1.4f;
	Skel->BoundingBox = Box;
	Skel->BoundingSphere = Sphere;
	// Closes the task begun above; both tests use the same local pointer, so begin and end stay
	// paired.
	if (Feedback)
		Feedback->EndSlowTask();
	unguard;
}

