// Row-vector placement matrices of meshes: a rotator's frame (rows X, Y,
// Z), a translation, a scale. Mesh-to-world matrices compose them.
#pragma once

#include "Core.h"

inline FMatrix appMeshRotationMatrix(const FRotator& R)
{
	const FCoords F = GMath.UnitCoords / R;
	return FMatrix(FPlane(F.XAxis.X, F.XAxis.Y, F.XAxis.Z, 0.f), FPlane(F.YAxis.X, F.YAxis.Y, F.YAxis.Z, 0.f),
	               FPlane(F.ZAxis.X, F.ZAxis.Y, F.ZAxis.Z, 0.f), FPlane(0.f, 0.f, 0.f, 1.f));
}

inline FMatrix appMeshTranslationMatrix(const FVector& V)
{
	return FMatrix(FPlane(1, 0, 0, 0), FPlane(0, 1, 0, 0), FPlane(0, 0, 1, 0), FPlane(V.X, V.Y, V.Z, 1));
}

inline FMatrix appMeshScaleMatrix(const FVector& S)
{
	return FMatrix(FPlane(S.X, 0, 0, 0), FPlane(0, S.Y, 0, 0), FPlane(0, 0, S.Z, 0), FPlane(0, 0, 0, 1));
}
