// The generated flag's shape: a grid of Columns x Rows points 40 units
// apart in X (columns) and Z (rows), waving in Y over its frames; the
// faces of column c (between points c and c + 1) use material slot 1 when
// c is 2, else slot 0. ContentBuilder builds the "Flag" vertex mesh from
// it; the drawn-frame tests predict where the flag shows from it.
#pragma once

#include "Core.h"

#include <cmath>

inline constexpr INT GFlagColumns = 5, GFlagRows = 3, GFlagFrames = 8;
inline constexpr INT GFlagSpacing = 40;

// The point of row R and column C in frame F, in mesh units.
inline void appFlagPoint(INT F, INT R, INT C, INT Out[3])
{
	const double Phase = 2.0 * 3.14159265358979323846 * (F / double(GFlagFrames) + C / double(GFlagColumns));
	Out[0] = C * GFlagSpacing;
	Out[1] = appRound(FLOAT(12.0 * std::sin(Phase) * C / (GFlagColumns - 1)));
	Out[2] = R * GFlagSpacing;
}

// The lean of column C's normals in frame F.
inline FLOAT appFlagLean(INT F, INT C)
{
	const double Phase = 2.0 * 3.14159265358979323846 * (F / double(GFlagFrames) + C / double(GFlagColumns));
	return FLOAT(std::cos(Phase) * 0.3);
}

// The material slot of the faces of column C.
inline INT appFlagColumnSlot(INT C)
{
	return C == 2 ? 1 : 0;
}
