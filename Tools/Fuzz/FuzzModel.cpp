// libFuzzer target over BSP model and polygon loading: every input is
// written as a package file and loaded whole through the Engine classes;
// each model that loads is then walked by the checks (points, lines, swept
// boxes, the fast check, regions, leaves, nearest vertices), which must
// hold on any model that passed its load checks. PackageDump's independent
// model reader reads the same bytes. Seeds: the BSP kit's fixture package.
#include "Engine.h"
#include "FuzzSupport.h"
#include "PackageDump.h"

#include <stdint.h>

namespace
{
FFileManagerLinux GFuzzFiles;
ZrFuzz::FFuzzFile GFuzzFile;

// Walks a loaded model with every check.
void Exercise(UModel& Model)
{
	static const FVector Points[] = {FVector(0, 0, 0), FVector(100, -50, 20), FVector(-600, 0, 0),
	                                 FVector(5000, 5000, 5000)};
	FCheckResult Hit;
	for (const FVector& A : Points)
	{
		Model.PointCheck(Hit, nullptr, A, FVector(0, 0, 0), 0);
		Model.PointCheck(Hit, nullptr, A, FVector(25, 25, 44), 0);
		Model.PointRegion(&Model, A);
		FVector Dest;
		INT Vertex;
		Model.FindNearestVertex(A, Dest, 100.f, Vertex);
		Model.BoxLeaves(FBox(A - FVector(30, 30, 30), A + FVector(30, 30, 30)));
		for (const FVector& B : Points)
		{
			Model.LineCheck(Hit, nullptr, B, A, FVector(0, 0, 0), 0, TRACE_WantMaterial);
			Model.LineCheck(Hit, nullptr, B, A, FVector(0, 0, 0), 0x10, 0);
			Model.LineCheck(Hit, nullptr, B, A, FVector(25, 25, 44), 0, 0);
			Model.FastLineCheck(B, A);
		}
	}
	Model.PrecomputeSphereFilter(FPlane(0, 0, 0, 100));
	TArray<INT> Nodes;
	FBox All(FVector(-1000, -1000, -1000), FVector(1000, 1000, 1000));
	FPlane Plane(1, 0, 0, 0);
	Model.ConvexVolumeMultiCheck(All, &Plane, 1, FVector(0, 0, -1), Nodes);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	ZrFuzz::StartObjects(GFuzzFiles, GFuzzFile, "zrfuzzmodel", "FuzzModel.krv", &RegisterEngineClasses);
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
		    if (UModel* Model = Cast<UModel>(Obj))
			    Exercise(*Model);
	    },
	    [&]
	    {
		    FPackageDump Dump;
		    Dump.PackageName = TEXT("FuzzModel");
		    Dump.Read(Data, static_cast<INT>(Size));
		    FStringOutputDevice Text;
		    Dump.DumpModels(Data, static_cast<INT>(Size), Text);
	    });
	if (Fatal)
		abort();
	return 0;
}
