// One frame's debug lines, boxes, circles and spheres (GTempLineBatcher),
// and the lines that stay until script clears them; drawn once per level
// view through a line batcher.
#pragma once

#include "Core.h"

class FRenderInterface;

class FTempLineBatcher
{
public:
	// One-frame lines.
	TArray<FVector> LineStart;
	TArray<FVector> LineEnd;
	TArray<FColor> LineColor;
	// Lines that stay until script clears them.
	TArray<FVector> StayingLineStart;
	TArray<FVector> StayingLineEnd;
	TArray<FColor> StayingLineColor;
	TArray<FBox> Boxes;
	TArray<FColor> BoxColor;
	TArray<FVector> CircleBase;
	TArray<FVector> CircleX;
	TArray<FVector> CircleY;
	TArray<FColor> CircleColor;
	TArray<FLOAT> CircleRadius;
	TArray<INT> CircleSides;
	TArray<FVector> SphereCenter;
	TArray<FColor> SphereColor;
	TArray<FLOAT> SphereRadius;
	TArray<INT> SphereSides;

	FTempLineBatcher() {}

	// Each group holds at most MAX_ITEMS items; more are dropped with one
	// warning a frame (script asks for them, and a server never draws).
	enum
	{
		MAX_ITEMS = 65536
	};
	void AddLine(const FVector& Start, const FVector& End, FColor Color);
	void AddStayingLine(const FVector& Start, const FVector& End, FColor Color);
	void AddBox(const FBox& Box, FColor Color);
	void AddCircle(const FVector& Base, const FVector& X, const FVector& Y, FColor Color, FLOAT Radius, INT Sides);
	void AddSphere(const FVector& Center, FColor Color, FLOAT Radius, INT Sides);
	// Empties the three staying-line arrays.
	void ClearStayingLines();
	// Draws everything held, then empties all but the staying lines.
	void Render(FRenderInterface* RI, INT ZTest);
	// Empties every array but the staying lines (what a drawn frame does).
	void EmptyFrame();
	// Every item held, the staying lines included.
	INT NumItems() const;

private:
	UBOOL bWarned = 0;
	UBOOL Full(INT Count);
};

// The engine's one batcher; null until the engine's Init and after its
// Destroy.
extern FTempLineBatcher* GTempLineBatcher;

// The batcher debug drawing goes to, or null where nothing would ever draw
// it: a process without a client (a dedicated server, whose queues no view
// ever empties) queues nothing.
FTempLineBatcher* appDebugDrawQueue();

// The colours the level's queries draw in under SHOWLINECHECK (the line),
// SHOWEXTENTLINECHECK (the line and the box at its end) and SHOWPOINTCHECK.
inline FColor appLineCheckColor()
{
	return FColor(0, 255, 255);
}
inline FColor appExtentCheckColor()
{
	return FColor(255, 255, 0);
}
inline FColor appPointCheckColor()
{
	return FColor(255, 0, 255);
}
