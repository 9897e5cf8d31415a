// The rigid-body classes: the parameter objects' contact region and the
// mesh properties' collision primitives.
#include "ZrKarmaPrivate.h"
#include "ZrLineBatcher.h"

#include <algorithm>

// Registers the rigid-body classes, works out a parameter object's contact region, and stores,
// frees and draws a mesh's collision primitives. The region is a snapshot: it is built from the
// contacts that the body's model holds at the time of the call, so it goes stale until the next
// call.
IMPLEMENT_CLASS(UKarmaParamsCollision)
IMPLEMENT_CLASS(UKarmaParams)
IMPLEMENT_CLASS(UKarmaParamsRBFull)
IMPLEMENT_CLASS(UKarmaParamsSkel)
IMPLEMENT_CLASS(UKMeshProps)
IMPLEMENT_CLASS(AKActor)
IMPLEMENT_CLASS(AKRepulsor)
IMPLEMENT_CLASS(AKConstraint)
IMPLEMENT_CLASS(AKHinge)
IMPLEMENT_CLASS(AKBSJoint)
IMPLEMENT_CLASS(AKConeLimit)
IMPLEMENT_CLASS(AKCarWheelJoint)
IMPLEMENT_CLASS(AKVehicle)
IMPLEMENT_CLASS(USVehicleWheel)
IMPLEMENT_CLASS(ASVehicle)
IMPLEMENT_CLASS(AKTire)

void UKarmaParamsCollision::CalcContactRegion()
{
	guard(UKarmaParamsCollision::CalcContactRegion);
	// Cleared first, so a missing body or an empty contact list leaves a zero region instead of
	// the previous one.
	ContactRegionCenter = FVector(0, 0, 0);
	ContactRegionNormal = FVector(0, 0, 0);
	ContactRegionRadius = 0.f;
	ContactRegionNormalForce = 0.f;
	// The body whose parameters these are.
	FKarmaModel* M = appKarmaModelOfParams(this);
	if (!M || !M->Contacts.Num())
		return;
	FVector Center(0, 0, 0), Normal(0, 0, 0);
	for (const FKContactPoint& P : M->Contacts)
	{
		Center += P.Position;
		Normal += P.Normal;
	}
	Center /= FLOAT(M->Contacts.Num());
	// Opposing normals can cancel to zero; the radius below then measures the full distance and
	// the force comes out as 0.
	Normal = Normal.SafeNormal();
	FLOAT Radius = 0.f;
	for (const FKContactPoint& P : M->Contacts)
	{
		const FVector Off = P.Position - Center;
		// Takes away the part along the normal, leaving the distance within the contact plane: an
		// offset of (3, 4, 5) with normal (0, 0, 1) gives 5.
		Radius = std::max(Radius, (Off - Normal * (Off | Normal)).Size());
	}
	ContactRegionCenter = Center;
	ContactRegionNormal = Normal;
	ContactRegionRadius = Radius;
	// The force that holds the body up: its weight along the normal, shared
	// by the contacts (the solver's own contact forces are not kept).
	if (M->Body)
	{
		dMass Mass;
		dBodyGetMass(M->Body, &Mass);
		const FLOAT G = M->Owner && M->Owner->PhysicsVolume ? M->Owner->PhysicsVolume->Gravity.Size() : 950.f;
		// Gravity is in engine units, hence the scale. A level floor (Z = 1) carries the whole
		// weight, a normal with Z = 0.5 half of it, a wall or ceiling none.
		ContactRegionNormalForce = FLOAT(Mass.mass) * G * K_U2MEScale * std::max(0.f, Normal.Z);
	}
	unguard;
}

void UKMeshProps::Serialize(FArchive& Ar)
{
	guard(UKMeshProps::Serialize);
	Super::Serialize(Ar);
	// This order is the stored layout; changing it would misread data already saved.
	Ar << SphereElems << BoxElems << ConvexElems;
	unguard;
}

void UKMeshProps::Destroy()
{
	guard(UKMeshProps::Destroy);
	SphereElems.Empty();
	BoxElems.Empty();
	ConvexElems.Empty();
	Super::Destroy();
	unguard;
}

void UKMeshProps::Draw(FRenderInterface* RI, INT /*ShowFlags*/)
{
	guard(UKMeshProps::Draw);
	// The primitives are in the mesh's space: they are drawn through the
	// caller's transform (the owner's frame).
	if (!RI)
		return;
	FLineBatcher Lines(RI, 1);
	const FColor Color(0, 255, 128, 255);
	for (const FKBoxElem& B : BoxElems)
	{
		const FVector O = B.TM.TransformFVector(FVector(0, 0, 0));
		// X, Y and Z are full side lengths, so these are half edges; subtracting O leaves only the
		// direction and size.
		const FVector E[3] = {B.TM.TransformFVector(FVector(B.X * 0.5f, 0, 0)) - O,
		                      B.TM.TransformFVector(FVector(0, B.Y * 0.5f, 0)) - O,
		                      B.TM.TransformFVector(FVector(0, 0, B.Z * 0.5f)) - O};
		for (INT Corner = 0; Corner < 8; Corner++)
		{
			FVector P = O;
			for (INT a = 0; a < 3; a++)
				P += (Corner & (1 << a)) ? E[a] : -E[a];
			// A line starts only where the corner's bit for that axis is clear, so each of the 12
			// edges is drawn once: corner 0 draws three, corner 5 one, corner 7 none.
			for (INT a = 0; a < 3; a++)
				if (!(Corner & (1 << a)))
					Lines.DrawLine(P, P + E[a] * 2.f, Color);
		}
	}
	for (const FKSphereElem& S : SphereElems)
	{
		const FVector O = S.TM.TransformFVector(FVector(0, 0, 0));
		// Normalized so that a scale in TM does not change the drawn radius.
		const FVector X = S.TM.TransformNormal(FVector(1, 0, 0)).SafeNormal();
		const FVector Y = S.TM.TransformNormal(FVector(0, 1, 0)).SafeNormal();
		const FVector Z = S.TM.TransformNormal(FVector(0, 0, 1)).SafeNormal();
		Lines.DrawCircle(O, X, Y, Color, S.Radius, 16);
		Lines.DrawCircle(O, X, Z, Color, S.Radius, 16);
		Lines.DrawCircle(O, Y, Z, Color, S.Radius, 16);
	}
	// Joins the vertices in stored order as an open path, which need not follow the hull's edges;
	// fewer than two vertices draw nothing.
	for (const FKConvexElem& C : ConvexElems)
		for (INT i = 0; i + 1 < C.VertexData.Num(); i++)
			Lines.DrawLine(C.TM.TransformFVector(C.VertexData(i)), C.TM.TransformFVector(C.VertexData(i + 1)), Color);
	unguard;
}
