// The wheels' ground contacts and tyre state: each sub-step every wheel of
// a simulated vehicle probes the ground with a line check and keeps at most
// one kit contact between the chassis and the world, at its lowest point,
// along the chassis up axis; friction, slip and softness come from the
// wheel's fields. The group of a wheel lives from its first touch until the
// chassis body (or its world) goes away.
#include <cmath>

#include "ZrKarmaKit.h"
#include "ZrKarmaPrivate.h"
#include "ZrMover.h"
#include "ZrPrimitive.h"
#include "ZrTempLineBatcher.h"

namespace
{
// Places each wheel of a vehicle on the ground once per physics sub-step and hands the result to
// the physics kit. For each set wheel, up to the cap, preContactUpdate traces a line down the
// chassis, reuses or makes the wheel's contact group, fills its one contact and writes
// compression, skid and touch values back to the wheel. The wheel and its group point at each
// other, and the helpers rely on both links agreeing. The last three functions end groups: for a
// whole vehicle, for groups whose wheel is no longer simulated, and for a destroyed wheel.
FLOAT Lesser(FLOAT A, FLOAT B)
{
	return A <= B ? A : B;
}
FLOAT Greater(FLOAT A, FLOAT B)
{
	return A >= B ? A : B;
}

FVector Row(const FMatrix& M, INT R)
{
	return FVector(M.M[R][0], M.M[R][1], M.M[R][2]);
}

// An axis shorter than 0.0001 (squared length under 1e-8) comes back as it is, because
// UnsafeNormal would divide by almost zero.
FVector NormalisedRow(const FMatrix& M, INT R)
{
	const FVector V = Row(M, R);
	return V.SizeSquared() >= 1e-8f ? V.UnsafeNormal() : V;
}

FVector KitNormalise(FVector V)
{
	MeVector3 K = {V.X, V.Y, V.Z};
	MeVector3Normalize(K);
	return FVector(K[0], K[1], K[2]);
}

void DebugLine(const FVector& A, const FVector& B, BYTE R, BYTE G, BYTE Bl)
{
	if (GTempLineBatcher)
		GTempLineBatcher->AddLine(A, B, FColor(R, G, Bl));
}

MdtContactGroupID GroupOf(USVehicleWheel* W)
{
	return static_cast<MdtContactGroupID>(W->ContactGroup);
}

// The wheel's group when it acts on this chassis; one made for another
// chassis (the wheel moved between vehicles, or its chassis body was made
// anew) goes, and the wheel gets a new one.
MdtContactGroupID GroupOf(USVehicleWheel* W, FKarmaModel* Chassis)
{
	MdtContactGroupID G = GroupOf(W);
	// The group itself is read here, so ContactGroup must be null or a live group.
	if (G && (G->Wheel != W || G->Body0 != Chassis || G->World != Chassis->World))
	{
		// A group that names another wheel is left to that wheel; just the stale pointer is
		// dropped.
		if (G->Wheel == W)
			MdtContactGroupDestroy(G);
		W->ContactGroup = nullptr;
		G = nullptr;
	}
	return G;
}

// Whether the vehicle simulates the wheel: one of its first
// MaxSimulatedWheels wheels that are set.
UBOOL Simulates(const ASVehicle* V, const USVehicleWheel* Wheel)
{
	// Counts as preContactUpdate does: empty slots don't use up the cap. With slots empty, A, B
	// and a cap of 2, both A and B count.
	INT Count = 0;
	for (INT i = 0; i < V->Wheels.Num() && Count < ASVehicle::MaxSimulatedWheels; i++)
		if (const USVehicleWheel* W = V->Wheels(i))
		{
			if (W == Wheel)
				return 1;
			Count++;
		}
	return 0;
}

void WarnOnce(const ASVehicle* V, const TCHAR* Text)
{
	// Keyed by vehicle and text checksum, so one vehicle can still log a different text.
	static FObjectWarnList Warned(TEXT("SVehicle contacts"), 4096);
	if (Warned.First(V, appStrCrc(Text)))
		GLog->Logf(NAME_Warning, TEXT("%s (%s)"), Text, V->GetName());
}
} // namespace

void ASVehicle::preContactUpdate()
{
	guard(ASVehicle::preContactUpdate);
	AVehicle::preContactUpdate();
	if (Physics != PHYS_Karma || bDeleteMe || !XLevel)
		return;

	const FMatrix L2W = LocalToWorld();
	// The matrix rows are the chassis axes, so D points down through the chassis, not along world
	// gravity.
	const FVector D = -NormalisedRow(L2W, 2);
	const FVector Side = NormalisedRow(L2W, 1);

	FKarmaModel* Model = getKModel();
	MdtBodyID Body = Model ? McdModelGetBody(Model) : nullptr;
	MeMatrix4* KitPose = Model ? McdModelGetTransformPtr(Model) : nullptr;
	if (!Model || !Body || !KitPose || !McdModelGetGeometry(Model))
	{
		if (Wheels.Num())
			WarnOnce(this, TEXT("ASVehicle::preContactUpdate : no collision model or body; the wheels make no contacts"));
		return;
	}
	// The steering axes come from the kit's own pose, while the line check uses the actor's
	// matrix.
	const FVector Yk((*KitPose)[1][0], (*KitPose)[1][1], (*KitPose)[1][2]);
	const FVector Zk((*KitPose)[2][0], (*KitPose)[2][1], (*KitPose)[2][2]);
	const UBOOL bDraw = KGData && (KGData->DebugDrawFlags & KDRAW_Wheel);
	bAnyWheelTouching = 0;

	INT Count = 0;
	for (INT i = 0; i < Wheels.Num() && Count < MaxSimulatedWheels; i++)
	{
		USVehicleWheel* W = Wheels(i);
		if (!W)
			continue;
		Count++;
		// Results are cleared before the check, so a wheel in the air doesn't keep values from its
		// last touch. AxleDirection is not cleared.
		W->Compression = 0.f;
		W->bTouchingGround = 0;
		W->RollDirection = FVector(0, 0, 0);
		W->NormalForce = 0.f;
		W->SkidSpeed = 0.f;
		W->SkidAngle = 0.f;

		const FVector P = L2W.TransformFVector(W->LocalCenter);
		const FVector C = P - D * W->CenterRaise;
		// The line runs from the wheel's top to one radius below its bottom, three radii in all,
		// so the bottom lies at time 2/3.
		const FVector Top = C - D * W->Radius;
		const FVector Bottom = C + D * W->Radius;
		const FVector End = C + D * (2.f * W->Radius);

		FCheckResult Hit(1.f);
		const UBOOL bClear = XLevel->SingleLineCheck(Hit, this, End, Top, 0x87);
		// Only ground at or above the wheel's lowest point counts. With radius 30 the line is 90
		// long, and a hit at time 0.8 is 72 down, past the bottom at 60, so it is no touch.
		const UBOOL bTouch = !bClear && Hit.Actor && Hit.Time <= 0.6666f;
		const FLOAT HitTime = bClear ? 1.f : Hit.Time;

		FVector V(0, 0, 0);
		// Ground that moves carries the contact along; other ground keeps a velocity of zero.
		if (bTouch && Hit.Actor->IsA(AMover::StaticClass()))
			V = Hit.Actor->Velocity * 1.1f;
		V = V * K_U2MEScale;

		if (bDraw)
		{
			const FVector Mid = Top + D * (3.f * HitTime * W->Radius);
			DebugLine(Top, Mid, 0, 0, 255);
			DebugLine(Mid, End, 0, 255, 255);
			const FVector S = Bottom - D * W->SpringTravel;
			DebugLine(S, S + Side * 10.f, 255, 0, 255);
		}

		MdtContactGroupID G = GroupOf(W, Model);
		if (!bTouch)
		{
			// The group is emptied and disabled but kept, so a wheel that bounces reuses it on its
			// next touch.
			if (G)
			{
				// A group holds at most one contact; any extra is dropped too.
				while (MdtContactID First = MdtContactGroupGetFirstContact(G))
					MdtContactGroupDestroyContact(G, First);
				MdtConstraintID Con = MdtContactGroupQuaConstraint(G);
				if (MdtConstraintIsEnabled(Con))
					MdtConstraintDisable(Con);
			}
		}
		else
		{
			if (!G)
			{
				G = MdtContactGroupCreate(McdModelGetSpace(Model));
				if (!G)
					continue;
				MdtConstraintID Con = MdtContactGroupQuaConstraint(G);
				// The chassis is the first body and the world, given as null, the second. GroupOf
				// later checks the first body against the chassis.
				MdtConstraintSetBodies(Con, Body, nullptr);
				MdtConstraintEnable(Con);
				// Both links are set together; GroupOf and appKarmaDropLostWheels discard a group
				// when they disagree.
				G->Wheel = W;
				W->ContactGroup = G;
			}
			MdtContactID Contact = MdtContactGroupGetFirstContact(G);
			if (!Contact)
				Contact = MdtContactGroupCreateContact(G);
			if (!Contact)
				continue;
			// Exactly one contact a group.
			while (MdtContactGroupGetCount(G) > 1)
			{
				MdtContactID Extra = MdtContactGroupGetFirstContact(G);
				if (Extra == Contact)
					break;
				MdtContactGroupDestroyContact(G, Extra);
			}
			MdtContactParamsID Params = MdtContactGetParams(Contact);

			float PosMe[3];
			KU2MEPosition(PosMe, Bottom);
			// The normal is the chassis up axis, whatever the slope of the ground that was hit.
			const FVector N = -D;
			MdtContactSetPosition(Contact, PosMe[0], PosMe[1], PosMe[2]);
			MdtContactSetNormal(Contact, N.X, N.Y, N.Z);
			MdtContactSetWorldVelocity(Contact, V.X, V.Y, V.Z);
			// Turns the hit time into the depth of the wheel in the ground. Radius 30 and time 0.5
			// give 0.1666 * 90, about 15 units, which the next step makes 0.3 kit units before the
			// bias.
			const FLOAT Depth = (0.6666f - Hit.Time) * W->Radius * 3.f;
			W->Compression = Depth;
			const FLOAT Pen = Depth * 0.02f - W->PenetrationBias;
			MdtContactSetPenetration(Contact, Pen * W->PenetrationScale);
			// Past its travel the spring is bottomed out and the contact goes nearly rigid. A
			// travel of 10 is 0.2 kit units, so a Pen of 0.3 takes 0.001. The test uses Pen before
			// PenetrationScale.
			const FLOAT Softness = Pen > W->SpringTravel * 0.02f ? 0.001f : W->SpringSoftness;

			// The axle steered about the chassis up axis.
			const FLOAT Steer = std::isfinite(W->SteerAngle) ? W->SteerAngle : 0.f;
			// Half the steer angle in radians, as a quaternion rotation needs: 30 degrees give
			// 0.2618.
			const DOUBLE H = DOUBLE(Steer) * 0.0055555557 * 3.141592653589793 * 0.5;
			const FLOAT CosH = FLOAT(std::cos(H)), SinH = FLOAT(std::sin(H));
			const FVector U = Zk * SinH;
			// Rotates the axle Yk about Zk by the quaternion formula. At 90 degrees the first two
			// terms vanish and the last gives Zk cross Yk.
			const FVector A = Yk * (CosH * CosH - SinH * SinH * Zk.SizeSquared()) + U * (2.f * (U | Yk)) +
			                  (U ^ Yk) * (2.f * CosH);
			W->AxleDirection = A;

			FVector Forward, Primary;
			const FLOAT AN = A | N;
			// Within about 2.6 degrees of the normal the cross product is too short to give a
			// direction, so the other branch picks one.
			if (std::fabs(AN) <= 0.999f)
			{
				Forward = KitNormalise(A ^ N);
				// The axle flattened into the contact plane: the sideways direction.
				Primary = KitNormalise(A - N * AN);
			}
			else
			{
				// Taking the larger of X and Y keeps the root above zero for a unit normal, and
				// both results are at right angles to N.
				if (std::fabs(N.X) > std::fabs(N.Y))
				{
					const FLOAT k = 1.f / appSqrt(N.X * N.X + N.Z * N.Z);
					Forward = FVector(N.Z * k, 0.f, -N.X * k);
				}
				else
				{
					const FLOAT k = 1.f / appSqrt(N.Y * N.Y + N.Z * N.Z);
					Forward = FVector(0.f, -N.Z * k, N.Y * k);
				}
				Primary = N ^ Forward;
			}
			// The primary direction is sideways, which is why the side values go to the primary
			// setters below and the forward values to the secondary ones.
			MdtContactSetDirection(Contact, Primary.X, Primary.Y, Primary.Z);
			W->RollDirection = Forward;

			MeVector3 F = {0, 0, 0};
			MdtConstraintGetForce(MdtContactGroupQuaConstraint(G), 0, F);
			// The part of the constraint force along the normal; a pull counts as zero.
			W->NormalForce = Greater(0.f, F[0] * N.X + F[1] * N.Y + F[2] * N.Z);
			// With almost no forward friction, 0.005 for example, friction acts along the side
			// direction alone and the wheel rolls freely.
			MdtContactParamsSetType(Params, W->ForwardFriction >= 0.01f ? MdtContactTypeFriction2D
			                                                             : MdtContactTypeFriction1D);
			MdtContactParamsSetFrictionModel(Params, MdtFrictionModelBox);
			MdtContactParamsSetPrimaryFriction(Params, W->SideFriction);
			MdtContactParamsSetSecondaryFriction(Params, W->ForwardFriction);
			MdtContactParamsSetPrimarySlip(Params, W->SideSlip);
			MdtContactParamsSetSecondarySlip(Params, W->ForwardSlip);
			MdtContactParamsSetSoftness(Params, Softness);
			MdtContactParamsSetRestitution(Params, W->Bounciness);
			MdtContactParamsSetMaxAdhesiveForce(Params, W->MaxGripForce);

			MeVector3 BodyVel = {0, 0, 0};
			const MeVector3 PosK = {PosMe[0], PosMe[1], PosMe[2]};
			MdtBodyGetVelocityAtPoint(Body, PosK, BodyVel);
			// Velocity relative to the ground, so a wheel at rest on a moving mover doesn't skid.
			const FVector Vrel = FVector(BodyVel[0], BodyVel[1], BodyVel[2]) - V;
			const FVector Vt = Vrel - N * (Vrel | N);
			// Tread speed minus ground speed, with 50 units to a kit unit. Radius 30, spin 10 and
			// forward speed 5 give 300 - 250 = 50; a locked wheel rolling forward gives a negative
			// value.
			W->SkidSpeed = W->Radius * W->SpinRate - 50.f * (Forward | Vrel);
			// Below 0.05 kit units a second the direction of travel means nothing.
			if (Vt.SizeSquared() < 0.0025f)
				W->SkidAngle = 0.f;
			else
			{
				// The clamp keeps acos in its domain and holds the angle to 0 to 90 degrees;
				// sliding backwards reads as 90.
				const FLOAT Cos = Lesser(Greater(Forward | Vt.UnsafeNormal(), 0.f), 1.f);
				W->SkidAngle = FLOAT(std::acos(DOUBLE(Cos)) * 57.29577951308232);
			}
			if (bDraw)
			{
				FVector Back;
				KME2UPosition(&Back, PosMe);
				DebugLine(Back, Back + Forward * 10.f, 0, 255, 0);
				DebugLine(Back, Back + Primary * 10.f, 0, 0, 255);
			}
			W->bTouchingGround = 1;
			bAnyWheelTouching = 1;
			MdtConstraintID Con = MdtContactGroupQuaConstraint(G);
			// Needed for a kept group that was disabled while the wheel was in the air.
			if (!MdtConstraintIsEnabled(Con))
				MdtConstraintEnable(Con);
		}
		// Adds the bias, back in world units, and the raise; a wheel in the air ends with these
		// offsets alone.
		W->Compression = W->Compression + W->PenetrationBias * 50.f + W->CenterRaise;
	}
	unguard;
}

void KTermSVehicleDynamics(ASVehicle* Vehicle)
{
	guard(KTermSVehicleDynamics);
	if (!Vehicle)
		return;
	// Goes over all wheels without the simulation cap, so a group held by a wheel beyond it is
	// released too.
	for (INT i = 0; i < Vehicle->Wheels.Num(); i++)
	{
		USVehicleWheel* W = Vehicle->Wheels(i);
		if (!W || !W->ContactGroup)
			continue;
		MdtContactGroupID G = GroupOf(W);
		MdtConstraintID Con = MdtContactGroupQuaConstraint(G);
		if (MdtConstraintIsEnabled(Con))
			MdtConstraintDisable(Con);
		MdtContactGroupDestroy(G);
		W->ContactGroup = nullptr;
	}
	unguard;
}

void appKarmaDropLostWheels(FKarmaWorld* World)
{
	guard(appKarmaDropLostWheels);
	if (!World)
		return;
	// Runs from the end, so that taking an entry out of the list can't make the loop skip one.
	for (INT i = World->KitGroups.Num() - 1; i >= 0; i--)
	{
		FKarmaContactGroup* G = World->KitGroups(i);
		// Groups without a wheel are not tyre contacts and stay.
		if (!G->Wheel)
			continue;
		const ASVehicle* V = G->Body0 ? Cast<ASVehicle>(G->Body0->Owner) : nullptr;
		// A group survives only if its chassis owner is a live vehicle, the wheel points back at
		// it and the vehicle still simulates that wheel.
		if (!V || V->bDeleteMe || G->Wheel->ContactGroup != G || !Simulates(V, G->Wheel))
			MdtContactGroupDestroy(G);
	}
	unguard;
}

void USVehicleWheel::Destroy()
{
	guard(USVehicleWheel::Destroy);
	// The group goes before the base destroys the wheel, since it holds a pointer to the wheel.
	if (MdtContactGroupID G = GroupOf(this))
		MdtContactGroupDestroy(G);
	ContactGroup = nullptr;
	Super::Destroy();
	unguard;
}
