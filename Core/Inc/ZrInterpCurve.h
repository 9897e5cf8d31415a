// Piecewise-linear interpolation curves.
#pragma once

#include "CoreTypes.h"
#include "ZrTemplate.h"

struct FInterpCurvePoint
{
	FLOAT InVal;
	FLOAT OutVal;

	FInterpCurvePoint() {}
	FInterpCurvePoint(FLOAT In, FLOAT Out) : InVal(In), OutVal(Out) {}

	bool operator==(const FInterpCurvePoint& Other) const { return InVal == Other.InVal && OutVal == Other.OutVal; }
};

// Points kept sorted by input value. The array is not initialised, so that
// the curve can live in zero-filled or default-filled object memory; a curve
// of its own (on the stack, in a plain record) is an FInterpCurveInit.
struct FInterpCurve
{
	TArrayNoInit<FInterpCurvePoint> Points;

	// Inserts the point before the first point whose input is greater than
	// or equal to In (so equal inputs end up newest first), or at the end.
	// Returns the new point's index.
	INT AddPoint(FLOAT In, FLOAT Out);
	void Reset() { Points.Empty(); }
	// The value at In: 0 outside the curve's inputs or with fewer than two
	// points, else linear between the two points around In.
	FLOAT Eval(FLOAT In) const;
};

struct FInterpCurveInit : public FInterpCurve
{
	FInterpCurveInit() { appMemzero(&Points, sizeof(Points)); }
};
