// The debug line store.
#include "Engine.h"
#include "ZrTempLineBatcher.h"

// Empties the arrays of the stored lines, boxes, circles and spheres in one call, so arrays that
// describe the same shape stay equal in length.
FTempLineBatcher* GTempLineBatcher = nullptr;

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
