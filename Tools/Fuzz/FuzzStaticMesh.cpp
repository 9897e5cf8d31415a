// libFuzzer target over static-mesh loading: every input is written as a
// package file and loaded whole through the Engine classes (Serialize with
// the check of loaded render data, PostLoad with its conversions and
// builds); each mesh that loads then answers a line, a box and a point
// check and its bounds. PackageDump's independent mesh reader reads the
// same bytes.
#include "Engine.h"
#include "FuzzSupport.h"
#include "PackageDump.h"

#include <stdint.h>

namespace
{
FFileManagerLinux GFuzzFiles;
ZrFuzz::FFuzzFile GFuzzFile;

void Exercise(UStaticMesh& M)
{
	FCheckResult Hit;
	M.LineCheck(Hit, nullptr, FVector(-500, 3, 5), FVector(500, 3, 5), FVector(0, 0, 0), 0, 0);
	M.LineCheck(Hit, nullptr, FVector(3, -500, 5), FVector(3, 500, 5), FVector(8, 8, 8), 0, 0);
	M.LineCheck(Hit, nullptr, FVector(3, 5, -500), FVector(3, 5, 500), FVector(0, 0, 0), 0, TRACE_ShadowCasters);
	M.PointCheck(Hit, nullptr, FVector(0, 0, 0), FVector(16, 16, 16), 0);
	M.GetCollisionBoundingBox(nullptr);
	M.ValidateAuthenticationKey();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	ZrFuzz::StartObjects(GFuzzFiles, GFuzzFile, "zrfuzzstaticmesh", "FuzzStaticMesh.qsx", &RegisterEngineClasses);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size > (1u << 24))
		return 0;
	GFuzzFile.Write(Data, Size);
	const INT Fatal = appRunGuarded(
	    [&]
	    {
		    if (UObject* Pkg = UObject::LoadPackage(nullptr, GFuzzFile.WidePath, LF_Quiet | LF_NoWarning))
			    for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
			    {
				    UObject* Obj = UObject::GetIndexedObject(i);
				    if (Obj && Obj->IsIn(Pkg))
					    if (UStaticMesh* M = Cast<UStaticMesh>(Obj))
						    Exercise(*M);
			    }
		    ZrFuzz::PurgeLoadedObjects();
		    FPackageDump Dump;
		    Dump.PackageName = TEXT("FuzzStaticMesh");
		    Dump.Read(Data, static_cast<INT>(Size));
		    FStringOutputDevice Text;
		    Dump.DumpStaticMeshes(Data, static_cast<INT>(Size), Text);
	    });
	if (Fatal)
		abort();
	return 0;
}
