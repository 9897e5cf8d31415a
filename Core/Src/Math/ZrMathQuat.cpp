// Quaternions.
#include "ZrMathQuat.h"

#include <cmath>

// Converts rotation quaternions to and from coordinate axes, builds them from two directions or
// from an axis and an angle, rotates vectors with them and blends between two. The conversions
// undo each other, up to sign, for unit quaternions; they and the vector rotation rely on unit
// length without checking it. Both interpolations take their weights from SlerpWeights and differ
// in the threshold and in whether the result is normalized.
FCoords FQuaternionCoords(const FQuat& Q)
{
	FCoords C(E_NoInit);
	FQuatToFCoordsFast(Q, FVector(0.f, 0.f, 0.f), C);
	return C;
}

// Q must have unit length, or the axes come out distorted. A quarter turn about Z, (0, 0, 0.7071,
// 0.7071), has Z2 = ZW = 0.5 and gives the X axis (0, -1, 0) and the Y axis (1, 0, 0).
void FQuatToFCoordsFast(const FQuat& Q, const FVector& Position, FCoords& Out)
{
	const FLOAT X2 = Q.X * Q.X, Y2 = Q.Y * Q.Y, Z2 = Q.Z * Q.Z;
	const FLOAT XY = Q.X * Q.Y, XZ = Q.X * Q.Z, YZ = Q.Y * Q.Z;
	const FLOAT XW = Q.X * Q.W, YW = Q.Y * Q.W, ZW = Q.Z * Q.W;
	Out.Origin = Position;
	Out.XAxis = FVector(1.f - 2.f * (Y2 + Z2), 2.f * (XY - ZW), 2.f * (XZ + YW));
	Out.YAxis = FVector(2.f * (XY + ZW), 1.f - 2.f * (X2 + Z2), 2.f * (YZ - XW));
	Out.ZAxis = FVector(2.f * (XZ - YW), 2.f * (YZ + XW), 1.f - 2.f * (X2 + Y2));
}

FQuat FCoordsQuaternion(const FCoords& C)
{
	guard(FCoordsQuaternion);
	// M[i][j] is component j of axis i.
	const FLOAT M[3][3] = {
	    {C.XAxis.X, C.XAxis.Y, C.XAxis.Z},
	    {C.YAxis.X, C.YAxis.Y, C.YAxis.Z},
	    {C.ZAxis.X, C.ZAxis.Y, C.ZAxis.Z},
	};
	FQuat Q(E_NoInit);
	// For unit, orthogonal axes this sum is 4 * W * W, so S is 2 * W and R is 4 * W. A half turn
	// has W = 0 and leaves nothing to divide by, so the diagonal then picks the component to solve
	// first. About X the diagonal is 1, -1, -1: the sum is 0, S is 2 and Q.X is 1.
	const FLOAT Trace = M[0][0] + M[1][1] + M[2][2] + 1.f;
	if (Trace > 0.f)
	{
		const FLOAT S = appSqrt(Trace);
		const FLOAT R = 2.f * S;
		Q.W = S / 2.f;
		Q.X = (M[2][1] - M[1][2]) / R;
		Q.Y = (M[0][2] - M[2][0]) / R;
		Q.Z = (M[1][0] - M[0][1]) / R;
	}
	else if (M[0][0] > M[1][1] && M[0][0] > M[2][2])
	{
		const FLOAT S = appSqrt(1.f + M[0][0] - M[1][1] - M[2][2]);
		const FLOAT R = 2.f * S;
		Q.X = S / 2.f;
		Q.Y = (M[0][1] + M[1][0]) / R;
		Q.Z = (M[0][2] + M[2][0]) / R;
		Q.W = (M[2][1] - M[1][2]) / R;
	}
	else if (M[1][1] > M[2][2])
	{
		const FLOAT S = appSqrt(1.f + M[1][1] - M[0][0] - M[2][2]);
		const FLOAT R = 2.f * S;
		Q.Y = S / 2.f;
		Q.X = (M[0][1] + M[1][0]) / R;
		Q.Z = (M[1][2] + M[2][1]) / R;
		Q.W = (M[0][2] - M[2][0]) / R;
	}
	else
	{
		const FLOAT S = appSqrt(1.f + M[2][2] - M[0][0] - M[1][1]);
		const FLOAT R = 2.f * S;
		Q.Z = S / 2.f;
		Q.X = (M[0][2] + M[2][0]) / R;
		Q.Y = (M[1][2] + M[2][1]) / R;
		Q.W = (M[1][0] - M[0][1]) / R;
	}
	return Q;
	unguard;
}

FQuat FQuatFindBetween(const FVector& From, const FVector& To)
{
	guard(FQuatFindBetween);
	const FVector Cross = From ^ To;
	const FLOAT CrossSize = Cross.Size();
	if (DOUBLE(CrossSize) < 0.0001)
		return FQuat(0.f, 0.f, 0.f, 1.f);

	// For unit inputs the cross product's size is the sine, which is the same for 60 and 120
	// degrees. The sign of the dot product decides: 0.866 with a dot product of -0.5 becomes 180 -
	// 60 = 120 degrees.
	FLOAT Angle = appAsin(CrossSize);
	if ((From | To) < 0.f)
		Angle = static_cast<FLOAT>(PI - DOUBLE(Angle));
	const FLOAT Half = Angle * 0.5f;
	const FLOAT S = appSin(Half);
	const FLOAT C = appCos(Half);
	const FLOAT RSize = 1.f / CrossSize;
	return FQuat(S * Cross.X * RSize, S * Cross.Y * RSize, S * Cross.Z * RSize, C);
	unguard;
}

FQuat FQuatFromAxisAndAngle(const FVector& Axis, FLOAT Angle)
{
	guard(FQuatFromAxisAndAngle);
	const FLOAT Half = Angle * 0.5f;
	const FLOAT S = appSin(Half);
	const FLOAT C = appCos(Half);
	const FVector N = Axis.SafeNormal();
	return FQuat(S * N.X, S * N.Y, S * N.Z, C);
	unguard;
}

FVector FQuatRotateVector(const FQuat& Q, const FVector& V)
{
	// The conjugate is the inverse only for a unit Q; a Q of length 2 would make the vector four
	// times longer.
	const FQuat R = Q * FQuat(V.X, V.Y, V.Z, 0.f) * Q.Conjugate();
	return FVector(R.X, R.Y, R.Z);
}

// The two weights of an interpolation; Threshold chooses between the
// spherical and the linear weights.
static void SlerpWeights(const FQuat& Q1, const FQuat& Q2, FLOAT Alpha, FLOAT Threshold, FLOAT& S0, FLOAT& S1)
{
	const FLOAT Cosom = Q1 | Q2;
	const FLOAT AbsCosom = appFabs(Cosom);
	if (AbsCosom < Threshold)
	{
		// Below the threshold Omega stays clear of zero, so its sine can be divided by. A dot
		// product of -0.5 at Alpha 0.5 gives 60 degrees and weights of 0.577 and, after the sign
		// change, -0.577.
		const FLOAT Omega = appAcos(AbsCosom);
		const FLOAT InvSin = 1.f / appSin(Omega);
		S0 = appSin((1.f - Alpha) * Omega) * InvSin;
		S1 = appSin(Alpha * Omega) * InvSin;
	}
	else
	{
		S0 = 1.f - Alpha;
		S1 = Alpha;
	}
	// Follow the shorter arc.
	if (Cosom < 0.f)
		S1 = -S1;
}

FQuat SlerpQuat(const FQuat& Q1, const FQuat& Q2, FLOAT Alpha)
{
	guard(SlerpQuat);
	FLOAT S0, S1;
	SlerpWeights(Q1, Q2, Alpha, 0.9999f, S0, S1);
	return FQuat(S0 * Q1.X + S1 * Q2.X, S0 * Q1.Y + S1 * Q2.Y, S0 * Q1.Z + S1 * Q2.Z, S0 * Q1.W + S1 * Q2.W);
	unguard;
}

void FastSlerpNormQuat(const FQuat* Q1, const FQuat* Q2, FLOAT Alpha, FQuat* Result)
{
	guard(FastSlerpNormQuat);
	FLOAT S0, S1;
	SlerpWeights(*Q1, *Q2, Alpha, 0.55f, S0, S1);
	FQuat R(S0 * Q1->X + S1 * Q2->X, S0 * Q1->Y + S1 * Q2->Y, S0 * Q1->Z + S1 * Q2->Z, S0 * Q1->W + S1 * Q2->W);
	const FLOAT SquareSum = R.SizeSquared();
	// Linear weights cut the chord: at a dot product of 0.55 the halfway result is only about 0.88
	// long, hence the division. Working in R until the end lets Result point at either input.
	if (SquareSum >= 0.00001f)
	{
		const FLOAT Size = appSqrt(SquareSum);
		R = FQuat(R.X / Size, R.Y / Size, R.Z / Size, R.W / Size);
	}
	else
		R = FQuat(0.f, 0.f, 0.f, 1.f);
	*Result = R;
	unguard;
}
