// The kit's contact groups, contacts, contact parameters, bodies and models
// on ODE. A group keeps its contacts from step to step; before each solve
// every contact of an enabled group becomes one ODE contact joint between
// the group's bodies (box friction as ODE's force-limited friction, slip,
// softness as the contact's CFM, restitution as bounce, the surface's
// velocity as the contact's motion), and after the solve the joints'
// feedback is the group's force. Every value is checked before ODE sees it.
#include "ZrKarmaPrivate.h"

#include <algorithm>
#include <cmath>

namespace
{
// The fields of a kit contact whose bad values are refused.
enum : DWORD
{
	KITFIELD_Position = 0x01,
	KITFIELD_Normal = 0x02,
	KITFIELD_Penetration = 0x04,
	KITFIELD_Direction = 0x08,
	KITFIELD_Velocity = 0x10,
};

// The largest magnitudes a contact takes: metres, metres per second,
// newtons (and the softness, slip and restitution figures).
const MeReal MAX_KIT_DISTANCE = 1e5f;
const MeReal MAX_KIT_SPEED = 1e4f;
const MeReal MAX_KIT_FORCE = 1e9f;

UBOOL Finite3(MeReal X, MeReal Y, MeReal Z, MeReal Limit)
{
	return std::isfinite(X) && std::isfinite(Y) && std::isfinite(Z) && std::fabs(X) <= Limit &&
	       std::fabs(Y) <= Limit && std::fabs(Z) <= Limit;
}

UBOOL Accept(FKarmaKitContact* C, DWORD Field, UBOOL bGood, const TCHAR* What)
{
	if (bGood)
		return 1;
	if (C && !(C->WarnedFields & Field))
	{
		C->WarnedFields |= Field;
		GLog->Logf(NAME_Warning, TEXT("Rigid-body contact: refused %s that is not finite or out of range"), What);
	}
	return 0;
}

// A figure of a contact's parameters: finite and in [0, Limit] (one
// warning per parameter block).
UBOOL AcceptFigure(MdtContactParamsID P, MeReal Value, MeReal Limit, const TCHAR* What)
{
	if (std::isfinite(Value) && Value >= 0 && Value <= Limit)
		return 1;
	if (!P->bWarned)
		GLog->Logf(NAME_Warning, TEXT("Rigid-body contact: refused %s that is not finite or out of range"), What);
	P->bWarned = 1;
	return 0;
}

dReal Dot(const dReal* A, const dReal* B)
{
	return A[0] * B[0] + A[1] * B[1] + A[2] * B[2];
}

// V normalised in place; false (V unchanged) when it has no length.
UBOOL Normalise(dReal* V)
{
	const dReal L = std::sqrt(Dot(V, V));
	if (!(L > 1e-9) || !std::isfinite(L))
		return 0;
	V[0] /= L;
	V[1] /= L;
	V[2] /= L;
	return 1;
}

UBOOL GroupActs(const FKarmaContactGroup* G)
{
	return G && G->bEnabled && G->Body0 && G->Body0->Body && G->World;
}
} // namespace

/*-----------------------------------------------------------------------------
    Contact groups.
-----------------------------------------------------------------------------*/

MdtContactGroupID MdtContactGroupCreate(MdtWorldID World)
{
	if (!World)
		return nullptr;
	FKarmaContactGroup* G = new FKarmaContactGroup;
	G->World = World;
	World->KitGroups.AddItem(G);
	return G;
}

void MdtContactGroupDestroy(MdtContactGroupID G)
{
	if (!G)
		return;
	while (G->Contacts.Num())
		MdtContactGroupDestroyContact(G, G->Contacts.Last());
	if (G->World)
		G->World->KitGroups.RemoveItem(G);
	// No wheel keeps the handle of a group that is gone.
	if (G->Wheel && G->Wheel->ContactGroup == G)
		G->Wheel->ContactGroup = nullptr;
	delete G;
}

MdtConstraintID MdtContactGroupQuaConstraint(MdtContactGroupID G)
{
	return G;
}

INT MdtContactGroupGetCount(MdtContactGroupID G)
{
	return G ? G->Contacts.Num() : 0;
}

MdtContactID MdtContactGroupGetFirstContact(MdtContactGroupID G)
{
	return G && G->Contacts.Num() ? G->Contacts(0) : nullptr;
}

MdtContactID MdtContactGroupCreateContact(MdtContactGroupID G)
{
	if (!G || !G->World || !KGData)
		return nullptr;
	// A map's groups share the bound of one step's contacts.
	if (G->Contacts.Num() >= KGData->MaxContacts)
		return nullptr;
	FKarmaKitContact* C = new FKarmaKitContact;
	G->Contacts.AddItem(C);
	return C;
}

void MdtContactGroupDestroyContact(MdtContactGroupID G, MdtContactID C)
{
	if (!G || !C || G->Contacts.FindItemIndex(C) == INDEX_NONE)
		return;
	// Its joint of the last step writes no more into it.
	if (C->Joint)
		dJointSetFeedback(C->Joint, nullptr);
	G->Contacts.RemoveItem(C);
	delete C;
}

/*-----------------------------------------------------------------------------
    The group as a constraint.
-----------------------------------------------------------------------------*/

void MdtConstraintEnable(MdtConstraintID G)
{
	if (G)
		G->bEnabled = 1;
}

void MdtConstraintDisable(MdtConstraintID G)
{
	if (G)
		G->bEnabled = 0;
}

UBOOL MdtConstraintIsEnabled(MdtConstraintID G)
{
	return G && G->bEnabled;
}

void MdtConstraintSetBodies(MdtConstraintID G, MdtBodyID Body0, MdtBodyID Body1)
{
	if (!G)
		return;
	// Bodies of another world, or one body twice, are not joined.
	if ((Body0 && Body0->World != G->World) || (Body1 && Body1->World != G->World) || (Body0 && Body0 == Body1))
	{
		GLog->Logf(NAME_Warning, TEXT("Rigid-body contact: refused bodies of another world or one body twice"));
		return;
	}
	G->Body0 = Body0;
	G->Body1 = Body1;
}

void MdtConstraintGetForce(MdtConstraintID G, DWORD BodyIndex, MeVector3 Force)
{
	if (!Force)
		return;
	for (INT i = 0; i < 3; i++)
		Force[i] = G && BodyIndex < 2 ? MeReal(G->LastForce[BodyIndex][i]) : 0.f;
}

/*-----------------------------------------------------------------------------
    Contacts and their parameters.
-----------------------------------------------------------------------------*/

MdtContactParamsID MdtContactGetParams(MdtContactID C)
{
	return C ? &C->Params : nullptr;
}

void MdtContactSetPosition(MdtContactID C, MeReal X, MeReal Y, MeReal Z)
{
	if (C && Accept(C, KITFIELD_Position, Finite3(X, Y, Z, MAX_KIT_DISTANCE), TEXT("a contact position")))
	{
		C->Position[0] = X;
		C->Position[1] = Y;
		C->Position[2] = Z;
	}
}

void MdtContactSetNormal(MdtContactID C, MeReal X, MeReal Y, MeReal Z)
{
	if (!C)
		return;
	dReal N[3] = {X, Y, Z};
	if (Accept(C, KITFIELD_Normal, Finite3(X, Y, Z, MAX_KIT_DISTANCE) && Normalise(N), TEXT("a contact normal")))
		for (INT i = 0; i < 3; i++)
			C->Normal[i] = N[i];
}

void MdtContactSetPenetration(MdtContactID C, MeReal Penetration)
{
	if (C && Accept(C, KITFIELD_Penetration, std::isfinite(Penetration) && std::fabs(Penetration) <= MAX_KIT_DISTANCE,
	                TEXT("a contact penetration")))
		C->Penetration = Penetration;
}

void MdtContactSetDirection(MdtContactID C, MeReal X, MeReal Y, MeReal Z)
{
	if (!C)
		return;
	dReal D[3] = {X, Y, Z};
	if (Accept(C, KITFIELD_Direction, Finite3(X, Y, Z, MAX_KIT_DISTANCE) && Normalise(D), TEXT("a contact direction")))
		for (INT i = 0; i < 3; i++)
			C->Direction[i] = D[i];
}

void MdtContactSetWorldVelocity(MdtContactID C, MeReal X, MeReal Y, MeReal Z)
{
	if (C && Accept(C, KITFIELD_Velocity, Finite3(X, Y, Z, MAX_KIT_SPEED), TEXT("a contact velocity")))
	{
		C->Velocity[0] = X;
		C->Velocity[1] = Y;
		C->Velocity[2] = Z;
	}
}

void MdtContactParamsSetType(MdtContactParamsID P, MdtContactType Type)
{
	if (P && Type >= MdtContactTypeFrictionZero && Type <= MdtContactTypeFriction2D)
		P->Type = Type;
}

void MdtContactParamsSetFrictionModel(MdtContactParamsID P, MdtFrictionModel Model)
{
	if (P && (Model == MdtFrictionModelBox || Model == MdtFrictionModelNormalForce))
		P->FrictionModel = Model;
}

#define ZR_KIT_PARAM_SETTER(Func, Field, Limit, What)                                                                  \
	void Func(MdtContactParamsID P, MeReal Value)                                                                      \
	{                                                                                                                  \
		if (P && AcceptFigure(P, Value, Limit, TEXT(What)))                                                            \
			P->Field = Value;                                                                                          \
	}
ZR_KIT_PARAM_SETTER(MdtContactParamsSetPrimaryFriction, PrimaryFriction, MAX_KIT_FORCE, "a friction")
ZR_KIT_PARAM_SETTER(MdtContactParamsSetSecondaryFriction, SecondaryFriction, MAX_KIT_FORCE, "a friction")
ZR_KIT_PARAM_SETTER(MdtContactParamsSetPrimarySlip, PrimarySlip, 1e3f, "a slip")
ZR_KIT_PARAM_SETTER(MdtContactParamsSetSecondarySlip, SecondarySlip, 1e3f, "a slip")
ZR_KIT_PARAM_SETTER(MdtContactParamsSetSoftness, Softness, 1e3f, "a softness")
ZR_KIT_PARAM_SETTER(MdtContactParamsSetRestitution, Restitution, 1.f, "a restitution")
ZR_KIT_PARAM_SETTER(MdtContactParamsSetMaxAdhesiveForce, MaxAdhesiveForce, MAX_KIT_FORCE, "an adhesive force")
#undef ZR_KIT_PARAM_SETTER

/*-----------------------------------------------------------------------------
    The step: contacts into the solver, forces out of it.
-----------------------------------------------------------------------------*/

void appKarmaAddKitContacts(FKarmaWorld* W)
{
	for (FKarmaContactGroup* G : W->KitGroups)
	{
		for (FKarmaKitContact* C : G->Contacts)
			C->Joint = nullptr;
		if (!GroupActs(G))
			continue;
		dBodyID B0 = G->Body0->Body;
		dBodyID B1 = G->Body1 ? G->Body1->Body : nullptr;
		for (FKarmaKitContact* C : G->Contacts)
		{
			if (W->ContactsThisStep >= KGData->MaxContacts)
				return;
			const MdtContactParams& P = C->Params;
			dContact J = {};
			for (INT i = 0; i < 3; i++)
			{
				J.geom.pos[i] = C->Position[i];
				J.geom.normal[i] = C->Normal[i];
			}
			J.geom.depth = C->Penetration;
			// The primary direction in the contact's plane; none when it
			// lies along the normal (ODE then picks its own).
			dReal Dir[3] = {C->Direction[0], C->Direction[1], C->Direction[2]};
			const dReal Along = Dot(Dir, C->Normal);
			for (INT i = 0; i < 3; i++)
				Dir[i] -= Along * C->Normal[i];
			const UBOOL bDirection = Normalise(Dir);
			int Mode = 0;
			if (bDirection)
			{
				Mode |= dContactFDir1;
				for (INT i = 0; i < 3; i++)
					J.fdir1[i] = Dir[i];
			}
			// Box friction is ODE's own: the friction figure is a force
			// limit. The other model scales it by the normal force.
			if (P.FrictionModel == MdtFrictionModelNormalForce)
				Mode |= dContactApprox1;
			J.surface.mu = P.Type == MdtContactTypeFrictionZero ? 0 : P.PrimaryFriction;
			Mode |= dContactMu2;
			J.surface.mu2 = P.Type == MdtContactTypeFriction2D ? P.SecondaryFriction : 0;
			if (P.PrimarySlip > 0)
			{
				Mode |= dContactSlip1;
				J.surface.slip1 = P.PrimarySlip;
			}
			if (P.SecondarySlip > 0)
			{
				Mode |= dContactSlip2;
				J.surface.slip2 = P.SecondarySlip;
			}
			if (P.Softness > 0)
			{
				Mode |= dContactSoftCFM;
				J.surface.soft_cfm = P.Softness;
			}
			if (P.Restitution > 0)
			{
				Mode |= dContactBounce;
				J.surface.bounce = P.Restitution;
				J.surface.bounce_vel = 0.1;
			}
			// The surface's own velocity: along the friction directions and
			// the normal (ODE's second direction is the normal times the
			// first).
			if (Dot(C->Velocity, C->Velocity) > 0)
			{
				// A body on a moving surface does not go to sleep.
				dBodyEnable(B0);
				dReal Second[3];
				dCalcVectorCross3(Second, C->Normal, bDirection ? Dir : C->Normal);
				Mode |= dContactMotionN;
				J.surface.motionN = Dot(C->Velocity, C->Normal);
				if (bDirection)
				{
					Mode |= dContactMotion1 | dContactMotion2;
					J.surface.motion1 = Dot(C->Velocity, Dir);
					J.surface.motion2 = Dot(C->Velocity, Second);
				}
			}
			J.surface.mode = Mode;
			dJointID Joint = dJointCreateContact(W->World, W->ContactGroup, &J);
			dJointAttach(Joint, B0, B1);
			C->Feedback = dJointFeedback{};
			dJointSetFeedback(Joint, &C->Feedback);
			C->Joint = Joint;
			W->ContactsThisStep++;
		}
	}
}

void appKarmaReadKitForces(FKarmaWorld* W)
{
	for (FKarmaContactGroup* G : W->KitGroups)
	{
		// A group whose body sleeps was not solved: it keeps the force of
		// its last solve.
		UBOOL bSolved = !GroupActs(G) || dBodyIsEnabled(G->Body0->Body);
		if (bSolved)
			for (INT b = 0; b < 2; b++)
				for (INT i = 0; i < 3; i++)
					G->LastForce[b][i] = 0;
		for (FKarmaKitContact* C : G->Contacts)
		{
			if (!C->Joint)
				continue;
			if (bSolved)
			for (INT i = 0; i < 3; i++)
			{
				G->LastForce[0][i] += C->Feedback.f1[i];
				G->LastForce[1][i] += C->Feedback.f2[i];
			}
			// The joint goes with the step's contacts.
			dJointSetFeedback(C->Joint, nullptr);
			C->Joint = nullptr;
		}
	}
}

void appKarmaForgetKitBody(FKarmaWorld* W, FKarmaModel* M)
{
	if (!W || !M)
		return;
	for (FKarmaContactGroup* G : W->KitGroups)
		if (G->Body0 == M || G->Body1 == M)
		{
			G->Body0 = G->Body1 = nullptr;
			G->bEnabled = 0;
			for (FKarmaKitContact* C : G->Contacts)
			{
				if (C->Joint)
					dJointSetFeedback(C->Joint, nullptr);
				C->Joint = nullptr;
			}
		}
}

void appKarmaDestroyKitGroups(FKarmaWorld* W)
{
	while (W && W->KitGroups.Num())
		MdtContactGroupDestroy(W->KitGroups.Last());
}

/*-----------------------------------------------------------------------------
    Bodies and models.
-----------------------------------------------------------------------------*/

void MdtBodyAddForceAtPosition(MdtBodyID M, MeReal FX, MeReal FY, MeReal FZ, MeReal PX, MeReal PY, MeReal PZ)
{
	if (!M || !M->Body)
		return;
	if (!Finite3(FX, FY, FZ, MAX_KIT_FORCE) || !Finite3(PX, PY, PZ, MAX_KIT_DISTANCE))
	{
		appKarmaRefuse(M, KFIELD_Force, TEXT("a force or its position that is not finite or too large"));
		return;
	}
	dBodyAddForceAtPos(M->Body, FX, FY, FZ, PX, PY, PZ);
}

void MdtBodyAddTorque(MdtBodyID M, MeReal X, MeReal Y, MeReal Z)
{
	if (!M || !M->Body)
		return;
	if (!Finite3(X, Y, Z, MAX_KIT_FORCE))
	{
		appKarmaRefuse(M, KFIELD_Torque, TEXT("a torque that is not finite or too large"));
		return;
	}
	dBodyAddTorque(M->Body, X, Y, Z);
}

void MdtBodyGetVelocityAtPoint(MdtBodyID M, const MeVector3 Point, MeVector3 Velocity)
{
	if (!Velocity)
		return;
	Velocity[0] = Velocity[1] = Velocity[2] = 0;
	if (!M || !M->Body || !Point || !Finite3(Point[0], Point[1], Point[2], MAX_KIT_DISTANCE))
		return;
	dVector3 V;
	dBodyGetPointVel(M->Body, Point[0], Point[1], Point[2], V);
	for (INT i = 0; i < 3; i++)
		Velocity[i] = MeReal(V[i]);
}

MdtBodyID McdModelGetBody(McdModelID M)
{
	return M && M->Body ? M : nullptr;
}

MeMatrix4* McdModelGetTransformPtr(McdModelID M)
{
	if (!M || !M->Geom)
		return nullptr;
	const dReal* R = M->Body ? dBodyGetRotation(M->Body) : dGeomGetRotation(M->Geom);
	const dReal* P = M->Body ? dBodyGetPosition(M->Body) : dGeomGetPosition(M->Geom);
	// ODE's matrix holds the axes in its columns; the kit's rows hold them.
	for (INT Axis = 0; Axis < 3; Axis++)
	{
		for (INT i = 0; i < 3; i++)
			M->Transform[Axis][i] = MeReal(R[i * 4 + Axis]);
		M->Transform[Axis][3] = 0;
	}
	for (INT i = 0; i < 3; i++)
		M->Transform[3][i] = MeReal(P[i]);
	M->Transform[3][3] = 1;
	return &M->Transform;
}

McdGeometryID McdModelGetGeometry(McdModelID M)
{
	return M && M->Geom ? M : nullptr;
}

McdSpaceID McdModelGetSpace(McdModelID M)
{
	return M ? M->World : nullptr;
}

MeReal MeVector3Normalize(MeVector3 V)
{
	if (!V)
		return 0;
	const MeReal L = std::sqrt(V[0] * V[0] + V[1] * V[1] + V[2] * V[2]);
	if (!(L > 1e-12f) || !std::isfinite(L))
		return L;
	V[0] /= L;
	V[1] /= L;
	V[2] /= L;
	return L;
}
