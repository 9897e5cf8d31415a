// Vector and coordinate math: the non-inline operations and GMath.
#include "ZrMath.h"
#include "ZrPlatform.h"

#include <cmath>

// Rotator units per radian of the two conversions: the vector's rotation
// uses 65535/(2 pi), the coordinate system's 32768/pi.
static const FLOAT VectorRotationScale = FLOAT(10430.219195527361);
static const FLOAT OrthoRotationScale = FLOAT(32768.0 / PI);

// The random stream's start product (ZrTime.cpp).
DWORD appRandStartProduct();

/*-----------------------------------------------------------------------------
    FGlobalMath.
-----------------------------------------------------------------------------*/

FGlobalMath::FGlobalMath()
    : WorldMin(-32700.f, -32700.f, -32700.f), WorldMax(32700.f, 32700.f, 32700.f),
      UnitCoords(FVector(0, 0, 0), FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1)),
      UnitScale(FVector(1, 1, 1), 0.f, SHEER_ZX),
      ViewCoords(FVector(0, 0, 0), FVector(0, 1, 0), FVector(0, 0, -1), FVector(1, 0, 0))
{
	guard(FGlobalMath::FGlobalMath);
	// The table holds one full sine period, entry i being the sine of i / NUM_ANGLES of a turn.
	for (INT i = 0; i < NUM_ANGLES; i++)
		TrigFLOAT[i] = static_cast<FLOAT>(std::sin(2.0 * PI * DOUBLE(i) / DOUBLE(NUM_ANGLES)));
	// The entries cover inputs from 0 up to but not including 1, in steps of 1 / NUM_SQRTS.
	for (INT i = 0; i < NUM_SQRTS; i++)
		SqrtFLOAT[i] = appSqrt(FLOAT(i) / FLOAT(NUM_SQRTS));
	// The product of two random values, as the program's start gives them;
	// taken in 32 unsigned bits, where it wraps (a signed product would
	// overflow).
	qRandSeed = appRandStartProduct();
	unguard;
}

// The constant initialiser matters: it takes effect before any constructor runs, so it cannot wipe
// out the seed that the FGlobalMath constructor stores.
DWORD qRandSeed = 0;

// The tables are built on the first call, so static initialisers elsewhere can use them whatever
// their order. That call also sets qRandSeed, replacing a seed stored earlier.
const FGlobalMath& appGlobalMath()
{
	static const FGlobalMath Math;
	return Math;
}

/*-----------------------------------------------------------------------------
    FVector.
-----------------------------------------------------------------------------*/

FRotator FVector::Rotation() const
{
	guard(FVector::Rotation);
	FRotator R;
	// A vector along +Y gives pi/2 * 10430.219 = 16383.75, cut to 16383. Angles are signed and not
	// wrapped, so -Y gives -16383. Roll stays 0 because a single direction says nothing about it.
	R.Yaw = appTrunc(appAtan2(Y, X) * VectorRotationScale);
	R.Pitch = appTrunc(appAtan2(Z, appSqrt(X * X + Y * Y)) * VectorRotationScale);
	R.Roll = 0;
	return R;
	unguard;
}

// Builds two axes perpendicular to this vector, which must have unit length: the projection
// removed from Axis1 is not divided by the squared length. For (0, 0, 1) the results are (1, 0, 0)
// and (0, -1, 0).
void FVector::FindBestAxisVectors(FVector& Axis1, FVector& Axis2) const
{
	guard(FVector::FindBestAxisVectors);
	const FLOAT NX = appFabs(X), NY = appFabs(Y), NZ = appFabs(Z);
	// The starting axis must not be parallel to this vector, or nothing would be left after the
	// projection is removed. Vectors that lie mostly along Z therefore start from X.
	if (NZ > NX && NZ > NY)
		Axis1 = FVector(1, 0, 0);
	else
		Axis1 = FVector(0, 0, 1);
	Axis1 = (Axis1 - *this * (Axis1 | *this)).SafeNormal();
	Axis2 = Axis1 ^ *this;
	unguard;
}

/*-----------------------------------------------------------------------------
    FPlane.
-----------------------------------------------------------------------------*/

FPlane FPlane::TransformPlaneByOrtho(const FCoords& Coords) const
{
	// Points on the plane satisfy Normal | P = W, so moving the origin lowers W by the origin's
	// distance along the old normal. With unit axes and origin (0, 0, 4), the plane Z = 10 becomes
	// Z = 6. This holds only for orthonormal axes.
	guard(FPlane::TransformPlaneByOrtho);
	const FVector Normal = TransformVectorBy(Coords);
	return FPlane(Normal, W - (Coords.Origin | static_cast<const FVector&>(*this)));
	unguard;
}

/*-----------------------------------------------------------------------------
    FCoords.
-----------------------------------------------------------------------------*/

// Undoes a rotator: roll, then pitch, then yaw.
FCoords& FCoords::operator/=(const FRotator& Rot)
{
	guard(FCoords::operator/=);
	const FGlobalMath& Math = GMath;
	const FLOAT SR = Math.SinTab(Rot.Roll), CR = Math.CosTab(Rot.Roll);
	const FLOAT SP = Math.SinTab(Rot.Pitch), CP = Math.CosTab(Rot.Pitch);
	const FLOAT SY = Math.SinTab(Rot.Yaw), CY = Math.CosTab(Rot.Yaw);
	*this *= FCoords(FVector(0, 0, 0), FVector(1, 0, 0), FVector(0, CR, SR), FVector(0, -SR, CR));
	*this *= FCoords(FVector(0, 0, 0), FVector(CP, 0, -SP), FVector(0, 1, 0), FVector(SP, 0, CP));
	*this *= FCoords(FVector(0, 0, 0), FVector(CY, -SY, 0), FVector(SY, CY, 0), FVector(0, 0, 1));
	return *this;
	unguard;
}

// Applies a rotator: the transposed systems in the opposite order.
FCoords& FCoords::operator*=(const FRotator& Rot)
{
	// A rotation's transpose is its inverse, so operator/= followed by this operator with the same
	// rotator restores the axes, up to rounding. A change to one of the two has to be mirrored in
	// the other.
	guard(FCoords::operator*=);
	const FGlobalMath& Math = GMath;
	const FLOAT SR = Math.SinTab(Rot.Roll), CR = Math.CosTab(Rot.Roll);
	const FLOAT SP = Math.SinTab(Rot.Pitch), CP = Math.CosTab(Rot.Pitch);
	const FLOAT SY = Math.SinTab(Rot.Yaw), CY = Math.CosTab(Rot.Yaw);
	*this *= FCoords(FVector(0, 0, 0), FVector(CY, SY, 0), FVector(-SY, CY, 0), FVector(0, 0, 1));
	*this *= FCoords(FVector(0, 0, 0), FVector(CP, 0, SP), FVector(0, 1, 0), FVector(-SP, 0, CP));
	*this *= FCoords(FVector(0, 0, 0), FVector(1, 0, 0), FVector(0, CR, -SR), FVector(0, SR, CR));
	return *this;
	unguard;
}

FCoords& FCoords::operator*=(const FScale& Scale)
{
	guard(FCoords::operator*=);
	// Sheer first.
	FCoords Sheer(FVector(0, 0, 0), FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1));
	const FLOAT Snapped = FSheerSnap(Scale.SheerRate);
	switch (Scale.SheerAxis)
	{
	// The first letter names the axis that changes, the second the component that receives the
	// rate: SHEER_XY with a snapped rate of 0.25 makes the X axis (1, 0.25, 0).
	case SHEER_XY:
		Sheer.XAxis.Y = Snapped;
		break;
	case SHEER_XZ:
		Sheer.XAxis.Z = Snapped;
		break;
	case SHEER_YX:
		Sheer.YAxis.X = Snapped;
		break;
	case SHEER_YZ:
		Sheer.YAxis.Z = Snapped;
		break;
	case SHEER_ZX:
		Sheer.ZAxis.X = Snapped;
		break;
	case SHEER_ZY:
		Sheer.ZAxis.Y = Snapped;
		break;
	// Any other value leaves Sheer as the unit system, so only the scale takes effect.
	default:
		break;
	}
	*this *= Sheer;

	// Then the scale: axes multiplied, origin divided.
	XAxis *= Scale.Scale;
	YAxis *= Scale.Scale;
	ZAxis *= Scale.Scale;
	// A point has the origin subtracted before it meets the axes, so dividing here makes the new
	// system map P to what the old one gave for P * Scale. With scale 2, an origin at 10 moves to
	// 5. No scale component may be zero.
	Origin /= Scale.Scale;
	return *this;
	unguard;
}

FCoords FCoords::Inverse() const
{
	guard(FCoords::Inverse);
	// The cross products of the axes, read component by component, form the rows of the adjugate.
	// Dividing by the determinant then gives the inverse axes.
	const FVector YZ = YAxis ^ ZAxis, ZX = ZAxis ^ XAxis, XY = XAxis ^ YAxis;
	FLOAT Div = XAxis | YZ;
	if (Div == 0.f)
		Div = 1.f; // a singular system keeps its adjugate
	const FLOAT RDet = 1.f / Div;
	// The forward transform subtracts the origin first, so the inverse's origin is the negated old
	// one expressed in the old axes. Unit axes with origin (5, 0, 0) invert to origin (-5, 0, 0).
	return FCoords(-Origin.TransformVectorBy(*this), FVector(YZ.X, ZX.X, XY.X) * RDet, FVector(YZ.Y, ZX.Y, XY.Y) * RDet,
	               FVector(YZ.Z, ZX.Z, XY.Z) * RDet);
	unguard;
}

FCoords FCoords::PivotInverse() const
{
	guard(FCoords::PivotInverse);
	const FVector YZ = YAxis ^ ZAxis, ZX = ZAxis ^ XAxis, XY = XAxis ^ YAxis;
	// The axes must be linearly independent here, as the determinant is divided by directly.
	const FLOAT RDet = 1.f / (XAxis | YZ);
	FCoords Result(FVector(0, 0, 0), FVector(YZ.X, ZX.X, XY.X) * RDet, FVector(YZ.Y, ZX.Y, XY.Y) * RDet,
	               FVector(YZ.Z, ZX.Z, XY.Z) * RDet);
	// In the pivot form the origin is added after the axes are applied, so it goes through the
	// inverted axes, which must be filled in first. Axes scaled by 2 with origin 6 invert to 0.5
	// and -3: 1 maps to 8, and 8 back to 1.
	Result.Origin = -Origin.TransformVectorBy(Result);
	return Result;
	unguard;
}

FCoords FCoords::ApplyPivot(const FCoords& CoordsB) const
{
	guard(FCoords::ApplyPivot);
	return FCoords(CoordsB.Origin + Origin.TransformVectorBy(CoordsB), CoordsB.XAxis.TransformVectorBy(*this),
	               CoordsB.YAxis.TransformVectorBy(*this), CoordsB.ZAxis.TransformVectorBy(*this));
	unguard;
}

// For orthonormal axes this equals Inverse without needing a determinant. Scaled or sheared axes
// need Inverse itself.
FCoords FCoords::Transpose() const
{
	guard(FCoords::Transpose);
	return FCoords(-Origin.TransformVectorBy(*this), FVector(XAxis.X, YAxis.X, ZAxis.X),
	               FVector(XAxis.Y, YAxis.Y, ZAxis.Y), FVector(XAxis.Z, YAxis.Z, ZAxis.Z));
	unguard;
}

FRotator FCoords::OrthoRotation() const
{
	guard(FCoords::OrthoRotation);
	FRotator R(appTrunc(appAtan2(XAxis.Z, appSqrt(appSquare(XAxis.X) + appSquare(XAxis.Y))) * OrthoRotationScale),
	           appTrunc(appAtan2(XAxis.Y, XAxis.X) * OrthoRotationScale), 0);
	// Pitch and yaw come from the X axis alone. S is the unit system turned by just those two, so
	// R.Roll must still be 0 here; the roll is then the angle of the real Y and Z axes measured
	// against S.YAxis.
	const FCoords S = GMath.UnitCoords / R;
	R.Roll = appTrunc(appAtan2(ZAxis | S.YAxis, YAxis | S.YAxis) * OrthoRotationScale);
	return R;
	unguard;
}

// The axes become columns and the translation the last row, which suits row vectors multiplied
// from the left. Unit axes with origin (3, 0, 0) give the last row (-3, 0, 0, 1).
FMatrix FCoords::Matrix() const
{
	guard(FCoords::Matrix);
	return FMatrix(FPlane(XAxis.X, YAxis.X, ZAxis.X, 0.f), FPlane(XAxis.Y, YAxis.Y, ZAxis.Y, 0.f),
	               FPlane(XAxis.Z, YAxis.Z, ZAxis.Z, 0.f),
	               FPlane(-(Origin | XAxis), -(Origin | YAxis), -(Origin | ZAxis), 1.f));
	unguard;
}

/*-----------------------------------------------------------------------------
    FMatrix.
-----------------------------------------------------------------------------*/

// The 2x2 minors of the top two and the bottom two rows, shared by the
// determinant and the adjugate.
struct FMatrixMinors
{
	// The S values come from rows 0 and 1, the C values from rows 2 and 3. Indices 0 to 5 stand
	// for the column pairs 01, 02, 03, 12, 13 and 23 in both sets.
	FLOAT S0, S1, S2, S3, S4, S5;
	FLOAT C0, C1, C2, C3, C4, C5;

	explicit FMatrixMinors(const FLOAT (*M)[4])
	{
		S0 = M[0][0] * M[1][1] - M[1][0] * M[0][1];
		S1 = M[0][0] * M[1][2] - M[1][0] * M[0][2];
		S2 = M[0][0] * M[1][3] - M[1][0] * M[0][3];
		S3 = M[0][1] * M[1][2] - M[1][1] * M[0][2];
		S4 = M[0][1] * M[1][3] - M[1][1] * M[0][3];
		S5 = M[0][2] * M[1][3] - M[1][2] * M[0][3];
		C5 = M[2][2] * M[3][3] - M[3][2] * M[2][3];
		C4 = M[2][1] * M[3][3] - M[3][1] * M[2][3];
		C3 = M[2][1] * M[3][2] - M[3][1] * M[2][2];
		C2 = M[2][0] * M[3][3] - M[3][0] * M[2][3];
		C1 = M[2][0] * M[3][2] - M[3][0] * M[2][2];
		C0 = M[2][0] * M[3][1] - M[3][0] * M[2][1];
	}
	// Laplace expansion over the top two rows: each S is multiplied by the C of the two columns it
	// does not use, hence S0 with C5, and so on.
	FLOAT Determinant() const { return S0 * C5 - S1 * C4 + S2 * C3 + S3 * C2 - S4 * C1 + S5 * C0; }
};

FLOAT FMatrix::Determinant() const
{
	guard(FMatrix::Determinant);
	return FMatrixMinors(M).Determinant();
	unguard;
}

FMatrix FMatrix::Inverse() const
{
	guard(FMatrix::Inverse);
	const FMatrixMinors N(M);
	const FLOAT Det = N.Determinant();
	// A singular matrix yields the identity, which a caller cannot tell from a real result without
	// testing Determinant itself.
	if (Det == 0.f)
		return FMatrix::Identity;
	const FLOAT RDet = 1.f / Det;

	// The elements start out unset, so all sixteen must be assigned below. In each row the first
	// two columns use the C minors and the last two the S minors.
	FMatrix R(E_NoInit);
	R.M[0][0] = (M[1][1] * N.C5 - M[1][2] * N.C4 + M[1][3] * N.C3) * RDet;
	R.M[0][1] = (-M[0][1] * N.C5 + M[0][2] * N.C4 - M[0][3] * N.C3) * RDet;
	R.M[0][2] = (M[3][1] * N.S5 - M[3][2] * N.S4 + M[3][3] * N.S3) * RDet;
	R.M[0][3] = (-M[2][1] * N.S5 + M[2][2] * N.S4 - M[2][3] * N.S3) * RDet;

	R.M[1][0] = (-M[1][0] * N.C5 + M[1][2] * N.C2 - M[1][3] * N.C1) * RDet;
	R.M[1][1] = (M[0][0] * N.C5 - M[0][2] * N.C2 + M[0][3] * N.C1) * RDet;
	R.M[1][2] = (-M[3][0] * N.S5 + M[3][2] * N.S2 - M[3][3] * N.S1) * RDet;
	R.M[1][3] = (M[2][0] * N.S5 - M[2][2] * N.S2 + M[2][3] * N.S1) * RDet;

	R.M[2][0] = (M[1][0] * N.C4 - M[1][1] * N.C2 + M[1][3] * N.C0) * RDet;
	R.M[2][1] = (-M[0][0] * N.C4 + M[0][1] * N.C2 - M[0][3] * N.C0) * RDet;
	R.M[2][2] = (M[3][0] * N.S4 - M[3][1] * N.S2 + M[3][3] * N.S0) * RDet;
	R.M[2][3] = (-M[2][0] * N.S4 + M[2][1] * N.S2 - M[2][3] * N.S0) * RDet;

	R.M[3][0] = (-M[1][0] * N.C3 + M[1][1] * N.C1 - M[1][2] * N.C0) * RDet;
	R.M[3][1] = (M[0][0] * N.C3 - M[0][1] * N.C1 + M[0][2] * N.C0) * RDet;
	R.M[3][2] = (-M[3][0] * N.S3 + M[3][1] * N.S1 - M[3][2] * N.S0) * RDet;
	R.M[3][3] = (M[2][0] * N.S3 - M[2][1] * N.S1 + M[2][2] * N.S0) * RDet;
	return R;
	unguard;
}

/*-----------------------------------------------------------------------------
    FBox and FSphere.
-----------------------------------------------------------------------------*/

FBox::FBox(const FVector* Points, INT Count) : Min(0, 0, 0), Max(0, 0, 0), IsValid(0)
{
	// With a Count of 0 the box keeps zero bounds and IsValid 0.
	guard(FBox::FBox);
	for (INT i = 0; i < Count; i++)
		*this += Points[i];
	unguard;
}

// All eight corners are needed, since a rotation can make any of them the new extreme. The result
// is axis-aligned and may be larger: a cube from -1 to 1 turned 45 degrees about Z spans about
// -1.414 to 1.414 in X and Y.
FBox FBox::TransformBy(const FCoords& Coords) const
{
	guard(FBox::TransformBy);
	FBox NewBox(0);
	for (INT i = 0; i < 2; i++)
		for (INT j = 0; j < 2; j++)
			for (INT k = 0; k < 2; k++)
				NewBox += FVector(i ? Max.X : Min.X, j ? Max.Y : Min.Y, k ? Max.Z : Min.Z).TransformPointBy(Coords);
	return NewBox;
	unguard;
}

FBox FBox::TransformBy(const FMatrix& M) const
{
	guard(FBox::TransformBy);
	FBox NewBox(0);
	for (INT i = 0; i < 2; i++)
		for (INT j = 0; j < 2; j++)
			for (INT k = 0; k < 2; k++)
				NewBox += M.TransformFVector(FVector(i ? Max.X : Min.X, j ? Max.Y : Min.Y, k ? Max.Z : Min.Z));
	return NewBox;
	unguard;
}

FSphere::FSphere(const FVector* Pts, INT Count) : FPlane(0, 0, 0, 0)
{
	guard(FSphere::FSphere);
	if (Count > 0)
	{
		// The centre is the middle of the bounding box, so the sphere encloses the points but is
		// not always the smallest one. A Count of 0 leaves everything zero.
		const FBox Box(Pts, Count);
		*this = FSphere((Box.Min + Box.Max) * 0.5f, 0.f);
		for (INT i = 0; i < Count; i++)
		{
			// W holds the squared radius during the loop, which saves a square root per point.
			const FLOAT Dist = FDistSquared(Pts[i], *this);
			if (Dist > W)
				W = Dist;
		}
		// The small margin keeps the farthest points inside despite rounding. Points at X = 0 and
		// X = 10 give W = 25, then a radius of 5.005.
		W = appSqrt(W) * 1.001f;
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Swept box against a box.
-----------------------------------------------------------------------------*/

UBOOL FLineExtentBoxIntersection(const FBox& InBox, const FVector& Start, const FVector& End, const FVector& Extent,
                                 FVector& HitLocation, FVector& HitNormal, FLOAT& HitTime)
{
	// Growing the box by Extent reduces the moving box to a moving point. The output arguments can
	// be written even when 0 is returned, so they mean something only after a return of 1.
	guard(FLineExtentBoxIntersection);
	FBox Box = InBox;
	Box.Max += Extent;
	Box.Min -= Extent;

	const FVector Dir = End - Start;
	// An axis that already starts within its slab keeps time 0, so it cannot beat an axis that has
	// to be entered later.
	FVector Time(0.f, 0.f, 0.f);
	FVector Normal(1.f, 1.f, 1.f);
	UBOOL bStartIsOutside = 0;

	// One slab per axis; an axis moving away from the box rules a hit out.
	for (INT Axis = 0; Axis < 3; Axis++)
	{
		const FLOAT S = Start[Axis], D = Dir[Axis];
		if (S < Box.Min[Axis])
		{
			if (D <= 0.f)
				return 0;
			// D is positive here, so the division is defined, and the time is a fraction of the
			// whole move. With a grown minimum of -15, a start at -35 and an end at 45, it is 20 /
			// 80 = 0.25.
			Time[Axis] = (Box.Min[Axis] - S) / D;
			Normal[Axis] = -1.f;
			bStartIsOutside = 1;
		}
		else if (S > Box.Max[Axis])
		{
			if (D >= 0.f)
				return 0;
			Time[Axis] = (Box.Max[Axis] - S) / D;
			Normal[Axis] = 1.f;
			bStartIsOutside = 1;
		}
	}

	// A start inside or touching the grown box is a hit at time 0, with an upward normal whatever
	// the direction of travel.
	if (!bStartIsOutside)
	{
		HitLocation = Start;
		HitNormal = FVector(0.f, 0.f, 1.f);
		HitTime = 0.f;
		return 1;
	}

	// The latest entry wins; ties go to Z, then Y, before X.
	if (Time.Y > Time.Z)
	{
		HitTime = Time.Y;
		HitNormal = FVector(0.f, Normal.Y, 0.f);
	}
	else
	{
		HitTime = Time.Z;
		HitNormal = FVector(0.f, 0.f, Normal.Z);
	}
	if (Time.X > HitTime)
	{
		HitTime = Time.X;
		HitNormal = FVector(Normal.X, 0.f, 0.f);
	}

	// The negated form also rejects a NaN time. A time above 1 means the box is reached only
	// beyond End.
	if (!(HitTime >= 0.f && HitTime <= 1.f))
		return 0;

	HitLocation = Start + Dir * HitTime;
	// The time was chosen from a single axis, so the point may still pass beside the box on the
	// other two. The threshold keeps rounding from rejecting a point that lies right on a face.
	return HitLocation.X > Box.Min.X - BOX_SIDE_THRESHOLD && HitLocation.X < Box.Max.X + BOX_SIDE_THRESHOLD &&
	       HitLocation.Y > Box.Min.Y - BOX_SIDE_THRESHOLD && HitLocation.Y < Box.Max.Y + BOX_SIDE_THRESHOLD &&
	       HitLocation.Z > Box.Min.Z - BOX_SIDE_THRESHOLD && HitLocation.Z < Box.Max.Z + BOX_SIDE_THRESHOLD;
	unguard;
}
