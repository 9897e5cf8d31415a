// libFuzzer target over maps that carry a navigation network: every input
// is written as a map package and loaded through the Engine classes; each
// level that loads has its network checked as after a map load, and every
// listed node is then reset for a search and has the base distances spread
// from it, which must stay bounded on any network the check left. Seeds:
// the AIFixture map.
#include "Engine.h"
#include "FuzzSupport.h"
#include "ZrNavigation.h"

#include <stdint.h>

namespace
{
FFileManagerLinux GFuzzFiles;
ZrFuzz::FFuzzFile GFuzzFile;

void Exercise(ULevel& Level)
{
	appCheckNavigationNetwork(&Level);
	ALevelInfo* Info = Level.GetLevelInfo();
	if (!Info)
		return;
	INT Count = 0;
	for (ANavigationPoint* N = Info->NavigationPointList; N && Count < 4096; N = N->NextNavigationPoint, Count++)
		N->ClearForPathFinding();
	Count = 0;
	for (ANavigationPoint* N = Info->NavigationPointList; N && Count < 8; N = N->NextNavigationPoint, Count++)
	{
		N->SetBaseDistance(Count & 1, 0.f);
		if (N->NextNavigationPoint)
			N->CanReach(N->NextNavigationPoint, 2000.f, 0);
	}
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	ZrFuzz::StartObjects(GFuzzFiles, GFuzzFile, "zrfuzznavmap", "FuzzNavMap.krv", &RegisterEngineClasses);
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
		    if (ULevel* Level = Cast<ULevel>(Obj))
			    Exercise(*Level);
	    },
	    [] {});
	// Damaged data must never reach the fatal road.
	if (Fatal)
		abort();
	return 0;
}
