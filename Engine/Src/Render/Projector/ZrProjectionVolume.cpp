// The projection volume of a projector (planes, corners, box, texture and
// gradient transforms) and the collision primitive that tests boxes and
// lines against it.
#include "Engine.h"
#include "ZrProjector.h"

#include <algorithm>
#include <cmath>

// Computes the volume a projector shines through and answers collision checks against it.
// CalcMatrix derives planes, corners, box and transforms from the projector's placement, material
// size and field of view, stores them on the projector and refreshes its render record if it has
// one. The primitive holds no volume of its own: its checks cast the owner to AProjector and read
// those planes and the box, so CalcMatrix must have run since the last change. The checks return 0
// for a hit and 1 for a miss.
IMPLEMENT_CLASS(UProjectorPrimitive)

UProjectorPrimitive* GProjectorPrimitive = nullptr;

void MatrixMultiply(FMatrix& Result, const FMatrix& A, const FMatrix& B)
{
	// Building the product in a local lets Result be the same matrix as A or B.
	FMatrix Out(E_NoInit);
	for (INT i = 0; i < 4; i++)
		for (INT j = 0; j < 4; j++)
			Out.M[i][j] = A.M[i][0] * B.M[0][j] + A.M[i][1] * B.M[1][j] + A.M[i][2] * B.M[2][j] + A.M[i][3] * B.M[3][j];
	Result = Out;
}

void AProjector::CalcMatrix()
{
	guard(AProjector::CalcMatrix);
	// Without a material there is no size to work from, and the previous volume stays in place.
	if (!ProjectedMaterial)
		return;
	const FCoords Basis = GMath.UnitCoords / Rotation;
	const FVector Dir = Basis.XAxis;
	const FVector Right = Basis.YAxis, Left = -Basis.YAxis;
	const FVector Up = Basis.ZAxis, Down = -Basis.ZAxis;

	const FLOAT U = DrawScale * FLOAT(ProjectedMaterial->MaterialUSize());
	const FLOAT V = DrawScale * FLOAT(ProjectedMaterial->MaterialVSize());
	// Half the diagonal of the projected image: U = 60 and V = 80 give 50.
	const FLOAT R = appSqrt((U / 2) * (U / 2) + (V / 2) * (V / 2));
	// A material of size 0 gives a degenerate volume; its transforms stay
	// finite.
	const FLOAT SafeU = U != 0.f ? U : 1.f, SafeV = V != 0.f ? V : 1.f;

	const FVector Diagonals[4] = {Up + Left, Up - Left, -Up - Left, Left - Up};
	const UBOOL bRotating = Physics == PHYS_Rotating;
	// Normalised diagonals put the corners R away from Location. A rotating projector uses them at
	// their full length of sqrt(2), so its corners lie about 1.41 times as far out.
	for (INT i = 0; i < 4; i++)
		VolumeCorners[i] = Location + (bRotating ? Diagonals[i] : Diagonals[i].SafeNormal()) * R;

	// Plane normals point into the volume; PointCheck and LineCheck depend on that.
	VolumePlanes[0] = FPlane(Dir, Dir | Location);
	const FLOAT D = FLOAT(TraceDistance);
	if (FieldOfView == 0)
	{
		for (INT i = 0; i < 4; i++)
		{
			const FVector N = -Diagonals[i].SafeNormal();
			VolumePlanes[1 + i] = FPlane(N, N | VolumeCorners[i]);
		}
		// Maps the image's top left corner to (0,0) and its bottom right to (1,1); Location lands
		// on (0.5, 0.5).
		ProjectionTransform =
		    FCoords(Location + Left * (U / 2) + Up * (V / 2), Right / SafeU, Down / SafeV, Dir).Matrix();
		for (INT i = 0; i < 4; i++)
			VolumeCorners[4 + i] = VolumeCorners[i] + Dir * D;
	}
	else
	{
		// Angles outside 1..179 degrees have no frustum.
		const INT Fov = std::min(std::max(FieldOfView, 1), 179);
		const DOUBLE A = DOUBLE(Fov) * 0.5 * PI / 180.0;
		const FLOAT T = FLOAT(std::tan(A)), C = FLOAT(std::cos(A));
		// The apex lies as far behind Location as makes the image U wide there: 90 degrees and U =
		// 64 give 32.
		const FLOAT F = (U * 0.5f) / T;
		const FVector Apex = Location - Dir * F;
		VolumePlanes[1] = FPlane(Apex, VolumeCorners[1], VolumeCorners[0]);
		VolumePlanes[2] = FPlane(Apex, VolumeCorners[2], VolumeCorners[1]);
		VolumePlanes[3] = FPlane(Apex, VolumeCorners[3], VolumeCorners[2]);
		VolumePlanes[4] = FPlane(Apex, VolumeCorners[0], VolumeCorners[3]);
		const FMatrix M = FCoords(Apex, Right, Down, Dir).Matrix();
		// S moves the centre to 0.5 after the division by depth. At the edge x / z equals T, so T
		// * h + 0.5 = 1.
		const FLOAT h = 0.5f / T;
		const FMatrix S(FPlane(h, 0, 0, 0), FPlane(0, h, 0, 0), FPlane(0.5f, 0.5f, 1, 0), FPlane(0, 0, 0, 1));
		MatrixMultiply(ProjectionTransform, M, S);
		for (INT i = 0; i < 4; i++)
			VolumeCorners[4 + i] = VolumeCorners[i] + (VolumeCorners[i] - Apex).SafeNormal() * (D / C);
	}
	// Uses a far corner, so it must follow the branches that set them.
	VolumePlanes[5] = FPlane(-Dir, -Dir | VolumeCorners[7]);

	// The depth gradient: one texel in at the near plane, one short of the
	// end at depth TraceDistance. Too small a bitmap or no depth gives none.
	if (bUseGradient && GradientBitmap && GradientBitmap->VSize > 2 && TraceDistance > 0)
	{
		// With H = 64 and TraceDistance = 640 the origin lies 10 behind Location and K is 62 /
		// 40960. The coordinate then runs from about 0.015 at Location to 0.984 at full depth.
		const INT H = GradientBitmap->VSize;
		const FVector Origin = Location - Dir * FLOAT(TraceDistance / H);
		const FLOAT K = 1.f / (FLOAT(QWORD(TraceDistance) * QWORD(H)) / FLOAT(H - 2));
		GradientTransform = FCoords(Origin, FVector(0, 0, 0), Dir * K, FVector(0, 0, 0)).Matrix();
	}

	VolumeBox = FBox(0);
	for (INT i = 0; i < 8; i++)
		VolumeBox += VolumeCorners[i];

	if (RenderInfo)
		RenderInfo->Refresh(this);
	unguard;
}

/*-----------------------------------------------------------------------------
    The collision primitive.
-----------------------------------------------------------------------------*/

void UProjectorPrimitive::Destroy()
{
	// Clears the shared pointer, so that GetPrimitive creates a new primitive instead of returning
	// a destroyed one.
	if (GProjectorPrimitive == this)
		GProjectorPrimitive = nullptr;
	UPrimitive::Destroy();
}

namespace
{
// How far a box of half size Extent reaches along the normal N.
FLOAT ProjectorPushOut(const FVector& N, const FVector& Extent)
{
	// For N = (0.6, 0.8, 0) and Extent = (10, 20, 5) this is 6 + 16 = 22.
	return appFabs(N.X * Extent.X) + appFabs(N.Y * Extent.Y) + appFabs(N.Z * Extent.Z);
}
} // namespace

INT UProjectorPrimitive::PointCheck(FCheckResult& Result, AActor* Owner, FVector Location, FVector Extent,
                                    DWORD /*ExtraNodeFlags*/)
{
	AProjector* P = Cast<AProjector>(Owner);
	if (!P)
		return 1;
	for (INT i = 0; i < 6; i++)
	{
		const FPlane& Plane = P->VolumePlanes[i];
		// One plane with the whole box behind it is enough for a miss.
		if (Plane.PlaneDot(Location) < -ProjectorPushOut(Plane, Extent))
			return 1;
	}
	// A box can pass the planes one by one and still lie beyond the volume near an edge; the grown
	// bounding box rejects more of these.
	const FBox Grown(P->VolumeBox.Min - Extent, P->VolumeBox.Max + Extent);
	if (Location.X < Grown.Min.X || Location.Y < Grown.Min.Y || Location.Z < Grown.Min.Z ||
	    Location.X > Grown.Max.X || Location.Y > Grown.Max.Y || Location.Z > Grown.Max.Z)
		return 1;
	Result.Actor = P;
	Result.Location = Location;
	Result.Normal = P->Direction();
	return 0;
}

INT UProjectorPrimitive::LineCheck(FCheckResult& Result, AActor* Owner, FVector End, FVector Start, FVector Extent,
                                   DWORD /*ExtraNodeFlags*/, DWORD /*TraceFlags*/)
{
	AProjector* P = Cast<AProjector>(Owner);
	if (!P)
		return 1;
	FPlane Planes[12];
	for (INT i = 0; i < 6; i++)
	{
		const FPlane& Plane = P->VolumePlanes[i];
		// Lowering W moves the plane outwards by the box's reach, so the box can be traced as a
		// single point.
		Planes[i] = FPlane(Plane, Plane.W - ProjectorPushOut(Plane, Extent));
	}
	const FBox& B = P->VolumeBox;
	Planes[6] = FPlane(0, 0, 1, B.Min.Z - Extent.Z);
	Planes[7] = FPlane(0, 0, -1, -(B.Max.Z + Extent.Z));
	Planes[8] = FPlane(1, 0, 0, B.Min.X - Extent.X);
	Planes[9] = FPlane(-1, 0, 0, -(B.Max.X + Extent.X));
	Planes[10] = FPlane(0, 1, 0, B.Min.Y - Extent.Y);
	Planes[11] = FPlane(0, -1, 0, -(B.Max.Y + Extent.Y));

	const FVector Delta = End - Start;
	const FLOAT L = Delta.Size();
	// A trace of almost no length gets a zero direction. Each Denom is then 0, and the loop
	// becomes a test of Start alone.
	const FVector Dir = Delta.SizeSquared() < SMALL_NUMBER ? FVector(0, 0, 0) : Delta / L;
	FLOAT TNear = -3.4028235e38f, TFar = L;
	INT HitPlane = INDEX_NONE;
	for (INT i = 0; i < 12; i++)
	{
		const FPlane& Plane = Planes[i];
		// Dist is positive when Start lies outside the plane; Denom is negative when the trace
		// heads inwards. T is the distance along the trace to the plane.
		const FLOAT Dist = Plane.W - (static_cast<const FVector&>(Plane) | Start);
		const FLOAT Denom = -(static_cast<const FVector&>(Plane) | Dir);
		if (Denom == 0.f)
		{
			if (Dist > 0.f)
				return 1;
			continue;
		}
		const FLOAT T = -Dist / Denom;
		if (Denom < 0.f)
		{
			if (T > TFar)
				return 1;
			// The last plane entered is where the trace gets in, so it supplies the time and
			// normal of the hit.
			if (T > TNear)
			{
				TNear = T;
				HitPlane = i;
			}
		}
		else
		{
			// The trace left through this plane before it began.
			if (T < 0.f)
				return 1;
			TFar = std::min(TFar, T);
		}
	}
	Result.Actor = P;
	Result.Primitive = nullptr;
	if (TNear >= 0.f)
	{
		// clang-format off
		check(HitPlane!=INDEX_NONE);
		// clang-format on
		Result.Time = L > 0.f ? TNear / L : 0.f;
		Result.Location = Start + Delta * Result.Time;
		// Plane normals point inwards, so the sign is turned to make the hit normal face out.
		Result.Normal = -static_cast<const FVector&>(Planes[HitPlane]);
		return 0;
	}
	// No plane was entered at or after Start, so the hit is at Start, facing back along the trace.
	Result.Time = 0.f;
	Result.Location = Start;
	Result.Normal = -Dir;
	return 0;
}

FBox UProjectorPrimitive::GetCollisionBoundingBox(const AActor* Owner) const
{
	// The cast is unchecked: Owner must be a projector or null.
	const AProjector* P = static_cast<const AProjector*>(Owner);
	return P ? FBox(P->VolumeBox) : FBox(0);
}

INT UProjectorPrimitive::UseCylinderCollision(const AActor* /*Owner*/)
{
	return 0;
}

FVector UProjectorPrimitive::GetEncroachExtent(AActor* Owner)
{
	const FBox B = GetCollisionBoundingBox(Owner);
	return (B.Max - B.Min) * 0.5f;
}

FVector UProjectorPrimitive::GetEncroachCenter(AActor* Owner)
{
	const FBox B = GetCollisionBoundingBox(Owner);
	return (B.Min + B.Max) * 0.5f;
}
