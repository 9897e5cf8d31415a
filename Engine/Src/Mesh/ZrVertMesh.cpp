// The vertex-animated mesh: package form, load check, post-load step and
// the render data built before the first draw.
#include "ZrVertMesh.h"

IMPLEMENT_CLASS(UVertMesh)
IMPLEMENT_CLASS(UVertMeshInstance)

FString appCheckVertMesh(const FVertMeshFacts& F)
{
	guard(appCheckVertMesh);
	// The tables shared with other level-of-detail meshes are checked first, and their fault is
	// passed on as it is. An empty result means that no fault was found.
	FString Fault = appCheckLodMeshTables(F.Lod);
	if (Fault.Len())
		return Fault;
	// Multiplied in 64 bits, since 70000 vertices in 40000 frames make 2.8 billion, too many for
	// 32. The sign test that follows is needed as well: -2 times -3 would match a count of 6.
	const SQWORD PerFrames = SQWORD(F.Lod.ModelVerts) * F.AnimFrames;
	if (F.Lod.ModelVerts < 0 || F.AnimFrames < 0)
		return FString::Printf(TEXT("%i vertices in %i frames"), F.Lod.ModelVerts, F.AnimFrames);
	if (SQWORD(F.Lod.NumVerts) != PerFrames)
		return FString::Printf(TEXT("%i positions for %i vertices in %i frames"), F.Lod.NumVerts, F.Lod.ModelVerts,
		                       F.AnimFrames);
	if (SQWORD(F.NumNormals) != PerFrames)
		return FString::Printf(TEXT("%i normals for %i vertices in %i frames"), F.NumNormals, F.Lod.ModelVerts,
		                       F.AnimFrames);
	if (F.NumFrameBoxes != F.AnimFrames || F.NumFrameSpheres != F.AnimFrames)
		return FString::Printf(TEXT("%i frame boxes and %i frame spheres for %i frames"), F.NumFrameBoxes,
		                       F.NumFrameSpheres, F.AnimFrames);
	const TArray<FMeshAnimSeq>& Seqs = *F.AnimSeqs;
	for (INT i = 0; i < Seqs.Num(); i++)
	{
		const FMeshAnimSeq& S = Seqs(i);
		// The end is summed in 64 bits and may equal the frame count: 5 frames from frame 10 fit a
		// mesh of 15, the last being 14. A sequence without frames is refused.
		if (S.NumFrames < 1 || S.StartFrame < 0 || SQWORD(S.StartFrame) + S.NumFrames > F.AnimFrames)
			return FString::Printf(TEXT("sequence %s: frames %i to %i of %i"), *S.Name, S.StartFrame,
			                       S.StartFrame + S.NumFrames - 1, F.AnimFrames);
	}
	return FString();
	unguard;
}

void UVertMesh::Serialize(FArchive& Ar)
{
	guard(UVertMesh::Serialize);
	Super::Serialize(Ar);
	// Loading and saving run through these same lines, so their order is the stored layout; moving
	// a field makes existing packages unreadable.
	Ar << VertexStream.Vertices << VertexStream.Revision;
	Ar << StoredVerts << StoredFloats << AnimSeqs << Normals;
	Ar << FrameVerts << AnimFrames << FrameBoxes << FrameSpheres;
	// Persistent archives carry no render levels. After such a load RenderPreProcess builds level
	// 0 from the wedges and faces.
	if (!Ar.IsPersistent())
		for (INT i = 0; i < VERTMESH_LOD_LEVELS; i++)
			Ar << LODLevels[i];
	// Checked only once everything has been read, and not after an archive error, when the tables
	// may be incomplete. A fault throws with the mesh's full name, so a mesh with mismatched
	// tables does not finish loading.
	if (Ar.IsLoading() && !Ar.IsError())
	{
		const FVertMeshFacts Facts = {{ModelVerts, Verts.Num(), &FaceLevel, &Faces, &WedgeCollapse, &Wedges, Materials.Num()},
		                              AnimFrames,
		                              Normals.Num(),
		                              FrameBoxes.Num(),
		                              FrameSpheres.Num(),
		                              &AnimSeqs};
		const FString Fault = appCheckVertMesh(Facts);
		if (Fault.Len())
			appThrowf(TEXT("%s: %s"), *GetFullName(), *Fault);
	}
	unguard;
}

void UVertMesh::PostLoad()
{
	guard(UVertMesh::PostLoad);
	Super::PostLoad();
	for (INT i = 0; i < AnimSeqs.Num(); i++)
		AnimSeqs(i).UpdateOldNotifies(GetOuter());
	unguard;
}

FBox UVertMesh::GetRenderBoundingBox(const AActor* Owner)
{
	// The bounds come from the actor's own mesh instance, not from the mesh they share.
	return MeshGetInstance(Owner)->GetRenderBoundingBox(Owner);
}

FSphere UVertMesh::GetRenderBoundingSphere(const AActor* Owner)
{
	return MeshGetInstance(Owner)->GetRenderBoundingSphere(Owner);
}

UClass* UVertMesh::MeshGetInstanceClass()
{
	return UVertMeshInstance::StaticClass();
}

INT UVertMesh::RenderPreProcess()
{
	guard(UVertMesh::RenderPreProcess);
	TArray<FLODMeshSection>& Sections = LODLevels[0].Sections;
	// Filled sections mark the work as done: 0 means nothing was built, 1 that it was built now.
	if (Sections.Num())
		return 0;
	VertexStream.Vertices.Empty(Wedges.Num());
	// One vertex per wedge, zeroed because only the texture coordinates are filled in here.
	VertexStream.Vertices.AddZeroed(Wedges.Num());
	VertexStream.Revision++;
	for (INT i = 0; i < Wedges.Num(); i++)
	{
		VertexStream.Vertices(i).U = Wedges(i).U;
		VertexStream.Vertices(i).V = Wedges(i).V;
	}
	GLog->Logf(NAME_Log, TEXT("Preprocessing:  Vertex stream total vertices: %i Orig wedges: %i"),
	           VertexStream.Vertices.Num(), Wedges.Num());
	FLODMeshSection* Current = nullptr;
	for (INT f = 0; f < Faces.Num(); f++)
	{
		// A section is a run of neighbouring faces with one material, not everything that uses it.
		// Materials 0, 0, 1, 0 give three sections, starting at faces 0, 2 and 3 with 2, 1 and 1
		// faces.
		if (!Current || Faces(f).MaterialIndex != Current->MaterialIndex)
		{
			// Adding to the array may move it, so Current always points at the newest entry and no
			// older pointer is kept.
			Current = new (Sections) FLODMeshSection();
			Current->MaterialIndex = Faces(f).MaterialIndex;
			Current->MinIndex = 0;
			Current->MaxIndex = _WORD(Wedges.Num() - 1);
			Current->FirstFace = _WORD(f);
			Current->NumFaces = 0;
		}
		Current->NumFaces++;
	}
	return 1;
	unguard;
}
