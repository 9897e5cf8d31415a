// Small math helpers shared by the collision and BSP sources.
#pragma once

#include "Core.h"

#include <cmath>
#include <utility>

namespace ZrBsp
{
template <typename T> inline T Clamp(T X, T Lo, T Hi)
{
	return X < Lo ? Lo : X < Hi ? X : Hi;
}
template <typename T> inline T Min(T A, T B)
{
	return A <= B ? A : B;
}
template <typename T> inline T Max(T A, T B)
{
	return A >= B ? A : B;
}
inline bool IsFinite(FLOAT F)
{
	return std::isfinite(F);
}
inline bool IsFinite(const FVector& V)
{
	return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z);
}
// V made unit length, or zero when its squared length is below 1e-8.
inline FVector SafeUnit(const FVector& V)
{
	const FLOAT SizeSq = V.SizeSquared();
	if (!(SizeSq >= 1e-8f))
		return FVector(0, 0, 0);
	return V * (1.f / appSqrt(SizeSq));
}
// The matrix that carries normals for a row-vector transform M: the
// transpose of the inverse of its 3x3 part, times the determinant.
inline FMatrix TransposeAdjoint(const FMatrix& M)
{
	FMatrix TA;
	const auto& A = M.M;
	TA.M[0][0] = A[1][1] * A[2][2] - A[1][2] * A[2][1];
	TA.M[0][1] = A[1][2] * A[2][0] - A[1][0] * A[2][2];
	TA.M[0][2] = A[1][0] * A[2][1] - A[1][1] * A[2][0];
	TA.M[1][0] = A[2][1] * A[0][2] - A[2][2] * A[0][1];
	TA.M[1][1] = A[2][2] * A[0][0] - A[2][0] * A[0][2];
	TA.M[1][2] = A[2][0] * A[0][1] - A[2][1] * A[0][0];
	TA.M[2][0] = A[0][1] * A[1][2] - A[0][2] * A[1][1];
	TA.M[2][1] = A[0][2] * A[1][0] - A[0][0] * A[1][2];
	TA.M[2][2] = A[0][0] * A[1][1] - A[0][1] * A[1][0];
	TA.M[3][3] = 1.f;
	return TA;
}

// Carries planes of a primitive's local space into world space through its
// local-to-world matrix (none: planes stay as they are).
struct FWorldXform
{
	const FMatrix* M;
	FMatrix TA;
	FLOAT Det;

	explicit FWorldXform(const FMatrix* InM) : M(InM), TA(FMatrix::Identity), Det(1.f)
	{
		if (M)
		{
			TA = ZrBsp::TransposeAdjoint(*M);
			Det = M->Determinant();
		}
	}
	FPlane Plane(const FPlane& P) const
	{
		if (!M)
			return P;
		FVector N = SafeUnit(TA.TransformNormal(P));
		if (Det < 0.f)
			N = -N;
		const FVector Pt = M->TransformFVector(static_cast<const FVector&>(P) * P.W);
		return FPlane(N, Pt | N);
	}
};
} // namespace ZrBsp
