// Vector and coordinate math: the value types of the engine's geometry and
// the global table object GMath.
//
// Conventions bound by every piece of code that does geometry:
// - transforming a point P into a coordinate system C gives
//   ((P - C.Origin)|C.XAxis, (P - C.Origin)|C.YAxis, (P - C.Origin)|C.ZAxis);
//   a direction V gives (V|C.XAxis, V|C.YAxis, V|C.ZAxis);
// - rotator angles are 65536 units a turn; sine and cosine come from a
//   16384-entry table indexed by the angle shifted right by 2;
// - matrices multiply row vectors, the translation is in the last row;
// - square roots come from a fixed software reciprocal-square-root
//   estimate refined by two Newton-Raphson steps, so results are the same
//   on every processor (the build has no FMA contraction and no fast math).
#pragma once

#include "CoreTypes.h"
#include "ZrFloat.h"

#include <bit>
#include <cmath>
#include <limits>

#define PI (3.1415926535897932)
#define SMALL_NUMBER (1.e-8)
#define KINDA_SMALL_NUMBER (1.e-4)

// Slack added on every side of a box before a hit point counts as inside.
#define BOX_SIDE_THRESHOLD (0.1f)

struct FVector;
struct FPlane;
struct FRotator;
struct FCoords;
struct FScale;
struct FMatrix;
struct FBox;
struct FSphere;
struct FGlobalMath;

/*-----------------------------------------------------------------------------
    Square root.
-----------------------------------------------------------------------------*/

namespace ZrMathDetail
{
// Reciprocal square roots of the middle of each of 256 intervals: index
// bit 7 is the parity of the unbiased exponent (odd exponents use the
// doubled mantissa), bits 0-6 the top seven bits of the mantissa. Computed
// by the compiler with plain double arithmetic, so the table is the same
// everywhere.
struct FRSqrtSeedTable
{
	FLOAT Entry[256];
	constexpr FRSqrtSeedTable() : Entry()
	{
		for (INT i = 0; i < 256; i++)
		{
			const DOUBLE Mantissa = 1.0 + ((i & 127) + 0.5) / 128.0;
			const DOUBLE V = (i & 128) ? 2.0 * Mantissa : Mantissa;
			DOUBLE Y = 0.5;
			for (INT Step = 0; Step < 40; Step++)
				Y = Y * (1.5 - 0.5 * V * Y * Y);
			Entry[i] = static_cast<FLOAT>(Y);
		}
	}
};
inline constexpr FRSqrtSeedTable GRSqrtSeed{};

// First estimate of 1/sqrt(X) for a positive, finite, normal X, good to
// about 9 bits.
inline FLOAT RSqrtEstimate(FLOAT X)
{
	const DWORD Bits = std::bit_cast<DWORD>(X);
	const INT Exponent = INT((Bits >> 23) & 0xff) - 127;
	const INT Parity = Exponent & 1;
	const DWORD Index = (DWORD(Parity) << 7) | ((Bits >> 16) & 0x7f);
	const INT Shift = -((Exponent - Parity) / 2);
	const DWORD Seed = std::bit_cast<DWORD>(GRSqrtSeed.Entry[Index]);
	return std::bit_cast<FLOAT>(DWORD(INT(Seed) + Shift * (1 << 23)));
}
} // namespace ZrMathDetail

// 1/sqrt(X): the fixed estimate refined by two Newton-Raphson steps.
// 0 gives +infinity, +infinity gives 0, negative values and NaN give NaN.
inline FLOAT appInvSqrt(FLOAT X)
{
	if (!(X > 0.f))
		return X == 0.f ? std::numeric_limits<FLOAT>::infinity() : std::numeric_limits<FLOAT>::quiet_NaN();
	if (X == std::numeric_limits<FLOAT>::infinity())
		return 0.f;
	FLOAT Scale = 1.f;
	if (X < std::numeric_limits<FLOAT>::min())
	{
		// Denormals: scale into the normal range first.
		X *= 16777216.f; // 2^24
		Scale = 4096.f;  // 2^12
	}
	FLOAT Y = ZrMathDetail::RSqrtEstimate(X);
	Y = Y * (1.5f - 0.5f * X * Y * Y);
	Y = Y * (1.5f - 0.5f * X * Y * Y);
	return Y * Scale;
}

// The program's square root: X times its refined reciprocal square root.
// The square root of 0 is 0 and of +infinity is +infinity.
inline FLOAT appSqrt(FLOAT X)
{
	if (!(X > 0.f))
		return X == 0.f ? 0.f : std::numeric_limits<FLOAT>::quiet_NaN();
	if (X == std::numeric_limits<FLOAT>::infinity())
		return X;
	if (X < std::numeric_limits<FLOAT>::min())
	{
		const FLOAT Scaled = X * 16777216.f;
		FLOAT Y = ZrMathDetail::RSqrtEstimate(Scaled);
		Y = Y * (1.5f - 0.5f * Scaled * Y * Y);
		Y = Y * (1.5f - 0.5f * Scaled * Y * Y);
		return Scaled * Y * (1.f / 4096.f);
	}
	FLOAT Y = ZrMathDetail::RSqrtEstimate(X);
	Y = Y * (1.5f - 0.5f * X * Y * Y);
	Y = Y * (1.5f - 0.5f * X * Y * Y);
	return X * Y;
}

// Single-precision results of the C library's double-precision functions.
inline FLOAT appAtan2(FLOAT Y, FLOAT X)
{
	return static_cast<FLOAT>(std::atan2(DOUBLE(Y), DOUBLE(X)));
}
inline FLOAT appSin(FLOAT A)
{
	return static_cast<FLOAT>(std::sin(DOUBLE(A)));
}
inline FLOAT appCos(FLOAT A)
{
	return static_cast<FLOAT>(std::cos(DOUBLE(A)));
}
inline FLOAT appAcos(FLOAT A)
{
	return static_cast<FLOAT>(std::acos(DOUBLE(A)));
}
inline FLOAT appAsin(FLOAT A)
{
	return static_cast<FLOAT>(std::asin(DOUBLE(A)));
}
inline FLOAT appFabs(FLOAT A)
{
	return std::fabs(A);
}
inline FLOAT appSquare(FLOAT A)
{
	return A * A;
}
// Neither NaN nor infinite.
inline UBOOL appIsFinite(FLOAT A)
{
	return std::isfinite(A);
}
namespace ZrMathDetail
{
inline FLOAT FMin(FLOAT A, FLOAT B)
{
	return A <= B ? A : B;
}
inline FLOAT FMax(FLOAT A, FLOAT B)
{
	return A >= B ? A : B;
}
inline FLOAT FClamp(FLOAT X, FLOAT Lo, FLOAT Hi)
{
	return X < Lo ? Lo : X < Hi ? X : Hi;
}
} // namespace ZrMathDetail

/*-----------------------------------------------------------------------------
    FVector.
-----------------------------------------------------------------------------*/

struct FVector
{
	FLOAT X, Y, Z;

	constexpr FVector() : X(0), Y(0), Z(0) {}
	explicit FVector(ENoInit) {}
	constexpr FVector(FLOAT InX, FLOAT InY, FLOAT InZ) : X(InX), Y(InY), Z(InZ) {}

	// Cross product.
	FVector operator^(const FVector& V) const
	{
		return FVector(Y * V.Z - Z * V.Y, Z * V.X - X * V.Z, X * V.Y - Y * V.X);
	}
	// Dot product.
	FLOAT operator|(const FVector& V) const { return X * V.X + Y * V.Y + Z * V.Z; }

	FVector operator+(const FVector& V) const { return FVector(X + V.X, Y + V.Y, Z + V.Z); }
	FVector operator-(const FVector& V) const { return FVector(X - V.X, Y - V.Y, Z - V.Z); }
	FVector operator*(FLOAT Scale) const { return FVector(X * Scale, Y * Scale, Z * Scale); }
	// Division takes one reciprocal and three multiplications.
	FVector operator/(FLOAT Scale) const
	{
		const FLOAT RScale = 1.f / Scale;
		return FVector(X * RScale, Y * RScale, Z * RScale);
	}
	FVector operator*(const FVector& V) const { return FVector(X * V.X, Y * V.Y, Z * V.Z); }
	FVector operator/(const FVector& V) const { return FVector(X / V.X, Y / V.Y, Z / V.Z); }
	FVector operator-() const { return FVector(-X, -Y, -Z); }

	bool operator==(const FVector& V) const { return X == V.X && Y == V.Y && Z == V.Z; }
	bool operator!=(const FVector& V) const { return X != V.X || Y != V.Y || Z != V.Z; }

	FVector& operator+=(const FVector& V)
	{
		X += V.X;
		Y += V.Y;
		Z += V.Z;
		return *this;
	}
	FVector& operator-=(const FVector& V)
	{
		X -= V.X;
		Y -= V.Y;
		Z -= V.Z;
		return *this;
	}
	FVector& operator*=(FLOAT Scale)
	{
		X *= Scale;
		Y *= Scale;
		Z *= Scale;
		return *this;
	}
	FVector& operator/=(FLOAT V)
	{
		const FLOAT RV = 1.f / V;
		X *= RV;
		Y *= RV;
		Z *= RV;
		return *this;
	}
	FVector& operator*=(const FVector& V)
	{
		X *= V.X;
		Y *= V.Y;
		Z *= V.Z;
		return *this;
	}
	FVector& operator/=(const FVector& V)
	{
		X /= V.X;
		Y /= V.Y;
		Z /= V.Z;
		return *this;
	}

	FLOAT& operator[](INT i)
	{
		// clang-format off
		check(i>-1);
		check(i<3);
		// clang-format on
		return (&X)[i];
	}
	const FLOAT& operator[](INT i) const
	{
		// clang-format off
		check(i>-1);
		check(i<3);
		// clang-format on
		return (&X)[i];
	}

	FLOAT Size() const { return appSqrt(X * X + Y * Y + Z * Z); }
	FLOAT SizeSquared() const { return X * X + Y * Y + Z * Z; }
	FLOAT Size2D() const { return appSqrt(X * X + Y * Y); }
	FLOAT SizeSquared2D() const { return X * X + Y * Y; }
	UBOOL IsNearlyZero() const
	{
		return appFabs(X) < KINDA_SMALL_NUMBER && appFabs(Y) < KINDA_SMALL_NUMBER && appFabs(Z) < KINDA_SMALL_NUMBER;
	}
	UBOOL IsZero() const { return X == 0.f && Y == 0.f && Z == 0.f; }

	// Scales to unit length; a vector shorter than the guard (squared length
	// below 1e-8) is left alone and 0 is returned.
	UBOOL Normalize()
	{
		const FLOAT SquareSum = X * X + Y * Y + Z * Z;
		if (SquareSum >= SMALL_NUMBER)
		{
			const FLOAT Scale = 1.f / appSqrt(SquareSum);
			X *= Scale;
			Y *= Scale;
			Z *= Scale;
			return 1;
		}
		return 0;
	}
	// The guarded normal: the zero vector when the squared length is below
	// 1e-8, else the vector times the reciprocal of its length.
	FVector SafeNormal() const
	{
		const FLOAT SquareSum = X * X + Y * Y + Z * Z;
		if (SquareSum < SMALL_NUMBER)
			return FVector(0.f, 0.f, 0.f);
		const FLOAT Scale = 1.f / appSqrt(SquareSum);
		return FVector(X * Scale, Y * Scale, Z * Scale);
	}
	FVector UnsafeNormal() const
	{
		const FLOAT Scale = 1.f / appSqrt(X * X + Y * Y + Z * Z);
		return FVector(X * Scale, Y * Scale, Z * Scale);
	}
	// Reflection in the plane through the origin whose normal is N.
	FVector MirrorByVector(const FVector& MirrorNormal) const
	{
		const FVector N = MirrorNormal.SafeNormal();
		const FLOAT D = N.X * X + N.Y * Y + N.Z * Z;
		return FVector(X - (2.f * N.X) * D, Y - (2.f * N.Y) * D, Z - (2.f * N.Z) * D);
	}
	FVector Projection() const
	{
		const FLOAT RZ = 1.f / Z;
		return FVector(X * RZ, Y * RZ, 1);
	}
	FVector GridSnap(const FVector& Grid) const;
	FVector BoundToCube(FLOAT Radius) const
	{
		return FVector(ZrMathDetail::FClamp(X, -Radius, Radius), ZrMathDetail::FClamp(Y, -Radius, Radius),
		               ZrMathDetail::FClamp(Z, -Radius, Radius));
	}

	inline FVector TransformVectorBy(const FCoords& Coords) const;
	inline FVector TransformPointBy(const FCoords& Coords) const;

	FRotator Rotation() const;
	void FindBestAxisVectors(FVector& Axis1, FVector& Axis2) const;
};

inline FVector operator*(FLOAT Scale, const FVector& V)
{
	return FVector(V.X * Scale, V.Y * Scale, V.Z * Scale);
}

// Distances and angles of two points.
// Every component neither NaN nor infinite.
inline UBOOL appIsFinite(const FVector& V)
{
	return appIsFinite(V.X) && appIsFinite(V.Y) && appIsFinite(V.Z);
}
inline FLOAT FDist(const FVector& V1, const FVector& V2)
{
	return appSqrt(appSquare(V2.X - V1.X) + appSquare(V2.Y - V1.Y) + appSquare(V2.Z - V1.Z));
}
inline FLOAT FDistSquared(const FVector& V1, const FVector& V2)
{
	return appSquare(V2.X - V1.X) + appSquare(V2.Y - V1.Y) + appSquare(V2.Z - V1.Z);
}
inline UBOOL FPointsAreSame(const FVector& P, const FVector& Q)
{
	return appFabs(P.X - Q.X) < 0.002f && appFabs(P.Y - Q.Y) < 0.002f && appFabs(P.Z - Q.Z) < 0.002f;
}

/*-----------------------------------------------------------------------------
    FPlane: a normal and a distance, or a 4-component vector.
-----------------------------------------------------------------------------*/

struct FPlane : public FVector
{
	FLOAT W;

	constexpr FPlane() : FVector(), W(0) {}
	explicit FPlane(ENoInit) : FVector(E_NoInit) {}
	constexpr FPlane(FLOAT InX, FLOAT InY, FLOAT InZ, FLOAT InW) : FVector(InX, InY, InZ), W(InW) {}
	constexpr FPlane(const FVector& V, FLOAT InW) : FVector(V), W(InW) {}
	// The plane through Base with normal Normal.
	FPlane(const FVector& Base, const FVector& Normal) : FVector(Normal), W(Base | Normal) {}
	// The plane through three points (counter-clockwise seen from the front).
	FPlane(const FVector& A, const FVector& B, const FVector& C)
	    : FVector(((B - A) ^ (C - A)).SafeNormal()), W(A | static_cast<const FVector&>(*this))
	{
	}

	// Signed distance of a point from the plane.
	FLOAT PlaneDot(const FVector& P) const { return X * P.X + Y * P.Y + Z * P.Z - W; }
	FPlane Flip() const { return FPlane(-X, -Y, -Z, -W); }

	bool operator==(const FPlane& V) const { return X == V.X && Y == V.Y && Z == V.Z && W == V.W; }
	bool operator!=(const FPlane& V) const { return X != V.X || Y != V.Y || Z != V.Z || W != V.W; }
	FLOAT operator|(const FPlane& V) const { return X * V.X + Y * V.Y + Z * V.Z + W * V.W; }
	FPlane operator+(const FPlane& V) const { return FPlane(X + V.X, Y + V.Y, Z + V.Z, W + V.W); }
	FPlane operator-(const FPlane& V) const { return FPlane(X - V.X, Y - V.Y, Z - V.Z, W - V.W); }
	FPlane operator*(FLOAT Scale) const { return FPlane(X * Scale, Y * Scale, Z * Scale, W * Scale); }
	FPlane operator*(const FPlane& V) const { return FPlane(X * V.X, Y * V.Y, Z * V.Z, W * V.W); }

	FLOAT& Component(INT i)
	{
		// clang-format off
		check(i>-1);
		check(i<4);
		// clang-format on
		return (&X)[i];
	}
	FLOAT Component(INT i) const
	{
		// clang-format off
		check(i>-1);
		check(i<4);
		// clang-format on
		return (&X)[i];
	}

	FPlane TransformPlaneByOrtho(const FCoords& Coords) const;
};

/*-----------------------------------------------------------------------------
    FSphere: centre and radius.
-----------------------------------------------------------------------------*/

struct FSphere : public FPlane
{
	constexpr FSphere() : FPlane() {}
	explicit FSphere(ENoInit) : FPlane(E_NoInit) {}
	constexpr FSphere(INT) : FPlane(0, 0, 0, 0) {}
	constexpr FSphere(const FVector& V, FLOAT R) : FPlane(V, R) {}
	// The sphere around a set of points (see the source for the rule).
	FSphere(const FVector* Pts, INT Count);
};

/*-----------------------------------------------------------------------------
    FScale: a scale with an optional sheer.
-----------------------------------------------------------------------------*/

enum ESheerAxis
{
	SHEER_None = 0,
	SHEER_XY = 1,
	SHEER_XZ = 2,
	SHEER_YX = 3,
	SHEER_YZ = 4,
	SHEER_ZX = 5,
	SHEER_ZY = 6,
};

struct FScale
{
	FVector Scale;
	FLOAT SheerRate;
	BYTE SheerAxis; // ESheerAxis

	constexpr FScale() : Scale(), SheerRate(0), SheerAxis(SHEER_None) {}
	explicit FScale(ENoInit) : Scale(E_NoInit) {}
	constexpr FScale(const FVector& InScale, FLOAT InSheerRate, ESheerAxis InSheerAxis)
	    : Scale(InScale), SheerRate(InSheerRate), SheerAxis(BYTE(InSheerAxis))
	{
	}

	bool operator==(const FScale& S) const
	{
		return Scale == S.Scale && SheerRate == S.SheerRate && SheerAxis == S.SheerAxis;
	}
	// The sign of the product of the scale components.
	FLOAT Orientation() const
	{
		const FLOAT P = Scale.X * Scale.Y * Scale.Z;
		return P < 0.f ? -1.f : 1.f;
	}
};

// Snaps a sheer rate to the steps the editor offers.
inline FLOAT FSheerSnap(FLOAT Sheer)
{
	if (Sheer < -0.65f)
		return Sheer + 0.15f;
	else if (Sheer > 0.65f)
		return Sheer - 0.15f;
	else if (Sheer < -0.55f)
		return -0.5f;
	else if (Sheer > 0.55f)
		return 0.5f;
	else if (Sheer < -0.05f)
		return Sheer + 0.05f;
	else if (Sheer <= 0.05f)
		return 0.f;
	else
		return Sheer - 0.05f;
}

/*-----------------------------------------------------------------------------
    FCoords: an origin and three axes.
-----------------------------------------------------------------------------*/

struct FCoords
{
	FVector Origin;
	FVector XAxis;
	FVector YAxis;
	FVector ZAxis;

	constexpr FCoords() : Origin(), XAxis(), YAxis(), ZAxis() {}
	explicit FCoords(ENoInit) : Origin(E_NoInit), XAxis(E_NoInit), YAxis(E_NoInit), ZAxis(E_NoInit) {}
	constexpr explicit FCoords(const FVector& InOrigin)
	    : Origin(InOrigin), XAxis(1, 0, 0), YAxis(0, 1, 0), ZAxis(0, 0, 1)
	{
	}
	constexpr FCoords(const FVector& InOrigin, const FVector& InX, const FVector& InY, const FVector& InZ)
	    : Origin(InOrigin), XAxis(InX), YAxis(InY), ZAxis(InZ)
	{
	}

	bool operator==(const FCoords& C) const
	{
		return Origin == C.Origin && XAxis == C.XAxis && YAxis == C.YAxis && ZAxis == C.ZAxis;
	}

	// Transforms this system by another one: the origin as a point, the
	// axes as directions.
	FCoords& operator*=(const FCoords& TransformCoords)
	{
		Origin = Origin.TransformPointBy(TransformCoords);
		XAxis = XAxis.TransformVectorBy(TransformCoords);
		YAxis = YAxis.TransformVectorBy(TransformCoords);
		ZAxis = ZAxis.TransformVectorBy(TransformCoords);
		return *this;
	}
	FCoords operator*(const FCoords& TransformCoords) const { return FCoords(*this) *= TransformCoords; }

	// Translation.
	FCoords& operator*=(const FVector& Point)
	{
		Origin -= Point;
		return *this;
	}
	FCoords operator*(const FVector& Point) const { return FCoords(*this) *= Point; }
	FCoords& operator/=(const FVector& Point)
	{
		Origin += Point;
		return *this;
	}
	FCoords operator/(const FVector& Point) const { return FCoords(*this) /= Point; }

	// Applying and undoing a rotation.
	FCoords& operator*=(const FRotator& Rot);
	FCoords operator*(const FRotator& Rot) const { return FCoords(*this) *= Rot; }
	FCoords& operator/=(const FRotator& Rot);
	FCoords operator/(const FRotator& Rot) const { return FCoords(*this) /= Rot; }

	// Applying a scale with sheer.
	FCoords& operator*=(const FScale& Scale);
	FCoords operator*(const FScale& Scale) const { return FCoords(*this) *= Scale; }

	FCoords Inverse() const;
	FCoords PivotInverse() const;
	FCoords ApplyPivot(const FCoords& CoordsB) const;
	// The axes transposed; the origin transformed by the transposed axes and
	// negated (the inverse of an orthonormal system).
	FCoords Transpose() const;
	FRotator OrthoRotation() const;
	FMatrix Matrix() const;
};

inline FVector FVector::TransformVectorBy(const FCoords& Coords) const
{
	return FVector(*this | Coords.XAxis, *this | Coords.YAxis, *this | Coords.ZAxis);
}
inline FVector FVector::TransformPointBy(const FCoords& Coords) const
{
	const FVector Temp = *this - Coords.Origin;
	return FVector(Temp | Coords.XAxis, Temp | Coords.YAxis, Temp | Coords.ZAxis);
}

/*-----------------------------------------------------------------------------
    FRotator: pitch, yaw and roll, 65536 units a turn.
-----------------------------------------------------------------------------*/

struct FRotator
{
	INT Pitch;
	INT Yaw;
	INT Roll;

	constexpr FRotator() : Pitch(0), Yaw(0), Roll(0) {}
	explicit FRotator(ENoInit) {}
	constexpr FRotator(INT InPitch, INT InYaw, INT InRoll) : Pitch(InPitch), Yaw(InYaw), Roll(InRoll) {}

	// Wrap-around arithmetic is done on unsigned values.
	static INT WrapAdd(INT A, INT B) { return INT(DWORD(A) + DWORD(B)); }
	static INT WrapSub(INT A, INT B) { return INT(DWORD(A) - DWORD(B)); }

	FRotator operator+(const FRotator& R) const
	{
		return FRotator(WrapAdd(Pitch, R.Pitch), WrapAdd(Yaw, R.Yaw), WrapAdd(Roll, R.Roll));
	}
	FRotator operator-(const FRotator& R) const
	{
		return FRotator(WrapSub(Pitch, R.Pitch), WrapSub(Yaw, R.Yaw), WrapSub(Roll, R.Roll));
	}
	FRotator operator*(FLOAT Scale) const
	{
		return FRotator(appTrunc(Pitch * Scale), appTrunc(Yaw * Scale), appTrunc(Roll * Scale));
	}
	FRotator operator-() const { return FRotator(WrapSub(0, Pitch), WrapSub(0, Yaw), WrapSub(0, Roll)); }
	FRotator& operator+=(const FRotator& R) { return *this = *this + R; }
	FRotator& operator-=(const FRotator& R) { return *this = *this - R; }
	FRotator& operator*=(FLOAT Scale) { return *this = *this * Scale; }
	bool operator==(const FRotator& R) const { return Pitch == R.Pitch && Yaw == R.Yaw && Roll == R.Roll; }
	bool operator!=(const FRotator& R) const { return !(*this == R); }

	UBOOL IsZero() const { return ((Pitch | Yaw | Roll) & 65535) == 0; }

	// An angle wrapped into -32768..32767.
	static INT NormalizeAxis(INT Angle)
	{
		const INT A = INT(DWORD(Angle) & 0xffff);
		return A > 32767 ? A - 65536 : A;
	}
	FRotator Normalize() const { return FRotator(NormalizeAxis(Pitch), NormalizeAxis(Yaw), NormalizeAxis(Roll)); }
	// Each angle wrapped into 0..65535.
	FRotator Clamp() const
	{
		return FRotator(INT(DWORD(Pitch) & 0xffff), INT(DWORD(Yaw) & 0xffff), INT(DWORD(Roll) & 0xffff));
	}

	// The direction the rotator faces.
	FVector Vector() const;
};

/*-----------------------------------------------------------------------------
    FMatrix: four rows, row vectors multiplied on the left.
-----------------------------------------------------------------------------*/

struct FMatrix
{
	FLOAT M[4][4];

	static const FMatrix Identity;

	constexpr FMatrix() : M{} {}
	explicit FMatrix(ENoInit) {}
	constexpr FMatrix(const FPlane& InX, const FPlane& InY, const FPlane& InZ, const FPlane& InW)
	    : M{{InX.X, InX.Y, InX.Z, InX.W},
	        {InY.X, InY.Y, InY.Z, InY.W},
	        {InZ.X, InZ.Y, InZ.Z, InZ.W},
	        {InW.X, InW.Y, InW.Z, InW.W}}
	{
	}

	void SetIdentity() { *this = Identity; }

	bool operator==(const FMatrix& Other) const
	{
		for (INT i = 0; i < 4; i++)
			for (INT j = 0; j < 4; j++)
				if (M[i][j] != Other.M[i][j])
					return false;
		return true;
	}
	bool operator!=(const FMatrix& Other) const { return !(*this == Other); }

	// This matrix followed by Other.
	FMatrix operator*(const FMatrix& Other) const
	{
		FMatrix Result(E_NoInit);
		for (INT i = 0; i < 4; i++)
			for (INT j = 0; j < 4; j++)
				Result.M[i][j] = M[i][0] * Other.M[0][j] + M[i][1] * Other.M[1][j] + M[i][2] * Other.M[2][j] +
				                 M[i][3] * Other.M[3][j];
		return Result;
	}
	FMatrix& operator*=(const FMatrix& Other) { return *this = *this * Other; }

	// A 4-component row vector times the matrix.
	FPlane TransformFPlane(const FPlane& P) const
	{
		return FPlane(P.X * M[0][0] + P.Y * M[1][0] + P.Z * M[2][0] + P.W * M[3][0],
		              P.X * M[0][1] + P.Y * M[1][1] + P.Z * M[2][1] + P.W * M[3][1],
		              P.X * M[0][2] + P.Y * M[1][2] + P.Z * M[2][2] + P.W * M[3][2],
		              P.X * M[0][3] + P.Y * M[1][3] + P.Z * M[2][3] + P.W * M[3][3]);
	}
	// A point (w = 1), no perspective division.
	FVector TransformFVector(const FVector& V) const
	{
		return FVector(V.X * M[0][0] + V.Y * M[1][0] + V.Z * M[2][0] + M[3][0],
		               V.X * M[0][1] + V.Y * M[1][1] + V.Z * M[2][1] + M[3][1],
		               V.X * M[0][2] + V.Y * M[1][2] + V.Z * M[2][2] + M[3][2]);
	}
	// A direction (w = 0).
	FVector TransformNormal(const FVector& V) const
	{
		return FVector(V.X * M[0][0] + V.Y * M[1][0] + V.Z * M[2][0], V.X * M[0][1] + V.Y * M[1][1] + V.Z * M[2][1],
		               V.X * M[0][2] + V.Y * M[1][2] + V.Z * M[2][2]);
	}
	FMatrix Transposed() const
	{
		FMatrix Result(E_NoInit);
		for (INT i = 0; i < 4; i++)
			for (INT j = 0; j < 4; j++)
				Result.M[i][j] = M[j][i];
		return Result;
	}

	FLOAT Determinant() const;
	// The general inverse; the identity when the determinant is exactly 0.
	FMatrix Inverse() const;
};

inline constexpr FMatrix FMatrix::Identity =
    FMatrix(FPlane(1, 0, 0, 0), FPlane(0, 1, 0, 0), FPlane(0, 0, 1, 0), FPlane(0, 0, 0, 1));

/*-----------------------------------------------------------------------------
    FBox: an axis-aligned bounding box.
-----------------------------------------------------------------------------*/

struct FBox
{
	FVector Min;
	FVector Max;
	BYTE IsValid;

	constexpr FBox() : Min(), Max(), IsValid(0) {}
	explicit FBox(ENoInit) {}
	constexpr FBox(INT) : Min(0, 0, 0), Max(0, 0, 0), IsValid(0) {}
	constexpr FBox(const FVector& InMin, const FVector& InMax) : Min(InMin), Max(InMax), IsValid(1) {}
	// The box around a set of points; no points give the empty box.
	FBox(const FVector* Points, INT Count);

	FBox& operator+=(const FVector& Other)
	{
		if (IsValid)
		{
			Min.X = ZrMathDetail::FMin(Min.X, Other.X);
			Min.Y = ZrMathDetail::FMin(Min.Y, Other.Y);
			Min.Z = ZrMathDetail::FMin(Min.Z, Other.Z);
			Max.X = ZrMathDetail::FMax(Max.X, Other.X);
			Max.Y = ZrMathDetail::FMax(Max.Y, Other.Y);
			Max.Z = ZrMathDetail::FMax(Max.Z, Other.Z);
		}
		else
		{
			Min = Max = Other;
			IsValid = 1;
		}
		return *this;
	}
	FBox operator+(const FVector& Other) const { return FBox(*this) += Other; }
	FBox& operator+=(const FBox& Other)
	{
		if (IsValid && Other.IsValid)
		{
			Min.X = ZrMathDetail::FMin(Min.X, Other.Min.X);
			Min.Y = ZrMathDetail::FMin(Min.Y, Other.Min.Y);
			Min.Z = ZrMathDetail::FMin(Min.Z, Other.Min.Z);
			Max.X = ZrMathDetail::FMax(Max.X, Other.Max.X);
			Max.Y = ZrMathDetail::FMax(Max.Y, Other.Max.Y);
			Max.Z = ZrMathDetail::FMax(Max.Z, Other.Max.Z);
		}
		else if (Other.IsValid)
			*this = Other;
		return *this;
	}
	FBox operator+(const FBox& Other) const { return FBox(*this) += Other; }
	bool operator==(const FBox& B) const { return Min == B.Min && Max == B.Max && IsValid == B.IsValid; }

	FVector& operator[](INT i)
	{
		// clang-format off
		check(i>-1);
		check(i<2);
		// clang-format on
		return i == 0 ? Min : Max;
	}

	FBox ExpandBy(FLOAT W) const { return FBox(Min - FVector(W, W, W), Max + FVector(W, W, W)); }
	FVector GetCenter() const { return (Min + Max) * 0.5f; }
	FVector GetExtent() const { return (Max - Min) * 0.5f; }
	void GetCenterAndExtents(FVector& Center, FVector& Extents) const
	{
		Extents = GetExtent();
		Center = Min + Extents;
	}
	UBOOL Intersect(const FBox& Other) const
	{
		if (Min.X > Other.Max.X || Other.Min.X > Max.X)
			return 0;
		if (Min.Y > Other.Max.Y || Other.Min.Y > Max.Y)
			return 0;
		if (Min.Z > Other.Max.Z || Other.Min.Z > Max.Z)
			return 0;
		return 1;
	}
	UBOOL IsInside(const FVector& P) const
	{
		return P.X > Min.X && P.X < Max.X && P.Y > Min.Y && P.Y < Max.Y && P.Z > Min.Z && P.Z < Max.Z;
	}

	FBox TransformBy(const FCoords& Coords) const;
	FBox TransformBy(const FMatrix& M) const;
};

/*-----------------------------------------------------------------------------
    Line and swept-box tests against a box.
-----------------------------------------------------------------------------*/

// True when the segment from Start along Direction (times 0 to 1) meets the
// box. End is not read: Direction must be End - Start and OneOverDirection
// its componentwise reciprocal. Runs for every candidate of a collision
// query, so it pushes no guard entry and stops at the first axis that rules
// a hit out.
inline UBOOL FLineBoxIntersection(const FBox& Box, const FVector& Start, const FVector& /*End*/,
                                  const FVector& Direction, const FVector& OneOverDirection)
{
	FVector Time(0.f, 0.f, 0.f);
	UBOOL bStartIsOutside = 0;

	if (Start.X < Box.Min.X)
	{
		if (Direction.X <= 0.f)
			return 0;
		bStartIsOutside = 1;
		Time.X = (Box.Min.X - Start.X) * OneOverDirection.X;
	}
	else if (Start.X > Box.Max.X)
	{
		if (Direction.X >= 0.f)
			return 0;
		bStartIsOutside = 1;
		Time.X = (Box.Max.X - Start.X) * OneOverDirection.X;
	}

	if (Start.Y < Box.Min.Y)
	{
		if (Direction.Y <= 0.f)
			return 0;
		bStartIsOutside = 1;
		Time.Y = (Box.Min.Y - Start.Y) * OneOverDirection.Y;
	}
	else if (Start.Y > Box.Max.Y)
	{
		if (Direction.Y >= 0.f)
			return 0;
		bStartIsOutside = 1;
		Time.Y = (Box.Max.Y - Start.Y) * OneOverDirection.Y;
	}

	if (Start.Z < Box.Min.Z)
	{
		if (Direction.Z <= 0.f)
			return 0;
		bStartIsOutside = 1;
		Time.Z = (Box.Min.Z - Start.Z) * OneOverDirection.Z;
	}
	else if (Start.Z > Box.Max.Z)
	{
		if (Direction.Z >= 0.f)
			return 0;
		bStartIsOutside = 1;
		Time.Z = (Box.Max.Z - Start.Z) * OneOverDirection.Z;
	}

	if (!bStartIsOutside)
		return 1;

	const FLOAT MaxTime = ZrMathDetail::FMax(Time.X, ZrMathDetail::FMax(Time.Y, Time.Z));
	if (MaxTime >= 0.f && MaxTime <= 1.f)
	{
		const FVector Hit = Start + Direction * MaxTime;
		if (Hit.X > Box.Min.X - BOX_SIDE_THRESHOLD && Hit.X < Box.Max.X + BOX_SIDE_THRESHOLD &&
		    Hit.Y > Box.Min.Y - BOX_SIDE_THRESHOLD && Hit.Y < Box.Max.Y + BOX_SIDE_THRESHOLD &&
		    Hit.Z > Box.Min.Z - BOX_SIDE_THRESHOLD && Hit.Z < Box.Max.Z + BOX_SIDE_THRESHOLD)
			return 1;
	}
	return 0;
}

// True when a box of half-size Extent swept from Start to End meets the box;
// fills the hit location, the hit normal (a unit axis) and the hit time.
UBOOL FLineExtentBoxIntersection(const FBox& InBox, const FVector& Start, const FVector& End, const FVector& Extent,
                                 FVector& HitLocation, FVector& HitNormal, FLOAT& HitTime);

/*-----------------------------------------------------------------------------
    FGlobalMath: constant systems and the sine and square-root tables.
-----------------------------------------------------------------------------*/

struct FGlobalMath
{
	enum
	{
		ANGLE_SHIFT = 2
	}; // bits dropped from a rotator angle for the table
	enum
	{
		NUM_ANGLES = 16384
	}; // entries of the sine table
	enum
	{
		ANGLE_MASK = NUM_ANGLES - 1
	};
	enum
	{
		NUM_SQRTS = 16384
	}; // entries of the square-root table

	const FVector WorldMin;
	const FVector WorldMax;
	const FCoords UnitCoords;
	const FScale UnitScale;
	const FCoords ViewCoords;

	FLOAT TrigFLOAT[NUM_ANGLES];
	FLOAT SqrtFLOAT[NUM_SQRTS];

	FGlobalMath();

	FLOAT SinTab(INT i) const { return TrigFLOAT[(DWORD(i) >> ANGLE_SHIFT) & ANGLE_MASK]; }
	FLOAT CosTab(INT i) const { return TrigFLOAT[((DWORD(i) >> ANGLE_SHIFT) + NUM_ANGLES / 4) & ANGLE_MASK]; }
	// Sine and cosine of an angle in radians through the table.
	FLOAT SinFloat(FLOAT F) const { return SinTab(appTrunc(F * 65536.f / (2.f * FLOAT(PI)))); }
	FLOAT CosFloat(FLOAT F) const { return CosTab(appTrunc(F * 65536.f / (2.f * FLOAT(PI)))); }
	// Square root of a value in 0..1 through the table; other values are
	// clamped to that range.
	FLOAT SqrtFloat(FLOAT F) const
	{
		const INT Index = appTrunc(F * FLOAT(NUM_SQRTS));
		return SqrtFLOAT[Index < 0 ? 0 : Index >= NUM_SQRTS ? NUM_SQRTS - 1 : Index];
	}
};

// The seed GMath's construction sets: the product of two values of the
// program's random stream, multiplied without sign so that it wraps.
extern DWORD qRandSeed;

// The one table object, built on first use (before anything that uses it,
// whatever the order of static initialisers).
const FGlobalMath& appGlobalMath();
#define GMath (appGlobalMath())

/*-----------------------------------------------------------------------------
    Inline operations that need GMath.
-----------------------------------------------------------------------------*/

inline FVector FRotator::Vector() const
{
	const FGlobalMath& Math = GMath;
	const FLOAT CP = Math.CosTab(Pitch), SP = Math.SinTab(Pitch);
	const FLOAT CY = Math.CosTab(Yaw), SY = Math.SinTab(Yaw);
	return FVector(CP * CY, CP * SY, SP);
}

// Snaps each component to the nearest multiple of the grid (0 leaves it).
inline FVector FVector::GridSnap(const FVector& Grid) const
{
	auto Snap = [](FLOAT Location, FLOAT G) -> FLOAT
	{
		if (G == 0.f)
			return Location;
		return FLOAT(appFloor((Location + 0.5f * G) / G)) * G;
	};
	return FVector(Snap(X, Grid.X), Snap(Y, Grid.Y), Snap(Z, Grid.Z));
}
