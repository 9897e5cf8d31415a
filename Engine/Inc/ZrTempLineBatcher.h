// One frame's debug lines, boxes, circles and spheres (GTempLineBatcher).
#pragma once

#include "Core.h"

class FTempLineBatcher
{
public:
	// One-frame lines.
	TArray<FVector> LineStart;
	TArray<FVector> LineEnd;
	TArray<FColor> LineColor;
	// Lines that stay until script clears them.
	TArray<FVector> StaticLineStart;
	TArray<FVector> StaticLineEnd;
	TArray<FColor> StaticLineColor;
	TArray<FBox> Boxes;
	TArray<FColor> BoxColor;
	TArray<FVector> CircleCenter;
	TArray<FVector> CircleX;
	TArray<FVector> CircleY;
	TArray<FColor> CircleColor;
	TArray<FLOAT> CircleRadius;
	TArray<INT> CircleSides;
	TArray<FVector> SphereCenter;
	TArray<FColor> SphereColor;
	TArray<FLOAT> SphereRadius;
	TArray<INT> SphereDivisions;

	FTempLineBatcher() {}
	// Empties every array but the staying lines (what a drawn frame does).
	void EmptyFrame();
};

// The engine's one batcher; null until the engine's Init and after its
// Destroy.
extern FTempLineBatcher* GTempLineBatcher;
