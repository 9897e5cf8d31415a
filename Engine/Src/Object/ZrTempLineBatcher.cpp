// The debug line store and its neighbours.
#include "Engine.h"
#include "ZrTempLineBatcher.h"

FTempLineBatcher* GTempLineBatcher = nullptr;
KGDataRecord* KGData = nullptr;

void FTempLineBatcher::EmptyFrame()
{
	guard(FTempLineBatcher::EmptyFrame);
	LineStart.Empty();
	LineEnd.Empty();
	LineColor.Empty();
	Boxes.Empty();
	BoxColor.Empty();
	CircleCenter.Empty();
	CircleX.Empty();
	CircleY.Empty();
	CircleColor.Empty();
	CircleRadius.Empty();
	CircleSides.Empty();
	SphereCenter.Empty();
	SphereColor.Empty();
	SphereRadius.Empty();
	SphereDivisions.Empty();
	unguard;
}

void KTermGameKarma()
{
	guard(KTermGameKarma);
	if (KGData && KGData->bShutdown)
	{
		delete KGData;
		KGData = nullptr;
	}
	unguard;
}
