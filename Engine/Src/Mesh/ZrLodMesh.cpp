// The level-of-detail mesh and its instance base.
#include "ZrLodMesh.h"

// Reads and writes the level-of-detail mesh in a layout steered by its own version number, and
// checks that its index tables agree with each other. Serialize handles the fields in stream
// order, with older versions passing through extra arrays and newer ones adding fields at the end.
// The table check works separately on a set of facts handed to it and reports the first mismatch
// as text.
IMPLEMENT_CLASS(ULodMesh)
IMPLEMENT_CLASS(ULodMeshInstance)

namespace
{
// The layout of versions 1 and below kept these after the positions and
// after the rotation; they are read only to keep the stream in step.
void SkipLegacyLodArrays(FArchive& Ar, INT Which)
{
	if (Which == 0)
	{
		TArray<FMeshTri> Tris;
		Ar << Tris;
	}
	else
	{
		TArray<_WORD> Words;
		Ar << Words;
	}
}
} // namespace

void ULodMesh::Serialize(FArchive& Ar)
{
	guard(ULodMesh::Serialize);
	Super::Serialize(Ar);
	// Saving stamps the current version first, so the version tests below choose the matching
	// layout for the data written.
	if (Ar.IsSaving())
		InternalVersion = LODMESH_INTERNAL_VERSION;
	Ar << InternalVersion << ModelVerts << Verts;
	if (InternalVersion <= 1)
		SkipLegacyLodArrays(Ar, 0);
	// The cast treats the typed pointers as UObject pointers, which relies on both array types
	// having the same layout.
	Ar << reinterpret_cast<TArray<UObject*>&>(Textures);
	Ar << Scale << Origin;
	Ar << RotOrigin.Pitch << RotOrigin.Yaw << RotOrigin.Roll;
	if (InternalVersion <= 1)
		SkipLegacyLodArrays(Ar, 1);
	Ar << FaceLevel << Faces << WedgeCollapse << Wedges << Materials;
	Ar << LODRadius << LODReservedB << LODDivisor << LODMinVerts << LODReservedA << LODDepthOffset;
	if (InternalVersion > 2)
	{
		Ar << ImpostorPresent << *reinterpret_cast<UObject**>(&ImpostorMaterial);
		Ar << ImpostorOffset;
		Ar << ImpostorRotation.Pitch << ImpostorRotation.Yaw << ImpostorRotation.Roll;
		Ar << ImpostorScale;
		// The bytes go through the archive in the order 2, 1, 0, 3; changing it would swap values
		// in existing data.
		Ar << ImpostorBytes[2] << ImpostorBytes[1] << ImpostorBytes[0] << ImpostorBytes[3];
		Ar << ImpostorInts[0] << ImpostorInts[1] << ImpostorInts[2];
	}
	if (InternalVersion > 3)
		Ar << TesselationFactor;
	unguard;
}

UClass* ULodMesh::MeshGetInstanceClass()
{
	return ULodMeshInstance::StaticClass();
}

void ULodMeshInstance::Serialize(FArchive& Ar)
{
	guard(ULodMeshInstance::Serialize);
	// This names UPrimitive directly, so a Serialize of a class in between is not run.
	UPrimitive::Serialize(Ar);
	unguard;
}

/*-----------------------------------------------------------------------------
    The load check of the tables.
-----------------------------------------------------------------------------*/

FString appCheckLodMeshTables(const FLodMeshFacts& F)
{
	// An empty string means the tables passed.
	guard(appCheckLodMeshTables);
	const TArray<FMeshFace>& Faces = *F.Faces;
	const TArray<FMeshWedge>& Wedges = *F.Wedges;
	// Collapse targets are 16-bit, so 65536 wedges, numbered 0 to 65535, are the most they can
	// address.
	if (Wedges.Num() > 65536)
		return FString::Printf(TEXT("%i wedges, more than 65536"), Wedges.Num());
	for (INT i = 0; i < Faces.Num(); i++)
	{
		const FMeshFace& Face = Faces(i);
		for (INT c = 0; c < 3; c++)
			if (Face.iWedge[c] >= Wedges.Num())
				return FString::Printf(TEXT("face %i: wedge %i of %i"), i, Face.iWedge[c], Wedges.Num());
		if (Face.MaterialIndex >= F.NumMaterials)
			return FString::Printf(TEXT("face %i: material slot %i of %i"), i, Face.MaterialIndex, F.NumMaterials);
	}
	for (INT i = 0; i < Wedges.Num(); i++)
		if (Wedges(i).VertexIndex >= F.ModelVerts)
			return FString::Printf(TEXT("wedge %i: vertex %i of %i"), i, Wedges(i).VertexIndex, F.ModelVerts);
	// An empty table is accepted as absent; otherwise it needs one entry per face.
	if (F.FaceLevel->Num() && F.FaceLevel->Num() != Faces.Num())
		return FString::Printf(TEXT("%i face levels for %i faces"), F.FaceLevel->Num(), Faces.Num());
	const TArray<_WORD>& Collapse = *F.WedgeCollapse;
	if (Collapse.Num() && Collapse.Num() != Wedges.Num())
		return FString::Printf(TEXT("%i wedge collapses for %i wedges"), Collapse.Num(), Wedges.Num());
	for (INT i = 0; i < Collapse.Num(); i++)
		if (Collapse(i) >= Wedges.Num())
			return FString::Printf(TEXT("wedge %i collapses to wedge %i of %i"), i, Collapse(i), Wedges.Num());
	return FString();
	unguard;
}
