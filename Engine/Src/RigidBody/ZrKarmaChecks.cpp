// The checks of every value that packages, script or peers hand to the
// rigid-body layer (ODE ends the process on a zero quaternion, a step or mass
// of 0 or less, non-finite values and degenerate inertia), the unit and pose
// conversions.
#include "ZrKarmaPrivate.h"

#include <algorithm>
#include <cmath>

// Each check answers yes or no for one value and changes nothing; the caller picks the fallback or
// drops the request, usually after reporting it through appKarmaRefuse. The checks of vectors,
// quaternions, masses, inertia and steps rest on the scalar finite test. Poses reach ODE as a
// matrix built from a rotator and come back through MatrixCoords, which the rotator and the
// coordinate readers share.
UBOOL appKarmaFinite(FLOAT V)
{
	return std::isfinite(V) ? 1 : 0;
}

UBOOL appKarmaFinite(const FVector& V)
{
	return appKarmaFinite(V.X) && appKarmaFinite(V.Y) && appKarmaFinite(V.Z);
}

UBOOL appKarmaSaneVector(const FVector& V, FLOAT Limit)
{
	// The limit holds for each axis, not for the length: a vector at the limit on all three axes
	// passes.
	return appKarmaFinite(V) && std::fabs(V.X) <= Limit && std::fabs(V.Y) <= Limit && std::fabs(V.Z) <= Limit;
}

UBOOL appKarmaSaneQuat(const FQuat& Q)
{
	if (!appKarmaFinite(Q.X) || !appKarmaFinite(Q.Y) || !appKarmaFinite(Q.Z) || !appKarmaFinite(Q.W))
		return 0;
	// Summed as DOUBLE so that large finite floats cannot overflow. The bounds are on the squared
	// length, so lengths between 0.001 and 1000 pass and the caller still has to normalize.
	const DOUBLE Size = DOUBLE(Q.X) * Q.X + DOUBLE(Q.Y) * Q.Y + DOUBLE(Q.Z) * Q.Z + DOUBLE(Q.W) * Q.W;
	return Size > 1e-6 && Size < 1e6;
}

UBOOL appKarmaSaneMass(FLOAT Mass)
{
	return appKarmaFinite(Mass) && Mass > 0.f && Mass <= 1e7f;
}

UBOOL appKarmaSaneInertia(const FLOAT I[6])
{
	for (INT i = 0; i < 6; i++)
		if (!appKarmaFinite(I[i]) || std::fabs(I[i]) > 1e9f)
			return 0;
	// Positive definite: every leading minor above zero (Sylvester).
	const DOUBLE XX = I[0], XY = I[1], XZ = I[2], YY = I[3], YZ = I[4], ZZ = I[5];
	// With XX = YY = 1 and XY = 2 this is 1 - 4 = -3, so the tensor is refused.
	const DOUBLE M2 = XX * YY - XY * XY;
	const DOUBLE M3 = XX * (YY * ZZ - YZ * YZ) - XY * (XY * ZZ - YZ * XZ) + XZ * (XY * YZ - YY * XZ);
	return XX > 1e-9 && M2 > 1e-12 && M3 > 1e-15;
}

UBOOL appKarmaSaneStep(FLOAT Seconds)
{
	return appKarmaFinite(Seconds) && Seconds > 0.f;
}

void appKarmaRefuse(FKarmaModel* Model, DWORD Field, const TCHAR* What)
{
	// Field is a bit, so each model logs a given kind of refusal once; without a model every call
	// logs.
	if (Model && (Model->WarnedFields & Field))
		return;
	if (Model)
		Model->WarnedFields |= Field;
	GLog->Logf(NAME_Warning, TEXT("Rigid body %s: refused %s"),
	           Model && Model->Owner ? Model->Owner->GetName() : TEXT("None"), What);
}

/*-----------------------------------------------------------------------------
    Units.
-----------------------------------------------------------------------------*/

void KU2MEPosition(float* Out, const FVector& In)
{
	Out[0] = In.X * K_U2MEScale;
	Out[1] = In.Y * K_U2MEScale;
	Out[2] = In.Z * K_U2MEScale;
}

void KME2UPosition(FVector* Out, const float* In)
{
	*Out = FVector(In[0] * K_ME2UScale, In[1] * K_ME2UScale, In[2] * K_ME2UScale);
}

// No scaling, unlike KME2UPosition: a length passed through here stays in metres.
void KME2UVecCopy(FVector* Out, const float* In)
{
	*Out = FVector(In[0], In[1], In[2]);
}

/*-----------------------------------------------------------------------------
    Poses: ODE's matrix holds the body's axes in its columns.
-----------------------------------------------------------------------------*/

void appKarmaRotatorToMatrix(const FRotator& Rot, dMatrix3 R)
{
	const FCoords C = GMath.UnitCoords / Rot;
	const FVector* Axes[3] = {&C.XAxis, &C.YAxis, &C.ZAxis};
	for (INT Col = 0; Col < 3; Col++)
	{
		// Rows are four entries apart: the Y axis's Z part lands in R[9], where MatrixCoords reads
		// it back.
		R[0 * 4 + Col] = Axes[Col]->X;
		R[1 * 4 + Col] = Axes[Col]->Y;
		R[2 * 4 + Col] = Axes[Col]->Z;
	}
	R[3] = R[7] = R[11] = 0;
}

static FCoords MatrixCoords(const dReal* R)
{
	FCoords C(FVector(0, 0, 0));
	C.XAxis = FVector(FLOAT(R[0]), FLOAT(R[4]), FLOAT(R[8]));
	C.YAxis = FVector(FLOAT(R[1]), FLOAT(R[5]), FLOAT(R[9]));
	C.ZAxis = FVector(FLOAT(R[2]), FLOAT(R[6]), FLOAT(R[10]));
	return C;
}

FRotator appKarmaMatrixToRotator(const dReal* R)
{
	return MatrixCoords(R).OrthoRotation();
}

FCoords appKarmaBodyCoords(const FKarmaModel* Model)
{
	// A model without a body keeps its pose in its geom, so one of the two must exist.
	const dReal* R = Model->Body ? dBodyGetRotation(Model->Body) : dGeomGetRotation(Model->Geom);
	const dReal* P = Model->Body ? dBodyGetPosition(Model->Body) : dGeomGetPosition(Model->Geom);
	FCoords C = MatrixCoords(R);
	C.Origin = appKarmaToUnits(P);
	return C;
}
