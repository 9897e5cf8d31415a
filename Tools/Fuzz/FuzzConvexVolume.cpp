// libFuzzer target over convex-volume loading: every input is read as the
// volume's stored fields (faces, edges, box) by the volume's own loader;
// a volume that loads is then line-checked and boxed through a moved,
// turned and mirrored owner. No input may read out of bounds, allocate
// beyond what its bytes can hold, or end the process.
#include "Engine.h"
#include "FuzzSupport.h"

#include <stdint.h>

namespace
{
FFileManagerLinux GFuzzFiles;
ZrFuzz::FFuzzFile GFuzzFile;
UConvexVolume* GVolume = nullptr;
AActor* GOwner = nullptr;

void Exercise(UConvexVolume& Volume, AActor& Owner)
{
	static const FVector Points[] = {FVector(0, 0, 0), FVector(100, -50, 20), FVector(-600, 0, 0),
	                                 FVector(5000, 5000, 5000)};
	FCheckResult Hit;
	for (const FVector& A : Points)
		for (const FVector& B : Points)
		{
			Volume.LineCheck(Hit, &Owner, B, A, FVector(0, 0, 0), 0, 0);
			Volume.LineCheck(Hit, nullptr, B, A, FVector(0, 0, 0), 0, 0);
		}
	Volume.GetCollisionBoundingBox(&Owner);
	Volume.GetRenderBoundingBox(&Owner);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	ZrFuzz::StartObjects(GFuzzFiles, GFuzzFile, "zrfuzzconvex", "FuzzConvexVolume.bin", &RegisterEngineClasses);
	GVolume = static_cast<UConvexVolume*>(
	    UObject::StaticConstructObject(UConvexVolume::StaticClass(), UObject::GetTransientPackage()));
	GOwner = static_cast<AActor*>(UObject::StaticConstructObject(AActor::StaticClass(), UObject::GetTransientPackage()));
	GVolume->AddToRoot();
	GOwner->AddToRoot();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size > (1u << 24))
		return 0;
	const INT Fatal = appRunGuarded(
	    [&]
	    {
		    FBufferReader Ar(Data, static_cast<INT>(Size));
		    GVolume->SerializeShape(Ar);
		    if (Ar.IsError())
			    return;
		    // The owner's frame comes from the input's last bytes, when there
		    // are any: a move, a turn and a scale that may mirror.
		    const BYTE Last = Size ? Data[Size - 1] : 0;
		    GOwner->Location = FVector(FLOAT(Last) * 3.f, -FLOAT(Last), 10.f);
		    GOwner->Rotation = FRotator(Last * 97, Last * 251, Last * 13);
		    GOwner->DrawScale = 1.f + FLOAT(Last & 7);
		    GOwner->DrawScale3D = FVector((Last & 1) ? -1.f : 1.f, 1.f, (Last & 2) ? 0.5f : 2.f);
		    GOwner->PrePivot = FVector(0, 0, 0);
		    Exercise(*GVolume, *GOwner);
	    });
	if (Fatal)
		abort();
	return 0;
}
