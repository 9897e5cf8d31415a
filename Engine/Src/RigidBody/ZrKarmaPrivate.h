// The rigid-body layer's own records on ODE: a level's world, an actor's
// model (its body and collision geometry), a constraint's joint, the checks
// of every value handed to ODE, and the pose conversions between the engine
// (world units, rotators) and ODE (metres, matrices).
#pragma once

#include "Engine.h"
#include "ZrKarmaKit.h"

#include <ode/ode.h>

struct FKarmaWorld;

// The fields whose bad values are refused, one warning per actor and field.
enum EKField : DWORD
{
	KFIELD_Mass = 0x0001,
	KFIELD_Damping = 0x0002,
	KFIELD_Friction = 0x0004,
	KFIELD_Restitution = 0x0008,
	KFIELD_Inertia = 0x0010,
	KFIELD_Extent = 0x0020,
	KFIELD_Force = 0x0040,
	KFIELD_Torque = 0x0080,
	KFIELD_Impulse = 0x0100,
	KFIELD_State = 0x0200,
	KFIELD_Quaternion = 0x0400,
	KFIELD_Repulsor = 0x0800,
	KFIELD_Gravity = 0x1000,
	KFIELD_Pose = 0x2000,
};

// One contact of a body in the last sub-step (world units).
struct FKContactPoint
{
	FVector Position;
	FVector Normal; // pointing away from what the body touches
	FLOAT Depth;
};

// An actor's rigid-body model: its collision geometry and, for a dynamic
// actor, its body. The owner is cleared before the owner goes.
struct FKarmaModel
{
	AActor* Owner = nullptr;
	FKarmaWorld* World = nullptr;
	dBodyID Body = nullptr;
	dGeomID Geom = nullptr;
	UBOOL bSphere = 0;
	// The shape in world units: box half extents or sphere radius.
	FVector HalfExtent = FVector(0, 0, 0);
	FLOAT Radius = 0.f;
	FLOAT Friction = 0.6f;
	FLOAT Restitution = 0.f;
	FLOAT MaxSpeed = 0.f;
	FLOAT GravityScale = 1.f;
	DWORD WarnedFields = 0;
	// The world geometry contacts of the last sub-step.
	TArray<FKContactPoint> Contacts;
	// The largest impulse of a level contact in this tick (kilogram world
	// units per second along the contact normal) and that normal.
	FLOAT TickImpact = 0.f;
	FVector TickImpactNormal = FVector(0, 0, 0);
	// The state the event KUpdateState asked for, approached over a few
	// steps.
	UBOOL bHasTarget = 0;
	FKRigidBodyState Target;
	// Put to sleep after leaving the world; it stays asleep.
	UBOOL bOutOfWorld = 0;
	// The pose in the kit's form (McdModelGetTransformPtr).
	MeMatrix4 Transform = {};
	// A ragdoll's part: its skeleton and bone, the centre of its box in the
	// bone's frame (world units) and its mass (kilograms). Static parts (a
	// frozen ragdoll) have no body.
	USkeletalMeshInstance* Skeleton = nullptr;
	INT RagdollBone = -1;
	FVector PartCentre = FVector(0, 0, 0);
	FLOAT PartMass = 0.f;
	// A frozen part: where its actor stood and how it was turned when the
	// part was last placed (the part follows the actor's later moves).
	FVector OwnerLocation = FVector(0, 0, 0);
	FRotator OwnerRotation = FRotator(0, 0, 0);
	// Ended while its world stepped: its body, geometry and owner are gone
	// and only the record is left in the world's list until the step ends.
	UBOOL bRemoved = 0;
};

// A constraint's joint: between the bodies of its two actors (the second
// may be the world).
struct FKarmaJoint
{
	AKConstraint* Constraint = nullptr;
	dJointID Joint = nullptr;
	FKarmaModel* Model1 = nullptr;
	FKarmaModel* Model2 = nullptr;
};

// One contact of a kit contact group, kept from step to step (kit units).
struct FKarmaKitContact
{
	dReal Position[3] = {0, 0, 0};
	dReal Normal[3] = {0, 0, 1};
	dReal Direction[3] = {1, 0, 0};
	dReal Velocity[3] = {0, 0, 0};
	dReal Penetration = 0;
	MdtContactParams Params;
	// The fields refused so far (one warning each).
	DWORD WarnedFields = 0;
	// What its joint of the last step applied.
	dJointFeedback Feedback = {};
	dJointID Joint = nullptr;
};

// A kit contact group: its contacts act between its bodies (the second may
// be the world) in every step while it is enabled.
struct FKarmaContactGroup
{
	FKarmaWorld* World = nullptr;
	FKarmaModel* Body0 = nullptr;
	FKarmaModel* Body1 = nullptr;
	// The vehicle wheel whose handle (USVehicleWheel::ContactGroup) names
	// the group, or null; the handle is cleared when the group ends.
	USVehicleWheel* Wheel = nullptr;
	UBOOL bEnabled = 0;
	TArray<FKarmaKitContact*> Contacts;
	// The force on each body in the last step (newtons).
	dReal LastForce[2][3] = {{0, 0, 0}, {0, 0, 0}};
};

// A level's rigid-body world (ULevel::KWorld).
struct FKarmaWorld
{
	ULevel* Level = nullptr;
	dWorldID World = nullptr;
	dSpaceID Space = nullptr;
	dJointGroupID ContactGroup = nullptr;
	// The level's own geometry, whose collider asks the level's checks.
	dGeomID LevelGeom = nullptr;
	// Models in the order they were made. While a step runs (Stepping above
	// zero) nothing leaves this list: a model ended then is marked removed
	// and freed when the step is over, so the step's loops, which walk the
	// list by index, and its contact records never meet a freed model.
	TArray<FKarmaModel*> Models;
	INT Stepping = 0;
	TArray<FKarmaJoint*> Joints;
	// Constraints whose bodies did not exist yet when they started.
	TArray<AKConstraint*> PendingConstraints;
	// Seconds carried to the next tick (less than one sub-step).
	FLOAT Carried = 0.f;
	INT ContactsThisStep = 0;
	INT StepsTaken = 0;
	INT StepsLastTick = 0;
	UBOOL bWarnedStep = 0;
	UBOOL bWarnedContacts = 0;
	UBOOL bWarnedBodies = 0;
	UBOOL bWarnedSubSteps = 0;
	// The contacts of the last sub-step, for the debug lines.
	TArray<FKContactPoint> LastContacts;
	// The kit contact groups made in this world.
	TArray<FKarmaContactGroup*> KitGroups;
	// The level contacts of the current sub-step whose forces the solve
	// reports: the body's model, its normal and the feedback record (in
	// blocks that stay put while the step adds contacts).
	struct FLevelFeedback
	{
		FKarmaModel* Model;
		FVector Normal;
		dJointFeedback* Feedback;
		UBOOL bSecondBody; // the model's body is the joint's second
	};
	enum
	{
		FeedbackBlockSize = 64,
	};
	TArray<FLevelFeedback> LevelFeedback;
	TArray<dJointFeedback*> FeedbackBlocks;
	~FKarmaWorld()
	{
		for (dJointFeedback* B : FeedbackBlocks)
			delete[] B;
	}
};

// The world of a level (null without one), of an actor's level.
FKarmaWorld* appKarmaWorldOf(ULevel* Level);
// The models of every actor (found without touching the actor).
FKarmaModel* appKarmaFindModel(const AActor* Actor);
void appKarmaSetModel(const AActor* Actor, FKarmaModel* Model);
// The model whose actor holds these parameters, or null.
FKarmaModel* appKarmaModelOfParams(const UObject* Params);
// Ends a model: its joints, its body and geometry; the world forgets it.
void appKarmaDestroyModel(FKarmaModel* Model);
// Ends one joint and forgets it.
void appKarmaDestroyJoint(FKarmaJoint* Joint);
// Tries to make the joint of a constraint whose bodies exist; true when made
// (or never can be: the constraint is then dropped with a warning).
UBOOL appKarmaMakeJoint(FKarmaWorld* World, AKConstraint* Constraint);

/*-----------------------------------------------------------------------------
    Checks of outside values. Each answers whether the value may go to ODE;
    a refused value is reported once per actor and field.
-----------------------------------------------------------------------------*/

UBOOL appKarmaFinite(FLOAT V);
UBOOL appKarmaFinite(const FVector& V);
// A vector that ODE can take: finite and within Limit of zero.
UBOOL appKarmaSaneVector(const FVector& V, FLOAT Limit);
// A quaternion that can be normalised (finite, length well above zero).
UBOOL appKarmaSaneQuat(const FQuat& Q);
// A mass ODE accepts: finite and in (0, 1e7] kilograms.
UBOOL appKarmaSaneMass(FLOAT Mass);
// An inertia tensor (xx, xy, xz, yy, yz, zz) that is positive definite.
UBOOL appKarmaSaneInertia(const FLOAT I[6]);
// A step ODE accepts: finite and above zero.
UBOOL appKarmaSaneStep(FLOAT Seconds);
// Reports a refused value once per model and field.
void appKarmaRefuse(FKarmaModel* Model, DWORD Field, const TCHAR* What);

/*-----------------------------------------------------------------------------
    Poses.
-----------------------------------------------------------------------------*/

// Engine rotation to ODE's rotation matrix, and back.
void appKarmaRotatorToMatrix(const FRotator& Rot, dMatrix3 R);
FRotator appKarmaMatrixToRotator(const dReal* R);
// The body frame's axes in world space.
FCoords appKarmaBodyCoords(const FKarmaModel* Model);
// World units to metres and back (double).
inline void appKarmaToMetres(const FVector& In, dReal Out[3])
{
	Out[0] = dReal(In.X) * K_U2MEScale;
	Out[1] = dReal(In.Y) * K_U2MEScale;
	Out[2] = dReal(In.Z) * K_U2MEScale;
}
inline FVector appKarmaToUnits(const dReal* In)
{
	return FVector(FLOAT(In[0] * K_ME2UScale), FLOAT(In[1] * K_ME2UScale), FLOAT(In[2] * K_ME2UScale));
}
inline FVector appKarmaVec(const dReal* In)
{
	return FVector(FLOAT(In[0]), FLOAT(In[1]), FLOAT(In[2]));
}

// Reads every hinge's angle after a step (AKHinge::CurrentAngle).
void appKarmaReadHingeAngles(FKarmaWorld* World);
// Hands the world's debug lines to the line batcher under the debug flags.
void appKarmaDrawWorld(FKarmaWorld* World);

// The level's collision against one body geometry: contacts with the level's
// own checks (BSP, world geometry, movers) for boxes and spheres.
INT appKarmaCollideLevel(FKarmaWorld* World, dGeomID Other, dContactGeom* Out, INT MaxContacts, INT Skip);
// The custom geometry class of the level (made once).
INT appKarmaLevelGeomClass();

// The kit contact groups: their contacts joined into the world before a
// solve, their forces read after it; a model's groups let go of it when it
// ends; every group ends with the world.
void appKarmaAddKitContacts(FKarmaWorld* World);
void appKarmaReadKitForces(FKarmaWorld* World);
void appKarmaForgetKitBody(FKarmaWorld* World, FKarmaModel* Model);
void appKarmaDestroyKitGroups(FKarmaWorld* World);
// Ends the group of every wheel that its chassis no longer simulates (taken
// out of the vehicle's Wheels, or its chassis gone): run before each solve.
void appKarmaDropLostWheels(FKarmaWorld* World);

// The ragdolls of a world before each solve: their cone limits and bone
// lifters for one sub-step.
void appKarmaStepRagdolls(FKarmaWorld* World, FLOAT DeltaSeconds);
// A frozen ragdoll's parts (static boxes), its box and its bones' poses
// moved by its actor's change of place and turn since they were placed.
void appKarmaFollowFrozenRagdoll(FKarmaModel* Part);
// Whether the model is the one its actor answers with (a ragdoll's first
// part; not its other parts).
UBOOL appKarmaIsActorModel(const FKarmaModel* Model);

// The repulsors of a rigid-body actor: traced and applied for one sub-step.
void appKarmaApplyRepulsors(AActor* Actor, FKarmaModel* Model, FLOAT DeltaSeconds);
