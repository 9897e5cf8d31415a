// The base primitive: the owner's collision cylinder.
#include "ZrPrimitive.h"

#include "ZrActor.h"
#include "ZrBspMath.h"

using ZrBsp::SafeUnit;

IMPLEMENT_CLASS(UPrimitive)

/*-----------------------------------------------------------------------------
    Cylinder checks on bare values.
-----------------------------------------------------------------------------*/


INT appCylinderPointCheck(FCheckResult& Result, const FVector& C, FLOAT R, FLOAT H, const FVector& P,
                          const FVector& E)
{
	guard(appCylinderPointCheck);
	const FLOAT DZ = C.Z - P.Z;
	if (!(DZ * DZ < (H + E.Z) * (H + E.Z)))
		return 1;
	const FLOAT DX = C.X - P.X, DY = C.Y - P.Y;
	if (!(DX * DX + DY * DY < (R + E.X) * (R + E.X)))
		return 1;
	Result.Normal = SafeUnit(P - C);
	// The point of the cylinder facing the box: the centre of the cap the
	// normal points through, or the point of the side in the direction of
	// the box, at the box's height clamped to the cylinder.
	if (Result.Normal.Z < -0.5f)
		Result.Location = FVector(C.X, C.Y, C.Z - H);
	else if (Result.Normal.Z > 0.5f)
		Result.Location = FVector(C.X, C.Y, C.Z + H);
	else
	{
		const FVector Side = SafeUnit(FVector(P.X - C.X, P.Y - C.Y, 0.f));
		const FLOAT Z = ZrMathDetail::FClamp(P.Z, C.Z - H, C.Z + H);
		Result.Location = FVector(C.X + Side.X * R, C.Y + Side.Y * R, Z);
	}
	return 0;
	unguard;
}

ECylinderLineHit appCylinderLineCheck(FCheckResult& Result, const FVector& C, FLOAT r, FLOAT h, const FVector& End,
                                      const FVector& Start, const FVector& E)
{
	guard(appCylinderLineCheck);
	Result.Time = 1.f;
	// Non-finite input never hits.
	if (!ZrBsp::IsFinite(Start) || !ZrBsp::IsFinite(End) || !ZrBsp::IsFinite(E) || !ZrBsp::IsFinite(C) || !ZrBsp::IsFinite(r) || !ZrBsp::IsFinite(h))
		return CYLHIT_None;
	const FVector D = End - Start;
	const FLOAT R = r + E.X;
	const FLOAT RY = r + E.Y;
	const FLOAT H = h + E.Z;

	// Both ends beyond the same face of the box around the cylinder.
	if ((Start.X > C.X + R && End.X > C.X + R) || (Start.X < C.X - R && End.X < C.X - R) ||
	    (Start.Y > C.Y + RY && End.Y > C.Y + RY) || (Start.Y < C.Y - RY && End.Y < C.Y - RY) ||
	    (Start.Z > C.Z + H && End.Z > C.Z + H) || (Start.Z < C.Z - H && End.Z < C.Z - H))
		return CYLHIT_None;

	// Clip by the slab between the caps.
	const FLOAT Top = C.Z + H, Bottom = C.Z - H;
	FLOAT T0 = 0.f, T1 = 1.f;
	if (Start.Z > Top && End.Z < Top)
	{
		const FLOAT T = (Top - Start.Z) / D.Z;
		if (T > T0)
		{
			T0 = T;
			Result.Normal = FVector(0, 0, 1);
		}
	}
	else if (Start.Z < Top && End.Z > Top)
		T1 = ZrMathDetail::FMin(T1, (Top - Start.Z) / D.Z);
	if (Start.Z < Bottom && End.Z > Bottom)
	{
		const FLOAT T = (Bottom - Start.Z) / D.Z;
		if (T > T0)
		{
			T0 = T;
			Result.Normal = FVector(0, 0, -1);
		}
	}
	else if (Start.Z > Bottom && End.Z < Bottom)
		T1 = ZrMathDetail::FMin(T1, (Bottom - Start.Z) / D.Z);
	if (T0 >= T1)
		return CYLHIT_None;

	// The horizontal circle.
	const FVector Dd(Start.X - C.X, Start.Y - C.Y, 0.f);
	const FLOAT A = D.X * D.X + D.Y * D.Y;
	const FLOAT B = 2.f * (Dd.X * D.X + Dd.Y * D.Y);
	const FLOAT Cc = Dd.X * Dd.X + Dd.Y * Dd.Y - R * R;
	const FLOAT Q = B * B - 4.f * A * Cc;

	if (Cc < 1.f && Start.Z > Bottom && Start.Z < Top)
	{
		if (Dd.X * D.X + Dd.Y * D.Y >= -0.1f)
			return CYLHIT_None;
		Result.Time = 0.f;
		Result.Location = Start;
		Result.Normal = SafeUnit(Dd);
		return CYLHIT_Inside;
	}
	if (Q < 0.f)
		return CYLHIT_None;
	if (A < 1e-8f)
	{
		if (Cc > 0.f)
			return CYLHIT_None;
	}
	else
	{
		const FLOAT S = appSqrt(Q);
		const FLOAT TIn = (-B - S) / (2.f * A);
		const FLOAT TOut = (-B + S) / (2.f * A);
		T1 = ZrMathDetail::FMin(T1, TOut);
		if (TIn > T0)
		{
			T0 = TIn;
			const FVector P = Start + D * TIn;
			const FVector N(P.X - C.X, P.Y - C.Y, 0.f);
			if (N.SizeSquared() >= 1e-8f)
				Result.Normal = N * (1.f / appSqrt(N.SizeSquared()));
		}
	}
	if (T0 >= T1)
		return CYLHIT_None;
	Result.Time = ZrMathDetail::FClamp(T0 - 0.001f, 0.f, 1.f);
	Result.Location = Start + D * Result.Time;
	return CYLHIT_Swept;
	unguard;
}

/*-----------------------------------------------------------------------------
    UPrimitive.
-----------------------------------------------------------------------------*/

void UPrimitive::Serialize(FArchive& Ar)
{
	guard(UPrimitive::Serialize);
	Super::Serialize(Ar);
	Ar << BoundingBox;
	// Older packages have no radius; a loaded primitive then keeps the one
	// it had.
	Ar << BoundingSphere.X << BoundingSphere.Y << BoundingSphere.Z;
	if (Ar.Ver() >= VER_SPHERE_RADIUS)
		Ar << BoundingSphere.W;
	unguard;
}

// The checks against the owner's cylinder; without an owner nothing is hit.
INT UPrimitive::PointCheck(FCheckResult& Result, AActor* Owner, FVector Location, FVector Extent,
                           DWORD /*ExtraNodeFlags*/)
{
	guard(UPrimitive::PointCheck);
	if (!Owner)
		return 1;
	if (appCylinderPointCheck(Result, Owner->Location, Owner->CollisionRadius, Owner->CollisionHeight, Location,
	                          Extent))
		return 1;
	Result.Actor = Owner;
	return 0;
	unguard;
}

INT UPrimitive::LineCheck(FCheckResult& Result, AActor* Owner, FVector End, FVector Start, FVector Extent,
                          DWORD /*ExtraNodeFlags*/, DWORD /*TraceFlags*/)
{
	guard(UPrimitive::LineCheck);
	Result.Time = 1.f;
	if (!Owner)
		return 1;
	const ECylinderLineHit How = appCylinderLineCheck(Result, Owner->Location, Owner->CollisionRadius,
	                                                  Owner->CollisionHeight, End, Start, Extent);
	if (How == CYLHIT_None)
		return 1;
	Result.Primitive = nullptr;
	Result.Actor = Owner;
	// A hit at the start, from inside, carries the owner's first skin.
	if (How == CYLHIT_Inside)
		Result.Material = Owner->Skins.Num() ? Owner->Skins(0) : nullptr;
	return 0;
	unguard;
}

namespace
{
// The owner's cylinder half-sizes, one unit larger on every axis.
FVector CylinderBoxExtent(const AActor& Owner)
{
	return FVector(Owner.CollisionRadius + 1.f, Owner.CollisionRadius + 1.f, Owner.CollisionHeight + 1.f);
}
} // namespace

FBox UPrimitive::GetRenderBoundingBox(const AActor* Owner)
{
	if (!Owner)
		return BoundingBox;
	const FVector E = CylinderBoxExtent(*Owner);
	return FBox(-E, E);
}

FSphere UPrimitive::GetRenderBoundingSphere(const AActor* Owner)
{
	if (!Owner)
		return BoundingSphere;
	const FLOAT R = Owner->CollisionRadius, H = Owner->CollisionHeight;
	const FLOAT SizeSquared = R * R + H * H;
	return FSphere(FVector(0, 0, 0), SizeSquared > 0.f ? appSqrt(SizeSquared) : 0.f);
}

FBox UPrimitive::GetCollisionBoundingBox(const AActor* Owner) const
{
	if (!Owner)
		return BoundingBox;
	const FVector E = CylinderBoxExtent(*Owner);
	return FBox(Owner->Location - E, Owner->Location + E);
}

INT UPrimitive::UseCylinderCollision(const AActor* /*Owner*/)
{
	return 1;
}

void UPrimitive::Illuminate(AActor* /*Owner*/, INT /*bDynamic*/) {}

FVector UPrimitive::GetEncroachExtent(AActor* Owner)
{
	if (!Owner)
		return FVector(0, 0, 0);
	return FVector(Owner->CollisionRadius, Owner->CollisionRadius, Owner->CollisionHeight);
}

FVector UPrimitive::GetEncroachCenter(AActor* Owner)
{
	return Owner ? Owner->Location : FVector(0, 0, 0);
}
