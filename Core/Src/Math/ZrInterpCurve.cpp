// Piecewise-linear interpolation curves.
#include "ZrInterpCurve.h"

INT FInterpCurve::AddPoint(FLOAT In, FLOAT Out)
{
	guard(FInterpCurve::AddPoint);
	INT i = 0;
	while (i < Points.Num() && Points(i).InVal < In)
		i++;
	Points.Insert(i);
	Points(i) = FInterpCurvePoint(In, Out);
	return i;
	unguard;
}

FLOAT FInterpCurve::Eval(FLOAT In) const
{
	guard(FInterpCurve::Eval);
	const INT Num = Points.Num();
	if (Num < 2 || In < Points(0).InVal || In > Points(Num - 1).InVal)
		return 0.f;
	// A NaN input lies in no curve's domain.
	if (In != In)
		return 0.f;

	for (INT i = 1; i < Num; i++)
	{
		const FInterpCurvePoint& Prev = Points(i - 1);
		const FInterpCurvePoint& Next = Points(i);
		if (Next.InVal < In)
			continue;

		// Two points with the same input: take the later one's output
		// rather than dividing by zero.
		const FLOAT Delta = Next.InVal - Prev.InVal;
		if (Delta == 0.f)
			return Next.OutVal;
		const FLOAT Alpha = (In - Prev.InVal) / Delta;
		if (Alpha != Alpha)
		{
			// Infinite or NaN inputs in the points (content data): never an
			// assertion.
			return In == Next.InVal ? Next.OutVal : 0.f;
		}
		check(Alpha >= 0 && Alpha <= 1);
		return Prev.OutVal + Alpha * (Next.OutVal - Prev.OutVal);
	}
	// Unreachable for sorted points (In is not above the last input); a NaN
	// last input ends here.
	return 0.f;
	unguard;
}
