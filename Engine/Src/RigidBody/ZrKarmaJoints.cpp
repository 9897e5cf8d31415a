// Constraints as ODE joints: a hinge, a ball and socket, a cone limit (a ball
// and socket whose swing is limited) and a wheel. A constraint joins its
// actors' bodies where it stands, about its own axes; one whose bodies do
// not exist yet waits for them.
#include "ZrKarmaPrivate.h"

#include <algorithm>
#include <cmath>

namespace
{
// Degrees to radians, kept to (-180, 180]; a value that is not finite is
// refused.
UBOOL AngleOf(FLOAT Degrees, dReal& Radians)
{
	if (!appKarmaFinite(Degrees) || std::fabs(Degrees) > 360.f)
		return 0;
	Radians = std::clamp(DOUBLE(Degrees), -179.9, 179.9) * PI / 180.0;
	return 1;
}

void WarnConstraint(AKConstraint* C, const TCHAR* What)
{
	GLog->Logf(NAME_Warning, TEXT("Constraint %s: %s"), C->GetName(), What);
}
} // namespace

void appKarmaDestroyJoint(FKarmaJoint* J)
{
	if (!J)
		return;
	if (FKarmaWorld* W = J->Model1 ? J->Model1->World : (J->Model2 ? J->Model2->World : nullptr))
		W->Joints.RemoveItem(J);
	if (J->Joint)
		dJointDestroy(J->Joint);
	if (J->Constraint && J->Constraint->JointData == J)
		J->Constraint->JointData = nullptr;
	delete J;
}

UBOOL appKarmaMakeJoint(FKarmaWorld* W, AKConstraint* C)
{
	guard(appKarmaMakeJoint);
	if (!W || !C || C->bDeleteMe)
		return 1;
	if (!C->JointActor1 && !C->JointActor2)
	{
		WarnConstraint(C, TEXT("joins no actor"));
		return 1;
	}
	if (C->JointActor1 == C->JointActor2)
	{
		WarnConstraint(C, TEXT("joins an actor to itself"));
		return 1;
	}
	FKarmaModel* M1 = appKarmaFindModel(C->JointActor1);
	FKarmaModel* M2 = appKarmaFindModel(C->JointActor2);
	// Wait until every joined actor has its body.
	if ((C->JointActor1 && (!M1 || !M1->Body)) || (C->JointActor2 && (!M2 || !M2->Body)))
		return 0;
	if ((M1 && M1->World != W) || (M2 && M2->World != W))
	{
		WarnConstraint(C, TEXT("joins bodies of another level"));
		return 1;
	}
	dReal Anchor[3];
	if (!appKarmaSaneVector(C->Location, 1e6f))
	{
		WarnConstraint(C, TEXT("stands at a place that is not finite"));
		return 1;
	}
	appKarmaToMetres(C->Location, Anchor);
	const FCoords Axes = GMath.UnitCoords / C->Rotation;
	const FVector Up = Axes.ZAxis, Forward = Axes.XAxis, Side = Axes.YAxis;
	dBodyID B1 = M1 ? M1->Body : nullptr;
	dBodyID B2 = M2 ? M2->Body : nullptr;
	if (!B1)
	{
		// ODE's first body must be a body; the world is the second.
		std::swap(B1, B2);
		std::swap(M1, M2);
	}
	dJointID J = nullptr;
	if (AKHinge* H = Cast<AKHinge>(C))
	{
		J = dJointCreateHinge(W->World, nullptr);
		dJointAttach(J, B1, B2);
		dJointSetHingeAnchor(J, Anchor[0], Anchor[1], Anchor[2]);
		dJointSetHingeAxis(J, Up.X, Up.Y, Up.Z);
		dReal Low = 0, High = 0;
		if (H->bLimited && AngleOf(H->LowAngle, Low) && AngleOf(H->HighAngle, High) && Low <= High)
		{
			dJointSetHingeParam(J, dParamLoStop, Low);
			dJointSetHingeParam(J, dParamHiStop, High);
		}
		else if (H->bLimited)
			WarnConstraint(C, TEXT("has limits that are not finite or not in order; it swings freely"));
	}
	else if (AKCarWheelJoint* Wheel = Cast<AKCarWheelJoint>(C))
	{
		J = dJointCreateHinge2(W->World, nullptr);
		dJointAttach(J, B1, B2);
		dJointSetHinge2Anchor(J, Anchor[0], Anchor[1], Anchor[2]);
		const dReal Axis1[3] = {Up.X, Up.Y, Up.Z}, Axis2[3] = {Side.X, Side.Y, Side.Z};
		dJointSetHinge2Axes(J, Axis1, Axis2);
		dReal Steer = 0;
		if (!AngleOf(Wheel->SteerAngle, Steer))
			WarnConstraint(C, TEXT("has a steering angle that is not finite"));
		dJointSetHinge2Param(J, dParamLoStop, Steer);
		dJointSetHinge2Param(J, dParamHiStop, Steer);
		const FLOAT K = Wheel->SuspensionStiffness, D = Wheel->SuspensionDamping;
		const dReal Step = KGData ? KGData->SubStepSeconds : 0.01;
		if (appKarmaFinite(K) && appKarmaFinite(D) && K > 0.f && D >= 0.f && Step * K + D > 0)
		{
			dJointSetHinge2Param(J, dParamSuspensionERP, Step * K / (Step * K + D));
			dJointSetHinge2Param(J, dParamSuspensionCFM, 1.0 / (Step * K + D));
		}
	}
	else
	{
		J = dJointCreateBall(W->World, nullptr);
		dJointAttach(J, B1, B2);
		dJointSetBallAnchor(J, Anchor[0], Anchor[1], Anchor[2]);
		if (AKConeLimit* Cone = Cast<AKConeLimit>(C))
		{
			// The swing about the two axes across the cone's axis is
			// limited; the twist about it is free.
			dReal Half = 0;
			if (AngleOf(Cone->HalfAngle, Half) && Half > 0)
			{
				FKarmaJoint* Limit = new FKarmaJoint;
				Limit->Constraint = nullptr;
				Limit->Model1 = M1;
				Limit->Model2 = M2;
				Limit->Joint = dJointCreateAMotor(W->World, nullptr);
				dJointAttach(Limit->Joint, B1, B2);
				dJointSetAMotorMode(Limit->Joint, dAMotorEuler);
				dJointSetAMotorAxis(Limit->Joint, 0, 1, Forward.X, Forward.Y, Forward.Z);
				dJointSetAMotorAxis(Limit->Joint, 2, B2 ? 2 : 0, Up.X, Up.Y, Up.Z);
				dJointSetAMotorParam(Limit->Joint, dParamLoStop, -Half);
				dJointSetAMotorParam(Limit->Joint, dParamHiStop, Half);
				dJointSetAMotorParam(Limit->Joint, dParamLoStop2, -std::min(Half, dReal(1.5)));
				dJointSetAMotorParam(Limit->Joint, dParamHiStop2, std::min(Half, dReal(1.5)));
				W->Joints.AddItem(Limit);
			}
			else
				WarnConstraint(C, TEXT("has a cone angle that is not finite or not positive; it swings freely"));
		}
	}
	FKarmaJoint* Made = new FKarmaJoint;
	Made->Constraint = C;
	Made->Joint = J;
	Made->Model1 = M1;
	Made->Model2 = M2;
	W->Joints.AddItem(Made);
	C->JointData = Made;
	dBodyEnable(B1);
	return 1;
	unguard;
}

void KTermConstraintKarma(AActor* Actor)
{
	guard(KTermConstraintKarma);
	AKConstraint* C = Cast<AKConstraint>(Actor);
	if (!C)
		return;
	FKarmaJoint* J = static_cast<FKarmaJoint*>(C->JointData);
	if (J)
	{
		// A cone limit's motor goes with its ball.
		if (FKarmaWorld* W = J->Model1 ? J->Model1->World : nullptr)
			for (INT i = W->Joints.Num() - 1; i >= 0; i--)
				if (i < W->Joints.Num() && !W->Joints(i)->Constraint && W->Joints(i)->Model1 == J->Model1 &&
				    W->Joints(i)->Model2 == J->Model2)
					appKarmaDestroyJoint(W->Joints(i));
		appKarmaDestroyJoint(J);
	}
	C->JointData = nullptr;
	if (FKarmaWorld* W = appKarmaWorldOf(C->XLevel))
		W->PendingConstraints.RemoveItem(C);
	unguard;
}

// The hinge angles of the last step, for script.
void appKarmaReadHingeAngles(FKarmaWorld* W)
{
	for (FKarmaJoint* J : W->Joints)
		if (AKHinge* H = J->Constraint ? Cast<AKHinge>(J->Constraint) : nullptr)
			H->CurrentAngle = FLOAT(dJointGetHingeAngle(J->Joint) * 180.0 / PI);
}
