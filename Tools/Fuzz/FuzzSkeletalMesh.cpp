// libFuzzer target over skeletal meshes, animation sets and vertex meshes:
// every input is written as a package file and loaded whole through the
// Engine classes (Serialize and PostLoad with their load checks, which
// generate levels for a mesh that stores none); each mesh that loads then
// rebuilds a level, splits rigid parts and works out its memory figures,
// each vertex mesh builds its sections, each animation set sorts and
// conforms. Nothing that passed the checks may read or write out of bounds.
// PackageDump's independent mesh reader reads the same bytes.
#include "Engine.h"
#include "FuzzSupport.h"
#include "PackageDump.h"

#include <stdint.h>

namespace
{
FFileManagerLinux GFuzzFiles;
ZrFuzz::FFuzzFile GFuzzFile;

void Exercise(USkeletalMesh& M)
{
	for (INT l = 0; l < M.LODModels.Num(); l++)
		M.LODFootprint(l, 0);
	M.MemFootprint(0);
	M.ValidateAuthenticationKey();
	M.MeshGetInstance(nullptr)->MatchRefBone(FName(TEXT("Weapon")));
	M.GenerateLodModel(1, 0.5f, 0.5f, 2, 1);
	M.ExtractRigidParts(1, 0, 8, 2);
	M.InsertLodModel(2, &M, 0.f, 0);
	TArray<INT> Map;
	if (M.DefaultAnimation)
		LinkAnimBonesToMesh(&M, M.DefaultAnimation, Map);
}

void Exercise(UMeshAnimation& A)
{
	A.MemFootprint();
	for (INT i = 0; i < A.AnimSeqs.Num(); i++)
		A.GetMovement(A.AnimSeqs(i).Name);
	A.SortSequencesByName();
	A.MoveSequenceByIndex(0, 1);
	A.AdjustMovement(A.AnimSeqs.Num() ? A.AnimSeqs(0).Name : NAME_None, FCoords(FVector(1, 2, 3)));
	A.ConformBones(&A, nullptr);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	ZrFuzz::StartObjects(GFuzzFiles, GFuzzFile, "zrfuzzskeletal", "FuzzSkeletal.qkx", &RegisterEngineClasses);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size > (1u << 24))
		return 0;
	const UBOOL Fatal = ZrFuzz::LoadPackageInput(
	    GFuzzFile, Data, Size,
	    [](UObject* Obj)
	    {
		    if (USkeletalMesh* M = Cast<USkeletalMesh>(Obj))
			    Exercise(*M);
		    else if (UMeshAnimation* A = Cast<UMeshAnimation>(Obj))
			    Exercise(*A);
		    else if (UVertMesh* V = Cast<UVertMesh>(Obj))
			    V->RenderPreProcess();
	    },
	    [&]
	    {
		    FPackageDump Dump;
		    Dump.PackageName = TEXT("FuzzSkeletal");
		    Dump.Read(Data, static_cast<INT>(Size));
		    FStringOutputDevice Text;
		    Dump.DumpMeshes(Data, static_cast<INT>(Size), Text);
	    });
	if (Fatal)
		abort();
	return 0;
}
