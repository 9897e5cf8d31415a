// One frame's debug lines, boxes, circles and spheres (GTempLineBatcher),
// and the small helpers the engine object keeps beside it.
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

// The rigid-body layer's global data. There is no rigid-body world in this
// build yet: the data holds only its shutdown flag.
struct KGDataRecord
{
	UBOOL bShutdown = 0;
	// Set by the level's rigid-body step, cleared after the actor pass.
	UBOOL bSteppedThisTick = 0;
};
extern KGDataRecord* KGData;
// Frees KGData once its shutdown flag is set (no collision geometry exists
// here).
void KTermGameKarma();
