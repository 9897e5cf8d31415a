// The rigid-body kit's calls that game code makes directly (the wheeled
// vehicle's contacts, the mesh code's model queries): contact groups kept
// from step to step and switched on and off, their contacts and contact
// parameters, bodies and collision models. They run on the rigid-body
// layer's ODE world; the handles are the layer's own records. Positions,
// velocities and forces are in the kit's units (metres, kilograms,
// seconds); directions are unit vectors.
#pragma once

#include "ZrKarma.h"

typedef float MeReal;
typedef MeReal MeVector3[3];
typedef MeReal MeMatrix4[4][4];

struct FKarmaWorld;
struct FKarmaContactGroup;
struct FKarmaKitContact;
struct MdtContactParams;

typedef FKarmaWorld* MdtWorldID;
typedef FKarmaWorld* McdSpaceID;
// A body is its model's body: a model without one has no body handle.
typedef FKarmaModel* MdtBodyID;
typedef FKarmaModel* McdModelID;
typedef FKarmaModel* McdGeometryID;
typedef FKarmaContactGroup* MdtContactGroupID;
// A contact group seen as the constraint it puts on its bodies.
typedef FKarmaContactGroup* MdtConstraintID;
typedef FKarmaKitContact* MdtContactID;
typedef MdtContactParams* MdtContactParamsID;

// How a contact resists sliding: not at all, along its primary direction
// only, or along both directions of its plane.
enum MdtContactType
{
	MdtContactTypeFrictionZero = 0,
	MdtContactTypeFriction1D = 1,
	MdtContactTypeFriction2D = 2,
};
// The friction limit: a force (box friction) or a share of the normal force.
enum MdtFrictionModel
{
	MdtFrictionModelBox = 0,
	MdtFrictionModelNormalForce = 1,
};

// A contact's parameters (MdtContactGetParams): friction limits along the
// primary and secondary directions (newtons for box friction), slip (the
// velocity per unit of force a contact lets through), softness (the normal
// constraint's compliance), restitution and the largest pulling force
// (never applied: the solver has no adhesion).
struct MdtContactParams
{
	MdtContactType Type = MdtContactTypeFriction2D;
	MdtFrictionModel FrictionModel = MdtFrictionModelBox;
	MeReal PrimaryFriction = 0;
	MeReal SecondaryFriction = 0;
	MeReal PrimarySlip = 0;
	MeReal SecondarySlip = 0;
	MeReal Softness = 0;
	MeReal Restitution = 0;
	MeReal MaxAdhesiveForce = 0;
	// A refused figure has been reported.
	UBOOL bWarned = 0;
};

// Contact groups of a world: each holds contacts between its two bodies (the
// second may be none, the world). A group is made disabled and with no
// bodies; while enabled and with a first body, every contact acts in each
// step of the world.
MdtContactGroupID MdtContactGroupCreate(MdtWorldID World);
void MdtContactGroupDestroy(MdtContactGroupID Group);
MdtConstraintID MdtContactGroupQuaConstraint(MdtContactGroupID Group);
INT MdtContactGroupGetCount(MdtContactGroupID Group);
MdtContactID MdtContactGroupGetFirstContact(MdtContactGroupID Group);
MdtContactID MdtContactGroupCreateContact(MdtContactGroupID Group);
void MdtContactGroupDestroyContact(MdtContactGroupID Group, MdtContactID Contact);

void MdtConstraintEnable(MdtConstraintID Constraint);
void MdtConstraintDisable(MdtConstraintID Constraint);
UBOOL MdtConstraintIsEnabled(MdtConstraintID Constraint);
void MdtConstraintSetBodies(MdtConstraintID Constraint, MdtBodyID Body0, MdtBodyID Body1);
// The force the constraint applied to body 0 (BodyIndex 0) or body 1 in the
// last step, newtons; zero before its first step.
void MdtConstraintGetForce(MdtConstraintID Constraint, DWORD BodyIndex, MeVector3 Force);

// A contact's place (metres), normal (pointing toward body 0), how deep the
// bodies overlap (metres), primary friction direction and the velocity of
// the surface it stands on (metres per second). Values that are not finite
// are refused (one warning per contact and field) and the old value stays.
MdtContactParamsID MdtContactGetParams(MdtContactID Contact);
void MdtContactSetPosition(MdtContactID Contact, MeReal X, MeReal Y, MeReal Z);
void MdtContactSetNormal(MdtContactID Contact, MeReal X, MeReal Y, MeReal Z);
void MdtContactSetPenetration(MdtContactID Contact, MeReal Penetration);
void MdtContactSetDirection(MdtContactID Contact, MeReal X, MeReal Y, MeReal Z);
void MdtContactSetWorldVelocity(MdtContactID Contact, MeReal X, MeReal Y, MeReal Z);

void MdtContactParamsSetType(MdtContactParamsID Params, MdtContactType Type);
void MdtContactParamsSetFrictionModel(MdtContactParamsID Params, MdtFrictionModel Model);
void MdtContactParamsSetPrimaryFriction(MdtContactParamsID Params, MeReal Friction);
void MdtContactParamsSetSecondaryFriction(MdtContactParamsID Params, MeReal Friction);
void MdtContactParamsSetPrimarySlip(MdtContactParamsID Params, MeReal Slip);
void MdtContactParamsSetSecondarySlip(MdtContactParamsID Params, MeReal Slip);
void MdtContactParamsSetSoftness(MdtContactParamsID Params, MeReal Softness);
void MdtContactParamsSetRestitution(MdtContactParamsID Params, MeReal Restitution);
void MdtContactParamsSetMaxAdhesiveForce(MdtContactParamsID Params, MeReal Force);

// Bodies: a force at a world point (both in kit units) and a torque for the
// next step (refused when not finite), and the velocity of a world point.
void MdtBodyAddForceAtPosition(MdtBodyID Body, MeReal FX, MeReal FY, MeReal FZ, MeReal PX, MeReal PY, MeReal PZ);
void MdtBodyAddTorque(MdtBodyID Body, MeReal X, MeReal Y, MeReal Z);
void MdtBodyGetVelocityAtPoint(MdtBodyID Body, const MeVector3 Point, MeVector3 Velocity);

// Models: the body (null without one), the pose (rows 0 to 2 the body's X, Y
// and Z axes, row 3 its position in metres; refreshed by each call), the
// geometry (null without one) and the space.
MdtBodyID McdModelGetBody(McdModelID Model);
MeMatrix4* McdModelGetTransformPtr(McdModelID Model);
McdGeometryID McdModelGetGeometry(McdModelID Model);
McdSpaceID McdModelGetSpace(McdModelID Model);

// Normalises V in place; its length before (a vector shorter than 1e-12 is
// left as it is).
MeReal MeVector3Normalize(MeVector3 V);
