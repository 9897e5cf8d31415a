// Coordinate frames of actors and brushes.
#include "ZrActor.h"
#include "ZrRotatorAxes.h"

namespace
{
// The rotation axes of a rotator.
struct FRotationAxes
{
	FVector X, Y, Z;

	explicit FRotationAxes(const FRotator& R) { appRotatorAxes(R, X, Y, Z); }
};

// The per-axis drawing scale of an actor.
FVector DrawScaleOf(const AActor& A)
{
	return FVector(A.DrawScale * A.DrawScale3D.X, A.DrawScale * A.DrawScale3D.Y, A.DrawScale * A.DrawScale3D.Z);
}
} // namespace

FCoords AActor::ToLocal() const
{
	return GMath.UnitCoords / Rotation / Location;
}

FCoords AActor::ToWorld() const
{
	return GMath.UnitCoords * Location * Rotation;
}

FMatrix AActor::LocalToWorld() const
{
	const FRotationAxes R(Rotation);
	const FVector S = DrawScaleOf(*this);
	const FVector SX = R.X * S.X, SY = R.Y * S.Y, SZ = R.Z * S.Z;
	const FVector T = Location - (SX * PrePivot.X + SY * PrePivot.Y + SZ * PrePivot.Z);
	FMatrix M;
	M.M[0][0] = SX.X, M.M[0][1] = SX.Y, M.M[0][2] = SX.Z, M.M[0][3] = 0.f;
	M.M[1][0] = SY.X, M.M[1][1] = SY.Y, M.M[1][2] = SY.Z, M.M[1][3] = 0.f;
	M.M[2][0] = SZ.X, M.M[2][1] = SZ.Y, M.M[2][2] = SZ.Z, M.M[2][3] = 0.f;
	M.M[3][0] = T.X, M.M[3][1] = T.Y, M.M[3][2] = T.Z, M.M[3][3] = 1.f;
	return M;
}

FMatrix AActor::WorldToLocal() const
{
	// P' = S^-1 R^-1 (P - Location) + PrePivot: column j of the rotation
	// part is axis j over its scale. No scale is tested for zero.
	const FRotationAxes R(Rotation);
	const FVector InvS((1.f / DrawScale3D.X) * (1.f / DrawScale), (1.f / DrawScale3D.Y) * (1.f / DrawScale),
	                   (1.f / DrawScale3D.Z) * (1.f / DrawScale));
	const FVector* Axes[3] = {&R.X, &R.Y, &R.Z};
	const FLOAT Inv[3] = {InvS.X, InvS.Y, InvS.Z};
	const FLOAT Pivot[3] = {PrePivot.X, PrePivot.Y, PrePivot.Z};
	FMatrix M;
	for (INT j = 0; j < 3; j++)
	{
		const FVector& A = *Axes[j];
		M.M[0][j] = A.X * Inv[j];
		M.M[1][j] = A.Y * Inv[j];
		M.M[2][j] = A.Z * Inv[j];
		M.M[3][j] = -(Location | A) * Inv[j] + Pivot[j];
	}
	M.M[0][3] = M.M[1][3] = M.M[2][3] = 0.f;
	M.M[3][3] = 1.f;
	return M;
}

FCoords ABrush::ToLocal() const
{
	return GMath.UnitCoords / -PrePivot / Rotation / Location;
}

FCoords ABrush::ToWorld() const
{
	return GMath.UnitCoords * Location * Rotation * -PrePivot;
}
